/*
 * Checks navigation components in three settings: freshly created, read from stored XML, and
 * pressed or pointed at in the preview. The first two need telling apart, because some defaults
 * differ between a new component and one whose elements are missing from the page. Tests change
 * properties, draw with Shot, then compare link areas, computed rectangles or pixel counts.
 * Preview tests keep a component's ID, enter the preview, and look the component up again before
 * sending events.
 */
#include "KindDefaultTexts.h"
#include "KindsPreview.h"

#include <components/UZorvComInput.h>
#include <kinds/UZorvComNavKinds.h>

#include <QTest>

#include <cmath>

// The navigation kinds: bars, links, the site map, tab bars, the tab strip
// and the accordion; their stored form, layout, drawing and preview presses.
class NavigationKinds : public KindsPreviewFixture
{
protected:
    template <typename T>
    T *NewKind(const char *AType, const QString &AText = QString(), QPointF APos = QPointF(20, 20))
    {
        auto *c = qobject_cast<T *>(New(QString::fromLatin1(AType), APos));
        EXPECT_TRUE(c) << AType;
        // A null text keeps the kind's default one, while an empty but not null text would be set.
        if (c && !AText.isNull())
            c->SetText(AText);
        if (c)
            c->SetIsSelected(false);
        return c;
    }
    /** The component drawn as the editor shows it, nothing selected. */
    QImage Shot(TZorvComponent *ACom)
    {
        for (TZorvComponent *c : Worker->RootGroup()->Items())
            c->SetIsSelected(false);
        // The picture starts at the component's top left corner, so rectangles local to the
        // component can be used directly as pixel positions.
        return Render(QRectF(ACom->X(), ACom->Y(), ACom->Width(), ACom->Height()));
    }
    static int CountColor(const QImage &AImg, const QRect &ARect, QRgb AColor, int ATolerance = 40)
    {
        int n = 0;
        // Cutting the rectangle to the image keeps pixel() within range; a rectangle wholly
        // outside counts nothing. The tolerance holds for each channel on its own, so with 40 pure
        // red also matches a pixel of (215, 40, 40).
        const QRect r = ARect.intersected(AImg.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb p = AImg.pixel(x, y);
                if (std::abs(qRed(p) - qRed(AColor)) <= ATolerance && std::abs(qGreen(p) - qGreen(AColor)) <= ATolerance &&
                    std::abs(qBlue(p) - qBlue(AColor)) <= ATolerance)
                    ++n;
            }
        return n;
    }
    // The area is local to the component. Most tests draw before they read it, so that it follows
    // the latest text, size and selection.
    static QRectF Area(TZorvComponent *ACom, int AIndex) { return ACom->Links().Items(AIndex)->Area().Coords; }
    TScopedMessageTexts KindTexts = zvtest::ChoiceListKindTexts();
};

TEST_F(NavigationKinds, NewKindsTakeTheirSizesAndOneLinkPerItem)
{
    struct Case
    {
        const char *Type;
        QSizeF Size; // empty: measured from the text
        int Items;
    } cases[] = {{"ButtonBar", {340, 28}, 3},  {"ScopeBar", {340, 48}, 3}, {"Tab", {260, 120}, 4},
                 {"VerticalTabBar", {200, 240}, 4}, {"Tabs", {340, 48}, 4},   {"LinkBar", {}, 3},
                 {"BreadCrumbs", {}, 4},             {"SiteMap", {}, 7},       {"Accordion", {150, 245}, 6}};
    for (const Case &k : cases) {
        auto *c = qobject_cast<TZorvTextComponent *>(New(QString::fromLatin1(k.Type)));
        ASSERT_TRUE(c) << k.Type;
        EXPECT_EQ(c->Items().size(), k.Items) << k.Type;
        EXPECT_EQ(c->Links().Count(), k.Items) << k.Type;
        EXPECT_EQ(c->InteractiveEntries().Count(), k.Items) << k.Type;
        // A size left out is QSizeF(), which is -1 by -1, so isEmpty() sends that row to the loose
        // lower bounds for kinds that measure their text.
        if (!k.Size.isEmpty())
            EXPECT_EQ(QSizeF(c->Width(), c->Height()), k.Size) << k.Type;
        else
            EXPECT_TRUE(c->Width() > 40 && c->Height() > 10) << k.Type;
    }
    // Bars are as wide as the page on phones.
    Open(MtMobile, McWireframe, QSize(375, 667));
    for (const char *type : {"ButtonBar", "ScopeBar", "Tabs"}) {
        TZorvComponent *c = New(QString::fromLatin1(type));
        EXPECT_EQ(c->Width(), 375.f) << type;
    }
    // On a phone page the button bar is also taller, 48 against the 28 in the table above.
    EXPECT_EQ(New(QStringLiteral("ButtonBar"))->Height(), 48.f);
}

