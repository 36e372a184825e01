#include "ULibItems.h"

#include <QListWidgetItem>
#include <QVariant>

namespace {
constexpr int LibIconRole = Qt::UserRole + 42;

QVariant LibIconValue(const TLibIconAsset &AAsset)
{
    return QVariantList{AAsset.ID, AAsset.URL, AAsset.FontName, AAsset.FontCode};
}

TLibItemKind LibIconKind(const TLibIconAsset &AAsset)
{
    return AAsset.IsSvg ? TLibItemKind::SvgIcon : TLibItemKind::PngIcon;
}

} // namespace

void SetLibItem(QListWidgetItem *AItem, TLibItemKind AKind, const QString &AValue)
{
    AItem->setData(LibItemKindRole, int(AKind));
    AItem->setData(LibItemValueRole, AValue);
}

void SetLibIconItem(QListWidgetItem *AItem, const TLibIconAsset &AAsset)
{
    SetLibItem(AItem, LibIconKind(AAsset), AAsset.ID);
    AItem->setData(LibIconRole, LibIconValue(AAsset));
}

TLibItemKind LibItemKind(const QListWidgetItem *AItem)
{
    return AItem ? TLibItemKind(AItem->data(LibItemKindRole).toInt()) : TLibItemKind::None;
}

TLibIconAsset LibIconOf(const QListWidgetItem *AItem)
{
    TLibIconAsset a;
    a.IsSvg = LibItemKind(AItem) == TLibItemKind::SvgIcon;
    const QVariantList v = AItem ? AItem->data(LibIconRole).toList() : QVariantList();
    if (v.size() == 4) {
        a.ID = v[0].toString();
        a.URL = v[1].toString();
        a.FontName = v[2].toString();
        a.FontCode = v[3].toInt();
    }
    return a;
}

QVariant TLibIconListItem::data(int ARole) const
{
    if (ARole != LibItemKindRole && ARole != LibItemValueRole && ARole != LibIconRole)
        return QListWidgetItem::data(ARole);
    if (QVariant set = QListWidgetItem::data(ARole); set.isValid())
        return set;
    const TLibIconAsset asset = IconAsset();
    if (ARole == LibItemKindRole)
        return int(LibIconKind(asset));
    if (ARole == LibItemValueRole)
        return asset.ID;
    return LibIconValue(asset);
}
