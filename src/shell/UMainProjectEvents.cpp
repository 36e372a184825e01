// The window's answers to its project's events: saving writes the shown page
// first and updates the status line, caption and sync badge; thumbnails, image
// pages, removed, renamed and reloaded pages; a master dragged from its list or
// placed from its panel onto the page.
#include "FormMain.h"

#include <foundation/UMultiInstanceService.h>
#include "UMainCommandServices.h"
#include "UMainPlacing.h"
#include "UMainSmallCommands.h"

#include <components/ULibItems.h>
#include <components/UZorvComImage.h>
#include <components/UZorvGroup.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectManager.h>
#include <editor/UCanvasWriteBack.h>
#include <editor/UPageWorkerRoutines.h>
#include <editor/UUndo.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvSelectFrame.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UMultiInstanceService.h>
#include <foundation/UXmlNodeHelper.h>
#include <panels/UMasterDisplay.h>

#include <QListWidget>
#include <QMouseEvent>
#include <QScopeGuard>

#include <cmath>

namespace {

/**
 * A press on a master's tile: once the pointer leaves the list with the button
 * held, the window's own drag takes the master to the page. Gone at the release.
 */
class TMasterDragWatch : public QObject
{
public:
    TMasterDragWatch(QListWidget *AList, std::function<void(QListWidgetItem *)> AStart)
        : QObject(AList), FList(AList), FItem(AList->currentItem()), FStart(std::move(AStart))
    {
        setObjectName(Name());
        AList->viewport()->installEventFilter(this);
    }
    static QString Name() { return QStringLiteral("zvMasterDragWatch"); }

protected:
    bool eventFilter(QObject *, QEvent *AEvent) override
    {
        if (AEvent->type() != QEvent::MouseMove)
            return false;
        auto *e = static_cast<QMouseEvent *>(AEvent);
        if (!(e->buttons() & Qt::LeftButton)) {
            deleteLater();
            return false;
        }
        if (FItem && !FList->viewport()->rect().contains(e->position().toPoint())) {
            QListWidgetItem *item = FItem;
            FItem = nullptr;
            FStart(item);
            deleteLater();
        }
        return false;
    }

private:
    QListWidget *FList;
    QListWidgetItem *FItem;
    std::function<void(QListWidgetItem *)> FStart;
};

} // namespace

void TFrm_Main::DoProjectMasterMouseEvent(QObject *ASender, TMasterMouseEvent AMouseEvent)
{
    auto *list = qobject_cast<QListWidget *>(ASender);
    if (!list)
        return;
    // The class has no meta-object of its own: it is found by its name.
    delete list->findChild<QObject *>(TMasterDragWatch::Name(), Qt::FindDirectChildrenOnly);
    if (AMouseEvent != evtMouseDown || !list->currentItem())
        return;
    new TMasterDragWatch(list, [this](QListWidgetItem *AItem) {
        auto *panel = FProjectManager ? dynamic_cast<TFrame_MasterDisplay *>(FProjectManager->Masters()) : nullptr;
        TZorvMasterPage *master = panel ? panel->MasterOf(AItem) : nullptr;
        if (!master || !PageWorker())
            return;
        SetLibItem(AItem, TLibItemKind::Master, master->ID());
        QImage thumb = master->HasThumb() ? master->Thumb() : AItem->icon().pixmap(96, 72).toImage();
        if (thumb.width() > 160)
            thumb = thumb.scaledToWidth(160, Qt::SmoothTransformation);
        SetDragThumbOffset(-QPointF(thumb.width() / 2.0, thumb.height() / 2.0));
        FMBeginDragDrop(QVariant::fromValue(static_cast<void *>(AItem)), thumb);
    });
}

void TFrm_Main::DoProjectCreateMasterEvent(TZorvMasterPage *AMasterPage)
{
    TZorvPageWorker *w = PageWorker();
    if (!AMasterPage || !w)
        return;
    // In the middle of what the view shows of the page (or of the group being edited), as a
    // drop there would put it; a master larger than that keeps its corner in sight.
    const QRectF area = Placing().VisiblePlacingArea();
    if (area.isEmpty())
        return;
    QSizeF size;
    if (TZorvMasterDocument *d = AMasterPage->MasterDocument()) {
        const pugi::xml_node ctrl = d->MasterCtrlData();
        size = QSizeF(XmlGetAttrInt(ctrl, "w", 0), XmlGetAttrInt(ctrl, "h", 0));
    }
    const double x = std::max(area.left(), area.center().x() - size.width() / 2);
    const double y = std::max(area.top(), area.center().y() - size.height() / 2);
    ImportMaster(AMasterPage->ID(), QPointF(std::round(x), std::round(y)));
}

