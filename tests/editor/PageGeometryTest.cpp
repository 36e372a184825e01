/*
 * Checks the editor's zoom stepping and page layout arithmetic against worked numbers, without
 * loading a page. Zoom steps run as a table over one shared list of percent entries, which the
 * zoom object is later given as its own list. The geometry checks pass plain sizes, points and
 * rectangles to free functions and compare what comes back. Two tests carry state from step to
 * step: the zoom object with its change callback, and the running scroll position that successive
 * zoom offsets add up to.
 */
#include <editor/UZorvPageGeometry.h>
#include <foundation/HalvikError.h>

#include <gtest/gtest.h>

#include <QGraphicsRectItem>
#include <QGraphicsScene>

namespace {

// One row of the table: stepping from zoom From, outwards when Out is true and inwards otherwise,
// must land on To. Zooms are factors, so 0.5 stands for the entry "50%".
struct TZoomCase
{
    double From;
    bool Out;
    double To;
};

class ZoomSteps : public ::testing::TestWithParam<TZoomCase>
{
};

const QStringList kSteps = {QStringLiteral("50%"), QStringLiteral("100%"), QStringLiteral("200%")};

} // namespace

TEST_P(ZoomSteps, GoesToTheNextEntry)
{
    const TZoomCase &c = GetParam();
    EXPECT_DOUBLE_EQ(GetNextScaleValue(kSteps, c.From, c.Out), c.To) << c.From << (c.Out ? " out" : " in");
}

// A zoom between entries goes to the nearest one in the chosen direction, so 0.75 out gives 0.5.
// At either end of the list the zoom stays: 2.0 in gives 2.0.
INSTANTIATE_TEST_SUITE_P(Table, ZoomSteps,
                         ::testing::Values(TZoomCase{1.0, false, 2.0}, TZoomCase{1.0, true, 0.5},
                                           TZoomCase{0.75, true, 0.5}, TZoomCase{2.0, false, 2.0},
                                           TZoomCase{0.5, true, 0.5}, TZoomCase{0.25, false, 0.5},
                                           // above every entry: the largest entry below the zoom
                                           TZoomCase{3.0, true, 2.0}, TZoomCase{4.0, false, 2.0}));

TEST(PageZoom, EntriesAreReadLeniently)
{
    // Spaces around the number and before the percent sign are accepted. "x" counts as the current
    // 1.0, which is no step up, so zooming in reaches 3.0.
    EXPECT_DOUBLE_EQ(GetNextScaleValue({QStringLiteral(" 50 % "), QStringLiteral("x"), QStringLiteral("300%")}, 1.0,
                                       false),
                     3.0);
    // an entry that does not parse counts as the current zoom, and choosing it keeps the zoom
    EXPECT_DOUBLE_EQ(GetNextScaleValue({QStringLiteral("50%"), QStringLiteral("oops")}, 1.0, false), 1.0);
    EXPECT_DOUBLE_EQ(GetNextScaleValue({QStringLiteral("50%"), QStringLiteral("oops")}, 1.0, true), 0.5);
}

TEST(PageZoom, RangeAndPercentText)
{
    EXPECT_EQ(ZoomRangeList().size(), 14);
    EXPECT_DOUBLE_EQ(GetMinScaleValue(), 0.06);
    EXPECT_DOUBLE_EQ(GetMaxScaleValue(), 4.0);
    EXPECT_DOUBLE_EQ(ParsePercentScale(QStringLiteral("150%")), 1.5);
    // Text that does not parse gives 0 here; it is the stepping that treats such an entry as the
    // current zoom.
    EXPECT_DOUBLE_EQ(ParsePercentScale(QStringLiteral("abc%")), 0);

    TZorvPageZoom zoom;
    QList<std::pair<double, double>> changes;
    // Each of the three zoom calls below must report exactly one change, the two held at a limit
    // included.
    zoom.OnZoomChange = [&](double o, double n) { changes.append({o, n}); };
    zoom.SetScaleValue(10);
    EXPECT_DOUBLE_EQ(zoom.ScaleValue(), 4.0);
    EXPECT_EQ(zoom.PercentScaleStr(), QStringLiteral("400%"));
    zoom.SetScaleValue(0.01);
    EXPECT_DOUBLE_EQ(zoom.ScaleValue(), 0.06);
    EXPECT_EQ(zoom.PercentScaleStr(), QStringLiteral("6%"));
    zoom.ZoomNone();
    EXPECT_EQ(changes.size(), 3);
    EXPECT_EQ(PercentScaleText(0.125), QStringLiteral("12%")); // 12.5 rounds to even
    zoom.SetScaleList(kSteps);
    zoom.ZoomIn();
    EXPECT_EQ(zoom.PercentScaleStr(), QStringLiteral("200%"));
}

TEST(PageGeometry, OrientationTurnsMobileSizes)
{
    EXPECT_EQ(ConvertMobilePageSizeByOrientation(MoLandscape, QSizeF(375, 667)), QSizeF(667, 375));
    EXPECT_EQ(ConvertMobilePageSizeByOrientation(MoPortrait, QSizeF(667, 375)), QSizeF(375, 667));
    EXPECT_EQ(ConvertMobilePageSizeByOrientation(MoPortrait, QSizeF(375, 667)), QSizeF(375, 667));
    EXPECT_EQ(ConvertMobilePageSizeByOrientation(MoPortrait, QSizeF(500, 500)), QSizeF(500, 500));
    EXPECT_EQ(ConvertMobilePageSizeByOrientation(MoLandscape, QSizeF(0, 0)), QSizeF(0, 0));
}

