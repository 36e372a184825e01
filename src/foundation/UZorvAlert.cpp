/*
 * Routes each message box to one display object and remembers the answer. The static TAlert calls
 * ask Display() for the registered IAlertDisplay, or for the logging one while none is set, and
 * most of them store the button in a shared last result. A caller therefore opens a box first and
 * reads LastResult() before another box replaces the value. The base-class bodies and
 * TLogAlertDisplay return at once with a fixed answer, which keeps code that asks questions
 * running without a user.
 */
#include "UZorvAlert.h"

#include "HalvikLogger.h"

// The default answer is arCancel whatever buttons were asked for, so a caller must handle Cancel
// even when its set has no such button.
TAlertResult IAlertDisplay::Show(TDialogButtonTypes, const QString &AText, const QString &)
{
    WriteLog(QStringLiteral("Alert: ") + AText);
    return arCancel;
}

// There is no answer to give back, so the link goes into the log line in full: text "Done", link
// "Open" and URL "u" give "Alert: Done Open <u>".
void IAlertDisplay::OkWithLink(const QString &AText, const QString &ALinkText, const QString &ALinkURL,
                               const QString &)
{
    WriteLog(QStringLiteral("Alert: ") + AText + QLatin1Char(' ') + ALinkText + QStringLiteral(" <") + ALinkURL
             + QLatin1Char('>'));
}

// Hands the initial text back unchanged along with arCancel, so a caller that uses the return
// value directly keeps what it had.
QString IAlertDisplay::InputText(bool, const QString &AText, const QString &ALabelText, const QString &, int,
                                 TAlertResult &AResult)
{
    WriteLog(QStringLiteral("Input: ") + ALabelText);
    AResult = arCancel;
    return AText;
}

QString IAlertDisplay::InputTextToMatch(const QString &, const QString &ALabelText, const QString &, const QString &,
                                        TAlertResult &AResult)
{
    WriteLog(QStringLiteral("Input: ") + ALabelText);
    AResult = arCancel;
    return QString();
}

// The prompt flag is left as it came in: nobody ticked the check box, so the caller will ask again
// next time.
TAlertResult IAlertDisplay::PromptAgain(TDialogButtonTypes, const QString &AText, bool &, const QString &,
                                        const QString &, const QString &)
{
    WriteLog(QStringLiteral("Alert: ") + AText);
    return arCancel;
}

int IAlertDisplay::Choose(const QString &AText, const QString &, const QStringList &AButtons)
{
    WriteLog(QStringLiteral("Choice: ") + AText + QStringLiteral(" [") + AButtons.join(QStringLiteral(" | ")) + QLatin1Char(']'));
    // 0 is a valid button index, so "no choice" has to be -1.
    return -1;
}

namespace {

// Headless stand-in: every box is logged and answered as closed.
class TLogAlertDisplay : public IAlertDisplay
{
public:
    TAlertResult Ok(const QString &AText, const QString &, int, int) override
    {
        WriteLog(QStringLiteral("Alert: ") + AText);
        return arOk;
    }
    TAlertResult OkCanel(const QString &AText, const QString &) override
    {
        WriteLog(QStringLiteral("Alert: ") + AText);
        return arCancel;
    }
    // A Yes/No box has no Cancel, so closing it must count as No; callers see a refusal and not an
    // unknown value.
    TAlertResult YesNo(const QString &AText, const QString &, int, int) override
    {
        WriteLog(QStringLiteral("Alert: ") + AText);
        return arNo;
    }
    TAlertResult YesNoCanel(const QString &AText, const QString &) override
    {
        WriteLog(QStringLiteral("Alert: ") + AText);
        return arCancel;
    }
    // The caption takes the place of the "Alert" prefix, and the heading is dropped from the log.
    void ShowLanguageStringError(const QString &ACaption, const QString &, const QString &AText) override
    {
        WriteLog(ACaption + QStringLiteral(": ") + AText);
    }
};

// The object is built on the first call and then shared, so a box raised during static
// initialisation of another source file still finds a working display.
TLogAlertDisplay &LogDisplay()
{
    static TLogAlertDisplay display;
    return display;
}

// Null means that the logging display answers. The pointer is borrowed, so a registered display
// must stay alive until SetDisplay replaces it.
IAlertDisplay *GDisplay = nullptr;
TAlertResult GLastResult = arNone;

} // namespace

