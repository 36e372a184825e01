/*
 * Turns documents and their component records into XML and back. The factory keeps one strategy
 * object per document type and per record type. The stream methods parse or print the XML text and
 * pass its root element to the DoLoadFromXml or DoSaveToXml of the document's strategy. From there
 * the tree of records is walked by ReadComData and WriteComData, which go back to the factory for
 * each record, so normal and master records can be nested in one document. Named values pass
 * through the property map in both directions, so a change to how one side writes a value needs
 * the same change on the side that reads it.
 */
#include "UZorvComDocStrategy.h"

#include "UComDefaultData.h"
#include "UComPropMap.h"
#include "UZorvPageDocument.h"

#include <foundation/HalvikError.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <QIODevice>
#include <QRegularExpression>

#include <cmath>
#include <sstream>

namespace {

QString Str(const char *s) { return QString::fromUtf8(s); }
QByteArray Utf8(const QString &s) { return s.toUtf8(); }

// A missing attribute gives an empty string, because pugixml returns an empty handle whose value
// is "". The loaders below rely on this and let their text conversions supply the default.
QString AttrStr(pugi::xml_node node, const char *name)
{
    return Str(node.attribute(name).value());
}

// An attribute that is already there is overwritten, so setting a name twice still leaves one
// attribute. pugixml copies the text, so the temporary UTF-8 buffer may go at the end of the
// statement.
void SetAttr(pugi::xml_node node, const char *name, const QString &value)
{
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        a = node.append_attribute(name);
    a.set_value(Utf8(value).constData());
}

// Reusing the first child of that name lets several mapped values share one element, for example
// two attributes with the same parent. Callers that need a new element each time use append_child
// instead.
pugi::xml_node ChildOrAdd(pugi::xml_node node, const QString &name)
{
    const QByteArray n = Utf8(name);
    pugi::xml_node c = node.child(n.constData());
    if (!c)
        c = node.append_child(n.constData());
    return c;
}

void SetText(pugi::xml_node node, const QString &text)
{
    node.text().set(Utf8(text).constData());
}

void EmptyNode(pugi::xml_node node)
{
    node.remove_attributes();
    XmlRemoveChildren(node);
}

// nearbyint follows the current rounding mode, which by default takes halves to the even
// neighbour: 2.5 becomes 2 and 3.5 becomes 4. The float is widened to double without loss first,
// so the result is not shifted by the conversion.
qint32 RoundHalfEven(float v)
{
    return qint32(std::nearbyint(double(v)));
}

// Names that are not XML names cannot become elements; such values go into a
// "property" element that names them instead.
bool IsXmlName(const QString &name)
{
    // The rule is narrower than XML itself: ASCII letters, digits, "_", "." and "-", with no
    // digit, dot or dash in front. "line-height" passes and "2x" does not. Names starting with
    // "xml" in any letter case are reserved by the XML standard and are refused too.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]*$"));
    return re.match(name).hasMatch() && !name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive);
}

const char kGenericProperty[] = "property";

// Converts the text of a mapped property to the kind the map gives it. Text that cannot be
// converted becomes 0 or false and does not stop the load. An object kind has no text form and
// ends in the error after the switch.
QVariant ParseByKind(const QString &text, TZorvTypeKind kind)
{
    switch (kind) {
    case mtkString:
    case mtkEnumeration:
    case mtkSet: return text;
    case mtkInteger: return QVariant::fromValue<int>(StrToIntDef(text, 0));
    case mtkInt64: return QVariant::fromValue<qlonglong>(StrToInt64Def(text, 0));
    case mtkBoolean: return StrToBoolDef(text, false);
    case mtkFloat: return StrToDoubleDefInv(text, 0);
    case mtkObject: break;
    }
    RaiseUnknownError();
}

