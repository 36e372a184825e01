// The new-project dialog: platform tiles, presets, typed sizes, remembered sizes,
// the team name check, and the window's new-project command.
#include "MainWindowFixture.h"

#include <EnglishMessageTexts.h>

#include <controls/VaskAction.h>
#include <foundation/UZorvaneOptions.h>

#include <controls/UPromptWindows.h>
#include <controls/VaskControls.h>
#include <controls/VaskSmallControls.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvProjectManager.h>
#include <editor/UZorvPageWorker.h>
#include <shell/FormNewProject2.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Checks the path from a choice in the dialog to the parameters it hands on and the project made
// from them. Most tests build TFrm_NewProject2 directly, work its widgets and read
// GetProjectParams or the options object. The command tests trigger the window's Act_ProjectNew
// instead, so they answer the modal dialog from a timer queued beforehand and then look at Doc().
// Sizes and the last platform live in the application's options, shared between dialogs, so what
// one dialog stores on OK shows up in the next.
class NewProjectDialogTest : public zvtest::MainWindowFixture
{
protected:
    TEnglishMessageTexts English;
};

// The platform's enum value doubles as the tile's index in the group, so the tiles must be added
// in enum order for this helper to hit the right one.
void ClickTile(TFrm_NewProject2 &ADlg, TZorvPlatform APlatform)
{
    TPlatformItem *tile = ADlg.PlatformGroup().Item(int(APlatform));
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
}

void TypeInto(TVaskSpinBox *ASpin, const QString &AText)
{
    ASpin->setFocus();
    // With the old text selected, the first key replaces it; otherwise the digits would be added
    // to the value already there.
    ASpin->selectAll();
    QTest::keyClicks(ASpin, AText);
    // Turns the typed text into the field's value at once, without waiting for Enter or a loss of
    // focus.
    ASpin->interpretText();
}

// Other tests pick presets by bare position (3 for the Android phone, 4 for the phone's Custom),
// so a reordered table would change what they choose. Titles are compared exactly, down to the
// double space in the iPad Pro entry.
TEST_F(NewProjectDialogTest, PresetTablesHoldTheirEntriesInOrder)
{
    const QList<TMobileSize> phones = MobileAppSizes(), pads = PadAppSizes(), more = MoreAppSizes();
    ASSERT_EQ(phones.size(), 5);
    ASSERT_EQ(pads.size(), 4);
    ASSERT_EQ(more.size(), 13);
    EXPECT_EQ(phones[3].Title, QStringLiteral("Android | 360 x 640"));
    EXPECT_EQ(phones[3].MobileType, mmtAndroid);
    EXPECT_EQ(phones[4].Title, QStringLiteral("Custom"));
    EXPECT_EQ(pads[1].Title, QStringLiteral("iPad Pro | 1024  x 1366"));
    EXPECT_EQ(pads[2].MobileType, mmtTablet);
    EXPECT_EQ(more.first().Title, QStringLiteral("1024 x 1280"));
    EXPECT_EQ(more.last().Title, QStringLiteral("320 x 480"));
    EXPECT_EQ(more[5].Width, 768.f);
    EXPECT_EQ(more[5].Height, 1366.f);
}

TEST_F(NewProjectDialogTest, TheGroupChecksItsSetUp)
{
    TPlatformItemGroup group;
    // Adding a tile before SetContent has given the group a parent widget must throw.
    EXPECT_THROW(group.AddItem(QPixmap(), QStringLiteral("x"), 0, 0), std::logic_error);
    QWidget content;
    group.SetContent(&content);
    TPlatformItem *second = nullptr;
    group.AddItem(QPixmap(), QStringLiteral("a"), 0, 0);
    second = group.AddItem(QPixmap(), QStringLiteral("b"), 1, 0);
    EXPECT_EQ(second->geometry(), QRect(134, 20, 104, 120));
    QList<QPair<int, int>> changes;
    group.OnSelectedChange = [&](TPlatformItemGroup *, int ANew, int AOld) { changes.append({ANew, AOld}); };
    group.SetSelectedIndex(1);
    group.SetSelectedIndex(1);
    // Selecting the index that is already selected still calls back, with new and old equal. The
    // first pair shows that tile 0 counted as selected before any explicit choice.
    EXPECT_EQ(changes, (QList<QPair<int, int>>{{1, 0}, {1, 1}}));
    EXPECT_TRUE(second->Selected());
    EXPECT_EQ(second->FillColor(), 0xFF41C7D6u);
    EXPECT_FALSE(group.Item(0)->Selected());
    // The list the callback writes to is declared after the group and so is destroyed before it;
    // dropping the callback here leaves the group with no reference to it.
    group.OnSelectedChange = nullptr;
    group.SetSelectedIndex(-1);
    // Index -1 means no tile, and then there is no platform to return.
    EXPECT_THROW(group.GetZorvPlatform(), std::logic_error);
}

