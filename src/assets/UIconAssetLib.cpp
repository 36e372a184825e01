/*
 * Loads icon libraries, zip archives held in memory, and hands out their pictures and glyphs on
 * demand. LoadFromFile has TIconLoadStrategy open the archive and read index.xml, and makes one
 * icon per item; pictures, SVG text and search words stay unread until asked for. An icon then
 * goes back to its library, which extracts the entry named by the icon's InternalCode. What is
 * filled in late is guarded by the library's LoadLock, a recursive mutex because getters call one
 * another while holding it. Icons point back to their library, so they must go before it does.
 */
#include "UIconAssetLib.h"

#include <document/UZorvIconAssetData.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/USysUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/ZvFileErrorText.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>
#include <utility>

namespace {

constexpr int MaxEntries = 4000;
// Applied twice: to the archive file itself and to the sum of the unpacked sizes its entries
// declare.
constexpr qint64 MaxExpandedBytes = 64ll * 1024 * 1024;
// Per side, so the largest accepted picture takes 4096 * 4096 * 4 bytes, 64 MiB, at 32 bits a
// pixel.
constexpr int MaxIconPictureSide = 4096;

EHalvikError LibraryError(const QString &AFileName, const QString &AReason)
{
    return EHalvikError(FormatMsg(msgAssetIconLibraryError, {QFileInfo(AFileName).fileName(), AReason}));
}

/** The code of a name of plain hex digits (at most seven) before its last dot, read by hand
 *  ("E904.svg" gives 0xE904); -1 for any other name. */
template<typename C>
int PlainGlyphCode(const C *AName, qsizetype ASize)
{
    // The scan runs backwards, so the first dot met is the last one of the name: "E904.svg" gives
    // end 4. It goes on to the front to find a slash, and a name without a dot keeps its full
    // length.
    qsizetype end = ASize;
    for (qsizetype i = ASize; i-- > 0;) {
        if (AName[i] == C('/'))
            return -1;
        if (AName[i] == C('.') && end == ASize)
            end = i;
    }
    // Seven hex digits give at most 0xFFFFFFF, which fits an int and leaves -1 free to mean
    // failure. An end of 0 is an empty name or one that starts with its only dot.
    if (end <= 0 || end > 7)
        return -1;
    int code = 0;
    for (qsizetype i = 0; i < end; ++i) {
        const auto c = AName[i];
        const int digit = c >= C('0') && c <= C('9') ? c - C('0')
                          : c >= C('a') && c <= C('f') ? c - C('a') + 10
                          : c >= C('A') && c <= C('F') ? c - C('A') + 10
                                                       : -1;
        if (digit < 0)
            return -1;
        // "E904" goes 14, 233, 3728, 59652, which is 0xE904.
        code = code * 16 + digit;
    }
    return code;
}

/** The hexadecimal code of a glyph entry's name without its extension ("E904.svg"): a name
 *  of plain hex digits is read by hand, anything else as a path would be. False when it has none. */
bool GlyphCode(const QString &AValue, int &ACode)
{
    if (const int plain = PlainGlyphCode(AValue.utf16(), AValue.size()); plain >= 0) {
        ACode = plain;
        return true;
    }
    // Reached by names with a folder, such as "glyphs/E904.svg", and by forms toInt accepts beyond
    // bare digits, such as a "0x" prefix. On failure ACode becomes 0, so callers must go by the
    // result.
    bool ok = false;
    const QString base = QFileInfo(AValue).completeBaseName();
    ACode = base.toInt(&ok, 16);
    return ok && !base.isEmpty();
}

QImage DecodePicture(const QByteArray &ABytes)
{
    QBuffer buffer;
    buffer.setData(ABytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size is taken from the header before decoding, so an oversized picture is refused
    // without allocating its pixels. A format that cannot tell its size in advance is refused too.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MaxIconPictureSide || size.height() > MaxIconPictureSide)
        return QImage();
    // The header's size is not always what the decoder makes (a GIF's screen may be
    // smaller than its frame): the picture is measured too.
    const QImage image = reader.read();
    if (image.width() > MaxIconPictureSide || image.height() > MaxIconPictureSide)
        return QImage();
    return image;
}

/** A new file name in the temporary folder, or empty when the folder cannot be made. */
QString NewTempFile(const QString &AExtension)
{
    // Makes the folder but not the file. The GUID keeps two icons from getting the same name.
    const QString dir = GetAppTempDir();
    if (!QDir().mkpath(dir))
        return QString();
    return dir + QLatin1Char('/') + NewGuidString() + AExtension;
}

} // namespace

// ---------------------------------------------------------------------------

void TIconLoadStrategy::SetFilename(const QString &AFileName)
{
    // What an earlier file left goes first, and the catch at the end clears again, so after a
    // failure neither an archive nor index text is left behind.
    Release();
    ReleaseDocument();
    FFileName = AFileName;
    try {
        QFile file(AFileName);
        if (!file.open(QIODevice::ReadOnly)) {
            // Taken at once, since the calls that follow may change errno.
            const int error = errno;
            WriteLog(file.errorString());
            throw LibraryError(AFileName, FormatMsg(msgAssetIconLibraryUnreadable, {FileReadErrorReason(file, error)}));
        }
        // Asked before readAll, so that an oversized file is not loaded just to be refused.
        if (file.size() > MaxExpandedBytes)
            throw LibraryError(AFileName, MessageTable[msgAssetIconLibraryTooLarge]);
        FResBytes = file.readAll();
        // The buffer works directly on FResBytes without a copy, so the array must stay alive and
        // unchanged while the archive is open.
        FResStream = std::make_unique<QBuffer>(&FResBytes);
        FResStream->open(QIODevice::ReadOnly);
        FZipFile = std::make_unique<TZipFileEx>();
        // A lambda lets count be const although it is set inside a try. The technical error goes
        // to the log, the caller gets the plain "damaged" message.
        const int count = [&] {
            try {
                FZipFile->Open(FResStream.get(), zmRead);
                return FZipFile->FileCount();
            } catch (const EZvException &e) {
                WriteLog(e.Message());
                throw LibraryError(AFileName, MessageTable[msgAssetIconLibraryDamaged]);
            }
        }();
        if (count > MaxEntries)
            throw LibraryError(AFileName, MessageTable[msgAssetIconLibraryTooLarge]);
        // Adds up declared sizes before anything is unpacked, in 64 bits so that many large
        // entries cannot overflow the sum.
        qint64 expanded = 0;
        int index = -1;
        const QString indexName = QStringLiteral("index.xml");
        for (int i = 0; i < count; ++i) {
            expanded += FZipFile->GetUncompressedSize(i);
            // Names are matched lower-cased, the last of equal ones winning, as every entry is.
            // Only a name of as many bytes can lower-case to this plain one.
            if (FZipFile->GetFileNameLength(i) == indexName.size() && FZipFile->GetFileName(i).toLower() == indexName)
                index = i;
        }
        if (expanded > MaxExpandedBytes)
            throw LibraryError(AFileName, MessageTable[msgAssetIconLibraryTooLarge]);
        if (index < 0)
            throw LibraryError(AFileName, FormatMsg(msgAssetIconIndexMissing, {indexName}));
        try {
            // The index text waits in FIndex until ReadIndex takes it.
            FZipFile->Read(index, FIndex);
        } catch (const EZvException &e) {
            WriteLog(e.Message());
            throw LibraryError(AFileName, MessageTable[msgAssetIconLibraryDamaged]);
        }
    } catch (...) {
        Release();
        ReleaseDocument();
        throw;
    }
}

// Moves FIndex into the reader, so it works once per SetFilename. An EZvException leaves here as
// an error that names the library file.
void TIconLoadStrategy::ReadIndex(TIconLibParams &AParams, const TIconLibDocument::TItemVisitor &AVisit)
{
    try {
        TIconLibDocument::ReadIndex(std::move(FIndex), AParams, AVisit);
    } catch (const EZvException &e) {
        ReleaseDocument();
        throw LibraryError(FFileName, e.Message());
    }
    ReleaseDocument();
}

// Ignores case for ASCII letters alone, 'E' (69) becoming 'e' (101). Names with other characters
// must therefore be lower-cased before they are made into keys, as ListEntries and FindEntry do.
bool operator==(TIconLoadStrategy::TEntryKey A, TIconLoadStrategy::TEntryKey B)
{
    const qsizetype n = A.Name.size();
    if (n != B.Name.size())
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        char a = A.Name[i], b = B.Name[i];
        a = a >= 'A' && a <= 'Z' ? char(a + 32) : a;
        b = b >= 'A' && b <= 'Z' ? char(b + 32) : b;
        if (a != b)
            return false;
    }
    return true;
}

