/*
 * Lists the user's cloud projects in a dialog and starts the actions on them. A delegate paints
 * the rows as plain text, while a single frame with real buttons, FFrame, is laid over the hovered
 * or current row and calls the procedures of that row. The first show loads the list through
 * OnCreateComplete, and downloading, removing, publishing and passwords likewise go to callbacks
 * set by the owner. Late replies about a project find its row again by ID, after FAlive has told
 * that the dialog still exists. While FIsRuning is set, the actions and closing are blocked.
 */
#include "FormCloudProjectList.h"

#include "FormSendReview.h"
#include "FormSyncPrompts.h"
#include "UZorvCloudProjectManager.h"

#include <controls/UPromptWindows.h>
#include <document/UZorvPages.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/ZvShownTimes.h>
#include <foundation/UZorvAlert.h>

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// This order is shared by HeaderTexts(), the start widths, FControlList and the delegate's
// paint(); a new column must be added at the same place in all of them. ColCount stays last, as it
// gives the number of columns.
enum TColumn { ColName, ColType, ColDate, ColURL, ColKey, ColPassword, ColState, ColPublished, ColAction, ColCount };

constexpr int ProjectRowHeight = 40;
/** Wide enough for "Publish and share" on its button. */
constexpr int PublishedWidth = 130;
constexpr int CellGap = 10;
constexpr int DoubleClickMin = 150;
constexpr int DoubleClickMax = 500;
const QColor TextColor(0x33, 0x33, 0x33);
const QColor LinkColor(0x1E, 0x88, 0xE5);
const QColor StateColor(0x2E, 0xA0, 0x43);
const QColor SelectedColor(0xE8, 0xF1, 0xFB);
const QColor HoverColor(0xF2, 0xF7, 0xFD);
const QColor LineColor(0xEE, 0xEE, 0xEE);
const QString StateMark = QStringLiteral("\u2714");

/** The share address a row shows: only a published project's. */
QString SharedURL(const TCloudProjectInfo &AProject)
{
    return AProject.PublishedState ? AProject.URL : QString();
}

/** The header texts in column order. */
QStringList HeaderTexts()
{
    // The publish and action columns hold buttons and get an empty title, but they need their
    // entries so that the count matches ColCount.
    return {MessageTable[msgCloudPublishProjectName], MessageTable[msgCloudPublishProjectPlatform],
            MessageTable[msgCloudPublishLastUpdateDate], MessageTable[msgCloudShareURL],
            MessageTable[msgCloudPublishMatchKey], MessageTable[msgCloudSharePassword],
            MessageTable[msgCloudPublishState], QString(), QString()};
}

/** Left edges of the cells of the given column widths. */
QList<int> CellLefts(const QList<int> &AWidths)
{
    // Both the painted texts and the live cells take their positions from here, so the frame
    // covers the row without a shift. Widths 160 and 100 give the lefts 5 and 165; the callers
    // make the cells CellGap narrower, so the first spans 150 pixels.
    QList<int> lefts;
    int x = 0;
    for (int w : AWidths) {
        lefts << x + CellGap / 2;
        x += w;
    }
    return lefts;
}

/** Paints the rows without their live cells: the same texts in the same columns. */
class TCloudRowDelegate : public QStyledItemDelegate
{
public:
    // Keeps a reference to the widths, not a copy: ResetColumns() changes the dialog's list and
    // the next paint uses the new values. The widths must exist for as long as the delegate
    // paints.
    TCloudRowDelegate(QListWidget *AList, const QList<int> &AWidths)
        : QStyledItemDelegate(AList)
        , FList(AList)
        , FWidths(AWidths)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {0, ProjectRowHeight}; }
    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override
    {
        const auto *item = static_cast<const TFrm_CloudList::TItemRender *>(FList->item(AIndex.row()));
        if (!item)
            return;
        const QRect r = AOption.rect;
        APainter->save();
        // Hover has no colour here, because FFrame lies over the hovered row with its own
        // background.
        APainter->fillRect(r, (AOption.state & QStyle::State_Selected) ? SelectedColor : QColor(Qt::white));
        APainter->setPen(LineColor);
        APainter->drawLine(r.bottomLeft(), r.bottomRight());
        const TCloudProjectInfo &p = item->FProject;
        const QList<int> lefts = CellLefts(FWidths);
        const QFontMetrics fm(AOption.font);
        APainter->setFont(AOption.font);
        const auto cell = [&](int AColumn, const QString &AText, const QColor &AColor) {
            // Before the first ResetColumns() there are no widths, and then nothing is drawn. The
            // same test keeps lefts.at() in range, as both lists have one length.
            if (AColumn >= FWidths.size() || AText.isEmpty())
                return;
            // A column narrower than the gap would give a negative width, so it is cut at 0. Texts
            // too long for their cell end in an ellipsis.
            const int w = std::max(0, FWidths.at(AColumn) - CellGap);
            APainter->setPen(AColor);
            APainter->drawText(QRect(r.left() + lefts.at(AColumn), r.top(), w, r.height()),
                               Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(AText, Qt::ElideRight, w));
        };
        cell(ColName, p.Name, TextColor);
        cell(ColType, item->data(Qt::UserRole).toString(), TextColor);
        cell(ColDate, ShownDateTime(p.LatestVersionTime), TextColor);
        cell(ColURL, SharedURL(p), LinkColor);
        cell(ColKey, p.key, TextColor);
        cell(ColPassword, p.Password, TextColor);
        // The publish and action columns are left blank: their buttons exist on FFrame alone.
        if (p.PublishedState)
            cell(ColState, StateMark, StateColor);
        APainter->restore();
    }

