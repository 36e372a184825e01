/*
 * Runs a modal list of team projects and the requests behind its rows. LoadList adds local files
 * at once, as records with an empty ID, then ShowProjects appends what the service answers. Row
 * buttons, keys and double clicks meet in ProjectAction, which drops them while FBusy is set. A
 * request that locks the dialog with SetBusy(true) has to reach SetBusy(false), directly or
 * through Fail, OpenProject or RemoveLocal. Callbacks hold a weak pointer to FAlive and leave the
 * dialog alone once it has gone. Rows own their records, so a record pointer lasts as long as its
 * row.
 */
#include "FormTeamProjectList.h"

#include "FormSendReview.h"
#include "FormUpdateSharePassword.h"
#include "UTeamSync.h"

#include <controls/UPromptWindows.h>
#include <controls/USysUtilsUi.h>
#include <document/UEnterpriseFileManager.h>
#include <document/UTeamProjectRevisions.h>
#include <document/UZorvProjectManager.h>
#include <document/UZorvTypes.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/ZvFileIdentity.h>
#include <platform/ZvMessaging.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

/** The header cell of a column: its centred title, a left border line after the first. */
QLabel *HeadCell(QWidget *AParent, const QString &ATitle, bool AFirst)
{
    auto *l = new QLabel(ATitle, AParent);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(AFirst ? QStringLiteral("color:#666666;")
                            : QStringLiteral("color:#666666;border-left:1px solid #CCCCCC;"));
    return l;
}

} // namespace

// Builds the widgets first and sets the texts last, because InitStringResource needs the header,
// the list's buttons and the tool button to exist. Lay_Modal stays outside the layout, so
// PlaceModal has to position it by hand.
TFormTeamProjectList::TFormTeamProjectList(QWidget *AParent)
    : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("FormTeamProjectList"));
    QWidget *content = ContentArea();
    auto *root = new QVBoxLayout(content);
    root->setContentsMargins(20, 10, 20, 10);
    root->setSpacing(0);
    Lay_Head = new QWidget(content);
    Lay_Head->setObjectName(QStringLiteral("Lay_Head"));
    Lay_Head->setFixedHeight(36);
    Lay_Head->setAttribute(Qt::WA_StyledBackground);
    // The ID selector keeps the grey background on the strip itself; a rule without it would also
    // reach the title labels inside.
    Lay_Head->setStyleSheet(QStringLiteral("#Lay_Head{background:#F5F5F5;}"));
    root->addWidget(Lay_Head);
    Lst_Project = new QListWidget(content);
    Lst_Project->setObjectName(QStringLiteral("Lst_Project"));
    // Lets the view measure one row instead of each of them. This holds because the rows all ask
    // for the same fixed height; rows of differing heights would need it off.
    Lst_Project->setUniformItemSizes(true);
    Lst_Project->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Lst_Project->setSelectionMode(QAbstractItemView::SingleSelection);
    // No style sheet here: it would reach every row's cells.
    Lst_Project->setFrameShape(QFrame::Box);
    // Two filters are needed: key presses arrive at the list itself, while its resizes that matter
    // here arrive at the viewport.
    Lst_Project->installEventFilter(this);
    Lst_Project->viewport()->installEventFilter(this);
    root->addWidget(Lst_Project, 1);
    connect(Lst_Project->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { ShowVisibleRows(); });
    connect(Lst_Project, &QListWidget::currentItemChanged, this, [this] { SelectionChanged(); });
    connect(Lst_Project, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *AItem) {
        if (auto *row = static_cast<TProjectListBoxItem *>(AItem))
            ProjectAction(row->ProjectInfo(), paDownload);
    });

    auto *bottom = new QWidget(content);
    auto *bar = new QHBoxLayout(bottom);
    bar->setContentsMargins(0, 10, 0, 0);
    Pb_Download = new QProgressBar(bottom);
    Pb_Download->setObjectName(QStringLiteral("Pb_Download"));
    // The range matches the percentage that the download callback passes straight to setValue.
    Pb_Download->setRange(0, 100);
    Pb_Download->setFixedWidth(300);
    Pb_Download->hide();
    Lay_Team = new QWidget(bottom);
    Lay_Team->setObjectName(QStringLiteral("Lay_Team"));
    auto *team = new QHBoxLayout(Lay_Team);
    team->setContentsMargins(0, 0, 0, 0);
    Btn_Team = new QToolButton(Lay_Team);
    Btn_Team->setObjectName(QStringLiteral("Btn_Team"));
    Btn_Team->setEnabled(false);
    team->addWidget(Btn_Team);
    Lay_Team->hide();
    connect(Btn_Team, &QToolButton::clicked, this, [this] {
        if (TProjectListBoxItem *row = SelectedRow())
            ProjectAction(row->ProjectInfo(), paTeam);
    });
    Btn_Refresh = new QPushButton(bottom);
    Btn_Refresh->setObjectName(QStringLiteral("Btn_Refresh"));
    // A push button in a QDialog is an auto-default button unless told otherwise, and Enter could
    // then press it. Enter is meant to open the selected project.
    Btn_Refresh->setAutoDefault(false);
    Btn_Refresh->setFixedSize(100, 32);
    Btn_Close = new QPushButton(bottom);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    Btn_Close->setAutoDefault(false);
    Btn_Close->setFixedSize(100, 32);
    bar->addWidget(Pb_Download);
    bar->addWidget(Lay_Team);
    bar->addStretch(1);
    bar->addWidget(Btn_Refresh);
    bar->addWidget(Btn_Close);
    root->addWidget(bottom);
    connect(Btn_Close, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Btn_Refresh, &QPushButton::clicked, this, [this] { LoadList(); });

    // Lies over the list and takes its input while a request runs.
    Lay_Modal = new QWidget(content);
    Lay_Modal->setObjectName(QStringLiteral("Lay_Modal"));
    // Leaves the background unpainted, so the list stays visible under the overlay.
    Lay_Modal->setAttribute(Qt::WA_NoSystemBackground);
    Lay_Modal->hide();

    SetFormSize(1180, 650);
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StEscape}, true);
    InitStringResource();
}

