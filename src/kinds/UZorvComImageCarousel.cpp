/*
 * Implements an image carousel for a page editor: a panel whose child pictures fill it one at a
 * time and are switched by timer, dot, arrow or swipe. In preview, a layer above the pictures
 * takes the pointer and asks the carousel to skip; the carousel sets the index, runs the switch as
 * an interaction, and starts the timer for the next one when that interaction ends. In edit mode a
 * dialog returns a list of files, which becomes temporary PNG copies and one compound undo step.
 * Switching relies on shared flags: FCanSkip blocks user skips during a switch, and
 * FTimerGeneration makes ticks already scheduled harmless.
 */
#include "UZorvComImageCarousel.h"

#include "FormMultiImgSelect.h"
#include "UZorvKindRegistry.h"
#include "UZorvKindSupport.h"

#include <components/UZorvImageCache.h>
#include <components/UZorvKeptXml.h>
#include <controls/UPromptWindows.h>
#include <controls/USysUtilsUi.h>
#include <document/UZorvDocument.h>
#include <editor/UUndo.h>
#include <editor/UUndoCommands.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageID.h>
#include <foundation/UMessageTable.h>
#include <foundation/USysUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/ZvPictureWrites.h>
#include <foundation/ZvValueForms.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QImageReader>
#include <QScopeGuard>
#include <QPointer>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const char *const kCarousel = "ImageCarousel";
const char *const kBackground = "ImageBackground";
constexpr float IndicatorSize = 16;
constexpr float IndicatorStep = 26;
constexpr float ArrowSize = 48;
// Distance in the carousel's own units that a drag must exceed to count as a swipe; a shorter one
// is a click.
constexpr float SwipeTravel = 50;

// Null when the carousel's page worker is of another type. Callers then skip the edit check and
// the undo recording but still carry out the change.
TZorvPageWorker *CarouselWorkerOf(const TZorvComponent *ACom)
{
    return dynamic_cast<TZorvPageWorker *>(ACom->GetPageWorker());
}

/** A picture written as a new PNG of the temporary folder; empty when it cannot be written. */
QString KeepAsTempPng(const QImage &APicture)
{
    const QString dir = GetAppTempDir();
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(NewGuidString() + QStringLiteral(".png"));
    // The file takes its final name only on commit, so a failed encode leaves no half-written PNG
    // behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    QImageWriter writer(&file, "PNG");
    // Speed before size: these are working copies, packed again when the project is saved.
    writer.setCompression(1);
    if (!writer.write(APicture) || !CommitSaveFile(file))
        return QString();
    TZorvDocument::AllowImageSource(path);
    return path;
}

/** A new name for a PNG of the temporary folder; empty when the folder cannot be written. */
QString NewTempPngPath()
{
    const QString dir = GetAppTempDir();
    if (!QDir().mkpath(dir) || !QFileInfo(dir).isWritable())
        return QString();
    return QDir(dir).filePath(NewGuidString() + QStringLiteral(".png"));
}

/** A new PNG of the temporary folder for the picture of ASource at most ABound large, decoded
 *  and written in the background (whatever reads it waits for it); empty when the folder
 *  cannot be written. */
QString KeepAsTempPngLater(const QString &ASource, const QSize &ABound)
{
    const QString path = NewTempPngPath();
    // A file of the temporary folder is a picture source a project may take (no allowing needed).
    if (!path.isEmpty())
        zvpictures::WriteDecodedPictureLater(path, ASource, ABound);
    return path;
}

} // namespace

// ---------------------------------------------------------------------------
// one picture

TZorvImageBackground::TZorvImageBackground(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                           const QString &AComTypeID, TZorvComContext AContext)
    : TZorvPanelGroupBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetColor(0);
    SetEditMode(emNormal);
    SetBorderVisible(false);
}

// Loads the picture at once, unlike SetURLOfCopy. Setting the same reference again does nothing,
// so it does not reload a file whose content has changed.
void TZorvImageBackground::SetURL(const QString &AValue)
{
    if (AValue == FURL)
        return;
    FURL = AValue;
    FIsLoaded = false;
    LoadBitmap();
}

// A repaint is enough, because SourceRect works out the cut from the mode at each paint.
void TZorvImageBackground::SetFitMode(TImageCarouselFitMode AValue)
{
    if (FFitMode == AValue)
        return;
    FFitMode = AValue;
    update();
}

void TZorvImageBackground::LoadBitmap()
{
    // Read as every picture of a page is read; a missing one keeps its reference and shows nothing.
    const QImage *bmp = FURL.isEmpty() ? nullptr : ImageCache().GetBitmap(FURL);
    FBitmap = bmp ? *bmp : QImage();
    // The copy shares the pixels; the cache's reference goes back at once.
    ImageCache().DecrementReference(bmp);
    if (!bmp && !FURL.isEmpty())
        WriteLog(QStringLiteral("ImageBackground %1: the picture \"%2\" cannot be shown").arg(ID(), FURL));
    // Set after a failure too: otherwise each paint and each HasBitmap call would try the missing
    // file again and log it again.
    FIsLoaded = true;
    update();
}

// The copy is written before anything changes, so a null picture or a failed write returns false
// and leaves the present picture in place.
bool TZorvImageBackground::SetBitmap(const QImage &APicture)
{
    if (APicture.isNull())
        return false;
    const QString path = KeepAsTempPng(APicture);
    if (path.isEmpty())
        return false;
    ShowKeptPicture(path, APicture);
    return true;
}

// Takes the reference without reading the file, which may still be being written in the
// background. Clearing both the bitmap and FIsLoaded is what makes the first DrawContent or
// HasBitmap load it.
void TZorvImageBackground::SetURLOfCopy(const QString &APath)
{
    FURL = APath;
    FBitmap = QImage();
    FIsLoaded = false;
    update();
}

// Loads on demand, so that a picture not drawn yet still gives a true answer. The const_cast is
// there because this load fills what is only a cache of the file behind FURL.
bool TZorvImageBackground::HasBitmap() const
{
    if (FBitmap.isNull() && !FIsLoaded)
        const_cast<TZorvImageBackground *>(this)->LoadBitmap();
    return !FBitmap.isNull();
}

void TZorvImageBackground::ShowKeptPicture(const QString &APath, const QImage &APicture)
{
    // The picture in hand is the one the copy holds: it is not read back.
    FURL = APath;
    FBitmap = APicture;
    FIsLoaded = true;
    update();
}

