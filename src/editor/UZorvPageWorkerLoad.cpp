#include "UZorvPageWorker.h"

#include "UCanvasWriteBack.h"

#include "UUndoCommands.h"
#include "UTextInput.h"
#include "UZorvMasterEdit.h"
#include "UZorvSelectFrame.h"
#include "UZorvShellFrame.h"

#include <foundation/UZorvServices.h>

#include <components/UZorvStoredElement.h>

#include <document/UZorvAbstractDocument.h>
#include <document/UZorvComXmlHelpers.h>
#include <document/UZorvPagePlayXml.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageWorkerCopyHelper.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvLoggers.h>

#include <QCoreApplication>
#include <QGraphicsScene>

#include <cmath>
#include <cstring>

namespace {

/** Restores a flag on every way out of a scope. */
template <typename T>
struct TRestore
{
    T &Ref;
    T Value;
    ~TRestore() { Ref = Value; }
};

/** The scene without its index while a whole page is built; the BSP index is back after. */
struct TBulkSceneChange
{
    explicit TBulkSceneChange(QGraphicsScene *AScene) : Scene(AScene)
    {
        Scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    }
    ~TBulkSceneChange() { Scene->setItemIndexMethod(QGraphicsScene::BspTreeIndex); }
    QGraphicsScene *Scene;
};


/** The root group's graphics item data slot holding its page's components as
 *  read when the page stores no count of them (made by hand, or older). */
constexpr int kReadWithoutCountKey = 0x5A58;

} // namespace

// ---- unloading -------------------------------------------------------------------

void TZorvPageWorker::Clear(bool ADelayFreeCom, bool NeedSave)
{
    // The shown page's object may have gone without the canvas being unloaded
    // (its project closed or reopened): its components are still here and go,
    // unsaved, before another page is built over them.
    if (!FCurrentPage && FRootGroup->ItemCount() == 0)
        return;
    const TPageWorkerStatus old = FWorkerStatus == WsDestroy ? WsDestroy : WsNormal;
    FWorkerStatus = WsClearingPage;
    try {
        TMessageManager::DefaultManager().SendMessage(this, new TClearPageWorkerMessage());
        if (NeedSave)
            SavePageComsData(true);
        FRootGroup->DestroyDelayedFreeComs();
        FRootGroup->SelNone(false);
        // Qt keeps every item added since the event loop last ran in a list of
        // items waiting to be polished, and each item freed is searched for in
        // that list: thousands of them freed before the loop runs (a page
        // loaded over another one) cost O(n^2). The scene's queued polish is
        // delivered first, as the event loop would, so the list is empty.
        QCoreApplication::sendPostedEvents(FScene, QEvent::MetaCall);
        // The scene keeps its index while the tree goes: an indexed item freed
        // is only noted for one purge later, and items not indexed yet (a page
        // never drawn) wait in a list newest first, where the last child, freed
        // first, is found at once. Switching the index off here would instead
        // give every freed item a search of a list sorted by address.
        FRootGroup->DeleteAllComs(ADelayFreeCom);
        // An edited group was just freed: the root is the only group left to be active.
        FActiveGroup = FRootGroup;
        FGroupChainItems.clear();
        FFreezeComItems.clear();
        FAllMasterChildItems.clear();
        CopyHelper().ResetCounter();
        if (FCurrentPage)
            FUndoManager->ReleasePage(FCurrentPage->ID());
        SetCurrentPageInternal(nullptr);
    } catch (...) {
        FWorkerStatus = old;
        FActiveGroup = FRootGroup;
        TZorvLogger::Submit(QStringLiteral("TZorvPageWorker.Clear"));
        throw;
    }
    FWorkerStatus = old;
}

// ---- loading -----------------------------------------------------------------------

