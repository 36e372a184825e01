/*
 * Cuts up an image component, either by breaking it at a point into two or four images or by
 * cropping, cloning or copying a rectangle of it. The direct functions are tried first, then the
 * overlay tool with its toolbars, fed with events and forwarded clicks and keys. The fixture's
 * image is 200 x 100 page units over a 400 x 200 bitmap, so one unit is two pixels, and a piece's
 * colour tells where it was cut from. Crop size and break mode live in the application options, so
 * a test that sets them puts the old values back.
 */
#include "TestSupport.h"
#include "SheetHeaderStub.h"
#include "ScopedMessageTexts.h"
#include "PageWorkerFixture.h"

#include <components/UZorvComImage.h>
#include <components/UZorvGroup.h>
#include <document/UComSheetPacker.h>
#include <document/UZorvPageWorkerCopyHelper.h>
#include <editor/UCropFrame.h>
#include <editor/UCropTool.h>
#include <editor/UCropToolbars.h>
#include <controls/VaskControls.h>
#include <editor/UImageCropBreak.h>
#include <editor/UUndo.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvaneOptions.h>

#include <foundation/UMessageTable.h>

#include <QApplication>
#include <QLabel>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// A 400 x 200 picture in four colours meeting at the pixel (100, 60).
const QColor TL(Qt::red), TR(Qt::green), BL(Qt::blue), BR(Qt::yellow);

QImage FourColours()
{
    // A new QImage has undefined pixels, so the four rectangles must cover it completely: 100 +
    // 300 columns and 60 + 140 rows.
    QImage img(400, 200, QImage::Format_ARGB32);
    QPainter p(&img);
    p.fillRect(0, 0, 100, 60, TL);
    p.fillRect(100, 0, 300, 60, TR);
    p.fillRect(0, 60, 100, 140, BL);
    p.fillRect(100, 60, 300, 140, BR);
    return img;
}

/** Whether every pixel of AImg has the colour AColour. */
bool AllOf(const QImage &AImg, const QColor &AColour)
{
    // QColor::rgb reports full opacity, so transparency plays no part in the comparison. An empty
    // image passes, which is why callers check the size as well.
    for (int y = 0; y < AImg.height(); ++y)
        for (int x = 0; x < AImg.width(); ++x)
            if (AImg.pixelColor(x, y).rgb() != AColour.rgb())
                return false;
    return true;
}

class ImageCropBreak : public PageWorkerFixture
{
protected:
    ImageCropBreak() : PageWorkerFixture(QSize(1000, 800)) {}
    QTemporaryDir Dir;
    TZorvImage *Img = nullptr;

    void SetUp() override
    {
        PageWorkerFixture::SetUp();
        // Set before the page is loaded, so temporary files land in the test's own directory,
        // which is deleted with the fixture.
        SetTempBaseDir(Dir.path());
        LoadWith(R"(<control controlID="I" controlTypeID="Image" zOrder="0" x="10" y="20" w="200" h="100"/>)");
        Img = qobject_cast<TZorvImage *>(Worker->RootGroup()->Items().value(0));
        ASSERT_NE(Img, nullptr);
        const QString p = Dir.filePath("four.png");
        ASSERT_TRUE(FourColours().save(p, "PNG"));
        Img->SetURL(p);
        // The tests read and cut the source bitmap at once, so it has to be loaded by the time
        // SetURL returns.
        ASSERT_NE(Img->SourceBmp2(), nullptr);
    }
    void TearDown() override
    {
        // The page and its components go while the temporary base still points to the directory
        // they worked with; the setting is reset after that.
        PageWorkerFixture::TearDown();
        SetTempBaseDir(QString());
    }
    QList<TZorvImage *> Images() const
    {
        // Follows the item order of the root group. Tests rely on it when they take the first
        // image as the original and the second as its clone.
        QList<TZorvImage *> r;
        for (TZorvComponent *c : Worker->RootGroup()->Items())
            if (auto *i = qobject_cast<TZorvImage *>(c))
                r << i;
        return r;
    }
    // Counts the undo steps of the current page; tests compare it with an earlier count instead of
    // a fixed number.
    int Steps() const { return Worker->UndoManager()->CurrentPage()->Count(); }
};

