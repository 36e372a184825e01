/*
 * Implements the parts of the colour drop-down: cell selectors, hex, opacity and angle edits, the
 * gradient editor and the hue square. A selector owns its cells and is told by them of selection
 * and hover, which it passes on through OnChanged and OnHovered. The edits judge their text when
 * Enter is pressed or focus is lost, put the accepted text back and only then report. Setting a
 * cell colour or an opacity from code changes the display without raising OnChanged, so parts that
 * set each other do not loop. Cells hold RGB with a separate opacity, while hovered and gradient
 * colours are ARGB.
 */
#include "ZorvColorboxs.h"

#include <foundation/ZvArgb.h>
#include <foundation/UMessageTable.h>
#include "UCharSetValidator.h"
#include "UEntryLimits.h"

#include <foundation/ZvValueForms.h>

#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpressionValidator>
#include <QSlider>

#include <cmath>

using namespace ZvColorRules;

namespace {

void DrawIcon(QPainter &p, const QString &name, double s)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor ink(0x40, 0x40, 0x40);
    // The stroke scales with the icon but never drops below one pixel: size 24 gives 2, size 10
    // would give 0.83 and uses 1.
    QPen pen(ink, std::max(1.0, s / 12));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (name == QLatin1String("color_box_copy")) {
        p.drawRect(QRectF(s * 0.35, s * 0.1, s * 0.5, s * 0.55));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.15, s * 0.35, s * 0.5, s * 0.55));
    } else if (name == QLatin1String("color_box_angle")) {
        p.drawLine(QPointF(s * 0.15, s * 0.85), QPointF(s * 0.9, s * 0.85));
        p.drawLine(QPointF(s * 0.15, s * 0.85), QPointF(s * 0.75, s * 0.2));
        // Qt counts arc angles in sixteenths of a degree, so 48 * 16 is 48 degrees. The
        // rectangle's centre is (0.15 s, 0.85 s), the corner where both lines meet.
        p.drawArc(QRectF(-s * 0.25, s * 0.45, s * 0.8, s * 0.8), 0, 48 * 16);
    } else if (name == QLatin1String("color_box_advColor")) {
        const QRectF r(s * 0.1, s * 0.1, s * 0.8, s * 0.8);
        const QColor cs[4] = {QColor(0xE5, 0x39, 0x35), QColor(0xFD, 0xD8, 0x35), QColor(0x43, 0xA0, 0x47),
                              QColor(0x1E, 0x88, 0xE5)};
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 4; ++i) {
            p.setBrush(cs[i]);
            p.drawPie(r, i * 90 * 16, 90 * 16);
        }
    } else if (name == QLatin1String("color_box_nullColor")) {
        const QRectF r(s * 0.15, s * 0.15, s * 0.7, s * 0.7);
        p.setBrush(Qt::white);
        p.drawRect(r);
        p.setPen(QPen(QColor(0xE0, 0x20, 0x20), std::max(1.0, s / 10)));
        p.drawLine(r.bottomLeft(), r.topRight());
    } else if (name == QLatin1String("color_box_up") || name == QLatin1String("color_box_down")) {
        const bool up = name == QLatin1String("color_box_up");
        QPainterPath tri;
        const double y0 = up ? s * 0.65 : s * 0.35, y1 = up ? s * 0.35 : s * 0.65;
        tri.moveTo(s * 0.25, y0);
        tri.lineTo(s * 0.75, y0);
        tri.lineTo(s * 0.5, y1);
        tri.closeSubpath();
        p.fillPath(tri, ink);
    } else if (name == QLatin1String("color_box_picker")) {
        p.drawLine(QPointF(s * 0.15, s * 0.85), QPointF(s * 0.6, s * 0.4));
        p.setBrush(ink);
        p.drawEllipse(QRectF(s * 0.55, s * 0.1, s * 0.35, s * 0.35));
        p.drawLine(QPointF(s * 0.45, s * 0.3), QPointF(s * 0.7, s * 0.55));
    } else if (name == QLatin1String("color_box_plus")) {
        p.drawLine(QPointF(s * 0.5, s * 0.1), QPointF(s * 0.5, s * 0.9));
        p.drawLine(QPointF(s * 0.1, s * 0.5), QPointF(s * 0.9, s * 0.5));
    }
}

const QStringList &IconNames()
{
    // Acts as the gate for ColorBoxIcon: a shape drawn by DrawIcon but absent here comes back as a
    // null pixmap.
    static const QStringList names = {"color_box_copy", "color_box_angle", "color_box_advColor",
                                      "color_box_nullColor", "color_box_up", "color_box_down",
                                      "color_box_picker", "color_box_plus"};
    return names;
}

} // namespace

