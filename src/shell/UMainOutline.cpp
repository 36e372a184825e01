/*
 * Builds the outline pane under the property panel, sizes it and keeps it filled from the page
 * editor. The constructor moves the window's existing panels into a vertical splitter and lays a
 * clickable header over the tree's title. A header click changes the tree's expand state, and the
 * tree's callback turns that state into splitter sizes, icons and hints. The state and the pane's
 * share of the height live in the application's main view options, so a panel resize can work the
 * height out again. AttachEditor hooks the worker's page load handlers to clear and reload the
 * tree.
 */
#include "UMainOutline.h"

#include "FormMain.h"

#include <components/UZorvGroup.h>
#include <controls/VaskAction.h>
#include <document/UZorvTypes.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation_ui/UZorvHints.h>
#include <panels/UOutlineTree.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

/** The outline's header: what is left of it when it is hidden. */
constexpr int HeaderHeight = 24;
/** Room the property panel keeps above a maximised outline. */
constexpr int KeptAbove = 56;
/** The least height of the normal state while the stored share is the default one. */
constexpr int DefaultNormalHeight = 200;

} // namespace

TMainOutline::TMainOutline(TFrm_Main &AWindow) : QObject(&AWindow), FWindow(AWindow)
{
    // TFrm_Main::Outline() finds this object by this name among the window's direct children, so
    // the name and the parent must both stay as they are.
    setObjectName(QStringLiteral("MainOutline"));
    QWidget *panel = FWindow.Lay_RightPanel;
    // The right panel must already have a QVBoxLayout, because the result is used below without a
    // check.
    auto *column = qobject_cast<QVBoxLayout *>(panel->layout());
    // The property panel (or help) above, the outline below, one splitter between them.
    Splitter_OutlineTree = new QSplitter(Qt::Vertical, panel);
    Splitter_OutlineTree->setObjectName(QStringLiteral("Splitter_OutlineTree"));
    // Dragging the handle cannot fold a pane away; the outline stops at its minimum height, the
    // header's 24 pixels.
    Splitter_OutlineTree->setChildrenCollapsible(false);
    Splitter_OutlineTree->setHandleWidth(4);
    auto *top = new QWidget(Splitter_OutlineTree);
    top->setObjectName(QStringLiteral("Lay_RightTop"));
    auto *topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(0, 0, 0, 0);
    topColumn->setSpacing(0);
    // Both panels share the upper pane with equal stretch, so whichever is shown alone fills it.
    for (QWidget *w : {FWindow.Pnl_Right, FWindow.Pnl_Help}) {
        column->removeWidget(w);
        topColumn->addWidget(w, 1);
    }
    QWidget *outline = FWindow.Lay_Outline;
    column->removeWidget(outline);
    outline->setMinimumHeight(HeaderHeight);
    // Above the splitter the property panel takes what the outline leaves (the splitter
    // keeps it some room); its stored height no longer holds the outline down.
    if (FWindow.FPropWindow)
        FWindow.FPropWindow->setMinimumHeight(0);
    Splitter_OutlineTree->addWidget(top);
    Splitter_OutlineTree->addWidget(outline);
    Splitter_OutlineTree->setStretchFactor(0, 1);
    Splitter_OutlineTree->setStretchFactor(1, 0);
    column->addWidget(Splitter_OutlineTree, 1);

    auto *place = new QVBoxLayout(outline);
    place->setContentsMargins(0, 0, 0, 0);
    FOutlineTree = new TOutlineTreeView(outline);
    FOutlineTree->setObjectName(QStringLiteral("FOutlineTree"));
    place->addWidget(FOutlineTree);
    auto across = [this](const char *AName) {
        return qobject_cast<TAcrossAction *>(FWindow.Action(QString::fromLatin1(AName)));
    };
    // The window's action table must be filled before this constructor runs. A name that yields no
    // TAcrossAction leaves a null pointer in the tree.
    FOutlineTree->CopyAction = across("Act_CopyCom");
    FOutlineTree->CopyImgAction = across("Act_CopyComToBitmap");
    FOutlineTree->CutAction = across("Act_CutCom");
    FOutlineTree->CloneAction = across("Act_CloneCom");
    FOutlineTree->PasteAction = across("Act_PasteCom");
    FOutlineTree->DelAction = across("Act_DeleteCom");
    FOutlineTree->ForwardAction = across("Act_MoveUpLayer");
    FOutlineTree->BackWardAction = across("Act_MoveDownLayer");
    FOutlineTree->LockAction = across("Act_LockCom");
    FOutlineTree->UnLockAction = across("Act_UnLockCom");
    FOutlineTree->BindAction();

    // The header's click area lies over the tree's title, up to its own expand icon.
    Rect_LayoutRight = new QWidget(outline);
    Rect_LayoutRight->setObjectName(QStringLiteral("Rect_LayoutRight"));
    Rect_LayoutRight->setCursor(Qt::PointingHandCursor);
    auto *pictures = new QHBoxLayout(Rect_LayoutRight);
    pictures->setContentsMargins(0, 0, 4, 0);
    pictures->addStretch(1);
    Img_Max = new QLabel(QStringLiteral("\u25BE"), Rect_LayoutRight);
    Img_Max->setObjectName(QStringLiteral("Img_Max"));
    Img_Restore = new QLabel(QStringLiteral("\u25B4"), Rect_LayoutRight);
    Img_Restore->setObjectName(QStringLiteral("Img_Restore"));
    pictures->addWidget(Img_Max);
    pictures->addWidget(Img_Restore);
    // The header is watched for clicks, the outline for width changes that move the header, and
    // the right panel for height changes that resize the outline.
    Rect_LayoutRight->installEventFilter(this);
    outline->installEventFilter(this);
    panel->installEventFilter(this);
    PlaceHeader();

    // Set before the stored state is applied at the end of the constructor, so a change reported
    // then already sizes the pane.
    FOutlineTree->OnExpandChanged = [this](TLibsExpandState AValue) { SetOutlineExpandState(AValue); };
    // A drag stores the outline's share of the panel: 240 of 800 pixels gives 0.3, which becomes
    // 300 when the panel grows to 1000. It also ends the default height, so the 200 pixel floor no
    // longer applies. FApplying keeps sizes set by code from being stored as a drag, and the
    // height test prevents a division by zero.
    connect(Splitter_OutlineTree, &QSplitter::splitterMoved, this, [this](int, int) {
        if (FApplying || FWindow.Lay_RightPanel->height() <= 0)
            return;
        TMainLayoutData *o = GetAppOption()->MainView();
        o->OutlinePanelHeightRadio = float(FWindow.Lay_Outline->height()) / float(FWindow.Lay_RightPanel->height());
        o->OutlinePanelUseDefaultHeight = false;
    });
    FOutlineTree->SetExpandState(GetAppOption()->MainView()->OutlinePanelExpandState);
}

