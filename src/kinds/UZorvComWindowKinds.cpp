/*
 * Draws two window mock-ups, a title window and a browser window, and registers both kinds. The
 * title window is painted from plain rectangles, lines and catalogue pictures, with its settings
 * read from and written to XML. The browser window stretches a catalogue picture over itself and
 * places its text by edge rectangles found in the model's data. Its text is split into FLines,
 * where the first line is the title and the second goes into the address area. Both drawing
 * methods also store the vertical scroll bar's rectangle, so that field reflects the last
 * completed paint.
 */
#include "UZorvComWindowKinds.h"

#include "UZorvKindRegistry.h"
#include "UZorvKindSupport.h"

#include <components/UZorvComEditorHooks.h>
#include <components/UZorvKeptXml.h>
#include <controls/UGraphicsUtils.h>
#include <document/UZorvComModels.h>
#include <foundation/ZvArgb.h>
#include <foundation/UMessageTable.h>
#include <foundation/USysUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <QJsonArray>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

/** The catalogue picture of that file name (the entries' order differs between kinds). */
QImage AssetNamed(const TZorvComModel *AModel, const char *AName)
{
    // A missing model and an unknown name both end in a null image, so callers test isNull before
    // using the size or drawing.
    if (!AModel)
        return QImage();
    for (const auto &a : AModel->ImageAssetData())
        if (a && a->ID == QLatin1String(AName))
            return a->GetResourceBitmap();
    return QImage();
}

double SnapMargin(const TZorvComponent *ACom)
{
    // The cast is there because ComEditorHooks takes a non-const component; this function just
    // reads the margin. Without hooks the margin is 0.
    const IComEditorHooks *hooks = ComEditorHooks(const_cast<TZorvComponent *>(ACom));
    return hooks ? hooks->SnapAlignMargin() : 0;
}

} // namespace

// ---------------------------------------------------------------------------
// title window

TZorvTitleWindow::TZorvTitleWindow(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                   const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetIsAutoDrawlSkin(true);
    SetIsAutoSize(false);
    SetSizeModes({SmHori, SmVert});
    SetSize(QSizeF(450, 400));
    ApplyDefaultText();
}

void TZorvTitleWindow::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextTitleWindow]);
}

void TZorvTitleWindow::SetShowMin(bool AValue)
{
    FShowMin = AValue;
    Repaint();
}

void TZorvTitleWindow::SetShowMax(bool AValue)
{
    FShowMax = AValue;
    Repaint();
}

void TZorvTitleWindow::SetShowClose(bool AValue)
{
    FShowClose = AValue;
    Repaint();
}

void TZorvTitleWindow::SetShowDrag(bool AValue)
{
    FShowDrag = AValue;
    Repaint();
}

void TZorvTitleWindow::SetTopHeight(TRange *AValue)
{
    FTopHeight.CopyFrom(AValue);
    Repaint();
}

void TZorvTitleWindow::SetBottomHeight(TRange *AValue)
{
    FBottomHeight.CopyFrom(AValue);
    Repaint();
}

QRectF TZorvTitleWindow::GetSnapAlignInnerRect() const
{
    const double m = SnapMargin(this);
    // The margin applies on all four sides, and the two bars are taken off on top of it. For a 450
    // by 400 window with a margin of 5 and bars of 30 and 20, the area runs from (5, 35) to (445,
    // 375).
    return LocalRect().adjusted(m, m + FTopHeight.Value(), -m, -m - FBottomHeight.Value());
}

