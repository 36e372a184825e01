#include "ULinkBarList.h"

#include "ULinkBarLayout.h"
#include "ULinkDragButtons.h"
#include "UZorvPageWorker.h"
#include "UZorvSelectFrame.h"
#include "UZorvWorkArea.h"

#include <components/UZorvComBase.h>
#include <components/UZorvComInterface.h>
#include <components/UZorvGroup.h>
#include <document/UZorvLinksData.h>
#include <foundation/ZvValueForms.h>

#include <QEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

/** A bar's place over the viewport, rounded and held where a widget's place
 *  may be: a link's area comes from the page as any number (1e15 wide), and a
 *  bar that far away is out of sight either way. */
int WidgetCoord(double AValue)
{
    return std::clamp(RoundHalfEvenToInt(AValue), -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

/**
 * A component takes its default link area from its box when it paints, so a
 * resize moves the area only at the next paint of the viewport. After each such
 * paint the bars are laid out again when the area of the bar's first link is not
 * the one they were placed by.
 */
class TLinkAreaWatcher : public QObject
{
public:
    TLinkAreaWatcher(TZorvLinkBarList *AList, QWidget *AViewport) : QObject(AList), FList(AList)
    {
        AViewport->installEventFilter(this);
    }
    void Placed(const QRectF &AArea) { FPlacedArea = AArea; }

    bool eventFilter(QObject *, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::MouseMove && FList->IsShowLinkDragButtonByMouseMove())
            FList->MouseMovedOverPage();
        if (AEvent->type() == QEvent::Paint && !FPending && FList->BarCom()) {
            FPending = true;
            QMetaObject::invokeMethod(this, [this] { CheckArea(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void CheckArea()
    {
        FPending = false;
        TZorvComponent *c = FList->BarCom();
        if (c && c->Links().Count() > 0 && c->Links().Items(0)->Area().Coords != FPlacedArea)
            FList->RefreshLinkBarsVisibility();
    }

    TZorvLinkBarList *FList;
    QRectF FPlacedArea;
    bool FPending = false;
};

TLinkAreaWatcher *AreaWatcher(const TZorvLinkBarList *AList)
{
    return AList->findChild<TLinkAreaWatcher *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

TZorvLinkBarList::TZorvLinkBarList(TZorvPageWorker *AWorker) : QObject(AWorker), FWorker(AWorker)
{
    new TLinkAreaWatcher(this, FWorker->viewport());
    setObjectName(QStringLiteral("LinkBarList"));
    // Bars are widgets over the viewport: a scroll moves the page under them.
    auto relayout = [this] {
        if (!FBars.isEmpty())
            RefreshLinkBarsVisibility();
    };
    connect(FWorker->horizontalScrollBar(), &QScrollBar::valueChanged, this, relayout);
    connect(FWorker->verticalScrollBar(), &QScrollBar::valueChanged, this, relayout);
    // While the selection frame is dragged the bars hide; when it settles they follow.
    if (TZorvSelectFrame *frame = FWorker->SelectFrame()) {
        auto frameMoved = [this, frame] {
            if (FBars.isEmpty())
                return;
            if (frame->IsMouseDown() || frame->Cloning() || frame->Sizing())
                HideLinkDragButtonbars();
            else
                RefreshLinkBarsVisibility();
        };
        connect(frame, &QGraphicsObject::xChanged, this, frameMoved);
        connect(frame, &QGraphicsObject::yChanged, this, frameMoved);
        // A right or bottom grip changes only the size.
        connect(frame, &TZorvSelectFrame::SizeChanged, this, frameMoved);
        // Working on the selection puts the target page's thumbnail away.
        connect(frame, &TZorvSelectFrame::MousePressed, this, &TZorvLinkBarList::HideLinkTargetPagePanel);
    }
    // The page goes away with its components: so do their bars.
    FClearSubscription = TMessageSubscription(TMessageManager::DefaultManager().Subscribe<TClearPageWorkerMessage>(
        [this](const void *ASender, TClearPageWorkerMessage &) {
            if (ASender == static_cast<const void *>(FWorker))
                RemoveLinkDragButtonbars();
        }));
}

TZorvLinkBarList::~TZorvLinkBarList()
{
    for (const QPointer<TZorvLinkDragButtonBar> &b : FBars)
        delete b.data();
    delete FThumbPanel.data();
}

void TZorvLinkBarList::ShowLinkTargetPageThumbPanel(TZorvPage *ATargetPage, QPointF APos)
{
    if (!ATargetPage)
        return;
    if (!FThumbPanel)
        FThumbPanel = new TZorvLinkTargetPageThumbPanel(FWorker->window());
    FThumbPanel->ShowPage(ATargetPage, APos);
}

void TZorvLinkBarList::HideLinkTargetPagePanel()
{
    if (!FThumbPanel)
        return;
    FOldPageThumbTargetPage = FThumbPanel->TargetPage();
    FOldPageThumbPos = FThumbPanel->pos();
    FThumbPanel->HidePanel();
}

TZorvLinkTargetPageThumbPanel *TZorvLinkBarList::ThumbPanel() const
{
    return FThumbPanel.data();
}

TZorvPage *TZorvLinkBarList::OldPageThumbTargetPage() const
{
    return FOldPageThumbTargetPage.data();
}

QList<TZorvLinkDragButtonBar *> TZorvLinkBarList::Bars() const
{
    QList<TZorvLinkDragButtonBar *> out;
    for (const QPointer<TZorvLinkDragButtonBar> &b : FBars)
        if (b)
            out.append(b.data());
    return out;
}

TZorvComponent *TZorvLinkBarList::SingleSelected() const
{
    TZorvGroup *g = FWorker->ActiveGroup();
    return g ? g->GetSelOneItem() : nullptr;
}

bool TZorvLinkBarList::AreAllLinkBarsLinked() const
{
    for (const QPointer<TZorvLinkDragButtonBar> &b : FBars)
        if (!b || (!b->Link() && !FLinkPending))
            return false;
    return true;
}

void TZorvLinkBarList::CreateLinkBars()
{
    // Bars of another selection are shown at once.
    FIsShowLinkDragButtonByMouseMove = false;
    RemoveLinkDragButtonbars();
    TZorvComponent *c = SingleSelected();
    if (!c || FWorker->GetIsPreview())
        return;
    const TZorvLinks &links = c->Links();
    const TInteractiveEntries &entries = c->InteractiveEntries();
    // A component read from an older page without links gets the bar of a new one.
    FLinkPending = links.Count() == 0 && c->IsSupportSetAsSource();
    const int count = FLinkPending ? 1 : links.Count();
    for (int i = 0; i < count; ++i) {
        auto *bar = new TZorvLinkDragButtonBar(FWorker->viewport(), FWorker->CurrentPage());
        bar->hide();
        bar->SetLink(FLinkPending ? nullptr : links.Items(i));
        bar->SetInteractiveEntry(i < entries.Count() ? entries.Items(i) : nullptr);
        FBars.append(bar);
    }
    FBarCom = c;
    if (FBars.isEmpty())
        return;
    ResetLinkDragButtonbars(false);
    RefreshLinkBarsVisibility();
    if (OnBarsCreated)
        OnBarsCreated(c, Bars());
}

void TZorvLinkBarList::SelectionChanged()
{
    HideLinkTargetPagePanel();
    TZorvComponent *c = SingleSelected();
    if (c && c == FBarCom && c->Links().Count() == FBars.size() && AreAllLinkBarsLinked())
        RefreshLinkBarsVisibility();
    else if (c || !FBars.isEmpty())
        CreateLinkBars();
}

void TZorvLinkBarList::ResetLinkDragButtonbars(bool IsNeedDelay)
{
    TZorvComponent *c = SingleSelected();
    if (!c)
        return;
    FIsAllLinkItemsHoriLayout = ::IsAllLinkItemsHoriLayout(c);
    if (!IsNeedDelay) {
        LayoutLinkBars();
        return;
    }
    if (FDelayPending)
        return;
    FDelayPending = true;
    QTimer::singleShot(1, this, [this] {
        FDelayPending = false;
        RefreshLinkBarsVisibility();
    });
}

void TZorvLinkBarList::LayoutLinkBars()
{
    TZorvComponent *c = SingleSelected();
    if (!c)
        return;
    c->update();
    const TZorvLinks &links = c->Links();
    if (TLinkAreaWatcher *w = AreaWatcher(this); w && links.Count() > 0)
        w->Placed(links.Items(0)->Area().Coords);
    const int n = std::min<int>(FLinkPending ? std::max(1, int(links.Count())) : links.Count(), FBars.size());
    const double s = FWorker->ScaleValue();
    // The component's place and the visible area in the viewport's pixels.
    const QPointF comTopLeft =
        MapWorkPoint(FWorker, c->mapToScene(QPointF(0, 0)), TZorvCoordSpace::Scene, TZorvCoordSpace::Viewport);
    const QRectF visible(QPointF(0, 0), QSizeF(FWorker->viewport()->size()));
    for (int i = 0; i < n; ++i) {
        TZorvLinkDragButtonBar *bar = FBars[i];
        if (!bar)
            continue;
        // None while the link is still to be made: it would cover the component.
        TZorvLink *link = i < links.Count() ? links.Items(i) : nullptr;
        bar->SetIsVertLayout(FIsAllLinkItemsHoriLayout);
        bar->DragBtn()->update(); // the link or its entry may have changed
        bar->setVisible((!link || link->Enabled) && !FIsShowLinkDragButtonByMouseMove);
        TLinkBarPlacementInput in;
        in.LinkArea = link ? link->Area().Coords : c->LocalRect();
        in.ComSize = QSizeF(c->Width(), c->Height());
        in.ComAbsTopLeft = comTopLeft;
        in.VisibleClientRect = visible;
        in.BarSize = QSizeF(bar->width(), bar->height());
        in.Scale = QPointF(s, s);
        in.LinkCount = std::max(1, int(links.Count()));
        in.IsRow = FIsAllLinkItemsHoriLayout;
        in.HasAssistToolbar = dynamic_cast<IAssistToolbarCom *>(c) != nullptr;
        in.IsTopActionBar = c->inherits("TZorvTopActionBar");
        if (auto *top = dynamic_cast<IInvalidDragButtonOverTopRule *>(c))
            in.TopRuleInvalid = top->IsInvalidDragButtonOverTop();
        if (auto *right = dynamic_cast<IInvalidDragButtonOverRightRule *>(c))
            in.RightRuleInvalid = right->IsInvalidDragButtonOverRight();
        const TLinkBarPlacement place = PlaceLinkBar(in);
        bar->SetScale(place.BarScale.x(), place.BarScale.y());
        bar->SetComPos(place.Pos);
        bar->SetIsCanShow(place.IsCanShow);
        const QPointF vp =
            MapWorkPoint(FWorker, c->mapToScene(place.Pos), TZorvCoordSpace::Scene, TZorvCoordSpace::Viewport);
        bar->move(WidgetCoord(vp.x()), WidgetCoord(vp.y()));
    }
}

void TZorvLinkBarList::RefreshLinkBarsVisibility()
{
    if (!AreAllLinkBarsLinked()) {
        // A link went away with its component: its bar goes too.
        if (!FBars.isEmpty() && !FBarCom)
            RemoveLinkDragButtonbars();
        return;
    }
    TZorvComponent *c = SingleSelected();
    if (!c || FBars.isEmpty() || c != FBarCom)
        return;
    LayoutLinkBars();
    const bool isMaster = c->inherits("TZorvMaster");
    for (const QPointer<TZorvLinkDragButtonBar> &b : FBars) {
        const bool show = b->IsCanShow() && (!b->Link() || b->Link()->Enabled) && !isMaster && !FIsShowLinkDragButtonByMouseMove;
        b->setVisible(show);
        if (show)
            b->raise();
    }
}

void TZorvLinkBarList::HideLinkDragButtonbars()
{
    if (FBars.isEmpty() || !FBars.first() || !FBars.first()->isVisible())
        return;
    FWorker->viewport()->update();
    for (const QPointer<TZorvLinkDragButtonBar> &b : FBars)
        if (b)
            b->hide();
}

void TZorvLinkBarList::HideLinkDragButtonbarsUntilMouseMove()
{
    FIsShowLinkDragButtonByMouseMove = true;
    HideLinkDragButtonbars();
}

void TZorvLinkBarList::MouseMovedOverPage()
{
    FIsShowLinkDragButtonByMouseMove = false;
    RefreshLinkBarsVisibility();
}

void TZorvLinkBarList::RemoveLinkDragButtonbars()
{
    for (const QPointer<TZorvLinkDragButtonBar> &b : FBars)
        if (b) {
            b->hide();
            // A bar's handle may be the widget whose press is being handled.
            b->deleteLater();
        }
    FBars.clear();
    FBarCom = nullptr;
}

TZorvLinkBarList &LinkBarList(TZorvPageWorker &AWorker)
{
    if (TZorvLinkBarList *l = FindLinkBarList(AWorker))
        return *l;
    return *new TZorvLinkBarList(&AWorker);
}

TZorvLinkBarList *FindLinkBarList(const TZorvPageWorker &AWorker)
{
    return AWorker.findChild<TZorvLinkBarList *>(QStringLiteral("LinkBarList"), Qt::FindDirectChildrenOnly);
}
