/*
 * Collects helpers for random codes, file and folder work, MD5 digests, opening files and web
 * addresses, converting values to and from text, and deferred calls. Most functions stand alone,
 * but the folder routines build on ForceDirectoriesEx, DeleteFileForce and the two listing
 * helpers. The shared state is a pair of replaceable handlers guarded by g_hookMutex, which are
 * copied under the lock and called outside it. Procedures posted to the event loop run through
 * RunGuarded, so what they throw ends in HandleDeferredException.
 */
#include "HalvikSystemUtils.h"

#include "HalvikError.h"
#include "UURLHelper.h"
#include "UZorvDataDirs.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>
#include <QtDebug>

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <memory>
#include <cstdio>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890";
// RandomString indexes the alphabet with six-bit values and drops those from this size upwards, so
// the alphabet can grow to 64 characters at most without changing that draw.
constexpr int kAlphabetSize = 62;
static_assert(sizeof(kAlphabet) == kAlphabetSize + 1);

// Deep enough for any real folder tree, shallow enough to stop a runaway walk
// on a path whose root does not exist.
constexpr int kMaxMissingLevels = 100;

// Guards both handlers below. It is held only while one is copied or exchanged, so a handler may
// itself install another without a deadlock.
QMutex g_hookMutex;
TShellOpenHandler g_shellHandler;
TDeferredExceptionHandler g_deferredHandler;

