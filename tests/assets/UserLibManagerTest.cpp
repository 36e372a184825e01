/*
 * Checks the user library manager together with the windows it talks to, then the reading of
 * Chinese text as pinyin and the search that uses it. Fake widgets answer for the dialogs: a test
 * sets their answers beforehand, calls the manager and then reads what was shown, toasted or
 * built. The manager loads nothing unless an account is signed in, so its tests hold one for as
 * long as they need it. The search test at the end swaps the global language for a Chinese one and
 * has to put it back for later tests.
 */
#include "UserLibTestSupport.h"

#include <assets/UUserLibStore.h>
#include <assets/UZorvUserLibManager.h>
#include <controls/VaskSearchEdit.h>
#include <foundation/ComSearchInterface.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvLanguage.h>
#include <platform/ZvMessaging.h>
#include <foundation/UZorvaneOptions.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <pugixml.hpp>

using namespace userlibtest;

namespace {

/** Answers the add dialog as told and records what the user would see. */
class TFakeWidgets : public IUserLibWidgets
{
public:
    // Registers itself and keeps what was set before, which the destructor puts back. Nested
    // instances must therefore go in reverse order, as local variables do.
    TFakeWidgets() : FOld(SetUserLibWidgets(this)) {}
    ~TFakeWidgets() override { SetUserLibWidgets(FOld); }
    IUserLibDisplay *CreateUserLibPanel(QObject *, TZorvUserLibGroup *) override { return Display; }
    bool ShowAddComToLibDialog(QObject *, TZorvUserLibGroup *, const QString &AName, TAddComToLibChoice &AChoice) override
    {
        // Counted on every opening, also when the answer is a refusal, so a test can tell a
        // cancelled dialog from one that never opened.
        ++Shown;
        Proposed = AName;
        AChoice = Choice;
        return Ok;
    }
    void Toast(const QString &AText) override { Toasts << AText; }
    void Alert(const QString &AText) override { Toasts << AText; }
    QString PickLibraryFile() override { return LibFile; }
    QStringList PickPictureFiles() override { return Pictures; }
    void ShowProgress(const QString &, const QString &) override {}
    void CloseProgress() override {}

    TAddComToLibChoice Choice;
    IUserLibDisplay *Display = nullptr;
    QString LibFile;
    QStringList Pictures;
    bool Ok = true;
    int Shown = 0;
    QString Proposed;
    QStringList Toasts;

private:
    IUserLibWidgets *FOld;
};

/** Keeps the option the manager's Clear sets. */
struct TKeepOpenedIndex
{
    // Has to be made before Clear is called, so that Value is the setting from before. With no
    // options object Value is 0, and while there is none the destructor writes nothing.
    TKeepOpenedIndex() : Value(GetAppOption() ? GetAppOption()->UserLibOpenedIndex : 0) {}
    ~TKeepOpenedIndex()
    {
        if (GetAppOption())
            GetAppOption()->UserLibOpenedIndex = Value;
    }
    int Value;
};

} // namespace

TEST(UserLibManagerTest, LoadsOncePerAccount)
{
    QTemporaryDir root;
    TZorvUserLibManager manager(root.path());
    EXPECT_FALSE(manager.Load(QStringLiteral("a@example.com"))); // nobody signed in
    TScopedAccount account(QStringLiteral("a@example.com"));
    EXPECT_TRUE(manager.Load(QStringLiteral("a@example.com")));
    EXPECT_TRUE(manager.CheckUserLibsAvailable());
    manager.UserLibGroup()->CreateLib(QStringLiteral("L"), QString());
    // False here means that the account is loaded already, not that loading failed: library L is
    // still in the list.
    EXPECT_FALSE(manager.Load(QStringLiteral("a@example.com")));
    EXPECT_EQ(manager.UserLibGroup()->UserLibList().size(), 1);
    account.SetEmail(QStringLiteral("b@example.com"));
    EXPECT_TRUE(manager.Load(QStringLiteral("b@example.com")));
    EXPECT_TRUE(manager.UserLibGroup()->UserLibList().isEmpty());
    TKeepOpenedIndex keep;
    manager.Clear();
    EXPECT_TRUE(manager.CurrentEmail().isEmpty());
    if (GetAppOption())
        EXPECT_EQ(GetAppOption()->UserLibOpenedIndex, -1);
}

