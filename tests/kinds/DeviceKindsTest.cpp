/*
 * Checks the drawing and behaviour of device frames, status and navigation bars, keyboards and
 * switches. The first tests need no page: they parse path data, compute the shell's rectangles and
 * paint straight into images, where single pixels or counts of them are compared. The DeviceKinds
 * tests then create components on a page or load them from stored XML, and look at size, docking,
 * turning, undo, preview and saving. Several pictures and link areas are made while painting, so
 * those tests call Picture before they read them.
 */
#include "KindsPreview.h"

#include <controls/UPathData.h>
#include <editor/UUndo.h>
#include <kinds/UZorvComDeviceFrames.h>
#include <kinds/UZorvComDeviceKinds.h>
#include <kinds/UZorvShellBox.h>

#include <QPainter>

namespace {

// Takes the four edges, where QRectF's own constructor takes a width and a height. The expected
// rectangles can so be read as distances from the frame's corner.
QRectF Ltrb(double l, double t, double r, double b)
{
    return QRectF(QPointF(l, t), QPointF(r, b));
}

// Allows a difference of 2 between neighbouring channels, so that rounding in blended pixels does
// not count as colour.
bool IsGrey(QRgb c)
{
    return std::abs(qRed(c) - qGreen(c)) <= 2 && std::abs(qGreen(c) - qBlue(c)) <= 2;
}

} // namespace

// ---------------------------------------------------------------------------
// the path data reader

TEST(PathData, AbsoluteAndRelativeCommandsWithRepeatedPairs)
{
    struct Case
    {
        const char *Data;
        // Bounds of the drawn line itself, not of its control points. The cubic with controls at y
        // = 10 peaks at 0.75 * 10 = 7.5, the quadratic at 0.5 * 10 = 5.
        QRectF Bounds;
    };
    // In the case with signs and points as separators, "M0-1-1-1L5.5.5" reads as (0,-1), (-1,-1)
    // and (5.5,0.5), hence 6.5 by 1.5. In the smooth cubic the first control is the last one
    // mirrored at (10,0), which gives (10,-10), so the second arch hangs 7.5 on the other side.
    // Text that cannot be read ends the path but keeps what came before it.
    const Case cases[] = {
        {"M0,0 L10,0 L10,5 Z", QRectF(0, 0, 10, 5)},
        {"M0 0 10 0 10 5z", QRectF(0, 0, 10, 5)},                   // pairs after M are lines
        {"m1,1 l9,0 0,4 z", QRectF(1, 1, 9, 4)},                    // relative
        {"M2,2H12V7H2Z", QRectF(2, 2, 10, 5)},                      // H and V
        {"M0,0h10v5h-10z", QRectF(0, 0, 10, 5)},                    // relative h and v
        {"M0-1-1-1L5.5.5", QRectF(-1, -1, 6.5, 1.5)},               // signs and points as separators
        {"M0,0C0,10,10,10,10,0", QRectF(0, 0, 10, 7.5)},            // cubic
        {"M0,0c0,10,10,10,10,0s10,-10,10,0", QRectF(0, -7.5, 20, 15)}, // smooth cubic reflects
        {"M0,0Q5,10,10,0", QRectF(0, 0, 10, 5)},                    // quadratic
        {"M0,0L10,0X20,20", QRectF(0, 0, 10, 0)},                   // stops at what it cannot read
    };
    for (const Case &c : cases) {
        const QRectF b = ParseSvgPathData(QString::fromLatin1(c.Data)).boundingRect();
        EXPECT_NEAR(b.left(), c.Bounds.left(), 0.01) << c.Data;
        EXPECT_NEAR(b.top(), c.Bounds.top(), 0.01) << c.Data;
        EXPECT_NEAR(b.width(), c.Bounds.width(), 0.01) << c.Data;
        EXPECT_NEAR(b.height(), c.Bounds.height(), 0.01) << c.Data;
    }
}

TEST(PathData, FittingKeepsProportionsAndCentres)
{
    const QPainterPath p = ParseSvgPathData(QStringLiteral("M0,0h20v10h-20z"));
    // The smaller of 40 / 20 and 40 / 10 sets the scale. At 2 the path becomes 40 x 20, and the 20
    // pixels left over in height are shared, which puts its top at 10.
    const QRectF b = FitPathIntoRect(p, QRectF(0, 0, 40, 40)).boundingRect();
    EXPECT_NEAR(b.width(), 40, 0.01);
    EXPECT_NEAR(b.height(), 20, 0.01);
    EXPECT_NEAR(b.top(), 10, 0.01);
}

// ---------------------------------------------------------------------------
// the vector shell

TEST(ShellBox, ScreenAndStatusBandOfAnAndroidPhoneAtItsDesignSize)
{
    // The bezels are 18 at the sides, 63 above and 90 below (702 - 612). The band takes the top 20
    // pixels of Screen, from 63 to 83, and ScreenRect is what remains under it.
    const auto portrait = TShellBox::Geometry(QSizeF(344, 702), TShellBox::stAndroid, SmVert, TShellBox::bmDifferent, true);
    EXPECT_EQ(portrait.Screen, Ltrb(18, 63, 326, 612));
    EXPECT_EQ(portrait.Band, Ltrb(18, 63, 326, 83));
    EXPECT_EQ(portrait.ScreenRect, Ltrb(18, 83, 326, 612));
    const auto landscape = TShellBox::Geometry(QSizeF(702, 344), TShellBox::stAndroid, SmHori, TShellBox::bmDifferent, true);
    // The bezels turn with the device: the 63 from the top is now at the left, the 90 from the
    // bottom at the right, and 18 lies above and below.
    EXPECT_EQ(landscape.Screen, Ltrb(63, 18, 612, 326));
    EXPECT_EQ(landscape.Band, Ltrb(63, 18, 612, 38)) << "the band runs along the top of the screen";
    const auto bare = TShellBox::Geometry(QSizeF(344, 702), TShellBox::stAndroid, SmVert, TShellBox::bmDifferent, false);
    EXPECT_EQ(bare.ScreenRect, bare.Screen) << "no status bar keeps the whole screen";
    EXPECT_TRUE(bare.Band.isEmpty());
}

