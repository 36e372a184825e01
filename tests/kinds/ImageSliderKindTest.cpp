/*
 * Drives the image slider through the editor worker and its preview, and checks what it stores,
 * saves, shows and starts. Most tests build a slider while editing, create a recording run time,
 * enter the preview and look the slider up again there, since the checks are made on the preview's
 * component. Switches are judged by two things: the slide number left in the current command
 * parameter and the events the run time recorded. Timed play runs on a queue of calls that the
 * test fires itself, so no test waits for real seconds.
 */
#include "GoldenPictures.h"
#include "KindsPreview.h"

#include <components/UZorvComImage.h>
#include <editor/UUndo.h>
#include <kinds/UZorvComImageSlider.h>
#include <kinds/UZorvComScrollView.h>
#include <platform/ZvMessaging.h>

#include <QTemporaryDir>

#include <map>

// The image slider: pictures added as slides, the slides played at an
// interval on a hand-driven clock, and the indicator the user clicks and swipes.
class ImageSliderKind : public KindsPreviewFixture
{
protected:
    /** Calls that fall due when the test says so. */
    struct TQueue
    {
        // Keyed by the delay asked for, not by a point in time. Calls with the same delay keep the
        // order in which they were added.
        std::multimap<int, std::function<void()>> Calls;
        // The returned function holds a pointer to this queue, so the queue must outlive every use
        // the slider makes of it.
        TZorvImageSlider::TScheduler Scheduler()
        {
            return [this](int AMs, std::function<void()> AProc) { Calls.emplace(AMs, std::move(AProc)); };
        }
        /** Runs every call due within AMs; returns how many ran. */
        int Run(int AMs)
        {
            // No time adds up between runs: AMs is compared with each call's own delay. After
            // Run(2999) a call queued for 3000 still needs Run(3000), not Run(1).
            int n = 0;
            while (!Calls.empty() && Calls.begin()->first <= AMs) {
                // The call is moved out and erased before it runs, because it may queue another
                // one and change the map. A new call whose delay is within AMs also runs in this
                // same loop and is counted.
                auto proc = std::move(Calls.begin()->second);
                Calls.erase(Calls.begin());
                proc();
                ++n;
            }
            return n;
        }
    };
    // Adds slides until there are at least ASlides; a slider that already starts with that many is
    // left as it is. Returns null if the new component is not an image slider, so callers assert
    // on the result.
    TZorvImageSlider *NewSlider(int ASlides)
    {
        auto *s = qobject_cast<TZorvImageSlider *>(New(QStringLiteral("ImageSlider"), QPointF(20, 20)));
        while (s && s->ItemCount() < ASlides)
            s->AppendItem();
        return s;
    }
    // Writes a 40 by 20 picture of one colour into the test's temporary folder and returns its
    // path. A failed save marks the test as failed but still returns the path.
    QString Picture(const char *AName, QColor AColour)
    {
        const QString path = Dir.filePath(QString::fromLatin1(AName));
        QImage img(40, 20, QImage::Format_ARGB32);
        img.fill(AColour);
        EXPECT_TRUE(img.save(path, "PNG"));
        return path;
    }
    // Looks just at the direct children of the root group and returns the first slider there, or
    // null. A slider nested in another component is not found this way.
    TZorvImageSlider *PreviewSlider()
    {
        for (TZorvComponent *c : Worker->RootGroup()->Items())
            if (auto *s = qobject_cast<TZorvImageSlider *>(c))
                return s;
        return nullptr;
    }
    // The folder and the pictures in it are deleted with the fixture, so a path from Picture holds
    // for the length of one test.
    QTemporaryDir Dir;
};

