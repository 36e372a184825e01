#include "UPdfSheetWriter.h"

#include <document/ZipCrc32.h>
#include <foundation/ZvValueForms.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QScopeGuard>
#include <QtEndian>

#include <zlib.h>

#include <cstring>

namespace {

constexpr char PngSignature[] = "\x89PNG\r\n\x1a\n";

QByteArray Num(double AValue)
{
    QByteArray s = QByteArray::number(WritableNumber(AValue), 'f', 3);
    while (s.endsWith('0'))
        s.chop(1);
    if (s.endsWith('.'))
        s.chop(1);
    return s;
}

QByteArray Ref(int ANumber) { return QByteArray::number(ANumber) + " 0 R"; }

/** A zlib stream, which PDF's Flate filter reads: qCompress puts the length in front of one. */
QByteArray Deflate(const QByteArray &AData) { return qCompress(AData).mid(4); }

/**
 * Whether the image data is one whole zlib stream of exactly AHeight rows of ARowBytes bytes,
 * each after a filter byte PNG knows (0 to 4). Inflated a piece at a time: nothing is kept.
 */
bool InflatesToRows(const QByteArray &AData, qint64 ARowBytes, qint64 AHeight)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    const auto end = qScopeGuard([&z] { inflateEnd(&z); });
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(AData.constData()));
    z.avail_in = uInt(AData.size());
    const qint64 stride = ARowBytes + 1, total = stride * AHeight;
    qint64 out = 0;
    unsigned char piece[64 * 1024];
    int state = Z_OK;
    while (state == Z_OK) {
        z.next_out = piece;
        z.avail_out = sizeof piece;
        state = inflate(&z, Z_NO_FLUSH);
        if (state != Z_OK && state != Z_STREAM_END)
            return false;
        const qint64 got = qint64(sizeof piece - z.avail_out);
        if (got > total - out)
            return false; // more rows than the header names
        // The filter bytes that fall into this piece.
        for (qint64 at = (out + stride - 1) / stride * stride; at < out + got; at += stride)
            if (piece[at - out] > 4)
                return false;
        out += got;
        if (state == Z_OK && got == 0 && z.avail_in == 0)
            return false; // the stream stops before its end
    }
    return out == total && z.avail_in == 0;
}

/** Four ASCII letters, the third upper-case: a chunk type of the PNG format as it stands
 *  (a lower-case third letter is reserved; libpng refuses any other byte). */
bool IsChunkType(const char *AType)
{
    for (int i = 0; i < 4; ++i) {
        const char c = char(AType[i] & ~0x20);
        if (c < 'A' || c > 'Z')
            return false;
    }
    return (AType[2] & 0x20) == 0;
}

} // namespace

/** What libpng and so Qt's reader take for a side by default. */
constexpr quint32 MaxPngSide = 1000000;