TEST(ShellBox, AboveTheDesignSizeClampedLengthsStopAndUnclampedOnesGrow)
{
    // Twice the design size: bezels and band stay at their scale-1 size.
    const auto g = TShellBox::Geometry(QSizeF(688, 1404), TShellBox::stAndroid, SmVert, TShellBox::bmDifferent, true);
    // The bezels have not grown with the frame: 688 - 18 = 670 and 1404 - 90 = 1314.
    EXPECT_EQ(g.Screen, Ltrb(18, 63, 670, 1314));
    EXPECT_EQ(g.Band.height(), 20);
    EXPECT_EQ(g.A, 2);
    EXPECT_EQ(g.A1, 1);
    EXPECT_EQ(g.K, 1);
    // The speaker's length takes the unclamped across scale: it is drawn twice as long.
    auto speakerWidth = [](QSizeF ASize) {
        TShellBox shell;
        shell.Direction = SmVert;
        shell.ShowStatusBar = false;
        // A white body gets buttons of grey 0x80, well under the 0xC0 that the count below uses as
        // its limit.
        shell.SetFillColor(0xFFFFFFFF);
        shell.SetSize(ASize);
        QImage img(ASize.toSize(), QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        shell.Paint(p);
        p.end();
        // the speaker row: 25.5 + 3 px down, buttons in grey on the white body
        int n = 0;
        // The limit moves with the width, to x = 244 in the small picture and 488 in the large
        // one, so that the same part of the shell is scanned in both.
        for (int x = 0; x < img.width() / 2 + 72 * img.width() / 344; ++x) // short of the camera
            if (qRed(img.pixel(x, 28)) < 0xC0)
                ++n;
        return n;
    };
    const int small = speakerWidth(QSizeF(344, 702)), large = speakerWidth(QSizeF(688, 1404));
    // The 3 pixels of tolerance leave room for soft edges at the ends of the speaker.
    EXPECT_NEAR(small, 64, 3);
    EXPECT_NEAR(large, 128, 3);
    // Other types: bezels of the design constants, portrait and landscape.
    EXPECT_EQ(TShellBox::Geometry(QSizeF(340, 702), TShellBox::stIOS, SmVert, TShellBox::bmDifferent, false).Screen,
              Ltrb(20, 83, 320, 619));
    EXPECT_EQ(TShellBox::Geometry(QSizeF(702, 491), TShellBox::stIPad, SmHori, TShellBox::bmDifferent, false).Screen,
              Ltrb(67, 32, 635, 459));
    EXPECT_EQ(TShellBox::Geometry(QSizeF(521, 702), TShellBox::stTablet, SmVert, TShellBox::bmFiexd, false).Screen,
              Ltrb(35, 58, 486, 634));
}

TEST(ShellBox, ATinyShellDrawsNoScreenAndFillsGiveTheirButtonColours)
{
    const auto g = TShellBox::Geometry(QSizeF(0.4, 300), TShellBox::stAndroid, SmVert, TShellBox::bmDifferent, true);
    // The width must come out as exactly 0, never negative, for a shell thinner than a pixel.
    EXPECT_EQ(g.Screen.width(), 0);
    TShellBox shell;
    shell.Direction = SmVert;
    // Red is used for the content because nothing else in the shell is red, so a single such pixel
    // would show that a screen was drawn.
    shell.ContentColor = 0xFFFF0000;
    shell.ShowStatusBar = false;
    shell.SetSize(QSizeF(0.4, 300));
    QImage img(40, 300, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // Stretches the 0.4-pixel shell over the whole 40-pixel image. Drawn at its own size, a thin
    // red line could blend into the white and be missed.
    p.scale(100, 1);
    shell.Paint(p);
    p.end();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ASSERT_FALSE(qRed(img.pixel(x, y)) > 200 && qGreen(img.pixel(x, y)) < 50) << x << "," << y;

    // The button colour follows from the fill and is set anew with each SetFillColor: a light body
    // gets the darker grey, a nearly black one the lighter grey.
    shell.SetFillColor(0xFFFFFFFF);
    EXPECT_EQ(shell.ButtonColor(), 0xFF808080u);
    shell.SetFillColor(0xFF101010);
    EXPECT_EQ(shell.ButtonColor(), 0xFF999999u);
    EXPECT_EQ(TShellBox::GetShellDesignSize(TShellBox::stIPad), QSizeF(491, 702));
}

TEST(DeviceIconGroups, EveryValueHasItsPicture)
{
    const TScreenDirection direction;
    const TPhoneStatus status;
    const TKeyboardEnum keyboard;
    EXPECT_EQ(direction.Icons().size(), 2);
    EXPECT_EQ(status.Icons().size(), 4);
    EXPECT_EQ(keyboard.Icons().size(), 2);
    // The three groups are checked through their common base, and the class name in the message
    // tells which one has an empty picture.
    for (const TIconEnum *e : {static_cast<const TIconEnum *>(&direction), static_cast<const TIconEnum *>(&status),
                               static_cast<const TIconEnum *>(&keyboard)})
        for (const QImage &icon : e->Icons())
            EXPECT_FALSE(icon.isNull()) << e->metaObject()->className();
}

TEST(ShellBox, PaintToBitmapPutsTheContentIntoTheScreen)
{
    TShellBox shell;
    shell.Direction = SmVert;
    QImage content(308, 529, QImage::Format_ARGB32);
    content.fill(0xFF00FF00);
    QImage out;
    shell.PaintToBitmap(QSizeF(308, 529), content, out, TShellBox::stAndroid);
    // The size passed in is that of the whole screen with its band, and the shell grows round it:
    // 308 + 18 + 18 = 344 and 529 + 63 + 90 = 682.
    EXPECT_EQ(out.size(), QSize(344, 682));
    // The shift leaves the alpha byte alone, and zero means that nothing was painted there.
    EXPECT_EQ(out.pixel(0, 0) >> 24, 0u) << "the corners stay transparent";
    EXPECT_EQ(out.pixel(170, 300), 0xFF00FF00u);
    // The band takes 20 pixels of the 529, so the part below it runs from 83 to 592 and is 509
    // high.
    EXPECT_EQ(shell.ScreenRect(), Ltrb(18, 83, 326, 592));
}

TEST(StatusBarPainters, BlackGroundWhiteContentWhiteGroundBlack)
{
    using TPainter = void (*)(QPainter &, const QRectF &, quint32, double, double);
    // Both painters have the same signature, so one loop can run them over a black and a white
    // ground.
    for (TPainter draw : {TPainter(&DrawIOSStatusBar), TPainter(&DrawAndroidStatusBar)}) {
        for (const quint32 ground : {0xFF000000u, 0xFFFFFFFFu}) {
            QImage img(300, 20, QImage::Format_ARGB32);
            // Middle grey lies between the two limits used below, so pixels the painter leaves
            // alone count as ink on neither ground. Black or white blended over it also stays
            // grey, which keeps the IsGrey check valid at soft edges.
            img.fill(0xFF808080);
            QPainter p(&img);
            draw(p, QRectF(0, 0, 300, 20), ground, 2, 1);
            p.end();
            int ink = 0;
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 300; ++x) {
                    const QRgb c = img.pixel(x, y);
                    ASSERT_TRUE(IsGrey(c)) << "drawn in black or white only";
                    // the far side of the ground from it
                    if (ground == 0xFF000000u ? qRed(c) > 0xC0 : qRed(c) < 0x40)
                        ++ink;
                }
            EXPECT_GT(ink, 40) << "content on " << std::hex << ground;
        }
    }
}

// ---------------------------------------------------------------------------
// the kinds on a page

class DeviceKinds : public KindsPreviewFixture
{
protected:
    // Fixed texts for the bars, so that these tests do not depend on a loaded language.
    TScopedMessageTexts BarTexts{{msgComDefaultTextTopActionBarBack, QStringLiteral("Back")},
                                 {msgComDefaultTextTopActionBarMenu, QStringLiteral("Menu")},
                                 {msgComDefaultTextContextBar, QStringLiteral("1 selected")}};
    // Deselects every component at the top level first, to keep selection marks out of the
    // picture, and leaves them deselected. The image covers just the component, so its pixel (0,
    // 0) is the component's upper left corner wherever it stands on the page.
    QImage Picture(TZorvComponent *ACom)
    {
        for (TZorvComponent *c : Worker->RootGroup()->Items())
            c->SetIsSelected(false);
        return Render(QRectF(ACom->X(), ACom->Y(), ACom->Width(), ACom->Height()));
    }
};

TEST_F(DeviceKinds, ANewAndroidFrameInItsColoursAndTurning)
{
    auto *f = qobject_cast<TZorvVectorAndroid *>(New(QStringLiteral("Android"), QPointF(0, 0)));
    ASSERT_TRUE(f);
    EXPECT_EQ(QSizeF(f->Width(), f->Height()), QSizeF(344, 702));
    EXPECT_EQ(f->GetColor(), 0xFFF8F9F9u);
    EXPECT_EQ(f->BorderColor(), 0xFF999999u);
    EXPECT_EQ(f->Shell().ButtonColor(), 0xFF808080u);
    // The content rectangle is measured within the shell, which lies one pixel inside the
    // component. The snapping rectangle is measured from the component itself, hence the shift by
    // (1, 1).
    EXPECT_EQ(f->GetSnapAlignInnerRect(), f->GetSkinContentRect().translated(1, 1));
    const QImage img = Picture(f);
    EXPECT_EQ(img.pixel(5, 300), 0xFFF8F9F9u) << "body";
    EXPECT_EQ(img.pixel(170, 300), 0xFFFFFFFFu) << "screen";
    EXPECT_EQ(img.pixel(40, 74), 0xFF000000u) << "status bar";
    int white = 0;
    // This area is the right end of the status band, which runs from x = 18 to 326 and y = 63 to
    // 83 in the shell.
    for (int x = 250; x < 326; ++x)
        for (int y = 66; y < 82; ++y)
            white += qRed(img.pixel(x, y)) > 0xC0;
    EXPECT_GT(white, 20) << "white content on the black bar";

    TScreenDirection turn;
    turn.SetDirection(SmHori);
    f->SetScreenDirection(&turn);
    // From the default size, a turn swaps width and height, and turning back restores them.
    EXPECT_EQ(QSizeF(f->Width(), f->Height()), QSizeF(702, 344));
    EXPECT_EQ(f->ScreenDirection()->Direction(), SmHori);
    turn.SetDirection(SmVert);
    f->SetScreenDirection(&turn);
    EXPECT_EQ(QSizeF(f->Width(), f->Height()), QSizeF(344, 702));

    f->SetSize(QSizeF(300, 600));
    f->SetIsAutoSize(true);
    // Automatic sizing replaces the 300 x 600 set by hand with the design size, and SizeModes
    // becomes empty with it.
    EXPECT_EQ(QSizeF(f->Width(), f->Height()), QSizeF(344, 702));
    EXPECT_TRUE(f->SizeModes().IsEmpty());
    turn.SetDirection(SmHori);
    f->SetScreenDirection(&turn);
    EXPECT_EQ(QSizeF(f->Width(), f->Height()), QSizeF(702, 344)) << "the design size turned";
}

TEST_F(DeviceKinds, TabletsHaveNoStatusBarAndPhonesHideItFullScreen)
{
    auto *pad = qobject_cast<TZorvVectorTablet *>(New(QStringLiteral("TabletPC2")));
    ASSERT_TRUE(pad);
    EXPECT_FALSE(pad->Shell().ShowStatusBar);
    // Qt answers -1 for a property the class does not have, so the full screen switch is missing
    // on tablets, not merely turned off.
    EXPECT_EQ(pad->metaObject()->indexOfProperty("IsFullScreen"), -1);
    auto *phone = qobject_cast<TZorvVectorIPhone *>(New(QStringLiteral("IPhone2")));
    ASSERT_TRUE(phone);
    EXPECT_EQ(QSizeF(phone->Width(), phone->Height()), QSizeF(340, 702));
    const auto geometry =
        TShellBox::Geometry(QSizeF(338, 700), TShellBox::stIOS, SmVert, TShellBox::bmDifferent, true);
    EXPECT_EQ(phone->GetSkinContentRect(), geometry.ScreenRect) << "the shell lies a pixel inside";
    phone->SetIsFullScreen(true);
    // Full screen removes the band, so the content starts at the top of the screen instead of 20
    // pixels lower.
    EXPECT_EQ(phone->GetSkinContentRect(), geometry.Screen);
    phone->SetTransparent(true);
    EXPECT_EQ(phone->Shell().ContentColor, 0x00000000u);
}

TEST_F(DeviceKinds, StoredFramesReadTheirDirectionWithoutTurning)
{
    // The stored sizes already belong to the stored direction. If reading SmHori also turned the
    // frame, the first one would end up as 344 x 702. "Sideways" is no known direction and tests
    // the fallback.
    LoadWith(QStringLiteral(
        "<control controlID=\"a\" controlTypeID=\"Android\" x=\"0\" y=\"0\" w=\"702\" h=\"344\"><controlProperties>"
        "<direction>SmHori</direction></controlProperties></control>"
        "<control controlID=\"b\" controlTypeID=\"IPhone2\" x=\"0\" y=\"400\" w=\"340\" h=\"702\"><controlProperties>"
        "<direction>Sideways</direction><fullScreen>True</fullScreen></controlProperties></control>"
        "<control controlID=\"c\" controlTypeID=\"Phone\" x=\"800\" y=\"0\" w=\"702\" h=\"400\"><controlProperties>"
        "<direction>SmHori</direction><phoneType>PtTopAndBottom</phoneType></controlProperties></control>"));
    auto *a = qobject_cast<TZorvVectorAndroid *>(Com(QStringLiteral("a")));
    ASSERT_TRUE(a);
    EXPECT_EQ(QSizeF(a->Width(), a->Height()), QSizeF(702, 344));
    EXPECT_EQ(a->Direction(), SmHori);
    EXPECT_EQ(a->Shell().Direction, SmHori);
    auto *b = qobject_cast<TZorvVectorIPhone *>(Com(QStringLiteral("b")));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Direction(), SmVert) << "an unknown direction reads portrait";
    EXPECT_TRUE(b->IsFullScreen());
    // The stored fullScreen must reach the shell as well as the property, or the band would still
    // be drawn.
    EXPECT_FALSE(b->Shell().ShowStatusBar);
    auto *c = qobject_cast<TZorvAndroidPhone *>(Com(QStringLiteral("c")));
    ASSERT_TRUE(c);
    EXPECT_EQ(QSizeF(c->Width(), c->Height()), QSizeF(702, 400));
    EXPECT_EQ(c->BarStyle(), TPhoneStatus::PtTopAndBottom);
    EXPECT_EQ(c->FramePicture().size(), QSize(702, 400)) << "the landscape picture";
}

