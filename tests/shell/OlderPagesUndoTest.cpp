// Pages stored by older versions, opened in the real window: one component is moved
// with the keyboard and the move undone, and the page, written again, is node by node
// the page the file held. An undo gives back what its step changed and nothing more,
// whatever an older page holds that a new one would not (a link to a page the project
// never had among them).
#include "MainWindowFixture.h"

#include "TestSupport.h"

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <components/UZorvGroupExts.h>
#include <editor/UUndo.h>
#include <document/UZorvDocument.h>
#include <document/UZorvLinksData.h>
#include <document/UZorvProjectManager.h>
#include <document/ZipFileEx.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UAppRuntimeOptions.h>
#include <kinds/ZvKindsRegistration.h>
#include <controls/VaskControls.h>
#include <controls/VaskTabButtons.h>
#include <panels/UPageLinkPanel.h>
#include <panels/UPropPanelContainer.h>
#include <panels/UZorvProjectTree.h>
#include <shell/FormCreateNewPageWithLink.h>
#include <shell/FormCreateNewPageWithLink.h>
#include <shell/UMainPopupMenus.h>

#include <pugixml.hpp>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QMap>

#include <functional>
#include <sstream>

namespace {

using zvtest::MainWindowFixture;

const QString kOlderID = QStringLiteral("C7610000-0000-4000-8000-000000000001");
const QString kOtherID = QStringLiteral("C7610000-0000-4000-8000-000000000002");
/** A page no project here ever held. */
const QString kNeverID = QStringLiteral("C7610000-0000-4000-8000-0000000000FF");

/** Where two pages differ, node by node (whitespace-only text aside, and the page's
 *  measured size and control count, which showing a page adds); empty when equal. */
QString NodeDifference(const QByteArray &AActual, const QByteArray &AExpected)
{
    pugi::xml_document a, b;
    if (!a.load_buffer(AActual.constData(), size_t(AActual.size())))
        return QStringLiteral("the page written is no XML");
    if (!b.load_buffer(AExpected.constData(), size_t(AExpected.size())))
        return QStringLiteral("the page stored is no XML");
    std::function<QString(pugi::xml_node, pugi::xml_node, const QString &)> walk =
        [&](pugi::xml_node x, pugi::xml_node y, const QString &APath) -> QString {
        const QString here = APath + QLatin1Char('/') + QString::fromUtf8(y.name()) +
                             (y.attribute("controlID") ? QStringLiteral("[%1]").arg(y.attribute("controlID").value())
                                                       : QString());
        if (x.type() != y.type() || qstrcmp(x.name(), y.name()) != 0)
            return QStringLiteral("%1: <%2> written for it").arg(here, QString::fromUtf8(x.name()));
        if (qstrcmp(x.value(), y.value()) != 0)
            return QStringLiteral("%1: text \"%2\", stored \"%3\"").arg(here, QString::fromUtf8(x.value()),
                                                                      QString::fromUtf8(y.value()));
        QMap<QString, QString> ax, ay;
        for (pugi::xml_attribute t : x.attributes())
            ax.insert(QString::fromUtf8(t.name()), QString::fromUtf8(t.value()));
        for (pugi::xml_attribute t : y.attributes())
            ay.insert(QString::fromUtf8(t.name()), QString::fromUtf8(t.value()));
        // What a page shown once writes of its measured size and control count.
        for (const char *derived : {"defaultW", "defaultH", "measureW", "measureH", "mobileScreenScale", "controlCount"}) {
            ax.remove(QString::fromLatin1(derived));
            ay.remove(QString::fromLatin1(derived));
        }
        if (ax != ay) {
            QStringList d;
            for (auto it = ay.cbegin(); it != ay.cend(); ++it)
                if (ax.value(it.key(), QStringLiteral("(none)")) != it.value())
                    d << QStringLiteral("%1=\"%2\", stored \"%3\"").arg(it.key(), ax.value(it.key(), QStringLiteral("(none)")),
                                                                       it.value());
            for (auto it = ax.cbegin(); it != ax.cend(); ++it)
                if (!ay.contains(it.key()))
                    d << QStringLiteral("%1=\"%2\" added").arg(it.key(), it.value());
            return here + QStringLiteral(": ") + d.join(QStringLiteral(", "));
        }
        const auto significant = [](pugi::xml_node n) {
            while (n && n.type() == pugi::node_pcdata && QByteArray(n.value()).trimmed().isEmpty())
                n = n.next_sibling();
            return n;
        };
        pugi::xml_node cx = significant(x.first_child());
        for (pugi::xml_node cy = significant(y.first_child()); cy; cy = significant(cy.next_sibling())) {
            if (!cx)
                return QStringLiteral("%1: <%2> is gone").arg(here, QString::fromUtf8(cy.name()));
            const QString diff = walk(cx, cy, here);
            if (!diff.isEmpty())
                return diff;
            cx = significant(cx.next_sibling());
        }
        if (cx)
            return QStringLiteral("%1: <%2> is new").arg(here, QString::fromUtf8(cx.name()));
        return QString();
    };
    return walk(a.document_element(), b.document_element(), QString());
}

QByteArray FileEntry(const QString &AFile, const QString &AID)
{
    TZipFileEx zip;
    zip.Open(AFile, zmRead);
    QByteArray bytes;
    const QString name = QStringLiteral("ZBX/%1.zbx").arg(AID);
    if (zip.FileNames().contains(name))
        zip.Read(name, bytes);
    zip.Close();
    return bytes;
}

void WriteBytes(const QString &APath, const QByteArray &ABytes)
{
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ABytes);
}