// The kind of a value written without a map entry is taken from the type's
// default of the same name, so that it reads back as it was.
QVariant ParseLikeDefault(const QString &text, const QVariant &def)
{
    switch (def.typeId()) {
    case QMetaType::Bool: return StrToBoolDef(text, false);
    case QMetaType::Int:
    case QMetaType::LongLong: {
        // Marks a failed conversion. With 0 as the default, unreadable text could not be told from
        // a real 0.
        const qint64 sentinel = std::numeric_limits<qint64>::min();
        const qint64 n = StrToInt64Def(text, sentinel);
        // The value stays an int if the default is an int and the number fits, and otherwise
        // becomes a 64-bit value. With an int default, "12" gives int 12, "5000000000" gives a
        // qlonglong, and "1.5" is no integer and falls through to the double below.
        if (n != sentinel)
            return def.typeId() == QMetaType::Int && n >= INT_MIN && n <= INT_MAX ? QVariant::fromValue<int>(int(n))
                                                                                  : QVariant::fromValue<qlonglong>(n);
        return StrToDoubleDefInv(text, 0);
    }
    case QMetaType::Double:
    case QMetaType::Float: return StrToDoubleDefInv(text, 0);
    default: return text;
    }
}

QString ChildText(pugi::xml_node node, const char *name)
{
    return Str(node.child(name).text().get());
}

// If the size cannot be parsed the result is 0 by 0, so one bad attribute does not stop the whole
// document from loading.
QSize TextToSize(const QString &text)
{
    try {
        const auto [w, h] = StrToSize(text);
        return QSize(w, h);
    } catch (const std::exception &) {
        return QSize(0, 0);
    }
}

// Writes the four edges, not width and height: a rectangle at 10,20 that is 30 wide and 40 high is
// stored with the edges 10, 20, 40 and 60. TextToRectF expects this same order.
QString RectFToText(const QRectF &r)
{
    return QStringLiteral("(%1,%2,%3,%4)")
        .arg(FloatToStrInv(r.left()), FloatToStrInv(r.top()), FloatToStrInv(r.right()), FloatToStrInv(r.bottom()));
}

// "(left,top,right,bottom)"; anything else is the empty rectangle.
QRectF TextToRectF(const QString &text)
{
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1Char('(')) || !t.endsWith(QLatin1Char(')')))
        return QRectF();
    // A lone "(" does not pass the test above, and "()" gives one empty part, so the count of four
    // also catches empty brackets.
    const QStringList parts = t.mid(1, t.size() - 2).split(QLatin1Char(','));
    if (parts.size() != 4)
        return QRectF();
    double v[4];
    for (int i = 0; i < 4; ++i) {
        const auto f = TryStrToDoubleInv(parts[i]);
        if (!f)
            return QRectF();
        v[i] = *f;
    }
    // Built from two corner points, so the width comes out as right minus left. This undoes what
    // RectFToText wrote.
    return QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3]));
}

// load_buffer makes its own copy of the bytes, so the returned document does not depend on the
// caller's buffer. Empty input has no document element, which pugixml reports as an error, so it
// raises here as well. Callers can therefore count on a root element.
pugi::xml_document ParseOrRaise(const QByteArray &bytes)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result r = doc.load_buffer(bytes.constData(), size_t(bytes.size()));
    if (!r)
        throw EZvException(QStringLiteral("XML parse error: %1 at offset %2")
                               .arg(QString::fromUtf8(r.description()))
                               .arg(qint64(r.offset)));
    return doc;
}

// Prints the node with its whole subtree but no XML declaration, since pugixml adds one only when
// a document is saved.
QString SaveToText(const pugi::xml_node &node, unsigned flags)
{
    std::ostringstream os;
    node.print(os, "  ", flags);
    return QString::fromStdString(os.str());
}

} // namespace

// ---------------------------------------------------------------- special properties

ISpecialProperty &TSpecialProperty::Instance()
{
    static TSpecialProperty instance;
    return instance;
}

// ---------------------------------------------------------------- factory

namespace {

// The creator lives in a function-local static, so it exists at the first call even when that call
// comes from another file's static initialiser. Until something else is registered it makes the
// XML factory.
TDocumentStrategyFactory::TFactoryCreator &RegisteredCreator()
{
    static TDocumentStrategyFactory::TFactoryCreator creator = [] {
        return std::unique_ptr<TDocumentStrategyFactory>(new TDocumentXmlStrategyFactory);
    };
    return creator;
}

} // namespace

// Has an effect only before the first call of Instance(), which runs the creator once and keeps
// its result for the rest of the program.
void TDocumentStrategyFactory::RegisterStrategyFactoryClass(TFactoryCreator creator)
{
    RegisteredCreator() = std::move(creator);
}

TDocumentStrategyFactory &TDocumentStrategyFactory::Instance()
{
    static std::unique_ptr<TDocumentStrategyFactory> instance = RegisteredCreator()();
    return *instance;
}