IAlertDisplay *TAlert::Display()
{
    return GDisplay ? GDisplay : &LogDisplay();
}

// Returns the raw pointer, which is null if the logging display was in use. Passing that value
// back later restores the earlier state in either case.
IAlertDisplay *TAlert::SetDisplay(IAlertDisplay *ADisplay)
{
    IAlertDisplay *old = GDisplay;
    GDisplay = ADisplay;
    return old;
}

TAlertResult TAlert::LastResult()
{
    return GLastResult;
}

void TAlert::Ok(const QString &AText, const QString &ATitle, int AWidth, int AHeight)
{
    // The result is stored after the display returns, so if another box opens and closes while
    // this one is up, the outer answer is the one that remains.
    GLastResult = Display()->Ok(AText, ATitle, AWidth, AHeight);
}

void TAlert::OkCanel(const QString &AText, const QString &ATitle)
{
    GLastResult = Display()->OkCanel(AText, ATitle);
}

void TAlert::YesNo(const QString &AText, const QString &ATitle, int AWidth, int AHeight)
{
    GLastResult = Display()->YesNo(AText, ATitle, AWidth, AHeight);
}

void TAlert::YesNoCanel(const QString &AText, const QString &ATitle)
{
    GLastResult = Display()->YesNoCanel(AText, ATitle);
}

void TAlert::ShowLanguageStringError(const QString &ACaption, const QString &AHeading, const QString &AText)
{
    Display()->ShowLanguageStringError(ACaption, AHeading, AText);
}

void TAlert::Show(TDialogButtonTypes AButtons, const QString &AText, const QString &ATitle)
{
    GLastResult = Display()->Show(AButtons, AText, ATitle);
}

void TAlert::ShowCallback(TDialogButtonTypes AButtons, const QString &AText, const QString &ATitle,
                          const std::function<void()> &AProc)
{
    // The answer is stored before AProc runs, so the callback can read LastResult(). An empty
    // std::function throws when called, hence the test.
    Show(AButtons, AText, ATitle);
    if (AProc)
        AProc();
}

void TAlert::OkWithLink(const QString &AText, const QString &ALinkText, const QString &ALinkURL, const QString &ATitle)
{
    Display()->OkWithLink(AText, ALinkText, ALinkURL, ATitle);
}

QString TAlert::InputText(bool AIsMultiLine, const QString &AText, const QString &ALabelText, const QString &ACaption,
                          int AMaxLength)
{
    // Starting from arCancel makes a display that never writes its result parameter count as
    // cancelled.
    TAlertResult result = arCancel;
    const QString text = Display()->InputText(AIsMultiLine, AText, ALabelText, ACaption, AMaxLength, result);
    GLastResult = result;
    return text;
}

QString TAlert::InputTextToMatch(const QString &AText, const QString &ALabelText, const QString &AResultText,
                                 const QString &ACaption)
{
    TAlertResult result = arCancel;
    const QString text = Display()->InputTextToMatch(AText, ALabelText, AResultText, ACaption, result);
    GLastResult = result;
    // The entry is passed on only after OK, whatever text the display returned.
    return result == arOk ? text : QString();
}

bool TAlert::CheckInput(const QString &AText, const QString &ALabelText, const QString &AResultText)
{
    // This call must come first, as it sets the GLastResult tested below. With the expected word
    // "Delete", an entry of " delete " and OK gives true. The result test matters when the
    // expected word is blank, since the empty string returned after Cancel would equal it.
    const QString entered = InputTextToMatch(AText, ALabelText, AResultText);
    return entered.trimmed().toLower() == AResultText.trimmed().toLower()
           && (GLastResult == arOk || GLastResult == arYes);
}

TAlertResult TAlert::PromptAgain(TDialogButtonTypes AButtons, const QString &AText, bool &APromptAgain,
                                 const QString &AHelpText, const QString &AHelpURL, const QString &ATitle)
{
    GLastResult = Display()->PromptAgain(AButtons, AText, APromptAgain, AHelpText, AHelpURL, ATitle);
    return GLastResult;
}

int TAlert::Choose(const QString &AText, const QString &ATitle, const QStringList &AButtons)
{
    // The answer is an index and not a TAlertResult, so it is not stored in GLastResult.
    return Display()->Choose(AText, ATitle, AButtons);
}
