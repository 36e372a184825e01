/*
 * Drives the sync engine against the local service, then the sync dialogs without an engine. An
 * engine test uploads the cloud's versions, writes a local project file and calls Execute, while a
 * script presses the dialog's buttons from inside the event loop. WaitIdle marks the end, after
 * which the file, the backup and reload counts, the message boxes and the sync state are checked.
 * The dialog tests set state and callbacks by hand, so a transfer there lasts until the test ends
 * it.
 */
#include "CloudEngineFixture.h"
#include "ZvLocalService.h"

#include <cloud/personal/FormSyncAlarmInfo.h>
#include <cloud/personal/FormSyncPrompts.h>
#include <cloud/personal/UCloudManager.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvaneOptions.h>

#include <ScopedLanguage.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace cloudtest;

// The local file differs from the cloud's newest version in p1 and p2, and no common version is
// recorded for it, so neither side can be taken as the newer one. The state is a conflict.
TEST_F(CloudSyncEngine, AConflictOffersBothAndDownloadBacksUpMergesAndReloadsOnFinish)
{
    Upload(Base);
    Upload(With(Base, "ZBX/p2.xml", "two, theirs"));
    const QString file = Project(With(Base, "ZBX/p1.xml", "one, mine"));
    int rowWidth = 0, buttonsWidth = 0;
    bool completed = false;
    // The download button has two roles: the first click starts the transfer, and once its text
    // has turned to Finish the second click ends the dialog and reloads the project.
    TDialogScript script(*Engine, [&](TFrmSyncAlarmInfo &AForm) {
        EXPECT_EQ(AForm.SyncState(), SyConflict);
        for (QPushButton *b : {AForm.Btn_Download, AForm.Btn_Upload, AForm.Btn_Cancel}) {
            EXPECT_TRUE(b->isVisible());
            buttonsWidth += b->width();
        }
        rowWidth = AForm.Lay_Buttons->width();
        Click(AForm.Btn_Download);
        ASSERT_TRUE(zvtest::WaitFor([&] { return AForm.Btn_Download->text() == MessageTable[msgFinish]; }));
        // Shows that the script got this far. A failed ASSERT above leaves only the lambda, not
        // the test.
        completed = true;
        EXPECT_EQ(Reloads, 0) << "the project was reloaded before Finish";
        Click(AForm.Btn_Download);
    });
    Engine->Execute(file, StNormal, true);
    ASSERT_TRUE(WaitIdle());
    // The row takes the width of the three buttons shown and 20 pixels more, so it follows the
    // buttons and is no fixed width.
    EXPECT_EQ(rowWidth, buttonsWidth + 20);
    EXPECT_TRUE(completed);
    EXPECT_EQ(Editor.Backups, 1);
    EXPECT_EQ(Reloads, 1);
    EXPECT_EQ(Engine->CurrentProjectSyncState(), SyFinish);
    // The cloud's pages arrived; the local page one went (kept in the backup).
    EXPECT_EQ(ReadContainer(ReadFile(file)),
              (TEntryList{{"ZBX/p1.xml", "page one"}, {"ZBX/p2.xml", "two, theirs"}, {"Main.zvk", "main"}}));
}

TEST_F(CloudSyncEngine, AFileChangedWhileTheDialogShowsIsNotMerged)
{
    Upload(Base);
    Upload(With(Base, "ZBX/p2.xml", "two, theirs"));
    const QString file = Project(Base);
    // Built before the sync starts, so that the file can be compared byte for byte with what the
    // other instance wrote.
    const QByteArray changed = MakeContainer(With(Base, "ZBX/p1.xml", "one, saved meanwhile"));
    TDialogScript script(*Engine, [&](TFrmSyncAlarmInfo &AForm) {
        EXPECT_EQ(AForm.SyncState(), SyPull);
        // Another instance saves the file while the question shows.
        ASSERT_TRUE(WriteFile(file, changed));
        Click(AForm.Btn_Download);
    });
    Engine->Execute(file, StNormal, true);
    ASSERT_TRUE(WaitIdle());
    // The merge would have replaced p2 and dropped the change in p1. Identical bytes show that the
    // engine noticed the change after the question and wrote nothing.
    EXPECT_EQ(ReadFile(file), changed);
    EXPECT_EQ(Reloads, 0);
    EXPECT_EQ(Editor.Backups, 0) << "a refused download keeps no backup";
    EXPECT_TRUE(Boxes.Texts.contains(MessageTable[msgCloudProjectChangedDuringSync]));
    EXPECT_TRUE(Engine->Bases().Based(file, Editor.Name).isEmpty()) << "nothing recorded as in step";
}

TEST_F(CloudSyncEngine, WithoutABackupNothingIsMerged)
{
    Upload(Base);
    Upload(With(Base, "ZBX/p2.xml", "two, theirs"));
    const QString file = Project(Base);
    const QByteArray before = ReadFile(file);
    // Makes the editor's backup fail. The backup comes before the merge, so the file must keep its
    // bytes and the project must not be reloaded.
    Editor.BackupWorks = false;
    // The script does not wait for Finish, which never comes when the backup fails.
    TDialogScript script(*Engine, [&](TFrmSyncAlarmInfo &AForm) { Click(AForm.Btn_Download); });
    Engine->Execute(file, StNormal, true);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(Reloads, 0);
    EXPECT_TRUE(Boxes.Texts.contains(MessageTable[msgCloudBackupBeforeDownloadError]));
}

