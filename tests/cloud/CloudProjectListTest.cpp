// "My cloud projects" through the real dialog against the local service: the synced
// projects listed, a download asked for and opened, a delete asked for and done, the
// clear error of a reply that is no list, and titles that try to leave the chosen folder.
#include "CloudEngineFixture.h"

#include <cloud/personal/FormCloudProjectList.h>
#include <cloud/publish/FormReleaseAlert.h>
#include <cloud/publish/FormSetPassword.h>
#include <cloud/publish/FormShareOptions.h>
#include <controls/UFileDialogs.h>
#include <document/UZorvBackup.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvProjectManager.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UZorvDataDirs.h>

#include <QDir>
#include <QLabel>
#include <QToolButton>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

using namespace cloudtest;

namespace {

// Drives the engine's cloud list. The save dialog is replaced by an answer in Chosen(), and files
// the engine wants opened are noted in Opened instead of being opened. A test uploads its projects
// first, then does all its work on the dialog inside the action it gives to ShowList.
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

    // Lies two levels below the temporary folder on purpose: a title with "../../" that got
    // through would land in FChosen itself, where a test can look for it. The folder is not
    // created here; a test that expects a file in it calls mkpath first.
    QString Chosen() const { return QDir(FChosen.path()).filePath(QStringLiteral("chosen/folder")); }

    /** Shows the list and runs AAction once it shows its answer (rows or a message);
     *  returns when the list has closed. */
    void ShowList(const std::function<void(TFrm_CloudList &)> &AAction)
    {
        // ShowCloudProjectList does not return before the list has closed, so the action has to
        // run from a timer inside the list's own event loop. The locals captured by reference stay
        // alive for that whole time.
        bool ran = false;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
            TFrm_CloudList *list = Engine->CloudListForm();
            // No rows and no message means the reply is still on its way, so this tick is skipped.
            if (ran || !list || !list->isVisible() || (list->ProjectCount() == 0 && !list->Lab_Message->isVisible()))
                return;
            // Set before the action, which may itself process events while it waits, so that no
            // later tick starts it a second time.
            ran = true;
            AAction(*list);
            // A failed step leaves the list open: close it, or the test would wait forever.
            if (::testing::Test::HasFatalFailure()) {
                // An ASSERT inside AAction leaves just that lambda, which is why the failure is
                // looked up here. A failed EXPECT does not count as fatal, so the action still has
                // to close the list by itself.
                list->SetIsRuning(false);
                list->done(mrCancel);
            }
        });
        timer.start();
        Engine->ShowCloudProjectList();
        // Stays false when the list closed, or was not shown at all, before it had an answer; the
        // checks inside the action would otherwise be skipped unnoticed.
        EXPECT_TRUE(ran);
        EXPECT_EQ(Engine->CloudListForm(), nullptr);
    }

    // Rows are looked up by name because the tests do not rely on the order in which the service
    // lists projects. Gives -1 when the name is missing.
    static int RowOf(const TFrm_CloudList &AList, const QString &AName)
    {
        for (int i = 0; i < AList.ProjectCount(); ++i)
            if (AList.Project(i).Name == AName)
                return i;
        return -1;
    }

    // Asks the service itself, not the dialog. The optional keeps "no answer yet" apart from "no";
    // a request error or a timeout reads as not there.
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
    // Differs from Shop in page one, so the comparison at the end shows that the right project was
    // fetched.
    const TEntryList garden = With(Base, "ZBX/p1.xml", "garden one");
    Upload(garden);
    const QString file = QDir(Chosen()).filePath(QStringLiteral("Garden.zv"));
    QStringList names;
    // Used up in order: No for the download by button, Yes for the one by Return.
    Boxes.Answers = {arNo, arYes}; // "Downloaded. Open it now?" twice
    ShowList([&](TFrm_CloudList &AList) {
        for (int i = 0; i < AList.ProjectCount(); ++i) {
            names << AList.Project(i).Name;
            EXPECT_TRUE(AList.Project(i).LatestVersionTime.isValid()) << "last updated";
        }
        const int row = RowOf(AList, QStringLiteral("Garden"));
        ASSERT_GE(row, 0);
        // Not opened now: the file is there and the list stays.
        QTest::mouseClick(AList.DownloadButton(row), Qt::LeftButton);
        // The question comes when the download is done, so its text marks the moment from which
        // the file can be checked.
        ASSERT_TRUE(zvtest::WaitFor([&] { return Boxes.Texts.size() == 1; }));
        EXPECT_TRUE(AList.isVisible());
        EXPECT_FALSE(AList.IsRuning());
        EXPECT_TRUE(QFile::exists(file));
        // Without this the file found at the end could be left over from the first download and
        // would prove nothing about Return.
        QFile::remove(file);
        // Return on the selected row downloads it too; opening it closes the list.
        AList.List->setCurrentRow(row);
        QTest::keyClick(AList.List, Qt::Key_Return);
    });
    // Sorted because the order of the rows is not under test.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Garden", "Shop"}));
    EXPECT_EQ(Proposed, (QStringList{"Garden.zv", "Garden.zv"}));
    EXPECT_EQ(Boxes.Texts, (QStringList(2, MessageTable[msgCloudProjectIsDownloaded])));
    EXPECT_EQ(Opened, QStringList{file});
    EXPECT_EQ(ReadContainer(ReadFile(file)), garden);
    // Upload bypasses the engine, so this record entry can come from the download alone.
    EXPECT_GE(Engine->Record().IndexOf(QStringLiteral("Garden")), 0);
    // What the file's next sync derives from: the index of what was written.
    EXPECT_EQ(Engine->Bases().Based(file, QStringLiteral("Garden")), CloudSync::GetProjectIndex(file, {}));
    EXPECT_EQ(Engine->CurrentProjectSyncState(), SyFinish);
}

