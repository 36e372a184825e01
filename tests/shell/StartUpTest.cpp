// The start-up path in processes of its own: the shell's child program starts
// like the real one with a stand-in window (tests/shell_child).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Starts the child program in separate processes and judges them by the lines they print and, in
// most tests, by their exit code. Start() prepares the environment, in which ZV_CHILD_ variables
// tell the child what to play through; WaitForLine() follows a running child and Finish() collects
// the rest once it has ended. Children of one test share the data and runtime folders and so can
// find each other, while another test gets new ones. A child given ZV_CHILD_STOP runs until
// Touch() creates that file. ZV_BINARY_DIR must be a string literal, as it is joined to the one
// beside it.
QString ChildProgram()
{
    return QStringLiteral(ZV_BINARY_DIR "/tests/zv_shell_child");
}

/** A child with a data folder and an instance folder shared by the children of one test. */
class StartUpTest : public ::testing::Test
{
protected:
    // The caller owns the process. Destroying a QProcess kills a child that still runs, so a test
    // that leaves early leaves no child behind.
    std::unique_ptr<QProcess> Start(const QStringList &AArgs, const QProcessEnvironment &AExtra = {})
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ZORVANE_DATA_DIR"), Data.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Runtime.path());
        // Put in last, so a test's own values win over the inherited ones and over those set
        // above.
        for (const QString &k : AExtra.keys())
            env.insert(k, AExtra.value(k));
        p->setProcessEnvironment(env);
        p->start(ChildProgram(), AArgs);
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }
    /** The child's output lines once it has ended. */
    static QStringList Finish(QProcess &AProcess, int *AExitCode = nullptr)
    {
        EXPECT_TRUE(AProcess.waitForFinished(60000));
        if (AExitCode)
            *AExitCode = AProcess.exitCode();
        // Gives just what has not been read yet: lines already taken by WaitForLine() are in its
        // ASeen and do not come again.
        return QString::fromUtf8(AProcess.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    /** Waits until the child printed ALine; the lines so far go to ASeen. */
    static bool WaitForLine(QProcess &AProcess, const QString &ALine, QStringList &ASeen)
    {
        // 600 rounds of up to 100 ms, about a minute for a silent child. Output ends a wait early,
        // so a child that prints a lot uses its rounds up faster.
        for (int i = 0; i < 600; ++i) {
            // Takes whole lines; a half-written one stays in the buffer for the next round.
            while (AProcess.canReadLine())
                ASeen << QString::fromUtf8(AProcess.readLine()).trimmed();
            // ASeen keeps growing over the calls, so a line that arrived during an earlier wait is
            // found at once.
            if (ASeen.contains(ALine))
                return true;
            // Asked after reading, so the last lines of a child that has just ended are still
            // looked at.
            if (AProcess.state() == QProcess::NotRunning)
                return false;
            AProcess.waitForReadyRead(100);
        }
        return false;
    }
    QString Touch(const QString &APath) const
    {
        QFile f(APath);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return QFileInfo(f).absoluteFilePath();
    }
    QProcessEnvironment Env(std::initializer_list<std::pair<const char *, QString>> AValues) const
    {
        QProcessEnvironment env;
        for (const auto &[k, v] : AValues)
            env.insert(QString::fromLatin1(k), v);
        return env;
    }
    // Fixture members outlive the processes, which are locals of the test body, so the folders are
    // removed after the children are gone.
    QTemporaryDir Data, Runtime, Work;
};

} // namespace

TEST_F(StartUpTest, AProjectOpenElsewhereIsHandedOverWithoutAWindowOrALock)
{
    const QString project = Touch(Work.filePath(QStringLiteral("open.zv")));
    const QString stop = Work.filePath(QStringLiteral("stop"));
    auto first = Start({}, Env({{"ZV_CHILD_OPEN", project}, {"ZV_CHILD_STOP", stop}}));
    QStringList firstLines;
    // The second child may start once the first has the project open; earlier it could find no
    // owner and open a window itself.
    ASSERT_TRUE(WaitForLine(*first, QStringLiteral("ready"), firstLines)) << firstLines.join('\n').toStdString();

    // Gets no stop file: it has to end by itself after handing the project over.
    auto second = Start({project});
    int code = -1;
    const QStringList secondLines = Finish(*second, &code);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(secondLines.contains(QStringLiteral("window"))) << secondLines.join('\n').toStdString();
    EXPECT_TRUE(secondLines.contains(QStringLiteral("lock-taken 0")));
    // The path arrives in canonical form, with symbolic links resolved, so the expected line is
    // built the same way.
    ASSERT_TRUE(WaitForLine(*first, QStringLiteral("restore ") + QFileInfo(project).canonicalFilePath(), firstLines))
        << firstLines.join('\n').toStdString();
    ASSERT_TRUE(WaitForLine(*first, QStringLiteral("minimised 0"), firstLines)) << "the owner's window came back";

    Touch(stop);
    const QStringList rest = Finish(*first, &code);
    EXPECT_EQ(code, 0);
    // Looked for in rest alone, so the line has to come after those already read into firstLines.
    EXPECT_TRUE(rest.contains(QStringLiteral("lock-taken 1")));
}

