/*
 * Picks the message for a failed read by asking the file system again, from the most specific
 * cause to a bare code.
 */
#include "ZvFileErrorText.h"

#include "HalvikLogger.h"
#include "HalvikSystemUtils.h"
#include "UMessageTable.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

QString FileReadErrorReason(const QFileDevice &AFile, int AErrno)
{
    const QString name = AFile.fileName();
    const QString shown = QDir::toNativeSeparators(name);
    WriteLog(QStringLiteral("file read error: ") + name + QStringLiteral(", ") + AFile.errorString());
    const QFileInfo info(name);
    if (!info.exists())
        return FormatMsg(msgProjectFileNotFound, {shown});
    if (info.isDir())
        return FormatMsg(msgFileIsFolder, {shown});
    // The second test catches a refusal when errno is 0.
    if (GetFileErrorKind(AErrno) == fekAccessDenied || !info.isReadable())
        return MessageTable[msgProjectReadErrorByPermission];
    // With errno 5 the text shows 5; with 0 it shows Qt's own error number.
    return FormatMsg(msgFileReadErrorCode, {shown, AErrno != 0 ? AErrno : static_cast<int>(AFile.error())});
}