/** @p APage without the element of @p AID (wherever it lies), and that element alone. */
std::pair<QByteArray, QByteArray> Without(const QByteArray &APage, const QString &AID)
{
    pugi::xml_document d;
    if (!d.load_buffer(APage.constData(), size_t(APage.size())))
        return {APage, QByteArray()};
    const pugi::xml_node element =
        d.select_node(QStringLiteral(".//control[@controlID='%1']").arg(AID).toUtf8().constData()).node();
    std::ostringstream alone, rest;
    element.print(alone, "  ");
    element.parent().remove_child(element);
    d.save(rest, "  ");
    return {QByteArray::fromStdString(rest.str()), QByteArray::fromStdString(alone.str())};
}

/** An older page, named by where it comes from. */
struct TOlderPage
{
    QString Name;
    QByteArray Xml;
};

/** The page as an older version stored it, with the project's ID for it. */
QByteArray WithID(const QByteArray &APage, const QString &AID)
{
    pugi::xml_document d;
    if (!d.load_buffer(APage.constData(), size_t(APage.size())))
        return APage;
    pugi::xml_node root = d.document_element();
    root.remove_attribute("ID");
    root.append_attribute("ID").set_value(AID.toUtf8().constData());
    std::ostringstream out;
    d.save(out, "  ");
    return QByteArray::fromStdString(out.str());
}

/** The hand-made older pages of the tests: the shell's older projects, and the inputs of
 *  the page upgrade's cases; first a page of a version before page links were checked,
 *  whose Browser Window links to a page the project never held. */
