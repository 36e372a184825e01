#include "ZvPictureFiles.h"

#include "UMessageTable.h"
#include "ZvFileErrorText.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

#include <cerrno>

namespace {

/** The kinds of picture taken, as the image reader names them. */
const QList<QByteArray> &TakenFormats()
{
    static const QList<QByteArray> formats{"png", "jpeg", "bmp", "gif", "svg"};
    return formats;
}

bool TooLarge(const QSize &ASize)
{
    return ASize.width() > MaxPictureSide || ASize.height() > MaxPictureSide ||
           qint64(ASize.width()) * ASize.height() * 4 > MaxPictureDecodedBytes;
}

quint8 At(const QByteArray &AData, qint64 APos)
{
    return quint8(AData[qsizetype(APos)]);
}

// Decoders fill in what a file cut short lacks (the JPEG and BMP readers give a grey or
// black rest and call it a picture): whether every part is there is told from the file's
// own layout instead.

/** Chunk by chunk to the closing IEND chunk. */
bool PngIsWhole(const QByteArray &AData)
{
    qint64 pos = 8;
    while (pos + 12 <= AData.size()) {
        const quint32 length = qFromBigEndian<quint32>(AData.constData() + pos);
        if (length > 0x7FFFFFFFu)
            return false;
        const QByteArray type = AData.mid(qsizetype(pos + 4), 4);
        pos += 12 + qint64(length);
        if (pos > AData.size())
            return false;
        if (type == "IEND")
            return true;
    }
    return false;
}

/** Segment by segment, through the coded data of each scan, to the end-of-picture marker. */
bool JpegIsWhole(const QByteArray &AData)
{
    const qint64 size = AData.size();
    qint64 pos = 2;
    while (pos < size) {
        // Bytes between segments are passed over, as decoders do; fill bytes lead a marker.
        if (At(AData, pos) != 0xFF) {
            ++pos;
            continue;
        }
        while (pos < size && At(AData, pos) == 0xFF)
            ++pos;
        if (pos >= size)
            return false;
        const quint8 marker = At(AData, pos++);
        if (marker == 0xD9)
            return true;
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no length follows
        if (pos + 2 > size)
            return false;
        const qint64 length = qFromBigEndian<quint16>(AData.constData() + pos);
        if (length < 2 || pos + length > size)
            return false;
        pos += length;
        if (marker != 0xDA)
            continue;
        // A scan's coded data runs to the next marker that is neither a stuffed byte nor a restart.
        for (;;) {
            if (pos + 1 >= size)
                return false;
            if (At(AData, pos) != 0xFF) {
                ++pos;
                continue;
            }
            const quint8 next = At(AData, pos + 1);
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                pos += 2;
                continue;
            }
            if (next == 0xFF) {
                ++pos;
                continue;
            }
            break;
        }
    }
    return false;
}

/** The pixel data its headers place and measure lies within the file. */
bool BmpIsWhole(const QByteArray &AData)
{
    if (AData.size() < 26)
        return false;
    const char *d = AData.constData();
    const qint64 offset = qFromLittleEndian<quint32>(d + 10);
    const quint32 header = qFromLittleEndian<quint32>(d + 14);
    qint64 width = 0, height = 0, bits = 0, compression = 0, imageSize = 0;
    if (header == 12) {
        width = qFromLittleEndian<quint16>(d + 18);
        height = qFromLittleEndian<quint16>(d + 20);
        bits = qFromLittleEndian<quint16>(d + 24);
    } else {
        if (AData.size() < 38)
            return false;
        width = qAbs(qint64(qFromLittleEndian<qint32>(d + 18)));
        height = qAbs(qint64(qFromLittleEndian<qint32>(d + 22)));
        bits = qFromLittleEndian<quint16>(d + 28);
        compression = qFromLittleEndian<quint32>(d + 30);
        imageSize = qFromLittleEndian<quint32>(d + 34);
    }
    // The reader's size, within the limits, comes from these fields: others are no such picture.
    if (width > MaxPictureSide || height > MaxPictureSide || bits > 64)
        return false;
    // Plain rows (also with bit fields) have a size of their own; packed data has the one its header gives.
    const bool rows = compression == 0 || compression == 3 || compression == 6;
    const qint64 data = rows ? (width * bits + 31) / 32 * 4 * height : qMax<qint64>(imageSize, 1);
    return offset + data <= AData.size();
}

