// The interaction subtree "interactiveData" of a component element.

#include "UZorvInteractiveData.h"
#include "UZorvInteractiveXmlForms.h"

#include <foundation/HalvikLogger.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/ZvValueForms.h>

#include <charconv>
#include <cstring>

using namespace ZvInteractiveXml;

namespace {

// Converts a component's interaction entries to and from XML, and the parameter values inside them
// to and from text with a varType code. Saving enters at ExportXml and walks entry, event,
// behaviour, target and command down to ExportParam; loading enters at ImportXml and goes down the
// same levels through the Import functions. The two directions meet in varType:
// InteractiveVarTypeOf picks it on saving, and ImportParam switches on it to rebuild the variant.
// A value that does not parse travels in the parameter's Unreadable form, which ExportParam writes
// back. An exception while reading an entry is caught in ImportXml and costs that entry alone.
enum TVarTypeCode { vtInteger = 3, vtDouble = 4, vtBoolean = 11, vtInt64 = 20, vtString = 256 };

// Both names must stay among those ExecModeOf accepts, or a saved mode would not read back.
const char *ExecModeName(TInteractiveExecuteMode m) { return m == emParallel ? "emParallel" : "emSequence"; }

// Uses the same filter as ForEachElement, so a list reserved with this count has room for exactly
// the items that walk adds.
int CountElements(pugi::xml_node n)
{
    int count = 0;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        count += c.type() == pugi::node_element;
    return count;
}

// The element's name is not tested: whatever child element stands under a command, for instance,
// is read as a parameter. The next sibling is asked for after f has run, so f must leave its node
// in the tree.
template <typename F>
void ForEachElement(pugi::xml_node n, F f)
{
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            f(c);
}

// Picks the writer by the metatype the variant holds, so numbers need no detour through a QString.
// Kinds not listed, an invalid variant among them, fall back to InteractiveValueToText.
void WriteValue(TElementWriter &w, const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        w.AttrBool("value", v.toBool());
        return;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        w.AttrInt("value", v.toLongLong());
        return;
    // Kept apart from the signed kinds: through toLongLong the quint64 18446744073709551615 would
    // come out as -1.
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        w.AttrUInt("value", v.toULongLong());
        return;
    case QMetaType::QString:
        // Reads the string in place; the cast holds only because the case has established that the
        // variant stores a QString.
        w.Attr("value", *static_cast<const QString *>(v.constData()));
        return;
    case QMetaType::Double:
        w.AttrFloat("value", v.toDouble());
        return;
    case QMetaType::Float:
        w.AttrFloat("value", static_cast<double>(v.toFloat()));
        return;
    default:
        w.Attr("value", InteractiveValueToText(v));
    }
}

void ExportParam(pugi::xml_node n, const TInteractiveCommandParam &p)
{
    TElementWriter w(n);
    w.Attr("name", p.ParamName());
    if (p.Unreadable) {
        // Written back exactly as it was read.
        if (p.Unreadable->HasValue)
            w.Attr("value", p.Unreadable->Text);
        // The code read at load, not one derived from the value: the value is held as a string
        // here, so deriving it would turn a stored 3 into 256.
        w.AttrInt("varType", p.Unreadable->VarType);
    } else {
        WriteValue(w, p.Value());
        // Kinds are merged on the way out: a uchar 200 is written with varType 3 and comes back as
        // a qint32 200.
        w.AttrInt("varType", InteractiveVarTypeOf(p.Value()));
    }
    w.AttrEncoded("description", p.Description);
}

