/*
 * Talks to a cloud library service for the user's local libraries: checks and syncs them,
 * publishes, downloads and removes whole ones, and fetches library lists and share users. A public
 * method opens a TOperation with Begin, and a request step hands it to Post, Upload or Download.
 * The reply handler then either starts the next step on the same operation or ends it with Finish,
 * which runs the caller's callback at most once. FPending holds the running operations, and each
 * reply's code and message go straight into the operation's Info, where the handlers test them.
 * The UserLibReply functions turn JSON replies into records and back. Local changes go through
 * FUserlibGroup, and rebuilds and events through FManager; both may be null.
 */
#include "UZorvUserLibSync.h"

#include <foundation/HalvikLogger.h>
#include <foundation/UHttpUtilsEx.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

// ---- reply readers -------------------------------------------------------------

namespace UserLibReply {

namespace {

// A missing key and a value of another type both give an empty string, so callers can't tell them
// from an empty text.
QString Str(const QJsonObject &AObject, const char *AKey)
{
    const QJsonValue v = AObject.value(QLatin1String(AKey));
    return v.isString() ? v.toString() : QString();
}

/** A JSON number as the decimal text of an integer; a number beyond the exact range keeps
 *  its own text rather than wrapping. */
QString NumberText(double AValue)
{
    // Inside this range a double holds whole numbers exactly, as its limit of 2^53 is about
    // 9.007e15, and the cast to qint64 can't overflow. The cast drops a fraction, so 3.9 becomes
    // "3".
    if (AValue > -9.0e15 && AValue < 9.0e15)
        return QString::number(qint64(AValue));
    // Seventeen significant digits are enough to give the same double back; 1e20 comes out as
    // "1e+20".
    return QString::number(AValue, 'g', 17);
}

/** Integers the client keeps as decimal text; a number given as text is taken as it is. */
QString Decimal(const QJsonObject &AObject, const char *AKey)
{
    const QJsonValue v = AObject.value(QLatin1String(AKey));
    if (v.isDouble())
        return NumberText(v.toDouble());
    return v.isString() ? v.toString() : QString();
}

// Reads a count or code as an int, from a number or from decimal text. Text that doesn't parse, a
// missing key and other types give 0, so a caller that must tell 0 from missing has to check the
// value itself, as Read does for "code".
int Int(const QJsonObject &AObject, const char *AKey)
{
    const QJsonValue v = AObject.value(QLatin1String(AKey));
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Clamps before the cast, because converting an out-of-range double to int is undefined. A
        // value of 3e9 gives 2147483647, and a fraction is cut toward zero. The lower limit is
        // written as a subtraction since 2147483648 alone doesn't fit an int.
        return d > 2147483647.0 ? 2147483647 : d < -2147483648.0 ? -2147483647 - 1 : int(d);
    }
    return v.isString() ? v.toString().toInt() : 0;
}

// Only a JSON true counts; 1 and the text "true" read as false.
bool Bool(const QJsonObject &AObject, const char *AKey)
{
    return AObject.value(QLatin1String(AKey)).toBool(false);
}

// A missing key or a value that isn't an array gives an empty array, so the list readers then
// return empty lists rather than fail.
QJsonArray Array(const QJsonObject &AObject, const char *AKey)
{
    return AObject.value(QLatin1String(AKey)).toArray();
}

/** Decimal text back to the number the service sends; any other text stays text. */
QJsonValue Number(const QString &AText)
{
    bool ok = false;
    const qint64 n = AText.toLongLong(&ok);
    // The text becomes a number only if printing the number gives the same text: "12" does, while
    // "007" and "+5" stay text, so nothing is lost on the way back through Decimal. The bounds
    // match those of NumberText and keep the double exact.
    return ok && QString::number(n) == AText && n > -9000000000000000LL && n < 9000000000000000LL
               ? QJsonValue(double(n))
               : QJsonValue(AText);
}

} // namespace

// Parses a reply and splits off its code and message. A reply must be a JSON object with a numeric
// "code"; otherwise the result is false and ACode and AMessage keep their old values. A missing
// message is no failure and reads as empty.
bool Read(const QByteArray &AText, qint32 &ACode, QString &AMessage, QJsonObject &AObject)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(AText, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    // Set before the code is checked, so AObject may already be filled when the result is false.
    AObject = doc.object();
    const QJsonValue code = AObject.value(QLatin1String("code"));
    // Int would turn a missing code into 0, which callers take as success, so the type is checked
    // first; a code sent as text is refused too.
    if (!code.isDouble())
        return false;
    ACode = Int(AObject, "code");
    AMessage = Str(AObject, "message");
    return true;
}

namespace {

/** The "libs" array of a list reply: what both lists carry is read here, the rest by
 *  @p AFill; an entry that is not an object is skipped. */
template <typename TInfo, typename TFill>
QList<TInfo> ReadLibList(const QJsonObject &AReply, TFill AFill)
{
    // TInfo must have LibID, Name, Description and Version. An entry without an id is still added,
    // with an empty LibID.
    QList<TInfo> out;
    for (const QJsonValue &v : Array(AReply, "libs")) {
        if (!v.isObject())
            continue;
        const QJsonObject o = v.toObject();
        TInfo info;
        info.LibID = Str(o, "id");
        info.Name = Str(o, "name");
        info.Description = Str(o, "description");
        info.Version = Decimal(o, "version");
        // Runs after the common fields are set, so AFill sees them and could override them.
        AFill(o, info);
        out.append(info);
    }
    return out;
}

} // namespace

QList<TZorvUserLibSyncInfo> ReadCloudLibs(const QJsonObject &AReply)
{
    return ReadLibList<TZorvUserLibSyncInfo>(AReply, [](const QJsonObject &o, TZorvUserLibSyncInfo &info) {
        info.OwnerEmail = Str(o, "ownerEmail");
        info.SharedCount = Int(o, "SharedCount");
        info.isPublic = Bool(o, "isPublic");
    });
}

