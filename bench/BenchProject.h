/*
 * Builds a project archive whose XML depends only on page and component numbers, so different runs
 * and programs measure the same input. The page files and the index take their IDs from one
 * function, which is what ties an index entry to its file in the archive. The first request for
 * the project generates and writes it all, and later ones return the same path, so a benchmark
 * should make that first request outside its timed span.
 */
#pragma once

// The generated project of the document and shell benchmarks: 1,000 pages of
// 50 buttons each (about 50 KB of page XML per page), a web project.

#include <document/ZipFileEx.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace zvbench {

constexpr int kPages = 1000;
constexpr int kComponents = 50;

inline QString PageId(int i)
{
    // Pads the number to 12 decimal digits, so page 42 ends in 000000000042. Decimal digits cannot
    // reach the project's own ID, which ends in FFFFFFFFFFFF.
    return QStringLiteral("B0000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
}

inline QByteArray PageXml(int i)
{
    QByteArray xml = "<zizaze version=\"4.6\" minAllowVersion=\"4.6\" ID=\"" + PageId(i).toUtf8() + "\">\n  <controls>\n";
    for (int c = 0; c < kComponents; ++c) {
        // Buttons step by 7 across and 13 down and so overlap: the last, number 49, lies at (343,
        // 637), within the 1100 x 6000 page.
        xml += "    <control controlID=\"C" + QByteArray::number(c) + "\" controlTypeID=\"Button\" x=\""
               + QByteArray::number(c * 7) + "\" y=\"" + QByteArray::number(c * 13)
               + "\" w=\"120\" h=\"40\" zOrder=\"" + QByteArray::number(c) + "\">\n"
                 "      <controlProperties>\n        <basic caption=\"Button number "
               + QByteArray::number(c)
               + "\" fontSize=\"14\" fontFamily=\"Arial\" color=\"4278190080\" backgroundColor=\"4294967295\"/>\n"
                 "        <states><state name=\"hover\" color=\"4282664004\" borderColor=\"4291611852\"/>"
                 "<state name=\"pressed\" color=\"4278190080\" borderColor=\"4286611584\"/></states>\n"
                 "        <text>Some sample text of a component that makes a page about fifty kilobytes in all.</text>\n"
                 "        <remark>A note the designer left for the developers of this screen, kept with the page.</remark>\n"
                 "        <extra a=\"1\" b=\"2\" c=\"3\" d=\"4\" e=\"5\" f=\"6\" g=\"7\" h=\"8\" i=\"9\" j=\"10\"/>\n"
                 "      </controlProperties>\n    </control>\n";
    }
    xml += "  </controls>\n  <param/>\n</zizaze>";
    return xml;
}

/** The project index naming every page. */
inline QByteArray BenchIndexXml()
{
    QByteArray index = "\xEF\xBB\xBF<project version=\"2.4\" name=\"Bench\" ID=\"B0000000-0000-4000-8000-FFFFFFFFFFFF\">\n"
                       "  <params>\n    <pageParam version=\"4.6\" minAllowVersion=\"4.6\" />\n"
                       "    <projectParam version=\"2.4\" minAllowVersion=\"2.4\" platform=\"MtWeb\" pageSize=\"(1100,6000)\" />\n"
                       "  </params>\n  <pages>\n";
    for (int i = 0; i < kPages; ++i)
        index += "    <page name=\"Page " + QByteArray::number(i) + "\" ID=\"" + PageId(i).toUtf8()
                 + "\" expanded=\"False\" code=\"ABCDEFGHIJ\" thumbCode=\"ABCDEFGHIJ\" status=\"psWhite\" isfolder=\"False\" />\n";
    index += "  </pages>\n  <masters />\n  <images />\n</project>";
    return index;
}

/** The project as a file, written once into a folder that goes with the program. */
inline const QString &BenchProjectFile()
{
    // Must stay declared before the path, whose initialiser uses it. The folder is removed at
    // normal program exit, so a child process given the path has to end first.
    static QTemporaryDir dir;
    static const QString file = [] {
        const QString path = dir.filePath(QStringLiteral("bench.zv"));
        TZipFileEx zip;
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        zip.Open(&out, zmWrite);
        for (int i = 0; i < kPages; ++i)
            zip.Add(PageXml(i), QStringLiteral("ZBX/") + PageId(i) + QStringLiteral(".zbx"));
        zip.Add(BenchIndexXml(), QStringLiteral("Main.zvk"));
        zip.Add(QByteArray("\xEF\xBB\xBF<LinkSources version=\"1.02\" />"), QStringLiteral("Config/ComLinkSource.xml"));
        // The archive writes through the file, and a zip's directory comes last, so it is closed
        // while the file is still open.
        zip.Close();
        out.close();
        return path;
    }();
    return file;
}

} // namespace zvbench
