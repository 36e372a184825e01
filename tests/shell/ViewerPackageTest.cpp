// The demo package: a project packed behind a program and restored by it, damaged
// packages that start normally, the Mac bundle, and the package's program run as
// a process of its own that comes up in viewer mode.
#include "MainWindowFixture.h"
#include "../editor/ProjectShellStubs.h"

#include <controls/UPromptWindows.h>
#include <document/UZorvProjectManager.h>
#include <document/ZipFileEx.h>
#include <export/packages/FormExportApp.h>
#include <export/pictures/FormExportSettingDlg.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UZorvaneOptions.h>
#include <shell/UProgramCommandServices.h>
#include <export/packages/UExportAppResource.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvDataDirs.h>

#include <QApplication>
#include <QBuffer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QSet>
#include <QtEndian>

#include <array>

namespace {

// Writes the number low byte first whatever the host's byte order, so hand-made trailers match
// what qFromLittleEndian reads back.
QByteArray Le(qint64 v)
{
    const qint64 le = qToLittleEndian(v);
    return QByteArray(reinterpret_cast<const char *>(&le), 8);
}

// The icon base folder is shared by the whole process, so SetUp swaps it and TearDown puts it
// back. TearDown also empties the preview folder, so run folders restored by one test are not seen
// by the next.
class ViewerPackageTest : public zvtest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // A small icon library folder of our own stands in for the built ones.
        Icons = Dir.filePath(QStringLiteral("iconbase"));
        QDir().mkpath(Icons + QStringLiteral("/icons/sub"));
        Write(Icons + QStringLiteral("/icons/a.zvi2"), "icons-a");
        Write(Icons + QStringLiteral("/icons/sub/b.zvi2"), "icons-b");
        // Taken before the switch below. SetIconLibBaseDir wants the folder that holds "icons",
        // hence the parent of GetIconsDir().
        FOldIconBase = QFileInfo(GetIconsDir()).absolutePath();
        SetIconLibBaseDir(Icons);
        Program = Dir.filePath(QStringLiteral("program"));
        // The literal is split because "\x7fE" would read the E as a third hex digit. One byte
        // plus twelve characters gives the 13 that the first trailer length is checked against.
        Write(Program, QByteArray("\x7f" "ELF-stand-in", 13));
    }
    void TearDown() override
    {
        SetIconLibBaseDir(FOldIconBase);
        QDir(GetPreviewDir()).removeRecursively();
        MainWindowFixture::TearDown();
    }
    // The ASSERT needs a void function and leaves only this one, so a test goes on after a failed
    // open. An existing file is truncated, which lets tests reuse a path; the parent folder must
    // already exist.
    static void Write(const QString &APath, const QByteArray &AData)
    {
        QFile f(APath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AData);
    }
    /** The one entry of a package, written out as a program file. */
    QString Unpack(const QString &APackage, const QString &AName)
    {
        TZipFileEx zip;
        zip.Open(APackage, zmRead);
        // The exact list also catches a second entry beside the program.
        EXPECT_EQ(zip.FileNames(), QStringList{AName});
        QByteArray bytes;
        zip.Read(AName, bytes);
        const QString out = Dir.filePath(QStringLiteral("unpacked-") + AName);
        // The file is written as plain data without an executable mode. The test that runs its
        // program therefore unpacks with unzip instead.
        Write(out, bytes);
        return out;
    }
    /** The run folders under the preview folder and what they hold. */
    static QStringList PreviewContents()
    {
        // Looks exactly two levels deep, giving "run/entry". An empty run folder adds nothing, and
        // a missing preview folder gives an empty list.
        QStringList all;
        QDir root(GetPreviewDir());
        for (const QString &run : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString &f : QDir(root.filePath(run)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
                all << run + u'/' + f;
        return all;
    }

    QString Icons, Program, FOldIconBase;
};

/** What the wait overlays showed the first time each was painted: the text, and
 *  whether the package was already there; and the overlays still up. */
class TOverlayWatch : public QObject
{
public:
    // A filter on the application sees the events of every widget, so it catches an overlay that
    // is created later, deep inside the command under test.
    explicit TOverlayWatch(QString APackage) : FPackage(std::move(APackage)) { qApp->installEventFilter(this); }
    ~TOverlayWatch() override { qApp->removeEventFilter(this); }
    QList<bool> PackageThereAtPaint;
    QStringList Texts;
    static int Up()
    {
        int n = 0;
        for (QWidget *w : QApplication::allWidgets())
            n += qobject_cast<TFullScreenAlertWindow *>(w) && w->isVisible();
        // The bool adds 1 for a visible overlay and 0 otherwise; one that is hidden but not yet
        // deleted does not count.
        return n;
    }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::Paint)
            if (auto *overlay = qobject_cast<TFullScreenAlertWindow *>(AWatched); overlay && !FSeen.contains(overlay)) {
                // Later repaints of the same overlay are ignored, so both lists hold one entry per
                // overlay. The pointer only serves as an identity and is not followed.
                FSeen << overlay;
                // Sampled during the paint itself: false proves that the overlay was on show
                // before the package file existed.
                PackageThereAtPaint << QFileInfo::exists(FPackage);
                Texts << overlay->InfoTitle()->text();
            }
        // Letting the event through keeps the overlay painting as usual.
        return false;
    }

