#include "UZorvAlert.h"

#include "HalvikLogger.h"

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
    void ShowLanguageStringError(const QString &ACaption, const QString &, const QString &AText) override
    {
        WriteLog(ACaption + QStringLiteral(": ") + AText);
    }
};

TLogAlertDisplay &LogDisplay()
{
    static TLogAlertDisplay display;
    return display;
}

IAlertDisplay *GDisplay = nullptr;
TAlertResult GLastResult = arNone;

} // namespace

IAlertDisplay *TAlert::Display()
{
    return GDisplay ? GDisplay : &LogDisplay();
}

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
