#pragma once

#include <foundation/UMessageTable.h>
#include <foundation/UZorvLanguage.h>
#include <platform/ZvMessaging.h>

#include <QStringList>

#include <memory>

/** Loads a built-in language (announcing it as a switch does) while it lives,
 *  then puts the texts back and announces that too, so listeners that follow
 *  the language end as they began. */
class TScopedLanguage
{
public:
    explicit TScopedLanguage(const QString &ALanguage = QStringLiteral("English"))
        : FSaved(MessageTable.Strings()), FManager(std::make_unique<TLanguageFactory>())
    {
        Loaded = FManager.LoadDefaultLanguage() && FManager.SwitchLanguage(ALanguage);
    }
    bool Switch(const QString &ALanguage) { return FManager.SwitchLanguage(ALanguage); }
    ~TScopedLanguage()
    {
        MessageTable.Assign(FSaved);
        TMessageManager::DefaultManager().SendMessage(nullptr, std::make_unique<TLanguageChangedMessage>());
    }
    TScopedLanguage(const TScopedLanguage &) = delete;
    TScopedLanguage &operator=(const TScopedLanguage &) = delete;
    bool Loaded = false;

private:
    QStringList FSaved;
    TLanguageManager FManager;
};
