/*
 * Checks the device shell drawn around a page in layers: the pure layout functions, the bezel
 * pictures, the frame item that combines them, and the painted result. Giving the frame a page
 * settles its geometry and colours at once, but its pictures are fetched in a later step of the
 * event loop, so tests that need them call WaitForPictureStep first. Render paints into an image
 * of the frame's Size, which is why SetSize comes before it. Painted results are compared with
 * stored pictures or probed at single pixels, and application options changed for preview are
 * restored by a guard object.
 */
#include <editor/UZorvShellFrame.h>

#include <controls/USysUtilsUi.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPageDocument_new.h>
#include <foundation/UZorvaneOptions.h>

#include "TestSupport.h"
#include "ZvLocalService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QHash>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Expected values are written with two decimals, so they are off by up to 0.005. The tolerance
// leaves room for that and little more.
constexpr double kEps = 0.01;

// Right and Bottom hold the sum of both insets on their axis, not the far inset alone. For the
// phone, Right is 37.31 = 18.92 on the left + 18.39 on the right.
void ExpectPadding(const TShellPadding &p, double l, double t, double r, double b, const std::string &what)
{
    EXPECT_NEAR(p.Left, l, kEps) << what;
    EXPECT_NEAR(p.Top, t, kEps) << what;
    EXPECT_NEAR(p.Right, r, kEps) << what;
    EXPECT_NEAR(p.Bottom, b, kEps) << what;
}

/** Hands out the program's pictures but counts the requests and can pretend
 *  that some are missing. */
class TCountingPictures : public IShellPictureSource
{
public:
    QImage ShellPicture(const QString &AName, TZorvScreenOrientation AOrientation) override
    {
        // Counted before the check for missing names, so a request for a picture that is withheld
        // still shows up in Total.
        ++Asked[AName];
        if (Missing.contains(AName))
            return QImage();
        return DefaultShellPictureSource()->ShellPicture(AName, AOrientation);
    }
    int Total() const
    {
        int n = 0;
        for (int v : Asked)
            n += v;
        return n;
    }
    QHash<QString, int> Asked;
    QStringList Missing;
};

/** Sets the options the frame reads and puts them back afterwards. */
class TShellOptions
{
public:
    // Remembers the three options as they are now, so it must be created before the test changes
    // them.
    TShellOptions()
        : FOS(GetAppOption()->Preview()->PreviewShellOS), FMode(GetAppOption()->Preview()->PreviewShellDrawMode),
          FDefault(GetAppOption()->Worker()->IsPageWorkShellFrameDefault)
    {
    }
    // Runs also when a failed ASSERT leaves the test early. Without it a preview option set in one
    // test would carry over to the next.
    ~TShellOptions()
    {
        GetAppOption()->Preview()->PreviewShellOS = FOS;
        GetAppOption()->Preview()->PreviewShellDrawMode = FMode;
        GetAppOption()->Worker()->IsPageWorkShellFrameDefault = FDefault;
    }
    // Affects only frames that are in preview; an editor frame keeps its outline, as the preview
    // test below shows.
    void Preview(TShellOS os, TShellDrawMode mode)
    {
        GetAppOption()->Preview()->PreviewShellOS = os;
        GetAppOption()->Preview()->PreviewShellDrawMode = mode;
    }

private:
    TShellOS FOS;
    TShellDrawMode FMode;
    bool FDefault;
};

/** The document's default factory while a test project lives. */
struct TFactoryGuard
{
    TFactoryGuard() { TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>(); }
    ~TFactoryGuard() { ReleaseFactoryInstance(); }
};

/** A project with one page of the given kind. */
struct TShellProject
{
    // The platform and default size go into the project before the page is added, and then onto
    // the page as well, since the frame reads facts from both. With pageSize left out the page
    // gets an invalid QSize, meaning it has no size of its own.
    TShellProject(TZorvPlatform platform, QSize defaultSize, TZorvScreenOrientation orientation = MoPortrait,
                  QSize pageSize = QSize())
    {
        doc.ProjectParam().Params.ZorvPlatform = platform;
        doc.ProjectParam().Params.FDefaultPageSize = defaultSize;
        page = doc.AddPage(doc.MainModule(), QStringLiteral("Home"));
        TZorvPageDocument *c = page->PageDocument();
        c->SetZorvPlatform(platform);
        c->SetDefaultPageSize(defaultSize);
        c->SetPageSize(pageSize);
        c->SetScreenOrientation(orientation);
        c->SetBackgroundColor(0xFFFFFFFF);
    }
    // Declared before doc on purpose: members are built in this order and destroyed in reverse, so
    // the factory is registered before the document exists and released after it is gone.
    TFactoryGuard factory;
    TZorvDocument doc;
    TZorvPage *page = nullptr;
};

/** Runs the event loop until the frame's picture step has run. */
void WaitForPictureStep(TZorvShellFrame &f)
{
    // A failed ASSERT returns only from this helper. The calling test is marked as failed but goes
    // on.
    ASSERT_TRUE(zvtest::WaitFor([&f] { return !f.IsChangePending(); }));
}

/** The frame painted alone into a picture of its size, over a plain backdrop. */
QImage Render(TZorvShellFrame &f, QRgb backdrop = qRgb(0xC4, 0xC4, 0xC4))
{
    // The image is as large as the frame's Size, so the caller must have called SetSize; a frame
    // without a size would give a null image.
    QImage img(f.Size().toSize(), QImage::Format_ARGB32_Premultiplied);
    img.fill(backdrop);
    QPainter p(&img);
    f.PaintShell(&p, 1.0);
    return img;
}

/** The frame, then its grid over the page as the canvas layers them: the grid is a child
 *  of the page, which the frame places at its content rectangle. */
