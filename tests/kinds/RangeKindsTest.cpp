/*
 * Tests the range, picker and page-control kinds from their plain geometry up to their behaviour
 * in a preview. The RangeKinds tests call static geometry functions with worked numbers, probe
 * single pixels of rendered components, and load and save page XML. The RangeKindsPreview tests
 * send mouse events to the worker's viewport while the page is in preview. Entering the preview
 * replaces the components, so those tests keep a component's ID and look it up again afterwards.
 * Where form input matters, HookTheForm must come before EnterPreview, and TearDown undoes it.
 */
#include "KindsPreview.h"

#include <components/UWorkerInterface.h>
#include <components/UZorvTextComponent.h>
#include <controls/URootUI.h>
#include <editor/UPopupHookHost.h>
#include <kinds/UZorvComRangeKinds.h>
#include <kinds/UZorvComWidgetKinds.h>

#include <QFontMetricsF>
#include <QTest>

class RangeKinds : public KindsFixture
{
};

TEST_F(RangeKinds, NewKindsTakeTheirSizes)
{
    struct Case
    {
        const char *Type;
        TZorvPlatform Platform;
        QSizeF Size;
    };
    for (const Case &c : {Case{"Slider", MtWeb, {240, 26}}, Case{"VolumeSlider", MtWeb, {68, 18}},
                          Case{"HorizontalScrollBar", MtWeb, {200, 14}}, Case{"VerticalScrollbar", MtWeb, {14, 200}},
                          Case{"ProgressBar", MtWeb, {100, 20}}, Case{"NumericStepper", MtWeb, {75, 24}},
                          Case{"NumericStepper", MtMobile, {75, 39}}, Case{"Spinner", MtWeb, {340, 24}},
                          Case{"Spinner", MtMobile, {375, 39}}, Case{"CircleProgressBar", MtWeb, {60, 60}},
                          Case{"ColumnChart", MtWeb, {190, 176}}, Case{"BarChart", MtWeb, {190, 176}},
                          Case{"PageControl", MtWeb, {80, 12}}, Case{"PageControlEx", MtWeb, {200, 40}},
                          Case{"HSlider", MtWeb, {200, 14}}, Case{"VSlider", MtWeb, {14, 200}}}) {
        // The page is opened anew for each case because the platform decides some sizes: a
        // NumericStepper is 24 high on the web and 39 on mobile. The mobile Spinner's expected
        // width of 375 equals the page width passed here.
        Open(c.Platform, McWireframe, QSize(375, 667));
        TZorvComponent *com = New(QString::fromLatin1(c.Type));
        ASSERT_TRUE(com) << c.Type;
        EXPECT_EQ(QSizeF(com->Width(), com->Height()), c.Size) << c.Type << " " << int(c.Platform);
    }
}

TEST_F(RangeKinds, ANewDatePickerIsAnInputHighAndWideEnoughForItsDate)
{
    // Four input heights wide at least; the date, drawn from a quarter height in to a quarter height
    // before the calendar button, is never cut, in either skin's font.
    for (TZorvComponentSkinType skin : {McWireframe, McSketch})
        for (const auto &[platform, height] : {std::pair{MtWeb, 24.0}, std::pair{MtMobile, 39.0}}) {
            Open(platform, skin, QSize(375, 667));
            auto *picker = qobject_cast<TZorvTextComponent *>(New(QStringLiteral("DateTimePicker")));
            ASSERT_TRUE(picker);
            EXPECT_EQ(picker->Height(), height);
            EXPECT_GE(picker->Width(), 4 * height);
            // Takes off the square button, whose side is the height but at most 64, and a quarter
            // height on either side of the text. A picker 96 wide and 24 high leaves 96 - 24 - 12
            // = 60 for the date.
            const double room = picker->Width() - std::min(height, 64.0) - height / 2;
            EXPECT_LE(QFontMetricsF(picker->CanvasFont()).horizontalAdvance(picker->Text()), room)
                << int(skin) << " " << int(platform) << ": " << picker->Width();
        }
}

