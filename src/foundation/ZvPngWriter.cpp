#include "ZvPngWriter.h"

#include "ZvQuickDeflate.h"

#include <QColorSpace>
#include <QIODevice>
#include <QImageWriter>

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace zvpictures {
namespace {

void PutBigEndian(std::vector<uchar> &AOut, quint32 AValue)
{
    AOut.push_back(uchar(AValue >> 24));
    AOut.push_back(uchar(AValue >> 16));
    AOut.push_back(uchar(AValue >> 8));
    AOut.push_back(uchar(AValue));
}

/** One chunk: length, type, data, CRC of type and data. */
bool WriteChunk(QIODevice *ADevice, const char (&AType)[5], const uchar *AData, size_t ASize)
{
    std::vector<uchar> head;
    PutBigEndian(head, quint32(ASize));
    head.insert(head.end(), AType, AType + 4);
    uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(AType), 4);
    if (ASize > 0)
        crc = crc32(crc, AData, uInt(ASize));
    std::vector<uchar> tail;
    PutBigEndian(tail, quint32(crc));
    return ADevice->write(reinterpret_cast<const char *>(head.data()), qint64(head.size())) == qint64(head.size())
           && (ASize == 0 || ADevice->write(reinterpret_cast<const char *>(AData), qint64(ASize)) == qint64(ASize))
           && ADevice->write(reinterpret_cast<const char *>(tail.data()), 4) == 4;
}

bool WriteChunk(QIODevice *ADevice, const char (&AType)[5], const std::vector<uchar> &AData)
{
    return WriteChunk(ADevice, AType, AData.data(), AData.size());
}

bool IsDeep(QImage::Format AFormat)
{
    switch (AFormat) {
    case QImage::Format_Grayscale16:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_RGBX16FPx4:
    case QImage::Format_RGBA16FPx4:
    case QImage::Format_RGBA16FPx4_Premultiplied:
    case QImage::Format_RGBX32FPx4:
    case QImage::Format_RGBA32FPx4:
    case QImage::Format_RGBA32FPx4_Premultiplied:
        return true;
    default:
        return false;
    }
}

/** The ancillary chunks a reader needs to see the picture as it was: colour space, pixel
 *  density and texts. */
bool WriteAncillary(QIODevice *ADevice, const QImage &APicture)
{
    if (APicture.colorSpace().isValid()) {
        const QByteArray profile = APicture.colorSpace().iccProfile();
        if (!profile.isEmpty()) {
            uLongf packedSize = compressBound(uLong(profile.size()));
            std::vector<uchar> data{'I', 'C', 'C', 0, 0}; // name, its end, deflate
            const size_t at = data.size();
            data.resize(at + packedSize);
            if (compress2(data.data() + at, &packedSize, reinterpret_cast<const Bytef *>(profile.constData()),
                          uLong(profile.size()), Z_BEST_SPEED) != Z_OK)
                return false;
            data.resize(at + packedSize);
            if (!WriteChunk(ADevice, "iCCP", data))
                return false;
        }
    }
    if (APicture.dotsPerMeterX() > 0 && APicture.dotsPerMeterY() > 0) {
        std::vector<uchar> data;
        PutBigEndian(data, quint32(APicture.dotsPerMeterX()));
        PutBigEndian(data, quint32(APicture.dotsPerMeterY()));
        data.push_back(1); // per metre
        if (!WriteChunk(ADevice, "pHYs", data))
            return false;
    }
    const QStringList keys = APicture.textKeys();
    for (const QString &key : keys) {
        const QByteArray name = key.toLatin1();
        const QString value = APicture.text(key);
        // tEXt holds Latin-1 only; a key or text it cannot hold is left out.
        if (name.isEmpty() || name.size() > 79 || QString::fromLatin1(name) != key
            || QString::fromLatin1(value.toLatin1()) != value)
            continue;
        std::vector<uchar> data(name.begin(), name.end());
        data.push_back(0);
        const QByteArray text = value.toLatin1();
        data.insert(data.end(), text.begin(), text.end());
        if (!WriteChunk(ADevice, "tEXt", data))
            return false;
    }
    return true;
}

/** A thread's packer and row buffer, used for every picture it writes: fresh memory for
 *  each would cost more than writing a small picture. */
struct TPngScratch
{
    TQuickDeflate Deflate;
    std::vector<uchar> Rows;
    std::vector<QRgb> Straight; // a row with its colours no longer multiplied by alpha
};

/** What the packer made so far, as one IDAT chunk once there is enough of it. */
bool WriteIdat(QIODevice *ADevice, TQuickDeflate &ADeflate, bool AAll)
{
    constexpr size_t ChunkBytes = 64 * 1024;
    if (ADeflate.Size() == 0 || (!AAll && ADeflate.Size() < ChunkBytes))
        return true;
    const bool ok = WriteChunk(ADevice, "IDAT", ADeflate.Data(), ADeflate.Size());
    ADeflate.Take();
    return ok;
}

/** Each byte of A less the same byte of B, the four at once (no borrow between them). */
inline quint32 BytesLess(quint32 A, quint32 B)
{
    return ((A | 0x80808080u) - (B & 0x7F7F7F7Fu)) ^ ((A ^ ~B) & 0x80808080u);
}

/** Pixels [AFrom, ATo) of a row with the "sub" filter, from 32-bit pixels to RGB or RGBA
 *  bytes (red first) at AOut: each byte less the same byte of the pixel to its left. Stores
 *  may pass the last pixel's bytes by one. */
void SubFilterPixels(const QRgb *ASrc, int AFrom, int ATo, bool AAlpha, uchar *AOut)
{
    QRgb left = AFrom > 0 ? ASrc[AFrom - 1] : 0;
    // A pixel's bytes are stored at once; the next pixel overwrites the fourth byte of an
    // opaque one.
    if (AAlpha) {
        for (int x = AFrom; x < ATo; ++x, AOut += 4) {
            const quint32 d = qToLittleEndian(std::rotr(qbswap(BytesLess(ASrc[x], left)), 8));
            left = ASrc[x];
            std::memcpy(AOut, &d, 4);
        }
    } else {
        for (int x = AFrom; x < ATo; ++x, AOut += 3) {
            const quint32 d = qToLittleEndian(qbswap(BytesLess(ASrc[x], left)) >> 8);
            left = ASrc[x];
            std::memcpy(AOut, &d, 4);
        }
    }
}

/** A whole row; stores may pass the row's end by up to four bytes. */
void SubFilterRow(const QRgb *ASrc, int AWidth, bool AAlpha, uchar *AOut)
{
    SubFilterPixels(ASrc, 0, AWidth, AAlpha, AOut);
}

#if defined(__x86_64__) && defined(__GNUC__) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
#define ZV_SUB_FILTER_SSSE3
/** The same four pixels at a time, where the processor can shuffle bytes. */
__attribute__((target("ssse3"))) void SubFilterRowSsse3(const QRgb *ASrc, int AWidth, bool AAlpha, uchar *AOut)
{
    if (AWidth < 5) {
        SubFilterRow(ASrc, AWidth, AAlpha, AOut);
        return;
    }
    // The first pixel has nothing to its left; the rest are taken against the one before.
    const int step = AAlpha ? 4 : 3;
    SubFilterPixels(ASrc, 0, 1, AAlpha, AOut);
    uchar *out = AOut + step;
    const __m128i order = AAlpha ? _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15)
                                 : _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int x = 1;
    for (; x + 4 <= AWidth; x += 4, out += 4 * step) {
        const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i *>(ASrc + x));
        const __m128i prev = _mm_loadu_si128(reinterpret_cast<const __m128i *>(ASrc + x - 1));
        // Opaque: twelve bytes are due, and the last four of the store are overwritten next.
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_shuffle_epi8(_mm_sub_epi8(cur, prev), order));
    }
    SubFilterPixels(ASrc, x, AWidth, AAlpha, out);
}
#endif

