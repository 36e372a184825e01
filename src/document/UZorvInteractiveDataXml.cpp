// The interaction subtree "interactiveData" of a component element.

#include "UZorvInteractiveData.h"
#include "UZorvInteractiveXmlForms.h"

#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/ZvValueForms.h>

#include <charconv>
#include <cstring>

using namespace ZvInteractiveXml;

namespace {

enum TVarTypeCode { vtInteger = 3, vtDouble = 4, vtBoolean = 11, vtInt64 = 20, vtString = 256 };

const char *ExecModeName(TInteractiveExecuteMode m) { return m == emParallel ? "emParallel" : "emSequence"; }

TInteractiveExecuteMode ExecModeOf(pugi::xml_node n)
{
    const char *v = n.attribute("execMode").value();
    if (std::strcmp(v, "emSequence") == 0)
        return emSequence;
    if (std::strcmp(v, "emParallel") == 0)
        return emParallel;
    // Any other case of the names; an unknown one is the first value.
    return EnumFromName<TInteractiveExecuteMode>(QString::fromUtf8(v));
}

template <typename F>
void ForEachElement(pugi::xml_node n, F f)
{
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            f(c);
}

void WriteValue(pugi::xml_node n, const TInteractiveCommandParam &p)
{
    const QVariant &v = p.Value;
    char buf[32];
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        AddAttrBool(n, "value", v.toBool());
        return;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        AddAttrInt(n, "value", v.toLongLong());
        return;
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const auto r = std::to_chars(buf, buf + sizeof buf, v.toULongLong());
        n.append_attribute("value").set_value(buf, static_cast<size_t>(r.ptr - buf));
        return;
    }
    case QMetaType::QString:
        AddAttr(n, "value", *static_cast<const QString *>(v.constData()));
        return;
    default:
        AddAttr(n, "value", InteractiveValueToText(v));
    }
}

void ExportParam(pugi::xml_node n, const TInteractiveCommandParam &p)
{
    AddAttr(n, "name", p.ParamName);
    if (p.Unreadable) {
        // Written back exactly as it was read.
        if (p.Unreadable->HasValue)
            AddAttr(n, "value", p.Unreadable->Text);
        AddAttrInt(n, "varType", p.Unreadable->VarType);
    } else {
        WriteValue(n, p);
        AddAttrInt(n, "varType", InteractiveVarTypeOf(p.Value));
    }
    AddAttrEncoded(n, "description", p.Description);
}

void ExportTarget(pugi::xml_node n, const TInteractiveTarget &t, const QString &ComID)
{
    AddAttr(n, "targetID", t.TargetID);
    if (t.TargetID == ComID)
        AddAttr(n, "IsNeedReplaceAsSelfID", "True");
    AddAttrBool(n, "isChecked", t.IsChecked);
    AddAttrBool(n, "isAutoRecovery", t.IsAutoRecovery);
    AddAttrBool(n, "isLoop", t.IsLoop);
    AddAttr(n, "execMode", ExecModeName(t.ExecMode));
    for (const auto &c : t.CommandItems) {
        pugi::xml_node cn = n.append_child("command");
        AddAttr(cn, "name", c->CmdName);
        AddAttrBool(cn, "isChecked", c->IsChecked);
        AddAttrEncoded(cn, "descrition", c->Descrition);
        for (const auto &p : c->Params)
            ExportParam(cn.append_child("param"), *p);
    }
}

void ImportParam(pugi::xml_node n, TInteractiveCommandParam &p)
{
    p.ParamName = AttrStr(n, "name");
    p.Description = AttrDecoded(n, "description");
    const pugi::xml_attribute va = n.attribute("value");
    const char *text = va.value();
    const int varType = AttrInt(n, "varType", 0);
    bool ok = true;
    switch (varType) {
    case vtInteger:
        if (const auto v = va ? ParseInt32(text) : std::nullopt)
            p.Value = QVariant::fromValue<qint32>(*v);
        else
            ok = false;
        break;
    case vtInt64:
        if (const auto v = va ? ParseInt64(text) : std::nullopt)
            p.Value = QVariant::fromValue<qint64>(*v);
        else
            ok = false;
        break;
    case vtBoolean:
        if (const auto v = va ? ParseBool(text) : std::nullopt)
            p.Value = *v;
        else
            ok = false;
        break;
    case vtDouble:
        if (const auto v = va ? ParseFloat(text) : std::nullopt)
            p.Value = *v;
        else
            ok = false;
        break;
    default:
        p.Value = AttrStr(n, "value");
        break;
    }
    if (!ok) {
        // Keeping it costs nothing; dropping it would lose the entry at the next save.
        auto stored = std::make_shared<TInteractiveCommandParam::TStoredForm>();
        stored->VarType = varType;
        stored->HasValue = static_cast<bool>(va);
        stored->Text = QString::fromUtf8(text);
        p.Value = stored->Text;
        p.Unreadable = std::move(stored);
        WriteLog(QStringLiteral("Interaction parameter \"%1\": value \"%2\" is not of varType %3; kept as stored.")
                     .arg(p.ParamName, p.Unreadable->Text)
                     .arg(varType));
    }
}

