/*
 * Takes numbers typed or set in two fields, a line edit and an editable combo box, and holds them
 * to a type and a range. Both fields pass their text to a shared core; the core has the model
 * parse it, clamp it and fall back when it is no number, and returns the text to show. Taking the
 * focus stores the field's normalised text as the old text, so that step has to come before a
 * commit that may need the fallback. Text set from code is verified too, but then filtered by
 * character and recorded as committed, so it does not fire OnChange.
 */
#include "VaskNumbers.h"

#include "UEntryLimits.h"

#include <foundation/UMessageTable.h>
#include <foundation/ZvValueForms.h>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QValidator>
#include <QWheelEvent>

#include <limits>

namespace {

std::optional<int> TryInt(const QString &AText)
{
    // StrToIntDef has no "failed" answer of its own: ask with two defaults.
    const int a = StrToIntDef(AText, 0);
    // A nonzero answer was parsed; a zero is real only if the second default, 1, does not come
    // back. "0" gives 0 twice, "abc" gives 0 and then 1, so it has no value.
    if (a != 0 || StrToIntDef(AText, 1) == 0)
        return a;
    return std::nullopt;
}

std::optional<float> TryFloat(const QString &AText)
{
    return AsFiniteSingle(TryStrToFloatInv(AText));
}

QString FilterText(const QString &AText, const QString &AChars, int AMaxLength)
{
    QString out;
    for (QChar c : AText)
        if (AChars.contains(c))
            out += c;
    // The cut comes after the filter, so dropped characters use up no length: "1a2b3" with digits
    // kept and a length of 3 gives "123".
    return out.left(AMaxLength);
}

/** Only digits after an optional sign: a whole number, however long. */
bool AllDigits(const QString &AText)
{
    const qsizetype from = AText.startsWith(QLatin1Char('-')) || AText.startsWith(QLatin1Char('+')) ? 1 : 0;
    // An empty text or a lone sign holds no digit: "-" has size 1 and from is 1.
    if (AText.size() <= from)
        return false;
    for (qsizetype i = from; i < AText.size(); ++i)
        if (AText.at(i) < QLatin1Char('0') || AText.at(i) > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

// ---- TNumberModel ------------------------------------------------------------

int TNumberModel::Value() const
{
    if (auto v = TryInt(FText))
        return *v;
    if (auto v = TryInt(FOldText))
        return *v;
    return FDefaultValue;
}

float TNumberModel::FloatValue() const
{
    if (auto v = TryFloat(FText))
        return *v;
    if (auto v = TryFloat(FOldText))
        return *v;
    return static_cast<float>(FDefaultValue);
}

QString TNumberModel::NormalizeText(const QString &AText) const
{
    if (FNumberType == TNumValueType::Integer)
        return QString::number(TryInt(AText).value_or(0));
    return FloatToStrInv(TryFloat(AText).value_or(0.0f));
}

void TNumberModel::Verify(const QString &AText)
{
    bool valid = true;
    // When an empty entry is allowed, FText and FOldText stay as they were, so Value still answers
    // with the number verified before.
    if (!AText.isEmpty()) {
        if (FOldText.isEmpty()) {
            FOldText = QString::number(FDefaultValue);
            valid = false;
        }
        // Equal or reversed limits switch the range off. A new model has 0 and 0 and so clamps
        // nothing until both limits are set.
        const bool clamp = FMinValue < FMaxValue;
        if (FNumberType == TNumValueType::Integer) {
            // With a range of 0 to 100, "250" is stored as "100"; "99999999999" does not fit an
            // int, becomes the largest int and then 100 as well.
            auto v = TryInt(AText);
            // A whole number too long for an int lies beyond the end of its sign:
            // it is held to the range like any number outside it.
            if (!v && AllDigits(AText))
                v = AText.startsWith(QLatin1Char('-')) ? std::numeric_limits<int>::min()
                                                       : std::numeric_limits<int>::max();
            // What is still no number, such as "abc", takes the old text's number, then the
            // default. Either one passes the clamp below too, so an old value from a wider range
            // is brought inside.
            if (!v)
                v = TryInt(FOldText);
            int x = v.value_or(FDefaultValue);
            if (clamp && x < FMinValue) {
                x = FMinValue;
                valid = false;
            } else if (clamp && x > FMaxValue) {
                x = FMaxValue;
                valid = false;
            }
            // The text is written anew from the number, so "+7" becomes "7". Validate then sees a
            // difference from the entry and hands back this form.
            FText = QString::number(x);
        } else {
            auto v = TryFloat(AText);
            if (!v)
                v = TryFloat(FOldText);
            float x = v.value_or(static_cast<float>(FDefaultValue));
            if (clamp && x < FMinValue) {
                x = static_cast<float>(FMinValue);
                valid = false;
            } else if (clamp && x > FMaxValue) {
                x = static_cast<float>(FMaxValue);
                valid = false;
            }
            FText = FloatToStrInv(x);
        }
        // A clamped number is not remembered here; Commit stores what the field shows as the old
        // text itself.
        if (valid)
            FOldText = FText;
    } else if (!FIsAllowEmpty) {
        FText = QString::number(FDefaultValue);
        valid = false;
    }
    // Fired last, so a handler finds the finished Text and OldText in the model.
    if (OnVerify)
        OnVerify(this, valid);
}

// ---- TNumberEditCore -------------------------------------------------------

QString TNumberEditCore::Validate(const QString &AText)
{
    Model.Verify(AText);
    // An allowed empty entry has to stay empty: Verify left the previous number in the model's
    // text, and returning that would undo the clearing.
    if (AText != Model.Text() && Model.IsAutoCorrect() && (!Model.IsAllowEmpty() || !AText.isEmpty()))
        return Model.Text();
    return AText;
}

QString TNumberEditCore::Commit(const QString &AText)
{
    const QString shown = Validate(AText);
    // The field keeps every key typed; what it did with an entry it did not take
    // as typed is said at the field.
    if (shown != AText)
        TFieldNote::Show(qobject_cast<QWidget *>(FOwner), CorrectionMessage(AText, shown));
    // What the field shows is what a later entry that is no number returns to, as
    // after entering the field: a value held to the range counts too.
    if (!shown.isEmpty())
        Model.SetOldText(Model.NormalizeText(shown));
    // The shown text is compared, not the typed one: after "100", an entry of "250" held to 100
    // shows "100" again and fires nothing. FCommitted is set before the call, so a handler that
    // commits the same text again is not called twice.
    if (shown != FCommitted) {
        FCommitted = shown;
        if (OnChange)
            OnChange(FOwner);
    }
    return shown;
}

QString TNumberEditCore::CorrectionMessage(const QString &ATyped, const QString &AShown) const
{
    const QString typed = ATyped.trimmed();
    if (typed.isEmpty())
        return FormatMsg(msgNumberEntryEmptyDefault, {AShown});
    const bool whole = Model.NumberType() == TNumValueType::Integer;
    // A whole number too long for an int stands as an infinity here. No shown int equals it, so it
    // ends in the out-of-range message.
    std::optional<double> value;
    if (whole && TryInt(typed))
        value = *TryInt(typed);
    else if (whole && AllDigits(typed))
        value = typed.startsWith(QLatin1Char('-')) ? -std::numeric_limits<double>::infinity()
                                                   : std::numeric_limits<double>::infinity();
    else if (!whole && TryFloat(typed))
        value = *TryFloat(typed);
    if (!value)
        return NumberEntryMessage(TNumberEntryVerdict::NotNumber, typed, QString(), QString(), AShown);
    const std::optional<double> shown = whole ? std::optional<double>(TryInt(AShown)) : std::optional<double>(TryFloat(AShown));
    if (shown && *shown == *value)
        return QString(); // the same number written another way ("+7", "1.50")
    return NumberEntryMessage(TNumberEntryVerdict::OutOfRange, typed, QString::number(Model.MinValue()),
                              QString::number(Model.MaxValue()), AShown);
}

QString TNumberEditCore::TextToSet(const QString &ACurrent, const QString &ANew)
{
    // Verified first, so the model and OnVerify get the new text even when ANew is what goes back
    // to the field.
    Model.Verify(ANew);
    if (ACurrent != Model.Text() && Model.IsAutoCorrect() && Model.IsAllowEmpty() && !ACurrent.isEmpty())
        return Model.Text();
    return ANew;
}

void TNumberEditCore::Enter(const QString &ACurrent)
{
    // A field that holds no number remembers "0", so a bad entry after this returns to 0 and not
    // to DefaultValue.
    Model.SetOldText(Model.NormalizeText(ACurrent));
    if (!AcceptExit && FParked) {
        OnChange = std::move(FOldOnChange);
        FOldOnChange = nullptr;
        FParked = false;
    }
}

void TNumberEditCore::BeforeExit()
{
    if (AcceptExit)
        return;
    // The flag keeps a second exit without an Enter between them from overwriting the parked
    // handler with the emptied OnChange.
    if (!FParked) {
        FOldOnChange = std::move(OnChange);
        FParked = true;
    }
    OnChange = nullptr;
}

// ---- TNumberEdit -------------------------------------------------------------

TNumberEdit::TNumberEdit(QWidget *AParent) : QLineEdit(AParent), TNumberFieldSettings(this)
{
    SetNumberType(TNumValueType::Integer);
    SetMinValue(0);
    SetMaxValue(100);
}

void TNumberEdit::SetNumberType(TNumValueType v)
{
    FCore.Model.SetNumberType(v);
    // Whole numbers keep the minus whatever the range; decimals keep it only if MinValue is
    // already negative, so the minimum goes first.
    if (v == TNumValueType::Integer)
        FFilterChar = QStringLiteral("-0123456789");
    else
        FFilterChar = MinValue() < 0 ? QStringLiteral("-.0123456789") : QStringLiteral(".0123456789");
}

void TNumberEdit::SetText(const QString &AText)
{
    const QString t = FCore.TextToSet(text(), AText);
    const QString stored = FilterText(t, FFilterChar, maxLength());
    setText(stored);
    FCore.SetCommitted(stored);
}

void TNumberEdit::CommitEntry()
{
    const QString shown = FCore.Commit(text());
    // Written only when it differs, because setText moves the cursor to the end and clears the
    // undo history.
    if (shown != text())
        setText(shown);
}

void TNumberEdit::keyPressEvent(QKeyEvent *event)
{
    // Committed before the base class sees the key, so slots on returnPressed find the corrected
    // text.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        CommitEntry();
    QLineEdit::keyPressEvent(event);
}

void TNumberEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    selectAll();
    FCore.Enter(text());
}

void TNumberEdit::focusOutEvent(QFocusEvent *event)
{
    // Must come before CommitEntry: when exits are not accepted it empties OnChange, so the commit
    // corrects the text without notifying.
    FCore.BeforeExit();
    CommitEntry();
    QLineEdit::focusOutEvent(event);
    deselect();
}

// ---- TNumberComboEdit ------------------------------------------------------------

TNumberComboEdit::TNumberComboEdit(QWidget *AParent) : QComboBox(AParent), TNumberFieldSettings(this)
{
    // Being editable is what gives the box its lineEdit(), which SetText and the focus handlers
    // use without a check.
    setEditable(true);
    // Otherwise Enter would add the typed number to the presets.
    setInsertPolicy(QComboBox::NoInsert);
    SetNumberType(TNumValueType::Integer);
    SetMinValue(0);
    SetMaxValue(100);
}

void TNumberComboEdit::SetNumberType(TNumValueType v)
{
    FCore.Model.SetNumberType(v);
    // Read once, now: after a later SetMinValue(-10) the type has to be set again before SetText
    // keeps a minus.
    const bool minus = MinValue() < 0;
    if (v == TNumValueType::Integer)
        FFilterChar = minus ? QStringLiteral("-0123456789") : QStringLiteral("0123456789");
    else
        FFilterChar = minus ? QStringLiteral("-.0123456789") : QStringLiteral(".0123456789");
}

void TNumberComboEdit::SetText(const QString &AText)
{
    const QString t = FCore.TextToSet(currentText(), AText);
    const QString stored = FilterText(t, FFilterChar, lineEdit()->maxLength());
    setEditText(stored);
    FCore.SetCommitted(stored);
}

void TNumberComboEdit::CommitEntry()
{
    const QString shown = FCore.Commit(currentText());
    if (shown != currentText())
        setEditText(shown);
}

void TNumberComboEdit::hidePopup()
{
    QComboBox::hidePopup();
    // Closing the list without a pick commits as well; a text equal to the last commit fires no
    // OnChange.
    CommitEntry();
}

void TNumberComboEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        CommitEntry();
    QComboBox::keyPressEvent(event);
}

void TNumberComboEdit::wheelEvent(QWheelEvent *event)
{
    // Turning the wheel up moves to the next preset, and the ends hold instead of wrapping. In an
    // empty list the second check gives -1, which is no selection.
    int index = currentIndex() + (event->angleDelta().y() < 0 ? -1 : 1);
    if (index < 0)
        index = 0;
    if (index > count() - 1)
        index = count() - 1;
    setCurrentIndex(index);
    event->accept();
}

void TNumberComboEdit::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    lineEdit()->selectAll();
    FCore.Enter(currentText());
}

void TNumberComboEdit::focusOutEvent(QFocusEvent *event)
{
    FCore.BeforeExit();
    CommitEntry();
    QComboBox::focusOutEvent(event);
    lineEdit()->deselect();
}
