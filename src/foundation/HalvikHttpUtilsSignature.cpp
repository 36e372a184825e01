// Request signing: a nonce and an MD5 signature over the sorted parameters, and the
// check of a signed reply.
#include "HalvikHttpUtils.h"

#include "HalvikError.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>

namespace {

// Entries are compared whole, so the '=' takes part in the order: "a1=2" comes before "a=1"
// because '1' (0x31) is below '=' (0x3D). Capitals come before small letters, whatever the locale.
bool OrdinalLess(const QString &A, const QString &B)
{
    return A.compare(B, Qt::CaseSensitive) < 0; // UTF-16 code units
}

QString ObjectSource(const QJsonObject &Object);

QString PlainText(const QJsonValue &Value);

// Elements keep their order and get no brackets, so [1,[2,3]] gives "1,2,3" and an empty array
// gives an empty string.
QString ArraySource(const QJsonArray &Array)
{
    QStringList items;
    for (const QJsonValue &v : Array)
        items << (v.isArray() ? ArraySource(v.toArray()) : PlainText(v));
    return items.join(QLatin1Char(','));
}

QString PlainText(const QJsonValue &Value)
{
    switch (Value.type()) {
    case QJsonValue::String:
        return Value.toString();
    case QJsonValue::Double:
        // Uses the fewest digits that read back as the same double, so 1.50 in a reply enters the
        // source as "1.5" and 1.0 as "1".
        return QString::number(Value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Bool:
        return Value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Object:
        return ObjectSource(Value.toObject());
    case QJsonValue::Array:
        return ArraySource(Value.toArray());
    default:
        return QStringLiteral("null");
    }
}

// A nested object is written out in place, without braces: {"b":1,"a":{"d":2,"c":3}} gives
// "a=c=3&d=2&b=1".
QString ObjectSource(const QJsonObject &Object)
{
    QStringList entries;
    for (auto it = Object.begin(); it != Object.end(); ++it)
        entries << it.key() + QLatin1Char('=') + PlainText(it.value());
    std::sort(entries.begin(), entries.end(), OrdinalLess);
    return entries.join(QLatin1Char('&'));
}

} // namespace

// Returns 32 uppercase hex digits, or an empty string when the source is blank or there is no
// secret. IsValidSignature relies on that empty result never equalling a signature it was given.
QString TMD5Signature::Signature(const QString &ASource, const QByteArray &ASecret) const
{
    if (ASource.trimmed().isEmpty() || ASecret.isEmpty())
        return QString();
    const QByteArray text = ASource.toUtf8() + "&key=" + ASecret;
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex().toUpper());
}

// Names and values are trimmed before sorting, and a pair with an empty value still counts, as
// "name=".
QString TSortSignatureSource::SortUriSource(const TParamHeaders &AHeaders) const
{
    QStringList entries;
    for (int i = 0; i < AHeaders.Count(); ++i) {
        const TParamPair *pair = AHeaders.GetPairs(i);
        entries << pair->Header.trimmed() + QLatin1Char('=') + pair->Value.trimmed();
    }
    std::sort(entries.begin(), entries.end(), OrdinalLess);
    return entries.join(QLatin1Char('&'));
}

QString TSortSignatureSource::SortJsonSource(const QString &ASource, QString *SignCode) const
{
    // Cleared first, so the caller sees an empty code when the reply is an array or has no
    // signature member.
    if (SignCode)
        SignCode->clear();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(ASource.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        RaiseUnknownError();
    if (doc.isArray())
        return ArraySource(doc.array());
    if (!doc.isObject())
        RaiseUnknownError();
    QJsonObject object = doc.object();
    const QString key = HttpRequestSetting().SignatureKey;
    if (object.contains(key)) {
        if (SignCode)
            *SignCode = PlainText(object.value(key));
        // A signature cannot cover itself, so it leaves the object before the source is built, but
        // after its value was read. Only the top-level member goes; one of the same name deeper
        // down stays in the source.
        object.remove(key);
    }
    return ObjectSource(object);
}

QString TSignature::BuildRandcode() const
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The bound 62 is the alphabet's length without its closing null (26 + 26 + 10), so the index
    // runs from 0 to 61. Change both together.
    QString code;
    for (int i = 0; i < 10; ++i)
        code += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(62)]);
    return code;
}

QString TSignature::SignatureURI(const TParamHeaders &AHeaders) const
{
    return FSignature.Signature(FSortSource.SortUriSource(AHeaders), HttpRequestSetting().SigningSecret());
}

QString TSignature::SignatureSource(const QString &ASource) const
{
    QString ignored;
    return FSignature.Signature(FSortSource.SortJsonSource(ASource, &ignored), HttpRequestSetting().SigningSecret());
}

// An unsigned reply is refused, as is one whose source is blank. The comparison is case-sensitive,
// so a code in lowercase hex does not match.
bool TSignature::IsValidSignature(const QString &ASource) const
{
    QString signCode;
    const QString source = FSortSource.SortJsonSource(ASource, &signCode);
    return !signCode.isEmpty() && signCode == FSignature.Signature(source, HttpRequestSetting().SigningSecret());
}

void THttpRequest::SignRequest()
{
    if (SignatureMode == smNone)
        return;
    const TSignature signature;
    const QString nonceKey = HttpRequestSetting().SignatureNonceStr;
    const QString signKey = HttpRequestSetting().SignatureKey;
    switch (Method) {
    case HmPOST:
        FFormHeader.Remove(signKey); // never part of its own source
        // The nonce goes in before SignatureURI runs, so that the signature covers it. Fields
        // added after signing would not be covered.
        FFormHeader.AddFormHeader(nonceKey, signature.BuildRandcode(), FhText);
        FFormHeader.AddFormHeader(signKey, signature.SignatureURI(FFormHeader), FhText);
        break;
    case HmGET:
        FParameter.Remove(signKey);
        AddParameter(nonceKey, signature.BuildRandcode());
        AddParameter(signKey, signature.SignatureURI(FParameter));
        break;
    default:
        RaiseUnknownError();
    }
}

// Replies are checked in this one mode; the other signing modes sign the request alone.
void THttpRequest::CheckResponseSignature(const QString &Text) const
{
    if (SignatureMode != smSignParameterAndContent)
        return;
    if (!TSignature().IsValidSignature(Text))
        RaiseUnknownError();
}