TEST_F(NavigationKinds, ReadDefaultsOfMissingElements)
{
    // The first three components store no properties at all, the accordion stores a fractional
    // height, and the last one holds a style and a direction that the tab bar does not take over.
    LoadWith(QStringLiteral(
        "<control controlID=\"t\" controlTypeID=\"Tab\" x=\"10\" y=\"10\" w=\"260\" h=\"120\"><controlProperties/></control>"
        "<control controlID=\"s\" controlTypeID=\"Tabs\" x=\"10\" y=\"200\" w=\"340\" h=\"48\"><controlProperties/></control>"
        "<control controlID=\"l\" controlTypeID=\"LinkBar\" x=\"10\" y=\"300\" w=\"200\" h=\"20\"><controlProperties/></control>"
        "<control controlID=\"a\" controlTypeID=\"Accordion\" x=\"400\" y=\"10\" w=\"150\" h=\"200\"><controlProperties>"
        "<itemHeight>30.5</itemHeight></controlProperties></control>"
        "<control controlID=\"q\" controlTypeID=\"Tab\" x=\"10\" y=\"400\" w=\"260\" h=\"120\"><controlProperties>"
        "<tabStyle>csRound</tabStyle><direction>VdLeft</direction></controlProperties></control>"));
    auto *t = qobject_cast<TZorvTabBar *>(Com(QStringLiteral("t")));
    auto *s = qobject_cast<TZorvAndroidTabs *>(Com(QStringLiteral("s")));
    auto *l = qobject_cast<TZorvLinkBar *>(Com(QStringLiteral("l")));
    auto *a = qobject_cast<TZorvAccordion *>(Com(QStringLiteral("a")));
    auto *q = qobject_cast<TZorvTabBar *>(Com(QStringLiteral("q")));
    ASSERT_TRUE(t && s && l && a && q);
    EXPECT_EQ(t->TabStyle(), csLean) << "no tabStyle: lean";
    EXPECT_EQ(t->TabHeightValue(), 18.f);
    EXPECT_EQ(t->TabColor(), 0xFFDDDDDDu);
    EXPECT_EQ(q->TabStyle(), csSquare) << "a name that is not lean: square";
    // VdLeft is not taken for a horizontal tab bar, which falls back to the top.
    EXPECT_EQ(q->HTabDirection(), VdTop);
    // The same property starts at 100 in a new strip, as checked below. Keeping the two defaults
    // apart matters for how stored pages look: the indicator test shows a read strip with a line
    // one pixel wide.
    EXPECT_EQ(s->IndicatorPercentWidthValue(), 1.f) << "no indicatorPercentWidth: 1";
    EXPECT_EQ(l->GAP()->Min(), 12.f) << "a read link bar's gap minimum";
    EXPECT_EQ(l->GapValue(), 12.f);
    // Neither 30 nor 31: the fraction is not rounded, the default of 29 is used instead.
    EXPECT_EQ(a->ItemHeight(), 29.f) << "a fractional itemHeight";
    EXPECT_EQ(a->SeparatorColor(), a->BorderColor());
    // New ones: square tabs, a 100 % indicator, the link bar's gap down to 10.
    EXPECT_EQ(NewKind<TZorvTabBar>("Tab")->TabStyle(), csSquare);
    EXPECT_EQ(NewKind<TZorvAndroidTabs>("Tabs")->IndicatorPercentWidthValue(), 100.f);
    EXPECT_EQ(NewKind<TZorvLinkBar>("LinkBar")->GAP()->Min(), 10.f);
}

TEST_F(NavigationKinds, HandMadePageSavesBackByteForByte)
{
    // Line breaks in the data file are taken out before both the loading and the comparison, so
    // they do not count as part of the page.
    const QString page =
        QString::fromUtf8(zvtest::ReadAll(QStringLiteral(ZV_TEST_DATA_DIR "/navigation_kinds.xml"))).remove(u'\n');
    ASSERT_FALSE(page.isEmpty());
    LoadWith(page);
    auto *bb = qobject_cast<TZorvButtonBar *>(Com(QStringLiteral("bb")));
    auto *sb = qobject_cast<TZorvScopeBar *>(Com(QStringLiteral("sb")));
    auto *tb = qobject_cast<TZorvTabBar *>(Com(QStringLiteral("tb")));
    auto *vt = qobject_cast<TZorvVerticalTabBar *>(Com(QStringLiteral("vt")));
    auto *ts = qobject_cast<TZorvAndroidTabs *>(Com(QStringLiteral("ts")));
    auto *ac = qobject_cast<TZorvAccordion *>(Com(QStringLiteral("ac")));
    auto *lb = qobject_cast<TZorvLinkBar *>(Com(QStringLiteral("lb")));
    // Stops before any of the pointers is used. The last two components need no typed checks here;
    // it is enough that they were read.
    ASSERT_TRUE(bb && sb && tb && vt && ts && ac && lb && Com(QStringLiteral("bc")) && Com(QStringLiteral("sm")));
    EXPECT_TRUE(bb->ShowHover());
    EXPECT_EQ(bb->ThicknessValue(), 3.f);
    EXPECT_FALSE(sb->RadiusIsPercent());
    EXPECT_EQ(sb->Radius()->Value(), 6.f);
    EXPECT_EQ(tb->TabStyle(), csSquare);
    // Several of the stored values differ from the defaults, such as the bottom edge here, the
    // item height of 30 against 29 or the gap of 16 against 12, so a property that was not read
    // would be noticed.
    EXPECT_EQ(tb->HTabDirection(), VdBottom);
    EXPECT_EQ(vt->VTabDirection(), HdRight);
    EXPECT_EQ(vt->TabDirection(), SmVert);
    EXPECT_EQ(ts->DividerColor(), 0xFF112233u);
    EXPECT_EQ(ac->ItemHeight(), 30.f);
    EXPECT_FALSE(ac->ShowSeparator());
    EXPECT_EQ(lb->GapValue(), 16.f);
    EXPECT_EQ(Comparable(Saved()), Comparable(page));
}

