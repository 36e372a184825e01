#pragma once

#include <QRectF>
#include <QString>

#include <pugixml.hpp>

#include <cstring>
#include <optional>
#include <string>

/**
 * The value forms shared by the interaction and page-link XML: URL-encoded
 * free texts, the "(l,t,r,b)" rectangle with floats, "True"/"False". These
 * subtrees are read and written for every component of a page, so the forms
 * work on pugixml's UTF-8 directly and skip the conversions for the common
 * plain-ASCII texts.
 */
namespace ZvInteractiveXml {

QString AttrStr(pugi::xml_node ANode, const char *AName);
/** Text of a name-like value (parameter and command names, event types): the
 *  few names a page repeats thousands of times share one string. */
QString NameStr(const char *AText);
/** URL-decoded text of a raw attribute value. */
QString DecodedStr(const char *AText);
/** URL-decoded; text that cannot be decoded is kept as it stands. */
QString AttrDecoded(pugi::xml_node ANode, const char *AName);
/** "True"/"False" in any case or a number (non-zero true); ADefault otherwise. */
bool AttrBool(pugi::xml_node ANode, const char *AName, bool ADefault = false);
/** Strict decimal; ADefault when missing or not a number. */
qint32 AttrInt(pugi::xml_node ANode, const char *AName, qint32 ADefault);
/** The rectangle text; (0,0,0,0) when it does not read. */
QRectF AttrCoords(pugi::xml_node ANode, const char *AName);
/** The same readings of an attribute already found (a null one reads as missing). */
QString AttrStr(pugi::xml_attribute AAttr);
QString AttrDecoded(pugi::xml_attribute AAttr);
bool AttrBool(pugi::xml_attribute AAttr, bool ADefault = false);
qint32 AttrInt(pugi::xml_attribute AAttr, qint32 ADefault);
QRectF AttrCoords(pugi::xml_attribute AAttr);

/**
 * Writes an element as if it had been emptied first, but reuses the
 * attributes and child elements it already has wherever they come in the same
 * order with the same names, and leaves values that are already right
 * untouched. Saving a page whose interactions did not change then costs no
 * new XML memory. Whatever is left over at the end (or after the first
 * mismatch) is removed when the writer goes out of scope.
 */
class TElementWriter
{
public:
    explicit TElementWriter(pugi::xml_node ANode)
        : FNode(ANode), FAttr(ANode.first_attribute()), FChild(ANode.first_child())
    {
    }
    ~TElementWriter() { Finish(); }
    TElementWriter(const TElementWriter &) = delete;
    TElementWriter &operator=(const TElementWriter &) = delete;

    pugi::xml_node Node() const { return FNode; }
    void Attr(const char *AName, const char *AValue, size_t ALength);
    void Attr(const char *AName, const char *AValue) { Attr(AName, AValue, std::strlen(AValue)); }
    void Attr(const char *AName, const QString &AValue);
    void AttrInt(const char *AName, qint64 AValue);
    void AttrUInt(const char *AName, quint64 AValue);
    void AttrBool(const char *AName, bool AValue) { AValue ? Attr(AName, "True", 4) : Attr(AName, "False", 5); }
    void AttrEncoded(const char *AName, const QString &AValue);
    void AttrCoords(const char *AName, const QRectF &ARect);
    /** The invariant float form (15 significant digits, as FloatToStrInv). */
    void AttrFloat(const char *AName, double AValue);
    /** The next child element, reused when it has that name. */
    pugi::xml_node Child(const char *AName);
    /** Removes every attribute and child not written so far. */
    void Finish();

private:
    pugi::xml_node FNode;
    pugi::xml_attribute FAttr;
    pugi::xml_node FChild;
};

QString CoordsToStr(const QRectF &ARect);
/** FloatToStrInv of a double into buf (at least 32 bytes); returns the length. */
size_t FloatToChars(double AValue, char *ABuf);
std::optional<QRectF> StrToCoords(const char *AText);

std::optional<qint32> ParseInt32(const char *AText);
std::optional<qint64> ParseInt64(const char *AText);
std::optional<bool> ParseBool(const char *AText);
std::optional<double> ParseFloat(const char *AText);

} // namespace ZvInteractiveXml
