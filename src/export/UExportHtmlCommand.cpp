/*
 * Runs the HTML export from start to finish: the page worker's data is saved, a folder is asked
 * for, the remembered export and preview options become the parameters, and the exporter runs
 * under an overlay. The result is told only after the overlay is gone. A failure shows its text
 * and ends the command; a success opens the folder or shows a message that also names what was
 * left out.
 */
#include "UExportHtmlCommand.h"

#include "FormExportSettingDlg.h"
#include "UExportHtml.h"

#include <controls/UPromptWindows.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectManager.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvaneOptions.h>

#include <QApplication>
#include <QFileInfo>

#include <memory>

namespace {

TExportHtmlOptions RememberedOptions(const QString &AFolder)
{
    const TExportData &h = *GetAppOption()->ExportData();
    const TPreviewData &p = *GetAppOption()->Preview();
    TExportHtmlOptions o;
    o.TargetFloder = AFolder;
    // Stored the other way round: the setting says "all pages", the exporter asks "only the
    // selected ones".
    o.IsOnlyExportSelected = !h.IsHtmlScopeAll;
    o.IsCompressZip = h.IsHtmlCompressZip;
    o.IsOpenFloder = h.IsHtmlAfterOpenFolder;
    THtmlOptions &r = o.RunCfg;
    r.ShowControlPanel = h.IsHtmlShowControllerPanel;
    r.ShowIOSGuide = h.IsHtmlShowIOSGuide;
    r.ShowQRCode = h.IsHtmlShowQRCode;
    r.ShowInvitationInfo = h.IsHtmlShowInvitationInfo;
    r.ShellOS = h.HtmlShellOS;
    r.BackgroundColor = h.HtmlBackgroundColor;
    r.BrowserIcon = h.HtmlBrowserIcon;
    r.HintLinks = p.IsHintLinksWhenClick;
    r.ScrollRemarks = p.IsScrollComments;
    r.AlwayDisplayLink = p.IsPreviewDisplayLinkArea;
    r.DisplayLinkWhenMouseOver = p.IsPreviewLinkAreaWhenHover;
    r.DisplayRemarkWhenMouseOver = p.IsPreviewDisplayRemark;
    r.DisplayMarkupCom = p.IsPreviewDisplayCommentComs;
    return o;
}

/** The titles of the pages an export left out (entry names where no page answers). */
QString LeftOutTitles(TProjectManager *APM, const QStringList &AEntries)
{
    QStringList titles;
    for (const QString &entry : AEntries) {
        // The page ID is the entry's file name without folder and last suffix: "x/ab12.json" looks
        // up "ab12". An entry that matches no page keeps its full name in the message.
        TZorvPage *page = APM->Document() ? APM->Document()->FindPageByID(QFileInfo(entry).completeBaseName()) : nullptr;
        titles << (page ? page->Title() : entry);
    }
    return titles.join(QStringLiteral(", "));
}

} // namespace

void ExportHtmlPackage(QWidget *AParent, TZorvPageWorker *APageWorker, TProjectManager *APM, TZorvCacheManager *ACache,
                       TZorvExportHtmlResource *AResource)
{
    if (!APageWorker || !APM || !APM->Document())
        return;
    // Comes before the folder dialog, so the page data is saved even when the user then cancels.
    APageWorker->SavePageComsData(true);
    TExportData &h = *GetAppOption()->ExportData();
    const QString folder = ExportFileDialogs().ChooseFolder(AParent, MessageTable[msgExportHtml], h.HtmlTargetDir);
    if (folder.isEmpty())
        return;
    // Remembered before the export runs, so the next dialog starts here even if this export fails.
    h.HtmlTargetDir = folder;

    // Declared outside the export block because AResource may point into it until the function
    // ends.
    std::unique_ptr<TZorvExportHtmlResource> own;
    if (!AResource) {
        own = std::make_unique<TZorvExportHtmlResource>();
        AResource = own.get();
    }
    TExportHtmlParams params;
    params.HtmlOptions = RememberedOptions(folder);
    params.PageWorker = APageWorker;
    params.Cache = ACache;
    TExportHtmlResult result;
    // Carries a failure out of the block below; empty means the export succeeded.
    QString error;
    {
        // The block's end destroys the overlay, so it never lies over the alerts that follow.
        // Without a parent widget there is no overlay.
        QWidget *owner = AParent ? AParent->window() : nullptr;
        std::unique_ptr<TFullScreenAlertWindow> overlay;
        if (owner) {
            overlay = std::make_unique<TFullScreenAlertWindow>(owner);
            overlay->SetPrompt(MessageTable[msgExportAppProgress], QString());
            overlay->show();
            // The export then holds this thread, so the overlay gets its chance to paint here.
            QApplication::processEvents();
        }
        try {
            AResource->Resource().ExportSource(APM, params, result);
        } catch (const EHalvikError &E) {
            error = E.Message();
        } catch (const std::exception &) {
            error = MessageTable[msgExportFail];
        }
    }
    if (!error.isEmpty()) {
        TAlert::Ok(error);
        return;
    }
    QString text = MessageTable[msgExportAppSuccess];
    // Pages whose stored text would break out of the package's page are named, not silently lost.
    if (!result.LeftOutDocuments.isEmpty())
        text += QStringLiteral("\r\n") + FormatMsg(msgExportHtmlPagesLeftOut, {LeftOutTitles(APM, result.LeftOutDocuments)});
    // Commands whose end look could not be painted play nothing in the browser: named here.
    if (!result.SkippedCommands.isEmpty())
        text += QStringLiteral("\r\n") +
                FormatMsg(msgExportHtmlCommandsSkipped, {result.SkippedCommands.join(QStringLiteral(", "))});
    // A package with omissions doesn't open its folder even if the option is set: the message
    // naming them must be seen.
    if (params.HtmlOptions.IsOpenFloder && result.LeftOutDocuments.isEmpty() && result.SkippedCommands.isEmpty())
        ShowInExplorer(result.Target);
    else
        TAlert::Ok(text);
}
