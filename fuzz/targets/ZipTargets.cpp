// The zip archive, from a buffer and from a file: list, look up, read every
// way (whole, raw, as a stream, extracted), then read-write: delete, replace,
// add, save and reopen.

#include "../FuzzSupport.h"
#include "../FuzzTargets.h"

#include <document/ZipFileEx.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <functional>
#include <optional>

using namespace zvfuzz;

namespace {

// Enough entries to reach every path; more only cost time.
constexpr int kMaxEntries = 24;
constexpr int kMaxExtracted = 6;

using TOpener = std::function<void(TZipFileEx &zip, TZipMode mode)>;

/** An entry read whole, or nothing when it is damaged. */
std::optional<QByteArray> ReadWhole(TZipFileEx &zip, int i)
{
    try {
        QByteArray bytes;
        zip.Read(i, bytes);
        return bytes;
    } catch (const EZipException &) {
        return std::nullopt;
    }
}

std::optional<QByteArray> ReadRawExpanded(TZipFileEx &zip, int i)
{
    try {
        QByteArray bytes;
        TZipFileEx::ExpandRaw(zip.ReadRaw(i), bytes);
        return bytes;
    } catch (const EZipException &) {
        return std::nullopt;
    }
}

std::optional<QByteArray> ReadStreamed(TZipFileEx &zip, int i)
{
    try {
        TZipHeader local;
        std::unique_ptr<QIODevice> s = zip.Read(i, local);
        QByteArray all;
        char chunk[4096];
        for (;;) {
            const qint64 got = s->read(chunk, sizeof chunk);
            if (got <= 0)
                break;
            all.append(chunk, got);
        }
        return all;
    } catch (const EZipException &) {
        return std::nullopt;
    }
}

/** Nothing may appear in the scratch root but the extraction folder. */
void CheckNothingOutside(const QString &root, const QString &inside)
{
    const QStringList names = QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &n : names)
        Check(root + QLatin1Char('/') + n == inside || n.startsWith(QLatin1String("work")),
              QStringLiteral("extraction wrote outside its folder: %1").arg(n));
}

