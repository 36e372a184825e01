// The new-page-with-link dialog and its command, and the page-error dialog.
#include "MainWindowFixture.h"

#include "../editor/PageXmlHelpers.h"

#include <EnglishMessageTexts.h>
#include <ScopedEnvironment.h>
#include <ScopedLanguage.h>
#include <TestSupport.h>

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <controls/VaskControls.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UZorvDocument.h>
#include <document/UZorvLinksData.h>
#include <document/UZorvPageDocument_new.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvaneOptions.h>
#include <kinds/ZvKindsRegistration.h>
#include <shell/FormCreateNewPageWithLink.h>
#include <controls/VaskTabButtons.h>
#include <panels/UPageLinkPanel.h>
#include <panels/UPropPanelContainer.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Adds one member to the window fixture. As a member, English is built before each test's body and
// destroyed after it, so the English texts stay in place for the whole of a test, dialogs
// included.
class PageLinkDialogsTest : public zvtest::MainWindowFixture
{
protected:
    TEnglishMessageTexts English;
};

/** What the user does in the dialog once it is up; OK when AOk, else Escape. */
struct TDialogScript
{
    // Typed over whatever title the dialog comes up with, so it is the full new title and not an
    // addition to the old one.
    QString Title;
    bool Clone = false;
    bool Jump = true;
    bool Ok = true;
    // Read from the dialog as it came up.
    QString StartTitle;
    // These stay false when the dialog never comes up, so an expected false means something only
    // together with Shown.
    bool StartClone = false, StartJump = false, CloneVisible = false, OkEnabledAtStart = false;
    bool Shown = false;
};

// Call this right before the action that opens the dialog. The action blocks in the dialog's modal
// loop, and the zero timer armed here fires inside that loop. AScript is captured by reference, so
// it must live until the timer has fired.
void RunWhenShown(TDialogScript &AScript)
{
    QTimer::singleShot(0, [&AScript] {
        auto *dlg = qobject_cast<TFrm_CreateNewPageWithLink *>(QApplication::activeModalWidget());
        // A failed ASSERT leaves this lambda and not the test, which is why the tests look at
        // Shown once the command has returned.
        ASSERT_NE(dlg, nullptr);
        AScript.Shown = true;
        // The starting state is read before any input, because the typing and clicking below
        // change the same widgets.
        AScript.StartTitle = dlg->Edt_PageTitle->text();
        AScript.StartClone = dlg->Chk_Clone->isChecked();
        AScript.StartJump = dlg->Chk_CreateNewPageAfterSkip->isChecked();
        AScript.CloneVisible = dlg->Chk_Clone->isVisible();
        AScript.OkEnabledAtStart = dlg->ButtonOK()->isEnabled();
        // The whole title is selected: typing replaces it.
        QTest::keyClicks(dlg->Edt_PageTitle, AScript.Title);
        // A click toggles, so it is sent only when the box differs from the wish. A hidden box is
        // left alone, whatever Clone says. The click lands 8 pixels from the left edge at mid
        // height, not at the widget's centre, which is where QTest clicks by default.
        if (dlg->Chk_Clone->isVisible() && dlg->Chk_Clone->isChecked() != AScript.Clone)
            QTest::mouseClick(dlg->Chk_Clone, Qt::LeftButton, {}, QPoint(8, dlg->Chk_Clone->height() / 2));
        if (dlg->Chk_CreateNewPageAfterSkip->isChecked() != AScript.Jump)
            QTest::mouseClick(dlg->Chk_CreateNewPageAfterSkip, Qt::LeftButton, {},
                              QPoint(8, dlg->Chk_CreateNewPageAfterSkip->height() / 2));
        // Both ways out end the modal loop. With OK disabled the script rejects the dialog even
        // when Ok is set, since a click on a disabled button would leave the dialog up and the
        // command would never return.
        if (AScript.Ok && dlg->ButtonOK()->isEnabled())
            QTest::mouseClick(dlg->ButtonOK(), Qt::LeftButton);
        else
            dlg->reject();
    });
}

