/*
 * Exercises the archive class through whole life cycles: archives are built in memory, opened in
 * one of the modes, read, changed, closed and usually opened again by a second object. The
 * reopening matters, since it proves what was written rather than what the first object still
 * holds. Damaged input is made by patching bytes at known offsets of the ZIP records, and must end
 * in an exception without wrong data or lost files. Several tests address the shared sample
 * entries by position, so their order is part of the expectations.
 */
#include "ZipTestSupport.h"

#include <TestSupport.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

using namespace ziptest;

namespace {

quint32 Get32At(const QByteArray &b, qint64 at)
{
    // Copying with memcpy permits any offset, aligned or not. The value is taken in the host's
    // byte order, so a little-endian host is assumed, and four bytes must exist from the offset
    // on.
    quint32 v;
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}

void Put32At(QByteArray &b, qint64 at, quint32 v)
{
    // The call to data() detaches the array, so a copy can be patched while the archive it came
    // from stays as it was.
    std::memcpy(b.data() + at, &v, 4);
}

// Position of the central directory, from the end record of an archive
// without a comment.
qint64 CentralDirOffset(const QByteArray &archive)
{
    // The end record is the last 22 bytes, and the directory's offset stands 16 bytes into it.
    return Get32At(archive, archive.size() - 22 + 16);
}

// The positions are relied on elsewhere: 0 is the index that gets replaced, 2 is stored and can be
// damaged without upsetting a decoder, and 3 is empty. Insert new entries only after checking the
// tests that use these numbers.
QList<Entry> SampleEntries()
{
    return {
        {QStringLiteral("Main.zvk"), Bytes(5000, true, 1), zcDeflate},
        {QStringLiteral("Pages/p1.xml"), Bytes(20000, true, 2), zcDeflate},
        {QStringLiteral("Images/a.png"), Bytes(3000, false, 3), zcStored},
        {QStringLiteral("empty.txt"), QByteArray(), zcDeflate},
        {QStringLiteral("Config/Preview.xml"), Bytes(700, true, 4), zcDeflate},
    };
}

} // namespace

TEST(ZipFileEx, RoundTripKeepsEveryEntryAndTheComment)
{
    // Adds a name with characters outside ASCII and a space, which must survive both as a listed
    // name and as a lookup key.
    const QList<Entry> entries = SampleEntries() + QList<Entry>{{QStringLiteral("页面/图片 1.png"), Bytes(100, false, 9), zcStored}};
    OpenArchive a(MakeArchive(entries, QStringLiteral("comment é")), zmRead);
    ASSERT_EQ(a.zip.FileCount(), entries.size());
    EXPECT_TRUE(a.zip.UTF8Support());
    EXPECT_EQ(a.zip.Comment(), QStringLiteral("comment é"));
    for (int i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(a.zip.GetFileName(i), entries[i].name);
        QByteArray got;
        a.zip.Read(entries[i].name, got);
        EXPECT_EQ(got, entries[i].data) << entries[i].name.toStdString();
        const TZipHeader h = a.zip.GetFileInfo(i);
        EXPECT_EQ(h.CompressionMethod, entries[i].method);
        EXPECT_EQ(h.MadeByVersion, 20);
        EXPECT_EQ(h.RequiredVersion, 20);
        // Bit 11 of the flags marks the name and comment as UTF-8. It is set on the entries with
        // plain ASCII names too.
        EXPECT_EQ(h.Flag, 0x0800);
        EXPECT_EQ(h.UncompressedSize, quint32(entries[i].data.size()));
    }
    // An empty deflated entry still holds the deflate encoding of nothing.
    EXPECT_GT(a.zip.GetFileInfo(3).CompressedSize, 0u);
}

TEST(ZipFileEx, LookupIgnoresAsciiCaseOnly)
{
    OpenArchive a(MakeArchive(SampleEntries()), zmRead);
    // Apart from ASCII case the name must match exactly: a backslash is not taken for a slash, a
    // trailing blank is not trimmed, and the empty name finds nothing.
    const struct {
        const char *name;
        int index;
    } cases[] = {{"Main.zvk", 0},          {"main.zvk", 0},           {"MAIN.ZVK", 0}, {"config/preview.XML", 4},
                 {"Config\\Preview.xml", -1}, {"Main.zvk ", -1}, {"", -1}};
    // The first lookups scan the list, later ones use the index: both agree.
    for (int round = 0; round < 3; ++round)
        for (const auto &c : cases)
            EXPECT_EQ(a.zip.IndexOf(QString::fromUtf8(c.name)), c.index) << c.name << " round " << round;
    // A lookup on an archive that is not open answers "not found" instead of raising an error,
    // unlike FileCount and Comment.
    TZipFileEx closed;
    EXPECT_EQ(closed.IndexOf(QStringLiteral("Main.zvk")), -1);
}

TEST(ZipFileEx, StreamReadStopsAtTheEntryEnd)
{
    OpenArchive a(MakeArchive(SampleEntries()), zmRead);
    // One stored and one deflated entry, since the two find their end differently: by counting
    // bytes or by the end of the compressed data.
    for (const char *name : {"Images/a.png", "Pages/p1.xml"}) {
        TZipHeader local;
        std::unique_ptr<QIODevice> s = a.zip.Read(QString::fromUtf8(name), local);
        EXPECT_EQ(QString::fromUtf8(local.FileName), QString::fromUtf8(name));
        // This header is filled from the local record, which has no made-by field in the ZIP
        // format, so the value stays 0. The central record's header has 20 there.
        EXPECT_EQ(local.MadeByVersion, 0);
        // Other entries and the directory follow in the same device, so reading everything must
        // stop at this entry's last byte.
        QByteArray all = s->readAll();
        QByteArray expected;
        a.zip.Read(QString::fromUtf8(name), expected);
        EXPECT_EQ(all, expected) << name;
    }
}

