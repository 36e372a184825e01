// The window's texts: captions from the language table with their suffixes, the
// language menu offered only without a project, and a switch from the menu that
// renames every caption after the click has been handled.
#include "MainWindowFixture.h"

#include <foundation/UMessageTable.h>
#include <foundation/UZorvLanguage.h>
#include <foundation/UZorvaneOptions.h>
#include <panels/UOutlineTree.h>
#include <controls/VaskAction.h>
#include <shell/FrameLibButtonBar.h>
#include <shell/UMainEditorAnswers.h>
#include <shell/UMainOutline.h>
#include <shell/UMainStartHooks.h>
#include <shell/UMainToolMenus.h>
#include <shell/UMainViewModes.h>

#include <QTest>
#include <QToolButton>
#include <QLineEdit>
#include <QMenu>
#include <shell/UMainPlacing.h>
#include <controls/VaskListBox.h>
#include <QPushButton>
#include <QDialogButtonBox>
#include <QPointer>

#include <optional>
#include <string>

int MainWindowTextRowCount();

namespace {

using zvtest::MainWindowFixture;

class MainTextsTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        FSavedTable = MessageTable.Strings();
        auto languages = std::make_unique<TLanguageManager>(std::make_unique<TLanguageFactory>());
        ASSERT_TRUE(languages->LoadDefaultLanguage());
        ASSERT_TRUE(languages->SwitchLanguage(QStringLiteral("English")));
        SetLanguageManager(std::move(languages));
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        SetLanguageManager(nullptr);
        MessageTable.Assign(FSavedTable);
    }
    QAction *LanguageItem(const QString &AKey) const
    {
        for (QAction *a : Window->Mu_Language->actions())
            if (a->data().toString() == AKey)
                return a;
        return nullptr;
    }
    QStringList FSavedTable;
};

TEST_F(MainTextsTest, EveryCaptionComesFromTheTableWithItsSuffix)
{
    EXPECT_EQ(MainWindowTextRowCount(), 165);
    TFrm_Main &w = ShowWindow();
    EXPECT_EQ(w.Action("Act_ProjectOpen")->text(), QStringLiteral("Open project..."));
    EXPECT_EQ(w.Action("Act_SaveAsComsToImage")->text(), QStringLiteral("Save as image..."));
    EXPECT_EQ(w.Action("Act_ImageComInsertPicture")->text(), QStringLiteral("Import image..."));
    EXPECT_EQ(w.Action("Act_Group")->text(), QStringLiteral("Group"));
    EXPECT_EQ(w.Action("Act_EditGroup")->text(), QStringLiteral("Edit group"));
    EXPECT_EQ(w.Action("Act_MoveUpLayer")->text(), QStringLiteral("Bring forward"));
    // Every action the text table names has its caption (the English table has none for the team manager).
    int named = 0;
    for (QAction *a : w.ActionList + w.ActionList_Enterprise)
        named += a->text().isEmpty() ? 0 : 1;
    // Every action but the team manager, which runs nothing and has no English caption.
    EXPECT_EQ(named, int(w.ActionList.size() + w.ActionList_Enterprise.size()) - 1);
    EXPECT_TRUE(w.Action("Act_EnterpriseTeam")->text().isEmpty());
    EXPECT_EQ(w.Action("Act_MoveComLeft")->text(), QStringLiteral("Nudge left"));
    EXPECT_EQ(w.Action("Act_PrintAllPages")->text(), QStringLiteral("Print all pages..."));
}

