#pragma once

#include "VaskControls.h"

#include <QPointer>
#include <QString>
#include <QValidator>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

/**
 * What an entry field makes of a typed number. A field never drops a typed
 * character: it keeps the text as typed and answers when the entry is
 * committed, either taking the number, holding it to the field's range or
 * precision (the field shows the result), or refusing it (the field shows its
 * value again); whatever it does besides taking the number is said at the field.
 */
enum class TNumberEntryVerdict { AsTyped, Rounded, OutOfRange, NotNumber, Empty };

struct TNumberEntry
{
    TNumberEntryVerdict Verdict = TNumberEntryVerdict::AsTyped;
    /** The value the field takes; meaningless for NotNumber and Empty. */
    double Value = 0;
};

/**
 * Reads a typed number: blanks around it, an optional sign, digits and at most
 * one decimal point ("." or ADecimalPoint), at least one digit. More decimal
 * places than ADecimals are rounded half to even; the result is then held
 * within AMin..AMax (no range when AMin > AMax). A number too long for a double
 * lies beyond the end of its sign.
 */
TNumberEntry JudgeNumberEntry(const QString &AText, double AMin, double AMax, int ADecimals,
                              QChar ADecimalPoint = QLatin1Char('.'));

/** The message of a verdict other than AsTyped (empty for AsTyped); ATyped is
 *  shortened for the message when it is long. */
QString NumberEntryMessage(TNumberEntryVerdict AVerdict, const QString &ATyped, const QString &AMin,
                           const QString &AMax, const QString &AShown);

/** What a spin box of the program tells the shared fixup below about itself. */
struct TSpinEntryFacts
{
    double Min = 0;
    double Max = 0;
    int Decimals = 0;
    QString Prefix;
    QString Suffix;
    QChar DecimalPoint = QLatin1Char('.');
    /** The text the box shows for its value now (its special text, when that is shown). */
    QString Shown;
    /** The box's own text of a value, without prefix and suffix. */
    std::function<QString(double)> Format;
};

/**
 * The text a spin box takes for an entry it cannot take as typed (the box's
 * fixup): the number held to the range or precision, or the box's value again
 * for a text that is no number. What was done is said at the box.
 */
QString SpinEntryFixup(QWidget *ABox, const QString &AInput, const TSpinEntryFacts &AFacts);

/**
 * The value of a spin box from before the entry being typed: with keyboard
 * tracking the value follows the keys on the way, and a refused entry returns
 * to where it began. Watch the box's line edit; End at each commit.
 */
class TSpinEntryStart
{
public:
    void Watch(QLineEdit *AEdit, std::function<double()> AValue);
    /** The value a refused entry returns to: the start, when it is still in range. */
    double Kept(double AMin, double AMax, double ACurrent) const;
    void End() { FStart.reset(); }

private:
    std::optional<double> FStart;
};

/**
 * A short message in a yellow callout under an entry field: what the field did
 * with an entry it did not take as typed. One at a time; it stays until the
 * next mouse press or key press anywhere in the program, or until its field is
 * hidden or gone. It never takes the focus.
 */
class TFieldNote : public TCalloutPanel
{
    Q_OBJECT
public:
    static TFieldNote *Show(QWidget *AField, const QString &AText);
    static void Hide();
    /** The note shown now, if any. */
    static TFieldNote *Current();
    QWidget *Field() const { return FField; }
    QString Text() const;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    TFieldNote(QWidget *AWindow, QWidget *AField, const QString &AText);
    void Place();
    QPointer<QWidget> FField;
    QLabel *FLabel;
    bool FArmed = false;
};

/**
 * The length limit of a one-line text field: an edit that would make the text
 * longer than the limit is refused whole (a key at the limit, a paste that does
 * not fit) and the field says so. A longer text set by the program (a stored
 * name from before the limit) is shown whole and never cut.
 */
class TTextLengthValidator : public QValidator
{
    Q_OBJECT
public:
    TTextLengthValidator(QLineEdit *AEdit, int AMaxLength);
    int MaxLength() const { return FMaxLength; }
    State validate(QString &AInput, int &APos) const override;

private:
    QLineEdit *FEdit;
    int FMaxLength;
    /** Length of the text the field shows: the base an edit is measured against. */
    qsizetype FShownLength = 0;
};

/**
 * The commit of a whole number typed into a plain one-line field that holds
 * AMin..AMax: the text the field shows afterwards (the number as typed, held to
 * the range, or AKept again for a text that is no number), said at the field
 * when it is not the entry as typed.
 */
QString CommitWholeNumberText(QLineEdit *AEdit, int AMin, int AMax, const QString &AKept);

/** Follows what a plain field shows by the program's hand or by a commit (not
 *  what is being typed): the text a refused entry returns to. */
class TShownTextKeeper : public QObject
{
public:
    explicit TShownTextKeeper(QLineEdit *AEdit);
    const QString &Kept() const { return FKept; }
    /** A commit took the text: a later refused entry returns to it. */
    void SetKept(const QString &AText) { FKept = AText; }

private:
    QString FKept;
    bool FTyping = false;
};

/** The texts of a component: one line as the inspector's text rows take it, several lines
 *  as the text prompt takes them (TAlert::InputMaxLength). A command that sets a text takes
 *  what that text takes. */
constexpr int ComTextMaxLength = 256;
constexpr int ComMultilineTextMaxLength = 5120;

/** Puts the length limit on a field (replacing a plain maximum length, which cuts silently). */
void LimitTextLength(QLineEdit *AEdit, int AMaxLength);
/** The same for a memo: what is typed or pasted past the limit is left out, and the memo says so. */
void LimitTextLength(QPlainTextEdit *AEdit, int AMaxLength);
/** The limit LimitTextLength put on a field; -1 when it has none. */
int TextLengthLimit(const QWidget *AField);
