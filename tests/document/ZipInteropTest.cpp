// Archives must travel both ways between this program and independent tools:
// Info-ZIP's zip/unzip and Python's zipfile module.
#include "ZipTestSupport.h"

#include <TestSupport.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ziptest;

namespace {

// Takes the archive path as its argument and prints one JSON object. Contents travel as base64
// because JSON cannot hold raw bytes. testzip() reads every member and gives the name of the first
// one that fails, or None, which arrives in C++ as a JSON null. The order inside each entry (name,
// data, flags, method) must match the indexes used in PythonRead.
const char kPyRead[] = R"(
import sys, zipfile, json, base64
z = zipfile.ZipFile(sys.argv[1])
out = {"bad": z.testzip(), "comment": z.comment.decode("utf-8", "replace"),
       "entries": [[i.filename, base64.b64encode(z.read(i)).decode(), i.flag_bits, i.compress_type]
                   for i in z.infolist()]}
print(json.dumps(out))
)";

// Builds an archive from a JSON plan file. The Unseekable wrapper has no seek or tell, so zipfile
// cannot go back to fill in sizes and CRC in a local header; it sets flag bit 3 and writes a data
// descriptor after the data instead. Names ending in a slash get Unix directory mode bits and the
// DOS directory bit. The comment is set inside the with block because the central directory is
// written when the block ends.
const char kPyWrite[] = R"(
import sys, zipfile, json, base64
plan = json.load(open(sys.argv[2]))
class Unseekable:
    def __init__(self, f): self.f = f
    def write(self, b): return self.f.write(b)
    def flush(self): self.f.flush()
f = open(sys.argv[1], "wb")
with zipfile.ZipFile(Unseekable(f) if plan["unseekable"] else f, "w") as z:
    for name, data, method in plan["entries"]:
        info = zipfile.ZipInfo(name, date_time=(2021, 3, 4, 5, 6, 8))
        info.compress_type = method
        if name.endswith("/"):
            info.external_attr = 0o40755 << 16 | 0x10
        z.writestr(info, base64.b64decode(data))
    z.comment = plan["comment"].encode("utf-8")
f.close()
)";

// The system interpreter when there is one: version-manager shims on PATH can
// take a second per start.
QString Python()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
}

// The exists() test settles the case of the absolute path. The bare fallback name needs the
// HaveTool lookup.
bool HavePython()
{
    return QFileInfo::exists(Python()) || zvtest::HaveTool(Python());
}

/** What Python's zipfile sees in an archive. */
struct PyView {
    // Stays false unless the script exits with 0, so callers can tell a failed run from an empty
    // archive.
    bool ok = false;
    // bad holds the name of the first damaged entry and is empty when there is none.
    QString bad, comment;
    QList<Entry> entries;
    // General purpose flag words, parallel to entries: flags[i] belongs to entries[i].
    QList<int> flags;
};

// Runs kPyRead and unpacks its JSON. A failed run is reported with ADD_FAILURE, since the ASSERT
// macros cannot be used in a function that returns a value, and the caller gets a view with ok
// still false.
PyView PythonRead(const QString &archive)
{
    PyView v;
    QByteArray out;
    const int rc = zvtest::RunTool(Python(), {QStringLiteral("-c"), QString::fromUtf8(kPyRead), archive}, &out);
    if (rc != 0) {
        ADD_FAILURE() << "python3 failed on " << archive.toStdString() << ": " << out.toStdString();
        return v;
    }
    const QJsonObject o = QJsonDocument::fromJson(out).object();
    v.ok = true;
    // toString() turns the JSON null of a good archive into an empty string.
    v.bad = o.value(QStringLiteral("bad")).toString();
    v.comment = o.value(QStringLiteral("comment")).toString();
    for (const QJsonValue &e : o.value(QStringLiteral("entries")).toArray()) {
        const QJsonArray a = e.toArray();
        // Method is element 3 and flags are element 2, as the script prints them.
        v.entries << Entry{a[0].toString(), QByteArray::fromBase64(a[1].toString().toLatin1()), quint16(a[3].toInt())};
        v.flags << a[2].toInt();
    }
    return v;
}

