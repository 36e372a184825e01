// A page read and written back without an edit stays as stored, and leaves the
// project unmodified: projects made by hand (sparse elements, a master instance
// holding its children, a popup of its own size, a missing page entry, a page
// ID given twice, a page of an older format) opened in the real window, and what
// a designer does that writes a page without editing it (preview and its end, the
// interactions tab, a click on another page, an edit of another component).
#include "MainWindowFixture.h"

#include "TestSupport.h"

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <components/UZorvStoredElement.h>
#include <components/UZorvTextComponent.h>
#include <controls/VaskSmallControls.h>
#include <controls/VaskTabButtons.h>
#include <document/UZorvBackup.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvProjectManager.h>
#include <document/UZorvPageInterface.h>
#include <document/ZipFileEx.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UAppRuntimeOptions.h>
#include <foundation/UXmlNodeHelper.h>
#include <kinds/ZvKindsRegistration.h>
#include <panels/UPropPanelContainer.h>
#include <panels/UZorvProjectTree.h>
#include <preview/UZorvPreviewController.h>
#include <preview/UZorvPreviewSession.h>
#include <shell/UShellPreview.h>

#include <pugixml.hpp>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTest>

#include <cstring>

namespace {

using zvtest::MainWindowFixture;

// These IDs are also written out inside literals: the master's in kSparseControls, the other
// page's in the twin row of the duplicate-ID case. A change here must be made there as well.
const char *const kSparseID = "C7500000-0000-4000-8000-000000000001";
const char *const kOtherID = "C7500000-0000-4000-8000-000000000002";
const char *const kMasterID = "C7500000-0000-4000-8000-0000000000A1";

/** Elements as a hand-made or older page holds them: most attributes left out, a
 *  master instance with the children it had when written, a group of sparse
 *  children, one more button to edit, and a popup at a size of its own (on top,
 *  where the program keeps popups). */
const char *const kSparseControls =
    R"(<controls>)"
    R"(<control controlID="HDR" controlTypeID="Master" x="0" y="0" w="1200" h="60" zOrder="0" masterID="C7500000-0000-4000-8000-0000000000A1"><controlProperties><groupChildrenDescriptors><control controlID="HDR_L" controlTypeID="Label" x="20" y="18" w="160" h="24" zOrder="0"><controlProperties><basic/><textSet><text>Shop</text></textSet></controlProperties></control></groupChildrenDescriptors></controlProperties></control>)"
    R"(<control controlID="B" controlTypeID="Button" x="40" y="100" w="120" h="40" zOrder="1"/>)"
    R"(<control controlID="L" controlTypeID="Label" x="40" y="160" w="200" h="24" zOrder="2"><controlProperties><basic/><textSet><text>Hello</text></textSet></controlProperties></control>)"
    R"(<control controlID="N" controlTypeID="Button" x="600" y="400" w="120" h="40" zOrder="3"/>)"
    R"(<control controlID="G" controlTypeID="__group__" x="40" y="300" w="200" h="100" zOrder="4"><controlProperties><groupChildrenDescriptors><control controlID="G1" controlTypeID="Button" x="0" y="0" w="100" h="40" zOrder="0"/><control controlID="G2" controlTypeID="Shape" x="100" y="50" w="100" h="50" zOrder="1"/></groupChildrenDescriptors></controlProperties></control>)"
    R"(<control controlID="POP" controlTypeID="PopupPanel" x="300" y="100" w="200" h="150" zOrder="5"><controlProperties><groupChildrenDescriptors><control controlID="POP_C" controlTypeID="PopupPanelContent" x="0" y="0" w="200" h="150" zOrder="0"><controlProperties><groupChildrenDescriptors><control controlID="POP_L" controlTypeID="Label" x="10" y="10" w="160" h="24" zOrder="0"><controlProperties><basic/><textSet><text>Sure%3F</text></textSet></controlProperties></control></groupChildrenDescriptors></controlProperties></control></groupChildrenDescriptors></controlProperties></control>)"
    R"(</controls>)";

/** What varies between the hand-made projects. */
struct TProjectShape
{
    // Goes into the project's page parameters, both page entries and the master alike, so a
    // project never mixes formats. The older-format case sets "4.5".
    QString PageVersion = QStringLiteral("4.6");
    QString ExtraPages;                     // more rows of the tree
    bool OtherHasEntry = true;              // "Other" has its page entry
};

QString PageXml(const QString &AID, const QString &AVersion, const QString &AControls)
{
    // The three values are put in by a single arg() call, which does not look for markers in text
    // it has just inserted. The controls hold "Sure%3F", and its %3 would be taken for a marker if
    // another arg() followed.
    return QStringLiteral("<zizaze version=\"%2\" minAllowVersion=\"%2\" ID=\"%1\">\n  %3\n  <param/>\n</zizaze>\n")
        .arg(AID, AVersion, AControls);
}

void WriteText(const QString &APath, const QString &AText)
{
    // The folders of the hand-made project do not exist yet; each write makes the one it needs. A
    // failed ASSERT below leaves just this helper, though it still marks the test as failed.
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AText.toUtf8());
}

