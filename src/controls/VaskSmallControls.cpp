/*
 * Qt widgets for property panels and dialogs: two spin boxes, a line, a percentage bar and an icon
 * button. The spin boxes let unfinished text stand while it is typed and settle it in fixup, with
 * FEntry supplying the value a refused entry returns to. The bar works out its width and text in
 * UpdateBar, so painting only draws cached results. The button paints its background and picture
 * itself but leaves the caption to a child label, which LayoutParts places beside the icon space;
 * its fades write the colour that paintEvent reads.
 */
#include "VaskSmallControls.h"


#include <foundation/ZvArgb.h>

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {

/** The percentage as the bar shows it: up to two decimals only when there is a
 *  fraction, no leading zero before the point ("#.##"), "0" for nothing. */
QString PercentText(double p)
{
    // Traced: 12.5 becomes "12.50" and then "12.5%", 0.25 becomes ".25%", and 0.001 is rounded to
    // "0.00" and ends as "0%".
    QString s;
    if (p - std::trunc(p) != 0) {
        s = QString::number(p, 'f', 2);
        // The decimal point stops this loop, so 99.999, printed as "100.00", keeps the zeros of
        // its whole part.
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
        if (s.startsWith(QStringLiteral("0.")))
            s.remove(0, 1);
        else if (s.startsWith(QStringLiteral("-0.")))
            s.remove(1, 1);
    } else {
        s = QString::number(qint64(p));
        if (s == QStringLiteral("0"))
            s.clear();
    }
    s = s.trimmed();
    if (s.isEmpty())
        s = QStringLiteral("0");
    return s + QLatin1Char('%');
}

} // namespace

// ---- TVaskSpinBox --------------------------------------------------------------

namespace {

/** What both spin boxes hand the shared fixup. AKept: the value a refused entry returns to. */
TSpinEntryFacts SpinFacts(const QAbstractSpinBox &ABox, double AMin, double AMax, int ADecimals, double AKept,
                          std::function<QString(double)> AFormat)
{
    TSpinEntryFacts f;
    f.Min = AMin;
    f.Max = AMax;
    f.Decimals = ADecimals;
    // Read by property name because QAbstractSpinBox has no prefix() or suffix(); QSpinBox and
    // QDoubleSpinBox each declare their own.
    f.Prefix = ABox.property("prefix").toString();
    f.Suffix = ABox.property("suffix").toString();
    const QString point = ABox.locale().decimalPoint();
    f.DecimalPoint = point.size() == 1 ? point.at(0) : QLatin1Char('.');
    f.Format = std::move(AFormat);
    const QString special = ABox.specialValueText();
    // Must call f.Format, as AFormat has been moved from by now. Like Qt itself, the box shows the
    // special text in place of the number at its minimum.
    f.Shown = AKept == AMin && !special.isEmpty() ? special : f.Prefix + f.Format(AKept) + f.Suffix;
    return f;
}

} // namespace

TVaskSpinBox::TVaskSpinBox(QWidget *AParent) : QDoubleSpinBox(AParent)
{
    // The callback reads value() when it is called, not at construction.
    FEntry.Watch(lineEdit(), [this] { return double(value()); });
}

QValidator::State TVaskSpinBox::validate(QString &AText, int &APos) const
{
    const QValidator::State s = QDoubleSpinBox::validate(AText, APos);
    // Invalid would make the line edit drop the key. Intermediate keeps the text and still makes
    // Qt call fixup when the entry is committed.
    return s == QValidator::Invalid ? QValidator::Intermediate : s;
}

void TVaskSpinBox::fixup(QString &AText) const
{
    const double kept = FEntry.Kept(minimum(), maximum(), value());
    // Qt declares fixup const, hence the cast to hand over the box itself. Qt validates the text
    // left in AText again before it takes a value from it.
    AText = SpinEntryFixup(const_cast<TVaskSpinBox *>(this), AText,
                           SpinFacts(*this, minimum(), maximum(), decimals(), kept,
                                     [this](double v) { return textFromValue(v); }));
}

void TVaskSpinBox::focusOutEvent(QFocusEvent *AEvent)
{
    // The base class commits the pending text here, which can call fixup and so read FEntry. End
    // must therefore come after it; the Enter key and the whole-number box follow the same order.
    QDoubleSpinBox::focusOutEvent(AEvent);
    FEntry.End();
}

