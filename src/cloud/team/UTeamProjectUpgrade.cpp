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
#include <QFile>
#include <QFileInfo>
#include <QPointer>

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

/** What the upgrade changes in the open project before it writes the team file, kept so
 *  that a failed write leaves the project as it was: a personal project with its own ID,
 *  whose next save goes to its personal file as before. */
class TUpgradeUndo
{
public:
    explicit TUpgradeUndo(TZorvDocument &ADocument)
        : FDocument(ADocument), FTeam(ADocument.EnterpriseParams()), FID(ADocument.ProjectParam().ID),
          FType(ADocument.ProjectParam().ProjectType), FCurrentType(CurrentProjectType)
    {
        for (TZorvAbstractNode *root : {static_cast<TZorvAbstractNode *>(ADocument.GetMainModule()),
                                        static_cast<TZorvAbstractNode *>(ADocument.GetMasterModule())})
            if (root)
                Keep(*root);
    }
    void Restore()
    {
        for (const TNodeState &n : std::as_const(FNodes)) {
            if (!n.Node)
                continue;
            n.Node->SetCreateDate(n.CreateDate);
            n.Node->SetAuthor(n.Author);
            n.Node->SetIsDeleted(n.Deleted);
            n.Node->SetIsExpanded(n.Expanded);
            n.Node->SetIsDataModified(n.DataModified);
            n.Node->SetModifiedDate(n.ModifiedDate);
            n.Node->SetSyncVersion(n.SyncVersion);
            n.Node->SetLastEditor(n.LastEditor);
        }
        FDocument.EnterpriseParams() = FTeam;
        FDocument.ProjectParam().ID = FID;
        FDocument.ProjectParam().ProjectType = FType;
        CurrentProjectType = FCurrentType;
    }

private:
    struct TNodeState {
        QPointer<TZorvAbstractNode> Node;
        QDateTime CreateDate, ModifiedDate;
        qint32 Author, SyncVersion, LastEditor;
        bool Deleted, Expanded, DataModified;
    };
    void Keep(TZorvAbstractNode &ANode)
    {
        for (TZorvAbstractNode *child : ANode.AllNodeItems()) {
            FNodes.append({child, child->CreateDate(), child->ModifiedDate(), child->Author(), child->SyncVersion(),
                           child->LastEditor(), child->IsDeleted(), child->IsExpanded(), child->IsDataModified()});
            Keep(*child);
        }
    }
    TZorvDocument &FDocument;
    const TZorvEnterpriseParam FTeam;
    const QString FID;
    const TZorvProjectType FType;
    const TZorvProjectType FCurrentType;
    QList<TNodeState> FNodes;
};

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
    const QString personalFile = AManager.FileName();
    TUpgradeUndo undo(*doc);
    ResetTeamAttributes(*doc, CurrentAccountUser().IDAsInteger(), QDateTime::currentDateTime());
    doc->ProjectParam().ID = NewGuidString();
    doc->ProjectParam().ProjectType = ptTeamProject;
    CurrentProjectType = ptTeamProject;
    const QString teamFile = AManager.TeamFiles().MakeFilePath(doc->ProjectParam().Title, doc->ProjectParam().ID,
                                                               QString(), false);
    const bool hadTeamFile = QFileInfo::exists(teamFile);
    const bool saved = AManager.SaveAs();
    overlay.reset();
    if (!saved && AManager.FileName() == personalFile) {
        // All or nothing: the window's project is the personal one again, so that its next
        // save writes a personal project to its personal file, and no half-written team
        // file is left to be listed among the team projects.
        undo.Restore();
        if (!hadTeamFile && QFileInfo::exists(teamFile))
            QFile::remove(teamFile);
        WriteLog(QStringLiteral("TProjectHelper.EnterpriseUpdateToTeamFile: the team file was not written, the "
                                "project stays personal: ") + teamFile);
        TAlert::Ok(MessageTable[msgEnterpriseProjectUpdateToTeamFileFailed]);
        return;
    }
    // A team file the project already holds (its check after the write alone failed) is
    // kept as the project's file: the project is a team project then.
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