/** The entry's bytes, read from the file on its own. */
QByteArray FileEntry(const QString &AFile, const QString &AName)
{
    TZipFileEx zip;
    zip.Open(AFile, zmRead);
    QByteArray bytes;
    // A missing entry gives empty bytes. The callers then fail when they compare or parse them.
    if (zip.FileNames().contains(AName))
        zip.Read(AName, bytes);
    zip.Close();
    return bytes;
}

/** The page's content as the document holds it now. */
QByteArray HeldXml(TZorvAbstractDocument *ADoc, TZorvAbstractPage *APage)
{
    // A loaded page is written out from its document, so changes not yet saved show up. A page
    // that is not loaded has no such document, and its bytes are taken from the data store.
    if (TZorvAbstractPageDocument *d = APage->LoadedPageDocument()) {
        QBuffer b;
        b.open(QIODevice::ReadWrite);
        d->SaveToStream(&b);
        return b.data();
    }
    return ADoc->GetDocumentDataStore()->ExtractBytes(APage->ID());
}

/** The top-level "control" elements of a page's text by ID, or of a "controls" text. */
QMap<QString, QByteArray> ControlsByID(const QByteArray &AXml)
{
    // Text that does not parse gives an empty map. Nested elements get no entry of their own, they
    // are part of the bytes of the top-level element around them. Of two elements with the same ID
    // the later one wins.
    QMap<QString, QByteArray> out;
    pugi::xml_document d;
    if (!d.load_buffer(AXml.constData(), size_t(AXml.size())))
        return out;
    // A page has its "controls" below the root, while kSparseControls starts with it. Both forms
    // end up at the same node.
    pugi::xml_node controls = d.document_element();
    if (std::strcmp(controls.name(), "controls") != 0)
        controls = controls.child("controls");
    for (pugi::xml_node c = controls.child("control"); c; c = c.next_sibling("control"))
        out.insert(QString::fromUtf8(c.attribute("controlID").value()), XmlNodeToBytes(c));
    return out;
}

/** Names the stored elements that differ from those of @p AXml (node by node), but @p AEdited. */
QStringList ChangedElements(const QByteArray &AXml, const QString &AEdited = QString())
{
    // The stored text goes through the same splitting as the page, and the pairs are then compared
    // as nodes and not as bytes, so differences in layout such as indentation between the two
    // texts do not have to matter.
    const QMap<QString, QByteArray> stored = ControlsByID(kSparseControls), now = ControlsByID(AXml);
    QStringList changed;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (it.key() == AEdited)
            continue;
        pugi::xml_document a, b;
        a.load_buffer(it.value().constData(), size_t(it.value().size()));
        // An element that is gone from the page gives empty bytes, so the stored one is compared
        // with an empty document and reported with nothing after "is".
        const QByteArray other = now.value(it.key());
        b.load_buffer(other.constData(), size_t(other.size()));
        if (!XmlSameNodes(a.document_element(), b.document_element()))
            changed << QStringLiteral("%1 was\n%2\nis\n%3").arg(it.key(), QString::fromUtf8(it.value()), QString::fromUtf8(other));
    }
    // The loop walks the stored elements and cannot see one that was added. The count does: the
    // sparse page has six, so an extra one reads "7 elements, 6 stored". The edited element is
    // counted too, so it may change but not disappear.
    if (now.size() != stored.size())
        changed << QStringLiteral("%1 elements, %2 stored").arg(now.size()).arg(stored.size());
    return changed;
}

