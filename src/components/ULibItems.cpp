#include "ULibItems.h"

#include <QListWidgetItem>
#include <QVariant>

namespace {
constexpr int LibIconRole = Qt::UserRole + 42;
}

void SetLibItem(QListWidgetItem *AItem, TLibItemKind AKind, const QString &AValue)
{
    AItem->setData(LibItemKindRole, int(AKind));
    AItem->setData(LibItemValueRole, AValue);
}

void SetLibIconItem(QListWidgetItem *AItem, const TLibIconAsset &AAsset)
{
    SetLibItem(AItem, AAsset.IsSvg ? TLibItemKind::SvgIcon : TLibItemKind::PngIcon, AAsset.ID);
    AItem->setData(LibIconRole, QVariantList{AAsset.ID, AAsset.URL, AAsset.FontName, AAsset.FontCode});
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