QList<TOlderPage> OlderPages()
{
    QList<TOlderPage> out;
    out << TOlderPage{QStringLiteral("a Browser Window linked to a page never in the project"),
                      QStringLiteral("<zizaze version=\"4.3\" minAllowVersion=\"4.3\">\n"
                                     "  <controls>\n"
                                     "    <control controlID=\"W_BTN\" controlTypeID=\"Button\" x=\"40\" y=\"40\" w=\"120\" "
                                     "h=\"40\" zOrder=\"0\"/>\n"
                                     "    <control controlID=\"W_WIN\" controlTypeID=\"BrowserWindow\" x=\"300\" y=\"40\" "
                                     "w=\"400\" h=\"300\" zOrder=\"1\"><controlProperties><links><link "
                                     "linkType=\"ltPageLink\" targetPageID=\"%1\"/></links></controlProperties></control>\n"
                                     "  </controls>\n"
                                     "</zizaze>\n")
                          .arg(kNeverID)
                          .toUtf8()};
    for (const char *project : {"projects/legacy", "projects/older-tree"}) {
        QDirIterator it(zvtest::DataPath(QString::fromLatin1(project) + QStringLiteral("/ZBX")), {QStringLiteral("*.zbx")});
        while (it.hasNext()) {
            const QString path = it.next();
            out << TOlderPage{QString::fromLatin1(project) + QLatin1Char(' ') + it.fileName(), zvtest::ReadAll(path)};
        }
    }
    // The page upgrade's cases, beside this suite's data: on demand (ZV_OLDER_PAGES_ALL=1). Their
    // inputs are fragments (controls without an ID, a z-order or a size) that a read completes,
    // so the page written after any edit is rightly not the page stored; a look at them shows
    // what else an undo writes. (One holds a kind the editor does not know: its page is refused
    // with the hint whom to ask, which `Open` answers.)
    if (!qEnvironmentVariableIsSet("ZV_OLDER_PAGES_ALL"))
        return out;
    const QString upgrade = zvtest::DataPath(QStringLiteral("../../document/data/upgrade"));
    QDirIterator cases(upgrade, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (cases.hasNext())
        files << cases.next();
    files.sort();
    for (const QString &path : std::as_const(files)) {
        const QByteArray text = zvtest::ReadAll(path);
        pugi::xml_document d;
        if (!d.load_buffer(text.constData(), size_t(text.size())))
            continue;
        int n = 0;
        for (pugi::xml_node c = d.first_child(); c; c = c.next_sibling()) {
            const pugi::xml_node page = c.child("input").child("zizaze");
            ++n;
            if (!page || !page.child("controls").first_child())
                continue;
            std::ostringstream xml;
            page.print(xml, "  ");
            out << TOlderPage{QStringLiteral("%1 case %2").arg(QDir(upgrade).relativeFilePath(path)).arg(n),
                              QByteArray::fromStdString(xml.str())};
        }
    }
    return out;
}

class OlderPagesUndo : public MainWindowFixture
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
        Close();
        MainWindowFixture::TearDown();
        TAppRuntimeOptions::SetValues(FRunTimeOptions);
    }
    QVariantMap FRunTimeOptions = TAppRuntimeOptions::Values();

    void Close()
    {
        if (Window && Window->ProjectManager())
            Window->CloseProject(false);
        Window.reset();
    }

    /** A project of the older page (shown) and another page, opened in the window;
     *  @p ALinkRecords, when given, is its record of who links to which page. */
    bool Open(const QByteArray &APage, int ANumber, const QByteArray &ALinkRecords = QByteArray())
    {
        const QString dir = Dir.filePath(QStringLiteral("older-%1").arg(ANumber));
        if (!ALinkRecords.isEmpty())
            WriteBytes(dir + QStringLiteral("/Config/ComLinkSource.xml"), ALinkRecords);
        WriteBytes(dir + QStringLiteral("/Main.zvk"),
                   QStringLiteral("<project version=\"2.4\" name=\"Older\" ID=\"C7610000-0000-4000-8000-0000000000AA\">\n"
                                  "  <params>\n"
                                  "    <pageParam version=\"4.6\" minAllowVersion=\"4.6\" />\n"
                                  "    <projectParam version=\"2.4\" minAllowVersion=\"2.4\" platform=\"MtWeb\" "
                                  "pageSize=\"(1200,800)\" backgroundColor=\"4294967295\" fontSize=\"14\" fontFamily=\"Arial\" "
                                  "projectType=\"ptPersonalProject\" />\n"
                                  "    <previewParam version=\"1.0\" />\n"
                                  "    <colorParam version=\"1.0\" />\n"
                                  "  </params>\n"
                                  "  <pages>\n"
                                  "    <page name=\"Older\" ID=\"%1\" expanded=\"False\" isLastOpen=\"True\" "
                                  "status=\"psWhite\" isfolder=\"False\" />\n"
                                  "    <page name=\"Other\" ID=\"%2\" expanded=\"False\" status=\"psWhite\" isfolder=\"False\" />\n"
                                  "  </pages>\n"
                                  "</project>\n")
                       .arg(kOlderID, kOtherID)
                       .toUtf8());
        WriteBytes(dir + QStringLiteral("/ZBX/") + kOlderID + QStringLiteral(".zbx"), WithID(APage, kOlderID));
        WriteBytes(dir + QStringLiteral("/ZBX/") + kOtherID + QStringLiteral(".zbx"),
                   QStringLiteral("<zizaze version=\"4.6\" minAllowVersion=\"4.6\" ID=\"%1\">\n  <controls/>\n  "
                                  "<param/>\n</zizaze>\n")
                       .arg(kOtherID)
                       .toUtf8());
        File = Dir.filePath(QStringLiteral("older-%1.zv").arg(ANumber));
        TZipFileEx::ZipDirectoryContents(File, dir);
        TFrm_Main &w = ShowWindow();
        QApplication::setActiveWindow(&w);
        // A page the editor cannot show (of a kind it does not know) is refused with the hint
        // whom to ask, a dialog of its own: answered here, as a user would close it.
        zvtest::TModalAnswer<TFrmPageErrorHint> hint([](TFrmPageErrorHint &ADialog) { ADialog.accept(); });
        w.OpenProjectFromFile(File, true);
        QApplication::processEvents();
        if (hint.Shown > 0)
            Boxes.Texts << QStringLiteral("the page cannot be shown");
        return Worker() && Worker()->CurrentPage() && Worker()->CurrentPage()->ID() == kOlderID;
    }

    TZorvPageWorker *Worker() const { return Window->PageWorker(); }
    TZorvProjectTree *Tree() const
    {
        return Window->ProjectManager() ? dynamic_cast<TZorvProjectTree *>(Window->ProjectManager()->Display()) : nullptr;
    }
    /** A click on the node's row, and the tree's menu opened there when @p AMenu. */
    bool ClickRow(TZorvAbstractNode *ANode, bool AMenu = false)
    {
        TZorvProjectTree *tree = Tree();
        TZorvTreeViewItem *item = tree && ANode ? tree->FindTreeViewItem(ANode) : nullptr;
        if (!item)
            return false;
        tree->scrollToItem(item);
        QApplication::processEvents();
        const QRect r = tree->visualItemRect(item);
        const QPoint at(r.left() + 30, r.center().y());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        if (AMenu) {
            QContextMenuEvent e(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
            QApplication::sendEvent(tree->viewport(), &e);
        }
        QApplication::processEvents();
        return true;
    }
    /** The tree's menu on the node's row, and the entry clicked. */
    bool TreeMenu(TZorvAbstractNode *ANode, const char *AEntry)
    {
        if (!ClickRow(ANode, true))
            return false;
        QMenu *menu = Window->PopupMenus()->Pop_Projects;
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 10000))
            return false;
        const bool ran = zvtest::ClickMenuPath(menu, {QString::fromLatin1(AEntry)});
        menu->close();
        QApplication::processEvents();
        return ran;
    }
    bool IsModified() const { return Window->ProjectManager() && Window->ProjectManager()->CanSave(); }
    void Key(Qt::Key AKey, Qt::KeyboardModifiers AMods = Qt::NoModifier)
    {
        QTest::keyClick(Worker(), AKey, AMods);
        QApplication::processEvents();
    }
    /** A click on the first component a click selects; null when none is. */
    TZorvComponent *SelectOne()
    {
        for (TZorvComponent *c : Worker()->RootGroup()->Items()) {
            Worker()->ensureVisible(c, 20, 20);
            QApplication::processEvents();
            const QPoint at = Worker()->mapFromScene(c->mapToScene(c->LocalRect().center()));
            QTest::mouseClick(Worker()->viewport(), Qt::LeftButton, {}, at);
            QApplication::processEvents();
            const QList<TZorvComponent *> selected = Worker()->RootGroup()->SelItems();
            if (selected.size() == 1)
                return selected.first();
        }
        return nullptr;
    }

    /** Opens the page, moves one component a pixel with the keyboard, undoes the move and
     *  writes the page with Save As; empty when the page written is the page stored. */
    QString EditUndoAndCompare(const TOlderPage &APage, int ANumber)
    {
        if (!Open(APage.Xml, ANumber))
            return QStringLiteral("(not opened: %1)").arg(Boxes.Texts.join(QLatin1Char('|')));
        // What the file holds once opened (a page of an older version is upgraded and written).
        const QByteArray stored = FileEntry(File, kOlderID);
        TZorvComponent *moved = SelectOne();
        if (!moved)
            return QStringLiteral("(nothing to select)");
        const QPointF was = moved->pos();
        Key(Qt::Key_Right);
        if (!IsModified() || moved->pos() == was)
            return QStringLiteral("(the move did nothing)");
        Key(Qt::Key_Z, Qt::ControlModifier);
        if (moved->pos() != was)
            return QStringLiteral("the undo left %1 moved").arg(moved->ID());
        const QString other = Dir.filePath(QStringLiteral("older-%1-undone.zv").arg(ANumber));
        Dialogs.SaveAnswers = {other};
        Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        if (!QFile::exists(other))
            return QStringLiteral("save as wrote no file");
        return NodeDifference(FileEntry(other, kOlderID), stored);
    }

    /** Writes the open page with Save As into a new file; what that file holds of it. */
    QByteArray SaveAs(const QString &AName)
    {
        const QString other = Dir.filePath(AName);
        Dialogs.SaveAnswers = {other};
        Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        return QFile::exists(other) ? FileEntry(other, kOlderID) : QByteArray();
    }

    /** Opens the page, writes it back unchanged, then moves one component a pixel with the
     *  keyboard and writes it again: where either write differs from the page stored, node by
     *  node, beyond the moved component's own element (which must differ); empty when nowhere. */
    QString WriteBackThenEditOne(const TOlderPage &APage, int ANumber)
    {
        if (!Open(APage.Xml, ANumber))
            return QStringLiteral("(not opened: %1)").arg(Boxes.Texts.join(QLatin1Char('|')));
        const QByteArray stored = FileEntry(File, kOlderID);
        // Written back by the editor as a page switch or a preview writes it.
        if (!Worker()->SavePageComsData(true))
            return QStringLiteral("the page was not written back");
        const bool marked = IsModified();
        if (const QString d = NodeDifference(SaveAs(QStringLiteral("older-%1-as-read.zv").arg(ANumber)), stored);
            !d.isEmpty())
            return QStringLiteral("written back unchanged: ") + d;
        if (marked)
            return QStringLiteral("writing the page back unchanged marked the project");
        TZorvComponent *moved = SelectOne();
        if (!moved)
            return QStringLiteral("(nothing to select)");
        const QString id = moved->ID();
        Key(Qt::Key_Right);
        if (!IsModified())
            return QStringLiteral("(the move did nothing)");
        const auto [written, writtenElement] = Without(SaveAs(QStringLiteral("older-%1-edited.zv").arg(ANumber)), id);
        const auto [rest, storedElement] = Without(stored, id);
        if (writtenElement.isEmpty() || NodeDifference(writtenElement, storedElement).isEmpty())
            return QStringLiteral("the moved %1 was written as stored").arg(id);
        if (const QString d = NodeDifference(written, rest); !d.isEmpty())
            return QStringLiteral("beside the moved %1: %2").arg(id, d);
        return QString();
    }

    /** The older page holding a button "L_OTHER" whose link leads to the other page, with
     *  the link record that says so. */
    bool OpenAButtonLinkingToTheOtherPage()
    {
        const QByteArray page = QStringLiteral("<zizaze version=\"4.6\" minAllowVersion=\"4.6\">\n  <controls>\n"
                                               "    <control controlID=\"L_OTHER\" controlTypeID=\"Button\" x=\"40\" y=\"40\" "
                                               "w=\"120\" h=\"40\" zOrder=\"0\"><controlProperties><links><link "
                                               "linkType=\"ltPageLink\" targetPageID=\"%1\"/></links></controlProperties>"
                                               "</control>\n  </controls>\n  <param/>\n</zizaze>\n")
                                    .arg(kOtherID)
                                    .toUtf8();
        const QByteArray records = QStringLiteral("<LinkSources version=\"1.02\">\n  <page ID=\"%1\">\n"
                                                  "    <source sourcePageID=\"%2\" comID=\"L_OTHER\"/>\n"
                                                  "  </page>\n</LinkSources>\n")
                                       .arg(kOtherID, kOlderID)
                                       .toUtf8();
        return Open(page, 0, records);
    }

    QStringList PageIDs()
    {
        QStringList ids;
        for (TZorvPage *p : Doc()->GetAllPages())
            ids << p->ID();
        return ids;
    }

    QString File;
};

