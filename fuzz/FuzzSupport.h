#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace zvfuzz {

/** Makes the process's application when a target needs more than a
 *  QGuiApplication (widgets): argc and argv live to the end of the process. */
using TAppMaker = QCoreApplication *(*)(int &argc, char **argv);

/** Once per process: an offscreen Qt application and a data folder of its
 *  own, so nothing a target does reaches the user's settings. AMake makes the
 *  application (a QGuiApplication when null); only the first call's counts. */
void SetUp(TAppMaker AMake = nullptr);

/** Before SetUp: the data and scratch folders go to a memory file system (/dev/shm) when
 *  there is one. The libFuzzer programs ask for it: a target that saves files pays for every
 *  flush to disk and every block freed, many times a second. */
void UseMemoryFolders();

/** A folder of this process for files a target writes; emptied by Scratch(). */
QString ScratchRoot();
/** An empty folder below the scratch root (the previous content is removed). */
QString Scratch(const QString &name);

/** The input as bytes (a copy: readers may keep or change them). */
inline QByteArray Bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

/** Aborts with the message when the condition is false: a broken check is a
 *  finding, like a crash. */
void Check(bool condition, const char *what);
void Check(bool condition, const QString &what);

/** Writes bytes to a file; a failure is a finding (the scratch folder is ours). */
void WriteFile(const QString &path, const QByteArray &bytes);

/** A zip of the named entries, deflated, as the program's archives are made. */
QByteArray ZipOf(const QList<QPair<QString, QByteArray>> &entries);

} // namespace zvfuzz
