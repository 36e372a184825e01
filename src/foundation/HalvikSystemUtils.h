#pragma once

#include "HalvikError.h"
#include "ZvValueForms.h"

#include <QByteArray>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <exception>

class QSaveFile;
#include <functional>
#include <utility>

class QIODevice;

/**
 * The lowest layer of the framework: random identifiers, file and folder
 * helpers that never stop half-way on a read-only file, shell calls, invariant
 * conversions, MD5 digests, URL encoding and deferred main-thread calls.
 * Paths use "/" as separator; a relative path is taken relative to the user's
 * Documents folder wherever the helpers expand names.
 */

// ---- Random strings -------------------------------------------------------

/** Count characters of "A-Z a-z 1-9 0", drawn from the system's secure
 *  generator (these strings serve as nonces and codes); empty when Count <= 0. */
QString RandomString(int count);
/** A RandomString(count) that differs from previous. */
QString RandomStringOtherThan(const QString &previous, int count);

// ---- Files and folders ----------------------------------------------------

/** Creates a folder and every missing parent; a relative path lies under the
 *  Documents folder. Raises EDirPathError "Dir is Invalid." after 100 missing
 *  levels and EDirPathError naming the folder when one cannot be made. */
void ForceDirectoriesEx(const QString &dir);
/** ForceDirectoriesEx of the folder part of a file path. */
void ForceFileDirectory(const QString &fileName);
/** Deletes a file, read-only or not; a missing file is no error. With
 *  raiseErrors false nothing is ever raised. */
void DeleteFileForce(const QString &fileName, bool raiseErrors = true);
/** Copies one file over any existing target (read-only included); the copy is
 *  left writable. Copying a file onto itself does nothing. */
void CopyFileForce(const QString &source, const QString &target);
/** Finishes a QSaveFile: the temporary file replaces the target only when every
 *  byte reached it. commit() alone renames even when the flush of the buffered
 *  tail in its close() failed (a full disk), which would put a truncated file in
 *  the target's place. On failure the target is untouched and errorString() says why. */
bool CommitSaveFile(QSaveFile &file);
/** Copies a folder tree. */
void CopyDirectory(const QString &source, const QString &target);
/** Deletes the files in a folder, with recursive every sub-folder tree too,
 *  with deleteSelf finally the (then empty) folder itself. */
void DeleteDirectory(const QString &dir, bool recursive, bool deleteSelf);
/** Deletes every file of a tree created `days` or more days ago (and accepted
 *  by the filter, when one is given), then sub-folders left empty; never dir itself. */
void DeleteOldFiles(const QString &dir, int days,
                    const std::function<bool(const QString &)> &filter = {});
/** A full path; a relative name is taken relative to the Documents folder. */
QString ExpandFileNameInDocuments(const QString &fileName);
/** The user's documents folder (created on demand by callers, not here). */
QString GetDocumentsDir();
/** Total size of the files in a folder (with recursive, of the whole tree);
 *  0 when the folder is missing or anything fails. */
qint64 GetDirectorySize(const QString &dir, bool recursive);
/** Size of a file; 0 when it does not exist. */
qint64 GetFileByteSize(const QString &fileName);
/** Full names of the files directly in a folder whose name ends with suffix,
 *  ignoring case (every file for an empty suffix); empty when unlistable. */
QStringList GetFilesBySuffix(const QString &dir, const QString &suffix);

/** Kinds of a failed file operation, used to pick the message shown. */
enum TFileErrorKind : int {
    fekAccessDenied = 0,
    fekSharingViolation = 1,
    fekDiskFull = 2,
    fekOutOfMemory = 3,
    fekOther = 4,
};
/** Classifies errno as left by the last failed file operation of this thread. */
int GetFileErrorKind();
/** Classifies a given errno value. */
int GetFileErrorKind(int errorNumber);

// ---- Digests --------------------------------------------------------------

/** MD5 as 32 upper-case hexadecimal digits. A missing file raises
 *  EFileNotFoundError, an unreadable one EHalvikError. */
QString GetFileMD5(const QString &fileName);
/** A copy of the file in the program's temporary folder named by the MD5 of its content and
 *  its own extension (an older file of that name is replaced); empty when it cannot be
 *  made, with the reason in AError when given. */
QString CopyFileToTempByMD5(const QString &fileName, QString *AError = nullptr);
/** MD5 of the device from position 0 to its end (the position is moved to 0 first). */
QString GetStreamMD5(QIODevice *stream);
/** MD5 of the text as 7-bit ASCII; a character outside ASCII counts as "?". */
QString GetStringMD5(const QString &text);

// ---- Shell ----------------------------------------------------------------

