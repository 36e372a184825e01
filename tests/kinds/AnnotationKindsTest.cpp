/*
 * Puts annotation components such as icon buttons, alarm icons, notes, call-outs and tooltips on a
 * page and compares their sizes, colours, geometry and drawn pixels with fixed numbers. A
 * component comes either from New or from markup given to LoadWith, and the two ways can start
 * with different settings, so several tests look at both. After a setter call the result is read
 * back through getters, through static layout functions that need no component, or from the image
 * Shot renders. The last test loads a stored page and compares what Saved returns with it.
 */
#include "KindsFixture.h"

#include <foundation/HalvikError.h>
#include <kinds/UZorvComAnnotationKinds.h>
#include <kinds/UZorvKindSupport.h>

#include <QPainter>

namespace {

// QRectF's own four-number constructor takes a width and a height, while the expectations here are
// easier to check as edges. Ltrb(20, 0, 28, 8) is the 8 by 8 square whose left top corner is (20,
// 0).
QRectF Ltrb(double l, double t, double r, double b)
{
    return QRectF(QPointF(l, t), QPointF(r, b));
}

} // namespace

class AnnotationKinds : public KindsFixture
{
protected:
    // As a member it is built before the test body runs, so the default captions are in place when
    // New creates a component. The new icon label's "Text" is checked against this entry.
    TScopedMessageTexts KindTexts{{msgComDefaultTextIconLabel, QStringLiteral("Text")},
                                  {msgComDefaultTextToolTip, QStringLiteral("Tool tips")},
                                  {msgComDefaultTextAlert, QStringLiteral("Alert\r\nAre you sure you want to exit? \r\nNo,Yes")},
                                  {msgComDefaultTextHcurly, QStringLiteral("Content")},
                                  {msgComDefaultTextTitleWindow, QStringLiteral("Window")},
                                  {msgComDefaultTextBrowser, QStringLiteral("Zorvane\r\nwww.zorvane.com")},
                                  {msgComDefaultTextSubTitle, QStringLiteral("Subtitle")},
                                  {msgComDefaultTextPointyButton, QStringLiteral("Button")},
                                  {msgNone, QStringLiteral("None")},
                                  {msgNo, QStringLiteral("No")},
                                  {msgYes, QStringLiteral("Yes")}};

    /** The component alone, drawn at its place on the page (scene) at that zoom. */
    QImage Shot(TZorvComponent *ACom, double AZoom = 1)
    {
        // The selection is cleared on the component and in the scene before rendering, so that no
        // selection marks end up among the compared pixels.
        ACom->setSelected(false);
        Worker->RootGroup()->scene()->clearSelection();
        // Because just the component's own bound is rendered, pixel (0, 0) is its left top corner.
        // At zoom 1 the tests can therefore use component coordinates as pixel positions, wherever
        // New placed it.
        return Render(ACom->GetValidBound(), AZoom);
    }
};

