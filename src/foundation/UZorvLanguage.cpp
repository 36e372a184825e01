/*
 * Picks, loads and announces the interface language through a list loader, a message loader and a
 * config store that a factory supplies. A switch loads the whole text table before it changes
 * MessageTable, the current language and the locale; then it records the choice and tells the
 * listeners. Missing keys are reported during the load through CallbackLoadErrorInfo: for a
 * built-in table this aborts the switch, for an added one the text waits in FLastErrorInfo until
 * the switch is done.
 */
#include "UZorvLanguage.h"

#include "HalvikLogger.h"
#include "UMessageTable.h"
#include "UZorvAlert.h"

// The language file's unit writes a recorded choice that is still waiting.
void FlushLanguageChoice();

namespace {

const QStringList &EnglishKeys()
{
    static const QStringList keys{QStringLiteral("English")};
    return keys;
}

const QStringList &ChineseKeys()
{
    // The order matters: LoadDefaultLanguage takes the first entry, so the start falls back to
    // Chinese, not ChineseTraditional.
    static const QStringList keys{QStringLiteral("Chinese"), QStringLiteral("ChineseTraditional")};
    return keys;
}

std::unique_ptr<TLanguageManager> &ManagerSlot()
{
    static std::unique_ptr<TLanguageManager> slot;
    return slot;
}

} // namespace

std::unique_ptr<ILanguageListLoader> TLanguageFactory::CreateListLoader(ILanguageDefaultLocale *ADefaultLocale)
{
    return std::make_unique<TLanguageListLoader>(ADefaultLocale);
}

std::unique_ptr<ILanguageMessageLoader> TLanguageFactory::CreateMessageLoader(ILanguageDefaultLocale *ADefaultLocale,
                                                                              IMessageLoaderErrorCallback *AErrorCallback)
{
    return std::make_unique<TLanguageMessageLoader>(ADefaultLocale, AErrorCallback);
}

std::unique_ptr<ILanguageConfig> TLanguageFactory::CreateConfig()
{
    return std::make_unique<TLanguageConfig>();
}

TLanguageManager::TLanguageManager(std::unique_ptr<ILanguageFactory> AFactory) : FFactory(std::move(AFactory))
{
    CheckTrue(FFactory != nullptr);
    FObservable = CreateObservable();
    FConfig = FFactory->CreateConfig();
    // Both loaders get plain pointers back to this manager, which owns them.
    FLanguageListLoader = FFactory->CreateListLoader(this);
    FMessageLoader = FFactory->CreateMessageLoader(this, this);
    // The platform's language is deliberately not consulted.
    FDefaultSystemLanguage = mslChinese;
}

TLanguageManager::~TLanguageManager() = default;

bool TLanguageManager::IsDefaultLanguage(const QString &ALanguageKey) const
{
    // An empty key counts as a caller's mistake, so callers test for it first. The comparison is
    // case-sensitive: "chinese" is not built in.
    CheckTrue(!ALanguageKey.isEmpty());
    return EnglishKeys().contains(ALanguageKey) || ChineseKeys().contains(ALanguageKey);
}

TZorvLanguageLocale TLanguageManager::GetLanguageLocale(const QString &ALanguageKey) const
{
    // Raises for an added language, so ask IsDefaultLanguage first. ChineseTraditional gives
    // mslChinese.
    if (EnglishKeys().contains(ALanguageKey))
        return mslEnglish;
    if (ChineseKeys().contains(ALanguageKey))
        return mslChinese;
    RaiseUnknownError();
}

QStringList TLanguageManager::GetDefaultLanguageListByLocale(TZorvLanguageLocale ALocale) const
{
    return ALocale == mslEnglish ? EnglishKeys() : ChineseKeys();
}

void TLanguageManager::CallbackLoadErrorInfo(bool IsDefaultLanguage, const QString &AErrorInfo)
{
    // The throw passes out through LoadLanguage, so ApplyLanguage stops before MessageTable.Assign
    // and the old texts stay.
    if (IsDefaultLanguage)
        throw TLanguageResError(AErrorInfo);
    FLastErrorInfo = AErrorInfo;
}

QList<TZorvLanguageID> TLanguageManager::LanguageList()
{
    return FLanguageListLoader->GetApplyLanguages();
}

QList<TZorvLanguageID> TLanguageManager::ApplyLanugageList()
{
    QList<TZorvLanguageID> list = LanguageList();
    const QStringList &english = GetDefaultLanguageListByLocale(mslEnglish);
    // Works on a copy; the loader's own list keeps English, which ApplyLanguage may need as the
    // fallback.
    list.removeIf([&](const TZorvLanguageID &l) { return english.contains(l.LangKey); });
    return list;
}