TEST(UserLibManagerTest, TheAddDialogAddsUpToFiveHundredComponents)
{
    QTemporaryDir root;
    TScopedAccount account(QStringLiteral("add@example.com"));
    TZorvUserLibManager manager(root.path());
    manager.Load(QStringLiteral("add@example.com"));
    TFakeWidgets widgets;
    QList<QPair<TZorvUserLibAsset *, QString>> added;
    manager.Event()->OnAddComToLibEvent = [&](TZorvUserLibAsset *ALib, const QString &AName) {
        added.append({ALib, AName});
    };

    // Both names have blanks around them, which are trimmed on the way: the event gets a library
    // named Fresh and the component name Card.
    widgets.Choice.NewLibrary = true;
    widgets.Choice.NewLibName = QStringLiteral("  Fresh  ");
    widgets.Choice.ComName = QStringLiteral("  Card ");
    manager.ShowAddComToMyLibDlg(nullptr, QStringLiteral("Proposed"));
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0].first->Info().Name, QStringLiteral("Fresh"));
    EXPECT_EQ(added[0].second, QStringLiteral("Card"));
    EXPECT_EQ(widgets.Proposed, QStringLiteral("Proposed"));

    TZorvUserLibAsset *lib = added[0].first;
    pugi::xml_document index;
    ASSERT_TRUE(UserLibStore::LoadXml(index, lib->GetIndexPath()));
    // The event only reported the choice and added no component, so the library is still empty.
    // Writing 499 straight into the index and as sheet files brings it to one below the limit.
    for (int i = 0; i < 499; ++i) {
        const QString id = QStringLiteral("C%1").arg(i);
        pugi::xml_node el = index.document_element().append_child("component");
        el.append_attribute("id") = id.toUtf8().constData();
        el.append_attribute("isdeleted") = "False";
        WriteAll(lib->GetPath() + QLatin1Char('/') + id + QStringLiteral(".xml"), Sheet().toUtf8());
    }
    ASSERT_TRUE(UserLibStore::SaveXml(index, lib->GetIndexPath()));
    lib->ReLoad();
    // Now an existing library is chosen by its ID. With 499 components there is room for one more,
    // so the event comes a second time.
    widgets.Choice = TAddComToLibChoice{false, QString(), lib->Info().ID, QStringLiteral("One more")};
    manager.ShowAddComToMyLibDlg(nullptr, QString());
    EXPECT_EQ(added.size(), 2);
    EXPECT_TRUE(widgets.Toasts.isEmpty());

    lib->AddCom({QStringLiteral("500th"), Sheet(), Thumb()});
    ASSERT_EQ(lib->GetAvailableComCount(), 500);
    // At 500 the dialog still opens, since the library is picked in it, but the choice ends in one
    // message and no event.
    manager.ShowAddComToMyLibDlg(nullptr, QString());
    EXPECT_EQ(added.size(), 2);
    EXPECT_EQ(widgets.Toasts.size(), 1);

    widgets.Ok = false;
    manager.ShowAddComToMyLibDlg(nullptr, QString());
    EXPECT_EQ(added.size(), 2);
    EXPECT_EQ(widgets.Shown, 4);
}

TEST(UserLibManagerTest, TheAddDialogOpensOnceAtATime)
{
    QTemporaryDir root;
    TScopedAccount account(QStringLiteral("once@example.com"));
    TZorvUserLibManager manager(root.path());
    manager.Load(QStringLiteral("once@example.com"));
    struct TReentrant : TFakeWidgets
    {
        TZorvUserLibManager *Manager = nullptr;
        bool ShowAddComToLibDialog(QObject *AParent, TZorvUserLibGroup *AGroup, const QString &AName,
                                   TAddComToLibChoice &AChoice) override
        {
            // Shown is still 0 during the first opening, so the manager is called again from
            // inside its own dialog. It has to return without opening another; otherwise this
            // branch would call itself without end. By the second opening Shown is 1 and nothing
            // nests.
            if (Shown == 0)
                Manager->ShowAddComToMyLibDlg(AParent, AName);
            return TFakeWidgets::ShowAddComToLibDialog(AParent, AGroup, AName, AChoice);
        }
    } widgets;
    widgets.Manager = &manager;
    widgets.Ok = false;
    manager.ShowAddComToMyLibDlg(nullptr, QString());
    EXPECT_EQ(widgets.Shown, 1);
    manager.ShowAddComToMyLibDlg(nullptr, QString());
    // The manager takes the next call again, so a cancelled dialog does not leave it blocked.
    EXPECT_EQ(widgets.Shown, 2);
}

/** Records what the manager asks of the panel. */
class TFakeDisplay : public IUserLibDisplay
{
public:
    void BuildLibrary(bool ARefresh, const QString &ALibID) override
    {
        // One text holds both arguments: a refresh of library x is kept as refresh:x, and a plain
        // build without an ID as keep: alone.
        Builds << (ARefresh ? QStringLiteral("refresh:") : QStringLiteral("keep:")) + ALibID;
    }
    void SetSearchFocus() override { ++Focus; }
    QStringList Builds;
    int Focus = 0;
};