// Must fold case exactly as operator== does, or "E904.svg" and "e904.SVG" would be equal keys with
// different hashes and the map would miss one. The cast to uchar keeps bytes from 0x80 up from
// being sign-extended.
size_t qHash(TIconLoadStrategy::TEntryKey AKey, size_t ASeed)
{
    size_t h = ASeed ^ 0xcbf29ce484222325ull;
    for (const char c : AKey.Name)
        h = (h ^ size_t(uchar(c >= 'A' && c <= 'Z' ? c + 32 : c))) * 0x100000001b3ull;
    return h;
}

void TIconLoadStrategy::ListEntries()
{
    // The same lower-cased names as QString::toLower gives, the last of equal ones winning:
    // a plain ASCII name needs no copy, its case being ignored by the key's comparison.
    const int count = FZipFile->FileCount();
    FEntries.reserve(count);
    // Ascending order matters: inserting an equal key replaces the value, so with "A.svg" at 3 and
    // "a.svg" at 7 the map ends with 7.
    for (int i = 0; i < count; ++i) {
        const QByteArrayView stored = FZipFile->GetStoredFileName(i);
        const bool plain = std::all_of(stored.begin(), stored.end(), [](char c) { return uchar(c) < 0x80; });
        if (plain) {
            FEntries.insert(TEntryKey{stored}, i);
        } else {
            // The key only refers to its bytes, so the folded name is stored in FFoldedNames to
            // outlive this loop.
            FFoldedNames.push_back(FZipFile->GetFileName(i).toLower().toUtf8());
            FEntries.insert(TEntryKey{FFoldedNames.back()}, i);
        }
    }
    FEntriesListed = true;
}

