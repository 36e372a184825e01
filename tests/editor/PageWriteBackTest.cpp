// What a page's save writes of components the user did not touch: elements
// made by hand (sparse, older forms) go back byte for byte while the page is
// saved for another component's edit, and an edited component is written whole.
// The page is shown in a work area as the program shows it; edits are keys and
// clicks on the real view.

#include "PageWorkerFixture.h"
#include "TestSupport.h"

#include <components/UZorvComShape.h>
#include <components/UZorvGroup.h>
#include <components/UZorvStoredElement.h>
#include <components/UWorkerInterface.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>
#include <editor/UUndo.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UXmlNodeHelper.h>

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {

const QString kMasterID = QStringLiteral("C1000000-0000-4000-8000-0000000000B7");

/** Elements as a person or an older version wrote them: only some attributes. */
const QString kSparseButton = QStringLiteral(
    R"(<control controlID="HB" controlTypeID="Button" zOrder="1" x="300" y="40" w="90" h="30"/>)");
const QString kSparseLabel = QStringLiteral(
    R"(<control controlID="HL" controlTypeID="Label" zOrder="2" x="300" y="120" w="80" h="20"><controlProperties><textSet><text>Hi</text></textSet></controlProperties></control>)");
const QString kSparseGroup = QStringLiteral(
    R"(<control controlID="HG" controlTypeID="__group__" zOrder="3" x="300" y="200" w="100" h="60"><controlProperties><groupChildrenDescriptors><control controlID="HG1" controlTypeID="Button" zOrder="0" x="300" y="200" w="60" h="30"/><control controlID="HG2" controlTypeID="Label" zOrder="1" x="320" y="240" w="60" h="20"/></groupChildrenDescriptors></controlProperties></control>)");
const QString kInstance = QStringLiteral(
    R"(<control controlID="HM" controlTypeID="Master" zOrder="4" x="300" y="300" w="200" h="50" masterID="%1"/>)")
                              .arg(kMasterID);

class PageWriteBackTest : public WebPageFixture
{
protected:
    PageWriteBackTest() : WebPageFixture(QStringLiteral("Home")) {}

    void SetUp() override
    {
        WebPageFixture::SetUp();
        TZorvMasterPage *master = Doc->AddMaster(QStringLiteral("Bar"));
        master->MasterDocument()->LoadFromXml(
            QStringLiteral(R"(<control controlID="MC" controlTypeID="Master" zOrder="0" x="0" y="0" w="200" h="50" masterID="%1"><controlProperties><groupChildrenDescriptors><control controlID="MB" controlTypeID="Button" zOrder="0" x="10" y="10" w="80" h="30"/></groupChildrenDescriptors></controlProperties></control>)")
                .arg(master->ID()));
        // The instance names the master as the page stored it.
        FInstance = QString(kInstance).replace(kMasterID, master->ID());
    }
    void TearDown() override
    {
        Window.reset();
        WebPageFixture::TearDown();
    }

    /** The page holds a program-written button "E" at (40, 40) and @p AOthers; shown on screen. */
    void Show(const QString &AOthers)
    {
        // The last page shown goes first (its editor saves it as it goes).
        Window.reset();
        SetControls(QString());
        // "E" as the program writes it: loaded once, saved, then made the page's.
        pugi::xml_node controls = Page->PageDocument()->ControlsData();
        pagexml::AppendControls(controls, QStringLiteral(R"(<control controlID="E" controlTypeID="Button" zOrder="0" x="40" y="40" w="100" h="30"/>)"));
        {
            TZorvPageWorker writer(Doc->ProjectParam().Params);
            writer.SetDocument(Doc.get());
            ASSERT_TRUE(writer.LoadPage(Page, false, false));
            ASSERT_TRUE(writer.SavePageComsData(false));
        }
        pagexml::AppendControls(Page->PageDocument()->ControlsData(), AOthers);
        Window = std::make_unique<QMainWindow>();
        Window->resize(1280, 800);
        auto *container = new TZorvPageWorkContainer(Window.get());
        Worker = new TZorvPageWorker(Doc->ProjectParam().Params, container);
        Worker->SetDocument(Doc.get());
        container->SetWorker(Worker);
        Window->setCentralWidget(container);
        ASSERT_TRUE(ZvShowPageInWorkArea(container, Page));
        Window->show();
        QApplication::processEvents();
    }

    TZorvComponent *Com(const QString &AID) const { return Worker->RootGroup()->GetComByID(AID, false); }
    void Mouse(QEvent::Type AType, QPoint APos, Qt::MouseButton AButton, Qt::MouseButtons AButtons)
    {
        QWidget *vp = Worker->viewport();
        QMouseEvent e(AType, QPointF(APos), vp->mapToGlobal(QPointF(APos)), AButton, AButtons, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    }
    /** Clicks the middle of the component. */
    void Click(TZorvComponent *ACom)
    {
        const QPointF p = MapWorkPoint(Worker, ACom->mapToScene(ACom->LocalRect().center()), TZorvCoordSpace::Scene,
                                       TZorvCoordSpace::Viewport);
        const QPoint at(int(std::nearbyint(p.x())), int(std::nearbyint(p.y())));
        Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    void Key(Qt::Key AKey, Qt::KeyboardModifiers AMods = Qt::NoModifier)
    {
        QTest::keyClick(Worker, AKey, AMods);
        QApplication::processEvents();
    }
    /** The stored element of that ID, as text. */
    QString Stored(const QString &AID) const
    {
        for (const pugi::xpath_node &n : Page->PageDocument()->ControlsData().select_nodes(
                 QStringLiteral(".//control[@controlID='%1']").arg(AID).toUtf8().constData()))
            return pagexml::NodeXml(n.node());
        return QString();
    }
    QString Attr(const QString &AID, const char *AName) const
    {
        for (const pugi::xpath_node &n : Page->PageDocument()->ControlsData().select_nodes(
                 QStringLiteral(".//control[@controlID='%1']").arg(AID).toUtf8().constData()))
            return QString::fromUtf8(n.node().attribute(AName).value());
        return QString();
    }

    QString FInstance;
    std::unique_ptr<QMainWindow> Window;
    TZorvPageWorker *Worker = nullptr;
};

} // namespace

TEST_F(PageWriteBackTest, HandMadeElementsGoBackByteForByteWhenAnotherComponentIsEdited)
{
    const struct
    {
        const char *name;
        QString element;
        QString id;
    } cases[] = {
        {"sparse button", kSparseButton, QStringLiteral("HB")},
        {"label without its usual properties", kSparseLabel, QStringLiteral("HL")},
        {"group of sparse children", kSparseGroup, QStringLiteral("HG")},
        {"master instance", FInstance, QStringLiteral("HM")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Show(c.element);
        const QString before = Stored(c.id);
        ASSERT_FALSE(before.isEmpty());
        // The component writes more than its element holds: it is not as stored by chance.
        ASSERT_NE(pagexml::NodeXml(Com(c.id)->GetXmlNode()), before);
        Click(Com(QStringLiteral("E")));
        Key(Qt::Key_Right);
        ASSERT_TRUE(Worker->SavePageComsData(false));
        EXPECT_EQ(Attr(QStringLiteral("E"), "x"), QStringLiteral("41"));
        EXPECT_EQ(Stored(c.id).toStdString(), before.toStdString());
        // Saved again: still as stored.
        ASSERT_TRUE(Worker->SavePageComsData(false));
        EXPECT_EQ(Stored(c.id).toStdString(), before.toStdString());
    }
}

TEST_F(PageWriteBackTest, AnEditedComponentIsWrittenWholeAndAnUndoneEditAsStored)
{
    const struct
    {
        const char *name;
        QString element;
        QString id;
    } cases[] = {
        {"sparse button", kSparseButton, QStringLiteral("HB")},
        {"group", kSparseGroup, QStringLiteral("HG")},
        {"master instance", FInstance, QStringLiteral("HM")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Show(c.element);
        const QString before = Stored(c.id);
        const QString x = Attr(c.id, "x");
        Click(Com(c.id));
        ASSERT_EQ(Worker->RootGroup()->SelItems(), QList<TZorvComponent *>{Com(c.id)});
        Key(Qt::Key_Down);
        ASSERT_TRUE(Worker->SavePageComsData(false));
        // Written whole: what the component writes, at the place it was moved to.
        EXPECT_EQ(Attr(c.id, "y").toInt(), Com(c.id)->Y());
        EXPECT_EQ(Attr(c.id, "x"), x);
        EXPECT_NE(Stored(c.id), before);
        // Its own attributes as the program writes them (a group's children as they stand).
        pugi::xml_node whole = Com(c.id)->GetXmlNode();
        for (pugi::xml_attribute a = whole.first_attribute(); a; a = a.next_attribute())
            EXPECT_EQ(Attr(c.id, a.name()), QString::fromUtf8(a.value())) << a.name();
        // Moved back by hand, and a move undone: as stored again.
        Key(Qt::Key_Up);
        ASSERT_TRUE(Worker->SavePageComsData(false));
        EXPECT_EQ(Stored(c.id).toStdString(), before.toStdString());
        Key(Qt::Key_Down);
        Worker->UndoManager()->Undo();
        ASSERT_TRUE(Worker->SavePageComsData(false));
        EXPECT_EQ(Stored(c.id).toStdString(), before.toStdString());
    }
}

// Reading a page copies and writes nothing: its document stays at its revision, and
// a write-back of the page unedited leaves it there. What the read found is copied
// only when an edit is written back, for an undo back to it.
TEST_F(PageWriteBackTest, AReadAndAWriteBackOfTheUneditedPageLeaveItsDocumentAtItsRevision)
{
    Show(kSparseButton + kSparseGroup);
    TZorvPageDocument *doc = Page->PageDocument();
    const quint64 read = doc->Revision();
    const QByteArray asRead = XmlNodeToBytes(doc->ControlsData());
    const std::shared_ptr<const TZorvKeptControls> kept = doc->KeepControls();
    ASSERT_TRUE(kept->IsShared());
    ASSERT_TRUE(Worker->SavePageComsData(false));
    EXPECT_EQ(doc->Revision(), read);
    EXPECT_TRUE(kept->IsShared());
    EXPECT_EQ(XmlNodeToBytes(doc->ControlsData()), asRead);
    Click(Com(QStringLiteral("HB")));
    Key(Qt::Key_Right);
    ASSERT_TRUE(Worker->SavePageComsData(false));
    EXPECT_NE(doc->Revision(), read);
    EXPECT_EQ(XmlNodeToBytes(kept->Controls()), asRead);
    EXPECT_NE(XmlNodeToBytes(doc->ControlsData()), asRead);
    Worker->UndoManager()->Undo();
    ASSERT_TRUE(Worker->SavePageComsData(false));
    EXPECT_EQ(XmlNodeToBytes(doc->ControlsData()), asRead);
}

TEST_F(PageWriteBackTest, PagesAreWrittenOnTwoThreadsAsOnOne)
{
    // Shapes measure their text's font as they write; two pages written at once
    // must each write what they write alone.
    TPageWorkerContext context;
    auto makePage = [&](int AFontSize) {
        auto root = std::make_unique<TZorvRootGroup>(nullptr, &context);
        for (int i = 0; i < 20; ++i) {
            TZorvComponent *c = root->CreateNewCom(QStringLiteral("Shape"), QPointF(10 * i, 10), false, QString());
            auto *shape = qobject_cast<TZorvShapeBase *>(c);
            EXPECT_NE(shape, nullptr);
            if (shape)
                shape->SetTextSize(AFontSize + i);
        }
        return root;
    };
    auto write = [](TZorvRootGroup *ARoot) {
        pugi::xml_document doc;
        pugi::xml_node controls = doc.append_child("controls");
        for (TZorvComponent *c : ARoot->Items())
            ZvStoredElement::Write(c, controls.append_child("control"), ZvStoredElement::wmAsStored);
        return pagexml::NodeXml(controls);
    };
    const auto a = makePage(10), b = makePage(30);
    const QString aAlone = write(a.get()), bAlone = write(b.get());
    ASSERT_NE(aAlone, bAlone);
    QString aThreaded, bThreaded;
    bool aSame = true, bSame = true;
    std::thread ta([&] {
        for (int i = 0; i < 30 && aSame; ++i)
            aSame = write(a.get()) == aAlone;
    });
    std::thread tb([&] {
        for (int i = 0; i < 30 && bSame; ++i)
            bSame = write(b.get()) == bAlone;
    });
    ta.join();
    tb.join();
    EXPECT_TRUE(aSame);
    EXPECT_TRUE(bSame);
}
