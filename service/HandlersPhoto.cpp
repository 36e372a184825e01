// The photo search peer: the REST method the image import dialog calls and the static
// photo addresses its answers point to, both under "/photo". The photos are ones the
// tests seed ("/test/seed/photos"); their pictures are drawn here, so nothing outside
// the service is fetched. "/test/picture" serves a picture of any size and declared
// Content-Type for the dialog's web import.
#include "ServiceCore.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QHash>
#include <QHttpServer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QtEndian>

namespace {

struct TSeededPhoto {
    QString Id;
    QString Secret;
    int Farm = 1;
    QString Server;
    QSize Size;
    QString Title;
};

/** What the tests seeded: the photos of each search text, and raw answers that replace them. */
struct TPhotoStore {
    QHash<QString, QList<TSeededPhoto>> ByText;
    QHash<QString, TSeededPhoto> ById;
    QHash<QString, QByteArray> RawReplies;
    int NextId = 5001;
};

TPhotoStore &Store()
{
    static TPhotoStore store;
    return store;
}

const QString WrapPrefix = QStringLiteral("jsonFlickrApi(");

QHttpServerResponse Wrapped(const QJsonObject &object)
{
    const QByteArray body = WrapPrefix.toUtf8() + QJsonDocument(object).toJson(QJsonDocument::Compact) + ')';
    return QHttpServerResponse(QByteArrayLiteral("application/json; charset=utf-8"), body);
}

QHttpServerResponse Failure(int code, const QString &message)
{
    return Wrapped(QJsonObject{{QStringLiteral("stat"), QStringLiteral("fail")},
                               {QStringLiteral("code"), code},
                               {QStringLiteral("message"), message}});
}

/** A picture that tells its own size: a colour band per photo and a diagonal, so a
 *  test can see which photo landed in which cell. */
QImage DrawPhoto(const QSize &size, int seed)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 47) % 360, 160, 230));
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(0, 0, size.width() - 1, size.height() - 1);
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    return image;
}

QByteArray Encode(const QImage &image, const char *format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return data;
}

