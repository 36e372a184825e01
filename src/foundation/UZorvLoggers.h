#pragma once

#include <QObject>
#include <QString>

#include <memory>

/** What an error report needs from higher layers: the signed-in user (and, for tests,
 *  the language). The account layer registers it; without it a report goes out signed
 *  out with the language manager's locale. */
class IErrorReportContext
{
public:
    virtual ~IErrorReportContext() = default;
    virtual bool CheckLogin() const = 0;
    virtual QString UserEmail() const = 0;
    virtual bool IsChineseLocale() const = 0;
    /** The window reports are bound to (may be nil). */
    virtual QObject *MainForm() const { return nullptr; }
};

/** Sends error reports to the web service, fire-and-forget. */
class TZorvLogger
{
public:
    static void SetURL(const QString &URL);
    static QString URL();
    static void SetContext(std::shared_ptr<IErrorReportContext> Context);
    /** The signed-in user of reports (null until the account layer registers it). */
    static std::shared_ptr<IErrorReportContext> Context();
    /** Never raises and never shows anything. */
    static void Submit(const QString &Module, const QString &DataSource);
    static void Submit(const QString &Module) { Submit(Module, QString()); }
    /** The frames of the current call stack, one per line, addresses only. */
    static QString StackTraceText();
    /** "(width,height)" of the primary screen. */
    static QString ScreenSizeText();
    static QString OSDescription();
};
