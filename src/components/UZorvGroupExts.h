#pragma once

#include "UZorvComInterface.h"
#include "UZorvGroup.h"

#include <QRectF>

/**
 * Groups that create their own default children when the designer drops
 * them on a page (doCreateNewComChildren runs from doInitNewCom, before the
 * undo step and the notifications of the creation). May stay empty.
 */
class TZorvCreateChildableGroup : public TZorvGroup
{
    Q_OBJECT
public:
    TZorvCreateChildableGroup(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                              const QString &AComTypeID, TZorvComContext AContext = {});
    void doInitNewCom() override;
    virtual void doCreateNewComChildren() {}
};

/** A child-creating group that may be empty. */
class TZorvCanEmptyGroup : public TZorvCreateChildableGroup
{
    Q_OBJECT
public:
    using TZorvCreateChildableGroup::TZorvCreateChildableGroup;
};

/**
 * Base of every panel-like container: a filled, bordered box of 300 x 300
 * that clips its children and lays them out in its own coordinates.
 */
class TZorvPanelGroupBase : public TZorvCreateChildableGroup
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(float Radius READ Radius WRITE SetRadius)
    // Kept by the kinds and their elements, not offered in the property panel (no row lists them).
    Q_PROPERTY(bool BackgroundVisible READ BackgroundVisible WRITE SetBackgroundVisible DESIGNABLE false)
    Q_PROPERTY(bool VirtualBorderVisible READ VirtualBorderVisible WRITE SetVirtualBorderVisible DESIGNABLE false)
public:
    TZorvPanelGroupBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                        TZorvComContext AContext = {});
    float Radius() const { return FRadius; }
    void SetRadius(float AValue);
    bool BackgroundVisible() const { return FBackgroundVisible; }
    void SetBackgroundVisible(bool AValue);
    bool VirtualBorderVisible() const { return FVirtualBorderVisible; }
    void SetVirtualBorderVisible(bool AValue);
    bool IsPanelHovered() const { return FIsHovered; }

protected:
    void DrawContent(QPainter *APainter) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *AEvent) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *AEvent) override;

private:
    float FRadius = 0;
    bool FBackgroundVisible = true;
    bool FIsHovered = false;
    bool FVirtualBorderVisible = true;
};

/**
 * Base of the invisible interactive components (the popup containers): on
 * the canvas a 46 x 46 labelled placeholder whose children are hidden, opened
 * into the editing rectangle while the designer edits it.
 */
class TZorvInvisualInteractiveCom : public TZorvCreateChildableGroup, public IComTextInputer
{
    Q_OBJECT
public:
    TZorvInvisualInteractiveCom(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                const QString &AComTypeID, TZorvComContext AContext = {});
    ~TZorvInvisualInteractiveCom() override;

    bool IsOpened() const { return FIsOpened; }
    QRectF OldBound() const { return FOldBound; }
    /** Takes the editing rectangle and shows the children. Fails without a page root. */
    virtual void Open();
    /** Back to the placeholder: old bounds, children hidden, not hit-testable, unselected. */
    virtual void Close();
    /** The rectangle the component takes while it is edited (in the root's coordinates). */
    virtual QRectF GetEditingRect();
    /** The absolute rectangle widened for the caption under the placeholder. */
    QRectF GetPlaceholderAbsoluteRect() const;
    /** Open for editing: drawn above every other component of the page (an open list,
     *  a kind that lifts itself), their marks (link flags, frames) under it. */
    bool IsRaisedForEditing() const { return FRaisedForEditing; }
    qreal StackZValue(int AIndex) const override;
    /** Closed, the caption under the placeholder is part of what it draws (and repaints). */
    QRectF boundingRect() const override;
    /** The stacking value while open for editing. */
    static constexpr qreal EditedZValue = 1.0e7;

    void doAfterNewComCreated() override;
    /** Stores the placeholder's bounds, also while it is open for editing. */
    void PropertyToXML(pugi::xml_node ComNode) override;
    /** Open, and something of it or inside it differs from what it held when the
     *  designer opened it (or it was opened otherwise): leaving it is then an edit,
     *  else a mere change of view. */
    bool IsEditedSinceOpened();
    /** What it holds now is what the designer opened it with (kept until it closes). */
    void NoteOpenedContent();

    // IComTextInputer: the caption, never typed in place.
    bool IsMultilineText() const override { return false; }
    QPointF GetTextInputPos() const override { return QPointF(0, 0); }
    QString GetText() const override { return Caption(); }
    void SetText(const QString &AText) override { SetCaption(AText); }
    QString GetTextPropName() const override { return QStringLiteral("Caption"); }
    bool IsIgnoreTextInput() const override { return true; }
    bool CanInputTextAt(float, float) const override { return false; }

protected:
    void DrawContent(QPainter *APainter) override;
    void DoSetIsPreview(bool AValue) override;
    void doBeforeInteractionStart() override;
    bool doBeforeSkipPage() override;
    void UpdateInspectorPropsEnabled() override;

    bool FIsOpened = false;
    QRectF FOldBound;

private:
    QByteArray WholeWrite();
    void SetRaisedForEditing(bool AValue);
    bool FRaisedForEditing = false;
    /** Its whole write as it was opened. */
    QByteArray FOpenedContent;
};

/** Registers the group variants' kinds with the factory ("CanEmptyGroup"; the popup content goes with the popups). */
void RegisterGroupExtClasses();
