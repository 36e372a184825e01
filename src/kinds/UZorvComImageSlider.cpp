/*
 * Plays pictures as slides on one rectangle, with dots and arrows drawn over them in preview.
 * Entering preview builds the indicator and starts a one-shot tick; the tick picks the next slide
 * and runs the switch as an interaction, and the end of that interaction sets the new index and
 * schedules the following tick. The indicator gets the mouse through the scene's input dispatcher,
 * turns releases on dots or arrows and swipes into an index, and hands other presses to the
 * component underneath. A generation counter makes ticks scheduled before a pause harmless. A
 * slider nested in another stack panel plays only while the outer panel shows its slide.
 */
#include "UZorvComImageSlider.h"

#include "FormMultiImgSelect.h"
#include "UZorvComScrollView.h"
#include "UZorvKindRegistry.h"
#include "UZorvKindSupport.h"

#include <components/UZorvComImage.h>
#include <components/UZorvKeptXml.h>
#include <editor/UUndo.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <controls/USysUtilsUi.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const char *const kImageSlider = "ImageSlider";
// Marks the picture inside a slide: NewSlideImage sets this alias and PictureOf searches for it,
// so a picture under another alias is not found.
const QString PictureAlias = QStringLiteral("backgroundImage");
constexpr float DotSize = 16;
// Distance from one dot's start to the next: 16 for the dot and 10 for the gap.
constexpr float DotStep = 26;
constexpr float SkipSize = 48;
constexpr float SliderSwipeTravel = 20;

/** An enumeration value by name; a name that is not one reads as the first value. */
template <typename E>
E ReadAttrEnum(pugi::xml_node AProps, const char *AName, E ADefault)
{
    const pugi::xml_attribute a = AProps.attribute(AName);
    if (!a)
        return ADefault;
    const QMetaEnum e = QMetaEnum::fromType<E>();
    bool ok = false;
    const int v = e.keyToValue(a.value(), &ok);
    return ok ? E(v) : E(e.value(0));
}

