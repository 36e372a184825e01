#include "UTeamRestoreBase.h"

#include "UZorvDocument.h"
#include "UZorvDocumentReader.h"
#include "ZipFileEx.h"

#include <foundation/UXmlNodeHelper.h>

#include <QBuffer>
#include <QHash>
#include <QRegularExpression>
#include <QSize>
#include <QString>

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <optional>
#include <sstream>

namespace {

/** Where a node of the index sits: its element, the ID of the page above it (empty at the
 *  top and for master pages) and of the node before it among the same parent's. */
struct TPlace {
    pugi::xml_node Element;
    QString Parent;
    QString Before;
};
using TPlaces = QHash<QString, TPlace>;

QString IdOf(pugi::xml_node AElement)
{
    return QString::fromUtf8(AElement.attribute("ID").value()).trimmed();
}

bool BoolOf(pugi::xml_node AElement, const char *AName)
{
    return QString::fromUtf8(AElement.attribute(AName).value()).trimmed().compare(QLatin1String("true"),
                                                                                 Qt::CaseInsensitive) == 0;
}

void SetAttr(pugi::xml_node AElement, const char *AName, const QString &AValue)
{
    pugi::xml_attribute a = AElement.attribute(AName);
    if (!a)
        a = AElement.append_attribute(AName);
    a.set_value(AValue.toUtf8().constData());
}

void SetBool(pugi::xml_node AElement, const char *AName, bool AValue)
{
    SetAttr(AElement, AName, AValue ? QStringLiteral("True") : QStringLiteral("False"));
}

/** The pages of the index, nested, without recursion (a damaged index may nest deeply). */
TPlaces PagePlaces(pugi::xml_node ARoot)
{
    TPlaces places;
    struct TLevel {
        pugi::xml_node Element;
        QString Id;
    };
    QList<TLevel> pending{{ARoot.child("pages"), QString()}};
    while (!pending.isEmpty()) {
        const TLevel level = pending.takeLast();
        QString before;
        for (pugi::xml_node e : level.Element.children("page")) {
            const QString id = IdOf(e);
            if (id.isEmpty() || places.contains(id))
                continue;
            places.insert(id, {e, level.Id, before});
            before = id;
            pending.append({e, id});
        }
    }
    return places;
}

TPlaces MasterPlaces(pugi::xml_node ARoot)
{
    TPlaces places;
    QString before;
    for (pugi::xml_node e : ARoot.child("masters").children("master")) {
        const QString id = IdOf(e);
        if (id.isEmpty() || places.contains(id))
            continue;
        places.insert(id, {e, QString(), before});
        before = id;
    }
    return places;
}

/** The project's default page size from the index ("(w,h)"); invalid when unreadable. */
QSize DefaultPageSizeOf(pugi::xml_node ARoot)
{
    static const QRegularExpression pair(QStringLiteral("^\\s*\\(?\\s*(\\d+)\\s*,\\s*(\\d+)\\s*\\)?\\s*$"));
    const QRegularExpressionMatch m =
        pair.match(QString::fromUtf8(ARoot.child("params").child("projectParam").attribute("pageSize").value()));
    return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
}

/**
 * A page's root as the page reads, whoever wrote it: a page shown in the editor is stored
 * with its size and screen ratio, one never shown may leave them out, and both read the
 * same (no size is the project's default size, no ratio is 0). Its attributes go in
 * name order, so that only what the page holds tells two of them apart.
 */
void CanonicalPageRoot(pugi::xml_node APage, const QSize &ADefaultSize)
{
    if (std::strcmp(APage.name(), "zizaze") != 0)
        return;
    const bool sized = APage.attribute("measureW").as_int(0) != 0 || APage.attribute("measureH").as_int(0) != 0;
    if (!sized && ADefaultSize.isValid()) {
        SetAttr(APage, "measureW", QString::number(ADefaultSize.width()));
        SetAttr(APage, "measureH", QString::number(ADefaultSize.height()));
    }
    if (!APage.attribute("mobileScreenScale"))
        SetAttr(APage, "mobileScreenScale", QStringLiteral("0"));
    QList<QPair<QByteArray, QByteArray>> attributes;
    for (const pugi::xml_attribute a : APage.attributes())
        attributes.append({QByteArray(a.name()), QByteArray(a.value())});
    std::sort(attributes.begin(), attributes.end());
    while (APage.first_attribute())
        APage.remove_attribute(APage.first_attribute());
    for (const auto &[name, value] : std::as_const(attributes))
        APage.append_attribute(name.constData()).set_value(value.constData());
}

/** A container read: its index parsed, its entries at hand. */
class TContainerView
{
public:
    explicit TContainerView(const QByteArray &ABytes) : FBytes(ABytes), FBuffer(&FBytes)
    {
        FBuffer.open(QIODevice::ReadOnly);
        FZip.Open(&FBuffer, zmRead);
        QByteArray index;
        if (FZip.IndexOf(QLatin1String(kMainIndexEntry)) >= 0)
            FZip.Read(QLatin1String(kMainIndexEntry), index);
        FHasIndex = !index.isEmpty() && XmlLoadFromBytes(Index, index) && Index.document_element();
        if (FHasIndex)
            FDefaultPageSize = DefaultPageSizeOf(Index.document_element());
    }
    bool HasIndex() const { return FHasIndex; }
    pugi::xml_node Root() const { return Index.document_element(); }
    /** The entry as its XML reads (formatting, and a page's size left to its default,
     *  aside); empty when there is none. */
    QByteArray Content(const QString &AName)
    {
        if (FZip.IndexOf(AName) < 0)
            return {};
        QByteArray bytes;
        FZip.Read(AName, bytes);
        pugi::xml_document xml;
        if (!XmlLoadFromBytes(xml, bytes))
            return bytes;
        CanonicalPageRoot(xml.document_element(), FDefaultPageSize);
        std::ostringstream out;
        xml.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
        return QByteArray::fromStdString(out.str());
    }
    pugi::xml_document Index;

private:
    QByteArray FBytes;
    QBuffer FBuffer;
    TZipFileEx FZip;
    bool FHasIndex = false;
    QSize FDefaultPageSize;
};

/**
 * Gives the restored nodes of one side (pages or master pages) the file's team state;
 * true when any of them counts as changed.
 */
bool RebaseSide(const TPlaces &ARestored, const TPlaces &ACurrent, TContainerView &ARestoredView,
                TContainerView &ACurrentView, const QString &AFolder)
{
    bool changed = false;
    for (auto it = ARestored.cbegin(); it != ARestored.cend(); ++it) {
        pugi::xml_node e = it->Element;
        const bool deleted = BoolOf(e, "isdeleted");
        const auto was = ACurrent.constFind(it.key());
        if (was == ACurrent.cend()) {
            // Removed meanwhile, or never synced: unless the backup removed it too, it goes
            // up as a page of its own.
            if (!deleted) {
                SetAttr(e, "syncversion", QStringLiteral("0"));
                SetBool(e, "ismodified", true);
                changed = true;
            }
            continue;
        }
        const pugi::xml_node now = was->Element;
        const QString entry = AFolder + it.key() + QStringLiteral(".zbx");
        const bool same = !deleted && !BoolOf(now, "isdeleted")
                          && QString::fromUtf8(e.attribute("name").value()) == QString::fromUtf8(now.attribute("name").value())
                          && it->Parent == was->Parent && it->Before == was->Before
                          && ARestoredView.Content(entry) == ACurrentView.Content(entry);
        // The file's own change not synced yet stays a change: the restored page differs
        // from the revision as much as the file's did, or it is that change itself.
        const bool modified = deleted || !same || BoolOf(now, "ismodified");
        SetAttr(e, "syncversion", QString::fromUtf8(now.attribute("syncversion").value()));
        SetBool(e, "ismodified", modified);
        changed = changed || modified;
    }
    return changed;
}

} // namespace

