/*
 * Drives the update dialog and the update notice as real widgets and checks their texts, the
 * options they write and how they close. The fixture supplies an update entity, a manager, a 1000
 * by 700 host window and alerts whose answers are queued beforehand. Tests change the entity or
 * the stored options, build a widget on them, then click it with simulated input. Downloads go to
 * a local server that never replies, so they stay running until the dialog cancels them. The
 * options and the API base are global, so they are saved before each test and put back afterwards.
 */
#include "TestSupport.h"
#include "ZvLocalService.h"

#include <shell/FormUpdate.h>
#include <shell/UUpdateManager.h>

#include <EnglishMessageTexts.h>
#include <ScriptedAlerts.h>

#include <controls/VaskControls.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvaneOptions.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace zvtest;

namespace {

/** Accepts connections and never answers: a download that runs until cancelled. */
class TStallingServer : public QTcpServer
{
public:
    TStallingServer()
    {
        // No port is given, so the system picks a free one; ApiBase() is only meaningful after
        // this call.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection())
                s->setParent(this);
        });
    }
    QString ApiBase() const { return QStringLiteral("http://127.0.0.1:%1/v3").arg(serverPort()); }
};

class UpdateDialogsTest : public ::testing::Test
{
protected:
    // Only the two options the tests change are saved. The entity starts with no version list, and
    // tests that need entries add them.
    void SetUp() override
    {
        TUpdateData *u = GetAppOption()->Update();
        FSaved = {u->IsCheckUpdate, u->NoneAlertVersion};
        Entity.Message = QStringLiteral("Zorvane 3.2.0 is available");
        Entity.Version = QStringLiteral("3.2.0");
        Entity.DownloadWebURL = QStringLiteral("https://www.example.test/download");
        Host.resize(1000, 700);
    }
    // Runs after a failed ASSERT too, so a test that returns early still leaves the global options
    // and API base as they were. Removing the update directory keeps downloaded files from
    // reaching the next test.
    void TearDown() override
    {
        TUpdateData *u = GetAppOption()->Update();
        u->IsCheckUpdate = FSaved.Check;
        u->NoneAlertVersion = FSaved.None;
        TURLHelper::ApiBase = FSavedApiBase;
        QDir(GetUpdateDir()).removeRecursively();
    }
    // The entity owns the added version. Entries are expected on screen in the order they were
    // added, so add the newest first.
    void AddVersion(const QString &AVersion, QDate ADate, const QString &ANotes)
    {
        auto v = std::make_unique<TVersionEntity>();
        v->Version = AVersion;
        v->UpdateTime = QDateTime(ADate, QTime(0, 0));
        v->UpdateRecord = ANotes;
        Entity.VersionList.push_back(std::move(v));
    }
    // Clicks 4 pixels from the left edge at mid height, because the middle of a label wider than
    // its text would miss the link.
    static void ClickLink(QWidget *ALabel) { QTest::mouseClick(ALabel, Qt::LeftButton, {}, QPoint(4, ALabel->height() / 2)); }

    TScriptedAlerts Boxes;
    TEnglishMessageTexts English;
    // Dialogs and notices are given this object's address. It is declared before Host, so it is
    // destroyed after Host and any notice still parented there.
    TUpdateEntity Entity;
    TUpdateManager Manager;
    QWidget Host;

private:
    struct
    {
        bool Check;
        QString None;
    } FSaved;
    // Initialised when the fixture is constructed, before SetUp and before a test can redirect the
    // API base.
    QString FSavedApiBase = TURLHelper::ApiBase;
};

} // namespace

