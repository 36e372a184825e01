/*
 * Helpers for tests that reach beyond their own code: files, child programs, ports and process
 * limits. InOwnProcess runs the current test again in a child, using an environment variable to
 * tell the two processes apart. RefusingPort and FileSizeCap take hold of something in the
 * constructor and give it back in the destructor, so they work by scope.
 */
#include "TestSupport.h"

#include "StateGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <csignal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zvtest {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        // An empty file gives the same result; only the added failure tells the two apart.
        return {};
    }
    return f.readAll();
}

int RunTool(const QString &program, const QStringList &args, QByteArray *output, const QString &workDir)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return -1;
    p.waitForFinished(120000);
    if (output)
        *output = p.readAll();
    // A program that crashed also gives -1, since its exit code means nothing.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool HaveTool(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

void SaveShot(const QImage &image, const QString &name)
{
    const QString dir = qEnvironmentVariable("ZV_TEST_SHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    image.save(QDir(dir).filePath(name));
}

void SaveShot(const QPixmap &pixmap, const QString &name)
{
    SaveShot(pixmap.toImage(), name);
}

QProcessEnvironment ChildTestEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
        env.remove(QString::fromLatin1(name));
    return env;
}

bool InOwnProcess()
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test) {
        ADD_FAILURE() << "InOwnProcess outside a test";
        return false;
    }
    const QString name = QString::fromUtf8(test->test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(test->name());
    const char *const marker = "ZORVANE_TEST_OWN_PROCESS";
    // The marker holds the full test name, not a bare flag, so only the test the child was started
    // for takes this branch.
    if (qEnvironmentVariable(marker) == name) {
        // This process ends with the test: what it changes goes with it.
        AllowLastingStateChanges();
        return true;
    }
    QProcess child;
    QProcessEnvironment env = ChildTestEnvironment();
    env.insert(QString::fromLatin1(marker), name);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + name});
    const bool finished = child.waitForStarted(10000) && child.waitForFinished(120000);
    if (!finished)
        child.kill();
    const QByteArray output = child.readAll();
    // Exit code 0 is not enough: a filter that matches no test also ends with 0, but then prints
    // "0 tests" as passed.
    EXPECT_TRUE(finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
                && output.contains("[  PASSED  ] 1 test"))
        << "in a process of its own, " << name.toStdString() << " failed:\n" << output.toStdString();
    return false;
}

QString OwnLoopbackAddress(int AWhich)
{
    // A process number has at most 22 bits: its three bytes, the first moved past 127.0,
    // name no address of another running process and never 127.0.0.1.
    const quint32 pid = quint32(getpid()) & 0x3FFFFF;
    return QStringLiteral("127.%1.%2.%3")
        .arg(64 * (1 + (AWhich & 1)) + (pid >> 16))
        .arg((pid >> 8) & 0xFF)
        .arg(pid & 0xFF);
}

RefusingPort::RefusingPort()
{
    // Without SO_REUSEADDR: a listener of another program that asks for it still cannot
    // share the port.
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, which lets the system pick a free one; getsockname then reads back which
    // it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        // port() stays 0 after a failure, and the destructor still closes a socket that was opened
        // but not bound.
        ADD_FAILURE() << "cannot hold a port of 127.0.0.1";
        return;
    }
    port_ = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort()
{
    if (socket_ >= 0)
        ::close(socket_);
}

// Lowers only the soft limit. The hard limit stays, so the destructor may raise the soft one again
// without privileges.
FileSizeCap::FileSizeCap(qint64 bytes)
{
    // The signal would end the process; the failed write is what the tests look at.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    oldLimit_ = limit.rlim_cur;
    limit.rlim_cur = rlim_t(bytes);
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
}

// The limit goes back before the signal handler, so no write can meet the cap while the signal
// would end the process.
FileSizeCap::~FileSizeCap()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(oldLimit_);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler_);
}

} // namespace zvtest
