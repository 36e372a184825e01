/*
 * Answers whether two paths are one file, whether a file still holds the bytes last seen, and
 * whether it is marked as open. Identity is the device and inode pair from stat, so links lead to
 * the same answer as their target. A stamp adds size, times and a digest, and the check reads the
 * content only when the cheaper facts leave doubt. The mark is a read lock held by an open
 * descriptor, which other processes can detect without taking a lock themselves.
 */
#include <foundation/ZvFileIdentity.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool StatPath(const QString &APath, struct stat &AInfo)
{
    if (APath.isEmpty())
        return false;
    return ::stat(QFile::encodeName(APath).constData(), &AInfo) == 0;
}

TFileIdentity IdentityOf(const struct stat &AInfo)
{
    TFileIdentity Id;
    Id.Device = static_cast<quint64>(AInfo.st_dev);
    Id.Inode = static_cast<quint64>(AInfo.st_ino);
    Id.Valid = true;
    return Id;
}

// Widened before multiplying: 2 s and 5 ns give 2000000005.
qint64 Nanoseconds(const struct timespec &ATime)
{
    return qint64(ATime.tv_sec) * 1000000000 + qint64(ATime.tv_nsec);
}

/** The whole file, locked for reading by its open description (not the process). */
struct flock WholeFile(short AType)
{
    struct flock Lock {};
    Lock.l_type = AType;
    Lock.l_whence = SEEK_SET;
    Lock.l_start = 0;
    // Length 0 reaches to the end of the file, however far it grows.
    Lock.l_len = 0;
    // The open-description lock commands require a pid of 0.
    Lock.l_pid = 0;
    return Lock;
}

} // namespace

TFileIdentity FileIdentityOf(const QString &APath)
{
    struct stat Info {};
    if (!StatPath(APath, Info))
        return {};
    return IdentityOf(Info);
}

QString ComparableFilePath(const QString &APath)
{
    if (APath.isEmpty())
        return {};
    const QFileInfo Info(APath);
    const QString Canonical = Info.canonicalFilePath();
    if (!Canonical.isEmpty())
        return Canonical;
    // Not there (yet): its folder may be, reached through a link.
    const QString Folder = QFileInfo(Info.absolutePath()).canonicalFilePath();
    // If /a/link leads to /b, a missing /a/link/new.txt becomes /b/new.txt, so both spellings
    // compare equal before the file is created.
    if (!Folder.isEmpty())
        return QDir::cleanPath(Folder + QLatin1Char('/') + Info.fileName());
    return QDir::cleanPath(Info.absoluteFilePath());
}

bool IsSameFile(const QString &A, const QString &B)
{
    if (A.isEmpty() || B.isEmpty())
        return false;
    const TFileIdentity IdA = FileIdentityOf(A);
    const TFileIdentity IdB = FileIdentityOf(B);
    // Two existing files are settled by inode, so hard links with different names count as the
    // same file.
    if (IdA.Valid && IdB.Valid)
        return IdA == IdB;
    // One exists and the other does not, so they cannot be the same; only when both are missing do
    // the paths decide.
    if (IdA.Valid != IdB.Valid)
        return false;
    return ComparableFilePath(A) == ComparableFilePath(B);
}

QByteArray FileContentDigest(const QByteArray &ABytes)
{
    unsigned char Digest[EVP_MAX_MD_SIZE];
    unsigned int Length = 0;
    // Success gives 32 raw bytes; the fallback is text made of the size and the first 64 bytes in
    // hex.
    if (EVP_Digest(ABytes.constData(), static_cast<size_t>(ABytes.size()), Digest, &Length, EVP_sha256(), nullptr) != 1)
        return QByteArray::number(ABytes.size()) + ':' + ABytes.left(64).toHex(); // never expected
    return QByteArray(reinterpret_cast<const char *>(Digest), int(Length));
}