bool TZorvPageWorker::LoadPage(TZorvPage *APage, bool DelayFreeCom, bool NeedSave)
{
    if (FIsPreview)
        RaiseError(QStringLiteral("Can not use this method in preview state."));
    try {
        if (!APage)
            throw EWorkerLoadPageException(QStringLiteral("Parse page XML data error!"));
        doLoad(APage, DelayFreeCom, NeedSave);
        return true;
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("TZorvPageWorker.LoadPage: %1").arg(QString::fromUtf8(e.what())));
        if (!APage) {
            Clear(false, NeedSave);
            setVisible(false);
        }
        if (OnError)
            OnError(this, QStringLiteral("ErrLoadPage"));
        return false;
    }
}

void TZorvPageWorker::Reload()
{
    LoadPage(FCurrentPage.data(), true, false);
}

void TZorvPageWorker::doLoad(TZorvPage *APage, bool DelayFreeCom, bool NeedSave)
{
    // A page left for another one with changes on it is written back, whichever
    // command shows the other page: only a reload of the same page may drop what
    // the canvas holds. A page only looked at is left as stored.
    // An undo back to the last save leaves the page unmarked while the page may still
    // hold the edits written when it was left before: the canvas goes back too.
    // Text typed on the page left is committed as a click elsewhere commits it, so the
    // page is written back with it (a reload of the same page drops the canvas instead).
    if (FCurrentPage && FCurrentPage != APage)
        if (ITextInputer *t = WorkerTextInputer(*this); t && t->IsVisible())
            HideTextInputer(*this, *t, ticCommit);
    if (FCurrentPage && FCurrentPage != APage &&
        (FCurrentPage->IsModified() || FCurrentPage->IsSpecialModified() || FHistoryRanSinceLoad))
        NeedSave = true;
    if (FCurrentPage)
        FCurrentPage->SetLastPagePosition(PosValue());
    if (OnBeforePageLoad)
        OnBeforePageLoad(this, APage);
    Clear(DelayFreeCom, NeedSave);
    TRestore<TPageWorkerStatus> status{FWorkerStatus, WsNormal};
    FWorkerStatus = WsLoadingPage;
    try {
        // A page loads on demand: read it before it is marked as shown (a damaged page stops here).
        TZorvPageDocument *pageDoc = APage->PageDocument();
        SetCurrentPageInternal(APage);
        FIsLoaded = true;
        FIsCanEdit = CurrentProjectType != ptTeamProject || APage->IsLockedEditor();
        // A page without a background of its own shows the project's default page
        // background: with none at all it would vanish into the work area around it.
        const quint32 background = pageDoc->BackgroundColor();
        FContent->SetBackgroundColor(background != 0 ? background : FProjectParams.FBackgroundColor);
        // Unset is (0, 0) or no size at all; any other negative side is a damaged page.
        auto isUnset = [](const QSize &s) { return s == QSize(0, 0) || s == QSize(); };
        QSize size = pageDoc->PageSize();
        if (!isUnset(size) && (size.width() < 0 || size.height() < 0))
            RaiseError(QStringLiteral("Invalid page size %1 x %2.").arg(size.width()).arg(size.height()));
        if (isUnset(size))
            size = FProjectParams.FDefaultPageSize;
        if (isUnset(size) || size.width() < 0 || size.height() < 0)
            size = viewport()->size();
        const QSize stored = isUnset(pageDoc->PageSize()) ? QSize(0, 0) : pageDoc->PageSize();
        // The page's own size, else what its platform and the device frame give (the root group follows).
        ApplyPageSize(QSizeF(stored), QSizeF(size));
        FPageScale = QSizeF(1, 1);
        if (!FIsPreview) {
            const double w = std::nearbyint(FContent->Size().width()), h = std::nearbyint(FContent->Size().height());
            FPageScale = QSizeF(w != 0 && stored.width() != 0 ? w / stored.width() : 1.0,
                                h != 0 && stored.height() != 0 ? h / stored.height() : 1.0);
        }
        // The page's components are noted as its own: an undo back to a state of
        // it read before finds how that state was stored, once another page was shown too.
        ZvStoredElement::SetPage(FRootGroup, QStringLiteral("%1/%2").arg(quintptr(FDocument)).arg(APage->ID()));
        FRootGroup->SetIsStopZOrdeChangedNotify(true);
        QList<TZorvComponent *> result;
        try {
            TBulkSceneChange bulk(FScene);
            if (FIsPreview && !PreviewPlaysPageAsStored(APage)) {
                std::unique_ptr<pugi::xml_document> copy = BuildZizazeXml(APage);
                FRootGroup->CreateComItemsByXMLNode(XmlFindChild(copy->document_element(), "controls"), &result,
                                                    QPointF(), zmForceEqual);
            } else {
                // Built straight from the page's own XML, numbering it in place
                // as it is read (a page loaded before changes nothing): reading a
                // component never changes the element it reads, and what a kind
                // keeps for later it copies. A page that fails to build, and a
                // page a preview plays, get their old numbers back: the document
                // stays exactly as stored.
                TZOrderRestore restore;
                try {
                    FRootGroup->CreateComItemsByPageXML(pageDoc->ControlsData(), &result, restore);
                } catch (...) {
                    restore.Restore();
                    throw;
                }
                if (FIsPreview)
                    restore.Restore();
                else
                    ZvStoredElement::NoteRead(FRootGroup, *pageDoc);
            }
        } catch (...) {
            FRootGroup->SetIsStopZOrdeChangedNotify(false);
            throw;
        }
        FRootGroup->SetIsStopZOrdeChangedNotify(false);
        ClearMasterChildTargets();
        if (!FIsPreview) {
            // The good build's bookkeeping, written only now.
            if (isUnset(pageDoc->DefaultPageSize()) && !isUnset(FProjectParams.FDefaultPageSize))
                pageDoc->SetDefaultPageSize(FProjectParams.FDefaultPageSize);
            if (stored == QSize(0, 0))
                pageDoc->SetPageSize(QSize(int(std::nearbyint(FContent->Size().width())),
                                           int(std::nearbyint(FContent->Size().height()))));
            if (pageDoc->MobilePageRatio() == 0)
                pageDoc->SetMobilePageRatio(FProjectParams.PageRatio);
        }
        // Kept for the page's writes: an edit undone brings the count's absence back.
        FRootGroup->setData(kReadWithoutCountKey, pageDoc->ControlsData().attribute("controlCount")
                                                      ? QVariant()
                                                      : QVariant(XmlNodeToBytes(pageDoc->ControlsData())));
        FUndoManager->SetPageID(APage->ID());
        FRootGroup->SetIsPreviewTree(FIsPreview);
        setVisible(true);
        if (OnAfterPageLoad)
            OnAfterPageLoad(this, APage);
    } catch (const std::exception &e) {
        setVisible(false);
        TZorvLogger::Submit(QStringLiteral("TZorvPageWorker.Load"));
        WriteLog(QStringLiteral("TZorvPageWorker.Load: %1").arg(QString::fromUtf8(e.what())));
        // Unloaded without saving: the partial tree must not be written over the page.
        Clear(false, false);
        throw EWorkerLoadPageException(QStringLiteral("Parse page XML data error!"));
    }
    if (!FIsPreview && PosValue() != APage->LastPagePosition()) {
        SetPosValue(APage->LastPagePosition());
        const QSizeF s = FContent->Size();
        if (OnContentSizeChanged)
            OnContentSizeChanged(this, float(s.width()), float(s.height()), float(s.width()), float(s.height()));
    }
    NoteCanvasStored(*this);
}

