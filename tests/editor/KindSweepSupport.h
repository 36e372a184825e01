#pragma once

// Sweeps over every component kind: the kinds that stand alone on a page, the
// properties the inspector writes by name, and for each a valid value unlike
// the one a component has, put in as the inspector puts it.

#include <controls/UGraphicsUtils.h>
#include <components/UZorvComBase.h>
#include <components/UZorvComFactory.h>
#include <components/UZorvTextComponent.h>
#include <document/UZorvArrowHeads.h>
#include <document/UZorvTypes.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/HalvikFonts.h>

#include "PageXmlHelpers.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <QPointF>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace kindsweep {

/**
 * The installed font families in the program's font catalogue while it lives
 * (a text's family and weight style are chosen from it); a catalogue it found
 * empty is emptied again.
 */
class TScopedFontCatalogue
{
public:
    TScopedFontCatalogue() : FWasEmpty(GetFontManager()->AvailableFamilies().isEmpty())
    {
        if (FWasEmpty)
            GetFontManager()->Load();
    }
    ~TScopedFontCatalogue()
    {
        if (FWasEmpty)
            GetFontManager()->Clear();
    }
    TScopedFontCatalogue(const TScopedFontCatalogue &) = delete;
    TScopedFontCatalogue &operator=(const TScopedFontCatalogue &) = delete;

private:
    bool FWasEmpty;
};

/**
 * A page worker that shows every page at a fixed scale, as one whose stored
 * size differs from the size its frame gives: components read their place and
 * size times the scale and save them divided back.
 */
class TScaledPageWorker : public TZorvPageWorker
{
public:
    TScaledPageWorker(const TZorvProjectParams &AParams, QPointF AScale) : TZorvPageWorker(AParams), FScale(AScale) {}
    QPointF PageScale() const override { return FScale; }

private:
    QPointF FScale;
};

/** A page worker at that scale (a plain one at 1 x 1). */
inline std::unique_ptr<TZorvPageWorker> MakePageWorker(const TZorvProjectParams &AParams, QPointF AScale)
{
    if (AScale == QPointF(1, 1))
        return std::make_unique<TZorvPageWorker>(AParams);
    return std::make_unique<TScaledPageWorker>(AParams, AScale);
}

/** A kind of the factory's table left out of a sweep, and why. */
struct TSkippedKind
{
    const char *TypeID;
    const char *Reason;
    bool StandsOnMobile = false; // stands alone on a mobile or pad page
};

/** The kinds that cannot stand alone on a web page's root group. */
inline const std::vector<TSkippedKind> &SkippedKinds()
{
    static const std::vector<TSkippedKind> kinds = {
        {"SlidingDrawer", "made in mobile projects only: the factory refuses it on a web page", true},
        {"Master", "an instance of a master of the project: it is made from a master, never new on its own"},
        {"ScrollViewContentPanel", "a scroll view's content layer: its view makes it, locks it and keeps it out of reach of "
                                   "the pointer and of interactions; alone on a page it could not be selected"},
        {"ScrollViewPort", "a scroll area's viewport: its area makes it, keeps it inert and builds the included page's "
                           "components in it; alone on a page it would hold nothing and could not be selected"},
    };
    return kinds;
}

/** Why the kind is left out on a page of that platform; empty for a kind a sweep takes. */
inline QString SkipReason(const QString &ATypeID, TZorvPlatform APlatform = MtWeb)
{
    const bool mobile = APlatform == MtMobile || APlatform == MtPad;
    for (const TSkippedKind &k : SkippedKinds())
        if (ATypeID == QLatin1String(k.TypeID) && !(mobile && k.StandsOnMobile))
            return QString::fromLatin1(k.Reason);
    return QString();
}

/** Every type ID of the factory's table that stands alone on a page of that platform, in table order. */
inline QStringList PageKinds(TZorvPlatform APlatform = MtWeb)
{
    QStringList ids;
    for (const TZorvComTypeEntry &e : TZorvFactory::TypeTable())
        if (SkipReason(QString::fromLatin1(e.TypeID), APlatform).isEmpty())
            ids << QString::fromLatin1(e.TypeID);
    return ids;
}

