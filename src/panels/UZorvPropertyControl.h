#pragma once

#include <controls/VaskControls.h>
#include <foundation/UZorvEnums.h>

#include <QLabel>
#include <QPainterPath>
#include <QWidget>

#include <functional>

class TZorvPropObject;
class TZorvComponent;

/**
 * One inspector row: the caption area at the left (title text and per-state
 * button) and the editor. The row object it shows is replaced at every fill;
 * the layout does not own it.
 */
class TPropLayout : public QWidget
{
    Q_OBJECT
public:
    explicit TPropLayout(QWidget *AParent = nullptr);

    TZorvPropObject *PropObject = nullptr;
    QWidget *LeftLayout = nullptr;
    class TStateButton *StateButton = nullptr;
    QLabel *TextControl = nullptr;

    /** The editor: the one child that is not the caption area. */
    QWidget *Editor() const;
    /** Lays the caption area at the left and the editor in the rest (a
     *  fixed-width editor keeps its width). */
    void ArrangeChildren();

    /** Sets the row's texts (caption and hints) from the active language. */
    std::function<void(TPropLayout *)> ApplyTexts;
    /** The texts now when the row is on the screen, else when it is shown next: most rows
     *  are hidden for the selected kind, and a language switch pays only for those shown. */
    void RefreshTexts();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool FTextsStale = false;
};

/** The per-state mark at the right of a row's caption. */
class TStateButton : public TVaskSpeedButton
{
    Q_OBJECT
public:
    explicit TStateButton(QWidget *AParent = nullptr) : TVaskSpeedButton(AParent) {}
    TZorvPropObject *PropObject() const { return FPropObject; }
    void SetPropObject(TZorvPropObject *AValue) { FPropObject = AValue; }
    /** The coloured flag when @p ACom stores a state for the row's property,
     *  else the grey one; nothing without a row or a component. */
    void RefreshFlag(TZorvComponent *ACom);
    /** Which flag shows: "state_flag", "state_flag_grey" or empty before the first refresh. */
    const QString &FlagKey() const { return FFlagKey; }

private:
    TZorvPropObject *FPropObject = nullptr;
    QString FFlagKey;
};


/** A bracket with a small square in its gap, toggled by a press. */
class TProportionLocker : public QWidget
{
    Q_OBJECT
public:
    explicit TProportionLocker(QWidget *AParent = nullptr);
    bool IsSelected() const { return FIsSelected; }
    /** Repaints; fires nothing. */
    void SetIsSelected(bool AValue);
    std::function<void(QObject *Sender)> OnChange;
    /** The bracket's outline for the current size. */
    static QPainterPath BracketPath(float W, float H, bool AMirrored);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool FIsSelected = false;
    bool FHovered = false;
};

/** One half of the adjustment-mode switch: a bracket whose square fills in whole-selection mode. */
class TMultiComAdjustModeBlock : public QWidget
{
    Q_OBJECT
public:
    TMultiComAdjustModeBlock(QWidget *AParent, bool AIsLeft);
    TMultiComAdjustBoundMode Mode() const { return FMode; }
    /** Repaints; fires nothing. */
    void SetMode(TMultiComAdjustBoundMode AValue);
    std::function<void(QObject *Sender)> OnChange;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    TMultiComAdjustBoundMode FMode = csmPerCom;
    bool FIsLeft;
    bool FHovered = false;
};

/** Two brackets framing the space between them; either one switches both. */
class TMultiComAdjustModeController : public QWidget
{
    Q_OBJECT
public:
    explicit TMultiComAdjustModeController(QWidget *AParent = nullptr);
    TMultiComAdjustBoundMode Mode() const { return FMode; }
    /** Sets both blocks; fires nothing. */
    void SetMode(TMultiComAdjustBoundMode AValue);
    TMultiComAdjustModeBlock *LeftBlock() const { return FLeftBlock; }
    TMultiComAdjustModeBlock *RightBlock() const { return FRightBlock; }
    std::function<void(QObject *Sender)> OnChange;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void BlockChanged(TMultiComAdjustModeBlock *ABlock);
    TMultiComAdjustModeBlock *FLeftBlock;
    TMultiComAdjustModeBlock *FRightBlock;
    TMultiComAdjustBoundMode FMode = csmPerCom;
};
