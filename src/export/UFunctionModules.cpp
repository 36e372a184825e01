/*
 * Runs the project's export, print and phone preview commands, taking the open project and its
 * page worker from a registered adapter. Commands that can raise an error go through a common
 * guard that turns exceptions into alerts, while long packing jobs run on the main thread under an
 * overlay. Dialogs are entered in a shared list so that they can be closed from outside when the
 * project changes. The preview presenter is kept between calls, and has to be stopped before the
 * adapter goes. The functions at the end hold the single process-wide instance and turn a team
 * project container into a personal one.
 */
#include "UFunctionModules.h"

#include "FormExportTree.h"
#include "UZorvPrinter.h"

#include "FormDownloadApp.h"
#include "FormExportApp.h"
#include "FormExportHtml.h"
#include "UExportAppResource.h"
#include "UExportHtml.h"
#include "UExportImages.h"
#include "ULocalWebServerPresenter.h"

#include <cloud/team/UTeamSync.h>
#include <controls/UPromptWindows.h>
#include <document/UDocumentParams.h>
#include <document/UZorvBackup.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectFile.h>
#include <document/UZorvProjectManager.h>
#include <document/ZipFileEx.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvLoggers.h>
#include <foundation/UZorvaneOptions.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>

#include <cstring>
#include <sstream>

// Only the project manager is checked here; the publish callback may be empty, and callers have to
// cope with a null page worker.
TFunctionAdapter::TFunctionAdapter(TProjectManager *AProjectManager, std::function<void()> APublish,
                                   TZorvPageWorker *APageWorker)
    : FProjectManager(AProjectManager), FPublish(std::move(APublish)), FPageWorker(APageWorker)
{
    CheckTrue(AProjectManager != nullptr, QStringLiteral("TFunctionAdapter needs a project manager."));
}

void TFunctionAdapter::PublishProject()
{
    if (FPublish)
        FPublish();
}