TEST_F(AnnotationKinds, NewOnesTakeTheirSizesClassesAndResizeDirections)
{
    // One row for each type: the class New must create, its starting size, whether it can be
    // resized across and down, and whether it counts as a comment component.
    struct Case
    {
        const char *Type, *Class;
        QSizeF Size;
        bool Hori, Vert, Comment;
    };
    const Case cases[] = {
        {"IconButton", "TZorvIconButton", {24, 24}, false, false, false},
        {"AlarmIcon", "TZorvAlarmIcon", {28, 28}, false, false, false},
        {"HelpButton", "TZorvHelpButton", {14, 15}, false, false, false},
        {"StickyNote", "TZorvStickyNote", {109, 123}, true, true, true},
        {"CallOut", "TZorvCallOut", {28, 28}, true, true, true},
        {"ToolTip", "TZorvTooltip", {100, 48}, true, true, false},
    };
    for (const Case &c : cases) {
        TZorvComponent *com = New(QString::fromLatin1(c.Type));
        // Stops the test when the type name is unknown, before com is dereferenced.
        ASSERT_TRUE(com) << c.Type;
        EXPECT_STREQ(com->metaObject()->className(), c.Class);
        EXPECT_EQ(QSizeF(com->Width(), com->Height()), c.Size) << c.Type;
        EXPECT_EQ(com->SizeModes().Contains(SmHori), c.Hori) << c.Type;
        EXPECT_EQ(com->SizeModes().Contains(SmVert), c.Vert) << c.Type;
        EXPECT_EQ(com->IsCommentCom(), c.Comment) << c.Type;
    }
    auto *label = qobject_cast<TZorvIconLabel *>(New(QStringLiteral("IconLabel")));
    ASSERT_TRUE(label);
    // No resize direction at all: the label takes its size from its icon and caption.
    EXPECT_TRUE(label->SizeModes().IsEmpty());
    EXPECT_EQ(label->Text(), QStringLiteral("Text"));
    // The colours a new one takes.
    EXPECT_EQ(New(QStringLiteral("StickyNote"))->GetColor(), 0xFFF1C232u);
    EXPECT_EQ(New(QStringLiteral("CallOut"))->GetColor(), 0xFFFFCC00u);
    auto *button = qobject_cast<TZorvIconButton *>(New(QStringLiteral("IconButton")));
    EXPECT_EQ(button->IconColor(), 0xFF444444u);
    EXPECT_EQ(button->BorderColor(), 0xFF666666u);

    // On a phone project the alarm tile starts at 48 and the tooltip is 300 wide.
    Open(MtMobile, McWireframe, QSize(375, 667));
    EXPECT_EQ(New(QStringLiteral("AlarmIcon"))->Width(), 48.f);
    EXPECT_EQ(New(QStringLiteral("ToolTip"))->Width(), 300.f);
}

TEST_F(AnnotationKinds, IconButtonDrawsItsIconInTheFifthInsetAndThickensItsBorderAboveFortyEight)
{
    auto *b = qobject_cast<TZorvIconButton *>(New(QStringLiteral("IconButton"), QPointF(20, 20)));
    ASSERT_TRUE(b);
    // A fifth of 24 is 4.8, which becomes a whole inset of 5, leaving 24 - 2 × 5 = 14 for the
    // icon.
    EXPECT_EQ(b->IconRect(), QRectF(5, 5, 14, 14));
    EXPECT_EQ(b->BorderWidth(), 1.f);
    QImage img = Shot(b);
    ASSERT_FALSE(b->DrawnIcon().isNull());
    // The default icon is drawn in the icon colour, nowhere outside the icon rectangle's inset.
    int iconInk = 0, outsideInk = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const QRgb p = img.pixel(x, y);
            // Ink is a dark, nearly grey pixel. The icon colour 0x444444 has red 68, below the
            // limit of 128; a pixel half covered by it on the white face has about 161 and is not
            // counted.
            const bool ink = qRed(p) < 0x80 && std::abs(qRed(p) - qBlue(p)) < 8;
            if (!ink)
                continue;
            // The pixel's centre is tested, so column 18 (18.5) belongs to the rectangle ending at
            // 19 and column 19 (19.5) does not.
            if (QRectF(5, 5, 14, 14).contains(x + 0.5, y + 0.5))
                ++iconInk;
            else if (QRectF(2, 2, 20, 20).contains(x + 0.5, y + 0.5))
                ++outsideInk;
        }
    // A low limit shows that something was drawn without tying the test to the icon's exact shape.
    EXPECT_GT(iconInk, 5);
    EXPECT_EQ(outsideInk, 0);

    // The value comes first, then the lower limit, the upper limit and the step. The value 50
    // becomes both the width and the height.
    TRange size(50, 8, 128, 2);
    b->SetIconSize(&size);
    EXPECT_EQ(QSizeF(b->Width(), b->Height()), QSizeF(50, 50));
    EXPECT_EQ(b->BorderWidth(), 2.f);
    // A fifth of 50 is exactly 10, so 50 - 2 × 10 = 30 is left for the icon.
    EXPECT_EQ(b->IconRect(), QRectF(10, 10, 30, 30));
    img = Shot(b);
    // The 2-pixel circle is stroked on the edge: the top row is border, the next inside is face.
    EXPECT_EQ(img.pixel(25, 0), 0xFF666666u);
    EXPECT_EQ(img.pixel(25, 2), 0xFFFFFFFFu);

    // A square face fills the corners; the round one leaves them.
    EXPECT_EQ(img.pixel(1, 1), 0xFFFFFFFFu);
    // Page and face have both been white so far; a green face tells them apart. Pixel (2, 2) is
    // about 32 from the centre (25, 25), outside the circle's radius of 25.
    b->SetColor(0xFF00FF00);
    EXPECT_NE(Shot(b).pixel(2, 2), 0xFF00FF00u);
    b->SetIconBorderMode(TZorvIconButton::ISRectangle);
    // The square's 2-pixel border takes rows and columns 0 and 1, so (3, 3) is already face.
    EXPECT_EQ(Shot(b).pixel(3, 3), 0xFF00FF00u);
}

