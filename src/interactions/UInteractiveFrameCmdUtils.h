#pragma once

#include <document/UZorvInteractiveData.h>

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class TVaskCheckBox;
class TVaskComboBox;
class TVaskSpinBox;
class TAniFrameControl;
class TDelayFrameControl;

/** Sender is the frame that announces the change. */
using TParamNotifyEvent = std::function<void(QObject *Sender)>;

/**
 * What the interaction editor asks of every command parameter frame. The host
 * binds a frame with changes disallowed, hands it its two events and then
 * allows changes, so loading never writes into the command.
 */
class IInteractiveCmdParamPanel
{
public:
    virtual ~IInteractiveCmdParamPanel() = default;
    virtual void SetCommandValue(TInteractiveTarget *Target, TInteractiveCommand *Command) = 0;
    virtual void SetOnCommandValueChange(TParamNotifyEvent AEvent) = 0;
    virtual TParamNotifyEvent GetOnCommandValueChange() const = 0;
    virtual void SetOnCommandValueChangeBefore(TParamNotifyEvent AEvent) = 0;
    virtual TParamNotifyEvent GetOnCommandValueChangeBefore() const = 0;
    virtual bool GetIsChangeAllow() const = 0;
    virtual void SetIsChangeAllow(bool AValue) = 0;
    /** The frame itself (the sender of its events). */
    virtual QWidget *PanelWidget() = 0;
};

/**
 * Binds one command to a command frame and its embedded animation and delay
 * frames, and relays the command's change callbacks to the frame's events.
 * A command has one slot per callback, so the manager that bound it last is
 * its only listener.
 */
class TCommonCmdParamPanelManager : public QObject
{
    Q_OBJECT
public:
    /** Owned by the frame (a QObject child). */
    explicit TCommonCmdParamPanelManager(IInteractiveCmdParamPanel *AOwner);
    ~TCommonCmdParamPanelManager() override;

    TAniFrameControl *AppendAnimate(QWidget *AParent);
    TDelayFrameControl *AppendDelayFrame(QWidget *AParent);
    TInteractiveCommand *CommandValue() const { return FCommand.get(); }
    void SetCommandValue(TInteractiveCommand *ACommand);
    bool IsChangeAllow() const { return FIsChangeAllow; }
    void SetIsChangeAllow(bool AValue);
    TAniFrameControl *AnimateFrame() const { return FAnimateFrame; }
    TDelayFrameControl *DelayFrame() const { return FDelayFrame; }

private:
    void Unhook();
    TWeakNode<TInteractiveCommand> FCommand;
    QPointer<TAniFrameControl> FAnimateFrame;
    QPointer<TDelayFrameControl> FDelayFrame;
    IInteractiveCmdParamPanel *FPanel;
    bool FIsChangeAllow = false;
};

/**
 * The shared part of every command frame: the bound command, the manager, the
 * write guard and the two events, and the common layout (rows of 22 under a
 * caption column of 60, then the animation and delay areas).
 */
class TCmdParamFrameBase : public QWidget, public IInteractiveCmdParamPanel
{
    Q_OBJECT
public:
    explicit TCmdParamFrameBase(QWidget *AParent = nullptr);

    void SetCommandValue(TInteractiveTarget *Target, TInteractiveCommand *Command) override;
    void SetOnCommandValueChange(TParamNotifyEvent AEvent) override { FOnCmdValueChange = std::move(AEvent); }
    TParamNotifyEvent GetOnCommandValueChange() const override { return FOnCmdValueChange; }
    void SetOnCommandValueChangeBefore(TParamNotifyEvent AEvent) override
    {
        FOnCommandValueChangeBefore = std::move(AEvent);
    }
    TParamNotifyEvent GetOnCommandValueChangeBefore() const override { return FOnCommandValueChangeBefore; }
    bool GetIsChangeAllow() const override { return FIsChangeAllow; }
    void SetIsChangeAllow(bool AValue) override;
    QWidget *PanelWidget() override { return this; }