TEST_F(NavigationKinds, ButtonBarSegmentsAndScopeBarEnds)
{
    auto *bar = NewKind<TZorvButtonBar>("ButtonBar", QStringLiteral("A,B,C"));
    bar->SetWidth(100);
    // The range's first number is its value, so the line is 1 thick.
    TRange one(1, 1, 16, 1);
    bar->SetThickness(&one);
    const QList<QRectF> rects = bar->SegmentRects();
    ASSERT_EQ(rects.size(), 3);
    // The line takes 1 of the 100 pixels and three segments share the other 99. Starting from half
    // a pixel, the last one ends at 0.5 + 3 x 33 = 99.5.
    EXPECT_EQ(rects[0].width(), 33.);
    EXPECT_EQ(rects[1].left() - rects[0].left(), 33.);
    EXPECT_EQ(rects[2].right(), 100 - 0.5) << "the last reaches the right edge";
    Shot(bar);
    EXPECT_EQ(Area(bar, 2), rects[2]);

    auto *scope = NewKind<TZorvScopeBar>("ScopeBar", QStringLiteral("Only"), QPointF(20, 100));
    const TZorvScopeBar::TCorners one1 = scope->SegmentCorners(0, 1);
    const QSizeF r(scope->UsedRadius(), scope->UsedRadius());
    // The bar is 48 high, so the full radius is 24.
    EXPECT_EQ(scope->UsedRadius(), 24.f) << "100 % of half the height";
    EXPECT_TRUE(one1.TL == r && one1.TR == r && one1.BR == r && one1.BL == r) << "one segment: four rounded corners";
    // In a row of several segments the outer corners are rounded and the inner ones stay square,
    // so that neighbours meet without a gap.
    const TZorvScopeBar::TCorners first = scope->SegmentCorners(0, 3), middle = scope->SegmentCorners(1, 3),
                                  last = scope->SegmentCorners(2, 3);
    EXPECT_TRUE(first.TL == r && first.TR.isEmpty());
    EXPECT_TRUE(middle.TL.isEmpty() && middle.BR.isEmpty());
    EXPECT_TRUE(last.TR == r && last.TL.isEmpty());
    // The selected fill of a lone segment leaves its four corners to the page.
    scope->SetSelectedColor(0xFFFF0000);
    const QImage img = Shot(scope);
    // With a radius of 24 a 3 by 3 square in the corner lies outside the rounded shape, so no fill
    // may reach it.
    EXPECT_EQ(CountColor(img, QRect(0, 0, 3, 3), qRgb(255, 0, 0)), 0);
    EXPECT_EQ(CountColor(img, QRect(int(scope->Width()) - 3, int(scope->Height()) - 3, 3, 3), qRgb(255, 0, 0)), 0);
    // The square has 25 pixels, and more than 20 of them must carry the fill. This shows that the
    // two zero counts above do not come from a missing fill.
    EXPECT_GT(CountColor(img, QRect(30, 20, 5, 5), qRgb(255, 0, 0)), 20);
    // The two numbers after the first comma become width and height, with or without brackets
    // around the text. When one is missing, as in ",30", the result is zero for both.
    EXPECT_EQ(TZorvScopeBar::ParseRadiusText(QStringLiteral(",30,10")), QSizeF(30, 10));
    EXPECT_EQ(TZorvScopeBar::ParseRadiusText(QStringLiteral("(,8,8)")), QSizeF(8, 8));
    EXPECT_EQ(TZorvScopeBar::ParseRadiusText(QStringLiteral(",30")), QSizeF(0, 0));
    EXPECT_EQ(TZorvScopeBar::ParseRadiusText(QStringLiteral("x")), QSizeF(0, 0));
}

