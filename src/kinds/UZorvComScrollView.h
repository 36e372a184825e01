#pragma once

// The scroll view: a bordered, clipped window onto a content layer that may
// be larger than the window; in preview a scroll layer scrolls it, in the
// editor the wheel does while the content is edited.

#include <components/UZorvPartCaption.h>
#include <components/UZorvComInterface.h>
#include <components/UZorvGroupExts.h>
#include <components/UZorvScrollViewIntf.h>
#include <controls/URootUI.h>
#include <document/UZorvCompositeComBase.h>
#include <editor/UZorvScrollLay.h>

#include <QPointer>

class TZorvBorder;
class TZorvScrollView;

/**
 * The scroll view's content layer ("ScrollViewContentPanel"): the group the
 * designer's components go into. It grows around its children in the editor
 * and never shrinks below its view.
 */
class TZorvScrollViewPanelContent : public TZorvPanelGroupBase, public IScrollViewContent
{
    Q_OBJECT
public:
    TZorvScrollViewPanelContent(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                const QString &AComTypeID, TZorvComContext AContext = {});
    ~TZorvScrollViewPanelContent() override;

    /** The scroll view it belongs to (null outside one). */
    TZorvScrollView *ScrollView() const;
    TZorvGroup *GetOwnerPanel() override;
    void SetOwnerPanel(TZorvGroup *AValue) { FOwnerPanel = AValue; }
    /** The part the designer's components go into: named so in the outline and the status bar. */
    QString GetDisplayName() override;
    const TZorvXmlReadNames *XmlReadNames() const override;
    void XMLToProperty(pugi::xml_node ANode) override;
    void PropertyToXML(pugi::xml_node ComNode) override;

    /** Grows the layer around its children (outside preview); children above or left of it move it. */
    void AdjustChildRect() override;
    void doAfterNewComCreated() override;

    // IScrollViewContent
    bool IsInScrollView() const override;
    bool IsSupportUsesScrollWhenEdit() const override { return FIsSupportUsesScrollWhenEdit; }
    void SetIsSupportUsesScrollWhenEdit(bool AValue) { FIsSupportUsesScrollWhenEdit = AValue; }
    QPointF GetScrollPos() const override { return FScrollPos; }
    void SetScrollPos(const QPointF &AValue) override;
    bool CanHoriScroll() const override;
    bool CanVertScroll() const override;

    /** One wheel turn while the layer is edited (window point of the mouse); true when it scrolled. */
    bool EditMouseWheel(TShiftState AShift, int AWheelDelta, const QPointF &AWindowPoint);

protected:
    void DrawContent(QPainter *APainter) override;

private:
    TPartCaption FStoredCaption;
    void EditingChanged();
    void UnhookWheel();

    QPointer<TZorvGroup> FOwnerPanel;
    bool FIsSupportUsesScrollWhenEdit = true;
    QPointF FScrollPos;
    TFormUIManager *FHookedManager = nullptr;
    QPointF FMouseWindowPoint;
};

/**
 * A scroll view ("ScrollView"): content layer "contentPanel", frame
 * "borderLayer" on top. The "isClipArea" attribute the page builder writes
 * makes it a page's clip area: transparent, always scrolling vertically.
 */
class TZorvScrollView : public TZorvPanelGroupBase,
                        public ICompositeCom,
                        public IScrollViewCom,
                        public IScrollLayOwner
{
    Q_OBJECT
    Q_PROPERTY(bool CanHoriScroll READ CanHoriScroll WRITE SetCanHoriScroll)
    Q_PROPERTY(bool CanVertScroll READ CanVertScroll WRITE SetCanVertScroll)
    Q_PROPERTY(bool ShowScrollBars READ ShowScrollBars WRITE SetShowScrollBars)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
public:
    TZorvScrollView(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                    TZorvComContext AContext = {});
    ~TZorvScrollView() override;

    TZorvScrollViewPanelContent *ContentLayer() const;
    TZorvBorder *BorderLayer() const;
    TZorvGroup *GetContentPanel() override;
    /** A component made in the content layer; null without one. */
    TZorvComponent *CreateNewContextCom(const QString &ATypeID, QPointF APos, const QString &AAlias, bool IsAddUndo);

    bool CanHoriScroll() const { return FCanHoriScroll; }
    void SetCanHoriScroll(bool AValue);
    bool CanVertScroll() const override { return FCanVertScroll; }
    void SetCanVertScroll(bool AValue);
    bool ShowScrollBars() const { return FShowScrollBars; }
    void SetShowScrollBars(bool AValue) { FShowScrollBars = AValue; }
    bool ShowScrollBarInEditing() const { return FShowScrollBarInEditing; }
    void SetShowScrollBarInEditing(bool AValue) { FShowScrollBarInEditing = AValue; }
    bool IsClipArea() const { return FIsClipArea; }
    void SetBorderColor(quint32 AValue) override;
    /** The content layer's scroll offset. */
    QPointF ScrollPos() const;

    // IScrollViewCom
    QSizeF GetMaxValue() const override;
    QSizeF GetViewPortSize() const override { return QSizeF(Width(), Height()); }
    float GetVertPosition() const override { return FVertPosition; }
    void SetVertPosition(float AValue) override;

    // IScrollLayOwner: the preview's scroll layer (null outside preview).
    TScrollLay *ScrollLay() const override { return FScrollLayer; }

    // ICompositeCom: one whole.
    bool IsChildrenEditable() const override { return true; }
    bool CanConvertToPopupPanel() const override { return true; }
    bool CanConvertToMaster() const override { return true; }

    void doCreateNewComChildren() override;
    void doAfterNewComCreated() override;
    void UpdateScrollLayer();
    void UpdateBorderLayer();

    void PropertyToXML(pugi::xml_node ComNode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DrawContent(QPainter *APainter) override;
    void DoResized() override;
    void DoSetBorderVisible(bool AValue) override;
    void DoSetIsShow(bool AValue) override;
    void DoSetIsPreview(bool AValue) override;
    void UpdateInspectorPropsEnabled() override;
    void InitInteractiveCmdsSupported() override;

private:
    void EditingChanged();
    void DoVertScroll();

    bool FShowScrollBarInEditing = true;
    bool FShowScrollBars = true;
    bool FCanHoriScroll = true;
    bool FCanVertScroll = true;
    bool FIsClipArea = false;
    float FVertPosition = 0;
    TScrollLay *FScrollLayer = nullptr;
};

void ZvRegisterScrollViewKinds();
