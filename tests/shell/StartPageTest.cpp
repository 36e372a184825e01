// The start page over the main window: recent projects, demo, links and menus.
#include "MainWindowFixture.h"
#include "TestSupport.h"

#include <EnglishMessageTexts.h>
#include <ScopedLanguage.h>

#include <controls/VaskAction.h>
#include <foundation/UZorvaneOptions.h>
#include <shell/UHistoryProjectManager.h>

#include <controls/VaskControls.h>
#include <document/UZorvProjectManager.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvLanguage.h>
#include <shell/FormNewProject2.h>
#include <shell/FrameStartup.h>

#include <QApplication>
#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

namespace {

// Puts the start page up inside a main window and checks its project list, its links and menus,
// and the texts it shows after a language switch. History entries and a replacement language
// manager go in before ShowWindow(); the test then works on the frame that StartupFrame() returns.
// While a test runs, the shell's open handler is swapped for one that collects addresses in
// Opened, so a click on a link starts no browser. The last two tests also change the language
// manager and the message table, which outlive a test, and put them back through a scope guard.
class StartPageTest : public zvtest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The lambda holds this, so it must not outlive the fixture. The call hands back the
        // handler it replaces, which is kept for TearDown().
        FOldOpener = SetShellOpenHandler([this](const QUrl &AUrl) {
            Opened << AUrl.toString();
            return true;
        });
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp(): the handler goes back first, so the shell no
        // longer holds a lambda that points at this object once the fixture is gone.
        SetShellOpenHandler(FOldOpener);
        MainWindowFixture::TearDown();
    }
    /** An empty file of that name in the test's folder (the list only asks that it exists). */
    QString Touch(const QString &AName)
    {
        const QString path = Dir.filePath(AName);
        QFile f(path);
        // EXPECT and not ASSERT, because an ASSERT leaves the function with a plain return, which
        // does not compile where a QString is due.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Absolute, because the tests compare it with what EntryPath() and HistoryList() give
        // back.
        return QFileInfo(path).absoluteFilePath();
    }
    static QStringList Texts(TFrameStartup *AFrame)
    {
        QStringList list;
        for (QLabel *l : AFrame->HistoryEntries())
            list << l->text();
        return list;
    }
    /** A right click on the entry as the user makes it: the context menu comes up. */
    static void RightClick(QWidget *AEntry)
    {
        // The same point is given in the entry's and in the screen's coordinates, so the menu
        // comes up where the click was. sendEvent() delivers at once: the callers look at the menu
        // right afterwards without running the event loop.
        const QPoint at(5, AEntry->height() / 2);
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, AEntry->mapToGlobal(at));
        QApplication::sendEvent(AEntry, &e);
    }

    // As a member it is constructed before SetUp() and destroyed after TearDown(), so it covers
    // both.
    TEnglishMessageTexts English;
    // Addresses in the order they were opened. gtest builds a new fixture for each test, so the
    // list starts empty.
    QStringList Opened;

private:
    TShellOpenHandler FOldOpener;
};