TEST_F(DeviceKinds, BitmapFramesShowTheirStatusBarAndTurnOnlyAtTheirDefaultSize)
{
    auto *iphone = qobject_cast<TZorvIPhone *>(New(QStringLiteral("IPhone"), QPointF(0, 0)));
    ASSERT_TRUE(iphone);
    EXPECT_EQ(QSizeF(iphone->Width(), iphone->Height()), QSizeF(400, 702));
    EXPECT_EQ(iphone->GetSkinContentRect(), Ltrb(30, 87, 372, 609));
    // The bar lies inside the screen, across its full width of 372 - 30 = 342, and takes its top
    // 20 pixels.
    const QRectF bar = iphone->StatusBarRect();
    EXPECT_EQ(bar, QRectF(30, 87, 342, 20));
    const QImage img = Picture(iphone);
    EXPECT_EQ(img.pixel(200, 400), 0xFFFFFFFFu) << "white screen";
    // The clock: white text in the bar's middle, which the Android phone's bar does not have.
    auto clockInk = [](const QImage &AImg, const QRectF &ABar) {
        int n = 0;
        // Scans 40 pixels round the middle of the bar and leaves out 2 at its top and bottom. For
        // the bar above that is x from 181 to 220 and y from 89 to 104.
        for (int x = int(ABar.center().x()) - 20; x < int(ABar.center().x()) + 20; ++x)
            for (int y = int(ABar.top()) + 2; y < int(ABar.bottom()) - 2; ++y)
                n += qRed(AImg.pixel(x, y)) > 0xC0;
        return n;
    };
    EXPECT_GT(clockInk(img, bar), 10);
    auto *phone = qobject_cast<TZorvAndroidPhone *>(New(QStringLiteral("Phone"), QPointF(450, 0)));
    ASSERT_TRUE(phone);
    EXPECT_LT(clockInk(Picture(phone), phone->StatusBarRect()), clockInk(img, bar));

    TScreenDirection turn;
    turn.SetDirection(SmHori);
    iphone->SetScreenDirection(&turn);
    EXPECT_EQ(QSizeF(iphone->Width(), iphone->Height()), QSizeF(702, 400));
    EXPECT_EQ(iphone->FramePicture().size(), QSize(702, 400));
    // This is the portrait screen after a quarter turn to the left. The top margin of 87 is now at
    // the left, the right margin of 400 - 372 = 28 is at the top, and the size 342 x 522 is
    // swapped.
    EXPECT_EQ(iphone->GetSkinContentRect(), QRectF(87, 28, 522, 342));
    // 300 x 500 is not the default size, so the turn that follows must change the direction
    // without touching width and height.
    phone->SetSize(QSizeF(300, 500));
    phone->SetScreenDirection(&turn);
    EXPECT_EQ(QSizeF(phone->Width(), phone->Height()), QSizeF(300, 500)) << "a resized frame keeps its size";
}

