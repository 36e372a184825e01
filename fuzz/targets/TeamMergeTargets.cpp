// Merging a team download (a patch of pages or a whole index) into a team project file.

#include "../FuzzSupport.h"
#include "../FuzzTargets.h"

#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvProjectManager.h>

#include <QBuffer>
#include <QFile>

using namespace zvfuzz;

namespace {

// A file that cannot be opened reads as empty bytes, so in the comparison after a failed merge a
// missing project file shows up as a mismatch instead of passing unnoticed.
QByteArray ReadTeamFile(const QString &APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/** A synchronised team project of three pages, as its file's bytes. */
QByteArray FixedTeamProject(QStringList &APageIDs)
{
    // CurrentProjectType is shared by the whole process, so the old value is kept here and put
    // back only after the save; a return added in between would leave later runs in the team type.
    const TZorvProjectType oldType = CurrentProjectType;
    CurrentProjectType = ptTeamProject;
    TProjectManager manager;
    Check(manager.CreateNew(nullptr, nullptr, TZorvProjectParams()), "the fixed team project is made");
    TZorvDocument *doc = manager.Document();
    doc->AddPage(doc->MainModule(), QStringLiteral("Two"));
    doc->AddPage(doc->MainModule(), QStringLiteral("Three"));
    doc->EnterpriseParams().SyncID = QStringLiteral("S1");
    doc->EnterpriseParams().SyncVersion = 1;
    // The IDs are collected after both pages are added, in the order the node list gives them, and
    // the merge target picks its page to remove by position in this list.
    for (TZorvAbstractNode *n : doc->GetMainModule()->GetAllVisibleNodes(false))
        APageIDs << n->ID();
    const QString path = Scratch(QStringLiteral("teammerge")) + QStringLiteral("/fixed.zvt");
    manager.SaveProjectToFile(path, sstNormal);
    CurrentProjectType = oldType;
    return ReadTeamFile(path);
}

} // namespace

int ZvFuzz_team_merge(const uint8_t *data, size_t size)
{
    SetUp();
    // The first byte: bit 0 the bytes are an index (else a patch), bit 1 the second page
    // is removed, bit 2 an ID that is no page is removed.
    if (size < 1)
        return 0;
    // The static initialiser registers the factory once per process, and it stands before the
    // fixed project is built so that every TProjectManager here is used with the factory in place.
    static bool registered = [] {
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        return true;
    }();
    (void)registered;
    // This list has to be declared before the project bytes, because building those fills it. Both
    // are made once, so each run starts from the same file and the same IDs.
    static QStringList pages;
    static const QByteArray project = FixedTeamProject(pages);
    const bool isIndex = data[0] & 1;
    // A first byte of 6, for example, has bits 1 and 2 set and bit 0 clear: the bytes are merged
    // as a patch, with the second ID and an unknown one to remove.
    QStringList removed;
    if ((data[0] & 2) && pages.size() > 1)
        removed << pages[1];
    if (data[0] & 4)
        removed << QStringLiteral("no-such-page");
    QByteArray download = Bytes(data + 1, size - 1);
    const QString path = Scratch(QStringLiteral("teammerge")) + QStringLiteral("/project.zvt");
    // The file is written afresh on every run, since a successful merge by an earlier input may
    // have changed it.
    WriteFile(path, project);
    const TZorvProjectType oldType = CurrentProjectType;
    CurrentProjectType = ptTeamProject;
    bool merged = false;
    {
        // The manager and the stream live in this inner block, so both are gone before the file is
        // read back and opened by a second manager.
        TProjectManager manager;
        Check(manager.OpenProject(nullptr, nullptr, path, false), "the fixed team project opens");
        QBuffer stream(&download);
        stream.open(QIODevice::ReadOnly);
        try {
            // A false result and an exception count alike as a failed merge, and both must leave
            // the file untouched.
            merged = manager.UpdatePagesData(path, &stream, isIndex, removed);
        } catch (const std::exception &) {
            merged = false;
        }
    }
    if (!merged) {
        Check(ReadTeamFile(path) == project, "a failed merge leaves the file byte for byte");
    } else {
        QFile f(path);
        Check(f.open(QIODevice::ReadOnly) && TProjectManager::ValidateEnterpriseFileFormat(&f),
              "a merged file is still a team project");
        f.close();
        TProjectManager again;
        bool opened = false;
        try {
            opened = again.OpenProject(nullptr, nullptr, path, false);
        } catch (const std::exception &) {
            opened = false;
        }
        Check(opened, "a merged project opens");
    }
    CurrentProjectType = oldType;
    return 0;
}