void FillCheckerboard(QPainter &p, const QRectF &r)
{
    p.save();
    // The last squares can reach past the edge, since a 14 pixel cell is covered by three steps of
    // 5. The clip cuts them off, and save and restore keep it from affecting later painting.
    p.setClipRect(r);
    p.fillRect(r, Qt::white);
    const QColor grey(0xCC, 0xCC, 0xCC);
    for (double y = r.top(); y < r.bottom(); y += 5)
        for (double x = r.left(); x < r.right(); x += 5)
            if ((static_cast<int>((x - r.left()) / 5) + static_cast<int>((y - r.top()) / 5)) % 2)
                p.fillRect(QRectF(x, y, 5, 5), grey);
    p.restore();
}

QPixmap ColorBoxIcon(const QString &AName, int ASize)
{
    // Shared by all callers and never emptied; a key looks like "color_box_plus@10", so each size
    // has its own entry. There is no lock, and QPixmap belongs to the GUI thread, so calls must
    // come from there.
    static QHash<QString, QPixmap> cache;
    if (!IconNames().contains(AName))
        return QPixmap();
    const QString key = AName + QLatin1Char('@') + QString::number(ASize);
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    QPixmap pm(ASize, ASize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    DrawIcon(p, AName, ASize);
    // The painter has to release the pixmap before it is copied into the cache.
    p.end();
    cache.insert(key, pm);
    return pm;
}

// ---- TColorBlock -----------------------------------------------------------

void TColorBlock::Select(bool Value, bool Notify, bool IsCauseByMouse)
{
    FSelected = Value;
    if (!FMaster)
        return;
    if (!Value) {
        FMaster->update();
        return;
    }
    // One cell is selected at most. The others' flags are cleared directly, because Select(false)
    // would request a repaint for each one.
    for (const auto &b : FMaster->FItems)
        if (b.get() != this)
            b->FSelected = false;
    FMaster->update();
    if (Notify) {
        // The selector's colour setter: it selects the first cell of that
        // colour, which for a colour the palette has twice is the earlier one.
        FMaster->SetColor(FColor);
        // Reached only with Notify set. SetColor above calls Select with Notify false, so it does
        // not come back here, and the callback runs once with this cell's own colour and opacity.
        if (FMaster->OnChanged)
            FMaster->OnChanged(FMaster, FColor, FAlpha, IsCauseByMouse);
    }
}

void TColorBlock::SetHovered(bool Value)
{
    FHovered = Value;
    if (!FMaster)
        return;
    // A cell that loses the hover reports the selector's current colour at full opacity, so a
    // preview falls back to the selection instead of keeping the last cell passed.
    if (Value)
        FMaster->SetHoveredColor(RgbToArgb(FColor, FAlpha == -1 ? 1 : FAlpha));
    else
        FMaster->SetHoveredColor(RgbToArgb(FMaster->Color(), 1));
}

void TColorBlock::Paint(QPainter &p) const
{
    const QRectF r = FRect;
    // An opacity of -1 means the cell has none of its own and is painted opaque; the checkerboard
    // is needed only where the colour lets it show through.
    if (FAlpha != -1 && FAlpha < 1)
        FillCheckerboard(p, r);
    const quint32 c = RgbToArgb(FColor, FAlpha == -1 ? 1 : FAlpha);
    p.fillRect(r, Argb(c));
    if (FSelected || FHovered) {
        // The frame is black on light and white on dark colours. It sits one pixel inside the
        // white border, which is drawn after it.
        p.setPen(QPen(IsLight(c | 0xFF000000u) ? Qt::black : Qt::white, 1));
        p.drawRect(r.adjusted(1.5, 1.5, -1.5, -1.5));
    }
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
}

// ---- TColorSelectorBase ---------------------------------------------------------

TColorSelectorBase::TColorSelectorBase(QWidget *AParent) : QWidget(AParent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

TColorSelectorBase::~TColorSelectorBase() = default;

void TColorSelectorBase::AddBlock(std::unique_ptr<TColorBlock> ABlock)
{
    FItems.push_back(std::move(ABlock));
}

void TColorSelectorBase::ClearItems()
{
    // This raw pointer refers to one of the cells destroyed on the next line; left as it was, the
    // next mouse move would call a deleted cell.
    FHoveredBlock = nullptr;
    FItems.clear();
    update();
}

void TColorSelectorBase::SetColor(TRgbColor Value)
{
    // Kept even when no cell has this colour, because a cell that loses the hover reports it. The
    // first match is selected without OnChanged.
    FColor = Value;
    for (const auto &b : FItems)
        if (b->Color() == Value) {
            b->Select(true, false, false);
            return;
        }
}

void TColorSelectorBase::SetHoveredColor(quint32 Value)
{
    FHoveredColor = Value;
    if (OnHovered)
        OnHovered(this, ArgbToRgb(Value), -1, false);
}

TColorBlock *TColorSelectorBase::BlockAt(const QPointF &APos) const
{
    // Neighbouring cells share their border; the later one lies on top.
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
        if ((*it)->Rect().contains(APos))
            return it->get();
    return nullptr;
}

int TColorSelectorBase::SelectedIndex() const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->Selected())
            return static_cast<int>(i);
    return -1;
}

