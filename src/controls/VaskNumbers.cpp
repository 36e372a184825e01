#include "VaskNumbers.h"

#include "UCharSetValidator.h"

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
    if (a != 0 || StrToIntDef(AText, 1) == 0)
        return a;
    return std::nullopt;
}

std::optional<float> TryFloat(const QString &AText)
{
    const auto v = TryStrToFloatInv(AText);
    if (!v || *v > std::numeric_limits<float>::max() || *v < -std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(*v);
}

QString FilterText(const QString &AText, const QString &AChars, int AMaxLength)
{
    QString out;
    for (QChar c : AText)
        if (AChars.contains(c))
            out += c;
    return out.left(AMaxLength);
}

void SetFilter(QLineEdit *AEdit, const QString &AChars)
{
    delete AEdit->validator();
    AEdit->setValidator(new TCharSetValidator(AEdit, AChars));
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
    if (!AText.isEmpty()) {
        if (FOldText.isEmpty()) {
            FOldText = QString::number(FDefaultValue);
            valid = false;
        }
        const bool clamp = FMinValue < FMaxValue;
        if (FNumberType == TNumValueType::Integer) {
            auto v = TryInt(AText);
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
        if (valid)
            FOldText = FText;
    } else if (!FIsAllowEmpty) {
        FText = QString::number(FDefaultValue);
        valid = false;
    }
    if (OnVerify)
        OnVerify(this, valid);
}

// ---- TNumberEditCore -------------------------------------------------------

QString TNumberEditCore::Validate(const QString &AText)
{
    Model.Verify(AText);
    if (AText != Model.Text() && Model.IsAutoCorrect() && (!Model.IsAllowEmpty() || !AText.isEmpty()))
        return Model.Text();
    return AText;
}

QString TNumberEditCore::Commit(const QString &AText)
{
    const QString shown = Validate(AText);
    if (shown != FCommitted) {
        FCommitted = shown;
        if (OnChange)
            OnChange(FOwner);
    }
    return shown;
}

QString TNumberEditCore::TextToSet(const QString &ACurrent, const QString &ANew)
{
    Model.Verify(ANew);
    if (ACurrent != Model.Text() && Model.IsAutoCorrect() && Model.IsAllowEmpty() && !ACurrent.isEmpty())
        return Model.Text();
    return ANew;
}

void TNumberEditCore::Enter(const QString &ACurrent)
{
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
    if (v == TNumValueType::Integer)
        FFilterChar = QStringLiteral("-0123456789");
    else
        FFilterChar = MinValue() < 0 ? QStringLiteral("-.0123456789") : QStringLiteral(".0123456789");
    SetFilter(this, FFilterChar);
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
    if (shown != text())
        setText(shown);
}

void TNumberEdit::keyPressEvent(QKeyEvent *event)
{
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
    FCore.BeforeExit();
    CommitEntry();
    QLineEdit::focusOutEvent(event);
    deselect();
}

// ---- TNumberComboEdit ------------------------------------------------------------

TNumberComboEdit::TNumberComboEdit(QWidget *AParent) : QComboBox(AParent), TNumberFieldSettings(this)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    SetNumberType(TNumValueType::Integer);
    SetMinValue(0);
    SetMaxValue(100);
}

void TNumberComboEdit::SetNumberType(TNumValueType v)
{
    FCore.Model.SetNumberType(v);
    const bool minus = MinValue() < 0;
    if (v == TNumValueType::Integer)
        FFilterChar = minus ? QStringLiteral("-0123456789") : QStringLiteral("0123456789");
    else
        FFilterChar = minus ? QStringLiteral("-.0123456789") : QStringLiteral(".0123456789");
    SetFilter(lineEdit(), FFilterChar);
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