TEST(ZipFileEx, EmptyStreams)
{
    QBuffer empty;
    empty.open(QIODevice::ReadWrite);
    TZipFileEx zip;
    // Reading needs an archive, so zero bytes are an error. The failed open leaves the object
    // closed, which lets the same object be opened again below.
    EXPECT_EQ(ZipError([&] { zip.Open(&empty, zmRead); }), QStringLiteral("Stream read error"));
    EXPECT_EQ(zip.Mode(), zmClosed);

    // In read-write mode an empty device counts as a new archive. Closing it writes the end record
    // alone, which is 22 bytes.
    zip.Open(&empty, zmReadWrite);
    EXPECT_EQ(zip.FileCount(), 0);
    zip.Close();
    ASSERT_EQ(empty.data().size(), 22);
    EXPECT_EQ(empty.data().left(4), QByteArray("PK\x05\x06"));

    // The empty archive opens again, and entries can be added to it.
    empty.seek(0);
    zip.Open(&empty, zmReadWrite);
    zip.Add(QByteArray("x"), QStringLiteral("a"));
    zip.Close();
    OpenArchive back(empty.data(), zmRead);
    EXPECT_EQ(back.zip.FileNames(), QStringList{QStringLiteral("a")});
}

TEST(ZipFileEx, GarbageAndTruncatedArchivesFailCleanly)
{
    QByteArray random = Bytes(5000, false, 77);
    // Random bytes could contain the end record's signature by chance. Replacing it with a
    // sequence of equal length rules that out and keeps the size.
    random.replace("PK\x05\x06", "PK\x05\x07");
    QBuffer rb(&random);
    rb.open(QIODevice::ReadOnly);
    EXPECT_FALSE(TZipFileEx::IsValid(&rb));
    TZipFileEx zip;
    EXPECT_EQ(ZipError([&] { zip.Open(&rb, zmRead); }), QStringLiteral("Error reading zip file"));
    EXPECT_EQ(zip.Mode(), zmClosed);
    EXPECT_FALSE(TZipFileEx::IsValid(QStringLiteral("/nonexistent/file.zip")));

    // Every cut of a valid archive either opens and reads correctly or raises
    // EZipException: never a crash, a hang or wrong bytes.
    const QList<Entry> entries = SampleEntries();
    const QByteArray whole = MakeArchive(entries);
    // The step of 37 bytes lets the cuts fall at varied places in headers, data and directory
    // without trying every length.
    for (int cut = 0; cut < whole.size(); cut += 37) {
        QByteArray part = whole.left(cut);
        QBuffer b(&part);
        b.open(QIODevice::ReadOnly);
        TZipFileEx z;
        // Both outcomes are accepted: an EZipException at any point, or entries whose bytes are
        // right. Another kind of exception is not caught here and fails the test.
        try {
            z.Open(&b, zmRead);
            for (int i = 0; i < z.FileCount(); ++i) {
                QByteArray got;
                z.Read(i, got);
                EXPECT_EQ(got, entries[i].data) << "cut " << cut;
            }
        } catch (const EZipException &) {
        }
    }
}

