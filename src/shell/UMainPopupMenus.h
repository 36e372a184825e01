#pragma once

// The window's pop-up menus: the component menu and the page menu of the
// editor, and the project tree's menu. Each is made once with the window; what
// it shows is decided when it opens (the enablement table of the tree's
// commands, the auto-fill and remark entries of the component menu, the
// unlock and paste entries of the page menu). The point a menu opened at is
// kept, so "paste here" and "import here" land where the user clicked.

#include <QHash>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <foundation/UMessageID.h>

class QAction;
class QMenu;
class TFrm_Main;
class TZorvComponent;
class TZorvPageWorker;
class QWidget;

class TMainPopupMenus : public QObject
{
    Q_OBJECT
public:
    explicit TMainPopupMenus(TFrm_Main &AWindow);
    ~TMainPopupMenus() override;

    QMenu *Pop_coms = nullptr;
    QMenu *Pop_WorkPageContent = nullptr;
    QMenu *Pop_Projects = nullptr;
    /** The auto-fill sub-menu's entry and the separator that follows it. */
    QAction *Mu_AutoFill = nullptr;
    QAction *Mu_Sp_AddtoLib = nullptr;
    /** The order submenus, the image's fit submenu and the component fragment entries. */
    QAction *Mu_UpLayer = nullptr;
    QAction *Mu_DownLayer = nullptr;
    QAction *Mu_Sp_ImageComFit = nullptr;
    QAction *Mu_AddToFragment1 = nullptr;
    QAction *Mu_AddFromFragment1 = nullptr;

    /** A project tree menu item by name (Mu_...); null when there is none. */
    QAction *ProjectItem(const QString &AName) const { return FProjectItems.value(AName); }

    /** Where the component or page menu opened (screen coordinates). */
    QPointF ComPopupMenuMousePos() const { return FComPopupMenuMousePos; }
    /** The locked component under the page menu's point, or null. */
    TZorvComponent *LockComInCurrentPos() const;

    /** The tree menu's cloud entries run the team commands (true) or the personal ones. */
    void BindCloud(bool ATeam);

    /** Makes the editor's menus these, and opens them on a right click of its page. */
    void AttachEditor(TZorvPageWorker *AWorker);
    /** The tree of the project just opened opens the tree menu. */
    void AttachProjectTree();

    /** What each menu does as it opens (the point in screen coordinates). */
    void OnComsPopup(const QPoint &AScreenPos);
    void OnPageContentPopup(const QPoint &AScreenPos);
    void UpdateProjectMenu();
    /** The component menu over the selection, or the page menu, at a point of the editor's viewport. */
    void PopupAt(const QPoint &AViewportPos);
    /** The menu point in the active group's coordinates (the paste-here point). */
    QPointF MenuPointInActiveGroup() const;
    /** While an entry of the component or page menu runs: true (the command takes the menu's point). */
    bool IsRunningFromMenu() const { return FMenuRunning; }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void BuildComMenu();
    void BuildPageMenu();
    void BuildProjectMenu();
    void RunProjectAction(int AAction);
    void AutoFillSelected(bool AClear);
    void KeepMenuPointWhileRunning(QMenu *AMenu);
    /** An entry of its own that runs the named command (its caption from the texts). */
    QAction *LinkedEntry(QMenu *AMenu, const char *AName, TZorvMessageID AText, const char *AAction);

    TFrm_Main &FWindow;
    QPointer<TZorvPageWorker> FWorker;
    QPointer<QWidget> FViewport;
    QPointF FComPopupMenuMousePos;
    QPointer<QObject> FLockComInCurrentPos;
    QHash<QString, QAction *> FProjectItems;
    /** Publish, revision, help and the members of a team project. */
    class TMainActionLink *FPublishLink = nullptr, *FRevisionLink = nullptr, *FHelpLink = nullptr,
                          *FContributorsLink = nullptr;
    bool FMenuRunning = false;
};
