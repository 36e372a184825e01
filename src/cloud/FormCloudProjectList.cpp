/*
 * Shows cloud projects in a tree and keeps FProjects in step with it, so that an index in one is
 * the row in the other. The first show asks OnCreateComplete for the list, and the answer either
 * fills the rows or puts a message label in the table's place. Double clicks, row buttons and keys
 * all end in Download or Remove, which pass the work to procedures set from outside. FIsRuning
 * shuts these entries while a transfer runs, and late answers check FAlive before they touch the
 * dialog.
 */
#include "FormCloudProjectList.h"

#include <controls/UPromptWindows.h>
#include <document/UZorvPages.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// ColCount must stay last: it sizes the tree and bounds the resize loop in ShowProjects. The
// header labels in the constructor follow this same order.
enum TColumn { ColName, ColType, ColDate, ColURL, ColKey, ColPassword, ColState, ColAction, ColCount };

constexpr int IdRole = Qt::UserRole + 1;

} // namespace

TFrm_CloudList::TFrm_CloudList(QWidget *AParent)
    : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_CloudList"));
    SetTitle(MessageTable[msgMyCloudProjects]);
    auto *root = new QVBoxLayout(ContentArea());
    root->setContentsMargins(20, 10, 20, 12);
    List = new QTreeWidget(ContentArea());
    List->setObjectName(QStringLiteral("List"));
    List->setColumnCount(ColCount);
    List->setHeaderLabels({MessageTable[msgCloudPublishProjectName], MessageTable[msgCloudPublishProjectPlatform],
                           MessageTable[msgCloudPublishLastUpdateDate], MessageTable[msgCloudShareURL],
                           MessageTable[msgCloudPublishMatchKey], MessageTable[msgCloudSharePassword],
                           MessageTable[msgCloudPublishState], QString()});
    List->setRootIsDecorated(false);
    List->setUniformRowHeights(true);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without a stretched last section, the name column alone takes the spare width and the action
    // column keeps its own.
    List->header()->setStretchLastSection(false);
    List->header()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    // The filter sees Enter and Del before the tree handles them, and turns them into a download
    // or a removal.
    List->installEventFilter(this);
    Lab_Message = new QLabel(ContentArea());
    Lab_Message->setObjectName(QStringLiteral("Lab_Message"));
    Lab_Message->setAlignment(Qt::AlignCenter);
    Lab_Message->setWordWrap(true);
    Lab_Message->installEventFilter(this);
    auto *progress = new QHBoxLayout;
    Pb_Download = new QProgressBar(ContentArea());
    Pb_Download->setObjectName(QStringLiteral("Pb_Download"));
    Pb_Download->setRange(0, 100);
    Pb_Download->setTextVisible(false);
    Pb_Download->setFixedHeight(6);
    Lab_Progress = new QLabel(ContentArea());
    Lab_Progress->setObjectName(QStringLiteral("Lab_Progress"));
    Lab_Progress->setFixedWidth(40);
    progress->addWidget(Pb_Download, 1);
    progress->addWidget(Lab_Progress);
    Btn_Close = new QPushButton(MessageTable[msgClose], ContentArea());
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    Btn_Close->setAutoDefault(false);
    Btn_Close->setFixedSize(80, 30);
    connect(Btn_Close, &QPushButton::clicked, this, [this] {
        if (!FIsRuning)
            done(mrCancel);
    });
    connect(List, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *AItem) {
        const int row = List->indexOfTopLevelItem(AItem);
        if (row >= 0 && !FIsRuning)
            Download(FProjects.at(row));
    });

    root->addWidget(List, 1);
    root->addWidget(Lab_Message, 1);
    root->addLayout(progress);
    root->addWidget(Btn_Close, 0, Qt::AlignHCenter);
    Lab_Message->hide();
    SetProgressBarVisible(false);
    SetFormSize(1120, 600);
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StEscape}, true);
}

// Pending answers hold only a weak pointer to the flag, so after this they find it either false or
// expired.
TFrm_CloudList::~TFrm_CloudList()
{
    *FAlive = false;
}

void TFrm_CloudList::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // The automatic fetch happens once, and FLoaded is set even if LoadList finds no procedure, so
    // OnCreateComplete has to be assigned before the first show.
    if (!FLoaded) {
        FLoaded = true;
        LoadList();
    }
}

