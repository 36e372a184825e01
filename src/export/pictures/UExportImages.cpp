/*
 * Runs one picture export as a blocking sequence. The open page is stored first, then the dialog
 * collects the choices, and those are copied out before the dialog is destroyed. A job then works
 * on the copies while the isFreezedWorker property is set, and reports back through two callbacks.
 * One local flag records whether the success callback has already cleared that property.
 */
#include "UExportImages.h"

#include "FormExportSettingDlg.h"
#include "UExportUtils.h"

#include <document/UZorvProjectManager.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UAppRuntimeOptions.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvAlert.h>

#include <memory>

namespace {
const char *const Freezed = "isFreezedWorker";

void SetFreezed(bool AValue) { TAppRuntimeOptions::SetProperties(QLatin1String(Freezed), AValue); }
} // namespace

void ExportPictures(QWidget *AParent, TZorvPageWorker *APageWorker, TProjectManager *AProjectManager,
                    TZorvCacheManager *ACache, const std::function<void(QWidget *)> &AOnDialog)
{
    // Without a page editor, a project or an open document the command ends silently.
    if (!APageWorker || !AProjectManager || !AProjectManager->Document())
        return;
    APageWorker->SavePageComsData(true);
    if (IProjectDisplay *display = AProjectManager->Display())
        display->RefreshSelectedPages();

    // Declared outside the block so that they outlive the dialog, which is gone before the job
    // starts.
    TExportPictureSetting setting;
    QList<TZorvAbstractNode *> nodes;
    bool ok = false;
    {
        TExportSettingDlg dlg(AParent);
        dlg.SetPageWorker(APageWorker);
        dlg.SetProjectManager(AProjectManager);
        if (AOnDialog)
            AOnDialog(&dlg);
        ok = dlg.exec() == mrOk;
        if (ok) {
            setting = dlg.GetSetting();
            nodes = dlg.ExportNodes();
            dlg.SaveToHistory();
        }
    }
    SetFreezed(true);
    bool unfrozen = false;
    if (ok) {
        // Held here rather than freeing itself: it ends before Start returns, and an escaping error frees it too.
        auto owner = std::make_unique<TExportPicture>(APageWorker, nodes, setting);
        TExportPicture *job = owner.get();
        job->SetCacheManager(ACache);
        job->FShowPrompt = true;
        job->FPromptOwner = AParent;
        // The captured reference and the raw job pointer stay valid because the callback runs
        // inside Start, while both locals still exist.
        job->FSuccessProc = [&unfrozen, job, open = setting.CompleteOpenFolder] {
            // Pages that did not get the name their title gives are named, also when the folder opens.
            QStringList numbered;
            for (const auto &[page, file] : job->NumberedPages())
                numbered << QStringLiteral("%1 → %2").arg(page, file);
            // The opened folder is notice enough when no page was renamed.
            if (open && numbered.isEmpty())
                return;
            // Cleared before the message, so the property is not left set while the user reads it.
            SetFreezed(false);
            unfrozen = true;
            TAlert::Ok(numbered.isEmpty() ? MessageTable[msgExportPictureDone]
                                          : FormatMsg(msgExportPictureDoneNumbered, {numbered.join(QLatin1Char('\n'))}));
        };
        job->FFailProc = [](const QString &AText) {
            if (!AText.isEmpty()) {
                // The reason is a sentence of its own, and the message ends the sentence it goes into.
                QString reason = AText.trimmed();
                // Both kinds of full stop go, however many there are: "Disk full.." becomes "Disk
                // full".
                while (reason.endsWith(QChar(u'。')) || reason.endsWith(QLatin1Char('.')))
                    reason.chop(1);
                TAlert::Ok(FormatMsg(msgExportPictureErrorByFileOccupied, {reason}));
                return;
            }
            QString text = MessageTable[msgExportPictureError];
            if (!TURLHelper::SupportEmail.isEmpty())
                text += QStringLiteral("\r\n") + TURLHelper::SupportEmail;
            TAlert::Ok(text);
        };
        job->Start();
    }
    // Reached with the property still set after a cancel, a failure or a success without a
    // message.
    if (!unfrozen)
        SetFreezed(false);
}