void TColorSelectorBase::SetHoveredBlock(TColorBlock *ABlock)
{
    if (ABlock == FHoveredBlock)
        return;
    // The old cell is told first: it reports the selected colour and the new one then reports its
    // own. The other way round, a move between two cells would leave the preview on the selected
    // colour.
    if (FHoveredBlock)
        FHoveredBlock->SetHovered(false);
    FHoveredBlock = ABlock;
    if (ABlock)
        ABlock->SetHovered(true);
    update();
}

void TColorSelectorBase::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    for (const auto &b : FItems)
        b->Paint(p);
    // Frames of the selected and hovered cells over their neighbours' borders.
    for (const auto &b : FItems)
        if (b->Selected() || b->Hovered())
            b->Paint(p);
}

void TColorSelectorBase::mouseMoveEvent(QMouseEvent *event)
{
    SetHoveredBlock(BlockAt(event->position()));
    QWidget::mouseMoveEvent(event);
}

void TColorSelectorBase::mousePressEvent(QMouseEvent *event)
{
    if (BlockAt(event->position()))
        setFocus(Qt::MouseFocusReason);
    event->accept();
}

void TColorSelectorBase::mouseReleaseEvent(QMouseEvent *event)
{
    // The cell under the release counts, not the one pressed, so dragging off the cells before
    // letting go selects nothing.
    if (event->button() == Qt::LeftButton)
        if (TColorBlock *b = BlockAt(event->position()))
            b->Select(true, true, true);
    event->accept();
}

void TColorSelectorBase::leaveEvent(QEvent *event)
{
    SetHoveredBlock(nullptr);
    QWidget::leaveEvent(event);
}

// ---- TColorSelector ------------------------------------------------------------

TColorSelector::TColorSelector(QWidget *AParent) : TColorSelectorBase(AParent)
{
    const auto &cells = PaletteCells();
    FItems.reserve(cells.size());
    for (const TCellPlace &c : cells)
        AddBlock(std::make_unique<TColorBlock>(this, c.Rect, c.Color, -1));
    resize(262, 180);
}

// ---- TUsefulColorSelector ---------------------------------------------------------

TUsefulColorSelector::TUsefulColorSelector(QWidget *AParent) : TColorSelectorBase(AParent)
{
    resize(262, 40);
}

void TUsefulColorSelector::SetColors(TColorValueList *AList)
{
    // Only the pointer is stored, so the list must outlive its use here, and a change made to it
    // elsewhere shows after ReloadBlocks. Null is allowed and leaves the selector without cells.
    FColors = AList;
    ReloadBlocks();
}

void TUsefulColorSelector::AddColor(std::unique_ptr<TColorValue> AEntry)
{
    // Room is two rows of FColorsColMaxlCount cells. When full or without a list the entry is
    // refused, and the unique_ptr parameter frees it.
    if (static_cast<int>(FItems.size()) >= 2 * FColorsColMaxlCount || !FColors)
        return;
    FColors->push_back(std::move(AEntry));
    ReloadBlocks();
}