TEST(ZipFileEx, DamagedDataFailsTheCrcCheck)
{
    QByteArray bytes = MakeArchive(SampleEntries());
    OpenArchive probe(bytes, zmRead);
    const TZipHeader h = probe.zip.GetFileInfo(2); // stored: a flipped byte stays a valid stream
    // The local header has 30 fixed bytes, then the name. For "Images/a.png" with its 12
    // characters, and no extra field, this is 142 bytes past the header's start and 100 bytes into
    // the 3000 bytes of data.
    const qint64 dataAt = h.LocalHeaderOffset + 30 + h.FileNameLength + 100;
    bytes[dataAt] = char(bytes[dataAt] ^ 0x5A);

    OpenArchive a(bytes, zmRead);
    QByteArray got;
    const QString err = ZipError([&] { a.zip.Read(QStringLiteral("Images/a.png"), got); });
    EXPECT_TRUE(err.contains(QStringLiteral("Images/a.png"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("CRC"))) << err.toStdString();

    // Extraction leaves no file behind, and keeps an existing good one.
    QTemporaryDir tmp;
    QDir().mkpath(tmp.filePath(QStringLiteral("Images")));
    // A good file stands at the target before extraction. The damage shows only once the data has
    // been checked, so the old content survives only if the target is not overwritten before then.
    QFile good(tmp.filePath(QStringLiteral("Images/a.png")));
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write("good");
    good.close();
    EXPECT_THROW(a.zip.Extract(QStringLiteral("Images/a.png"), tmp.path()), EZipException);
    EXPECT_EQ(zvtest::ReadAll(tmp.filePath(QStringLiteral("Images/a.png"))), QByteArray("good"));
}

TEST(ZipFileEx, AnExtractTheSystemRefusesKeepsTheOldFile)
{
    // The last chunk of an entry waits in the file's buffer until the end.
    OpenArchive a(MakeArchive({{QStringLiteral("a.bin"), Bytes(70000, false)}}), zmRead);
    QTemporaryDir tmp;
    const QString target = tmp.filePath(QStringLiteral("a.bin"));
    QFile good(target);
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write("good");
    good.close();
    {
        // The cap lies between the first 64 KiB and the full 70000 bytes, so the refusal concerns
        // only the final 4464 bytes. An extraction that ignored a failure while flushing them
        // would replace the good file with a short one.
        zvtest::FileSizeCap cap(65536 + 100);
        EXPECT_THROW(a.zip.Extract(QStringLiteral("a.bin"), tmp.path()), EZipException);
    }
    EXPECT_EQ(zvtest::ReadAll(target), QByteArray("good"));
    // Hidden files are listed too, so a temporary file left beside the target would be noticed.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.bin")});
}

TEST(ZipFileEx, DeclaredSizesAreCheckedBeforeAllocating)
{
    const QList<Entry> entries = {{QStringLiteral("a.xml"), Bytes(4000, true, 1), zcDeflate},
                                  {QStringLiteral("b.bin"), Bytes(500, false, 2), zcStored}};
    const QByteArray good = MakeArchive(entries);
    const qint64 cd = CentralDirOffset(good);
    const qint64 secondRecord = cd + 46 + 5; // after the first record and its name "a.xml"
    // Both cases patch the uncompressed size at +24 of a central record. The first declares about
    // 4 GB for a 4000-byte entry; the second declares 501 for a stored entry of 500 bytes, where
    // both sizes must be equal.
    const struct {
        const char *what;
        qint64 at;
        quint32 value;
    } cases[] = {
        {"huge uncompressed size", cd + 24, 0xF0000000u},
        {"stored sizes that differ", secondRecord + 24, 501},
    };
    for (const auto &c : cases) {
        QByteArray bad = good;
        Put32At(bad, c.at, c.value);
        OpenArchive a(bad, zmRead);
        // Reads both entries, as one of them is undamaged and may succeed. No buffer may end up
        // larger than 4000 bytes, the size of the largest real entry, whatever the record claims.
        for (int i = 0; i < 2; ++i) {
            QByteArray got;
            try {
                a.zip.Read(i, got);
            } catch (const EZipException &) {
            }
            EXPECT_LE(got.size(), 4000) << c.what;
        }
        QByteArray first;
        // The patched offset tells which entry was damaged: from the second record on it is entry
        // 1, before that entry 0.
        EXPECT_THROW(a.zip.Read(c.at >= secondRecord ? 1 : 0, first), EZipException) << c.what;
    }
}

TEST(ZipFileEx, ExpansionBeyondTheRatioIsRefused)
{
    // 20 MB of zeros deflates to about 20 KB: a ratio above 1000:1.
    const QByteArray zeros(20 * 1024 * 1024, '\0');
    OpenArchive a(MakeArchive({{QStringLiteral("bomb.bin"), zeros, zcDeflate},
                               {QStringLiteral("ok.bin"), QByteArray(60000, '\0'), zcDeflate}}),
                  zmRead);
    // Makes sure the sample really exceeds 1000:1. If the compressor did less well, the refusal
    // below would be tested on an entry that is within the limit.
    EXPECT_GT(a.zip.GetFileInfo(0).UncompressedSize, 1000u * a.zip.GetFileInfo(0).CompressedSize);
    QByteArray got;
    const QString err = ZipError([&] { a.zip.Read(0, got); });
    EXPECT_TRUE(err.contains(QStringLiteral("bomb.bin"))) << err.toStdString();
    // Small entries are exempt whatever their ratio.
    a.zip.Read(1, got);
    // The same kind of content at 60000 bytes must still be delivered in full, so the ratio alone
    // does not decide.
    EXPECT_EQ(got.size(), 60000);
}

TEST(ZipFileEx, ExtractionStaysInsideTheTarget)
{
    // Covers parent steps at the start and in the middle, an absolute path, drive letters with and
    // without a slash, backslashes as separators, and names whose last part is "..".
    const char *hostile[] = {"../evil.txt", "a/../../evil.txt", "/tmp/evil.txt", "C:/evil.txt", "c:evil.txt",
                             "a\\..\\evil.txt", "..", "sub/.."};
    QList<Entry> entries;
    for (const char *h : hostile)
        entries << Entry{QString::fromUtf8(h), "evil", zcStored};
    entries << Entry{QStringLiteral("ok/inner/file.txt"), "fine", zcDeflate} << Entry{QStringLiteral("folder/"), {}, zcStored};
    OpenArchive a(MakeArchive(entries), zmRead);

    QTemporaryDir tmp;
    // The target is a folder inside the temporary one, so "../evil.txt" would land where the test
    // can look for it and where it is cleaned up afterwards.
    const QString target = tmp.filePath(QStringLiteral("out"));
    for (int i = 0; i < int(std::size(hostile)); ++i) {
        const QString err = ZipError([&] { a.zip.Extract(i, target); });
        EXPECT_TRUE(err.contains(QStringLiteral("unsafe"))) << hostile[i] << ": " << err.toStdString();
        // Passing false drops the folders from the name. The refusal must hold here as well,
        // although "a/../../evil.txt" would be harmless once reduced to its last part.
        EXPECT_THROW(a.zip.Extract(i, target, false), EZipException) << hostile[i];
    }
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("evil.txt"))));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/evil.txt")));

    a.zip.Extract(QStringLiteral("ok/inner/file.txt"), target);
    // A name ending in a slash stands for a folder, so extracting it creates a directory and no
    // file.
    a.zip.Extract(QStringLiteral("folder/"), target);
    EXPECT_EQ(zvtest::ReadAll(target + QStringLiteral("/ok/inner/file.txt")), QByteArray("fine"));
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/folder")).isDir());
    // Without the folders "ok/inner/file.txt" becomes just "file.txt" directly under the given
    // target, which did not exist before.
    a.zip.Extract(QStringLiteral("ok/inner/file.txt"), target + QStringLiteral("/flat"), false);
    EXPECT_EQ(zvtest::ReadAll(target + QStringLiteral("/flat/file.txt")), QByteArray("fine"));
    EXPECT_THROW(a.zip.ExtractAll(target), EZipException); // the first hostile name stops it
}

