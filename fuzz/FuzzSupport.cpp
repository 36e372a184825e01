#include "FuzzSupport.h"

#include <document/ZipFileEx.h>

#include <QBuffer>

#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace zvfuzz {

namespace {

bool InMemory = false;

/** Where the process's folders go: the memory file system when asked for and there, else
 *  the temporary folder. */
QString FolderTemplate(const char *AName)
{
    const QString memory = QStringLiteral("/dev/shm");
    const QString base = InMemory && QFileInfo(memory).isDir() && QFileInfo(memory).isWritable() ? memory
                                                                                                 : QDir::tempPath();
    return base + QStringLiteral("/zv-fuzz-") + QLatin1String(AName) + QStringLiteral("-XXXXXX");
}

struct TProcessState {
    QTemporaryDir dataDir{FolderTemplate("data")};
    QTemporaryDir scratch{FolderTemplate("scratch")};
    std::unique_ptr<QCoreApplication> app;
};

TProcessState *State(TAppMaker AMake = nullptr)
{
    static TProcessState *state = nullptr;
    if (!state) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        state = new TProcessState; // lives to the end of the process
        // The application is left to the process's end, but the two folders go
        // with it: a replay leaves nothing in the temporary folder.
        std::atexit([] {
            state->scratch.remove();
            state->dataDir.remove();
        });
        qputenv("ZORVANE_DATA_DIR", state->dataDir.path().toUtf8());
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "zv-fuzz";
            static char *argv[] = {name, nullptr};
            state->app.reset(AMake ? AMake(argc, argv) : new QGuiApplication(argc, argv));
        }
        QCoreApplication::setOrganizationName(QStringLiteral("ZorvaneFuzz"));
        QCoreApplication::setApplicationName(QStringLiteral("ZorvaneFuzz"));
    }
    return state;
}

} // namespace

void UseMemoryFolders()
{
    InMemory = true;
}

void SetUp(TAppMaker AMake)
{
    State(AMake);
}

QString ScratchRoot()
{
    return State()->scratch.path();
}

QString Scratch(const QString &name)
{
    QDir dir(ScratchRoot() + QLatin1Char('/') + name);
    dir.removeRecursively();
    QDir().mkpath(dir.path());
    return dir.path();
}

void Check(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "zv-fuzz: check failed: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

void Check(bool condition, const QString &what)
{
    if (!condition)
        Check(false, what.toUtf8().constData());
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    Check(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "scratch file opens");
    // Inputs stand for settings and projects, which are their owner's alone.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Check(f.write(bytes) == bytes.size(), "scratch file written");
}

QByteArray ZipOf(const QList<QPair<QString, QByteArray>> &entries)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TZipFileEx zip;
    zip.Open(&buffer, zmWrite);
    for (const auto &e : entries)
        zip.Add(e.second, e.first, zcDeflate);
    zip.Close();
    return buffer.data();
}

} // namespace zvfuzz
