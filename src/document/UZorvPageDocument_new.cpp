/*
 * Keeps pages and masters as live XML trees: getters read attributes and child elements on each
 * call and setters write them back, with no second copy of the values. Loading parses first and
 * swaps the new tree in, and the byte buffer of a page parsed in place is held beside the tree
 * that points into it. A reader can keep the controls of the current revision cheaply;
 * NoteXmlChange, run before the tree is replaced, turns that shared view into a private copy and
 * raises the revision.
 */
#include "UZorvPageDocument_new.h"

#include <foundation/HalvikError.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {

// pugixml's writer interface has no way to report an error, so a short write is remembered in
// FFailed and checked by WriteTo when saving is done.
class TDeviceWriter : public pugi::xml_writer
{
public:
    explicit TDeviceWriter(QIODevice *d) : FDevice(d) {}
    void write(const void *data, size_t size) override
    {
        if (FDevice->write(static_cast<const char *>(data), qint64(size)) != qint64(size))
            FFailed = true;
    }
    bool FFailed = false;

private:
    QIODevice *FDevice;
};

class TBytesWriter : public pugi::xml_writer
{
public:
    void write(const void *data, size_t size) override { Bytes.append(static_cast<const char *>(data), qsizetype(size)); }
    QByteArray Bytes;
};

const char kIndent[] = "  ";

/** Every element named `name` below `node` (not `node` itself), in document order. */
template <typename F>
void ForEachDescendant(pugi::xml_node node, const char *name, F &&f)
{
    for (pugi::xml_node n : XmlFindDescendants(node, name))
        f(n);
}

// Parses into a document of its own and moves it over only on success, so a bad text leaves the
// target as it was.
void ParseInto(pugi::xml_document &target, const QByteArray &data, const char *what)
{
    pugi::xml_document parsed;
    QString error;
    if (!XmlLoadFromBytes(parsed, data, &error))
        throw EHalvikError(QStringLiteral("The %1 XML is not valid: %2").arg(QLatin1String(what), error));
    target = std::move(parsed);
}

QByteArray ReadWhole(QIODevice *AStream)
{
    CheckTrue(AStream != nullptr);
    AStream->seek(0);
    return AStream->readAll();
}

void WriteTo(const pugi::xml_document &doc, QIODevice *AStream)
{
    CheckTrue(AStream != nullptr);
    TDeviceWriter writer(AStream);
    doc.save(writer, kIndent, XmlIndentFormat(doc), pugi::encoding_utf8);
    if (writer.FFailed)
        throw EHalvikError(QStringLiteral("The page could not be written: %1").arg(AStream->errorString()));
}

void TraverseLinks(pugi::xml_node controls, const TZorvLinkProc &AProc)
{
    if (!AProc)
        return;
    // A link of a nested control is reported with that control, not with the outermost one: three
    // steps up from the link is its own control.
    ForEachDescendant(controls, "link", [&](pugi::xml_node link) {
        // link < links < controlProperties < control
        pugi::xml_node owner = link.parent().parent().parent();
        AProc(XmlGetAttrStr(owner, "controlID"), link);
    });
}

} // namespace

// The four numbers are edges, not a position and a size: (10,20,110,70) is a rectangle at 10,20
// that is 100 wide and 50 high. Anything but four numbers in brackets gives nullopt.
std::optional<QRectF> ParsePageRect(const QString &AText)
{
    const QString t = AText.trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('(')) || !t.endsWith(QLatin1Char(')')))
        return std::nullopt;
    const QStringList parts = t.mid(1, t.size() - 2).split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    float v[4];
    for (int i = 0; i < 4; ++i) {
        // A number no float holds reads as text that is no number does.
        const std::optional<float> f = AsFiniteSingle(TryStrToFloatInv(parts.at(i)));
        if (!f)
            return std::nullopt;
        v[i] = *f;
    }
    return QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3]));
}

QString PageRectToStr(const QRectF &ARect)
{
    return QStringLiteral("(%1,%2,%3,%4)")
        .arg(FloatToStrInv(float(ARect.left())), FloatToStrInv(float(ARect.top())), FloatToStrInv(float(ARect.right())),
             FloatToStrInv(float(ARect.bottom())));
}

// ===========================================================================
// TZorvAbstractPageDocument

TZorvAbstractPageDocument::~TZorvAbstractPageDocument()
{
    // A page unloaded: whoever keeps its last revision keeps a copy.
    NoteXmlChange();
}

