/*
 * Implements a drop-down control and the toolbar that shows a selected component's quick actions.
 * Refresh reads the selection, shows the controls for the kinds the component offers, fills them
 * from its values and places the bar; a user action travels back through RunAction to the
 * component and then to the listener. Scrolling and frame movement only reposition or hide the
 * bar, without reading the values again. A registry keyed by worker lets callers find the existing
 * bar, and FCanShow decides whether following the selection may bring a hidden bar back.
 */
#include "UComAssistToolbar.h"

#include "UAssistToolbarPlacement.h"
#include "UZorvPageWorker.h"
#include "UZorvSelectFrame.h"
#include "UZorvWorkArea.h"

#include <components/UZorvComBase.h>
#include <components/UZorvComInterface.h>
#include <components/UZorvGroup.h>
#include <controls/UAppRes.h>
#include <controls/VaskControls.h>
#include <controls/ZorvColorboxs.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UMessageTable.h>
#include <foundation_ui/UZorvHints.h>
#include <foundation_ui/ZvUiHelpers.h>

#include <QFrame>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

/** The drop-down's button: a light box with a small black arrow in its middle. */
class TEditComboButton : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgba(0xFFFAFAFA));
        p.setRenderHint(QPainter::Antialiasing);
        // "M0,0 L2,0 L1,2" stretched to 7 x 6.
        const QPointF o((width() - 7) / 2.0, (height() - 6) / 2.0);
        QPainterPath arrow;
        arrow.moveTo(o);
        arrow.lineTo(o + QPointF(7, 0));
        arrow.lineTo(o + QPointF(3.5, 6));
        arrow.closeSubpath();
        p.fillPath(arrow, Qt::black);
    }
};

// Reads the kind that the toolbar's constructor stored on the control; -1 means the property is
// missing or is not a number, which keeps it distinct from kind 0.
int KindOf(const QWidget *AControl)
{
    bool ok = false;
    const int k = AControl->property("AssistKind").toInt(&ok);
    return ok ? k : -1;
}

} // namespace

// ---- item table --------------------------------------------------------------------------------------------

const QList<TZorvComAssistItem> &TZorvComAssistConfig::Items()
{
    static const QList<TZorvComAssistItem> items = [] {
        const auto t = [](TZorvMessageID AID) { return MessageTable[AID]; };
        return QList<TZorvComAssistItem>{
            {asList, actComboEdit, QString(), QString()},
            {asPlay, actButton, QStringLiteral("play_s"), t(msgPreview)},
            {asMultiImage, actButton, QStringLiteral("image"), t(msgInsertImage)},
            {asImg, actButton, QStringLiteral("image"), t(msgInsertImage)},
            {asAdd, actButton, QStringLiteral("plus"), t(msgAdd)},
            {asDelete, actButton, QStringLiteral("delete_prop"), t(msgDelete)},
            {asColor, actColorBox, QString(), t(msgPropTitleColor)},
            {asCrop, actButton, QStringLiteral("crop"), t(msgCropImage)},
            {asBreak, actButton, QStringLiteral("break"), t(msgSliceImage)},
            {asRotation, actButton, QStringLiteral("rotation"), t(msgRotation)},
            {asVFlip, actButton, QStringLiteral("vflip"), t(msgPropTitleFlipVertical)},
            {asHFlip, actButton, QStringLiteral("hflip"), t(msgPropTitleFlipHorizontal)},
            {asUp, actButton, QStringLiteral("tofront"), t(msgBringUp)},
            {asDown, actButton, QStringLiteral("toback"), t(msgSendBack)},
        };
    }();
    return items;
}

// ---- drop-down -----------------------------------------------------------------------------------------------

