/*
 * Creates marker and window kinds through the fixture and checks their default sizes and texts,
 * how their text is split up, and the rectangles and outlines they work out. Much of the geometry
 * comes from static functions or from Layout, which take sizes as arguments, so those checks need
 * no drawing. Link areas and the tinted brace picture are read after a draw, which is why the
 * tests call Shot or Render first and often ignore the image. Expected coordinates are relative to
 * the component, not to the page.
 */
#include "KindsFixture.h"

#include <kinds/UZorvComAlert.h>
#include <kinds/UZorvComMarkKinds.h>
#include <kinds/UZorvComWindowKinds.h>
#include <foundation/ZvValueForms.h>
#include <kinds/UZorvKindSupport.h>

#include <QPainter>

namespace {

// Takes four edges instead of a width and height: Ltrb(5, 95, 95, 125) is 90 wide and 30 high.
// Nothing is normalised, so a right edge smaller than the left gives a negative width, which the
// ParseEdgeRect check relies on.
QRectF Ltrb(double l, double t, double r, double b)
{
    return QRectF(QPointF(l, t), QPointF(r, b));
}

} // namespace

class MarkKinds : public KindsFixture
{
protected:
    // Replaces the message texts for the length of each test, so the expected strings below must
    // match these. The alert's message line ends in a space that Message() is expected to drop.
    TScopedMessageTexts KindTexts{{msgComDefaultTextAlert, QStringLiteral("Alert\r\nAre you sure you want to exit? \r\nNo,Yes")},
                                  {msgComDefaultTextHcurly, QStringLiteral("Content")},
                                  {msgComDefaultTextTitleWindow, QStringLiteral("Window")},
                                  {msgComDefaultTextBrowser, QStringLiteral("Zorvane\r\nwww.zorvane.com")},
                                  {msgComDefaultTextSubTitle, QStringLiteral("Subtitle")},
                                  {msgComDefaultTextPointyButton, QStringLiteral("Button")},
                                  {msgNone, QStringLiteral("None")},
                                  {msgNo, QStringLiteral("No")},
                                  {msgYes, QStringLiteral("Yes")}};

    // Clears the selection first, so that the picture shows the component as it looks when not
    // selected. Callers that ignore the image want what the draw leaves behind, such as link areas
    // or the drawn brace.
    QImage Shot(TZorvComponent *ACom, double AZoom = 1)
    {
        Worker->RootGroup()->scene()->clearSelection();
        return Render(ACom->GetValidBound(), AZoom);
    }
};

TEST_F(MarkKinds, NewOnesTakeTheirSizesClassesAndTexts)
{
    struct Case
    {
        const char *Type, *Class;
        // A zero width or height means that side is not compared. The horizontal brace's height
        // depends on its picture and is checked after the loop.
        QSizeF Size;
        // A null text skips the comparison. A row with a text must name a kind that casts to
        // TZorvTextComponent.
        const char *Text;
        bool Comment;
    };
    const Case cases[] = {
        {"HCurly", "TZorvHCurly", {180, 0}, "Content", true},
        {"VCurly", "TZorvVCurly", {100, 180}, "Content", true},
        {"GroupBox", "TZorvGroupBox", {200, 170}, "GroupBox", false},
        {"HotSpot", "TZorvHotSpot", {48, 48}, nullptr, false},
        {"PointyButton", "TZorvPointyButton", {100, 24}, "Button", false},
        {"Alert", "TZorvAlert", {200, 130}, nullptr, false},
        {"TitleWindow", "TZorvTitleWindow", {450, 400}, "Window", false},
        {"BrowserWindow", "TZorvBrowserWindow", {450, 400}, nullptr, false},
        {"Subtitle", "TZorvSubtitle", {0, 0}, "Subtitle", false},
    };
    for (const Case &c : cases) {
        TZorvComponent *com = New(QString::fromLatin1(c.Type));
        ASSERT_TRUE(com) << c.Type;
        EXPECT_STREQ(com->metaObject()->className(), c.Class);
        if (c.Size.width() > 0)
            EXPECT_EQ(com->Width(), c.Size.width()) << c.Type;
        if (c.Size.height() > 0)
            EXPECT_EQ(com->Height(), c.Size.height()) << c.Type;
        if (c.Text)
            EXPECT_EQ(qobject_cast<TZorvTextComponent *>(com)->Text(), QString::fromLatin1(c.Text)) << c.Type;
        EXPECT_EQ(com->IsCommentCom(), c.Comment) << c.Type;
    }
    // The horizontal brace: the picture's height plus an input's.
    TZorvComponent *brace = New(QStringLiteral("HCurly"));
    const QImage pic = brace->Model()->ImageAssetData()[0]->GetResourceBitmap();
    // A picture 15 pixels high would give a brace 39 high: 15 for the picture and 24 for the
    // input.
    EXPECT_EQ(brace->Height(), float(pic.height() + 24));
}

