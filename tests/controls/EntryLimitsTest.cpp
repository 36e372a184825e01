#include <controls/UEntryLimits.h>
#include <controls/VaskNumbers.h>
#include <controls/VaskSmallControls.h>
#include <foundation/UMessageTable.h>

#include "ScopedLanguage.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

/** A window with a field to type into and a second field to leave to, in the
 *  English interface; the clipboard is given back as it was. */
class EntryLimits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Language.Loaded);
        Layout = new QVBoxLayout(&Host);
        Other = new QLineEdit(&Host);
        Other->setObjectName(QStringLiteral("Other"));
        Layout->addWidget(Other);
        Host.resize(400, 300);
        if (const QMimeData *m = QApplication::clipboard()->mimeData())
            SavedClipboard = m->text();
    }
    void TearDown() override
    {
        TFieldNote::Hide();
        QApplication::clipboard()->setText(SavedClipboard);
    }
    template <class T> T *Add()
    {
        auto *w = new T(&Host);
        Layout->insertWidget(0, w);
        return w;
    }
    void Show(QWidget *AFocus)
    {
        Host.show();
        QApplication::setActiveWindow(&Host);
        AFocus->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(AFocus->hasFocus());
    }
    /** Replaces the field's text as a user does: select all, then type. */
    static void Retype(QWidget *AField, const QString &AText)
    {
        QTest::keyClick(AField, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(AField, Qt::Key_Backspace);
        QTest::keyClicks(AField, AText);
    }
    static QString Note()
    {
        TFieldNote *n = TFieldNote::Current();
        return n ? n->Text() : QString();
    }
    /** Lets the note see the end of the input that showed it. */
    static void Settle() { QApplication::processEvents(); }

    TScopedLanguage Language;
    QWidget Host;
    QVBoxLayout *Layout = nullptr;
    QLineEdit *Other = nullptr;
    QString SavedClipboard;
};

} // namespace

// One row per typed text: what a field of a range and a precision makes of it.
TEST(JudgeNumberEntry, Table)
{
    using V = TNumberEntryVerdict;
    const struct
    {
        const char *Text;
        double Min, Max;
        int Decimals;
        V Verdict;
        double Value;
    } cases[] = {
        {"42", 0, 999, 0, V::AsTyped, 42},
        {" 42 ", 0, 999, 0, V::AsTyped, 42},
        {"+42", 0, 999, 0, V::AsTyped, 42},
        {"5000", 20, 999, 0, V::OutOfRange, 999},
        {"-5", 0, 999, 0, V::OutOfRange, 0},
        {"-5", -10, 10, 0, V::AsTyped, -5},
        {"99999999", 200, 6000, 0, V::OutOfRange, 6000},
        // More digits than a double holds: beyond either end, never a wrapped number.
        {"9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999",
         0, 100, 0, V::OutOfRange, 100},
        {"-99999999999999999999", -50, 50, 0, V::OutOfRange, -50},
        {"12.5", 0, 100, 0, V::Rounded, 12},
        {"13.5", 0, 100, 0, V::Rounded, 14},
        {"12.50", 0, 100, 1, V::AsTyped, 12.5},
        {"1.234", 0, 100, 2, V::Rounded, 1.23},
        {"1234.5", 0, 100, 0, V::OutOfRange, 100},
        {".5", 0, 1, 1, V::AsTyped, 0.5},
        {"5.", 0, 10, 0, V::AsTyped, 5},
        {"1e9", -100, 100, 0, V::NotNumber, 0},
        {"12a", 0, 100, 0, V::NotNumber, 0},
        {"1.2.3", 0, 100, 2, V::NotNumber, 0},
        {"-", 0, 100, 0, V::NotNumber, 0},
        {"1,5", 0, 100, 1, V::NotNumber, 0},
        {"", 0, 100, 0, V::Empty, 0},
        {"   ", 0, 100, 0, V::Empty, 0},
        // No range: any size is the number typed.
        {"123456789", 1, 0, 0, V::AsTyped, 123456789},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Text).substr(0, 30));
        const TNumberEntry e = JudgeNumberEntry(QString::fromLatin1(c.Text), c.Min, c.Max, c.Decimals);
        EXPECT_EQ(e.Verdict, c.Verdict);
        if (c.Verdict != V::NotNumber && c.Verdict != V::Empty) {
            EXPECT_DOUBLE_EQ(e.Value, c.Value);
        }
    }
    EXPECT_EQ(JudgeNumberEntry(QStringLiteral("1,5"), 0, 10, 1, QLatin1Char(',')).Value, 1.5);
}

