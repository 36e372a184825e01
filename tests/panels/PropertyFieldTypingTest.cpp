// What the inspector's fields do with an entry a designer gets wrong, typed into
// the real fields: a number past the field's range is held to it in the field,
// a text that is no number leaves the value alone, a name past its limit stops
// there, and each of these is said at the field. The sweep reads the fields off
// the inspector for every kind a page can hold.
#include "PropertyPanelsTestSupport.h"

#include "../editor/KindSweepSupport.h"
#include "EntryTestSupport.h"

#include <controls/UEntryLimits.h>
#include <controls/VaskNumbers.h>
#include <controls/VaskSmallControls.h>
#include <kinds/ZvKindsRegistration.h>
#include <panels/UPropPanelContainer.h>

#include <QLineEdit>
#include <QPointer>

#include <cmath>

namespace {

using zvtest::NoteAt;
using zvtest::SpinText;

class InspectorEntry : public PropertyPanelFixture
{
protected:
    void SetUp() override
    {
        PropertyPanelFixture::SetUp();
        ZvRegisterKinds();
        Box = new TZorvPropPanelContainer(&Form);
        Box->SetPageWorker(Worker.get());
        Box->SetOnPropertyValueChangeEvents(Wire());
        Box->setGeometry(0, 0, 270, 700);
        Box->show();
        ASSERT_TRUE(English.Loaded);
    }
    void TearDown() override
    {
        TFieldNote::Hide();
        delete Box;
        PropertyPanelFixture::TearDown();
    }

