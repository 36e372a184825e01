#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

/**
 * What the document layer needs of the icon library. The icon library itself
 * lives in a higher layer, so it implements this interface and registers it at
 * start-up; until then (and in tools and tests without icons) nothing is found.
 */

/** One icon of a library. */
class IZorvIconAsset
{
public:
    virtual ~IZorvIconAsset() = default;
    /** The icon's picture, read from its library archive on first use; a null
     *  image when the archive entry cannot be read. */
    virtual QImage GetBitmap() = 0;
    /** The path of the icon's PNG copy in the temporary folder (the library writes it on
     *  first use); empty for a library that keeps no copies. */
    virtual QString GetURL() { return QString(); }
};

/** One vector icon of a library. */
class IZorvSvgAsset
{
public:
    virtual ~IZorvSvgAsset() = default;
    /** The icon's SVG text; empty when the archive entry cannot be read. */
    virtual QByteArray GetSvgData() = 0;
};

/** The icon libraries. */
class IIconManager
{
public:
    virtual ~IIconManager() = default;
    /** The asset with that identifier in the PNG icon library, or nullptr.
     *  The manager owns the asset. */
    virtual IZorvIconAsset *FindPngAsset(const QString &ID) = 0;
    /** The asset with that identifier in the vector icon library, or nullptr
     *  (also for libraries that hold no vector icons). The manager owns it. */
    virtual IZorvSvgAsset *FindSvgAsset(const QString &ID)
    {
        (void)ID;
        return nullptr;
    }
};

/** The registered icon manager, or nullptr while none is registered. */
IIconManager *IconManager();

/** Registers the process-wide icon manager (not owned); nullptr unregisters. */
void RegisterIconManager(IIconManager *manager);
