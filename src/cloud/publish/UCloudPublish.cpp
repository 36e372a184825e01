// Publishing of personal cloud projects: the publish and unpublish requests, the release
// alert, the prototype settings it submits and the share password.
#include "FormReleaseAlert.h"
#include "FormShareOptions.h"
#include "FormSyncAlarmInfo.h"
#include "UCloudManager.h"

#include <controls/USysUtilsUi.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvaneOptions.h>

#include <QFileInfo>

// Both callbacks are optional. ASuccess gets an empty string. AFailure gets the service's message,
// or an empty one when the connection was lost, which lets the caller tell a refusal with a reason
// from no answer at all.
void RequestSetSharePassword(QObject *AOwner, const QString &AID, const QString &APassword,
                             std::function<void(const QString &)> ASuccess,
                             std::function<void(const QString &)> AFailure)
{
    // Only the service's code 0 sets a password: anything else must not look protected.
    CloudRequests::SetPassword(
        AOwner, AID, APassword,
        [ASuccess] {
            // Calling an empty std::function throws std::bad_function_call, hence the test before
            // each callback in these requests.
            if (ASuccess)
                ASuccess(QString());
        },
        [AFailure](const QString &AMessage) {
            // The lost connection is recognised by its text, so this holds only while the request
            // reports it with this same table entry.
            if (AFailure)
                AFailure(AMessage == MessageTable[msgCloudSyncErrorByDisconnect] ? QString() : AMessage);
        });
}

// Gathers the settings from the export options, the preview options and the open project's
// platform. ShellOS keeps the default of THtmlOptions when no project is open or its platform is
// neither MtMobile nor MtPad.
THtmlOptions TSyncManager::DefaultHTMLOptions() const
{
    const TAppOption *options = GetAppOption();
    const TExportData *exp = options->ExportData();
    const TPreviewData *pre = options->Preview();
    THtmlOptions o;
    o.ShowControlPanel = exp->IsHtmlShowControllerPanel;
    o.ShowQRCode = exp->IsHtmlShowQRCode;
    o.ShowInvitationInfo = exp->IsHtmlShowInvitationInfo;
    o.ShowIOSGuide = exp->IsHtmlShowIOSGuide;
    ReadPreviewHtmlOptions(o);
    if (FEditor && FEditor->HasProject()) {
        // The platform and the preview's OS together pick the shell: an MtPad project with
        // SoAndroid gives "Tablet", and with another OS "iPad".
        const bool android = pre->PreviewShellOS == SoAndroid;
        if (FEditor->Platform() == MtMobile)
            o.ShellOS = android ? QStringLiteral("Android") : QStringLiteral("iPhone");
        else if (FEditor->Platform() == MtPad)
            o.ShellOS = android ? QStringLiteral("Tablet") : QStringLiteral("iPad");
    }
    return o;
}

void TSyncManager::SubmitDefaultHTMLConfig(const QString &AID, std::function<void()> AThen)
{
    // The outcome is ignored, but the caller goes on only when the settings are in, so
    // what it shows next (the list, the share page) already has them.
    const auto then = [AThen](const QString & = QString()) {
        if (AThen)
            AThen();
    };
    // The same lambda serves as success and as failure callback: its defaulted parameter lets it
    // be called with no argument or with a message.
    CloudRequests::SetConfig(this, AID, DefaultHTMLOptions().ToJSONString(), then, then);
}

void TSyncManager::PublishProject(const QString &AID, TPublishResultProc AResult, TZorvPlatform APlatform,
                                  std::function<void()> AFailure)
{
    QPointer<TSyncManager> self(this);
    PublishAndShowAlert(AID, std::move(AResult), APlatform, std::move(AFailure),
                        [self, AID](std::function<void()> AThen) {
                            // With the manager gone the settings are skipped, but AThen still
                            // runs, because the report waiting behind this step would otherwise
                            // never reach the caller.
                            if (self)
                                self->SubmitDefaultHTMLConfig(AID, std::move(AThen));
                            else if (AThen)
                                AThen();
                        });
}

