/*
 * Judges what users type into number and text fields and puts a note beside the field when an
 * entry was changed or refused. Number entries go through JudgeNumberEntry, whose verdict
 * SpinEntryFixup and CommitWholeNumberText turn into the text to show and, unless it was taken as
 * typed, a message. Text length is held by a validator on line edits and a watcher on memos; both
 * measure an edit against the length shown before it, so an overlong text already there can still
 * be shortened. The messages meet in TFieldNote::Show, which keeps one current note for the whole
 * program.
 */
#include "UEntryLimits.h"

#include <foundation/UMessageTable.h>
#include <foundation/ZvValueForms.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// The one current note; the pointer turns null by itself if the note is destroyed along with its
// window.
QPointer<TFieldNote> GFieldNote;

/** A typed text as a message quotes it: a long one is shortened, so the
 *  message stays readable whatever was pasted. */
QString Quoted(const QString &AText)
{
    // The ellipsis counts towards the limit: 30 characters become the first 23 plus the ellipsis.
    constexpr int Shown = 24;
    const QString t = AText.trimmed();
    return t.size() > Shown ? t.left(Shown - 1) + QChar(0x2026) : t;
}

// Written by both LimitTextLength overloads and read back by TextLengthLimit.
const char *LimitProperty = "zvTextLengthLimit";

/**
 * The memo side of LimitTextLength: a change that makes the text longer than
 * the limit (and longer than it was) keeps what fits of the inserted text.
 * Only typing and pasting count, so a longer text loaded from a file is never cut.
 */
class TPlainTextLimit : public QObject
{
public:
    TPlainTextLimit(QPlainTextEdit *AEdit, int AMax) : QObject(AEdit), FEdit(AEdit), FMax(AMax)
    {
        FShown = AEdit->toPlainText().size();
        // The document reports where a change happened before the memo emits textChanged, so
        // Changed() finds the position and count of the same edit here.
        connect(AEdit->document(), &QTextDocument::contentsChange, this, [this](int APos, int, int AAdded) {
            FPos = APos;
            FAdded = AAdded;
        });
        connect(AEdit, &QPlainTextEdit::textChanged, this, [this] { Changed(); });
    }

private:
    // Cuts the tail of the inserted text, not the end of the memo. With a limit of 10 and 8
    // characters shown, pasting 5 at position 3 gives length 13, end 8 and excess 3: positions 5
    // to 8 go, and the first two pasted characters stay along with the old text.
    void Changed()
    {
        if (FBusy)
            return;
        const qsizetype length = FEdit->toPlainText().size();
        const qsizetype allowed = std::max<qsizetype>(FMax, FShown);
        // A text the program sets comes with the memo's undo switched off.
        const bool typed = FEdit->document()->isUndoRedoEnabled() && !FEdit->isReadOnly();
        if (length > allowed && FAdded > 0 && typed) {
            // A change into an empty memo counts the closing paragraph mark as added too.
            const qsizetype end = std::min<qsizetype>(FPos + FAdded, length);
            const qsizetype excess = std::min<qsizetype>(length - allowed, end - FPos);
            // Removing the text emits textChanged again; the flag keeps that nested call from
            // judging the cut as another edit.
            FBusy = true;
            QTextCursor c(FEdit->document());
            c.setPosition(int(end - excess));
            c.setPosition(int(end), QTextCursor::KeepAnchor);
            c.removeSelectedText();
            FEdit->setTextCursor(c);
            FBusy = false;
            TFieldNote::Show(FEdit, FormatMsg(msgTextEntryTooLong, {FMax}));
        }
        // The allowance shrinks with the text: with a limit of 10, a loaded text of 15 cut down to
        // 12 can grow back to 12, not to 15.
        FShown = FEdit->toPlainText().size();
    }

    QPlainTextEdit *FEdit;
    int FMax;
    qsizetype FShown = 0;
    int FPos = 0;
    int FAdded = 0;
    bool FBusy = false;
};

} // namespace

// ---- numbers ----------------------------------------------------------------------