void ExportTarget(pugi::xml_node n, const TInteractiveTarget &t, const QString &ComID)
{
    TElementWriter w(n);
    w.Attr("targetID", t.TargetID);
    // Marks a target that is the owning component itself. ImportTarget does not read the mark; it
    // is worked out anew from the two IDs at each save.
    if (t.TargetID == ComID)
        w.Attr("IsNeedReplaceAsSelfID", "True", 4);
    w.AttrBool("isChecked", t.IsChecked);
    w.AttrBool("isAutoRecovery", t.IsAutoRecovery);
    w.AttrBool("isLoop", t.IsLoop);
    w.Attr("execMode", ExecModeName(t.ExecMode));
    for (const auto &c : t.CommandItems) {
        TElementWriter cw(w.Child("command"));
        cw.Attr("name", c->CmdName);
        cw.AttrBool("isChecked", c->IsChecked);
        cw.AttrEncoded("descrition", c->Descrition);
        for (const auto &p : c->Params)
            ExportParam(cw.Child("param"), *p);
    }
}

/** Attribute names differ mostly in their first letter: test that inline. */
inline bool Is(const char *a, const char *b) { return a[0] == b[0] && std::strcmp(a, b) == 0; }

// Text that does not parse counts as false. Unlike a parameter value, a flag keeps no trace of
// such text, so the next save writes a plain false.
bool BoolOf(const char *text) { return ParseBool(text).value_or(false); }

// The two exact spellings that ExecModeName writes are settled on the raw characters; only other
// text pays for a QString.
TInteractiveExecuteMode ExecModeOf(const char *v)
{
    if (Is(v, "emSequence"))
        return emSequence;
    if (Is(v, "emParallel"))
        return emParallel;
    // Any other case of the names; an unknown one is the first value.
    return EnumFromName<TInteractiveExecuteMode>(QString::fromUtf8(v));
}

// The value can be parsed only once varType is known, and attributes may come in either order. The
// loop therefore just remembers the value attribute, and the switch after it does the parsing.
void ImportParam(pugi::xml_node n, TInteractiveCommandParam &p)
{
    // One pass over the attributes: a page holds hundreds of thousands of these.
    pugi::xml_attribute va;
    // Zero is none of the known codes, so a missing or unparsable varType ends in the default
    // branch and the value is read as a string.
    int varType = 0;
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        const char *name = a.name();
        if (Is(name, "name"))
            p.SetParamName(NameStr(a.value()));
        else if (Is(name, "value"))
            va = a;
        else if (Is(name, "varType"))
            varType = ParseInt32(a.value()).value_or(0);
        else if (Is(name, "description"))
            p.Description = DecodedStr(a.value());
    }
    // For an absent attribute pugixml returns an empty string, not null, so text can be
    // dereferenced. Whether the attribute was there is told by va alone.
    const char *text = va.value();
    QVariant value;
    bool ok = true;
    // For the four typed codes a missing value attribute counts as a failure, just like text that
    // does not parse. InteractiveValueFromText handles the same codes, so a new one belongs in
    // both.
    switch (varType) {
    case vtInteger:
        if (const auto v = va ? ParseInt32(text) : std::nullopt)
            value = QVariant::fromValue<qint32>(*v);
        else
            ok = false;
        break;
    case vtInt64:
        if (const auto v = va ? ParseInt64(text) : std::nullopt)
            value = QVariant::fromValue<qint64>(*v);
        else
            ok = false;
        break;
    case vtBoolean:
        if (const auto v = va ? ParseBool(text) : std::nullopt)
            value = *v;
        else
            ok = false;
        break;
    case vtDouble:
        if (const auto v = va ? ParseFloat(text) : std::nullopt)
            value = *v;
        else
            ok = false;
        break;
    default:
        // Strings cannot fail: a missing value attribute simply gives an empty string.
        value = *text ? QString::fromUtf8(text) : QString();
        break;
    }
    if (ok)
        p.SetValue(value);
    else {
        // Keeping it costs nothing; dropping it would lose the entry at the next save.
        auto stored = std::make_shared<TInteractiveCommandParam::TStoredForm>();
        stored->VarType = varType;
        // Tells an absent attribute from an empty one, so that saving does not add a value
        // attribute that was not there.
        stored->HasValue = static_cast<bool>(va);
        stored->Text = QString::fromUtf8(text);
        // SetValue has to come before Unreadable is assigned, since setting a value drops the kept
        // form. With value "abc" and varType 3, the parameter reads as the string "abc" while its
        // stored form keeps code 3 for ExportParam.
        p.SetValue(stored->Text);
        p.Unreadable = std::move(stored);
        // The text is taken from p.Unreadable because stored is null after the move.
        WriteLog(QStringLiteral("Interaction parameter \"%1\": value \"%2\" is not of varType %3; kept as stored.")
                     .arg(p.ParamName(), p.Unreadable->Text)
                     .arg(varType));
    }
}

