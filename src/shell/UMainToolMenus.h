#pragma once

// The window's centre tool bar (the link-flag switch, the export and sync
// buttons), kept centred over the work area as panels and the window change
// size; the export, sync and guide-line menus; the group-background switch of
// the status bar; and the link animation chosen in the link panel, which goes
// to every selected component.

#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QToolButton;
class QWidget;
class TFrm_Main;
class TZorvPageWorker;

class TMainToolMenus : public QObject
{
    Q_OBJECT
public:
    explicit TMainToolMenus(TFrm_Main &AWindow);
    ~TMainToolMenus() override;

    QWidget *Lay_Toolbar_center = nullptr;
    QToolButton *Btn_ShowComLinksFlag = nullptr;
    QToolButton *Btn_QRCode = nullptr;
    QToolButton *Btn_Export = nullptr;
    /** Publish and share, and sync: each runs the command of the kind of project open. */
    QToolButton *Btn_Share = nullptr;
    QToolButton *Btn_SyncProject = nullptr;
    /** The arrow beside the sync button: the sync menu. */
    QToolButton *Btn_SyncMenu = nullptr;
    QMenu *Popup_Export = nullptr;
    QMenu *Pop_ProjectSync = nullptr;
    QMenu *Pop_GuideLine = nullptr;
    /** A ruler's menu: its unit, and showing the rulers and the guide lines. */
    QMenu *Pop_Ruler = nullptr;

    /** The property (true) of a tool-bar widget meant to stay over the centre bar. */
    static constexpr const char *StaysAboveCentreBar = "zvStaysAboveCentreBar";

    /** Centres the centre tool bar over the work area (its width: its visible buttons'). */
    void Lay_WorkAreaResize();
    /** The link-flag switch follows the stored option when they differ. */
    void SyncLinkFlagButton();
    /** Opens the guide-line menu for a guide line at a screen point (the line becomes current). */
    void PopupGuideLine(int AIndex, const QPoint &AScreenPos);
    /** The guide-line menu's entries for the current line. */
    void OnGuideLinePopup();
    /** The sync menu's entries bound to the kind of project open, with the commands' state. */
    void OnSyncPopup();
    /** The share and sync buttons run the team commands (true) or the personal ones. */
    void BindCloud(bool ATeam);
    /** Follows a new editor: switches applied to it, the link panel's animation handler. */
    void AttachEditor(TZorvPageWorker *AWorker);

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void BuildCentreToolbar();
    void BuildMenus();
    void ShowComLinksFlag(bool AChecked);
    void ShowEditGroupBackground(bool AChecked);
    void PopupUnder(QToolButton *AButton, QMenu *AMenu);
    QToolButton *GroupBackgroundButton() const;

    TFrm_Main &FWindow;
    class TMainActionLink *FShareLink = nullptr;
    class TMainActionLink *FSyncLink = nullptr;
    /** The sync menu's entries. */
    class TMainActionLink *FSyncEntry = nullptr, *FShareEntry = nullptr, *FVersionEntry = nullptr,
                          *FHelpEntry = nullptr;
    QPointer<TZorvPageWorker> FWorker;
    QPointer<QWidget> FWorkArea;
};
