/*
 * Keeps the serialized tree in a pugixml document and gives the base class raw pugixml node
 * pointers as its opaque nodes, wrapped into handles again on each call. Values are stored as the
 * text of child elements, so the number methods go through WriteString and ReadString, and list
 * items are found by position among the elements. The nodes belong to the document in FData, and
 * LoadFromStream resets it, which ends the life of pointers handed out before.
 */
#include "HalvikSerial.h"

#include "HalvikError.h"
#include "UXmlNodeHelper.h"
#include "ZvValueForms.h"

#include <pugixml.hpp>

#include <sstream>

struct TXmlSerializer::TData
{
    pugi::xml_document Doc;
};

namespace {

// A null pointer becomes an empty pugixml handle, on which lookups find nothing, so callers need
// no null test of their own.
pugi::xml_node N(void *node)
{
    return pugi::xml_node(static_cast<pugi::xml_node_struct *>(node));
}

void *H(pugi::xml_node node)
{
    return node ? node.internal_object() : nullptr;
}

std::string U(const QString &text)
{
    return text.toStdString();
}

QString Q(const char *text)
{
    return QString::fromUtf8(text);
}

// Counts elements only, so text and comments between them do not shift the index: with children
// element, comment, element, index 1 gives the third child. An index past the end gives an empty
// handle.
pugi::xml_node ElementAt(pugi::xml_node parent, int index)
{
    int i = 0;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        if (i++ == index)
            return child;
    }
    return {};
}

} // namespace

TXmlSerializer::TXmlSerializer(const QMetaObject *rootType)
    : TAbstractSerializer(rootType), FData(std::make_unique<TData>())
{
}

TXmlSerializer::~TXmlSerializer() = default;

TAbstractSerializer::TNode TXmlSerializer::GetRootNode(const QString &name)
{
    // Serves both directions: a loaded document returns its root whatever its name, and an empty
    // one gets a root with the given name.
    pugi::xml_node root = FData->Doc.document_element();
    if (!root && !name.isEmpty())
        root = FData->Doc.append_child(U(name).c_str());
    return H(root);
}

int TXmlSerializer::GetChildCount(TNode node)
{
    // Must count the same nodes as ElementAt, so that the indexes from 0 to count - 1 all find an
    // element.
    int count = 0;
    for (pugi::xml_node child = N(node).first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            ++count;
    return count;
}

TAbstractSerializer::TNode TXmlSerializer::GetChildNode(TNode node, int index)
{
    return H(ElementAt(N(node), index));
}

TAbstractSerializer::TNode TXmlSerializer::FindChildNode(TNode node, const QString &name)
{
    return H(N(node).child(U(name).c_str()));
}

TAbstractSerializer::TNode TXmlSerializer::AddObjectNode(TNode parent, const QString &name)
{
    return H(N(parent).append_child(U(name).c_str()));
}

TAbstractSerializer::TNode TXmlSerializer::AddListNode(TNode parent, const QString &name)
{
    return H(N(parent).append_child(U(name).c_str()));
}

void TXmlSerializer::WriteInteger(TNode node, const QString &name, qint64 value)
{
    WriteString(node, name, QString::number(value));
}

void TXmlSerializer::WriteFloat(TNode node, const QString &name, double value)
{
    WriteString(node, name, FloatToStrInv(value));
}

void TXmlSerializer::WriteString(TNode node, const QString &name, const QString &value)
{
    pugi::xml_node child = N(node).append_child(U(name).c_str());
    // An empty value still leaves its element behind, so it reads back as an empty string and not
    // as a missing one.
    if (!value.isEmpty())
        child.text().set(U(value).c_str());
}

std::optional<QString> TXmlSerializer::ReadString(TNode node, const QString &name, int index)
{
    pugi::xml_node child = index >= 0 ? ElementAt(N(node), index) : N(node).child(U(name).c_str());
    if (!child)
        return std::nullopt;
    return Q(child.child_value());
}

std::optional<qint64> TXmlSerializer::ReadInteger(TNode node, const QString &name, int index)
{
    const auto text = ReadString(node, name, index);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->trimmed().toLongLong(&ok, 10);
    // Text that is no integer gives 0 as a present value, where the JSON serializer raises.
    return ok ? value : 0;
}

std::optional<double> TXmlSerializer::ReadFloat(TNode node, const QString &name, int index)
{
    const auto text = ReadString(node, name, index);
    if (!text)
        return std::nullopt;
    const auto value = TryStrToFloatInv(*text);
    if (!value)
        throw EXmlSerializationError(QStringLiteral("'%1' is not a valid floating point value").arg(*text));
    // A number no double holds reads as no value: the member keeps what it has, and
    // the rest of the document still reads.
    return AsFiniteDouble(value);
}

void TXmlSerializer::LoadFromStream(const QByteArray &stream)
{
    FData->Doc.reset();
    const pugi::xml_parse_result result = FData->Doc.load_buffer(stream.constData(), static_cast<size_t>(stream.size()));
    CheckTrue(static_cast<bool>(result));
}

std::optional<QByteArray> TXmlSerializer::SaveToStream()
{
    try {
        std::ostringstream out;
        FData->Doc.save(out, "  ", XmlIndentFormat(FData->Doc), pugi::encoding_utf8);
        return QByteArray::fromStdString(out.str());
    } catch (...) {
        return std::nullopt;
    }
}