QList<TZorvPublicLibInfo> ReadPublicLibs(const QJsonObject &AReply)
{
    return ReadLibList<TZorvPublicLibInfo>(AReply, [](const QJsonObject &o, TZorvPublicLibInfo &info) {
        // The service's key is "SharedCount" in both lists, though the field here is ShareCount;
        // WritePublicLibs must use the same key.
        info.ShareCount = Int(o, "SharedCount");
        info.ThumbURL = Str(o, "thumbURL");
        info.OwnerID = Decimal(o, "userID");
        info.OwnerName = Str(o, "userName");
        info.OwnerEmail = Str(o, "userEmail");
        info.IsAdd = Bool(o, "isAdded");
        info.PreviewURL = Str(o, "previewURL");
    });
}

// Without a "user" object the result is false and AUser is left as it was. With one, both fields
// are overwritten, even by empty text when the object lacks the key.
bool ReadShareUser(const QJsonObject &AReply, TUserLibShareUserInfo &AUser)
{
    const QJsonValue v = AReply.value(QLatin1String("user"));
    if (!v.isObject())
        return false;
    AUser.UserID = Decimal(v.toObject(), "id");
    AUser.Email = Str(v.toObject(), "email");
    return true;
}

QList<TUserLibShareUserInfo> ReadShareUsers(const QJsonObject &AReply)
{
    QList<TUserLibShareUserInfo> out;
    for (const QJsonValue &v : Array(AReply, "users")) {
        if (!v.isObject())
            continue;
        TUserLibShareUserInfo user;
        user.UserID = Decimal(v.toObject(), "id");
        user.Email = Str(v.toObject(), "email");
        out.append(user);
    }
    return out;
}

// Gives the decimal text that the library records keep: a version of 12 and one of "12" both
// return "12". A missing or null value returns an empty string.
QString VersionText(const QJsonValue &AValue)
{
    return AValue.isDouble() ? NumberText(AValue.toDouble()) : AValue.toString();
}

// Entries that aren't strings are dropped, so the result can be shorter than the array; order and
// duplicates are kept.
QStringList ReadStringArray(const QJsonObject &AReply, const char *AKey)
{
    QStringList out;
    for (const QJsonValue &v : Array(AReply, AKey))
        if (v.isString())
            out.append(v.toString());
    return out;
}

// The reverse of ReadCloudLibs: the result has the form of a service reply, with code 0 so that
// Read accepts it. A version such as "12" goes out as a number and one such as "1.5" as text, and
// Decimal reads both back unchanged. A new field has to be added on both sides.
QJsonObject WriteCloudLibs(const QList<TZorvUserLibSyncInfo> &ALibs)
{
    QJsonArray libs;
    for (const TZorvUserLibSyncInfo &l : ALibs)
        libs.append(QJsonObject{{QStringLiteral("id"), l.LibID},
                                {QStringLiteral("name"), l.Name},
                                {QStringLiteral("description"), l.Description},
                                {QStringLiteral("version"), Number(l.Version)},
                                {QStringLiteral("ownerEmail"), l.OwnerEmail},
                                {QStringLiteral("SharedCount"), l.SharedCount},
                                {QStringLiteral("isPublic"), l.isPublic}});
    return QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("libs"), libs}};
}

// The reverse of ReadPublicLibs, under the same rules as WriteCloudLibs; the owner's id goes
// through Number as well, since Decimal reads it.
QJsonObject WritePublicLibs(const QList<TZorvPublicLibInfo> &ALibs)
{
    QJsonArray libs;
    for (const TZorvPublicLibInfo &l : ALibs)
        libs.append(QJsonObject{{QStringLiteral("id"), l.LibID},
                                {QStringLiteral("name"), l.Name},
                                {QStringLiteral("description"), l.Description},
                                {QStringLiteral("version"), Number(l.Version)},
                                {QStringLiteral("SharedCount"), l.ShareCount},
                                {QStringLiteral("thumbURL"), l.ThumbURL},
                                {QStringLiteral("userID"), Number(l.OwnerID)},
                                {QStringLiteral("userName"), l.OwnerName},
                                {QStringLiteral("userEmail"), l.OwnerEmail},
                                {QStringLiteral("isAdded"), l.IsAdd},
                                {QStringLiteral("previewURL"), l.PreviewURL}});
    return QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("libs"), libs}};
}

QJsonObject WriteShareUsers(const QList<TUserLibShareUserInfo> &AUsers)
{
    QJsonArray users;
    for (const TUserLibShareUserInfo &u : AUsers)
        users.append(QJsonObject{{QStringLiteral("id"), Number(u.UserID)}, {QStringLiteral("email"), u.Email}});
    return QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("users"), users}};
}

} // namespace UserLibReply

// ---- the client ----------------------------------------------------------------

/** One running operation: its library, cloud id and callback, and the record it ends with. */
struct TZorvUserLibSync::TOperation
{
    QString LibGuid;
    // Sent as "id" in the requests on one library. It is empty for the lists and for publishing,
    // where the service hands out the id in its reply.
    QString LibID;
    TUserLibSyncCallBack CallBack;
    // Filled by each reply in turn, so after several steps it holds the code and message of the
    // last one unless Finish replaces them.
    TUserLibSyncCallBackInfo Info;
    // The account being shared with or removed, kept from the request until the reply, when it
    // goes into Info.ShareUserList.
    TUserLibShareUserInfo CurrentUser;
    // Once set, late replies are ignored and the callback can't run again. The flag is needed
    // beside the weak pointers: the step handlers hold the operation strongly, so it can outlive
    // its place in FPending.
    bool Done = false;
};

namespace {

QString Msg(TZorvMessageID AID)
{
    return MessageTable[AID];
}

/** The routes' own meanings of a refusal first, then those of every route of the family. */
constexpr TRefusalMeaning LibMeanings[] = {
    {"/lib/share", 404, msgUserLibNoSuchAccount},
    {"/lib/share", 400, msgUserLibIsYoursAlready},
    {nullptr, 401, msgUserPleaseLoginAgain},
    {nullptr, 404, msgUserLibNotOnService},
    {nullptr, 403, msgUserLibOwnerOnly},
    {nullptr, 413, msgUserLibTooLarge},
    {nullptr, 400, msgUserLibDataDamaged},
};

/** A refusal of the library service reads in the interface's language; the code stays,
 *  since the flows act on it (a 404 marks a library gone from the cloud). */
void LocaliseRefusal(const QString &APath, const QJsonObject &AReply, TUserLibSyncCallBackInfo &AInfo)
{
    // A code of 0 keeps the service's own message. The path is passed since one code can mean
    // different things by route: 404 on /lib/share is an unknown account, on the other routes a
    // library that isn't on the service.
    if (AInfo.Code != 0)
        AInfo.ServerMessage =
            ServiceRefusalText(LibMeanings, "library", APath, AInfo.Code, AInfo.ServerMessage, AReply);
}

/** Adds what every request to the service carries. */
void AddCommon(TBaseRequest *ARequest)
{
    // The token parameter is left out when there is none, rather than sent empty.
    if (!AccessToken().isEmpty())
        ARequest->AddParameter(QStringLiteral("Token"), AccessToken());
    ARequest->AddParameter(QStringLiteral("clientversion"), ClientVersion());
}

} // namespace