/** A property of a kind (or of every kind, with a null kind) the value sweep leaves out, and why. */
struct TPropException
{
    const char *TypeID;
    const char *Prop;
    const char *Reason;
};

inline const std::vector<TPropException> &PropExceptions()
{
    static const std::vector<TPropException> exceptions = {
        // The inspector never shows these (its fixed exclusion list): the control's own state, which
        // interactions change in the preview and which is not stored.
        {nullptr, "Visible", "the control's own visibility; the stored one is IsShow"},
        {nullptr, "ScaleX", "the control's scale, animated by the Scale command, not stored"},
        {nullptr, "ScaleY", "the control's scale, animated by the Scale command, not stored"},
        {nullptr, "RotateAngle", "the control's rotation, animated by the Rotate command; the stored one is its rotation"},
        {nullptr, "RotationCenter", "the control's rotation centre, not stored"},
        {nullptr, "Items", "a text kind's items, parsed from its text whenever the text is set"},
        {nullptr, "LinkContent", "the link list, a structured text with its own tests (links and entries)"},
        {nullptr, "CoordinateContent", "a line's points, with their own tests (curve and point editing)"},
        // A size the kind puts back whenever it is read.
        {"PopupPanel", "Width", "a popup's placeholder is 46 x 46 whenever it is read"},
        {"PopupPanel", "Height", "a popup's placeholder is 46 x 46 whenever it is read"},
        {"HoverPanel", "Width", "a popup's placeholder is 46 x 46 whenever it is read"},
        {"HoverPanel", "Height", "a popup's placeholder is 46 x 46 whenever it is read"},
        {"AlertWindow", "Width", "a popup's placeholder is 46 x 46 whenever it is read"},
        {"AlertWindow", "Height", "a popup's placeholder is 46 x 46 whenever it is read"},
        {"PopupMenu", "Width", "a popup's placeholder is 46 x 46 whenever it is read"},
        {"PopupMenu", "Height", "a popup's placeholder is 46 x 46 whenever it is read"},
        {"SlidingDrawer", "Width", "a popup's placeholder is 46 x 46 whenever it is read"},
        {"SlidingDrawer", "Height", "a popup's placeholder is 46 x 46 whenever it is read"},
        // A line's box follows its points; a slanted one has no size rows in the inspector, and a size
        // given by name moves an end point only while the curve editor holds the line.
        {"Arrow", "Width", "a slanted line's size follows its points"},
        {"Arrow", "Height", "a slanted line's size follows its points"},
        {"Line", "Width", "a slanted line's size follows its points"},
        {"Line", "Height", "a slanted line's size follows its points"},
        // A value only one shape type takes.
        {"Shape", "TriangleDirection", "the shape takes a triangle's direction only while it is a triangle"},
        // Values the kind's element does not hold.
        {"Repeater", "Radius", "the panel base's corner radius: the repeater's element holds none"},
        {"Repeater", "BackgroundVisible", "the panel base's flag, no inspector row: the repeater's element holds none"},
        {"Repeater", "VirtualBorderVisible", "the panel base's flag, no inspector row: the repeater's element holds none"},
        {"StackPanel", "ItemIndex", "the current panel is not stored: after loading the last panel is current"},
        {"Panel", "BackgroundVisible", "the panel base's flag, no property panel row: the kind's element holds none"},
        {"Panel", "VirtualBorderVisible", "the panel base's flag, no property panel row: the kind's element holds none"},
        {"ScrollView", "BackgroundVisible", "the panel base's flag, no property panel row: the kind's element holds none"},
        {"ScrollView", "VirtualBorderVisible", "the panel base's flag, no property panel row: the kind's element holds none"},
        {"ScrollViewContentPanel", "Radius", "the panel base's corner radius: the kind's element holds none"},
        {"ScrollViewContentPanel", "BackgroundVisible", "the panel base's flag, no property panel row: the kind's element holds none"},
        {"ScrollViewContentPanel", "VirtualBorderVisible", "the panel base's flag, no property panel row: the kind's element holds none"},
        {"StackPanel", "BackgroundVisible", "the panel base's flag, no property panel row: the kind's element holds none"},
        {"StackPanel", "VirtualBorderVisible", "the panel base's flag, no property panel row: the kind's element holds none"},
        // A text the kind replaces.
        {"PieChartEx", "MultilineText", "a pie whose values sum to nothing shows its default data instead"},
        {"Graffiti", "PointListContent", "the strokes' point list, no property panel row, with its own tests (reading, commit, undo)"},
        {"ContentPanel", "BackgroundVisible", "the panel base's flag, no property panel row: the kind's element holds none"},
        {"ContentPanel", "VirtualBorderVisible", "the panel base's flag, no property panel row: the kind's element holds none"},
        {"ScrollArea", "BackgroundVisible", "the panel base's flag: the area stores nothing of its own"},
        {"ScrollArea", "VirtualBorderVisible", "the panel base's flag: the area stores nothing of its own"},
        {"ScrollArea", "CanHoriScroll", "the area stores nothing of its own: its content panel passes its scroll settings on"},
        {"ScrollArea", "CanVertScroll", "the area stores nothing of its own: its content panel passes its scroll settings on"},
        {"ImageSlider", "BackgroundVisible", "the panel base's flag, no property panel row: the kind's element holds none"},
        {"ImageSlider", "VirtualBorderVisible", "the panel base's flag, no property panel row: the kind's element holds none"},
        {"ImageSlider", "ItemIndex", "the current slide is not stored: after loading the last slide is current"},
        {"ImageSlider", "IndicatorColor", "the indicator's colour is not stored"},
        {"ContentPanel", "SelectedIndex", "the shown area: a new panel has one area, so no other index is taken"},
        {"IconButtonCommon", "Width", "an icon button's size follows its parts: whatever size is given, the layout puts it back"},
        {"IconButtonCommon", "Height", "an icon button's size follows its parts: whatever size is given, the layout puts it back"},
        {"IconButtonCommon", "BackgroundVisible", "the panel base's flag, no property panel row: the kind's element holds none"},
        {"IconButtonCommon", "VirtualBorderVisible", "the panel base's flag, no property panel row: the kind's element holds none"},
        {"IconLabel2", "Width", "an icon button's size follows its parts: whatever size is given, the layout puts it back"},
        {"IconLabel2", "Height", "an icon button's size follows its parts: whatever size is given, the layout puts it back"},
        {"IconLabel2", "BackgroundVisible", "the panel base's flag, no property panel row: the kind's element holds none"},
        {"IconLabel2", "VirtualBorderVisible", "the panel base's flag, no property panel row: the kind's element holds none"},
        {"IconButton2", "Width", "an icon button's size follows its parts: whatever size is given, the layout puts it back"},
        {"IconButton2", "Height", "an icon button's size follows its parts: whatever size is given, the layout puts it back"},
        {"IconButton2", "BackgroundVisible", "the panel base's flag, no property panel row: the kind's element holds none"},
        {"IconButton2", "VirtualBorderVisible", "the panel base's flag, no property panel row: the kind's element holds none"},
        {"AlarmIcon2", "Width", "an icon button's size follows its parts: whatever size is given, the layout puts it back"},
        {"AlarmIcon2", "Height", "an icon button's size follows its parts: whatever size is given, the layout puts it back"},
        {"AlarmIcon2", "BackgroundVisible", "the panel base's flag, no property panel row: the kind's element holds none"},
        {"AlarmIcon2", "VirtualBorderVisible", "the panel base's flag, no property panel row: the kind's element holds none"},
        {"IconLabel2", "Radius", "the background part of a new one is 24 px: its corner radius stops at half of that (the shape's own sweep takes the row)"},
        {"AlarmIcon2", "Radius", "the background part of a new one is 24 px: its corner radius stops at half of that (the shape's own sweep takes the row)"},
        {"IconButtonCommon", "Radius", "the background part of a new one is 24 px: its corner radius stops at half of that (the shape's own sweep takes the row)"},
        {"IconBar", "Radius", "the panel base's corner radius: the kind's element holds none"},
        {"IconBar", "BackgroundVisible", "the panel base's flag, no property panel row: the kind's element holds none"},
        {"IconBar", "VirtualBorderVisible", "the panel base's flag, no property panel row: the kind's element holds none"},
        {"QuickToolbar", "Radius", "the panel base's corner radius: the kind's element holds none"},
        {"QuickToolbar", "BackgroundVisible", "the panel base's flag, no property panel row: the kind's element holds none"},
        {"QuickToolbar", "VirtualBorderVisible", "the panel base's flag, no property panel row: the kind's element holds none"},
        {"IconButtonCommon", "FontWeightStyle", "the caption part's face, chosen from its own family list: the label's sweep takes the row"},
        {"IconLabel2", "FontWeightStyle", "the caption part's face, chosen from its own family list: the label's sweep takes the row"},
        {"IconButton2", "FontWeightStyle", "the caption part's face, chosen from its own family list: the label's sweep takes the row"},
        {"AlarmIcon2", "FontWeightStyle", "the caption part's face, chosen from its own family list: the label's sweep takes the row"},
        {"ImageCarousel", "SelectedIndex", "the shown picture: a new carousel has none, so no index is taken"},
        {"ImageCarousel", "BackgroundVisible", "the panel base's flag, no property panel row: the kind's element holds none"},
        {"ImageCarousel", "VirtualBorderVisible", "the panel base's flag, no property panel row: the kind's element holds none"},
        {"ImageBackground", "BackgroundVisible", "the panel base's flag, no property panel row: a picture stores only its URL and radius"},
        {"ImageBackground", "VirtualBorderVisible", "the panel base's flag, no property panel row: a picture stores only its URL and radius"},
        {"CompositeComboBox", "Radius", "the panel base's corner radius: the kind's element holds none"},
        {"CompositeComboBox", "BackgroundVisible", "the panel base's flag, no property panel row: the kind's element holds none"},
        {"CompositeComboBox", "VirtualBorderVisible", "the panel base's flag, no property panel row: the kind's element holds none"},
        {"CompositeComboBox", "Text", "a hidden, disabled row: it reads the box's shown option, a value written is only kept"},
        {nullptr, "IconData", "the icon value's undo form, no property panel row: library icons come from the icon library (IconAssetApplyTest)"},
        {nullptr, "SvgData", "the glyph value's undo form, no property panel row: library icons come from the icon library (IconAssetApplyTest)"},
    };
    return exceptions;
}