    TInteractiveCommand *Command() const { return FCommand.get(); }
    TCommonCmdParamPanelManager *Manager() const { return FManager; }
    QWidget *Lay_Content = nullptr;
    QWidget *Lay_Ani = nullptr;
    QWidget *Lay_Delay = nullptr;

protected:
    /** Loads the frame's own controls from the bound command (changes are disallowed). */
    virtual void LoadCommand(TInteractiveTarget *Target) { Q_UNUSED(Target); }
    /** Whether a control's change may be written. */
    bool CanWrite() const { return FIsChangeAllow && FCommand; }
    void WriteValue(const QString &AParam, const QVariant &AValue);
    /** Puts the content, animation and delay areas below each other and sizes the frame. */
    void LayoutFrame();
    /** A caption of the 60-pixel title column. */
    QLabel *AddTitle(QWidget *AParent, const QString &AText, int ATop = 0);

    TWeakNode<TInteractiveCommand> FCommand;
    TCommonCmdParamPanelManager *FManager;
    bool FIsChangeAllow = false;
    TParamNotifyEvent FOnCmdValueChange;
    TParamNotifyEvent FOnCommandValueChangeBefore;
};

/** Interpolation, duration and auto reverse of a command. */
class TAniFrameControl : public QWidget
{
    Q_OBJECT
public:
    explicit TAniFrameControl(QWidget *AParent = nullptr);

    TInteractiveCommand *Command() const { return FCommand.get(); }
    void SetCommand(TInteractiveCommand *ACommand);
    int TypeIndex() const;
    float Duration() const;
    bool AutoReverse() const;
    bool InterpolationTypeOut() const;
    bool Loop() const { return false; }
    void SetLoop(bool) {}
    bool TerminateLoopByClick() const { return false; }
    void SetTerminateLoopByClick(bool) {}
    bool IsUsedAutoReverse() const { return FIsUsedAutoReverse; }
    void SetIsUsedAutoReverse(bool AValue);
    bool IsChangeAllow() const { return FIsChangeAllow; }
    void SetIsChangeAllow(bool AValue) { FIsChangeAllow = AValue; }

    QWidget *Lay_Content = nullptr;
    QWidget *Lay_AutoRevers = nullptr;
    QWidget *Lay_loop = nullptr, *Lay_Close = nullptr, *Lay_out = nullptr;
    QLabel *Lab_Title = nullptr, *Lab_Interpolation = nullptr, *Lab_AniDuartion = nullptr, *Lab_ms = nullptr;
    TVaskComboBox *Cmb_Ani = nullptr;
    TVaskSpinBox *Spn_AniDuration = nullptr;
    TVaskCheckBox *Chk_AutoReverse = nullptr, *Chk_Loop = nullptr, *Chk_ClickToClose = nullptr, *Chk_Out = nullptr;

private:
    void InterpolationChanged(int AIndex);
    void FitHeight();
    TWeakNode<TInteractiveCommand> FCommand;
    bool FIsUsedAutoReverse = true;
    bool FIsChangeAllow = false;
};

/** The delay before a command starts. */
class TDelayFrameControl : public QWidget
{
    Q_OBJECT
public:
    explicit TDelayFrameControl(QWidget *AParent = nullptr);

    TInteractiveCommand *Command() const { return FCommand.get(); }
    void SetCommand(TInteractiveCommand *ACommand);
    float Delay() const;
    bool IsChangeAllow() const { return FIsChangeAllow; }
    void SetIsChangeAllow(bool AValue) { FIsChangeAllow = AValue; }

    TVaskSpinBox *Spn_delay = nullptr;
    QLabel *Lab_Delay = nullptr, *Lab_ms = nullptr;

private:
    TWeakNode<TInteractiveCommand> FCommand;
    bool FIsChangeAllow = false;
};

/** Row height and caption column width shared by the parameter frames. */
inline constexpr int ParamRowHeight = 22;
inline constexpr int ParamTitleWidth = 60;

/** The small centred caption under a control (font size 11, 14 high). */
QLabel *MakeSmallCaption(QWidget *AParent, const QString &AText);
/** A spin box of the frames ("spinbox1style"): range and step, no buttons' keyboard tracking quirks. */
TVaskSpinBox *MakeParamSpinBox(QWidget *AParent, double AMin, double AMax, double AStep);
/** The display texts of an enumeration's values; a value without a text shows its name. */
QStringList EnumDisplayTexts(const QMetaEnum &AEnum);