void TUsefulColorSelector::RemoveBlock(TColorBlock *ABlock)
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == ABlock) {
            // Cell i was built from entry i, so the index carries over. The reload below replaces
            // the cells, ABlock included, so the caller must drop its pointer.
            if (FColors && i < FColors->size())
                FColors->erase(FColors->begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    ReloadBlocks();
}

void TUsefulColorSelector::SetSelectedIndex(int AIndex)
{
    if (AIndex >= 0 && AIndex < static_cast<int>(FItems.size()))
        FItems[AIndex]->Select(true, false, false);
}

void TUsefulColorSelector::SetHoveredColor(quint32 Value)
{
    FHoveredColor = Value;
    // Unlike the base version this passes the real opacity: a top byte of 0x80 becomes 128 / 255,
    // about 0.5.
    if (OnHovered)
        OnHovered(this, ArgbToRgb(Value), static_cast<float>((Value >> 24) & 0xFF) / 255.0f, false);
}

// ---- TRecentColorSelector ----------------------------------------------------------

TRecentColorSelector::TRecentColorSelector(QWidget *AParent) : TUsefulColorSelector(AParent)
{
    FColorsColMaxlCount = RecentColorMax;
    FColorBlockSize = 14;
    resize(262, 16);
}

void TRecentColorSelector::ReloadBlocks()
{
    ClearBlocks();
    for (const TCellPlace &c : RecentCells(FColors))
        AddBlock(std::make_unique<TColorBlock>(this, c.Rect, c.Color, c.Alpha));
    update();
}

void TRecentColorSelector::AddRecentColor(quint32 Value)
{
    if (!FColors)
        return;
    // The qualified name is needed, since the member of the same name hides the free function.
    ZvColorRules::AddRecentColor(*FColors, Value);
    ReloadBlocks();
}

// ---- TFavColorSelector ------------------------------------------------------------

TFavColorSelector::TFavColorSelector(QWidget *AParent) : TUsefulColorSelector(AParent)
{
    FAddButton = new TVaskSpeedButton(this);
    FAddButton->setGeometry(0, 0, 19, 19);
    FAddButton->SetBitmap(ColorBoxIcon(QStringLiteral("color_box_plus"), 10).toImage());
    FAddButton->SetBitmapSize(10);
    FAddButton->SetBorderVisible(true);
    FAddButton->setFocusPolicy(Qt::NoFocus);
    FAddButton->hide();
    connect(FAddButton, &TVaskSpeedButton::clicked, this, [this] { AddCurrentColor(); });
    FPopupMenu = new QMenu(this);
    FPopupMenu->addAction(MessageTable[msgRemove], this, [this] { RemoveCurrentBlock(); });
}

void TFavColorSelector::ReloadBlocks()
{
    ClearBlocks();
    FAddButton->setVisible(FColors != nullptr);
    if (!FColors)
        return;
    const auto cells = FavCells(FColors);
    for (const TCellPlace &c : cells)
        AddBlock(std::make_unique<TFavColorBlock>(this, c.Rect, c.Color, c.Alpha));
    FAddButton->move(FavAddButtonPos(cells).toPoint());
    UpdateAddButton();
    update();
}

void TFavColorSelector::UpdateAddButton()
{
    FAddButton->setVisible(FColors && static_cast<int>(FItems.size()) < FavColorMax);
}

void TFavColorSelector::AddCurrentColor()
{
    auto entry = std::make_unique<TColorValue>();
    // Takes the colour with its alpha, unlike the recent list, which stores entries opaque. With
    // no combo box linked the entry is 0, black and fully transparent.
    entry->Color = ComboColorBox ? ComboColorBox->Color() : 0;
    entry->FillKind = FtSolid;
    AddColor(std::move(entry));
}

void TFavColorSelector::RemoveCurrentBlock()
{
    if (CurrentBlock)
        RemoveBlock(CurrentBlock);
    CurrentBlock = nullptr;
}

void TFavColorSelector::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        if (TColorBlock *b = BlockAt(event->position())) {
            // Remembered because popup() returns without waiting: RemoveCurrentBlock runs later,
            // from the menu's action, and needs to know the cell.
            CurrentBlock = b;
            FPopupMenu->actions().first()->setText(MessageTable[msgRemove]);
            FPopupMenu->popup(event->globalPosition().toPoint());
        }
        event->accept();
        return;
    }
    TUsefulColorSelector::mouseReleaseEvent(event);
}

// ---- TColorEdit ------------------------------------------------------------------

TColorEdit::TColorEdit(QWidget *AParent) : QLineEdit(AParent), FKept(new TShownTextKeeper(this))
{
    // No key filter and no length: a pasted "#FF8800" or a slip of the finger is judged when
    // committed and answered at the field, never dropped on the way.
}

TRgbColor TColorEdit::Color() const
{
    const THexEntry e = JudgeHexEntry(text());
    // A refused text yields the last kept one instead, so a half-typed "ff" gives the previous
    // colour rather than black. Nothing in the field is changed.
    return ZvColorRules::HexTextToRgb(e.Digits.isEmpty() ? FKept->Kept() : e.Digits);
}

