/*
 * Checks how SplitText cuts a text into a list: mode 1 at commas, with quoting, mode 0 at line
 * ends, while mode 2 raises an error. Both tests pass in a list that already holds an item, which
 * shows that old contents are replaced and not added to.
 */
#include <foundation/HalvikError.h>
#include <foundation/USysUtils.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase
{
    int mode;
    QString text;
    QStringList expected;
};

} // namespace

TEST(SplitText, ModesGiveTheirItems)
{
    // A comma at the end gives an empty last item, but a line feed at the end does not. Carriage
    // returns are dropped and never split, so "a\rb\nc" gives "ab" and "c". Empty text gives no
    // items in either mode.
    const SplitCase cases[] = {
        {1, QStringLiteral("a,b"), {QStringLiteral("a"), QStringLiteral("b")}},
        {1, QStringLiteral("a\uFF0Cb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {1, QStringLiteral("a"), {QStringLiteral("a")}},
        {1, QString(), {}},
        // Blanks stay; quotes are removed, a doubled quote inside is one quote.
        {1, QStringLiteral(" a , b"), {QStringLiteral(" a "), QStringLiteral(" b")}},
        {1, QStringLiteral("\"x,y\",z"), {QStringLiteral("x,y"), QStringLiteral("z")}},
        {1, QStringLiteral("\"say \"\"hi\"\"\",2"), {QStringLiteral("say \"hi\""), QStringLiteral("2")}},
        {1, QStringLiteral("a,"), {QStringLiteral("a"), QString()}},
        // A half-width split wins over full-width commas inside the items.
        {1, QStringLiteral("a\uFF0Cb,c"), {QStringLiteral("a\uFF0Cb"), QStringLiteral("c")}},
        {0, QStringLiteral("a\r\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {0, QStringLiteral("a\n\nb"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {0, QStringLiteral("a\n"), {QStringLiteral("a")}},
        {0, QStringLiteral("a\rb\nc"), {QStringLiteral("ab"), QStringLiteral("c")}},
        {0, QStringLiteral("a\r"), {QStringLiteral("a")}},
        {0, QStringLiteral("\n"), {QString()}},
        {0, QString(), {}},
    };
    for (const SplitCase &c : cases) {
        QStringList list{QStringLiteral("stale")};
        SplitText(list, c.mode, c.text);
        EXPECT_EQ(list, c.expected) << c.mode << " " << c.text.toStdString();
    }
}

TEST(SplitText, UnknownModeRaisesAndEmptiesTheList)
{
    QStringList list{QStringLiteral("stale")};
    try {
        SplitText(list, 2, QStringLiteral("a"));
        // FAIL returns from the test, so the check of the list below runs only after an error was
        // raised.
        FAIL() << "no error";
    } catch (const EHalvikError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Delimite mode error."));
    }
    // The old items are gone even though the call failed, so a caller cannot fall back on them.
    EXPECT_TRUE(list.isEmpty());
}