TEST(ZipFileEx, ModeRequirements)
{
    const QByteArray bytes = MakeArchive(SampleEntries());
    // Never opened, so this object shows the error for each group of calls: some need any open
    // archive, others one open for writing or for reading.
    TZipFileEx closed;
    EXPECT_EQ(ZipError([&] { closed.FileCount(); }), QStringLiteral("File must be open"));
    EXPECT_EQ(ZipError([&] { closed.Comment(); }), QStringLiteral("File must be open"));
    EXPECT_EQ(ZipError([&] { closed.Add(QByteArray("x"), QStringLiteral("x")); }), QStringLiteral("File must be open for writing"));
    QByteArray got;
    EXPECT_EQ(ZipError([&] { closed.Read(0, got); }), QStringLiteral("File must be open for reading"));
    QBuffer buf;
    buf.open(QIODevice::ReadWrite);
    // zmClosed describes a state and is not a way to open, so it is refused as an argument even
    // with a usable device.
    EXPECT_EQ(ZipError([&] { closed.Open(&buf, zmClosed); }), QStringLiteral("Invalid argument"));

    OpenArchive r(bytes, zmRead);
    EXPECT_EQ(ZipError([&] { r.zip.Add(QByteArray("x"), QStringLiteral("x")); }), QStringLiteral("File must be open for writing"));
    EXPECT_EQ(ZipError([&] { r.zip.SetComment(QStringLiteral("c")); }), QStringLiteral("File must be open for writing"));
    EXPECT_EQ(ZipError([&] { r.zip.Read(QStringLiteral("missing"), got); }), QStringLiteral("The specified file was not found"));
    // An index out of range is reported with the same message as an unknown name.
    EXPECT_EQ(ZipError([&] { r.zip.Read(99, got); }), QStringLiteral("The specified file was not found"));

    TZipFileEx w;
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    w.Open(&out, zmWrite);
    // The device could be read, but the archive's own mode decides: zmWrite permits adding only.
    EXPECT_EQ(ZipError([&] { w.Read(0, got); }), QStringLiteral("File must be open for reading"));
    EXPECT_EQ(ZipError([&] { w.ExtractAll(QStringLiteral("/tmp")); }), QStringLiteral("File must be open for reading"));
    w.Add(QByteArray("x"), QStringLiteral("x"));
    // The encoding applies to the names already stored, so it can be chosen only while there are
    // no entries.
    EXPECT_EQ(ZipError([&] { w.SetUTF8Support(false); }), QStringLiteral("Zip file must be empty"));
    // Method 12 has a known name but no handler here, so adding fails with that name in the
    // message.
    EXPECT_EQ(ZipError([&] { w.Add(QByteArray("x"), QStringLiteral("y"), 12); }),
              QStringLiteral("Support for compression method not registered: BZIP2"));
    w.Close();
}

TEST(ZipFileEx, DeleteMovesLaterEntriesDownInPlace)
{
    const QList<Entry> entries = SampleEntries();
    const QByteArray original = MakeArchive(entries);
    OpenArchive probe(original, zmRead);
    const QList<TZipHeader> before = probe.zip.FileInfos();
    // An entry reaches from its local header to the next one, and the last entry reaches to the
    // central directory. This holds because the archive is written without gaps between entries.
    const auto entrySize = [&](int i) {
        return (i + 1 < before.size() ? qint64(before[i + 1].LocalHeaderOffset) : CentralDirOffset(original))
            - before[i].LocalHeaderOffset;
    };

    // First, middle and last entry: everything moves, only a part moves, nothing moves.
    for (int victim : {0, 2, int(entries.size()) - 1}) {
        OpenArchive a(original, zmReadWrite);
        a.zip.Delete(entries[victim].name);
        a.zip.Delete(QStringLiteral("absent.txt")); // nothing happens
        const QList<TZipHeader> after = a.zip.FileInfos();
        ASSERT_EQ(after.size(), entries.size() - 1);
        for (int i = 0, j = 0; i < entries.size(); ++i) {
            if (i == victim)
                continue;
            // Entries before the removed one stay where they were; those after it move down by
            // exactly its size. If entry 2 takes 3042 bytes, entries 3 and 4 start 3042 bytes
            // earlier.
            const qint64 expected = before[i].LocalHeaderOffset - (i > victim ? entrySize(victim) : 0);
            EXPECT_EQ(after[j].LocalHeaderOffset, expected) << "victim " << victim << " entry " << i;
            // Untouched entries keep their bytes.
            EXPECT_EQ(a.bytes.mid(after[j].LocalHeaderOffset, entrySize(i)),
                      original.mid(before[i].LocalHeaderOffset, entrySize(i)));
            ++j;
        }
        a.zip.Close();
        if (victim == entries.size() - 1) { // the last entry only truncates
            // Closing writes the directory where the removed last entry began, so none of its
            // bytes remain in between.
            EXPECT_EQ(CentralDirOffset(a.bytes), before[victim].LocalHeaderOffset);
        }
        OpenArchive back(a.bytes, zmRead);
        for (int i = 0, j = 0; i < entries.size(); ++i) {
            if (i == victim)
                continue;
            QByteArray got;
            back.zip.Read(j++, got);
            EXPECT_EQ(got, entries[i].data);
        }
    }
}

