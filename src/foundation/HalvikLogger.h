#pragma once

#include <QString>
#include <QVariant>

#include <functional>

/**
 * One plain-text log file per user ("log.txt" in the data folder), appended
 * to line by line from any thread. The file is never rotated: it is deleted
 * at start-up once it has reached 10 MiB. Everything is written as UTF-8 so
 * no character is lost; plain ASCII lines are byte-identical to an 8-bit log.
 *
 * Line form: "yyyy:MM:dd HH:mm:ss: message" ended by CR LF; the first line of
 * a new file is "log initialization.".
 */

/** Size at and above which the log is deleted when the program starts. */
constexpr qint64 ZvLogMaxSize = 10485760;

/** Appends one line. Never raises; a line that cannot be written is lost. */
void WriteLog(const QString &Msg);

/** Writes a variant in invariant form; a null or invalid value as "Default Variant". */
void WriteLogVariant(const QVariant &V);

/** The default log path: the per-user data folder + "log.txt". */
QString GetLogFileName();

/** Makes Path the file of all later writes and deletes it when it is
 *  ZvLogMaxSize bytes or larger. Called once at start-up with GetLogFileName();
 *  the first WriteLog does so by itself when start-up has not. */
void InitLogFile(const QString &Path);

/** The file the next WriteLog appends to. */
QString CurrentLogFileName();

// Tracing hooks. Call sites across the program keep them, but this build
// traces nothing: none of them has any effect and procedures are never run.
inline void DebugAssert(bool, const QString &) {}
inline void DebugRun(const std::function<void()> &) {}
inline void DebugBreakPoint() {}
inline void DebugCallByTimeOut(const QString &, int, const std::function<void()> &) {}
inline void DebugCancelTimeOut(const QString &) {}
inline void DebugLog(const QString &) {}
inline void DebugEnterSection(const QString &) {}
inline void DebugLeaveSection(const QString &) {}
inline void DebugBeginTiming() {}
inline void DebugEndTiming(const QString &) {}
