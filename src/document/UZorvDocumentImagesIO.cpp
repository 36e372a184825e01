// The image side of the project document: images are stored once per content
// in the container and live as files in a per-user cache while a project is
// open; loaded page XML refers to cache files, stored page XML to image keys.

#include "UZorvDocument.h"

#include "UZorvPageDocument_new.h"

#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvLoggers.h>
#include <foundation/ZvPictureWrites.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

namespace {

constexpr qint64 kCacheMaxAgeSecs = 3 * 24 * 60 * 60;

QString EntryOfKey(const QString &key)
{
    return QLatin1String(kImageFolderName) + QLatin1Char('/') + key;
}

/** Every element named URL in the page's XML, wherever it stands. */
std::vector<pugi::xml_node> UrlElements(TZorvAbstractPageDocument *content)
{
    if (!content)
        return {};
    return XmlFindDescendants(content->XmlDocument(), "URL");
}

QString CanonicalOrEmpty(const QString &path)
{
    // A relative name would be resolved against whatever folder the process
    // runs in; picture paths are always full paths.
    const QFileInfo info(path);
    return info.isRelative() ? QString() : info.canonicalFilePath();
}

QMutex &AllowedLock()
{
    static QMutex m;
    return m;
}

QSet<QString> &AllowedSources()
{
    static QSet<QString> s;
    return s;
}

/** The file's own extension when it makes a valid key; otherwise one taken
 *  from the content, so an image without a usable extension is not lost. */
QString KeyExtension(const QString &fileName)
{
    static const QRegularExpression ext(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    const QString suffix = QFileInfo(fileName).suffix();
    if (ext.match(suffix).hasMatch())
        return QLatin1Char('.') + suffix;
    const QByteArray format = QImageReader::imageFormat(fileName);
    if (!format.isEmpty() && ext.match(QString::fromLatin1(format)).hasMatch())
        return QLatin1Char('.') + QString::fromLatin1(format);
    return QStringLiteral(".bin");
}

} // namespace

QString TZorvDocument::ImageCacheDir()
{
    return GetAppTempDir() + QLatin1Char('/') + QLatin1String(kImageFolderName);
}

bool TZorvDocument::IsValidImageKey(const QString &AKey)
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-Fa-f]{32}\\.[A-Za-z0-9]{1,10}$"));
    return re.match(AKey).hasMatch();
}

QString TZorvDocument::ImageKeyOfFile(const QString &AFileName)
{
    return GetFileMD5(AFileName) + KeyExtension(AFileName);
}

void TZorvDocument::AllowImageSource(const QString &AFileName)
{
    const QString c = CanonicalOrEmpty(AFileName);
    if (c.isEmpty())
        return;
    QMutexLocker lock(&AllowedLock());
    AllowedSources().insert(c);
}

bool TZorvDocument::IsAllowedImageSource(const QString &AFileName)
{
    zvpictures::WaitForPictureFile(AFileName); // a picture still being written is looked at once written
    const QString c = CanonicalOrEmpty(AFileName);
    if (c.isEmpty())
        return false;
    if (IsPathInsideFolder(c, GetAppTempDir()) || IsPathInsideFolder(c, ImageCacheDir()))
        return true;
    QMutexLocker lock(&AllowedLock());
    return AllowedSources().contains(c);
}

void TZorvDocument::ReadImages()
{
    QSet<QString> missing;
    const QString cacheDir = ImageCacheDir();
    for (const QString &key : FImageList.Keys()) {
        TImageCacheEntity *entity = FImageList.GetItems(key);
        if (!IsValidImageKey(key)) {
            // A key becomes a file name below; anything else could name a path outside the cache.
            WriteLog(QStringLiteral("image key \"%1\" is not valid; the image is skipped.").arg(key));
            missing.insert(key);
            continue;
        }
        const QString entry = EntryOfKey(key);
        if (!FDocumentStrategy->IsExist(entry)) {
            missing.insert(key);
            continue;
        }
        const QString path = cacheDir + QLatin1Char('/') + entity->Key;
        QFileInfo info(path);
        if (info.exists()) {
            // Linux keeps no settable creation time: the modification time stands for it.
            const QDateTime stamp = info.lastModified();
            if (qAbs(stamp.secsTo(QDateTime::currentDateTime())) > kCacheMaxAgeSecs)
                QFile::remove(path);
        }
        if (!QFileInfo::exists(path)) {
            QByteArray bytes;
            try {
                bytes = FDocumentStrategy->GetResourceBytes(entry);
            } catch (const std::exception &e) {
                // A damaged image costs that image, not the whole project.
                WriteLog(QStringLiteral("image entry %1 cannot be read: %2").arg(entry, ExceptionMessage(e)));
                missing.insert(key);
                continue;
            }
            QDir().mkpath(cacheDir);
            QSaveFile out(path);
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !CommitSaveFile(out))
                throw EHalvikError(FormatMsg(msgProjectOpenErrorByExtractImage, {path}));
            QFile touched(path);
            if (!touched.open(QIODevice::ReadWrite)
                || !touched.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime))
                WriteLog(QStringLiteral("set file create time error. path = ") + path);
        }
        entity->CachePath = path;
    }
    for (const QString &key : FImageList.Keys()) {
        TImageCacheEntity *entity = FImageList.GetItems(key);
        if (!missing.contains(key) && !QFileInfo::exists(entity->CachePath))
            missing.insert(key);
    }
    for (const QString &key : missing)
        FImageList.Remove(key);
}

