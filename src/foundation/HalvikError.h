#pragma once

#include <QString>

#include <stdexcept>

/** The framework's error whose message is meant for the user: operation
 *  boundaries catch it, log it, report it and show its message. */
class EHalvikError : public std::runtime_error
{
public:
    explicit EHalvikError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &Message() const noexcept { return m_message; }

private:
    QString m_message;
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

/** The page editor failed to load a page. */
class EWorkerLoadPageException : public EHalvikError
{
public:
    using EHalvikError::EHalvikError;
};

/** A folder path cannot be created; deliberately not an EHalvikError. */
class EDirPathError : public std::runtime_error
{
public:
    explicit EDirPathError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &Message() const noexcept { return m_message; }

private:
    QString m_message;
};

/** Text of any exception for logs and alerts. */
inline QString ExceptionMessage(const std::exception &e)
{
    if (auto *h = dynamic_cast<const EHalvikError *>(&e))
        return h->Message();
    if (auto *d = dynamic_cast<const EDirPathError *>(&e))
        return d->Message();
    return QString::fromUtf8(e.what());
}

/** The failure of cases that cannot happen. */
[[noreturn]] inline void RaiseUnknownError()
{
    throw EHalvikError(QStringLiteral("UnKnown Error."));
}

/** Assertion that stays in release builds: raises "UnKnown Error." when false. */
inline void CheckTrue(bool condition)
{
    if (!condition)
        RaiseUnknownError();
}
