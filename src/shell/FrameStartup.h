#pragma once

#include <foundation/HalvikTypes.h>
#include <platform/ZvMessaging.h>

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;
class TFrm_Main;
class TVasklabel;
class TTextsWhenShown;

/**
 * The start page over the main window while no project is open: new, open and
 * cloud-project buttons, the ten newest recent projects that still exist (or
 * "Open demo" when there are none), and links to tutorials and help pages.
 */
class TFrameStartup : public QWidget, public IObserver
{
    Q_OBJECT
public:
    explicit TFrameStartup(TFrm_Main &AWindow);
    ~TFrameStartup() override;

    /** Rebuilds the list of recent projects. */
    void RefreshHistoryProjectList2();
    /** Centres the demo link in its area. */
    void ResfreshDemoLayout();
    void InitStringResource();
    void DoObserverNotify(TMessage *AMsg) override;

    /** The recent entries as shown, top first (each carries its path in "TagString"). */
    QList<QLabel *> HistoryEntries() const;
    static QString EntryPath(const QWidget *AEntry);
    /** The path of the recent entry under that point of the frame (empty when none). */
    QString EntryPathAt(const QPoint &AFramePoint) const;
    /** The context menu as it would show for that entry's path (items shown or hidden). */
    void PrepareEntryMenu(const QString &APath);

    QWidget *Rect_top = nullptr;
    QLabel *Img_BigTitle = nullptr;
    QLabel *Img_SmallTitle = nullptr;
    QLabel *Txt_Version = nullptr;
    TVasklabel *Txt_TeamInfo = nullptr;
    QPushButton *Btn_new = nullptr;
    QLabel *Lab_New = nullptr;
    QWidget *Rectangle4 = nullptr;
    QPushButton *Btn_open = nullptr;
    QPushButton *Btn_SyncProject = nullptr;
    QLabel *Lab_Projects = nullptr;
    QWidget *Rectangle6 = nullptr;
    QLabel *Lab_recent = nullptr;
    QWidget *Lay_History = nullptr;
    QWidget *Lay_Right = nullptr;
    QWidget *Lay_Right_Top = nullptr;
    QWidget *Lay_Video = nullptr;
    TVasklabel *Lab_Video = nullptr;
    QLabel *Img_ViewVideo = nullptr;
    TVasklabel *Lab_NewFeature = nullptr;
    QWidget *Lay_Demo = nullptr;
    TVasklabel *Lab_MoreDemo = nullptr;
    QLabel *Img_OpenDemo = nullptr;
    QWidget *Lay_OpenDemo = nullptr;
    TVasklabel *Lab_OpenDemo = nullptr;
    QWidget *Lay_Tutorials = nullptr;
    TVasklabel *Lab_ReadMore = nullptr;
    TVasklabel *Lab_popup_help = nullptr;
    TVasklabel *Lab_stack_help = nullptr;
    TVasklabel *Lab_scroll_page_help = nullptr;
    TVasklabel *Lab_Team_Help = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Mem_OpenProject = nullptr;
    QAction *Mem_OpenDir = nullptr;
    QAction *Mem_RemoveProject = nullptr;
    QAction *Mem_CleanAll = nullptr;
    QMenu *PopupMenu_NewProject = nullptr;
    QAction *MenuItem_CreatePersonalProject = nullptr;
    QAction *MenuItem_CreateTeamProject = nullptr;
    QMenu *PopupMenu_ProjectList = nullptr;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;

private:
    void BuildControls();
    void BuildTopBand(QVBoxLayout *ARoot);
    void BuildStartColumn(QHBoxLayout *ABody);
    void BuildRightColumn(QHBoxLayout *ABody);
    void BuildMenus();
    void ConnectLinks();
    void OpenEntry(const QString &APath);
    void OpenDemo();
    void PopupEntryMenu(QWidget *AEntry, const QPoint &AGlobal);
    void Recentre();

    TFrm_Main &FWindow;
    QString FPopupPath;
    QList<QPointer<QLabel>> FEntries;
    TMessageSubscription FLanguageSub;
    TTextsWhenShown *FTexts = nullptr;
    TMessageSubscription FTeamRemovedSub;
    bool FHistoryObserved = false;
};
