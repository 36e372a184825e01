// team_to_personal: the bytes as a team project file saved as a personal project file.
//
// What the program promises:
//  - a failure raises and leaves no target file;
//  - a success writes a container whose index reads, has no "enterprise" element, no
//    team attribute and no node flagged "isdeleted", whose project type (when given)
//    is the personal one, and whose other entries are the source's, byte for byte (an
//    entry the zip reader cannot take is copied as its stored bytes; the copy writes its
//    headers anew, so one the reader refused for headers that disagree may read in the
//    target, and one that stays unreadable is no fault of the conversion);
//  - the source file is never changed; no crash, sanitizer report or hang.
//
// Linked with the export targets: the conversion is an entry point of the export library.

#include "../FuzzSupport.h"
#include "../FuzzTargets.h"

#include <document/ZipFileEx.h>
#include <export/UFunctionModules.h>

#include <pugixml.hpp>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <optional>

using namespace zvfuzz;

namespace {

QByteArray ReadBytes(const QString &AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/** Whether the element or one inside it carries a team attribute; the walk keeps no stack, as
 *  the elements may nest as deep as the index is long. */
bool HasTeamTrace(pugi::xml_node ARoot)
{
    for (pugi::xml_node n = ARoot; n;) {
        if (n.type() == pugi::node_element)
            for (const char *name :
                 {"author", "createdate", "modifieddate", "isdeleted", "ismodified", "syncversion", "lasteditor"})
                if (n.attribute(name))
                    return true;
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n != ARoot && !n.next_sibling())
            n = n.parent();
        n = n == ARoot ? pugi::xml_node() : n.next_sibling();
    }
    return false;
}

/** Whether the zip reader takes the name for "Main.zvk": ASCII letters in any case. */
bool IsIndexName(const QString &AName)
{
    const QLatin1String index("main.zvk");
    if (AName.size() != index.size())
        return false;
    for (qsizetype i = 0; i < AName.size(); ++i) {
        const char16_t c = AName.at(i).unicode();
        if ((c >= u'A' && c <= u'Z' ? c + 32 : c) != char16_t(index.at(i).unicode()))
            return false;
    }
    return true;
}

/** A container's entries by name: each one's bytes, or none for an entry the zip reader
 *  cannot take (an unknown method, a damaged stream). */
using TEntries = QMap<QString, std::optional<QByteArray>>;

/** The entries; AIndexName gets the stored name of the entry the reader takes as the index
 *  (it finds names without regard to the case of ASCII letters). */
TEntries Entries(QByteArray ABytes, QString *AIndexName)
{
    TEntries out;
    QBuffer buffer(&ABytes);
    buffer.open(QIODevice::ReadOnly);
    TZipFileEx zip;
    zip.Open(&buffer, zmRead);
    const int index = zip.IndexOf(QStringLiteral("Main.zvk"));
    *AIndexName = index >= 0 ? zip.GetFileName(index) : QString();
    for (const QString &name : zip.FileNames()) {
        std::optional<QByteArray> bytes;
        try {
            QByteArray read;
            zip.Read(name, read);
            bytes = read;
        } catch (...) {
        }
        out.insert(name, bytes);
    }
    return out;
}

} // namespace

int ZvFuzz_team_to_personal(const uint8_t *data, size_t size)
{
    SetUp();
    const QString root = Scratch(QStringLiteral("team_to_personal"));
    const QString source = root + QStringLiteral("/team.zvt");
    const QString target = root + QStringLiteral("/personal.zv");
    const QByteArray bytes = Bytes(data, size);
    WriteFile(source, bytes);
    bool converted = true;
    try {
        ConvertTeamProjectFile(source, target);
    } catch (...) {
        converted = false;
    }
    Check(ReadBytes(source) == bytes, "the source is unchanged");
    if (!converted) {
        Check(!QFileInfo::exists(target), "a failed conversion leaves no target");
        return 0;
    }
    TEntries written, original;
    QString writtenIndex, sourceIndex;
    try {
        written = Entries(ReadBytes(target), &writtenIndex);
        original = Entries(bytes, &sourceIndex);
    } catch (...) {
        Check(false, "the written container reads");
        return 0;
    }
    // The converter replaces the entry its reader found (by a name in any case) with "Main.zvk",
    // and drops every other entry of that name in another case, which a reader could take instead.
    const std::optional<QByteArray> index = written.take(QStringLiteral("Main.zvk"));
    original.removeIf([](const auto &AEntry) { return IsIndexName(AEntry.key()); });
    Check(index.has_value(), "the written index reads");
    Check(written.keys() == original.keys(), "the other entries are the source's");
    for (auto it = original.cbegin(); it != original.cend(); ++it)
        if (it.value())
            Check(written.value(it.key()) == it.value(), "the other entries are the source's");
    pugi::xml_document doc;
    Check(bool(doc.load_buffer(index->constData(), size_t(index->size()))), "the written index parses");
    const pugi::xml_node top = doc.document_element();
    Check(!top.child("enterprise"), "no team element");
    if (pugi::xml_attribute type = top.child("params").child("projectParam").attribute("projectType"))
        Check(QLatin1String(type.value()) == QLatin1String("ptPersonalProject"), "a personal project");
    for (const char *list : {"pages", "masters"})
        for (pugi::xml_node n = top.child(list); n; n = n.next_sibling(list))
            Check(!HasTeamTrace(n), "no team attribute and no deleted node");
    return 0;
}