// Callbacks test whether their weak pointer has expired, which happens when FAlive is destroyed
// with the other members, after this body has run.
TFormTeamProjectList::~TFormTeamProjectList()
{
    *FAlive = false;
    // Rows free their frames and records before the list goes.
    Lst_Project->clear();
}

// One table serves the header and the rows, which keeps their columns aligned. The nine fixed
// columns add up to 960 pixels and the tenth, marked 0, stretches. An added column also needs a
// title in FHederName and a cell with its tag in the row frame.
const QList<int> &TFormTeamProjectList::ColumnWidths()
{
    // The date's column holds a date and time in each language ("2026年12月17日 23:36").
    static const QList<int> widths = {175, 80, 160, 155, 70, 100, 80, 50, 90, 0};
    return widths;
}

void TFormTeamProjectList::InitStringResource()
{
    // Covers a call made before the widgets exist. Btn_Close is the last one created of those used
    // below, so once it is set the others are too.
    if (!Btn_Close)
        return;
    SetTitle(MessageTable[msgEnterpriseTeamProjectList]);
    Btn_Close->setText(MessageTable[msgClose]);
    Btn_Refresh->setText(MessageTable[msgRefresh]);
    Btn_Team->setToolTip(MessageTable[msgEnterpriseProjectContributors]);
    // Ten titles for the ten widths, in the same order. The last two columns hold buttons and have
    // no title.
    FHederName = {MessageTable[msgCloudPublishProjectName],
                  MessageTable[msgEnterpriseSyncProjectPlatform],
                  MessageTable[msgCloudPublishLastUpdateDate],
                  MessageTable[msgCloudShareURL],
                  MessageTable[msgCloudPublishMatchKey],
                  MessageTable[msgCloudSharePassword],
                  MessageTable[msgEnterpriseContributors],
                  MessageTable[msgCloudPublishState],
                  QString(),
                  QString()};
    BuildHeader();
}