TEST_F(AnnotationKinds, PickingAnIconResetsTheTurnAndFontIconsAreRefusedByTheLabelAndTheAlarm)
{
    auto *b = qobject_cast<TZorvIconButton *>(New(QStringLiteral("IconButton")));
    auto *l = qobject_cast<TZorvIconLabel *>(New(QStringLiteral("IconLabel")));
    auto *a = qobject_cast<TZorvAlarmIcon *>(New(QStringLiteral("AlarmIcon")));
    TIconAssetData icon;
    icon.SetID(QStringLiteral("home"));
    // Each component gets a turn other than zero first, so the zero read afterwards must come from
    // taking the icon.
    b->SetRotationAngle(TdNinety);
    l->SetRotationAngle(TdOneHundredEighty);
    a->SetRotationAngle(TdTwoHundredSeventy);
    b->SetIconData(&icon);
    l->SetIconData(&icon);
    a->SetIconData(&icon);
    EXPECT_EQ(b->RotationAngle(), TdZero);
    EXPECT_EQ(l->RotationAngle(), TdZero);
    EXPECT_EQ(a->RotationAngle(), TdZero);
    EXPECT_EQ(b->IconData().ID(), QStringLiteral("home"));

    // A font name together with a character code makes this a font icon, which the icon button
    // takes and the other two refuse.
    TSvgAssetData svg;
    svg.SetFontName(QStringLiteral("f"));
    svg.SetFontCode(59658);
    EXPECT_NO_THROW(b->SetSvgData(&svg));
    // The label and the alarm icon are unrelated in the loop except for IComIconAsset, so both are
    // cast to that interface and called through it.
    for (IComIconAsset *refusing : {static_cast<IComIconAsset *>(l), static_cast<IComIconAsset *>(a)}) {
        try {
            refusing->SetSvgData(&svg);
            // Reached when SetSvgData returned without throwing. It records the failure and lets
            // the loop go on to the second component.
            ADD_FAILURE() << "a font icon was taken";
        } catch (const std::exception &e) {
            EXPECT_STREQ(e.what(), "UnKnown Error.");
        }
    }
}

TEST_F(AnnotationKinds, IconButtonSizeComesFromItsIconSizeAndIsReportedForced)
{
    auto *b = qobject_cast<TZorvIconButton *>(New(QStringLiteral("IconButton")));
    TRange size(40, 8, 128, 2);
    // One number drives both sides here. A button read from a page can differ:
    // UnknownNamesReadTheDefaults has one that is 30 by 30 while its icon size reads 32.
    b->SetIconSize(&size);
    EXPECT_EQ(QSizeF(b->Width(), b->Height()), QSizeF(40, 40));
    EXPECT_EQ(b->IconSize()->Value(), 40.f);
}