// Gives the part of the picture, in its own pixels, that DrawContent scales onto the whole local
// rectangle. It is empty without a picture or without an area, which also keeps the divisions
// below away from zero.
QRectF TZorvImageBackground::SourceRect() const
{
    if (!HasBitmap() || Width() <= 0 || Height() <= 0)
        return QRectF();
    const qreal bw = FBitmap.width(), bh = FBitmap.height();
    if (FFitMode == fmStretchFit)
        return QRectF(0, 0, bw, bh);
    // The picture covers the whole rectangle, cut equally on both sides.
    const qreal s = std::max(Width() / bw, Height() / bh);
    // Example: an 800 x 600 picture in a 400 x 100 rectangle gives s = max(0.5, 0.17) = 0.5, so w
    // = 800 and h = 200, and the cut starts at (0, 200): 200 rows are lost above and 200 below.
    const qreal w = Width() / s, h = Height() / s;
    return QRectF(std::round((bw - w) / 2), std::round((bh - h) / 2), std::round(w), std::round(h));
}

void TZorvImageBackground::DrawContent(QPainter *APainter)
{
    TZorvPanelGroupBase::DrawContent(APainter);
    if (Width() == 0 || Height() == 0)
        return;
    // First paint of a picture set by SetURLOfCopy: this is where its file is read.
    if (FBitmap.isNull() && !FIsLoaded)
        LoadBitmap();
    if (FBitmap.isNull())
        return;
    APainter->save();
    APainter->setRenderHint(QPainter::SmoothPixmapTransform);
    APainter->drawImage(LocalRect(), FBitmap, SourceRect());
    APainter->restore();
}

void TZorvImageBackground::PropertyToXML(pugi::xml_node ComNode)
{
    TZorvPanelGroupBase::PropertyToXML(ComNode);
    XmlSetChildStr(zvkinds::PropertiesOf(ComNode), "URL", FURL);
    XmlSetChildStr(zvkinds::PropertiesOf(ComNode), "radius", FloatToStrInv(Radius()));
}

// SetURL loads the picture during reading, so the reference must be complete here. A negative
// radius is raised to 0, and the border is switched off whatever the base read; the carousel sets
// it again in PrepareImage.
void TZorvImageBackground::XMLToProperty(pugi::xml_node ANode)
{
    TZorvPanelGroupBase::XMLToProperty(ANode);
    SetURL(QString::fromUtf8(ANode.child("controlProperties").child("URL").text().get()));
    SetRadius(std::max(0.f, zvkinds::ReadFloat(ANode.child("controlProperties").child("radius"), 0, kBackground)));
    SetBorderVisible(false);
}

const TZorvXmlReadNames *TZorvImageBackground::XmlReadNames() const
{
    static const TZorvXmlReadNames names(&BaseXmlReadNames(),
                                         {.PropertiesChildren = {"groupChildrenDescriptors", "URL", "radius"}});
    return &names;
}

// ---------------------------------------------------------------------------
// indicator layer

TCarouselIndicatorLayer::TCarouselIndicatorLayer(TZorvImageCarousel *ACarousel)
    : QGraphicsObject(ACarousel), FCarousel(ACarousel)
{
    setZValue(1000);
    setAcceptedMouseButtons(Qt::NoButton);
    if (TZorvInputDispatcher *d = ACarousel->scene() ? TZorvInputDispatcher::Find(ACarousel->scene()) : nullptr)
        d->FrontOverlays.append(this);
}

// The dispatcher holds a plain pointer to this layer, so it has to be taken out of the list before
// the object goes. The capture is released as well, in case the layer is deleted in the middle of
// a press.
TCarouselIndicatorLayer::~TCarouselIndicatorLayer()
{
    if (TZorvInputDispatcher *d = scene() ? TZorvInputDispatcher::Find(scene()) : nullptr) {
        d->FrontOverlays.removeAll(this);
        d->ReleaseCapture();
    }
}

QRectF TCarouselIndicatorLayer::boundingRect() const
{
    return FCarousel->LocalRect();
}

// Called before each paint and before each pointer test, so the hit rectangles follow the
// carousel's size and number of pictures without being told of a change.
void TCarouselIndicatorLayer::Layout()
{
    const TCarouselIndicatorGeometry g = FCarousel->IndicatorGeometry();
    FRects = g.Dots;
    FBackRect = g.Back;
    FNextRect = g.Next;
}

void TCarouselIndicatorLayer::paint(QPainter *APainter, const QStyleOptionGraphicsItem *, QWidget *)
{
    Layout();
    FCarousel->PaintIndicators(*APainter, FCarousel->SelectedIndex(), FShowBack, FShowNext);
}

bool TCarouselIndicatorLayer::TargetHitTest(const QPointF &AScenePos) const
{
    if (!isVisible() || !FCarousel->IsShow() || !FCarousel->LocalRect().contains(mapFromScene(AScenePos)))
        return false;
    // The layer is asked before the components: one in front of the carousel (a button laid on
    // it), or behind one the pointer goes through (no picture in the preview), takes its own press.
    if (const TZorvInputDispatcher *d = scene() ? TZorvInputDispatcher::Find(scene()) : nullptr)
        if (TZorvComponent *top = d->ComponentAt(AScenePos); top && top != FCarousel && !FCarousel->isAncestorOf(top))
            return false;
    return true;
}

// The areas are tested in a fixed order: dots, then the back arrow, then the next arrow. Only a
// press outside them all arms FPress, and without it TargetMouseUp does nothing, so a press on a
// dot or an arrow never also counts as a click on the picture.
void TCarouselIndicatorLayer::TargetMouseDown(TMouseButton AButton, TShiftState AShift, const QPointF &AScenePos)
{
    if (AButton != mbLeft)
        return;
    Layout();
    const QPointF p = mapFromScene(AScenePos);
    FDownPos = p;
    FPress = false;
    const QList<TZorvImageBackground *> images = FCarousel->Images();
    if (images.isEmpty())
        return;
    for (int k = 0; k < FRects.size(); ++k)
        if (FRects[k].contains(p)) {
            FCarousel->SkipByUser(k);
            return;
        }
    const int shown = FCarousel->SelectedIndex();
    if (FBackRect.contains(p)) {
        if (shown - 1 >= 0)
            FCarousel->SkipByUser(shown - 1);
        // Returns even at the first picture, where there is nothing to go back to: the arrow still
        // swallows the press.
        return;
    }
    if (FNextRect.contains(p)) {
        if (shown + 1 < images.size())
            FCarousel->SkipByUser(shown + 1);
        return;
    }
    FPress = FCarousel->CanSkip();
    Q_UNUSED(AShift);
}

