#include "UZorvGroupExts.h"

#include "UZorvAfterPaintLayer.h"

#include "UZorvComFactory.h"
#include "UZorvStoredElement.h"

#include <document/UZorvComModels.h>
#include <foundation/HalvikError.h>
#include <foundation/UXmlNodeHelper.h>

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

// --- child-creating group ---------------------------------------------------

TZorvCreateChildableGroup::TZorvCreateChildableGroup(TZorvGroupBase *AParentGroup, int AZOrder,
                                                     TZorvComData *AComData, const QString &AComTypeID,
                                                     TZorvComContext AContext)
    : TZorvGroup(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetIsAllowEmpty(true);
}

void TZorvCreateChildableGroup::doInitNewCom()
{
    TZorvGroup::doInitNewCom();
    doCreateNewComChildren();
}

// --- panel group --------------------------------------------------------------

TZorvPanelGroupBase::TZorvPanelGroupBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                         const QString &AComTypeID, TZorvComContext AContext)
    : TZorvCreateChildableGroup(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetMinSize(QSizeF(4, 4));
    SetColor(0xFFFFFFFF);
    SetBorderColor(0xFF666666);
    SetBorderVisible(true);
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
    SetChildrenCoordinateMode(cmRelative);
    SetIsChildrenLayoutAutoSize(false);
    SetSize(QSizeF(300, 300));
    setAcceptHoverEvents(true);
}

void TZorvPanelGroupBase::SetRadius(float AValue)
{
    FRadius = AValue;
    Repaint();
}

void TZorvPanelGroupBase::SetBackgroundVisible(bool AValue)
{
    FBackgroundVisible = AValue;
    Repaint();
}

void TZorvPanelGroupBase::SetVirtualBorderVisible(bool AValue)
{
    FVirtualBorderVisible = AValue;
    Repaint();
}

void TZorvPanelGroupBase::DrawContent(QPainter *APainter)
{
    TZorvCreateChildableGroup::DrawContent(APainter);
    if (!FBackgroundVisible || GetColor() == 0)
        return;
    APainter->save();
    APainter->setRenderHint(QPainter::Antialiasing);
    APainter->setPen(Qt::NoPen);
    APainter->setBrush(QColor::fromRgba(GetColor()));
    APainter->drawRoundedRect(LocalRect(), FRadius, FRadius);
    APainter->restore();
}

void TZorvPanelGroupBase::hoverEnterEvent(QGraphicsSceneHoverEvent *AEvent)
{
    TZorvCreateChildableGroup::hoverEnterEvent(AEvent);
    FIsHovered = true;
}

void TZorvPanelGroupBase::hoverLeaveEvent(QGraphicsSceneHoverEvent *AEvent)
{
    TZorvCreateChildableGroup::hoverLeaveEvent(AEvent);
    FIsHovered = false;
}

// --- invisible interactive component -------------------------------------------

TZorvInvisualInteractiveCom::TZorvInvisualInteractiveCom(TZorvGroupBase *AParentGroup, int AZOrder,
                                                         TZorvComData *AComData, const QString &AComTypeID,
                                                         TZorvComContext AContext)
    : TZorvCreateChildableGroup(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetIsChildrenLayoutAutoSize(false);
    SetColor(0xFFFFFFFF);
    SetBorderColor(0xFF666666);
    SetBorderVisible(true);
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, false);
    SetSize(QSizeF(46, 46));
    SetSizeModes(TComSizeModes{});
    // Editing opens the placeholder into its editing view; ending it closes it.
    AddGroupEditChangedNotify(this, [this] {
        if (IsEditing())
            Open();
        else
            Close();
    });
}

TZorvInvisualInteractiveCom::~TZorvInvisualInteractiveCom()
{
    RemoveGroupEditChangedNotify(this);
}

QRectF TZorvInvisualInteractiveCom::GetEditingRect()
{
    TZorvRootGroup *root = RootGroup();
    return root ? QRectF(0, 0, root->Width(), root->Height()) : QRectF(X(), Y(), Width(), Height());
}

void TZorvInvisualInteractiveCom::Open()
{
    if (FIsOpened)
        return;
    TZorvRootGroup *root = RootGroup();
    if (!root)
        RaiseError(QStringLiteral("Root group not found."));
    if (!IsChildrenLayoutAutoSize())
        FOldBound = QRectF(X(), Y(), Width(), Height());
    QRectF r = GetEditingRect();
    // The editing rectangle is in the root's coordinates; the parent here is
    // the page root (popup containers live only there).
    if (TZorvGroupBase *parent = ParentGroup(); parent && parent != root)
        r.translate(-parent->mapToItem(root, QPointF(0, 0)));
    SetPoisition(float(r.x()), float(r.y()));
    SetSize(r.size());
    for (TZorvComponent *c : Items())
    {
        if (!c->Locked())
            c->SetHitTest(true);
        if (!IsPreview())
            c->setVisible(true);
    }
    Repaint();
    prepareGeometryChange();
    FIsOpened = true;
    // Edited, its content is a sheet above the page; in preview its content takes its own place.
    if (!IsPreview() && !IsEditorPreview())
        SetRaisedForEditing(true);
}