TEST_F(NewProjectDialogTest, DeviceSizesFollowOrientationAndTheFieldLimits)
{
    struct Case
    {
        TZorvPlatform Platform;
        int Preset; // -1: typed
        QString Width, Height;
        bool Landscape;
        QSize Expected;
        TZorvMobileType Type;
    };
    // Orientation decides which side is the width on phones and tablets: preset 360 x 640 in
    // landscape gives 640 x 360, and a typed 800 x 400 in portrait gives 400 x 800. The web,
    // custom and white board sizes are not turned, so 333 x 222 stays as typed. The web row types
    // a width of 200 and gets 500, the field's lower limit.
    const Case cases[] = {
        {MtMobile, 3, {}, {}, true, QSize(640, 360), mmtAndroid},
        {MtMobile, 4, QStringLiteral("800"), QStringLiteral("400"), false, QSize(400, 800), mmtAndroid},
        {MtMobile, 0, {}, {}, false, QSize(375, 667), mmtIOS},
        {MtPad, 2, {}, {}, true, QSize(1280, 800), mmtTablet},
        {MtWeb, -1, QStringLiteral("200"), QStringLiteral("900"), false, QSize(500, 900), mmtNone},
        {MtCustom, -1, QStringLiteral("333"), QStringLiteral("222"), true, QSize(333, 222), mmtNone},
        {MtDesktop, -1, {}, {}, false, QSize(800, 600), mmtNone},
        {MtBlank, -1, {}, {}, true, QSize(6000, 6000), mmtNone},
    };
    for (const Case &c : cases) {
        // The trace number is the platform's value times ten plus the preset, so a preset of -1
        // lands one below the round number.
        SCOPED_TRACE(int(c.Platform) * 10 + c.Preset);
        TFrm_NewProject2 dlg;
        dlg.show();
        ClickTile(dlg, c.Platform);
        EXPECT_EQ(dlg.PlatformGroup().SelectedIndex(), int(c.Platform));
        if (c.Preset >= 0)
            dlg.Cmb_MobilePageSize->setCurrentIndex(c.Preset);
        // The size fields show only for the last entry of each list, Custom, which is index 4 for
        // phones and 3 for tablets.
        if (c.Platform == MtMobile || c.Platform == MtPad)
            EXPECT_EQ(dlg.Num_Width->isVisibleTo(&dlg), c.Preset == (c.Platform == MtMobile ? 4 : 3));
        if (!c.Width.isEmpty()) {
            TypeInto(dlg.Num_Width, c.Width);
            TypeInto(dlg.Num_Height, c.Height);
        }
        // Set in code rather than clicked, because the box is hidden for some platforms. The
        // orientation still reaches the parameters there, even where it leaves the size alone.
        if (c.Landscape != dlg.Chk_landscape->isChecked())
            dlg.Chk_landscape->setChecked(c.Landscape);
        const TZorvProjectParams p = dlg.GetProjectParams();
        EXPECT_EQ(p.ZorvPlatform, c.Platform);
        EXPECT_EQ(p.FDefaultPageSize, c.Expected);
        EXPECT_EQ(p.FMobileType, c.Type);
        EXPECT_EQ(p.ScreenOrientation, c.Landscape ? MoLandscape : MoPortrait);
        EXPECT_EQ(p.PageRatio, c.Platform == MtMobile ? 16.0f / 9.0f : 0.f);
    }
}