TEST_F(CloudProjectList, ADownloadsSaveDialogStartsInDocumentsThenWhereTheLastProjectWent)
{
    ASSERT_TRUE(QDir().mkpath(Chosen()));
    Editor.Name = QStringLiteral("Shop");
    Upload(Base);
    // The platform's dialog, answered by the test: the first download goes to the chosen
    // folder, the second is cancelled.
    Engine->AskSaveFileName = nullptr;
    // Equals the chosen folder plus the name proposed for "Shop", so it can also serve as the
    // expected start of the second dialog.
    const QString answer = QDir(Chosen()).filePath(QStringLiteral("Shop.zv"));
    QList<TFileDialogRequest> requests;
    // Puts the former runner back on every way out, a failed ASSERT included. The new runner
    // refers to requests and answer; being declared after them, the guard is destroyed first and
    // the runner is gone before they are.
    struct TRunnerScope
    {
        TFileDialogRunner Old;
        ~TRunnerScope()
        {
            SetFileDialogRunner(std::move(Old));
            ForgetFileDialogFolders();
        }
    } scope{SetFileDialogRunner([&](QWidget *, const TFileDialogRequest &ARequest) {
        requests << ARequest;
        // An empty list stands for a cancelled dialog. The request is appended first, so the size
        // is 1 for the first one.
        return requests.size() == 1 ? QStringList{answer} : QStringList();
    })};
    // Drops folders remembered from earlier tests; otherwise the first dialog could start in one
    // of those instead of the documents folder.
    ForgetFileDialogFolders();
    Boxes.Answers = {arNo}; // "Downloaded. Open it now?"
    ShowList([&](TFrm_CloudList &AList) {
        QTest::mouseClick(AList.DownloadButton(0), Qt::LeftButton);
        ASSERT_TRUE(zvtest::WaitFor([&] { return Boxes.Texts.size() == 1; }));
        // The cancelled dialog is over by the time the click returns, so the list can be closed
        // right away without waiting.
        QTest::mouseClick(AList.DownloadButton(0), Qt::LeftButton);
        QTest::mouseClick(AList.Btn_Close, Qt::LeftButton);
    });
    ASSERT_EQ(requests.size(), 2);
    // The documents folder may be missing on a bare machine; the expected start is then the home
    // folder.
    const QString documents = QFileInfo(GetDocumentsDir()).isDir() ? GetDocumentsDir() : QDir::homePath();
    EXPECT_EQ(requests[0].Kind, TFileDialogRequest::fdSave);
    EXPECT_EQ(requests[0].Start, QDir(documents).filePath(QStringLiteral("Shop.zv")));
    // A bare file name would resolve against the working directory, so that case is ruled out
    // separately.
    EXPECT_NE(QFileInfo(requests[0].Start).absolutePath(), QDir::currentPath());
    // The second dialog opens in the folder of the first answer, with the proposed name already
    // filled in.
    EXPECT_EQ(requests[1].Start, answer);
    EXPECT_TRUE(QFile::exists(answer));
    // The only finished download was answered with No.
    EXPECT_TRUE(Opened.isEmpty());
}

