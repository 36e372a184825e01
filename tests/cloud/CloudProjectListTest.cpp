// "My cloud projects" through the real dialog against the local service: the synced
// projects listed, a download asked for and opened, a delete asked for and done, the
// clear error of a reply that is no list, and titles that try to leave the chosen folder.
#include "CloudEngineFixture.h"

#include <cloud/FormCloudProjectList.h>

#include <QDir>
#include <QLabel>
#include <QToolButton>
#include <QListWidget>

using namespace cloudtest;

namespace {

class CloudProjectList : public CloudSyncEngine
{
protected:
    void SetUp() override
    {
        CloudSyncEngine::SetUp();
        ASSERT_TRUE(FChosen.isValid());
        // The user takes what the save dialog proposes, in the folder it shows.
        Engine->AskSaveFileName = [this](QWidget *, const QString &AProposed) {
            Proposed << AProposed;
            return QDir(Chosen()).filePath(AProposed);
        };
        Engine->OnSyncProjectDownloadedProc = [this](const QString &AFile) { Opened << AFile; };
    }

    QString Chosen() const { return QDir(FChosen.path()).filePath(QStringLiteral("chosen/folder")); }

    /** Shows the list and runs AAction once it shows its answer (rows or a message);
     *  returns when the list has closed. */
    void ShowList(const std::function<void(TFrm_CloudList &)> &AAction)
    {
        bool ran = false;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
            TFrm_CloudList *list = Engine->CloudListForm();
            if (ran || !list || !list->isVisible() || (list->ProjectCount() == 0 && !list->Lab_Message->isVisible()))
                return;
            ran = true;
            AAction(*list);
            // A failed step leaves the list open: close it, or the test would wait forever.
            if (::testing::Test::HasFatalFailure()) {
                list->SetIsRuning(false);
                list->done(mrCancel);
            }
        });
        timer.start();
        Engine->ShowCloudProjectList();
        EXPECT_TRUE(ran);
        EXPECT_EQ(Engine->CloudListForm(), nullptr);
    }

    static int RowOf(const TFrm_CloudList &AList, const QString &AName)
    {
        for (int i = 0; i < AList.ProjectCount(); ++i)
            if (AList.Project(i).Name == AName)
                return i;
        return -1;
    }

    bool ExistsInCloud(const QString &ATitle)
    {
        std::optional<bool> exists;
        CloudRequests::Exists(
            nullptr, ATitle, [&](bool AExists) { exists = AExists; }, [&](const QString &) { exists = false; });
        EXPECT_TRUE(zvtest::WaitFor([&] { return exists.has_value(); }));
        return exists.value_or(false);
    }

    QStringList Proposed, Opened;

private:
    QTemporaryDir FChosen;
};

} // namespace

