#pragma once

#include <components/UZorvComBase.h>
#include <components/UZorvComInterface.h>
#include <document/UZorvTypes.h>
#include <editor/UPageEditOverlay.h>

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class TCustomToolBar;
class TZorvGraffiti;
class TZorvPageWorker;
class QToolButton;

/** One point of a freehand stroke; type 1 starts a stroke, anything else continues it. */
struct TGraffitiPoint
{
    float X = 0, Y = 0;
    int CoordinateType = 1;
    bool operator==(const TGraffitiPoint &) const = default;
};

/** The point-list text: "(x,y,type)" pieces joined by "|"; bad pieces are skipped (and logged). */
QList<TGraffitiPoint> ParseGraffitiPoints(const QString &AText);
QString GraffitiPointsText(const QList<TGraffitiPoint> &APoints);

/** Where the segment from the inside point to the outside one leaves the rectangle; (-1, -1) for none. */
QPointF GraffitiBorderCrossing(const QRectF &ABoard, const QPointF &AInside, const QPointF &AOutside);

/**
 * The drawing board over the page view while a graffiti is edited: grey around
 * the graffiti's place, white on it, strokes drawn with the pointer, and a
 * toolbar of erase, cancel and OK right under the board. Points are kept in
 * the board's own units (the graffiti's, whatever the zoom).
 */
class TGraffitiCanvas : public QWidget, public IPageEditOverlay
{
    Q_OBJECT
public:
    TGraffitiCanvas(TZorvPageWorker *AWorker, TZorvGraffiti *AMaster);
    ~TGraffitiCanvas() override;

    /** The board in the overlay's pixels. */
    QRectF DrawRect() const { return FDrawRect; }
    void SetDrawRect(const QRectF &ARect);
    const QList<TGraffitiPoint> &PointList() const { return FPoints; }
    void SetPointList(const QList<TGraffitiPoint> &APoints);
    /** How many working points are already in the drawn strokes (the next paint draws the rest). */
    qsizetype DrawnCount() const { return FDrawnCount; }
    TCustomToolBar *Toolbar() const { return FToolbar; }
    QToolButton *EraseButton() const { return FErase; }
    QToolButton *CancelButton() const { return FCancel; }
    QToolButton *OkButton() const { return FOk; }
    TZorvGraffiti *Master() const { return FMaster; }
    /** The view was resized, scrolled or zoomed: the graffiti places its board again. */
    void AdjustToView() override;
    /** Raised once the overlay is done (after OK, cancel or a press outside the board). */
    std::function<void(bool ACommitted)> OnClose;

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;

private:
    QPointF ToBoard(const QPointF &AOverlay) const;
    void Commit();
    void Close(bool ACommitted);

    TZorvPageWorker *FWorker;
    QPointer<TZorvGraffiti> FMaster;
    QList<TGraffitiPoint> FPoints;
    QRectF FDrawRect;
    bool FIsDraw = false, FIsMoveOverZone = false, FClosing = false;
    QPointF FPrevDrawPoint;
    /** The strokes drawn so far at the board's size on screen; a move adds only its segment. */
    QImage FStrokes;
    qsizetype FDrawnCount = 0;
    double FStrokesZoom = 0;
    TCustomToolBar *FToolbar = nullptr;
    QToolButton *FErase = nullptr, *FCancel = nullptr, *FOk = nullptr;
};

/**
 * A freehand annotation ("Graffiti"): strokes stored as a list of points, drawn
 * in the component's colour and stroke thickness. The strokes are rendered
 * once into a picture the size of the component plus the stroke; points
 * outside it are cut off.
 */
class TZorvGraffiti : public TZorvComponent, public ICommentCom
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(TRange *StrokeThickness READ StrokeThickness WRITE SetStrokeThickness)
    Q_PROPERTY(QString PointListContent READ PointListContent WRITE SetPointListContent)
public:
    TZorvGraffiti(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                  TZorvComContext AContext = {});

    bool IsComment() const override { return true; }
    TRange *StrokeThickness() const { return FThickness.Object(); }
    float StrokeThicknessValue() const { return FThickness.Value(); }
    void SetStrokeThickness(TRange *AValue);
    const QString &PointListContent() const { return FContent; }
    /** Reads the text anew (records no undo step). */
    void SetPointListContent(const QString &AValue);
    const QList<TGraffitiPoint> &Points() const { return FPoints; }
    /** Commit of edited board points: shifted by (+2, +2); one undo step when the text changed. */
    void SetPointList(const QList<TGraffitiPoint> &ABoardPoints);
    void SetColor(quint32 AValue) override;
    /** The strokes as drawn (null until the next paint after a change). */
    const QImage &Cache() const { return FCache; }
    /** Strokes the points with the pen, one path per stroke; a lone start point makes a dot. */
    static void StrokePoints(QPainter &ACanvas, const QList<TGraffitiPoint> &APoints, int AFrom = 0);

    /** Opens the drawing board over the page view (also on a double click); undo recording is off meanwhile. */
    Q_INVOKABLE void DoEditCanvas();
    /** Closes the board without keeping what was drawn. */
    Q_INVOKABLE void ExitEdit();
    /** Places the board again over the graffiti (after a zoom change or a resize of the view). */
    Q_INVOKABLE void DoAdjustContent();
    bool IsEditStatus() const { return FCanvas; }
    TGraffitiCanvas *Canvas() const { return FCanvas; }
    void DoDoubleClickAfterSelected(float AX, float AY) override;
    ~TZorvGraffiti() override;

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void PrepareDraw(QPainter &ACanvas) override;
    void DrawContent(QPainter *APainter) override;
    void DoResized() override;

private:
    void DropCache();
    QList<TGraffitiPoint> FPoints;
    QString FContent;
    TRangeField FThickness{6, 1, 20, 1};
    QImage FCache;
    QPointer<TGraffitiCanvas> FCanvas;
    bool FOwnUndoOff = false;
};

/** The graffiti whose drawing board is open over that page view; nil when none is. */
TZorvGraffiti *CurrentEditGraffiti(const TZorvPageWorker &AWorker);
/** Closes an open drawing board without keeping its strokes (before project-wide commands). */
void ExitGraffitiEdit(TZorvPageWorker &AWorker);

void ZvRegisterGraffitiKind();
