/*
 * Builds icon library archives for the tests without any fixture data on disk. Index() turns a
 * list of items into the XML, Png() and Glyph() produce the entry bytes, and WritePngLibrary() and
 * WriteSvgLibrary() pair the two and pass them to WriteArchive(). The bytes depend only on an
 * item's position in the list, so a test can compute what it should read back.
 */
#pragma once

#include <document/ZipFileEx.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

/** Small hand-made icon libraries: an index and entries written into a ".zvi2". */
namespace icontest {

// An aggregate whose later fields have defaults: a test writes {ID} alone, or ID and Group, and
// gets the rest filled in.
struct TItem
{
    QString ID;
    QString Group = QStringLiteral("Life");
    QString En = QStringLiteral("word");
    QString Zn = QStringLiteral("词");
    QString Spell = QStringLiteral("ci");
};

inline QByteArray Groups()
{
    return "<groups>"
           "<group name=\"Life\" priority=\"2\"><zhCN>生活</zhCN><enUS>Life</enUS></group>"
           "<group name=\"Edit\" priority=\"4\"><zhCN>编辑</zhCN><enUS>Edit</enUS></group>"
           "<group name=\"File\" priority=\"4\"><zhCN>文件</zhCN><enUS>File</enUS></group>"
           "<group name=\"Number\" priority=\"6\"><zhCN>数字</zhCN><enUS>Number</enUS></group>"
           "</groups>";
}

// AParams is pasted in as raw attribute text and the item fields are not escaped, so callers must
// pass text that is valid XML.
inline QByteArray Index(const QString &AParams, const QList<TItem> &AItems, const QByteArray &AGroups = Groups())
{
    QByteArray xml = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Assets>\n  <params " +
                     AParams.toUtf8() + "/>\n  " + AGroups + "\n  <items>\n";
    for (const TItem &i : AItems)
        xml += "    <item id=\"" + i.ID.toUtf8() + "\"><group>" + i.Group.toUtf8() + "</group><searchKey><zhCN>" +
               i.Zn.toUtf8() + "</zhCN><enUS>" + i.En.toUtf8() + "</enUS><zhSpell>" + i.Spell.toUtf8() +
               "</zhSpell></searchKey></item>\n";
    return xml + "  </items>\n</Assets>\n";
}

inline QByteArray Png(QRgb AColor, int ASide = 16)
{
    QImage img(ASide, ASide, QImage::Format_ARGB32);
    img.fill(AColor);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return bytes;
}

// The square's x is ASeed % 12, so it stays inside the view box (at most 11 + 10 = 21 of 24), and
// seeds 1 and 13 give the same text.
inline QByteArray Glyph(int ASeed)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
                          "<rect x=\"%1\" y=\"2\" width=\"10\" height=\"10\" fill=\"black\"/></svg>")
        .arg(ASeed % 12)
        .toUtf8();
}

/** Writes entries (index last, as the shipped files do). */
inline void WriteArchive(const QString &APath, const QList<QPair<QString, QByteArray>> &AEntries)
{
    // Tests write the same path again, so the archive starts from no file.
    QFile::remove(APath);
    TZipFileEx zip;
    zip.SetUTF8Support(true);
    zip.Open(APath, zmWrite);
    // Entries go in as given, names that differ only in case included.
    for (const auto &e : AEntries)
        zip.Add(e.second, e.first);
    zip.Close();
}

/** A PNG library: one entry per item, named by its ID. */
inline void WritePngLibrary(const QString &APath, const QString &AParams, const QList<TItem> &AItems)
{
    QList<QPair<QString, QByteArray>> entries;
    int n = 0;
    // The entry name is trimmed while the index keeps the ID as written. Counting starts at 1, so
    // the first picture has red 10 and the second 20.
    for (const TItem &i : AItems)
        entries.append({i.ID.trimmed(), Png(qRgba(10 * ++n, 0, 0, 255))});
    entries.append({QStringLiteral("index.xml"), Index(AParams, AItems)});
    WriteArchive(APath, entries);
}

inline void WriteSvgLibrary(const QString &APath, const QString &AParams, const QList<TItem> &AItems)
{
    QList<QPair<QString, QByteArray>> entries;
    int n = 0;
    for (const TItem &i : AItems)
        entries.append({i.ID.trimmed(), Glyph(++n)});
    entries.append({QStringLiteral("index.xml"), Index(AParams, AItems)});
    WriteArchive(APath, entries);
}

} // namespace icontest
