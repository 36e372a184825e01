/*
 * Renders small pages of components to images and checks them, partly against golden pictures and
 * partly by sampling single pixels. The fixture puts the suite's root group into a fresh scene
 * with an after-paint layer; the tests add components to that group, set their state, render and
 * sample. Sample points are page units times the render scale, so at scale 1 a component placed at
 * (10, 10) starts at pixel (10, 10). Preview mode and zoom are set straight on the shared Context.
 */
#include "ComTestSupport.h"
#include "GoldenPictures.h"

#include <components/UZorvAfterPaintLayer.h>
#include <controls/UAppRes.h>

#include <QDir>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

using namespace comtest;
using zvtest::MatchesGolden;
using zvtest::RenderPage;

namespace {

class ComPaint : public CatalogueSuite
{
protected:
    void SetUp() override
    {
        CatalogueSuite::SetUp();
        Scene = std::make_unique<QGraphicsScene>();
        Scene->addItem(Root.get());
        Root->SetIsDrawNoShowState(false);
        Root->SetIsFillSelectedBackground(false);
        Layer = TZorvAfterPaintLayer::Install(Scene.get());
    }
    void TearDown() override
    {
        // addItem made the scene an owner of Root, which the unique_ptr in the base class owns
        // too. Root is taken out first, as destroying the scene would otherwise delete the group
        // and the base TearDown would delete it again.
        Scene->removeItem(Root.get());
        Scene.reset();
        CatalogueSuite::TearDown();
    }

    // Creates a component as the last child of Root, with the rectangle in Root's coordinates. The
    // layer is synchronised once position and size are set, so a test that adds children later
    // calls SyncBounds itself. The component belongs to the group tree and need not be deleted by
    // the caller.
    TZorvComponent *Place(const QString &typeID, const QRectF &r)
    {
        TZorvComponent *c = NewCom(typeID);
        c->setPos(r.topLeft());
        c->SetSize(r.size());
        Layer->SyncBounds();
        return c;
    }

    std::unique_ptr<QGraphicsScene> Scene;
    TZorvAfterPaintLayer *Layer = nullptr;
};

// Source-over blend of an ARGB colour on an opaque background, rounded per channel, giving the
// pixel a translucent fill should leave. For 0x30FFFF00 on white the alpha is 48/255: red and
// green stay 255 and blue becomes 255 * (1 - 48/255) = 207.
QRgb Over(quint32 argb, QRgb under)
{
    const double a = qAlpha(argb) / 255.0;
    return qRgb(int(std::lround(qRed(argb) * a + qRed(under) * (1 - a))),
                int(std::lround(qGreen(argb) * a + qGreen(under) * (1 - a))),
                int(std::lround(qBlue(argb) * a + qBlue(under) * (1 - a))));
}

// Compares channel by channel and ignores alpha. With the default tolerance (255, 0, 0) matches
// (252, 3, 0) but not (251, 0, 0).
bool Near(QRgb a, QRgb b, int tol = 3)
{
    return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol &&
           std::abs(qBlue(a) - qBlue(b)) <= tol;
}

} // namespace

TEST_F(ComPaint, SlicedSkinKeepsCornersAndLetsTheCentreThrough)
{
    TZorvComponent *com = Place(QStringLiteral("Accordion"), QRectF(10, 10, 300, 200));
    ASSERT_NE(com->Model(), nullptr);
    ASSERT_GT(com->Model()->LT.width(), 0) << "the entry is sliced";
    const QImage img = RenderPage(*Scene, QRectF(0, 0, 320, 220), 1);
    EXPECT_TRUE(MatchesGolden(img, QStringLiteral("skin_sliced")));
    // The centre is not drawn: white shows through.
    EXPECT_EQ(img.pixel(160, 110), qRgb(255, 255, 255));
    // The border is drawn along the whole stretched edge.
    int dark = 0;
    for (int y = 10; y < 210; ++y)
        dark += qGray(img.pixel(11, y)) < 200 ? 1 : 0;
    EXPECT_GT(dark, 150);
}

