/*
 * Lets the user look through the backups of one project, or of several projects in groups, and
 * confirm restoring one of them. The backup manager supplies the entries; FillData runs once the
 * dialog is shown and the load is over, ShowGroup lists one group, and the selection it makes
 * leads to SelectRecord, which loads the entry and shows its pages. Only an entry that loaded
 * becomes the current one, and that is the one Btn_OkClick works on. List rows hold plain pointers
 * to the manager's entries, so those must stay alive while the rows do.
 */
#include "FormProjectHistory.h"

#include "UBackupUtils.h"

#include <document/UZorvBackup.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPages.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/USysUtils.h>
#include <foundation/UURLHelper.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Item data role under which a history row carries its TBackupEntry pointer, since two rows may
// show the same text.
constexpr int EntryRole = Qt::UserRole + 1;

// For display only: a team project named Demo is shown as "{ Demo }", while the restore question
// uses the bare name.
QString ShownProjectName(const TBackupEntry &AEntry)
{
    if (AEntry.ProjectType() == ptTeamProject)
        return QStringLiteral("{ ") + AEntry.ProjectName() + QStringLiteral(" }");
    return AEntry.ProjectName();
}

// bmNormal leaves the switch and takes the last return, as would a value outside the enum. With no
// default branch, a compiler can warn when a new mode is left out.
QString BackupModeText(TBackupMode AMode)
{
    switch (AMode) {
    case bmProjectCovert:
        return MessageTable[msgBackupProjectConvertMode];
    case bmAdjustment:
        return MessageTable[msgBackupProjectAdjustment];
    case bmSynchronize:
        return MessageTable[msgBackupProjectSynchronize];
    case bmReplacedFile:
        return MessageTable[msgBackupReplacedFileMode];
    case bmBeforeRestore:
        return MessageTable[msgBackupBeforeRestoreMode];
    case bmSessionEnd:
        return MessageTable[msgBackupSessionEndMode];
    case bmNormal:
        break;
    }
    return MessageTable[msgBackupNormalMode];
}

} // namespace