// Every kind of bad entry through the keys of both spin boxes: the field ends
// on the number typed, the range's end or its old value, never on a number
// made by dropping characters, and the note says which.
TEST_F(EntryLimits, SpinBoxesKeepEveryKeyAndSayWhatTheyDidAtCommit)
{
    const struct
    {
        const char *Typed;
        const char *Shown;
        TNumberEntryVerdict Verdict;
    } cases[] = {
        {"5000", "999", TNumberEntryVerdict::OutOfRange},
        {"99999999", "999", TNumberEntryVerdict::OutOfRange},
        {"-5", "20", TNumberEntryVerdict::OutOfRange},
        {"1e9", "300", TNumberEntryVerdict::NotNumber},
        {"abc", "300", TNumberEntryVerdict::NotNumber},
        {"", "300", TNumberEntryVerdict::Empty},
        {"12.5", "20", TNumberEntryVerdict::OutOfRange},
        {"40.5", "40", TNumberEntryVerdict::Rounded},
        {"640", "640", TNumberEntryVerdict::AsTyped},
    };
    auto *whole = Add<TVaskIntSpinBox>();
    auto *real = Add<TVaskSpinBox>();
    real->setDecimals(0);
    for (QAbstractSpinBox *box : {static_cast<QAbstractSpinBox *>(whole), static_cast<QAbstractSpinBox *>(real)}) {
        whole->setRange(20, 999);
        real->setRange(20, 999);
        for (const auto &c : cases) {
            for (const bool byReturn : {true, false}) {
                SCOPED_TRACE(std::string(box->metaObject()->className()) + " " + c.Typed + (byReturn ? " Return" : " leave"));
                whole->setValue(300);
                real->setValue(300);
                Show(box);
                Retype(box, QString::fromLatin1(c.Typed));
                EXPECT_EQ(box->text(), QString::fromLatin1(c.Typed)) << "typing drops no key";
                if (byReturn)
                    QTest::keyClick(box, Qt::Key_Return);
                else
                    Other->setFocus();
                EXPECT_EQ(box->text(), QString::fromLatin1(c.Shown));
                if (c.Verdict == TNumberEntryVerdict::AsTyped) {
                    EXPECT_EQ(TFieldNote::Current(), nullptr);
                    continue;
                }
                ASSERT_NE(TFieldNote::Current(), nullptr);
                EXPECT_EQ(TFieldNote::Current()->Field(), box);
                EXPECT_EQ(Note(), NumberEntryMessage(c.Verdict, QString::fromLatin1(c.Typed), QStringLiteral("20"),
                                                     QStringLiteral("999"), QString::fromLatin1(c.Shown)));
                EXPECT_TRUE(TFieldNote::Current()->isVisible());
                TFieldNote::Hide();
            }
        }
    }
}

