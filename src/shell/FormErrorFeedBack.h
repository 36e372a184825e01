#pragma once

#include <controls/UDialogForm.h>

#include <QPointer>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class THttpRequest;

/**
 * The apology shown for an error that no operation caught: the user may
 * describe what they did and send the report (message, stack, client facts)
 * to the web service. A request that fails keeps the dialog open for another
 * try; closing the dialog cancels a running request.
 */
class TFrm_ErrorFeedback : public TFrm_Dialog
{
    Q_OBJECT
public:
    static constexpr int MaxScriptLength = 512;

    explicit TFrm_ErrorFeedback(QWidget *AParent = nullptr);
    ~TFrm_ErrorFeedback() override;

    /** The error's message; the stack is the one of the error being handled. */
    void SetErrorStr(const QString &AValue, const QString &AStackTrace);
    QString ErrorMessage() const { return FErrorMessage; }
    QString StackTraceText() const { return FJCLErrorMessage; }

    /** Sends the report (the submit button). */
    void Btn_submitClick();

    QLabel *Lab_Prompt = nullptr;
    QLabel *lab_support = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Lab_ErrorScript = nullptr;
    QPlainTextEdit *Mem_ErrorScript = nullptr;
    QPushButton *Btn_submit = nullptr;
    QProgressBar *AniIndicator1 = nullptr;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void SubmitSucceeded(const QString &AReply);
    void SubmitFailed();

    QString FErrorMessage;
    QString FJCLErrorMessage;
    QPointer<THttpRequest> FRequest;
};
