#pragma once

#include "HalvikTypes.h"

#include <platform/ZvInput.h>
#include <platform/ZvMessaging.h>

#include <QObject>
#include <QString>
#include <QVariant>

/**
 * Small value types shared by the document, the colour controls, the
 * inspector and the undo system: the colour property value with its one-line
 * text form, and the messages dialogs broadcast on key and mouse presses.
 */

/** A compound property value the undo system can snapshot and restore. */
class IUndoObject
{
public:
    virtual ~IUndoObject() = default;
    virtual QVariant ToValue() const = 0;
    /** A null variant leaves the object unchanged. */
    virtual void ParseValue(const QVariant &AValue) = 0;
};

namespace ZvGlobalEnums {
Q_NAMESPACE
enum TColorFillKind { FtSolid, FtGradient };
Q_ENUM_NS(TColorFillKind)
} // namespace ZvGlobalEnums
// The value names are the stored names and read as plain identifiers everywhere.
using namespace ZvGlobalEnums;

/** A two-stop gradient. */
struct TFillGradient
{
    quint32 Color = 0;
    quint32 Color1 = 0;
    float ColorRatio = 0;
    float ColorRatio1 = 0;
    qint32 Angle = 0;
};

/**
 * A solid colour or a two-stop gradient. Text form:
 * "#AARRGGBB|FtSolid|#AARRGGBB,#AARRGGBB,ratio,ratio1,angle".
 */
class TColorValue : public TCommonInterfaced, public IUndoObject
{
public:
    TColorValue() = default;

    quint32 Color = 0;
    TColorFillKind FillKind = FtSolid;
    TFillGradient Gradient;

    QVariant ToValue() const override;
    /** Raises EConvertError for fewer than three "|" parts, fewer than five
     *  gradient parts, or a part that does not convert; the value is then
     *  unchanged. An unknown fill-kind name reads as FtSolid. */
    void ParseValue(const QVariant &AValue) override;
    QString ToText() const;
    /** Not supported: always raises "UnKnown Error.". */
    [[noreturn]] QString ToString() const;
    /** Every field takes part, the gradient's too for a solid value; ratios
     *  compare within single-precision tolerance. */
    bool IsEqual(const TColorValue &AColor) const;
    TColorValue *Clone() const;
};

/** Reads a colour as the design's colour text: "#" followed by up to eight
 *  hexadecimal digits (the number as is, alpha in the top byte), or a colour
 *  name ("Red", "claRed"; opaque). Raises EConvertError otherwise. */
quint32 StringToAlphaColor(const QString &text);
/** "#" + eight upper-case hexadecimal digits, alpha first. */
QString AlphaColorToHexText(quint32 color);

/** Broadcast by a dialog that received a key press. */
class TFormKeyDownMessage : public TMessage
{
public:
    TFormKeyDownMessage(quint16 AKey, TShiftState AShift, QChar AKeyChar)
        : Key(AKey), KeyChart(AKeyChar), Shift(AShift) {}
    quint16 Key;
    QChar KeyChart;
    TShiftState Shift;
};

/** Broadcast by a dialog that received a mouse press. */
class TFormMouseDownMessage : public TMessage
{
public:
    TFormMouseDownMessage(TMouseButton AButton, TShiftState AShift, float AX, float AY)
        : Button(AButton), Shift(AShift), X(AX), Y(AY) {}
    TMouseButton Button;
    TShiftState Shift;
    float X;
    float Y;
};
