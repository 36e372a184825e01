#pragma once

// The stack panel: equally sized scroll views stacked on top of each other,
// one of them (the current panel) on top. In preview it switches panels by
// building its own "atFire" commands aimed at them.

#include <components/UZorvComInterface.h>
#include <components/UZorvGroupExts.h>
#include <components/UZorvLinkSniffIntf.h>
#include <document/UZorvCompositeComBase.h>
#include <editor/UZorvMultiPanelCmd.h>
#include <foundation/UZorvEnums.h>

#include <QPointer>

#include <functional>

class TZorvScrollView;
class TInteractiveEntry;

class TZorvStackPanel : public TZorvPanelGroupBase,
                        public IAssistToolbarCom,
                        public ICompositeCom,
                        public IStackPanelLinkSniff,
                        public IStackPanelCom,
                        public IContentPanelRefresh
{
    Q_OBJECT
    Q_PROPERTY(ZvTypes::TStackPanelAniType AniType READ AniType WRITE SetAniType)
    // The current panel is chosen on the page, not in the property panel (no row lists it).
    Q_PROPERTY(int ItemIndex READ GetItemIndex WRITE SetItemIndex DESIGNABLE false)
public:
    TZorvStackPanel(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                    TZorvComContext AContext = {});

    /** Appends one panel (a scroll view of the stack panel's size) and makes it current. */
    virtual TZorvScrollView *AppendItem();
    /** Removes the current panel; a stack panel is never left without one. */
    void RemoveCurrentItem();
    /** Removes the panel at AIndex (the current one when AIndex is not a panel's). */
    void RemoveItemByIndex(int AIndex);
    /** Moves the current panel to list position AValue (0 to ItemCount - 1), with undo. */
    void MoveToIndex(int AValue);
    /** What the editor's add and delete do: one undo step each, refused on a page that may not be edited. */
    TZorvScrollView *AddItemWithUndo();
    void DeleteItemWithUndo(int AIndex);
    /** After an undo step brought panels back or took them away: counts and prepares them again. */
    void Refresh() override;
    void ToFrontward();
    void ToBackward();

    int GetItemIndex() const override { return FItemIndex; }
    void SetItemIndex(int AValue);
    int ItemCount() const { return FItemCount; }
    void SetItemCount(int AValue);
    TZorvScrollView *Item(int AIndex) const;
    TZorvScrollView *VisibleItem() const;
    /** The component whose page links name the panels: one panel per link, captioned with its title. */
    TZorvComponent *RelationCom() const { return FRelationCom.data(); }
    void SetRelationCom(TZorvComponent *ACom);
    TStackPanelAniType AniType() const { return FAniType; }
    void SetAniType(TStackPanelAniType AValue) { FAniType = AValue; }
    /** Fired in preview when the current panel changes. */
    std::function<void(TZorvStackPanel *Sender)> OnPreviewItemIndexChange;

    // IStackPanelCom
    QList<TZorvComponent *> GetPanelItems() const override;
    QVariant GetCurrentCmdParamValue() const override { return FCurrentCmdParamValue; }
    void SetCurrentCmdParamValue(const QVariant &AValue) override;
    QStringList GetChildTags() const override;
    /** Builds the switch to panel AValue in entry 0 under "atFire". */
    virtual void ApplyCmdParamValue(const QVariant &AValue);

    // IStackPanelLinkSniff
    QList<QRectF> ChildLaySniffRects() const override;
    void BeginWhenSnifferLinkTarget() override;
    void EndWhenSnifferLinkTarget() override;
    void PreviewWithLinkDrag(int AIndex) override;
    void StopPreviewWithLinkDrag() override;

    // IAssistToolbarCom
    TZorvComAssistActionKinds GetKinds() const override;
    QVariant GetValue(TZorvComAssistActionKind AKind) const override;
    void SetValue(TZorvComAssistActionKind AKind, const QVariant &AValue) override;

    // ICompositeCom: its panels are edited one by one.
    bool IsChildrenEditable() const override { return false; }
    bool CanConvertToPopupPanel() const override { return true; }
    bool CanConvertToMaster() const override { return true; }

    void SetWidth(float AValue) override;
    void SetHeight(float AValue) override;
    void SetSize(const QSizeF &ASize) override;
    void SetColor(quint32 AValue) override;
    void SetBorderColor(quint32 AValue) override;

    void doCreateNewComChildren() override;
    void doAfterNewComCreated() override;
    void doBeforeInteractionStart() override;
    void doAfterInteractionFinish(bool IsByTerminate) override;

    void PropertyToXML(pugi::xml_node ComNode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DoSetBorderVisible(bool AValue) override;
    void DoSetIsPreview(bool AValue) override;
    void UpdateInspectorPropsEnabled() override;
    void InitInteractiveCmdsSupported() override;
    virtual void DoPreviewItemIndexChange();
    void FitPanels();
    void PreparePanels();
    /** Builds the commands that show panel ANew over panel AOld in AEntry. */
    void InitSwitchCmds(int ANew, int AOld, TStackPanelAniType AAniType, TInteractiveEntry *AEntry);

    int FItemIndex = 0;
    int FItemCount = 0;
    int FOldItemIndex = 0;
    bool FIsSniffing = false;
    bool FAddStatus = false;
    QVariant FCurrentCmdParamValue{qint32(0)};
    TStackPanelAniType FAniType = spaNone;
    /** The panels' IDs when one was last made current: an undo step's new panel is not among them. */
    QStringList FKnownPanels;
    QPointer<TZorvComponent> FRelationCom;
    /** The stack panel's own switch runs (from its start to its finish). */
    bool FSwitchRunning = false;
};

/** The switch from AOutgoing (null: none) to AIncoming with AAniType, added to AOwner's AEntry under "atFire":
 *  each target's own "Move" or "Change Visibility", run in sequence per target; a push starts the new
 *  one at AFromX. ADuration < 0 keeps the commands' own duration. */
void BuildSwitchCommands(TZorvComponent *AOwner, TInteractiveEntry *AEntry, TZorvComponent *AIncoming, TZorvComponent *AOutgoing,
                         TStackPanelAniType AAniType, float AFromX, int ADuration);

/** A panel's colour set from a container's quick action: one undo step like the property panel's. */
void AssignPanelColourWithUndo(TZorvComponent *APanel, quint32 AColour);

void ZvRegisterStackPanelKind();
