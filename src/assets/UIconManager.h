#pragma once

#include "UIconAssetLibGroup.h"

#include <document/UIconLibraryService.h>
#include <platform/ZvMessaging.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

/** The icon panel as the manager drives it (the panel itself is built elsewhere). */
class IIconDisplay
{
public:
    virtual ~IIconDisplay() = default;
    virtual void BuildLibrary() = 0;
    virtual void SetSearchFocus() = 0;
};

/** What the icon panel tells the main window; each event runs only when assigned. */
class TZorvIconEvent
{
public:
    std::function<void(TZorvBaseIconAsset *AAsset)> OnSearchEvent;
    std::function<void(void *ASender, TZorvBaseIconAsset *AAsset)> OnStartDragEvent;
    std::function<void(void *ASender, TZorvBaseIconAsset *AAsset)> OnEndDragEvent;
    std::function<void(TZorvBaseIconAsset *AAsset)> OnIconClickEvent;

    void DispatchSearchEvent(TZorvBaseIconAsset *AAsset) const
    {
        if (OnSearchEvent)
            OnSearchEvent(AAsset);
    }
    void DispatchStartDragEvent(void *ASender, TZorvBaseIconAsset *AAsset) const
    {
        if (OnStartDragEvent)
            OnStartDragEvent(ASender, AAsset);
    }
    void DispatchEndDragEvent(void *ASender, TZorvBaseIconAsset *AAsset) const
    {
        if (OnEndDragEvent)
            OnEndDragEvent(ASender, AAsset);
    }
    void DispatchIconClickEvent(TZorvBaseIconAsset *AAsset) const
    {
        if (OnIconClickEvent)
            OnIconClickEvent(AAsset);
    }
};

/**
 * The program's icon libraries: the classic (PNG) group of the wireframe
 * folder and the vector group of the svg folder, each with its recent-icons
 * file in the configuration folder. Loads again when the interface language
 * changes (tag titles and search words follow it). Registered as the
 * document's icon manager while it lives.
 */
class TIconManager : public IIconManager
{
public:
    /** The required base names of each folder. */
    static QStringList ClassicLibraryFiles();
    static QStringList VectorLibraryFiles();

    /** Registers itself; when it goes, the newest manager still alive is registered, or, with
     *  none, what was registered before the first. */
    TIconManager();
    ~TIconManager() override;
    TIconManager(const TIconManager &) = delete;
    TIconManager &operator=(const TIconManager &) = delete;

    /** Loads both groups unless they were loaded in the current language already. Raises
     *  EHalvikError for a lost folder or file ("Icon resource directory lost."), a glyph library
     *  whose first glyph does not draw ("Required files are missing…"), and a broken library or
     *  a repeated ID (that text, then the library's own reason on a line of its own); a
     *  repeated call in the same language then does not retry. */
    void LoadLibrary();
    /** Raises EHalvikError "Required files are missing…" when the library's first glyph is
     *  no drawable SVG; nothing in the stand-alone preview mode. */
    static void CheckIconFont(const TIconAssetLib<TZorvSvgAsset> &ALib);

    /** Makes the icon panel inside AParent, its display set; the panels library provides it. */
    using TLibPanelFactory = std::function<QObject *(QObject *AParent, TIconManager &AManager, IIconDisplay *&ADisplay)>;
    /** Returns the factory it replaces. */
    static TLibPanelFactory SetLibPanelFactory(TLibPanelFactory AFactory);
    /** Replaces the icon panel by a new one filling AParent (remembered for a language
     *  change); nothing without a factory. */
    void CreateLibPanel(QObject *AParent);
    /** The panel made by CreateLibPanel; null once it is gone. */
    QObject *LibPanel() const { return FPanel; }

    /** The icon panel (not owned; null drops it). */
    void SetIconDisplay(IIconDisplay *ADisplay)
    {
        FIconDisplay = ADisplay;
        FPanelMade = false;
    }
    void BuildLibrary();
    void SetSearchFocus();

    IZorvIconAsset *FindPngAsset(const QString &AID) override;
    IZorvSvgAsset *FindSvgAsset(const QString &AKey) override;
    TZorvIconAsset *FindPngIcon(const QString &AID) const { return FIconLibrary->FindAsset(AID); }
    TZorvSvgAsset *FindSvgIcon(const QString &AKey) const { return FSvgLibrary->FindAsset(AKey); }

    TIconAssetLibGroup<TZorvIconAsset> *IconLibrary() const { return FIconLibrary.get(); }
    TIconAssetLibGroup<TZorvSvgAsset> *SvgLibrary() const { return FSvgLibrary.get(); }
    TZorvIconEvent &Event() { return FEvent; }
    /** The language of the last load; empty before the first. */
    const QString &LoadedLanguage() const { return FOldLanguageID; }

private:
    void OnLanguageChanged(const void *ASender);
    IIconDisplay *Display();

    std::unique_ptr<TIconAssetLibGroup<TZorvIconAsset>> FIconLibrary;
    std::unique_ptr<TIconAssetLibGroup<TZorvSvgAsset>> FSvgLibrary;
    TZorvIconEvent FEvent;
    QString FOldLanguageID;
    QString FLanguageKey;
    IIconDisplay *FIconDisplay = nullptr;
    QPointer<QObject> FPanel;
    QPointer<QObject> FPanelParent;
    bool FPanelMade = false;
    TMessageSubscription FLanguageSubscription;
};

/** The registered manager when it is a TIconManager, else null. */
TIconManager *GetIconManager();
