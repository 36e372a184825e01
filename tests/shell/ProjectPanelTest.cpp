// The project panel of the main window: the page search over the open project
// (pinyin initials under the Chinese UI, same-titled pages each opening their
// own page), the page-tag pop-up, the libraries' expand switch, the quick-search
// switch and its option, and the frame's commands following the window's list.
#include "MainWindowFixture.h"

#include "EnglishMessageTexts.h"

#include <controls/UPromptWindows.h>
#include <controls/VaskAction.h>
#include <controls/VaskControls.h>
#include <controls/VaskSearchEdit.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectManager.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>
#include <shell/FrameProjectPanel.h>

#include <QLabel>
#include <QTest>

namespace {

using zvtest::MainWindowFixture;

// Open has to come first in a test: Panel, Find and OpenPageID all work on the window it shows.
class ProjectPanelTest : public MainWindowFixture
{
protected:
    // AShape goes on to MakeProject, for modules and pages that a flat list of titles cannot
    // describe. Pending events run before the return, so callers find the project and its page
    // settled.
    TFrm_Main &Open(const QStringList &APages, const std::function<void(TZorvDocument *)> &AShape = {})
    {
        const QString file = MakeProject(QStringLiteral("panel.zv"), APages, AShape);
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(file, true);
        QCoreApplication::processEvents();
        return w;
    }
    TFrame_ProjectPanel *Panel() const { return Window->ProjectPanel(); }
    /** Types into the real box and lets its search run (the box waits 10 ms after the last key). */
    QStringList Find(const QString &AText)
    {
        // Focus comes before the keys because entering the box is what rebuilds the entries to
        // search.
        TVaskSearchEdit *edit = Panel()->Edt_Search;
        edit->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClicks(edit, AText);
        // The running timer proves that typing scheduled a search. It is then stopped and the
        // search run by hand, so the rows do not depend on timing and no late second search
        // follows.
        EXPECT_TRUE(edit->SearchTimer()->isActive());
        edit->SearchTimer()->stop();
        edit->RunSearch();
        QStringList rows;
        for (ISearchData *d : edit->SearchResults())
            rows << d->GetDisplayName();
        return rows;
    }
    // Empty when there is no worker or no open page, so a comparison with a real ID fails instead
    // of reading through a null pointer.
    QString OpenPageID() const
    {
        TZorvPageWorker *pw = Window->PageWorker();
        return pw && pw->CurrentPage() ? pw->CurrentPage()->ID() : QString();
    }
    // Lives as long as the test, since the hints are compared with English wording.
    TEnglishMessageTexts English;
};

TEST_F(ProjectPanelTest, PinyinInitialsFindAChinesePageOnlyUnderTheChineseInterface)
{
    const QString login = QString::fromUtf8("\xE7\x99\xBB\xE5\xBD\x95\xE9\xA1\xB5"); // 登录页
    // The three characters read deng, lu, ye, which gives the initials "dly". "Delay" holds the
    // same letters in the same order but not side by side, and must not turn up in either case.
    Open({QStringLiteral("Home"), login, QStringLiteral("Delay")});
    GetAppOption()->Project()->IsShowPageQuickSearch = true;
    // The option was changed after the project opened, so the panel has to be told to take it up.
    Panel()->AfterCreateProjectAction();
    struct Case { bool Chinese; QStringList Found; };
    for (const Case &c : {Case{true, {QStringLiteral("/") + login}}, Case{false, {}}}) {
        // The case is captured by value because the adapter keeps this function after the loop
        // variable is gone.
        Panel()->Adapter()->IsChineseUI = [c] { return c.Chinese; };
        // Focus has to leave the box first: setFocus on a box that already has it would not count
        // as entering, and the entries would not be rebuilt for the changed language.
        Window->setFocus();
        QCoreApplication::processEvents();
        const QStringList rows = Find(QStringLiteral("dly"));
        // This stops the test on a mismatch, since the loop below indexes Found by row.
        ASSERT_EQ(rows.size(), c.Found.size()) << c.Chinese << rows.join(QLatin1Char('|')).toStdString();
        for (int i = 0; i < rows.size(); ++i)
            EXPECT_TRUE(rows[i].endsWith(c.Found[i])) << rows[i].toStdString();
        // The title itself is found either way.
        Panel()->Edt_Search->clear();
        Panel()->Edt_Search->setText(login.left(2));
        Panel()->Edt_Search->RunSearch();
        EXPECT_EQ(Panel()->Edt_Search->SearchResults().size(), 1);
        Panel()->Edt_Search->CloseDropDown();
    }
}

TEST_F(ProjectPanelTest, TwoSameTitledPagesAreBothListedAndEachOpensItsOwnPage)
{
    // Titles cannot tell the two Login pages apart, so their IDs are kept. The comparison at the
    // end also needs those IDs to survive writing the project and opening it again.
    QString first, second;
    Open({QStringLiteral("Home")}, [&](TZorvDocument *doc) {
        TZorvModule *a = doc->AddModule(doc->GetMainModule(), QStringLiteral("Shop"));
        TZorvModule *b = doc->AddModule(doc->GetMainModule(), QStringLiteral("Admin"));
        first = doc->AddPage(a, QStringLiteral("Login"))->ID();
        second = doc->AddPage(b, QStringLiteral("Login"))->ID();
    });
    GetAppOption()->Project()->IsShowPageQuickSearch = true;
    Panel()->AfterCreateProjectAction();
    // A page added after the project opened is found: entering the box rebuilds the entries.
    Doc()->AddPage(Doc()->GetMainModule(), QStringLiteral("Logout"));
    // Shop was added before Admin, so row 0 must open the first page and row 1 the second. Each
    // round searches afresh because a pick closes the list.
    for (const auto &[row, id] : {std::pair{0, first}, std::pair{1, second}}) {
        Window->setFocus();
        QCoreApplication::processEvents();
        const QStringList rows = Find(QStringLiteral("log"));
        // "log" matches both Login pages and Logout, but not Home.
        ASSERT_EQ(rows.size(), 3);
        EXPECT_TRUE(rows[0].endsWith(QStringLiteral("/Shop/Login"))) << rows[0].toStdString();
        EXPECT_TRUE(rows[1].endsWith(QStringLiteral("/Admin/Login"))) << rows[1].toStdString();
        EXPECT_TRUE(rows[2].endsWith(QStringLiteral("/Logout")));
        TVaskSearchEdit *edit = Panel()->Edt_Search;
        ASSERT_TRUE(edit->IsDropDownOpen());
        // The offset moves the click from the row's corner to a point inside the row.
        QTest::mouseClick(edit->ListView(), Qt::LeftButton, {}, edit->ListView()->ItemRect(row).topLeft() + QPoint(20, 5));
        QCoreApplication::processEvents();
        EXPECT_FALSE(edit->IsDropDownOpen());
        EXPECT_EQ(OpenPageID(), id) << row;
    }
}

TEST_F(ProjectPanelTest, TheGreenSwatchSendsTagTwoAndAClickElsewhereChangesNothing)
{
    Open({QStringLiteral("Home")});
    TZorvPage *page = Window->PageWorker()->CurrentPage();
    ASSERT_TRUE(page);
    // Brings the button's enabled state up to date with the open page before it is checked.
    Window->UpdateActionsNow();
    TVaskSpeedButton *tag = Panel()->Btn_ChangePageStatus;
    ASSERT_TRUE(tag->isEnabled());
    QTest::mouseClick(tag, Qt::LeftButton);
    QWidget *popup = Panel()->Popup_ChangePageStatus;
    ASSERT_TRUE(popup->isVisible());
    EXPECT_TRUE(tag->IsChecked());
    EXPECT_EQ(popup->size(), QSize(100, 156));
    // Green is the second swatch from the top but sends 2.
    auto *green = popup->findChild<QWidget *>(QStringLiteral("Rect_PageStatusGreen"));
    ASSERT_TRUE(green);
    auto *white = popup->findChild<QWidget *>(QStringLiteral("Rect_PageStatusWhite"));
    // Comparing whole rectangles also fixes the size: both swatches are 84 by 20, and a step of 24
    // leaves a gap of 4 between them.
    EXPECT_EQ(green->geometry(), white->geometry().translated(0, 24));
    EXPECT_EQ(green->size(), QSize(84, 20));
    QTest::mouseClick(green, Qt::LeftButton);
    EXPECT_EQ(int(page->PageStatus()), 2);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(tag->IsChecked());
    // Opened again and closed without a pick: the tag stays.
    QTest::mouseClick(tag, Qt::LeftButton);
    ASSERT_TRUE(popup->isVisible());
    popup->close();
    EXPECT_FALSE(tag->IsChecked());
    EXPECT_EQ(int(page->PageStatus()), 2);
}

TEST_F(ProjectPanelTest, TheExpandSwitchStepsTheLibrariesAndShowsOnePicture)
{
    TFrm_Main &w = Open({QStringLiteral("Home")});
    TFrame_ProjectPanel *p = Panel();
    // A click takes esMax and esNormal to esMin, and esMin to esNormal, so it does not lead back
    // to esMax. The picture and the hint describe what the next click would do: in esMin the hint
    // is "Restore" for the first and third case, and "Expand" in esNormal.
    struct Case { TLibsExpandState From; TLibsExpandState To; bool Max; bool Restore; const char *Hint; };
    for (const Case &c : {Case{esMax, esMin, false, true, "Restore"}, Case{esMin, esNormal, true, false, "Expand"},
                          Case{esNormal, esMin, false, true, "Restore"}}) {
        p->SetLibsExpandState(c.From);
        // The state is set on the panel and read from the window, which shows that the two stay in
        // step.
        EXPECT_EQ(w.LibsExpandState(), c.From);
        QTest::mouseClick(p->Rect_Layout, Qt::LeftButton);
        EXPECT_EQ(p->LibsExpandState(), c.To);
        EXPECT_EQ(w.LibsExpandState(), c.To);
        // isVisibleTo asks whether the picture itself is hidden within the panel, whatever the
        // state of the panel's own parents.
        EXPECT_EQ(p->Img_Max->isVisibleTo(p), c.Max);
        EXPECT_EQ(p->Img_Restore->isVisibleTo(p), c.Restore);
        EXPECT_EQ(p->Rect_Layout->property("ZvHint").toString(), QString::fromLatin1(c.Hint));
    }
    // esMax is the one state with neither picture, while its hint is the same as in esNormal.
    p->SetLibsExpandState(esMax);
    EXPECT_FALSE(p->Img_Max->isVisibleTo(p));
    EXPECT_FALSE(p->Img_Restore->isVisibleTo(p));
    EXPECT_EQ(p->Rect_Layout->property("ZvHint").toString(), QStringLiteral("Expand"));
}

TEST_F(ProjectPanelTest, TheQuickSearchSwitchFollowsAndStoresItsOption)
{
    // Set before the project opens, so the panel starts with the box hidden and the button up.
    GetAppOption()->Project()->IsShowPageQuickSearch = false;
    Open({QStringLiteral("Home")});
    TFrame_ProjectPanel *p = Panel();
    EXPECT_FALSE(p->Edt_Search->isVisible());
    EXPECT_FALSE(p->Btn_Search->IsChecked());
    QTest::mouseClick(p->Btn_Search, Qt::LeftButton);
    // Lets the focus change settle before hasFocus is asked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(p->Edt_Search->isVisible());
    EXPECT_TRUE(p->Edt_Search->hasFocus());
    EXPECT_TRUE(GetAppOption()->Project()->IsShowPageQuickSearch);
    QTest::mouseClick(p->Btn_Search, Qt::LeftButton);
    EXPECT_FALSE(p->Edt_Search->isVisible());
    EXPECT_FALSE(GetAppOption()->Project()->IsShowPageQuickSearch);
    // The hints carry the keys of the frame's actions.
    EXPECT_EQ(p->Btn_NewPage->property("ZvHint").toString(), QStringLiteral("New page (Ctrl+Enter)"));
    EXPECT_EQ(p->Btn_ProjectMoveUp->property("ZvHint").toString(), QStringLiteral("Move up (Ctrl+Up)"));
}

TEST_F(ProjectPanelTest, TheFramesCommandsFollowTheWindowsListSuspension)
{
    TFrm_Main &w = Open({QStringLiteral("Home")});
    TFrame_ProjectPanel *p = Panel();
    QAction *newPage = p->Action(QStringLiteral("Act_ProjectNewPage"));
    w.UpdateActionsNow();
    ASSERT_TRUE(newPage->isEnabled());
    ASSERT_TRUE(p->Btn_NewPage->isEnabled());
    const int before = Doc()->GetAllPageCount();

    w.SetActionListState(TFrm_Main::TActionListState::asSuspended);
    // The action was enabled a moment ago, so a pass that ran would enable it again. Staying
    // disabled shows that the pass was skipped.
    newPage->setEnabled(false);
    p->ActionListUpdate(); // a suspended list skips its pass
    EXPECT_FALSE(newPage->isEnabled());
    // Enabled by hand because QAction ignores trigger() while disabled. With that out of the way,
    // the unchanged page count shows that the suspension itself holds the command back.
    newPage->setEnabled(true);
    newPage->trigger();
    EXPECT_EQ(Doc()->GetAllPageCount(), before);

    // The same command through its button now adds exactly one page, so the suspension leaves
    // nothing blocked behind it.
    w.SetActionListState(TFrm_Main::TActionListState::asNormal);
    w.UpdateActionsNow();
    QTest::mouseClick(p->Btn_NewPage, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(Doc()->GetAllPageCount(), before + 1);
}

TEST_F(ProjectPanelTest, AltLeftAndRightWalkThePageHistory)
{
    QString second;
    TFrm_Main &w = Open({QStringLiteral("Home"), QStringLiteral("Second")});
    const QString home = OpenPageID();
    // The ID is looked up by title, since Open hands back the window and not the pages.
    for (TZorvPage *page : Doc()->GetAllPages())
        if (page->Title() == QStringLiteral("Second"))
            second = page->ID();
    ASSERT_FALSE(second.isEmpty());
    // This gives the history two entries, Home and then Second, with Second current. Alt+Left
    // steps back to Home and Alt+Right forward again.
    w.ProjectManager()->Display()->OpenPage(second);
    QCoreApplication::processEvents();
    ASSERT_EQ(OpenPageID(), second);
    // The keys go to the work area when there is a page worker, otherwise to the window. The casts
    // give both branches one type.
    QWidget *target = w.PageWorker() ? static_cast<QWidget *>(w.WorkContainer()) : static_cast<QWidget *>(&w);
    QTest::keyClick(target, Qt::Key_Left, Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(OpenPageID(), home);
    QTest::keyClick(target, Qt::Key_Right, Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(OpenPageID(), second);
}

TEST_F(ProjectPanelTest, TheMembersButtonShowsForATeamProjectAndAsksForASyncFirst)
{
    TFrm_Main &w = Open({QStringLiteral("Home")});
    TFrame_ProjectPanel *p = Panel();
    int opened = 0;
    // Counts the requests to open the members, so the test can tell a refused click from one that
    // went through.
    p->OnOpenContributors = [&opened] { ++opened; };
    w.UpdateActionsNow();
    EXPECT_FALSE(p->Btn_Contributors->isVisibleTo(p));
    CurrentProjectType = ptTeamProject; // the fixture puts the kind back
    // The button's visibility follows the update pass, so changing the project type alone is not
    // enough.
    w.UpdateActionsNow();
    ASSERT_TRUE(p->Btn_Contributors->isVisibleTo(p));
    QTest::mouseClick(p->Btn_Contributors, Qt::LeftButton);
    // Not on the service yet: a box the user closes says so, and what to do.
    EXPECT_EQ(Boxes.Texts, QStringList{MessageTable[msgTeamNotUploadedYet]});
    EXPECT_EQ(opened, 0);
    // Once there is a sync ID the click goes through: opened rises to 1 and the list of boxes
    // stays at the one message from before.
    Doc()->EnterpriseParams().SyncID = QStringLiteral("S-1");
    QTest::mouseClick(p->Btn_Contributors, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Boxes.Texts.size(), 1);
}

} // namespace
