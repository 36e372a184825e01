/*
 * Checks how a project container is opened, edited, saved and read again through TZorvDocument and
 * the classes that read its index. Many tests copy the "basic" fixture folder, change a file in
 * it, zip it with Python and open the bytes through a QBuffer, then look at the raw zip entries
 * after a save. The buffer works directly on the test's own byte array, so that array must outlive
 * the buffer, and a save in place shows up in it. Later tests break chosen bytes by hand or
 * compare whole documents as text with TreeDump. Helpers not defined here, such as ZipEntry, come
 * from the two included support headers.
 */
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvDocumentPageDataManagement.h>
#include <document/UZorvDocumentReader.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/ZipFileEx.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/ZvPictureWrites.h>

#include "ProjectTestSupport.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace projecttest;

namespace {

// These ids must match the "basic" fixture on disk. They also form entry names such as
// ZBX/<id>.zbx, so the fixture and the constants have to change together.
const QString kHome = QStringLiteral("A1000000-0000-4000-8000-000000000001");
const QString kCart = QStringLiteral("A1000000-0000-4000-8000-000000000002");
const QString kFolder = QStringLiteral("A1000000-0000-4000-8000-0000000000F1");
const QString kHeader = QStringLiteral("A1000000-0000-4000-8000-0000000000A1");
// Goes with the picture's bytes and not with a file name: ImagesAreStoredOncePerContent expects
// this same key for copies called a.png and b.png.
const QString kImageKey = QStringLiteral("DB0EB120E4D21CFBA6014B0C1F215A04.png");

/** Zips a folder with Python's zipfile (deflated), an independent writer. */
QByteArray ZipWithPython(const QString &dir)
{
    // The archive is written into a folder that disappears on return, so its bytes are read before
    // that. The script sorts folders and files, which keeps the order of the entries the same from
    // run to run.
    QTemporaryDir out;
    const QString zipPath = out.filePath(QStringLiteral("p.zv"));
    const QString script = QStringLiteral(
        "import zipfile,os,sys\n"
        "src,dst=sys.argv[1],sys.argv[2]\n"
        "with zipfile.ZipFile(dst,'w',zipfile.ZIP_DEFLATED) as z:\n"
        "  for root,dirs,files in os.walk(src):\n"
        "    dirs.sort()\n"
        "    for f in sorted(files):\n"
        "      p=os.path.join(root,f); z.write(p,os.path.relpath(p,src).replace(os.sep,'/'))\n");
    QByteArray log;
    const int rc = zvtest::RunTool(QStringLiteral("python3"), {QStringLiteral("-c"), script, dir, zipPath}, &log);
    // The function returns a value, so the fatal ASSERT form cannot be used. After a failure it
    // goes on, and the test fails with Python's output in the message.
    EXPECT_EQ(rc, 0) << log.toStdString();
    return zvtest::ReadAll(zipPath);
}

/** A copy of a fixture project folder that a test may change before zipping. */
struct TProjectFolder
{
    // Owns the copy and deletes it with the struct. Zip() returns plain bytes, so it may be called
    // on a temporary TProjectFolder.
    QTemporaryDir Dir;
    explicit TProjectFolder(const QString &fixture)
    {
        const QString src = zvtest::DataPath(QStringLiteral("projects/") + fixture);
        QDirIterator it(src, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            const QString rel = QDir(src).relativeFilePath(f);
            // QFile::copy does not create folders, so the target folder is made first, including
            // for files several levels down.
            QDir().mkpath(QFileInfo(Dir.filePath(rel)).path());
            QFile::copy(f, Dir.filePath(rel));
        }
    }
    QString Path(const QString &rel) const { return Dir.filePath(rel); }
    void Write(const QString &rel, const QByteArray &data)
    {
        // Replaces the whole file or creates a new one, but its folder must exist already. A
        // failed ASSERT leaves only this method, and the calling test carries on.
        QFile f(Path(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }
    void Edit(const QString &rel, const QString &from, const QString &to)
    {
        QByteArray data = zvtest::ReadAll(Path(rel));
        // Without this check, a fixture whose text had changed would leave the file as it was, and
        // the test would run on an unedited project. Every occurrence of the text is replaced, not
        // just the first.
        ASSERT_TRUE(data.contains(from.toUtf8())) << from.toStdString();
        data.replace(from.toUtf8(), to.toUtf8());
        Write(rel, data);
    }
    QByteArray Zip() const { return ZipWithPython(Dir.path()); }
};

QString FirstUrl(TZorvAbstractPage *page)
{
    // Asking for the page document loads the page if needed, so callers may pass a page that is
    // still stored. The first URL element in document order is taken.
    pugi::xml_node url = page->AbstractPageDocument()->XmlDocument().select_node("//URL").node();
    return XmlNodeText(url);
}

class ProjectDocumentTest : public TProjectTest
{
protected:
    /** Opens container bytes read-write in a buffer the document keeps using. */
    std::unique_ptr<TZorvDocument> OpenRW(QByteArray &bytes, const QString &name = QString())
    {
        // The buffer reads and writes the caller's array itself. Opening a second document
        // replaces FBuffer and destroys the first one's buffer, so only the document opened last
        // can be saved through FBuffer.
        FBuffer = std::make_unique<QBuffer>(&bytes);
        FBuffer->open(QIODevice::ReadWrite);
        auto doc = std::make_unique<TZorvDocument>();
        doc->Open(FBuffer.get(), omReadWrite, name);
        return doc;
    }

    // Makes a complete save into a fresh container and leaves the opened one alone. Saves in place
    // in these tests use Write(FBuffer.get(), false, true) instead.
    QByteArray WriteAll(TZorvDocument &doc)
    {
        QBuffer out;
        out.open(QIODevice::ReadWrite);
        doc.Write(&out, true, false);
        return out.data();
    }

    std::unique_ptr<QBuffer> FBuffer;
};

} // namespace

// Covers what a plain open has to deliver: parameters, tree, thumbnails, preview and colour
// settings, link sources and unpacked pictures. It also checks that opening by itself changes
// nothing.
TEST_F(ProjectDocumentTest, OpensTreeParamsConfigAndImages)
{
    QByteArray bytes = TProjectFolder(QStringLiteral("basic")).Zip();
    auto doc = OpenRW(bytes);

    EXPECT_EQ(doc->ProjectParam().Title, QStringLiteral("Shop App"));
    EXPECT_EQ(doc->MainModule()->Title(), QStringLiteral("Shop App"));
    EXPECT_EQ(doc->ProjectParam().Params.ZorvPlatform, MtWeb);
    EXPECT_EQ(doc->ProjectParam().Params.FDefaultPageSize, QSize(1200, 3000));
    EXPECT_EQ(doc->ProjectParam().Params.FBackgroundColor, 0xFFFFFFFFu);
    EXPECT_EQ(doc->ProjectParam().Params.FDefaultFontFamily, QStringLiteral("Arial"));

    const auto &top = doc->MainModule()->AllNodeItems();
    // ASSERT and not EXPECT, because the lines below index into the list and would read past its
    // end if nodes were missing.
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0]->ID(), kFolder);
    EXPECT_EQ(top[0]->NodeDataType(), ndtModuleData);
    EXPECT_EQ(top[0]->PageStatus(), ZvDocumentTree::psBlue);
    ASSERT_EQ(top[0]->AllNodeItems().size(), 1);
    TZorvPage *home = doc->FindPageByID(kHome);
    TZorvPage *cart = doc->FindPageByID(kCart);
    ASSERT_TRUE(home && cart);
    EXPECT_EQ(home->RandomCode(), QStringLiteral("CODEHOME01"));
    EXPECT_EQ(cart->ThumbCode(), QStringLiteral("THUMBCART1"));
    EXPECT_FALSE(home->IsNeedMakeThumb()); // the stored thumbnail belongs to the stored code
    EXPECT_TRUE(cart->IsLastOpen());
    EXPECT_FALSE(home->IsLastOpen());
    EXPECT_TRUE(home->HasThumb());
    EXPECT_TRUE(home->ImageList().Contain(kImageKey));

    TZorvMasterPage *header = doc->FindMasterByID(kHeader);
    ASSERT_TRUE(header);
    // The references map a page id to the number of times that page uses the master, here two on
    // the cart page.
    EXPECT_EQ(header->PageReferences().value(kCart), 2);
    EXPECT_EQ(AppDateToStr(header->CreateDate()), QStringLiteral("2017-04-20 11:07:59"));

    // Read-write open leaves every page serialised and nothing modified.
    for (TZorvAbstractNode *n : {static_cast<TZorvAbstractNode *>(home), static_cast<TZorvAbstractNode *>(cart),
                                 static_cast<TZorvAbstractNode *>(header), top[0]}) {
        EXPECT_FALSE(n->IsModified()) << n->Title().toStdString();
        // The list includes a folder, which has no content to load, so the cast picks out the
        // nodes for which IsLoaded means something.
        if (auto *p = dynamic_cast<TZorvAbstractPage *>(n)) {
            EXPECT_FALSE(p->IsLoaded());
        }
    }

