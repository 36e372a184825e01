/*
 * Checks the shared status manager and the static store of runtime options. The status works as a
 * lock with one holder: SetAppStatus takes it only from asNormal, and RestoreAppStatus gives it
 * back only when called with the held status. Giving it back also runs the procedure parked in
 * StatusProc with FilePath, once. The fixture borrows the manager, counts its OnChange calls and
 * leaves it at asNormal without callbacks. The options test likewise saves the whole store first
 * and puts it back at the end.
 */
#include <foundation/UAppRuntimeOptions.h>
#include <foundation/UAppStatus.h>

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using S = TZorvAppStatus;

/** The program's status manager, counted and put back as it was found. */
class AppStatusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must be asked before the manager is fetched, so that TearDown releases it only when none
        // was there before the test.
        FHad = HasZorvAppStatusManager();
        M = ZorvAppStatusManager();
        ASSERT_EQ(M->AppStatus(), S::asNormal);
        M->OnChange = [this](TZorvAppStatusManager *Sender) {
            EXPECT_EQ(Sender, M);
            ++Changes;
        };
    }
    void TearDown() override
    {
        // Both callbacks go before the status is given back. Otherwise the last RestoreAppStatus
        // could run a procedure still parked by a failed test, whose captured locals are gone by
        // now.
        M->OnChange = nullptr;
        M->StatusProc = nullptr;
        M->FilePath.clear();
        // Passing the current status makes this a call by the holder, so whatever a test left
        // taken returns to asNormal.
        M->RestoreAppStatus(M->AppStatus());
        if (!FHad)
            ReleaseZorvAppStatusManager();
    }
    TZorvAppStatusManager *M = nullptr;
    int Changes = 0;
    bool FHad = false;
};

} // namespace

TEST_F(AppStatusTest, TheFirstHolderKeepsTheStatusAndOnlyItGivesItBack)
{
    struct TStep
    {
        bool Take;
        S Status;
        S Expected;
        int ChangesAfter;
    };
    // The rows run in order on one manager, and ChangesAfter is a running total: taking asPreview
    // makes 1, giving it back 2, giving back asNormal 3, taking asQuitApp 4. The last row leaves
    // asQuitApp held for TearDown to return.
    const TStep steps[] = {
        {true, S::asNormal, S::asNormal, 0},        // asNormal cannot be taken
        {true, S::asPreview, S::asPreview, 1},
        {true, S::asExporting, S::asPreview, 1},    // a second holder is refused, silently
        {false, S::asExporting, S::asPreview, 1},   // only the holder gives it back
        {false, S::asPreview, S::asNormal, 2},
        {false, S::asNormal, S::asNormal, 3},       // giving back asNormal still notifies
        {true, S::asQuitApp, S::asQuitApp, 4},
        {true, S::asSuspend, S::asQuitApp, 4},
    };
    int i = 0;
    for (const TStep &s : steps) {
        if (s.Take)
            M->SetAppStatus(s.Status);
        else
            M->RestoreAppStatus(s.Status);
        EXPECT_EQ(M->AppStatus(), s.Expected) << "step " << i;
        EXPECT_EQ(M->IsAppStatusLocked(), s.Expected != S::asNormal) << "step " << i;
        EXPECT_EQ(Changes, s.ChangesAfter) << "step " << i;
        ++i;
    }
}

TEST_F(AppStatusTest, AParkedOpenRunsOnceWhenTheStatusReturnsAndOnlyTheLastOfTwo)
{
    QStringList opened;
    // There is one slot, not a queue: each call overwrites both FilePath and StatusProc, so the
    // second path replaces the first.
    auto park = [&](const QString &APath) {
        M->FilePath = APath;
        M->StatusProc = [&](const QString &P) {
            EXPECT_EQ(M->AppStatus(), S::asNormal) << "the open runs once the status is back";
            opened << P;
        };
    };
    M->SetAppStatus(S::asOpeningProject);
    park(QStringLiteral("/p/first.zv"));
    park(QStringLiteral("/p/second.zv"));
    M->RestoreAppStatus(S::asClosingProject);  // not the holder: nothing runs
    EXPECT_TRUE(opened.isEmpty());
    M->RestoreAppStatus(S::asOpeningProject);
    EXPECT_EQ(opened, QStringList{QStringLiteral("/p/second.zv")});
    EXPECT_FALSE(M->StatusProc);
    // Giving back asNormal would run a parked procedure, so an unchanged count proves that the
    // slot was emptied.
    M->RestoreAppStatus(S::asNormal);
    EXPECT_EQ(opened.size(), 1) << "run once only";

    // Giving back asNormal while nothing is held runs a parked procedure too.
    park(QStringLiteral("/p/third.zv"));
    M->RestoreAppStatus(S::asNormal);
    EXPECT_EQ(opened.last(), QStringLiteral("/p/third.zv"));
}

TEST(AppRuntimeOptions, IsTrueOnlyForAStoredTrue)
{
    const QVariantMap saved = TAppRuntimeOptions::Values();
    TAppRuntimeOptions::SetProperties(QStringLiteral("t"), true);
    TAppRuntimeOptions::SetProperties(QStringLiteral("f"), false);
    // QVariant would convert both the text "true" and the number 1 to true, so the false expected
    // for them shows that IsTrue looks at the stored type and does not convert.
    TAppRuntimeOptions::SetProperties(QStringLiteral("text"), QStringLiteral("true"));
    TAppRuntimeOptions::SetProperties(QStringLiteral("one"), 1);
    TAppRuntimeOptions::SetProperties(QStringLiteral("previewAppOS"), 3);
    const struct
    {
        const char *Name;
        bool Expected;
    } cases[] = {{"t", true}, {"f", false}, {"text", false}, {"one", false}, {"never set", false}};
    for (const auto &c : cases)
        EXPECT_EQ(TAppRuntimeOptions::IsTrue(QString::fromLatin1(c.Name)), c.Expected) << c.Name;
    EXPECT_FALSE(TAppRuntimeOptions::GetProperties(QStringLiteral("never set")).isValid());
    EXPECT_EQ(TAppRuntimeOptions::GetProperties(QStringLiteral("previewAppOS")).toInt(), 3);
    // A later value replaces the earlier one.
    TAppRuntimeOptions::SetProperties(QStringLiteral("t"), false);
    EXPECT_FALSE(TAppRuntimeOptions::IsTrue(QStringLiteral("t")));
    EXPECT_TRUE(TAppRuntimeOptions::AsJSON().contains(QStringLiteral("\"previewAppOS\":3")));
    TAppRuntimeOptions::SetValues(saved);
}
