#pragma once

#include "UZorvComData.h"

#include <QString>
#include <QStringList>

enum TProperyDataType { pdtBasic, pdtObject };
enum TZorvTypeKind { mtkString, mtkInteger, mtkInt64, mtkBoolean, mtkFloat, mtkEnumeration, mtkSet, mtkObject };

struct TPropType
{
    QString PropName;
    TZorvTypeKind TypeKind = mtkString;
    QString NodeName; ///< empty: the same as PropName
};

/** How one named value of component data appears in the component XML. */
struct TPropMember
{
    QString PropName;
    QString NodeName;
    bool IsAttr = false;
    QString ParentNodeName;
    TProperyDataType PropType = pdtBasic;
    bool IsUrlEncode = false;
    TZorvTypeKind TypeKind = mtkString;
};

struct TPropAttrXmlMap
{
    QString NodeName;
    QStringList PropArray;
};

struct TComDataEntity
{
    TComDataType ComDataType = cdtNormal;
    QStringList ComDataArray;
};

/**
 * The table from property names to element and attribute names of the
 * component XML, built once from the built-in tables.
 */
namespace ComPropMap {

/** The member of a property name; raises "The container has no <name> attribute." when unmapped. */
const TPropMember &GetPropMember(const QString &propName);
/** nullptr when the name has no member. */
const TPropMember *FindPropMember(const QString &propName);
/** The member whose node key is @p nodeName, or nodeName + "__" + @p attrName
 *  when an attribute name is given; a member with an empty PropName when none. */
TPropMember GetPropMemberByNode(const QString &nodeName, const QString &attrName = QString());
/** cdtMaster for "Master" (case-sensitive), cdtNormal for every other type. */
TComDataType GetComDataTypeByTypeID(const QString &typeID);

} // namespace ComPropMap