TEST_F(RangeKinds, SliderThumbFollowsTheProgressInsideTheContent)
{
    // The centre travels over the width less the height, starting half a height in. For 240 x 26
    // that is 13 + 214 * progress / 100, which gives 13, 120 and 227.
    EXPECT_EQ(TZorvSlider::ThumbCentre(240, 26, 0), 13);
    EXPECT_EQ(TZorvSlider::ThumbCentre(240, 26, 50), 120);
    EXPECT_EQ(TZorvSlider::ThumbCentre(240, 26, 100), 227);
    // Narrower than high: the thumb stays at half the height.
    EXPECT_EQ(TZorvSlider::ThumbCentre(20, 26, 80), 13);
    // Drags: before the start 0, past the end 100 (never above), a zero divisor keeps the last value.
    EXPECT_EQ(TZorvSlider::DragValue(5, 240, 26, 26, 40), 0);
    EXPECT_EQ(TZorvSlider::DragValue(230, 240, 26, 13, 40), 100);
    EXPECT_EQ(TZorvSlider::DragValue(225, 240, 26, 13, 40), 100);
    // The travel is 240 - 26 = 214, and 107 is half of it. In the next line width and height are
    // both 26, so the travel is 0 and the last value, 40, comes back instead of a division by
    // zero.
    EXPECT_FLOAT_EQ(TZorvSlider::DragValue(107, 240, 26, 13, 40), 50);
    EXPECT_EQ(TZorvSlider::DragValue(13, 26, 26, 13, 40), 40);

    // Drawn: at 0 the thumb touches the left end, at 100 the right end.
    auto *s = qobject_cast<TZorvSlider *>(New(QStringLiteral("Slider"), QPointF(0, 0)));
    ASSERT_TRUE(s);
    s->SetColor(0xFFFF0000);
    for (const auto &[value, centre] : {std::pair{0.f, 13}, std::pair{100.f, 227}}) {
        TRange r(value, 0, 100, 10);
        s->SetProgress(&r);
        const QImage img = Render(QRectF(0, 0, 240, 26));
        EXPECT_EQ(img.pixelColor(centre, 13), QColor(Qt::red)) << value;
    }
}

// For a length of 200 the offset at 100 and the thumb length add up to 170, and the 2 brings the
// end to 172. Several lengths are tried so that the sum is pinned independently of how long the
// thumb is. The short bar is tried at three positions because a negative travel would not show at
// 0, where the offset is 0 in any case.
TEST_F(RangeKinds, ScrollBarThumbEndsBeforeTheFarArrowAndNeverRunsBackwards)
{
    // At 100 the thumb's far end lies 28 before the bar's length from the content start.
    for (double length : {200.0, 120.0, 300.0}) {
        const double end = TZorvScrollBarKind::ThumbOffset(length, 100) + TZorvScrollBarKind::ThumbLength(length) + 2;
        EXPECT_DOUBLE_EQ(end, length - 28) << length;
    }
    // A 44-wide bar has no room to travel: the thumb stays at the start.
    for (double p : {0.0, 50.0, 100.0})
        EXPECT_EQ(TZorvScrollBarKind::ThumbOffset(44, p), 0) << p;
}

TEST_F(RangeKinds, ScrollTroughsStretchOnlyTheTroughBetweenTheirArrows)
{
    // The trough (the kind's skin) has its centre slice stretched along the bar: an arrow's
    // separator inside it would show as a wide bar beside the content.
    for (const TZorvComponentSkinType skin : {McWireframe, McSketch})
        for (const char *type : {"HorizontalScrollBar", "VerticalScrollbar"}) {
            Open(MtWeb, skin);
            TZorvComponent *bar = New(QString::fromLatin1(type));
            ASSERT_TRUE(bar && bar->Model());
            const QImage pic = bar->Model()->AssetBmp().convertToFormat(QImage::Format_ARGB32);
            const QRectF centre = bar->Model()->GetScale9ContentRect();
            // An empty slice would let the pixel loop below run zero times and pass without having
            // looked at anything.
            ASSERT_FALSE(pic.isNull() || centre.isEmpty()) << type;
            // The direction is taken from the picture's own shape, so the same probe serves both
            // bars: it steps along the long side at the middle of the short one.
            const bool vertical = pic.height() > pic.width();
            const int from = int(vertical ? centre.top() : centre.left());
            const int to = int(vertical ? centre.bottom() : centre.right());
            // Across the middle of the bar the centre slice is the trough's inside throughout.
            auto across = [&](int i) { return vertical ? pic.pixel(pic.width() / 2, i) : pic.pixel(i, pic.height() / 2); };
            const QRgb inside = across((from + to) / 2);
            // The end is left out because right() and bottom() of a QRectF are left plus width and
            // top plus height, the first position past the slice.
            for (int i = from; i < to; ++i)
                EXPECT_EQ(across(i), inside) << type << (skin == McSketch ? " sketch" : " wireframe") << " at " << i;
        }
}

