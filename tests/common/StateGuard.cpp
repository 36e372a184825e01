/*
 * Compares text snapshots of long-lived state around each test and each suite, and adds a failure
 * where a probe reads differently afterwards. Probes and warm-ups gather in two shared lists; the
 * listener runs the warm-ups at program start, then reads the probes at each start and end. A
 * running test reaches the listener only through GAllowed.
 */
#include "StateGuard.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <utility>
#include <vector>

namespace zvtest {

namespace {

struct TProbe
{
    std::string Name;
    TStateProbe Read;
};

std::vector<TProbe> &Probes()
{
    // Built on the first call, so a static initialiser in another source file can register
    // whichever file is initialised first.
    static std::vector<TProbe> probes;
    return probes;
}

std::vector<std::function<void()>> &WarmUps()
{
    static std::vector<std::function<void()>> warmUps;
    return warmUps;
}

// Cleared at each test's start, so a permission lasts for one test only.
bool GAllowed = false;

std::vector<std::string> ReadAll()
{
    std::vector<std::string> out;
    out.reserve(Probes().size());
    for (const TProbe &p : Probes())
        out.push_back(p.Read());
    return out;
}

/** Appended after gtest's printer, so its end-of-test call comes first and a
 *  failure it adds is reported with the test. */
class TStateGuardListener : public ::testing::EmptyTestEventListener
{
public:
    void OnTestProgramStart(const ::testing::UnitTest &) override
    {
        for (const std::function<void()> &warmUp : WarmUps())
            warmUp();
    }

    // Around a whole suite too: SetUpTestSuite and TearDownTestSuite run
    // between these two.
    void OnTestSuiteStart(const ::testing::TestSuite &) override
    {
        FSuiteAllowed = false;
        FSuiteBefore = ReadAll();
    }

    void OnTestSuiteEnd(const ::testing::TestSuite &ASuite) override
    {
        if (!FSuiteAllowed)
            Compare(FSuiteBefore, std::string("The test suite ") + ASuite.name());
    }

    void OnTestStart(const ::testing::TestInfo &) override
    {
        GAllowed = false;
        FBefore = ReadAll();
    }

    void OnTestEnd(const ::testing::TestInfo &) override
    {
        // A permitted test exempts its whole suite too: the suite's snapshot is older than the
        // change and would report it again.
        if (GAllowed)
            FSuiteAllowed = true;
        else
            Compare(FBefore, "The test");
    }

private:
    static void Compare(const std::vector<std::string> &ABefore, const std::string &AWho)
    {
        const std::vector<std::string> after = ReadAll();
        // Readings pair up by position, so a probe added between the two is left out until the
        // next snapshot.
        for (size_t i = 0; i < after.size() && i < ABefore.size(); ++i) {
            if (after[i] != ABefore[i])
                ADD_FAILURE() << AWho << " leaves " << Probes()[i].Name << " changed (before: " << ABefore[i]
                              << "; after: " << after[i]
                              << "). Restore it when the test ends (a guard object or TearDown).";
        }
    }

    std::vector<std::string> FBefore;
    std::vector<std::string> FSuiteBefore;
    bool FSuiteAllowed = false;
};

} // namespace

bool AddStateProbe(const char *AName, TStateProbe AProbe)
{
    Probes().push_back({AName, std::move(AProbe)});
    return true;
}

bool AddWarmUp(std::function<void()> AWarmUp)
{
    WarmUps().push_back(std::move(AWarmUp));
    return true;
}

std::string StateText()
{
    std::string text;
    const std::vector<std::string> all = ReadAll();
    for (size_t i = 0; i < all.size(); ++i)
        text += Probes()[i].Name + ": " + all[i] + '\n';
    return text;
}

std::string AddressText(const void *APointer)
{
    char text[32];
    std::snprintf(text, sizeof text, "%p", APointer);
    return text;
}

void AllowLastingStateChanges() { GAllowed = true; }

// The listener list owns what is appended. Each call adds another listener, so a second call would
// report every change twice.
void InstallStateGuard()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new TStateGuardListener);
}

} // namespace zvtest
