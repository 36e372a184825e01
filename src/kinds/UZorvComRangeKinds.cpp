/*
 * Draws range and value controls (sliders, scroll bars, a progress bar, a stepper, a date picker
 * and a spinner) from catalogue pictures plus plain painter shapes, and loads and saves the values
 * they show. Where a picture has to be tinted, PrepareDraw fills a cached copy and DrawContent
 * paints it; the setters that change the tint empty the cache so that the next PrepareDraw builds
 * it again. XMLToProperty runs the base reader before its own elements. The slider also reacts to
 * the mouse in preview: DoSetIsPreview hooks and unhooks a TPreviewDrag, which turns form points
 * into local ones and passes them to the slider's two callbacks.
 */
#include "UZorvComRangeKinds.h"

#include "UZorvKindRegistry.h"
#include "UZorvKindSupport.h"

#include <components/UZorvGroup.h>
#include <components/UZorvKeptXml.h>
#include <components/UZorvPopupHookHost.h>
#include <controls/UGraphicsUtils.h>
#include <document/UZorvComModels.h>
#include <foundation/ZvArgb.h>
#include <foundation/UColorUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvLanguage.h>
#include <foundation/UZorvServices.h>
#include <foundation/ZvValueForms.h>

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The index selects one picture of the model. The slider uses 0 for the thumb, 1 for the part left
// of it and 2 for the part right of it; the progress bar's stripe is 1, and the other kinds here
// use 0.
QImage RangeAsset(const TZorvComModel *AModel, int AIndex)
{
    return zvkinds::CataloguePicture(AModel, AIndex);
}

/** The number an element holds: nullopt for a missing or empty element, 0 for one that is not a number. */
std::optional<float> ReadNumber(pugi::xml_node AChild, const char *AKind)
{
    // A missing node yields empty text rather than a null pointer, so the text can be tested
    // without a separate branch. Callers rely on the difference between the two results: nullopt
    // lets them keep or choose a value, while unreadable text counts as a stored 0.
    const char *text = AChild.text().get();
    if (!AChild || !*text)
        return std::nullopt;
    if (const std::optional<float> v = AsFiniteSingle(TryUtf8ToFloatInv(text)))
        return *v;
    qWarning("%s: \"%s\" is not a number, 0 taken", AKind, text);
    return 0.f;
}

// Shared by the slider and the scroll bars, so the element name here has to match the one their
// XMLToProperty looks up.
void WriteProgress(pugi::xml_node ANode, float AValue)
{
    XmlSetChildStr(zvkinds::PropertiesOf(ANode), "progress", FloatToStrInv(AValue));
}

// The slider constructor picks between the first two by skin. The third is not a default for new
// sliders; it matters only when XMLToProperty swaps colours between skins.
constexpr quint32 kSketchSliderColor = 0xFF666666;
constexpr quint32 kSliderColor = 0xFF41C7DB;
constexpr quint32 kOldSliderColor = 0xFF33B5E5;
constexpr quint32 kDisabledGrey = 0xFFCCCCCC;

} // namespace

// ---------------------------------------------------------------------------
// preview drag

void TPreviewDrag::Hook()
{
    // Entering preview twice must not register the handlers twice, so the flag makes a repeated
    // call do nothing.
    if (FHooked)
        return;
    TFormUIManager *m = RootUI().Manager();
    // The hooks belong to the root form's manager, not to the component, so they report presses
    // anywhere on the form, in form coordinates. Each is registered under this object and a name;
    // UnHook has to use the same names to find them again.
    m->HookMouseDown(MakeHook<TMouseHookEvent>(this, "SliderDown", [this](QObject *, TMouseButton, TShiftState,
                                                                           float X, float Y) {
        if (!FCom->IsPreview() || !FCom->isVisible())
            return;
        // The press callback decides whether the point starts a drag. Only an accepted press sets
        // FDragging and stops drag scrolling, so moves after a press elsewhere on the form are
        // ignored.
        if (FPress(FormToLocal(X, Y))) {
            FDragging = true;
            RootUI().Manager()->SetStopScrollWhenDrag(true);
        }
    }));
    m->HookMouseMove(MakeHook<TMouseMoveHookEvent>(this, "SliderMove", [this](QObject *, TShiftState, float X,
                                                                               float Y) {
        // There is no bounds check on moves: once a drag has started it goes on following the
        // pointer outside the component, and the callback has to cope with such points.
        if (FDragging)
            FMove(FormToLocal(X, Y));
    }));
    m->HookMouseUp(MakeHook<TMouseHookEvent>(this, "SliderUp",
                                             [this](QObject *, TMouseButton, TShiftState, float, float) { EndDrag(); }));
    FHooked = true;
}

