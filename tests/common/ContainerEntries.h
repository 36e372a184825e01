#pragma once

// Project containers made and read apart from the program's document: a zip of named
// entries, and the entries of one (for tests that read back what a file, a backup or a
// revision holds).

#include <document/ZipFileEx.h>

#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

namespace zvtest {

/** A container of these entries, deflated, in this order. */
inline QByteArray ZipOf(const QList<QPair<QString, QByteArray>> &AEntries)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TZipFileEx zip;
    zip.Open(&buffer, zmWrite);
    for (const auto &e : AEntries)
        zip.Add(e.second, e.first, zcDeflate);
    zip.Close();
    return buffer.data();
}

/** Every entry of a container by name; none for bytes that are no container. */
inline QHash<QString, QByteArray> EntriesOf(const QByteArray &AContainer)
{
    QHash<QString, QByteArray> entries;
    QByteArray copy = AContainer;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    try {
        TZipFileEx zip;
        zip.Open(&buffer, zmRead);
        for (int i = 0; i < zip.FileCount(); ++i) {
            QByteArray bytes;
            zip.Read(i, bytes);
            entries.insert(zip.GetFileName(i), bytes);
        }
    } catch (const std::exception &) {
        return {};
    }
    return entries;
}

} // namespace zvtest