TEST_F(AnnotationKinds, IconLabelMeasuresIconAndCaptionAndLoadedOnesOfferTheNarrowRange)
{
    auto *l = qobject_cast<TZorvIconLabel *>(New(QStringLiteral("IconLabel")));
    ASSERT_TRUE(l);
    // The picture is thrown away; the call draws the label before its size is read. The same is
    // done again after the text direction changes.
    Shot(l);
    // The caption is measured here with the label's own font, so the expected size holds for
    // whatever font is installed. A one-pixel image is enough, because the painter is used for
    // measuring and draws nothing.
    QImage surface(1, 1, QImage::Format_ARGB32);
    QPainter p(&surface);
    l->ApplyCanvasFont(&p);
    const QSizeF t = zvkinds::TextSizeWithMargin(p, QStringLiteral("Text"));
    p.end();
    // With the caption and icon stacked, the wider of the two counts. A caption measuring 30.2 by
    // 16.5 would give a width of max(24, 31) + 4 = 35 and a height of 17 + 28 = 45, the 28 being
    // the icon's 24 and a gap of 4.
    EXPECT_EQ(l->Width(), float(std::max(24.0, std::ceil(t.width())) + 4));
    EXPECT_EQ(l->Height(), float(std::ceil(t.height()) + 28));
    l->SetTextDirection(TZorvIconLabel::MiTextRight);
    Shot(l);
    // Side by side the widths add up: the same 30.2 wide caption would give 24 + 31 + 4 = 59.
    EXPECT_EQ(l->Width(), float(24 + std::ceil(t.width()) + 4));
    QRectF icon, caption;
    // Layout returns both rectangles through its last two arguments. The caption starts after the
    // 24 wide icon and the gap of 4, at 28.
    TZorvIconLabel::Layout(QSizeF(l->Width(), l->Height()), 24, TZorvIconLabel::MiTextRight, icon, caption);
    EXPECT_EQ(caption.left(), 28);
    // With the text on the left, the icon sits at the right edge, 60 - 24 = 36, and is centred in
    // the height, (40 - 24) / 2 = 8. The caption gets what is left of the gap, 36 - 4 = 32, over
    // the full height.
    TZorvIconLabel::Layout(QSizeF(60, 40), 24, TZorvIconLabel::MiTextLeft, icon, caption);
    EXPECT_EQ(icon, QRectF(36, 8, 24, 24));
    EXPECT_EQ(caption, QRectF(0, 0, 32, 40));

    EXPECT_EQ(l->IconSize()->Max(), 128.f);
    EXPECT_EQ(l->IconSize()->Frequency(), 2.f);
    // The markup stores no icon size, so the label falls back to 32 with an upper limit of 64 and
    // a step of 4, where a new label has 128 and 2.
    LoadWith(QStringLiteral(R"(<control controlID="l" controlTypeID="IconLabel" x="0" y="0" w="50" h="50" zOrder="0"/>)"));
    auto *loaded = qobject_cast<TZorvIconLabel *>(Com(QStringLiteral("l")));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->IconSize()->Value(), 32.f);
    EXPECT_EQ(loaded->IconSize()->Max(), 64.f);
    EXPECT_EQ(loaded->IconSize()->Frequency(), 4.f);
}

