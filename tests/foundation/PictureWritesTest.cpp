#include <foundation/ZvPictureWrites.h>
#include <foundation/ZvPngWriter.h>

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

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

// A picture file not wanted after all is never written when its write has not
// started, and removed when it has been written.
TEST(PictureWrites, AFileNotWantedIsDroppedOrRemoved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString held = dir.filePath(QStringLiteral("held.png"));
    const QString written = dir.filePath(QStringLiteral("written.png"));
    zvpictures::WritePictureLater(written, Picture(30, 20, qRgb(1, 2, 3)));
    ASSERT_TRUE(zvpictures::WaitForPictureFile(written));
    {
        zvpictures::THoldPictureWrites hold;
        zvpictures::WritePictureLater(held, Picture(30, 20, qRgb(4, 5, 6)));
        zvpictures::DiscardPictureFile(held);
        EXPECT_EQ(zvpictures::PendingPictureFiles(), 0);
    }
    ASSERT_TRUE(zvpictures::WaitForAllPictureFiles());
    EXPECT_FALSE(QFileInfo::exists(held)) << "dropped before it was written";
    zvpictures::DiscardPictureFile(written);
    EXPECT_FALSE(QFileInfo::exists(written)) << "removed once written";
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

namespace {

/** A picture whose every pixel differs from its neighbours (deflate finds little to pack). */
QImage Noise(int AWidth, int AHeight, QImage::Format AFormat)
{
    QImage picture(AWidth, AHeight, QImage::Format_ARGB32);
    quint32 seed = 12345;
    for (int y = 0; y < AHeight; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < AWidth; ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = seed;
        }
    }
    return picture.convertToFormat(AFormat);
}

/** Bands of one colour broken by a few odd pixels, as drawings and flat photographs are
 *  (the packer's repeats carry most of it). */
QImage Bands(int AWidth, int AHeight, QImage::Format AFormat)
{
    QImage picture(AWidth, AHeight, QImage::Format_ARGB32);
    for (int y = 0; y < AHeight; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < AWidth; ++x)
            row[x] = (x * 7 + y) % 97 == 0 ? qRgba(x, y, 3, 200) : qRgba(y / 40 * 20, 90, 255 - y / 40, 255 - y % 3);
    }
    return picture.convertToFormat(AFormat);
}

/** The colour type a PNG file's header names (2 RGB, 6 RGBA). */
int ColourTypeOf(const QByteArray &APng)
{
    return APng.size() > 25 ? int(uchar(APng[25])) : -1;
}

} // namespace