// Found by an independent check: on a page whose Browser Window links to a page never in
// the project, a move undone cleared the link's target (and wrote five default values into
// it), and Save As wrote that.
TEST_F(OlderPagesUndo, AMoveUndoneKeepsABrowserWindowsLinkToAPageNeverInTheProject)
{
    const TOlderPage page = OlderPages().first();
    ASSERT_TRUE(page.Xml.contains(kNeverID.toUtf8()));
    EXPECT_EQ(EditUndoAndCompare(page, 0).toStdString(), "");
    ASSERT_NE(Worker(), nullptr);
    TZorvComponent *window = Worker()->RootGroup()->GetComByID(QStringLiteral("W_WIN"), false);
    ASSERT_NE(window, nullptr);
    ASSERT_GT(window->Links().Count(), 0);
    EXPECT_EQ(window->Links().Items(0)->TargetPageID(), kNeverID);
    EXPECT_FALSE(IsModified());
}

// A project whose record of who links to a page misses a link the page holds (as a version
// that left a clone's links out of it wrote): the link's page deleted, the components that
// held links deleted before and brought back by an undo. The undo cannot give back the link
// to the deleted page, so the page differs from its save point and must be marked and written
// as shown; a link to a page the project never held comes back as it was.
TEST_F(OlderPagesUndo, AnUndoThatCannotGiveBackALinkToADeletedPageLeavesThePageToBeSaved)
{
    const auto button = [](const char *AID, int AX, const QString &ATarget) {
        return QStringLiteral("    <control controlID=\"%1\" controlTypeID=\"Button\" x=\"%2\" y=\"40\" w=\"120\" "
                              "h=\"40\" zOrder=\"0\"><controlProperties><links><link linkType=\"ltPageLink\" "
                              "targetPageID=\"%3\"/></links></controlProperties></control>\n")
            .arg(QLatin1String(AID))
            .arg(AX)
            .arg(ATarget);
    };
    const QByteArray page = (QStringLiteral("<zizaze version=\"4.6\" minAllowVersion=\"4.6\">\n  <controls>\n") +
                             button("L_OTHER", 40, kOtherID) + button("L_NEVER", 240, kNeverID) +
                             QStringLiteral("  </controls>\n  <param/>\n</zizaze>\n"))
                                .toUtf8();
    ASSERT_TRUE(Open(page, 0, "<LinkSources version=\"1.02\"/>\n")) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(IsModified());
    ASSERT_NE(SelectOne(), nullptr);
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_Delete);
    ASSERT_TRUE(Worker()->RootGroup()->Items().isEmpty());
    ASSERT_TRUE(TreeMenu(Doc()->FindPageByID(kOtherID), "Mu_ProjectDelete"));
    ASSERT_EQ(Doc()->FindPageByID(kOtherID), nullptr);
    ASSERT_EQ(Worker()->CurrentPage()->ID(), kOlderID);
    Key(Qt::Key_Z, Qt::ControlModifier);
    const auto target = [this](const char *AID) {
        TZorvComponent *c = Worker()->RootGroup()->GetComByID(QString::fromLatin1(AID), false);
        return c && c->Links().Count() > 0 ? c->Links().Items(0)->TargetPageID() : QStringLiteral("(no link)");
    };
    EXPECT_EQ(target("L_OTHER").toStdString(), "");
    EXPECT_EQ(target("L_NEVER"), kNeverID);
    EXPECT_TRUE(Doc()->FindPageByID(kOlderID)->IsModified());
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(IsModified());
    const QByteArray written = FileEntry(File, kOlderID);
    EXPECT_TRUE(written.contains("L_OTHER"));
    EXPECT_FALSE(written.contains(kOtherID.toUtf8())) << written.toStdString();
    EXPECT_TRUE(written.contains(kNeverID.toUtf8())) << written.toStdString();
}