TEST_F(NewProjectDialogTest, TheWebWidthFieldStopsAtThreeThousand)
{
    TFrm_NewProject2 dlg;
    dlg.show();
    ClickTile(dlg, MtWeb);
    EXPECT_EQ(dlg.Num_Width->value(), 1100.0); // nothing remembered yet
    EXPECT_EQ(dlg.Num_Height->value(), 6000.0);
    TypeInto(dlg.Num_Width, QStringLiteral("9999"));
    // Only an upper bound is checked, because a spin box may refuse the digit that would pass its
    // maximum and keep 999 instead of clamping. SetValue below does clamp, from 5000 to exactly
    // 3000.
    EXPECT_LE(dlg.Num_Width->value(), 3000.0);
    dlg.Num_Width->SetValue(5000);
    EXPECT_EQ(dlg.Num_Width->value(), 3000.0);
    EXPECT_EQ(dlg.GetProjectParams().FDefaultPageSize.width(), 3000);
    // The phone's fields stop at 2,000.
    ClickTile(dlg, MtMobile);
    // The limits belong to the platform, not to the fields: the same Num_Height that took 6000 for
    // the web now stops at 2000.
    dlg.Cmb_MobilePageSize->setCurrentIndex(4);
    dlg.Num_Height->SetValue(5000);
    EXPECT_EQ(dlg.Num_Height->value(), 2000.0);
}

TEST_F(NewProjectDialogTest, WebSizesSurviveATripThroughDesktopAndAreRememberedOnOk)
{
    {
        TFrm_NewProject2 dlg;
        dlg.show();
        ClickTile(dlg, MtWeb);
        TypeInto(dlg.Num_Width, QStringLiteral("1280"));
        TypeInto(dlg.Num_Height, QStringLiteral("3000"));
        ClickTile(dlg, MtDesktop);
        EXPECT_FALSE(dlg.Lay_PageSize->isVisible());
        // Going back to the web tile must restore the typed 1280 x 3000, not the 1100 x 6000
        // default, although nothing has been stored in the options yet.
        ClickTile(dlg, MtWeb);
        EXPECT_EQ(dlg.Num_Width->value(), 1280.0);
        EXPECT_EQ(dlg.Num_Height->value(), 3000.0);
        TypeInto(dlg.Num_Width, QStringLiteral("1440"));
        QTest::mouseClick(dlg.ButtonOK(), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), int(mrOk));
    }
    // OK stores the fields as they stand at that moment: the width typed last, with the height
    // left over from the earlier entry.
    EXPECT_EQ(GetAppOption()->Project()->WebDefaultSize, QSize(1440, 3000));
    TFrm_NewProject2 again;
    again.SetProjectPlatform(MtWeb);
    EXPECT_EQ(again.Num_Width->value(), 1440.0);
    // A cancel keeps the remembered size as it was.
    TypeInto(again.Num_Width, QStringLiteral("900"));
    again.reject();
    EXPECT_EQ(GetAppOption()->Project()->WebDefaultSize, QSize(1440, 3000));
}

TEST_F(NewProjectDialogTest, OthersSetsTheFieldsButKeepsTheMobileType)
{
    TFrm_NewProject2 dlg;
    dlg.show();
    ClickTile(dlg, MtMobile);
    dlg.Cmb_MobilePageSize->setCurrentIndex(1);
    EXPECT_EQ(dlg.MobileType(), mmtIOS);
    EXPECT_FALSE(dlg.Num_Width->isVisible()); // a preset hides the fields and the link
    dlg.Cmb_MobilePageSize->setCurrentIndex(4);
    EXPECT_TRUE(dlg.Lab_MoreAppSize->isVisible());
    // Triggers the menu's ninth action without opening the menu. It fills in the two numbers only,
    // so the mobile type stays the Custom entry's mmtAndroid.
    dlg.Pop_MoreAppSize->actions().at(8)->trigger(); // 600 x 800
    EXPECT_EQ(dlg.Num_Width->value(), 600.0);
    EXPECT_EQ(dlg.Num_Height->value(), 800.0);
    EXPECT_EQ(dlg.MobileType(), mmtAndroid);
    ClickTile(dlg, MtWeb);
    EXPECT_FALSE(dlg.Lab_MoreAppSize->isVisible());
    EXPECT_FALSE(dlg.Chk_landscape->isVisible());
}