TCustomEditComboBox::TCustomEditComboBox(QWidget *AParent) : QWidget(AParent)
{
    FEdit = new QLineEdit(this);
    FEdit->setFrame(false);
    FEdit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    FEdit->installEventFilter(this);
    FBtn = new TEditComboButton(this);
    FBtn->setFocusPolicy(Qt::StrongFocus);
    FBtn->installEventFilter(this);
    // As a Qt::Popup window the list floats above the toolbar's small area and closes when the
    // user clicks elsewhere.
    FPopup = new QFrame(this, Qt::Popup);
    FPopup->setObjectName(QStringLiteral("EditComboPopup"));
    FPopup->setStyleSheet(QStringLiteral("QFrame#EditComboPopup { background: #666666; }"));
    auto *lay = new QVBoxLayout(FPopup);
    lay->setContentsMargins(1, 0, 1, 1);
    FList = new QListWidget(FPopup);
    FList->setFrameShape(QFrame::NoFrame);
    FList->setMinimumSize(0, 0);
    FList->setStyleSheet(QStringLiteral("QListWidget { background: white; }"));
    FList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lay->addWidget(FList);
    connect(FList, &QListWidget::itemClicked, this, [this](QListWidgetItem *AItem) { ChooseRow(FList->row(AItem)); });
    SetCanEdit(false);
    resize(160, 18);
}

TCustomEditComboBox::~TCustomEditComboBox() = default;

void TCustomEditComboBox::resizeEvent(QResizeEvent *)
{
    // At the default 160 x 18 the button is 16 wide and starts at x 143, and the edit covers x 1
    // to 142, so the two meet without covering the border. The qMax calls keep a very small widget
    // from producing negative sizes.
    const int bw = qMax(0, height() - 2);
    // The button: margins (0, 1, 1, 1) on the right; the edit fills the rest.
    FBtn->setGeometry(width() - 1 - bw, 1, bw, qMax(0, height() - 2));
    FEdit->setGeometry(1, 1, qMax(0, width() - bw - 2), qMax(0, height() - 2));
}

void TCustomEditComboBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor::fromRgba(0xFF999999));
    // A one pixel pen is centred on its path, so the half pixel inset puts the border exactly on
    // the outermost pixels.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

// An index outside the rows, -1 included, clears the edit instead of failing, so the rows can be
// replaced before a fitting index is set.
void TCustomEditComboBox::ShowRowText()
{
    FEdit->setText(FItemIndex >= 0 && FItemIndex < FItems.size() ? FItems[FItemIndex] : QString());
}

void TCustomEditComboBox::SetItems(const QStringList &AItems)
{
    FItems = AItems;
    ShowRowText();
}

void TCustomEditComboBox::SetDelimiter(const QString &AValue)
{
    FDelimiter = AValue;
    SetItemText(FItemText);
}

void TCustomEditComboBox::SetItemText(const QString &AValue)
{
    FItemText = AValue;
    // An empty text must give no rows, whereas split would return one empty row. With the
    // delimiter "," the text "a,b" gives two rows; with an empty delimiter the whole text is a
    // single row.
    FItems = AValue.isEmpty() || FDelimiter.isEmpty() ? (AValue.isEmpty() ? QStringList() : QStringList{AValue})
                                                      : AValue.split(FDelimiter);
    ShowRowText();
}

void TCustomEditComboBox::SetItemHeight(int AValue)
{
    // Resizes the rows already in the list; rows added later take FItemHeight when TogglePopup
    // builds them.
    FItemHeight = AValue;
    for (int i = 0; i < FList->count(); ++i)
        FList->item(i)->setSizeHint(QSize(0, AValue));
}

// Does not call OnChange, so the toolbar can display a component's value without running an action
// on it.
void TCustomEditComboBox::SetItemIndex(int AValue)
{
    if (AValue > FItems.size())
        RaiseError(QStringLiteral("Index out of bounds"));
    FItemIndex = AValue;
    ShowRowText();
}

QString TCustomEditComboBox::Text() const
{
    return FEdit->text();
}

void TCustomEditComboBox::SetCanEdit(bool AValue)
{
    FCanEdit = AValue;
    // The edit is locked whatever AValue is. FCanEdit only allows a later click to unlock it, and
    // LeaveEdit locks it again.
    FEdit->setReadOnly(true);
    FEdit->setFocusPolicy(AValue ? Qt::ClickFocus : Qt::NoFocus);
    FEdit->setCursor(AValue ? Qt::IBeamCursor : Qt::ArrowCursor);
}

bool TCustomEditComboBox::IsPopup() const
{
    return FPopup->isVisible();
}

