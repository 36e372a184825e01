/*
 * Draws one project as a row of cells and ties that row to a list item. TProjectListBoxItem owns
 * the record and remembers widths, handler and selection, so it can exist without a frame;
 * ItemRender creates the frame on demand and hands these over. The frame registers for the
 * record's change event and redraws itself when it fires. Clicks travel from the frame through
 * OnButtonClick to the handler the list installed. The frame has to be deleted before the record,
 * because it unregisters from it.
 */
#include "FrameProjectItemRender.h"

#include <document/UZorvPages.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/ZvShownTimes.h>
#include <foundation/USysUtils.h>

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace {

// The property has two meanings: on the frame's direct children it is the column index, on the
// buttons and the address label inside them it is an action. SetColumnWidth reads it as a column.
const char *const TagProperty = "tag";
const QColor SelectedColor(0xE8, 0xF1, 0xFB);

/** The text colour of one label; the row itself keeps no style sheet, which would be
 *  polished again into every cell of every row. */
void SetTextColor(QWidget *AWidget, const QColor &AColor)
{
    AWidget->setStyleSheet(QStringLiteral("color:%1;").arg(AColor.name()));
}

/** The row's button icons, made once. */
QIcon ToolIcon(QStyle *AStyle, QStyle::StandardPixmap AIcon)
{
    // Shared by the rows. The key is the pixmap alone, so the style of the first caller provides
    // the icon for later ones.
    static QHash<int, QIcon> icons;
    auto it = icons.find(int(AIcon));
    if (it == icons.end())
        it = icons.insert(int(AIcon), AStyle->standardIcon(AIcon));
    return *it;
}
// Together with the frame's address, the address of this constant identifies the registration at
// the record. The text itself is not what is passed.
const QString RowEventKey = QStringLiteral("row");

QLabel *TextCell(QWidget *AParent, const char *AName, int ATag)
{
    auto *l = new QLabel(AParent);
    l->setObjectName(QLatin1String(AName));
    // Titles, addresses and passwords come from the service: plain text, never markup.
    l->setTextFormat(Qt::PlainText);
    l->setProperty(TagProperty, ATag);
    l->setContentsMargins(8, 0, 4, 0);
    return l;
}

// A cell that holds other widgets. Its margins belong to the layout, not to the widget, so
// contentsMargins of the cell does not include them.
QWidget *AreaCell(QWidget *AParent, const char *AName, int ATag)
{
    auto *w = new QWidget(AParent);
    w->setObjectName(QLatin1String(AName));
    w->setProperty(TagProperty, ATag);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(2);
    return w;
}

} // namespace

