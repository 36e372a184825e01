// Opening a project from its bytes, and the page and index XML readers with
// their upgrade chains.

#include "../FuzzSupport.h"
#include "../FuzzTargets.h"

#include <document/UComDataUpdate.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentCompatibile.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvDocumentReader.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <foundation/HalvikError.h>

#include <QBuffer>

using namespace zvfuzz;

namespace {

// Feeds arbitrary bytes to the readers of whole projects, page XML and index XML. Input may be
// refused with EZvException, which ends or skips that attempt; the same exception on text or a
// project the program has just written is a failed check. Projects and pages are therefore written
// and read again, while the index is only loaded and upgraded. The project factory and current
// project type are process-wide, so they are set once, before the first document opens.
void SetUpProjects()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    CurrentProjectType = ptPersonalProject;
}

} // namespace

int ZvFuzz_project_open(const uint8_t *data, size_t size)
{
    SetUp();
    SetUpProjects();
    // Kept as a changeable copy, because the document is opened for reading and writing on this
    // very buffer.
    QByteArray bytes = Bytes(data, size);
    QByteArray saved;
    try {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        TZorvDocument doc;
        doc.Open(&buffer, omReadWrite, QStringLiteral("fuzz"));
        doc.GetMainModule();
        doc.GetMasterModule();
        // Loads the pages before writing, so a page that can't be read ends the run here and is
        // not reported as a failure of the written project.
        doc.LoadAllPages();
        QBuffer out;
        out.open(QIODevice::ReadWrite);
        doc.Write(&out, true, false);
        saved = out.data();
    } catch (const EZvException &) {
        return 0;
    }
    // What the program wrote, it opens again.
    QBuffer again(&saved);
    again.open(QIODevice::ReadOnly);
    TZorvDocument doc;
    try {
        doc.Open(&again, omRead, QStringLiteral("fuzz"));
        doc.GetMainModule();
        doc.LoadAllPages();
    } catch (const EZvException &e) {
        Check(false, QStringLiteral("a written project opens again: %1").arg(e.Message()));
    }
    return 0;
}

int ZvFuzz_page_xml(const uint8_t *data, size_t size)
{
    SetUp();
    const QByteArray input = Bytes(data, size);
    QByteArray upgraded;
    try {
        bool changed = false;
        upgraded = UpgradePageStream(input, changed);
    } catch (const EZvException &) {
        // Emptied so that the loop below skips it; the input itself is still tried.
        upgraded.clear();
    }
    // The page reader gets the text both as it came and after the upgrade.
    for (const QByteArray &text : {input, upgraded}) {
        if (text.isEmpty())
            continue;
        TZorvPageDocument page;
        try {
            page.LoadFromBytes(text);
        } catch (const EZvException &) {
            continue;
        }
        try {
            // These calls are made only to run their reading code, so the results are dropped. The
            // first one that raises skips the rest, and the page is still written afterwards.
            page.PageSize();
            page.DefaultPageSize();
            page.ClipArea();
            page.FontSize();
            page.FontFamily();
            page.GuideLineValueList();
            page.GetAllRefMasterID();
            page.GetMasterReference();
            page.GetValidRectWithXML();
            page.GetAllComIds();
            page.ZorvPlatform();
            page.ScreenOrientation();
            page.BackgroundColor();
        } catch (const EZvException &) {
        }
        // The text the page writes reads back to the same text.
        const QByteArray written = page.WriteToBytes();
        TZorvPageDocument back;
        try {
            back.LoadFromBytes(written);
        } catch (const EZvException &e) {
            Check(false, QStringLiteral("a written page reads back: %1").arg(e.Message()));
        }
        // Compared with the first writing, not with the input, whose layout may differ from what
        // the page writes.
        Check(back.WriteToBytes() == written, "a written page round-trips");

        // The same text is tried as a master too, where being refused is an accepted outcome.
        TZorvMasterDocument master;
        try {
            master.LoadFromBytes(text);
            master.MasterCtrlData();
            master.WriteToBytes();
        } catch (const EZvException &) {
        }
    }
    return 0;
}

int ZvFuzz_index_xml(const uint8_t *data, size_t size)
{
    SetUp();
    if (size < 1)
        return 0;
    // The first byte picks the kind of document, the rest is the index.
    const TDocumentType type = TDocumentType(data[0] % 3);
    const QByteArray input = Bytes(data + 1, size - 1);
    pugi::xml_document index;
    try {
        LoadProjectXml(index, input, QStringLiteral("Main.zvk"));
    } catch (const EZvException &) {
        return 0;
    }
    QBuffer container;
    container.open(QIODevice::ReadWrite);
    TProjectDefaultDocumentStrategy strategy;
    // The strategy is given its in-memory container before a resource is added and before the
    // upgrade, which works through the same strategy.
    strategy.BeforeSave(&container, omReadWrite);
    strategy.AddResourceBytes(QStringLiteral("Config/ComLinkSource.xml"), "<LinkSources version=\"1.02\" />");
    try {
        UpgradeIndexXml(index, type, omReadWrite, QStringLiteral("fuzz"), strategy);
    } catch (const EZvException &) {
    }
    // Also reached when the upgrade raised, so whether the strategy is still open is asked first.
    if (strategy.IsOpen())
        strategy.AfterSave();
    return 0;
}
