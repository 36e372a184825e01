/*
 * Draws a carousel skin with one user picture stretched into its front cover, and keeps the
 * picture's path with the page. The path and the decoded image are separate state: loading a page
 * goes through SetURL, which decodes the file, while the import dialog sets both directly from the
 * bitmap it already holds. Both ways end in SetPicture, which stores the image and asks for a
 * repaint. Painting then scales the skin first and lays the picture over it, in a rectangle
 * derived from the model's first image asset.
 */
#include "UZorvComCoverFlow.h"

#include "UZorvComEditorHooks.h"
#include "UZorvGroup.h"
#include "UZorvComFactory.h"

#include <document/UZorvComModels.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvDataDirs.h>

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

TZorvCoverFlow::TZorvCoverFlow(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                               const QString &AComTypeID, TZorvComContext AContext)
    : TZorvComponent(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    // Without a model or image asset the skin stays null; DrawContent then skips it and
    // PictureRect is empty, so no picture is drawn either.
    if (Model() && !Model()->ImageAssetData().isEmpty())
        FBgBmp = Model()->ImageAssetData().first()->GetResourceBitmap();
    SetSize(QSizeF(482, 197));
    SetIsAutoDrawlSkin(false);
}

void TZorvCoverFlow::SetURL(const QString &AValue)
{
    // An unchanged path is not read again, so a file rewritten under the same name keeps showing
    // the old picture. The inspector is refreshed in both cases.
    if (AValue != FURL) {
        FURL = AValue;
        QImage img;
        // An empty path or a missing file leaves img null without a log line; only a file that
        // exists but fails to decode is logged.
        if (!AValue.isEmpty() && QFileInfo::exists(AValue)) {
            QImageReader reader(AValue);
            // Applies the orientation stored in the file, so a photo taken sideways is shown
            // upright. It must be set before read().
            reader.setAutoTransform(true);
            img = reader.read();
            if (img.isNull())
                WriteLog(QStringLiteral("CoverFlow %1: cannot decode \"%2\" (%3)").arg(ID(), AValue, reader.errorString()));
        }
        // A picture that cannot be shown keeps its path: the next save must not lose the reference.
        SetPicture(img);
        Repaint();
    }
    SetPropInitiaToInspector();
}

void TZorvCoverFlow::SetPicture(const QImage &APicture)
{
    FPicture = APicture;
    // The page worker hears of a new picture only once UpdateInspectorPropsEnabled has run, so
    // pictures set earlier, such as during a page load before that, send no notification.
    if (!APicture.isNull() && FHasInited) {
        if (IPageWorker *w = GetPageWorker())
            w->NotifyPropertiesChange(this, {QStringLiteral("Width")}, false);
    }
    if (!APicture.isNull())
        SetPropInitiaToInspector();
    Repaint();
}

// Shortens the skin at the bottom while the scroll bar shows, leaving 2 units between them: a bar
// size of 10 takes 12 off the height. PictureRect builds on this, so the cover shrinks along with
// the skin.
QRectF TZorvCoverFlow::SkinRect() const
{
    QRectF r = GetSkinContentRect();
    if (ShowHorizontalScrollBar())
        r.setBottom(r.bottom() - (GetScrollBarSize() + 2));
    return r;
}

QRectF TZorvCoverFlow::PictureRect() const
{
    const QRectF r = SkinRect();
    // The size checks also protect the divisions below from a zero width or height.
    if (FBgBmp.isNull() || !Model() || Model()->ImageAssetData().isEmpty() || r.width() <= 0 || r.height() <= 0)
        return QRectF();
    const QRectF s9 = Model()->ImageAssetData().first()->Scale9;
    // Scale9 is in bitmap pixels, so its edges are divided by the bitmap-to-skin ratio. A bitmap
    // 964 wide on a skin 482 wide gives sx = 2, and a left edge at 300 lands at 150.
    const double sx = FBgBmp.width() / r.width(), sy = FBgBmp.height() / r.height();
    return QRectF(QPointF(s9.left() / sx, s9.top() / sy), QPointF(s9.right() / sx, s9.bottom() / sy));
}

void TZorvCoverFlow::DrawContent(QPainter *APainter)
{
    TZorvComponent::DrawContent(APainter);
    if (!APainter)
        return;
    QPainter &c = *APainter;
    c.save();
    c.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (!FBgBmp.isNull())
        c.drawImage(SkinRect(), FBgBmp, QRectF(FBgBmp.rect()));
    if (FPictureVisible && !FPicture.isNull()) {
        const QRectF p = PictureRect();
        if (!p.isEmpty())
            c.drawImage(p, FPicture, QRectF(FPicture.rect()));
    }
    c.restore();
    if (ShowHorizontalScrollBar()) {
        const double W = Width(), Hb = Height();
        // The bar spans the middle two thirds of the width in the bottom 14 units. At 482 x 197
        // that is about x 80.3 to 401.7 and y 183 to 197.
        FHorizontalScrollBarRectF = QRectF(QPointF(W / 2 - W / 3, Hb - 14), QPointF(W / 2 + W / 3, Hb));
    } else {
        FHorizontalScrollBarRectF = QRectF();
    }
}

