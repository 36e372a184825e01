// The page tree drawn as boxes joined by connectors: an indented tree view or a
// mind map growing to the right. Selection, keys, editing and dragging act on
// the diagram's own nodes only, never on the project.
#pragma once

#include <document/UZorvAbstractDocument.h>

#include <QFont>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class TDiagramWorker;
class TProjectManager;

enum TDiagramMode { dmTreeView, dmMindMap };
enum TNodeShapeKind { skNone, skBottomLine, skRoundRectangle, skRectangle };
enum TWorkerTheme { wtBlue, wtGreen, wtYellow, wtRed, wtGrey, wtBlack };

/** Colours, outline and font of one node. */
class TNodeStyle
{
public:
    TNodeStyle();
    TWorkerTheme Theme() const { return FTheme; }
    void SetTheme(TWorkerTheme ATheme);

    bool IsGradient = true;
    quint32 Color = 0;  ///< gradient start
    quint32 Color1 = 0; ///< gradient end, or the solid fill
    quint32 StrokeColor = 0;
    int StrokeThickness = 1;
    Qt::PenStyle StrokeDash = Qt::SolidLine;
    bool BorderVisible = true;
    quint32 FontColor = 0;
    double FontSize = 12;
    QString FontName;

private:
    TWorkerTheme FTheme = wtBlue;
};

/**
 * One box of the diagram. Nodes are light items the content paints and
 * hit-tests itself: a mind map of a thousand pages stays one widget.
 */
class TNode
{
public:
    TNode(TDiagramWorker *AWorker, TNode *AParentNode);
    virtual ~TNode();
    TNode(const TNode &) = delete;
    TNode &operator=(const TNode &) = delete;

    const QString &Title() const { return FTitle; }
    /** Also sets the width from the title (its text width, rounded, + 20). */
    void SetTitle(const QString &AValue);
    TZorvAbstractNode *Page() const { return FPage; }
    void SetPage(TZorvAbstractNode *AValue) { FPage = AValue; }
    const std::vector<std::unique_ptr<TNode>> &Items() const { return FItems; }
    TNode *ParentNode() const { return FParentNode; }
    int Level() const { return FLevel; }
    bool GetIsMainLevel() const { return FLevel < 3; }
    TNodeShapeKind ShapeKind() const { return FShapeKind; }
    void SetShapeKind(TNodeShapeKind AValue);
    bool Selected() const { return FSelected; }
    void SetSelected(bool AValue);
    bool IsTarget() const { return FIsTarget; }
    void SetIsTarget(bool AValue);
    TNodeStyle &Style() { return FStyle; }
    const TNodeStyle &Style() const { return FStyle; }
    /** Position and size in the content's coordinates. */
    const QRectF &Bounds() const { return FBounds; }
    void SetBounds(const QRectF &AValue) { FBounds = AValue; }
    /** The height of the node's band of leaves in the mind map (set by the layout). */
    double Scope() const { return FScope; }
    /** Whether ANode is this node or lies below it. */
    bool Holds(const TNode *ANode) const;

    void Paint(QPainter &APainter, bool AFocused) const;

private:
    friend class TDiagramWorker;
    void Repaint() const;

    TDiagramWorker *FWorker;
    QString FTitle;
    double FScope = 0;
    int FCount = 0;
    int FAvailableCount = 0;
    TZorvAbstractNode *FPage = nullptr;
    std::vector<std::unique_ptr<TNode>> FItems;
    TNodeShapeKind FShapeKind = skRoundRectangle;
    int FLevel = 0;
    bool FSelected = false;
    TNode *FParentNode = nullptr;
    bool FIsTarget = false;
    TNodeStyle FStyle;
    QRectF FBounds;
};

/** The root of the diagram. */
class TRootNode : public TNode
{
public:
    using TNode::TNode;
};

/** A frame on the content the worker keeps hidden. */
class TSelectFrame : public QWidget
{
public:
    explicit TSelectFrame(QWidget *AParent);

protected:
    void paintEvent(QPaintEvent *AEvent) override;
};

/** The drawing surface: its fill, the connectors and the nodes. */
class TDiagramWorkerContent : public QWidget
{
    Q_OBJECT
public:
    explicit TDiagramWorkerContent(TDiagramWorker *AWorker);

    quint32 FillColor() const { return FFillColor; }
    void SetFillColor(quint32 AValue);
    void Refresh() { update(); }
    /** Paints what lies in ARect (all of it when empty). */
    void PaintTo(QPainter &APainter, const QRectF &ARect) const;

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    void focusInEvent(QFocusEvent *AEvent) override;
    void focusOutEvent(QFocusEvent *AEvent) override;

private:
    void PaintLinks(QPainter &APainter, const TNode &ANode, const QRectF &ARect) const;

