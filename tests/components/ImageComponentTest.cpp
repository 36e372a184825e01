/*
 * Tests the image component from its fit arithmetic to its painted pixels. The first tests call
 * the free fit functions; the later ones create components through the global factory, under a
 * root group whose context records undo steps. Setting a URL brings a picture from the shared
 * ImageCache() into a component, and the tests follow it through XML, sizing commands, import and
 * painting. The fixture registers the component types before anything is created and keeps its
 * files in a temporary folder, while a fake dialog and an off-screen painter stand in for the user
 * interface.
 */
#include "ComTestSupport.h"

#include <components/UZorvComEditorHooks.h>
#include <components/UZorvComImage.h>
#include <components/UZorvImageCache.h>
#include <components/ZvComponentsRegistration.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/ZvValueForms.h>

#include <QFileInfo>

#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QPainter>
#include <QTemporaryDir>

#include <functional>

namespace {

using namespace comtest;

/** A context that also offers the editor hooks: it records undo steps and can take the last one back. */
class THooksContext : public TRecordingContext, public IComEditorHooks
{
public:
    // One recorded command. Com is a plain pointer, so a step can be undone only while its
    // component is alive.
    struct TStep
    {
        TZorvComponent *Com;
        QList<TUndoKeyValue> Old, New;
    };
    QList<TStep> Steps;
    int ToolbarRefreshes = 0;

    void AddPropertyUndoCommand(TZorvComponent *ACom, const QList<TUndoKeyValue> &AOld,
                                const QList<TUndoKeyValue> &ANew) override
    {
        // Stores the two lists and applies nothing; the component has to set the new values
        // itself.
        Steps.append({ACom, AOld, ANew});
    }
    // Accepts the proposed position unchanged, so no snapping affects the geometry in these tests.
    QPointF VerifyComPos(float AX, float AY, float, float) override { return {AX, AY}; }
    void RefreshAssistToolbar() override { ++ToolbarRefreshes; }
    // Writes the old values back by property name, in recorded order. At least one step must
    // exist, since takeLast needs a non-empty list, and the undone step no longer counts in
    // Steps.size().
    void UndoLast()
    {
        // Taken out by value, so anything recorded while the values are being restored cannot
        // disturb the list being walked.
        const TStep s = Steps.takeLast();
        for (const TUndoKeyValue &kv : s.Old)
            s.Com->SetComponentPropValue(kv.PropName, kv.Value);
    }
};

/** An import dialog answering with a fixed picture, or cancelling. */
class TFakeImportDialog : public IImportImageDialog
{
public:
    // While this is null the dialog counts as cancelled, and the result structure is left
    // untouched.
    QImage Bitmap;
    bool Keep = false;
    bool ShowImportImageDialog(bool, const QSizeF &, TImportImageResult &R) override
    {
        if (Bitmap.isNull())
            return false;
        R.Bitmap = Bitmap;
        R.FilePath = QStringLiteral("/picked.png");
        R.KeepPictureSize = Keep;
        return true;
    }
};

QImage Quadrants(int w, int h)
{
    // Left half red, right half blue; a picture whose halves tell which part shows.
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::red);
    QPainter p(&img);
    // The width is written as w - w / 2 so that an odd width leaves no gap: for w = 5, red keeps 2
    // columns and blue gets 3.
    p.fillRect(QRect(w / 2, 0, w - w / 2, h), Qt::blue);
    return img;
}

class ImageComponentTest : public CatalogueSuite
{
protected:
    QTemporaryDir Dir;
    THooksContext Hooks;
    // Declared after Hooks, whose address it is given, so it is also destroyed before Hooks.
    std::unique_ptr<TTestRootGroup> HookRoot;

