/*
 * Builds the rows of a property inspector for the selected components and keeps editor widgets and
 * component values in step. Qt's meta-objects tell which properties the selection shares; those
 * that pass the name lists and have a TPropMap entry become row objects, sorted by entry index.
 * CreatePropControl makes a widget, then AssignValueToPropControl links it to its row, fills it
 * and connects it. An edit runs back through Changed, which finds the row by its widget, and
 * Announce, which hands the value to OnPropertyValueChange. FIsAssginValueDoing is set during a
 * fill, so that filling is not taken for an edit.
 */
#include "UZorvPropertyBuilder.h"

#include "UZorvControls.h"
#include "UZorvPropertyControl.h"

#include <algorithm>
#include <components/UZorvAlertButtonTexts.h>
#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <components/UZorvPopupPanel.h>
#include <components/UZorvTextComponent.h>
#include <controls/UEntryLimits.h>
#include <controls/UZorvColorsManager.h>
#include <controls/VaskNumbers.h>
#include <controls/VaskSmallControls.h>
#include <controls/ZorvColorboxs.h>
#include <document/UDocumentParams.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UZorvPropConsts.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikFonts.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QHash>
#include <QLineEdit>
#include <QMap>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QVarLengthArray>

#include <cmath>
#include <limits>

namespace {

// The caption of a long-text button: "abc\ndef" gives "abc". An empty text gives three dots, so
// that the button still has something to show; a text that merely starts with a line break gives
// an empty caption.
QString FirstLine(const QString &AText)
{
    const QString first = AText.section(QLatin1Char('\n'), 0, 0);
    return AText.isEmpty() ? QStringLiteral("...") : first;
}

using TBindings = QHash<QObject *, QList<QMetaObject::Connection>>;

// Drops the connections recorded for one control. Erasing the entry matters as much as
// disconnecting: the next fill appends to FBindings under the same key and must start from an
// empty list. A control without an entry is left alone.
void Unbind(TBindings &ABindings, QObject *AControl)
{
    auto it = ABindings.find(AControl);
    if (it == ABindings.end())
        return;
    for (const QMetaObject::Connection &c : std::as_const(*it))
        QObject::disconnect(c);
    ABindings.erase(it);
}

/** A drop-down list at least 140 wide, without scroll bars when every item fits. */
void FitDropDown(QComboBox *ACombo)
{
    ACombo->view()->setMinimumWidth(std::max(ACombo->width(), 140));
    ACombo->view()->setVerticalScrollBarPolicy(ACombo->count() < ACombo->maxVisibleItems() ? Qt::ScrollBarAlwaysOff
                                                                                          : Qt::ScrollBarAsNeeded);
}

bool IsGeometryName(const QString &AName)
{
    return AName == QLatin1String("X") || AName == QLatin1String("Y") || AName == QLatin1String("Width") ||
           AName == QLatin1String("Height");
}

// The class name is compared exactly, so a class derived from TZorvComboBox does not count.
// FillNumber uses the answer to decide whether the first item is left out of the list of choices.
bool IsComboBoxKind(const QObject *ACom)
{
    return ACom->metaObject()->inherits(&QObject::staticMetaObject) &&
           QByteArray(ACom->metaObject()->className()) == "TZorvComboBox";
}

} // namespace

// ---------------------------------------------------------------------------
// published properties

TPublishedProp PublishedPropOf(const QMetaProperty &AMeta)
{
    TPublishedProp r;
    r.Meta = AMeta;
    const int id = AMeta.metaType().id();
    // The order of the tests matters. Bool comes first so that it is treated as an enumeration
    // named Boolean, and flags come before enums because Qt answers isEnumType with true for a
    // flag type as well.
    if (id == QMetaType::Bool) {
        r.Kind = TPropKind::Enumeration;
        r.TypeName = QStringLiteral("Boolean");
    } else if (AMeta.isFlagType()) {
        r.Kind = TPropKind::Set;
        r.TypeName = QString::fromLatin1(AMeta.enumerator().name());
    } else if (AMeta.isEnumType()) {
        r.Kind = TPropKind::Enumeration;
        r.TypeName = QString::fromLatin1(AMeta.enumerator().name());
    } else if (AMeta.metaType().flags().testFlag(QMetaType::PointerToQObject)) {
        r.Kind = TPropKind::Object;
        // The meta-object can be null when the pointer's class was not fully known where the
        // property was declared; the type name then stays empty and matches none of the names
        // tested later.
        const QMetaObject *m = AMeta.metaType().metaObject();
        r.TypeName = m ? QString::fromLatin1(m->className()) : QString();
        // Classes derived from TIconEnum are folded into that one name, since FillObject picks the
        // icon group by comparing TypeName with it.
        if (m && m->inherits(&TIconEnum::staticMetaObject))
            r.TypeName = QStringLiteral("TIconEnum");
    } else {
        // The names given here steer the fill: Single, Double, Integer and Byte lead to
        // FillNumber, the rest to FillText, which knows string and TAlphaColor. Renaming one here
        // without the comparisons there sends the property to the wrong editor.
        switch (id) {
        case QMetaType::Float: r.TypeName = QStringLiteral("Single"); break;
        case QMetaType::Double: r.TypeName = QStringLiteral("Double"); break;
        case QMetaType::Int: r.TypeName = QStringLiteral("Integer"); break;
        case QMetaType::UChar: r.TypeName = QStringLiteral("Byte"); break;
        case QMetaType::UInt: r.TypeName = QStringLiteral("TAlphaColor"); break;
        case QMetaType::QString: r.TypeName = QStringLiteral("string"); break;
        default: r.TypeName = QString::fromLatin1(AMeta.metaType().name()); break;
        }
    }
    return r;
}

QList<TPublishedProp> PublishedProperties(const QObject *ACom)
{
    // A class may declare a property again (to hide it, or with another type): the
    // last declaration, the most derived, stands.
    QMap<QString, QMetaProperty> byName;
    const QMetaObject *meta = ACom->metaObject();
    // Starting at TZorvComponent's own offset leaves out what QObject declares, such as
    // objectName. Indexes run from base to derived class, so a later insert under the same name
    // replaces the base's declaration.
    for (int i = TZorvComponent::staticMetaObject.propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        byName.insert(QString::fromLatin1(p.name()), p);
    }
    QList<TPublishedProp> out;
    // Designable is tested after the map has settled on one declaration per name. Tested in the
    // loop above, a derived class that hides a property would leave the base's visible one
    // standing. The result comes out sorted by name, as QMap iterates in key order.
    for (const QMetaProperty &p : std::as_const(byName))
        if (p.isDesignable() && p.isReadable())
            out.append(PublishedPropOf(p));
    return out;
}

