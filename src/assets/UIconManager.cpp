#include "UIconManager.h"

#include <document/UZorvTypes.h>
#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvLanguage.h>
#include <foundation/HalvikLogger.h>

#include <QSvgRenderer>

#include <algorithm>
#include <vector>

namespace {

// The managers alive, oldest first, and what was registered before the first of them: the
// newest registers itself, and whichever goes first, the registration never names a gone one.
std::vector<TIconManager *> &LiveManagers()
{
    static std::vector<TIconManager *> live;
    return live;
}
IIconManager *GOutsideManager = nullptr;
TIconManager::TLibPanelFactory GLibPanelFactory;

bool IsChineseKey(const QString &AKey)
{
    return AKey == QLatin1String("Chinese") || AKey == QLatin1String("ChineseTraditional");
}

} // namespace

QStringList TIconManager::ClassicLibraryFiles()
{
    return {QStringLiteral("charge"), QStringLiteral("free")};
}

QStringList TIconManager::VectorLibraryFiles()
{
    return {QStringLiteral("zvLine"),  QStringLiteral("zvLineMore"), QStringLiteral("zvFill"),
            QStringLiteral("zvSharp"), QStringLiteral("zvSharpFill"), QStringLiteral("zvRound"),
            QStringLiteral("zvRoundLine"), QStringLiteral("hkiconfontB")};
}

TIconManager::TIconManager()
    : FIconLibrary(std::make_unique<TIconAssetLibGroup<TZorvIconAsset>>()),
      FSvgLibrary(std::make_unique<TIconAssetLibGroup<TZorvSvgAsset>>())
{
    FLanguageKey = LanguageManager().CurrentLanguageID().LangKey;
    FLanguageSubscription = TMessageSubscription(TMessageManager::DefaultManager().Subscribe<TLanguageChangedMessage>(
        [this](const void *ASender, TLanguageChangedMessage &) { OnLanguageChanged(ASender); }));
    FIconLibrary->SetRecentFilename(GetConfigDir() + QStringLiteral("/png_icon.xml"));
    FIconLibrary->SetWorkerDir(GetWireframeIconsDir());
    FIconLibrary->SetLoadFiles(ClassicLibraryFiles());
    FSvgLibrary->SetRecentFilename(GetConfigDir() + QStringLiteral("/svg_icon.xml"));
    FSvgLibrary->SetWorkerDir(GetIconsDir() + QStringLiteral("/svg"));
    FSvgLibrary->SetLoadFiles(VectorLibraryFiles());
    if (LiveManagers().empty())
        GOutsideManager = IconManager();
    LiveManagers().push_back(this);
    RegisterIconManager(this);
}

TIconManager::~TIconManager()
{
    FLanguageSubscription.Reset();
    // The panel shows this manager's icons: it must not outlive them.
    FIconDisplay = nullptr;
    delete FPanel.data();
    std::vector<TIconManager *> &live = LiveManagers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (IconManager() == this)
        RegisterIconManager(live.empty() ? GOutsideManager : live.back());
}

void TIconManager::LoadLibrary()
{
    if (FLanguageKey == FOldLanguageID && !FOldLanguageID.isNull())
        return;
    FOldLanguageID = FLanguageKey.isNull() ? QStringLiteral("") : FLanguageKey;
    const bool chinese = IsChineseKey(FLanguageKey);
    FIconLibrary->SetWorkerDir(GetWireframeIconsDir());
    FIconLibrary->SetChinese(chinese);
    FSvgLibrary->SetChinese(chinese);
    try {
        FIconLibrary->LoadLibs();
        FSvgLibrary->LoadLibs(&TIconManager::CheckIconFont);
    } catch (const EHalvikError &e) {
        // A lost folder and a glyph that does not draw say so in the user's language already. A
        // broken or doubled library is a damaged installation as well: the user is told so in
        // their language, with the library's own words below for a report.
        const QString damaged = MessageTable[msgMainFontMissing];
        if (e.Message() == MessageTable[msgAssetIconDirectoryNotExist] || e.Message() == damaged)
            throw;
        throw EHalvikError(damaged + QLatin1Char('\n') + e.Message());
    }
}

void TIconManager::CheckIconFont(const TIconAssetLib<TZorvSvgAsset> &ALib)
{
    if (IsPreviewApp || ALib.Assets().empty())
        return;
    // Glyphs are drawn from SVG, so the "font" is there when its first glyph draws.
    if (!QSvgRenderer(ALib.Assets().front().GetContents()).isValid())
        throw EHalvikError(MessageTable[msgMainFontMissing]);
}

void TIconManager::OnLanguageChanged(const void *ASender)
{
    // Only the language manager announces a switch; a null sender puts a language back.
    FLanguageKey = ASender ? static_cast<const TLanguageManager *>(ASender)->CurrentLanguageID().LangKey
                           : LanguageManager().CurrentLanguageID().LangKey;
    if (FOldLanguageID.isNull())
        return; // never loaded: nothing to follow
    try {
        LoadLibrary();
        if (FPanelParent)
            CreateLibPanel(FPanelParent);
        BuildLibrary();
    } catch (const EZvException &e) {
        WriteLog(e.Message());
    }
}

TIconManager::TLibPanelFactory TIconManager::SetLibPanelFactory(TLibPanelFactory AFactory)
{
    TLibPanelFactory old = std::move(GLibPanelFactory);
    GLibPanelFactory = std::move(AFactory);
    return old;
}

void TIconManager::CreateLibPanel(QObject *AParent)
{
    FPanelParent = AParent;
    if (FPanel) {
        FIconDisplay = nullptr;
        delete FPanel.data();
    }
    if (!GLibPanelFactory || !AParent)
        return;
    IIconDisplay *display = nullptr;
    FPanel = GLibPanelFactory(AParent, *this, display);
    FIconDisplay = FPanel ? display : nullptr;
    FPanelMade = FPanel != nullptr;
}

void TIconManager::BuildLibrary()
{
    if (IIconDisplay *display = Display())
        display->BuildLibrary();
}

IIconDisplay *TIconManager::Display()
{
    // A panel its host took with it leaves no display behind.
    if (FPanelMade && !FPanel) {
        FIconDisplay = nullptr;
        FPanelMade = false;
    }
    return FIconDisplay;
}

void TIconManager::SetSearchFocus()
{
    if (IIconDisplay *display = Display())
        display->SetSearchFocus();
}

IZorvIconAsset *TIconManager::FindPngAsset(const QString &AID)
{
    return FIconLibrary->FindAsset(AID);
}

IZorvSvgAsset *TIconManager::FindSvgAsset(const QString &AKey)
{
    return FSvgLibrary->FindAsset(AKey);
}

TIconManager *GetIconManager()
{
    return dynamic_cast<TIconManager *>(IconManager());
}
