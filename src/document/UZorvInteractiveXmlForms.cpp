#include "UZorvInteractiveXmlForms.h"

#include <foundation/HalvikSystemUtils.h>
#include <foundation/ZvValueForms.h>

#include <charconv>
#include <cstring>

namespace ZvInteractiveXml {

namespace {

/** Characters the URL form keeps as they are. */
bool IsSafe(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'!'
        || c == u'$' || c == u'\'' || c == u'(' || c == u')' || c == u'*' || c == u'-' || c == u'.' || c == u'_'
        || c == u'@';
}

/** The text as ASCII bytes into buf; false when it holds anything else. */
bool ToAscii(const QString &s, std::string &buf)
{
    const qsizetype n = s.size();
    buf.resize(static_cast<size_t>(n));
    const char16_t *p = reinterpret_cast<const char16_t *>(s.constData());
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] >= 0x80)
            return false;
        buf[static_cast<size_t>(i)] = static_cast<char>(p[i]);
    }
    return true;
}

std::string &Scratch()
{
    thread_local std::string buf;
    return buf;
}

void SetValue(pugi::xml_attribute a, const QString &v)
{
    std::string &buf = Scratch();
    if (ToAscii(v, buf)) {
        a.set_value(buf.data(), buf.size());
    } else {
        const QByteArray u = v.toUtf8();
        a.set_value(u.constData(), static_cast<size_t>(u.size()));
    }
}

} // namespace

void AddAttr(pugi::xml_node ANode, const char *AName, const QString &AValue)
{
    SetValue(ANode.append_attribute(AName), AValue);
}

void AddAttr(pugi::xml_node ANode, const char *AName, const char *AValue)
{
    ANode.append_attribute(AName).set_value(AValue);
}

void AddAttrInt(pugi::xml_node ANode, const char *AName, qint64 AValue)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, AValue);
    ANode.append_attribute(AName).set_value(buf, static_cast<size_t>(r.ptr - buf));
}

void AddAttrBool(pugi::xml_node ANode, const char *AName, bool AValue)
{
    ANode.append_attribute(AName).set_value(AValue ? "True" : "False");
}

void AddAttrEncoded(pugi::xml_node ANode, const char *AName, const QString &AValue)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(AValue.constData());
    bool plain = true;
    for (qsizetype i = 0, n = AValue.size(); i < n && plain; ++i)
        plain = IsSafe(p[i]);
    if (plain)
        AddAttr(ANode, AName, AValue);
    else
        AddAttr(ANode, AName, URLEncodeSafe(AValue));
}

QString CoordsToStr(const QRectF &ARect)
{
    return QLatin1Char('(') + FloatToStrInv(ARect.left()) + QLatin1Char(',') + FloatToStrInv(ARect.top())
        + QLatin1Char(',') + FloatToStrInv(ARect.right()) + QLatin1Char(',') + FloatToStrInv(ARect.bottom())
        + QLatin1Char(')');
}

void AddAttrCoords(pugi::xml_node ANode, const char *AName, const QRectF &ARect)
{
    if (ARect.left() == 0 && ARect.top() == 0 && ARect.right() == 0 && ARect.bottom() == 0)
        AddAttr(ANode, AName, "(0,0,0,0)");
    else
        AddAttr(ANode, AName, CoordsToStr(ARect));
}

QString AttrStr(pugi::xml_node ANode, const char *AName)
{
    const pugi::xml_attribute a = ANode.attribute(AName);
    const char *v = a.value();
    return *v ? QString::fromUtf8(v) : QString();
}

QString AttrDecoded(pugi::xml_node ANode, const char *AName)
{
    const char *v = ANode.attribute(AName).value();
    if (!*v)
        return QString();
    if (!std::strpbrk(v, "%+"))
        return QString::fromUtf8(v);
    return URLDecodeSafe(QString::fromUtf8(v));
}

std::optional<qint32> ParseInt32(const char *AText)
{
    const size_t n = std::strlen(AText);
    qint32 v = 0;
    const auto r = std::from_chars(AText, AText + n, v);
    if (r.ec == std::errc() && r.ptr == AText + n && n > 0)
        return v;
    // The lenient forms (blanks, "+", hexadecimal) take the slow road.
    const QString t = QString::fromUtf8(AText, static_cast<qsizetype>(n));
    const qint32 a = StrToIntDef(t, 0), b = StrToIntDef(t, 1);
    if (a != b)
        return std::nullopt;
    return a;
}

std::optional<qint64> ParseInt64(const char *AText)
{
    const size_t n = std::strlen(AText);
    qint64 v = 0;
    const auto r = std::from_chars(AText, AText + n, v);
    if (r.ec == std::errc() && r.ptr == AText + n && n > 0)
        return v;
    const QString t = QString::fromUtf8(AText, static_cast<qsizetype>(n));
    const qint64 a = StrToInt64Def(t, 0), b = StrToInt64Def(t, 1);
    if (a != b)
        return std::nullopt;
    return a;
}

std::optional<bool> ParseBool(const char *AText)
{
    if (std::strcmp(AText, "True") == 0)
        return true;
    if (std::strcmp(AText, "False") == 0)
        return false;
    const QString t = QString::fromUtf8(AText);
    const bool a = StrToBoolDef(t, false), b = StrToBoolDef(t, true);
    if (a != b)
        return std::nullopt;
    return a;
}

std::optional<double> ParseFloat(const char *AText)
{
    if (const auto v = TryStrToFloatInv(QString::fromUtf8(AText)))
        return static_cast<double>(*v);
    return std::nullopt;
}

bool AttrBool(pugi::xml_node ANode, const char *AName, bool ADefault)
{
    const pugi::xml_attribute a = ANode.attribute(AName);
    if (!a)
        return ADefault;
    return ParseBool(a.value()).value_or(ADefault);
}

qint32 AttrInt(pugi::xml_node ANode, const char *AName, qint32 ADefault)
{
    const pugi::xml_attribute a = ANode.attribute(AName);
    if (!a)
        return ADefault;
    return ParseInt32(a.value()).value_or(ADefault);
}

std::optional<QRectF> StrToCoords(const char *AText)
{
    double v[4];
    int count = 0;
    const char *p = AText;
    const char *end = AText + std::strlen(AText);
    while (p < end) {
        while (p < end && (*p == '(' || *p == ')' || *p == ','))
            ++p;
        if (p >= end)
            break;
        const char *start = p;
        while (p < end && *p != '(' && *p != ')' && *p != ',')
            ++p;
        if (count == 4)
            return std::nullopt;
        const auto f = ParseFloat(std::string(start, static_cast<size_t>(p - start)).c_str());
        if (!f)
            return std::nullopt;
        v[count++] = *f;
    }
    if (count != 4)
        return std::nullopt;
    return QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3]));
}

QRectF AttrCoords(pugi::xml_node ANode, const char *AName)
{
    return StrToCoords(ANode.attribute(AName).value()).value_or(QRectF());
}

} // namespace ZvInteractiveXml
