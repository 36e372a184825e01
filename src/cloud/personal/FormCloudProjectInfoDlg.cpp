/*
 * Shows the revisions of one cloud project in a dialog and downloads a chosen one into a project
 * file. The caller sets the ID, the name and the demo flag before showing, because the first show
 * sends the request; its reply becomes list rows, or a message when there are none. The download
 * button of the selected row leads through the save dialog to the transfer, and a confirmed
 * download ends the dialog with mrOk, with the path in ProjectFileName(). FBusy bars a second
 * download meanwhile, and FAlive lets network callbacks find out that the dialog is gone.
 */
#include "FormCloudProjectInfoDlg.h"

#include "UCloudProtocol.h"

#include <controls/UPromptWindows.h>
#include <document/UZorvProjectFile.h>
#include <document/UZorvTypes.h>
#include <foundation/UMessageTable.h>
#include <foundation/ZvShownTimes.h>
#include <foundation/UZorvAlert.h>

#include <QFile>
#include <controls/UFileDialogs.h>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The header labels and the row cells share these widths, so the columns line up; the comment
// column has none and takes the rest.
constexpr int VersionWidth = 70;
// Wide enough for a date and time to the second in each language ("2026年12月17日 23:36:42").
constexpr int TimeWidth = 180;
constexpr int InfoRowHeight = 34;

QLabel *Cell(QWidget *AParent, const char *AName, int AWidth)
{
    auto *l = new QLabel(AParent);
    l->setObjectName(QLatin1String(AName));
    // Revision comments are the users' own text: shown as it is, never as markup.
    l->setTextFormat(Qt::PlainText);
    if (AWidth > 0)
        l->setFixedWidth(AWidth);
    return l;
}

} // namespace

// ---------------------------------------------------------------- row