QImage RenderWithGrid(TZorvShellFrame &f)
{
    QImage img = Render(f);
    QGraphicsRectItem page(QRectF(QPointF(), f.ContentRect().size()));
    // The grid is created after its parent and so is destroyed first. The other way round, the
    // parent would try to delete a child that lives on the stack.
    TZorvShellGrid grid(&f, &page);
    QPainter p(&img);
    // The grid paints in page coordinates, so the painter is moved to where the frame places the
    // page.
    p.translate(f.ContentRect().topLeft());
    QStyleOptionGraphicsItem option;
    grid.paint(&p, &option, nullptr);
    return img;
}

QString GoldenPath(const QString &name)
{
    return zvtest::DataPath(QStringLiteral("shell/") + name + QStringLiteral(".png"));
}

/** Compares with the committed picture (channels within 3); writes the
 *  picture instead when ZV_UPDATE_GOLDEN is set. The picture drawn is saved
 *  into the build folder for looking at. */
void ExpectGolden(const QImage &actual, const QString &name)
{
    const QImage img = actual.convertToFormat(QImage::Format_ARGB32);
    // Saved before any comparison, so the picture is there to look at when the test fails.
    img.save(QStringLiteral(ZV_BINARY_DIR "/shell-") + name + QStringLiteral(".png"));
    // In this mode the function returns without comparing, so such a run says nothing about
    // whether the drawing is right.
    if (qEnvironmentVariableIsSet("ZV_UPDATE_GOLDEN")) {
        QDir().mkpath(QFileInfo(GoldenPath(name)).absolutePath());
        ASSERT_TRUE(img.save(GoldenPath(name)));
        return;
    }
    const QImage golden = QImage(GoldenPath(name)).convertToFormat(QImage::Format_ARGB32);
    // A missing or unreadable golden file loads as a null image and stops here, before the pixel
    // loop reads from it.
    ASSERT_FALSE(golden.isNull()) << name.toStdString();
    ASSERT_EQ(golden.size(), img.size()) << name.toStdString();
    int bad = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // Both images were converted to the same unpremultiplied format, so the channels
            // compare directly. A pixel is counted once however many channels differ, and a single
            // counted pixel fails the test.
            const QRgb a = img.pixel(x, y), b = golden.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 3 || std::abs(qGreen(a) - qGreen(b)) > 3 ||
                std::abs(qBlue(a) - qBlue(b)) > 3 || std::abs(qAlpha(a) - qAlpha(b)) > 3)
                ++bad;
        }
    EXPECT_EQ(bad, 0) << name.toStdString() << " differs from its golden picture in " << bad << " pixels";
}

// Compares colour only and ignores alpha, so checks of transparency need qAlpha instead.
bool Near(QRgb a, QRgb b, int tol = 6)
{
    return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol &&
           std::abs(qBlue(a) - qBlue(b)) <= tol;
}

} // namespace

// ---------------------------------------------------------------- geometry

TEST(ShellGeometry, LayoutCases)
{
    // l, t, r and b are the padding, with r and b as sums of both sides. rect is the page's place
    // after rounding to whole pixels.
    struct Case
    {
        const char *what;
        TShellOS os;
        TZorvPlatform platform;
        TShellDrawMode mode;
        TZorvScreenOrientation orientation;
        QSizeF content;
        double l, t, r, b;
        QRectF rect;
    };
    const Case cases[] = {
        // The second family's phone: A = 360 / 685, C = 640 / 1218.
        {"phone portrait", SoAndroid, MtMobile, SmWireframe, MoPortrait, {360, 640}, 18.92, 61.48, 37.31, 113.50,
         {19, 61, 360, 640}},
        // The pad's screen is smaller than the page: A = 1 first, then C = 1 and A ~ 0.9970.
        {"pad clamp", SoIOS, MtPad, SmNormal, MoPortrait, {1536, 2048}, 77.77, 162, 153.54, 334, {78, 162, 1536, 2048}},
        // Turned counter-clockwise: the portrait top bezel is the left inset.
        {"phone landscape", SoAndroid, MtMobile, SmWireframe, MoLandscape, {640, 360}, 61.48, 18.39, 113.50, 37.31,
         {61, 18, 640, 360}},
        {"no shell", SoIOS, MtMobile, SmNone, MoPortrait, {375, 667}, 0, 10, 0, 20, {0, 10, 375, 667}},
        {"desktop", SoIOS, MtDesktop, SmWireframe, MoPortrait, {800, 600}, 8, 30, 16, 38, {8, 30, 800, 600}},
        {"web", SoAndroid, MtWeb, SmNormal, MoPortrait, {1100, 6000}, 0, 0, 0, 0, {0, 0, 1100, 6000}},
        {"blank", SoAndroid, MtBlank, SmWireframe, MoLandscape, {6000, 6000}, 0, 0, 0, 0, {0, 0, 6000, 6000}},
    };
    // In landscape the insets change places: the top becomes the portrait's right inset, 37.31 -
    // 18.92 = 18.39, and the two sums 37.31 and 113.50 swap axes.
    for (const Case &c : cases) {
        const TShellLayout l = CalcShellLayout(c.content, c.platform, c.mode, c.orientation,
                                               ShellMetrics(c.os, c.platform));
        ExpectPadding(l.Padding, c.l, c.t, c.r, c.b, c.what);
        // Adding the sum once gives the full width: 360 + 37.31 = 397.31.
        EXPECT_NEAR(l.ShellSize.width(), c.content.width() + c.r, kEps) << c.what;
        EXPECT_NEAR(l.ShellSize.height(), c.content.height() + c.b, kEps) << c.what;
        EXPECT_EQ(l.ContentRect, c.rect) << c.what;
    }
    const TShellLayout phone =
        CalcShellLayout({360, 640}, MtMobile, SmWireframe, MoPortrait, ShellMetrics(SoAndroid, MtMobile));
    EXPECT_NEAR(phone.ShellSize.width(), 397.31, kEps);
    EXPECT_NEAR(phone.ShellSize.height(), 753.50, kEps);
    // Margins() turns the sums back into separate insets: 37.31 - 18.92 = 18.39 on the right and
    // 113.50 - 61.48 = 52.02 at the bottom.
    const QMarginsF m = phone.Padding.Margins();
    EXPECT_NEAR(m.right(), 18.39, kEps);
    EXPECT_NEAR(m.bottom(), 52.02, kEps);
}