void TFrm_Main::ImportMaster(const QString &AMasterID, QPointF APoint)
{
    TZorvPageWorker *w = PageWorker();
    TZorvDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
    if (!w || !doc || !w->ActiveGroup())
        return;
    if (CurrentProjectType == ptTeamProject && !(w->CurrentPage() && w->CurrentPage()->IsLockedEditor()))
        return;
    TZorvMasterPage *master = doc->FindMasterByID(AMasterID);
    if (!master || !master->MasterDocument())
        return;
    try {
        // The group turns the master's element into an instance of it.
        pugi::xml_document element;
        pugi::xml_node instance = element.append_copy(master->MasterDocument()->MasterCtrlData());
        // The group places what it imports by the element's own corner: the instance's is the point.
        XmlSetAttrInt(instance, "x", 0);
        XmlSetAttrInt(instance, "y", 0);
        const QString xml = QStringLiteral("<masteradd>") + XmlNodeStr(instance) + QStringLiteral("</masteradd>");
        w->ActiveGroup()->ImportCom(xml, nullptr, APoint);
    } catch (const std::exception &E) {
        WriteLog(QStringLiteral("TFrm_Main.ImportMaster: ") + QString::fromUtf8(E.what()));
    }
}

void TFrm_Main::DoProjectSaveEvent(TProjectSaveEvent ASaveEvent, TProjectSaveStorageType AStorageType)
{
    if (ASaveEvent == evtBeforeSave) {
        if (PageWorker())
            ZvWriteShownPageBeforeSave(FPageWorkContainer, AStorageType == sstCloseProject);
        UpdatePageStatusLine(true, true);
        return;
    }
    UpdatePageStatusLine(true, false);
    UpdateCaption();
    // A save may have named the file (the first save, a team project's new title), and
    // it wrote a new file: the other instances learn its identity.
    NoteOpenProject();
    if (TMultiInstanceManager *instances = MultiInstanceManager();
        instances && instances->Enable() && !IsPreviewApp && FProjectManager && !FProjectManager->CanSaveAs())
        instances->SetOpenProject(FProjectManager->FileName());
    SymbolProjectSyncState();
    if (FProjectManager && !FProjectManager->CanSave())
        if (TZorvPageWorker *w = PageWorker(); w && w->UndoManager())
            w->UndoManager()->SetProjectSaveState();
}

void TFrm_Main::DoProjectBeforeBackupEvent()
{
    ZvWriteShownPageForBackup(FPageWorkContainer);
}

void TFrm_Main::DoProjectBuildPageThumbEvent()
{
    TZorvPageWorker *w = PageWorker();
    TZorvPage *page = w ? w->CurrentPage() : nullptr;
    if (!page || !page->IsNeedMakeThumb())
        return;
    const TZorvPlatform platform = w->ProjectParams().ZorvPlatform;
    if (w->RootGroup() && w->RootGroup()->GetComCount() == 0 &&
        (platform == MtWeb || platform == MtBlank || platform == MtCustom)) {
        page->SetThumb(QImage());
        return;
    }
    // A thumbnail only looks: a page nobody edited is not written back (nor marked).
    SavePageIfEdited(*w, false);
    QImage thumb;
    try {
        thumb = w->CreatePageThumb();
    } catch (...) {
        thumb = QImage();
    }
    page->SetThumb(thumb);
}

void TFrm_Main::DoProjectModifiedChangeEvent()
{
    // A change made after a dialog closed (a confirmed delete) comes with no input to the
    // window, and a disabled Save would swallow the Ctrl+S typed next.
    RequestActionUpdate();
    if (FProjectManager && FProjectManager->CanSave())
        SymbolProjectSyncState();
    MainCommandServices().RefreshMobilePreview();
}

