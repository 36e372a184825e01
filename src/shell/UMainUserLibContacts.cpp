/*
 * Passes a share dialog's request for recent contacts to the team sync manager and turns each
 * returned member into a pair of id text and e-mail. The object makes itself the current provider
 * when constructed.
 */
#include "UMainUserLibContacts.h"

#include <cloud/team/UTeamSync.h>

TMainUserLibContacts::TMainUserLibContacts(QObject *AWindow) : QObject(AWindow)
{
    setObjectName(QStringLiteral("MainUserLibContacts"));
    FOld = SetUserLibRecentContacts(this);
}

TMainUserLibContacts::~TMainUserLibContacts()
{
    // A provider installed later stays in place; the earlier one comes back only while this one is
    // still current.
    if (UserLibRecentContacts() == this)
        SetUserLibRecentContacts(FOld);
}

void TMainUserLibContacts::GetRecentContacts(QObject *AOwner,
                                             std::function<void(const QList<TUserLibRecentContact> &)> ASuccess,
                                             std::function<void(const QString &)> AFail)
{
    Enterprise::TSyncManager().GetRecentAddContributorsInfo(
        AOwner,
        [ASuccess](const QList<TEnterpriseMemberInfo> *AList) {
            QList<TUserLibRecentContact> contacts;
            // A null list still reaches ASuccess, as an empty list.
            if (AList)
                for (const TEnterpriseMemberInfo &m : *AList)
                    contacts.append({QString::number(m.FID), m.FEmail});
            if (ASuccess)
                ASuccess(contacts);
        },
        [AFail](const QString &AMessage) {
            if (AFail)
                AFail(AMessage);
        });
}
