#pragma once

// Small pieces the kinds share: text metrics as the kinds measure them, the
// drawing flags of the text alignments, and reading a kind's own elements
// where a bad value is logged and the element's default taken.

#include <foundation/UZorvEnums.h>

#include <pugixml.hpp>

#include <QColor>
#include <QMetaEnum>
#include <QRectF>
#include <QSizeF>
#include <QString>

class TZorvComponent;

class QPainter;
class QImage;
class TZorvComModel;

namespace zvkinds {

/** The text's width rounded up plus a third of the font's size rounded up; 0 for an empty text. */
float TextWidthWithMargin(const QPainter &ACanvas, const QString &AText);
/** The text's laid-out height (all its lines) rounded up. */
float TextHeight(const QPainter &ACanvas, const QString &AText);
/** The text's laid-out width rounded up. */
float TextWidth(const QPainter &ACanvas, const QString &AText);
/** TextWidthWithMargin and TextHeight together, the text laid out once. */
QSizeF TextSizeWithMargin(const QPainter &ACanvas, const QString &AText);

/** Qt alignment flags: left or top leading, centre or middle centred, right or bottom trailing. */
int AlignFlags(THoriAlign AHorz, TVertAlign AVert);

/** Draws the text in the rectangle with the canvas font and pen. */
void DrawKindText(QPainter &ACanvas, const QRectF &ARect, const QString &AText, THoriAlign AHorz, TVertAlign AVert,
                  bool AWordWrap);

/** The half-transparent chevron of a carousel's or slider's arrow, in the box @p AInner:
 *  pointing left for @p ABack, right otherwise. */
void DrawArrowChevron(QPainter &ACanvas, const QRectF &AInner, bool ABack, const QColor &AColor);

/** Text on a colour: black on a light one, white on a dark one. */
quint32 ContrastTextColor(quint32 AColor);

// Reading one element of a kind: a missing or empty element gives the
// default, a value that does not read as its type is logged and gives it too.
float ReadFloat(pugi::xml_node AChild, float ADefault, const char *AKind);
bool ReadBool(pugi::xml_node AChild, bool ADefault, const char *AKind);
/** An enumeration by value name (any case). */
template <typename E>
E ReadEnum(pugi::xml_node AChild, E ADefault, const char *AKind);
/** The index of the value name (any case), -1 for an unknown name, -2 for a missing or empty element. */
int ReadEnumIndex(pugi::xml_node AChild, const QMetaEnum &AEnum, const char *AKind);

template <typename E>
E ReadEnum(pugi::xml_node AChild, E ADefault, const char *AKind)
{
    const int v = ReadEnumIndex(AChild, QMetaEnum::fromType<E>(), AKind);
    return v >= 0 ? static_cast<E>(v) : ADefault;
}

// Shared by the range, widget and chart kinds.
/** The catalogue picture of the kind at that place; null when the entry has none. */
QImage CataloguePicture(const TZorvComModel *AModel, int AIndex);
/** The "controlProperties" child of a written element, made when missing. */
pugi::xml_node PropertiesOf(pugi::xml_node ANode);
/** The component's size as the page stores it and gives it back on reading (whole units of the
 *  page scale): areas laid out from it are saved as they are made again after a read. */
QSizeF StoredSize(const TZorvComponent &ACom);

} // namespace zvkinds