TEST_F(NavigationKinds, ScopeBarOutlinePictureKeepsItsCornersOutsideTheStretchableCentre)
{
    for (const TZorvComponentSkinType skin : {McSketch, McWireframe}) {
        Open(MtWeb, skin);
        const TZorvComModel *m = ComModelManager().GetModel(QStringLiteral("ScopeBar"));
        ASSERT_TRUE(m && !m->ImageAssetData().isEmpty());
        const auto &asset = *m->ImageAssetData()[0];
        const QImage picture = asset.GetResourceBitmap();
        ASSERT_FALSE(picture.isNull());
        // The stretchable centre must stay 30 from the left and right edges and 15 from the top
        // and bottom, so the corners are not distorted when the picture is stretched. right() and
        // bottom() are coordinates, hence the subtraction from the picture's size.
        EXPECT_EQ(asset.Scale9.left(), 30.);
        EXPECT_EQ(asset.Scale9.top(), 15.);
        EXPECT_EQ(picture.width() - asset.Scale9.right(), 30.);
        EXPECT_EQ(picture.height() - asset.Scale9.bottom(), 15.);
    }
}

TEST_F(NavigationKinds, HoverFollowsThePointerOnlyWithShowHover)
{
    for (const bool hover : {false, true}) {
        Open(MtWeb, McWireframe);
        auto *bar = NewKind<TZorvButtonBar>("ButtonBar", QStringLiteral("A,B,C"));
        bar->SetWidth(300);
        bar->SetHoveredColor(0xFFFF0000);
        bar->SetShowHover(hover);
        const QString id = bar->ID();
        // A fatal check inside a helper leaves just that helper, so this wrapper is needed to end
        // the test as well.
        ASSERT_NO_FATAL_FAILURE(EnterPreview());
        // The pointer from before the preview is not used any more; the bar is found again by its
        // ID.
        bar = qobject_cast<TZorvButtonBar *>(Com(id));
        ASSERT_TRUE(bar);
        const QRectF second = bar->SegmentRects()[1];
        // The pointer moved on the view: the dispatcher hands the moves to the bar.
        for (const QPointF local : {second.center() - QPointF(30, 0), second.center() + QPointF(20, 0)}) {
            QTest::mouseMove(Worker->viewport(), Worker->mapFromScene(bar->mapToScene(local)));
            QCoreApplication::processEvents();
        }
        // Holds for both settings: the pointer is followed even when ShowHover is off, and the
        // setting decides whether the colour is drawn.
        EXPECT_TRUE(bar->IsHoveredRect(second));
        const QImage img = Shot(bar);
        const QRect inside = second.toRect().adjusted(3, 3, -3, -3);
        // More than half of the inner area must be red, which leaves room for the segment's text.
        // With ShowHover off the comparison has to be false.
        EXPECT_EQ(CountColor(img, inside, qRgb(255, 0, 0)) > inside.width() * inside.height() / 2, hover) << hover;
        EXPECT_EQ(CountColor(img, bar->SegmentRects()[2].toRect().adjusted(3, 3, -3, -3), qRgb(255, 0, 0)), 0);
        LeavePreview();
    }
}