TEST_F(MarkKinds, AlertTakesTitleMessageAndButtonsFromItsLines)
{
    auto *a = qobject_cast<TZorvAlert *>(New(QStringLiteral("Alert")));
    ASSERT_TRUE(a);
    // The first line is the title, the last one holds the button texts split at the comma, and
    // what lies between is the message.
    EXPECT_EQ(a->Title(), QStringLiteral("Alert"));
    EXPECT_EQ(a->Message(), QStringLiteral("Are you sure you want to exit?"));
    EXPECT_EQ(a->LeftText(), QStringLiteral("No"));
    EXPECT_EQ(a->RightText(), QStringLiteral("Yes"));
    EXPECT_TRUE(a->HasButtons() && a->IsLeftShown() && a->IsRightShown());
    EXPECT_EQ(a->GetButtonSelectionText(MBNone), QStringLiteral("None"));
    EXPECT_EQ(a->GetButtonSelectionText(MBYes), QStringLiteral("Yes"));
    EXPECT_EQ(a->GetButtonSelectionText(MBNo), QStringLiteral("No"));
    // Stops the test before the two items are indexed. Link 0 belongs to the left button and link
    // 1 to the right one.
    ASSERT_GE(a->Links().Count(), 2);
    EXPECT_EQ(a->Links().Items(0)->Title, QStringLiteral("No"));
    EXPECT_EQ(a->Links().Items(1)->Title, QStringLiteral("Yes"));

    struct Case
    {
        const char *Text, *Title, *Message, *Left, *Right;
        bool Buttons, LeftShown, RightShown;
    };
    // A second line without a comma is a message, while from the third line on a single word makes
    // one button. Without buttons the texts fall back to "No" and "Yes" although neither is shown.
    // Items after the second join the right button's text on new lines, so "A,B,C" gives "A" and
    // "B\r\nC".
    const Case cases[] = {
        {"T\r\nJust a note", "T", "Just a note", "No", "Yes", false, false, false},
        {"T\r\nA,B", "T", "", "A", "B", true, true, true},
        {"T\r\nM\r\nOnly", "T", "M", "Only", "", true, true, false},
        {"T\r\nM1\r\nM2\r\nA,B,C", "T", "M1\r\nM2", "A", "B\r\nC", true, true, true},
        {"T \r\n", "T", "", "No", "Yes", false, false, false},
    };
    for (const Case &c : cases) {
        // The same alert takes each text in turn, so a row also shows that nothing stays from the
        // one before: the last row must lose "A" and "B\r\nC" again.
        a->SetMultilineText(QString::fromLatin1(c.Text));
        EXPECT_EQ(a->Title(), QString::fromLatin1(c.Title)) << c.Text;
        EXPECT_EQ(a->Message(), QString::fromLatin1(c.Message)) << c.Text;
        EXPECT_EQ(a->LeftText(), QString::fromLatin1(c.Left)) << c.Text;
        EXPECT_EQ(a->RightText(), QString::fromLatin1(c.Right)) << c.Text;
        EXPECT_EQ(a->HasButtons(), c.Buttons) << c.Text;
        EXPECT_EQ(a->IsLeftShown(), c.LeftShown) << c.Text;
        EXPECT_EQ(a->IsRightShown(), c.RightShown) << c.Text;
    }
    // A blank text brings back the default one.
    a->SetMultilineText(QStringLiteral(" \r\n "));
    EXPECT_EQ(a->Title(), QStringLiteral("Alert"));
}