// Rebuilds the header from nothing, so it can run again after a change of texts. The old layout
// has to be deleted first because a widget accepts no second layout, and the labels have to go
// separately because deleting a layout does not delete its widgets.
void TFormTeamProjectList::BuildHeader()
{
    delete Lay_Head->layout();
    qDeleteAll(Lay_Head->findChildren<QLabel *>(Qt::FindDirectChildrenOnly));
    auto *row = new QHBoxLayout(Lay_Head);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QList<int> &widths = ColumnWidths();
    for (int i = 0; i < widths.size(); ++i) {
        QLabel *cell = HeadCell(Lay_Head, FHederName.value(i), i == 0);
        // A positive width is fixed with stretch 0. The width 0 of the last column gives stretch 1
        // instead, so that column takes the remaining space.
        if (widths.at(i) > 0)
            cell->setFixedWidth(widths.at(i));
        row->addWidget(cell, widths.at(i) > 0 ? 0 : 1);
    }
}

void TFormTeamProjectList::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    PlaceModal();
    // FLoaded limits the automatic load to the first show; hiding and showing the dialog again
    // keeps the rows. With LoadOnShow off the flag stays clear.
    if (!FLoaded && LoadOnShow) {
        FLoaded = true;
        LoadList();
    }
    ShowVisibleRows();
}

TEnterpriseFileManager &TFormTeamProjectList::Files() const
{
    return FFileManager ? *FFileManager : EnterpriseFileManager();
}

void TFormTeamProjectList::PlaceModal()
{
    // The overlay and the list have the same parent, so the list's geometry can be used without
    // converting coordinates.
    Lay_Modal->setGeometry(Lst_Project->geometry());
    Lay_Modal->raise();
}

// A plain switch, not a counter: one SetBusy(false) unlocks the dialog however often it was
// locked. ProjectAction refuses new work while it is set, which keeps requests from overlapping
// here.
void TFormTeamProjectList::SetBusy(bool ABusy)
{
    FBusy = ABusy;
    Btn_Refresh->setEnabled(!ABusy);
    Btn_Close->setEnabled(!ABusy);
    Lst_Project->setEnabled(!ABusy);
    // Blocks closing the form, while reject below checks FBusy for itself. The overlay is then
    // positioned before it is shown.
    SetFormCanClose(!ABusy);
    PlaceModal();
    Lay_Modal->setVisible(ABusy);
}

void TFormTeamProjectList::reject()
{
    if (!FBusy)
        TFrm_Dialog::reject();
}

// Constructing the item with the list as its parent also inserts it at the end. The handler may
// capture this, since the destructor clears the rows while the dialog still exists.
TProjectListBoxItem *TFormTeamProjectList::AddRow(std::unique_ptr<TProjectInfo> AProject)
{
    auto *row = new TProjectListBoxItem(Lst_Project, std::move(AProject));
    // Passes 9 as the last index, the position of the stretching column in the ten widths.
    row->SetColumnWidth(ColumnWidths(), int(ColumnWidths().size()) - 1);
    row->SetOnProjectAction([this](TProjectInfo *AInfo, TSyncProjectAction AAction) { ProjectAction(AInfo, AAction); });
    return row;
}

