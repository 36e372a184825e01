#pragma once

#include <document/UTeamProjectRevisions.h>

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QWidget;
class THistoryVersionListBoxItem;

/** The questions and notices the revisions window shows; the dialogs layer provides
 *  them (tests replace them so nothing blocks). */
class IRevisionPrompts
{
public:
    virtual ~IRevisionPrompts() = default;
    /** OK/Cancel question; true for OK or Yes. */
    virtual bool OkCancel(QWidget *Parent, const QString &Text) = 0;
    virtual void ShowToastMessage(QWidget *Parent, const QString &Text) = 0;
    virtual void ShowAlertMessage(QWidget *Parent, const QString &Text) = 0;
};

/** Message boxes for the prompts above. */
class TMessageBoxRevisionPrompts : public IRevisionPrompts
{
public:
    bool OkCancel(QWidget *Parent, const QString &Text) override;
    void ShowToastMessage(QWidget *Parent, const QString &Text) override;
    void ShowAlertMessage(QWidget *Parent, const QString &Text) override;
};

/** Lists the revisions the team server keeps of a team project and restores a chosen
 *  one: the server makes it the project's next revision, which then replaces the
 *  project's local file. */
class TFormTeamProjectRevisions : public QDialog
{
    Q_OBJECT
public:
    TFormTeamProjectRevisions(std::shared_ptr<ITeamRevisionService> Service, std::shared_ptr<ITeamProjectFiles> Files,
                              std::shared_ptr<IRevisionPrompts> Prompts, QWidget *Parent = nullptr);
    ~TFormTeamProjectRevisions() override;

    QString ProjectID;
    QString ProjectName;
    std::function<void(const QString &)> OnDownloaded;
    /** What a restore asks of the project's open copy first. */
    TRevisionRestoreGuard Guard;

    /** Asks the server for the revisions and fills the list (showing the window does it). */
    void FormShow();
    /** The restore flow of one row. */
    void DownloadRevision(const TProjectHistoryVersionInfo &Info);
    THistoryVersionListBoxItem *Row(int Index) const;
    int RowCount() const;

    QWidget *Lay_Header;
    QWidget *Head_Version;
    QWidget *Head_Date;
    QWidget *Head_Owner;
    QWidget *Head_Comment;
    QLabel *Lab_Version;
    QLabel *Lab_Date;
    QLabel *Lab_Owner;
    QLabel *Lab_Comment;
    QListWidget *Lst_Version;
    QPushButton *Btn_Cancel;
    QProgressBar *Pb_Progress;

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void FormCreate();
    void FillList(const QList<TProjectHistoryVersionInfo> &List);
    void Lst_VersionChange();
    void Lst_VersionMouseMove(const QPoint &GlobalPos);
    void Lst_VersionMouseLeave();

    std::shared_ptr<ITeamRevisionService> FService;
    std::shared_ptr<ITeamProjectFiles> FFiles;
    std::shared_ptr<IRevisionPrompts> FPrompts;
    THistoryVersionListBoxItem *FHoverItem = nullptr;
    bool FShown = false;
};
