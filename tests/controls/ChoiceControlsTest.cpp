/*
 * Checks radio buttons, check box, combo box and link label through direct calls and events sent
 * straight to them. Radio buttons find their mates by group name within one window, and switching
 * one on switches its mates off before it reports its own change. When a TAcrossAction is linked,
 * the checked state and a numeric group name are shared with it, and changes travel both ways. The
 * remaining tests cover sizing by caption, refused wheel events and the look of a hovered link.
 */
#include <controls/VaskControls.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

TEST(RadioButton, GroupsByNameWithinOneWindow)
{
    QWidget form1, form2;
    QWidget *panel = new QWidget(&form1); // a different parent, same window
    auto *a = new TVaskRadioButton(&form1);
    auto *b = new TVaskRadioButton(panel);
    auto *c = new TVaskRadioButton(&form2);
    // "Size" and "size" count as the same group, since plain Latin letters are compared without
    // regard to case.
    a->SetGroupName(QStringLiteral("Size"));
    b->SetGroupName(QStringLiteral("size"));
    c->SetGroupName(QStringLiteral("Size"));
    QStringList changes;
    // The handler records who changed and the new state, as 0 or 1. The checks further down read
    // just the ending of each entry, so the first/other part serves failure messages.
    for (auto *r : {a, b, c})
        r->OnChange = [&changes, r](QObject *) {
            changes << QStringLiteral("%1=%2").arg(r == r->window()->findChild<TVaskRadioButton *>() ? "first" : "other")
                           .arg(r->IsChecked());
        };
    a->SetIsChecked(true);
    c->SetIsChecked(true);
    EXPECT_TRUE(a->IsChecked());
    EXPECT_TRUE(c->IsChecked()); // another window: independent
    // The changes made so far are dropped, so that the two entries expected below come from
    // checking b alone.
    changes.clear();
    b->SetIsChecked(true);
    EXPECT_FALSE(a->IsChecked());
    EXPECT_TRUE(b->IsChecked());
    EXPECT_TRUE(c->IsChecked());
    // The mate switches off before the new one reports.
    ASSERT_EQ(changes.size(), 2);
    EXPECT_TRUE(changes[0].endsWith(QStringLiteral("=0")));
    EXPECT_TRUE(changes[1].endsWith(QStringLiteral("=1")));

    // An accented capital is not folded.
    auto *d = new TVaskRadioButton(&form1);
    d->SetGroupName(QStringLiteral("\u00C9"));
    auto *e = new TVaskRadioButton(&form1);
    e->SetGroupName(QStringLiteral("\u00E9"));
    d->SetIsChecked(true);
    // The two names differ only by an accented capital, so they form two groups and checking e
    // leaves d on.
    e->SetIsChecked(true);
    EXPECT_TRUE(d->IsChecked());
}

TEST(RadioButton, ClickAndSpaceNeverUncheck)
{
    QWidget form;
    auto *a = new TVaskRadioButton(&form);
    a->resize(80, 20);
    int changes = 0;
    a->OnChange = [&](QObject *) { ++changes; };
    QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_TRUE(a->IsChecked());
    EXPECT_EQ(changes, 1);
    // Selecting a button that is already on, by mouse, by key or from code, neither switches it
    // off nor calls OnChange again, so the count stays at 1.
    QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(5, 10));
    QTest::keyClick(a, Qt::Key_Space);
    a->SetIsChecked(true);
    EXPECT_TRUE(a->IsChecked());
    EXPECT_EQ(changes, 1);
    // Two buttons without a group name in one window are one group.
    auto *b = new TVaskRadioButton(&form);
    b->SetIsChecked(true);
    EXPECT_FALSE(a->IsChecked());
}

TEST(CheckBox, AutoSizeFollowsTheCaption)
{
    TVaskCheckBox box;
    box.resize(10, 20);
    box.SetText(QStringLiteral("A"));
    EXPECT_EQ(box.width(), 10); // not auto-sized yet
    // Turning auto-size on measures the current caption at once; from then on a new caption
    // changes the width without another call.
    box.SetIsAutoSize(true);
    const int narrow = box.width();
    box.SetText(QStringLiteral("Don't prompt me about this again"));
    EXPECT_GT(box.width(), narrow + 100);
    // The width has to hold the offset of the text plus the measured caption, or the end of the
    // text would be cut off.
    EXPECT_GE(box.width(), box.TextLeft() + QFontMetrics(box.font()).horizontalAdvance(box.text()));
}

TEST(ComboBox, TheWheelIsLeftToTheParent)
{
    TVaskComboBox combo;
    combo.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Starting on the middle entry leaves room to move either way, so a wheel step in either
    // direction would show up as a changed index.
    combo.setCurrentIndex(1);
    const QPoint pos = combo.rect().center();
    for (int delta : {-120, 120}) {
        QWheelEvent wheel(pos, combo.mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&combo, &wheel);
        // Not taken: the platform hands it on to the parent (a scroll area scrolls).
        EXPECT_FALSE(wheel.isAccepted());
        EXPECT_EQ(combo.currentIndex(), 1);
    }
}