void TVaskSpinBox::keyPressEvent(QKeyEvent *AEvent)
{
    QDoubleSpinBox::keyPressEvent(AEvent);
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter)
        FEntry.End();
}

TVaskIntSpinBox::TVaskIntSpinBox(QWidget *AParent) : QSpinBox(AParent)
{
    FEntry.Watch(lineEdit(), [this] { return double(value()); });
}

QValidator::State TVaskIntSpinBox::validate(QString &AText, int &APos) const
{
    const QValidator::State s = QSpinBox::validate(AText, APos);
    return s == QValidator::Invalid ? QValidator::Intermediate : s;
}

void TVaskIntSpinBox::fixup(QString &AText) const
{
    const double kept = FEntry.Kept(minimum(), maximum(), value());
    // The shared code works in doubles, so the formatter rounds back to a whole number: 7.0 is
    // shown as "7", without decimals.
    AText = SpinEntryFixup(const_cast<TVaskIntSpinBox *>(this), AText,
                           SpinFacts(*this, minimum(), maximum(), 0, kept,
                                     [this](double v) { return textFromValue(int(std::lround(v))); }));
}

void TVaskIntSpinBox::focusOutEvent(QFocusEvent *AEvent)
{
    QSpinBox::focusOutEvent(AEvent);
    FEntry.End();
}

void TVaskIntSpinBox::keyPressEvent(QKeyEvent *AEvent)
{
    QSpinBox::keyPressEvent(AEvent);
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter)
        FEntry.End();
}

void TVaskSpinBox::SetValue(float AValue)
{
    // setValue clamps and rounds, so the result is read back: with a maximum of 10, SetValue(12)
    // stores 10 as the previous value too.
    setValue(AValue);
    SetPreValue(float(value()));
}

void TVaskSpinBox::SetPreValue(float AValue)
{
    FPrevValue = AValue;
    for (float &v : FPrevList)
        v = AValue;
}

// ---- TVaskLine -----------------------------------------------------------------

void TVaskLine::SetLineType(TLineType Value)
{
    if (Value == FLineType)
        return;
    FLineType = Value;
    update();
}

QLineF TVaskLine::LinePoints() const
{
    const double half = Stroke.widthF() / 2;
    // Inset by half the pen so the stroke is not cut off at the edge: a 1-pixel Top line in a 10
    // by 10 widget runs from (0.5, 0.5) to (9.5, 0.5).
    const QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
    switch (FLineType) {
    case Top: return QLineF(r.topLeft(), QPointF(r.right(), r.top()));
    case Left: return QLineF(r.topLeft(), QPointF(r.left(), r.bottom()));
    default: return QLineF(r.topLeft(), r.bottomRight());
    }
}

void TVaskLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(Stroke);
    p.drawLine(LinePoints());
}

// ---- TVaskProgressBar ----------------------------------------------------------

TVaskProgressBar::TVaskProgressBar(QWidget *parent) : QWidget(parent)
{
    resize(100, 20);
    FValue = qMin(qMax(FValue, FMinValue), FMaxValue);
    // A hidden widget gets its resize event only when it is shown, so the width and text are
    // worked out here for earlier readers.
    UpdateBar();
}

void TVaskProgressBar::Changed()
{
    // The maximum is applied last and wins if the limits cross: with minimum 50 and maximum 20 the
    // value becomes 20.
    FValue = qMax(FValue, FMinValue);
    FValue = qMin(FValue, FMaxValue);
    // Runs on every call, even if the value stayed the same. The handler sees the clamped Value(),
    // while BarWidth() and ValueText() are still the previous ones.
    if (OnChange)
        OnChange(this);
    UpdateBar();
}

void TVaskProgressBar::SetValue(float AValue)
{
    FValue = AValue;
    Changed();
}

void TVaskProgressBar::SetMaxValue(float AValue)
{
    FMaxValue = AValue;
    Changed();
}

void TVaskProgressBar::SetMinValue(float AValue)
{
    FMinValue = AValue;
    Changed();
}

void TVaskProgressBar::SetBorderColor(quint32 Value)
{
    FBorderColor = Value;
    update();
}

