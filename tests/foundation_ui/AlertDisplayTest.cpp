/*
 * Checks the message boxes that block until they are answered. An answer is queued with a zero
 * timer before the box opens and runs inside the box's own event loop; the call then returns the
 * result that the test compares. The window for missing strings needs no answer, as it is filled
 * and read without being shown.
 */
#include <foundation_ui/ZvWidgetAlertDisplay.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Answers the next modal box by pressing one of its buttons, or by closing it.
void AnswerNextBox(QMessageBox::StandardButton button)
{
    QTimer::singleShot(0, [button] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        if (button == QMessageBox::NoButton)
            box->reject();
        else
            box->button(button)->click();
    });
}

} // namespace

TEST(WidgetAlertDisplay, ResultsAndClosing)
{
    TWidgetAlertDisplay d;
    // Closing counts as the mildest answer a box has: Cancel where there is one, else No, and Ok
    // when that is the only button. The boxes are kept as functions, so none opens until its
    // answer is queued.
    struct { std::function<TAlertResult()> show; QMessageBox::StandardButton press; TAlertResult expected; const char *what; } cases[] = {
        {[&] { return d.Ok("t", "", 0, 0); }, QMessageBox::Ok, arOk, "ok"},
        {[&] { return d.Ok("t", "", 0, 0); }, QMessageBox::NoButton, arOk, "ok closed"},
        {[&] { return d.OkCanel("t", ""); }, QMessageBox::NoButton, arCancel, "ok/cancel closed"},
        {[&] { return d.YesNo("t", "", 0, 0); }, QMessageBox::Yes, arYes, "yes"},
        {[&] { return d.YesNo("t", "", 0, 0); }, QMessageBox::NoButton, arNo, "yes/no closed"},
        {[&] { return d.YesNoCanel("t", ""); }, QMessageBox::No, arNo, "no"},
        {[&] { return d.YesNoCanel("t", ""); }, QMessageBox::NoButton, arCancel, "yes/no/cancel closed"},
    };
    for (const auto &c : cases) {
        AnswerNextBox(c.press);
        EXPECT_EQ(c.show(), c.expected) << c.what;
    }
}

TEST(WidgetAlertDisplay, MissingStringsWindowListsOneKeyPerLine)
{
    TFrmLanguageStringError f;
    f.SetTexts(QStringLiteral("Caption"), QStringLiteral("Heading"), QStringLiteral("Keyword: A is missing\r\nKeyword: B is missing"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Caption"));
    EXPECT_EQ(f.Lines(), QStringList({"Keyword: A is missing", "Keyword: B is missing"}));
}

TEST(WidgetAlertDisplay, ABoxsTextCanBeSelectedWithTheMouse)
{
    // An address or a path in a message is of use only when the user can copy it.
    TWidgetAlertDisplay d;
    const QString text = QStringLiteral("Copy this address: https://example.com/help");
    QString selected;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        QLabel *label = nullptr;
        // A message box can have more than one label, such as the one for its icon, so the right
        // one is found by its text.
        for (QLabel *l : box->findChildren<QLabel *>())
            if (l->text() == text)
                label = l;
        ASSERT_NE(label, nullptr);
        // A drag from edge to edge at half height runs over the whole of a single line.
        const QPoint from(1, label->height() / 2), to(label->width() - 1, label->height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, from, label->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(label, &press);
        // A move changes no button, hence NoButton, but the held left button has to be in the
        // state, or the label takes the move for plain hovering.
        QMouseEvent move(QEvent::MouseMove, to, label->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(label, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, label->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(label, &release);
        // Read before the click below ends the box, while the label still shows its selection.
        selected = label->selectedText();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(d.Ok(text, QString(), 0, 0), arOk);
    EXPECT_TRUE(selected.contains(QStringLiteral("https://example.com/help"))) << selected.toStdString();
}