// Nothing was uploaded under this name, so there is no cloud copy to compare with or to download,
// and the dialog offers the upload alone.
TEST_F(CloudSyncEngine, ANewCloudProjectAsksOnlyToContinueAndUploads)
{
    const QString file = Project(Base);
    QString message;
    TDialogScript script(*Engine, [&](TFrmSyncAlarmInfo &AForm) {
        message = AForm.Txt_SyncMsg->text();
        EXPECT_FALSE(AForm.Btn_Download->isVisible());
        QTest::keyClicks(AForm.Memo_Comment, QStringLiteral("first"));
        Click(AForm.Btn_Upload);
        ASSERT_TRUE(zvtest::WaitFor([&] { return AForm.Btn_Upload->text() == MessageTable[msgFinish]; }));
        Click(AForm.Btn_Upload);
    });
    Engine->Execute(file, StNormal, true);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(message, MessageTable[msgCloudAlarmBeforeUploadContinue]);
    EXPECT_EQ(Engine->CurrentProjectSyncState(), SyFinish);

    // In step now: the next sync says so and shows no dialog.
    TDialogScript none(*Engine, {});
    Engine->Execute(file, StNormal, true);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(none.Shown, 0);
    // value() gives an empty string when no box was shown, so the check fails in the ordinary way
    // and does not read outside the list.
    EXPECT_EQ(Boxes.Texts.value(Boxes.Texts.size() - 1), MessageTable[msgCloudProjectNoDiff]);
}

TEST_F(CloudSyncEngine, OpeningPullsNewerCloudDataAfterABackupWithoutDialog)
{
    Upload(Base);
    Upload(With(Base, "ZBX/p2.xml", "two, theirs"));
    const QString file = Project(Base);
    Engine->Record().Ensure(Editor.Name);
    // With this option off, newer cloud data is fetched at opening without a question. The backup
    // is still made, because the merge changes the file all the same.
    GetAppOption()->IsPromptySyncWithOpenProject = false;
    TDialogScript script(*Engine, {});
    Engine->Execute(file, StOpened, false);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(script.Shown, 0);
    EXPECT_EQ(Editor.Backups, 1);
    EXPECT_EQ(Reloads, 1);
    EXPECT_EQ(Engine->CurrentProjectSyncState(), SyFinish);
    EXPECT_EQ(ReadContainer(ReadFile(file)).first(), (QPair<QString, QByteArray>{"ZBX/p2.xml", "two, theirs"}));
}

// The download at opening asks nothing only while the window holds nothing of its own: a
// change made before the answer came shows the dialog; one made while the download ran stops
// it before the merge, with the reason, leaving the file, the backups and the window alone.
TEST_F(CloudSyncEngine, OpeningNeverDownloadsOverChangesTheWindowHoldsUnasked)
{
    for (const bool beforeTheAnswer : {true, false}) {
        SCOPED_TRACE(beforeTheAnswer ? "changed before the answer" : "changed during the download");
        // A cloud project of each case's own.
        Editor.Name = beforeTheAnswer ? QStringLiteral("Shop") : QStringLiteral("Stall");
        Upload(Base);
        Upload(With(Base, "ZBX/p2.xml", "two, theirs"));
        const QString file = Project(Base);
        const QByteArray before = ReadFile(file);
        Engine->Record().Ensure(Editor.Name);
        GetAppOption()->IsPromptySyncWithOpenProject = false;
        // Asked once when the answer comes, and again before the merge.
        int asked = 0;
        // In the first round the window counts as changed at every call. In the second the counter
        // decides: the first call gives 1 > 1, unchanged, so the download starts unasked; the next
        // gives 2 > 1, changed, and stops it before the merge.
        Editor.Modified = [&] { return beforeTheAnswer || ++asked > 1; };
        // Both rounds share one fixture, so the counts and texts of the first would be read as the
        // second's.
        Editor.Backups = 0;
        Reloads = 0;
        Boxes.Texts.clear();
        // Needed for the first round, where the dialog must show and is dismissed. In the second
        // no dialog may appear, which the Shown check below proves.
        TDialogScript script(*Engine, [](TFrmSyncAlarmInfo &AForm) { Click(AForm.Btn_Cancel); });
        Engine->Execute(file, StOpened, false);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(script.Shown > 0, beforeTheAnswer);
        EXPECT_EQ(Boxes.Texts, beforeTheAnswer ? QStringList() : QStringList{MessageTable[msgCloudProjectEditedDuringOpenSync]});
        EXPECT_EQ(ReadFile(file), before);
        EXPECT_EQ(Editor.Backups, 0);
        EXPECT_EQ(Reloads, 0);
        // The function refers to variables of this round and must not be called after they are
        // gone.
        Editor.Modified = {};
    }
}