// Runs a fixed chain: publish, first report with the reply's password, release alert, second
// report with LastSharePassword. ABeforeReport, when given, runs ahead of both reports and must
// call the function it receives, or the chain stops there. When publishing fails, AFailure runs
// and AResult is not called.
void TSyncManager::PublishAndShowAlert(const QString &AID, TPublishResultProc AResult, TZorvPlatform APlatform,
                                       std::function<void()> AFailure,
                                       std::function<void(std::function<void()> AThen)> ABeforeReport)
{
    QPointer<TSyncManager> self(this);
    // Each report waits for the step before it, so the caller sees the service as it is then.
    const auto report = [ABeforeReport, AResult](const QString &AKey, const QString &AShareURL,
                                                 const QString &APassword, std::function<void()> AThen) {
        // Captures by value because ABeforeReport may call it after report has returned. AResult
        // comes before AThen, so the caller knows the key and address before the alert opens.
        const auto call = [=] {
            if (AResult)
                AResult(AKey, AShareURL, APassword, true);
            if (AThen)
                AThen();
        };
        if (ABeforeReport)
            ABeforeReport(call);
        else
            call();
    };
    CloudRequests::Publish(
        this, AID,
        [self, AID, APlatform, report](const CloudRequests::TPublishResult &AReply) {
            // If the manager is destroyed before the reply comes, neither AResult nor AFailure is
            // called.
            if (!self)
                return;
            // The open project's state and editor speak only for the open project; one
            // published from the list may be another.
            const bool open = self->FEditor && self->FEditor->HasProject() && !AID.isEmpty() &&
                              AID == self->FProjectInfo.ID;
            if (open)
                self->SetState(SyFinish);
            report(AReply.Key, AReply.ShareURL, AReply.Password, [self, AID, APlatform, open, AReply, report] {
                if (!self)
                    return;
                if (self->FSyncAlarmForm)
                    self->CloseSyncAlarm(mrCancel);
                // FEditor may have become null while the report waited, so it is tested again.
                // Without it the alert gets APlatform and no project manager.
                const bool stillOpen = open && self->FEditor;
                TPublishProjectParam param;
                MakePublishParam(AID, AReply.Key, AReply.URL, param,
                                 stillOpen ? self->FEditor->Platform() : APlatform, AReply.Password, AReply.ShareURL);
                TFrm_ReleaseAlert::Show(
                    stillOpen ? self->FEditor->ProjectManager() : nullptr, param,
                    [self](const THtmlOptions &AOptions, const QString &AProjectID, const QString &APassword,
                           std::function<void()> ASuccess, std::function<void(const QString &)> AFail) {
                        // The alert passes success before failure, while DoSetHTMLOptions takes
                        // failure first. If the manager is gone, the alert still gets an answer: a
                        // failure with an empty message.
                        if (self)
                            self->DoSetHTMLOptions(AOptions, AProjectID, std::move(AFail), std::move(ASuccess),
                                                   APassword);
                        else if (AFail)
                            AFail(QString());
                    });
                // This report starts once Show has returned, and it takes the password from
                // LastSharePassword instead of the reply.
                report(AReply.Key, AReply.ShareURL, LastSharePassword, [self] {
                    if (self && self->FSyncAlarmForm)
                        self->CloseSyncAlarm(mrOk);
                });
            });
        },
        [self, AFailure](const QString &) {
            if (AFailure)
                AFailure();
            // The error appears in one place only: in the sync alarm form when that is open,
            // otherwise in an alert of its own.
            if (self && self->FSyncAlarmForm) {
                self->FSyncAlarmForm->IsFault(MessageTable[msgCloudPublishError]);
                return;
            }
            TAlert::Ok(MessageTable[msgCloudPublishError]);
        });
}