TEST_F(MainTextsTest, ALanguageFromTheMenuRenamesTheCaptionsAfterTheClick)
{
    TFrm_Main &w = ShowWindow();
    // The window's own box when it has one.
    auto *search = w.Pnl_Coms->findChild<QLineEdit *>(QStringLiteral("Edt_SearchCom"));
    if (!search) {
        search = new QLineEdit(w.Pnl_Coms);
        search->setObjectName(QStringLiteral("Edt_SearchCom"));
    }
    w.Action("Act_Group")->setData(1);
    ASSERT_NE(w.Mu_Language, nullptr);
    QAction *chinese = LanguageItem(QStringLiteral("Chinese"));
    ASSERT_NE(chinese, nullptr);
    EXPECT_TRUE(w.Mu_Language->menuAction()->isVisible());
    chinese->trigger();
    // Nothing changes while the click is being handled.
    EXPECT_EQ(w.Action("Act_Undo")->text(), QStringLiteral("Undo"));
    QCoreApplication::processEvents();
    EXPECT_EQ(LanguageManager().CurrentLanguageID().LangKey, QStringLiteral("Chinese"));
    EXPECT_EQ(w.Action("Act_Undo")->text(), QStringLiteral("撤销"));
    EXPECT_EQ(w.Action("Act_Group")->text(), QStringLiteral("取消组合"));
    EXPECT_EQ(w.Action("Act_EditGroup")->text(), QStringLiteral("编辑组合"));
    EXPECT_EQ(w.Action("Act_ProjectOpen")->text(), MessageTable[msgMainOpenProject] + QStringLiteral("..."));
    EXPECT_EQ(search->placeholderText(), MessageTable[msgSearchComponent]);
    EXPECT_NE(search->placeholderText(), QStringLiteral("Search component"));
    // The menu was rebuilt with the new language checked.
    EXPECT_TRUE(LanguageItem(QStringLiteral("Chinese"))->isChecked());
}

TEST_F(MainTextsTest, WithAProjectOpenTheLanguageMenuIsHiddenAndDisabled)
{
    const QString file = MakeProject("lang.zv", {"P"});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(w.ProjectManager(), nullptr);
    EXPECT_FALSE(w.Mu_Language->menuAction()->isVisible());
    for (QAction *a : w.Mu_Language->actions())
        EXPECT_FALSE(a->isEnabled());
    // A switch asked for meanwhile does not happen.
    w.OnLanguageMenuItemClick(QStringLiteral("Chinese"));
    QCoreApplication::processEvents();
    EXPECT_EQ(LanguageManager().CurrentLanguageID().LangKey, QStringLiteral("English"));
    w.CloseProject(false);
    EXPECT_TRUE(w.Mu_Language->menuAction()->isVisible());
    for (QAction *a : w.Mu_Language->actions()) {
        EXPECT_TRUE(a->isEnabled());
        EXPECT_EQ(a->isChecked(), a->data().toString() == LanguageManager().CurrentLanguageID().LangKey);
    }
}

} // namespace

namespace {

TEST_F(MainTextsTest, TheMenusOfTheWindowTakeTheirRowsAtEachSwitch)
{
    TFrm_Main &w = ShowWindow();
    auto item = [&w](const char *AName) -> QAction * {
        const QLatin1String name(AName);
        for (QMenu *m : w.findChildren<QMenu *>()) {
            if (m->objectName() == name)
                return m->menuAction();
            for (QAction *a : m->actions())
                if (a->objectName() == name)
                    return a;
        }
        return nullptr;
    };
    struct Row
    {
        const char *Control;
        TZorvMessageID ID;
        const char *Suffix;
    };
    const Row rows[] = {
        {"Mu_ProjectRename", msgRename, ""},          {"Mu_ProjectMoveTo", msgProjectMoveTo, " ..."},
        {"Mu_InsertPage", msgProjectInsertNewPage, ""}, {"Mu_AutoFill", msgAutoFill, ""},
        {"Mu_AutoFIllClear", msgClear, ""},           {"Mu_ProjectLockPage", msgEnterpriseActionLockPage, ""},
        {"Mu_Export", msgExport, ""},                 {"Mu_Sp_ImageComFit", msgComImageAutoFit, ""},
        {"Mu_UpLayer", msgBringUp, ""},               {"Mu_DownLayer", msgSendBack, ""},
        {"Mu_AddFromFragment1", msgFragmentImportControl, ""},
        {"Mu_AddToFragment1", msgFragmentExportControl, ""},
        {"Mu_CloudProject_Hot", msgEnterpriseActionCloudHot, ""},
        // The tree menu's cloud entries show the captions of the commands they run.
        {"Mu_ProjectPublish", msgCloudRelease, "..."}, {"Mu_ProjectRevision", msgCloudProjectsVersion, "..."},
        {"Mu_ProjectHelp", msgCloudProjectHelp, ""},
    };
    for (const char *language : {"Chinese", "English"}) {
        ASSERT_TRUE(LanguageManager().SwitchLanguage(QString::fromLatin1(language)));
        for (const Row &r : rows) {
            QAction *a = item(r.Control);
            ASSERT_NE(a, nullptr) << r.Control;
            EXPECT_EQ(a->text(), MessageTable[r.ID] + QLatin1String(r.Suffix)) << r.Control << " in " << language;
        }
    }
    EXPECT_NE(MessageTable[msgRename], QString()) << "the English table names it";
}

} // namespace