// Gives the index of an entry or -1. AKey must already be lower-cased by the full Unicode rules,
// since the comparison folds no more than ASCII.
int TIconLoadStrategy::FindEntry(TEntryKey AKey)
{
    // The first few look-ups (a load checks one glyph) scan the names from the last, which
    // finds what the map would, the last of equal names winning; more make the map.
    if (!FEntriesListed && ++FScans <= kScanLookups) {
        for (int i = FZipFile->FileCount(); i-- > 0;) {
            const QByteArrayView stored = FZipFile->GetStoredFileName(i);
            if (std::all_of(stored.begin(), stored.end(), [](char c) { return uchar(c) < 0x80; })) {
                // Comparing the lengths first skips most names cheaply.
                if (stored.size() == AKey.Name.size() && TEntryKey{stored} == AKey)
                    return i;
            } else if (const QByteArray folded = FZipFile->GetFileName(i).toLower().toUtf8(); TEntryKey{folded} == AKey) {
                return i;
            }
        }
        // A miss is final here, and it counts as one of the scans too.
        return -1;
    }
    if (!FEntriesListed)
        ListEntries();
    const auto it = FEntries.constFind(AKey);
    return it == FEntries.cend() ? -1 : *it;
}

// Returns the unpacked bytes of one entry, or throws. The lock covers the look-up as well as the
// read, because FindEntry counts its scans and may build the map, and the reads share one stream.
QByteArray TIconLoadStrategy::ExtractAssetStream(const QString &AID)
{
    QMutexLocker lock(&FLoadCritical);
    // After Release, or before a file was set, an entry is reported as missing.
    if (!FZipFile)
        throw EHalvikError(FormatMsg(msgAssetIconLibraryEntryMissing, {AID}));
    // Kept in a variable because the entry key refers to these bytes during the look-up.
    const QByteArray key = AID.toLower().toUtf8();
    const int index = FindEntry(TEntryKey{key});
    if (index < 0)
        throw EHalvikError(FormatMsg(msgAssetIconLibraryEntryMissing, {AID}));
    QByteArray bytes;
    try {
        FZipFile->Read(index, bytes);
    } catch (const EZvException &e) {
        WriteLog(e.Message());
        throw EHalvikError(FormatMsg(msgAssetIconLibraryEntryDamaged, {AID}));
    }
    return bytes;
}

