/*
 * Checks the helper routines around a page worker: recognising demo project files, testing whether
 * a path lies in a folder, indexing and clearing links between pages, and carrying page size,
 * guide lines and the available area between canvas and document. The first tests work on real
 * files and folders, because the answers depend on resolved paths. The later ones build a project
 * with two pages and a worker inside a container, then call a routine and read the result from the
 * other side. Process-wide settings changed on the way are saved in the setup and restored in the
 * teardown.
 */
#include <editor/UPageWorkerRoutines.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UZorvDataDirs.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

/**
 * A demo folder beside the test program, removed again afterwards unless it was
 * there before. Test programs running side by side share it: each has a file of
 * its own there, and the folder goes only once it is empty.
 */
class DemoFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to be read before mkpath, after which the folder exists in either case and the
        // teardown could not tell whether to remove it.
        FHadDemo = QDir(GetDemoDir()).exists();
        ASSERT_TRUE(QDir().mkpath(GetDemoDir()));
        // The process ID in the name keeps test programs that run at the same time from deleting
        // each other's file.
        Demo = QDir(GetDemoDir())
                   .filePath(QStringLiteral("routines-test-demo-%1.zv").arg(QCoreApplication::applicationPid()));
        Touch(Demo);
    }
    void TearDown() override
    {
        QFile::remove(Demo);
        // QDir::rmdir fails on a folder that still has content, so the file of another running
        // test program keeps the folder alive.
        if (!FHadDemo)
            QDir().rmdir(GetDemoDir());
    }
    // An ASSERT can be used here because the function returns void. When it fails it leaves this
    // helper alone; the caller goes on with the failure recorded.
    static void Touch(const QString &path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QString Demo;
    // Deletes itself with its content, so the copies made in it need no cleanup.
    QTemporaryDir Elsewhere;
    bool FHadDemo = false;
};

const QString kDemoID = QString::fromLatin1(ZvDemoProjectIDs[0]);

} // namespace

TEST_F(DemoFolder, DemoNeedsItsIdItsFolderAndAtMostFortyPages)
{
    // Forty pages is the last count accepted, as the check with 41 below shows.
    EXPECT_TRUE(IsDemoProjectFile(kDemoID, Demo, 40));
    // Another entry of the ID list, written in lower case: letter case must not matter.
    EXPECT_TRUE(IsDemoProjectFile(QString::fromLatin1(ZvDemoProjectIDs[1]).toLower(), Demo, 1));
    EXPECT_FALSE(IsDemoProjectFile(kDemoID, Demo, 41)); // grown past 40 pages
    EXPECT_FALSE(IsDemoProjectFile(QStringLiteral("00000000-0000-0000-0000-000000000000"), Demo, 1));
    EXPECT_FALSE(IsDemoProjectFile(kDemoID, QString(), 1));
}

TEST_F(DemoFolder, CopyOutsideTheDemoFolderIsNoDemoEvenWhenItsPathNamesIt)
{
    // A copy in a folder whose path merely contains the demo folder's text.
    const QString lookalike = Elsewhere.filePath(GetDemoDir().mid(1) + QStringLiteral("x"));
    // Dropping the first character of the demo path lets its text hang below the temporary folder,
    // and the added x makes the last folder name a different one. A search for the demo path as
    // mere text would be fooled by this.
    ASSERT_TRUE(QDir().mkpath(lookalike));
    const QString copy = QDir(lookalike).filePath(QStringLiteral("routines-test-demo.zv"));
    Touch(copy);
    EXPECT_FALSE(IsDemoProjectFile(kDemoID, copy, 1));
    // A path that walks into the demo folder and out again.
    const QString outAgain = GetDemoDir() + QStringLiteral("/../") + QFileInfo(Demo).fileName();
    EXPECT_FALSE(IsDemoProjectFile(kDemoID, outAgain, 1));
}