// Returns the first item with the picture alias, or null when the slide, its content layer or such
// an item is missing.
TZorvComponent *PictureOf(TZorvScrollView *ASlide)
{
    TZorvScrollViewPanelContent *c = ASlide ? ASlide->ContentLayer() : nullptr;
    if (!c)
        return nullptr;
    for (TZorvComponent *i : c->Items())
        if (i->Alias() == PictureAlias)
            return i;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// indicator

TSliderIndicator::TSliderIndicator(TZorvImageSlider *ASlider) : QGraphicsObject(ASlider), FSlider(ASlider)
{
    setZValue(1000);
    // Qt's own mouse delivery is turned off because input comes through the dispatcher's
    // FrontOverlays list. Without a scene at this point the indicator is not listed there.
    setAcceptedMouseButtons(Qt::NoButton);
    if (TZorvInputDispatcher *d = ASlider->scene() ? TZorvInputDispatcher::Find(ASlider->scene()) : nullptr)
        d->FrontOverlays.append(this);
}

// Takes the indicator off the dispatcher's list, which would otherwise keep a pointer to a deleted
// object.
TSliderIndicator::~TSliderIndicator()
{
    if (TZorvInputDispatcher *d = scene() ? TZorvInputDispatcher::Find(scene()) : nullptr) {
        d->FrontOverlays.removeAll(this);
        // A capture held by the indicator must not outlive it.
        d->ReleaseCapture();
    }
}

// The count is kept as the length of FRects, so the list is resized before Layout asks for that
// many dots. A negative value gives an empty list.
void TSliderIndicator::SetCount(int AValue)
{
    FRects = QList<QRectF>(std::max(0, AValue));
    Layout();
    update();
}

void TSliderIndicator::SetItemIndex(int AValue)
{
    FItemIndex = AValue;
    update();
}

QRectF TSliderIndicator::boundingRect() const
{
    return FSlider->LocalRect();
}

// Takes fresh dot rectangles from the slider and refreshes an arrow's rectangle while that arrow
// is shown. When the indicators run up and down the geometry has no arrows, so both rectangles are
// cleared and can no longer be hit.
void TSliderIndicator::Layout()
{
    const TSliderIndicatorGeometry g = FSlider->IndicatorGeometry(Count());
    FRects = g.Dots;
    // An arrow's rectangle comes with its first showing and stays.
    if (FShowLeftSkip)
        FBackRect = g.Back;
    if (FShowRightSkip)
        FNextRect = g.Next;
    if (g.Back.isEmpty())
        FBackRect = FNextRect = QRectF();
}

void TSliderIndicator::paint(QPainter *APainter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // Laid out again at each paint, so a change of the slider's size or indicator direction also
    // moves the rectangles used for hit testing.
    Layout();
    FSlider->PaintIndicator(*APainter, Count(), FItemIndex, FShowLeftSkip && !FBackRect.isEmpty(),
                            FShowRightSkip && !FNextRect.isEmpty());
}

// Claims the whole slider rectangle, not just dots and arrows, because swipes may start anywhere
// on it. What is not meant for the indicator is passed on by TargetMouseDown and TargetMouseUp.
bool TSliderIndicator::TargetHitTest(const QPointF &AScenePos) const
{
    return isVisible() && FSlider->IsShow() && FSlider->LocalRect().contains(mapFromScene(AScenePos));
}

// Finds who should get a press that is not on a dot or arrow. The component the dispatcher reports
// is taken if walking up its parents reaches the visible slide; otherwise the slide's picture
// stands in, which may be null.
TZorvComponent *TSliderIndicator::PassTarget(const QPointF &AScenePos) const
{
    TZorvScrollView *slide = FSlider->VisibleItem();
    if (!slide)
        return nullptr;
    TZorvInputDispatcher *d = TZorvInputDispatcher::Find(scene());
    TZorvComponent *hit = d ? d->ComponentAt(AScenePos) : nullptr;
    for (TZorvComponent *c = hit; c; c = qobject_cast<TZorvComponent *>(c->ParentGroup()))
        if (c == slide && hit != FSlider)
            return hit;
    return PictureOf(slide);
}

void TSliderIndicator::TargetMouseDown(TMouseButton AButton, TShiftState AShift, const QPointF &AScenePos)
{
    if (AButton != mbLeft)
        return;
    const QPointF p = mapFromScene(AScenePos);
    bool onPart = FBackRect.contains(p) || FNextRect.contains(p);
    for (const QRectF &r : FRects)
        onPart = onPart || r.contains(p);
    // A press beside the dots and arrows may become a swipe or a plain click, which is not known
    // until release. It is therefore passed to the component below at once, and that component is
    // remembered for the matching release.
    FGesture = !onPart;
    FDownPos = p;
    FPassedTo = nullptr;
    if (FGesture)
        if (TZorvComponent *c = PassTarget(AScenePos)) {
            FPassedTo = c;
            const QPointF local = c->mapFromScene(AScenePos);
            c->MouseDown(AButton, AShift, float(local.x()), float(local.y()));
        }
}

void TSliderIndicator::TargetMouseMove(TShiftState AShift, const QPointF &AScenePos)
{
    // With the left button held the arrows stay as they are, so they do not appear or vanish
    // during a swipe.
    if (AShift.testFlag(ssLeft))
        return;
    const QPointF p = mapFromScene(AScenePos);
    // The arrow zones are full-height strips at the sides: on a slider 400 wide, x below 48 shows
    // the left arrow and x above 352 the right one. Where the strips overlap on a narrow slider,
    // the left one wins.
    FShowLeftSkip = p.x() < SkipSize;
    FShowRightSkip = !FShowLeftSkip && p.x() > FSlider->Width() - SkipSize;
    Layout();
    update();
}

// Also ends a swipe in progress: a release that still arrives is judged by where it lands, not by
// its travel.
void TSliderIndicator::TargetMouseLeave()
{
    FShowLeftSkip = FShowRightSkip = false;
    FGesture = false;
    update();
}

// Works out the chosen slide from a swipe, an arrow or a dot. A choice goes to OnIndexChange;
// without one, the release goes to the component that got the press.
void TSliderIndicator::TargetMouseUp(TMouseButton AButton, TShiftState AShift, const QPointF &AScenePos)
{
    if (AButton != mbLeft)
        return;
    const QPointF p = mapFromScene(AScenePos);
    const int current = FSlider->GetItemIndex();
    const int last = FSlider->ItemCount() - 1;
    int chosen = -1;
    if (FGesture) {
        FGesture = false;
        // Travel must exceed 20 to count. With three slides and the second current, a travel of
        // -35 chooses index 2; the same swipe on the last slide gives min(2, 3) = 2, the current
        // index, which DoIndicatorIndexChange ignores.
        const qreal travel = p.x() - FDownPos.x();
        // Swipes never wrap: only the timer goes round.
        if (travel > SliderSwipeTravel)
            chosen = std::max(0, current - 1);
        else if (travel < -SliderSwipeTravel)
            chosen = std::min(last, current + 1);
    } else if (FBackRect.contains(p)) {
        chosen = std::max(0, current - 1);
    } else if (FNextRect.contains(p)) {
        chosen = std::min(last, current + 1);
    } else {
        for (int i = 0; i < FRects.size(); ++i)
            if (FRects[i].contains(p))
                chosen = i;
    }
    if (chosen < 0) {
        if (TZorvComponent *c = FPassedTo.data()) {
            const QPointF local = c->mapFromScene(AScenePos);
            c->MouseUp(AButton, AShift, float(local.x()), float(local.y()));
        }
    } else if (OnIndexChange) {
        OnIndexChange(chosen);
    }
    FPassedTo = nullptr;
}

// ---------------------------------------------------------------------------
// slider

TZorvImageSlider::TZorvImageSlider(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                   const QString &AComTypeID, TZorvComContext AContext)
    : TZorvStackPanel(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetSize(QSizeF(400, 100));
    SetIsAutoPlay(true);
    SetIsSupportSetAsTarget(false);
    // Playing stops when the page worker is cleared, so no tick starts an interaction after that.
    FClearSubscription = TMessageSubscription(TMessageManager::DefaultManager().Subscribe<TClearPageWorkerMessage>(
        [this](const void *, TClearPageWorkerMessage &) { Stop(); }));
}

TZorvImageSlider::~TZorvImageSlider()
{
    Stop();
    delete FIndicator;
    FIndicator = nullptr;
}

// Copies the value out of ARange without keeping the pointer; null is ignored. A tick already
// scheduled keeps its old delay, since the interval is read in ScheduleTick.
void TZorvImageSlider::SetPlayInterval(TRange *ARange)
{
    if (ARange)
        FPlayInterval.SetValue(ARange->Value());
}

void TZorvImageSlider::SetIndicatorType(TImageSliderIndicatorType AValue)
{
    FIndicatorType = AValue;
    if (FIndicator)
        FIndicator->update();
}

void TZorvImageSlider::SetIndicatorColor(quint32 AValue)
{
    FIndicatorColor = AValue;
    if (FIndicator)
        FIndicator->update();
}

void TZorvImageSlider::SetIndicatorDirection(TImageSliderIndicatorDirection AValue)
{
    FIndicatorDirection = AValue;
    if (FIndicator)
        FIndicator->update();
}

// Neither starts nor stops the timer. A tick already scheduled still switches once; the flag is
// looked at again when that switch finishes.
void TZorvImageSlider::SetIsAutoPlay(bool AValue)
{
    FIsAutoPlay = AValue;
    SetPropEnableOnInspector(QStringLiteral("PlayInterval"), AValue);
}

// Fits a slide, its content layer and its pictures to the slider's present size and turns off
// scrolling. Pictures are locked and take no hits while editing; ApplyPreviewState turns hits on
// for preview. A null slide is accepted, so callers can pass a failed cast or creation straight
// in.
void TZorvImageSlider::PrepareSlide(TZorvScrollView *ASlide)
{
    if (!ASlide)
        return;
    ASlide->SetCanHoriScroll(false);
    ASlide->SetShowScrollBarInEditing(false);
    ASlide->SetPoisition(0, 0);
    ASlide->SetSize(QSizeF(Width(), Height()));
    if (TZorvScrollViewPanelContent *c = ASlide->ContentLayer()) {
        c->SetIsSupportUsesScrollWhenEdit(false);
        c->SetPoisition(0, 0);
        c->SetSize(QSizeF(Width(), Height()));
        for (TZorvComponent *i : c->Items())
            if (qobject_cast<TZorvImage *>(i)) {
                i->SetPoisition(0, 0);
                i->SetSize(QSizeF(c->Width(), c->Height()));
                i->SetHitTest(false);
                i->SetLocked(true);
            }
    }
}

TZorvScrollView *TZorvImageSlider::AppendItem()
{
    TZorvScrollView *slide = TZorvStackPanel::AppendItem();
    PrepareSlide(slide);
    return slide;
}

// Creates the picture that covers a slide and gives it the alias the other methods find it by.
// Returns null when the slide has no content layer or no image could be made.
TZorvImage *TZorvImageSlider::NewSlideImage(TZorvScrollView *ASlide, const QString &AFile)
{
    TZorvScrollViewPanelContent *c = ASlide ? ASlide->ContentLayer() : nullptr;
    if (!c)
        return nullptr;
    // Stays in force until the method returns, so it covers the CreateNewCom call below.
    const TForceCreateChildScope force(c);
    auto *image = qobject_cast<TZorvImage *>(c->CreateNewCom(QStringLiteral("Image"), QPointF(0, 0), false, QString()));
    if (!image)
        return nullptr;
    image->SetAlias(PictureAlias);
    image->SetPoisition(0, 0);
    image->SetSize(QSizeF(c->Width(), c->Height()));
    image->SetURL(AFile);
    image->SetHitTest(false);
    image->SetIsSupportSetAsTarget(false);
    return image;
}

// Adds one slide per file, all recorded in a single undo command. A lone empty slide is filled by
// the first file instead of being left blank in front: three files on such a slider record one
// picture and two new slides.
void TZorvImageSlider::AppendImage(QStringList AFileNames)
{
    auto *worker = dynamic_cast<TZorvPageWorker *>(GetPageWorker());
    // Asked before anything is created, so a refused edit leaves the slider and the undo list
    // untouched.
    if (worker && !worker->CheckCanEdit("add pictures"))
        return;
    auto cmd = std::make_unique<TMultiPanelAddCmd>(ID());
    try {
        for (qsizetype i = 0; i < AFileNames.size(); ++i) {
            TZorvScrollView *only = GetPanelItems().size() == 1 ? Item(0) : nullptr;
            const bool fillFirst = i == 0 && only && only->ContentLayer() && only->ContentLayer()->Items().isEmpty();
            if (fillFirst) {
                // Here the slide existed before, so just the picture is recorded and undo leaves
                // the empty slide in place.
                if (TZorvImage *image = NewSlideImage(only, AFileNames[i]))
                    cmd->AddComponentXml(image, ComXmlBytes(image));
                continue;
            }
            TZorvScrollView *slide = AppendItem();
            if (!slide)
                break;
            // The picture must be in the slide before the XML is taken, or the recorded slide
            // would lack it.
            NewSlideImage(slide, AFileNames[i]);
            cmd->AddComponentXml(slide, ComXmlBytes(slide));
        }
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("AppendImage: %1").arg(QString::fromUtf8(e.what())));
    }
    // Recorded whatever came of it: the pictures added before a failure are undone with it.
    if (worker && cmd->HasContent())
        worker->UndoManager()->AddCommand(std::move(cmd));
    AFileNames.clear();
    Repaint();
}

