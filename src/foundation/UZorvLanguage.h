#pragma once

#include "HalvikError.h"
#include "HalvikTypes.h"
#include "UZorvMessageLoader.h"

#include <platform/ZvMessaging.h>

#include <memory>

/** Sent (through the message manager and the manager's observers) after
 *  every successful language switch; windows re-label themselves on it. */
class TLanguageChangedMessage : public TMessage
{
};

/** A built-in language table lacks keys; the message lists them. */
class TLanguageResError : public EHalvikError
{
public:
    using EHalvikError::EHalvikError;
};

class ILanguageFactory
{
public:
    virtual ~ILanguageFactory() = default;
    virtual std::unique_ptr<ILanguageListLoader> CreateListLoader(ILanguageDefaultLocale *ADefaultLocale) = 0;
    virtual std::unique_ptr<ILanguageMessageLoader> CreateMessageLoader(ILanguageDefaultLocale *ADefaultLocale,
                                                                        IMessageLoaderErrorCallback *AErrorCallback) = 0;
    virtual std::unique_ptr<ILanguageConfig> CreateConfig() = 0;
};

class TLanguageFactory : public ILanguageFactory
{
public:
    std::unique_ptr<ILanguageListLoader> CreateListLoader(ILanguageDefaultLocale *ADefaultLocale) override;
    std::unique_ptr<ILanguageMessageLoader> CreateMessageLoader(ILanguageDefaultLocale *ADefaultLocale,
                                                                IMessageLoaderErrorCallback *AErrorCallback) override;
    std::unique_ptr<ILanguageConfig> CreateConfig() override;
};

/**
 * Owns the user-interface language: loads the saved one at start-up, switches
 * on request, fills MessageTable and announces the change.
 *
 * Rules: the first start is in Simplified Chinese whatever the system
 * language; English is never offered in ApplyLanugageList and a saved English
 * is not restored. After any successful switch CurrentLocale is mslChinese.
 * A failed switch leaves language, table and locale as they were.
 */
class TLanguageManager : public TCommonInterfaced, public ILanguageDefaultLocale, public IMessageLoaderErrorCallback
{
public:
    /** AFactory must not be null. */
    explicit TLanguageManager(std::unique_ptr<ILanguageFactory> AFactory);
    ~TLanguageManager() override;

    /** At start-up; false ends the program (the error has been shown). */
    bool LoadDefaultLanguage();
    /** False without any message for a key not in the list. */
    bool SwitchLanguage(const QString &ALangKey);
    /** False (after showing the error) when the language cannot be loaded. */
    bool SwitchLanguage(const TZorvLanguageID &ALanguageID);

    /** All languages: English, Chinese, ChineseTraditional, then added ones. */
    QList<TZorvLanguageID> LanguageList();
    /** The languages offered to the user: LanguageList without English. */
    QList<TZorvLanguageID> ApplyLanugageList();
    TZorvLanguageID CurrentLanguageID() const { return FCurrenLanguage; }
    TZorvLanguageLocale CurrentLocale() const { return FCurrentLanguageLocale; }
    IObservable *Observable() const { return FObservable.get(); }
    ILanguageListLoader *ListLoader() const { return FLanguageListLoader.get(); }
    ILanguageMessageLoader *MessageLoader() const { return FMessageLoader.get(); }
    ILanguageConfig *Config() const { return FConfig.get(); }

    // ILanguageDefaultLocale
    bool IsDefaultLanguage(const QString &ALanguageKey) const override;
    TZorvLanguageLocale GetLanguageLocale(const QString &ALanguageKey) const override;
    QStringList GetDefaultLanguageListByLocale(TZorvLanguageLocale ALocale) const override;

    // IMessageLoaderErrorCallback: raises TLanguageResError for a built-in
    // table, remembers the text for an added language.
    void CallbackLoadErrorInfo(bool IsDefaultLanguage, const QString &AErrorInfo) override;

protected:
    /** Shows the error (missing-strings window, message box or the generic
     *  text 0) and logs its message. */
    virtual void HandleLoadError(const std::exception &E);
    /** Shows the missing-strings window and clears the remembered text. */
    virtual void ShowLanguageError(const QString &AText);

private:
    void ApplyLanguage(const TZorvLanguageID &AID);
    QString ErrorText(int AIndex) const { return GetLanguageErrorText(FDefaultSystemLanguage, AIndex); }

    std::unique_ptr<ILanguageFactory> FFactory;
    std::unique_ptr<ILanguageConfig> FConfig;
    std::unique_ptr<ILanguageMessageLoader> FMessageLoader;
    std::unique_ptr<ILanguageListLoader> FLanguageListLoader;
    TZorvLanguageLocale FCurrentLanguageLocale = mslEnglish;
    TZorvLanguageLocale FDefaultSystemLanguage = mslChinese;
    TZorvLanguageID FCurrenLanguage;
    std::shared_ptr<IObservable> FObservable;
    QString FLastErrorInfo;
};

/** The program's one language manager, created on first use. */
TLanguageManager &LanguageManager();
/** Replaces the program's manager (tests); null makes a fresh default one on next use. */
void SetLanguageManager(std::unique_ptr<TLanguageManager> AManager);