// Opens the hand-made project in the real window and offers the steps of a user together with ways
// to read the result. A test opens the project, acts through the Click and Preview helpers, then
// compares marks and stored elements. Worker(), Page() and Marks() go through the window, so it
// must exist first.
class PageWriteBack : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ZvRegisterKinds();
        Boxes.Fallback = arYes;
    }
    void TearDown() override
    {
        // The project is closed while the window still exists, before the base fixture takes its
        // things down. A test that stopped early may have no window or no project, hence both
        // checks.
        if (Window && Window->ProjectManager())
            Window->CloseProject(false);
        MainWindowFixture::TearDown();
        TAppRuntimeOptions::SetValues(FRunTimeOptions); // the preview sets some
    }
    // Filled as the fixture is constructed, before SetUp() and the test body, so it holds the
    // options as they were before any preview. TearDown() puts them back for the tests that
    // follow.
    QVariantMap FRunTimeOptions = TAppRuntimeOptions::Values();

    /** The hand-made project, zipped into the test's folder. */
    QString MakeHandMade(const TProjectShape &AShape = {})
    {
        // The folder gets the project file, one entry per page under ZBX and the master under
        // Master, each named by its ID. The same IDs in Main.zvk connect the tree rows to these
        // entries.
        const QString dir = Dir.filePath(QStringLiteral("handmade"));
        const QString sparse = QString::fromLatin1(kSparseID), other = QString::fromLatin1(kOtherID);
        WriteText(dir + QStringLiteral("/Main.zvk"),
                  QStringLiteral(
                      "<project version=\"2.4\" name=\"Write Back\" ID=\"C7500000-0000-4000-8000-0000000000AA\">\n"
                      "  <params>\n"
                      "    <pageParam version=\"%1\" minAllowVersion=\"%1\" />\n"
                      "    <projectParam version=\"2.4\" minAllowVersion=\"2.4\" platform=\"MtWeb\" pageSize=\"(1200,800)\" "
                      "backgroundColor=\"4294967295\" fontSize=\"14\" fontFamily=\"Arial\" projectType=\"ptPersonalProject\" />\n"
                      "    <previewParam version=\"1.0\" />\n"
                      "    <colorParam version=\"1.0\" />\n"
                      "  </params>\n"
                      "  <pages>\n"
                      "    <page name=\"Sparse\" ID=\"%2\" expanded=\"False\" isLastOpen=\"True\" status=\"psWhite\" isfolder=\"False\" />\n"
                      "    <page name=\"Other\" ID=\"%3\" expanded=\"False\" status=\"psWhite\" isfolder=\"False\" />\n"
                      "%4"
                      "  </pages>\n"
                      "  <masters>\n"
                      "    <master name=\"Header\" ID=\"%5\" status=\"psWhite\" createDate=\"2024-03-02 09:15:00\">\n"
                      "      <refPages><page ID=\"%2\" refCount=\"1\" /></refPages>\n"
                      "    </master>\n"
                      "  </masters>\n"
                      "</project>\n")
                      .arg(AShape.PageVersion, sparse, other, AShape.ExtraPages, QString::fromLatin1(kMasterID)));
        WriteText(dir + QStringLiteral("/ZBX/%1.zbx").arg(sparse),
                  PageXml(sparse, AShape.PageVersion, QString::fromLatin1(kSparseControls)));
        // Without the entry the tree still has its row for "Other", so the project names a page
        // whose content is absent.
        if (AShape.OtherHasEntry)
            WriteText(dir + QStringLiteral("/ZBX/%1.zbx").arg(other),
                      PageXml(other, AShape.PageVersion,
                              QStringLiteral("<controls><control controlID=\"O\" controlTypeID=\"Button\" x=\"40\" "
                                             "y=\"40\" w=\"120\" h=\"40\" zOrder=\"0\"/></controls>")));
        // The size and the label match what the HDR instance of the sparse page holds: 1200 by 60,
        // with "Shop" at 20,18. Change the two together, or an instance built from the master
        // would differ from the stored one.
        WriteText(dir + QStringLiteral("/Master/%1.zbx").arg(QString::fromLatin1(kMasterID)),
                  QStringLiteral("<master version=\"%1\" minAllowVersion=\"%1\" ID=\"%2\">\n  <controls>\n"
                                 "    <control controlID=\"M_ROOT\" controlTypeID=\"Master\" masterID=\"%2\" x=\"0\" y=\"0\" "
                                 "w=\"1200\" h=\"60\" zOrder=\"0\"><controlProperties><groupChildrenDescriptors><control "
                                 "controlID=\"M_LBL\" controlTypeID=\"Label\" x=\"20\" y=\"18\" w=\"160\" h=\"24\" "
                                 "zOrder=\"0\"><controlProperties><basic/><textSet><text>Shop</text></textSet>"
                                 "</controlProperties></control></groupChildrenDescriptors></controlProperties></control>\n"
                                 "  </controls>\n  <param/>\n</master>\n")
                      .arg(AShape.PageVersion, QString::fromLatin1(kMasterID)));
        // The archive is written beside the folder and not into it, so it cannot take itself in.
        // An archive left by an earlier call is removed first.
        const QString file = Dir.filePath(QStringLiteral("handmade.zv"));
        QFile::remove(file);
        TZipFileEx::ZipDirectoryContents(file, dir);
        return file;
    }

    TFrm_Main &OpenHandMade(const TProjectShape &AShape = {})
    {
        // The path is kept in File because the tests need it after opening, to read the saved
        // entry from disk or to open the project again.
        File = MakeHandMade(AShape);
        TFrm_Main &w = ShowWindow();
        // Keyboard input and focus depend on an active window, and the tests send keys soon after
        // this.
        QApplication::setActiveWindow(&w);
        w.OpenProjectFromFile(File, true);
        QApplication::processEvents();
        return w;
    }

    TZorvPageWorker *Worker() const { return Window->PageWorker(); }
    TZorvPage *Page(const char *AID) const { return Doc()->FindPageByID(QString::fromLatin1(AID)); }
    // "Modified" here means that the project could be saved. With no project open the answer is
    // false.
    bool IsModified() const { return Window->ProjectManager() && Window->ProjectManager()->CanSave(); }
    /** The project's flag and every page's, as one line. */
    QString Marks() const
    {
        // With the pages Sparse and Other and nothing marked this reads "project 0|Sparse 0|Other
        // 0". One string holds every flag, so a single comparison notices any change and the
        // failure text shows which page it was.
        QStringList r{QStringLiteral("project %1").arg(IsModified())};
        for (TZorvPage *p : Doc()->GetAllPages())
            r << QStringLiteral("%1 %2").arg(p->Title()).arg(p->IsModified() || p->IsSpecialModified());
        return r.join(QLatin1Char('|'));
    }

    void ClickRow(TZorvAbstractNode *ANode)
    {
        auto *tree = dynamic_cast<TZorvProjectTree *>(Window->ProjectManager()->Display());
        ASSERT_TRUE(tree);
        TZorvTreeViewItem *item = tree->FindTreeViewItem(ANode);
        ASSERT_TRUE(item) << ANode->Title().toStdString();
        // The row is scrolled into view and events are run before its rectangle is read, since a
        // click outside the viewport would miss it. The click goes 30 pixels in from the row's
        // left edge, at mid height.
        tree->scrollToItem(item);
        QApplication::processEvents();
        const QRect r = tree->visualItemRect(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 30, r.center().y()));
        QApplication::processEvents();
    }
    void ClickComponent(const char *AID)
    {
        // Looks among the top-level components, so a child such as G1 is not found this way and
        // fails the ASSERT.
        TZorvComponent *c = Worker()->RootGroup()->GetComByID(QString::fromLatin1(AID), false);
        ASSERT_TRUE(c) << AID;
        Worker()->ensureVisible(c, 20, 20);
        QApplication::processEvents();
        // Worked out after the scrolling, because mapFromScene() depends on the scroll position.
        const QPoint at = Worker()->mapFromScene(c->mapToScene(c->LocalRect().center()));
        QTest::mouseClick(Worker()->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    /** F5, then Escape once the page plays. */
    void PreviewAndEscape()
    {
        QTest::keyClick(Window.get(), Qt::Key_F5);
        // Escape is sent once the preview is on, since the key is meant to end it. Each wait gives
        // up after 10 seconds. The second also checks that there is a page worker, as it reads
        // Worker() anew each time.
        ASSERT_TRUE(QTest::qWaitFor([this] { return Worker()->GetIsPreview(); }, 10000));
        QTest::keyClick(Window.get(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([this] { return Worker() && !Worker()->GetIsPreview(); }, 10000));
        QApplication::processEvents();
    }
    /** A content fingerprint of the components on screen. */
    QString Shown() const
    {
        QStringList parts;
        // Walks the groups depth first, each level indented by one more blank. Button B as stored
        // gives "Button B 40,100 120x40". Order, nesting, place and size all count, so two equal
        // texts mean the same layout. The std::function lets the lambda call itself.
        std::function<void(TZorvGroupBase *, int)> walk = [&](TZorvGroupBase *G, int D) {
            for (TZorvComponent *c : G->Items()) {
                parts << QStringLiteral("%1%2 %3 %4,%5 %6x%7")
                             .arg(QString(D, QLatin1Char(' ')), c->TypeID(), c->ID())
                             .arg(c->X())
                             .arg(c->Y())
                             .arg(c->Width())
                             .arg(c->Height());
                if (auto *g = dynamic_cast<TZorvGroupBase *>(c))
                    walk(g, D + 1);
            }
        };
        walk(Worker()->RootGroup(), 0);
        return parts.join(QLatin1Char('\n'));
    }

    QString File;
};

// ---- what writes a page without editing it ------------------------------------------------

enum class TWriteReason { PreviewAndEscape, InteractionsTab, OtherPageAndBack };

// Takes the reason for writing as a parameter, so each reason runs as a test of its own on a
// freshly opened project.
class PageWriteBackReason : public PageWriteBack, public ::testing::WithParamInterface<TWriteReason>
{
};

TEST_P(PageWriteBackReason, LeavesTheSparsePageAsStoredAndTheProjectUnmodified)
{
    TFrm_Main &w = OpenHandMade();
    ASSERT_TRUE(Worker());
    // The project marks the sparse page as last open, so it must be on screen without a click.
    // This and the next check make sure that any later mark comes from the action and not from the
    // opening.
    ASSERT_EQ(Worker()->CurrentPage(), Page(kSparseID));
    ASSERT_FALSE(IsModified());
    switch (GetParam()) {
    case TWriteReason::PreviewAndEscape:
        PreviewAndEscape();
        break;
    case TWriteReason::InteractionsTab: {
        // The panel's tabs work on a selection, so a component is selected first. L is clicked and
        // not moved, which is no edit.
        ClickComponent("L");
        auto *box = w.findChild<TZorvPropPanelContainer *>();
        ASSERT_TRUE(box);
        QTest::mouseClick(box->SwitchBar()->Items()[1], Qt::LeftButton);
        QApplication::processEvents();
        Worker()->SavePageComsData(false); // as a page switch, a save or a preview would
        break;
    }
    case TWriteReason::OtherPageAndBack:
        ClickRow(Page(kOtherID));
        ASSERT_EQ(Worker()->CurrentPage(), Page(kOtherID));
        ClickRow(Page(kSparseID));
        ASSERT_EQ(Worker()->CurrentPage(), Page(kSparseID));
        // Forces a write after the page has been read a second time, so a difference brought in by
        // that second read would show as well.
        Worker()->SavePageComsData(false);
        break;
    }
    // An ASSERT inside ClickRow(), ClickComponent() or PreviewAndEscape() ends just the helper.
    // Without this check the test would go on to compare a page that never went through the
    // action.
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(IsModified()) << Marks().toStdString();
    // Compared as text with "" and not by isEmpty(), so that a failure prints the elements that
    // differ.
    EXPECT_EQ(ChangedElements(HeldXml(Doc(), Page(kSparseID))).join(QLatin1Char('\n')).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Reasons, PageWriteBackReason,
                         ::testing::Values(TWriteReason::PreviewAndEscape, TWriteReason::InteractionsTab,
                                           TWriteReason::OtherPageAndBack));

TEST_F(PageWriteBack, AnEditOfOneComponentSavesOnlyItTheOthersComeBackAsStored)
{
    OpenHandMade();
    ASSERT_TRUE(Worker());
    ClickComponent("N");
    // Exactly one component may be selected, otherwise the arrow key would move others too and
    // their elements would rightly change.
    ASSERT_EQ(Worker()->ActiveGroup()->SelItems().size(), 1);
    // One press moves N by one pixel, from x 600 to 601, which is the value looked for in the
    // saved file below.
    QTest::keyClick(Worker(), Qt::Key_Right);
    QApplication::processEvents();
    ASSERT_TRUE(IsModified());
    QTest::keyClick(Worker(), Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_FALSE(IsModified());
    // Read from the saved file and not from the document, so it shows what the next opening will
    // get.
    const QByteArray saved = FileEntry(File, QStringLiteral("ZBX/%1.zbx").arg(QString::fromLatin1(kSparseID)));
    EXPECT_EQ(ChangedElements(saved, QStringLiteral("N")).join(QLatin1Char('\n')).toStdString(), "");
    pugi::xml_document d;
    ASSERT_TRUE(d.load_buffer(saved.constData(), size_t(saved.size())));
    pugi::xml_node n = d.document_element().child("controls").find_child_by_attribute("control", "controlID", "N");
    EXPECT_STREQ(n.attribute("x").value(), "601");
}

TEST_F(PageWriteBack, AMasterInstanceWritesTheSameAtEveryRead)
{
    // Its master's child stores no link area: the one the child makes as it is
    // read is the same each time the instance is built, so the instance's whole
    // write (an undo step's, a save's once edited) does not change by a visit.
    OpenHandMade();
    ASSERT_TRUE(Worker());
    // Looks HDR up on every call, because the instance is built anew when the page is read again
    // and a pointer from before the visit must not be used. If HDR is missing the result is empty
    // and the next ASSERT fails.
    auto whole = [this] {
        TZorvComponent *hdr = Worker()->RootGroup()->GetComByID(QStringLiteral("HDR"), false);
        pugi::xml_document d;
        if (hdr)
            hdr->SaveToXmlNode(d.append_child("control"));
        return XmlNodeToBytes(d.document_element());
    };
    const QByteArray first = whole();
    // The stored instance has no area at all, so this one was made while reading. Without it the
    // comparison below would not test what it is meant to.
    ASSERT_TRUE(first.contains("<area ")) << first.constData();
    ClickRow(Page(kOtherID));
    ASSERT_EQ(Worker()->CurrentPage(), Page(kOtherID));
    ClickRow(Page(kSparseID));
    ASSERT_EQ(Worker()->CurrentPage(), Page(kSparseID));
    EXPECT_EQ(whole().toStdString(), first.toStdString());
}

// ---- preview ------------------------------------------------------------------------------------

TEST_F(PageWriteBack, ThePreviewOptionThenEscapeLeavesTheProjectAndThePageAsTheyWere)
{
    File = MakeHandMade();
    // What "zorvane --preview FILE" runs: the window prepared with the file, then shown.
    Window = std::make_unique<TFrm_Main>();
    TFrm_Main &w = *Window;
    // Must come before show(), as on the command line, so OpenHandMade() cannot be used here: it
    // shows the window first and then opens the file.
    PrepareMainWindowPreview(w, File);
    w.resize(1200, 800);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The session may not exist yet in the first rounds, hence the null check. A started
        // controller and a worker in preview are both required before the test goes on.
        TZorvPreviewSession *s = MainWindowPreview(w);
        return s && s->Controller()->IsStarted() && Worker()->GetIsPreview();
    }, 10000));
    // The page takes input once its second of grace is over and the loading cover has gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return MainWindowPreviewOverlay(w) == nullptr; }, 10000));
    QTest::keyClick(&w, Qt::Key_Escape);
    // Two things have to end: the session of the window and the preview state of the page worker.
    // The marks are read after both.
    ASSERT_TRUE(QTest::qWaitFor([&] { return MainWindowPreview(w) == nullptr && !Worker()->GetIsPreview(); }, 10000));
    QApplication::processEvents();
    EXPECT_FALSE(IsModified()) << Marks().toStdString();
    EXPECT_EQ(ChangedElements(HeldXml(Doc(), Page(kSparseID))).join(QLatin1Char('\n')).toStdString(), "");
}

TEST_F(PageWriteBack, F5AndEscapeShowTheComponentsAsBefore)
{
    OpenHandMade();
    ASSERT_TRUE(Worker());
    // Taken before the preview. Comparing the components themselves also catches a page that is
    // unmarked but drawn differently after Escape.
    const QString before = Shown();
    PreviewAndEscape();
    EXPECT_EQ(Shown().toStdString(), before.toStdString());
    EXPECT_FALSE(IsModified()) << Marks().toStdString();
}

// ---- a reload -----------------------------------------------------------------------------------

/** Keeps what a backup would write, and writes nothing. */
struct TCapturedBackups : IBackupFileWriter
{
    void WriteFile(const QString &, const QByteArray &ABytes) override { Files << ABytes; }
    // In the order of writing, so the last one is the newest backup.
    QList<QByteArray> Files;
};

TEST_F(PageWriteBack, AReloadWritesThePageOnScreenBackBeforeItsBackup)
{
    TFrm_Main &w = OpenHandMade();
    ASSERT_TRUE(Worker());
    ASSERT_TRUE(w.ProjectManager()->BackupManager());
    auto captured = std::make_shared<TCapturedBackups>();
    // Set before the edit and the reload, so that no backup of this test gets past it. The test
    // keeps its own share of the pointer to read the bytes afterwards.
    w.ProjectManager()->BackupManager()->SetFileWriter(captured);
    // Moves N from 600 to 601 and does not save, so the new position exists on screen but not in
    // the project's file.
    ClickComponent("N");
    QTest::keyClick(Worker(), Qt::Key_Right);
    QApplication::processEvents();
    // The window's reload: the project's own file opened again.
    w.OpenOrReloadProject(File);
    ASSERT_FALSE(captured->Files.isEmpty()) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
    const QString backup = Dir.filePath(QStringLiteral("backup.zip"));
    QFile f(backup);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // FileEntry() opens an archive by its path, so the captured bytes are put into a file first.
    // The file is closed before the reading so that everything has been written to it.
    f.write(captured->Files.last());
    f.close();
    const QByteArray page = FileEntry(backup, QStringLiteral("ZBX/%1.zbx").arg(QString::fromLatin1(kSparseID)));
    pugi::xml_document d;
    ASSERT_TRUE(d.load_buffer(page.constData(), size_t(page.size())));
    // The file still had 600 at the time of the reload. 601 in the backup means that the page on
    // screen was written back before the backup was made.
    EXPECT_STREQ(
        d.document_element().child("controls").find_child_by_attribute("control", "controlID", "N").attribute("x").value(),
        "601");
}

// ---- a click on another page ------------------------------------------------------------------

struct TClickCase
{
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // or underscores, as GoogleTest requires.
    const char *Name;
    TProjectShape Shape;
};

class PageWriteBackClick : public PageWriteBack, public ::testing::WithParamInterface<TClickCase>
{
};

TEST_P(PageWriteBackClick, AClickOnAnotherPageAddsNoMark)
{
    OpenHandMade(GetParam().Shape);
    ASSERT_TRUE(Worker()) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
    // What the open did (an upgrade may mark) is where the clicks start from.
    const QString opened = Marks();
    // Goes through the pages by pointer and expects exactly that page on screen. With the twin row
    // two pages share an ID, and showing the wrong one of them would be noticed here. A page
    // without an entry must open as well.
    for (TZorvPage *p : Doc()->GetAllPages()) {
        ClickRow(p);
        EXPECT_EQ(Worker()->CurrentPage(), p) << p->Title().toStdString();
        EXPECT_EQ(Marks().toStdString(), opened.toStdString()) << "after a click on " << p->Title().toStdString();
    }
    ClickRow(Page(kSparseID));
    EXPECT_EQ(Marks().toStdString(), opened.toStdString());
}

// The three values of a shape are the page version, the extra tree rows and whether "Other" has
// its entry. Each case departs from the default in one of them. The twin row repeats the ID of
// "Other" under a different name.
INSTANTIATE_TEST_SUITE_P(
    Projects, PageWriteBackClick,
    ::testing::Values(
        TClickCase{"MissingPageEntry",
                   {QStringLiteral("4.6"), QString(), false}},
        TClickCase{"DuplicatePageIDs",
                   {QStringLiteral("4.6"),
                    QStringLiteral("    <page name=\"Twin\" ID=\"C7500000-0000-4000-8000-000000000002\" expanded=\"False\" "
                                   "status=\"psWhite\" isfolder=\"False\" />\n"),
                    true}},
        TClickCase{"OlderPageFormat", {QStringLiteral("4.5"), QString(), true}}),
    [](const ::testing::TestParamInfo<TClickCase> &AInfo) { return std::string(AInfo.param.Name); });

// ---- a page of an older format ----------------------------------------------------------------

/** The trees of a hand-made page of an older format name no face: the upgrade leaves
 *  an empty family where the page has a text set, and no font at all where it has none.
 *  Drawn here in this machine's font, each is written back naming none when moved. */
TEST_F(PageWriteBack, TreesOfAnOlderPageWriteTheFaceTheyNeverNamedAsStored)
{
    File = Dir.filePath(QStringLiteral("older-tree.zv"));
    TZipFileEx::ZipDirectoryContents(File, zvtest::DataPath(QStringLiteral("projects/older-tree")));
    TFrm_Main &w = ShowWindow();
    QApplication::setActiveWindow(&w);
    w.OpenProjectFromFile(File, true);
    QApplication::processEvents();
    ASSERT_TRUE(Worker()) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
    // IDs of the trees in the test data. They are used twice: before the save to check the face
    // drawn, and after it to check what was stored.
    const char *const trees[] = {"T_SET", "T_BARE", "T_NONE"};
    for (const char *id : trees) {
        auto *text = dynamic_cast<TZorvTextComponent *>(Worker()->RootGroup()->GetComByID(QString::fromLatin1(id), false));
        ASSERT_TRUE(text) << id;
        // The face in use must not be empty here. That makes the later check meaningful: the save
        // has a name at hand and must still not write it.
        EXPECT_FALSE(text->TextFontFamily().isEmpty()) << id << ": drawn in a face of this machine";
    }
    // Makes the view paint itself before the save, so a face chosen while drawing would already be
    // in place when the trees are written.
    Worker()->viewport()->grab();
    // Every tree moved: each is written whole.
    ClickComponent("T_SET");
    QTest::keyClick(Worker(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Worker(), Qt::Key_Right);
    QApplication::processEvents();
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_FALSE(IsModified());
    const QByteArray page = FileEntry(File, QStringLiteral("ZBX/B7800000-0000-4000-8000-000000000001.zbx"));
    pugi::xml_document d;
    ASSERT_TRUE(d.load_buffer(page.constData(), size_t(page.size())));
    const pugi::xml_node controls = d.document_element().child("controls");
    for (const char *id : trees) {
        SCOPED_TRACE(id);
        const pugi::xml_node c = controls.find_child_by_attribute("control", "controlID", id);
        ASSERT_TRUE(c);
        // pugixml gives "" for an attribute that is not there, so this fails for an element copied
        // as stored, without a caption.
        EXPECT_NE(std::strcmp(c.attribute("caption").value(), ""), 0) << "written whole";
        const pugi::xml_node font = c.child("controlProperties").child("textSet").child("font");
        // A missing font node also yields "" here, as pugixml lets a null node be asked. So this
        // accepts both stored forms, no font and an empty family, and rejects any face name.
        EXPECT_STREQ(font.attribute("family").value(), "");
        EXPECT_FALSE(font.attribute("displayName"));
    }
    // The loop cannot tell an empty family from a missing font. T_SET has a text set, so its font
    // node has to be there.
    EXPECT_TRUE(controls.find_child_by_attribute("control", "controlID", "T_SET")
                    .child("controlProperties").child("textSet").child("font"))
        << "the empty family the upgrade stored";
}

} // namespace