    EXPECT_TRUE(doc->PreviewParam().IsDisplayLink());
    EXPECT_TRUE(doc->PreviewParam().IsShowControllerPanel()); // missing element reads True
    EXPECT_EQ(doc->PreviewParam().ShellDrawMode(), SmWireframe);
    // The decimal form of 0xFF0000FF: 4278190080 for the top byte plus 255 for the lowest.
    EXPECT_EQ(doc->PreviewParam().BackgroundColor(), 4278190335u);
    ASSERT_EQ(doc->ColorParams().FavoriteColors().size(), 2u);
    const TColorValue &grad = *doc->ColorParams().FavoriteColors()[1];
    EXPECT_EQ(grad.FillKind, FtGradient);
    EXPECT_EQ(grad.Gradient.Color1, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(grad.Gradient.ColorRatio1, 0.75f);
    EXPECT_EQ(grad.Gradient.Angle, 90);

    // No link-source entry: rebuilt from the pages' links.
    ASSERT_EQ(cart->LinkSources().ComLinkSources().size(), 1);
    EXPECT_EQ(cart->LinkSources().ComLinkSources()[0]->SourcePageID(), kHome);
    EXPECT_EQ(cart->LinkSources().ComLinkSources()[0]->ComID(), QStringLiteral("BTN1"));

    TImageCacheEntity *img = doc->FindImageEntity(kImageKey);
    ASSERT_TRUE(img);
    // The picture is expected as a real file below the cache folder once the document is open, not
    // just as an entry in a list.
    EXPECT_TRUE(QFileInfo::exists(img->CachePath));
    EXPECT_TRUE(img->CachePath.startsWith(TZorvDocument::ImageCacheDir()));
}

TEST_F(ProjectDocumentTest, LoadedPagesShowCachePathsAndStoredPagesKeys)
{
    QByteArray bytes = TProjectFolder(QStringLiteral("basic")).Zip();
    auto doc = OpenRW(bytes);
    TZorvPage *home = doc->FindPageByID(kHome);
    // Taken before the save, so that the check after it shows the page in memory still naming the
    // very same file.
    const QString cachePath = doc->FindImageEntity(kImageKey)->CachePath;
    EXPECT_EQ(FirstUrl(home), cachePath);

    home->SetIsModified(true);
    // Opening leaves the buffer's position wherever reading stopped, so it goes back to the start
    // before the container is written in place.
    FBuffer->seek(0);
    doc->Write(FBuffer.get(), false, true);
    // The stored text must name the picture by its key, while the loaded page has to show the
    // cache path again afterwards. A save that swapped the paths for keys and did not swap them
    // back would fail on the next line.
    EXPECT_TRUE(ZipEntry(bytes, QStringLiteral("ZBX/") + kHome + QStringLiteral(".zbx")).contains(kImageKey.toUtf8()));
    EXPECT_EQ(FirstUrl(home), cachePath);
    EXPECT_FALSE(home->IsModified());
}

TEST_F(ProjectDocumentTest, ImageKeysBecomeCachePathsWhateverTheSpellingOfThePage)
{
    // The page text is glanced at for "<URL" before parsing: a page in UTF-16,
    // or with attributes on the element, must still have its key rewritten.
    QByteArray (*const spellings[])(const QByteArray &) = {
        [](const QByteArray &ascii) {
            // Builds little-endian UTF-16 by hand: the byte order mark, then each character
            // followed by a zero byte. "<URL" becomes 3C 00 55 00 and so on, which a plain byte
            // search for "<URL" does not find. This works for ASCII text only.
            QByteArray out("\xFF\xFE", 2);
            for (char c : ascii)
                out += QByteArray(1, c) + '\0';
            return out;
        },
        [](const QByteArray &text) { return QByteArray(text).replace("<URL>", "<URL kind=\"picture\" >"); },
    };
    const QString homeEntry = QStringLiteral("ZBX/") + kHome + QStringLiteral(".zbx");
    for (auto spell : spellings) {
        TProjectFolder folder(QStringLiteral("basic"));
        // Only the spelling of the page entry changes. The index and the picture stay as in the
        // fixture, so the expected path is the one an ordinary open gives.
        folder.Write(homeEntry, spell(zvtest::ReadAll(folder.Path(homeEntry))));
        QByteArray bytes = folder.Zip();
        auto doc = OpenRW(bytes);
        EXPECT_EQ(FirstUrl(doc->FindPageByID(kHome)), doc->FindImageEntity(kImageKey)->CachePath);
    }
}

TEST_F(ProjectDocumentTest, OpenWriteOpenIsStable)
{
    QByteArray bytes = TProjectFolder(QStringLiteral("basic")).Zip();
    auto doc = OpenRW(bytes);
    // The fixture was zipped by another program and may differ in form, so the comparison is
    // between two of our own saves: what we wrote must come out unchanged when read and written
    // again.
    const QByteArray first = WriteAll(*doc);

    // OpenRW works on the array it is given, so it gets a copy and first stays fixed as the
    // reference.
    QByteArray copy = first;
    auto again = OpenRW(copy);
    const QByteArray second = WriteAll(*again);
    EXPECT_EQ(ZipEntry(first, QStringLiteral("Main.zvk")), ZipEntry(second, QStringLiteral("Main.zvk")));
    for (const QString &name : ZipEntryNames(first))
        EXPECT_EQ(ZipEntry(first, name), ZipEntry(second, name)) << name.toStdString();
    // The loop above goes through the names of the first save only. Comparing the counts also
    // catches an entry that appears just in the second.
    EXPECT_EQ(ZipEntryNames(first).size(), ZipEntryNames(second).size());
    EXPECT_TRUE(ZipEntry(first, QStringLiteral("Main.zvk")).startsWith("\xEF\xBB\xBF<project version=\"2.4\" name=\"Shop App\""));

    // What we write passes an independent reader.
    ExpectPythonReadsZip(second);
}

TEST_F(ProjectDocumentTest, LookUpsByIdAfterAFreeAndAReload)
{
    QByteArray bytes = TProjectFolder(QStringLiteral("basic")).Zip();
    auto doc = OpenRW(bytes);
    // Each look-up is made twice, so that an answer remembered from the first round is tested as
    // well as a fresh one.
    for (int round = 0; round < 2; ++round)
        ASSERT_TRUE(doc->FindPageByID(kHome) && doc->FindPageByID(kCart));
    TZorvPage *cart = doc->FindPageByID(kCart);
    // The second argument true frees the node, so cart must not be used after this line. The
    // look-ups below go by id and have to give null, not the old pointer.
    cart->ParentNode()->RemoveNode(cart, true, false);
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(doc->FindPageByID(kCart), nullptr);
    doc->FindPageByID(kHome)->SetIsLastOpen(true);
    QByteArray written = WriteAll(*doc);
    // The old document goes before OpenRW replaces the buffer it was opened on, and before its
    // successor is asked for the same ids.
    doc.reset();

    auto again = OpenRW(written);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(again->FindPageByID(kCart), nullptr);
        ASSERT_NE(again->FindPageByID(kHome), nullptr);
        EXPECT_EQ(again->FindPageByID(kHome)->ID(), kHome);
    }
    EXPECT_TRUE(again->FindPageByID(kHome)->IsLastOpen());
}

TEST_F(ProjectDocumentTest, OnlyTheLastPageFlaggedOpenKeepsTheFlag)
{
    QByteArray bytes = TProjectFolder(QStringLiteral("basic")).Zip();
    auto opened = OpenRW(bytes);
    TZorvDocument &doc = *opened;
    // The fixture marks its cart page as last open. Clearing the flags first makes the lists below
    // depend only on A, B and C.
    for (TZorvPage *p : doc.GetAllPages())
        p->SetIsLastOpen(false);
    TZorvPage *a = doc.AddPage(doc.MainModule(), QStringLiteral("A"));
    TZorvPage *b = doc.AddPage(doc.MainModule(), QStringLiteral("B"));
    TZorvPage *c = doc.AddPage(doc.MainModule(), QStringLiteral("C"));
    // Reports the pages that carry the flag now, in GetAllPages order, so two flags at once show
    // up as two titles.
    auto flagged = [&] {
        QStringList t;
        for (TZorvPage *p : doc.GetAllPages())
            if (p->IsLastOpen())
                t << p->Title();
        return t;
    };
    a->SetIsLastOpen(true);
    b->SetIsLastOpen(true);
    EXPECT_EQ(flagged(), QStringList({"B"}));
    c->SetIsLastOpen(true);
    a->SetIsLastOpen(true);
    EXPECT_EQ(flagged(), QStringList({"A"}));

    // A page flagged while outside the tree comes in with its flag; the next
    // flagged page clears it as well.
    doc.MainModule()->RemoveNode(b, false, false);
    // B is outside the tree, so flagging it does not clear A. Once B is back, two pages carry the
    // flag.
    b->SetIsLastOpen(true);
    doc.MainModule()->AddNode(b, false, true);
    EXPECT_EQ(flagged(), QStringList({"A", "B"}));
    // Clearing only the page that was flagged last would leave A or B behind here, so the list
    // must shrink from two titles to C alone.
    c->SetIsLastOpen(true);
    EXPECT_EQ(flagged(), QStringList({"C"}));

    // The remembered page freed: flagging another one still works.
    doc.MainModule()->RemoveNode(c, true, false);
    a->SetIsLastOpen(true);
    b->SetIsLastOpen(true);
    EXPECT_EQ(flagged(), QStringList({"B"}));
}

