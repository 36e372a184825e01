// Dates and times as the program shows them: in local time and in the form of the
// interface's language, which a switch of language changes.
#include "ScopedLanguage.h"
#include "ScopedMessageTexts.h"

#include <foundation/ZvShownTimes.h>

#include <gtest/gtest.h>

TEST(ShownTimes, EachBuiltInLanguageWritesTheMomentInItsOwnForm)
{
    const QDateTime local(QDate(2026, 12, 17), QTime(23, 36, 42));
    const struct {
        const char *Language;
        const char *Date, *Minutes, *Seconds;
    } cases[] = {
        {"English", "17 Dec 2026", "17 Dec 2026 23:36", "17 Dec 2026 23:36:42"},
        {"Chinese", "2026年12月17日", "2026年12月17日 23:36", "2026年12月17日 23:36:42"},
        {"ChineseTraditional", "2026年12月17日", "2026年12月17日 23:36", "2026年12月17日 23:36:42"},
    };
    // One manager switches through every language, the way the options dialog does, and
    // puts the texts back when it goes.
    TScopedLanguage language(QStringLiteral("English"));
    ASSERT_TRUE(language.Loaded);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Language);
        ASSERT_TRUE(language.Switch(QString::fromLatin1(c.Language)));
        EXPECT_EQ(ShownDateTime(local, TShownTime::Date), QString::fromUtf8(c.Date));
        EXPECT_EQ(ShownDate(local.date()), QString::fromUtf8(c.Date));
        EXPECT_EQ(ShownDateTime(local), QString::fromUtf8(c.Minutes));
        EXPECT_EQ(ShownDateTime(local, TShownTime::Seconds), QString::fromUtf8(c.Seconds));
        // A moment in UTC is shown in local time, as the same moment read locally is.
        EXPECT_EQ(ShownDateTime(local.toUTC(), TShownTime::Seconds), QString::fromUtf8(c.Seconds));
        // Nothing is shown for no moment.
        EXPECT_TRUE(ShownDateTime(QDateTime()).isEmpty());
        EXPECT_TRUE(ShownDate(QDate()).isEmpty());
    }
}

TEST(ShownTimes, ALanguageWithoutTheFormsShowsNumbers)
{
    const TScopedMessageTexts none(
        {{msgShownDateFormat, QString()}, {msgShownTimeFormat, QString()}, {msgShownTimeSecondsFormat, QString()}});
    const QDateTime local(QDate(2026, 1, 7), QTime(8, 5, 9));
    EXPECT_EQ(ShownDateTime(local, TShownTime::Date), QStringLiteral("2026-01-07"));
    EXPECT_EQ(ShownDateTime(local), QStringLiteral("2026-01-07 08:05"));
    EXPECT_EQ(ShownDateTime(local, TShownTime::Seconds), QStringLiteral("2026-01-07 08:05:09"));
}
