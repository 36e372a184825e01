/*
 * Shows tags as selectable chips that wrap over rows, and offers the tags that find no place in a
 * pop-up menu. A new tag list, height limit, width or parent leads to Relayout, which reuses or
 * rebuilds the chips, places them, fills the menu and sets the panel's own height. Chips and menu
 * items share one current tag, remembered by its title, so choosing one kind clears the other. A
 * chip's selection travels from SetIsChecked through OnCheckChange to TagCheckChange, which passes
 * it on through OnTagChange.
 */
#include "UZorvIconTagPanel.h"

#include <assets/UIconTags.h>
#include <controls/UAppRes.h>
#include <controls/VaskControls.h>

#include <QEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>

namespace {

constexpr int TagHeight = 20;
constexpr int TagFontPixels = 12;

QFont TagFont(const QFont &ABase)
{
    QFont f(ABase);
    f.setPixelSize(TagFontPixels);
    f.setBold(false);
    f.setItalic(false);
    return f;
}

} // namespace

TZorvIconTag::TZorvIconTag(QWidget *AParent, int AExpandWidth) : QWidget(AParent), FExpandWidth(AExpandWidth)
{
    setCursor(Qt::PointingHandCursor);
    // Must come before the first SetTagSource, which measures the title with font().
    setFont(TagFont(font()));
    resize(100, TagHeight);
}

void TZorvIconTag::SetTagSource(TIconTagSource *Value)
{
    FTagSource = Value;
    // A null source leaves the last title and width standing. Otherwise a title 30 pixels wide
    // gives a chip of 30 + 6 + 1 = 37 with the default expansion.
    if (!Value)
        return;
    FTitle = Value->Title;
    // The chip is as wide as its title plus the panel's expansion (and one for the rounding).
    FNaturalWidth = QFontMetrics(font()).horizontalAdvance(FTitle) + FExpandWidth + 1;
    resize(FNaturalWidth, height());
    update();
}

void TZorvIconTag::SetIsChecked(bool Value)
{
    FIsChecked = Value;
    update();
    // There is no test for a changed value: selecting a chip that is already selected reports
    // again, while clearing it stays silent. TagCheckChange relies on that silence to clear the
    // other chips without calling itself.
    if (Value && OnCheckChange)
        OnCheckChange(this);
}

void TZorvIconTag::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const quint32 fill = FillColor();
    // An unselected chip has a fill with alpha 0, so the panel's background shows through.
    if (qAlpha(fill) != 0) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 3, 3);
        p.fillPath(path, QColor::fromRgba(fill));
    }
    p.setPen(QColor::fromRgba(0xFF000000u));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, FTitle);
}

void TZorvIconTag::mousePressEvent(QMouseEvent *event)
{
    FPressed = event->button() == Qt::LeftButton;
}

void TZorvIconTag::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs the left button pressed and released inside the chip; dragging out before the
    // release cancels it. A click can only select, never deselect.
    const bool click = FPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    FPressed = false;
    if (click)
        SetIsChecked(true);
}

// ---------------------------------------------------------------------------

TZorvIconTagPanel::TZorvIconTagPanel(QWidget *AParent) : QWidget(AParent) {}

TZorvIconTagPanel::~TZorvIconTagPanel()
{
    // The chips go with the panel (children); nothing must answer their going any more.
    for (TZorvIconTag *tag : FChips)
        tag->OnCheckChange = nullptr;
    FTagList.clear();
    FChips.clear();
}

void TZorvIconTagPanel::SetIconTags(TIconTags *Value)
{
    FIconTags = Value;
    Relayout();
    if (!FIconTags)
        return;
    // Only placed chips are searched, so nothing is selected here when the wanted tag went into
    // the menu. The loop ends right after the selection, as its handlers may lay out again and
    // change FTagList.
    for (TZorvIconTag *tag : FTagList)
        if (tag->TagSource() == FIconTags->GetAll()) {
            tag->SetIsChecked(true);
            break;
        }
}