private:
    QListWidget *FList;
    const QList<int> &FWidths;
};

QLabel *TextCell(QWidget *AParent, const char *AName)
{
    auto *l = new QLabel(AParent);
    l->setObjectName(QLatin1String(AName));
    // Names, addresses and passwords come from the service: plain text, never markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

// ---------------------------------------------------------------- row cells

TFrmCloudProjectItemRender::TFrmCloudProjectItemRender(QWidget *AParent)
    : QFrame(AParent)
{
    setObjectName(QStringLiteral("FrmCloudProjectItemRender"));
    // Without tracking, moves arrive just while a button is pressed. The dialog needs the others
    // too, to pass hover on to the list.
    setMouseTracking(true);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#FrmCloudProjectItemRender { background: %1; border-bottom: 1px solid %2; }"
                                 "#Btn_Publish { padding: 2px 4px; }")
                      .arg(HoverColor.name(), LineColor.name()));
    FLabName = TextCell(this, "FLabName");
    FLabType = TextCell(this, "FLabType");
    FLabDate = TextCell(this, "FLabDate");
    auto *urlArea = new QWidget(this);
    urlArea->setObjectName(QStringLiteral("Lay_URL"));
    auto *urlRow = new QHBoxLayout(urlArea);
    urlRow->setContentsMargins(0, 0, 0, 0);
    urlRow->setSpacing(2);
    Txt_URL = TextCell(urlArea, "Txt_URL");
    Txt_URL->setStyleSheet(QStringLiteral("color: #1E88E5;"));
    Txt_URL->setCursor(Qt::PointingHandCursor);
    Txt_URL->setMinimumWidth(0);
    // An ignored size hint lets a long address be cut, instead of pushing the copy and open
    // buttons out of the column.
    Txt_URL->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    const auto tool = [this](QWidget *AParent, const char *AName, QStyle::StandardPixmap AIcon, const QString &AHint) {
        auto *b = new QToolButton(AParent);
        b->setObjectName(QLatin1String(AName));
        b->setIcon(style()->standardIcon(AIcon));
        b->setToolTip(AHint);
        b->setAutoRaise(true);
        b->setFixedSize(24, 24);
        return b;
    };
    Btn_Copy = tool(urlArea, "Btn_Copy", QStyle::SP_FileDialogContentsView, MessageTable[msgCloudCopyShareURL]);
    Btn_Check = tool(urlArea, "Btn_Check", QStyle::SP_DirLinkIcon, MessageTable[msgCloudViewProject]);
    urlRow->addWidget(Txt_URL, 1);
    urlRow->addWidget(Btn_Copy);
    urlRow->addWidget(Btn_Check);
    FLabCode = TextCell(this, "FLabCode");
    Lab_Password = TextCell(this, "Lab_Password");
    Img_State = TextCell(this, "Img_State");
    Img_State->setText(StateMark);
    Img_State->setStyleSheet(QStringLiteral("color: #2EA043;"));
    auto *publishArea = new QWidget(this);
    publishArea->setObjectName(QStringLiteral("Lay_Publish"));
    auto *publishRow = new QHBoxLayout(publishArea);
    publishRow->setContentsMargins(0, 0, 0, 0);
    Btn_Publish = new QPushButton(publishArea);
    Btn_Publish->setObjectName(QStringLiteral("Btn_Publish"));
    Btn_Publish->setAutoDefault(false);
    publishRow->addWidget(Btn_Publish);
    auto *actionArea = new QWidget(this);
    actionArea->setObjectName(QStringLiteral("Lay_Action"));
    auto *actionRow = new QHBoxLayout(actionArea);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(2);
    Btn_Download = tool(actionArea, "Btn_Download", QStyle::SP_ArrowDown,
                        MessageTable[msgDownload] + QStringLiteral(" (Enter)"));
    Btn_Delete = tool(actionArea, "Btn_Delete", QStyle::SP_TrashIcon, MessageTable[msgDelete] + QStringLiteral(" (Del)"));
    Btn_Setting = tool(actionArea, "Btn_Setting", QStyle::SP_FileDialogDetailedView,
                       MessageTable[msgCloudSharePasswordProtect]);
    Btn_History = tool(actionArea, "Btn_History", QStyle::SP_BrowserReload, MessageTable[msgCloudProjectViewHistory]);
    Btn_Review = tool(actionArea, "Btn_Review", QStyle::SP_MessageBoxInformation,
                      MessageTable[msgEnterpriseProjectNotifyReview]);
    for (QToolButton *b : {Btn_Download, Btn_Delete, Btn_Setting, Btn_History, Btn_Review})
        actionRow->addWidget(b);
    actionRow->addStretch(1);
    // The positions here are the TColumn values: SetHovered() and ResetLayout() index the list by
    // them.
    FControlList = {FLabName, FLabType, FLabDate, urlArea, FLabCode, Lab_Password, Img_State, publishArea, actionArea};
    // Tracking is not passed on to child widgets, so each cell needs it for itself.
    for (QWidget *w : FControlList)
        w->setMouseTracking(true);

    const auto call = [](const std::function<void()> &AProc) {
        if (AProc)
            AProc();
    };
    connect(Btn_Download, &QToolButton::clicked, this, [this, call] { call(FOnDownLoad); });
    connect(Btn_Delete, &QToolButton::clicked, this, [this, call] { call(FOnDelete); });
    connect(Btn_Setting, &QToolButton::clicked, this, [this, call] { call(FOnSetting); });
    connect(Btn_History, &QToolButton::clicked, this, [this, call] { call(FOnViewHistory); });
    connect(Btn_Review, &QToolButton::clicked, this, [this] {
        if (FOnReview)
            FOnReview(FProject);
    });
    connect(Btn_Copy, &QToolButton::clicked, this, [this] {
        if (FOnCopyURL)
            FOnCopyURL(SharedURL(FProject));
    });
    connect(Btn_Check, &QToolButton::clicked, this, [this] {
        if (FOnOpenURL)
            FOnOpenURL(SharedURL(FProject));
    });
    // Disabled at once, so that a second click cannot send the same request again. SetProject()
    // enables it, which ApplyToRow() calls when the answer is in. ZvTag holds the wanted state: 1
    // asks to publish, 0 to withdraw.
    connect(Btn_Publish, &QPushButton::clicked, this, [this] {
        Btn_Publish->setEnabled(false);
        if (FOnPublieshedChanged)
            FOnPublieshedChanged(Btn_Publish->property("ZvTag").toInt() == 1);
    });
    SetHovered(false);
}