TEST(ShellGeometry, ContentRectRoundsHalvesToEven)
{
    // Position and size are rounded separately, each half to the even neighbour: 18.5 becomes 18
    // and 360.5 becomes 360. The right edge therefore lands on 378, although 18.5 + 360.5 is 379.
    EXPECT_EQ(ShellContentRect({18.5, 61.5}, {360.5, 639.5}), QRectF(18, 62, 360, 640));
    EXPECT_EQ(ShellContentRect({19.5, 0.49}, {2.5, 3.51}), QRectF(20, 0, 2, 4));
}

TEST(ShellGeometry, ContentSizeFromPage)
{
    // The page facts hold the default size, the measured size, the platform and the page's
    // orientation; the project's orientation follows. A phone or pad page swaps width and height
    // when the two orientations differ.
    struct Case
    {
        const char *what;
        TShellPageFacts page;
        TZorvScreenOrientation project;
        QSizeF want;
    };
    const QSize none(0, 0);
    const Case cases[] = {
        {"device default size", {{360, 640}, {999, 999}, MtMobile, MoPortrait}, MoPortrait, {360, 640}},
        {"landscape page in portrait project", {{360, 640}, none, MtMobile, MoLandscape}, MoPortrait, {640, 360}},
        {"portrait page in landscape project", {{1024, 768}, none, MtPad, MoPortrait}, MoLandscape, {768, 1024}},
        {"device without size keeps the current", {none, none, MtPad, MoPortrait}, MoPortrait, {50, 70}},
        {"web without stored size", {none, none, MtWeb, MoPortrait}, MoPortrait, {1100, 6000}},
        {"web measured", {{1200, 800}, {1300, 2000}, MtWeb, MoPortrait}, MoPortrait, {1300, 2000}},
        {"desktop default", {none, none, MtDesktop, MoLandscape}, MoPortrait, {800, 600}},
        {"custom default", {none, none, MtCustom, MoPortrait}, MoPortrait, {640, 480}},
        // A blank page never reads its measured size, and never swaps.
        {"blank ignores the measured size", {none, {300, 300}, MtBlank, MoLandscape}, MoPortrait, {6000, 6000}},
    };
    // {50, 70} is the size the frame has at the moment. It matches no default, so it can appear as
    // a result only where the current size is kept.
    for (const Case &c : cases)
        EXPECT_EQ(CalcContentSizeFromPage(c.page, {50, 70}, c.project), c.want) << c.what;
}

TEST(ShellGeometry, CenterPiecesSitOnTheirBezels)
{
    const TShellMetrics m = ShellMetrics(SoAndroid, MtMobile);
    const TShellLayout portrait = CalcShellLayout({360, 640}, MtMobile, SmWireframe, MoPortrait, m);
    const auto p = PlaceShellCenterPieces(portrait.Padding, portrait.ShellSize, {218, 116}, {218, 102}, MoPortrait,
                                          MtMobile, SmWireframe);
    ASSERT_TRUE(p);
    // The piece is scaled so that its height fills the bezel, then shrunk by one pixel on each
    // side. With s = 61.48 / 116 = 0.53, the top piece is 218 * 0.53 - 2 = 113.54 wide and 61.48 -
    // 2 = 59.48 high.
    const double T = 61.48, B = 52.02, s = T / 116;
    EXPECT_NEAR(p->first.width(), 218 * s - 2, kEps);
    EXPECT_NEAR(p->first.height(), T - 2, kEps);
    EXPECT_NEAR(p->first.center().x(), portrait.ShellSize.width() / 2, kEps);
    EXPECT_NEAR(p->first.top(), 1, kEps);
    EXPECT_NEAR(p->second.height(), B - 2, kEps);
    EXPECT_NEAR(p->second.bottom(), portrait.ShellSize.height() - 1, kEps);

    // Landscape: the pieces are turned, the top one lies in the left bezel.
    const TShellLayout land = CalcShellLayout({640, 360}, MtMobile, SmWireframe, MoLandscape, m);
    // The function expects the sizes of the pictures as already turned, so 218 x 116 is passed as
    // 116 x 218.
    const auto q = PlaceShellCenterPieces(land.Padding, land.ShellSize, {116, 218}, {102, 218}, MoLandscape, MtMobile,
                                          SmWireframe);
    ASSERT_TRUE(q);
    EXPECT_NEAR(q->first.left(), 1, kEps);
    EXPECT_NEAR(q->first.width(), land.Padding.LeftInset() - 2, kEps);
    EXPECT_NEAR(q->first.center().y(), land.ShellSize.height() / 2, kEps);
    EXPECT_NEAR(q->second.right(), land.ShellSize.width() - 1, kEps);

    // No result comes back without a shell, when one picture has no size, or on a platform without
    // bezels. The pieces are placed together or not at all.
    EXPECT_FALSE(PlaceShellCenterPieces(portrait.Padding, portrait.ShellSize, {218, 116}, {218, 102}, MoPortrait,
                                        MtMobile, SmNone));
    EXPECT_FALSE(PlaceShellCenterPieces(portrait.Padding, portrait.ShellSize, {}, {218, 102}, MoPortrait, MtMobile,
                                        SmNormal));
    EXPECT_FALSE(PlaceShellCenterPieces(portrait.Padding, portrait.ShellSize, {218, 116}, {218, 102}, MoPortrait,
                                        MtDesktop, SmNormal));
}

