/*
 * Sends exceptions that reach the event loop or a deferred call to a single feedback dialog.
 * NotifyGuarded and the handler set by InstallExceptionHandler both catch the exception and pass
 * it to the shared manager, which is created on first use. Its ShowFeedback logs the text, adds a
 * stack trace and runs the dialog modally. FDialog is the state that ties this together: while it
 * is set, another error returns at once.
 */
#include "UZorvErrorFeedBack.h"

#include "FormErrorFeedBack.h"

#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikStackTrace.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UZorvAlert.h>

#include <memory>

namespace {

std::unique_ptr<TZorvErrorFeedBackManager> &FeedbackInstance()
{
    // Holding a pointer rather than the manager itself lets ReleaseErrorFeedBackManager destroy
    // it; the next use then makes a new one.
    static std::unique_ptr<TZorvErrorFeedBackManager> manager;
    return manager;
}

} // namespace

TFrm_ErrorFeedback *TZorvErrorFeedBackManager::CurrentDialog() const
{
    return FDialog;
}

void TZorvErrorFeedBackManager::ApplicationExecption(QObject *, const std::exception &E)
{
    Show(E);
}

void TZorvErrorFeedBackManager::Show(const std::exception &E)
{
    ShowFeedback(ExceptionMessage(E), StackTraceOf(E));
}

void TZorvErrorFeedBackManager::Show(const QString &AErrorStr)
{
    ShowFeedback(AErrorStr);
}

void TZorvErrorFeedBackManager::TerminteApplication(const std::exception &E)
{
    TAlert::Ok(ExceptionMessage(E));
    QCoreApplication::exit(0);
}

void TZorvErrorFeedBackManager::ShowFeedback(const QString &AText, const QString &AStackTrace)
{
    // An error raised while the dialog runs is one the user is already reporting.
    if (FDialog)
        return;
    WriteLog(QStringLiteral("Unhandled error: %1").arg(AText));
    auto dialog = std::make_unique<TFrm_ErrorFeedback>();
    // Set before exec(), whose nested event loop can raise further errors; those must find the
    // dialog and return.
    FDialog = dialog.get();
    dialog->SetErrorStr(AText, AStackTrace.isEmpty() ? CurrentStackTraceText() : AStackTrace);
    dialog->exec();
    FDialog = nullptr;
}

TZorvErrorFeedBackManager &ErrorFeedBackManager()
{
    if (!FeedbackInstance())
        FeedbackInstance() = std::make_unique<TZorvErrorFeedBackManager>();
    return *FeedbackInstance();
}

void ReleaseErrorFeedBackManager()
{
    FeedbackInstance().reset();
}

void InstallExceptionHandler()
{
    SetDeferredExceptionHandler([](std::exception_ptr AError) {
        try {
            // An exception_ptr can be inspected only by throwing it again.
            std::rethrow_exception(AError);
        } catch (const std::exception &e) {
            ErrorFeedBackManager().ApplicationExecption(nullptr, e);
        } catch (...) {
            ErrorFeedBackManager().Show(QStringLiteral("Unknown error."));
        }
    });
}

TZorvApplication::TZorvApplication(int &argc, char **argv) : QApplication(argc, argv)
{
}

bool TZorvApplication::notify(QObject *AReceiver, QEvent *AEvent)
{
    return NotifyGuarded(AReceiver, [&] { return QApplication::notify(AReceiver, AEvent); });
}

bool TZorvApplication::NotifyGuarded(QObject *AReceiver, const std::function<bool()> &ADeliver)
{
    try {
        return ADeliver();
    } catch (const std::exception &e) {
        ErrorFeedBackManager().ApplicationExecption(AReceiver, e);
    } catch (...) {
        ErrorFeedBackManager().Show(QStringLiteral("Unknown error."));
    }
    // Reached only after a caught exception: the event counts as not handled.
    return false;
}
