/*
 * Reads, writes, lists and builds values whose types are known only at run time, on top of Qt's
 * meta-objects. A TRttiInstance carries a data pointer and a flag that tells QObjects from
 * gadgets, and the member functions pick the matching Qt call by that flag. Collections are read
 * by copying their items out and filled through an adder that works on its own variant. Lookup by
 * name goes through RttiMembers, while object creation tries a process-wide table of registered
 * constructors before Qt's invokable ones.
 */
#include "HalvikRttiUtils.h"

#include "HalvikError.h"

// A null object gives an unassigned instance, which GetMemberValue and SetMemberValue reject. Data
// must be set from a QObject pointer, because those functions cast it back to exactly that type.
TRttiInstance TRttiInstance::FromObject(QObject *object)
{
    TRttiInstance r;
    if (object) {
        r.Meta = object->metaObject();
        r.Data = object;
        r.IsObject = true;
    }
    return r;
}

TRttiInstance TRttiInstance::FromGadget(const QMetaObject *meta, void *data)
{
    TRttiInstance r;
    r.Meta = meta;
    r.Data = data;
    r.IsObject = false;
    return r;
}

// For a gadget, Data points into the caller's variant, so writes through the instance change that
// variant. A pointer to a gadget is neither case and gives an unassigned instance.
TRttiInstance TRttiInstance::FromVariant(QVariant &value)
{
    const QMetaType type = value.metaType();
    if (type.flags() & QMetaType::PointerToQObject)
        return FromObject(value.value<QObject *>());
    if (type.flags() & QMetaType::IsGadget)
        return FromGadget(type.metaObject(), value.data());
    return {};
}

QMetaType GetMemberType(const QMetaProperty &member)
{
    CheckTrue(member.isValid());
    return member.metaType();
}

QVariant GetMemberValue(const QMetaProperty &member, const TRttiInstance &instance)
{
    CheckTrue(member.isValid());
    if (!instance.IsAssigned())
        throw ERttiMemberHelperException(QStringLiteral("Expecting Property or Field, found: %1")
                                             .arg(QString::fromLatin1(member.typeName())));
    if (instance.IsObject)
        return member.read(static_cast<QObject *>(instance.Data));
    return member.readOnGadget(instance.Data);
}

// A read-only property, or a value Qt cannot convert, makes the write return false, which becomes
// an exception here. Nothing compares the member with instance.Meta, so the caller must pass a
// member that belongs to the instance's class.
void SetMemberValue(const QMetaProperty &member, const TRttiInstance &instance, const QVariant &value)
{
    CheckTrue(member.isValid());
    if (!instance.IsAssigned())
        throw ERttiMemberHelperException(QStringLiteral("Expecting Property or Field"));
    const bool ok = instance.IsObject ? member.write(static_cast<QObject *>(instance.Data), value)
                                      : member.writeOnGadget(instance.Data, value);
    if (!ok)
        throw ERttiMemberHelperException(QStringLiteral("Cannot write %1 with a value of type %2")
                                             .arg(QString::fromLatin1(member.name()),
                                                  QString::fromLatin1(value.typeName())));
}

// Only a class's own range, from propertyOffset to propertyCount, is taken before moving to its
// parent. A property redeclared in a descendant is therefore listed twice, the descendant's first,
// and GetPropertyByName relies on that order to find it.
QList<QMetaProperty> RttiMembers(const QMetaObject *meta)
{
    QList<QMetaProperty> result;
    for (const QMetaObject *m = meta; m && m != &QObject::staticMetaObject; m = m->superClass())
        for (int i = m->propertyOffset(); i < m->propertyCount(); ++i)
            result.append(m->property(i));
    return result;
}

bool IsStructuredType(QMetaType type)
{
    return StructuredMetaObject(type) != nullptr;
}

const QMetaObject *StructuredMetaObject(QMetaType type)
{
    if (!type.isValid())
        return nullptr;
    if (type.flags() & (QMetaType::PointerToQObject | QMetaType::IsGadget))
        return type.metaObject();
    return nullptr;
}