TEST_F(CloudProjectList, ClosingTheListOpensNothingACancelledSaveDownloadsNothingAndASecondListIsRefused)
{
    Editor.Name = QStringLiteral("Shop");
    Upload(Base);
    // An empty file name is how a cancelled save dialog reports itself to the engine.
    Engine->AskSaveFileName = [this](QWidget *, const QString &AProposed) {
        Proposed << AProposed;
        return QString();
    };
    ShowList([&](TFrm_CloudList &AList) {
        // Has to return at once: a second list would block here, inside the action of the first.
        Engine->ShowCloudProjectList(); // refused while the list shows
        EXPECT_EQ(Engine->CloudListForm(), &AList);
        QTest::mouseClick(AList.DownloadButton(0), Qt::LeftButton);
        // Checked straight after the click, with no wait: a cancelled dialog must not even start a
        // download.
        EXPECT_FALSE(AList.IsRuning());
        QTest::mouseClick(AList.Btn_Close, Qt::LeftButton);
    });
    // One entry, so the refused second list asked for nothing.
    EXPECT_EQ(Proposed, QStringList{"Shop.zv"});
    EXPECT_TRUE(Opened.isEmpty());
    EXPECT_TRUE(Boxes.Texts.isEmpty());
}

TEST_F(CloudProjectList, DeleteAsksForTheWordAndRemovesTheProjectFromTheCloud)
{
    Editor.Name = QStringLiteral("Shop");
    Upload(Base);
    ASSERT_TRUE(ExistsInCloud(QStringLiteral("Shop")));
    // Upload leaves the engine's record alone, so the entry is made by hand. Its absence at the
    // end then shows that the delete cleaned the local record as well as the cloud.
    Engine->Record().Ensure(QStringLiteral("Shop"));
    // The Delete key gets the wrong word, the row's button the right one.
    Boxes.Inputs = {QStringLiteral("remove"), QStringLiteral("delete")};
    Boxes.Fallback = arOk;
    ShowList([&](TFrm_CloudList &AList) {
        ASSERT_EQ(AList.ProjectCount(), 1);
        // Any other word deletes nothing.
        QTest::keyClick(AList.List, Qt::Key_Delete);
        // The question has been asked and answered by the time the key click returns, so nothing
        // needs to be awaited before the checks.
        EXPECT_EQ(Boxes.Texts, QStringList{MessageTable[msgCloudRemoveCloudProjectTips]});
        EXPECT_TRUE(ExistsInCloud(QStringLiteral("Shop")));
        EXPECT_EQ(AList.ProjectCount(), 1);
        QTest::mouseClick(AList.DeleteButton(0), Qt::LeftButton);
        // The row goes when the service has answered, so this needs a wait, unlike the wrong word
        // above.
        ASSERT_TRUE(zvtest::WaitFor([&] { return AList.ProjectCount() == 0; }));
        EXPECT_TRUE(AList.Lab_Message->isVisible());
        EXPECT_EQ(AList.Lab_Message->text(), MessageTable[msgCloudNoProjects]);
        QTest::mouseClick(AList.Btn_Close, Qt::LeftButton);
    });
    EXPECT_FALSE(ExistsInCloud(QStringLiteral("Shop")));
    // IndexOf gives a negative number for a title without an entry.
    EXPECT_LT(Engine->Record().IndexOf(QStringLiteral("Shop")), 0);
}

TEST_F(CloudProjectList, AReplyThatIsNoProjectListShowsTheClearErrorAndAClickAsksAgain)
{
    Editor.Name = QStringLiteral("Shop");
    Upload(Base);
    const QString real = TURLHelper::ApiBase;
    // In order: a reply that is not JSON, projects as an object instead of an array, an entry
    // without its ID, an entry that is a number, and a proper refusal with code 7. The first four
    // share one message; the refusal shows its code.
    const struct {
        const char *Route;
        const char *Reply;
        QString Shown;
    } cases[] = {
        {"/test/text", "<html>busy</html>", MessageTable[msgCloudGetProjectListError]},
        {"/test/text", R"({"code":0,"projects":{"ID":"x"}})", MessageTable[msgCloudGetProjectListError]},
        {"/test/text", R"({"code":0,"projects":[{"Title":"without its ID"}]})", MessageTable[msgCloudGetProjectListError]},
        {"/test/text", R"({"code":0,"projects":[5]})", MessageTable[msgCloudGetProjectListError]},
        // The service's own words are English only: the user reads the code in a sentence of
        // the interface's language.
        {"/test/reply", "code=7", FormatMsg(msgServiceRefusedRequest, {QStringLiteral("7")})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Reply);
        // The base carries the canned answer; the list's own path rides in a spare parameter.
        const QString query = QLatin1String(c.Route) == QLatin1String("/test/text")
                                  ? QStringLiteral("?body=%1&to=").arg(QLatin1String(c.Reply))
                                  : QStringLiteral("?%1&message=Try later&to=").arg(QLatin1String(c.Reply));
        // The client appends its path to this base, which ends in "&to=". The path thus becomes
        // the value of that parameter, and the test route still answers with the reply given
        // before it.
        TURLHelper::ApiBase = Service->Api(QLatin1String(c.Route)) + query;
        ShowList([&](TFrm_CloudList &AList) {
            EXPECT_FALSE(AList.List->isVisible());
            EXPECT_EQ(AList.Lab_Message->text(), c.Shown);
            // Put back before the click, so that the retry reaches the real service and finds the
            // one uploaded project.
            TURLHelper::ApiBase = real;
            QTest::mouseClick(AList.Lab_Message, Qt::LeftButton);
            ASSERT_TRUE(zvtest::WaitFor([&] { return AList.ProjectCount() == 1; }));
            EXPECT_TRUE(AList.List->isVisible());
            EXPECT_FALSE(AList.Lab_Message->isVisible());
            QTest::mouseClick(AList.Btn_Close, Qt::LeftButton);
        });
    }
    // The errors show in the list's own message label, without a box on top.
    EXPECT_TRUE(Boxes.Texts.isEmpty());
}