TEST_F(CloudProjectList, TheSyncedProjectsAreListedAndADownloadIsAskedForWrittenAndOpened)
{
    ASSERT_TRUE(QDir().mkpath(Chosen()));
    Editor.Name = QStringLiteral("Shop");
    Upload(Base);
    Editor.Name = QStringLiteral("Garden");
    const TEntryList garden = With(Base, "ZBX/p1.xml", "garden one");
    Upload(garden);
    const QString file = QDir(Chosen()).filePath(QStringLiteral("Garden.zv"));
    QStringList names;
    Boxes.Answers = {arNo, arYes}; // "Downloaded. Open it now?" twice
    ShowList([&](TFrm_CloudList &AList) {
        for (int i = 0; i < AList.ProjectCount(); ++i) {
            names << AList.Project(i).Name;
            EXPECT_FALSE(AList.Project(i).LastDate.isEmpty()) << "last updated";
        }
        const int row = RowOf(AList, QStringLiteral("Garden"));
        ASSERT_GE(row, 0);
        // Not opened now: the file is there and the list stays.
        QTest::mouseClick(AList.DownloadButton(row), Qt::LeftButton);
        ASSERT_TRUE(zvtest::WaitFor([&] { return Boxes.Texts.size() == 1; }));
        EXPECT_TRUE(AList.isVisible());
        EXPECT_FALSE(AList.IsRuning());
        EXPECT_TRUE(QFile::exists(file));
        QFile::remove(file);
        // Return on the selected row downloads it too; opening it closes the list.
        AList.List->setCurrentRow(row);
        QTest::keyClick(AList.List, Qt::Key_Return);
    });
    names.sort();
    EXPECT_EQ(names, (QStringList{"Garden", "Shop"}));
    EXPECT_EQ(Proposed, (QStringList{"Garden.zv", "Garden.zv"}));
    EXPECT_EQ(Boxes.Texts, (QStringList(2, MessageTable[msgCloudProjectIsDownloaded])));
    EXPECT_EQ(Opened, QStringList{file});
    EXPECT_EQ(ReadContainer(ReadFile(file)), garden);
    EXPECT_GE(Engine->Record().IndexOf(QStringLiteral("Garden")), 0);
    EXPECT_EQ(Engine->CurrentProjectSyncState(), SyFinish);
}

TEST_F(CloudProjectList, ClosingTheListOpensNothingACancelledSaveDownloadsNothingAndASecondListIsRefused)
{
    Editor.Name = QStringLiteral("Shop");
    Upload(Base);
    Engine->AskSaveFileName = [this](QWidget *, const QString &AProposed) {
        Proposed << AProposed;
        return QString();
    };
    ShowList([&](TFrm_CloudList &AList) {
        Engine->ShowCloudProjectList(); // refused while the list shows
        EXPECT_EQ(Engine->CloudListForm(), &AList);
        QTest::mouseClick(AList.DownloadButton(0), Qt::LeftButton);
        EXPECT_FALSE(AList.IsRuning());
        QTest::mouseClick(AList.Btn_Close, Qt::LeftButton);
    });
    EXPECT_EQ(Proposed, QStringList{"Shop.zv"});
    EXPECT_TRUE(Opened.isEmpty());
    EXPECT_TRUE(Boxes.Texts.isEmpty());
}

TEST_F(CloudProjectList, DeleteAsksForTheWordAndRemovesTheProjectFromTheCloud)
{
    Editor.Name = QStringLiteral("Shop");
    Upload(Base);
    ASSERT_TRUE(ExistsInCloud(QStringLiteral("Shop")));
    Engine->Record().Ensure(QStringLiteral("Shop"));
    Boxes.Inputs = {QStringLiteral("remove"), QStringLiteral("delete")};
    Boxes.Fallback = arOk;
    ShowList([&](TFrm_CloudList &AList) {
        ASSERT_EQ(AList.ProjectCount(), 1);
        // Any other word deletes nothing.
        QTest::keyClick(AList.List, Qt::Key_Delete);
        EXPECT_EQ(Boxes.Texts, QStringList{MessageTable[msgCloudRemoveCloudProjectTips]});
        EXPECT_TRUE(ExistsInCloud(QStringLiteral("Shop")));
        EXPECT_EQ(AList.ProjectCount(), 1);
        QTest::mouseClick(AList.DeleteButton(0), Qt::LeftButton);
        ASSERT_TRUE(zvtest::WaitFor([&] { return AList.ProjectCount() == 0; }));
        EXPECT_TRUE(AList.Lab_Message->isVisible());
        EXPECT_EQ(AList.Lab_Message->text(), MessageTable[msgCloudNoProjects]);
        QTest::mouseClick(AList.Btn_Close, Qt::LeftButton);
    });
    EXPECT_FALSE(ExistsInCloud(QStringLiteral("Shop")));
    EXPECT_LT(Engine->Record().IndexOf(QStringLiteral("Shop")), 0);
}

