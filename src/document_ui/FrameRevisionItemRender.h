#pragma once

#include <document/UTeamProjectRevisions.h>

#include <QListWidgetItem>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

/** One row of the revisions list: revision, date, creator, comment, and a download
 *  button shown only on the selected row. */
class TFrameHistoryItemRender : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameHistoryItemRender(QWidget *Parent = nullptr);

    const TProjectHistoryVersionInfo &HistoryVersion() const { return FHistoryVersion; }
    void SetHistoryVersion(const TProjectHistoryVersionInfo &Value);
    bool IsSelected() const { return FIsSelected; }
    void SetIsSelected(bool Value);
    /** Widths in the column order Version, Owner, Date, Comment. */
    void SetColumnWidth(const QList<int> &ColWidth);
    std::function<void(const TProjectHistoryVersionInfo &)> OnDownload;

    QLabel *Lab_Version;
    QLabel *Lab_Date;
    QLabel *Lab_Owner;
    QLabel *Lab_Comment;
    QPushButton *Btn_Download;

private:
    void Btn_DownloadClick();

    TProjectHistoryVersionInfo FHistoryVersion;
    bool FIsSelected = false;
    QList<QLabel *> FCol;
};

/** A list item hosting one row frame; shows the whole comment in a callout on hover. */
class THistoryVersionListBoxItem : public QListWidgetItem
{
public:
    explicit THistoryVersionListBoxItem(QListWidget *List);
    ~THistoryVersionListBoxItem() override;

    TFrameHistoryItemRender *ItemRender() const { return FItemRender; }
    void SetHistoryVersion(const TProjectHistoryVersionInfo &Value);
    const TProjectHistoryVersionInfo &HistoryVersion() const { return FItemRender->HistoryVersion(); }
    void SetOnDownload(std::function<void(const TProjectHistoryVersionInfo &)> Value);
    void SetColumnWidth(const QList<int> &ColWidth) { FItemRender->SetColumnWidth(ColWidth); }
    void DoSetIsSelected(bool Value) { FItemRender->SetIsSelected(Value); }
    /** GlobalPos: where the mouse is. */
    void MouseEnter(const QPoint &GlobalPos);
    void MouseLeave();
    bool IsCalloutVisible() const;

private:
    QPointer<TFrameHistoryItemRender> FItemRender;
    QPointer<QLabel> FCallout;
};
