#pragma once

#include <foundation/USysUtils.h>
#include <foundation/UZorvEnums.h>

#include <QDateTime>
#include <QObject>
#include <QString>

#include <initializer_list>

/** Folder of the page thumbnails inside a project container. */
inline constexpr char kThumbFolderName[] = "9A5BF20F-8912-4F74-9E2A-3A99ECE6F33E";

/** Enumerations of the project tree whose value names are stored in the index. */
namespace ZvDocumentTree {
Q_NAMESPACE

enum TNodeDataType { ndtPageData, ndtMasterPageData, ndtModuleData, ndtMainModuleData, ndtMasterModuleData };
Q_ENUM_NS(TNodeDataType)

/** The colour tag a user puts on a page or folder. */
enum TZorvPageStatus { psWhite, psBlue, psGreen, psRed, psYellow, psGray };
Q_ENUM_NS(TZorvPageStatus)

} // namespace ZvDocumentTree

using ZvDocumentTree::TNodeDataType;
using ZvDocumentTree::ndtPageData;
using ZvDocumentTree::ndtMasterPageData;
using ZvDocumentTree::ndtModuleData;
using ZvDocumentTree::ndtMainModuleData;
using ZvDocumentTree::ndtMasterModuleData;
using ZvDocumentTree::TZorvPageStatus;
using ZvDocumentTree::psWhite;
using ZvDocumentTree::psBlue;
using ZvDocumentTree::psGreen;
using ZvDocumentTree::psRed;
using ZvDocumentTree::psYellow;
using ZvDocumentTree::psGray;

/** A set of node kinds. */
class TNodeDataTypes
{
public:
    constexpr TNodeDataTypes() = default;
    constexpr TNodeDataTypes(std::initializer_list<TNodeDataType> items)
    {
        for (TNodeDataType t : items)
            FBits |= Bit(t);
    }
    constexpr bool Contains(TNodeDataType t) const { return (FBits & Bit(t)) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr TNodeDataTypes &Include(TNodeDataType t)
    {
        FBits |= Bit(t);
        return *this;
    }
    constexpr bool operator==(const TNodeDataTypes &o) const { return FBits == o.FBits; }

private:
    static constexpr unsigned Bit(TNodeDataType t) { return 1u << unsigned(t); }
    unsigned FBits = 0;
};

/** The team-project lock of a page. UserID 0 means nobody holds it. */
struct TEnterprisePageLockInfo
{
    QString PageID;
    qint32 UserID = 0;
    QString UserName;
    QString UserEmail;
    QDateTime LockTime;
};

/** Whether the project being created or open is a team project. The main
 *  window sets it before it creates or converts a project; the document sets
 *  it from the index when it opens one. The team-project rules of the tree
 *  test it. */
extern TZorvProjectType CurrentProjectType;