// Builds two faces in the same layout, the message panel Rct_None and Lay_Content; hiding one and
// showing the other switches between them.
TFrmProjectHistory::TFrmProjectHistory(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("FrmProjectHistory"));
    auto *root = new QVBoxLayout(ContentArea());
    root->setContentsMargins(16, 8, 16, 8);

    Rct_None = new QWidget(ContentArea());
    Rct_None->setObjectName(QStringLiteral("Rct_None"));
    Rct_None->setAutoFillBackground(true);
    Rct_None->setStyleSheet(QStringLiteral("#Rct_None { background: #E5E5E5; }"));
    auto *noneLay = new QVBoxLayout(Rct_None);
    Lab_Alert = new QLabel(Rct_None);
    Lab_Alert->setObjectName(QStringLiteral("Lab_Alert"));
    Lab_Alert->setAlignment(Qt::AlignCenter);
    Lab_Alert->setWordWrap(true);
    noneLay->addWidget(Lab_Alert);
    root->addWidget(Rct_None, 1);

    Lay_Content = new QWidget(ContentArea());
    Lay_Content->setObjectName(QStringLiteral("Lay_Content"));
    auto *contentLay = new QHBoxLayout(Lay_Content);
    contentLay->setContentsMargins(0, 0, 0, 0);
    Lst_HistoryRecord = new QListWidget(Lay_Content);
    Lst_HistoryRecord->setObjectName(QStringLiteral("Lst_HistoryRecord"));
    Lst_HistoryRecord->setFixedWidth(200);
    contentLay->addWidget(Lst_HistoryRecord);
    auto *right = new QVBoxLayout;
    Layout4 = new QWidget(Lay_Content);
    Layout4->setObjectName(QStringLiteral("Layout4"));
    auto *switchLay = new QHBoxLayout(Layout4);
    switchLay->setContentsMargins(0, 0, 0, 0);
    Lab_Project = new QLabel(Layout4);
    Cmb_SwitchProject = new QComboBox(Layout4);
    Cmb_SwitchProject->setObjectName(QStringLiteral("Cmb_SwitchProject"));
    Cmb_SwitchProject->setMinimumWidth(220);
    switchLay->addWidget(Lab_Project);
    switchLay->addWidget(Cmb_SwitchProject);
    switchLay->addStretch(1);
    right->addWidget(Layout4);
    Txt_Name = new QLabel(Lay_Content);
    Txt_Name->setObjectName(QStringLiteral("Txt_Name"));
    QFont bold = Txt_Name->font();
    bold.setBold(true);
    Txt_Name->setFont(bold);
    Txt_Info = new QLabel(Lay_Content);
    Txt_Info->setObjectName(QStringLiteral("Txt_Info"));
    right->addWidget(Txt_Name);
    right->addWidget(Txt_Info);
    Lst_HistoryThumb = new QListWidget(Lay_Content);
    Lst_HistoryThumb->setObjectName(QStringLiteral("Lst_HistoryThumb"));
    Lst_HistoryThumb->setViewMode(QListView::IconMode);
    Lst_HistoryThumb->setIconSize(QSize(TBackupEntry::ThumbSize, TBackupEntry::ThumbSize));
    // The cell exceeds the picture by 24 pixels across and 36 down, leaving room for the page name
    // below it.
    Lst_HistoryThumb->setGridSize(QSize(TBackupEntry::ThumbSize + 24, TBackupEntry::ThumbSize + 36));
    Lst_HistoryThumb->setResizeMode(QListView::Adjust);
    Lst_HistoryThumb->setMovement(QListView::Static);
    right->addWidget(Lst_HistoryThumb, 1);
    contentLay->addLayout(right, 1);
    root->addWidget(Lay_Content, 1);

    auto *bottom = new QHBoxLayout;
    Lab_BackupProperites = new QLabel(ContentArea());
    Lab_BackupProperites->setObjectName(QStringLiteral("Lab_BackupProperites"));
    Btn_Help = new QPushButton(ContentArea());
    Btn_Help->setObjectName(QStringLiteral("Btn_Help"));
    Btn_Ok = new QPushButton(ContentArea());
    Btn_Ok->setObjectName(QStringLiteral("Btn_Ok"));
    Btn_Ok->setStyleSheet(QStringLiteral("QPushButton { background: #EB4D3D; color: white; padding: 4px 16px; }"
                                         "QPushButton:disabled { background: #F2A49C; }"));
    Btn_Cancel = new QPushButton(ContentArea());
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    bottom->addWidget(Lab_BackupProperites);
    bottom->addStretch(1);
    bottom->addWidget(Btn_Help);
    bottom->addWidget(Btn_Ok);
    bottom->addWidget(Btn_Cancel);
    root->addLayout(bottom);

    SetFormSize(960, 640);
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StReturn, StEscape}, false);
    // Until filled: the waiting text over the grey panel.
    Lay_Content->hide();
    Rct_None->show();
    // Stays disabled until SelectRecord has loaded an entry.
    Btn_Ok->setEnabled(false);
    // Needs the labels and buttons created above, as it writes to them unchecked.
    InitStringResource();
    Lab_Alert->setText(MessageTable[msgBackupLoadingProjects]);

    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Btn_Ok, &QPushButton::clicked, this, [this] { Btn_OkClick(); });
    connect(Btn_Help, &QPushButton::clicked, this, [] { OpenURL(TURLHelper::ProjectHistoryHelpUrl); });
    connect(Cmb_SwitchProject, &QComboBox::currentIndexChanged, this, [this](int AIndex) { ShowGroup(AIndex); });
    // Fires for setCurrentRow in code as well as for a click, which is how the first record of a
    // group gets loaded.
    connect(Lst_HistoryRecord, &QListWidget::currentRowChanged, this, [this](int ARow) { SelectRecord(ARow); });
}