TNumberEntry JudgeNumberEntry(const QString &AText, double AMin, double AMax, int ADecimals, QChar ADecimalPoint)
{
    const QString t = AText.trimmed();
    if (t.isEmpty())
        return {TNumberEntryVerdict::Empty, 0};
    QByteArray plain;
    int digits = 0, decimals = 0;
    bool point = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'))) {
            if (c == QLatin1Char('-'))
                plain += '-';
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            plain += char(c.unicode());
            ++digits;
            decimals += point ? 1 : 0;
        } else if (!point && (c == QLatin1Char('.') || c == ADecimalPoint)) {
            // Either point is accepted, but one per entry, and it is stored as '.' because
            // from_chars ignores the locale. "1.2.3" ends as NotNumber.
            point = true;
            plain += '.';
        } else {
            return {TNumberEntryVerdict::NotNumber, 0};
        }
    }
    // Catches entries such as "-" or "." that passed the character checks without a digit.
    if (digits == 0)
        return {TNumberEntryVerdict::NotNumber, 0};
    const bool negative = plain.startsWith('-');
    double v = 0;
    const char *first = plain.constData() + (negative ? 1 : 0);
    const auto [end, error] = std::from_chars(first, plain.constData() + plain.size(), v);
    if (error == std::errc::result_out_of_range && std::abs(v) < 1)
        v = 0; // digits after the point only, too small to tell from nought
    else if (error != std::errc() || end != plain.constData() + plain.size())
        v = std::numeric_limits<double>::infinity(); // too many digits for a double
    if (negative)
        v = -v;
    TNumberEntry r{TNumberEntryVerdict::AsTyped, v};
    // Counts typed decimals, then compares values: with one decimal allowed, "2.74" becomes 2.7
    // and Rounded, while "2.50" equals its rounded value and stays AsTyped.
    if (std::isfinite(v) && decimals > ADecimals) {
        const double scale = std::pow(10.0, std::max(0, ADecimals));
        const double rounded = RoundHalfEven(v * scale) / scale;
        if (rounded != v)
            r = {TNumberEntryVerdict::Rounded, rounded};
    }
    // The range is tested after rounding, and its verdict replaces Rounded. For 0 to 10 without
    // decimals, "10.4" becomes 10 and stays Rounded, while "12.7" becomes 13 and then OutOfRange
    // with 10. Passing AMin greater than AMax switches the range off.
    if (AMin <= AMax) {
        if (r.Value < AMin)
            r = {TNumberEntryVerdict::OutOfRange, AMin};
        else if (r.Value > AMax)
            r = {TNumberEntryVerdict::OutOfRange, AMax};
    } else if (!std::isfinite(r.Value)) {
        // Without a range there is no limit to fall back to, so an infinite value cannot be
        // offered as a result.
        r = {TNumberEntryVerdict::NotNumber, 0};
    }
    return r;
}

QString NumberEntryMessage(TNumberEntryVerdict AVerdict, const QString &ATyped, const QString &AMin,
                           const QString &AMax, const QString &AShown)
{
    switch (AVerdict) {
    case TNumberEntryVerdict::AsTyped: return QString();
    case TNumberEntryVerdict::Rounded: return FormatMsg(msgNumberEntryRounded, {Quoted(ATyped), AShown});
    case TNumberEntryVerdict::OutOfRange:
        return FormatMsg(msgNumberEntryOutOfRange, {Quoted(ATyped), AMin, AMax, AShown});
    case TNumberEntryVerdict::NotNumber: return FormatMsg(msgNumberEntryNotNumber, {Quoted(ATyped)});
    case TNumberEntryVerdict::Empty: return MessageTable[msgNumberEntryEmpty];
    }
    return QString();
}

// Strips prefix and suffix, judges the rest and returns the full text for the box. With suffix "
// px", range 1 to 50 and a Format writing plain digits, "80 px" is judged as "80" and comes back
// as "50 px". An empty or unreadable entry returns AFacts.Shown instead.
QString SpinEntryFixup(QWidget *ABox, const QString &AInput, const TSpinEntryFacts &AFacts)
{
    QString typed = AInput;
    if (!AFacts.Prefix.isEmpty() && typed.startsWith(AFacts.Prefix))
        typed.remove(0, AFacts.Prefix.size());
    if (!AFacts.Suffix.isEmpty() && typed.endsWith(AFacts.Suffix))
        typed.chop(AFacts.Suffix.size());
    const TNumberEntry e = JudgeNumberEntry(typed, AFacts.Min, AFacts.Max, AFacts.Decimals, AFacts.DecimalPoint);
    const bool taken = e.Verdict == TNumberEntryVerdict::AsTyped || e.Verdict == TNumberEntryVerdict::Rounded ||
                       e.Verdict == TNumberEntryVerdict::OutOfRange;
    const QString shown = taken ? AFacts.Prefix + AFacts.Format(e.Value) + AFacts.Suffix : AFacts.Shown;
    if (e.Verdict != TNumberEntryVerdict::AsTyped)
        TFieldNote::Show(ABox, NumberEntryMessage(e.Verdict, typed, AFacts.Format(AFacts.Min), AFacts.Format(AFacts.Max),
                                                  AFacts.Format(e.Value)));
    return shown;
}