// Goes from user to used: the zip reader reads from the stream, and the stream from FResBytes.
// FScans starts again, so the next archive gets its cheap first look-ups.
void TIconLoadStrategy::Release()
{
    FZipFile.reset();
    FResStream.reset();
    FResBytes.clear();
    FEntries.clear();
    FFoldedNames.clear();
    FEntriesListed = false;
    FScans = 0;
}

// ---------------------------------------------------------------------------

void TZorvBaseIconAsset::KeepEntryName()
{
    // While FInternalCodeAt is 0 or more, the entry name is the end of FID from that position: 4
    // in "Lib_E904.svg" means "E904.svg". It has to be copied out before FID changes, and -1 then
    // marks FInternalCode as the holder.
    if (FInternalCodeAt >= 0) {
        FInternalCode = InternalCode();
        FInternalCodeAt = -1;
    }
}

void TZorvBaseIconAsset::Clear()
{
    KeepEntryName(); // the entry stays; only the ID goes
    FID.clear();
    FShowTags.clear();
    FPriority = 0;
    FSearchKeys.clear();
    FDisplaySearchKey.clear();
    // With -1 no words are pending, so the emptied strings are not filled again from the library.
    FWordsAt.store(-1, std::memory_order_release);
}

// For a plain icon the ID and the entry name are the same text.
void TZorvBaseIconAsset::SetID(const QString &AValue)
{
    FID = AValue;
    FInternalCode = AValue;
    FInternalCodeAt = -1;
}

void TZorvBaseIconAsset::SetEntryName(std::string_view AUtf8)
{
    SetID(QString::fromUtf8(AUtf8.data(), qsizetype(AUtf8.size())));
}

void TZorvBaseIconAsset::Assign(const TZorvBaseIconAsset &ASource)
{
    KeepEntryName(); // the entry is not among what is taken over
    FID = ASource.FID;
    FShowTags = ASource.FShowTags;
    FPriority = ASource.FPriority;
    // Asked through the accessors, because the source's own fields are empty while its words are
    // still pending.
    FSearchKeys = ASource.SearchKeys();
    FDisplaySearchKey = ASource.DisplaySearchKey();
    FWordsAt.store(-1, std::memory_order_release);
}

void TZorvBaseIconAsset::AddRecent()
{
    if (FIconAssetLib)
        FIconAssetLib->AddRecent(this);
}

void TZorvBaseIconAsset::SetDescription(const QString &AShowTags, int APriority, const QString &ASearchKeys,
                                        const QString &ADisplaySearchKey)
{
    FShowTags = AShowTags;
    FPriority = APriority;
    FSearchKeys = ASearchKeys;
    FDisplaySearchKey = ADisplaySearchKey;
    // Stored last and with release order: a thread that reads -1 with acquire also sees the
    // strings written above.
    FWordsAt.store(-1, std::memory_order_release);
}

// AWordsAt is the item's place in the library's word table. Without a library nobody could look it
// up, so the words are then taken as settled and empty.
void TZorvBaseIconAsset::SetPendingDescription(const QString &AShowTags, int APriority, int AWordsAt)
{
    FShowTags = AShowTags;
    FPriority = APriority;
    FSearchKeys.clear();
    FDisplaySearchKey.clear();
    FWordsAt.store(FIconAssetLib ? AWordsAt : -1, std::memory_order_release);
}