bool DefaultShellOpen(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool ShellOpen(const QUrl &url)
{
    TShellOpenHandler h;
    {
        QMutexLocker lock(&g_hookMutex);
        h = g_shellHandler;
    }
    return h ? h(url) : DefaultShellOpen(url);
}

QString HexDigest(QCryptographicHash &hash)
{
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

void MakeWritable(const QString &fileName)
{
    // Adds owner access to the permissions already there. The result is not checked; callers learn
    // of a problem from the file operation itself.
    QFile::setPermissions(fileName, QFile::permissions(fileName) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
}

void RaiseFileError(const QString &what, const QString &path, const QString &detail)
{
    throw EZvException(QStringLiteral("%1 \"%2\": %3").arg(what, QDir::toNativeSeparators(path), detail));
}

QStringList EntriesOf(const QString &dir, QDir::Filters filters)
{
    QDir d(dir);
    // Hidden and system entries are listed too; without them a folder could look emptied and still
    // refuse to be removed. The names come back joined to dir.
    QStringList names = d.entryList(filters | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (QString &n : names)
        n = d.filePath(n);
    return names;
}

QStringList FilesIn(const QString &dir) { return EntriesOf(dir, QDir::Files); }
// Links to folders are not followed, so a tree walk never leaves its tree.
QStringList SubDirsIn(const QString &dir)
{
    QStringList out;
    for (const QString &p : EntriesOf(dir, QDir::Dirs))
        if (!QFileInfo(p).isSymLink())
            out << p;
    return out;
}

void DeleteOldFilesIn(const QString &dir, int days, const std::function<bool(const QString &)> &filter,
                      const QDateTime &now)
{
    if (!QFileInfo(dir).isDir())
        return;
    for (const QString &file : FilesIn(dir)) {
        const QFileInfo fi(file);
        QDateTime created = fi.birthTime();
        // Not every file system records a creation time, so the time of the last metadata change
        // stands in for it.
        if (!created.isValid())
            created = fi.metadataChangeTime();
        // Whole days, rounded down: a file 47 hours old has 169200 / 86400 = 1 day, so it goes
        // with days = 1 but stays with days = 2.
        const qint64 age = created.secsTo(now) / 86400;
        if (age >= days && (!filter || filter(file)))
            DeleteFileForce(file, true);
    }
    // Subfolders are emptied before they are tested, so a chain of folders that held only old
    // files disappears from the inside out. Folders that were empty from the start go too,
    // whatever their age, but the folder the walk began with stays.
    for (const QString &sub : SubDirsIn(dir)) {
        DeleteOldFilesIn(sub, days, filter, now);
        if (QDir(sub).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            DeleteDirectory(sub, true, true);
    }
}

// ---- pattern formatting ----

struct TFloatPattern {
    // Literal text before and after the number, with the quotes already removed.
    QString prefix, suffix;
    int intZeros = 0;     // '0' placeholders before the point
    int intPlaces = 0;    // all placeholders before the point
    int fracZeros = 0;    // '0' placeholders after the point, up to the last one
    int fracPlaces = 0;   // all placeholders after the point
    bool hasPoint = false;
    bool grouping = false;
    bool scientific = false;
    bool expPlus = false;
    // Least number of exponent digits; a longer exponent is shown in full.
    int expDigits = 0;
    QChar expChar = QLatin1Char('E');
};

// Splits at semicolons outside quotes. The quotes stay in the pieces because ParsePattern still
// needs them to recognise literal text. There is at least one piece, even for an empty format, so
// a caller may take the first without a test.
QStringList SplitSections(const QString &format)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

// One pass over the section: text before the first placeholder becomes the prefix, and the first
// unquoted character without a special meaning after a placeholder starts the suffix, in which
// placeholders are plain text. For example, "$#,##0.0# kg" gives prefix "$", grouping, one
// required integer digit, two fraction places of which one is required, and suffix " kg".
TFloatPattern ParsePattern(const QString &section)
{
    TFloatPattern p;
    bool seenDigit = false, inSuffix = false;
    QString *lit = &p.prefix;
    int lastFracZero = 0;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = section.indexOf(c, i + 1);
            const QString text = section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1);
            *lit += text;
            // A quote that is never closed takes the rest of the section as literal text.
            i = end < 0 ? section.size() : end;
            continue;
        }
        if (!inSuffix && (c == QLatin1Char('0') || c == QLatin1Char('#'))) {
            seenDigit = true;
            if (p.hasPoint) {
                ++p.fracPlaces;
                // The position of the last '0' counts, not the number of them: in "0.#0" the '#'
                // stands before a '0', so both fraction digits are required.
                if (c == QLatin1Char('0'))
                    lastFracZero = p.fracPlaces;
            } else {
                ++p.intPlaces;
                if (c == QLatin1Char('0'))
                    ++p.intZeros;
            }
            continue;
        }
        if (!inSuffix && c == QLatin1Char('.') && !p.hasPoint) {
            p.hasPoint = true;
            continue;
        }
        if (!inSuffix && c == QLatin1Char(',')) {
            p.grouping = true;
            continue;
        }
        // An E starts an exponent only after a placeholder and directly before a plus or minus
        // sign; otherwise it is literal text.
        if (!inSuffix && seenDigit && (c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < section.size()
            && (section[i + 1] == QLatin1Char('+') || section[i + 1] == QLatin1Char('-'))) {
            p.scientific = true;
            p.expChar = c;
            p.expPlus = section[i + 1] == QLatin1Char('+');
            i += 2;
            while (i < section.size() && section[i] == QLatin1Char('0')) {
                ++p.expDigits;
                ++i;
            }
            // The loop above stops one past the last exponent zero, and the step back makes up for
            // the increment of the outer loop.
            --i;
            inSuffix = true;
            lit = &p.suffix;
            continue;
        }
        if (seenDigit && !inSuffix) {
            inSuffix = true;
            lit = &p.suffix;
        }
        *lit += c;
    }
    p.fracZeros = lastFracZero;
    return p;
}

QString GroupThousands(const QString &digits)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        // A comma goes before a digit when the count of digits left, itself included, is a
        // multiple of three: in "1234567" that is at positions 1 and 4, giving "1,234,567".
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

// Formats a non-negative value; returns the digits with the point.
QString FormatAbs(const TFloatPattern &p, long double value)
{
    char buf[128];
    QString intPart, fracPart, expPart;
    if (p.scientific) {
        const int prec = p.fracPlaces;
        // Scientific form has one digit before the point, however many integer placeholders the
        // pattern has: 12345 with "0.00E+00" gives "1.23E+04".
        std::snprintf(buf, sizeof buf, "%.*LE", prec, value);
        const QString s = QString::fromLatin1(buf);
        const int e = s.indexOf(QLatin1Char('E'));
        const QString mant = s.left(e);
        const int exp = s.mid(e + 1).toInt();
        const int dot = mant.indexOf(QLatin1Char('.'));
        intPart = dot < 0 ? mant : mant.left(dot);
        fracPart = dot < 0 ? QString() : mant.mid(dot + 1);
        // The exponent is rebuilt from its number because printf writes at least two digits, while
        // the pattern may ask for one: "0.00E+0" shows "1.23E+4".
        QString ed = QString::number(std::abs(exp)).rightJustified(p.expDigits, QLatin1Char('0'));
        expPart = QString(p.expChar) + (exp < 0 ? QStringLiteral("-") : (p.expPlus ? QStringLiteral("+") : QString())) + ed;
    } else {
        std::snprintf(buf, sizeof buf, "%.*Lf", p.fracPlaces, value);
        const QString s = QString::fromLatin1(buf);
        const int dot = s.indexOf(QLatin1Char('.'));
        intPart = dot < 0 ? s : s.left(dot);
        fracPart = dot < 0 ? QString() : s.mid(dot + 1);
    }
    // Optional fraction digits ('#') are dropped when they are trailing zeros.
    while (fracPart.size() > p.fracZeros && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    // An integer part of zero shows only as many digits as '0' placeholders ask.
    if (intPart == QLatin1String("0") && p.intZeros == 0)
        intPart.clear();
    // Padding comes before grouping so that the added zeros are grouped as well: 12 with "0,000"
    // becomes "0012" and then "0,012".
    if (intPart.size() < p.intZeros)
        intPart = intPart.rightJustified(p.intZeros, QLatin1Char('0'));
    if (p.grouping)
        intPart = GroupThousands(intPart);
    QString out = intPart;
    if (!fracPart.isEmpty())
        out += QLatin1Char('.') + fracPart;
    return out + expPart;
}

// Characters that URLEncodeSafe leaves as they are. Percent and plus must stay out of this set,
// because URLDecodeSafe gives both a meaning of their own.
bool IsUnreserved(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'!' || c == u'$'
        || c == u'\'' || c == u'(' || c == u')' || c == u'*' || c == u'-' || c == u'.' || c == u'_' || c == u'@';
}

int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

QStringList ParseTuple(const QString &text, int count)
{
    const QString t = text.trimmed();
    if (t.size() < 2)
        throw EConvertError(QStringLiteral("'%1' is not a valid value").arg(text));
    // The first and last characters are dropped whatever they are, and the parts keep their
    // spaces, which the number parsers have to deal with.
    const QStringList parts = t.mid(1, t.size() - 2).split(QLatin1Char(','));
    if (parts.size() != count)
        throw EConvertError(QStringLiteral("'%1' is not a valid value").arg(text));
    return parts;
}

int StrictInt(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text.trimmed()));
    return v;
}

/** A number no double holds is refused as text that is no number is. */
double StrictFloat(const QString &text)
{
    if (auto v = TryStrToDoubleInv(text))
        return *v;
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text.trimmed()));
}

