/*
 * Moves components between pages as XML text on the clipboard and decides where a pasted sheet
 * lands. Paste takes the sheet from the clipboard, picks an offset, lets
 * DoAdjustComsXMLDataToWorkSpace rewrite the coordinates, blanks refused picture addresses,
 * renumbers the control IDs and then has the page worker create and select the components. Each
 * step parses the text anew and hands on text, so no XML node outlives its step. The paste counter
 * and the other-page flag persist between calls, which is how repeated pastes cascade; Copy resets
 * them.
 */
#include "UZorvPageWorkerCopyHelper.h"

#include "UZorvComXmlHelpers.h"
#include "UZorvDocument.h"

#include <foundation/HalvikLogger.h>

#include <foundation/HalvikError.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <pugixml.hpp>

#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>

namespace {

/** A coordinate as the sheet stores it: a sheet may come from any program,
 *  with any number in it. */
int ToCoord(double v) { return RoundHalfEvenToInt(v); }

QString AttrText(pugi::xml_node n, const char *name) { return QString::fromUtf8(n.attribute(name).value()); }
// A missing attribute or a text that is not an integer counts as 0, so a control without a
// position is treated as lying at the origin.
int AttrInt(pugi::xml_node n, const char *name) { return StrToIntDef(AttrText(n, name), 0); }
void SetAttrInt(pugi::xml_node n, const char *name, int v)
{
    pugi::xml_attribute a = n.attribute(name);
    if (!a)
        a = n.append_attribute(name);
    a.set_value(QByteArray::number(v).constData());
}

// load_buffer copies the bytes, so the document stays valid after the local array is gone. False
// means malformed XML, and the callers then give an empty result instead of raising.
bool LoadSheet(pugi::xml_document &doc, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return bool(doc.load_buffer(bytes.constData(), size_t(bytes.size())));
}

// Direct children only: controls nested inside another control are neither measured nor moved by
// the placement code.
QList<pugi::xml_node> TopControls(pugi::xml_node root)
{
    QList<pugi::xml_node> out;
    for (pugi::xml_node c : root.children("control"))
        out << c;
    return out;
}

// Left, top, right and bottom over the top-level components.
QRectF BoundsOf(const QList<pugi::xml_node> &controls)
{
    if (controls.isEmpty())
        return QRectF();
    double l = 0, t = 0, r = 0, b = 0;
    bool first = true;
    // Controls at (10,20) sized 30x40 and at (50,0) sized 10x10 give left 10, top 0, right 60,
    // bottom 60. The first control seeds all four edges, as starting from 0 would wrongly pull the
    // origin into the box.
    for (pugi::xml_node c : controls) {
        // In double: a stored x near int's end plus its width must not overflow.
        const double x = AttrInt(c, "x"), y = AttrInt(c, "y"), w = AttrInt(c, "w"), h = AttrInt(c, "h");
        if (first) {
            l = x; t = y; r = x + w; b = y + h;
            first = false;
            continue;
        }
        l = std::min(l, x);
        t = std::min(t, y);
        r = std::max(r, x + w);
        b = std::max(b, y + h);
    }
    return QRectF(QPointF(l, t), QPointF(r, b));
}

// Shared edges count as inside. Unlike QRectF::contains, this also compares rectangles of zero
// width or height instead of rejecting them.
bool ContainsRect(const QRectF &outer, const QRectF &inner)
{
    return inner.left() >= outer.left() && inner.top() >= outer.top() && inner.right() <= outer.right() &&
           inner.bottom() <= outer.bottom();
}

bool ContainsPoint(const QRectF &r, QPointF p)
{
    return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
}

// Shifts the top-level controls of one parsed sheet, writing straight into its XML. R must be
// their current bounding box before MoveTopLeftTo or VerifyGroup is called, since both derive
// their shift from it; the moving methods recompute it after writing.
struct TSheetMover
{
    QList<pugi::xml_node> Controls;
    QRectF R;
    const ICopyHelperPageWorker &Worker;