TEST_F(ComPaint, HiddenComponentShowsTheYellowLookOnlyInTheEditor)
{
    TZorvComponent *com = Place(QStringLiteral("__group__"), QRectF(10, 10, 60, 40));
    com->SetIsShow(false);
    const QImage img = RenderPage(*Scene, QRectF(0, 0, 80, 60), 1);
    EXPECT_TRUE(MatchesGolden(img, QStringLiteral("hidden_look")));
    // The sample is the middle of the component, 10 + 60/2 and 10 + 40/2, away from the frame. The
    // expected colour is (255, 255, 207).
    EXPECT_TRUE(Near(img.pixel(40, 30), Over(0x30FFFF00, qRgb(255, 255, 255))));
    // the dashed frame: some frame pixels darker than the fill, some not
    int marked = 0;
    // The fill has a grey value of 247, so a pixel counts as marked below 242. The scan covers 56
    // pixels of the top edge, leaving out two at either end: a solid line would mark 56 and fail
    // the upper limit, a missing one would fail the lower.
    for (int x = 12; x < 68; ++x)
        marked += qGray(img.pixel(x, 10)) < qGray(img.pixel(40, 30)) - 5 ? 1 : 0;
    EXPECT_GT(marked, 5);
    EXPECT_LT(marked, 56);

    Context.FIsPreview = true;
    com->update();
    const QImage preview = RenderPage(*Scene, QRectF(0, 0, 80, 60), 1);
    EXPECT_EQ(preview.pixel(40, 30), qRgb(255, 255, 255));
}

TEST_F(ComPaint, FrameColourFollowsSizeLockAndAutoSize)
{
    struct Case
    {
        bool Locked, Auto;
        QRgb Colour;
    };
    // The four combinations fix the precedence: the size lock gives red whether or not auto-size
    // is on, auto-size alone gives blue, and neither gives the usual frame colour.
    for (const Case &c : {Case{false, false, qRgb(0x41, 0xC7, 0xD6)}, Case{true, false, qRgb(255, 0, 0)},
                          Case{false, true, qRgb(0, 0, 255)}, Case{true, true, qRgb(255, 0, 0)}}) {
        TZorvComponent *com = Place(QStringLiteral("__group__"), QRectF(10, 10, 40, 30));
        ASSERT_NE(com, nullptr);
        com->SetIsAutoSize(c.Auto);
        com->SetSizeLocked(c.Locked);
        com->SetIsSelected(true);
        const QImage img = RenderPage(*Scene, QRectF(0, 0, 60, 50), 1);
        EXPECT_TRUE(Near(img.pixel(30, 10), c.Colour)) << c.Locked << c.Auto;
        EXPECT_TRUE(Near(img.pixel(10, 25), c.Colour)) << c.Locked << c.Auto;
        // a snapshot shows no frame
        com->SetIsMakingSnapShot(true);
        const QImage shot = RenderPage(*Scene, QRectF(0, 0, 60, 50), 1);
        EXPECT_EQ(shot.pixel(30, 10), qRgb(255, 255, 255));
        // The next round puts its component at the same rectangle, so this one has to go before
        // that is drawn.
        delete com;
    }
}

TEST_F(ComPaint, SelectionFrameOfAGroupLiesAboveItsChildren)
{
    TZorvComponent *group = Place(QStringLiteral("__group__"), QRectF(10, 10, 60, 40));
    auto *groupBase = qobject_cast<TZorvGroupBase *>(group);
    ASSERT_NE(groupBase, nullptr);
    // a child that fills the group with an opaque skin
    TZorvComponent *child = GlobalFactory().CreateComponent(QStringLiteral("Accordion"), groupBase, -1);
    child->setPos(0, 0);
    child->SetSize(QSizeF(60, 40));
    group->SetIsSelected(true);
    // Place synchronised the layer before the child and the selection existed, so it is done again
    // here.
    Layer->SyncBounds();
    const QImage img = RenderPage(*Scene, QRectF(0, 0, 80, 60), 1);
    EXPECT_TRUE(Near(img.pixel(40, 10), qRgb(0x41, 0xC7, 0xD6)));
}

