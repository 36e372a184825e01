#pragma once

#include "HalvikError.h"

#include "HalvikRttiUtils.h"

#include <QByteArray>
#include <QMetaEnum>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

/**
 * The object serializer: writes an object graph to JSON or XML and reads it
 * back, driven only by the meta-object information of its types (see
 * HalvikRttiUtils.h for how members are described).
 *
 * A type may name its root node with Q_CLASSINFO("hkRoot", "name"); a member is
 * left out with STORED false; the node of a member is the property's name.
 */

/** Every error the serializer raises itself, in JSON mode too. */
class EXmlSerializationError : public EZvException
{
public:
    using EZvException::EZvException;
};

enum class TMemberNodeType { ntNone, ntElement, ntAttribute };

/** One serialized member (or the root entry of a serialized type). */
struct TMemberMap
{
    QMetaProperty Member;         ///< invalid in the root entry and in list item entries
    QMetaType Type;               ///< declared type of the member, the root or the item
    QMetaEnum Enum;               ///< for enumeration and set members
    QString NodeName;
    QString ItemNodeName;         ///< empty means "item"
    TMemberNodeType NodeType = TMemberNodeType::ntElement;
    bool isList = false;
    QList<TMemberMap> List;
};

class TTypeMapping
{
public:
    TMemberMap Map;
    void Populate(const QMetaObject *meta);
    static QString XmlSafeName(const QString &name);
    /** The entries of a structured type's members. */
    static QList<TMemberMap> MembersOf(const QMetaObject *meta);
};

/** Text form of the six geometry values: "(x,y)", "(l,t,r,b)", no spaces. */
bool IsGeometryType(QMetaType type);
QString RecordToText(const QVariant &value);
/** no value for empty text; raises EXmlSerializationError for a bad size text. */
QVariant TextToRecord(QMetaType type, const QString &text);

class TAbstractSerializer
{
public:
    explicit TAbstractSerializer(const QMetaObject *rootType);
    virtual ~TAbstractSerializer() = default;

    /** Writes the instance as the document root; no value when the document cannot be saved. */
    std::optional<QByteArray> Serialize(const TRttiInstance &instance);
    /** A new QObject (caller owns it) for an object root type, else a gadget value. */
    QVariant Deserialize(const QByteArray &stream);

protected:
    using TNode = void *;

    virtual TNode GetRootNode(const QString &name) = 0;
    virtual int GetChildCount(TNode node) = 0;
    virtual TNode GetChildNode(TNode node, int index) = 0;
    virtual TNode FindChildNode(TNode node, const QString &name) = 0;
    virtual TNode AddObjectNode(TNode parent, const QString &name) = 0;
    virtual TNode AddListNode(TNode parent, const QString &name) = 0;
    virtual void WriteInteger(TNode node, const QString &name, qint64 value) = 0;
    virtual void WriteFloat(TNode node, const QString &name, double value) = 0;
    virtual void WriteString(TNode node, const QString &name, const QString &value) = 0;
    virtual std::optional<qint64> ReadInteger(TNode node, const QString &name, int index) = 0;
    virtual std::optional<double> ReadFloat(TNode node, const QString &name, int index) = 0;
    virtual std::optional<QString> ReadString(TNode node, const QString &name, int index) = 0;
    virtual void LoadFromStream(const QByteArray &stream) = 0;
    virtual std::optional<QByteArray> SaveToStream() = 0;

private:
    void WriteObject(const QVariant &value, const TMemberMap &entry, TNode parent);
    void WriteMembers(const TRttiInstance &instance, const TMemberMap &entry, TNode node);
    void WriteValue(const QVariant &value, const TMemberMap &entry, TNode node);
    std::optional<QVariant> ReadObject(TNode node, const TMemberMap &entry, const TRttiInstance *owner);
    void ReadMembers(TNode node, const TMemberMap &entry, const TRttiInstance &instance);
    std::optional<QVariant> ReadValue(const TMemberMap &entry, TNode node, const QString &name, int index);