// ---------------------------------------------------------------------------

bool TEnumerableFactory::IsTypeSupported(QMetaType type)
{
    // Reading needs a conversion to the iterable, whereas adding needs a mutable view of it. A
    // type must offer both to be read and filled, and ZvRegisterListType supplies both.
    return type.isValid() && QMetaType::canConvert(type, QMetaType::fromType<QSequentialIterable>());
}

QVariantList TEnumerableFactory::Items(const QVariant &value)
{
    if (!value.isValid())
        throw EEnumerableFactoryException(
            QStringLiteral("Value Specified is Empty, DoGetEnumerator requires an assigned TValue"));
    if (!IsTypeSupported(value.metaType()))
        throw EEnumerableFactoryException(QStringLiteral("No Enumerator Adapter avalable for Value Type Specified: %1")
                                              .arg(QString::fromLatin1(value.typeName())));
    QVariantList items;
    const QSequentialIterable iterable = value.value<QSequentialIterable>();
    for (const QVariant &item : iterable)
        items.append(item);
    return items;
}

// ---------------------------------------------------------------------------

TElementAdd::TElementAdd(const QVariant &list) : FList(list)
{
    if (!list.isValid())
        throw EElementAddException(QStringLiteral("Empty TValue passed to TElementAdd.Create"));
}

TSequenceElementAdd::TSequenceElementAdd(const QVariant &list) : TElementAdd(list)
{
    if (!TypeSupported(list.metaType()))
        throw ERttiElementAddException(QStringLiteral("Expected Add Method not found"));
}

// An item of another type is converted first: the text "12" becomes 12 in a QList<int>, and one
// that does not convert raises before anything is added. Lists of QVariant take the item as it is.
// The view works on FList, the adder's own copy of the variant, so the caller must fetch the
// result with List().
void TSequenceElementAdd::Add(const QVariant &item)
{
    QSequentialIterable view = FList.view<QSequentialIterable>();
    QVariant converted = item;
    const QMetaType itemType = view.metaContainer().valueMetaType();
    if (itemType.id() != QMetaType::QVariant && converted.metaType() != itemType && !converted.convert(itemType))
        throw ERttiElementAddException(QStringLiteral("Cannot add a value of type %1 to %2")
                                           .arg(QString::fromLatin1(item.typeName()),
                                                QString::fromLatin1(FList.typeName())));
    view.addValue(converted, QSequentialIterable::AtEnd);
}

void TSequenceElementAdd::Clear()
{
    const QMetaSequence seq = FList.view<QSequentialIterable>().metaContainer();
    if (seq.canClear())
        seq.clear(FList.data());
    else
        throw ERttiElementAddException(QStringLiteral("The collection cannot be cleared"));
}

bool TSequenceElementAdd::TypeSupported(QMetaType type)
{
    return type.isValid() && QMetaType::canView(type, QMetaType::fromType<QSequentialIterable>());
}

// The item type is reached through a view, so a default-constructed collection is made just to ask
// for it. Unsupported types raise here, whereas TElementAddFactory::GetAddType returns an invalid
// type.
QMetaType TSequenceElementAdd::GetAddType(QMetaType type)
{
    if (!TypeSupported(type))
        throw ERttiElementAddException(QStringLiteral("Expected Add Method not found"));
    QVariant probe(type);
    return probe.view<QSequentialIterable>().metaContainer().valueMetaType();
}

bool TElementAddFactory::TypeSupported(QMetaType type)
{
    return TSequenceElementAdd::TypeSupported(type);
}

QMetaType TElementAddFactory::GetAddType(QMetaType type)
{
    if (!TypeSupported(type))
        return QMetaType();
    return TSequenceElementAdd::GetAddType(type);
}

std::unique_ptr<TElementAdd> TElementAddFactory::CreateElementAdd(const QVariant &list)
{
    if (!list.isValid())
        throw EElementAddException(QStringLiteral("Empty TValue passed to TElementAdd.Create"));
    if (!TypeSupported(list.metaType()))
        throw EElementAddException(
            QStringLiteral("Unsupported TValue type: %1").arg(QString::fromLatin1(list.typeName())));
    return std::make_unique<TSequenceElementAdd>(list);
}