void TZorvTitleWindow::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    const double o = c.opacity();
    const bool sketch = IsSketchSkin();
    QRectF R = LocalRect();
    c.save();
    c.fillRect(R, Argb(GetColor()));
    if (BorderVisible()) {
        // A 2-pixel pen is centred on its path, so insetting by 1 keeps the whole stroke inside
        // the component. The second inset moves R past the stroke: at 450 by 400 the border covers
        // the outer 2 pixels and R becomes (2, 2) to (448, 398). Everything below is placed
        // relative to that R.
        R.adjust(1, 1, -1, -1);
        c.setBrush(Qt::NoBrush);
        c.setPen(QPen(Argb(BorderColor()), 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        c.drawRect(R);
        R.adjust(1, 1, -1, -1);
    }
    const double top = std::trunc(FTopHeight.Value());
    QRectF bar(R.left(), R.top(), R.width(), top);
    // Keeps the bar from being painted below a component that is shorter than the bar: with a
    // height of 20 and a top height of 30, the bar ends at 20.
    bar.setBottom(std::min<double>(bar.bottom(), Height()));
    c.fillRect(bar, Argb(0xFFDDDDDD));
    DrawPixelLine(c, BorderColor(), sketch, R.left(), bar.bottom(), R.right(), bar.bottom(), o, true);
    // A height of 0 drops the lower bar together with its separating line. Top edge and height are
    // cut to whole pixels, so the line lies on the bar's upper edge.
    if (FBottomHeight.Value() > 0) {
        const QRectF low(R.left(), std::trunc(R.bottom() - FBottomHeight.Value()), R.width(),
                         std::trunc(FBottomHeight.Value()));
        c.fillRect(low, Argb(0xFFDDDDDD));
        DrawPixelLine(c, BorderColor(), sketch, R.left(), low.top(), R.right(), low.top(), o, true);
    }
    double right = R.right();
    // The order matters: pictures are placed from the right edge inwards, so the close picture
    // comes first and ends up outermost.
    const struct
    {
        bool Shown;
        const char *Name;
    } pictures[] = {{FShowClose, "window_close.png"}, {FShowMax, "window_max.png"}, {FShowMin, "window_min.png"}};
    for (const auto &p : pictures) {
        if (!p.Shown)
            continue;
        const QImage pic = AssetNamed(Model(), p.Name);
        if (pic.isNull())
            continue;
        // Here right is the left edge of the last picture placed. With R.right() at 448 and
        // pictures 16 wide, the first starts at 426 and the next at 404. A hidden or missing
        // picture skips this step and leaves no gap.
        const double x = right - 6 - pic.width();
        c.drawImage(QPointF(x, (FTopHeight.Value() - pic.height()) / 2), pic);
        right -= pic.width() + 6;
    }
    // The title gets what the pictures left over, which is why it is drawn after the loop. In a
    // narrow window right can fall below 4, and the size test then skips the text.
    const QRectF title(QPointF(4, R.top()), QPointF(right, R.top() + FTopHeight.Value()));
    if (title.width() > 0 && title.height() > 0) {
        ApplyCanvasFont(&c);
        zvkinds::DrawKindText(c, title, Text(), HaLeft, VaMiddle, false);
    }
    if (FShowDrag) {
        const QImage drag = AssetNamed(Model(), "window_drag.png");
        if (!drag.isNull())
            c.drawImage(QPointF(R.right() - drag.width(), R.bottom() - drag.height()), drag);
    }
    c.restore();
    // Set on each completed paint and emptied when the bar is hidden, so an old rectangle does not
    // linger. It is 14 wide and lies between the two bars; a call without a painter returns
    // earlier and leaves it unchanged.
    FVerticalScrollBarRectF = ShowVerticalScrollBar()
                                  ? QRectF(QPointF(R.right() - 14, R.top() + FTopHeight.Value()),
                                           QPointF(R.right(), R.bottom() - FBottomHeight.Value()))
                                  : QRectF();
}

void TZorvTitleWindow::PropertyToXML(pugi::xml_node ANode)
{
    TZorvTextKind::PropertyToXML(ANode);
    pugi::xml_node props = PropsOf(ANode);
    XmlSetChildBool(props, "showMin", FShowMin);
    XmlSetChildBool(props, "showMax", FShowMax);
    XmlSetChildBool(props, "showClose", FShowClose);
    XmlSetChildBool(props, "showDrag", FShowDrag);
    XmlSetChildStr(props, "topHeight", FloatToStrInv(FTopHeight.Value()));
    XmlSetChildStr(props, "bottomHeight", FloatToStrInv(FBottomHeight.Value()));
}

void TZorvTitleWindow::XMLToProperty(pugi::xml_node ANode)
{
    TZorvTextKind::XMLToProperty(ANode);
    // The enumerators index k in the order of the names list, so a new property must take the same
    // position in both. KCount stays last because it sizes the array.
    enum { KMin, KMax, KClose, KDrag, KTop, KBottom, KCount };
    static const TXmlNameSet names{"showMin", "showMax", "showClose", "showDrag", "topHeight", "bottomHeight"};
    pugi::xml_node k[KCount];
    XmlCollectChildren(ANode.child("controlProperties"), names, k);
    // Values go straight into the fields and not through the setters, so loading does not trigger
    // a Repaint for each property. The second argument is the fallback: false for the flags, 30
    // and 20 for the bar heights.
    FShowMin = zvkinds::ReadBool(k[KMin], false, "TitleWindow");
    FShowMax = zvkinds::ReadBool(k[KMax], false, "TitleWindow");
    FShowClose = zvkinds::ReadBool(k[KClose], false, "TitleWindow");
    FShowDrag = zvkinds::ReadBool(k[KDrag], false, "TitleWindow");
    FTopHeight.SetValue(zvkinds::ReadFloat(k[KTop], 30, "TitleWindow"));
    FBottomHeight.SetValue(zvkinds::ReadFloat(k[KBottom], 20, "TitleWindow"));
}

const TZorvXmlReadNames *TZorvTitleWindow::XmlReadNames() const
{
    // Static because its address is returned and must outlive the call. These six names also
    // appear in PropertyToXML and XMLToProperty, so the three places have to change together.
    static const TZorvXmlReadNames names(
        &TextXmlReadNames(),
        {.PropertiesChildren = {"showMin", "showMax", "showClose", "showDrag", "topHeight", "bottomHeight"}});
    return &names;
}

// ---------------------------------------------------------------------------
// browser window

TZorvBrowserWindow::TZorvBrowserWindow(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                       const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetMinSize(QSizeF(260, 200));
    SetIsAutoDrawlSkin(false);
    SetIsAutoSize(false);
    SetSizeModes({SmHori, SmVert});
    SetSize(QSizeF(450, 400));
    ApplyDefaultText();
    // Fills FLines here as DoSetText does on later changes; DrawContent takes its text from FLines
    // and not from Text().
    SplitText(FLines, 0, Text());
}

void TZorvBrowserWindow::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextBrowser]);
}