namespace {

/** Per class, the index of each published property by its name in lower case
 *  (the most derived declaration); a selection asks the same classes again
 *  and again. Classes live as long as the program, so entries never go stale. */
const QHash<QString, int> &FoldedIndex(const QMetaObject *AMeta)
{
    // Keyed by meta-object, so two components of one class share an entry. Use the returned
    // reference at once: an insert for another class may rehash the cache and move its entries.
    static QHash<const QMetaObject *, QHash<QString, int>> cache;
    auto it = cache.find(AMeta);
    if (it != cache.end())
        return *it;
    QHash<QString, int> index;
    // As in PublishedProperties, the ascending walk lets the most derived declaration overwrite
    // the earlier index. Names that differ only in case fall together here, and the last one
    // stands.
    for (int i = TZorvComponent::staticMetaObject.propertyOffset(); i < AMeta->propertyCount(); ++i)
        index.insert(QString::fromLatin1(AMeta->property(i).name()).toLower(), i);
    return *cache.insert(AMeta, index);
}

} // namespace

// Looks a property up without regard to case. It returns false for a name the class lacks and for
// one whose most derived declaration is not designable; AOut is then left untouched, so callers
// must test the result before they read it.
bool FindPublishedProp(const QObject *ACom, const QString &AName, TPublishedProp &AOut)
{
    const QMetaObject *meta = ACom->metaObject();
    const int i = FoldedIndex(meta).value(AName.toLower(), -1);
    if (i < 0)
        return false;
    const QMetaProperty p = meta->property(i);
    if (!p.isDesignable())
        return false;
    AOut = PublishedPropOf(p);
    return true;
}

QString PropControlMismatchText(const QString &AComClass, const QString &APropName, const QString &AControlClass)
{
    // The three texts go in with one arg call, which replaces the places in a single pass. Chained
    // calls would read a percent sign and digit inside an inserted name as a further place.
    return QStringLiteral("Property type and control do not match: component class %1, property %2, editor class %3")
        .arg(AComClass, APropName, AControlClass);
}

// ---------------------------------------------------------------------------

TPropertyValueBuidler::TPropertyValueBuidler()
    : FExcludeDefaultPropsList(QStringLiteral("Name,StyleName,Tag,Touch,Position,Items,RotateAngle,RotationCenter,"
                                              "ScaleX,ScaleY,Hint,IconAsset,PointListContent,CoordinateContent,"
                                              "LinkContent,URL,HiddenEnumList,Visible,SvgData,IconData")
                                   .split(QLatin1Char(',')))
{
}

TPropertyValueBuidler::~TPropertyValueBuidler() = default;

// Takes over the selection as a copy, with a QPointer beside each entry in the same order. A null
// list empties the selection. The order counts: the last component is the one whose values the
// rows show.
void TPropertyValueBuidler::SetCurrentComList(const QList<TZorvComponent *> *AComList)
{
    FComList.clear();
    FComGuards.clear();
    if (!AComList)
        return;
    FComList = *AComList;
    // An undo or a regrouping can delete the components shown before the editor
    // shows its new selection, and a component made meanwhile announces its
    // values: the rows must not read the ones already gone. Guards cost nothing
    // to set up for a selection of hundreds, unlike a connection per component.
    FComGuards.reserve(FComList.size());
    for (TZorvComponent *c : std::as_const(FComList))
        FComGuards.append(c);
}

// The way to the selection for the rest of the class. When a guard has gone null, the list is
// rebuilt from the survivors in their old order, so the list and the guards stay parallel. The
// result is a reference to the member that a later call may rebuild: copy it before running code
// that can delete components.
const QList<TZorvComponent *> &TPropertyValueBuidler::ComList() const
{
    if (std::any_of(FComGuards.cbegin(), FComGuards.cend(), [](const QPointer<TZorvComponent> &c) { return c.isNull(); })) {
        // The old pointers are thrown away unread, as some of them point to deleted components;
        // the guards alone tell which are left.
        FComList.clear();
        for (const QPointer<TZorvComponent> &c : std::as_const(FComGuards))
            if (c)
                FComList.append(c.data());
        FComGuards.removeIf([](const QPointer<TZorvComponent> &c) { return c.isNull(); });
    }
    return FComList;
}

// Three filters, all without regard to case: the built-in exclusions win over everything, then a
// non-empty IncludeOnlyPropsList must hold the name, and last ExcludePropsList must not. An empty
// include list sets no limit.
bool TPropertyValueBuidler::PassesLists(const QString &AName) const
{
    if (FExcludeDefaultPropsList.contains(AName, Qt::CaseInsensitive))
        return false;
    if (!IncludeOnlyPropsList.isEmpty() && !IncludeOnlyPropsList.contains(AName, Qt::CaseInsensitive))
        return false;
    return !ExcludePropsList.contains(AName, Qt::CaseInsensitive);
}

// Makes the rows for the selection and throws when it is empty. With one class throughout, the
// rows come from what that class publishes; with several, from the names that every class has.
// Rows are appended to FPropObjects, which is not emptied here.
void TPropertyValueBuidler::BuildComPropjects()
{
    const QList<TZorvComponent *> &shown = ComList();
    if (shown.isEmpty())
        throw EHalvikError(QStringLiteral("Com list count is zero."));
    bool same = true;
    // Comparing neighbours is enough, as equality carries along the list: for A, A, B the second
    // pair differs and the loop stops. A single component skips the loop and counts as the same
    // class.
    for (qsizetype i = 1; i < shown.size() && same; ++i)
        same = QByteArray(shown[i - 1]->metaObject()->className()) == shown[i]->metaObject()->className();
    // The last component stands for the selection: its class supplies the hidden enum entries, and
    // AssignValueToPropControl reads its values.
    TZorvComponent *last = ComList().last();
    if (same) {
        static QSet<QByteArray> logged;
        for (const TPublishedProp &p : PublishedProperties(last)) {
            const QString name = p.Name();
            if (!PassesLists(name) || name.startsWith(QLatin1Char('_')))
                continue;
            // Checked before AddPropObject, which throws on a name the map lacks. One unmapped
            // property would otherwise stop the whole build.
            if (!TPropMap::GetItem(name)) {
                // One line per class: a property without a row is a gap in the map, not the user's problem.
                const QByteArray key = QByteArray(last->metaObject()->className()) + '.' + name.toLatin1();
                if (!logged.contains(key)) {
                    logged.insert(key);
                    WriteLog(QStringLiteral("Inspector: %1 publishes %2, which the property map lacks; no row")
                                 .arg(QLatin1String(last->metaObject()->className()), name));
                }
                continue;
            }
            AddPropObject(last, name);
        }
    } else {
        // The starting names are the include list, if there is one, or else the whole map. The
        // passes below only take names away, so what remains is the intersection over the classes.
        // A name from the include list that the classes share but the map lacks makes
        // AddPropObject throw.
        QStringList candidates;
        if (!IncludeOnlyPropsList.isEmpty())
            candidates = IncludeOnlyPropsList;
        else
            for (const TPropMapEntry *e : TPropMap::GetItems())
                candidates << e->Name;
        candidates.removeIf([this](const QString &AName) { return !PassesLists(AName); });
        // Whether a class publishes a property is the class's own matter: a selection of
        // hundreds holds a few classes, each asked once.
        QSet<const QMetaObject *> asked;
        for (TZorvComponent *c : std::as_const(ComList())) {
            if (asked.contains(c->metaObject()))
                continue;
            asked.insert(c->metaObject());
            candidates.removeIf([c](const QString &AName) {
                TPublishedProp p;
                return !FindPublishedProp(c, AName, p);
            });
        }
        for (const QString &name : std::as_const(candidates))
            AddPropObject(last, name);
    }
    // The map's index sets the order of the rows, whatever the order of the names above. A stable
    // sort keeps entries of equal index as they were added, so rows do not swap places between two
    // builds.
    std::stable_sort(FPropObjects.begin(), FPropObjects.end(),
                     [](const auto &a, const auto &b) { return a->Entry->Index < b->Entry->Index; });
}

