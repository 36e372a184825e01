#include "UTeamProjectRevisions.h"

#include "UZorvAbstractDocument.h"

#include <foundation/UMessageTable.h>

#include <QJsonArray>
#include <QJsonObject>

// ---- page locks ----------------------------------------------------------------------

bool ParseTeamPageLocks(const QJsonValue &ALocks, QList<TEnterprisePageLockInfo> &AList)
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
        // The range first: converting a number beyond the integer's is undefined.
        const double id = user.toDouble();
        if (!(id >= 0 && id <= 2147483647.0) || id != double(qint32(id)))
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

QString TeamLockFailureText(const TEnterpriseCallBackInfo &AInfo, bool ATaking)
{
    if (AInfo.NoAnswer)
        return MessageTable[ATaking ? msgTeamLockNoAnswer : msgTeamUnlockNoAnswer];
    if (AInfo.Code == 1)
        return MessageTable[ATaking ? msgTeamLockAnswerUnreadable : msgTeamUnlockAnswerUnreadable];
    return FormatMsg(ATaking ? msgTeamLockRefused : msgTeamUnlockRefused, {AInfo.ServerMessage});
}

void ApplyTeamPageLocks(TZorvAbstractNode *AMain, const QList<TEnterprisePageLockInfo> &AList)
{
    if (!AMain)
        return;
    for (TZorvAbstractNode *n : AMain->GetAllVisibleNodes(false))
        n->SetDefaultLockInfo(true);
    for (const TEnterprisePageLockInfo &lock : AList)
        if (TZorvAbstractNode *n = AMain->FindNodeByID(lock.PageID))
            n->SetLockEidtorInfo(lock);
}
