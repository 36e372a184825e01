#include "UStyleCopy.h"
#include "UUndoCommands.h"

#include <components/UZorvComBase.h>
#include <document/UZorvPropConsts.h>

#include <QMetaProperty>
#include <QSet>

#include <algorithm>

namespace {

/** Published property names of the component's class, from the component base down. */
QStringList PublishedNames(const TZorvComponent *ACom)
{
    QStringList names;
    const QMetaObject *meta = ACom->metaObject();
    for (int i = TZorvComponent::staticMetaObject.propertyOffset(); i < meta->propertyCount(); ++i)
        names << QString::fromLatin1(meta->property(i).name());
    names.removeDuplicates();
    return names;
}

bool Publishes(const TZorvComponent *ACom, const QString &AName)
{
    const QMetaObject *meta = ACom->metaObject();
    for (int i = TZorvComponent::staticMetaObject.propertyOffset(); i < meta->propertyCount(); ++i)
        if (AName.compare(QLatin1String(meta->property(i).name()), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

bool IsStyleCopyProperty(const QString &APropName)
{
    // A device frame's direction turns it (its width and height change places) and an action
    // bar's icons carry its links: pasted as style they would change what the target is, not its look.
    for (const char *own : {"ScreenDirection", "ShowBack", "ShowMenu"})
        if (APropName.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return false;
    return TPropMap::GetIsSupportStyleCopy(APropName);
}

QStringList SideValueNames(const QString &APropName)
{
    if (APropName.compare(QLatin1String("BorderVisible"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("AutoDrawlSkin")};
    // A tree's lower row height shrinks its icon to fit the row.
    if (APropName.compare(QLatin1String("ItemHeight"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("IconSize")};
    // A page control's dots each carry a link: fewer dots drop links, more make new ones.
    if (APropName.compare(QLatin1String("ColumnCount"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("LinkContent")};
    // A radius given in pixels is clamped to half the shorter side: turning percent off can lower it.
    if (APropName.compare(QLatin1String("RadiusIsPercent"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("Radius")};
    return {};
}

TZorvComponent *FindComByGroupPath(TZorvGroupBase *ARoot, const QString &AGroupPath, const QString &AControlID)
{
    if (!ARoot)
        return nullptr;
    TZorvGroupBase *group = ARoot;
    for (const QString &id : AGroupPath.split(QLatin1Char(','), Qt::SkipEmptyParts))
    {
        TZorvGroupBase *next = nullptr;
        for (TZorvComponent *c : group->Items())
            if (c->ID() == id)
                next = qobject_cast<TZorvGroupBase *>(c);
        if (!next)
            return nullptr;
        group = next;
    }
    for (TZorvComponent *c : group->Items())
        if (c->ID() == AControlID)
            return c;
    return nullptr;
}

void TPropertyValuesCmd::AddPropValue(TZorvComponent *ACom, const QString &APropName, const QVariant &AOld,
                                      const QVariant &ANew, bool IsKeepEqual)
{
    if (!ACom || (AOld == ANew && !IsKeepEqual))
        return;
    FChanges.append({ACom->GetGroupPathToRootGroup(), ACom->ID(), APropName, AOld, ANew});
}

namespace {
/**
 * When a value is put back: a font family first, since taking a family picks that family's
 * face and styles, which the recorded face and styles then set exactly; a component's
 * geometry text last, since its other values may move its points.
 */
int ApplyPass(const QString &AName)
{
    if (AName == QLatin1String("TextFontFamily"))
        return 0;
    return AName == QLatin1String("CoordinateContent") ? 2 : 1;
}
} // namespace

void TPropertyValuesCmd::Execute()
{
    for (const int pass : {0, 1, 2})
        for (auto it = FChanges.crbegin(); it != FChanges.crend(); ++it)
            if (ApplyPass(it->PropName) == pass)
                if (TZorvComponent *c = FResolver ? FResolver(it->GroupPath, it->ControlID) : nullptr)
                    c->SetComponentPropValue(it->PropName, it->OldValue);
}

void TPropertyValuesCmd::UnExecute()
{
    for (const int pass : {0, 1, 2})
        for (const TChange &ch : FChanges)
            if (ApplyPass(ch.PropName) == pass)
                if (TZorvComponent *c = FResolver ? FResolver(ch.GroupPath, ch.ControlID) : nullptr)
                    c->SetComponentPropValue(ch.PropName, ch.NewValue);
}

QString TPropertyValuesCmd::ToString() const
{
    return QStringLiteral("TPropertyValuesCmd: %1 changes").arg(FChanges.size());
}

std::unique_ptr<TPropertyValuesCmd> CopyComStyle(TZorvComponent *ASource, const QList<TZorvComponent *> &ADestComList,
                                                 bool IsNotifyPropertiesChange, TComResolver AResolver)
{
    if (!ASource)
        return nullptr;
    QList<TZorvComponent *> targets;
    for (TZorvComponent *c : ADestComList)
        if (c && c != ASource)
            targets << c;
    if (targets.isEmpty())
        return nullptr;

    QStringList names;
    for (const QString &n : PublishedNames(ASource))
        if (IsStyleCopyProperty(n))
            names << n;
    std::sort(names.begin(), names.end());
    // The family first: taking it picks its own face and styles, which would undo a face or
    // styles pasted before it.
    std::stable_partition(names.begin(), names.end(),
                          [](const QString &AName) { return AName == QLatin1String("TextFontFamily"); });
    // The corner radius last: it is held within half the shorter side, which the pasted size,
    // style and percent flag set; undo, running backwards, then puts it back first, while the
    // pasted (larger) bounds still hold.
    std::stable_partition(names.begin(), names.end(),
                          [](const QString &AName) { return AName != QLatin1String("Radius"); });

    auto cmd = std::make_unique<TPropertyValuesCmd>(std::move(AResolver));
    for (TZorvComponent *target : targets)
    {
        struct TValue
        {
            QString Name;
            QVariant Source, Old;
        };
        QList<TValue> values, sideValues;
        for (const QString &n : names)
        {
            if (!Publishes(target, n))
                continue;
            values.append({n, ASource->GetComponentPropValue(n), target->GetComponentPropValue(n)});
            if (values.last().Old != values.last().Source)
                for (const QString &side : SideValueNames(n))
                    if (Publishes(target, side))
                        sideValues.append({side, QVariant(), target->GetComponentPropValue(side)});
        }
        // Some values move a component's points (an arrow's curve): its geometry
        // text goes into the step too, so undo and redo end on the exact shape.
        const QVariant geometryBefore = ComGeometryContent(target);
        for (const TValue &v : values)
            target->SetComponentPropValue(v.Name, v.Source);
        // Side values first: undo runs backwards, so they are put back after the
        // values that set them (also when the value setting them left them as they were).
        for (const TValue &v : sideValues)
            cmd->AddPropValue(target, v.Name, v.Old, target->GetComponentPropValue(v.Name), true);
        // What the target took, which a kind may have kept within its own range (a tab bar's
        // corner within half its tab height): redo then ends where the paste did, and a second
        // paste of the same style finds nothing to change.
        for (const TValue &v : values)
            cmd->AddPropValue(target, v.Name, v.Old, target->GetComponentPropValue(v.Name));
        if (geometryBefore.isValid() && !values.isEmpty())
            cmd->AddPropValue(target, QStringLiteral("CoordinateContent"), geometryBefore, ComGeometryContent(target));
        if (IsNotifyPropertiesChange)
            if (IPageWorker *w = target->GetPageWorker())
                w->UpdateSelection(true);
    }
    return cmd;
}