// Slides without a picture are skipped, so a position in this list need not equal the slide's
// index.
QList<TZorvImage *> TZorvImageSlider::GetSlideImages() const
{
    QList<TZorvImage *> out;
    for (TZorvComponent *s : GetPanelItems())
        if (auto *image = qobject_cast<TZorvImage *>(PictureOf(qobject_cast<TZorvScrollView *>(s))))
            out << image;
    return out;
}

// Computes the layout shared by hit testing and painting. For three dots at the bottom of a 400 by
// 100 slider the row is 3 * 26 - 10 = 68 long, so x starts at 166 and y is 74, and the dots lie at
// 166, 192 and 218.
TSliderIndicatorGeometry TZorvImageSlider::IndicatorGeometry(int ACount) const
{
    TSliderIndicatorGeometry g;
    const float w = Width(), h = Height();
    const float length = ACount * DotStep - 10;
    const bool across = FIndicatorDirection == sidTop || FIndicatorDirection == sidBottom;
    float x = 0, y = 0;
    switch (FIndicatorDirection) {
    case sidTop:
        x = std::trunc((w - length) / 2);
        y = 10;
        break;
    case sidBottom:
        x = std::trunc((w - length) / 2);
        y = std::trunc(h) - DotStep;
        break;
    case sidLeft:
        x = 10;
        y = std::trunc((h - length) / 2);
        break;
    case sidRight:
        x = std::trunc(w - 10 - DotSize);
        y = std::trunc((h - length) / 2);
        break;
    }
    for (int i = 0; i < ACount; ++i) {
        g.Dots << QRectF(x, y, DotSize, DotSize);
        (across ? x : y) += DotStep;
    }
    // Arrows exist for top and bottom indicators; otherwise their rectangles stay empty, which
    // callers test for. At 400 by 100 they are 48 square, at x 0 and 352, both from y 26.
    if (across) {
        const float cy = h / 2;
        g.Back = QRectF(0, cy - SkipSize / 2, SkipSize, SkipSize);
        g.Next = QRectF(w - SkipSize, cy - SkipSize / 2, SkipSize, SkipSize);
    }
    return g;
}