TEST_F(ImageSliderKind, StoredValuesAndTheirDefaults)
{
    TZorvImageSlider *fresh = NewSlider(1);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(QSizeF(fresh->Width(), fresh->Height()), QSizeF(400, 100));
    // A newly made slider plays by itself, while one loaded without the isAutoPlay attribute does
    // not, as the first case below shows.
    EXPECT_TRUE(fresh->IsAutoPlay());
    EXPECT_EQ(fresh->PlayIntervalValue(), 3000.f);
    EXPECT_FALSE(fresh->IsSupportSetAsTarget());
    // Each row gives the attributes put into the stored page and the values expected after
    // loading. A missing attribute and an unknown word fall back differently: with no
    // indicatorType the result is SiCircle, but "SiStar" gives SiRectangle. An interval that is
    // not a number, "soon", gives 3000, the same as a missing one.
    const struct
    {
        const char *Attributes;
        bool AutoPlay;
        TStackPanelAniType Animate;
        TZorvImageSlider::TImageSliderIndicatorType Type;
        TZorvImageSlider::TImageSliderIndicatorDirection Direction;
        float Interval;
    } cases[] = {
        {"", false, spaPush, TZorvImageSlider::SiCircle, TZorvImageSlider::sidBottom, 3000},
        {"isAutoPlay=\"True\" animate=\"spaFade\" indicatorType=\"SiNumber\" indicatorDirection=\"sidLeft\" "
         "playInterval=\"4500\"",
         true, spaFade, TZorvImageSlider::SiNumber, TZorvImageSlider::sidLeft, 4500},
        {"animate=\"spaSpin\" indicatorType=\"SiStar\" indicatorDirection=\"sidMiddle\" playInterval=\"soon\"", false,
         spaNone, TZorvImageSlider::SiRectangle, TZorvImageSlider::sidTop, 3000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Attributes);
        // Every case also carries aniType="spaSlide", which must have no effect even when animate
        // is absent: the first row expects spaPush.
        LoadWith(QStringLiteral("<control controlID=\"s\" controlTypeID=\"ImageSlider\" x=\"0\" y=\"0\" w=\"300\" "
                                "h=\"100\"><controlProperties aniType=\"spaSlide\" %1/></control>")
                     .arg(QString::fromLatin1(c.Attributes)));
        auto *s = qobject_cast<TZorvImageSlider *>(Com(QStringLiteral("s")));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->IsAutoPlay(), c.AutoPlay);
        EXPECT_EQ(s->AniType(), c.Animate) << "\"animate\" replaces \"aniType\"";
        EXPECT_EQ(s->IndicatorType(), c.Type);
        EXPECT_EQ(s->IndicatorDirection(), c.Direction);
        EXPECT_EQ(s->PlayIntervalValue(), c.Interval);
    }
}

TEST_F(ImageSliderKind, HandMadePageSavesBackByteForByte)
{
    // Line breaks are taken out before loading, and the same string is the expected result, so the
    // layout of the data file does not count in the comparison.
    const QString stored =
        QString::fromUtf8(zvtest::ReadAll(QStringLiteral(ZV_TEST_DATA_DIR "/image_slider_kind.xml"))).remove(u'\n');
    ASSERT_FALSE(stored.isEmpty());
    LoadWith(stored);
    auto *slider = qobject_cast<TZorvImageSlider *>(Com(QStringLiteral("slider")));
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->ItemCount(), 2);
    EXPECT_EQ(slider->GetSlideImages().size(), 2);
    EXPECT_EQ(slider->IndicatorType(), TZorvImageSlider::SiNumber);
    EXPECT_EQ(Comparable(Saved()), Comparable(stored));
}

