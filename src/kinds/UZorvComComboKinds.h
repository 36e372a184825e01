#pragma once

// The drop-down box assembled from three ordinary components: a text input
// (the box), a button (the arrow at its right) and a list (the options).

#include <components/UZorvComInterface.h>
#include <components/UZorvGroupExts.h>
#include <components/UZorvTextComponent.h>
#include <document/UZorvCompositeComBase.h>
#include <document/UZorvTypes.h>

#include <QLineEdit>
#include <QPointer>

#include <functional>
#include <memory>

class TBaseShape;
class TZorvTextInput;
class TZorvButton;
class TZorvList;

/**
 * The composite combo box ("CompositeComboBox"). Its parts are children found
 * by alias: "input" (a text input showing the chosen line), "button" (the
 * arrow button) and "dropDown" (a list holding the options, hidden except
 * while it is open or edited). The designer edits the options by entering the
 * box, where the list unfolds below it (above it when the page ends too soon).
 * In the preview a press opens the list over the page; a chosen row fills the
 * box and runs that row's click a moment later; with CanInput the box can be
 * typed into. Leaving the preview puts back the options and the row chosen.
 */
class TCompositeComboBox : public TZorvCompositeComBaseT<TZorvPanelGroupBase>, public IComTextInputer
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(bool CanInput READ CanInput WRITE SetCanInput)
    Q_PROPERTY(quint32 TextColor READ TextColor WRITE SetTextColor)
    Q_PROPERTY(int TextSize READ TextSize WRITE SetTextSize)
    Q_PROPERTY(TFontStylesEnum *StylesEnum READ StylesEnum WRITE SetStylesEnum)
    Q_PROPERTY(QString TextFontFamily READ TextFontFamily WRITE SetTextFontFamily)
    Q_PROPERTY(QString Text READ Text WRITE SetStoredText)
public:
    enum TPopupDirection { pdDown, pdUp };
    Q_ENUM(TPopupDirection)
    using TBase = TZorvCompositeComBaseT<TZorvPanelGroupBase>;
    /** Runs a procedure after that many milliseconds (the preview's deferred row click). */
    using TDeferredCall = std::function<void(int AMs, std::function<void()> AProc)>;

    TCompositeComboBox(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                       TZorvComContext AContext = {});
    ~TCompositeComboBox() override;

    TZorvTextInput *Input() const { return FInput; }
    TZorvButton *Button() const { return FBtn; }
    TZorvList *DropDown() const { return FDropDown; }
    TBaseShape *Arrow() const { return FArrow; }
    float BaseHeight() const { return FBaseHeight; }
    TPopupDirection PopupDirection() const { return FPopupDirection; }
    bool IsOpen() const { return FIsOpen; }
    bool IsInput() const { return FIsInput; }
    /** The in-place editor of the preview while it exists. */
    QLineEdit *InPlaceEdit() const { return FEdit; }

    void SetColor(quint32 AValue) override;
    void SetBorderColor(quint32 AValue) override;
    bool CanInput() const { return FCanInput; }
    void SetCanInput(bool AValue) { FCanInput = AValue; }
    quint32 TextColor() const { return FTextColor; }
    void SetTextColor(quint32 AValue);
    int TextSize() const { return FTextSize; }
    void SetTextSize(int AValue);
    TFontStylesEnum *StylesEnum() const;
    void SetStylesEnum(TFontStylesEnum *AValue);
    const TFontStyles &FontStyles() const { return FFontStyles; }
    QString TextFontFamily() const { return FTextFontFamily; }
    void SetTextFontFamily(const QString &AValue);
    /** The input's text; a value written is only kept. */
    QString Text() const;
    void SetStoredText(const QString &AValue) { FText = AValue; }
    /** Stored and settable; it limits nothing (the list keeps all its lines). */
    TRange *RowCount() const { return FRowCount.Object(); }
    void SetRowCount(TRange *ARange);

    /** Opens or closes the list over the page (the preview only; elsewhere it is closed). */
    void SetDropDownOpen(bool AOpen);
    /** Starts in-place typing in the preview (only with CanInput). */
    void BeginTextInput();
    /** Ends it: the typed text goes into the box and the chosen option's line. */
    void EndTextInput();
    /** Where deferred calls go; CallByTimeOut unless set. */
    void SetDeferredCall(TDeferredCall ACall) { FDeferredCall = std::move(ACall); }

    // IComTextInputer: the options, typed only through the list itself.
    bool IsMultilineText() const override { return true; }
    QPointF GetTextInputPos() const override { return QPointF(0, 0); }
    QString GetText() const override;
    void SetText(const QString &) override {}
    QString GetTextPropName() const override { return QStringLiteral("Text"); }
    bool IsIgnoreTextInput() const override { return true; }
    bool CanInputTextAt(float, float) const override { return true; }

    void doAfterNewComCreated() override;
    TZorvComponent *CreateNewCom(const QString &TypeID, QPointF Pos, bool IsAddUndo, const QString &AAlias) override;
    void MouseDown(TMouseButton AButton, TShiftState AShift, float X, float Y) override;
    void MouseUp(TMouseButton AButton, TShiftState AShift, float X, float Y) override;
    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;
    QString GetDisplayName() override { return TZorvComponent::GetDisplayName(); }

protected:
    void DoResized() override;
    void DoSetIsShow(bool AValue) override;
    void DoSetIsPreview(bool AValue) override;
    void DoSetBorderVisible(bool AValue) override;
    void InitInteractiveCmdsSupported() override;
    void UpdateInspectorPropsEnabled() override;

private:
    void FindChildren();
    void LinkChildren();
    void ApplyTextSettings();
    void Layout();
    void EditingChanged();
    void PlaceForEditing();
    void UpdateEditingHeight();
    void OnListChange();
    void ShowDropDown();
    void HideDropDown();
    void EnterPreviewState();
    void HookRoot();
    void UnHookRoot();
    void HookWheel();
    void UnHookWheel();
    void OnRootMouseDown(float X, float Y);
    QPointF FormToScene(float X, float Y) const;
    float ListHeightOfLines() const;
    /** The row of the list under a scene point while the box is edited; -1 elsewhere. */
    int ListRowAt(const QPointF &AScenePos) const;
    /** Chooses that row (one undo step) and fills the box with its line. */
    void ChooseRowAt(const QPointF &AScenePos);
    void WatchListPresses(bool AWatch);
    void Defer(int AMs, std::function<void()> AProc);

    QPointer<TZorvTextInput> FInput;
    QPointer<TZorvButton> FBtn;
    QPointer<TZorvList> FDropDown;
    TBaseShape *FArrow = nullptr;
    QPointer<QLineEdit> FEdit;
    TRangeField FRowCount{5, 1, 20, 1};
    float FBaseHeight = 24;
    bool FCanCreate = true;
    bool FCanInput = false;
    bool FIsOpen = false;
    bool FIsInput = false;
    bool FIsHooked = false;
    bool FIsWheelHooked = false;
    bool FLayingOut = false;
    TPopupDirection FPopupDirection = pdDown;
    QString FOriginalText;
    int FOriginalSelIndex = -1;
    float FOriginalListHeight = 0;
    bool FPreviewStateTaken = false;
    QString FText;
    QString FTextFontFamily;
    quint32 FTextColor = 0xFF000000;
    int FTextSize = 12;
    TFontStyles FFontStyles;
    std::unique_ptr<TFontStylesEnum> FFontStylesEnum;
    qreal FListZValue = 0;
    TDeferredCall FDeferredCall;
    class TListPress;
    std::unique_ptr<TListPress> FListPress;
};

void ZvRegisterComboKinds();