// Keeps exceptions of a deferred procedure out of the Qt event loop, which is not made to pass
// them on. An empty procedure is simply skipped.
void RunGuarded(const TProc &proc)
{
    try {
        if (proc)
            proc();
    } catch (...) {
        HandleDeferredException(std::current_exception());
    }
}

} // namespace

// ---- Random strings -------------------------------------------------------

QString RandomString(int count)
{
    if (count <= 0)
        return QString();
    // Six bits of a 64-bit draw per character, values past the alphabet
    // dropped (no bias): one call to the system generator usually serves a
    // whole code, and a project tree draws one per node.
    QString s(count, Qt::Uninitialized);
    QChar *out = s.data();
    QRandomGenerator *gen = QRandomGenerator::system();
    int filled = 0;
    while (filled < count) {
        quint64 bits = gen->generate64();
        // Ten chunks use 60 of the 64 bits. Dropped values leave a gap in the draw, not in the
        // text, since filled advances only when a character is written.
        for (int chunk = 0; chunk < 10 && filled < count; ++chunk, bits >>= 6) {
            const int v = int(bits & 63);
            if (v < kAlphabetSize)
                out[filled++] = QLatin1Char(kAlphabet[v]);
        }
    }
    return s;
}

// Draws until the result differs from the previous text. With a count of zero or less the draw is
// an empty string each time, and the count test stops an empty previous text from looping forever.
QString RandomStringOtherThan(const QString &previous, int count)
{
    QString s;
    do {
        s = RandomString(count);
    } while (s == previous && count > 0);
    return s;
}

// ---- Files and folders ----------------------------------------------------

QString GetDocumentsDir()
{
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        docs = QDir::homePath();
    return docs;
}

// An absolute name keeps its place and is only cleaned of parts such as "..".
QString ExpandFileNameInDocuments(const QString &fileName)
{
    // Resolved against Documents without touching the process-wide current
    // folder, which other threads may rely on.
    return QDir::cleanPath(QDir(GetDocumentsDir()).absoluteFilePath(fileName));
}

