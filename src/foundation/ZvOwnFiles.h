// Files this program writes over other files, and how it knows its own: a file's
// identity under any of its paths, the temporary files of its replacing writes (a name
// no user chooses, proven by what they hold) and the replacing write itself.
#pragma once

#include <foundation/HalvikError.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

/** The form of a file's identity that is stored and compared later (a backup records the
 *  file it was made of): device and inode as FileIdentityOf gives them
 *  (foundation/ZvFileIdentity.h, which compares live paths), plus the file's birth time
 *  where the file system keeps one, which tells it from a later file given the inode of a
 *  removed one (each save replaces the project's file). */
struct TZvFileIdentity {
    quint64 Device = 0;
    quint64 Inode = 0;
    /** Nanoseconds since the epoch; 0 when unknown. */
    qint64 Birth = 0;
    bool IsValid() const { return Inode != 0; }
    /** "device:inode:birth" in decimal; empty when not valid. */
    QString ToString() const;
    /** Reads ToString's form; an invalid identity for anything else. */
    static TZvFileIdentity FromString(const QString &AText);
    /** The identity of the file APath names (links followed); invalid when there is none. */
    static TZvFileIdentity Of(const QString &APath);
    /** Same device and inode, and the same birth where both know one. */
    bool operator==(const TZvFileIdentity &AOther) const
    {
        return Device == AOther.Device && Inode == AOther.Inode &&
               (!Birth || !AOther.Birth || Birth == AOther.Birth);
    }
};

/**
 * The temporary file a replacing write of ABytes to ATarget makes beside it:
 * "." + the target's name + ".zvsave-" + 16 hex digits of a digest of the first
 * 64 KiB of ABytes. The digest is what proves such a file ours: a file of that name
 * whose head does not give it is someone else's.
 */
QString ZvOwnTemporaryName(const QString &ATarget, const QByteArray &ABytes);
/** Whether AFile is a temporary of a replacing write of this program, for the target
 *  ATarget or, with ATarget empty, for any target: the name's pattern and the digest
 *  of its head both fit. A file still being written may fit (its head is written first). */
bool ZvIsOwnTemporary(const QString &AFile, const QString &ATarget = QString());
/** The temporaries beside ATarget that ZvIsOwnTemporary proves ours. */
QStringList ZvOwnTemporariesOf(const QString &ATarget);

/** A failed replacing write; Errno is the system's error number (0 when none was given). */
class EZvFileWriteError : public EHalvikError
{
public:
    EZvFileWriteError(const QString &AMessage, const QString &APath, int AErrno)
        : EHalvikError(AMessage), Path(APath), Errno(AErrno)
    {
    }
    QString Path;
    int Errno;
};

/** Told the bytes written so far and the total, after each piece and once more when
 *  everything is written, before the file takes the place of the old one. */
using TZvWriteProgress = std::function<void(qint64 AWritten, qint64 ATotal)>;

/**
 * Puts ABytes in ATarget's place in one step: written to a temporary file beside the
 * target (the target's links followed, so a link stays a link), flushed, then renamed
 * over it. The old file keeps its permissions for the new one. A failure raises
 * EZvFileWriteError and leaves the target as it was and no temporary behind; a process
 * killed before the rename leaves at most a whole temporary (ZvOwnTemporaryName), where
 * the system cannot keep an unnamed one until then.
 */
void ZvReplaceFile(const QString &ATarget, const QByteArray &ABytes, const TZvWriteProgress &AProgress = {});
