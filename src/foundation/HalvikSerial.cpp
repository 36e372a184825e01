/*
 * Converts objects and gadgets described by Qt meta data to a tree of named nodes and back. The
 * constructor builds a map of the root type's members once, and both directions walk that map
 * rather than the file. WriteMembers and ReadMembers send lists and structured members to
 * WriteObject and ReadObject, which recurse, and the rest to WriteValue and ReadValue. The node
 * and scalar calls beneath them belong to the XML or JSON serializer that CreateSerializer picks.
 * While reading, an empty optional means that the member keeps its value; an unsupported type
 * throws.
 */
#include "HalvikSerial.h"

#include "HalvikError.h"
#include "ZvValueForms.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <cmath>
#include <limits>
#include <optional>

namespace {

QMetaEnum EnumOfType(QMetaType type)
{
    const QMetaObject *mo = type.metaObject();
    if (!mo)
        return {};
    // Cuts the type name down to the bare enumerator name: "QFlags<Ns::Kind>" loses 7 characters
    // in front and 1 behind, giving "Ns::Kind", and then the scope, giving "Kind".
    QByteArray name = type.name();
    if (name.startsWith("QFlags<") && name.endsWith('>'))
        name = name.mid(7, name.size() - 8);
    const int colon = name.lastIndexOf("::");
    if (colon >= 0)
        name = name.mid(colon + 2);
    // A name the meta object doesn't know gives an invalid QMetaEnum, which WriteValue and
    // ReadValue test before using it.
    const int index = mo->indexOfEnumerator(name.constData());
    return index >= 0 ? mo->enumerator(index) : QMetaEnum();
}

bool IsEnumType(QMetaType type)
{
    return (type.flags() & QMetaType::IsEnumeration) != 0;
}

bool IsCollection(QMetaType type)
{
    // Text is a sequence of characters to Qt but a scalar to the files.
    if (type.id() == QMetaType::QString || type.id() == QMetaType::QByteArray)
        return false;
    // Both are required because a list member is enumerated when written and filled element by
    // element when read.
    return TElementAddFactory::TypeSupported(type) && TEnumerableFactory::IsTypeSupported(type);
}

bool IsInt32Kind(int id)
{
    switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

/** Whether the value lies in [ALow, AHigh]. */
constexpr bool Within(qint64 AValue, qint64 ALow, qint64 AHigh)
{
    return AValue >= ALow && AValue <= AHigh;
}

// Range check and cast in one: 65535 fits a quint16, 70000 gives no value instead of wrapping to
// 4464. T's whole range must lie within qint64, or the limits passed to Within would be wrong.
template<typename T>
std::optional<QVariant> Fitting(qint64 AValue)
{
    if (!Within(AValue, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()))
        return std::nullopt;
    return QVariant::fromValue(static_cast<T>(AValue));
}

/** The integer as the member's type holds it; none when the type cannot hold it (a number
 *  from a damaged or crafted file): the member then keeps its value. An unsigned member
 *  also takes the signed form of its bits, as the writer writes 32-bit members. */
std::optional<QVariant> IntegerOfType(QMetaType type, qint64 value)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::Long:
        // A long is held to 32 bits even where the platform's long has 64, matching WriteValue,
        // which writes it from its low 32 bits.
        if (!Within(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()))
            return std::nullopt;
        return type.id() == QMetaType::Int ? QVariant::fromValue(static_cast<qint32>(value))
                                           : QVariant::fromValue(static_cast<long>(value));
    case QMetaType::UInt:
    case QMetaType::ULong:
        // The range runs from the lowest qint32 to the highest quint32, so -1 and 4294967295 both
        // give 4294967295. The cast to quint32 comes before the one to ulong; otherwise -1 would
        // fill 64 bits where ulong is that wide.
        if (!Within(value, std::numeric_limits<qint32>::min(), std::numeric_limits<quint32>::max()))
            return std::nullopt;
        return type.id() == QMetaType::UInt ? QVariant::fromValue(static_cast<quint32>(value))
                                            : QVariant::fromValue(static_cast<ulong>(static_cast<quint32>(value)));
    case QMetaType::Short: return Fitting<qint16>(value);
    case QMetaType::UShort: return Fitting<quint16>(value);
    case QMetaType::Char: return Fitting<char>(value);
    case QMetaType::SChar: return Fitting<signed char>(value);
    case QMetaType::UChar: return Fitting<uchar>(value);
    // The cast wraps modulo 2^64, so a negative number gives the upper half of the range: -1
    // becomes the largest quint64.
    case QMetaType::ULongLong: return QVariant::fromValue(static_cast<quint64>(value));
    default: return QVariant::fromValue(value);
    }
}