// ---------------------------------------------------------------- pictures

TEST(ShellPictures, CommittedPicturesMatchTheGenerator)
{
    // The check needs an interpreter on the machine, so it is skipped and not failed where there
    // is none.
    if (!zvtest::HaveTool(QStringLiteral("python3")))
        GTEST_SKIP() << "python3 missing";
    const QString script =
        QDir::cleanPath(QStringLiteral(ZV_TEST_DATA_DIR "/../../../tools/pictures/gen_shell_pictures.py"));
    QByteArray output;
    // A non-zero exit code means that the pictures and the script disagree. The script's output is
    // added to the failure message.
    EXPECT_EQ(zvtest::RunTool(QStringLiteral("python3"), {script, QStringLiteral("--check")}, &output), 0)
        << output.toStdString();
}

TEST(ShellPictures, TwentyPicturesAtTheirSizesWithTheScreenWhereTheMetricsSayIt)
{
    struct Piece
    {
        TShellDrawMode mode;
        TShellPicture which;
    };
    // Five pieces for each of two families and two device kinds give the twenty pictures. The
    // whole body exists only for the normal mode, so there is no wireframe entry for it.
    const Piece pieces[] = {{SmNormal, TShellPicture::Whole},
                            {SmNormal, TShellPicture::TopCenter},
                            {SmWireframe, TShellPicture::TopCenter},
                            {SmNormal, TShellPicture::BottomCenter},
                            {SmWireframe, TShellPicture::BottomCenter}};
    // Sizes of the top and bottom pieces (normal, wireframe) per device, in portrait.
    const QHash<QString, QSize> pieceSizes{
        {"shell_a_phone_top", {234, 213}},      {"shell_a_phone_top_wire", {184, 213}},
        {"shell_a_phone_bottom", {241, 215}},   {"shell_a_phone_bottom_wire", {241, 215}},
        {"shell_a_pad_top", {25, 163}},         {"shell_a_pad_top_wire", {27, 163}},
        {"shell_a_pad_bottom", {115, 203}},     {"shell_a_pad_bottom_wire", {115, 203}},
        {"shell_b_phone_top", {235, 116}},      {"shell_b_phone_top_wire", {218, 116}},
        {"shell_b_phone_bottom", {218, 102}},   {"shell_b_phone_bottom_wire", {218, 102}},
        {"shell_b_pad_top", {99, 171}},         {"shell_b_pad_top_wire", {99, 171}},
        {"shell_b_pad_bottom", {83, 166}},      {"shell_b_pad_bottom_wire", {83, 166}},
    };
    QSet<QString> names;
    for (TShellOS os : {SoIOS, SoAndroid})
        for (TZorvPlatform platform : {MtMobile, MtPad})
            for (const Piece &piece : pieces) {
                const QString name = ShellPictureName(os, platform, piece.mode, piece.which);
                names.insert(name);
                const QImage img = LoadBitmapFromResourceKey(name);
                ASSERT_FALSE(img.isNull()) << name.toStdString();
                if (piece.which != TShellPicture::Whole) {
                    // A name missing from the table yields an invalid QSize, which no loaded
                    // picture has, so an unexpected name fails here too.
                    EXPECT_EQ(img.size(), pieceSizes.value(name)) << name.toStdString();
                    continue;
                }
                const TShellMetrics m = ShellMetrics(os, platform);
                EXPECT_EQ(img.size(), QSize(int(m.SizeX), int(m.SizeY))) << name.toStdString();
                // The screen is a hole where the metrics put it; the bezels are solid.
                const auto alpha = [&](double x, double y) { return qAlpha(img.pixel(int(x), int(y))); };
                // The probes lie two pixels inside opposite corners of the screen, so a hole that
                // is shifted or too small shows at one of them.
                EXPECT_EQ(alpha(m.BorderLeft + 2, m.BorderTop + 2), 0) << name.toStdString();
                EXPECT_EQ(alpha(m.BorderLeft + m.InterSizeX - 2, m.BorderTop + m.InterSizeY - 2), 0)
                    << name.toStdString();
                // The middle of each of the four bezels must be opaque.
                EXPECT_EQ(alpha(m.SizeX / 2, m.BorderTop / 2), 255) << name.toStdString();
                EXPECT_EQ(alpha(m.SizeX / 2, m.SizeY - m.BorderBottom / 2), 255) << name.toStdString();
                EXPECT_EQ(alpha(m.BorderLeft / 2, m.SizeY / 2), 255) << name.toStdString();
                EXPECT_EQ(alpha(m.SizeX - m.BorderRight / 2, m.SizeY / 2), 255) << name.toStdString();
                // Turned for landscape: the top bezel lies on the left.
                const QImage land = DefaultShellPictureSource()->ShellPicture(name, MoLandscape);
                // Width and height are exchanged. This is an ASSERT because the pixel reads below
                // would fall outside a picture of the wrong size.
                ASSERT_EQ(land.size(), QSize(int(m.SizeY), int(m.SizeX)));
                EXPECT_EQ(qAlpha(land.pixel(int(m.BorderTop + 2), int(m.SizeX / 2))), 0) << name.toStdString();
                EXPECT_EQ(qAlpha(land.pixel(int(m.BorderTop / 2), int(m.SizeX / 2))), 255) << name.toStdString();
            }
    // The set drops duplicates, so twenty entries also prove that no two combinations share a
    // name.
    EXPECT_EQ(names.size(), 20);
    EXPECT_TRUE(ShellPictureName(SoIOS, MtMobile, SmWireframe, TShellPicture::Whole).isEmpty());
    EXPECT_TRUE(ShellPictureName(SoIOS, MtMobile, SmNone, TShellPicture::TopCenter).isEmpty());
    EXPECT_TRUE(ShellPictureName(SoIOS, MtWeb, SmNormal, TShellPicture::Whole).isEmpty());
}

