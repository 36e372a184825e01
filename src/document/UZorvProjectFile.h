#pragma once

#include <QByteArray>
#include <QString>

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

/**
 * Writes a whole project container to APath only after it passed the format check
 * in memory, through a temporary file in the same folder that replaces the target
 * at the end. Any failure raises EHalvikError and leaves an existing file exactly
 * as it was.
 */
void WriteProjectFileSafely(const QString &APath, const QByteArray &AContainer);
