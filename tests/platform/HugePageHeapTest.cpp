/*
 * Table-driven checks of the text handling behind a restart with huge pages for the heap: one
 * function extends the tunables string, one reads the kernel's mode line, and one weighs both
 * against a guard value. Inputs are plain strings, so a new case is a new row. The last check
 * feeds the first function's output to the third, to show that a restart cannot lead to another.
 */
#include <platform/ZvHugePageHeap.h>

#include <gtest/gtest.h>

namespace {

// The new entry is joined with a colon. A string that already ends in one gets no second, as the
// last row shows.
TEST(HugePageHeap, TunablesKeepWhatIsThere)
{
    struct Case { const char *old; const char *expected; } cases[] = {
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.arena_max=2:glibc.malloc.tcache_count=0",
         "glibc.malloc.arena_max=2:glibc.malloc.tcache_count=0:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.arena_max=2:", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZvTunablesWithHugePages(c.old), c.expected) << c.old;
}

TEST(HugePageHeap, KernelModeIsTheBracketedOne)
{
    // An opening bracket without its partner, as in the last row, counts as no selection.
    struct Case { const char *sysfs; bool offers; } cases[] = {
        {"always [madvise] never\n", true},
        {"[always] madvise never\n", true},
        {"always madvise [never]\n", false},
        {"always madvise never\n", false}, // no selection shown
        {"", false},                       // file missing or unreadable
        {"[madvise", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZvKernelOffersHugePages(c.sysfs), c.offers) << c.sysfs;
}

TEST(HugePageHeap, RestartsOnlyOnceAndNeverAgainstTheUsersChoice)
{
    const char *madvise = "always [madvise] never\n";
    // A null pointer stands for an unset variable. Unset and empty tunables both allow the
    // restart.
    struct Case { const char *sysfs; const char *tunables; const char *guard; bool restart; } cases[] = {
        {madvise, nullptr, nullptr, true},
        {madvise, "", nullptr, true},
        {madvise, "glibc.malloc.arena_max=2", nullptr, true},
        {"always madvise [never]\n", nullptr, nullptr, false},
        {madvise, nullptr, "1", false}, // restarted already, or turned off by hand
        {madvise, "glibc.malloc.hugetlb=1", nullptr, false},
        {madvise, "glibc.malloc.hugetlb=0", nullptr, false}, // the user said no
        {madvise, "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", nullptr, false},
        {madvise, "glibc.malloc.hugetlbx=1", nullptr, true}, // another name
    };
    // Null prints as "(unset)", which tells it from an empty string in a failure.
    for (const Case &c : cases)
        EXPECT_EQ(ZvShouldRestartForHugePages(c.sysfs, c.tunables, c.guard), c.restart)
            << c.sysfs << " / " << (c.tunables ? c.tunables : "(unset)") << " / " << (c.guard ? c.guard : "(unset)");

    // What the restart sets is a value the decision never restarts for again.
    EXPECT_FALSE(ZvShouldRestartForHugePages(madvise, ZvTunablesWithHugePages("glibc.malloc.arena_max=2").c_str(), nullptr));
}

} // namespace
