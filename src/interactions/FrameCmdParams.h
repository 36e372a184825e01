#pragma once

#include "UInteractiveFrameCmdUtils.h"

class QLineEdit;
class QPlainTextEdit;
class TVaskRadioButton;
class TVaskComboColorBox;

/** "Set Text": a one-line edit, or a word-wrapping memo for a multi-line target. */
class TFrame_CmdText : public TCmdParamFrameBase
{
    Q_OBJECT
public:
    explicit TFrame_CmdText(QWidget *AParent = nullptr);
    QWidget *Lay_Text = nullptr;
    QLabel *Lab_Title = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;

protected:
    void LoadCommand(TInteractiveTarget *Target) override;
};

/** "Set Color" and "Set Text Color": a plain colour box. */
class TFrame_CmdColor : public TCmdParamFrameBase
{
    Q_OBJECT
public:
    explicit TFrame_CmdColor(QWidget *AParent = nullptr);
    QLabel *Lbl_Title = nullptr;
    TVaskComboColorBox *Color_Background = nullptr;

protected:
    void LoadCommand(TInteractiveTarget *Target) override;
};

/** Three radio buttons storing 0, 1 or 2 in one parameter (visibility, popup state). */
class TFrame_CmdThreeWay : public TCmdParamFrameBase
{
    Q_OBJECT
public:
    TFrame_CmdThreeWay(QWidget *AParent, const QString &AParam, const QString &ATitle, const QStringList &ATexts);
    QLabel *Lab_Title = nullptr;
    TVaskRadioButton *Rad_1 = nullptr, *Rad_2 = nullptr, *Rad_3 = nullptr;

protected:
    void LoadCommand(TInteractiveTarget *Target) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void RadioChanged(QObject *ASender);
    void LayoutButtons();
    QString FParam;
};

class TFrame_CmdVisibility : public TFrame_CmdThreeWay
{
    Q_OBJECT
public:
    explicit TFrame_CmdVisibility(QWidget *AParent = nullptr);
    TVaskRadioButton *Rad_Show() const { return Rad_1; }
    TVaskRadioButton *Rad_Hide() const { return Rad_2; }
    TVaskRadioButton *Rad_Toggle() const { return Rad_3; }
};

class TFrame_CmdPopup : public TFrame_CmdThreeWay
{
    Q_OBJECT
public:
    explicit TFrame_CmdPopup(QWidget *AParent = nullptr);
    TVaskRadioButton *Rad_Popup() const { return Rad_1; }
    TVaskRadioButton *Rad_Close() const { return Rad_2; }
    TVaskRadioButton *Rad_Toggle() const { return Rad_3; }
};

/** "Hover": nothing to set. */
class TFrame_CmdHover : public TCmdParamFrameBase
{
    Q_OBJECT
public:
    explicit TFrame_CmdHover(QWidget *AParent = nullptr);
};

/** "Scroll Position": top, centre or bottom. */
class TFrame_CmdScroll : public TCmdParamFrameBase
{
    Q_OBJECT
public:
    explicit TFrame_CmdScroll(QWidget *AParent = nullptr);
    QLabel *Lbl_Title = nullptr;
    TVaskComboBox *Cmb_ScrollTo = nullptr;

protected:
    void LoadCommand(TInteractiveTarget *Target) override;
};

/** "Switch Stack Panel": which child panel of a stacked or content panel. */
class TFrame_StackPanelSwitch : public TCmdParamFrameBase
{
    Q_OBJECT
public:
    explicit TFrame_StackPanelSwitch(QWidget *AParent = nullptr);
    QLabel *Label1 = nullptr;
    TVaskComboBox *Cmb_TargetCom = nullptr;

protected:
    /** Raises for a target that is neither kind of panel. */
    void LoadCommand(TInteractiveTarget *Target) override;
};

/** Registers every parameter frame with the command registry under its class name. */
void RegisterInteractiveCmdFrames();