void TZorvImageSlider::PaintIndicator(QPainter &APainter, int ACount, int AShown, bool ABack, bool ANext) const
{
    const TSliderIndicatorGeometry g = IndicatorGeometry(ACount);
    APainter.save();
    APainter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < g.Dots.size(); ++i) {
        const bool current = i == AShown;
        // The current dot grows by one on every side, from 16 to 18, and is drawn at twice the
        // opacity. The number below keeps to the unenlarged rectangle.
        const QRectF r = current ? g.Dots[i].adjusted(-1, -1, 1, 1) : g.Dots[i];
        const qreal radius = FIndicatorType == SiCircle ? r.width() / 2 : 0;
        APainter.setOpacity(current ? 0.8 : 0.4);
        APainter.setPen(Qt::NoPen);
        APainter.setBrush(QColor::fromRgba(FIndicatorColor));
        APainter.drawRoundedRect(r, radius, radius);
        if (FIndicatorType == SiNumber) {
            APainter.setOpacity(0.8);
            QFont f(GetDefaultFontFamily());
            f.setPixelSize(12);
            APainter.setFont(f);
            APainter.setPen(Qt::black);
            APainter.drawText(g.Dots[i], Qt::AlignCenter, QString::number(i + 1));
        }
    }
    // Uses the middle third of the arrow's width and leaves 5 above and below: 16 by 38 in a 48
    // square.
    const auto chevron = [&](const QRectF &ARect, bool ALeft) {
        zvkinds::DrawArrowChevron(APainter, ARect.adjusted(ARect.width() / 3, 5, -ARect.width() / 3, -5), ALeft,
                                  Qt::white);
    };
    if (ABack && !g.Back.isEmpty())
        chevron(g.Back, true);
    if (ANext && !g.Next.isEmpty())
        chevron(g.Next, false);
    APainter.restore();
}