void ForceDirectoriesEx(const QString &dir)
{
    if (!dir.isEmpty() && QFileInfo(dir).isDir())
        return;
    if (dir.trimmed().isEmpty())
        throw EDirPathError(QStringLiteral("Dir is Invalid."));
    QString path = ExpandFileNameInDocuments(dir);
    QStringList missing;
    // Climbs from the wanted folder to the nearest path that exists and collects the missing ones
    // outermost first. With only /a present, /a/b/c yields /a/b and then /a/b/c, the order in
    // which they are created.
    while (!QFileInfo::exists(path)) {
        missing.prepend(path);
        if (missing.size() >= kMaxMissingLevels)
            throw EDirPathError(QStringLiteral("Dir is Invalid."));
        const int cut = path.lastIndexOf(QLatin1Char('/'));
        // No slash, or only the leading one, is left, so there is no parent to climb to.
        if (cut <= 0)
            break;
        path = path.left(cut);
    }
    for (const QString &m : std::as_const(missing)) {
        if (!QDir().mkpath(m))
            throw EDirPathError(QStringLiteral("Cannot create folder \"%1\".").arg(QDir::toNativeSeparators(m)));
    }
    // The climb stops at anything that exists, a plain file included, so the result must still
    // prove to be a folder.
    if (!QFileInfo(ExpandFileNameInDocuments(dir)).isDir())
        throw EDirPathError(QStringLiteral("Cannot create folder \"%1\".").arg(QDir::toNativeSeparators(dir)));
}

void ForceFileDirectory(const QString &fileName)
{
    const QString folder = QFileInfo(ExpandFileNameInDocuments(fileName)).path();
    ForceDirectoriesEx(folder);
}

void DeleteFileForce(const QString &fileName, bool raiseErrors)
{
    try {
        const QFileInfo fi(fileName);
        // A file that is already gone counts as deleted. The link test is needed because exists()
        // follows links and is false for one whose target is missing.
        if (!fi.exists() && !fi.isSymLink())
            return;
        MakeWritable(fileName);
        QFile f(fileName);
        if (!f.remove())
            RaiseFileError(QStringLiteral("Cannot delete file"), fileName, f.errorString());
    } catch (...) {
        // With raiseErrors off, the caller gets no sign that the file is still there.
        if (raiseErrors)
            throw;
    }
}

bool CommitSaveFile(QSaveFile &file)
{
    // Not committed, the temporary file is removed when the QSaveFile goes away.
    return file.flush() && file.commit();
}

void CopyFileForce(const QString &source, const QString &target)
{
    if (source == target)
        return;
    if (!QFileInfo::exists(source))
        throw EFileNotFoundError(QStringLiteral("File not found: \"%1\"").arg(QDir::toNativeSeparators(source)));
    // QFile::copy refuses to overwrite, so the old target has to go first. A dangling link
    // occupies the name too, though exists() denies it.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        DeleteFileForce(target, true);
    ForceFileDirectory(target);
    QFile in(source);
    if (!in.copy(target))
        RaiseFileError(QStringLiteral("Cannot copy file to"), target, in.errorString());
    // The copy takes over the permissions of its source, so a read-only source would otherwise
    // leave a read-only copy.
    MakeWritable(target);
}

// Merges into an existing target: files of the same name are replaced and others stay. Links to
// folders are left out, because SubDirsIn skips them.
void CopyDirectory(const QString &source, const QString &target)
{
    ForceDirectoriesEx(target);
    const QDir t(target);
    for (const QString &file : FilesIn(source))
        CopyFileForce(file, t.filePath(QFileInfo(file).fileName()));
    for (const QString &sub : SubDirsIn(source))
        CopyDirectory(sub, t.filePath(QFileInfo(sub).fileName()));
}

void DeleteDirectory(const QString &dir, bool recursive, bool deleteSelf)
{
    const QFileInfo info(dir);
    if (!info.isDir())
        return;
    for (const QString &file : FilesIn(dir))
        DeleteFileForce(file, true);
    if (recursive) {
        // Uses the unfiltered listing and not SubDirsIn, since a folder link left behind would
        // make the final rmdir fail.
        for (const QString &sub : EntriesOf(dir, QDir::Dirs)) {
            // A link to a folder is removed as a link; its target is not ours.
            if (QFileInfo(sub).isSymLink())
                DeleteFileForce(sub, true);
            else
                DeleteDirectory(sub, true, true);
        }
    }
    // rmdir removes only empty folders, so this comes last. Without recursive, a folder that still
    // has subfolders raises here.
    if (deleteSelf && QFileInfo(dir).isDir()) {
        QDir parent = QFileInfo(dir).absoluteDir();
        if (!parent.rmdir(QFileInfo(dir).fileName()))
            RaiseFileError(QStringLiteral("Cannot remove folder"), dir, QStringLiteral("not empty or not accessible"));
    }
}

void DeleteOldFiles(const QString &dir, int days, const std::function<bool(const QString &)> &filter)
{
    DeleteOldFilesIn(dir, days, filter, QDateTime::currentDateTime());
}

qint64 GetFileByteSize(const QString &fileName)
{
    const QFileInfo fi(fileName);
    return fi.isFile() ? fi.size() : 0;
}

