/*
 * Keeps an editable drop-down to whole percentages within bounds. Typed text is committed on Enter
 * or when the focus leaves: CommitText limits the number and hands it to SetText, which reports
 * through DoChange if the text differs. SetValue takes the same path with reporting switched off.
 * Value reads the edit text each time, while FValue keeps the last number given to SetValue, as
 * the fallback for unreadable input.
 */
#include "UZorvPercentCombo.h"

#include "UCharSetValidator.h"

#include <foundation/HalvikSystemUtils.h>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace {

const char *const KPresets[] = {"6%",   "12%",  "16%",  "25%",  "33%",  "50%",  "66%",
                                "80%",  "100%", "125%", "150%", "200%", "300%", "400%"};

QString StripPercent(QString AText)
{
    return AText.remove(QLatin1Char('%')).trimmed();
}

/** The number a list row stands for, or AFallback when it holds none. */
int NumberOf(const QString &AItem, int AFallback)
{
    bool ok = false;
    // "25%" gives 25; a row without digits normalizes to an empty text, fails to convert and
    // yields the fallback.
    const int v = StripPercent(TPercentComboEdit::NormalizeText(AItem)).toInt(&ok);
    return ok ? v : AFallback;
}

} // namespace

TPercentComboEdit::TPercentComboEdit(QWidget *AParent) : QComboBox(AParent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Four characters are just enough for "400%", the longest preset.
    lineEdit()->setMaxLength(4);
    lineEdit()->setValidator(new TCharSetValidator(this, QStringLiteral("0123456789%")));
    // The edit receives its own mouse presses, so the box's mousePressEvent does not see them; the
    // filter does.
    lineEdit()->installEventFilter(this);
    QStringList Presets;
    for (const char *p : KPresets)
        Presets << QString::fromLatin1(p);
    // Also sets the bounds, here 6 and 400 from the first and last preset.
    SetItems(Presets);
    // A row picked from the list, or Enter in the edit, is a user's change.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) { DoChange(); });
    connect(lineEdit(), &QLineEdit::returnPressed, this, [this] { CommitText(); });
}

QString TPercentComboEdit::NormalizeText(const QString &AText)
{
    int b = 0, e = int(AText.size());
    // Codes below 33 are the space and the control characters.
    while (b < e && AText.at(b).unicode() < 33)
        ++b;
    while (e > b && AText.at(e - 1).unicode() < 33)
        --e;
    QString s = AText.mid(b, e - b);
    if (const int p = int(s.indexOf(QLatin1Char('%'))); p >= 0)
        s.truncate(p + 1);
    // "007%" becomes "7%". "0%" is left as "%", has no digit and so returns empty: zero counts as
    // no number here.
    while (s.startsWith(QLatin1Char('0')))
        s.remove(0, 1);
    QString Digits = s;
    Digits.remove(QLatin1Char('%'));
    bool AnyDigit = false;
    for (QChar c : Digits)
        AnyDigit = AnyDigit || c.isDigit();
    return AnyDigit ? s : QString();
}

int TPercentComboEdit::Limit(int AValue) const
{
    // A bound of -1 means no limit on that side. The upper bound is applied last and wins if the
    // two cross.
    if (FMinValue != -1 && AValue < FMinValue)
        AValue = FMinValue;
    if (FMaxValue != -1 && AValue > FMaxValue)
        AValue = FMaxValue;
    return AValue;
}

int TPercentComboEdit::Value() const
{
    bool ok = false;
    const int v = StripPercent(NormalizeText(Text())).toInt(&ok);
    return ok ? Limit(v) : 100;
}

void TPercentComboEdit::SetValue(int AValue)
{
    FValue = Limit(AValue);
    // The former setting is put back instead of plain true, so a caller that had switched
    // reporting off keeps it off.
    const bool Old = FAllowCauseChange;
    FAllowCauseChange = false;
    SetText(QString::number(FValue) + QLatin1Char('%'));
    FAllowCauseChange = Old;
}

QStringList TPercentComboEdit::Items() const
{
    QStringList r;
    for (int i = 0; i < count(); ++i)
        r << itemText(i);
    return r;
}