// Found by seed 5139 of the editing sessions: a clone's links were left out of the record of
// who links to a page, so deleting a page the clone links to left the link on the clone, and
// on file, while the original lost it.
TEST_F(OlderPagesUndo, DeletingAPageTakesTheLinksToItOffAClone)
{
    ASSERT_TRUE(OpenAButtonLinkingToTheOtherPage()) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
    TZorvAbstractNode *older = Doc()->FindPageByID(kOlderID);
    const QStringList before = PageIDs();
    ASSERT_TRUE(TreeMenu(older, "Mu_ProjectClone"));
    QString cloneID;
    for (const QString &id : PageIDs())
        if (!before.contains(id))
            cloneID = id;
    ASSERT_FALSE(cloneID.isEmpty());
    // The clone is left for its original, so only the project takes the link off it.
    ASSERT_TRUE(ClickRow(older));
    ASSERT_EQ(Worker()->CurrentPage()->ID(), kOlderID);
    ASSERT_TRUE(TreeMenu(Doc()->FindPageByID(kOtherID), "Mu_ProjectDelete"));
    ASSERT_EQ(Doc()->FindPageByID(kOtherID), nullptr);
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(IsModified());
    for (const QString &id : {kOlderID, cloneID}) {
        const QByteArray written = FileEntry(File, id);
        EXPECT_TRUE(written.contains("L_OTHER")) << id.toStdString();
        EXPECT_FALSE(written.contains(kOtherID.toUtf8())) << id.toStdString() << "\n" << written.toStdString();
    }
}

