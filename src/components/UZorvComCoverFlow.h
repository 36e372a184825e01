#pragma once

#include "UZorvComBase.h"

#include <QImage>
#include <QRectF>
#include <QString>

/**
 * The cover flow ("CoverFlow"): the catalogue's carousel picture as skin and
 * one user picture stretched into its front cover. The picture is read
 * straight from its file (not through the image cache).
 *
 * A picture file that is missing or cannot be decoded keeps its path, so the
 * page keeps its reference; the skin is drawn alone meanwhile.
 */
class TZorvCoverFlow : public TZorvComponent
{
    Q_OBJECT
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString URL READ URL WRITE SetURL)
    Q_PROPERTY(bool ShowHorizontalScrollBar READ ShowHorizontalScrollBar WRITE SetShowHorizontalScrollBar)
    Q_PROPERTY(TRange *HScrollProgress READ HScrollProgress WRITE SetHScrollProgress)

public:
    TZorvCoverFlow(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                   TZorvComContext AContext = {});

    const QString &URL() const { return FURL; }
    void SetURL(const QString &AValue);
    /** A null picture removes it; otherwise the component shows a copy. */
    void SetPicture(const QImage &APicture);
    const QImage &Picture() const { return FPicture; }
    bool PictureVisible() const { return FPictureVisible; }
    /** Where the picture is drawn: the skin's front cover, local coordinates. */
    QRectF PictureRect() const;
    /** Where the skin is drawn. */
    QRectF SkinRect() const;
    /** The import-image dialog, then one undo step for "URL" when the path changed. */
    void LoadImage();

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    void DoDoubleClickAfterSelected(float AX, float AY) override;
    bool DoExecuteReturnKey() override;

protected:
    void DrawContent(QPainter *APainter) override;
    void DoSetIsPreview(bool AValue) override;
    void DoSetIsShow(bool AValue) override;
    void UpdateInspectorPropsEnabled() override;

private:
    QImage FBgBmp;
    QImage FPicture;
    bool FPictureVisible = true;
    QString FURL;
    bool FHasInited = false;
};

void ZvRegisterCoverFlowKind();