TMainOutline::~TMainOutline() = default;

// Works from its arguments alone. With a panel of 600 and a share of 0.25, the normal state gives
// 150, raised to 200 while the default height is in use. The maximised state asks for 600 and is
// cut to 540, and the minimised one asks for 0 and gets 24.
int TMainOutline::OutlineHeightFor(TLibsExpandState AState, int APanelHeight, float ARatio, bool AUseDefault)
{
    int h = 0;
    switch (AState) {
    case esMax: h = APanelHeight; break;
    case esMin: h = 0; break;
    case esNormal:
        h = int(std::lround(double(ARatio) * APanelHeight));
        if (AUseDefault)
            h = std::max(h, DefaultNormalHeight);
        break;
    }
    // The splitter's limits: the header at least, the property panel's room kept.
    const int most = std::max(HeaderHeight, APanelHeight - 4 - KeptAbove);
    // The upper limit is never below the header height, which std::clamp needs: a panel of 70
    // would leave 10, so both limits become 24.
    return std::clamp(h, HeaderHeight, most);
}

void TMainOutline::SetOutlineExpandState(TLibsExpandState AValue)
{
    TMainLayoutData *o = GetAppOption()->MainView();
    const int panel = Splitter_OutlineTree->height();
    const int h = OutlineHeightFor(AValue, FWindow.Lay_RightPanel->height(), o->OutlinePanelHeightRadio,
                                   o->OutlinePanelUseDefaultHeight);
    FApplying = true;
    // Sizes follow the order in which the panes were added, property side first. A splitter of 600
    // with an outline of 200 leaves 396 above the 4 pixel handle.
    Splitter_OutlineTree->setSizes({std::max(0, panel - h - Splitter_OutlineTree->handleWidth()), h});
    FApplying = false;
    // Hidden, the outline keeps its title only (its rows would squeeze the title otherwise).
    FOutlineTree->ScrollArea()->setVisible(AValue != esMin);
    // The restore picture shows only when minimised and the maximise picture only in the normal
    // state; when maximised, both are hidden.
    Img_Restore->setVisible(AValue == esMin);
    Img_Max->setVisible(AValue == esNormal);
    ApplyHints(AValue);
    o->OutlinePanelExpandState = AValue;
}