// Strategies are made on first request and then shared. The returned reference stays valid when
// the hash grows, because the hash holds shared pointers and the object itself does not move.
IDocumentSaveStrategy &TDocumentXmlStrategyFactory::GetDocumentStrategy(TComDocumentType documentType)
{
    // Held across both look-up and insertion, so two threads asking for the same type at once
    // cannot each create a strategy and replace the other's.
    QMutexLocker lock(&FLock);
    auto it = FDocStrategies.find(int(documentType));
    if (it != FDocStrategies.end())
        return **it;
    std::shared_ptr<IDocumentSaveStrategy> s;
    switch (documentType) {
    case cdtNormalDoc: s = std::make_shared<TPageDocumentStrategy>(); break;
    case cdtMasterDoc: s = std::make_shared<TMasterDocumentStrategy>(); break;
    // Raised before the insertion, so an unsupported type leaves no empty entry that a later
    // look-up would dereference.
    default: throw EZvException(QStringLiteral("DocumentType parameter error."));
    }
    FDocStrategies.insert(int(documentType), s);
    return *s;
}

// Works like GetDocumentStrategy, with its own hash and under the same lock. The two hashes are
// separate because the numbers of the two enumerations may coincide.
IComSaveStrategy &TDocumentXmlStrategyFactory::GetComSaveStrategy(TComDataType comType)
{
    QMutexLocker lock(&FLock);
    auto it = FComStrategies.find(int(comType));
    if (it != FComStrategies.end())
        return **it;
    std::shared_ptr<IComSaveStrategy> s;
    switch (comType) {
    case cdtNormal: s = std::make_shared<TComDataStrategy>(); break;
    case cdtMaster: s = std::make_shared<TComMasterDataStategy>(); break;
    default: throw EZvException(QStringLiteral("ComType parameter error."));
    }
    FComStrategies.insert(int(comType), s);
    return *s;
}

// ---------------------------------------------------------------- documents

void TAbstractDocumentStrategy::LoadFormStream(TAbstractDocument &document, QIODevice &stream)
{
    // Reads from the beginning wherever the device stood before. The root element is then taken by
    // position; its name is not compared with the one SaveToStream writes.
    stream.seek(0);
    const pugi::xml_document doc = ParseOrRaise(stream.readAll());
    DoLoadFromXml(document, doc.document_element());
}

void TAbstractDocumentStrategy::SaveToStream(TAbstractDocument &document, QIODevice &stream, TComSaveMode saveMode)
{
    pugi::xml_document doc;
    // The declaration is put into the tree by hand. pugixml sees it when saving and does not add
    // one of its own, and its encoding must agree with the encoding_utf8 passed to save.
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("zizaze");
    DoSaveToXml(document, root, saveMode);
    // The text is completed in memory before the stream is touched, so an exception while the
    // records are written leaves the stream as it was.
    std::ostringstream os;
    doc.save(os, "  ", XmlIndentFormat(doc), pugi::encoding_utf8);
    stream.seek(0);
    const std::string text = os.str();
    stream.write(text.data(), qint64(text.size()));
}

// Reads the child elements of the root as records, whatever the root is called, and does not add
// them to the document's tree. The result is all or nothing: if the third of three records fails,
// the list comes back empty, not with two entries.
QList<TZorvComData *> TAbstractDocumentStrategy::ParseComXmlStr(TAbstractDocument &document, const QString &xmlStr)
{
    QList<TZorvComData *> result;
    try {
        const pugi::xml_document doc = ParseOrRaise(xmlStr.toUtf8());
        for (pugi::xml_node e : doc.document_element().children()) {
            if (e.type() != pugi::node_element)
                continue;
            result.append(TComDataStrategy::ReadComData(document, e));
        }
    } catch (...) {
        // The records made so far stay as the document's garbage.
        result.clear();
    }
    return result;
}

void TAbstractDocumentStrategy::LoadControls(TAbstractDocument &document, pugi::xml_node controls)
{
    // Comments and stray text between the records are also child nodes, and are passed over here.
    // The order of the elements becomes the order in the root's item list.
    for (pugi::xml_node e : controls.children()) {
        if (e.type() != pugi::node_element)
            continue;
        document.Root()->Items().Add(TComDataStrategy::ReadComData(document, e));
    }
}

