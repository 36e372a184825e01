#include "ZvPngWriter.h"

#include <QColorSpace>
#include <QIODevice>
#include <QImageWriter>

#include <zlib.h>

#include <algorithm>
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

/** A thread's deflate state and buffers, set up once and used for every picture it writes:
 *  fresh memory for each would cost more than writing a small picture. */
struct TPngScratch
{
    TPngScratch()
    {
        // zlib's fastest level: a working copy is written once and packed again on save.
        Ready = deflateInit(&Z, Z_BEST_SPEED) == Z_OK;
    }
    ~TPngScratch()
    {
        if (Ready)
            deflateEnd(&Z);
    }
    TPngScratch(const TPngScratch &) = delete;
    TPngScratch &operator=(const TPngScratch &) = delete;

    z_stream Z{};
    bool Ready = false;
    std::vector<uchar> Out = std::vector<uchar>(64 * 1024);
    std::vector<uchar> Rows;
    std::vector<QRgb> Straight; // a row with its colours no longer multiplied by alpha
};

/** Deflates the filtered rows and writes them as IDAT chunks of a bounded size. */
class TIdatWriter
{
public:
    TIdatWriter(QIODevice *ADevice, TPngScratch &AScratch) : FDevice(ADevice), FS(AScratch)
    {
        FOk = FS.Ready && deflateReset(&FS.Z) == Z_OK;
        FS.Z.next_out = FS.Out.data();
        FS.Z.avail_out = uInt(FS.Out.size());
    }

    bool Add(const uchar *AData, size_t ASize, bool ALast)
    {
        if (!FOk)
            return false;
        z_stream &z = FS.Z;
        z.next_in = const_cast<Bytef *>(AData);
        z.avail_in = uInt(ASize);
        const int flush = ALast ? Z_FINISH : Z_NO_FLUSH;
        while (true) {
            const int rc = deflate(&z, flush);
            if (rc == Z_STREAM_ERROR)
                return FOk = false;
            if (z.avail_out == 0 && !Flush())
                return false;
            if (ALast ? rc == Z_STREAM_END : z.avail_in == 0)
                break;
        }
        return !ALast || Flush();
    }

private:
    bool Flush()
    {
        const size_t n = FS.Out.size() - FS.Z.avail_out;
        if (n > 0 && !WriteChunk(FDevice, "IDAT", FS.Out.data(), n))
            return FOk = false;
        FS.Z.next_out = FS.Out.data();
        FS.Z.avail_out = uInt(FS.Out.size());
        return true;
    }

    QIODevice *FDevice;
    TPngScratch &FS;
    bool FOk = false;
};

/** Each byte of A less the same byte of B, the four at once (no borrow between them). */
inline quint32 BytesLess(quint32 A, quint32 B)
{
    return ((A | 0x80808080u) - (B & 0x7F7F7F7Fu)) ^ ((A ^ ~B) & 0x80808080u);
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
    thread_local TPngScratch scratch;
    TIdatWriter idat(ADevice, scratch);
    constexpr int RowsPerBatch = 8;
    const size_t rowBytes = 1 + size_t(w) * size_t(bpp);
    scratch.Rows.resize(rowBytes * RowsPerBatch);
    if (premultiplied)
        scratch.Straight.resize(size_t(w));
    for (int y0 = 0; y0 < h; y0 += RowsPerBatch) {
        const int n = std::min(RowsPerBatch, h - y0);
        for (int r = 0; r < n; ++r) {
            const QRgb *src = reinterpret_cast<const QRgb *>(picture.constScanLine(y0 + r));
            if (premultiplied) {
                for (int x = 0; x < w; ++x)
                    scratch.Straight[size_t(x)] = qUnpremultiply(src[x]);
                src = scratch.Straight.data();
            }
            uchar *out = scratch.Rows.data() + size_t(r) * rowBytes;
            *out++ = 1;
            QRgb left = 0;
            if (alpha) {
                for (int x = 0; x < w; ++x, out += 4) {
                    const quint32 d = BytesLess(src[x], left);
                    left = src[x];
                    out[0] = uchar(d >> 16), out[1] = uchar(d >> 8), out[2] = uchar(d), out[3] = uchar(d >> 24);
                }
            } else {
                for (int x = 0; x < w; ++x, out += 3) {
                    const quint32 d = BytesLess(src[x], left);
                    left = src[x];
                    out[0] = uchar(d >> 16), out[1] = uchar(d >> 8), out[2] = uchar(d);
                }
            }
        }
        if (!idat.Add(scratch.Rows.data(), rowBytes * size_t(n), y0 + n >= h))
            return false;
    }
    return WriteChunk(ADevice, "IEND", nullptr, 0);
}

} // namespace zvpictures