TZorvUserLibSync::TZorvUserLibSync(TZorvUserLibManager *AManager) : FManager(AManager) {}

// Ends the running operations without their callbacks. The reply handlers keep a bare pointer to
// this client, so they test Done before they touch any member.
TZorvUserLibSync::~TZorvUserLibSync()
{
    // Replies that come after the client is gone find their operations finished.
    for (const TOperationPtr &op : std::as_const(FPending))
        op->Done = true;
}

int TZorvUserLibSync::PendingCount() const
{
    return FPending.size();
}

// Registers the operation in FPending, where it stays until Finish, a freed owner or the
// destructor ends it. A step that neither starts another request nor calls Finish would leave it
// there and the caller without an answer.
TZorvUserLibSync::TOperationPtr TZorvUserLibSync::Begin(const QString &ALibGuid, const QString &ALibID,
                                                        TUserLibSyncCallBack ACallBack)
{
    auto op = std::make_shared<TOperation>();
    op->LibGuid = ALibGuid;
    op->LibID = ALibID;
    op->CallBack = std::move(ACallBack);
    op->Info.LibGuid = ALibGuid;
    FPending.append(op);
    return op;
}

// Sets the outcome first, replacing the code and message of the last reply. Code 1 is used in this
// client for failures found on this side, such as a broken transfer or an unreadable reply.
void TZorvUserLibSync::Finish(const TOperationPtr &AOp, qint32 ACode, const QString &AMessage)
{
    AOp->Info.Code = ACode;
    AOp->Info.ServerMessage = AMessage;
    Finish(AOp);
}

void TZorvUserLibSync::Finish(const TOperationPtr &AOp)
{
    // Lets the error paths call Finish freely: if a step has already finished and then throws, the
    // second call from the catch block does nothing.
    if (AOp->Done)
        return;
    AOp->Done = true;
    // Done before the callback, so PendingCount no longer counts this operation when the caller
    // looks at it there. AOp must not be a reference to the entry in FPending, as it is used again
    // below.
    FPending.removeAll(AOp);
    AOp->Info.LibGuid = AOp->LibGuid;
    if (AOp->CallBack) {
        // Moved out of the operation, so whatever the callback captured is released when this
        // block ends, not when the last holder of the operation goes. No member is touched after
        // the call.
        const TUserLibSyncCallBack callBack = std::move(AOp->CallBack);
        callBack(AOp->Info);
    }
}

void TZorvUserLibSync::BuildLibrary(const QString &ALibGuid)
{
    if (FManager)
        FManager->BuildLibrary(true, ALibGuid);
}

// While the manager dialog is open the rebuild is only noted with a flag; otherwise it is done at
// once. Without a manager neither happens, since BuildLibrary checks for it.
void TZorvUserLibSync::RebuildOrFlag()
{
    if (FManager && FManager->IsShowManagerDlg())
        FManager->SetIsNeedBuildLibrary(true);
    else
        BuildLibrary();
}

void TZorvUserLibSync::Start(TBaseRequest *ARequest)
{
    // The hook gets the complete request, with its parameters and handlers set, just before it
    // starts. Requests should therefore go through Start as the last step.
    if (OnRequest)
        OnRequest(*ARequest);
    ARequest->Start();
}

// The id comes from the service and becomes a file name, so one with a dot or a slash, such as
// "../x", gives an empty string. Callers must take an empty result as having no file.
QString TZorvUserLibSync::PublicLibThumbFile(const QString &ALibID, const QString &AThumbDir)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    if (!safe.match(ALibID).hasMatch())
        return QString();
    return AThumbDir + QLatin1Char('/') + ALibID + QStringLiteral(".png");
}

// ---- transfers -------------------------------------------------------------------

void TZorvUserLibSync::Post(const TOperationPtr &AOp, const QString &APath, THttpMethod AMethod,
                            const TParamHeaders &AQuery, const TParamHeaders &AForm, const QString &AFailText,
                            QObject *AOwner, std::function<void(const QJsonObject &)> AOnReply)
{
    // Runs one request of an operation. AOnReply is called for any readable reply, refusals
    // included, so it has to test Info.Code itself. An unreadable reply, a failed transfer or an
    // exception ends the operation with code 1 and AFailText.
    auto *request = new THttpRequest(TURLHelper::Api(APath));
    request->Method = AMethod;
    AddCommon(request);
    for (int i = 0; i < AQuery.Count(); ++i)
        request->AddParameter(AQuery.GetPairs(i)->Header, AQuery.GetPairs(i)->Value);
    // Each form field keeps its own kind here, unlike in Upload, where the fields are sent as
    // plain text.
    for (int i = 0; i < AForm.Count(); ++i)
        request->AddFormHeader(AForm.GetPairs(i)->Header, AForm.GetPairs(i)->Value, AForm.KindOf(i));
    if (AOwner)
        request->AddFreeNotifySelf(AOwner);
    std::weak_ptr<TOperation> weak = AOp;
    // The handler may run long after the call, so it first checks that the operation is still
    // open; only then is it known that the client still exists.
    request->SuccessProc = [this, weak, APath, AFailText, AOnReply](const QString &AText) {
        TOperationPtr op = weak.lock();
        if (!op || op->Done)
            return;
        QJsonObject reply;
        // Writes the code and message directly into the operation's Info, which is why the step
        // handlers read AOp->Info.Code and not the reply.
        if (!UserLibReply::Read(AText.toUtf8(), op->Info.Code, op->Info.ServerMessage, reply)) {
            Finish(op, 1, AFailText);
            return;
        }
        // Must come before AOnReply, since that may finish the operation and pass the message on
        // to the caller.
        LocaliseRefusal(APath, reply, op->Info);
        // Catches what a step throws, and also what the caller's callback throws from inside
        // Finish. In the second case the operation is already done, so the exception is only
        // logged.
        try {
            AOnReply(reply);
        } catch (const std::exception &e) {
            WriteLog(QStringLiteral("TZorvUserLibSync: %1").arg(QString::fromUtf8(e.what())));
            Finish(op, 1, AFailText);
        }
    };
    request->FailProc = [this, weak, AFailText](THttpError) {
        TOperationPtr op = weak.lock();
        if (op && !op->Done)
            Finish(op, 1, AFailText);
    };
    // The request is the context object of this connection, so Qt drops it when the request is
    // deleted, and an owner freed later triggers nothing.
    if (AOwner) {
        // A list bound to a freed owner ends without a callback; the operation is forgotten.
        QObject::connect(AOwner, &QObject::destroyed, request, [this, weak] {
            if (TOperationPtr op = weak.lock()) {
                // Set by hand instead of through Finish, because the callback may use the owner
                // that is being destroyed.
                op->Done = true;
                FPending.removeAll(op);
            }
        });
    }
    Start(request);
}

