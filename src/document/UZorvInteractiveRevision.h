#pragma once

#include <QtGlobal>

#include <atomic>

/**
 * One change count for the values of every interaction command's parameters
 * in the program. Every writer of a parameter's value (TInteractiveCommand's
 * SetValue and Assign, the list's AssignParam, a parameter's Assign, the XML
 * reader, the popup's script) moves it on, after the write; a reader that
 * keeps values taken from parameters (the run time's players) takes them
 * again when the count differs from the one it saw.
 *
 * One count, not one per command: a parameter does not know the command that
 * holds it (it lives in a shared pointer and may outlive its list), and values
 * are written while the user edits or a popup sets up its own commands, never
 * per command played, so a change anywhere making every player read its
 * command once more costs nothing that matters.
 *
 * Code that writes a parameter's Value field itself must call
 * ZvInteractiveValuesChanged() after it.
 */
namespace zvinteractive {
inline std::atomic<quint64> GValuesRevision{1};
}

/** The count now: equal to one seen earlier means no parameter value was written since. */
inline quint64 ZvInteractiveValuesRevision()
{
    return zvinteractive::GValuesRevision.load(std::memory_order_relaxed);
}

/** Called by every writer of a parameter's value, after writing it. */
inline void ZvInteractiveValuesChanged()
{
    zvinteractive::GValuesRevision.fetch_add(1, std::memory_order_relaxed);
}

namespace zvinteractive {
inline std::atomic<quint64> GListChanges{1};
}

/**
 * A change count no other list, nor this list before, has had: lists of the
 * interaction tree take a new one whenever their items change, so a count
 * kept from a list says whether it still holds the same items in the same
 * order, also where a list freed meanwhile left its address to another.
 */
inline quint64 ZvNextInteractiveListChange()
{
    return zvinteractive::GListChanges.fetch_add(1, std::memory_order_relaxed) + 1;
}