// Adds one row from its map entry and throws if the map has none. FPropObjects owns the row
// through a unique_ptr, so the returned pointer stays valid when the list grows or is sorted, and
// ends when the row is removed.
TZorvPropObject *TPropertyValueBuidler::AddPropObject(TZorvComponent *ACom, const QString &APropName)
{
    const TPropMapEntry *entry = TPropMap::GetItem(APropName);
    if (!entry)
        throw EHalvikError(
            QStringLiteral("Property name ''%1'' not found, please check the TPropMap.").arg(APropName));
    auto obj = std::make_unique<TZorvPropObject>(APropName);
    obj->Entry = entry;
    obj->SortIndex = entry->Index;
    obj->Title = entry->Title;
    obj->CategoryID = entry->CategoryID;
    obj->IsSupportState = entry->IsSupportState;
    // Hidden values matter to enumerations alone, and without a component there is nothing to ask.
    // The prefix test here is loose: an entry for a longer name that begins with this one is taken
    // too, and FillEnum compares the full names before it hides anything.
    TPublishedProp p;
    if (ACom && FindPublishedProp(ACom, APropName, p) && p.Kind == TPropKind::Enumeration)
        for (const THiddenEnumEntry &h : ACom->HiddenEnumList())
            if (h.PropName.startsWith(APropName))
                obj->SetPropHiddenEnumEntry(h);
    FPropObjects.push_back(std::move(obj));
    return FPropObjects.back().get();
}

// Exact match, case included, unlike FindPublishedProp. A name without a row gives null.
TZorvPropObject *TPropertyValueBuidler::FindPropObject(const QString &APropName) const
{
    for (const auto &o : FPropObjects)
        if (o->PropName() == APropName)
            return o.get();
    return nullptr;
}

// The way back from a widget to its row. The link is made by AssignValueToPropControl, so a
// control that has not been filled yet has no row, and Changed drops what it reports.
TZorvPropObject *TPropertyValueBuidler::GetPropObjectFromControl(QObject *AControl) const
{
    for (const auto &o : FPropObjects)
        if (o->PropControl == AControl)
            return o.get();
    return nullptr;
}

bool TPropertyValueBuidler::IsSelSameTypeCom(QString &ASameTypeID) const
{
    // Cleared first, so the caller finds an empty id whenever the answer is false. An empty
    // selection also counts as false.
    ASameTypeID.clear();
    if (ComList().isEmpty())
        return false;
    const QString id = ComList().last()->TypeID();
    for (TZorvComponent *c : ComList())
        if (c->TypeID() != id)
            return false;
    ASameTypeID = id;
    return true;
}

// Makes the widget the map names for the property, as a child of the row's layout, and returns
// null for a class name not listed here. It sets up look and limits only; the value and the
// connections come later from AssignValueToPropControl, which can fill the same widget again.
QWidget *TPropertyValueBuidler::CreatePropControl(TPropLayout *APropLayout, const QString &APropName)
{
    const QString cls = TPropMap::FindPropControlClassName(APropName);
    auto is = [&](const char *AName) { return cls.compare(QLatin1String(AName), Qt::CaseInsensitive) == 0; };
    QWidget *w = nullptr;
    bool alignLeft = false;
    if (is("TButton")) {
        w = new QPushButton(APropLayout);
    } else if (is("TEdit")) {
        auto *e = new QLineEdit(APropLayout);
        // Text entries are capped at ComTextMaxLength, with ExternalURL as the one exception.
        if (APropName != QLatin1String("ExternalURL"))
            LimitTextLength(e, ComTextMaxLength);
        w = e;
    } else if (is("TCheckBox")) {
        w = new QCheckBox(APropLayout);
        w->resize(16, w->height());
        alignLeft = true;
    } else if (is("TVaskComboBox")) {
        w = new TVaskComboBox(APropLayout);
    } else if (is("TVaskComboColorBox")) {
        auto *b = new TVaskComboColorBox(APropLayout);
        b->SetShowPicker(true);
        b->ShowRecentColors = true;
        b->ShowFavoriteolors = true;
        b->SetShowArrow(false);
        b->SetIsUseGradient(false);
        b->resize(44, 22);
        w = b;
        alignLeft = true;
    } else if (is("TVaskSpinBox")) {
        auto *s = new TVaskSpinBox(APropLayout);
        // Whole numbers with a very wide range by default. FillObject replaces both for a TRange
        // property, and SetGeometryRange narrows the range for X, Y, Width and Height.
        s->setDecimals(0);
        s->setRange(-9999999, 9999999);
        // Without keyboard tracking Qt holds valueChanged back until the entry is finished. Typing
        // 120 is then one change and one undo step, not three for 1, 12 and 120.
        s->setKeyboardTracking(false);
        s->setButtonSymbols(QAbstractSpinBox::NoButtons);
        w = s;
    } else if (is("TSetPropPanel")) {
        w = new TSetPropPanel(APropLayout);
    } else if (is("TNumberComboEdit")) {
        auto *n = new TNumberComboEdit(APropLayout);
        const QStringList items = QStringLiteral("8,9,10,11,12,13,14,16,18,20,24,28,32,40,60,72").split(QLatin1Char(','));
        n->addItems(items);
        // Sixteen sizes and room for seventeen rows, so the whole list shows without scrolling.
        // The list ends at 72, but the limits below let a size up to 300 be typed.
        n->setMaxVisibleItems(int(items.size()) + 1);
        n->SetMinValue(8);
        n->SetMaxValue(300);
        w = n;
    } else if (is("TFontSelector")) {
        auto *f = new TFontSelector(APropLayout);
        f->Data() = GetFontManager()->AvailableFamilies();
        w = f;
    } else if (is("TIconEnumGroup")) {
        auto *g = new TIconEnumGroup(APropLayout);
        g->resize(400, 20);
        g->ButtonSize = 20;
        g->HorzGap = 0;
        g->BitmapSize = 16;
        w = g;
        alignLeft = true;
    } else if (is("TRectangleBorderModeSelector")) {
        w = new TRectangleBorderModeSelector(APropLayout);
        alignLeft = true;
    }
    if (w) {
        w->setProperty("zvAlignLeft", alignLeft);
        // Qt does not show a child added to a parent that is already visible, so it is shown here,
        // and the layout is arranged once the control has its size and alignment mark.
        w->show();
        APropLayout->ArrangeChildren();
    }
    return w;
}

