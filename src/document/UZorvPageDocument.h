#pragma once

#include "UZorvComData.h"
#include "UZorvTypes.h"

#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

/**
 * The component-tree document of one page: the page parameters beside the
 * tree of component records. The root group of every page in the editor
 * makes one and takes its root as its own component data.
 */
class TPageDocument : public TAbstractDocument
{
public:
    TPageDocument() : TAbstractDocument(cdtNormalDoc) {}
    void CreateNew() override {}

    QRectF ClipArea;
    TZorvPlatform ZorvPlatform = MtMobile;
    QSize DefaultPageSize;
    TZorvScreenOrientation ScreenOrientation = MoPortrait;
    QSize PageSize;
    float MobilePageScale = 0;
    quint32 BackgroundColor = 0;
    bool DisplayRuler = false;
    bool DisplayGuideLine = false;
    QString FontFamily;
    qint32 FontSize = 0;
    QString Remark;
    qint32 ComponentCount = 0;
    TZorvProjectSourceFrom PageFrom = FmLocal;

    const QList<TGuideLineValue> &GuideLineValueList() const { return FGuideLineValueList; }
    /** Copies the values of the given list. */
    void SetGuideLineValueList(const QList<TGuideLineValue> &list) { FGuideLineValueList = list; }

    /** The bounding rectangle of the top-level components in whole pixels;
     *  the origin always lies inside. */
    QRectF GetValidRectWithXML() const;

private:
    QList<TGuideLineValue> FGuideLineValueList;
};
