// Page pictures painted from the live editor: sizes, pixels, and the editor
// left as it was.

#include "ExportTestSupport.h"

#include <export/snapshots/UZorvPageworkerExportBitmapUtil.h>
#include <export/ZvExportRegistration.h>
#include <kinds/UZorvComImageCarousel.h>

#include <QPainter>

using exporttest::Shape;

namespace {

// Opaque ARGB values, so they compare directly with what QImage::pixel returns for an ARGB32
// image. PageBlue is the page colour the tests expect when they pass no colour to Make.
constexpr quint32 Red = 0xFFFF0000, Green = 0xFF00FF00, Blue = 0xFF0000FF, PageBlue = 0xFF3366CC;

// Turns off the transparent background so that the page colour is painted, and turns off the
// border because its dark edge pixels would break the checks for one uniform colour. Tests then
// switch on just the option they examine.
TExportOptions Plain(double AScale = 1)
{
    TExportOptions o;
    o.Scale = AScale;
    o.SetIsTransparentBackground(false);
    o.IsIncludeBorderLine = false;
    return o;
}

// Converts once up front so that each pixel reads as plain, non-premultiplied ARGB whatever format
// the renderer chose. An image of zero size passes, as the loops never run, so callers also check
// the size.
bool AllPixels(const QImage &AImg, QRgb AColor)
{
    const QImage img = AImg.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != AColor)
                return false;
    return true;
}

// Converts the whole image on every call, which is fine for a few probes; loops over many pixels
// convert once and read the result themselves. The position must lie inside the image, so tests
// check the size first.
QRgb At(const QImage &AImg, int AX, int AY) { return AImg.convertToFormat(QImage::Format_ARGB32).pixel(AX, AY); }

// Adds nothing to the fixture: TEST_F uses the class name as the suite name, so the class just
// groups these tests under their own.
class Snapshot : public ExportPageFixture
{
};

} // namespace

TEST_F(Snapshot, TheOptionsStartAsTheRendererExpectsAndJpegHasNoAlpha)
{
    TExportOptions o;
    EXPECT_EQ(o.BitmapType(), BtPNG);
    EXPECT_TRUE(o.IsTransparentBackground());
    EXPECT_TRUE(o.IsIncludeBorderLine);
    EXPECT_TRUE(o.IsIncludeCommentComs);
    EXPECT_TRUE(o.IsExportValidRect);
    EXPECT_EQ(o.ShellOS, SoAndroid);
    EXPECT_EQ(o.ShellDrawMode, SmWireframe);
    EXPECT_EQ(o.UseType, UsOther);
    // Choosing JPEG clears the transparency flag itself, and while JPEG is set the setter does not
    // turn it on again. That is why the flag is still false after the switch back to PNG.
    o.SetBitmapType(BtJPG);
    EXPECT_FALSE(o.IsTransparentBackground());
    o.SetIsTransparentBackground(true);
    EXPECT_FALSE(o.IsTransparentBackground());
    o.SetBitmapType(BtPNG);
    EXPECT_FALSE(o.IsTransparentBackground()); // switched off by the JPEG, not back on by itself
}

TEST_F(Snapshot, AnEmptyPhonePageIsItsSizeTimesTheScaleInItsColour)
{
    Make(MtMobile, {36, 64}, QString());
    QImage img = TExportBitmapUtil::SnapBitmapWithImg(*Worker, Plain(2));
    EXPECT_EQ(img.size(), QSize(72, 128));
    EXPECT_TRUE(AllPixels(img, PageBlue));

    TExportOptions transparent = Plain(2);
    transparent.SetIsTransparentBackground(true);
    img = TExportBitmapUtil::SnapBitmapWithImg(*Worker, transparent);
    EXPECT_EQ(img.size(), QSize(72, 128));
    // The value 0 means that colour channels as well as alpha are zero, so no trace of the page
    // colour may remain in a transparent picture.
    EXPECT_TRUE(AllPixels(img, 0));
}

TEST_F(Snapshot, EmptyBlankAndWebPagesHaveTheirFixedSizes)
{
    Make(MtBlank, {300, 200}, QString());
    // Neither the 300 by 200 given to Make nor the scale of 2 enters here: an empty blank page
    // stays 100 by 100.
    EXPECT_EQ(TExportBitmapUtil::SnapBitmapWithImg(*Worker, Plain(2)).size(), QSize(100, 100));
    Worker.reset();
    Make(MtWeb, {300, 200}, QString());
    const QImage web = TExportBitmapUtil::SnapBitmapWithImg(*Worker, Plain(2));
    EXPECT_EQ(web.size(), QSize(600, 200)); // the editor's width by 100, times the scale
    EXPECT_TRUE(AllPixels(web, PageBlue));
}