// Schedules one tick. A scheduled call cannot be taken back, so it carries the generation it was
// made in and does nothing if Pause or DoPlayTimer has raised the counter since. The guarded
// pointer covers a scheduler that still holds the call after the slider is gone.
void TZorvImageSlider::ScheduleTick()
{
    const quint64 generation = FTimerGeneration;
    const int ms = int(std::lround(FPlayInterval.Value()));
    QPointer<TZorvImageSlider> self(this);
    auto tick = [self, generation] {
        if (self && self->FTimerGeneration == generation)
            self->DoPlayTimer();
    };
    if (FScheduler)
        FScheduler(ms, tick);
    else
        QTimer::singleShot(ms, this, tick);
}

// Does nothing with fewer than two slides or while a tick is pending, so repeated calls do not
// double the pace.
void TZorvImageSlider::Start()
{
    if (GetPanelItems().size() < 2 || FTimerEnabled)
        return;
    FTimerEnabled = true;
    ScheduleTick();
}

// Raising the generation is what disarms the pending tick; clearing the flag alone would let it
// act after a quick Pause and Start.
void TZorvImageSlider::Pause()
{
    FTimerEnabled = false;
    ++FTimerGeneration;
}

void TZorvImageSlider::Stop()
{
    Pause();
}

void TZorvImageSlider::DoPlayTimer()
{
    if (!FTimerEnabled)
        return;
    // The timer is off during the switch, which lets doAfterInteractionFinish call Start for the
    // next round; Start would refuse if the flag were still set.
    FTimerEnabled = false;
    ++FTimerGeneration;
    // Goes round: with three slides, index 2 is followed by 0.
    const int next = GetItemIndex() + 1 >= ItemCount() ? 0 : GetItemIndex() + 1;
    SwitchTo(next);
}