/** Why a value sweep leaves the kind's property out; empty for one it takes. */
inline QString ExceptionReason(const QString &AType, const QString &AProp)
{
    for (const TPropException &e : PropExceptions())
        if ((!e.TypeID || AType == QLatin1String(e.TypeID)) && AProp == QLatin1String(e.Prop))
            return QString::fromLatin1(e.Reason);
    return QString();
}

/** The property the component's name lookup finds (the most derived of that name). */
inline QMetaProperty FindProperty(const TZorvComponent *ACom, const QString &AName)
{
    const QMetaObject *meta = ACom->metaObject();
    for (int i = meta->propertyCount() - 1; i >= TZorvComponent::staticMetaObject.propertyOffset(); --i)
        if (AName == QLatin1String(meta->property(i).name()))
            return meta->property(i);
    return QMetaProperty();
}

/** The writable properties the component publishes from the component base down, each name once. */
inline QStringList WritableProps(const TZorvComponent *ACom)
{
    QStringList names;
    const QMetaObject *meta = ACom->metaObject();
    for (int i = TZorvComponent::staticMetaObject.propertyOffset(); i < meta->propertyCount(); ++i)
        if (meta->property(i).isWritable())
            names << QString::fromLatin1(meta->property(i).name());
    names.removeDuplicates();
    return names;
}