qint64 GetDirectorySize(const QString &dir, bool recursive)
{
    try {
        if (!QFileInfo(dir).isDir())
            return 0;
        qint64 total = 0;
        for (const QString &file : FilesIn(dir))
            total += GetFileByteSize(file);
        // Each nested call catches its own errors, so a subfolder that fails adds 0 and the rest
        // of the total stands.
        if (recursive)
            for (const QString &sub : SubDirsIn(dir))
                total += GetDirectorySize(sub, true);
        return total;
    } catch (...) {
        return 0;
    }
}

// The suffix is matched against the end of the file name without regard to case, so it may be more
// than an extension: "_old.txt" works too. An empty suffix takes every file directly in the
// folder; subfolders are not searched.
QStringList GetFilesBySuffix(const QString &dir, const QString &suffix)
{
    QStringList out;
    if (!QFileInfo(dir).isDir())
        return out;
    for (const QString &file : FilesIn(dir))
        if (suffix.isEmpty() || QFileInfo(file).fileName().endsWith(suffix, Qt::CaseInsensitive))
            out << QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    return out;
}

int GetFileErrorKind(int errorNumber)
{
    switch (errorNumber) {
    case EACCES:
    case EPERM:
    case EROFS:
        return fekAccessDenied;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
        return fekSharingViolation;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
        return fekDiskFull;
    case ENOMEM:
        return fekOutOfMemory;
    default:
        return fekOther;
    }
}

int GetFileErrorKind()
{
    // Must be called right after the failed operation, because a later library call may overwrite
    // errno.
    return GetFileErrorKind(errno);
}

// ---- Digests --------------------------------------------------------------

QString GetFileMD5(const QString &fileName)
{
    QFile f(fileName);
    if (!f.exists())
        throw EFileNotFoundError(QStringLiteral("File not found: \"%1\"").arg(QDir::toNativeSeparators(fileName)));
    // Unbuffered because the loop below reads blocks of 1 MiB itself; a second buffer in QFile
    // would bring nothing.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw EHalvikError(QStringLiteral("Cannot read \"%1\": %2").arg(QDir::toNativeSeparators(fileName), f.errorString()));
    // Installers run to hundreds of megabytes: read in large blocks (never the whole
    // file) into the crypto library's digest, as fast as a plain digest of the file.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // The context is held by a smart pointer, so the throws from here on release it as well.
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1)
        throw EHalvikError(QStringLiteral("MD5 is not available."));
    QByteArray block(1 << 20, Qt::Uninitialized);
    qint64 n = 0;
    while ((n = f.read(block.data(), block.size())) > 0)
        EVP_DigestUpdate(ctx.get(), block.constData(), static_cast<size_t>(n));
    // The loop ends on 0 at the end of the file and on -1 after a read error; without this test a
    // partly read file would get a digest that looks valid.
    if (n < 0)
        throw EHalvikError(QStringLiteral("Cannot read \"%1\": %2").arg(QDir::toNativeSeparators(fileName), f.errorString()));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx.get(), digest, &length);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex().toUpper());
}

QString CopyFileToTempByMD5(const QString &fileName, QString *AError)
{
    try {
        const QString suffix = QFileInfo(fileName).suffix();
        QDir().mkpath(GetAppTempDir());
        // The name is made from the content, so copying the same content with the same suffix
        // again arrives at the same path.
        const QString target = QDir(GetAppTempDir())
                                   .filePath(GetFileMD5(fileName) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
        // QFile::copy fails when the target exists, so a copy from an earlier call is removed
        // first.
        QFile::remove(target);
        QFile source(fileName);
        if (!source.copy(target))
            throw EHalvikError(QStringLiteral("Cannot copy \"%1\": %2").arg(QDir::toNativeSeparators(fileName), source.errorString()));
        return target;
    } catch (const EHalvikError &e) {
        // Only EHalvikError turns into an empty result with its message in AError; other
        // exceptions pass to the caller.
        if (AError)
            *AError = e.Message();
        return QString();
    }
}

QString GetStreamMD5(QIODevice *stream)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (stream) {
        // Rewinds first so that a seekable stream is hashed whole, wherever the caller left it. A
        // null stream gives the digest of no data.
        stream->seek(0);
        hash.addData(stream);
    }
    return HexDigest(hash);
}

QString GetStringMD5(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    // Each UTF-16 unit above 127 is hashed as one question mark, so a character stored as a
    // surrogate pair counts as two. Another mapping would change the digest of every text with
    // such characters.
    for (QChar c : text)
        bytes.append(c.unicode() < 128 ? static_cast<char>(c.unicode()) : '?');
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(bytes);
    return HexDigest(hash);
}

// ---- Shell ----------------------------------------------------------------

