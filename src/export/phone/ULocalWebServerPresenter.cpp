/*
 * Runs the phone preview panel: it copies the saved project to the place the local web server
 * reads from, starts and stops that server, and reports the outcome to the panel. The constructor
 * builds the server on a port that stays claimed until the destructor. SetProjectManager and
 * SetActive go through PreparePreviewFile, so the copy is made before the server starts. Start
 * failures come back through OnError, and ShowStatus passes an outcome on only once a view exists.
 */
#include "ULocalWebServerPresenter.h"

#include "FormWebPreviewSetting.h"
#include "FrameLocalWebServer.h"
#include "ULocalWbSvr.h"

#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvProjectManager.h>
#include <foundation/UMessageID.h>
#include <foundation/UMultiInstanceService.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvServices.h>

#include <QWidget>

namespace {

// Gives null when the service is not available, so both callers test the result.
IMultiInstanceService *Instances()
{
    IMultiInstanceService *service = nullptr;
    return TZorvServices::Support(service) ? service : nullptr;
}

} // namespace

TLocalWebServerPresenter::TLocalWebServerPresenter(QObject *AOwner) : TMVPPresenter(AOwner)
{
    InitServer();
}

// The server is stopped before its port is given back, so the port is not offered to another
// instance while this one still listens on it.
TLocalWebServerPresenter::~TLocalWebServerPresenter()
{
    FServerManager->SetActive(false);
    if (IMultiInstanceService *instances = Instances())
        instances->ReleaseProt(FWebPort);
    FServerManager.reset();
}

void TLocalWebServerPresenter::InitServer()
{
    // Without the instance service the default port stays in use, and nothing is claimed.
    FWebPort = DefaultPort;
    if (IMultiInstanceService *instances = Instances()) {
        FWebPort = instances->GetAvailablePort();
        instances->SetUsePort(FWebPort);
    }
    FServerManager = std::make_unique<TLocalWebServerManager>(quint16(FWebPort), false);
    FServerManager->OnError = [this](TLocalWebServerManager *, const QString &) { DoServerError(); };
}

IMVPView *TLocalWebServerPresenter::DoCreateView(QObject *AParent)
{
    // When AParent is not a widget the cast gives null and the frame has no Qt parent; the
    // connection below is then what deletes it.
    auto *frame = new TFrameLocalWebServer(qobject_cast<QWidget *>(AParent));
    // The view lives as long as the presenter, never longer.
    connect(this, &QObject::destroyed, frame, &QObject::deleteLater);
    FLocalWebView = frame;
    return frame;
}

void TLocalWebServerPresenter::DoShow()
{
    TMVPPresenter::DoShow();
    ShowStatus(TLocalWebServerStatus::lwLaunchBefore);
}

void TLocalWebServerPresenter::ShowStatus(TLocalWebServerStatus AStatus, const QString &AErrorInfo)
{
    if (View() && FLocalWebView)
        FLocalWebView->UpdateWebServerStatus(AStatus, AErrorInfo);
}

void TLocalWebServerPresenter::SetProjectManager(TProjectManager *AValue)
{
    FProjectManager = AValue;
    // A failed save makes PreparePreviewFile return before it sets the ID and name, so they are
    // set again below.
    PreparePreviewFile();
    if (FProjectManager) {
        FServerManager->SetProjectID(FProjectManager->ID());
        FServerManager->SetProjectName(FProjectManager->Name());
    }
}

bool TLocalWebServerPresenter::PreparePreviewFile()
{
    if (!FProjectManager)
        return true;
    // A failed save keeps the previous copy and what the panel shows.
    if (FProjectManager->CanSave() && !FProjectManager->Save())
        return true;
    FServerManager->SetProjectID(FProjectManager->ID());
    FServerManager->SetProjectName(FProjectManager->Name());
    FPreviewFilename = TLocalWebServerManager::PreviewFileName(FProjectManager->ID(),
                                                               CurrentProjectType == ptTeamProject);
    if (!TLocalWebServerManager::PlaceCopy(FProjectManager->FileName(), FPreviewFilename)) {
        FPreviewFilename.clear();
        ShowStatus(TLocalWebServerStatus::lwLaunchError, MessageTable[msgWebServerCreateFileError]);
        return false;
    }
    return true;
}

bool TLocalWebServerPresenter::Active() const
{
    return FServerManager->Active();
}

void TLocalWebServerPresenter::SetActive(bool AValue)
{
    // If the copy fails the server is still started, but the success status is withheld so that
    // the copy error stays on show.
    const bool copied = !AValue || PreparePreviewFile();
    FServerManager->SetActive(AValue);
    if (AValue && copied && FServerManager->Active())
        ShowStatus(TLocalWebServerStatus::lwLaunchSuccess);
}

QStringList TLocalWebServerPresenter::IPList() const
{
    return FServerManager->IPList();
}

QString TLocalWebServerPresenter::RunURL() const
{
    return FServerManager->PreviewURL();
}

void TLocalWebServerPresenter::RefreshWebServer()
{
    if (View() && FLocalWebView && FServerManager->Active())
        FLocalWebView->NotifyRefresh();
}

void TLocalWebServerPresenter::GoRefresh()
{
    // A failed copy keeps its error on show rather than a code that would serve nothing.
    if (PreparePreviewFile() && FServerManager->Active())
        ShowStatus(TLocalWebServerStatus::lwLaunchSuccess);
}

void TLocalWebServerPresenter::GoClose()
{
    if (OnCloseProc)
        OnCloseProc();
}

void TLocalWebServerPresenter::GoHelpError()
{
    FServerManager->HelpError();
}

void TLocalWebServerPresenter::DoServerError()
{
    ShowStatus(TLocalWebServerStatus::lwLaunchError, MessageTable[msgWebServerCannotActive]);
}

void TLocalWebServerPresenter::GoShowIPListView()
{
    // A restart reads the addresses again, keeping the current one while it is there.
    FServerManager->SetActive(false);
    FServerManager->SetActive(true);
    auto *dialog = new TFrm_WebPreviewSetting(qobject_cast<QWidget *>(ViewObject()));
    dialog->SetIPList(FServerManager->IPList());
    dialog->SetIP(FServerManager->IP());
    if (dialog->exec() == QDialog::Accepted) {
        // A new IP takes effect only at a start, hence the stop, set and start in this order.
        FServerManager->SetActive(false);
        FServerManager->SetIP(dialog->GetIP());
        FServerManager->SetActive(true);
    }
    delete dialog;
    // Each start changes the path segment in RunURL, so the launch status is sent again for the
    // new address, after a fresh copy.
    GoRefresh();
}