TFrmProjectHistory::~TFrmProjectHistory()
{
    // The callback captures this dialog; left in place, a manager that outlives the dialog would
    // call into a destroyed object.
    if (FHistoryManager)
        FHistoryManager->SetLoadCompleteCallback({});
}

QString TFrmProjectHistory::FormatTime(const QDateTime &ATime)
{
    return ATime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Sets the fixed texts only. Lab_Alert is left out because its text depends on whether the dialog
// is waiting or has found nothing.
void TFrmProjectHistory::InitStringResource()
{
    SetTitle(MessageTable[msgBackupCaption]);
    Btn_Ok->setText(MessageTable[msgBackupRestoreProject]);
    Btn_Cancel->setText(MessageTable[msgCancel]);
    Btn_Help->setText(MessageTable[msgHelp]);
    Lab_Project->setText(MessageTable[msgProject]);
}

// Keeps the pointer without taking ownership. The callback is set before LoadBackups so that a
// load that ends at once is not missed. A new load is skipped only when a manager with a project
// is already loading.
void TFrmProjectHistory::SetHistoryManager(TBackupManager *AManager)
{
    FHistoryManager = AManager;
    if (!AManager)
        return;
    AManager->SetLoadCompleteCallback([this] {
        // Before the first show nothing is filled here; showEvent does it then.
        if (FIsShow)
            FillData();
    });
    // A project's list is read again too: copies other managers made meanwhile (the file
    // a Save As wrote over, a download's) and a file name changed by a Save As count.
    if (!AManager->HasProject() || !AManager->IsLoading())
        AManager->LoadBackups();
}

// A window can be shown more than once, so FIsShow limits the work below to the first time. If the
// manager is still loading, filling is left to its callback.
void TFrmProjectHistory::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    if (FIsShow)
        return;
    // Choosing among projects makes no sense for a single project's backups. FIsProjectBackups is
    // read here, so it must be set before the first show.
    Layout4->setVisible(!FIsProjectBackups);
    // Must precede processEvents: the load callback may arrive in there and fills only when this
    // is true.
    FIsShow = true;
    if (FHistoryManager && !FHistoryManager->IsLoading()) {
        // Lets the waiting text be painted before FillData, which loads the first backup without
        // returning to the event loop.
        QCoreApplication::processEvents();
        // The callback may already have filled the dialog during processEvents; a second pass
        // would load the first backup again.
        if (!FFilled)
            FillData();
    }
}

void TFrmProjectHistory::FillData()
{
    if (!FHistoryManager)
        return;
    FFilled = true;
    // Clearing the box and adding its first item both change the current index. Unblocked, each
    // change would run ShowGroup, and the -1 from clearing would be taken for the project's own
    // list.
    const QSignalBlocker block(Cmb_SwitchProject);
    Cmb_SwitchProject->clear();
    if (FIsProjectBackups) {
        if (FHistoryManager->BackupList().isEmpty())
            return ShowEmpty();
        // -1 selects the manager's BackupList instead of a position in AllBackupList.
        ShowGroup(-1);
    } else {
        const QList<TBackupEntryList> &groups = FHistoryManager->AllBackupList();
        if (groups.isEmpty())
            return ShowEmpty();
        // Items are added in the order of AllBackupList, so a box index is also the group index
        // ShowGroup expects. Each group needs at least one entry, as first() does not check.
        for (const TBackupEntryList &g : groups)
            Cmb_SwitchProject->addItem(ShownProjectName(*g.first()));
        Cmb_SwitchProject->setCurrentIndex(0);
        // Called directly, because the blocker above still silences the box.
        ShowGroup(0);
    }
    // Swapped last, so the waiting panel stays up while the first record loads.
    Rct_None->hide();
    Lay_Content->show();
}

void TFrmProjectHistory::ShowEmpty()
{
    Lay_Content->hide();
    Rct_None->show();
    Lab_Alert->setText(
        MessageTable[FIsProjectBackups ? msgBackupCurrentProjectNotBackup : msgBackupNotBackupProject]);
    Btn_Ok->setEnabled(false);
}