// Sends a file with text fields and treats the reply as Post does. It takes over AFileName and
// deletes it when the transfer completes or fails, so callers must pass a copy or an archive made
// for the upload, not a library's own file.
void TZorvUserLibSync::Upload(const TOperationPtr &AOp, const QString &APath, const QString &AFileName,
                              const TParamHeaders &AForm, const QString &AFailText,
                              std::function<void(const QJsonObject &)> AOnReply)
{
    auto *uploader = new TFileUploader(TURLHelper::Api(APath));
    AddCommon(uploader);
    for (int i = 0; i < AForm.Count(); ++i)
        uploader->AddFormHeader(AForm.GetPairs(i)->Header, AForm.GetPairs(i)->Value, FhText);
    uploader->AddFormHeader(QStringLiteral("file"), AFileName, FhFile);
    std::weak_ptr<TOperation> weak = AOp;
    // The uploaded archive or patch goes once the transfer ends, whatever its outcome.
    uploader->OnComplete = [this, weak, APath, AFileName, AFailText, AOnReply](TDownloader *ASender) {
        // Comes before the check of the operation, so the file goes even if the operation has
        // ended meanwhile.
        QFile::remove(AFileName);
        TOperationPtr op = weak.lock();
        if (!op || op->Done)
            return;
        QJsonObject reply;
        const QString text = static_cast<TFileUploader *>(ASender)->Response();
        if (!UserLibReply::Read(text.toUtf8(), op->Info.Code, op->Info.ServerMessage, reply)) {
            Finish(op, 1, AFailText);
            return;
        }
        LocaliseRefusal(APath, reply, op->Info);
        try {
            AOnReply(reply);
        } catch (const std::exception &e) {
            WriteLog(QStringLiteral("TZorvUserLibSync: %1").arg(QString::fromUtf8(e.what())));
            Finish(op, 1, AFailText);
        }
    };
    uploader->OnFailedProc = [this, weak, AFileName, AFailText] {
        QFile::remove(AFileName);
        TOperationPtr op = weak.lock();
        if (op && !op->Done)
            Finish(op, 1, AFailText);
    };
    Start(uploader);
}

// Fetches a URL into memory and hands the bytes to AOnData. Unlike in Post no code is read here:
// Info still holds the result of the reply that gave the URL, so AOnData has to decide whether the
// data is good.
void TZorvUserLibSync::Download(const TOperationPtr &AOp, const QString &AURL, const QString &AFailText,
                                std::function<void(const QByteArray &)> AOnData)
{
    auto *download = new TMemoryDownload(AURL);
    // The limit has to be set before the start, as the whole answer is kept in memory.
    download->SetMaxBytes(MaxArchiveBytes);
    // The archive and patch URLs come from replies and may point to another host. The user's token
    // is added only for addresses of the service itself.
    if (TURLHelper::IsServiceURL(AURL))
        AddCommon(download);
    std::weak_ptr<TOperation> weak = AOp;
    download->OnComplete = [this, weak, AFailText, AOnData](TDownloader *ASender) {
        TOperationPtr op = weak.lock();
        if (!op || op->Done)
            return;
        try {
            AOnData(static_cast<TMemoryDownload *>(ASender)->MemoryStream());
        } catch (const std::exception &e) {
            WriteLog(QStringLiteral("TZorvUserLibSync: %1").arg(QString::fromUtf8(e.what())));
            Finish(op, 1, AFailText);
        }
    };
    download->OnFailedProc = [this, weak, AFailText] {
        TOperationPtr op = weak.lock();
        if (op && !op->Done)
            Finish(op, 1, AFailText);
    };
    Start(download);
}

// ---- check, sync, patches --------------------------------------------------------

void TZorvUserLibSync::CheckSyncInfo(const QString &ALibGuid, TUserLibSyncCallBack ACallBack)
{
    // For an unknown library, or without a group, the call ends here and the callback isn't run; a
    // caller that waits for it must check first.
    TZorvUserLibAsset *lib = FUserlibGroup ? FUserlibGroup->FindLib(ALibGuid) : nullptr;
    if (!lib)
        return;
    RequestCheck(Begin(ALibGuid, lib->Info().LibID, std::move(ACallBack)));
}

// Asks whether the library differs from the cloud. If so, the sync goes on with the same
// operation, so the caller hears once, after the sync and not after the check.
void TZorvUserLibSync::RequestCheck(const TOperationPtr &AOp)
{
    TZorvUserLibAsset *lib = FUserlibGroup->FindLib(AOp->LibGuid);
    TParamHeaders query;
    query.Add(QStringLiteral("id"), AOp->LibID);
    // A library removed since the operation began is sent with an empty version.
    query.Add(QStringLiteral("version"), lib ? lib->Info().Version : QString());
    Post(AOp, QStringLiteral("/lib/check"), HmGET, query, TParamHeaders(), Msg(msgUserLibSyncFailedHint), nullptr,
         [this, AOp](const QJsonObject &AReply) {
             if (AOp->Info.Code == 0) {
                 // A missing needSync reads as false, and the operation ends with the code 0 of
                 // the reply.
                 if (AReply.value(QLatin1String("needSync")).toBool(false))
                     RequestSync(AOp);
                 else
                     Finish(AOp);
             } else if (AOp->Info.Code == 404) {
                 // The service no longer has the library, so it is marked as deleted from the
                 // cloud. The caller still gets the 404.
                 ApplyCloudDeleted(AOp, true);
                 Finish(AOp);
             } else {
                 Finish(AOp);
             }
         });
}