void TAbstractDocumentStrategy::SaveControls(TAbstractDocument &document, pugi::xml_node controls, TComSaveMode saveMode)
{
    // The root record gets no element of its own; its direct children are written here. Deeper
    // levels follow from WriteComData, which puts them under "groupChildren".
    for (TZorvComData *child : document.Root()->Items())
        TComDataStrategy::WriteComData(*child, controls.append_child("control"), saveMode);
}

void TMasterDocumentStrategy::DoSaveToXml(TAbstractDocument &document, pugi::xml_node root, TComSaveMode saveMode)
{
    EmptyNode(root);
    SetAttr(root, "ID", document.ID);
    SetAttr(root, "version", document.Version);
    SetAttr(root, "minAllowVersion", document.MinAllowVersion);
    SaveControls(document, root.append_child("controls"), saveMode);
}

void TMasterDocumentStrategy::DoLoadFromXml(TAbstractDocument &document, pugi::xml_node root)
{
    document.ID = AttrStr(root, "ID");
    document.Version = AttrStr(root, "version");
    document.MinAllowVersion = AttrStr(root, "minAllowVersion");
    if (pugi::xml_node controls = root.child("controls"))
        LoadControls(document, controls);
}

void TPageDocumentStrategy::DoSaveToXml(TAbstractDocument &document, pugi::xml_node root, TComSaveMode saveMode)
{
    EmptyNode(root);
    SetAttr(root, "ID", document.ID);
    SetAttr(root, "version", document.Version);
    SetAttr(root, "minAllowVersion", document.MinAllowVersion);
    // A document that is not a TPageDocument is still written, with the identity attributes and
    // the records but without the page attributes and the "param" element.
    auto *page = dynamic_cast<TPageDocument *>(&document);
    if (page) {
        // Enumerations are stored by name, so the XML does not depend on their numeric values.
        // Renaming an enumerator, however, changes what is written and what can be read.
        SetAttr(root, "platform", EnumToName(page->ZorvPlatform));
        SetAttr(root, "pageSize", SizeToStr(page->PageSize.width(), page->PageSize.height()));
        SetAttr(root, "defaultPageSize", SizeToStr(page->DefaultPageSize.width(), page->DefaultPageSize.height()));
        SetAttr(root, "mobilePageScale", FloatToStrInv(page->MobilePageScale));
        SetAttr(root, "screenOrientation", EnumToName(page->ScreenOrientation));
        SetAttr(root, "clipArea", RectFToText(page->ClipArea));
    }
    pugi::xml_node controls = root.append_child("controls");
    // The count comes from the document's own ComponentCount field and is not worked out from the
    // elements below. The loader restores it from this attribute in the same way.
    if (page)
        SetAttr(controls, "controlCount", QString::number(page->ComponentCount));
    SaveControls(document, controls, saveMode);
    if (!page)
        return;
    pugi::xml_node param = root.append_child("param");
    // Values equal to what the loader uses for a missing element, 0 or empty text, are left out. A
    // background colour of 0 leaves no element and reads back as 0.
    if (page->BackgroundColor != 0)
        SetText(param.append_child("backgroundColor"), ColorToXmlStr(page->BackgroundColor));
    if (!page->FontFamily.isEmpty())
        SetText(param.append_child("fontFamily"), page->FontFamily);
    if (page->FontSize != 0)
        SetText(param.append_child("fontSize"), QString::number(page->FontSize));
    // The remark is URL-encoded here and decoded in DoLoadFromXml. The two must stay paired, or
    // the text comes back changed.
    if (!page->Remark.isEmpty())
        SetText(param.append_child("remark"), URLEncodeSafe(page->Remark));
    // Unlike the values above, both visibility flags are written even when false: the loader
    // leaves the page's flag as it is when the element is missing, so a missing element does not
    // mean false.
    SetAttr(param.append_child("ruler"), "visible", BoolToStr(page->DisplayRuler));
    pugi::xml_node guides = param.append_child("guideLines");
    SetAttr(guides, "visible", BoolToStr(page->DisplayGuideLine));
    for (const TGuideLineValue &g : page->GuideLineValueList()) {
        pugi::xml_node e = guides.append_child("guideLine");
        SetAttr(e, "isHori", BoolToStr(g.IsHori));
        SetAttr(e, "isLocked", BoolToStr(g.IsLocked));
        SetAttr(e, "value", FloatToStrInv(g.Value));
    }
}