TEST_F(DeviceKinds, StatusAndNavigationBarsRecolourTheirPictures)
{
    auto *bar = qobject_cast<TZorvStatusBar *>(New(QStringLiteral("StatusBar(IOS)")));
    ASSERT_TRUE(bar);
    EXPECT_EQ(QSizeF(bar->Width(), bar->Height()), QSizeF(340, 20));
    EXPECT_EQ(bar->GetColor(), 0xFF000000u);
    EXPECT_EQ(bar->ContentColor(), 0xFFFFFFFFu);
    // Painting is what creates DrawingPicture, so the returned image can be ignored but the call
    // cannot be left out. The same goes for the calls after each change of colour.
    Picture(bar);
    ASSERT_FALSE(bar->DrawingPicture().isNull());
    // Collects the colours of fully opaque pixels with the alpha byte masked off. Half-transparent
    // edge pixels are passed over, so a picture in one colour gives a set with one entry.
    auto opaqueColours = [](const QImage &AImg) {
        QSet<QRgb> colours;
        for (int y = 0; y < AImg.height(); ++y)
            for (int x = 0; x < AImg.width(); ++x)
                if (qAlpha(AImg.pixel(x, y)) == 255)
                    colours << (AImg.pixel(x, y) & 0xFFFFFF);
        return colours;
    };
    EXPECT_EQ(opaqueColours(bar->DrawingPicture()), QSet<QRgb>{0xFFFFFF});
    bar->SetColor(0xFFFFFFFF);
    EXPECT_TRUE(bar->DrawingPicture().isNull()) << "dropped with its colour";
    Picture(bar);
    EXPECT_EQ(opaqueColours(bar->DrawingPicture()), QSet<QRgb>{0x000000}) << "white with automatic colour: black";
    EXPECT_EQ(bar->ContentColor(), 0xFF000000u);
    // With the automatic colour off, the content takes the foreground colour, whatever the ground
    // is.
    bar->SetIsAutoTextColor(false);
    bar->SetForegroundColor(0xFF3A7BD5);
    Picture(bar);
    EXPECT_EQ(opaqueColours(bar->DrawingPicture()), QSet<QRgb>{0x3A7BD5});

    auto *nav = qobject_cast<TZorvNavigationBar *>(New(QStringLiteral("NavigationBar")));
    ASSERT_TRUE(nav);
    EXPECT_EQ(nav->Width(), 340);
    // The height follows the width in proportion, so twice the width must give exactly twice the
    // height.
    EXPECT_EQ(nav->CalRatioHeightBySpecifiedWidth(2 * 342), 2 * nav->CalRatioHeightBySpecifiedWidth(342));
}

