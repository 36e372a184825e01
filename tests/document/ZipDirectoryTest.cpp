// The central directory as the archive keeps it: read in place from memory,
// looked up without copies, and changed when the archive is written.
#include "ZipTestSupport.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace ziptest;

namespace {

/** A plain in-memory device that is not a QBuffer, so the archive reads it
 *  through the stream calls like a file. */
class PlainDevice : public QIODevice
{
public:
    // The device is unbuffered so that QIODevice keeps no read-ahead of its own. Each read then
    // reaches readData, and FAt stays at the position the caller sees.
    explicit PlainDevice(QByteArray bytes)
        : FBytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 size() const override { return FBytes.size(); }
    // Seeking exactly to the end is allowed, past it is refused without moving. The base call
    // keeps QIODevice's own position in step with FAt; with only one of them changed, pos() and
    // the bytes delivered would drift apart.
    bool seek(qint64 pos) override
    {
        if (pos < 0 || pos > FBytes.size())
            return false;
        QIODevice::seek(pos);
        FAt = pos;
        return true;
    }

protected:
    qint64 readData(char *data, qint64 maxlen) override
    {
        // A request reaching past the end is cut to what is left: with 10 bytes remaining, asking
        // for 64 gives 10, and the next call gives 0.
        const qint64 n = std::min(maxlen, FBytes.size() - FAt);
        if (n <= 0)
            return 0;
        std::memcpy(data, FBytes.constData() + FAt, size_t(n));
        FAt += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray FBytes;
    // Offset in FBytes of the next byte to hand out, moved only by a successful seek and by
    // readData.
    qint64 FAt = 0;
};

// What opening shows: the error, or every name, the encoding and the comment.
QString Outcome(QIODevice *device)
{
    TZipFileEx zip;
    QString result;
    // Everything runs inside the guarded call, so an exception from a later GetFileInfo also
    // replaces the partly built text. Damage found late is therefore compared as an error, not as
    // half a listing.
    const QString error = ZipError([&] {
        zip.Open(device, zmRead);
        result = zip.FileNames().join(QLatin1Char('|')) + (zip.UTF8Support() ? QStringLiteral(" utf8 ") : QStringLiteral(" cp437 "))
            + zip.Comment();
        // The local header offsets are added so that two openings which agree on names but place
        // an entry differently still compare as different.
        for (int i = 0; i < zip.FileCount(); ++i)
            result += QLatin1Char(' ') + QString::number(zip.GetFileInfo(i).LocalHeaderOffset);
    });
    return error == QStringLiteral("<no error>") ? result : error;
}

QString OutcomeInMemory(const QByteArray &bytes)
{
    // QBuffer wants a non-const array, hence the local copy. It is declared before the buffer and
    // so outlives it.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return Outcome(&buffer);
}

QString OutcomeOnStream(const QByteArray &bytes)
{
    PlainDevice device(bytes);
    return Outcome(&device);
}

quint32 Le32(const QByteArray &b, qint64 at)
{
    // The bytes go through uchar because a plain char may be signed, and a byte such as 0x80 would
    // then spread its sign into the upper bits. Shifting them together makes the result
    // independent of the host's byte order: 78 56 34 12 gives 0x12345678.
    const auto *p = reinterpret_cast<const uchar *>(b.constData()) + at;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 Le16(const QByteArray &b, qint64 at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData()) + at;
    return quint16(p[0] | p[1] << 8);
}

void SetLe16(QByteArray &b, qint64 at, quint16 v)
{
    // Indexing a non-const QByteArray detaches it first, so patching a copy leaves the array it
    // was copied from unchanged. A value of 900 (0x0384) is written as 84 03.
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

// Where the end record and each central record start (archive without a comment).
qint64 EndRecordAt(const QByteArray &archive)
{
    // The end record has 22 fixed bytes and the comment follows them, so with an empty comment it
    // starts 22 bytes before the end. With a comment this would point into the wrong place.
    return archive.size() - 22;
}

QList<qint64> CentralRecords(const QByteArray &archive)
{
    QList<qint64> at;
    // The end record holds the directory's offset at +16 and the total number of entries at +10.
    qint64 p = Le32(archive, EndRecordAt(archive) + 16);
    for (int i = Le16(archive, EndRecordAt(archive) + 10); i > 0; --i) {
        at << p;
        // A central record is 46 fixed bytes followed by the name, extra field and comment, whose
        // lengths stand at +28, +30 and +32. For "Main.zvk" with neither extra field nor comment
        // the next record starts 54 bytes later.
        p += 46 + Le16(archive, p + 28) + Le16(archive, p + 30) + Le16(archive, p + 32);
    }
    return at;
}

QString AsciiUpper(QString s)
{
    for (QChar &c : s)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return s;
}

QList<Entry> FewEntries()
{
    return {
        {QStringLiteral("Main.zvk"), Bytes(900, true, 1), zcDeflate},
        {QStringLiteral("Pages/p1.xml"), Bytes(400, true, 2), zcDeflate},
        {QStringLiteral("Images/a.png"), Bytes(300, false, 3), zcStored},
        {QStringLiteral("Config/Preview.xml"), Bytes(200, true, 4), zcDeflate},
    };
}

} // namespace

TEST(ZipDirectory, DamageIsRefusedAlikeInMemoryAndOnAStream)
{
    const QByteArray whole = MakeArchive(FewEntries());
    const QList<qint64> records = CentralRecords(whole);
    const qint64 end = EndRecordAt(whole);
    const QByteArray comment = MakeArchive(FewEntries(), QStringLiteral("a comment"));

    struct Case {
        const char *what;
        QByteArray bytes;
        QString expected; // empty: only both ways must agree
    };
    QList<Case> cases;
    // Each case starts from its own copy of the whole archive, so damage never adds up from one
    // case to the next.
    auto patched = [&](auto change) {
        QByteArray b = whole;
        change(b);
        return b;
    };
    cases << Case{"whole", whole, QString()} << Case{"with comment", comment, QString()};
    cases << Case{"comment cut short", comment.left(comment.size() - 3), QString()};
    // Four records are present but five are announced, so reading the fifth would run on beyond
    // the directory.
    cases << Case{"count one more", patched([&](QByteArray &b) { SetLe16(b, end + 10, 5); }),
                  QStringLiteral("Error reading zip file")};
    cases << Case{"count beyond the directory", patched([&](QByteArray &b) { SetLe16(b, end + 10, 900); }),
                  QStringLiteral("Error reading zip file")};
    cases << Case{"bad record signature", patched([&](QByteArray &b) { b[records[2]] = 'X'; }),
                  QStringLiteral("Invalid Zip Central Header signature")};
    // The last record is chosen because one extra byte of name there has no following record to
    // run into and must cross the directory's end.
    cases << Case{"name runs past the directory",
                  patched([&](QByteArray &b) { SetLe16(b, records[3] + 28, Le16(b, records[3] + 28) + 1); }),
                  QStringLiteral("Error reading zip file")};
    // The offset field is the 32-bit value at +16, so +18 is its upper half. Writing 0x7FFF there
    // gives an offset of at least 0x7FFF0000, far beyond this small archive.
    cases << Case{"directory offset beyond the end",
                  patched([&](QByteArray &b) { SetLe16(b, end + 18, 0x7FFF); }), QStringLiteral("Error reading zip file")};
    // Keeps three of the four signature bytes of the end record, so the search for it cannot
    // succeed.
    cases << Case{"no end record", whole.left(end + 3), QStringLiteral("Error reading zip file")};
    // Every cut and every damaged byte of the directory and end record.
    for (qint64 cut = records[0]; cut <= whole.size(); ++cut)
        cases << Case{"cut", whole.left(cut), QString()};
    // Each byte is damaged in three ways: all bits, the lowest bit and the highest bit. What
    // should come out depends on the field hit, so these cases only demand that both ways of
    // reading agree.
    for (qint64 at = records[0]; at < whole.size(); ++at)
        for (char bits : {char(0xFF), char(0x01), char(0x80)})
            cases << Case{"flipped", patched([&](QByteArray &b) { b[at] = char(b[at] ^ bits); }), QString()};

    // Counts the cases that still open. Without it the comparison could pass with nothing but
    // equal error messages on both sides.
    int opened = 0;
    for (const Case &c : cases) {
        const QString inMemory = OutcomeInMemory(c.bytes);
        EXPECT_EQ(inMemory, OutcomeOnStream(c.bytes)) << c.what << " size " << c.bytes.size();
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(inMemory, c.expected) << c.what;
        }
        opened += inMemory.contains(QLatin1String("Main.zvk"));
    }
    EXPECT_GT(opened, 3);
    // Only the start is compared, because the local header offsets follow the comment.
    EXPECT_TRUE(OutcomeInMemory(comment).startsWith(
        QStringLiteral("Main.zvk|Pages/p1.xml|Images/a.png|Config/Preview.xml utf8 a comment ")))
        << OutcomeInMemory(comment).toStdString();
}

TEST(ZipDirectory, WritingAfterOpeningKeepsNamesCommentsAndHeaders)
{
    const QList<Entry> entries = FewEntries();
    OpenArchive a(MakeArchive(entries), zmReadWrite);
    // Taken while "Pages/p1.xml" is at index 1. The delete below moves that entry to index 0,
    // which must not reach into this copy.
    const TZipHeader taken = a.zip.GetFileInfo(1);
    for (int round = 0; round < 10; ++round) // past the scans: the index is built
        ASSERT_EQ(a.zip.IndexOf(QStringLiteral("config/preview.xml")), 3);

    // The order of the changes matters for the indexes. The picture gets its comment at 2 and
    // drops to 1 when Main.zvk goes; by then index 0 is "Pages/p1.xml", which receives "first".
    // The two added entries land at 3 and 4.
    a.zip.SetFileComment(2, QStringLiteral("picture \u00e9"));
    a.zip.Delete(QStringLiteral("MAIN.ZVK"));
    a.zip.Add(QByteArray("new"), QStringLiteral("Added/\u00fcber.txt"));
    a.zip.SetFileComment(0, QStringLiteral("first"));
    a.zip.Add(QByteArray("index"), QStringLiteral("Main.zvk"));

    const QStringList expected = {QStringLiteral("Pages/p1.xml"), QStringLiteral("Images/a.png"),
                                  QStringLiteral("Config/Preview.xml"), QStringLiteral("Added/\u00fcber.txt"),
                                  QStringLiteral("Main.zvk")};
    EXPECT_EQ(a.zip.FileNames(), expected);
    // Looks all names up repeatedly after the changes, so an index still holding the positions
    // from before the delete would show up.
    for (int round = 0; round < 10; ++round)
        for (int i = 0; i < expected.size(); ++i)
            EXPECT_EQ(a.zip.IndexOf(AsciiUpper(expected[i])), i) << expected[i].toStdString() << " round " << round;
    EXPECT_EQ(a.zip.GetFileComment(1), QStringLiteral("picture \u00e9"));
    EXPECT_EQ(a.zip.GetFileInfo(1).FileComment, QStringLiteral("picture \u00e9").toUtf8());
    EXPECT_EQ(a.zip.GetFileInfo(1).FileCommentLength, QStringLiteral("picture \u00e9").toUtf8().size());
    // A header handed out before the changes keeps what it held.
    EXPECT_EQ(taken.FileName, QByteArray("Pages/p1.xml"));
    a.zip.Close();

    // Reads the written bytes with a fresh object, so names and comments must come from the stored
    // directory rather than from what the first object remembers.
    OpenArchive back(a.bytes, zmRead);
    EXPECT_EQ(back.zip.FileNames(), expected);
    EXPECT_EQ(back.zip.GetFileComment(0), QStringLiteral("first"));
    EXPECT_EQ(back.zip.GetFileComment(1), QStringLiteral("picture \u00e9"));
    EXPECT_EQ(back.zip.GetFileComment(2), QString());
    for (int i = 0; i < 3; ++i) {
        QByteArray got;
        back.zip.Read(i, got);
        // Main.zvk was removed from the front, so entry i here was entry i + 1 in the source list.
        EXPECT_EQ(got, entries[i + 1].data) << i;
    }
    QByteArray got;
    back.zip.Read(QStringLiteral("added/\u00fcber.txt"), got);
    EXPECT_EQ(got, QByteArray("new"));
}

TEST(ZipDirectory, HeadersOutliveTheArchiveAndItsBuffer)
{
    QByteArray bytes = MakeArchive(FewEntries());
    QList<TZipHeader> infos;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TZipFileEx zip;
        zip.Open(&buffer, zmRead);
        infos = zip.FileInfos();
    }
    // Overwrites the archive's memory after both the archive and its buffer are gone. A header
    // whose name merely pointed into that memory would now show zeros.
    bytes.fill('\0');
    bytes.squeeze();
    ASSERT_EQ(infos.size(), 4);
    EXPECT_EQ(infos[3].FileName, QByteArray("Config/Preview.xml"));
    EXPECT_EQ(infos[3].FileNameLength, 18);
}