// Local rows appear before the service answers and remain if it fails. The list is locked until
// one of the two callbacks runs, so no row can be acted on or removed from here in between.
void TFormTeamProjectList::LoadList()
{
    ClearList();
    SetBusy(true);
    for (const TLocalTeamProjectInfo &local : Files().GetLocalFileProjects()) {
        // The ID is left unset. An empty ID is how the rest of the dialog and the row frame
        // recognise a local entry.
        auto record = std::make_unique<TProjectInfo>();
        record->Title = local.Title;
        record->LocalPath = local.LocalPath;
        record->UpdateTime = local.UpdateTime;
        record->IsMine = local.IsMine;
        // The raw pointer is taken before the move. The record stays at the same address when the
        // row takes it over, so the pointer remains valid until that row is deleted.
        FLocalProjectList << record.get();
        AddRow(std::move(record));
    }
    ShowVisibleRows();
    const std::weak_ptr<bool> alive = FAlive;
    TTeamManager::Instance().LoadProjectInfoList(
        this,
        [this, alive](TProjectInfoList &&AList) {
            if (alive.expired())
                return;
            // Unlocks before the rows are shown, because ShowProjects gives the list the focus and
            // a disabled widget cannot take it.
            SetBusy(false);
            ShowProjects(std::move(AList));
        },
        [this, alive](const QString &AMessage) {
            if (alive.expired())
                return;
            SetBusy(false);
            // The alert comes a moment later, after this callback has returned. The dialog may go
            // in that time, so the pointer is tested a second time.
            CallByTimeOut(1, [alive, AMessage] {
                if (!alive.expired())
                    TAlert::Ok(FormatMsg(msgTeamProjectsNotListed, {AMessage}));
            });
        });
}

void TFormTeamProjectList::ShowProjects(TProjectInfoList &&AList)
{
    // Selection and focus depend on the service's projects alone: with an empty answer, local rows
    // stay unselected. Otherwise row 0 is chosen, which is a local entry if there are some.
    const bool any = !AList.empty();
    // Holds back repainting until the rows are in, instead of once for each row.
    Lst_Project->setUpdatesEnabled(false);
    for (std::unique_ptr<TProjectInfo> &record : AList)
        AddRow(std::move(record));
    Lst_Project->setUpdatesEnabled(true);
    if (any) {
        Lst_Project->setCurrentRow(0);
        Lst_Project->setFocus();
    }
    ShowVisibleRows();
}

// Clearing the list deletes the rows and with them their records, so the pointers in
// FLocalProjectList are dropped right after and must not be read in between.
void TFormTeamProjectList::ClearList()
{
    Lst_Project->clear();
    FLocalProjectList.clear();
}

void TFormTeamProjectList::ShowVisibleRows()
{
    // Only rows in view get their frames: a long list costs what plain items cost.
    if (!isVisible() || Lst_Project->count() == 0)
        return;
    // Brings item positions up to date after rows were added or removed; the geometry queries
    // below would otherwise work on the old layout.
    Lst_Project->doItemsLayout();
    const QRect view = Lst_Project->viewport()->rect();
    const QModelIndex top = Lst_Project->indexAt(view.topLeft());
    if (!top.isValid())
        return;
    for (int i = top.row(); i < Lst_Project->count(); ++i) {
        QListWidgetItem *item = Lst_Project->item(i);
        // Rows are in order from top to bottom, so the first one that starts below the viewport
        // ends the search. A row that is partly visible still gets its frame.
        if (Lst_Project->visualItemRect(item).top() > view.bottom())
            break;
        static_cast<TProjectListBoxItem *>(item)->ItemRender();
    }
}

// Follows the list's current item. Each row keeps the selected state even without a frame, so a
// frame made later starts with the right look.
void TFormTeamProjectList::SelectionChanged()
{
    QListWidgetItem *current = Lst_Project->currentItem();
    for (int i = 0; i < Lst_Project->count(); ++i) {
        auto *row = static_cast<TProjectListBoxItem *>(Lst_Project->item(i));
        if (row->IsSelected() != (row == current))
            row->SetIsSelected(row == current);
    }
    // The current row gets a frame even when it is out of view, because its action buttons are
    // part of the frame.
    if (auto *row = static_cast<TProjectListBoxItem *>(current))
        row->ItemRender();
    Btn_Team->setEnabled(current != nullptr);
}

int TFormTeamProjectList::RowCount() const
{
    return Lst_Project->count();
}

TProjectListBoxItem *TFormTeamProjectList::Row(int ARow) const
{
    return static_cast<TProjectListBoxItem *>(Lst_Project->item(ARow));
}