TEST_F(EntryLimits, ASpinBoxKeepsItsPrefixSuffixAndSpecialText)
{
    auto *box = Add<TVaskIntSpinBox>();
    box->setRange(10, 400);
    box->setSuffix(QStringLiteral("%"));
    box->setValue(100);
    Show(box);
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Left);
    QTest::keyClicks(box, QStringLiteral("0"));
    ASSERT_EQ(box->text(), QStringLiteral("1000%"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->text(), QStringLiteral("400%"));
    EXPECT_EQ(box->value(), 400);
    EXPECT_EQ(Note(), NumberEntryMessage(TNumberEntryVerdict::OutOfRange, QStringLiteral("1000"), "10", "400", "400"));

    // Differing values of a selection show a blank special text: a refused entry returns to it.
    auto *mixed = Add<TVaskSpinBox>();
    mixed->setRange(0, 100);
    mixed->setSpecialValueText(QStringLiteral(" "));
    mixed->setValue(0);
    Show(mixed);
    Retype(mixed, QStringLiteral("x"));
    QTest::keyClick(mixed, Qt::Key_Return);
    EXPECT_EQ(mixed->text(), QStringLiteral(" "));
    EXPECT_EQ(mixed->value(), 0);
}

TEST_F(EntryLimits, TheNoteOutlivesTheInputThatShowedItAndGoesWithTheNext)
{
    auto *box = Add<TVaskIntSpinBox>();
    box->setRange(0, 99);
    Show(box);
    Retype(box, QStringLiteral("500"));
    // Leaving by a click elsewhere: the click that committed the entry leaves the note.
    QTest::mouseClick(Other, Qt::LeftButton);
    Settle();
    ASSERT_TRUE(Other->hasFocus());
    ASSERT_NE(TFieldNote::Current(), nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("99"));
    // The note hangs under its field, inside the window, and takes no focus.
    const QRect note = TFieldNote::Current()->geometry();
    EXPECT_GE(note.top(), box->mapTo(&Host, QPoint(0, box->height())).y());
    EXPECT_TRUE(Host.rect().contains(note));
    EXPECT_TRUE(Other->hasFocus());
    // A modifier alone keeps it; the next key or press takes it away.
    QTest::keyClick(Other, Qt::Key_Shift);
    EXPECT_NE(TFieldNote::Current(), nullptr);
    QTest::keyClick(Other, Qt::Key_X);
    EXPECT_EQ(TFieldNote::Current(), nullptr);

    Show(box);
    Retype(box, QStringLiteral("-1"));
    QTest::keyClick(box, Qt::Key_Return);
    Settle();
    ASSERT_NE(TFieldNote::Current(), nullptr);
    QTest::mouseClick(Other, Qt::LeftButton);
    EXPECT_EQ(TFieldNote::Current(), nullptr);

    // The field hidden (a panel switching its rows) takes its note along.
    Show(box);
    Retype(box, QStringLiteral("-1"));
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_NE(TFieldNote::Current(), nullptr);
    box->hide();
    EXPECT_EQ(TFieldNote::Current(), nullptr);
}

TEST_F(EntryLimits, ALimitedLineStopsAtItsLimitAndSaysSo)
{
    auto *edit = Add<QLineEdit>();
    LimitTextLength(edit, 10);
    EXPECT_EQ(TextLengthLimit(edit), 10);
    EXPECT_EQ(TextLengthLimit(Other), -1);
    Show(edit);
    QTest::keyClicks(edit, QStringLiteral("abcdefghij"));
    EXPECT_EQ(TFieldNote::Current(), nullptr);
    QTest::keyClicks(edit, QStringLiteral("k"));
    EXPECT_EQ(edit->text(), QStringLiteral("abcdefghij"));
    EXPECT_EQ(Note(), FormatMsg(msgTextEntryTooLong, {10}));
    Settle();
    // A paste that does not fit is refused whole, and said; one that fits goes in.
    edit->setText(QStringLiteral("abc"));
    edit->end(false);
    QApplication::clipboard()->setText(QString(300, QLatin1Char('p')));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
    EXPECT_EQ(Note(), FormatMsg(msgTextEntryTooLong, {10}));
    QApplication::clipboard()->setText(QStringLiteral("1234567"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("abc1234567"));
    // Replacing a selection by a text that fits is no growth past the limit.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("z"));
    EXPECT_EQ(edit->text(), QStringLiteral("z"));
    // A longer text the program sets is shown whole, and Return hands it on whole.
    QString finished;
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [&] { finished = edit->text(); });
    const QString stored(300, QLatin1Char('s'));
    edit->setText(stored);
    EXPECT_EQ(edit->text(), stored);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(finished, stored);
}