// The target index travels as the current command parameter, so it must be set before the
// interaction starts; doAfterInteractionFinish reads it back. With no interactive entry, null is
// passed instead.
void TZorvImageSlider::SwitchTo(int AIndex)
{
    if (ItemCount() < 2)
        return;
    SetCurrentCmdParamValue(QVariant(qint32(AIndex)));
    StartInteraction(QStringLiteral("atFire"), InteractiveEntries().Count() > 0 ? InteractiveEntries().Items(0) : nullptr,
                     nullptr);
    if (FIndicator)
        FIndicator->setZValue(1000);
}

// Makes the target slide current, also when the interaction was cut short. The next tick is
// scheduled here, so the interval counts from the end of a switch and not from its start.
void TZorvImageSlider::doAfterInteractionFinish(bool IsByTerminate)
{
    TZorvStackPanel::doAfterInteractionFinish(IsByTerminate);
    SetItemIndex(GetCurrentCmdParamValue().toInt());
    if (FIndicator)
        FIndicator->SetItemIndex(GetItemIndex());
    if (IsByTerminate)
        Stop();
    else if (FIsAutoPlay && FCanStart)
        Start();
}

// Handles the user's choice. Choosing the current slide leaves auto-play undisturbed; otherwise
// the pending tick is dropped first so that it cannot fire during this switch, and a full interval
// follows once the switch is done.
void TZorvImageSlider::DoIndicatorIndexChange(int AIndex)
{
    if (AIndex == -1 || AIndex == GetItemIndex())
        return;
    Pause();
    SwitchTo(AIndex);
}

// Returns the nearest enclosing stack panel, or null when the slider is not nested in one.
TZorvStackPanel *TZorvImageSlider::OuterStackPanel() const
{
    for (TZorvGroupBase *g = ParentGroup(); g; g = g->ParentGroup())
        if (auto *s = qobject_cast<TZorvStackPanel *>(g))
            return s;
    return nullptr;
}