// An explicitly set PageWorker wins over the one the last component names. The result can be null,
// with an empty selection or when the cast fails, so callers must test it.
TZorvPageWorker *TPropertyValueBuidler::Worker() const
{
    if (PageWorker)
        return PageWorker;
    return ComList().isEmpty() ? nullptr : dynamic_cast<TZorvPageWorker *>(ComList().last()->GetPageWorker());
}

// Logs the text and then throws, so it does not return. The fill methods lean on that: after a
// failed cast they call it and go on to use the pointer without a further test.
void TPropertyValueBuidler::Mismatch(QWidget *AControl, const QString &APropName) const
{
    const QString text = PropControlMismatchText(
        ComList().isEmpty() ? QString() : QString::fromLatin1(ComList().last()->metaObject()->className()), APropName,
        AControl ? QString::fromLatin1(AControl->metaObject()->className()) : QString());
    WriteLog(text);
    throw EHalvikError(text);
}

// Fills one widget from the selection and ties it to its row. It does nothing without a control, a
// row or a selection, and throws through Mismatch when the last component does not publish the
// property or the widget is of the wrong class. It can be called again on the same widget for a
// new selection.
void TPropertyValueBuidler::AssignValueToPropControl(QWidget *APropControl, TZorvPropObject *APropObject)
{
    if (!APropControl || !APropObject || ComList().isEmpty())
        return;
    struct TGuard
    {
        bool &Flag;
        explicit TGuard(bool &AFlag) : Flag(AFlag) { Flag = true; }
        // The destructor clears the flag on every way out, including a throw from Mismatch. A flag
        // left set would make Changed drop the user's later edits.
        ~TGuard() { Flag = false; }
    } guard(FIsAssginValueDoing);
    TZorvComponent *last = ComList().last();
    TPublishedProp prop;
    if (!FindPublishedProp(last, APropObject->PropName(), prop))
        Mismatch(APropControl, APropObject->PropName());
    QVariant value;
    // A row with a state shows the state's value in place of the component's. Object properties
    // are left out, as their editors need the object itself; FillObject looks at the state on its
    // own for a range.
    if (APropObject->State && APropObject->State->Value.isValid() && prop.Kind != TPropKind::Object) {
        value = APropObject->State->Value;
    } else {
        value = prop.Meta.read(last);
        // Enumerations and sets travel as key names, which FillEnum and the set panel take. Qt
        // joins flag keys with a bar and the panel gets commas: "a|b" becomes "a,b". Boolean stays
        // a bool, since it has no enumerator to ask.
        if (prop.Kind == TPropKind::Enumeration && prop.TypeName != QLatin1String("Boolean"))
            value = QString::fromLatin1(prop.Meta.enumerator().valueToKey(value.toInt()));
        else if (prop.Kind == TPropKind::Set)
            value = QString::fromLatin1(prop.Meta.enumerator().valueToKeys(value.toInt())).replace(u'|', u',');
    }
    APropControl->setVisible(true);
    APropControl->setEnabled(true);
    // The link must stand before the widget can report a change, because Changed looks the row up
    // by this pointer.
    APropObject->PropControl = APropControl;
    if (auto *row = qobject_cast<TPropLayout *>(APropControl->parentWidget()))
        row->PropObject = APropObject;
    // The connections of the previous fill go first. If they stayed, a widget filled three times
    // would announce one edit three times. Callbacks held in members such as OnChange need no such
    // step, as assigning a new one replaces the old.
    Unbind(FBindings, APropControl);
    switch (prop.Kind) {
    case TPropKind::Enumeration:
        FillEnum(APropControl, APropObject, prop, value);
        break;
    case TPropKind::Set: {
        auto *panel = qobject_cast<TSetPropPanel *>(APropControl);
        if (!panel)
            Mismatch(APropControl, APropObject->PropName());
        panel->SetTypeInfo(prop.Meta.enumerator());
        panel->SetValue(value.toString());
        panel->OnValueChange = [this](QObject *Sender) {
            Changed(Sender, static_cast<TSetPropPanel *>(Sender)->Value());
        };
        // The row keeps the panel's own text and not the one put in, so that it compares with what
        // later changes report.
        APropObject->Value = panel->Value();
        break;
    }
    case TPropKind::Object:
        FillObject(APropControl, APropObject, prop);
        break;
    case TPropKind::Other:
        if (prop.TypeName == QLatin1String("Single") || prop.TypeName == QLatin1String("Double") ||
            prop.TypeName == QLatin1String("Integer") || prop.TypeName == QLatin1String("Byte"))
            FillNumber(APropControl, APropObject, prop, value);
        else
            FillText(APropControl, APropObject, prop, value);
        break;
    }
}

// Boolean goes to a check box, other enumerations to a drop-down list. Both are filled before they
// are connected, so the signals raised by setChecked or setCurrentIndex reach no handler of this
// fill.
void TPropertyValueBuidler::FillEnum(QWidget *AControl, TZorvPropObject *AObj, const TPublishedProp &AProp,
                                     const QVariant &AValue)
{
    if (AProp.TypeName == QLatin1String("Boolean")) {
        auto *box = qobject_cast<QCheckBox *>(AControl);
        if (!box)
            Mismatch(AControl, AObj->PropName());
        box->setChecked(AValue.toBool());
        FBindings[box].append(connect(box, &QCheckBox::toggled, this, [this, box](bool on) { Changed(box, on); }));
        AObj->Value = box->isChecked();
        return;
    }
    auto *combo = qobject_cast<TVaskComboBox *>(AControl);
    if (!combo)
        Mismatch(AControl, AObj->PropName());
    const QMetaEnum e = AProp.Meta.enumerator();
    const bool hides = AObj->PropHiddenEnumRecord.PropName == AObj->PropName() ||
                       AObj->PropHiddenEnumRecord.PropName.compare(AObj->PropName(), Qt::CaseInsensitive) == 0;
    // An alert lists its Yes/No values as its buttons read.
    const auto *alert = dynamic_cast<const IZorvAlertButtonTexts *>(ComList().last());
    const bool yesNo = QByteArray(e.name()) == "TZorvYesAndNo";
    auto itemText = [&](int v) {
        return alert && yesNo ? alert->AlertButtonText(TZorvYesAndNo(v)) : EnumValueText(e, v);
    };
    combo->clear();
    for (int i = 0; i < e.keyCount(); ++i) {
        const int v = e.value(i);
        if (hides && AObj->PropHiddenEnumRecord.Ids.contains(v))
            continue;
        // The enum value rides along as item data, since hidden values shift the positions. With
        // values 0, 1 and 2 and 1 hidden, the second item sits at index 1 but carries 2, and 2 is
        // what gets announced.
        combo->addItem(itemText(v), v);
    }
    // An unknown or empty key gives -1 from keyToValue, which normally matches no item, so the
    // list shows no selection.
    const int current = e.keyToValue(AValue.toString().toLatin1().constData());
    // A hidden current value selects nothing and the row holds no ordinal.
    combo->setCurrentIndex(combo->findData(current));
    // This list shows its items all at once. The limit is set before FitDropDown, which compares
    // it with the item count to settle the scroll bar.
    if (AObj->PropName() == QLatin1String("AniType_Mobile"))
        combo->setMaxVisibleItems(combo->count());
    FitDropDown(combo);
    // An index of -1 means the selection was cleared and is not announced. The builder is the
    // connection's context object, so Qt drops the connection when the builder is destroyed.
    FBindings[combo].append(connect(combo, &QComboBox::currentIndexChanged, this, [this, combo](int AIndex) {
             if (AIndex >= 0)
                 Changed(combo, combo->itemData(AIndex).toInt());
         }));
    AObj->Value = combo->currentIndex() >= 0 ? combo->currentData() : QVariant();
}