// Fills in the pending words once. The first test needs no lock and serves icons that are already
// done; the second, under the lock, catches the case where another thread finished in between.
// FIconAssetLib can be used unchecked, since SetPendingDescription keeps a position only when
// there is a library.
void TZorvBaseIconAsset::MakeSearchWords() const
{
    if (FWordsAt.load(std::memory_order_acquire) < 0)
        return;
    QRecursiveMutex *lock = FIconAssetLib->LoadLock();
    std::optional<QMutexLocker<QRecursiveMutex>> locker;
    if (lock)
        locker.emplace(lock);
    const int at = FWordsAt.load(std::memory_order_acquire);
    if (at < 0)
        return;
    FIconAssetLib->MakeSearchWords(at, FSearchKeys, FDisplaySearchKey);
    FWordsAt.store(-1, std::memory_order_release);
}

// ---------------------------------------------------------------------------

QImage TZorvIconAsset::GetBitmap()
{
    // Without a library to ask, the icon gives whatever picture it holds, for instance one taken
    // over by Assign.
    QRecursiveMutex *lock = FIconAssetLib ? FIconAssetLib->LoadLock() : nullptr;
    if (!lock)
        return FBitmap;
    QMutexLocker locker(lock);
    // The ID is tested because Clear keeps the entry name: a cleared icon must not load its
    // picture again. A failed load is not remembered, so the next call tries once more.
    if (FBitmap.isNull() && !FID.isEmpty()) {
        try {
            FBitmap = DecodePicture(FIconAssetLib->CallLoadResource(this));
        } catch (const EZvException &e) {
            WriteLog(e.Message());
        }
    }
    return FBitmap;
}

QString TZorvIconAsset::GetURL()
{
    QRecursiveMutex *lock = FIconAssetLib ? FIconAssetLib->LoadLock() : nullptr;
    std::optional<QMutexLocker<QRecursiveMutex>> locker;
    if (lock)
        locker.emplace(lock);
    // The temporary folder may be emptied while the program runs, so a known path is trusted only
    // while its file exists. Otherwise the picture is saved anew under a fresh name.
    if (FURL.isEmpty() || !QFileInfo::exists(FURL)) {
        const QImage picture = GetBitmap();
        FURL = picture.isNull() ? QString() : NewTempFile(QStringLiteral(".png"));
        if (!FURL.isEmpty() && !picture.save(FURL, "PNG"))
            FURL.clear();
    }
    return FURL;
}

void TZorvIconAsset::Clear()
{
    TZorvBaseIconAsset::Clear();
    FBitmap = QImage();
}

void TZorvIconAsset::Assign(const TZorvBaseIconAsset &ASource)
{
    TZorvBaseIconAsset::Assign(ASource);
    // Loads the source's picture now, so that this icon no longer needs the source's library for
    // it. The const_cast is there because loading fills the source's cache.
    if (auto *png = dynamic_cast<const TZorvIconAsset *>(&ASource))
        FBitmap = const_cast<TZorvIconAsset *>(png)->GetBitmap();
}

// ---------------------------------------------------------------------------

void TZorvSvgAsset::SetID(const QString &AValue)
{
    if (!FIconAssetLib) {
        TZorvBaseIconAsset::SetID(AValue);
        return;
    }
    int code = 0;
    // Thrown before any field changes, so a refused name leaves the glyph as it was.
    if (!GlyphCode(AValue, code))
        throw EHalvikError(FormatMsg(msgAssetIconBadGlyphName, {AValue}));
    FCode = code;
    const QString libName = FIconAssetLib->GetLibName();
    if (libName.isEmpty()) {
        FID = AValue;
        FInternalCodeAt = 0;
    } else {
        QString id;
        id.reserve(libName.size() + 1 + AValue.size()); // one allocation
        // Library "Lib" and entry "E904.svg" give "Lib_E904.svg" with the entry name at 3 + 1 = 4.
        // One string thus serves as ID and entry name.
        FID = id.append(libName).append(QLatin1Char('_')).append(AValue);
        FInternalCodeAt = libName.size() + 1;
    }
    FInternalCode.clear();
}