void TCustomEditComboBox::TogglePopup()
{
    if (FPopup->isVisible()) {
        FPopup->hide();
        return;
    }
    QStringList shown;
    // The list widget is filled lazily, on opening, so its present rows are compared with FItems
    // first. The count is compared as well because joined texts alone cannot tell an empty list
    // from a list with one empty row.
    for (int i = 0; i < FList->count(); ++i)
        shown << FList->item(i)->text();
    // An unchanged list keeps its selection and size.
    if (shown.join(QLatin1Char('\n')) != FItems.join(QLatin1Char('\n')) || FList->count() != FItems.size()) {
        FList->clear();
        for (const QString &row : FItems)
            (new QListWidgetItem(row, FList))->setSizeHint(QSize(0, FItemHeight));
        // The row is looked up by the text shown, not by FItemIndex. When no row has that text,
        // the last row is selected and its text shown, while FItemIndex stays unchanged and
        // OnChange is not called.
        int sel = int(FItems.indexOf(FEdit->text()));
        if (sel < 0 && !FItems.isEmpty()) {
            sel = int(FItems.size()) - 1;
            FEdit->setText(FItems[sel]);
        }
        FList->setCurrentRow(sel);
        // At most FRowCount rows are visible and the rest scroll. With 24 pixel rows and a limit
        // of 5, three rows give a height of 73 and eight give 121; the extra pixel is the layout's
        // bottom margin.
        FPopup->setFixedSize(width(), FItemHeight * int(qMin<qsizetype>(FRowCount, FItems.size())) + 1);
    }
    MovePopupInsideScreen(FPopup, mapToGlobal(QPoint(0, height())), this);
    FPopup->show();
}

void TCustomEditComboBox::ChooseRow(int ARow)
{
    // Choosing the current row again only closes the list, so OnChange is not raised for an
    // unchanged choice.
    if (ARow >= 0 && ARow < FItems.size() && ARow != FItemIndex) {
        FEdit->setText(FItems[ARow]);
        // Remembering the row's text keeps LeaveEdit from reporting it as typed text when the user
        // enters the edit and leaves it unchanged.
        FOldText = FItems[ARow];
        SetItemIndex(ARow);
        if (OnChange)
            OnChange(this);
    }
    FPopup->hide();
}

void TCustomEditComboBox::LeaveEdit()
{
    // A read-only edit has no editing under way. This also makes the commit happen once: Return
    // locks the edit, so the later loss of focus returns here.
    if (FEdit->isReadOnly())
        return;
    // Typed text replaces the current row. Without a valid row there is nothing to replace, so the
    // text is neither stored nor reported, but the edit is still locked.
    if (FItemIndex >= 0 && FItemIndex < FItems.size()) {
        FItems[FItemIndex] = FEdit->text();
        FItemText = FItems.join(QLatin1Char('\n'));
        if (FEdit->text() != FOldText) {
            FOldText = FEdit->text();
            if (OnTextChange)
                OnTextChange(this);
        }
    }
    FEdit->setReadOnly(true);
}

bool TCustomEditComboBox::eventFilter(QObject *AObject, QEvent *AEvent)
{
    const bool leftPress = AEvent->type() == QEvent::MouseButtonPress &&
                           static_cast<QMouseEvent *>(AEvent)->button() == Qt::LeftButton;
    if (AObject == FBtn && leftPress) {
        TogglePopup();
        return true;
    }
    if (AObject == FEdit) {
        if (leftPress) {
            // Without editing, the text area acts like the button, so a click anywhere on the
            // control toggles the list.
            if (!FCanEdit) {
                TogglePopup();
                return true;
            }
            // The press is not consumed on this path, so the line edit still receives it and
            // places its caret.
            FEdit->setReadOnly(false);
            FEdit->setFocus();
        } else if (AEvent->type() == QEvent::FocusOut) {
            LeaveEdit();
        } else if (AEvent->type() == QEvent::KeyPress && !FEdit->isReadOnly()) {
            const int key = static_cast<QKeyEvent *>(AEvent)->key();
            // Return commits the text and is consumed here so that the line edit does not process
            // it as well.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                LeaveEdit();
                return true;
            }
        }
    }
    return QWidget::eventFilter(AObject, AEvent);
}