TEST_F(NewProjectDialogTest, ATeamNameWithADotDisablesOkAndShowsTheCallout)
{
    TFrm_NewProject2 dlg;
    dlg.SetNewProjectType(ptTeamProject);
    dlg.show();
    EXPECT_EQ(dlg.Title(), MessageTable[msgEnterpriseActionProjectNew]);
    EXPECT_TRUE(dlg.Lay_Title->isVisible());
    EXPECT_EQ(dlg.focusWidget(), dlg.Edt_Title);
    dlg.Edt_Title->selectAll();
    QTest::keyClicks(dlg.Edt_Title, QStringLiteral("my.team"));
    EXPECT_FALSE(dlg.ButtonOK()->isEnabled());
    ASSERT_NE(TPromptMessage::Current(), nullptr);
    EXPECT_EQ(TPromptMessage::Current()->TextLabel()->text(), MessageTable[msgEnterpriseProjectTreeRenameInvalid]);
    // Enter does not close it either.
    QTest::keyClick(dlg.Edt_Title, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    // Five backspaces take ".team" off "my.team". The dot goes with the last one, which is when OK
    // comes back and the callout closes.
    QTest::keyClick(dlg.Edt_Title, Qt::Key_Backspace);
    QTest::keyClick(dlg.Edt_Title, Qt::Key_Backspace);
    QTest::keyClick(dlg.Edt_Title, Qt::Key_Backspace);
    QTest::keyClick(dlg.Edt_Title, Qt::Key_Backspace);
    QTest::keyClick(dlg.Edt_Title, Qt::Key_Backspace);
    EXPECT_EQ(dlg.Edt_Title->text(), QStringLiteral("my"));
    EXPECT_TRUE(dlg.ButtonOK()->isEnabled());
    EXPECT_EQ(TPromptMessage::Current(), nullptr);
    dlg.Edt_Title->setText(QStringLiteral("   "));
    EXPECT_FALSE(dlg.ButtonOK()->isEnabled());
    // Calling done directly goes around the disabled button, so this shows that the dialog itself
    // turns down a blank name.
    dlg.done(mrOk); // an empty name refuses to close
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_NE(TPromptMessage::Current(), nullptr);
    EXPECT_EQ(TPromptMessage::Current()->TextLabel()->text(),
              MessageTable[msgEnterpriseProjectTreePleaseInputNewProjectName]);
    dlg.Edt_Title->setText(QStringLiteral(" Alpha "));
    QTest::mouseClick(dlg.ButtonOK(), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    // The title is trimmed on its way into the parameters.
    EXPECT_EQ(dlg.GetProjectParams().FProjectTitle, QStringLiteral("Alpha"));
}

TEST_F(NewProjectDialogTest, APersonalProjectHidesTheNameAndAlwaysCloses)
{
    TFrm_NewProject2 dlg;
    dlg.show();
    EXPECT_EQ(dlg.Title(), MessageTable[msgMainNewProject]);
    EXPECT_FALSE(dlg.Lay_Title->isVisible());
    // The same kind of name that blocks a team project is ignored here, since the default project
    // type does not check it.
    dlg.Edt_Title->setText(QStringLiteral("a.b"));
    QTest::mouseClick(dlg.ButtonOK(), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), int(mrOk));
}

TEST_F(NewProjectDialogTest, TheNewProjectCommandCreatesTheChosenProjectInTheWindow)
{
    TFrm_Main &w = ShowWindow();
    GetAppOption()->Project()->LastChoosedPlatform = MtPad;
    bool shown = false;
    // Starts as a platform other than the expected MtPad, so a value that was never set cannot
    // pass.
    TZorvPlatform startedOn = MtCustom;
    // Must be queued before the trigger below, which does not return until the modal dialog
    // closes; the timer fires inside the dialog's own event loop. A failed ASSERT in the lambda
    // leaves only the lambda, so the shown flag tells the test whether the answer ran.
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<TFrm_NewProject2 *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        shown = true;
        startedOn = TZorvPlatform(dlg->PlatformGroup().SelectedIndex());
        ClickTile(*dlg, MtMobile);
        dlg->Cmb_MobilePageSize->setCurrentIndex(3);
        dlg->Chk_landscape->setChecked(true);
        QTest::mouseClick(dlg->ButtonOK(), Qt::LeftButton);
    });
    ASSERT_TRUE(w.Act_ProjectNew->isVisible());
    w.Act_ProjectNew->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(startedOn, MtPad);
    ASSERT_NE(Doc(), nullptr);
    const TZorvProjectParams &p = Doc()->ProjectParam().Params;
    EXPECT_EQ(p.ZorvPlatform, MtMobile);
    EXPECT_EQ(p.FDefaultPageSize, QSize(640, 360));
    EXPECT_EQ(p.FMobileType, mmtAndroid);
    // The remembered platform is read when the dialog opens and written again on OK, so it moves
    // from MtPad to MtMobile.
    EXPECT_EQ(GetAppOption()->Project()->LastChoosedPlatform, MtMobile);
}