TEST_F(UpdateDialogsTest, TheDialogListsTheNewerVersionsAndNothingWithoutThem)
{
    {
        TUpdateForm dlg(&Manager, &Entity);
        dlg.show();
        EXPECT_TRUE(dlg.Lay_UpdateInfo->isVisible());
        EXPECT_FALSE(dlg.Lay_Download->isVisible());
        EXPECT_EQ(dlg.Lbl_Version->text(), Entity.Message);
        EXPECT_TRUE(dlg.Mem_Content->toPlainText().isEmpty());
    }
    AddVersion(QStringLiteral("3.2.0"), QDate(2026, 11, 30), QStringLiteral("Faster preview."));
    AddVersion(QStringLiteral("3.1.5"), QDate(2026, 10, 2), QStringLiteral("Fixes"));
    TUpdateForm dlg(&Manager, &Entity);
    dlg.show();
    EXPECT_EQ(dlg.Mem_Content->toPlainText(),
              QStringLiteral("Zorvane 3.2.0 Update\nDate\uFF1A30 Nov 2026\n\nFaster preview.\n\n\n"
                             "Zorvane 3.1.5 Update\nDate\uFF1A2 Oct 2026\n\nFixes\n\n"));
    EXPECT_EQ(dlg.Title(), QStringLiteral("Update"));
    EXPECT_EQ(dlg.width() >= 760, true);
    SaveShot(dlg.grab(), QStringLiteral("update-dialog.png"));

    // The notice lists the same without the gap after the date.
    TFrame_MinorVersionUpdate notice(&Host);
    notice.SetUpdateEntity(&Entity);
    EXPECT_EQ(notice.Mem_Notes->toPlainText(),
              QStringLiteral("Zorvane 3.2.0 Update\nDate\uFF1A30 Nov 2026\nFaster preview.\n\n\n"
                             "Zorvane 3.1.5 Update\nDate\uFF1A2 Oct 2026\nFixes\n\n"));
}

TEST_F(UpdateDialogsTest, TheTickSkipAndWebPageButtonsWriteTheirOptionsAndClose)
{
    GetAppOption()->Update()->IsCheckUpdate = true;
    QList<QUrl> opened;
    // The handler refers to the local list, so it must be replaced before that list goes away.
    // Keep ASSERT checks out of the stretch up to the restore: an early return would leave the
    // handler installed.
    TShellOpenHandler previous = SetShellOpenHandler([&](const QUrl &AUrl) {
        opened << AUrl;
        return true;
    });
    {
        TUpdateForm dlg(&Manager, &Entity);
        dlg.show();
        EXPECT_TRUE(dlg.chk_AutoUpdate->isChecked());
        QTest::mouseClick(dlg.chk_AutoUpdate, Qt::LeftButton, {}, QPoint(8, dlg.chk_AutoUpdate->height() / 2));
        // The option changes with the click itself, while the dialog is still open.
        EXPECT_FALSE(GetAppOption()->Update()->IsCheckUpdate);
        QTest::mouseClick(dlg.Btn_SkipThisVersion, Qt::LeftButton);
        EXPECT_EQ(GetAppOption()->Update()->NoneAlertVersion, QStringLiteral("3.2.0"));
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), int(mrCancel));
    }
    // A second dialog must pick up the unticked state from the stored option, not from the first
    // dialog.
    TUpdateForm dlg(&Manager, &Entity);
    dlg.show();
    EXPECT_FALSE(dlg.chk_AutoUpdate->isChecked());
    QTest::mouseClick(dlg.Btn_GotoHomePage, Qt::LeftButton);
    SetShellOpenHandler(std::move(previous));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(Entity.DownloadWebURL)});
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(UpdateDialogsTest, TheDownloadLabelCountsInPercent)
{
    // Declared before the dialog so that it outlives it and the download stays pending throughout.
    TStallingServer server;
    TURLHelper::ApiBase = server.ApiBase();
    Entity.DownloadURL = server.ApiBase() + QStringLiteral("/software/installer/ZorvaneSetup-3.2.0.exe");
    TUpdateForm dlg(&Manager, &Entity);
    dlg.show();
    QTest::mouseClick(dlg.btn_UpdateNow, Qt::LeftButton);
    EXPECT_TRUE(dlg.Lay_Download->isVisible());
    EXPECT_EQ(dlg.Title(), QStringLiteral("Download"));
    EXPECT_EQ(dlg.Lbl_downloading->text(), QStringLiteral("Ready to download Zorvane 3.2.0..."));
    ASSERT_TRUE(dlg.IsDownloading());
    // The server sends no data, so progress is fed in by hand: 38 must appear both in the label
    // and as the bar's value.
    dlg.DownloadProgress(38);
    EXPECT_EQ(dlg.Lbl_downloading->text(), QStringLiteral("Download Zorvane 3.2.0,  38%"));
    EXPECT_EQ(dlg.Prg_Downlading->value(), 38);
    SaveShot(dlg.grab(), QStringLiteral("update-download.png"));
    // Closing during a download asks first; the queued Yes lets the test end with the download
    // cancelled.
    Boxes.Answers = {arYes};
    dlg.reject();
}