TEST_F(MarkKinds, AlertButtonsTakeTheLinkAreasAndATooLowAlertHasNone)
{
    auto *a = qobject_cast<TZorvAlert *>(New(QStringLiteral("Alert"), QPointF(10, 10)));
    ASSERT_TRUE(a);
    Shot(a);
    // The alert is 200 by 130. Each button is 90 wide and 30 high, 5 from the sides and the
    // bottom, with 10 between them: 5 + 90 + 10 + 90 + 5 = 200.
    EXPECT_EQ(a->Links().Items(0)->Area().Coords, Ltrb(5, 95, 95, 125));
    EXPECT_EQ(a->Links().Items(1)->Area().Coords, Ltrb(105, 95, 195, 125));
    // The interaction entries use the same index and the same area as the links.
    EXPECT_EQ(a->InteractiveEntries().Items(1)->Area().Coords, Ltrb(105, 95, 195, 125));
    // One item on the last line: a button across the whole width.
    a->SetMultilineText(QStringLiteral("T\r\nM\r\nOK"));
    Shot(a);
    EXPECT_EQ(a->Links().Items(0)->Area().Coords, Ltrb(5, 95, 195, 125));
    EXPECT_TRUE(a->Links().Items(1)->Area().Coords.isEmpty());
    // Too low for the buttons.
    a->SetMultilineText(QStringLiteral("T\r\nM\r\nA,B"));
    // The text asks for two buttons again before the height shrinks, so the empty areas below can
    // be put down to the height alone.
    a->SetHeight(40);
    Shot(a);
    EXPECT_TRUE(a->Links().Items(0)->Area().Coords.isEmpty());
    EXPECT_TRUE(a->Links().Items(1)->Area().Coords.isEmpty());
    EXPECT_TRUE(a->InteractiveEntries().Items(0)->Area().Coords.isEmpty());
}

TEST_F(MarkKinds, PointyButtonOutlines)
{
    auto *p = qobject_cast<TZorvPointyButton *>(New(QStringLiteral("PointyButton")));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->PointType(), HaRight);
    // The button's default 100 by 24 area moved in by half a pixel on each side: it ends at 99.5
    // and 23.5, and its middle height is 0.5 + 23 / 2 = 12.
    const QRectF r(0.5, 0.5, 99, 23);
    // Pointing right: the tip is the outline's rightmost point, at mid height.
    const QPainterPath right = TZorvPointyButton::Outline(r, HaRight);
    // The tip is looked up by its position in the path: element 2 when pointing right, element 0
    // when pointing left. Starting the outline at another point would fail here even if the shape
    // stayed the same.
    EXPECT_EQ(right.elementAt(2), QPointF(99.5, 12));
    EXPECT_EQ(right.boundingRect(), r);
    const QPainterPath left = TZorvPointyButton::Outline(r, HaLeft);
    EXPECT_EQ(left.elementAt(0), QPointF(0.5, 12));
    // Centred: a rectangle with corners of radius 4 (the corner point itself is outside).
    const QPainterPath centre = TZorvPointyButton::Outline(r, HaCenter);
    EXPECT_EQ(centre.boundingRect(), r);
    // The corner's arc has its centre at (4.5, 4.5). The point (1, 1) lies about 4.95 away and so
    // outside the radius of 4, while (2, 4) at about 2.55 and (4.5, 1) at 3.5 lie inside.
    EXPECT_FALSE(centre.contains(QPointF(1, 1)));
    EXPECT_TRUE(centre.contains(QPointF(2, 4)));
    EXPECT_TRUE(centre.contains(QPointF(4.5, 1)));
    // The menu arrow: 16 pixels for text above 40, 10 pixels from the right edge.
    p->SetTextSize(41);
    p->SetShowMenu(true);
    EXPECT_EQ(p->ShowMenuSize(), 16.f);
    // The left edge is 99.5 - 26 = 73.5, the arrow's 16 plus the 10 to the right edge. The top is
    // 7 / 2 + 0.5 = 4, which rounding leaves as it is.
    EXPECT_EQ(TZorvPointyButton::MenuBox(r, 16), QRectF(99.5 - 26, RoundHalfEven((23 - 16) / 2.0 + 0.5), 16, 16));
    // Through the property panel's wrapper.
    TPointyTypeEnum centred({});
    centred.SetPointyType(HaCenter);
    p->SetPointyDirection(&centred);
    EXPECT_EQ(p->PointyDirection()->PointyType(), HaCenter);
    EXPECT_EQ(p->PointyDirection()->Icons().size(), 3);
}