TFrame_CloudProjectInfoRender::TFrame_CloudProjectInfoRender(QWidget *AParent)
    : QFrame(AParent)
{
    setObjectName(QStringLiteral("Frame_CloudProjectInfoRender"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 6, 0);
    row->setSpacing(10);
    Lab_Version = Cell(this, "Lab_Version", VersionWidth);
    Lab_Synctime = Cell(this, "Lab_Synctime", TimeWidth);
    Lab_Comments = Cell(this, "Lab_Comments", 0);
    Btn_Download = new QToolButton(this);
    Btn_Download->setObjectName(QStringLiteral("Btn_Download"));
    Btn_Download->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    Btn_Download->setToolTip(MessageTable[msgDownload]);
    Btn_Download->setAutoRaise(true);
    connect(Btn_Download, &QToolButton::clicked, this, [this] {
        if (FOnDownLoad)
            FOnDownLoad();
    });
    row->addWidget(Lab_Version);
    row->addWidget(Lab_Synctime);
    row->addWidget(Lab_Comments, 1);
    row->addWidget(Btn_Download);
    // Clicks on the texts select the row under them.
    for (QLabel *l : {Lab_Version, Lab_Synctime, Lab_Comments})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    SetIsSelected(false);
}

// Keeps a copy of the revision and fills the cells from it. The tool tip repeats the comment for
// when it is wider than its column.
void TFrame_CloudProjectInfoRender::SetProjectInfo(const CloudRevisions::TCloudProjectInfo &AInfo)
{
    FProjectInfo = AInfo;
    Lab_Version->setText(QString::number(AInfo.Version));
    Lab_Synctime->setText(ShownDateTime(AInfo.SyncTime, TShownTime::Seconds));
    Lab_Comments->setText(AInfo.Comments);
    Lab_Comments->setToolTip(AInfo.Comments);
}

void TFrame_CloudProjectInfoRender::SetIsSelected(bool AValue)
{
    FIsSelected = AValue;
    Btn_Download->setVisible(AValue);
}

// Passing the list to the base constructor inserts the item at once, at the end of the list. So
// the order in which ShowRevisions() creates the items is the order of the rows.
TFrm_CloudProjectInfoDlg::TItemRender::TItemRender(QListWidget *AList,
                                                   const CloudRevisions::TCloudProjectInfo &AInfo)
    : QListWidgetItem(AList)
    , FProjectInfo(AInfo)
{
    setSizeHint(QSize(0, InfoRowHeight));
    FRender = new TFrame_CloudProjectInfoRender;
    FRender->SetProjectInfo(AInfo);
    // The frame reports a bare click; the item adds which revision it was. FOnDownloadProc is
    // assigned after this constructor, hence the test at the click.
    FRender->FOnDownLoad = [this] {
        if (FOnDownloadProc)
            FOnDownloadProc(FProjectInfo);
    };
    AList->setItemWidget(this, FRender);
}

// ---------------------------------------------------------------- dialog

TFrm_CloudProjectInfoDlg::TFrm_CloudProjectInfoDlg(QWidget *AParent, TCloudProjectNet &ANet)
    : TFrm_Dialog(AParent)
    , FNet(ANet)
{
    setObjectName(QStringLiteral("Frm_CloudProjectInfoDlg"));
    auto *root = new QVBoxLayout(ContentArea());
    root->setContentsMargins(16, 8, 16, 12);
    root->setSpacing(8);
    Lab_ProjectName = new QLabel(ContentArea());
    Lab_ProjectName->setObjectName(QStringLiteral("Lab_ProjectName"));
    Lab_ProjectName->setTextFormat(Qt::PlainText);
    QFont bold = Lab_ProjectName->font();
    bold.setBold(true);
    Lab_ProjectName->setFont(bold);

    auto *header = new QWidget(ContentArea());
    header->setObjectName(QStringLiteral("Lay_Header"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 0, 6, 0);
    headerRow->setSpacing(10);
    Lab_Version = Cell(header, "Lab_Version", VersionWidth);
    Lab_SyncTime = Cell(header, "Lab_SyncTime", TimeWidth);
    Lab_Comments = Cell(header, "Lab_Comments", 0);
    headerRow->addWidget(Lab_Version);
    headerRow->addWidget(Lab_SyncTime);
    headerRow->addWidget(Lab_Comments, 1);
    header->setStyleSheet(QStringLiteral("#Lay_Header { background: #F2F2F2; } QLabel { color: #666666; }"));
    header->setFixedHeight(28);

    // The list and the message share this area, and at most one of them is visible. SetBusy() and
    // ShowRevisions() decide which.
    auto *body = new QWidget(ContentArea());
    body->setObjectName(QStringLiteral("Lay_Body"));
    auto *stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    Lst_ProjectInfo = new QListWidget(body);
    Lst_ProjectInfo->setObjectName(QStringLiteral("Lst_ProjectInfo"));
    Lst_ProjectInfo->setSelectionMode(QAbstractItemView::SingleSelection);
    Lab_NoVersion = new QLabel(body);
    Lab_NoVersion->setObjectName(QStringLiteral("Lab_NoVersion"));
    Lab_NoVersion->setAlignment(Qt::AlignCenter);
    Lab_NoVersion->setWordWrap(true);
    Lab_NoVersion->setTextFormat(Qt::PlainText);
    Lab_NoVersion->installEventFilter(this);
    stack->addWidget(Lst_ProjectInfo, 1);
    stack->addWidget(Lab_NoVersion, 1);
    Lab_NoVersion->hide();
    // The shade is a child of the body but not in its layout, so it can cover the list and the
    // message. Its geometry must therefore be set by hand whenever the body changes size.
    Rect_Shade = new QWidget(body);
    Rect_Shade->setObjectName(QStringLiteral("Rect_Shade"));
    Rect_Shade->setAttribute(Qt::WA_StyledBackground);
    Rect_Shade->setStyleSheet(QStringLiteral("#Rect_Shade { background: rgba(255, 255, 255, 220); }"));
    auto *shade = new QVBoxLayout(Rect_Shade);
    Ani_Process = new QProgressBar(Rect_Shade);
    Ani_Process->setObjectName(QStringLiteral("Ani_Process"));
    Ani_Process->setRange(0, 0); // runs while shown
    Ani_Process->setTextVisible(false);
    Ani_Process->setFixedSize(120, 6);
    shade->addWidget(Ani_Process, 0, Qt::AlignCenter);
    // The body can get its new size from the layout after the dialog's own resizeEvent(), so its
    // resizes are watched too.
    body->installEventFilter(this);

    Lay_Process = new QWidget(ContentArea());
    Lay_Process->setObjectName(QStringLiteral("Lay_Process"));
    auto *process = new QHBoxLayout(Lay_Process);
    process->setContentsMargins(0, 0, 0, 0);
    ProgressBar = new QProgressBar(Lay_Process);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);
    ProgressBar->setFixedHeight(6);
    Lbl_Progress = new QLabel(Lay_Process);
    Lbl_Progress->setObjectName(QStringLiteral("Lbl_Progress"));
    Lbl_Progress->setFixedWidth(40);
    process->addWidget(ProgressBar, 1);
    process->addWidget(Lbl_Progress);
    Lay_Process->hide();

    Btn_Cancel = new QPushButton(ContentArea());
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_Cancel->setAutoDefault(false);
    Btn_Cancel->setFixedSize(80, 30);
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Lst_ProjectInfo, &QListWidget::currentItemChanged, this, [this] { SelectionChanged(); });

    root->addWidget(Lab_ProjectName);
    root->addWidget(header);
    root->addWidget(body, 1);
    root->addWidget(Lay_Process);
    root->addWidget(Btn_Cancel, 0, Qt::AlignHCenter);
    setStyleSheet(QStringLiteral("#Frm_CloudProjectInfoDlg { border: 1px solid #999999; }"));
    SetFormSize(522, 455);
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StEscape}, true);
    // Writes into the header labels and the button, so it has to run after they are created.
    InitStringResource();
    SetBusy(false);
}

