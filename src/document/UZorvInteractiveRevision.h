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
inline std::atomic<quint64> GCommandsRevision{1};
}

/** The count now: equal to one seen earlier means no command's name or checked flag was written since. */
inline quint64 ZvInteractiveCommandsRevision()
{
    return zvinteractive::GCommandsRevision.load(std::memory_order_relaxed);
}

/** Called by every write of a command's name or checked flag (the fields below do it themselves). */
inline void ZvInteractiveCommandsChanged()
{
    zvinteractive::GCommandsRevision.fetch_add(1, std::memory_order_relaxed);
}

// A member of QString that may change the text: the name's own moves the count on first.
#define ZV_NAME_WRITER(NAME)                                                                                           \
    template <typename... A>                                                                                           \
    decltype(auto) NAME(A &&...AArgs)                                                                                  \
    {                                                                                                                  \
        ZvInteractiveCommandsChanged();                                                                                \
        return QString::NAME(std::forward<A>(AArgs)...);                                                               \
    }                                                                                                                  \
    template <typename... A>                                                                                           \
    decltype(auto) NAME(A &&...AArgs) const                                                                            \
    {                                                                                                                  \
        return QString::NAME(std::forward<A>(AArgs)...);                                                               \
    }

/**
 * A command's name: read as the text itself; every write (an assignment, or a
 * member that may change the text in place) moves the commands' count on
 * (ZvInteractiveCommandsRevision). The run time keeps a player for each
 * command between runs and, while the count stands, takes them without
 * reading thousands of commands again.
 */
class TZvCommandName : public QString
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
        ZvInteractiveCommandsChanged();
        return QString::operator[](AIndex);
    }
    const QChar operator[](qsizetype AIndex) const { return QString::operator[](AIndex); }
    template <typename T>
    TZvCommandName &operator+=(T &&AText)
    {
        QString::operator+=(std::forward<T>(AText));
        ZvInteractiveCommandsChanged();
        return *this;
    }

    TZvCommandName() = default;
    explicit TZvCommandName(const QString &AText) : QString(AText) {}
    TZvCommandName(const TZvCommandName &) = default;
    TZvCommandName &operator=(const TZvCommandName &AOther)
    {
        QString::operator=(AOther);
        ZvInteractiveCommandsChanged();
        return *this;
    }
    template <typename T>
    TZvCommandName &operator=(T &&AText)
    {
        QString::operator=(std::forward<T>(AText));
        ZvInteractiveCommandsChanged();
        return *this;
    }
};

#undef ZV_NAME_WRITER

/** A command's checked flag: read as a bool; every write moves the commands' count on (as TZvCommandName). */
class TZvCommandFlag
{
public:
    TZvCommandFlag() = default;
    TZvCommandFlag(bool AValue) : FValue(AValue) {}
    TZvCommandFlag(const TZvCommandFlag &) = default;
    TZvCommandFlag &operator=(bool AValue)
    {
        FValue = AValue;
        ZvInteractiveCommandsChanged();
        return *this;
    }
    TZvCommandFlag &operator=(const TZvCommandFlag &AOther) { return *this = AOther.FValue; }
    operator bool() const { return FValue; }

private:
    bool FValue = false;
};