TEST_F(Snapshot, ADesktopComponentLeftOfThePageWidensThePicture)
{
    Make(MtDesktop, {200, 100}, Shape("A", 0, -50, 10, 80, 40, Red));
    TExportOptions o = Plain(1);
    o.IsIncludeOverBoundsComs = true;
    const QImage img = TExportBitmapUtil::SnapBitmapWithImg(*Worker, o);
    // The component spans x -50 to 30, so the picture gains 50 on the left: 50 + 200 = 250.
    // Picture x is page x plus 50, which puts probe 60 at page x 10, still on the component, and
    // probe 100 at page x 50, past its right edge.
    ASSERT_EQ(img.size(), QSize(250, 100));
    EXPECT_EQ(At(img, 5, 30), Red);       // the part beyond the page
    EXPECT_EQ(At(img, 60, 30), Red);      // the part on the page
    EXPECT_EQ(At(img, 100, 30), PageBlue); // the page, 50 to the right
    EXPECT_EQ(At(img, 5, 5), 0u);          // beside the page: nothing

    // Without over-bounds components the page keeps its size, the part on it painted.
    const QImage page = TExportBitmapUtil::SnapBitmapWithImg(*Worker, Plain(1));
    // With the page's own origin at the picture's left edge, what is left of the component covers
    // x 0 to 30, so x 10 is red and x 100 is bare page.
    ASSERT_EQ(page.size(), QSize(200, 100));
    EXPECT_EQ(At(page, 10, 30), Red);
    EXPECT_EQ(At(page, 100, 30), PageBlue);
}

TEST_F(Snapshot, AJpegPictureHasNoTransparentPixel)
{
    Make(MtBlank, {300, 200}, Shape("A", 0, 10, 10, 40, 40, Red) + Shape("B", 1, 100, 60, 40, 40, Blue), 0);
    TExportOptions o = Plain(1);
    // Transparency is asked for while the type is still PNG and therefore takes hold; the change
    // to JPEG afterwards has to cancel it. The page colour is 0 as well, so an opaque result must
    // come from the renderer's own fill.
    o.SetIsTransparentBackground(true);
    o.SetBitmapType(BtJPG);
    const QImage img = TExportBitmapUtil::SnapBitmapWithImg(*Worker, o).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(img.size(), QSize(130, 90)); // the components' area
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ASSERT_EQ(qAlpha(img.pixel(x, y)), 255) << x << "," << y;
    // The picture starts at the components' top left corner, 10,10, so this is page point 130,15:
    // right of A and above B. The uncovered area comes out white.
    EXPECT_EQ(img.pixel(120, 5), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(5, 5), Red);
}

TEST_F(Snapshot, ALongPageIsCappedAtSixThousandPixels)
{
    Make(MtMobile, {400, 8000}, QString());
    double used = 0;
    const QImage img = TExportBitmapUtil::SnapBitmapWithImg(*Worker, Plain(2), used);
    // At scale 2 the height would be 16000. The scale is lowered to 6000 / 8000 = 0.75, reported
    // through the last argument, and applied to the width too: 400 * 0.75 = 300.
    EXPECT_DOUBLE_EQ(used, 0.75);
    EXPECT_EQ(img.size(), QSize(300, 6000));
}

TEST_F(Snapshot, TheBorderIsDrawnAlongTheEdgeAtTheScale)
{
    Make(MtMobile, {40, 30}, QString(), 0xFFFFFFFF);
    TExportOptions o = Plain(2);
    o.IsIncludeBorderLine = true;
    const QImage img = TExportBitmapUtil::SnapBitmapWithImg(*Worker, o);
    ASSERT_EQ(img.size(), QSize(80, 60));
    // At scale 2 the border is two pixels thick. The points touch its outer and inner pixel at the
    // left, right, top and bottom edges; 2,2 below is the first pixel inside it and must be the
    // white page again.
    for (QPoint p : {QPoint(0, 0), QPoint(1, 1), QPoint(79, 30), QPoint(78, 59), QPoint(40, 0)})
        EXPECT_EQ(At(img, p.x(), p.y()), 0xFF303030u) << p.x() << "," << p.y();
    EXPECT_EQ(At(img, 2, 2), 0xFFFFFFFFu);
}