/** The enumeration of an enumeration-valued property (also one declared in a namespace). */
inline QMetaEnum EnumOf(const QMetaProperty &AProp)
{
    if (AProp.isEnumType())
        return AProp.enumerator();
    const QMetaType type = AProp.metaType();
    if (!type.flags().testFlag(QMetaType::IsEnumeration) || !type.metaObject())
        return QMetaEnum();
    QByteArray name = type.name();
    name = name.mid(name.lastIndexOf(':') + 1);
    const int index = type.metaObject()->indexOfEnumerator(name.constData());
    return index >= 0 ? type.metaObject()->enumerator(index) : QMetaEnum();
}

/** The name after ACurrent in the enumeration (the first after the last). */
inline QString OtherEnumName(const QMetaEnum &AEnum, const QString &ACurrent)
{
    if (!AEnum.isValid() || AEnum.keyCount() < 2)
        return QString();
    for (int i = 0; i < AEnum.keyCount(); ++i)
        if (ACurrent == QLatin1String(AEnum.key(i)))
            return QString::fromLatin1(AEnum.key((i + 1) % AEnum.keyCount()));
    return QString::fromLatin1(AEnum.key(0));
}

/** A text unlike ACurrent with a non-ASCII letter and characters XML must escape. */
inline QString OtherText(const QString &ACurrent)
{
    const QString text = QStringLiteral("Grüße <1> & \"2\"");
    return ACurrent == text ? QStringLiteral("Übung 'a' < b") : text;
}