    TTypeMapping FMemberMap;
    const QMetaObject *FRootType;
};

class TJsonSerializer : public TAbstractSerializer
{
public:
    explicit TJsonSerializer(const QMetaObject *rootType);
    ~TJsonSerializer() override;

protected:
    TNode GetRootNode(const QString &name) override;
    int GetChildCount(TNode node) override;
    TNode GetChildNode(TNode node, int index) override;
    TNode FindChildNode(TNode node, const QString &name) override;
    TNode AddObjectNode(TNode parent, const QString &name) override;
    TNode AddListNode(TNode parent, const QString &name) override;
    void WriteInteger(TNode node, const QString &name, qint64 value) override;
    void WriteFloat(TNode node, const QString &name, double value) override;
    void WriteString(TNode node, const QString &name, const QString &value) override;
    std::optional<qint64> ReadInteger(TNode node, const QString &name, int index) override;
    std::optional<double> ReadFloat(TNode node, const QString &name, int index) override;
    std::optional<QString> ReadString(TNode node, const QString &name, int index) override;
    void LoadFromStream(const QByteArray &stream) override;
    std::optional<QByteArray> SaveToStream() override;

private:
    struct TData;
    std::unique_ptr<TData> FData;
};

class TXmlSerializer : public TAbstractSerializer
{
public:
    explicit TXmlSerializer(const QMetaObject *rootType);
    ~TXmlSerializer() override;

protected:
    TNode GetRootNode(const QString &name) override;
    int GetChildCount(TNode node) override;
    TNode GetChildNode(TNode node, int index) override;
    TNode FindChildNode(TNode node, const QString &name) override;
    TNode AddObjectNode(TNode parent, const QString &name) override;
    TNode AddListNode(TNode parent, const QString &name) override;
    void WriteInteger(TNode node, const QString &name, qint64 value) override;
    void WriteFloat(TNode node, const QString &name, double value) override;
    void WriteString(TNode node, const QString &name, const QString &value) override;
    std::optional<qint64> ReadInteger(TNode node, const QString &name, int index) override;
    std::optional<double> ReadFloat(TNode node, const QString &name, int index) override;
    std::optional<QString> ReadString(TNode node, const QString &name, int index) override;
    void LoadFromStream(const QByteArray &stream) override;
    std::optional<QByteArray> SaveToStream() override;

private:
    struct TData;
    std::unique_ptr<TData> FData;
};

/** Format numbers of the facade. */
constexpr int SerialFormatXml = 0;
constexpr int SerialFormatJson = 1;

/** Makes the serializer of a format; any other number raises with an empty message. */
std::unique_ptr<TAbstractSerializer> CreateSerializer(const QMetaObject *rootType, int format);

/** The facade: one serializer per call, used once. T is a QObject class with an
 *  invokable parameterless constructor, or a gadget. */
template <typename T>
class TSerializer
{
public:
    static std::optional<QByteArray> SerializeToStream(const T &value, int format)
    {
        auto serializer = CreateSerializer(&T::staticMetaObject, format);
        if constexpr (std::is_base_of_v<QObject, T>)
            return serializer->Serialize(TRttiInstance::FromObject(const_cast<T *>(&value)));
        else
            return serializer->Serialize(TRttiInstance::FromGadget(&T::staticMetaObject, const_cast<T *>(&value)));
    }

    static std::unique_ptr<T> DeserializeFromStream(const QByteArray &stream, int format)
    {
        auto serializer = CreateSerializer(&T::staticMetaObject, format);
        QVariant result = serializer->Deserialize(stream);
        if constexpr (std::is_base_of_v<QObject, T>) {
            QObject *object = result.value<QObject *>();
            T *typed = qobject_cast<T *>(object);
            if (!typed) {
                delete object;
                return nullptr;
            }
            return std::unique_ptr<T>(typed);
        } else {
            return std::make_unique<T>(result.value<T>());
        }
    }
};
