/*
 * Draws components into an off-screen picture and hands it to the clipboard or to a user library.
 * SnapComponentsBitmap lays out and fills the picture, calling PaintTree for the components and
 * PaintPart for the plain graphics items they hold; the other public functions take their picture
 * from it. A library entry joins such a picture, fitted to 100 x 100, with component XML, and is
 * added only after both have been built.
 */
#include "UUserLibTransfer.h"

#include <components/UZorvComBase.h>
#include <components/UZorvComFactory.h>
#include <components/UZorvComImage.h>
#include <components/UZorvComInput.h>
#include <controls/UGraphicsUtils.h>
#include <document/UComSheetPacker.h>
#include <document/UZorvDocument.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvAlert.h>

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QGraphicsItem>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <memory>

namespace {

/** A part a component draws with an item of its own (a drop-down's arrow), with what it holds. */
void PaintPart(QPainter &APainter, QGraphicsItem *AItem)
{
    APainter.save();
    // The position goes on before the transform, so the transform acts in the item's own
    // coordinates: with position (10, 5) and scale 2, the point (3, 0) lands on (16, 5). The other
    // order would scale the position too and give (26, 10).
    APainter.translate(AItem->pos());
    APainter.setTransform(AItem->transform(), true);
    // Opacity multiplies down the tree: a part at 0.5 inside a part at 0.5 is drawn at 0.25.
    APainter.setOpacity(APainter.opacity() * AItem->opacity());
    QStyleOptionGraphicsItem option;
    // No scene drives this paint call, so the exposed area is filled in by hand; an item that
    // draws only what is exposed then draws itself whole.
    option.exposedRect = AItem->boundingRect();
    AItem->paint(&APainter, &option, nullptr);
    // Children are painted before the restore because their positions are relative to this item.
    for (QGraphicsItem *child : AItem->childItems())
        if (child->isVisible())
            PaintPart(APainter, child);
    APainter.restore();
}

void PaintTree(QPainter &APainter, TZorvComponent *ACom)
{
    APainter.save();
    APainter.translate(ACom->pos());
    APainter.setTransform(ACom->transform(), true);
    // The option and widget are null here, so a component's paint must work without them.
    ACom->paint(&APainter, nullptr, nullptr);
    // Child components are painted by recursion, later ones over earlier ones. The loop over
    // childItems skips components, so none is painted a second time there.
    if (auto *group = qobject_cast<TZorvGroupBase *>(ACom))
        for (TZorvComponent *child : group->Items())
            if (child->isVisible())
                PaintTree(APainter, child);
    // The parts it draws with items of its own are part of its look. The editor's remark marker
    // is not, nor is a part that takes the pointer (a preview's indicator: whatever shows the
    // picture draws that) or a widget (a scroll bar).
    for (QGraphicsItem *part : ACom->childItems())
        if (part->isVisible() && part != ACom->RemarkFlag() && !qobject_cast<TZorvComponent *>(part->toGraphicsObject())
            && !dynamic_cast<IZorvMouseTarget *>(part) && !part->isWidget())
            PaintPart(APainter, part);
    APainter.restore();
}

} // namespace

