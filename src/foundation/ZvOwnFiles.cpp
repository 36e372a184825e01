/*
 * Replaces files whole through a temporary beside the target, recognises such temporaries left
 * behind, and turns a file's identity into text and back. A temporary's name is made from the
 * target's name and a digest of the first bytes to be written, so the test for one of ours needs
 * only the name and the file's own head. The replacing write relies on that same test to clear a
 * leftover standing in its way. Its order matters: permissions, bytes, sync, name, close, and the
 * rename last, so that the target's path is not touched before the new content is complete. System
 * errors there end in an exception carrying the error number.
 */
#include <foundation/ZvOwnFiles.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

/** The part of the bytes the digest of a temporary's name covers. */
constexpr qint64 ZvOwnHeadSize = 64 * 1024;
// The mark and the digit count below are part of names already on disk: change either and
// temporaries left by earlier runs are no longer recognised.
const char *const ZvOwnMark = ".zvsave-";
constexpr int ZvOwnDigits = 16;

// Keeps 16 of the 64 hex digits. They are lower case, which the pattern in ZvIsOwnTemporary
// depends on.
QString ZvHeadDigest(const QByteArray &AHead)
{
    return QString::fromLatin1(QCryptographicHash::hash(AHead, QCryptographicHash::Sha256).toHex().left(ZvOwnDigits));
}

/** The temporary's name before its digest: a long target name is shortened so that the
 *  whole name still fits a file name of the system (255 bytes). */
QString ZvOwnPrefix(const QString &ATargetName)
{
    // One dot, 8 characters of mark and 16 digits make 25, which leaves 230 bytes for the target's
    // name. The loop measures encoded bytes, not characters, and drops a surrogate pair whole so
    // that no half character remains.
    const int fixed = 1 + int(std::strlen(ZvOwnMark)) + ZvOwnDigits;
    QString name = ATargetName;
    while (!name.isEmpty() && QFile::encodeName(name).size() + fixed > NAME_MAX)
        name.chop(name.size() >= 2 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    return QLatin1Char('.') + name + QLatin1String(ZvOwnMark);
}

/** The link a path names in the end (as a save keeps the link and writes its target). */
QString ZvFinalTarget(const QString &APath)
{
    QFileInfo info(APath);
    // The bound ends the walk when links form a circle.
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth) {
        const QString next = info.symLinkTarget();
        if (next.isEmpty())
            break;
        info.setFile(next);
    }
    return info.absoluteFilePath();
}

QString ZvErrorText(int AErrno, const QString &APath)
{
    return QString::fromLocal8Bit(std::strerror(AErrno)) + QLatin1Char(' ') + APath;
}

[[noreturn]] void ZvFailWrite(int AErrno, const QString &APath)
{
    throw EZvFileWriteError(ZvErrorText(AErrno, APath), APath, AErrno);
}

// A single write may take only part of the data, so this goes on from where the last one stopped.
// On false, errno holds the reason.
bool ZvWriteAll(int AFd, const char *AData, qint64 ASize)
{
    while (ASize > 0) {
        const ssize_t n = ::write(AFd, AData, size_t(ASize));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            // A write that returns 0 sets no errno, and the caller reports errno.
            errno = ENOSPC;
            return false;
        }
        AData += n;
        ASize -= n;
    }
    return true;
}

} // namespace

QString TZvFileIdentity::ToString() const
{
    // An unknown birth is still written, as in 2049:1234:0, because FromString insists on three
    // parts.
    return IsValid() ? QString::number(Device) + QLatin1Char(':') + QString::number(Inode) + QLatin1Char(':') +
                           QString::number(Birth)
                     : QString();
}