TEST_F(MarkKinds, BracesPutThePictureOnTheirSideAndTheTextBeside)
{
    auto *h = qobject_cast<TZorvHCurly *>(New(QStringLiteral("HCurly")));
    ASSERT_TRUE(h);
    QRectF brace, text;
    THoriAlign ha;
    TVertAlign va;
    // Layout works from the size passed in and fills the four variables after it. At 50 high the
    // picture takes 15, a gap of 3 follows, and the text starts at 18.
    h->Layout(QSizeF(180, 50), brace, text, ha, va);
    EXPECT_EQ(brace, Ltrb(0, 0, 180, 15));
    EXPECT_EQ(text, Ltrb(0, 18, 180, 50));
    EXPECT_EQ(ha, HaCenter);
    EXPECT_EQ(va, VaTop);
    // With less height than the picture needs, the brace is cut to what there is and no room is
    // left for text. The text's height may go negative, hence the test for zero or less.
    h->Layout(QSizeF(180, 10), brace, text, ha, va);
    EXPECT_EQ(brace, Ltrb(0, 0, 180, 10));
    EXPECT_TRUE(text.height() <= 0);
    // The same split counted from the bottom: the picture starts at 50 - 15 = 35 and the text ends
    // 3 above it, at 32.
    h->SetDirection(TZorvHCurly::DrBottom);
    h->Layout(QSizeF(180, 50), brace, text, ha, va);
    EXPECT_EQ(brace, Ltrb(0, 35, 180, 50));
    EXPECT_EQ(text, Ltrb(0, 0, 180, 32));
    EXPECT_EQ(va, VaBottom);
    // Turned half round and tinted in the colour.
    Shot(h);
    const QImage pic = h->Model()->ImageAssetData()[0]->GetResourceBitmap();
    ASSERT_FALSE(h->DrawnBrace().isNull());
    // Half a turn keeps width and height, so the size must equal the source picture's.
    EXPECT_EQ(h->DrawnBrace().size(), pic.size());
    h->SetColor(0xFFFF0000);
    // A new colour drops the picture kept from the last draw, and the next draw makes it again in
    // that colour.
    EXPECT_TRUE(h->DrawnBrace().isNull());
    Shot(h);
    // One pixel of the exact colour is enough, so blended pixels along the edges do not matter.
    bool red = false;
    for (int y = 0; y < h->DrawnBrace().height() && !red; ++y)
        for (int x = 0; x < h->DrawnBrace().width() && !red; ++x)
            red = h->DrawnBrace().pixel(x, y) == 0xFFFF0000u;
    EXPECT_TRUE(red);

    auto *v = qobject_cast<TZorvVCurly *>(New(QStringLiteral("VCurly")));
    v->Layout(QSizeF(100, 180), brace, text, ha, va);
    // The horizontal brace's rule turned on its side: 15 for the picture, 3 for the gap, text from
    // 18. On the right this becomes 100 - 15 = 85 and 85 - 3 = 82.
    EXPECT_EQ(brace, Ltrb(0, 0, 15, 180));
    EXPECT_EQ(text, Ltrb(18, 0, 100, 180));
    EXPECT_EQ(ha, HaLeft);
    v->SetDirection(TZorvVCurly::DrRight);
    v->Layout(QSizeF(100, 180), brace, text, ha, va);
    EXPECT_EQ(brace, Ltrb(85, 0, 100, 180));
    EXPECT_EQ(text, Ltrb(0, 0, 82, 180));
    EXPECT_EQ(ha, HaRight);
}

