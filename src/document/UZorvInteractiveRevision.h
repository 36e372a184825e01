#pragma once

#include <QtGlobal>

#include <atomic>

template <typename T>
class TInteractiveOwnedList;
class TInteractiveCommandParam;

/**
 * One change count for the interaction trees of the program: it moves on
 * whenever a parameter's value or name is written, and whenever a list of a
 * tree gets, loses or reorders an item. A reader that keeps what it took from
 * the tree (the run time's players and compiled commands) takes it again when
 * the count differs from the one it saw.
 *
 * One count, not one per command: a parameter does not know the command that
 * holds it, and the tree changes while the user edits or a page is read,
 * never per command played, so a change anywhere making every player read its
 * command once more costs nothing that matters.
 *
 * Only the setters of the parameters and the lists move it (they are its
 * friends): no caller has a write to announce.
 */
class TZvInteractiveRevision
{
public:
    /** Equal to a count read earlier: nothing of any tree was written since. */
    static quint64 Now() { return FCount.load(std::memory_order_relaxed); }

private:
    template <typename T>
    friend class TInteractiveOwnedList;
    friend class TInteractiveCommandParam;
    /** Moves the count on and returns the new one: never given out twice. */
    static quint64 Next() { return FCount.fetch_add(1, std::memory_order_relaxed) + 1; }
    static inline std::atomic<quint64> FCount{1};
};

inline quint64 ZvInteractiveValuesRevision()
{
    return TZvInteractiveRevision::Now();
}