namespace {

// The QPointer turns null when a toolbar is destroyed, so a lookup then finds nothing instead of a
// dangling pointer.
QHash<const TZorvPageWorker *, QPointer<TAssistToolbar>> &Toolbars()
{
    static QHash<const TZorvPageWorker *, QPointer<TAssistToolbar>> bars;
    return bars;
}

/** One toolbar per worker: the worker's refresh requests and selection updates find it here. */
void RegisterAssistToolbar(TZorvPageWorker *AWorker, TAssistToolbar *ABar)
{
    Toolbars().insert(AWorker, ABar);
    // The key is a plain address that a later worker could receive again, so the entry has to go
    // with its worker. ABar is the context object, which drops the connection if the toolbar dies
    // first.
    QObject::connect(AWorker, &QObject::destroyed, ABar, [AWorker] { Toolbars().remove(AWorker); });
}

} // namespace

// ---- toolbar -------------------------------------------------------------------------------------------------

TAssistToolbar::TAssistToolbar(TZorvPageWorker *APageWorker)
    : QWidget(APageWorker ? (APageWorker->parentWidget() ? APageWorker->parentWidget() : APageWorker) : nullptr),
      FPageWorker(APageWorker)
{
    setObjectName(QStringLiteral("TAssistToolbar"));
    // The controls are 22 - 2 * 2 = 18 high, which leaves the padding free above and below them.
    // Buttons are 4 wider than high, so 22 x 18.
    const int h = BarHeight - 2 * Padding;
    // Controls are created once for the whole table, in its order, and later only shown or hidden.
    // That order is therefore also their order from left to right.
    for (const TZorvComAssistItem &item : TZorvComAssistConfig::Items()) {
        QWidget *c = nullptr;
        switch (item.ControlType) {
        case actButton: {
            auto *b = new TVaskSpeedButton(this);
            b->SetBitmapSize(16);
            b->SetHoverAlpha(0.1f);
            b->SetBorderVisible(false);
            if (!item.IconAssets.isEmpty())
                b->SetBitmap(ResourceManager().GetPicRes(item.IconAssets));
            b->setFixedSize(h + 4, h);
            connect(b, &TVaskSpeedButton::clicked, this, [this, k = item.Kind] { RunAction(k, QVariant()); });
            c = b;
            break;
        }
        case actComboEdit: {
            auto *combo = new TCustomEditComboBox(this);
            combo->setFixedSize(160, h);
            combo->SetItemHeight(24);
            // Both callbacks report under asList, and the QVariant's type tells them apart: an int
            // for a chosen row, a string for an edited text.
            combo->OnChange = [this](QObject *Sender) {
                RunAction(asList, static_cast<TCustomEditComboBox *>(Sender)->ItemIndex());
            };
            combo->OnTextChange = [this](QObject *Sender) {
                RunAction(asList, static_cast<TCustomEditComboBox *>(Sender)->Text());
            };
            c = combo;
            break;
        }
        case actColorBox: {
            auto *box = new TVaskComboColorBox(this);
            box->SetIsUseAlpha(false);
            box->SetIsUseGradient(false);
            box->ShowRecentColors = false;
            box->ShowFavoriteolors = false;
            box->SetShowArrow(false);
            box->setFixedSize(h, h);
            box->OnChanged = [this, box](QObject *) { RunAction(asColor, int(box->Color())); };
            c = box;
            break;
        }
        }
        // KindOf reads this tag back; a control without it would never be shown by ShowItems or
        // found by ItemControl.
        c->setProperty("AssistKind", int(item.Kind));
        if (!item.Tooltip.isEmpty() && item.ControlType != actComboEdit)
            GetHintManager()->SetHint(c, item.Tooltip);
        FControls << c;
    }
    // Stays hidden until Refresh finds a component that offers actions.
    hide();
    if (APageWorker) {
        RegisterAssistToolbar(APageWorker, this);
        // Scrolling moves it.
        connect(APageWorker->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
            // A held placement is skipped, not queued: the holder is expected to place the bar
            // itself afterwards.
            if (FHeld == 0)
                UpdatePos();
        });
        connect(APageWorker->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
            if (FHeld == 0)
                UpdatePos();
        });
        // Hidden while the selection frame is dragged; back beside the component when it settles.
        if (TZorvSelectFrame *frame = APageWorker->SelectFrame()) {
            // Runs for each changed coordinate, so a diagonal move calls it twice; repeating
            // either branch gives the same result.
            auto frameMoved = [this, frame] {
                if (frame->IsMouseDown() || frame->Sizing())
                    HideSelf();
                else
                    FollowSelection();
            };
            connect(frame, &QGraphicsObject::xChanged, this, frameMoved);
            connect(frame, &QGraphicsObject::yChanged, this, frameMoved);
            connect(frame, &TZorvSelectFrame::SizeChanged, this, frameMoved);
        }
        // The toolbar goes with its worker, and hides when the page is cleared.
        connect(APageWorker, &QObject::destroyed, this, &QObject::deleteLater);
        FClearSubscription = TMessageSubscription(TMessageManager::DefaultManager().Subscribe<TClearPageWorkerMessage>(
            [this](const void *ASender, TClearPageWorkerMessage &) {
                // The subscription receives this message for other workers too, so the sender is
                // compared with the toolbar's own worker.
                if (ASender == static_cast<const void *>(FPageWorker.data())) {
                    HideSelf();
                    // Clearing the flag keeps FollowSelection from showing the bar again before a
                    // Refresh has found new actions.
                    FCanShow = false;
                    SetCurrentSelCom(nullptr);
                }
            }));
    }
}

