#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

/**
 * A file as the system knows it, whatever path reaches it: the device and the inode
 * that stat gives (symbolic links followed). Two paths with one identity are one file:
 * a hard link, the same folder through a bind mount, a symbolic link to the file or to
 * a folder on its way. A path names no identity when nothing can be read there.
 *
 * A save writes a new file and renames it over the old one, so a file's identity
 * changes with every save: keep the path, and ask for the identity when it matters.
 */
struct TFileIdentity {
    quint64 Device = 0;
    quint64 Inode = 0;
    bool Valid = false;

    bool operator==(const TFileIdentity &AOther) const
    {
        return Valid && AOther.Valid && Device == AOther.Device && Inode == AOther.Inode;
    }
    bool operator!=(const TFileIdentity &AOther) const { return !(*this == AOther); }
};

/** The identity of the file at APath; not Valid when stat fails there. */
TFileIdentity FileIdentityOf(const QString &APath);

/** The path cleaned and made absolute, canonical (links resolved) when it exists. */
QString ComparableFilePath(const QString &APath);

/** Whether two paths reach one file: by identity when both exist, else by their
 *  comparable paths (a file not made yet is known by where it would be). Empty paths
 *  reach nothing. */
bool IsSameFile(const QString &A, const QString &B);

/**
 * What a window knows of the file it last read or wrote: identity, size, the times
 * of the last write and of the last change of the inode (nanoseconds; the second one
 * cannot be set back by another program) and a digest of the bytes themselves.
 */
struct TFileStamp {
    TFileIdentity Identity;
    qint64 Size = -1;
    qint64 ModifiedNs = 0;
    qint64 ChangedNs = 0;
    QByteArray Digest;

    bool IsEmpty() const { return Digest.isEmpty(); }
    /** The stamp of the file at APath as it is now, holding ABytes (what was read from it
     *  or written to it); empty when nothing can be read there. */
    static TFileStamp Of(const QString &APath, const QByteArray &ABytes);
};

/** A digest of the bytes that tells two contents apart (SHA-256). */
QByteArray FileContentDigest(const QByteArray &ABytes);

enum class TFileStampCheck {
    Unchanged, ///< the file holds what the stamp was taken of
    Changed,   ///< another program or instance wrote something else there
    Missing    ///< nothing to read at the path any more
};

/**
 * Whether the file at APath still holds what AStamp was taken of. The same identity,
 * size and times say so without reading; otherwise the file's bytes decide (a copy
 * of the same bytes, or a new hard link, is no change). An empty stamp checks nothing
 * and answers Unchanged.
 */
TFileStampCheck CheckFileStamp(const QString &APath, const TFileStamp &AStamp);

/**
 * Marks a file as open for editing, for every process of the machine (any user) that
 * can read it: an advisory lock on the file itself, held on an open description of
 * its own (so no other descriptor of this process drops it), released when the mark
 * goes or the process ends. The mark is on the file, not on the path: one reached
 * through a hard link, a bind mount or a symbolic link carries it too. A save that
 * writes a new file must mark that one again (Take with the path).
 */
class TFileOpenMark
{
public:
    TFileOpenMark() = default;
    ~TFileOpenMark() { Release(); }
    TFileOpenMark(const TFileOpenMark &) = delete;
    TFileOpenMark &operator=(const TFileOpenMark &) = delete;

    /** Marks the file at APath (dropping any earlier mark); false when the file cannot
     *  be opened or the file system takes no locks (nothing is marked then). */
    bool Take(const QString &APath);
    void Release();
    bool IsHeld() const { return FFd >= 0; }
    /** The identity of the file marked (not Valid when none is). */
    TFileIdentity Identity() const { return FIdentity; }

    /** Whether any open description on this machine marks the file at APath (this
     *  process's own marks included). */
    static bool IsMarked(const QString &APath);

private:
    int FFd = -1;
    TFileIdentity FIdentity;
};
