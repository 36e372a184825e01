// The window's side of the software update: the manager made with the window,
// its installer handed to the window's close, the check on demand.
#include "FormMain.h"
#include "UUpdateManager.h"

#include <QAction>

TUpdateManager *InstallMainUpdateManager(TFrm_Main &AWindow)
{
    auto *manager = new TUpdateManager(&AWindow);
    manager->setParent(&AWindow);
    TFrm_Main *window = &AWindow;
    manager->OnInstallNotify = [window](const QString &AFileName) { window->OnInstallNotify(AFileName); };
    QObject::connect(AWindow.Action(QStringLiteral("Act_CheckForUpdate")), &QAction::triggered, manager,
                     [manager] { manager->CheckUpdate(false); });
    return manager;
}

TUpdateManager *MainUpdateManager(const QWidget &AWindow)
{
    return AWindow.findChild<TUpdateManager *>(QString(), Qt::FindDirectChildrenOnly);
}
