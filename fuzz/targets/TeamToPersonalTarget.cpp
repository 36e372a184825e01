// team_to_personal: the bytes as a team project file saved as a personal project file.
//
// What the program promises:
//  - a failure raises and leaves no target file;
//  - a success writes a container whose index reads, has no "enterprise" element, no
//    team attribute and no node flagged "isdeleted", whose project type (when given)
//    is the personal one, and whose other entries are the source's, byte for byte;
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

using namespace zvfuzz;

namespace {

QByteArray ReadBytes(const QString &AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool HasTeamTrace(pugi::xml_node ANode)
{
    for (const char *name :
         {"author", "createdate", "modifieddate", "isdeleted", "ismodified", "syncversion", "lasteditor"})
        if (ANode.attribute(name))
            return true;
    for (pugi::xml_node c = ANode.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && HasTeamTrace(c))
            return true;
    return false;
}

/** The entries of a container by name, all but the index; empty when it does not read. */
QMap<QString, QByteArray> Entries(QByteArray ABytes, QByteArray *AIndex)
{
    QMap<QString, QByteArray> out;
    QBuffer buffer(&ABytes);
    buffer.open(QIODevice::ReadOnly);
    TZipFileEx zip;
    zip.Open(&buffer, zmRead);
    for (const QString &name : zip.FileNames()) {
        QByteArray bytes;
        zip.Read(name, bytes);
        if (name == QLatin1String("Main.zvk"))
            *AIndex = bytes;
        else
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
    QByteArray index, sourceIndex;
    QMap<QString, QByteArray> written, original;
    try {
        written = Entries(ReadBytes(target), &index);
        original = Entries(bytes, &sourceIndex);
    } catch (...) {
        Check(false, "the written container reads");
        return 0;
    }
    Check(written == original, "the other entries are the source's");
    pugi::xml_document doc;
    Check(bool(doc.load_buffer(index.constData(), size_t(index.size()))), "the written index reads");
    const pugi::xml_node top = doc.document_element();
    Check(!top.child("enterprise"), "no team element");
    if (pugi::xml_attribute type = top.child("params").child("projectParam").attribute("projectType"))
        Check(QLatin1String(type.value()) == QLatin1String("ptPersonalProject"), "a personal project");
    for (const char *list : {"pages", "masters"})
        for (pugi::xml_node n = top.child(list); n; n = n.next_sibling(list))
            Check(!HasTeamTrace(n), "no team attribute and no deleted node");
    return 0;
}