TEST(ShellPictures, DecodedAndTurnedOncePerNameAndOrientation)
{
    IShellPictureSource *src = DefaultShellPictureSource();
    const QString name = QStringLiteral("shell_b_phone_top");
    const QImage a = src->ShellPicture(name, MoPortrait);
    const QImage b = src->ShellPicture(name, MoLandscape);
    // An equal cacheKey means the same image data is shared. Decoding or turning the picture again
    // would give a new key, even with identical pixels.
    EXPECT_EQ(src->ShellPicture(name, MoPortrait).cacheKey(), a.cacheKey());
    EXPECT_EQ(src->ShellPicture(name, MoLandscape).cacheKey(), b.cacheKey());
    EXPECT_EQ(b.size(), a.size().transposed());
    EXPECT_TRUE(src->ShellPicture(QStringLiteral("shell_nothing"), MoPortrait).isNull());
}

// ---------------------------------------------------------------- the frame

TEST(ShellFrame, StartsAsDescribed)
{
    TZorvShellFrame f;
    EXPECT_EQ(f.ShellOS(), SoIOS);
    EXPECT_EQ(f.ShellDrawModel(), SmWireframe);
    EXPECT_EQ(f.ProjectPlatform(), MtMobile);
    EXPECT_EQ(f.Color(), 0xFFFFFFFFu);
    EXPECT_EQ(f.FillColor(), 0xFF000000u);
    EXPECT_EQ(f.BorderColor(), 0xFF000000u);
    EXPECT_EQ(f.GridSize(), 10);
    EXPECT_TRUE(f.DragIndicatorVisible());
    EXPECT_EQ(f.FramePadding(), TShellPadding());
    // The frame takes no mouse buttons, so presses go to whatever else lies at that point.
    EXPECT_EQ(f.acceptedMouseButtons(), Qt::NoButton);
    EXPECT_LT(f.zValue(), 0);
}

TEST(ShellFrame, AnEditorPageGetsTheSecondFamilysOutlineAndOnePictureStep)
{
    TShellOptions options;
    TShellProject project(MtMobile, {360, 640});
    TCountingPictures pictures;
    TZorvShellFrame f(nullptr, &pictures);
    int changes = 0;
    f.OnShellChange = [&](QObject *sender) {
        EXPECT_EQ(sender, &f);
        ++changes;
    };
    f.SetCurrentPage(project.page); // four shell setters in a row

    // The geometry is there at once, the pictures only after the step.
    EXPECT_EQ(f.ShellOS(), SoAndroid);
    EXPECT_EQ(f.ShellDrawModel(), SmWireframe);
    ExpectPadding(f.FramePadding(), 18.92, 61.48, 37.31, 113.50, "editor phone");
    EXPECT_EQ(f.ContentSize(), QSizeF(360, 640));
    EXPECT_NEAR(f.ShellSize().width(), 397.31, kEps);
    EXPECT_EQ(f.ContentRect(), QRectF(19, 61, 360, 640));
    EXPECT_EQ(f.FillColor(), 0xFF666666u); // the default theme
    EXPECT_EQ(f.BorderColor(), 0xFF707070u);
    // Nothing has been fetched yet although the geometry is complete. This is what lets several
    // setters in a row cost one fetch.
    EXPECT_EQ(pictures.Total(), 0);
    EXPECT_TRUE(f.IsChangePending());

    WaitForPictureStep(f);
    // Four setters raised the flag, but the listener hears of them once.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(pictures.Asked.value("shell_b_phone_top_wire"), 1);
    EXPECT_EQ(pictures.Asked.value("shell_b_phone_bottom_wire"), 1);
    EXPECT_EQ(pictures.Total(), 2); // no whole picture outside SmNormal
    EXPECT_FALSE(f.TopPicture().isNull());
    // Render needs a size, and the frame does not take over its ShellSize by itself here.
    f.SetSize(f.ShellSize());
    Render(f);
    EXPECT_EQ(pictures.Total(), 2); // painting only reads the pictures

    // The same page again raises no flag and announces nothing.
    f.SetCurrentPage(project.page);
    // With nothing pending this returns at once, so the unchanged count means that no step was
    // scheduled.
    WaitForPictureStep(f);
    EXPECT_EQ(changes, 1);
}

TEST(ShellFrame, PreviewTakesTheOptionsAndTurnsForLandscape)
{
    TShellOptions options;
    // Set before the page is given to the frame, which reads the options when it works out its
    // look.
    options.Preview(SoIOS, SmNormal);
    TShellProject project(MtMobile, {375, 667}, MoLandscape);
    TCountingPictures pictures;
    TZorvShellFrame f(nullptr, &pictures);
    f.SetIsPreview(true);
    f.SetCurrentPage(project.page);
    WaitForPictureStep(f);
    EXPECT_EQ(f.ShellOS(), SoIOS);
    EXPECT_EQ(f.ShellDrawModel(), SmNormal);
    EXPECT_EQ(f.ContentSize(), QSizeF(667, 375));
    EXPECT_EQ(f.Metrics(), ShellMetrics(SoIOS, MtMobile));
    // The whole body plus the top and bottom pieces; the wireframe asks for the last two only.
    EXPECT_EQ(pictures.Total(), 3);
    EXPECT_EQ(f.WholePicture().size(), QSize(1771, 854)); // turned
    EXPECT_GT(f.FramePadding().LeftInset(), f.FramePadding().TopInset());

    // Back in the editor: the outline of the second family.
    f.SetIsPreview(false);
    // Leaving preview changes the look immediately, without waiting for the picture step.
    EXPECT_EQ(f.ShellDrawModel(), SmWireframe);
    EXPECT_EQ(f.ShellOS(), SoAndroid);
}