/** The variant of an enumeration type holding the given ordinal. */
QVariant EnumOfValue(QMetaType type, int value)
{
    QVariant result(type);
    void *data = result.data();
    // Writes the ordinal straight into the variant's storage, so the width must match the
    // enumeration's underlying type: a wider write would run past it, a narrower one would leave
    // bytes unset.
    switch (type.sizeOf()) {
    case 1: *static_cast<qint8 *>(data) = static_cast<qint8>(value); break;
    case 2: *static_cast<qint16 *>(data) = static_cast<qint16>(value); break;
    case 8: *static_cast<qint64 *>(data) = value; break;
    default: *static_cast<qint32 *>(data) = value; break;
    }
    return result;
}

int EnumOrdinal(const QVariant &value)
{
    const QMetaType type = value.metaType();
    const void *data = value.constData();
    // Has to treat the same sizes as EnumOfValue does, or an ordinal would not survive being
    // written and read.
    switch (type.sizeOf()) {
    case 1: return *static_cast<const qint8 *>(data);
    case 2: return *static_cast<const qint16 *>(data);
    case 8: return static_cast<int>(*static_cast<const qint64 *>(data));
    default: return *static_cast<const qint32 *>(data);
    }
}

QString SetToText(const QMetaEnum &meta, int value)
{
    QStringList names;
    for (int i = 0; i < meta.keyCount(); ++i) {
        const int bit = meta.value(i);
        // A key of value 0 is skipped, since it would match every set. A key of several bits is
        // named only when all of them are set: with A=1, B=2 and AB=3, the value 3 gives
        // "[A,B,AB]", which TextToSet combines to 3 again. An empty set gives "[]".
        if (bit != 0 && (value & bit) == bit)
            names.append(QString::fromLatin1(meta.key(i)));
    }
    return QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']');
}

int TextToSet(const QMetaEnum &meta, QString text)
{
    // Brackets are optional, case is ignored and unknown names add nothing. With A=1 and B=2, "
    // [a, B] " is trimmed and stripped to "a, B", then split and combined to 3. Empty text gives
    // 0.
    text = text.trimmed();
    if (text.startsWith(QLatin1Char('[')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char(']')))
        text.chop(1);
    int value = 0;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        for (int i = 0; i < meta.keyCount(); ++i)
            if (name.compare(QString::fromLatin1(meta.key(i)), Qt::CaseInsensitive) == 0)
                value |= meta.value(i);
    }
    return value;
}

// Marked noreturn so that functions returning a value can end in this call without a return
// statement of their own.
[[noreturn]] void NotSupported(QMetaType type)
{
    throw EXmlSerializationError(QStringLiteral("Type not Supported, yet...") +
                                 QString::fromLatin1(type.isValid() ? type.name() : "tkUnknown"));
}

/** A whole number (already truncated or rounded) as an int; none when int cannot hold it:
 *  NaN, an infinity or a number past int from a damaged or crafted file, whose conversion
 *  would be undefined. */
std::optional<int> WholeInt(double AWhole)
{
    // Written as a negated range test on purpose: a comparison with NaN is false, so NaN lands in
    // the rejecting branch. The equivalent-looking "below or above" test would let it through to
    // the cast.
    if (!(AWhole >= double(std::numeric_limits<int>::min()) && AWhole <= double(std::numeric_limits<int>::max())))
        return std::nullopt;
    return static_cast<int>(AWhole);
}

/** The numbers between the delimiters "(", "," and ")"; the text before the first
 *  delimiter is skipped. Empty when any of the wanted numbers does not parse. */
std::optional<QList<double>> TokenNumbers(const QString &text, int wanted)
{
    QList<double> numbers;
    qsizetype pos = 0;
    auto isDelimiter = [](QChar c) { return c == u'(' || c == u',' || c == u')'; };
    while (pos < text.size() && !isDelimiter(text.at(pos)))
        ++pos;
    // Each round steps over one delimiter and reads up to the next: "(3,4)" gives 3 and then 4. It
    // stops once enough numbers are found, so whatever follows them is ignored.
    while (pos < text.size() && numbers.size() < wanted) {
        ++pos; // the delimiter
        const qsizetype start = pos;
        while (pos < text.size() && !isDelimiter(text.at(pos)))
            ++pos;
        // A number no double holds reads as text that is no number does.
        const auto value = TryStrToDoubleInv(text.mid(start, pos - start));
        if (!value)
            return std::nullopt;
        numbers.append(*value);
    }
    // Reached with too few numbers when the text ends early: "(3" with two wanted leaves only one.
    if (numbers.size() < wanted)
        return std::nullopt;
    return numbers;
}