TEST_F(ImageCropBreak, BreakingBothWaysCutsAtThePixelAndUndoesInOneStep)
{
    const int before = Steps();
    // The point is given in scene coordinates. Local (50, 30) is the pixel (100, 60), where the
    // four colours meet, so a cut one pixel off would leave a second colour in some piece.
    ASSERT_TRUE(BreakImage(*Worker, Img, Img->mapToScene(QPointF(50, 30)), BmVH));
    const QList<TZorvImage *> pieces = Images();
    ASSERT_EQ(pieces.size(), 4);
    struct TWant
    {
        QRectF Bounds;
        QSize Pixels;
        QColor Colour;
    };
    // The pieces come row by row. With the image at (10, 20), the right column starts at 10 + 50 =
    // 60 with width 200 - 50 = 150, and the lower row at 20 + 30 = 50 with height 100 - 30 = 70.
    const TWant want[] = {{QRectF(10, 20, 50, 30), QSize(100, 60), TL},
                          {QRectF(60, 20, 150, 30), QSize(300, 60), TR},
                          {QRectF(10, 50, 50, 70), QSize(100, 140), BL},
                          {QRectF(60, 50, 150, 70), QSize(300, 140), BR}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        TZorvImage *p = pieces[i];
        EXPECT_EQ(QRectF(p->X(), p->Y(), p->Width(), p->Height()), want[i].Bounds);
        ASSERT_NE(p->SourceBmp2(), nullptr);
        EXPECT_EQ(p->SourceBmp2()->size(), want[i].Pixels);
        EXPECT_TRUE(AllOf(*p->SourceBmp2(), want[i].Colour));
        // The pieces are new components. The ID of the broken image must stay free, because undo
        // brings it back under that ID.
        EXPECT_NE(p->ID(), QStringLiteral("I"));
    }
    EXPECT_EQ(Worker->ActiveGroup()->SelItems().size(), 4);
    // Removing one image and adding four has to count as one step, so a single undo brings the
    // original back.
    EXPECT_EQ(Steps(), before + 1);

    Worker->UndoManager()->Undo();
    const QList<TZorvImage *> back = Images();
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0]->ID(), QStringLiteral("I"));
    EXPECT_EQ(QRectF(back[0]->X(), back[0]->Y(), back[0]->Width(), back[0]->Height()), QRectF(10, 20, 200, 100));
}

TEST_F(ImageCropBreak, APointOutsideInOneDirectionCutsOnlyTheOther)
{
    struct TCase
    {
        QPointF Local;
        TBreakMode Mode;
        int Pieces;
    };
    // The image is 200 x 100, so x = 250 and y = 130 lie outside. A direction whose coordinate is
    // outside drops out, and a mode left with no direction cuts nothing.
    const TCase cases[] = {{{50, 130}, BmVH, 2},  // y outside: left and right
                           {{250, 30}, BmVH, 2},  // x outside: above and below
                           {{250, 130}, BmVH, 0}, // outside both ways: nothing
                           {{250, 30}, BmH, 0},
                           {{50, 130}, BmV, 0}};
    for (const TCase &c : cases)
    {
        // Packs the point into one number for the trace: (50, 130) reads as 50130.
        SCOPED_TRACE(c.Local.x() * 1000 + c.Local.y());
        // The calls stay paired: this ends the set-up made by the framework or by the previous
        // round, and the framework's own TearDown ends the last one.
        TearDown(); // a fresh page and image for each case
        SetUp();
        const bool done = BreakImage(*Worker, Img, Img->mapToScene(c.Local), c.Mode);
        EXPECT_EQ(done, c.Pieces > 0);
        // A refused break leaves the one original image in place.
        EXPECT_EQ(Images().size(), c.Pieces > 0 ? c.Pieces : 1);
        // The test itself selects nothing, so it is the refused break that leaves the image
        // selected.
        if (c.Pieces == 0)
            EXPECT_EQ(Worker->ActiveGroup()->SelItems(), QList<TZorvComponent *>({Img}));
    }
}