    void SetUp() override
    {
        CatalogueSuite::SetUp();
        ZvRegisterComponents();
        HookRoot = std::make_unique<TTestRootGroup>(&Hooks);
        SetTempBaseDir(Dir.path());
    }
    void TearDown() override
    {
        SetTempBaseDir(QString());
        // The root group goes before the base suite's teardown, in the reverse order of SetUp.
        HookRoot.reset();
        CatalogueSuite::TearDown();
    }
    QString Save(const QString &name, const QImage &img)
    {
        const QString p = Dir.filePath(name);
        EXPECT_TRUE(img.save(p, "PNG"));
        return p;
    }
    // Without an argument the image goes under HookRoot, so its undo steps land in Hooks.
    // AfterConstruction is called by hand here, after the factory returns. The cast yields null if
    // the factory made another type. A test that deletes an image itself takes it out of the root
    // first.
    TZorvImage *NewImage(TZorvGroupBase *root = nullptr)
    {
        auto *c = GlobalFactory().CreateComponent(QStringLiteral("Image"), root ? root : HookRoot.get(), -1);
        c->AfterConstruction();
        return qobject_cast<TZorvImage *>(c);
    }
};

TEST(ImageFit, RectanglesForA100By50PictureIn200By200)
{
    const QRectF P(0, 0, 100, 50), T(0, 0, 200, 200);
    // Fit uses the smaller scale, min(200/100, 200/50) = 2, giving 200 x 100 with (200 - 100) / 2
    // = 50 above. Fill uses the larger one, 4, so 200 / 4 = 50 source columns show, starting at
    // (100 - 50) / 2 = 25. Center keeps the pixel size, with margins of 50 and 75. Tile reports
    // the first tile.
    struct Row
    {
        TImageFitMode Mode;
        QRectF Src, Dst;
    } rows[] = {
        {fmStretch, P, T},
        {fmFit, P, QRectF(0, 50, 200, 100)},
        {fmFill, QRectF(25, 0, 50, 50), T},
        {fmCenter, P, QRectF(50, 75, 100, 50)},
        {fmTile, P, QRectF(0, 0, 100, 50)},
    };
    for (const Row &r : rows)
    {
        const TImageFitRects got = ImageFitRects(r.Mode, P, T);
        EXPECT_EQ(got.Source, r.Src) << EnumToName(r.Mode).toStdString();
        EXPECT_EQ(got.Destination, r.Dst) << EnumToName(r.Mode).toStdString();
    }
    // A picture larger than the target keeps its pixel size: the middle shows.
    const TImageFitRects big = ImageFitRects(fmCenter, QRectF(0, 0, 400, 400), QRectF(0, 0, 100, 100));
    // The cut is centred: (400 - 100) / 2 = 150 pixels are dropped on each side.
    EXPECT_EQ(big.Source, QRectF(150, 150, 100, 100));
    EXPECT_EQ(big.Destination, QRectF(0, 0, 100, 100));
    // Empty pictures leave fit and fill alone.
    EXPECT_EQ(ImageFitRects(fmFit, QRectF(), T).Destination, T);
}

TEST(ImageFit, PixelsOfTheFitModes)
{
    const QImage pic = Quadrants(100, 50);
    const QSizeF T(200, 200);
    // fromRgba keeps the alpha value; building a QColor straight from the pixel would make it
    // opaque and spoil the transparency checks.
    auto at = [](const QImage &img, int x, int y) { return QColor::fromRgba(img.pixel(x, y)); };

    const QImage fit = ApplyImageFitMode(pic, fmFit, T);
    EXPECT_EQ(fit.size(), QSize(200, 200));
    // The fitted picture covers rows 50 to 149, so row 20 lies in the empty band. Its colour
    // boundary falls at x = 100.
    EXPECT_EQ(at(fit, 100, 20).alpha(), 0) << "transparent band above";
    EXPECT_EQ(at(fit, 50, 100), QColor(Qt::red));
    EXPECT_EQ(at(fit, 150, 100), QColor(Qt::blue));

    const QImage fill = ApplyImageFitMode(pic, fmFill, T);
    // The visible 50 source columns are 25 red and 25 blue. Enlarged four times they fill the
    // target up to its corners, again changing colour at x = 100.
    EXPECT_EQ(at(fill, 10, 10), QColor(Qt::red));
    EXPECT_EQ(at(fill, 190, 190), QColor(Qt::blue));

    const QImage center = ApplyImageFitMode(pic, fmCenter, T);
    // The centred picture covers x 50 to 149 and y 75 to 124. The four points test just outside
    // and just inside those limits.
    EXPECT_EQ(at(center, 49, 100).alpha(), 0);
    EXPECT_EQ(at(center, 51, 76), QColor(Qt::red));
    EXPECT_EQ(at(center, 149, 124), QColor(Qt::blue));
    EXPECT_EQ(at(center, 100, 126).alpha(), 0);

    // Two columns and four rows of tiles.
    const QImage tile = ApplyImageFitMode(pic, fmTile, T);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 2; ++col)
        {
            // Offsets 10 and 90 lie well within the red and blue halves of a 100-wide tile. The
            // last tile, row 3 and column 1, is read at (110, 175) and (190, 175).
            EXPECT_EQ(at(tile, col * 100 + 10, row * 50 + 25), QColor(Qt::red)) << row << "," << col;
            EXPECT_EQ(at(tile, col * 100 + 90, row * 50 + 25), QColor(Qt::blue)) << row << "," << col;
        }
}