TEST(UserLibManagerTest, ThePanelIsBuiltOnceMadeAndAfterImports)
{
    QTemporaryDir root;
    TScopedAccount account(QStringLiteral("panel@example.com"));
    TZorvUserLibManager manager(root.path());
    manager.Load(QStringLiteral("panel@example.com"));
    TFakeWidgets widgets;
    TFakeDisplay display;
    // Must be set before the panel is created, because CreateUserLibPanel hands this pointer to
    // the manager.
    widgets.Display = &display;
    manager.CreateUserLibPanel(nullptr);
    EXPECT_TRUE(manager.IsCreatedPanel());
    EXPECT_EQ(display.Builds, QStringList{QStringLiteral("keep:")});
    manager.SetSearchFocus();
    EXPECT_EQ(display.Focus, 1);

    widgets.LibFile = DataFile(QStringLiteral("noid.zvl"));
    EXPECT_EQ(manager.ImportLib(), nullptr);
    EXPECT_EQ(widgets.Toasts, QStringList{MessageTable[msgUserLibImportLibFailedHint]});
    widgets.LibFile = DataFile(QStringLiteral("good.zvl"));
    TZorvUserLibAsset *lib = manager.ImportLib();
    ASSERT_NE(lib, nullptr);

    widgets.Pictures = {QStringLiteral("/a.png")};
    QStringList imported;
    // The path need not exist: the callback does the importing, and its true counts as one
    // picture.
    EXPECT_EQ(manager.ImportPictures(lib, [&](const QString &AFile) {
        imported << AFile;
        return true;
    }), 1);
    EXPECT_EQ(imported, widgets.Pictures);
    EXPECT_EQ(display.Builds.last(), QStringLiteral("refresh:") + lib->Info().ID);

    // The flag stays set when BuildLibrary is called without an account, so the wanted build is
    // not forgotten.
    manager.SetIsNeedBuildLibrary(true);
    account.SetEmail(QString()); // signed out: no rebuild
    manager.BuildLibrary(true, QString());
    EXPECT_TRUE(manager.IsNeedBuildLibrary());
    manager.DropDisplay();
    EXPECT_FALSE(manager.IsCreatedPanel());
}

TEST(UserLibManagerTest, UIManagerKeepsEachLibraryOnce)
{
    TUserLibUIManager ui;
    ui.Add(QStringLiteral("a"));
    ui.Add(QStringLiteral("a"));
    ui.Add(QStringLiteral("b"));
    // One Remove is enough although a was added twice; a second copy would still be in the list.
    ui.Remove(QStringLiteral("a"));
    EXPECT_EQ(ui.LibGuidList(), QStringList{QStringLiteral("b")});
}

TEST(ChineseToPinyinTest, Table)
{
    struct Case { const char *Text; bool Full; bool Upper; const char *Out; };
    // Full gives whole syllables and otherwise first letters: wode or wd. Plain abc turns into
    // capitals even with Upper false. In the row of numbers the values are strung together: 3, 13
    // and 10 give 31310. The A after the Chinese bytes is a separate literal because a hex escape
    // would otherwise take it as another digit.
    const Case cases[] = {
        {"abc", true, false, "ABC"},
        {"abc", false, false, "ABC"},
        {"\xEF\xBC\xA1\xEF\xBC\xA2", true, false, "AB"},           // full-width A B
        {"\xCE\xB1", true, false, "a"},                             // alpha
        {"\xCE\x98", true, true, "TH"},                             // capital theta
        {"\xE6\x88\x91\xE7\x9A\x84" "A", true, false, "wodeA"},    // 我的A
        {"\xE6\x88\x91\xE7\x9A\x84" "A", false, false, "wdA"},
        {"\xE6\x88\x91\xE7\x9A\x84" "A", false, true, "WDA"},
        {"\xE2\x91\xA2\xE2\x92\x80\xE2\x85\xB9", true, false, "31310"}, // circled 3, (13), small roman x
        {"", true, false, ""},
        {"\xE2\x98\x83", true, false, "?"},                         // a snowman: no reading
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChineseToPinyin(QString::fromUtf8(c.Text), c.Full, c.Upper), QString::fromUtf8(c.Out)) << c.Text;
}