void TCarouselIndicatorLayer::TargetMouseMove(TShiftState AShift, const QPointF &AScenePos)
{
    // The arrows keep their state while the button is held, so they do not appear or vanish in the
    // middle of a swipe.
    if (FPress || AShift.testFlag(ssLeft))
        return;
    Layout();
    const QPointF p = mapFromScene(AScenePos);
    FShowBack = FBackRect.contains(p);
    FShowNext = FNextRect.contains(p);
    update();
}

// Leaving also drops an armed press, so a release that comes later is neither a swipe nor a click.
void TCarouselIndicatorLayer::TargetMouseLeave()
{
    FShowBack = FShowNext = false;
    FPress = false;
    update();
}

void TCarouselIndicatorLayer::TargetMouseUp(TMouseButton AButton, TShiftState AShift, const QPointF &AScenePos)
{
    if (AButton != mbLeft || !FPress)
        return;
    FPress = false;
    const QList<TZorvImageBackground *> images = FCarousel->Images();
    if (images.isEmpty() || !FCarousel->IsPreview())
        return;
    const QPointF p = mapFromScene(AScenePos);
    const int shown = FCarousel->SelectedIndex();
    int target = -1;
    // Example: pressed at x = 300, a release at 240 goes to the next picture, one at 360 to the
    // previous, and one at 260 or at exactly 250 is a click.
    if (p.x() < FDownPos.x() - SwipeTravel)
        target = shown + 1;
    else if (p.x() > FDownPos.x() + SwipeTravel)
        target = shown - 1;
    // There is no wrapping here as there is in autoplay: a drag past the first or last picture has
    // no valid target and is handled as a click.
    const bool swipe = images.size() >= 2 && target >= 0 && target < images.size();
    if (swipe) {
        if (FCarousel->CanSkip())
            FCarousel->SkipByUser(target);
        return;
    }
    // A click goes to the shown picture: its link and click interactions apply.
    int index = shown >= images.size() ? int(images.indexOf(FCarousel->SelectedItem())) : shown;
    index = std::max(index, 0);
    TZorvImageBackground *image = images.value(index);
    if (!image)
        return;
    const QPointF local = image->mapFromScene(AScenePos);
    // PrepareImage turns the pictures' hit test off, so the press and the release are both passed
    // on here, in the picture's own coordinates. The picture gets them together, once it is clear
    // that the gesture was no swipe.
    image->MouseDown(AButton, AShift, float(local.x()), float(local.y()));
    image->MouseUp(AButton, AShift, float(local.x()), float(local.y()));
}

// ---------------------------------------------------------------------------
// carousel

TZorvImageCarousel::TZorvImageCarousel(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                       const QString &AComTypeID, TZorvComContext AContext)
    : TZorvContentPanelBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetBackgroundVisible(true);
    SetEditMode(emReadonly);
    SetIsSupportSetAsTarget(true);
    SetIsSupportSetAsSource(false);
    SetSize(QSizeF(400, 100));
    TZorvPanelGroupBase::SetColor(0x00FFFFFF);
    // The handler captures a bare this, so the subscription is kept in a member and must not
    // outlive the carousel.
    FClearSubscription = TMessageSubscription(TMessageManager::DefaultManager().Subscribe<TClearPageWorkerMessage>(
        [this](const void *, TClearPageWorkerMessage &) { ReleasePreviewObjects(); }));
}

// The layer calls back into the carousel for its geometry, so it is deleted while the carousel is
// still complete. Early copies that no edit took are discarded too.
TZorvImageCarousel::~TZorvImageCarousel()
{
    ReleasePreviewObjects();
    DropEarlyCopies();
}

// Builds a new list at each call, in the order of Items(). Most indices here count in this list,
// while ShowSelectedOnly counts in Items(); the two agree as long as all items are pictures.
QList<TZorvImageBackground *> TZorvImageCarousel::Images() const
{
    QList<TZorvImageBackground *> out;
    for (TZorvComponent *c : Items())
        if (auto *i = qobject_cast<TZorvImageBackground *>(c))
            out << i;
    return out;
}

// Changes the setting only. The timer looks at it the next time StartAutoPlay runs, for instance
// when preview begins or a switch ends.
void TZorvImageCarousel::SetIsAutoPlay(bool AValue)
{
    FIsAutoPlay = AValue;
    UpdateInspectorPropsEnabled();
}

// Copies only the value out of the range and keeps no hold on the object; null changes nothing.
void TZorvImageCarousel::SetPlayInterval(TRange *ARange)
{
    if (ARange)
        FPlayInterval.SetValue(ARange->Value());
}

// Does not create or remove the layer: that is decided when preview starts, in DoSetIsPreview.
void TZorvImageCarousel::SetIsShowIndicator(bool AValue)
{
    FIsShowIndicator = AValue;
    UpdateInspectorPropsEnabled();
}

void TZorvImageCarousel::SetIndicatorType(TIndicatorType AValue)
{
    FIndicatorType = AValue;
    if (FIndicatorLayer)
        FIndicatorLayer->update();
}

void TZorvImageCarousel::SetIndicatorColor(quint32 AValue)
{
    FIndicatorColor = AValue;
    if (FIndicatorLayer)
        FIndicatorLayer->update();
}

void TZorvImageCarousel::SetIndicatorDirection(TIndicatorDirection AValue)
{
    FIndicatorDirection = AValue;
    if (FIndicatorLayer)
        FIndicatorLayer->update();
}

void TZorvImageCarousel::SetFitMode(TImageCarouselFitMode AValue)
{
    FFitMode = AValue;
    for (TZorvImageBackground *i : Images())
        i->SetFitMode(AValue);
}

// An empty carousel cannot be the source of an interaction. To be called after each change in the
// number of pictures.
void TZorvImageCarousel::UpdateSourceFlag()
{
    SetIsSupportSetAsSource(!Images().isEmpty());
}

// Makes a picture a passive part of the carousel: it cannot be hit, moved or edited by itself,
// fills the carousel, and takes over its fit mode and border. It can be repeated at will, and is
// run again after creating, refreshing and editing.
void TZorvImageCarousel::PrepareImage(TZorvImageBackground *AImage)
{
    if (!AImage)
        return;
    AImage->SetHitTest(false);
    AImage->SetCanMove(false);
    AImage->SetCanEdited(false);
    AImage->SetFitMode(FFitMode);
    AImage->SetBorderVisible(BorderVisible());
    AImage->SetBorderColor(BorderColor());
    AImage->SetIsIgnoreParentGroupEdit(true);
    AImage->SetPoisition(0, 0);
    AImage->SetSize(QSizeF(Width(), Height()));
    // Its link and entry cover the picture from the start, not only once it was painted.
    AImage->UpdateDefaultLinkArea();
}