TZvFileIdentity TZvFileIdentity::FromString(const QString &AText)
{
    const QStringList parts = AText.trimmed().split(QLatin1Char(':'));
    TZvFileIdentity id;
    if (parts.size() != 3)
        return id;
    bool okDevice = false, okInode = false, okBirth = false;
    const quint64 device = parts[0].toULongLong(&okDevice);
    const quint64 inode = parts[1].toULongLong(&okInode);
    const qint64 birth = parts[2].toLongLong(&okBirth);
    // The fields are set together or not at all, so a text with one bad number gives an invalid
    // identity instead of a half-filled one.
    if (okDevice && okInode && okBirth) {
        id.Device = device;
        id.Inode = inode;
        id.Birth = birth;
    }
    return id;
}

TZvFileIdentity TZvFileIdentity::Of(const QString &APath)
{
    TZvFileIdentity id;
    if (APath.isEmpty())
        return id;
    struct statx st;
    if (::statx(AT_FDCWD, QFile::encodeName(APath).constData(), 0, STATX_INO | STATX_BTIME, &st) == 0) {
        id.Device = quint64(makedev(st.stx_dev_major, st.stx_dev_minor)); // as stat's st_dev
        id.Inode = st.stx_ino;
        // The mask tells whether the file system supplied a birth time. Without it Birth stays 0,
        // which the comparison takes as unknown.
        if (st.stx_mask & STATX_BTIME)
            id.Birth = qint64(st.stx_btime.tv_sec) * 1000000000 + st.stx_btime.tv_nsec;
        return id;
    }
    // Reached when statx fails for whatever reason; plain stat gives the same device and inode,
    // but no birth time.
    struct stat plain;
    if (::stat(QFile::encodeName(APath).constData(), &plain) != 0)
        return id;
    id.Device = quint64(plain.st_dev);
    id.Inode = quint64(plain.st_ino);
    return id;
}

QString ZvOwnTemporaryName(const QString &ATarget, const QByteArray &ABytes)
{
    const QFileInfo target(ATarget);
    return target.absoluteDir().filePath(ZvOwnPrefix(target.fileName()) + ZvHeadDigest(ABytes.left(ZvOwnHeadSize)));
}

bool ZvIsOwnTemporary(const QString &AFile, const QString &ATarget)
{
    const QFileInfo file(AFile);
    const QString name = file.fileName();
    if (!ATarget.isEmpty()) {
        const QString prefix = ZvOwnPrefix(QFileInfo(ATarget).fileName());
        // The exact length leaves room for the 16 digits alone after the prefix; the pattern below
        // then checks that they are hex.
        if (!name.startsWith(prefix) || name.size() != prefix.size() + ZvOwnDigits)
            return false;
    }
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("\\..+") + QRegularExpression::escape(QLatin1String(ZvOwnMark)) +
        QStringLiteral("([0-9a-f]{%1})").arg(ZvOwnDigits)));
    const QRegularExpressionMatch match = pattern.match(name);
    // isFile follows links, so a link to a regular file has to be ruled out separately.
    if (!match.hasMatch() || file.isSymLink() || !file.isFile())
        return false;
    QFile f(AFile);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // For a 100 KiB content, a temporary cut off at 40 KiB gives another digest and is not taken
    // as ours, while one cut off at 70 KiB still fits.
    return ZvHeadDigest(f.read(ZvOwnHeadSize)) == match.captured(1);
}