// ---------------------------------------------------------------------------

QMetaType TSvRttiInfo::FindType(const QString &qualifiedName)
{
    return QMetaType::fromName(qualifiedName.toLatin1());
}

// Matches are visited from the class upwards, in declaration order. The bound rises when a match
// has more parameters than the match before it, and a later match below the bound is returned at
// once. With counts 2, 3, 1 the bound goes to 1, then 2, and the third method wins because 1 is
// less than 2. With counts 1, 3 nothing stops the search and the last match is returned.
// Reordering overloads can thus change the choice.
QMetaMethod TSvRttiInfo::GetBasicMethod(const QString &name, const QMetaObject *meta)
{
    QMetaMethod result;
    int bound = 0;
    int lastCount = 0;
    for (const QMetaObject *m = meta; m; m = m->superClass()) {
        for (int i = m->methodOffset(); i < m->methodCount(); ++i) {
            const QMetaMethod method = m->method(i);
            if (QString::fromLatin1(method.name()).compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const int n = method.parameterCount();
            if (n == 0 || n < bound)
                return method;
            if (n > lastCount)
                ++bound;
            lastCount = n;
            result = method;
        }
    }
    return result;
}

QMetaType TSvRttiInfo::GetEnumeratorType(QMetaType type)
{
    return TElementAddFactory::GetAddType(type);
}

QMetaProperty TSvRttiInfo::GetPropertyByName(const QString &name, const QMetaObject *meta)
{
    for (const QMetaProperty &p : RttiMembers(meta))
        if (QString::fromLatin1(p.name()).compare(name, Qt::CaseInsensitive) == 0)
            return p;
    return QMetaProperty();
}

QVariant TSvRttiInfo::GetPropertyValue(const QMetaObject *meta, const QString &name, const TRttiInstance &instance)
{
    const QMetaProperty p = GetPropertyByName(name, meta);
    if (!p.isValid())
        throw ERttiMemberHelperException(QStringLiteral("Expecting Property or Field, found: %1").arg(name));
    return GetMemberValue(p, instance);
}

void TSvRttiInfo::SetPropertyValue(const QMetaObject *meta, const QString &name, const TRttiInstance &instance,
                                   const QVariant &value)
{
    const QMetaProperty p = GetPropertyByName(name, meta);
    if (!p.isValid())
        throw ERttiMemberHelperException(QStringLiteral("Expecting Property or Field"));
    SetMemberValue(p, instance, value);
}

// The function-local static is built on first use, so constructors can be registered during static
// initialization in whatever order the units start. The table has no lock, so register before
// other threads create objects.
QHash<const QMetaObject *, TSvRttiInfo::TConstructorMethod> &TSvRttiInfo::Constructors()
{
    static QHash<const QMetaObject *, TConstructorMethod> table;
    return table;
}

void TSvRttiInfo::RegisterConstructor(const QMetaObject *meta, TConstructorMethod constructor)
{
    Constructors().insert(meta, std::move(constructor));
}

// The table is matched by exact meta-object, so a descendant does not inherit an entry. An empty
// registered function is passed over in favour of the class's own invokable constructors. Nothing
// here keeps the returned pointer, so the caller must take ownership.
QObject *TSvRttiInfo::CreateType(const QMetaObject *meta)
{
    if (!meta)
        return nullptr;
    const auto it = Constructors().constFind(meta);
    if (it != Constructors().constEnd() && *it)
        return (*it)();
    for (int i = 0; i < meta->constructorCount(); ++i)
        if (meta->constructor(i).parameterCount() == 0)
            return meta->newInstance();
    return nullptr;
}

// For an object pointer type this gives a null pointer, not a new object; CreateType makes those.
QVariant TSvRttiInfo::CreateValue(QMetaType type)
{
    return QVariant(type);
}
