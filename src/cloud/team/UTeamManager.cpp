/*
 * Keeps one team manager for the program and routes team requests from the user interface to
 * dialogs or to the sync service. The dialogs are procedures installed from outside, and a request
 * for one not installed does nothing. Contributor data takes one of two paths: a dialog, or a
 * service reply that refills the open document's member list.
 */
#include "UTeamManager.h"

#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvProjectManager.h>
#include <foundation/HalvikError.h>

#include <QPointer>
#include <QWidget>

#include <memory>

namespace {

/** The one manager; set while it exists, whoever made it. */
TTeamManager *TheManager = nullptr;

} // namespace

TTeamManager::TTeamManager()
{
    if (TheManager)
        RaiseError(QStringLiteral("TTeamManager is singleton"));
    TheManager = this;
}

TTeamManager::~TTeamManager()
{
    // Clearing the pointer lets a later manager be constructed without hitting the singleton
    // error.
    if (TheManager == this)
        TheManager = nullptr;
}

TTeamManager &TTeamManager::Instance()
{
    // Made on first use and freed when the program ends.
    static std::unique_ptr<TTeamManager> instance;
    // A manager constructed elsewhere is returned as it is and stays owned by its maker; only one
    // made here belongs to the static pointer.
    if (!TheManager)
        instance = std::make_unique<TTeamManager>();
    return *TheManager;
}

void TTeamManager::ShowTeamProjectList(const std::function<void(const QString &)> &ADownloadSuccess)
{
    if (!FListDialog)
        return;
    QString chosen;
    // The dialog must report its choice before it returns, because the lambda writes to a local
    // variable. If it reports twice, the last name wins.
    FListDialog([&chosen](const QString &AFileName) { chosen = AFileName; });
    if (!chosen.isEmpty() && ADownloadSuccess)
        ADownloadSuccess(chosen);
}

void TTeamManager::EnterpriseContributors(QWidget *AOwner, TProjectInfo *AProjectInfo,
                                          TProjectManager *AProjectManager, bool AIsShowDlg)
{
    if (AIsShowDlg) {
        if (FContributorsDialog)
            FContributorsDialog(AOwner, AProjectInfo, AProjectManager);
        return;
    }
    TZorvDocument *doc = AProjectManager ? AProjectManager->Document() : nullptr;
    if (!doc || !AProjectInfo)
        return;
    // The reply fills the document it was asked for, or nothing when that one is gone.
    QPointer<TZorvAbstractNode> main(doc->GetMainModule());
    Enterprise::TSyncManager().GetContributorsInfo(
        AOwner, AProjectInfo->ID, {}, [AProjectManager, main](const QList<TEnterpriseMemberInfo> *AList) {
            // A null list leaves the old members in place, while an empty one clears them below.
            if (!main || !AList)
                return;
            TZorvDocument *current = AProjectManager->Document();
            if (!current || current->GetMainModule() != main.data())
                return;
            QList<TEnterpriseMemberInfo> &members = current->EnterpriseParams().MemberList;
            members.clear();
            members.reserve(AList->size());
            for (const TEnterpriseMemberInfo &m : *AList) {
                // Only these three fields are carried over; the others keep their defaults.
                TEnterpriseMemberInfo member;
                member.FID = m.FID;
                member.FEmail = m.FEmail;
                member.FName = m.FName;
                members.append(member);
            }
        });
}

void TTeamManager::LoadProjectInfoList(QObject *AOwner, Enterprise::TProjectListProc ASuccess,
                                       Enterprise::TStrProc AFail)
{
    Enterprise::TSyncManager().LoadProjectInfoList(AOwner, std::move(ASuccess), std::move(AFail));
}

TTeamManager::TListDialogProc TTeamManager::SetListDialog(TListDialogProc AProc)
{
    // After the swap AProc holds the previous dialog, so the caller can put it back later.
    std::swap(FListDialog, AProc);
    return AProc;
}

TTeamManager::TContributorsDialogProc TTeamManager::SetContributorsDialog(TContributorsDialogProc AProc)
{
    std::swap(FContributorsDialog, AProc);
    return AProc;
}