bool TColorEdit::Commit()
{
    const QString typed = text();
    const THexEntry e = JudgeHexEntry(typed);
    const QString shown = e.Digits.isEmpty() ? FKept->Kept() : e.Digits;
    // Compared with the raw text, so "#ff8800" and "abc" are replaced by "FF8800" and "AABBCC",
    // and a refused entry by the kept text. Only then is the shown text kept for the next refusal.
    if (shown != typed)
        setText(shown);
    FKept->SetKept(shown);
    switch (e.Verdict) {
    case THexEntryVerdict::AsTyped:
        break;
    case THexEntryVerdict::Read:
        TFieldNote::Show(this, FormatMsg(msgColorHexEntryRead, {typed.trimmed(), e.Digits}));
        break;
    case THexEntryVerdict::NotColor:
        // A long paste is named by its start only.
        TFieldNote::Show(this, FormatMsg(msgColorHexEntryNotColor,
                                         {typed.size() > 24 ? typed.left(24) + QStringLiteral("...") : typed}));
        break;
    case THexEntryVerdict::Empty:
        TFieldNote::Show(this, MessageTable[msgColorHexEntryEmpty]);
        break;
    }
    // False means the entry was refused or empty; both callers then report no colour.
    return !e.Digits.isEmpty();
}

void TColorEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (Commit() && OnColorChanged)
            OnColorChanged(this, Color(), -1, false);
        return;
    }
    // The line edit has to handle the key first, or Color() would read the text without the new
    // character. Typing "ff8" previews FFFF88.
    QLineEdit::keyPressEvent(event);
    if (OnTestColorChanged)
        OnTestColorChanged(this, Color(), -1, false);
}

void TColorEdit::focusInEvent(QFocusEvent *event)
{
    FIsEditting = true;
    QLineEdit::focusInEvent(event);
}

void TColorEdit::focusOutEvent(QFocusEvent *event)
{
    FIsEditting = false;
    QLineEdit::focusOutEvent(event);
    if (Commit() && OnColorChanged)
        OnColorChanged(this, Color(), -1, false);
}

// ---- TAlphaEdit ------------------------------------------------------------------

TAlphaEdit::TAlphaEdit(QWidget *AParent) : QLineEdit(AParent), FKept(new TShownTextKeeper(this))
{
    // No key filter and no length: "5000" is held to 100 when committed, never
    // cut to "500" on the way, and a text that is no number is refused aloud.
}

float TAlphaEdit::ParseAlpha()
{
    const QString t = CommitWholeNumberText(this, 0, 100, FKept->Kept());
    if (t != text())
        setText(t);
    FKept->SetKept(t);
    // Passed on as a copy, because ParseAlphaText may rewrite its argument. The number then
    // becomes a fraction: "50" returns 0.5.
    QString shown = t;
    return static_cast<float>(ParseAlphaText(shown)) / 100.0f;
}

void TAlphaEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const float v = ParseAlpha();
        if (OnAlphaTextChanged)
            OnAlphaTextChanged(this, v);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TAlphaEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    const float v = ParseAlpha();
    if (OnAlphaTextChanged)
        OnAlphaTextChanged(this, v);
}

// ---- TAlphaWorker ------------------------------------------------------------------

TAlphaWorker::TAlphaWorker(QWidget *AParent) : QWidget(AParent)
{
    resize(120, 22);
    FAlphaEdit = new TAlphaEdit(this);
    FAlphaEdit->setText(QStringLiteral("100"));
    FTrackBar = new QSlider(Qt::Horizontal, this);
    FTrackBar->setRange(0, 100);
    FTrackBar->setSingleStep(1);
    FTrackBar->setValue(100);
    // With tracking off, valueChanged comes once when a drag ends, while sliderMoved comes during
    // it. That split is what separates OnChanging from OnChanged.
    FTrackBar->setTracking(false);
    FTrackBar->setFocusPolicy(Qt::NoFocus);
    connect(FTrackBar, &QSlider::sliderMoved, this, [this](int v) { SliderMoved(v, false); });
    connect(FTrackBar, &QSlider::valueChanged, this, [this](int v) { SliderMoved(v, true); });
    FAlphaEdit->OnAlphaTextChanged = [this](QObject *, float x) {
        // Without the blocker setValue could emit valueChanged, run SliderMoved and report the
        // change a second time.
        const QSignalBlocker block(FTrackBar);
        FTrackBar->setValue(static_cast<int>(std::nearbyint(x * 100)));
        if (OnChanged)
            OnChanged(this, x);
    };
}