TPdfImage PdfImageFromPng(const QByteArray &APng)
{
    const qsizetype n = APng.size();
    const char *d = APng.constData();
    if (n < 8 || std::memcmp(d, PngSignature, 8) != 0)
        return {};
    QSize size;
    int colours = 0;
    QByteArray data;
    bool header = false;
    bool dataSeen = false;
    bool dataEnded = false;
    for (qsizetype at = 8;;) {
        if (n - at < 12)
            return {};
        const quint32 length = qFromBigEndian<quint32>(d + at);
        if (length > quint32(n - at - 12))
            return {};
        const char *type = d + at + 4;
        const char *body = type + 4;
        if (qFromBigEndian<quint32>(body + length) != ZipCrc32(0, type, size_t(length) + 4))
            return {};
        if (std::memcmp(type, "IHDR", 4) == 0 && header)
            return {}; // a second header: which size holds is the reader's guess, so it decides
        if (!header) {
            // The first chunk is the header: 8-bit grey or RGB, standard compression and filters, no interlace.
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13)
                return {};
            const quint32 w = qFromBigEndian<quint32>(body), h = qFromBigEndian<quint32>(body + 4);
            const uchar depth = uchar(body[8]), colour = uchar(body[9]);
            // Sides above what PNG readers take are a damaged header: decoding reports it.
            if (w == 0 || h == 0 || w > MaxPngSide || h > MaxPngSide || depth != 8 || (colour != 0 && colour != 2) ||
                body[10] != 0 || body[11] != 0 || body[12] != 0)
                return {};
            size = QSize(int(w), int(h));
            colours = colour == 2 ? 3 : 1;
            // The decoder makes the whole picture at once (32 bits a pixel for colours, 8 for
            // grey, rows of whole 32-bit words) and refuses one past its allocation limit.
            const qint64 line = (qint64(w) * (colour == 2 ? 32 : 8) + 31) / 32 * 4;
            if (const int limit = QImageReader::allocationLimit(); limit > 0 && line * h > qint64(limit) << 20)
                return {};
            header = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // The image data is one run of chunks: a decoder refuses IDAT after another chunk.
            if (dataEnded)
                return {};
            data.append(body, length);
            dataSeen = true;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        } else {
            // An empty IDAT starts the run too: a decoder refuses IDAT after any other chunk once one came.
            dataEnded = dataSeen;
            if (std::memcmp(type, "tRNS", 4) == 0)
                return {}; // a transparent colour needs a mask: decoded instead
            // A critical chunk this check does not know (PLTE included) may change what the
            // picture shows or make a decoder refuse it: the decoder decides.
            if (!IsChunkType(type) || (type[0] & 0x20) == 0)
                return {};
        }
        at += qsizetype(length) + 12;
    }
    // Deflate shrinks at most about 1,032 to 1: rows the data cannot hold are a damaged file.
    const qint64 rows = qint64(size.height()) * (1 + qint64(size.width()) * colours);
    if (data.isEmpty() || rows > qint64(data.size()) * 1032 + 64)
        return {};
    // The PDF reader unpacks the rows without a word if they are wrong: they are checked here.
    if (!InflatesToRows(data, size.width() * colours, size.height()))
        return {};
    // PDF's Flate filter with PNG predictors reads the rows as PNG compressed them.
    TPdfImage out;
    out.Size = size;
    const QByteArray w = QByteArray::number(size.width());
    out.Dictionary = "/Width " + w + " /Height " + QByteArray::number(size.height()) +
                     (colours == 3 ? " /ColorSpace /DeviceRGB" : " /ColorSpace /DeviceGray") +
                     " /BitsPerComponent 8 /Filter /FlateDecode /DecodeParms << /Predictor 15 /Colors " +
                     QByteArray::number(colours) + " /BitsPerComponent 8 /Columns " + w + " >>";
    out.Data = std::move(data);
    return out;
}

TPdfImage PdfImage(const QImage &APicture)
{
    if (APicture.isNull())
        return {};
    const bool alpha = APicture.hasAlphaChannel();
    const QImage image = APicture.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int w = image.width(), h = image.height();
    const bool grey = image.allGray();
    QByteArray levels(alpha ? qsizetype(w) * h : 0, Qt::Uninitialized);
    QByteArray greys(grey ? qsizetype(w) * h : 0, Qt::Uninitialized);
    char *a = levels.data();
    char *g = greys.data();
    bool opaque = true;
    for (int y = 0; (alpha || grey) && y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (alpha) {
                *a++ = char(qAlpha(line[x]));
                opaque = opaque && qAlpha(line[x]) == 255;
            }
            if (grey)
                *g++ = char(qRed(line[x]));
        }
    }
    TPdfImage out;
    out.Size = image.size();
    const QByteArray size = "/Width " + QByteArray::number(w) + " /Height " + QByteArray::number(h);
    if (grey) {
        out.Dictionary = size + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode";
        out.Data = Deflate(greys);
    } else if (opaque) {
        // Lossless, as an opaque stored picture goes in as it is.
        QByteArray colours(qsizetype(w) * h * 3, Qt::Uninitialized);
        char *c = colours.data();
        for (int y = 0; y < h; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                *c++ = char(qRed(line[x]));
                *c++ = char(qGreen(line[x]));
                *c++ = char(qBlue(line[x]));
            }
        }
        out.Dictionary = size + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode";
        out.Data = Deflate(colours);
    } else {
        // Colours with transparency as the platform's PDF printer writes them: JPEG at quality 94.
        QBuffer buffer(&out.Data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(94);
        if (!writer.write(image))
            return {};
        out.Dictionary = size + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode";
    }
    if (alpha && !opaque) {
        // PDF has no alpha channel: a soft mask of its own, through which the sheet's white shows.
        out.MaskDictionary = size + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode";
        out.MaskData = Deflate(levels);
    }
    return out;
}