TEST_F(ProjectDocumentTest, SavingOneEditedPageReplacesOnlyItsEntriesInOrder)
{
    QByteArray bytes = TProjectFolder(QStringLiteral("basic")).Zip();
    auto doc = OpenRW(bytes);
    // Kept from before the save, since the save in place changes bytes itself.
    const QByteArray homeBefore = ZipEntry(bytes, QStringLiteral("ZBX/") + kHome + QStringLiteral(".zbx"));

    TZorvPage *cart = doc->FindPageByID(kCart);
    // This writes straight into the XML, which does not tell the page that it changed. Without the
    // SetIsModified call below, the save would have no reason to write the page.
    XmlSetAttrStr(cart->AbstractPageDocument()->GetControlsData().child("control"), "x", QStringLiteral("42"));
    cart->SetIsModified(true);
    FBuffer->seek(0);
    doc->Write(FBuffer.get(), false, true);

    const QStringList names = ZipEntryNames(bytes);
    // The last five entries are the ones this save wrote: the edited page, then the index, then
    // the three configuration files. Other entries keep their places ahead of them.
    const QStringList tail = names.mid(names.size() - 5);
    EXPECT_EQ(tail, (QStringList{QStringLiteral("ZBX/") + kCart + QStringLiteral(".zbx"), QStringLiteral("Main.zvk"),
                                 QStringLiteral("Config/Preview.xml"), QStringLiteral("Config/Colors.xml"),
                                 QStringLiteral("Config/ComLinkSource.xml")}));
    EXPECT_EQ(ZipEntry(bytes, QStringLiteral("ZBX/") + kHome + QStringLiteral(".zbx")), homeBefore);
    EXPECT_TRUE(ZipEntry(bytes, QStringLiteral("ZBX/") + kCart + QStringLiteral(".zbx")).contains("x=\"42\""));
    // Replacing must take the old entry out of the directory. A second entry with the same name
    // would leave it to the reader which one counts.
    EXPECT_EQ(names.count(QStringLiteral("ZBX/") + kCart + QStringLiteral(".zbx")), 1);
}

TEST_F(ProjectDocumentTest, ConfigurationEntriesHaveTheirExactTextForm)
{
    TZorvDocument doc;
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    doc.Write(&out, true, false);
    const QByteArray bom = "\xEF\xBB\xBF";
    // Comparing whole entries instead of parsing them also fixes the indentation, the space before
    // "/>", the byte order mark and the missing line break at the end. A new document without
    // pages gives each setting in its default form.
    EXPECT_EQ(ZipEntry(out.data(), QStringLiteral("Config/Colors.xml")), bom + "<colors version=\"1.0\" />");
    EXPECT_EQ(ZipEntry(out.data(), QStringLiteral("Config/Preview.xml")),
              bom + "<previews version=\"1.0\">\n"
                    "  <isDisplayLink>False</isDisplayLink>\n"
                    "  <isDisplayHoverLink>False</isDisplayHoverLink>\n"
                    "  <isDisplayRemark>False</isDisplayRemark>\n"
                    "  <isDisplayComment>False</isDisplayComment>\n"
                    "  <backgroundColor>0</backgroundColor>\n"
                    "  <isShowControllerPanel>False</isShowControllerPanel>\n"
                    "  <shellDrawModel>SmNormal</shellDrawModel>\n"
                    "</previews>");
    EXPECT_EQ(ZipEntry(out.data(), QStringLiteral("Config/ComLinkSource.xml")),
              bom + "<LinkSources version=\"1.02\" />");
}

TEST(ProjectIndexVersions, OpenOnlyWhatThisProgramAllows)
{
    // The minimum version has a say of its own: 3.0 opens when it allows 2.0 and is refused when
    // it asks for 2.5.
    struct Case { const char *version; const char *minAllow; bool opens; } cases[] = {
        {"2.4", "2.4", true}, {"3.0", "2.0", true}, {"3.0", "2.5", false}, {"10.0", "10.0", true},
        {"2.5", "2.4", true}, {"2.5", "2.5", false},
    };
    for (const Case &c : cases) {
        pugi::xml_document xml;
        pugi::xml_node root = xml.append_child("project");
        pugi::xml_node p = root.append_child("params").append_child("projectParam");
        p.append_attribute("version") = c.version;
        p.append_attribute("minAllowVersion") = c.minAllow;
        p.append_attribute("platform") = "MtWeb";
        TZorvProjectParam param;
        // The wrapper takes the project element and finds params/projectParam below it, so the
        // test has to build both levels.
        TZorvProjectParamWrapper w(&param, root);
        if (c.opens)
            EXPECT_NO_THROW(w.ReadParams()) << c.version << "/" << c.minAllow;
        else
            EXPECT_THROW(w.ReadParams(), EIngoreInfoError) << c.version << "/" << c.minAllow;
    }
    // Without params both sections are added and read with their defaults.
    pugi::xml_document xml;
    // Nothing lies below the root here, so reading adds to the XML it is given. Code that passes a
    // document to these wrappers must expect it to change.
    pugi::xml_node root = xml.append_child("project");
    TZorvPageParam page;
    TZorvProjectParam project;
    TZorvPageParamWrapper(&page, root).ReadParams();
    TZorvProjectParamWrapper(&project, root).ReadParams();
    EXPECT_EQ(page.Version, QStringLiteral("1.0"));
    EXPECT_EQ(page.MinAllowVersion, QStringLiteral("4.6"));
    EXPECT_EQ(project.Version, QStringLiteral("1.0"));
    EXPECT_EQ(project.MinAllowVersion, QStringLiteral("2.4"));
    EXPECT_TRUE(root.child("params").child("pageParam"));
    EXPECT_TRUE(root.child("params").child("projectParam"));
}

TEST(ProjectIndexVersions, DefaultPageSizesByPlatform)
{
    // A size of (0,0) counts the same as no size and gives the platform's default. The second row
    // also shows that the case of the platform name does not matter, and the last one that spaces
    // inside the size are ignored.
    struct Case { const char *platform; const char *pageSize; QSize expected; } cases[] = {
        {"MtWeb", nullptr, {1100, 6000}}, {"mtweb", "(0,0)", {1100, 6000}}, {"MtBlank", nullptr, {6000, 6000}},
        {"MtDesktop", nullptr, {800, 600}}, {"MtMobile", nullptr, {360, 640}}, {"MtPad", nullptr, {360, 640}},
        {"MtCustom", "(320,480)", {320, 480}}, {"MtWeb", " ( 10 , 20 ) ", {10, 20}},
    };
    for (const Case &c : cases) {
        pugi::xml_document xml;
        pugi::xml_node root = xml.append_child("project");
        pugi::xml_node p = root.append_child("params").append_child("projectParam");
        p.append_attribute("platform") = c.platform;
        // A null size leaves the attribute out altogether, which is a different input from the
        // "(0,0)" row.
        if (c.pageSize)
            p.append_attribute("pageSize") = c.pageSize;
        TZorvProjectParam param;
        TZorvProjectParamWrapper(&param, root).ReadParams();
        EXPECT_EQ(param.Params.FDefaultPageSize, c.expected) << c.platform;
    }
    pugi::xml_document xml;
    pugi::xml_node root = xml.append_child("project");
    // The custom platform has no default size to fall back on, so a missing pageSize is an error
    // here, while the row above with (320,480) reads normally.
    root.append_child("params").append_child("projectParam").append_attribute("platform") = "MtCustom";
    TZorvProjectParam param;
    EXPECT_THROW(TZorvProjectParamWrapper(&param, root).ReadParams(), EHalvikError);
}

