/*
 * Ties the project manager to the desktop program: file prompts, information texts, network
 * requests and fonts. RegisterDesktopClasses is the start-up entry; it loads the fonts, hooks the
 * request callback and registers the factory whose alerts the project manager then uses. Those
 * alerts send their texts to the one shared panel pointer, or to the log while no panel is set.
 */
#include <document/UZorvPagesDesktop.h>

#include <document/UZorvPageFactory.h>
#include <document/UZorvTypes.h>

#include <foundation/HalvikError.h>
#include <foundation/HalvikFonts.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvAlert.h>

namespace {
// Not owned: whoever installs the panel must set null again before destroying it.
IProjectInfoPanel *GPanel = nullptr;
}

void SetProjectInfoPanel(IProjectInfoPanel *APanel) { GPanel = APanel; }
IProjectInfoPanel *ProjectInfoPanel() { return GPanel; }

bool TProjectDesktopManagerAlert::IsOpenProjectShowPrompt(const QString &fileName)
{
    return GetFileByteSize(fileName) >= PromptFileSize;
}

void TProjectDesktopManagerAlert::ShowOpenPropInfo(const QString &content)
{
    if (GPanel)
        GPanel->Show(content);
    else
        WriteLog(content);
}

void TProjectDesktopManagerAlert::ShowOpenProgressPropInfo(const QString &, int)
{
    RaiseUnknownError();
}

void TProjectDesktopManagerAlert::HideOpenPropInfo()
{
    if (GPanel)
        GPanel->Hide();
}

void TProjectDesktopManagerAlert::Alert(const QString &content)
{
    TAlert::Ok(content);
}

IProjectAlertPtr TProjectDesktopManagerFactory::CreateProjectAlert()
{
    return std::make_shared<TProjectDesktopManagerAlert>();
}

void TBeforeRequestCallback::BeforeRequest(TBaseRequest *ARequest)
{
    // The empty check matters because every string contains the empty string, so without it
    // requests to any address would get the parameter.
    if (!ARequest || TURLHelper::ApiBase.isEmpty())
        return;
    if (ARequest->URL().contains(TURLHelper::ApiBase))
        ARequest->AddParameter(QStringLiteral("clientversion"), QString::fromLatin1(ClientVersion));
}

void RegisterBeforeRequestCallback()
{
    NetworkServiceGroup().RegisterCallback(std::make_shared<TBeforeRequestCallback>());
}

void RegisterDesktopClasses()
{
    GetFontManager()->Load();
    RegisterBeforeRequestCallback();
    TProjectManagerFactory::RegisterFactoryClass<TProjectDesktopManagerFactory>();
}

QStringList GetAvailableFontFamilies(const TFontManager *AFontManager)
{
    QStringList Result;
    if (!AFontManager)
        return Result;
    for (const QString &F : AFontManager->AvailableFamilies())
        if (!IsBuiltInIconFontName(F))
            Result << F;
    return Result;
}