TEST_F(CloudSyncEngine, OpeningWithOnlyLocalChangesDoesNothing)
{
    Upload(Base);
    // The file was in step with that version before it was changed here.
    const QString file = Project(Base);
    // Records the file's present content as the version both sides share. The change written next
    // is then known to be local only, which gives SyPush instead of a conflict.
    Engine->Bases().Set(file, Editor.Name, CloudSync::GetProjectIndex(file, {}));
    Project(With(Base, "ZBX/p1.xml", "one, mine"));
    const QByteArray before = ReadFile(file);
    TDialogScript script(*Engine, {});
    Engine->Execute(file, StOpened, false);
    // The state is the one sign that the comparison has run. No dialog and no box follows it, so
    // without this wait the checks below could pass before anything happened.
    ASSERT_TRUE(zvtest::WaitFor([&] { return Engine->CurrentProjectSyncState() == SyPush; }));
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(Engine->IsRunning());
    EXPECT_EQ(script.Shown, 0);
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_TRUE(Boxes.Texts.isEmpty());
}

/** Base with pages "ZBX/p1.xml" … up to APages. */
static TEntryList WithPages(int APages)
{
    // The main entry is no page: WithPages(200) holds 201 entries and still counts as 200 pages.
    TEntryList list{{"Main.zvk", "main"}};
    for (int i = 1; i <= APages; ++i)
        list.append({QStringLiteral("ZBX/p%1.xml").arg(i), QByteArray("page ") + QByteArray::number(i)});
    return list;
}

TEST_F(CloudSyncEngine, TwoHundredPagesUploadWithoutAskingOneMoreAsks)
{
    // The pages counted are those of the file that goes up, whatever the window shows:
    // the engine is never told the window's count.
    for (const int pages : {200, 201}) {
        SCOPED_TRACE(pages);
        // A name for each count makes both projects new to the cloud. Under one name the second
        // would be compared with the first one's upload.
        Editor.Name = QStringLiteral("Pages %1").arg(pages);
        const QString file = Project(WithPages(pages));
        Boxes.Texts.clear();
        TDialogScript script(*Engine, [&](TFrmSyncAlarmInfo &AForm) {
            Click(AForm.Btn_Upload);
            // Two ways out: the text turns to Finish after an upload, or the dialog goes away when
            // the question about the size is answered No. Finish may be clicked in the first case
            // only.
            EXPECT_TRUE(zvtest::WaitFor([&] { return AForm.Btn_Upload->text() == MessageTable[msgFinish] || !AForm.isVisible(); }));
            if (AForm.isVisible())
                Click(AForm.Btn_Upload);
        });
        Engine->Execute(file, StNormal, true);
        ASSERT_TRUE(WaitIdle());
        const bool asked = Boxes.Texts.contains(MessageTable[msgCloudProjectIsTooLarge]);
        // The limit itself is allowed: 200 > 200 is false and asks nothing, 201 > 200 asks.
        EXPECT_EQ(asked, pages > 200);
        // The question answered No uploads nothing.
        EXPECT_EQ(Engine->CurrentProjectSyncState(), pages > 200 ? SyPush : SyFinish);
    }
}

/** Bytes no compression shrinks, the same for a seed. */
static QByteArray Noise(qsizetype ASize, quint32 ASeed)
{
    // The buffer starts uninitialized, so each byte has to be written below. For 2003 bytes,
    // fillRange writes 500 words, which are 2000 bytes, and the loop writes the last three.
    QByteArray data(ASize, Qt::Uninitialized);
    // A fixed seed gives the same bytes on each run, which keeps the sizes measured from them
    // repeatable.
    QRandomGenerator random(ASeed);
    random.fillRange(reinterpret_cast<quint32 *>(data.data()), ASize / 4);
    for (qsizetype i = ASize / 4 * 4; i < ASize; ++i)
        data[i] = char(random.generate());
    return data;
}