// Writes the plan as JSON to planPath, then lets kPyWrite build the archive from it. Entries keep
// their order, and the method goes over as its number. A failed ASSERT here leaves only this
// helper, not the calling test.
void PythonWrite(const QString &archive, const QList<Entry> &entries, const QString &comment, bool unseekable,
                 const QString &planPath)
{
    QJsonArray list;
    for (const Entry &e : entries)
        list.append(QJsonArray{e.name, QString::fromLatin1(e.data.toBase64()), int(e.method)});
    QFile plan(planPath);
    ASSERT_TRUE(plan.open(QIODevice::WriteOnly));
    plan.write(QJsonDocument(QJsonObject{{QStringLiteral("entries"), list},
                                         {QStringLiteral("comment"), comment},
                                         {QStringLiteral("unseekable"), unseekable}})
                   .toJson());
    // Closing flushes the plan to disk before the other process reads it.
    plan.close();
    QByteArray out;
    ASSERT_EQ(zvtest::RunTool(Python(), {QStringLiteral("-c"), QString::fromUtf8(kPyWrite), archive, planPath}, &out),
              0)
        << out.toStdString();
}

// unzip -t unpacks each entry in memory and checks its CRC. Both the exit code and the summary
// text must agree.
void ExpectUnzipAccepts(const QString &archive)
{
    QByteArray out;
    EXPECT_EQ(zvtest::RunTool(QStringLiteral("unzip"), {QStringLiteral("-t"), archive}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("No errors detected")) << out.toStdString();
}

/** Every entry of an archive as we read it. */
QList<Entry> OurRead(const QString &archive, QString *comment = nullptr)
{
    TZipFileEx zip;
    zip.Open(archive, zmRead);
    QList<Entry> out;
    // Reading by index keeps the archive's own order, which ExpectSameEntries relies on.
    for (int i = 0; i < zip.FileCount(); ++i) {
        QByteArray data;
        zip.Read(i, data);
        out << Entry{zip.GetFileName(i), data, zip.GetFileInfo(i).CompressionMethod};
    }
    if (comment)
        *comment = zip.Comment();
    return out;
}

// Covers a non-ASCII name, both methods, empty data under each method and a folder entry. The
// write test picks entries by index (1, 3, 4 and 5 survive its edit), so a change of order here
// must be carried over there.
QList<Entry> MixedEntries()
{
    return {
        {QStringLiteral("Main.zvk"), Bytes(12000, true, 1), zcDeflate},
        {QStringLiteral("Pages/页面 1.xml"), Bytes(40000, true, 2), zcDeflate},
        {QStringLiteral("Images/photo.jpg"), Bytes(30000, false, 3), zcStored},
        {QStringLiteral("empty-deflated"), QByteArray(), zcDeflate},
        {QStringLiteral("empty-stored"), QByteArray(), zcStored},
        {QStringLiteral("folder/"), QByteArray(), zcStored},
        {QStringLiteral("Config/Colors.xml"), Bytes(900, true, 4), zcDeflate},
    };
}

// Compares names and data position by position, so order counts. Methods are left to the caller.
// The fatal size check comes first to keep the indexing in range.
void ExpectSameEntries(const QList<Entry> &got, const QList<Entry> &expected, const char *what)
{
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (int i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].name, expected[i].name) << what << " #" << i;
        EXPECT_EQ(got[i].data, expected[i].data) << what << " " << expected[i].name.toStdString();
    }
}

} // namespace