// Picks the editor by the object the last component holds: an icon enum, a rectangle border mode
// or a range. Another class, or a null object outside the icon enum case, ends in Mismatch.
void TPropertyValueBuidler::FillObject(QWidget *AControl, TZorvPropObject *AObj, const TPublishedProp &AProp)
{
    TZorvComponent *last = ComList().last();
    QObject *obj = AProp.Meta.read(last).value<QObject *>();
    if (AProp.TypeName == QLatin1String("TIconEnum")) {
        auto *group = qobject_cast<TIconEnumGroup *>(AControl);
        if (!group)
            Mismatch(AControl, AObj->PropName());
        group->SetIconEnum(qobject_cast<TIconEnum *>(obj));
        // The group's value travels as the value name or set text; the page
        // editor writes it into every component's holder and keeps the undo step.
        group->OnChange = [this](QObject *Sender) {
            auto *g = static_cast<TIconEnumGroup *>(Sender);
            const QVariant v = g->IsSet() ? QVariant(g->CheckedSetText())
                                          : QVariant(QString::fromLatin1(g->ValueEnum().valueToKey(g->SelectedValue())));
            Changed(g, v);
        };
        // The row starts with the object itself; after the first edit it holds the value name or
        // set text that OnChange passes to Changed.
        AObj->Value = QVariant::fromValue(obj);
        return;
    }
    if (auto *border = qobject_cast<TRectangleBorderMode *>(obj)) {
        auto *selector = qobject_cast<TRectangleBorderModeSelector *>(AControl);
        if (!selector)
            Mismatch(AControl, AObj->PropName());
        selector->SetBorder(border);
        // The sides are written into every component's own object here, so the page
        // editor records the texts from before as the undo value.
        selector->OnChange = [this, name = AProp.Name()](QObject *Sender) {
            // Changed has the same test, but here it must come earlier: by the time Changed runs,
            // the sides would already be written into the components.
            if (FIsAssginValueDoing)
                return;
            const TRectangleBorderMode *sides = static_cast<TRectangleBorderModeSelector *>(Sender)->Border();
            auto undo = std::make_unique<TUndoValueImpl>();
            undo->SetPropName(name);
            TRectangleBorderMode *lastObj = nullptr;
            for (TZorvComponent *c : std::as_const(ComList())) {
                TPublishedProp p;
                auto *own = FindPublishedProp(c, name, p) ? qobject_cast<TRectangleBorderMode *>(p.Meta.read(c).value<QObject *>())
                                                          : nullptr;
                if (!own) {
                    lastObj = nullptr;
                    break;
                }
                // The old text is taken before the four flags are overwritten, one per component
                // in selection order. Taken afterwards, it would record the new state as the undo
                // value.
                undo->AddValue(own->ToValue());
                own->IsLeftVisible = sides->IsLeftVisible;
                own->IsTopVisible = sides->IsTopVisible;
                own->IsRightVisible = sides->IsRightVisible;
                own->IsBottomVisible = sides->IsBottomVisible;
                lastObj = own;
            }
            // The undo object is lent for the length of this call and deleted when the lambda
            // returns, so a handler must take what it needs at once and not keep the pointer. The
            // value passed is the last component's object, or null if a component had none of its
            // own.
            Changed(Sender, QVariant::fromValue<QObject *>(lastObj), undo.get());
        };
        AObj->Value = QVariant::fromValue<QObject *>(border);
        return;
    }
    if (auto *range = qobject_cast<TRange *>(obj)) {
        auto *spin = qobject_cast<TVaskSpinBox *>(AControl);
        if (!spin)
            Mismatch(AControl, AObj->PropName());
        // A step that is not whole calls for decimals: 0.5 gives two places, 5 gives none.
        // Decimals are set before the range because QDoubleSpinBox rounds its limits to them. A
        // step of zero falls back to 1, so the arrows still move the value.
        const bool decimals = range->Frequency() != std::round(range->Frequency());
        spin->setDecimals(decimals ? 2 : 0);
        spin->setRange(range->Min(), range->Max());
        spin->setSingleStep(range->Frequency() > 0 ? range->Frequency() : 1);
        const float shown = AObj->State && AObj->State->Value.isValid() ? AObj->State->Value.toFloat() : range->Value();
        // Several components may hold different numbers, so the shared value or an empty box is
        // worked out by ValidateBoundValue. A state's value stands for the whole selection and is
        // shown directly.
        if (ComList().size() > 1 && !(AObj->State && AObj->State->Value.isValid()))
            ValidateBoundValue(spin, AObj->PropName(), shown);
        else
            spin->SetValue(shown);
        FBindings[spin].append(connect(spin, &QDoubleSpinBox::valueChanged, this, [this, spin](double v) {
                 // A report equal to PreValue is no change and is dropped; the comparison is made
                 // in float so that a double's extra digits do not count as an edit.
                 if (FIsAssginValueDoing || float(v) == spin->PreValue())
                     return;
                 spin->SetPreValue(float(v));
                 Changed(spin, float(v));
             }));
        // A range row carries its number; the page editor gives it to each component's range.
        AObj->Value = spin->Value();
        return;
    }
    Mismatch(AControl, AObj->PropName());
}