TEST(PathInsideFolder, ComparesCanonicalFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("a/b")));
    // A temporary folder may be reached through a symbolic link. The file path is given in
    // canonical form and the folder as Qt reports it, so the routine has to resolve the folder
    // before comparing.
    const QString canon = QFileInfo(dir.path()).canonicalFilePath();
    EXPECT_TRUE(IsPathInsideFolder(canon + QStringLiteral("/a/b/f"), dir.path() + QStringLiteral("/a")));
    // The text of /ab begins with /a, so the comparison has to end at a separator and not at the
    // last letter.
    EXPECT_FALSE(IsPathInsideFolder(canon + QStringLiteral("/ab/f"), dir.path() + QStringLiteral("/a")));
    // A folder does not count as being inside itself.
    EXPECT_FALSE(IsPathInsideFolder(canon + QStringLiteral("/a"), dir.path() + QStringLiteral("/a")));
    // A folder that does not exist has an empty canonical path, and an empty prefix would match
    // whatever path is compared with it.
    EXPECT_FALSE(IsPathInsideFolder(canon + QStringLiteral("/x/f"), dir.path() + QStringLiteral("/missing")));
}

// ---- link sources, page size and guide lines on an open project ------------------------------------------

#include "ProjectShellStubs.h"
#include <ScriptedAlerts.h>
#include <components/UZorvGroup.h>
#include <components/ZvComponentsRegistration.h>
#include <kinds/ZvKindsRegistration.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvLinksData.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectManager.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UZorvaneOptions.h>

namespace {

/** A new project of two pages, P1 shown in a work area. */
class OpenProjectRoutines : public ::testing::Test
{
protected:
    // The order matters: factory, components and kinds are registered and the manager has its
    // displays and shell before the project is created, and the worker gets its document before it
    // loads a page.
    void SetUp() override
    {
        FOldType = CurrentProjectType;
        FOldShowGuides = GetAppOption()->Worker()->IsShowGuideLines;
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        ZvRegisterComponents();
        ZvRegisterKinds();
        CurrentProjectType = ptPersonalProject;
        PM = std::make_unique<TProjectManager>();
        PM->SetDisplayFactory(&Displays);
        PM->SetShell(&Shell);
        ASSERT_TRUE(PM->CreateNew(&Parent, &MasterParent, TZorvProjectParams()));
        P1 = PM->Document()->GetFirstPage();
        P2 = PM->Document()->AddPage(PM->Document()->MainModule(), QStringLiteral("P2"));
        Container = std::make_unique<TZorvPageWorkContainer>();
        Container->resize(900, 700);
        // The container is the Qt parent and so the owner. This raw pointer is valid until the
        // container is reset in the teardown.
        Worker = new TZorvPageWorker(PM->Document()->ProjectParam().Params, Container.get());
        Worker->SetDocument(PM->Document());
        Container->SetWorker(Worker);
        ASSERT_TRUE(Worker->LoadPage(P1, false, false));
        TZorvRootGroup *root = Worker->RootGroup();
        QList<TZorvComponent *> made;
        // Puts A and N at the top level and G1 inside the group G, so tests can tell nested
        // components from top-level ones.
        root->CreateComItemsByXMLStr(
            QStringLiteral(R"(<controls><control controlID="A" controlTypeID="Button" zOrder="0" x="0" y="0" w="40" h="40"/>)"
                           R"(<control controlID="N" controlTypeID="Button" zOrder="1" x="50" y="0" w="40" h="40"/>)"
                           R"(<control controlID="G" controlTypeID="__group__" zOrder="2" x="200" y="200" w="80" h="40">)"
                           R"(<controlProperties><groupChildrenDescriptors>)"
                           R"(<control controlID="G1" controlTypeID="Button" zOrder="0" x="0" y="0" w="40" h="40"/>)"
                           R"(</groupChildrenDescriptors></controlProperties></control></controls>)"),
            &made, QPointF(), zmForceEqual);
    }
    // The container goes first because the worker in it uses the document that the project manager
    // holds.
    void TearDown() override
    {
        Container.reset();
        PM.reset();
        ReleaseFactoryInstance();
        CurrentProjectType = FOldType;
        GetAppOption()->Worker()->IsShowGuideLines = FOldShowGuides;
    }
    // The true makes the search go into groups, which is how G1 inside G is found.
    TZorvComponent *Com(const char *AID) const
    {
        return Worker->RootGroup()->GetComByID(QString::fromLatin1(AID), true);
    }
    // The new link belongs to the component. The pointer is handed back for reading the target
    // after a routine has run.
    static TZorvLink *AddLink(TZorvComponent *ACom, const QString &ATarget)
    {
        TZorvLink *link = ACom->Links().Add();
        link->SetTargetPageID(ATarget);
        return link;
    }
    int SourceCount(TZorvPage *APage) const { return int(APage->LinkSources().ComLinkSources().size()); }