namespace {

/** The overlay of a job run on the main thread, painted before the job starts. */
class TBusyOverlay
{
public:
    // Without a parent window there is nothing to cover, so the object stays empty and the job
    // runs with no overlay. Otherwise the overlay lasts exactly as long as the enclosing block,
    // also when an exception leaves it.
    TBusyOverlay(QWidget *AParent, TZorvMessageID APrompt)
    {
        QWidget *owner = AParent ? AParent->window() : nullptr;
        if (!owner)
            return;
        FOverlay = std::make_unique<TFullScreenAlertWindow>(owner);
        FOverlay->SetPrompt(MessageTable[APrompt], QString());
        FOverlay->show();
        // The job blocks the main thread, so the overlay has to be painted now. User input is held
        // back during this pass, so that a waiting click cannot start a second command before the
        // job begins.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    std::unique_ptr<TFullScreenAlertWindow> FOverlay;
};

/** The titles of the pages an export left out (entry names where no page answers). */
QString LeftOutTitles(TProjectManager *APM, const QStringList &AEntries)
{
    QStringList titles;
    for (const QString &entry : AEntries) {
        TZorvPage *page =
            APM->Document() ? APM->Document()->FindPageByID(QFileInfo(entry).completeBaseName()) : nullptr;
        titles << (page ? page->Title() : entry);
    }
    return titles.join(QStringLiteral(", "));
}

/** Keeps the process's modules for the registration of the team layer's refresh. */
class TMobilePreviewStatus : public IMobilePreviewStatus
{
public:
    void UpdateMobilePreviewWebServerStatus() override { FunctionModules().UpdateMobilePreviewWebServerStatus(); }
};

// The holder is created on first use and may be empty: FunctionModules() fills it and
// ReleaseFunctionModules() empties it.
std::unique_ptr<TFunctionModules> &Global()
{
    static std::unique_ptr<TFunctionModules> modules;
    return modules;
}

} // namespace

TFunctionModules::TFunctionModules(QObject *AOwner) : QObject(AOwner)
{
    // The default sink for failures is the log. Guarded tests Report before calling it, so it may
    // be replaced or cleared.
    Report = [](const QString &ATag, const QString &AMessage) { TZorvLogger::Submit(ATag, AMessage); };
}

// The presenter's close callback captures this object, so the presenter must not outlive it.
TFunctionModules::~TFunctionModules()
{
    StopMobilePreview();
}

// Null is taken as a request to remove the present adapter, which also ends the preview.
void TFunctionModules::RegisterAdapter(std::shared_ptr<IFunctionAdapter> AAdapter)
{
    if (!AAdapter) {
        RemoveAdapter();
        return;
    }
    FFuncAdapter = std::move(AAdapter);
}

void TFunctionModules::RemoveAdapter()
{
    // The preview was given the adapter's project manager, so it is stopped while the adapter is
    // still held.
    StopMobilePreview();
    FFuncAdapter.reset();
}

// Registers a form once; a repeated call returns before a second destroyed handler is connected.
// The list does not own the forms, which may live on the caller's stack.
void TFunctionModules::AddModalForm(QWidget *AForm)
{
    if (!AForm)
        return;
    for (const QPointer<QWidget> &f : FModalFormList)
        if (f == AForm)
            return;
    FModalFormList.append(AForm);
    connect(AForm, &QObject::destroyed, this, [this](QObject *AGone) {
        // Qt clears guarded pointers before it emits destroyed, so the form's own entry is already
        // null here and would not match by address alone.
        FModalFormList.removeIf([AGone](const QPointer<QWidget> &f) { return f.isNull() || f == AGone; });
    });
}

QList<QWidget *> TFunctionModules::ModalForms() const
{
    QList<QWidget *> forms;
    for (const QPointer<QWidget> &f : FModalFormList)
        if (f)
            forms << f.data();
    return forms;
}

void TFunctionModules::CloseModalForms()
{
    const QList<QWidget *> forms = ModalForms();
    // The list is emptied before the first close, so code that runs during closing finds no forms
    // registered and cannot close them a second time.
    FModalFormList.clear();
    for (QWidget *f : forms)
        f->close();
}

// A non-null result implies a registered adapter; callers rely on this when they use the adapter
// after checking only the manager.
TProjectManager *TFunctionModules::ProjectManager() const
{
    return FFuncAdapter ? FFuncAdapter->GetProjectManager() : nullptr;
}

// Runs a command body and ends its failures here. EIngoreInfoError is shown but not reported;
// EHalvikError is reported and shown with its own message; other standard exceptions are reported
// in detail while the user sees only AFailureText. Exceptions not derived from std::exception or
// these two types pass through.
void TFunctionModules::Guarded(const QString &ATag, const QString &AFailureText, const std::function<void()> &ABody)
{
    try {
        ABody();
    } catch (const EIngoreInfoError &E) {
        TAlert::Ok(E.Message());
    } catch (const EHalvikError &E) {
        if (Report)
            Report(ATag, E.Message());
        TAlert::Ok(E.Message());
    } catch (const std::exception &E) {
        if (Report)
            Report(ATag, ExceptionMessage(E));
        TAlert::Ok(AFailureText);
    }
}

void TFunctionModules::ExportApp(QWidget *AParent)
{
    Guarded(QStringLiteral("ExportApp"), MessageTable[msgExportAppError], [&] { DoExportApp(AParent); });
}

void TFunctionModules::DoExportApp(QWidget *AParent)
{
    EnsureTrue(ProjectManager() != nullptr, QStringLiteral("No project is open."));
    TProjectManager *pm = ProjectManager();
    TExportAppOptions options;
    {
        // The dialog is confined to this block: its options are copied out and it is destroyed
        // before packing starts.
        TFrmExportApp dlg(AParent);
        AddModalForm(&dlg);
        dlg.SetProjectManager(pm);
        if (dlg.exec() != mrOk)
            return;
        options = dlg.GetExportAppOptions();
    }
    TZorvExportAppResource resource;
    const TExportAppParams params{options.FilePath, options.IsOnlyExportSelected};
    QString written;
    {
        TBusyOverlay overlay(AParent, msgExportAppProgress);
        if (pm->Document())
            pm->Document()->PreviewParam().SetIsShowControllerPanel(options.IsShowControllerPanel);
        if (options.IsExportWin)
            written = resource.Linux().PackSource(pm, params);
        if (options.IsExportMac)
            written = resource.Mac().PackSource(pm, params);
    }
    if (options.IsAfterOpenFloder)
        ShowInExplorer(written);
    else
        TAlert::Ok(MessageTable[msgExportAppSuccess]);
}

void TFunctionModules::ExportHtml(QWidget *AParent)
{
    Guarded(QStringLiteral("ExportHtml"), MessageTable[msgExportAppError], [&] { DoExportHtml(AParent); });
}

void TFunctionModules::DoExportHtml(QWidget *AParent)
{
    EnsureTrue(ProjectManager() != nullptr, QStringLiteral("No project is open."));
    TProjectManager *pm = ProjectManager();
    // The adapter needs no check of its own, because a project manager can only have come from
    // one. The worker may be null, and then there are no open edits to save.
    TZorvPageWorker *worker = FFuncAdapter->GetPageWorker();
    // The open page's last edits go into the package as well.
    if (worker)
        worker->SavePageComsData(true);
    TExportHtmlParams params;
    // The dialog lives until the package is written: the launcher icon it made of the
    // chosen picture is a file of its own, removed with it.
    TFrm_ExportHtml dlg(AParent, pm);
    AddModalForm(&dlg);
    if (dlg.exec() != mrOk)
        return;
    params.HtmlOptions = dlg.GetExportHtmlOptions();
    params.PageWorker = worker;
    TZorvExportHtmlResource resource;
    TExportHtmlResult result;
    {
        TBusyOverlay overlay(AParent, msgExportAppProgress);
        resource.Resource().ExportSource(pm, params, result);
    }
    QString text = MessageTable[msgExportHtmlSuccess];
    // Pages whose stored text would break out of the package's page are named, not silently lost.
    if (!result.LeftOutDocuments.isEmpty())
        text += QStringLiteral("\r\n") +
                FormatMsg(msgExportHtmlPagesLeftOut, {LeftOutTitles(pm, result.LeftOutDocuments)});
    // Commands whose end look could not be painted play nothing in the browser: named here.
    if (!result.SkippedCommands.isEmpty())
        text += QStringLiteral("\r\n") +
                FormatMsg(msgExportHtmlCommandsSkipped, {result.SkippedCommands.join(QStringLiteral(", "))});
    // What was in the package's place is kept: the user hears where the package went.
    if (!result.KeptTarget.isEmpty())
        text += QStringLiteral("\r\n") +
                FormatMsg(msgExportHtmlWrittenBeside,
                          {QDir::toNativeSeparators(result.KeptTarget), QDir::toNativeSeparators(result.Target)});
    // The folder is opened in place of a message only when there is nothing to tell. With one page
    // left out, the text is shown even if opening the folder was chosen.
    if (params.HtmlOptions.IsOpenFloder && result.LeftOutDocuments.isEmpty() && result.SkippedCommands.isEmpty() &&
        result.KeptTarget.isEmpty())
        ShowInExplorer(result.Target);
    else
        TAlert::Ok(text);
}

void TFunctionModules::ExportPictures(QWidget *AParent)
{
    if (!FFuncAdapter)
        return;
    ::ExportPictures(AParent, FFuncAdapter->GetPageWorker(), ProjectManager(), nullptr,
                     [this](QWidget *ADialog) { AddModalForm(ADialog); });
}

void TFunctionModules::ExportTree(QWidget *AParent)
{
    // The dialog writes the file itself, from its own button: that step is guarded
    // as well, since the event loop would otherwise carry its failure past here.
    const TExportGuard guard = [this](const std::function<void()> &AStep) {
        Guarded(QStringLiteral("ExportTree"), MessageTable[msgExportFail], AStep);
    };
    guard([&] {
        if (FFuncAdapter)
            ShowExportTreeForm(AParent, ProjectManager(), guard, [this](QWidget *ADialog) { AddModalForm(ADialog); });
    });
}

// Does nothing without an adapter, since the page worker is fetched through it.
void TFunctionModules::PrintCurrentPage(QWidget *AParent)
{
    if (FFuncAdapter)
        PrintPages(AParent, FFuncAdapter->GetPageWorker(), ProjectManager(), PtCurrentPage);
}

void TFunctionModules::PrintAllPages(QWidget *AParent)
{
    if (FFuncAdapter)
        PrintPages(AParent, FFuncAdapter->GetPageWorker(), ProjectManager(), PtProject);
}

void TFunctionModules::ExportZVFile(QWidget *AParent, const QString &ASourceFileName, const QString &ASaveFileName)
{
    Guarded(QStringLiteral("ImportZVFile"), MessageTable[msgExportAppError], [&] {
        if (ASourceFileName.isEmpty() || !QFileInfo::exists(ASourceFileName)) {
            TAlert::Ok(MessageTable[msgCloudSyncIsNewProjectAlert]);
            return;
        }
        // The suffix test is case-sensitive: "Plan" becomes "Plan.zv" and "Plan.zv" stays, while
        // "Plan.ZV" becomes "Plan.ZV.zv". The open-project check and the backup below must use
        // this completed name, as it is the one written.
        QString target = ASaveFileName;
        if (!target.endsWith(QStringLiteral(".zv")))
            target += QStringLiteral(".zv");
        // Never over a project open for editing; a project file written over stays in the backups.
        if (TProjectManager::IsProjectFileOpen(target)) {
            TAlert::Ok(FormatMsg(msgProjectFileOpenNotReplaced, {QFileInfo(target).fileName()}));
            return;
        }
        try {
            TBackupManager::KeepReplacedFile(target);
        } catch (const std::exception &E) {
            WriteLog(QStringLiteral("TFunctionModules.ExportZVFile: ") + ExceptionMessage(E));
            // A failed backup ends the export before the target is touched. The detail goes to the
            // log, and Guarded shows this message.
            throw EHalvikError(FormatMsg(msgProjectReplacedFileNotKept, {QFileInfo(target).fileName()}));
        }
        DoExportZVFile(AParent, ASourceFileName, target);
    });
}

// Expects a target already checked and backed up by ExportZVFile. A conversion failure is replaced
// with the general export message, and the overlay is gone before Guarded shows it.
void TFunctionModules::DoExportZVFile(QWidget *AParent, const QString &ASourceFileName, const QString &ASaveFileName)
{
    {
        TBusyOverlay overlay(AParent, msgExporting);
        try {
            ConvertTeamProjectFile(ASourceFileName, ASaveFileName);
        } catch (const std::exception &E) {
            throw EHalvikError(MessageTable[msgExportFail] + QString());
        }
    }
    TToast::Show(MessageTable[msgExportCompleted], true, 500);
}

// Does nothing while a preview is held or no project is open. The optional hint dialog runs its
// own event loop, so the project state is checked again after it.
void TFunctionModules::StartMobilePreview(QWidget *AParent)
{
    TProjectManager *pm = ProjectManager();
    if (FLocalWebPresenter || !pm)
        return;
    // The phone gets the saved file: a project never saved, or whose file went away, has none.
    if (pm->FileName().isEmpty() || !QFileInfo::exists(pm->FileName())) {
        TAlert::Ok(MessageTable[msgMainPreviewBeforeSaveProject]);
        return;
    }
    if (GetAppOption()->IsShowDownloadAppForm) {
        // This copy keeps the adapter alive for the dialog's publish callback even if another one
        // is registered meanwhile, and serves afterwards to detect that change.
        const std::shared_ptr<IFunctionAdapter> adapter = FFuncAdapter;
        TForm_DownloadApp hint(AParent, pm, [adapter] { adapter->PublishProject(); });
        AddModalForm(&hint);
        // Only mrAbort gives up here; other ways of leaving the dialog go on to the preview if the
        // adapter is unchanged.
        if (hint.exec() == TForm_DownloadApp::mrAbort)
            return;
        // Closed from outside (another project opens): nothing to preview any more.
        if (!FFuncAdapter || FFuncAdapter != adapter)
            return;
    }
    DoShowLocalWebPresenter(AParent);
}

void TFunctionModules::DoShowLocalWebPresenter(QWidget *AParent)
{
    auto *presenter = new TLocalWebServerPresenter(AParent);
    presenter->CreateView(AParent);
    presenter->Show();
    // The manager is fetched anew rather than passed in, and is set before the presenter is made
    // active.
    presenter->SetProjectManager(ProjectManager());
    presenter->SetActive(true);
    presenter->OnCloseProc = [this, presenter] {
        presenter->Release();
        // The field is cleared only if it still refers to this presenter, so a late close cannot
        // drop a newer one.
        if (FLocalWebPresenter == presenter)
            FLocalWebPresenter = nullptr;
    };
    FLocalWebPresenter = presenter;
}

// A presenter that has been released may still exist for a while; it is treated as absent, so
// refresh calls do not reach it.
TLocalWebServerPresenter *TFunctionModules::MobilePreviewPresenter() const
{
    TLocalWebServerPresenter *p = FLocalWebPresenter;
    return p && !p->Released() ? p : nullptr;
}

// May be called with no preview running, since deleting a null pointer has no effect. The
// destructor and RemoveAdapter both depend on that.
void TFunctionModules::StopMobilePreview()
{
    delete FLocalWebPresenter.data();
    FLocalWebPresenter = nullptr;
}

void TFunctionModules::UpdateMobilePreviewWebServerStatus()
{
    if (TLocalWebServerPresenter *p = MobilePreviewPresenter())
        p->GoRefresh();
}

void TFunctionModules::RefreshMobilePreview()
{
    if (TLocalWebServerPresenter *p = MobilePreviewPresenter())
        p->RefreshWebServer();
}

TFunctionModules &FunctionModules()
{
    std::unique_ptr<TFunctionModules> &m = Global();
    if (!m) {
        m = std::make_unique<TFunctionModules>();
        // Registered after the instance is stored, so a status call made from here on finds it
        // instead of creating another.
        SetMobilePreviewStatus(std::make_shared<TMobilePreviewStatus>());
    }
    return *m;
}

void ReleaseFunctionModules()
{
    if (!Global())
        return;
    // The status object calls FunctionModules(), which would create a new instance if it were
    // called during or after the reset. It is therefore unregistered first.
    SetMobilePreviewStatus(nullptr);
    Global().reset();
}

// Removes subtrees flagged as deleted and strips the team attributes from the elements that
// remain, ARoot included. The flag is read before it is stripped: isdeleted="true" drops the node
// with its children, whereas isdeleted="false" or no flag only cleans it.
void CleanTeamNode(pugi::xml_node ARoot)
{
    // The index may nest as deep as it is long: walked without recursion.
    for (pugi::xml_node n = ARoot; n;) {
        if (n.type() != pugi::node_element) {
            n = XmlNextInTree(n, ARoot, false);
            continue;
        }
        if (n.attribute("isdeleted").as_bool(false)) {
            // The successor is found before the removal and without entering the children, as they
            // vanish with this node.
            const pugi::xml_node next = XmlNextInTree(n, ARoot, false);
            XmlRemoveNode(n);
            n = next;
            continue;
        }
        for (const char *name : {"author", "createdate", "modifieddate", "isdeleted", "ismodified", "syncversion",
                                 "lasteditor"})
            n.remove_attribute(name);
        n = XmlNextInTree(n, ARoot);
    }
}

// Returns a personal-project copy of the index in UTF-8, leaving AIndex unchanged. Raises an error
// if the XML cannot be parsed or has no root element; missing params, enterprise or list elements
// are simply passed over.
QByteArray ConvertTeamProjectIndex(const QByteArray &AIndex)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(AIndex.constData(), size_t(AIndex.size())))
        throw EHalvikError(QStringLiteral("The project index cannot be read."));
    pugi::xml_node root = doc.document_element();
    if (!root)
        throw EHalvikError(QStringLiteral("The project index cannot be read."));
    if (pugi::xml_node param = root.child("params").child("projectParam")) {
        pugi::xml_attribute type = param.attribute("projectType");
        // An index without a projectType gets one, so that the type is stated in either case.
        if (!type)
            type = param.append_attribute("projectType");
        type.set_value("ptPersonalProject");
    }
    // One pass over the index's children: looking for the first "enterprise" again after
    // each removal walked every sibling before it each time.
    for (pugi::xml_node n = root.first_child(); n;) {
        const pugi::xml_node next = n.next_sibling();
        if (n.type() == pugi::node_element && std::strcmp(n.name(), "enterprise") == 0)
            XmlRemoveNode(n);
        n = next;
    }
    // The next list is found first: cleaning a list flagged deleted removes it.
    for (const char *list : {"pages", "masters"})
        for (pugi::xml_node n = root.child(list); n;) {
            const pugi::xml_node next = n.next_sibling(list);
            CleanTeamNode(n);
            n = next;
        }
    std::ostringstream out;
    doc.save(out, "  ", XmlIndentFormat(doc), pugi::encoding_utf8);
    const std::string text = out.str();
    return QByteArray(text.data(), qsizetype(text.size()));
}