// Marks the dialog as gone before its members are destroyed. A callback that comes later finds the
// flag false or its weak pointer expired, and drops the reply.
TFrm_CloudProjectInfoDlg::~TFrm_CloudProjectInfoDlg()
{
    *FAlive = false;
}

void TFrm_CloudProjectInfoDlg::InitStringResource()
{
    SetTitle(MessageTable[msgCloudProjectRevisionTitle]);
    Btn_Cancel->setText(MessageTable[msgClose]);
    Lab_Version->setText(MessageTable[msgCloudProjectVersion]);
    Lab_SyncTime->setText(MessageTable[msgCloudProjectSyncTime]);
    Lab_Comments->setText(MessageTable[msgCloudProjectComment]);
}

// The name is more than a caption: LoadList() sends it to ask for the revisions, and
// SelectSaveFile() derives the proposed file name from it.
void TFrm_CloudProjectInfoDlg::SetProjectName(const QString &AValue)
{
    FProjectName = AValue;
    Lab_ProjectName->setText(AValue);
}

// Loads at the first show and not again when the dialog is hidden and reshown. FLoaded is set
// before the call, so a show during loading does not start a second request.
void TFrm_CloudProjectInfoDlg::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    if (!FLoaded) {
        FLoaded = true;
        LoadList();
    }
}

void TFrm_CloudProjectInfoDlg::resizeEvent(QResizeEvent *AEvent)
{
    TFrm_Dialog::resizeEvent(AEvent);
    if (Rect_Shade && Rect_Shade->parentWidget())
        Rect_Shade->setGeometry(Rect_Shade->parentWidget()->rect());
}

// Switches between working and idle. Busy hides both the list and the message under the shade;
// idle brings the list back unless the message is due. The message therefore has to be shown or
// hidden before SetBusy(false) is called.
void TFrm_CloudProjectInfoDlg::SetBusy(bool AValue)
{
    FBusy = AValue;
    if (AValue) {
        Lab_NoVersion->hide();
        Lst_ProjectInfo->hide();
    } else {
        Lst_ProjectInfo->setVisible(Lab_NoVersion->isHidden());
    }
    Rect_Shade->setGeometry(Rect_Shade->parentWidget()->rect());
    Rect_Shade->setVisible(AValue);
    if (AValue)
        Rect_Shade->raise();
}

