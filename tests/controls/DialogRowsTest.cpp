// The row builders dialogs are made of: what a row holds, in which order, and
// a check box bound to an option.
#include "TestSupport.h"
#include <controls/UDialogRows.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

/** The layout's items in order: a widget by its name, a stretch as "~". */
QStringList Items(QLayout *ALayout)
{
    // An item without a widget is written as "~", so the string list shows both the order and the
    // places of the stretches.
    QStringList out;
    for (int i = 0; i < ALayout->count(); ++i) {
        QLayoutItem *item = ALayout->itemAt(i);
        out << (item->widget() ? item->widget()->objectName() : QStringLiteral("~"));
    }
    return out;
}

QWidget *NamedWidget(QWidget *AParent, const char *AName)
{
    // AParent owns the new edit only until a row takes it in; the tests look at the parent again
    // afterwards.
    return DialogRows::Named(new QLineEdit(AParent), AName);
}

} // namespace

TEST(DialogRows, ALineHoldsItsItemsInOrderWithAStretchForEachNull)
{
    QWidget form;
    QWidget *a = NamedWidget(&form, "a");
    QWidget *b = NamedWidget(&form, "b");
    QWidget *c = NamedWidget(&form, "c");
    // Five entries give five layout items, each null becoming a stretch at its own place: a, ~, b,
    // c, ~. The look sets margins of 16 left, 0 top, 2 right and 1 bottom, then a spacing of 8.
    QWidget *row = DialogRows::Line(&form, {a, nullptr, b, c, nullptr}, {QMargins(16, 0, 2, 1), 8});
    auto *lay = qobject_cast<QHBoxLayout *>(row->layout());
    ASSERT_NE(lay, nullptr);
    EXPECT_EQ(Items(lay), (QStringList{"a", "~", "b", "c", "~"}));
    EXPECT_EQ(lay->contentsMargins(), QMargins(16, 0, 2, 1));
    EXPECT_EQ(lay->spacing(), 8);
    EXPECT_EQ(row->parentWidget(), &form);
    // The edits were made as children of the form; putting them in the line hands them over to the
    // row, which then owns them.
    for (QWidget *w : {a, b, c})
        EXPECT_EQ(w->parentWidget(), row) << w->objectName().toStdString();
    // Without a look the line has no margins and the style's spacing.
    QHBoxLayout *plain = nullptr;
    // This overload hands the new layout back through its second argument, so a caller can fill
    // the line later.
    QWidget *empty = DialogRows::Line(&form, plain);
    EXPECT_EQ(plain, empty->layout());
    EXPECT_EQ(plain->contentsMargins(), QMargins());
    // A fresh layout on a bare widget gives the spacing to compare with, since the style decides
    // the number.
    QWidget styled;
    EXPECT_EQ(plain->spacing(), (new QHBoxLayout(&styled))->spacing());
    // A look may ask for plain stretches, which share the room with expanding controls.
    QWidget *loose = DialogRows::Line(&form, {nullptr}, {QMargins(), -1, 0});
    EXPECT_EQ(static_cast<QBoxLayout *>(loose->layout())->stretch(0), 0);
    // Index 1 is the first null of the row above. A look that names no stretch factor gives it 1,
    // against the 0 asked for in the loose line.
    EXPECT_EQ(static_cast<QBoxLayout *>(row->layout())->stretch(1), 1);
}

TEST(DialogRows, ALabeledRowIsCaptionControlHintThenEmptyRoom)
{
    QWidget form;
    QWidget *edit = NamedWidget(&form, "edit");
    const DialogRows::TLabeledRow r = DialogRows::LabeledRow(&form, edit, true);
    r.Caption->setObjectName(QStringLiteral("caption"));
    r.Hint->setObjectName(QStringLiteral("hint"));
    EXPECT_EQ(Items(r.Row->layout()), (QStringList{"caption", "edit", "hint", "~"}));
    EXPECT_EQ(edit->parentWidget(), r.Row);
    // Without the third argument no hint is made, so Hint must be checked for null before use.
    EXPECT_EQ(DialogRows::LabeledRow(&form, NamedWidget(&form, "x")).Hint, nullptr);
}

TEST(DialogRows, NamedButtonsStartAsAskedAndAGroupLetsOneBeOn)
{
    QWidget form;
    QCheckBox *check = DialogRows::Check(&form, "Chk", true);
    QRadioButton *one = DialogRows::Radio(&form, "One", true);
    // A null name is allowed and leaves the object name empty.
    QRadioButton *two = DialogRows::Radio(&form, nullptr);
    QSpinBox *spin = DialogRows::Spin(&form, "Spin", 50, 100);
    EXPECT_EQ(check->objectName(), QStringLiteral("Chk"));
    EXPECT_TRUE(check->isChecked());
    EXPECT_TRUE(one->isChecked());
    EXPECT_TRUE(two->objectName().isEmpty());
    EXPECT_FALSE(two->isChecked());
    EXPECT_EQ(spin->objectName(), QStringLiteral("Spin"));
    EXPECT_EQ(spin->minimum(), 50);
    EXPECT_EQ(spin->maximum(), 100);
    // No start value is passed: the box stands on its minimum, 50, as 0 lies outside 50 to 100.
    EXPECT_EQ(spin->value(), 50);
    QButtonGroup *group = DialogRows::Group(&form, {one, two});
    EXPECT_EQ(group->parent(), &form);
    two->setChecked(true);
    EXPECT_FALSE(one->isChecked());
}

TEST(DialogRows, ABoundCheckBoxShowsItsOptionAndAClickWritesIt)
{
    // The option is the test's own: nothing of the program's is changed.
    bool option = true;
    // Passed by address, so the binding sees later changes of the flag. It is declared before the
    // form, as are option and writes, and so outlives the box that refers to it.
    bool muted = false;
    int writes = 0;
    QWidget form;
    QCheckBox *box = DialogRows::BindCheck(
        DialogRows::Check(&form, "Bound"), [&] { return option; },
        [&](bool AOn) {
            option = AOn;
            ++writes;
        },
        &muted);
    form.resize(200, 40);
    box->setGeometry(0, 0, 200, 30);
    form.show();
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(writes, 0) << "showing the option writes nothing";
    // A check box reacts only on its indicator and label, not across its 200 pixels, so the click
    // goes 8 pixels from the left edge.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    EXPECT_FALSE(option);
    EXPECT_EQ(writes, 1);
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_TRUE(option);
    EXPECT_EQ(writes, 2);
    // While the dialog reloads its boxes, they do not write back.
    muted = true;
    // The box goes off while the option stays on: muting holds back the write, not the change on
    // screen.
    box->setChecked(false);
    EXPECT_TRUE(option);
    EXPECT_EQ(writes, 2);
}

TEST(DialogRows, ABoxBoundWithoutAReaderKeepsWhatItShows)
{
    bool option = false;
    QWidget form;
    // With an empty reader the box keeps the true it was made with, and binding does not write
    // that to the option, which stays false.
    QCheckBox *box = DialogRows::BindCheck(DialogRows::Check(&form, nullptr, true), {}, [&](bool AOn) { option = AOn; });
    EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(option);
    // Setting a checked box to true again would change nothing and so report nothing; it goes off
    // first. Changes made by code are written too, not just clicks.
    box->setChecked(false);
    box->setChecked(true);
    EXPECT_TRUE(option);
}