    // Members are destroyed in reverse order of declaration, so the objects from here to Boxes
    // outlive PM, which is given the addresses of several of them.
    QObject Parent, MasterParent;
    TTestProjectDisplays Displays;
    TTestProjectShell Shell;
    zvtest::TScriptedAlerts Boxes;
    std::unique_ptr<TProjectManager> PM;
    std::unique_ptr<TZorvPageWorkContainer> Container;
    TZorvPageWorker *Worker = nullptr;
    TZorvPage *P1 = nullptr, *P2 = nullptr;

private:
    TZorvProjectType FOldType = ptPersonalProject;
    bool FOldShowGuides = false;
};

} // namespace

TEST_F(OpenProjectRoutines, LinkSourcesAreIndexedOnceAndLinksToMissingPagesCleared)
{
    TZorvComponent *a = Com("A");
    ASSERT_TRUE(a);
    TZorvLink *toP2 = AddLink(a, P2->ID());
    // The back command sits where a page ID would, yet names no page. It must survive the clearing
    // of links to missing pages.
    TZorvLink *back = AddLink(a, ZorvLinkCommandBack);
    TZorvLink *gone = AddLink(a, QStringLiteral("NO-SUCH-PAGE"));
    UpdateComLinkSources(PM.get(), P1, a, true);
    // The second call must find the source already listed; otherwise P2 would hold two entries for
    // A.
    UpdateComLinkSources(PM.get(), P1, a, true);
    ASSERT_EQ(SourceCount(P2), 1);
    EXPECT_EQ(P2->LinkSources().ComLinkSources()[0]->ComID(), QStringLiteral("A"));
    EXPECT_EQ(P2->LinkSources().ComLinkSources()[0]->SourcePageID(), P1->ID());
    EXPECT_EQ(toP2->TargetPageID(), P2->ID());
    EXPECT_TRUE(back->IsBackCommand());
    EXPECT_TRUE(gone->TargetPageID().isEmpty());

    // Passing false takes the sources out of P2's index and leaves the link itself pointing at P2.
    UpdateComLinkSources(PM.get(), P1, a, false);
    EXPECT_EQ(SourceCount(P2), 0);
    // Removing sources that are not there changes nothing.
    UpdateComLinkSources(PM.get(), P1, a, false);
    EXPECT_EQ(SourceCount(P2), 0);
    EXPECT_EQ(toP2->TargetPageID(), P2->ID());
}

TEST_F(OpenProjectRoutines, LinksToARemovedPageAreClearedInNestedComponentsOnly)
{
    TZorvComponent *nested = Com("G1"), *top = Com("A"), *noSource = Com("N");
    ASSERT_TRUE(nested && top && noSource);
    TZorvLink *l1 = AddLink(top, P2->ID()), *l2 = AddLink(nested, P2->ID()), *own = AddLink(top, P1->ID());
    TZorvLink *kept = AddLink(noSource, P2->ID());
    // Takes N out of the clearing: its link to P2 is the one that is still set at the end, while
    // those of A and the nested G1 are emptied.
    noSource->SetIsSupportSetAsSource(false);

    // The page being edited keeps its links to itself.
    ClearLinksToPage(Worker, P1->ID());
    EXPECT_EQ(own->TargetPageID(), P1->ID());

    ClearLinksToPage(Worker, P2->ID());
    EXPECT_TRUE(l1->TargetPageID().isEmpty());
    EXPECT_TRUE(l2->TargetPageID().isEmpty());
    EXPECT_EQ(own->TargetPageID(), P1->ID());
    EXPECT_EQ(kept->TargetPageID(), P2->ID());
}