using TSubFilterRow = void (*)(const QRgb *, int, bool, uchar *);

TSubFilterRow SubFilterRowFunction()
{
#ifdef ZV_SUB_FILTER_SSSE3
    if (__builtin_cpu_supports("ssse3"))
        return SubFilterRowSsse3;
#endif
    return SubFilterRow;
}

} // namespace

bool WriteQuickPng(QIODevice *ADevice, const QImage &APicture)
{
    if (!ADevice || APicture.isNull())
        return false;
    if (IsDeep(APicture.format())) {
        QImageWriter writer(ADevice, "PNG");
        return writer.write(APicture);
    }
    // Rows are read as 32-bit pixels; an opaque picture is written as RGB, one with
    // transparency as RGBA with its colours not multiplied by alpha, as PNG holds them.
    const bool alpha = APicture.hasAlphaChannel();
    QImage picture = APicture;
    const QImage::Format f = picture.format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        picture = picture.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const bool premultiplied = picture.format() == QImage::Format_ARGB32_Premultiplied;
    const int w = picture.width();
    const int h = picture.height();
    const int bpp = alpha ? 4 : 3;

    static const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    if (ADevice->write(signature, 8) != 8)
        return false;
    std::vector<uchar> header;
    PutBigEndian(header, quint32(w));
    PutBigEndian(header, quint32(h));
    header.insert(header.end(), {8, uchar(alpha ? 6 : 2), 0, 0, 0}); // 8 bits, RGB(A), deflate, filters, no interlace
    if (!WriteChunk(ADevice, "IHDR", header) || !WriteAncillary(ADevice, picture))
        return false;

    // Every row with the "sub" filter (each byte less the same byte of the pixel to its
    // left): cheap, and it turns the smooth runs of a photograph into small numbers.
    static const TSubFilterRow subFilterRow = SubFilterRowFunction();
    thread_local TPngScratch scratch;
    TQuickDeflate &deflate = scratch.Deflate;
    deflate.Begin();
    const size_t rowBytes = 1 + size_t(w) * size_t(bpp);
    // Rows are packed in batches of about the packer's block.
    const int rowsPerBatch = int(std::max<size_t>(1, TQuickDeflate::BlockBytes / rowBytes));
    scratch.Rows.resize(rowBytes * size_t(rowsPerBatch) + 4); // a pixel's four-byte store may pass the last row's end
    if (premultiplied)
        scratch.Straight.resize(size_t(w));
    for (int y0 = 0; y0 < h; y0 += rowsPerBatch) {
        const int n = std::min(rowsPerBatch, h - y0);
        for (int r = 0; r < n; ++r) {
            const QRgb *src = reinterpret_cast<const QRgb *>(picture.constScanLine(y0 + r));
            if (premultiplied) {
                for (int x = 0; x < w; ++x)
                    scratch.Straight[size_t(x)] = qUnpremultiply(src[x]);
                src = scratch.Straight.data();
            }
            uchar *out = scratch.Rows.data() + size_t(r) * rowBytes;
            *out++ = 1;
            subFilterRow(src, w, alpha, out);
        }
        deflate.Add(scratch.Rows.data(), rowBytes * size_t(n));
        if (!WriteIdat(ADevice, deflate, false))
            return false;
    }
    deflate.Finish();
    if (!WriteIdat(ADevice, deflate, true))
        return false;
    return WriteChunk(ADevice, "IEND", nullptr, 0);
}

} // namespace zvpictures
