#pragma once

#include "VaskAction.h"

#include <foundation/UZorvEnums.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QPointer>
#include <QWidget>

#include <functional>


enum TCalloutPosition { cpTop, cpLeft, cpBottom, cpRight };

/** A rounded box with a small pointer on one side, at CalloutOffset along it. */
class TCalloutPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TCalloutPanel(QWidget *parent = nullptr) : QWidget(parent) {}
    TCalloutPosition CalloutPosition() const { return FPosition; }
    void SetCalloutPosition(TCalloutPosition Value) { FPosition = Value; update(); }
    float CalloutOffset() const { return FOffset; }
    void SetCalloutOffset(float Value) { FOffset = Value; update(); }
    float CalloutLength() const { return FLength; }
    void SetCalloutLength(float Value) { FLength = Value; update(); }
    float CalloutWidth() const { return FWidth; }
    void SetCalloutWidth(float Value) { FWidth = Value; update(); }
    void SetFillColor(quint32 Value) { FFill = Value; update(); }
    quint32 FillColor() const { return FFill; }
    void SetStrokeColor(quint32 Value) { FStroke = Value; update(); }
    void SetRadius(float Value) { FRadius = Value; update(); }
    /** The area inside the box, without the pointer's side. */
    QRectF BoxRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TCalloutPosition FPosition = cpTop;
    float FOffset = 10;
    float FLength = 7;
    float FWidth = 13;
    float FRadius = 2;
    quint32 FFill = 0xFFFFFFFFu;
    quint32 FStroke = 0xFF909090u;
};

/**
 * The program's flat picture button: the picture drawn at a fixed width in
 * the middle, a translucent highlight of the background colour when hovered,
 * pressed or checked, an optional frame and drop-down triangle, and
 * checkable behaviour with exclusive groups by group index among the
 * buttons of one parent.
 */
class TVaskSpeedButton : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(quint32 ArrowColor READ ArrowColor WRITE SetArrowColor)
    Q_PROPERTY(quint32 BackgroundColor READ BackgroundColor WRITE SetBackgroundColor)
    Q_PROPERTY(quint32 CheckedColor READ CheckedColor WRITE SetCheckedColor)
    Q_PROPERTY(bool ArrowVisible READ ArrowVisible WRITE SetArrowVisible)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(bool CheckedBorderVisible READ CheckedBorderVisible WRITE SetCheckedBorderVisible)
    Q_PROPERTY(int BitmapSize READ BitmapSize WRITE SetBitmapSize)
    Q_PROPERTY(bool CanChecked READ CanChecked WRITE SetCanChecked)
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(bool IsChecked READ IsChecked WRITE SetIsChecked)
    Q_PROPERTY(float HoverAlpha READ HoverAlpha WRITE SetHoverAlpha)
public:
    explicit TVaskSpeedButton(QWidget *parent = nullptr);

    const QImage &Bitmap() const { return FBitmap; }
    void SetBitmap(const QImage &Value);
    const QImage &CheckBitmap() const { return FCheckBitmap; }
    void SetCheckBitmap(const QImage &Value);
    quint32 ArrowColor() const { return FArrowColor; }
    void SetArrowColor(quint32 Value);
    quint32 BackgroundColor() const { return FBackgroundColor; }
    /** Shows from the next state change on. */
    void SetBackgroundColor(quint32 Value);
    quint32 CheckedColor() const { return FCheckedColor; }
    void SetCheckedColor(quint32 Value);
    bool ArrowVisible() const { return FArrowVisible; }
    void SetArrowVisible(bool Value);
    bool BorderVisible() const { return FBorderVisible; }
    void SetBorderVisible(bool Value);
    bool CheckedBorderVisible() const { return FCheckedBorderVisible; }
    void SetCheckedBorderVisible(bool Value);
    int BitmapSize() const { return FBitmapSize; }
    void SetBitmapSize(int Value);
    bool CanChecked() const { return FCanChecked; }
    /** Also clears IsChecked directly (no event, no repaint). */
    void SetCanChecked(bool Value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value) { FGroupIndex = Value; }
    bool IsChecked() const { return FIsChecked; }
    /** Ignored while CanChecked is false; see the group rules in the source. */
    void SetIsChecked(bool Value);
    float HoverAlpha() const { return FHoverAlpha; }
    void SetHoverAlpha(float Value);
    bool ForceFalseChecked() const { return FForceFalseChecked; }
    void SetForceFalseChecked(bool Value) { FForceFalseChecked = Value; }
    QMenu *DropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(QMenu *Value);
    QWidget *DropDownPopup() const { return FDropDownPopup; }
    void SetDropDownPopup(QWidget *Value) { FDropDownPopup = Value; }
    TCalloutPanel *CalloutPanel() const { return FCalloutPanel; }
    /** Not owned; its pointer follows the button's middle. */
    void SetCalloutPanel(TCalloutPanel *Value);
    /** Points the callout panel's pointer at the button's middle. */
    void RefreshPanelCalloutOffset();

    /** The colour painted right now (0 at rest when unchecked). */
    quint32 DrawBackgroundColor() const { return FDrawBackgroundColor; }
    /** Where the picture is drawn for the current size and settings (empty without a picture). */
    QRect BitmapDestRect() const;

    QSize sizeHint() const override { return QSize(24, 24); }

    std::function<void(QObject *)> OnCheckChanged;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void ApplyChecked(bool Value);
    void SetHighlight(double Opacity);
    void SetRestingColor();

    quint32 FBackgroundColor = 0xFF000000u;
    quint32 FCheckedColor = 0xFFE0E0E0u;
    quint32 FDrawBackgroundColor = 0;
    float FHoverAlpha = 0.1f;
    quint32 FBorderColor = 0xFF909090u;
    QPointer<QMenu> FDropDownMenu;
    QPointer<QWidget> FDropDownPopup;
    QImage FBitmap;
    QImage FCheckBitmap;
    int FBitmapSize = 16;
    quint32 FArrowColor = 0xFF41C7D6u;
    bool FArrowVisible = false;
    bool FBorderVisible = false;
    bool FCheckedBorderVisible = true;
    bool FIsChecked = false;
    bool FCanChecked = false;
    int FGroupIndex = -1;
    bool FForceFalseChecked = false;
    bool FPressedLeft = false;
    QPointer<TCalloutPanel> FCalloutPanel;
};