void TPageDocumentStrategy::DoLoadFromXml(TAbstractDocument &document, pugi::xml_node root)
{
    document.ID = AttrStr(root, "ID");
    document.Version = AttrStr(root, "version");
    document.MinAllowVersion = AttrStr(root, "minAllowVersion");
    auto *page = dynamic_cast<TPageDocument *>(&document);
    if (page) {
        page->ZorvPlatform = EnumFromName<TZorvPlatform>(AttrStr(root, "platform"));
        page->ScreenOrientation = EnumFromName<TZorvScreenOrientation>(AttrStr(root, "screenOrientation"));
        page->PageSize = TextToSize(AttrStr(root, "pageSize"));
        page->DefaultPageSize = TextToSize(AttrStr(root, "defaultPageSize"));
        page->MobilePageScale = StrToSingleDefInv(AttrStr(root, "mobilePageScale"), 0);
        page->ClipArea = TextToRectF(AttrStr(root, "clipArea"));
    }
    if (pugi::xml_node controls = root.child("controls")) {
        if (page)
            page->ComponentCount = StrToIntDef(AttrStr(controls, "controlCount"), 0);
        LoadControls(document, controls);
    }
    pugi::xml_node param = root.child("param");
    // Without "param" the page keeps the colour, font, remark and guide settings it had. If
    // "param" is there but one of its text elements is missing, that value is reset to 0 or empty.
    if (!page || !param)
        return;
    page->BackgroundColor = XmlStrToColorDef(ChildText(param, "backgroundColor"), 0);
    page->FontFamily = ChildText(param, "fontFamily");
    page->FontSize = StrToIntDef(ChildText(param, "fontSize"), 0);
    page->Remark = URLDecodeSafe(ChildText(param, "remark"));
    if (pugi::xml_node ruler = param.child("ruler"))
        page->DisplayRuler = StrToBoolDef(AttrStr(ruler, "visible"), false);
    if (pugi::xml_node guides = param.child("guideLines")) {
        page->DisplayGuideLine = StrToBoolDef(AttrStr(guides, "visible"), false);
        // The lines are collected first and handed over in one call. A "guideLines" element
        // without children passes on an empty list, while a missing one leaves the page's list
        // alone.
        QList<TGuideLineValue> list;
        for (pugi::xml_node e : guides.children()) {
            if (e.type() != pugi::node_element)
                continue;
            TGuideLineValue g;
            g.IsHori = StrToBoolDef(AttrStr(e, "isHori"), false);
            g.Value = StrToSingleDefInv(AttrStr(e, "value"), 0);
            g.IsLocked = StrToBoolDef(AttrStr(e, "isLocked"), false);
            list << g;
        }
        page->SetGuideLineValueList(list);
    }
}

// ---------------------------------------------------------------- component records

TZorvComData *TComDataStrategy::ReadComData(TAbstractDocument &document, pugi::xml_node node)
{
    const QString typeID = AttrStr(node, "controlTypeID");
    // The record has to exist first, since it is the record that knows its ComDataType and so
    // decides which strategy reads the rest of the element.
    TZorvComData *data = document.CreateComData(typeID);
    // The cast to a reference throws std::bad_cast if a registered factory returns a strategy that
    // does not derive from TComDataStrategy. The same holds in WriteComData.
    auto &strategy = dynamic_cast<TComDataStrategy &>(
        TDocumentStrategyFactory::Instance().GetComSaveStrategy(data->ComDataType()));
    strategy.DoLoadFromXml(*data, node);
    return data;
}

void TComDataStrategy::WriteComData(const TZorvComData &comData, pugi::xml_node node, TComSaveMode saveMode)
{
    auto &strategy = dynamic_cast<TComDataStrategy &>(
        TDocumentStrategyFactory::Instance().GetComSaveStrategy(comData.ComDataType()));
    strategy.DoSaveToXml(comData, node, saveMode);
}

// Uses this strategy for the outermost record and does not ask the factory, so the caller has to
// pick the strategy that fits the record; nested records do go through the factory. The result is
// a single "control" element, while ParseComXmlStr reads the children of a root, so it needs an
// enclosing element before it can be read there.
QString TComDataStrategy::WriteToString(const TZorvComData &comData, TComSaveMode saveMode)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("control");
    DoSaveToXml(comData, root, saveMode);
    return SaveToText(root, XmlIndentFormat(root));
}