TEST_F(RangeKinds, ProgressStripeHidesTheValueRowsAndRemakesItsTileOnANewHeight)
{
    // Stands in for the page worker and records each request to show or hide an inspector row, in
    // the order received. With it a bar can be tested without a page.
    struct TVisibleRows : public TPageWorkerContext
    {
        QList<std::pair<QString, bool>> Rows;
        void ComVisibleChangeFromInspector(TZorvComponent *, const QString &AName, bool AVisible, bool) override
        {
            Rows.append({AName, AVisible});
        }
    } context;
    context.FPlatform = MtWeb;
    context.FSkin = McWireframe;
    {
        TZorvProgressBar bar(nullptr, -1, nullptr, QStringLiteral("ProgressBar"), &context);
        bar.SetBarStyle(TZorvProgressBar::MfStripe);
        // Comparing the whole list also shows that constructing the bar reported nothing, since
        // the list was not cleared between construction and the style change.
        EXPECT_EQ(context.Rows, (QList<std::pair<QString, bool>>{{QStringLiteral("Progress"), false},
                                                                 {QStringLiteral("IndicatorColor"), false}}));
        context.Rows.clear();
        bar.SetBarStyle(TZorvProgressBar::MfBar);
        EXPECT_EQ(context.Rows, (QList<std::pair<QString, bool>>{{QStringLiteral("Progress"), true},
                                                                 {QStringLiteral("IndicatorColor"), true}}));
    }
    auto *bar = qobject_cast<TZorvProgressBar *>(New(QStringLiteral("ProgressBar"), QPointF(0, 0)));
    ASSERT_TRUE(bar);
    bar->SetWidth(200);
    bar->SetBarStyle(TZorvProgressBar::MfStripe);
    Render(QRectF(0, 0, 200, 20));
    ASSERT_FALSE(bar->Tile().isNull());
    EXPECT_EQ(bar->Tile().height(), 20);
    // The cache key identifies the picture's content, so an equal key after the next render means
    // that the tile was kept and not built again. A new width from 200 to 260 must keep it, while
    // a new height from 20 to 30 must replace it, or the stripes would not fill the bar's height.
    const qint64 first = bar->Tile().cacheKey();
    bar->SetWidth(260);
    Render(QRectF(0, 0, 260, 20));
    EXPECT_EQ(bar->Tile().cacheKey(), first);
    bar->SetHeight(30);
    Render(QRectF(0, 0, 260, 30));
    EXPECT_EQ(bar->Tile().height(), 30);
}

TEST_F(RangeKinds, NarrowStepperShowsOnlyWhiteAndTallPickerKeepsItsButtonSquare)
{
    auto *s = qobject_cast<TZorvNumericStepper *>(New(QStringLiteral("NumericStepper"), QPointF(0, 0)));
    ASSERT_TRUE(s);
    // Strong fill and border colours make anything the stepper still draws at 20 wide stand out
    // against white.
    s->SetColor(0xFFFF0000);
    s->SetBorderColor(0xFF0000FF);
    s->SetWidth(20);
    const QImage img = Render(QRectF(0, 0, 20, 24));
    // ASSERT ends the test at the first wrong pixel; EXPECT could report hundreds of them.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ASSERT_EQ(img.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;

    // The button is a square as high as the picker but at most 64, set against the right edge and
    // centred vertically. For 200 x 100 that gives left 200 - 64 = 136 and top (100 - 64) / 2 =
    // 18. At 20 x 30 the left would be 20 - 30 = -10 and is held at 0.
    EXPECT_EQ(TZorvDateTimePicker::ButtonRect(QSizeF(200, 100)), QRectF(136, 18, 64, 64));
    EXPECT_EQ(TZorvDateTimePicker::ButtonRect(QSizeF(96, 24)), QRectF(72, 0, 24, 24));
    // Narrower than its button: the button stops at the left edge.
    EXPECT_EQ(TZorvDateTimePicker::ButtonRect(QSizeF(20, 30)).left(), 0);
}