// A negative index means the current project's backups, others a group in AllBackupList. An index
// past the end, or an empty list, leaves the record and picture lists cleared and restoring
// disabled.
void TFrmProjectHistory::ShowGroup(int AIndex)
{
    const TBackupEntryList *list = nullptr;
    if (AIndex < 0)
        list = &FHistoryManager->BackupList();
    else if (AIndex < FHistoryManager->AllBackupList().size())
        list = &FHistoryManager->AllBackupList()[AIndex];
    {
        // Clearing changes the current row and would run SelectRecord halfway through the reset.
        // The block ends with this scope because setCurrentRow(0) below needs the signal.
        const QSignalBlocker block(Lst_HistoryRecord);
        Lst_HistoryRecord->clear();
    }
    Lst_HistoryThumb->clear();
    // Dropped along with its rows, so an entry of the group shown before cannot be restored.
    FCurrentProjectHistoryEntry = nullptr;
    Btn_Ok->setEnabled(false);
    if (!list || list->isEmpty())
        return;
    Txt_Name->setText(ShownProjectName(*list->first()));
    const QString count = QString::number(list->size());
    // Relies on the list running from newest to oldest: with three entries, the text gets "3" and
    // the time of the third.
    const QString earliest = FormatTime(list->last()->BackupTime());
    Txt_Info->setText(list->size() == 1 ? FormatMsg(msgBackupSingleProjectInfo, {count, earliest})
                                        : FormatMsg(msgBackupMultiProjectInfo, {count, earliest}));
    for (TBackupEntry *e : *list) {
        // Why each was made, in the list itself: a copy of a replaced file is no timed backup.
        auto *item = new QListWidgetItem(FormatTime(e->BackupTime()) + QLatin1Char('\n') + BackupModeText(e->BackupMode()),
                                         Lst_HistoryRecord);
        item->setData(EntryRole, QVariant::fromValue(static_cast<void *>(e)));
    }
    // Selects the newest entry; the signal this sends makes SelectRecord load it.
    Lst_HistoryRecord->setCurrentRow(0);
}

namespace {

/** The backup's page pictures: those it holds, and those of pages it holds none of (a page its
 *  project never pictured, a new one) drawn from the page itself as the editor draws a thumbnail. */
QList<QImage> WithDrawnThumbs(const TBackupEntry &AEntry)
{
    // Pictures are matched to pages by index, and a page without one still has its place in the
    // list.
    QList<QImage> out = AEntry.ThumbList();
    // Every page pictured: the backup is not read a second time.
    if (AEntry.PagesWithoutThumb().isEmpty())
        return out;
    // A failure is only logged, and the pictures gathered up to then are still returned.
    try {
        // Read whole: a backup's own reading leaves the pages' components out.
        TZorvDocument doc;
        doc.SuspendNotification();
        doc.Open(AEntry.BackupFilename());
        const QList<TZorvPage *> pages = doc.GetAllPages();
        // With unequal counts, say 5 pictures and 6 pages, an index could point to the wrong page,
        // so the stored pictures are returned as they are.
        if (pages.size() != out.size())
            return out;
        const TZorvProjectParams &params = doc.ProjectParam().Params;
        // Declared after doc, so it is destroyed before the document it is given.
        TZorvPageWorker worker(params);
        // Drawn only, never shown: a loaded page makes its editor visible.
        worker.setAttribute(Qt::WA_DontShowOnScreen, true);
        worker.resize(800, 600);
        worker.SetDocument(&doc);
        for (const int i : AEntry.PagesWithoutThumb()) {
            // A page that does not load keeps the blank picture.
            if (worker.LoadPage(pages[i], false, false))
                out[i] = MakeBackupThumb(worker.CreatePageThumb(), params.ZorvPlatform);
        }
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("backup thumbnails: ") + QString::fromUtf8(e.what()));
    }
    return out;
}

} // namespace

