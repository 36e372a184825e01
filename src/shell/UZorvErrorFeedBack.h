#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>

class TFrm_ErrorFeedback;

/**
 * Where every error that no operation caught ends: one stay-on-top feedback
 * dialog at a time; an error raised while it is open is dropped. The program
 * goes on afterwards.
 */
class TZorvErrorFeedBackManager
{
public:
    /** The application's error handler. */
    void ApplicationExecption(QObject *ASender, const std::exception &E);
    void Show(const std::exception &E);
    void Show(const QString &AErrorStr);
    /** Shows the message in a plain box, then ends the application. */
    void TerminteApplication(const std::exception &E);
    /** The feedback dialog for a text and the stack it comes with (empty: the
     *  current one); nothing while one is open. */
    void ShowFeedback(const QString &AText, const QString &AStackTrace = QString());
    /** The dialog being shown, or null. */
    TFrm_ErrorFeedback *CurrentDialog() const;

private:
    QPointer<TFrm_ErrorFeedback> FDialog;
};

/** The program's one manager, created on first use. */
TZorvErrorFeedBackManager &ErrorFeedBackManager();
void ReleaseErrorFeedBackManager();

/** Errors escaping deferred calls go to the manager from now on. */
void InstallExceptionHandler();

/**
 * The program's application object: no exception crosses the event loop, one
 * that leaves an event handler goes to the error feedback instead.
 */
class TZorvApplication : public QApplication
{
public:
    TZorvApplication(int &argc, char **argv);
    bool notify(QObject *AReceiver, QEvent *AEvent) override;

    /** Runs ADeliver for the event; an exception it raises goes to the error feedback (false). */
    static bool NotifyGuarded(QObject *AReceiver, const std::function<bool()> &ADeliver);
};