TEST_F(RangeKinds, ExtendedSliderDrawsItsPointerAndTrackWhereTheyBelong)
{
    // A new HSlider also stands at 30, so this tip at x 62 is where the pointer is looked for in
    // the picture below.
    EXPECT_EQ(TZorvSliderEx::PointerTip(QSizeF(200, 14), 30), QPointF(62, 1));
    auto *s = qobject_cast<TZorvSliderEx *>(New(QStringLiteral("HSlider"), QPointF(0, 0)));
    ASSERT_TRUE(s);
    s->SetTrackColor(0xFFFF0000);
    s->SetSliderColor(0xFF0000FF);
    const QImage img = Render(QRectF(0, 0, 200, 14));
    // The track: from x 2 to 198 around the middle row.
    EXPECT_EQ(img.pixelColor(3, 6), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(196, 6), QColor(Qt::red));
    // Together with the red probes at 3 and 196, the white ones at 1 and 198 hold both track ends
    // in place to within a pixel or so.
    EXPECT_EQ(img.pixelColor(1, 6), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(198, 6), QColor(Qt::white));
    // The pointer around x 62, up to the bottom.
    EXPECT_EQ(img.pixelColor(62, 10), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(70, 10), QColor(Qt::white));

    struct Case
    {
        // Vertical chooses whether y or x of At decides the value. Press tells a press from a move
        // during a drag; the two are converted differently, so each case names which one it is.
        bool Vertical;
        TZorvSliderEx::TSliderShapeType Shape;
        bool Press;
        QPointF At;
        float Value;
    };
    const QSizeF h(200, 14), v(14, 200);
    // Vertical values grow downwards: y 2 gives 0 and y 199 gives 100. Positions near the ends
    // must still land exactly on the limits.
    for (const Case &c : {Case{false, TZorvSliderEx::SIncisive, true, {198, 7}, 100},
                          Case{false, TZorvSliderEx::SIncisive, false, {3, 7}, 0},
                          Case{false, TZorvSliderEx::SIncisive, true, {98, 7}, 50},
                          Case{false, TZorvSliderEx::SCircle, false, {192, 7}, 100}, // 104 by the drag, clamped
                          Case{true, TZorvSliderEx::SIncisive, true, {7, 2}, 0},
                          Case{true, TZorvSliderEx::SSquare, false, {7, 199}, 100}}) {
        // No case expects 40, the number passed last, so a call that merely handed it back would
        // fail.
        const float got = TZorvSliderEx::DragValue(c.Vertical, c.Shape, c.Press, c.At, c.Vertical ? v : h, 40);
        EXPECT_NEAR(got, c.Value, 0.01) << c.Vertical << int(c.Shape) << c.Press << c.At.x() << "," << c.At.y();
    }
}

TEST_F(RangeKinds, CircleSampleChartsAndPageControlsKeepTheirGeometry)
{
    // The radius runs to the middle of the ring's line: (60 - 16) / 2 = 22, so with half the
    // thickness, 8, the ring reaches the edge at 30.
    EXPECT_EQ(TZorvCircleProgresser::RingRadius(60, 16), 22);
    EXPECT_EQ(TZorvCircleProgresser::PercentText(62.5), QStringLiteral("62%"));
    const QList<QRectF> columns = TZorvSampleChart::Shapes(QSizeF(190, 176), false, 0);
    ASSERT_EQ(columns.size(), 4);
    // The four columns stand in two pairs. Within a pair the left edges are 33 apart, and the
    // second pair starts 81 after the first.
    EXPECT_EQ(columns[0].left(), 27);
    EXPECT_EQ(columns[1].left(), 60);
    EXPECT_EQ(columns[2].left(), 108);
    EXPECT_EQ(columns[3].left(), 141);
    EXPECT_EQ(columns[2].bottom(), 175);
    // The last argument shifts the shapes: 0.5 moves the first column from 27 to 27.5.
    EXPECT_EQ(TZorvSampleChart::Shapes(QSizeF(190, 176), false, 0.5)[0].left(), 27.5);

    auto *p = qobject_cast<TZorvPageControl2 *>(New(QStringLiteral("PageControlEx"), QPointF(0, 0)));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Links().Count(), 5);
    EXPECT_EQ(p->InteractiveEntries().Count(), 5);
    // The five dots divide the width of 200 into link areas of 40 placed side by side, so dot 1
    // starts at x 40.
    EXPECT_EQ(p->DotLinkArea(0), QRectF(0, 0, 40, 40));
    EXPECT_EQ(p->DotLinkArea(1), QRectF(40, 0, 40, 40));
    TRange gap(60, 1, 200, 1);
    p->SetGap(&gap);
    EXPECT_EQ(p->DotLinkArea(0).width(), 40);
    // Size 40 or more: no side margins.
    TRange size(40, 5, 200, 1);
    p->SetDotSize(&size);
    // Setting the dot size also resizes the component: five dots of 40 and the four gaps of 60
    // between them make 440.
    EXPECT_EQ(p->Width(), 5 * 40 + 4 * 60);
    // Fewer dots than the selection: the last dot is selected, surplus links and entries go.
    TRange count(2, 1, 20, 1);
    p->SetColumnCount(&count);
    // The index counts from 0, so 1 is the second and last dot. The item texts and link titles
    // count from 1, which is why Items(1) is titled 2.
    EXPECT_EQ(p->SelectedIndex(), 1);
    EXPECT_EQ(p->Links().Count(), 2);
    EXPECT_EQ(p->InteractiveEntries().Count(), 2);
    EXPECT_EQ(p->Items(), QStringList({QStringLiteral("1"), QStringLiteral("2")}));
    // Links, entries and item texts have to shrink together, because a dot's index is used to
    // reach all three.
    EXPECT_EQ(p->Links().Items(1)->Title, QStringLiteral("2"));
}