QString TrimLow(const QString &text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    // Strips blanks and control characters, that is codes below 0x21. QString::trimmed differs: it
    // also takes Unicode spaces but keeps control characters such as NUL.
    while (b < e && text.at(b).unicode() < 0x21)
        ++b;
    while (e > b && text.at(e - 1).unicode() < 0x21)
        --e;
    return text.mid(b, e - b);
}

QString F(double v)
{
    return FloatToStrInv(v);
}

} // namespace

// ---------------------------------------------------------------------------

bool IsGeometryType(QMetaType type)
{
    // WriteValue and ReadValue use this to choose the text form, so each type listed here needs a
    // case in both RecordToText and TextToRecord; without one they throw.
    switch (type.id()) {
    case QMetaType::QSize:
    case QMetaType::QSizeF:
    case QMetaType::QPoint:
    case QMetaType::QPointF:
    case QMetaType::QRect:
    case QMetaType::QRectF:
        return true;
    default:
        return false;
    }
}

QString RecordToText(const QVariant &value)
{
    const auto pair = [](const QString &a, const QString &b) {
        return QLatin1Char('(') + a + QLatin1Char(',') + b + QLatin1Char(')');
    };
    switch (value.metaType().id()) {
    case QMetaType::QPoint: {
        const QPoint p = value.toPoint();
        return pair(F(p.x()), F(p.y()));
    }
    case QMetaType::QPointF: {
        const QPointF p = value.toPointF();
        return pair(F(p.x()), F(p.y()));
    }
    case QMetaType::QSize: {
        const QSize s = value.toSize();
        return pair(QString::number(s.width()), QString::number(s.height()));
    }
    case QMetaType::QSizeF: {
        const QSizeF s = value.toSizeF();
        return pair(F(s.width()), F(s.height()));
    }
    case QMetaType::QRect: {
        // Stored as left, top, right, bottom where right = left + width.
        const QRect r = value.toRect();
        // Adds the width itself because QRect::right() is left + width - 1. A rectangle at (10,20)
        // of 30 by 40 is written "(10,20,40,60)".
        return QStringLiteral("(%1,%2,%3,%4)")
            .arg(F(r.x()), F(r.y()), F(r.x() + r.width()), F(r.y() + r.height()));
    }
    case QMetaType::QRectF: {
        const QRectF r = value.toRectF();
        // For QRectF, right() and bottom() are already left + width and top + height, so they need
        // no correction.
        return QStringLiteral("(%1,%2,%3,%4)").arg(F(r.left()), F(r.top()), F(r.right()), F(r.bottom()));
    }
    default:
        NotSupported(value.metaType());
    }
}

