// How long a backup holds the main thread. A timed backup serialises the
// project there (entries stored) and leaves compression and writing to its
// worker; a forced backup does all of it on the calling thread. The project is
// 300 pages of about 50 KB of XML and 30 pictures of 100 KB.
#include "BenchSupport.h"

#include <document/UZorvBackup.h>
#include <document/ZipFileEx.h>
#include <foundation/UZorvDataDirs.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>

namespace {

QByteArray MakeXml(int size, quint32 seed)
{
    QByteArray out;
    out.reserve(size + 256);
    quint32 x = seed * 2654435761u + 7;
    auto next = [&x] {
        x = x * 1664525u + 1013904223u;
        return x >> 8;
    };
    out += "<page version=\"4.6\">\n";
    while (out.size() < size)
        out += "  <control id=\"" + QByteArray::number(next() % 100000) + "\" x=\"" + QByteArray::number(next() % 1280) +
               "\" y=\"" + QByteArray::number(next() % 4000) + "\" text=\"Item " + QByteArray::number(next() % 5000) +
               "\"/>\n";
    out += "</page>\n";
    return out;
}

struct TProject {
    QList<QPair<QString, QByteArray>> Entries;
    TProject()
    {
        Entries.append({QStringLiteral("Main.zvk"), MakeXml(20 * 1024, 1)});
        for (int i = 0; i < 300; ++i)
            Entries.append({QStringLiteral("ZBX/page%1.zbx").arg(i), MakeXml(50 * 1024, 100 + i)});
        for (int i = 0; i < 30; ++i)
            Entries.append({QStringLiteral("Images/img%1.png").arg(i), zvbench::NoiseBytes(100 * 1024, 900 + i)});
    }
    /** What the serialisation produces inside a backup: every entry stored. */
    void WriteStored(QIODevice *s) const
    {
        TZipFileEx zip;
        zip.Open(s, zmWrite);
        for (const auto &e : Entries)
            zip.Add(e.second, e.first, zcStored);
        zip.Close();
    }
};

const TProject &Project()
{
    static const TProject p;
    return p;
}

std::unique_ptr<TBackupManager> MakeManager(int &code)
{
    auto m = std::make_unique<TBackupManager>([&code] {
        TBackupProjectInfo info;
        info.ID = QStringLiteral("BENCH");
        info.Name = QStringLiteral("Bench");
        info.ChangeCode = QString::number(code);
        return info;
    });
    m->SetBackupCallback([](QIODevice *s) { Project().WriteStored(s); });
    m->SetErrorReporter([](const QString &, const QString &) {});
    return m;
}

void BM_TimedBackupMainThread(benchmark::State &state)
{
    int code = 0;
    auto m = MakeManager(code);
    for (auto _ : state) {
        ++code;
        const auto start = std::chrono::steady_clock::now();
        m->TimerTick();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        m->WaitForBackup();
    }
}
BENCHMARK(BM_TimedBackupMainThread)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

/** The serialisation alone: what the main thread cannot avoid. */
void BM_SerialiseStored(benchmark::State &state)
{
    for (auto _ : state) {
        QBuffer b;
        b.open(QIODevice::ReadWrite);
        Project().WriteStored(&b);
        benchmark::DoNotOptimize(b.data().size());
    }
}
BENCHMARK(BM_SerialiseStored)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_ForcedBackupWhole(benchmark::State &state)
{
    int code = 0;
    auto m = MakeManager(code);
    for (auto _ : state)
        benchmark::DoNotOptimize(m->ForceBackup(bmNormal));
}
BENCHMARK(BM_ForcedBackupWhole)->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

int main(int argc, char **argv)
{
    ZvUseXmlArena();
    QCoreApplication app(argc, argv);
    // Backups go to a folder of this run only, never the user's.
    QTemporaryDir data;
    qputenv("ZORVANE_DATA_DIR", data.path().toUtf8());
    Project();
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("timed_backup_main_thread_vs_forced", "BM_TimedBackupMainThread/iterations:8/manual_time",
                        "BM_ForcedBackupWhole/iterations:8");
    reporter.PrintRatio("timed_backup_main_thread_vs_serialisation", "BM_TimedBackupMainThread/iterations:8/manual_time",
                        "BM_SerialiseStored/iterations:8");
    return 0;
}
