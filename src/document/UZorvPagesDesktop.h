#pragma once

#include <document/UZorvDocumentDefaultFactory.h>

#include <foundation/HalvikHttpUtils.h>

#include <QStringList>

class TFontManager;

/** The desktop's single information panel; the user-interface layer installs it.
 *  Without one the texts only go to the log. */
class IProjectInfoPanel
{
public:
    virtual ~IProjectInfoPanel() = default;
    virtual void Show(const QString &AContent) = 0;
    virtual void Hide() = 0;
};
void SetProjectInfoPanel(IProjectInfoPanel *APanel);
IProjectInfoPanel *ProjectInfoPanel();

/** Prompts of the project manager on the desktop. */
class TProjectDesktopManagerAlert : public IProjectAlert
{
public:
    static constexpr qint64 PromptFileSize = 204800;
    /** Files of 200 KiB or more show the loading panel. */
    bool IsOpenProjectShowPrompt(const QString &fileName) override;
    void ShowOpenPropInfo(const QString &content) override;
    /** Not offered on the desktop: raises "UnKnown Error.". */
    void ShowOpenProgressPropInfo(const QString &content, int progress) override;
    void HideOpenPropInfo() override;
    void ShowProjectConvertAlert(const QString &) override {}
    void Alert(const QString &content) override;
};

class TProjectDesktopManagerFactory : public TProjectDefaultFactory
{
public:
    explicit TProjectDesktopManagerFactory(TCreateKey key) : TProjectDefaultFactory(key) {}
    IProjectAlertPtr CreateProjectAlert() override;
};

/** Adds the client version to every request to the web service's API. */
class TBeforeRequestCallback : public IBeforeRequestCallback
{
public:
    static constexpr const char *ClientVersion = "3.1.2";
    void BeforeRequest(TBaseRequest *ARequest) override;
};

void RegisterBeforeRequestCallback();
/** Start-up registrations, once, before the default language is loaded: the font
 *  catalogue, the request hook and the desktop project-manager factory. */
void RegisterDesktopClasses();
/** The installed families in catalogue order without the program's icon fonts. */
QStringList GetAvailableFontFamilies(const TFontManager *AFontManager);