TEST_F(CloudSyncEngine, APatchOfFiftyMebibytesUploadsWithoutAskingAndReportsItsBytesOneMoreAsks)
{
    // 50 * 1024 * 1024 bytes.
    constexpr qint64 Limit = 52428800;
    // Stays 256 KiB below the limit to leave room for the padding entry and the container's own
    // bytes. Noise is used because content that shrinks would leave the patch far below the limit.
    const QByteArray big = Noise(Limit - 256 * 1024, 1);
    // The patch copies the deflated entries as they are: the padding entry's size
    // moves the patch's size byte by byte. The pad found for one size starts the
    // search for the next (one byte more), so that one is made at the first go.
    qsizetype pad = 2000;
    qint64 size = 0;
    for (const qint64 wanted : {Limit, Limit + 1}) {
        SCOPED_TRACE(wanted);
        Editor.Name = QStringLiteral("Large %1").arg(wanted);
        QString file;
        if (size > 0)
            pad += wanted - size;
        // Builds the project, measures its patch and corrects the padding, four times at most. The
        // file.isEmpty() test forces the first pass, since size may still hold the result of the
        // round before.
        for (int attempt = 0; attempt < 4 && (file.isEmpty() || size != wanted); ++attempt) {
            // The correction below can be negative, and a padding of zero or less could not be
            // made.
            ASSERT_GT(pad, 0);
            file = Project({{"Main.zvk", "main"}, {"ZBX/big.bin", big}, {"ZBX/pad.bin", Noise(pad, 2)}});
            const QString patch =
                CloudSync::ExtractPatch(file, {QStringLiteral("Main.zvk"), QStringLiteral("ZBX/big.bin"),
                                               QStringLiteral("ZBX/pad.bin")});
            size = QFileInfo(patch).size();
            // ExtractPatch leaves its patch as a file of some 50 MiB, and only its size is wanted
            // here.
            QFile::remove(patch);
            // Adds the bytes still missing, or takes off those too many. A patch of 52168800 bytes
            // would be 260000 short, so a padding of 2000 would become 262000. At the wanted size
            // this adds 0 and the loop ends.
            pad += wanted - size;
        }
        ASSERT_EQ(size, wanted);
        Boxes.Texts.clear();
        QList<int> progress;
        TDialogScript script(*Engine, [&](TFrmSyncAlarmInfo &AForm) {
            // The form is the connection's context, so the connection ends with the form.
            QObject::connect(AForm.Pb_UploadOrDownload, &QProgressBar::valueChanged, &AForm,
                             [&](int AValue) { progress << AValue; });
            Click(AForm.Btn_Upload);
            // Sending this much takes time, so the wait is a minute. WaitIdle below gets longer
            // still, so that this wait runs out first and its failure is the one reported.
            EXPECT_TRUE(zvtest::WaitFor([&] { return AForm.Btn_Upload->text() == MessageTable[msgFinish] || !AForm.isVisible(); },
                            60000));
            if (AForm.isVisible())
                Click(AForm.Btn_Upload);
        });
        Engine->Execute(file, StNormal, true);
        ASSERT_TRUE(WaitIdle(90000));
        const bool asked = Boxes.Texts.contains(MessageTable[msgCloudProjectIsTooLarge]);
        EXPECT_EQ(asked, wanted > Limit);
        EXPECT_EQ(Engine->CurrentProjectSyncState(), wanted > Limit ? SyPush : SyFinish);
        // In the other round the question is answered No and nothing is sent, so there is no
        // progress to check.
        if (wanted == Limit) {
            // The bar follows the bytes sent, not just the start and the end.
            EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](int v) { return v > 10 && v < 100; }))
                << progress.size();
            EXPECT_EQ(progress.value(progress.size() - 1), 100);
        }
    }
}

/** A project's entries whose index names the project ID AID. */
static TEntryList ProjectWithID(const QString &AID, const QByteArray &APage)
{
    // The ID stands in the main entry, not in a page, so two projects can differ in their pages
    // and still be the same project, or the other way round.
    return {{"Main.zvk", QStringLiteral("<project name=\"Shop\" ID=\"%1\"/>").arg(AID).toUtf8()}, {"ZBX/p1.xml", APage}};
}

// One ID is written with braces and the other without. The one without is later read back from a
// file and compared as it stands.
static const QString OurID = QStringLiteral("{11111111-1111-4111-8111-111111111111}");
static const QString TheirID = QStringLiteral("22222222-2222-4222-8222-222222222222");

/** The dialog tells another project of the same name, offers renaming, the replacements
 *  AState allows and stopping, and none of them is marked or answers Return. */
static void ExpectOtherProjectChoices(TFrmSyncAlarmInfo &AForm, TSyncState AState)
{
    EXPECT_TRUE(AForm.IsOtherProject());
    EXPECT_EQ(AForm.SyncState(), AState);
    // Only the start is compared, because the message goes on after it. The name is fixed here, so
    // callers have to sync a project called Shop.
    EXPECT_TRUE(AForm.Txt_SyncMsg->text().startsWith(FormatMsg(msgCloudOtherProjectSameName, {QStringLiteral("Shop")})))
        << AForm.Txt_SyncMsg->text().toStdString();
    EXPECT_TRUE(AForm.Btn_Rename->isVisible());
    // SyPull leaves out the upload and SyPush the download, while a conflict shows both. Renaming
    // and stopping are there in each case.
    EXPECT_EQ(AForm.Btn_Download->isVisible(), AState != SyPush);
    EXPECT_EQ(AForm.Btn_Upload->isVisible(), AState != SyPull);
    EXPECT_EQ(AForm.Btn_Download->text(), MessageTable[msgCloudDownloadInItsPlace]);
    EXPECT_EQ(AForm.Btn_Upload->text(), MessageTable[msgCloudUploadInItsPlace]);
    EXPECT_EQ(AForm.Btn_Cancel->text(), MessageTable[msgCloudSyncStop]);
    // In a Qt dialog Return presses the default button, and an autoDefault button can become it by
    // taking the focus. Both properties must be off, or Return could replace a whole project.
    for (QPushButton *b : {AForm.Btn_Rename, AForm.Btn_Download, AForm.Btn_Upload, AForm.Btn_Cancel}) {
        EXPECT_FALSE(b->isDefault()) << b->objectName().toStdString();
        EXPECT_FALSE(b->autoDefault()) << b->objectName().toStdString();
        EXPECT_TRUE(b->styleSheet().isEmpty()) << b->objectName().toStdString();
        // These texts are longer than the usual ones, and a button narrower than its hint would
        // cut them off.
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->objectName().toStdString();
    }
    // Return chooses nothing: the dialog stays, nothing transferred.
    QTest::keyClick(&AForm, Qt::Key_Return);
    // Lets anything the key set off take effect before the dialog is found unchanged.
    QCoreApplication::processEvents();
    EXPECT_TRUE(AForm.isVisible());
    EXPECT_TRUE(AForm.Pb_UploadOrDownload->isHidden());
}

