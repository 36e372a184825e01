#include <foundation_ui/ZvWidgetAlertDisplay.h>

#include <QApplication>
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