/** A colour unlike ACurrent, opaque. */
inline quint32 OtherColor(quint32 ACurrent)
{
    return ACurrent == 0xFF3A7BD5u ? 0xFFD5533Au : 0xFF3A7BD5u;
}

/** A number of the range unlike its value: three steps above its low end (or one step off the value). */
inline float OtherRangeValue(const TRange &ARange)
{
    const float step = ARange.Frequency() > 0 ? ARange.Frequency() : 1;
    float v = ARange.Min() + 3 * step;
    if (v > ARange.Max())
        v = ARange.Max();
    if (std::abs(v - ARange.Value()) < step / 2)
        v = v + step <= ARange.Max() ? v + step : v - 2 * step;
    return v;
}

/** The first entry of AList unlike ACurrent; empty when there is none. */
inline QString OtherOf(const QStringList &AList, const QString &ACurrent)
{
    for (const QString &s : AList)
        if (!s.isEmpty() && s != ACurrent)
            return s;
    return QString();
}

/**
 * A valid value for the component's property AName unlike the one it has, in
 * the form the inspector hands over (enumerations and object properties by
 * their text); null when there is none to make. A text's family and weight
 * style come from the font catalogue (see TScopedFontCatalogue).
 */
inline QVariant OtherValue(TZorvComponent *ACom, const QString &AName)
{
    const QMetaProperty p = FindProperty(ACom, AName);
    if (!p.isValid() || !p.isWritable())
        return QVariant();
    const QVariant current = ACom->GetComponentPropValue(AName);

    // Values whose valid forms depend on the property rather than its type.
    if (AName == QLatin1String("X") || AName == QLatin1String("Y"))
        return double(current.toDouble() + 13);
    if (AName == QLatin1String("Width") || AName == QLatin1String("Height"))
        return double(current.toDouble() + 17);
    if (AName == QLatin1String("ScaleX") || AName == QLatin1String("ScaleY"))
        return current.toDouble() == 2 ? 1.5 : 2.0;
    if (AName == QLatin1String("RotateAngle"))
        return current.toDouble() == 30 ? 45.0 : 30.0;
    if (AName == QLatin1String("RotationCenter"))
        return current.toPointF() == QPointF(0.25, 0.75) ? QPointF(0.75, 0.25) : QPointF(0.25, 0.75);
    if (AName == QLatin1String("ExternalURL") || AName == QLatin1String("URL")) // a component may normalise it
        return current.toString().startsWith(QStringLiteral("https://example.org/ä"))
                   ? QStringLiteral("https://example.org/ö")
                   : QStringLiteral("https://example.org/ä?a=1&b=<2>");
    if (AName == QLatin1String("TextSize"))
        return current.toInt() == 18 ? 20 : 18;
    if (AName == QLatin1String("ArrowPointShowModes")) {
        // The heads are a set: the inspector's row gives its member names, comma-separated.
        const QMetaEnum heads = QMetaEnum::fromType<UZorvArrowHeads::TArrowPointShowModes>();
        const QByteArray keys = current.toString().replace(u',', u'|').remove(u' ').toLatin1();
        const int now = keys.isEmpty() ? 0 : heads.keysToValue(keys.constData());
        return QString::fromLatin1(heads.valueToKeys(now % 3 + 1)).replace(u'|', u',');
    }
    if (AName == QLatin1String("SelectedIndex"))
        return current.toInt() == 1 ? 0 : 1;
    if (AName == QLatin1String("TextFontFamily")) {
        const QString family = OtherOf(GetFontManager()->AvailableFamilies(), current.toString());
        return family.isEmpty() ? QVariant() : QVariant(family);
    }
    if (AName == QLatin1String("FontWeightStyle")) {
        auto *text = qobject_cast<TZorvTextComponent *>(ACom);
        const QString style = text ? OtherOf(text->FontWeightStyleList(), current.toString()) : QString();
        return style.isEmpty() ? QVariant() : QVariant(style);
    }
    if (AName == QLatin1String("LinkContent") || AName == QLatin1String("CoordinateContent"))
        return QVariant(); // structured texts, with their own sweeps

    if (p.metaType().flags().testFlag(QMetaType::PointerToQObject)) {
        QObject *obj = p.read(ACom).value<QObject *>();
        if (auto *range = qobject_cast<TRange *>(obj))
            return double(OtherRangeValue(*range));
        // Border sides travel as their text form, "L|T|R|B" with "-1" shown and "0" hidden.
        if (dynamic_cast<TRectangleBorderMode *>(obj))
            return current.toString() == QLatin1String("0|-1|-1|0") ? QStringLiteral("-1|0|0|-1")
                                                                      : QStringLiteral("0|-1|-1|0");
        if (qobject_cast<TIconEnum *>(obj)) {
            const QMetaObject *meta = obj->metaObject();
            for (int i = TIconEnum::staticMetaObject.propertyOffset(); i < meta->propertyCount(); ++i) {
                if (const QMetaEnum e = EnumOf(meta->property(i)); e.isValid()) {
                    const QString name = OtherEnumName(e, current.toString());
                    return name.isEmpty() ? QVariant() : QVariant(name);
                }
                // A set, by its text: the font styles are the one set an icon enumeration holds.
                if (meta->property(i).metaType().id() == QMetaType::QString)
                    return current.toString() == QLatin1String("[fsBold,fsUnderline]")
                               ? QStringLiteral("[fsItalic]")
                               : QStringLiteral("[fsBold,fsUnderline]");
            }
        }
        return QVariant();
    }
    if (const QMetaEnum e = EnumOf(p); e.isValid()) {
        const QString name = OtherEnumName(e, current.toString());
        return name.isEmpty() ? QVariant() : QVariant(name);
    }
    switch (p.metaType().id()) {
    case QMetaType::Bool:
        return !current.toBool();
    case QMetaType::UInt:
        return quint32(OtherColor(current.toUInt()));
    case QMetaType::Int:
        return current.toInt() + 1;
    case QMetaType::Float:
    case QMetaType::Double:
        return current.toDouble() == 6 ? 8.0 : 6.0;
    case QMetaType::QString:
        return OtherText(current.toString());
    case QMetaType::QStringList:
        return current.toStringList() == QStringList{QStringLiteral("Eins"), QStringLiteral("Zwei & drei <é>")}
                   ? QStringList{QStringLiteral("Drei")}
                   : QStringList{QStringLiteral("Eins"), QStringLiteral("Zwei & drei <é>")};
    default:
        return QVariant();
    }
}