// The same through the page-link section's new-page button with its clone choice: that copy
// too must be found by a page's removal.
TEST_F(OlderPagesUndo, DeletingAPageTakesTheLinksToItOffAPageMadeWithLinkByCloning)
{
    ASSERT_TRUE(OpenAButtonLinkingToTheOtherPage()) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
    ASSERT_NE(SelectOne(), nullptr);
    auto *box = Window->findChild<TZorvPropPanelContainer *>();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->SwitchBar()->Items()[1], Qt::LeftButton);
    TPageLinkPanel *panel = box->PageLinkPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->CurrentLink(), nullptr);
    const QStringList before = PageIDs();
    bool shown = false;
    QTimer::singleShot(0, [&shown] {
        auto *dlg = qobject_cast<TFrm_CreateNewPageWithLink *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        shown = true;
        QTest::keyClicks(dlg->Edt_PageTitle, QStringLiteral("Copy"));
        if (!dlg->Chk_Clone->isChecked())
            QTest::mouseClick(dlg->Chk_Clone, Qt::LeftButton, {}, QPoint(8, dlg->Chk_Clone->height() / 2));
        if (dlg->Chk_CreateNewPageAfterSkip->isChecked())
            QTest::mouseClick(dlg->Chk_CreateNewPageAfterSkip, Qt::LeftButton, {},
                              QPoint(8, dlg->Chk_CreateNewPageAfterSkip->height() / 2));
        QTest::mouseClick(dlg->ButtonOK(), Qt::LeftButton);
    });
    QTest::mouseClick(panel->PageLinkToolbar()->BtnNewPage(), Qt::LeftButton);
    ASSERT_TRUE(shown);
    // The closed dialog leaves the offscreen platform without an active window.
    QApplication::setActiveWindow(Window.get());
    QString cloneID;
    for (const QString &id : PageIDs())
        if (!before.contains(id))
            cloneID = id;
    ASSERT_FALSE(cloneID.isEmpty());
    ASSERT_EQ(Worker()->CurrentPage()->ID(), kOlderID);
    ASSERT_TRUE(TreeMenu(Doc()->FindPageByID(kOtherID), "Mu_ProjectDelete"));
    ASSERT_EQ(Doc()->FindPageByID(kOtherID), nullptr);
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(IsModified()) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
    const QByteArray written = FileEntry(File, cloneID);
    EXPECT_TRUE(written.contains("L_OTHER"));
    EXPECT_FALSE(written.contains(kOtherID.toUtf8())) << written.toStdString();
    // The original's link now leads to the copy, and stays.
    EXPECT_TRUE(FileEntry(File, kOlderID).contains(cloneID.toUtf8()));
}

// A page may store an attribute whose name is not UTF-8: grouping and its undo give the
// components back from the step's record, which must keep that name as the page stored it.
TEST_F(OlderPagesUndo, AGroupingUndoneWritesAnAttributeNameThatIsNotUtf8AsStored)
{
    const QByteArray page = "<zizaze version=\"4.6\" minAllowVersion=\"4.6\">\n  <controls>\n"
                            "    <control controlID=\"B_ONE\" controlTypeID=\"Button\" x=\"40\" y=\"40\" w=\"120\" "
                            "h=\"40\" zOrder=\"0\" \xf9y=\"200\"/>\n"
                            "    <control controlID=\"B_TWO\" controlTypeID=\"Button\" x=\"240\" y=\"40\" w=\"120\" "
                            "h=\"40\" zOrder=\"1\"/>\n"
                            "  </controls>\n  <param/>\n</zizaze>\n";
    ASSERT_TRUE(Open(page, 0)) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
    const QByteArray stored = FileEntry(File, kOlderID);
    ASSERT_TRUE(stored.contains("\xf9y=\"200\"")) << stored.toStdString();
    ASSERT_NE(SelectOne(), nullptr);
    Key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(Worker()->RootGroup()->SelItems().size(), 2);
    Key(Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(Worker()->RootGroup()->Items().size(), 1);
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(Worker()->RootGroup()->Items().size(), 2);
    const QString other = Dir.filePath(QStringLiteral("older-0-undone.zv"));
    Dialogs.SaveAnswers = {other};
    Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(QFile::exists(other));
    const QByteArray written = FileEntry(other, kOlderID);
    EXPECT_TRUE(written.contains("\xf9y=\"200\"")) << written.toStdString();
    EXPECT_EQ(NodeDifference(written, stored).toStdString(), "");
}

// The rule the Browser Window's case broke, over every hand-made older page of the tests.
TEST_F(OlderPagesUndo, EveryOlderPageEditedAndUndoneIsWrittenAsStored)
{
    const QList<TOlderPage> pages = OlderPages();
    ASSERT_GE(pages.size(), 4);
    int compared = 0;
    QStringList skipped;
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(pages[i].Name.toStdString());
        const QString d = EditUndoAndCompare(pages[i], i + 1);
        if (d.startsWith(QLatin1Char('(')))
            skipped << pages[i].Name + QLatin1Char(' ') + d;
        else if (++compared; !d.isEmpty())
            ADD_FAILURE() << d.toStdString();
        Close();
    }
    EXPECT_GE(compared, pages.size() / 2) << skipped.join(QLatin1Char('\n')).toStdString();
}

// Reading a page writes nothing: every hand-made older page read and written back is the
// page stored, node by node, and one component edited changes that component's element only.
TEST_F(OlderPagesUndo, EveryOlderPageWrittenBackIsAsStoredAndAnEditChangesOnlyItsComponent)
{
    const QList<TOlderPage> pages = OlderPages();
    ASSERT_GE(pages.size(), 4);
    int compared = 0;
    QStringList skipped;
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(pages[i].Name.toStdString());
        const QString d = WriteBackThenEditOne(pages[i], 100 + i);
        if (d.startsWith(QLatin1Char('(')))
            skipped << pages[i].Name + QLatin1Char(' ') + d;
        else if (++compared; !d.isEmpty())
            ADD_FAILURE() << d.toStdString();
        Close();
    }
    EXPECT_GE(compared, pages.size() / 2) << skipped.join(QLatin1Char('\n')).toStdString();
}