// Must run while the old tree is still alive. If someone still holds the kept controls, they get a
// deep copy and their link into the tree is cut; if nobody does, only the revision goes up and no
// copy is made.
void TZorvAbstractPageDocument::NoteXmlChange()
{
    if (const std::shared_ptr<TZorvKeptControls> kept = FKept.lock()) {
        auto copy = std::make_unique<pugi::xml_document>();
        // Uses the stored node, not GetControlsData, whose override is already gone when the
        // destructor calls this.
        if (kept->FShared)
            copy->append_copy(kept->FShared);
        kept->FCopy = std::move(copy);
        kept->FShared = pugi::xml_node();
    }
    FKept.reset();
    ++FRevision;
}

// Costs no copy: the result points into the live tree until NoteXmlChange runs. Callers within one
// revision share one object as long as somebody holds it, since it is kept here only weakly. Two
// such calls at revision 4 give the same object, and a call after a change gives another with 5.
std::shared_ptr<const TZorvKeptControls> TZorvAbstractPageDocument::KeepControls() const
{
    std::shared_ptr<TZorvKeptControls> kept = FKept.lock();
    if (!kept) {
        kept = std::make_shared<TZorvKeptControls>();
        kept->FShared = GetControlsData();
        kept->FRevision = FRevision;
        FKept = kept;
    }
    return kept;
}

QSet<QString> TZorvAbstractPageDocument::GetAllComIds() const
{
    QSet<QString> ids;
    ForEachDescendant(GetControlsData(), "control", [&](pugi::xml_node c) {
        const QString id = XmlGetAttrStr(c, "controlID");
        if (!id.isEmpty())
            ids.insert(id);
    });
    return ids;
}

QByteArray TZorvAbstractPageDocument::WriteToBytes() const
{
    TBytesWriter writer;
    FXmlDocument.save(writer, kIndent, XmlIndentFormat(FXmlDocument), pugi::encoding_utf8);
    return writer.Bytes;
}

void TZorvAbstractPageDocument::LoadFromBytes(const QByteArray &AData)
{
    NoteXmlChange();
    ParseInto(FXmlDocument, AData, "page");
    // Released only after the old tree is gone, since that tree's strings may point into this
    // buffer.
    FSource.clear();
}

void TZorvAbstractPageDocument::LoadFromData(QByteArray AData)
{
    // A page is tens of kilobytes and a project may load all of them: parsing
    // in place spares the copy pugixml would make of every one.
    pugi::xml_document parsed;
    QString error;
    // Parsing in place leaves the tree pointing into AData. It happens before NoteXmlChange, so a
    // failure leaves tree, revision and kept controls as they were.
    if (!XmlLoadInPlace(parsed, AData, &error))
        throw EHalvikError(QStringLiteral("The %1 XML is not valid: %2").arg(QLatin1String(XmlKind()), error));
    NoteXmlChange();
    // The order matters: the old tree goes before FSource drops its buffer. Moving the byte array
    // hands over the same memory, so the new tree's pointers stay valid.
    FXmlDocument = std::move(parsed);
    FSource = std::move(AData);
}

// ===========================================================================
// TZorvPageDocument

QString TZorvPageDocument::GetPageVersion() const { return XmlGetAttrStr(Root(), "version"); }
void TZorvPageDocument::SetPageVersion(const QString &Value) { XmlSetAttrStr(Root(), "version", Value); }
QString TZorvPageDocument::GetMinAllowVersion() const { return XmlGetAttrStr(Root(), "minAllowVersion"); }
void TZorvPageDocument::SetMinAllowVersion(const QString &Value) { XmlSetAttrStr(Root(), "minAllowVersion", Value); }
QString TZorvPageDocument::GetID() const { return XmlGetAttrStr(Root(), "ID"); }
void TZorvPageDocument::SetID(const QString &Value) { XmlSetAttrStr(Root(), "ID", Value); }

// The node is a handle into the current tree and must not be used after the next load or
// CreateNew.
pugi::xml_node TZorvPageDocument::GetControlsData() const
{
    return XmlFindChild(Root(), "controls");
}

void TZorvPageDocument::CreateNew()
{
    // Comes before reset, which frees the nodes a kept revision may still share.
    NoteXmlChange();
    FXmlDocument.reset();
    FSource.clear();
    pugi::xml_node root = FXmlDocument.append_child("zizaze");
    // As the editor writes it: a new page written back unedited stays as made.
    root.append_child("controls").append_attribute("controlCount").set_value(0);
}

void TZorvPageDocument::LoadFromStream(QIODevice *AStream)
{
    LoadFromData(ReadWhole(AStream));
}

