/*
 * Checks exporting part of a project's page tree to a container file and importing such a file
 * into another project, by round trips through real files in a temporary directory. Most tests
 * build a source project, write it with ExportNodes, and then either reopen the container as a
 * document or import it into a second project held by a fake host. The hosts record alerts, status
 * changes and tree calls, while the answers to yes/no questions are scripted before the import
 * starts. Tests of refused or failed imports take the tree's shape beforehand and compare it
 * afterwards.
 */
#include "PagesTestSupport.h"
#include "ProjectTestSupport.h"
#include "TestSupport.h"

#include <document/UZorvAccountAccess.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvProjectFile.h>
#include <document/ZipFileEx.h>
#include <foundation/HalvikError.h>
#include <foundation/UZorvDataDirs.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pagestest;

namespace {

// A file that cannot be opened reads as an empty array, so a missing file and an empty one look
// the same to the caller.
QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper, not the
// calling test. The QFile destructor closes the file, so the bytes are written out by the time the
// call returns.
void WriteFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

/** The container's entries, with AEdit given the chance to change, drop (empty
 *  name) or keep each one. */
QByteArray RewriteZip(const QByteArray &container,
                      const std::function<void(QString &name, QByteArray &data)> &AEdit)
{
    ziptest::OpenArchive src(container, zmRead);
    TZipFileEx &reader = src.zip;
    QBuffer dst;
    dst.open(QIODevice::ReadWrite);
    TZipFileEx writer;
    writer.Open(&dst, zmWrite);
    for (const QString &original : reader.FileNames()) {
        QString name = original;
        QByteArray data;
        // The entry is read under its stored name; AEdit may change the other copy, which serves
        // only for writing.
        reader.Read(original, data);
        AEdit(name, data);
        if (!name.isEmpty())
            writer.Add(data, name);
    }
    // The archive is closed before its bytes are taken, because a zip file's directory of entries
    // comes at its end.
    writer.Close();
    reader.Close();
    return dst.data();
}

/** Opens a container file as a fragment document. */
std::unique_ptr<TZorvDocument> OpenFragment(const QString &path, QByteArray &keep)
{
    // QBuffer works directly on the array it is given, so the bytes live in the caller's variable
    // and not in a local one.
    keep = ReadFile(path);
    auto buffer = new QBuffer(&keep);
    buffer->open(QIODevice::ReadWrite);
    auto doc = std::make_unique<TZorvDocument>();
    // The type is set before Open, so it is already in place when the container is read.
    doc->SetDocumentType(dtFragment);
    doc->Open(buffer, omReadWrite, QString());
    delete buffer;
    return doc;
}

// Looks at direct children only and returns the first match, or null. The callers put the result
// through dynamic_cast, which passes null on, so one assertion covers both a missing node and one
// of the wrong type. The parent itself must not be null.
TZorvAbstractNode *ChildByTitle(TZorvAbstractNode *parent, const QString &title)
{
    for (TZorvAbstractNode *n : parent->AllNodeItems())
        if (n->Title() == title)
            return n;
    return nullptr;
}

// The IDs are sorted so that comparisons do not depend on the order of the masters in the module;
// an expected list has to be sorted too.
QStringList MasterIDs(TZorvDocument &doc)
{
    QStringList ids;
    for (TZorvMasterPage *m : doc.MasterModule()->ToArray())
        ids << m->ID();
    ids.sort();
    return ids;
}

// The node pointers point into the document of the host given to the builder and are good only
// while that document lives. BuildShop and BuildTarget set different members, so a test can hold a
// source and a target at once.
class PagesFragmentTest : public projecttest::TProjectTest
{
protected:
    /** "Shop": Screens/Home/Detail and Cart; Home shows Header and a picture and
     *  links to Detail and Cart, Detail shows Footer; Unused is used by nobody. */
    void BuildShop(TFakeHost &host, TZorvPlatform platform = MtMobile, QSize size = QSize(375, 667))
    {
        host.Doc = NewProject(QStringLiteral("Shop"), platform, size);
        TZorvDocument &doc = *host.Doc;
        Header = doc.AddMaster(QStringLiteral("Header"));
        Footer = doc.AddMaster(QStringLiteral("Footer"));
        Unused = doc.AddMaster(QStringLiteral("Unused"));
        Screens = doc.AddModule(doc.MainModule(), QStringLiteral("Screens"));
        Home = doc.AddPage(Screens, QStringLiteral("Home"));
        Detail = doc.AddPage(Home, QStringLiteral("Detail"));
        Cart = doc.AddPage(doc.MainModule(), QStringLiteral("Cart"));
        AddMasterInstance(Home, Header->ID());
        // Header is placed on Home twice, which is why the import test later finds a count of 2
        // under a single page ID.
        AddMasterInstance(Home, Header->ID());
        AddMasterInstance(Detail, Footer->ID());
        // Detail lies inside Screens and Cart outside it, so exporting Screens alone gives one
        // link whose target is copied and one whose target is not. Tests compare the targets in
        // this order.
        AddLink(Home, QStringLiteral("B1"), Detail->ID());
        AddLink(Home, QStringLiteral("B2"), Cart->ID());

        const QString dir = GetAppTempDir() + QStringLiteral("/imports");
        QDir().mkpath(dir);
        Picture = dir + QStringLiteral("/pic.png");
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(Picture, "PNG"));
        // The image control is written straight into the page's XML and names the picture by the
        // path of the file just saved. Export has to turn that path into an entry of the image
        // list.
        pugi::xml_node c = Home->PageDocument()->GetControlsData().append_child("control");
        XmlSetAttrStr(c, "controlID", QStringLiteral("IMG1"));
        XmlSetAttrStr(c, "controlTypeID", QStringLiteral("Image"));
        XmlSetNodeText(c.append_child("URL"), Picture);
    }