TEST_F(NewProjectDialogTest, ACancelledDialogCreatesNothing)
{
    TFrm_Main &w = ShowWindow();
    QTimer::singleShot(0, [] {
        // Escape goes to whichever dialog is modal at that moment; without it the trigger below
        // would not return.
        if (auto *dlg = qobject_cast<TFrm_NewProject2 *>(QApplication::activeModalWidget()))
            QTest::keyClick(dlg, Qt::Key_Escape);
    });
    w.Act_ProjectNew->trigger();
    EXPECT_EQ(Doc(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

/** Each platform chosen with its tile and OK: the new project's page has a real size. */
class NewProjectPageSizeTest : public NewProjectDialogTest, public ::testing::WithParamInterface<std::pair<TZorvPlatform, QSize>>
{
};

TEST_P(NewProjectPageSizeTest, TheNewProjectsPageHasARealSize)
{
    const auto [platform, size] = GetParam();
    TFrm_Main &w = ShowWindow();
    QTimer::singleShot(0, [platform] {
        auto *dlg = qobject_cast<TFrm_NewProject2 *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        ClickTile(*dlg, platform);
        QTest::mouseClick(dlg->ButtonOK(), Qt::LeftButton);
    });
    w.Act_ProjectNew->trigger();
    ASSERT_NE(Doc(), nullptr);
    ASSERT_NE(w.PageWorker(), nullptr);
    // The size is checked in the editor's view here and in the page's document below, as the two
    // could differ.
    EXPECT_EQ(w.PageWorker()->GetContentSize(), QSizeF(size));
    TZorvPage *page = w.PageWorker()->CurrentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageDocument()->PageSize(), size);
    if (platform != MtBlank) // the white board's status names no size
        EXPECT_TRUE(w.Lab_PageWokeStatus->text().contains(QStringLiteral("[ %1 x %2 ]").arg(size.width()).arg(size.height())))
            << w.Lab_PageWokeStatus->text().toStdString();
    w.CloseProject(false);
}

// These are the sizes a dialog offers when nothing is remembered, so the web entry relies on
// untouched options. No name generator is given, so googletest numbers the cases: index 1 is the
// web.
INSTANTIATE_TEST_SUITE_P(Platforms, NewProjectPageSizeTest,
                         ::testing::Values(std::pair{MtDesktop, QSize(800, 600)}, std::pair{MtWeb, QSize(1100, 6000)},
                                           std::pair{MtCustom, QSize(640, 480)},
                                           std::pair{MtBlank, QSize(6000, 6000)}));

} // namespace