// Marks the library and, if the group reports a change, has it rebuilt. It doesn't finish the
// operation, which stays with the caller. ADispatch adds the change event: the check asks for it,
// the sync doesn't.
void TZorvUserLibSync::ApplyCloudDeleted(const TOperationPtr &AOp, bool ADispatch)
{
    if (!FUserlibGroup || !FUserlibGroup->AfterCheckSyncInfo(AOp->LibGuid, TUserLibCloudState::csDelete))
        return;
    RebuildOrFlag();
    if (ADispatch && FManager)
        FManager->Event()->DispatchLibManagerChangeEvent(nullptr);
}

void TZorvUserLibSync::SyncUserLib(const QString &ALibGuid, TUserLibSyncCallBack ACallBack)
{
    TZorvUserLibAsset *lib = FUserlibGroup ? FUserlibGroup->FindLib(ALibGuid) : nullptr;
    if (!lib)
        return;
    RequestSync(Begin(ALibGuid, lib->Info().LibID, std::move(ACallBack)));
}

// Sends the local index and lets the reply decide what follows: a patch to download, a patch to
// upload, or nothing more. One sync can thus take three transfers: index, patch down, patch up.
void TZorvUserLibSync::RequestSync(const TOperationPtr &AOp)
{
    TZorvUserLibAsset *lib = FUserlibGroup->FindLib(AOp->LibGuid);
    if (!lib) {
        Finish(AOp, 1, Msg(msgUserLibSyncFailedHint));
        return;
    }
    // The index travels as a copy: the library's own file may be replaced before the upload ends.
    const QString copy = lib->GetPath() + QStringLiteral("/sync-index.xml");
    // QFile::copy doesn't overwrite, so a copy left by an earlier run would make this sync fail.
    QFile::remove(copy);
    if (!QFile::copy(lib->GetIndexPath(), copy)) {
        Finish(AOp, 1, Msg(msgUserLibSyncFailedHint));
        return;
    }
    TParamHeaders form;
    form.Add(QStringLiteral("id"), AOp->LibID);
    form.Add(QStringLiteral("version"), lib->Info().Version);
    Upload(AOp, QStringLiteral("/lib/sync"), copy, form, Msg(msgUserLibSyncFailedHint),
           [this, AOp](const QJsonObject &AReply) {
               // Looked up again by its guid, because the library may have been removed while the
               // index was under way; the outer pointer must not be used here.
               TZorvUserLibAsset *lib = FUserlibGroup->FindLib(AOp->LibGuid);
               if (!lib) {
                   Finish(AOp, 1, Msg(msgUserLibSyncFailedHint));
                   return;
               }
               if (AOp->Info.Code == 404) {
                   ApplyCloudDeleted(AOp, false);
                   Finish(AOp);
                   return;
               }
               if (AOp->Info.Code != 0) {
                   Finish(AOp);
                   return;
               }
               const QStringList toDelete = UserLibReply::ReadStringArray(AReply, "toDelete");
               const QStringList toUpload = UserLibReply::ReadStringArray(AReply, "toUpload");
               const QString newIndex = AReply.value(QLatin1String("newIndex")).toString();
               const QString ver = UserLibReply::VersionText(AReply.value(QLatin1String("version")));
               const QString patchPath = AReply.value(QLatin1String("patchPath")).toString();
               // The group takes in the new index and both lists before any patch moves. If it
               // refuses, the operation stops here without a transfer.
               if (!FUserlibGroup->AfterGetUserLibSyncInfoComplete(AOp->LibGuid, ver, toUpload, toDelete, newIndex)) {
                   Finish(AOp, 1, Msg(msgUserLibSyncFailedHint));
                   return;
               }
               // Downloading comes first, and DownloadLibPatch goes on to the upload itself if a
               // patch file is there. For example, a reply with toUpload ["a"] and no patchPath
               // goes straight to RequestPatch; with both empty and the thumbnail unchanged, the
               // library is only reloaded.
               if (!patchPath.isEmpty())
                   DownloadLibPatch(AOp, patchPath);
               else if (!toUpload.isEmpty() || lib->Info().IsThumbMotified)
                   RequestPatch(AOp);
               else {
                   FUserlibGroup->ReloadLib(AOp->LibGuid);
                   if (FManager)
                       FManager->SetIsNeedBuildLibrary(true);
                   Finish(AOp);
               }
           });
}

void TZorvUserLibSync::DownloadLibPatch(const TOperationPtr &AOp, const QString &AURL)
{
    Download(AOp, AURL, Msg(msgUserLibSyncFailedHint), [this, AOp](const QByteArray &AData) {
        TZorvUserLibAsset *lib = FUserlibGroup->FindLib(AOp->LibGuid);
        if (!lib || !lib->AfterDownloadUserLibPatch(AData)) {
            Finish(AOp, 1, Msg(msgUserLibSyncFailedHint));
            return;
        }
        // A patch file on disk means there are local changes still to send. The rebuild is then
        // only flagged, and RequestPatch does it after the upload; otherwise it happens right
        // below.
        if (QFileInfo(lib->GetUploadPatchPath()).isFile()) {
            if (FManager)
                FManager->SetIsNeedBuildLibrary(true);
            RequestPatch(AOp);
            return;
        }
        RebuildOrFlag();
        Finish(AOp, 0, Msg(msgUserLibSyncSucceedHint));
    });
}