void ImportCommand(pugi::xml_node n, TInteractiveCommand &c)
{
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        const char *name = a.name();
        if (Is(name, "name"))
            c.CmdName = NameStr(a.value());
        else if (Is(name, "isChecked"))
            c.IsChecked = BoolOf(a.value());
        else if (Is(name, "descrition"))
            c.Descrition = DecodedStr(a.value());
    }
    // Sized once: growing the list step by step would cost more than the walk.
    c.Params.Reserve(CountElements(n));
    // Add returns a heap object held by a shared pointer, so the reference stays good while the
    // list grows.
    ForEachElement(n, [&](pugi::xml_node pn) { ImportParam(pn, *c.Params.Add()); });
}

// An attribute that is missing leaves the member at its class default, for example emSequence for
// ExecMode.
void ImportTarget(pugi::xml_node n, TInteractiveTarget &t)
{
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        const char *name = a.name();
        if (Is(name, "targetID"))
            t.TargetID = QString::fromUtf8(a.value());
        else if (Is(name, "isChecked"))
            t.IsChecked = BoolOf(a.value());
        else if (Is(name, "isAutoRecovery"))
            t.IsAutoRecovery = BoolOf(a.value());
        else if (Is(name, "isLoop"))
            t.IsLoop = BoolOf(a.value());
        else if (Is(name, "execMode"))
            t.ExecMode = ExecModeOf(a.value());
    }
    t.CommandItems.Reserve(CountElements(n));
    ForEachElement(n, [&](pugi::xml_node cn) { ImportCommand(cn, *t.CommandItems.Add()); });
}

void ImportBehaviour(pugi::xml_node n, TInteractiveBehaviour &b)
{
    // Needed because the class itself starts with emParallel: a behaviour newly made in memory
    // runs parallel, one stored without execMode runs in sequence.
    b.ExecMode = emSequence; // a stored behaviour without the attribute
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        const char *name = a.name();
        if (Is(name, "title"))
            b.Title = DecodedStr(a.value());
        else if (Is(name, "isChecked"))
            b.IsChecked = BoolOf(a.value());
        else if (Is(name, "isWait"))
            b.IsWait = BoolOf(a.value());
        else if (Is(name, "isLoop"))
            b.IsLoop = BoolOf(a.value());
        else if (Is(name, "execMode"))
            b.ExecMode = ExecModeOf(a.value());
    }
    ForEachElement(n, [&](pugi::xml_node tn) { ImportTarget(tn, *b.TargetItems.Add()); });
}

