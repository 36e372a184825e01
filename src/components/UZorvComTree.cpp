/*
 * Turns indented text lines into a tree of rows that can be folded and checked in preview, and
 * paints them. DoSetText parses the text into one flat list of nodes in row order, and BuildNodes
 * links them by index, so a node's descendants are the run of deeper lines right after it. In
 * preview the fold states decide which rows are visible; in the editor every row shows.
 * DrawContent lays the rows out and leaves their rectangles in the nodes, and the click handlers
 * and DrawTreeLines read those rectangles, so they depend on an earlier layout pass. The row index
 * also selects the matching link and the selected row.
 */
#include "UZorvComTree.h"

#include "UZorvComFactory.h"

#include <controls/UGraphicsUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <cmath>
#include <cstring>

namespace {

// Used for fold glyphs, check boxes and tree lines, which therefore do not follow the icon colour.
// The value is read as 0xAARRGGBB, so the leading FF makes it opaque.
constexpr quint32 kGlyphColor = 0xFF666666;
// For a disabled tree this replaces both the text colour and the fill of the selected row.
constexpr quint32 kDisabledColor = 0xFFCCCCCC;

// The icons are drawn in their own units; FitPath maps their bounding box onto the target, so only
// the proportions within a path matter.
const char *const kFilePath = "M100,0 L700,0 L1000,300 L1000,1100 L100,1100 L100,0 M680,20 L680,320 L980,320";
const char *const kFolderPath =
    "M0,208 C0,208,0,117,125,117 H350 C350,117,437,117,437,208 V276 H890 C890,276,1024,276,1024,365 V826 "
    "C1024,826,1024,890,890,890 H125 C125,890,0,890,0,826 V208";

/** The absolute commands M, L, H, V and C of a path text: all our two icons use. */
QPainterPath ParseIconPath(const char *AText)
{
    // Commas and spaces match neither alternative and so act as separators.
    static const QRegularExpression token(QStringLiteral("[MLHVCmlhvc]|-?[0-9.]+"));
    QPainterPath path;
    QChar cmd;
    QList<double> nums;
    // Numbers follow their letter, so a command can be carried out only once the next letter or
    // the end of the text is reached. The first call finds no command yet and adds nothing.
    auto flush = [&] {
        if (cmd == QLatin1Char('M') && nums.size() >= 2)
            path.moveTo(nums[0], nums[1]);
        else if (cmd == QLatin1Char('L'))
            for (int i = 0; i + 1 < nums.size(); i += 2)
                path.lineTo(nums[i], nums[i + 1]);
        else if (cmd == QLatin1Char('H') && !nums.isEmpty())
            path.lineTo(nums[0], path.currentPosition().y());
        else if (cmd == QLatin1Char('V') && !nums.isEmpty())
            path.lineTo(path.currentPosition().x(), nums[0]);
        else if (cmd == QLatin1Char('C'))
            for (int i = 0; i + 5 < nums.size(); i += 6)
                path.cubicTo(nums[i], nums[i + 1], nums[i + 2], nums[i + 3], nums[i + 4], nums[i + 5]);
        nums.clear();
    };
    auto it = token.globalMatch(QString::fromLatin1(AText));
    while (it.hasNext()) {
        const QString t = it.next().captured();
        if (t[0].isLetter()) {
            flush();
            cmd = t[0].toUpper();
        } else {
            nums.append(t.toDouble());
        }
    }
    // No letter follows the last command: without this call the folder would lose its closing
    // V208.
    flush();
    return path;
}

/** The path scaled into @p ARect. */
QPainterPath FitPath(const QPainterPath &APath, const QRectF &ARect)
{
    // The box may start away from the origin (the file icon starts at x = 100), so it is moved to
    // zero before scaling.
    const QRectF b = APath.boundingRect();
    // A box without width or height would cause a division by zero below.
    if (b.isEmpty())
        return APath;
    // QTransform applies the last named step to a point first: shift to the origin, scale, then
    // move to the target. For the file icon (900 x 1100 from 100,0) and a 13 x 13 target at 40,50,
    // the point 1000,1100 becomes 900,1100, then 13,13, then 53,63. Width and height scale
    // separately, so the aspect ratio is not kept.
    QTransform t;
    t.translate(ARect.left(), ARect.top());
    t.scale(ARect.width() / b.width(), ARect.height() / b.height());
    t.translate(-b.left(), -b.top());
    return t.map(APath);
}

// Only the left and top edges are tested: a part that begins inside the component is drawn even if
// it runs over the edge.
bool FitsIn(const QRectF &R, double W, double H) { return R.left() < W && R.top() < H; }

// RoundRectF changes its argument in place; taking a copy lets the layout round a rectangle within
// an expression.
QRectF Rounded(QRectF R)
{
    RoundRectF(R);
    return R;
}

} // namespace