void TZorvImageCarousel::AddItem()
{
    auto *image = qobject_cast<TZorvImageBackground *>(CreateItem(QString::fromLatin1(kBackground)));
    if (!image)
        return;
    // SetImages picks the new picture up from FSelectedItem, so this must be set before returning.
    // When creation fails, the former selection stays, and FSelectedIndex is not touched in either
    // case.
    FSelectedItem = image;
    PrepareImage(image);
    UpdateSourceFlag();
}

void TZorvImageCarousel::DeleteSelectedItem()
{
    DeleteItem(FSelectedItem, true);
    UpdateSourceFlag();
}

// Brings the items to their resting state: the selected one visible, the others hidden, and all at
// the origin and fully opaque, which undoes whatever a switch has moved or faded.
void TZorvImageCarousel::ShowSelectedOnly()
{
    const QList<TZorvComponent *> items = Items();
    // The item wins over the index when both are set. Code that changes the index by hand must
    // clear FSelectedItem first, as SetImages does, or the old picture stays visible.
    if (!FSelectedItem && FSelectedIndex >= 0 && FSelectedIndex < items.size())
        FSelectedItem = items[FSelectedIndex];
    for (TZorvComponent *c : items) {
        c->SetIsShow(c == FSelectedItem);
        c->SetPoisition(0, 0);
        c->setOpacity(1.0);
    }
}

void TZorvImageCarousel::DoSelectedIndexChanged(int AIndex)
{
    ShowSelectedOnly();
    if (IsPreview() && FPreviousIndex != AIndex) {
        // User skips stay blocked until doAfterInteractionFinish allows them again.
        FCanSkip = false;
        if (FIndicatorLayer)
            FIndicatorLayer->setZValue(1000);
        // The image pushed out is the one shown before.
        BuildSwitchAnimation(FPreviousIndex, AIndex);
    }
    // Only now, since the animation above needs the old value. Equal indices mean no animation,
    // which DoSetIsPreview uses to enter preview without one.
    FPreviousIndex = AIndex;
    if (FIndicatorLayer)
        FIndicatorLayer->update();
    // A click on the carousel follows the shown picture's link.
    // Only a picture that names a page does: a carousel read with a link of its own keeps it.
    TZorvComponent *shown = FSelectedItem;
    const QString target = shown && shown->Links().HasLinks() ? shown->Links().Items(0)->TargetPageID() : QString();
    if (!target.isEmpty() && Links().HasLinks())
        Links().Items(0)->SetTargetPageID(target);
}

// Writes the page to both the carousel's link and the shown picture's, so that the two keep
// agreeing when DoSelectedIndexChanged copies the picture's target back. Event and animation
// settings are passed down only if the carousel has a link; the other pictures are left alone.
void TZorvImageCarousel::SetLinktoChildren(const QString &ATargetPageID)
{
    TZorvLink *mine = Links().HasLinks() ? Links().Items(0) : nullptr;
    // The carousel's own link names the page as well: a click on it follows the shown picture's.
    if (mine)
        mine->SetTargetPageID(ATargetPageID);
    TZorvComponent *shown = FSelectedItem;
    if (!shown || !shown->Links().HasLinks())
        return;
    TZorvLink *link = shown->Links().Items(0);
    link->SetTargetPageID(ATargetPageID);
    if (mine) {
        link->EventType = mine->EventType;
        link->Animate = mine->Animate;
        link->AnimateDuration = mine->AnimateDuration;
        link->AnimateAutoDelay = mine->AnimateAutoDelay;
    }
}

void TZorvImageCarousel::Refresh()
{
    for (TZorvImageBackground *i : Images())
        PrepareImage(i);
    TZorvContentPanelBase::Refresh();
    FPreviousIndex = -1;
    SetSelectedIndex(FSelectedIndex);
    UpdateSourceFlag();
}

void TZorvImageCarousel::SetColor(quint32 AValue)
{
    // The pictures keep their own (empty) colour.
    TZorvPanelGroupBase::SetColor(AValue);
    update();
}

void TZorvImageCarousel::SetBorderColor(quint32 AValue)
{
    TZorvContentPanelBase::SetBorderColor(AValue);
    for (TZorvImageBackground *i : Images())
        i->SetBorderColor(AValue);
}

void TZorvImageCarousel::DoSetBorderVisible(bool AValue)
{
    TZorvContentPanelBase::DoSetBorderVisible(AValue);
    for (TZorvImageBackground *i : Images())
        i->SetBorderVisible(AValue);
}

// The pictures have no layout of their own, so each is set back to the origin and to the full new
// size, and its link area is renewed to match.
void TZorvImageCarousel::DoResized()
{
    TZorvContentPanelBase::DoResized();
    for (TZorvImageBackground *i : Images()) {
        i->SetPoisition(0, 0);
        i->SetSize(QSizeF(Width(), Height()));
        i->UpdateDefaultLinkArea();
    }
}

// Settings without effect are disabled: those of the dots while no indicator is shown, and the
// interval while autoplay is off.
void TZorvImageCarousel::UpdateInspectorPropsEnabled()
{
    TZorvContentPanelBase::UpdateInspectorPropsEnabled();
    SetPropEnableOnInspector(QStringLiteral("Alpha100"), false);
    for (const char *name : {"IndicatorColor", "IndicatorType", "IndicatorDirection"})
        SetPropEnableOnInspector(QString::fromLatin1(name), FIsShowIndicator);
    SetPropEnableOnInspector(QStringLiteral("PlayInterval"), FIsAutoPlay);
}

void TZorvImageCarousel::InitInteractiveCmdsSupported()
{
    TZorvContentPanelBase::InitInteractiveCmdsSupported();
}

void TZorvImageCarousel::DoDoubleClickAfterSelected(float X, float Y)
{
    TZorvContentPanelBase::DoDoubleClickAfterSelected(X, Y);
    if (!IsPreview())
        EditImages();
}