    void Move(double dx, double dy)
    {
        // The shift is rounded once and the same whole numbers go to every control, so the group
        // keeps its layout. A shift of 0.4 rounds to 0 and leaves the XML untouched.
        const int ix = ToCoord(dx), iy = ToCoord(dy);
        if (ix == 0 && iy == 0)
            return;
        for (pugi::xml_node c : Controls) {
            // The sum is formed in double, because a stored coordinate near the end of int would
            // overflow in integer arithmetic.
            SetAttrInt(c, "x", ToCoord(double(AttrInt(c, "x")) + ix));
            SetAttrInt(c, "y", ToCoord(double(AttrInt(c, "y")) + iy));
        }
        R = BoundsOf(Controls);
    }

    void MoveTopLeftTo(QPointF p) { Move(p.x() - R.left(), p.y() - R.top()); }

    // Asks the worker for a position for the bounding box as a whole, then applies the difference
    // to all controls, so the group moves together.
    void VerifyGroup()
    {
        const QPointF p = Worker.VerifyComPos(float(R.left()), float(R.top()), float(R.width()), float(R.height()));
        Move(p.x() - R.left(), p.y() - R.top());
    }

    // For a group too big to be placed as one: it first goes to a common corner, then each control
    // gets its own verified position, so distances between controls may change. The corner is that
    // of the view when the view holds the whole workspace, otherwise that of the workspace.
    void PlaceEach(const QRectF &ws, const QRectF &v)
    {
        const bool vHoldsWs = ContainsPoint(v, ws.topLeft()) && ContainsPoint(v, ws.bottomRight());
        MoveTopLeftTo(vHoldsWs ? v.topLeft() : ws.topLeft());
        const int capW = ToCoord(ws.width()), capH = ToCoord(ws.height());
        for (pugi::xml_node c : Controls) {
            // Only the size passed to the check is capped to the workspace; the control's stored w
            // and h stay as they are. With a workspace 800 wide, a control 1000 wide is checked as
            // 800.
            const QPointF p = Worker.VerifyComPos(float(AttrInt(c, "x")), float(AttrInt(c, "y")),
                                                  float(std::min(AttrInt(c, "w"), capW)),
                                                  float(std::min(AttrInt(c, "h"), capH)));
            SetAttrInt(c, "x", ToCoord(p.x()));
            SetAttrInt(c, "y", ToCoord(p.y()));
        }
        R = BoundsOf(Controls);
    }
};

} // namespace

// A plain substring test, not a parse: text that passes may still be malformed XML, which shows
// only when a later step loads it.
bool TCopyHelper::IsCopySheet(const QString &text)
{
    return text.contains(CopySheetRootName);
}

void TCopyHelper::Copy(const QString &comXMLData, const QRectF &selRect)
{
    // The reset must come first, as it also clears the rectangle stored on the next line.
    ResetCounter();
    FPaste_SourceSelComsRect = selRect;
    try {
        if (QClipboard *cb = QGuiApplication::clipboard()) {
            cb->clear();
            cb->setText(comXMLData);
        }
    } catch (...) {
        // A clipboard that cannot be written leaves the copy undone, nothing more.
    }
}

QString TCopyHelper::GetClipboartValidXML() const
{
    try {
        QClipboard *cb = QGuiApplication::clipboard();
        if (!cb)
            return QString();
        const QString text = cb->text();
        return IsCopySheet(text) ? text : QString();
    } catch (...) {
        return QString();
    }
}

void TCopyHelper::ResetCounter()
{
    FPasteCount = 0;
    FIsPasteIncreaseInOtherPage = false;
    FPaste_SourceSelComsRect = QRectF(0, 0, 0, 0);
}

// Raises on malformed XML, unlike SheetBounds, which answers with an empty rectangle. A missing
// pageID reads as an empty string.
TSheetHeader TCopyHelper::ReadSheetHeader(const QString &sheet)
{
    pugi::xml_document doc;
    const QByteArray bytes = sheet.toUtf8();
    const pugi::xml_parse_result r = doc.load_buffer(bytes.constData(), size_t(bytes.size()));
    if (!r)
        RaiseError(QStringLiteral("XML parse error: %1").arg(QString::fromUtf8(r.description())));
    TSheetHeader h;
    h.PageID = AttrText(doc.document_element(), "pageID");
    h.Platform = EnumFromName<TZorvPlatform>(AttrText(doc.document_element(), "platform"));
    return h;
}

QRectF TCopyHelper::SheetBounds(const QString &sheet)
{
    pugi::xml_document doc;
    if (!LoadSheet(doc, sheet))
        return QRectF(0, 0, 0, 0);
    return BoundsOf(TopControls(doc.document_element()));
}