// Fills the cells from a copy of the record. It ends with the publish button enabled, so a caller
// whose row still waits for a reply must disable it afterwards, as SetHoveredItem() and
// ApplyToRow() do.
void TFrmCloudProjectItemRender::SetProject(const TCloudProjectInfo &AProject)
{
    FProject = AProject;
    FLabName->setText(AProject.Name);
    FLabType->setText(GetPlatformText(AProject.Platform));
    FLabDate->setText(ShownDateTime(AProject.LatestVersionTime));
    const QString url = SharedURL(AProject);
    Txt_URL->setText(url);
    Txt_URL->setToolTip(url);
    FLabCode->setText(AProject.key);
    Lab_Password->setText(AProject.Password);
    Img_State->setVisible(AProject.PublishedState);
    // Copying, opening and the password need an address: a published project with an empty URL has
    // them disabled, but can still be sent for review.
    const bool shared = !url.isEmpty();
    for (QWidget *w : {static_cast<QWidget *>(Txt_URL), static_cast<QWidget *>(Btn_Copy),
                       static_cast<QWidget *>(Btn_Check), static_cast<QWidget *>(Btn_Setting)})
        w->setEnabled(shared);
    Btn_Review->setEnabled(AProject.PublishedState);
    Btn_Publish->setText(MessageTable[AProject.PublishedState ? msgCloudUnRelease : msgCloudRelease]);
    Btn_Publish->setProperty("ZvTag", AProject.PublishedState ? 0 : 1);
    Btn_Publish->setEnabled(true);
}

void TFrmCloudProjectItemRender::Restore()
{
    SetProject(FProject);
}

void TFrmCloudProjectItemRender::SetHovered(bool AValue)
{
    FHovered = AValue;
    FControlList.at(ColPublished)->setVisible(AValue);
    FControlList.at(ColAction)->setVisible(AValue);
}