void TMainOutline::ApplyHints(TLibsExpandState AValue)
{
    THintManager *hints = GetHintManager();
    if (!hints)
        return;
    if (AValue == esNormal) {
        hints->SetHint(Rect_LayoutRight, MessageTable[msgMaximize]);
        hints->SetHint(FOutlineTree->ExpandIcon(), MessageTable[msgMaximize]);
    } else {
        hints->SetHint(Rect_LayoutRight, MessageTable[msgRestore]);
        // When minimised, the expand icon keeps the hint it had before.
        if (AValue == esMax)
            hints->SetHint(FOutlineTree->ExpandIcon(), MessageTable[msgRestore]);
    }
}

void TMainOutline::Lay_RightPanelResize()
{
    const int panel = FWindow.Lay_RightPanel->height();
    // The maximum is renewed before the sizes are applied, since an old, smaller one would hold
    // the outline down after the panel grows. It uses the same limit as OutlineHeightFor: 540 for
    // a panel of 600.
    FWindow.Lay_Outline->setMaximumHeight(std::max(HeaderHeight, panel - Splitter_OutlineTree->handleWidth() - KeptAbove));
    FWindow.Lay_Outline->setMinimumHeight(HeaderHeight);
    SetOutlineExpandState(FOutlineTree->ExpandState());
}

void TMainOutline::PlaceHeader()
{
    // Everything of the title but its expand icon (and the icon's margin).
    const int iconRoom = FOutlineTree->ExpandIcon() ? FOutlineTree->ExpandIcon()->width() + 8 : 24;
    // The header is in no layout, so it must be placed again whenever the outline's width changes.
    // With an outline of 300 and an icon of 16 it is 276 wide. Raising it keeps it above the tree,
    // so it receives the clicks.
    Rect_LayoutRight->setGeometry(0, 0, std::max(0, FWindow.Lay_Outline->width() - iconRoom), HeaderHeight);
    Rect_LayoutRight->raise();
}

bool TMainOutline::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // Only a left release inside the header counts, so moving off before letting go cancels the
    // click. A minimised outline goes to normal, and a normal or maximised one is minimised.
    if (AWatched == Rect_LayoutRight && AEvent->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(AEvent)->button() == Qt::LeftButton
        && Rect_LayoutRight->rect().contains(static_cast<QMouseEvent *>(AEvent)->position().toPoint())) {
        FOutlineTree->SetExpandState(FOutlineTree->ExpandState() == esMin ? esNormal : esMin);
        return true;
    }
    // Resize events are acted on but not consumed, so the watched widgets still handle them.
    if (AEvent->type() == QEvent::Resize) {
        if (AWatched == FWindow.Lay_Outline)
            PlaceHeader();
        else if (AWatched == FWindow.Lay_RightPanel)
            Lay_RightPanelResize();
    }
    return QObject::eventFilter(AWatched, AEvent);
}

// Passing null detaches the tree and installs no handlers. Each call wraps the handlers already on
// the worker, so attaching the same worker again adds another layer.
void TMainOutline::AttachEditor(TZorvPageWorker *AWorker)
{
    Clear();
    FWorker = AWorker;
    FOutlineTree->SetPageWorker(AWorker);
    if (!AWorker)
        return;
    // The handlers stay on the worker and may outlive this object; the guarded pointer then turns
    // null and only the earlier handler runs.
    QPointer<TMainOutline> self(this);
    auto loaded = AWorker->OnAfterPageLoad;
    AWorker->OnAfterPageLoad = [self, loaded](TZorvPageWorker *S, TZorvPage *APage) {
        if (loaded)
            loaded(S, APage);
        // The running prototype and the viewer show no outline.
        if (self && !S->GetIsPreview() && !IsPreviewApp && self->FWorker == S)
            self->FOutlineTree->Load(S->RootGroup());
    };
    // The earlier handler runs first, then the old rows are dropped before the page loads. The
    // handler above fills the tree again once loading is done.
    auto before = AWorker->OnBeforePageLoad;
    AWorker->OnBeforePageLoad = [self, before](TZorvPageWorker *S, TZorvPage *APage) {
        if (before)
            before(S, APage);
        if (self && !IsPreviewApp)
            self->FOutlineTree->ForceClearAll();
    };
}

// Empties the tree only. The worker and its handlers stay, so its next page load can fill the tree
// again.
void TMainOutline::Clear()
{
    FOutlineTree->Clear();
}

// ---- the window's side ----------------------------------------------------------------

TMainOutline *TFrm_Main::Outline() const
{
    // Returns null until the outline has been created.
    return findChild<TMainOutline *>(QStringLiteral("MainOutline"), Qt::FindDirectChildrenOnly);
}