    TDiagramWorker *FWorker;
    quint32 FFillColor = 0xFFFFFFFF;
    quint32 FLinkCirclePointFill = 0xFFFFFFFF;
};

/**
 * The diagram of a project node's subtree inside a scroll box. Built from the
 * project by BuildFromProject; afterwards it holds its own node tree.
 */
class TDiagramWorker : public QScrollArea
{
    Q_OBJECT
public:
    explicit TDiagramWorker(QWidget *AParent = nullptr);
    ~TDiagramWorker() override;

    TDiagramWorkerContent *Content() const { return FDiagramContent; }
    TProjectManager *ProjectManager() const { return FProjectManager; }
    void SetProjectManager(TProjectManager *AValue) { FProjectManager = AValue; }
    TZorvAbstractNode *EntryPage() const { return FEntryPage; }
    void SetEntryPage(TZorvAbstractNode *AValue) { FEntryPage = AValue; }
    double InnerPadding() const { return FInnerPadding; }
    void SetInnerPadding(double AValue) { FInnerPadding = AValue; }
    double NodeJointGap() const { return FNodeJointGap; }
    TNodeShapeKind NodeShapeKind() const { return FNodeShapeKind; }
    TDiagramMode Mode() const { return FMode; }
    void SetMode(TDiagramMode AValue);
    bool Readonly() const { return FReadonly; }
    void SetReadonly(bool AValue);
    TWorkerTheme Theme() const { return FTheme; }
    /** Gives every node's style the theme, then repaints. */
    void SetTheme(TWorkerTheme ATheme);
    TNode *RootNode() const { return FRootNode.get(); }
    int AllPageCount() const { return FAllPageCount; }
    /** The vertical gap between nodes for the mode and the number of pages. */
    double VerticalGap() const;
    const QFont &NodeFont() const { return FNodeFont; }

    /** Rebuilds the diagram from the entry page; without one the old diagram stays. */
    void BuildFromProject();
    /** Places every node and sizes the content. */
    void Realign();

    /** AProc1 then AProc2 (each when given) for ANode, then for each child, depth first. */
    void EnumItems(TNode *ANode, const std::function<void(TNode *)> &AProc1,
                   const std::function<void(TNode *)> &AProc2 = {});

    void SelAll();
    void SelNone();
    void SetSel(TNode *ANode);
    /** The selected node when exactly one is selected. */
    TNode *GetSelNode() const;
    const QList<TNode *> &SelNodeItems() const { return FSelNodeItems; }
    TNode *FocusNode() const { return FFocusNode; }
    void SelParentdNode();
    void SelChildNode();
    void SelBilingFirstNode();
    void SelBilingLastNode();
    void SelBilingNextNode();
    void SelBilingPriorNode();
    void NewChildNode();
    void NewSiblingNode();
    /** The first node, in walk order, whose bounds hold the point (content coordinates). */
    TNode *NodeAt(const QPointF &APoint) const;
    TNode *DropTargetNode() const { return FDropTargetNode; }
    bool Dragging() const { return FDragging; }

private:
    friend class TDiagramWorkerContent;
    friend class TNode;

    TNode *AddNode(TNode *AParentNode, const QString &ATitle, bool AIsRoot);
    /** Level, height and shape from the parent and the mode. */
    void ApplyMetrics(TNode *ANode);
    void CollectSelection();
    void LayoutTree(TNode *ANode, double &AY, QRectF &AExtent);
    double MeasureBands(TNode *ANode);
    void LayoutMindMap(TNode *ANode, double ATop, QRectF &AExtent);
    void HandleKey(QKeyEvent *AEvent);
    void HandleMouseDown(QMouseEvent *AEvent);
    void HandleMouseMove(QMouseEvent *AEvent);
    void HandleMouseUp(QMouseEvent *AEvent);

    TDiagramMode FMode = dmMindMap;
    TDiagramWorkerContent *FDiagramContent = nullptr;
    TProjectManager *FProjectManager = nullptr;
    double FInnerPadding = 2000;
    TNodeShapeKind FNodeShapeKind = skRoundRectangle;
    double FNodeJointGap = 52;
    TSelectFrame *FSelFrame = nullptr;
    QList<TNode *> FSelNodeItems;
    std::unique_ptr<TNode> FRootNode;
    bool FDragging = false;
    TNode *FDragNode = nullptr;
    TNode *FDropTargetNode = nullptr;
    QPointF FMouseDownPoint;
    int FScrollAtDown = 0;
    QPointer<TZorvAbstractNode> FEntryPage;
    int FAllPageCount = 0;
    TWorkerTheme FTheme = wtBlue;
    bool FReadonly = false;
    TNode *FFocusNode = nullptr;
    QFont FNodeFont;
};
