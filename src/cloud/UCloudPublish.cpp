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

// Either callback may be empty. The success text is always an empty string, which the password
// dialog ignores.
void RequestSetSharePassword(QObject *AOwner, const QString &AID, const QString &APassword,
                             std::function<void(const QString &)> ASuccess,
                             std::function<void(const QString &)> AFailure)
{
    // Only the service's code 0 sets a password: anything else must not look protected.
    CloudRequests::SetPassword(
        AOwner, AID, APassword,
        [ASuccess] {
            if (ASuccess)
                ASuccess(QString());
        },
        [AFailure](const QString &AMessage) {
            // A lost connection is reported as an empty message, which leaves the wording to the
            // caller; other messages pass unchanged. DoSetHTMLConfig and the icon upload keep the
            // same convention.
            if (AFailure)
                AFailure(AMessage == MessageTable[msgCloudSyncErrorByDisconnect] ? QString() : AMessage);
        });
}

// Builds the settings from the user's export and preview options. ShellOS is set only when a phone
// or tablet project is open: with Android as the shell, MtPad gives "Tablet", with another shell
// "iPad". Other platforms keep the field's default.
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
    o.HintLinks = pre->IsHintLinksWhenClick;
    o.ScrollRemarks = pre->IsScrollComments;
    o.BackgroundColor = pre->PreviewBackgroundColor;
    o.AlwayDisplayLink = pre->IsPreviewDisplayLinkArea;
    o.DisplayLinkWhenMouseOver = pre->IsPreviewLinkAreaWhenHover;
    o.DisplayMarkupCom = pre->IsPreviewDisplayCommentComs;
    o.DisplayRemarkWhenMouseOver = pre->IsPreviewDisplayRemark;
    if (FEditor && FEditor->HasProject()) {
        const bool android = pre->PreviewShellOS == SoAndroid;
        if (FEditor->Platform() == MtMobile)
            o.ShellOS = android ? QStringLiteral("Android") : QStringLiteral("iPhone");
        else if (FEditor->Platform() == MtPad)
            o.ShellOS = android ? QStringLiteral("Tablet") : QStringLiteral("iPad");
    }
    return o;
}

void TSyncManager::SubmitDefaultHTMLConfig(const QString &AID)
{
    // Both callbacks are empty, so a failure here is not reported to the user.
    CloudRequests::SetConfig(this, AID, DefaultHTMLOptions().ToJSONString(), {}, {});
}

void TSyncManager::PublishProject(const QString &AID, TPublishResultProc AResult, TZorvPlatform APlatform,
                                  std::function<void()> AFailure)
{
    QPointer<TSyncManager> self(this);
    PublishAndShowAlert(
        AID,
        [self, AID, AResult](const QString &AKey, const QString &AShareURL, const QString &APassword, bool APublished) {
            // The manager may be gone by now, but the caller's AResult is still served.
            if (self)
                self->SubmitDefaultHTMLConfig(AID);
            if (AResult)
                AResult(AKey, AShareURL, APassword, APublished);
        },
        APlatform, std::move(AFailure));
}

