/*
 * Checks the log functions against a real file on disk. The fixture redirects the log to a path in
 * a fresh temporary folder, a test writes through WriteLog or WriteLogVariant, and Lines() reads
 * the file back for comparison. The log target is shared by the whole process, so it has to be set
 * before each test and restored after it.
 */
#include <foundation/HalvikLogger.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Points the log at a private file for one test and back afterwards.
class LoggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // Neither folder level exists yet, so the first write of a test has to create both.
        Path = Dir.filePath(QStringLiteral("sub/folder/log.txt"));
        InitLogFile(Path);
    }
    void TearDown() override { InitLogFile(GetLogFileName()); }

    // Returns an empty list if the file cannot be opened. Callers assert the size before they
    // index, so a missing log fails the test instead of reading past the end.
    QStringList Lines() const
    {
        QFile f(Path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
        // Without this cut, split would add an empty last element and every expected count would
        // be one too high.
        text.chop(2);
        return text.split(QStringLiteral("\r\n"));
    }

    QTemporaryDir Dir;
    QString Path;
};

const QRegularExpression StampRx(QStringLiteral("^\\d{4}:\\d{2}:\\d{2} \\d{2}:\\d{2}:\\d{2}: "));

} // namespace

TEST_F(LoggerTest, FirstWriteCreatesFolderAndHeader)
{
    WriteLog(QStringLiteral("hello"));
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("log initialization."));
    EXPECT_TRUE(StampRx.match(lines[1]).hasMatch()) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(": hello")));
}

TEST_F(LoggerTest, MessageFormsAreKept)
{
    WriteLog(QString());
    WriteLog(QStringLiteral("first\r\nsecond"));
    WriteLog(QStringLiteral("中文 ünï"));
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(": ")));
    // The stamp alone: 10 characters of date, a space, 8 of time, then a colon and a space make
    // 21.
    EXPECT_EQ(lines[1].size(), 21);
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(": first")));
    EXPECT_EQ(lines[3], QStringLiteral("second")); // continuation carries no stamp
    EXPECT_TRUE(lines[4].endsWith(QStringLiteral(": 中文 ünï")));
}

TEST_F(LoggerTest, VariantForms)
{
    WriteLogVariant(QVariant());
    WriteLogVariant(QVariant(0.5));
    WriteLogVariant(QVariant(0.1f));
    WriteLogVariant(QVariant(42));
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(": Default Variant")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(": 0.5")));
    // The float is widened to double and printed with 15 significant digits, which exposes its
    // rounding error.
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(": 0.100000001490116")));
    EXPECT_TRUE(lines[4].endsWith(QStringLiteral(": 42")));
}

TEST_F(LoggerTest, StartupDeletesOnlyOversizedFile)
{
    // The limit itself already counts as oversized: a file of exactly ZvLogMaxSize bytes goes, one
    // byte less stays.
    struct { qint64 size; bool kept; } cases[] = {{ZvLogMaxSize, false}, {ZvLogMaxSize - 1, true}, {ZvLogMaxSize + 5, false}};
    for (const auto &c : cases) {
        const QString p = Dir.filePath(QStringLiteral("big.txt"));
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(f.resize(c.size));
        f.close();
        InitLogFile(p);
        EXPECT_EQ(QFile::exists(p), c.kept) << c.size;
        QFile::remove(p);
    }
}

TEST_F(LoggerTest, UnwritableTargetLosesLineSilently)
{
    // A folder where the file should be: nothing can be opened, nothing raises.
    const QString p = Dir.filePath(QStringLiteral("blocked"));
    ASSERT_TRUE(QDir().mkpath(p));
    InitLogFile(p);
    EXPECT_NO_THROW(WriteLog(QStringLiteral("lost")));
    EXPECT_TRUE(QFileInfo(p).isDir());
    // The next write to a good file works again.
    InitLogFile(Path);
    WriteLog(QStringLiteral("back"));
    // Header plus "back"; the lost line is not kept for later.
    EXPECT_EQ(Lines().size(), 2);
}

TEST_F(LoggerTest, ConcurrentWritersKeepLinesWhole)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                WriteLog(QStringLiteral("thread %1 line %2 ").arg(t).arg(i) + QString(40, QLatin1Char('x')));
        });
    for (auto &th : threads)
        th.join();
    const QStringList lines = Lines();
    // 4 threads with 50 lines each, plus the header.
    ASSERT_EQ(lines.size(), 201);
    const QRegularExpression whole(QStringLiteral("^\\d{4}:\\d{2}:\\d{2} \\d{2}:\\d{2}:\\d{2}: thread \\d line \\d+ x{40}$"));
    // Starts at 1 because the header carries no stamp.
    for (int i = 1; i < lines.size(); ++i)
        EXPECT_TRUE(whole.match(lines[i]).hasMatch()) << lines[i].toStdString();
}

TEST(LoggerDefaults, LogLivesInDataFolder)
{
    EXPECT_EQ(GetLogFileName(), QDir::cleanPath(qEnvironmentVariable("ZORVANE_DATA_DIR")) + QStringLiteral("/log.txt"));
}