// Reached from mouse up and from UnHook. The early return means scrolling is switched back on only
// by the drag that switched it off, not by every mouse release on the form.
void TPreviewDrag::EndDrag()
{
    if (!FDragging)
        return;
    FDragging = false;
    RootUI().Manager()->SetStopScrollWhenDrag(false);
}

void TPreviewDrag::UnHook()
{
    // Ends a running drag before the hooks go: once the mouse-up hook is removed nothing else
    // would clear FDragging or let the form scroll again, for example when preview is left with
    // the button still down.
    EndDrag();
    if (!FHooked)
        return;
    TFormUIManager *m = RootUI().Manager();
    m->UnHookMouseDown(THookKey{this, QByteArray("SliderDown")});
    m->UnHookMouseMove(THookKey{this, QByteArray("SliderMove")});
    m->UnHookMouseUp(THookKey{this, QByteArray("SliderUp")});
    FHooked = false;
}

QPointF TPreviewDrag::FormToLocal(float X, float Y) const
{
    // The preview's host maps form points onto the page; without one, the view's window is the form.
    if (IPopupHookHost *host = TZorvServices::Get<IPopupHookHost>()) {
        // Takes the host's page mapping only when there is a top group other than this component
        // to map from; otherwise control falls through to the view-based mapping below.
        if (TZorvComponent *root = FCom->GetGroupGroup(); root && root != FCom)
            return FCom->mapFromItem(root, host->FormToPage(QPointF(X, Y)));
    }
    QGraphicsScene *scene = FCom->scene();
    // With neither a scene nor a view there is nothing to map through, so the point is returned as
    // it came.
    if (!scene || scene->views().isEmpty())
        return QPointF(X, Y);
    QGraphicsView *view = scene->views().first();
    // Goes from window to screen, then to viewport, scene and item coordinates. The detour over
    // the screen accounts for the viewport's place inside the window, and mapToScene for the
    // view's scroll and zoom.
    const QPointF global = view->window()->mapToGlobal(QPointF(X, Y));
    return FCom->mapFromScene(view->mapToScene(view->viewport()->mapFromGlobal(global).toPoint()));
}

// ---------------------------------------------------------------------------
// slider

TZorvSlider::TZorvSlider(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                         const QString &AComTypeID, TZorvComContext AContext)
    : TZorvComponent(AParentGroup, AZOrder, AComData, AComTypeID, AContext),
      FDrag(
          this,
          [this](const QPointF &p) {
              // A press outside the slider is refused, so no drag begins. One inside moves the
              // value at once, without waiting for the first move.
              if (!LocalRect().contains(p))
                  return false;
              const double tw = ThumbPictureWidth();
              FProgress.SetValue(DragValue(p.x(), Width(), tw, tw, FProgress.Value()));
              Repaint();
              return true;
          },
          [this](const QPointF &p) {
              // Same mapping as for the press, but with an end inset of half a thumb instead of a
              // whole one. Points beyond either end still give 0 or 100 through DragValue.
              const double tw = ThumbPictureWidth();
              FProgress.SetValue(DragValue(p.x(), Width(), tw, tw / 2, FProgress.Value()));
              Repaint();
          })
{
    SetSize(QSizeF(240, 26));
    SetMinSize(QSizeF(29, 26));
    SetSizeModes({SmHori});
    SetColor(IsSketchSkin() ? kSketchSliderColor : kSliderColor);
}

TZorvSlider::~TZorvSlider() = default;

void TZorvSlider::SetProgress(TRange *ARange)
{
    FProgress.CopyFrom(ARange);
    Repaint();
}

void TZorvSlider::SetColor(quint32 AValue)
{
    // The cached pictures carry the old tint, so both are dropped and the next PrepareDraw
    // recolours them. The part right of the thumb is drawn untinted and has no cache.
    TZorvComponent::SetColor(AValue);
    FTintedThumb = QImage();
    FTintedLeft = QImage();
}

double TZorvSlider::ThumbCentre(double AContentWidth, double AHeight, double AProgress)
{
    // The end bound first, then the start: a slider narrower than high keeps its thumb at half the height.
    const double x = std::min(AContentWidth * AProgress / 100, AContentWidth - AHeight / 2);
    return std::max(x, AHeight / 2);
}

