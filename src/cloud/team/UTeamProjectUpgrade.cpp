#include "UTeamProjectUpgrade.h"

#include <controls/UPromptWindows.h>
#include <document/UDocumentParams.h>
#include <document/UZorvAccountAccess.h>
#include <document/UZorvDocument.h>
#include <document/UZorvProjectManager.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation/USysUtils.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvaneOptions.h>

#include <QApplication>
#include <QFileInfo>

#include <memory>

namespace {

void ResetNode(TZorvAbstractNode &ANode, qint32 AAuthor, const QDateTime &ANow)
{
    for (TZorvAbstractNode *child : ANode.AllNodeItems())
        ResetNode(*child, AAuthor, ANow);
    ANode.SetCreateDate(ANow);
    ANode.SetAuthor(AAuthor);
    ANode.SetIsDeleted(false);
    ANode.SetIsDataModified(true);
    ANode.SetModifiedDate(ANow);
    ANode.SetSyncVersion(0);
    ANode.SetLastEditor(AAuthor);
}

/** The wait overlay over the window while the upgrade runs. */
std::unique_ptr<TFullScreenAlertWindow> ShowOverlay(QWidget *AOwner, const QString &AText)
{
    if (!AOwner)
        return nullptr;
    auto overlay = std::make_unique<TFullScreenAlertWindow>(AOwner);
    overlay->SetPrompt(AText, QString());
    overlay->show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return overlay;
}

} // namespace

void ResetTeamAttributes(TZorvDocument &ADocument, qint32 AAuthor, const QDateTime &ANow)
{
    TZorvEnterpriseParam &team = ADocument.EnterpriseParams();
    team.Author = AAuthor;
    team.SyncID.clear();
    team.SyncVersion = 0;
    team.IsModified = true;
    team.CreateTime = ANow;
    for (TZorvAbstractNode *root : {static_cast<TZorvAbstractNode *>(ADocument.GetMainModule()),
                                    static_cast<TZorvAbstractNode *>(ADocument.GetMasterModule())})
        if (root)
            for (TZorvAbstractNode *child : root->AllNodeItems())
                ResetNode(*child, AAuthor, ANow);
}

void EnterpriseUpdateToTeamFile(TProjectManager &AManager, QWidget *AOverlayOwner)
{
    TZorvDocument *doc = AManager.Document();
    if (!doc)
        return;
    if (AManager.FileName().isEmpty() || !QFileInfo::exists(AManager.FileName())) {
        TToast::Show(MessageTable[msgCloudSyncIsNewProjectAlert]);
        return;
    }
    TAppOption *options = GetAppOption();
    if (options->IsPromptUpdateToTeamFile) {
        bool promptAgain = true;
        // Only Yes keeps the box's answer: No must ask again next time.
        if (TAlert::PromptAgain(TDialogButtonTypes{BtYes, BtNo},
                                MessageTable[msgEnterpriseProjectHelperProjectUpdateToTeamFileHint], promptAgain) !=
            arYes)
            return;
        options->IsPromptUpdateToTeamFile = promptAgain;
    }
    auto overlay = ShowOverlay(AOverlayOwner, MessageTable[msgEnterpriseProjectHelperProjectUpdatingHint]);
    // The personal file keeps the latest state; it is not touched afterwards.
    if (doc->IsModified() && !AManager.Save()) {
        overlay.reset();
        return;
    }
    ResetTeamAttributes(*doc, CurrentAccountUser().IDAsInteger(), QDateTime::currentDateTime());
    doc->ProjectParam().ID = NewGuidString();
    doc->ProjectParam().ProjectType = ptTeamProject;
    CurrentProjectType = ptTeamProject;
    const bool saved = AManager.SaveAs();
    overlay.reset();
    if (!saved)
        return; // Save As reported its error; the changes stay in memory.
    try {
        AManager.ReloadProjectThrowException(false);
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("TProjectHelper.EnterpriseUpdateToTeamFile: ") + QString::fromUtf8(e.what()));
        TAlert::Ok(QString::fromUtf8(e.what()));
        return;
    }
    if (options->IsPromptUpdateToTeamFileSucceed) {
        bool promptAgain = true;
        TAlert::PromptAgain(TDialogButtonTypes{BtOk}, MessageTable[msgEnterpriseProjectHelperProjectUpdateSucceedHint],
                            promptAgain, MessageTable[msgEnterpriseProjectHelperKnowMore], TURLHelper::TeamHelpUrl);
        options->IsPromptUpdateToTeamFileSucceed = promptAgain;
    }
}