TEST_F(CloudProjectList, AHostileTitleNeverWritesOutsideTheChosenFolder)
{
    ASSERT_TRUE(QDir().mkpath(Chosen()));
    // From chosen/folder this title would lead to escaped.zv in the temporary folder two levels
    // up, the place looked at below.
    Editor.Name = QStringLiteral("../../escaped");
    Upload(Base);
    Boxes.Answers = {arYes};
    ShowList([&](TFrm_CloudList &AList) {
        ASSERT_EQ(AList.ProjectCount(), 1);
        QTest::mouseClick(AList.DownloadButton(0), Qt::LeftButton);
    });
    // Has to be fatal, as the lines below read the first entry.
    ASSERT_EQ(Opened.size(), 1);
    EXPECT_EQ(QFileInfo(Opened.first()).absolutePath(), QDir(Chosen()).absolutePath());
    // The folder holds one file and it is the opened one. The exact replacement name is left open.
    EXPECT_EQ(QDir(Chosen()).entryList(QDir::Files), QStringList{QFileInfo(Opened.first()).fileName()});
    EXPECT_FALSE(QFile::exists(QDir(Chosen()).filePath(QStringLiteral("../../escaped.zv"))));

    // Every such title is proposed as a plain name in the dialog's folder.
    for (const QString &title :
         {QStringLiteral("../x"), QStringLiteral("/etc/passwd"), QStringLiteral("a\\..\\..\\b"), QStringLiteral(".."),
          QStringLiteral("C:evil"), QStringLiteral(" .hidden. "), QStringLiteral("tab\there"), QString()}) {
        SCOPED_TRACE(title.toStdString());
        // Goes through the same fake dialog but without a download. That dialog joins the name
        // with QDir::filePath, which returns an absolute path unchanged, so an uncleaned
        // "/etc/passwd" would show up outside the chosen folder here.
        const QString file = Engine->SelectSaveFile(title);
        EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(Chosen()).absolutePath());
        EXPECT_TRUE(file.endsWith(QLatin1String(".zv")));
        // A leading dot would hide the file on Unix systems; "..", "../x" and " .hidden. " put
        // this to the test.
        EXPECT_FALSE(QFileInfo(file).fileName().startsWith(QLatin1Char('.')));
    }
    // The cleaning must leave an ordinary title as it is.
    EXPECT_EQ(Engine->SelectSaveFile(QStringLiteral("Shop")), QDir(Chosen()).filePath(QStringLiteral("Shop.zv")));
}

namespace {

/** A left press and release on the list's rows at the given event time, as the
 *  platform sends them. */
void ClickAt(QWidget *AViewport, const QPoint &AAt, quint64 ATime)
{
    // The events are built by hand so that they carry ATime: the gap between two clicks is then
    // exact, however long the test really takes.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, AAt, AViewport->mapToGlobal(AAt), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        e.setTimestamp(ATime);
        QApplication::sendEvent(AViewport, &e);
    }
}

// Sent straight to the widget with no button held, so the hover does not depend on where the real
// pointer is.
void MoveTo(QWidget *AWidget, const QPoint &AAt)
{
    QMouseEvent e(QEvent::MouseMove, AAt, AWidget->mapToGlobal(AAt), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(AWidget, &e);
}

} // namespace

