#include "UIconAssetLib.h"

#include <document/UZorvIconAssetData.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/USysUtils.h>
#include <foundation/UZorvDataDirs.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>

#include <optional>

namespace {

constexpr int MaxEntries = 4000;
constexpr qint64 MaxExpandedBytes = 64ll * 1024 * 1024;
constexpr int MaxPictureSide = 4096;

EHalvikError LibraryError(const QString &AFileName, const QString &AReason)
{
    return EHalvikError(QStringLiteral("icon library \"%1\": %2").arg(QFileInfo(AFileName).fileName(), AReason));
}

QImage DecodePicture(const QByteArray &ABytes)
{
    QBuffer buffer;
    buffer.setData(ABytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MaxPictureSide || size.height() > MaxPictureSide)
        return QImage();
    return reader.read();
}

/** A new file name in the temporary folder, or empty when the folder cannot be made. */
QString NewTempFile(const QString &AExtension)
{
    const QString dir = GetAppTempDir();
    if (!QDir().mkpath(dir))
        return QString();
    return dir + QLatin1Char('/') + NewGuidString() + AExtension;
}

} // namespace

// ---------------------------------------------------------------------------

void TIconLoadStrategy::SetFilename(const QString &AFileName)
{
    Release();
    ReleaseDocument();
    try {
        QFile file(AFileName);
        if (!file.open(QIODevice::ReadOnly))
            throw LibraryError(AFileName, file.errorString());
        if (file.size() > MaxExpandedBytes)
            throw LibraryError(AFileName, QStringLiteral("the file is too large."));
        FResBytes = file.readAll();
        FResStream = std::make_unique<QBuffer>(&FResBytes);
        FResStream->open(QIODevice::ReadOnly);
        FZipFile = std::make_unique<TZipFileEx>();
        try {
            FZipFile->Open(FResStream.get(), zmRead);
        } catch (const EZvException &e) {
            throw LibraryError(AFileName, e.Message());
        }
        const int count = FZipFile->FileCount();
        if (count > MaxEntries)
            throw LibraryError(AFileName, QStringLiteral("more than %1 entries.").arg(MaxEntries));
        qint64 expanded = 0;
        for (int i = 0; i < count; ++i) {
            const TZipHeader h = FZipFile->GetFileInfo(i);
            expanded += h.UncompressedSize;
            FEntries.insert(FZipFile->GetFileName(i).toLower(), i);
        }
        if (expanded > MaxExpandedBytes)
            throw LibraryError(AFileName, QStringLiteral("more than 64 MB expanded."));
        QByteArray index;
        try {
            const auto it = FEntries.constFind(QStringLiteral("index.xml"));
            if (it == FEntries.cend())
                throw EHalvikError(QStringLiteral("\"index.xml\" missing."));
            FZipFile->Read(*it, index);
            auto doc = std::make_unique<TIconLibDocument>();
            doc->LoadFromStream(index);
            FLibDocument = std::move(doc);
        } catch (const EZvException &e) {
            throw LibraryError(AFileName, e.Message());
        }
    } catch (...) {
        Release();
        ReleaseDocument();
        throw;
    }
}

QByteArray TIconLoadStrategy::ExtractAssetStream(const QString &AID)
{
    QMutexLocker lock(&FLoadCritical);
    if (!FZipFile)
        throw EHalvikError(QStringLiteral("icon library closed."));
    const auto it = FEntries.constFind(AID.toLower());
    if (it == FEntries.cend())
        throw EHalvikError(QStringLiteral("icon \"%1\" missing from its library.").arg(AID));
    QByteArray bytes;
    FZipFile->Read(*it, bytes);
    return bytes;
}

void TIconLoadStrategy::Release()
{
    FZipFile.reset();
    FResStream.reset();
    FResBytes.clear();
    FEntries.clear();
}

// ---------------------------------------------------------------------------

void TZorvBaseIconAsset::Clear()
{
    FID.clear();
    FShowTags.clear();
    FPriority = 0;
    FSearchKeys.clear();
    FDisplaySearchKey.clear();
}