TEST(ShellFrame, AMissingPictureDrawsNoShell)
{
    TShellOptions options;
    options.Preview(SoAndroid, SmNormal);
    TShellProject project(MtMobile, {360, 640});
    TCountingPictures pictures;
    // The bottom piece is still available, which makes the next checks meaningful: it must not be
    // drawn alone.
    pictures.Missing << QStringLiteral("shell_b_phone_whole") << QStringLiteral("shell_b_phone_top");
    TZorvShellFrame f(nullptr, &pictures);
    f.SetIsPreview(true);
    f.SetCurrentPage(project.page);
    WaitForPictureStep(f);
    EXPECT_TRUE(f.WholePicture().isNull());
    EXPECT_TRUE(f.TopPieceRect().isNull()); // one piece missing: neither is placed
    f.SetSize(f.ShellSize());
    const QImage img = Render(f, qRgba(0, 0, 0, 0));
    int painted = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (!f.ContentRect().contains(x + 0.5, y + 0.5))
                painted += qAlpha(img.pixel(x, y)) != 0;
    EXPECT_EQ(painted, 0);
    EXPECT_EQ(img.pixel(200, 300), qRgb(255, 255, 255)); // the page itself is still there

    // With every picture, the body covers the bezels.
    TCountingPictures all;
    TZorvShellFrame g(nullptr, &all);
    g.SetIsPreview(true);
    g.SetCurrentPage(project.page);
    WaitForPictureStep(g);
    g.SetSize(g.ShellSize());
    // x = 5 lies within the left bezel, which is 18.92 wide, and y = 376 is about half the shell's
    // height.
    EXPECT_EQ(qAlpha(Render(g, qRgba(0, 0, 0, 0)).pixel(5, 376)), 255);
}

TEST(ShellFrame, RefreshSizeKeepsTheInsets)
{
    TShellProject project(MtMobile, {360, 640});
    TZorvShellFrame f;
    f.SetCurrentPage(project.page);
    const TShellPadding pad = f.FramePadding();
    f.RefreshSize({500, 900});
    EXPECT_EQ(f.FramePadding(), pad);
    EXPECT_EQ(f.ShellSize(), QSizeF(500, 900));
    // The insets stay fixed and the page takes the rest: 500 - 37.31 = 462.69.
    EXPECT_NEAR(f.ContentSize().width(), 500 - 37.31, kEps);
    f.RefreshSize({10, 10}); // smaller than the shell: no clamping
    // 10 - 37.31 is negative, and the frame reports it as it is. Code that reads ContentSize after
    // a resize has to allow for that.
    EXPECT_LT(f.ContentSize().width(), 0);
}

TEST(ShellFrame, UpdateShellFaceAppliesAWholeDescription)
{
    TCountingPictures pictures;
    TZorvShellFrame f(nullptr, &pictures);
    int changes = 0;
    f.OnShellChange = [&](QObject *) { ++changes; };
    // The page's orientation comes first and the project's second. They differ here, so 360 x 640
    // is turned to 640 x 360.
    f.UpdateShellFace({360, 640}, MoLandscape, MoPortrait, SoAndroid, SmWireframe);
    // The listener has been called by the time the function returns, with no event loop run,
    // unlike after SetCurrentPage.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(f.ContentSize(), QSizeF(640, 360));
    EXPECT_EQ(f.ScreenOrientation(), MoLandscape);
    ExpectPadding(f.FramePadding(), 61.48, 18.39, 113.50, 37.31, "landscape face");
    EXPECT_EQ(pictures.Total(), 2);
    EXPECT_EQ(f.TopPicture().size(), QSize(116, 218)); // turned
    EXPECT_FALSE(f.IsChangePending()); // applied at once, no deferred step
}

