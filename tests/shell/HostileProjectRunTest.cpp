// Hostile project files through the program itself: each is opened in a process of its
// own (the shell's child program with the real main window), its page painted, played as
// F5 plays it, the preview ended and the window closed. The process must end well, and
// hold at most 1 GB on the way.
#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>

namespace {

struct THostileProject
{
    const char *File;
    /** What the preview does with it: "previewed", or "preview-failed" for a page it refuses. */
    const char *Preview;
};

void PrintTo(const THostileProject &AProject, std::ostream *AOut) { *AOut << AProject.File; }

class HostileProjectRun : public ::testing::TestWithParam<THostileProject>
{
};

/** The line of @p ALines that starts with @p APrefix, without it; empty when there is none. */
QString Value(const QStringList &ALines, const QString &APrefix)
{
    for (const QString &l : ALines)
        if (l.startsWith(APrefix))
            return l.mid(APrefix.size());
    return QString();
}

TEST_P(HostileProjectRun, PaintsPlaysAndClosesWithinAGigabyte)
{
    QTemporaryDir data, runtime, work;
    ASSERT_TRUE(data.isValid() && runtime.isValid() && work.isValid());
    // A copy: the window may write the project back when it closes.
    const QString project = work.filePath(QString::fromLatin1(GetParam().File));
    ASSERT_TRUE(QFile::copy(zvtest::DataPath(QStringLiteral("projects/hostile/") + QString::fromLatin1(GetParam().File)),
                            project));
    QFile::setPermissions(project, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZORVANE_DATA_DIR"), data.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("ZV_CHILD_MAIN"), QStringLiteral("1"));
    env.insert(QStringLiteral("ZV_CHILD_PREVIEW"), project);
    // Far above what the run may hold: a run that would take the machine's memory fails early.
    env.insert(QStringLiteral("ZV_CHILD_MEMORY_LIMIT_MB"), QStringLiteral("4096"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(ZV_BINARY_DIR "/tests/zv_shell_child"), {});
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(child.waitForFinished(600000)) << "the run did not end";
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const std::string said = lines.join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << said;
    EXPECT_EQ(child.exitCode(), 0) << said;
    EXPECT_TRUE(lines.contains(QStringLiteral("painted"))) << said;
    EXPECT_TRUE(lines.contains(QString::fromLatin1(GetParam().Preview))) << said;
    EXPECT_TRUE(lines.contains(QStringLiteral("ended"))) << said;
    EXPECT_TRUE(lines.contains(QStringLiteral("exit 0"))) << said;
    bool ok = false;
    const qint64 peakKb = Value(lines, QStringLiteral("peak-kb ")).toLongLong(&ok);
    ASSERT_TRUE(ok) << said;
    EXPECT_LT(peakKb, 1024 * 1024) << "the run held " << peakKb << " KB";
}

INSTANTIATE_TEST_SUITE_P(, HostileProjectRun,
                         ::testing::Values(
                             // A Button whose state holds elements nested 100,000 deep.
                             THostileProject{"state-deep100000.zv", "previewed"},
                             // Pages each showing the next twice: 2^7 copies of the last are built,
                             // 2^15 and 2^23 would pass what a preview copies and are refused.
                             THostileProject{"include-chain-2x8.zv", "previewed"},
                             THostileProject{"include-chain-2x16.zv", "preview-failed"},
                             THostileProject{"include-chain-2x24.zv", "preview-failed"},
                             // Groups nested 199 and 200 deep, as deep as a page may nest them.
                             THostileProject{"page-groups-199.zv", "previewed"},
                             THostileProject{"page-groups-200.zv", "previewed"}),
                         [](const ::testing::TestParamInfo<THostileProject> &AInfo) {
                             std::string name = AInfo.param.File;
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
