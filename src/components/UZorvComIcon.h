#pragma once

#include "UZorvComBase.h"

#include <document/UIconUndoValues.h>
#include <document/UZorvIconAssetData.h>
#include <document/UZorvShapePath.h>

#include <QByteArray>
#include <QImage>

/**
 * The icon ("Icon"): one library icon in the component's colour, either a
 * PNG icon (recoloured, mirrored and turned in quarter turns) or a font icon
 * (an icon font's glyph as SVG, mirrored but never turned). At most one of
 * the two is in use: giving one clears the other.
 */
class TZorvIcon : public TZorvComponent, public IComIconAsset
{
    Q_OBJECT
    Q_PROPERTY(UZorvShapePath::TRotationAngle RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(QString IconData READ IconDataValue WRITE SetIconDataValue DESIGNABLE false)
    Q_PROPERTY(QString SvgData READ SvgDataValue WRITE SetSvgDataValue DESIGNABLE false)
public:
    /** What the font icon's picture still has to take over. */
    enum TPropChangeAction : quint8 {
        paSetfontIcon = 1,
        paSetColor = 2,
        paSetFlipVertical = 4,
        paSetFlipHorizontal = 8,
        paSetRotation = 16
    };

    TZorvIcon(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
              TZorvComContext AContext = {});

    const TIconAssetData &IconData() const { return FIconData; }
    const TSvgAssetData &SvgData() const { return FSvgData; }
    /** A value clears the font icon and becomes the PNG icon; nullptr clears the PNG icon. */
    void SetIconData(const TIconAssetData *AValue) override;
    /** A value clears the PNG icon and becomes the font icon; nullptr clears the font icon. */
    void SetSvgData(const TSvgAssetData *AValue) override;
    /** The icon value in its undo form (no inspector row). */
    QString IconDataValue() const { return zv_icon_undo::IconValue(IconData()); }
    void SetIconDataValue(const QString &AValue) { zv_icon_undo::ApplyIconValue(*this, IconData(), AValue); }
    QString SvgDataValue() const { return zv_icon_undo::SvgValue(SvgData()); }
    void SetSvgDataValue(const QString &AValue) { zv_icon_undo::ApplySvgValue(*this, SvgData(), AValue); }
    bool IsExistFontIcon() const { return !FSvgData.IsEmpty(); }
    bool IsExistPngIcon() const { return !FIconData.IsEmpty(); }

    TRotationAngle RotationAngle() const { return FRotationAngle; }
    void SetRotationAngle(TRotationAngle AValue);
    bool FlipHorizontal() const { return FFlipHorizontal; }
    void SetFlipHorizontal(bool AValue);
    bool FlipVertical() const { return FFlipVertical; }
    void SetFlipVertical(bool AValue);
    void SetColor(quint32 AValue) override;
    /** Shows or hides the rotation row, drops the pictures and repaints. */
    void RefreshIcon();

    /** The SVG text the font icon shows (its file, else the library's glyph); brought up to date first. */
    QByteArray ShownSvgText();
    /** The PNG icon as drawn (recoloured, mirrored, turned); null while no picture is found. */
    QImage ShownBitmap();
    /** True once an icon value was shown: the catalogue picture is never drawn again. */
    bool HasLeftTheCataloguePicture() const { return !CanDrawModelSkin(); }

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

    bool DoExecuteReturnKey() override;
    /** Asks the editor for the icon library, where the designer picks the icon. */
    void DoDoubleClickAfterSelected(float AX, float AY) override;

protected:
    void DrawModelSkinBitmap(QPainter &ACanvas) override;
    void DrawCustomSkin(QPainter &ACanvas) override;
    void PrepareDraw(QPainter &ACanvas) override;
    void DrawContent(QPainter *APainter) override;
    void UpdateInspectorPropsEnabled() override;
    void InitInteractiveCmdsSupported() override;

private:
    void DrawIconSkin(QPainter &ACanvas, bool AModelPicture);
    void UpdateFontIcon();
    void UpdateDrawingBitmap();

    TIconAssetData FIconData;
    TSvgAssetData FSvgData;
    TRotationAngle FRotationAngle = TdZero;
    bool FFlipHorizontal = false;
    bool FFlipVertical = false;
    quint8 FPropChangeActions = 0;
    /** The PNG icon as drawn; dropped on every change. */
    QImage FDrawingBitmap;
    /** The font icon's SVG text, the file it came from, and its picture at the last size and colour. */
    QByteArray FSvgText;
    QString FLoadedSvgPath;
    QImage FSvgPicture;
    /** A stored "URL" that no icon value took, written back as it was. */
    QString FUnusedURL;
};
