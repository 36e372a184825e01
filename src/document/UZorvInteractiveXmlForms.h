#pragma once

#include <QRectF>
#include <QString>

#include <pugixml.hpp>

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

/** Appends an attribute with the text as it is. */
void AddAttr(pugi::xml_node ANode, const char *AName, const QString &AValue);
void AddAttr(pugi::xml_node ANode, const char *AName, const char *AValue);
void AddAttrInt(pugi::xml_node ANode, const char *AName, qint64 AValue);
void AddAttrBool(pugi::xml_node ANode, const char *AName, bool AValue);
/** Appends the attribute URL-encoded. */
void AddAttrEncoded(pugi::xml_node ANode, const char *AName, const QString &AValue);
/** "(" Left "," Top "," Right "," Bottom ")" in the invariant float form. */
void AddAttrCoords(pugi::xml_node ANode, const char *AName, const QRectF &ARect);

QString AttrStr(pugi::xml_node ANode, const char *AName);
/** URL-decoded; text that cannot be decoded is kept as it stands. */
QString AttrDecoded(pugi::xml_node ANode, const char *AName);
/** "True"/"False" in any case or a number (non-zero true); ADefault otherwise. */
bool AttrBool(pugi::xml_node ANode, const char *AName, bool ADefault = false);
/** Strict decimal; ADefault when missing or not a number. */
qint32 AttrInt(pugi::xml_node ANode, const char *AName, qint32 ADefault);
/** The rectangle text; (0,0,0,0) when it does not read. */
QRectF AttrCoords(pugi::xml_node ANode, const char *AName);

QString CoordsToStr(const QRectF &ARect);
std::optional<QRectF> StrToCoords(const char *AText);

std::optional<qint32> ParseInt32(const char *AText);
std::optional<qint64> ParseInt64(const char *AText);
std::optional<bool> ParseBool(const char *AText);
std::optional<double> ParseFloat(const char *AText);

} // namespace ZvInteractiveXml