// ---- saving ----------------------------------------------------------------------------

bool TZorvPageWorker::SavePageComsData(bool AEndGroupEdit)
{
    if (!FCurrentPage || FIsPreview)
        return false;
    if (AEndGroupEdit) {
        QList<TZorvGroup *> ended;
        for (TZorvGroup *g = FActiveGroup; g && g != FRootGroup; g = qobject_cast<TZorvGroup *>(g->ParentGroup())) {
            g->SetIsEditing(false);
            ended << g;
        }
        FActiveGroup = FRootGroup;
        // A master instance edited in place keeps its edit in its master page,
        // as leaving it does; its page holds only the reference.
        for (TZorvGroup *g : std::as_const(ended)) {
            WriteEditedMaster(*this, g);
            ForgetMasterEntered(g);
        }
    }
    TZorvPageDocument *pageDoc = FCurrentPage->PageDocument();
    // Written into a scratch node first: a component that fails to write
    // itself leaves the stored page whole.
    pugi::xml_document scratch;
    pugi::xml_node controls = scratch.append_child("controls");
    // In the page's own order (popups are shown on top, but stored where the page
    // held them), each numbered by its place.
    ZvStoredElement::TPageWriteBack asStored(FRootGroup);
    int z = 0;
    for (TZorvComponent *c : FRootGroup->ItemsInStoredOrder()) {
        pugi::xml_node node = controls.append_child("control");
        asStored.Write(c, node);
        XmlSetAttrInt(node, "zOrder", z++);
    }
    XmlSetAttrInt(controls, "controlCount", FRootGroup->GetComCount());
    // Writing back what the page already holds changes nothing: a preview, a page switch
    // or a look must not leave the page (and the project) asking to be saved.
    // A page stored without the count (made by hand, or older) keeps it left out
    // for as long as its components are as stored, an edit undone too.
    if (const QByteArray readAs = FRootGroup->data(kReadWithoutCountKey).toByteArray(); !readAs.isEmpty()) {
        controls.remove_attribute("controlCount");
        const pugi::xml_node held = pageDoc->ControlsData();
        if (XmlNodeToBytes(controls) != readAs && (held.attribute("controlCount") || !XmlSameNodes(held, controls)))
            XmlSetAttrInt(controls, "controlCount", FRootGroup->GetComCount());
    }
    // Identical (every node, left-out ones too) is the stricter of the two comparisons and
    // the common case of a write-back: when it holds, the page is the same without the
    // second walk over the whole page.
    const bool identical = XmlIdenticalNodes(pageDoc->ControlsData(), controls);
    const bool same = identical || XmlSameNodes(pageDoc->ControlsData(), controls);
    FCurrentPage->BeforeUpdateData();
    try {
        // The page as it holds it already stays at its revision: its reads keep
        // sharing its elements, and a page read again finds it as read.
        if (!identical) {
            pageDoc->NoteXmlChange();
            XmlCopyNode(pageDoc->ControlsData(), controls);
        }
    } catch (...) {
        FCurrentPage->AfterUpdateData();
        throw;
    }
    FCurrentPage->AfterUpdateData();
    // A page undone back to its last save holds what the file holds, whatever an
    // earlier write-back left in it.
    const TUndoPage *history = FUndoManager->CurrentPage();
    const bool asSaved = FHistoryRanSinceLoad && !FCurrentPage->IsModified() && !FCurrentPage->IsSpecialModified() &&
                         history && history->ID() == FCurrentPage->ID() && history->IsAtSavePoint();
    if (!same && !asSaved)
        FCurrentPage->SetIsModified(true);
    NoteCanvasStored(*this);
    return true;
}

void TZorvPageWorker::SetIsPreview(bool AValue)
{
    if (AValue != FIsPreview) {
        FIsPreview = AValue;
        if (AValue) {
            // Typing and group edits end before the page runs; nothing stays selected.
            if (ITextInputer *t = WorkerTextInputer(*this); t && t->IsVisible())
                HideTextInputer(*this, *t, ticCommit);
            EndEditAllGroup();
            if (FActiveGroup)
                FActiveGroup->SelNone(true);
            if (FSelFrame)
                FSelFrame->HideFrame();
        } else {
            SetIsDisplayCommentComs(true);
            if (FSelFrame)
                FSelFrame->Refresh();
        }
        if (auto *shell = dynamic_cast<TZorvShellFrame *>(FShellFrame))
            shell->SetIsPreview(AValue);
        if (FRootGroup)
            FRootGroup->SetIsPreviewTree(AValue);
    }
    setFocus();
}
