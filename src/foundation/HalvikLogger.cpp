/*
 * Appends timestamped lines to one log file, with the path and its initialized flag held in a
 * single process-wide state behind a mutex. InitLogFile sets the path up front; otherwise the
 * first WriteLog does so with the default one. A write creates the file if it is missing, opens
 * it, appends one line and closes it, so no handle stays open between calls.
 */
#include "HalvikLogger.h"

#include "HalvikSystemUtils.h"
#include "UZorvDataDirs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace {

struct TLogState
{
    std::mutex Lock;
    QString Path;
    bool Initialized = false;
};

TLogState &LogState()
{
    static TLogState state;
    return state;
}

// Caller holds the lock.
void InitLocked(TLogState &state, const QString &path)
{
    state.Path = path;
    state.Initialized = true;
    QFileInfo info(path);
    if (info.exists() && info.isFile() && info.size() >= ZvLogMaxSize)
        QFile::remove(path);
}

bool WriteFirstLine(const QString &path)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    QFile file(path);
    // NewOnly fails when the file already exists, so a file another process has just created
    // counts as success and keeps its content.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return file.exists();
    const bool ok = file.write("log initialization.\r\n") > 0;
    file.close();
    return ok;
}

} // namespace

QString GetLogFileName()
{
    return GetAppDataDir() + QStringLiteral("/log.txt");
}

void InitLogFile(const QString &Path)
{
    TLogState &state = LogState();
    std::lock_guard<std::mutex> guard(state.Lock);
    InitLocked(state, Path);
}

QString CurrentLogFileName()
{
    TLogState &state = LogState();
    std::lock_guard<std::mutex> guard(state.Lock);
    return state.Initialized ? state.Path : GetLogFileName();
}

void WriteLog(const QString &Msg)
{
    TLogState &state = LogState();
    std::lock_guard<std::mutex> guard(state.Lock);
    try {
        // InitLocked is used because InitLogFile would lock the same non-recursive mutex again and
        // deadlock.
        if (!state.Initialized)
            InitLocked(state, GetLogFileName());
        // An empty path given to InitLogFile turns logging off.
        if (state.Path.isEmpty())
            return;
        // Tested on each write, so a log deleted while the program runs is started anew.
        if (!QFileInfo::exists(state.Path) && !WriteFirstLine(state.Path))
            return;
        QFile file(state.Path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
        QByteArray line = stamp.toUtf8();
        line += ": ";
        line += Msg.toUtf8();
        line += "\r\n";
        file.write(line);
        file.close();
    } catch (...) {
        // The log must never take an operation down with it.
    }
}

void WriteLogVariant(const QVariant &V)
{
    WriteLog(VarToStrDefInv(V, QStringLiteral("Default Variant")));
}
