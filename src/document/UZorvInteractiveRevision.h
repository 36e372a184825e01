#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <utility>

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

namespace zvinteractive {
inline std::atomic<quint64> GNamesRevision{1};
}

/** The count now: equal to one seen earlier means no name or checked flag of a command or an event was written since. */
inline quint64 ZvInteractiveNamesRevision()
{
    return zvinteractive::GNamesRevision.load(std::memory_order_relaxed);
}

/** Called by every write of a command's or an event's name or checked flag (the fields below do it themselves). */
inline void ZvInteractiveNamesChanged()
{
    zvinteractive::GNamesRevision.fetch_add(1, std::memory_order_relaxed);
}

// A member of QString that may change the text: the name's own moves the count on first.
#define ZV_NAME_WRITER(NAME)                                                                                           \
    template <typename... A>                                                                                           \
    decltype(auto) NAME(A &&...AArgs)                                                                                  \
    {                                                                                                                  \
        ZvInteractiveNamesChanged();                                                                                   \
        return QString::NAME(std::forward<A>(AArgs)...);                                                               \
    }                                                                                                                  \
    template <typename... A>                                                                                           \
    decltype(auto) NAME(A &&...AArgs) const                                                                            \
    {                                                                                                                  \
        return QString::NAME(std::forward<A>(AArgs)...);                                                               \
    }

/**
 * The name of a command or the type of an event: read as the text itself;
 * every write (an assignment, or a member that may change the text in place)
 * moves the names' count on (ZvInteractiveNamesRevision). The run time keeps
 * what it found of them between runs (a player for each command, the behaviour
 * of an event) and, while the count stands, takes it without reading thousands
 * of commands and events again.
 */
class TZvWatchedName : public QString
{
public:
    ZV_NAME_WRITER(data)
    ZV_NAME_WRITER(begin)
    ZV_NAME_WRITER(end)
    ZV_NAME_WRITER(rbegin)
    ZV_NAME_WRITER(rend)
    ZV_NAME_WRITER(front)
    ZV_NAME_WRITER(back)
    ZV_NAME_WRITER(append)
    ZV_NAME_WRITER(prepend)
    ZV_NAME_WRITER(push_back)
    ZV_NAME_WRITER(push_front)
    ZV_NAME_WRITER(insert)
    ZV_NAME_WRITER(remove)
    ZV_NAME_WRITER(removeIf)
    ZV_NAME_WRITER(replace)
    ZV_NAME_WRITER(erase)
    ZV_NAME_WRITER(fill)
    ZV_NAME_WRITER(resize)
    ZV_NAME_WRITER(truncate)
    ZV_NAME_WRITER(chop)
    ZV_NAME_WRITER(clear)
    ZV_NAME_WRITER(setNum)
    ZV_NAME_WRITER(setUnicode)
    ZV_NAME_WRITER(setUtf16)
    ZV_NAME_WRITER(setRawData)
    ZV_NAME_WRITER(swap)
    QChar &operator[](qsizetype AIndex)
    {
        ZvInteractiveNamesChanged();
        return QString::operator[](AIndex);
    }
    const QChar operator[](qsizetype AIndex) const { return QString::operator[](AIndex); }
    template <typename T>
    TZvWatchedName &operator+=(T &&AText)
    {
        QString::operator+=(std::forward<T>(AText));
        ZvInteractiveNamesChanged();
        return *this;
    }

    TZvWatchedName() = default;
    explicit TZvWatchedName(const QString &AText) : QString(AText) {}
    TZvWatchedName(const TZvWatchedName &) = default;
    TZvWatchedName &operator=(const TZvWatchedName &AOther)
    {
        QString::operator=(AOther);
        ZvInteractiveNamesChanged();
        return *this;
    }
    template <typename T>
    TZvWatchedName &operator=(T &&AText)
    {
        QString::operator=(std::forward<T>(AText));
        ZvInteractiveNamesChanged();
        return *this;
    }
};

#undef ZV_NAME_WRITER

/** The checked flag of a command or an event: read as a bool; every write moves the names' count on (as TZvWatchedName). */
class TZvWatchedFlag
{
public:
    TZvWatchedFlag() = default;
    TZvWatchedFlag(bool AValue) : FValue(AValue) {}
    TZvWatchedFlag(const TZvWatchedFlag &) = default;
    TZvWatchedFlag &operator=(bool AValue)
    {
        FValue = AValue;
        ZvInteractiveNamesChanged();
        return *this;
    }
    TZvWatchedFlag &operator=(const TZvWatchedFlag &AOther) { return *this = AOther.FValue; }
    operator bool() const { return FValue; }

private:
    bool FValue = false;
};