void TZorvUserLibSync::RequestPatch(const TOperationPtr &AOp)
{
    TZorvUserLibAsset *lib = FUserlibGroup->FindLib(AOp->LibGuid);
    const QString zip = lib ? lib->GetUploadPatchPath() : QString();
    // No patch file means there is nothing to send, which counts as a successful sync.
    if (zip.isEmpty() || !QFileInfo(zip).isFile()) {
        Finish(AOp, 0, Msg(msgUserLibSyncSucceedHint));
        return;
    }
    TParamHeaders form;
    form.Add(QStringLiteral("id"), AOp->LibID);
    Upload(AOp, QStringLiteral("/lib/patch"), zip, form, Msg(msgUserLibSyncFailedHint),
           [this, AOp](const QJsonObject &AReply) {
               // Version and index are taken over only if the service accepted the patch. After a
               // refusal the library keeps its old ones.
               if (AOp->Info.Code == 0) {
                   const QString ver = UserLibReply::VersionText(AReply.value(QLatin1String("version")));
                   FUserlibGroup->AfterUploadUserLibPatchComplete(
                       AOp->LibGuid, ver, AReply.value(QLatin1String("newIndex")).toString());
               }
               // Outside the code check on purpose of order: a downloaded patch may have set the
               // flag earlier, and that rebuild is due even if the upload was refused. With the
               // dialog open the flag just stays set.
               if (FManager && FManager->IsNeedBuildLibrary() && !FManager->IsShowManagerDlg())
                   BuildLibrary();
               Finish(AOp);
           });
}

// ---- whole libraries ---------------------------------------------------------------

void TZorvUserLibSync::DownloadUserLib(const QString &ALibGuid, const QString &ALibID, TUserLibSyncCallBack ACallBack)
{
    // As with CheckSyncInfo, an unknown library ends the call without a callback. The cloud id is
    // the caller's, not the one in the library's record.
    if (!FUserlibGroup || !FUserlibGroup->FindLib(ALibGuid))
        return;
    RequestDownload(Begin(ALibGuid, ALibID, std::move(ACallBack)), Msg(msgUserLibDownloadFailedHint));
}

// First of two steps: the service answers with the archive's URL, and DownloadLibArchive fetches
// it. RequestAddPublicLib also ends here, so both kinds of library share this path.
void TZorvUserLibSync::RequestDownload(const TOperationPtr &AOp, const QString &AFailText)
{
    TParamHeaders query;
    query.Add(QStringLiteral("id"), AOp->LibID);
    Post(AOp, QStringLiteral("/lib/download"), HmGET, query, TParamHeaders(), AFailText, nullptr,
         [this, AOp](const QJsonObject &AReply) {
             if (AOp->Info.Code != 0) {
                 Finish(AOp);
                 return;
             }
             const QString url = AReply.value(QLatin1String("URL")).toString();
             // A reply with code 0 but no URL would otherwise look like success, so it is turned
             // into a failure.
             if (url.isEmpty()) {
                 Finish(AOp, 1, Msg(msgUserLibDownloadFailedHint));
                 return;
             }
             DownloadLibArchive(AOp, url, Msg(msgUserLibDownloadFailedHint));
         });
}

void TZorvUserLibSync::DownloadLibArchive(const TOperationPtr &AOp, const QString &AURL, const QString &AFailText)
{
    Download(AOp, AURL, AFailText, [this, AOp](const QByteArray &AData) {
        TZorvUserLibAsset *lib = FUserlibGroup->FindLib(AOp->LibGuid);
        // Read before the group takes in the archive, so the choice of event below doesn't depend
        // on what that call does to the library.
        const bool isPublic = lib && lib->Info().IsPublicLib;
        if (!lib || !FUserlibGroup->AfterDownloadUserLibComplete(AOp->LibGuid, AData)) {
            Finish(AOp, 1, Msg(msgUserLibDownloadFailedHint));
            return;
        }
        // Builds just this library, at once and even with the manager dialog open. The event
        // follows the build, so its listeners don't run before it.
        BuildLibrary(AOp->LibGuid);
        if (FManager) {
            if (isPublic)
                FManager->Event()->DispatchPublicLibChangeEvent(AOp->LibGuid, TPublicLibItemChangeState::pcDownload);
            else
                FManager->Event()->DispatchLibManagerChangeEvent(nullptr);
        }
        Finish(AOp, 0, Msg(msgUserLibDownloadSucceedHint));
    });
}

void TZorvUserLibSync::DownloadPublicLib(const QString &ALibGuid, const QString &ALibID, TUserLibSyncCallBack ACallBack)
{
    if (!FUserlibGroup || !FUserlibGroup->FindLib(ALibGuid))
        return;
    RequestAddPublicLib(Begin(ALibGuid, ALibID, std::move(ACallBack)));
}

// Subscribes to the public library on the service first. The download starts only when the service
// and then the group have accepted that, so a failed download leaves the subscription in place.
void TZorvUserLibSync::RequestAddPublicLib(const TOperationPtr &AOp)
{
    TParamHeaders form;
    form.Add(QStringLiteral("id"), AOp->LibID);
    Post(AOp, QStringLiteral("/lib/addpubliclib"), HmPOST, TParamHeaders(), form,
         Msg(msgUserLibDownloadPublicLibFailedHint), nullptr, [this, AOp](const QJsonObject &) {
             if (AOp->Info.Code != 0) {
                 Finish(AOp);
                 return;
             }
             if (!FUserlibGroup->AfterCheckDownloadPublicLibComplete(AOp->LibGuid)) {
                 Finish(AOp, 1, Msg(msgUserLibDownloadPublicLibFailedHint));
                 return;
             }
             RequestDownload(AOp, Msg(msgUserLibDownloadFailedHint));
         });
}

void TZorvUserLibSync::PublishUserLib(const QString &ALibGuid, TUserLibSyncCallBack ACallBack)
{
    if (!FUserlibGroup || !FUserlibGroup->FindLib(ALibGuid))
        return;
    // Begun before the compression, so a failure to compress also reaches the callback.
    const TOperationPtr op = Begin(ALibGuid, QString(), std::move(ACallBack));
    const QString zip = FUserlibGroup->CompressLib(ALibGuid);
    if (zip.isEmpty()) {
        Finish(op, 1, Msg(msgUserLibUploadFailedHint));
        return;
    }
    RequestUpload(op, zip);
}

