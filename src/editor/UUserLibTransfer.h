#pragma once

#include <QImage>
#include <QList>
#include <QString>

class ICopyHelperPageWorker;
class IPageWorker;
class TZorvComponent;

/** One entry of a user component library: its name, its "ComponentLib" sheet and its thumbnail. */
struct TZorvUserLibComAssetEntry
{
    QString Name;
    QString Source;
    QImage Thumb;
};

/** A user component library (the asset libraries implement it). */
class IZorvUserLibAsset
{
public:
    virtual ~IZorvUserLibAsset() = default;
    virtual void Add(const TZorvUserLibComAssetEntry &AEntry) = 0;
};

/** One picture of the components at @p AScale, in their parent's coordinates
 *  from the top-left of their common bounds; invisible ones left out when
 *  asked. Null when there is nothing to draw. */
QImage SnapComponentsBitmap(const QList<TZorvComponent *> &AComs, bool AIgnoreInvisibleComs, qreal AScale);

/** Puts the picture of the selection on the system clipboard; false (and the
 *  clipboard untouched) without a selection. */
bool CopyComBitmapToClipboard(const QList<TZorvComponent *> &ASelection);

/** Adds the selection to @p ALib as one entry named @p AName (a "ComponentLib"
 *  sheet and a thumbnail of at most 100 x 100, never enlarged). A picture
 *  file that is gone shows "Can't find the image file ..."; any other
 *  failure "Sorry, add favorites failed."; nothing is added then. */
bool AddComToUserLib(IZorvUserLibAsset &ALib, const QString &AName, const QList<TZorvComponent *> &ASelection,
                     const ICopyHelperPageWorker &APageWorker);

/** Adds a picture file as an image component entry named after the file
 *  (without folder and extension), the image at the picture's pixel size.
 *  The file is one the user picked, so the project may take it in. The
 *  temporary component never joins the page. Errors reach the caller. */
void AddImageToUserLib(IZorvUserLibAsset &ALib, const QString &AFileName, IPageWorker *AContext);