TEST_F(DeviceKinds, TheTopActionBarsIconsCarryTheirLinks)
{
    auto *bar = qobject_cast<TZorvTopActionBar *>(New(QStringLiteral("Top ActionBar")));
    ASSERT_TRUE(bar);
    EXPECT_EQ(QSizeF(bar->Width(), bar->Height()), QSizeF(340, 48));
    ASSERT_EQ(bar->Links().Count(), 2);
    ASSERT_EQ(bar->InteractiveEntries().Count(), 2);
    // The bar's items are the titles of its links in the same order, back first and menu second.
    EXPECT_EQ(bar->Items(), (QStringList{bar->Links().Items(0)->Title, bar->Links().Items(1)->Title}));
    Picture(bar);
    // The 40-pixel icon is centred in the 48-pixel bar, which leaves (48 - 40) / 2 = 4 above it.
    // Link and interactive entry must have the same area.
    EXPECT_EQ(bar->Links().Items(0)->Area().Coords, QRectF(2, 4, 40, 40));
    EXPECT_EQ(bar->InteractiveEntries().Items(0)->Area().Coords, QRectF(2, 4, 40, 40));
    bar->SetShowBack(false);
    // No painting comes between the switch and this check, so hiding takes effect at once. The
    // link itself stays at index 0, so the menu's link keeps index 1.
    EXPECT_TRUE(bar->Links().Items(0)->Area().Coords.isEmpty()) << "a hidden back arrow empties its link";
    EXPECT_TRUE(bar->InteractiveEntries().Items(0)->Area().Coords.isEmpty());
    bar->SetShowBack(true);
    bar->SetHeight(30);
    Picture(bar);
    // A bar of 30 pixels is lower than the icons, so they shrink to its height and stay square.
    EXPECT_EQ(bar->Links().Items(0)->Area().Coords.size(), QSizeF(30, 30));
    EXPECT_EQ(bar->Links().Items(1)->Area().Coords.size(), QSizeF(30, 30));
    EXPECT_EQ(bar->Links().Items(1)->Area().Coords.center(), bar->MenuRect().center());
}

