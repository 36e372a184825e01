/*
 * Turns web addresses into picture file names, checks content types, and turns the answer of a
 * photo search into picture addresses. PhotoServiceSites supplies the bases and the key; its
 * ImageBase fits the second argument of TZorvPhotoImageBean, which parses once, in its
 * constructor. No state is kept between calls.
 */
#include "UImportPicture.h"

#include <foundation/USysUtils.h>
#include <foundation/UURLHelper.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QString WebPictureFileName(const QString &AURL)
{
    QString name = AURL;
    for (QChar c : QStringLiteral("/:\\?<>|*\""))
        name.replace(c, QLatin1Char('_'));
    // The suffix goes on before the measuring, so the 200 bytes include it: "a:b/c" becomes
    // "a_b_c.png", 9 bytes.
    name += QStringLiteral(".png");
    // A Linux file name stops at 255 bytes; a long address is named by its digest.
    if (name.toUtf8().size() > 200)
        name = QString::fromLatin1(QCryptographicHash::hash(AURL.toUtf8(), QCryptographicHash::Md5).toHex()) +
               QStringLiteral(".png");
    return name;
}

bool IsAcceptedPictureType(const QString &AContentType)
{
    static const QStringList accepted{QStringLiteral("image/jpeg"), QStringLiteral("application/x-jpg"),
                                      QStringLiteral("application/x-jpe"), QStringLiteral("image/png"),
                                      QStringLiteral("application/x-png")};
    return accepted.contains(AContentType);
}

namespace {

QString SettingOr(const char *AName, const QString &ADefault)
{
    QString value = qEnvironmentVariable(AName);
    if (value.isEmpty())
        value = ADefault;
    // Callers append parts that begin with "/", so a setting such as "h/photo//" is cut to
    // "h/photo".
    while (value.endsWith(QLatin1Char('/')))
        value.chop(1);
    return value;
}

/** A part of a photo address: plain letters and digits only, so an answer cannot lead
 *  the address out of the image base. */
bool PlainPart(const QJsonValue &AValue, QString &AText)
{
    // A number is taken when it is a whole one below 2^63, checked before it is converted:
    // converting one beyond is undefined.
    const double number = AValue.toDouble();
    // 12.0 gives "12"; 12.5 is refused because its whole part differs, and a negative number fails
    // the first bound.
    if (AValue.isString())
        AText = AValue.toString();
    else if (AValue.isDouble() && number >= 0 && number < 9223372036854775808.0 && number == double(qint64(number)))
        AText = QString::number(qint64(number));
    else
        return false;
    if (AText.isEmpty() || AText.size() > 64)
        return false;
    // isDigit also accepts digits of other scripts; the 127 limit refuses those.
    for (QChar c : AText)
        if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))) ||
            c.unicode() > 127)
            return false;
    return true;
}

} // namespace

TPhotoServiceSites PhotoServiceSites()
{
    QString root = TURLHelper::ApiBase;
    // A root ending in "/v3" loses it, so the photo paths sit beside the versioned API, not below
    // it.
    if (root.endsWith(QLatin1String("/v3")))
        root.chop(3);
    if (root.isEmpty())
        root = QStringLiteral("http://127.0.0.1:18531");
    TPhotoServiceSites sites;
    sites.RestBase = SettingOr("ZORVANE_PHOTO_API", root + QStringLiteral("/photo"));
    sites.ImageBase = SettingOr("ZORVANE_PHOTO_IMAGES", root + QStringLiteral("/photo/static"));
    sites.Key = qEnvironmentVariable("ZORVANE_PHOTO_KEY");
    return sites;
}

// Each early return leaves FImageURLs unset, whereas an empty photo array gives a present but
// empty list.
TZorvPhotoImageBean::TZorvPhotoImageBean(const QString &AAnswer, const QString &AImageBase)
{
    const QString prefix = QStringLiteral("jsonFlickrApi(");
    if (!IsHttpUrl(AImageBase) || !AAnswer.startsWith(prefix, Qt::CaseInsensitive) || !AAnswer.endsWith(QLatin1Char(')')))
        return;
    // "jsonFlickrApi({})" has 17 characters and the prefix 14, so 17 - 14 - 1 = 2 are kept: "{}".
    const QString json = AAnswer.mid(prefix.size(), AAnswer.size() - prefix.size() - 1);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return;
    const QJsonValue photos = doc.object().value(QStringLiteral("photos"));
    if (!photos.isObject() || !photos.toObject().value(QStringLiteral("photo")).isArray())
        return;
    QString base = AImageBase;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QStringList urls;
    for (const QJsonValue &item : photos.toObject().value(QStringLiteral("photo")).toArray()) {
        if (!item.isObject())
            return;
        const QJsonObject photo = item.toObject();
        QString farm, server, id, secret;
        const QJsonValue farmValue = photo.value(QStringLiteral("farm"));
        // farm must be a JSON number; the others may be text or number. Farm 1, server "22", id
        // 333 and secret "ab" end in "/1/22/333_ab.jpg".
        if (!farmValue.isDouble() || !PlainPart(farmValue, farm) || !PlainPart(photo.value(QStringLiteral("server")), server) ||
            !PlainPart(photo.value(QStringLiteral("id")), id) || !PlainPart(photo.value(QStringLiteral("secret")), secret))
            return;
        urls << base + QLatin1Char('/') + farm + QLatin1Char('/') + server + QLatin1Char('/') + id + QLatin1Char('_') +
                    secret + QStringLiteral(".jpg");
    }
    // Set only here, so one bad element discards the addresses already gathered.
    FImageURLs = urls;
}