// Returns the sheet with its controls moved to fit the page, or an empty string when there is
// nothing to place, the XML is malformed or a standard exception occurs. With ignorePoistionInXML
// set, offsetPos is the target of the group's top-left corner; otherwise it is a displacement.
// Edits are made on a local document, so a failure halfway leaves no half-moved sheet.
QString TCopyHelper::DoAdjustComsXMLDataToWorkSpace(const QString &data, const ICopyHelperPageWorker &pageWorker,
                                                    bool ignorePoistionInXML, QPointF offsetPos,
                                                    bool isSameProject) const
{
    Q_UNUSED(isSameProject);
    if (data.isEmpty())
        return QString();
    try {
        pugi::xml_document doc;
        if (!LoadSheet(doc, data))
            return QString();
        TSheetMover m{TopControls(doc.document_element()), QRectF(), pageWorker};
        if (m.Controls.isEmpty())
            return QString();
        m.R = BoundsOf(m.Controls);
        // QRectF::isEmpty holds when width or height is not above 0, so a sheet whose controls
        // span no area is not pasted at all.
        if (m.R.isEmpty())
            return QString();

        const QSizeF content = pageWorker.ContentSize();
        const QRectF ws(0, 0, content.width(), content.height());
        const QRectF a = pageWorker.GetComsAvailablePositionArea();
        const QRectF v = pageWorker.VisibleContentRect();
        // When the view lies wholly outside the workspace this is a null rectangle, and its
        // top-left corner (0,0) becomes the fallback position below.
        const QRectF vis = v.intersected(ws);

        if (ignorePoistionInXML) {
            m.MoveTopLeftTo(offsetPos);
            const bool biggerThanWs = m.R.width() > ws.width() || m.R.height() > ws.height();
            const bool biggerThanV = m.R.width() > v.width() || m.R.height() > v.height();
            // The group is split up only if it exceeds both workspace and view; exceeding just one
            // still moves it as a whole.
            if (biggerThanWs && biggerThanV)
                m.PlaceEach(ws, v);
            else
                m.VerifyGroup();
        } else if (m.R.width() > a.width() || m.R.height() > a.height()) {
            // PlaceEach starts from a fixed corner, so offsetPos has no effect on a group larger
            // than the available area.
            m.PlaceEach(ws, v);
        } else if (offsetPos != QPointF(0, 0)) {
            // A group outside the available area is brought to the visible corner before the
            // offset is added: with that corner at (200,100) and an offset of 6, it is at
            // (206,106) when VerifyGroup sees it.
            if (!ContainsRect(a, m.R))
                m.MoveTopLeftTo(vis.topLeft());
            m.Move(offsetPos.x(), offsetPos.y());
            m.VerifyGroup();
        } else {
            // A group that starts left of the page keeps its stored position here, and only
            // VerifyGroup may shift it.
            if (m.R.left() >= 0 && !ContainsRect(vis, m.R))
                m.MoveTopLeftTo(vis.topLeft());
            m.VerifyGroup();
        }
        std::ostringstream os;
        doc.save(os, "  ", XmlIndentFormat(doc, pugi::format_no_declaration));
        return QString::fromStdString(os.str());
    } catch (const std::exception &) {
        return QString();
    }
}

