#pragma once

#include <components/UZorvComBase.h>
#include <components/UZorvComInterface.h>
#include <components/UZorvPagePlacement.h>

#include <QRectF>
#include <QSizeF>

/**
 * The picture and placeholder kinds: a piece of user interface stood for by
 * its catalogue picture (drawn by the base) or a few strokes. They read and
 * write nothing beyond the component base; whatever else an element holds is kept.
 */
class TZorvStaticCom : public TZorvComponent
{
    Q_OBJECT
public:
    /** ASize: the size a new one takes (an empty size keeps the base's). */
    TZorvStaticCom(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                   TZorvComContext AContext, QSizeF ASize, TComSizeModes AModes = {SmHori, SmVert});
    const TZorvXmlReadNames *XmlReadNames() const override { return &BaseXmlReadNames(); }

protected:
    /** The page's size: the page root's (the component's own when it has none). */
    QSizeF PageSize() const;
};

/** A placeholder that shows its catalogue picture only (QR code, media controls, pie chart, map, webcam). */
class TZorvPictureCom : public TZorvStaticCom
{
    Q_OBJECT
public:
    TZorvPictureCom(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                    TZorvComContext AContext = {});
    /** The size a new one of the kind takes. */
    static QSizeF DefaultSizeOf(const QString &ATypeID);
};

/** An annotation shown by its picture (red cross, scratch-out). */
class TZorvAnnotationCom : public TZorvPictureCom, public ICommentCom
{
    Q_OBJECT
public:
    using TZorvPictureCom::TZorvPictureCom;
    bool IsComment() const override { return true; }
};

/** The calendar ("Calendar"): its catalogue asset stretched over it. */
class TZorvCalendar : public TZorvStaticCom
{
    Q_OBJECT
public:
    TZorvCalendar(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                  TZorvComContext AContext = {});

protected:
    void DrawContent(QPainter *APainter) override;
};

/** The modal screen ("ModalScreen"): a see-through dark layer. */
class TZorvModalScreen : public TZorvStaticCom, public IPlacedOnMobilePage
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
public:
    TZorvModalScreen(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                     TZorvComContext AContext = {});
    /** Covers the whole page. */
    void PlaceOnMobilePage(const QSizeF &APageSize) override;

protected:
    void DrawContent(QPainter *APainter) override;
};

/** The video player ("VideoPlayer"): its frame picture in nine parts over a white screen. */
class TZorvVideoPlayer : public TZorvStaticCom
{
    Q_OBJECT
public:
    TZorvVideoPlayer(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                     TZorvComContext AContext = {});

protected:
    void DrawContent(QPainter *APainter) override;

private:
    QRectF Slices() const;
};

/** The line chart ("LineChart"): its picture with two axes. */
class TZorvLineChart : public TZorvStaticCom
{
    Q_OBJECT
public:
    TZorvLineChart(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                   TZorvComContext AContext = {});

protected:
    void DrawContent(QPainter *APainter) override;
};

/** The splitters ("HSplitter", "VSplitter"): a track with its thumb centred. */
class TZorvSplitter : public TZorvStaticCom
{
    Q_OBJECT
public:
    TZorvSplitter(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                  TZorvComContext AContext = {});
    /** Where the thumb goes: centred, empty when the picture does not fit. */
    static QRectF ThumbRect(const QSizeF &AComSize, const QSize &APicture);

protected:
    void DrawContent(QPainter *APainter) override;
};

/** The rules ("HRule", "VRule"): a 2-pixel line across the middle. */
class TZorvRule : public TZorvStaticCom
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
public:
    TZorvRule(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
              TZorvComContext AContext = {});

protected:
    void DrawContent(QPainter *APainter) override;
};

/** The colour swatch ("ColorPicker"). */
class TZorvColorPicker : public TZorvStaticCom
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
public:
    TZorvColorPicker(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                     TZorvComContext AContext = {});

protected:
    void DrawContent(QPainter *APainter) override;
};

/** The letter index ("LetterNavigation"): A to Z, one per row. */
class TZorvLetterNavigation : public TZorvStaticCom, public IPlacedOnMobilePage
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
public:
    TZorvLetterNavigation(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                          const QString &AComTypeID, TZorvComContext AContext = {});
    /** Runs down the page's right edge. */
    void PlaceOnMobilePage(const QSizeF &APageSize) override;
    const QString &Letters() const { return FLetters; }

protected:
    void DrawContent(QPainter *APainter) override;

private:
    QString FLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
};



class TZorvRedX : public TZorvAnnotationCom
{
    Q_OBJECT
public:
    using TZorvAnnotationCom::TZorvAnnotationCom;
};
class TZorvScratchOut : public TZorvAnnotationCom
{
    Q_OBJECT
public:
    using TZorvAnnotationCom::TZorvAnnotationCom;
};
class TZorvQRCode : public TZorvPictureCom
{
    Q_OBJECT
public:
    using TZorvPictureCom::TZorvPictureCom;
};
/** The webcam placeholder ("Webcam"). */
class TZorvAvatar : public TZorvPictureCom
{
    Q_OBJECT
public:
    using TZorvPictureCom::TZorvPictureCom;
};
class TZorvMediaControl : public TZorvPictureCom
{
    Q_OBJECT
public:
    using TZorvPictureCom::TZorvPictureCom;
};
class TZorvPieChart : public TZorvPictureCom
{
    Q_OBJECT
public:
    using TZorvPictureCom::TZorvPictureCom;
};
class TZorvMap : public TZorvPictureCom
{
    Q_OBJECT
public:
    using TZorvPictureCom::TZorvPictureCom;
};
class TZorvHSplitter : public TZorvSplitter
{
    Q_OBJECT
public:
    using TZorvSplitter::TZorvSplitter;
};
class TZorvVSplitter : public TZorvSplitter
{
    Q_OBJECT
public:
    using TZorvSplitter::TZorvSplitter;
};
class TZorvHRule : public TZorvRule
{
    Q_OBJECT
public:
    using TZorvRule::TZorvRule;
};
class TZorvVRule : public TZorvRule
{
    Q_OBJECT
public:
    using TZorvRule::TZorvRule;
};

void ZvRegisterStaticKinds();