void TZorvUserLibSync::RequestUpload(const TOperationPtr &AOp, const QString &AZipFile)
{
    // Handles the events that piled up during the compression. Other slots can run here before the
    // upload starts, so the state of the group may have changed since PublishUserLib checked it.
    QCoreApplication::processEvents();
    Upload(AOp, QStringLiteral("/lib/upload"), AZipFile, TParamHeaders(), Msg(msgUserLibUploadFailedHint),
           [this, AOp](const QJsonObject &AReply) {
               if (AOp->Info.Code == 0) {
                   const QString ver = UserLibReply::VersionText(AReply.value(QLatin1String("version")));
                   const QString id = AReply.value(QLatin1String("id")).toString();
                   // Without an id the library couldn't be named in later requests, so an empty
                   // one fails the publishing even with code 0.
                   if (id.isEmpty() || !FUserlibGroup->AfterPublishComplete(AOp->LibGuid, id, ver)) {
                       Finish(AOp, 1, Msg(msgUserLibUploadFailedHint));
                       return;
                   }
               }
               Finish(AOp);
           });
}

void TZorvUserLibSync::RemovePublishUserLib(const QString &ALibGuid, const QString &ALibID,
                                            TUserLibSyncCallBack ACallBack)
{
    if (!FUserlibGroup || !FUserlibGroup->FindLib(ALibGuid))
        return;
    RequestRemove(Begin(ALibGuid, ALibID, std::move(ACallBack)), true);
}

void TZorvUserLibSync::RemoveUserLib(const QString &ALibGuid, const QString &ALibID, TUserLibSyncCallBack ACallBack)
{
    if (!FUserlibGroup || !FUserlibGroup->FindLib(ALibGuid))
        return;
    RequestRemove(Begin(ALibGuid, ALibID, std::move(ACallBack)), false);
}

// Both kinds of removal send the same request and differ in what follows locally: unpublishing
// only tells the group, while the other removes the library from it.
void TZorvUserLibSync::RequestRemove(const TOperationPtr &AOp, bool AUnpublish)
{
    TParamHeaders form;
    form.Add(QStringLiteral("id"), AOp->LibID);
    const QString failText = Msg(AUnpublish ? msgUserLibRemovePublishFailedHint : msgUserLibRemoveFailedHint);
    Post(AOp, QStringLiteral("/lib/remove"), HmPOST, TParamHeaders(), form, failText, nullptr,
         [this, AOp, AUnpublish](const QJsonObject &) {
             // The local library is touched only after the service agreed. On a refusal, a 404
             // included, it stays as it was and the caller gets the code.
             if (AOp->Info.Code == 0) {
                 bool changed = false;
                 if (AUnpublish)
                     changed = FUserlibGroup->AfterUnpublishUserLibComplete(AOp->LibGuid);
                 else if (TZorvUserLibAsset *lib = FUserlibGroup->FindLib(AOp->LibGuid))
                     changed = FUserlibGroup->RemoveLib(lib, true);
                 if (changed)
                     RebuildOrFlag();
             }
             Finish(AOp);
         });
}

void TZorvUserLibSync::RemovePublicLib(const QString &ALibGuid, const QString &ALibID, TUserLibSyncCallBack ACallBack)
{
    if (!FUserlibGroup || !FUserlibGroup->FindLib(ALibGuid))
        return;
    RequestRemovePublicLib(Begin(ALibGuid, ALibID, std::move(ACallBack)));
}

void TZorvUserLibSync::RequestRemovePublicLib(const TOperationPtr &AOp)
{
    TParamHeaders form;
    form.Add(QStringLiteral("id"), AOp->LibID);
    Post(AOp, QStringLiteral("/lib/removepubliclib"), HmPOST, TParamHeaders(), form,
         Msg(msgUserLibRemovePublicLibFaildHint), nullptr, [this, AOp](const QJsonObject &) {
             // The group is asked only if the code is 0, and a rebuild follows only if it reports
             // a change.
             if (AOp->Info.Code == 0 && FUserlibGroup->AfterRemovePublicLibComplete(AOp->LibGuid))
                 RebuildOrFlag();
             Finish(AOp);
         });
}

// ---- lists -------------------------------------------------------------------------

void TZorvUserLibSync::GetAllCloudUserLibInfo(QObject *AOwner, TUserLibSyncCallBack ACallBack)
{
    // The operation belongs to no single library, so its guid is empty. It is bound to AOwner: if
    // that is destroyed first, the operation ends without a callback.
    const TOperationPtr op = Begin(QString(), QString(), std::move(ACallBack));
    Post(op, QStringLiteral("/lib/list"), HmGET, TParamHeaders(), TParamHeaders(),
         Msg(msgUserLibGetAllCloudLibsFailedHint), AOwner, [this, op](const QJsonObject &AReply) {
             if (op->Info.Code == 0 && FUserlibGroup) {
                 // Counted before anything changes, for the comparison after the merge. Going from
                 // 5 shown libraries to 6 asks for a rebuild.
                 const int shown = FUserlibGroup->ShowUserLibList().size();
                 const QList<TZorvUserLibSyncInfo> list = UserLibReply::ReadCloudLibs(AReply);
                 QSet<QString> ids;
                 for (const TZorvUserLibSyncInfo &l : list)
                     ids.insert(l.LibID);
                 bool rebuild = false;
                 // The cloud list names own and shared libraries only: a subscribed public one
                 // missing from it is still subscribed (the public list says when it is gone).
                 for (TZorvUserLibAsset *lib : QList<TZorvUserLibAsset *>(FUserlibGroup->UserLibList()))
                     if (lib->Info().IsShared && !lib->Info().IsPublicLib && !ids.contains(lib->Info().LibID) &&
                         FUserlibGroup->AfterCheckSyncInfo(lib->Info().ID, TUserLibCloudState::csDelete))
                         rebuild = true;
                 // An empty list skips only this merge; the loop above has already compared the
                 // local libraries with it. The merge alone leads to a rebuild only if the number
                 // of shown libraries changed.
                 if (!list.isEmpty() && FUserlibGroup->AfterGetAllCloudUserLibInfoComplete(list) &&
                     FUserlibGroup->ShowUserLibList().size() != shown)
                     rebuild = true;
                 if (rebuild && FManager)
                     FManager->SetIsNeedBuildLibrary(true);
                 // Also picks up a flag set earlier by another operation, so a rebuild can follow
                 // even if this list changed nothing.
                 if (FManager && FManager->IsNeedBuildLibrary())
                     BuildLibrary();
             }
             Finish(op);
         });
}