TEST_F(Snapshot, WebPictureCoversTheComponentsWithTheMargins)
{
    Make(MtWeb, {300, 200}, Shape("A", 0, 20, 30, 50, 90, Red));
    TExportOptions o = Plain(1);
    o.Margin = QMarginsF(0, 10, 0, 5);
    const QImage img = TExportBitmapUtil::SnapBitmapWithImg(*Worker, o);
    ASSERT_EQ(img.size(), QSize(300, 135)); // bottom 120 + 10 + 5
    EXPECT_EQ(At(img, 25, 45), Red);        // moved down by the top margin
    // The component's top edge lands at 30 + 10 = 40, so y 35 is still page colour although it
    // would lie on the component without the margin.
    EXPECT_EQ(At(img, 25, 35), PageBlue);
}

TEST_F(Snapshot, WithTheShellCommentsKeepTheirPlaceBetweenOtherComponents)
{
    // A red, then a green comment over it, then blue over the comment; the comment
    // reaches beyond the page's left edge, the blue one beyond its bottom.
    Make(MtMobile, {360, 640},
         Shape("A", 0, 10, 10, 100, 100, Red) + Shape("K", 1, -30, 50, 130, 100, Green, true)
             + Shape("B", 2, 90, 90, 100, 600, Blue),
         PageBlue, true);
    TExportOptions o = Plain(1);
    o.IsIncludeDeviceShell = true;
    o.IsIncludeOverBoundsCommentComs = true;
    const QImage img = TExportBitmapUtil::SnapBitmapWithImg(*Worker, o);
    img.save(QStringLiteral(ZV_BINARY_DIR "/export-shell-comments.png"));
    // The comment reaches 11 beyond the bezel's left edge: the picture grows by its 30 beyond the page.
    const QPointF c = Worker->Content()->scenePos() + QPointF(30, 0);
    const QSizeF shell = Worker->ShellSize();
    ASSERT_EQ(img.size(), QSize(int(shell.width()) + 30, int(shell.height())));
    // Takes page coordinates and gives the colour at that place in the picture. c is the page's
    // position in the scene plus the 30 by which the picture grew on the left, so page x -10 is
    // still a valid probe.
    auto at = [&](double x, double y) { return At(img, int(c.x() + x), int(c.y() + y)); };
    EXPECT_EQ(at(20, 20), Red);
    EXPECT_EQ(at(60, 60), Green);  // the comment over the red one
    // All three components overlap here. Painting the comments after the page in one go would give
    // green at this point, and painting them before it would give red at 60,60, so the two probes
    // together pin the stacking order.
    EXPECT_EQ(at(95, 95), Blue);   // the blue one over the comment
    EXPECT_EQ(at(-10, 60), Green); // the comment is painted beyond the page
    // The last row of the 640 high page. The blue component runs on to y 690, so the next probe,
    // at 641, would also be blue if it were not clipped.
    EXPECT_EQ(at(150, 639), Blue);
    EXPECT_NE(at(150, 641), Blue); // the page component is clipped to the page
}

TEST_F(Snapshot, HiddenHelpersAndSkippedCommentsAreNotPainted)
{
    Make(MtWeb, {300, 200},
         Shape("A", 0, 0, 0, 100, 100, Red) + Shape("K", 1, 0, 0, 50, 50, Green, true)
             + Shape("H", 2, 50, 50, 50, 50, Blue, false, QStringLiteral("HotSpot")));
    TExportOptions o = Plain(1);
    o.IsIncludeCommentComs = false;
    o.IsExportValidRect = false;
    const QImage img = TExportBitmapUtil::SnapBitmapWithImg(*Worker, o);
    // This point lies under the green comment and 75,75 under the hot spot, so red at both shows
    // that neither was painted over A.
    EXPECT_EQ(At(img, 10, 10), Red);
    EXPECT_EQ(At(img, 75, 75), Red);
    // Both components must be visible in the editor again once the picture is taken.
    EXPECT_TRUE(Com("K")->isVisible());
    EXPECT_TRUE(Com("H")->isVisible());
}

