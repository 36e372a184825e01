#pragma once

#include <foundation/HalvikError.h>

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;
class TZipFileEx;

/** The project container checks: a ZIP archive with the index entry "Main.zvk".
 *  Any error gives false. */
bool ValidateProjectFileFormat(TZipFileEx &AZipFile);
bool ValidateProjectFileFormat(QIODevice *AStream);
bool ValidateProjectFileFormat(const QString &APath);
/** In addition, the index's root element has a child "enterprise" (a team project). */
bool ValidateEnterpriseFileFormat(TZipFileEx &AZipFile);
bool ValidateEnterpriseFileFormat(QIODevice *AStream);

/** A failed write of a project file; Kind is the TFileErrorKind of the system's
 *  error (fekOther when it is unknown), so callers can pick the message shown. */
class EProjectFileWriteError : public EHalvikError
{
public:
    EProjectFileWriteError(const QString &AMessage, int AKind, const QString &APath = QString(), int AErrno = 0)
        : EHalvikError(AMessage), Kind(AKind), Path(APath), Errno(AErrno)
    {
    }
    int Kind;
    /** The file that was written, and the system's error number (0 when none was given). */
    QString Path;
    int Errno;
};

/**
 * Writes a whole project container to APath only after it passed the format check
 * in memory, through a temporary file in the same folder that replaces the target
 * at the end. Any failure raises EHalvikError (EProjectFileWriteError when the
 * system refused the write) and leaves an existing file exactly as it was. The
 * bytes go out in pieces of 1 MiB so a long write can show its progress.
 */
/** Told the bytes written so far and the total, after each piece and once more when
 *  everything is written, before the file takes the place of the old one. */
using TProjectWriteProgress = std::function<void(qint64 AWritten, qint64 ATotal)>;

void WriteProjectFileSafely(const QString &APath, const QByteArray &AContainer,
                            const TProjectWriteProgress &AProgress = {});