/**
 * A text kind sized to its text: while auto-size is on, the property panel's size
 * rows are off, and the size follows the text and its style (measured again
 * whenever they change and whenever the component is read).
 */
inline bool SizeFollowsText(const TZorvComponent *ACom)
{
    return ACom && ACom->IsAutoSize() && qobject_cast<const TZorvTextComponent *>(ACom);
}

/** The property is one of the size rows, which are off while the size follows the text. */
inline bool IsSizeProp(const QString &AName)
{
    return AName == QLatin1String("Width") || AName == QLatin1String("Height");
}

/**
 * For a text kind sized to its text: a fault when its size is not the one
 * measuring its text now gives (the size it had is put back); empty when it
 * is, and for any other component.
 */
inline QString SizeNotAsMeasured(TZorvComponent *ACom)
{
    auto *text = qobject_cast<TZorvTextComponent *>(ACom);
    if (!SizeFollowsText(ACom) || !ACom->scene())
        return QString();
    const QSizeF had(ACom->Width(), ACom->Height());
    text->MeasureSize();
    const QSizeF measured(ACom->Width(), ACom->Height());
    if (measured == had)
        return QString();
    ACom->SetSize(had);
    return QStringLiteral("sized to its text, it is %1 x %2, measured %3 x %4")
        .arg(had.width())
        .arg(had.height())
        .arg(measured.width())
        .arg(measured.height());
}