// Loads the row's entry and shows its mode and pages. Row -1 has no item, so it only clears the
// pictures and the mode text.
void TFrmProjectHistory::SelectRecord(int ARow)
{
    Lst_HistoryThumb->clear();
    Lab_BackupProperites->clear();
    QListWidgetItem *item = Lst_HistoryRecord->item(ARow);
    auto *entry = item ? static_cast<TBackupEntry *>(item->data(EntryRole).value<void *>()) : nullptr;
    if (!entry)
        return;
    // While this is set, mousePressEvent drops presses on the dialog.
    FIsLoading = true;
    const bool loaded = entry->LoadProject();
    FIsLoading = false;
    if (!loaded) {
        // Restore must never use a backup other than the one the user looks at.
        FCurrentProjectHistoryEntry = nullptr;
        Btn_Ok->setEnabled(false);
        {
            // Moving to -1 would otherwise call this method again. With no current row left, a
            // click on the damaged record counts as a change and tries the load once more.
            const QSignalBlocker block(Lst_HistoryRecord);
            Lst_HistoryRecord->setCurrentRow(-1);
        }
        TAlert::Ok(MessageTable[msgBackupFileHasBeenDamaged]);
        return;
    }
    Lab_BackupProperites->setText(MessageTable[msgBackupModeType] + QLatin1Char(' ') +
                                  BackupModeText(entry->BackupMode()));
    const QList<QImage> thumbs = WithDrawnThumbs(*entry);
    // value(i) yields an empty caption when there are fewer names than pictures. The items belong
    // to Lst_HistoryThumb, their parent.
    for (int i = 0; i < thumbs.size(); ++i) {
        auto *thumb = new QListWidgetItem(QIcon(QPixmap::fromImage(thumbs[i])), entry->NameList().value(i),
                                          Lst_HistoryThumb);
        Q_UNUSED(thumb);
    }
    // Set only after loading and drawing are done, together with the button that depends on it.
    FCurrentProjectHistoryEntry = entry;
    Btn_Ok->setEnabled(true);
}

// Right-button presses, and any press during a load, never reach the base dialog's handling.
void TFrmProjectHistory::mousePressEvent(QMouseEvent *AEvent)
{
    if (FIsLoading || AEvent->button() == Qt::RightButton)
        return;
    TFrm_Dialog::mousePressEvent(AEvent);
}

// Asks the user to type "ok" before restoring. Each early return leaves the dialog open with the
// selection unchanged.
void TFrmProjectHistory::Btn_OkClick()
{
    TBackupEntry *e = FCurrentProjectHistoryEntry;
    if (!e)
        return;
    // A team project's restore is the user's change to the team's project: he is told that
    // his next sync uploads it.
    const TZorvMessageID question =
        e->ProjectType() == ptTeamProject ? msgBackupRestoreTeamProjectAlert : msgBackupRestoreProjectAlert;
    const QString typed = TAlert::InputTextToMatch(
        QString(), FormatMsg(question, {e->ProjectName(), FormatTime(e->BackupTime())}), QStringLiteral("ok"),
        MessageTable[msgPrompt]);
    // Case does not matter: "OK" and "Ok" pass, while an empty text does not.
    if (typed.toLower() != QLatin1String("ok"))
        return;
    // These restores end here with the entry's project path untouched; only a personal project
    // picked from the list of all projects goes on to ask for a target file.
    if (FIsProjectBackups || e->ProjectType() == ptTeamProject)
        return done(mrOk);
    const QString chosen = TBackupUtils::PickSavePath(this, e->ProjectPath());
    // An empty path means no file was picked, so nothing is changed.
    if (chosen.isEmpty())
        return;
    // The target is handed on through the entry itself, so it must be set before done() ends the
    // dialog.
    e->SetProjectPath(TBackupUtils::RestoreFileName(chosen));
    done(mrOk);
}