TEST_F(RangeKinds, AStyleWithFewerDotsPastedAndUndoneKeepsTheLastDotsInteraction)
{
    auto *source = qobject_cast<TZorvPageControl2 *>(New(QStringLiteral("PageControlEx"), QPointF(0, 0)));
    auto *target = qobject_cast<TZorvPageControl2 *>(New(QStringLiteral("PageControlEx"), QPointF(0, 100)));
    ASSERT_TRUE(source && target);
    TRange three(3, 1, 20, 1);
    source->SetColumnCount(&three);
    ASSERT_EQ(target->InteractiveEntries().Count(), 5);
    // The interaction is put on the fifth dot because the pasted style has three dots, so the
    // paste removes this entry and the undo has to bring it back.
    target->InteractiveEntries().Items(4)->CreateNewTarget(QStringLiteral("atClick"), source->ID(), true);
    // Both IDs are kept as strings, since the entry disappears with the paste and the component is
    // looked up again after the undo.
    const QString lastID = target->InteractiveEntries().Items(4)->Area().ID;
    const QString targetID = target->ID();

    Worker->CopyComStyle(source, {target}, true);
    ASSERT_EQ(target->InteractiveEntries().Count(), 3);
    Worker->UndoManager()->Undo();
    // Fetched again by ID, so the checks do not rely on the object from before the undo still
    // being the one on the page.
    target = qobject_cast<TZorvPageControl2 *>(Com(targetID));
    ASSERT_TRUE(target);
    ASSERT_EQ(target->InteractiveEntries().Count(), 5);
    EXPECT_EQ(target->Links().Count(), 5);
    // The same area ID, target and coordinates show that the old entry came back, not an empty new
    // one that merely restores the count to 5.
    EXPECT_EQ(target->InteractiveEntries().Items(4)->Area().ID, lastID);
    EXPECT_TRUE(target->InteractiveEntries().Items(4)->FindTarget(QStringLiteral("atClick"), source->ID()));
    EXPECT_EQ(target->InteractiveEntries().Items(4)->Area().Coords, target->DotLinkArea(4));
    Worker->UndoManager()->Redo();
    EXPECT_EQ(target->InteractiveEntries().Count(), 3);
    EXPECT_EQ(target->Links().Count(), 3);
}