TEST(ZipFileEx, DeleteAllRemovesEveryEntryOfTheNameInOnePassInMemoryAndInAFile)
{
    // The index four times over in any case, between and around the other entries.
    QList<Entry> entries = SampleEntries();
    // The second insert counts the first one, so the four spellings end up at 0, 2, 4 and 7 of
    // nine entries. The kept entries thus form runs of different length that move by different
    // distances.
    entries.insert(2, {QStringLiteral("MAIN.ZVK"), Bytes(900, true, 5), zcStored});
    entries.insert(4, {QStringLiteral("main.zvk"), QByteArray(), zcDeflate});
    entries.append({QStringLiteral("Main.Zvk"), Bytes(40, false, 6), zcDeflate});
    entries.append({QStringLiteral("Config/Last.xml"), Bytes(300, true, 7), zcDeflate});
    const QByteArray original = MakeArchive(entries);
    QList<Entry> kept;
    for (const Entry &e : entries)
        if (e.name.compare(QStringLiteral("main.zvk"), Qt::CaseInsensitive) != 0)
            kept << e;
    // Opens the bytes anew and compares names, order and data. A failed ASSERT leaves only this
    // lambda, not the test around it.
    auto expectKept = [&](const QByteArray &AArchive) {
        OpenArchive back(AArchive, zmRead);
        ASSERT_EQ(back.zip.FileCount(), kept.size());
        for (int i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(back.zip.GetFileName(i), kept[i].name);
            QByteArray got;
            back.zip.Read(i, got);
            EXPECT_EQ(got, kept[i].data) << kept[i].name.toStdString();
        }
    };

    OpenArchive inMemory(original, zmReadWrite);
    EXPECT_EQ(inMemory.zip.DeleteAll(QStringLiteral("Main.zvk")), 4);
    // Finding nothing is no error; the result is the number of entries removed.
    EXPECT_EQ(inMemory.zip.DeleteAll(QStringLiteral("Main.zvk")), 0);
    EXPECT_EQ(inMemory.zip.IndexOf(QStringLiteral("main.ZVK")), -1);
    QStringList keptNames;
    for (const Entry &e : kept)
        keptNames << e.name;
    EXPECT_EQ(inMemory.zip.FileNames(), keptNames);
    // Adding right after the removal checks that new data goes behind the moved entries and not
    // over them.
    inMemory.zip.Add(QByteArray("new index"), QStringLiteral("Main.zvk"));
    inMemory.zip.Close();
    OpenArchive replaced(inMemory.bytes, zmRead);
    QByteArray index;
    replaced.zip.Read(QStringLiteral("Main.zvk"), index);
    EXPECT_EQ(index, QByteArray("new index"));

    // On a file the kept entries are copied down block by block.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(original);
    }
    {
        // The file object belongs to this block, so it is closed and its data written out before
        // the path is opened again for the comparison.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        TZipFileEx zip;
        zip.Open(&f, zmReadWrite);
        EXPECT_EQ(zip.DeleteAll(QStringLiteral("main.zvk")), 4);
        zip.Close();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    expectKept(f.readAll());

    // Read only: nothing may be cut off the stream.
    OpenArchive readOnly(original, zmRead);
    // The refusal has to come before any byte is moved, which the comparison with the original
    // confirms.
    EXPECT_EQ(ZipError([&] { readOnly.zip.DeleteAll(QStringLiteral("Main.zvk")); }), QStringLiteral("File must be open for writing"));
    EXPECT_EQ(readOnly.bytes, original);
}

TEST(ZipFileEx, ReplacedEntryMovesToTheEnd)
{
    const QList<Entry> entries = SampleEntries();
    OpenArchive a(MakeArchive(entries), zmReadWrite);
    // The name is given in another case than the entry has, and the new entry carries the original
    // spelling. Replacing is thus a delete and an append, which costs the entry its place at the
    // front.
    a.zip.Delete(QStringLiteral("MAIN.zvk"));
    a.zip.Add(QByteArray("new index"), QStringLiteral("Main.zvk"));
    a.zip.Close();
    OpenArchive back(a.bytes, zmRead);
    QStringList expected;
    for (int i = 1; i < entries.size(); ++i)
        expected << entries[i].name;
    expected << QStringLiteral("Main.zvk");
    EXPECT_EQ(back.zip.FileNames(), expected);
    QByteArray got;
    back.zip.Read(QStringLiteral("main.zvk"), got);
    EXPECT_EQ(got, QByteArray("new index"));
}