    /** An empty mobile project "Inbox" with one folder "Drop". */
    void BuildTarget(TFakeHost &host, TZorvPlatform platform = MtMobile, QSize size = QSize(375, 667),
                     TZorvScreenOrientation orientation = MoPortrait)
    {
        host.Doc = NewProject(QStringLiteral("Inbox"), platform, size, orientation);
        Drop = host.Doc->AddModule(host.Doc->MainModule(), QStringLiteral("Drop"));
        // Building the project changes it, so both flags are cleared here. Tests of refused
        // imports expect IsModified to be false afterwards, which means something only if it
        // starts out false.
        host.Doc->SetIsModified(false);
        host.Doc->MasterModule()->SetIsModified(false);
        // The selected node decides where an import goes; tests that need another target overwrite
        // this.
        host.Tree.Selected = {Drop};
    }

    // An empty list stands for Screens, because the shop's nodes come into being only inside this
    // call, after the caller has built its argument. The callers need just the path and the three
    // saved IDs.
    QString ExportShop(const QList<TZorvAbstractNode *> &nodes, const QString &name = QStringLiteral("shop.zx"))
    {
        TFakeHost host;
        BuildShop(host);
        TProjectFragment fragment(&host);
        const QString path = Dir.filePath(name);
        fragment.ExportNodes(nodes.isEmpty() ? QList<TZorvAbstractNode *>{Screens} : nodes, path);
        // The source goes away with this scope: keep what the tests compare by value.
        HeaderID = Header->ID();
        FooterID = Footer->ID();
        HomeID = Home->ID();
        // These pointers would dangle once the host is destroyed, so they are reset. Drop belongs
        // to the target project and is left alone, which lets a test call BuildTarget first and
        // ExportShop later.
        Header = Footer = Unused = nullptr;
        Screens = nullptr;
        Home = Detail = Cart = nullptr;
        return path;
    }

    QTemporaryDir Dir;
    TEnglishTexts Texts;
    // Answers has to be filled before an import that asks something. They are used in the order of
    // the questions, and Texts collects the question texts.
    TScriptedAlerts Boxes;
    TZorvMasterPage *Header = nullptr, *Footer = nullptr, *Unused = nullptr;
    TZorvModule *Screens = nullptr, *Drop = nullptr;
    TZorvPage *Home = nullptr, *Detail = nullptr, *Cart = nullptr;
    QString Picture;
    QString HeaderID, FooterID, HomeID;
};

TEST_F(PagesFragmentTest, ExportWritesTheSelectionWithTheMastersItUses)
{
    TFakeHost host;
    BuildShop(host);
    // The "out" folder does not exist yet, so the export has to create it before it can write the
    // file.
    const QString path = Dir.filePath(QStringLiteral("out/screens.zx"));
    TProjectFragment(&host).ExportNodes({Screens}, path);
    ASSERT_TRUE(ValidateProjectFileFormat(path));
    // Where Python is installed, its zip reader gives a second opinion: testzip returns None only
    // if every entry's checksum is right. Without Python this step is skipped.
    if (zvtest::HaveTool(QStringLiteral("python3"))) {
        QByteArray log;
        const QString check = QStringLiteral("import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1])\n"
                                             "assert z.testzip() is None\nassert 'Main.zvk' in z.namelist()\n");
        EXPECT_EQ(zvtest::RunTool(QStringLiteral("python3"), {QStringLiteral("-c"), check, path}, &log), 0)
            << log.toStdString();
    }

    QByteArray keep;
    auto fragment = OpenFragment(path, keep);
    // Unlike the pages, the fragment as a whole keeps the identity of its source: the project ID
    // is the same and the main module still carries the project's title.
    EXPECT_EQ(fragment->ProjectParam().ID, host.Doc->ProjectParam().ID);
    EXPECT_EQ(fragment->MainModule()->Title(), QStringLiteral("Shop"));
    EXPECT_EQ(fragment->PageParam().Version, QStringLiteral("4.6"));
    EXPECT_EQ(fragment->PageParam().MinAllowVersion, QStringLiteral("4.6"));
    EXPECT_EQ(fragment->ProjectParam().Params.ZorvPlatform, MtMobile);

    // Only Screens was selected, so it is the single node at the top.
    ASSERT_EQ(fragment->MainModule()->AllNodeItems().size(), 1);
    TZorvAbstractNode *screens = fragment->MainModule()->AllNodeItems().first();
    EXPECT_EQ(screens->Title(), QStringLiteral("Screens"));
    auto *home = dynamic_cast<TZorvPage *>(ChildByTitle(screens, QStringLiteral("Home")));
    ASSERT_TRUE(home);
    auto *detail = dynamic_cast<TZorvPage *>(ChildByTitle(home, QStringLiteral("Detail")));
    ASSERT_TRUE(detail);
    // Pages and folders are copies with IDs of their own; masters keep theirs.
    for (TZorvAbstractNode *n : {screens, static_cast<TZorvAbstractNode *>(home), static_cast<TZorvAbstractNode *>(detail)})
        EXPECT_FALSE(host.Doc->FindNodeByID(n->ID())) << n->Title().toStdString();
    QStringList expected{Header->ID(), Footer->ID()};
    expected.sort();
    EXPECT_EQ(MasterIDs(*fragment), expected);
    EXPECT_FALSE(ChildByTitle(fragment->MainModule(), QStringLiteral("Cart")));
    // The link between copied pages follows the copy; the one to Cart stays.
    EXPECT_EQ(LinkTargets(home), (QStringList{detail->ID(), Cart->ID()}));
    // The picture travels with the page.
    EXPECT_EQ(home->ImageList().Count(), 1);
    EXPECT_EQ(fragment->ImageList().Count(), 1);
    // The open project is left as it was.
    EXPECT_EQ(host.Doc->GetAllPageCount(), 3);
    // The source's Home still links to the source's Detail, so retargeting the link in the copy
    // did not write through to the original.
    EXPECT_EQ(LinkTargets(Home), (QStringList{Detail->ID(), Cart->ID()}));
    // ExportNodes itself reports no status. The "working" and "normal" changes come from the user
    // command ExportFragment.
    EXPECT_EQ(host.Status, QStringList());
}

