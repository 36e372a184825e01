// The program's start-up: started in a child process with the generated
// 1,000-page project until the main window has painted its page, against the
// same program opening the file without any window and ending.

#include "BenchProject.h"
#include "BenchSupport.h"

#include <document/ZipFileEx.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace zvbench;

/** The project file, written once into a folder that goes with the program. */
const QString &ProjectFile()
{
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
        zip.Close();
        out.close();
        return path;
    }();
    return file;
}

/** Runs the program once with a start option; false when it failed. */
bool RunProgram(const char *AOption)
{
    // A fresh data folder each time: every run starts like the first one.
    QTemporaryDir data, runtime;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZORVANE_DATA_DIR"), data.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(ZV_BINARY_DIR "/app/zorvane"), {QString::fromLatin1(AOption), ProjectFile()});
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void BM_StartupToFirstPaint(benchmark::State &state)
{
    ProjectFile();
    for (auto _ : state)
        if (!RunProgram("--zv-first-paint"))
            state.SkipWithError("the program did not paint its page");
}
BENCHMARK(BM_StartupToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HeadlessOpen(benchmark::State &state)
{
    ProjectFile();
    for (auto _ : state)
        if (!RunProgram("--zv-headless-open"))
            state.SkipWithError("the program did not open the project");
}
BENCHMARK(BM_HeadlessOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("startup_to_first_paint_vs_headless_open", "BM_StartupToFirstPaint/iterations:3",
                        "BM_HeadlessOpen/iterations:3");
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