TEST_F(AnnotationKinds, DesktopAlarmIconShowsTheGreyMailIconAndTheBadge)
{
    Open(MtDesktop, McWireframe);
    auto *a = qobject_cast<TZorvAlarmIcon *>(New(QStringLiteral("AlarmIcon"), QPointF(10, 10)));
    ASSERT_TRUE(a);
    EXPECT_EQ(QSizeF(a->Width(), a->Height()), QSizeF(28, 28));
    // The desktop icon is 28 wide although its tile range starts at 48, so that range does not
    // hold its starting size.
    EXPECT_EQ(a->TileSize()->Min(), 48.f);
    const QImage img = Shot(a);
    ASSERT_FALSE(a->DrawnIcon().isNull());
    ASSERT_FALSE(a->Badge().isNull());
    // The icon is the catalogue's mail picture recoloured in grey.
    const QImage mail = a->Model()->ImageAssetData()[2]->GetResourceBitmap();
    // Recolouring must not rescale the picture.
    EXPECT_EQ(a->DrawnIcon().size(), mail.size());
    bool grey = false;
    // One pixel of exactly this grey is enough. Both loop conditions look at the flag, so the
    // search ends at the first match.
    for (int y = 0; y < a->DrawnIcon().height() && !grey; ++y)
        for (int x = 0; x < a->DrawnIcon().width() && !grey; ++x)
            grey = a->DrawnIcon().pixel(x, y) == 0xFF999999u;
    EXPECT_TRUE(grey);
    QRectF badge, tile, icon;
    // The badge side is 2/7 of 28 = 8, set into the right top corner. The tile leaves half a
    // badge, 4, free at the top and at the right, so the badge overlaps its corner.
    TZorvAlarmIcon::Layout(QRectF(0, 0, 28, 28), badge, tile, icon);
    EXPECT_EQ(badge, Ltrb(20, 0, 28, 8));
    EXPECT_EQ(tile, Ltrb(0, 4, 24, 28));
    EXPECT_EQ(icon, Ltrb(4, 8, 20, 24)); // 12 each side leaves nothing: 4
    // 120 / 7 is about 17.1, so the badge is 18 and the tile keeps 9 free. The tile is 51 wide,
    // enough for the icon to be inset by the full 12 on each side.
    TZorvAlarmIcon::Layout(QRectF(0, 0, 60, 60), badge, tile, icon);
    EXPECT_EQ(badge, Ltrb(42, 0, 60, 18)); // 2/7 of 60 rounded up
    EXPECT_EQ(tile, Ltrb(0, 9, 51, 60));
    EXPECT_EQ(icon, Ltrb(12, 21, 39, 48));
    // The badge's red shows in the top-right corner.
    const QRgb corner = img.pixel(24, 4);
    // Pixel (24, 4) is the middle of the badge, which spans 20 to 28 across and 0 to 8 down. A
    // margin of 40 between red and green accepts any clearly red shade.
    EXPECT_GT(qRed(corner), qGreen(corner) + 40);
}

TEST_F(AnnotationKinds, StickyNoteTextAndTab)
{
    auto *n = qobject_cast<TZorvStickyNote *>(New(QStringLiteral("StickyNote")));
    ASSERT_TRUE(n);
    EXPECT_TRUE(n->IsShowTabBar());
    // The text starts 10 below the 22 high tab. Without a tab it starts at 10, as the loaded note
    // further down shows.
    EXPECT_EQ(n->TextRect().topLeft(), QPointF(12, 32));
    // The tab is 43 wide and centred: on a 109 wide note it runs from 33 to 76.
    EXPECT_EQ(n->TabRect(), Ltrb(109 / 2.0 - 21.5, 0, 109 / 2.0 + 21.5, 22));
    n->SetWidth(218);
    // The tab's width grows with the note, its height does not: twice the width gives 86 by 22.
    EXPECT_EQ(n->TabRect(), Ltrb(109 - 43, 0, 109 + 43, 22));
    // Lower than the tab picture: the tab is cut at the note's bottom.
    n->SetHeight(12);
    EXPECT_EQ(n->TabRect(), Ltrb(109 - 43, 0, 109 + 43, 12));
    // An emptied note stays empty.
    n->SetMultilineText(QString());
    // The second call meets a note that is already empty; no default text may come back then
    // either. A call-out behaves differently and returns to "1".
    n->SetMultilineText(QString());
    EXPECT_TRUE(n->Text().isEmpty());

    // The markup says nothing about a tab, and a loaded note then has none, while a new note shows
    // one.
    LoadWith(QStringLiteral(R"(<control controlID="n" controlTypeID="StickyNote" x="0" y="0" w="109" h="123" zOrder="0"/>)"));
    auto *loaded = qobject_cast<TZorvStickyNote *>(Com(QStringLiteral("n")));
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->IsShowTabBar());
    EXPECT_TRUE(loaded->TabRect().isNull());
    EXPECT_EQ(loaded->TextRect().topLeft(), QPointF(12, 10));
    // Without a tab the paper reaches the top: the note's colour at (54, 2).
    const QImage img = Shot(loaded);
    EXPECT_EQ(img.pixel(54, 2), 0xFFF1C232u);
}

