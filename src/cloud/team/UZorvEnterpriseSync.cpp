/*
 * Carries the sync and lock conversation with the team service and reports outcomes as a
 * TEnterpriseCallBackInfo. Check, Merge and Push send files through a TFileUploader, while version
 * and lock requests go through THTTP. Merge and Push have two steps: the upload's reply names an
 * address, and DownloadToMemory then fetches it and hands the bytes over as a stream. Upload
 * replies are judged by UploadResult, failed THTTP calls mostly by CallFailure. No state is kept
 * between calls; what a later step needs travels in the lambdas. The JSON readers and writers
 * mirror each other, so a check result can be written out and read back.
 */
#include "UZorvEnterpriseSync.h"

#include "UTeamRefusals.h"

#include <document/UTeamProjectRevisions.h>
#include <foundation/HalvikHttpUtils.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UHttpUtilsEx.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>

#include <QCoreApplication>
#include <QBuffer>
#include <QJsonArray>

namespace {

/** The service gave no answer (no connection, the service stopped, a download that broke
 *  off): the client's own failure, saying so. */
TEnterpriseCallBackInfo SyncNoAnswer()
{
    TEnterpriseCallBackInfo r{1, HttpMessage("msgTeamSyncNoAnswer",
                                             "The sync did not finish: the team service did not answer (no connection, "
                                             "or the service stopped). Your work stays in your file; check the "
                                             "connection, then sync again.")};
    // Code 1 is shared with other failures found by the client, so this flag is what tells a
    // caller that no answer came.
    r.NoAnswer = true;
    return r;
}

/** An answer that is no reply of the service. */
TEnterpriseCallBackInfo SyncAnswerUnreadable()
{
    return {1, HttpMessage("msgTeamSyncAnswerUnreadable",
                           "The sync did not finish: the team service's answer could not be read. Your work stays in "
                           "your file; sync again later.")};
}

/** A refusal of the service on ARoute, in the interface's language. */
TEnterpriseCallBackInfo Refusal(const QString &ARoute, int ACode, const QString &AMessage, const QJsonObject &AReply)
{
    TEnterpriseCallBackInfo r{ACode, TeamRefusalText(ARoute, ACode, AMessage, AReply)};
    // Taken from the route, code and reply object, not from the translated text, so callers can
    // react to lost membership without comparing messages.
    r.NotMember = TeamRefusalMeansNotMember(ARoute, ACode, AReply);
    return r;
}

// The result of a finished download, so a Merge or Push that got its file ends with this text and
// not with the message of the upload's reply.
TEnterpriseCallBackInfo SyncSucceeded()
{
    return {0, HttpMessage("msgEnterpriseProjectSyncSucceedHint", "Sync successfully.")};
}

/** The result of an upload's reply text to ARoute: a text that is no reply at all (empty,
 *  not one JSON object, or one without a numeric "code") is the client's failure; a refusal
 *  reads in the interface's language; otherwise the service's code and message (a check's
 *  2 is no refusal: the project is in step). */
TEnterpriseCallBackInfo UploadResult(const char *ARoute, const TApiReply &AReply)
{
    // The raw field is tested as well, because AReply.Code alone does not show whether the reply
    // carried a number under "code".
    if (!AReply.Readable || !AReply.Object.value(QLatin1String("code")).isDouble())
        return SyncAnswerUnreadable();
    const QString message = AReply.Object.value(QLatin1String("message")).toString();
    // This holds on every upload route, so callers that need a payload must still test for 0
    // themselves, as Merge and Push do.
    if (AReply.Code == 0 || AReply.Code == 2)
        return {AReply.Code, message};
    return Refusal(QString::fromLatin1(ARoute), AReply.Code, message, AReply.Object);
}

/** What a call's failure reports: no readable answer is AFailure; a refusal reads in the
 *  interface's language. */
TEnterpriseCallBackInfo CallFailure(const THTTP *AHttp, const char *ARoute, int ACode, const QString &AMessage,
                                    const TEnterpriseCallBackInfo &AFailure)
{
    // Positive codes come from the service, the rest from the client. For example, code 5 becomes
    // a refusal, -1 with a reply object gives AFailure's text with NoAnswer false, and -1 without
    // one gives the same text with NoAnswer true.
    if (ACode <= 0) {
        TEnterpriseCallBackInfo r = AFailure;
        // THTTP's own -1 without a reply object: no answer came at all.
        r.NoAnswer = ACode == -1 && AHttp->ReplyObject().isEmpty();
        return r;
    }
    return Refusal(QString::fromLatin1(ARoute), ACode, AMessage, AHttp->ReplyObject());
}

/** An upload of the service's form convention; the token travels in the query. */
TFileUploader *NewUpload(const char *APath)
{
    // The caller adds its form fields and callbacks and then calls Start. Nothing in this code
    // deletes the uploader; that is left to the auto release set below.
    auto *uploader = new TFileUploader(TURLHelper::Api(QString::fromLatin1(APath)));
    // Without a signed-in token the parameter is left out altogether instead of being sent empty.
    if (!AccessToken().isEmpty())
        uploader->AddParameter(QStringLiteral("Token"), AccessToken());
    uploader->AddParameter(QStringLiteral("clientversion"), ClientVersion());
    uploader->SetAutoRelease(true);
    return uploader;
}

/** Lets the caller's wait overlay paint before the upload takes the first file. */
void PaintPending()
{
    // Clicks and keys stay queued, so the user cannot start a second action from inside this call.
    // Timers and other events do run, so the caller's state may change before the upload is set
    // up.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

/** Downloads a service-given address into memory. ADone gets the body as a stream (valid
 *  during the call) with "Sync successfully.", or no stream with "Sync failed." (also for an
 *  address that is no web address, reported later like every other outcome). */
void DownloadToMemory(const QString &AURL, std::function<void(QIODevice *, const TEnterpriseCallBackInfo &)> ADone)
{
    // One lambda serves both the rejected address and the broken download, so the two look alike
    // to the caller: a null stream with SyncNoAnswer's text and flag.
    auto failed = [ADone] { ADone(nullptr, SyncNoAnswer()); };
    if (!IsWebAddress(AURL)) {
        // Goes through the queue so that ADone does not run while the caller of DownloadToMemory
        // is still at work.
        CallBySyncThread(failed);
        return;
    }
    auto *download = new TMemoryDownload(AURL);
    // The whole body is held in memory, hence the upper limit on its size.
    download->SetMaxBytes(TZorvEnterpriseSync::MaxDownloadBytes);
    // Capability addresses of the service carry no token; other hosts never see it.
    if (TURLHelper::IsServiceURL(AURL))
        download->AddParameter(QStringLiteral("clientversion"), ClientVersion());
    download->SetAutoRelease(true);
    download->OnComplete = [ADone](TDownloader *ASender) {
        // The bytes and the QBuffer over them are locals of this lambda. A receiver that needs the
        // content later must read it out before it returns. A body of no bytes still arrives as an
        // open stream with code 0, so emptiness is for the receiver to test.
        QByteArray data = static_cast<TMemoryDownload *>(ASender)->MemoryStream();
        QBuffer stream(&data);
        stream.open(QIODevice::ReadOnly);
        ADone(&stream, SyncSucceeded());
    };
    download->OnFailedProc = failed;
    download->Start();
}

// Tolerant by design of the Qt JSON calls: a missing key or wrong type gives an empty list, and
// elements that are no strings are dropped. For example, {"add": ["p1", 7]} yields AddPages with
// "p1" and two empty lists.
TSyncInfo ReadSyncInfo(const QJsonValue &AValue)
{
    const QJsonObject o = AValue.toObject();
    auto list = [&o](const char *AKey) {
        QStringList ids;
        for (const QJsonValue &v : o.value(QLatin1String(AKey)).toArray())
            if (v.isString())
                ids.append(v.toString());
        return ids;
    };
    // The values are positional, so their order has to match the order in which TSyncInfo takes
    // them; a swap would compile and turn additions into removals.
    return {list("add"), list("update"), list("remove")};
}

// Writes the three keys even for empty lists, under the names ReadSyncInfo looks up.
QJsonObject SyncInfoToJSON(const TSyncInfo &AInfo)
{
    return {{QStringLiteral("add"), QJsonArray::fromStringList(AInfo.AddPages)},
            {QStringLiteral("update"), QJsonArray::fromStringList(AInfo.UpdatePages)},
            {QStringLiteral("remove"), QJsonArray::fromStringList(AInfo.RemovePages)}};
}

/** A conflict the service described in parts ("kind", "name", "editor", "theirs", "mine",
 *  "holder"), as a sentence of the interface's language. */
QString ConflictText(const QJsonObject &AItem)
{
    // Anything but exactly "master", a missing "kind" included, is worded as a page.
    const QString kind = MessageTable[AItem.value(QLatin1String("kind")).toString() == QLatin1String("master")
                                          ? msgTeamConflictKindMaster
                                          : msgTeamConflictKindPage];
    const QString name = AItem.value(QLatin1String("name")).toString();
    QString editor = AItem.value(QLatin1String("editor")).toString().trimmed();
    // The sentence always has a place for the editor, so a blank name is replaced by a general
    // phrase.
    if (editor.isEmpty())
        editor = MessageTable[msgTeamConflictAnotherMember];
    const bool theirsRemoved = AItem.value(QLatin1String("theirs")).toString() == QLatin1String("removed");
    const bool mineRemoved = AItem.value(QLatin1String("mine")).toString() == QLatin1String("removed");
    // The other side's removal is tested first: when both sides are "removed", the text says they
    // removed it. Only when neither is does the general "changed" sentence apply. The three
    // messages get the same arguments in the same order, so their placeholders must agree.
    QString text = FormatMsg(theirsRemoved ? msgTeamConflictRemovedByThem
                             : mineRemoved ? msgTeamConflictRemovedByYou
                                           : msgTeamConflictChanged,
                             {kind, name, editor});
    const QString holder = AItem.value(QLatin1String("holder")).toString().trimmed();
    // The holder is optional; when given, it follows as a second sentence after a space.
    if (!holder.isEmpty())
        text += QLatin1Char(' ') + FormatMsg(msgTeamConflictHeldBy, {holder});
    return text;
}

// Reads one half of a check result, either "page" or "master". Absent objects turn into empty ones
// at each level, so a half without conflicts simply fills empty lists and no message.
void ReadSide(const QJsonObject &AObject, TSyncConflictInfo &AConflict, TSyncInfo &ALocal, TSyncInfo &ARemote)
{
    const QJsonObject conflict = AObject.value(QLatin1String("conflict")).toObject();
    const QJsonObject mine = conflict.value(QLatin1String("mine")).toObject();
    const QJsonObject theirs = conflict.value(QLatin1String("theirs")).toObject();
    // The field MinSyncInfo takes the "mine" side of the conflict; "theirs" goes to
    // TheirsSyncInfo.
    AConflict.MinSyncInfo.LocalInfo = ReadSyncInfo(mine.value(QLatin1String("local")));
    AConflict.MinSyncInfo.RemoteInfo = ReadSyncInfo(mine.value(QLatin1String("remote")));
    AConflict.TheirsSyncInfo.LocalInfo = ReadSyncInfo(theirs.value(QLatin1String("local")));
    AConflict.TheirsSyncInfo.RemoteInfo = ReadSyncInfo(theirs.value(QLatin1String("remote")));
    // The conflicts in parts read in the user's language; the service's own sentences
    // (English) only when it gave none.
    for (const QJsonValue &v : conflict.value(QLatin1String("items")).toArray())
        if (v.isObject())
            AConflict.ServerMessage.append(ConflictText(v.toObject()));
    // This test works only because ServerMessage starts empty. Calling ReadSide twice on the same
    // record would append to the old sentences and skip this fallback.
    if (AConflict.ServerMessage.isEmpty())
        for (const QJsonValue &v : conflict.value(QLatin1String("messages")).toArray())
            if (v.isString())
                AConflict.ServerMessage.append(v.toString());
    ALocal = ReadSyncInfo(AObject.value(QLatin1String("local")));
    ARemote = ReadSyncInfo(AObject.value(QLatin1String("remote")));
}

// The counterpart of ReadSide. Conflicts are written as finished sentences under "messages",
// without "items", so reading the object back takes the fallback there and gives the same texts,
// in the language they were made in.
QJsonObject SideToJSON(const TSyncConflictInfo &AConflict, const TSyncInfo &ALocal, const TSyncInfo &ARemote)
{
    auto pages = [](const TSyncConflictPagesInfo &AInfo) {
        return QJsonObject{{QStringLiteral("local"), SyncInfoToJSON(AInfo.LocalInfo)},
                           {QStringLiteral("remote"), SyncInfoToJSON(AInfo.RemoteInfo)}};
    };
    return {{QStringLiteral("conflict"),
             QJsonObject{{QStringLiteral("mine"), pages(AConflict.MinSyncInfo)},
                         {QStringLiteral("theirs"), pages(AConflict.TheirsSyncInfo)},
                         {QStringLiteral("messages"), QJsonArray::fromStringList(AConflict.ServerMessage)}}},
            {QStringLiteral("local"), SyncInfoToJSON(ALocal)},
            {QStringLiteral("remote"), SyncInfoToJSON(ARemote)}};
}

/** A whole number that fits 32 bits, else ADefault. */
int IntOf(const QJsonValue &AValue, int ADefault = 0)
{
    if (!AValue.isDouble())
        return ADefault;
    // The range first: converting a number beyond the integer's is undefined.
    const double d = AValue.toDouble();
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too. The
    // second test refuses fractions: 3.0 gives 3, while 3.5 and 2147483648 give ADefault.
    if (!(d >= -2147483648.0 && d <= 2147483647.0) || d != double(int(d)))
        return ADefault;
    return int(d);
}

} // namespace

// Never fails: an empty payload gives base version 0, an empty address and empty lists. Whether
// the reply was a success must be settled before, as Check does by looking at its code.
TSyncCheckInfo TZorvEnterpriseSync::ReadCheckInfo(const QJsonObject &APayload)
{
    TSyncCheckInfo info;
    info.BaseVersion = IntOf(APayload.value(QLatin1String("base_version")));
    info.ShareURL = APayload.value(QLatin1String("ShareURL")).toString();
    ReadSide(APayload.value(QLatin1String("page")).toObject(), info.PageConflictInfo, info.PageLocalInfo,
             info.PageRemoteInfo);
    ReadSide(APayload.value(QLatin1String("master")).toObject(), info.MasterConflictInfo, info.MasterLocalInfo,
             info.MasterRemoteInfo);
    return info;
}

// Uses the same keys as ReadCheckInfo; a key renamed in one must be renamed in the other, or the
// value is silently lost on reading.
QJsonObject TZorvEnterpriseSync::CheckInfoToJSON(const TSyncCheckInfo &AInfo)
{
    return {{QStringLiteral("base_version"), AInfo.BaseVersion},
            {QStringLiteral("ShareURL"), AInfo.ShareURL},
            {QStringLiteral("page"), SideToJSON(AInfo.PageConflictInfo, AInfo.PageLocalInfo, AInfo.PageRemoteInfo)},
            {QStringLiteral("master"),
             SideToJSON(AInfo.MasterConflictInfo, AInfo.MasterLocalInfo, AInfo.MasterRemoteInfo)}};
}

// All or nothing: one lock with a year outside 1 to 9999 rejects the whole list, not just that
// lock. A lock without a valid time is accepted.
bool TZorvEnterpriseSync::ReadLocks(const QJsonValue &ALocks, QList<TEnterprisePageLockInfo> &AList)
{
    if (!ParseTeamPageLocks(ALocks, AList))
        return false;
    // A time that cannot be written back as such is no time of a lock.
    for (const TEnterprisePageLockInfo &lock : std::as_const(AList))
        if (lock.LockTime.isValid() && (lock.LockTime.date().year() < 1 || lock.LockTime.date().year() > 9999)) {
            // Entries parsed before the bad one are dropped as well, so a caller that overlooks
            // the result does not work with a partial list.
            AList.clear();
            return false;
        }
    return true;
}

QJsonObject TZorvEnterpriseSync::LockToJSON(const TEnterprisePageLockInfo &ALock)
{
    QJsonObject o{{QStringLiteral("pageID"), ALock.PageID},
                  {QStringLiteral("userID"), ALock.UserID},
                  {QStringLiteral("name"), ALock.UserName},
                  {QStringLiteral("email"), ALock.UserEmail}};
    // The key is left out when there is no valid time. Otherwise the time is converted to UTC with
    // milliseconds: 10:30:00.5 at two hours ahead of UTC is written as 08:30:00.500Z. ReadLocks
    // has limited the years because Qt returns an empty text for years beyond 9999 in this format.
    if (ALock.LockTime.isValid())
        o.insert(QStringLiteral("lockTime"), ALock.LockTime.toUTC().toString(Qt::ISODateWithMs));
    return o;
}

// Uploads the project file for comparison with the service's state. APublishProc is not called
// here; it is handed on as the third argument of ACheckProc, which decides whether to go on with
// it.
void TZorvEnterpriseSync::Check(QObject *AComponent, const QString &AFilePath, TProcedure APublishProc,
                                TCheckProc ACheckProc, const QString &AProjectSyncID)
{
    Q_UNUSED(AComponent); // the upload runs to its end whatever happens to its owner
    PaintPending();
    // Static, so the completion lambda, which runs after this function has returned, can use it
    // without capturing it.
    static const char *const route = "/coprojectsync/check";
    TFileUploader *uploader = NewUpload(route);
    uploader->AddFormHeader(QStringLiteral("file"), AFilePath, FhFile);
    uploader->AddFormHeader(QStringLiteral("id"), AProjectSyncID, FhText);
    auto done = [ACheckProc, APublishProc](const TSyncCheckInfo &AInfo, const TEnterpriseCallBackInfo &AResult) {
        if (ACheckProc)
            ACheckProc(AInfo, AResult, APublishProc);
    };
    uploader->OnComplete = [done](TDownloader *ASender) {
        const TApiReply reply = ReadApiReply(static_cast<TFileUploader *>(ASender)->Response());
        const TEnterpriseCallBackInfo result = UploadResult(route, reply);
        TSyncCheckInfo info;
        // Only code 0 fills the record. With 2, the project being in step, or with a refusal, the
        // caller gets an empty one and has to go by the result's code.
        if (reply.Readable && reply.Code == 0)
            info = ReadCheckInfo(reply.Object.value(QLatin1String("payload")).toObject());
        done(info, result);
    };
    uploader->OnFailedProc = [done] { done(TSyncCheckInfo(), SyncNoAnswer()); };
    uploader->Start();
}

void TZorvEnterpriseSync::CheckNewVersion(QObject *AComponent, const QString &AProjectSyncID,
                                          TNewVersionProc ACallBackProc, int AProjectVersion)
{
    Q_UNUSED(AComponent); // not bound: the answer is wanted even after a window went
    static const char *const route = "/coprojectsync/hasnewerversion";
    // The owner is null, unlike in the lock requests, which pass on their AComponent.
    auto *http = new THTTP(nullptr,
                           {MakeHeaderParam(QStringLiteral("id"), AProjectSyncID),
                            MakeHeaderParam(QStringLiteral("version"), QString::number(AProjectVersion))},
                           TURLHelper::Api(QString::fromLatin1(route)));
    http->ShowIndicator = false;
    // Prepared up front and captured by value, because both callbacks run after this function has
    // ended.
    const TEnterpriseCallBackInfo failure{
        1, HttpMessage("msgUserLibCheckSyncInfoFailedHint", "Failed to detect sync information.")};
    auto failed = [ACallBackProc, failure] {
        if (ACallBackProc)
            ACallBackProc(false, failure);
    };
    http->OnSuccess = [ACallBackProc, failed](const QJsonObject &AReply) {
        // No answer is no newer version; an answer other than yes or no must not pass for one.
        const QJsonValue newer = AReply.value(QLatin1String("payload")).toObject().value(QLatin1String("hasNewerVersion"));
        // A missing field passes and later reads as false with code 0. A JSON null or a number
        // such as 1 is neither undefined nor a bool and is reported as a failure; toBool alone
        // would have made it a plain "no".
        if (!newer.isUndefined() && !newer.isBool()) {
            failed();
            return;
        }
        if (ACallBackProc)
            ACallBackProc(newer.toBool(), {0, AReply.value(QLatin1String("message")).toString()});
    };
    // The lambda holds its own request as a bare pointer. It is used only while that request is
    // reporting its error, when the reply object can still be read.
    http->OnErrorCode = [http, ACallBackProc, failure](const QString &AMessage, int ACode) {
        if (ACallBackProc)
            ACallBackProc(false, CallFailure(http, route, ACode, AMessage, failure));
    };
    http->Get();
}

// The list pointer tells the caller how much is known: null means the locks could not be learned,
// an empty list comes with a refusal, and otherwise it holds the locks the service named.
void TZorvEnterpriseSync::GetPagesLockInfo(QObject *AComponent, const QString &AProjectSyncID,
                                           TLockListProc ACallBackProc)
{
    static const char *const route = "/coprojectlock/getlocks";
    auto *http = new THTTP(AComponent, {MakeHeaderParam(QStringLiteral("id"), AProjectSyncID)},
                           TURLHelper::Api(QString::fromLatin1(route)));
    http->ShowIndicator = false;
    const TEnterpriseCallBackInfo failure{
        1, HttpMessage("msgEnterpriseProjectGetLockInfoFailedHint", "Failed to get the editing permission.")};
    auto failed = [ACallBackProc, failure] {
        if (ACallBackProc)
            ACallBackProc(nullptr, failure);
    };
    http->OnSuccess = [ACallBackProc, failed](const QJsonObject &AReply) {
        QList<TEnterprisePageLockInfo> list;
        if (!ReadLocks(AReply.value(QLatin1String("locks")), list)) {
            failed();
            return;
        }
        // The list is a local, so the pointer is good only during the call and must be copied
        // from, not kept.
        if (ACallBackProc)
            ACallBackProc(&list, {0, AReply.value(QLatin1String("message")).toString()});
    };
    http->OnErrorCode = [http, ACallBackProc, failed, failure](const QString &AMessage, int ACode) {
        // The same test as in CallFailure, made here because this case must deliver a null list,
        // while a refusal below delivers an empty one.
        if (ACode == -1 && http->ReplyObject().isEmpty()) {
            TEnterpriseCallBackInfo none = failure;
            none.NoAnswer = true;
            if (ACallBackProc)
                ACallBackProc(nullptr, none);
            return;
        }
        // Remaining negative codes: something did come back but could not be used, so the plain
        // failure goes out without the no-answer flag being set.
        if (ACode < 0) {
            failed();
            return;
        }
        const QList<TEnterprisePageLockInfo> empty;
        // For a positive code CallFailure builds a refusal and does not look at its last argument,
        // hence the blank one.
        if (ACallBackProc)
            ACallBackProc(&empty, CallFailure(http, route, ACode, AMessage, {}));
    };
    http->Get();
}

namespace {

// Common path of LockPage and UnLockPage, which differ only in route and failure text. APath is
// kept as a bare pointer until the reply arrives, so it must outlive the request; both callers
// pass string literals.
void SendLock(QObject *AComponent, const char *APath, const QString &AProjectSyncID, const QString &APagesID,
              const TEnterpriseCallBackInfo &AFailure, TZorvEnterpriseSync::TLockProc ACallBackProc)
{
    auto *http = new THTTP(AComponent,
                           {MakeHeaderParam(QStringLiteral("id"), AProjectSyncID),
                            MakeHeaderParam(QStringLiteral("pageIDs"), APagesID)},
                           TURLHelper::Api(QString::fromLatin1(APath)));
    http->ShowIndicator = false;
    // The page IDs are captured as sent and returned with success and failure alike, so the caller
    // can match an answer to its pages without remembering the request. They do not confirm which
    // pages the service handled.
    http->OnSuccess = [ACallBackProc, APagesID](const QJsonObject &AReply) {
        if (ACallBackProc)
            ACallBackProc(APagesID, {0, AReply.value(QLatin1String("message")).toString()});
    };
    http->OnErrorCode = [http, APath, ACallBackProc, APagesID, AFailure](const QString &AMessage, int ACode) {
        if (ACallBackProc)
            ACallBackProc(APagesID, CallFailure(http, APath, ACode, AMessage, AFailure));
    };
    http->Post();
}

} // namespace

void TZorvEnterpriseSync::LockPage(QObject *AComponent, const QString &AProjectSyncID, TLockProc ACallBackProc,
                                   const QString &APagesID)
{
    SendLock(AComponent, "/coprojectlock/lock", AProjectSyncID, APagesID,
             {1, HttpMessage("msgEnterpriseProjectLockPageFailedHint", "Failed to request for editing.")},
             std::move(ACallBackProc));
}

void TZorvEnterpriseSync::UnLockPage(QObject *AComponent, const QString &AProjectSyncID, TLockProc ACallBackProc,
                                     const QString &APagesID)
{
    SendLock(AComponent, "/coprojectlock/freelock", AProjectSyncID, APagesID,
             {1, HttpMessage("msgEnterpriseProjectUnLockPageFailedHint", "Failed to end editing.")},
             std::move(ACallBackProc));
}

// Sends the user's package together with the base version, the choice and the description. The
// reply then decides what is fetched, and ADownloadProc learns through its bool whether the stream
// is a full index (true) or a patch (false).
void TZorvEnterpriseSync::Merge(QObject *AComponent, const QString &AProjectSyncID, TMergeProc ADownloadProc,
                                const QString &APathFilePath, const QString &ADiffFilePath, int ABaseVersion,
                                const QString &AChoose, const QString &AComments)
{
    Q_UNUSED(AComponent);
    PaintPending();
    static const char *const route = "/coprojectsync/merge";
    TFileUploader *uploader = NewUpload(route);
    uploader->AddFormHeader(QStringLiteral("id"), AProjectSyncID, FhText);
    uploader->AddFormHeader(QStringLiteral("message"), AComments, FhText);
    uploader->AddFormHeader(QStringLiteral("baseVersion"), QString::number(ABaseVersion), FhText);
    uploader->AddFormHeader(QStringLiteral("choose"), AChoose, FhText);
    // Mind the pairing: ADiffFilePath goes under "diff" and APathFilePath under "file". Both are
    // paths, so the compiler would not notice a swap.
    uploader->AddFormHeader(QStringLiteral("diff"), ADiffFilePath, FhFile);
    uploader->AddFormHeader(QStringLiteral("file"), APathFilePath, FhFile);
    uploader->OnComplete = [ADownloadProc](TDownloader *ASender) {
        const TApiReply reply = ReadApiReply(static_cast<TFileUploader *>(ASender)->Response());
        const TEnterpriseCallBackInfo result = UploadResult(route, reply);
        const QJsonValue payload = reply.Object.value(QLatin1String("payload"));
        // Any code but 0 ends here, also the 2 that UploadResult passes through as no refusal.
        if (result.Code != 0 || !payload.isObject()) {
            if (ADownloadProc)
                ADownloadProc(nullptr, false, result);
            return;
        }
        const QString patch = payload.toObject().value(QLatin1String("patch")).toString();
        // A patch takes precedence; the index is used only when the reply names no patch. If it
        // names neither, the address fails the web address test in DownloadToMemory and the merge
        // ends with SyncNoAnswer.
        if (patch.isEmpty())
            DoDownloadFile(payload.toObject().value(QLatin1String("index")).toString(), true, ADownloadProc);
        else
            DoDownloadFile(patch, false, ADownloadProc);
    };
    uploader->OnFailedProc = [ADownloadProc] {
        if (ADownloadProc)
            ADownloadProc(nullptr, false, SyncNoAnswer());
    };
    uploader->Start();
}

// Passes the flag through unchanged, so it is also set when the index download failed and the
// stream is null.
void TZorvEnterpriseSync::DoDownloadFile(const QString &AURL, bool AIsIndexFile, TMergeProc ADownloadProc)
{
    DownloadToMemory(AURL, [ADownloadProc, AIsIndexFile](QIODevice *AStream, const TEnterpriseCallBackInfo &AResult) {
        if (ADownloadProc)
            ADownloadProc(AStream, AIsIndexFile, AResult);
    });
}

// Uploads the whole project file and then fetches the index the service made from it. No project
// ID goes into the form; the reply supplies it, and AUpdateIndexProc receives it along with the
// index.
void TZorvEnterpriseSync::Push(QObject *AComponent, const QString &AComments, TPushProc AUpdateIndexProc,
                               const QString &AFilePath)
{
    Q_UNUSED(AComponent);
    PaintPending();
    static const char *const route = "/coprojectsync/push";
    TFileUploader *uploader = NewUpload(route);
    uploader->AddFormHeader(QStringLiteral("file"), AFilePath, FhFile);
    uploader->AddFormHeader(QStringLiteral("message"), AComments, FhText);
    // Progress goes only to the log; the caller hears nothing until the end.
    uploader->OnProgressProc = [](int APercent) {
        WriteLog(QStringLiteral("EnterprisePush upload %1%").arg(APercent));
    };
    uploader->OnComplete = [AUpdateIndexProc](TDownloader *ASender) {
        const TApiReply reply = ReadApiReply(static_cast<TFileUploader *>(ASender)->Response());
        TEnterpriseCallBackInfo result = UploadResult(route, reply);
        const QJsonObject payload = reply.Object.value(QLatin1String("payload")).toObject();
        const QString url = payload.value(QLatin1String("indexURL")).toString();
        const QString syncId = payload.value(QLatin1String("projectID")).toString();
        // Both values are required: the address to fetch the index and the ID to hand over with
        // it. Tested only for code 0, so that a refusal keeps its own text.
        if (result.Code == 0 && (url.isEmpty() || syncId.isEmpty())) {
            // Nothing to store in the file: the push ends here as the client's own failure
            // (the service's words, English, go to the log), so the caller never waits for a
            // download that won't come.
            WriteLog(QStringLiteral("team push answered without an index: ") + result.ServerMessage);
            // Must come after the log line, since it overwrites the message that line writes out.
            result = SyncAnswerUnreadable();
        }
        // Placed after the replacement above, so a refusal and an answer without an index leave by
        // the same path, with an empty ID and a null stream.
        if (result.Code != 0) {
            if (AUpdateIndexProc)
                AUpdateIndexProc(QString(), nullptr, result);
            return;
        }
        DoDownloadIndex(syncId, url, AUpdateIndexProc);
    };
    uploader->OnFailedProc = [AUpdateIndexProc] {
        if (AUpdateIndexProc)
            AUpdateIndexProc(QString(), nullptr, SyncNoAnswer());
    };
    uploader->Start();
}

// Second step of Push. The service has already accepted the upload, so when the download fails the
// callback still gets the sync ID, with a null stream; failures of the first step come with an
// empty ID. That difference shows a caller how far the push got.
void TZorvEnterpriseSync::DoDownloadIndex(const QString &ASyncID, const QString &AURL, TPushProc AUpdateIndexProc)
{
    DownloadToMemory(AURL, [ASyncID, AUpdateIndexProc](QIODevice *AStream, const TEnterpriseCallBackInfo &AResult) {
        if (AUpdateIndexProc)
            AUpdateIndexProc(ASyncID, AStream, AResult);
    });
}
