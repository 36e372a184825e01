#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;
class TZorvComponent;
class TInteractiveCommand;

/** Where a target page's tree item lies: in view, scrolled out above, or below. */
enum TItemInVisualAreaMode { amContain, amUpOver, amDownOver };
enum TLinkTargetIndicatorLineMode { imShowNear, imShowWhole };

/** The label of a target: the titles of at most the first three commands aimed
 *  at @p ATargetCom by @p ASourceCom's interactions, joined by " , ", with "..."
 *  after the third when a target has more. @p ATitle gives a command's title
 *  (its own title in the current language by default). */
QString GetInteractiveCmdText(const TZorvComponent *ASourceCom, const TZorvComponent *ATargetCom,
                              const std::function<QString(const TInteractiveCommand &)> &ATitle = {});

/** A line from @p AFrom to @p ATo with two wings of @p AHeadLength at @p AHeadAngle (radians) at @p ATo. */
void DrawArrowLine(QPainter &ACanvas, const QPointF &AFrom, const QPointF &ATo, const QPen &APen,
                   double AHeadLength, double AHeadAngle);

/**
 * One arrow pointing at a link's target: a page's item in the project tree,
 * or a component on the canvas labelled with the commands aimed at it. A
 * transparent widget over the main window's content, never taking the mouse;
 * points and rectangles are in the coordinates of the window it covers.
 */
class TZorvLinkTargetIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit TZorvLinkTargetIndicator(QWidget *AMainForm);

    QPointF LineStartPos() const { return FLineStartPos; }
    void SetLineStartPos(const QPointF &P);
    QPointF LineEndPos() const { return FLineEndPos; }
    void SetLineEndPos(const QPointF &P);
    TLinkTargetIndicatorLineMode LineMode() const { return FLineMode; }
    void SetLineMode(TLinkTargetIndicatorLineMode M) { FLineMode = M; }
    QRectF TargetBound() const { return FTargetBound; }
    void SetTargetBound(const QRectF &R) { FTargetBound = R; }
    bool TargetIsPage() const { return FTargetIsPage; }
    void SetTargetIsPage(bool V) { FTargetIsPage = V; }
    TItemInVisualAreaMode TargetInTreeViewMode() const { return FTargetInTreeViewMode; }
    void SetTargetInTreeViewMode(TItemInVisualAreaMode M) { FTargetInTreeViewMode = M; }
    QString InteractiveCmdText() const { return FInteractiveCmdText; }
    void SetInteractiveCmdText(const QString &T) { FInteractiveCmdText = T; }

    /** Covers the main window's content and comes to the front. */
    void ShowSelf();
    void HideSelf() { hide(); }

    static constexpr double Inflate = 8;
    static constexpr quint32 LineColor = 0xFFFF461F;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QPointF FLineStartPos, FLineEndPos;
    TItemInVisualAreaMode FTargetInTreeViewMode = amContain;
    TLinkTargetIndicatorLineMode FLineMode = imShowNear;
    bool FTargetIsPage = false;
    QRectF FTargetBound;
    QString FInteractiveCmdText;
};