// What an element without the kind's own children reads.
TEST_F(RangeKinds, ReadDefaultsArePinned)
{
    // Builds one control of 100 x 40 from its ID, type and properties. The three texts go in
    // through a single arg call, so a percent sign in one of them is not taken for a place marker.
    const auto element = [](const char *AID, const char *AType, const char *AProps = "") {
        return QStringLiteral(R"(<control controlID="%1" controlTypeID="%2" x="0" y="0" w="100" h="40" zOrder="0">)"
                              R"(<controlProperties>%3</controlProperties></control>)")
            .arg(QLatin1String(AID), QLatin1String(AType), QLatin1String(AProps));
    };
    LoadWith(element("p", "ProgressBar") + element("c", "CircleProgressBar", "<thickness>7.5</thickness>") +
             element("x", "HSlider") + element("g", "PageControlEx") +
             element("s", "Slider", R"(<basic color="4284900966"/>)") + element("v", "VerticalScrollbar") +
             element("h", "HorizontalScrollBar", "<progress>abc</progress>"));
    auto *p = qobject_cast<TZorvProgressBar *>(Com(QStringLiteral("p")));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->IndicatorColor(), 0u);
    EXPECT_EQ(p->TrackColor(), 0xFFFFFFFFu);
    EXPECT_EQ(p->BarStyle(), TZorvProgressBar::MfBar);
    EXPECT_EQ(p->ProgressValue(), 0);
    auto *c = qobject_cast<TZorvCircleProgresser *>(Com(QStringLiteral("c")));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->IndicatorColor(), 0u);
    EXPECT_EQ(c->TrackColor(), 0u);
    // The stored 7.5 is not a whole number and does not come through; the thickness reads 5.
    EXPECT_EQ(c->ThicknessValue(), 5);
    EXPECT_EQ(c->ProgressValue(), 70);
    auto *x = qobject_cast<TZorvSliderEx *>(Com(QStringLiteral("x")));
    ASSERT_TRUE(x);
    EXPECT_EQ(x->SliderColor(), 0xFF000000u);
    EXPECT_EQ(x->TrackColor(), 0xFF000000u);
    EXPECT_EQ(x->SliderShapeType(), TZorvSliderEx::SIncisive);
    EXPECT_EQ(x->Status(), MsEnabled);
    EXPECT_EQ(x->ProgressValue(), 0);
    auto *g = qobject_cast<TZorvPageControl2 *>(Com(QStringLiteral("g")));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->GapValue(), 5);
    EXPECT_EQ(g->DotSizeValue(), 12);
    EXPECT_EQ(g->SelectedIndex(), 3);
    EXPECT_EQ(g->GetColor(), 0xFFCCCCCCu);
    EXPECT_FALSE(g->BorderVisible());
    // Reading keeps the stored size. The gap and dot size do not resize the component here, as
    // SetDotSize does on a live one.
    EXPECT_EQ(QSizeF(g->Width(), g->Height()), QSizeF(100, 40));
    // An old sketch colour outside the sketch skin.
    auto *s = qobject_cast<TZorvSlider *>(Com(QStringLiteral("s")));
    ASSERT_TRUE(s);
    // The stored 4284900966 is 0xFF666666. In the wireframe skin the slider reads the blue
    // 0xFF33B5E5 in its place.
    EXPECT_EQ(s->GetColor(), 0xFF33B5E5u);
    EXPECT_EQ(s->ProgressValue(), 30);
    EXPECT_EQ(qobject_cast<TZorvScrollBarKind *>(Com(QStringLiteral("v")))->ProgressValue(), 0);
    // This bar has a progress child whose text is not a number, and it reads 0 just like the
    // vertical bar without one.
    EXPECT_EQ(qobject_cast<TZorvScrollBarKind *>(Com(QStringLiteral("h")))->ProgressValue(), 0);
}

// Every stored child unlike its default, and attributes and children no part
// of the program reads: the page saves back byte for byte.
TEST_F(RangeKinds, HandMadePageSavesBackByteForByte)
{
    // Line breaks are taken out, so the data file may be split into lines without that counting as
    // a difference from the saved text.
    const QString page =
        QString::fromUtf8(zvtest::ReadAll(QStringLiteral(ZV_TEST_DATA_DIR "/range_kinds.xml"))).remove(u'\n');
    ASSERT_FALSE(page.isEmpty());
    LoadWith(page);
    // These spot checks show that the stored values reached the components; the comparison at the
    // end alone would not prove it.
    EXPECT_EQ(qobject_cast<TZorvSlider *>(Com(QStringLiteral("slider")))->ProgressValue(), 75);
    EXPECT_EQ(qobject_cast<TZorvProgressBar *>(Com(QStringLiteral("progress")))->BarStyle(), TZorvProgressBar::MfStripe);
    EXPECT_EQ(qobject_cast<TZorvSliderEx *>(Com(QStringLiteral("vslider")))->SliderShapeType(), TZorvSliderEx::SSquare);
    EXPECT_EQ(qobject_cast<TZorvPageControl2 *>(Com(QStringLiteral("dots")))->PageContrlShape(),
              TZorvPageControl2::stSquare);
    EXPECT_EQ(Comparable(Saved()), Comparable(page));
}

class RangeKindsPreview : public KindsPreviewFixture
{
protected:
    /** The form's input reaches the application's hooks, and form points map onto the page, as in a preview session. */
    void HookTheForm()
    {
        FFilter = InstallFormHooks(Worker.get(), RootUI().Manager());
        FHost = std::make_unique<TFormPopupHookHost>(*RootUI().Manager(), *Worker, Worker.get());
        TZorvServices::RegisterService(FHost.get(), 0);
    }
    void TearDown() override
    {
        // The service list holds a bare pointer to the host, so the host is unregistered before it
        // is destroyed. The host in turn refers to the worker and the form's manager, so it goes
        // before the base class takes the fixture down. Tests that never call HookTheForm pass
        // through here with both pointers null, which does no harm.
        if (FHost)
            TZorvServices::UnRegisterService(FHost.get());
        FHost.reset();
        delete FFilter;
        KindsPreviewFixture::TearDown();
    }
    // Goes from the component's own coordinates through the scene to the viewport, the widget that
    // the simulated mouse events are sent to.
    QPoint ViewPoint(TZorvComponent *ACom, const QPointF &ALocal)
    {
        return Worker->mapFromScene(ACom->mapToScene(ALocal));
    }