void TZorvImageCarousel::DoSetIsShow(bool AValue)
{
    TZorvContentPanelBase::DoSetIsShow(AValue);
    if (FIndicatorLayer)
        FIndicatorLayer->setVisible(AValue);
    if (IsPreview()) {
        // Hiding stops autoplay through Stop, which sets this flag; without clearing it here,
        // showing the carousel again would not start the timer.
        FIsTerminate = false;
        StartAutoPlay();
    }
}

void TZorvImageCarousel::DoSetIsPreview(bool AValue)
{
    TZorvContentPanelBase::DoSetIsPreview(AValue);
    // Marks the current picture as already shown, so that entering or leaving preview animates
    // nothing.
    FPreviousIndex = FSelectedIndex;
    ShowSelectedOnly();
    // Without a picture the carousel is no interaction source: the pointer goes through it in preview.
    SetHitTest(!AValue || !Images().isEmpty());
    if (AValue) {
        FIsTerminate = false;
        FCanSkip = true;
        // Must be false while a layer may exist, because ReleasePreviewObjects deletes nothing
        // once it is true.
        FIsStoped = false;
        if (FIsShowIndicator && !FIndicatorLayer) {
            FIndicatorLayer = new TCarouselIndicatorLayer(this);
            FIndicatorLayer->setVisible(IsShow());
        }
        StartAutoPlay();
    } else {
        FCanSkip = false;
        ReleasePreviewObjects();
    }
}

// The timer is made void at each call, but the layer is deleted only on the first one after a
// preview began. It can therefore be called freely from the message handler, the end of preview
// and the destructor.
void TZorvImageCarousel::ReleasePreviewObjects()
{
    FTimerEnabled = false;
    ++FTimerGeneration;
    if (FIsStoped)
        return;
    FIsStoped = true;
    delete FIndicatorLayer;
    FIndicatorLayer = nullptr;
}

// Halts autoplay but leaves the indicator layer in place, so the user can still switch.
// FIsTerminate keeps StartAutoPlay idle until showing the carousel or entering preview clears it.
void TZorvImageCarousel::Stop()
{
    FIsTerminate = true;
    FTimerEnabled = false;
    ++FTimerGeneration;
}

// Queues a single tick that cannot be withdrawn, only outdated. Example: a tick queued at
// generation 4 finds 5 after a user skip and does nothing, even if a newer tick has set
// FTimerEnabled again. The guarded pointer covers a scheduler that still holds the tick when the
// carousel is gone.
void TZorvImageCarousel::ScheduleTick()
{
    const quint64 generation = FTimerGeneration;
    const int ms = TruncToInt(FPlayInterval.Value());
    QPointer<TZorvImageCarousel> self(this);
    auto tick = [self, generation] {
        if (self && self->FTimerGeneration == generation && self->FTimerEnabled)
            self->AutoPlayTimerFire();
    };
    if (FScheduler)
        FScheduler(ms, tick);
    else
        QTimer::singleShot(ms, this, tick);
}

// Can be called at any time: when preview, autoplay or visibility is missing it stops instead, and
// a tick already waiting is not doubled. With fewer than two pictures it returns without setting
// FIsTerminate, so a later call can still start.
void TZorvImageCarousel::StartAutoPlay()
{
    if (!(IsPreview() && FIsAutoPlay && IsShow())) {
        Stop();
        return;
    }
    if (FIsTerminate || Images().size() < 2 || FTimerEnabled)
        return;
    FTimerEnabled = true;
    ScheduleTick();
}

void TZorvImageCarousel::AutoPlayTimerFire()
{
    FTimerEnabled = false;
    ++FTimerGeneration;
    if (!IsPreview())
        return;
    FIsStoped = false;
    const int n = int(Images().size());
    // After the last picture the first follows: with three pictures, index 2 goes to 0.
    SkipTo(FSelectedIndex + 1 >= n ? 0 : FSelectedIndex + 1);
}

void TZorvImageCarousel::SkipTo(int AIndex)
{
    if (Images().size() < 2)
        return;
    // The index comes first, since changing it in preview builds the switch animation; the
    // interaction is started afterwards. When it ends, doAfterInteractionFinish starts the timer.
    SetSelectedIndex(AIndex);
    // The timer starts again when this switch has ended.
    StartInteraction(QStringLiteral("atFire"), InteractiveEntries().Count() > 0 ? InteractiveEntries().Items(0) : nullptr,
                     nullptr);
}

// Ignored for the picture already shown and while a switch is running. The waiting tick is made
// void, so autoplay does not switch again right after the user did; a full interval follows the
// end of this switch.
void TZorvImageCarousel::SkipByUser(int AIndex)
{
    if (AIndex == FSelectedIndex || !FCanSkip)
        return;
    FTimerEnabled = false;
    ++FTimerGeneration;
    SkipTo(AIndex);
}

void TZorvImageCarousel::doAfterNewComCreated()
{
    TZorvContentPanelBase::doAfterNewComCreated();
    for (TZorvImageBackground *i : Images())
        PrepareImage(i);
    ShowSelectedOnly();
    FPreviousIndex = FSelectedIndex;
    UpdateSourceFlag();
}

// Closes the cycle of a switch: user skips are allowed again, the pictures are put at rest, and
// autoplay waits for its next tick. A terminated interaction ends the preview objects instead.
void TZorvImageCarousel::doAfterInteractionFinish(bool IsByTerminate)
{
    TZorvContentPanelBase::doAfterInteractionFinish(IsByTerminate);
    FCanSkip = true;
    ShowSelectedOnly();
    if (IsByTerminate)
        ReleasePreviewObjects();
    else
        StartAutoPlay();
}

// Runs the dialog and applies its list. Cancel discards the copies begun meanwhile; on OK,
// SetImages discards those it does not use. An item index of -1 means no choice and keeps the
// index that SetImages settled on.
void TZorvImageCarousel::EditImages()
{
    // A page that may not be edited opens no dialog.
    if (TZorvPageWorker *worker = CarouselWorkerOf(this); worker && !worker->CheckCanEdit("change the pictures"))
        return;
    const std::unique_ptr<TForm_MultiImgSelected> dialog = MakeImagesDialog(QApplication::activeWindow());
    if (dialog->exec() != mrOk) {
        DropEarlyCopies();
        return;
    }
    const int shown = dialog->ItemIndex();
    SetImages(dialog->ImgList());
    if (shown != -1)
        SetSelectedIndex(shown);
    if (auto *parent = qobject_cast<TZorvGroup *>(ParentGroup()))
        parent->SelOneItem(this);
}

