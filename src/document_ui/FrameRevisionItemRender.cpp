/*
 * Builds and drives one row of the revisions list: a widget with four text columns and a restore
 * button, and the list item that carries it. Data goes from the item through SetHistoryVersion to
 * the row widget, which keeps a copy and fills its labels from it. A click on the button hands
 * that copy to OnDownload. The item also owns a floating label that MouseEnter shows with the full
 * comment and MouseLeave hides.
 */
#include "FrameRevisionItemRender.h"

#include <foundation/UHttpUtilsEx.h>
#include <foundation/ZvShownTimes.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

TFrameHistoryItemRender::TFrameHistoryItemRender(QWidget *Parent)
    : QWidget(Parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto makeLabel = [this](const char *Name) {
        auto *label = new QLabel(this);
        label->setObjectName(QLatin1String(Name));
        label->setContentsMargins(4, 0, 4, 0);
        label->setWordWrap(false);
        return label;
    };
    Lab_Version = makeLabel("Lab_Version");
    Lab_Date = makeLabel("Lab_Date");
    Lab_Owner = makeLabel("Lab_Owner");
    Lab_Comment = makeLabel("Lab_Comment");
    for (QLabel *label : {Lab_Version, Lab_Date, Lab_Owner})
        label->setAlignment(Qt::AlignCenter);
    Lab_Comment->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Btn_Download = new QPushButton(this);
    Btn_Download->setObjectName(QStringLiteral("Btn_Download"));
    Btn_Download->setText(QStringLiteral("\u2913"));
    Btn_Download->setVisible(false);
    Btn_Download->setToolTip(HttpMessage("msgEnterpriseProjectHistoryRevert", "Restore to this revision"));
    connect(Btn_Download, &QPushButton::clicked, this, [this] { Btn_DownloadClick(); });
    layout->addWidget(Lab_Version);
    layout->addWidget(Lab_Date);
    layout->addWidget(Lab_Owner);
    layout->addWidget(Lab_Comment, 1);
    layout->addWidget(Btn_Download);
    // This is the order SetColumnWidth expects, with Owner before Date, while the layout above
    // shows Date before Owner. Changing one order does not change the other.
    FCol = {Lab_Version, Lab_Owner, Lab_Date, Lab_Comment};
    setMinimumHeight(32);
}

void TFrameHistoryItemRender::SetHistoryVersion(const TProjectHistoryVersionInfo &Value)
{
    FHistoryVersion = Value;
    Lab_Version->setText(QString::number(Value.Version));
    Lab_Owner->setText(Value.Owner);
    Lab_Date->setText(ShownDateTime(Value.SyncTime, TShownTime::Seconds));
    Lab_Comment->setText(Value.Comments);
}

void TFrameHistoryItemRender::SetIsSelected(bool Value)
{
    FIsSelected = Value;
    Btn_Download->setVisible(Value);
}

void TFrameHistoryItemRender::SetColumnWidth(const QList<int> &ColWidth)
{
    // Stops at the shorter of the two lists. A width of 100 with side margins of 4 and 4 sets the
    // label to 92, and a width below 8 gives 0, never a negative one.
    for (int i = 0; i < ColWidth.size() && i < FCol.size(); ++i) {
        const QMargins m = FCol[i]->contentsMargins();
        FCol[i]->setFixedWidth(qMax(0, ColWidth[i] - m.left() - m.right()));
    }
}

void TFrameHistoryItemRender::Btn_DownloadClick()
{
    if (OnDownload)
        OnDownload(FHistoryVersion);
}

THistoryVersionListBoxItem::THistoryVersionListBoxItem(QListWidget *List)
    : QListWidgetItem(List)
{
    FItemRender = new TFrameHistoryItemRender;
    setSizeHint(QSize(0, FItemRender->minimumHeight()));
    // The list takes ownership of the row widget and may delete it first, so FItemRender is a
    // QPointer.
    List->setItemWidget(this, FItemRender);
}

THistoryVersionListBoxItem::~THistoryVersionListBoxItem()
{
    // The callout is a top-level label without a parent, so nothing else deletes it.
    delete FCallout;
}

void THistoryVersionListBoxItem::SetHistoryVersion(const TProjectHistoryVersionInfo &Value)
{
    FItemRender->SetHistoryVersion(Value);
}

void THistoryVersionListBoxItem::SetOnDownload(std::function<void(const TProjectHistoryVersionInfo &)> Value)
{
    FItemRender->OnDownload = std::move(Value);
}

void THistoryVersionListBoxItem::MouseEnter(const QPoint &GlobalPos)
{
    QLabel *comment = FItemRender ? FItemRender->Lab_Comment : nullptr;
    const bool over = comment && comment->rect().contains(comment->mapFromGlobal(GlobalPos));
    // The null test has to come first, because HistoryVersion() reads through FItemRender. A mouse
    // over another column of the row also hides the callout.
    if (!comment || HistoryVersion().Comments.isEmpty() || !over) {
        MouseLeave();
        return;
    }
    if (!FCallout) {
        FCallout = new QLabel(nullptr, Qt::ToolTip);
        FCallout->setWordWrap(true);
        FCallout->setMaximumWidth(360);
        FCallout->setStyleSheet(QStringLiteral("QLabel { background: #FACF4E; border: 1px solid #725603; padding: 6px; }"));
    }
    FCallout->setText(HistoryVersion().Comments);
    FCallout->adjustSize();
    FCallout->move(comment->mapToGlobal(QPoint(0, comment->height())));
    FCallout->show();
}

void THistoryVersionListBoxItem::MouseLeave()
{
    if (FCallout)
        FCallout->hide();
}

bool THistoryVersionListBoxItem::IsCalloutVisible() const
{
    return FCallout && FCallout->isVisible();
}