TEST_F(PageLinkDialogsTest, AnEmptyTitleKeepsOkOffAndBlanksTurnItOn)
{
    TFrm_CreateNewPageWithLink dlg;
    dlg.show();
    // The second half covers a platform that gives the test window no focus: no widget has it
    // then, and the check passes.
    EXPECT_TRUE(dlg.Edt_PageTitle->hasFocus() || !QApplication::focusWidget());
    EXPECT_FALSE(dlg.ButtonOK()->isEnabled());
    // The button follows the raw text while PageTitle() returns it trimmed. Two blanks therefore
    // enable OK although the title is empty, and " Cart " with its surrounding tabs comes back as
    // "Cart".
    QTest::keyClicks(dlg.Edt_PageTitle, QStringLiteral("  "));
    EXPECT_TRUE(dlg.ButtonOK()->isEnabled());
    EXPECT_EQ(dlg.PageTitle(), QString());
    // One Backspace for each blank typed above. With the field empty again OK must go off, so the
    // button's state has to follow later changes too and not just the first.
    QTest::keyClick(dlg.Edt_PageTitle, Qt::Key_Backspace);
    QTest::keyClick(dlg.Edt_PageTitle, Qt::Key_Backspace);
    EXPECT_FALSE(dlg.ButtonOK()->isEnabled());
    QTest::keyClicks(dlg.Edt_PageTitle, QStringLiteral("\t Cart \t"));
    EXPECT_EQ(dlg.PageTitle(), QStringLiteral("Cart"));
    // Hiding the clone box unticks it.
    dlg.Chk_Clone->setChecked(true);
    // The box is ticked first, otherwise IsClone() would be false with or without the hiding.
    dlg.SetShowClone(false);
    EXPECT_FALSE(dlg.Chk_Clone->isVisible());
    EXPECT_FALSE(dlg.IsClone());
    zvtest::SaveShot(dlg.grab(), QStringLiteral("create-page-with-link.png"));
}