TEST_F(StartPageTest, FourteenRecentProjectsOfWhichThreeAreGoneShowTheTenNewestOfTheEleven)
{
    QStringList paths;
    // Padded to two digits: 1 gives p01.zv and 14 gives p14.zv. Number n lies at paths[n - 1].
    for (int i = 1; i <= 14; ++i)
        paths << Touch(QStringLiteral("p%1.zv").arg(i, 2, 10, QLatin1Char('0')));
    for (const QString &p : paths)
        HistoryProjectManager()->AddProject(p); // p14 ends on top
    // Removed after AddProject(), so the history still holds 14 paths when the page is built. The
    // missing files have to be skipped before the list is cut to ten: 14 less 3 leaves 11, and p01
    // falls off the end. Cutting first would keep p14 to p05 and then lose p13 and p10, leaving
    // eight.
    for (int gone : {13, 10, 2})
        QFile::remove(paths[gone - 1]);
    TFrm_Main &w = ShowWindow();
    TFrameStartup *frame = w.StartupFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(Texts(frame), (QStringList{"p14", "p12", "p11", "p09", "p08", "p07", "p06", "p05", "p04", "p03"}));
    const QList<QLabel *> entries = frame->HistoryEntries();
    // The label shows the bare name, while EntryPath() gives the whole path behind it; paths[13]
    // is p14.zv.
    EXPECT_EQ(TFrameStartup::EntryPath(entries.first()), paths[13]);
    // Rows follow each other without a gap from the top of their parent: the fourth starts at 3 *
    // 26 = 78.
    EXPECT_EQ(entries[3]->geometry().top(), 3 * 26);
    EXPECT_EQ(entries[3]->height(), 26);
    // The frame sits in the middle of the window.
    EXPECT_EQ(frame->geometry().center().x() / 10, w.rect().center().x() / 10);
}

TEST_F(StartPageTest, AnEmptyListShowsOpenDemoAndTheDemoOpensOnlyWhenItExists)
{
    TFrm_Main &w = ShowWindow();
    TFrameStartup *frame = w.StartupFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(Texts(frame), QStringList{MessageTable[msgStartupOpenDemo]});
    QLabel *entry = frame->HistoryEntries().first();
    // The entry carries the demo's path although no such file exists in this test; whether it
    // exists matters at the click.
    EXPECT_EQ(TFrameStartup::EntryPath(entry), GetDemoProjectFileName());
    // Under Qt's default policy the label emits no customContextMenuRequested(), as it would under
    // Qt::CustomContextMenu.
    EXPECT_EQ(entry->contextMenuPolicy(), Qt::DefaultContextMenu);
    // No demo installed here: the click does nothing, not even a message.
    QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Doc(), nullptr);
    EXPECT_TRUE(Boxes.Texts.isEmpty());
}

TEST_F(StartPageTest, TeamEntriesShowTheirTitleAndHaveNoOpenFolderItem)
{
    // Three names for three rules. A lower-case .zvt is a team project: its two number parts are
    // dropped and the title is set in braces. An upper-case .ZVT is listed like a plain project.
    // Spaces around a name are trimmed, so " Gamma " shows as "Gamma".
    const QString team = Touch(QStringLiteral("Alpha_0001_0002.zvt"));
    const QString upper = Touch(QStringLiteral("Beta.ZVT"));
    const QString plain = Touch(QStringLiteral(" Gamma .zv"));
    // Added from the bottom up, since the last one added is listed first: team ends in row 0,
    // upper in row 1 and plain in row 2.
    for (const QString &p : {plain, upper, team})
        HistoryProjectManager()->AddProject(p);
    TFrm_Main &w = ShowWindow();
    TFrameStartup *frame = w.StartupFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Texts(frame), (QStringList{"{ Alpha }", "Beta", "Gamma"}));
    struct Case
    {
        int Entry;
        bool OpenDir;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}}) {
        QLabel *entry = frame->HistoryEntries().at(c.Entry);
        RightClick(entry);
        EXPECT_TRUE(frame->PopupMenu1->isVisible()) << c.Entry;
        EXPECT_EQ(frame->Mem_OpenDir->isVisible(), c.OpenDir) << c.Entry;
        // Closed before the next round; a menu left open would satisfy the next visibility check
        // without the right click having done anything.
        frame->PopupMenu1->close();
    }
    // "Remove" takes the entry under the menu out of the list; the page follows.
    RightClick(frame->HistoryEntries().at(1));
    frame->Mem_RemoveProject->trigger();
    frame->PopupMenu1->close();
    // Both sides are checked: the page has dropped the row, and the next line asks the history
    // itself.
    EXPECT_EQ(Texts(frame), (QStringList{"{ Alpha }", "Gamma"}));
    EXPECT_FALSE(HistoryProjectManager()->HistoryList().contains(upper));
    // Needs no entry under a menu. With the history empty the page falls back to the demo entry of
    // the test above.
    frame->Mem_CleanAll->trigger();
    EXPECT_EQ(Texts(frame), QStringList{MessageTable[msgStartupOpenDemo]});
}