// Prepares the dialog without running it. Copies left from an earlier dialog go first, and the
// bound is noted so that SetImages can tell whether the new ones still have the right size.
std::unique_ptr<TForm_MultiImgSelected> TZorvImageCarousel::MakeImagesDialog(QWidget *AParent)
{
    auto dialog = std::make_unique<TForm_MultiImgSelected>(AParent);
    DropEarlyCopies();
    FEarlyCopiesBound = PictureBound();
    // A picture's copy is written while the user still picks: OK then waits for less. The
    // dialog decodes each file once, at the copy's size, and makes its tile from that.
    dialog->SetCopies(FEarlyCopiesBound, NewTempPngPath);
    dialog->OnPictureTaken = [self = QPointer<TZorvImageCarousel>(this)](const QString &AFile, const QString &ACopy) {
        if (!self) {
            // The carousel can be gone while the dialog is open; then nobody else would remove
            // this copy.
            if (!ACopy.isEmpty())
                zvpictures::DiscardPictureFile(ACopy);
            return;
        }
        // The dialog may deliver a file without a copy, and one is started here instead. It is
        // filed under the name of the picked file, which is how SetImages looks it up.
        const QString copy = ACopy.isEmpty() ? KeepAsTempPngLater(AFile, self->FEarlyCopiesBound) : ACopy;
        if (!copy.isEmpty())
            self->FEarlyCopies.insert(AFile, copy);
    };
    QStringList urls;
    for (TZorvImageBackground *i : Images())
        urls << i->URL();
    dialog->SetCount(int(urls.size()));
    dialog->SetImgList(urls);
    dialog->SetItemIndex(FSelectedIndex);
    return dialog;
}

// The size of the outermost group around the carousel, not of the carousel itself. Example: a 400
// x 100 carousel on a 1280 x 720 page gives 1280 x 720, so a copy is not tied to how small the
// carousel is now. Without a parent its own size counts.
QSize TZorvImageCarousel::PictureBound() const
{
    QSizeF bound(Width(), Height());
    for (TZorvGroupBase *g = ParentGroup(); g; g = g->ParentGroup())
        bound = QSizeF(g->Width(), g->Height());
    return bound.toSize();
}

void TZorvImageCarousel::DropEarlyCopies()
{
    for (const QString &copy : std::as_const(FEarlyCopies))
        zvpictures::DiscardPictureFile(copy);
    FEarlyCopies.clear();
}

// Makes the pictures match the list by position: existing ones are given new references, surplus
// ones are deleted from the end, and missing ones are added. Going from five entries to three
// deletes the last two pictures. All copies are named before the first change, and the changes
// form one undo step where there is an undo manager.
void TZorvImageCarousel::SetImages(const QStringList &AList)
{
    // Copies the dialog started and this edit does not take are not wanted.
    const auto dropUnused = qScopeGuard([this] { DropEarlyCopies(); });
    TZorvPageWorker *worker = CarouselWorkerOf(this);
    if (worker && !worker->CheckCanEdit("change the pictures"))
        return;
    QList<TZorvImageBackground *> images = Images();
    QStringList current;
    for (TZorvImageBackground *i : images)
        current << i->URL();
    // The same list in the same order changes nothing and leaves no undo step.
    if (current == AList)
        return;
    // Every new picture gets its copy before anything changes: a picture that cannot be kept changes
    // nothing. The copies are decoded at the page's size and written in the background; an image
    // reads its copy when first drawn (the hidden ones later), once it is written.
    const QSize bound = PictureBound();
    QStringList paths;
    QSet<QString> copies;
    for (const QString &entry : AList) {
        if (current.contains(entry) || !QImageReader(entry).canRead()) {
            // An unreadable picture keeps its reference, as a page does.
            paths << entry;
            continue;
        }
        // The copy started while the dialog was open, else a new one.
        const auto early = bound == FEarlyCopiesBound ? FEarlyCopies.find(entry) : FEarlyCopies.end();
        QString copy;
        if (early != FEarlyCopies.end()) {
            copy = early.value();
            FEarlyCopies.erase(early);
        } else {
            copy = KeepAsTempPngLater(entry, bound);
        }
        if (copy.isEmpty()) {
            TToast::Show(MessageTable[msgCreateBitmapError] + QLatin1Char('\n') + QFileInfo(entry).fileName());
            // Copies already taken are no longer in FEarlyCopies, so the clean-up on leaving would
            // miss them.
            for (const QString &c : std::as_const(copies))
                zvpictures::DiscardPictureFile(c);
            return;
        }
        paths << copy;
        copies.insert(copy);
    }
    // A copy may still be being written, and SetURL would read it at once; it is therefore only
    // noted and read at its first drawing. Other references are loaded directly.
    const auto show = [&copies](TZorvImageBackground *AImage, const QString &APath) {
        if (copies.contains(APath))
            AImage->SetURLOfCopy(APath);
        else
            AImage->SetURL(APath);
    };
    TUndoManager *undo = worker ? worker->UndoManager() : nullptr;
    if (undo)
        undo->BeginCompound();
    while (images.size() > AList.size()) {
        DeleteItem(images.takeLast(), true);
    }
    auto props = std::make_unique<TPropertyCmd>();
    QList<TZorvComponent *> added;
    for (int i = 0; i < paths.size(); ++i) {
        // Taken from the picked file, since a copy is named by a GUID. Only the last suffix goes:
        // "beach.v2.jpg" gives "beach.v2".
        const QString caption = QFileInfo(AList[i]).completeBaseName();
        if (i >= images.size()) {
            AddItem();
            auto *image = qobject_cast<TZorvImageBackground *>(FSelectedItem);
            if (!image)
                break;
            show(image, paths[i]);
            image->SetCaption(caption);
            images << image;
            added << image;
        } else if (images[i]->URL() != paths[i]) {
            // Both old values are read from the picture here, so this has to come before show and
            // SetCaption change them.
            props->AddPropValue(images[i], QStringLiteral("URL"), images[i]->URL(), paths[i], false, true);
            props->AddPropValue(images[i], QStringLiteral("Caption"), images[i]->Caption(), caption, false, true);
            show(images[i], paths[i]);
            images[i]->SetCaption(caption);
        }
        PrepareImage(images[i]);
    }
    // A picture whose reference stayed the same records nothing, and a command without content is
    // not added.
    if (undo && props->HasContent())
        undo->AddCommand(std::move(props));
    if (!added.isEmpty())
        AddMultiPanelAddUndoCommand(worker, this, added);
    if (undo)
        undo->EndCompound();
    // Example: index 4 with three pictures left becomes 2. Without pictures both limits are -1, as
    // clamp needs a lower limit no greater than the upper.
    FSelectedIndex = std::clamp(FSelectedIndex, images.isEmpty() ? -1 : 0, int(images.size()) - 1);
    // AddItem has moved the selection to the newest picture, or the selected one may have been
    // deleted. Clearing it lets ShowSelectedOnly find the item again from the index.
    FSelectedItem = nullptr;
    FPreviousIndex = -1;
    if (FSelectedIndex >= 0)
        SetSelectedIndex(FSelectedIndex);
    RememberItems();
    UpdateSourceFlag();
    update();
    if (worker)
        worker->RefreshAssistToolbar();
}