// Turns a local x into a progress of 0 to 100. With a width of 240, a thumb of 26 and an end inset
// of 26, an x under 13 gives 0, one over 214 gives 100, and 107 gives 107 / 214 * 100 = 50.
float TZorvSlider::DragValue(double AX, double AWidth, double AThumbWidth, double AEndInset, float ALast)
{
    if (AX < AThumbWidth / 2)
        return 0;
    if (AX > AWidth - AEndInset)
        return 100;
    // A slider no wider than its thumb has no travel to divide by, so between the two end zones
    // the last value is kept.
    const double divisor = AWidth - AThumbWidth;
    if (divisor <= 0)
        return ALast;
    return float(std::clamp(AX / divisor * 100, 0.0, 100.0));
}

void TZorvSlider::PrepareDraw(QPainter &ACanvas)
{
    // Tinting is done once per colour instead of on each paint. A picture that is still null is
    // tried again at the next call.
    TZorvComponent::PrepareDraw(ACanvas);
    if (FTintedThumb.isNull())
        FTintedThumb = CreateRecoloredBitmap(RangeAsset(Model(), 0), GetColor());
    if (FTintedLeft.isNull())
        FTintedLeft = CreateRecoloredBitmap(RangeAsset(Model(), 1), GetColor());
}

void TZorvSlider::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    const QRectF C = GetSkinContentRect();
    const QRectF L = LocalRect();
    const double H = L.height();
    const double x = ThumbCentre(C.width(), H, FProgress.Value());
    c.save();
    c.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // At the start bound there is nothing to show left of the thumb. The exact comparison works
    // because ThumbCentre returns this same expression when it clamps; the test for the right part
    // below relies on the same thing.
    if (x != H / 2 && !FTintedLeft.isNull()) {
        const double b = FTintedLeft.height();
        c.drawImage(QRectF(QPointF(0, H / 2 - b / 2), QPointF(x, H / 2 + b / 2)), FTintedLeft);
    }
    const QImage right = RangeAsset(Model(), 2);
    if (x != C.width() - H / 2 && !right.isNull()) {
        const double b = right.height();
        c.drawImage(QRectF(QPointF(x, H / 2 - b / 2), QPointF(C.width(), H / 2 + b / 2)), right);
    }
    // Drawn last so that it covers the joint of the two parts at x. Truncating puts its sides on
    // whole pixels: a centre of 120.5 with a height of 26 spans 107 to 133.
    if (!FTintedThumb.isNull())
        c.drawImage(QRectF(QPointF(std::trunc(x - H / 2), 0), QPointF(std::trunc(x + H / 2), L.bottom())),
                    FTintedThumb);
    c.restore();
}

double TZorvSlider::ThumbPictureWidth() const
{
    // Until PrepareDraw has built the tinted thumb, the width comes from the catalogue picture, so
    // a drag can be worked out even before the first paint.
    if (!FTintedThumb.isNull())
        return FTintedThumb.width();
    return RangeAsset(Model(), 0).width();
}

void TZorvSlider::DoSetIsPreview(bool AValue)
{
    TZorvComponent::DoSetIsPreview(AValue);
    // The form hooks exist only while the slider is in preview; Hook and UnHook both tolerate
    // being called again in the same state.
    if (AValue)
        FDrag.Hook();
    else
        FDrag.UnHook();
}

void TZorvSlider::PropertyToXML(pugi::xml_node ANode)
{
    TZorvComponent::PropertyToXML(ANode);
    WriteProgress(ANode, FProgress.Value());
}

void TZorvSlider::XMLToProperty(pugi::xml_node ANode)
{
    TZorvComponent::XMLToProperty(ANode);
    // A missing or empty element leaves the current progress untouched, unlike the progress bar,
    // which falls back to 0.
    if (const std::optional<float> v = ReadNumber(XmlFindChild(ANode.child("controlProperties"), "progress"), "Slider"))
        FProgress.SetValue(*v);
    Repaint();
    // The two skins' slider colours are carried over when a page changes skin.
    if (!IsSketchSkin() && GetColor() == kSketchSliderColor)
        SetColor(kOldSliderColor);
    else if (IsSketchSkin() && GetColor() == kOldSliderColor)
        SetColor(kSketchSliderColor);
}