TEST_F(Snapshot, AfterAnySnapshotTheEditorIsAsTheUserLeftIt)
{
    Make(MtMobile, {360, 640},
         Shape("A", 0, 10, 10, 100, 100, Red) + Shape("K", 1, -30, 50, 130, 100, Green, true)
             + Shape("H", 2, 50, 50, 50, 50, Blue, false, QStringLiteral("HotSpot")),
         PageBlue, true);
    // The flags and opacities are set by hand, with a different opacity for each of two
    // components. A snapshot that reset opacity to 1 instead of putting back the earlier value
    // would change the state text.
    TZorvComponent *a = Com("A");
    Shell->Frame()->SetIsShowGrid(true);
    a->SetLinkFlagVisible(false);
    a->setOpacity(0.4);
    Com("K")->setOpacity(0.7);
    Com("H")->SetRemarkFlagVisible(false);
    // Describes the editor as text, one line for each item of the root group and one for the
    // frame, preview, clipping, page and background colour. Comparing strings makes a failure show
    // which value changed.
    auto state = [&] {
        QStringList s;
        for (TZorvComponent *c : Worker->RootGroup()->Items())
            s << QStringLiteral("%1 v%2 o%3 l%4 i%5 r%6")
                     .arg(c->ID())
                     .arg(c->isVisible())
                     .arg(c->opacity())
                     .arg(c->LinkFlagVisible())
                     .arg(c->InteractiveFlagVisible())
                     .arg(c->RemarkFlagVisible());
        s << QStringLiteral("grid %1 preview %2 clip %3 page %4 colour %5")
                 .arg(Shell->Frame()->IsShowGrid())
                 .arg(Worker->GetIsPreview())
                 .arg(Worker->Content()->flags().testFlag(QGraphicsItem::ItemClipsChildrenToShape))
                 .arg(Worker->CurrentPage() == Page)
                 .arg(Worker->Content()->BackgroundColor());
        return s.join('\n');
    };
    const QString before = state();
    TExportOptions o = Plain(1);
    o.IsIncludeDeviceShell = true;
    o.IsIncludeOverBoundsCommentComs = true;
    EXPECT_FALSE(TExportBitmapUtil::SnapBitmapWithImg(*Worker, o).isNull());
    EXPECT_EQ(state(), before);
    QPointF offset;
    o.SetIsTransparentBackground(true);
    EXPECT_FALSE(TExportBitmapUtil::SnapBitmapWithExport(*Worker, o, offset).isNull());
    EXPECT_EQ(state(), before);
    // Leaves through an exception, so the state must be restored on that path too; putting it back
    // only after a successful paint would fail the comparison below.
    o.Scale = 1e6; // no picture that large can be made
    EXPECT_ANY_THROW(TExportBitmapUtil::SnapBitmapWithExport(*Worker, o, offset));
    EXPECT_EQ(state(), before);
}

TEST_F(Snapshot, TheShotsShellKindAndStyleGiveTheFrameAndTheEditorKeepsItsOwn)
{
    Make(MtMobile, {360, 640}, Shape("A", 0, 10, 10, 100, 100, Red), PageBlue, true);
    TZorvShellFrame &f = *Shell->Frame();
    // Collects what a shot with another shell could disturb: the frame's kind, style and padding,
    // the shell's size, and the page's position, which moves if the padding does.
    auto editor = [&] {
        const TShellPadding p = f.FramePadding();
        return QStringLiteral("%1 %2 pad %3 %4 %5 %6 shell %7x%8 page at %9,%10")
            .arg(f.ShellOS())
            .arg(f.ShellDrawModel())
            .arg(p.Left)
            .arg(p.Top)
            .arg(p.Right)
            .arg(p.Bottom)
            .arg(Worker->ShellSize().width())
            .arg(Worker->ShellSize().height())
            .arg(Worker->Content()->scenePos().x())
            .arg(Worker->Content()->scenePos().y())
            .toStdString();
    };
    const std::string before = editor();
    TExportOptions o = Plain(1);
    o.IsIncludeDeviceShell = true;
    // The first shot uses the editor's own kind and style and serves as the reference for the
    // others.
    o.ShellOS = f.ShellOS();
    o.ShellDrawMode = f.ShellDrawModel();
    const QImage own = TExportBitmapUtil::SnapBitmapWithImg(*Worker, o);
    ASSERT_FALSE(own.isNull());
    struct Case
    {
        TShellOS OS;
        TShellDrawMode Mode;
    };
    // Starts with the reference, so each new picture is compared with it and with the earlier
    // cases. This works only while the editor's own kind and style are not among the three cases,
    // since an equal combination would give an equal picture.
    QList<QImage> seen{own};
    for (const Case &c : {Case{SoIOS, SmNormal}, Case{SoAndroid, SmNormal}, Case{SoIOS, SmWireframe}}) {
        TExportOptions other = o;
        other.ShellOS = c.OS;
        other.ShellDrawMode = c.Mode;
        const QImage img = TExportBitmapUtil::SnapBitmapWithImg(*Worker, other);
        ASSERT_FALSE(img.isNull()) << c.OS << c.Mode;
        img.save(QStringLiteral(ZV_BINARY_DIR "/export-shell-%1-%2.png").arg(c.OS).arg(c.Mode));
        for (const QImage &s : seen)
            EXPECT_NE(img, s) << c.OS << c.Mode; // another frame around the page
        seen << img;
        // The centre of the picture falls on the page, clear of the component, which ends at page
        // x 110. Whatever the frame, the page colour must show there.
        EXPECT_EQ(At(img, img.width() / 2, img.height() / 2), PageBlue) << c.OS << c.Mode;
        EXPECT_EQ(editor(), before) << c.OS << c.Mode;
        QPointF offset;
        EXPECT_FALSE(TExportBitmapUtil::SnapBitmapWithExport(*Worker, other, offset).isNull());
        EXPECT_EQ(editor(), before) << c.OS << c.Mode;
    }
    // Repeating the reference shot must give the identical picture, so the other shells left
    // nothing behind that affects later painting.
    EXPECT_EQ(TExportBitmapUtil::SnapBitmapWithImg(*Worker, o), own);
}

