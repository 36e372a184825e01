#include "UTeamRefusals.h"

#include <foundation/UHttpUtilsEx.h>
#include <foundation/UMessageTable.h>

namespace {

const QString LockRoute = QStringLiteral("/coprojectlock/lock");
const QString MergeRoute = QStringLiteral("/coprojectsync/merge");
const QString RestoreRoute = QStringLiteral("/coprojectsync/restore");

/** The routes' own meanings first; those without a route hold on every route (the
 *  admission's refusals: log in again, not a member, not the owner, too large, damaged). */
constexpr TRefusalMeaning TeamMeanings[] = {
    {"/coprojectsync/download", 404, msgTeamNoRevision},
    {"/coprojectsync/check", 404, msgTeamNoRevision},
    {"/coprojectsync/check", 400, msgTeamSyncDataDamaged},
    {"/coprojectsync/merge", 404, msgTeamNoRevision},
    {"/coprojectsync/merge", 409, msgTeamChangedMeanwhile},
    {"/coprojectsync/merge", 400, msgTeamSyncDataDamaged},
    {"/coprojectsync/push", 400, msgTeamSyncDataDamaged},
    {"/coprojectsync/restore", 404, msgTeamNoSuchRevision},
    {"/coprojectsync/restore", 409, msgTeamPageLocked},
    {"/coprojectsync/addcontributor", 404, msgTeamNoSuchAccount},
    {"/coprojectsync/addcontributor", 409, msgTeamAlreadyMember},
    {"/coprojectsync/removecontributor", 404, msgTeamAccountNotMember},
    {"/coprojectsync/removecontributor", 400, msgTeamOwnerCannotBeRemoved},
    {"/coprojectsync/publish", 404, msgTeamProjectNotOnService},
    {"/coprojectsync/unpublish", 404, msgTeamProjectNotOnService},
    {"/coprojectsync/setpassword", 404, msgTeamProjectNotOnService},
    {"/coprojectsync/setpassword", 400, msgEnterpriseSharePasswordError},
    {"/coprojectsync/config", 404, msgTeamProjectNotOnService},
    {"/project/reviewnotify", 400, msgTeamReviewNoticeRefused},
    {"/coprojectlock/lock", 409, msgTeamPageLocked},
    {nullptr, 401, msgUserPleaseLoginAgain},
    {nullptr, 404, msgTeamNotMember},
    {nullptr, 403, msgTeamOwnerOnly},
    {nullptr, 413, msgTeamProjectTooLarge},
    {nullptr, 400, msgTeamRequestDamaged},
};

} // namespace

QString TeamRefusalText(const QString &ARoute, int ACode, const QString &AServiceText, const QJsonObject &AReply)
{
    const QString text = ServiceRefusalText(TeamMeanings, "team", ARoute, ACode, AServiceText, AReply);
    // The member holding the page comes as a field of its own; an older service named him
    // only inside its English sentence, and the client then says "another member".
    const QString holder = AReply.value(QLatin1String("name")).toString().trimmed();
    if (ARoute == LockRoute && ACode == 409 && !holder.isEmpty())
        return FormatMsg(msgTeamPageLockedBy, {holder});
    // An upload or a restore that would change a page another member holds names the page.
    const QString page = AReply.value(QLatin1String("page")).toString().trimmed();
    if ((ARoute == MergeRoute || ARoute == RestoreRoute) && ACode == 409 && !page.isEmpty()) {
        const QString who = holder.isEmpty() ? MessageTable[msgTeamConflictAnotherMember] : holder;
        return FormatMsg(ARoute == MergeRoute ? msgTeamPageHeldNotUploaded : msgTeamPageHeldNotRestored, {page, who});
    }
    return text;
}

bool TeamRefusalMeansNotMember(const QString &ARoute, int ACode, const QJsonObject &AReply)
{
    if (ACode != 404)
        return false;
    if (AReply.value(QLatin1String("admission")).toBool())
        return true;
    for (const TRefusalMeaning &m : TeamMeanings)
        if (m.Route && m.Code == ACode && ARoute == QLatin1String(m.Route))
            return false;
    return true;
}
