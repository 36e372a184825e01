#include <foundation/ZvPictureWrites.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QImage Picture(int AWidth, int AHeight, QRgb AColour)
{
    QImage picture(AWidth, AHeight, QImage::Format_RGB32);
    picture.fill(AColour);
    for (int x = 0; x < AWidth; x += 7)
        picture.setPixel(x, x % AHeight, qRgb(x % 256, 40, 200));
    return picture;
}

} // namespace

// Whoever waits for a picture written in the background finds the whole file,
// holding the picture's pixels; waiting for all leaves nothing pending.
TEST(PictureWrites, AFileWaitedForIsThereWithItsPixelsAndWaitingForAllLeavesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct TCase
    {
        QSize Size;
        QRgb Colour;
    };
    const TCase cases[] = {{{1, 1}, qRgb(255, 0, 0)}, {{640, 480}, qRgb(0, 128, 0)}, {{1500, 2000}, qRgb(9, 9, 9)}};
    QStringList paths;
    for (const TCase &c : cases) {
        const QString path = dir.filePath(QStringLiteral("copy%1.png").arg(paths.size()));
        zvpictures::WritePictureLater(path, Picture(c.Size.width(), c.Size.height(), c.Colour));
        paths << path;
    }
    ASSERT_TRUE(zvpictures::WaitForPictureFile(paths[1]));
    EXPECT_TRUE(QFileInfo(paths[1]).isFile()) << "the file waited for is there";
    ASSERT_TRUE(zvpictures::WaitForAllPictureFiles());
    EXPECT_EQ(zvpictures::PendingPictureFiles(), 0);
    for (int i = 0; i < paths.size(); ++i) {
        const QImage back(paths[i]);
        ASSERT_FALSE(back.isNull()) << i;
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32),
                  Picture(cases[i].Size.width(), cases[i].Size.height(), cases[i].Colour))
            << "written whole, pixel for pixel: " << i;
    }
    EXPECT_TRUE(zvpictures::WaitForPictureFile(dir.filePath(QStringLiteral("never.png"))))
        << "a path never handed over has nothing to wait for";
}

// A picture whose file cannot be written is kept and written by a later wait,
// once its folder is there: nothing is lost.
TEST(PictureWrites, APictureThatCannotBeWrittenIsKeptUntilItCanBe)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("later"));
    const QString path = folder + QStringLiteral("/copy.png");
    const QImage picture = Picture(30, 20, qRgb(1, 2, 3));
    zvpictures::WritePictureLater(path, picture);
    EXPECT_FALSE(zvpictures::WaitForPictureFile(path));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(zvpictures::PendingPictureFiles(), 1) << "kept";
    EXPECT_FALSE(zvpictures::WaitForAllPictureFiles());
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(zvpictures::WaitForAllPictureFiles());
    EXPECT_EQ(zvpictures::PendingPictureFiles(), 0);
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), picture);
}

// While writes are held nothing is written by the workers: whoever waits for a
// picture writes it; what is left is taken up once the hold goes.
TEST(PictureWrites, HeldPicturesAreWrittenByWhoeverWaitsOrOnceTheHoldGoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("first.png")), second = dir.filePath(QStringLiteral("second.png"));
    {
        zvpictures::THoldPictureWrites hold;
        zvpictures::WritePictureLater(first, Picture(8, 8, qRgb(1, 1, 1)));
        zvpictures::WritePictureLater(second, Picture(9, 9, qRgb(2, 2, 2)));
        EXPECT_EQ(zvpictures::PendingPictureFiles(), 2);
        EXPECT_FALSE(QFileInfo::exists(first));
        ASSERT_TRUE(zvpictures::WaitForPictureFile(first));
        EXPECT_TRUE(QFileInfo(first).isFile());
        EXPECT_FALSE(QFileInfo::exists(second)) << "only what was waited for";
        EXPECT_EQ(zvpictures::PendingPictureFiles(), 1);
    }
    ASSERT_TRUE(zvpictures::WaitForAllPictureFiles());
    EXPECT_EQ(QImage(second).convertToFormat(QImage::Format_RGB32), Picture(9, 9, qRgb(2, 2, 2)));
}

// A picture is decoded no larger than the bound, its proportions kept (sizes
// rounded down), and whole when it fits or without a bound.
TEST(PictureWrites, PicturesAreDecodedWithinTheirBound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct TCase
    {
        QSize File, Bound, Decoded;
    };
    const TCase cases[] = {
        {{1200, 600}, {300, 300}, {300, 150}},  {{333, 1000}, {200, 200}, {66, 200}},
        {{90, 240}, {300, 300}, {90, 240}},     {{1200, 600}, {}, {1200, 600}},
        {{640, 480}, {640, 100}, {133, 100}},  {{5, 5}, {1, 1}, {1, 1}},
    };
    for (const TCase &c : cases) {
        const QString path = dir.filePath(QStringLiteral("p.png"));
        ASSERT_TRUE(Picture(c.File.width(), c.File.height(), qRgb(50, 60, 70)).save(path));
        EXPECT_EQ(zvpictures::DecodePictureWithin(path, c.Bound).size(), c.Decoded)
            << c.File.width() << "x" << c.File.height() << " in " << c.Bound.width() << "x" << c.Bound.height();
    }
    EXPECT_TRUE(zvpictures::DecodePictureWithin(dir.filePath(QStringLiteral("none.png")), QSize(9, 9)).isNull());
}