/** The property holds a colour (a colour editor applies it live and hands the value from before). */
inline bool IsColorProp(TZorvComponent *ACom, const QString &AName)
{
    const QMetaProperty p = FindProperty(ACom, AName);
    return AName.contains(QLatin1String("Color"), Qt::CaseInsensitive) && p.isValid() &&
           (p.metaType().id() == QMetaType::UInt || p.metaType().id() == QMetaType::QColor);
}

/** Puts AValue into the components' property the way the inspector does: one undo step. */
inline void AssignAsInspector(TZorvPageWorker *AWorker, const QList<TZorvComponent *> &AComs, const QString &AName,
                              const QVariant &AValue)
{
    if (std::any_of(AComs.begin(), AComs.end(), [&](TZorvComponent *c) { return IsColorProp(c, AName); })) {
        TUndoValueImpl before;
        before.SetPropName(AName);
        for (TZorvComponent *c : AComs) {
            before.AddValue(c->GetComponentPropValue(AName));
            c->SetComponentPropValue(AName, AValue);
        }
        AWorker->AssignComPropValue(AComs, AName, AValue, &before);
    } else {
        AWorker->AssignComPropValue(AComs, AName, AValue);
    }
}
inline void AssignAsInspector(TZorvPageWorker *AWorker, TZorvComponent *ACom, const QString &AName,
                              const QVariant &AValue)
{
    AssignAsInspector(AWorker, QList<TZorvComponent *>{ACom}, AName, AValue);
}

/**
 * The inspector rows a component switches off while it is shown there (an
 * avatar's colours under a colour style): such a row takes no value meanwhile.
 * Listens to the worker from SetPropInitiaToInspector on, while it lives.
 */
class TSwitchedOffRows
{
public:
    explicit TSwitchedOffRows(TZorvPageWorker *AWorker) : FWorker(AWorker)
    {
        FWorker->OnComEnableChangeFromInspector = [this](QObject *, const QString &AName, bool AEnable) {
            if (AEnable)
                FOff.remove(AName);
            else
                FOff.insert(AName);
        };
    }
    ~TSwitchedOffRows() { FWorker->OnComEnableChangeFromInspector = nullptr; }
    TSwitchedOffRows(const TSwitchedOffRows &) = delete;
    TSwitchedOffRows &operator=(const TSwitchedOffRows &) = delete;
    bool Contains(const QString &AName) const { return FOff.contains(AName); }

private:
    TZorvPageWorker *FWorker;
    QSet<QString> FOff;
};

/** A value as text, for comparing and for a message. */
inline QString Shown(const QVariant &AValue)
{
    if (AValue.typeId() == QMetaType::QStringList)
        return AValue.toStringList().join(u'|');
    if (AValue.typeId() == QMetaType::QPointF)
        return QStringLiteral("(%1, %2)").arg(AValue.toPointF().x()).arg(AValue.toPointF().y());
    return AValue.toString();
}

/** Where two saved texts part, to follow a fault's line. */
inline QString Diff(const QString &AExpected, const QString &AActual)
{
    return QStringLiteral("\n    ") + QString::fromStdString(pagexml::Difference(AActual, AExpected));
}

} // namespace kindsweep