private:
    QString FPackage;
    QSet<QObject *> FSeen;
};

} // namespace

// A full round trip: PackSource writes the zip, Unpack takes the program out of it, the trailer is
// read by hand, and a second resource built on that program restores the project and icons.
TEST_F(ViewerPackageTest, AChineseNamedProjectIsPackedBehindTheProgramAndRestoredWithItsIcons)
{
    const QString file = MakeProject(QStringLiteral("演示.zv"), {"Home"}, {}, MtMobile);
    TProjectManager pm;
    TTestProjectShell shell;
    pm.SetShell(&shell);
    ASSERT_TRUE(pm.OpenProject(nullptr, nullptr, file, false));
    ASSERT_EQ(pm.Name(), QStringLiteral("演示"));

    TZorvExportAppResource resource(Program);
    const QString out = Dir.filePath(QStringLiteral("out"));
    // The out folder is not made beforehand, so packing has to create it.
    const QString package = resource.Linux().PackSource(&pm, {out, false});
    EXPECT_EQ(package, QDir(out).filePath(QStringLiteral("演示-Linux.zip")));

    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    // With -Z, unzip lists the Unix mode of the entry, which is what makes the program runnable
    // after unpacking. Without the tool only this part is left out.
    if (!unzip.isEmpty()) {
        QProcess p;
        p.start(unzip, {QStringLiteral("-Z"), package});
        ASSERT_TRUE(p.waitForFinished(20000));
        const QString listing = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(listing.contains(QStringLiteral("-rwxr-xr-x"))) << listing.toStdString();
        EXPECT_TRUE(listing.contains(QStringLiteral(" unx "))) << listing.toStdString();
    }

    const QString program = Unpack(package, QStringLiteral("演示"));
    QFile prog(program);
    ASSERT_TRUE(prog.open(QIODevice::ReadOnly));
    const QByteArray bytes = prog.readAll();
    // The file ends in six 8-byte numbers, 48 bytes in all: the lengths of program, icon zip,
    // name, extension and project, then the mark. Index 0 is read at size - 48 and index 5 at size
    // - 8.
    std::array<qint64, 6> t{};
    for (int i = 0; i < 6; ++i)
        t[i] = qFromLittleEndian<qint64>(bytes.constData() + bytes.size() - 48 + 8 * i);
    EXPECT_EQ(t[0], 13);
    EXPECT_EQ(t[2], 6) << "two Chinese characters are six UTF-8 bytes";
    EXPECT_EQ(t[3], 2);
    EXPECT_EQ(t[4], QFileInfo(file).size());
    EXPECT_EQ(t[5], 1234567890);
    // The parts follow each other without gaps. This also pins t[1], the length of the icon zip,
    // which has no check of its own.
    EXPECT_EQ(t[0] + t[1] + t[2] + t[3] + t[4] + 48, bytes.size());
    // The program has to stay unchanged at the very front, so that the system can still start the
    // file.
    EXPECT_TRUE(bytes.startsWith(QByteArray("\x7f" "ELF-stand-in", 13)));

    TZorvExportAppResource viewer(program);
    ASSERT_TRUE(viewer.Linux().GetIsPreview());
    TAppRestoreParams params;
    viewer.Linux().ResotreSource(params);
    ASSERT_FALSE(params.PreviewDir.isEmpty());
    // The added slash demands a folder inside the preview folder, not a neighbour whose name
    // starts the same way.
    EXPECT_TRUE(params.PreviewDir.startsWith(GetPreviewDir() + u'/'));
    EXPECT_EQ(params.ProjectPath, QDir(params.PreviewDir).filePath(QStringLiteral("演示.zv")));
    // The run folder itself is the icon base, since the icons lie in its "icons" subfolder, the
    // same layout SetUp builds.
    EXPECT_EQ(params.IconLibPath, params.PreviewDir);
    EXPECT_EQ(ReadFile(params.ProjectPath), ReadFile(file));
    EXPECT_EQ(ReadFile(params.PreviewDir + QStringLiteral("/icons/sub/b.zvi2")), "icons-b");
    EXPECT_EQ(ReadFile(params.PreviewDir + QStringLiteral("/icons/a.zvi2")), "icons-a");

    // A second restore takes a fresh folder; a second export replaces the first package.
    TAppRestoreParams again;
    viewer.Linux().ResotreSource(again);
    EXPECT_NE(again.PreviewDir, params.PreviewDir);
    // One more icon makes the second package differ from the first; without it, equal bytes could
    // not tell a replaced file from one left alone.
    Write(Icons + QStringLiteral("/icons/c.zvi2"), "icons-c");
    const QByteArray first = ReadFile(package);
    EXPECT_EQ(resource.Linux().PackSource(&pm, {out, false}), package);
    EXPECT_NE(ReadFile(package), first);
    // Shows that the second export leaves no numbered copy or temporary file beside the package.
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("演示-Linux.zip")});
    pm.CloseProject();
}