TEST_F(ComPaint, FlagsKeepTheirScreenSizeAtZoomTwo)
{
    // Components learn the zoom from the context, while RenderPage is given its own scale. The two
    // have to agree for the marks to come out at their screen size.
    Context.FScaleValue = 2;
    TZorvComponent *com = Place(QStringLiteral("__group__"), QRectF(0, 0, 60, 40));
    com->Links().Items(0)->SetTargetPageID(QStringLiteral("P1"));
    com->InteractiveEntries().Items(0)->CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("T1"), true);
    com->UpdateDefaultLinkArea();
    com->SetLinkFlagVisible(true);
    com->SetInteractiveFlagVisible(true);
    // Wide enough for the link mark, which lies beside the right edge when the link's area
    // reaches it (inside, it would cover a small button's label).
    const QImage img = RenderPage(*Scene, QRectF(0, 0, 80, 40), 2);
    EXPECT_TRUE(MatchesGolden(img, QStringLiteral("flags_zoom2")));

    const QImage flag = ResourceManager().GetPicRes(QStringLiteral("linkFlag"));
    ASSERT_EQ(flag.width(), 12);
    // On the page the mark is 6 units wide, 2.5 units (5 screen pixels) beside the edge,
    // level with the area's bottom: on screen 12 pixels.
    auto coloured = [](QRgb c) { return qGray(c) < 250; };
    int left = -1, right = -1;
    // The mark is 6 units high and ends level with the area's bottom at 40, so its middle is at 37
    // units, pixel row 74.
    const int row = (40 - 3) * 2; // through the middle of the link mark
    for (int x = 60 * 2; x < img.width(); ++x) {
        if (coloured(img.pixel(x, row))) {
            if (left < 0)
                left = x;
            right = x;
        }
    }
    // With the edge at pixel 120 and a gap of 5, the mark should cover pixels 125 to 136. The
    // limits leave one pixel of play at either end, 124 and 137. If no ink was found, left is
    // still -1 and fails here.
    EXPECT_GE(left, 60 * 2 + 5 - 1);
    EXPECT_LE(right, 60 * 2 + 5 + 12);
    EXPECT_GE(right - left + 1, 10);
    // the entry flag sits at the top-right corner
    int entryInk = 0, outside = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 90; x < 120; ++x) {
            // The flag is expected 2 units from the top and right edges and 6 units in size:
            // pixels 104 to 115 across and 4 to 15 down. Ink elsewhere in the scanned corner
            // counts as outside, so a flag that is too large or misplaced fails.
            const bool inFlag = x >= (60 - 2 - 6) * 2 && x < (60 - 2) * 2 && y >= 2 * 2 && y < (2 + 6) * 2;
            (inFlag ? entryInk : outside) += coloured(img.pixel(x, y)) ? 1 : 0;
        }
    }
    EXPECT_GT(entryInk, 40);
    EXPECT_EQ(outside, 0);

    // "command:back" shows the other picture
    com->Links().Items(0)->SetTargetPageID(QStringLiteral("command:back"));
    const QImage back = RenderPage(*Scene, QRectF(0, 0, 80, 40), 2);
    // Only the block around the link mark is compared, page units 60 to 72 by 30 to 40, so a
    // change elsewhere cannot satisfy the check.
    EXPECT_NE(back.copy(120, 60, 24, 20), img.copy(120, 60, 24, 20));
}