TFrameProjectItemRender *TFormTeamProjectList::RowFrame(int ARow) const
{
    TProjectListBoxItem *row = Row(ARow);
    return row ? row->ItemRender() : nullptr;
}

TProjectListBoxItem *TFormTeamProjectList::SelectedRow() const
{
    return static_cast<TProjectListBoxItem *>(Lst_Project->currentItem());
}

// Compares addresses, not IDs, since local entries all have an empty ID. Gives -1 when the record
// is no longer in the list, without reading through the pointer.
int TFormTeamProjectList::RowOf(const TProjectInfo *AProject) const
{
    for (int i = 0; i < Lst_Project->count(); ++i)
        if (Row(i)->ProjectInfo() == AProject)
            return i;
    return -1;
}

bool TFormTeamProjectList::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // Queued, so the rows are looked up after the view has handled the resize. With this as the
    // context object, the call is dropped if the dialog is destroyed first.
    if (AWatched == Lst_Project->viewport() && AEvent->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, [this] { ShowVisibleRows(); }, Qt::QueuedConnection);
    if (AWatched == Lst_Project && AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(AEvent)->key();
        TProjectListBoxItem *row = SelectedRow();
        // Delete and Enter work on the selected row and are consumed here. With no selection the
        // key goes on to the normal handling.
        if (row && key == Qt::Key_Delete) {
            ProjectAction(row->ProjectInfo(), paRemove);
            return true;
        }
        if (row && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            ProjectAction(row->ProjectInfo(), paDownload);
            return true;
        }
    }
    return TFrm_Dialog::eventFilter(AWatched, AEvent);
}

void TFormTeamProjectList::ProjectAction(TProjectInfo *AProject, TSyncProjectAction AAction)
{
    // The single gate for buttons, keys and double clicks. It also covers an action delayed by the
    // row frame that arrives after a request has started.
    if (!AProject || FBusy)
        return;
    switch (AAction) {
    case paPublished:
        return Publish(AProject);
    case paPassword: {
        TFormUpdateSharePassword dialog(this);
        dialog.SetProjectInfo(AProject);
        dialog.exec();
        return;
    }
    case paCopyURL:
        QApplication::clipboard()->setText(AProject->ShareURL());
        TToast::Show(MessageTable[msgCloudCopyURLSuccess]);
        return;
    case paCheck:
        if (!AProject->ShareURL().isEmpty())
            OpenURL(AProject->ShareURL());
        return;
    case paDownload:
        return Download(AProject);
    case paHistory:
        return ShowHistory(AProject);
    case paRemove:
        return Remove(AProject);
    case paReview: {
        TFormSendReview dialog(this);
        dialog.SetTeamProjectInfo(AProject);
        dialog.exec();
        return;
    }
    case paTeam:
        TTeamManager::Instance().EnterpriseContributors(this, AProject, nullptr, true);
        return;
    }
}

// Common end of a failed download: unlocks the dialog and resets the progress bar before the
// message appears.
void TFormTeamProjectList::Fail(const QString &AMessage)
{
    SetBusy(false);
    FIsDownloading = false;
    Pb_Download->setValue(0);
    Pb_Download->hide();
    TAlert::Ok(AMessage);
}

// Both outcomes unlock the dialog. Success needs no further step here, because the changed record
// makes its own row redraw.
void TFormTeamProjectList::Publish(TProjectInfo *AProject)
{
    SetBusy(true);
    const std::weak_ptr<bool> alive = FAlive;
    // The row redraws itself through the record's "Change" event.
    Enterprise::TSyncManager().PublishedProject(
        this, AProject,
        [this, alive](const QString &AMessage, TProjectInfo *) {
            if (alive.expired())
                return;
            SetBusy(false);
            TAlert::Ok(AMessage);
        },
        [this, alive](TProjectInfo *) {
            if (!alive.expired())
                SetBusy(false);
        });
}

