#include "SheetHeaderStub.h"
#include "PageWorkerFixture.h"

#include <components/UZorvComImage.h>
#include <components/UZorvGroup.h>
#include <document/UComSheetPacker.h>
#include <document/UZorvPageWorkerCopyHelper.h>
#include <editor/UCropFrame.h>
#include <editor/UCropTool.h>
#include <editor/UImageCropBreak.h>
#include <editor/UUndo.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvaneOptions.h>

#include <QApplication>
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
        SetTempBaseDir(Dir.path());
        LoadWith(R"(<control controlID="I" controlTypeID="Image" zOrder="0" x="10" y="20" w="200" h="100"/>)");
        Img = qobject_cast<TZorvImage *>(Worker->RootGroup()->Items().value(0));
        ASSERT_NE(Img, nullptr);
        const QString p = Dir.filePath("four.png");
        ASSERT_TRUE(FourColours().save(p, "PNG"));
        Img->SetURL(p);
        ASSERT_NE(Img->SourceBmp2(), nullptr);
    }
    void TearDown() override
    {
        PageWorkerFixture::TearDown();
        SetTempBaseDir(QString());
    }
    QList<TZorvImage *> Images() const
    {
        QList<TZorvImage *> r;
        for (TZorvComponent *c : Worker->RootGroup()->Items())
            if (auto *i = qobject_cast<TZorvImage *>(c))
                r << i;
        return r;
    }
    int Steps() const { return Worker->UndoManager()->CurrentPage()->Count(); }
};

TEST_F(ImageCropBreak, BreakingBothWaysCutsAtThePixelAndUndoesInOneStep)
{
    const int before = Steps();
    ASSERT_TRUE(BreakImage(*Worker, Img, Img->mapToScene(QPointF(50, 30)), BmVH));
    const QList<TZorvImage *> pieces = Images();
    ASSERT_EQ(pieces.size(), 4);
    struct TWant
    {
        QRectF Bounds;
        QSize Pixels;
        QColor Colour;
    };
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
        EXPECT_NE(p->ID(), QStringLiteral("I"));
    }
    EXPECT_EQ(Worker->ActiveGroup()->SelItems().size(), 4);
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
    const TCase cases[] = {{{50, 130}, BmVH, 2},  // y outside: left and right
                           {{250, 30}, BmVH, 2},  // x outside: above and below
                           {{250, 130}, BmVH, 0}, // outside both ways: nothing
                           {{250, 30}, BmH, 0},
                           {{50, 130}, BmV, 0}};
    for (const TCase &c : cases)
    {
        SCOPED_TRACE(c.Local.x() * 1000 + c.Local.y());
        TearDown(); // a fresh page and image for each case
        SetUp();
        const bool done = BreakImage(*Worker, Img, Img->mapToScene(c.Local), c.Mode);
        EXPECT_EQ(done, c.Pieces > 0);
        EXPECT_EQ(Images().size(), c.Pieces > 0 ? c.Pieces : 1);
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

    TSheetHeaderStub ctx(MtWeb, QSizeF(800, 600));
    ASSERT_TRUE(CropImage(*Worker, Img, part, TCropMode::Copy, &ctx));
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
    EXPECT_EQ(QRectF(clone->X(), clone->Y(), clone->Width(), clone->Height()), QRectF(60, 50, 100, 70));
    EXPECT_EQ(clone->SourceBmp2()->size(), QSize(200, 140));
    EXPECT_TRUE(AllOf(*clone->SourceBmp2(), BR));

    ASSERT_TRUE(CropImage(*Worker, Img, part, TCropMode::Crop));
    EXPECT_EQ(Steps(), before + 2);
    EXPECT_EQ(QRectF(Img->X(), Img->Y(), Img->Width(), Img->Height()), QRectF(60, 50, 100, 70));
    EXPECT_TRUE(AllOf(*Img->SourceBmp2(), BR));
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
    RememberBreakMode(BmCancel);
    EXPECT_EQ(RememberedBreakMode(), BmVH);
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
    QWidget *win = Worker.get();
    const auto toWindow = [&](QPointF local) {
        return QPointF(Worker->viewport()->mapTo(win, Worker->mapFromScene(Img->mapToScene(local))));
    };

    EXPECT_FALSE(StartCrop(*Worker, win)); // nothing selected
    Worker->ActiveGroup()->SelOneItem(Img);
    ASSERT_TRUE(StartBreak(*Worker, win));
    ASSERT_TRUE(IsCropActive());
    EXPECT_TRUE(Worker->ActiveGroup()->SelItems().isEmpty());
    const QPointF at = toWindow(QPointF(50, 30));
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
    Img = Images()[0];

    // Crop: starts at the image's top-left with the remembered size, Enter applies.
    Worker->ActiveGroup()->SelOneItem(Img);
    ASSERT_TRUE(StartCrop(*Worker, win));
    QKeyEvent enter(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(ActiveCropFrame(), &enter);
    EXPECT_FALSE(IsCropActive());
    EXPECT_EQ(QRectF(Img->X(), Img->Y(), Img->Width(), Img->Height()), QRectF(10, 20, 100, 100));
    EXPECT_EQ(Img->SourceBmp2()->size(), QSize(200, 200));
    CloseCrop();

    o->CropSize = oldSize;
    o->ClipImageBreakMode = oldMode;
}

TEST(ImageCropBreakPixels, AFlippedImageKeepsThePartTheUserSaw)
{
    const QImage src = FourColours();
    // Flipped horizontally the green part shows at the top-left.
    const QImage part = CutDisplayedPart(src, true, false, QRect(0, 0, 300, 60));
    ASSERT_EQ(part.size(), QSize(300, 60));
    EXPECT_TRUE(AllOf(part, TR));
    EXPECT_EQ(ImagePixelRect(QRectF(50, 30, 100, 70), QSizeF(200, 100), QSize(400, 200)), QRect(100, 60, 200, 140));
}

} // namespace
