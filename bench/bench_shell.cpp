// The program's start-up: started in a child process with the generated
// 1,000-page project until the main window has painted its page, against the
// same program opening the file without any window and ending. And, in this
// process, the window's update pass with 1,000 of 5,000 components selected
// against setting the same properties from answers computed beforehand, and a
// language switch with all the window rebuilds against loading the table alone; and
// selecting 1,000 components with the window's answers against the selection alone.
// And the update check of a downloaded 150 MB installer (GetFileMD5) against OpenSSL's
// MD5 over the same file in 1 MiB reads.

#include "BenchProject.h"
#include "BenchSupport.h"
#include "BenchWidgets.h"

#include <shell/FormMain.h>
#include <shell/FrameProjectPanel.h>
#include <shell/UMainActionUpdate.h>
#include <shell/UMainEditorAnswers.h>
#include <shell/UStartApplication.h>

#include <components/UZorvGroup.h>
#include <editor/UZorvPageWorker.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvProjectManager.h>
#include <foundation/USysUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvLanguage.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation/UZorvMessageLoader.h>

#include <foundation/HalvikSystemUtils.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <memory>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace zvbench;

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
    p.start(QStringLiteral(ZV_BINARY_DIR "/app/zorvane"), {QString::fromLatin1(AOption), BenchProjectFile()});
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void BM_StartupToFirstPaint(benchmark::State &state)
{
    BenchProjectFile();
    for (auto _ : state)
        if (!RunProgram("--zv-first-paint"))
            state.SkipWithError("the program did not paint its page");
}
BENCHMARK(BM_StartupToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HeadlessOpen(benchmark::State &state)
{
    BenchProjectFile();
    for (auto _ : state)
        if (!RunProgram("--zv-headless-open"))
            state.SkipWithError("the program did not open the project");
}
BENCHMARK(BM_HeadlessOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

/** The window with a default project whose page holds 5,000 components, 1,000 selected. */
TFrm_Main *Window()
{
    static TFrm_Main *window = [] {
        auto *w = new TFrm_Main;
        w->resize(1200, 800);
        w->show();
        // The new-project dialog would wait for an answer: the project it makes by default.
        TZorvProjectParams params(GetAppOption()->Project()->LastChoosedPlatform, QSizeF());
        params.FBackgroundColor = quint32(-1);
        w->DoCreateNewProject(params, true, ptPersonalProject);
        TZorvGroup *g = w->PageWorker()->ActiveGroup();
        for (int i = 0; i < 5000; ++i)
            g->CreateNewCom(QStringLiteral("Image"), QPointF((i % 100) * 12, (i / 100) * 12), false, QString());
        g->SelNone(false);
        for (int i = 0; i < 1000; ++i)
            g->AddComToSelItems(g->Items().at(i * 5));
        g->SelCurrentItems();
        QCoreApplication::processEvents();
        return w;
    }();
    return window;
}

void BM_UpdatePass(benchmark::State &state)
{
    TFrm_Main *w = Window();
    for (auto _ : state)
        w->ActionListUpdate();
}
BENCHMARK(BM_UpdatePass)->Unit(benchmark::kMicrosecond);

void BM_DirectActionProperties(benchmark::State &state)
{
    TFrm_Main *w = Window();
    TMainActionTargets targets;
    ResolveMainActionTargets(targets, [w](const QString &AName) { return w->UpdateTarget(AName); });
    TMainActionState s;
    w->GatherActionState(s);
    TMainActionAnswers answers;
    MainActionAnswers(s, answers);
    for (auto _ : state)
        ApplyMainActionAnswers(targets, answers);
}
BENCHMARK(BM_DirectActionProperties)->Unit(benchmark::kMicrosecond);

void BM_LanguageSwitch(benchmark::State &state)
{
    Window();
    bool chinese = false;
    for (auto _ : state) {
        chinese = !chinese;
        LanguageManager().SwitchLanguage(chinese ? QStringLiteral("Chinese") : QStringLiteral("English"));
    }
}
BENCHMARK(BM_LanguageSwitch)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LanguageTableLoad(benchmark::State &state)
{
    Window();
    TZorvLanguageID english, chinese;
    for (const TZorvLanguageID &id : LanguageManager().LanguageList()) {
        if (id.LangKey == QLatin1String("English"))
            english = id;
        if (id.LangKey == QLatin1String("Chinese"))
            chinese = id;
    }
    bool toChinese = false;
    for (auto _ : state) {
        toChinese = !toChinese;
        benchmark::DoNotOptimize(LanguageManager().MessageLoader()->LoadLanguage(english, toChinese ? chinese : english));
    }
}
BENCHMARK(BM_LanguageTableLoad)->Unit(benchmark::kMillisecond)->Iterations(20);

/** Selects the same 1,000 of the window's 5,000 components again; AAnswer runs on each announcement. */
void SelectThousand(benchmark::State &state, const std::function<void(TZorvPageWorker *)> &AAnswer)
{
    TFrm_Main *w = Window();
    TZorvPageWorker *worker = w->PageWorker();
    TZorvGroup *g = worker->ActiveGroup();
    const auto previous = worker->OnSelectedItemChange;
    worker->OnSelectedItemChange = AAnswer;
    for (auto _ : state) {
        g->SelNone(false);
        for (int i = 0; i < 1000; ++i)
            g->AddComToSelItems(g->Items().at(i * 5));
        g->SelCurrentItems();
    }
    worker->OnSelectedItemChange = previous;
}

void BM_SelectWithAnswers(benchmark::State &state)
{
    TMainEditorAnswers *answers = Window()->EditorAnswers();
    SelectThousand(state, [answers](TZorvPageWorker *) {
        answers->OnSelectionChange();
        answers->UpdatePageStatusLine(false, false);
    });
}
BENCHMARK(BM_SelectWithAnswers)->Unit(benchmark::kMillisecond);

void BM_SelectAlone(benchmark::State &state)
{
    SelectThousand(state, {});
}
BENCHMARK(BM_SelectAlone)->Unit(benchmark::kMillisecond);
/** A project of 10,000 pages with Chinese titles, 400 folders of 25. */
struct TSearchProject
{
    TSearchProject()
    {
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        CurrentProjectType = ptPersonalProject;
        Manager.CreateNew(nullptr, nullptr, TZorvProjectParams());
        TZorvDocument *doc = Manager.Document();
        TZorvMainModule *main = doc->GetMainModule();
        const QString words[] = {QString::fromUtf8("\xE7\x99\xBB\xE5\xBD\x95\xE9\xA1\xB5"), // login page
                                 QString::fromUtf8("\xE9\xA6\x96\xE9\xA1\xB5"),                 // home page
                                 QString::fromUtf8("\xE8\xAE\xBE\xE7\xBD\xAE")};                // settings
        for (int m = 0; m < 400; ++m) {
            TZorvModule *mod = doc->AddModule(main, words[m % 3] + QString::number(m));
            for (int p = 0; p < 25; ++p)
                doc->AddPage(mod, words[(m + p) % 3] + words[p % 3] + QString::number(p));
        }
    }
    TProjectManager Manager;
};

void BM_PageSearchRefresh(benchmark::State &state)
{
    TSearchProject project;
    TProjectSearchAdapter adapter;
    adapter.IsChineseUI = [] { return true; };
    for (auto _ : state) {
        adapter.RefreshAdapter(&project.Manager);
        benchmark::DoNotOptimize(adapter.GetCount());
    }
}
BENCHMARK(BM_PageSearchRefresh)->Unit(benchmark::kMillisecond);

/** The same texts from a plain walk of the tree, kept in plain lists. */
void WalkPages(const TZorvAbstractNode *ANode, QStringList &ATexts, QStringList &APaths)
{
    for (TZorvAbstractNode *child : ANode->AllNodeItems()) {
        if (auto *page = dynamic_cast<TZorvPage *>(child)) {
            ATexts << page->Title() + QLatin1Char(',') + GetPinyinInitials(page->Title());
            APaths << page->GetTreePath(QStringLiteral("/"));
        }
        WalkPages(child, ATexts, APaths);
    }
}

void BM_PageSearchWalk(benchmark::State &state)
{
    TSearchProject project;
    for (auto _ : state) {
        QStringList texts, paths;
        WalkPages(project.Manager.Document()->GetMainModule(), texts, paths);
        benchmark::DoNotOptimize(texts.size() + paths.size());
    }
}
BENCHMARK(BM_PageSearchWalk)->Unit(benchmark::kMillisecond);

/** A 150 MB installer in a folder of its own, removed with the process's end. */
struct TInstallerFile
{
    TInstallerFile()
    {
        Path = Dir.filePath(QStringLiteral("ZorvaneSetup.exe"));
        QFile f(Path);
        if (!f.open(QIODevice::WriteOnly))
            return;
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (int i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>((i * 31 + 7) % 253);
        for (int mb = 0; mb < 150; ++mb) {
            block[0] = static_cast<char>(mb);
            f.write(block);
        }
    }
    QTemporaryDir Dir;
    QString Path;
};

TInstallerFile &InstallerFile()
{
    static TInstallerFile file;
    return file;
}

void BM_InstallerMD5(benchmark::State &state)
{
    const QString path = InstallerFile().Path;
    for (auto _ : state)
        benchmark::DoNotOptimize(GetFileMD5(path));
}
BENCHMARK(BM_InstallerMD5)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenSSLMD5(benchmark::State &state)
{
    const QString path = InstallerFile().Path;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (auto _ : state) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            state.SkipWithError("cannot read the installer");
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr);
        qint64 n = 0;
        while ((n = f.read(buffer.data(), buffer.size())) > 0)
            EVP_DigestUpdate(ctx.get(), buffer.constData(), static_cast<size_t>(n));
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(ctx.get(), digest, &length);
        benchmark::DoNotOptimize(digest);
    }
}
BENCHMARK(BM_OpenSSLMD5)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window of the update and language benchmarks writes its options into a folder of its own.
    QTemporaryDir data;
    qputenv("ZORVANE_DATA_DIR", data.path().toLocal8Bit());
    QApplication app(argc, argv);
    // The window of the update, language and selection benchmarks loads the icon libraries at start.
    zvbench::UseBuildTreeResources();
    benchmark::Initialize(&argc, argv);
    zvbench::RatioReporter reporter(argc, argv);
    StartApplication([&reporter] {
        {
            zvbench::TEndRunAlerts alerts;
            benchmark::RunSpecifiedBenchmarks(&reporter);
        }
        return 0;
    });
    reporter.PrintRatio("startup_to_first_paint_vs_headless_open", "BM_StartupToFirstPaint/iterations:3",
                        "BM_HeadlessOpen/iterations:3");
    reporter.PrintRatio("update_pass_vs_direct", "BM_UpdatePass", "BM_DirectActionProperties");
    reporter.PrintRatio("page_search_refresh_vs_walk", "BM_PageSearchRefresh", "BM_PageSearchWalk");
    reporter.PrintRatio("language_switch_vs_table_load", "BM_LanguageSwitch/iterations:20",
                        "BM_LanguageTableLoad/iterations:20");
    reporter.PrintRatio("select_answers_vs_select", "BM_SelectWithAnswers", "BM_SelectAlone");
    reporter.PrintRatio("installer_md5_vs_openssl", "BM_InstallerMD5/iterations:5", "BM_OpenSSLMD5/iterations:5");
    std::fflush(stdout);
    benchmark::Shutdown();
    return reporter.ExitCode();
}