TEST(ZipFileEx, Cp437ArchivesStayCp437)
{
    // One entry without the UTF-8 flag switches the whole archive to code page 437.
    QByteArray bytes = MakeArchive({{QStringLiteral("caf\u00e9.txt"), "1", zcStored}}, QString(), false);
    {
        OpenArchive a(bytes, zmRead);
        EXPECT_FALSE(a.zip.UTF8Support());
        EXPECT_EQ(a.zip.GetFileInfo(0).FileName, QByteArray("caf\x82.txt"));
        EXPECT_EQ(a.zip.GetFileName(0), QStringLiteral("caf\u00e9.txt"));
    }
    // Mixed: a flagged UTF-8 entry is then also decoded as code page 437.
    QByteArray utf = MakeArchive({{QStringLiteral("\u00e9"), "1", zcStored}});
    OpenArchive mixed(bytes, zmReadWrite);
    mixed.zip.Add(QByteArray("2"), QStringLiteral("\u00fc\u2592"));
    mixed.zip.Add(QByteArray("3"), QStringLiteral("x?.txt"));
    mixed.zip.Close();
    OpenArchive back(mixed.bytes, zmRead);
    EXPECT_EQ(back.zip.GetFileInfo(1).Flag, 0);
    EXPECT_EQ(back.zip.GetFileInfo(1).FileName, QByteArray("\x81\xb1"));
    EXPECT_EQ(back.zip.GetFileName(1), QStringLiteral("\u00fc\u2592"));
    EXPECT_EQ(back.zip.IndexOf(QStringLiteral("CAF\u00e9.TXT")), 0);
    EXPECT_EQ(back.zip.IndexOf(QStringLiteral("CAF\u00c9.TXT")), -1); // only ASCII letters ignore case
    EXPECT_EQ(back.zip.IndexOf(QStringLiteral("X?.TXT")), 2);
    EXPECT_EQ(back.zip.IndexOf(QStringLiteral("x\u20ac.txt")), -1); // not representable: never "x?.txt"
    OpenArchive u(utf, zmRead);
    EXPECT_TRUE(u.zip.UTF8Support());
}

TEST(ZipFileEx, LongCommentIsCut)
{
    const QString longComment(70000, QLatin1Char('c'));
    OpenArchive a(MakeArchive({{QStringLiteral("a"), "1", zcStored}}, longComment), zmRead);
    // The comment's length field has 16 bits, so 65535 bytes is the most it can state. The text is
    // ASCII, which makes characters and bytes the same number.
    EXPECT_EQ(a.zip.Comment().size(), 65535);
}

TEST(ZipFileEx, PluggableMethods)
{
    // Method 99: stored bytes XORed with 0x55, as a stand-in for a foreign codec.
    class XorStream : public QIODevice
    {
    public:
        // The sign of the limit chooses the direction: negative opens for writing, while zero or
        // more opens for reading at most that many bytes.
        XorStream(QIODevice *a, qint64 limit) : m_a(a), m_left(limit) { open(limit < 0 ? WriteOnly : ReadOnly); }
        // A sequential device has no size or seek, so readers go on until readData reports the end
        // with -1.
        bool isSequential() const override { return true; }

    protected:
        qint64 readData(char *d, qint64 n) override
        {
            // The underlying device continues with other records after this entry, so the count of
            // bytes left is what ends the stream.
            n = std::min(n, m_left);
            if (n <= 0)
                return -1;
            const qint64 got = m_a->read(d, n);
            for (qint64 i = 0; i < got; ++i)
                d[i] ^= 0x55;
            m_left -= got;
            return got;
        }
        qint64 writeData(const char *d, qint64 n) override
        {
            // The input is const and belongs to the caller, so the bytes are changed in a copy.
            // XOR keeps the length, and the count written to the device below is also the count
            // accepted here.
            QByteArray b(d, n);
            for (char &c : b)
                c ^= 0x55;
            return m_a->write(b);
        }

    private:
        // The device below is borrowed, not owned; it must live at least as long as this stream.
        QIODevice *m_a;
        qint64 m_left;
    };
    // Registration is on the class and not on one object, and it must come before MakeArchive,
    // which already needs the method to write the entry. The first function makes the writing
    // stream, with -1 for no limit; the second makes the reading one, limited to the entry's
    // compressed size.
    TZipFileEx::RegisterCompressionHandler(
        99, [](QIODevice *a, TZipFileEx *, const TZipHeader &) { return std::unique_ptr<QIODevice>(new XorStream(a, -1)); },
        [](QIODevice *a, TZipFileEx *, const TZipHeader &h) {
            return std::unique_ptr<QIODevice>(new XorStream(a, h.CompressedSize));
        });
    const QByteArray payload = Bytes(100000, false, 5);
    OpenArchive a(MakeArchive({{QStringLiteral("x.bin"), payload, 99}}), zmRead);
    QByteArray got;
    a.zip.Read(0, got);
    EXPECT_EQ(got, payload);
    EXPECT_EQ(a.zip.GetFileInfo(0).CompressedSize, quint32(payload.size()));

    // An entry whose method has no handler cannot be read.
    QByteArray unknown = MakeArchive({{QStringLiteral("y"), "abc", zcStored}});
    // Changes the low byte of the method field at +10 of the central record from stored to 12.
    // Adding with that method fails by naming it, while reading reports the missing handler as an
    // item not found.
    unknown[CentralDirOffset(unknown) + 10] = 12;
    OpenArchive u(unknown, zmRead);
    EXPECT_EQ(ZipError([&] { u.zip.Read(0, got); }), QStringLiteral("Item not found"));
}