TShellOpenHandler SetShellOpenHandler(TShellOpenHandler handler)
{
    QMutexLocker lock(&g_hookMutex);
    // Returns the handler in place before, so a caller can restore it later. An empty handler
    // brings back the desktop's own way of opening addresses.
    return std::exchange(g_shellHandler, std::move(handler));
}

bool IsWebAddress(const QString &url)
{
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    // The host is required, so an address with only a scheme and a path is refused even when QUrl
    // can parse it.
    return u.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !u.host().isEmpty();
}

bool ShellOpenFile(const QString &path)
{
    if (path.trimmed().isEmpty())
        return false;
    if (IsWebAddress(path))
        return ShellOpen(QUrl(path.trimmed()));
    // Anything else must be a local file or folder; other schemes (file:, custom
    // handlers) could start programs and are not passed on.
    const QFileInfo fi(path);
    if (!fi.exists())
        return false;
    return ShellOpen(QUrl::fromLocalFile(fi.absoluteFilePath()));
}

bool ShowInExplorer(const QString &path)
{
    const QFileInfo fi(path);
    // For a file the folder around it is opened; a folder or a web address goes through the checks
    // of ShellOpenFile.
    if (fi.isFile())
        return ShellOpen(QUrl::fromLocalFile(fi.absolutePath()));
    return ShellOpenFile(path);
}

bool OpenURL(const QString &url, bool maximized)
{
    Q_UNUSED(maximized);
    if (!IsWebAddress(url))
        return false;
    return ShellOpen(QUrl(TURLHelper::ForBrowser(url.trimmed())));
}

bool RunProgram(const QString &program, const QStringList &arguments, bool visible)
{
    Q_UNUSED(visible);
    if (program.isEmpty())
        return false;
    // The arguments go as a list, with no shell to split or expand them. True means that the
    // program started, not that it succeeded.
    return QProcess::startDetached(program, arguments);
}

// ---- Conversions ----------------------------------------------------------

QString FormatFloatInv(const QString &format, long double value)
{
    if (format.isEmpty())
        return FloatToStrInv(value);
    // Infinity and NaN have no digits to lay out, so the pattern is skipped for them.
    if (std::isnan(value) || std::isinf(value))
        return FloatToStrInv(value);
    const QStringList sections = SplitSections(format);
    QString section = sections[0];
    bool negative = value < 0;
    bool useNegativeSection = false;
    // Sections stand for positive, negative and zero values in that order. One that is absent or
    // empty falls back to the first.
    if (value == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        section = sections[2];
        negative = false;
    } else if (negative && sections.size() > 1 && !sections[1].isEmpty()) {
        section = sections[1];
        // A negative section shows the sign in its own way, so no minus is added: -5 with "0;(0)"
        // gives "(5)".
        useNegativeSection = true;
    }
    const TFloatPattern p = ParsePattern(section);
    // For example, 1234.5 with "$#,##0.0# kg" is printed as 1234.50, loses the optional last zero,
    // gets its comma and comes out as "$1,234.5 kg".
    QString digits = FormatAbs(p, std::fabs(value));
    // A value that rounds to zero loses its sign.
    bool allZero = true;
    // For example, -0.004 with "0.00" has only zeros to show and gives "0.00", not "-0.00".
    for (QChar c : digits)
        if (c.isDigit() && c != QLatin1Char('0')) {
            allZero = false;
            break;
        }
    // In scientific form the digits include the exponent, so the scan above says nothing about the
    // mantissa and the value itself is tested.
    if (p.scientific)
        allZero = std::fabs(value) == 0;
    const QString sign = (negative && !useNegativeSection && !allZero) ? QStringLiteral("-") : QString();
    return p.prefix + sign + digits + p.suffix;
}

bool IsNullVariant(const QVariant &value)
{
    return value.isNull();
}

QString VarToStrInv(const QVariant &value)
{
    return VarToStrDefInv(value, QString());
}

QString VarToStrDefInv(const QVariant &value, const QString &def)
{
    if (!value.isValid() || value.isNull())
        return def;
    // Floating point numbers and booleans take the same routines as elsewhere, because toString()
    // of QVariant has its own forms for them.
    switch (value.typeId()) {
    case QMetaType::Double:
        return FloatToStrInv(value.toDouble());
    case QMetaType::Float:
        return FloatToStrInv(value.value<float>());
    case QMetaType::Bool:
        return BoolToStr(value.toBool());
    default:
        return value.toString();
    }
}

std::pair<int, int> StrToSize(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() < 2)
        throw EConvertError(QStringLiteral("'%1' is not a valid size").arg(text));
    const QString inner = t.mid(1, t.size() - 2);
    // Splits at the first comma only. A third number ends up in the second part, which StrictInt
    // refuses: "(1,2,3)" leaves "2,3".
    const int comma = inner.indexOf(QLatin1Char(','));
    if (comma < 0)
        throw EConvertError(QStringLiteral("'%1' is not a valid size").arg(text));
    return {StrictInt(inner.left(comma)), StrictInt(inner.mid(comma + 1))};
}