/** Four rows of a tree or list as stored: their text, and a link and an entry per row whose
 *  areas all hold ACoords (an older layout's, or the box's). */
struct TFourRows
{
    QString Links, Entries, Text;
};

TFourRows FourRowsWithAreas(const char *ACoords)
{
    const QString area = QStringLiteral("<area shape=\"0\" alt=\"\" ID=\"\" coords=\"%1\"/>").arg(QLatin1String(ACoords));
    TFourRows rows;
    for (const char *title : {"[-]Docs", ".Notes", "..Drafts", "Archive"}) {
        rows.Links += QStringLiteral("<link targetPageID=\"\" linkType=\"ltPageLink\" isApplyIncludePage=\"False\" "
                                     "title=\"%1\">%2</link>")
                          .arg(QLatin1String(title), area);
        rows.Entries += QStringLiteral("<entry title=\"%1\">%2<events title=\"\"/></entry>").arg(QLatin1String(title), area);
    }
    rows.Text = QStringLiteral("<textSet textColor=\"4282664004\" textSize=\"14\" lineSpacing=\"18\">"
                               "<text>[-]Docs%0D%0A.Notes%0D%0A..Drafts%0D%0AArchive</text></textSet>");
    return rows;
}

// A component of several rows lays out each row's link and entry area as it is drawn, from
// nothing its element holds beyond its box and rows: read, drawn and written back, or moved
// and the move undone, it is its element as stored; moved, it is written whole.
TEST_F(OlderPagesUndo, AComponentOfSeveralRowsDrawnIsWrittenAsStoredUnlessEdited)
{
    // An older layout's areas: every row's the whole box.
    const TFourRows four = FourRowsWithAreas("(0,0,240,200)");
    const QString &links = four.Links, &entries = four.Entries, &rows = four.Text;
    const struct
    {
        const char *Name;
        QString Element;
    } cases[] = {
        {"a tree storing no areas",
         QStringLiteral("<control controlID=\"R_ROWS\" controlTypeID=\"Tree\" x=\"40\" y=\"40\" w=\"240\" "
                        "h=\"200\" zOrder=\"0\"><controlProperties>%1</controlProperties></control>")
             .arg(rows)},
        {"a tree storing areas of another layout",
         QStringLiteral("<control controlID=\"R_ROWS\" controlTypeID=\"Tree\" x=\"40\" y=\"40\" w=\"240\" "
                        "h=\"200\" zOrder=\"0\"><controlProperties><links eventType=\"AtClick\" animate=\"AmNone\" "
                        "animateAutoDelay=\"0\" animateDuration=\"500\">%1</links><interactiveData>%2</interactiveData>"
                        "%3</controlProperties></control>")
             .arg(links, entries, rows)},
        {"a list storing no areas",
         QStringLiteral("<control controlID=\"R_ROWS\" controlTypeID=\"List\" x=\"40\" y=\"40\" w=\"240\" "
                        "h=\"200\" zOrder=\"0\"><controlProperties>%1</controlProperties></control>")
             .arg(rows)},
    };
    int number = 200;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray page = QStringLiteral("<zizaze version=\"4.6\" minAllowVersion=\"4.6\">\n  <controls>\n    %1\n"
                                               "  </controls>\n  <param/>\n</zizaze>\n")
                                    .arg(c.Element)
                                    .toUtf8();
        ASSERT_TRUE(Open(page, ++number)) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
        const QByteArray stored = FileEntry(File, kOlderID);
        Worker()->viewport()->grab();
        TZorvComponent *rowsCom = SelectOne();
        ASSERT_NE(rowsCom, nullptr);
        ASSERT_EQ(rowsCom->Links().Count(), 4);
        // Drawn: each row's area is its own row.
        EXPECT_GT(rowsCom->Links().Items(1)->Area().Coords.top(), rowsCom->Links().Items(0)->Area().Coords.top());
        EXPECT_EQ(NodeDifference(SaveAs(QStringLiteral("rows-%1-as-read.zv").arg(number)), stored).toStdString(), "");
        const QPointF was = rowsCom->pos();
        Key(Qt::Key_Right);
        ASSERT_NE(rowsCom->pos(), was);
        const QString moved = NodeDifference(SaveAs(QStringLiteral("rows-%1-moved.zv").arg(number)), stored);
        EXPECT_TRUE(moved.contains(QStringLiteral("x=\"41\", stored \"40\""))) << moved.toStdString();
        Key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(rowsCom->pos(), was);
        EXPECT_EQ(NodeDifference(SaveAs(QStringLiteral("rows-%1-undone.zv").arg(number)), stored).toStdString(), "");
        Close();
    }
}