TEST_F(ImageComponentTest, TheFactoryMakesImagesWithTheirDefaults)
{
    TZorvImage *img = NewImage();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->TypeID(), "Image");
    EXPECT_EQ(img->Width(), 150);
    EXPECT_EQ(img->Height(), 150);
    EXPECT_FALSE(img->BorderVisible());
    EXPECT_EQ(img->FitMode(), fmStretch);
    // Without a picture the import action is the one offered; the import test checks the longer
    // list that comes with a picture.
    EXPECT_EQ(img->GetKinds(), TZorvComAssistActionKinds{asImg});
}

TEST_F(ImageComponentTest, QuarterTurnsKeepTheCentre)
{
    TZorvImage *img = NewImage();
    img->SetXmlNode(img->GetXmlNode()); // a read element marks it initialised
    img->SetSize(QSizeF(200, 100));
    // This puts the centre at (200, 150). A quarter turn swaps the sides to 100 x 200, so the
    // corner moves to (200 - 50, 150 - 100) = (150, 50). A half turn leaves the box as it is.
    img->SetPoisition(100, 100);

    img->SetRotationAngle(TdNinety);
    EXPECT_EQ(QRectF(img->X(), img->Y(), img->Width(), img->Height()), QRectF(150, 50, 100, 200));
    img->SetRotationAngle(TdOneHundredEighty);
    EXPECT_EQ(QRectF(img->X(), img->Y(), img->Width(), img->Height()), QRectF(100, 100, 200, 100));
    img->SetRotationAngle(TdZero); // a half turn
    EXPECT_EQ(QRectF(img->X(), img->Y(), img->Width(), img->Height()), QRectF(100, 100, 200, 100));

    img->SetRotationAngle(TdTwoHundredSeventy);
    // One more quarter from 270 degrees wraps round to zero. The command takes the step from the
    // current angle, so the value passed is empty.
    img->SetValue(asRotation, QVariant());
    EXPECT_EQ(img->RotationAngle(), TdZero);
    ASSERT_FALSE(Hooks.Steps.isEmpty());
    EXPECT_EQ(Hooks.Steps.last().New.first().PropName, "RotationAngle");
}

TEST_F(ImageComponentTest, IdenticalPicturesShareOneEntryAndReleaseOnce)
{
    const QString a = Save("a.png", Quadrants(20, 10));
    ASSERT_TRUE(QFile::copy(a, Dir.filePath("b.png")));
    TZorvImage *one = NewImage();
    TZorvImage *two = NewImage();
    one->SetURL(a);
    two->SetURL(Dir.filePath("b.png"));
    ASSERT_NE(one->SourceBmp2(), nullptr);
    EXPECT_EQ(one->SourceBmp2(), two->SourceBmp2());
    // Kept so the count can still be asked for after the components let go. Once the last
    // reference is returned it serves as a lookup key and must not be dereferenced.
    const QImage *shared = one->SourceBmp2();
    EXPECT_EQ(ImageCache().RefCountOf(shared), 2);

    // Leaving the page, then being freed, gives back exactly one reference.
    two->DoComponentRemovedUINotification();
    // Taken out of the group before the delete, so the group is not left holding a dead item.
    HookRoot->RemoveItem(two);
    delete two;
    EXPECT_EQ(ImageCache().RefCountOf(shared), 1);
    one->SetURL(QString());
    EXPECT_EQ(ImageCache().RefCountOf(shared), 0);
}

