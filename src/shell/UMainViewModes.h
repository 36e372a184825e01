#pragma once

#include <foundation/UZorvEnums.h>

#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>

class QAction;
class QToolButton;
class TFrm_Main;
class TFormatPainterLayer;
class IFormatPainterHost;

/**
 * The main window's view commands that change several things at once: full
 * screen (F11, Escape leaves it), the components' drawing style (sketch or
 * wireframe) behind a "switching" overlay, the format painter (every shortcut
 * but undo and redo off while it runs) and the rulers with their guide lines
 * (guide lines never show without rulers).
 */
class TMainViewModes : public QObject
{
    Q_OBJECT
public:
    explicit TMainViewModes(TFrm_Main *AWindow);
    ~TMainViewModes() override;

    // ---- full screen ------------------------------------------------------------------
    void ToggleFullScreen();
    bool IsFullScreen() const;
    /** The full-screen button's hint: what a click does, with its key. */
    QString FullScreenHint() const { return FFullScreenHint; }
    QToolButton *Btn_FullScreen = nullptr;
    /** The button's text and hint and the action's caption for the mode (and the language). */
    void UpdateFullScreenButton();

    // ---- drawing style -------------------------------------------------------------------
    /** Switches every component's drawing style; nothing (no overlay) when it is the current one. */
    void SwitchSkinType(TZorvComponentSkinType AType);
    /** How many times the switching overlay was shown (tests read it). */
    int OverlayShownCount() const { return FOverlayShown; }

    // ---- format painter -------------------------------------------------------------------
    void StartFormatPainter();
    bool IsFormatPainting() const;
    TFormatPainterLayer *FormatPainterLayer() const;

    // ---- rulers and guide lines --------------------------------------------------------------
    void SetShowGuideLines(bool AValue);
    void SetShowRuler(bool AValue, bool ARestoreGuides);

private:
    void DoFormatPainterClose();
    QAction *Act(const char *AName) const;

    TFrm_Main *FWindow;
    Qt::WindowStates FSavedState;
    QString FFullScreenHint;
    int FOverlayShown = 0;
    /** The window's layer (it may go before this object when the window is destroyed). */
    QPointer<TFormatPainterLayer> FLayer;
    std::unique_ptr<IFormatPainterHost> FHost;
    /** The shortcut state of each action before the painter switched it off. */
    QHash<QAction *, bool> FSavedShortCuts;
};