    // Owned by the fixture: HookTheForm receives it and TearDown deletes it.
    QObject *FFilter = nullptr;
    std::unique_ptr<TFormPopupHookHost> FHost;
};

TEST_F(RangeKindsPreview, AVolumeSliderIsAFixedPictureThatADragInThePreviewLeavesAsItIs)
{
    TZorvComponent *made = New(QStringLiteral("VolumeSlider"), QPointF(20, 20));
    ASSERT_TRUE(made);
    made->SetSize(QSizeF(200, made->Height()));
    const QString id = made->ID();
    const int hooksBefore = RootUI().Manager()->HookCount();
    HookTheForm();
    // Counted after the form's hooks are in place, so that any increase on entering the preview
    // would come from the slider.
    const int formHooks = RootUI().Manager()->HookCount();
    EnterPreview();
    // The preview reads the page afresh: the slider is a new component there.
    TZorvComponent *v = Com(id);
    ASSERT_TRUE(v);
    // It watches no input of its own in the preview.
    EXPECT_EQ(RootUI().Manager()->HookCount(), formHooks);
    // Covers the whole slider, which spans x 20 to 220, with a margin, so a thumb moved anywhere
    // along it would change the picture.
    const QRectF region(10, 10, 230, 40);
    const QImage before = Render(region);
    QWidget *vp = Worker->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, ViewPoint(v, QPointF(20, 9)));
    QTest::mouseMove(vp, ViewPoint(v, QPointF(180, 9)));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, ViewPoint(v, QPointF(180, 9)));
    EXPECT_EQ(Render(region), before);
    LeavePreview();
    // The form's own hooks may or may not be gone at this point, so the count is held between the
    // two earlier readings and not to one exact number.
    EXPECT_LE(RootUI().Manager()->HookCount(), formHooks);
    EXPECT_GE(RootUI().Manager()->HookCount(), hooksBefore);
}

TEST_F(RangeKindsPreview, SliderDragsInPreviewOnlyFromAPressOnItAndUnhooksOnLeaving)
{
    const QString id = New(QStringLiteral("Slider"), QPointF(20, 20))->ID();
    const int hooksBefore = RootUI().Manager()->HookCount();
    HookTheForm();
    EnterPreview();
    auto *s = qobject_cast<TZorvSlider *>(Com(id));
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->IsHooked());
    // The three extra hooks belong to the slider, as the count falls back to hooksBefore once it
    // leaves the preview.
    EXPECT_EQ(RootUI().Manager()->HookCount(), hooksBefore + 3);
    QWidget *vp = Worker->viewport();

    // A press outside does nothing.
    QTest::mousePress(vp, Qt::LeftButton, {}, ViewPoint(s, QPointF(120, 40)));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, ViewPoint(s, QPointF(120, 40)));
    // The press was at y 40, below the slider's height of 26, so the progress stays at 30 and no
    // drag begins.
    EXPECT_EQ(s->ProgressValue(), 30);
    EXPECT_FALSE(s->IsDragging());

    // A press on it starts a drag; moving far past the end stays at 100.
    QTest::mousePress(vp, Qt::LeftButton, {}, ViewPoint(s, QPointF(107, 13)));
    EXPECT_TRUE(s->IsDragging());
    // While a drag runs, this flag keeps the page from scrolling with the mouse. It has to be
    // cleared on release and also when the preview ends without one, or scrolling would stay
    // blocked.
    EXPECT_TRUE(RootUI().Manager()->StopScrollWhenDrag());
    // 107 is half of the travel of 214. One pixel is worth 100 / 214, about 0.47, so the tolerance
    // allows for the point being rounded to a whole pixel.
    EXPECT_NEAR(s->ProgressValue(), 50, 0.5);
    QTest::mouseMove(vp, ViewPoint(s, QPointF(236, 13)));
    EXPECT_EQ(s->ProgressValue(), 100);
    QTest::mouseMove(vp, ViewPoint(s, QPointF(228, 13)));
    EXPECT_LE(s->ProgressValue(), 100);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, ViewPoint(s, QPointF(228, 13)));
    EXPECT_FALSE(s->IsDragging());
    EXPECT_FALSE(RootUI().Manager()->StopScrollWhenDrag());

    // Leaving the preview in the middle of a drag ends it and takes every hook away.
    QTest::mousePress(vp, Qt::LeftButton, {}, ViewPoint(s, QPointF(60, 13)));
    ASSERT_TRUE(s->IsDragging());
    // Called on the slider itself while the button is still down, so that its own clean-up is seen
    // before LeavePreview takes part. The second count after LeavePreview shows that no hook is
    // removed twice.
    s->SetIsPreview(false);
    EXPECT_FALSE(s->IsHooked());
    EXPECT_FALSE(RootUI().Manager()->StopScrollWhenDrag());
    EXPECT_EQ(RootUI().Manager()->HookCount(), hooksBefore);
    LeavePreview();
    EXPECT_EQ(RootUI().Manager()->HookCount(), hooksBefore);
}