namespace {

TEST_F(MainTextsTest, TheToolBarButtonsAndTheOutlineHeaderFollowASwitchFromTheMenu)
{
    TFrm_Main &w = ShowWindow();
    TMainToolMenus *m = w.ToolMenus();
    TMainOutline *o = w.Outline();
    ASSERT_TRUE(m && o && w.EditorAnswers() && w.ViewModes());
    // The outline is folded by a click on its header: a switch keeps it folded.
    QTest::mouseClick(o->Rect_LayoutRight, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(GetAppOption()->MainView()->OutlinePanelExpandState, esMin);
    auto hint = [](QWidget *AControl) { return AControl->property("ZvHint").toString(); };
    struct Case
    {
        QAbstractButton *Button;
        std::optional<TZorvMessageID> Text;
        TZorvMessageID Hint;
    };
    const Case cases[] = {
        {m->Btn_Export, msgExport, msgExport},
        {m->Btn_Share, msgCloudRelease, msgCloudRelease},
        {m->Btn_ShowComLinksFlag, std::nullopt, msgMainToggleShowLinkFlag},
        {w.EditorAnswers()->Btn_ShowEditGroupBackground, std::nullopt, msgMainToggleShowOutsideCom},
        {w.ViewModes()->Btn_FullScreen, msgFullscreen, msgFullscreen},
    };
    for (const char *language : {"Chinese", "English"}) {
        // Chinese from the menu; the Chinese menu offers the Chinese languages only, so the
        // way back is the manager's.
        if (QAction *item = LanguageItem(QString::fromLatin1(language))) {
            item->trigger();
            QCoreApplication::processEvents();
        } else {
            ASSERT_EQ(language, std::string("English"));
            ASSERT_TRUE(LanguageManager().SwitchLanguage(QStringLiteral("English")));
        }
        ASSERT_EQ(LanguageManager().CurrentLanguageID().LangKey, QLatin1String(language));
        EXPECT_EQ(MessageTable[msgExport] == QLatin1String("Export"), language == std::string("English"));
        for (const Case &c : cases) {
            if (c.Text) {
                EXPECT_EQ(c.Button->text(), MessageTable[*c.Text]) << c.Button->objectName().toStdString();
            }
            // The full-screen hint carries its key after the text.
            EXPECT_TRUE(hint(c.Button).startsWith(MessageTable[c.Hint])) << c.Button->objectName().toStdString();
            EXPECT_LE(hint(c.Button).size(), MessageTable[c.Hint].size() + 6) << c.Button->objectName().toStdString();
        }
        EXPECT_EQ(m->Btn_SyncProject->text(), MessageTable[msgCloudSync]);
        EXPECT_EQ(w.Action("Act_FullScreen")->text(), MessageTable[msgFullscreen]);
        EXPECT_EQ(hint(o->Rect_LayoutRight), MessageTable[msgRestore]) << language;
        EXPECT_EQ(GetAppOption()->MainView()->OutlinePanelExpandState, esMin) << language;
        EXPECT_FALSE(o->OutlineTree()->ScrollArea()->isVisibleTo(o->OutlineTree())) << language;
    }
}

TEST_F(MainTextsTest, TheAvatarTheLibraryTabsAndTheSyncButtonFollowASwitch)
{
    TFrm_Main &w = ShowWindow();
    TMainToolMenus *m = w.ToolMenus();
    ASSERT_NE(m, nullptr);
    auto hint = [](QWidget *AControl) { return AControl->property("ZvHint").toString(); };
    TFrame_LibButtonBar *bar = w.LibsButtonBar();
    ASSERT_NE(bar, nullptr);
    auto tab = [bar](TLibType AType) { return bar->Tab(AType); };
    const std::pair<TLibType, TZorvMessageID> tabs[] = {
        {LtCom, msgComs}, {LtIcon, msgIcon}, {LtMaster, msgMaster}, {LtUserLibs, msgUserLib}};
    for (const char *language : {"Chinese", "English"}) {
        if (QAction *item = LanguageItem(QString::fromLatin1(language))) {
            item->trigger();
            QCoreApplication::processEvents();
        } else {
            ASSERT_TRUE(LanguageManager().SwitchLanguage(QStringLiteral("English")));
        }
        ASSERT_EQ(LanguageManager().CurrentLanguageID().LangKey, QLatin1String(language));
        EXPECT_EQ(MessageTable[msgLogin] == QLatin1String("Login"), language == std::string("English"));
        // The stand-in account has no e-mail: the avatar offers the sign-in.
        EXPECT_EQ(hint(w.Btn_UserAvatar), MessageTable[msgLogin]) << language;
        for (const auto &[type, id] : tabs) {
            ASSERT_NE(tab(type), nullptr);
            EXPECT_EQ(hint(tab(type)), MessageTable[id] + QStringLiteral(" (Ctrl+Tab)")) << language;
        }
        // The tab bar's button says what a click does.
        EXPECT_EQ(hint(bar->Rect_Layout), MessageTable[bar->LibsExpandState() == esMax ? msgRestore : msgMaximize]) << language;
        EXPECT_EQ(hint(m->Btn_SyncProject), MessageTable[msgCloudSync] + QStringLiteral(" (Ctrl+F5)")) << language;
        EXPECT_EQ(hint(m->Btn_Share), MessageTable[msgCloudRelease]) << language;
        // Rows of the application menu's entries that came with the start hooks and small commands.
        ASSERT_NE(w.Mu_OpenRecent_Hot, nullptr);
        EXPECT_EQ(w.Mu_OpenRecent_Hot->title(), MessageTable[msgMainRecentProject]) << language;
        QAction *newWindow = w.Mnu_App->findChild<QAction *>(QStringLiteral("Mu_NewWindowApp"));
        ASSERT_NE(newWindow, nullptr);
        EXPECT_EQ(newWindow->text(), MessageTable[msgMainNewWindow]) << language;
    }
    // The sync button names the key of the sync in use: none without a shortcut.
    auto *cloud = qobject_cast<TAcrossAction *>(w.Action(QStringLiteral("Act_CloudProjectSync")));
    ASSERT_NE(cloud, nullptr);
    cloud->SetWinShortCut(0);
    cloud->SetIsUseShortCut(false);
    ASSERT_TRUE(LanguageManager().SwitchLanguage(QStringLiteral("Chinese")));
    EXPECT_EQ(hint(m->Btn_SyncProject), MessageTable[msgCloudSync]);
    w.BindSyncActions();
    EXPECT_EQ(hint(m->Btn_SyncProject), MessageTable[msgCloudSync] + QStringLiteral(" (Ctrl+F5)"));
}

} // namespace

namespace {

/** Every item of the window's menus of that name (a menu's own item when the menu has it). */
QList<QAction *> MenuItems(TFrm_Main &AWindow, const char *AName)
{
    QList<QAction *> out;
    const QLatin1String name(AName);
    for (QMenu *m : AWindow.findChildren<QMenu *>()) {
        if (m->objectName() == name)
            out << m->menuAction();
        for (QAction *a : m->actions())
            if (a->objectName() == name && !out.contains(a))
                out << a;
    }
    return out;
}

TEST_F(MainTextsTest, ItemsMadeAfterASwitchOrMadeAgainTakeTheirRowsAtTheNext)
{
    TFrm_Main &w = ShowWindow();
    // Whatever the window has of these rows goes (a row whose item went away is looked for again).
    // (A menu's deletion takes its items with it: those already gone are passed over.)
    for (const char *name : {"Mu_UpLayer", "Mu_CloudProject_Hot", "Mu_Sp_ImageComFit"}) {
        QList<QPointer<QAction>> items;
        for (QAction *a : MenuItems(w, name))
            items << a;
        for (const QPointer<QAction> &a : std::as_const(items)) {
            if (!a)
                continue;
            if (QMenu *m = a->menu())
                delete m;
            else
                delete a.data();
        }
    }
    ASSERT_TRUE(LanguageManager().SwitchLanguage(QStringLiteral("Chinese")));
    // A menu of the window and a submenu of the application menu made later, and an item
    // added to a menu already there.
    auto *later = new QMenu(&w);
    QAction *up = later->addAction(QStringLiteral("x"));
    up->setObjectName(QStringLiteral("Mu_UpLayer"));
    QMenu *cloud = w.Mnu_App->addMenu(QStringLiteral("x"));
    cloud->setObjectName(QStringLiteral("Mu_CloudProject_Hot"));
    auto fit = std::make_unique<QAction>(QStringLiteral("x"));
    fit->setObjectName(QStringLiteral("Mu_Sp_ImageComFit"));
    w.Mnu_App->addAction(fit.get());
    ASSERT_TRUE(LanguageManager().SwitchLanguage(QStringLiteral("English")));
    EXPECT_EQ(up->text(), QStringLiteral("Bring forward"));
    EXPECT_EQ(cloud->menuAction()->text(), QStringLiteral("Cloud"));
    EXPECT_EQ(fit->text(), QStringLiteral("Auto fit"));
    // The item made again in the same menu takes the row at the next switch.
    delete up;
    QAction *again = later->addAction(QStringLiteral("x"));
    again->setObjectName(QStringLiteral("Mu_UpLayer"));
    ASSERT_TRUE(LanguageManager().SwitchLanguage(QStringLiteral("Chinese")));
    EXPECT_EQ(again->text(), MessageTable[msgBringUp]);
    EXPECT_NE(again->text(), QStringLiteral("Bring forward"));
    EXPECT_EQ(cloud->menuAction()->text(), MessageTable[msgEnterpriseActionCloudHot]);
    EXPECT_EQ(fit->text(), MessageTable[msgComImageAutoFit]);
    ASSERT_TRUE(LanguageManager().SwitchLanguage(QStringLiteral("English")));
    EXPECT_EQ(again->text(), QStringLiteral("Bring forward"));
    EXPECT_EQ(fit->text(), QStringLiteral("Auto fit"));
    w.Mnu_App->removeAction(fit.get());
}

TEST_F(MainTextsTest, ASwitchLeavesTheLayersOfTheToolBarAsTheyAre)
{
    TFrm_Main &w = ShowWindow();
    QWidget *centre = w.ToolMenus()->Lay_Toolbar_center;
    QObject *badge = nullptr;
    for (QObject *o : w.Rect_Toolbar->children())
        if (o->property(TMainToolMenus::StaysAboveCentreBar).toBool())
            badge = o;
    ASSERT_NE(badge, nullptr) << "the sync badge";
    // A part of the tool bar made later lies over the centre bar until the bar is placed again.
    auto *part = new QWidget(w.Rect_Toolbar);
    part->show();
    struct TRaises : QObject
    {
        int Count = 0;
        bool eventFilter(QObject *, QEvent *AEvent) override
        {
            Count += AEvent->type() == QEvent::ZOrderChange ? 1 : 0;
            return false;
        }
    } raises;
    centre->installEventFilter(&raises);
    for (const char *language : {"Chinese", "English", "Chinese", "English"}) {
        ASSERT_TRUE(LanguageManager().SwitchLanguage(QString::fromLatin1(language)));
        const QObjectList layers = w.Rect_Toolbar->children();
        EXPECT_GT(layers.indexOf(centre), layers.indexOf(part)) << language;
        EXPECT_GT(layers.indexOf(badge), layers.indexOf(centre)) << language;
    }
    // Raised once, over the later part: the badge kept over it is no reason to raise again.
    EXPECT_EQ(raises.Count, 1);
    centre->removeEventFilter(&raises);
    delete part;
}

} // namespace

namespace {

/** The tip of the basic catalogue's entry for a type: its name there. */
QString CatalogueName(TFrm_Main &AWindow, const QString &ATypeID)
{
    TVaskListBox *basic = AWindow.CatalogueLists().first();
    for (int i = 0; i < basic->count(); ++i)
        if (basic->item(i)->data(LibItemValueRole).toString() == ATypeID)
            return basic->item(i)->toolTip();
    return QString();
}

/** The text of a standard button made now, as Qt's own dialogs make theirs. */
QString StandardButtonText(QDialogButtonBox::StandardButton AButton)
{
    QDialogButtonBox box(AButton);
    return box.button(AButton)->text();
}

TEST_F(MainTextsTest, ASwitchRenamesTheCatalogueAtOnceAndQtsOwnButtonsSpeakTheLanguage)
{
    TFrm_Main &w = ShowWindow();
    EXPECT_EQ(CatalogueName(w, QStringLiteral("Button")), QStringLiteral("Button"));
    const QString englishCancel = StandardButtonText(QDialogButtonBox::Cancel);
    EXPECT_EQ(englishCancel, QStringLiteral("Cancel"));

    ASSERT_TRUE(LanguageManager().SwitchLanguage(QStringLiteral("ChineseTraditional")));
    EXPECT_EQ(CatalogueName(w, QStringLiteral("Button")), QString::fromUtf8("按鈕"));
    EXPECT_EQ(StandardButtonText(QDialogButtonBox::Cancel), QString::fromUtf8("取消"));
    const QString traditionalOpen = StandardButtonText(QDialogButtonBox::Open);

    ASSERT_TRUE(LanguageManager().SwitchLanguage(QStringLiteral("Chinese")));
    EXPECT_EQ(CatalogueName(w, QStringLiteral("Button")), QString::fromUtf8("按钮")) << "not the Traditional name";
    EXPECT_EQ(StandardButtonText(QDialogButtonBox::Cancel), QString::fromUtf8("取消"));
    const QString simplifiedOpen = StandardButtonText(QDialogButtonBox::Open);
    EXPECT_NE(simplifiedOpen, traditionalOpen) << "each Chinese its own";
    EXPECT_NE(simplifiedOpen, QStringLiteral("Open"));

    ASSERT_TRUE(LanguageManager().SwitchLanguage(QStringLiteral("English")));
    EXPECT_EQ(CatalogueName(w, QStringLiteral("Button")), QStringLiteral("Button"));
    EXPECT_EQ(StandardButtonText(QDialogButtonBox::Cancel), englishCancel);
}

} // namespace