TEST(ZipFileEx, FilesFoldersAndWholeTrees)
{
    QTemporaryDir tmp;
    const QString src = tmp.filePath(QStringLiteral("src"));
    QDir().mkpath(src + QStringLiteral("/sub/deep"));
    const QList<QPair<QString, QByteArray>> files = {{QStringLiteral("a.txt"), "alpha"},
                                                     {QStringLiteral("sub/b.xml"), Bytes(9000, true, 3)},
                                                     {QStringLiteral("sub/deep/c.bin"), Bytes(2000, false, 4)},
                                                     {QStringLiteral("sub/empty"), QByteArray()}};
    for (const auto &f : files) {
        QFile out(src + QLatin1Char('/') + f.first);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(f.second);
    }
    // The archive lies beside the source folder and not in it, so it cannot be packed into itself.
    const QString zipName = tmp.filePath(QStringLiteral("tree.zip"));
    TZipFileEx::ZipDirectoryContents(zipName, src);
    EXPECT_TRUE(TZipFileEx::IsValid(zipName));
    {
        TZipFileEx zip;
        zip.Open(zipName, zmRead);
        QStringList names = zip.FileNames();
        // Sorted because the order in which the folder tree is walked is not part of the
        // expectation.
        names.sort();
        EXPECT_EQ(names, QStringList({QStringLiteral("a.txt"), QStringLiteral("sub/b.xml"), QStringLiteral("sub/deep/c.bin"),
                                      QStringLiteral("sub/empty")}));
    }
    const QString dst = tmp.filePath(QStringLiteral("dst"));
    TZipFileEx::ExtractZipFile(zipName, dst);
    for (const auto &f : files)
        EXPECT_EQ(zvtest::ReadAll(dst + QLatin1Char('/') + f.first), f.second) << f.first.toStdString();

    // Read-write on a file: add, replace and close, then read again.
    {
        TZipFileEx zip;
        zip.Open(zipName, zmReadWrite);
        // Four entries less one plus two make five. The last one is added without a name and takes
        // the bare file name, so "c.bin" at index 4 stands beside the existing "sub/deep/c.bin".
        zip.Delete(QStringLiteral("a.txt"));
        zip.Add(src + QStringLiteral("/a.txt"), QStringLiteral("A.TXT"));
        zip.Add(src + QStringLiteral("/sub/deep/c.bin"));
        zip.Close();
        zip.Open(zipName, zmRead);
        EXPECT_EQ(zip.FileCount(), 5);
        EXPECT_EQ(zip.GetFileName(4), QStringLiteral("c.bin"));
        QByteArray got;
        // Finds the replacement, which is stored as "A.TXT"; the lower-case original is gone.
        zip.Read(QStringLiteral("a.txt"), got);
        EXPECT_EQ(got, QByteArray("alpha"));
    }
    TZipFileEx zip;
    EXPECT_THROW(zip.Open(tmp.filePath(QStringLiteral("missing.zip")), zmRead), EZipException);
}

TEST(ZipFileEx, DosTimesRoundTrip)
{
    // The seconds are even because DOS times count in steps of two; 59 would not come back
    // unchanged. The leap day checks the date part as well.
    const QDateTime t(QDate(2024, 2, 29), QTime(13, 45, 58));
    EXPECT_EQ(ZipDosToDateTime(DateTimeToZipDos(t)), t);
    // DOS dates begin with 1980, so an earlier time is raised to the first moment that can be
    // stored.
    EXPECT_EQ(ZipDosToDateTime(DateTimeToZipDos(QDateTime(QDate(1970, 1, 1), QTime(0, 0)))),
              QDateTime(QDate(1980, 1, 1), QTime(0, 0)));
    const struct {
        quint16 m;
        const char *name;
    } names[] = {{0, "Stored"}, {8, "Deflated"}, {12, "BZIP2"}, {98, "PPMd version I, Rev 1"}, {77, "Unknown"}};
    // Names exist for methods without a handler too, and a number that is not in the table gives
    // "Unknown".
    for (const auto &n : names)
        EXPECT_EQ(ZipCompressionName(n.m), QString::fromUtf8(n.name));
}

namespace {

/** An entry's data bytes as they lie in the archive, found from its records. */
QByteArray StoredData(const QByteArray &archive, int index)
{
    OpenArchive a(archive, zmRead);
    const TZipHeader h = a.zip.GetFileInfo(index);
    const auto *p = reinterpret_cast<const uchar *>(archive.constData()) + h.LocalHeaderOffset;
    // The lengths of the name and extra field are taken from the local header itself, since its
    // extra field may differ from the one in the directory. With "Pages/p1.xml" and no extra field
    // this is 12, so the data starts 42 bytes in.
    const int var = (p[26] | p[27] << 8) + (p[28] | p[29] << 8);
    return archive.mid(h.LocalHeaderOffset + 30 + var, h.CompressedSize);
}

} // namespace