TAssistToolbar::~TAssistToolbar() = default;

TAssistToolbar &AssistToolbar(TZorvPageWorker &AWorker)
{
    if (TAssistToolbar *bar = FindAssistToolbar(AWorker))
        return *bar;
    // The constructor enters the new toolbar in the registry, so the next call finds it. Its Qt
    // parent owns it, and callers must not delete it through the reference.
    return *new TAssistToolbar(&AWorker);
}

TAssistToolbar *FindAssistToolbar(const TZorvPageWorker &AWorker)
{
    return Toolbars().value(&AWorker).data();
}

void TAssistToolbar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor::fromRgba(0xFF666666));
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

QWidget *TAssistToolbar::ItemControl(TZorvComAssistActionKind AKind) const
{
    for (QWidget *c : FControls)
        if (KindOf(c) == int(AKind))
            return c;
    return nullptr;
}

void TAssistToolbar::SetCurrentSelCom(TZorvComponent *ACom)
{
    if (FCurrentSelCom != ACom)
        FCurrentSelCom = ACom;
}

TZorvComponent *TAssistToolbar::SelectedOne() const
{
    TZorvGroup *g = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
    return g ? g->GetSelOneItem() : nullptr;
}

void TAssistToolbar::RunAction(TZorvComAssistActionKind AKind, const QVariant &AValue)
{
    TZorvComponent *c = SelectedOne();
    // The cast yields null both for no selection and for a component without quick actions, so one
    // test covers the two. The target is the selection at this moment, not the component the bar
    // was last filled for.
    auto *intf = dynamic_cast<IAssistToolbarCom *>(c);
    if (!intf)
        return;
    // Every quick action but the preview changes the component: under the team lock they are refused.
    if (AKind != asPlay && FPageWorker && !FPageWorker->CheckCanEdit("a quick action"))
        return;
    try {
        intf->SetValue(AKind, AValue);
    } catch (const std::exception &e) {
        // A slot must not let an exception into the event loop.
        WriteLog(QStringLiteral("Quick action %1: %2").arg(int(AKind)).arg(QString::fromUtf8(e.what())));
        // After a failure the listener is not told, since OnActionExecute stands for an action the
        // component has accepted.
        return;
    }
    if (OnActionExecute)
        OnActionExecute(this, c, AKind);
}

void TAssistToolbar::Refresh()
{
    // Siblings created later would otherwise lie above the toolbar, as it shares its parent with
    // other widgets.
    raise();
    TZorvComponent *c = SelectedOne();
    SetCurrentSelCom(c);
    auto *intf = dynamic_cast<IAssistToolbarCom *>(c);
    const TZorvComAssistActionKinds kinds = intf ? intf->GetKinds() : TZorvComAssistActionKinds();
    FActionKinds = kinds;
    if (!intf || kinds.IsEmpty()) {
        HideSelf();
    } else {
        ShowItems(kinds);
        // Must be set before UpdatePos, which hands the flag to the placement calculation.
        FCanShow = true;
        UpdatePos();
        // Shown also when the component lies out of view: it keeps its last place until the next positioning.
        show();
    }
    // Records the outcome for FollowSelection. isHidden looks at the bar's own state, so the flag
    // is also true while a parent window is not yet shown.
    FCanShow = !isHidden();
}