// Creates the cells with tags 0 to 9 and adds them in that order, which has to match the header's
// columns. The frame starts unselected and without a record; texts come with SetProjectInfo.
TFrameProjectItemRender::TFrameProjectItemRender(QWidget *AParent)
    : QFrame(AParent)
{
    setObjectName(QStringLiteral("FrameProjectItemRender"));
    // Needed for the selection colour: SetSelected changes the palette's window colour, and a
    // child widget fills its background with it when this is set.
    setAutoFillBackground(true);
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(RowHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    Lab_Name = TextCell(this, "Lab_Name", 0);
    Lab_Platform = TextCell(this, "Lab_Platform", 1);
    Lab_LastModifyDate = TextCell(this, "Lab_LastModifyDate", 2);
    Lay_URL = AreaCell(this, "Lay_URL", 3);
    Lab_URL = TextCell(Lay_URL, "Lab_URL", paCheck);
    SetTextColor(Lab_URL, QColor(0x1E, 0x88, 0xE5));
    // Ignores the width the text would ask for, so a long address is cut off at the column's edge
    // instead of widening the cell.
    Lab_URL->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A label has no click signal, so the frame watches its mouse events in eventFilter. The same
    // goes for Img_NoSync below.
    Lab_URL->installEventFilter(this);
    Lay_URL->layout()->addWidget(Lab_URL);
    Lab_Code = TextCell(this, "Lab_Code", 4);
    Lab_Pwd = TextCell(this, "Lab_Pwd", 5);
    Lay_Team = AreaCell(this, "Lay_Team", 6);
    Lay_State = AreaCell(this, "Lay_State", 7);
    Img_State = new QLabel(QStringLiteral("\u2714"), Lay_State);
    Img_State->setObjectName(QStringLiteral("Img_State"));
    SetTextColor(Img_State, QColor(0x2E, 0xA0, 0x43));
    Img_NoSync = new QLabel(QStringLiteral("\u25CC"), Lay_State);
    Img_NoSync->setObjectName(QStringLiteral("Img_NoSync"));
    SetTextColor(Img_NoSync, QColor(0xE8, 0x48, 0x3B));
    Img_NoSync->installEventFilter(this);
    Lay_State->layout()->addWidget(Img_State);
    Lay_State->layout()->addWidget(Img_NoSync);
    Lay_Btn = AreaCell(this, "Lay_Btn", 8);
    Btn_Publish = new QPushButton(Lay_Btn);
    Btn_Publish->setObjectName(QStringLiteral("Btn_Publish"));
    Btn_Publish->setAutoDefault(false);
    Btn_Publish->setProperty(TagProperty, int(paPublished));
    Lay_Btn->layout()->addWidget(Btn_Publish);
    Lay_Action = AreaCell(this, "Lay_Action", 9);
    // Makes an icon button whose action is both its tag and what its click sends, so the two
    // cannot differ.
    const auto tool = [this](QWidget *AParent, const char *AName, QStyle::StandardPixmap AIcon,
                             TSyncProjectAction AAction) {
        auto *b = new QToolButton(AParent);
        b->setObjectName(QLatin1String(AName));
        b->setIcon(ToolIcon(style(), AIcon));
        b->setAutoRaise(true);
        b->setFixedSize(26, 26);
        b->setProperty(TagProperty, int(AAction));
        connect(b, &QToolButton::clicked, this, [this, AAction] { OnButtonClick(AAction); });
        return b;
    };
    Btn_Team = tool(Lay_Team, "Btn_Team", QStyle::SP_DirHomeIcon, paTeam);
    Lay_Team->layout()->addWidget(Btn_Team);
    Btn_Copy = tool(Lay_Action, "Btn_Copy", QStyle::SP_FileDialogContentsView, paCopyURL);
    Btn_Review = tool(Lay_Action, "Btn_Review", QStyle::SP_MessageBoxInformation, paReview);
    Btn_Download = tool(Lay_Action, "Btn_Download", QStyle::SP_DialogOpenButton, paDownload);
    Btn_Del = tool(Lay_Action, "Btn_Del", QStyle::SP_TrashIcon, paRemove);
    Btn_Setting = tool(Lay_Action, "Btn_Setting", QStyle::SP_FileDialogDetailedView, paPassword);
    Btn_HistoryVersion = tool(Lay_Action, "Btn_HistoryVersion", QStyle::SP_BrowserReload, paHistory);
    for (QToolButton *b : {Btn_Copy, Btn_Review, Btn_Download, Btn_Del, Btn_Setting, Btn_HistoryVersion})
        Lay_Action->layout()->addWidget(b);
    static_cast<QHBoxLayout *>(Lay_Action->layout())->addStretch(1);
    connect(Btn_Publish, &QPushButton::clicked, this, [this] { OnButtonClick(paPublished); });
    Btn_Copy->setToolTip(MessageTable[msgCloudCopyShareURL]);
    Btn_Review->setToolTip(MessageTable[msgEnterpriseProjectNotifyReview]);
    Btn_Download->setToolTip(MessageTable[msgEnterpriseProjectOpen] + QStringLiteral(" (Enter)"));
    Btn_Del->setToolTip(MessageTable[msgDelete] + QStringLiteral(" (Del)"));
    Btn_Setting->setToolTip(MessageTable[msgCloudSharePasswordProtect]);
    Btn_Team->setToolTip(MessageTable[msgEnterpriseProjectContributors]);
    Btn_HistoryVersion->setToolTip(MessageTable[msgCloudProjectViewHistory]);
    Img_NoSync->setToolTip(MessageTable[msgEnterpriseProjectIsNotSync]);
    for (QWidget *cell : {static_cast<QWidget *>(Lab_Name), static_cast<QWidget *>(Lab_Platform),
                          static_cast<QWidget *>(Lab_LastModifyDate), Lay_URL, static_cast<QWidget *>(Lab_Code),
                          static_cast<QWidget *>(Lab_Pwd), Lay_Team, Lay_State, Lay_Btn})
        row->addWidget(cell);
    row->addWidget(Lay_Action, 1);
    // Holds the cells at their columns while the action cell is hidden.
    row->addStretch(1);
    SetSelected(false);
}

TFrameProjectItemRender::~TFrameProjectItemRender()
{
    Unregister();
}

// The empty handler is enough for removal, since the frame and the key's address are what name the
// registration. They have to be the same pair that SetProjectInfo used.
void TFrameProjectItemRender::Unregister()
{
    if (FProjectInfo)
        FProjectInfo->RemoveEvent(TeamProjectChangeEvent, TNotifyEvent(this, &RowEventKey, {}));
}

// Leaves the old record before joining the new one; otherwise the old one would go on redrawing
// this row. A null record ends the registration but leaves the cells as they are, because Redraw
// returns early.
void TFrameProjectItemRender::SetProjectInfo(TProjectInfo *AProject)
{
    Unregister();
    FProjectInfo = AProject;
    if (AProject)
        AProject->AddEvent(TeamProjectChangeEvent, TNotifyEvent(this, &RowEventKey, [this](QObject *) { Redraw(); }));
    Redraw();
}

// Copies the record into the cells, and runs again on each change event, so both branches have to
// set whatever the other one may have changed, such as visible marks and enabled buttons.
void TFrameProjectItemRender::Redraw()
{
    TProjectInfo *p = FProjectInfo;
    if (!p)
        return;
    Lab_Name->setText(p->Title);
    Lab_Name->setToolTip(p->Title);
    Lab_LastModifyDate->setText(ShownDateTime(p->UpdateTime));
    const bool local = p->ID.isEmpty();
    // A local entry has nothing on the service: address, code, password and platform are emptied
    // and the buttons that need an uploaded project are disabled. Opening it stays possible, and
    // deleting depends on IsMine.
    if (local) {
        for (QLabel *l : {Lab_URL, Lab_Code, Lab_Pwd, Lab_Platform})
            l->clear();
        for (QWidget *w : {static_cast<QWidget *>(Btn_Team), static_cast<QWidget *>(Btn_Publish),
                           static_cast<QWidget *>(Btn_Review), static_cast<QWidget *>(Btn_Copy),
                           static_cast<QWidget *>(Btn_Setting), static_cast<QWidget *>(Btn_HistoryVersion)})
            w->setEnabled(false);
        Btn_Del->setEnabled(p->IsMine);
        Img_State->hide();
        Btn_Publish->hide();
        Img_NoSync->show();
    } else {
        const bool published = p->IsPublished();
        Lab_Platform->setText(GetPlatformText(p->Platform));
        Btn_Publish->setText(MessageTable[published ? msgCloudUnRelease : msgCloudRelease]);
        Btn_Publish->setEnabled(true);
        // The code appears for published projects on MtMobile or MtPad; on another platform the
        // cell stays empty even when the project is published.
        Lab_Code->setText(published && (p->Platform == MtMobile || p->Platform == MtPad) ? p->Key() : QString());
        Lab_Pwd->setText(published ? p->Password() : QString());
        Lab_URL->setText(published ? p->ShareURL() : QString());
        Lab_URL->setToolTip(Lab_URL->text());
        Img_State->setVisible(published);
        Img_NoSync->hide();
        // Copying the address, asking for a review and setting a password need a published
        // project. History and contributors need just an uploaded one.
        Btn_Copy->setEnabled(published);
        Btn_Review->setEnabled(published);
        Btn_Setting->setEnabled(published);
        Btn_HistoryVersion->setEnabled(true);
        Btn_Team->setEnabled(true);
        Btn_Del->setEnabled(p->IsMine);
        // The same rule as in SetSelected, where an uploaded project's button shows while its row
        // is selected. Either method may run last, so both have to agree.
        Btn_Publish->setVisible(FSelected);
    }
    // The hand appears exactly when eventFilter would accept a click, which also requires a text
    // in the label.
    Lab_URL->setCursor(Lab_URL->text().isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void TFrameProjectItemRender::SetColumnWidth(const QList<int> &AWidths, int ALastIndex)
{
    // Goes through the direct children, which include the layout object; the cast filters that
    // out. Labels and buttons nested in a cell are not reached, so their action tags are not
    // mistaken for columns.
    for (QObject *child : children()) {
        auto *cell = qobject_cast<QWidget *>(child);
        if (!cell || cell == Lay_Action)
            continue;
        // A missing property would read as 0, the name column, so each new direct child needs a
        // tag of its own.
        const int tag = cell->property(TagProperty).toInt();
        if (tag > ALastIndex || tag >= AWidths.size() || AWidths.at(tag) <= 0)
            continue;
        const QMargins m = cell->contentsMargins();
        // The cell's own margins are inside its width: the column keeps the header's width.
        cell->setFixedWidth(std::max(0, AWidths.at(tag) - m.left() - m.right()) + m.left() + m.right());
    }
}

void TFrameProjectItemRender::SetSelected(bool ASelected)
{
    FSelected = ASelected;
    Lay_Action->setVisible(ASelected);
    // A local entry cannot be published, so its button stays hidden even when selected. The test
    // for a record covers the call from the constructor.
    Btn_Publish->setVisible(ASelected && FProjectInfo && !FProjectInfo->ID.isEmpty());
    QPalette p = palette();
    p.setColor(QPalette::Window, ASelected ? SelectedColor : QColor(Qt::white));
    setPalette(p);
}

// Uploaded entries call the handler directly; local ones go through a short delay. Without a
// handler or a record the click has no effect.
void TFrameProjectItemRender::OnButtonClick(TSyncProjectAction AAction)
{
    if (!FOnProjectAction || !FProjectInfo)
        return;
    if (FProjectInfo->ID.isEmpty()) {
        // A local entry acts a moment later: the handler may free this row.
        const QPointer<TProjectInfo> project = FProjectInfo;
        // The handler is copied because the frame's member may be gone when the call comes. The
        // record's pointer is null by then if its row was deleted, and the handler is skipped.
        const TProjectActionEvent handler = FOnProjectAction;
        CallByTimeOut(1, [project, handler, AAction] {
            if (project)
                handler(project, AAction);
        });
        return;
    }
    FOnProjectAction(FProjectInfo, AAction);
}

bool TFrameProjectItemRender::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == Lab_URL && AEvent->type() == QEvent::MouseButtonRelease && !Lab_URL->text().isEmpty()) {
        OnButtonClick(paCheck);
        return true;
    }
    // A press selects the row and then continues to the normal handling, whereas the double click
    // below ends here.
    if (AWatched == Img_NoSync && AEvent->type() == QEvent::MouseButtonPress && OnPressed)
        OnPressed();
    if (AWatched == Img_NoSync && AEvent->type() == QEvent::MouseButtonDblClick) {
        if (OnDoubleClick)
            OnDoubleClick();
        return true;
    }
    return QFrame::eventFilter(AWatched, AEvent);
}

void TFrameProjectItemRender::paintEvent(QPaintEvent *AEvent)
{
    QFrame::paintEvent(AEvent);
    QPainter painter(this);
    painter.setPen(QColor(0xEE, 0xEE, 0xEE));
    // Drawn on the last pixel row, as y counts from 0, to separate this row from the next.
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

// Selects the row before the base class handles the press, since the frame covers the list item
// beneath it.
void TFrameProjectItemRender::mousePressEvent(QMouseEvent *AEvent)
{
    if (OnPressed)
        OnPressed();
    QFrame::mousePressEvent(AEvent);
}

// Deliberately without a call to the base class, which would pass the event on to the list. The
// list's own double click also opens the project, so one double click would raise the action
// twice.
void TFrameProjectItemRender::mouseDoubleClickEvent(QMouseEvent *AEvent)
{
    if (OnDoubleClick && AEvent->button() == Qt::LeftButton)
        OnDoubleClick();
}

// ---------------------------------------------------------------- list item

TProjectListBoxItem::TProjectListBoxItem(QListWidget *AList, std::unique_ptr<TProjectInfo> AProject)
    : QListWidgetItem(AList)
    , FProjectInfo(std::move(AProject))
{
    // Set without waiting for a frame, so the scroll range and the search for visible rows are
    // right for rows that have not been drawn yet.
    setSizeHint(QSize(0, TFrameProjectItemRender::RowHeight));
    // The row's texts for search and accessibility while it has no frame.
    setData(Qt::UserRole, FProjectInfo ? FProjectInfo->Title : QString());
}

// The pointer turns null if the view has already deleted the frame, and deleting null does
// nothing. The record is a member and is freed after this body.
TProjectListBoxItem::~TProjectListBoxItem()
{
    // The frame goes first: it unregisters from the record.
    delete FItemRender.data();
}

// Keeps the handler for a frame made later and passes it to one that already exists.
// SetColumnWidth and SetIsSelected follow the same pattern.
void TProjectListBoxItem::SetOnProjectAction(TProjectActionEvent AEvent)
{
    FOnProjectAction = std::move(AEvent);
    if (FItemRender)
        FItemRender->SetOnProjectAction(FOnProjectAction);
}

void TProjectListBoxItem::SetColumnWidth(const QList<int> &AWidths, int ALastIndex)
{
    FWidths = AWidths;
    FLastIndex = ALastIndex;
    if (FItemRender)
        FItemRender->SetColumnWidth(AWidths, ALastIndex);
}

void TProjectListBoxItem::SetIsSelected(bool ASelected)
{
    FSelected = ASelected;
    if (FItemRender)
        FItemRender->SetSelected(ASelected);
}

// Returns the existing frame or builds one from the remembered settings. The result is null when
// the item belongs to no list, so callers outside a list have to expect that.
TFrameProjectItemRender *TProjectListBoxItem::ItemRender()
{
    if (FItemRender || !listWidget())
        return FItemRender;
    auto *frame = new TFrameProjectItemRender;
    frame->SetColumnWidth(FWidths, FLastIndex);
    frame->SetOnProjectAction(FOnProjectAction);
    frame->SetProjectInfo(FProjectInfo.get());
    frame->SetSelected(FSelected);
    QListWidget *list = listWidget();
    // The callbacks may capture the item, because its destructor deletes the frame that holds
    // them.
    frame->OnDoubleClick = [this] {
        if (FOnProjectAction && FProjectInfo)
            FOnProjectAction(FProjectInfo.get(), paDownload);
    };
    frame->OnPressed = [this, list] {
        list->setCurrentItem(this);
        list->setFocus();
    };
    // Stored before setItemWidget, so a nested call during that step would find this frame instead
    // of making a second one. setItemWidget then gives the frame its parent in the view.
    FItemRender = frame;
    list->setItemWidget(this, frame);
    return frame;
}