// Hidden files are listed because the names begin with a dot. The prefix test comes first, so the
// heads of unrelated files are not read.
QStringList ZvOwnTemporariesOf(const QString &ATarget)
{
    const QFileInfo target(ATarget);
    const QString prefix = ZvOwnPrefix(target.fileName());
    QStringList out;
    // No name filter: its wildcards would read "[" or "*" in the target's name.
    for (const QFileInfo &f : target.absoluteDir().entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (f.fileName().startsWith(prefix) && ZvIsOwnTemporary(f.absoluteFilePath(), ATarget))
            out << f.absoluteFilePath();
    return out;
}

void ZvReplaceFile(const QString &ATarget, const QByteArray &ABytes, const TZvWriteProgress &AProgress)
{
    const QString target = ZvFinalTarget(ATarget);
    const QByteArray targetName = QFile::encodeName(target);
    struct stat old;
    const bool existed = ::stat(targetName.constData(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode))
        ZvFailWrite(EISDIR, target);
    // A file its owner made read-only stays as it is, as a plain write to it would.
    if (existed && ::access(targetName.constData(), W_OK) != 0)
        ZvFailWrite(errno ? errno : EACCES, target);
    // The folder is that of the final target, not of the link, because a rename works only within
    // one file system.
    const QString folder = QFileInfo(target).absolutePath();
    const QString temporary = ZvOwnTemporaryName(target, ABytes);
    const QByteArray temporaryName = QFile::encodeName(temporary);

    // Written unnamed where the system allows it: a process killed while writing leaves
    // nothing; the name comes only once everything is written.
    bool unnamed = true;
    int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        unnamed = false;
        for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
            fd = ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            // Left by an earlier write of the same bytes that was stopped: ours, so it goes.
            if (fd < 0 && errno == EEXIST && attempt == 0 && ZvIsOwnTemporary(temporary, target))
                ::unlink(temporaryName.constData());
            else if (fd < 0)
                break;
        }
        if (fd < 0)
            ZvFailWrite(errno, target);
    }
    // Takes the error number by value, since close and unlink may overwrite errno. It sees unnamed
    // by reference, so it removes the temporary only once that has a name.
    const auto fail = [&](int AErrno) {
        ::close(fd);
        if (!unnamed)
            ::unlink(temporaryName.constData());
        ZvFailWrite(AErrno, target);
    };
    // The mask drops the file type bits, so 0100644 becomes 0644. Set on the descriptor, the mode
    // is not narrowed by the umask as the one given to open is.
    if (existed)
        ::fchmod(fd, old.st_mode & 07777);
    constexpr qint64 piece = 1024 * 1024;
    const qint64 total = ABytes.size();
    // 2.5 MiB goes out in three pieces, with progress told after the first two; the last call
    // comes after the sync. Empty content skips the loop and still gets that last call.
    for (qint64 done = 0; done < total;) {
        const qint64 size = qMin(piece, total - done);
        errno = 0;
        if (!ZvWriteAll(fd, ABytes.constData() + done, size))
            fail(errno ? errno : EIO);
        done += size;
        if (AProgress && done < total)
            AProgress(done, total);
    }
    // A system that writes late says so here or at the close; one that cannot sync says
    // nothing worth stopping for.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
        fail(errno);
    if (AProgress)
        AProgress(total, total);
    if (unnamed) {
        // An unnamed file has no path to link from, so its entry under /proc is followed to it.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        int linked = -1;
        // linkat does not overwrite an existing name, so a leftover of ours is removed and the
        // link tried once more; another's file stays and the write fails.
        for (int attempt = 0; attempt < 2 && linked != 0; ++attempt) {
            linked = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, temporaryName.constData(), AT_SYMLINK_FOLLOW);
            if (linked != 0 && errno == EEXIST && attempt == 0 && ZvIsOwnTemporary(temporary, target))
                ::unlink(temporaryName.constData());
            else if (linked != 0)
                break;
        }
        if (linked != 0)
            fail(errno);
        unnamed = false; // named from here on: a failure removes it
    }
    // On Linux the descriptor is gone even when close reports EINTR, so that is no failure. The
    // fail helper is not used from here on, as it would close the descriptor a second time.
    if (::close(fd) != 0 && errno != EINTR) {
        const int error = errno;
        ::unlink(temporaryName.constData());
        ZvFailWrite(error, target);
    }
    // The rename swaps the files in one step: whoever opens the target finds the old content or
    // the new, not a mixture.
    if (::rename(temporaryName.constData(), targetName.constData()) != 0) {
        const int error = errno;
        ::unlink(temporaryName.constData());
        ZvFailWrite(error, target);
    }
}