void TZorvBrowserWindow::DoSetText(const QString &)
{
    // The argument is ignored and Text() is read, so the new text must already be stored when this
    // runs. Clearing first prevents lines of a longer earlier text from remaining.
    FLines.clear();
    SplitText(FLines, 0, Text());
    // One link area for the whole window.
    if (Links().Count() > 1)
        Links().Delete(1);
    if (InteractiveEntries().Count() > 1)
        InteractiveEntries().Delete(1);
    Repaint();
}

bool TZorvBrowserWindow::ParseEdgeRect(const QString &AText, QRectF &AOut)
{
    // Accepts exactly four whole numbers in parentheses, with optional minus signs and spaces;
    // decimals are refused. "(60, 40, 20, 64)" gives left 60, top 40, right 20 and bottom 64. On a
    // mismatch AOut is left untouched. Being static, the pattern is built once.
    static const QRegularExpression re(
        QStringLiteral("^\\s*\\(\\s*(-?\\d+)\\s*,\\s*(-?\\d+)\\s*,\\s*(-?\\d+)\\s*,\\s*(-?\\d+)\\s*\\)\\s*$"));
    const QRegularExpressionMatch m = re.match(AText);
    if (!m.hasMatch())
        return false;
    AOut = QRectF(QPointF(m.captured(1).toInt(), m.captured(2).toInt()), QPointF(m.captured(3).toInt(), m.captured(4).toInt()));
    return true;
}

QRectF TZorvBrowserWindow::CatalogueEdges(int AIndex) const
{
    // The edges as the catalogue lists them for the skin: (left, top, right, bottom), right and
    // bottom being distances from the component's right and bottom edges.
    static const char *const keys[] = {"url_rect", "vscrollbar_rect"};
    QRectF r;
    if (const TZorvComModel *m = Model()) {
        // The skin selects the list, and the first entry with readable text under the wanted key
        // wins. Entries that lack the key or do not parse are passed over, so several entries may
        // each carry a different key.
        const QJsonArray list = m->Data().value(IsSketchSkin() ? QStringLiteral("sketch") : QStringLiteral("wireframe")).toArray();
        for (const QJsonValue &v : list) {
            const QString text = v.toObject().value(QLatin1String(keys[AIndex])).toString();
            if (!text.isEmpty() && ParseEdgeRect(text, r))
                return r;
        }
    }
    return QRectF();
}

QRectF TZorvBrowserWindow::UrlRect() const
{
    const QRectF e = CatalogueEdges(0);
    // Of the four edges, right alone is measured from the far side; bottom is used as a plain y
    // position. Edges of (60, 40, 20, 64) in a window 450 wide give x from 60 to 430 and y from 40
    // to 64. Without catalogue edges the result has no height.
    return QRectF(QPointF(e.left(), e.top()), QPointF(Width() - e.right(), e.bottom()));
}