// The working copies' PNG files are read back by any PNG reader pixel for
// pixel, whatever the picture's format: an opaque picture as three bytes a
// pixel, transparency as it was, a deep picture with its depth.
TEST(PictureWrites, QuickPngFilesReadBackPixelForPixel)
{
    struct TCase
    {
        const char *Name;
        QImage Picture;
        int ColourType; // 0 when Qt's own writer takes the picture
    };
    QImage indexed(40, 30, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(1, 2, 3), qRgba(200, 100, 50, 0), qRgba(9, 99, 199, 128)});
    for (int y = 0; y < indexed.height(); ++y)
        for (int x = 0; x < indexed.width(); ++x)
            indexed.setPixel(x, y, uint((x + y) % 3));
    QImage coloured = Noise(64, 48, QImage::Format_RGB32);
    coloured.setColorSpace(QColorSpace::DisplayP3);
    coloured.setDotsPerMeterX(5000);
    coloured.setDotsPerMeterY(4000);
    coloured.setText(QStringLiteral("Description"), QStringLiteral("sea"));
    const TCase cases[] = {
        {"opaque", Noise(301, 203, QImage::Format_RGB32), 2},
        {"one pixel", Noise(1, 1, QImage::Format_RGB32), 2},
        {"flat bands", Bands(1000, 400, QImage::Format_RGB32), 2},
        {"transparent flat bands", Bands(777, 300, QImage::Format_ARGB32), 6},
        // Wider than one compressed chunk of output holds.
        {"large", Noise(1200, 900, QImage::Format_RGB32), 2},
        {"transparent", Noise(97, 61, QImage::Format_ARGB32), 6},
        {"premultiplied", Noise(97, 61, QImage::Format_ARGB32_Premultiplied), 6},
        {"rgb888", Noise(50, 7, QImage::Format_RGB888), 2},
        {"grey", Noise(33, 17, QImage::Format_Grayscale8), 2},
        {"indexed with alpha", indexed, 6},
        {"deep", Noise(20, 10, QImage::Format_RGBA64), 0},
        {"colour space, density and text", coloured, 2},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        QBuffer buffer;
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(zvpictures::WriteQuickPng(&buffer, c.Picture));
        const QByteArray png = buffer.data();
        if (c.ColourType != 0) {
            EXPECT_EQ(ColourTypeOf(png), c.ColourType);
        }
        buffer.close();
        QBuffer in(const_cast<QByteArray *>(&png));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QImageReader back(&in, "png");
        const QImage read = back.read();
        ASSERT_FALSE(read.isNull()) << back.errorString().toStdString();
        // Compared in the picture's own terms: colours multiplied by alpha stay so, deep stays deep.
        const QImage::Format compared = c.ColourType == 0 ? QImage::Format_RGBA64
                                        : c.Picture.format() == QImage::Format_ARGB32_Premultiplied
                                            ? QImage::Format_ARGB32_Premultiplied
                                            : QImage::Format_ARGB32;
        EXPECT_EQ(read.convertToFormat(compared), c.Picture.convertToFormat(compared));
        EXPECT_EQ(read.colorSpace(), c.Picture.colorSpace());
        EXPECT_EQ(read.dotsPerMeterX(), c.Picture.dotsPerMeterX());
        EXPECT_EQ(read.dotsPerMeterY(), c.Picture.dotsPerMeterY());
        EXPECT_EQ(read.text(QStringLiteral("Description")), c.Picture.text(QStringLiteral("Description")));
    }
    // A picture only the straight colours of which are kept is also read back as it was.
    const QImage straight = Noise(45, 45, QImage::Format_ARGB32);
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(zvpictures::WriteQuickPng(&buffer, straight));
    EXPECT_EQ(QImage::fromData(buffer.data(), "png").convertToFormat(QImage::Format_ARGB32), straight);
    // Nothing is written of an empty picture, nor onto a device that refuses.
    QBuffer refusing;
    EXPECT_FALSE(zvpictures::WriteQuickPng(&refusing, straight)) << "not open";
    EXPECT_FALSE(zvpictures::WriteQuickPng(&buffer, QImage()));
}

// Copies decoded by the workers into memory of their own (large pictures, one
// after another of the same size) hold the source's pixels.
TEST(PictureWrites, CopiesDecodedByTheWorkersHoldTheSourcesPixels)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList sources, copies;
    for (int i = 0; i < 3; ++i) {
        sources << dir.filePath(QStringLiteral("source%1.png").arg(i));
        ASSERT_TRUE(Noise(1200 + i % 2, 900, QImage::Format_RGB32).save(sources.last()));
        copies << dir.filePath(QStringLiteral("copy%1.png").arg(i));
        zvpictures::WriteDecodedPictureLater(copies.last(), sources.last(), QSize(2000, 2000));
    }
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 3; ++i) {
            if (round == 1) {
                // Again, the workers' memory now in use.
                zvpictures::WriteDecodedPictureLater(copies[i], sources[i], QSize(2000, 2000));
            }
            ASSERT_TRUE(zvpictures::WaitForPictureFile(copies[i]));
            EXPECT_EQ(QImage(copies[i]).convertToFormat(QImage::Format_RGB32),
                      QImage(sources[i]).convertToFormat(QImage::Format_RGB32))
                << round << " " << i;
        }
}