TEST_F(UpdateDialogsTest, ClosingDuringADownloadAsksAndOnlyYesStopsIt)
{
    TStallingServer server;
    TURLHelper::ApiBase = server.ApiBase();
    Entity.DownloadURL = server.ApiBase() + QStringLiteral("/software/installer/ZorvaneSetup-3.2.0.exe");
    const QString asked = MessageTable[msgUpdateCancelDownloadingAlert];
    struct TCase
    {
        const char *Way;
        std::function<void(TUpdateForm &)> Close;
    };
    const TCase cases[] = {
        {"escape", [](TUpdateForm &d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"title bar", [](TUpdateForm &d) { QTest::mouseClick(d.BtnCloseWin(), Qt::LeftButton); }},
        {"cancel button", [](TUpdateForm &d) { QTest::mouseClick(d.Btn_cancel, Qt::LeftButton); }},
    };
    for (const TCase &c : cases) {
        // Cleared for each way of closing, so the later check for exactly two questions counts
        // this round alone.
        Boxes.Texts.clear();
        TUpdateForm dlg(&Manager, &Entity);
        dlg.show();
        // Before the download the cancel button does nothing and Escape closes at once.
        QTest::mouseClick(dlg.btn_UpdateNow, Qt::LeftButton);
        ASSERT_TRUE(dlg.IsDownloading()) << c.Way;
        // With No, both the window and the download must survive, which lets the same dialog be
        // closed again with Yes.
        Boxes.Answers = {arNo};
        c.Close(dlg);
        EXPECT_TRUE(dlg.isVisible()) << c.Way;
        EXPECT_TRUE(dlg.IsDownloading()) << c.Way;
        Boxes.Answers = {arYes};
        c.Close(dlg);
        EXPECT_FALSE(dlg.isVisible()) << c.Way;
        EXPECT_EQ(dlg.result(), int(mrCancel)) << c.Way;
        EXPECT_EQ(Boxes.Texts, QStringList({asked, asked})) << c.Way;
        // The partial file may vanish some time after the dialog closes. Waiting for an empty
        // directory, hidden files included, keeps one round's leftovers out of the next.
        ASSERT_TRUE(zvtest::WaitFor([&] { return QDir(GetUpdateDir()).entryList(QDir::Files | QDir::Hidden).isEmpty(); }));
    }
    // Without a running download the cancel button does nothing and closing asks nothing.
    Boxes.Texts.clear();
    TUpdateForm dlg(&Manager, &Entity);
    dlg.show();
    // Switches the view directly instead of clicking btn_UpdateNow, so no download is started.
    dlg.SwitchView(true);
    QTest::mouseClick(dlg.Btn_cancel, Qt::LeftButton);
    EXPECT_TRUE(dlg.isVisible());
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(Boxes.Texts.isEmpty());
}

TEST_F(UpdateDialogsTest, TheNoticeShowsItsStarsAndIgnoringAnImportantUpdateAsks)
{
    Host.show();
    struct TCase
    {
        int Stars;
        QList<TAlertResult> Answers;
        int Asked;
        bool Ignored;
    };
    // The limit lies between three and four stars: from four up, ignoring asks and needs a Yes,
    // while three stars are ignored without a question.
    for (const TCase &c : {TCase{5, {arNo}, 1, false}, TCase{4, {arNo}, 1, false}, TCase{4, {arYes}, 1, true},
                           TCase{3, {}, 0, true}}) {
        GetAppOption()->Update()->NoneAlertVersion.clear();
        Boxes.Texts.clear();
        Boxes.Answers = c.Answers;
        Entity.Stars = c.Stars;
        // The pointer turns null when the notice is deleted, which is how the end of the case
        // detects that an ignored notice has gone.
        QPointer<TFrame_MinorVersionUpdate> notice = new TFrame_MinorVersionUpdate(&Host);
        notice->SetUpdateEntity(&Entity);
        EXPECT_EQ(notice->Lab_recommand->text(), QStringLiteral("Recommendation: ") + QString(c.Stars, QChar(0x2605)));
        notice->AniShow();
        // The resting place leaves 30 pixels to the right and 50 below a 400 by 90 notice: x =
        // 570, y = 560.
        ASSERT_TRUE(zvtest::WaitFor([&] { return notice->pos() == QPoint(1000 - 400 - 30, 700 - 90 - 50); }));
        if (c.Stars == 5)
            SaveShot(Host.grab(), QStringLiteral("update-notice.png"));
        ClickLink(notice->Lab_IgnoreThis);
        EXPECT_EQ(Boxes.Texts.size(), c.Asked) << c.Stars;
        if (c.Asked) {
            EXPECT_EQ(Boxes.Texts[0], MessageTable[msgUpdateMinorIgnoreAlert]);
        }
        EXPECT_EQ(GetAppOption()->Update()->NoneAlertVersion, c.Ignored ? QStringLiteral("3.2.0") : QString()) << c.Stars;
        if (c.Ignored) {
            ASSERT_TRUE(zvtest::WaitFor([&] { return notice.isNull(); }));
        } else {
            // A notice that was not ignored stays alive, so it is removed here before the next
            // case adds its own to the same host.
            delete notice.data();
        }
    }
}

TEST_F(UpdateDialogsTest, TheNoticeOpensItsNotesUpwardsAndItsButtonAsksForTheUpdate)
{
    Host.show();
    AddVersion(QStringLiteral("3.2.0"), QDate(2026, 11, 30), QStringLiteral("Faster preview."));
    TFrame_MinorVersionUpdate notice(&Host);
    notice.SetUpdateEntity(&Entity);
    QList<QObject *> asked;
    notice.OnImmediateUpdate = [&](QObject *ASender) { asked << ASender; };
    notice.AniShow();
    // The slide starts at y = 700, the host's bottom edge, so the notice is out of sight at first.
    // This is checked before the wait lets the animation run.
    EXPECT_EQ(notice.pos(), QPoint(570, 700));
    ASSERT_TRUE(zvtest::WaitFor([&] { return notice.pos() == QPoint(570, 560); }));
    ClickLink(notice.Lab_ViewNotes);
    EXPECT_EQ(notice.height(), 244);
    EXPECT_TRUE(notice.Mem_Notes->isVisible());
    // The gap below stays at 50 while the height grows from 90 to 244, so the top edge moves up
    // from 560 to 406.
    ASSERT_TRUE(zvtest::WaitFor([&] { return notice.pos() == QPoint(570, 700 - 244 - 50); }));
    SaveShot(Host.grab(), QStringLiteral("update-notice-notes.png"));
    QTest::mouseClick(notice.Rect_UpdateButton, Qt::LeftButton);
    // One click gives exactly one call, with the notice itself as the sender.
    EXPECT_EQ(asked, QList<QObject *>{&notice});
}