TEST_F(StartUpTest, TwoInstancesWithoutArgumentsBothRun)
{
    const QString stop = Work.filePath(QStringLiteral("stop"));
    auto first = Start({}, Env({{"ZV_CHILD_STOP", stop}}));
    // Started without waiting for the first, so the two start-ups may overlap.
    auto second = Start({}, Env({{"ZV_CHILD_STOP", stop}}));
    QStringList a, b;
    ASSERT_TRUE(WaitForLine(*first, QStringLiteral("ready"), a)) << a.join('\n').toStdString();
    ASSERT_TRUE(WaitForLine(*second, QStringLiteral("ready"), b)) << b.join('\n').toStdString();
    // A project path that no instance has open starts a window too.
    const QString project = Touch(Work.filePath(QStringLiteral("free.zv")));
    auto third = Start({project}, Env({{"ZV_CHILD_STOP", stop}}));
    QStringList c;
    ASSERT_TRUE(WaitForLine(*third, QStringLiteral("ready"), c)) << c.join('\n').toStdString();
    // Checked while all three children still run, in the runtime folder they share.
    EXPECT_TRUE(QFile::exists(Runtime.filePath(
        QStringLiteral("zorvane-instances/Halvik_Zorvane_21EA5DA6-603F-41F0-8558-063050B36184.lock"))));
    // One file ends all three, as they were given the same stop path.
    Touch(stop);
    for (QProcess *p : {first.get(), second.get(), third.get()}) {
        int code = -1;
        const QStringList lines = Finish(*p, &code);
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(lines.contains(QStringLiteral("lock-taken 1"))) << lines.join('\n').toStdString();
    }
}

TEST_F(StartUpTest, AMissingLanguageTableEndsWithCodeOneAndNoWindow)
{
    auto child = Start({}, Env({{"ZV_CHILD_NO_LANGUAGE", QStringLiteral("1")}}));
    int code = -1;
    const QStringList lines = Finish(*child, &code);
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(lines.contains(QStringLiteral("window")));
    EXPECT_TRUE(lines.contains(QStringLiteral("lock-taken 0")));
    // The user was told (the language manager's own message).
    ASSERT_FALSE(lines.filter(QStringLiteral("alert ")).isEmpty()) << lines.join('\n').toStdString();
}

TEST_F(StartUpTest, AViewerPackageRedirectsTheFoldersAndLeavesTheInstancesAlone)
{
    QDir(Work.path()).mkpath(QStringLiteral("package"));
    const QString package = Work.filePath(QStringLiteral("package"));
    // An empty project file is enough for the package to count as a viewer's.
    Touch(package + QStringLiteral("/project.zv"));
    auto child = Start({}, Env({{"ZV_CHILD_VIEWER", package}}));
    const QStringList lines = Finish(*child);
    // The child reports on one line, in the order temp, icons, instances. The checks below take
    // its start, its middle and its end.
    const QStringList viewer = lines.filter(QStringLiteral("viewer "));
    ASSERT_EQ(viewer.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(viewer[0].startsWith(QStringLiteral("viewer 1 temp ") + package + QStringLiteral("/preview")))
        << viewer[0].toStdString();
    EXPECT_TRUE(viewer[0].contains(QStringLiteral(" icons ") + package + QStringLiteral("/icons/icons")))
        << viewer[0].toStdString();
    EXPECT_TRUE(viewer[0].endsWith(QStringLiteral("instances 0"))) << viewer[0].toStdString();

    // A package whose project did not come out: an ordinary start.
    QFile::remove(package + QStringLiteral("/project.zv"));
    // The same package folder once more, now without project.zv: the child reports viewer 0 and
    // takes part in the instances again.
    auto plain = Start({}, Env({{"ZV_CHILD_VIEWER", package}}));
    const QStringList plainLines = Finish(*plain);
    ASSERT_EQ(plainLines.filter(QStringLiteral("viewer 0 ")).size(), 1) << plainLines.join('\n').toStdString();
    EXPECT_TRUE(plainLines.filter(QStringLiteral("viewer 0 "))[0].endsWith(QStringLiteral("instances 1")));
}

TEST_F(StartUpTest, AMissingCatalogueIsReportedThenToldAndEndsWithOne)
{
    int code = -1;
    auto p = Start({}, Env({{"ZV_CHILD_MAIN", "1"}, {"ZV_CHILD_NO_CATALOGUE", "1"}}));
    const QStringList lines = Finish(*p, &code);
    EXPECT_EQ(code, 1);
    // indexOf() gives -1 for a line that is not there. With the report at 2 and the alert at 5
    // both comparisons below hold; a missing alert, at -1, fails the second.
    const int report = int(lines.indexOf(QStringLiteral("report TFrm_Main.AppInit")));
    // The start-up language of a fresh data folder tells it in its own words.
    int alert = int(lines.indexOf(QStringLiteral("alert Zorvane initialization failed.")));
    if (alert < 0)
        alert = int(lines.indexOf(QStringLiteral("alert Zorvane初始化失败。")));
    EXPECT_GE(report, 0) << lines.join('\n').toStdString();
    EXPECT_GT(alert, report) << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("window")));
    // Nothing after the failure runs: no clean-up lines either.
    EXPECT_FALSE(lines.contains(QStringLiteral("exit 0")));
}

TEST_F(StartUpTest, TheMainWindowStartsAndEndsNormally)
{
    int code = -1;
    auto p = Start({}, Env({{"ZV_CHILD_MAIN", "1"}}));
    const QStringList lines = Finish(*p, &code);
    EXPECT_EQ(code, 0) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("window")));
    // The line whose absence the test above asks for; here it shows that the normal way out was
    // taken.
    EXPECT_TRUE(lines.contains(QStringLiteral("exit 0")));
}