TEST_F(MarkKinds, GroupBoxFrameLeavesRoomForItsCaption)
{
    const QPainterPath frame = TZorvGroupBox::FramePath(QSizeF(200, 170), 40, 16, 1);
    ASSERT_EQ(frame.elementCount(), 6);
    // The frame's top edge runs at half the caption's height, 16 / 2 + 0.5 = 8.5. The open path
    // starts at 15, 3 before the caption, and ends at 61.5, 3.5 after the caption's end at 58.
    EXPECT_EQ(frame.elementAt(0), QPointF(15, 8.5));
    EXPECT_EQ(frame.elementAt(5), QPointF(0.5 + 40 + 21, 8.5));
    EXPECT_EQ(TZorvGroupBox::CaptionRect(QSizeF(200, 170), 40, 16), Ltrb(18, 0, 58, 16));
    // A caption wider than the box: the edge ends at the corner, the caption at the box's edge.
    const QPainterPath wide = TZorvGroupBox::FramePath(QSizeF(100, 170), 300, 16, 1);
    // Unlimited, the edge would end at 0.5 + 300 + 21 = 321.5 and the caption at 318, both far
    // outside a box 100 wide.
    EXPECT_EQ(wide.currentPosition(), QPointF(99.5, 8.5));
    EXPECT_EQ(TZorvGroupBox::CaptionRect(QSizeF(100, 170), 300, 16), Ltrb(18, 0, 100, 16));
    // Children snap inside the snapping margin.
    auto *g = New(QStringLiteral("GroupBox"));
    EXPECT_EQ(g->GetSnapAlignInnerRect(), g->GetSkinContentRect().adjusted(10, 10, -10, -10));
}

TEST_F(MarkKinds, TitleWindowBarsAndPictures)
{
    auto *w = qobject_cast<TZorvTitleWindow *>(New(QStringLiteral("TitleWindow"), QPointF(10, 10)));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->TopHeightValue(), 30.f);
    EXPECT_EQ(w->BottomHeightValue(), 24.f);
    // The bars plus a margin of 10: the top is 30 + 10 = 40, the bottom 400 - 24 - 10 = 366, the
    // right 450 - 10 = 440.
    EXPECT_EQ(w->GetSnapAlignInnerRect(), Ltrb(10, 40, 440, 366));
    // Read without "bottomHeight": a 20-pixel bar.
    LoadWith(QStringLiteral(R"(<control controlID="w" controlTypeID="TitleWindow" x="0" y="0" w="300" h="200" zOrder="0"><controlProperties><basic borderVisible="False"/></controlProperties></control>)"));
    auto *read = qobject_cast<TZorvTitleWindow *>(Com(QStringLiteral("w")));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->BottomHeightValue(), 20.f);
    EXPECT_EQ(read->TopHeightValue(), 30.f);
    const QImage img = Shot(read);
    // Grey title bar over 0..30 and bottom bar over 180..200, white body between.
    EXPECT_EQ(img.pixel(150, 15), 0xFFDDDDDDu);
    EXPECT_EQ(img.pixel(150, 100), 0xFFFFFFFFu);
    EXPECT_EQ(img.pixel(150, 190), 0xFFDDDDDDu);
    // This row tells the two defaults apart: a bar of 24, as in a new window, would start at 176
    // and make row 178 grey.
    EXPECT_EQ(img.pixel(150, 178), 0xFFFFFFFFu);
}

