#include "UIconLibDocument.h"

#include <foundation/HalvikError.h>

#include <QHash>

#include <pugixml.hpp>

namespace {

QString Text(const char *AUtf8) { return QString::fromUtf8(AUtf8); }

/** Trims characters up to U+0020 at both ends, as the format's ids are trimmed. */
QString TrimControls(const QString &AValue)
{
    qsizetype b = 0, e = AValue.size();
    while (b < e && AValue.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && AValue.at(e - 1).unicode() <= 0x20)
        --e;
    return AValue.mid(b, e - b);
}

template<typename T, size_t N>
T EnumByName(const char *AName, const char *const (&ANames)[N], T ASentinel)
{
    const QString name = Text(AName);
    for (size_t i = 0; i < N; ++i)
        if (name.compare(QLatin1String(ANames[i]), Qt::CaseInsensitive) == 0)
            return T(i);
    return ASentinel;
}

pugi::xml_node RequiredChild(pugi::xml_node AParent, const char *AName)
{
    pugi::xml_node n = AParent.child(AName);
    if (!n)
        throw EHalvikError(QStringLiteral("icon library index: \"%1\" missing.").arg(QLatin1String(AName)));
    return n;
}

} // namespace

void TIconLibDocument::LoadFromStream(const QByteArray &AXml)
{
    FLibParams = TIconLibParams();
    FLibItemList.clear();
    try {
        pugi::xml_document doc;
        const pugi::xml_parse_result r = doc.load_buffer(AXml.constData(), size_t(AXml.size()));
        if (!r)
            throw EHalvikError(QStringLiteral("icon library index: %1").arg(Text(r.description())));
        const pugi::xml_node root = doc.document_element();
        const pugi::xml_node params = RequiredChild(root, "params");
        static const char *const charges[] = {"CtFree", "CtCharge"};
        static const char *const owners[] = {"CtSystem", "CtCustom"};
        static const char *const sorts[] = {"StNone", "StTop", "StMostTop"};
        FLibParams.ChargeType = EnumByName(params.attribute("Charge").value(), charges, TIconChargeType::Unknown);
        FLibParams.OwnerType = EnumByName(params.attribute("OwnerType").value(), owners, TIconOwnerType::Unknown);
        FLibParams.SortType = EnumByName(params.attribute("SortType").value(), sorts, TIconSortType::Unknown);
        FLibParams.LibName = Text(params.attribute("Name").value());

        QHash<QString, TIconGroupItem> groups;
        for (pugi::xml_node g : RequiredChild(root, "groups").children()) {
            if (g.type() != pugi::node_element)
                continue;
            TIconGroupItem item;
            item.GroupID = Text(g.attribute("name").value());
            bool ok = false;
            item.Priority = Text(g.attribute("priority").value()).toInt(&ok);
            if (!ok)
                item.Priority = 0;
            item.GroupZn = Text(g.child("zhCN").text().get());
            item.GroupEn = Text(g.child("enUS").text().get());
            if (groups.contains(item.GroupID))
                throw EHalvikError(QStringLiteral("icon library index: group \"%1\" declared twice.").arg(item.GroupID));
            groups.insert(item.GroupID, item);
        }
        for (pugi::xml_node n : RequiredChild(root, "items").children()) {
            if (n.type() != pugi::node_element)
                continue;
            TIconLibItem item;
            item.ID = TrimControls(Text(n.attribute("id").value()));
            const QString group = Text(n.child("group").text().get());
            const auto g = groups.constFind(group);
            if (g == groups.cend())
                throw EHalvikError(group + QStringLiteral(" missing."));
            item.Priority = g->Priority;
            item.GroupZn = g->GroupZn;
            item.GroupEn = g->GroupEn;
            const pugi::xml_node keys = RequiredChild(n, "searchKey");
            item.SearchZn = Text(keys.child("zhCN").text().get()).trimmed();
            item.SearchEn = Text(keys.child("enUS").text().get()).trimmed();
            item.SearchSpell = Text(keys.child("zhSpell").text().get()).trimmed();
            FLibItemList.append(item);
        }
    } catch (...) {
        FLibParams = TIconLibParams();
        FLibItemList.clear();
        throw;
    }
}