void TZorvBaseIconAsset::SetID(const QString &AValue)
{
    FID = AValue;
    FInternalCode = AValue;
}

void TZorvBaseIconAsset::Assign(const TZorvBaseIconAsset &ASource)
{
    FID = ASource.FID;
    FShowTags = ASource.FShowTags;
    FPriority = ASource.FPriority;
    FSearchKeys = ASource.FSearchKeys;
    FDisplaySearchKey = ASource.FDisplaySearchKey;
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
}

// ---------------------------------------------------------------------------

QImage TZorvIconAsset::GetBitmap()
{
    QRecursiveMutex *lock = FIconAssetLib ? FIconAssetLib->LoadLock() : nullptr;
    if (!lock)
        return FBitmap;
    QMutexLocker locker(lock);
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
    if (auto *png = dynamic_cast<const TZorvIconAsset *>(&ASource))
        FBitmap = const_cast<TZorvIconAsset *>(png)->GetBitmap();
}

// ---------------------------------------------------------------------------

void TZorvSvgAsset::SetID(const QString &AValue)
{
    QString id = AValue;
    if (FIconAssetLib) {
        const QString libName = FIconAssetLib->GetLibName();
        bool ok = false;
        const QString base = QFileInfo(AValue).completeBaseName();
        const int code = base.toInt(&ok, 16);
        if (!ok || base.isEmpty())
            throw EHalvikError(QStringLiteral("\"%1\" is no glyph code.").arg(AValue));
        FCode = code;
        if (!libName.isEmpty())
            id = libName + QLatin1Char('_') + AValue;
    }
    TZorvBaseIconAsset::SetID(id);
    FInternalCode = AValue;
}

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
            if (!path.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() &&
                file.flush())
                FURL = path;
            else
                WriteLog(QStringLiteral("save icon font [name=%1, code=%2] error.").arg(GetLibName()).arg(FCode));
        }
    }
    return FURL;
}

// ---------------------------------------------------------------------------

template<typename T>
TIconAssetLib<T>::~TIconAssetLib()
{
    while (!FAssetList.empty())
        FAssetList.pop_back();
}

template<typename T>
void TIconAssetLib<T>::LoadFromFile(const QString &AFileName, bool AChinese)
{
    FAssetList.clear();
    FLoadStrategy = std::make_unique<TIconLoadStrategy>();
    try {
        FLoadStrategy->SetFilename(AFileName);
    } catch (...) {
        FLoadStrategy.reset();
        throw;
    }
    const TIconLibDocument *doc = FLoadStrategy->GetLibDocument();
    FChargeType = doc->LibParams().ChargeType;
    FOwnerType = doc->LibParams().OwnerType;
    FSortType = doc->LibParams().SortType;
    FLibName = doc->LibParams().LibName;
    const QString comma = QStringLiteral(",");
    for (const TIconLibItem &item : doc->LibItems()) {
        auto asset = std::make_unique<T>(this);
        try {
            asset->SetID(item.ID);
        } catch (const EZvException &e) {
            FLoadStrategy.reset();
            throw LibraryError(AFileName, e.Message());
        }
        if (AChinese)
            asset->SetDescription(item.GroupZn, item.Priority, item.SearchZn + comma + item.SearchEn + comma + item.SearchSpell,
                                  item.SearchZn + comma + item.SearchEn);
        else
            asset->SetDescription(item.GroupEn, item.Priority, item.SearchEn, item.SearchEn);
        FAssetList.push_back(std::move(asset));
    }
    FLoadStrategy->ReleaseDocument();
}

template<typename T>
void TIconAssetLib<T>::AddRecent(TZorvBaseIconAsset *AAsset)
{
    if (FOwner && AAsset)
        FOwner->AddRecent(AAsset);
}

template<typename T>
QByteArray TIconAssetLib<T>::CallLoadResource(TZorvBaseIconAsset *AAsset)
{
    if (!FLoadStrategy || !AAsset)
        return QByteArray();
    return FLoadStrategy->ExtractAssetStream(AAsset->InternalCode());
}

template class TIconAssetLib<TZorvIconAsset>;
template class TIconAssetLib<TZorvSvgAsset>;
