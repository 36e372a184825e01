// The picture export job over a project with modules and sub-pages: file
// names, serials, failures, Stop.

#include "ExportTestSupport.h"
#include "TestSupport.h"

#include <controls/UPromptWindows.h>
#include <export/UExportUtils.h>
#include <export/snapshots/UZorvCache.h>
#include <export/snapshots/UZorvCacheAdapter.h>
#include <foundation/UAppStatus.h>
#include <foundation/UMessageTable.h>

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using exporttest::Shape;

namespace {

// A test on this fixture adds pages with Page, adjusts Setting, calls Run and then checks Outcome,
// Written and Files(). The fixture supplies a small mobile project, a worker that has the Home
// page open, and a cache manager whose folder lies beside the output folder in one temporary
// directory. gtest builds a new fixture for each test, so settings, titles and files do not carry
// over.
class ExportJob : public ProjectManagerFixture
{
protected:
    void SetUp() override
    {
        SetUpManager(nullptr);
        TZorvProjectParams params;
        params.ZorvPlatform = MtMobile;
        params.FDefaultPageSize = QSize(20, 10);
        ASSERT_TRUE(PM->CreateNew(&Parent, &MasterParent, params));
        Doc = PM->Document();
        Doc->MainModule()->SetTitle(QStringLiteral("Proj"));
        Home = dynamic_cast<TZorvPage *>(Doc->MainModule()->NodeItems().value(0));
        ASSERT_NE(Home, nullptr);
        Worker = std::make_unique<TZorvPageWorker>(Doc->ProjectParam().Params);
        Worker->resize(400, 300);
        Worker->SetDocument(Doc);
        // Home is open before a job starts, so tests can check that the worker returns to it
        // afterwards, whether the job succeeded, failed or was stopped.
        ASSERT_TRUE(Worker->LoadPage(Home, false, false));
        Cache = std::make_unique<TZorvCacheManager>(Dir.filePath(QStringLiteral("cache")));
        // The adapter is handed raw pointers to the worker and the project manager, so both have
        // to exist as long as the cache manager may use them.
        Cache->SetCacheAdapter(std::make_shared<TZorvCacheAdapter>(Worker.get(), PM.get()));
        Out = Dir.filePath(QStringLiteral("out"));
        Setting.FilePath = Out;
        Setting.AutoAddSerialNumber = true;
        Setting.IncludeCommentComs = true;
    }
    void TearDown() override
    {
        // Teardown runs opposite to setup: the cache goes before the worker its adapter points to,
        // and the worker goes before the base fixture takes down the project it shows.
        Cache.reset();
        Worker.reset();
        ProjectManagerFixture::TearDown();
    }

    TZorvPage *Page(TZorvAbstractNode *AParent, const QString &ATitle)
    {
        TZorvPage *p = Doc->AddPage(AParent, ATitle);
        p->PageDocument()->SetPageSize(QSize(20, 10));
        return p;
    }

    /** Runs a job over the nodes; the outcome in Outcome ("ok", "fail: text", "cancel"). */
    void Run(const QList<TZorvAbstractNode *> &ANodes, const std::function<void(TExportPicture &)> &ASetUp = {})
    {
        // The job receives Setting here, so a test has to change Setting before calling Run.
        TExportPicture job(Worker.get(), ANodes, Setting);
        job.SetCacheManager(Cache.get());
        // If neither callback fires, Outcome keeps its former value. In a first run that is the
        // empty string, which is how the tests recognise a stopped job or one with nothing to do.
        job.FSuccessProc = [this] { Outcome = "ok"; };
        job.FFailProc = [this](const QString &AText) { Outcome = "fail: " + AText; };
        if (ASetUp)
            ASetUp(job);
        // The export has to be over when Start returns: the next line reads the final index, and
        // the job is destroyed at the end of this method.
        job.Start();
        Written = job.CurrentExportIndex();
    }