float TAlphaWorker::Value() const
{
    return static_cast<float>(FTrackBar->value()) / 100.0f;
}

void TAlphaWorker::SetValue(float v)
{
    // Whole percents are the finest step: an opacity of 128 / 255 is 50.2 percent and shows as 50.
    const int percent = static_cast<int>(std::nearbyint(static_cast<double>(v) * 100));
    FAlphaEdit->setText(QString::number(percent));
    const QSignalBlocker block(FTrackBar);
    FTrackBar->setValue(percent);
}

void TAlphaWorker::SliderMoved(int AValue, bool ACommitted)
{
    FAlphaEdit->setText(FloatToStrInv(static_cast<float>(AValue)));
    const float v = FAlphaEdit->Value();
    if (ACommitted) {
        if (OnChanged)
            OnChanged(this, v);
    } else if (OnChanging) {
        OnChanging(this, v);
    }
}

void TAlphaWorker::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FAlphaEdit->setGeometry(0, 0, 32, height());
    FTrackBar->setGeometry(34, 2, std::max(0, width() - 34), height() - 2);
}

// ---- TAngleEdit ------------------------------------------------------------------

TAngleEdit::TAngleEdit(QWidget *AParent) : QLineEdit(AParent)
{
    setText(QStringLiteral("0"));
    FKept = new TShownTextKeeper(this);
}

void TAngleEdit::Normalize()
{
    const QString t = CommitWholeNumberText(this, 0, 360, FKept->Kept());
    if (t != text())
        setText(t);
    FKept->SetKept(t);
}

int TAngleEdit::Value() const
{
    bool ok = false;
    const int v = text().toInt(&ok);
    return ok ? v : 0;
}

void TAngleEdit::Apply()
{
    // Normalised first, so that Value() reads the corrected text and not the typed one.
    Normalize();
    if (OnAngleTextChanged)
        OnAngleTextChanged(this, Value());
}

void TAngleEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Apply();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TAngleEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    Apply();
}

// ---- TControlPoint ------------------------------------------------------------------

namespace {
const QColor PointNormal(0xB9, 0xB9, 0xB9);
const QColor PointHovered(0x80, 0x80, 0x80);
const QColor PointSelected(0x60, 0x60, 0x60);
} // namespace

TControlPoint::TControlPoint(TGradientTracker *ATracker, bool AIsStartPoint)
    : QWidget(ATracker), FTracker(ATracker), FIsStartPoint(AIsStartPoint), FFill(PointNormal)
{
    resize(10, 14);
}

void TControlPoint::SetSelected(bool v)
{
    // Ends the mutual calls: selecting one handle makes the tracker deselect the other, and
    // deselecting does not call the tracker. Clicking a handle already selected thus reports
    // nothing.
    if (v == FSelected)
        return;
    FSelected = v;
    FFill = v ? PointSelected : PointNormal;
    update();
    if (v && FTracker)
        FTracker->PointSelected(this);
}

void TControlPoint::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // "M 0,4 4.5,0 9,4 9,13 0,13 Z" stretched to the handle's size.
    const double sx = width() / 9.0, sy = height() / 13.0;
    QPainterPath path;
    path.moveTo(0 * sx, 4 * sy);
    path.lineTo(4.5 * sx, 0);
    path.lineTo(9 * sx, 4 * sy);
    path.lineTo(9 * sx, 13 * sy);
    path.lineTo(0, 13 * sy);
    path.closeSubpath();
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1));
    p.setBrush(FFill);
    // Shifts by half a pixel and shrinks by one so that the outline fits: in a width of 10 the
    // shape runs from 0.45 to 9.45.
    p.drawPath(path.translated(0.5, 0.5) * QTransform::fromScale((width() - 1.0) / width(), (height() - 1.0) / height()));
}

void TControlPoint::enterEvent(QEnterEvent *event)
{
    if (!FSelected) {
        FFill = PointHovered;
        update();
    }
    QWidget::enterEvent(event);
}

void TControlPoint::leaveEvent(QEvent *event)
{
    if (!FSelected) {
        FFill = PointNormal;
        update();
    }
    QWidget::leaveEvent(event);
}

void TControlPoint::mousePressEvent(QMouseEvent *event)
{
    SetSelected(true);
    event->accept();
}

// ---- TGradientTracker -----------------------------------------------------------------

// Qt clips children to their parent, and the handles hang half a handle over
// the bar's ends: the tracker reaches 5 pixels further on each side instead.
namespace {
constexpr int HandleOverhang = 5;
}