TEST_F(Snapshot, TheExportFormGivesTheOffsetOfThePictureOrigin)
{
    Make(MtBlank, {300, 200}, Shape("A", 0, 40, 30, 50, 20, Red) + Shape("B", 1, 100, 60, 10, 10, Blue));
    QPointF offset;
    TExportOptions o = Plain(2);
    const QImage img = TExportBitmapUtil::SnapBitmapWithExport(*Worker, o, offset);
    // The offset is in page units and is not multiplied by the scale, while the size is: the
    // components cover 40,30 to 110,70, and 70 by 40 at scale 2 gives 140 by 80.
    EXPECT_EQ(offset, QPointF(40, 30));
    ASSERT_EQ(img.size(), QSize(140, 80));
    EXPECT_EQ(At(img, 2, 2), Red);
    EXPECT_EQ(At(img, 135, 75), Blue);

    Worker.reset();
    Make(MtMobile, {100, 80}, Shape("A", 0, -20, 10, 40, 20, Red));
    o = Plain(1);
    o.IsIncludeOverBoundsComs = true;
    const QImage phone = TExportBitmapUtil::SnapBitmapWithExport(*Worker, o, offset);
    // The picture begins 20 left of the page, so the offset's x is negative and the width is 100 +
    // 20 = 120. Vertically it still begins at the page's top.
    EXPECT_EQ(offset, QPointF(-20, 10 * 0)); // y 0: the component lies below the top
    ASSERT_EQ(phone.size(), QSize(120, 80));
    EXPECT_EQ(At(phone, 2, 15), Red);
    EXPECT_EQ(At(phone, 60, 60), PageBlue);
}

TEST_F(Snapshot, OneComponentAndACommentsPictureWithItsPlace)
{
    Make(MtWeb, {300, 200}, Shape("A", 0, 20, 30, 50, 40, Red) + Shape("K", 1, 5, 6, 10, 10, Green, true));
    const QImage a = TExportBitmapUtil::SnapBitmap(Com("A"), 2);
    EXPECT_EQ(a.size(), QSize(100, 80));
    EXPECT_EQ(At(a, 50, 40), Red);
    // The function returns null for a component that is not a comment, so callers must test the
    // result before using it.
    EXPECT_EQ(TExportBitmapUtil::SnapComBmpData(Com("A"), 1), nullptr);
    auto k = TExportBitmapUtil::SnapComBmpData(Com("K"), 1);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->Point, QPointF(5, 6));
    EXPECT_EQ(At(k->Bitmap, 5, 5), Green);
    const QImage both = TExportBitmapUtil::SnapBitmap({Com("A"), Com("K")}, true);
    // The picture covers the union of both: x from 5 to 70 and y from 6 to 70, hence 65 by 64.
    EXPECT_EQ(both.size(), QSize(65, 64));
}