TEST_F(ImageComponentTest, XmlValuesAndTheirForms)
{
    const QString p = Save("pic.png", Quadrants(40, 20));
    TZorvImage *img = NewImage();
    img->SetURL(p);
    img->SetFitMode(fmFit);
    img->SetFlipVertical(true);
    img->SetShapeType(SbEllipse);
    img->SetRotationAngle(TdNinety);
    pugi::xml_node node = img->GetXmlNode();
    // pugixml nodes are handles, so the edit made through props further down changes the tree that
    // node refers to, even though props is const.
    const pugi::xml_node props = node.child("controlProperties");
    // The fit mode is stored as a number, while the angle and the shape are stored by enumerator
    // name and flags as "True". Changing any of these forms would break pages already saved.
    EXPECT_STREQ(props.child_value("fitMode"), "0");
    EXPECT_STREQ(props.child_value("rotationAngle"), "TdNinety");
    EXPECT_STREQ(props.child_value("clipShapeType"), "SbEllipse");
    EXPECT_STREQ(props.child_value("FlipVertical"), "True");
    EXPECT_EQ(QString::fromUtf8(props.child_value("URL")), p);

    // A stored border comes back with the other values.
    props.child("basic").attribute("borderVisible").set_value("True");
    TZorvImage *copy = NewImage();
    copy->SetXmlNode(node);
    EXPECT_TRUE(copy->BorderVisible());
    EXPECT_EQ(copy->FitMode(), fmFit);
    EXPECT_EQ(copy->ShapeType(), SbEllipse);
    EXPECT_EQ(copy->RotationAngle(), TdNinety);
    EXPECT_TRUE(copy->FlipVertical());
    // The same address shows that reading the element fetched the picture from the cache instead
    // of making a second copy.
    EXPECT_EQ(copy->SourceBmp2(), img->SourceBmp2());

    // Missing elements take their reading defaults.
    pugi::xml_document bare;
    pugi::xml_node c = bare.append_child("control");
    c.append_attribute("controlTypeID") = "Image";
    TZorvImage *fresh = NewImage();
    fresh->SetXmlNode(c);
    EXPECT_EQ(fresh->FitMode(), fmStretch);
    // A newly made image does show its caption, as the placeholder test relies on, so this false
    // comes from reading the element and not from construction.
    EXPECT_FALSE(fresh->ShowText());
    EXPECT_TRUE(fresh->RadiusIsPercent());
}

TEST_F(ImageComponentTest, TheBorderIsOnOnlyWhereTheElementSaysSo)
{
    // The element of an image with its border on, edited per row.
    TZorvImage *source = NewImage();
    source->SetBorderVisible(true);
    const pugi::xml_node written = source->GetXmlNode();
    // The rows start from this attribute. If it were missing, set_value would change nothing and
    // the rows would test something else, so the test stops here.
    ASSERT_STREQ(written.child("controlProperties").child("basic").attribute("borderVisible").value(), "True");

    struct Row
    {
        const char *Name;
        // Receives the "basic" node of the row's own copy; rows that remove more climb from it to
        // its parents.
        std::function<void(pugi::xml_node)> Edit;
        bool On;
    } rows[] = {
        {"as written", [](pugi::xml_node) {}, true},
        {"True in any case", [](pugi::xml_node b) { b.attribute("borderVisible").set_value("true"); }, true},
        {"False", [](pugi::xml_node b) { b.attribute("borderVisible").set_value("False"); }, false},
        {"unreadable", [](pugi::xml_node b) { b.attribute("borderVisible").set_value("yes"); }, false},
        {"no value", [](pugi::xml_node b) { b.remove_attribute("borderVisible"); }, false},
        {"no basic values", [](pugi::xml_node b) { b.parent().remove_child(b); }, false},
        {"no properties at all", [](pugi::xml_node b) { b.parent().parent().remove_child(b.parent()); }, false},
    };
    for (const Row &row : rows) {
        pugi::xml_document doc;
        // append_copy duplicates the whole element, so one row's edit reaches neither the next row
        // nor the source image.
        pugi::xml_node node = doc.append_copy(written);
        row.Edit(node.child("controlProperties").child("basic"));
        // Read into an image whose border is on, and into one whose border is off.
        for (const bool before : {true, false}) {
            TZorvImage *img = NewImage();
            // Starting from on would expose a reader that leaves the old value when the attribute
            // is absent; starting from off would expose one that ignores a stored "True".
            img->SetBorderVisible(before);
            img->SetXmlNode(node);
            EXPECT_EQ(img->BorderVisible(), row.On) << row.Name << ", border on before: " << before;
        }
    }
}