TEST_F(ViewerPackageTest, ADamagedPackageStartsNormallyAndWritesNothingOutsideItsFolder)
{
    // A package made by hand: program, icon zip, name, extension, project, trailer.
    QBuffer iconBuffer;
    iconBuffer.open(QIODevice::ReadWrite);
    {
        TZipFileEx zip;
        zip.Open(&iconBuffer, zmWrite);
        zip.Add(QByteArray("x"), QStringLiteral("a.zvi2"));
        zip.Close();
    }
    const QByteArray icons = iconBuffer.data();
    // ADelta changes only the lengths written in the trailer, not the parts themselves, so a case
    // can make the trailer lie about intact contents. Without it the package is well formed.
    const auto make = [&](const QByteArray &AName, const QByteArray &AExt, const QByteArray &AProject,
                          std::array<qint64, 5> ADelta = {}, qint64 AMark = 1234567890) {
        const QByteArray prog("PROGRAM!");
        std::array<qint64, 5> len{prog.size(), icons.size(), AName.size(), AExt.size(), AProject.size()};
        QByteArray out = prog + icons + AName + AExt + AProject;
        for (int i = 0; i < 5; ++i)
            out += Le(len[i] + ADelta[i]);
        return out + Le(AMark);
    };
    const QByteArray good = make("demo", "zv", "PROJECT");
    // A zip whose entry would leave the icons folder.
    QBuffer evilBuffer;
    evilBuffer.open(QIODevice::ReadWrite);
    {
        TZipFileEx zip;
        zip.Open(&evilBuffer, zmWrite);
        zip.Add(QByteArray("x"), QStringLiteral("../../escaped.txt"));
        zip.Close();
    }
    // Built by hand because make always packs the harmless icon zip. The lengths are all true (8,
    // the zip's size, 4, 2 and 7 for "demo", "zv" and "PROJECT"), so only the entry name is wrong.
    QByteArray evil = QByteArray("PROGRAM!") + evilBuffer.data() + "demozvPROJECT";
    for (qint64 v : {qint64(8), qint64(evilBuffer.data().size()), qint64(4), qint64(2), qint64(7)})
        evil += Le(v);
    evil += Le(1234567890);

    // Preview tells whether the file ends in the mark, not whether it restores. "too short" is the
    // mark alone, with no room for the lengths. "truncated" loses its first byte, so the lengths
    // add up to one more than is there. "negative length" stores 4 - 10 = -6 for the name and 2 +
    // 10 = 12 for the extension: the sum still fits the file, so a check of the total alone would
    // accept it.
    const struct { const char *Case; QByteArray Bytes; bool Preview; } cases[] = {
        {"another mark", make("demo", "zv", "PROJECT", {}, 1234567891), false},
        {"too short", QByteArray("\xD2\x02\x96\x49\0\0\0\0", 8), true},
        {"truncated", good.mid(1), true},
        {"length beyond the file", make("demo", "zv", "PROJECT", {0, 0, 0, 0, 1000}), true},
        {"negative length", make("demo", "zv", "PROJECT", {0, 0, -10, 10, 0}), true},
        {"name with a slash", make("../demo", "zv", "PROJECT"), true},
        {"long name", make(QByteArray(1100, 'a'), "zv", "PROJECT"), true},
        {"other extension", make("demo", "exe", "PROJECT"), true},
        {"icons leaving their folder", evil, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        const QString program = Dir.filePath(QStringLiteral("bad"));
        Write(program, c.Bytes);
        TZorvExportAppResource viewer(program);
        EXPECT_EQ(viewer.Linux().GetIsPreview(), c.Preview);
        // Filled in beforehand, so the empty fields checked below prove that a refusal clears
        // them.
        TAppRestoreParams params{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
        // The log grows across cases; remembering its size lets each case look only at the lines
        // it added.
        const qint64 logged = QFileInfo(CurrentLogFileName()).size();
        viewer.Linux().ResotreSource(params);
        // A package that is carried but refused says why in the log; a plain program says nothing.
        const QByteArray newLines = ReadFile(CurrentLogFileName()).mid(logged);
        // Compared with c.Preview, this works both ways: the message must appear for a marked file
        // and must be absent for a plain program.
        EXPECT_EQ(newLines.contains("The viewer package of " + program.toUtf8() + " is not used: "), c.Preview)
            << newLines.toStdString();
        EXPECT_TRUE(params.PreviewDir.isEmpty());
        EXPECT_TRUE(params.ProjectPath.isEmpty());
        EXPECT_TRUE(params.IconLibPath.isEmpty());
        EXPECT_TRUE(PreviewContents().isEmpty()) << PreviewContents().join(u',').toStdString();
    }
    // From preview/run/icons, two steps up end in the preview folder. The next check covers a
    // climb that starts one level higher.
    EXPECT_FALSE(QFileInfo::exists(QDir(GetPreviewDir()).filePath(QStringLiteral("escaped.txt"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(GetAppDataDir()).filePath(QStringLiteral("escaped.txt"))));

    // The good one restores.
    const QString program = Dir.filePath(QStringLiteral("good"));
    Write(program, good);
    TAppRestoreParams params;
    TZorvExportAppResource(program).Linux().ResotreSource(params);
    // This also proves that the hand-made layout is right, so the refusals above come from the
    // damage and not from a mistake in make.
    EXPECT_EQ(ReadFile(params.ProjectPath), "PROJECT");
}

TEST_F(ViewerPackageTest, TheMacBundleHoldsTheProjectAtItsFixedPlace)
{
    const QString templ = Dir.filePath(QStringLiteral("MacApp.zip"));
    {
        TZipFileEx zip;
        zip.Open(templ, zmWrite);
        zip.Add(QByteArray("viewer"), QStringLiteral("Zorvane.app/Contents/MacOS/Zorvane"));
        zip.Close();
    }
    const QString file = MakeProject(QStringLiteral("mac.zv"), {"Home"}, {}, MtMobile);
    TProjectManager pm;
    TTestProjectShell shell;
    pm.SetShell(&shell);
    ASSERT_TRUE(pm.OpenProject(nullptr, nullptr, file, false));
    TZorvExportAppResource resource(Program, templ);
    const QString package = resource.Mac().PackSource(&pm, {Dir.filePath(QStringLiteral("out")), false});
    EXPECT_TRUE(package.endsWith(QStringLiteral("/mac-Mac.zip")));
    TZipFileEx zip;
    zip.Open(package, zmRead);
    // The package is named after the project, but the project inside is always demo.zv. The exact
    // list also shows that the template's entry is kept and that no icons are added. The extra
    // parentheses keep the macro from splitting the list at its comma.
    EXPECT_EQ(zip.FileNames(), (QStringList{QStringLiteral("Zorvane.app/Contents/MacOS/Zorvane"),
                                            QStringLiteral("Zorvane.app/Contents/preview/demo.zv")}));
    QByteArray project;
    zip.Read(QStringLiteral("Zorvane.app/Contents/preview/demo.zv"), project);
    EXPECT_EQ(project, ReadFile(file));
    zip.Close();

    // Without the template: the message the user gets, and no package.
    TZorvExportAppResource missing(Program, Dir.filePath(QStringLiteral("none.zip")));
    try {
        // A folder of its own, so the earlier package cannot be mistaken for one written here.
        missing.Mac().PackSource(&pm, {Dir.filePath(QStringLiteral("out2")), false});
        ADD_FAILURE() << "no error";
    } catch (const EHalvikError &e) {
        EXPECT_EQ(e.Message(), MessageTable[msgExportAppTemplateFileMissing]);
    }
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral("out2/mac-Mac.zip"))));
    pm.CloseProject();
}

TEST_F(ViewerPackageTest, ThePackagesProgramStartsInViewerModeWithTheProject)
{
    const QString file = MakeProject(QStringLiteral("viewer.zv"), {"Home"}, {}, MtMobile);
    TProjectManager pm;
    TTestProjectShell shell;
    pm.SetShell(&shell);
    ASSERT_TRUE(pm.OpenProject(nullptr, nullptr, file, false));
    // A real executable this time, since the packed program has to run as a process.
    TZorvExportAppResource resource(QStringLiteral(ZV_BINARY_DIR "/tests/zv_shell_child"));
    const QString package = resource.Linux().PackSource(&pm, {Dir.filePath(QStringLiteral("out")), false});
    pm.CloseProject();

    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    // The child gets its own data and runtime folders, so it shares no state with the test process
    // or a running program.
    QTemporaryDir folder, data, runtime;
    QProcess u;
    u.start(unzip, {QStringLiteral("-q"), package, QStringLiteral("-d"), folder.path()});
    ASSERT_TRUE(u.waitForFinished(60000));
    const QString program = folder.filePath(QStringLiteral("viewer"));
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << "unzip restores the mode";

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZORVANE_DATA_DIR"), data.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    // The child learns this path through its environment. The file is created only at the end of
    // the test, after which the child is expected to exit.
    const QString stop = folder.filePath(QStringLiteral("stop"));
    env.insert(QStringLiteral("ZV_CHILD_STOP"), stop);
    child.setProcessEnvironment(env);
    child.start(program, {});
    ASSERT_TRUE(child.waitForStarted(10000));
    QStringList lines;
    // Waits at most 600 times 100 ms, about a minute, and stops early on "ready" or when the child
    // ends. Only whole lines are taken; a partial one stays buffered for the next round.
    for (int i = 0; i < 600 && !lines.contains(QStringLiteral("ready")) && child.state() != QProcess::NotRunning; ++i) {
        child.waitForReadyRead(100);
        while (child.canReadLine())
            lines << QString::fromUtf8(child.readLine()).trimmed();
    }
    const QStringList viewer = lines.filter(QStringLiteral("viewer "));
    ASSERT_EQ(viewer.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(viewer[0].startsWith(QStringLiteral("viewer 1 temp ") + data.path() + QStringLiteral("/preview/")))
        << viewer[0].toStdString();
    EXPECT_TRUE(viewer[0].endsWith(QStringLiteral("instances 0"))) << viewer[0].toStdString();
    // The project came out under its own name in the run folder.
    const QString run = viewer[0].section(u' ', 3, 3).section(u'/', 0, -2);
    // Field 3 of the line is the path, and dropping its last part leaves the run folder: "viewer 1
    // temp /d/preview/r/x" gives "/d/preview/r". The path must hold no space, or the field would
    // end early.
    EXPECT_EQ(ReadFile(run + QStringLiteral("/viewer.zv")), ReadFile(file));
    Write(stop, "");
    EXPECT_TRUE(child.waitForFinished(60000));
}

namespace {

// Answer is read at each call, so a test can change the folder between two exports.
class TChosenFolder : public IExportFileDialogs
{
public:
    QString ChooseFolder(QWidget *, const QString &, const QString &) override { return Answer; }
    QString ChooseSaveFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString Answer;
};

/** Answers the demo package dialog as a user does: Browse, then OK. */
class TAnswerExportApp
{
public:
    TAnswerExportApp()
    {
        FTimer.setInterval(5);
        // The modal dialog blocks the code that opened it, so the clicks have to come from a timer
        // that fires inside the dialog's own event loop. Ticks without the dialog do nothing, and
        // the timer stops with this object.
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto *dlg = qobject_cast<TFrmExportApp *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            // Should the dialog stay open after OK, the next tick would answer it again, so a
            // count of 1 also shows that it closed at once.
            ++Answered;
            QTest::mouseClick(dlg->btn_OpenFile, Qt::LeftButton);
            QTest::mouseClick(dlg->ButtonOK(), Qt::LeftButton);
        });
        FTimer.start();
    }
    int Answered = 0;

private:
    QTimer FTimer;
};

} // namespace