TEST_F(CloudSyncEngine, AnotherProjectOfTheSameNameIsNeverTakenForThisOnesCopy)
{
    // This project was in step with its cloud copy; then another machine uploaded another
    // project (another ID) under the same name.
    Upload(ProjectWithID(OurID, "our page"));
    const QString file = Project(ProjectWithID(OurID, "our page"));
    // With the shared version recorded, the local file counts as unchanged and the cloud as newer.
    // By state alone this is a plain SyPull, which an opening would download unasked; the
    // differing ID is what has to bring up the dialog.
    Engine->Bases().Set(file, Editor.Name, CloudSync::GetProjectIndex(file, {}));
    Upload(ProjectWithID(TheirID, "their page"));
    const QByteArray before = ReadFile(file);
    Engine->Record().Ensure(Editor.Name);
    // Opening downloads newer cloud data of this project unasked: never another project.
    GetAppOption()->IsPromptySyncWithOpenProject = false;
    for (const TSyncType type : {StOpened, StNormal}) {
        SCOPED_TRACE(int(type));
        TDialogScript script(*Engine, [&](TFrmSyncAlarmInfo &AForm) {
            ExpectOtherProjectChoices(AForm, SyPull);
            // Stopping must record nothing: the second round starts from the same files and
            // expects SyPull again.
            Click(AForm.Btn_Cancel);
        });
        Engine->Execute(file, type, false);
        ASSERT_TRUE(WaitIdle());
        EXPECT_GT(script.Shown, 0);
        EXPECT_EQ(ReadFile(file), before);
        EXPECT_EQ(Editor.Backups, 0);
        EXPECT_EQ(Reloads, 0);
    }
    // Chosen, the download takes the cloud's project after a backup of this file.
    TDialogScript script(*Engine, [&](TFrmSyncAlarmInfo &AForm) {
        Click(AForm.Btn_Download);
        ASSERT_TRUE(zvtest::WaitFor([&] { return AForm.Btn_Download->text() == MessageTable[msgFinish]; }));
        Click(AForm.Btn_Download);
    });
    Engine->Execute(file, StNormal, false);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Editor.Backups, 1);
    // The file now carries the other project's ID, so the download took over the whole project and
    // did not just add pages to ours.
    EXPECT_EQ(CloudSync::ProjectIDOfFile(file), TheirID);
}

// No shared version is recorded for this file, so the two projects meet as a conflict, and the
// dialog offers both replacements.
TEST_F(CloudSyncEngine, ANewProjectMeetingAnotherOfItsNameUploadsInItsPlaceOnlyWhenChosen)
{
    Upload(ProjectWithID(TheirID, "their page"));
    const QString file = Project(ProjectWithID(OurID, "our page"));
    const QByteArray before = ReadFile(file);
    {
        TDialogScript script(*Engine, [&](TFrmSyncAlarmInfo &AForm) {
            ExpectOtherProjectChoices(AForm, SyConflict);
            Click(AForm.Btn_Cancel);
        });
        Engine->Execute(file, StNormal, false);
        ASSERT_TRUE(WaitIdle());
        EXPECT_GT(script.Shown, 0);
        EXPECT_EQ(ReadFile(file), before);
    }
    // Upload in its place: the cloud's newest is this project (the other stays a revision).
    TDialogScript script(*Engine, [&](TFrmSyncAlarmInfo &AForm) {
        Click(AForm.Btn_Upload);
        ASSERT_TRUE(zvtest::WaitFor([&] { return AForm.Btn_Upload->text() == MessageTable[msgFinish]; }));
        Click(AForm.Btn_Upload);
    });
    Engine->Execute(file, StNormal, false);
    ASSERT_TRUE(WaitIdle());
    // An upload reads the project file and must not change it.
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(Engine->CurrentProjectSyncState(), SyFinish);
    // Leaves the next sync's message as the only one in the list compared below.
    Boxes.Texts.clear();
    Engine->Execute(file, StNormal, false);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Boxes.Texts, QStringList{MessageTable[msgCloudProjectNoDiff]}) << "in step with the cloud now";
}