TEST_F(ImageComponentTest, AMissingPictureKeepsItsReferenceThroughASave)
{
    const QString gone = Dir.filePath("gone.png");
    TZorvImage *img = NewImage();
    img->SetURL(gone);
    EXPECT_EQ(img->SourceBmp2(), nullptr);
    // The name survives although nothing could be loaded, so saving a page does not lose the link
    // to a picture that is absent at the moment.
    EXPECT_EQ(QString::fromUtf8(img->GetXmlNode().child("controlProperties").child_value("URL")), gone);

    QFile junk(Dir.filePath("junk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    // This file exists but cannot be decoded; the name is kept here too, and there is nothing to
    // draw.
    img->SetURL(junk.fileName());
    EXPECT_EQ(img->URL(), junk.fileName());
    EXPECT_TRUE(img->DrawingBmp().isNull());
}

TEST_F(ImageComponentTest, ARelativePictureNameInAPageReadsNothingFromTheWorkingFolder)
{
    Save("x.png", Quadrants(4, 4));
    ASSERT_TRUE(QDir(Dir.path()).mkpath("a/b"));
    pugi::xml_document page;
    pugi::xml_node c = page.append_child("control");
    c.append_attribute("controlTypeID") = "Image";
    // Written by hand, because the name must reach the component as stored page data and not
    // through SetURL.
    c.append_child("controlProperties").append_child("URL").text().set("../../x.png");
    const QString oldCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Dir.filePath("a/b")));
    TZorvImage *img = NewImage();
    img->SetXmlNode(c);
    // Restored before the checks and before the fixture removes its folder, which contains the
    // current one.
    QDir::setCurrent(oldCurrent);
    EXPECT_EQ(img->SourceBmp2(), nullptr);
    EXPECT_EQ(img->URL(), QStringLiteral("../../x.png")) << "kept for the next save";
}

TEST_F(ImageComponentTest, SizingCommandsRecordOneStepAndUndo)
{
    TZorvImage *img = NewImage();
    img->FitToWidth(); // without a picture: nothing
    EXPECT_TRUE(Hooks.Steps.isEmpty());

    img->SetURL(Save("w.png", Quadrants(100, 50)));
    img->SetSize(QSizeF(200, 200));
    // The width of 200 stays and the height follows the picture: 200 * 50 / 100 = 100. The single
    // step counted below also shows that SetURL and SetSize recorded none.
    img->FitToWidth();
    EXPECT_EQ(img->Height(), 100);
    ASSERT_EQ(Hooks.Steps.size(), 1);
    Hooks.UndoLast();
    EXPECT_EQ(img->Height(), 200);

    // After the undo the box is 200 x 200 again, so keeping the height gives a width of 200 * 100
    // / 50 = 400.
    img->FitToHeight();
    EXPECT_EQ(img->Width(), 400);
    img->ActualSize();
    EXPECT_EQ(QSizeF(img->Width(), img->Height()), QSizeF(100, 50));
    // The undone step was taken off the list, which leaves FitToHeight and ActualSize. The latter
    // changed both sides, hence two old values.
    ASSERT_EQ(Hooks.Steps.size(), 2);
    EXPECT_EQ(Hooks.Steps.last().Old.size(), 2);
}