TEST_F(ComPaint, PreviewFillsLinkAreasAndHidesFlags)
{
    TZorvComponent *com = Place(QStringLiteral("__group__"), QRectF(0, 0, 40, 40));
    com->Links().Items(0)->SetTargetPageID(QStringLiteral("P1"));
    com->UpdateDefaultLinkArea();
    Context.FIsPreview = true;
    com->SetIsShowLinkAreaWhenHover(true);
    com->SetHoverIndex(0);
    const QImage img = RenderPage(*Scene, QRectF(0, 0, 40, 40), 1);
    // The fill has opacity 0.3, turned into the alpha byte int(76.5 + 0.5) = 77. Over white that
    // gives about (255, 199, 187).
    EXPECT_TRUE(Near(img.pixel(20, 20), Over((quint32(0.3 * 255 + 0.5) << 24) | 0xFF461F, qRgb(255, 255, 255)), 4));
    com->SetHoverIndex(-1);
    com->update();
    const QImage idle = RenderPage(*Scene, QRectF(0, 0, 40, 40), 1);
    EXPECT_EQ(idle.pixel(20, 20), qRgb(255, 255, 255)); // link area opacity 0 when not hovered
}

TEST_F(ComPaint, VerticalScrollBarNeedsMoreThanThirtyUnits)
{
    // A height of 30 is the limit itself, so this one must stay without a bar. The tall one stands
    // clear to the right so that the ink of the two can be counted apart.
    TZorvComponent *low = Place(QStringLiteral("__group__"), QRectF(0, 0, 60, 30));
    low->SetShowVerticalScrollBar(true);
    TZorvComponent *tall = Place(QStringLiteral("__group__"), QRectF(100, 0, 60, 120));
    tall->SetShowVerticalScrollBar(true);
    const QImage img = RenderPage(*Scene, QRectF(0, 0, 160, 120), 1);
    EXPECT_TRUE(MatchesGolden(img, QStringLiteral("scrollbars")));
    int lowInk = 0, tallInk = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 40; x < 60; ++x)
            lowInk += img.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 140; x < 160; ++x)
            tallInk += img.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
    EXPECT_EQ(lowInk, 0);
    EXPECT_GT(tallInk, 100);
}

TEST_F(ComPaint, DisabledComponentDrawsItsGreyScrollBarsEachTime)
{
    TZorvComponent *com = Place(QStringLiteral("__group__"), QRectF(0, 0, 120, 120));
    com->SetBorderVisible(false);
    com->SetShowVerticalScrollBar(true);
    com->SetShowHorizontalScrollBar(true);
    com->SetStatus(MsDisabled);
    // The grey pictures are made on the first drawing and reused on the next.
    const QImage first = RenderPage(*Scene, QRectF(0, 0, 120, 120), 1);
    const QImage second = RenderPage(*Scene, QRectF(0, 0, 120, 120), 1);
    int ink = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 100; x < 120; ++x)
            ink += first.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
    EXPECT_GT(ink, 100);
    EXPECT_EQ(first, second);
}

TEST_F(ComPaint, ThumbRunsFromInnerTopToInnerBottom)
{
    TZorvComponent *com = Place(QStringLiteral("__group__"), QRectF(0, 0, 40, 200));
    com->SetBorderVisible(false);
    com->SetShowVerticalScrollBar(true);
    // Renders the component and returns the first and last row showing the thumb's colour, or (-1,
    // -1) when there is none. Column 40 - 7 = 33 is the middle of a bar 14 units wide. The
    // tolerance of 12 around 0xED, which is 237, accepts 225 to 249 and so keeps the white page
    // out.
    auto thumbRows = [&]() {
        const QImage img = RenderPage(*Scene, QRectF(0, 0, 40, 200), 1);
        // the thumb is the lighter fill in the middle column of the track
        const int x = 40 - 7;
        int first = -1, last = -1;
        for (int y = 0; y < 200; ++y) {
            if (Near(img.pixel(x, y), qRgb(0xED, 0xED, 0xED), 12)) {
                if (first < 0)
                    first = y;
                last = y;
            }
        }
        return std::make_pair(first, last);
    };
    TRange zero(0, 0, 100, 10), full(100, 0, 100, 10);
    com->SetVScrollProgress(&zero);
    const auto top = thumbRows();
    com->SetVScrollProgress(&full);
    const auto bottom = thumbRows();
    ASSERT_GE(top.first, 0);
    ASSERT_GE(bottom.first, 0);
    EXPECT_NEAR(top.first, 14, 2);          // the inner top
    EXPECT_NEAR(bottom.second, 200 - 14, 3); // 14 units above the track's end
}

