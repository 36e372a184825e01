#include "UTeamProjectRevisions.h"

#include "UZorvAbstractDocument.h"
#include "UZorvDocument.h"
#include "UZorvProjectManager.h"
#include "UDocumentParams.h"

#include <foundation/UHttpUtilsEx.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvaneOptions.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

// ---- page locks ----------------------------------------------------------------------

namespace {

/** The note after taking or giving up locks, while its option asks for it; the box's
 *  "don't show again" goes back into the option. */
void PromptOnce(bool &AOption, TZorvMessageID AText)
{
    if (!AOption)
        return;
    bool again = true;
    TAlert::PromptAgain(TDialogButtonTypes{BtOk}, MessageTable[AText], again);
    AOption = again;
}

} // namespace

TWebTeamPageLocks::TWebTeamPageLocks(TProjectManager *AManager)
    : FManager(AManager), FRequests(std::make_unique<QObject>())
{
}

TWebTeamPageLocks::~TWebTeamPageLocks() = default;

TZorvAbstractNode *TWebTeamPageLocks::MainModule() const
{
    TZorvDocument *doc = FManager ? FManager->Document() : nullptr;
    return doc ? doc->GetMainModule() : nullptr;
}

QString TWebTeamPageLocks::SyncID() const
{
    TZorvDocument *doc = FManager ? FManager->Document() : nullptr;
    return doc ? doc->EnterpriseParams().SyncID : QString();
}

void TWebTeamPageLocks::Message(const QString &AText) const
{
    if (OnMessage && !AText.isEmpty())
        OnMessage(AText);
}

bool TWebTeamPageLocks::ParseLocks(const QJsonValue &ALocks, QList<TEnterprisePageLockInfo> &AList)
{
    AList.clear();
    if (!ALocks.isArray())
        return false;
    QList<TEnterprisePageLockInfo> list;
    for (const QJsonValue &v : ALocks.toArray()) {
        const QJsonObject o = v.toObject();
        const QJsonValue page = o.value(QStringLiteral("pageID"));
        const QJsonValue user = o.value(QStringLiteral("userID"));
        if (!v.isObject() || !page.isString() || page.toString().isEmpty() || !user.isDouble())
            return false;
        const double id = user.toDouble();
        if (id != double(qint64(id)) || id < 0 || id > 2147483647.0)
            return false;
        TEnterprisePageLockInfo info;
        info.PageID = page.toString();
        info.UserID = qint32(id);
        info.UserName = o.value(QStringLiteral("name")).toString();
        info.UserEmail = o.value(QStringLiteral("email")).toString();
        const QJsonValue time = o.value(QStringLiteral("lockTime"));
        if (!time.isUndefined() && !time.isNull() && !time.isString())
            return false;
        if (!time.toString().isEmpty()) {
            info.LockTime = QDateTime::fromString(time.toString(), Qt::ISODateWithMs);
            if (!info.LockTime.isValid())
                return false;
            info.LockTime = info.LockTime.toUTC();
        }
        list.append(info);
    }
    AList = list;
    return true;
}

void TWebTeamPageLocks::ApplyPagesLockInfo(TZorvAbstractNode *AMain, const QList<TEnterprisePageLockInfo> &AList)
{
    if (!AMain)
        return;
    for (TZorvAbstractNode *n : AMain->GetAllVisibleNodes(false))
        n->SetDefaultLockInfo(true);
    for (const TEnterprisePageLockInfo &lock : AList)
        if (TZorvAbstractNode *n = AMain->FindNodeByID(lock.PageID))
            n->SetLockEidtorInfo(lock);
}

void TWebTeamPageLocks::EnterpriseCheckNewVersion(TNewVersionProc ACallBack)
{
    TZorvDocument *doc = FManager ? FManager->Document() : nullptr;
    const QString id = doc ? doc->EnterpriseParams().SyncID : QString();
    const qint32 version = doc ? doc->EnterpriseParams().SyncVersion : 0;
    auto failed = [ACallBack]() {
        if (ACallBack)
            ACallBack(false, {1, HttpMessage("msgUserLibCheckSyncInfoFailedHint", "Failed to detect sync information.")});
    };
    auto *http = new THTTP(FRequests.get(),
                           {MakeHeaderParam(QStringLiteral("id"), id),
                            MakeHeaderParam(QStringLiteral("version"), QString::number(version))},
                           TURLHelper::Api(QStringLiteral("/coprojectsync/hasnewerversion")));
    http->ShowIndicator = false;
    http->OnSuccess = [ACallBack, failed](const QJsonObject &Reply) {
        const QJsonValue newer = Reply.value(QStringLiteral("payload")).toObject().value(QStringLiteral("hasNewerVersion"));
        // An answer that is neither yes nor no is no answer.
        if (!newer.isUndefined() && !newer.isBool()) {
            failed();
            return;
        }
        if (ACallBack)
            ACallBack(newer.toBool(false), {0, Reply.value(QStringLiteral("message")).toString()});
    };
    http->OnErrorCode = [ACallBack, failed](const QString &Message, int Code) {
        if (Code < 0)
            failed();
        else if (ACallBack)
            ACallBack(false, {Code, Message});
    };
    http->Get();
}