void TVaskProgressBar::SetBorderVisible(bool Value)
{
    FBorderVisible = Value;
    update();
}

void TVaskProgressBar::SetProgressColor(quint32 Value)
{
    FProgressColor = Value;
    update();
}

void TVaskProgressBar::SetTrackColor(quint32 Value)
{
    FTrackColor = Value;
    // Any number can be a colour, including the initial 0, so a flag records whether one was
    // given.
    FTrackColorSet = true;
    update();
}

void TVaskProgressBar::SetValueColor(quint32 Value)
{
    FValueColor = Value;
    update();
}

void TVaskProgressBar::SetShowValue(bool Value)
{
    FShowValue = Value;
    update();
}

void TVaskProgressBar::UpdateBar()
{
    const int avail = width() - 2;
    double p = 0;
    if (FMaxValue > 0) {
        // The share is taken of the maximum alone; the minimum only clamps the value. At width
        // 100, 98 pixels lie inside the border, so 50 of 100 gives 49 pixels. A maximum of zero or
        // less gives an empty bar and "0%".
        FBarWidth = qMin(avail, int(std::nearbyint(double(FValue) / FMaxValue * avail)));
        p = double(FValue) / FMaxValue * 100.0;
        // Single precision, as the value is stored: 5.5 of 100 is 5.5, not 5.500000000001.
        p = double(float(p));
    } else {
        FBarWidth = 0;
    }
    FText = PercentText(p);
    update();
}

void TVaskProgressBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UpdateBar();
}

void TVaskProgressBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The track keeps a white fill until a track colour is given.
    p.fillRect(rect(), FTrackColorSet ? Argb(FTrackColor) : QColor(Qt::white));
    if (FBorderVisible) {
        p.setPen(QPen(Argb(FBorderColor), 1));
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    if (FBarWidth > 0)
        p.fillRect(QRect(1, 1, FBarWidth, height() - 2), Argb(FProgressColor));
    if (FShowValue) {
        QFont f = font();
        f.setPixelSize(12);
        p.setFont(f);
        p.setPen(Argb(FValueColor));
        p.drawText(rect(), Qt::AlignCenter, FText);
    }
}

// ---- TVaskIconButton -----------------------------------------------------------

TVaskIconButton::TVaskIconButton(QWidget *parent) : QWidget(parent)
{
    resize(80, 28);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    FLabel = new QLabel(FText, this);
    // The label covers much of the button; without this it would be the target of presses and
    // releases there.
    FLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FLabel->setAlignment(Qt::AlignCenter);
    QFont f = FLabel->font();
    f.setPixelSize(12);
    FLabel->setFont(f);
    FLabel->setStyleSheet(QStringLiteral("color:#000000;"));
    FAnimate = new QVariantAnimation(this);
    FAnimate->setDuration(100);
    connect(FAnimate, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        // Each step stores the blended colour, so an interrupted fade can go on from what is on
        // screen.
        FShownColor = v.value<QColor>().rgba();
        update();
    });
    LayoutParts();
}

void TVaskIconButton::SetText(const QString &Value)
{
    FText = Value;
    FLabel->setText(Value);
    DoAutoSize();
}

void TVaskIconButton::SetBitmap(const QImage &Value)
{
    FIcon = Value;
    // A null image removes the picture but keeps the last size, and LayoutParts still reserves the
    // icon space while FIconVisible is set.
    if (!FIcon.isNull())
        FBitmapSize = float(qMax(FIcon.width(), FIcon.height())); // stored only: the icon box keeps its size
    update();
    DoAutoSize();
}

void TVaskIconButton::SetBitmapSize(float Value)
{
    FBitmapSize = Value;
    LayoutParts();
    DoAutoSize();
}

void TVaskIconButton::SetIconVisible(bool Value)
{
    FIconVisible = Value;
    LayoutParts();
    DoAutoSize();
}

void TVaskIconButton::SetIconPosition(TVaskIconPostion Value)
{
    FIconPosition = Value;
    LayoutParts();
}

void TVaskIconButton::SetAutoSize(bool Value)
{
    FAutoSize = Value;
    DoAutoSize();
}

void TVaskIconButton::SetRadius(float Value)
{
    FRadius = Value;
    update();
}