// The cells have no layout manager; they are placed by hand at the full height of the frame. The
// loop stops at the shorter list, so empty widths move nothing.
void TFrmCloudProjectItemRender::ResetLayout(const QList<int> &AColumnWidths)
{
    const QList<int> lefts = CellLefts(AColumnWidths);
    for (int i = 0; i < FControlList.size() && i < AColumnWidths.size(); ++i)
        FControlList.at(i)->setGeometry(lefts.at(i), 0, std::max(0, AColumnWidths.at(i) - CellGap), height());
}

// ---------------------------------------------------------------- list

TFrm_CloudList::TItemRender::TItemRender(QListWidget *AList, const TCloudProjectInfo &AProject)
    : QListWidgetItem(AList, QListWidgetItem::UserType)
    , FProject(AProject)
{
    setData(Qt::UserRole, GetPlatformText(AProject.Platform));
}

TFrm_CloudList::TFrm_CloudList(QWidget *AParent)
    : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_CloudList"));
    SetTitle(MessageTable[msgMyCloudProjects]);
    auto *root = new QVBoxLayout(ContentArea());
    root->setContentsMargins(20, 10, 20, 12);
    root->setSpacing(0);
    // The header stands alone, not in a table view, so it needs a model of its own; the model has
    // no rows and carries the titles.
    FHeaderModel = new QStandardItemModel(0, ColCount, this);
    FHeaderModel->setHorizontalHeaderLabels(HeaderTexts());
    Header = new QHeaderView(Qt::Horizontal, ContentArea());
    Header->setObjectName(QStringLiteral("Header"));
    Header->setModel(FHeaderModel);
    Header->setSectionsClickable(false);
    Header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Header->setMinimumSectionSize(40);
    Header->setStretchLastSection(true);
    // The date's column holds a date and time in each language ("2026年12月17日 23:36").
    const int widths[ColCount] = {160, 100, 155, 155, 80, 80, 50, PublishedWidth, 160};
    // Sizes are set before the resize signals are connected, since ResetColumns() uses FFrame,
    // which does not exist yet.
    for (int c = 0; c < ColCount; ++c)
        Header->resizeSection(c, widths[c]);
    Header->setSectionResizeMode(ColPublished, QHeaderView::Fixed);
    Header->setFixedHeight(32);
    List = new QListWidget(ContentArea());
    List->setObjectName(QStringLiteral("List"));
    List->setFrameShape(QFrame::NoFrame);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    List->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    List->setUniformItemSizes(true);
    List->setItemDelegate(new TCloudRowDelegate(List, FColumnWidths));
    List->viewport()->setMouseTracking(true);
    List->viewport()->installEventFilter(this);
    List->installEventFilter(this);
    // A child of the viewport, so its geometry is in the same coordinates as visualItemRect().
    // This one frame serves all rows.
    FFrame = new TFrmCloudProjectItemRender(List->viewport());
    FFrame->installEventFilter(this);
    FFrame->Txt_URL->installEventFilter(this);
    FFrame->hide();
    FFrame->FOnOpenURL = [](const QString &AURL) { OpenURL(AURL); };
    FFrame->FOnCopyURL = [](const QString &AURL) {
        QGuiApplication::clipboard()->setText(AURL);
        TToast::Show(MessageTable[msgCloudCopyURLSuccess]);
    };
    Lab_Message = new QLabel(ContentArea());
    Lab_Message->setObjectName(QStringLiteral("Lab_Message"));
    Lab_Message->setAlignment(Qt::AlignCenter);
    Lab_Message->setWordWrap(true);
    Lab_Message->setTextFormat(Qt::PlainText);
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
    connect(Header, &QHeaderView::sectionResized, this, [this] { ResetColumns(); });
    connect(Header, &QHeaderView::geometriesChanged, this, [this] { ResetColumns(); });
    // Moving with the keys brings the frame along like the mouse does. A null current item, as on
    // clearing the list, is ignored here; ShowProjects() and ShowFailure() drop the hovered row
    // themselves.
    connect(List, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *ACurrent) {
        if (ACurrent)
            SetHoveredItem(static_cast<TItemRender *>(ACurrent));
    });
    connect(List->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceFrame(); });

    root->addWidget(Header);
    root->addWidget(List, 1);
    root->addWidget(Lab_Message, 1);
    root->addSpacing(8);
    root->addLayout(progress);
    root->addSpacing(8);
    root->addWidget(Btn_Close, 0, Qt::AlignHCenter);
    Lab_Message->hide();
    SetProgressBarVisible(false);
    SetFormSize(1120, 600);
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StEscape}, true);
    ResetColumns();
}