/** Where shell requests go; tests and headless tools replace it. The default
 *  hands the URL to QDesktopServices. Returns whether it was accepted. */
using TShellOpenHandler = std::function<bool(const QUrl &)>;
/** Installs a handler and returns the previous one (an empty one restores the default). */
TShellOpenHandler SetShellOpenHandler(TShellOpenHandler handler);

/** True for http and https addresses: the only ones opened when they come from
 *  a file or a server. */
bool IsWebAddress(const QString &url);
/** Reveals an existing file in the file manager (its folder is opened); any other
 *  path (a folder, a web address) is opened itself. */
bool ShowInExplorer(const QString &path);
/** Opens a local file or folder with its default application, or an http/https
 *  address in the browser. Other schemes are refused (returns false). */
bool ShellOpenFile(const QString &path);
/** Opens a web address (http/https only); maximized has no meaning on this
 *  desktop and is accepted for callers' sake. Returns whether it was handed on. */
bool OpenURL(const QString &url, bool maximized = false);
/** Starts a program detached with an argument list (never a joined command line). */
bool RunProgram(const QString &program, const QStringList &arguments, bool visible = true);

// ---- Conversions (invariant) ----------------------------------------------

/** Pattern formatting with "." as decimal point: "0", "#", ".", "," (grouping),
 *  quoted literals and "E+00"/"E-00" exponents, up to three ";" sections
 *  (positive;negative;zero). "#.#" of 0.5 gives ".5" and of 0 gives "". */
QString FormatFloatInv(const QString &format, long double value);
/** Floating values through FloatToStrInv, Booleans "True"/"False", null and
 *  invalid variants the empty text, everything else QVariant's own text. */
QString VarToStrInv(const QVariant &value);
/** The same with def for null and invalid variants. */
QString VarToStrDefInv(const QVariant &value, const QString &def);
bool IsNullVariant(const QVariant &value);

/** "(a,b)" with blanks allowed around the parts; raises EConvertError on bad numbers. */
std::pair<int, int> StrToSize(const QString &text);
QString SizeToStr(int a, int b);
QString PointToStr(const QPoint &point);
QString PointFToStr(const QPointF &point);
/** "(x,y)"; raises EConvertError. */
QPointF StrToPointF(const QString &text);
/** "(left,top,right,bottom)", numbers rounded half to even; raises EConvertError. */
QRect StrToRect(const QString &text);
QString RectToStr(const QRect &rect);
/** A length-prefixed 8-bit string to a string (Latin-1). */
QString ShortStringToString(const QByteArray &shortString);

/** Form encoding: letters, digits and ! $ ' ( ) * - . _ @ stay, a blank becomes
 *  "+", everything else "%XX" per UTF-8 byte. Never raises. */
QString URLEncodeSafe(const QString &text);
/** The reverse ("%%" gives "%"); the input unchanged when it cannot be decoded. */
QString URLDecodeSafe(const QString &text);

/** The file (given as a canonical path) lies inside the folder or below it;
 *  the folder is compared by its canonical path, so ".." and links cannot
 *  lead outside, and a folder that does not exist holds nothing. */
bool IsPathInsideFolder(const QString &canonicalFile, const QString &folder);

/** A conversion of text to a value failed. */
class EConvertError : public EZvException
{
public:
    using EZvException::EZvException;
};

/** Frees the object held by the pointer and clears the pointer. */
template <typename T>
void FreeObjectAndNil(T *&object)
{
    T *p = object;
    object = nullptr;
    delete p;
}

// ---- Deferred calls -------------------------------------------------------

using TProc = std::function<void()>;

/** A one-shot main-thread timer that runs a procedure on its tick. */
class TZorvTimer : public QTimer
{
    Q_OBJECT
public:
    explicit TZorvTimer(QObject *parent = nullptr);
    TProc FTimerProc;

protected:
    virtual void DoOnTimer();
};

/** Runs proc once on the main thread after delayMs; with 0 (or less) it runs
 *  proc at once, before returning, on the calling thread. */
void CallByTimeOut(int delayMs, TProc proc);
/** Runs proc on the main thread once the current event has been handled;
 *  returns at once. Safe to call from any thread. */
void CallBySyncThread(TProc proc);

/** Where exceptions escaping a deferred procedure go (they never cross the
 *  event loop). The default writes a warning; the shell installs its reporter. */
using TDeferredExceptionHandler = std::function<void(std::exception_ptr)>;
TDeferredExceptionHandler SetDeferredExceptionHandler(TDeferredExceptionHandler handler);
/** Passes the current exception to the installed handler; call from a catch block. */
void HandleDeferredException(std::exception_ptr error);