TEST_F(NavigationKinds, SiteMapTreesAndTheErrorBox)
{
    auto *map = NewKind<TZorvSiteMap>("SiteMap");
    struct Case
    {
        // A valid map has one top line without a dash, and each line goes at most one level deeper
        // than the one above. The rows break this with a second top line, with a skipped level,
        // and with a first line that already has a dash.
        const char *Text;
        bool Error;
    } cases[] = {{"Home\r\nAbout", true},
                 {"Home\r\n-- Deep", true},
                 {"Home\r\n- A\r\n-- A1\r\n- B", false},
                 {"- Home", true}};
    for (const Case &k : cases) {
        map->SetText(QString::fromLatin1(k.Text));
        EXPECT_EQ(map->IsErrorTree(), k.Error) << k.Text;
        if (k.Error) {
            // A faulty text is replaced in the drawing by a single box with a message and one
            // link, while Text() still returns what was typed, so it can be corrected.
            EXPECT_EQ(map->Nodes().size(), 1u);
            EXPECT_EQ(map->Links().Count(), 1);
            EXPECT_EQ(map->Text(), QString::fromLatin1(k.Text)) << "the text stays";
            EXPECT_TRUE(map->Items()[0].startsWith(QStringLiteral("Opps!")));
        }
    }
    map->SetText(QStringLiteral("Hi"));
    EXPECT_EQ(QSizeF(map->Width(), map->Height()), QSizeF(60, 50)) << "one short line";
    // The text holds a backslash and the letter r, not a control character; the node turns the
    // pair into a line break.
    map->SetText(QStringLiteral("Hi\\rthere"));
    EXPECT_EQ(map->Root()->FText, QStringLiteral("Hi\nthere"));
    // The map must be at least as high as its single box, which needs 20 more than its text.
    EXPECT_GE(map->Height(), map->Root()->FTextHeight + 20);
    EXPECT_GT(map->Height(), 50.f);
    EXPECT_GE(map->Root()->FTextHeight, 2 * (map->Root()->FTextHeight / 2));

    // Sibling columns never overlap; a wide parent centres its children.
    map->SetText(QStringLiteral("Home\r\n- A very very long parent page title\r\n-- x\r\n-- y\r\n- B\r\n-- b1\r\n-- b2\r\n-- b3"));
    ASSERT_FALSE(map->IsErrorTree());
    const TZorvSiteMap::TZorvNode *root = map->Root();
    ASSERT_EQ(root->FChildItems.size(), 2u);
    const auto *wide = root->FChildItems[0], *b = root->FChildItems[1];
    EXPECT_LE(wide->FNodeRect.right(), b->FNodeRect.left());
    for (const auto *parent : {wide, b})
        for (size_t i = 1; i < parent->FChildItems.size(); ++i)
            EXPECT_LE(parent->FChildItems[i - 1]->FNodeRect.right(), parent->FChildItems[i]->FNodeRect.left());
    const double span = wide->FChildItems.back()->FNodeRect.right() - wide->FChildItems.front()->FNodeRect.left();
    EXPECT_LT(span, wide->FNodeRect.width());
    // The room left of the first child must equal the room right of the last one. The tolerance
    // allows for half a pixel of rounding.
    EXPECT_NEAR(wide->FChildItems.front()->FNodeRect.left() - wide->FNodeRect.left(),
                wide->FNodeRect.right() - wide->FChildItems.back()->FNodeRect.right(), 0.51);
    // Each box is its link's area once drawn.
    Shot(map);
    for (const auto &n : map->Nodes())
        EXPECT_EQ(Area(map, n->FIndex), map->BoxRect(*n));
}

TEST_F(NavigationKinds, LinkBarAndBreadCrumbsSizeToTheirText)
{
    auto *bar = NewKind<TZorvLinkBar>("LinkBar", QStringLiteral("Home"));
    Shot(bar);
    EXPECT_TRUE(bar->SeparatorRects().isEmpty()) << "one link, no separator";
    const float one = bar->Width();
    bar->SetText(QStringLiteral("Home,Home"));
    // Two equal links are twice as wide as one plus the gap, which is 12 in a new bar.
    EXPECT_EQ(bar->Width(), 2 * one + 12);
    Shot(bar);
    EXPECT_EQ(bar->SeparatorRects().size(), 1);
    TRange gap(20, 10, 40, 4);
    bar->SetGAP(&gap);
    // The width is read without a draw in between, with the gap of 20 in place of the 12.
    EXPECT_EQ(bar->Width(), 2 * one + 20) << "the gap resizes at once";

    auto *crumbs = NewKind<TZorvBreadCrumbs>("BreadCrumbs", QStringLiteral("Home,Here"), QPointF(20, 100));
    crumbs->SetTextColor(0xFFFF0000);
    const QImage img = Shot(crumbs);
    const QRectF first = Area(crumbs, 0), last = Area(crumbs, 1);
    EXPECT_GT(CountColor(img, first.toRect(), qRgb(255, 0, 0), 60), 0);
    // The first crumb takes the text colour and the last one does not, so red has to be missing
    // from its area.
    EXPECT_EQ(CountColor(img, last.toRect(), qRgb(255, 0, 0), 60), 0) << "the last crumb is black";
    EXPECT_GT(CountColor(img, last.toRect(), qRgb(0, 0, 0), 60), 0);
    // The underline: a red row across most of the first crumb, no dark row across the last.
    auto longestRow = [&](const QRectF &r, QRgb colour) {
        int best = 0;
        for (int y = int(r.top()); y < int(r.bottom()); ++y)
            best = std::max(best, CountColor(img, QRect(int(r.left()), y, int(r.width()), 1), colour, 90));
        return best;
    };
    EXPECT_GT(longestRow(first, qRgb(255, 0, 0)), int(first.width() * 0.8));
    EXPECT_LT(longestRow(last, qRgb(0, 0, 0)), int(last.width() * 0.8));
}