/** Block by block: every block begun is whole, and a picture's data is there. */
bool GifIsWhole(const QByteArray &AData)
{
    const qint64 size = AData.size();
    if (size < 13)
        return false;
    qint64 pos = 13;
    if (At(AData, 10) & 0x80)
        pos += 3ll << ((At(AData, 10) & 7) + 1);
    const auto subBlocks = [&]() {
        for (;;) {
            if (pos >= size)
                return false;
            const quint8 n = At(AData, pos++);
            if (n == 0)
                return true;
            pos += n;
        }
    };
    bool picture = false;
    while (pos < size) {
        const quint8 block = At(AData, pos++);
        if (block == 0x3B)
            return picture;
        if (block == 0x21) {
            ++pos; // the extension's label
            if (!subBlocks())
                return false;
        } else if (block == 0x2C) {
            if (pos + 10 > size)
                return false;
            const quint8 flags = At(AData, pos + 8);
            pos += 9;
            if (flags & 0x80)
                pos += 3ll << ((flags & 7) + 1);
            ++pos; // the code size
            if (!subBlocks())
                return false;
            picture = true;
        } else {
            return false;
        }
    }
    // Ended after a whole picture without the closing byte: what is there is whole.
    return picture;
}

bool IsWhole(const QByteArray &AFormat, const QByteArray &AData)
{
    if (AFormat == "png")
        return PngIsWhole(AData);
    if (AFormat == "jpeg")
        return JpegIsWhole(AData);
    if (AFormat == "bmp")
        return BmpIsWhole(AData);
    if (AFormat == "gif")
        return GifIsWhole(AData);
    return true; // an SVG cut short does not parse: its size is unknown
}

/** The size the header of a PNG, a BMP or a GIF declares, read from its fields: the image
 *  reader gives none for a size it will not decode. Invalid when the header is too short. */
QSize DeclaredSize(const QByteArray &AFormat, const QByteArray &AData)
{
    const char *d = AData.constData();
    if (AFormat == "png" && AData.size() >= 24)
        return QSize(int(qMin<quint32>(qFromBigEndian<quint32>(d + 16), 0x7FFFFFFF)),
                     int(qMin<quint32>(qFromBigEndian<quint32>(d + 20), 0x7FFFFFFF)));
    if (AFormat == "bmp" && AData.size() >= 26) {
        if (qFromLittleEndian<quint32>(d + 14) == 12)
            return QSize(qFromLittleEndian<quint16>(d + 18), qFromLittleEndian<quint16>(d + 20));
        const qint64 width = qAbs(qint64(qFromLittleEndian<qint32>(d + 18)));
        const qint64 height = qAbs(qint64(qFromLittleEndian<qint32>(d + 22)));
        return QSize(int(qMin<qint64>(width, 0x7FFFFFFF)), int(qMin<qint64>(height, 0x7FFFFFFF)));
    }
    if (AFormat == "gif" && AData.size() >= 10)
        return QSize(qFromLittleEndian<quint16>(d + 6), qFromLittleEndian<quint16>(d + 8));
    return QSize();
}