void TFrm_CloudProjectInfoDlg::LoadList()
{
    Lst_ProjectInfo->clear();
    Lab_NoVersion->hide();
    SetBusy(true);
    // A demo has one built-in revision and needs no network. Its DownloadURL holds a local file
    // name, which Download() opens as a file.
    if (FIsDemo) {
        CloudRevisions::TCloudProjectInfo demo;
        demo.Version = 1;
        demo.SyncTime = XSDateTimeToUTC(QStringLiteral("2016-12-19T12:00:00.000Z"));
        demo.DownloadURL = GetDemoProjectFileName();
        ShowRevisions({demo}, {});
        return;
    }
    const std::weak_ptr<bool> alive = FAlive;
    FNet.GetProjectInfoList(this, FProjectName,
                            [this, alive](const QList<CloudRevisions::TCloudProjectInfo> &AList,
                                          const TNetCallBackInfo &AInfo) {
                                if (!alive.expired() && *alive.lock())
                                    ShowRevisions(AList, AInfo);
                            });
}

void TFrm_CloudProjectInfoDlg::ShowRevisions(const QList<CloudRevisions::TCloudProjectInfo> &AList,
                                             const TNetCallBackInfo &AInfo)
{
    Lst_ProjectInfo->clear();
    // A failed request can be tried again by a click; an empty list from a successful one shows
    // the hint without that offer.
    FRetry = AInfo.Code != 0;
    if (FRetry || AList.isEmpty()) {
        // A failed request says so and tries again on a click, instead of staying busy.
        Lab_NoVersion->setText(!FRetry                         ? MessageTable[msgCloudProjectNoRevisionsHint]
                               : AInfo.ServerMessage.isEmpty() ? MessageTable[msgCloudGetRevisionsError]
                                                               : AInfo.ServerMessage);
        Lab_NoVersion->setCursor(FRetry ? Qt::PointingHandCursor : Qt::ArrowCursor);
        Lab_NoVersion->show();
        SetBusy(false);
        return;
    }
    // Goes backwards, so the last entry of the reply becomes row 0: revisions 1, 2, 3 are listed
    // as 3, 2, 1.
    for (auto i = AList.size() - 1; i >= 0; --i) {
        auto *item = new TItemRender(Lst_ProjectInfo, AList.at(i));
        item->FOnDownloadProc = [this](const CloudRevisions::TCloudProjectInfo &AInfo) { Download(AInfo); };
    }
    // The list has to be visible again before it takes the focus. Selecting row 0 runs
    // SelectionChanged(), which shows that row's download button.
    SetBusy(false);
    Lst_ProjectInfo->setCurrentRow(0);
    Lst_ProjectInfo->setFocus();
}

// Goes through the rows and gives the current one its download button, hiding the others. The cast
// holds because ShowRevisions() adds nothing but TItemRender items.
void TFrm_CloudProjectInfoDlg::SelectionChanged()
{
    for (int i = 0; i < Lst_ProjectInfo->count(); ++i) {
        auto *item = static_cast<TItemRender *>(Lst_ProjectInfo->item(i));
        item->FIsSelected = item == Lst_ProjectInfo->currentItem();
        item->FRender->SetIsSelected(item->FIsSelected);
    }
}

int TFrm_CloudProjectInfoDlg::RowCount() const
{
    return Lst_ProjectInfo->count();
}

TFrame_CloudProjectInfoRender *TFrm_CloudProjectInfoDlg::Row(int AIndex) const
{
    auto *item = static_cast<TItemRender *>(Lst_ProjectInfo->item(AIndex));
    return item ? item->FRender : nullptr;
}

QString TFrm_CloudProjectInfoDlg::SelectSaveFile()
{
    const QString proposed = CloudSync::ProjectFileNameOf(FProjectName);
    QString file = AskSaveFileName ? AskSaveFileName(this, proposed)
                                   : ZvAskSaveFile(this, QString::fromLatin1(FdpProject), proposed,
                                                   QStringLiteral("Zorvane Project(*.zv)"));
    // A name without a suffix gets the project one: "plan" becomes "plan.zv", while "plan.txt"
    // stays as typed. An empty name stays empty, so a cancel is not turned into ".zv".
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".zv");
    return file;
}

