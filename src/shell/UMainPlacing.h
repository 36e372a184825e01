#pragma once

// How components reach the open page from outside the editor: a catalogue
// entry placed by double click or key, an item of the program's own lists
// dragged onto the page, and the clipboard pasted (image files, a bitmap,
// text, or a component sheet). Each placement is one undo step and ends with
// the new components selected.

#include <components/ULibItems.h>
#include <controls/UZorvForm.h>

#include <QPointF>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class QListWidget;
class QListWidgetItem;
class TFrm_Main;
class TZorvComponent;
class TZorvPageWorker;

/** The most image files one paste takes. */
constexpr int MaxPasteImageCount = 5;
/** The most characters a pasted text keeps. */
constexpr int MaxPasteTextLength = 5120;

/**
 * The window's placing operations. They act on the window's editor and do
 * nothing without one; a page that failed to load shows the page error.
 */
class TMainPlacing
{
public:
    explicit TMainPlacing(TFrm_Main &AWindow) : FWindow(AWindow) {}

    /** One component of the type in the active group at the point (grid-snapped when
     *  snapping is on); nil without an editor or on a locked page. */
    TZorvComponent *CreateComAt(const QString &ATypeID, QPointF APoint, bool AAddUndo);
    /** A catalogue entry placed by the user: at the visible corner of the page, or at
     *  (AX, AY); with an icon asset the icon shows it. One undo step, selected alone. */
    TZorvComponent *PlaceCatalogueCom(const QString &ATypeID, bool AAtViewCorner, const TLibIconAsset *AAsset,
                                      double AX, double AY);
    /** Whether a dragged object may be dropped on the page (copy). */
    bool AcceptsDrag(const TDragObject &AData) const;
    /** Drops a list item at a point of the editor's viewport. */
    void DropAt(const TDragObject &AData, QPointF AViewportPoint);
    /** Pastes the clipboard: (0, 0) is the paste key (mouse position or copied place),
     *  another point the place the pop-up menu was opened, in the active group. */
    void PasteAt(QPointF APoint);
    /** Places the shown user-library component stored in that file at the point of the active
     *  group, its pictures with it; raises EHalvikError when the file is gone. */
    void ImportUserLibCom(const QString &AFileName, QPointF APoint);
    /** The same for a library entry's XML, upgraded to the page format with that mode. */
    void ImportUserLibXml(const QString &AXml, int AUpgradeMode, QPointF APoint);

    /** The active group's selection drawn at 100 % into a PNG file the user picks; false
     *  when nothing was written (nothing selected, cancelled or failed). */
    bool SaveSelectionAsPng(QWidget *AParent);

    /** Whether the list is one of the catalogue's (the basic list and the drawers' lists). */
    std::function<bool(const QListWidget *)> IsCatalogueList;
    /** Fills in the file of an icon whose list item carries its ID only. */
    std::function<void(TLibIconAsset &)> ResolveIcon;
    /** An icon was used: the icon library records it among the recent ones. */
    std::function<void(const TLibIconAsset &)> OnIconUsed;
    /** What the user sees of the page (of the group edited, when one is), in the active
     *  group's coordinates; the whole page (group) when none of it is in view. */
    QRectF VisiblePlacingArea() const;

private:
    TZorvPageWorker *Worker() const;
    bool PageLocked() const;
    bool CheckPageShown() const;
    QPointF InsertionPoint(QPointF APoint) const;
    void ApplyIcon(TZorvComponent *ACom, const TLibIconAsset &AAsset);
    /** ARefused (when given) counts the picture files that gave no picture to place: they
     *  are named in a toast that says why. */
    int PasteImageFiles(QPointF APoint, QList<TZorvComponent *> &AList, int *ARefused = nullptr);
    TZorvComponent *PasteBitmap(QPointF APoint);
    TZorvComponent *PasteText(QPointF APoint);
    void PasteComponents(QPointF APoint);
    void AddUndo(const QList<TZorvComponent *> &AComs);

    /** Where the next catalogue entry placed at the view's corner goes: a step on down the
     *  diagonal from the corner past every place a component of its group already holds, so
     *  that several in a row do not hide one another, back at the corner when the step would
     *  leave the part of the page in view (AArea). */
    QPointF NextCornerPlace(TZorvComponent *ACom, QPointF ACorner, const QRectF &AArea) const;

    TFrm_Main &FWindow;
};

/**
 * The drop target over the editor's viewport: it takes no mouse input of its
 * own; the window hands it the drags of its lists while the pointer is over
 * the page (TFrm_Main::ControlAtScreenPoint).
 */
class TPageDropTarget : public QWidget, public IZorvDragTarget
{
    Q_OBJECT
public:
    TPageDropTarget(TMainPlacing &APlacing, QWidget *AViewport);
    void DragOver(const TDragObject &AData, const QPointF &APoint, TDragOperation &AOperation) override;
    void DragLeave() override {}
    void DragDrop(const TDragObject &AData, const QPointF &APoint) override;
    /** Marks the page while a library item is held; the mouse passes either way. */
    void SetShown(bool AValue);
    bool IsShown() const { return FShown; }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;
    void moveEvent(QMoveEvent *AEvent) override;

private:
    TMainPlacing &FPlacing;
    bool FShown = false;
};