TEST_F(AnnotationKinds, CallOutIsACircleWhileSmallAndARoundedTagWhenWider)
{
    auto *c = qobject_cast<TZorvCallOut *>(New(QStringLiteral("CallOut")));
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->IsSmall());
    EXPECT_EQ(c->Text(), QStringLiteral("1"));
    QImage img = Shot(c);
    EXPECT_EQ(img.pixel(1, 1), 0xFFFFFFFFu);  // outside the circle
    // This pixel is about 10.5 below the centre of a circle of radius 14.
    EXPECT_EQ(img.pixel(14, 24), 0xFFFFCC00u); // inside, below the number
    c->SetWidth(60);
    EXPECT_FALSE(c->IsSmall());
    img = Shot(c);
    // (5, 5) lies inside the radius-12 corner but outside an ellipse of that size.
    EXPECT_EQ(img.pixel(5, 5), 0xFFFFCC00u);
    EXPECT_EQ(img.pixel(0, 0), 0xFFFFFFFFu);
    // A cleared text brings back "1".
    c->SetMultilineText(QString());
    c->SetMultilineText(QString());
    EXPECT_EQ(c->Text(), QStringLiteral("1"));
}

TEST_F(AnnotationKinds, TooltipTextAreaFollowsThePointer)
{
    using D = TToolTipDirection;
    struct Case
    {
        D::TAroundDirection Pointer;
        QRectF Area;
    };
    // The pointer takes a strip of 9 from one side: 48 - 9 = 39 high for a pointer above or below,
    // 100 - 9 = 91 wide for one at the side. The four corner directions take it from the top or
    // bottom, never from the left or right.
    const Case cases[] = {
        {D::AdLeftTop, {0, 9, 100, 39}},  {D::AdTop, {0, 9, 100, 39}},    {D::AdRightTop, {0, 9, 100, 39}},
        {D::AdRight, {0, 0, 91, 48}},     {D::AdRightBottom, {0, 0, 100, 39}}, {D::AdBottom, {0, 0, 100, 39}},
        {D::AdLeftBottom, {0, 0, 100, 39}}, {D::AdLeft, {9, 0, 91, 48}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TZorvTooltip::TextArea(QSizeF(100, 48), c.Pointer), c.Area) << int(c.Pointer);
        // The balloon's tip is the outline's second point, on the pointer's side.
        const QPainterPath p = TZorvTooltip::BuildTooltipPath(QSizeF(100, 48), c.Pointer);
        // Element 0 is the path's starting point, so element 1 is the end of its first segment.
        // This relies on BuildTooltipPath beginning its outline beside the tip.
        const QPointF tip = p.elementAt(1);
        const QRectF body = p.boundingRect();
        EXPECT_TRUE(tip.x() == body.left() || tip.x() == body.right() || tip.y() == body.top() ||
                    tip.y() == body.bottom())
            << int(c.Pointer);
    }
    auto *t = qobject_cast<TZorvTooltip *>(New(QStringLiteral("ToolTip")));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Pointer(), D::AdLeftBottom);
    EXPECT_EQ(t->TextHAlign(), HaCenter);
    EXPECT_EQ(t->TextVAlign(), VaMiddle);
    // The pointer drawn at the bottom left: fill below the body at the tip's column, none at the right.
    t->SetColor(0xFF00FF00);
    const QImage img = Shot(t);
    // For the default pointer the text area ends at 39, so rows 43 and 44 are in the pointer's
    // strip: column 19 meets the pointer, column 80 the bare page.
    EXPECT_EQ(img.pixel(19, 43), 0xFF00FF00u);
    EXPECT_EQ(img.pixel(80, 44), 0xFFFFFFFFu);
    EXPECT_EQ(img.pixel(50, 20), 0xFF00FF00u);
    // Through the property panel's wrapper.
    TToolTipDirection top;
    top.SetDirection(D::AdTop);
    t->SetTooltipDirection(&top);
    EXPECT_EQ(t->TooltipDirection()->Direction(), D::AdTop);
    // One icon for each of the eight directions in the table above.
    EXPECT_EQ(t->TooltipDirection()->Icons().size(), 8);
}