    /** The kind made new on an empty page and shown in the inspector. */
    TZorvComponent *Place(const QString &AKind)
    {
        LoadWith(QString());
        TZorvComponent *c = Worker->RootGroup()->CreateNewCom(AKind, QPointF(20, 20), false, QString());
        if (c)
            Show(c);
        return c;
    }
    void Show(TZorvComponent *ACom)
    {
        Worker->RootGroup()->SelOneItem(ACom);
        Box->LoadComProperties(Page, {ACom});
        QCoreApplication::processEvents();
    }
    /** The editors of the rows the inspector shows, by property. */
    QList<QPair<QString, QWidget *>> Editors() const
    {
        QList<QPair<QString, QWidget *>> out;
        for (TZorvPropPanelBase *panel : Box->findChildren<TZorvPropPanelBase *>()) {
            if (!panel->isVisibleTo(Box))
                continue;
            for (TPropLayout *row : panel->findChildren<TPropLayout *>())
                if (row->PropObject && row->isVisibleTo(panel) && row->Editor() && row->Editor()->isVisibleTo(row) &&
                    row->Editor()->isEnabled())
                    out.append({row->PropObject->PropName(), row->Editor()});
        }
        return out;
    }
    QWidget *Editor(const QString &AProp) const
    {
        for (const auto &e : Editors())
            if (e.first == AProp)
                return e.second;
        return nullptr;
    }
    /** Types a whole new entry into a field as a designer does, and commits it with Return. */
    static void Enter(QWidget *AField, const QString &AText)
    {
        QApplication::setActiveWindow(AField->window());
        AField->setFocus();
        QTest::keyClick(AField, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(AField, Qt::Key_Backspace);
        QTest::keyClicks(AField, AText);
        QTest::keyClick(AField, Qt::Key_Return);
    }

    TScopedLanguage English;
    TZorvPropPanelContainer *Box = nullptr;
};

TEST_F(InspectorEntry, AWidthOrPlacePastItsRangeIsHeldToItNeverCutByAKey)
{
    TZorvComponent *c = Place(QStringLiteral("Button"));
    ASSERT_NE(c, nullptr);
    auto *width = qobject_cast<QDoubleSpinBox *>(Editor(QStringLiteral("Width")));
    auto *x = qobject_cast<QDoubleSpinBox *>(Editor(QStringLiteral("X")));
    ASSERT_TRUE(width && x);
    ASSERT_LT(width->maximum(), 5000) << "the width's range ends before the number typed";
    const double max = width->maximum();
    Enter(width, QStringLiteral("5000"));
    EXPECT_EQ(width->value(), max) << "held to the range, not the 500 of its first keys";
    EXPECT_EQ(c->Width(), max);
    EXPECT_EQ(NoteAt(width), NumberEntryMessage(TNumberEntryVerdict::OutOfRange, QStringLiteral("5000"),
                                                SpinText(width, width->minimum()), SpinText(width, max),
                                                SpinText(width, max)));
    const double place = x->value();
    const float was = c->X();
    Enter(x, QStringLiteral("1e9"));
    EXPECT_EQ(x->value(), place) << "no number: not the 19 of its digits";
    EXPECT_EQ(c->X(), was);
    EXPECT_EQ(NoteAt(x), NumberEntryMessage(TNumberEntryVerdict::NotNumber, QStringLiteral("1e9"), {}, {}, {}));
}

TEST_F(InspectorEntry, ATitleStopsAtItsLimitAndSaysSoAndALongerStoredOneIsNeverCut)
{
    TZorvComponent *c = Place(QStringLiteral("Button"));
    ASSERT_NE(c, nullptr);
    auto *caption = qobject_cast<QLineEdit *>(Editor(QStringLiteral("Caption")));
    ASSERT_NE(caption, nullptr);
    QApplication::setActiveWindow(&Form);
    caption->setFocus();
    ASSERT_TRUE(caption->hasFocus());
    // The title the kind gave it is replaced, as a designer selects it first.
    caption->selectAll();
    QTest::keyClicks(caption, QString(300, QLatin1Char('t')));
    EXPECT_EQ(NoteAt(caption), FormatMsg(msgTextEntryTooLong, {256})) << "said while typing";
    QTest::keyClick(caption, Qt::Key_Return);
    EXPECT_EQ(caption->text(), QString(256, QLatin1Char('t')));
    EXPECT_EQ(c->property("Caption").toString(), QString(256, QLatin1Char('t')));
    EXPECT_EQ(NoteAt(caption), FormatMsg(msgTextEntryTooLong, {256}));
    TFieldNote::Hide();

    // A title longer than the limit (an older page's) is shown whole, and going
    // through the field leaves it whole.
    const QString stored = QString(200, QLatin1Char('a')) + QString(200, QLatin1Char('b'));
    c->setProperty("Caption", stored);
    Show(c);
    caption = qobject_cast<QLineEdit *>(Editor(QStringLiteral("Caption")));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), stored);
    caption->setFocus();
    QTest::keyClick(caption, Qt::Key_Return);
    Editor(QStringLiteral("X"))->setFocus();
    EXPECT_EQ(c->property("Caption").toString(), stored);
}