TEST_F(PageLinkDialogsTest, TheCommandMakesTheLinkedPageAndRemembersTheChoices)
{
    using pagexml::SizedControl;
    const QString file = MakeProject(QStringLiteral("newlink.zv"), {"Home"}, [](TZorvDocument *D) {
        pagexml::AppendControls(D->GetAllPages().at(0)->PageDocument()->ControlsData(),
                                SizedControl(QStringLiteral("B1"), QStringLiteral("Button"), 0, 100, 100, 80, 30));
    });
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TZorvPageWorker *worker = w.PageWorker();
    TZorvComponent *b1 = worker->RootGroup()->GetComByID(QStringLiteral("B1"), false);
    ASSERT_NE(b1, nullptr);
    // The new link has no target yet. The same pointer goes to the first three runs, so a later
    // run points the link at a newer page.
    TZorvLink *link = b1->Links().Add();
    const QString home = worker->CurrentPage()->ID();
    // Page counts below are compared with this number and not with a fixed one, so they do not
    // depend on how many pages MakeProject sets up.
    const int pagesBefore = int(Doc()->GetAllPages().size());

    // Blanks: nothing is made, but the choices are kept.
    TDialogScript blanks;
    blanks.Title = QStringLiteral("   ");
    blanks.Jump = false;
    RunWhenShown(blanks);
    // The three blanks enable OK, so the script really clicks it. The command then sees an empty
    // trimmed title and makes no page, yet the unticked jump box has already reached the options.
    CreatePageWithLink(w, QStringLiteral("B1"), link);
    ASSERT_TRUE(blanks.Shown);
    EXPECT_FALSE(blanks.OkEnabledAtStart);
    EXPECT_TRUE(blanks.CloneVisible);
    EXPECT_EQ(int(Doc()->GetAllPages().size()), pagesBefore);
    EXPECT_FALSE(GetAppOption()->IsCreatePageAfterOpenPage);

    // A title with forbidden characters, not opened afterwards.
    TDialogScript plain;
    // The slash and the colon are dropped from the page's title, giving "abc", while the
    // remembered title keeps the text as typed. The third run starts with "a/b:c".
    plain.Title = QStringLiteral("a/b:c");
    plain.Jump = false;
    RunWhenShown(plain);
    CreatePageWithLink(w, QStringLiteral("B1"), link);
    // The dialog came up unticked because the blanks run stored that choice, although it made no
    // page.
    EXPECT_FALSE(plain.StartJump);
    ASSERT_EQ(int(Doc()->GetAllPages().size()), pagesBefore + 1);
    TZorvPage *made = nullptr;
    for (TZorvPage *p : Doc()->GetAllPages())
        if (p->Title() == QStringLiteral("abc"))
            made = p;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(ShownPage(), QStringLiteral("Home"));
    // The connection is kept at both ends: the link names its target page, and the new page
    // records the page and component that lead to it. The checks below cover the second half.
    EXPECT_EQ(link->TargetPageID(), made->ID());
    ASSERT_EQ(made->LinkSources().ComLinkSources().size(), 1);
    EXPECT_EQ(made->LinkSources().ComLinkSources().first()->SourcePageID(), home);
    EXPECT_EQ(made->LinkSources().ComLinkSources().first()->ComID(), QStringLiteral("B1"));

    // The next run starts with the last choices; a clone that opens.
    TDialogScript clone;
    clone.Title = QStringLiteral("Copy");
    clone.Clone = true;
    clone.Jump = true;
    RunWhenShown(clone);
    CreatePageWithLink(w, QStringLiteral("B1"), link);
    // The start values come from the run before: its raw title, with clone and jump both off. The
    // script then types "Copy" over the selected title and ticks both boxes.
    EXPECT_EQ(clone.StartTitle, QStringLiteral("a/b:c"));
    EXPECT_FALSE(clone.StartClone);
    EXPECT_FALSE(clone.StartJump);
    EXPECT_TRUE(GetAppOption()->IsCreatePageWithLinkByClone);
    EXPECT_EQ(int(Doc()->GetAllPages().size()), pagesBefore + 2);
    EXPECT_EQ(ShownPage(), QStringLiteral("Copy"));

    // Escape creates nothing and stores nothing.
    TDialogScript cancelled;
    cancelled.Title = QStringLiteral("Never");
    cancelled.Ok = false;
    const int pagesNow = int(Doc()->GetAllPages().size());
    // The editor shows "Copy" now, so finding B1 here also proves that the clone carried the
    // button over under its ID. The earlier b1 and link belong to the page shown before and are
    // not used again.
    TZorvComponent *again = w.PageWorker()->RootGroup()->GetComByID(QStringLiteral("B1"), false);
    ASSERT_NE(again, nullptr);
    RunWhenShown(cancelled);
    CreatePageWithLink(w, QStringLiteral("B1"), nullptr);
    EXPECT_EQ(int(Doc()->GetAllPages().size()), pagesNow);
    // "Never" was typed before the dialog was rejected, so the remembered title must still be the
    // one from the last accepted run.
    EXPECT_EQ(GetAppOption()->CreatePageWithLinkTitle, QStringLiteral("Copy"));
}

TEST_F(PageLinkDialogsTest, ANewPageForAContentPanelBecomesItsShownAreasContent)
{
    // A content panel shows other pages: no clone choice, the new page is the shown area's
    // content, and no link source is recorded for it.
    ZvRegisterKinds();
    const QString file = MakeProject(QStringLiteral("contentlink.zv"), {"Home"}, [](TZorvDocument *D) {
        pagexml::AppendControls(
            D->GetAllPages().at(0)->PageDocument()->ControlsData(),
            QStringLiteral(
                "<control controlID=\"cp\" controlTypeID=\"ContentPanel\" x=\"10\" y=\"10\" w=\"200\" h=\"150\">"
                "<controlProperties><groupChildrenDescriptors>"
                "<control controlID=\"a\" controlTypeID=\"ScrollArea\" x=\"0\" y=\"0\" w=\"200\" h=\"150\">"
                "<controlProperties><groupChildrenDescriptors>"
                "<control controlID=\"v\" controlTypeID=\"ScrollViewPort\" x=\"0\" y=\"0\" w=\"200\" h=\"150\">"
                "<controlProperties><basic alias=\"viewPort\"/></controlProperties></control>"
                "</groupChildrenDescriptors></controlProperties></control>"
                "</groupChildrenDescriptors></controlProperties></control>"));
    });
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker->RootGroup()->GetComByID(QStringLiteral("cp"), false), nullptr);
    const int pagesBefore = int(Doc()->GetAllPages().size());

    TDialogScript script;
    script.Title = QStringLiteral("Inside");
    // Asks for a clone on purpose. The box is hidden for a content panel, so the script cannot
    // tick it and the wish has no effect.
    script.Clone = true;
    script.Jump = false;
    RunWhenShown(script);
    // No link is passed: the command has to find the place itself. It is started on cp, and the
    // link ends up on the viewport v inside the panel's scroll area.
    CreatePageWithLink(w, QStringLiteral("cp"), nullptr);
    ASSERT_TRUE(script.Shown);
    EXPECT_FALSE(script.CloneVisible);
    ASSERT_EQ(int(Doc()->GetAllPages().size()), pagesBefore + 1);
    TZorvPage *made = nullptr;
    for (TZorvPage *p : Doc()->GetAllPages())
        if (p->Title() == QStringLiteral("Inside"))
            made = p;
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->LinkSources().ComLinkSources().isEmpty());
    // The last argument is true because v lies two levels below the top-level panel. Top-level
    // components such as cp and B1 are found with false.
    TZorvComponent *v = w.PageWorker()->RootGroup()->GetComByID(QStringLiteral("v"), true);
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(v->Links().HasLinks());
    EXPECT_EQ(v->Links().Items(0)->TargetPageID(), made->ID());
    EXPECT_EQ(v->Links().Items(0)->LinkType, ltIncludePage);
    EXPECT_TRUE(v->Links().Items(0)->IsApplyIncludePage);
}