void TZorvSvgAsset::SetEntryName(std::string_view AUtf8)
{
    // A plain ASCII name of hex digits (every glyph the build makes) is taken as it lies in the
    // index: its ID is the one string the glyph keeps, the entry name its end.
    const qsizetype n = qsizetype(AUtf8.size());
    // The whole name is tested because PlainGlyphCode looks at digits only before the last dot,
    // and an extension with other characters would be misread as Latin-1 below.
    const bool ascii = std::all_of(AUtf8.begin(), AUtf8.end(), [](char c) { return uchar(c) < 0x80; });
    const int code = FIconAssetLib && ascii ? PlainGlyphCode(AUtf8.data(), n) : -1;
    // Names that are not plain, and glyphs without a library, take the general way.
    if (code < 0) {
        TZorvBaseIconAsset::SetEntryName(AUtf8);
        return;
    }
    FCode = code;
    const QString libName = FIconAssetLib->GetLibName();
    const qsizetype at = libName.isEmpty() ? 0 : libName.size() + 1;
    QString id;
    id.reserve(at + n); // one allocation
    if (at > 0)
        id.append(libName).append(QLatin1Char('_'));
    FID = id.append(QLatin1StringView(AUtf8.data(), n));
    FInternalCodeAt = at;
    FInternalCode.clear();
}

// Drops the code and everything derived from the entry. The temporary file itself stays on disk,
// only its path is forgotten.
void TZorvSvgAsset::Clear()
{
    TZorvBaseIconAsset::Clear();
    FCode = -1;
    FContents.clear();
    FSvg.clear();
    FURL.clear();
}

void TZorvSvgAsset::Assign(const TZorvBaseIconAsset &ASource)
{
    TZorvBaseIconAsset::Assign(ASource);
    if (auto *svg = dynamic_cast<const TZorvSvgAsset *>(&ASource)) {
        // Fetches the source's SVG text at once, as TZorvIconAsset::Assign does with its picture.
        // FSvg is made from the contents, so the old one must go.
        FContents = const_cast<TZorvSvgAsset *>(svg)->GetContents();
        FSvg.clear();
    }
}

QByteArray TZorvSvgAsset::GetContents()
{
    QRecursiveMutex *lock = FIconAssetLib ? FIconAssetLib->LoadLock() : nullptr;
    if (!lock)
        return FContents;
    QMutexLocker locker(lock);
    if (FContents.isEmpty() && !FID.isEmpty()) {
        try {
            FContents = FIconAssetLib->CallLoadResource(this);
            // The stripped form belongs to the earlier contents and is made again by GetSvg when
            // needed.
            FSvg.clear();
        } catch (const EZvException &e) {
            WriteLog(e.Message());
        }
    }
    return FContents;
}

QByteArray TZorvSvgAsset::GetSvg()
{
    const QByteArray contents = GetContents();
    QRecursiveMutex *lock = FIconAssetLib ? FIconAssetLib->LoadLock() : nullptr;
    std::optional<QMutexLocker<QRecursiveMutex>> locker;
    if (lock)
        locker.emplace(lock);
    // Stripping the size attributes is done once and kept until the contents change.
    if (FSvg.isEmpty() && !contents.isEmpty())
        FSvg = StripSvgSizeAttributes(contents);
    return FSvg;
}