const TZorvXmlReadNames *TZorvSlider::XmlReadNames() const
{
    // Adds the element read by XMLToProperty to the base names, so the two have to be kept in
    // step. The table is built on the first call and shared, which keeps the returned pointer
    // valid.
    static const TZorvXmlReadNames names(&BaseXmlReadNames(), {.PropertiesChildren = {"progress"}});
    return &names;
}

// ---------------------------------------------------------------------------
// volume slider

TZorvVolumeSlider::TZorvVolumeSlider(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                     const QString &AComTypeID, TZorvComContext AContext)
    : TZorvComponent(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetSizeModes({SmHori});
    // Takes the picture's own size as the starting size; without a picture the size set by the
    // base class stays.
    const QImage pic = RangeAsset(Model(), 0);
    if (!pic.isNull())
        SetSize(QSizeF(pic.size()));
}

void TZorvVolumeSlider::DrawContent(QPainter *APainter)
{
    // The slice positions come from the first image asset, so the model and a non-empty asset list
    // are checked before element 0 is read.
    const QImage pic = RangeAsset(Model(), 0);
    if (!APainter || pic.isNull() || !Model() || Model()->ImageAssetData().isEmpty())
        return;
    // The left and right of the slice rectangle mark where the picture's two end parts stop and
    // its middle part starts.
    const QRectF slices = Model()->ImageAssetData()[0]->Scale9;
    APainter->save();
    DrawThreePartBitmap(*APainter, pic, LocalRect(), slices.left(), slices.right(), false, 1);
    APainter->restore();
}

// ---------------------------------------------------------------------------
// scroll bars

TZorvScrollBarKind::TZorvScrollBarKind(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                       const QString &AComTypeID, TZorvComContext AContext)
    : TZorvComponent(AParentGroup, AZOrder, AComData, AComTypeID, AContext),
      FVertical(AComTypeID == QLatin1String("VerticalScrollbar"))
{
    // The type ID alone decides the direction, and the comparison is case-sensitive: any ID other
    // than the exact "VerticalScrollbar" makes a horizontal bar.
    if (FVertical) {
        SetSizeModes({SmVert});
        SetMinSize(QSizeF(14, 45));
        SetSize(QSizeF(14, 200));
    } else {
        SetSizeModes({SmHori});
        SetMinSize(QSizeF(44, 14));
        SetSize(QSizeF(200, 14));
    }
}

void TZorvScrollBarKind::SetProgress(TRange *ARange)
{
    if (!ARange)
        return;
    // The vertical bar takes over just the value and leaves the rest of its own range alone; the
    // horizontal one takes the whole range.
    if (FVertical)
        FProgress.SetValue(ARange->Value());
    else
        FProgress.CopyFrom(ARange);
    Repaint();
}

// Gives the distance from the bar's start to its thumb. 30 pixels and the thumb's length are held
// back from the travel: a bar of 200 with a thumb of 40 has 130 left, so progress 50 gives 65 and
// progress 100 gives 130.
double TZorvScrollBarKind::ThumbOffset(double ALength, double AProgress)
{
    // A bar too short for its thumb leaves the thumb at the start rather than moving it backwards.
    return std::max(0.0, ALength - 30 - ThumbLength(ALength)) * AProgress / 100;
}

void TZorvScrollBarKind::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    const QRectF C = GetSkinContentRect();
    const QImage thumb = RangeAsset(Model(), 0);
    c.save();
    c.setRenderHint(QPainter::SmoothPixmapTransform, false);
    c.fillRect(C, Qt::white);
    if (!thumb.isNull()) {
        const double pw = thumb.width(), ph = thumb.height();
        const double length = FVertical ? Height() : Width();
        const double tl = ThumbLength(length);
        if (FVertical) {
            const double a = C.top() + ThumbOffset(length, FProgress.Value());
            // The picture is cut into a 5-pixel start, a stretched middle and a 5-pixel end. With
            // the thumb at 0 and a length of 40 they cover 0 to 5, 4 to 36 and 35 to 42,
            // overlapping by a pixel so that no gap opens between them. The horizontal branch does
            // the same along x.
            c.drawImage(QRectF(QPointF(C.left(), a), QPointF(C.right(), a + 5)), thumb, QRectF(0, 0, pw, 5));
            c.drawImage(QRectF(QPointF(C.left(), a + 4), QPointF(C.right(), a + tl - 4)), thumb,
                        QRectF(QPointF(0, 5), QPointF(pw, ph - 5)));
            c.drawImage(QRectF(QPointF(C.left(), a + tl - 5), QPointF(C.right(), a + tl + 2)), thumb,
                        QRectF(QPointF(0, ph - 5), QPointF(pw, ph)));
        } else {
            const double a = C.left() + ThumbOffset(length, FProgress.Value());
            c.drawImage(QRectF(QPointF(a, C.top()), QPointF(a + 5, C.bottom())), thumb, QRectF(0, 0, 5, ph));
            c.drawImage(QRectF(QPointF(a + 4, C.top()), QPointF(a + tl - 4, C.bottom())), thumb,
                        QRectF(QPointF(5, 0), QPointF(pw - 5, ph)));
            c.drawImage(QRectF(QPointF(a + tl - 5, C.top()), QPointF(a + tl + 2, C.bottom())), thumb,
                        QRectF(QPointF(pw - 5, 0), QPointF(pw, ph)));
        }
    }
    c.restore();
}

