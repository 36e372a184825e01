#pragma once

#include <foundation/UZorvMessageLoader.h>
#include <platform/ZvMessaging.h>

#include <QString>

#include <memory>

class QTranslator;

/**
 * Qt's own texts (the standard buttons, the file and colour dialogs) in the
 * language of the interface: while it lives, the translations Qt ships for
 * that language are installed, and changed with every language switch. The
 * English interface, or a language Qt has no translations for, leaves Qt's
 * English texts.
 */
class TQtTranslations
{
public:
    TQtTranslations();
    ~TQtTranslations();
    TQtTranslations(const TQtTranslations &) = delete;
    TQtTranslations &operator=(const TQtTranslations &) = delete;

    /** The Qt locale name ("zh_CN", "zh_TW") of an interface language; empty for English. */
    static QString QtLocaleName(const QString &ALangKey, TZorvLanguageLocale ALocale);
    /** The locale whose translations are installed now; empty when none are. */
    QString InstalledLocale() const { return FInstalled; }

private:
    void Apply();

    std::unique_ptr<QTranslator> FTranslator;
    QString FInstalled;
    TMessageSubscription FSubscription;
};