TEST_F(RangeKindsPreview, DisabledExtendedSliderIgnoresPresses)
{
    auto *made = qobject_cast<TZorvSliderEx *>(New(QStringLiteral("HSlider"), QPointF(20, 20)));
    ASSERT_TRUE(made);
    made->SetStatus(MsDisabled);
    const QString disabledID = made->ID();
    const QString enabledID = New(QStringLiteral("HSlider"), QPointF(20, 80))->ID();
    HookTheForm();
    EnterPreview();
    auto *disabled = qobject_cast<TZorvSliderEx *>(Com(disabledID));
    auto *enabled = qobject_cast<TZorvSliderEx *>(Com(enabledID));
    ASSERT_TRUE(disabled && enabled);
    QWidget *vp = Worker->viewport();
    // Both sliders get the same press. The enabled one reaching 100 proves that the presses
    // arrive, so the other's unchanged 30 is due to its status.
    for (TZorvSliderEx *s : {disabled, enabled}) {
        QTest::mousePress(vp, Qt::LeftButton, {}, ViewPoint(s, QPointF(196, 7)));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, ViewPoint(s, QPointF(196, 7)));
    }
    EXPECT_EQ(disabled->ProgressValue(), 30);
    EXPECT_NEAR(enabled->ProgressValue(), 100, 0.01);
    LeavePreview();
}

TEST_F(RangeKindsPreview, APressOnADotSelectsItAndStartsItsEntry)
{
    TRecordingRunTime runTime;
    auto *dots = qobject_cast<TZorvPageControl2 *>(New(QStringLiteral("PageControlEx"), QPointF(20, 20)));
    TZorvComponent *target = New(QStringLiteral("Slider"), QPointF(20, 100));
    ASSERT_TRUE(dots && target);
    AimEvents(dots, target, {QStringLiteral("atClick")});
    const QString id = dots->ID();
    EnterPreview();
    auto *shown = qobject_cast<TZorvPageControl2 *>(Com(id));
    ASSERT_TRUE(shown);
    // With dots 40 wide, x 100 falls between 80 and 120, which is index 2.
    PressAt(shown, QPointF(100, 20)); // the third dot
    EXPECT_EQ(shown->SelectedIndex(), 2);
    // The recorder writes the entry's index before the event name, so this says that the third
    // dot's entry was started.
    EXPECT_TRUE(runTime.Started.contains(QStringLiteral("2:atClick"))) << runTime.Started.join(u' ').toStdString();
    LeavePreview();
}

TEST_F(RangeKindsPreview, AClickOnASpinnerOrAFormRowStartsItsEntry)
{
    TRecordingRunTime runTime;
    // Two lines give the form two rows. The text must be in place before the form is created,
    // because a new form takes its default text then.
    TScopedMessageTexts texts{{msgComDefaultTextForm, QStringLiteral("Name,John\r\nSex,male,female,(o)")}};
    TZorvComponent *spinner = New(QStringLiteral("Spinner"), QPointF(20, 20));
    TZorvComponent *form = New(QStringLiteral("Form"), QPointF(20, 100));
    TZorvComponent *target = New(QStringLiteral("Slider"), QPointF(20, 400));
    ASSERT_TRUE(spinner && form && target);
    Render(QRectF(0, 0, 500, 500));
    AimEvents(spinner, target, {QStringLiteral("atClick")});
    AimEvents(form, target, {QStringLiteral("atClick")});
    const QString spinnerID = spinner->ID(), formID = form->ID();
    EnterPreview();
    PressAt(Com(spinnerID), QPointF(100, 12));
    // Comparing the whole list shows that one press starts one entry, once. The spinner's is entry
    // 0.
    EXPECT_EQ(runTime.Started, QStringList({QStringLiteral("0:atClick")}));
    // Emptied so that the form's press is judged on its own. A form row is an entry too, and the
    // second row has index 1.
    runTime.Started.clear();
    PressAt(Com(formID), QPointF(100, 40)); // the second row
    EXPECT_EQ(runTime.Started, QStringList({QStringLiteral("1:atClick")}));
    LeavePreview();
}