void TZorvScrollBarKind::PropertyToXML(pugi::xml_node ANode)
{
    TZorvComponent::PropertyToXML(ANode);
    WriteProgress(ANode, FProgress.Value());
}

void TZorvScrollBarKind::XMLToProperty(pugi::xml_node ANode)
{
    TZorvComponent::XMLToProperty(ANode);
    const std::optional<float> v =
        ReadNumber(XmlFindChild(ANode.child("controlProperties"), "progress"), FVertical ? "VerticalScrollbar"
                                                                                           : "HorizontalScrollBar");
    // A missing element resets a vertical bar to 0, while a horizontal one keeps the value it has.
    if (v)
        FProgress.SetValue(*v);
    else if (FVertical)
        FProgress.SetValue(0);
    Repaint();
}

const TZorvXmlReadNames *TZorvScrollBarKind::XmlReadNames() const
{
    static const TZorvXmlReadNames names(&BaseXmlReadNames(), {.PropertiesChildren = {"progress"}});
    return &names;
}

// ---------------------------------------------------------------------------
// progress bar

TZorvProgressBar::TZorvProgressBar(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                   const QString &AComTypeID, TZorvComContext AContext)
    : TZorvComponent(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetSize(QSizeF(100, 20));
}

void TZorvProgressBar::SetProgress(TRange *ARange)
{
    FProgress.CopyFrom(ARange);
    Repaint();
}

void TZorvProgressBar::SetBarStyle(TZorvProgressStyle AValue)
{
    // Only a real change of style goes on to refresh the inspector, as the style decides which
    // properties are shown there.
    if (AValue == FBarStyle)
        return;
    FBarStyle = AValue;
    UpdateInspectorPropsEnabled();
    Repaint();
}

void TZorvProgressBar::SetIndicatorColor(quint32 AValue)
{
    FIndicatorColor = AValue;
    Repaint();
}

void TZorvProgressBar::SetTrackColor(quint32 AValue)
{
    FTrackColor = AValue;
    Repaint();
}

void TZorvProgressBar::UpdateInspectorPropsEnabled()
{
    // The base class goes first so that the two settings below have the last word. Progress and
    // indicator colour are used only by the plain bar; the striped style draws neither.
    TZorvComponent::UpdateInspectorPropsEnabled();
    const bool bar = FBarStyle == MfBar;
    SetPropVisibleOnInspector(QStringLiteral("Progress"), bar, false);
    SetPropVisibleOnInspector(QStringLiteral("IndicatorColor"), bar, true);
}