TEST_F(ImageComponentTest, ImportSavesANewPngAndRecordsWhatChanged)
{
    TFakeImportDialog dialog;
    TZorvServices::RegisterService(&dialog);
    TZorvImage *img = NewImage();

    img->LoadImage(); // cancelled
    EXPECT_TRUE(Hooks.Steps.isEmpty());

    dialog.Bitmap = Quadrants(30, 20);
    // Keeping the picture size makes the component take 30 x 20, so Width and Height join URL in
    // the same step.
    dialog.Keep = true;
    img->LoadImage();
    // The service is registered by the address of a local object. It is removed before the first
    // ASSERT, whose early return would otherwise leave that address registered.
    TZorvServices::UnRegisterService(&dialog);

    ASSERT_NE(img->SourceBmp2(), nullptr);
    // The component stores the name of its own saved copy, not the "/picked.png" the dialog
    // reported.
    EXPECT_TRUE(img->URL().startsWith(GetAppTempDir()));
    EXPECT_TRUE(img->URL().endsWith(".png"));
    EXPECT_EQ(QFileInfo(img->URL()).completeBaseName().size(), 36);
    EXPECT_EQ(QSizeF(img->Width(), img->Height()), QSizeF(30, 20));
    ASSERT_EQ(Hooks.Steps.size(), 1);
    QStringList names;
    for (const TUndoKeyValue &kv : Hooks.Steps[0].New)
        names << kv.PropName;
    EXPECT_EQ(names, QStringList({"URL", "Width", "Height"}));
    EXPECT_EQ(img->GetKinds(), (TZorvComAssistActionKinds{asCrop, asBreak, asImg, asRotation, asHFlip, asVFlip}));
}

// Finds the lowest lightness in a rectangle, so a test can look for a thin line or text without
// knowing its exact pixels. Both bounds are inclusive, as QRect::right() is left + width - 1. The
// rectangle must lie inside the image; an empty one gives 255.
int Darkest(const QImage &img, const QRect &r)
{
    int darkest = 255;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            darkest = std::min(darkest, QColor(img.pixel(x, y)).lightness());
    return darkest;
}

