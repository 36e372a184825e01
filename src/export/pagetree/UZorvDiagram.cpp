/*
 * Copies a project's page subtree into a tree of drawable nodes, lays it out as an indented tree
 * or a rightward mind map, and paints and edits it. BuildFromProject creates the nodes, which
 * gives each its level, height, shape and text width; Realign then turns those sizes into
 * positions and sizes the content widget. The content widget paints connectors first and nodes
 * second, and hands keys and mouse events back to the worker. Edits change the node tree, run
 * Realign, and only then select, because selecting scrolls to a node's final position. Parents own
 * their children, while the selection, focus and drag fields are bare pointers into that tree and
 * must be cleared before it is replaced.
 */
#include "UZorvDiagram.h"

#include <controls/USysUtilsUi.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <foundation/UColorUtils.h>

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

constexpr quint32 CTargetColor = 0xFFD73300;
constexpr quint32 CUnfocusedSelColor = 0xFFA0A0A0;
constexpr double CSelStroke = 2;
// Where the tree view's connector leaves its parent, from the parent's left edge.
constexpr double CTreeLinkX = 18;
// Both the diameter of the connector's circle and the length of the straight piece that ends a
// mind map connector at the child.
constexpr double CLinkCircle = 6;
constexpr double CMindLinkRun = 20;

// fromRgba keeps the alpha byte; building a QColor straight from the number would drop it and make
// every colour opaque.
QColor Argb(quint32 AValue) { return QColor::fromRgba(AValue); }

const QString &DefaultFamily()
{
    // Asked once: every node of every diagram starts with the system's family.
    static const QString family = GetDefaultFontFamily();
    return family;
}

// Height depends on mode and level only, not on the font. In the mind map, levels past 3 share the
// last entry: level 5 gives min(5, 3) = 3, so 16.
double NodeHeight(TDiagramMode AMode, int ALevel)
{
    if (AMode == dmTreeView)
        return ALevel == 0 ? 30 : 18;
    static constexpr double heights[] = {40, 28, 20, 16};
    return heights[std::min(ALevel, 3)];
}

} // namespace

// ---------------------------------------------------------------------------

TNodeStyle::TNodeStyle() : FontName(DefaultFamily()) { SetTheme(wtBlue); }

// Sets the four colours and leaves gradient, border and font settings alone, so a node keeps its
// shape-specific style when the theme changes.
void TNodeStyle::SetTheme(TWorkerTheme ATheme)
{
    struct TRow
    {
        quint32 Color, Color1, Stroke, Font;
    };
    // One row per TWorkerTheme value, in the enum's order; a new theme needs its row at the same
    // index and the clamp below moved to the new last value.
    static constexpr TRow rows[] = {
        {0xFFFFFFFF, 0xFFB7D8FA, 0xFF2979D3, 0xFF000000}, {0xFFFFFFFF, 0xFFBDEAA8, 0xFF59B52D, 0xFF000000},
        {0xFFFFFFFF, 0xFFFFEEAA, 0xFFB08D00, 0xFF000000}, {0xFFFFFFFF, 0xFFFED6C0, 0xFFE75303, 0xFF000000},
        {0xFFFFFFFF, 0xFFE4E4E4, 0xFF666666, 0xFF000000}, {0xFF999999, 0xFF444444, 0xFF000000, 0xFFFFFFFF},
    };
    // An out-of-range value falls back to the nearest end of the table, and FTheme stores the
    // clamped value, not the one passed in.
    const int i = std::clamp(int(ATheme), 0, int(wtBlack));
    FTheme = TWorkerTheme(i);
    Color = rows[i].Color;
    Color1 = rows[i].Color1;
    StrokeColor = rows[i].Stroke;
    FontColor = rows[i].Font;
}

// ---------------------------------------------------------------------------

TNode::TNode(TDiagramWorker *AWorker, TNode *AParentNode) : FWorker(AWorker), FParentNode(AParentNode) {}

TNode::~TNode() = default;

void TNode::SetTitle(const QString &AValue)
{
    FTitle = AValue;
    // Measured with the same font Paint uses, so the text fits. A text 63.4 wide gives 63 + 20 =
    // 83, leaving about 10 on each side of the centred title. Other nodes keep their places until
    // Realign runs.
    const double w = std::nearbyint(QFontMetricsF(FWorker->NodeFont()).horizontalAdvance(AValue)) + 20;
    FBounds.setWidth(w);
    Repaint();
}