// An empty carousel offers only the choice of pictures; the list and the delete action need at
// least one item.
TZorvComAssistActionKinds TZorvImageCarousel::GetKinds() const
{
    TZorvComAssistActionKinds k;
    k.Include(asMultiImage);
    if (!Items().isEmpty()) {
        k.Include(asList);
        k.Include(asDelete);
    }
    return k;
}

QVariant TZorvImageCarousel::GetValue(TZorvComAssistActionKind AKind) const
{
    if (AKind == asList)
        return FSelectedIndex;
    return QVariant();
}

void TZorvImageCarousel::SetValue(TZorvComAssistActionKind AKind, const QVariant &AValue)
{
    TZorvPageWorker *w = CarouselWorkerOf(this);
    switch (AKind) {
    case asMultiImage:
        EditImages();
        break;
    case asList:
        // A string is no index: it is dropped without a switch and without refreshing the toolbar.
        if (AValue.typeId() == QMetaType::QString)
            return;
        SetSelectedIndex(AValue.toInt());
        break;
    case asDelete:
        if (w && !w->CheckCanEdit("delete a picture"))
            return;
        DeleteSelectedItem();
        break;
    default:
        return;
    }
    if (w)
        w->RefreshAssistToolbar();
}

// The one source for both drawing and hit testing, so the two cannot drift apart. Everything is in
// the carousel's local coordinates.
TCarouselIndicatorGeometry TZorvImageCarousel::IndicatorGeometry() const
{
    TCarouselIndicatorGeometry g;
    const float w = Width(), h = Height();
    const int n = int(Images().size());
    // Dots of 16 with gaps of 10, which also makes the step of 26. Example: three dots take 48 +
    // 20 = 68, so in a width of 400 they start at 166, 192 and 218 and end at 234, leaving 166 on
    // either side.
    const float length = IndicatorSize * n + 10 * (n - 1);
    const bool across = FIndicatorDirection == TZorvImageSlider::sidTop || FIndicatorDirection == TZorvImageSlider::sidBottom;
    float x = 0, y = 0;
    switch (FIndicatorDirection) {
    case TZorvImageSlider::sidTop:
        x = (w - length) / 2;
        y = 10;
        break;
    case TZorvImageSlider::sidBottom:
        x = (w - length) / 2;
        y = h - 26;
        // 16 for the dot and 10 for the margin, the same margin as at the top.
        break;
    case TZorvImageSlider::sidLeft:
        x = 10;
        y = (h - length) / 2;
        break;
    case TZorvImageSlider::sidRight:
        x = w - 26;
        y = (h - length) / 2;
        break;
    }
    for (int k = 0; k < n; ++k) {
        g.Dots << QRectF(x, y, IndicatorSize, IndicatorSize);
        (across ? x : y) += IndicatorStep;
    }
    // Only a horizontal row of dots has arrows. Otherwise both rectangles stay empty, so they
    // neither contain a point nor get drawn.
    if (across) {
        g.Back = QRectF(0, (h - ArrowSize) / 2, ArrowSize, ArrowSize);
        g.Next = QRectF(w - ArrowSize, (h - ArrowSize) / 2, ArrowSize, ArrowSize);
    }
    return g;
}

// Draws from its arguments and the carousel's settings alone, without touching the layer's state.
// Without dots or without an area nothing is drawn, the arrows included.
void TZorvImageCarousel::PaintIndicators(QPainter &APainter, int AShown, bool ABack, bool ANext) const
{
    const TCarouselIndicatorGeometry g = IndicatorGeometry();
    if (Width() * Height() == 0 || g.Dots.isEmpty())
        return;
    const QColor colour = QColor::fromRgba(FIndicatorColor);
    // The shown dot grows to 18 and the others stay at 16, so 9 is at least half of either and
    // both come out as full circles; 0 gives squares.
    const qreal radius = FIndicatorType == TZorvImageSlider::SiCircle ? 9 : 0;
    APainter.save();
    APainter.setRenderHint(QPainter::Antialiasing);
    for (int k = 0; k < g.Dots.size(); ++k) {
        const bool shown = k == AShown;
        const QRectF r = shown ? g.Dots[k].adjusted(-1, -1, 1, 1) : g.Dots[k];
        APainter.setOpacity(shown ? 0.8 : 0.5);
        APainter.setPen(Qt::NoPen);
        APainter.setBrush(colour);
        APainter.drawRoundedRect(r, radius, radius);
        if (FIndicatorType == TZorvImageSlider::SiNumber) {
            QFont f(GetDefaultFontFamily());
            f.setPointSizeF(10);
            APainter.setFont(f);
            APainter.setPen(Qt::black);
            APainter.drawText(g.Dots[k], Qt::AlignCenter, QString::number(k + 1));
        }
    }
    const auto chevron = [&](const QRectF &ARect, bool ABackArrow) {
        zvkinds::DrawArrowChevron(APainter, ARect.adjusted(16, 5, -16, -5), ABackArrow, colour);
    };
    if (ABack && !g.Back.isEmpty())
        chevron(g.Back, true);
    if (ANext && !g.Next.isEmpty())
        chevron(g.Next, false);
    APainter.restore();
}

