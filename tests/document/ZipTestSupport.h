#pragma once

#include <document/ZipFileEx.h>

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace ziptest {

/** The message of the zip error f raises, or "<no error>". */
template <typename F>
QString ZipError(F &&f)
{
    try {
        f();
    } catch (const EZipException &e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

/** A named entry with its content and how it is stored. */
struct Entry {
    QString name;
    QByteArray data;
    quint16 method = zcDeflate;
};

/** Deterministic bytes: text-like when compressible, else pseudo-random. */
inline QByteArray Bytes(int size, bool compressible, quint32 seed = 1)
{
    QByteArray b(size, Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 1;
    for (int i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        b[i] = compressible ? "<node id=\"7\">text</node>\n"[(i + (x >> 28)) % 24] : char(x >> 24);
    }
    return b;
}

/** Writes the entries into a new in-memory archive and returns its bytes. */
inline QByteArray MakeArchive(const QList<Entry> &entries, const QString &comment = QString(), bool utf8 = true)
{
    QBuffer buf;
    buf.open(QIODevice::ReadWrite);
    TZipFileEx zip;
    zip.Open(&buf, zmWrite);
    zip.SetUTF8Support(utf8);
    for (const Entry &e : entries)
        zip.Add(e.data, e.name, e.method);
    if (!comment.isNull())
        zip.SetComment(comment);
    zip.Close();
    return buf.data();
}

/** Opens an archive held in bytes; the buffer lives as long as the returned pair. */
struct OpenArchive {
    QByteArray bytes;
    QBuffer buffer;
    TZipFileEx zip;
    OpenArchive(const QByteArray &data, TZipMode mode)
        : bytes(data)
    {
        buffer.setBuffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        zip.Open(&buffer, mode);
    }
};

} // namespace ziptest