void TNode::SetShapeKind(TNodeShapeKind AValue)
{
    FShapeKind = AValue;
    Repaint();
}

void TNode::SetSelected(bool AValue)
{
    // The early return matters because selection and drag updates call this on the whole tree;
    // only nodes that really change ask for a repaint.
    if (FSelected == AValue)
        return;
    FSelected = AValue;
    Repaint();
}

void TNode::SetIsTarget(bool AValue)
{
    if (FIsTarget == AValue)
        return;
    FIsTarget = AValue;
    Repaint();
}

bool TNode::Holds(const TNode *ANode) const
{
    // Climbs from ANode to the root, so the cost is ANode's depth, not the size of this subtree. A
    // null ANode gives false, and a node holds itself.
    for (const TNode *n = ANode; n; n = n->FParentNode)
        if (n == this)
            return true;
    return false;
}

void TNode::Repaint() const
{
    // A little beyond the box: the selection outline and the connector's circle.
    FWorker->Content()->update(FBounds.adjusted(-4, -4, 4, 4).toAlignedRect());
}

void TNode::Paint(QPainter &APainter, bool AFocused) const
{
    const double w = FBounds.width(), h = FBounds.height();
    const double t = FStyle.StrokeThickness;
    // A pen is centred on its path, so the box is pulled in by half the stroke to keep the outline
    // inside the bounds. With a stroke of 1 and a width of 83 it runs from 0.5 to 82.5.
    const QRectF box = QRectF(0, 0, w, h).adjusted(t / 2, t / 2, -t / 2, -t / 2);
    const double radius = FParentNode ? 4 : 6;
    APainter.save();
    APainter.translate(FBounds.topLeft());
    // The underline of an skBottomLine node uses this pen too, so hiding the border or setting a
    // zero thickness hides the underline as well.
    QPen pen = FStyle.BorderVisible && t > 0 ? QPen(Argb(FStyle.StrokeColor), t, FStyle.StrokeDash) : QPen(Qt::NoPen);
    APainter.setPen(pen);
    if (FShapeKind == skRoundRectangle || FShapeKind == skRectangle) {
        if (FStyle.IsGradient) {
            QLinearGradient g(box.topLeft(), box.bottomLeft());
            g.setColorAt(0, Argb(FStyle.Color));
            g.setColorAt(1, Argb(FStyle.Color1));
            APainter.setBrush(g);
        } else
            APainter.setBrush(Argb(FStyle.Color1));
        if (FShapeKind == skRoundRectangle)
            APainter.drawRoundedRect(box, radius, radius);
        else
            APainter.drawRect(box);
    } else if (FShapeKind == skBottomLine)
        APainter.drawLine(QPointF(0, box.bottom()), QPointF(w, box.bottom()));
    APainter.setFont(FWorker->NodeFont());
    // A title with no box behind it stands on the background: a light theme
    // colour would vanish there, so it takes the outline's colour.
    const bool filled = FShapeKind == skRoundRectangle || FShapeKind == skRectangle;
    APainter.setPen(Argb(!filled && IsLightColor(FStyle.FontColor) ? FStyle.StrokeColor : FStyle.FontColor));
    APainter.drawText(QRectF(0, 0, w, h), Qt::AlignCenter | Qt::TextSingleLine, FTitle);
    if (FSelected || FIsTarget) {
        // Selection wins over the drop target mark when both are set. A selected node gets a shade
        // derived from its own stroke while it holds the focus, and grey otherwise.
        const quint32 c = !FSelected ? CTargetColor
                          : AFocused ? LightenOrDarkenColor(FStyle.StrokeColor, false, 0.3)
                                     : CUnfocusedSelColor;
        APainter.setPen(QPen(Argb(c), CSelStroke));
        APainter.setBrush(Qt::NoBrush);
        // Drawn inside the bounds, inset by half its own width, so it covers the normal outline
        // instead of growing the node.
        const QRectF sel = QRectF(0, 0, w, h).adjusted(CSelStroke / 2, CSelStroke / 2, -CSelStroke / 2, -CSelStroke / 2);
        if (FShapeKind == skRoundRectangle)
            APainter.drawRoundedRect(sel, radius, radius);
        else
            APainter.drawRect(sel);
    }
    APainter.restore();
}

// ---------------------------------------------------------------------------