TEST_F(CloudProjectList, TheHoveredRowCarriesItsCellsToTheHeadersColumnsAndOnlyReleasesInTheWindowDownload)
{
    for (const char *name : {"Alder", "Birch", "Cedar"}) {
        Editor.Name = QLatin1String(name);
        Upload(Base);
    }
    Engine->AskSaveFileName = [this](QWidget *, const QString &AProposed) {
        Proposed << AProposed;
        return QString(); // cancelled: a download is only asked for
    };
    ShowList([&](TFrm_CloudList &AList) {
        ASSERT_EQ(AList.ProjectCount(), 3);
        // A list view gets its mouse events through its viewport, and visualItemRect is given in
        // the same coordinates.
        QWidget *viewport = AList.List->viewport();
        const QRect second = AList.List->visualItemRect(AList.Item(1));
        // The pointer over a row gives it the live cells with the actions; on a label of
        // those cells it still hovers and selects the rows beneath.
        MoveTo(viewport, second.center());
        ASSERT_EQ(AList.HoveredItem(), AList.Item(1));
        TFrmCloudProjectItemRender *frame = AList.RowFrame();
        EXPECT_TRUE(frame->isVisible());
        // The cells lie in a single frame that moves to the hovered row, so it has to line up with
        // that row's rectangle.
        EXPECT_EQ(frame->geometry().top(), second.top());
        EXPECT_EQ(frame->FLabName->text(), AList.Project(1).Name);
        EXPECT_TRUE(frame->Btn_Download->isVisible());
        EXPECT_TRUE(frame->Btn_Publish->isVisible());
        EXPECT_EQ(frame->Btn_Publish->text(), MessageTable[msgCloudRelease]);
        EXPECT_FALSE(frame->Btn_Copy->isEnabled()) << "not published: no address";
        QTest::mouseClick(frame->FLabType, Qt::LeftButton);
        EXPECT_EQ(AList.List->currentRow(), 1);
        zvtest::SaveShot(AList.grab(), QStringLiteral("cloud-list-hover.png"));
        const QRect third = AList.List->visualItemRect(AList.Item(2));
        // 30 pixels below the last row there is no item, so the hover ends and the frame has to
        // hide.
        MoveTo(viewport, QPoint(third.center().x(), third.bottom() + 30));
        EXPECT_EQ(AList.HoveredItem(), nullptr);
        EXPECT_FALSE(frame->isVisible());

        // Dragging a column edge of the header moves the cells of every row with it.
        QWidget *head = AList.Header->viewport();
        // The last pixel of the first section, close enough to the edge for the header to take the
        // press as a resize.
        const int edge = AList.Header->sectionPosition(1) - 1;
        // Taken before the drag: the present width plus the 60 pixels the pointer is about to
        // move.
        const int wide = AList.Header->sectionSize(0) + 60;
        QTest::mousePress(head, Qt::LeftButton, {}, QPoint(edge, 10));
        QTest::mouseMove(head, QPoint(edge + 60, 10));
        QTest::mouseRelease(head, Qt::LeftButton, {}, QPoint(edge + 60, 10));
        EXPECT_EQ(AList.Header->sectionSize(0), wide);
        MoveTo(viewport, third.center());
        // A cell keeps 5 pixels free on either side of its column. If the first column grew from
        // 200 to 260, the name would be 250 wide and the type would start at 265.
        EXPECT_EQ(frame->FLabName->width(), wide - 10);
        EXPECT_EQ(frame->FLabType->x(), wide + 5);

        // Two releases on a row 150 to 500 ms apart download it; 100 ms apart they do not.
        const struct {
            // Both limits are included: 149 and 501 fall just outside, 500 just inside.
            int Gap;
            bool Downloads;
        } gaps[] = {{100, false}, {300, true}, {149, false}, {500, true}, {501, false}};
        // An arbitrary start for the made-up event clock; just the differences matter.
        quint64 time = 100000;
        for (const auto &g : gaps) {
            SCOPED_TRACE(g.Gap);
            // The first pair is released at 105000 and 105100, the second at 110000 and 110300.
            // Even after the 500 ms pair, 4500 ms pass before the next one, so no release pairs up
            // with one of an earlier case.
            time += 5000; // long after the last: this release is the row's new one
            const qsizetype before = Proposed.size();
            ClickAt(viewport, third.center(), time);
            ClickAt(viewport, third.center(), time + g.Gap);
            // The difference counts this pair alone; a cancelled dialog still leaves its proposed
            // name behind.
            EXPECT_EQ(Proposed.size() - before, g.Downloads ? 1 : 0);
        }
        // The pairs 300 and 500 ms apart.
        EXPECT_EQ(Proposed.size(), 2);
        QTest::mouseClick(AList.Btn_Close, Qt::LeftButton);
    });
}