void TPercentComboEdit::SetItems(const QStringList &AItems)
{
    const QString Keep = Text();
    {
        // Refilling changes the current row and the edit text; the box stays silent meanwhile, and
        // the kept text is put back afterwards.
        const QSignalBlocker Quiet(this);
        clear();
        addItems(AItems);
        lineEdit()->setText(Keep);
    }
    if (AItems.isEmpty()) {
        FMinValue = 0;
        FMaxValue = 100;
        setMaxVisibleItems(1);
        return;
    }
    setMaxVisibleItems(int(AItems.size()));
    // The rows are not sorted or compared, so the list must run from the smallest to the largest
    // percentage.
    FMinValue = NumberOf(AItems.first(), 0);
    FMaxValue = NumberOf(AItems.last(), 100);
}

QString TPercentComboEdit::Text() const
{
    return lineEdit()->text();
}

void TPercentComboEdit::SetText(const QString &AText)
{
    // Committing an unchanged text ends here, so leaving the box without an edit reports nothing.
    if (AText == Text())
        return;
    {
        const QSignalBlocker Quiet(this);
        lineEdit()->setText(AText);
    }
    lineEdit()->setCursorPosition(0);
    lineEdit()->deselect();
    if (FAllowCauseChange)
        DoChange();
}

void TPercentComboEdit::DoChange()
{
    // One callback at most is called; OnChangeProc gets the limited number, OnChange just the
    // sender.
    if (OnChange)
        OnChange(this);
    else if (OnChangeProc)
        OnChangeProc(Value());
}

void TPercentComboEdit::CommitText()
{
    const QString Typed = StripPercent(Text());
    bool ok = false;
    // With bounds 6 and 400, "500" becomes "400%" and "3" becomes "6%". An empty text falls back
    // to FValue, which starts at 0 and is then raised to the lower bound.
    int v = Typed.isEmpty() ? FValue : Typed.toInt(&ok);
    if (!Typed.isEmpty() && !ok)
        v = FValue;
    SetText(QString::number(Limit(v)) + QLatin1Char('%'));
}

void TPercentComboEdit::SelectAllLater(int ADelayMs)
{
    // The box may be destroyed or lose the focus before the timer fires; both are checked then.
    QPointer<TPercentComboEdit> Self(this);
    CallByTimeOut(ADelayMs, [Self] {
        if (Self && Self->hasFocus())
            Self->lineEdit()->selectAll();
    });
}

void TPercentComboEdit::focusInEvent(QFocusEvent *e)
{
    QComboBox::focusInEvent(e);
    // Delayed because the click that brought the focus goes on to place the caret, which would
    // undo a selection made now.
    SelectAllLater(10);
}

void TPercentComboEdit::focusOutEvent(QFocusEvent *e)
{
    QComboBox::focusOutEvent(e);
    // The drop-down taking the focus is not leaving the box.
    if (e->reason() != Qt::PopupFocusReason)
        CommitText();
}

void TPercentComboEdit::mousePressEvent(QMouseEvent *e)
{
    QComboBox::mousePressEvent(e);
    SelectAllLater(10);
}

void TPercentComboEdit::keyReleaseEvent(QKeyEvent *e)
{
    QComboBox::keyReleaseEvent(e);
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // After Enter the box keeps the focus with its text selected, ready for the next number.
        setFocus();
        SelectAllLater(1);
    }
}

bool TPercentComboEdit::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == lineEdit() && AEvent->type() == QEvent::MouseButtonPress)
        SelectAllLater(10);
    return QComboBox::eventFilter(AWatched, AEvent);
}

void TPercentComboEdit::wheelEvent(QWheelEvent *e)
{
    QComboBox::wheelEvent(e);
    QPointer<TPercentComboEdit> Self(this);
    // Reports after the wheel step has been handled, going straight to DoChange: AllowCauseChange
    // is not consulted, and a step that leaves the row unchanged is reported too.
    CallByTimeOut(1, [Self] {
        if (Self)
            Self->DoChange();
    });
}