TEST_F(ImageSliderKind, AppendImageFillsTheEmptyFirstSlideAndIsOneStep)
{
    TZorvImageSlider *slider = NewSlider(1);
    ASSERT_TRUE(slider);
    // Taken after the slider exists, so one undo must lead back to a slider with a single empty
    // slide, not to a page without it.
    const QString before = Saved();
    // Three pictures on one empty slide give three slides, not four: the first fills the slide
    // that is there and the other two each add one.
    slider->AppendImage({Picture("a.png", Qt::red), Picture("b.png", Qt::green), Picture("c.png", Qt::blue)});
    EXPECT_EQ(slider->ItemCount(), 3) << "the first picture went into the empty slide";
    const QList<TZorvImage *> images = slider->GetSlideImages();
    ASSERT_EQ(images.size(), 3);
    EXPECT_TRUE(images[0]->URL().endsWith(QStringLiteral("a.png")));
    EXPECT_EQ(QSizeF(images[2]->Width(), images[2]->Height()), QSizeF(400, 100)) << "a picture fills its slide";
    EXPECT_FALSE(images[1]->HitTest());
    const QString after = Saved();
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Comparable(Saved()), Comparable(before));
    EXPECT_EQ(slider->ItemCount(), 1);
    Worker->UndoManager()->Redo();
    EXPECT_EQ(Comparable(Saved()), Comparable(after));
    EXPECT_EQ(slider->ItemCount(), 3);
}

TEST_F(ImageSliderKind, OneSlideNeverPlays)
{
    TZorvImageSlider *one = NewSlider(1);
    ASSERT_TRUE(one);
    one->SetIsAutoPlay(true);
    TRecordingRunTime runTime;
    EnterPreview();
    one = PreviewSlider();
    ASSERT_TRUE(one);
    EXPECT_FALSE(one->IsPlaying()) << "one slide never plays";
    ASSERT_TRUE(one->Indicator());
    EXPECT_EQ(one->Indicator()->Count(), 1);
    // The timer's handler and the switch are called directly, so this also covers the case where a
    // tick arrives although play never started. Neither may start an event.
    one->DoPlayTimer();
    one->SwitchTo(0);
    EXPECT_TRUE(runTime.Started.isEmpty());
    LeavePreview();
}

TEST_F(ImageSliderKind, TheTimerWrapsAfterTheLastSlide)
{
    TZorvImageSlider *slider = NewSlider(3);
    slider->SetIsAutoPlay(true);
    TRecordingRunTime runTime;
    EnterPreview();
    slider = PreviewSlider();
    ASSERT_TRUE(slider);
    EXPECT_TRUE(slider->IsPlaying());
    ASSERT_TRUE(slider->Indicator());
    EXPECT_EQ(slider->Indicator()->Count(), 3);
    EXPECT_EQ(slider->GetItemIndex(), 0) << "the first slide shows first";
    TQueue clock;
    // Play began on entering the preview, with the scheduler the slider had then. It is paused
    // before the scheduler is replaced, and Start then queues the next tick on the test's clock.
    slider->Pause();
    slider->SetScheduler(clock.Scheduler());
    slider->Start();
    EXPECT_EQ(clock.Run(2999), 0);
    EXPECT_EQ(clock.Run(3000), 1);
    EXPECT_EQ(slider->GetCurrentCmdParamValue().toInt(), 1);
    EXPECT_EQ(runTime.Started.last(), QStringLiteral("0:atFire"));
    EXPECT_FALSE(slider->IsPlaying()) << "the interval counts from the end of the switch";
    // When the switch ends the timer runs again; from the last slide it goes to the first.
    slider->doAfterInteractionFinish(false);
    // Both the slide shown and the slide asked for are set by hand, so the next tick counts from
    // slide 2, the last of three, and must ask for slide 0.
    slider->SetItemIndex(2);
    slider->SetCurrentCmdParamValue(2);
    EXPECT_TRUE(slider->IsPlaying());
    clock.Run(3000);
    EXPECT_EQ(slider->GetCurrentCmdParamValue().toInt(), 0);
    // The page worker's clear message stops play at once.
    slider->doAfterInteractionFinish(false);
    ASSERT_TRUE(slider->IsPlaying());
    TMessageManager::DefaultManager().SendMessage(nullptr, new TClearPageWorkerMessage());
    EXPECT_FALSE(slider->IsPlaying());
    // Stopping does not take the waiting call out of the queue, so it still runs and is counted as
    // 1. The slider itself has to ignore it.
    EXPECT_EQ(clock.Run(100000), 1);
    EXPECT_EQ(slider->GetCurrentCmdParamValue().toInt(), 0) << "a tick after the stop does nothing";
    LeavePreview();
}

