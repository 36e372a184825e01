/*
 * Two dialogs for housekeeping of project backups. The first loads the backup history when it is
 * first shown, lists one row per project, and deletes the files of the ticked rows when the OK
 * button is pressed. Loading ends in a callback that fills the list; the file paths are stored in
 * the rows themselves, and the deletion later works from those. The second asks a yes or no
 * question about the size of the backups, returns the answer as the dialog result, and writes its
 * "do not ask again" box straight into the options.
 */
#include "FormCleanBackup.h"

#include "UBackupUtils.h"

#include <controls/UAppRes.h>
#include <controls/VaskControls.h>
#include <document/UZorvBackup.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvProjectManager.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation/ZvShownTimes.h>
#include <foundation/UZorvaneOptions.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

/** The backup files of one listed project that are still on disk. */
constexpr int FilesRole = Qt::UserRole + 1;

} // namespace

// ---- clean-up ------------------------------------------------------------------------------

TFrmCleanBackup::TFrmCleanBackup(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("FrmCleanBackup"));
    auto *root = new QVBoxLayout(ContentArea());
    root->setContentsMargins(16, 8, 16, 8);
    Chk_SelectAll = new TVaskCheckBox(ContentArea());
    Chk_SelectAll->setObjectName(QStringLiteral("Chk_SelectAll"));
    root->addWidget(Chk_SelectAll);
    Lst_Projects = new QListWidget(ContentArea());
    Lst_Projects->setObjectName(QStringLiteral("Lst_Projects"));
    root->addWidget(Lst_Projects, 1);
    // Child of the list rather than part of a layout, so it lies over the empty rows; FillData has
    // to give it its size.
    Lab_Alert = new QLabel(Lst_Projects);
    Lab_Alert->setObjectName(QStringLiteral("Lab_Alert"));
    Lab_Alert->setAlignment(Qt::AlignCenter);
    Lab_Alert->hide();
    Layout_Prompt = new QWidget(ContentArea());
    Layout_Prompt->setObjectName(QStringLiteral("Layout_Prompt"));
    auto *promptLay = new QHBoxLayout(Layout_Prompt);
    Lab_Prompt = new QLabel(Layout_Prompt);
    Lab_Prompt->setObjectName(QStringLiteral("Lab_Prompt"));
    promptLay->addStretch(1);
    promptLay->addWidget(Lab_Prompt);
    promptLay->addStretch(1);
    root->addWidget(Layout_Prompt);
    Layout_Prompt->hide();

    SetFormSize(480, 420);
    DoCreateInitia(TDialogButtonTypes{BtOk, BtCancel}, TDialogShortKeyTypes{StReturn, StEscape}, false);
    // Clean works in place: the dialog stays open to show what is left.
    disconnect(ButtonOK(), nullptr, this, nullptr);
    connect(ButtonOK(), &QPushButton::clicked, this, [this] { CleanChecked(); });
    // Comes after the widgets and dialog buttons have been set up, because it writes captions to
    // them.
    InitStringResource();

    connect(Lst_Projects, &QListWidget::itemClicked, this, [](QListWidgetItem *AItem) {
        AItem->setCheckState(AItem->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    // Works in one direction: ticking or clearing single rows does not change this box, and
    // FillData sets its ticks by age without looking at it.
    connect(Chk_SelectAll, &QCheckBox::toggled, this, [this](bool AOn) {
        for (int i = 0; i < Lst_Projects->count(); ++i)
            Lst_Projects->item(i)->setCheckState(AOn ? Qt::Checked : Qt::Unchecked);
    });
}

// The callback captures this, so it is removed before the wait; otherwise a load ending at that
// moment would fill a dialog that is being destroyed. A dialog that was never shown has no
// manager, hence the test.
TFrmCleanBackup::~TFrmCleanBackup()
{
    if (FHistoryManager) {
        FHistoryManager->SetLoadCompleteCallback({});
        FHistoryManager->WaitForLoad();
    }
}

void TFrmCleanBackup::InitStringResource()
{
    SetTitle(MessageTable[msgBackupCleanCaption]);
    Chk_SelectAll->SetText(MessageTable[msgSelectAll]);
    Lab_Alert->setText(MessageTable[msgBackupNoNeedCleanProject]);
    ButtonOK()->setText(MessageTable[msgBackupClean]);
    ButtonCancel()->setText(MessageTable[msgClose]);
}

void TFrmCleanBackup::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // A dialog can be shown more than once. The flag keeps later shows from replacing the manager
    // and loading again, so the list and its ticks survive.
    if (FStarted)
        return;
    FStarted = true;
    Lab_Prompt->setText(MessageTable[msgBackupLoadingProjects]);
    Layout_Prompt->show();
    FHistoryManager = TBackupFactory::CreateBackupManager({});
    FHistoryManager->SetLoadMode(BlSimple);
    // Set before LoadBackups so that even a load that finishes at once finds its callback.
    FHistoryManager->SetLoadCompleteCallback([this] {
        FillData();
        Layout_Prompt->hide();
    });
    FHistoryManager->LoadBackups();
}

// Rebuilds the list from the loaded groups, one row per group. The first entry of a group is taken
// as its newest, so the result depends on the order the manager delivers.
void TFrmCleanBackup::FillData()
{
    Lst_Projects->clear();
    const QString openID = FProjectManager ? FProjectManager->ID() : QString();
    // FClock, when set, replaces the system time as the reference for the age test.
    const QDateTime now = FClock ? FClock() : QDateTime::currentDateTime();
    for (const TBackupEntryList &group : FHistoryManager->AllBackupList()) {
        // The empty test must stay first, since first() needs at least one entry. The open project
        // is left out; with no project manager or an empty ID, no group is skipped on that ground.
        if (group.isEmpty() || (!openID.isEmpty() && group.first()->ProjectID() == openID))
            continue;
        const TBackupEntry *newest = group.first();
        auto *item = new QListWidgetItem(newest->ProjectName() + QLatin1Char('\n') +
                                             FormatMsg(msgBackupLastBackupTime,
                                                       {ShownDateTime(newest->BackupTime(), TShownTime::Date)}),
                                         Lst_Projects);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The newest backup decides for the whole project: with one copy from yesterday and ten
        // old ones, yesterday's date is the one tested.
        item->setCheckState(TBackupUtils::IsOutdatedBackup(newest->BackupTime(), now) ? Qt::Checked : Qt::Unchecked);
        QStringList files;
        for (const TBackupEntry *e : group)
            files << e->BackupFilename();
        // Holds the paths of the whole group, not just the newest, so ticking a row means deleting
        // all of them.
        item->setData(FilesRole, files);
    }
    Lab_Alert->setVisible(Lst_Projects->count() == 0);
    Lab_Alert->setGeometry(Lst_Projects->rect());
    FFilled = true;
}

void TFrmCleanBackup::CleanChecked()
{
    // The loop below processes events, so a second click could otherwise start a nested run that
    // removes rows under this one.
    ButtonOK()->setEnabled(false);
    Lab_Prompt->setText(MessageTable[msgBackupDeletingBackupProjects]);
    Layout_Prompt->show();
    QStringList failed;
    // Runs backwards because taking a row out shifts the ones after it. Removing row 2 of 0, 1, 2
    // leaves 0 and 1 where they were.
    for (int i = Lst_Projects->count() - 1; i >= 0; --i) {
        QListWidgetItem *item = Lst_Projects->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        QStringList left;
        for (const QString &file : item->data(FilesRole).toStringList()) {
            // A read-only file cannot be removed on Windows, so write permission is granted first.
            // The result is not checked, as the removal below shows whether it worked.
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
            // A file that has already gone counts as cleaned, not as failed.
            if (QFile::exists(file) && !QFile::remove(file)) {
                left << file;
                failed << file;
            }
            // Lets the window repaint between files during a long run.
            QCoreApplication::processEvents();
        }
        // takeItem hands ownership to the caller, hence the delete. If one of three files fails,
        // the row stays with that single path, and the next run tries just that one.
        if (left.isEmpty())
            delete Lst_Projects->takeItem(i);
        else
            item->setData(FilesRole, left);
    }
    Layout_Prompt->hide();
    ButtonOK()->setEnabled(true);
    Lab_Alert->setVisible(Lst_Projects->count() == 0);
    if (!failed.isEmpty()) {
        qWarning("Backup clean-up: %d file(s) could not be deleted", int(failed.size()));
        TAlert::Ok(MessageTable[msgUserLibRemoveFailedHint] + QStringLiteral("\r\n") + failed.join(QStringLiteral("\r\n")));
    }
}

// ---- size prompt ---------------------------------------------------------------------------

TFrmCheckAlert::TFrmCheckAlert(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("FrmCheckAlert"));
    auto *root = new QVBoxLayout(ContentArea());
    root->setContentsMargins(24, 12, 24, 8);
    Lab_Content = new QLabel(ContentArea());
    Lab_Content->setObjectName(QStringLiteral("Lab_Content"));
    Lab_Content->setWordWrap(true);
    // The question stands in the middle of the room above the link and the buttons.
    Lab_Content->setAlignment(Qt::AlignCenter);
    root->addWidget(Lab_Content, 1);
    auto *helpRow = new QHBoxLayout;
    Image_Help = new QLabel(ContentArea());
    Image_Help->setObjectName(QStringLiteral("Image_Help"));
    const QImage help = ResourceManager().GetPicRes(QStringLiteral("help"));
    if (!help.isNull())
        Image_Help->setPixmap(QPixmap::fromImage(help).scaledToHeight(16, Qt::SmoothTransformation));
    // QLabel has no clicked signal, so eventFilter catches the mouse release on the icon.
    Image_Help->installEventFilter(this);
    Lab_MoreClean = new TVasklabel(ContentArea());
    Lab_MoreClean->setObjectName(QStringLiteral("Lab_MoreClean"));
    Lab_MoreClean->SetIsLink(true);
    Lab_MoreClean->SetIsUnderLineAlways(true);
    helpRow->addWidget(Image_Help);
    helpRow->addWidget(Lab_MoreClean);
    helpRow->addStretch(1);
    root->addLayout(helpRow);
    auto *bottom = new QHBoxLayout;
    Chk_NoAlert = new TVaskCheckBox(ContentArea());
    Chk_NoAlert->setObjectName(QStringLiteral("Chk_NoAlert"));
    Btn_Yes = new QPushButton(ContentArea());
    Btn_Yes->setObjectName(QStringLiteral("Btn_Yes"));
    Btn_Yes->setStyleSheet(QStringLiteral("QPushButton { background: #EB4D3D; color: white; padding: 4px 16px; }"));
    Btn_No = new QPushButton(ContentArea());
    Btn_No->setObjectName(QStringLiteral("Btn_No"));
    bottom->addWidget(Chk_NoAlert);
    bottom->addStretch(1);
    bottom->addWidget(Btn_Yes);
    bottom->addWidget(Btn_No);
    root->addLayout(bottom);

    SetFormSize(500, 250);
    // No standard buttons are requested; Btn_Yes and Btn_No above take their place.
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StReturn, StEscape}, false);
    // The box is the inverse of the option: option true gives an unticked box. It is set before
    // toggled is connected, so opening the dialog writes nothing back.
    Chk_NoAlert->setChecked(!GetAppOption()->Project()->IsCleanBackupMoreThanSettingSize);
    InitStringResource();
    connect(Btn_Yes, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(Btn_No, &QPushButton::clicked, this, [this] { done(mrNo); });
    // Stored at the moment of the click, so the choice holds whichever button closes the dialog.
    connect(Chk_NoAlert, &QCheckBox::toggled, this,
            [](bool AOn) { GetAppOption()->Project()->IsCleanBackupMoreThanSettingSize = !AOn; });
    connect(Lab_MoreClean, &TVasklabel::clicked, this, [] { OpenURL(TURLHelper::CheckAlertHelpUrl); });
}

void TFrmCheckAlert::InitStringResource()
{
    SetTitle(MessageTable[msgPrompt]);
    // The limit is read from the options on each call and inserted as a bare number, for example
    // "500"; any unit has to come from the message text.
    Lab_Content->setText(
        FormatMsg(msgBackupMoreThanSettingSizeAlert, {QString::number(GetAppOption()->Project()->CleanBackupDirSize)}));
    Btn_Yes->setText(MessageTable[msgYes]);
    Btn_No->setText(MessageTable[msgNo]);
    Chk_NoAlert->SetText(MessageTable[msgBackupNoLongerPromptCleaing]);
    Lab_MoreClean->setText(MessageTable[msgBackupWhatIsCleanBackup]);
}

// Opens the same page as the link beside the icon, for any mouse button. The event still goes on
// to the base class, so it is not swallowed here.
bool TFrmCheckAlert::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == Image_Help && AEvent->type() == QEvent::MouseButtonRelease)
        OpenURL(TURLHelper::CheckAlertHelpUrl);
    return TFrm_Dialog::eventFilter(AWatched, AEvent);
}