// Expects an entry fresh from the reader's constructor or reset to that state, since parts missing
// in the XML are mostly left as they are.
void ImportEntry(pugi::xml_node n, TInteractiveEntry &entry)
{
    entry.Title = AttrDecoded(n, "title");
    if (pugi::xml_node area = n.child("area")) {
        // The order must match areaNames, because TXmlNameSet positions index the collected
        // attributes; ArCount sizes the array and stays last.
        enum { ArShape, ArAlt, ArID, ArCoords, ArCount };
        static const TXmlNameSet areaNames{"shape", "alt", "ID", "coords"};
        pugi::xml_attribute aa[ArCount];
        XmlCollectAttrs(area, areaNames, aa);
        TZorvLinkArea &a = entry.Area();
        a.Shape = static_cast<TZorvLinkAreaShape>(AttrInt(aa[ArShape], 0));
        a.Alt = AttrStr(aa[ArAlt]);
        a.ID = AttrStr(aa[ArID]);
        a.Coords = AttrCoords(aa[ArCoords]);
    } else {
        // An entry made for reading starts with an area that has no ID. With no area element to
        // supply one, it takes the ID of a newly constructed area.
        entry.Area().ID = TZorvLinkArea().ID;
    }
    pugi::xml_node events = n.child("events");
    if (!events)
        return;
    const pugi::xml_attribute title = events.attribute("title");
    // A missing title attribute also reads as empty text here. Returning before Data() is called
    // keeps the data unmade, which is also what an entry saved without data comes back as.
    if (!*title.value() && !events.first_child())
        return; // nothing to read: the entry makes its events when asked
    TInteractiveData &data = *entry.Data();
    data.Title = AttrDecoded(title);
    ForEachElement(events, [&](pugi::xml_node en) {
        auto event = std::make_shared<TInteractiveEvent>();
        // The constructor puts in one empty behaviour. Left there, it would sit ahead of the
        // stored ones, and the first behaviour is the one edited and run; the emptiness test below
        // would never hold either.
        event->BehaviourItems.Clear();
        for (pugi::xml_attribute a = en.first_attribute(); a; a = a.next_attribute()) {
            const char *name = a.name();
            if (Is(name, "eventType"))
                event->EventType = NameStr(a.value());
            else if (Is(name, "isChecked"))
                event->IsChecked = BoolOf(a.value());
        }
        // Covers both a missing and an empty eventType.
        if (event->EventType.isEmpty())
            event->EventType = QStringLiteral("atClick");
        ForEachElement(en, [&](pugi::xml_node bn) { ImportBehaviour(bn, *event->BehaviourItems.Add()); });
        // An event without behaviours is dropped, matching ExportXml, which does not write one.
        // The event joins the data only after it has been read completely.
        if (!event->BehaviourItems.IsEmpty())
            data.EventItems.Add(std::move(event));
    });
}

} // namespace

// Chooses the code by the variant's kind, never by its current value, so a parameter's varType
// does not change with its size. An invalid variant gets the string code.
int InteractiveVarTypeOf(const QVariant &AValue)
{
    switch (AValue.metaType().id()) {
    case QMetaType::Bool:
        return vtBoolean;
    case QMetaType::Float:
    case QMetaType::Double:
        return vtDouble;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
        return vtInteger;
    // An unsigned 32-bit value such as 4000000000 exceeds the qint32 that code 3 is read into, so
    // the kind goes out as 64-bit even when the value is small.
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return vtInt64;
    default:
        return vtString;
    }
}

// Signed and unsigned kinds are split as in WriteValue. Floating-point values and strings take the
// default branch.
QString InteractiveValueToText(const QVariant &AValue)
{
    switch (AValue.metaType().id()) {
    case QMetaType::Bool:
        return BoolToStr(AValue.toBool());
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return QString::number(AValue.toLongLong());
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QString::number(AValue.toULongLong());
    default:
        return VarToStrInv(AValue);
    }
}

// On failure AValue is left untouched and nothing is logged; keeping the text is up to the caller.
// The code decides the resulting kind: "12" gives a qint32 for 3, a qint64 for 20, a double for 4
// and a string for 256.
bool InteractiveValueFromText(const QString &AText, int AVarType, QVariant &AValue)
{
    // The named array keeps the bytes alive for the parsers, which take a plain character pointer.
    const QByteArray utf8 = AText.toUtf8();
    switch (AVarType) {
    case vtInteger:
        if (const auto v = ParseInt32(utf8.constData())) {
            AValue = QVariant::fromValue<qint32>(*v);
            return true;
        }
        return false;
    case vtInt64:
        if (const auto v = ParseInt64(utf8.constData())) {
            AValue = QVariant::fromValue<qint64>(*v);
            return true;
        }
        return false;
    case vtBoolean:
        if (const auto v = ParseBool(utf8.constData())) {
            AValue = *v;
            return true;
        }
        return false;
    case vtDouble:
        if (const auto v = ParseFloat(utf8.constData())) {
            AValue = *v;
            return true;
        }
        return false;
    default:
        AValue = AText;
        return true;
    }
}

