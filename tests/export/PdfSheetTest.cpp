// The PDF sheet writer: the pictures a PDF holds, taken out again with
// pdfimages, against the pictures given; stored PNGs it cannot take as they are.

#include <export/print/UPdfSheetWriter.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <zlib.h>

#include <gtest/gtest.h>

namespace {

QByteArray Png(const QImage &AImage)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    AImage.save(&buf, "PNG");
    return bytes;
}

/** Colours that change across the picture, so rows and columns cannot be confused. */
QImage Picture(QImage::Format AFormat, bool AHalfClear = false)
{
    QImage img(37, 23, AFormat);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x * 6, y * 11, (x + y) * 4));
    if (AHalfClear)
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width() / 2; ++x)
                img.setPixel(x, y, qRgba(0, 0, 0, 0));
    return img;
}

/** The PDF's images in the order written, as pdfimages takes them out (soft masks after their image). */
QList<QImage> PdfImages(const QString &APdf, const QString &AFolder)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdfimages"));
    if (tool.isEmpty())
        return {};
    QProcess p;
    p.start(tool, {QStringLiteral("-png"), APdf, QDir(AFolder).filePath(QStringLiteral("img"))});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QList<QImage> out;
    for (const QString &f : QDir(AFolder).entryList({QStringLiteral("img-*.png")}, QDir::Files, QDir::Name))
        out << QImage(QDir(AFolder).filePath(f));
    return out;
}

bool SamePixels(const QImage &A, const QImage &B, int ATolerance = 0)
{
    if (A.size() != B.size())
        return false;
    for (int y = 0; y < A.height(); ++y)
        for (int x = 0; x < A.width(); ++x) {
            const QRgb a = A.pixel(x, y), b = B.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > ATolerance || std::abs(qGreen(a) - qGreen(b)) > ATolerance ||
                std::abs(qBlue(a) - qBlue(b)) > ATolerance)
                return false;
        }
    return true;
}

} // namespace

TEST(PdfSheetTest, PicturesComeOutOfThePdfAsTheyWentIn)
{
    QTemporaryDir dir;
    const QImage opaque = Picture(QImage::Format_RGB32);
    const QImage grey = opaque.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
    const QImage clear = Picture(QImage::Format_ARGB32, true);

    const TPdfImage stored = PdfImageFromPng(Png(opaque));
    ASSERT_FALSE(stored.IsNull());
    EXPECT_EQ(stored.Size, opaque.size());
    const TPdfImage storedGrey = PdfImageFromPng(Png(grey.convertToFormat(QImage::Format_Grayscale8)));
    ASSERT_FALSE(storedGrey.IsNull());

    const QString pdf = dir.filePath(QStringLiteral("sheets.pdf"));
    TPdfSheetWriter writer;
    ASSERT_TRUE(writer.Open(pdf, QSizeF(595, 842)));
    writer.DrawImage(stored, QRectF(50, 50, 370, 230));
    writer.NewPage();
    writer.DrawImage(storedGrey, QRectF(50, 50, 370, 230));
    writer.NewPage();
    writer.DrawImage(PdfImage(opaque), QRectF(0, 0, 37, 23));
    writer.NewPage();
    writer.DrawImage(PdfImage(grey), QRectF(0, 0, 37, 23));
    writer.NewPage();
    writer.DrawImage(PdfImage(clear), QRectF(0, 0, 37, 23));
    ASSERT_TRUE(writer.Close());

    const QList<QImage> images = PdfImages(pdf, dir.path());
    ASSERT_EQ(images.size(), 6); // the last picture's mask is an image of its own
    EXPECT_TRUE(SamePixels(images[0], opaque));
    EXPECT_TRUE(SamePixels(images[1], grey));
    EXPECT_TRUE(SamePixels(images[2], opaque));
    EXPECT_TRUE(SamePixels(images[3], grey));
    // Colours with transparency go in as JPEG: near where opaque; the mask exactly.
    QImage mask(clear.size(), QImage::Format_RGB32);
    for (int y = 0; y < clear.height(); ++y)
        for (int x = 0; x < clear.width(); ++x) {
            const int a = qAlpha(clear.pixel(x, y));
            mask.setPixel(x, y, qRgb(a, a, a));
        }
    EXPECT_TRUE(SamePixels(images[5], mask));
    EXPECT_TRUE(SamePixels(images[4].copy(24, 0, 13, 23), clear.copy(24, 0, 13, 23), 24));

    // The pages: five, each of A4 in points.
    QProcess info;
    info.start(QStandardPaths::findExecutable(QStringLiteral("pdfinfo")), {pdf});
    ASSERT_TRUE(info.waitForFinished(60000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+5")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("595 x 842 pts"))) << text.toStdString();
}

/** A PNG of the chunks given, in order, after the signature; checksums right. */
static QByteArray PngOf(const QList<std::pair<const char *, QByteArray>> &AChunks)
{
    const auto be32 = [](quint32 v) {
        const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(b, 4);
    };
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    for (const auto &[type, body] : AChunks) {
        const QByteArray typed = QByteArray(type, 4) + body;
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size())));
        out += be32(quint32(body.size())) + typed + be32(crc);
    }
    return out;
}

