/*
 * Packs a library item's kind, value and icon fields into item data roles and unpacks them when
 * the item is dropped. Widget items are written by the setters, while a model answers the same
 * roles through LibIconData, so both readers share one decoding.
 */
#include "ULibItems.h"

#include <QListWidgetItem>
#include <QVariant>

namespace {
constexpr int LibIconRole = Qt::UserRole + 42;

QVariant LibIconValue(const TLibIconAsset &AAsset)
{
    // IconOf reads these by position, so order and count must match there; IsSvg travels only in
    // the kind role.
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

namespace {

TLibItemKind KindOf(const QVariant &AValue)
{
    // Missing data converts to 0, which is None.
    return TLibItemKind(AValue.toInt());
}

TLibIconAsset IconOf(TLibItemKind AKind, const QVariant &AValue)
{
    TLibIconAsset a;
    a.IsSvg = AKind == TLibItemKind::SvgIcon;
    const QVariantList v = AValue.toList();
    // Without icon data the list is empty, so the text fields stay empty and FontCode stays -1.
    if (v.size() == 4) {
        a.ID = v[0].toString();
        a.URL = v[1].toString();
        a.FontName = v[2].toString();
        a.FontCode = v[3].toInt();
    }
    return a;
}

} // namespace

TLibItemKind LibItemKind(const QListWidgetItem *AItem)
{
    return AItem ? KindOf(AItem->data(LibItemKindRole)) : TLibItemKind::None;
}

TLibIconAsset LibIconOf(const QListWidgetItem *AItem)
{
    return AItem ? IconOf(LibItemKind(AItem), AItem->data(LibIconRole)) : TLibIconAsset();
}

TLibItemKind LibItemKind(const QModelIndex &ARow)
{
    // An invalid index yields an invalid value, hence None.
    return KindOf(ARow.data(LibItemKindRole));
}

TLibIconAsset LibIconOf(const QModelIndex &ARow)
{
    return IconOf(LibItemKind(ARow), ARow.data(LibIconRole));
}

QVariant LibIconData(const TLibIconAsset &AAsset, int ARole)
{
    if (ARole == LibItemKindRole)
        return int(LibIconKind(AAsset));
    if (ARole == LibItemValueRole)
        return AAsset.ID;
    if (ARole == LibIconRole)
        return LibIconValue(AAsset);
    return {};
}