namespace {

/** The library's components as the search box's list. */
class TComAdapter : public ISearchDataAdapter
{
public:
    explicit TComAdapter(const TZorvUserLibAsset *ALib) : FLib(ALib) {}
    int GetCount() const override { return int(FLib->AssetList().size()); }
    ISearchData *GetItem(int AIndex) const override { return FLib->AssetList().at(AIndex)->SearchEntry(); }

private:
    const TZorvUserLibAsset *FLib;
};

QStringList Found(TVaskSearchEdit &AEdit, const QString &AText)
{
    AEdit.setFocus();
    AEdit.selectAll();
    QTest::keyClick(&AEdit, Qt::Key_Backspace);
    // As a keyboard (or an input method) delivers them: one key press per character, Chinese too.
    for (const QChar c : AText) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&AEdit, &press);
    }
    AEdit.RunSearch();
    QStringList names;
    for (ISearchData *d : AEdit.SearchResults())
        names << d->GetDisplayName();
    return names;
}

} // namespace

TEST(UserLibSearchTest, ChineseNamesAreFoundByTheirPinyinOnlyInTheChineseInterface)
{
    QTemporaryDir store;
    TScopedAccount account(QStringLiteral("pinyin@example.com"));
    TZorvUserLibGroup group(true);
    group.SetTestPath(store.path());
    group.Load();
    TZorvUserLibAsset *lib = group.CreateLib(QStringLiteral("Tools"), QString());
    ASSERT_TRUE(lib);
    const QString button = QString::fromUtf8("\xE6\x88\x91\xE7\x9A\x84\xE6\x8C\x89\xE9\x92\xAE"); // 我的按钮
    for (const QString &name : {button, QStringLiteral("Logo")})
        ASSERT_TRUE(lib->AddCom({name, userlibtest::Sheet(), userlibtest::Thumb()}));
    TZorvUserLibComAsset *com = nullptr;
    for (TZorvUserLibComAsset *c : lib->AssetList())
        if (c->Info().Name == button)
            com = c;
    ASSERT_TRUE(com);
    // Declared before the edit, which is destroyed first and so never outlives its data.
    TComAdapter adapter(lib);
    TVaskSearchEdit edit;
    edit.SetAdapter(&adapter);
    edit.show();

    // In English the name is all there is to find.
    ASSERT_NE(LanguageManager().CurrentLocale(), mslChinese);
    EXPECT_EQ(com->SearchEntry()->GetMatchContent(), button);
    EXPECT_TRUE(Found(edit, QStringLiteral("wdan")).isEmpty());

    // In Chinese the name carries its pinyin: the first letters and the whole syllables.
    const QStringList saved = MessageTable.Strings();
    auto chinese = std::make_unique<TLanguageManager>(std::make_unique<TLanguageFactory>());
    ASSERT_TRUE(chinese->LoadDefaultLanguage());
    SetLanguageManager(std::move(chinese));
    // Runs on leaving the test, also when a later ASSERT returns early, and before the edit and
    // the group are destroyed. It puts back the manager and the strings first and only then sends
    // the message, so that listeners do not read Chinese texts again.
    const auto restore = qScopeGuard([&] {
        SetLanguageManager(nullptr);
        MessageTable.Assign(saved);
        TMessageManager::DefaultManager().SendMessage(nullptr, std::make_unique<TLanguageChangedMessage>());
    });
    ASSERT_EQ(LanguageManager().CurrentLocale(), mslChinese);
    // The content is the name, then the first letters, then the whole syllables: wo, de, an and
    // niu give wdan and wodeanniu.
    EXPECT_EQ(com->SearchEntry()->GetMatchContent(), button + QStringLiteral("wdan") + QStringLiteral("wodeanniu"));
    // Capitals match as well, and anniu is found in the middle of wodeanniu, so the typed text
    // need not start a syllable row.
    for (const char *typed : {"wdan", "WDAN", "wodeanniu", "anniu", "\xE6\x8C\x89\xE9\x92\xAE"})
        EXPECT_EQ(Found(edit, QString::fromUtf8(typed)), QStringList{button}) << typed;
    EXPECT_EQ(Found(edit, QStringLiteral("logo")), QStringList{QStringLiteral("Logo")});
    // A rename is searched under its new name at once.
    ASSERT_TRUE(lib->Rename(com, QString::fromUtf8("\xE6\xA0\x87\xE5\xBF\x97"))); // 标志
    com = lib->FindComAsset(com->Info().ID);
    EXPECT_TRUE(Found(edit, QStringLiteral("wdan")).isEmpty());
    // The new name reads biao zhi, hence bz.
    EXPECT_EQ(Found(edit, QStringLiteral("bz")).size(), 1);
}