void TVaskIconButton::SetFillColor(quint32 Value)
{
    FFillColor = Value;
    FShownColor = Value;
    update();
}

void TVaskIconButton::DoAutoSize()
{
    if (!FAutoSize)
        return;
    const QFontMetricsF fm(FLabel->font());
    // A caption 40 wide and 14 high with a 16-pixel icon gives 12 + 40 + 19 + 1 = 72 by 16 + 12 =
    // 28. The margins and the gap of 3 must match LayoutParts.
    double w = 6 + 6 + fm.horizontalAdvance(FText);
    if (FIconVisible)
        w += FBitmapSize + 3;
    w += 1;
    double h = fm.height();
    if (FIconVisible && FBitmapSize > h)
        h = FBitmapSize;
    h += 12;
    const QSize s(int(std::ceil(w)), int(std::ceil(h)));
    // resizeEvent calls this method again; the size does not depend on the current one, so the
    // second pass finds it equal and stops.
    if (s != size())
        resize(s);
}

void TVaskIconButton::LayoutParts()
{
    QRect inner = rect().adjusted(6, 6, -6, -6);
    if (FIconVisible) {
        // At the default 80 by 28 the inner area is 68 wide; the icon takes 16 + 3, leaving the
        // caption 49.
        const int box = int(FBitmapSize) + 3;
        if (FIconPosition == ipLeft)
            inner.setLeft(inner.left() + box);
        else
            inner.setRight(inner.right() - box);
    }
    FLabel->setGeometry(inner);
    update();
}

void TVaskIconButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutParts();
    DoAutoSize();
}

void TVaskIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Argb(FShownColor));
    p.drawRoundedRect(QRectF(rect()), FRadius, FRadius);
    if (FIconVisible && !FIcon.isNull()) {
        const int s = int(FBitmapSize);
        const int x = FIconPosition == ipLeft ? 6 : width() - 6 - s;
        const QRect box(x, (height() - s) / 2, s, s);
        const QSize fit = FIcon.size().scaled(box.size(), Qt::KeepAspectRatio);
        // QRect::center() rounds down for even sizes, and the added point makes up for it: a
        // 16-pixel box at 6 has its centre at 13, and 13 - 8 + 1 is 6 again.
        p.drawImage(QRect(box.center() - QPoint(fit.width() / 2, fit.height() / 2) + QPoint(1, 1), fit), FIcon);
    }
}

void TVaskIconButton::FadeTo(quint32 AColor)
{
    // Stopping first and starting from the shown colour lets a fade reverse halfway without a
    // jump.
    FAnimate->stop();
    FAnimate->setStartValue(Argb(FShownColor));
    FAnimate->setEndValue(Argb(AColor));
    FAnimate->start();
}

void TVaskIconButton::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    FadeTo(FHoverColor);
}

void TVaskIconButton::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // Pointer and focus share one colour and the latest event decides, so leaving fades back even
    // while the button has focus.
    FadeTo(FFillColor);
}

void TVaskIconButton::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    FadeTo(FHoverColor);
}

void TVaskIconButton::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    FadeTo(FFillColor);
}

bool TVaskIconButton::event(QEvent *event)
{
    // When its window is deactivated, the window drops its focused control.
    if (event->type() == QEvent::WindowDeactivate)
        if (QWidget *focused = window()->focusWidget())
            focused->clearFocus();
    return QWidget::event(event);
}

void TVaskIconButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter runs the click handler only: no modal result.
        if (OnClick)
            OnClick(this);
        // An ignored key would go on to the parent, where a QDialog answers Enter by pressing its
        // default button.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TVaskIconButton::mousePressEvent(QMouseEvent *event)
{
    // Pressing another button while the left one is held clears the flag, which cancels the click.
    FPressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TVaskIconButton::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = FPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    FPressed = false;
    if (!click)
        return;
    if (OnClick)
        OnClick(this);
    if (FModalResult != 0) {
        // The handler has run before the dialog closes. The nearest QDialog up the parent chain
        // takes the result; without one it has no effect.
        for (QWidget *w = parentWidget(); w; w = w->parentWidget())
            if (auto *dlg = qobject_cast<QDialog *>(w)) {
                dlg->done(FModalResult);
                break;
            }
    }
}