// Pictures decoded side by side are taken by their numbers, in any order; a
// file that cannot be decoded gives an empty picture.
TEST(PictureWrites, PicturesDecodedSideBySideAreTakenByTheirNumbers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList files;
    for (int i = 0; i < 5; ++i) {
        files << dir.filePath(QStringLiteral("p%1.png").arg(i));
        QImage plain(100 + 10 * i, 50, QImage::Format_RGB32);
        plain.fill(qRgb(10 * i, 0, 0));
        ASSERT_TRUE(plain.save(files.last()));
    }
    QFile broken(dir.filePath(QStringLiteral("broken.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    files.insert(2, broken.fileName());
    files.insert(4, dir.filePath(QStringLiteral("missing.png")));
    zvpictures::TPictureDecodes decodes(QSize(60, 60));
    QList<int> numbers;
    for (const QString &f : files)
        numbers << decodes.Start(f);
    for (int i : {6, 0, 3, 2, 5, 1, 4}) {
        const QImage picture = decodes.Take(numbers[i]);
        SCOPED_TRACE(files[i].toStdString());
        if (i == 2 || i == 4) {
            EXPECT_TRUE(picture.isNull());
            continue;
        }
        const int k = i < 2 ? i : (i == 3 ? 2 : i - 2);
        EXPECT_EQ(picture.size(), QSize(60, 3000 / (100 + 10 * k)));
        EXPECT_EQ(picture.pixel(30, 20), qRgb(10 * k, 0, 0));
    }
    EXPECT_TRUE(decodes.Take(99).isNull());
}

// A file given a copy is decoded once, by a picture writer: the picture taken is made
// from that decode, the copy is written from it, and a file that cannot be decoded has no
// copy and leaves nothing pending. Held, the copy waits unwritten until it is waited for.
TEST(PictureWrites, AFileGivenACopyIsDecodedOnceForBothPictureAndCopy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto make = [&](const QString &AName, QSize ASize) {
        QImage picture(ASize, QImage::Format_RGB32);
        for (int y = 0; y < ASize.height(); ++y)
            for (int x = 0; x < ASize.width(); ++x)
                picture.setPixel(x, y, qRgb(x * 255 / ASize.width(), 40, y * 255 / ASize.height()));
        const QString path = dir.filePath(AName);
        EXPECT_TRUE(picture.save(path));
        return path;
    };
    QFile broken(dir.filePath(QStringLiteral("broken.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    struct TCase
    {
        const char *Name;
        QString File;
        bool Held;
        QSize Picture; // empty: not decodable
        QSize Copy;
    };
    const TCase cases[] = {
        {"larger than the copy", make(QStringLiteral("large.png"), QSize(800, 400)), false, QSize(60, 30), QSize(300, 150)},
        {"held", make(QStringLiteral("held.png"), QSize(800, 400)), true, QSize(60, 30), QSize(300, 150)},
        {"smaller than both", make(QStringLiteral("small.png"), QSize(40, 20)), false, QSize(40, 20), QSize(40, 20)},
        {"between the two", make(QStringLiteral("middle.png"), QSize(120, 240)), false, QSize(30, 60), QSize(120, 240)},
        {"broken", broken.fileName(), false, QSize(), QSize()},
        {"missing", dir.filePath(QStringLiteral("missing.png")), false, QSize(), QSize()},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString copyPath = dir.filePath(QStringLiteral("copy-%1.png").arg(QLatin1String(c.Name)));
        std::optional<zvpictures::THoldPictureWrites> hold;
        if (c.Held)
            hold.emplace();
        QImage picture;
        QString copy;
        {
            zvpictures::TPictureDecodes decodes(QSize(60, 60), QSize(300, 300));
            const int n = decodes.Start(c.File, copyPath);
            picture = decodes.Take(n);
            copy = decodes.TakeCopy(n);
        }
        if (!c.Picture.isValid()) {
            EXPECT_TRUE(picture.isNull());
            EXPECT_TRUE(copy.isEmpty());
            EXPECT_TRUE(zvpictures::WaitForPictureFile(copyPath));
            EXPECT_FALSE(QFile::exists(copyPath));
            continue;
        }
        EXPECT_EQ(picture.size(), c.Picture);
        ASSERT_EQ(copy, copyPath);
        if (c.Held) {
            EXPECT_EQ(zvpictures::PendingPictureFiles(), 1);
            EXPECT_FALSE(QFile::exists(copyPath)) << "written only when waited for";
        }
        ASSERT_TRUE(zvpictures::WaitForPictureFile(copyPath));
        const QImage written(copyPath);
        EXPECT_EQ(written.size(), c.Copy);
        // Both come from the same decode: the picture is the copy made smaller.
        EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32),
                  written.size() == picture.size()
                      ? written.convertToFormat(QImage::Format_RGB32)
                      : written.convertToFormat(QImage::Format_RGB32)
                            .scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32),
                  zvpictures::DecodePictureWithin(c.File, QSize(300, 300)).convertToFormat(QImage::Format_RGB32));
    }
    EXPECT_EQ(zvpictures::PendingPictureFiles(), 0);
}
