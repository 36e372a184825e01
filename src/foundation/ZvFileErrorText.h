#pragma once

#include <QString>

class QFileDevice;

/**
 * Why a file could not be opened or read, in the user's language. The
 * platform's own error strings are English only, so the reason is told from
 * the file's state and the errno the failed call left (0 when unknown); the
 * platform's string still goes to the log.
 */
QString FileReadErrorReason(const QFileDevice &AFile, int AErrno);