void TZorvPageDocument::SaveToStream(QIODevice *AStream) const
{
    WriteTo(FXmlDocument, AStream);
}

void TZorvPageDocument::TraversalAllLink(const TZorvLinkProc &AProc) const
{
    TraverseLinks(GetControlsData(), AProc);
}

// For setters: adds the param element when it is missing. Getters look it up without this, so
// reading never alters the page. Null when there is no root.
pugi::xml_node TZorvPageDocument::ParamData()
{
    pugi::xml_node root = Root();
    pugi::xml_node param = XmlFindChild(root, "param");
    if (!param && root)
        param = root.append_child("param");
    return param;
}

TZorvPlatform TZorvPageDocument::ZorvPlatform() const
{
    return EnumFromName<TZorvPlatform>(XmlGetAttrStr(Root(), "platform"));
}

void TZorvPageDocument::SetZorvPlatform(TZorvPlatform Value)
{
    XmlSetAttrStr(Root(), "platform", EnumToName(Value));
}

QSize TZorvPageDocument::PageSize() const
{
    return QSize(XmlGetAttrInt(Root(), "measureW", 0), XmlGetAttrInt(Root(), "measureH", 0));
}

void TZorvPageDocument::SetPageSize(const QSize &Value)
{
    XmlSetAttrInt(Root(), "measureW", Value.width());
    XmlSetAttrInt(Root(), "measureH", Value.height());
}

QSize TZorvPageDocument::DefaultPageSize() const
{
    return QSize(XmlGetAttrInt(Root(), "defaultW", 0), XmlGetAttrInt(Root(), "defaultH", 0));
}

void TZorvPageDocument::SetDefaultPageSize(const QSize &Value)
{
    XmlSetAttrInt(Root(), "defaultW", Value.width());
    XmlSetAttrInt(Root(), "defaultH", Value.height());
}

float TZorvPageDocument::MobilePageRatio() const
{
    return XmlGetAttrFloat(Root(), "mobileScreenScale", 0);
}

void TZorvPageDocument::SetMobilePageRatio(float Value)
{
    XmlSetAttrFloat(Root(), "mobileScreenScale", Value);
}

TZorvScreenOrientation TZorvPageDocument::ScreenOrientation() const
{
    return EnumFromName<TZorvScreenOrientation>(XmlGetAttrStr(Root(), "screenOrientation"));
}

void TZorvPageDocument::SetScreenOrientation(TZorvScreenOrientation Value)
{
    XmlSetAttrStr(Root(), "screenOrientation", EnumToName(Value));
}

QRectF TZorvPageDocument::ClipArea() const
{
    return ParsePageRect(XmlGetAttrStr(Root(), "clipArea", QStringLiteral("(0,0,0,0)"))).value_or(QRectF());
}

void TZorvPageDocument::SetClipArea(const QRectF &Value)
{
    XmlSetAttrStr(Root(), "clipArea", PageRectToStr(Value));
}

quint32 TZorvPageDocument::BackgroundColor() const
{
    pugi::xml_node param = XmlFindChild(Root(), "param");
    if (!XmlHasChild(param, "backgroundColor"))
        return 0;
    const QString text = XmlGetChildStr(param, "backgroundColor");
    // Two parses with different fallbacks tell a real 0 from bad text: "0" gives 0 and 0, while
    // "abc" gives 0 and 1 and raises the error.
    const qint64 a = StrToInt64Def(text, 0), b = StrToInt64Def(text, 1);
    if (a != b)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    // Keeps the low 32 bits, so a signed -16777216 becomes 0xFF000000, opaque black. The top byte
    // is alpha.
    const quint32 color = quint32(quint64(a) & 0xFFFFFFFFu);
    // A translucent page background is treated as none.
    return (color >> 24) == 0xFF ? color : 0;
}

void TZorvPageDocument::SetBackgroundColor(quint32 Value)
{
    pugi::xml_node param = ParamData();
    // 0 stands for no background and is stored as no element, which BackgroundColor reads back as
    // 0.
    if (Value != 0)
        XmlSetChildStr(param, "backgroundColor", ColorToXmlStr(Value));
    else
        XmlRemoveNode(param.child("backgroundColor"));
}

qint32 TZorvPageDocument::FontSize() const
{
    pugi::xml_node param = XmlFindChild(Root(), "param");
    // No element means 0, the platform's default size; the 14 below is for an element that gives
    // no number.
    if (!XmlHasChild(param, "fontSize"))
        return 0;
    return XmlGetChildInt(param, "fontSize", 14);
}