TFileStamp TFileStamp::Of(const QString &APath, const QByteArray &ABytes)
{
    TFileStamp Stamp;
    struct stat Info {};
    if (!StatPath(APath, Info))
        return Stamp;
    Stamp.Identity = IdentityOf(Info);
    Stamp.Size = static_cast<qint64>(Info.st_size);
    Stamp.ModifiedNs = Nanoseconds(Info.st_mtim);
    Stamp.ChangedNs = Nanoseconds(Info.st_ctim);
    // The digest is of the bytes the caller passed, while the size and times come from the file as
    // it stands now.
    Stamp.Digest = FileContentDigest(ABytes);
    return Stamp;
}

TFileStampCheck CheckFileStamp(const QString &APath, const TFileStamp &AStamp)
{
    if (AStamp.IsEmpty())
        return TFileStampCheck::Unchanged;
    struct stat Info {};
    if (!StatPath(APath, Info))
        return TFileStampCheck::Missing;
    // The change time is compared too, because a program can set the modification time back but
    // not this one so simply.
    if (IdentityOf(Info) == AStamp.Identity && static_cast<qint64>(Info.st_size) == AStamp.Size
        && Nanoseconds(Info.st_mtim) == AStamp.ModifiedNs && Nanoseconds(Info.st_ctim) == AStamp.ChangedNs)
        return TFileStampCheck::Unchanged;
    // A different size proves different content without reading.
    if (static_cast<qint64>(Info.st_size) != AStamp.Size)
        return TFileStampCheck::Changed;
    // Same size but another time or inode: a touched file, or one replaced by an identical copy,
    // still counts as unchanged if the digest agrees.
    QFile File(APath);
    if (!File.open(QIODevice::ReadOnly))
        return TFileStampCheck::Changed; // what cannot be read cannot be known to be ours
    const QByteArray Bytes = File.readAll();
    // readAll() returns whatever it got before an error, so the bytes alone do not show a failure.
    if (File.error() != QFileDevice::NoError)
        return TFileStampCheck::Changed;
    return FileContentDigest(Bytes) == AStamp.Digest ? TFileStampCheck::Unchanged : TFileStampCheck::Changed;
}

// ---- TFileOpenMark ----------------------------------------------------------

bool TFileOpenMark::Take(const QString &APath)
{
    // The old mark goes first, so a failed call leaves no mark at all.
    Release();
    if (APath.isEmpty())
        return false;
    // O_NONBLOCK keeps the open from waiting on a pipe with no writer; such a file is then turned
    // down by the regular-file test.
    const int Fd = ::open(QFile::encodeName(APath).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (Fd < 0)
        return false;
    struct stat Info {};
    struct flock Lock = WholeFile(F_RDLCK);
    // Type and identity are taken from the descriptor, not the path, so they describe the very
    // file that gets locked even if the path is replaced meanwhile. Read locks share, so several
    // marks can stand on one file.
    if (::fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode) || ::fcntl(Fd, F_OFD_SETLK, &Lock) != 0) {
        ::close(Fd);
        return false;
    }
    FFd = Fd;
    FIdentity = IdentityOf(Info);
    return true;
}

void TFileOpenMark::Release()
{
    if (FFd >= 0)
        ::close(FFd); // the lock goes with its open description
    FFd = -1;
    FIdentity = {};
}

bool TFileOpenMark::IsMarked(const QString &APath)
{
    if (APath.isEmpty())
        return false;
    const int Fd = ::open(QFile::encodeName(APath).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (Fd < 0)
        return false;
    // Would a writer's lock be refused? Asked without taking any lock.
    struct flock Lock = WholeFile(F_WRLCK);
    // The kernel sets the type to F_UNLCK when nothing conflicts. This descriptor has its own open
    // description, so a mark held by this same process is seen too, and closing it leaves that
    // mark in place.
    const bool Marked = ::fcntl(Fd, F_OFD_GETLK, &Lock) == 0 && Lock.l_type != F_UNLCK;
    ::close(Fd);
    return Marked;
}