// Finds the file in up to three ways: a local entry opens its own path, an uploaded project
// already in the team folder opens that file, and anything else is downloaded. The download runs
// as a chain of callbacks: get the address, fetch to a temporary file, write the team file, open
// it.
void TFormTeamProjectList::Download(TProjectInfo *AProject)
{
    SetBusy(true);
    // Must come before the lookup by ID, as a local entry has no ID to look up.
    if (AProject->ID.isEmpty())
        return OpenProject(AProject->LocalPath);
    const QString existing = Files().GetFilePathBySyncID(AProject->ID);
    if (!existing.isEmpty())
        return OpenProject(existing);
    QString target;
    try {
        target = Files().MakeFilePath(AProject->Title, QString(), AProject->ID, false);
    } catch (const std::exception &e) {
        // A title or ID that cannot stand in a file name.
        return Fail(QString::fromUtf8(e.what()));
    }
    FIsDownloading = true;
    const std::weak_ptr<bool> alive = FAlive;
    // Copied into the later callbacks, so each step of the chain reports its failure the same way
    // and unlocks the dialog.
    const auto fail = [this, alive](const QString &AMessage) {
        if (!alive.expired())
            Fail(AMessage);
    };
    Enterprise::TSyncManager().GetProjectDownloadURL(
        this, target, fail,
        [this, alive, fail](const QString &AURL, const QString &ASavePath) {
            if (alive.expired())
                return;
            // Into a file of the program's own first: the team file is written only whole,
            // and a file found at its place goes into the backups before.
            QDir().mkpath(GetAppTempDir());
            // The random part gives each download its own file, so a leftover or a parallel
            // download does not share the name.
            const QString download =
                QDir(GetAppTempDir()).filePath(QStringLiteral("download-") + RandomString(16) + QStringLiteral(".zvt"));
            Enterprise::TSyncManager().DownladProject(
                this, download,
                [fail, download](const QString &AMessage) {
                    // The temporary file is removed whether or not the dialog still exists; fail
                    // makes that test itself.
                    QFile::remove(download);
                    fail(AMessage);
                },
                [this, alive](int APercent) {
                    if (alive.expired())
                        return;
                    Pb_Download->show();
                    Pb_Download->setValue(APercent);
                },
                [this, alive, fail, download, ASavePath](const QString &) {
                    QFile in(download);
                    const QByteArray bytes = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
                    // Closed before removal because Windows does not delete a file that is still
                    // open. Both happen before the test for the dialog, so a dialog that has gone
                    // leaves no temporary file behind.
                    in.close();
                    QFile::remove(download);
                    if (alive.expired())
                        return;
                    // A failed write arrives as an exception. It is turned into fail here; if it
                    // escaped the callback, the dialog would stay locked.
                    try {
                        WriteDownloadedTeamFile(ASavePath, bytes, false);
                    } catch (const std::exception &e) {
                        fail(ExceptionMessage(e));
                        return;
                    }
                    OpenProject(ASavePath);
                },
                AURL);
        },
        AProject);
}

// Common end of the ways to open a project, including a version chosen in the history. The handler
// receives the path while the dialog is still open, and the dialog closes after it returns.
void TFormTeamProjectList::OpenProject(const QString &AFileName)
{
    SetBusy(false);
    FIsDownloading = false;
    Pb_Download->setValue(0);
    Pb_Download->hide();
    if (FOnOpenDownloadProject)
        FOnOpenDownloadProject(AFileName);
    done(mrOk);
}

// Does not lock the dialog, and copies no record pointer into the callback, so the rows may change
// while the history is shown.
void TFormTeamProjectList::ShowHistory(TProjectInfo *AProject)
{
    const std::weak_ptr<bool> alive = FAlive;
    Enterprise::TSyncManager().ShowProjectHistoryVersion(AProject->ID, AProject->Title,
                                                         [this, alive](const QString &AFileName) {
                                                             if (!alive.expired())
                                                                 OpenProject(AFileName);
                                                         });
}