void TPropertyValueBuidler::FillNumber(QWidget *AControl, TZorvPropObject *AObj, const TPublishedProp &AProp,
                                       const QVariant &AValue)
{
    TZorvComponent *last = ComList().last();
    const QString name = AObj->PropName();
    // Two names get editors of their own, SelectedIndex a list of the component's items and
    // TextSize a number list. The other numbers share the spin box at the end.
    if (name == QLatin1String("SelectedIndex")) {
        auto *combo = qobject_cast<TVaskComboBox *>(AControl);
        if (!combo)
            Mismatch(AControl, name);
        const QVariant items = last->property("Items");
        if (!items.canConvert<QStringList>())
            throw EHalvikError(QStringLiteral("Text Component must have a ''Items'' property, and ''Items'' must be "
                                              "TStringList type."));
        QStringList lines = items.toStringList();
        // Items may be a list or one text with line breaks. A text also converts to a list, but to
        // one with a single entry, so it is split here by hand.
        if (items.metaType().id() == QMetaType::QString)
            lines = items.toString().split(QLatin1Char('\n'));
        const bool skipFirst = IsComboBoxKind(last);
        if (skipFirst && !lines.isEmpty())
            lines.removeFirst();
        combo->clear();
        combo->addItems(lines);
        // With the first item left out, list positions lie one below SelectedIndex: a value of 3
        // shows as position 2, and picking position 0 announces 1. A value of 0 gives -1, so
        // nothing is selected, and the row gets 0 back.
        combo->setCurrentIndex(AValue.toInt() - (skipFirst ? 1 : 0));
        FitDropDown(combo);
        FBindings[combo].append(connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, skipFirst](int AIndex) {
                 if (AIndex >= 0)
                     Changed(combo, AIndex + (skipFirst ? 1 : 0));
             }));
        AObj->Value = combo->currentIndex() + (skipFirst ? 1 : 0);
        return;
    }
    if (name == QLatin1String("TextSize")) {
        auto *edit = qobject_cast<TNumberComboEdit *>(AControl);
        if (!edit)
            Mismatch(AControl, name);
        const QString text = QString::number(AValue.toInt());
        const int at = edit->findText(text);
        if (at >= 0)
            edit->setCurrentIndex(at);
        // The entry's own value follows what it shows: picked from the list only,
        // it kept the last component's, and the next commit (the focus leaving
        // a panel being hidden) announced a size nobody chose.
        edit->SetText(text);
        // The old value is brought level before the callback is set, so the first commit without
        // an edit finds no difference and announces nothing.
        edit->SetOldValue(edit->Value());
        edit->SetOnChange([this, edit](QObject *) {
            if (edit->Value() == edit->OldValue())
                return;
            edit->SetOldValue(edit->Value());
            Changed(edit, edit->Value());
        });
        AObj->Value = edit->Value();
        return;
    }
    auto *spin = qobject_cast<TVaskSpinBox *>(AControl);
    if (!spin)
        Mismatch(AControl, name);
    spin->setSingleStep(1);
    // The shift turns the component's own coordinates into those shown, and the handler below
    // takes it off again. It is captured once, for the selection being filled.
    const double shift = PositionShift(name);
    // The range comes before the value: a spin box clamps what it is given to its range, and
    // ValidateBoundValue uses the minimum to show an empty box.
    SetGeometryRange(spin, name);
    ValidateBoundValue(spin, name, AValue);
    FBindings[spin].append(connect(spin, &QDoubleSpinBox::valueChanged, this, [this, spin, shift, name](double v) {
             if (FIsAssginValueDoing || float(v) == spin->PreValue())
                 return;
             spin->SetPreValue(float(v));
             Changed(spin, v - shift);
             // A new place or size moves the ends of the others' ranges.
             if (IsGeometryName(name))
                 for (const auto &o : FPropObjects)
                     if (auto *other = qobject_cast<TVaskSpinBox *>(o->PropControl); other && other != spin)
                         SetGeometryRange(other, o->PropName());
         }));
    AObj->Value = spin->value();
    Q_UNUSED(AProp);
}

// Handles strings and colours. Among strings, the font family, the weight style and the long texts
// have editors of their own, and the rest use a plain line edit.
void TPropertyValueBuidler::FillText(QWidget *AControl, TZorvPropObject *AObj, const TPublishedProp &AProp,
                                     const QVariant &AValue)
{
    TZorvComponent *last = ComList().last();
    const QString name = AObj->PropName();
    if (AProp.TypeName == QLatin1String("string")) {
        if (name == QLatin1String("TextFontFamily")) {
            auto *sel = qobject_cast<TFontSelector *>(AControl);
            if (!sel)
                Mismatch(AControl, name);
            sel->SetFontName(AValue.toString());
            sel->OnChanged = [this](QObject *Sender) {
                auto *s = static_cast<TFontSelector *>(Sender);
                // Without a chosen entry in the list there is no font name to announce, so text
                // that matches nothing is ignored.
                if (s->Combobox()->currentIndex() >= 0)
                    Changed(s, s->Combobox()->currentText());
            };
            AObj->Value = sel->FontName();
            return;
        }
        if (name == QLatin1String("FontWeightStyle")) {
            auto *text = dynamic_cast<TZorvTextComponent *>(last);
            // An icon button's caption is its label part: the faces are the label's.
            if (auto *group = dynamic_cast<TZorvGroupBase *>(last); !text && group)
                for (TZorvComponent *part : group->Items())
                    if (part->Alias() == QLatin1String("label"))
                        text = qobject_cast<TZorvTextComponent *>(part);
            auto *combo = qobject_cast<TVaskComboBox *>(AControl);
            if (!text || !combo)
                Mismatch(AControl, name);
            combo->clear();
            combo->addItems(text->FontWeightStyleList());
            // A style missing from the font's list gives -1 and an empty selection. The row still
            // keeps the component's own text.
            combo->setCurrentIndex(combo->findText(text->FontWeightStyle()));
            FitDropDown(combo);
            FBindings[combo].append(connect(combo, &QComboBox::currentIndexChanged, this, [this, combo](int AIndex) {
                     if (AIndex >= 0)
                         Changed(combo, combo->itemText(AIndex));
                 }));
            AObj->Value = last->property("FontWeightStyle").toString();
            return;
        }
        if (name == QLatin1String("MultilineText") || name == QLatin1String("RemarkText")) {
            auto *button = qobject_cast<QPushButton *>(AControl);
            if (!button)
                Mismatch(AControl, name);
            button->setText(FirstLine(AValue.toString()));
            // The button shows the first line alone, so the full text is kept in a property. The
            // click handler starts from it, and reading the caption back instead would cut the
            // text off after the first line.
            button->setProperty("zvText", AValue.toString());
            const bool multi = name == QLatin1String("RemarkText") || last->property("MultilineText").isValid();
            FBindings[button].append(connect(button, &QPushButton::clicked, this, [this, button, multi] {
                     const QString text = TAlert::InputText(multi, button->property("zvText").toString(), QString(),
                                                            MessageTable[msgPleaseInput],
                                                            multi ? ComMultilineTextMaxLength : ComTextMaxLength);
                     // The dialog's result is read right after InputText returns. On anything but
                     // OK the caption, the stored text and the component stay as they were.
                     if (TAlert::LastResult() != arOk)
                         return;
                     button->setText(FirstLine(text));
                     button->setProperty("zvText", text);
                     Changed(button, text);
                 }));
            AObj->Value = AValue.toString();
            return;
        }
        auto *edit = qobject_cast<QLineEdit *>(AControl);
        if (!edit)
            Mismatch(AControl, name);
        edit->setText(AValue.toString());
        // The line edit can finish editing again while the change is being handled, for instance
        // when the handler takes the focus away. The flag stops that second announcement, and it
        // is reset on a throw too, or later edits would be ignored.
        auto commit = [this, edit] {
            if (IsPropNotifyPageWorker || FIsAssginValueDoing)
                return;
            IsPropNotifyPageWorker = true;
            try {
                Changed(edit, edit->text());
            } catch (...) {
                IsPropNotifyPageWorker = false;
                throw;
            }
            IsPropNotifyPageWorker = false;
        };
        FBindings[edit].append(connect(edit, &QLineEdit::editingFinished, this, commit));
        AObj->Value = edit->text();
        return;
    }
    if (AProp.TypeName == QLatin1String("TAlphaColor")) {
        auto *box = qobject_cast<TVaskComboColorBox *>(AControl);
        if (!box)
            Mismatch(AControl, name);
        box->resize(name == QLatin1String("TextColor") ? 22 : 44, box->height());
        box->setProperty("zvOwnWidth", box->width());
        // The value goes through 64 bits because a colour may exceed int: 4278190080 is larger
        // than 2147483647 and would not fit.
        box->SetColor(quint32(AValue.toLongLong()));
        // One previous colour per component, in selection order: the undo value of the next change.
        TColorValueList prev;
        for (TZorvComponent *c : std::as_const(ComList())) {
            auto v = std::make_unique<TColorValue>();
            v->Color = quint32(c->GetComponentPropValue(name).toLongLong());
            prev.push_back(std::move(v));
        }
        box->SetPrevColors(&prev);
        // One handler serves both the running changes and the final one. PrevColor moves along
        // with each announced colour, so a final report that repeats the last running one is
        // dropped. PrevColors is not touched here, so the undo value still holds the components'
        // colours from the fill.
        auto changed = [this, box](QObject *) {
            if (FIsAssginValueDoing || box->Color() == box->PrevColor)
                return;
            box->PrevColor = box->Color();
            auto undo = std::make_unique<TUndoValueImpl>();
            TZorvPropObject *obj = GetPropObjectFromControl(box);
            if (!obj)
                return;
            undo->SetPropName(obj->PropName());
            for (const auto &v : box->PrevColors())
                undo->AddValue(QVariant::fromValue<quint32>(v->Color));
            Changed(box, QVariant::fromValue<quint32>(box->Color()), undo.get());
        };
        box->OnChanging = changed;
        box->OnChanged = changed;
        // The main window takes its shortcuts back while the colour editor has the keys.
        box->OnFocusChange = [this, box](QObject *) {
            if (!FIsAssginValueDoing && OnDeactiveShortCut)
                OnDeactiveShortCut(box);
        };
        box->OnCloseBox = nullptr;
        box->OnPopupBox = [this, box](QObject *) { ApplyColourLists(box); };
        // A click opens the drop-down without its popup event: the lists are handed over
        // just before the box handles the click.
        box->removeEventFilter(this);
        box->installEventFilter(this);
        if (TZorvAbstractDocument *doc = Worker() ? Worker()->WorkerDocument() : nullptr)
            box->SetProjectFavoriteColors(&doc->ColorParams().FavoriteColors());
        else
            box->SetProjectFavoriteColors(nullptr);
        box->OnExpandModeChange = [this, box](QObject *) {
            if (!FIsAssginValueDoing)
                ColorsManager()->SetExpandModes(box->ExpandModes());
        };
        AObj->Value = QVariant::fromValue<quint32>(box->Color());
        // Set to the colour just shown, so that a report without a real change is dropped by the
        // comparison in the handler above.
        box->PrevColor = box->Color();
        if (AControl->parentWidget())
            AControl->parentWidget()->setAttribute(Qt::WA_PaintUnclipped);
        return;
    }
    // Any other type: the editor stays as it is and the row holds no value.
}