TEST_F(ViewerPackageTest, TheExportCommandWritesThePackageAndShowsItsFolder)
{
    RegisterProgramCommands();
    TChosenFolder folder;
    IExportFileDialogs *oldDialogs = SetExportFileDialogs(&folder);
    const QString oldProgram = TZorvExportAppResource::SetDefaultProgramFile(Program);
    QStringList shown;
    TShellOpenHandler oldOpen = SetShellOpenHandler([&](const QUrl &AUrl) {
        shown << AUrl.toLocalFile();
        return true;
    });
    TExportData &data = *GetAppOption()->ExportData();
    const QString oldTarget = data.AppTargetDir;
    const bool keptOpen = data.IsAppAfterOpenFolder, oldLinux = data.IsAppExportWinApp, oldAll = data.IsAppScopeAll;
    data.IsAppAfterOpenFolder = data.IsAppExportWinApp = data.IsAppScopeAll = true;
    // Undoes the process-wide settings even when an ASSERT leaves the test early. It is declared
    // after folder and shown, so it runs before they are destroyed and no handler is left pointing
    // at them.
    auto restore = qScopeGuard([&] {
        data.AppTargetDir = oldTarget;
        data.IsAppAfterOpenFolder = keptOpen;
        data.IsAppExportWinApp = oldLinux;
        data.IsAppScopeAll = oldAll;
        SetShellOpenHandler(oldOpen);
        TZorvExportAppResource::SetDefaultProgramFile(oldProgram);
        SetExportFileDialogs(oldDialogs);
        UnregisterProgramCommands();
    });

    const QString file = MakeProject(QStringLiteral("shop.zv"), {"Home"}, {}, MtMobile);
    // The window loads the real icon libraries; the package takes the small folder.
    SetIconLibBaseDir(FOldIconBase);
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(w.PageWorker(), nullptr);
    SetIconLibBaseDir(Icons);
    folder.Answer = Dir.filePath(QStringLiteral("demo"));
    const QString package = Dir.filePath(QStringLiteral("demo/shop-Linux.zip"));
    {
        // Packing takes seconds: the window says so over itself until the package is written.
        TOverlayWatch watch(package);
        TAnswerExportApp answer;
        // Returns only after the dialog has closed and the package is written, so the results can
        // be checked straight away.
        w.Action(QStringLiteral("Act_ExportApp"))->trigger();
        EXPECT_EQ(answer.Answered, 1);
        // One entry means one overlay, and false means it was painted before the package was
        // there.
        EXPECT_EQ(watch.PackageThereAtPaint, QList<bool>{false});
        EXPECT_EQ(watch.Texts, QStringList{MessageTable[msgExportAppProgress]});
        EXPECT_EQ(TOverlayWatch::Up(), 0);
    }
    EXPECT_TRUE(QFileInfo(package).isFile());
    EXPECT_EQ(shown, QStringList{folder.Answer});
    EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join('\n').toStdString();

    // A package that cannot be written: the user is told, nothing is shown.
    shown.clear();
    // A plain file stands where the target folder should be, so the folder cannot be made and the
    // export has to fail.
    Write(Dir.filePath(QStringLiteral("blocked")), "a file, not a folder");
    folder.Answer = Dir.filePath(QStringLiteral("blocked"));
    {
        TAnswerExportApp answer;
        w.Action(QStringLiteral("Act_ExportApp"))->trigger();
    }
    EXPECT_TRUE(shown.isEmpty());
    // An ASSERT, because the next line reads the first text. That line compares only the start,
    // leaving room for details after the message.
    ASSERT_EQ(Boxes.Texts.size(), 1);
    EXPECT_TRUE(Boxes.Texts[0].startsWith(MessageTable[msgExportAppSaveFileError])) << Boxes.Texts[0].toStdString();
    w.CloseProject(false);
}