TGradientTracker::TGradientTracker(QWidget *AParent) : QWidget(AParent)
{
    resize(100, 36);
    FColorBox = new TVaskColorBox(this);
    FStartPoint = new TControlPoint(this, true);
    FStopPoint = new TControlPoint(this, false);
}

void TGradientTracker::ArrangePoints()
{
    // For a width of 206 the bar is 196 wide, from x = 5 to 201. The 10 pixel handles start at 0
    // and 196, so each is centred on its end of the bar.
    const int barW = std::max(0, width() - 2 * HandleOverhang);
    FColorBox->setGeometry(HandleOverhang, 0, barW, 22);
    FStartPoint->move(HandleOverhang - FStartPoint->width() / 2, 22);
    FStopPoint->move(HandleOverhang + barW - FStopPoint->width() / 2, 22);
}

void TGradientTracker::PointSelected(TControlPoint *APoint)
{
    // The other handle is cleared before the callback, so a listener that asks which point is
    // selected finds just one.
    for (TControlPoint *p : {FStartPoint, FStopPoint})
        if (p != APoint)
            p->SetSelected(false);
    if (OnSelectChanged)
        OnSelectChanged(this);
}

void TGradientTracker::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ArrangePoints();
}

// ---- TGradientWorker ------------------------------------------------------------------

TGradientWorker::TGradientWorker(QWidget *AParent) : QWidget(AParent)
{
    resize(262, 36);
    FAnlgeIcon = new QLabel(this);
    FAnlgeIcon->setPixmap(ColorBoxIcon(QStringLiteral("color_box_angle")));
    FAnlgeIcon->setAlignment(Qt::AlignCenter);
    FAnlgeEdit = new TAngleEdit(this);
    FGradientTracker = new TGradientTracker(this);
    FGradientTracker->OnSelectChanged = [this](QObject *) {
        if (OnSelectChanged)
            OnSelectChanged(this);
    };
    FAnlgeEdit->OnAngleTextChanged = [this](QObject *, int angle) {
        FGradient.Angle = angle;
        if (OnAngleChanged)
            OnAngleChanged(this);
    };
    // Selects a handle from the start so that colours have a point to go to. OnSelectChanged is
    // still empty here, so nobody is told.
    FGradientTracker->StartPoint()->SetSelected(true);
}

bool TGradientWorker::IsStartPointSelected() const
{
    return FGradientTracker->StartPoint()->Selected();
}

void TGradientWorker::SetIsStartPointSelected(bool v)
{
    FGradientTracker->StartPoint()->SetSelected(v);
}

bool TGradientWorker::IsStopPointSelected() const
{
    return FGradientTracker->StopPoint()->Selected();
}

void TGradientWorker::SetGradient(const TFillGradient &AValue)
{
    FGradient = AValue;
    FGradientTracker->ColorBox()->SetGradient(AValue);
    // Setting the text from code does not run OnAngleTextChanged, which Apply calls on Enter or
    // lost focus, so a new gradient does not report an angle change.
    FAnlgeEdit->setText(QString::number(AValue.Angle));
}

quint32 TGradientWorker::GradientColor() const
{
    return IsStopPointSelected() ? FGradient.Color1 : FGradient.Color;
}

void TGradientWorker::SetGradientColor(quint32 AValue)
{
    // Goes through SetGradient with a changed copy so that the colour box receives the new
    // gradient along with the stored value.
    TFillGradient g = FGradient;
    if (IsStartPointSelected())
        g.Color = AValue;
    else
        g.Color1 = AValue;
    SetGradient(g);
}

void TGradientWorker::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    FAnlgeEdit->setGeometry(w - 40, 0, 40, height() - 14);
    FAnlgeIcon->setGeometry(w - 60, 0, 20, height() - 16);
    // Widened by the overhang on both sides so that the bar itself begins at 6: at a width of 262
    // the tracker spans 1 to 207 and its bar 6 to 202.
    FGradientTracker->setGeometry(6 - HandleOverhang, 0, std::max(0, w - 60 - 6) + 2 * HandleOverhang, height());
}

// ---- TAdvColorPanel ------------------------------------------------------------------