// Exports several selections from one unchanged project and checks each file's top nodes, page
// count and master count. The number of pages shows whether a node selected together with its
// parent was written twice.
TEST_F(PagesFragmentTest, MainModuleMeansTheWholeProjectAndNestedSelectionsAreWrittenOnce)
{
    TFakeHost host;
    BuildShop(host);
    TProjectFragment fragment(&host);
    // With Home, Screens and Detail selected, the first and last already lie under Screens, so the
    // file has one top node and 2 pages. Home and Cart give 3 pages because Detail comes along
    // with Home. Even the whole project yields 2 masters, not 3, since no page shows Unused.
    struct Case
    {
        const char *name;
        std::function<QList<TZorvAbstractNode *>()> selection;
        QStringList topTitles;
        int pages;
        int masters;
    } cases[] = {
        {"main module", [&] { return QList<TZorvAbstractNode *>{host.Doc->MainModule()}; },
         {QStringLiteral("Screens"), QStringLiteral("Cart")}, 3, 2},
        {"main module and a page", [&] { return QList<TZorvAbstractNode *>{Cart, host.Doc->MainModule()}; },
         {QStringLiteral("Screens"), QStringLiteral("Cart")}, 3, 2},
        {"folder and its page", [&] { return QList<TZorvAbstractNode *>{Home, Screens, Detail}; },
         {QStringLiteral("Screens")}, 2, 2},
        {"a page with its sub-page, then another", [&] { return QList<TZorvAbstractNode *>{Home, Cart}; },
         {QStringLiteral("Home"), QStringLiteral("Cart")}, 3, 2},
        {"a page without masters", [&] { return QList<TZorvAbstractNode *>{Cart}; }, {QStringLiteral("Cart")}, 1, 0},
    };
    int n = 0;
    for (const Case &c : cases) {
        // The counter is raised before use, so the files are case1.zx, case2.zx and so on, and no
        // case reads the file of another.
        const QString path = Dir.filePath(QStringLiteral("case%1.zx").arg(++n));
        fragment.ExportNodes(c.selection(), path);
        QByteArray keep;
        auto doc = OpenFragment(path, keep);
        QStringList top;
        for (TZorvAbstractNode *node : doc->MainModule()->AllNodeItems())
            top << node->Title();
        EXPECT_EQ(top, c.topTitles) << c.name;
        EXPECT_EQ(doc->GetAllPageCount(), c.pages) << c.name;
        EXPECT_EQ(doc->MasterModule()->AllNodeItems().size(), c.masters) << c.name;
    }
}

// A file with known text already sits at the target path. Each failing export must leave that text
// untouched, so a new file may replace the old one only after everything has been written
// successfully.
TEST_F(PagesFragmentTest, ExportFailuresLeaveNoPartialFileAndKeepAnExistingOne)
{
    TFakeHost host;
    BuildShop(host);
    TProjectFragment fragment(&host);
    const QString path = Dir.filePath(QStringLiteral("keep.zx"));
    WriteFile(path, "older fragment");

    // ExportNodes refuses an empty selection, an empty path and a master in place of a page or
    // folder, each time by throwing.
    EXPECT_THROW(fragment.ExportNodes({}, path), EZvException);
    EXPECT_THROW(fragment.ExportNodes({Home}, QString()), EZvException);
    EXPECT_THROW(fragment.ExportNodes({Header}, path), EZvException);

    // A page whose stored content is damaged cannot be copied.
    TZorvPage *broken = host.Doc->AddPage(host.Doc->MainModule(), QStringLiteral("Broken"));
    // Unclosed XML is stored under the page's ID and the page is then recycled, so the export has
    // to work from the stored bytes and fails on them.
    host.Doc->GetDocumentDataStore()->AddBytes(broken->ID(), "<zizaze><controls>");
    broken->RecyclePage();
    EXPECT_THROW(fragment.ExportNodes({broken}, path), EZvException);
    EXPECT_EQ(ReadFile(path), QByteArray("older fragment"));

    // The user command reports, leaves the file and returns to normal.
    struct TDialogs : IFragmentFileDialogs
    {
        QString Name;
        QString Proposed;
        QString AskExportFileName(const QString &p) override
        {
            Proposed = p;
            return Name;
        }
        QString AskImportFileName() override { return QString(); }
    } dialogs;
    dialogs.Name = path;
    fragment.SetFileDialogs(&dialogs);
    host.Tree.Selected = {broken};
    host.Tree.Current = Cart;
    EXPECT_FALSE(fragment.ExportFragment());
    // The offered name is the title of the selected node.
    EXPECT_EQ(dialogs.Proposed, QStringLiteral("Broken"));
    EXPECT_EQ(host.Alerts, QStringList{QStringLiteral("Export error.")});
    // The status goes back to "normal" although the export failed in between.
    EXPECT_EQ(host.Status, (QStringList{QStringLiteral("working"), QStringLiteral("normal")}));
    // The command saves the tree's current page, Cart, before exporting, not the selected one.
    // Edits still open there would otherwise be lacking in the file.
    EXPECT_EQ(host.Listener.Calls, QStringList{QStringLiteral("OnlySave:Cart")});
    EXPECT_EQ(ReadFile(path), QByteArray("older fragment"));

    // The alert list keeps growing, so it is emptied before each further command to compare one
    // outcome at a time.
    host.Alerts.clear();
    host.Tree.Selected = {};
    EXPECT_FALSE(fragment.ExportFragment());
    EXPECT_EQ(host.Alerts, QStringList{QStringLiteral("Export error.")});

    host.Alerts.clear();
    host.Tree.Selected = {Screens};
    // The chosen name has no extension; the file is then found as named.zx, so the command adds
    // ".zx" itself.
    dialogs.Name = Dir.filePath(QStringLiteral("named"));
    EXPECT_TRUE(fragment.ExportFragment());
    EXPECT_EQ(host.Alerts, QStringList{QStringLiteral("Export completed.")});
    EXPECT_TRUE(ValidateProjectFileFormat(Dir.filePath(QStringLiteral("named.zx"))));
    EXPECT_TRUE(host.Tree.Calls.contains(QStringLiteral("UpdatePageItemIndex")));
}