// Walks up the graphics parents, so the slider is found however deep it lies in the outer slide. A
// missing panel or slide counts as not shown.
bool TZorvImageSlider::OuterShowsMe(TZorvStackPanel *AOuter, int AIndex) const
{
    TZorvScrollView *shown = AOuter ? AOuter->Item(AIndex) : nullptr;
    if (!shown)
        return false;
    for (const QGraphicsItem *i = this; i; i = i->parentItem())
        if (i == shown)
            return true;
    return false;
}

void TZorvImageSlider::DoOuterPanelChange(TZorvStackPanel *AOuter)
{
    // Cleared first and set again just for a visible, auto-playing slider, because
    // doAfterInteractionFinish checks it and would otherwise restart a hidden one.
    FCanStart = false;
    // The outer panel's command parameter is the index it is switching to, as in SwitchTo, so the
    // decision does not depend on its current item index.
    if (!OuterShowsMe(AOuter, AOuter->GetCurrentCmdParamValue().toInt()) || ItemCount() < 2) {
        Pause();
        SetItemIndex(0);
        if (FIndicator)
            FIndicator->SetItemIndex(0);
    } else if (FIsAutoPlay) {
        FCanStart = true;
        Start();
    }
}

void TZorvImageSlider::DoSetIsPreview(bool AValue)
{
    TZorvStackPanel::DoSetIsPreview(AValue);
    ApplyPreviewState(AValue);
}

// Enters or leaves preview. It can run twice for entering, from DoSetIsPreview and from
// doAfterNewComCreated, so it replaces the indicator and the outer panel's callback rather than
// adding to them.
void TZorvImageSlider::ApplyPreviewState(bool AValue)
{
    TZorvStackPanel *outer = OuterStackPanel();
    if (outer)
        outer->OnPreviewItemIndexChange = nullptr;
    if (AValue) {
        if (outer) {
            QPointer<TZorvImageSlider> self(this);
            outer->OnPreviewItemIndexChange = [self](TZorvStackPanel *AOuter) {
                if (self)
                    self->DoOuterPanelChange(AOuter);
            };
            // A nested slider starts waiting unless its outer slide is showing now;
            // DoOuterPanelChange starts it later.
            FCanStart = OuterShowsMe(outer, outer->GetItemIndex());
        } else {
            FCanStart = true;
        }
        SetItemIndex(0);
        delete FIndicator;
        FIndicator = new TSliderIndicator(this);
        FIndicator->SetCount(ItemCount());
        FIndicator->SetItemIndex(GetItemIndex());
        QPointer<TZorvImageSlider> self(this);
        FIndicator->OnIndexChange = [self](int AIndex) {
            if (self)
                self->DoIndicatorIndexChange(AIndex);
        };
        if (FIsAutoPlay && FCanStart)
            Start();
    } else {
        // Stopped before the index is reset, so no pending tick can move the slides once editing
        // resumes.
        Stop();
        FCanStart = false;
        SetItemIndex(0);
        // Puts the first slide back at the origin, wherever a switch may have left it.
        if (TZorvScrollView *first = Item(0))
            first->SetPoisition(0, 0);
        delete FIndicator;
        FIndicator = nullptr;
    }
    // Pictures take hits in preview, where PassTarget may hand them presses, and not while
    // editing.
    for (TZorvImage *image : GetSlideImages())
        image->SetHitTest(AValue);
}

void TZorvImageSlider::doAfterNewComCreated()
{
    TZorvStackPanel::doAfterNewComCreated();
    for (TZorvComponent *c : GetPanelItems())
        PrepareSlide(qobject_cast<TZorvScrollView *>(c));
    // Made on a page already in preview: the slides exist only now, so preview starts here.
    if (IsPreview())
        ApplyPreviewState(true);
}

TZorvComAssistActionKinds TZorvImageSlider::GetKinds() const
{
    TZorvComAssistActionKinds k;
    k.Include(asList);
    k.Include(asMultiImage);
    k.Include(asDelete);
    return k;
}