void TFrm_CloudList::LoadList()
{
    if (!OnCreateComplete)
        return;
    // The weak copy is tested before this is used, since the answer may arrive after the dialog
    // was destroyed.
    const std::weak_ptr<bool> alive = FAlive;
    OnCreateComplete(
        [this, alive](const QList<TCloudProjectInfo> &AProjects) {
            if (!alive.expired() && *alive.lock())
                ShowProjects(AProjects);
        },
        [this, alive](const QString &AMessage) {
            if (!alive.expired() && *alive.lock())
                ShowFailure(AMessage);
        });
}

// Label and table share one place in the layout, and one hides as the other shows. AClickable is
// kept for eventFilter, which lets a click on the label fetch the list again.
void TFrm_CloudList::ShowMessage(const QString &AText, bool AClickable)
{
    FMessageClickable = AClickable;
    Lab_Message->setText(AText);
    Lab_Message->setCursor(AClickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    List->hide();
    Lab_Message->show();
}

// Tree and FProjects are emptied together and refilled by AddRow, one entry each, which keeps
// their indexes equal. An empty list is a valid answer, so its message offers no retry, unlike
// that of ShowFailure.
void TFrm_CloudList::ShowProjects(const QList<TCloudProjectInfo> &AProjects)
{
    List->clear();
    FProjects.clear();
    if (AProjects.isEmpty()) {
        ShowMessage(MessageTable[msgCloudNoProjects], false);
        return;
    }
    Lab_Message->hide();
    List->show();
    for (const TCloudProjectInfo &p : AProjects)
        AddRow(p);
    // Starts at 1 because column 0, the name, is stretched by the header.
    for (int c = 1; c < ColCount; ++c)
        List->resizeColumnToContents(c);
    List->setCurrentItem(List->topLevelItem(0));
    List->setFocus();
}

void TFrm_CloudList::ShowFailure(const QString &AMessage)
{
    List->clear();
    FProjects.clear();
    ShowMessage(AMessage.isEmpty() ? MessageTable[msgCloudGetProjectListError] : AMessage, true);
}

void TFrm_CloudList::AddRow(const TCloudProjectInfo &AProject)
{
    FProjects.append(AProject);
    // The address appears only for a published project that has one, while the tick in the state
    // column depends on PublishedState alone: published with an empty URL gives a tick and a blank
    // address.
    const bool shared = AProject.PublishedState && !AProject.URL.isEmpty();
    auto *item = new QTreeWidgetItem(List);
    item->setText(ColName, AProject.Name);
    item->setData(ColName, IdRole, AProject.ID);
    item->setText(ColType, GetPlatformText(AProject.Platform));
    item->setText(ColDate, AProject.LastDate);
    item->setText(ColURL, shared ? AProject.URL : QString());
    item->setToolTip(ColURL, shared ? AProject.URL : QString());
    item->setText(ColKey, AProject.key);
    item->setText(ColPassword, AProject.Password);
    item->setText(ColState, AProject.PublishedState ? QStringLiteral("\u2713") : QString());

    auto *actions = new QWidget(List);
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(4);
    const auto button = [&](const char *AName, QStyle::StandardPixmap AIcon, const QString &AHint) {
        auto *b = new QToolButton(actions);
        b->setObjectName(QLatin1String(AName));
        b->setIcon(style()->standardIcon(AIcon));
        b->setToolTip(AHint);
        b->setAutoRaise(true);
        row->addWidget(b);
        return b;
    };
    // The buttons remember the ID, not the row, because rows move up after a deletion. With rows
    // A, B and C, removing A shifts C from 2 to 1, and RowOf finds it there.
    const QString id = AProject.ID;
    connect(button("Btn_Download", QStyle::SP_ArrowDown, MessageTable[msgDownload] + QStringLiteral(" (Enter)")),
            &QToolButton::clicked, this, [this, id] {
                const int r = RowOf(id);
                if (r >= 0 && !FIsRuning)
                    Download(FProjects.at(r));
            });
    connect(button("Btn_Delete", QStyle::SP_TrashIcon, MessageTable[msgDelete] + QStringLiteral(" (Del)")),
            &QToolButton::clicked, this, [this, id] {
                const int r = RowOf(id);
                if (r >= 0 && !FIsRuning)
                    Remove(FProjects.at(r));
            });
    row->addStretch(1);
    List->setItemWidget(item, ColAction, actions);
}

// Gives the first match, or -1 when the project is no longer listed; callers must test for that
// before they index FProjects.
int TFrm_CloudList::RowOf(const QString &AID) const
{
    for (int i = 0; i < FProjects.size(); ++i)
        if (FProjects.at(i).ID == AID)
            return i;
    return -1;
}

int TFrm_CloudList::ProjectCount() const
{
    return int(FProjects.size());
}

TCloudProjectInfo TFrm_CloudList::Project(int ARow) const
{
    // value() returns a default record for a row out of range, where at() would need a valid
    // index.
    return FProjects.value(ARow);
}

QToolButton *TFrm_CloudList::DownloadButton(int ARow) const
{
    QWidget *w = List->itemWidget(List->topLevelItem(ARow), ColAction);
    return w ? w->findChild<QToolButton *>(QStringLiteral("Btn_Download")) : nullptr;
}

QToolButton *TFrm_CloudList::DeleteButton(int ARow) const
{
    QWidget *w = List->itemWidget(List->topLevelItem(ARow), ColAction);
    return w ? w->findChild<QToolButton *>(QStringLiteral("Btn_Delete")) : nullptr;
}

// Neither this nor Remove looks at FIsRuning; the double click, the row buttons and eventFilter
// test it before calling.
void TFrm_CloudList::Download(const TCloudProjectInfo &AProject)
{
    if (OnStartDownload)
        OnStartDownload(AProject.ID, AProject.Name, false);
}

void TFrm_CloudList::Remove(const TCloudProjectInfo &AProject)
{
    // Nothing is sent unless a removal procedure is set and CheckInput, given the word "delete",
    // returns true.
    if (!OnRemoveFromCloud ||
        !TAlert::CheckInput(QString(), MessageTable[msgCloudRemoveCloudProjectTips], QStringLiteral("delete")))
        return;
    const std::weak_ptr<bool> alive = FAlive;
    const QString name = AProject.Name;
    OnRemoveFromCloud(
        AProject.Name, AProject.ID,
        [this, alive, name](const QString &AID) {
            if (alive.expired() || !*alive.lock())
                return;
            // The row is looked up again when the answer comes, since the list may have been
            // reloaded meanwhile; an ID no longer there ends the matter quietly.
            const int row = RowOf(AID);
            if (row < 0)
                return;
            // Both removals belong together, or later rows would point at the wrong project.
            // takeTopLevelItem hands the item over to the caller, hence the delete.
            FProjects.removeAt(row);
            delete List->takeTopLevelItem(row);
            TToast::Show(FormatMsg(msgCloudProjectDeleteFinish, {name}));
            if (FProjects.isEmpty()) {
                ShowMessage(MessageTable[msgCloudNoProjects], false);
                return;
            }
            // Selects the row that moved up, or the new last one: removing row 2 of 3 leaves 2
            // projects, and min(2, 1) picks row 1.
            List->setCurrentItem(List->topLevelItem(std::min(row, int(FProjects.size()) - 1)));
            List->setFocus();
        },
        [] {});
}

void TFrm_CloudList::Progress(int AValue)
{
    Pb_Download->setValue(AValue);
    Lab_Progress->setText(QString::number(AValue) + QLatin1Char('%'));
    // Values 1 to 99 show the bar; 0 and 100 hide it, so reaching 100 clears it without a further
    // call.
    const bool between = AValue > 0 && AValue < 100;
    Pb_Download->setVisible(between);
    Lab_Progress->setVisible(between);
}

// Locks the flag, the form's closing and the controls in one step. Each true needs a later false,
// or the dialog stays locked.
void TFrm_CloudList::SetIsRuning(bool AValue)
{
    FIsRuning = AValue;
    SetFormCanClose(!AValue);
    Btn_Close->setEnabled(!AValue);
    // Disabling the tree also disables the buttons inside its rows.
    List->setEnabled(!AValue);
}

void TFrm_CloudList::SetProgressBarVisible(bool AValue)
{
    Pb_Download->setVisible(AValue);
    Lab_Progress->setVisible(AValue);
}

bool TFrm_CloudList::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == List && AEvent->type() == QEvent::KeyPress && !FIsRuning) {
        const int key = static_cast<QKeyEvent *>(AEvent)->key();
        // The row is -1 when nothing is selected; both keys then go on to the base class.
        const int row = List->indexOfTopLevelItem(List->currentItem());
        if (row >= 0 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            Download(FProjects.at(row));
            return true;
        }
        if (row >= 0 && key == Qt::Key_Delete) {
            Remove(FProjects.at(row));
            return true;
        }
    }
    if (AWatched == Lab_Message && AEvent->type() == QEvent::MouseButtonRelease && FMessageClickable &&
        static_cast<QMouseEvent *>(AEvent)->button() == Qt::LeftButton) {
        LoadList();
        return true;
    }
    return TFrm_Dialog::eventFilter(AWatched, AEvent);
}