TEST(PageGeometry, PageSizeWithOneZeroSideIsRefused)
{
    for (const QSizeF &bad : {QSizeF(0, 100), QSizeF(100, 0)}) {
        // The catch lets the message be compared as well as the type. FAIL returns from the test,
        // so a size that is accepted ends the loop.
        try {
            CheckContentSize(bad);
            FAIL() << "no error";
        } catch (const EZvException &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid page size."));
        }
    }
    // Both sides zero is accepted; the refusal concerns a size with just one zero side.
    EXPECT_NO_THROW(CheckContentSize(QSizeF(0, 0)));
    EXPECT_NO_THROW(CheckContentSize(QSizeF(375, 667)));
}

TEST(PageGeometry, ComponentsAreKeptInTheAvailableArea)
{
    const QRectF area(0, 0, 400, 300);
    EXPECT_EQ(VerifyComPos(-20, 10, 50, 20, area, false), QPointF(0, 10));
    // The right edge would lie at 390 + 50 = 440, past 400, so x is pulled back to 400 - 50 = 350.
    EXPECT_EQ(VerifyComPos(390, 10, 50, 20, area, false), QPointF(350, 10));
    EXPECT_EQ(VerifyComPos(-20, -5, 50, 20, area, true), QPointF(-20, -5)); // relative children stay
    // wider than the area: ends at its right edge; taller: starts at its top
    EXPECT_EQ(VerifyComPos(10, 10, 500, 400, area, false), QPointF(-100, 0));
}

TEST(PageGeometry, ValidBoundsOfAnEmptyPageAreEmpty)
{
    EXPECT_EQ(UniteValidBounds({}), QRectF());
    EXPECT_EQ(UniteValidBounds({QRectF(10, 20, 30, 40), QRectF(-5, 50, 10, 10)}), QRectF(QPointF(-5, 20), QPointF(40, 60)));
}

TEST(PageGeometry, AvailableAreaIsCentredBelowFullZoomOnMobilePages)
{
    const QRectF scroll(0, 0, 200, 300);
    // The 200 wide area is centred in the unscaled page width of 375, giving a left of 87.5. A
    // desktop page, or a zoom of 1.0, leaves it at 0.
    EXPECT_EQ(AvailablePositionArea(scroll, 0.5, MtMobile, 375).left(), (375 - 200) / 2.0);
    EXPECT_EQ(AvailablePositionArea(scroll, 0.5, MtDesktop, 375).left(), 0);
    EXPECT_EQ(AvailablePositionArea(scroll, 1.0, MtMobile, 375).left(), 0);
}

TEST(PageGeometry, ZoomKeepsTheSelectionCentreOnScreen)
{
    // The worker is scaled about its origin and the scroll position shifts by
    // the offset: a worker point x is on screen at x × zoom − scroll.
    const QPointF viewCentre(200, 150);
    const QRectF sel(300, 100, 40, 20);
    double zoom = 1.0;
    QPointF scroll(0, 0);
    const QPointF start = sel.center() * zoom - scroll;
    for (double next : {2.0, 0.5, 4.0, 0.06}) {
        // The offset depends on both the old and the new zoom, so it is taken before zoom is
        // updated. The selection centre (320, 110) lies at (640, 220) at zoom 2, so the first
        // offset must be (320, 110). Comparing with the start rather than the previous step also
        // catches drift that builds up.
        scroll += ZoomScrollOffset(next, zoom, viewCentre, sel);
        zoom = next;
        const QPointF now = sel.center() * zoom - scroll;
        EXPECT_NEAR(now.x(), start.x(), 1e-9) << next;
        EXPECT_NEAR(now.y(), start.y(), 1e-9) << next;
    }
    // without a selection the view's centre stays
    const QPointF Q = ZoomScrollOffset(2.0, 1.0, viewCentre, std::nullopt);
    EXPECT_EQ(viewCentre * 2.0 - Q, viewCentre * 1.0);
}

TEST(PageGeometry, RotateButtonSitsBesideTheFrame)
{
    EXPECT_EQ(RotateButtonPos(true, QSizeF(500, 900), QSizeF(32, 32), 20, 100, 60), QPointF(500 - 32 - 40, 100 - 32 - 10));
    EXPECT_EQ(RotateButtonPos(false, QSizeF(900, 500), QSizeF(32, 32), 20, 100, 60), QPointF(900 - 40 + 10, 100));
}

TEST(PageGeometry, ViewAreaOfALowMobileWindowIsRaised)
{
    // A height of 500 is raised to 700 and the width shrinks to 245; a height of 800 is left
    // alone.
    EXPECT_EQ(AdjustViewAreaSize(QSizeF(350, 500), true), QSizeF(350.0 * 350 / 500, 700));
    EXPECT_EQ(AdjustViewAreaSize(QSizeF(350, 500), false), QSizeF(350, 500));
    EXPECT_EQ(AdjustViewAreaSize(QSizeF(350, 800), true), QSizeF(350, 800));
}

TEST(PageGeometry, ThumbFitsIntoOneHundredSixty)
{
    QGraphicsScene scene;
    // The scene owns the item. Without a pen no outline is drawn around the red fill.
    auto *r = scene.addRect(QRectF(0, 0, 400, 200), QPen(Qt::NoPen), QBrush(Qt::red));
    (void)r;
    const QImage thumb = RenderSceneThumb(scene, QRectF(0, 0, 400, 200));
    // The longer side sets the scale: 160 / 400 = 0.4, and 200 × 0.4 = 80.
    EXPECT_EQ(thumb.size(), QSize(160, 80));
    EXPECT_EQ(QColor(thumb.pixel(80, 40)), QColor(Qt::red));
    EXPECT_TRUE(RenderSceneThumb(scene, QRectF()).isNull());
}