TEST_F(ProjectDocumentTest, PageTreeDropsRepeatedIdsAndRefusesUnknownElements)
{
    TZorvDocument doc;
    pugi::xml_document xml;
    // The second P1 is dropped. The folder P2 contains a page that repeats its own id, so the
    // whole folder goes and takes P3 with it. P4 repeats nothing and stays with its sub-page P5.
    ASSERT_TRUE(xml.load_string(
        "<project><pages>"
        "<page name='A' ID='P1' isfolder='False'/>"
        "<page name='A again' ID='P1' isfolder='False'/>"
        "<page name='B' ID='P2' isfolder='True'><page name='B1' ID='P3'/><page name='loop' ID='P2'/></page>"
        "<page name='C' ID='P4'><page name='C1' ID='P5'/></page>"
        "</pages><masters><master name='M' ID='M1'><refPages>"
        "<page ID='P1' refCount='1'/><page ID='P1' refCount='5'/><page ID='P4' refCount='0'/><page ID='' refCount='3'/>"
        "</refPages></master></masters></project>"));
    // Pages are read before masters, because a master's references name page ids.
    TZorvMainDataWrapper(&doc, xml.document_element()).ReadParams(TZorvImageKeyProc());
    TZorvMasterDataWrapper(&doc, xml.document_element()).ReadParams(TZorvImageKeyProc());

    QStringList top;
    for (TZorvAbstractNode *n : doc.MainModule()->AllNodeItems())
        top << n->Title();
    EXPECT_EQ(top, (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(doc.FindNodeByID(QStringLiteral("P3")), nullptr); // left with its repeating parent
    TZorvPage *c = doc.FindPageByID(QStringLiteral("P4"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->AllNodeItems().size(), 1); // a page keeps its sub-pages
    EXPECT_EQ(c->RandomCode().size(), 10);  // missing code: a fresh one

    TZorvMasterPage *m = doc.FindMasterByID(QStringLiteral("M1"));
    ASSERT_TRUE(m);
    // Of four references one is left: the first P1 with count 1 wins over the repeat with 5, P4
    // goes because its count is 0, and the last goes because its id is empty.
    EXPECT_EQ(m->PageReferences().size(), 1);
    EXPECT_EQ(m->PageReferences().value(QStringLiteral("P1")), 1);

    // A folder is written as a page element with isfolder set, so an element called folder is
    // unknown. It must raise an error and not be passed over, since skipping it would lose what it
    // holds.
    TZorvDocument bad;
    pugi::xml_document badXml;
    ASSERT_TRUE(badXml.load_string("<project><pages><folder ID='X'/></pages></project>"));
    EXPECT_THROW(TZorvMainDataWrapper(&bad, badXml.document_element()).ReadParams(TZorvImageKeyProc()), EZvException);
}

TEST_F(ProjectDocumentTest, PersonalIndexCarriesNoTeamFieldsAndLastOpenOnlyWhereTrue)
{
    QByteArray bytes = TProjectFolder(QStringLiteral("basic")).Zip();
    auto doc = OpenRW(bytes);
    const QByteArray index = ZipEntry(WriteAll(*doc), QStringLiteral("Main.zvk"));
    // The fixture has one page marked as last open. The others leave the attribute out instead of
    // writing it as False, so it is found once.
    EXPECT_EQ(index.count("isLastOpen"), 1);
    EXPECT_FALSE(index.contains("syncversion"));
    EXPECT_FALSE(index.contains("<enterprise"));
    // Checks the order of the attributes as well as their values, because the index is compared as
    // text.
    EXPECT_TRUE(index.contains("<page name=\"Screens\" ID=\"" + kFolder.toUtf8() + "\" expanded=\"True\" status=\"psBlue\" isfolder=\"True\">"));
}

TEST_F(ProjectDocumentTest, FailuresToOpenAreClear)
{
    TProjectFolder folder(QStringLiteral("basic"));
    // Without the index there is no list of pages to read, and the message has to name the missing
    // file.
    QFile::remove(folder.Path(QStringLiteral("Main.zvk")));
    QByteArray bytes = folder.Zip();
    try {
        OpenRW(bytes);
        FAIL() << "opened without an index";
    } catch (const EZvException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Project Main.zvk file not exists."));
    }

    TZorvDocument doc;
    EXPECT_THROW(doc.Open(QStringLiteral("/nonexistent/folder/p.zv")), EIngoreInfoError);

    TProjectFolder broken(QStringLiteral("basic"));
    broken.Write(QStringLiteral("Main.zvk"), "<project><pages>");
    QByteArray brokenBytes = broken.Zip();
    // QByteArray copies separate on the first write, so this keeps the bytes as they were even if
    // the failed open wrote into brokenBytes.
    const QByteArray before = brokenBytes;
    EXPECT_THROW(OpenRW(brokenBytes), EHalvikError);
    EXPECT_EQ(brokenBytes, before) << "a failed open leaves the file untouched";
}

TEST_F(ProjectDocumentTest, MissingPageEntryOpensEmptyAndIsWrittenByTheNextFullSave)
{
    TProjectFolder folder(QStringLiteral("basic"));
    QFile::remove(folder.Path(QStringLiteral("ZBX/") + kCart + QStringLiteral(".zbx")));
    QByteArray bytes = folder.Zip();
    // The log names the missing entry in a readable line.
    QTemporaryDir logDir;
    const QString log = logDir.filePath(QStringLiteral("log.txt"));
    // The log goes to a temporary file only while the project is opened. It is switched back
    // before the file is read, and before its folder is deleted at the end of the test.
    InitLogFile(log);
    auto doc = OpenRW(bytes);
    InitLogFile(GetLogFileName());
    EXPECT_TRUE(QString::fromUtf8(zvtest::ReadAll(log))
                    .contains(QStringLiteral("Page zip path: ZBX/") + kCart + QStringLiteral(".zbx does not exist.")))
        << zvtest::ReadAll(log).toStdString();
    TZorvPage *cart = doc->FindPageByID(kCart);
    ASSERT_TRUE(cart);
    // A missing entry does not count as an edit by the user. The page is therefore unchanged, and
    // the complete save below is what puts an entry for it back into a container.
    EXPECT_FALSE(cart->IsModified());
    const QByteArray full = WriteAll(*doc);
    EXPECT_TRUE(ZipEntryNames(full).contains(QStringLiteral("ZBX/") + kCart + QStringLiteral(".zbx")));
}

TEST_F(ProjectDocumentTest, DeletedPagesAndMastersLoseTheirEntries)
{
    QByteArray bytes = TProjectFolder(QStringLiteral("basic")).Zip();
    auto doc = OpenRW(bytes);
    TZorvPage *home = doc->FindPageByID(kHome);
    // Both removals free their nodes, so home and header are not used again and the checks go by
    // id.
    home->ParentNode()->RemoveNode(home, true, false);
    TZorvMasterPage *header = doc->FindMasterByID(kHeader);
    header->ParentNode()->RemoveNode(header, true, false);
    FBuffer->seek(0);
    doc->Write(FBuffer.get(), false, true);
    const QStringList names = ZipEntryNames(bytes);
    EXPECT_FALSE(names.contains(QStringLiteral("ZBX/") + kHome + QStringLiteral(".zbx")));
    // A page has two entries under its id, the content and a .png. Leaving the second behind would
    // keep a picture of a page that no longer exists.
    EXPECT_FALSE(names.contains(QStringLiteral("9A5BF20F-8912-4F74-9E2A-3A99ECE6F33E/") + kHome + QStringLiteral(".png")));
    EXPECT_FALSE(names.contains(QStringLiteral("Master/") + kHeader + QStringLiteral(".zbx")));
    // Nothing else shows the picture any more, so it leaves the container too.
    EXPECT_FALSE(names.contains(QStringLiteral("0EDCD3EB-42DB-412B-9411-E5DD751EB4BA/") + kImageKey));
}

TEST_F(ProjectDocumentTest, ImagesAreStoredOncePerContent)
{
    TZorvDocument doc;
    TZorvPage *page = doc.AddPage(doc.MainModule(), QStringLiteral("Gallery"));
    // Pictures the program holds in its own temporary folder may be stored.
    const QString dir = GetAppTempDir() + QStringLiteral("/imports");
    QDir().mkpath(dir);
    // Both files get the same bytes as the fixture's picture, so the key to expect is known
    // beforehand.
    const QByteArray picture = zvtest::ReadAll(
        zvtest::DataPath(QStringLiteral("projects/basic/0EDCD3EB-42DB-412B-9411-E5DD751EB4BA/") + kImageKey));
    for (const char *name : {"a.png", "b.png"}) {
        QFile f(dir + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(picture);
    }
    // A private file elsewhere must never be pulled in by a page that names it.
    QTemporaryDir privateDir;
    const QString secret = privateDir.filePath(QStringLiteral("secret.png"));
    {
        // The inner block closes the file, which puts its content on disk before the save looks at
        // the path.
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not for sharing");
    }
    pugi::xml_node controls = page->AbstractPageDocument()->GetControlsData();
    // Four controls name three files: a.png twice, b.png with the same content, and one file
    // outside the allowed folder.
    for (const QString &path : {dir + QStringLiteral("/a.png"), dir + QStringLiteral("/a.png"), dir + QStringLiteral("/b.png"), secret})
        XmlSetNodeText(controls.append_child("control").append_child("URL"), path);

    QBuffer out;
    out.open(QIODevice::ReadWrite);
    doc.Write(&out, true, true);
    int images = 0;
    for (const QString &n : ZipEntryNames(out.data()))
        images += n.startsWith(QLatin1String(kImageFolderName)) ? 1 : 0;
    EXPECT_EQ(images, 1);
    EXPECT_EQ(page->ImageList().Count(), 1);
    const QByteArray stored = ZipEntry(out.data(), page->GetPath());
    // The first three URLs all become the one key, so it appears three times in the page although
    // the picture is stored once. The fourth stays as the path it was.
    EXPECT_EQ(stored.count(kImageKey.toUtf8()), 3);
    EXPECT_TRUE(stored.contains(secret.toUtf8()));
    EXPECT_FALSE(ZipEntry(out.data(), QStringLiteral("Main.zvk")).contains("secret"));
}

// A picture the program is still writing in the background is stored once it is
// written: saving waits for it instead of leaving the page naming a file not there.
TEST_F(ProjectDocumentTest, APictureStillBeingWrittenIsStoredOnceWritten)
{
    TZorvDocument doc;
    TZorvPage *page = doc.AddPage(doc.MainModule(), QStringLiteral("Copies"));
    ASSERT_TRUE(QDir().mkpath(GetAppTempDir()));
    QTemporaryDir dir(GetAppTempDir() + QStringLiteral("/copies-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("copy.png"));
    // Format_RGB32 carries no transparency, so the picture can be compared after a trip through
    // PNG once both sides are in this format again.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    for (int x = 0; x < 40; ++x)
        picture.setPixel(x, (x * 7) % 30, qRgb(x * 6, 255 - x, (x * 37) % 256));
    // The hold has to exist before the picture is queued. Otherwise the background write could
    // finish first, and the check that the file is not there yet would fail now and then.
    zvpictures::THoldPictureWrites hold;
    zvpictures::WritePictureLater(copy, picture);
    ASSERT_FALSE(QFileInfo::exists(copy)) << "held: nothing is written until it is waited for";
    XmlSetNodeText(page->AbstractPageDocument()->GetControlsData().append_child("control").append_child("URL"), copy);
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    // The hold is still in force here, so the file can only appear because saving waits for it.
    doc.Write(&out, true, true);
    EXPECT_EQ(zvpictures::PendingPictureFiles(), 0);
    int images = 0;
    QString entry;
    for (const QString &n : ZipEntryNames(out.data()))
        if (n.startsWith(QLatin1String(kImageFolderName))) {
            ++images;
            entry = n;
        }
    EXPECT_EQ(images, 1);
    // The project holds the copy's own bytes, which a PNG reader reads back as the picture.
    EXPECT_EQ(QImage::fromData(ZipEntry(out.data(), entry), "png").convertToFormat(QImage::Format_RGB32), picture);
    // Must stop the test on failure, since first() may not be called on an empty list.
    ASSERT_EQ(page->ImageList().Count(), 1);
    const QString key = page->ImageList().Keys().first();
    EXPECT_TRUE(ZipEntry(out.data(), page->GetPath()).contains(key.toUtf8()));
    EXPECT_FALSE(ZipEntry(out.data(), page->GetPath()).contains(copy.toUtf8())) << "named by its key";
    // Storing copies the picture: the file in the temporary folder must still be there and still
    // be readable.
    EXPECT_EQ(QImage(copy).convertToFormat(QImage::Format_RGB32), picture);
}

TEST_F(ProjectDocumentTest, RelativePicturePathsAreNotLookedUpInTheWorkingFolder)
{
    TZorvDocument doc;
    TZorvPage *page = doc.AddPage(doc.MainModule(), QStringLiteral("Relative"));
    // The picture lies where the program's own pictures lie, so only the
    // relative name keeps it out.
    const QString base = GetAppTempDir() + QStringLiteral("/relative-case");
    // Two levels are made so that "../../x.png", taken from relative-case/a/b, leads to
    // relative-case/x.png, a file that exists.
    QDir().mkpath(base + QStringLiteral("/a/b"));
    const QByteArray picture = zvtest::ReadAll(
        zvtest::DataPath(QStringLiteral("projects/basic/0EDCD3EB-42DB-412B-9411-E5DD751EB4BA/") + kImageKey));
    {
        QFile f(base + QStringLiteral("/x.png"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(picture);
    }
    pugi::xml_node controls = page->AbstractPageDocument()->GetControlsData();
    XmlSetNodeText(controls.append_child("control").append_child("URL"), QStringLiteral("../../x.png"));

    const QString oldCurrent = QDir::currentPath();
    // The current folder belongs to the whole process. It is put back below before any expectation
    // runs, so a failed check cannot leave later tests working in this folder.
    ASSERT_TRUE(QDir::setCurrent(base + QStringLiteral("/a/b")));
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    doc.Write(&out, true, true);
    // Asked while the current folder still makes the relative name lead to a real picture. Asked
    // later, the answer could be false merely because no file is found.
    const bool allowed = TZorvDocument::IsAllowedImageSource(QStringLiteral("../../x.png"));
    QDir::setCurrent(oldCurrent);
    // Comes after the working folder was restored, because some systems refuse to delete the
    // current folder of a running process.
    QDir(base).removeRecursively();

    EXPECT_FALSE(allowed);
    EXPECT_EQ(page->ImageList().Count(), 0);
    for (const QString &n : ZipEntryNames(out.data()))
        EXPECT_FALSE(n.startsWith(QLatin1String(kImageFolderName))) << n.toStdString();
    // The page keeps the text it was given. Refusing a picture leaves its name in place and only
    // keeps the file out of the container.
    EXPECT_TRUE(ZipEntry(out.data(), page->GetPath()).contains("../../x.png"));
}

TEST_F(ProjectDocumentTest, HostileImageKeysAreSkipped)
{
    TProjectFolder folder(QStringLiteral("basic"));
    // Puts the bad key in front of the good one, so the test also shows that reading goes on after
    // a skipped key.
    folder.Edit(QStringLiteral("Main.zvk"), QStringLiteral("<images>\n    <image key=\"") + kImageKey,
                QStringLiteral("<images>\n    <image key=\"../../escape.png\" />\n    <image key=\"") + kImageKey);
    QDir().mkpath(folder.Path(QStringLiteral("0EDCD3EB-42DB-412B-9411-E5DD751EB4BA/../..")));
    QByteArray bytes = folder.Zip();
    auto doc = OpenRW(bytes);
    EXPECT_EQ(doc->FindImageEntity(QStringLiteral("../../escape.png")), nullptr);
    EXPECT_NE(doc->FindImageEntity(kImageKey), nullptr);
    EXPECT_FALSE(QFileInfo::exists(GetAppTempDir() + QStringLiteral("/../escape.png")));

    // A valid key is 32 hex digits in either case, a dot and a short plain extension. The rows
    // break one rule each: no extension, 31 digits, a slash in the extension, a path in front, and
    // an extension of eleven letters.
    struct Case { const char *key; bool valid; } cases[] = {
        {"DB0EB120E4D21CFBA6014B0C1F215A04.png", true}, {"db0eb120e4d21cfba6014b0c1f215a04.jpeg", true},
        {"DB0EB120E4D21CFBA6014B0C1F215A04", false}, {"DB0EB120E4D21CFBA6014B0C1F215A0.png", false},
        {"DB0EB120E4D21CFBA6014B0C1F215A04.p/g", false}, {"../DB0EB120E4D21CFBA6014B0C1F215A04.png", false},
        {"DB0EB120E4D21CFBA6014B0C1F215A04.abcdefghijk", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TZorvDocument::IsValidImageKey(QLatin1String(c.key)), c.valid) << c.key;
}

TEST_F(ProjectDocumentTest, TitleFollowsARenamedFile)
{
    // The name recorded in the index is compared with the name the file has now. If they differ,
    // or none was recorded, the title becomes the file name. If they match, or no file name is
    // given, the stored title "Shop App" stays.
    struct Case { const char *recorded; const char *fileName; const char *title; } cases[] = {
        {nullptr, "Renamed", "Renamed"}, {"Renamed", "Renamed", "Shop App"}, {nullptr, "", "Shop App"},
    };
    for (const Case &c : cases) {
        TProjectFolder folder(QStringLiteral("basic"));
        if (c.recorded)
            folder.Edit(QStringLiteral("Main.zvk"), QStringLiteral("projectType=\"ptPersonalProject\""),
                        QStringLiteral("projectType=\"ptPersonalProject\" filename_2_2_8=\"%1\"").arg(QLatin1String(c.recorded)));
        QByteArray bytes = folder.Zip();
        auto doc = OpenRW(bytes, QLatin1String(c.fileName));
        EXPECT_EQ(doc->ProjectParam().Title, QLatin1String(c.title)) << c.fileName;
        EXPECT_EQ(doc->MainModule()->Title(), QLatin1String(c.title));
    }
}

TEST_F(ProjectDocumentTest, TooManyLinkSourcesAreNotStored)
{
    // One count on each side of the limit: 30 link sources are stored, while with 31 the entry is
    // left out entirely and not cut down to 30.
    for (int count : {30, 31}) {
        TZorvDocument doc;
        TZorvPage *page = doc.AddPage(doc.MainModule(), QStringLiteral("Target"));
        for (int i = 0; i < count; ++i) {
            TZorvComLinkSource *s = page->LinkSources().CreateComLinkSource();
            s->SetSourcePageID(QStringLiteral("SRC"));
            // Each source gets its own control id, C0, C1 and so on, so none of them is a repeat
            // of another.
            s->SetComID(QStringLiteral("C%1").arg(i));
        }
        QBuffer out;
        out.open(QIODevice::ReadWrite);
        doc.Write(&out, true, false);
        EXPECT_EQ(ZipEntryNames(out.data()).contains(QStringLiteral("Config/ComLinkSource.xml")), count == 30) << count;
    }
}

namespace {

/** A container strategy that fails when the index is stored. */
class FailingIndexStrategy : public TProjectDefaultDocumentStrategy
{
public:
    void AddResource(const QString &path, QIODevice *stream) override
    {
        // Other entries are stored normally, so a save gets as far as the index before it fails.
        // Pages are written ahead of the index, which makes this the moment when they are stored
        // but the save is not yet complete.
        if (path == QLatin1String("Main.zvk"))
            throw EHalvikError(QStringLiteral("disk full"));
        TProjectDefaultDocumentStrategy::AddResource(path, stream);
    }
};

// Swaps in the failing strategy and leaves the rest of the default factory as it is, so the
// document runs its ordinary save code.
class FailingIndexFactory : public TProjectDefaultFactory
{
public:
    explicit FailingIndexFactory(TCreateKey key) : TProjectDefaultFactory(key) {}
    IDocumentStrategyPtr CreateDocumentStrategy() override { return std::make_shared<FailingIndexStrategy>(); }
};

class RecordingNotify : public IDocumentUpdateNotify
{
public:
    void PrepareUpdate(bool major) override { Major = major; }
    void StartUpdate() override { Started = true; }
    void EndUpdate() override { Ended = true; }
    // Keeps each progress value in order of arrival and ignores the event type, so a test can
    // check the whole course from 0 to 100.
    void ProgressUpdate(TDocumentUpdateEventType, int p) override { Values.append(p); }
    bool Major = false, Started = false, Ended = false;
    QList<int> Values;
};

} // namespace

TEST_F(ProjectDocumentTest, FailedSaveKeepsPagesModified)
{
    // Declared ahead of the document, so it is destroyed after it, when nothing made by the
    // failing factory is in use any more.
    projecttest::TFactoryClassScope factoryScope;
    // The current instance is let go before the other class is registered, so that the document
    // below is served by the failing factory and not by one made earlier.
    ReleaseFactoryInstance();
    TProjectManagerFactory::RegisterFactoryClass<FailingIndexFactory>();
    TZorvDocument doc;
    TZorvPage *a = doc.AddPage(doc.MainModule(), QStringLiteral("A"));
    TZorvPage *b = doc.AddPage(doc.MainModule(), QStringLiteral("B"));
    a->SetIsModified(true);
    b->SetIsModified(true);
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    EXPECT_THROW(doc.Write(&out, false, true), EHalvikError);
    // Both pages had already been handed to the strategy when the index failed. If their flags
    // were cleared as each was written, the next save would skip them and the edits would be lost.
    EXPECT_TRUE(a->IsModified());
    EXPECT_TRUE(b->IsModified());
    EXPECT_EQ(doc.DocumentStatus(), dsNormal);
}

TEST_F(ProjectDocumentTest, OldPagesAreUpgradedWithProgress)
{
    // Both versions lead to an upgrade, but only 2.9 is announced as a major one.
    for (const auto &[version, major] : {std::pair{"4.5", false}, std::pair{"2.9", true}}) {
        TProjectFolder folder(QStringLiteral("basic"));
        folder.Edit(QStringLiteral("Main.zvk"), QStringLiteral("<pageParam version=\"4.6\""),
                    QStringLiteral("<pageParam version=\"%1\"").arg(QLatin1String(version)));
        // The version stands in the index and again in each page, so both have to be set back for
        // the project to look old throughout.
        for (const QString &id : {kHome, kCart})
            folder.Edit(QStringLiteral("ZBX/") + id + QStringLiteral(".zbx"), QStringLiteral("version=\"4.6\" minAllowVersion=\"4.6\""),
                        QStringLiteral("version=\"%1\" minAllowVersion=\"%1\"").arg(QLatin1String(version)));
        QByteArray bytes = folder.Zip();

        RecordingNotify notify;
        // Does by hand what OpenRW does, because the notification has to be registered before
        // Open, which is where the upgrade runs.
        FBuffer = std::make_unique<QBuffer>(&bytes);
        FBuffer->open(QIODevice::ReadWrite);
        TZorvDocument doc;
        doc.RegisterUpdateNotify(&notify);
        doc.Open(FBuffer.get(), omReadWrite, QString());

        EXPECT_EQ(notify.Major, major) << version;
        EXPECT_TRUE(notify.Started && notify.Ended);
        ASSERT_FALSE(notify.Values.isEmpty());
        EXPECT_EQ(notify.Values.first(), 0);
        EXPECT_EQ(notify.Values.last(), 100);
        EXPECT_TRUE(std::is_sorted(notify.Values.begin(), notify.Values.end()));
        // The test never calls Write, so the new version numbers in bytes show that opening itself
        // wrote the upgraded project back.
        const QByteArray index = ZipEntry(bytes, QStringLiteral("Main.zvk"));
        EXPECT_TRUE(index.contains("<pageParam version=\"4.6\" minAllowVersion=\"4.6\""));
        EXPECT_TRUE(index.contains("<projectParam version=\"2.4\" minAllowVersion=\"2.4\""));
        EXPECT_TRUE(ZipEntry(bytes, QStringLiteral("ZBX/") + kHome + QStringLiteral(".zbx")).contains("version=\"4.6\""));
        EXPECT_FALSE(doc.FindPageByID(kHome)->IsLoaded());
        EXPECT_TRUE(doc.IsNeedUpgradePageData()); // the project manager stamps the document itself
    }
}

namespace {

const QString kHomeEntry = QStringLiteral("ZBX/") + kHome + QStringLiteral(".zbx");
const QString kCartEntry = QStringLiteral("ZBX/") + kCart + QStringLiteral(".zbx");
const QString kHeaderEntry = QStringLiteral("Master/") + kHeader + QStringLiteral(".zbx");

// Reads a little-endian number, the byte order zip files use: 78 56 34 12 gives 0x12345678. Going
// through uchar stops bytes from 0x80 upwards from turning negative. There is no range check, so
// four bytes must exist at the offset.
quint32 Le32(const QByteArray &b, qint64 at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData()) + at;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}
int Le16(const QByteArray &b, qint64 at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData()) + at;
    return p[0] | p[1] << 8;
}

/** Where an entry's central record lies, walking the records by hand. */
qint64 CentralRecordOf(const QByteArray &container, const QString &name)
{
    // Searches from the back, since the directory's end record lies at the end of a zip file while
    // the same four bytes could also occur in data. The container must have such a record. Its
    // entry count is at offset 10 and the start of the directory at offset 16.
    const qint64 end = container.lastIndexOf(QByteArray("PK\x05\x06", 4));
    qint64 at = Le32(container, end + 16);
    for (int i = Le16(container, end + 10); i > 0; --i) {
        const int nameLen = Le16(container, at + 28);
        if (container.mid(at + 46, nameLen) == name.toUtf8())
            return at;
        // A record is 46 fixed bytes, then the name, the extra field and the comment. A name of 8
        // bytes with nothing after it puts the next record 54 bytes further on.
        at += 46 + nameLen + Le16(container, at + 30) + Le16(container, at + 32);
    }
    return -1;
}

/** An entry's compressed bytes exactly as they lie in the container. */
QByteArray StoredBytes(const QByteArray &container, const QString &name)
{
    const qint64 rec = CentralRecordOf(container, name);
    if (rec < 0)
        return {};
    const qint64 local = Le32(container, rec + 42);
    // The local header has its own name and extra lengths, and they may differ from those in the
    // directory, so the start of the data is worked out from the local ones. The size comes from
    // the directory, because a local header may leave it at zero.
    return container.mid(local + 30 + Le16(container, local + 26) + Le16(container, local + 28), Le32(container, rec + 20));
}

// Two ways for an entry to go bad: with Checksum the data is intact but no longer matches the
// recorded sum, with Data the compressed bytes themselves are changed.
enum class TDamage { Checksum, Data };

void Damage(QByteArray &container, const QString &name, TDamage kind)
{
    const qint64 rec = CentralRecordOf(container, name);
    ASSERT_GE(rec, 0);
    if (kind == TDamage::Checksum) {
        // Flips one bit of the checksum in the directory record. The copy in the local header
        // stays as it was.
        container[rec + 16] = char(container[rec + 16] ^ 0x01);
        return;
    }
    const qint64 local = Le32(container, rec + 42);
    const qint64 data = local + 30 + Le16(container, local + 26) + Le16(container, local + 28);
    // Hits the middle of the compressed data, byte 100 of 200 for example, well away from the
    // headers. XOR with a value other than zero is certain to change the byte.
    const qint64 at = data + Le32(container, rec + 20) / 2;
    container[at] = char(container[at] ^ 0x5A);
}

} // namespace

TEST_F(ProjectDocumentTest, DamagedPageEntryFailsOnlyThatPageAndIsNeverLost)
{
    for (TDamage kind : {TDamage::Checksum, TDamage::Data}) {
        SCOPED_TRACE(kind == TDamage::Checksum ? "checksum" : "data");
        QByteArray bytes = TProjectFolder(QStringLiteral("basic")).Zip();
        Damage(bytes, kCartEntry, kind);
        // Taken after the damage was done, so the checks below ask for the broken bytes to be
        // carried over exactly, neither repaired nor dropped.
        const QByteArray damaged = StoredBytes(bytes, kCartEntry);
        auto doc = OpenRW(bytes); // the damage shows when the page is needed

        TZorvPage *cart = doc->FindPageByID(kCart);
        // The second attempt must fail just like the first. A failed load that left an empty page
        // behind would let the next save write it over the stored entry.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                cart->LoadPage();
                ADD_FAILURE() << "a damaged page loaded";
            } catch (const EHalvikError &e) {
                // The message has to tell the user which page is affected, by title and by id.
                EXPECT_TRUE(ReportedMessage(e).contains(QStringLiteral("\"Cart\""))) << ReportedMessage(e).toStdString();
                EXPECT_TRUE(ReportedMessage(e).contains(kCart));
                EXPECT_TRUE(ReportedMessage(e).contains(QStringLiteral("is damaged"))) << ReportedMessage(e).toStdString();
            }
            EXPECT_FALSE(cart->IsLoaded());
        }

        // The other pages work and are saved; the damaged entry stays as it was.
        TZorvPage *home = doc->FindPageByID(kHome);
        XmlSetAttrStr(home->AbstractPageDocument()->GetControlsData().child("control"), "x", QStringLiteral("77"));
        home->SetIsModified(true);
        FBuffer->seek(0);
        doc->Write(FBuffer.get(), false, true);
        EXPECT_TRUE(ZipEntry(bytes, kHomeEntry).contains("x=\"77\""));
        EXPECT_EQ(StoredBytes(bytes, kCartEntry), damaged);
        // A save in place can simply leave the broken entry where it is, but a complete save must
        // copy it into the new container without expanding it. Hence the check on both.
        const QByteArray full = WriteAll(*doc);
        EXPECT_EQ(StoredBytes(full, kCartEntry), damaged);
        EXPECT_TRUE(ZipEntry(full, kHomeEntry).contains("x=\"77\""));
    }
}

TEST_F(ProjectDocumentTest, PagesNeverExpandedAreCopiedAsStored)
{
    QByteArray bytes = TProjectFolder(QStringLiteral("basic")).Zip();
    const QByteArray original = bytes;
    auto doc = OpenRW(bytes);
    // Loading exchanges picture keys for cache paths, so a loaded page cannot be copied as stored
    // and is written again even though nobody edited it.
    doc->FindPageByID(kHome)->LoadPage(); // loaded, not edited

    // A complete save copies what was never expanded byte for byte...
    const QByteArray full = WriteAll(*doc);
    EXPECT_EQ(StoredBytes(full, kCartEntry), StoredBytes(original, kCartEntry));
    EXPECT_EQ(StoredBytes(full, kHeaderEntry), StoredBytes(original, kHeaderEntry));
    EXPECT_EQ(ZipEntry(full, kHomeEntry).contains(kImageKey.toUtf8()), true); // written again, with keys
    ExpectPythonReadsZip(full);

    // ...and a save in place leaves untouched entries alone, while the pages
    // still to be loaded read what the file held when it was opened.
    TZorvMasterPage *header = doc->FindMasterByID(kHeader);
    header->SetIsModified(true);
    header->LoadPage();
    FBuffer->seek(0);
    doc->Write(FBuffer.get(), false, true);
    // Confirms that the save really changed the container. Otherwise the comparison on the next
    // line would hold without proving anything.
    ASSERT_NE(bytes, original);
    EXPECT_EQ(StoredBytes(bytes, kCartEntry), StoredBytes(original, kCartEntry));
    TZorvPage *cart = doc->FindPageByID(kCart);
    // Cart was not loaded before the save in place, so its content has to come from what was held
    // at opening, although bytes has changed since.
    cart->LoadPage();
    EXPECT_EQ(cart->AbstractPageDocument()->GetID(), kCart);
    // The original entry is parsed and saved with the same settings, so only a difference in
    // content counts and not one in formatting.
    EXPECT_EQ(XmlSaveToBytes(cart->AbstractPageDocument()->XmlDocument(), false, false),
              [&] {
                  pugi::xml_document d;
                  XmlLoadFromBytes(d, ZipEntry(original, kCartEntry));
                  return XmlSaveToBytes(d, false, false);
              }());
}

namespace {

/** Everything the index gives a node, one line per node, depth first. */
std::string TreeDump(TZorvDocument &doc)
{
    QStringList lines;
    // A std::function and not a plain lambda, because the walk has to call itself for the
    // children.
    std::function<void(TZorvAbstractNode *, int)> walk = [&](TZorvAbstractNode *node, int depth) {
        for (TZorvAbstractNode *n : node->AllNodeItems()) {
            QString line = QStringLiteral("%1 %2 %3 \"%4\" status=%5 expanded=%6 folder=%7 modified=%8/%9")
                               .arg(depth)
                               .arg(int(n->NodeDataType()))
                               .arg(n->ID(), n->Title())
                               .arg(int(n->PageStatus()))
                               .arg(n->IsExpanded())
                               .arg(n->IsFolder())
                               .arg(n->IsModified())
                               .arg(n->IsSpecialModified());
            if (auto *page = dynamic_cast<TZorvAbstractPage *>(n)) {
                QStringList keys = page->ImageList().Keys();
                // Sorted, so that two documents listing the same pictures in a different order
                // still give the same dump.
                keys.sort();
                // Masters get a fresh change code on every open.
                const bool stored = dynamic_cast<TZorvPage *>(n) != nullptr;
                line += QStringLiteral(" code=%1 thumb=%2/%3 needThumb=%4 loaded=%5 images=%6")
                            .arg(stored ? page->RandomCode() : QString(), stored ? page->ThumbCode() : QString())
                            .arg(page->HasThumb())
                            .arg(page->IsNeedMakeThumb())
                            .arg(page->IsLoaded())
                            .arg(keys.join(QLatin1Char(',')));
                // A page that is neither loaded nor in the data store has no content line.
                // Fetching the content can load the page, which is why the loaded flag was written
                // to the line before this; a later dump of the same document may show it changed.
                if (page->IsLoaded() || doc.GetDocumentDataStore()->IsExist(page->ID()))
                    line += QStringLiteral(" content=") + QString::fromUtf8(XmlSaveToBytes(
                                page->AbstractPageDocument()->XmlDocument(), false, false));
            }
            if (auto *page = dynamic_cast<TZorvPage *>(n))
                line += QStringLiteral(" lastOpen=%1").arg(page->IsLastOpen());
            if (auto *master = dynamic_cast<TZorvMasterPage *>(n)) {
                QStringList refs;
                for (auto it = master->PageReferences().cbegin(); it != master->PageReferences().cend(); ++it)
                    refs << it.key() + QLatin1Char('=') + QString::number(it.value());
                refs.sort();
                line += QStringLiteral(" refs=") + refs.join(QLatin1Char(','));
            }
            lines << line;
            walk(n, depth + 1);
        }
    };
    // Asking for the root builds a tree that is still deferred, so taking a dump ends that state.
    walk(doc.MainModule(), 0);
    walk(doc.MasterModule(), 0);
    return lines.join(QLatin1Char('\n')).toStdString();
}

/** The basic project with a link-source entry of its own, so that opening
 *  has no reason to walk the pages. */
QByteArray ProjectWithLinkSources()
{
    TProjectFolder folder(QStringLiteral("basic"));
    folder.Write(QStringLiteral("Config/ComLinkSource.xml"), "\xEF\xBB\xBF<LinkSources version=\"1.02\" />");
    return folder.Zip();
}

/** Opens container bytes from a file, a stream the document cannot read again
 *  later, so the tree is built while opening. */
std::unique_ptr<TZorvDocument> OpenFromFile(const QByteArray &bytes, QTemporaryDir &dir)
{
    // The file is a local variable and is gone when the function returns, while the document lives
    // on. Nothing may be left to read from it later, and the IsTreeDeferred check confirms that
    // for the tree.
    QFile file(dir.filePath(QStringLiteral("p.zv")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    auto doc = std::make_unique<TZorvDocument>();
    doc->Open(&file, omRead, QString());
    EXPECT_FALSE(doc->IsTreeDeferred());
    return doc;
}

} // namespace

TEST_F(ProjectDocumentTest, TreeLeftInTheIndexIsBuiltAsOpeningWouldHaveBuiltIt)
{
    QByteArray bytes = ProjectWithLinkSources();
    QTemporaryDir dir;
    auto eager = OpenFromFile(bytes, dir);

    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TZorvDocument deferred;
    deferred.Open(&buffer, omRead, QString());
    ASSERT_TRUE(deferred.IsTreeDeferred());
    // MainModule() is the call that triggers the building, so the check before it must come first
    // and the one after it must find the tree built.
    EXPECT_EQ(deferred.MainModule()->Title(), QStringLiteral("Shop App"));
    EXPECT_FALSE(deferred.IsTreeDeferred()); // asking for a root builds it

    const std::string expected = TreeDump(*eager);
    // Three line breaks mean four nodes: the folder, two pages and one master. Without this, two
    // empty dumps would also count as equal.
    ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 3);
    EXPECT_EQ(TreeDump(deferred), expected);
}

TEST_F(ProjectDocumentTest, TreeIsBuiltFromTheContainerAsItWasOpened)
{
    QByteArray bytes = ProjectWithLinkSources();
    QTemporaryDir dir;
    const std::string expected = TreeDump(*OpenFromFile(bytes, dir));

    auto doc = OpenRW(bytes);
    ASSERT_TRUE(doc->IsTreeDeferred());
    // The caller reuses its buffer; what was opened stays what is read.
    FBuffer->seek(0);
    // Overwrites the whole container with zeros before any node has been asked for. If the tree or
    // a page were still read from the caller's buffer, the dump would fail or differ.
    FBuffer->write(QByteArray(bytes.size(), '\0'));
    EXPECT_EQ(TreeDump(*doc), expected);
}

TEST_F(ProjectDocumentTest, ChangesMadeBeforeTheTreeIsBuiltAreKept)
{
    QByteArray bytes = ProjectWithLinkSources();
    auto doc = OpenRW(bytes);
    ASSERT_TRUE(doc->IsTreeDeferred());
    // Inverts the value instead of setting a fixed one, so it is a real change whatever the
    // fixture holds. Changing a setting must not cause the tree to be built.
    doc->PreviewParam().SetIsDisplayLink(!doc->PreviewParam().IsDisplayLink());
    ASSERT_TRUE(doc->IsTreeDeferred());
    // This call builds the tree. The modified mark made before the root's nodes existed has to
    // survive that, without spreading to the pages.
    EXPECT_TRUE(doc->MainModule()->IsModified());
    TZorvPage *home = doc->FindPageByID(kHome);
    ASSERT_TRUE(home);
    EXPECT_FALSE(home->IsModified());

    // Saving in place without ever touching the tree keeps every page.
    QByteArray other = ProjectWithLinkSources();
    // Replaces FBuffer, so the save below goes to the second project. The first document is not
    // saved in this test.
    auto untouched = OpenRW(other);
    ASSERT_TRUE(untouched->IsTreeDeferred());
    FBuffer->seek(0);
    untouched->Write(FBuffer.get(), false, true);
    QTemporaryDir dir;
    auto reopened = OpenFromFile(other, dir);
    // The untouched document builds its tree only here, after its own save, and must still match
    // what a fresh open of the saved file gives.
    EXPECT_EQ(TreeDump(*reopened), TreeDump(*untouched));
}

TEST_F(ProjectDocumentTest, IndexTheTreeCannotBeBuiltFromFailsTheOpen)
{
    const struct
    {
        const char *Name;
        QByteArray Pages;
    } cases[] = {
        {"unknown element", "<pages><page name=\"A\" ID=\"P1\"/><folder ID=\"X\"/></pages>"},
        {"nested too deeply", "<pages>" + QByteArray("<page name=\"A\" ID=\"P\">").repeated(202)
                                  + QByteArray("<page name=\"B\" ID=\"Q\"/>") + QByteArray("</page>").repeated(202)
                                  + "</pages>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TProjectFolder folder(QStringLiteral("basic"));
        // With this entry present, opening need not go through the pages to rebuild links. The
        // error must therefore come from checking the index itself.
        folder.Write(QStringLiteral("Config/ComLinkSource.xml"), "<LinkSources version=\"1.02\" />");
        QByteArray index = zvtest::ReadAll(folder.Path(QStringLiteral("Main.zvk")));
        const qsizetype from = index.indexOf("<pages>");
        // The 8 is the length of "</pages>", so the closing tag is replaced together with the
        // rest.
        const qsizetype to = index.indexOf("</pages>") + 8;
        ASSERT_GT(from, 0);
        index.replace(from, to - from, c.Pages);
        folder.Write(QStringLiteral("Main.zvk"), index);
        QByteArray bytes = folder.Zip();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TZorvDocument doc;
        // A buffer opened like this normally leaves the tree for later. A bad index has to be
        // reported by Open all the same, because whoever first asks for a node is not prepared for
        // a failure.
        EXPECT_THROW(doc.Open(&buffer, omRead, QString()), EZvException);
    }
}

TEST_F(ProjectDocumentTest, UnreadableEntryFoundWhenTheTreeIsBuiltCostsOnlyItsPage)
{
    QByteArray bytes = ProjectWithLinkSources();
    // A broken local header: the directory still lists the entry.
    const qint64 local = Le32(bytes, CentralRecordOf(bytes, kCartEntry) + 42);
    // Overwrites the first byte of the local header's signature. The directory is untouched, so
    // the page is still listed and the fault shows only when the entry is read.
    bytes[local] = 'X';
    const QByteArray damaged = bytes;
    auto doc = OpenRW(bytes);
    ASSERT_TRUE(doc->IsTreeDeferred());

    TZorvPage *cart = doc->FindPageByID(kCart);
    // The page has to stay in the tree with its title even though its content cannot be read.
    ASSERT_TRUE(cart);
    try {
        cart->LoadPage();
        ADD_FAILURE() << "an unreadable page loaded";
    } catch (const EHalvikError &e) {
        EXPECT_TRUE(ReportedMessage(e).contains(QStringLiteral("\"Cart\""))) << ReportedMessage(e).toStdString();
    }
    EXPECT_FALSE(cart->IsLoaded());
    EXPECT_EQ(doc->FindPageByID(kHome)->AbstractPageDocument()->GetID(), kHome);

    // A complete save cannot leave the page out silently.
    EXPECT_THROW(WriteAll(*doc), std::exception);
    // A save in place writes what changed and leaves the broken entry alone.
    TZorvPage *home = doc->FindPageByID(kHome);
    // Gives the save in place something to write, so the container changes around the broken
    // entry.
    home->SetIsModified(true);
    FBuffer->seek(0);
    doc->Write(FBuffer.get(), false, true);
    // StoredBytes follows the offsets without checking the signature, so it can also read an entry
    // whose header is broken.
    EXPECT_EQ(StoredBytes(bytes, kCartEntry), StoredBytes(damaged, kCartEntry));
}

namespace {

/** A project of many small pages written by our own archive, enough for
 *  loading to spread over threads. */
QByteArray ManyPagesProject(int count)
{
    QByteArray index = "<project version=\"2.4\" name=\"Many\" ID=\"B0000000-0000-4000-8000-FFFFFFFFFFFF\"><params>"
                       "<pageParam version=\"4.6\" minAllowVersion=\"4.6\"/>"
                       "<projectParam version=\"2.4\" minAllowVersion=\"2.4\" platform=\"MtWeb\"/></params><pages>";
    QByteArray container;
    QBuffer buffer(&container);
    buffer.open(QIODevice::ReadWrite);
    TZipFileEx zip;
    zip.Open(&buffer, zmWrite);
    for (int i = 0; i < count; ++i) {
        // Pads the number to twelve digits, so page 17 gets an id ending in 000000000017. A test
        // can therefore name a page by its position.
        const QByteArray id = QByteArray("B0000000-0000-4000-8000-") + QByteArray::number(i).rightJustified(12, '0');
        index += "<page name=\"P" + QByteArray::number(i) + "\" ID=\"" + id + "\" code=\"CODE" + QByteArray::number(i).rightJustified(6, '0') + "\" thumbCode=\"THUMB00000\" isfolder=\"False\"/>";
        zip.Add("<zizaze version=\"4.6\" minAllowVersion=\"4.6\" ID=\"" + id + "\"><controls><control controlID=\"C"
                    + QByteArray::number(i) + "\"/></controls></zizaze>",
                QStringLiteral("ZBX/%1.zbx").arg(QString::fromLatin1(id)));
    }
    index += "</pages><masters/><images/></project>";
    // The index grows with each page in the loop, so it can only be added once the loop is done.
    zip.Add(index, QStringLiteral("Main.zvk"));
    zip.Add(QByteArray("<LinkSources version=\"1.02\" />"), QStringLiteral("Config/ComLinkSource.xml"));
    // A zip file's directory comes last, so the archive has to be closed before the bytes are
    // returned.
    zip.Close();
    return container;
}

} // namespace

TEST_F(ProjectDocumentTest, LoadingManyPagesAtOnceLoadsEachAsLoadingItAloneWould)
{
    QByteArray bytes = ManyPagesProject(64);
    QByteArray copy = bytes;
    auto one = OpenRW(copy);
    // Opening the second document destroys the buffer of the first, yet the pages of the first are
    // loaded further down. Loading must therefore not depend on the caller's buffer.
    auto all = OpenRW(bytes);
    all->LoadAllPages();

    const QList<TZorvPage *> pages = all->GetAllPages();
    ASSERT_EQ(pages.size(), 64);
    for (TZorvPage *page : one->GetAllPages())
        page->LoadPage();
    EXPECT_EQ(TreeDump(*all), TreeDump(*one));
    // Tracked in tree order, as loading them one by one does.
    auto *pdm = static_cast<TZorvDocumentPageDataManagement *>(all->PageDataManagement());
    QList<TZorvAbstractPage *> expected(pages.cbegin(), pages.cend());
    EXPECT_EQ(pdm->LoadedPages(), expected);
    // Once a page is loaded, its stored form must be gone from the data store, so there are never
    // two versions of its content.
    for (TZorvPage *page : pages)
        EXPECT_FALSE(all->GetDocumentDataStore()->IsExist(page->ID()));

    // A second call must not enter pages again, as that would double them in the list.
    all->LoadAllPages(); // nothing left to load
    EXPECT_EQ(pdm->LoadedPages(), expected);
}

TEST_F(ProjectDocumentTest, LoadingManyPagesAtOnceSkipsOnlyADamagedOne)
{
    QByteArray bytes = TProjectFolder(QStringLiteral("basic")).Zip();
    Damage(bytes, kCartEntry, TDamage::Data);
    auto doc = OpenRW(bytes);
    // The repeat shows that pages loaded by the first call stay loaded and that the damaged one is
    // tried and reported again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            doc->LoadAllPages();
            ADD_FAILURE() << "a damaged page loaded";
        } catch (const EHalvikError &e) {
            EXPECT_TRUE(ReportedMessage(e).contains(QStringLiteral("\"Cart\""))) << ReportedMessage(e).toStdString();
            EXPECT_TRUE(ReportedMessage(e).contains(QStringLiteral("is damaged"))) << ReportedMessage(e).toStdString();
        }
        EXPECT_FALSE(doc->FindPageByID(kCart)->IsLoaded());
        // The error is raised only after the rest has been loaded, so one bad entry does not keep
        // the others from the user.
        EXPECT_TRUE(doc->FindPageByID(kHome)->IsLoaded());
        EXPECT_TRUE(doc->FindMasterByID(kHeader)->IsLoaded());
    }
    // The image key of the loaded page became its cache path, as on a single load.
    EXPECT_EQ(FirstUrl(doc->FindPageByID(kHome)), doc->FindImageEntity(kImageKey)->CachePath);

    // The same when the pages are spread over threads.
    QByteArray many = ManyPagesProject(40);
    // Must be an id that ManyPagesProject makes; this is page 17 of 0 to 39.
    const QString brokenId = QStringLiteral("B0000000-0000-4000-8000-000000000017");
    Damage(many, QStringLiteral("ZBX/") + brokenId + QStringLiteral(".zbx"), TDamage::Checksum);
    auto manyDoc = OpenRW(many);
    EXPECT_THROW(manyDoc->LoadAllPages(), EHalvikError);
    // Of 40 pages, 39 must be loaded and just the broken one not, however the work was divided.
    for (TZorvPage *page : manyDoc->GetAllPages())
        EXPECT_EQ(page->IsLoaded(), page->ID() != brokenId) << page->ID().toStdString();
}