// The flag tells later callbacks to drop their replies. The progress indicator may still be up
// from LoadList() when the dialog goes.
TFrm_CloudList::~TFrm_CloudList()
{
    *FAlive = false;
    ProgressIndicator()->Hide();
}

// Loads once, at the first show. OnCreateComplete must be set by then, because FLoaded is not
// reset when LoadList() returns without it.
void TFrm_CloudList::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    if (!FLoaded) {
        FLoaded = true;
        LoadList();
    }
}

void TFrm_CloudList::LoadList()
{
    if (!OnCreateComplete)
        return;
    ProgressIndicator()->Show(this);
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

void TFrm_CloudList::ResetColumns()
{
    QList<int> widths;
    for (int c = 0; c < ColCount; ++c)
        widths << Header->sectionSize(c);
    if (widths == FColumnWidths)
        return;
    FColumnWidths = widths;
    FFrame->ResetLayout(FColumnWidths);
    List->viewport()->update();
}

void TFrm_CloudList::ShowMessage(const QString &AText, bool AClickable)
{
    FMessageClickable = AClickable;
    Lab_Message->setText(AText);
    Lab_Message->setCursor(AClickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    Header->hide();
    List->hide();
    Lab_Message->show();
}

void TFrm_CloudList::ShowProjects(const QList<TCloudProjectInfo> &AProjects)
{
    // FHovered points to an item that clear() deletes, so it has to be dropped first.
    SetHoveredItem(nullptr);
    List->clear();
    if (AProjects.isEmpty()) {
        ShowMessage(MessageTable[msgCloudNoProjects], false);
        return;
    }
    Lab_Message->hide();
    Header->show();
    List->show();
    List->setUpdatesEnabled(false);
    for (const TCloudProjectInfo &p : AProjects) {
        auto *item = new TItemRender(List, p);
        item->FOnPublishedChangeProc = [this](TItemRender *AItem, bool APublished) { PublishedChange(AItem, APublished); };
        item->FOnDownloadProc = [this](const TCloudProjectInfo &AProject) { Download(AProject); };
        item->FOnDeleteProc = [this](const TCloudProjectInfo &AProject) { Remove(AProject); };
        item->FOnSettingProc = [this](const TCloudProjectInfo &AProject) { SetSharePassword(AProject); };
        item->FOnViewHistoryProc = [this](const TCloudProjectInfo &AProject) { ViewHistory(AProject); };
        item->FOnReview = [this](const TCloudProjectInfo &AProject) { Review(AProject); };
    }
    List->setUpdatesEnabled(true);
    ResetColumns();
    // Makes the first row current, which brings FFrame onto it through currentItemChanged.
    List->setCurrentRow(0);
    List->setFocus();
}

void TFrm_CloudList::ShowFailure(const QString &AMessage)
{
    SetHoveredItem(nullptr);
    List->clear();
    ShowMessage(AMessage.isEmpty() ? MessageTable[msgCloudGetProjectListError] : AMessage, true);
}

// Moves the one live frame to another row, or takes it away for null. The same item again changes
// nothing, so new data for the hovered row has to go through ApplyToRow().
void TFrm_CloudList::SetHoveredItem(TItemRender *AItem)
{
    if (AItem == FHovered)
        return;
    if (FHovered) {
        FHovered->FHovered = false;
        FHovered->FRender = nullptr;
    }
    FHovered = AItem;
    if (!AItem) {
        FFrame->hide();
        FFrame->SetHovered(false);
        return;
    }
    AItem->FHovered = true;
    AItem->FRender = FFrame;
    FFrame->SetProject(AItem->FProject);
    // SetProject() has just enabled the button; a row that waits for a publish reply must show it
    // disabled again.
    FFrame->Btn_Publish->setEnabled(!AItem->FPublishing);
    // The cells call the hovered row's procedures.
    FFrame->FOnDownLoad = [this] {
        // FHovered is read at the click, so the procedure and the record belong to the row the
        // frame lies on then.
        if (FHovered && FHovered->FOnDownloadProc)
            FHovered->FOnDownloadProc(FHovered->FProject);
    };
    FFrame->FOnDelete = [this] {
        if (FHovered && FHovered->FOnDeleteProc)
            FHovered->FOnDeleteProc(FHovered->FProject);
    };
    FFrame->FOnSetting = [this] {
        if (FHovered && FHovered->FOnSettingProc)
            FHovered->FOnSettingProc(FHovered->FProject);
    };
    FFrame->FOnViewHistory = [this] {
        if (FHovered && FHovered->FOnViewHistoryProc)
            FHovered->FOnViewHistoryProc(FHovered->FProject);
    };
    FFrame->FOnReview = [this](const TCloudProjectInfo &AProject) {
        if (FHovered && FHovered->FOnReview)
            FHovered->FOnReview(AProject);
    };
    FFrame->FOnPublieshedChanged = [this](bool APublished) {
        if (FHovered && FHovered->FOnPublishedChangeProc)
            FHovered->FOnPublishedChangeProc(FHovered, APublished);
    };
    FFrame->SetHovered(true);
    PlaceFrame();
}

void TFrm_CloudList::PlaceFrame()
{
    if (!FHovered) {
        FFrame->hide();
        return;
    }
    // One pixel is left free at the bottom, so a 40 pixel row gets a 39 pixel frame and the
    // delegate's separator line stays visible.
    const QRect r = List->visualItemRect(FHovered).adjusted(0, 0, 0, -1);
    // A row scrolled out of view hides the frame but stays in FHovered, so scrolling back shows it
    // again.
    if (!r.isValid() || !List->viewport()->rect().intersects(r)) {
        FFrame->hide();
        return;
    }
    FFrame->setGeometry(0, r.top(), List->viewport()->width(), r.height());
    FFrame->ResetLayout(FColumnWidths);
    FFrame->show();
    FFrame->raise();
}

void TFrm_CloudList::HoverRow(int ARow)
{
    SetHoveredItem(Item(ARow));
}

int TFrm_CloudList::RowOf(const QString &AID) const
{
    for (int i = 0; i < List->count(); ++i)
        if (Item(i)->FProject.ID == AID)
            return i;
    return -1;
}

int TFrm_CloudList::ProjectCount() const
{
    return List->count();
}

TCloudProjectInfo TFrm_CloudList::Project(int ARow) const
{
    TItemRender *item = Item(ARow);
    return item ? item->FProject : TCloudProjectInfo();
}

TFrm_CloudList::TItemRender *TFrm_CloudList::Item(int ARow) const
{
    return static_cast<TItemRender *>(List->item(ARow));
}

QToolButton *TFrm_CloudList::DownloadButton(int ARow)
{
    // The button exists on the shared frame, so asking for it moves the frame to that row first.
    // The result stands for this row until another one is hovered.
    HoverRow(ARow);
    return FHovered ? FFrame->Btn_Download : nullptr;
}

QToolButton *TFrm_CloudList::DeleteButton(int ARow)
{
    HoverRow(ARow);
    return FHovered ? FFrame->Btn_Delete : nullptr;
}

// Changes the record of a project if it is still listed and refreshes what shows it: the frame
// when the row is hovered, and the painted list. With an unknown ID nothing happens and AChange is
// not called.
void TFrm_CloudList::ApplyToRow(const QString &AID, const std::function<void(TItemRender &)> &AChange)
{
    const int row = RowOf(AID);
    if (row < 0)
        return;
    TItemRender *item = Item(row);
    AChange(*item);
    if (item == FHovered) {
        FFrame->SetProject(item->FProject);
        FFrame->Btn_Publish->setEnabled(!item->FPublishing);
    }
    List->viewport()->update();
}

// Button, double click and Enter end here. The last argument is false for a plain download;
// PublishedChange() passes true after the notice about an old project.
void TFrm_CloudList::Download(const TCloudProjectInfo &AProject)
{
    if (OnStartDownload && !FIsRuning)
        OnStartDownload(AProject.ID, AProject.Name, false);
}

// Deletes a project after the user confirmed it by the word "delete". The row goes when the
// success callback comes, not before, and a failure leaves the list as it was.
void TFrm_CloudList::Remove(const TCloudProjectInfo &AProject)
{
    if (FIsRuning || !OnRemoveFromCloud ||
        !TAlert::CheckInput(QString(), MessageTable[msgCloudRemoveCloudProjectTips], QStringLiteral("delete")))
        return;
    const std::weak_ptr<bool> alive = FAlive;
    // Copied for the toast: AProject refers into a row that may be gone when the reply comes.
    const QString name = AProject.Name;
    OnRemoveFromCloud(
        AProject.Name, AProject.ID,
        [this, alive, name](const QString &AID) {
            if (alive.expired() || !*alive.lock())
                return;
            const int row = RowOf(AID);
            if (row < 0)
                return;
            // Deleting the hovered row would leave FHovered pointing to a deleted item.
            if (Item(row) == FHovered)
                SetHoveredItem(nullptr);
            delete List->takeItem(row);
            TToast::Show(FormatMsg(msgCloudProjectDeleteFinish, {name}));
            if (List->count() == 0) {
                ShowMessage(MessageTable[msgCloudNoProjects], false);
                return;
            }
            // Selects the row that moved up, or the new last one: removing row 4 of rows 0 to 4
            // leaves four rows, and min(4, 3) gives 3.
            List->setCurrentRow(std::min(row, List->count() - 1));
            List->setFocus();
        },
        [] {});
}

// Publishes or withdraws a project. While the dialog lives, the ways out have to give back the
// button that the click disabled: restore() does so, or the success reply. The steps work on
// copies, because the list can be rebuilt while a notice or a request is open.
void TFrm_CloudList::PublishedChange(TItemRender *AItem, bool APublished)
{
    List->setCurrentItem(AItem);
    const TCloudProjectInfo project = AItem->FProject;
    const QString id = project.ID;
    const auto restore = [this, id] { ApplyToRow(id, [](TItemRender &AItem) { AItem.FPublishing = false; }); };
    // Nothing to change, or another task is running: the button is given back and no request goes
    // out.
    if (APublished == project.PublishedState || FIsRuning) {
        restore();
        return;
    }
    // Versions are compared as text, as the formats write them.
    if (APublished && (project.Version <= QLatin1String("2.0") || project.PageVersion <= QLatin1String("4.1"))) {
        // Reached with project version "2.0" or less, or page version "4.1" or less; an empty text
        // counts too, as it sorts first. The notice waits for the user, so the dialog can be gone
        // afterwards and the flag is checked.
        const std::weak_ptr<bool> alive = FAlive;
        const int answer = OldProjectNotice ? OldProjectNotice() : TForm_UpgradeCloudProject::Show();
        if (alive.expired() || !*alive.lock())
            return;
        restore();
        // mrOk starts a download and publishes nothing, mrContinue goes on to publish the project
        // as it is, and any other answer stops.
        if (answer == mrOk) {
            if (OnStartDownload)
                OnStartDownload(project.ID, project.Name, true);
            return;
        }
        if (answer != mrContinue)
            return;
    }
    if (!OnPublish) {
        restore();
        return;
    }
    // FPublishing lives in the row, so the button stays disabled for this project when the frame
    // moves away and comes back.
    ApplyToRow(id, [](TItemRender &AItem) { AItem.FPublishing = true; });
    const std::weak_ptr<bool> alive = FAlive;
    // The callback is told the present state, not the wanted one; at this point it is the opposite
    // of APublished.
    OnPublish(
        id, project.PublishedState,
        [this, alive, id](const QString &AKey, const QString &AShareURL, const QString &APassword, bool AIsPublished) {
            if (alive.expired() || !*alive.lock())
                return;
            ApplyToRow(id, [&](TItemRender &AItem) {
                TCloudProjectInfo &p = AItem.FProject;
                AItem.FPublishing = false;
                p.PublishedState = AIsPublished;
                // Only phone and tablet prototypes are opened by a view code.
                p.key = p.Platform == MtMobile || p.Platform == MtPad ? AKey : QString();
                p.URL = AShareURL;
                p.Password = APassword;
            });
        },
        [this, alive, restore] {
            if (!alive.expired() && *alive.lock())
                restore();
        },
        project.Platform);
}

void TFrm_CloudList::SetSharePassword(const TCloudProjectInfo &AProject)
{
    if (!OnSetSharePassword || FIsRuning)
        return;
    // Works on a copy that the callback may change; true means that the change is to be shown.
    // AProject refers into a row, so it is not used after the call.
    TCloudProjectInfo project = AProject;
    const std::weak_ptr<bool> alive = FAlive;
    if (!OnSetSharePassword(this, project) || alive.expired() || !*alive.lock())
        return;
    ApplyToRow(project.ID, [&](TItemRender &AItem) { AItem.FProject = project; });
}

void TFrm_CloudList::ViewHistory(const TCloudProjectInfo &AProject)
{
    if (FIsRuning)
        return;
    const std::weak_ptr<bool> alive = FAlive;
    ZorvCloudProjectManager().ShowCloudProjectInfo(
        false, AProject.ID,
        [this, alive](const QString &AFileName) {
            if (!alive.expired() && *alive.lock() && OnDownloadRevision)
                OnDownloadRevision(AFileName);
        },
        AProject.Name, this);
}

void TFrm_CloudList::Review(const TCloudProjectInfo &AProject)
{
    if (FIsRuning)
        return;
    TFormSendReview review(this);
    review.SetPersonalProjectInfo(AProject);
    review.exec();
}

void TFrm_CloudList::Progress(int AValue)
{
    Pb_Download->setValue(AValue);
    Lab_Progress->setText(QString::number(AValue) + QLatin1Char('%'));
    const bool between = AValue > 0 && AValue < 100;
    Pb_Download->setVisible(between);
    Lab_Progress->setVisible(between);
}

// Locks the dialog while a task runs. The frame is a child of the list's viewport, so disabling
// the list disables the row buttons as well.
void TFrm_CloudList::SetIsRuning(bool AValue)
{
    FIsRuning = AValue;
    SetFormCanClose(!AValue);
    Btn_Close->setEnabled(!AValue);
    List->setEnabled(!AValue);
}

void TFrm_CloudList::SetProgressBarVisible(bool AValue)
{
    Pb_Download->setVisible(AValue);
    Lab_Progress->setVisible(AValue);
}

bool TFrm_CloudList::ViewportMouse(QMouseEvent *AEvent)
{
    auto *item = static_cast<TItemRender *>(List->itemAt(AEvent->position().toPoint()));
    if (AEvent->type() == QEvent::MouseMove) {
        SetHoveredItem(item);
        return false;
    }
    if (AEvent->type() != QEvent::MouseButtonRelease || AEvent->button() != Qt::LeftButton || !item || FIsRuning)
        return false;
    // A double click is the row's second release 150 to 500 ms after the one it
    // remembers; a later release is remembered instead.
    const qint64 at = qint64(AEvent->timestamp());
    // Releases at 1000 and 1300 are 300 ms apart and start a download. After 1000 and 1700 the
    // later one is remembered. -1 marks a row without a release so far.
    const qint64 since = item->FLastRelease < 0 ? -1 : at - item->FLastRelease;
    if (since >= DoubleClickMin && since <= DoubleClickMax) {
        if (item->FOnDownloadProc)
            item->FOnDownloadProc(item->FProject);
        return true;
    }
    // A release sooner than 150 ms is ignored and the older one kept: after 1000 and 1100, one at
    // 1300 still counts as a double click.
    if (since < 0 || since > DoubleClickMax)
        item->FLastRelease = at;
    return false;
}

// Gathers the input that the widgets do not handle themselves: pointer and size of the list,
// clicks on the address and the message, and the keys for the current row.
bool TFrm_CloudList::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (!FFrame) // still building
        return TFrm_Dialog::eventFilter(AWatched, AEvent);
    const QEvent::Type type = AEvent->type();
    const bool mouse = type == QEvent::MouseMove || type == QEvent::MouseButtonPress ||
                       type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
    if (AWatched == List->viewport()) {
        if (mouse)
            return ViewportMouse(static_cast<QMouseEvent *>(AEvent));
        // Going onto the frame is no leaving, since it is a child of the viewport; hover ends when
        // the pointer is outside the list area.
        if (type == QEvent::Leave)
            SetHoveredItem(nullptr);
        if (type == QEvent::Resize)
            PlaceFrame();
    }
    // The address is disabled while there is nothing shared, so a click cannot open an empty one.
    if (AWatched == FFrame->Txt_URL && type == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(AEvent)->button() == Qt::LeftButton && FFrame->Txt_URL->isEnabled()) {
        if (FFrame->FOnOpenURL)
            FFrame->FOnOpenURL(SharedURL(FFrame->Project()));
        return true;
    }
    if (AWatched == FFrame && mouse) {
        // The row's texts pass the pointer on to the list, so selection and hover work
        // over them as over the painted rows.
        auto *e = static_cast<QMouseEvent *>(AEvent);
        // The position is relative to the frame, while the list looks up its item in viewport
        // coordinates.
        const QPointF at = FFrame->mapTo(List->viewport(), e->position().toPoint());
        QMouseEvent passed(type, at, List->viewport()->mapToGlobal(at), e->button(), e->buttons(), e->modifiers(),
                           e->pointingDevice());
        // A new event does not carry the time of the original, and ViewportMouse() measures double
        // clicks by it.
        passed.setTimestamp(e->timestamp());
        QApplication::sendEvent(List->viewport(), &passed);
        return true;
    }
    // Filtered before the list sees the key. The keys act on the current item, which can differ
    // from the hovered one.
    if (AWatched == List && type == QEvent::KeyPress && !FIsRuning) {
        const int key = static_cast<QKeyEvent *>(AEvent)->key();
        auto *item = static_cast<TItemRender *>(List->currentItem());
        if (item && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            Download(item->FProject);
            return true;
        }
        if (item && key == Qt::Key_Delete) {
            Remove(item->FProject);
            return true;
        }
    }
    if (AWatched == Lab_Message && type == QEvent::MouseButtonRelease && FMessageClickable &&
        static_cast<QMouseEvent *>(AEvent)->button() == Qt::LeftButton) {
        // Reached with a failure message; the notice of an empty list is not clickable.
        LoadList();
        return true;
    }
    return TFrm_Dialog::eventFilter(AWatched, AEvent);
}
