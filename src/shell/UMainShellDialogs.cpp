// The window's backup browser, options and update dialogs, each behind its action.
#include "FormAppSetting.h"
#include "FormMain.h"
#include "UBackupUtils.h"
#include "UMainToolMenus.h"

#include <components/UZorvGroup.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UZorvaneOptions.h>

#include <QAction>

void TFrm_Main::InstallShellDialogs()
{
    connect(Action(QStringLiteral("Act_ProjectHistory")), &QAction::triggered, this, [this] {
        if (TZorvPageWorker *w = PageWorker())
            w->ActiveGroup()->SelNone(true);
        // Without a project every project's backups are offered, and a restored one opens here.
        TBackupUtils::ShowProjectBackups(
            ProjectManager(), [this](const QString &APath) { OpenProjectFromFile(APath, true); }, this);
    });
    connect(Action(QStringLiteral("Act_Display_Setting")), &QAction::triggered, this, [this] {
        TFrmAppSetting dlg(this);
        dlg.OnComLinkFlagVisibleChanged = [this](QObject *) {
            if (TMainToolMenus *menus = ToolMenus())
                menus->SyncLinkFlagButton();
        };
        dlg.SetPageWorker(PageWorker());
        dlg.SetProjectManager(ProjectManager());
        dlg.SetPageWorkerContainer(WorkContainer());
        dlg.SwitchAppSetting(StPage);
        dlg.exec();
        // Written now, not at the next project open or quit: a setting (the backup
        // interval among them) must outlive a crash that comes first.
        GetAppOption()->Save();
    });
}
