#pragma once

#include <foundation/UZorvAlert.h>

#include <QList>
#include <QStringList>

#include <optional>

namespace zvtest {

/**
 * The one scripted alert display of the tests. While it lives it is the
 * display of TAlert; it records every box and answers from Answers, then from
 * Fallback when set, else as if the user closed the box (OK for Ok, No for
 * YesNo, Cancel for the rest). Input boxes take their text from Inputs (else
 * the text given); the prompt-again box sets its flag from PromptAgainFlags.
 * A choice box answers the next of Choices (an index, -1 for a box closed without a
 * choice), else -1; its buttons are kept in ChoiceButtons.
 */
class TScriptedAlerts : public IAlertDisplay
{
public:
    TScriptedAlerts() { FPrevious = TAlert::SetDisplay(this); }
    ~TScriptedAlerts() override { TAlert::SetDisplay(FPrevious); }
    TScriptedAlerts(const TScriptedAlerts &) = delete;
    TScriptedAlerts &operator=(const TScriptedAlerts &) = delete;

    TAlertResult Ok(const QString &AText, const QString &ATitle, int, int) override
    {
        return Record(AText, ATitle, arOk);
    }
    TAlertResult OkCanel(const QString &AText, const QString &ATitle) override
    {
        return Record(AText, ATitle, arCancel);
    }
    TAlertResult YesNo(const QString &AText, const QString &ATitle, int, int) override
    {
        return Record(AText, ATitle, arNo);
    }
    TAlertResult YesNoCanel(const QString &AText, const QString &ATitle) override
    {
        return Record(AText, ATitle, arCancel);
    }
    void ShowLanguageStringError(const QString &ACaption, const QString &AHeading, const QString &AText) override
    {
        Windows << (ACaption + QLatin1Char('|') + AHeading + QLatin1Char('|') + AText);
    }
    TAlertResult Show(TDialogButtonTypes, const QString &AText, const QString &ATitle) override
    {
        return Record(AText, ATitle, arCancel);
    }
    void OkWithLink(const QString &AText, const QString &, const QString &, const QString &ATitle) override
    {
        Record(AText, ATitle, arOk);
    }
    QString InputText(bool AIsMultiLine, const QString &AText, const QString &ALabelText, const QString &ACaption,
                      int AMaxLength, TAlertResult &AResult) override
    {
        InputMultiLines << AIsMultiLine;
        InputMaxLengths << AMaxLength;
        InputStartTexts << AText;
        AResult = Record(ALabelText, ACaption, arCancel);
        return Inputs.isEmpty() ? AText : Inputs.takeFirst();
    }
    QString InputTextToMatch(const QString &AText, const QString &ALabelText, const QString &,
                             const QString &ACaption, TAlertResult &AResult) override
    {
        AResult = Record(ALabelText, ACaption, arCancel);
        return Inputs.isEmpty() ? AText : Inputs.takeFirst();
    }
    TAlertResult PromptAgain(TDialogButtonTypes, const QString &AText, bool &APromptAgain, const QString &,
                             const QString &, const QString &ATitle) override
    {
        if (!PromptAgainFlags.isEmpty())
            APromptAgain = PromptAgainFlags.takeFirst();
        return Record(AText, ATitle, arCancel);
    }

    int Choose(const QString &AText, const QString &ATitle, const QStringList &AButtons) override
    {
        Texts << AText;
        Titles << ATitle;
        ChoiceButtons << AButtons;
        return Choices.isEmpty() ? -1 : Choices.takeFirst();
    }

    QList<TAlertResult> Answers;
    QList<int> Choices;
    QList<QStringList> ChoiceButtons;
    std::optional<TAlertResult> Fallback;
    QStringList Inputs;
    QList<int> InputMaxLengths;
    QList<bool> PromptAgainFlags;
    /** Per input box: whether it was multi-line and the text it started with. */
    QList<bool> InputMultiLines;
    QStringList InputStartTexts;
    QStringList Texts;
    QStringList Titles;
    QStringList Windows;

private:
    TAlertResult Record(const QString &AText, const QString &ATitle, TAlertResult AClosed)
    {
        Texts << AText;
        Titles << ATitle;
        if (!Answers.isEmpty())
            return Answers.takeFirst();
        return Fallback.value_or(AClosed);
    }
    IAlertDisplay *FPrevious = nullptr;
};

} // namespace zvtest