void TZorvCoverFlow::DoSetIsPreview(bool AValue)
{
    TZorvComponent::DoSetIsPreview(AValue);
    // Read after the base call, so that it picks up any change the base class makes to the shown
    // state.
    FPictureVisible = IsShow();
}

void TZorvCoverFlow::DoSetIsShow(bool AValue)
{
    TZorvComponent::DoSetIsShow(AValue);
    FPictureVisible = IsShow();
    Repaint();
}

void TZorvCoverFlow::UpdateInspectorPropsEnabled()
{
    TZorvComponent::UpdateInspectorPropsEnabled();
    SetPropEnableOnInspector(QStringLiteral("HScrollProgress"), ShowHorizontalScrollBar());
    FHasInited = true;
}

void TZorvCoverFlow::DoDoubleClickAfterSelected(float AX, float AY)
{
    TZorvComponent::DoDoubleClickAfterSelected(AX, AY);
    LoadImage();
}

bool TZorvCoverFlow::DoExecuteReturnKey()
{
    DoDoubleClickAfterSelected(0, 0);
    return false;
}

void TZorvCoverFlow::LoadImage()
{
    // The picture takes the place of the one shown: on a page that may not be edited nothing is asked.
    if (auto *w = dynamic_cast<IGroupWorker *>(GetPageWorker()); w && !w->CheckCanEdit("putting in a picture"))
        return;
    // Kept before anything changes: it is the undo value and also tells at the end whether a step
    // is needed.
    const QString oldURL = FURL;
    auto *dialog = TZorvServices::Get<IImportImageDialog>();
    if (!dialog) {
        // The picture dialog is not built yet: the user hears so rather than nothing.
        WriteLog(QStringLiteral("CoverFlow %1: no import-image dialog is registered").arg(ID()));
        TAlert::Ok(MessageTable[msgMainFeatureNotAvailable]);
        return;
    }
    QSizeF content(Width(), Height());
    // The dialog is given the size of the enclosing root group when there is one, otherwise the
    // component's own size.
    if (TZorvGroupBase *root = GetGroupGroup())
        content = QSizeF(root->Width(), root->Height());
    TImportImageResult result;
    if (dialog->ShowImportImageDialog(IsMobilePlatform(), content, result) && !result.Bitmap.isNull() &&
        !result.FilePath.isEmpty()) {
        const QString dir = GetAppTempDir();
        QDir().mkpath(dir);
        // A fresh name for each import leaves the file behind the previous path untouched, so
        // undoing to that path can still read it.
        const QString path = QDir(dir).filePath(NewGuidString() + QStringLiteral(".png"));
        if (result.Bitmap.save(path, "PNG")) {
            TZorvDocument::AllowImageSource(path);
            // Set directly instead of through SetURL, because the bitmap is already in memory and
            // need not be decoded from the file again.
            FURL = path;
            SetPicture(result.Bitmap);
        } else {
            WriteLog(QStringLiteral("CoverFlow %1: cannot save the picture to \"%2\"").arg(ID(), path));
            FURL.clear();
            SetPicture(QImage());
        }
    }
    // A cancelled dialog leaves the path as it was and so records no undo step. Without an editor
    // there are no hooks, and the change stands without one.
    if (oldURL != FURL) {
        if (IComEditorHooks *hooks = ComEditorHooks(this))
            hooks->AddPropertyUndoCommand(this, {TUndoKeyValue(QStringLiteral("URL"), oldURL)},
                                          {TUndoKeyValue(QStringLiteral("URL"), FURL)});
    }
    SetPropInitiaToInspector();
}

void TZorvCoverFlow::PropertyToXML(pugi::xml_node ANode)
{
    TZorvComponent::PropertyToXML(ANode);
    pugi::xml_node props = ANode.child("controlProperties");
    if (!props)
        props = ANode.append_child("controlProperties");
    XmlSetChildStr(props, "URL", FURL);
}

void TZorvCoverFlow::XMLToProperty(pugi::xml_node ANode)
{
    TZorvComponent::XMLToProperty(ANode);
    // Goes through SetURL so that the picture is decoded as the path is read; a missing node
    // passes on whatever default XmlGetChildStr gives.
    SetURL(XmlGetChildStr(ANode.child("controlProperties"), "URL"));
    FPictureVisible = IsShow();
}

void ZvRegisterCoverFlowKind()
{
    // Replaces the generic creator that the factory made from its type table. RegisterCreator
    // throws if the table has no "CoverFlow" row.
    GlobalFactory().RegisterCreator(QStringLiteral("CoverFlow"),
                                    [](TZorvGroupBase *AGroup, int AZOrder, TZorvComData *AComData,
                                       const QString &ATypeID, TZorvComContext AContext) -> TZorvComponent * {
                                        return new TZorvCoverFlow(AGroup, AZOrder, AComData, ATypeID, AContext);
                                    });
}