// Runs the same import twice into one folder. Pages and folders get fresh IDs and so pile up,
// while masters keep their IDs, which lets the second import find and reuse those of the first.
TEST_F(PagesFragmentTest, ImportingTwiceAddsThePagesTwiceAndEachMasterOnce)
{
    const QString path = ExportShop({});
    const QString headerID = HeaderID;
    const QString footerID = FooterID;
    QByteArray keep;
    // The temporary document lives until the end of this statement, so the shape is copied out
    // before it goes. The shape contains node IDs, which the search further down relies on.
    const QStringList fragmentShape = TreeShape(OpenFragment(path, keep)->MainModule());

    TFakeHost host;
    BuildTarget(host);
    TProjectFragment fragment(&host);
    // One answer per import: project and fragment have the same size, so only the question about
    // the target folder comes up.
    Boxes.Answers = {arYes, arYes};
    ASSERT_TRUE(fragment.ImportFragmentFile(path)) << host.Alerts.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(fragment.ImportFragmentFile(path)) << host.Alerts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Boxes.Texts.first(),
              QStringLiteral("The data will be imported under the selected folder \"Drop\". Are you sure you want to continue?"));
    EXPECT_TRUE(host.Alerts.isEmpty());
    EXPECT_EQ(host.Tree.Calls.count(QStringLiteral("AfterImportFragment")), 2);
    EXPECT_EQ(host.Tree.ImportParent, Drop);
    EXPECT_EQ(host.Status, (QStringList{"working", "normal", "working", "normal"}));

    TZorvDocument &doc = *host.Doc;
    QStringList expectedMasters{headerID, footerID};
    expectedMasters.sort();
    EXPECT_EQ(MasterIDs(doc), expectedMasters);
    QStringList top;
    for (TZorvAbstractNode *n : Drop->AllNodeItems())
        top << n->Title();
    // Only the top node is renamed when its title is taken. Under Screens1 the pages are still
    // called Home and Detail, since titles there do not clash.
    EXPECT_EQ(top, (QStringList{QStringLiteral("Screens"), QStringLiteral("Screens1")}));
    EXPECT_EQ(doc.GetAllPageCount(), 4);

    // Every page has an ID of its own, none taken from the fragment.
    QSet<QString> ids;
    for (TZorvPage *page : doc.GetAllPages()) {
        ids.insert(page->ID());
        EXPECT_FALSE(fragmentShape.join(QLatin1Char(' ')).contains(page->ID()));
    }
    // The set drops duplicates, so it holds 4 entries only if the 2 pages of both imports all have
    // different IDs.
    EXPECT_EQ(ids.size(), 4);

    // Both copies of Home show Header; their links point to their own Detail.
    auto *secondHome = dynamic_cast<TZorvPage *>(ChildByTitle(ChildByTitle(Drop, QStringLiteral("Screens1")), QStringLiteral("Home")));
    ASSERT_TRUE(secondHome);
    auto *secondDetail = dynamic_cast<TZorvPage *>(ChildByTitle(secondHome, QStringLiteral("Detail")));
    ASSERT_TRUE(secondDetail);
    EXPECT_EQ(LinkTargets(secondHome).first(), secondDetail->ID());
    // PageReferences maps a page ID to the number of instances on that page. Two Home pages show
    // Header, giving size 2, and each has two instances, giving the value 2.
    EXPECT_EQ(doc.FindMasterByID(headerID)->PageReferences().size(), 2);
    EXPECT_EQ(doc.FindMasterByID(headerID)->PageReferences().value(secondHome->ID()), 2);
    EXPECT_EQ(doc.FindMasterByID(footerID)->PageReferences().size(), 2);
    EXPECT_TRUE(doc.FindMasterByID(footerID)->PageReferences().contains(secondDetail->ID()));
    // Detail is a nested page, so the listener is told about pages below the top of the import as
    // well.
    EXPECT_EQ(host.Listener.AddedPages.count(QStringLiteral("Detail")), 2);
    // The link source of the copied Detail names the copied Home.
    ASSERT_EQ(secondDetail->LinkSources().ComLinkSources().size(), 1);
    EXPECT_EQ(secondDetail->LinkSources().ComLinkSources().first()->SourcePageID(), secondHome->ID());

    // The picture belongs to the project now: saving and reopening keeps everything.
    TImageCacheEntity *entity = secondHome->ImageList().GetItems(secondHome->ImageList().Keys().value(0));
    ASSERT_TRUE(entity);
    // The page and the project must hold the very same object, not two equal ones.
    EXPECT_EQ(doc.FindImageEntity(entity->Key), entity);
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    doc.Write(&out, true, true);
    // The bytes and the buffer are declared before the reopened document, so they are destroyed
    // after it.
    QByteArray saved = out.data();
    QBuffer in(&saved);
    in.open(QIODevice::ReadWrite);
    TZorvDocument reopened;
    reopened.Open(&in, omReadWrite, QString());
    EXPECT_EQ(TreeShape(reopened.MainModule()), TreeShape(doc.MainModule()));
    EXPECT_EQ(MasterIDs(reopened), expectedMasters);
    // The picture came in with both imports, yet the project holds it once.
    EXPECT_EQ(reopened.ImageList().Count(), 1);
}