quint32 Crc32(const char *data, int size)
{
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 0; i < size; ++i) {
        crc ^= quint8(data[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

/** A PNG whose header declares a size its data does not hold: a reader that believes
 *  the header before decoding would allocate the declared size. */
QByteArray PngDeclaring(quint32 width, quint32 height)
{
    QByteArray png = Encode(QImage(1, 1, QImage::Format_RGB32), "PNG");
    // Signature (8), IHDR length (4) and type (4), then width and height.
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    const quint32 crc = Crc32(png.constData() + 12, 17);
    qToBigEndian(crc, png.data() + 29);
    return png;
}


int IntOr(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : fallback;
}

QHttpServerResponse PhotoSearch(const TServiceContext &, const TCaller &caller)
{
    const TServiceInput &input = caller.Input;
    if (input.QueryValue(QStringLiteral("api_key")).isEmpty())
        return Failure(100, QStringLiteral("Invalid API Key (Key not found)"));
    if (input.QueryValue(QStringLiteral("method")) != QLatin1String("flickr.photos.search"))
        return Failure(112, QStringLiteral("Method not found"));
    const QString text = input.QueryValue(QStringLiteral("text"));
    const TPhotoStore &store = Store();
    if (store.RawReplies.contains(text))
        return QHttpServerResponse(QByteArrayLiteral("application/json; charset=utf-8"), store.RawReplies.value(text));
    // Pages count from 0, as the client asks for them.
    const int page = qMax(0, IntOr(input.QueryValue(QStringLiteral("page")), 0));
    const int perPage = qBound(1, IntOr(input.QueryValue(QStringLiteral("per_page")), 100), MaxPhotosPerPage);
    const QList<TSeededPhoto> photos = store.ByText.value(text);
    QJsonArray list;
    for (qsizetype i = qsizetype(page) * perPage; i < photos.size() && list.size() < perPage; ++i) {
        const TSeededPhoto &p = photos.at(i);
        list.append(QJsonObject{{QStringLiteral("id"), p.Id},
                                {QStringLiteral("owner"), QStringLiteral("0@N0")},
                                {QStringLiteral("secret"), p.Secret},
                                {QStringLiteral("server"), p.Server},
                                {QStringLiteral("farm"), p.Farm},
                                {QStringLiteral("title"), p.Title},
                                {QStringLiteral("ispublic"), 1}});
    }
    const int pages = int((photos.size() + perPage - 1) / perPage);
    return Wrapped(QJsonObject{{QStringLiteral("photos"),
                                QJsonObject{{QStringLiteral("page"), page},
                                            {QStringLiteral("pages"), pages},
                                            {QStringLiteral("perpage"), perPage},
                                            {QStringLiteral("total"), int(photos.size())},
                                            {QStringLiteral("photo"), list}}},
                               {QStringLiteral("stat"), QStringLiteral("ok")}});
}

QHttpServerResponse PhotoFile(const TServiceContext &, const TCaller &caller)
{
    const QString farm = caller.Args.at(0);
    const QString serverId = caller.Args.at(1);
    const QString file = caller.Args.at(2);
    if (!file.endsWith(QLatin1String(".jpg")))
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    const QStringList parts = file.chopped(4).split(QLatin1Char('_'));
    if (parts.size() != 2)
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    const auto found = Store().ById.constFind(parts.at(0));
    if (found == Store().ById.cend() || found->Secret != parts.at(1) || found->Server != serverId ||
        QString::number(found->Farm) != farm)
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    return QHttpServerResponse(QByteArrayLiteral("image/jpeg"),
                               Encode(DrawPhoto(found->Size, found->Id.toInt()), "JPG"));
}

// Fixtures. Photos for a search text: count of them, each width x height.
QHttpServerResponse SeedPhotos(const TServiceContext &, const TCaller &caller)
{
    const TServiceInput &input = caller.Input;
    const QString text = input.Value(QStringLiteral("text"));
    const int count = qBound(0, IntOr(input.Value(QStringLiteral("count")), 0), MaxSeedPhotos);
    const QSize size(qBound(1, IntOr(input.Value(QStringLiteral("width")), 64), MaxDrawnSide),
                     qBound(1, IntOr(input.Value(QStringLiteral("height")), 48), MaxDrawnSide));
    TPhotoStore &store = Store();
    store.RawReplies.remove(text);
    QList<TSeededPhoto> &list = store.ByText[text];
    list.clear();
    for (int i = 0; i < count; ++i) {
        TSeededPhoto p;
        p.Id = QString::number(store.NextId++);
        p.Secret = QString::fromLatin1(QCryptographicHash::hash(p.Id.toLatin1(), QCryptographicHash::Md5).toHex().left(10));
        p.Farm = 1 + i % 9;
        p.Server = QString::number(7000 + i);
        p.Size = size;
        p.Title = QStringLiteral("%1 %2").arg(text).arg(i + 1);
        list.append(p);
        store.ById.insert(p.Id, p);
    }
    return JsonReply(0, QStringLiteral("ok"), QJsonObject{{QStringLiteral("count"), count}});
}

// The answer for a search text, byte for byte (for answers the service would never give).
QHttpServerResponse SeedPhotoReply(const TServiceContext &, const TCaller &caller)
{
    const TServiceInput &input = caller.Input;
    Store().RawReplies.insert(input.Value(QStringLiteral("text")), input.Value(QStringLiteral("body")).toUtf8());
    return JsonReply(0, QStringLiteral("ok"));
}

// A picture of the asked size and format, sent with the asked Content-Type. Sizes past
// what is sensible to draw come as a PNG that only declares them.
QHttpServerResponse Picture(const TServiceContext &, const TCaller &caller)
{
    const TServiceInput &input = caller.Input;
    const qint64 width = qMax<qint64>(1, input.Value(QStringLiteral("width")).toLongLong());
    const qint64 height = qMax<qint64>(1, input.Value(QStringLiteral("height")).toLongLong());
    QString format = input.Value(QStringLiteral("format")).toLower();
    if (!QStringList{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("bmp"), QStringLiteral("gif")}.contains(format))
        format = QStringLiteral("png");
    QString type = input.Value(QStringLiteral("type"));
    if (type.isEmpty())
        type = format == QLatin1String("jpg") ? QStringLiteral("image/jpeg") : QStringLiteral("image/") + format;
    QByteArray body;
    if (width > MaxDrawnSide || height > MaxDrawnSide)
        body = PngDeclaring(quint32(qMin<qint64>(width, 0x7fffffff)), quint32(qMin<qint64>(height, 0x7fffffff)));
    else
        body = Encode(DrawPhoto(QSize(int(width), int(height)), int(width + height)), format.toUpper().toLatin1().constData());
    return QHttpServerResponse(type.toUtf8(), body);
}

/** The photo service's REST method and its photo addresses; the fixtures seed photos and
 *  raw answers and serve a picture of any size. */
QList<TRoute> PhotoRoutes()
{
    using enum TMethod;
    using enum TWho;
    return {
        {.Path = "/photo/services/rest", .Method = GetOrPost, .Who = Anyone, .Handler = PhotoSearch, .UnderApi = false},
        {.Path = "/photo/static/<arg>/<arg>/<arg>", .Method = Get, .Who = Anyone, .Handler = PhotoFile,
         .UnderApi = false},
        {.Path = "/test/seed/photos", .Method = Any, .Who = Anyone, .Handler = SeedPhotos, .Fixture = true},
        {.Path = "/test/seed/photoreply", .Method = Any, .Who = Anyone, .Handler = SeedPhotoReply,
         .Fixture = true},
        {.Path = "/test/picture", .Method = Any, .Who = Anyone, .Handler = Picture, .Fixture = true},
    };
}

} // namespace

void RegisterPhotoHandlers(QHttpServer &server, TServiceContext &context)
{
    AddRoutes(server, context, TFamily(), PhotoRoutes());
}