TEST(ZipInterop, ArchivesWeWritePassUnzipAndPython)
{
    if (!zvtest::HaveTool(QStringLiteral("unzip")) || !HavePython())
        GTEST_SKIP() << "unzip or python3 missing";
    QTemporaryDir tmp;
    QList<Entry> entries = MixedEntries();

    // A fresh archive.
    const QString fresh = tmp.filePath(QStringLiteral("fresh.zip"));
    {
        TZipFileEx zip;
        zip.Open(fresh, zmWrite);
        for (const Entry &e : entries)
            zip.Add(e.data, e.name, e.method);
        zip.SetComment(QStringLiteral("archive comment"));
        zip.Close();
    }
    // The same, edited in place: first and last deleted, one replaced, one added.
    const QString edited = tmp.filePath(QStringLiteral("edited.zip"));
    QFile::copy(fresh, edited);
    {
        TZipFileEx zip;
        zip.Open(edited, zmReadWrite);
        // The lower-case spelling is deliberate: the entry is stored as "Main.zvk", and the
        // expected list below lacks it, so Delete has to match names without regard to case.
        zip.Delete(QStringLiteral("main.zvk"));
        zip.Delete(QStringLiteral("Config/Colors.xml"));
        zip.Delete(QStringLiteral("Images/photo.jpg"));
        // The replacement changes method too, from stored to deflated, and lands after the
        // surviving entries.
        zip.Add(Bytes(25000, false, 8), QStringLiteral("Images/photo.jpg"), zcDeflate);
        // No method is passed; the expected list requires the default to be deflate.
        zip.Add(Bytes(3000, true, 9), QStringLiteral("Main.zvk"));
        zip.Close();
    }
    // Of the indexes 0 to 6, the edit removes 0, 2 and 6. The rest keep their order and the two
    // additions follow. Calling Bytes again with the same arguments must give the same data.
    QList<Entry> editedEntries = {entries[1], entries[3], entries[4], entries[5],
                                  {QStringLiteral("Images/photo.jpg"), Bytes(25000, false, 8), zcDeflate},
                                  {QStringLiteral("Main.zvk"), Bytes(3000, true, 9), zcDeflate}};
    // A code page 437 archive.
    const QString cp437 = tmp.filePath(QStringLiteral("cp437.zip"));
    // These accented letters and the fraction sign all exist in code page 437, which is how Python
    // decodes names that lack the UTF-8 flag.
    const QList<Entry> cpEntries = {{QStringLiteral("caf\u00e9/na\u00efve \u00bd.txt"), "x", zcDeflate},
                                    {QStringLiteral("plain.txt"), Bytes(5000, true, 5), zcStored}};
    {
        TZipFileEx zip;
        zip.Open(cp437, zmWrite);
        zip.SetUTF8Support(false);
        for (const Entry &e : cpEntries)
            zip.Add(e.data, e.name, e.method);
        zip.Close();
    }
    // A folder tree.
    const QString tree = tmp.filePath(QStringLiteral("tree.zip"));
    QDir().mkpath(tmp.filePath(QStringLiteral("src/a/b")));
    QFile f(tmp.filePath(QStringLiteral("src/a/b/c.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("tree content");
    f.close();
    TZipFileEx::ZipDirectoryContents(tree, tmp.filePath(QStringLiteral("src")));

    // Expected contents in archive order. The edited archive must keep its comment although the
    // edit never sets one. The tree case expects a path relative to src and no entries for the
    // folders a and a/b.
    const struct {
        QString path;
        QList<Entry> entries;
        QString comment;
    } cases[] = {{fresh, entries, QStringLiteral("archive comment")},
                 {edited, editedEntries, QStringLiteral("archive comment")},
                 {cp437, cpEntries, QString()},
                 {tree, {{QStringLiteral("a/b/c.txt"), "tree content", zcDeflate}}, QString()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ExpectUnzipAccepts(c.path);
        const PyView py = PythonRead(c.path);
        ASSERT_TRUE(py.ok);
        EXPECT_TRUE(py.bad.isEmpty()) << py.bad.toStdString();
        EXPECT_EQ(py.comment, c.comment);
        ExpectSameEntries(py.entries, c.entries, "python");
        // Bounded by both sizes because a size mismatch in ExpectSameEntries ends only that
        // helper, and this loop still runs.
        for (int i = 0; i < py.entries.size() && i < c.entries.size(); ++i)
            EXPECT_EQ(py.entries[i].method, c.entries[i].method);
        // We never write data descriptors.
        for (int flag : py.flags)
            EXPECT_EQ(flag & 0x8, 0);
        ExpectSameEntries(OurRead(c.path), c.entries, "ours");
    }
}

TEST(ZipInterop, ArchivesPythonWritesReadBack)
{
    if (!HavePython())
        GTEST_SKIP() << "python3 missing";
    QTemporaryDir tmp;
    const QList<Entry> entries = MixedEntries();
    // The second pass reuses plan.json; opening it for writing truncates the old plan.
    for (bool unseekable : {false, true}) {
        SCOPED_TRACE(unseekable ? "with data descriptors" : "plain");
        const QString archive = tmp.filePath(unseekable ? QStringLiteral("py-stream.zip") : QStringLiteral("py.zip"));
        PythonWrite(archive, entries, QStringLiteral("python comment \u00e9"), unseekable, tmp.filePath(QStringLiteral("plan.json")));
        QString comment;
        ExpectSameEntries(OurRead(archive, &comment), entries, "ours");
        EXPECT_EQ(comment, QStringLiteral("python comment \u00e9"));

        TZipFileEx zip;
        zip.Open(archive, zmRead);
        // Python sets the UTF-8 flag only on names that are not ASCII, here a single entry, and
        // the archive as a whole must still report UTF-8 support.
        EXPECT_TRUE(zip.UTF8Support());
        // One entry with bit 3 is enough to set this, so the plain pass demands that no entry has
        // it.
        bool descriptors = false;
        for (const TZipHeader &h : zip.FileInfos())
            descriptors |= (h.Flag & 0x8) != 0;
        EXPECT_EQ(descriptors, unseekable);
        zip.Close();

        // Edited by us, the archive still satisfies Python.
        zip.Open(archive, zmReadWrite);
        // Delete then Add is a replacement: the count stays the same and the entry moves to the
        // end, which the checks on last() rely on.
        zip.Delete(QStringLiteral("Pages/页面 1.xml"));
        zip.Add(QByteArray("replaced"), QStringLiteral("Pages/页面 1.xml"));
        zip.Close();
        const PyView py = PythonRead(archive);
        EXPECT_TRUE(py.bad.isEmpty());
        // Fatal, because last() must not be called on the empty list that a failed PythonRead
        // returns.
        ASSERT_EQ(py.entries.size(), entries.size());
        EXPECT_EQ(py.entries.last().name, QStringLiteral("Pages/页面 1.xml"));
        EXPECT_EQ(py.entries.last().data, QByteArray("replaced"));
    }
}

TEST(ZipInterop, ArchivesInfoZipWritesReadBack)
{
    if (!zvtest::HaveTool(QStringLiteral("zip")) || !zvtest::HaveTool(QStringLiteral("sh")))
        GTEST_SKIP() << "zip missing";
    QTemporaryDir tmp;
    const QString src = tmp.filePath(QStringLiteral("src"));
    const QList<QPair<QString, QByteArray>> files = {
        {QStringLiteral("index.xml"), Bytes(30000, true, 1)},
        {QStringLiteral("empty.txt"), QByteArray()},
        {QStringLiteral("images/noise.bin"), Bytes(20000, false, 2)},
        {QStringLiteral("页面/名字.txt"), "utf-8 name"},
    };
    for (const auto &file : files) {
        const QString p = src + QLatin1Char('/') + file.first;
        QDir().mkpath(QFileInfo(p).path());
        QFile out(p);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.second);
    }
    QDir().mkpath(src + QStringLiteral("/emptydir"));

    // The commands write to the parent folder so that an archive does not pick itself up. The
    // second zip call in the first command reads the comment from standard input. In the last one
    // the output is a pipe, where zip cannot seek back, so it has to use data descriptors.
    const struct {
        const char *name;
        const char *command; // run in src
        bool descriptors;
    } variants[] = {
        {"deflated.zip", "zip -q -r ../deflated.zip . && printf 'zip comment\\n' | zip -q -z ../deflated.zip", false},
        {"stored.zip", "zip -q -r -0 ../stored.zip .", false},
        {"stream.zip", "zip -q -r - . | cat > ../stream.zip", true},
    };
    for (const auto &v : variants) {
        SCOPED_TRACE(v.name);
        QByteArray out;
        ASSERT_EQ(zvtest::RunTool(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromUtf8(v.command)}, &out, src), 0)
            << out.toStdString();
        const QString archive = tmp.filePath(QString::fromUtf8(v.name));
        QString comment;
        const QList<Entry> got = OurRead(archive, &comment);
        // zip takes files in whatever order the directory walk yields, so entries are looked up by
        // name instead of position.
        QHash<QString, QByteArray> byName;
        for (const Entry &e : got)
            byName.insert(e.name, e.data);
        for (const auto &file : files) {
            // Presence is checked first because value() returns empty data for a missing name,
            // which would pass for empty.txt.
            ASSERT_TRUE(byName.contains(file.first)) << file.first.toStdString();
            EXPECT_EQ(byName.value(file.first), file.second) << file.first.toStdString();
        }
        EXPECT_TRUE(byName.contains(QStringLiteral("emptydir/")));
        EXPECT_TRUE(byName.contains(QStringLiteral("images/")));
        // Wrapping the name in QByteArray compares text; two plain char pointers would compare
        // addresses. The prefix check below leaves room for the line ending that printf sends.
        if (QByteArray(v.name) == "deflated.zip") {
            EXPECT_TRUE(comment.startsWith(QStringLiteral("zip comment")));
        }

        TZipFileEx zip;
        zip.Open(archive, zmRead);
        bool descriptors = false;
        for (const TZipHeader &h : zip.FileInfos())
            descriptors |= (h.Flag & 0x8) != 0;
        EXPECT_EQ(descriptors, v.descriptors);

        // Extracted whole, the tree matches the source.
        const QString dst = tmp.filePath(QStringLiteral("x-") + QString::fromUtf8(v.name));
        zip.ExtractAll(dst);
        for (const auto &file : files)
            EXPECT_EQ(zvtest::ReadAll(dst + QLatin1Char('/') + file.first), file.second);
        // This folder holds no file, so it can only come from its own archive entry.
        EXPECT_TRUE(QFileInfo(dst + QStringLiteral("/emptydir")).isDir());
    }
}