/** The body of an 8-bit RGB header naming the sides. */
static QByteArray RgbHeader(quint32 AWidth, quint32 AHeight)
{
    const char b[8] = {char(AWidth >> 24), char(AWidth >> 16), char(AWidth >> 8), char(AWidth),
                       char(AHeight >> 24), char(AHeight >> 16), char(AHeight >> 8), char(AHeight)};
    return QByteArray(b, 8) + QByteArray("\x08\x02\x00\x00\x00", 5);
}

/** A PNG of one IHDR naming the sides, one IDAT of the given bytes and IEND, checksums right. */
static QByteArray PngNaming(quint32 AWidth, quint32 AHeight, const QByteArray &ARows)
{
    return PngOf({{"IHDR", RgbHeader(AWidth, AHeight)}, {"IDAT", ARows}, {"IEND", {}}});
}

/** Rows of an RGB picture AWidth wide, each after the filter byte given. */
static QByteArray Rows(int AWidth, int AHeight, char AFilter = 0)
{
    QByteArray rows;
    for (int y = 0; y < AHeight; ++y)
        rows += AFilter + QByteArray(AWidth * 3, char(y * 40));
    return rows;
}

static QByteArray Zlib(const QByteArray &AData) { return qCompress(AData).mid(4); }

TEST(PdfSheetTest, StoredPngsItCannotTakeAsTheyAreAreRefused)
{
    const QByteArray good = Png(Picture(QImage::Format_RGB32));
    QByteArray badCrc = good;
    badCrc[40] = char(badCrc[40] ^ 0x55); // inside the first data chunk
    QByteArray lying = good;
    lying[8] = char(0x7F); // the header chunk claims more bytes than the file has
    const struct {
        const char *Name;
        QByteArray Bytes;
    } cases[] = {
        {"alpha channel", Png(Picture(QImage::Format_ARGB32, true))},
        {"checksum wrong", badCrc},
        {"cut short", good.left(good.size() / 2)},
        {"chunk longer than the file", lying},
        {"not a PNG", QByteArray("GIF89a and more bytes than a signature")},
        {"empty", QByteArray()},
        // A damaged header: sides no PNG reader takes, or more rows than the data could inflate to.
        {"sides beyond readers", PngNaming(0x7FFFFFFF, 0x7FFFFFFF, qCompress(QByteArray(4, 0)).mid(4))},
        {"rows the data cannot hold", PngNaming(20000, 20000, qCompress(QByteArray(61, 0)).mid(4))},
        // Whole chunks with right checksums that a PNG reader still refuses.
        {"header twice", PngOf({{"IHDR", RgbHeader(20, 3)}, {"IHDR", RgbHeader(20, 3)},
                                {"IDAT", Zlib(Rows(20, 3))}, {"IEND", {}}})},
        {"second header naming other sides", PngOf({{"IHDR", RgbHeader(20, 3)}, {"IDAT", Zlib(Rows(20, 3))},
                                                    {"IHDR", RgbHeader(40, 6)}, {"IEND", {}}})},
        {"data that does not inflate", PngNaming(4, 4, QByteArray("not deflate at all"))},
        {"fewer rows than named", PngNaming(20, 3, Zlib(Rows(20, 2)))},
        {"more rows than named", PngNaming(20, 3, Zlib(Rows(20, 4)))},
        {"a row a byte short", PngNaming(20, 3, Zlib(Rows(20, 3).chopped(1)))},
        {"a filter PNG does not know", PngNaming(20, 3, Zlib(Rows(20, 3, 5)))},
        {"stream cut before its end", PngNaming(20, 3, Zlib(Rows(20, 3)).chopped(4))},
        {"bytes after the stream", PngNaming(20, 3, Zlib(Rows(20, 3)) + QByteArray(8, 0))},
        // What a decoder refuses, or may show otherwise than the rows say: left to it.
        {"a critical chunk it does not know", PngOf({{"IHDR", RgbHeader(20, 3)}, {"ZZZZ", QByteArray(4, 0)},
                                                     {"IDAT", Zlib(Rows(20, 3))}, {"IEND", {}}})},
        {"a palette", PngOf({{"IHDR", RgbHeader(20, 3)}, {"PLTE", QByteArray(6, 0)},
                             {"IDAT", Zlib(Rows(20, 3))}, {"IEND", {}}})},
        {"data split by another chunk", PngOf({{"IHDR", RgbHeader(20, 3)}, {"IDAT", Zlib(Rows(20, 3)).left(5)},
                                               {"tEXt", QByteArray("a\0b", 3)}, {"IDAT", Zlib(Rows(20, 3)).mid(5)},
                                               {"IEND", {}}})},
        {"a chunk type that is no letters", PngOf({{"IHDR", RgbHeader(20, 3)}, {"te#t", QByteArray("a")},
                                                   {"IDAT", Zlib(Rows(20, 3))}, {"IEND", {}}})},
        {"a chunk type of the reserved kind", PngOf({{"IHDR", RgbHeader(20, 3)}, {"tExt", QByteArray("a")},
                                                     {"IDAT", Zlib(Rows(20, 3))}, {"IEND", {}}})},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(PdfImageFromPng(c.Bytes).IsNull()) << c.Name;
    EXPECT_FALSE(PdfImageFromPng(good).IsNull());
    // Sides and rows that agree go in as they are, whatever their size, in one data chunk or several.
    EXPECT_FALSE(PdfImageFromPng(PngNaming(20, 3, qCompress(QByteArray(3 * 61, 0)).mid(4))).IsNull());
    for (char filter : {0, 1, 2, 3, 4})
        EXPECT_FALSE(PdfImageFromPng(PngNaming(20, 3, Zlib(Rows(20, 3, filter)))).IsNull()) << int(filter);
    const QByteArray split = Zlib(Rows(20, 3));
    EXPECT_FALSE(PdfImageFromPng(PngOf({{"IHDR", RgbHeader(20, 3)}, {"IDAT", split.left(5)}, {"IDAT", split.mid(5)},
                                        {"IEND", {}}}))
                     .IsNull());
    // Chunks a decoder passes over, before and after the data, change nothing.
    EXPECT_FALSE(PdfImageFromPng(PngOf({{"IHDR", RgbHeader(20, 3)}, {"tEXt", QByteArray("a\0b", 3)}, {"IDAT", split},
                                        {"zzZz", QByteArray("x")}, {"IEND", {}}}))
                     .IsNull());
    // Rows larger than one piece of the inflation, each filter byte checked across the pieces' edges.
    EXPECT_FALSE(PdfImageFromPng(PngNaming(1000, 300, Zlib(Rows(1000, 300, 2)))).IsNull());
    EXPECT_TRUE(PdfImageFromPng(PngNaming(1000, 300, Zlib(Rows(1000, 299, 2) + char(9) + QByteArray(3000, 0))))
                    .IsNull());
}

TEST(PdfSheetTest, AStoredPictureWithItsHeaderTwiceIsLeftToTheReaderWhichRefusesIt)
{
    // The file the stored-picture fuzzing found: its second header makes the picture reader refuse it.
    QFile finding(QStringLiteral(ZV_SOURCE_DIR "/tests/fuzz-corpus/stored_png/repeated-ihdr.png"));
    ASSERT_TRUE(finding.open(QIODevice::ReadOnly));
    const QByteArray bytes = finding.readAll();
    EXPECT_TRUE(PdfImageFromPng(bytes).IsNull());
    EXPECT_TRUE(QImage::fromData(bytes, "PNG").isNull());
}

TEST(PdfSheetTest, AFileThatCannotBeWrittenIsRefusedAtOpen)
{
    QTemporaryDir dir;
    TPdfSheetWriter writer;
    EXPECT_FALSE(writer.Open(dir.filePath(QStringLiteral("missing/folder/x.pdf")), QSizeF(595, 842)));
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(writer.Close());
}