TEST_F(CloudSyncEngine, RenamingAProjectThatMeetsAnotherOfItsNameUploadsItUnderTheNewName)
{
    Upload(ProjectWithID(TheirID, "their page"));
    const QString file = Project(ProjectWithID(OurID, "our page"));
    const QString renamed = FDir.filePath(QStringLiteral("Shop 2.zv"));
    int asked = 0;
    // Plays the editor's part in saving under another name: it copies the file, switches the
    // editor to the new name and returns the new path. The name has to change before the return,
    // because the sync that follows looks up the cloud project by it.
    Editor.SaveAsOther = [&] {
        ++asked;
        QFile::copy(file, renamed);
        Editor.Name = QStringLiteral("Shop 2");
        return renamed;
    };
    bool uploaded = false;
    // One step for each dialog: the first is dismissed by renaming, the second belongs to the new
    // name and uploads.
    TDialogSteps steps(*Engine, {[&](TFrmSyncAlarmInfo &AForm) { Click(AForm.Btn_Rename); },
                                 [&](TFrmSyncAlarmInfo &AForm) {
                                     // The new name is a project of its own in the cloud.
                                     EXPECT_FALSE(AForm.IsOtherProject());
                                     EXPECT_EQ(AForm.SyncState(), SyPush);
                                     Click(AForm.Btn_Upload);
                                     ASSERT_TRUE(zvtest::WaitFor(
                                         [&] { return AForm.Btn_Upload->text() == MessageTable[msgFinish]; }));
                                     uploaded = true;
                                     Click(AForm.Btn_Upload);
                                 }});
    Engine->Execute(file, StNormal, false);
    // The work spans two dialogs, and the flag is set in the second, so it is waited for before
    // the engine's idle state is trusted.
    ASSERT_TRUE(zvtest::WaitFor([&] { return uploaded; }));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(steps.Shown, 2);
    // The cloud's "Shop" is still the other project: a copy of it downloads as it was.
    Editor.Name = QStringLiteral("Shop");
    // A local file equal to what the other project uploaded serves as the probe: if the sync finds
    // no difference, the renaming and the upload left the cloud's copy as it was.
    const QString probe = Project(ProjectWithID(TheirID, "their page"));
    Boxes.Texts.clear();
    Engine->Execute(probe, StNormal, false);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Boxes.Texts, QStringList{MessageTable[msgCloudProjectNoDiff]});
}

TEST_F(CloudSyncEngine, AFailedPreSyncLeavesTheFileAndSays)
{
    const QString file = Project(Base);
    const QByteArray before = ReadFile(file);
    // Nothing listens at this port, so the first request already fails. The sync ends before there
    // is a dialog or a backup, and the message box is all the user sees.
    TURLHelper::ApiBase = QStringLiteral("http://127.0.0.1:%1/v3").arg(ClosedPort());
    Engine->Execute(file, StNormal, true);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_TRUE(Boxes.Texts.contains(MessageTable[msgCloudSyncErrorByDisconnect]));
}

TEST_F(CloudSyncEngine, PublishDuringASyncDoesNothing)
{
    const QString file = Project(Base);
    int publishes = 0;
    // Counts the calls in place of publishing, so a publish that got through would be seen at
    // once.
    Engine->DoPublish = [&](const QString &) { ++publishes; };
    TDialogScript script(*Engine, [&](TFrmSyncAlarmInfo &AForm) {
        // Called from inside the dialog, the moment at which a sync is surely under way.
        Engine->Publish(file, false); // refused: the dialog's sync runs
        Click(AForm.Btn_Cancel);
    });
    Engine->Execute(file, StNormal, true);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(script.Shown, 1);
    EXPECT_EQ(publishes, 0);
}

TEST_F(CloudSyncEngine, ClosingRunsTheClosingSyncAndThenThePendingAction)
{
    int quits = 0;
    // The procedure for a normal close does nothing here, so quits rises only when the engine
    // itself carries out the pending exit.
    Engine->CloseFlowManager.SetCloseNormalProc([](QObject *) {});
    Engine->CloseFlowManager.SetCloseExitProc([&] { ++quits; });
    GetAppOption()->IsPromptSyncWithClose = true;

    // In step: closing resets without a request.
    const QString file = Project(Base);
    Engine->Execute(file, StNormal, true); // no dialog, nothing to show but "up to date"
    TDialogScript upload(*Engine, [&](TFrmSyncAlarmInfo &AForm) {
        Click(AForm.Btn_Upload);
        ASSERT_TRUE(zvtest::WaitFor([&] { return AForm.Btn_Upload->text() == MessageTable[msgFinish]; }));
        Click(AForm.Btn_Upload);
    });
    // The dialog appears while this wait runs the event loop, so the script made after Execute is
    // still in time for it.
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(Engine->CurrentProjectSyncState(), SyFinish);
    Engine->Clear(false);
    EXPECT_FALSE(Engine->IsRunning());
    // Gives an exit that was wrongly put off the time to show itself before the count is read.
    QTest::qWait(50);
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(Engine->CurrentProjectSyncState(), SyNone);

    // Changed since: the closing sync shows the dialog; dismissing it resumes the quit.
    Engine->Init(&Editor);
    Engine->SetCanClose(false);
    ASSERT_TRUE(WriteFile(file, MakeContainer(With(Base, "ZBX/p1.xml", "one, changed"))));
    // The file was written behind the engine's back. The engine is given the file again here, so
    // that the close which follows finds the change.
    Engine->SymbolProjectSyncState(file);
    TDialogScript cancel(*Engine, [&](TFrmSyncAlarmInfo &AForm) { Click(AForm.Btn_Cancel); });
    // Clear does not wait for the sync it starts. It returns with the engine running, and the
    // caller has to keep the window until the exit procedure is called.
    Engine->Clear(false);
    EXPECT_TRUE(Engine->IsRunning()) << "the window must wait for the closing sync";
    ASSERT_TRUE(zvtest::WaitFor([&] { return quits == 1; }));
    // A second close of the same project no longer syncs.
    Engine->Init(&Editor);
    // The file still differs from the cloud, since the dialog was cancelled. Asking at each
    // further close would keep the user from leaving, so this close ends at once.
    Engine->Clear(false);
    EXPECT_FALSE(Engine->IsRunning());
}

// ---------------------------------------------------------------- the dialog alone