// The sweep: every number and name field the inspector shows for every kind,
// with entries past both ends, too long for any number, and no number at all.
TEST_F(InspectorEntry, EveryFieldOfEveryKindAnswersAWrongEntryAsItsRangeOrLimitSays)
{
    kindsweep::TScopedFontCatalogue fonts;
    const QStringList kinds = kindsweep::PageKinds();
    ASSERT_GT(kinds.size(), 100);
    const QStringList typedNumbers = {QStringLiteral("99999999"), QStringLiteral("-99999999"), QStringLiteral("1e9"),
                                      QString(40, QLatin1Char('9')), QStringLiteral("-5"), QStringLiteral("x")};
    int numberFields = 0, nameFields = 0;
    QSet<QString> rowsSeen;
    for (const QString &kind : kinds) {
        SCOPED_TRACE(kind.toStdString());
        TZorvComponent *c = Place(kind);
        ASSERT_NE(c, nullptr);
        for (const auto &[prop, first] : Editors()) {
            SCOPED_TRACE(prop.toStdString());
            QPointer<QWidget> field = first;
            if (auto *spin = qobject_cast<QAbstractSpinBox *>(field.data())) {
                // The inspector's number boxes are the program's own, which keep every key.
                ASSERT_TRUE(qobject_cast<TVaskSpinBox *>(spin) || qobject_cast<TVaskIntSpinBox *>(spin))
                    << spin->metaObject()->className();
                ++numberFields;
                rowsSeen << prop;
                for (const QString &typed : typedNumbers) {
                    SCOPED_TRACE(typed.left(12).toStdString());
                    field = Editor(prop); // a change may rebuild the rows
                    auto *box = qobject_cast<QDoubleSpinBox *>(field.data());
                    if (!box)
                        break; // the row went with a change of what the kind shows
                    const double before = box->value();
                    const QString beforeText = box->text();
                    const TNumberEntry e = JudgeNumberEntry(typed, box->minimum(), box->maximum(), box->decimals());
                    TFieldNote::Hide();
                    Enter(box, typed);
                    if (!field)
                        continue; // the row went with a change of what the kind shows
                    const bool refused = e.Verdict == TNumberEntryVerdict::NotNumber ||
                                         e.Verdict == TNumberEntryVerdict::Empty;
                    if (refused) {
                        EXPECT_EQ(box->value(), before);
                        EXPECT_EQ(box->text(), beforeText);
                    } else {
                        EXPECT_DOUBLE_EQ(box->value(), e.Value);
                        EXPECT_EQ(box->text(), SpinText(box, e.Value)) << "the field shows what it holds";
                    }
                    if (e.Verdict == TNumberEntryVerdict::AsTyped)
                        EXPECT_EQ(NoteAt(box), QString());
                    else
                        EXPECT_EQ(NoteAt(box), NumberEntryMessage(e.Verdict, typed, SpinText(box, box->minimum()),
                                                                  SpinText(box, box->maximum()),
                                                                  SpinText(box, e.Value)));
                }
            } else if (auto *combo = qobject_cast<TNumberComboEdit *>(field.data())) {
                ++numberFields;
                rowsSeen << prop;
                for (const QString &typed : typedNumbers) {
                    SCOPED_TRACE(typed.left(12).toStdString());
                    field = Editor(prop);
                    combo = qobject_cast<TNumberComboEdit *>(field.data());
                    if (!combo)
                        break;
                    const QString before = combo->currentText();
                    TFieldNote::Hide();
                    Enter(combo, typed);
                    if (!field)
                        continue;
                    const TNumberEntry e = JudgeNumberEntry(typed, combo->MinValue(), combo->MaxValue(), 0);
                    const QString shown = e.Verdict == TNumberEntryVerdict::NotNumber ? before
                                                                                      : QString::number(qint64(e.Value));
                    EXPECT_EQ(combo->currentText(), shown);
                    EXPECT_FALSE(NoteAt(combo).isEmpty());
                }
            } else if (auto *line = qobject_cast<QLineEdit *>(field.data())) {
                ++nameFields;
                rowsSeen << prop;
                const int limit = TextLengthLimit(line);
                // Only an address has no limit.
                EXPECT_EQ(limit < 0, prop == QLatin1String("ExternalURL"));
                const QString typed(limit < 0 ? 300 : limit + 5, QLatin1Char('n'));
                TFieldNote::Hide();
                Enter(line, typed);
                if (!field)
                    continue;
                if (limit < 0) {
                    EXPECT_EQ(line->text(), typed);
                } else {
                    EXPECT_EQ(line->text(), typed.left(limit));
                    EXPECT_EQ(NoteAt(line), FormatMsg(msgTextEntryTooLong, {limit}));
                }
            }
        }
    }
    // The sweep reached the rows it is about.
    for (const char *row : {"X", "Y", "Width", "Height", "Radius", "TextSize", "Caption", "ExternalURL"})
        EXPECT_TRUE(rowsSeen.contains(QString::fromLatin1(row))) << row;
    EXPECT_GT(numberFields, 300);
    EXPECT_GT(nameFields, 50);
}

} // namespace
