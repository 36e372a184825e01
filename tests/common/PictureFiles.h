#pragma once

// Picture files of every kind the program takes, made in the test: PNG, JPEG and BMP as
// the image writer makes them, a GIF encoded here (the writer makes none) and an SVG
// written by hand; each also cut short, a text named as a picture, and pictures that
// declare a size past the limits.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QString>
#include <QtEndian>

#include <vector>

namespace zvtest {

/** A GIF of ASize in one colour, with a four-colour table and the codes kept at three bits
 *  (a clear code every second pixel), so that nothing needs compressing. */
inline QByteArray GifOf(QSize ASize, const QColor &AColour)
{
    QByteArray out("GIF89a");
    const auto le16 = [&out](int AValue) {
        out.append(char(AValue & 0xFF));
        out.append(char((AValue >> 8) & 0xFF));
    };
    le16(ASize.width());
    le16(ASize.height());
    out.append(char(0x81)); // a table of 2^(1+1) colours
    out.append(char(0));
    out.append(char(0));
    for (const QColor &c : {AColour, QColor(Qt::black), QColor(Qt::white), QColor(Qt::gray)}) {
        out.append(char(c.red()));
        out.append(char(c.green()));
        out.append(char(c.blue()));
    }
    out.append(char(0x2C));
    le16(0);
    le16(0);
    le16(ASize.width());
    le16(ASize.height());
    out.append(char(0));
    out.append(char(2)); // code size: clear 4, end 5, codes of three bits
    QByteArray codes;
    quint32 bits = 0;
    int count = 0;
    const auto put = [&](int ACode) {
        bits |= quint32(ACode) << count;
        count += 3;
        while (count >= 8) {
            codes.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    const qint64 pixels = qint64(ASize.width()) * ASize.height();
    for (qint64 i = 0; i < pixels; ++i) {
        if (i % 2 == 0)
            put(4);
        put(0);
    }
    put(5);
    if (count > 0)
        codes.append(char(bits & 0xFF));
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append(char(0));
    out.append(char(0x3B));
    return out;
}

/** An SVG of ASize filled with one colour. */
inline QByteArray SvgOf(QSize ASize, const QColor &AColour)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" "
                          "height=\"%2\"><rect width=\"%1\" height=\"%2\" fill=\"%3\"/></svg>\n")
        .arg(ASize.width())
        .arg(ASize.height())
        .arg(AColour.name())
        .toUtf8();
}

/** A picture of ASize in one colour, with a darker band across its middle, written by the
 *  image writer in AFormat ("png", "jpg", "bmp"), or made here ("gif", "svg"). */
inline QByteArray PictureOf(const char *AFormat, QSize ASize, const QColor &AColour)
{
    const QByteArray format(AFormat);
    if (format == "gif")
        return GifOf(ASize, AColour);
    if (format == "svg")
        return SvgOf(ASize, AColour);
    QImage image(ASize, QImage::Format_RGB32);
    image.fill(AColour);
    {
        QPainter p(&image);
        p.fillRect(QRect(0, ASize.height() / 3, ASize.width(), ASize.height() / 3), AColour.darker(150));
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format.constData(), 90);
    return data;
}

/** The first part of a picture's file, as a copy stopped half way leaves it. */
inline QByteArray CutShort(const QByteArray &AData)
{
    return AData.left(AData.size() * 6 / 10);
}

inline quint32 PngChunkCrc(const char *AData, int ASize)
{
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 0; i < ASize; ++i) {
        crc ^= quint8(AData[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

/** A small PNG whose header (with a sound checksum) declares AWidth x AHeight. */
inline QByteArray PngDeclaring(quint32 AWidth, quint32 AHeight)
{
    QByteArray png = PictureOf("png", QSize(2, 2), Qt::green);
    qToBigEndian(AWidth, png.data() + 16);
    qToBigEndian(AHeight, png.data() + 20);
    qToBigEndian(PngChunkCrc(png.constData() + 12, 17), png.data() + 29);
    return png;
}

/** A small BMP whose header declares AWidth x AHeight. */
inline QByteArray BmpDeclaring(qint32 AWidth, qint32 AHeight)
{
    QByteArray bmp = PictureOf("bmp", QSize(2, 2), Qt::green);
    qToLittleEndian(AWidth, bmp.data() + 18);
    qToLittleEndian(AHeight, bmp.data() + 22);
    return bmp;
}

/** One kind of file a user may hand the program as a picture. */
struct TPictureFileCase {
    const char *Name;
    /** The file's name (its extension is the kind it claims). */
    QString FileName;
    QByteArray Data;
    /** A picture the program takes. */
    bool Taken;
    /** The key of the message of a file refused: "damaged", "notapicture", "toolarge". */
    const char *Reason;
};

/** Every kind of file of the table: each kind taken, each cut short, text named as a
 *  picture, and pictures too large. The pictures are AColour, 60 x 40. */
inline std::vector<TPictureFileCase> PictureFileCases(const QColor &AColour = QColor(40, 140, 200))
{
    const QSize size(60, 40);
    std::vector<TPictureFileCase> cases;
    for (const char *kind : {"png", "jpg", "bmp", "gif", "svg"}) {
        const QByteArray whole = PictureOf(kind, size, AColour);
        cases.push_back({kind, QStringLiteral("picture.") + QLatin1String(kind), whole, true, ""});
    }
    for (const char *kind : {"png", "jpg", "bmp", "gif", "svg"}) {
        const QByteArray whole = PictureOf(kind, size, AColour);
        cases.push_back({"cut short", QStringLiteral("cut.") + QLatin1String(kind), CutShort(whole), false, "damaged"});
    }
    cases.push_back({"text named as a picture", QStringLiteral("notes.png"), QByteArray("these are notes, not a picture"),
                     false, "notapicture"});
    cases.push_back({"a document of another kind", QStringLiteral("notes.txt"), QByteArray("plain notes"), false,
                     "notapicture"});
    cases.push_back({"too large", QStringLiteral("huge.png"), PngDeclaring(20000, 20000), false, "toolarge"});
    cases.push_back({"too large", QStringLiteral("huge.bmp"), BmpDeclaring(30000, 30000), false, "toolarge"});
    return cases;
}

} // namespace zvtest
