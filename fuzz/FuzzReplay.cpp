// Runs fuzz targets over saved inputs without libFuzzer: every build makes
// this, and ctest replays tests/fuzz-corpus/<target>/ with it, so an input
// that once broke a reader keeps being tried.
//
//   zv-fuzz-replay TARGET [--generated] PATH...
//
// PATH is a file or a folder (every file in it, in name order); a file whose
// name ends in ".gz" is unpacked first, so an input of megabytes that packs
// small (a deep nesting) can be kept. --generated adds the inputs too large to
// keep in the repository even packed, made here.

#include "FuzzTargets.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QString>

#include <zlib.h>

#include <cstdio>
#include <exception>
#include <map>
#include <string>

namespace {

using TEntry = int (*)(const uint8_t *, size_t);

const std::map<std::string, TEntry> &Targets()
{
#define ZV_FUZZ_ENTRY_OF(name) {#name, &ZvFuzz_##name},
    static const std::map<std::string, TEntry> targets = {ZV_FUZZ_TARGETS(ZV_FUZZ_ENTRY_OF)};
#undef ZV_FUZZ_ENTRY_OF
    return targets;
}

void Put16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xFF)).append(char(v >> 8));
}

void Put32(QByteArray &b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

/** An archive of one deflated entry that declares 0xFFFFFFFF bytes over the
 *  fewest compressed bytes the 1000:1 ratio lets through (about 4.3 MB of
 *  zeros, which break at once): a reader that trusts the declared size asks
 *  for 4 GiB before inflating a byte. */
QByteArray LargeDeclaredSizeArchive()
{
    const quint32 usize = 0xFFFFFFFFu;
    const quint32 csize = quint32((quint64(usize) + 999) / 1000);
    const QByteArray name("big");
    QByteArray local;
    Put32(local, 0x04034b50);
    Put16(local, 20);
    Put16(local, 0);
    Put16(local, 8);
    Put32(local, 0x00210000);
    Put32(local, 0);
    Put32(local, csize);
    Put32(local, usize);
    Put16(local, quint16(name.size()));
    Put16(local, 0);
    const QByteArray body = local + name + QByteArray(int(csize), '\0');
    QByteArray central;
    Put32(central, 0x02014b50);
    Put16(central, 20);
    Put16(central, 20);
    Put16(central, 0);
    Put16(central, 8);
    Put32(central, 0x00210000);
    Put32(central, 0);
    Put32(central, csize);
    Put32(central, usize);
    Put16(central, quint16(name.size()));
    for (int i = 0; i < 4; ++i)
        Put16(central, 0);
    Put32(central, 0);
    Put32(central, 0);
    central += name;
    QByteArray end;
    Put32(end, 0x06054b50);
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, 1);
    Put16(end, 1);
    Put32(end, quint32(central.size()));
    Put32(end, quint32(body.size()));
    Put16(end, 0);
    return body + central + end;
}

/** The bytes of a gzip file; false when they do not unpack (or unpack past 256 MB). */
bool Gunzip(const QByteArray &APacked, QByteArray &AOut)
{
    constexpr qsizetype Cap = 256 * 1024 * 1024;
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(APacked.constData()));
    z.avail_in = uInt(APacked.size());
    AOut.clear();
    int status = Z_OK;
    char piece[65536];
    while (status == Z_OK && AOut.size() <= Cap) {
        z.next_out = reinterpret_cast<Bytef *>(piece);
        z.avail_out = sizeof(piece);
        status = inflate(&z, Z_NO_FLUSH);
        AOut.append(piece, qsizetype(sizeof(piece) - z.avail_out));
    }
    inflateEnd(&z);
    return status == Z_STREAM_END && AOut.size() <= Cap;
}

bool Run(TEntry entry, const QString &what, const QByteArray &bytes)
{
    try {
        entry(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: an exception escaped: %s\n", qPrintable(what), e.what());
        return false;
    } catch (...) {
        std::fprintf(stderr, "%s: an exception escaped\n", qPrintable(what));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TARGET [--generated] PATH...\n", argv[0]);
        return 2;
    }
    const auto it = Targets().find(argv[1]);
    if (it == Targets().end()) {
        std::fprintf(stderr, "no fuzz target \"%s\"\n", argv[1]);
        return 2;
    }
    QList<QPair<QString, QByteArray>> inputs;
    bool generated = false;
    for (int i = 2; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--generated")) {
            generated = true;
            continue;
        }
        QStringList files;
        if (QFileInfo(arg).isDir()) {
            const QDir dir(arg);
            for (const QString &f : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
                files << dir.filePath(f);
        } else {
            files << arg;
        }
        for (const QString &f : std::as_const(files)) {
            QFile file(f);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(f));
                return 2;
            }
            const QByteArray stored = file.readAll();
            QByteArray bytes = stored;
            if (f.endsWith(QLatin1String(".gz")) && !Gunzip(stored, bytes)) {
                std::fprintf(stderr, "cannot unpack %s\n", qPrintable(f));
                return 2;
            }
            inputs.append({f, bytes});
        }
    }
    if (generated)
        inputs.append({QStringLiteral("<generated: 0xFFFFFFFF bytes declared over 4.3 MB>"), LargeDeclaredSizeArchive()});
    int failed = 0;
    for (const auto &[name, bytes] : std::as_const(inputs))
        if (!Run(it->second, name, bytes))
            ++failed;
    std::printf("%s: %lld inputs replayed, %d failed\n", argv[1], static_cast<long long>(inputs.size()), failed);
    return failed == 0 ? 0 : 1;
}