QString TZorvSvgAsset::GetURL()
{
    const QByteArray contents = GetContents();
    QRecursiveMutex *lock = FIconAssetLib ? FIconAssetLib->LoadLock() : nullptr;
    std::optional<QMutexLocker<QRecursiveMutex>> locker;
    if (lock)
        locker.emplace(lock);
    if (FURL.isEmpty() || !QFileInfo::exists(FURL)) {
        FURL.clear();
        if (!contents.isEmpty()) {
            const QString path = NewTempFile(QStringLiteral(".svg"));
            QFile file(path);
            // The path counts only after the full length is written and flushed, since a full disk
            // may show up no earlier than the flush. After a failure FURL stays empty and the next
            // call tries again.
            if (!path.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() &&
                file.flush())
                FURL = path;
            else
                WriteLog(QStringLiteral("save icon font [name=%1, code=%2] error.").arg(GetLibName()).arg(FCode));
        }
    }
    return FURL;
}

QImage TZorvSvgAsset::GetGlyph(int ASide, quint32 AColor, qreal ARatio)
{
    // Rounded up so that the picture is not smaller than asked: a side of 15 at ratio 1.25 is
    // 18.75 and becomes 19 pixels.
    const int pixels = int(std::ceil(ASide * ARatio));
    if (pixels <= 0)
        return QImage();
    TIconGlyphRasters *rasters = FIconAssetLib ? FIconAssetLib->GlyphRasters() : nullptr;
    QRecursiveMutex *lock = FIconAssetLib ? FIconAssetLib->LoadLock() : nullptr;
    // The key holds the glyph's address, so these pictures are valid only as long as the icons
    // are, which is why LoadFromFile clears them.
    const TIconGlyphRasters::TKey key{this, pixels, AColor, ARatio};
    QImage img;
    if (rasters && lock) {
        QMutexLocker locker(lock);
        if (rasters->Find(key, img))
            return img;
    }
    // Drawn outside the lock: other threads reading the library's glyphs do not wait on it.
    QSvgRenderer renderer(GetContents());
    // An unreadable SVG leaves the image null. That result is stored as well, so the glyph is not
    // parsed again for the same key.
    if (renderer.isValid()) {
        img = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p);
        // SourceIn keeps the coverage the glyph has drawn and replaces its colours with AColor,
        // whose own alpha is multiplied in.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(img.rect(), QColor::fromRgba(AColor));
        p.end();
        // Set after painting, so that the painter worked in real pixels.
        img.setDevicePixelRatio(ARatio);
    }
    if (rasters && lock) {
        QMutexLocker locker(lock);
        return rasters->Insert(key, img);
    }
    return img;
}

bool TIconGlyphRasters::Find(const TKey &AKey, QImage &AImage) const
{
    const auto it = FImages.constFind(AKey);
    if (it == FImages.constEnd())
        return false;
    AImage = *it;
    return true;
}

// Two threads may draw the same glyph at once, as drawing happens outside the lock. The first
// picture stored wins and is returned to both, so they share its pixels. Callers hold the
// library's lock.
QImage TIconGlyphRasters::Insert(const TKey &AKey, const QImage &AImage)
{
    const auto it = FImages.constFind(AKey);
    if (it != FImages.constEnd())
        return *it;
    FImages.insert(AKey, AImage);
    return AImage;
}

// ---------------------------------------------------------------------------

template<typename T>
TIconAssetLib<T>::~TIconAssetLib()
{
    // The icons refer to this library, so they go while its other members still exist.
    FAssetList.Clear();
}