void TWebTeamPageLocks::EnterpriseGetPagesLockInfo(TLockListProc ACallBack)
{
    TZorvAbstractNode *main = MainModule();
    if (!main)
        return;
    const QString id = SyncID();
    if (id.isEmpty()) {
        // Nobody else can hold a page of a project the server has never seen.
        for (TZorvAbstractNode *n : main->GetAllVisibleNodes(false))
            n->SetLockInfoIsMine();
        return;
    }
    QPointer<TZorvAbstractNode> guard(main);
    if (!ACallBack)
        ACallBack = [guard](const QList<TEnterprisePageLockInfo> *AList, const TEnterpriseCallBackInfo &AInfo) {
            if (!guard)
                return;
            // A failed refresh leaves nothing counted as editable until the next one.
            ApplyPagesLockInfo(guard, AList && AInfo.Code == 0 ? *AList : QList<TEnterprisePageLockInfo>());
        };
    auto failed = [ACallBack]() {
        ACallBack(nullptr, {1, HttpMessage("msgEnterpriseProjectGetLockInfoFailedHint", "Failed to get the editing permission.")});
    };
    auto *http = new THTTP(FRequests.get(), {MakeHeaderParam(QStringLiteral("id"), id)},
                           TURLHelper::Api(QStringLiteral("/coprojectlock/getlocks")));
    http->ShowIndicator = false;
    http->OnSuccess = [ACallBack, failed](const QJsonObject &Reply) {
        QList<TEnterprisePageLockInfo> list;
        if (!ParseLocks(Reply.value(QStringLiteral("locks")), list)) {
            failed();
            return;
        }
        ACallBack(&list, {0, Reply.value(QStringLiteral("message")).toString()});
    };
    http->OnErrorCode = [ACallBack, failed](const QString &Message, int Code) {
        if (Code < 0) {
            failed();
            return;
        }
        const QList<TEnterprisePageLockInfo> empty;
        ACallBack(&empty, {Code, Message});
    };
    http->Get();
}

void TWebTeamPageLocks::SendLockRequest(const char *APath, const QString &APagesID, const char *AFailId,
                                        const char *AFailText, TLockProc ADone)
{
    if (APagesID.isEmpty())
        return;
    auto *http = new THTTP(FRequests.get(),
                           {MakeHeaderParam(QStringLiteral("id"), SyncID()),
                            MakeHeaderParam(QStringLiteral("pageIDs"), APagesID)},
                           TURLHelper::Api(QString::fromLatin1(APath)));
    http->ShowIndicator = false;
    const QString failText = HttpMessage(AFailId, AFailText);
    http->OnSuccess = [ADone, APagesID](const QJsonObject &Reply) {
        ADone(APagesID, {0, Reply.value(QStringLiteral("message")).toString()});
    };
    http->OnErrorCode = [ADone, APagesID, failText](const QString &Message, int Code) {
        if (Code < 0)
            ADone(APagesID, {1, failText});
        else
            ADone(APagesID, {Code, Message});
    };
    // The token travels in the query; the IDs are form fields of the post.
    http->Post();
}

ITeamPageLocks::TLockProc TWebTeamPageLocks::ApplyLockReply(bool ATaken)
{
    QPointer<TZorvAbstractNode> guard(MainModule());
    return [this, guard, ATaken](const QString &AIDs, const TEnterpriseCallBackInfo &AInfo) {
        if (!guard)
            return;
        if (AInfo.Code != 0) {
            Message(AInfo.ServerMessage);
            return;
        }
        for (const QString &id : AIDs.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (TZorvAbstractNode *n = guard->FindNodeByID(id)) {
                if (ATaken)
                    n->SetLockInfoIsMine();
                else
                    n->SetDefaultLockInfo(true);
            }
        if (ATaken)
            PromptOnce(GetAppOption()->IsPromptLockPage, msgEnterpriseProjectHelperPageStartEditHint);
        else
            PromptOnce(GetAppOption()->IsPromptUnLockPage, msgEnterpriseProjectHelperPageEndEditHint);
    };
}

void TWebTeamPageLocks::EnterpriseLockPages(const QString &APagesID, TLockProc ACallBack)
{
    SendLockRequest("/coprojectlock/lock", APagesID, "msgEnterpriseProjectLockPageFailedHint",
                    "Failed to request for editing.", ACallBack ? ACallBack : ApplyLockReply(true));
}

void TWebTeamPageLocks::EnterpriseUnLockPages(const QString &APagesID)
{
    SendLockRequest("/coprojectlock/freelock", APagesID, "msgEnterpriseProjectUnLockPageFailedHint",
                    "Failed to end editing.", ApplyLockReply(false));
}