TEST_F(NavigationKinds, TabBarRowsEdgesAndRadius)
{
    auto *tabs = NewKind<TZorvTabBar>("Tab", QStringLiteral("A,B,C"));
    tabs->SetWidth(400);
    Shot(tabs);
    QList<QRectF> r = tabs->TabRects();
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[1].left(), r[0].right() - 1) << "square tabs share an outline";
    tabs->SetTabStyle(csLean);
    Shot(tabs);
    r = tabs->TabRects();
    EXPECT_EQ(r[1].left(), r[0].right() - 10) << "lean tabs overlap by 10";
    tabs->SetTabPosition(HaRight);
    Shot(tabs);
    EXPECT_EQ(tabs->TabRects()[2].right(), 400.) << "HaRight with TabEdge 0 ends at the edge";
    // A row wider than the bar: tabs whose corner falls outside have no area.
    tabs->SetTabPosition(HaLeft);
    // Four long titles in a bar 200 wide: the first tab still has an area, the third and fourth
    // have none and so cannot be pressed.
    tabs->SetText(QStringLiteral("A long first tab,A long second tab,A long third tab,A long fourth tab"));
    tabs->SetWidth(200);
    Shot(tabs);
    EXPECT_FALSE(Area(tabs, 0).isEmpty());
    EXPECT_TRUE(Area(tabs, 3).isEmpty());
    EXPECT_TRUE(Area(tabs, 2).isEmpty());

    QStringList told;
    Worker->OnComPropChange = [&](QObject *, const QStringList &names) { told << names; };
    // The radius may be at most half the tab height. At a height of 20 the 9 fits under the limit
    // of 10; at a height of 10 the limit is 5 and the radius is cut to it.
    TRange twenty(20, 10, 100, 1), nine(9, 0, 9, 1), ten(10, 10, 100, 1);
    tabs->SetTabHeight(&twenty);
    tabs->SetRadius(&nine);
    EXPECT_EQ(tabs->RadiusValue(), 9.f);
    // Emptied here so that "Radius" can only be reported by the height change that follows, not by
    // SetRadius.
    told.clear();
    tabs->SetTabHeight(&ten);
    EXPECT_EQ(tabs->RadiusValue(), 5.f);
    EXPECT_EQ(tabs->RadiusMax(), 5.f);
    EXPECT_TRUE(told.contains(QStringLiteral("Radius")));
    // The handler holds a reference to the local list, so it must be taken off before the list
    // goes out of scope.
    Worker->OnComPropChange = nullptr;
}

TEST_F(NavigationKinds, VerticalTabBarTextsTurnAndHide)
{
    // A typed backslash and r, in either case, becomes a line break. Doubling the backslash keeps
    // the pair as plain text with one backslash.
    EXPECT_EQ(TZorvVerticalTabBar::DecodeTabText(QStringLiteral("a\\rb")), QStringLiteral("a\r\nb"));
    EXPECT_EQ(TZorvVerticalTabBar::DecodeTabText(QStringLiteral("a\\Rb")), QStringLiteral("a\r\nb"));
    EXPECT_EQ(TZorvVerticalTabBar::DecodeTabText(QStringLiteral("a\\\\rb")), QStringLiteral("a\\rb"));
    EXPECT_EQ(TZorvVerticalTabBar::DecodeTabText(QString()), QString());

    auto *bar = NewKind<TZorvVerticalTabBar>("VerticalTabBar", QStringLiteral("One,Two\\rlines"));
    Shot(bar);
    ASSERT_EQ(bar->TabTexts().size(), 2u);
    EXPECT_EQ(bar->TabTexts()[1].Text, QStringLiteral("Two\r\nlines"));
    EXPECT_TRUE(bar->TabTexts()[0].Visible);
    // The content starts 2 pixels after the column of tabs.
    EXPECT_EQ(bar->GetSkinContentRect().left(), bar->TabWidth() + 2);

    bar->SetTabDirection(SmVert);
    bar->SetVTabDirection(HdRight);
    Shot(bar);
    EXPECT_EQ(bar->TabTexts()[0].Rotation, 90) << "clockwise on the right";
    const QRectF tab0 = Area(bar, 0);
    // Text turned clockwise about its top left corner runs downwards and extends to the left, so
    // it has to start at the tab's top right corner.
    EXPECT_EQ(bar->TabTexts()[0].Bounds.topLeft(), QPointF(tab0.right(), tab0.top()));
    bar->SetVTabDirection(HdLeft);
    Shot(bar);
    EXPECT_EQ(bar->TabTexts()[0].Rotation, -90) << "counter-clockwise on the left";

    // Tabs past the bottom: hidden, empty links; a taller bar shows them again.
    bar->SetTabDirection(SmHori);
    // Twelve tabs do not fit into the default height of 240 but do fit into 400, so the last one
    // first loses and then regains its area.
    bar->SetText(QStringLiteral("A,B,C,D,E,F,G,H,I,J,K,L"));
    Shot(bar);
    EXPECT_TRUE(Area(bar, 11).isEmpty());
    EXPECT_FALSE(bar->TabTexts()[11].Visible);
    bar->SetHeight(400);
    Shot(bar);
    EXPECT_FALSE(Area(bar, 11).isEmpty());
    EXPECT_TRUE(bar->TabTexts()[11].Visible);
    bar->SetIsShow(false);
    // No draw comes between: hiding the bar hides its texts at once.
    EXPECT_FALSE(bar->TabTexts()[0].Visible);
    bar->SetIsShow(true);
}