QVariant TextToRecord(QMetaType type, const QString &text)
{
    if (text.isEmpty())
        return {};
    switch (type.id()) {
    case QMetaType::QPoint: {
        // A coordinate no int holds reads as text that is no number does.
        const auto n = TokenNumbers(text, 2);
        // Fractions are cut toward zero: "(2.9,-2.9)" gives the point (2,-2). Text that doesn't
        // parse gives (0,0), a valid value that ReadValue passes on, so it replaces the member's
        // current one.
        const auto x = n ? WholeInt(std::trunc((*n)[0])) : std::nullopt;
        const auto y = n ? WholeInt(std::trunc((*n)[1])) : std::nullopt;
        return x && y ? QPoint(*x, *y) : QPoint();
    }
    case QMetaType::QPointF: {
        const auto n = TokenNumbers(text, 2);
        return n ? QPointF((*n)[0], (*n)[1]) : QPointF();
    }
    case QMetaType::QSizeF: {
        const auto n = TokenNumbers(text, 2);
        // The zero size is spelled out because a default QSizeF is -1 by -1, an invalid size.
        return n ? QSizeF((*n)[0], (*n)[1]) : QSizeF(0, 0);
    }
    case QMetaType::QSize: {
        const QString trimmed = TrimLow(text);
        // Drops the first and last character, whatever they are: "(3,4)" leaves "3,4", split at
        // the comma into 3 and 4.
        const QString inner = trimmed.size() >= 2 ? trimmed.mid(1, trimmed.size() - 2) : QString();
        const qsizetype comma = inner.indexOf(QLatin1Char(','));
        bool okW = false;
        bool okH = false;
        int w = 0;
        int h = 0;
        if (comma >= 0) {
            w = TrimLow(inner.left(comma)).toInt(&okW, 10);
            h = TrimLow(inner.mid(comma + 1)).toInt(&okH, 10);
        }
        // Stricter than the other geometry types: whole numbers only, and text such as "(3.5,4)"
        // throws instead of falling back to a default.
        if (!okW || !okH)
            throw EXmlSerializationError(QStringLiteral("'%1' is not a valid size").arg(text));
        return QSize(w, h);
    }
    case QMetaType::QRect: {
        // A side no int holds, or a width or height none holds, reads as text that is no number does.
        const auto n = TokenNumbers(text, 4);
        if (!n)
            return QRect();
        std::optional<int> sides[4];
        for (int i = 0; i < 4; ++i)
            if (!(sides[i] = WholeInt(std::nearbyint((*n)[i]))))
                return QRect();
        // Widened to 64 bits so that the differences can't overflow: sides of -2000000000 and
        // 2000000000 give a width of 4000000000, which WholeInt then refuses.
        const qint64 l = *sides[0], t = *sides[1], r = *sides[2], b = *sides[3];
        // QRect keeps right - 1 and bottom - 1: those must fit too.
        const auto w = WholeInt(double(r - l)), h = WholeInt(double(b - t));
        if (!w || !h || !WholeInt(double(r - 1)) || !WholeInt(double(b - 1)))
            return QRect();
        // Turns the sides back into position and size: "(10,20,40,60)" gives (10,20) with 30 by
        // 40, the reverse of RecordToText.
        return QRect(int(l), int(t), *w, *h);
    }
    case QMetaType::QRectF: {
        const auto n = TokenNumbers(text, 4);
        if (!n)
            return QRectF();
        return QRectF(QPointF((*n)[0], (*n)[1]), QPointF((*n)[2], (*n)[3]));
    }
    default:
        NotSupported(type);
    }
}

// ---------------------------------------------------------------------------

QString TTypeMapping::XmlSafeName(const QString &name)
{
    // Angle brackets of template names can't stand in an XML element name: "TList<int>" becomes
    // "TList.int.".
    QString result = name;
    result.replace(QLatin1Char('<'), QLatin1Char('.'));
    result.replace(QLatin1Char('>'), QLatin1Char('.'));
    return result;
}

void TTypeMapping::Populate(const QMetaObject *meta)
{
    CheckTrue(meta != nullptr);
    // Starts from an empty map, so populating again replaces the earlier content instead of adding
    // to it.
    Map = TMemberMap();
    Map.NodeType = TMemberNodeType::ntElement;
    Map.isList = false;
    // A class may fix its root node's name with the "hkRoot" class info, which keeps that name
    // independent of the C++ class name.
    const int rootInfo = meta->indexOfClassInfo("hkRoot");
    Map.NodeName = rootInfo >= 0 ? QString::fromUtf8(meta->classInfo(rootInfo).value())
                                 : XmlSafeName(QString::fromLatin1(meta->className()));
    Map.List = MembersOf(meta);
}

QList<TMemberMap> TTypeMapping::MembersOf(const QMetaObject *meta)
{
    QList<TMemberMap> entries;
    for (const QMetaProperty &p : RttiMembers(meta)) {
        // Properties declared STORED false stay out of the map and so are neither written nor
        // read.
        if (!p.isStored())
            continue;
        TMemberMap entry;
        entry.Member = p;
        entry.Type = p.metaType();
        entry.NodeName = QString::fromLatin1(p.name());
        entry.NodeType = TMemberNodeType::ntElement;
        if (p.isEnumType())
            entry.Enum = p.enumerator();
        else if (IsEnumType(entry.Type))
            entry.Enum = EnumOfType(entry.Type);

        if (IsCollection(entry.Type)) {
            entry.isList = true;
            // For a list, List describes the members of one element. It stays empty for scalar
            // elements, and that emptiness is how WriteObject and ReadObject later tell the two
            // kinds apart.
            if (const QMetaObject *itemMeta = StructuredMetaObject(TElementAddFactory::GetAddType(entry.Type)))
                entry.List = MembersOf(itemMeta);
            entries.append(entry);
            continue;
        }
        const bool isObject = (entry.Type.flags() & QMetaType::PointerToQObject) != 0;
        // An object member needs only to be readable, since ReadObject can fill the existing
        // object in place. Other members must also be writable, or a value read could not be put
        // back.
        if (isObject ? !p.isReadable() : !(p.isReadable() && p.isWritable()))
            continue;
        if (const QMetaObject *sub = StructuredMetaObject(entry.Type))
            entry.List = MembersOf(sub);
        entries.append(entry);
    }
    return entries;
}