// A popup panel holding a tree of several rows, opened by a double click on its placeholder
// (which draws the tree: each row's link and entry area is laid out) and left without an
// edit, is a view change: no step, the page unmarked, and the page written as stored. The
// tree moved while it is open is an edit.
TEST_F(OlderPagesUndo, APopupPanelHoldingATreeOfSeveralRowsOpenedAndLeftUneditedIsAsStored)
{
    const TFourRows four = FourRowsWithAreas("(0,0,180,120)");
    const QString &links = four.Links, &entries = four.Entries, &rows = four.Text;
    const struct
    {
        const char *Name;
        QString Tree;
    } cases[] = {
        {"a tree storing no areas",
         QStringLiteral("<control controlID=\"P_TREE\" controlTypeID=\"Tree\" x=\"10\" y=\"10\" w=\"180\" h=\"120\" "
                        "zOrder=\"0\"><controlProperties>%1</controlProperties></control>")
             .arg(rows)},
        {"a tree storing areas of another layout",
         QStringLiteral("<control controlID=\"P_TREE\" controlTypeID=\"Tree\" x=\"10\" y=\"10\" w=\"180\" h=\"120\" "
                        "zOrder=\"0\"><controlProperties><links eventType=\"AtClick\" animate=\"AmNone\" "
                        "animateAutoDelay=\"0\" animateDuration=\"500\">%1</links><interactiveData>%2</interactiveData>"
                        "%3</controlProperties></control>")
             .arg(links, entries, rows)},
    };
    int number = 300;
    for (const auto &c : cases) {
        for (const char *how : {"Escape", "a switch to another page and back", "Escape after a move of the tree"}) {
            SCOPED_TRACE(std::string(c.Name) + ", left by " + how);
            const bool moved = QLatin1String(how) == QLatin1String("Escape after a move of the tree");
            const QByteArray page =
                QStringLiteral("<zizaze version=\"4.6\" minAllowVersion=\"4.6\">\n  <controls>\n"
                               "    <control controlID=\"P_POP\" controlTypeID=\"PopupPanel\" x=\"300\" y=\"100\" w=\"200\" "
                               "h=\"150\" zOrder=\"0\"><controlProperties><groupChildrenDescriptors><control "
                               "controlID=\"P_PC\" controlTypeID=\"PopupPanelContent\" x=\"0\" y=\"0\" w=\"200\" h=\"150\" "
                               "zOrder=\"0\"><controlProperties><groupChildrenDescriptors>%1</groupChildrenDescriptors>"
                               "</controlProperties></control></groupChildrenDescriptors></controlProperties></control>\n"
                               "  </controls>\n  <param/>\n</zizaze>\n")
                    .arg(c.Tree)
                    .toUtf8();
            ASSERT_TRUE(Open(page, ++number)) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
            const QByteArray stored = FileEntry(File, kOlderID);
            auto *popup = qobject_cast<TZorvInvisualInteractiveCom *>(
                TZorvComponent::FindComponentByID(Worker()->RootGroup(), QStringLiteral("P_POP")));
            ASSERT_NE(popup, nullptr);
            Worker()->ensureVisible(popup, 20, 20);
            QApplication::processEvents();
            const QPoint onPlaceholder = Worker()->mapFromScene(popup->mapToScene(popup->LocalRect().center()));
            TUndoPage *steps = Worker()->UndoManager()->CurrentPage();
            ASSERT_NE(steps, nullptr);
            QTest::mouseClick(Worker()->viewport(), Qt::LeftButton, {}, onPlaceholder);
            QTest::mouseDClick(Worker()->viewport(), Qt::LeftButton, {}, onPlaceholder);
            QApplication::processEvents();
            ASSERT_TRUE(popup->IsOpened());
            const int opened = steps->Count();
            Worker()->viewport()->grab();
            TZorvComponent *tree = TZorvComponent::FindComponentByID(Worker()->RootGroup(), QStringLiteral("P_TREE"));
            ASSERT_NE(tree, nullptr);
            ASSERT_EQ(tree->Links().Count(), 4);
            // Drawn: each row's area is its own row.
            ASSERT_GT(tree->Links().Items(1)->Area().Coords.top(), tree->Links().Items(0)->Area().Coords.top());
            if (moved) {
                const QPointF was = tree->pos();
                QTest::mouseClick(Worker()->viewport(), Qt::LeftButton, {},
                                  Worker()->mapFromScene(tree->mapToScene(tree->LocalRect().center())));
                Key(Qt::Key_Right);
                ASSERT_NE(tree->pos(), was);
            }
            if (QLatin1String(how) != QLatin1String("a switch to another page and back")) {
                for (int i = 0; i < 3 && popup->IsOpened(); ++i)
                    Key(Qt::Key_Escape);
            } else {
                ASSERT_TRUE(ClickRow(Doc()->FindPageByID(kOtherID)));
                ASSERT_TRUE(ClickRow(Doc()->FindPageByID(kOlderID)));
                popup = qobject_cast<TZorvInvisualInteractiveCom *>(
                    TZorvComponent::FindComponentByID(Worker()->RootGroup(), QStringLiteral("P_POP")));
                ASSERT_NE(popup, nullptr);
            }
            ASSERT_FALSE(popup->IsOpened());
            const bool marked = IsModified();
            const QString written = NodeDifference(SaveAs(QStringLiteral("popup-%1-left.zv").arg(number)), stored);
            if (moved) {
                EXPECT_GT(steps->Count(), opened);
                EXPECT_TRUE(marked);
                EXPECT_FALSE(written.isEmpty());
                Close();
                continue;
            }
            EXPECT_EQ(steps->Count(), opened) << "leaving it unedited is no step";
            EXPECT_FALSE(marked);
            EXPECT_EQ(written.toStdString(), "");
            Close();
        }
    }
}

} // namespace