    /** The files below the target folder, relative, sorted. */
    QStringList Files() const
    {
        QStringList out;
        // Only files are listed, so an empty folder leaves no trace here, and a missing output
        // folder gives an empty list.
        QDirIterator it(Out, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(Out).relativeFilePath(it.next());
        // QDirIterator promises no order, so the list is sorted and the expected lists in the
        // tests must be written in sorted order too.
        out.sort();
        return out;
    }

    QTemporaryDir Dir;
    QString Out;
    TZorvDocument *Doc = nullptr;
    TZorvPage *Home = nullptr;
    std::unique_ptr<TZorvPageWorker> Worker;
    std::unique_ptr<TZorvCacheManager> Cache;
    TExportPictureSetting Setting;
    QString Outcome;
    int Written = 0;
};

} // namespace

TEST_F(ExportJob, SerialsAtTheTopHaveNoLeadingZerosInAModuleTheyHaveTheModulesWidth)
{
    QList<TZorvAbstractNode *> top;
    for (int i = 1; i <= 10; ++i)
        top << Page(Doc->MainModule(), QStringLiteral("t%1").arg(i));
    TZorvModule *m = Doc->AddModule(Doc->MainModule(), QStringLiteral("M"));
    for (int i = 1; i <= 12; ++i)
        Page(m, QStringLiteral("m%1").arg(i));
    // The list mixes ten single pages with a module, and the job takes the module's twelve pages
    // from the module itself. Home is not passed, which makes 10 + 12 = 22 files. Top-level
    // serials run 1 to 10 unpadded, while the module's run 01 to 12.
    Run(top + QList<TZorvAbstractNode *>{m});
    EXPECT_EQ(Outcome, "ok");
    const QStringList files = Files();
    EXPECT_EQ(files.size(), 22);
    EXPECT_TRUE(files.contains("1-t1.png"));
    EXPECT_TRUE(files.contains("10-t10.png"));
    EXPECT_TRUE(files.contains("M/01-m1.png"));
    EXPECT_TRUE(files.contains("M/12-m12.png"));
    EXPECT_EQ(Worker->CurrentPage(), Home); // the page open before comes back
    const QImage img(QDir(Out).filePath("1-t1.png"));
    EXPECT_EQ(img.size(), QSize(20, 10));
}

TEST_F(ExportJob, AParentPageGetsZeroInAFolderOfItsName)
{
    TZorvPage *parent = Page(Doc->MainModule(), QStringLiteral("Parent"));
    Page(parent, QStringLiteral("c1"));
    Page(parent, QStringLiteral("c2"));
    // With child pages included, the parent takes serial 0 and its children count from 1. The
    // serials have two digits although there are only three pages.
    Setting.IncludeChildPage = true;
    Run({parent});
    EXPECT_EQ(Outcome, "ok");
    EXPECT_EQ(Files(), (QStringList{"Parent/00-Parent.png", "Parent/01-c1.png", "Parent/02-c2.png"}));
}

TEST_F(ExportJob, AWholeProjectLandsInTheRootModulesFolderAndTitlesBecomeSafeNames)
{
    Page(Doc->MainModule(), QStringLiteral("a/b"));
    Page(Doc->MainModule(), QStringLiteral(".."));
    Setting.AutoAddSerialNumber = false;
    Run({Doc->MainModule()});
    EXPECT_EQ(Outcome, "ok");
    const QString home = SafeExportFileTitle(Home->Title());
    // Home's title is not set by this test, so its file name is computed. The order follows
    // character codes: '_' (0x5F) comes before 'a' (0x61).
    EXPECT_EQ(Files(), (QStringList{"Proj/" + home + ".png", "Proj/_.png", "Proj/a_b.png"}));
}

TEST_F(ExportJob, ATakenNameGetsANumberUnlessOverwriting)
{
    TZorvPage *a = Page(Doc->MainModule(), QStringLiteral("P"));
    TZorvPage *b = Page(Doc->MainModule(), QStringLiteral("Q"));
    // The page is created as Q and then renamed, and the assertion below confirms that the
    // duplicate title was kept. Without it the two file names would not collide.
    b->SetTitle(QStringLiteral("P"));
    ASSERT_EQ(b->Title(), "P");
    Setting.AutoAddSerialNumber = false;
    Run({a, b});
    EXPECT_EQ(Files(), (QStringList{"P(1).png", "P.png"}));
    // With overwriting on, the second run replaces P.png instead of adding a P(2).png, so the file
    // list stays the same.
    Setting.OverrideSave = true;
    Run({a});
    EXPECT_EQ(Files(), (QStringList{"P(1).png", "P.png"}));
}

TEST_F(ExportJob, AnUnreplaceableTargetStopsWithTheOccupiedMessage)
{
    TZorvPage *a = Page(Doc->MainModule(), QStringLiteral("A"));
    TZorvPage *b = Page(Doc->MainModule(), QStringLiteral("B"));
    // A folder that is not empty takes the name A.png, so no file can replace it. Overwriting is
    // on because the job would otherwise move on to a numbered name.
    ASSERT_TRUE(QDir().mkpath(QDir(Out).filePath("A.png/inside")));
    Setting.AutoAddSerialNumber = false;
    Setting.OverrideSave = true;
    Run({a, b});
    EXPECT_EQ(Outcome, "fail: " + FormatMsg(msgFileIsBeingUsed, {QDir(Out).filePath("A.png")}));
    // The first failure ends the job, so page B is never written.
    EXPECT_FALSE(QFileInfo::exists(QDir(Out).filePath("B.png")));
    EXPECT_EQ(Worker->CurrentPage(), Home);
    EXPECT_EQ(ZorvAppStatusManager()->AppStatus(), TZorvAppStatus::asNormal);
}

TEST_F(ExportJob, ATargetFolderThatCannotBeMadeFailsWithAMessage)
{
    TZorvPage *a = Page(Doc->MainModule(), QStringLiteral("A"));
    // A plain file stands where the target path needs a folder, so "file/sub" cannot be created.
    QFile blocker(Dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Setting.FilePath = Dir.filePath("file/sub");
    Run({a});
    EXPECT_EQ(Outcome, "fail: " + MessageTable[msgAssetExportErrorByFileCreate]);
}

TEST_F(ExportJob, StopOnThePromptStopsAtTheNextPage)
{
    QList<TZorvAbstractNode *> pages;
    for (int i = 1; i <= 5; ++i)
        pages << Page(Doc->MainModule(), QStringLiteral("p%1").arg(i));
    QWidget owner;
    owner.resize(600, 400);
    owner.show();
    QString shownTitle;
    bool promptGone = false;
    Run(pages, [&](TExportPicture &job) {
        job.FShowPrompt = true;
        job.FPromptOwner = &owner;
        // Served whenever the job lets events through: the user presses Stop during the second page.
        auto *clicker = new QTimer(&owner);
        // A zero interval makes the timer fire whenever events are processed, so the click can
        // happen while Start is still running.
        clicker->setInterval(0);
        QObject::connect(clicker, &QTimer::timeout, [&job, &shownTitle, clicker] {
            // The click waits for index 2 and an existing prompt. The page in progress is still
            // finished, so two of the five files are written and Written is 2.
            if (job.CurrentExportIndex() == 2 && job.PromptAlert()) {
                shownTitle = job.PromptAlert()->InfoTitle()->text();
                QTest::mouseClick(job.PromptAlert()->StopButton(), Qt::LeftButton);
                clicker->stop();
            }
        });
        clicker->start();
        job.FAfterProc = [&job, &promptGone] { promptGone = job.PromptAlert() == nullptr; };
    });
    EXPECT_EQ(Outcome, ""); // neither done nor failed
    EXPECT_EQ(Files(), (QStringList{"1-p1.png", "2-p2.png"}));
    EXPECT_EQ(Written, 2);
    EXPECT_FALSE(shownTitle.isEmpty());
    EXPECT_EQ(ZorvAppStatusManager()->AppStatus(), TZorvAppStatus::asNormal);
    EXPECT_EQ(Worker->CurrentPage(), Home);
}

TEST_F(ExportJob, AnEmptyListShowsNothing)
{
    QWidget owner;
    bool before = false;
    // Even with a prompt requested, an empty list ends before FBeforeProc, reports neither success
    // nor failure and does not create the output folder.
    Run({}, [&](TExportPicture &job) {
        job.FShowPrompt = true;
        job.FPromptOwner = &owner;
        job.FBeforeProc = [&] { before = true; };
    });
    EXPECT_FALSE(before);
    EXPECT_EQ(Outcome, "");
    EXPECT_FALSE(QFileInfo::exists(Out));
}

TEST_F(ExportJob, ALongPhonePageIsExportedAtALowerScaleAndJpegIsOpaque)
{
    TZorvPage *tall = Page(Doc->MainModule(), QStringLiteral("Tall"));
    tall->PageDocument()->SetPageSize(QSize(400, 8000));
    Setting.Scale = 2;
    Setting.AutoAddSerialNumber = false;
    Setting.Transprant = true;
    Setting.FileExtension = QStringLiteral(".jpg");
    Setting.Quality = 80;
    Run({tall});
    EXPECT_EQ(Outcome, "ok");
    const QImage img(QDir(Out).filePath("Tall.jpg"));
    // Scale 2 would give 800 x 16000. The job lowers the scale to 0.75 instead: 400 * 0.75 = 300
    // and 8000 * 0.75 = 6000, so the proportions are kept.
    EXPECT_EQ(img.size(), QSize(300, 6000));
    EXPECT_FALSE(img.hasAlphaChannel());
    // JPEG is lossy, so the pixel at the centre is compared with a limit near white instead of
    // exactly 255.
    EXPECT_GT(qGray(img.pixel(150, 3000)), 240); // white where the page was transparent
}