TEST_F(ComPaint, RemarkMarkerShowsInTheEditorAndTogglesOnAPress)
{
    TZorvComponent *com = Place(QStringLiteral("__group__"), QRectF(10, 10, 60, 40));
    com->SetRemarkFlagVisible(true);
    // Allowing the marker is not enough: the flag object does not exist until there is a text to
    // show.
    EXPECT_EQ(com->RemarkFlag(), nullptr);
    com->SetRemarkText(QStringLiteral("Ask the client"));
    ASSERT_NE(com->RemarkFlag(), nullptr);
    EXPECT_TRUE(com->RemarkFlag()->isVisible());
    EXPECT_EQ(com->RemarkFlag()->pos(), com->GetSkinContentRect().topLeft());
    const QImage img = RenderPage(*Scene, QRectF(0, 0, 80, 60), 1);
    EXPECT_NE(img.pixel(14, 14), qRgb(255, 255, 255)); // the marker at the component's top-left

    int presses = 0;
    com->OnRemarkMouseDownDispatch = [&](TZorvComponent *, TMouseButton, TShiftState, const QPointF &) { ++presses; };
    com->MouseDown(mbLeft, ssLeft, 4, 4);
    EXPECT_TRUE(com->RemarkTextShowed());
    EXPECT_EQ(presses, 1);

    com->SetIsPreview(true);
    EXPECT_FALSE(com->RemarkFlag()->isVisible());
    // Preview is left before the text is emptied, so the last check shows that the missing text
    // hides the marker. The flag object still exists then, unlike before the first text.
    com->SetIsPreview(false);
    com->SetRemarkText(QString());
    EXPECT_FALSE(com->RemarkFlag()->isVisible());
}

TEST_F(ComPaint, HintsOfTheComponentAreCancelledByTheRemarkMarkerAndTheHintFlag)
{
    TZorvComponent *com = Place(QStringLiteral("__group__"), QRectF(10, 10, 60, 40));
    com->setToolTip(QStringLiteral("old hint"));
    com->SetHintVisible(false);
    EXPECT_FALSE(com->HintVisible());
    EXPECT_TRUE(com->toolTip().isEmpty());
    com->setToolTip(QStringLiteral("old hint"));
    com->SetRemarkFlagVisible(true);
    com->SetRemarkText(QStringLiteral("Ask the client"));
    EXPECT_TRUE(com->toolTip().isEmpty());
}

TEST_F(ComPaint, EachSceneFindsItsOwnLayerWhileItLives)
{
    EXPECT_EQ(TZorvAfterPaintLayer::Find(Scene.get()), Layer);
    EXPECT_EQ(TZorvAfterPaintLayer::Install(Scene.get()), Layer) << "one layer per scene";
    {
        QGraphicsScene other;
        EXPECT_EQ(TZorvAfterPaintLayer::Find(&other), nullptr);
        TZorvAfterPaintLayer *otherLayer = TZorvAfterPaintLayer::Install(&other);
        ASSERT_NE(otherLayer, nullptr);
        EXPECT_NE(otherLayer, Layer);
        // Alternating between the scenes catches a lookup that remembers its last answer and gives
        // it for the wrong scene.
        for (int round = 0; round < 2; ++round) { // asked in turn
            EXPECT_EQ(TZorvAfterPaintLayer::Find(&other), otherLayer);
            EXPECT_EQ(TZorvAfterPaintLayer::Find(Scene.get()), Layer);
        }
        // The other scene is asked last before its layer is deleted, so a remembered answer would
        // be the pointer just freed.
        EXPECT_EQ(TZorvAfterPaintLayer::Find(&other), otherLayer);
        delete otherLayer;
        EXPECT_EQ(TZorvAfterPaintLayer::Find(&other), nullptr) << "a freed layer is found no more";
        EXPECT_EQ(TZorvAfterPaintLayer::Find(Scene.get()), Layer);
    }
    EXPECT_EQ(TZorvAfterPaintLayer::Find(nullptr), nullptr);
}