TEST_F(AnnotationKinds, UnknownNamesReadTheDefaults)
{
    // Hexagon, TdSideways and AdNowhere name no known value. Reading must go on and leave the
    // circle, the zero angle and the left bottom pointer in place.
    LoadWith(QStringLiteral(
        R"(<control controlID="b" controlTypeID="IconButton" x="0" y="0" w="30" h="30" zOrder="0"><controlProperties><buttonStyle>Hexagon</buttonStyle><rotationAngle>TdSideways</rotationAngle></controlProperties></control>)"
        R"(<control controlID="t" controlTypeID="ToolTip" x="0" y="40" w="100" h="48" zOrder="1"><controlProperties><tipCornerDirection>AdNowhere</tipCornerDirection></controlProperties></control>)"));
    auto *b = qobject_cast<TZorvIconButton *>(Com(QStringLiteral("b")));
    auto *t = qobject_cast<TZorvTooltip *>(Com(QStringLiteral("t")));
    ASSERT_TRUE(b && t);
    EXPECT_EQ(b->IconBorderMode(), TZorvIconButton::ISCircle);
    EXPECT_EQ(b->RotationAngle(), TdZero);
    // The stored 30 by 30 is kept on loading, although the icon size, which is not in the markup,
    // reads 32.
    EXPECT_EQ(QSizeF(b->Width(), b->Height()), QSizeF(30, 30));
    EXPECT_EQ(b->IconSize()->Value(), 32.f);
    EXPECT_EQ(t->Pointer(), TToolTipDirection::AdLeftBottom);
}

TEST_F(AnnotationKinds, HandMadePageSavesBackByteForByte)
{
    // Line breaks are taken out of the file's text before it is loaded and compared, so the file
    // can be laid out in lines without affecting the result.
    const QString page =
        QString::fromUtf8(zvtest::ReadAll(QStringLiteral(ZV_TEST_DATA_DIR "/annotation_kinds.xml"))).remove(u'\n');
    ASSERT_FALSE(page.isEmpty());
    LoadWith(page);
    // Each id is looked up by itself, so a component that failed to load is reported by name and
    // not just as a difference in the whole page.
    for (const char *id : {"ib", "il", "al", "hb", "sn", "co", "tt", "hc", "vc", "gb", "st", "hs", "pb", "at", "tw", "bw"})
        EXPECT_TRUE(Com(QString::fromLatin1(id))) << id;
    auto *b = qobject_cast<TZorvIconButton *>(Com(QStringLiteral("ib")));
    ASSERT_TRUE(b);
    // The angle is read after the icon, which resets it.
    EXPECT_EQ(b->RotationAngle(), TdNinety);
    EXPECT_EQ(b->IconData().ID(), QStringLiteral("star"));
    // The icon label measures itself whenever it is read: its size is what its icon and caption
    // take with the installed font (90 x 40 in the file). Unedited, the page is written back as
    // stored, the label's size too.
    auto *l = qobject_cast<TZorvIconLabel *>(Com(QStringLiteral("il")));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->Height(), 36.f); // the icon is higher than the caption
    EXPECT_EQ(Comparable(Saved()), Comparable(page));
}