// Replaces the contents with those of AFileName. Any failure empties the icon list, drops the
// archive and passes the exception on.
template<typename T>
void TIconAssetLib<T>::LoadFromFile(const QString &AFileName, bool AChinese)
{
    FAssetList.Clear();
    FGlyphRasters.Clear(); // keyed by the icons' addresses, which the new icons may take
    FWords.clear();
    FWordsText.clear();
    FChinese = AChinese;
    FLoadStrategy = std::make_unique<TIconLoadStrategy>();
    try {
        FLoadStrategy->SetFilename(AFileName);
        TIconLibParams params;
        bool started = false;
        // The icons are made straight from the index's text, each text read once and shared.
        FLoadStrategy->ReadIndex(params, [&](const TIconLibItemText &AItem) {
            // The name must be in place before the first SetEntryName, which builds IDs from it;
            // the reader has filled in params by the time it visits an item.
            if (!started) { // a glyph's ID holds the library's name
                FLibName = params.LibName;
                started = true;
            }
            if (FAssetList.empty()) {
                FAssetList.Reset(std::size_t(params.ItemCount));
                FWords.reserve(std::size_t(params.ItemCount));
            }
            T *asset = &FAssetList.Emplace(this);
            try {
                asset->SetEntryName(AItem.ID);
            } catch (...) {
                // The icon is already in the list when its name is refused, so it is taken out
                // before the error goes on.
                FAssetList.PopBack();
                throw;
            }
            const TIconGroupItem &group = *AItem.Group;
            // The search lists stay index text until an icon's words are asked for.
            const auto keep = [this](std::string_view AText, quint32 &AAt, quint32 &ASize) {
                // Positions are kept instead of pointers because FWordsText may move as it grows.
                // After a first text of 10 bytes at 0, the next one starts at 10.
                AAt = quint32(FWordsText.size());
                ASize = quint32(AText.size());
                FWordsText.append(AText);
            };
            TWords words;
            keep(AItem.SearchEn, words.En, words.EnSize);
            if (AChinese) {
                keep(AItem.SearchZn, words.Zn, words.ZnSize);
                keep(AItem.SearchSpell, words.Spell, words.SpellSize);
            }
            // FWords.size() is the place the push_back below will fill, so the order of these two
            // lines matters.
            asset->SetPendingDescription(AChinese ? group.GroupZn : group.GroupEn, group.Priority, int(FWords.size()));
            FWords.push_back(words);
        });
        FChargeType = params.ChargeType;
        FOwnerType = params.OwnerType;
        FSortType = params.SortType;
        // Set again for an index without items, where the visitor never ran.
        FLibName = params.LibName;
    } catch (...) {
        FAssetList.Clear();
        FLoadStrategy.reset();
        throw;
    }
}

template<typename T>
void TIconAssetLib<T>::MakeSearchWords(int AAt, QString &ASearchKeys, QString &ADisplaySearchKey) const
{
    // A position outside the table leaves both strings as they were.
    if (AAt < 0 || size_t(AAt) >= FWords.size())
        return;
    const TWords &w = FWords[size_t(AAt)];
    const auto text = [this](quint32 AFrom, quint32 ASize) {
        return TIconLibDocument::SearchText(std::string_view(FWordsText).substr(AFrom, ASize));
    };
    const QString en = text(w.En, w.EnSize);
    if (FChinese) {
        const QString comma = QStringLiteral(",");
        // Texts 家, home and jia give the display key "家,home" and the search keys "家,home,jia".
        // The commas stay even when a part is empty.
        ADisplaySearchKey = text(w.Zn, w.ZnSize) + comma + en;
        ASearchKeys = ADisplaySearchKey + comma + text(w.Spell, w.SpellSize);
    } else {
        ASearchKeys = en;
        ADisplaySearchKey = en;
    }
}

template<typename T>
void TIconAssetLib<T>::AddRecent(TZorvBaseIconAsset *AAsset)
{
    // Passed on to the owner; a library without one keeps no record of recent icons.
    if (FOwner && AAsset)
        FOwner->AddRecent(AAsset);
}

template<typename T>
QByteArray TIconAssetLib<T>::CallLoadResource(TZorvBaseIconAsset *AAsset)
{
    if (!FLoadStrategy || !AAsset)
        return QByteArray();
    // Looks up the entry name and not the ID, because a glyph's ID carries the library's name in
    // front. Exceptions from here are caught and logged by GetBitmap and GetContents.
    return FLoadStrategy->ExtractAssetStream(AAsset->InternalCode());
}

// The template's members are defined in this file, so other units can link only against the types
// instantiated here. A new kind of icon needs its own line.
template class TIconAssetLib<TZorvIconAsset>;
template class TIconAssetLib<TZorvSvgAsset>;