// Success reaches AResult as three empty strings and false, the counterpart of the true that
// PublishAndShowAlert reports. On failure AFailure runs before the alert is shown.
void TSyncManager::UnPublish(const QString &AID, TPublishResultProc AResult, std::function<void()> AFailure)
{
    QWidget *form = GetActiveModalOrMainForm();
    // The request belongs to the active form, or to the manager when there is none. The cast gives
    // both branches the common type QObject *.
    CloudRequests::Unpublish(
        form ? static_cast<QObject *>(form) : this, AID,
        [AResult] {
            if (AResult)
                AResult(QString(), QString(), QString(), false);
        },
        [AFailure](const QString &) {
            if (AFailure)
                AFailure();
            TAlert::Ok(MessageTable[msgCloudPublishedCancelError]);
        });
}

// Sends the icon, then the settings, then the password, each only after the step before it
// succeeded. The first failure ends the chain through AFailure, and what was sent before it stays
// sent. ASuccess runs only after the password step.
void TSyncManager::DoSetHTMLOptions(THtmlOptions AOptions, const QString &AID,
                                    std::function<void(const QString &)> AFailure, std::function<void()> ASuccess,
                                    const QString &APassword)
{
    QPointer<TSyncManager> self(this);
    // The steps are defined last to first, since each lambda captures the one that follows it. An
    // empty APassword is sent like any other.
    const auto password = [self, AID, APassword, AFailure, ASuccess] {
        if (!self) {
            if (AFailure)
                AFailure(QString());
            return;
        }
        RequestSetSharePassword(
            self, AID, APassword,
            [ASuccess](const QString &) {
                if (ASuccess)
                    ASuccess();
            },
            AFailure);
    };
    const auto settings = [self, AID, AFailure, password](const THtmlOptions &AWithLogo) {
        if (self)
            self->DoSetHTMLConfig(AID, AWithLogo.ToJSONString(), AFailure, password);
        else if (AFailure)
            AFailure(QString());
    };
    // Without a picture of the user's there is no icon to upload; the settings still go.
    if (AOptions.BrowserIcon.isEmpty() || !QFileInfo(AOptions.BrowserIcon).isFile()) {
        settings(AOptions);
        return;
    }
    // The icon has to go first, because its address becomes part of the settings.
    CloudRequests::UploadIcon(
        this, AOptions.BrowserIcon,
        [AOptions, settings](const QString &AURL) mutable {
            // The lambda is mutable so that it can write the uploaded address into its own copy of
            // the options.
            AOptions.LogoURL = AURL;
            settings(AOptions);
        },
        [AFailure](const QString &AMessage) {
            if (AFailure)
                AFailure(AMessage == MessageTable[msgCloudSyncErrorByDisconnect] ? QString() : AMessage);
        });
}

// Sends settings already turned into JSON and treats a failure as RequestSetSharePassword does, so
// AFailure sees the same kind of message from each step of DoSetHTMLOptions.
void TSyncManager::DoSetHTMLConfig(const QString &AID, const QString &AConfig,
                                   std::function<void(const QString &)> AFailure, std::function<void()> ASuccess)
{
    CloudRequests::SetConfig(
        this, AID, AConfig,
        [ASuccess] {
            if (ASuccess)
                ASuccess();
        },
        [AFailure](const QString &AMessage) {
            if (AFailure)
                AFailure(AMessage == MessageTable[msgCloudSyncErrorByDisconnect] ? QString() : AMessage);
        });
}

// Opens the release alert without any request. The project ID and the password are empty, and the
// empty submit callback leaves the alert nothing to send settings with. MtMobile is used when
// there is no editor.
void TSyncManager::ShowDemoRelease()
{
    TPublishProjectParam param;
    MakePublishParam(QString(), QStringLiteral("DEMO"), QString(), param, FEditor ? FEditor->Platform() : MtMobile,
                     QString(), TURLHelper::PrototypeDemoUrl);
    TFrm_ReleaseAlert::Show(FEditor ? FEditor->ProjectManager() : nullptr, param, {});
}