TEST_F(CloudProjectList, DeletingTheLastRowSelectsTheNewLastAndTheWordIsTakenWhateverItsCase)
{
    for (const char *name : {"Alder", "Birch", "Cedar"}) {
        Editor.Name = QLatin1String(name);
        Upload(Base);
    }
    Boxes.Inputs = {QStringLiteral("DeLeTe")};
    Boxes.Fallback = arOk;
    QString gone;
    ShowList([&](TFrm_CloudList &AList) {
        ASSERT_EQ(AList.ProjectCount(), 3);
        // Read before the delete, since the row is gone afterwards and the order of the names is
        // not assumed.
        gone = AList.Project(2).Name;
        QTest::mouseClick(AList.DeleteButton(2), Qt::LeftButton);
        ASSERT_TRUE(zvtest::WaitFor([&] { return AList.ProjectCount() == 2; }));
        // Row 2 was the last, so the selection has to fall back to row 1, and the hover with it.
        EXPECT_EQ(AList.List->currentRow(), 1);
        EXPECT_EQ(AList.HoveredItem(), AList.Item(1));
        QTest::mouseClick(AList.Btn_Close, Qt::LeftButton);
    });
    EXPECT_FALSE(ExistsInCloud(gone));
}

TEST_F(CloudProjectList, PublishingAnOldCloudCopyAsksFirstAndTheServiceAnswerShowsInTheRow)
{
    // The versions the list reads decide; the service's own copies read as "2.0".
    const struct {
        // Either version alone is enough to ask: 2.0 with 4.2 and 2.1 with 4.1 both do, and a page
        // version of 4.6 does not make up for 1.9. Just 2.1 together with 4.2 goes through.
        const char *Version, *PageVersion;
        bool Asks;
    } cases[] = {{"2.0", "4.2", true}, {"2.1", "4.1", true}, {"1.9", "4.6", true}, {"2.1", "4.2", false}};
    const QString real = TURLHelper::ApiBase;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Version) + " " + c.PageVersion);
        const QByteArray reply = QStringLiteral(R"({"code":0,"projects":[{"ID":"p1","Title":"Kiosk","Version":"%1",)"
                                                R"("PageVersion":"%2","Platform":"MtMobile"}]})")
                                     .arg(QLatin1String(c.Version), QLatin1String(c.PageVersion))
                                     .toUtf8();
        // Percent-encoded, so that the quotes and braces of the JSON travel as one query
        // parameter.
        TURLHelper::ApiBase = Service->Api(QStringLiteral("/test/text")) +
                              QStringLiteral("?body=%1&to=").arg(QString::fromLatin1(reply.toPercentEncoding()));
        int notices = 0;
        QList<std::pair<QString, bool>> asked;
        ShowList([&](TFrm_CloudList &AList) {
            // The list has loaded by now, so later requests may go to the real service again.
            TURLHelper::ApiBase = real;
            ASSERT_EQ(AList.ProjectCount(), 1);
            // Takes the place of the notice dialog: counts the question and answers with Cancel.
            AList.OldProjectNotice = [&] { return ++notices, int(mrCancel); };
            TFrm_CloudList::TPublishResult answer;
            // Takes the place of the publish request. Nothing is sent; the result callback is
            // kept, so the test decides when the service answers and can look at the row in
            // between.
            AList.OnPublish = [&](const QString &AID, bool AIsPublished, TFrm_CloudList::TPublishResult AResult,
                                  std::function<void()>, TZorvPlatform) {
                asked.append({AID, AIsPublished});
                answer = AResult;
            };
            // The buttons belong to the one live frame, so a row has to be hovered before they can
            // act for it.
            AList.HoverRow(0);
            QTest::mouseClick(AList.RowFrame()->Btn_Publish, Qt::LeftButton);
            EXPECT_EQ(notices, c.Asks ? 1 : 0);
            if (c.Asks) {
                // Cancelled: the row is as it was, the switch ready again.
                EXPECT_TRUE(asked.isEmpty());
                EXPECT_TRUE(AList.RowFrame()->Btn_Publish->isEnabled());
            } else {
                ASSERT_EQ(asked.size(), 1);
                // False is the state before the click: the project is not published yet.
                EXPECT_EQ(asked.first(), std::make_pair(QStringLiteral("p1"), false));
                EXPECT_FALSE(AList.RowFrame()->Btn_Publish->isEnabled()) << "waits for the service";
                // Plays the service's reply: view code, address, password and the new published
                // state.
                answer(QStringLiteral("ABCDEF"), QStringLiteral("http://share.test/p/1"), QStringLiteral("pw"), true);
                const TCloudProjectInfo p = AList.Project(0);
                EXPECT_TRUE(p.PublishedState);
                EXPECT_EQ(p.key, QStringLiteral("ABCDEF")) << "a phone project keeps its view code";
                EXPECT_EQ(AList.RowFrame()->Txt_URL->text(), QStringLiteral("http://share.test/p/1"));
                EXPECT_EQ(AList.RowFrame()->Lab_Password->text(), QStringLiteral("pw"));
                EXPECT_EQ(AList.RowFrame()->Btn_Publish->text(), MessageTable[msgCloudUnRelease]);
                EXPECT_TRUE(AList.RowFrame()->Btn_Copy->isEnabled());
                zvtest::SaveShot(AList.grab(), QStringLiteral("cloud-list-published.png"));
            }
            QTest::mouseClick(AList.Btn_Close, Qt::LeftButton);
        });
    }
    // The action has already done this if it ran; this covers a list that closed without running
    // it.
    TURLHelper::ApiBase = real;
}