TImageCacheEntity *TZorvDocument::CreateImageEntity(const QString &AFileName)
{
    const QString key = ImageKeyOfFile(AFileName);
    const QString path = ImageCacheDir() + QLatin1Char('/') + key;
    ForceDirectoriesEx(ImageCacheDir());
    CopyFileForce(AFileName, path);
    return new TImageCacheEntity(key, path);
}

void TZorvDocument::SaveImageEntityToZip(TImageCacheEntity *AEntity)
{
    CheckTrue(AEntity != nullptr);
    const QString entry = EntryOfKey(AEntity->Key);
    if (FDocumentStrategy->IsExist(entry))
        return;
    QFile file(AEntity->CachePath);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        WriteLog(QStringLiteral("save image file not exist, path = ") + AEntity->CachePath);
        TZorvLogger::Submit(QStringLiteral("SaveImageEntityToZip"),
                            QStringLiteral("file not exist, path = ") + AEntity->CachePath);
        return;
    }
    FDocumentStrategy->AddResourceBytes(entry, file.readAll());
}

void TZorvDocument::SavePageImages(TZorvAbstractPage *APage, bool IsAlwaySave)
{
    CheckTrue(APage != nullptr);
    if (!APage->IsLoaded() && IsAlwaySave) {
        for (const QString &key : APage->ImageList().Keys())
            if (TImageCacheEntity *entity = APage->ImageList().GetItems(key))
                SaveImageEntityToZip(entity);
        return;
    }
    TZorvAbstractPageDocument *content = APage->AbstractPageDocument();
    APage->ImageList().Clear();
    for (pugi::xml_node url : UrlElements(content)) {
        const QString text = XmlNodeText(url);
        if (text.isEmpty() || QFileInfo(text).isRelative())
            continue;
        // A picture the program is still writing goes into the project once it is written.
        if (!zvpictures::WaitForPictureFile(text))
            WriteLog(QStringLiteral("picture %1 could not be written; it is not stored.").arg(text));
        if (!QFileInfo(text).isFile())
            continue;
        const QString key = ImageKeyOfFile(text);
        TImageCacheEntity *entity = FindImageEntity(key);
        if (!entity) {
            if (!IsAllowedImageSource(text)) {
                // Only pictures the program put in its own folders, or the user
                // picked, go into a project: a crafted page must not pull
                // private files into a file that gets shared.
                WriteLog(QStringLiteral("image path %1 lies outside the program's folders; it is not stored.").arg(text));
                continue;
            }
            std::unique_ptr<TImageCacheEntity> created(CreateImageEntity(text));
            SaveImageEntityToZip(created.get());
            entity = created.get();
            FImageList.Add(key, created.release());
        } else {
            SaveImageEntityToZip(entity);
        }
        if (XmlNodeText(url) != key) {
            content->NoteXmlChange();
            XmlSetNodeText(url, key);
        }
        if (!APage->ImageList().Contain(key))
            APage->ImageList().Add(key, entity);
    }
}

void TZorvDocument::DoAfterPageLoaded(TZorvAbstractPage *APage)
{
    if (!APage || APage->IsJustParsedWithoutUrls())
        return;
    QString cacheDir; // looked up once, and only for a page that needs it
    for (pugi::xml_node url : UrlElements(APage->LoadedPageDocument())) {
        const QString text = XmlNodeText(url);
        if (text.isEmpty() || (QFileInfo(text).isAbsolute() && QFileInfo::exists(text)))
            continue;
        QString path;
        if (TImageCacheEntity *entity = FindImageEntity(text))
            path = entity->CachePath;
        else if (IsValidImageKey(text)) {
            if (cacheDir.isEmpty())
                cacheDir = ImageCacheDir();
            path = cacheDir + QLatin1Char('/') + text;
        }
        if (!path.isEmpty() && QFileInfo::exists(path)) {
            APage->LoadedPageDocument()->NoteXmlChange();
            XmlSetNodeText(url, path);
        }
    }
}

void TZorvDocument::CleanupUnusedImages()
{
    if (FImageList.Count() == 0)
        return; // nothing to count for or remove
    FImageList.ResetImageReferenceCount();
    TraverseAllNodes(
        [this](TZorvAbstractNode *node) {
            auto *page = dynamic_cast<TZorvAbstractPage *>(node);
            if (!page)
                return;
            for (const QString &key : page->ImageList().Keys())
                if (TImageCacheEntity *entity = FImageList.GetItems(key))
                    ++entity->UseCount;
        },
        TNodeDataTypes{ndtPageData, ndtMasterPageData});
    FImageList.ClearImagesByReferenceCount(
        [this](const QString &key) { FDocumentStrategy->RemoveResource(EntryOfKey(key)); });
}