/** The check, leaving the reader at the picture's start for a decode. */
TPictureDecode Check(const QByteArray &AData, QBuffer &ABuffer, QImageReader &AReader)
{
    ABuffer.setData(AData);
    ABuffer.open(QIODevice::ReadOnly);
    AReader.setDevice(&ABuffer);
    // The format is read first: a reader that fails to tell the size forgets it.
    const QByteArray format = AReader.canRead() ? AReader.format() : QByteArray();
    if (!TakenFormats().contains(format))
        return TPictureDecode::NotAPicture;
    // A picture of a kind taken whose size the reader cannot tell is too large when its
    // header says so (the reader tells no size it would not decode), else damaged.
    const QSize size = AReader.size();
    if (!size.isValid()) {
        const QSize declared = DeclaredSize(format, AData);
        return declared.isValid() && TooLarge(declared) ? TPictureDecode::TooLarge : TPictureDecode::Damaged;
    }
    if (TooLarge(size))
        return TPictureDecode::TooLarge;
    if (!IsWhole(format, AData))
        return TPictureDecode::Damaged;
    return TPictureDecode::Decoded;
}

/** Opens and reads APath: empty with its bytes in AData, else why it could not be read. */
QString ReadFileBytes(const QString &APath, QByteArray &AData)
{
    QFile file(APath);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        return FileReadErrorReason(file, errno);
    if (file.size() > MaxPictureDecodedBytes)
        return FormatMsg(msgPictureTooLarge, {QFileInfo(APath).fileName()});
    AData = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return FileReadErrorReason(file, errno);
    return QString();
}

} // namespace

TPictureDecode CheckPicture(const QByteArray &AData)
{
    QBuffer buffer;
    QImageReader reader;
    return Check(AData, buffer, reader);
}

TPictureDecode DecodePicture(const QByteArray &AData, QImage &AImage)
{
    AImage = QImage();
    QBuffer buffer;
    QImageReader reader;
    const TPictureDecode checked = Check(AData, buffer, reader);
    // No picture, too large, or a size that cannot be told: nothing is decoded.
    if (checked == TPictureDecode::NotAPicture || checked == TPictureDecode::TooLarge || !reader.size().isValid())
        return checked;
    // The header's size is not always what the decoder makes (a GIF's screen may be
    // smaller than its frame, or empty): the picture it gives is measured too, and one too
    // large is said to be so even when its file is also cut short. Qt's own limit on what
    // one decode allocates bounds the work until then.
    reader.setAutoTransform(true);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return TPictureDecode::Damaged;
    if (TooLarge(image.size()))
        return TPictureDecode::TooLarge;
    if (checked != TPictureDecode::Decoded)
        return checked;
    AImage = image;
    return TPictureDecode::Decoded;
}

QString PictureDecodeFailure(TPictureDecode AResult, const QString &AShown)
{
    switch (AResult) {
    case TPictureDecode::Decoded: return QString();
    case TPictureDecode::TooLarge: return FormatMsg(msgPictureTooLarge, {AShown});
    case TPictureDecode::Damaged: return FormatMsg(msgPictureDamaged, {AShown});
    case TPictureDecode::NotAPicture: break;
    }
    return FormatMsg(msgPictureUnreadable, {AShown});
}

QString ReadPictureFile(const QString &APath, QImage &AImage)
{
    AImage = QImage();
    QByteArray bytes;
    if (const QString failure = ReadFileBytes(APath, bytes); !failure.isEmpty())
        return failure;
    return PictureDecodeFailure(DecodePicture(bytes, AImage), QFileInfo(APath).fileName());
}

QString CheckPictureFile(const QString &APath)
{
    QByteArray bytes;
    if (const QString failure = ReadFileBytes(APath, bytes); !failure.isEmpty())
        return failure;
    return PictureDecodeFailure(CheckPicture(bytes), QFileInfo(APath).fileName());
}

QString PictureFilePatterns()
{
    return QStringLiteral("*.png *.jpg *.jpeg *.bmp *.gif *.svg");
}

QString PictureFileFilter(const QString &ALabel)
{
    return ALabel + QStringLiteral(" (") + PictureFilePatterns() + QLatin1Char(')');
}
