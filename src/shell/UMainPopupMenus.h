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

    /** A project tree menu item by name (Mu_...); null when there is none. */
    QAction *ProjectItem(const QString &AName) const { return FProjectItems.value(AName); }

    /** Where the component or page menu opened (screen coordinates). */
    QPointF ComPopupMenuMousePos() const { return FComPopupMenuMousePos; }
    /** The locked component under the page menu's point, or null. */
    TZorvComponent *LockComInCurrentPos() const;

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
    void ApplyFragmentTexts();

    TFrm_Main &FWindow;
    QPointer<TZorvPageWorker> FWorker;
    QPointer<QWidget> FViewport;
    QPointF FComPopupMenuMousePos;
    QPointer<QObject> FLockComInCurrentPos;
    QHash<QString, QAction *> FProjectItems;
    bool FMenuRunning = false;
};
