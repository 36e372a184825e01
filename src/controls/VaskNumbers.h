#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QString>

#include <functional>

/** Whole or decimal numbers. */
enum class TNumValueType { Integer, Float };

class TNumberModel;
/** Sender, and whether the entry was accepted as typed. */
using TNumberEditVerifyEvent = std::function<void(TNumberModel *Sender, bool isValid)>;
using TNumberNotifyEvent = std::function<void(QObject *Sender)>;

/**
 * The number rules behind every numeric field, free of any widget: range,
 * default, empty rule and the verification of an entered text.
 *
 * `Text` is the last verified text, `OldText` the last text accepted as typed:
 * the fallback for an entry that is not a number. The entered text is parsed
 * first and `OldText` is looked at only when the entry is not a number, so a
 * stale `OldText` of another type (a float left in a field switched to whole
 * numbers) can never make a good entry fail; when `OldText` is not a number
 * of the field's type either, `DefaultValue` is used.
 */
class TNumberModel
{
public:
    TNumberModel() = default;

    TNumValueType NumberType() const { return FNumberType; }
    void SetNumberType(TNumValueType v) { FNumberType = v; }
    int MinValue() const { return FMinValue; }
    void SetMinValue(int v) { FMinValue = v; }
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int v) { FMaxValue = v; }
    int DefaultValue() const { return FDefaultValue; }
    void SetDefaultValue(int v) { FDefaultValue = v; }
    bool IsAllowEmpty() const { return FIsAllowEmpty; }
    void SetIsAllowEmpty(bool v) { FIsAllowEmpty = v; }
    bool IsAutoCorrect() const { return FIsAutoCorrect; }
    void SetIsAutoCorrect(bool v) { FIsAutoCorrect = v; }

    const QString &Text() const { return FText; }
    const QString &OldText() const { return FOldText; }
    void SetOldText(const QString &v) { FOldText = v; }

    /** Text as a whole number, else OldText, else DefaultValue. */
    int Value() const;
    /** The same chain with invariant decimal parsing. */
    float FloatValue() const;

    /** Checks an entered text: updates Text (clamped, or the fallback) and,
     *  when it was accepted as typed, OldText; then fires OnVerify. */
    void Verify(const QString &AText);

    /** The text in the field's own number form ("0" when it is no number):
     *  what a field remembers as OldText when it takes the focus. */
    QString NormalizeText(const QString &AText) const;

    TNumberEditVerifyEvent OnVerify;

private:
    TNumValueType FNumberType = TNumValueType::Integer;
    int FMinValue = 0;
    int FMaxValue = 0;
    int FDefaultValue = 0;
    bool FIsAllowEmpty = false;
    bool FIsAutoCorrect = true;
    QString FText;
    QString FOldText;
};

/**
 * The commit and focus rules both number fields share, over the model. The
 * field commits on Enter, when it loses the focus (with IsAcceptExit) and,
 * for the preset box, when its list closes; OnChange fires only when the
 * committed text differs from the last commit. A commit that shows anything
 * but the entry as typed says so at the field, and what it shows becomes the
 * model's OldText, the value a later entry that is no number returns to.
 */
class TNumberEditCore
{
public:
    explicit TNumberEditCore(QObject *AOwner) : FOwner(AOwner) {}

    TNumberModel Model;
    bool AcceptExit = true;
    TNumberNotifyEvent OnChange;

    /** The validation of an entered text: the text the field should show. */
    QString Validate(const QString &AText);
    /** Validates the text, and notifies when it changed since the last commit.
     *  Returns the text to show. */
    QString Commit(const QString &AText);
    /** The text to store when code sets the field's text. */
    QString TextToSet(const QString &ACurrent, const QString &ANew);
    void Enter(const QString &ACurrent);
    /** Before the focus-loss commit: parks OnChange when exits are not accepted. */
    void BeforeExit();
    void SetCommitted(const QString &AText) { FCommitted = AText; }

private:
    /** What the field says when it shows AShown for the entry ATyped; empty when
     *  the two are the same number. */
    QString CorrectionMessage(const QString &ATyped, const QString &AShown) const;

    QObject *FOwner;
    QString FCommitted;
    TNumberNotifyEvent FOldOnChange;
    bool FParked = false;
};

/** What both number fields set and read of their core, and keep beside it. */
class TNumberFieldSettings
{
public:
    TNumValueType NumberType() const { return FCore.Model.NumberType(); }
    int MinValue() const { return FCore.Model.MinValue(); }
    void SetMinValue(int v) { FCore.Model.SetMinValue(v); }
    int MaxValue() const { return FCore.Model.MaxValue(); }
    void SetMaxValue(int v) { FCore.Model.SetMaxValue(v); }
    int DefaultValue() const { return FCore.Model.DefaultValue(); }
    void SetDefaultValue(int v) { FCore.Model.SetDefaultValue(v); }
    bool IsAllowEmpty() const { return FCore.Model.IsAllowEmpty(); }
    void SetIsAllowEmpty(bool v) { FCore.Model.SetIsAllowEmpty(v); }
    bool IsAutoCorrect() const { return FCore.Model.IsAutoCorrect(); }
    void SetIsAutoCorrect(bool v) { FCore.Model.SetIsAutoCorrect(v); }
    bool IsAcceptExit() const { return FCore.AcceptExit; }
    void SetIsAcceptExit(bool v) { FCore.AcceptExit = v; }
    void SetOnVerify(TNumberEditVerifyEvent e) { FCore.Model.OnVerify = std::move(e); }
    void SetOnChange(TNumberNotifyEvent e) { FCore.OnChange = std::move(e); }

    int Value() const { return FCore.Model.Value(); }
    int OldValue() const { return FOldValue; }
    void SetOldValue(int v) { FOldValue = v; }
    /** The characters a text set from code keeps. Typed keys are never dropped:
     *  the entry is judged when it is committed, and a correction is said at the field. */
    const QString &FilterChar() const { return FFilterChar; }

protected:
    explicit TNumberFieldSettings(QObject *AOwner) : FCore(AOwner) {}
    ~TNumberFieldSettings() = default;

    TNumberEditCore FCore;
    int FOldValue = 0;
    QString FFilterChar;
};

/** A numeric entry field. */
class TNumberEdit : public QLineEdit, public TNumberFieldSettings
{
    Q_OBJECT
public:
    explicit TNumberEdit(QWidget *AParent = nullptr);

    /** Also sets the characters a text set from code keeps; the MinValue in force now decides on "-". */
    void SetNumberType(TNumValueType v);
    float FloatValue() const { return FCore.Model.FloatValue(); }
    TNumberModel *NumberModel() { return &FCore.Model; }

    /** Sets the text from code: it is verified (OnVerify fires) and filtered. */
    void SetText(const QString &AText);
    /** Commits the current entry as Enter does. */
    void CommitEntry();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

/** A numeric entry field with a list of preset values. */
class TNumberComboEdit : public QComboBox, public TNumberFieldSettings
{
    Q_OBJECT
public:
    explicit TNumberComboEdit(QWidget *AParent = nullptr);

    void SetNumberType(TNumValueType v);

    QString Text() const { return currentText(); }
    void SetText(const QString &AText);
    void CommitEntry();
    void hidePopup() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};