// ---------------------------------------------------------------------------
// nodes

TZorvTreeEx::TNodeData::TNodeData(const QString &AText)
{
    // The order of the marks is fixed: dots, fold mark, one dash, text. "..[+]-Docs" gives depth
    // 2, type NtExpansion, the folder icon and the text "Docs".
    QString rest = AText;
    int i = 0;
    while (i < rest.size() && rest[i] == QLatin1Char('.'))
        ++i;
    Hierarchy = i;
    rest = rest.mid(i);
    // NtClose is the unfolded state: ApplyNodeStatesBelow shows children only under a parent of
    // this type. NtExpansion is the folded one.
    if (rest.startsWith(QLatin1String("[-]"))) {
        NodeType = NtClose;
        NodeIcon = NiFolder;
        rest = rest.mid(3);
    } else if (rest.startsWith(QLatin1String("[+]"))) {
        NodeType = NtExpansion;
        NodeIcon = NiFolder;
        rest = rest.mid(3);
    }
    // Only one dash is a mark; "--a" keeps the text "-a".
    if (rest.startsWith(QLatin1Char('-')))
        rest = rest.mid(1);
    NodeText = rest;
}

// ---------------------------------------------------------------------------
// construction

TZorvTreeEx::TZorvTreeEx(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                         const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextComponent(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    FIconStyle = isSquare;
    SetIsAutoDrawlSkin(false);
    FIconVisible = true;
    SetTextColor(TextColor());
    FIconColor = BorderColor();
    SetWidth(300);
    SetHeight(391);
    SetTextSize(int(GetDefaultTextSize()));
    // The text component applied its text before this kind existed; build the nodes now.
    DoSetText(QString());
}

// The list holds plain pointers, so the nodes must be deleted explicitly.
TZorvTreeEx::~TZorvTreeEx() { ClearNodes(); }

void TZorvTreeEx::ClearNodes()
{
    // Deleting leaves the pointers in the list; it has to be emptied before anything paints or
    // tests clicks again.
    qDeleteAll(FNodeList);
    FNodeList.clear();
}

// Sets only the text field. DoSetText calls this for blank input and builds the nodes itself
// afterwards.
void TZorvTreeEx::ApplyDefaultText() { AssignTextField(MessageTable[msgComDefaultTextTree]); }

void TZorvTreeEx::LoadModelDefaults()
{
    TZorvTextComponent::LoadModelDefaults();
    ApplyDefaultText();
}

void TZorvTreeEx::DoSetText(const QString &AValue)
{
    // The old nodes go first, so no path through this method leaves nodes of an earlier text
    // behind, even when the new text yields no rows.
    ClearNodes();
    if (IsBlankText(AValue))
        ApplyDefaultText();
    else
        AssignTextField(AValue);
    // Read back after either branch, so the default text loses its empty lines just as a given
    // text does. Each remaining line becomes one node.
    QString text = Text();
    RemoveEmptyLines(text);
    AssignTextField(text);
    UpdateTextItems(0, true);
    if (!Items().isEmpty()) {
        BuildNodes();
        if (IsPreview())
            ApplyNodeStates();
        Repaint();
    } else if (!FInDefaultFallback) {
        // Once only: without a language loaded the default text is empty as well.
        FInDefaultFallback = true;
        // The flag limits this to one nested call: if the default text also yields no items, the
        // inner call ends with an empty node list instead of recursing again.
        DoSetText(QString());
        FInDefaultFallback = false;
    }
}

void TZorvTreeEx::BuildNodes()
{
    // Starting at -1 allows the first line depth 0 only, so the list always begins with a root.
    int prev = -1;
    for (const QString &item : Items()) {
        auto *n = new TNodeData(item);
        // A line may be at most one level deeper than the line before it: depths 2, 0, 3 become 0,
        // 0, 1. The loops below rely on this, since it gives each nested line a parent exactly one
        // level up.
        if (n->Hierarchy > prev + 1)
            n->Hierarchy = prev + 1;
        prev = n->Hierarchy;
        FNodeList.append(n);
    }
    const int count = int(FNodeList.size());
    // With depths limited as above, a node's first child is always the very next line, so
    // comparing neighbours is enough to find the folders.
    for (int i = 1; i < count; ++i)
        if (FNodeList[i]->Hierarchy == FNodeList[i - 1]->Hierarchy + 1)
            FNodeList[i - 1]->IsLeaf = false;
    // Each node scans down to the next line that is no deeper and takes the lines exactly one
    // level below it. For depths 0, 1, 2, 1, node 0 gets children 1 and 3, and node 1 gets child
    // 2. Children are added in rising row order, which DrawTreeLines needs to find the last
    // visible one.
    for (int a = 0; a < count; ++a) {
        for (int j = a + 1; j < count; ++j) {
            if (FNodeList[j]->Hierarchy <= FNodeList[a]->Hierarchy)
                break;
            if (FNodeList[j]->Hierarchy == FNodeList[a]->Hierarchy + 1) {
                FNodeList[a]->AddChildNodeIndex(j);
                FNodeList[j]->ParentIndex = a;
            }
        }
    }
}

void TZorvTreeEx::ApplyNodeStatesBelow(int AIndex)
{
    // The lines below the node down to the next one no deeper, in order: each one's parent
    // comes before it and is done first. One pass, without recursion: the text nests its
    // lines as deep as it is long.
    const TNodeData *n = FNodeList[AIndex];
    for (int j = AIndex + 1; j < FNodeList.size(); ++j) {
        TNodeData *c = FNodeList[j];
        if (c->Hierarchy <= n->Hierarchy)
            break;
        if (c->ParentIndex < 0)
            continue;
        const TNodeData *p = FNodeList[c->ParentIndex];
        // One folded ancestor hides all levels below it, because each hidden parent hides its own
        // children. The NodeType of inner folders is not touched, so they come back folded or
        // unfolded as they were.
        c->NodeVisiblestate = p->NodeVisiblestate && p->NodeType == NtClose;
    }
}

void TZorvTreeEx::ApplyNodeStates()
{
    // Each root's pass covers its whole subtree, and the first line is always a root, so no nested
    // line is missed. The visibility of the roots themselves is left alone.
    for (int i = 0; i < FNodeList.size(); ++i)
        if (FNodeList[i]->Hierarchy == 0)
            ApplyNodeStatesBelow(i);
}

void TZorvTreeEx::DoSetIsPreview(bool AValue)
{
    TZorvTextComponent::DoSetIsPreview(AValue);
    // Only visibility changes here. The fold types survive leaving preview, so entering it again
    // hides the same rows, unless the text has been set in between.
    if (AValue) {
        ApplyNodeStates();
    } else {
        for (TNodeData *n : FNodeList)
            n->NodeVisiblestate = true;
    }
    Repaint();
}

void TZorvTreeEx::DoSetBorderVisible(bool AValue)
{
    TZorvTextComponent::DoSetBorderVisible(AValue);
    // Ties the skin flag to the border; this flag is what PropertyToXML writes as "borderStyle".
    SetIsAutoDrawlSkin(AValue);
    Repaint();
}

void TZorvTreeEx::SetAutoDrawlSkin(bool AValue)
{
    SetIsAutoDrawlSkin(AValue);
    Repaint();
}

// ---------------------------------------------------------------------------
// properties

void TZorvTreeEx::SetIconSize(TRange *ARange)
{
    // Only the value is taken over. The bounds stay, because the upper one depends on the row
    // height and is set in SetItemHeight.
    if (!ARange || ARange->Value() == FSize.Value())
        return;
    FSize.SetValue(ARange->Value());
    Repaint();
}

void TZorvTreeEx::SetItemHeight(TRange *ARange)
{
    if (!ARange)
        return;
    FItemHeight.SetValue(ARange->Value());
    // The icon must leave 2 units of the row free, so its upper bound follows the height: a row of
    // 20 allows icons up to 18, and an icon of 24 is then cut to 18.
    FSize.CopyFromNewDatas(FSize.Value(), FSize.Min(), FItemHeight.Value() - 2, FSize.Frequency());
    if (FSize.Value() > FSize.Max())
        FSize.SetValue(FSize.Max());
    // The bounds of another property have just changed, so the page is told about "IconSize" as
    // well. There may be no page worker.
    if (IPageWorker *w = GetPageWorker())
        w->NotifyPropertiesChange(this, {QStringLiteral("IconSize")}, true);
    Repaint();
}

void TZorvTreeEx::SetNodeIconStyle(TTreeIconStyle AValue)
{
    FIconStyle = AValue;
    Repaint();
}

void TZorvTreeEx::SetIconColor(quint32 AValue)
{
    FIconColor = AValue;
    Repaint();
}

void TZorvTreeEx::SetIconVisible(bool AValue)
{
    FIconVisible = AValue;
    Repaint();
}

void TZorvTreeEx::SetCheckBoxVisible(bool AValue)
{
    FCheckBoxVisible = AValue;
    Repaint();
}

void TZorvTreeEx::SetTreeLineVisible(bool AValue)
{
    FTreeLineVisible = AValue;
    Repaint();
}

// ---------------------------------------------------------------------------
// preview clicks

void TZorvTreeEx::ToggleFolder(int AIndex)
{
    // Leaves have nothing to fold, so callers may pass any row hit by a click.
    if (AIndex < 0 || AIndex >= FNodeList.size() || FNodeList[AIndex]->IsLeaf)
        return;
    TNodeData *n = FNodeList[AIndex];
    n->NodeType = n->NodeType == NtClose ? NtExpansion : NtClose;
    // The row's own visibility does not depend on its own type, so only the lines below need to be
    // worked out again.
    ApplyNodeStatesBelow(AIndex);
    Repaint();
}

void TZorvTreeEx::ToggleCheck(int AIndex)
{
    if (AIndex < 0 || AIndex >= FNodeList.size())
        return;
    TNodeData *n = FNodeList[AIndex];
    // A half-checked box is cleared by a click, like a checked one; only an unchecked box becomes
    // checked.
    const TCheckBoxCheckeState state = n->CheckBoxCheckeState == NoChecked ? Checked : NoChecked;
    n->CheckBoxCheckeState = state;
    // Takes in the whole subtree, including rows hidden under folded nodes.
    for (int j = AIndex + 1; j < FNodeList.size() && FNodeList[j]->Hierarchy > n->Hierarchy; ++j)
        FNodeList[j]->CheckBoxCheckeState = state;
    // Goes up from the nearest parent, so each ancestor sees children that are already up to date
    // and needs to look only at the direct ones. A half-checked child makes both flags false and
    // so passes the half state up. With one of two children checked, the parent becomes
    // half-checked. An ancestor has at least one child, so both flags cannot stay true.
    for (int p = n->ParentIndex; p >= 0; p = FNodeList[p]->ParentIndex) {
        TNodeData *parent = FNodeList[p];
        bool all = true, none = true;
        for (int c : parent->ChildIndexs()) {
            all = all && FNodeList[c]->CheckBoxCheckeState == Checked;
            none = none && FNodeList[c]->CheckBoxCheckeState == NoChecked;
        }
        parent->CheckBoxCheckeState = all ? Checked : none ? NoChecked : HalfCheacked;
    }
    Repaint();
}

void TZorvTreeEx::PreviewMouseDown(const QPointF &ALocal)
{
    for (int i = 0; i < FNodeList.size(); ++i) {
        const TNodeData *n = FNodeList[i];
        // The rectangles date from the last paint, while visibility changes as soon as a folder is
        // toggled; both are tested so that a row just hidden no longer reacts.
        if (n->NodeVisiblestate && n->NodeArea.contains(ALocal)) {
            ToggleFolder(i);
            break;
        }
    }
    // Without this test, rectangles laid out while the check boxes were shown could still take a
    // click before the next paint.
    if (!FCheckBoxVisible)
        return;
    for (int i = 0; i < FNodeList.size(); ++i) {
        const TNodeData *n = FNodeList[i];
        if (n->NodeVisiblestate && n->CheckBoxArea.contains(ALocal)) {
            ToggleCheck(i);
            break;
        }
    }
}

void TZorvTreeEx::PreviewDblClick(const QPointF &ALocal)
{
    for (int i = 0; i < FNodeList.size(); ++i) {
        const TNodeData *n = FNodeList[i];
        // PreviewMouseDown has already handled the glyph and the check box during the same press.
        // Without leaving them out, a double click on the glyph would fold and unfold at once.
        if (n->NodeVisiblestate && n->ItemArea.contains(ALocal) && !n->CheckBoxArea.contains(ALocal) &&
            !n->NodeArea.contains(ALocal)) {
            ToggleFolder(i);
            break;
        }
    }
}

void TZorvTreeEx::MouseDown(TMouseButton AButton, TShiftState AShift, float X, float Y)
{
    // The canvas's input dispatcher takes every scene mouse event and hands the
    // press on here (an item's own mouse handlers never run). A double click
    // arrives as a press marked double: the press toggles first, as any press,
    // then the double click on the row.
    if (IsPreview() && isEnabled()) {
        const QPointF local(X, Y);
        PreviewMouseDown(local);
        if (AShift.testFlag(ssDouble))
            PreviewDblClick(local);
    }
    // The base class gets the press in both modes, after the tree has changed its states.
    TZorvTextComponent::MouseDown(AButton, AShift, X, Y);
}

// ---------------------------------------------------------------------------
// painting

void TZorvTreeEx::DrawGlyph(QPainter &ACanvas, const TNodeData &ANode, QRectF R)
{
    if (ANode.IsLeaf)
        return;
    const QColor color = QColor::fromRgba(kGlyphColor);
    // Half the pen width is taken off each side so that the stroke stays inside the rectangle. The
    // width comes from the pen DrawContent sets before the rows: 1, or 2 with a sketch border.
    const double half = ACanvas.pen().widthF() / 2;
    // The arrow gets a rectangle of 13 and shrinks to 9, the size of the square glyph.
    if (FIconStyle == isArrow)
        R.adjust(2, 2, -2, -2);
    RoundRectF(R);
    R.adjust(half, half, -half, -half);
    ACanvas.save();
    ACanvas.setPen(QPen(color, ACanvas.pen().widthF(), Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    if (FIconStyle == isSquare) {
        ACanvas.setBrush(Qt::NoBrush);
        ACanvas.drawRect(R);
        const double cy = R.center().y(), cx = R.center().x();
        // The horizontal bar alone is the minus of an unfolded node; a folded one gets the
        // vertical bar too and shows a plus.
        ACanvas.drawLine(QPointF(R.left() + 2, cy), QPointF(R.right() - 2, cy));
        if (ANode.NodeType == NtExpansion)
            ACanvas.drawLine(QPointF(cx, R.top() + 2), QPointF(cx, R.bottom() - 2));
    } else {
        // Folded, the triangle points right, from a quarter to three quarters of the width.
        // Unfolded, it has its right angle at the bottom right corner.
        const double w = R.width(), h = R.height();
        QPolygonF tri;
        if (ANode.NodeType == NtExpansion)
            tri << QPointF(R.left() + w / 4, R.top()) << QPointF(R.left() + w / 4, R.bottom())
                << QPointF(R.left() + 3 * w / 4, R.top() + h / 2);
        else
            tri << QPointF(R.right(), R.top()) << QPointF(R.right(), R.bottom() - 2)
                << QPointF(R.left() + 2, R.bottom() - 2);
        ACanvas.setBrush(color);
        ACanvas.drawPolygon(tri);
    }
    ACanvas.restore();
}

void TZorvTreeEx::DrawNodeCheckBox(QPainter &ACanvas, const TNodeData &ANode, const QRectF &ARect)
{
    _DoDrawCheckBoxIcon(ACanvas, ARect, kGlyphColor, ANode.CheckBoxCheckeState == Checked, 1, IsSketchSkin());
    // The half state is an unchecked box with a filled middle: a box of 12 is inset by 3 on each
    // side, leaving a 6 x 6 square.
    if (ANode.CheckBoxCheckeState == HalfCheacked) {
        const double dx = std::nearbyint(ARect.width() / 4), dy = std::nearbyint(ARect.height() / 4);
        ACanvas.fillRect(ARect.adjusted(dx, dy, -dx, -dy), QColor::fromRgba(kGlyphColor));
    }
}

void TZorvTreeEx::DrawNodeIcon(QPainter &ACanvas, const TNodeData &ANode, const QRectF &ARect)
{
    // Parsed at the first draw and then shared by all trees.
    static const QPainterPath file = ParseIconPath(kFilePath);
    static const QPainterPath folder = ParseIconPath(kFolderPath);
    const double half = ACanvas.pen().widthF() / 2;
    ACanvas.save();
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.setPen(QPen(QColor::fromRgba(FIconColor), ACanvas.pen().widthF(), Qt::SolidLine, Qt::FlatCap,
                        Qt::RoundJoin));
    ACanvas.drawPath(FitPath(ANode.NodeIcon == NiFolder ? folder : file, ARect.adjusted(half, half, -half, -half)));
    ACanvas.restore();
}

void TZorvTreeEx::DrawContent(QPainter *APainter)
{
    TZorvTextComponent::DrawContent(APainter);
    if (!APainter)
        return;
    QPainter &c = *APainter;
    c.save();
    c.setRenderHint(QPainter::Antialiasing, true);
    double strokeW = 1;
    const QRectF local = LocalRect();
    QRectF inner = local;
    if (BorderVisible()) {
        FillRoundRectWithBorder(c, local, BorderColor(), 0, 1, GetColor(), true, IsSketchSkin());
        if (IsSketchSkin()) {
            inner = local.adjusted(2, 2, -2, -2);
            strokeW = 2;
        } else {
            inner = local.adjusted(1, 1, -1, -1);
        }
    } else {
        c.fillRect(local, QColor::fromRgba(GetColor()));
    }
    // DrawGlyph and DrawNodeIcon take their stroke width from this pen, so it has to be set before
    // the first row.
    c.setPen(QPen(QColor::fromRgba(FIconColor), strokeW, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));

    const double rowH = FItemHeight.Value();
    const double iconSize = FSize.Value();
    const double x0 = inner.left() + 4;
    const double W = Width(), H = Height();
    const bool disabled = Status() == MsDisabled;
    double y = inner.top();
    for (int q = 0; q < FNodeList.size(); ++q) {
        TNodeData &n = *FNodeList[q];
        // Cleared before the visibility test, so a hidden row keeps no rectangle from an earlier
        // paint that clicks or tree lines could still find.
        n.NodeArea = n.IconArea = n.ItemArea = n.CheckBoxArea = QRectF();
        QRectF R(inner.left(), y, inner.width(), rowH);
        if (!n.NodeVisiblestate) {
            // Link q belongs to row q, and there may be fewer links than rows. A hidden row's link
            // gets an empty area. The row takes no height, as y is not advanced before the
            // continue.
            if (q < Links().Count()) {
                Links().Items(q)->Area().Coords = QRectF();
                SyncEntryAreaWithLink(q);
            }
            continue;
        }
        const double s = FIconStyle == isArrow ? 13 : 9;
        // Each level indents by 20. Without a border x0 is 4, so at depth 2 the glyph starts at 4
        // + 6 + 40 = 50. It is centred in the row: with height 30 and size 9 it begins 10.5 below
        // the row's top, before rounding.
        const QRectF G = Rounded(QRectF(x0 + 6 + 20 * n.Hierarchy, y + (rowH - s) / 2, s, s));
        // A leaf gets no click area, but its glyph's space stays reserved, so leaves and folders
        // of one depth line up.
        if (!n.IsLeaf)
            n.NodeArea = G;
        QRectF C;
        double right = G.right();
        if (FCheckBoxVisible) {
            C = Rounded(QRectF(G.right() + 6, y + (rowH - 12) / 2, 12, 12));
            n.CheckBoxArea = C;
            right = C.right();
        }
        QRectF I;
        if (FIconVisible) {
            I = Rounded(QRectF(right + 6, y + (rowH - iconSize) / 2, iconSize, iconSize));
            n.IconArea = I;
            right = I.right();
        }
        const QRectF T = Rounded(QRectF(QPointF(right + 6, y), QPointF(inner.right(), y + rowH)));
        n.ItemArea = R;
        // A row that does not fit completely is not drawn at all. Its empty ItemArea keeps double
        // clicks and tree lines away; y still advances, so the rows after it are left out too.
        if (R.bottom() > inner.bottom()) {
            R = QRectF();
            n.ItemArea = QRectF();
        } else {
            // Filled first, as the glyph, icons and text are painted over it.
            if (SelectedIndex() == q)
                c.fillRect(R, QColor::fromRgba(disabled ? kDisabledColor : SelectedColor()));
            if (FitsIn(G, W, H))
                DrawGlyph(c, n, G);
            if (FCheckBoxVisible && FitsIn(C, W, H))
                DrawNodeCheckBox(c, n, C);
            if (FIconVisible && FitsIn(I, W, H))
                DrawNodeIcon(c, n, I);
            // Font and pen changes for the text must not reach the next row, whose glyph and icon
            // read the pen width.
            c.save();
            ApplyCanvasFont(&c);
            if (disabled)
                c.setPen(QColor::fromRgba(kDisabledColor));
            c.drawText(T, int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine), n.NodeText);
            c.restore();
        }
        if (q < Links().Count()) {
            // R is empty for a row that was cut off, so its link loses its area as well.
            Links().Items(q)->Area().Coords = R;
            SyncEntryAreaWithLink(q);
        }
        y += rowH;
    }
    // Comes after the loop because a parent's vertical line ends at a child further down, whose
    // rectangle must already be known.
    if (FTreeLineVisible)
        DrawTreeLines(c);
    c.restore();
}

void TZorvTreeEx::DrawTreeLines(QPainter &ACanvas)
{
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, false);
    ACanvas.setPen(QPen(QColor::fromRgba(kGlyphColor), 1, Qt::DashLine));
    // Half a unit past a whole number is the middle of a pixel, so a line of width 1 covers one
    // pixel row or column: 10.2 becomes 10.5.
    auto crisp = [](double x, double y) { return QPointF(std::nearbyint(x) + 0.5, std::nearbyint(y) + 0.5); };
    const double W = Width(), H = Height();
    for (int i = 0; i < FNodeList.size(); ++i) {
        const TNodeData &n = *FNodeList[i];
        if (!n.NodeVisiblestate || n.ItemArea.isEmpty())
            continue;
        if (!n.IsLeaf && !n.NodeArea.isEmpty()) {
            // The vertical line runs to the last child that was really drawn, not to the last one
            // in the text.
            int last = -1;
            for (int c : n.ChildIndexs())
                if (FNodeList[c]->NodeVisiblestate && !FNodeList[c]->ItemArea.isEmpty())
                    last = c;
            if (last >= 0 && n.NodeArea.left() < W) {
                const double x = n.NodeArea.center().x();
                const double y1 = std::min(n.NodeArea.bottom(), H - 1);
                const double y2 = std::min(FNodeList[last]->ItemArea.center().y(), H);
                ACanvas.drawLine(crisp(x, y1), crisp(x, y2));
            }
        }
        if (n.ParentIndex >= 0) {
            const TNodeData &p = *FNodeList[n.ParentIndex];
            // The leftmost part shown in the row, where the horizontal line from the parent ends.
            // A leaf has an empty NodeArea, so its check box or icon is taken.
            const QRectF first = !n.NodeArea.isEmpty() ? n.NodeArea
                                 : FCheckBoxVisible  ? n.CheckBoxArea
                                                     : n.IconArea;
            // Without check box and icon a leaf's line ends where its glyph would be.
            double endX = first.isEmpty() ? n.ItemArea.left() + 10 + 20 * n.Hierarchy : first.left();
            // Childless rows get a small gap between the line and what follows it.
            if (n.ChildCount() == 0)
                endX -= 5;
            if (!p.NodeArea.isEmpty() && (first.isEmpty() || first.left() < W) && n.ItemArea.bottom() < H) {
                const double y = n.ItemArea.center().y();
                ACanvas.drawLine(crisp(p.NodeArea.center().x(), y), crisp(endX, y));
            }
        }
    }
    ACanvas.restore();
}

// ---------------------------------------------------------------------------
// XML

void TZorvTreeEx::PropertyToXML(pugi::xml_node ANode)
{
    TZorvTextComponent::PropertyToXML(ANode);
    pugi::xml_node props = ANode.child("controlProperties");
    // The base class may already have written this element; a second one must not be added,
    // because reading takes the first child of that name.
    if (!props)
        props = ANode.append_child("controlProperties");
    XmlSetChildBool(props, "borderStyle", IsAutoDrawlSkin());
    // Sizes are stored as whole numbers, so a fraction is lost on saving.
    XmlSetChildStr(props, "iconSize", QString::number(RoundHalfEvenToInt(FSize.Value())));
    XmlSetChildStr(props, "iconColor", ColorToXmlStr(FIconColor));
    XmlSetChildStr(props, "iconStyle", EnumToName(FIconStyle));
    XmlSetChildBool(props, "iconVisible", FIconVisible);
    XmlSetChildStr(props, "itemHeight", QString::number(RoundHalfEvenToInt(FItemHeight.Value())));
    XmlSetChildBool(props, "checkboxvisible", FCheckBoxVisible);
    XmlSetChildBool(props, "treelinevisible", FTreeLineVisible);
}

void TZorvTreeEx::XMLToProperty(pugi::xml_node ANode)
{
    TZorvTextComponent::XMLToProperty(ANode);
    static const TXmlNameSet names{"borderStyle", "iconSize",        "iconColor",      "iconStyle",
                                   "iconVisible", "itemHeight",      "checkboxvisible", "treelinevisible"};
    // The indices used below follow the order of the name list: a new property needs its name
    // there, a larger array and its own index. A missing element yields the default given at its
    // read.
    pugi::xml_node kc[8];
    XmlCollectChildren(ANode.child("controlProperties"), names, kc);
    SetIsAutoDrawlSkin(XmlTextBool(kc[0], true));
    FSize.SetValue(float(XmlTextInt(kc[1], 13)));
    // Read as 64 bits because an opaque colour exceeds a signed 32-bit number: 0xFF666666 is
    // 4284900966. A missing colour becomes the text colour.
    FIconColor = quint32(XmlTextInt64(kc[2], TextColor()));
    // Only the exact text "isArrow" selects the arrow; a missing or different one gives the
    // square.
    FIconStyle = kc[3] && std::strcmp(kc[3].text().get(), "isArrow") == 0 ? isArrow : isSquare;
    FIconVisible = XmlTextBool(kc[4], true);
    // Rows of height 0 would draw nothing: a missing row height is a new tree's.
    FItemHeight.SetValue(float(XmlTextInt(kc[5], kNewItemHeight)));
    FCheckBoxVisible = XmlTextBool(kc[6], false);
    FTreeLineVisible = XmlTextBool(kc[7], true);
}

void ZvRegisterTreeKind()
{
    // The class does not register itself: this has to run before the factory can create a
    // component for the type "Tree".
    GlobalFactory().RegisterCreator(QStringLiteral("Tree"),
                                    [](TZorvGroupBase *AGroup, int AZOrder, TZorvComData *AComData,
                                       const QString &ATypeID, TZorvComContext AContext) -> TZorvComponent * {
                                        return new TZorvTreeEx(AGroup, AZOrder, AComData, ATypeID, AContext);
                                    });
}