bool TPdfSheetWriter::Open(const QString &AFileName, const QSizeF &ASheet)
{
    if (FFile.isOpen() || ASheet.isEmpty())
        return false;
    FFile.setFileName(AFileName);
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    FSheet = ASheet;
    FFailed = false;
    FOffset = 0;
    FOffsets = {0, 0}; // the catalogue and the page tree, written last
    FPages.clear();
    FContent.clear();
    FXObjects.clear();
    FImages = 0;
    FPageOpen = true;
    Write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    return !FFailed;
}

void TPdfSheetWriter::NewPage(const QSizeF &ASheet)
{
    if (!FFile.isOpen())
        return;
    FinishPage();
    if (!ASheet.isEmpty())
        FSheet = ASheet;
    FPageOpen = true;
}

void TPdfSheetWriter::DrawImage(const TPdfImage &APicture, const QRectF &ATarget)
{
    if (!FFile.isOpen() || APicture.IsNull() || ATarget.isEmpty())
        return;
    QByteArray mask;
    if (!APicture.MaskDictionary.isEmpty()) {
        mask = " /SMask " + Ref(BeginObject());
        WriteStream("/Type /XObject /Subtype /Image /Interpolate true " + APicture.MaskDictionary, APicture.MaskData);
    }
    const int image = BeginObject();
    WriteStream("/Type /XObject /Subtype /Image /Interpolate true " + APicture.Dictionary + mask, APicture.Data);
    const QByteArray name = "/Im" + QByteArray::number(++FImages);
    FXObjects += name + ' ' + Ref(image) + ' ';
    // PDF counts up from the sheet's bottom edge.
    FContent += "q " + Num(ATarget.width()) + " 0 0 " + Num(ATarget.height()) + ' ' + Num(ATarget.left()) + ' ' +
                Num(FSheet.height() - ATarget.bottom()) + " cm " + name + " Do Q\n";
}

bool TPdfSheetWriter::Close()
{
    if (!FFile.isOpen())
        return false;
    FinishPage();
    QByteArray kids;
    for (int p : std::as_const(FPages))
        kids += Ref(p) + ' ';
    BeginObject(2);
    Write("<< /Type /Pages /Kids [ " + kids + "] /Count " + QByteArray::number(FPages.size()) + " >>\nendobj\n");
    BeginObject(1);
    Write("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    const qint64 xref = FOffset;
    QByteArray table = "xref\n0 " + QByteArray::number(FOffsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qint64 o : std::as_const(FOffsets))
        table += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    Write(table);
    Write("trailer\n<< /Size " + QByteArray::number(FOffsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
          QByteArray::number(xref) + "\n%%EOF\n");
    const bool ok = FFile.flush() && !FFailed && FFile.error() == QFileDevice::NoError;
    FFile.close();
    return ok;
}

void TPdfSheetWriter::Discard()
{
    if (FFile.isOpen())
        FFile.close();
    FPageOpen = false;
}

int TPdfSheetWriter::BeginObject(int ANumber)
{
    if (ANumber == 0) {
        FOffsets.append(0);
        ANumber = int(FOffsets.size());
    }
    FOffsets[ANumber - 1] = FOffset;
    Write(QByteArray::number(ANumber) + " 0 obj\n");
    return ANumber;
}

void TPdfSheetWriter::WriteStream(const QByteArray &ADictionary, const QByteArray &AData)
{
    Write("<< " + ADictionary + " /Length " + QByteArray::number(AData.size()) + " >>\nstream\n");
    Write(AData);
    Write("\nendstream\nendobj\n");
}

void TPdfSheetWriter::FinishPage()
{
    if (!FPageOpen)
        return;
    FPageOpen = false;
    const int content = BeginObject();
    WriteStream(QByteArray(), FContent);
    const int page = BeginObject();
    Write("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Num(FSheet.width()) + ' ' + Num(FSheet.height()) +
          "] /Resources << /XObject << " + FXObjects + ">> >> /Contents " + Ref(content) + " >>\nendobj\n");
    FPages << page;
    FContent.clear();
    FXObjects.clear();
    FImages = 0;
}

void TPdfSheetWriter::Write(const QByteArray &ABytes)
{
    if (FFailed)
        return;
    if (FFile.write(ABytes) != ABytes.size())
        FFailed = true;
    FOffset += ABytes.size();
}