// For an uploaded project the service deletes first, and the file here and the row follow after it
// succeeds. If the service fails, both stay as they were. A local entry goes straight to
// RemoveLocal.
void TFormTeamProjectList::Remove(TProjectInfo *AProject)
{
    if (!AProject->IsMine)
        return;
    const TTeamManager &team = TTeamManager::Instance();
    const bool local = AProject->ID.isEmpty();
    // An uploaded project is compared by ID. A local one has none, so its path is compared with
    // the team manager's open file and checked with the project manager.
    if ((!local && team.OpenProjectID == AProject->ID) ||
        (local && (IsSameFile(team.OpenProjectFileName, AProject->LocalPath) ||
                   TProjectManager::IsProjectFileOpen(AProject->LocalPath)))) {
        TAlert::Ok(MessageTable[msgEnterpriseProjectDontDeleteWhenOpen]);
        return;
    }
    // The record may be freed while the prompt waits for input. The pointer then turns null, and
    // it is tested after the prompt because || evaluates from left to right.
    const QPointer<TProjectInfo> project(AProject);
    if (!TAlert::CheckInput(QString(),
                            MessageTable[local ? msgEnterpriseProjectLocalDeleteQuery
                                               : msgEnterpriseProjectServerDeleteQuery],
                            QStringLiteral("delete")) ||
        !project)
        return;
    SetBusy(true);
    if (local)
        return RemoveLocal(AProject);
    const std::weak_ptr<bool> alive = FAlive;
    Enterprise::TSyncManager().RemoveCloudProject(
        this, AProject,
        [this, alive](const QString &AMessage) {
            if (alive.expired())
                return;
            SetBusy(false);
            TAlert::Ok(AMessage);
        },
        [this, alive](TProjectInfo *ARemoved) {
            if (!alive.expired())
                RemoveLocal(ARemoved);
        });
}

// Deletes the file first, since its path or ID is read from the record, and the record is freed
// together with its row.
void TFormTeamProjectList::RemoveLocal(TProjectInfo *AProject)
{
    SetBusy(false);
    if (AProject->ID.isEmpty())
        TEnterpriseFileManager::DeleteFileByFilePath(AProject->LocalPath);
    else
        Files().DeleteFileBySyncID(AProject->ID);
    const int index = RowOf(AProject);
    // A record no longer in the list has no row to remove; the focus and the message below still
    // follow.
    if (index >= 0) {
        // Has to precede the delete on the next line, which frees the record. AProject must not be
        // used after that.
        FLocalProjectList.removeAll(AProject);
        delete Lst_Project->takeItem(index);
        // Selects the row that moved up into the gap, or the new last one. Removing index 2 of
        // three rows leaves a count of 2, and min(2, 1) selects row 1; removing index 0 selects
        // row 0. With no rows left, SelectionChanged is called directly to disable Btn_Team.
        if (Lst_Project->count() > 0)
            Lst_Project->setCurrentRow(std::min(index, Lst_Project->count() - 1));
        else
            SelectionChanged();
        ShowVisibleRows();
    }
    Lst_Project->setFocus();
    TMessageManager::DefaultManager().SendMessage(this, new TZorvTeamProjectRemovedMessage());
}

TTeamManager::TListDialogProc RegisterTeamProjectListDialog()
{
    return TTeamManager::Instance().SetListDialog([](const std::function<void(const QString &)> &AOnOpen) {
        // Shown at most once at a time.
        static bool showing = false;
        if (showing)
            return;
        showing = true;
        // A shared pointer runs its deleter even for a null pointer, so the flag is cleared on
        // every way out, an exception included. Being declared before the dialog, it is cleared
        // after the dialog has been destroyed.
        const std::shared_ptr<void> reset(nullptr, [](void *) { showing = false; });
        // Over the main window; without a registered one, over the window in front.
        QWidget *owner = ApplicationMainForm() ? ApplicationMainForm() : QApplication::activeWindow();
        TFormTeamProjectList dialog(owner);
        dialog.SetOnOpenDownloadProject(AOnOpen);
        dialog.exec();
    });
}