// Returns the text to show and leaves setting it to the caller. An entry taken as typed keeps its
// spelling apart from outer spaces, so "007" stays "007"; a rounded or limited one is written anew
// from its value, and an empty or unreadable one gives AKept.
QString CommitWholeNumberText(QLineEdit *AEdit, int AMin, int AMax, const QString &AKept)
{
    const QString typed = AEdit->text();
    const TNumberEntry e = JudgeNumberEntry(typed, AMin, AMax, 0);
    const bool taken = e.Verdict != TNumberEntryVerdict::NotNumber && e.Verdict != TNumberEntryVerdict::Empty;
    const QString shown = !taken ? AKept : e.Verdict == TNumberEntryVerdict::AsTyped ? typed.trimmed()
                                                                                   : QString::number(qint64(e.Value));
    if (e.Verdict != TNumberEntryVerdict::AsTyped)
        TFieldNote::Show(AEdit, NumberEntryMessage(e.Verdict, typed, QString::number(AMin), QString::number(AMax), shown));
    return shown;
}

TShownTextKeeper::TShownTextKeeper(QLineEdit *AEdit) : QObject(AEdit), FKept(AEdit->text())
{
    // A user's edit announces itself just before the change it makes.
    connect(AEdit, &QLineEdit::textEdited, this, [this] { FTyping = true; });
    connect(AEdit, &QLineEdit::textChanged, this, [this](const QString &AText) {
        // A change without a preceding textEdited came from the program, so FKept holds the last
        // text the program set. Clearing the flag after each change lets the next setText count
        // again.
        if (!FTyping)
            FKept = AText;
        FTyping = false;
    });
}

// Remembers the value the box had before the first edit; later keys leave FStart alone. The slot
// captures this object, which must therefore outlive AEdit.
void TSpinEntryStart::Watch(QLineEdit *AEdit, std::function<double()> AValue)
{
    // The first key of an entry comes before the value follows it.
    QObject::connect(AEdit, &QLineEdit::textEdited, AEdit, [this, AValue = std::move(AValue)] {
        if (!FStart)
            FStart = AValue();
    });
}

double TSpinEntryStart::Kept(double AMin, double AMax, double ACurrent) const
{
    // A start value outside the present range is passed over: a start of 5 with range 10 to 20
    // gives ACurrent.
    return FStart && *FStart >= AMin && *FStart <= AMax ? *FStart : ACurrent;
}

// ---- TFieldNote ------------------------------------------------------------------

TFieldNote::TFieldNote(QWidget *AWindow, QWidget *AField, const QString &AText)
    : TCalloutPanel(AWindow), FField(AField)
{
    SetCalloutPosition(cpTop);
    SetCalloutOffset(10);
    SetCalloutLength(7);
    SetCalloutWidth(13);
    SetRadius(2);
    SetFillColor(0xFFFACF4Eu);
    SetStrokeColor(0xFF725603u);
    // Clicks pass through to the controls beneath, and with no focus policy the note does not take
    // the keyboard from the field.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    FLabel = new QLabel(this);
    FLabel->setTextFormat(Qt::PlainText);
    FLabel->setWordWrap(true);
    FLabel->setStyleSheet(QStringLiteral("color:#403102;"));
    FLabel->setText(AText);
    AField->installEventFilter(this);
    connect(AField, &QObject::destroyed, this, [] { TFieldNote::Hide(); });
    // The press or key that committed the entry is still being delivered: only
    // the next one takes the note away.
    QTimer::singleShot(0, this, [this] {
        FArmed = true;
        qApp->installEventFilter(this);
    });
}

QString TFieldNote::Text() const
{
    return FLabel->text();
}

void TFieldNote::Place()
{
    QWidget *window = parentWidget();
    if (!window || !FField)
        return;
    const QFontMetrics fm(FLabel->font());
    const int wrap = std::clamp(window->width() - 20, 80, 300);
    const QRect text = fm.boundingRect(QRect(0, 0, wrap, 2000), Qt::TextWordWrap | Qt::AlignLeft, FLabel->text());
    // Six pixels of padding on each side; in height, 7 for the pointer and 10 around the text.
    const int w = text.width() + 12, h = text.height() + 7 + 10;
    const QPoint corner = FField->mapTo(window, QPoint(0, FField->height()));
    int x = std::clamp(corner.x() - 4, 0, std::max(0, window->width() - w));
    int y = corner.y();
    // Moves above only if the whole note fits there; otherwise it stays below even when the window
    // cuts it off.
    if (y + h > window->height() && corner.y() - FField->height() - h >= 0)
        y = corner.y() - FField->height() - h; // no room below: above the field, pointer still up
    setGeometry(x, y, w, h);
    // The pointer aims up to 12 pixels into the field even when the note was pushed left. In a
    // window 400 wide, a note 150 wide for a field at 300 gets x 250; the aim is 312 and the
    // offset 312 - 250 - 6 = 56, the 6 being half the pointer's width.
    const int aim = corner.x() + std::min(12, FField->width() / 2);
    SetCalloutOffset(float(std::clamp(aim - x - 6, 2, std::max(2, w - 15))));
    FLabel->setGeometry(6, 7 + 4, w - 12, h - 7 - 6);
}

