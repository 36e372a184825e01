/*
 * Builds the toolbars that stand on a page. A picture toolbar takes its size from the catalogue's
 * picture in its constructor and paints white beneath it. The quick toolbar forbids adding and
 * deleting children from its constructor on, then lifts that ban for the moment in which
 * doCreateNewComChildren makes its cells.
 */
#include "UZorvComToolbarKinds.h"

#include "UZorvComTextKinds.h"
#include "UZorvKindRegistry.h"

#include <components/UZorvComIcon.h>
#include <document/UIconLibraryService.h>
#include <document/UZorvComModels.h>
#include <document/UZorvIconAssetData.h>
#include <foundation/UMessageID.h>
#include <foundation/UMessageTable.h>

#include <QPainter>

#include <algorithm>

// ---------------------------------------------------------------------------
// toolbar pictures

TZorvToolbarPicture::TZorvToolbarPicture(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                         const QString &AComTypeID, TZorvComContext AContext)
    : TZorvComponent(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    // Only the width may be dragged, as the height comes from the picture. Without a model or a
    // picture the size and minimum stay as the base set them.
    SetSizeModes({SmHori});
    if (const TZorvComModel *model = Model(); model && !model->AssetBmp().isNull()) {
        const QSizeF size = model->AssetBmp().size();
        SetHeight(float(size.height()));
        SetWidth(float(size.width()));
        SetMinSize(size);
    }
}

void TZorvToolbarPicture::DrawComSkin(QPainter &ACanvas)
{
    // The white goes down first, so transparent parts of the picture show white and not the page
    // behind it.
    ACanvas.fillRect(LocalRect(), QColor::fromRgba(0xFFFFFFFF));
    TZorvComponent::DrawComSkin(ACanvas);
}

// ---------------------------------------------------------------------------
// quick toolbar

TZorvQuickToolbar::TZorvQuickToolbar(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                     const QString &AComTypeID, TZorvComContext AContext)
    : TZorvPanelGroupBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetEditMode(emCreateDeleteChildDeny);
    SetSize(QSizeF(300, GetDefaultBarHeight()));
}

void TZorvQuickToolbar::doCreateNewComChildren()
{
    TZorvPanelGroupBase::doCreateNewComChildren();
    SetColor(0xFFF2F2F2);
    // Without the library's "Emoticon.png" the cells keep empty icons.
    TIconAssetData emoticon;
    if (IIconManager *icons = IconManager(); icons && icons->FindPngAsset(QStringLiteral("Emoticon.png")))
        emoticon.SetID(QStringLiteral("Emoticon.png"));
    // The constructor's edit mode denies new children; this scope permits them until the function
    // returns.
    const TForceCreateChildScope force(this);
    for (int k = 0; k < 4; ++k) {
        // The cells start at 0, 80, 160 and 240 within the initial width of 300.
        const float x = 80.f * float(k);
        if (TZorvComponent *c = CreateNewCom(QStringLiteral("Icon"), QPointF(x, 0), false, QString())) {
            c->SetPoisition(x, 0);
            if (auto *icon = qobject_cast<TZorvIcon *>(c); icon && !emoticon.IsEmpty())
                icon->SetIconData(&emoticon);
            c->SetCanMove(false);
            // A cell that could not be made is left out, so the lists may be shorter than four and
            // equal positions need not belong together.
            FIconList.append(c);
        }
        if (TZorvComponent *c = CreateNewCom(QStringLiteral("Label"), QPointF(x, 40), false, QString())) {
            c->SetPoisition(x, 40);
            if (auto *label = qobject_cast<TZorvLabel *>(c))
                label->SetText(MessageTable[msgText]);
            c->SetCanMove(false);
            FLabelList.append(c);
        }
    }
    // The captions sit 40 below the icons: a bar lower than they reach would cut them off.
    float bottom = Height();
    // A caption at 40 that is 20 high reaches down to 60: a bar of 44 would grow to 60, one of 80
    // would stay.
    for (TZorvComponent *c : FLabelList)
        bottom = std::max(bottom, c->Y() + c->Height());
    SetHeight(bottom);
}

void ZvRegisterToolbarKinds()
{
    RegisterKindClass<TZorvEditToolbar>("EditToolbar");
    RegisterKindClass<TZorvFormatToolbar>("FormattingToolbar");
    RegisterKindClass<TZorvQuickToolbar>("QuickToolbar");
}