TEST(LinkLabel, UnderlineAndColourOnlyWhileHovered)
{
    TVasklabel label;
    label.SetFontNormalColor(0xFF1A1A1Au);
    label.SetIsLink(true);
    EXPECT_FALSE(label.font().underline());
    // The label is never shown, so entering and leaving are played by events sent directly to it.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&label, &enter);
    EXPECT_TRUE(label.font().underline());
    EXPECT_EQ(label.ShownColor(), 0xFFEB6840u);
    // The flag takes effect while the label is still hovered: the link colour gives way to the
    // normal font colour without a new enter event.
    label.SetIsShowLinkColor(false);
    EXPECT_EQ(label.ShownColor(), 0xFF1A1A1Au);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &leave);
    EXPECT_FALSE(label.font().underline());
}

TEST(RadioButton, ReleasingOutsideLeavesItUnchecked)
{
    QWidget form;
    auto *r = new TVaskRadioButton(&form);
    r->resize(80, 20);
    form.show();
    QApplication::processEvents();
    // The move event names no button as its cause but reports the left one as held, which is what
    // a drag looks like to the widget.
    auto move = [r](QPoint p) {
        QMouseEvent m(QEvent::MouseMove, QPointF(p), r->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(r, &m);
    };
    QTest::mousePress(r, Qt::LeftButton, {}, QPoint(5, 10));
    // The button is 80 pixels wide, so x = 200 is well outside it and the release there must not
    // check it.
    move(QPoint(200, 10));
    QTest::mouseRelease(r, Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_FALSE(r->IsChecked());
    QTest::mousePress(r, Qt::LeftButton, {}, QPoint(5, 10));
    move(QPoint(200, 10));
    // What counts is where the pointer is at the release: leaving and coming back within one press
    // still checks the button.
    move(QPoint(6, 10));
    QTest::mouseRelease(r, Qt::LeftButton, {}, QPoint(6, 10));
    EXPECT_TRUE(r->IsChecked());
}

TEST(RadioButton, DataIsTheCheckedState)
{
    QWidget form;
    auto *r = new TVaskRadioButton(&form);
    r->SetData(QVariant(true));
    EXPECT_EQ(r->GetData(), QVariant(true));
    // The text switches a checked button off, although QVariant's own conversion would read "yes"
    // as true.
    r->SetData(QVariant(QStringLiteral("yes")));
    EXPECT_FALSE(r->IsChecked());
}

TEST(RadioButton, ALinkedActionSuppliesStateAndGroup)
{
    QWidget form;
    TAcrossAction action;
    action.setCheckable(true);
    action.setChecked(true);
    action.SetGroupIndex(3);
    auto *mate = new TVaskRadioButton(&form);
    mate->SetGroupName(QStringLiteral("3"));
    mate->SetIsChecked(true);
    auto *a = new TVaskRadioButton(&form);
    a->resize(80, 20);
    // Linking copies the action's checked state and its group index, 3, which becomes the group
    // name "3". The mate is already in that group and checked, which makes it the witness for the
    // check below.
    a->SetAction(&action);
    EXPECT_TRUE(a->IsChecked());
    EXPECT_EQ(a->GroupName(), QStringLiteral("3"));
    // The action groups its controls itself: no group message unchecks the mate.
    EXPECT_TRUE(mate->IsChecked());

    // The action's changes reach the button.
    action.setChecked(false);
    EXPECT_FALSE(a->IsChecked());
    action.SetGroupIndex(5);
    EXPECT_EQ(a->GroupName(), QStringLiteral("5"));

    // A whole-number group name goes to the action in plain form; other text stays on the button.
    a->SetGroupName(QStringLiteral("07"));
    EXPECT_EQ(a->GroupName(), QStringLiteral("7"));
    EXPECT_EQ(action.GroupIndex(), 7);
    // A name that is no whole number cannot be stored as a group index, so the action keeps 7
    // while the button shows "Size".
    a->SetGroupName(QStringLiteral("Size"));
    EXPECT_EQ(a->GroupName(), QStringLiteral("Size"));
    EXPECT_EQ(action.GroupIndex(), 7);

    // A click executes the action and checks both.
    int runs = 0;
    // QAction emits triggered when it is executed and not when its checked state is set from code,
    // so the count proves a real execution.
    QObject::connect(&action, &QAction::triggered, [&] { ++runs; });
    QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(a->IsChecked());
    EXPECT_TRUE(action.isChecked());
    // The action changed, so the button took its group again.
    EXPECT_EQ(a->GroupName(), QStringLiteral("7"));

    // Linked to a checked button, an action keeps the button's own state and a real group name.
    TAcrossAction other;
    // The new action is unchecked and has group 9, yet the button stays checked and keeps "7":
    // here the button's own values win over those of the action.
    other.SetGroupIndex(9);
    a->SetAction(&other);
    EXPECT_TRUE(a->IsChecked());
    EXPECT_EQ(a->GroupName(), QStringLiteral("7"));
    // The action is declared after the form and so is destroyed before it; unlinking keeps the
    // button from outliving an action it is still tied to.
    a->SetAction(nullptr);
}
