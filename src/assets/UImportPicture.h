#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <foundation/ZvPictureFiles.h>

#include <optional>

/** What a web import reads at most. */
constexpr qint64 MaxWebPictureBytes = 50ll * 1024 * 1024;

/** The temporary file name of a picture imported from a web address: the address with
 *  the characters a file name cannot hold made "_", then ".png"; an address whose name
 *  would pass 200 bytes is named by its MD5 instead. One address, one name. */
QString WebPictureFileName(const QString &AURL);

/** The Content-Types a web import downloads after asking (compared exactly). */
bool IsAcceptedPictureType(const QString &AContentType);

/** Where the photo search goes: the REST base, the base of the photos' addresses and the
 *  key (settings ZORVANE_PHOTO_API, ZORVANE_PHOTO_IMAGES, ZORVANE_PHOTO_KEY). The bases
 *  default to the local service; there is no default key, and without one the photo
 *  source is not offered. */
struct TPhotoServiceSites {
    QString RestBase;
    QString ImageBase;
    QString Key;
    QString SearchURL() const { return RestBase + QStringLiteral("/services/rest"); }
};
TPhotoServiceSites PhotoServiceSites();

/** The photo addresses of one answer of the photo search. The answer is JSON wrapped in
 *  "jsonFlickrApi(...)"; each element of photos.photo gives one address under AImageBase.
 *  Anything malformed (or a part of an address that is not plain letters and digits)
 *  leaves no list at all. */
class TZorvPhotoImageBean
{
public:
    TZorvPhotoImageBean(const QString &AAnswer, const QString &AImageBase);
    /** Nothing after a failed parse. */
    const std::optional<QStringList> &ImageURLs() const { return FImageURLs; }

private:
    std::optional<QStringList> FImageURLs;
};