// Writes in three steps: fixed attributes, then the values and objects by name, then the nested
// records. Subclasses add to the node after this method, because it begins by emptying it.
void TComDataStrategy::DoSaveToXml(const TZorvComData &comData, pugi::xml_node node, TComSaveMode saveMode)
{
    EmptyNode(node);
    SetAttr(node, "controlID", comData.ID);
    SetAttr(node, "controlTypeID", comData.TypeID());
    // Position and size are stored as whole numbers, since the loader reads them with an integer
    // conversion. An X of 10.5 is written as 10, and 11.5 as 12.
    SetAttr(node, "X", QString::number(RoundHalfEven(comData.X)));
    SetAttr(node, "Y", QString::number(RoundHalfEven(comData.Y)));
    SetAttr(node, "W", QString::number(RoundHalfEven(comData.W)));
    SetAttr(node, "H", QString::number(RoundHalfEven(comData.H)));
    SetAttr(node, "measureW", QString::number(comData.MeasureSize.width()));
    SetAttr(node, "measureH", QString::number(comData.MeasureSize.height()));
    SetAttr(node, "zOrder", QString::number(comData.ZOrder));
    SetAttr(node, "locked", BoolToStr(comData.Locked));
    SetAttr(node, "sizeLocked", BoolToStr(comData.SizeLocked));

    const auto &bag = comData.VariantMap();
    for (auto it = bag.cbegin(); it != bag.cend(); ++it) {
        // A null result means the map does not list the value, and it is then written under its
        // own name. Listed properties that are not basic are skipped here; the objects follow in
        // the next loop.
        const TPropMember *m = ComPropMap::FindPropMember(it.key());
        if (m && m->PropType != pdtBasic)
            continue;
        // When only differences are saved, a value equal to the type's default is left out.
        // Loading does not put it back, but relies on the new record already holding its defaults.
        if (saveMode == csmSaveDiffParts && ComDefaultData().IsEqualValue(comData.TypeID(), it.key(), it.value()))
            continue;
        QString text = HalvikVariant::ToString(it.value());
        if (m && m->IsUrlEncode)
            text = URLEncodeSafe(text);
        // Empty text leaves no element, and the loader in turn ignores empty text.
        if (text.isEmpty())
            continue;
        if (!m) {
            if (IsXmlName(it.key())) {
                SetText(ChildOrAdd(node, it.key()), text);
            } else {
                // Appended, not looked up, because these elements share one name and each value
                // needs its own. The key "2x" becomes a "property" element whose name attribute is
                // "2x".
                pugi::xml_node p = node.append_child(kGenericProperty);
                SetAttr(p, "name", it.key());
                SetText(p, text);
            }
        } else if (m->IsAttr) {
            // The attribute sits on the parent element, which may already exist because another
            // attribute of the same parent was written before.
            SetAttr(ChildOrAdd(node, m->ParentNodeName), Utf8(m->NodeName).constData(), text);
        } else {
            SetText(ChildOrAdd(node, m->NodeName), text);
        }
    }

    const auto &objects = comData.Objects();
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        const TPropMember *m = ComPropMap::FindPropMember(it.key());
        const QString nodeName = m ? m->NodeName : it.key();
        if (m && m->PropType != pdtObject)
            continue;
        // The "property" form exists for text values only, so an object whose name cannot be an
        // element name is passed over.
        if (!IsXmlName(nodeName))
            continue;
        TSpecialProperty::Instance().ObjectToXml(it.key(), it.value(), ChildOrAdd(node, nodeName));
    }

    if (comData.Items().Count() > 0) {
        pugi::xml_node group = ChildOrAdd(node, QStringLiteral("groupChildren"));
        // A value stored under the key "groupChildren" may already have made this element.
        // Clearing it makes sure that it holds nothing but "control" elements.
        XmlRemoveChildren(group);
        for (TZorvComData *child : comData.Items())
            WriteComData(*child, group.append_child("control"), saveMode);
    }
}