/** The saturation (across) and luminance (down, light at the top) square of one hue. */
class TColorQuad : public QWidget
{
public:
    explicit TColorQuad(TAdvColorPanel *APanel) : QWidget(APanel), FPanel(APanel) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        const int w = width(), h = height();
        // Converting every pixel is the costly part, so the square is recomputed only for a new
        // size or hue; a moved marker reuses the stored image.
        if (FCache.size() != QSize(w, h) || FCacheHue != FPanel->FHue) {
            FCache = QImage(w, h, QImage::Format_RGB32);
            for (int y = 0; y < h; ++y) {
                auto *line = reinterpret_cast<QRgb *>(FCache.scanLine(y));
                // Luminance falls from 1 in the top row to 0 in the bottom one: with 127 rows, row
                // 63 gives 0.5. The maximum with 1 avoids a division by zero for a single row.
                const float l = 1.0f - static_cast<float>(y) / std::max(1, h - 1);
                for (int x = 0; x < w; ++x)
                    line[x] = QColor::fromHslF(FPanel->FHue, static_cast<float>(x) / std::max(1, w - 1), l).rgb();
            }
            FCacheHue = FPanel->FHue;
        }
        QPainter p(this);
        p.drawImage(0, 0, FCache);
        const QPointF m(FPanel->FSat * (w - 1), (1 - FPanel->FLum) * (h - 1));
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(FPanel->FLum > 0.5f ? Qt::black : Qt::white, 1));
        p.drawEllipse(m, 4, 4);
    }
    void mousePressEvent(QMouseEvent *event) override { Track(event->position()); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (event->buttons() & Qt::LeftButton)
            Track(event->position());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        Track(event->position());
        // Dragging in the square changes the colour without a callback; the release reports it,
        // with true, where the hue bar passes false.
        if (FPanel->OnChanged)
            FPanel->OnChanged(FPanel, true);
    }

private:
    void Track(QPointF APos)
    {
        // A held button keeps mouse events coming from outside the square, where positions are
        // negative or too large, so both values are clamped to 0 to 1.
        FPanel->FSat = static_cast<float>(std::clamp(APos.x() / std::max(1, width() - 1), 0.0, 1.0));
        FPanel->FLum = static_cast<float>(1.0 - std::clamp(APos.y() / std::max(1, height() - 1), 0.0, 1.0));
        // Without this Color() would go on returning the colour last set from code instead of the
        // dragged one.
        FPanel->FExact.reset();
        update();
    }
    TAdvColorPanel *FPanel;
    QImage FCache;
    float FCacheHue = -1;
};

TAdvColorPanel::TAdvColorPanel(QWidget *AParent) : QWidget(AParent)
{
    resize(260, 128);
    FQuad = new TColorQuad(this);
    FQuad->setGeometry(0, 0, 230, 127);
    FHueTrack = new QSlider(Qt::Vertical, this);
    FHueTrack->setRange(0, 359);
    // With tracking off the slider's value is updated at the end of a drag, so the live hue is
    // taken from sliderMoved.
    FHueTrack->setTracking(false);
    FHueTrack->setFocusPolicy(Qt::NoFocus);
    FHueTrack->setGeometry(242, 0, 16, 128);
    connect(FHueTrack, &QSlider::sliderMoved, this, [this](int v) {
        FHue = static_cast<float>(v) / 360.0f;
        FExact.reset();
        FQuad->update();
        if (OnChanging)
            OnChanging(this);
    });
    connect(FHueTrack, &QSlider::sliderReleased, this, [this] {
        if (OnChanged)
            OnChanged(this, false);
    });
}

quint32 TAdvColorPanel::Color() const
{
    // The colour last written stays exact until the user moves the square or
    // the bar: a round trip through hue, saturation and luminance may shift it.
    if (FExact)
        return *FExact;
    QColor c = QColor::fromHslF(FHue, FSat, FLum, FAlpha);
    return c.rgba();
}

void TAdvColorPanel::SetColor(quint32 AValue)
{
    // Stops loops between parts that set each other's colour, since an unchanged value returns
    // before OnChanging.
    if (AValue == Color())
        return;
    const QColor c = QColor::fromRgba(AValue);
    float h = c.hslHueF();
    if (h < 0)
        h = FHue; // a grey has no hue: the bar stays where it is
    FHue = h;
    FSat = c.hslSaturationF();
    FLum = c.lightnessF();
    FAlpha = static_cast<float>((AValue >> 24) & 0xFF) / 255.0f;
    // Set before the callback, because a listener calling Color() must get this exact value.
    FExact = AValue;
    {
        const QSignalBlocker block(FHueTrack);
        // The bar ends at 359 and hue is a circle: a hue of 0.999 rounds to 360 and becomes 0.
        FHueTrack->setValue(static_cast<int>(std::nearbyint(FHue * 360)) % 360);
    }
    FQuad->update();
    if (OnChanging)
        OnChanging(this);
}