TEST_F(CloudProjectList, AReplyThatIsNoProjectListShowsTheClearErrorAndAClickAsksAgain)
{
    Editor.Name = QStringLiteral("Shop");
    Upload(Base);
    const QString real = TURLHelper::ApiBase;
    const struct {
        const char *Route;
        const char *Reply;
        QString Shown;
    } cases[] = {
        {"/test/text", "<html>busy</html>", MessageTable[msgCloudGetProjectListError]},
        {"/test/text", R"({"code":0,"projects":{"ID":"x"}})", MessageTable[msgCloudGetProjectListError]},
        {"/test/text", R"({"code":0,"projects":[{"Title":"without its ID"}]})", MessageTable[msgCloudGetProjectListError]},
        {"/test/text", R"({"code":0,"projects":[5]})", MessageTable[msgCloudGetProjectListError]},
        {"/test/reply", "code=7", QStringLiteral("Try later")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Reply);
        // The base carries the canned answer; the list's own path rides in a spare parameter.
        const QString query = QLatin1String(c.Route) == QLatin1String("/test/text")
                                  ? QStringLiteral("?body=%1&to=").arg(QLatin1String(c.Reply))
                                  : QStringLiteral("?%1&message=Try later&to=").arg(QLatin1String(c.Reply));
        TURLHelper::ApiBase = Service->Api(QLatin1String(c.Route)) + query;
        ShowList([&](TFrm_CloudList &AList) {
            EXPECT_FALSE(AList.List->isVisible());
            EXPECT_EQ(AList.Lab_Message->text(), c.Shown);
            TURLHelper::ApiBase = real;
            QTest::mouseClick(AList.Lab_Message, Qt::LeftButton);
            ASSERT_TRUE(zvtest::WaitFor([&] { return AList.ProjectCount() == 1; }));
            EXPECT_TRUE(AList.List->isVisible());
            EXPECT_FALSE(AList.Lab_Message->isVisible());
            QTest::mouseClick(AList.Btn_Close, Qt::LeftButton);
        });
    }
    EXPECT_TRUE(Boxes.Texts.isEmpty());
}

TEST_F(CloudProjectList, AHostileTitleNeverWritesOutsideTheChosenFolder)
{
    ASSERT_TRUE(QDir().mkpath(Chosen()));
    Editor.Name = QStringLiteral("../../escaped");
    Upload(Base);
    Boxes.Answers = {arYes};
    ShowList([&](TFrm_CloudList &AList) {
        ASSERT_EQ(AList.ProjectCount(), 1);
        QTest::mouseClick(AList.DownloadButton(0), Qt::LeftButton);
    });
    ASSERT_EQ(Opened.size(), 1);
    EXPECT_EQ(QFileInfo(Opened.first()).absolutePath(), QDir(Chosen()).absolutePath());
    EXPECT_EQ(QDir(Chosen()).entryList(QDir::Files), QStringList{QFileInfo(Opened.first()).fileName()});
    EXPECT_FALSE(QFile::exists(QDir(Chosen()).filePath(QStringLiteral("../../escaped.zv"))));

    // Every such title is proposed as a plain name in the dialog's folder.
    for (const QString &title :
         {QStringLiteral("../x"), QStringLiteral("/etc/passwd"), QStringLiteral("a\\..\\..\\b"), QStringLiteral(".."),
          QStringLiteral("C:evil"), QStringLiteral(" .hidden. "), QStringLiteral("tab\there"), QString()}) {
        SCOPED_TRACE(title.toStdString());
        const QString file = Engine->SelectSaveFile(title);
        EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(Chosen()).absolutePath());
        EXPECT_TRUE(file.endsWith(QLatin1String(".zv")));
        EXPECT_FALSE(QFileInfo(file).fileName().startsWith(QLatin1Char('.')));
    }
    EXPECT_EQ(Engine->SelectSaveFile(QStringLiteral("Shop")), QDir(Chosen()).filePath(QStringLiteral("Shop.zv")));
}