TEST(ZipDirectory, LookupsAgreeBeforeAndAfterTheIndex)
{
    QList<Entry> entries;
    for (int i = 0; i < 40; ++i)
        entries << Entry{QStringLiteral("Pages/page%1.xml").arg(i), QByteArray::number(i), zcStored};
    // After the forty pages these take positions 40 to 44. "Dup.txt", "DUP.TXT" and "dup.txt" are
    // one name to the lookup, at 40, 41 and 44, and the first of them must win.
    entries << Entry{QStringLiteral("Dup.txt"), "first", zcStored} << Entry{QStringLiteral("DUP.TXT"), "second", zcStored}
            << Entry{QStringLiteral("Seiten/\u00c4rger.xml"), "umlaut", zcStored}
            << Entry{QStringLiteral("\u9875\u9762/1.xml"), "cjk", zcStored} << Entry{QStringLiteral("dup.txt"), "third", zcStored};
    const struct {
        QString name;
        int index;
    } cases[] = {
        {QStringLiteral("dup.TXT"), 40},
        {QStringLiteral("Seiten/\u00c4rger.xml"), 42},
        {QStringLiteral("SEITEN/\u00c4RGER.XML"), 42},
        {QStringLiteral("Seiten/\u00e4rger.xml"), -1}, // only ASCII letters ignore case
        {QStringLiteral("\u9875\u9762/1.XML"), 43},
        {QStringLiteral("pages/PAGE39.xml"), 39},
        {QStringLiteral("Pages/page40.xml"), -1},
        {QStringLiteral("Pages/page3"), -1},
        {QString(), -1},
    };
    OpenArchive a(MakeArchive(entries), zmReadWrite);
    for (int round = 0; round < 3; ++round)
        for (const auto &c : cases)
            EXPECT_EQ(a.zip.IndexOf(c.name), c.index) << c.name.toStdString() << " round " << round;

    // Entries added while the index is current, enough to outgrow it.
    for (int i = 40; i < 140; ++i)
        a.zip.Add(QByteArray::number(i), QStringLiteral("Pages/page%1.xml").arg(i), zcStored);
    a.zip.Add(QByteArray("fourth"), QStringLiteral("dUp.txt"), zcStored);
    EXPECT_EQ(a.zip.IndexOf(QStringLiteral("dup.txt")), 40);
    EXPECT_EQ(a.zip.IndexOf(QStringLiteral("PAGES/PAGE139.XML")), 144);
    EXPECT_EQ(a.zip.IndexOf(QStringLiteral("Pages/page40.xml")), 45);
    EXPECT_EQ(a.zip.IndexOf(QStringLiteral("Pages/page140.xml")), -1);

    // A removed name falls through to its next duplicate.
    a.zip.Delete(QStringLiteral("DUP.txt"));
    // With position 40 gone, "DUP.TXT" moves from 41 to 40 and the entry at 43 moves to 42. The
    // number 40 is thus the same as before the delete but means another entry, which the read
    // below confirms by its content.
    for (int round = 0; round < 12; ++round) {
        EXPECT_EQ(a.zip.IndexOf(QStringLiteral("dup.txt")), 40) << round;
        EXPECT_EQ(a.zip.IndexOf(QStringLiteral("\u9875\u9762/1.xml")), 42) << round;
    }
    QByteArray got;
    a.zip.Read(QStringLiteral("dup.txt"), got);
    EXPECT_EQ(got, QByteArray("second"));
}