void TAssistToolbar::ShowItems(TZorvComAssistActionKinds AKinds)
{
    TZorvComponent *c = FCurrentSelCom;
    auto *intf = dynamic_cast<IAssistToolbarCom *>(c);
    // Visibility is settled for all controls first; the second loop then fills only the shown
    // ones. Both work before the bar itself is visible, because isHidden reports the control's own
    // flag.
    for (QWidget *control : FControls) {
        const int k = KindOf(control);
        // The number is checked against 0 to 15 before it is cast to a kind and looked up in the
        // set.
        control->setVisible(k >= 0 && k <= 15 && AKinds.Contains(TZorvComAssistActionKind(k)));
    }
    for (QWidget *control : FControls) {
        if (control->isHidden() || !intf)
            continue;
        if (auto *combo = qobject_cast<TCustomEditComboBox *>(control)) {
            combo->SetTargetCom(c);
            QStringList rows;
            // The rows are the group's children in their own order, so a row number is also a
            // child's position. A child without an alias appears under its caption.
            if (auto *g = qobject_cast<TZorvGroupBase *>(c))
                for (TZorvComponent *child : g->Items())
                    rows << (child->Alias().isEmpty() ? child->Caption() : child->Alias());
            combo->SetItems(rows);
            const int index = intf->GetValue(asList).toInt();
            // SetItemIndex raises an error above the row count, so an unusable value becomes -1.
            // With 3 rows, 3 is passed on and shows no text, while 4 turns into -1.
            combo->SetItemIndex(index >= -1 && index <= rows.size() ? index : -1);
        } else if (auto *box = qobject_cast<TVaskComboColorBox *>(control)) {
            // Going through 64 bits accepts a colour stored as signed or unsigned: -1 and
            // 4294967295 both become 0xFFFFFFFF.
            box->ShowColor(quint32(intf->GetValue(asColor).toLongLong()));
        }
    }
    MeasureSize();
}

void TAssistToolbar::MeasureSize()
{
    // Hidden controls take no room, so the bar is as wide as its visible ones. Two buttons of
    // width 22 stand at x 2 and 24, and the bar becomes 48 wide.
    int x = Padding;
    for (QWidget *c : FControls) {
        if (c->isHidden())
            continue;
        c->move(x, Padding);
        x += c->width();
    }
    resize(x + Padding, BarHeight);
}

void TAssistToolbar::FollowSelection()
{
    if (FHeld > 0 || !FPageWorker || FPageWorker->GetIsPreview() || !FCanShow)
        return;
    TZorvComponent *c = SelectedOne();
    // The controls still show the values of FCurrentSelCom, so beside another component the bar
    // would be misleading; Refresh has to run first.
    if (!c || c != FCurrentSelCom)
        return;
    if (TZorvSelectFrame *frame = FPageWorker->SelectFrame(); frame && (frame->IsMouseDown() || frame->Sizing()))
        return;
    // Shown before it is placed, because UpdatePos may decide to hide it again and that decision
    // has to be the last one.
    show();
    UpdatePos();
}

void TAssistToolbar::UpdatePos()
{
    // A bar that has lost its parent is attached again by the constructor's rule, since the
    // mapping below needs a parent.
    if (!parentWidget() && FPageWorker)
        setParent(FPageWorker->parentWidget() ? FPageWorker->parentWidget() : FPageWorker.data());
    TZorvComponent *c = SelectedOne();
    if (!parentWidget() || !c || !FPageWorker)
        return;
    QWidget *window = parentWidget()->window();
    // The component lies in scene coordinates and the view and the bar's parent each have their
    // own, so all three are brought into window coordinates before they are compared.
    const QRectF comRect = MapWorkRect(FPageWorker.data(), c->GetAbsoluteRect(), TZorvCoordSpace::Scene,
                                       TZorvCoordSpace::Window);
    const QPointF origin = parentWidget()->mapTo(window, QPoint(0, 0));
    const QRectF scrollArea(FPageWorker->viewport()->mapTo(window, QPoint(0, 0)), FPageWorker->viewport()->size());
    // Counts every calculated placement, including one that ends with the bar hidden.
    ++FPlacements;
    const TAssistToolbarPlacement at = PlaceAssistToolbar(comRect, origin, scrollArea, size(), FCanShow);
    // There are three outcomes: Hide removes the bar, Visible moves it, and neither leaves it
    // where it was.
    if (at.Hide) {
        HideSelf();
        return;
    }
    if (at.Visible)
        move(at.Pos);
}