void TZorvProgressBar::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    const QRectF L = LocalRect();
    // The fill keeps one pixel clear of a visible border on each side, so it does not paint over
    // the line.
    const QRectF r = BorderVisible() ? L.adjusted(1, 1, -1, -1) : L;
    c.save();
    FillRoundRectWithBorder(c, L, BorderColor(), 0, 1, FTrackColor, BorderVisible(), IsSketchSkin());
    if (FBarStyle == MfBar) {
        // The right end is a share of the inner right edge: a bordered bar 100 wide has an inner
        // edge at 99, so progress 50 fills up to 49.5. At 0 nothing is drawn and the track stays
        // bare.
        if (FProgress.Value() > 0)
            c.fillRect(QRectF(QPointF(r.left(), r.top()), QPointF(FProgress.Value() / 100 * r.right(), r.bottom())),
                       Argb(FIndicatorColor));
    } else {
        const QImage stripe = RangeAsset(Model(), 1);
        if (!stripe.isNull()) {
            // Counts the whole stripes that fit. A stripe 30 wide fits three times into an inner
            // width of 98 and is tiled; one 50 wide fits once and is stretched over the whole bar
            // instead.
            const int n = int(r.width() / stripe.width());
            if (n <= 1) {
                c.setRenderHint(QPainter::SmoothPixmapTransform, false);
                c.drawImage(r, stripe);
            } else {
                const int h = int(Height());
                // The tile is the stripe stretched to the bar's height, kept between paints and
                // rebuilt when the height changes.
                if (FTile.isNull() || FTile.height() != h) {
                    // A height of at least 1 is forced because an image with no rows would be null
                    // and could not be painted on.
                    FTile = QImage(stripe.width(), std::max(1, h), QImage::Format_ARGB32_Premultiplied);
                    // A new QImage holds undefined pixels, so it is cleared before the stripe is
                    // blended onto it. The inner painter ends with this block, before the tile is
                    // used as a brush.
                    FTile.fill(Qt::transparent);
                    QPainter t(&FTile);
                    t.setRenderHint(QPainter::SmoothPixmapTransform, true);
                    t.drawImage(QRectF(0, 0, FTile.width(), FTile.height()), stripe);
                }
                QBrush brush(FTile);
                // A texture brush starts at the painter's origin; the shift makes the first stripe
                // begin at the inner left edge instead of under the border.
                brush.setTransform(QTransform::fromTranslate(r.left(), r.top()));
                c.fillRect(r, brush);
            }
        }
    }
    c.restore();
}

void TZorvProgressBar::PropertyToXML(pugi::xml_node ANode)
{
    TZorvComponent::PropertyToXML(ANode);
    pugi::xml_node props = zvkinds::PropertiesOf(ANode);
    XmlSetChildStr(props, "progress", FloatToStrInv(FProgress.Value()));
    XmlSetChildStr(props, "barStyle", EnumToName(FBarStyle));
    XmlSetChildStr(props, "trackColor", ColorToXmlStr(FTrackColor));
    XmlSetChildStr(props, "indicatorColor", ColorToXmlStr(FIndicatorColor));
}

void TZorvProgressBar::XMLToProperty(pugi::xml_node ANode)
{
    TZorvComponent::XMLToProperty(ANode);
    // The order of the names fixes the indexes into k used below; an element that is absent leaves
    // its entry an empty node.
    static const TXmlNameSet names{"progress", "barStyle", "trackColor", "indicatorColor"};
    pugi::xml_node k[4];
    XmlCollectChildren(ANode.child("controlProperties"), names, k);
    // Each of the four properties gets a value even when its element is missing, so nothing from
    // before the load survives: progress becomes 0 and the track opaque white.
    FProgress.SetValue(ReadNumber(k[0], "ProgressBar").value_or(0));
    SetBarStyle(zvkinds::ReadEnum<TZorvProgressStyle>(k[1], MfBar, "ProgressBar"));
    SetTrackColor(k[2] ? XmlUtf8ToColorDef(k[2].text().get(), 0xFFFFFFFF) : 0xFFFFFFFF);
    // A bar stored without its indicator colour shows none.
    SetIndicatorColor(k[3] ? XmlUtf8ToColorDef(k[3].text().get(), 0) : 0);
    Repaint();
}

const TZorvXmlReadNames *TZorvProgressBar::XmlReadNames() const
{
    static const TZorvXmlReadNames names(
        &BaseXmlReadNames(), {.PropertiesChildren = {"progress", "barStyle", "trackColor", "indicatorColor"}});
    return &names;
}

// ---------------------------------------------------------------------------
// numeric stepper

TZorvNumericStepper::TZorvNumericStepper(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                         const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    ApplyDefaultText();
    SetSizeModes({SmHori, SmVert});
    SetMinSize(QSizeF(10, 16));
    SetSize(QSizeF(75, GetDefaultInputHeight()));
}

void TZorvNumericStepper::ApplyDefaultText()
{
    AssignTextField(QStringLiteral("3"));
}