TEST_F(DeviceKinds, BarsAndTheKeyboardDockOnAMobilePage)
{
    Open(MtMobile, McWireframe, QSize(375, 667));
    auto *status = New(QStringLiteral("StatusBar(Android)"), QPointF(40, 200));
    // The bar was asked for at (40, 200) but docks at the top left and takes the page's width of
    // 375. The following bars are created at the same point to show the same.
    EXPECT_EQ(QRectF(status->X(), status->Y(), status->Width(), status->Height()), QRectF(0, 0, 375, 20));
    auto *top = New(QStringLiteral("Top ActionBar"), QPointF(40, 200));
    EXPECT_EQ(QPointF(top->X(), top->Y()), QPointF(0, 0));
    EXPECT_EQ(top->Width(), 375);
    auto *kb = qobject_cast<TZorvKeyboard *>(New(QStringLiteral("Keyboard"), QPointF(40, 200)));
    ASSERT_TRUE(kb);
    EXPECT_EQ(kb->Width(), 375);
    // The lower edge is checked instead of Y, because the height depends on the width the keyboard
    // was given.
    EXPECT_EQ(kb->Y() + kb->Height(), 667) << "at the bottom";
    EXPECT_FLOAT_EQ(kb->Height(), kb->CalRatioHeightBySpecifiedWidth(375));
    auto *nav = qobject_cast<TZorvNavigationBar *>(New(QStringLiteral("NavigationBar"), QPointF(40, 200)));
    ASSERT_TRUE(nav);
    EXPECT_EQ(nav->Y() + nav->Height(), 667);
    EXPECT_FLOAT_EQ(nav->Height(), nav->CalRatioHeightBySpecifiedWidth(375));
    auto *picker = New(QStringLiteral("TimePicker"), QPointF(40, 200));
    // The picture is 300 x 283. Widened to the page it is scaled by 375 / 300 = 1.25, and 283 *
    // 1.25 = 353.75 is cut to 353.
    EXPECT_EQ(QSizeF(picker->Width(), picker->Height()), QSizeF(375, 353));
    auto *contact = New(QStringLiteral("QuickContact"), QPointF(40, 200));
    EXPECT_EQ(QRectF(contact->X(), contact->Y(), contact->Width(), contact->Height()), QRectF(0, 0, 375, 667));
    // A picker that would be taller than its page keeps its picture's size.
    Open(MtMobile, McWireframe, QSize(1000, 800));
    picker = New(QStringLiteral("TimePicker"), QPointF(40, 200));
    EXPECT_EQ(QSizeF(picker->Width(), picker->Height()), QSizeF(300, 283));
}

TEST_F(DeviceKinds, KeyboardPicturesAndSizes)
{
    auto *kb = qobject_cast<TZorvKeyboard *>(New(QStringLiteral("Keyboard")));
    ASSERT_TRUE(kb);
    EXPECT_EQ(QSizeF(kb->Width(), kb->Height()), QSizeF(340, 240));
    EXPECT_EQ(kb->PictureIndex(), 4) << "portrait letters";
    EXPECT_FALSE(kb->Picture().isNull());
    kb->SetKeyboardType(TZorvKeyboard::ktGridNine);
    EXPECT_EQ(QSizeF(kb->Width(), kb->Height()), QSizeF(340, 240)) << "the type keeps the size";
    TKeyboardEnum turn;
    turn.SetDirection(SmHori);
    kb->SetKeyBoardDirection(&turn);
    // 340 x 240 does not count as the portrait default, which is 342 wide, so this turn changes
    // the picture but not the size.
    EXPECT_EQ(QSizeF(kb->Width(), kb->Height()), QSizeF(340, 240)) << "a resized keyboard keeps its size";
    EXPECT_EQ(kb->PictureIndex(), 2);
    turn.SetDirection(SmVert);
    kb->SetKeyBoardDirection(&turn);
    // Now the keyboard has exactly the portrait default size, and the same turn replaces it with
    // the landscape default of 522 x 178.
    kb->SetSize(QSizeF(342, 240));
    turn.SetDirection(SmHori);
    kb->SetKeyBoardDirection(&turn);
    EXPECT_EQ(QSizeF(kb->Width(), kb->Height()), QSizeF(522, 178)) << "the landscape default";
    EXPECT_EQ(kb->KeyBoardDirection()->Direction(), SmHori);

    auto *avatar = New(QStringLiteral("Avatar(Mobile)"));
    EXPECT_EQ(QSizeF(avatar->Width(), avatar->Height()), QSizeF(48, 48));
    EXPECT_TRUE(avatar->SizeModes().IsEmpty());
}