TEST_F(CloudProjectList, TheSwitchPublishesAndUnpublishesThroughTheServiceAndDownloadAndOpenLeavesTheList)
{
    ASSERT_TRUE(QDir().mkpath(Chosen()));
    Upload(Base);
    // Asks the service for the list anew, so the checks do not rest on what the dialog believes.
    // An empty list and a request error both give a default entry.
    const auto listed = [&]() {
        std::optional<TCloudProjectInfo> found;
        CloudRequests::List(
            nullptr, [&](const QList<TCloudProjectInfo> &AProjects) { found = AProjects.value(0); },
            [&](const QString &) { found = TCloudProjectInfo(); });
        EXPECT_TRUE(zvtest::WaitFor([&] { return found.has_value(); }));
        return found.value_or(TCloudProjectInfo());
    };
    // One answer for each notice expected: Continue publishes the old copy as it is, OK on the
    // last click chooses to download and open. Unpublishing must not ask, and the list being empty
    // at the end shows that both answers were used.
    QList<int> answers{mrContinue, mrOk};
    // Publishing ends in the release alert, which the user closes.
    const QString password = LastSharePassword;
    int alerts = 0;
    QTimer closer;
    closer.setInterval(20);
    // The alert is a window of its own that the list does not hand out, so it is searched for
    // among the top-level widgets.
    QObject::connect(&closer, &QTimer::timeout, &closer, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *alert = qobject_cast<TFrm_ReleaseAlert *>(top); alert && alert->isVisible()) {
                ++alerts;
                QTest::mouseClick(alert->Btn_Close, Qt::LeftButton);
            }
    });
    closer.start();
    ShowList([&](TFrm_CloudList &AList) {
        ASSERT_EQ(AList.ProjectCount(), 1);
        AList.OldProjectNotice = [&] { return answers.takeFirst(); };
        AList.HoverRow(0);
        QTest::mouseClick(AList.RowFrame()->Btn_Publish, Qt::LeftButton);
        ASSERT_TRUE(zvtest::WaitFor([&] { return AList.Project(0).PublishedState; }));
        EXPECT_FALSE(AList.Project(0).URL.isEmpty());
        // Asked from the service as well, since the row alone could be showing a state that was
        // not stored.
        EXPECT_TRUE(listed().PublishedState);
        // The row's share password: its dialog over the list; the row shows what the service took.
        QTimer typing;
        typing.setInterval(20);
        // The click on Btn_Setting does not return before the password dialog has closed, so the
        // typing has to be set up beforehand and run from a timer.
        QObject::connect(&typing, &QTimer::timeout, &typing, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<TFormSetSharePassword *>(top); d && d->isVisible() && !d->IsRunning()) {
                    // Stopped first, so that later ticks do not type into the dialog again while
                    // it is still open.
                    typing.stop();
                    d->Edt_Password->clear();
                    QTest::keyClicks(d->Edt_Password, QStringLiteral("s3cret"));
                    QTest::mouseClick(d->Btn_Setting, Qt::LeftButton);
                }
        });
        typing.start();
        // The frame serves whichever row is hovered, so the row is hovered again before its
        // buttons or labels are used.
        AList.HoverRow(0);
        ASSERT_TRUE(AList.RowFrame()->Btn_Setting->isEnabled());
        QTest::mouseClick(AList.RowFrame()->Btn_Setting, Qt::LeftButton);
        // Needs no wait, as the dialog has been answered and closed within the click.
        EXPECT_EQ(AList.Project(0).Password, QStringLiteral("s3cret"));
        AList.HoverRow(0);
        EXPECT_EQ(AList.RowFrame()->Lab_Password->text(), QStringLiteral("s3cret"));
        EXPECT_EQ(listed().Password, QStringLiteral("s3cret"));
        AList.HoverRow(0);
        QTest::mouseClick(AList.RowFrame()->Btn_Publish, Qt::LeftButton); // no notice to unpublish
        ASSERT_TRUE(zvtest::WaitFor([&] { return !AList.Project(0).PublishedState; }));
        EXPECT_TRUE(AList.RowFrame()->Txt_URL->text().isEmpty());
        // The row has lost its address; this makes sure the service dropped the publication too.
        EXPECT_FALSE(listed().PublishedState);
        // "Download and open" downloads the project and opens it without asking.
        QTest::mouseClick(AList.RowFrame()->Btn_Publish, Qt::LeftButton);
    });
    closer.stop();
    // Setting the password in the dialog can change this global, so later tests get the earlier
    // value back.
    LastSharePassword = password;
    // Publishing raises the alert once; setting the password and unpublishing do not raise it.
    EXPECT_EQ(alerts, 1);
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_TRUE(Boxes.Texts.isEmpty());
    ASSERT_EQ(Opened.size(), 1);
    // The last click has to deliver the whole project, with its content unchanged by having been
    // published.
    EXPECT_EQ(ReadContainer(ReadFile(Opened.first())), Base);
}