// On success the steps run in order: state, first result, closing of the sync alarm, release
// alert, second result. AResult is therefore called twice and must cope with that.
void TSyncManager::PublishAndShowAlert(const QString &AID, TPublishResultProc AResult, TZorvPlatform APlatform,
                                       std::function<void()> AFailure)
{
    QPointer<TSyncManager> self(this);
    CloudRequests::Publish(
        this, AID,
        [self, AID, AResult, APlatform](const CloudRequests::TPublishResult &AReply) {
            if (!self)
                return;
            // Only the open project's state and editor speak for a project published from
            // the list when it is that project.
            const bool open = self->FEditor && self->FEditor->HasProject() && !AID.isEmpty() &&
                              AID == self->FProjectInfo.ID;
            if (open)
                self->SetState(SyFinish);
            // Reports the publication before the alert opens, with the password from the reply.
            if (AResult)
                AResult(AReply.Key, AReply.ShareURL, AReply.Password, true);
            // AResult runs the caller's code, which could destroy the manager, so the pointer is
            // tested again before its members are used.
            if (!self)
                return;
            if (self->FSyncAlarmForm)
                self->CloseSyncAlarm(mrCancel);
            TPublishProjectParam param;
            // For the open project the editor knows the platform; for one published from the list,
            // APlatform from the caller is used.
            MakePublishParam(AID, AReply.Key, AReply.URL, param, open ? self->FEditor->Platform() : APlatform,
                             AReply.Password, AReply.ShareURL);
            TFrm_ReleaseAlert::Show(
                open ? self->FEditor->ProjectManager() : nullptr, param,
                [self](const THtmlOptions &AOptions, const QString &AProjectID, const QString &APassword,
                       std::function<void()> ASuccess, std::function<void(const QString &)> AFail) {
                    // The alert hands over success before failure, while DoSetHTMLOptions takes
                    // failure first.
                    if (self)
                        self->DoSetHTMLOptions(AOptions, AProjectID, std::move(AFail), std::move(ASuccess), APassword);
                    else if (AFail)
                        AFail(QString());
                });
            // LastSharePassword replaces the reply's password here, because the alert's callback
            // can set another one.
            if (AResult)
                AResult(AReply.Key, AReply.ShareURL, LastSharePassword, true);
            if (self && self->FSyncAlarmForm)
                self->CloseSyncAlarm(mrOk);
        },
        [self, AFailure](const QString &) {
            if (AFailure)
                AFailure();
            // The error appears in one place only: in the sync alarm if it is open, otherwise in
            // an alert. AFailure has already been called in both cases.
            if (self && self->FSyncAlarmForm) {
                self->FSyncAlarmForm->IsFault(MessageTable[msgCloudPublishError]);
                return;
            }
            TAlert::Ok(MessageTable[msgCloudPublishError]);
        });
}

void TSyncManager::UnPublish(const QString &AID, TPublishResultProc AResult, std::function<void()> AFailure)
{
    QWidget *form = GetActiveModalOrMainForm();
    // The active form owns the request if there is one, otherwise the manager does. The cast gives
    // both branches of the choice a common pointer type.
    CloudRequests::Unpublish(
        form ? static_cast<QObject *>(form) : this, AID,
        [AResult] {
            // Empty strings with false tell the caller that the project has no key, address or
            // password to show any more.
            if (AResult)
                AResult(QString(), QString(), QString(), false);
        },
        [AFailure](const QString &) {
            if (AFailure)
                AFailure();
            TAlert::Ok(MessageTable[msgCloudPublishedCancelError]);
        });
}

// Runs up to three requests in a row: icon, settings, password. Each starts only after the one
// before succeeded, and ASuccess follows the last. A failure ends the chain, but earlier steps
// stay done: if the password fails, the settings have already been stored.
void TSyncManager::DoSetHTMLOptions(THtmlOptions AOptions, const QString &AID,
                                    std::function<void(const QString &)> AFailure, std::function<void()> ASuccess,
                                    const QString &APassword)
{
    QPointer<TSyncManager> self(this);
    // The steps are written last to first, because each one captures the step that follows it. The
    // manager is checked again in each, as it may vanish between two answers.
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
    // The settings wait for the upload, since they must carry the address it returns. The lambda
    // is mutable so that it can put that address into its own copy of the options.
    CloudRequests::UploadIcon(
        this, AOptions.BrowserIcon,
        [AOptions, settings](const QString &AURL) mutable {
            AOptions.LogoURL = AURL;
            settings(AOptions);
        },
        [AFailure](const QString &AMessage) {
            if (AFailure)
                AFailure(AMessage == MessageTable[msgCloudSyncErrorByDisconnect] ? QString() : AMessage);
        });
}

void TSyncManager::DoSetHTMLConfig(const QString &AID, const QString &AConfig,
                                   std::function<void(const QString &)> AFailure, std::function<void()> ASuccess)
{
    // For DoSetHTMLOptions, ASuccess is the password step, so the password goes out only after the
    // settings were accepted.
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

// Opens the release alert on a fixed demo address without publishing anything. The project ID is
// empty and no settings callback is given. Without an editor the platform falls back to MtMobile
// and the project manager is null.
void TSyncManager::ShowDemoRelease()
{
    TPublishProjectParam param;
    MakePublishParam(QString(), QStringLiteral("DEMO"), QString(), param, FEditor ? FEditor->Platform() : MtMobile,
                     QString(), TURLHelper::PrototypeSiteUrl + QStringLiteral("/demo/index.html"));
    TFrm_ReleaseAlert::Show(FEditor ? FEditor->ProjectManager() : nullptr, param, {});
}