TSelectFrame::TSelectFrame(QWidget *AParent) : QWidget(AParent)
{
    // The frame is a child of the content and would otherwise take the clicks meant for the nodes
    // under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void TSelectFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QPen(Argb(CTargetColor), 2));
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

// ---------------------------------------------------------------------------

TDiagramWorkerContent::TDiagramWorkerContent(TDiagramWorker *AWorker) : QWidget(nullptr), FWorker(AWorker)
{
    setObjectName(QStringLiteral("DiagramContent"));
    // Keys reach the diagram through this widget, so it must be able to take the focus by click
    // and by Tab.
    setFocusPolicy(Qt::StrongFocus);
    // The fill may be transparent, so Qt must still prepare the background before paintEvent runs.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TDiagramWorkerContent::SetFillColor(quint32 AValue)
{
    if (FFillColor == AValue)
        return;
    FFillColor = AValue;
    update();
}

void TDiagramWorkerContent::paintEvent(QPaintEvent *AEvent)
{
    QPainter p(this);
    PaintTo(p, AEvent->rect());
}

void TDiagramWorkerContent::PaintTo(QPainter &APainter, const QRectF &ARect) const
{
    const QRectF area = ARect.isEmpty() ? QRectF(rect()) : ARect;
    APainter.setRenderHint(QPainter::Antialiasing);
    // A fully transparent fill is skipped, which leaves whatever the painter's target already
    // shows.
    if (qAlpha(FFillColor) != 0)
        APainter.fillRect(area, Argb(FFillColor));
    TNode *root = FWorker->RootNode();
    if (!root)
        return;
    // Connectors go first so that the boxes cover any part of a line that runs under them.
    PaintLinks(APainter, *root, area);
    const bool focused = hasFocus();
    const TNode *focus = FWorker->FocusNode();
    FWorker->EnumItems(root, [&](TNode *ANode) {
        // Nodes out of view are skipped one by one. The walk still visits the whole tree, as a
        // child may be in view when its parent is not.
        if (ANode->Bounds().adjusted(-2, -2, 2, 2).intersects(area))
            ANode->Paint(APainter, focused && ANode == focus);
    });
}

void TDiagramWorkerContent::PaintLinks(QPainter &APainter, const TNode &ANode, const QRectF &ARect) const
{
    const QRectF &n = ANode.Bounds();
    const bool tree = FWorker->Mode() == dmTreeView;
    const QPen pen(Argb(ANode.Style().StrokeColor), 1);
    const QBrush dot(Argb(FLinkCirclePointFill));
    // With whole coordinates, half a pixel off puts the one-pixel line in the middle of a pixel
    // row or column, so straight runs stay sharp under antialiasing.
    const QPointF shift(-0.5, -0.5);
    for (const auto &child : ANode.Items()) {
        const QRectF &c = child->Bounds();
        // The connector lies between the two boxes; skip it when that band is out of view.
        const QRectF band = n.united(c).adjusted(-4, -4, 4, 4);
        if (band.intersects(ARect)) {
            APainter.setPen(pen);
            APainter.setBrush(Qt::NoBrush);
            QPainterPath path;
            QRectF circle;
            if (tree) {
                // An elbow: down from the parent's bottom edge, then right to the middle of the
                // child's left edge. With a parent at (0, 0) of height 30 and a child at (58, 38)
                // of height 18, it goes from (17.5, 29.5) down to y 46.5 and across to x 57.5.
                const QPointF s = QPointF(n.left() + CTreeLinkX, n.top() + std::round(n.height())) + shift;
                const QPointF e = QPointF(c.left(), c.top() + std::round(c.height()) / 2) + shift;
                path.moveTo(s);
                path.lineTo(s.x(), e.y());
                path.lineTo(e);
                circle = QRectF(s.x() - CLinkCircle / 2, s.y(), CLinkCircle, CLinkCircle);
            } else {
                // An underlined node is joined at its underline, a boxed one at its middle.
                // LayoutMindMap uses the same rule to line up an only child, so the two must
                // change together.
                const double sy = ANode.ShapeKind() == skBottomLine ? n.top() + std::round(n.height())
                                                                    : n.top() + std::round(n.height()) / 2;
                const double ey = child->ShapeKind() == skBottomLine ? c.top() + std::round(c.height())
                                                                     : c.top() + std::round(c.height()) / 2;
                const QPointF s = QPointF(n.right(), sy) + shift;
                const QPointF e = QPointF(c.left(), ey) + shift;
                path.moveTo(s);
                // A straight run, a curve, then a short straight end. With a joint gap of 52 the
                // run takes 20, the curve the next 26 and the end the last 6; a gap below 26 would
                // make the curve turn back.
                path.lineTo(s.x() + CMindLinkRun, s.y());
                path.quadTo(QPointF(s.x() + CMindLinkRun, e.y()), QPointF(e.x() - CLinkCircle, e.y()));
                path.lineTo(e);
                circle = QRectF(s.x() + CMindLinkRun - CLinkCircle / 2, s.y() - CLinkCircle / 2, CLinkCircle, CLinkCircle);
            }
            APainter.drawPath(path);
            APainter.setBrush(dot);
            APainter.drawEllipse(circle);
        }
        // Outside the band check on purpose: descendants can be in view even when the link to this
        // child is not.
        PaintLinks(APainter, *child, ARect);
    }
}

void TDiagramWorkerContent::keyPressEvent(QKeyEvent *AEvent) { FWorker->HandleKey(AEvent); }
void TDiagramWorkerContent::mousePressEvent(QMouseEvent *AEvent) { FWorker->HandleMouseDown(AEvent); }
void TDiagramWorkerContent::mouseMoveEvent(QMouseEvent *AEvent) { FWorker->HandleMouseMove(AEvent); }
void TDiagramWorkerContent::mouseReleaseEvent(QMouseEvent *AEvent) { FWorker->HandleMouseUp(AEvent); }

void TDiagramWorkerContent::focusInEvent(QFocusEvent *AEvent)
{
    QWidget::focusInEvent(AEvent);
    update(); // the selection outline shows whether the node has the focus
}

void TDiagramWorkerContent::focusOutEvent(QFocusEvent *AEvent)
{
    QWidget::focusOutEvent(AEvent);
    update();
}

// ---------------------------------------------------------------------------

TDiagramWorker::TDiagramWorker(QWidget *AParent) : QScrollArea(AParent)
{
    setObjectName(QStringLiteral("DiagramWorker"));
    FNodeFont = QFont(DefaultFamily());
    // A pixel size keeps the text in proportion to the node heights, which are fixed in pixels
    // too.
    FNodeFont.setPixelSize(12);
    FNodeFont.setBold(false);
    FNodeFont.setItalic(false);
    FDiagramContent = new TDiagramWorkerContent(this);
    FSelFrame = new TSelectFrame(FDiagramContent);
    setWidget(FDiagramContent);
    // Realign sets the content's size itself; a resizable widget would be stretched to the
    // viewport instead.
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
}

// The selection list holds bare pointers into the tree, so it is emptied before the tree goes. The
// content widget is still alive here, as the base class destroys it later.
TDiagramWorker::~TDiagramWorker()
{
    // The nodes ask the content to repaint while they go.
    FSelNodeItems.clear();
    FRootNode.reset();
}

// Only stores the mode. Heights and shapes are set when a node is added or moved, so an existing
// diagram takes on the new mode fully through BuildFromProject, not through Realign alone.
void TDiagramWorker::SetMode(TDiagramMode AValue) { FMode = AValue; }

void TDiagramWorker::SetReadonly(bool AValue)
{
    FReadonly = AValue;
    // Going read-only abandons a drag in progress, so the later mouse release moves nothing.
    if (FReadonly) {
        FDragging = false;
        FDragNode = nullptr;
        FDropTargetNode = nullptr;
    }
}

void TDiagramWorker::SetTheme(TWorkerTheme ATheme)
{
    // Kept for nodes added later as well. BuildFromProject goes back to wtBlue, so another theme
    // has to be set after building.
    FTheme = ATheme;
    if (FRootNode)
        EnumItems(FRootNode.get(), [ATheme](TNode *ANode) { ANode->Style().SetTheme(ATheme); });
    FDiagramContent->update();
}

double TDiagramWorker::VerticalGap() const
{
    const int n = FAllPageCount;
    // Larger diagrams are packed tighter. With 150 pages the step is 2, giving 12 - 4 = 8 in the
    // mind map and 8 - 4 = 4 in the tree view. The count comes from the last build; nodes added by
    // hand do not change it.
    const int step = n <= 50 ? 0 : n <= 100 ? 1 : n <= 200 ? 2 : 3;
    return (FMode == dmTreeView ? 8 : 12) - 2 * step;
}

void TDiagramWorker::EnumItems(TNode *ANode, const std::function<void(TNode *)> &AProc1,
                               const std::function<void(TNode *)> &AProc2)
{
    // A null start is accepted, so callers can pass the root without checking that a diagram
    // exists.
    if (!ANode)
        return;
    if (AProc1)
        AProc1(ANode);
    if (AProc2)
        AProc2(ANode);
    // Parents come before their children, which ApplyMetrics relies on. The callbacks must not add
    // or remove children, since that would invalidate this loop.
    for (const auto &child : ANode->FItems)
        EnumItems(child.get(), AProc1, AProc2);
}

TNode *TDiagramWorker::AddNode(TNode *AParentNode, const QString &ATitle, bool AIsRoot)
{
    // AIsRoot and a null AParentNode must go together: the flag picks the type and the parent
    // decides who owns the node. A null parent replaces the current root and frees its tree.
    std::unique_ptr<TNode> owned = AIsRoot ? std::make_unique<TRootNode>(this, nullptr)
                                           : std::make_unique<TNode>(this, AParentNode);
    TNode *node = owned.get();
    if (AParentNode)
        AParentNode->FItems.push_back(std::move(owned));
    else
        FRootNode = std::move(owned);
    node->FStyle.SetTheme(FTheme);
    ApplyMetrics(node);
    // Title and width are set directly, not through SetTitle, as the node has no position yet and
    // a repaint would be pointless. The width rule must stay the same in both places, and the
    // caller must run Realign.
    node->FTitle = ATitle;
    node->FBounds.setWidth(std::nearbyint(QFontMetricsF(FNodeFont).horizontalAdvance(ATitle)) + 20);
    return node;
}

void TDiagramWorker::ApplyMetrics(TNode *ANode)
{
    // Reads the parent's level, so when a subtree is updated the parent has to be handled first.
    ANode->FLevel = ANode->FParentNode ? ANode->FParentNode->FLevel + 1 : 0;
    ANode->FBounds.setHeight(NodeHeight(FMode, ANode->FLevel));
    // The tree view gives every level the same shape. The mind map boxes levels 0 to 2 and
    // underlines the deeper ones, which moves their connectors to the bottom edge.
    if (FMode == dmTreeView)
        ANode->FShapeKind = FNodeShapeKind;
    else if (ANode->GetIsMainLevel()) {
        ANode->FShapeKind = skRoundRectangle;
        ANode->FStyle.IsGradient = true;
    } else
        ANode->FShapeKind = skBottomLine;
}

void TDiagramWorker::BuildFromProject()
{
    TZorvAbstractNode *entry = FEntryPage.data();
    if (!entry)
        return;
    // Held back until the layout is done, so no half-built tree is shown.
    setUpdatesEnabled(false);
    // Every bare pointer into the old tree is cleared before the reset below frees it.
    FSelNodeItems.clear();
    FFocusNode = nullptr;
    FDragNode = nullptr;
    FDropTargetNode = nullptr;
    FDragging = false;
    FRootNode.reset();
    FTheme = wtBlue;
    const bool team = CurrentProjectType == ptTeamProject;
    // The child lists are copied: a team project's filtered list is rebuilt on every call.
    std::function<int(TZorvAbstractNode *)> count = [&](TZorvAbstractNode *AFrom) {
        const QList<TZorvAbstractNode *> items = AFrom->NodeItems();
        int n = 0;
        for (TZorvAbstractNode *c : items)
            n += 1 + count(c);
        return n;
    };
    // Counted before the layout, because VerticalGap depends on it; the 1 is the entry page
    // itself.
    FAllPageCount = 1 + count(entry);
    std::function<void(TZorvAbstractNode *, TNode *)> add = [&](TZorvAbstractNode *APage, TNode *AParent) {
        TNode *node = AddNode(AParent, APage->Title(), AParent == nullptr);
        node->SetPage(APage);
        const QList<TZorvAbstractNode *> items = APage->NodeItems();
        // In a team project a deleted page is left out together with everything below it, since
        // the recursion does not enter it.
        for (TZorvAbstractNode *c : items)
            if (!(team && c->IsDeleted()))
                add(c, node);
    };
    add(entry, nullptr);
    Realign();
    setUpdatesEnabled(true);
    FDiagramContent->update();
}

void TDiagramWorker::LayoutTree(TNode *ANode, double &AY, QRectF &AExtent)
{
    // AY is one running position shared by the whole recursion: each node takes a row and moves it
    // down, so a child's subtree is finished before the next sibling is placed.
    const double gap = VerticalGap();
    for (const auto &child : ANode->FItems) {
        TNode *c = child.get();
        // The indent depends on the parent's level: 18 + 40 = 58 under levels 0 to 2, and 18 + 20
        // = 38 further down.
        c->FBounds.moveTo(ANode->FBounds.x() + CTreeLinkX + (ANode->GetIsMainLevel() ? 40 : 20), AY);
        AY += c->FBounds.height() + gap;
        AExtent |= c->FBounds;
        LayoutTree(c, AY, AExtent);
    }
}

double TDiagramWorker::MeasureBands(TNode *ANode)
{
    // Bottom-up: a node's leaves are its children's leaves, so the tree is walked once.
    struct TLeaves
    {
        double Sum = 0;
        int Count = 0;
    };
    const double gap = VerticalGap();
    std::function<TLeaves(TNode *)> walk = [&](TNode *N) {
        TLeaves l;
        if (N->FItems.empty())
            l = {N->FBounds.height(), 1};
        for (const auto &c : N->FItems) {
            const TLeaves s = walk(c.get());
            l.Sum += s.Sum;
            l.Count += s.Count;
        }
        // The band is the leaves' heights plus the gaps between them, but at least the node's own
        // height. Three leaves of 20 with a gap of 12 give 60 + 24 = 84; a node of 40 over a
        // single leaf of 28 keeps 40.
        N->FScope = std::max(l.Sum + gap * (l.Count - 1), N->FBounds.height());
        return l;
    };
    walk(ANode);
    return ANode->FScope;
}

// ATop is the top of ANode's band. ANode must already be placed and all bands measured, because
// children are positioned from the parent's right edge and their own FScope.
void TDiagramWorker::LayoutMindMap(TNode *ANode, double ATop, QRectF &AExtent)
{
    const double gap = VerticalGap();
    const QRectF &n = ANode->FBounds;
    const bool single = ANode->FItems.size() == 1;
    for (const auto &child : ANode->FItems) {
        TNode *c = child.get();
        const double x = n.right() + (ANode->GetIsMainLevel() ? 2 * FNodeJointGap : FNodeJointGap);
        double y;
        // An only child is lined up with the point where the parent's connector starts, so the
        // link runs straight. A boxed parent at y 100 with height 28 has its anchor at 114, and a
        // boxed child of height 20 goes to 104.
        if (single) {
            const double anchor = ANode->FShapeKind == skBottomLine ? n.bottom() : n.top() + n.height() / 2;
            y = c->FShapeKind == skBottomLine ? std::nearbyint(anchor - c->FBounds.height())
                                              : std::nearbyint(anchor - c->FBounds.height() / 2);
        } else
            y = std::nearbyint((c->FScope - c->FBounds.height()) / 2) + ATop;
        // Placed before the recursion, which reads this node's bounds to place the next level.
        c->FBounds.moveTo(x, y);
        AExtent |= c->FBounds;
        LayoutMindMap(c, ATop, AExtent);
        // The next sibling starts below this child's whole band, not just below its box, which
        // keeps their leaves apart.
        ATop += c->FScope + gap;
    }
}

void TDiagramWorker::Realign()
{
    if (!FRootNode) {
        FDiagramContent->resize(0, 0);
        return;
    }
    const double p = FInnerPadding;
    TNode *root = FRootNode.get();
    QRectF extent;
    if (FMode == dmTreeView) {
        root->FBounds.moveTo(p, p);
        extent = root->FBounds;
        double y = p + root->FBounds.height() + VerticalGap();
        LayoutTree(root, y, extent);
    } else {
        // Has to run first: the root's position and the whole mind map layout read the bands it
        // stores.
        MeasureBands(root);
        // Centres the root in its band. A band of 84 and a root of 40 put it 22 below the padding.
        root->FBounds.moveTo(p, (root->FScope - root->FBounds.height()) / 2 + p);
        extent = root->FBounds;
        LayoutMindMap(root, p, extent);
    }
    // The margin holds on every side even where a child rises above its band.
    const QPointF shift(p - extent.left(), p - extent.top());
    if (!shift.isNull())
        EnumItems(root, [shift](TNode *ANode) { ANode->FBounds.translate(shift); });
    // Rounded up so that a fractional extent is not cut off. An extent 300 wide with a padding of
    // 2000 gives 4300.
    FDiagramContent->resize(int(std::ceil(2 * p + extent.width())), int(std::ceil(2 * p + extent.height())));
    FDiagramContent->update();
}

void TDiagramWorker::CollectSelection()
{
    // Rebuilt from the nodes' flags, so the list follows tree order, not the order of selection.
    // It must run after any change to those flags.
    FSelNodeItems.clear();
    EnumItems(FRootNode.get(), [this](TNode *ANode) {
        if (ANode->FSelected)
            FSelNodeItems.append(ANode);
    });
}

void TDiagramWorker::SelAll()
{
    // The focus node is left as it was, so the other nodes get the grey outline. With more than
    // one node selected GetSelNode gives null, and the keys do nothing.
    EnumItems(FRootNode.get(), [](TNode *ANode) { ANode->SetSelected(true); });
    CollectSelection();
}

void TDiagramWorker::SelNone()
{
    EnumItems(FRootNode.get(), [](TNode *ANode) { ANode->SetSelected(false); });
    FFocusNode = nullptr;
    CollectSelection();
}

void TDiagramWorker::SetSel(TNode *ANode)
{
    if (!ANode)
        return;
    EnumItems(FRootNode.get(), [ANode](TNode *N) { N->SetSelected(N == ANode); });
    FFocusNode = ANode;
    // Taking the focus lets the next key reach the diagram and gives the node its focused outline.
    FDiagramContent->setFocus(Qt::OtherFocusReason);
    CollectSelection();
    // The margins are half the node's size plus 8, so the whole box is scrolled into view and not
    // just its centre: a width of 100 asks for 58 on each side.
    ensureVisible(int(ANode->FBounds.center().x()), int(ANode->FBounds.center().y()),
                  int(ANode->FBounds.width() / 2) + 8, int(ANode->FBounds.height() / 2) + 8);
}

TNode *TDiagramWorker::GetSelNode() const { return FSelNodeItems.size() == 1 ? FSelNodeItems.first() : nullptr; }

void TDiagramWorker::SelParentdNode()
{
    if (TNode *n = GetSelNode(); n && n->FParentNode)
        SetSel(n->FParentNode);
}

void TDiagramWorker::SelChildNode()
{
    if (TNode *n = GetSelNode(); n && !n->FItems.empty())
        SetSel(n->FItems.front().get());
}

namespace {
/** The index of ANode in its parent's list, or -1 for the root. */
int SiblingIndex(const TNode *ANode)
{
    if (!ANode->ParentNode())
        return -1;
    const auto &items = ANode->ParentNode()->Items();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == ANode)
            return int(i);
    return -1;
}
} // namespace

void TDiagramWorker::SelBilingFirstNode()
{
    // The parent's list holds at least the selected node itself, so front() is valid here.
    if (TNode *n = GetSelNode(); n && n->FParentNode)
        SetSel(n->FParentNode->FItems.front().get());
}

void TDiagramWorker::SelBilingLastNode()
{
    if (TNode *n = GetSelNode(); n && n->FParentNode)
        SetSel(n->FParentNode->FItems.back().get());
}

void TDiagramWorker::SelBilingNextNode()
{
    TNode *n = GetSelNode();
    // No single selection and the root both give -1, so neither moves. At the last sibling the
    // selection stays put instead of wrapping round.
    const int i = n ? SiblingIndex(n) : -1;
    if (i >= 0 && size_t(i) + 1 < n->FParentNode->FItems.size())
        SetSel(n->FParentNode->FItems[size_t(i) + 1].get());
}

void TDiagramWorker::SelBilingPriorNode()
{
    TNode *n = GetSelNode();
    const int i = n ? SiblingIndex(n) : -1;
    if (i > 0)
        SetSel(n->FParentNode->FItems[size_t(i) - 1].get());
}

void TDiagramWorker::NewChildNode()
{
    TNode *n = GetSelNode();
    if (!n)
        return;
    TNode *added = AddNode(n, QStringLiteral("New Node"), false);
    // The new node has no position until this runs, and SetSel scrolls to its bounds.
    Realign();
    SetSel(added);
}

void TDiagramWorker::NewSiblingNode()
{
    TNode *n = GetSelNode();
    if (!n || !n->FParentNode)
        return;
    // Added at the end of the parent's list, not right after the selected node.
    TNode *added = AddNode(n->FParentNode, QStringLiteral("New Node"), false);
    Realign();
    SetSel(added);
}

TNode *TDiagramWorker::NodeAt(const QPointF &APoint) const
{
    TNode *hit = nullptr;
    std::function<bool(TNode *)> walk = [&](TNode *N) {
        if (N->FBounds.contains(APoint)) {
            hit = N;
            return true;
        }
        // The search goes on below a node that was missed, because children lie outside their
        // parent's box.
        for (const auto &c : N->FItems)
            if (walk(c.get()))
                return true;
        return false;
    };
    if (FRootNode)
        walk(FRootNode.get());
    return hit;
}

void TDiagramWorker::HandleKey(QKeyEvent *AEvent)
{
    if (FReadonly || !GetSelNode()) {
        // An ignored key is passed on by Qt to the parent widget, so the scroll area can still use
        // it.
        AEvent->ignore();
        return;
    }
    const bool ctrl = AEvent->modifiers() & Qt::ControlModifier;
    switch (AEvent->key()) {
    case Qt::Key_Insert:
        NewChildNode();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Ctrl+Enter adds a child like Insert; plain Enter adds a sibling, which does nothing on
        // the root.
        ctrl ? NewChildNode() : NewSiblingNode();
        break;
    case Qt::Key_Left:
        SelParentdNode();
        break;
    case Qt::Key_Right:
        SelChildNode();
        break;
    case Qt::Key_Up:
        SelBilingPriorNode();
        break;
    case Qt::Key_Down:
        SelBilingNextNode();
        break;
    case Qt::Key_Home:
        SelBilingFirstNode();
        break;
    case Qt::Key_End:
        SelBilingLastNode();
        break;
    default:
        AEvent->ignore();
        return;
    }
    AEvent->accept();
}

void TDiagramWorker::HandleMouseDown(QMouseEvent *AEvent)
{
    if (FReadonly)
        return;
    TNode *hit = NodeAt(AEvent->position());
    // Pressing any button on empty ground clears the selection, while on a node only the left
    // button acts.
    if (!hit) {
        FDiagramContent->setFocus(Qt::MouseFocusReason);
        SelNone();
        return;
    }
    if (AEvent->button() != Qt::LeftButton)
        return;
    SetSel(hit);
    FDragging = true;
    FDragNode = hit;
    // Global coordinates are needed because dragging the root scrolls the content under the mouse,
    // which would shift a position measured in the content.
    FMouseDownPoint = AEvent->globalPosition();
    FScrollAtDown = horizontalScrollBar()->value();
    FDropTargetNode = nullptr;
    // The root cannot be moved to another parent; dragging it scrolls the view, so it keeps the
    // normal cursor.
    if (hit != FRootNode.get())
        FDiagramContent->setCursor(Qt::DragMoveCursor);
}

void TDiagramWorker::HandleMouseMove(QMouseEvent *AEvent)
{
    if (FReadonly || !FDragging || !FDragNode)
        return;
    if (FDragNode == FRootNode.get()) {
        // Always worked out from the press, so rounding does not add up. Pressed at x 500 with the
        // bar at 200, a mouse now at 470 gives 200 + 30 = 230.
        horizontalScrollBar()->setValue(FScrollAtDown - int(AEvent->globalPosition().x() - FMouseDownPoint.x()));
        return;
    }
    TNode *target = NodeAt(AEvent->position());
    // Marks the node under the mouse and unmarks the previous one in a single pass; over empty
    // ground the target is null and no node stays marked.
    EnumItems(FRootNode.get(), [target](TNode *N) { N->SetIsTarget(N == target); });
    FDropTargetNode = target;
}

void TDiagramWorker::HandleMouseUp(QMouseEvent *)
{
    if (FReadonly || !FDragging)
        return;
    // The drag state is reset before any early return, so a drop that changes nothing still ends
    // the drag.
    FDragging = false;
    FDiagramContent->unsetCursor();
    TNode *dragged = FDragNode;
    TNode *target = FDropTargetNode;
    FDragNode = nullptr;
    FDropTargetNode = nullptr;
    // Also the way out for a root drag, which sets no target. Past this point the dragged node has
    // a parent, which the code below relies on.
    if (!target)
        return;
    target->SetIsTarget(false);
    // Dropping a node on itself or below itself would cut its subtree off from the root and make
    // it its own ancestor.
    if (!dragged || target == dragged || dragged->Holds(target))
        return;
    auto &from = dragged->FParentNode->FItems;
    auto it = std::find_if(from.begin(), from.end(), [dragged](const auto &P) { return P.get() == dragged; });
    // Ownership is taken out before the erase, which would otherwise destroy the node and its
    // subtree. The node stays at the same address, so selection and focus pointers remain valid.
    std::unique_ptr<TNode> owned = std::move(*it);
    from.erase(it);
    target->FItems.push_back(std::move(owned));
    dragged->FParentNode = target;
    // The move can change the level of the whole subtree, and with it heights and shapes; this has
    // to follow the new parent and come before the layout.
    EnumItems(dragged, [this](TNode *N) { ApplyMetrics(N); });
    Realign();
}