// Paints a component directly, without a scene or view, onto opaque white with a 10-pixel margin.
// A point (x, y) of the component is therefore read at (10 + x, 10 + y), and what it leaves
// unpainted stays white.
QImage Render(TZorvComponent *com, const QString &png)
{
    QImage out(int(com->Width()) + 20, int(com->Height()) + 20, QImage::Format_ARGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.translate(10, 10);
    com->paint(&p, nullptr, nullptr);
    // The painter has to finish before the image is saved and handed back.
    p.end();
    if (!png.isEmpty())
        out.save(png);
    return out;
}

TEST_F(ImageComponentTest, PlaceholderAndClippedPictureLookRight)
{
    TZorvImage *img = NewImage();
    img->SetSize(QSizeF(160, 100));
    img->SetCaption("Logo");
    img->SetColor(0xFFEEEEEE);
    const QImage empty = Render(img, qEnvironmentVariable("ZV_SHOT_DIR").isEmpty()
                                        ? QString()
                                        : qEnvironmentVariable("ZV_SHOT_DIR") + "/image-placeholder.png");
    // The label is white in the middle; the cross runs through the corners.
    EXPECT_LT(Darkest(empty, QRect(10 + 70, 10 + 45, 20, 10)), 80) << "caption text is black";
    // This point is 15 left of and 10 above the centre: still on the label but clear of the
    // letters.
    EXPECT_EQ(QColor(empty.pixel(10 + 80 - 15, 10 + 50 - 10)), QColor(Qt::white));
    // The diagonal of a 160 x 100 box passes x = 20 at y = 20 * 100 / 160 = 12.5, within the rows
    // 10 to 17 read here. Rows 30 to 37, read next, miss both diagonals and show the plain fill.
    EXPECT_LT(Darkest(empty, QRect(10 + 20, 10 + 10, 1, 8)), 225) << "the cross";
    EXPECT_EQ(Darkest(empty, QRect(10 + 20, 10 + 30, 1, 8)), QColor(0xEE, 0xEE, 0xEE).lightness()) << "fill";

    img->SetShowText(false);
    const QImage bare = Render(img, QString());
    // With the text off the white label goes as well, so the same point is no longer white.
    EXPECT_NE(QColor(bare.pixel(10 + 80 - 15, 10 + 50 - 10)), QColor(Qt::white));

    img->SetURL(Save("c.png", Quadrants(160, 100)));
    img->SetShapeType(SbEllipse);
    const QImage clipped = Render(img, qEnvironmentVariable("ZV_SHOT_DIR").isEmpty()
                                          ? QString()
                                          : qEnvironmentVariable("ZV_SHOT_DIR") + "/image-ellipse.png");
    EXPECT_EQ(QColor(clipped.pixel(10 + 2, 10 + 2)), QColor(Qt::white)) << "corner outside the ellipse";
    EXPECT_EQ(QColor(clipped.pixel(10 + 40, 10 + 50)), QColor(Qt::red));
    EXPECT_EQ(QColor(clipped.pixel(10 + 120, 10 + 50)), QColor(Qt::blue));

    img->SetShapeType(SbRectangle);
    img->SetFlipHorizontal(true);
    // A half turn keeps the 160 x 100 box, so the sample points used above still hold.
    img->SetRotationAngle(TdOneHundredEighty);
    const QImage turned = Render(img, QString());
    // Mirrored, then turned by half: red back on the left.
    EXPECT_EQ(QColor(turned.pixel(10 + 40, 10 + 50)), QColor(Qt::red));
}

TEST_F(ImageComponentTest, AReadBorderIsDrawnRoundThePicture)
{
    const QString shots = qEnvironmentVariable("ZV_SHOT_DIR");
    const QString pic = Save("border.png", Quadrants(160, 100));
    for (const TShapeType shape : {SbRectangle, SbEllipse}) {
        for (const bool on : {true, false}) {
            TZorvImage *img = NewImage();
            img->SetSize(QSizeF(160, 100));
            img->SetURL(pic);
            img->SetShapeType(shape);
            // Green occurs neither in the picture nor on the white background, so a green edge
            // pixel can come only from the border.
            img->SetBorderColor(0xFF00C000);
            img->SetBorderVisible(on);
            // A second image is filled from the first one's element and rendered, so shape, colour
            // and border must survive both writing and reading.
            TZorvImage *read = NewImage();
            read->SetXmlNode(img->GetXmlNode());
            ASSERT_EQ(read->BorderVisible(), on);
            const QImage shot =
                Render(read, shots.isEmpty() ? QString()
                                             : QStringLiteral("%1/image-border-%2-%3.png")
                                                   .arg(shots, shape == SbRectangle ? "rect" : "ellipse",
                                                        on ? "on" : "off"));
            // The 1-unit stroke lies on the edge pixels, a little smoothed.
            const auto green = [](const QColor &c) { return c.green() > 0xA0 && c.red() < 0x20 && c.blue() < 0x20; };
            // The left and right ends of the middle row: the edge of both outlines.
            const QColor left = shot.pixel(10 + 0, 10 + 50), right = shot.pixel(10 + 159, 10 + 50);
            // The green test leaves room for smoothing: the full border colour has a green part of
            // 0xC0, and anything above 0xA0 passes. Without a border the edge pixels must match
            // the picture exactly.
            if (on) {
                EXPECT_TRUE(green(left)) << int(shape) << " " << left.name().toStdString();
                EXPECT_TRUE(green(right)) << int(shape) << " " << right.name().toStdString();
            } else {
                EXPECT_EQ(left, QColor(Qt::red)) << int(shape);
                EXPECT_EQ(right, QColor(Qt::blue)) << int(shape);
            }
            // The picture inside is untouched.
            EXPECT_EQ(QColor(shot.pixel(10 + 40, 10 + 50)), QColor(Qt::red));
            EXPECT_EQ(QColor(shot.pixel(10 + 120, 10 + 50)), QColor(Qt::blue));
            if (shape == SbRectangle && on) {
                // Column 80 is the middle of the width; rows 0 and 99 are the first and last of
                // the 100 rows.
                EXPECT_TRUE(green(shot.pixel(10 + 80, 10 + 0))) << "top edge";
                EXPECT_TRUE(green(shot.pixel(10 + 80, 10 + 99))) << "bottom edge";
            }
        }
    }
}

} // namespace
