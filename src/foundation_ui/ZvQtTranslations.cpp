/*
 * Keeps Qt's own translations in step with the interface language. The constructor subscribes to
 * the language message and applies the current language at once; each message then runs Apply,
 * which maps the language to a Qt locale and swaps the installed translator only when that locale
 * differs.
 */
#include "ZvQtTranslations.h"

#include <foundation/HalvikLogger.h>
#include <foundation/UZorvLanguage.h>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

TQtTranslations::TQtTranslations()
{
    FSubscription = TMessageSubscription(TMessageManager::DefaultManager().Subscribe<TLanguageChangedMessage>(
        [this](const void *, TLanguageChangedMessage &) { Apply(); }));
    Apply();
}

TQtTranslations::~TQtTranslations()
{
    if (FTranslator)
        QCoreApplication::removeTranslator(FTranslator.get());
}

QString TQtTranslations::QtLocaleName(const QString &ALangKey, TZorvLanguageLocale ALocale)
{
    if (ALangKey.compare(QLatin1String("ChineseTraditional"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("zh_TW");
    if (ALangKey.compare(QLatin1String("English"), Qt::CaseInsensitive) == 0)
        return QString();
    // Simplified Chinese, and an added language, which is read as Chinese.
    return ALocale == mslChinese ? QStringLiteral("zh_CN") : QString();
}

void TQtTranslations::Apply()
{
    const TLanguageManager &m = LanguageManager();
    const QString locale = QtLocaleName(m.CurrentLanguageID().LangKey, m.CurrentLocale());
    if (locale == FInstalled)
        return;
    if (FTranslator) {
        QCoreApplication::removeTranslator(FTranslator.get());
        FTranslator.reset();
    }
    // Cleared before the load, so after a failed load InstalledLocale is empty and the next
    // language message tries again.
    FInstalled.clear();
    if (locale.isEmpty())
        return;
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_") + locale, folder)) {
        // Without the translations the dialogs stay in English; the interface works on.
        WriteLog(QStringLiteral("Qt's translations for %1 not found in %2").arg(locale, folder));
        return;
    }
    // The application does not take ownership of an installed translator, so FTranslator has to
    // keep it alive until it is removed.
    QCoreApplication::installTranslator(translator.get());
    FTranslator = std::move(translator);
    FInstalled = locale;
}