void TZorvUserLibSync::GetAllPublicLibInfo(QObject *AOwner, TUserLibSyncCallBack ACallBack)
{
    // Works like the cloud list, but for subscribed public libraries: those missing from the reply
    // are marked as gone, and the thumbnails of the listed ones are fetched.
    const TOperationPtr op = Begin(QString(), QString(), std::move(ACallBack));
    Post(op, QStringLiteral("/lib/publiclibs"), HmGET, TParamHeaders(), TParamHeaders(),
         Msg(msgUserLibGetAllCloudLibsFailedHint), AOwner, [this, op](const QJsonObject &AReply) {
             if (op->Info.Code == 0 && FUserlibGroup) {
                 const QList<TZorvPublicLibInfo> list = UserLibReply::ReadPublicLibs(AReply);
                 QSet<QString> ids;
                 for (const TZorvPublicLibInfo &l : list)
                     ids.insert(l.LibID);
                 bool rebuild = false;
                 for (TZorvUserLibAsset *lib : QList<TZorvUserLibAsset *>(FUserlibGroup->UserLibList()))
                     if (lib->Info().IsPublicLib && !ids.contains(lib->Info().LibID) &&
                         FUserlibGroup->AfterCheckLocalPublicLib(lib->Info().ID, TUserLibCloudState::csDelete))
                         rebuild = true;
                 // The thumbnails are requested only once the group has accepted the list. They
                 // run outside this operation, so the callback doesn't wait for them.
                 if (!list.isEmpty() && FUserlibGroup->AfterGetAllPublicLibInfoComplete(list))
                     for (const TZorvPublicLibInfo &l : list)
                         DownloadPublicLibThumb(l);
                 if (rebuild && FManager)
                     FManager->SetIsNeedBuildLibrary(true);
                 if (FManager && FManager->IsNeedBuildLibrary())
                     BuildLibrary();
             }
             Finish(op);
         });
}

// Runs without an operation, so it doesn't count in PendingCount and its outcome isn't reported to
// anyone.
void TZorvUserLibSync::DownloadPublicLibThumb(const TZorvPublicLibInfo &AInfo)
{
    const QString dir = FManager ? FManager->PublicLibThumbDir() : GetPublicLibThumbDir();
    const QString file = PublicLibThumbFile(AInfo.LibID, dir);
    // The folder is created last, only when there is a URL and a usable file name; mkpath also
    // succeeds if the folder exists.
    if (AInfo.ThumbURL.isEmpty() || file.isEmpty() || !QDir().mkpath(dir))
        return;
    auto *download = new TFileDownloader(AInfo.ThumbURL);
    // The token is left out here whatever the host, unlike in Download.
    download->AddParameter(QStringLiteral("clientversion"), ClientVersion());
    download->SetMaxBytes(MaxThumbBytes);
    download->SavePath = file;
    // The file must keep the path that PublicLibThumbFile gives for this id; under another name it
    // wouldn't be found there.
    download->AutoRename = false;
    Start(download);
}

// ---- shares --------------------------------------------------------------------------

void TZorvUserLibSync::GetShareUserList(QObject *, const QString &ALibGuid, TUserLibSyncCallBack ACallBack,
                                        const QString &ALibID)
{
    // The owner is unused and Post gets none, so the callback runs even if that object is gone and
    // must not depend on it. The library isn't looked up either: the request goes out for any
    // guid.
    const TOperationPtr op = Begin(ALibGuid, ALibID, std::move(ACallBack));
    TParamHeaders query;
    query.Add(QStringLiteral("id"), ALibID);
    Post(op, QStringLiteral("/lib/sharedusers"), HmGET, query, TParamHeaders(),
         Msg(msgUserLibGetShareUserListFailedHint), nullptr, [this, op](const QJsonObject &AReply) {
             if (op->Info.Code == 0) {
                 op->Info.ShareUserList = UserLibReply::ReadShareUsers(AReply);
                 // The group is told only the number of users; the list itself goes to the caller
                 // in Info.
                 if (FUserlibGroup)
                     FUserlibGroup->AfterGetShareUsersComplete(op->LibGuid, int(op->Info.ShareUserList.size()));
             }
             Finish(op);
         });
}

void TZorvUserLibSync::ShareUser(const QString &ALibGuid, const QString &ALibID, TUserLibSyncCallBack ACallBack,
                                 const QString &AEmail)
{
    const TOperationPtr op = Begin(ALibGuid, ALibID, std::move(ACallBack));
    // The address as typed, replaced by the service's own form of it when ReadShareUser succeeds.
    op->CurrentUser.Email = AEmail;
    TParamHeaders form;
    form.Add(QStringLiteral("id"), ALibID);
    form.Add(QStringLiteral("email"), AEmail);
    Post(op, QStringLiteral("/lib/share"), HmPOST, TParamHeaders(), form, Msg(msgUserLibAddShareUserFailedHint),
         nullptr, [this, op](const QJsonObject &AReply) {
             if (op->Info.Code == 0) {
                 // A reply with code 0 but no user can't name the new account, so it ends as a
                 // failure.
                 if (!UserLibReply::ReadShareUser(AReply, op->CurrentUser)) {
                     Finish(op, 1, Msg(msgUserLibAddShareUserFailedHint));
                     return;
                 }
                 // The list holds just the account added by this call, not all users of the
                 // library.
                 op->Info.ShareUserList.append(op->CurrentUser);
             }
             Finish(op);
         });
}

void TZorvUserLibSync::DeleteShareUser(const QString &ALibGuid, const QString &ALibID, TUserLibSyncCallBack ACallBack,
                                       const QString &AUserID)
{
    const TOperationPtr op = Begin(ALibGuid, ALibID, std::move(ACallBack));
    // Only the id is known here, so the entry handed to the callback has an empty email.
    op->CurrentUser.UserID = AUserID;
    TParamHeaders form;
    form.Add(QStringLiteral("id"), ALibID);
    form.Add(QStringLiteral("userID"), AUserID);
    Post(op, QStringLiteral("/lib/unshare"), HmPOST, TParamHeaders(), form,
         Msg(msgUserLibRemoveShareUserFailedHint), nullptr, [this, op](const QJsonObject &) {
             // As in ShareUser, the list then holds the one account concerned; after a refusal it
             // stays empty.
             if (op->Info.Code == 0)
                 op->Info.ShareUserList.append(op->CurrentUser);
             Finish(op);
         });
}