TEST_F(NavigationKinds, TabStripIndicatorAndDividers)
{
    auto *strip = NewKind<TZorvAndroidTabs>("Tabs", QStringLiteral("Only"));
    Shot(strip);
    EXPECT_TRUE(strip->Dividers().isEmpty()) << "one item, no divider";
    EXPECT_EQ(strip->IndicatorRect().width(), 340.);
    strip->SetText(QStringLiteral("A,B,C,D"));
    Shot(strip);
    EXPECT_EQ(strip->Dividers().size(), 3);
    // Four items share 340 pixels, 85 each, with a divider between each pair of neighbours.
    EXPECT_EQ(strip->IndicatorRect().width(), 85.);
    // A value far above the strip's height of 48, to show that the indicator is cut to the strip.
    TRange huge(500, 0, 10000, 1);
    strip->SetIndicatorHeight(&huge);
    Shot(strip);
    EXPECT_EQ(strip->IndicatorRect().height(), 48.) << "no taller than the strip";
    TRange none(0, 0, 100, 10);
    strip->SetDividerPercentHeight(&none);
    Shot(strip);
    // A divider height of zero percent leaves the list empty instead of filling it with flat
    // rectangles.
    EXPECT_TRUE(strip->Dividers().isEmpty());

    LoadWith(QStringLiteral("<control controlID=\"s\" controlTypeID=\"Tabs\" x=\"10\" y=\"10\" w=\"400\" h=\"48\">"
                            "<controlProperties/></control>"));
    auto *read = qobject_cast<TZorvAndroidTabs *>(Com(QStringLiteral("s")));
    ASSERT_TRUE(read);
    Shot(read);
    // The strip is 400 wide with four default items, and a missing percentage is read as 1.
    EXPECT_EQ(read->IndicatorRect().width(), 1.) << "1 % of a 100-wide tab";
}

TEST_F(NavigationKinds, AccordionOpensTheSelectedGroup)
{
    auto *acc = NewKind<TZorvAccordion>("Accordion");
    ASSERT_EQ(acc->Items().size(), 6);
    acc->SetSelectedIndex(0);
    Shot(acc);
    const float ih = acc->ItemHeight();
    EXPECT_EQ(Area(acc, 0).top(), 1.) << "Item 1 at the top";
    EXPECT_TRUE(Area(acc, 2).isEmpty() && Area(acc, 3).isEmpty()) << "sub-items hidden";
    EXPECT_EQ(Area(acc, 5).bottom(), acc->Height() - 1) << "the last heading at the bottom edge";
    EXPECT_EQ(Area(acc, 4).bottom(), Area(acc, 5).top());
    EXPECT_EQ(Area(acc, 1).bottom(), Area(acc, 4).top());
    EXPECT_EQ(Area(acc, 1).height(), ih);

    acc->SetSelectedIndex(2);
    EXPECT_EQ(acc->SelectedHeader(), 2);
    Shot(acc);
    EXPECT_FALSE(Area(acc, 2).isEmpty());
    EXPECT_FALSE(Area(acc, 3).isEmpty());
    // Selecting a line inside a group opens that group, and its first line follows the heading
    // after one pixel.
    EXPECT_EQ(Area(acc, 2).top(), Area(acc, 1).bottom() + 1);

    acc->SetSelectedIndex(0);
    acc->SetIsAutoSize(true);
    // With the first group open just the four headings count as rows.
    EXPECT_EQ(acc->VisibleRows(), 4);
    EXPECT_EQ(acc->AutoSizeHeight(), 174.f) << "(4 + 2) x 29";
    EXPECT_EQ(acc->Height(), 216.f) << "raised to the catalogue's default height";
    // Group two open: six rows shown, (6 + 2) x 29 is above the default height.
    acc->SetSelectedIndex(1);
    // Opening the second group adds its two lines, and the height follows without being set: 8 x
    // 29 = 232.
    EXPECT_EQ(acc->Height(), 232.f);
    acc->SetSelectedIndex(0);
    acc->SetIsAutoSize(false);
    acc->SetHeight(100);
    // Switching the automatic height on again must raise the accordion from 100 to at least what
    // its six rows' worth of content needs.
    acc->SetIsAutoSize(true);
    EXPECT_GE(acc->Height(), 174.f);
}