// A null node is ignored. ComID is only passed down so that ExportTarget can recognise the
// component's own ID.
void TInteractiveEntries::ExportXml(pugi::xml_node AXmlNode, const QString &ComID) const
{
    if (!AXmlNode)
        return;
    TElementWriter root(AXmlNode);
    for (const TInteractiveEntry *entry : FItems) {
        TElementWriter ew(root.Child("entry"));
        ew.AttrEncoded("title", entry->Title);
        const TZorvLinkArea &a = entry->Area();
        {
            TElementWriter aw(ew.Child("area"));
            aw.AttrInt("shape", static_cast<int>(a.Shape));
            aw.Attr("alt", a.Alt);
            aw.Attr("ID", a.ID);
            aw.AttrCoords("coords", a.Coords);
        }
        TElementWriter evs(ew.Child("events"));
        // Data() would create an empty object for each entry without events, just by saving; this
        // call makes nothing. The events element is written in either case.
        const TInteractiveData *data = entry->DataIfMade();
        evs.AttrEncoded("title", data ? data->Title : QString());
        if (!data)
            continue;
        for (const auto &e : data->EventItems) {
            if (e->BehaviourItems.IsEmpty())
                continue;
            TElementWriter evw(evs.Child("event"));
            evw.Attr("eventType", e->EventType);
            evw.AttrBool("isChecked", e->IsChecked);
            for (const auto &b : e->BehaviourItems) {
                TElementWriter bw(evw.Child("behaviour"));
                bw.AttrEncoded("title", b->Title);
                bw.AttrBool("isChecked", b->IsChecked);
                bw.AttrBool("isWait", b->IsWait);
                bw.AttrBool("isLoop", b->IsLoop);
                bw.Attr("execMode", ExecModeName(b->ExecMode));
                for (const auto &t : b->TargetItems)
                    ExportTarget(bw.Child("target"), *t, ComID);
            }
        }
    }
}

// With AReuseEntries the existing objects survive and are filled again, so the caller must be sure
// that nothing relies on their old content. A null node empties the list whatever the flag says.
void TInteractiveEntries::ImportXml(pugi::xml_node AXmlNode, const QString &ComID, bool AReuseEntries)
{
    Q_UNUSED(ComID) // self references are kept as written
    if (!AReuseEntries || !AXmlNode)
        Clear();
    if (!AXmlNode)
        return;
    // Entries kept are read into again; whatever is left over at the end goes.
    qsizetype count = 0;
    ForEachElement(AXmlNode, [&](pugi::xml_node n) {
        // count is both the number of entries read well so far and the position the next one goes
        // to.
        TInteractiveEntry *entry = TakeItemForRead(FItems, count);
        try {
            ImportEntry(n, *entry);
        } catch (const std::exception &e) {
            // A broken entry costs only itself: the next one is read into its place.
            WriteLog(QStringLiteral("Interaction entry skipped: %1").arg(QString::fromUtf8(e.what())));
            return;
        }
        // Reached only when the entry was read without an exception. If the second of three
        // elements throws, count stays 1, the third is read into position 1, and count ends at 2.
        ++count;
    });
    // No element, or none that could be read, gives the same result as a null node.
    if (count == 0) {
        Clear();
        return;
    }
    // Removes reused entries beyond the new number, and also a half-read one left at the end when
    // the last element threw. The list holds plain owning pointers, so each is taken out and
    // deleted here.
    while (FItems.size() > count)
        delete FItems.takeLast();
}