TEST(ShellFrame, BorderBitmapShowsThePreviewShellAtTheDefaultSize)
{
    TShellProject project(MtMobile, {360, 640});
    TZorvShellFrame f;
    f.SetCurrentPage(project.page);
    // Gives the editor frame a size that differs from the default, so a snapshot that used it, or
    // failed to put it back, would be noticed.
    f.RefreshSize({420, 800}); // the host made the page larger
    const QSizeF content = f.ContentSize();
    const TShellPadding editorPad = f.FramePadding();
    const QImage editorWhole = f.WholePicture();
    TShellPadding pad;
    QRectF screen;
    const QImage img = f.GetCurrentPageBorderBitmap(SoAndroid, SmNormal, pad, 1, &screen);
    ExpectPadding(pad, 18.92, 61.48, 37.31, 113.50, "snapshot");
    EXPECT_EQ(img.size(), QSize(397, 753)); // 397.31 x 753.499
    EXPECT_EQ(qAlpha(img.pixel(5, 376)), 255); // the body picture
    EXPECT_EQ(img.pixel(200, 300), qRgb(255, 255, 255));
    // The page's place in whole pixels, as the frame fills it.
    EXPECT_EQ(screen, QRectF(19, 61, 360, 640));
    // The editor's frame is left as it was: its look, insets and pictures.
    EXPECT_EQ(f.ContentSize(), content);
    EXPECT_FALSE(f.IsPreview());
    EXPECT_EQ(f.ShellOS(), SoAndroid);
    EXPECT_EQ(f.ShellDrawModel(), SmWireframe);
    EXPECT_EQ(f.FramePadding(), editorPad);
    EXPECT_EQ(f.WholePicture(), editorWhole);

    const QImage half = f.GetCurrentPageBorderBitmap(SoAndroid, SmNormal, pad, 0.5f);
    // The shell is rounded to 397 x 753 before scaling. Scaling first would give 397.31 * 0.5 =
    // 198.66 and a width of 199.
    EXPECT_EQ(half.size(), QSize(198, 376)); // 198.5 and 376.5: halves to even

    // A landscape page in a portrait project: the default size is turned as the page is.
    TShellProject land(MtMobile, {360, 640}, MoLandscape);
    TZorvShellFrame l;
    l.SetCurrentPage(land.page);
    const QImage wide = l.GetCurrentPageBorderBitmap(SoAndroid, SmWireframe, pad, 1);
    ExpectPadding(pad, 61.48, 18.39, 113.50, 37.31, "landscape snapshot");
    EXPECT_EQ(wide.size(), QSize(753, 397)); // 753.499 x 397.31

    TShellProject web(MtWeb, {1200, 800});
    TZorvShellFrame w;
    w.SetCurrentPage(web.page);
    // A web page has no shell, so there is no picture to return and callers must expect a null
    // image.
    EXPECT_TRUE(w.GetCurrentPageBorderBitmap(SoAndroid, SmNormal, pad, 1).isNull());

    // A desktop page's window is as large as the page itself, not as the project's default page,
    // and the editor's frame is left as it was.
    TShellProject desk(MtDesktop, {800, 600}, MoPortrait, {1024, 700});
    TZorvShellFrame d;
    d.SetCurrentPage(desk.page);
    const QSizeF shown = d.ContentSize();
    const QImage window = d.GetCurrentPageBorderBitmap(SoAndroid, SmNormal, pad, 2, &screen);
    EXPECT_EQ(window.size(), QSize(2080, 1476)); // (1024 + 16) x (700 + 38) at twice the size
    // The screen rectangle and the padding stay in unscaled units although the picture is twice as
    // large. A caller that places something in the picture has to multiply by the scale.
    EXPECT_EQ(screen, QRectF(8, 30, 1024, 700));
    EXPECT_EQ(pad, (TShellPadding{8, 30, 16, 38}));
    // At scale 2 this is the point (520, 10) of the window, inside the title bar of height 30.
    EXPECT_EQ(qAlpha(window.pixel(1040, 20)), 255); // the title bar
    EXPECT_FALSE(d.IsPreview());
    EXPECT_EQ(d.ContentSize(), shown);
}

// ---------------------------------------------------------------- painting

TEST(ShellFramePaint, WireframeInTheEditor)
{
    TShellProject project(MtMobile, {360, 640});
    TZorvShellFrame f;
    f.SetCurrentPage(project.page);
    WaitForPictureStep(f);
    f.SetSize(f.ShellSize());
    const QImage img = Render(f);
    ExpectGolden(img, QStringLiteral("wireframe"));
    EXPECT_TRUE(Near(img.pixel(8, 376), 0xFF666666));   // the outline's fill
    // The wide tolerance is needed because a thin stroke on the image's edge is blended with what
    // lies around it.
    EXPECT_TRUE(Near(img.pixel(0, 376), 0xFF707070, 40)); // its stroke, half a pixel wide
    EXPECT_TRUE(Near(img.pixel(0, 0), qRgb(0xC4, 0xC4, 0xC4))); // outside the rounded corner
    // The rounded content rectangle starts exactly here, and the pixel to its left must still be
    // bezel. Together the two checks catch a shift by one pixel.
    EXPECT_EQ(img.pixel(19, 61), qRgb(255, 255, 255));  // the content's corner
    EXPECT_TRUE(Near(img.pixel(18, 61), 0xFF666666));
    // The drag indicator in the bottom bezel, the camera dot in the top one.
    EXPECT_TRUE(Near(img.pixel(198, 721), 0xFFFAFAFA, 30));
    // Two rows below the indicator the bezel shows again, so an indicator that is too thick or too
    // low fails.
    EXPECT_FALSE(Near(img.pixel(198, 723), 0xFFFAFAFA, 30));
}

TEST(ShellFramePaint, GridLines)
{
    TShellProject project(MtMobile, {120, 100});
    TZorvShellFrame f;
    f.SetCurrentPage(project.page);
    f.SetGridColor(0xFF000000);
    f.SetIsShowGrid(true);
    f.SetGridSize(10);
    f.SetDragIndicatorVisible(false);
    f.SetSize(f.ShellSize());
    const QImage img = RenderWithGrid(f);
    ExpectGolden(img, QStringLiteral("grid"));
    const QRectF c = f.ContentRect();
    // Row 50 of the content lies just below the horizontal line at row 49, so only vertical lines
    // are met along it.
    const int x0 = int(c.left()), y = int(c.top()) + 50;
    // No line on the content's edge; a faint line every 10 pixels, a strong one every 40.
    EXPECT_EQ(img.pixel(x0, y), qRgb(255, 255, 255));
    // The tenth pixel carries the line, hence offset 9 and not 10. The faint line is the black
    // grid colour at 0.4 over white: 255 * 0.6 = 153. The strong one at offset 39 is fully black.
    EXPECT_TRUE(Near(img.pixel(x0 + 9, y), qRgb(153, 153, 153), 3));
    EXPECT_EQ(img.pixel(x0 + 10, y), qRgb(255, 255, 255));
    EXPECT_TRUE(Near(img.pixel(x0 + 39, y), qRgb(0, 0, 0), 3));
    // Lines stop one pixel short of the content's edges.
    EXPECT_EQ(img.pixel(x0 + 9, int(c.top())), qRgb(255, 255, 255));

    f.SetIsPreview(true); // no grid in preview
    // The same pixel that was black in the editor must now show the page's white.
    EXPECT_EQ(RenderWithGrid(f).pixel(x0 + 39, y), qRgb(255, 255, 255));
}

