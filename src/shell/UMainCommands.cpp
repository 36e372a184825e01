// The window's commands that step, size and show: keyboard nudges and one-pixel
// sizing of the selection, text-size steps, full screen, the preview and the
// format painter. Each does nothing without an editor.
#include "FormMain.h"
#include "UMainActionTable.h"
#include "UMainCommandServices.h"
#include "UMainManager.h"
#include "UMainPopupMenus.h"
#include "UMainToolMenus.h"
#include "UShellPreview.h"

#include <components/UZorvGroup.h>
#include <controls/VaskAction.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UZorvaneOptions.h>

#include <editor/UGroupSelection.h>
#include <editor/UPageArrange.h>
#include <editor/UZorvPageWorker.h>
#include <kinds/UZorvComGraffiti.h>

#include <QAction>

void TFrm_Main::BuildCommandHandlers()
{
    auto on = [this](const char *AName, std::function<void(TZorvPageWorker &)> AHandler) {
        connect(Action(QString::fromLatin1(AName)), &QAction::triggered, this, [this, AHandler] {
            if (TZorvPageWorker *w = PageWorker())
                AHandler(*w);
        });
    };
    struct TStep
    {
        const char *Move, *Grid, *Size;
        TPosDirection Direction;
    };
    for (const TStep &s : {TStep{"Act_MoveComLeft", "Act_MoveComSnapGridLeft", "Act_SizeComByOnePixelLeft", DtLeft},
                           TStep{"Act_MoveComRight", "Act_MoveComSnapGridRight", "Act_SizeComByOnePixelRight", DtRight},
                           TStep{"Act_MoveComUp", "Act_MoveComSnapGridUp", "Act_SizeComByOnePixelUp", DtUp},
                           TStep{"Act_MoveComDown", "Act_MoveComSnapGridDown", "Act_SizeComByOnePixelDown", DtDown}}) {
        const TPosDirection d = s.Direction;
        on(s.Move, [d](TZorvPageWorker &w) { MoveCom(w, d, false); });
        on(s.Grid, [d](TZorvPageWorker &w) { MoveCom(w, d, true); });
        on(s.Size, [d](TZorvPageWorker &w) { SizeComByOnePixel(w, d); });
    }
    on("Act_SetComSizeLarge", [](TZorvPageWorker &w) { ChangeSelTextSize(w, true); });
    on("Act_SetComSizeSmall", [](TZorvPageWorker &w) { ChangeSelTextSize(w, false); });
    on("Act_LockCom", [](TZorvPageWorker &w) { LockComs(w); });
    on("Act_LockComSizeSwitch", [](TZorvPageWorker &w) { LockComsSizeSwitch(w); });
    on("Act_ZoomNone", [](TZorvPageWorker &w) { w.ZoomNone(); });
    BuildGroupHandlers();
    BuildServiceHandlers();
    BuildPageCommandHandlers();
    connect(Action(QStringLiteral("Act_Preview")), &QAction::triggered, this, [this] { ExecuteMainWindowPreview(*this); });
    // A command may change the page, the undo steps or the selection however it was
    // reached (a key, a menu item, a button): the commands are brought up to date after it.
    for (const QList<QAction *> *list : {&ActionList, &ActionList_Enterprise})
        for (QAction *a : *list)
            connect(a, &QAction::triggered, this, [this] { RequestActionUpdate(); });
}

void TFrm_Main::BuildGroupHandlers()
{
    // The update pass sets the tags: 0 groups the selection, 1 ungroups the one selected group.
    connect(Action(QStringLiteral("Act_Group")), &QAction::triggered, this, [this] {
        if (!PageWorker())
            return;
        if (Action(QStringLiteral("Act_Group"))->data().toInt() == 0)
            MainManager().EditAction().Group();
        else
            MainManager().EditAction().UnGroup();
    });
    connect(Action(QStringLiteral("Act_EditGroup")), &QAction::triggered, this, [this] {
        TZorvPageWorker *w = PageWorker();
        TZorvGroup *g = w ? w->ActiveGroup() : nullptr;
        if (!g)
            return;
        auto *one = g->SelItems().size() == 1 ? dynamic_cast<TZorvGroup *>(g->SelItems().first()) : nullptr;
        if (one && one != w->RootGroup())
            w->EditGroup(one, true);
        else if (g != w->RootGroup() && g->IsEditing() && g->ParentGroup())
            w->EndEditGroup(g, true);
    });
}