void TZorvIconTagPanel::SetMaxHeight(int Value)
{
    FMaxHeight = Value;
    Relayout();
}

void TZorvIconTagPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the width places chips; the height is the panel's own answer to them.
    if (event->size().width() != event->oldSize().width())
        Relayout();
}

bool TZorvIconTagPanel::event(QEvent *event)
{
    // The base class goes first. Relayout does nothing without a parent, so gaining one is the
    // moment to catch up on a layout skipped before.
    const bool result = QWidget::event(event);
    if (event->type() == QEvent::ParentChange)
        Relayout();
    return result;
}

void TZorvIconTagPanel::MakeChips(const QList<TIconTagSource *> &ATags)
{
    // Both lists are emptied before the deletion and the old chips are deleted from a copy,
    // because each dying chip's destroyed handler removes it from FTagList and FChips.
    const QList<TZorvIconTag *> old = FChips;
    FTagList.clear();
    FChips.clear();
    qDeleteAll(old);
    for (TIconTagSource *source : ATags) {
        auto *tag = new TZorvIconTag(this, FIconTagExpandWidth);
        // Hidden explicitly, so that showing the panel does not reveal a chip before Relayout has
        // placed it.
        tag->hide();
        tag->SetTagSource(source);
        tag->OnCheckChange = [this](TZorvIconTag *ATag) { TagCheckChange(ATag); };
        connect(tag, &QObject::destroyed, this, [this, tag] {
            FTagList.removeAll(tag);
            FChips.removeAll(tag);
        });
        FChips.append(tag);
    }
}

void TZorvIconTagPanel::Relayout()
{
    // FIsChanging blocks nested runs: the callbacks and the height change below can lead back
    // here. A SetMaxHeight called from such a callback therefore only stores its value until the
    // next layout.
    if (!FIconTags || !parentWidget() || FIsChanging)
        return;
    FIsChanging = true;
    auto done = qScopeGuard([this] { FIsChanging = false; });

    // The chips are made once per tag list; a new width only places them again.
    const QList<TIconTagSource *> &tags = FIconTags->GetTags();
    // Same count and same source pointers in the same order mean the chips can stay; changed
    // titles are handled in the loop below.
    bool same = FChips.size() == tags.size();
    for (qsizetype i = 0; same && i < tags.size(); ++i)
        same = FChips[i]->TagSource() == tags[i];
    if (!same)
        MakeChips(tags);
    FTagList.clear();

    const int panelWidth = width();
    int x = FHoriInterval;
    // With the default limit of 140 and chips 20 high, rows start at 0, 22, 44 and so on. At y =
    // 110 the sum 20 + 110 + 2 = 132 is within the limit; at y = 132 it is 154, so that row is the
    // last.
    int y = 0;
    int placed = 0;
    for (TZorvIconTag *tag : FChips) {
        tag->SetIsChecked(false);
        // Without a new title the natural width is still restored, because an earlier layout may
        // have shortened this chip to make room for the button.
        if (tag->Title() != tag->TagSource()->Title)
            tag->SetTagSource(tag->TagSource()); // the titles follow the language
        else
            tag->resize(tag->NaturalWidth(), tag->height());
        // The last row is the first whose bottom passes the limit; a chip goes into it only
        // when it leaves room for the "more" button.
        if (tag->height() + y + FVertInterval > FMaxHeight &&
            tag->width() + x + MoreButtonWidth + FHoriInterval > panelWidth) {
            // These chips may still be visible from an earlier, wider layout.
            for (qsizetype i = placed; i < FChips.size(); ++i)
                FChips[i]->hide();
            break;
        }
        FTagList.append(tag);
        if (tag->width() + x > panelWidth) {
            y += tag->height() + FVertInterval;
            x = FHoriInterval;
        }
        tag->move(x, y);
        tag->show();
        x += tag->width() + FHoriInterval;
        ++placed;
    }

    if (placed < tags.size()) {
        if (!FSpeedButton) {
            FSpeedButton = new TVaskSpeedButton(this);
            FSpeedButton->SetBitmap(ResourceManager().GetPicRes(QStringLiteral("IconTagMore")));
            FSpeedButton->SetBorderVisible(false);
            connect(FSpeedButton, &TVaskSpeedButton::clicked, this, [this] {
                if (FPopupMenu)
                    FPopupMenu->popup(FSpeedButton->mapToGlobal(QPoint(0, FSpeedButton->height())));
            });
        }
        if (!FTagList.isEmpty()) {
            TZorvIconTag *last = FTagList.last();
            if (last->width() + x > panelWidth)
                last->resize(panelWidth - last->x() - MoreButtonWidth - 2, last->height());
        }
        // The button sits at the right edge of the last row, raised above any chip it touches.
        FSpeedButton->setGeometry(panelWidth - MoreButtonWidth, y, MoreButtonWidth, TagHeight);
        FSpeedButton->show();
        FSpeedButton->raise();
        if (!FPopupMenu) {
            FPopupMenu = new QMenu(this);
            connect(FPopupMenu, &QMenu::triggered, this, [this](QAction *AItem) { MenuItemClick(AItem); });
        }
        // Rebuilt at each overflowing layout, since the width decides which tags are left over.
        // The tags from index placed onwards are exactly those without a visible chip.
        FPopupMenu->clear();
        for (int i = placed; i < tags.size(); ++i) {
            QAction *item = FPopupMenu->addAction(tags[i]->Title);
            item->setCheckable(true);
            // The item carries the bare tag pointer, which MenuItemClick casts back to the same
            // type; the tag must outlive the item.
            item->setData(QVariant::fromValue(static_cast<void *>(tags[i])));
        }
    } else if (FSpeedButton) {
        FSpeedButton->hide();
    }

    // y is the top of the last row: three rows end with y = 44, which gives 65 plus the bottom
    // margin.
    FMeasureHeight = contentsMargins().bottom() + y + 21;
    // The loop above cleared every chip it reached, so the current one is selected again here.
    // This goes through SetIsChecked, so OnTagChange also fires after a mere change of width.
    CheckCurrentTag();
    if (height() != FMeasureHeight)
        setFixedHeight(FMeasureHeight);
    if (OnMeasureChange)
        OnMeasureChange(this);
}