TEST(ShellFramePaint, DesktopWindowFrame)
{
    TShellProject project(MtDesktop, {200, 120});
    TZorvShellFrame f;
    f.SetCurrentPage(nullptr);
    // Without a page there is nothing to take the platform and size from, so they are given by
    // hand.
    f.SetProjectPlatform(MtDesktop);
    f.SetContentSize({200, 120});
    f.UpdateShellFace({200, 120}, MoPortrait, MoPortrait, SoAndroid, SmWireframe);
    ExpectPadding(f.FramePadding(), 8, 30, 16, 38, "desktop");
    f.SetBorderColor(0xFF303030);
    f.SetSize(f.ShellSize());
    // No page: no title, which keeps the golden picture free of fonts.
    const QImage img = Render(f);
    ExpectGolden(img, QStringLiteral("desktop"));
    EXPECT_TRUE(Near(img.pixel(100, 15), 0xFF505050));
    EXPECT_EQ(img.pixel(8, 30), qRgb(255, 255, 255));
    // The shell is 200 + 16 = 216 wide, so this probes x = 196. The cross must be clearly brighter
    // than the bar's 0x50.
    EXPECT_GT(qRed(img.pixel(int(f.Size().width()) - 20, 15)), 0x90); // the close cross

    // With a page its title is written in white in the title bar.
    f.SetCurrentPage(project.page);
    f.SetSize(f.ShellSize());
    const QImage titled = Render(f);
    titled.save(QStringLiteral(ZV_BINARY_DIR "/shell-desktop-titled.png"));
    // Counts bright pixels where the title should be instead of comparing with a stored picture,
    // because the letters' shapes depend on the fonts installed.
    int white = 0;
    for (int y = 5; y < 20; ++y)
        for (int x = 10; x < 60; ++x)
            white += qRed(titled.pixel(x, y)) > 200;
    EXPECT_GT(white, 5);
}

TEST(ShellFramePaint, LiesBelowTheComponentsInAScene)
{
    TShellProject project(MtMobile, {360, 640});
    QGraphicsScene scene;
    auto *frame = new TZorvShellFrame;
    // The scene takes ownership of the frame and later of the component, so neither is deleted
    // here. The project is declared before the scene and therefore outlives the frame that shows
    // its page.
    scene.addItem(frame);
    frame->SetCurrentPage(project.page);
    frame->SetSize(frame->ShellSize());
    // A component: added after the frame, but the frame's z keeps it below anyway.
    auto *com = new QGraphicsRectItem(QRectF(0, 0, 100, 40));
    com->setBrush(QColor(0x41, 0xC7, 0xD6));
    com->setPen(Qt::NoPen);
    com->setZValue(0);
    com->setPos(frame->ContentRect().topLeft() + QPointF(20, 20));
    scene.addItem(com);
    scene.setSceneRect(frame->boundingRect());
    QImage img(frame->Size().toSize(), QImage::Format_ARGB32_Premultiplied);
    img.fill(qRgb(0xC4, 0xC4, 0xC4));
    {
        QPainter p(&img);
        scene.render(&p, QRectF(QPointF(), img.size()), scene.sceneRect());
    }
    img.save(QStringLiteral(ZV_BINARY_DIR "/shell-scene.png"));
    // The middle of the 100 x 40 component, away from any blended edge.
    const QPointF inside = com->pos() + QPointF(50, 20);
    EXPECT_EQ(img.pixel(inside.toPoint()), qRgb(0x41, 0xC7, 0xD6));
    EXPECT_EQ(img.pixel(200, 400), qRgb(255, 255, 255));
    // items() lists the topmost item first, so this checks the stacking order itself and not just
    // the colour.
    EXPECT_TRUE(scene.items(inside).first() == com);
}

TEST(ShellFramePaint, ContactSheetOfThePreviewShells)
{
    // For looking at: each family and kind, normal and wireframe, portrait and landscape.
    TShellOptions options;
    // Two device kinds, two families, two modes and two orientations make sixteen cells of 260
    // pixels. The two inner loops fill a row, so each row shows one family on one kind of device.
    QImage sheet(4 * 260, 4 * 260, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(qRgb(0xC4, 0xC4, 0xC4));
    QPainter p(&sheet);
    int i = 0;
    for (TZorvPlatform platform : {MtMobile, MtPad})
        for (TShellOS os : {SoIOS, SoAndroid})
            for (TShellDrawMode mode : {SmNormal, SmWireframe})
                for (TZorvScreenOrientation o : {MoPortrait, MoLandscape}) {
                    options.Preview(os, mode);
                    const QSize size = platform == MtMobile ? QSize(360, 640) : QSize(768, 1024);
                    TShellProject project(platform, size, o);
                    TZorvShellFrame f;
                    f.SetIsPreview(true);
                    f.SetCurrentPage(project.page);
                    WaitForPictureStep(f);
                    f.SetSize(f.ShellSize());
                    f.RefreshSize(f.ShellSize());
                    const QImage img = Render(f, qRgba(0, 0, 0, 0));
                    const QImage small = img.scaled(250, 250, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                    // A picture fits into 250 pixels with 5 to spare at the left and top. The
                    // seventh one, i = 6, goes to column 2 and row 1, at (525, 265).
                    p.drawImage(QPointF((i % 4) * 260 + 5, (i / 4) * 260 + 5), small);
                    ++i;
                }
    p.end();
    // Only the saving is checked. A wrong drawing on the sheet does not fail the test and has to
    // be noticed by eye.
    EXPECT_TRUE(sheet.save(QStringLiteral(ZV_BINARY_DIR "/shell-sheet.png")));
}