QString SizeToStr(int a, int b)
{
    return QStringLiteral("(%1,%2)").arg(a).arg(b);
}

QString PointToStr(const QPoint &point)
{
    return SizeToStr(point.x(), point.y());
}

QString PointFToStr(const QPointF &point)
{
    return QStringLiteral("(%1,%2)").arg(FloatToStrInv(point.x()), FloatToStrInv(point.y()));
}

QPointF StrToPointF(const QString &text)
{
    const QStringList parts = ParseTuple(text, 2);
    return QPointF(StrictFloat(parts[0]), StrictFloat(parts[1]));
}

QRect StrToRect(const QString &text)
{
    const QStringList parts = ParseTuple(text, 4);
    int v[4];
    for (int i = 0; i < 4; ++i) {
        // A side no int holds (the right and bottom edges one less) is refused as text that is no number is.
        const double side = std::nearbyint(StrictFloat(parts[i]));
        // The lower bound is exclusive because right and bottom are reduced by one below, which
        // would overflow at the smallest int. Checking before the cast matters, since converting a
        // double out of range to int is undefined.
        if (!(side > double(std::numeric_limits<int>::min()) && side <= double(std::numeric_limits<int>::max())))
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(parts[i].trimmed()));
        v[i] = static_cast<int>(side);
    }
    // QRect keeps an inclusive bottom right corner, hence the - 1: "(10,20,110,70)" becomes
    // corners (10,20) and (109,69), 100 wide and 50 high, and RectToStr writes the same four
    // numbers again.
    return QRect(QPoint(v[0], v[1]), QPoint(v[2] - 1, v[3] - 1));
}

QString RectToStr(const QRect &rect)
{
    // Left, top, right, bottom with an exclusive right/bottom edge.
    return QStringLiteral("(%1,%2,%3,%4)")
        .arg(rect.left())
        .arg(rect.top())
        .arg(rect.left() + rect.width())
        .arg(rect.top() + rect.height());
}

QString ShortStringToString(const QByteArray &shortString)
{
    if (shortString.isEmpty())
        return QString();
    // The first byte is the length, capped at the bytes really present: the bytes 5, 'a', 'b' give
    // min(5, 2) = 2 and so "ab".
    const int len = qMin<int>(static_cast<unsigned char>(shortString[0]), shortString.size() - 1);
    return QString::fromLatin1(shortString.constData() + 1, len);
}

QString URLEncodeSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const QByteArray utf8 = text.toUtf8();
    static const char hex[] = "0123456789ABCDEF";
    // Works on UTF-8 bytes and not on characters, so "é" becomes "%C3%A9". A space becomes a plus,
    // and a literal plus is escaped as "%2B".
    for (char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 128 && IsUnreserved(b))
            out += QLatin1Char(static_cast<char>(b));
        else if (b == ' ')
            out += QLatin1Char('+');
        else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 15]);
        }
    }
    return out;
}

QString URLDecodeSafe(const QString &text)
{
    // Most texts hold nothing to decode: hand them back without copying. Only
    // "%", "+" and an unpaired surrogate half make the result differ.
    {
        const char16_t *u = reinterpret_cast<const char16_t *>(text.constData());
        const qsizetype n = text.size();
        qsizetype i = 0;
        for (; i < n; ++i) {
            const char16_t c = u[i];
            if (c == u'%' || c == u'+')
                break;
            if (c >= 0xD800 && c <= 0xDFFF) {
                // A complete surrogate pair is stepped over as one character; a lone half ends the
                // scan and sends the text through the slow path.
                if (c <= 0xDBFF && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
                    ++i;
                    continue;
                }
                break;
            }
        }
        if (i == n) // an empty text decodes to an empty, not a null, string
            return n > 0 ? text : QStringLiteral("");
    }
    // The bytes are written straight into a buffer sized for the worst case (three
    // UTF-8 bytes per UTF-16 unit): long stored texts are decoded on every page read.
    const qsizetype n = text.size();
    const char16_t *u = reinterpret_cast<const char16_t *>(text.constData());
    // A unit outside the surrogates needs up to three bytes and a surrogate pair four for its two
    // units, so the unchecked writes below stay inside the buffer.
    QByteArray bytes(n * 3, Qt::Uninitialized);
    char *out = bytes.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = u[i];
        if (c == u'%') {
            // A doubled percent sign stands for one literal percent.
            if (i + 1 < n && u[i + 1] == u'%') {
                *out++ = '%';
                ++i;
                continue;
            }
            // A cut-off escape, as in "100%" or "a+%4", makes the whole text come back undecoded,
            // plus signs included, so a result is never half decoded.
            if (i + 2 >= n)
                return text;
            const int hi = HexValue(u[i + 1]), lo = HexValue(u[i + 2]);
            if (hi < 0 || lo < 0)
                return text;
            *out++ = static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (c == u'+') {
            *out++ = ' ';
        } else if (c < 0x80) {
            *out++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *out++ = static_cast<char>(0xC0 | (c >> 6));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0xD800 || c > 0xDFFF) {
            *out++ = static_cast<char>(0xE0 | (c >> 12));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Keep a surrogate pair as its own UTF-8 bytes; a lone half goes
            // through the converter as it always has.
            const qsizetype units = QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(u[i + 1]) ? 2 : 1;
            const QByteArray utf8 = QStringView(u + i, units).toUtf8();
            out = std::copy(utf8.cbegin(), utf8.cend(), out);
            i += units - 1;
        }
    }
    bytes.truncate(out - bytes.constData());
    // Stateless makes an incomplete sequence at the end an error instead of input held for a next
    // call. Escapes that form no valid UTF-8, such as "%FF", therefore return the text as it was.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return text;
    return decoded;
}