// Exports the shop for one platform and imports it into a project of another. The page size is the
// same throughout, so the platform alone decides between import and refusal.
TEST_F(PagesFragmentTest, PlatformsMustMatchUnlessBothAreMobile)
{
    struct Case
    {
        TZorvPlatform project;
        TZorvPlatform file;
        bool imports;
        // A part of the expected alert, looked at only when the import is refused. It names the
        // platform of the file, not of the project: a web file in a mobile project mentions "Web".
        const char *message;
    } cases[] = {
        {MtMobile, MtPad, true, ""},
        {MtPad, MtMobile, true, ""},
        {MtWeb, MtWeb, true, ""},
        {MtMobile, MtWeb, false, "a \"Web\" page"},
        {MtWeb, MtDesktop, false, "a \"Desktop\" page"},
        {MtCustom, MtMobile, false, "a \"Mobile phone\" page"},
    };
    for (const Case &c : cases) {
        TFakeHost source;
        BuildShop(source, c.file);
        const QString path = Dir.filePath(QStringLiteral("p.zx"));
        TProjectFragment(&source).ExportNodes({Screens}, path);

        TFakeHost host;
        BuildTarget(host, c.project);
        const QStringList before = TreeShape(host.Doc->MainModule());
        Boxes.Answers = {arYes, arYes};
        const bool imported = TProjectFragment(&host).ImportFragmentFile(path);
        EXPECT_EQ(imported, c.imports) << int(c.project) << "/" << int(c.file);
        if (!c.imports) {
            ASSERT_EQ(host.Alerts.size(), 1);
            EXPECT_TRUE(host.Alerts.first().startsWith(QStringLiteral("Cannot import this page")));
            EXPECT_TRUE(host.Alerts.first().contains(QLatin1String(c.message))) << host.Alerts.first().toStdString();
            EXPECT_EQ(TreeShape(host.Doc->MainModule()), before);
            EXPECT_TRUE(host.Doc->MasterModule()->AllNodeItems().isEmpty());
            EXPECT_FALSE(host.Doc->IsModified());
            // No parent was handed to the tree, so it has nothing to show as imported.
            EXPECT_EQ(host.Tree.ImportParent, nullptr);
        }
        Boxes.Answers.clear();
    }
}