void TLanguageManager::ApplyLanguage(const TZorvLanguageID &AID)
{
    LanguageList(); // make sure the list is loaded before asking it
    if (AID.LangKey.isEmpty() || !FLanguageListLoader->CheckLanguageExist(AID.LangKey))
        throw EHalvikError(ZvFormat(ErrorText(5), {AID.LangKey}));
    // Choosing the current language again loads, saves and announces nothing. The first call
    // cannot end here: FCurrenLanguage is still empty and an empty key was refused above.
    if (AID.LangKey == FCurrenLanguage.LangKey)
        return;
    // The locale is mslEnglish until the first success, so an added language restored at start-up
    // fills its gaps from English; one chosen later fills them from Chinese. The loader ignores
    // the fallback when AID itself is built in.
    const QString fallbackKey =
        FCurrentLanguageLocale == mslChinese ? QStringLiteral("Chinese") : QStringLiteral("English");
    const TZorvLanguageID fallback = FLanguageListLoader->GetLanguageID(fallbackKey);
    const TMessageStrings table = FMessageLoader->LoadLanguage(fallback, AID);
    MessageTable.Assign(table);
    FCurrenLanguage = AID;
    FCurrentLanguageLocale = mslChinese;
    FConfig->SaveDefaultLanguage(AID);
    // Sent last, so that listeners asking for texts or CurrentLanguageID already get the new ones.
    TMessageManager::DefaultManager().SendMessage(this, new TLanguageChangedMessage, true);
    FObservable->NotifyObservers(new TLanguageChangedMessage, true);
}

bool TLanguageManager::SwitchLanguage(const QString &ALangKey)
{
    // CheckLanguageExist searches only what has been loaded, so the list has to be fetched first.
    LanguageList();
    if (ALangKey.isEmpty() || !FLanguageListLoader->CheckLanguageExist(ALangKey))
        return false;
    return SwitchLanguage(FLanguageListLoader->GetLanguageID(ALangKey));
}

bool TLanguageManager::SwitchLanguage(const TZorvLanguageID &ALanguageID)
{
    // An ID with an unknown key makes ApplyLanguage throw, so here, unlike in the overload by key,
    // the user sees a message box.
    try {
        ApplyLanguage(ALanguageID);
        if (!FLastErrorInfo.isEmpty())
            ShowLanguageError(FLastErrorInfo);
        return true;
    } catch (const std::exception &e) {
        HandleLoadError(e);
        return false;
    }
}

bool TLanguageManager::LoadDefaultLanguage()
{
    try {
        const QList<TZorvLanguageID> list = LanguageList();
        if (list.isEmpty())
            throw EHalvikError(ErrorText(1));
        const TZorvLanguageID saved = FConfig->GetDefaultLanguageID();
        QString key = GetDefaultLanguageListByLocale(FDefaultSystemLanguage).value(0);
        if (!saved.LangKey.isEmpty() && FLanguageListLoader->CheckLanguageExist(saved.LangKey)) {
            // A saved "English" leaves key at "Chinese", while "ChineseTraditional" or an added
            // key replaces it. IsDefaultLanguage must come first in the condition, because
            // GetLanguageLocale raises for an added key.
            const bool savedIsEnglish =
                IsDefaultLanguage(saved.LangKey) && GetLanguageLocale(saved.LangKey) == mslEnglish;
            if (!savedIsEnglish)
                key = saved.LangKey;
        }
        ApplyLanguage(FLanguageListLoader->GetLanguageID(key));
        // The start's choice is written at once (a switch's waits for the next event-loop turn).
        FlushLanguageChoice();
        if (!FLastErrorInfo.isEmpty())
            ShowLanguageError(FLastErrorInfo);
        return true;
    } catch (const std::exception &e) {
        HandleLoadError(e);
        return false;
    }
}

void TLanguageManager::HandleLoadError(const std::exception &E)
{
    const QString message = ExceptionMessage(E);
    WriteLog(message);
    // TLanguageResError derives from EHalvikError, so it must be tested first or its list of
    // missing keys would land in a plain message box.
    if (dynamic_cast<const TLanguageResError *>(&E))
        ShowLanguageError(message);
    else if (dynamic_cast<const EHalvikError *>(&E))
        TAlert::Ok(message);
    else
        TAlert::Ok(ErrorText(0));
}

void TLanguageManager::ShowLanguageError(const QString &AText)
{
    TAlert::ShowLanguageStringError(ErrorText(3), ErrorText(4), AText);
    // Left in place, the text would be shown again after the next successful switch.
    FLastErrorInfo.clear();
}

TLanguageManager &LanguageManager()
{
    auto &slot = ManagerSlot();
    if (!slot)
        slot = std::make_unique<TLanguageManager>(std::make_unique<TLanguageFactory>());
    return *slot;
}

void SetLanguageManager(std::unique_ptr<TLanguageManager> AManager)
{
    // Destroys the previous manager, so references obtained earlier from LanguageManager() must
    // not be used afterwards.
    ManagerSlot() = std::move(AManager);
}