TFieldNote *TFieldNote::Show(QWidget *AField, const QString &AText)
{
    // Runs before the checks, so a call with an empty text still takes the previous note away.
    Hide();
    if (!AField || AText.isEmpty())
        return nullptr;
    QWidget *window = AField->window();
    auto *note = new TFieldNote(window, AField, AText);
    GFieldNote = note;
    note->Place();
    note->show();
    note->raise();
    return note;
}

void TFieldNote::Hide()
{
    if (TFieldNote *n = GFieldNote.data()) {
        // Cleared before hiding, so events caused by the hiding find no current note. Deletion is
        // deferred because this can run inside the note's own event filter.
        GFieldNote = nullptr;
        n->hide();
        n->deleteLater();
    }
}

TFieldNote *TFieldNote::Current()
{
    return GFieldNote.data();
}

bool TFieldNote::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // A replaced note lives until its deferred deletion and must not take its successor away
    // meanwhile.
    if (GFieldNote != this)
        return false;
    if (AWatched == FField && AEvent->type() == QEvent::Hide) {
        Hide();
    } else if (FArmed && AEvent->type() == QEvent::MouseButtonPress) {
        Hide();
    } else if (FArmed && AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(AEvent)->key();
        // The skipped range runs from Shift through Control, Alt and the lock keys, so pressing a
        // modifier alone leaves the note up. Events are watched, not consumed: the filter returns
        // false throughout.
        if (key < Qt::Key_Shift || key > Qt::Key_ScrollLock)
            Hide();
    }
    return false;
}

// ---- text length ---------------------------------------------------------------------

TTextLengthValidator::TTextLengthValidator(QLineEdit *AEdit, int AMaxLength)
    : QValidator(AEdit), FEdit(AEdit), FMaxLength(AMaxLength)
{
    FShownLength = AEdit->text().size();
    // The validator sees an edit before the field shows it: the length the field
    // shows is kept here, so an edit can be measured against it.
    connect(AEdit, &QLineEdit::textChanged, this, [this](const QString &AText) { FShownLength = AText.size(); });
}

QValidator::State TTextLengthValidator::validate(QString &AInput, int &) const
{
    // An edit passes if it fits or does not lengthen the text. With a limit of 10 and 14
    // characters shown, going to 13 is accepted and 15 is refused.
    if (AInput.size() <= FMaxLength || AInput.size() <= FShownLength)
        return Acceptable;
    // A text the program sets is taken whole whatever this answers; what the
    // user types or pastes is refused, and only then is there someone to tell.
    if (FEdit->hasFocus())
        TFieldNote::Show(FEdit, FormatMsg(msgTextEntryTooLong, {FMaxLength}));
    return Invalid;
}

void LimitTextLength(QLineEdit *AEdit, int AMaxLength)
{
    // A smaller maxLength would cut pasted text silently before the validator could refuse it and
    // show the note.
    AEdit->setMaxLength(32767);
    // setValidator does not delete the validator it replaces, so an earlier length validator is
    // removed here when the limit is set again.
    if (auto *old = qobject_cast<TTextLengthValidator *>(const_cast<QValidator *>(AEdit->validator())))
        delete old;
    AEdit->setValidator(new TTextLengthValidator(AEdit, AMaxLength));
    AEdit->setProperty(LimitProperty, AMaxLength);
}

void LimitTextLength(QPlainTextEdit *AEdit, int AMaxLength)
{
    // Owned by the memo as its child, so no pointer needs keeping.
    new TPlainTextLimit(AEdit, AMaxLength);
    AEdit->setProperty(LimitProperty, AMaxLength);
}

int TextLengthLimit(const QWidget *AField)
{
    const QVariant v = AField ? AField->property(LimitProperty) : QVariant();
    // -1 means no limit was set, or AField is null, which keeps a limit of 0 distinct.
    return v.isValid() ? v.toInt() : -1;
}