// Saves one revision: asks for the target, then copies the demo file or starts the transfer. Both
// ways end in DownloadFinished(), which restores the list and reports the outcome.
void TFrm_CloudProjectInfoDlg::Download(const CloudRevisions::TCloudProjectInfo &AInfo)
{
    if (FBusy)
        return;
    const QString file = SelectSaveFile();
    if (file.isEmpty() || !CloudSync::CheckDownloadTarget(file))
        return;
    SetBusy(true);
    // Set before the transfer ends, so ProjectFileName() counts for the caller when the dialog
    // ended with mrOk, not before.
    FProjectFileName = file;
    if (FIsDemo) {
        SetBusy(false);
        // Errors of the local copy are put into the same result record as a network reply. A Code
        // other than 0 means failure to DownloadFinished().
        TNetCallBackInfo info;
        try {
            QFile demo(AInfo.DownloadURL);
            if (!demo.open(QIODevice::ReadOnly))
                throw std::runtime_error("demo project unreadable");
            CloudSync::WriteDownloadedProject(file, demo.readAll());
        } catch (const ECloudSyncError &e) {
            info.Code = 1;
            info.ServerMessage = e.Message();
        } catch (const std::exception &) {
            info.Code = 1;
            info.ServerMessage = MessageTable[msgCloudProjectDownloadFailedHint];
        }
        DownloadFinished(info);
        return;
    }
    const std::weak_ptr<bool> alive = FAlive;
    Progress(0);
    FNet.DownloadProject(
        this, FProjectID,
        [this, alive](int APercent) {
            if (!alive.expired() && *alive.lock())
                Progress(APercent);
        },
        [this, alive](const TNetCallBackInfo &AResult) {
            if (!alive.expired() && *alive.lock())
                DownloadFinished(AResult);
        },
        file, AInfo.DownloadURL);
}

void TFrm_CloudProjectInfoDlg::DownloadFinished(const TNetCallBackInfo &AInfo)
{
    SetBusy(false);
    Progress(0);
    if (AInfo.Code != 0) {
        // Nothing was written: nothing is handed on to open.
        FProjectFileName.clear();
        TToast::Show(AInfo.ServerMessage.isEmpty() ? MessageTable[msgCloudProjectDownloadFailedHint]
                                                   : AInfo.ServerMessage);
        return;
    }
    // Yes or OK closes with mrOk, which tells the caller to open the file. With another answer the
    // dialog stays open, and nothing here removes the saved file.
    TAlert::YesNo(MessageTable[msgCloudProjectIsDownloaded]);
    if (TAlert::LastResult() == arYes || TAlert::LastResult() == arOk)
        done(mrOk);
}

// Shows the bar and its percentage strictly between 0 and 100: 40 shows "40%", while 0 and 100
// hide the whole row.
void TFrm_CloudProjectInfoDlg::Progress(int AValue)
{
    ProgressBar->setValue(AValue);
    Lbl_Progress->setText(QString::number(AValue) + QLatin1Char('%'));
    Lay_Process->setVisible(AValue > 0 && AValue < 100);
}

bool TFrm_CloudProjectInfoDlg::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (!Rect_Shade) // still building
        return TFrm_Dialog::eventFilter(AWatched, AEvent);
    if (AWatched == Rect_Shade->parentWidget() && AEvent->type() == QEvent::Resize)
        Rect_Shade->setGeometry(Rect_Shade->parentWidget()->rect());
    if (AWatched == Lab_NoVersion && FRetry && AEvent->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(AEvent)->button() == Qt::LeftButton) {
        // LoadList() hides the label first, so a second click cannot send another request while
        // this one runs.
        LoadList();
        return true;
    }
    return TFrm_Dialog::eventFilter(AWatched, AEvent);
}
