#pragma once

// Toolbars standing on a page: the edit and formatting toolbars are the
// catalogue's pictures stretched to the component's width; the quick toolbar
// is a panel that fills itself with four icon-and-caption cells when placed.

#include <components/UZorvComBase.h>
#include <components/UZorvGroupExts.h>

#include <QList>

/**
 * A toolbar picture ("EditToolbar", "FormattingToolbar"): white behind the
 * catalogue picture drawn in nine slices; it widens but never gets smaller
 * than its picture, and its height is the picture's.
 */
class TZorvToolbarPicture : public TZorvComponent
{
    Q_OBJECT
public:
    TZorvToolbarPicture(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                        TZorvComContext AContext = {});

protected:
    void DrawComSkin(QPainter &ACanvas) override;
};

/** The text editor's edit toolbar ("EditToolbar"). */
class TZorvEditToolbar : public TZorvToolbarPicture
{
    Q_OBJECT
public:
    using TZorvToolbarPicture::TZorvToolbarPicture;
};

/** The text editor's formatting toolbar ("FormattingToolbar"). */
class TZorvFormatToolbar : public TZorvToolbarPicture
{
    Q_OBJECT
public:
    using TZorvToolbarPicture::TZorvToolbarPicture;
};

/**
 * A bar of four icon-and-caption cells ("QuickToolbar"): made when the
 * designer places it, then edited as ordinary children that cannot be added
 * or deleted. A loaded toolbar has its cells from the page and empty lists.
 */
class TZorvQuickToolbar : public TZorvPanelGroupBase
{
    Q_OBJECT
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
public:
    TZorvQuickToolbar(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                      TZorvComContext AContext = {});

    /** The cells made at placement (not owned). */
    const QList<TZorvComponent *> &IconList() const { return FIconList; }
    const QList<TZorvComponent *> &LabelList() const { return FLabelList; }

    void doCreateNewComChildren() override;
    QString GetDisplayName() override { return TZorvComponent::GetDisplayName(); }

private:
    QList<TZorvComponent *> FIconList;
    QList<TZorvComponent *> FLabelList;
};

void ZvRegisterToolbarKinds();
