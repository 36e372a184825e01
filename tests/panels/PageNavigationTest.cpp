/*
 * Checks the page history, which keeps two separate stacks of page IDs, one for going back and one
 * for going forward. Pushes add at the end, and a pop yields the newest ID and takes it off. The
 * tests cover empty stacks, the limit of fifty, duplicates and removal by ID.
 */
#include <panels/UZorvProjectPageNavigation.h>

#include <gtest/gtest.h>

namespace {

// Both ends are included: Ids(2, 51) gives the fifty IDs P2 to P51.
QStringList Ids(int AFrom, int ATo)
{
    QStringList r;
    for (int i = AFrom; i <= ATo; ++i)
        r << QStringLiteral("P%1").arg(i);
    return r;
}

TEST(PageNavigationTest, ANewHistoryIsEmptyAndPopsNothing)
{
    TPageNavigation n;
    EXPECT_FALSE(n.CanNext());
    EXPECT_FALSE(n.CanPrevious());
    EXPECT_EQ(n.GetNextPageID(), QString());
    EXPECT_EQ(n.GetPreviousPageID(), QString());
    EXPECT_TRUE(n.NextPages().isEmpty());
    EXPECT_TRUE(n.PreviousPages().isEmpty());
}

TEST(PageNavigationTest, EachStackKeepsItsFiftyNewestInPushOrder)
{
    TPageNavigation n;
    for (const QString &id : Ids(1, 51))
        n.SetLastOpenPage(id);
    // A forward push must not clear the back stack. With F, the forward stack receives 52 pushes,
    // so F and P1 drop out.
    n.SetNextOpenPage(QStringLiteral("F"));
    EXPECT_EQ(n.PreviousPages(), Ids(2, 51));
    for (const QString &id : Ids(1, 51))
        n.SetNextOpenPage(id);
    EXPECT_EQ(n.NextPages(), Ids(2, 51));
    EXPECT_EQ(n.PreviousPages(), Ids(2, 51));
}

TEST(PageNavigationTest, HistoryTable)
{
    // Each row: the pushes onto the back stack, one operation, what remains.
    struct TCase
    {
        const char *Name;
        QStringList Pushes;
        // Removals yield nothing, so their lambdas return an empty string to fit the shared
        // signature.
        std::function<QString(TPageNavigation &)> Op;
        QString Yield;
        QStringList Back;
    };
    // An empty result has two meanings: the stack is empty, or its newest entry is, as in the last
    // row.
    const QList<TCase> cases = {
        {"a duplicate is kept, one pop leaves the older copy", {"A", "B", "B"},
         [](TPageNavigation &n) { return n.GetPreviousPageID(); }, "B", {"A", "B"}},
        {"removing the newest occurrence only", {"A", "B", "A", "C"},
         [](TPageNavigation &n) { n.RemovePreviousPage("A", false); return QString(); }, "", {"A", "B", "C"}},
        {"removing every occurrence", {"A", "B", "A", "C"},
         [](TPageNavigation &n) { n.RemovePreviousPage("A", true); return QString(); }, "", {"B", "C"}},
        {"removing an unknown ID changes nothing", {"A", "B"},
         [](TPageNavigation &n) { n.RemovePreviousPage("Z", true); return QString(); }, "", {"A", "B"}},
        {"IDs differing in case are different entries", {"abc", "ABC"},
         [](TPageNavigation &n) { n.RemovePreviousPage("abc", true); return QString(); }, "", {"ABC"}},
        {"an empty entry is yielded and stays", {"A", ""},
         [](TPageNavigation &n) { return n.GetPreviousPageID(); }, "", {"A", ""}},
    };
    for (const TCase &c : cases) {
        TPageNavigation n;
        for (const QString &id : c.Pushes)
            n.SetLastOpenPage(id);
        EXPECT_EQ(c.Op(n), c.Yield) << c.Name;
        EXPECT_EQ(n.PreviousPages(), c.Back) << c.Name;
        EXPECT_TRUE(n.NextPages().isEmpty()) << c.Name;
    }
}

TEST(PageNavigationTest, RemovePageClearsBothStacksAndTheirFlags)
{
    TPageNavigation n;
    n.SetLastOpenPage("A");
    n.SetLastOpenPage("B");
    n.SetLastOpenPage("A");
    n.SetNextOpenPage("A");
    n.RemoveNextPage("A", false);
    EXPECT_FALSE(n.CanNext());
    n.SetNextOpenPage("A");
    n.SetNextOpenPage("A");
    // One call must remove both copies from each stack, leaving only B behind.
    n.RemovePage("A");
    EXPECT_FALSE(n.CanNext());
    EXPECT_EQ(n.PreviousPages(), QStringList{"B"});
    n.RemovePage("B");
    EXPECT_FALSE(n.CanPrevious());
    EXPECT_EQ(n.GetNextPageID(), QString());
}

} // namespace