TEST_F(PageLinkDialogsTest, TheEnglishContactLineIsNoLink)
{
    QStringList opened;
    // The opener is set on the class and not on one dialog, so it serves every dialog of this
    // test. It records the address instead of opening it, and it refers to the local list.
    TFrmPageErrorHint::SetAddressOpener([&opened](const QString &A) {
        opened << A;
        return true;
    });
    {
        TFrmPageErrorHint english(nullptr, false);
        english.show();
        EXPECT_FALSE(english.IsContactLink());
        EXPECT_EQ(english.Label2->cursor().shape(), Qt::ArrowCursor);
        EXPECT_EQ(english.Label2->text(), TURLHelper::SupportEmail);
        QTest::mouseClick(english.Label2, Qt::LeftButton);
        // Checked before the click on Label3, which adds the support address to the same list.
        EXPECT_TRUE(opened.isEmpty());
        QTest::mouseClick(english.Label3, Qt::LeftButton);
        EXPECT_EQ(opened, QStringList{TURLHelper::SupportUrl});
        EXPECT_TRUE(english.Label1->text().startsWith(QStringLiteral("Sorry. Page data error founded.\n")));
        zvtest::SaveShot(english.grab(), QStringLiteral("page-error-english.png"));
    }
    // Under a Chinese interface the line invites to the chat group, and only with its number:
    // without one it is the support address, as under every other language.
    TScopedLanguage language(QStringLiteral("Chinese"));
    EXPECT_TRUE(language.Loaded);
    // One row per value of the environment variable, null meaning unset. Opened is what a click on
    // the contact line must open. An empty list also means that the line is no link and keeps the
    // arrow cursor. "000000000x" is not all digits and counts as no number.
    const struct {
        const char *Group;
        QString Line;
        QStringList Opened;
    } cases[] = {
        {nullptr, TURLHelper::SupportEmail, {}},
        {"000000000x", TURLHelper::SupportEmail, {}},
        {"123456789", QStringLiteral("QQ群: 123456789"), {TURLHelper::ChatGroupUrl}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Group ? c.Group : "unset");
        // Set before the dialog is built, so that the dialog finds it. It is destroyed after the
        // dialog, at the end of each round.
        const TScopedEnvironment group("ZORVANE_CHAT_GROUP", c.Group);
        // The list is shared by all the dialogs here. At the first round it still holds the
        // support address from the English part.
        opened.clear();
        TFrmPageErrorHint chinese(nullptr, true);
        chinese.show();
        EXPECT_EQ(chinese.Label2->text(), c.Line);
        EXPECT_EQ(chinese.IsContactLink(), !c.Opened.isEmpty());
        EXPECT_EQ(chinese.Label2->cursor().shape(), c.Opened.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
        QTest::mouseClick(chinese.Label2, Qt::LeftButton);
        EXPECT_EQ(opened, c.Opened);
        zvtest::SaveShot(chinese.grab(), QStringLiteral("page-error-zh-%1.png").arg(c.Opened.isEmpty() ? "without-group" : "with-group"));
    }
    // Takes the opener away before the list it refers to goes out of scope. The checks above are
    // all EXPECTs, so a failed one still gets here.
    TFrmPageErrorHint::SetAddressOpener(nullptr);
}

TEST_F(PageLinkDialogsTest, APageThatFailedToLoadShowsTheErrorDialogOnce)
{
    const QString file = MakeProject(QStringLiteral("broken.zv"), {"Home"});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker, nullptr);
    int shown = 0;
    // Counts and closes the error dialog if one is up when the timer fires. With a dialog the
    // timer fires in its modal loop, otherwise in the next processEvents(), where it finds nothing
    // and counts nothing.
    auto closeWhenShown = [&shown] {
        QTimer::singleShot(0, [&shown] {
            if (auto *dlg = qobject_cast<TFrmPageErrorHint *>(QApplication::activeModalWidget())) {
                ++shown;
                dlg->accept();
            }
        });
    };
    // A page is shown: the editor's error changes nothing.
    closeWhenShown();
    worker->OnError(worker, QStringLiteral("ErrLoadPage"));
    // No dialog ran a loop here, so the pending timer is run by hand. Left waiting, it would fire
    // during a later step.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 0);
    // No page left in the editor: the user is told whom to ask.
    worker->Clear(false, false);
    closeWhenShown();
    worker->OnError(worker, QStringLiteral("ErrLoadPage"));
    // No processEvents() is needed: OnError returns after the dialog has been closed, and by then
    // the timer has counted it.
    EXPECT_EQ(shown, 1);
    // Other errors are only logged.
    closeWhenShown();
    worker->OnError(worker, QStringLiteral("ErrOther"));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 1);
}