void TFrm_Main::SymbolProjectSyncState()
{
    // The badge shows local changes of a personal project (none for one never saved).
    ISyncManager *sync = PersonalSyncManager(*this);
    if (!sync || !FProjectManager || sync->IsRunning())
        return;
    sync->SymbolProjectSyncState(FProjectManager->CanSaveAs() ? QString() : FProjectManager->FileName());
}

void TFrm_Main::DoProjectCloseEvent()
{
    CloseProject(false);
}

void TFrm_Main::DoProjectReloadEvent()
{
    // The reloaded project comes with a tree of its own.
    AfterCreateProject();
    UpdateCaption();
}

void TFrm_Main::DoProjectClearCurrentPageEvent()
{
    if (TZorvPageWorker *w = PageWorker())
        w->Clear(false, true);
}

void TFrm_Main::DoProjectCreateImagePageEvent(TZorvPage *, const QString &AFilename)
{
    TZorvPageWorker *w = PageWorker();
    TZorvGroup *group = w ? w->ActiveGroup() : nullptr;
    if (!group)
        return;
    // Building the page is no step of its own to undo.
    TUndoManager *undo = w->UndoManager();
    if (undo)
        undo->SetEnable(false);
    auto enable = qScopeGuard([undo] {
        if (undo)
            undo->SetEnable(true);
    });
    auto *image = qobject_cast<TZorvImage *>(group->CreateNewCom(QStringLiteral("Image"), QPointF(0, 0), false, QString()));
    if (!image)
        return;
    image->SetURL(AFilename);
    // Switched on and off: the picture's natural size, then free to be sized.
    image->SetIsAutoSize(true);
    image->SetIsAutoSize(false);
    image->SetWidth(group->Width());
    if (image->Height() > w->ProjectParams().DefaultPageSize().height())
        w->SetContentSize(QSizeF(group->Width(), image->Height()), false);
    image->SetPoisition(0, 0);
}

void TFrm_Main::DoProjectPageEvent(TZorvAbstractNode *ANode, TZorvPageEvent APageEvent)
{
    TZorvPageWorker *w = PageWorker();
    auto *page = dynamic_cast<TZorvAbstractPage *>(ANode);
    TZorvDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
    if (APageEvent != evtRemovePage || !page || !doc || !w || !w->UndoManager())
        return;
    // The document has just taken the links to the removed page off the pages that
    // held them, outside their histories: an undo on one of them back to its last
    // save must leave it marked, or the next save keeps the link on file.
    for (const TZorvComLinkSource *source : page->LinkSources().ComLinkSources())
        if (const TZorvAbstractNode *holder = doc->FindNodeByID(source->SourcePageID()); holder && holder->IsModified())
            w->UndoManager()->LoseSavePoint(holder->ID());
}

void TFrm_Main::DoProjectPageChangeEvent(TZorvPage *APage, TPageChangeMode AMode)
{
    TZorvPageWorker *w = PageWorker();
    if (!APage || !w)
        return;
    // A reload brings a new document: the editor works on the one the page is in.
    if (FProjectManager && FProjectManager->Document())
        w->SetDocument(FProjectManager->Document());
    const bool isOpen = w->CurrentPage() == APage;
    // A page about to be left loses its selection with its components: announced now, the
    // panels would show the leaving page's properties and the canvas repaint it just before
    // both follow the page shown next.
    const bool leaving = !isOpen && !w->GetIsPreview() && AMode != PmOnlySave && AMode != PmRemove &&
        AMode != PmRename && AMode != PmReload;
    if (w->RootGroup() && !leaving)
        w->RootGroup()->SelNone(true);
    switch (AMode) {
    case PmOnlySave:
        if (isOpen)
            ZvWriteShownPageBeforeSave(FPageWorkContainer, false);
        break;
    case PmRemove:
        if (isOpen)
            w->SavePageComsData(false);
        ClearLinksToPage(w, APage->ID());
        w->viewport()->update();
        if (isOpen)
            w->Clear(false, true);
        break;
    case PmRename:
        UpdatePageStatusLine(true, false);
        break;
    case PmReload:
        if (!w->GetIsPreview())
            w->Reload();
        break;
    default:
        if (isOpen || w->GetIsPreview())
            break;
        ShowPage(APage);
        if (w->SelectFrame())
            w->SelectFrame()->setFocus();
        break;
    }
}