TEST_F(NavigationKinds, AccordionPressOnAHeadingLinkedToAPageFollowsItWithoutSelecting)
{
    TRecordingRunTime runTime;
    auto *acc = NewKind<TZorvAccordion>("Accordion");
    acc->SetSelectedIndex(0);
    // Heading 4 gets a page and heading 1 an empty target, so the two presses below take different
    // paths.
    acc->Links().Items(4)->SetTargetPageID(QStringLiteral("PAGE-2"));
    acc->Links().Items(1)->SetTargetPageID(QString());
    const QString id = acc->ID();
    ASSERT_NO_FATAL_FAILURE(EnterPreview());
    acc = qobject_cast<TZorvAccordion *>(Com(id));
    ASSERT_TRUE(acc);
    QStringList followed;
    // Takes the place of following the link and notes where it would lead, so the page does not
    // change under the test.
    acc->OnTriggerLinkEvent = [&](TZorvComponent *, TZorvLink *link) { followed << link->TargetPageID(); };
    PressAt(acc, Area(acc, 4).center());
    // The link is followed some time after the press, so the test waits for it, for at most ten
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !followed.isEmpty(); }, 10000));
    EXPECT_EQ(followed, QStringList{QStringLiteral("PAGE-2")});
    EXPECT_EQ(acc->SelectedIndex(), 0) << "the heading with a page link does not select";
    PressAt(acc, Area(acc, 1).center());
    EXPECT_EQ(acc->SelectedIndex(), 1) << "a heading without one opens its group";
    LeavePreview();
}

TEST_F(NavigationKinds, AccordionPressOnALineFoundThroughItsInteractionStartsTheClickAtOnce)
{
    // Lines without a link found through their interaction entries: a click interaction starts
    // on the press (once: not again on the release) and the line is selected as any other.
    TRecordingRunTime runTime;
    auto *acc = NewKind<TZorvAccordion>("Accordion");
    acc->SetSelectedIndex(0);
    // Gives the accordion's lines a click interaction aimed at a label placed well away from it.
    AimEvents(acc, New(QStringLiteral("Label"), QPointF(600, 500)), {QStringLiteral("atClick")});
    acc->Links().Items(1)->SetTargetPageID(QStringLiteral("PAGE-2")); // this heading is found through its link
    const QString id = acc->ID();
    ASSERT_NO_FATAL_FAILURE(EnterPreview());
    acc = qobject_cast<TZorvAccordion *>(Com(id));
    ASSERT_TRUE(acc);
    acc->OnTriggerLinkEvent = [](TZorvComponent *, TZorvLink *) {};
    const QPoint v = Worker->mapFromScene(acc->mapToScene(Area(acc, 4).center()));
    Ticks += 1000;
    QTest::mouseMove(Worker->viewport(), v);
    // Press and release are sent one by one instead of through PressAt, because the check between
    // them must see what the press alone has started.
    QTest::mousePress(Worker->viewport(), Qt::LeftButton, {}, v);
    // A record consists of the line's index and the event's name.
    EXPECT_EQ(runTime.Started, QStringList{QStringLiteral("4:atClick")}) << "started on the press";
    QTest::mouseRelease(Worker->viewport(), Qt::LeftButton, {}, v);
    QCoreApplication::processEvents();
    EXPECT_EQ(runTime.Started, QStringList{QStringLiteral("4:atClick")}) << "and not again on the release";
    EXPECT_EQ(acc->SelectedIndex(), 4) << "the line is selected";

    // A line found through its page link starts nothing on the press: its click runs on the release.
    runTime.Started.clear();
    const QPoint h = Worker->mapFromScene(acc->mapToScene(Area(acc, 1).center()));
    Ticks += 1000;
    QTest::mouseMove(Worker->viewport(), h);
    QTest::mousePress(Worker->viewport(), Qt::LeftButton, {}, h);
    EXPECT_TRUE(runTime.Started.isEmpty());
    QTest::mouseRelease(Worker->viewport(), Qt::LeftButton, {}, h);
    QCoreApplication::processEvents();
    EXPECT_EQ(acc->SelectedIndex(), 4) << "a heading leading to a page does not select";
    LeavePreview();
}

TEST_F(NavigationKinds, PressesSelectBarsAndStripButNotTheTabBar)
{
    TRecordingRunTime runTime;
    auto *bar = NewKind<TZorvButtonBar>("ButtonBar", QStringLiteral("A,B,C"));
    auto *tabs = NewKind<TZorvTabBar>("Tab", QStringLiteral("A,B,C"), QPointF(20, 100));
    AimEvents(bar, New(QStringLiteral("Label"), QPointF(600, 500)), {QStringLiteral("atClick")});
    // Both IDs are noted before the preview starts, since the components are looked up by them
    // afterwards.
    const QString barID = bar->ID(), tabsID = tabs->ID();
    ASSERT_NO_FATAL_FAILURE(EnterPreview());
    bar = qobject_cast<TZorvButtonBar *>(Com(barID));
    tabs = qobject_cast<TZorvTabBar *>(Com(tabsID));
    ASSERT_TRUE(bar && tabs);
    PressAt(bar, Area(bar, 2).center());
    EXPECT_EQ(bar->SelectedIndex(), 2);
    // The interaction belongs to the pressed segment, so its record carries index 2.
    EXPECT_EQ(runTime.Started, QStringList{QStringLiteral("2:atClick")});
    PressAt(tabs, Area(tabs, 1).center());
    EXPECT_EQ(tabs->SelectedIndex(), 0) << "the tab bar keeps its selected tab";
    LeavePreview();
}