TEST(ZipDirectory, RemovingNeedsAnArchiveOpenForWriting)
{
    const QByteArray bytes = MakeArchive(FewEntries());
    OpenArchive r(bytes, zmRead);
    EXPECT_EQ(ZipError([&] { r.zip.Delete(QStringLiteral("Pages/p1.xml")); }), QStringLiteral("File must be open for writing"));
    r.zip.Delete(QStringLiteral("absent")); // nothing to remove: no error
    EXPECT_EQ(r.bytes, bytes);
    EXPECT_EQ(r.zip.FileCount(), 4);
}

TEST(ZipDirectory, UnflaggedUnixNamesCountAsUtf8OnlyWhenTheyAre)
{
    const struct {
        const char *what;
        bool writtenUtf8;
        quint8 host;
        bool utf8;
        QString name;
    } cases[] = {
        {"unix, valid UTF-8", true, 3, true, QStringLiteral("caf\u00e9.txt")},
        {"unix, not UTF-8", false, 3, false, QStringLiteral("caf\u00e9.txt")},
        {"DOS, valid UTF-8 bytes", true, 0, false, QStringLiteral("caf\u251c\u2310.txt")},
        {"unix, ASCII", true, 3, true, QStringLiteral("plain.txt")},
    };
    for (const auto &c : cases) {
        const QString written = c.host == 0 ? QStringLiteral("caf\u00e9.txt") : c.name;
        QByteArray bytes = MakeArchive({{written, "1", zcStored}}, QString(), c.writtenUtf8);
        const qint64 rec = CentralRecords(bytes).first();
        // The upper byte of the made-by field is the host system and the lower one the version, so
        // host 3 gives 0x0314. Only the central record is patched; the local header keeps what
        // MakeArchive wrote.
        SetLe16(bytes, rec + 4, quint16(c.host << 8 | 20));
        SetLe16(bytes, rec + 8, 0); // no UTF-8 flag
        OpenArchive a(bytes, zmRead);
        EXPECT_EQ(a.zip.UTF8Support(), c.utf8) << c.what;
        EXPECT_EQ(a.zip.GetFileName(0), c.name) << c.what;
    }
}