void TZorvIconTagPanel::CheckCurrentTag()
{
    for (TZorvIconTag *tag : FTagList)
        if (tag->Title() == FCurrentTagTitle) {
            tag->SetIsChecked(true);
            return;
        }
}

void TZorvIconTagPanel::TagCheckChange(TZorvIconTag *ATag)
{
    // A chip that is not placed cannot become current.
    if (FTagList.contains(ATag)) {
        // Stored before OnTagChange, so that a handler reading CurrentTagTitle gets the new tag.
        FCurrentTagTitle = ATag->Title();
        if (OnTagChange)
            OnTagChange(ATag->TagSource());
        for (TZorvIconTag *tag : FTagList)
            if (tag != ATag)
                tag->SetIsChecked(false);
    }
    UncheckMenuItems();
}

void TZorvIconTagPanel::UncheckMenuItems()
{
    if (FPopupMenu)
        for (QAction *item : FPopupMenu->actions())
            item->setChecked(false);
}

void TZorvIconTagPanel::MenuItemClick(QAction *AItem)
{
    for (TZorvIconTag *tag : FTagList)
        tag->SetIsChecked(false);
    UncheckMenuItems();
    // A checkable action toggles itself before triggered is sent, so choosing the current item
    // again would leave it unchecked without this. setChecked does not send triggered, so there is
    // no recursion.
    AItem->setChecked(true);
    auto *source = static_cast<TIconTagSource *>(AItem->data().value<void *>());
    if (!source)
        return;
    FCurrentTagTitle = source->Title;
    if (OnTagChange)
        OnTagChange(source);
}