void TZorvNumericStepper::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    const QRectF L = LocalRect();
    const double t = IsSketchSkin() ? 2 : 1;
    c.save();
    c.fillRect(L, Qt::white);
    // The right 20 pixels are kept for the arrows. A stepper no wider than that shows just its
    // white background.
    const QRectF F = L.adjusted(0, 0, -20, 0);
    if (F.width() > 0) {
        c.fillRect(F, Argb(GetColor()));
        if (BorderVisible()) {
            // A pen paints half its width to each side of the line, so the rectangle is moved in
            // by half the thickness to keep the border inside the bounds.
            const QRectF R = L.adjusted(t / 2, t / 2, -t / 2, -t / 2);
            c.setPen(QPen(Argb(BorderColor()), t, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            c.setBrush(Qt::NoBrush);
            c.drawRect(R);
            // Separates the text from the arrows. With a width of 75 and a thickness of 1 the
            // inner right edge is 74.5 and the line stands at 54.5; it starts and ends one
            // thickness short so as not to run into the border.
            const double x = R.right() - 20;
            c.drawLine(QPointF(x, R.top() + t), QPointF(x, R.bottom() - t));
        }
        const QRectF T = F.adjusted(3, 3, -3, -3);
        if (T.width() > 0 && T.height() > 0) {
            ApplyCanvasFont(&c);
            zvkinds::DrawKindText(c, T, Text(), HaRight, VaMiddle, false);
        }
        // Both arrows share a 10 by 12 box, centred vertically and ending 5 pixels from the right.
        // At a height of 26 it runs from 7 to 19: the upper triangle has its base at 12 and the
        // lower one at 14, leaving a gap of 2.
        const QRectF box(Width() - 15, (Height() - 12) / 2, 10, 12);
        if (box.left() > 0) {
            const QPointF m = box.center();
            c.setRenderHint(QPainter::Antialiasing, true);
            c.setPen(Qt::NoPen);
            c.setBrush(Argb(0xFF666666));
            c.drawPolygon(QPolygonF({QPointF(m.x(), box.top()), QPointF(box.right(), m.y() - 1),
                                     QPointF(box.left(), m.y() - 1)}));
            c.drawPolygon(QPolygonF({QPointF(box.left(), m.y() + 1), QPointF(box.right(), m.y() + 1),
                                     QPointF(m.x(), box.bottom())}));
        }
    }
    c.restore();
}

// ---------------------------------------------------------------------------
// date picker

TZorvDateTimePicker::TZorvDateTimePicker(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                         const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    // Has to come before the sizing below, which measures this text.
    ApplyDefaultText();
    SetSizeModes({SmHori, SmVert});
    SetMinSize(QSizeF(10, 24));
    const float h = GetDefaultInputHeight();
    // Four heights wide, and wider when that would cut the date it starts with: the text runs
    // from a quarter height in to a quarter height before the calendar button.
    const double button = std::min(double(h), 64.0), pad = h / 4.0;
    // With a height of 24 and a text 90 wide, four heights give 96 but the text needs 90 + 12 + 24
    // + 2 = 128, so the picker starts 128 wide.
    const double text = std::ceil(QFontMetricsF(CanvasFont()).horizontalAdvance(Text()));
    SetSize(QSizeF(std::max(4.0 * h, text + 2 * pad + button + 2), h));
}

void TZorvDateTimePicker::ApplyDefaultText()
{
    AssignTextField(QStringLiteral("03 / 10 / 2014"));
}

QRectF TZorvDateTimePicker::ButtonRect(const QSizeF &ASize)
{
    // A square at the right edge, at most 64 high and centred vertically. A size of 200 by 100
    // gives x from 136 to 200 and y from 18 to 82. In a picker narrower than the button the left
    // edge stops at 0.
    const double b = std::min(ASize.height(), 64.0);
    return QRectF(QPointF(std::max(0.0, ASize.width() - b), (ASize.height() - b) / 2),
                  QPointF(ASize.width(), (ASize.height() + b) / 2));
}

void TZorvDateTimePicker::DrawContent(QPainter *APainter)
{
    const QImage calendar = RangeAsset(Model(), 0);
    // Without the calendar picture nothing is drawn, neither field nor text.
    if (!APainter || calendar.isNull())
        return;
    QPainter &c = *APainter;
    const double b = std::min(double(Height()), 64.0);
    const QRectF B = ButtonRect(QSizeF(Width(), Height()));
    c.save();
    // White goes under the picture first, so its transparent pixels show white instead of what
    // lies behind the picker.
    c.fillRect(B.adjusted(1, 1, -1, -1), Qt::white);
    c.setRenderHint(QPainter::SmoothPixmapTransform, false);
    c.drawImage(B, calendar);
    // The field ends 2 pixels before the button. At 128 by 24 it covers 0 to 102, and the text, a
    // quarter height in from each end, runs from 6 to 98.
    const QRectF F(QPointF(0, 0), QPointF(std::max(0.0, Width() - b - 2), Height()));
    c.fillRect(F, Argb(GetColor()));
    c.setPen(QPen(Argb(BorderColor()), 1));
    c.setBrush(Qt::NoBrush);
    c.drawRect(F.adjusted(0.5, 0.5, -0.5, -0.5));
    ApplyCanvasFont(&c);
    const double q = Height() / 4.0;
    const QRectF T(QPointF(q, 0), QPointF(Width() - b - q, Height()));
    if (T.width() > 0)
        zvkinds::DrawKindText(c, T, Text(), HaLeft, VaMiddle, false);
    c.restore();
}

// ---------------------------------------------------------------------------
// spinner

TZorvSpinner::TZorvSpinner(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                           const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    ApplyDefaultText();
    SetMinSize(QSizeF(50, 24));
    SetSizeModes({SmHori});
    SetIsAutoDrawlSkin(false);
    float w = 340;
    // As wide as the page on a phone or tablet (a component made outside any group has no page).
    if (IsMobilePlatform() && ParentGroup())
        w = GetGroupGroup()->Width();
    SetSize(QSizeF(w, GetDefaultInputHeight()));
}

void TZorvSpinner::ApplyDefaultText()
{
    // The model's display name serves as the text only under the Chinese locale; without a model
    // the English word is used there too.
    if (LanguageManager().CurrentLocale() == mslChinese && Model())
        AssignTextField(Model()->GetDisplayName());
    else
        AssignTextField(QStringLiteral("Spinner"));
}

void TZorvSpinner::XMLToProperty(pugi::xml_node ANode)
{
    TZorvTextKind::XMLToProperty(ANode);
    // An absent selectedIndex is read as 0, so loading replaces any earlier selection.
    AssignSelectedIndexField(XmlTextInt(XmlFindChild(ANode.child("controlProperties"), "selectedIndex"), 0));
}

void TZorvSpinner::SetStatus(TZorvComStatus2 AValue)
{
    TZorvTextKind::SetStatus(AValue);
    // The frame picture depends on the status, grey when disabled, so it is dropped here for
    // PrepareDraw to choose again.
    FFrame = QImage();
}

void TZorvSpinner::PrepareDraw(QPainter &ACanvas)
{
    TZorvTextKind::PrepareDraw(ACanvas);
    if (FFrame.isNull()) {
        const QImage pic = RangeAsset(Model(), 0);
        FFrame = Status() == MsDisabled ? CreateRecoloredBitmap(pic, kDisabledGrey) : pic;
    }
}

void TZorvSpinner::DrawContent(QPainter *APainter)
{
    // FFrame is filled by PrepareDraw, so nothing appears until that has run. The asset list is
    // checked because its first entry supplies the nine-patch slices.
    if (!APainter || FFrame.isNull() || !Model() || Model()->ImageAssetData().isEmpty())
        return;
    QPainter &c = *APainter;
    c.save();
    DrawNinePatchBitmap(c, FFrame, Model()->ImageAssetData()[0]->Scale9, 1, LocalRect(), false, false, false, false);
    ApplyCanvasFont(&c);
    // The disabled grey takes the place of the text colour, matching the tint of the frame.
    c.setPen(Argb(Status() == MsDisabled ? kDisabledGrey : TextColor()));
    // The text box is one measured line high, 5 pixels above the bottom edge.
    const double line = std::ceil(c.fontMetrics().horizontalAdvance(QStringLiteral("^p")));
    const QRectF T(QPointF(5, Height() - line - 5), QPointF(Width() - 20, Height() - 5));
    zvkinds::DrawKindText(c, T, Text(), TextHAlign(), VaMiddle, false);
    c.restore();
}

// Ties each type ID to the class made for it. The IDs must keep their exact spelling: the scroll
// bar constructor compares its ID with "VerticalScrollbar", written with a small b unlike the
// horizontal one.
void ZvRegisterRangeKinds()
{
    RegisterKindClass<TZorvSlider>("Slider");
    RegisterKindClass<TZorvVolumeSlider>("VolumeSlider");
    RegisterKindClass<TZorvHorizontalScrollBar>("HorizontalScrollBar");
    RegisterKindClass<TZorvVerticalScrollbar>("VerticalScrollbar");
    RegisterKindClass<TZorvProgressBar>("ProgressBar");
    RegisterKindClass<TZorvNumericStepper>("NumericStepper");
    RegisterKindClass<TZorvDateTimePicker>("DateTimePicker");
    RegisterKindClass<TZorvSpinner>("Spinner");
}
