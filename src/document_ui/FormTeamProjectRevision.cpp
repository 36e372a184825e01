/*
 * Shows the revisions of a team project and restores the one the user picks. Showing the dialog
 * asks the service for the list, and the answer fills one row for each revision; a row's download
 * request leads to the restore. That runs as a chain of callbacks: the service delivers the
 * revision into a temporary file, its bytes replace the project file, the page locks are freed,
 * and then the dialog closes and reports the path. Callbacks hold the dialog through a QPointer,
 * since it may be gone when an answer arrives.
 */
#include "FormTeamProjectRevision.h"

#include "FrameRevisionItemRender.h"

#include <document/UZorvProjectManager.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UHttpUtilsEx.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvDataDirs.h>

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

// Cancel is the default button, so pressing Enter without reading refuses; only a click on Ok
// gives true.
bool TMessageBoxRevisionPrompts::OkCancel(QWidget *Parent, const QString &Text)
{
    return QMessageBox::question(Parent, QString(), Text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

void TMessageBoxRevisionPrompts::ShowToastMessage(QWidget *Parent, const QString &Text)
{
    // What failed stays until the user closes it.
    auto *box = new QMessageBox(QMessageBox::Information, QString(), Text, QMessageBox::Ok, Parent);
    // show() returns at once and nobody keeps the pointer, so the box has to delete itself when it
    // is closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void TMessageBoxRevisionPrompts::ShowAlertMessage(QWidget *Parent, const QString &Text)
{
    QMessageBox::information(Parent, QString(), Text, QMessageBox::Ok);
}

TFormTeamProjectRevisions::TFormTeamProjectRevisions(std::shared_ptr<ITeamRevisionService> Service,
                                                     std::shared_ptr<ITeamProjectFiles> Files,
                                                     std::shared_ptr<IRevisionPrompts> Prompts, QWidget *Parent)
    : QDialog(Parent), FService(std::move(Service)), FFiles(std::move(Files)), FPrompts(std::move(Prompts))
{
    // With this fallback the other methods use FPrompts without a null check. FService and FFiles
    // get no such fallback: FormShow returns without a service, and DownloadRevision treats
    // missing files as having no target path.
    if (!FPrompts)
        FPrompts = std::make_shared<TMessageBoxRevisionPrompts>();
    FormCreate();
}

TFormTeamProjectRevisions::~TFormTeamProjectRevisions()
{
    FHoverItem = nullptr;
}

void TFormTeamProjectRevisions::FormCreate()
{
    setObjectName(QStringLiteral("TFormTeamProjectRevisions"));
    resize(700, 430);
    setWindowTitle(HttpMessage("msgCloudProjectRevisionTitle", "Revision history"));

    auto *root = new QVBoxLayout(this);
    Lay_Header = new QWidget(this);
    Lay_Header->setObjectName(QStringLiteral("Lay_Header"));
    auto *header = new QHBoxLayout(Lay_Header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    // Builds one column head and hands back its label through Label. A positive Width fixes the
    // column and centres its text; 0 makes the column left-aligned and lets it take the space the
    // others leave, as the comment column does.
    auto makeHead = [this, header](const char *HeadName, const char *LabelName, QLabel **Label, const QString &Text,
                                   int Width) {
        auto *head = new QWidget(Lay_Header);
        head->setObjectName(QLatin1String(HeadName));
        auto *l = new QHBoxLayout(head);
        l->setContentsMargins(0, 0, 0, 0);
        *Label = new QLabel(Text, head);
        (*Label)->setObjectName(QLatin1String(LabelName));
        (*Label)->setAlignment(Width > 0 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        l->addWidget(*Label);
        if (Width > 0)
            head->setFixedWidth(Width);
        header->addWidget(head, Width > 0 ? 0 : 1);
        return head;
    };
    Head_Version = makeHead("Head_Version", "Lab_Version", &Lab_Version, HttpMessage("msgCloudProjectVersion", "Revision"), 80);
    // Wide enough for a date and time to the second in each language.
    Head_Date = makeHead("Head_Date", "Lab_Date", &Lab_Date, HttpMessage("msgCloudProjectSyncTime", "Date"), 180);
    Head_Owner = makeHead("Head_Owner", "Lab_Owner", &Lab_Owner, HttpMessage("msgEnterpriseProjectOwner", "Creator"), 140);
    Head_Comment = makeHead("Head_Comment", "Lab_Comment", &Lab_Comment, HttpMessage("msgCloudProjectComment", "Comments"), 0);
    root->addWidget(Lay_Header);

    Lst_Version = new QListWidget(this);
    Lst_Version->setObjectName(QStringLiteral("Lst_Version"));
    Lst_Version->setMouseTracking(true);
    Lst_Version->viewport()->setMouseTracking(true);
    // A list widget receives its mouse events on the viewport, so the filter and the tracking are
    // set there; without tracking, moves would arrive only while a button is held down.
    Lst_Version->viewport()->installEventFilter(this);
    connect(Lst_Version, &QListWidget::currentRowChanged, this, [this] { Lst_VersionChange(); });
    root->addWidget(Lst_Version, 1);

    auto *bottom = new QHBoxLayout;
    Pb_Progress = new QProgressBar(this);
    Pb_Progress->setObjectName(QStringLiteral("Pb_Progress"));
    Pb_Progress->setRange(0, 100);
    Pb_Progress->setVisible(false);
    bottom->addWidget(Pb_Progress, 1);
    Btn_Cancel = new QPushButton(HttpMessage("msgCancel", "Cancel"), this);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(Btn_Cancel);
    root->addLayout(bottom);
}

void TFormTeamProjectRevisions::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // The list is requested again at each show event, so reopening the dialog brings the current
    // revisions.
    FormShow();
}

void TFormTeamProjectRevisions::FormShow()
{
    if (!FService)
        return;
    QPointer<TFormTeamProjectRevisions> self(this);
    FService->GetProjectHistoryVersion(
        this, ProjectID,
        [self](const QString &Message) {
            if (self)
                self->FPrompts->ShowToastMessage(self, FormatMsg(msgTeamRevisionsNotListed, {Message}));
        },
        [self](const QList<TProjectHistoryVersionInfo> &List) {
            if (self)
                self->FillList(List);
        });
}

void TFormTeamProjectRevisions::FillList(const QList<TProjectHistoryVersionInfo> &List)
{
    // clear() deletes the rows, so the pointer to the hovered one must be dropped before it;
    // otherwise the next mouse move would call MouseLeave on a deleted row.
    FHoverItem = nullptr;
    Lst_Version->setUpdatesEnabled(false);
    Lst_Version->clear();
    const int n = List.size();
    const QList<int> widths = {Head_Version->width(), Head_Owner->width(), Head_Date->width()};
    // With three revisions received, the rows get the numbers 3, 2 and 1 from top to bottom.
    for (int i = 0; i < n; ++i) {
        TProjectHistoryVersionInfo info = List[i];
        info.Version = n - i; // the newest, received first, gets the highest number
        auto *item = new THistoryVersionListBoxItem(Lst_Version);
        item->SetHistoryVersion(info);
        QPointer<TFormTeamProjectRevisions> self(this);
        item->SetOnDownload([self](const TProjectHistoryVersionInfo &Revision) {
            if (self)
                self->DownloadRevision(Revision);
        });
        item->SetColumnWidth(widths);
    }
    Lst_Version->setUpdatesEnabled(true);
}

int TFormTeamProjectRevisions::RowCount() const
{
    return Lst_Version->count();
}

THistoryVersionListBoxItem *TFormTeamProjectRevisions::Row(int Index) const
{
    // The cast relies on FillList being what puts rows into the list, all of this type. An Index
    // out of range gives null.
    return static_cast<THistoryVersionListBoxItem *>(Lst_Version->item(Index));
}

void TFormTeamProjectRevisions::Lst_VersionChange()
{
    const int selected = Lst_Version->currentRow();
    // Going over all rows also unmarks the one selected before; a current row of -1 leaves none
    // marked.
    for (int i = 0; i < RowCount(); ++i)
        Row(i)->DoSetIsSelected(i == selected);
}

bool TFormTeamProjectRevisions::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == Lst_Version->viewport()) {
        if (Event->type() == QEvent::MouseMove)
            Lst_VersionMouseMove(static_cast<QMouseEvent *>(Event)->globalPosition().toPoint());
        else if (Event->type() == QEvent::Leave)
            Lst_VersionMouseLeave();
    }
    // The events are only observed here: passing them on lets the list still handle clicks and
    // scrolling itself.
    return QDialog::eventFilter(Watched, Event);
}

void TFormTeamProjectRevisions::Lst_VersionMouseMove(const QPoint &GlobalPos)
{
    // itemAt gives null between or below the rows, which ends the hover of the last row without
    // starting another.
    auto *item = static_cast<THistoryVersionListBoxItem *>(Lst_Version->itemAt(Lst_Version->viewport()->mapFromGlobal(GlobalPos)));
    // Moves within one row stop here, so a row gets MouseEnter once on entry and MouseLeave once
    // when the pointer goes elsewhere.
    if (item == FHoverItem)
        return;
    if (FHoverItem)
        FHoverItem->MouseLeave();
    FHoverItem = item;
    if (FHoverItem)
        FHoverItem->MouseEnter(GlobalPos);
}

void TFormTeamProjectRevisions::Lst_VersionMouseLeave()
{
    if (FHoverItem)
        FHoverItem->MouseLeave();
    FHoverItem = nullptr;
}

// Restores one revision over the project's file. All checks and questions come before the service
// is called, so a refusal at any of them leaves both the server and the local file unchanged.
void TFormTeamProjectRevisions::DownloadRevision(const TProjectHistoryVersionInfo &Info)
{
    // A path already known for this project wins; only without one is a new path made from the
    // project's name.
    QString target = FFiles ? FFiles->GetFilePathBySyncID(ProjectID) : QString();
    if (target.isEmpty() && FFiles)
        target = FFiles->MakeFilePath(ProjectName, QString(), ProjectID, false);
    if (target.isEmpty()) {
        FPrompts->ShowAlertMessage(this, HttpMessage("msgRequestFileDownloadError", "File download failed"));
        return;
    }
    // A window of this program that has the project open keeps its own work (the guard);
    // one of another instance would undo the restore at its next save: refused before the
    // service is asked for anything.
    const bool openHere = static_cast<bool>(Guard.BeforeRestore);
    const bool exists = QFileInfo(target).isFile();
    if (!openHere && exists && TProjectManager::IsProjectFileOpen(target)) {
        FPrompts->ShowAlertMessage(this, FormatMsg(msgProjectFileOpenNotReplaced, {QFileInfo(target).fileName()}));
        return;
    }
    // What the restore replaces is named, and where it stays: the file as it is goes into
    // the backups first, whether the project is open or not.
    const QStringList unsynced = openHere ? Guard.UnsyncedPages : UnsyncedTeamWorkOfFile(target);
    // The strongest warning wins: pages with unsynced work are named first, then comes the note
    // that the present project goes into the backups, and the plain question is asked only when
    // there is no file and no local change.
    QString question;
    if (!unsynced.isEmpty())
        question = FormatMsg(msgEnterpriseRestoreNamesUnsyncedPages, {unsynced.join(QStringLiteral(", "))});
    else if (exists || Guard.HasLocalChanges)
        question = MessageTable[msgEnterpriseRestoreKeepsProjectInBackups];
    else
        question = HttpMessage("msgEnterpriseProjectRevertHistoryContiue", "Are you sure to restore to this revision?");
    if (!FPrompts->OkCancel(this, question))
        return;
    // The guard runs only after the user has agreed, and by returning false it can still stop the
    // restore before the progress bar appears or the service is asked.
    if (Guard.BeforeRestore && !Guard.BeforeRestore())
        return;
    Pb_Progress->setValue(0);
    Pb_Progress->setVisible(true);
    QPointer<TFormTeamProjectRevisions> self(this);
    // The revision comes into a file of the program's own first: the project's file is
    // replaced only once it arrived whole, and after it went into the backups.
    QDir().mkpath(GetAppTempDir());
    // The random part keeps two restores running at the same time from writing into the same file.
    const QString download = QDir(GetAppTempDir()).filePath(QStringLiteral("restore-") + RandomString(16) +
                                                            QStringLiteral(".zvt"));
    // The server makes the revision the next one, so that the next sync of every member
    // keeps it rather than bringing the newest back.
    const int revision = Info.Number > 0 ? Info.Number : Info.Version;
    FService->RestoreHistoryVersion(
        this, ProjectID, revision, ZvFormat(HttpMessage("msgEnterpriseProjectRestoredRevisionNote", "Revision %d restored"), {revision}), download,
        [self, download](const QString &Message) {
            // Removed before the check of self, so the temporary file goes even when the dialog
            // was closed during the download.
            QFile::remove(download);
            if (!self)
                return;
            self->Pb_Progress->setVisible(false);
            self->FPrompts->ShowAlertMessage(self, Message);
        },
        [self](int Percent) {
            if (self)
                self->Pb_Progress->setValue(Percent);
        },
        [self, download, target, openHere](const QString &) {
            QFile in(download);
            const QByteArray bytes = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
            // Closed before the removal because Windows does not delete a file that is still open.
            in.close();
            QFile::remove(download);
            if (!self)
                return;
            self->Pb_Progress->setVisible(false);
            try {
                // A failure here throws, which skips freeing the locks and closing the dialog: the
                // user sees the message and can try again from the list.
                WriteDownloadedTeamFile(target, bytes, openHere);
            } catch (const std::exception &E) {
                // The service holds the restored revision: the next sync brings it.
                self->FPrompts->ShowAlertMessage(self, ExceptionMessage(E));
                return;
            }
            const QString FileName = target;
            // The locks are freed only once the project file has been replaced, so a failed write
            // leaves them as they were.
            self->FService->FreeUserAllLockPages(self, self->ProjectID, [self, FileName](const TEnterpriseCallBackInfo &AInfo) {
                if (!self)
                    return;
                if (AInfo.Code != 0) {
                    // The file is already replaced; the user learns the locks stay.
                    self->FPrompts->ShowToastMessage(self, TeamLockFailureText(AInfo, false));
                    return;
                }
                // Copied before done(), because closing may destroy the dialog; the call below
                // then needs only this copy and the captured file name. The receiver runs after
                // the dialog has been accepted.
                const auto downloaded = self->OnDownloaded;
                self->done(QDialog::Accepted);
                if (downloaded)
                    downloaded(FileName);
            });
        });
}