// ---------------------------------------------------------------------------

TAbstractSerializer::TAbstractSerializer(const QMetaObject *rootType) : FRootType(rootType)
{
    FMemberMap.Populate(rootType);
}

std::optional<QByteArray> TAbstractSerializer::Serialize(const TRttiInstance &instance)
{
    CheckTrue(instance.IsAssigned());
    TNode root = GetRootNode(FMemberMap.Map.NodeName);
    WriteMembers(instance, FMemberMap.Map, root);
    return SaveToStream();
}

QVariant TAbstractSerializer::Deserialize(const QByteArray &stream)
{
    // The stream must be loaded before the root node is asked for.
    LoadFromStream(stream);
    TNode root = GetRootNode(QString());
    CheckTrue(root != nullptr);
    TMemberMap rootEntry = FMemberMap.Map;
    if (FRootType->inherits(&QObject::staticMetaObject)) {
        // Held by a unique_ptr so that an exception from ReadMembers frees the half-read object.
        // On success release() leaves ownership with the caller, because a QVariant doesn't delete
        // the QObject it points to.
        std::unique_ptr<QObject> object(TSvRttiInfo::CreateType(FRootType));
        if (!object)
            throw EXmlSerializationError(QStringLiteral("Expecting a structured type to Deserialize"));
        ReadMembers(root, rootEntry, TRttiInstance::FromObject(object.get()));
        return QVariant::fromValue(object.release());
    }
    QVariant value(QMetaType(FRootType->metaType()));
    // The gadget is filled through a pointer into the variant's own storage, so the variant must
    // not be reassigned until reading is done.
    ReadMembers(root, rootEntry, TRttiInstance::FromGadget(FRootType, value.data()));
    return value;
}

void TAbstractSerializer::WriteMembers(const TRttiInstance &instance, const TMemberMap &entry, TNode node)
{
    for (const TMemberMap &member : entry.List) {
        const QVariant value = GetMemberValue(member.Member, instance);
        // ReadMembers makes the same test. The two must agree, or a member would be written in one
        // shape and looked for in another.
        if (member.isList || !member.List.isEmpty())
            WriteObject(value, member, node);
        else
            WriteValue(value, member, node);
    }
}

void TAbstractSerializer::WriteObject(const QVariant &value, const TMemberMap &entry, TNode parent)
{
    if (entry.isList) {
        TNode node = parent ? AddListNode(parent, entry.NodeName) : GetRootNode(entry.NodeName);
        // The entry for one element is the list's entry with isList cleared, so that the recursive
        // call takes the structured branch below. The property is dropped because an element
        // belongs to none.
        TMemberMap item = entry;
        item.isList = false;
        item.Member = QMetaProperty();
        item.NodeName = entry.ItemNodeName.isEmpty() ? QStringLiteral("item") : entry.ItemNodeName;
        item.Type = TElementAddFactory::GetAddType(entry.Type);
        item.Enum = IsEnumType(item.Type) ? EnumOfType(item.Type) : QMetaEnum();
        // Comes after the node is added, so a list without a value still appears as an empty node.
        if (!value.isValid())
            return;
        for (QVariant element : TEnumerableFactory::Items(value)) {
            if (!item.List.isEmpty())
                WriteObject(element, item, node);
            else
                WriteValue(element, item, node);
        }
        return;
    }
    TNode node = parent ? AddObjectNode(parent, entry.NodeName) : GetRootNode(entry.NodeName);
    // Copied because FromVariant takes a variant that can be changed, while the parameter is
    // const.
    QVariant copy = value;
    const TRttiInstance instance = TRttiInstance::FromVariant(copy);
    if (!instance.IsAssigned())
        return; // an unassigned object member is written as an empty node
    WriteMembers(instance, entry, node);
}