// Works on a copy of the whole container in memory, so the source file is only read. Entries other
// than the index are not touched, and the target is written only after the conversion has
// succeeded.
void ConvertTeamProjectFile(const QString &ASource, const QString &ATarget)
{
    QFile source(ASource);
    if (!source.exists())
        RaiseUnknownError();
    if (!source.open(QIODevice::ReadOnly))
        throw EHalvikError(QStringLiteral("The project file cannot be read."));
    QByteArray container = source.readAll();
    source.close();
    {
        // The buffer edits the container's bytes in place. It is declared before the archive so
        // that it outlives it.
        QBuffer buffer(&container);
        buffer.open(QIODevice::ReadWrite);
        TZipFileEx zip;
        zip.Open(&buffer, zmReadWrite);
        QByteArray index;
        zip.Read(QStringLiteral("Main.zvk"), index);
        const QByteArray converted = ConvertTeamProjectIndex(index);
        // Names are found without regard to case: a second index in another case would be
        // found in place of the converted one, and its team data kept.
        zip.DeleteAll(QStringLiteral("Main.zvk"));
        zip.Add(converted, QStringLiteral("Main.zvk"), zcDeflate);
        // The archive must be closed before the container is written out below, so that its final
        // bytes are in the buffer.
        zip.Close();
    }
    WriteProjectFileSafely(ATarget, container);
}