TEST_F(MarkKinds, BrowserWindowRectanglesComeFromTheCatalogueOfTheSkin)
{
    QRectF r;
    EXPECT_TRUE(TZorvBrowserWindow::ParseEdgeRect(QStringLiteral("(148,42,38,60)"), r));
    // The four numbers are kept as they stand, the last two not yet being coordinates. UrlRect
    // below counts the third from the window's right edge: 450 - 38 = 412.
    EXPECT_EQ(r, Ltrb(148, 42, 38, 60));
    EXPECT_FALSE(TZorvBrowserWindow::ParseEdgeRect(QStringLiteral("(1,2,3)"), r));
    auto *b = qobject_cast<TZorvBrowserWindow *>(New(QStringLiteral("BrowserWindow")));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->UrlRect(), Ltrb(148, 42, 450 - 38, 60));
    EXPECT_EQ(b->VScrollBarBand(), Ltrb(0, 72, 0, 400 - 30));
    EXPECT_EQ(b->Lines(), QStringList({QStringLiteral("Zorvane"), QStringLiteral("www.zorvane.com")}));
    b->SetShowVerticalScrollBar(true);
    // The scroll bar takes 14 and the snapping margin 10, which leaves 426.
    EXPECT_EQ(b->GetSnapAlignInnerRect().right(), 450 - 14 - 10);
    Open(MtWeb, McSketch);
    // The window is made anew after Open, so that its rectangles come from the sketch skin: 450 -
    // 62 = 388 and 400 - 32 = 368.
    b = qobject_cast<TZorvBrowserWindow *>(New(QStringLiteral("BrowserWindow")));
    EXPECT_EQ(b->UrlRect(), Ltrb(188, 27, 450 - 62, 43));
    EXPECT_EQ(b->VScrollBarBand(), Ltrb(0, 69, 0, 400 - 32));
    // One link area for the whole window.
    b->SetMultilineText(QStringLiteral("A\r\nB\r\nC"));
    EXPECT_EQ(b->Links().Count(), 1);
    EXPECT_EQ(b->Lines().size(), 3);
}

TEST_F(MarkKinds, HotSpotIsTranslucentRedInTheEditorOnly)
{
    TZorvComponent *h = New(QStringLiteral("HotSpot"), QPointF(10, 10));
    const QImage img = Shot(h);
    // The middle of the 48 by 48 spot. On a white page without the spot red and green would be
    // equal; green above 0xC0 shows that the tint is light.
    const QRgb p = img.pixel(24, 24);
    EXPECT_GT(qRed(p), qGreen(p));
    EXPECT_GT(qGreen(p), 0xC0);
}

TEST_F(MarkKinds, PopoverSegmentsShareTheWidthByCharacters)
{
    // This message is not among the fixture's texts, so it must be replaced before the component
    // is created.
    TScopedMessageTexts texts{{msgComDefaultTextControlPopOver, QStringLiteral("Select,select all,paste")}};
    auto *p = qobject_cast<TZorvControlPopOver *>(New(QStringLiteral("Control PopOver"), QPointF(10, 10)));
    ASSERT_TRUE(p);
    EXPECT_EQ(QSizeF(p->Width(), p->Height()), QSizeF(340, 48));
    const QList<int> counts = TZorvControlPopOver::CharacterCounts(p->Segments());
    EXPECT_EQ(counts, QList<int>({6, 10, 5}));
    const QList<QRectF> rects = TZorvControlPopOver::SegmentRects(QRectF(0, 0, 340, 48), counts, 1);
    ASSERT_EQ(rects.size(), 3);
    // The fixed parts take 60 + 40 + 3 = 103 of the 340, leaving 237 for 21 characters, about
    // 11.29 each. The first segment is then 6 x 11.29 + 22, about 89.7 wide.
    const double u = (340 - (3 * 20 + 40 + 3 * 1)) / 21.0;
    EXPECT_DOUBLE_EQ(rects[0].width(), 6 * u + 22);
    EXPECT_DOUBLE_EQ(rects[1].width(), 10 * u + 22);
    EXPECT_DOUBLE_EQ(rects[2].width(), 5 * u + 22);
    // Neighbours overlap by one pixel, the line width passed in.
    EXPECT_DOUBLE_EQ(rects[1].left(), rects[0].right() - 2 + 1);
    EXPECT_EQ(rects[0].height(), 40);
    // Each segment's text rectangle becomes its link's area.
    Render(QRectF(0, 0, 400, 100));
    ASSERT_GE(p->Links().Count(), 3);
    EXPECT_EQ(p->Links().Items(1)->Area().Coords, rects[1].adjusted(10, 6, -10, -6));
    // An empty segment counts one character; full-width commas split too.
    EXPECT_EQ(TZorvControlPopOver::CharacterCounts({QString(), QStringLiteral("ab")}), QList<int>({1, 2}));
    p->SetText(QStringLiteral("Cut\uFF0CCopy"));
    EXPECT_EQ(p->Segments().size(), 2);
}
