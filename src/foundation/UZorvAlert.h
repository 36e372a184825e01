#pragma once

#include <QString>

/**
 * Modal message boxes for code below the widget layers. The widgets library
 * registers the real display at start-up; without one (tests, tools) a box
 * is written to the log and answered as if the user closed it, so nothing
 * ever blocks. Tests install their own display to script answers.
 */

/** Results of a box, as the last-result value holds them. */
enum TAlertResult { arNone = 0, arOk = 1, arCancel = 2, arYes = 6, arNo = 7 };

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
};

class TAlert
{
public:
    static void Ok(const QString &AText, const QString &ATitle = QString(), int AWidth = 0, int AHeight = 0);
    static void OkCanel(const QString &AText, const QString &ATitle = QString());
    static void YesNo(const QString &AText, const QString &ATitle = QString(), int AWidth = 0, int AHeight = 0);
    static void YesNoCanel(const QString &AText, const QString &ATitle = QString());
    static void ShowLanguageStringError(const QString &ACaption, const QString &AHeading, const QString &AText);

    /** Result of the last box, read right after the call returns. */
    static TAlertResult LastResult();

    /** Not owned; null returns to the logging stand-in. Returns the previous one. */
    static IAlertDisplay *SetDisplay(IAlertDisplay *ADisplay);
    static IAlertDisplay *Display();
};
