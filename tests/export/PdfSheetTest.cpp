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

/** A PNG of one IHDR naming the sides, one IDAT of the given bytes and IEND, checksums right. */
static QByteArray PngNaming(quint32 AWidth, quint32 AHeight, const QByteArray &ARows)
{
    const auto be32 = [](quint32 v) {
        const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(b, 4);
    };
    const auto chunk = [&](const char *AType, const QByteArray &ABody) {
        const QByteArray typed = QByteArray(AType, 4) + ABody;
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size())));
        return be32(quint32(ABody.size())) + typed + be32(crc);
    };
    const QByteArray header = be32(AWidth) + be32(AHeight) + QByteArray("\x08\x02\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", ARows) + chunk("IEND", {});
}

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
    };
    for (const auto &c : cases)
        EXPECT_TRUE(PdfImageFromPng(c.Bytes).IsNull()) << c.Name;
    EXPECT_FALSE(PdfImageFromPng(good).IsNull());
    // Sides and rows that agree go in as they are, whatever their size.
    EXPECT_FALSE(PdfImageFromPng(PngNaming(20, 3, qCompress(QByteArray(3 * 61, 0)).mid(4))).IsNull());
}

TEST(PdfSheetTest, AFileThatCannotBeWrittenIsRefusedAtOpen)
{
    QTemporaryDir dir;
    TPdfSheetWriter writer;
    EXPECT_FALSE(writer.Open(dir.filePath(QStringLiteral("missing/folder/x.pdf")), QSizeF(595, 842)));
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(writer.Close());
}