TEST_F(ImageCropBreak, CropIsOnePropertyStepCloneOneAddStepCopyNone)
{
    // Page units (50, 30)..(150, 100): the pixels (100, 60)..(300, 200), all bottom-right.
    const QRectF part(Img->mapToScene(QPointF(50, 30)), QSizeF(100, 70));
    const int before = Steps();
    const bool wasModified = Page->IsModified();

    // The header context is passed for the copy alone, which builds a sheet for the clipboard;
    // clone and crop work on the page and are called without it.
    TSheetHeaderStub ctx(MtWeb, QSizeF(800, 600));
    ASSERT_TRUE(CropImage(*Worker, Img, part, TCropMode::Copy, &ctx));
    // A copy must leave the page untouched: no step, no new image and an unchanged modified flag.
    EXPECT_EQ(Steps(), before);
    EXPECT_EQ(Images().size(), 1);
    EXPECT_EQ(Page->IsModified(), wasModified);
    const QString sheet = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(TCopyHelper::IsCopySheet(sheet));
    EXPECT_TRUE(sheet.contains(QStringLiteral("controlTypeID=\"Image\"")));
    QGuiApplication::clipboard()->clear();

    ASSERT_TRUE(CropImage(*Worker, Img, part, TCropMode::Clone));
    EXPECT_EQ(Steps(), before + 1);
    ASSERT_EQ(Images().size(), 2);
    TZorvImage *clone = Images()[1];
    // The clone lies exactly over the part it shows: 10 + 50 = 60 and 20 + 30 = 50. Its bitmap has
    // 100 x 70 units at two pixels each, so 200 x 140.
    EXPECT_EQ(QRectF(clone->X(), clone->Y(), clone->Width(), clone->Height()), QRectF(60, 50, 100, 70));
    EXPECT_EQ(clone->SourceBmp2()->size(), QSize(200, 140));
    EXPECT_TRUE(AllOf(*clone->SourceBmp2(), BR));

    // Crop comes last because it changes Img itself; until then the rectangle worked out at the
    // start still fits the image.
    ASSERT_TRUE(CropImage(*Worker, Img, part, TCropMode::Crop));
    EXPECT_EQ(Steps(), before + 2);
    EXPECT_EQ(QRectF(Img->X(), Img->Y(), Img->Width(), Img->Height()), QRectF(60, 50, 100, 70));
    EXPECT_TRUE(AllOf(*Img->SourceBmp2(), BR));
    // Takes back the crop step alone. The bitmap must return to its full 400 x 200 along with the
    // bounds, or the cropped-off pixels would be lost.
    Worker->UndoManager()->Undo();
    EXPECT_EQ(QRectF(Img->X(), Img->Y(), Img->Width(), Img->Height()), QRectF(10, 20, 200, 100));
    EXPECT_EQ(Img->SourceBmp2()->size(), QSize(400, 200));

    // A rectangle that misses the image does nothing.
    EXPECT_FALSE(CropImage(*Worker, Img, QRectF(Img->mapToScene(QPointF(300, 300)), QSizeF(10, 10)), TCropMode::Crop));
}

TEST_F(ImageCropBreak, TheToolsRememberTheCropSizeAndTheBreakMode)
{
    TAppOption *o = GetAppOption();
    const QSize oldSize = o->CropSize;
    const int oldMode = o->ClipImageBreakMode;

    o->CropSize = QSize(100, 100);
    // The remembered size is in page units and the rectangle in screen pixels: 100 at zoom 2 gives
    // 200. The corner drops its fraction, so (40.7, 60.2) becomes (40, 60).
    EXPECT_EQ(StartCropRect(QPointF(40.7, 60.2), 2.0), QRectF(40, 60, 200, 200));
    // Cancel remembers nothing and selects the image again.
    EXPECT_FALSE(RunCropCommand(*Worker, Img, QRectF(Img->mapToScene(QPointF(0, 0)), QSizeF(50, 50)), 2.0,
                                TCropMode::Cancel));
    EXPECT_EQ(o->CropSize, QSize(100, 100));
    EXPECT_EQ(Worker->ActiveGroup()->SelItems(), QList<TZorvComponent *>({Img}));
    // 51 x 41 screen pixels at zoom 2: 25.5 and 20.5 round to even.
    EXPECT_TRUE(RunCropCommand(*Worker, Img, QRectF(Img->mapToScene(QPointF(0, 0)), QSizeF(51, 41)), 2.0,
                               TCropMode::Crop));
    EXPECT_EQ(o->CropSize, QSize(26, 20));

    for (TBreakMode m : {BmV, BmH, BmVH})
    {
        RememberBreakMode(m);
        EXPECT_EQ(RememberedBreakMode(), m);
    }
    // The loop ended on BmVH, and that is still what is read back after a cancel.
    RememberBreakMode(BmCancel);
    EXPECT_EQ(RememberedBreakMode(), BmVH);
    // Written past RememberBreakMode, as a stored option could be. A number that is none of the
    // modes reads as BmVH.
    o->ClipImageBreakMode = 7;
    EXPECT_EQ(RememberedBreakMode(), BmVH);

    o->CropSize = oldSize;
    o->ClipImageBreakMode = oldMode;
}