TEST_F(Snapshot, AComponentsPictureHoldsThePartsItDrawsWithItemsOfItsOwnButNotThePreviewsIndicator)
{
    Make(MtMobile, {360, 300}, QString(), 0xFFFFFFFF);
    // As the HTML package paints its pictures: in preview.
    Worker->SetIsPreview(true);
    // A drop-down's arrow is an item of its own on the drop-down's button.
    TZorvComponent *combo =
        Worker->RootGroup()->CreateNewCom(QStringLiteral("CompositeComboBox"), QPointF(20, 20), false, QString());
    ASSERT_NE(combo, nullptr);
    const QImage picture = TExportBitmapUtil::SnapBitmap(combo, 1).convertToFormat(QImage::Format_ARGB32);
    const QImage page = TExportBitmapUtil::SnapBitmapWithImg(*Worker, Plain()).convertToFormat(QImage::Format_ARGB32);
    // The arrow's grey, in the button at the right end, as the page shows it.
    const auto arrowPixels = [](const QImage &AImg, QRect AArea) {
        // Counts pixels whose red and blue both lie within 23 of 0x66, which takes in slightly
        // blended edge pixels. White page and fully transparent pixels fall outside the range.
        int n = 0;
        for (int y = AArea.top(); y <= AArea.bottom(); ++y)
            for (int x = AArea.left(); x <= AArea.right(); ++x)
                if (qAbs(qRed(AImg.pixel(x, y)) - 0x66) < 24 && qAbs(qBlue(AImg.pixel(x, y)) - 0x66) < 24)
                    ++n;
        return n;
    };
    // The last 24 pixels of the width, in the component's own coordinates. The component's picture
    // uses the area as it is; for the page picture it is shifted by 20,20, where the component was
    // placed.
    const QRect end(int(combo->Width()) - 24, 0, 24, int(combo->Height()));
    const int onPage = arrowPixels(page, end.translated(20, 20));
    // Without this lower bound the equality below would also hold if the arrow were absent from
    // both pictures.
    EXPECT_GT(onPage, 10);
    EXPECT_EQ(arrowPixels(picture, end), onPage);

    // A carousel's indicator in preview is drawn by whatever shows the picture (the HTML player
    // draws it over the pictures): the carousel's own picture leaves it out.
    auto *carousel = qobject_cast<TZorvImageCarousel *>(
        Worker->RootGroup()->CreateNewCom(QStringLiteral("ImageCarousel"), QPointF(0, 100), false, QString()));
    ASSERT_NE(carousel, nullptr);
    carousel->AddItem();
    carousel->AddItem();
    carousel->SetSelectedIndex(0);
    // Preview was already on when the carousel was created and filled, so it is left and entered
    // again before the indicator layer is expected to exist.
    Worker->SetIsPreview(false);
    Worker->SetIsPreview(true);
    ASSERT_NE(carousel->IndicatorLayer(), nullptr);
    // Gives an empty rectangle if there is no first dot, which the next check catches before its
    // centre is used as a probe.
    const QRectF dot = carousel->IndicatorGeometry().Dots.value(0);
    ASSERT_FALSE(dot.isEmpty());
    const QImage withLayer = TExportBitmapUtil::SnapBitmapWithImg(*Worker, Plain()).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(withLayer.pixel(dot.center().toPoint() + QPoint(0, 100)), 0xFFFFFFFF) << "the page shows the indicator";
    const QImage own = TExportBitmapUtil::SnapBitmap(carousel, 1).convertToFormat(QImage::Format_ARGB32);
    // The dot's centre is used without the shift of 100 needed on the page, as this picture starts
    // at the carousel's own corner. Alpha 0 means nothing at all was painted there.
    EXPECT_EQ(qAlpha(own.pixel(dot.center().toPoint())), 0) << "the carousel's picture has no indicator";
    Worker->SetIsPreview(false);
}

TEST_F(Snapshot, TheEditorsScreenshotsUseTheExportRenderer)
{
    Make(MtMobile, {40, 30}, QString(), 0xFFFFFFFF);
    // The exporter is global, so the previous one is kept and the slot emptied first; the shot
    // then depends on what ZvRegisterExport installs.
    IPageSnapshotExporter *old = SetPageSnapshotExporter(nullptr);
    ZvRegisterExport();
    const QImage shot = Worker->CreateScreenShotByScale(1, nullptr, true, false, true, false, true, false);
    // Restored before the first ASSERT, because a failing ASSERT returns from the test at once and
    // would leave the changed exporter in place for later tests.
    SetPageSnapshotExporter(old);
    ASSERT_EQ(shot.size(), QSize(40, 30));
    EXPECT_EQ(At(shot, 20, 0), 0xFF303030u); // the border only the export renderer draws
    EXPECT_EQ(At(shot, 0, 15), 0xFF303030u);
    EXPECT_EQ(At(shot, 20, 15), 0xFFFFFFFFu);
}