// Hands the colour box the lists it offers. It runs on popup and just before a click, so the box
// gets the lists of the document in use at that moment. Without a worker or document the project
// list is null.
void TPropertyValueBuidler::ApplyColourLists(TVaskComboColorBox *ABox)
{
    // The project's favourites belong to the document of the page being edited, which
    // may have changed since the fill; the user's own lists and open sections live in the
    // shared store, which the drop-down makes when it first opens.
    TZorvAbstractDocument *doc = Worker() ? Worker()->WorkerDocument() : nullptr;
    ABox->SetProjectFavoriteColors(doc ? &doc->ColorParams().FavoriteColors() : nullptr);
    TZorvColorsManager *m = ColorsManager();
    ABox->SetLocalFavoriteColors(&m->FavoriteColors());
    ABox->SetLocalRecentColors(&m->RecentColors());
    ABox->SetExpandModes(m->ExpandModes());
    ABox->UpdateLayout();
}

bool TPropertyValueBuidler::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AEvent->type() == QEvent::MouseButtonRelease) {
        auto *box = qobject_cast<TVaskComboColorBox *>(AWatched);
        auto *me = static_cast<QMouseEvent *>(AEvent);
        // The lists are handed over on a left release inside a closed box that has a row. A
        // release while the list is open, or outside the box, is the end of some other gesture.
        if (box && me->button() == Qt::LeftButton && !box->IsDroppedDown() &&
            box->rect().contains(me->position().toPoint()) && GetPropObjectFromControl(box))
            ApplyColourLists(box);
    }
    // The base class returns false, so the event goes on to the box, which then opens its list as
    // usual.
    return QObject::eventFilter(AWatched, AEvent);
}

// The common end of the editors' handlers. The row stores the value first, because Announce reads
// it from there, and keeps it even if Announce then holds the message back. Changes made during a
// fill, or by a widget without a row, are dropped.
void TPropertyValueBuidler::Changed(QObject *AControl, const QVariant &AValue, IUndoValue *AUndo)
{
    if (FIsAssginValueDoing)
        return;
    TZorvPropObject *obj = GetPropObjectFromControl(AControl);
    if (!obj)
        return;
    obj->Value = AValue;
    Announce(obj, AUndo);
}

void TPropertyValueBuidler::Announce(TZorvPropObject *AObj, IUndoValue *AUndo)
{
    if (IsUpdateProperties || !OnPropertyValueChange || ComList().isEmpty())
        return;
    // A row with a state also stores the value there, since the next fill prefers the state's
    // value to the component's. Colours are brought to quint32 first, so the state holds one type
    // whatever the editor sent.
    if (AObj->State) {
        TPublishedProp p;
        const bool found = FindPublishedProp(ComList().last(), AObj->PropName(), p);
        if (found && p.TypeName == QLatin1String("TAlphaColor"))
            AObj->State->Value = QVariant::fromValue<quint32>(quint32(AObj->Value.toLongLong()));
        else
            AObj->State->Value = AObj->Value;
    }
    // A copy, because the handler may change the selection or delete components while it runs, and
    // ComList returns a reference to the member that would then be rebuilt. The last argument is
    // true for a row without a state.
    const QList<TZorvComponent *> coms = ComList();
    OnPropertyValueChange(coms, AObj->PropName(), AObj->Value, AObj->State.get(), AUndo, !AObj->State);
}

// Sends the row's present value again, without an undo value and with the last argument false.
// Unlike Announce it does not write into the state and does not look at IsUpdateProperties.
void TPropertyValueBuidler::DispatchPropStateChange(TZorvPropObject *AObj)
{
    if (!OnPropertyValueChange || !AObj)
        return;
    const QList<TZorvComponent *> coms = ComList();
    OnPropertyValueChange(coms, AObj->PropName(), AObj->Value, AObj->State.get(), nullptr, false);
}