/** A check box that can size its width to its caption. */
class TVaskCheckBox : public QCheckBox
{
    Q_OBJECT
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
public:
    explicit TVaskCheckBox(QWidget *parent = nullptr);
    bool IsAutoSize() const { return FIsAutoSize; }
    /** Only a change runs the caption sizing. */
    void SetIsAutoSize(bool Value);
    /** Caption text; runs the caption sizing. */
    void SetText(const QString &Value);
    /** The caption's left edge inside the control (after the indicator). */
    int TextLeft() const;

private:
    void AutoSizeToCaption();
    bool FIsAutoSize = false;
};

/**
 * A radio button whose exclusive group is its group name within one window
 * (letters A to Z compared without case; two empty names are equal), not its
 * parent widget. A checked button is never unchecked by mouse or space.
 */
class TVaskRadioButton : public QRadioButton
{
    Q_OBJECT
    Q_PROPERTY(QString GroupName READ GroupName WRITE SetGroupName)
    Q_PROPERTY(bool IsChecked READ IsChecked WRITE SetIsChecked)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
public:
    explicit TVaskRadioButton(QWidget *parent = nullptr);
    ~TVaskRadioButton() override;
    QString GroupName() const { return FGroupName; }
    /** With a linked action, a whole number is kept in its plain decimal form
     *  and becomes the action's group index. */
    void SetGroupName(const QString &Value);
    bool IsChecked() const { return FIsChecked; }
    /** A change only. Without an action a check sends the group message first;
     *  with one the state goes to the action, whose own grouping applies. OnChange fires last. */
    void SetIsChecked(bool Value);
    /** Links the button to an action (nullptr unlinks): the action supplies the
     *  checked state and the group, and a click executes it. */
    void SetAction(TAcrossAction *Value);
    TAcrossAction *Action() const { return FAction; }
    /** Takes the checked state and the group index from the linked action.
     *  With ACheckDefaults a checked button keeps its state and a group name
     *  other than "" and "0" is kept. */
    void ActionChange(bool ACheckDefaults);
    bool IsAutoSize() const { return FIsAutoSize; }
    void SetIsAutoSize(bool Value);
    void SetText(const QString &Value);
    /** The live-binding value: the checked state. */
    QVariant GetData() const { return QVariant(FIsChecked); }
    /** A Boolean becomes IsChecked; a value of any other kind unchecks. */
    void SetData(const QVariant &Value);

    std::function<void(QObject *)> OnChange;

protected:
    void nextCheckState() override;
    void checkStateSet() override;

private:
    void AutoSizeToCaption();
    bool FIsChecked = false;
    QString FGroupName;
    bool FIsAutoSize = false;
    int FSubscription = 0;
    bool FApplying = false;
    QPointer<TAcrossAction> FAction;
    QMetaObject::Connection FActionChanged;
};

/** A combo box that leaves the mouse wheel to its parent, so scrolling a
 *  dialog never changes a selection. */
class TVaskComboBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;

protected:
    void wheelEvent(QWheelEvent *event) override;
};

/** A label that can act as a hyperlink: hand cursor, underline and link colour while hovered. */
class TVasklabel : public QLabel
{
    Q_OBJECT
public:
    explicit TVasklabel(QWidget *parent = nullptr);
    bool IsLink() const { return FIsLink; }
    void SetIsLink(bool Value);
    bool IsUnderLine() const { return FIsUnderLine; }
    void SetIsUnderLine(bool Value);
    bool IsUnderLineAlways() const { return FIsUnderLineAlways; }
    void SetIsUnderLineAlways(bool Value);
    bool IsShowLinkColor() const { return FIsShowLinkColor; }
    void SetIsShowLinkColor(bool Value);
    quint32 LinkColor() const { return FLinkColor; }
    /** Shows from the next look update. */
    void SetLinkColor(quint32 Value) { FLinkColor = Value; }
    quint32 FontNormalColor() const { return FFontNormalColor; }
    void SetFontNormalColor(quint32 Value);
    bool IsHovered() const { return FIsHovered; }
    /** The colour the caption shows now. */
    quint32 ShownColor() const { return FShownColor; }

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void UpdateLook();
    bool FIsLink = false;
    bool FIsUnderLineAlways = false;
    bool FIsHovered = false;
    quint32 FFontNormalColor = 0xFF000000u;
    quint32 FLinkColor = 0xFFEB6840u;
    bool FIsShowLinkColor = true;
    bool FIsUnderLine = true;
    quint32 FShownColor = 0xFF000000u;
};