void TAbstractSerializer::WriteValue(const QVariant &value, const TMemberMap &entry, TNode node)
{
    // The declared type decides the form, not the one the variant happens to carry; the variant's
    // type serves only when the entry has none.
    const QMetaType type = entry.Type.isValid() ? entry.Type : value.metaType();
    const QString &name = entry.NodeName;
    if (IsGeometryType(type)) {
        WriteString(node, name, RecordToText(value));
        return;
    }
    const int id = type.id();
    if (id == QMetaType::Bool) {
        WriteString(node, name, BoolToStr(value.toBool()));
        return;
    }
    if (IsInt32Kind(id)) {
        // Sign-extended from 32 bits whatever the signedness: colours become negative numbers.
        const qint64 wide = value.toLongLong();
        // The quint32 4278190080 (0xFF000000) is written as -16777216. IntegerOfType accepts that
        // form and restores the same bits in an unsigned member.
        WriteInteger(node, name, static_cast<qint64>(static_cast<qint32>(static_cast<quint32>(wide))));
        return;
    }
    if (id == QMetaType::LongLong || id == QMetaType::ULongLong) {
        WriteInteger(node, name, value.toLongLong());
        return;
    }
    if (id == QMetaType::QString || id == QMetaType::QChar || id == QMetaType::QByteArray) {
        WriteString(node, name, value.toString());
        return;
    }
    if (id == QMetaType::Float || id == QMetaType::Double) {
        WriteFloat(node, name, value.toDouble());
        return;
    }
    // An enumeration without meta data has no names to write, so it falls through to the exception
    // at the end.
    if (IsEnumType(type) && entry.Enum.isValid()) {
        const int ordinal = EnumOrdinal(value);
        if (entry.Enum.isFlag())
            WriteString(node, name, SetToText(entry.Enum, ordinal));
        else
            WriteString(node, name, EnumNameOfValue(entry.Enum, ordinal));
        return;
    }
    NotSupported(type);
}

void TAbstractSerializer::ReadMembers(TNode node, const TMemberMap &entry, const TRttiInstance &instance)
{
    // Led by the map: nodes that match no member are ignored, and a member without a node keeps
    // its value.
    for (const TMemberMap &member : entry.List) {
        std::optional<QVariant> value;
        if (member.isList || !member.List.isEmpty()) {
            TNode child = FindChildNode(node, member.NodeName);
            if (child)
                value = ReadObject(child, member, &instance);
        } else {
            // Members are looked up by name with index -1; list elements do the reverse, with an
            // empty name and their position.
            value = ReadValue(member, node, member.NodeName, -1);
        }
        // A read-only object member has already been filled in place by ReadObject, so there is
        // nothing left to store.
        if (value && member.Member.isWritable())
            SetMemberValue(member.Member, instance, *value);
    }
}

std::optional<QVariant> TAbstractSerializer::ReadObject(TNode node, const TMemberMap &entry, const TRttiInstance *owner)
{
    CheckTrue(node != nullptr);
    if (entry.isList) {
        // Begins with the member's current list, or a new one if it has none. It is cleared before
        // filling, so the file's elements replace the old ones instead of being appended.
        QVariant list = owner && entry.Member.isValid() ? GetMemberValue(entry.Member, *owner)
                                                        : TSvRttiInfo::CreateValue(entry.Type);
        if (!list.isValid())
            list = TSvRttiInfo::CreateValue(entry.Type);
        TSequenceElementAdd adder(list);
        adder.Clear();
        TMemberMap item;
        item.NodeName = entry.ItemNodeName;
        item.List = entry.List;
        item.Type = TElementAddFactory::GetAddType(entry.Type);
        item.Enum = IsEnumType(item.Type) ? EnumOfType(item.Type) : QMetaEnum();
        const int count = GetChildCount(node);
        for (int i = 0; i < count; ++i) {
            std::optional<QVariant> element;
            if (!item.List.isEmpty()) {
                TNode child = GetChildNode(node, i);
                if (child)
                    element = ReadObject(child, item, nullptr);
            } else {
                element = ReadValue(item, node, QString(), i);
            }
            // An element without a usable value is left out, such as a number its type can't hold,
            // so the list may end up shorter than the node's child count.
            if (element)
                adder.Add(*element);
        }
        return adder.List();
    }

    const QMetaObject *meta = StructuredMetaObject(entry.Type);
    if (!meta)
        throw EXmlSerializationError(QStringLiteral("Expecting a structured type to Deserialize"));
    if (entry.Type.flags() & QMetaType::PointerToQObject) {
        // An object the member already holds is filled in place and keeps its identity, so
        // pointers to it stay valid and what the file doesn't mention is unchanged.
        QVariant current = owner && entry.Member.isValid() ? GetMemberValue(entry.Member, *owner) : QVariant();
        QObject *object = current.isValid() ? current.value<QObject *>() : nullptr;
        if (!object) {
            // A read-only member that holds no object stays as it is, since an object made here
            // could not be stored in it.
            if (!entry.Member.isWritable())
                return std::nullopt;
            object = TSvRttiInfo::CreateType(meta);
            if (!object)
                throw EXmlSerializationError(QStringLiteral("Expecting a structured type to Deserialize"));
        }
        ReadMembers(node, entry, TRttiInstance::FromObject(object));
        return QVariant::fromValue(object);
    }
    // A record (gadget) starts from its default value, not the member's current one.
    QVariant value(entry.Type);
    ReadMembers(node, entry, TRttiInstance::FromGadget(meta, value.data()));
    return value;
}

