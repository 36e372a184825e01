/*
 * Holds the serialized tree as JSON values: the opaque nodes that the base class passes around are
 * pointers to TZvJsonValue objects inside the tree owned by FData->Root. Writing adds children to
 * a root that starts as an empty object, and SaveToStream renders that tree as text. Reading first
 * puts a parsed tree in place with LoadFromStream, then walks it by member name or list index. A
 * node pointer is usable only while the root it came from is in place.
 */
#include "HalvikJsonText.h"
#include "HalvikSerial.h"

#include "HalvikError.h"
#include "ZvValueForms.h"

struct TJsonSerializer::TData
{
    std::unique_ptr<TZvJsonValue> Root = std::make_unique<TZvJsonValue>(TZvJsonValue::TKind::Object);
};

namespace {

TZvJsonValue *J(void *node)
{
    return static_cast<TZvJsonValue *>(node);
}

// A non-negative index picks a list item and ignores the name; a negative one picks an object
// member by name. A null node gives null, but a node of the other kind fails the check instead of
// counting as absent.
TZvJsonValue *Lookup(void *node, const QString &name, int index)
{
    TZvJsonValue *parent = J(node);
    if (!parent)
        return nullptr;
    if (index >= 0) {
        CheckTrue(parent->IsArray());
        return parent->Item(index);
    }
    CheckTrue(parent->IsObject());
    return parent->Find(name);
}

} // namespace

TJsonSerializer::TJsonSerializer(const QMetaObject *rootType)
    : TAbstractSerializer(rootType), FData(std::make_unique<TData>())
{
}

TJsonSerializer::~TJsonSerializer() = default;

TAbstractSerializer::TNode TJsonSerializer::GetRootNode(const QString &)
{
    // The name is ignored because a JSON root object carries none.
    return FData->Root.get();
}

int TJsonSerializer::GetChildCount(TNode node)
{
    CheckTrue(J(node) && J(node)->IsArray());
    return J(node)->Count();
}

TAbstractSerializer::TNode TJsonSerializer::GetChildNode(TNode node, int index)
{
    CheckTrue(J(node) && J(node)->IsArray());
    return J(node)->Item(index);
}

TAbstractSerializer::TNode TJsonSerializer::FindChildNode(TNode node, const QString &name)
{
    CheckTrue(J(node) && J(node)->IsObject());
    return J(node)->Find(name);
}

TAbstractSerializer::TNode TJsonSerializer::AddObjectNode(TNode parent, const QString &name)
{
    return J(parent)->Add(name, std::make_unique<TZvJsonValue>(TZvJsonValue::TKind::Object));
}

TAbstractSerializer::TNode TJsonSerializer::AddListNode(TNode parent, const QString &name)
{
    return J(parent)->Add(name, std::make_unique<TZvJsonValue>(TZvJsonValue::TKind::Array));
}

void TJsonSerializer::WriteInteger(TNode node, const QString &name, qint64 value)
{
    // The number travels as decimal text, so a large 64-bit value such as 9007199254740993 is not
    // rounded through a double.
    J(node)->Add(name, TZvJsonValue::MakeNumber(QString::number(value)));
}

void TJsonSerializer::WriteFloat(TNode node, const QString &name, double value)
{
    J(node)->Add(name, TZvJsonValue::MakeNumber(FloatToStrInv(value)));
}

void TJsonSerializer::WriteString(TNode node, const QString &name, const QString &value)
{
    J(node)->Add(name, TZvJsonValue::MakeString(value));
}

std::optional<qint64> TJsonSerializer::ReadInteger(TNode node, const QString &name, int index)
{
    const TZvJsonValue *v = Lookup(node, name, index);
    // An absent member and an explicit JSON null both read as no value, not as an error.
    if (!v || v->Kind() == TZvJsonValue::TKind::Null)
        return std::nullopt;
    bool ok = false;
    // The text must be a base 10 integer that fits qint64: "12" gives 12, while "1.5" raises.
    const qint64 value = v->Text().toLongLong(&ok, 10);
    if (!ok)
        throw EXmlSerializationError(QStringLiteral("'%1' is not a valid integer value").arg(v->Text()));
    return value;
}

std::optional<double> TJsonSerializer::ReadFloat(TNode node, const QString &name, int index)
{
    const TZvJsonValue *v = Lookup(node, name, index);
    if (!v || v->Kind() == TZvJsonValue::TKind::Null)
        return std::nullopt;
    const auto value = TryStrToFloatInv(v->Text());
    if (!value)
        throw EXmlSerializationError(QStringLiteral("'%1' is not a valid floating point value").arg(v->Text()));
    // A number no double holds reads as no value: the member keeps what it has, and
    // the rest of the document still reads.
    return AsFiniteDouble(value);
}

std::optional<QString> TJsonSerializer::ReadString(TNode node, const QString &name, int index)
{
    const TZvJsonValue *v = Lookup(node, name, index);
    if (!v || v->Kind() == TZvJsonValue::TKind::Null)
        return std::nullopt;
    return v->Text();
}

void TJsonSerializer::LoadFromStream(const QByteArray &stream)
{
    QString error;
    auto root = TZvJsonValue::Parse(stream, &error);
    // Text that is not JSON, or JSON whose root is not an object, has no root to read.
    CheckTrue(root && root->IsObject());
    // Assigning the new root frees the previous tree, so nodes fetched before a load must not be
    // used after it.
    FData->Root = std::move(root);
}

std::optional<QByteArray> TJsonSerializer::SaveToStream()
{
    return FData->Root->ToCompactAscii();
}
