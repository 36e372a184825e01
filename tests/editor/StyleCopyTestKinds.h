/*
 * Defines a group and two component kinds that expose their look as Q_PROPERTYs, so it can be read
 * and written by name through Qt's meta-object system. Both kinds share TextColor, TextSize, Text
 * and BorderVisible, while IconColor is declared on the button alone, which gives a copy one
 * property with no counterpart.
 */
#pragma once

#include <components/UZorvComBase.h>

/** Component kinds with text-look properties for the style-copy tests. */
class TStyleGroup : public TZorvGroupBase
{
    Q_OBJECT
public:
    explicit TStyleGroup(TZorvGroupBase *AParent) : TZorvGroupBase(AParent, -1, nullptr, QStringLiteral("__group__")) {}
};

/** A button-like kind: text look, an icon colour, a caption-like text. */
class TStyleButton : public TZorvComponent
{
    Q_OBJECT
    Q_PROPERTY(quint32 TextColor MEMBER FTextColor)
    Q_PROPERTY(float TextSize MEMBER FTextSize)
    Q_PROPERTY(quint32 IconColor MEMBER FIconColor)
    Q_PROPERTY(QString Text MEMBER FText)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
public:
    explicit TStyleButton(TZorvGroupBase *AGroup) : TZorvComponent(AGroup, -1, nullptr, QStringLiteral("Button")) {}
    quint32 FTextColor = 0xFF000000, FIconColor = 0xFF000000;
    float FTextSize = 14;
    QString FText = QStringLiteral("OK");
};

/** A label-like kind: text look only. */
class TStyleLabel : public TZorvComponent
{
    Q_OBJECT
    Q_PROPERTY(quint32 TextColor MEMBER FTextColor)
    Q_PROPERTY(float TextSize MEMBER FTextSize)
    Q_PROPERTY(QString Text MEMBER FText)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
public:
    explicit TStyleLabel(TZorvGroupBase *AGroup) : TZorvComponent(AGroup, -1, nullptr, QStringLiteral("Label")) {}
    /* These defaults differ from the button's (0xFF333333 against 0xFF000000, 12 against 14), so a
       copied value can be told from an untouched one. */
    quint32 FTextColor = 0xFF333333;
    float FTextSize = 12;
    QString FText = QStringLiteral("Name");
};