TEST(ZipFileEx, RawEntriesAreCopiedAsStoredAndCheckedWhenExpanded)
{
    const QList<Entry> entries = SampleEntries();
    QByteArray source = MakeArchive(entries);
    // Shares its bytes with the source until the buffer writes to it; that write detaches the
    // source and leaves this copy as the reference.
    const QByteArray original = source;
    QBuffer buffer(&source);
    buffer.open(QIODevice::ReadWrite);
    TZipFileEx in;
    in.Open(&buffer, zmReadWrite);
    QList<TZipRawEntry> raws;
    for (const Entry &e : entries)
        raws << in.ReadRaw(e.name.toUpper()); // looked up like every name: case ignored
    EXPECT_EQ(ZipError([&] { in.ReadRaw(QStringLiteral("absent")); }), QStringLiteral("The specified file was not found"));

    // Rewriting the archive they came from in place must not change what they hold.
    in.Delete(entries[0].name);
    in.Delete(entries[1].name);
    in.Add(Bytes(30000, false, 8), QStringLiteral("late.bin"));
    in.Close();
    // Confirms that the source really changed; otherwise the checks on the raw entries would prove
    // nothing.
    ASSERT_NE(source, original);

    QBuffer out;
    out.open(QIODevice::ReadWrite);
    TZipFileEx copy;
    copy.Open(&out, zmWrite);
    for (int i = 0; i < raws.size(); ++i) {
        QByteArray expanded;
        // Expanding needs no open archive, because the raw entry carries its method, sizes and CRC
        // along with the data.
        TZipFileEx::ExpandRaw(raws[i], expanded);
        EXPECT_EQ(expanded, entries[i].data) << entries[i].name.toStdString();
        copy.AddRaw(raws[i], QStringLiteral("copy/") + entries[i].name);
    }
    copy.Close();

    OpenArchive back(out.data(), zmRead);
    ASSERT_EQ(back.zip.FileCount(), entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        // The source has been rewritten by now, so the original header is read from the saved
        // copy.
        const TZipHeader was = OpenArchive(original, zmRead).zip.GetFileInfo(i);
        const TZipHeader now = back.zip.GetFileInfo(i);
        EXPECT_EQ(now.CompressionMethod, was.CompressionMethod);
        EXPECT_EQ(now.CRC32, was.CRC32);
        EXPECT_EQ(StoredData(out.data(), i), StoredData(original, i)) << "not copied as stored";
        QByteArray got;
        back.zip.Read(QStringLiteral("copy/") + entries[i].name, got); // checks the CRC
        EXPECT_EQ(got, entries[i].data);
    }

    // Damage shows only when expanding, and names the entry.
    TZipRawEntry badCrc = raws[1];
    // Flipping one bit is certain to give a different CRC, and only this copy changes; the data
    // itself still expands correctly.
    badCrc.CRC32 ^= 1;
    badCrc.Name = QStringLiteral("Pages/p1.xml");
    QByteArray sink;
    EXPECT_EQ(ZipError([&] { TZipFileEx::ExpandRaw(badCrc, sink); }),
              QStringLiteral("Zip entry \"Pages/p1.xml\" is damaged: CRC check failed"));
    TZipRawEntry badData = raws[1];
    // Replaces the holder with a copy of just this entry's bytes, which is why the offset becomes
    // 0. The middle byte is then damaged without touching the memory behind the other raw entries.
    // Whether the decoder or the CRC check notices first, the message says the entry is damaged.
    badData.Holder = QByteArray(raws[1].Data(), raws[1].CompressedSize);
    badData.Offset = 0;
    badData.Holder[badData.Holder.size() / 2] = char(badData.Holder[badData.Holder.size() / 2] ^ 0x5A);
    EXPECT_TRUE(ZipError([&] { TZipFileEx::ExpandRaw(badData, sink); }).contains(QStringLiteral("is damaged")));
}

TEST(ZipFileEx, RawEntriesOutliveTheirArchive)
{
    const QList<Entry> entries = SampleEntries();
    const QByteArray archive = MakeArchive(entries);

    // From a file: the bytes are read out, the file may go.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(archive);
    }
    // Declared outside the block, so it outlives the archive object and then the file itself,
    // which is removed before the entry is expanded.
    TZipRawEntry fromFile;
    {
        TZipFileEx zip;
        zip.Open(path, zmRead);
        fromFile = zip.ReadRaw(entries[1].name);
    }
    ASSERT_TRUE(QFile::remove(path));

    // From memory the buffer does not own: copied, since that memory may change.
    QByteArray scratch(archive.constData(), archive.size()); // its own memory, changed below
    TZipRawEntry fromForeign;
    {
        // The array made by fromRawData only points at the scratch memory and does not own it.
        // Sharing that array would therefore not keep the bytes alive or unchanged.
        QByteArray foreign = QByteArray::fromRawData(scratch.constData(), scratch.size());
        QBuffer buffer(&foreign);
        buffer.open(QIODevice::ReadOnly);
        TZipFileEx zip;
        zip.Open(&buffer, zmRead);
        fromForeign = zip.ReadRaw(entries[1].name);
    }
    // The scratch array is the only owner of its memory, so this overwrites in place. A raw entry
    // that had not copied its bytes would now expand from zeros and fail.
    scratch.fill('\0');

    for (const TZipRawEntry *raw : {&fromFile, &fromForeign}) {
        QByteArray got;
        TZipFileEx::ExpandRaw(*raw, got);
        EXPECT_EQ(got, entries[1].data);
    }
}