// Imports a single page whose own size differs from its project's default, then compares the size
// of the copy. The fragment's settings and those of the target decide together whether the user is
// asked and how the page is resized.
TEST_F(PagesFragmentTest, PageSizesFollowTheProject)
{
    struct Case
    {
        const char *name;
        TZorvPlatform file;
        QSize fileDefault;
        QSize filePageSize;
        TZorvScreenOrientation fileOrientation;
        TZorvPlatform project;
        QSize projectSize;
        TZorvScreenOrientation projectOrientation;
        // Tells whether the size question follows the one about the folder. A 375 by 900 page goes
        // in unasked when both projects default to 375 by 667, so the defaults are compared and
        // not the page's own size. A desktop project does not ask even if they differ.
        bool asked;
        // For mobile targets the width is the project's and the height is the larger of the page's
        // and the project's: 375 by 300 into 414 by 736 gives 414 by 736, while a height of 900
        // stays. A landscape target swaps its sides first, so 375 by 667 counts as 667 by 375, and
        // a height of 200 becomes 375. Custom pages take the project size outright; web and
        // desktop pages keep theirs.
        QSize expected;
    } cases[] = {
        {"same size and orientation", MtMobile, {375, 667}, {375, 900}, MoPortrait, MtMobile, {375, 667}, MoPortrait, false, {375, 900}},
        {"wider portrait project", MtMobile, {375, 667}, {375, 900}, MoPortrait, MtMobile, {414, 736}, MoPortrait, true, {414, 900}},
        {"short page grows", MtMobile, {375, 667}, {375, 300}, MoPortrait, MtMobile, {414, 736}, MoPortrait, true, {414, 736}},
        {"portrait into landscape", MtMobile, {375, 667}, {375, 1000}, MoPortrait, MtMobile, {375, 667}, MoLandscape, true, {667, 1000}},
        {"short portrait into landscape", MtMobile, {375, 667}, {375, 200}, MoPortrait, MtMobile, {375, 667}, MoLandscape, true, {667, 375}},
        {"pad into mobile", MtPad, {768, 1024}, {768, 1024}, MoPortrait, MtMobile, {375, 667}, MoPortrait, true, {375, 1024}},
        {"custom takes the project size", MtCustom, {500, 500}, {500, 700}, MoPortrait, MtCustom, {800, 600}, MoPortrait, true, {800, 600}},
        {"web keeps its page size", MtWeb, {1200, 900}, {1200, 5000}, MoPortrait, MtWeb, {1440, 900}, MoPortrait, true, {1200, 5000}},
        {"desktop project takes any size", MtDesktop, {1024, 768}, {1024, 2000}, MoPortrait, MtDesktop, {1440, 900}, MoPortrait, false, {1024, 2000}},
    };
    for (const Case &c : cases) {
        TFakeHost source;
        source.Doc = NewProject(QStringLiteral("Src"), c.file, c.fileDefault, c.fileOrientation);
        TZorvPage *page = source.Doc->AddPage(source.Doc->MainModule(), QStringLiteral("P"));
        page->PageDocument()->SetPageSize(c.filePageSize);
        page->PageDocument()->SetScreenOrientation(c.fileOrientation);
        const QString path = Dir.filePath(QStringLiteral("size.zx"));
        TProjectFragment(&source).ExportNodes({page}, path);

        TFakeHost host;
        BuildTarget(host, c.project, c.projectSize, c.projectOrientation);
        // The texts of earlier cases are removed, because the number of questions is checked for
        // each case.
        Boxes.Texts.clear();
        Boxes.Answers = {arYes, arYes};
        ASSERT_TRUE(TProjectFragment(&host).ImportFragmentFile(path)) << c.name;
        EXPECT_EQ(Boxes.Texts.size(), c.asked ? 2 : 1) << c.name;
        if (c.asked) {
            EXPECT_EQ(Boxes.Texts.last(), QStringLiteral("The imported page and current page are different in size. "
                                                         "Are you sure you want to import?"));
        }
        // value(0) yields null on an empty folder, so a page that was not imported ends in the
        // assertion below.
        auto *copy = dynamic_cast<TZorvPage *>(Drop->AllNodeItems().value(0));
        ASSERT_TRUE(copy) << c.name;
        EXPECT_EQ(copy->PageDocument()->PageSize(), c.expected) << c.name;
        // The default size is the project's as given, without the swap of sides for landscape.
        EXPECT_EQ(copy->PageDocument()->DefaultPageSize(), c.projectSize) << c.name;
    }

    // Declining the size question imports nothing and says nothing more.
    TFakeHost host;
    BuildTarget(host, MtMobile, {414, 736});
    Boxes.Texts.clear();
    // The first answer accepts the target folder and the second declines the change of size.
    Boxes.Answers = {arYes, arNo};
    const QString path = ExportShop({});
    const QStringList before = TreeShape(host.Doc->MainModule());
    EXPECT_FALSE(TProjectFragment(&host).ImportFragmentFile(path));
    EXPECT_EQ(Boxes.Texts.size(), 2);
    EXPECT_TRUE(host.Alerts.isEmpty());
    EXPECT_EQ(TreeShape(host.Doc->MainModule()), before);
    EXPECT_TRUE(host.Doc->MasterModule()->AllNodeItems().isEmpty());
    EXPECT_TRUE(host.Tree.ImportCopies.isEmpty());
}

// Each case imports one damaged variant of a good fragment into a fresh project. Whatever is wrong
// with it, there must be exactly one alert and no trace in the tree, the masters, the image list
// or the modified flag.
TEST_F(PagesFragmentTest, DamagedFilesChangeNothingAndSayWhy)
{
    const QString good = ExportShop({});
    const QByteArray goodBytes = ReadFile(good);
    const QString headerID = HeaderID;

    // A page that shows a master its own project no longer has.
    QByteArray dangling;
    {
        TFakeHost source;
        source.Doc = NewProject(QStringLiteral("Src"), MtMobile, QSize(375, 667));
        TZorvPage *page = source.Doc->AddPage(source.Doc->MainModule(), QStringLiteral("Orphan"));
        // No master with this ID was ever added to the project. The export still writes the page,
        // and it is the import that refuses it.
        AddMasterInstance(page, QStringLiteral("B0000000-0000-4000-8000-000000000001"));
        const QString path = Dir.filePath(QStringLiteral("dangling.zx"));
        TProjectFragment(&source).ExportNodes({page}, path);
        dangling = ReadFile(path);
    }
    // Applies an edit to the entries whose name starts with the prefix. A full name such as
    // "Main.zvk" picks the index, and a folder prefix such as "ZBX/" reaches every entry below it.
    auto editEntry = [&](const QString &prefix, const std::function<void(QByteArray &)> &edit) {
        return RewriteZip(goodBytes, [&](QString &name, QByteArray &data) {
            if (name.startsWith(prefix))
                edit(data);
        });
    };
    // An empty message means that some alert must appear but its wording is not fixed. The
    // truncated case keeps the first half of the bytes and so loses the zip directory at the end.
    // The case with a path for an ID changes the index only, leaving the master's entry under its
    // old name.
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"not an archive", QByteArray("plain text, no archive"), QStringLiteral("Import error.")},
        {"truncated", goodBytes.left(goodBytes.size() / 2), QStringLiteral("Import error.")},
        {"no index", RewriteZip(goodBytes, [](QString &name, QByteArray &) {
             if (name == QLatin1String("Main.zvk"))
                 name.clear();
         }),
         QStringLiteral("Import error.")},
        {"damaged index", editEntry(QStringLiteral("Main.zvk"), [](QByteArray &d) { d = "<project><pages>"; }), QString()},
        {"damaged page", editEntry(QStringLiteral("ZBX/"), [](QByteArray &d) { d = d.left(d.size() / 2); }), QString()},
        {"damaged master", editEntry(QStringLiteral("Master/"), [](QByteArray &d) { d = "<master><controls>"; }), QString()},
        {"master with a path for an ID",
         editEntry(QStringLiteral("Main.zvk"),
                   [&](QByteArray &d) { d.replace(headerID.toUtf8(), "../../escape"); }),
         QStringLiteral("Import error.")},
        {"page shows a missing master", dangling, QStringLiteral("The master does not exist.")},
    };
    for (const Case &c : cases) {
        const QString path = Dir.filePath(QStringLiteral("bad.zx"));
        WriteFile(path, c.bytes);
        TFakeHost host;
        BuildTarget(host);
        const QStringList before = TreeShape(host.Doc->MainModule());
        Boxes.Answers = {arYes, arYes};
        EXPECT_FALSE(TProjectFragment(&host).ImportFragmentFile(path)) << c.name;
        ASSERT_EQ(host.Alerts.size(), 1) << c.name;
        if (!c.message.isEmpty())
            EXPECT_EQ(host.Alerts.first(), c.message) << c.name;
        else
            EXPECT_FALSE(host.Alerts.first().isEmpty()) << c.name;
        EXPECT_EQ(TreeShape(host.Doc->MainModule()), before) << c.name;
        EXPECT_TRUE(host.Doc->MasterModule()->AllNodeItems().isEmpty()) << c.name;
        EXPECT_FALSE(host.Doc->IsModified()) << c.name;
        EXPECT_EQ(host.Doc->ImageList().Count(), 0) << c.name;
        EXPECT_EQ(host.Tree.ImportParent, nullptr) << c.name;
        // The tree hears of the end of the import even when it failed, and the null parent tells
        // it that nothing was added.
        EXPECT_EQ(host.Tree.Calls.count(QStringLiteral("AfterImportFragment")), 1) << c.name;
        EXPECT_EQ(host.Status, (QStringList{"working", "normal"})) << c.name;
        EXPECT_FALSE(QFileInfo::exists(GetAppTempDir() + QStringLiteral("/escape"))) << c.name;
    }
}

