#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QImage;
class QPixmap;

namespace zvtest {

/** Path of a fixture under tests/<suite>/data. Inline so that it sees the
 *  folder of the suite it is compiled into (the shared library cannot). */
inline QString DataPath(const QString &relative)
{
#ifdef ZV_TEST_DATA_DIR
    return QStringLiteral(ZV_TEST_DATA_DIR "/") + relative;
#else
    return relative;
#endif
}

/** Saves a picture a test drew, for a person to look at, as a file of that name
 *  in the folder $ZV_TEST_SHOTS names; without it nothing is written, so a test
 *  run leaves no file behind. */
void SaveShot(const QImage &image, const QString &name);
void SaveShot(const QPixmap &pixmap, const QString &name);

/** Reads a whole file; fails the current test when it cannot. */
QByteArray ReadAll(const QString &path);

/** Runs an external program with an argument list; returns its exit code
 *  (-1 when it could not start) and fills the combined output. */
int RunTool(const QString &program, const QStringList &args, QByteArray *output = nullptr,
            const QString &workDir = QString());

/** True when the program can be found on PATH (tests needing it skip otherwise). */
bool HaveTool(const QString &program);

/** For a test whose changes last as long as the process (the start-up hooks):
 *  run as part of a suite, it starts this program again for just the current
 *  test, checks that it passed there and returns false (the caller returns);
 *  in that process it returns true and the caller runs the test's body. */
bool InOwnProcess();

/** The environment for this test program started again to run one test of it: this one's,
 *  without a sharded run's variables, which would leave the one test to another shard. */
QProcessEnvironment ChildTestEnvironment();

/** A loopback address of this process alone (all of 127.0.0.0/8 reaches this machine),
 *  made of its process number; AWhich (0 or 1) picks one of two. Tests running beside
 *  this one bind 127.0.0.1 or an address of their own, so a port a server of this test
 *  binds here is never taken by them, even between a stop and a start. */
QString OwnLoopbackAddress(int AWhich = 0);

/** While it lives, a port of 127.0.0.1 where every connection is refused: it is bound and
 *  never listened on, so no other program can listen there meanwhile (the port of a
 *  listener closed at once could be taken by a test running beside this one). */
class RefusingPort
{
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort &) = delete;
    RefusingPort &operator=(const RefusingPort &) = delete;

    quint16 port() const { return port_; }

private:
    int socket_ = -1;
    quint16 port_ = 0;
};

/** While it lives, no file of this process grows past the given size: a write beyond
 *  it fails with EFBIG, as on a full disk, and permissions play no part (root too). */
class FileSizeCap
{
public:
    explicit FileSizeCap(qint64 bytes);
    ~FileSizeCap();
    FileSizeCap(const FileSizeCap &) = delete;
    FileSizeCap &operator=(const FileSizeCap &) = delete;

private:
    unsigned long long oldLimit_ = 0;
    void (*oldHandler_)(int) = nullptr;
};

} // namespace zvtest