TEST_F(StartPageTest, AClickOnAnEntryOpensItAndClosingTheProjectBringsThePageBack)
{
    // A real project with the page A1, not an empty file from Touch(), because this one is
    // actually loaded.
    const QString a = MakeProject("a.zv", {"A1"});
    HistoryProjectManager()->AddProject(a);
    TFrm_Main &w = ShowWindow();
    TFrameStartup *frame = w.StartupFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(Texts(frame), QStringList{"a"});
    QTest::mouseClick(frame->HistoryEntries().first(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_NE(Doc(), nullptr);
    EXPECT_EQ(ShownPage(), QStringLiteral("A1"));
    // The page is hidden and not destroyed, so the same frame pointer is used again after the
    // project is closed.
    EXPECT_FALSE(frame->isVisible());
    w.Act_ProjectClose->trigger();
    EXPECT_EQ(Doc(), nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(Texts(frame), QStringList{"a"});
}

TEST_F(StartPageTest, LinksOpenTheirPagesAndMoreDemosDoesNothingInEnglish)
{
    // A precondition: Lab_MoreDemo is expected to stay silent because the language is not Chinese.
    ASSERT_NE(LanguageManager().CurrentLocale(), mslChinese);
    TFrm_Main &w = ShowWindow();
    TFrameStartup *frame = w.StartupFrame();
    ASSERT_NE(frame, nullptr);
    auto click = [](QWidget *ALabel) { QTest::mouseClick(ALabel, Qt::LeftButton, {}, QPoint(3, 3)); };
    click(frame->Lab_MoreDemo);
    EXPECT_TRUE(Opened.isEmpty());
    click(frame->Lab_popup_help);
    click(frame->Lab_Team_Help);
    click(frame->Lab_ReadMore);
    EXPECT_EQ(Opened, (QStringList{TURLHelper::StartPageHelpUrl1, TURLHelper::TeamHelpUrl, TURLHelper::DocSiteUrl}));
    // The team notice: once clicked it no longer asks for a click.
    GetAppOption()->IsShowTeamADInfo = true;
    // The option was changed after the page had been built, so the texts are taken again by hand.
    frame->InitStringResource();
    EXPECT_EQ(frame->Txt_TeamInfo->text(), MessageTable[msgStartupTeamClickToGetHelp]);
    // One click does three things, checked below: it clears the option, changes the notice's text
    // and opens the team address.
    click(frame->Txt_TeamInfo);
    EXPECT_FALSE(GetAppOption()->IsShowTeamADInfo);
    EXPECT_EQ(frame->Txt_TeamInfo->text(), MessageTable[msgStartupTeamGetHelp]);
    EXPECT_EQ(Opened.last(), TURLHelper::TeamInfoUrl);
    EXPECT_EQ(frame->Txt_Version->text(), QStringLiteral("3.1.2"));
    EXPECT_EQ(frame->Btn_open->text(), MessageTable[msgMainOpenProject] + "...");
}

TEST_F(StartPageTest, TheNewButtonAndItsArrowMenuStartTheNewProjectDialog)
{
    TFrm_Main &w = ShowWindow();
    TFrameStartup *frame = w.StartupFrame();
    ASSERT_NE(frame, nullptr);
    QList<TZorvProjectType> types;
    // Has to be called before the action that opens the dialog. The dialog is modal and holds up
    // the click, so the zero timer fires inside the dialog's own event loop, notes the project
    // type and closes it. One call serves one dialog.
    auto answer = [&types] {
        QTimer::singleShot(0, [&types] {
            auto *dlg = qobject_cast<TFrm_NewProject2 *>(QApplication::activeModalWidget());
            // Leaves the lambda and not the test; types then stays one short and the comparison at
            // the end fails as well.
            ASSERT_NE(dlg, nullptr);
            types << dlg->NewProjectType();
            // Rejected, so no project is created and Doc() is still null at the end.
            dlg->reject();
        });
    };
    answer();
    QTest::mouseClick(frame->Btn_new, Qt::LeftButton, {}, QPoint(10, 10));
    // The arrow opens the menu below the button instead of clicking it.
    QTest::mouseClick(frame->Rectangle4, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(frame->PopupMenu_NewProject->isVisible());
    // At the button's lower-left corner, as far as the screen lets it.
    const QPoint corner = frame->Btn_new->mapToGlobal(QPoint(0, frame->Btn_new->height()));
    // A corner left of the screen, say x = -12, is expected at 0, while x = 300 stays 300. The y
    // value is taken as it is, so the menu needs room below the button.
    EXPECT_EQ(frame->PopupMenu_NewProject->pos(), QPoint(qMax(0, corner.x()), corner.y()));
    answer();
    frame->MenuItem_CreateTeamProject->trigger();
    frame->PopupMenu_NewProject->close();
    EXPECT_EQ(types, (QList<TZorvProjectType>{ptPersonalProject, ptTeamProject}));
    EXPECT_EQ(Doc(), nullptr);
}

TEST_F(StartPageTest, WithTheOptionOffThereIsNoStartPage)
{
    GetAppOption()->IsShowStartupForm = false;
    TFrm_Main &w = ShowWindow();
    EXPECT_EQ(w.StartupFrame(), nullptr);
    // Asking for the page explicitly does not create it either while the option is off.
    w.ShowStartFrame();
    EXPECT_EQ(w.StartupFrame(), nullptr);
    // An existing page is only hidden once the option goes off.
    GetAppOption()->IsShowStartupForm = true;
    w.ShowStartFrame();
    // ShowStartFrame() looks at the option on each call: the page is now created, although the
    // window came up without one.
    ASSERT_NE(w.StartupFrame(), nullptr);
    EXPECT_TRUE(w.StartupFrame()->isVisible());
    GetAppOption()->IsShowStartupForm = false;
    w.ShowStartFrame();
    ASSERT_NE(w.StartupFrame(), nullptr);
    EXPECT_FALSE(w.StartupFrame()->isVisible());
}

TEST_F(StartPageTest, OutOfSightThePageTakesTheTextsOfASwitchWhenItComesBack)
{
    TFrm_Main &w = ShowWindow();
    TFrameStartup *frame = w.StartupFrame();
    ASSERT_NE(frame, nullptr);
    TScopedLanguage language;
    ASSERT_TRUE(language.Loaded);
    // Copies, because the switch below changes what the table holds.
    const QString recent = MessageTable[msgMainRecentProject], open = MessageTable[msgMainOpenProject];
    ASSERT_EQ(frame->Lab_recent->text(), recent);
    const QString file = MakeProject(QStringLiteral("lazy.zv"), {"P"});
    w.OpenProjectFromFile(file, true);
    ASSERT_FALSE(frame->isVisible());
    ASSERT_TRUE(language.Switch(QStringLiteral("Chinese")));
    // Makes sure the two languages differ here; otherwise the check for the old text would pass
    // without proving anything.
    ASSERT_NE(MessageTable[msgMainRecentProject], recent);
    // Out of sight the page keeps its texts until it is shown again.
    EXPECT_EQ(frame->Lab_recent->text(), recent);
    w.Act_ProjectClose->trigger();
    ASSERT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->Lab_recent->text(), MessageTable[msgMainRecentProject]);
    EXPECT_EQ(frame->Mem_OpenProject->text(), MessageTable[msgMainOpenProject]);
    EXPECT_EQ(frame->Btn_open->text(), MessageTable[msgMainOpenProject] + QStringLiteral("..."));
    // Back and forth while out of sight: the English texts once shown.
    w.OpenProjectFromFile(file, true);
    ASSERT_FALSE(frame->isVisible());
    // The page last took the Chinese texts. Of several switches made out of sight the last one has
    // to win.
    for (const char *lang : {"English", "Chinese", "English"})
        ASSERT_TRUE(language.Switch(QString::fromLatin1(lang)));
    w.Act_ProjectClose->trigger();
    ASSERT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->Lab_recent->text(), recent);
    EXPECT_EQ(frame->Mem_OpenProject->text(), open);
    EXPECT_EQ(frame->Btn_open->text(), open + QStringLiteral("..."));
    // In sight a switch gives the texts at once.
    ASSERT_TRUE(language.Switch(QStringLiteral("Chinese")));
    EXPECT_EQ(frame->Lab_recent->text(), MessageTable[msgMainRecentProject]);
    EXPECT_NE(frame->Lab_recent->text(), recent);
}

} // namespace

namespace {

/** The visible texts of the widget and its children. */
QStringList VisibleTexts(QWidget *ARoot)
{
    QStringList texts;
    // findChildren() goes down through all levels but leaves out ARoot itself.
    for (QWidget *w : ARoot->findChildren<QWidget *>())
        if (w->isVisible()) {
            if (auto *l = qobject_cast<QLabel *>(w))
                texts << l->text();
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                texts << b->text();
        }
    // Labels and buttons without text would add empty strings, which say nothing about a language.
    texts.removeAll(QString());
    return texts;
}

TEST_F(StartPageTest, EveryTextOfThePageFollowsTheLanguageMenuAtOnce)
{
    QStringList saved = MessageTable.Strings();
    auto languages = std::make_unique<TLanguageManager>(std::make_unique<TLanguageFactory>());
    ASSERT_TRUE(languages->LoadDefaultLanguage());
    SetLanguageManager(std::move(languages));
    // Runs on an early return from a failed ASSERT too. The window goes first, while the manager
    // it was shown with is still set; then the table is put back, and the message comes last so
    // that whoever is still listening reads the restored texts.
    const auto restore = qScopeGuard([&] {
        Window.reset();
        SetLanguageManager(nullptr);
        MessageTable.Assign(saved);
        TMessageManager::DefaultManager().SendMessage(nullptr, std::make_unique<TLanguageChangedMessage>());
    });
    TFrm_Main &w = ShowWindow();
    TFrameStartup *frame = w.StartupFrame();
    ASSERT_TRUE(frame && frame->isVisible());
    // What each language's table holds, and the texts two of them write differently.
    QMap<QString, QStringList> tables;
    // Picks a language the way a user does, through the menu action whose data is AKey. False when
    // the menu has no such action or the switch has not happened within ten seconds.
    auto pick = [&w](const QString &AKey) {
        w.BuildLanguageMenu();
        for (QAction *a : w.Mu_Language->actions())
            if (a->data().toString() == AKey) {
                a->trigger();
                QTest::qWait(20);
                QCoreApplication::processEvents();
                // The switch runs after the menu's click has been handled.
                return QTest::qWaitFor([&] { return LanguageManager().CurrentLanguageID().LangKey == AKey; }, 10000);
            }
        return false;
    };
    const QStringList keys{QStringLiteral("Chinese"), QStringLiteral("ChineseTraditional")};
    for (const QString &key : keys) {
        ASSERT_TRUE(pick(key)) << key.toStdString();
        tables[key] = MessageTable.Strings();
    }
    // Round 0 looks for Chinese leftovers under ChineseTraditional, which the loop above has just
    // switched to from Chinese; round 1 goes the other way.
    for (int from = 0; from < 2; ++from) {
        const QString now = keys[1 - from], before = keys[from];
        SCOPED_TRACE(now.toStdString());
        ASSERT_TRUE(pick(now));
        QSet<QString> other;
        // Compared index by index, so both tables need the same layout. A text written alike in
        // both languages stays out of the set, since seeing it would not show which language it
        // came from.
        for (qsizetype i = 0; i < tables[before].size(); ++i)
            if (tables[before][i] != tables[now][i])
                other << tables[before][i];
        for (const QString &text : VisibleTexts(frame))
            EXPECT_FALSE(other.contains(text)) << text.toStdString() << " stayed in " << before.toStdString();
        for (qreal scale : {1.0, 2.0}) {
            // A frame of 400 by 300 gives an image of 800 by 600 at scale 2. The pixel ratio keeps
            // the layout the same and doubles the detail.
            QImage shot(frame->size() * scale, QImage::Format_ARGB32);
            shot.setDevicePixelRatio(scale);
            frame->render(&shot);
            zvtest::SaveShot(shot, QStringLiteral("start-page-%1-%2x.png").arg(now).arg(scale));
        }
    }
}

TEST_F(StartPageTest, HelpLinksOpenWhatTheAddressTableHoldsAtTheClick)
{
    QStringList saved = MessageTable.Strings();
    auto languages = std::make_unique<TLanguageManager>(std::make_unique<TLanguageFactory>());
    ASSERT_TRUE(languages->LoadDefaultLanguage());
    SetLanguageManager(std::move(languages));
    const bool wasChinese = TURLHelper::IsChineseSet();
    // As in the test above, and the address table goes back to the set it held at the start.
    const auto restore = qScopeGuard([&] {
        Window.reset();
        SetLanguageManager(nullptr);
        MessageTable.Assign(saved);
        TMessageManager::DefaultManager().SendMessage(nullptr, std::make_unique<TLanguageChangedMessage>());
        TURLHelper::Refill(wasChinese);
    });
    TFrm_Main &w = ShowWindow();
    TFrameStartup *frame = w.StartupFrame();
    ASSERT_TRUE(frame && frame->isVisible());
    w.BuildLanguageMenu();
    for (QAction *a : w.Mu_Language->actions())
        if (a->data().toString() == QLatin1String("ChineseTraditional"))
            a->trigger();
    // The switch runs after the menu action has returned; without this the key checked next would
    // still be the old one.
    QCoreApplication::processEvents();
    ASSERT_EQ(LanguageManager().CurrentLanguageID().LangKey, QStringLiteral("ChineseTraditional"));
    // The table is refilled after the page has taken the switch's texts, each set in turn.
    for (const bool chinese : {!wasChinese, wasChinese}) {
        SCOPED_TRACE(chinese ? "Chinese set" : "international set");
        TURLHelper::Refill(chinese);
        // Emptied in each round, so the list compared below holds just this round's four clicks.
        Opened.clear();
        for (QWidget *link : {frame->Lab_popup_help, frame->Lab_stack_help, frame->Lab_scroll_page_help,
                              frame->Lab_Team_Help})
            QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(3, 3));
        // Each tells our site the interface's language.
        EXPECT_EQ(Opened, (QStringList{TURLHelper::ForBrowser(TURLHelper::StartPageHelpUrl1),
                                       TURLHelper::ForBrowser(TURLHelper::StartPageHelpUrl2),
                                       TURLHelper::ForBrowser(TURLHelper::FormatPainterHelpUrl),
                                       TURLHelper::ForBrowser(TURLHelper::TeamHelpUrl)}));
        // The expected list above is built with ForBrowser() as well, so it would not notice a
        // language left out there; this looks at the address itself. value(0) gives an empty
        // string when nothing was opened.
        EXPECT_TRUE(Opened.value(0).endsWith(QStringLiteral("lang=ChineseTraditional"))) << Opened.value(0).toStdString();
    }
}

} // namespace
