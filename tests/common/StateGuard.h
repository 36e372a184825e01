#pragma once

#include <functional>
#include <string>

namespace zvtest {

/** Tells the state of something that outlives a test (the language table, the
 *  alert display, message subscribers...) as text. */
using TStateProbe = std::function<std::string()>;

/** Adds a probe to the guard every suite runs: it reads all probes before and
 *  after each test and fails a test that leaves any of them changed, so suites
 *  pass in one process, in any order, as they do one test at a time. Returns
 *  true, to be used from a static initialiser. */
bool AddStateProbe(const char *AName, TStateProbe AProbe);

/** What every probe reads now, one "name: text" line each: a call made a
 *  second time (a registration) must leave it as the first call did. */
std::string StateText();

/** A pointer as text, for probes that tell which object is installed. */
std::string AddressText(const void *APointer);

/** Runs once before the first test, before any probe is read: for what the
 *  program sets up at start-up and keeps (a table filled once, a singleton
 *  that subscribes when first used), so whichever test comes first does not
 *  count as changing it. Returns true, to be used from a static initialiser. */
bool AddWarmUp(std::function<void()> AWarmUp);

/** For a test whose very point is a lasting change, the start-up hooks: the
 *  guard does not look at it. */
void AllowLastingStateChanges();

} // namespace zvtest