void ImportTarget(pugi::xml_node n, TInteractiveTarget &t)
{
    t.TargetID = AttrStr(n, "targetID");
    t.IsChecked = AttrBool(n, "isChecked");
    t.IsAutoRecovery = AttrBool(n, "isAutoRecovery");
    t.IsLoop = AttrBool(n, "isLoop");
    t.ExecMode = ExecModeOf(n);
    ForEachElement(n, [&](pugi::xml_node cn) {
        TInteractiveCommand *c = t.CommandItems.Add();
        c->CmdName = AttrStr(cn, "name");
        c->IsChecked = AttrBool(cn, "isChecked");
        c->Descrition = AttrDecoded(cn, "descrition");
        ForEachElement(cn, [&](pugi::xml_node pn) { ImportParam(pn, *c->Params.Add()); });
    });
}

void ImportEntry(pugi::xml_node n, TInteractiveEntry &entry)
{
    entry.Title = AttrDecoded(n, "title");
    if (pugi::xml_node area = n.child("area")) {
        TZorvLinkArea &a = entry.Area();
        a.Shape = static_cast<TZorvLinkAreaShape>(AttrInt(area, "shape", 0));
        a.Alt = AttrStr(area, "alt");
        a.ID = AttrStr(area, "ID");
        a.Coords = AttrCoords(area, "coords");
    }
    pugi::xml_node events = n.child("events");
    if (!events)
        return;
    TInteractiveData &data = *entry.Data();
    data.Title = AttrDecoded(events, "title");
    ForEachElement(events, [&](pugi::xml_node en) {
        auto event = std::make_shared<TInteractiveEvent>();
        event->EventType = AttrStr(en, "eventType");
        if (event->EventType.isEmpty())
            event->EventType = QStringLiteral("atClick");
        event->IsChecked = AttrBool(en, "isChecked");
        event->BehaviourItems.Clear();
        ForEachElement(en, [&](pugi::xml_node bn) {
            TInteractiveBehaviour *b = event->BehaviourItems.Add();
            b->Title = AttrDecoded(bn, "title");
            b->IsChecked = AttrBool(bn, "isChecked");
            b->IsWait = AttrBool(bn, "isWait");
            b->IsLoop = AttrBool(bn, "isLoop");
            b->ExecMode = ExecModeOf(bn);
            ForEachElement(bn, [&](pugi::xml_node tn) { ImportTarget(tn, *b->TargetItems.Add()); });
        });
        if (!event->BehaviourItems.IsEmpty())
            data.EventItems.Add(std::move(event));
    });
}

} // namespace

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

bool InteractiveValueFromText(const QString &AText, int AVarType, QVariant &AValue)
{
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

void TInteractiveEntries::ExportXml(pugi::xml_node AXmlNode, const QString &ComID) const
{
    if (!AXmlNode)
        return;
    AXmlNode.remove_attributes();
    AXmlNode.remove_children();
    for (const TInteractiveEntry *entry : FItems) {
        pugi::xml_node en = AXmlNode.append_child("entry");
        AddAttrEncoded(en, "title", entry->Title);
        const TZorvLinkArea &a = entry->Area();
        pugi::xml_node an = en.append_child("area");
        AddAttrInt(an, "shape", static_cast<int>(a.Shape));
        AddAttr(an, "alt", a.Alt);
        AddAttr(an, "ID", a.ID);
        AddAttrCoords(an, "coords", a.Coords);
        pugi::xml_node evs = en.append_child("events");
        const TInteractiveData &data = *entry->Data();
        AddAttrEncoded(evs, "title", data.Title);
        for (const auto &e : data.EventItems) {
            if (e->BehaviourItems.IsEmpty())
                continue;
            pugi::xml_node evn = evs.append_child("event");
            AddAttr(evn, "eventType", e->EventType);
            AddAttrBool(evn, "isChecked", e->IsChecked);
            for (const auto &b : e->BehaviourItems) {
                pugi::xml_node bn = evn.append_child("behaviour");
                AddAttrEncoded(bn, "title", b->Title);
                AddAttrBool(bn, "isChecked", b->IsChecked);
                AddAttrBool(bn, "isWait", b->IsWait);
                AddAttrBool(bn, "isLoop", b->IsLoop);
                AddAttr(bn, "execMode", ExecModeName(b->ExecMode));
                for (const auto &t : b->TargetItems)
                    ExportTarget(bn.append_child("target"), *t, ComID);
            }
        }
    }
}

void TInteractiveEntries::ImportXml(pugi::xml_node AXmlNode, const QString &ComID)
{
    Q_UNUSED(ComID) // self references are kept as written
    Clear();
    if (!AXmlNode)
        return;
    ForEachElement(AXmlNode, [&](pugi::xml_node n) {
        auto *entry = new TInteractiveEntry;
        try {
            ImportEntry(n, *entry);
        } catch (const std::exception &e) {
            // A broken entry costs only itself.
            WriteLog(QStringLiteral("Interaction entry skipped: %1").arg(QString::fromUtf8(e.what())));
            delete entry;
            return;
        }
        FItems.append(entry);
    });
}