TEST_F(EntryLimits, ALimitedMemoKeepsWhatFitsOfAPasteAndSaysSo)
{
    auto *memo = Add<QPlainTextEdit>();
    LimitTextLength(memo, 20);
    EXPECT_EQ(TextLengthLimit(memo), 20);
    Show(memo);
    QTest::keyClicks(memo, QStringLiteral("first line"));
    QApplication::clipboard()->setText(QString(500, QLatin1Char('p')));
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("first line") + QString(10, QLatin1Char('p')));
    EXPECT_EQ(Note(), FormatMsg(msgTextEntryTooLong, {20}));
    QTest::keyClicks(memo, QStringLiteral("x"));
    EXPECT_EQ(memo->toPlainText().size(), 20);
    // What the program puts in is never cut.
    memo->setPlainText(QString(100, QLatin1Char('r')));
    EXPECT_EQ(memo->toPlainText().size(), 100);
}

// The number edits keep every typed key too: a text that is no number, a
// number past the range and an empty entry each leave a note at the field.
TEST_F(EntryLimits, NumberEditsSayWhatTheirCommitDid)
{
    auto *edit = Add<TNumberEdit>();
    edit->SetMinValue(8);
    edit->SetMaxValue(300);
    edit->SetDefaultValue(12);
    edit->SetText(QStringLiteral("14"));
    const struct
    {
        const char *Typed;
        const char *Shown;
        QString Note;
    } cases[] = {
        {"5000", "300", NumberEntryMessage(TNumberEntryVerdict::OutOfRange, "5000", "8", "300", "300")},
        {"99999999999", "300", NumberEntryMessage(TNumberEntryVerdict::OutOfRange, "99999999999", "8", "300", "300")},
        {"-5", "8", NumberEntryMessage(TNumberEntryVerdict::OutOfRange, "-5", "8", "300", "8")},
        {"1e9", "14", NumberEntryMessage(TNumberEntryVerdict::NotNumber, "1e9", "", "", "")},
        {"", "12", FormatMsg(msgNumberEntryEmptyDefault, {QStringLiteral("12")})},
        {"20", "20", QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Typed);
        edit->SetText(QStringLiteral("14"));
        Show(edit);
        Retype(edit, QString::fromLatin1(c.Typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.Typed));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.Shown));
        EXPECT_EQ(Note(), c.Note);
        TFieldNote::Hide();
    }

    auto *combo = Add<TNumberComboEdit>();
    combo->addItems({QStringLiteral("12"), QStringLiteral("14")});
    combo->SetMinValue(8);
    combo->SetMaxValue(300);
    combo->SetText(QStringLiteral("14"));
    Show(combo);
    Retype(combo, QStringLiteral("5000"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("5000"));
    Other->setFocus();
    EXPECT_EQ(combo->currentText(), QStringLiteral("300"));
    EXPECT_EQ(Note(), NumberEntryMessage(TNumberEntryVerdict::OutOfRange, "5000", "8", "300", "300"));
}

// The interface in Chinese says it in Chinese.
TEST_F(EntryLimits, TheNotesFollowTheInterfaceLanguage)
{
    ASSERT_TRUE(Language.Switch(QStringLiteral("Chinese")));
    auto *box = Add<TVaskSpinBox>();
    box->setDecimals(0);
    box->setRange(20, 999);
    box->setValue(100);
    Show(box);
    Retype(box, QStringLiteral("5000"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(Note(), QStringLiteral("5000 超出 20 至 999 的范围，已改为 999。"));
    auto *edit = Add<QLineEdit>();
    LimitTextLength(edit, 3);
    Show(edit);
    QTest::keyClicks(edit, QStringLiteral("abcd"));
    EXPECT_EQ(Note(), QStringLiteral("此处最多可输入 3 个字符。"));
}