TEST_F(PagesFragmentTest, DecliningOrAMissingFileImportsNothing)
{
    const QString path = ExportShop({});
    TFakeHost host;
    BuildTarget(host);
    TZorvPage *page = host.Doc->AddPage(Drop, QStringLiteral("Landing"));
    host.Doc->SetIsModified(false);
    // With several nodes selected the first one is the target: the question below names the page
    // Landing, not the folder Drop.
    host.Tree.Selected = {page, Drop};
    const QStringList before = TreeShape(host.Doc->MainModule());

    Boxes.Answers = {arNo};
    EXPECT_FALSE(TProjectFragment(&host).ImportFragmentFile(path));
    EXPECT_EQ(Boxes.Texts, QStringList{QStringLiteral(
                               "The data will be imported under the selected page \"Landing\". Are you sure you want to continue?")});
    EXPECT_TRUE(host.Alerts.isEmpty());
    // The filter matches part of a name, so it also rules out AfterImportFragment. After a "no"
    // the tree is not told of an import at all.
    EXPECT_TRUE(host.Tree.Calls.filter(QStringLiteral("ImportFragment")).isEmpty());
    EXPECT_EQ(TreeShape(host.Doc->MainModule()), before);

    Boxes.Texts.clear();
    EXPECT_FALSE(TProjectFragment(&host).ImportFragmentFile(Dir.filePath(QStringLiteral("missing.zx"))));
    EXPECT_EQ(host.Alerts, QStringList{QStringLiteral("File not found.")});
    // A missing file is reported before any question is put to the user.
    EXPECT_TRUE(Boxes.Texts.isEmpty());

    // A master page cannot receive pages; nothing is selected at all either.
    for (const QList<TZorvAbstractNode *> &selection :
         {QList<TZorvAbstractNode *>{host.Doc->AddMaster(QStringLiteral("M"))}, QList<TZorvAbstractNode *>{}}) {
        host.Alerts.clear();
        host.Tree.Selected = selection;
        EXPECT_FALSE(TProjectFragment(&host).ImportFragmentFile(path));
        EXPECT_EQ(host.Alerts, QStringList{QStringLiteral("Import error.")});
    }
    EXPECT_EQ(TreeShape(host.Doc->MainModule()), before);
}

TEST_F(PagesFragmentTest, AProjectFileImportsLikeAFragmentOfTheWholeProject)
{
    TFakeHost source;
    BuildShop(source);
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    source.Doc->Write(&out, true, true);
    // This is a complete project written by the document itself, not by ExportNodes, and the
    // import accepts it the same way.
    const QString path = Dir.filePath(QStringLiteral("Shop.zv"));
    WriteFile(path, out.data());

    TFakeHost host;
    BuildTarget(host);
    host.Tree.Selected = {host.Doc->MainModule()};
    Boxes.Answers = {arYes};
    ASSERT_TRUE(TProjectFragment(&host).ImportFragmentFile(path)) << host.Alerts.join(QLatin1Char('|')).toStdString();
    QStringList top;
    for (TZorvAbstractNode *n : host.Doc->MainModule()->AllNodeItems())
        top << n->Title();
    // The children of the file's main module are added after Drop, directly under the target. The
    // main module itself does not become a folder named Shop.
    EXPECT_EQ(top, (QStringList{QStringLiteral("Drop"), QStringLiteral("Screens"), QStringLiteral("Cart")}));
    EXPECT_EQ(host.Doc->GetAllPageCount(), 3);
    // Masters come along, the unused one included: a project file carries them all.
    EXPECT_EQ(host.Doc->MasterModule()->AllNodeItems().size(), 3);
    // The source project is still alive here, so Home may be used to show that its ID was not
    // taken over.
    EXPECT_FALSE(host.Doc->FindNodeByID(Home->ID()));
}