class CloudSyncDialog : public ::testing::Test
{
protected:
    TScopedLanguage FLanguage;
    TSavedOptions FOptions;
};

TEST_F(CloudSyncDialog, EscapeDuringAnUploadDoesNothing)
{
    TFrmSyncAlarmInfo form;
    form.SetSyncState(SyPush);
    QString comment;
    // Takes the comment and transfers nothing, so the dialog stays in its uploading state until
    // IsComplete is called below.
    form.OnUploadProc = [&](const QString &AComment) { comment = AComment; };
    form.show();
    QTest::keyClicks(form.Memo_Comment, QStringLiteral("note"));
    Click(form.Btn_Upload);
    EXPECT_EQ(comment, QStringLiteral("note"));
    QTest::keyClick(&form, Qt::Key_Escape);
    // Closing the window is refused just like Escape while the transfer runs.
    form.close();
    EXPECT_TRUE(form.isVisible());
    // Despite its name this is no query: it tells the dialog that the transfer has ended, after
    // which Escape works again.
    form.IsComplete();
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(CloudSyncDialog, APublishWithAutoUploadUploadsOnShow)
{
    for (const TSyncState state : {SyPush, SyPull, SyConflict}) {
        SCOPED_TRACE(state);
        TFrmSyncAlarmInfo form;
        form.SetSyncState(state);
        form.SetSyncType(StRelease);
        form.AutoUpload = true;
        int uploads = 0;
        form.OnUploadProc = [&](const QString &) { ++uploads; };
        form.show();
        // In the two states that must not upload there is nothing to wait for, so a short pause
        // gives a wrong upload the chance to be counted.
        QTest::qWait(30);
        if (state == SyPush) // the upload starts after the show
            EXPECT_TRUE(QTest::qWaitFor([&] { return uploads > 0; }, 10000));
        // Only newer cloud data: nothing to upload; the download is offered. Both sides
        // changed: the user chooses, as in every conflict.
        EXPECT_EQ(uploads, state == SyPush ? 1 : 0);
        // The upload button is gone in SyPush because the upload already runs, and in SyPull
        // because there is nothing to send. A conflict leaves it to the user.
        EXPECT_EQ(form.Btn_Upload->isVisible(), state == SyConflict);
        EXPECT_EQ(form.Btn_Download->isVisible(), state != SyPush);
        // An upload still open would make close() do nothing, as the Escape test shows.
        form.IsComplete();
        form.close();
    }
}

TEST_F(CloudSyncDialog, ThePromptsFollowTheirOptions)
{
    GetAppOption()->Cloud()->SetNoShowUpgradePolicy(true);
    EXPECT_EQ(TForm_VersionUpgradeTips::Show(nullptr, StNormal), mrOk); // unseen, or it would wait here

    // The name notice's box stops it for that name only.
    const QString name = QStringLiteral("Name-%1").arg(QDateTime::currentMSecsSinceEpoch());
    // ShowTips blocks until its dialog closes, so the clicks are set up beforehand and run inside
    // the dialog's own event loop.
    QTimer::singleShot(50, [] {
        auto *dialog = qobject_cast<TForm_ProjectNameConflict *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        // Aims at the box near the left edge. The widget may be wider than its text, and a click
        // in its middle could miss.
        QTest::mouseClick(dialog->Chk_NoPrompt, Qt::LeftButton, {}, QPoint(5, dialog->Chk_NoPrompt->height() / 2));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("Btn_YesIKnow")), Qt::LeftButton);
    });
    EXPECT_EQ(TForm_ProjectNameConflict::ShowTips(nullptr, name, name, QStringLiteral("file")), mrOk);
    EXPECT_FALSE(GetAppOption()->Cloud()->GetIsShow(name));
    EXPECT_TRUE(GetAppOption()->Cloud()->GetIsShow(name + QStringLiteral("-other")));

    // A second old-project notice returns 0 at once.
    int second = -1;
    QTimer::singleShot(50, [&] {
        // Runs while the first notice is open. If this call opened a notice too, it would block
        // here and the click that closes the first would never come.
        second = TForm_UpgradeCloudProject::Show();
        auto *dialog = qobject_cast<TForm_UpgradeCloudProject *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("Btn_Continue")), Qt::LeftButton);
    });
    EXPECT_EQ(TForm_UpgradeCloudProject::Show(), mrContinue);
    EXPECT_EQ(second, 0);
}