/** The page-link section's new-page button of the real window runs the command on the selected link. */
TEST_F(PageLinkDialogsTest, ThePanelsNewPageButtonMakesThePageItsLinkTargets)
{
    using pagexml::SizedControl;
    const QString file = MakeProject(QStringLiteral("panellink.zv"), {"Home"}, [](TZorvDocument *D) {
        pagexml::AppendControls(D->GetAllPages().at(0)->PageDocument()->ControlsData(),
                                SizedControl(QStringLiteral("B1"), QStringLiteral("Button"), 0, 100, 100, 80, 30));
    });
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker, nullptr);
    TZorvComponent *b1 = worker->RootGroup()->GetComByID(QStringLiteral("B1"), false);
    ASSERT_NE(b1, nullptr);
    if (b1->Links().Count() == 0)
        b1->Links().Add();
    QCoreApplication::processEvents();
    // The button's centre goes from its own coordinates to the scene and then to the viewport,
    // where the mouse event is sent. This selects B1, so that the panel has a link to show.
    QTest::mouseClick(worker->viewport(), Qt::LeftButton, {},
                      worker->mapFromScene(b1->mapToScene(b1->boundingRect().center())));
    auto *box = w.findChild<TZorvPropPanelContainer *>();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->SwitchBar()->Items()[1], Qt::LeftButton);
    TPageLinkPanel *panel = box->PageLinkPanel();
    ASSERT_NE(panel, nullptr);
    // Taken before the command runs. The last check reads the target from this same link, which
    // shows that the button worked on the link selected in the panel.
    TZorvLink *link = panel->CurrentLink();
    ASSERT_NE(link, nullptr);
    const int pagesBefore = int(Doc()->GetAllPages().size());

    TDialogScript script;
    script.Title = QStringLiteral("Cart");
    script.Jump = false;
    RunWhenShown(script);
    QTest::mouseClick(panel->PageLinkToolbar()->BtnNewPage(), Qt::LeftButton);
    ASSERT_TRUE(script.Shown);
    ASSERT_EQ(int(Doc()->GetAllPages().size()), pagesBefore + 1);
    TZorvPage *made = nullptr;
    for (TZorvPage *p : Doc()->GetAllPages())
        if (p->Title() == QStringLiteral("Cart"))
            made = p;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(link->TargetPageID(), made->ID());
}

} // namespace