TEST_F(CloudProjectList, WithoutProjectsTheListSaysSo)
{
    ShowList([&](TFrm_CloudList &AList) {
        EXPECT_EQ(AList.ProjectCount(), 0);
        EXPECT_TRUE(AList.Lab_Message->isVisible());
        EXPECT_FALSE(AList.List->isVisible());
        // The header goes along with the rows, as column titles over a bare message would make no
        // sense.
        EXPECT_FALSE(AList.Header->isVisible());
        EXPECT_EQ(AList.Lab_Message->text(), MessageTable[msgCloudNoProjects]);
        // Not a retry: a click asks nothing.
        QTest::mouseClick(AList.Lab_Message, Qt::LeftButton);
        // The test is for something that must not happen, so there is no condition to wait for;
        // the pause gives an unwanted request time to change the text.
        QTest::qWait(100);
        EXPECT_EQ(AList.Lab_Message->text(), MessageTable[msgCloudNoProjects]);
        QTest::mouseClick(AList.Btn_Close, Qt::LeftButton);
    });
}

TEST_F(CloudProjectList, ADownloadNeverReplacesAProjectOpenForEditingAndKeepsAProjectFileItReplaces)
{
    ASSERT_TRUE(QDir().mkpath(Chosen()));
    Editor.Name = QStringLiteral("Garden");
    Upload(Base);
    const QString file = QDir(Chosen()).filePath(QStringLiteral("Garden.zv"));
    // Backups left by other tests would upset the count of one further down.
    QDir(GetBackupDir()).removeRecursively();
    // A project of the same name is open for editing in this process.
    auto open = std::make_unique<TProjectManager>();
    QObject parent;
    ASSERT_TRUE(open->CreateNew(&parent, nullptr, TZorvProjectParams()));
    // Saved under the very path the download will propose, so that the two collide.
    open->SaveProjectToFile(file, sstNormal);
    // Kept now, because the manager is gone by the time the backup's name is checked.
    const QString openID = open->ID();
    const QByteArray before = ReadFile(file);
    ShowList([&](TFrm_CloudList &AList) {
        QTest::mouseClick(AList.DownloadButton(RowOf(AList, QStringLiteral("Garden"))), Qt::LeftButton);
        // Refused at once: nothing is fetched, the list stays.
        EXPECT_FALSE(AList.IsRuning());
        // The refusal leaves the list open, so it has to be closed here for ShowList to return.
        AList.done(mrCancel);
    });
    EXPECT_EQ(Boxes.Texts, QStringList{FormatMsg(msgProjectFileOpenNotReplaced, {QStringLiteral("Garden.zv")})});
    // Compared byte for byte: the refused download must not have touched the open project's file.
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_TRUE(Opened.isEmpty());

    // Closed, its file is replaced by the download and kept among its backups first.
    open.reset();
    Boxes.Texts.clear();
    Boxes.Answers = {arYes}; // "Downloaded. Open it now?"
    ShowList([&](TFrm_CloudList &AList) {
        QTest::mouseClick(AList.DownloadButton(RowOf(AList, QStringLiteral("Garden"))), Qt::LeftButton);
    });
    // Answering Yes also closes the list, which is why this action has no closing step.
    EXPECT_EQ(Opened, QStringList{file});
    EXPECT_EQ(ReadContainer(ReadFile(file)), Base);
    const QStringList kept = QDir(GetBackupDir()).entryList({QStringLiteral("*.zbxbak")}, QDir::Files);
    // Fatal, as the next line reads the first entry. One backup also means that the refused
    // attempt made none.
    ASSERT_EQ(kept.size(), 1);
    // The name starts with the ID of the replaced project in braces and a dash, so the kept file
    // is the old project and not the download.
    EXPECT_TRUE(kept[0].startsWith(QLatin1Char('{') + openID + QStringLiteral("}-"))) << kept[0].toStdString();
    QDir(GetBackupDir()).removeRecursively();
    ReleaseFactoryInstance();
}