// Fills the record from the element: fixed attributes first, then the child elements through the
// property map, then the nested records. Missing attributes become 0, false or empty, while
// missing child elements leave the record's present values as they are.
void TComDataStrategy::DoLoadFromXml(TZorvComData &comData, pugi::xml_node node)
{
    comData.ID = AttrStr(node, "controlID");
    comData.SetTypeID(AttrStr(node, "controlTypeID"));
    comData.X = float(StrToIntDef(AttrStr(node, "X"), 0));
    comData.Y = float(StrToIntDef(AttrStr(node, "Y"), 0));
    comData.W = float(StrToIntDef(AttrStr(node, "W"), 0));
    comData.H = float(StrToIntDef(AttrStr(node, "H"), 0));
    comData.MeasureSize = QSize(StrToIntDef(AttrStr(node, "measureW"), 0), StrToIntDef(AttrStr(node, "measureH"), 0));
    comData.ZOrder = StrToIntDef(AttrStr(node, "zOrder"), 0);
    comData.Locked = StrToBoolDef(AttrStr(node, "locked"), false);
    comData.SizeLocked = StrToBoolDef(AttrStr(node, "sizeLocked"), false);

    // Shared by attribute and text values. Empty text keeps what the record already holds.
    // Decoding comes before the conversion, in the reverse order of saving, and the value is
    // stored under its property name, which may differ from the element name.
    auto store = [&comData](const TPropMember &m, QString text) {
        if (text.isEmpty())
            return;
        if (m.IsUrlEncode)
            text = URLDecodeSafe(text);
        comData.SetValue(m.PropName, ParseByKind(text, m.TypeKind));
    };

    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const QString name = Str(child.name());
        // Nested records are read after this loop, when the values of the parent are complete.
        if (name == QLatin1String("groupChildren"))
            continue;
        // One element can carry several mapped attributes and a mapped text at once, so the
        // attributes are tried first and the element itself after them. Attributes the map does
        // not know are ignored.
        for (pugi::xml_attribute a : child.attributes()) {
            const TPropMember m = ComPropMap::GetPropMemberByNode(name, Str(a.name()));
            if (!m.PropName.isEmpty())
                store(m, Str(a.value()));
        }
        const TPropMember m = ComPropMap::GetPropMemberByNode(name);
        if (!m.PropName.isEmpty()) {
            if (m.PropType == pdtBasic) {
                store(m, Str(child.text().get()));
            } else if (QObject *o = TSpecialProperty::Instance().XmlToObject(m.PropName, child)) {
                comData.SetObjectValue(m.PropName, o);
            }
            continue;
        }
        // A value written under its own name: read back in the kind of the
        // type's default; anything else stays ignored.
        QString propName = name;
        if (name == QLatin1String(kGenericProperty) && child.attribute("name"))
            propName = AttrStr(child, "name");
        // The map lists this property, but under another element or attribute. It is read from its
        // mapped place only, so an element that happens to bear its name cannot overwrite it.
        if (ComPropMap::FindPropMember(propName))
            continue;
        const QString text = Str(child.text().get());
        if (text.isEmpty())
            continue;
        // A value the record already holds decides the kind: if it is an int, "12" is stored as
        // int 12. Without such a value, a "property" element is stored as plain text.
        if (comData.Contains(propName))
            comData.SetValue(propName, ParseLikeDefault(text, comData.GetValue(propName)));
        else if (name == QLatin1String(kGenericProperty))
            comData.SetValue(propName, text);
    }

    if (pugi::xml_node group = node.child("groupChildren")) {
        for (pugi::xml_node e : group.children()) {
            if (e.type() != pugi::node_element)
                continue;
            // The recursion reads the child with its own descendants before it is added. The child
            // is made in the parent's document, so the parent must already belong to one.
            TZorvComData *child = ReadComData(*comData.Document(), e);
            comData.Items().Add(child);
        }
    }
}

void TComMasterDataStategy::DoSaveToXml(const TZorvComData &comData, pugi::xml_node node, TComSaveMode saveMode)
{
    // Comes first because the base method empties the node and would remove a masterID set before
    // it.
    TComDataStrategy::DoSaveToXml(comData, node, saveMode);
    if (auto *master = dynamic_cast<const TZorvMasterComData *>(&comData))
        SetAttr(node, "masterID", master->MasterID);
}

void TComMasterDataStategy::DoLoadFromXml(TZorvComData &comData, pugi::xml_node node)
{
    TComDataStrategy::DoLoadFromXml(comData, node);
    if (auto *master = dynamic_cast<TZorvMasterComData *>(&comData))
        master->MasterID = AttrStr(node, "masterID");
}