// Stores Value as given but also pushes the resulting size into the text sets that follow the
// default. A 0 on an MtMobile page stays 0 in param while those text sets get 14; on a platform
// other than MtMobile and MtPad they get 12.
void TZorvPageDocument::SetFontSize(qint32 Value)
{
    XmlSetChildInt(ParamData(), "fontSize", Value);
    qint32 effective = Value;
    if (effective == 0) {
        const TZorvPlatform platform = ZorvPlatform();
        effective = (platform == MtMobile || platform == MtPad) ? 14 : 12;
    }
    ForEachDescendant(Root(), "textSet", [&](pugi::xml_node ts) {
        // A text set without the flag counts as following the default; one with its own size is
        // left alone.
        if (XmlGetAttrBool(ts, "useDefaultTextSize", true))
            XmlSetAttrInt(ts, "textSize", effective);
    });
}

QString TZorvPageDocument::FontFamily() const
{
    return URLDecodeSafe(XmlGetChildStr(XmlFindChild(Root(), "param"), "fontFamily"));
}

void TZorvPageDocument::SetFontFamily(const QString &Value)
{
    const QString encoded = URLEncodeSafe(Value);
    XmlSetChildStr(ParamData(), "fontFamily", encoded);
    // Unlike the size, the family has no opt-out: it goes to each font directly below every text
    // set.
    ForEachDescendant(Root(), "textSet", [&](pugi::xml_node ts) {
        for (pugi::xml_node font = ts.child("font"); font; font = font.next_sibling("font"))
            XmlSetAttrStr(font, "family", encoded);
    });
}

QString TZorvPageDocument::Remark() const
{
    return URLDecodeSafe(XmlGetChildStr(XmlFindChild(Root(), "param"), "remark"));
}

void TZorvPageDocument::SetRemark(const QString &Value)
{
    XmlSetChildStr(ParamData(), "remark", URLEncodeSafe(Value));
}

// nullopt means there is no guideLines element; an empty list means it is there without lines.
std::optional<QList<TGuideLineValue>> TZorvPageDocument::GuideLineValueList() const
{
    pugi::xml_node lines = XmlFindChild(XmlFindChild(Root(), "param"), "guideLines");
    if (!lines)
        return std::nullopt;
    QList<TGuideLineValue> out;
    for (pugi::xml_node g = lines.child("guideLine"); g; g = g.next_sibling("guideLine")) {
        TGuideLineValue v;
        v.IsLocked = XmlGetAttrBool(g, "isLocked", false);
        v.IsHori = XmlGetAttrBool(g, "isHori", true);
        v.Value = XmlGetAttrFloat(g, "value", 0);
        out.append(v);
    }
    return out;
}

void TZorvPageDocument::SetGuideLineValueList(const QList<TGuideLineValue> &Value)
{
    pugi::xml_node param = ParamData();
    pugi::xml_node lines = XmlFindChild(param, "guideLines");
    if (!lines)
        lines = param.append_child("guideLines");
    // The list is written anew each time; an empty Value leaves an empty element, which reads back
    // as an empty list, not nullopt.
    XmlClearNode(lines);
    for (const TGuideLineValue &v : Value) {
        pugi::xml_node g = lines.append_child("guideLine");
        XmlSetAttrBool(g, "isLocked", v.IsLocked);
        XmlSetAttrBool(g, "isHori", v.IsHori);
        XmlSetAttrFloat(g, "value", v.Value);
    }
}

qint32 TZorvPageDocument::ComponentCount() const
{
    return XmlGetAttrInt(GetControlsData(), "controlCount", 0);
}

void TZorvPageDocument::SetComponentCount(qint32 Value)
{
    if (pugi::xml_node controls = GetControlsData())
        XmlSetAttrInt(controls, "controlCount", Value);
}

// Counts direct children only, so nested controls are left out, and takes no account of the stored
// controlCount.
int TZorvPageDocument::ComsCoumt() const
{
    int n = 0;
    for (pugi::xml_node c = GetControlsData().child("control"); c; c = c.next_sibling("control"))
        ++n;
    return n;
}

QStringList TZorvPageDocument::GetAllRefMasterID() const
{
    QStringList ids;
    QSet<QString> seen;
    ForEachDescendant(GetControlsData(), "control", [&](pugi::xml_node c) {
        // Only the Master type counts here, while GetMasterReference takes a masterID from any
        // control.
        if (XmlGetAttrStr(c, "controlTypeID") != QLatin1String("Master"))
            return;
        const QString id = XmlGetAttrStr(c, "masterID");
        if (id.trimmed().isEmpty() || seen.contains(id))
            return;
        seen.insert(id);
        ids.append(id);
    });
    return ids;
}