TEST_F(ImageSliderKind, SwipesAndArrowsDoNotWrapAndDotsChooseTheirSlide)
{
    TZorvImageSlider *slider = NewSlider(3);
    ASSERT_TRUE(slider);
    slider->SetIsAutoPlay(false);
    TRecordingRunTime runTime;
    EnterPreview();
    slider = PreviewSlider();
    ASSERT_TRUE(slider);
    TSliderIndicator *indicator = slider->Indicator();
    ASSERT_TRUE(indicator);
    // Points are given in the slider's own coordinates and mapped through the scene to the
    // viewport, so the gesture does not depend on where the slider lies. The fixture's tick count
    // moves on by 1000 first, which keeps one gesture apart from the last.
    const auto drag = [&](QPointF AFrom, QPointF ATo) {
        Ticks += 1000;
        const QPoint from = Worker->mapFromScene(slider->mapToScene(AFrom));
        const QPoint to = Worker->mapFromScene(slider->mapToScene(ATo));
        QTest::mouseMove(Worker->viewport(), from);
        QTest::mousePress(Worker->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(Worker->viewport(), to);
        QTest::mouseRelease(Worker->viewport(), Qt::LeftButton, {}, to);
        QCoreApplication::processEvents();
    };
    // A swipe to the left goes to the next slide.
    drag(QPointF(250, 40), QPointF(150, 40));
    EXPECT_EQ(slider->GetCurrentCmdParamValue().toInt(), 1);
    // On the last slide a swipe to the left stays there; to the right it goes back.
    slider->SetItemIndex(2);
    slider->SetCurrentCmdParamValue(2);
    // The parameter would read 2 whether or not a switch to slide 2 was started, so the number of
    // recorded starts is compared as well.
    const qsizetype started = runTime.Started.size();
    drag(QPointF(250, 40), QPointF(150, 40));
    EXPECT_EQ(slider->GetCurrentCmdParamValue().toInt(), 2);
    EXPECT_EQ(runTime.Started.size(), started) << "no switch to the slide shown";
    drag(QPointF(150, 40), QPointF(250, 40));
    EXPECT_EQ(slider->GetCurrentCmdParamValue().toInt(), 1);
    // A click on the first dot chooses slide 0; the dots lie centred along the bottom.
    slider->SetItemIndex(1);
    indicator->Layout();
    ASSERT_EQ(indicator->IndicatorRects().size(), 3);
    // Three dots of 16 with gaps of 10 are 68 wide, so in a width of 400 the first starts at 166.
    // Its top is 74: the height of 100 less the dot's 16 and a margin of 10.
    EXPECT_EQ(indicator->IndicatorRects()[0], QRectF(std::trunc((400 - 68) / 2.0), 74, 16, 16));
    PressAt(slider, indicator->IndicatorRects()[0].center());
    EXPECT_EQ(slider->GetCurrentCmdParamValue().toInt(), 0);
    // Hovering near the left edge shows the back arrow; it chooses the slide before, never wrapping.
    slider->SetItemIndex(0);
    // With slide 0 shown there is no slide before it, so a press on the back arrow must leave the
    // parameter at 0 and not ask for slide 2.
    slider->SetCurrentCmdParamValue(0);
    QTest::mouseMove(Worker->viewport(), Worker->mapFromScene(slider->mapToScene(QPointF(20, 50))));
    EXPECT_TRUE(indicator->ShowsLeftSkip());
    PressAt(slider, QPointF(20, 50));
    EXPECT_EQ(slider->GetCurrentCmdParamValue().toInt(), 0);
    LeavePreview();
}

TEST_F(ImageSliderKind, ASideIndicatorShowsNoArrowsAndEdgeClicksGoToTheSlide)
{
    // Dots running down a side leave no room for arrows: a press near either
    // edge (clear of the dots, which lie from 16 to 84 down the side) reaches
    // what the slide holds and switches nothing.
    struct TCase
    {
        // DotsEdge is a point on the dots' side at y 8, above the first dot, which starts at 16.
        // FarEdge lies near the opposite side, halfway down. DotsX is 10 on the left and 400 - 16
        // - 10 = 374 on the right.
        TZorvImageSlider::TImageSliderIndicatorDirection Direction;
        QPointF Top;
        QPointF DotsEdge, FarEdge;
        qreal DotsX;
    };
    const TCase cases[] = {
        {TZorvImageSlider::sidLeft, QPointF(20, 20), QPointF(20, 8), QPointF(380, 50), 10},
        {TZorvImageSlider::sidRight, QPointF(20, 200), QPointF(380, 8), QPointF(20, 50), 374},
    };
    // The label that the hot spots aim at stands clear of both sliders, which are placed at y 20
    // and y 200 and, at 100 high, do not overlap.
    TZorvComponent *target = New(QStringLiteral("Label"), QPointF(600, 500));
    QStringList ids;
    for (const TCase &tc : cases) {
        auto *slider = qobject_cast<TZorvImageSlider *>(New(QStringLiteral("ImageSlider"), tc.Top));
        ASSERT_TRUE(slider);
        slider->AppendItem();
        slider->AppendItem();
        slider->SetIsAutoPlay(false);
        slider->SetIndicatorDirection(tc.Direction);
        // Every slide gets a hot spot over its full 400 by 100, so whichever slide shows, a press
        // that the indicator lets through starts atClick.
        for (int i = 0; i < slider->ItemCount(); ++i) {
            TZorvComponent *spot = slider->Item(i)->CreateNewContextCom(QStringLiteral("HotSpot"), QPointF(0, 0), QString(), false);
            ASSERT_TRUE(spot);
            spot->SetPoisition(0, 0);
            spot->SetSize(QSizeF(400, 100));
            AimEvents(spot, target, {QStringLiteral("atClick")});
        }
        // IDs are kept instead of pointers, because the sliders are looked up again by ID once the
        // preview is open.
        ids << slider->ID();
    }
    TRecordingRunTime runTime;
    ASSERT_NO_FATAL_FAILURE(EnterPreview());
    for (int k = 0; k < 2; ++k) {
        const TCase &tc = cases[k];
        SCOPED_TRACE(k == 0 ? "dots down the left" : "dots down the right");
        auto *slider = qobject_cast<TZorvImageSlider *>(Com(ids[k]));
        ASSERT_TRUE(slider);
        TSliderIndicator *indicator = slider->Indicator();
        ASSERT_TRUE(indicator);
        indicator->Layout();
        ASSERT_EQ(indicator->IndicatorRects().size(), 3);
        // Down the side the same 68 is centred in a height of 100, so the first dot starts at 16
        // and the third at 16 + 2 * 26 = 68.
        EXPECT_EQ(indicator->IndicatorRects()[0], QRectF(tc.DotsX, 16, 16, 16));
        EXPECT_EQ(indicator->IndicatorRects()[2], QRectF(tc.DotsX, 68, 16, 16));
        const int shown = slider->GetItemIndex();
        for (const QPointF edge : {tc.DotsEdge, tc.FarEdge}) {
            QTest::mouseMove(Worker->viewport(), Worker->mapFromScene(slider->mapToScene(edge)));
            EXPECT_TRUE(indicator->BackRect().isEmpty()) << "no back arrow";
            EXPECT_TRUE(indicator->NextRect().isEmpty()) << "no next arrow";
            // Cleared before each press so that the list must hold exactly the one click that this
            // press caused.
            runTime.Started.clear();
            PressAt(slider, edge);
            EXPECT_EQ(slider->GetItemIndex(), shown) << "an edge press switches nothing";
            EXPECT_EQ(runTime.Started, QStringList{QStringLiteral("0:atClick")}) << "the slide's hot spot took it";
        }
        // The dots still choose their slide.
        const int other = shown == 0 ? 2 : 0;
        runTime.Started.clear();
        PressAt(slider, indicator->IndicatorRects()[other].center());
        EXPECT_EQ(slider->GetCurrentCmdParamValue().toInt(), other);
        EXPECT_FALSE(runTime.Started.contains(QStringLiteral("0:atClick"))) << "a dot is not the slide's";
    }
    LeavePreview();
}

TEST_F(ImageSliderKind, InsideAStackPanelItPlaysOnlyWhileShown)
{
    auto *outer = qobject_cast<TZorvStackPanel *>(New(QStringLiteral("StackPanel"), QPointF(20, 20)));
    ASSERT_TRUE(outer);
    outer->SetSize(QSizeF(420, 200));
    outer->AppendItem();
    // The slider goes into panel 0 while a later panel exists, so that the preview, which opens on
    // the last panel, starts with the slider hidden.
    outer->SetItemIndex(0);
    TZorvScrollView *first = outer->Item(0);
    auto *slider = qobject_cast<TZorvImageSlider *>(
        first->CreateNewContextCom(QStringLiteral("ImageSlider"), QPointF(0, 0), QString(), false));
    ASSERT_TRUE(slider);
    slider->AppendItem();
    slider->SetIsAutoPlay(true);
    TRecordingRunTime runTime;
    EnterPreview();
    outer = qobject_cast<TZorvStackPanel *>(Worker->RootGroup()->Items().first());
    ASSERT_TRUE(outer);
    QList<TZorvComponent *> all;
    // The slider sits inside a panel, so the search has to go through all descendants;
    // PreviewSlider would not reach it.
    Worker->RootGroup()->GetAllChildComs(all);
    slider = nullptr;
    for (TZorvComponent *c : all)
        if (auto *s = qobject_cast<TZorvImageSlider *>(c))
            slider = s;
    ASSERT_TRUE(slider);
    EXPECT_FALSE(slider->IsPlaying()) << "after loading the last panel shows, not the slider's";
    // The target panel is set first and the start of the switch is then reported by hand. The
    // slider must already play at that point, before the switch has ended.
    outer->SetCurrentCmdParamValue(0);
    outer->doBeforeInteractionStart();
    EXPECT_TRUE(slider->IsPlaying());
    // Moved off its first slide so that the return to slide 0 can be seen when the outer panel
    // switches away.
    slider->SetItemIndex(1);
    outer->SetCurrentCmdParamValue(1);
    outer->doBeforeInteractionStart();
    EXPECT_FALSE(slider->IsPlaying());
    EXPECT_EQ(slider->GetItemIndex(), 0) << "back to its first slide when switched away";
    LeavePreview();
}

TEST_F(ImageSliderKind, TheIndicatorLooksAsItShould)
{
    TZorvImageSlider *slider = NewSlider(3);
    ASSERT_TRUE(slider);
    slider->SetSize(QSizeF(240, 90));
    for (int i = 0; i < 3; ++i)
        slider->Item(i)->SetColor(0xFF4A6FA5); // white dots show on a dark slide
    slider->SetIsAutoPlay(false);
    TRecordingRunTime runTime;
    EnterPreview();
    slider = PreviewSlider();
    ASSERT_TRUE(slider);
    // Each scale has its own golden picture, image_slider_100 and image_slider_200. The scale is
    // set back to 1 right after rendering, so the next round and the end of the preview start from
    // the normal size.
    for (const double scale : {1.0, 2.0}) {
        Worker->SetScaleValue(scale);
        const QImage img = Render(slider->sceneBoundingRect().adjusted(-4, -4, 4, 4), scale);
        Worker->SetScaleValue(1);
        const QString name = QStringLiteral("image_slider_%1").arg(int(scale * 100));
        // Saved before the comparison, so the rendered picture is there to look at when it does
        // not match.
        zvtest::SaveShot(img, name);
        EXPECT_TRUE(zvtest::MatchesGolden(img, name)) << name.toStdString();
    }
    LeavePreview();
}