// The number that the whole selection shares, or nothing when two values differ, a component lacks
// the property or the selection is empty. A range object counts by its current value.
std::optional<double> TPropertyValueBuidler::CommonNumber(const QString &APropName) const
{
    std::optional<double> common;
    // A selection holds few classes, mixed: the property is looked up once per class.
    QVarLengthArray<std::pair<const QMetaObject *, QMetaProperty>, 16> props;
    for (TZorvComponent *c : ComList()) {
        const QMetaObject *meta = c->metaObject();
        auto known = std::find_if(props.begin(), props.end(), [meta](const auto &e) { return e.first == meta; });
        if (known == props.end()) {
            TPublishedProp p;
            if (!FindPublishedProp(c, APropName, p))
                return std::nullopt;
            props.append({meta, p.Meta});
            // Appending may move the array to larger storage once it outgrows its sixteen places,
            // so the iterator is taken afresh.
            known = props.end() - 1;
        }
        QVariant v = known->second.read(c);
        if (auto *range = qobject_cast<TRange *>(v.value<QObject *>()))
            v = range->Value();
        const double d = v.toDouble();
        // qFuzzyCompare works relative to the size of its arguments and is of no use near zero,
        // hence the added 1: 0 and 0 compare as 1 and 1, 0 and 0.5 as 1 and 1.5.
        if (common && !qFuzzyCompare(1 + *common, 1 + d))
            return std::nullopt;
        common = d;
    }
    return common;
}

// Sets the limits of an X, Y, Width or Height field from the page area and the last component's
// minimum size. Other names, an empty selection or a missing worker leave the range as it was.
void TPropertyValueBuidler::SetGeometryRange(TVaskSpinBox *ASpin, const QString &APropName)
{
    TZorvPageWorker *w = Worker();
    if (!w || ComList().isEmpty() || !IsGeometryName(APropName))
        return;
    const double shift = PositionShift(APropName);
    const QRectF area = w->GetComsAvailablePositionArea();
    TZorvComponent *last = ComList().last();
    const QSizeF min = last->GetMinSize();
    double lo = 0, hi = 0;
    if (APropName == QLatin1String("X")) {
        lo = area.left();
        hi = area.right();
    } else if (APropName == QLatin1String("Y")) {
        lo = area.top();
        hi = area.bottom();
    } else if (APropName == QLatin1String("Width")) {
        lo = std::trunc(min.width());
        hi = area.right();
    } else {
        lo = std::trunc(min.height());
        hi = area.bottom();
    }
    // One component of the page's own group: the page editor keeps it inside the area,
    // so a value typed beyond that would be changed again after the field took it. The
    // field's range is the editor's, and the field shows where it held the value.
    if (ComList().size() == 1 && w->ActiveGroup() == static_cast<TZorvGroup *>(w->RootGroup())) {
        // The room left depends on the component's bounds. In an area from 0 to 375, a component
        // 100 wide may have X up to 275, and one whose left edge is at 50 may be up to 325 wide.
        const QRectF r = last->GetValidBound();
        if (APropName == QLatin1String("X"))
            hi = area.right() - r.width();
        else if (APropName == QLatin1String("Y"))
            hi = area.bottom() - r.height();
        else if (APropName == QLatin1String("Width"))
            hi = area.right() - r.left();
        else
            hi = area.bottom() - r.top();
        // A component larger than the area pushes the upper limit below the lower one: 400 wide in
        // an area of 375 gives -25 for X. The lower limit follows, so the two never cross.
        lo = std::min(lo, hi);
    }
    // Narrowing the range can clamp the value and raise valueChanged, which must not pass for an
    // edit. The earlier flag is put back rather than cleared, because this also runs inside a
    // fill, which still needs it set.
    const bool was = FIsAssginValueDoing;
    FIsAssginValueDoing = true;
    ASpin->setRange(lo + shift, hi + shift);
    FIsAssginValueDoing = was;
}

// The distance between a component's own X or Y and the number shown. It is zero unless the
// selection lies in the content group of a popup panel. With that content at X 20, a component at
// 5 shows as 25, and typing 30 announces 10.
double TPropertyValueBuidler::PositionShift(const QString &APropName) const
{
    const bool x = APropName == QLatin1String("X");
    if ((!x && APropName != QLatin1String("Y")) || ComList().isEmpty())
        return 0;
    // The selection lies in one group: the last component's tells where they all are.
    TZorvGroupBase *content = ComList().last()->ParentGroup();
    auto *popup = content ? qobject_cast<TZorvPopupPanelBase *>(content->ParentGroup()) : nullptr;
    if (!popup || popup->Content() != content)
        return 0;
    return x ? content->X() : content->Y();
}

// Decides what a number field shows: one component's value, the bounds of the whole selection, the
// value they share, or an empty box. The callers connect the field after this, so nothing set here
// is announced.
void TPropertyValueBuidler::ValidateBoundValue(TVaskSpinBox *ASpnBox, const QString &APropName,
                                               const QVariant &APropValue)
{
    // The empty look of an earlier selection is cleared first. If it stayed, a real value equal to
    // the minimum would show as blank.
    ASpnBox->setSpecialValueText(QString());
    ASpnBox->setProperty("zvEmpty", false);
    const double shift = PositionShift(APropName);
    if (ComList().size() <= 1) {
        ASpnBox->SetValue(float(APropValue.toDouble() + shift));
        return;
    }
    const bool geometry = APropName == QLatin1String("X") || APropName == QLatin1String("Y") ||
                          APropName == QLatin1String("Width") || APropName == QLatin1String("Height");
    // In this mode the four geometry fields describe the rectangle around the selection, so they
    // show a number even when the components differ. If the parent is not a TZorvGroup, the
    // comparison below decides.
    if (geometry && MultiComAdjustBoundMode == 1) {
        TZorvGroupBase *group = ComList().last()->ParentGroup();
        if (auto *g = dynamic_cast<TZorvGroup *>(group)) {
            const QRectF r = g->GetAvailableComsRect(ComList());
            const double v = APropName == QLatin1String("X")       ? r.left()
                             : APropName == QLatin1String("Y")     ? r.top()
                             : APropName == QLatin1String("Width") ? r.width()
                                                                   : r.height();
            ASpnBox->SetValue(float(v + shift));
            return;
        }
    }
    if (const std::optional<double> common = CommonNumber(APropName)) {
        ASpnBox->SetValue(float(*common + shift));
        return;
    }
    // Values differ: an empty box, which shows the minimum's special text until the user types.
    ASpnBox->setProperty("zvEmpty", true);
    // Qt shows the special text in place of the number while the value is at the minimum, so both
    // lines are needed. The text is a space because an empty one turns the feature off.
    ASpnBox->setSpecialValueText(QStringLiteral(" "));
    ASpnBox->SetValue(float(ASpnBox->minimum()));
}