void TCopyHelper::Paste(ICopyHelperPageWorker &pageWorker, QList<QObject *> &resultList, bool isAutoLocalPoint,
                        QPointF offSetPos)
{
    resultList.clear();
    pageWorker.ActiveGroupSelNone();
    QString sheet = GetClipboartValidXML();
    if (sheet.isEmpty())
        return;

    QPointF offset(0, 0);
    bool positionsCount = true;
    if (pageWorker.IsPasteComAtSamePlace()) {
        offset = QPointF(0, 0);
    } else if (isAutoLocalPoint) {
        const TSheetHeader header = ReadSheetHeader(sheet);
        // On the page the sheet came from, the first paste is already shifted by 6 and the second
        // by 12, so a copy does not cover its source.
        if (header.PageID == pageWorker.CurrentPageID()) {
            ++FPasteCount;
            offset = QPointF(6 * FPasteCount, 6 * FPasteCount);
        } else {
            const QRectF s = SheetBounds(sheet);
            const QRectF v = pageWorker.ViewportRect();
            if (v.intersects(s)) {
                if (!FIsPasteIncreaseInOtherPage) {
                    offset = QPointF(0, 0);
                    // ResetCounter also clears the flag, so the flag has to be set after it. The
                    // first paste on another page thus gets no cascade step, and the next one gets
                    // 6.
                    ResetCounter();
                    FIsPasteIncreaseInOtherPage = true;
                } else {
                    ++FPasteCount;
                    offset = QPointF(6 * FPasteCount, 6 * FPasteCount);
                }
            } else {
                // Brings the sheet's corner to the view's corner: a view at 500 and a sheet at 100
                // give 400, and the next paste 406.
                offset = QPointF(v.left() - s.left(), v.top() - s.top());
                if (!FIsPasteIncreaseInOtherPage) {
                    ResetCounter();
                    FIsPasteIncreaseInOtherPage = true;
                } else {
                    ++FPasteCount;
                    offset += QPointF(6 * FPasteCount, 6 * FPasteCount);
                }
            }
        }
    } else {
        // A position given by the caller is a target rather than a shift, hence positionsCount
        // false; the paste counter is left alone.
        offset = offSetPos;
        positionsCount = false;
    }
    offset = QPointF(RoundHalfEven(offset.x()), RoundHalfEven(offset.y()));

    sheet = DoAdjustComsXMLDataToWorkSpace(sheet, pageWorker, !positionsCount, offset);
    if (sheet.isEmpty())
        return;
    // Has to precede the creation of the components, so that they are built from the sheet with
    // refused addresses already blanked.
    DropDisallowedImageSources(sheet);

    // Must be switched back on both ways out: the catch block does it before passing the error on,
    // the line after it in the normal case.
    pageWorker.SetActiveGroupStopZOrderChangedNotify(true);
    try {
        // Fresh control IDs, stacked above the group's children, references kept.
        RemapControlIdsInText(sheet, pageWorker.ActiveGroupChildCount());
        resultList = pageWorker.ActiveGroupCreateComItemsByXMLStr(sheet);
        pageWorker.ClearInvalidInteractiveTarget(resultList);
        pageWorker.ActiveGroupNotificationComsAdd(resultList);
    } catch (...) {
        pageWorker.SetActiveGroupStopZOrderChangedNotify(false);
        throw;
    }
    pageWorker.SetActiveGroupStopZOrderChangedNotify(false);

    for (QObject *com : resultList)
        pageWorker.ActiveGroupAddComToSelItems(com);
    pageWorker.ActiveGroupSelCurrentItems();
}

// Returns how many URL elements were emptied. The elements themselves stay, only their text goes.
// The sheet is rewritten only if something was dropped; an empty or malformed one is left as it is
// and gives 0.
int TCopyHelper::DropDisallowedImageSources(QString &sheet)
{
    pugi::xml_document doc;
    if (sheet.isEmpty() || !LoadSheet(doc, sheet))
        return 0;
    // Found without recursion: a sheet from outside may nest as deep as it is long.
    const std::vector<pugi::xml_node> urls = XmlFindDescendants(doc, "URL");
    int dropped = 0;
    for (pugi::xml_node url : urls) {
        const QString text = QString::fromUtf8(url.text().get());
        if (text.isEmpty() || TZorvDocument::IsAllowedImageSource(text))
            continue;
        WriteLog(QStringLiteral("pasted picture %1 lies outside the program's folders; it is left out.").arg(text));
        url.text().set("");
        ++dropped;
    }
    if (dropped) {
        std::ostringstream os;
        doc.save(os, "  ", XmlIndentFormat(doc, pugi::format_no_declaration));
        sheet = QString::fromStdString(os.str());
    }
    return dropped;
}

// One helper for all callers, so the paste counter carries on when the user pastes on different
// pages.
TCopyHelper &CopyHelper()
{
    static TCopyHelper helper;
    return helper;
}

QStringList GetClipboardFiles()
{
    QStringList files;
    try {
        QClipboard *cb = QGuiApplication::clipboard();
        if (!cb)
            return files;
        const QMimeData *mime = cb->mimeData();
        if (!mime || !mime->hasUrls())
            return files;
        for (const QUrl &url : mime->urls())
            if (url.isLocalFile())
                files << url.toLocalFile();
    } catch (...) {
        // An error partway through discards the paths already gathered, so the caller gets the
        // full list or none.
        files.clear();
    }
    return files;
}
