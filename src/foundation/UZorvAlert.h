#pragma once

#include "UZorvEnums.h"

#include <QString>
#include <QStringList>

#include <functional>

/**
 * Modal message boxes for code below the widget layers. The widgets library
 * registers the real display at start-up; without one (tests, tools) a box
 * is written to the log and answered as if the user closed it, so nothing
 * ever blocks. Tests install their own display to script answers.
 */

/** Results of a box, as the last-result value holds them. */
enum TAlertResult { arNone = 0, arOk = 1, arCancel = 2, arYes = 6, arNo = 7 };

/** The standard buttons of a dialog; as a set, bit 0 is Yes (1), then No (2),
 *  OK (4) and Cancel (8). */
enum TDialogButtonType { BtYes, BtNo, BtOk, BtCancel };
using TDialogButtonTypes = TEnumSet<TDialogButtonType>;

class IAlertDisplay
{
public:
    virtual ~IAlertDisplay() = default;
    /** Each returns the button chosen (closing the box counts as OK for Ok,
     *  Cancel for OkCanel/YesNoCanel, No for YesNo). Empty title: the default
     *  title; width/height 0: the default size. */
    virtual TAlertResult Ok(const QString &AText, const QString &ATitle, int AWidth, int AHeight) = 0;
    virtual TAlertResult OkCanel(const QString &AText, const QString &ATitle) = 0;
    virtual TAlertResult YesNo(const QString &AText, const QString &ATitle, int AWidth, int AHeight) = 0;
    virtual TAlertResult YesNoCanel(const QString &AText, const QString &ATitle) = 0;
    /** The window that lists missing language-table keys: caption, heading,
     *  and the text split into one line per key. */
    virtual void ShowLanguageStringError(const QString &ACaption, const QString &AHeading, const QString &AText) = 0;

    // The boxes below have logging defaults, so a display that only knows the
    // four basic boxes still answers them without blocking.

    /** A box with the given buttons and the title as given (even empty);
     *  closing it gives Cancel. */
    virtual TAlertResult Show(TDialogButtonTypes AButtons, const QString &AText, const QString &ATitle);
    /** An OK box with a link line under the text (hidden when ALinkText is empty). */
    virtual void OkWithLink(const QString &AText, const QString &ALinkText, const QString &ALinkURL,
                            const QString &ATitle);
    /** Text entry with OK and Cancel; returns the text in the box whatever ended it
     *  and puts the button into AResult. Empty caption: the default title. */
    virtual QString InputText(bool AIsMultiLine, const QString &AText, const QString &ALabelText,
                              const QString &ACaption, int AMaxLength, TAlertResult &AResult);
    /** Single-line entry whose OK is enabled only while the entry equals
     *  AResultText ignoring case (at most TAlert::InputMaxLength characters, as every
     *  prompt); returns the entry after OK, else "". */
    virtual QString InputTextToMatch(const QString &AText, const QString &ALabelText, const QString &AResultText,
                                     const QString &ACaption, TAlertResult &AResult);
    /** A box with a "don't prompt again" check box; APromptAgain comes in as the
     *  box's flag and goes out false when the user ticked the check box. */
    virtual TAlertResult PromptAgain(TDialogButtonTypes AButtons, const QString &AText, bool &APromptAgain,
                                     const QString &AHelpText, const QString &AHelpURL, const QString &ATitle);
    /** A box whose buttons carry the given texts, in that order; the index of the button
     *  chosen, -1 when the box was closed without a choice. No button is the default:
     *  Return chooses nothing, for a choice where every answer replaces something. */
    virtual int Choose(const QString &AText, const QString &ATitle, const QStringList &AButtons);
};

class TAlert
{
public:
    static void Ok(const QString &AText, const QString &ATitle = QString(), int AWidth = 0, int AHeight = 0);
    static void OkCanel(const QString &AText, const QString &ATitle = QString());
    static void YesNo(const QString &AText, const QString &ATitle = QString(), int AWidth = 0, int AHeight = 0);
    static void YesNoCanel(const QString &AText, const QString &ATitle = QString());
    static void ShowLanguageStringError(const QString &ACaption, const QString &AHeading, const QString &AText);

    static void Show(TDialogButtonTypes AButtons, const QString &AText, const QString &ATitle);
    /** Show, then AProc whatever the answer. */
    static void ShowCallback(TDialogButtonTypes AButtons, const QString &AText, const QString &ATitle,
                             const std::function<void()> &AProc);
    /** Leaves LastResult unchanged. */
    static void OkWithLink(const QString &AText, const QString &ALinkText, const QString &ALinkURL,
                           const QString &ATitle = QString());
    /** What a prompt takes unless its caller names a smaller limit (a name): typing or a
     *  paste past it is refused or cut to what fits, and the field says so. */
    static constexpr int InputMaxLength = 5120;
    /** Returns the entered text even after Cancel: check LastResult. A text longer than
     *  AMaxLength given by the caller (stored before the limit) is shown and kept whole. */
    static QString InputText(bool AIsMultiLine, const QString &AText, const QString &ALabelText = QString(),
                             const QString &ACaption = QString(), int AMaxLength = InputMaxLength);
    static QString InputTextToMatch(const QString &AText, const QString &ALabelText, const QString &AResultText,
                                    const QString &ACaption = QString());
    /** True when the box ended with OK (or Yes) and the trimmed entry equals the
     *  trimmed expected word, ignoring case. */
    static bool CheckInput(const QString &AText, const QString &ALabelText, const QString &AResultText);
    /** Returns the button; APromptAgain comes back false once the user ticked
     *  "don't prompt again", and callers then skip the box in future. */
    static TAlertResult PromptAgain(TDialogButtonTypes AButtons, const QString &AText, bool &APromptAgain,
                                    const QString &AHelpText = QString(), const QString &AHelpURL = QString(),
                                    const QString &ATitle = QString());

    /** See IAlertDisplay::Choose; leaves LastResult unchanged. */
    static int Choose(const QString &AText, const QString &ATitle, const QStringList &AButtons);

    /** Result of the last box, read right after the call returns (the modal result). */
    static TAlertResult LastResult();

    /** Not owned; null returns to the logging stand-in. Returns the previous one. */
    static IAlertDisplay *SetDisplay(IAlertDisplay *ADisplay);
    static IAlertDisplay *Display();
};
