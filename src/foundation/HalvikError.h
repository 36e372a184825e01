#pragma once

#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

/** The return addresses of the calling stack, innermost first (the capture itself left out). */
std::shared_ptr<const std::vector<void *>> CaptureStackAddresses();

/** Base of every exception the program raises itself: a runtime_error that also
 *  keeps its message as QString, so non-ASCII text survives the round trip, and
 *  the stack of where it was made, for error reports. */
class EZvException : public std::runtime_error
{
public:
    explicit EZvException(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message), m_stack(CaptureStackAddresses()) {}
    const QString &Message() const noexcept { return m_message; }
    /** Where the exception was made (addresses; StackTraceOf resolves them). */
    const std::vector<void *> &StackAddresses() const noexcept { return *m_stack; }

private:
    QString m_message;
    std::shared_ptr<const std::vector<void *>> m_stack;
};

/** The framework's error whose message is meant for the user: operation
 *  boundaries catch it, log it, report it and show its message. */
class EHalvikError : public EZvException
{
public:
    using EZvException::EZvException;
};

/** Shown to the user but never reported to the web service. */
class EIngoreInfoError : public EHalvikError
{
public:
    using EHalvikError::EHalvikError;
};

/** A file that an operation needs is missing. */
class EFileNotFoundError : public EHalvikError
{
public:
    using EHalvikError::EHalvikError;
};

/** A user's error whose message is the localised one the user reads, with the English
 *  detail of what was found kept for the log and the error report. */
class EDetailedError : public EHalvikError
{
public:
    EDetailedError(const QString &message, const QString &detail) : EHalvikError(message), m_detail(detail) {}
    const QString &Detail() const noexcept { return m_detail; }

private:
    QString m_detail;
};

/** The page editor failed to load a page. */
class EWorkerLoadPageException : public EHalvikError
{
public:
    using EHalvikError::EHalvikError;
};

/** A folder path cannot be created; deliberately not an EHalvikError. */
class EDirPathError : public EZvException
{
public:
    using EZvException::EZvException;
};

/** A failed internal assertion (EnsureTrue / CheckTrue with a message). */
class EAssertionFailed : public EZvException
{
public:
    using EZvException::EZvException;
};

/** Text of any exception for logs and alerts. */
inline QString ExceptionMessage(const std::exception &e)
{
    if (auto *z = dynamic_cast<const EZvException *>(&e))
        return z->Message();
    return QString::fromUtf8(e.what());
}

/** Text of an exception for logs and error reports: its message and, where it keeps one,
 *  its English detail. */
inline QString ReportedMessage(const std::exception &e)
{
    if (auto *d = dynamic_cast<const EDetailedError *>(&e); d && !d->Detail().isEmpty())
        return d->Message() + QStringLiteral(" [") + d->Detail() + QLatin1Char(']');
    return ExceptionMessage(e);
}

/** Raises the plain base error with a message (not shown as a user error). */
[[noreturn]] inline void RaiseError(const QString &message)
{
    throw EZvException(message);
}

/** Raises the framework's user-facing error. */
[[noreturn]] inline void RaiseHalvikError(const QString &message)
{
    throw EHalvikError(message);
}

/** Raises an error that is shown but not reported. */
[[noreturn]] inline void RaiseIgnoreInfoError(const QString &message)
{
    throw EIngoreInfoError(message);
}

/** The failure of cases that cannot happen (a plain error: it is reported). */
[[noreturn]] inline void RaiseUnknownError()
{
    throw EZvException(QStringLiteral("UnKnown Error."));
}

/** Assertion that stays in release builds: raises "UnKnown Error." when false. */
inline void CheckTrue(bool condition)
{
    if (!condition)
        RaiseUnknownError();
}

/** Assertion with its own message; stays in release builds. */
inline void CheckTrue(bool condition, const QString &message)
{
    if (!condition)
        throw EAssertionFailed(message + QStringLiteral(" (HalvikSystemUtils)"));
}

/** Same as CheckTrue; both names are used by callers. */
inline void EnsureTrue(bool condition, const QString &message)
{
    CheckTrue(condition, message);
}
