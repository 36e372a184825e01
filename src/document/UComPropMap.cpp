/*
 * Builds two indexes over the mapped properties on first use, one by property name and one by XML
 * node key, and answers lookups from them. The TMap constructor first registers every property as
 * a plain element, then fetches some of them again, changes their flags and registers them anew.
 * After construction the indexes are constant. The mapping of type identifiers to record kinds
 * stands apart and uses a small list of its own.
 */
#include "UComPropMap.h"

#include <foundation/HalvikError.h>

#include <QHash>
#include <QList>

namespace {

const QList<TPropType> &PropTypes()
{
    static const QList<TPropType> types = {
        {QStringLiteral("Color"), mtkInt64, QStringLiteral("color")},
        {QStringLiteral("IsAutoSize"), mtkBoolean, QStringLiteral("isAutoSize")},
        {QStringLiteral("Status"), mtkEnumeration, QStringLiteral("status")},
        {QStringLiteral("Locked"), mtkBoolean, QStringLiteral("locked")},
        {QStringLiteral("SizeLocked"), mtkBoolean, QStringLiteral("sizeLocked")},
        {QStringLiteral("BorderColor"), mtkInt64, QStringLiteral("borderColor")},
        {QStringLiteral("BorderVisible"), mtkBoolean, QStringLiteral("borderVisible")},
        {QStringLiteral("ExternalURL"), mtkString, QStringLiteral("externalURL")},
        {QStringLiteral("RemarkText"), mtkString, QStringLiteral("remarkText")},
        {QStringLiteral("ShowHorizontalScrollBar"), mtkBoolean, QStringLiteral("showHoriScrollBar")},
        {QStringLiteral("ShowVerticalScrollBar"), mtkBoolean, QStringLiteral("showVertScrollBar")},
        {QStringLiteral("HScrollProgress"), mtkFloat, QStringLiteral("horiScrollProgress")},
    };
    return types;
}

struct TMap
{
    QHash<QString, TPropMember> ByName;
    QHash<QString, TPropMember> ByNode;

    // An attribute is keyed by its parent element as well: Color, held as attribute "color" of
    // element "Color", gets the key "Color__color", while a plain element uses its node name
    // alone.
    static QString NodeKey(const TPropMember &m)
    {
        return m.IsAttr ? m.ParentNodeName + QStringLiteral("__") + m.NodeName : m.NodeName;
    }

    // Returns a copy, so a later pass can change the member freely; nothing takes effect until it
    // goes back through Register.
    TPropMember Get(const QString &name) const
    {
        auto it = ByName.constFind(name);
        if (it == ByName.cend())
            throw EZvException(QStringLiteral("The container has no ") + name + QStringLiteral(" attribute."));
        return it.value();
    }

    void Register(const TPropMember &m)
    {
        ByName.insert(m.PropName, m);
        // Drops the key left by the first pass. When Color becomes an attribute, its old key
        // "color" would otherwise still lead to the version with IsAttr false. The removal goes by
        // node name alone, so node names must stay unique across the table.
        ByNode.remove(m.NodeName);
        ByNode.insert(NodeKey(m), m);
    }

    TMap()
    {
        for (const TPropType &t : PropTypes()) {
            TPropMember m;
            m.PropName = t.PropName;
            m.NodeName = t.NodeName.isEmpty() ? t.PropName : t.NodeName;
            // A kind outside the range mtkString to mtkObject falls back to mtkString.
            m.TypeKind = (t.TypeKind < mtkString || t.TypeKind > mtkObject) ? mtkString : t.TypeKind;
            m.PropType = m.TypeKind == mtkObject ? pdtObject : pdtBasic;
            Register(m);
        }
        // NodeName is the parent element here, and PropArray lists the properties written as its
        // attributes. This pass has to follow the first one, because Get throws for a name not yet
        // registered.
        const QList<TPropAttrXmlMap> attrMaps = {{QStringLiteral("Color"), {QStringLiteral("Color")}}};
        for (const TPropAttrXmlMap &am : attrMaps) {
            for (const QString &name : am.PropArray) {
                TPropMember m = Get(name);
                m.IsAttr = true;
                m.ParentNodeName = am.NodeName;
                Register(m);
            }
        }
        for (const QString &name : {QStringLiteral("ExternalURL")}) {
            // Get returns the member as the passes above left it, so a property that was also an
            // attribute would keep that setting.
            TPropMember m = Get(name);
            m.IsUrlEncode = true;
            Register(m);
        }
    }
};

const TMap &Map()
{
    static const TMap map;
    return map;
}

} // namespace

namespace ComPropMap {

const TPropMember *FindPropMember(const QString &propName)
{
    const auto &byName = Map().ByName;
    auto it = byName.constFind(propName);
    // The pointer leads into the constant static map, which is not modified after construction, so
    // callers may hold on to it.
    return it == byName.cend() ? nullptr : &it.value();
}

const TPropMember &GetPropMember(const QString &propName)
{
    const TPropMember *m = FindPropMember(propName);
    if (!m)
        throw EZvException(QStringLiteral("The container has no ") + propName + QStringLiteral(" attribute."));
    return *m;
}

TPropMember GetPropMemberByNode(const QString &nodeName, const QString &attrName)
{
    // Must build the key the same way as NodeKey, or attribute members would not be found.
    const QString key = attrName.isEmpty() ? nodeName : nodeName + QStringLiteral("__") + attrName;
    return Map().ByNode.value(key, TPropMember());
}

TComDataType GetComDataTypeByTypeID(const QString &typeID)
{
    static const QList<TComDataEntity> entities = {{cdtMaster, {QStringLiteral("Master")}}};
    for (const TComDataEntity &e : entities)
        if (e.ComDataArray.contains(typeID))
            return e.ComDataType;
    return cdtNormal;
}

} // namespace ComPropMap