QHash<QString, int> TZorvPageDocument::GetMasterReference() const
{
    QHash<QString, int> refs;
    ForEachDescendant(GetControlsData(), "control", [&](pugi::xml_node c) {
        // A blank ID names no master; counting it would make every later
        // refresh of the page's master references fail.
        const QString id = XmlGetAttrStr(c, "masterID");
        if (!id.trimmed().isEmpty())
            ++refs[id];
    });
    return refs;
}

QRect TZorvPageDocument::GetValidRectWithXML() const
{
    pugi::xml_node controls = GetControlsData();
    if (!controls)
        return QRect();
    // Starts at 0, so the origin is always inside. The sums run in 64 bits because x + w can pass
    // the int range, as with 2000000000 twice.
    qint64 left = 0, top = 0, right = 0, bottom = 0;
    for (pugi::xml_node c = controls.child("control"); c; c = c.next_sibling("control")) {
        const qint64 x = XmlGetAttrInt(c, "x", 0), y = XmlGetAttrInt(c, "y", 0);
        qint64 w = XmlGetAttrInt(c, "w", 0), h = XmlGetAttrInt(c, "h", 0);
        if (w == 0)
            w = XmlGetAttrInt(c, "measuredW", 0);
        if (h == 0)
            h = XmlGetAttrInt(c, "measuredH", 0);
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + w);
        bottom = std::max(bottom, y + h);
    }
    // Built from a size because QRect's right edge is left + width - 1: a control at -10 that is
    // 50 wide gives left -10, right 40 and width 50.
    return QRect(QPoint(int(left), int(top)), QSize(int(right - left), int(bottom - top)));
}

// ===========================================================================
// TZorvMasterDocument

QString TZorvMasterDocument::GetPageVersion() const { return XmlGetAttrStr(Root(), "version"); }
void TZorvMasterDocument::SetPageVersion(const QString &Value) { XmlSetAttrStr(Root(), "version", Value); }
QString TZorvMasterDocument::GetMinAllowVersion() const { return XmlGetAttrStr(Root(), "minAllowVersion"); }
void TZorvMasterDocument::SetMinAllowVersion(const QString &Value) { XmlSetAttrStr(Root(), "minAllowVersion", Value); }
QString TZorvMasterDocument::GetID() const { return XmlGetAttrStr(Root(), "ID"); }
void TZorvMasterDocument::SetID(const QString &Value) { XmlSetAttrStr(Root(), "ID", Value); }

pugi::xml_node TZorvMasterDocument::GetControlsData() const
{
    return XmlFindChild(Root(), "controls");
}

void TZorvMasterDocument::CreateNew()
{
    NoteXmlChange();
    FXmlDocument.reset();
    FSource.clear();
    FXmlDocument.append_child("master").append_child("controls").append_child("control");
}

void TZorvMasterDocument::LoadFromStream(QIODevice *AStream)
{
    LoadFromData(ReadWhole(AStream));
}

void TZorvMasterDocument::SaveToStream(QIODevice *AStream) const
{
    // Checked here as well because seek comes before WriteTo's own check.
    CheckTrue(AStream != nullptr);
    AStream->seek(0);
    WriteTo(FXmlDocument, AStream);
}

void TZorvMasterDocument::TraversalAllLink(const TZorvLinkProc &AProc) const
{
    TraverseLinks(GetControlsData(), AProc);
}

// Finds the master's first control, adding controls and control where they are missing. Null only
// when the document has no root.
pugi::xml_node TZorvMasterDocument::MasterCtrlData()
{
    pugi::xml_node root = Root();
    if (!root)
        return pugi::xml_node();
    pugi::xml_node controls = XmlFindChild(root, "controls");
    if (!controls)
        controls = root.append_child("controls");
    pugi::xml_node control = XmlFindChild(controls, "control");
    if (!control)
        control = controls.append_child("control");
    return control;
}

void TZorvMasterDocument::LoadFromXml(const QString &AXmlStr)
{
    pugi::xml_document source;
    QString error;
    // Raised before anything is touched; a text without a root element is refused too.
    if (!XmlLoadFromBytes(source, AXmlStr.toUtf8(), &error) || !source.document_element())
        throw EHalvikError(QStringLiteral("The master XML is not valid: %1").arg(error));
    // Needed first, because the copy overwrites nodes a kept revision may share. FSource stays,
    // since the rest of the tree may still point into it.
    NoteXmlChange();
    XmlCopyNode(MasterCtrlData(), source.document_element());
}