TEST_F(PagesFragmentTest, AFailureWhileAddingTakesEverythingOutAgain)
{
    const QString path = ExportShop({});
    TFakeHost host;
    BuildTarget(host);
    // A master the project had before the import; undoing must remove the imported Header and
    // Footer but not this one.
    TZorvMasterPage *own = host.Doc->AddMaster(QStringLiteral("Own"));
    host.Doc->SetIsModified(false);
    const QStringList before = TreeShape(host.Doc->MainModule());
    // The exception comes out of the notification about a nested page, so the import breaks off
    // while nodes are being added and not during the checks before.
    host.Listener.OnAddPage = [](TZorvAbstractNode *node) {
        if (node->Title() == QLatin1String("Detail"))
            throw EZvException(QStringLiteral("listener failed"));
    };
    Boxes.Answers = {arYes};
    EXPECT_FALSE(TProjectFragment(&host).ImportFragmentFile(path));
    EXPECT_EQ(host.Alerts, QStringList{QStringLiteral("Import error.")});
    EXPECT_EQ(TreeShape(host.Doc->MainModule()), before);
    ASSERT_EQ(host.Doc->MasterModule()->AllNodeItems().size(), 1);
    // Comparing pointers shows that the master is the same object, not one removed and added
    // again.
    EXPECT_EQ(host.Doc->MasterModule()->AllNodeItems().first(), own);
    EXPECT_EQ(host.Tree.ImportParent, nullptr);
}

} // namespace

namespace {

class TeamUser : public IZorvAccountAccess
{
public:
    // The ID is text here, while the lock information on a node holds it as a number, so "42" is
    // compared with 42 further down.
    TZorvAccountUser CurrentUser() const override { return {QStringLiteral("42"), QStringLiteral("Me"), QString()}; }
};

TEST_F(PagesFragmentTest, CopiesInATeamProjectAreNewAndHeldByTheImporter)
{
    const QString path = ExportShop({});
    TeamUser me;
    // The registration holds the address of a local variable and has to be withdrawn before that
    // variable goes away. The export above runs before the switch to a team project, so only the
    // import sees the new type.
    RegisterAccountAccess(&me);
    CurrentProjectType = ptTeamProject;
    // Undoes the global settings in its destructor, so they are reset even when an assertion
    // leaves the test early. Being declared after the user object, it is destroyed first, while
    // the registered pointer is still good.
    struct TRestore
    {
        ~TRestore()
        {
            CurrentProjectType = ptPersonalProject;
            RegisterAccountAccess(nullptr);
        }
    } restore;

    TFakeHost host;
    BuildTarget(host);
    Boxes.Answers = {arYes};
    ASSERT_TRUE(TProjectFragment(&host).ImportFragmentFile(path)) << host.Alerts.join(QLatin1Char('|')).toStdString();
    QList<TZorvAbstractNode *> added = Drop->GetAllNodes(false, TNodeDataTypes{ndtPageData, ndtModuleData});
    for (TZorvMasterPage *m : host.Doc->MasterModule()->ToArray())
        added.append(m);
    // Three nodes under Drop, namely Screens, Home and Detail, plus the masters Header and Footer.
    ASSERT_EQ(added.size(), 5);
    for (TZorvAbstractNode *node : added) {
        // Version 0 together with the modified flag marks a node as new, and the lock belongs to
        // the user who ran the import.
        EXPECT_EQ(node->SyncVersion(), 0) << node->Title().toStdString();
        EXPECT_EQ(node->LockEidtorInfo().UserID, 42) << node->Title().toStdString();
        EXPECT_TRUE(node->IsDataModified()) << node->Title().toStdString();
        EXPECT_FALSE(node->IsDeleted()) << node->Title().toStdString();
    }
}

} // namespace

namespace {

TEST_F(PagesFragmentTest, TheImportCommandAsksForTheFileFirst)
{
    const QString path = ExportShop({});
    TFakeHost host;
    BuildTarget(host);
    TProjectFragment fragment(&host);
    // Without dialogs the commands are cancelled at once.
    EXPECT_FALSE(fragment.ImportFragment());
    EXPECT_FALSE(fragment.ExportFragment());
    EXPECT_TRUE(Boxes.Texts.isEmpty());

    struct TDialogs : IFragmentFileDialogs
    {
        QStringList Answers;
        QString AskExportFileName(const QString &) override { return QString(); }
        // An empty name means the user cancelled. Each call uses up one answer, and once the list
        // is empty the dialog counts as cancelled.
        QString AskImportFileName() override { return Answers.isEmpty() ? QString() : Answers.takeFirst(); }
    } dialogs;
    fragment.SetFileDialogs(&dialogs);
    EXPECT_FALSE(fragment.ImportFragment());
    EXPECT_TRUE(Boxes.Texts.isEmpty());

    dialogs.Answers = {path};
    Boxes.Answers = {arYes};
    EXPECT_TRUE(fragment.ImportFragment());
    EXPECT_EQ(host.Doc->GetAllPageCount(), 2);
    // Only the top node, Screens, is counted as a copy; the 2 pages below it come with it.
    EXPECT_EQ(host.Tree.ImportCopies.size(), 1);
}

} // namespace