QRectF TZorvInvisualInteractiveCom::boundingRect() const
{
    const QRectF r = TZorvCreateChildableGroup::boundingRect();
    if (FIsOpened)
        return r;
    // The caption band of DrawContent: 50 to each side, 4 + 30 below.
    return r | QRectF(-50, 0, Width() + 100, Height() + 4 + 30);
}

qreal TZorvInvisualInteractiveCom::StackZValue(int AIndex) const
{
    return FRaisedForEditing ? EditedZValue : TZorvCreateChildableGroup::StackZValue(AIndex);
}

void TZorvInvisualInteractiveCom::SetRaisedForEditing(bool AValue)
{
    if (FRaisedForEditing == AValue)
        return;
    FRaisedForEditing = AValue;
    TZorvGroupBase *parent = ParentGroup();
    setZValue(StackZValue(parent ? int(parent->Items().indexOf(this)) : ZOrder()));
    // The marks of the page's components (link flags, frames) are drawn above every
    // component, so the layer is told to leave out those under this one.
    if (TZorvAfterPaintLayer *layer = TZorvAfterPaintLayer::Find(scene()))
        layer->SetCover(AValue ? this : nullptr, this);
}

QByteArray TZorvInvisualInteractiveCom::WholeWrite()
{
    pugi::xml_document d;
    pugi::xml_node node = d.append_child("control");
    SaveToXmlNode(node);
    // Its and its components' link and entry areas are laid out as they are drawn (the
    // content is first drawn when opened; a tree or a list lays out one area per row):
    // no edit of them.
    struct TLaidOutBounds : pugi::xml_tree_walker
    {
        bool for_each(pugi::xml_node &ANode) override
        {
            if (ZvStoredElement::IsLaidOutArea(ANode))
                ANode.remove_attribute("coords");
            return true;
        }
    } bounds;
    node.traverse(bounds);
    return XmlNodeToBytes(node);
}

void TZorvInvisualInteractiveCom::NoteOpenedContent()
{
    // A group entered inside it later leaves the opening as it was.
    if (FIsOpened && FOpenedContent.isEmpty())
        FOpenedContent = WholeWrite();
}

bool TZorvInvisualInteractiveCom::IsEditedSinceOpened()
{
    // Opened by a step undone or redone, it holds what that step made of it: no
    // opening to compare with, so leaving it is an edit, as it always was.
    return FIsOpened && (FOpenedContent.isEmpty() || WholeWrite() != FOpenedContent);
}

void TZorvInvisualInteractiveCom::Close()
{
    if (!FIsOpened)
        return;
    if (!RootGroup())
        RaiseError(QStringLiteral("Root group not found."));
    const QRectF openPadded = GetPaddedRect();
    SetPoisition(float(FOldBound.x()), float(FOldBound.y()));
    SetSize(FOldBound.size());
    // Its first link's and entry's areas are fitted when it is next drawn; a write
    // before that (a save closes it first) must not take the editing view's. An area
    // never fitted to that view stays as stored.
    for (TZorvLinkArea *area : {Links().Count() > 0 ? &Links().Items(0)->Area() : nullptr,
                                InteractiveEntries().Count() > 0 ? &InteractiveEntries().Items(0)->Area() : nullptr})
        if (area && area->Coords == openPadded)
            area->Coords = GetPaddedRect();
    for (TZorvComponent *c : Items())
    {
        c->SetHitTest(false);
        c->setVisible(false);
        c->SetIsSelected(false);
    }
    if (auto *parent = dynamic_cast<TZorvGroup *>(ParentGroup()))
        for (TZorvComponent *c : parent->Items())
            if (c != this && c->Locked())
                c->SetHitTest(false);
    SetRaisedForEditing(false);
    prepareGeometryChange();
    FIsOpened = false;
    Repaint();
    FOpenedContent.clear();
}

QRectF TZorvInvisualInteractiveCom::GetPlaceholderAbsoluteRect() const
{
    const QRectF a = GetAbsoluteRect();
    return QRectF(a.left() - 50, a.top(), a.width() + 100, a.height() + 40);
}

void TZorvInvisualInteractiveCom::doAfterNewComCreated()
{
    TZorvCreateChildableGroup::doAfterNewComCreated();
    SetSize(QSizeF(46, 46));
    for (TZorvComponent *c : Items())
        c->setVisible(false);
}