// Adds something only while there are no items: a hint in edit mode, or a crossed frame with three
// dots in preview. With items, the pictures cover the panel and draw themselves.
void TZorvImageCarousel::DrawContent(QPainter *APainter)
{
    TZorvContentPanelBase::DrawContent(APainter);
    if (!Items().isEmpty())
        return;
    APainter->save();
    APainter->setRenderHint(QPainter::Antialiasing);
    const QRectF r = LocalRect();
    if (!IsPreview()) {
        APainter->setPen(Qt::black);
        APainter->setFont(QFont(GetDefaultFontFamily()));
        APainter->drawText(r.adjusted(10, 10, -10, -10), Qt::AlignCenter | Qt::TextWordWrap,
                           MessageTable[msgComImageSliderDbClickAddImages]);
    } else {
        APainter->setPen(QPen(QColor::fromRgba(0xFF444444), 1));
        APainter->setBrush(Qt::NoBrush);
        // Moved in by half a unit so that a line of width 1 lies inside the rectangle and on whole
        // pixels at normal scale.
        const QRectF frame = r.adjusted(0.5, 0.5, -0.5, -0.5);
        APainter->drawRect(frame);
        const QRectF inner = frame.adjusted(5, 5, -5, -5);
        APainter->drawLine(inner.topLeft(), inner.bottomRight());
        APainter->drawLine(inner.topRight(), inner.bottomLeft());
        const qreal cx = r.center().x(), top = r.bottom() - 20;
        APainter->setPen(Qt::NoPen);
        const struct
        {
            qreal Left;
            quint32 Colour;
        } dots[] = {{cx - 25, 0xFFF0F0F0}, {cx, 0xFFC7C7C7}, {cx + 25, 0xFFF0F0F0}};
        for (const auto &d : dots) {
            APainter->setBrush(QColor::fromRgba(d.Colour));
            APainter->drawEllipse(QRectF(d.Left, top, 15, 15));
        }
    }
    const QRectF border = r.adjusted(0.5, 0.5, -0.5, -0.5);
    APainter->setBrush(Qt::NoBrush);
    if (BorderVisible()) {
        APainter->setPen(QPen(QColor::fromRgba(BorderColor()), 1));
        // A visible border is drawn in both modes, while the dashed outline is an aid for editing
        // and is left out of the preview.
        APainter->drawRect(border);
    } else if (!IsPreview()) {
        QPen dashed(QColor::fromRgba(0xFFB9B9B9), 1, Qt::DashLine);
        APainter->setPen(dashed);
        APainter->drawRect(border);
    }
    APainter->restore();
}

void TZorvImageCarousel::PropertyToXML(pugi::xml_node ComNode)
{
    TZorvContentPanelBase::PropertyToXML(ComNode);
    pugi::xml_node props = zvkinds::PropertiesOf(ComNode);
    XmlSetChildStr(props, "isAutoPlay", BoolToStr(FIsAutoPlay));
    XmlSetChildStr(props, "indicatorDirection", EnumToName(FIndicatorDirection));
    XmlSetChildStr(props, "indicatorType", EnumToName(FIndicatorType));
    // Widened before writing so that a colour with its top bit set stays positive: 0xFFFFFFFF is
    // stored as 4294967295.
    XmlSetChildStr(props, "indicatorColor", QString::number(qint64(FIndicatorColor)));
    XmlSetChildStr(props, "isShowIndicator", BoolToStr(FIsShowIndicator));
    XmlSetChildStr(props, "fitMode", EnumToName(FFitMode));
    // The panel base's corner radius is the designer's to set (a pasted style sets it): kept with the page.
    XmlSetChildStr(props, "radius", FloatToStrInv(Radius()));
}

void TZorvImageCarousel::XMLToProperty(pugi::xml_node ANode)
{
    TZorvContentPanelBase::XMLToProperty(ANode);
    const pugi::xml_node props = ANode.child("controlProperties");
    // Read into the range the stored value may take.
    SetPlayIntervalValue(std::clamp(zvkinds::ReadFloat(props.child("playInterval"), 3000, kCarousel), 1000.f, 100000.f));
    SetIsAutoPlay(zvkinds::ReadBool(props.child("isAutoPlay"), true, kCarousel));
    const int dir = zvkinds::ReadEnumIndex(props.child("indicatorDirection"),
                                           QMetaEnum::fromType<TIndicatorDirection>(), kCarousel);
    // Two different fallbacks: an index of -2 gives the bottom, any other negative one the top.
    // The type below follows the same pattern with circle and rectangle, and the fit mode further
    // down with stretch and auto fit.
    FIndicatorDirection = dir == -2 ? TZorvImageSlider::sidBottom : dir < 0 ? TZorvImageSlider::sidTop
                                                                             : TIndicatorDirection(dir);
    const int type = zvkinds::ReadEnumIndex(props.child("indicatorType"), QMetaEnum::fromType<TIndicatorType>(),
                                            kCarousel);
    FIndicatorType = type == -2 ? TZorvImageSlider::SiCircle : type < 0 ? TZorvImageSlider::SiRectangle
                                                                        : TIndicatorType(type);
    bool ok = false;
    // Read as 64 bits and then cut to 32, so 4294967295 and -1 both give 0xFFFFFFFF. Text that is
    // no number gives that same value.
    const qint64 colour = QString::fromUtf8(props.child("indicatorColor").text().get()).trimmed().toLongLong(&ok);
    FIndicatorColor = ok ? quint32(colour) : 0xFFFFFFFFu;
    SetIsShowIndicator(zvkinds::ReadBool(props.child("isShowIndicator"), true, kCarousel));
    // Pages from before the fit modes stretched their pictures.
    const int fit = zvkinds::ReadEnumIndex(props.child("fitMode"), QMetaEnum::fromType<TImageCarouselFitMode>(),
                                           kCarousel);
    // Reaches the pictures that exist by now; those that come later get the mode from
    // PrepareImage.
    SetFitMode(fit == -2 ? fmStretchFit : fit < 0 ? fmAutoFit : TImageCarouselFitMode(fit));
    SetRadius(std::max(0.f, zvkinds::ReadFloat(props.child("radius"), 0, kCarousel)));
}

const TZorvXmlReadNames *TZorvImageCarousel::XmlReadNames() const
{
    // Built once, at the first call, on top of the base's names. The names must be spelled exactly
    // as PropertyToXML writes them, so a property added there belongs here as well.
    static const TZorvXmlReadNames names(
        TZorvContentPanelBase::XmlReadNames(),
        {.PropertiesChildren = {"isAutoPlay", "indicatorDirection", "indicatorType", "indicatorColor",
                                "isShowIndicator", "fitMode", "radius"}});
    return &names;
}

// Ties the type names to their classes. AddItem asks for its pictures by the same kBackground
// name, so both kinds are registered together.
void ZvRegisterImageCarouselKinds()
{
    RegisterKindClass<TZorvImageBackground>(kBackground);
    RegisterKindClass<TZorvImageCarousel>(kCarousel);
}