QByteArray RebaseRestoredTeamProject(const QByteArray &ARestored, const QByteArray &ACurrent)
{
    TContainerView restored(ARestored);
    // A file that no longer reads as a project gives no team state to take over.
    std::optional<TContainerView> read;
    try {
        read.emplace(ACurrent);
    } catch (const std::exception &) {
        return ARestored;
    }
    TContainerView &current = *read;
    if (!restored.HasIndex() || !current.HasIndex())
        return ARestored;
    const pugi::xml_node rRoot = restored.Root();
    const pugi::xml_node cRoot = current.Root();
    const pugi::xml_node rTeam = rRoot.child("enterprise");
    const pugi::xml_node cTeam = cRoot.child("enterprise");
    const QString syncId = QString::fromUtf8(cTeam.attribute("syncid").value()).trimmed();
    if (!rTeam || !cTeam || syncId.isEmpty() || IdOf(rRoot).isEmpty() || IdOf(rRoot) != IdOf(cRoot))
        return ARestored;

    const bool pages = RebaseSide(PagePlaces(rRoot), PagePlaces(cRoot), restored, current, QStringLiteral("ZBX/"));
    const bool masters =
        RebaseSide(MasterPlaces(rRoot), MasterPlaces(cRoot), restored, current, QStringLiteral("Master/"));
    // The project stands where the file stands: its sync ID and the revision it last synced.
    for (const pugi::xml_attribute a : cTeam.attributes())
        SetAttr(rTeam, a.name(), QString::fromUtf8(a.value()));
    if (pages || masters)
        SetBool(rTeam, "ismodified", true);

    QByteArray bytes = ARestored;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    TZipFileEx zip;
    zip.Open(&buffer, zmReadWrite);
    zip.Delete(QLatin1String(kMainIndexEntry));
    zip.Add(SaveProjectXml(restored.Index), QLatin1String(kMainIndexEntry));
    zip.Close();
    return buffer.data();
}
