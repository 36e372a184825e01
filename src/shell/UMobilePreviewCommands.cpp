/*
 * Binds "Act_Run" to a handler that shows one web server panel for the saved project. A single
 * static QPointer holds that panel and turns null once the panel is destroyed, so starting,
 * stopping and refreshing all find it there. Unregistering closes the panel before it drops the
 * command.
 */
#include "UMobilePreviewCommands.h"

#include "FormMain.h"
#include "UProgramCommandServices.h"

#include <foundation/UZorvAlert.h>
#include <document/UZorvProjectManager.h>
#include <export/ULocalWebServerPresenter.h>
#include <foundation/UMessageTable.h>

#include <QFileInfo>
#include <QPointer>

namespace {

QPointer<TLocalWebServerPresenter> &Panel()
{
    static QPointer<TLocalWebServerPresenter> panel;
    return panel;
}

void StartMobilePreview(TFrm_Main &AWindow)
{
    TProjectManager *pm = AWindow.ProjectManager();
    if (!pm)
        return;
    // The phone gets the saved file: a project never saved has none yet.
    if (pm->FileName().isEmpty() || !QFileInfo::exists(pm->FileName())) {
        TAlert::Ok(MessageTable[msgMainPreviewBeforeSaveProject]);
        return;
    }
    if (TLocalWebServerPresenter *open = Panel()) {
        open->GoRefresh();
        return;
    }
    auto *presenter = new TLocalWebServerPresenter(&AWindow);
    presenter->CreateView(&AWindow);
    presenter->Show();
    presenter->SetProjectManager(pm);
    presenter->SetActive(true);
    presenter->OnCloseProc = [presenter] { presenter->Release(); };
    Panel() = presenter;
}

} // namespace

TLocalWebServerPresenter *MobilePreviewPresenter()
{
    // A released panel may still exist as an object, so it is counted as no panel even while the
    // pointer is set.
    TLocalWebServerPresenter *p = Panel();
    return p && !p->Released() ? p : nullptr;
}

void StopMobilePreviewPanel()
{
    // Deleting null does nothing, so this may be called with no panel open.
    delete Panel().data();
}

void RefreshMobilePreviewPanel()
{
    if (TLocalWebServerPresenter *p = MobilePreviewPresenter())
        p->RefreshWebServer();
}

void RegisterMobilePreviewCommands()
{
    TProgramCommandServices::Instance().Register(QStringLiteral("Act_Run"), &StartMobilePreview);
}

void UnregisterMobilePreviewCommands()
{
    StopMobilePreviewPanel();
    TProgramCommandServices::Instance().Register(QStringLiteral("Act_Run"), {});
}