void ReadEveryWay(TZipFileEx &zip, const QString &extractRoot, QList<std::optional<QByteArray>> &whole)
{
    const int count = std::min(zip.FileCount(), kMaxEntries);
    zip.FileNames();
    zip.FileInfos();
    zip.Comment();
    for (int i = 0; i < count; ++i) {
        const QString name = zip.GetFileName(i);
        const int found = zip.IndexOf(name);
        Check(found <= i, "a lookup finds the first entry of a name");
        zip.GetFileComment(i);

        whole.append(ReadWhole(zip, i));
        const std::optional<QByteArray> raw = ReadRawExpanded(zip, i);
        const std::optional<QByteArray> streamed = ReadStreamed(zip, i);
        const std::optional<QByteArray> &w = whole.last();
        Check(w.has_value() == raw.has_value(), "whole and raw reads agree on damage");
        Check(w.has_value() == streamed.has_value(), "whole and streamed reads agree on damage");
        if (w) {
            Check(*w == *raw, "whole and raw reads give the same bytes");
            Check(*w == *streamed, "whole and streamed reads give the same bytes");
        }

        if (i >= kMaxExtracted)
            continue;
        const QString into = extractRoot + QStringLiteral("/x");
        QDir(into).removeRecursively();
        bool extracted = false;
        try {
            zip.Extract(i, into);
            extracted = true;
        } catch (const EZvException &) {
        }
        CheckNothingOutside(extractRoot, into);
        if (extracted && w && !name.endsWith(QLatin1Char('/'))) {
            QFile f(into + QLatin1Char('/') + name);
            if (f.open(QIODevice::ReadOnly))
                Check(f.readAll() == *w, "an extracted file holds what a whole read gives");
        }
        if (!w && !name.endsWith(QLatin1Char('/'))) {
            // A damaged entry leaves no file behind.
            QDirIterator it(into, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            Check(!it.hasNext(), "a failed extraction left a file");
        }
    }
}

/** Opened read-write: delete the first entry, replace it with new bytes,
 *  add one, save; the reopened archive must hold exactly what is expected. */
void ReadWrite(const TOpener &open, const std::function<QByteArray()> &saved,
               const QList<std::optional<QByteArray>> &whole, const QStringList &names)
{
    TZipFileEx zip;
    try {
        open(zip, zmReadWrite);
    } catch (const EZipException &) {
        return;
    }
    if (zip.FileCount() > kMaxEntries)
        return;
    const QByteArray replacement("replaced bytes, replaced bytes, replaced bytes");
    const QByteArray added(3000, 'a');
    // A name that does not decode and encode back to itself cannot be looked
    // up (and so not deleted): then only the additions are checked.
    const bool deleted = !names.isEmpty() && zip.IndexOf(zip.GetFileName(0)) == 0;
    try {
        if (deleted)
            zip.Delete(zip.GetFileName(0));
        zip.Add(replacement, QStringLiteral("fuzz/replaced.txt"));
        zip.Add(added, QStringLiteral("fuzz/added.bin"), zcStored);
        zip.Close();
    } catch (const EZipException &) {
        // Writing may fail (a name too long, too many entries); the archive
        // is then discarded, as callers do.
        return;
    }
    const QByteArray bytes = saved();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TZipFileEx back;
    try {
        back.Open(&buffer, zmRead);
    } catch (const EZipException &e) {
        Check(false, QStringLiteral("a saved archive reopens: %1").arg(e.Message()));
    }
    const int shift = deleted ? 1 : 0;
    const int count = int(names.size()) - shift + 2;
    Check(back.FileCount() == count, "a saved archive holds its entries");
    // Every entry that read before reads the same after, in the same order.
    for (int i = shift; i < names.size() && i < whole.size(); ++i) {
        if (whole[i]) {
            const std::optional<QByteArray> after = ReadWhole(back, i - shift);
            Check(after.has_value() && *after == *whole[i], "an untouched entry keeps its bytes");
        }
    }
    QByteArray got;
    back.Read(count - 2, got);
    Check(got == replacement, "the replacing entry reads back");
    back.Read(count - 1, got);
    Check(got == added, "the added entry reads back");
}

void Exercise(const TOpener &open, const std::function<QByteArray()> &saved, const QString &extractRoot)
{
    QList<std::optional<QByteArray>> whole;
    QStringList names;
    {
        TZipFileEx zip;
        try {
            open(zip, zmRead);
        } catch (const EZipException &) {
            return;
        }
        names = zip.FileNames();
        ReadEveryWay(zip, extractRoot, whole);
    }
    ReadWrite(open, saved, whole, names);
}

} // namespace

int ZvFuzz_zip_buffer(const uint8_t *data, size_t size)
{
    SetUp();
    const QByteArray input = Bytes(data, size);
    QByteArray bytes;
    QBuffer buffer;
    auto open = [&](TZipFileEx &zip, TZipMode mode) {
        buffer.close();
        bytes = input;
        buffer.setBuffer(&bytes);
        buffer.open(mode == zmRead ? QIODevice::ReadOnly : QIODevice::ReadWrite);
        zip.Open(&buffer, mode);
    };
    Exercise(open, [&] { return bytes; }, Scratch(QStringLiteral("zip_buffer")));
    return 0;
}

int ZvFuzz_zip_file(const uint8_t *data, size_t size)
{
    SetUp();
    const QByteArray input = Bytes(data, size);
    const QString root = Scratch(QStringLiteral("zip_file"));
    const QString path = root + QStringLiteral("/work.zip");
    auto open = [&](TZipFileEx &zip, TZipMode mode) {
        WriteFile(path, input);
        zip.Open(path, mode);
    };
    auto saved = [&] {
        QFile f(path);
        Check(f.open(QIODevice::ReadOnly), "the saved archive can be read");
        return f.readAll();
    };
    Exercise(open, saved, root);
    // A refused archive is left as it was.
    {
        WriteFile(path, input);
        TZipFileEx zip;
        bool opened = true;
        try {
            zip.Open(path, zmReadWrite);
        } catch (const EZipException &) {
            opened = false;
        }
        if (!opened) {
            QFile f(path);
            Check(f.open(QIODevice::ReadOnly) && f.readAll() == input, "a refused archive keeps its bytes");
        }
    }
    return 0;
}