void TZorvImageSlider::SetValue(TZorvComAssistActionKind AKind, const QVariant &AValue)
{
    // Just the multi-image action is handled here; other kinds go to the stack panel.
    if (AKind != asMultiImage) {
        TZorvStackPanel::SetValue(AKind, AValue);
        return;
    }
    auto *worker = dynamic_cast<TZorvPageWorker *>(GetPageWorker());
    // Checked before the dialog opens, so the user does not pick pictures for a page that cannot
    // be edited. AppendImage checks again for its other callers.
    if (worker && !worker->CheckCanEdit("add pictures"))
        return;
    // The dialog starts empty: what it gives is added after the slides there are.
    TForm_MultiImgSelected dialog(QApplication::activeWindow());
    if (dialog.exec() != mrOk)
        return;
    const QStringList files = dialog.ImgList();
    if (files.isEmpty())
        return;
    AppendImage(files);
    if (worker)
        worker->RefreshAssistToolbar();
}

void TZorvImageSlider::UpdateInspectorPropsEnabled()
{
    TZorvStackPanel::UpdateInspectorPropsEnabled();
    // Applied after the base class, so the interval stays disabled while auto-play is off.
    SetPropEnableOnInspector(QStringLiteral("PlayInterval"), FIsAutoPlay);
}

// The attributes go on the controlProperties child looked up after the base call. The interval is
// written as a whole number, so 2500.7 is saved as 2500.
void TZorvImageSlider::PropertyToXML(pugi::xml_node ComNode)
{
    TZorvStackPanel::PropertyToXML(ComNode);
    pugi::xml_node props = ComNode.child("controlProperties");
    XmlSetAttrStr(props, "playInterval", QString::number(TruncToInt(FPlayInterval.Value())));
    XmlSetAttrStr(props, "indicatorType", EnumToName(FIndicatorType));
    XmlSetAttrStr(props, "indicatorDirection", EnumToName(FIndicatorDirection));
    XmlSetAttrStr(props, "animate", EnumToName(AniType()));
    XmlSetAttrStr(props, "isAutoPlay", BoolToStr(FIsAutoPlay));
}

// Reads back what PropertyToXML writes. A missing enumeration attribute gives the default named
// here, while an unknown name gives the enumeration's first value.
void TZorvImageSlider::XMLToProperty(pugi::xml_node ANode)
{
    TZorvStackPanel::XMLToProperty(ANode);
    const pugi::xml_node props = ANode.child("controlProperties");
    // A number no float holds, "inf" and "nan" read as text that is no number: the default.
    const pugi::xml_attribute interval = props.attribute("playInterval");
    const float value = interval ? AsFiniteSingle(TryUtf8ToFloatInv(interval.value())).value_or(3000.f) : 3000.f;
    FPlayInterval.CopyFromNewDatas(value, 1000, 1000000, 500);
    FIndicatorType = ReadAttrEnum(props, "indicatorType", SiCircle);
    FIndicatorDirection = ReadAttrEnum(props, "indicatorDirection", sidBottom);
    SetAniType(ReadAttrEnum(props, "animate", spaPush));
    const pugi::xml_attribute autoPlay = props.attribute("isAutoPlay");
    // A missing attribute turns auto-play off, although a newly constructed slider has it on. The
    // comparison ignores case.
    SetIsAutoPlay(autoPlay && qstricmp(autoPlay.value(), "True") == 0);
}

// Lists the attributes XMLToProperty reads, on top of the base class's names; an attribute newly
// read there belongs here too. The list is built once and shared, so callers get a pointer that
// stays valid.
const TZorvXmlReadNames *TZorvImageSlider::XmlReadNames() const
{
    static const TZorvXmlReadNames names(
        TZorvStackPanel::XmlReadNames(),
        {.PropertiesAttributes = {"playInterval", "indicatorType", "indicatorDirection", "animate", "isAutoPlay"}});
    return &names;
}

void ZvRegisterImageSliderKind()
{
    RegisterKindClass<TZorvImageSlider>("ImageSlider");
}