TEST_F(DeviceKinds, TurningAKeyboardOnAMobilePageIsOneUndoStepThatGivesItsSizeAndPlaceBack)
{
    // A turn gives the keyboard the default size of the other orientation at the page's width
    // (or, sized automatically, the default size): undo gives back what it was, redo the turn.
    struct Case
    {
        const char *Name;
        std::vector<std::pair<const char *, QVariant>> Values; // put through the property panel first
    };
    // The cases start from different states, because undo has to restore what was there before the
    // turn and not a default. The last one starts in landscape, so it covers the turn back to
    // portrait.
    const Case cases[] = {
        {"as docked", {}},
        {"made lower and moved up", {{"Height", 200.0}, {"Y", 300.0}}},
        {"sized automatically", {{"IsAutoSize", true}, {"X", 10.0}}},
        {"landscape, resized", {{"KeyBoardDirection", QStringLiteral("SmHori")}, {"Width", 300.0}, {"Height", 90.0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Open(MtMobile, McWireframe, QSize(375, 667));
        auto *kb = qobject_cast<TZorvKeyboard *>(New(QStringLiteral("Keyboard"), QPointF(40, 200)));
        ASSERT_TRUE(kb);
        for (const auto &[name, value] : c.Values)
            Worker->AssignComPropValue({kb}, QString::fromLatin1(name), value, nullptr, true);
        auto box = [kb] { return QRectF(kb->X(), kb->Y(), kb->Width(), kb->Height()); };
        const QRectF before = box();
        // Read after the case's values are set, as one of them may have changed the direction
        // already.
        const TDirection from = kb->Direction(), to = from == SmVert ? SmHori : SmVert;
        TUndoManager *undo = Worker->UndoManager();
        // Header serves here as the position in the page's undo steps. The values set above have
        // moved it too, so it is noted just before the turn.
        const int steps = undo->CurrentPage()->Header();

        Worker->AssignComPropValue({kb}, QStringLiteral("KeyBoardDirection"),
                                   QString::fromLatin1(to == SmHori ? "SmHori" : "SmVert"), nullptr, true);
        EXPECT_EQ(kb->Direction(), to);
        const QRectF turned = box();
        const QSizeF size = kb->DefaultSizeOf(to);
        // With automatic sizing the keyboard gets the whole default size. Otherwise it takes the
        // page's width of 375 and the default height of the new direction, and that height is not
        // scaled to the width.
        EXPECT_EQ(turned.size(), kb->IsAutoSize() ? size : QSizeF(375, size.height()));
        EXPECT_EQ(turned.topLeft(), before.topLeft()) << "turned where it stands";
        EXPECT_EQ(undo->CurrentPage()->Header(), steps + 1) << "one step";

        undo->Undo();
        EXPECT_EQ(kb->Direction(), from);
        // The direction is kept in two places, in the component and in the icon group its property
        // shows, and undo must bring back both.
        EXPECT_EQ(kb->KeyBoardDirection()->Direction(), from);
        EXPECT_EQ(box(), before) << "undo gives the size and place back";
        // The letter keyboard has picture 4 in portrait and picture 1 in landscape.
        EXPECT_EQ(kb->PictureIndex(), from == SmVert ? 4 : 1);
        undo->Redo();
        EXPECT_EQ(kb->Direction(), to);
        EXPECT_EQ(box(), turned) << "redo turns it as before";
        // A second undo shows that the redo left the step complete and able to be undone again.
        undo->Undo();
        EXPECT_EQ(box(), before) << "and undo once more";
    }
}

TEST_F(DeviceKinds, ReadDefaultsOfTheSwitchesAndBars)
{
    // The elements leave out most properties on purpose: what is read for a missing one differs
    // from kind to kind.
    LoadWith(QStringLiteral(
        "<control controlID=\"s\" controlTypeID=\"Switch\" x=\"0\" y=\"0\" w=\"78\" h=\"24\"><controlProperties/></control>"
        "<control controlID=\"i\" controlTypeID=\"SwitchIOS\" x=\"0\" y=\"40\" w=\"48\" h=\"26\"><controlProperties/></control>"
        "<control controlID=\"b\" controlTypeID=\"StatusBar(IOS)\" x=\"0\" y=\"80\" w=\"340\" h=\"20\"><controlProperties>"
        "<ForegroundColor>4278190335</ForegroundColor></controlProperties></control>"
        "<control controlID=\"k\" controlTypeID=\"Keyboard\" x=\"0\" y=\"120\" w=\"400\" h=\"150\"><controlProperties>"
        "<direction>SmHori</direction><keyboardType>ktNumber</keyboardType></controlProperties></control>"));
    auto *s = qobject_cast<TZorvSwitch *>(Com(QStringLiteral("s")));
    auto *i = qobject_cast<TZorvIosSwitch *>(Com(QStringLiteral("i")));
    auto *b = qobject_cast<TZorvStatusBar *>(Com(QStringLiteral("b")));
    auto *k = qobject_cast<TZorvKeyboard *>(Com(QStringLiteral("k")));
    ASSERT_TRUE(s && i && b && k);
    EXPECT_FALSE(s->IsOpen()) << "a stored Switch without isOpen loads off";
    EXPECT_TRUE(i->IsOpen()) << "a stored SwitchIOS without it loads on";
    EXPECT_EQ(i->OffColor(), 0xFFFFFFFFu);
    // A stored foreground colour does not turn the automatic colour off by itself.
    EXPECT_TRUE(b->IsAutoTextColor());
    // The colour is stored as a decimal number: 4278190335 is 0xFF0000FF, opaque blue.
    EXPECT_EQ(b->ForegroundColor(), 0xFF0000FFu);
    EXPECT_EQ(k->Direction(), SmHori);
    EXPECT_EQ(k->KeyboardType(), TZorvKeyboard::ktNumber);
    EXPECT_EQ(QSizeF(k->Width(), k->Height()), QSizeF(400, 150)) << "a stored keyboard keeps its size";
    // Type and direction choose the picture together. In landscape ktNumber has index 0, where the
    // letters have 1 and ktGridNine has 2.
    EXPECT_EQ(k->PictureIndex(), 0);
}

TEST_F(DeviceKinds, SwitchGeometryAsDrawn)
{
    auto *s = qobject_cast<TZorvSwitch *>(New(QStringLiteral("Switch")));
    ASSERT_TRUE(s);
    EXPECT_EQ(QSizeF(s->Width(), s->Height()), QSizeF(78, 24));
    // Half of 78 is 39. The border takes a pixel at the right, top and bottom, which leaves 38 x
    // 22.
    EXPECT_EQ(s->StateRect(), QRectF(39, 1, 38, 22)) << "on: the right half inside the border";
    const QImage on = Picture(s);
    EXPECT_EQ(on.pixel(45, 4), 0xFF41C7DBu);
    s->SetBorderVisible(false);
    s->SetIsOpen(false);
    EXPECT_EQ(s->StateRect(), QRectF(0, 0, 39, 24)) << "without border the halves cover the whole";
    auto *i = qobject_cast<TZorvIosSwitch *>(New(QStringLiteral("SwitchIOS")));
    ASSERT_TRUE(i);
    EXPECT_EQ(QSizeF(i->Width(), i->Height()), QSizeF(48, 26));
    // That puts the right edge of the knob at 46.5. Switched off, it keeps the same 1.5 from the
    // left edge.
    EXPECT_EQ(i->KnobRect().right(), 48 - 1.5) << "the on knob ends a pixel and a half stroke from the right";
    i->SetIsOpen(false);
    EXPECT_EQ(i->KnobRect().left(), 1.5);
}

TEST_F(DeviceKinds, APreviewPressFlipsTheSwitchAndStartsItsEvent)
{
    TRecordingRunTime runTime;
    auto *s = qobject_cast<TZorvSwitch *>(New(QStringLiteral("Switch"), QPointF(20, 20)));
    TZorvComponent *target = New(QStringLiteral("Label"), QPointF(500, 500));
    // Both events get the target, so that each press has something to start and the record shows
    // which of the two it was.
    AimEvents(s, target, {QStringLiteral("atSwitchOn"), QStringLiteral("atSwitchOff")});
    const QString id = s->ID();
    // A fatal failure inside a helper ends just the helper. The wrapper makes it end this test as
    // well, before the lookup below relies on the preview.
    ASSERT_NO_FATAL_FAILURE(EnterPreview());
    // Looked up again by its ID, so that the test works on the component as it is in the preview
    // and not on the pointer from before.
    s = qobject_cast<TZorvSwitch *>(Com(id));
    ASSERT_TRUE(s);
    PressAt(s, QPointF(20, 12));
    EXPECT_FALSE(s->IsOpen());
    EXPECT_EQ(runTime.Started, QStringList{QStringLiteral("0:atSwitchOff")});
    // Taken from the visible view, not from Render, to show that the press has also repainted the
    // switch on screen.
    QImage shown = Worker->viewport()->grab().toImage();
    const QPoint left = Worker->mapFromScene(s->mapToScene(QPointF(3, 3)));
    EXPECT_EQ(shown.pixel(left), 0xFFC0C0C0u) << "OFF in the left half";
    // Emptied so that the next comparison sees the second press alone. That press hits the same
    // spot as the first, so what counts is the state and not the half that is pressed.
    runTime.Started.clear();
    PressAt(s, QPointF(20, 12));
    EXPECT_TRUE(s->IsOpen());
    EXPECT_EQ(runTime.Started, QStringList{QStringLiteral("0:atSwitchOn")});
    LeavePreview();
}

TEST_F(DeviceKinds, HandMadePageSavesBackByteForByte)
{
    const QString page =
        QString::fromUtf8(zvtest::ReadAll(QStringLiteral(ZV_TEST_DATA_DIR "/device_kinds.xml"))).remove(u'\n');
    ASSERT_FALSE(page.isEmpty());
    LoadWith(page);
    // Looking up each ID first names a component that failed to load, which the comparison of
    // whole pages would not point out.
    for (const char *id : {"sw", "swi", "sbi", "sba", "nav", "top", "ctx", "kb", "av", "qc", "tp", "tp2", "v1", "v2",
                           "v3", "v4", "b1", "b2", "b3", "b4"})
        EXPECT_TRUE(Com(QString::fromLatin1(id))) << id;
    EXPECT_EQ(Comparable(Saved()), Comparable(page));
}

TEST_F(DeviceKinds, PictureFramesAndBarsMatchTheCatalogue)
{
    struct Frame
    {
        const char *Type;
        QSizeF Size;
        QRectF Screen;
    };
    const Frame frames[] = {{"IPhone", {400, 702}, Ltrb(30, 87, 372, 609)},
                            {"Phone", {400, 702}, Ltrb(30, 60, 372, 607)},
                            {"IPad", {537, 702}, Ltrb(34, 53, 506, 635)},
                            {"TabletPC", {537, 702}, Ltrb(33, 35, 505, 637)}};
    // Sizes and screens must be the same in both skins; the slices of the Android status bar are
    // what differs.
    for (const TZorvComponentSkinType skin : {McWireframe, McSketch}) {
        Open(MtWeb, skin);
        for (const Frame &f : frames) {
            auto *c = qobject_cast<TZorvBitmapFrameBase *>(New(QString::fromLatin1(f.Type)));
            ASSERT_TRUE(c) << f.Type;
            EXPECT_EQ(QSizeF(c->Width(), c->Height()), f.Size) << f.Type;
            EXPECT_EQ(c->GetSkinContentRect(), f.Screen) << f.Type;
            // The tablets are not phone frames, so the cast gives null for them and the band is
            // not checked.
            if (auto *phone = qobject_cast<TZorvPhoneBase *>(c)) {
                EXPECT_EQ(phone->StatusBarRect().height(), 20) << f.Type;
                // Neighbours snap to the area under the status bar, 20 pixels below the top of the
                // screen.
                EXPECT_EQ(phone->GetSnapAlignInnerRect().top(), f.Screen.top() + 20) << f.Type;
            }
        }
        // The status bars' slice positions.
        auto slices = [](TZorvComponent *ACom) {
            // The left and right edges of Scale9 are the positions at which the picture is cut for
            // stretching.
            const QRectF s = ACom->Model()->ImageAssetData()[0]->Scale9;
            return QPair<double, double>(s.left(), s.right());
        };
        EXPECT_EQ(slices(New(QStringLiteral("StatusBar(IOS)"))), (QPair<double, double>(105, 250)));
        EXPECT_EQ(slices(New(QStringLiteral("StatusBar(Android)"))),
                  (QPair<double, double>(1, skin == McSketch ? 211 : 222)));
    }
}
TEST_F(DeviceKinds, MobilePicturesDrawTheirCataloguePicture)
{
    // The pickers and the quick contact show their catalogue picture stretched over them.
    for (const char *type : {"TimePicker", "TimePicker2", "QuickContact"}) {
        SCOPED_TRACE(type);
        // Each kind gets an empty page, so the picture cannot include one made before it.
        LoadWith(QString());
        TZorvComponent *c = New(QString::fromLatin1(type), QPointF(10, 10));
        ASSERT_TRUE(c);
        const QImage img = Render(QRectF(c->X(), c->Y(), c->Width(), c->Height()));
        int ink = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                ink += img.pixel(x, y) != qRgb(255, 255, 255);
        // At least a twentieth of the area must differ from the white page. For a picture of 300 x
        // 283 that is 4245 pixels.
        EXPECT_GT(ink, img.width() * img.height() / 20) << "its picture is drawn";
        // The pixel halfway down the left edge must be coloured, which shows that the picture
        // reaches the component's border.
        EXPECT_NE(img.pixel(0, img.height() / 2), qRgb(255, 255, 255)) << "with the picture's outline";
    }
}