TEST_F(ImageCropBreak, TheToolsWorkOnTheSelectedImageThroughTheView)
{
    TAppOption *o = GetAppOption();
    const QSize oldSize = o->CropSize;
    const int oldMode = o->ClipImageBreakMode;
    o->CropSize = QSize(100, 100);
    o->ClipImageBreakMode = BmVH;
    // The view itself stands in for the program window, so window coordinates here are those of
    // the worker widget.
    QWidget *win = Worker.get();
    // Goes from image to scene to viewport to window. It captures by reference, so it follows Img
    // when that is assigned again.
    const auto toWindow = [&](QPointF local) {
        return QPointF(Worker->viewport()->mapTo(win, Worker->mapFromScene(Img->mapToScene(local))));
    };

    // The tools work on the selected image, so each start needs a selection first. Starting one
    // clears the selection, which is why later starts select again.
    EXPECT_FALSE(StartCrop(*Worker, win)); // nothing selected
    Worker->ActiveGroup()->SelOneItem(Img);
    ASSERT_TRUE(StartBreak(*Worker, win));
    ASSERT_TRUE(IsCropActive());
    EXPECT_TRUE(Worker->ActiveGroup()->SelItems().isEmpty());
    const QPointF at = toWindow(QPointF(50, 30));
    // The move with no button held brings the frame to the point first, as a real mouse would. The
    // press then cuts there and ends the tool without waiting for a release.
    QMouseEvent move(QEvent::MouseMove, at, win->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(ActiveCropFrame(), &move);
    QMouseEvent press(QEvent::MouseButtonPress, at, win->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(ActiveCropFrame(), &press);
    EXPECT_FALSE(IsCropActive());
    ASSERT_EQ(Images().size(), 4);
    EXPECT_EQ(QSizeF(Images()[0]->Width(), Images()[0]->Height()), QSizeF(50, 30));
    Worker->UndoManager()->Undo();
    ASSERT_EQ(Images().size(), 1);
    // Undo restored the image, so the pointer is taken anew from the page instead of trusting the
    // one from before the break.
    Img = Images()[0];

    // Crop: starts at the image's top-left with the remembered size, Enter applies.
    Worker->ActiveGroup()->SelOneItem(Img);
    ASSERT_TRUE(StartCrop(*Worker, win));
    // The crop is applied by the release of the key, so no press is sent.
    QKeyEvent enter(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(ActiveCropFrame(), &enter);
    EXPECT_FALSE(IsCropActive());
    // The image keeps its corner (10, 20) and takes the remembered 100 x 100 units, which makes
    // 200 x 200 pixels of the source.
    EXPECT_EQ(QRectF(Img->X(), Img->Y(), Img->Width(), Img->Height()), QRectF(10, 20, 100, 100));
    EXPECT_EQ(Img->SourceBmp2()->size(), QSize(200, 200));
    CloseCrop();

    o->CropSize = oldSize;
    o->ClipImageBreakMode = oldMode;
}

namespace {

/** Keeps the crop size and break mode of the options as they were. */
struct CropOptionsGuard
{
    // Read when the guard is constructed, so the guard must be declared before a test changes the
    // options.
    QSize Size = GetAppOption()->CropSize;
    int Mode = GetAppOption()->ClipImageBreakMode;
    ~CropOptionsGuard()
    {
        // Runs when a failed ASSERT leaves the test early as well. As a local object the guard
        // goes before the fixture's TearDown, so an open tool is closed while its worker still
        // exists.
        CloseCrop();
        GetAppOption()->CropSize = Size;
        GetAppOption()->ClipImageBreakMode = Mode;
    }
};

/** A click as the main window hands it on: window coordinates of the control's middle. */
void ForwardClick(QWidget *AWindow, QWidget *AControl)
{
    // Only window coordinates are passed on, so the crop functions have to find the button under
    // the point themselves; the control must be visible and in its final place.
    const QPointF at = AControl->mapTo(AWindow, AControl->rect().center());
    CropMouseDown(mbLeft, {}, float(at.x()), float(at.y()));
    CropMouseUp(mbLeft, {}, float(at.x()), float(at.y()));
}

} // namespace

TEST(CropToolbars, ButtonsInOrderAndTheRememberedModeChecked)
{
    // The texts must be in place before the toolbar is built, as the captions are checked without
    // being set again.
    const TScopedMessageTexts texts{{msgCrop, QStringLiteral("Crop")},
                                    {msgClone, QStringLiteral("Clone")},
                                    {msgCopy, QStringLiteral("Copy")},
                                    {msgCancel, QStringLiteral("Cancel")}};
    TFrmCropToolbar crop;
    EXPECT_EQ(crop.Btn_Clone->findChild<QLabel *>()->text(), QStringLiteral("Clone"));
    EXPECT_EQ(crop.size(), QSize(284, 32));
    QStringList tags;
    for (TVaskSpeedButton *b : {crop.Btn_Crop, crop.Btn_Clone, crop.Btn_Copy, crop.Btn_Cancel}) {
        // The tag joins the form's class name and the button's name with two underscores.
        tags << b->property("TagString").toString();
        EXPECT_EQ(b->size(), QSize(66, 22));
    }
    EXPECT_EQ(tags, QStringList({"TFrmCropToolbar__Btn_Crop", "TFrmCropToolbar__Btn_Clone",
                                 "TFrmCropToolbar__Btn_Copy", "TFrmCropToolbar__Btn_Cancel"}));
    // Positions are read after showing, when the layout has placed the buttons.
    crop.show();
    EXPECT_LT(crop.Btn_Crop->x(), crop.Btn_Clone->x());
    EXPECT_LT(crop.Btn_Copy->x(), crop.Btn_Cancel->x());
    // QRect::right is x + width - 1, so with the margin of 10 the last column of the button is 284
    // - 10 - 1 = 273.
    EXPECT_EQ(crop.Btn_Cancel->geometry().right(), 284 - 10 - 1); // right-aligned in the 10 px margin

    struct Case
    {
        TBreakMode Mode;
        bool HV, H, V;
    } cases[] = {{BmVH, true, false, false}, {BmV, false, false, true}, {BmH, false, true, false}};
    for (const Case &c : cases) {
        TFrmBreakToolBar bar(c.Mode);
        EXPECT_EQ(bar.size(), QSize(175, 32));
        EXPECT_EQ(bar.Btn_HV->IsChecked(), c.HV) << c.Mode;
        EXPECT_EQ(bar.Btn_H->IsChecked(), c.H) << c.Mode;
        EXPECT_EQ(bar.Btn_V->IsChecked(), c.V) << c.Mode;
    }

    // The box: a black outline, a grey fill at 0.6 over what lies below.
    QImage shot(crop.size(), QImage::Format_ARGB32_Premultiplied);
    // The white ground gives the half-transparent fill a known colour to mix with: 0.6 * 199 + 0.4
    // * 255 = 221.4, so about 221 is expected.
    shot.fill(Qt::white);
    // DrawChildren without the window background flag keeps Qt from painting an opaque ground
    // first, which would hide the white.
    crop.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren); // as a child of the overlay
    zvtest::SaveShot(shot, QStringLiteral("crop-toolbar.png"));
    // x = 5 lies in the 10 px margin and y = 16 at half height, so the sample meets the fill and
    // no button or outline.
    const QColor middle = shot.pixelColor(5, 16);
    EXPECT_NEAR(middle.red(), int(std::nearbyint(0.6 * 0xC7 + 0.4 * 255)), 2);
    // Column 0 belongs to the outline. An upper bound is used because its black may be blended
    // with what lies below.
    EXPECT_LT(shot.pixelColor(0, 16).red(), 120);
}

TEST(CropToolbars, AModeButtonStaysTheOnlyCheckedOne)
{
    TFrmBreakToolBar bar(BmVH);
    QList<TBreakMode> reported;
    // Records each report in order, so a repeated click and the cancel show up as entries of their
    // own.
    bar.OnChangeBreakMode = [&](TBreakMode m) { reported << m; };
    bar.show();
    // Sends the pair straight to the widget; the release lists no held button, since the left one
    // has just been let go.
    const auto click = [](QWidget *w) {
        const QPointF c = QRectF(w->rect()).center();
        QMouseEvent down(QEvent::MouseButtonPress, c, w->mapToGlobal(c), Qt::LeftButton, Qt::LeftButton, {});
        QMouseEvent up(QEvent::MouseButtonRelease, c, w->mapToGlobal(c), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(w, &down);
        QApplication::sendEvent(w, &up);
    };
    click(bar.Btn_H);
    click(bar.Btn_H); // a second click keeps it checked
    click(bar.Btn_V);
    click(bar.Btn_Cancel);
    // The second click on the same mode is reported again, and Cancel is reported as a mode too,
    // yet it leaves the check on the last real mode, BmV.
    EXPECT_EQ(reported, QList<TBreakMode>({BmH, BmH, BmV, BmCancel}));
    EXPECT_FALSE(bar.Btn_HV->IsChecked());
    EXPECT_FALSE(bar.Btn_H->IsChecked());
    EXPECT_TRUE(bar.Btn_V->IsChecked());
}

TEST_F(ImageCropBreak, TheCropToolbarClonesOrCopiesThroughForwardedClicks)
{
    CropOptionsGuard options;
    GetAppOption()->CropSize = QSize(100, 50);
    QWidget *win = Worker.get();
    Worker->ActiveGroup()->SelOneItem(Img);
    ASSERT_TRUE(StartCrop(*Worker, win));
    auto *bar = qobject_cast<TFrmCropToolbar *>(ActiveCropToolbar());
    ASSERT_NE(bar, nullptr);
    // 10 px inside the top-right corner of the visible work area.
    const QRect vp(Worker->viewport()->mapTo(win, QPoint(0, 0)), Worker->viewport()->size());
    // The toolbar's right edge stays 10 px inside the viewport: its 284 px of width and the margin
    // are taken from the viewport's right side.
    EXPECT_EQ(bar->mapTo(win, QPoint(0, 0)), QPoint(vp.x() + vp.width() - 284 - 10, vp.y() + 10));
    zvtest::SaveShot(win->grab(), QStringLiteral("crop-tool.png"));

    // A forwarded arrow key moves the rectangle a pixel.
    const QRectF start = ActiveCropFrame()->CropRect();
    // The step to the right is undone by one to the left, so the clone below is cut from the
    // starting rectangle.
    CropKeyDown(Qt::Key_Right, QChar(), {});
    EXPECT_EQ(ActiveCropFrame()->CropRect(), start.translated(1, 0));
    CropKeyDown(Qt::Key_Left, QChar(), {});

    const int before = Steps();
    // The button applies the command and closes the tool in one click; the clone's size also
    // becomes the remembered crop size.
    ForwardClick(win, bar->Btn_Clone);
    EXPECT_FALSE(IsCropActive());
    EXPECT_EQ(Steps(), before + 1);
    ASSERT_EQ(Images().size(), 2);
    EXPECT_EQ(QSizeF(Images()[1]->Width(), Images()[1]->Height()), QSizeF(100, 50));
    EXPECT_EQ(GetAppOption()->CropSize, QSize(100, 50));

    QGuiApplication::clipboard()->clear();
    Worker->ActiveGroup()->SelOneItem(Img);
    ASSERT_TRUE(StartCrop(*Worker, win));
    // The toolbar is fetched again because the earlier pointer belongs to the tool that the clone
    // click closed.
    ForwardClick(win, qobject_cast<TFrmCropToolbar *>(ActiveCropToolbar())->Btn_Copy);
    EXPECT_FALSE(IsCropActive());
    EXPECT_EQ(Steps(), before + 1); // copy adds no step
    EXPECT_EQ(Images().size(), 2);
    EXPECT_TRUE(TCopyHelper::IsCopySheet(QGuiApplication::clipboard()->text()));
    QGuiApplication::clipboard()->clear();

    // Ctrl+W closes the tool; the image stays unselected.
    Worker->ActiveGroup()->SelOneItem(Img);
    ASSERT_TRUE(StartCrop(*Worker, win));
    // The result says whether the key was taken. With the tool already closed, the same key is
    // refused and left to the caller.
    EXPECT_TRUE(CropWindowKeyDown(Qt::Key_W, ssCtrl));
    EXPECT_FALSE(IsCropActive());
    EXPECT_FALSE(CropWindowKeyDown(Qt::Key_W, ssCtrl));
}

TEST_F(ImageCropBreak, TheQuickActionsStartTheTools)
{
    CropOptionsGuard options;
    QWidget *win = Worker.get();
    Worker->ActiveGroup()->SelOneItem(Img);
    // Rotation is an assist action without an image tool, so the call reports false and opens
    // nothing.
    EXPECT_FALSE(StartImageToolForAssistAction(*Worker, win, asRotation));
    EXPECT_FALSE(IsCropActive());
    ASSERT_TRUE(StartImageToolForAssistAction(*Worker, win, asBreak));
    EXPECT_NE(qobject_cast<TFrmBreakToolBar *>(ActiveCropToolbar()), nullptr);
    CloseCrop();
    // Starting the break tool cleared the selection, and the crop tool needs a selected image
    // again.
    Worker->ActiveGroup()->SelOneItem(Img);
    ASSERT_TRUE(StartImageToolForAssistAction(*Worker, win, asCrop));
    EXPECT_NE(qobject_cast<TFrmCropToolbar *>(ActiveCropToolbar()), nullptr);
}

TEST_F(ImageCropBreak, TheBreakToolbarSwitchesTheModeOrCancels)
{
    CropOptionsGuard options;
    GetAppOption()->ClipImageBreakMode = BmH;
    QWidget *win = Worker.get();
    Worker->ActiveGroup()->SelOneItem(Img);
    ASSERT_TRUE(StartBreak(*Worker, win));
    auto *bar = qobject_cast<TFrmBreakToolBar *>(ActiveCropToolbar());
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->Btn_H->IsChecked());
    ForwardClick(win, bar->Btn_V);
    // One click has to reach three places: the frame that will cut, the remembered option and the
    // checked button.
    EXPECT_EQ(ActiveCropFrame()->BreakMode(), BmV);
    EXPECT_EQ(GetAppOption()->ClipImageBreakMode, int(BmV));
    EXPECT_FALSE(bar->Btn_H->IsChecked());
    zvtest::SaveShot(win->grab(), QStringLiteral("break-tool.png"));

    // The window grows: the overlay and the toolbar follow.
    win->resize(1100, 800);
    // The overlay has to cover the whole window after a resize, or clicks in the new area would
    // miss it.
    EXPECT_EQ(ActiveCropFrame()->size(), QSize(1100, 800));
    // Measured again after the resize, because the viewport's width decides where the toolbar
    // goes: 175 px of toolbar and 10 px of margin from its right side.
    const QRect vp(Worker->viewport()->mapTo(win, QPoint(0, 0)), Worker->viewport()->size());
    EXPECT_EQ(bar->mapTo(win, QPoint(0, 0)).x(), vp.x() + vp.width() - 175 - 10);

    ForwardClick(win, bar->Btn_Cancel);
    EXPECT_FALSE(IsCropActive());
    // Cancelling gives the selection back to the image, unlike closing the tool with Ctrl+W.
    EXPECT_EQ(Worker->ActiveGroup()->SelItems(), QList<TZorvComponent *>({Img}));
    EXPECT_EQ(Images().size(), 1);
}

TEST(ImageCropBreakPixels, AFlippedImageKeepsThePartTheUserSaw)
{
    const QImage src = FourColours();
    // Flipped horizontally the green part shows at the top-left.
    const QImage part = CutDisplayedPart(src, true, false, QRect(0, 0, 300, 60));
    ASSERT_EQ(part.size(), QSize(300, 60));
    EXPECT_TRUE(AllOf(part, TR));
    // Each side is scaled by pixels over units, 400 / 200 and 200 / 100, both 2: (50, 30, 100, 70)
    // becomes (100, 60, 200, 140).
    EXPECT_EQ(ImagePixelRect(QRectF(50, 30, 100, 70), QSizeF(200, 100), QSize(400, 200)), QRect(100, 60, 200, 140));
}

} // namespace