std::optional<QVariant> TAbstractSerializer::ReadValue(const TMemberMap &entry, TNode node, const QString &name,
                                                       int index)
{
    const QMetaType type = entry.Type;
    if (IsGeometryType(type)) {
        const auto text = ReadString(node, name, index);
        // Empty text counts as missing and leaves the member alone; returning TextToRecord's
        // invalid variant would have it stored as a value.
        if (!text || text->isEmpty())
            return std::nullopt;
        return TextToRecord(type, *text);
    }
    const int id = type.id();
    if (id == QMetaType::Bool) {
        const auto text = ReadString(node, name, index);
        if (!text)
            return std::nullopt;
        // Anything but "True", in whatever case, reads as false, including "1"; only a missing
        // value keeps the member.
        return QVariant(text->compare(QLatin1String("True"), Qt::CaseInsensitive) == 0);
    }
    if (IsInt32Kind(id) || id == QMetaType::LongLong || id == QMetaType::ULongLong) {
        const auto value = ReadInteger(node, name, index);
        if (!value)
            return std::nullopt;
        return IntegerOfType(type, *value);
    }
    if (id == QMetaType::QString || id == QMetaType::QByteArray) {
        const auto text = ReadString(node, name, index);
        if (!text)
            return std::nullopt;
        // Bytes are taken as UTF-8, the encoding in which QVariant turned them into text when
        // WriteValue wrote them.
        return id == QMetaType::QString ? QVariant(*text) : QVariant(text->toUtf8());
    }
    if (id == QMetaType::QChar) {
        const auto text = ReadString(node, name, index);
        if (!text)
            return std::nullopt;
        // Only the first UTF-16 unit is used; empty text gives the null character rather than no
        // value.
        return QVariant(text->isEmpty() ? QChar() : text->at(0));
    }
    if (id == QMetaType::Float || id == QMetaType::Double) {
        const auto value = ReadFloat(node, name, index);
        if (!value)
            return std::nullopt;
        if (id == QMetaType::Float) {
            // A number no float holds (from a damaged or crafted file) leaves the member as it is.
            const auto single = AsFiniteSingle(*value);
            if (!single)
                return std::nullopt;
            return QVariant(*single);
        }
        return QVariant(*value);
    }
    if (IsEnumType(type) && entry.Enum.isValid()) {
        const auto text = ReadString(node, name, index);
        if (!text)
            return std::nullopt;
        // An unknown name gives the first value, so the member always ends valid.
        const int ordinal = entry.Enum.isFlag() ? TextToSet(entry.Enum, *text) : EnumValueFromName(entry.Enum, *text);
        // The ordinal is placed in a variant of the enumeration's own type, not in a plain int, so
        // the setter receives the type that the property declares.
        return EnumOfValue(type, ordinal);
    }
    NotSupported(type);
}

std::unique_ptr<TAbstractSerializer> CreateSerializer(const QMetaObject *rootType, int format)
{
    // An unknown format throws, so the result is never null and callers need no check for it.
    switch (format) {
    case SerialFormatXml: return std::make_unique<TXmlSerializer>(rootType);
    case SerialFormatJson: return std::make_unique<TJsonSerializer>(rootType);
    default: throw std::runtime_error(std::string());
    }
}
