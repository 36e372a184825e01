#pragma once

#include "UZorvComBase.h"
#include "UZorvShapeTypeEnum.h"
#include "UZorvComInterface.h"

#include <document/UZorvRadiusObject.h>
#include <document/UZorvShapePath.h>
#include <foundation/UZorvEnums.h>

#include <QImage>
#include <QPainterPath>
#include <QRectF>

#include <memory>

/** Source and destination rectangles of a fit mode for a picture P in a target T. */
struct TImageFitRects
{
    QRectF Source;
    QRectF Destination;
};
TImageFitRects ImageFitRects(TImageFitMode AMode, const QRectF &P, const QRectF &T);
/** The picture fitted into a transparent bitmap of Trunc(T) pixels. */
QImage ApplyImageFitMode(const QImage &APicture, TImageFitMode AMode, const QSizeF &ATarget);

/**
 * The image component ("Image"): a picture file shown through the shared
 * image cache, fitted by one of five modes, mirrored, clipped to a shape and
 * turned by quarter turns; a crossed placeholder with its caption while it
 * has no picture.
 *
 * The rendered picture is a cache of the drawing, dropped by every change and
 * built again at the next paint. A picture whose file is missing or cannot be
 * decoded keeps its path (so the page keeps its reference) and the
 * placeholder is drawn.
 */
class TZorvImage : public TZorvComponent, public IComponentDelayReleaseNotify, public IAssistToolbarCom
{
    Q_OBJECT
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(UZorvShapePath::TRotationAngle RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(TShapeTypeEnum *ShapeTypeEnum READ ShapeTypeEnum WRITE SetShapeTypeEnum)
    Q_PROPERTY(TRange *Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(bool RadiusIsPercent READ RadiusIsPercent WRITE SetRadiusIsPercent)
    Q_PROPERTY(bool FlipHorizontal READ FlipHorizontal WRITE SetFlipHorizontal)
    Q_PROPERTY(bool FlipVertical READ FlipVertical WRITE SetFlipVertical)
    Q_PROPERTY(QString URL READ URL WRITE SetURL)
    Q_PROPERTY(ZvTypes::TImageFitMode FitMode READ FitMode WRITE SetFitMode)
    Q_PROPERTY(bool ShowText READ ShowText WRITE SetShowText)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)

public:
    TZorvImage(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
               TZorvComContext AContext = {});
    ~TZorvImage() override;

    const QString &URL() const { return FURL; }
    /** Takes the picture of the file from the cache. A file that cannot be
     *  shown keeps its path and leaves the component with its placeholder. */
    void SetURL(const QString &AValue);
    /** Saves a non-empty bitmap as a new-GUID ".png" in the temporary folder and shows it. */
    void SetNewBitmap(const QImage &ABitmap);
    /** The shared source picture; nil while none is shown. */
    const QImage *SourceBmp2() const { return FSourceBmp; }
    /** The rendered picture (built on demand); null without a source. */
    const QImage &DrawingBmp();

    TRotationAngle RotationAngle() const { return FRotationAngle; }
    void SetRotationAngle(TRotationAngle AValue);
    TShapeType ShapeType() const { return FShapeType; }
    /** The clip shape as the property panel's picture row edits it. */
    TShapeTypeEnum *ShapeTypeEnum();
    void SetShapeTypeEnum(TShapeTypeEnum *AValue);
    void SetShapeType(TShapeType AValue);
    TRange *Radius() const { return FRadius.Radius(); }
    void SetRadius(TRange *ARange);
    bool RadiusIsPercent() const { return FRadius.IsPercent(); }
    void SetRadiusIsPercent(bool AValue);
    /** The radius to draw: the value, or in percent mode that share of half the shorter side. */
    float UsedRadiusValue() const { return FRadius.UsedRadiusValue(); }
    bool FlipHorizontal() const { return FFlipHorizontal; }
    void SetFlipHorizontal(bool AValue);
    bool FlipVertical() const { return FFlipVertical; }
    void SetFlipVertical(bool AValue);
    TImageFitMode FitMode() const { return FFitMode; }
    void SetFitMode(TImageFitMode AValue);
    bool ShowText() const { return FShowText; }
    void SetShowText(bool AValue);
    bool IsPlainRectangle() const { return FShapeType == SbRectangle && FRadius.Value() == 0; }

    /** The import command: the import-image dialog, then one undo step for what changed. */
    void LoadImage();
    void FitToWidth();
    void FitToHeight();
    void ActualSize();

    void DoComponentRemovedUINotification() override;
    TZorvComAssistActionKinds GetKinds() const override;
    QVariant GetValue(TZorvComAssistActionKind) const override { return QVariant(); }
    void SetValue(TZorvComAssistActionKind AKind, const QVariant &AValue) override;

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    bool DoExecuteReturnKey() override;
    void DoDoubleClickAfterSelected(float AX, float AY) override;

protected:
    void DrawContent(QPainter *APainter) override;
    void DoResized() override;
    void DoSetIsAutoSize(bool AValue) override;
    /** A clip shape is cut inside the border: the rendering follows the border. */
    void DoSetBorderVisible(bool) override { FreeDrawingBitmap(); }
    void UpdateInspectorPropsEnabled() override;

private:
    void SetSourceBitmap(const QImage *ABitmap);
    void ReleaseSource();
    void FreeDrawingBitmap();
    void BuildDrawingBitmap();
    void ApplyClipShape(float AScale);
    float SceneScale() const;
    void NotifyChanged(const QStringList &ANames);
    void RecordUndo(const QList<TUndoKeyValue> &AOld, const QList<TUndoKeyValue> &ANew);

    const QImage *FSourceBmp = nullptr;
    QImage FDrawingBmp;
    bool FDrawingBuilt = false;
    QString FURL;
    quint32 FBorderStrokeColor = 0xFF666666;
    float FBorderThickness = 1;
    bool FHasInited = false;
    TRotationAngle FRotationAngle = TdZero;
    TShapeType FShapeType = SbRectangle;
    std::unique_ptr<TShapeTypeEnum> FShapeTypeEnum;
    TRadiusObject FRadius{[this] { return std::min(Width(), Height()); },
                          [this] { NotifyChanged({QStringLiteral("Radius")}); }};
    QPainterPath FClipMaskPath;
    bool FFlipHorizontal = false;
    bool FFlipVertical = false;
    TImageFitMode FFitMode = fmStretch;
    bool FShowText = true;
};