// ---- Deferred calls -------------------------------------------------------

TZorvTimer::TZorvTimer(QObject *parent)
    : QTimer(parent)
{
    connect(this, &QTimer::timeout, this, [this] { DoOnTimer(); });
}

void TZorvTimer::DoOnTimer()
{
    if (FTimerProc)
        FTimerProc();
}

void CallByTimeOut(int delayMs, TProc proc)
{
    // Without a delay the procedure runs at once on the calling thread, and its exceptions reach
    // the caller instead of HandleDeferredException.
    if (delayMs <= 0) {
        if (proc)
            proc();
        return;
    }
    auto start = [delayMs, proc = std::move(proc)]() mutable {
        // The timer has no parent; it is freed by the deleteLater in its own closure, after its
        // single tick.
        auto *timer = new TZorvTimer();
        timer->setSingleShot(true);
        timer->setInterval(delayMs);
        timer->FTimerProc = [timer, proc = std::move(proc)] {
            timer->stop();
            // The timer (and this closure) goes once this tick has returned, never
            // inside it; a local copy keeps the procedure alive through its own run.
            timer->deleteLater();
            const TProc run = proc;
            RunGuarded(run);
        };
        timer->start();
    };
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object there is no event loop to run a timer, and the procedure is
    // dropped.
    if (!app)
        return;
    // The timer must live in a thread with an event loop, so other threads post its creation to
    // the application's thread. The delay then counts from the moment that event is handled.
    if (QThread::currentThread() == app->thread())
        start();
    else
        QMetaObject::invokeMethod(app, std::move(start), Qt::QueuedConnection);
}

void CallBySyncThread(TProc proc)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // Queued even when called from the application's own thread, so the procedure never runs
    // inside this call.
    QMetaObject::invokeMethod(
        app, [proc = std::move(proc)] { RunGuarded(proc); }, Qt::QueuedConnection);
}

TDeferredExceptionHandler SetDeferredExceptionHandler(TDeferredExceptionHandler handler)
{
    QMutexLocker lock(&g_hookMutex);
    return std::exchange(g_deferredHandler, std::move(handler));
}

void HandleDeferredException(std::exception_ptr error)
{
    TDeferredExceptionHandler h;
    {
        QMutexLocker lock(&g_hookMutex);
        h = g_deferredHandler;
    }
    if (h) {
        // A handler that throws must not break the event loop either, so its exception ends here
        // with a warning.
        try {
            h(error);
        } catch (...) {
            qWarning("Exception handler raised an exception");
        }
        return;
    }
    try {
        // Rethrowing is the way to reach the object behind an exception_ptr; the message is
        // available only for types derived from std::exception.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Unhandled exception in deferred call:" << ExceptionMessage(e);
    } catch (...) {
        qWarning("Unhandled exception in deferred call");
    }
}

bool IsPathInsideFolder(const QString &canonicalFile, const QString &folder)
{
    const QString base = QFileInfo(folder).canonicalFilePath();
    // The slash keeps siblings with a common beginning apart: /data/ab/x is not inside /data/a.
    // The first argument must already be canonical, as only the folder is resolved here. A folder
    // that does not exist resolves to an empty path and contains nothing.
    return !base.isEmpty() && !canonicalFile.isEmpty() && canonicalFile.startsWith(base + QLatin1Char('/'));
}