void TZorvInvisualInteractiveCom::PropertyToXML(pugi::xml_node ComNode)
{
    if (!FIsOpened) {
        TZorvCreateChildableGroup::PropertyToXML(ComNode);
        return;
    }
    // The first link's and entry's areas are fitted to the box it is drawn in, the
    // editing view's while it is open: they are written as the placeholder has them.
    const QRectF local = LocalRect(), padded = GetPaddedRect();
    const QRectF placeholder = QRectF(QPointF(0, 0), FOldBound.size())
                                   .marginsRemoved(QMarginsF(padded.left() - local.left(), padded.top() - local.top(),
                                                             local.right() - padded.right(), local.bottom() - padded.bottom()));
    QList<std::pair<TZorvLinkArea *, QRectF>> fitted;
    if (Links().Count() > 0)
        fitted.append({&Links().Items(0)->Area(), Links().Items(0)->Area().Coords});
    if (InteractiveEntries().Count() > 0)
        fitted.append({&InteractiveEntries().Items(0)->Area(), InteractiveEntries().Items(0)->Area().Coords});
    for (const auto &[area, was] : fitted)
        if (area->Coords == padded)
            area->Coords = placeholder;
    TZorvCreateChildableGroup::PropertyToXML(ComNode);
    for (const auto &[area, was] : fitted)
        area->Coords = was;
    // Open, it covers the page only while it is edited: a page saved meanwhile
    // keeps the placeholder where it was, as it is read back.
    const QPointF scale = CurrentPageScale();
    XmlSetAttrInt(ComNode, "x", ScaledToXml(FOldBound.x(), scale.x()));
    XmlSetAttrInt(ComNode, "y", ScaledToXml(FOldBound.y(), scale.y()));
    XmlSetAttrInt(ComNode, "w", ScaledToXml(FOldBound.width(), scale.x()));
    XmlSetAttrInt(ComNode, "h", ScaledToXml(FOldBound.height(), scale.y()));
}

void TZorvInvisualInteractiveCom::DoSetIsPreview(bool AValue)
{
    TZorvCreateChildableGroup::DoSetIsPreview(AValue);
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, AValue);
    if (!AValue)
        Close();
}

void TZorvInvisualInteractiveCom::doBeforeInteractionStart()
{
    TZorvCreateChildableGroup::doBeforeInteractionStart();
    if (!FIsOpened)
        Open();
}

bool TZorvInvisualInteractiveCom::doBeforeSkipPage()
{
    Close();
    return TZorvCreateChildableGroup::doBeforeSkipPage();
}

void TZorvInvisualInteractiveCom::UpdateInspectorPropsEnabled()
{
    TZorvCreateChildableGroup::UpdateInspectorPropsEnabled();
    for (const char *name : {"SizeLocked", "ExternalURL", "IsCommentCom", "IsShow", "Alpha100"})
        SetPropEnableOnInspector(QString::fromLatin1(name), false);
}

void TZorvInvisualInteractiveCom::DrawContent(QPainter *APainter)
{
    if (IsEditing() || IsPreview() || !Model())
        return;
    APainter->save();
    APainter->setRenderHint(QPainter::Antialiasing);
    const QRectF r = LocalRect();
    const QImage &thumb = Model()->ThumbBmp();
    if (!thumb.isNull())
    {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor::fromRgba(0xFFFFFFFF));
        g.setColorAt(1, QColor::fromRgba(0xFFD0D0D0));
        APainter->setPen(Qt::NoPen);
        APainter->setBrush(g);
        APainter->drawRoundedRect(r, 10, 10);
        APainter->setPen(QPen(QColor::fromRgba(0xFF000000), 1));
        APainter->setBrush(Qt::NoBrush);
        APainter->drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        APainter->drawImage(QPointF(std::nearbyint(Width() - thumb.width()) / 2,
                                    std::nearbyint(Height() - thumb.height()) / 2),
                            thumb);
    }
    QFont font;
    font.setPixelSize(11);
    APainter->setFont(font);
    APainter->setPen(Qt::black);
    APainter->drawText(QRectF(-50, Height() + 4, Width() + 100, 30),
                       Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, Caption());
    APainter->restore();
}


void RegisterGroupExtClasses()
{
    // The popup kinds' content group ("PopupPanelContent") is registered with them.
    GlobalFactory().RegisterCreator(QStringLiteral("CanEmptyGroup"),
                                    [](TZorvGroupBase *AGroup, int AZOrder, TZorvComData *AComData,
                                       const QString &ATypeID, TZorvComContext AContext) -> TZorvComponent * {
                                        return new TZorvCanEmptyGroup(AGroup, AZOrder, AComData, ATypeID, AContext);
                                    });
}