QImage SnapComponentsBitmap(const QList<TZorvComponent *> &AComs, bool AIgnoreInvisibleComs, qreal AScale)
{
    QList<TZorvComponent *> coms;
    QRectF bounds;
    for (TZorvComponent *c : AComs)
        if (c && (!AIgnoreInvisibleComs || (c->isVisible() && c->IsShow())))
        {
            coms << c;
            // The first component sets the bounds and later ones widen them; starting from an
            // empty rectangle at the origin is thus avoided.
            bounds = bounds.isNull() ? c->GetValidBound() : bounds.united(c->GetValidBound());
        }
    if (coms.isEmpty() || bounds.isEmpty() || AScale <= 0)
        return QImage();
    // Sizes are rounded up so that a fractional edge keeps its pixel: a width of 100.2 at scale 1
    // gives 101 pixels.
    QImage out(QSize(int(std::ceil(bounds.width() * AScale)), int(std::ceil(bounds.height() * AScale))),
               QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(AScale, AScale);
    // Moves the common top-left corner to the picture's origin, in unscaled units. With bounds
    // starting at (40, 30) and scale 2, the point (50, 30) is drawn at (20, 0).
    p.translate(-bounds.topLeft());
    // A picture of the components as they are, without what only the editor shows (editing tips).
    for (TZorvComponent *c : coms) {
        const bool was = c->IsMakingSnapShot();
        c->SetIsMakingSnapShot(true);
        PaintTree(p, c);
        // Puts back the earlier value rather than false, so a caller that had already set the flag
        // keeps it.
        c->SetIsMakingSnapShot(was);
    }
    return out;
}

bool CopyComBitmapToClipboard(const QList<TZorvComponent *> &ASelection)
{
    // The picture is made before the clipboard is cleared, so a selection whose components are all
    // hidden also leaves the old contents in place.
    const QImage picture = SnapComponentsBitmap(ASelection, true, 1.0);
    if (picture.isNull())
        return false;
    QClipboard *cb = QGuiApplication::clipboard();
    if (!cb)
        return false;
    cb->clear();
    cb->setImage(picture);
    return true;
}

bool AddComToUserLib(IZorvUserLibAsset &ALib, const QString &AName, const QList<TZorvComponent *> &ASelection,
                     const ICopyHelperPageWorker &APageWorker)
{
    try
    {
        QStringList xml;
        for (TZorvComponent *c : ASelection)
        {
            // An image with no URL passes; only a URL naming a file that does not exist stops the
            // whole entry.
            if (auto *img = qobject_cast<TZorvImage *>(c))
                if (!img->URL().isEmpty() && !QFileInfo::exists(img->URL()))
                    throw EFileNotFoundError(QStringLiteral("Image file not found: %1").arg(img->URL()));
            xml << XmlNodeStr(c->GetXmlNode());
        }
        TZorvUserLibComAssetEntry e;
        e.Name = AName;
        e.Source = ComSheetPacker().PackLibraryData(APageWorker, xml);
        // Hidden components of the selection are drawn too, since their XML is in the entry as
        // well. Hidden children inside a group are still left out by PaintTree.
        e.Thumb = CreateFittedBitmap(SnapComponentsBitmap(ASelection, false, 1.0), QSizeF(100, 100));
        ALib.Add(e);
        return true;
    }
    catch (const EFileNotFoundError &)
    {
        TAlert::Ok(MessageTable[msgAssetErrorByImageMissing]);
    }
    catch (const std::exception &e)
    {
        WriteLog(QStringLiteral("Adding to a user library failed: %1").arg(QString::fromUtf8(e.what())));
        TAlert::Ok(MessageTable[msgAssetAddFavError]);
    }
    return false;
}

void AddImageToUserLib(IZorvUserLibAsset &ALib, const QString &AFileName, IPageWorker *AContext)
{
    // A free component: it is made for its element and picture only and never
    // joins the page, so the page needs no undo step or clean-up.
    std::unique_ptr<TZorvComponent> com(
        GlobalFactory().CreateComponent(QStringLiteral("Image"), nullptr, -1, AContext));
    com->AfterConstruction();
    auto *img = qobject_cast<TZorvImage *>(com.get());
    if (!img)
        RaiseError(QStringLiteral("Image component is not registered."));
    // The path is allowed before SetURL hands it to the component.
    TZorvDocument::AllowImageSource(AFileName);
    img->SetURL(AFileName);
    // The size is taken once the picture is set, and before the thumbnail and the XML are made, as
    // both depend on it.
    img->ActualSize();
    // Only the last extension is dropped: "photo.large.png" becomes "photo.large".
    const QString name = QFileInfo(AFileName).completeBaseName();
    img->SetCaption(name);

    TZorvUserLibComAssetEntry e;
    e.Name = name;
    e.Thumb = CreateFittedBitmap(SnapComponentsBitmap({img}, false, 1.0), QSizeF(100, 100));
    // The entry holds text and a picture, no pointer to the component, so it stays valid when com
    // is destroyed on return.
    e.Source = QStringLiteral("<ComponentLib>") + XmlNodeStr(img->GetXmlNode()) + QStringLiteral("</ComponentLib>");
    ALib.Add(e);
}
