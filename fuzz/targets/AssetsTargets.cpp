// The icon libraries: a ".zvi2" archive loaded as both kinds of library
// folder would load it, every icon taken out and decoded; and a recent-icons
// file read, written and read again; an answer of the photo search and a picture
// downloaded by the image import.

#include "../FuzzSupport.h"
#include "../FuzzTargets.h"

#include <assets/UIconAssetLibGroup.h>
#include <assets/UIconTags.h>
#include <assets/UImportPicture.h>
#include <foundation/HalvikError.h>

#include <QImage>
#include <QSet>
#include <QUrl>

using namespace zvfuzz;

namespace {

template<typename T>
void TakeOut(T *AAsset);

template<>
void TakeOut(TZorvIconAsset *AAsset)
{
    (void)AAsset->GetBitmap();
}

template<>
void TakeOut(TZorvSvgAsset *AAsset)
{
    (void)AAsset->GetSvg();
}

/** The bytes as the one required library of a folder. */
template<typename T>
void LoadAsGroup(const QByteArray &ABytes, const QString &AName)
{
    const QString dir = Scratch(AName);
    WriteFile(dir + QStringLiteral("/lib.zvi2"), ABytes);
    TIconAssetLibGroup<T> group;
    group.SetWorkerDir(dir);
    group.SetLoadFiles({QStringLiteral("lib")});
    try {
        group.LoadLibs();
    } catch (const EZvException &) {
        Check(group.GetAllAssets().isEmpty() && group.Libs().empty(), "a failed load leaves no library");
        return;
    }
    QSet<QString> ids;
    for (T *a : group.GetAllAssets()) {
        Check(group.FindAsset(a->ID()) == a, "every icon is found by its ID");
        ids.insert(a->ID());
        TakeOut(a);
    }
    Check(ids.size() == group.GetAllAssets().size(), "icon IDs are unique");
}

} // namespace

int ZvFuzz_icon_library(const uint8_t *data, size_t size)
{
    SetUp();
    const QByteArray bytes = Bytes(data, size);
    LoadAsGroup<TZorvIconAsset>(bytes, QStringLiteral("png"));
    LoadAsGroup<TZorvSvgAsset>(bytes, QStringLiteral("svg"));
    return 0;
}

int ZvFuzz_icon_recent(const uint8_t *data, size_t size)
{
    SetUp();
    const QString dir = Scratch(QStringLiteral("recent"));
    const QString file = dir + QStringLiteral("/svg_icon.xml");
    WriteFile(file, Bytes(data, size));
    const TIconRecentImp recent(file);
    QList<TIconRecentData> first;
    recent.LoadRecent(first);
    // Written to a file of its own: what the first read gave, cut at forty.
    const QString again = dir + QStringLiteral("/again.xml");
    const TIconRecentImp copy(again);
    copy.SaveRecent(first);
    QList<TIconRecentData> second;
    copy.LoadRecent(second);
    Check(second.size() <= TIconRecentImp::MaxRecent, "at most forty recent icons are written");
    Check(second == first.mid(0, TIconRecentImp::MaxRecent), "a recent-icons file reads back as it was written");
    return 0;
}

int ZvFuzz_photo_answer(const uint8_t *data, size_t size)
{
    SetUp();
    const QString base = QStringLiteral("http://127.0.0.1:1/photo/static");
    const QString answer = QString::fromUtf8(Bytes(data, size));
    const TZorvPhotoImageBean bean(answer, base);
    if (!bean.ImageURLs())
        return 0;
    // At most one address per element of the answer's list, each a plain file under the base.
    Check(bean.ImageURLs()->size() <= answer.count(QLatin1Char('{')), "at most one address per element");
    for (const QString &url : *bean.ImageURLs()) {
        Check(url.startsWith(base + QLatin1Char('/')), "an address lies under the image base");
        const QString rest = url.mid(base.size() + 1);
        Check(rest.count(QLatin1Char('/')) == 2 && rest.endsWith(QLatin1String(".jpg")) && !rest.contains(QLatin1String("..")),
              "an address is farm/server/id_secret.jpg");
        Check(QUrl(url).isValid() && QUrl(url).host() == QLatin1String("127.0.0.1"), "an address keeps the base's host");
    }
    return 0;
}

int ZvFuzz_import_picture(const uint8_t *data, size_t size)
{
    SetUp();
    QImage image(3, 3, QImage::Format_RGB32);
    const TPictureDecode result = DecodePicture(Bytes(data, size), image);
    if (result != TPictureDecode::Decoded) {
        Check(image.isNull(), "a refused picture gives no picture");
        return 0;
    }
    Check(!image.isNull() && image.width() <= MaxPictureSide && image.height() <= MaxPictureSide &&
              qint64(image.width()) * image.height() * 4 <= MaxPictureDecodedBytes,
          "nothing is decoded past the limits");
    return 0;
}