void TFrm_Main::BindSyncActions()
{
    // Ctrl+F5 belongs to the sync of the project kind that is open.
    const bool team = CurrentProjectType == ptTeamProject;
    const quint16 f5 = MainActionShortCut("Ctrl+F5");
    auto *cloud = qobject_cast<TAcrossAction *>(Action(QStringLiteral("Act_CloudProjectSync")));
    auto *enterprise = qobject_cast<TAcrossAction *>(Action(QStringLiteral("Act_EnterpriseSync")));
    cloud->SetWinShortCut(team ? 0 : f5);
    cloud->SetIsUseShortCut(!team);
    enterprise->SetWinShortCut(team ? f5 : 0);
    enterprise->SetIsUseShortCut(team);
    // The share, sync, revision, help and member entries run the commands of that kind too.
    if (TMainToolMenus *m = ToolMenus())
        m->BindCloud(team);
    if (TMainPopupMenus *p = PopupMenus())
        p->BindCloud(team);
    UpdateSyncButtonHint();
}

void TFrm_Main::BuildServiceHandlers()
{
    // Export, print, the phone preview and the page's cloud commands work on the open page.
    for (const char *name : {"Act_ExportImages", "Act_ExportHtml", "Act_ExportApp", "Act_ExportTree",
                             "Act_PrintAllPages", "Act_PrintCurrentPage", "Act_Run", "Act_CloudProjectSync",
                             "Act_CloudProjectShare", "Act_CloudProjectVersion"}) {
        const QString n = QString::fromLatin1(name);
        connect(Action(n), &QAction::triggered, this, [this, n] {
            if (TZorvPageWorker *w = PageWorker()) {
                ExitGraffitiEdit(*w); // the command takes the page as it was before the board opened
                // A published prototype replaces what the phone preview serves.
                if (n == QLatin1String("Act_CloudProjectShare"))
                    MainCommandServices().StopMobilePreview();
                MainCommandServices().Run(*this, n);
            }
        });
    }
    for (const char *name : {"Act_CloudProjectManage", "Act_CloudProjectHelp", "Act_EnterpriseNew",
                             "Act_EnterpriseProjects", "Act_EnterpriseSync", "Act_EnterpriseShare",
                             "Act_EnterpriseRevision", "Act_EnterpriseContributors", "Act_EnterpriseExportZV",
                             "Act_EnterpriseUpdateToTeamFile", "Act_EnterpriseHelp"}) {
        const QString n = QString::fromLatin1(name);
        // Turning a project into a team project, or a team project into a file, needs a project.
        const bool needsProject = n == QLatin1String("Act_EnterpriseExportZV") ||
                                  n == QLatin1String("Act_EnterpriseUpdateToTeamFile");
        connect(Action(n), &QAction::triggered, this, [this, n, needsProject] {
            if (needsProject && !ProjectManager())
                return;
            if (n == QLatin1String("Act_EnterpriseShare"))
                MainCommandServices().StopMobilePreview();
            MainCommandServices().Run(*this, n);
        });
    }
    // The view of the page.
    connect(Action(QStringLiteral("Act_ZoomIn")), &QAction::triggered, this, [this] {
        if (TZorvPageWorker *w = PageWorker())
            w->ZoomIn();
    });
    connect(Action(QStringLiteral("Act_ZoomOut")), &QAction::triggered, this, [this] {
        if (TZorvPageWorker *w = PageWorker())
            w->ZoomOut();
    });
    // Rulers, guide lines, full screen and the format painter belong to the view modes (UMainViewModes).
}