TEST_F(OpenProjectRoutines, PageSizeIsRoundedHalfToEvenAndTheParametersGoToTheProject)
{
    // An empty default size lets the save fill in the project's 320 x 480; the second save below
    // shows that a size already there is kept.
    P1->PageDocument()->SetDefaultPageSize(QSize(0, 0));
    TZorvProjectParams params = Worker->ProjectParams();
    params.FDefaultPageSize = QSize(320, 480);
    params.ZorvPlatform = MtWeb;
    Worker->ResetProjectParams(params);
    // Both values are exact halves, so the tie rule shows: 376.5 goes down to 376 and 667.5 goes
    // up to 668. Rounding halves up would give 377.
    Worker->SetContentSize(QSizeF(376.5, 667.5), false);
    SavePageWorkerSizeToDocument(Worker, PM.get());
    EXPECT_EQ(P1->PageDocument()->PageSize(), QSize(376, 668));
    EXPECT_EQ(P1->PageDocument()->DefaultPageSize(), QSize(320, 480));
    EXPECT_EQ(PM->Document()->ProjectParam().Params.FDefaultPageSize, QSize(320, 480));
    EXPECT_EQ(PM->Document()->ProjectParam().Params.ZorvPlatform, MtWeb);

    // A default page size the page has stays.
    P1->PageDocument()->SetDefaultPageSize(QSize(100, 200));
    SavePageWorkerSizeToDocument(Worker, PM.get());
    EXPECT_EQ(P1->PageDocument()->DefaultPageSize(), QSize(100, 200));
}

TEST_F(OpenProjectRoutines, GuideLinesGoToThePageAndComeBack)
{
    // No lines: an empty list is stored.
    SaveGuideLinesToPage(Container.get());
    // The optional tells a page that was saved with no lines from one whose lines were never
    // saved. Loading treats the two differently, as the end of this test shows.
    ASSERT_TRUE(P1->PageDocument()->GuideLineValueList().has_value());
    EXPECT_TRUE(P1->PageDocument()->GuideLineValueList()->isEmpty());

    Container->AddGuideLine(TGuideLineValue{true, false, 120.5f}, false);
    Container->AddGuideLine(TGuideLineValue{false, true, 40}, false);
    SaveGuideLinesToPage(Container.get());
    const auto stored = P1->PageDocument()->GuideLineValueList();
    ASSERT_TRUE(stored && stored->size() == 2);
    EXPECT_TRUE((*stored)[0].IsHori);
    EXPECT_FLOAT_EQ((*stored)[0].Value, 120.5f);
    EXPECT_TRUE((*stored)[1].IsLocked);

    // The lines are removed and the display is switched off, so what is found after the load must
    // have come from the page and the option.
    Container->DeleteAllGuideLines();
    GetAppOption()->Worker()->IsShowGuideLines = true;
    Container->SetIsShowGuideLines(false);
    LoadGuideLinesFromPage(Container.get());
    ASSERT_EQ(Container->GuideLines().size(), 2u);
    EXPECT_FLOAT_EQ(Container->GuideLines()[1].Value, 40);
    EXPECT_TRUE(Container->IsShowGuideLines());

    // A page without stored lines keeps the container's lines and applies only the option.
    ASSERT_TRUE(Worker->LoadPage(P2, false, false));
    // No lines were saved while P2 was shown, so its list is absent and not merely empty.
    ASSERT_FALSE(P2->PageDocument()->GuideLineValueList().has_value());
    GetAppOption()->Worker()->IsShowGuideLines = false;
    LoadGuideLinesFromPage(Container.get());
    EXPECT_EQ(Container->GuideLines().size(), 2u);
    EXPECT_FALSE(Container->IsShowGuideLines());
}

TEST_F(OpenProjectRoutines, AvailableAreaIsOutlinedOnlyBelowFullSize)
{
    Worker->SetScaleValue(0.5);
    UpdateScrollAreaComAvailableArea(Worker, Container.get());
    EXPECT_EQ(Container->ComAvailableArea(), Worker->GetComsAvailablePositionArea());
    EXPECT_FALSE(Container->ComAvailableArea().isEmpty());
    // At full size the outline left from the 0.5 scale has to be cleared, not just left without an
    // update.
    Worker->SetScaleValue(1.0);
    UpdateScrollAreaComAvailableArea(Worker, Container.get());
    EXPECT_TRUE(Container->ComAvailableArea().isEmpty());
}