QRectF TZorvBrowserWindow::VScrollBarBand() const
{
    const QRectF e = CatalogueEdges(1);
    // Here bottom is the distance from the lower edge, while left and right are used as they
    // stand. The callers in DrawContent take just the top and bottom of this band.
    return QRectF(QPointF(e.left(), e.top()), QPointF(e.right(), Height() - e.bottom()));
}

QRectF TZorvBrowserWindow::GetSnapAlignInnerRect() const
{
    const TZorvComModel *m = Model();
    if (!m || m->ImageAssetData().isEmpty() || !m->ImageAssetData()[0])
        return TZorvTextKind::GetSnapAlignInnerRect();
    const QRectF s = m->ImageAssetData()[0]->Scale9;
    const double ph = m->ImageAssetData()[0]->GetResourceBitmap().height();
    const double right = ShowVerticalScrollBar() ? Width() - GetScrollBarSize() : Width() - 2;
    const double mg = SnapMargin(this);
    // The picture's part below the Scale9 area keeps its height when the window grows, so that
    // amount is taken off the bottom. With a picture 100 high, a Scale9 bottom of 90 and a window
    // of 400, the area ends at 390 before the margin.
    return QRectF(QPointF(2, s.top()), QPointF(right, Height() - (ph - s.bottom()))).adjusted(mg, mg, -mg, -mg);
}

void TZorvBrowserWindow::DrawContent(QPainter *APainter)
{
    const TZorvComModel *m = Model();
    const QImage pic = m && !m->ImageAssetData().isEmpty() && m->ImageAssetData()[0]
                           ? m->ImageAssetData()[0]->GetResourceBitmap()
                           : QImage();
    // Without a picture nothing is drawn, not even the text, and the scroll bar rectangle keeps
    // its previous value.
    if (!APainter || pic.isNull())
        return;
    QPainter &c = *APainter;
    const double W = Width();
    const QRectF U = UrlRect();
    const QRectF V = VScrollBarBand();
    c.save();
    // The white head and the coloured page area are filled before the stretched picture, which
    // then lies over them; in the other order the fills would cover the frame.
    c.fillRect(QRectF(QPointF(0, 0), QPointF(W, U.bottom() + 5)), Qt::white);
    c.fillRect(QRectF(QPointF(1, U.bottom() + 5), QPointF(W - 2, V.bottom() + 2)), Argb(GetColor()));
    DrawNinePatchBitmap(c, pic, m->ImageAssetData()[0]->Scale9, c.opacity(), LocalRect(), false, false, true, true);
    ApplyCanvasFont(&c);
    const double h = zvkinds::TextHeight(c, QStringLiteral("j"));
    if (!FLines.isEmpty()) {
        const double tw = std::ceil(zvkinds::TextWidth(c, FLines[0]));
        // Centres the title on whole pixels. With W at 450 and a text width of 101, the edges
        // 174.5 and 275.5 round to even as 174 and 276, so the box stays at least as wide as the
        // text.
        QRectF title(QPointF(RoundHalfEven((W - tw) / 2), 0), QPointF(RoundHalfEven((tw + W) / 2), h));
        // Centres the line in the space that ends 10 above the address area. With U.top() at 40
        // and a line height of 14, the box moves down by 8 and covers 8 to 22 of the 30 available.
        title.translate(0, (U.top() - 10 - h) / 2);
        zvkinds::DrawKindText(c, title, FLines[0], TextHAlign(), VaMiddle, false);
    }
    if (FLines.size() >= 2) {
        // Works on a copy so that just the size changes and the family and style stay. This must
        // follow the title, which uses the component's own font size; restore then brings the
        // painter's earlier font back.
        QFont f = c.font();
        f.setPixelSize(12);
        c.setFont(f);
        zvkinds::DrawKindText(c, U, FLines[1], TextHAlign(), VaMiddle, false);
    }
    c.restore();
    FVerticalScrollBarRectF =
        ShowVerticalScrollBar() ? QRectF(QPointF(W - GetScrollBarSize(), V.top()), QPointF(W, V.bottom())) : QRectF();
}

void ZvRegisterWindowKinds()
{
    // Links the type name to its class in the registry. The same "TitleWindow" string is passed to
    // the read helpers in XMLToProperty.
    RegisterKindClass<TZorvTitleWindow>("TitleWindow");
    RegisterKindClass<TZorvBrowserWindow>("BrowserWindow");
}
