#pragma once

#include "HalvikError.h"

#include <QHash>
#include <QList>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QMetaType>
#include <QSequentialIterable>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>

/**
 * Uniform run-time type access for the object serializer, over Qt's
 * meta-object system.
 *
 * How the design's notions map onto Qt:
 * - a serializable member is a Q_PROPERTY; a plain field is a MEMBER property
 *   (readable and writable), a property of class type is a READ-only property
 *   returning a QObject pointer, filled in place;
 * - members are listed in declaration order, own members before inherited ones;
 *   QObject's own "objectName" is never part of a serialized type;
 * - "not serialized" is the property flag STORED false;
 * - a collection is any type Qt can view as a QSequentialIterable (QList of a
 *   registered type, or a list class registered with ZvRegisterListType).
 */

/** Base of the errors raised by the run-time type helpers. */
class ERttiException : public EZvException
{
public:
    using EZvException::EZvException;
};

class ERttiMemberHelperException : public ERttiException { public: using ERttiException::ERttiException; };
class EEnumerableFactoryException : public ERttiException { public: using ERttiException::ERttiException; };
class EElementAddException : public ERttiException { public: using ERttiException::ERttiException; };
class ERttiElementAddException : public EElementAddException { public: using EElementAddException::EElementAddException; };
class EArrayElementAddException : public EElementAddException { public: using EElementAddException::EElementAddException; };

/** An object (QObject) or a gadget value in memory, with its meta-object. */
struct TRttiInstance
{
    const QMetaObject *Meta = nullptr;
    void *Data = nullptr;
    bool IsObject = false;

    bool IsAssigned() const { return Meta != nullptr && Data != nullptr; }
    static TRttiInstance FromObject(QObject *object);
    static TRttiInstance FromGadget(const QMetaObject *meta, void *data);
    /** The object a QObject-pointer variant holds, or the gadget stored in the
     *  variant itself (the variant must outlive the instance). */
    static TRttiInstance FromVariant(QVariant &value);
};

/** The declared type of a member; an invalid member fails an assertion. */
QMetaType GetMemberType(const QMetaProperty &member);
/** Reads a member; a member that is not a property raises ERttiMemberHelperException. */
QVariant GetMemberValue(const QMetaProperty &member, const TRttiInstance &instance);
/** Writes a member; the value is converted to the member's type by Qt. */
void SetMemberValue(const QMetaProperty &member, const TRttiInstance &instance, const QVariant &value);

/** The serialized members of a meta-object: own properties first, then those
 *  of each ancestor, QObject's own left out. */
QList<QMetaProperty> RttiMembers(const QMetaObject *meta);

/** True for QObject pointer types and gadgets: types that have members of their own. */
bool IsStructuredType(QMetaType type);
/** The meta-object describing the members of a structured type, or nullptr. */
const QMetaObject *StructuredMetaObject(QMetaType type);

/** Enumerating collections. */
class TEnumerableFactory
{
public:
    static bool IsTypeSupported(QMetaType type);
    /** The items of a collection value, in order. Raises EEnumerableFactoryException
     *  for an empty value or one that is not a collection. */
    static QVariantList Items(const QVariant &value);
};

/** Adds items to a collection held in FList; AddFinalize completes the work. */
class TElementAdd
{
public:
    explicit TElementAdd(const QVariant &list);
    virtual ~TElementAdd() = default;
    virtual void Add(const QVariant &item) = 0;
    virtual void AddFinalize() {}
    const QVariant &List() const { return FList; }

protected:
    QVariant FList;
};

/** Adds through the collection's own sequential interface (QList and registered list classes). */
class TSequenceElementAdd : public TElementAdd
{
public:
    explicit TSequenceElementAdd(const QVariant &list);
    void Add(const QVariant &item) override;
    void Clear();
    static bool TypeSupported(QMetaType type);
    static QMetaType GetAddType(QMetaType type);
};

class TElementAddFactory
{
public:
    static bool TypeSupported(QMetaType type);
    /** The item type of a collection type, or an invalid type. */
    static QMetaType GetAddType(QMetaType type);
    /** Raises EElementAddException for an empty or unsupported value. */
    static std::unique_ptr<TElementAdd> CreateElementAdd(const QVariant &list);
};

/** Process-wide type access: lookup by name, methods, properties, construction. */
class TSvRttiInfo
{
public:
    using TConstructorMethod = std::function<QObject *()>;

    /** The type with that name ("TAppOption", "QList<TMapBean>"), or an invalid type. */
    static QMetaType FindType(const QString &qualifiedName);
    /** The method with that name (ASCII case ignored) chosen by the bound rule:
     *  a method without parameters wins at once. Invalid when none. */
    static QMetaMethod GetBasicMethod(const QString &name, const QMetaObject *meta);
    /** The item type of a collection type, or an invalid type. */
    static QMetaType GetEnumeratorType(QMetaType type);
    /** The first member whose name equals the given one without regard to ASCII case. */
    static QMetaProperty GetPropertyByName(const QString &name, const QMetaObject *meta);

    static QVariant GetPropertyValue(const QMetaObject *meta, const QString &name, const TRttiInstance &instance);
    static void SetPropertyValue(const QMetaObject *meta, const QString &name, const TRttiInstance &instance,
                                 const QVariant &value);

    static void RegisterConstructor(const QMetaObject *meta, TConstructorMethod constructor);
    /** A new object: the registered constructor's, else the first invokable
     *  constructor without parameters of the class or an ancestor; nullptr when none. */
    static QObject *CreateType(const QMetaObject *meta);
    /** A new value of a gadget, list or scalar type (default constructed). */
    static QVariant CreateValue(QMetaType type);

private:
    static QHash<const QMetaObject *, TConstructorMethod> &Constructors();
};

/**
 * Makes a list class (derived from QList<Item>, adding methods of its own)
 * usable as a collection by the serializer. Call once before use.
 */
template <typename TList, typename TItem>
void ZvRegisterListType()
{
    if (QMetaType::canView(QMetaType::fromType<TList>(), QMetaType::fromType<QSequentialIterable>()))
        return;
    QMetaType::registerMutableView<TList, QSequentialIterable>([](TList &list) {
        return QSequentialIterable(QMetaSequence::fromContainer<QList<TItem>>(), static_cast<QList<TItem> *>(&list));
    });
    QMetaType::registerConverter<TList, QSequentialIterable>([](const TList &list) {
        return QSequentialIterable(QMetaSequence::fromContainer<QList<TItem>>(),
                                   static_cast<const QList<TItem> *>(&list));
    });
}
