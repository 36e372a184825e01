/*
 * Takes a page from the canvas through the project manager to a file and back, and checks that
 * canvas edits reach the stored project. The manager reports page events to TForwarder, which
 * records them, passes them to the current worker and then calls a test's own hook. NewWorker
 * builds the canvas for whichever document is open, so the worker has to go, and the forwarder's
 * pointer be cleared, before a test closes that project.
 */
#include <editor/UZorvPageWorker.h>

#include "EditorProjectFixture.h"
#include "ScriptedAlerts.h"

#include <components/UZorvGroup.h>
#include <components/ZvComponentsRegistration.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvProjectManager.h>
#include <foundation/UXmlNodeHelper.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

/** The editor's listener as the main window will forward it: page events go to the canvas. */
class TForwarder : public IProjectSimpleEvents
{
public:
    void DoProjectPageChangeEvent(TZorvPage *APage, TPageChangeMode AMode) override
    {
        Modes << AMode;
        if (Worker)
            Worker->DoProjectPageChangeEvent(APage, AMode);
        // Runs after the worker has handled the event, so a hook sees the page as the worker left
        // it; the reload test depends on this order.
        if (OnEvent)
            OnEvent(AMode);
    }
    // Not owned. While it is null, events are still recorded but reach no canvas.
    TZorvPageWorker *Worker = nullptr;
    QList<TPageChangeMode> Modes;
    std::function<void(TPageChangeMode)> OnEvent;
};

class PageProjectTest : public ProjectManagerFixture
{
protected:
    void SetUp() override { SetUpManager(&Forward); }
    void TearDown() override
    {
        // The worker shows the manager's document, so it goes before the base fixture's own
        // teardown.
        Worker.reset();
        ProjectManagerFixture::TearDown();
    }
    void NewWorker()
    {
        // Parameters and document both come from the manager, so a project must be open already.
        Worker = std::make_unique<TZorvPageWorker>(PM->Document()->ProjectParam().Params);
        Worker->resize(1000, 800);
        Worker->SetDocument(PM->Document());
        Forward.Worker = Worker.get();
    }
    QStringList TopIDs() const { return Worker->RootGroup()->ChildIDs(); }

    QTemporaryDir Dir;
    TForwarder Forward;
    zvtest::TScriptedAlerts Boxes;
    std::unique_ptr<TZorvPageWorker> Worker;
};

TEST_F(PageProjectTest, EditedPageSurvivesSaveAndReopen)
{
    ASSERT_TRUE(PM->CreateNew(&Parent, &MasterParent, TZorvProjectParams()));
    NewWorker();
    TZorvPage *page = PM->Document()->GetFirstPage();
    ASSERT_TRUE(Worker->LoadPage(page, false, false));
    TZorvRootGroup *root = Worker->RootGroup();
    root->CreateNewCom(QStringLiteral("Button"), QPointF(20, 30), true, QString());
    root->CreateNewCom(QStringLiteral("Label"), QPointF(120, 30), true, QString());
    QList<TZorvComponent *> made;
    // G1 is nested inside the group's properties, so the round trip is checked below the top level
    // too. It is not a top-level item, which is why three IDs are expected and not four.
    root->CreateComItemsByXMLStr(
        QStringLiteral(R"(<controls><control controlID="G" controlTypeID="__group__" zOrder="2" x="200" y="200" w="80" h="40">)"
                       R"(<controlProperties><groupChildrenDescriptors>)"
                       R"(<control controlID="G1" controlTypeID="Button" zOrder="0" x="0" y="0" w="40" h="40"/>)"
                       R"(</groupChildrenDescriptors></controlProperties></control></controls>)"),
        &made, QPointF(), zmForceEqual);
    const QStringList ids = TopIDs();
    ASSERT_EQ(ids.size(), 3);
    // Read back instead of assuming the 20 passed above, so the later check is only about what the
    // file keeps.
    const float x0 = root->Items()[0]->X();

    // Brings the canvas into the page's data first, since the project is saved from there.
    Worker->SavePageComsData(true);
    Shell.Answer = Dir.filePath(QStringLiteral("Edited"));
    ASSERT_TRUE(PM->Save());
    // Taken from the manager, not from the answer, so that the project is reopened under the name
    // it was saved with.
    const QString file = PM->FileName();

    // Reopened from the file: the same components in the same order.
    Forward.Worker = nullptr;
    // With the forwarder's pointer already null, events sent while the project closes cannot reach
    // the destroyed worker.
    Worker.reset();
    PM->CloseProject();
    ASSERT_TRUE(PM->OpenProject(&Parent, &MasterParent, file, false)) << Boxes.Texts.join("|").toStdString() << " " << file.toStdString();
    NewWorker();
    ASSERT_TRUE(Worker->LoadPage(PM->Document()->GetFirstPage(), false, false));
    EXPECT_EQ(TopIDs(), ids);
    EXPECT_EQ(Worker->RootGroup()->Items()[0]->X(), x0);
    auto *g = qobject_cast<TZorvGroup *>(Worker->RootGroup()->Items()[2]);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->ChildIDs(), QStringList{"G1"});
}

TEST_F(PageProjectTest, ReloadingTheProjectWritesTheCanvasBackFirst)
{
    ASSERT_TRUE(PM->CreateNew(&Parent, &MasterParent, TZorvProjectParams()));
    NewWorker();
    TZorvPage *page = PM->Document()->GetFirstPage();
    ASSERT_TRUE(Worker->LoadPage(page, false, false));
    Worker->RootGroup()->CreateNewCom(QStringLiteral("Button"), QPointF(20, 30), true, QString());
    Worker->SavePageComsData(true);
    Shell.Answer = Dir.filePath(QStringLiteral("Reload"));
    ASSERT_TRUE(PM->Save());

    // Moved on the canvas only; the reload's first event must carry it into the page.
    Worker->RootGroup()->Items()[0]->SetX(333);
    // Below 0 means not sampled yet. Once the hook has read 333, later save events leave the value
    // alone.
    int storedX = -1;
    Forward.OnEvent = [&](TPageChangeMode AMode) {
        if (AMode == PmOnlySave && storedX < 0)
            storedX = XmlGetAttrInt(page->PageDocument()->ControlsData().child("control"), "x", -1);
    };
    PM->ReloadProject();
    ASSERT_FALSE(Forward.Modes.isEmpty());
    // Modes is not cleared during the test, so this also demands that creating, loading and saving
    // sent no other page event earlier.
    EXPECT_EQ(Forward.Modes.first(), PmOnlySave);
    EXPECT_EQ(storedX, 333);
}

} // namespace
