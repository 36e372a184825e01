#pragma once

// One row of the team project list: the list item that holds the project's record and
// the frame of cells and buttons that shows it.

#include "UTeamRecords.h"

#include <document/UEnterpriseTypes.h>

#include <QFrame>
#include <QListWidgetItem>
#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

/** What a row asks its list to do with its project. */
using TProjectActionEvent = std::function<void(TProjectInfo *AProject, TSyncProjectAction AAction)>;

/**
 * The cells of one row, each a direct child whose "tag" property is its column:
 * 0 Lab_Name, 1 Lab_Platform, 2 Lab_LastModifyDate, 3 Lay_URL, 4 Lab_Code, 5 Lab_Pwd,
 * 6 Lay_Team, 7 Lay_State, 8 Lay_Btn, 9 Lay_Action (fills the rest). The buttons' tags
 * are the actions they raise. The record is not owned: its list item keeps it, and
 * outlives the frame.
 */
class TFrameProjectItemRender : public QFrame
{
    Q_OBJECT
public:
    static constexpr int RowHeight = 48;

    explicit TFrameProjectItemRender(QWidget *AParent = nullptr);
    ~TFrameProjectItemRender() override;

    /** Keeps the record, redraws on its "Change" event and now. */
    void SetProjectInfo(TProjectInfo *AProject);
    TProjectInfo *ProjectInfo() const { return FProjectInfo; }
    void SetOnProjectAction(TProjectActionEvent AEvent) { FOnProjectAction = std::move(AEvent); }
    /** Each cell whose tag is at most ALastIndex and which does not fill the row takes the
     *  width at its tag, minus its margins. */
    void SetColumnWidth(const QList<int> &AWidths, int ALastIndex);
    /** The action cell shows only while selected; "Publish" too, and only for a project
     *  the service knows. */
    void SetSelected(bool ASelected);
    bool Selected() const { return FSelected; }
    /** Shows the record again. */
    void Redraw();

    QLabel *Lab_Name = nullptr;
    QLabel *Lab_Platform = nullptr;
    QLabel *Lab_LastModifyDate = nullptr;
    QWidget *Lay_URL = nullptr;
    QLabel *Lab_URL = nullptr;
    QLabel *Lab_Code = nullptr;
    QLabel *Lab_Pwd = nullptr;
    QWidget *Lay_Team = nullptr;
    QToolButton *Btn_Team = nullptr;
    QWidget *Lay_State = nullptr;
    QLabel *Img_State = nullptr;
    QLabel *Img_NoSync = nullptr;
    QWidget *Lay_Btn = nullptr;
    QPushButton *Btn_Publish = nullptr;
    QWidget *Lay_Action = nullptr;
    QToolButton *Btn_Copy = nullptr;
    QToolButton *Btn_Review = nullptr;
    QToolButton *Btn_Download = nullptr;
    QToolButton *Btn_Del = nullptr;
    QToolButton *Btn_Setting = nullptr;
    QToolButton *Btn_HistoryVersion = nullptr;

    /** A double click on the row, from the frame's cells. */
    std::function<void()> OnDoubleClick;
    /** A press on the row, which selects it in its list. */
    std::function<void()> OnPressed;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;

private:
    void OnButtonClick(TSyncProjectAction AAction);
    void Unregister();

    QPointer<TProjectInfo> FProjectInfo;
    TProjectActionEvent FOnProjectAction;
    bool FSelected = false;
};

/**
 * One row of the list: owns its project's record. Its frame is made the first time the
 * row comes into view (TFormTeamProjectList::ShowVisibleRows), so a long list fills as
 * fast as plain items and only the rows seen carry widgets.
 */
class TProjectListBoxItem : public QListWidgetItem
{
public:
    TProjectListBoxItem(QListWidget *AList, std::unique_ptr<TProjectInfo> AProject);
    ~TProjectListBoxItem() override;

    TProjectInfo *ProjectInfo() const { return FProjectInfo.get(); }
    void SetOnProjectAction(TProjectActionEvent AEvent);
    void SetColumnWidth(const QList<int> &AWidths, int ALastIndex);
    void SetIsSelected(bool ASelected);
    bool IsSelected() const { return FSelected; }
    /** The row's frame, made now when it has none yet. */
    TFrameProjectItemRender *ItemRender();
    bool HasItemRender() const { return FItemRender != nullptr; }

private:
    std::unique_ptr<TProjectInfo> FProjectInfo;
    QPointer<TFrameProjectItemRender> FItemRender;
    TProjectActionEvent FOnProjectAction;
    QList<int> FWidths;
    int FLastIndex = -1;
    bool FSelected = false;
};
