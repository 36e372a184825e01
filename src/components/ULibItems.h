#pragma once

// What an item of one of the window's library lists stands for when it is
// dropped on the page: every list that offers items to the page (catalogue,
// icons, user libraries, masters) marks its items through these.

#include <QListWidgetItem>
#include <QModelIndex>
#include <QString>
#include <Qt>

/** What an item of one of the window's lists stands for when it is dropped on the page. */
enum class TLibItemKind { None, Catalogue, PngIcon, SvgIcon, UserLibCom, Master };

/**
 * An icon of the icon library as the page takes it. PNG icons name their
 * picture file; vector icons their font, glyph code and SVG file. The file
 * may be empty on a list item: the icon's copy is written only when it is used.
 */
struct TLibIconAsset
{
    bool IsSvg = false;
    QString ID;
    QString URL;
    QString FontName;
    int FontCode = -1;
};

/** The item roles the drop reads: the kind, and the type ID, master ID or component file. */
constexpr int LibItemKindRole = Qt::UserRole + 40;
constexpr int LibItemValueRole = Qt::UserRole + 41;
/** A list whose items any page accepts (the libraries' lists set it as "TagString"). */
constexpr const char *AutoDragTag = "AutoDrag";

void SetLibItem(QListWidgetItem *AItem, TLibItemKind AKind, const QString &AValue);
void SetLibIconItem(QListWidgetItem *AItem, const TLibIconAsset &AAsset);
TLibItemKind LibItemKind(const QListWidgetItem *AItem);
/** The icon an item set by SetLibIconItem carries. */
TLibIconAsset LibIconOf(const QListWidgetItem *AItem);
/** The same, of a model's row that answers the roles as such an item does. */
TLibItemKind LibItemKind(const QModelIndex &ARow);
TLibIconAsset LibIconOf(const QModelIndex &ARow);
/** What an item standing for AAsset answers for a role the drop reads; invalid for other roles. */
QVariant LibIconData(const TLibIconAsset &AAsset, int ARole);