TEST(SyncDialog, ViewDetailsShowsTheDetailsAndGrowsTheDialogWhereItStands)
{
    for (const char *language : {"Chinese", "ChineseTraditional"}) {
        TScopedLanguage scoped{QLatin1String(language)};
        ASSERT_TRUE(scoped.Loaded) << language;
        // Over the main window, as the sync manager opens it.
        QWidget window;
        window.resize(900, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, zvtest::WaitCeilingMs));
        TFrmSyncAlarmInfo dialog(&window);
        dialog.SetSyncState(SyPull);
        dialog.InitMsg(3, 2, QDateTime(QDate(2026, 12, 1), QTime(9, 30)), QDateTime(QDate(2026, 12, 2), QTime(10, 0)));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, zvtest::WaitCeilingMs));
        // Puts the dialog near the top of the work area, where the 120 pixels it grows by fit
        // below it. A move of its corner would then be a mistake.
        dialog.move(dialog.screen()->availableGeometry().topLeft() + QPoint(120, 60));
        QCoreApplication::processEvents();
        // Taken after the move has been processed, as the position and height to compare with.
        const QRect before = dialog.geometry();
        ASSERT_TRUE(dialog.Lab_CheckDetail->isVisible());
        EXPECT_FALSE(dialog.Lay_Details->isVisible());
        // The user clicks the link's words.
        const QPoint onWords(dialog.Lab_CheckDetail->fontMetrics().averageCharWidth(), dialog.Lab_CheckDetail->height() / 2);
        QTest::mouseClick(dialog.Lab_CheckDetail, Qt::LeftButton, {}, onWords);
        // Showing the details and growing the window need not happen in one step, so both are
        // waited for.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.Lay_Details->isVisible() && dialog.height() != before.height(); }, 10000));
        EXPECT_TRUE(dialog.Lay_Details->isVisible()) << language;
        EXPECT_FALSE(dialog.Lab_CheckDetail->isVisible());
        EXPECT_EQ(dialog.geometry().topLeft(), before.topLeft()) << language;
        EXPECT_EQ(dialog.height(), before.height() + 120) << language;
        EXPECT_TRUE(dialog.Txt_CloudInfo->isVisible() && dialog.Txt_LocalInfo->isVisible());
        dialog.hide();
    }
}

TEST(SyncDialog, EveryStateOffersTheDetailsAConflictIncluded)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, zvtest::WaitCeilingMs));
    for (TSyncState state : {SyPull, SyPush, SyConflict}) {
        SCOPED_TRACE(int(state));
        TFrmSyncAlarmInfo dialog(&window);
        dialog.SetSyncState(state);
        dialog.InitMsg(3, 2, QDateTime(QDate(2026, 12, 1), QTime(9, 30)), QDateTime(QDate(2026, 12, 2), QTime(10, 0)));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, zvtest::WaitCeilingMs));
        const int before = dialog.height();
        ASSERT_TRUE(dialog.Lab_CheckDetail->isVisible());
        const QPoint onWords(dialog.Lab_CheckDetail->fontMetrics().averageCharWidth(), dialog.Lab_CheckDetail->height() / 2);
        QTest::mouseClick(dialog.Lab_CheckDetail, Qt::LeftButton, {}, onWords);
        ASSERT_TRUE(dialog.Lay_Details->isVisible());
        EXPECT_FALSE(dialog.Lab_CheckDetail->isVisible());
        // The growth is the same 120 pixels in each state, so the details take no more room in a
        // conflict, where more buttons show.
        EXPECT_EQ(dialog.height(), before + 120);
        // Both sides' details, as the choice needs them.
        EXPECT_TRUE(dialog.Txt_CloudInfo->isVisible() && dialog.Txt_LocalInfo->isVisible());
        if (state == SyConflict)
            zvtest::SaveShot(dialog.grab(), QStringLiteral("sync-conflict-details.png"));
        dialog.hide();
    }
}

TEST(SyncDialog, ViewDetailsNearTheScreensBottomLiftsTheDialogOnlyAsFarAsTheWorkAreaNeeds)
{
    // A window manager places a window that no longer fits its screen anew, at the top-left:
    // the dialog grows within the work area itself.
    QWidget window;
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, zvtest::WaitCeilingMs));
    TFrmSyncAlarmInfo dialog(&window);
    dialog.SetSyncState(SyPull);
    dialog.InitMsg(3, 2, QDateTime(QDate(2026, 12, 1), QTime(9, 30)), QDateTime(QDate(2026, 12, 2), QTime(10, 0)));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, zvtest::WaitCeilingMs));
    // The work area leaves out panels and taskbars, so it can be smaller than the screen.
    const QRect area = dialog.screen()->availableGeometry();
    // 40 pixels free below it: the 120 it grows by do not fit there.
    dialog.move(area.left() + 70, area.bottom() + 1 - 40 - dialog.height());
    QCoreApplication::processEvents();
    // Also serves as the starting point for the lift: the dialog now ends 40 pixels above the
    // bottom of the work area.
    const QRect before = dialog.geometry();
    const QPoint onWords(dialog.Lab_CheckDetail->fontMetrics().averageCharWidth(), dialog.Lab_CheckDetail->height() / 2);
    QTest::mouseClick(dialog.Lab_CheckDetail, Qt::LeftButton, {}, onWords);
    ASSERT_TRUE(dialog.Lay_Details->isVisible());
    EXPECT_EQ(dialog.height(), before.height() + 120);
    EXPECT_EQ(dialog.geometry().left(), before.left());
    // QRect::bottom() is the last row inside, top + height - 1, which is why the move above adds
    // 1. The grown dialog ends exactly on the area's last row.
    EXPECT_EQ(dialog.geometry().bottom(), area.bottom());
    // It needs 120 pixels and has 40, so it rises by the missing 80. In an area of rows 0 to 999 a
    // dialog 300 high starts at 660; grown to 420 it starts at 580 and ends at 999.
    EXPECT_EQ(dialog.geometry().top(), before.top() - 80);
    EXPECT_TRUE(area.contains(dialog.geometry()));
    dialog.hide();
}
