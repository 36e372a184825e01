// Two members of a team project, one of them in the real window, against the local
// service: what the window's sync and the revision window's restore write over the open
// project. Every step is checked afterwards apart from the window: the project file read
// again, the backup folder, and the service's revisions and locks.
#include "MainWindowFixture.h"
#include "TeamFileSupport.h"

#include "../cloud/TeamDialogsSupport.h"
#include "ZvLocalService.h"

#include <cloud/team/FormEnterpriseContributors.h>
#include <cloud/team/FormEnterpriseSyncDlg.h>
#include <cloud/team/UProjectHelper.h>
#include <cloud/team/UTeamSyncDialogHost.h>
#include <cloud/team/UZorvEnterpriseSync.h>
#include <components/UZorvGroup.h>
#include <controls/UPromptWindows.h>
#include <controls/VaskAction.h>
#include <controls/VaskControls.h>
#include <controls/VaskListBox.h>
#include <document/UEnterpriseFileManager.h>
#include <document/UZorvBackup.h>
#include <document/UZorvDocument.h>
#include <document/UZorvProjectManager.h>
#include <document/ZipFileEx.h>
#include <document_ui/FormTeamProjectRevision.h>
#include <document_ui/FrameRevisionItemRender.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation/ZvShownTimes.h>
#include <kinds/ZvKindsRegistration.h>
#include <panels/UZorvProjectTree.h>
#include <shell/FormNewProject2.h>
#include <shell/FormProjectHistory.h>
#include <shell/UMainCommandServices.h>
#include <shell/UMainPopupMenus.h>
#include <shell/UShellTeamProjects.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <ContainerEntries.h>
#include <pugixml.hpp>

#include <optional>

using namespace teamtest;

namespace {

using zvtest::EntriesOf;
using zvtest::ZipOf;

/** A project as its file (or a backup, or a revision) holds it, read apart from the window:
 *  its pages by title, and the component kinds each page's document names. */
struct TStoredProject {
    QHash<QString, QByteArray> Files;
    QMap<QString, QString> IDs; // title -> ID of the pages not removed
    explicit TStoredProject(const QByteArray &AContainer) : Files(EntriesOf(AContainer))
    {
        pugi::xml_document index;
        const QByteArray text = Files.value(QStringLiteral("Main.zvk"));
        if (!index.load_buffer(text.constData(), size_t(text.size())))
            return;
        for (const pugi::xpath_node &n : index.select_nodes("//pages//page"))
            if (QString::fromUtf8(n.node().attribute("isdeleted").value()).compare("true", Qt::CaseInsensitive) != 0)
                IDs.insert(QString::fromUtf8(n.node().attribute("name").value()),
                           QString::fromUtf8(n.node().attribute("ID").value()));
    }
    QStringList Titles() const { return IDs.keys(); }
    /** How many components of that kind the page's document holds. */
    int Count(const QString &ATitle, const QString &AKind) const
    {
        const QByteArray page = Files.value(QStringLiteral("ZBX/") + IDs.value(ATitle) + QStringLiteral(".zbx"));
        return int(page.count(QStringLiteral("controlTypeID=\"%1\"").arg(AKind).toUtf8()));
    }
};

/** A clock that stands still while it lives: toasts stay until the test has read them. */
struct TStillClock : IUiClock {
    TStillClock() { FOld = SetUiClock(this); }
    ~TStillClock() override { SetUiClock(FOld); }
    qint64 NowMs() const override { return 0; }

private:
    IUiClock *FOld = nullptr;
};

/** The texts of the toasts shown now, each with the class of the window it is over. */
QStringList ShownToasts()
{
    QStringList toasts;
    for (QWidget *top : QApplication::topLevelWidgets())
        for (TToast *t : top->findChildren<TToast *>())
            if (t->isVisible())
                toasts << t->Label()->text() + QStringLiteral(" over ") + top->metaObject()->className();
    return toasts;
}

/** The team sync dialog answered by a double while it lives (the other member's syncs and
 *  the uploads of set-ups); the program's own dialog comes back afterwards. */
struct TQuietSyncDialog {
    TQuietSyncDialog()
    {
        FOld = SetTeamSyncDialog([this](QWidget *, TEnterpriseSyncState AState, const TSyncCheckInfo &,
                                        const QString &) {
            States << AState;
            return TTeamSyncDialogAnswer{true, QStringLiteral("from the test"), true};
        });
    }
    ~TQuietSyncDialog() { SetTeamSyncDialog(std::move(FOld)); }
    QList<TEnterpriseSyncState> States;

private:
    TShowTeamSyncDialog FOld;
};

class TeamSyncWindowTest : public zvtest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        World = std::make_unique<TTeamWorld>();
        ASSERT_TRUE(World->Start()) << World->Error().toStdString();
        ZvRegisterKinds();
        FOldLetters = GetAppOption()->IsUseSingleLetterShortcut;
        FOldPromptLock = GetAppOption()->IsPromptLockPage;
        FOldCloseSync = GetAppOption()->IsPromptTeamProjectCloseSync;
        GetAppOption()->IsUseSingleLetterShortcut = true;
        GetAppOption()->IsPromptLockPage = false;
        GetAppOption()->IsPromptTeamProjectCloseSync = false;
    }
    void TearDown() override
    {
        Window.reset();
        for (const QString &f : FMadeFiles)
            QFile::remove(f);
        World.reset();
        GetAppOption()->IsUseSingleLetterShortcut = FOldLetters;
        GetAppOption()->IsPromptLockPage = FOldPromptLock;
        GetAppOption()->IsPromptTeamProjectCloseSync = FOldCloseSync;
        MainWindowFixture::TearDown();
    }

    // ---- the service, as the other member or a reader ------------------------------------

    /** A new team project of AOwner's with these pages, uploaded as its first revision:
     *  its sync ID. */
    QString PushNew(const TAccount &AOwner, const QStringList &APages)
    {
        const QString path = Dir.filePath(QStringLiteral("made.zvt"));
        zvtest::WriteTeamProjectFile(path, QString(), AOwner.ID, 0, APages);
        World->SignInAs(AOwner);
        QString id;
        bool done = false;
        TZorvEnterpriseSync().Push(
            nullptr, QStringLiteral("first"),
            [&](const QString &ASyncID, QIODevice *, const TEnterpriseCallBackInfo &AResult) {
                EXPECT_EQ(AResult.Code, 0) << AResult.ServerMessage.toStdString();
                id = ASyncID;
                done = true;
            },
            path);
        EXPECT_TRUE(zvtest::WaitFor([&] { return done; }, 20000));
        return id;
    }

    QJsonArray Revisions(const QString &AID)
    {
        return Call(World->Service, QStringLiteral("/coprojectsync/revisions"), {{"ID", AID}}, false,
                    World->Owner.Token)
            .value(QStringLiteral("payload"))
            .toArray();
    }

    /** The newest revision's container. */
    QByteArray Newest(const QString &AID)
    {
        return zvtest::FetchRaw(Revisions(AID).first().toObject().value(QStringLiteral("URL")).toString());
    }

    /** AAs renames pages of the newest revision (old title to new) and uploads them. */
    void RenameAs(const TAccount &AAs, const QString &AID, const QMap<QString, QString> &ARenames)
    {
        QHash<QString, QByteArray> files = EntriesOf(Newest(AID));
        pugi::xml_document index;
        const QByteArray text = files.value(QStringLiteral("Main.zvk"));
        ASSERT_TRUE(index.load_buffer(text.constData(), size_t(text.size())));
        QStringList ids;
        QList<QPair<QString, QByteArray>> patch;
        for (const pugi::xpath_node &n : index.select_nodes("//pages//page")) {
            const QString title = QString::fromUtf8(n.node().attribute("name").value());
            if (!ARenames.contains(title))
                continue;
            const QString id = QString::fromUtf8(n.node().attribute("ID").value());
            n.node().attribute("name").set_value(ARenames.value(title).toUtf8().constData());
            n.node().attribute("ismodified").set_value("True");
            ids << id;
            patch.append({QStringLiteral("ZBX/") + id + QStringLiteral(".zbx"),
                          files.value(QStringLiteral("ZBX/") + id + QStringLiteral(".zbx"))});
        }
        ASSERT_EQ(ids.size(), ARenames.size());
        std::ostringstream out;
        index.save(out, "", pugi::format_raw);
        patch.prepend({QStringLiteral("Main.zvk"), QByteArray::fromStdString(out.str())});
        const QString patchPath = Dir.filePath(QStringLiteral("patch.zip"));
        const QString diffPath = Dir.filePath(QStringLiteral("diff.json"));
        QFile p(patchPath), d(diffPath);
        ASSERT_TRUE(p.open(QIODevice::WriteOnly) && d.open(QIODevice::WriteOnly));
        p.write(ZipOf(patch));
        p.close();
        const QJsonObject none{{"add", QJsonArray()}, {"update", QJsonArray()}, {"remove", QJsonArray()}};
        const QJsonObject up{{"add", QJsonArray()}, {"update", QJsonArray::fromStringList(ids)}, {"remove", QJsonArray()}};
        d.write(QJsonDocument(QJsonObject{{"page", QJsonObject{{"local", none}, {"remote", up}}},
                                          {"master", QJsonObject{{"local", none}, {"remote", none}}}})
                    .toJson(QJsonDocument::Compact));
        d.close();
        World->SignInAs(AAs);
        bool done = false;
        TEnterpriseCallBackInfo result;
        TZorvEnterpriseSync().Merge(
            nullptr, AID,
            [&](QIODevice *, bool, const TEnterpriseCallBackInfo &AResult) {
                result = AResult;
                done = true;
            },
            patchPath, diffPath, int(Revisions(AID).size()), QStringLiteral("mine"), QStringLiteral("renamed"));
        ASSERT_TRUE(zvtest::WaitFor([&] { return done; }, 20000));
        ASSERT_EQ(result.Code, 0) << result.ServerMessage.toStdString();
    }

    /** A member's call of the lock and member routes. */
    int Post(const TAccount &AAs, const char *APath, const QList<QPair<QString, QString>> &AFields)
    {
        return Call(World->Service, QString::fromLatin1(APath), AFields, true, AAs.Token)
            .value(QStringLiteral("code"))
            .toInt(-1);
    }

    /** The project's locks at the service as "holder's name:page title", sorted. */
    QStringList Locks(const QString &AID, const TStoredProject &ATitles)
    {
        const QJsonObject r = Call(World->Service, QStringLiteral("/coprojectlock/getlocks"), {{"id", AID}}, false,
                                   World->Owner.Token);
        QStringList locks;
        for (const QJsonValue &v : r.value(QStringLiteral("locks")).toArray())
            locks << v.toObject().value(QStringLiteral("name")).toString() + QLatin1Char(':')
                         + ATitles.IDs.key(v.toObject().value(QStringLiteral("pageID")).toString());
        locks.sort();
        return locks;
    }

    /** Every backup in the backup folder, read from disk. */
    QList<TStoredProject> Backups()
    {
        QList<TStoredProject> backups;
        QDirIterator it(GetBackupDir(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            backups.append(TStoredProject(ReadFile(it.next())));
        return backups;
    }

    /** A file of the test's folder that the program may rename or move: removed afterwards. */
    QString Keep(const QString &APath)
    {
        FMadeFiles << APath;
        return APath;
    }

    // ---- the window, as its user ------------------------------------------------------

    TZorvProjectTree *Tree()
    {
        return qobject_cast<TZorvProjectTree *>(Window->ProjectManager()->Display()->GetControl());
    }
    TZorvAbstractNode *Node(const QString &ATitle)
    {
        for (TZorvAbstractNode *n : Doc()->GetMainModule()->GetAllVisibleNodes(false))
            if (n->Title() == ATitle)
                return n;
        return nullptr;
    }
    /** A click on the page's row, which opens it. */
    void OpenPage(const QString &ATitle)
    {
        TZorvAbstractNode *n = Node(ATitle);
        ASSERT_NE(n, nullptr) << ATitle.toStdString();
        const QRect row = Tree()->visualItemRect(Tree()->FindTreeViewItem(n));
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, row.center());
        ASSERT_TRUE(zvtest::WaitFor([&] { return ShownPage() == ATitle; })) << ShownPage().toStdString();
    }
    /** A click on the page's lock icon; the lock taken at the service. */
    void TakeLock(const QString &ATitle)
    {
        TZorvAbstractNode *n = Node(ATitle);
        ASSERT_NE(n, nullptr) << ATitle.toStdString();
        TZorvTreeViewItem *item = Tree()->FindTreeViewItem(n);
        ASSERT_TRUE(item && item->IsLockVisible());
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->LockRectOf(item).center().toPoint());
        ASSERT_TRUE(zvtest::WaitFor([&] { return Node(ATitle) && Node(ATitle)->IsLockedEditor(); }))
            << Boxes.Texts.join('|').toStdString();
    }
    /** F2 on the page's row and the new title typed into the row. */
    void Rename(const QString &ATitle, const QString &ANewTitle)
    {
        OpenPage(ATitle);
        QTest::keyClick(Tree(), Qt::Key_F2);
        QApplication::processEvents();
        ASSERT_TRUE(Tree()->RenameEditor()->isVisible());
        Tree()->RenameEditor()->selectAll();
        QTest::keyClicks(Tree()->RenameEditor(), ANewTitle);
        QTest::keyClick(Tree()->RenameEditor(), Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_NE(Node(ANewTitle), nullptr);
    }
    /** The letter B over the canvas of the page shown: a button. */
    void PlaceButton()
    {
        TZorvPageWorker *w = Window->PageWorker();
        const int before = w->RootGroup()->GetComCount();
        w->setFocus();
        // A move to where the pointer already is reaches nobody: it goes somewhere else first.
        QTest::mouseMove(w->viewport(), QPoint(190, 140));
        QTest::mouseMove(w->viewport(), QPoint(200, 150));
        QTest::keyClick(w, 'b');
        QCoreApplication::processEvents();
        ASSERT_EQ(w->RootGroup()->GetComCount(), before + 1)
            << "the page did not take the button; shown " << ShownPage().toStdString() << ", mine "
            << (Node(ShownPage()) && Node(ShownPage())->IsLockedEditor());
    }
    /** Ctrl+Enter on the page's row and Enter on the name: a page after it. */
    void AddPageAfter(const QString &ATitle)
    {
        const int before = Doc()->GetMainModule()->GetAllVisibleNodes(false).size();
        TZorvAbstractNode *n = Node(ATitle);
        ASSERT_NE(n, nullptr);
        const QRect row = Tree()->visualItemRect(Tree()->FindTreeViewItem(n));
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, row.center());
        QTest::keyClick(Tree(), Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Tree(), Qt::Key_Return);
        ASSERT_EQ(Doc()->GetMainModule()->GetAllVisibleNodes(false).size(), before + 1);
        ASSERT_TRUE(zvtest::WaitFor([] { return NetworkServiceGroup().Count() == 0; }));
    }
    void Save() { QTest::keyClick(Window.get(), Qt::Key_S, Qt::ControlModifier); }
    /** Waits past what the window asks of the service a moment after a team project opened
     *  (the state check with its lock list, the members: timers of 100 and 200 ms started
     *  before this one) and the answers: a lock list answered later would replace the locks
     *  the test takes. */
    void SettleAfterOpen()
    {
        bool passed = false;
        QTimer::singleShot(250, Window.get(), [&passed] { passed = true; });
        ASSERT_TRUE(zvtest::WaitFor([&] { return passed && NetworkServiceGroup().Count() == 0; }));
    }
    /** Ctrl+F5, waited for to its end. */
    void SyncInWindow()
    {
        QTest::keyClick(Window.get(), Qt::Key_F5, Qt::ControlModifier);
        ASSERT_TRUE(zvtest::WaitFor([] { return !MainCommandServices().IsTeamSyncRunning(); }, 20000));
        ASSERT_TRUE(zvtest::WaitFor([] { return NetworkServiceGroup().Count() == 0; }, 20000));
    }
    QString LastNote() const
    {
        auto *helper = dynamic_cast<TProjectHelper *>(Window->ProjectManager()->TeamHelper());
        return helper ? helper->LastMessage() : QString();
    }

    TEnglishMessageTexts Texts;
    std::unique_ptr<TTeamWorld> World;

private:
    QStringList FMadeFiles;
    bool FOldLetters = false;
    bool FOldPromptLock = true;
    bool FOldCloseSync = true;
};

} // namespace

// A member holding a page is its only editor: another member's sync, whatever he chose in
// the conflict, neither overwrites it at the service nor takes it from the holder's file,
// and the member who synced loses nothing of his own either.
TEST_F(TeamSyncWindowTest, AnUploadOverAPageAnotherMemberHoldsIsRefusedAndNothingIsLost)
{
    TTeamWorld &w = *World;
    const TAccount &owner = w.Owner, &ann = w.Ann;
    const QString id = PushNew(owner, {QStringLiteral("Home"), QStringLiteral("Tides"), QStringLiteral("Map")});
    ASSERT_FALSE(id.isEmpty());
    ASSERT_EQ(Post(owner, "/coprojectsync/addcontributor", {{"id", id}, {"email", ann.Email}}), 0);
    ASSERT_EQ(Post(owner, "/coprojectlock/freeall", {{"id", id}}), 0);
    const QString file = Keep(Dir.filePath(QStringLiteral("anns.zvt")));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Newest(id));
    }

    // Ann takes the page's lock, puts a button on it, saves and does not sync.
    w.SignInAs(ann);
    TTeamProjectScope team;
    TFrm_Main &window = ShowWindow();
    window.OpenProjectFromFile(file, true);
    ASSERT_NE(Doc(), nullptr);
    SettleAfterOpen();
    TakeLock(QStringLiteral("Tides"));
    OpenPage(QStringLiteral("Tides"));
    PlaceButton();
    Save();
    // Saving names a team file after its project.
    const QString annsFile = Keep(window.ProjectManager()->FileName());
    window.CloseProject(false);
    ASSERT_EQ(Doc(), nullptr);

    // The owner takes Ann out and in again (her locks go), takes the page and changes it.
    ASSERT_EQ(Post(owner, "/coprojectsync/removecontributor", {{"id", id}, {"email", ann.Email}}), 0);
    ASSERT_EQ(Post(owner, "/coprojectsync/addcontributor", {{"id", id}, {"email", ann.Email}}), 0);
    const TStoredProject first(Newest(id));
    ASSERT_EQ(Post(owner, "/coprojectlock/lock", {{"id", id}, {"pageIDs", first.IDs.value("Tides")}}), 0);
    RenameAs(owner, id, {{QStringLiteral("Tides"), QStringLiteral("Tides by Olga")}});
    ASSERT_EQ(Revisions(id).size(), 2);

    // Ann opens her file again, adds a page with a button on it not saved, and syncs: the
    // conflict names Olga as the page's editor now; Ann keeps hers ("mine").
    w.SignInAs(ann);
    window.OpenProjectFromFile(annsFile, true);
    ASSERT_NE(Doc(), nullptr);
    SettleAfterOpen();
    AddPageAfter(QStringLiteral("Map"));
    const QString added = Doc()->GetMainModule()->GetAllVisibleNodes(false).last()->Title();
    ASSERT_TRUE(zvtest::WaitFor([&] { return Node(added) && Node(added)->IsLockedEditor(); }));
    OpenPage(added);
    PlaceButton();
    QStringList conflicts;
    ScriptModal<TFrm_EnterpriseSyncDlg>([&](TFrm_EnterpriseSyncDlg &ADialog) {
        for (int i = 0; i < ADialog.Lst_Conflict->count(); ++i)
            conflicts << ADialog.Lst_Conflict->item(i)->data(Qt::UserRole).toString();
        zvtest::SaveShot(ADialog.grab(), QStringLiteral("team-sync-held-conflict.png"));
        QTest::mouseClick(ADialog.Btn_Sync, Qt::LeftButton);
    });
    Boxes.Texts.clear();
    Boxes.Inputs = {QStringLiteral("mine")};
    Boxes.Answers = {arOk};
    std::optional<TStillClock> still(std::in_place);
    SyncInWindow();
    ASSERT_EQ(conflicts.size(), 1);
    EXPECT_TRUE(conflicts[0].contains(FormatMsg(msgTeamConflictHeldBy, {owner.Name}))) << conflicts[0].toStdString();
    // Refused, and told why and what to do, in a box that stays until Ann closes it (not a
    // toast that goes by).
    const QString refused = FormatMsg(msgTeamSyncRefused,
                                      {FormatMsg(msgTeamPageHeldNotUploaded, {QStringLiteral("Tides"), owner.Name})});
    EXPECT_EQ(LastNote(), refused);
    EXPECT_EQ(Boxes.Texts.count(refused), 1) << Boxes.Texts.join('|').toStdString();
    EXPECT_TRUE(ShownToasts().isEmpty()) << ShownToasts().join('|').toStdString();
    still.reset();
    EXPECT_EQ(Revisions(id).size(), 2);
    EXPECT_EQ(TStoredProject(Newest(id)).IDs.value(QStringLiteral("Tides by Olga")), first.IDs.value("Tides"));
    // Her file, read again, holds all of her work; so does the backup made before the merge.
    const TStoredProject afterMine(ReadFile(annsFile));
    QStringList expectedLocks{ann.Name + ":" + added, owner.Name + ":Tides"};
    expectedLocks.sort();
    EXPECT_EQ(Locks(id, afterMine), expectedLocks);
    EXPECT_EQ(afterMine.Count(QStringLiteral("Tides"), QStringLiteral("Button")), 1);
    EXPECT_EQ(afterMine.Count(added, QStringLiteral("Button")), 1);
    bool backedUp = false;
    for (const TStoredProject &b : Backups())
        backedUp = backedUp || (b.Count(QStringLiteral("Tides"), QStringLiteral("Button")) == 1
                                && b.Count(added, QStringLiteral("Button")) == 1);
    EXPECT_TRUE(backedUp);
    EXPECT_EQ(ShownPage(), added);

    // "theirs": Olga's page comes in; Ann's page and button go up; her own version of the
    // page stays in the backup.
    ScriptModal<TFrm_EnterpriseSyncDlg>([&](TFrm_EnterpriseSyncDlg &ADialog) {
        QTest::mouseClick(ADialog.Radio_Theris, Qt::LeftButton, {}, QPoint(4, ADialog.Radio_Theris->height() / 2));
        QTest::mouseClick(ADialog.Btn_Sync, Qt::LeftButton);
    });
    Boxes.Inputs = {QStringLiteral("theirs")};
    Boxes.Answers = {arOk};
    SyncInWindow();
    EXPECT_EQ(LastNote(), MessageTable[msgEnterpriseProjectSyncSucceedHint]);
    ASSERT_EQ(Revisions(id).size(), 3);
    const TStoredProject newest(Newest(id));
    EXPECT_TRUE(newest.IDs.contains(QStringLiteral("Tides by Olga")));
    EXPECT_FALSE(newest.IDs.contains(QStringLiteral("Tides")));
    EXPECT_EQ(newest.Count(added, QStringLiteral("Button")), 1);
    const TStoredProject afterTheirs(ReadFile(Keep(window.ProjectManager()->FileName())));
    EXPECT_TRUE(afterTheirs.IDs.contains(QStringLiteral("Tides by Olga")));
    EXPECT_EQ(afterTheirs.Count(QStringLiteral("Tides by Olga"), QStringLiteral("Button")), 0);
    EXPECT_EQ(afterTheirs.Count(added, QStringLiteral("Button")), 1);
    EXPECT_NE(Node(QStringLiteral("Tides by Olga")), nullptr);

    // Olga syncs her copy: her page is as she left it, nothing asked of her.
    window.CloseProject(false);
    w.SignInAs(owner);
    bool checked = false;
    TEnterpriseCallBackInfo result;
    TSyncCheckInfo check;
    const QString indexPath = Dir.filePath(QStringLiteral("Main.zvk"));
    {
        QFile f(indexPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(EntriesOf(zvtest::FetchRaw(Revisions(id)[1].toObject().value("URL").toString())).value("Main.zvk"));
    }
    TZorvEnterpriseSync().Check(
        nullptr, indexPath, nullptr,
        [&](const TSyncCheckInfo &AInfo, const TEnterpriseCallBackInfo &AResult, const TZorvEnterpriseSync::TProcedure &) {
            check = AInfo;
            result = AResult;
            checked = true;
        },
        id);
    ASSERT_TRUE(zvtest::WaitFor([&] { return checked; }));
    EXPECT_FALSE(check.PageLocalInfo.UpdatePages.contains(first.IDs.value("Tides")));
    EXPECT_FALSE(check.PageHasConflict());
}

// "Restore to this revision" lasts: the revision becomes the newest at the service, the
// next sync keeps it, and what the open copy held that was not synced is in a backup.
TEST_F(TeamSyncWindowTest, ARestoredRevisionIsWhatTheNextSyncKeepsAndTheUnsyncedWorkIsBackedUp)
{
    TTeamWorld &w = *World;
    const TAccount &owner = w.Owner;
    const QString id = PushNew(owner, {QStringLiteral("Home"), QStringLiteral("Map")});
    ASSERT_FALSE(id.isEmpty());
    ASSERT_EQ(Post(owner, "/coprojectlock/freeall", {{"id", id}}), 0);
    RenameAs(owner, id, {{QStringLiteral("Map"), QStringLiteral("Map 2")}});
    RenameAs(owner, id, {{QStringLiteral("Map 2"), QStringLiteral("Map 3")}});
    ASSERT_EQ(Revisions(id).size(), 3);
    const QString file = Keep(EnterpriseFileManager().MakeFilePath(QStringLiteral("Harbour"), QString(), id, false));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Newest(id));
    }

    w.SignInAs(owner);
    TTeamProjectScope team;
    TFrm_Main &window = ShowWindow();
    window.OpenProjectFromFile(file, true);
    ASSERT_NE(Doc(), nullptr);
    Keep(window.ProjectManager()->FileName());
    SettleAfterOpen();
    // Work not synced: a page renamed and saved, a page added, a button not saved.
    TakeLock(QStringLiteral("Home"));
    Rename(QStringLiteral("Home"), QStringLiteral("Home edited"));
    Save();
    AddPageAfter(QStringLiteral("Map 3"));
    const QString added = Doc()->GetMainModule()->GetAllVisibleNodes(false).last()->Title();
    OpenPage(QStringLiteral("Home edited"));
    PlaceButton();

    // Revisions, the first row's revision restored: the question names the unsynced work.
    QString question;
    ScriptModal<TFormTeamProjectRevisions>([&](TFormTeamProjectRevisions &AWindow) {
        if (!zvtest::WaitFor([&] { return AWindow.RowCount() == 3; }))
            return AWindow.reject();
        QListWidget *list = AWindow.Lst_Version;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
        ScriptModal<QMessageBox>([&](QMessageBox &ABox) {
            question = ABox.text();
            QTest::mouseClick(ABox.button(QMessageBox::Ok), Qt::LeftButton);
        });
        QTest::mouseClick(AWindow.Row(2)->ItemRender()->Btn_Download, Qt::LeftButton);
    });
    TMainPopupMenus *menus = window.PopupMenus();
    menus->UpdateProjectMenu();
    menus->Pop_Projects->popup(window.mapToGlobal(QPoint(20, 60)));
    ASSERT_TRUE(zvtest::ClickMenuPath(menus->Pop_Projects, {QStringLiteral("Mu_ProjectRevision")}));
    EXPECT_EQ(question, FormatMsg(msgEnterpriseRestoreNamesUnsyncedPages,
                                  {QStringList{QStringLiteral("Home edited"), added}.join(QStringLiteral(", "))}));
    ASSERT_TRUE(zvtest::WaitFor([&] { return Node(QStringLiteral("Map")) != nullptr; })) << ShownPage().toStdString();
    Keep(window.ProjectManager()->FileName());
    EXPECT_EQ(Node(QStringLiteral("Map 3")), nullptr);
    EXPECT_EQ(Node(added), nullptr);
    zvtest::SaveShot(window.grab(), QStringLiteral("team-restored-revision-one.png"));

    // The service: revision 1 again, as revision 4, and my locks gone.
    QJsonArray revisions = Revisions(id);
    ASSERT_EQ(revisions.size(), 4);
    EXPECT_EQ(revisions[0].toObject().value("Message").toString(), FormatMsg(msgEnterpriseProjectRestoredRevisionNote, {1}));
    const TStoredProject fourth(Newest(id));
    EXPECT_TRUE(fourth.IDs.contains(QStringLiteral("Map")));
    EXPECT_EQ(Locks(id, fourth), QStringList());
    // The work that was not synced is in the backup folder.
    bool backedUp = false;
    for (const TStoredProject &b : Backups())
        backedUp = backedUp || (b.IDs.contains(QStringLiteral("Home edited")) && b.IDs.contains(added)
                                && b.Count(QStringLiteral("Home edited"), QStringLiteral("Button")) == 1);
    EXPECT_TRUE(backedUp);

    // The next sync keeps the restored revision: nothing to do, nothing stored.
    TQuietSyncDialog dialog;
    SyncInWindow();
    EXPECT_TRUE(dialog.States.isEmpty());
    EXPECT_EQ(LastNote(), MessageTable[msgEnterpriseProjectSyncSucceedHint]);
    EXPECT_NE(Node(QStringLiteral("Map")), nullptr);
    EXPECT_EQ(Node(QStringLiteral("Map 3")), nullptr);
    EXPECT_EQ(Revisions(id).size(), 4);
    const TStoredProject reopened(ReadFile(window.ProjectManager()->FileName()));
    EXPECT_TRUE(reopened.IDs.contains(QStringLiteral("Map")));
    EXPECT_FALSE(reopened.IDs.contains(QStringLiteral("Map 3")));

    // A change made elsewhere comes down with the next sync, which uploads nothing and so
    // stores no revision of its own.
    RenameAs(owner, id, {{QStringLiteral("Map"), QStringLiteral("Map from elsewhere")}});
    w.SignInAs(owner);
    SyncInWindow();
    EXPECT_TRUE(dialog.States.isEmpty());
    EXPECT_NE(Node(QStringLiteral("Map from elsewhere")), nullptr);
    revisions = Revisions(id);
    ASSERT_EQ(revisions.size(), 5);
    EXPECT_EQ(revisions[0].toObject().value("Message").toString(), QStringLiteral("renamed"));
}

namespace {

/** Each page's team state in a project file's index, by title: "syncversion/modified"; and
 *  the project's as "(project)": "syncid/syncversion/modified". */
QMap<QString, QString> TeamStates(const QByteArray &AContainer)
{
    QMap<QString, QString> states;
    pugi::xml_document index;
    const QByteArray text = EntriesOf(AContainer).value(QStringLiteral("Main.zvk"));
    if (!index.load_buffer(text.constData(), size_t(text.size())))
        return states;
    const auto attr = [](pugi::xml_node ANode, const char *AName) {
        return QString::fromUtf8(ANode.attribute(AName).value()).toLower();
    };
    for (const pugi::xpath_node &n : index.select_nodes("//pages//page"))
        states.insert(QString::fromUtf8(n.node().attribute("name").value()),
                      attr(n.node(), "syncversion") + QLatin1Char('/') + attr(n.node(), "ismodified"));
    const pugi::xml_node team = index.document_element().child("enterprise");
    states.insert(QStringLiteral("(project)"), QString::fromUtf8(team.attribute("syncid").value()) + QLatin1Char('/')
                                                   + attr(team, "syncversion") + QLatin1Char('/')
                                                   + attr(team, "ismodified"));
    return states;
}

} // namespace

// A backup restored over a team project is the member's change, as he is told before: the
// next sync uploads what was restored, and asks about a page another member changed since,
// instead of bringing the service's newer versions over it. What the window held before the
// restore (a page saved and not synced, a page and a button not saved) is in the backup folder.
TEST_F(TeamSyncWindowTest, ARestoredBackupIsTheNextUploadAndAPageChangedMeanwhileIsAsked)
{
    TTeamWorld &w = *World;
    const TAccount &owner = w.Owner, &ann = w.Ann;
    const QString id = PushNew(owner, {QStringLiteral("Home"), QStringLiteral("Tides"), QStringLiteral("Map")});
    ASSERT_FALSE(id.isEmpty());
    ASSERT_EQ(Post(owner, "/coprojectsync/addcontributor", {{"id", id}, {"email", ann.Email}}), 0);
    ASSERT_EQ(Post(owner, "/coprojectlock/freeall", {{"id", id}}), 0);
    const QString file = Keep(EnterpriseFileManager().MakeFilePath(QStringLiteral("Harbour"), QString(), id, false));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Newest(id));
    }
    w.SignInAs(ann);
    TTeamProjectScope team;
    TFrm_Main &window = ShowWindow();
    window.OpenProjectFromFile(file, true);
    ASSERT_NE(Doc(), nullptr);
    SettleAfterOpen();
    // The backup to come back to: the project as it opened, at its first revision.
    TBackupEntry *first = window.ProjectManager()->BackupManager()->ForceBackup(bmNormal);
    ASSERT_NE(first, nullptr);
    const QString firstMade = TFrmProjectHistory::FormatTime(first->BackupTime());

    // Ann's button on Tides goes up (revision 2); Olga's new title of Map comes down (3).
    TakeLock(QStringLiteral("Tides"));
    OpenPage(QStringLiteral("Tides"));
    PlaceButton();
    Save();
    {
        TQuietSyncDialog quiet;
        SyncInWindow();
    }
    ASSERT_EQ(Revisions(id).size(), 2);
    RenameAs(owner, id, {{QStringLiteral("Map"), QStringLiteral("Map by Olga")}});
    w.SignInAs(ann);
    {
        TQuietSyncDialog quiet;
        SyncInWindow();
    }
    ASSERT_NE(Node(QStringLiteral("Map by Olga")), nullptr);
    ASSERT_EQ(Revisions(id).size(), 3);

    // Work not synced: a page added and saved, a page added and a button on Home not saved.
    AddPageAfter(QStringLiteral("Map by Olga"));
    const QString saved = Doc()->GetMainModule()->GetAllVisibleNodes(false).last()->Title();
    Save();
    AddPageAfter(saved);
    const QString unsaved = Doc()->GetMainModule()->GetAllVisibleNodes(false).last()->Title();
    TakeLock(QStringLiteral("Home"));
    OpenPage(QStringLiteral("Home"));
    PlaceButton();
    const QString synced = Keep(window.ProjectManager()->FileName());

    // Backups… ▸ the oldest backup ▸ Restore, after the question that says what the next sync does.
    const int backups = QDir(GetBackupDir())
                            .entryList({QLatin1Char('{') + Doc()->ProjectParam().ID + QStringLiteral("}*")}, QDir::Files)
                            .size();
    Boxes.Texts.clear();
    Boxes.Inputs = {QStringLiteral("ok")};
    Boxes.Answers = {arOk};
    zvtest::TModalAnswer<TFrmProjectHistory> answer([&](TFrmProjectHistory &ADlg) {
        QListWidget *list = ADlg.Lst_HistoryRecord;
        if (!zvtest::WaitFor([&] { return list->count() == backups; }))
            return ADlg.reject();
        list->scrollToItem(list->item(backups - 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(backups - 1)).center());
        QTest::mouseClick(ADlg.Btn_Ok, Qt::LeftButton);
        // The dialog closes on its own; only one left open is put away (later).
        QTimer::singleShot(10000, &ADlg, [&ADlg] { ADlg.reject(); });
    });
    window.Action(QStringLiteral("Act_ProjectHistory"))->trigger();
    ASSERT_EQ(answer.Shown, 1);
    EXPECT_EQ(Boxes.Texts.value(0), FormatMsg(msgBackupRestoreTeamProjectAlert, {QStringLiteral("Harbour"), firstMade}));
    ASSERT_TRUE(zvtest::WaitFor([&] { return Node(QStringLiteral("Map")) != nullptr; })) << ShownPage().toStdString();
    ASSERT_EQ(window.ProjectManager()->FileName(), synced);
    EXPECT_EQ(Node(saved), nullptr);

    // The file, read again: the restored pages at the revisions the file had synced, those
    // the restore changed counting as Ann's changes; the project at revision 3.
    const QByteArray restored = ReadFile(synced);
    EXPECT_EQ(TStoredProject(restored).Titles(), (QStringList{"Home", "Map", "Tides"}));
    EXPECT_EQ(TStoredProject(restored).Count(QStringLiteral("Tides"), QStringLiteral("Button")), 0);
    const QMap<QString, QString> states = TeamStates(restored);
    // Home held Ann's button in the window until the restore, never saved: the restore leaves
    // it as the file has it, though the backup stored it as shown (with its size) and the file
    // as it came from the service. Counted as changed, it would go up again and could meet
    // another member's lock or change.
    EXPECT_EQ(states.value(QStringLiteral("Home")), QStringLiteral("1/false"));
    EXPECT_EQ(states.value(QStringLiteral("Tides")), QStringLiteral("2/true"));
    EXPECT_EQ(states.value(QStringLiteral("Map")), QStringLiteral("3/true"));
    EXPECT_EQ(states.value(QStringLiteral("(project)")), id + QStringLiteral("/3/true"));
    // What the window held before is in the backup folder.
    bool backedUp = false;
    for (const TStoredProject &b : Backups())
        backedUp = backedUp || (b.IDs.contains(saved) && b.IDs.contains(unsaved)
                                && b.Count(QStringLiteral("Home"), QStringLiteral("Button")) == 1
                                && b.Count(QStringLiteral("Tides"), QStringLiteral("Button")) == 1);
    EXPECT_TRUE(backedUp);

    // Meanwhile Olga gives Tides a title of hers (revision 4), Ann's locks being gone.
    ASSERT_TRUE(zvtest::WaitFor([&] { return NetworkServiceGroup().Count() == 0 && Locks(id, TStoredProject(Newest(id))).isEmpty(); }));
    RenameAs(owner, id, {{QStringLiteral("Tides"), QStringLiteral("Tides by Olga")}});
    ASSERT_EQ(Revisions(id).size(), 4);

    // Ann syncs: asked about Tides, she keeps hers; the restored pages go up.
    w.SignInAs(ann);
    QStringList conflicts;
    ScriptModal<TFrm_EnterpriseSyncDlg>([&](TFrm_EnterpriseSyncDlg &ADialog) {
        for (int i = 0; i < ADialog.Lst_Conflict->count(); ++i)
            conflicts << ADialog.Lst_Conflict->item(i)->data(Qt::UserRole).toString();
        QTest::mouseClick(ADialog.Btn_Sync, Qt::LeftButton);
    });
    Boxes.Texts.clear();
    Boxes.Inputs = {QStringLiteral("mine")};
    Boxes.Answers = {arOk};
    SyncInWindow();
    ASSERT_EQ(conflicts.size(), 1) << Boxes.Texts.join('|').toStdString();
    EXPECT_TRUE(conflicts[0].contains(QStringLiteral("Tides"))) << conflicts[0].toStdString();
    EXPECT_EQ(LastNote(), MessageTable[msgEnterpriseProjectSyncSucceedHint]);
    ASSERT_EQ(Revisions(id).size(), 5);
    const TStoredProject newest(Newest(id));
    EXPECT_EQ(newest.Titles(), (QStringList{"Home", "Map", "Tides"}));
    EXPECT_EQ(newest.Count(QStringLiteral("Tides"), QStringLiteral("Button")), 0);
    // Olga's version stays in the service's revisions.
    EXPECT_TRUE(TStoredProject(zvtest::FetchRaw(Revisions(id)[1].toObject().value("URL").toString()))
                    .IDs.contains(QStringLiteral("Tides by Olga")));
    const TStoredProject after(ReadFile(Keep(window.ProjectManager()->FileName())));
    EXPECT_EQ(after.Titles(), (QStringList{"Home", "Map", "Tides"}));
    EXPECT_NE(Node(QStringLiteral("Tides")), nullptr);
    EXPECT_EQ(Node(QStringLiteral("Tides by Olga")), nullptr);
}

// ---- what the window tells of a sync or a lock that failed or was refused --------------

class TeamMessagesWindowTest : public TeamSyncWindowTest
{
protected:
    /** The project shared with Ann, opened in the window as AAs. */
    void OpenShared(const TAccount &AAs, const QStringList &APages = {QStringLiteral("Home"), QStringLiteral("Tides")})
    {
        ID = PushNew(World->Owner, APages);
        ASSERT_FALSE(ID.isEmpty());
        ASSERT_EQ(Post(World->Owner, "/coprojectsync/addcontributor", {{"id", ID}, {"email", World->Ann.Email}}), 0);
        ASSERT_EQ(Post(World->Owner, "/coprojectlock/freeall", {{"id", ID}}), 0);
        const QString file = Keep(Dir.filePath(QStringLiteral("shared.zvt")));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(Newest(ID));
        }
        World->SignInAs(AAs);
        Scope.emplace();
        TFrm_Main &window = ShowWindow();
        window.OpenProjectFromFile(file, true);
        ASSERT_NE(Doc(), nullptr);
        Keep(window.ProjectManager()->FileName());
        SettleAfterOpen();
    }
    /** The texts of every toast shown now. */
    static QStringList Toasts()
    {
        QStringList toasts;
        for (QWidget *top : QApplication::topLevelWidgets())
            for (TToast *t : top->findChildren<TToast *>())
                if (t->isVisible())
                    toasts << t->Label()->text();
        return toasts;
    }
    /** A click on the page's lock icon, and the chain of replies run to its end. */
    void ClickLock(const QString &ATitle)
    {
        TZorvTreeViewItem *item = Tree()->FindTreeViewItem(Node(ATitle));
        ASSERT_TRUE(item && item->IsLockVisible());
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->LockRectOf(item).center().toPoint());
        ASSERT_TRUE(zvtest::WaitFor([] { return NetworkServiceGroup().Count() == 0; }));
        QCoreApplication::processEvents();
    }

    QString ID;
    std::optional<TTeamProjectScope> Scope;
    TStillClock Still; // a toast, were there one, would still show when the test looks
};

// The service stops while Ann's sync uploads her work: the window says that the service did
// not answer and what to do, in a box that stays until she closes it; her work stays.
TEST_F(TeamMessagesWindowTest, ASyncTheServiceStoppedDuringSaysSoUntilClosedAndKeepsTheWork)
{
    ASSERT_NO_FATAL_FAILURE(OpenShared(World->Ann));
    TakeLock(QStringLiteral("Tides"));
    OpenPage(QStringLiteral("Tides"));
    PlaceButton();
    // The service goes between the check and the upload of the work.
    ScriptModal<TFrm_EnterpriseSyncDlg>([&](TFrm_EnterpriseSyncDlg &ADialog) {
        World->Service.Stop();
        QTest::mouseClick(ADialog.Btn_Sync, Qt::LeftButton);
    });
    Boxes.Texts.clear();
    SyncInWindow();
    EXPECT_EQ(Boxes.Texts, QStringList{MessageTable[msgTeamSyncNoAnswer]});
    EXPECT_TRUE(Toasts().isEmpty()) << Toasts().join('|').toStdString();
    EXPECT_EQ(Window->ProjectManager()->EnterpriseSyncState(), psNeedSync);
    EXPECT_EQ(TStoredProject(ReadFile(Window->ProjectManager()->FileName())).Count(QStringLiteral("Tides"),
                                                                                  QStringLiteral("Button")),
              1);
}

// Asking for a page when another member synced a newer version, and for a page another
// member holds: refused in a box that stays, saying why (the newer version; who holds it)
// and what to do.
TEST_F(TeamMessagesWindowTest, AnEditingPermissionRefusedSaysWhyUntilClosed)
{
    ASSERT_NO_FATAL_FAILURE(OpenShared(World->Ann));
    // Olga holds Home; the tree learns it only from the service's fresh list.
    const TStoredProject first(Newest(ID));
    ASSERT_EQ(Post(World->Owner, "/coprojectlock/lock", {{"id", ID}, {"pageIDs", first.IDs.value("Home")}}), 0);
    Boxes.Texts.clear();
    ClickLock(QStringLiteral("Home"));
    EXPECT_EQ(Boxes.Texts, QStringList{FormatMsg(msgTeamPageHeldAskLater, {World->Owner.Name})});
    EXPECT_FALSE(Node(QStringLiteral("Home"))->IsLockedEditor());

    // Olga uploads a newer version: Tides can not be taken before Ann has synced.
    RenameAs(World->Owner, ID, {{QStringLiteral("Home"), QStringLiteral("Home by Olga")}});
    World->SignInAs(World->Ann);
    Boxes.Texts.clear();
    ClickLock(QStringLiteral("Tides"));
    EXPECT_EQ(Boxes.Texts, QStringList{MessageTable[msgTeamNewerRevisionBeforeEditing]});
    EXPECT_FALSE(Node(QStringLiteral("Tides"))->IsLockedEditor());
    EXPECT_TRUE(Toasts().isEmpty()) << Toasts().join('|').toStdString();
}

// F2 on a page Ann holds, in Olga's window: the rename is refused and says who holds the page;
// on a page nobody holds it says how to get it.
TEST_F(TeamMessagesWindowTest, ARenameOfAPageSomeoneElseHoldsSaysWhoHoldsIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenShared(World->Owner));
    const TStoredProject first(Newest(ID));
    ASSERT_EQ(Post(World->Ann, "/coprojectlock/lock", {{"id", ID}, {"pageIDs", first.IDs.value("Tides")}}), 0);
    // Olga's tree learns of Ann's lock as the window learns it: from the service's list.
    Window->ProjectManager()->TeamHelper()->EnterpriseGetPagesLockInfo(nullptr);
    ASSERT_TRUE(zvtest::WaitFor([&] { return Node(QStringLiteral("Tides"))->LockEidtorInfo().UserID != 0; }));
    struct TCase
    {
        const char *Page;
        QString Said;
    };
    const TCase cases[] = {
        {"Tides", FormatMsg(msgProjectTreeRenameHeldByOther, {World->Ann.Name})},
        {"Home", MessageTable[msgProjectTreeRenameNotHeld]},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Page);
        OpenPage(QString::fromLatin1(c.Page));
        Boxes.Texts.clear();
        QTest::keyClick(Tree(), Qt::Key_F2);
        QApplication::processEvents();
        EXPECT_FALSE(Tree()->RenameEditor()->isVisible());
        EXPECT_EQ(Boxes.Texts, QStringList{c.Said});
    }
    // One's own page renames as before, without a word.
    TakeLock(QStringLiteral("Home"));
    Boxes.Texts.clear();
    Rename(QStringLiteral("Home"), QStringLiteral("Start"));
    EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join('|').toStdString();
}

// Olga removes Ann while Ann edits a page: the question names the page; Ann's next sync,
// told she is no longer a member, keeps her unsynced work in a backup and says where.
TEST_F(TeamMessagesWindowTest, RemovingAMemberNamesHerPagesAndHerClientKeepsHerWorkInABackup)
{
    ASSERT_NO_FATAL_FAILURE(OpenShared(World->Ann));
    TakeLock(QStringLiteral("Tides"));
    OpenPage(QStringLiteral("Tides"));
    PlaceButton();
    Save();
    const QString annsFile = Window->ProjectManager()->FileName();
    Window->CloseProject(false);
    Window.reset();

    // Olga, in her window with the project open, removes Ann through the members dialog.
    {
        const QString olgas = Keep(Dir.filePath(QStringLiteral("olgas.zvt")));
        QFile f(olgas);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Newest(ID));
        f.close();
        World->SignInAs(World->Owner);
        TFrm_Main &window = ShowWindow();
        window.OpenProjectFromFile(olgas, true);
        ASSERT_NE(Doc(), nullptr);
        Keep(window.ProjectManager()->FileName());
        SettleAfterOpen();
        bool removed = false;
        Boxes.Texts.clear();
        Boxes.Answers = {arYes};
        ScriptModal<TFrm_EnterpriseContributorsDlg>([&](TFrm_EnterpriseContributorsDlg &ADialog) {
            ASSERT_TRUE(zvtest::WaitFor([&] { return ADialog.Lst_Members->count() == 2; }));
            for (int row = 0; row < ADialog.Lst_Members->count(); ++row)
                if (static_cast<TMemberItem *>(ADialog.Lst_Members->item(row))->MemberInfo().FEmail == World->Ann.Email)
                    ADialog.Lst_Members->setCurrentRow(row);
            QTest::mouseClick(ADialog.Btn_Remove, Qt::LeftButton);
            removed = zvtest::WaitFor([&] { return ADialog.Lst_Members->count() == 1; });
            ADialog.close();
        });
        MainCommandServices().Run(window, QStringLiteral("Act_EnterpriseContributors"));
        EXPECT_TRUE(removed);
        EXPECT_EQ(Boxes.Texts,
                  QStringList{FormatMsg(msgEnterpriseProjectContributorsRemoveHoldingQuery,
                                        {World->Ann.Name + QStringLiteral(" (") + World->Ann.Email + QLatin1Char(')'),
                                         QStringLiteral("\u201CTides\u201D")})});
        window.CloseProject(false);
        Window.reset();
    }

    // Ann opens her file: the window's check tells her at once where her unsynced work is
    // kept; her sync says the same of the same backup.
    World->SignInAs(World->Ann);
    const int backupsBefore = Backups().size();
    Boxes.Texts.clear();
    TFrm_Main &window = ShowWindow();
    window.OpenProjectFromFile(annsFile, true);
    ASSERT_NE(Doc(), nullptr);
    SettleAfterOpen();
    ASSERT_EQ(Boxes.Texts.size(), 1) << Boxes.Texts.join('|').toStdString();
    const QString said = Boxes.Texts.first();
    Boxes.Texts.clear();
    SyncInWindow();
    EXPECT_EQ(Boxes.Texts, QStringList{said});
    EXPECT_TRUE(said.startsWith(MessageTable[msgTeamNoLongerMemberWorkKept].section(QStringLiteral("%s"), 0, 0)))
        << said.toStdString();
    ASSERT_EQ(Backups().size(), backupsBefore + 1);
    QString kept;
    QDirIterator it(GetBackupDir(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (said.contains(QDir::toNativeSeparators(path)))
            kept = path;
    }
    ASSERT_FALSE(kept.isEmpty()) << "the message names the backup: " << said.toStdString();
    EXPECT_EQ(TStoredProject(ReadFile(kept)).Count(QStringLiteral("Tides"), QStringLiteral("Button")), 1);
    // Its time as every other moment the window shows.
    const std::unique_ptr<TBackupEntry> entry = TBackupManager().ReadBackupFile(kept);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(said.contains(ShownDateTime(entry->BackupTime(), TShownTime::Seconds))) << said.toStdString();
}

// Every command that closes the open team project with work not synced offers the sync
// first, the same question whichever way the project goes; cancelled, the command stops and
// the project stays open; declined, the command goes on; with "don't ask again" ticked it is
// not asked any more.
// Accepted (here for a project opened with Ctrl+O), the work goes up and the command ends
// once the sync has.
TEST_F(TeamMessagesWindowTest, EveryCommandThatClosesAnUnsyncedTeamProjectOffersTheSyncFirst)
{
    GetAppOption()->IsPromptTeamProjectCloseSync = true;
    const QString other = MakeProject(QStringLiteral("other.zv"), {QStringLiteral("Elsewhere")});
    // Opened once, the other project is on the recent list.
    ShowWindow().OpenProjectFromFile(other, true);
    ASSERT_NE(Doc(), nullptr);
    Window->CloseProject(false);
    // Gone before the next window is made: a window puts back what it found when it goes.
    Window.reset();
    ASSERT_NO_FATAL_FAILURE(OpenShared(World->Owner));
    QString shared = Window->ProjectManager()->FileName();
    struct TRoute
    {
        const char *Name;
        std::function<void(TFrm_Main &)> Run;
        bool WindowCloses = false;
    };
    const auto recentAction = [](TFrm_Main &AWindow, const QString &AFile) -> QAction * {
        QAction *found = nullptr;
        for (QAction *a : AWindow.Mu_OpenRecent_Hot->actions())
            if (QFileInfo(a->property("TagString").toString()) == QFileInfo(AFile))
                found = a;
        return found;
    };
    const TRoute routes[] = {
        {"Close", [](TFrm_Main &W) { W.Act_ProjectClose->trigger(); }},
        {"Ctrl+O", [&](TFrm_Main &W) {
             Dialogs.OpenAnswers = {other};
             QTest::keyClick(&W, Qt::Key_O, Qt::ControlModifier);
         }},
        {"the recent list", [&](TFrm_Main &W) {
             QAction *a = recentAction(W, other);
             ASSERT_NE(a, nullptr);
             a->trigger();
             ASSERT_TRUE(zvtest::PassTimersDueWithin(10)); // the open runs after the menu's event
         }},
        {"New project", [](TFrm_Main &W) {
             ScriptModal<TFrm_NewProject2>([](TFrm_NewProject2 &ADialog) {
                 QTest::mouseClick(ADialog.ButtonOK(), Qt::LeftButton);
             });
             W.Act_ProjectNew->trigger();
         }},
        {"the window's close", [](TFrm_Main &W) { W.close(); }, true},
        {"Quit", [](TFrm_Main &W) { W.Act_Exit->trigger(); }, true},
    };
    // The team project open again in a new window, where the last round left it.
    const auto reopen = [&] {
        ShowWindow();
        Window->OpenProjectFromFile(shared, true);
        ASSERT_NE(Doc(), nullptr) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
        SettleAfterOpen();
    };
    // Work not synced: a button placed on Home.
    const auto placeWork = [&] {
        TakeLock(QStringLiteral("Home"));
        OpenPage(QStringLiteral("Home"));
        PlaceButton();
    };
    bool first = true;
    for (const TRoute &route : routes) {
        SCOPED_TRACE(route.Name);
        if (!first)
            ASSERT_NO_FATAL_FAILURE(reopen());
        first = false;
        // The other project is on the recent list, and the team project holds work not synced.
        ASSERT_NE(recentAction(*Window, other), nullptr);
        placeWork();
        Save();
        // The first save names a team file by its project (in the team folder): the next
        // round opens it where it now is.
        shared = Window->ProjectManager()->FileName();
        // Cancelled: the project stays open as it was, the window with it, and nothing
        // else is asked or closes it later.
        Boxes.Texts.clear();
        Boxes.Answers = {arCancel};
        route.Run(*Window);
        ASSERT_TRUE(zvtest::PassTimersDueWithin(50));
        EXPECT_EQ(Boxes.Texts, QStringList{MessageTable[msgEnterpriseProjectCloseSyncQuery]});
        EXPECT_TRUE(Window->isVisible());
        ASSERT_NE(Doc(), nullptr);
        EXPECT_EQ(QFileInfo(Window->ProjectManager()->FileName()), QFileInfo(shared));
        EXPECT_TRUE(Doc()->EnterpriseParams().IsModified || Window->ProjectManager()->CanSave());
        Boxes.Texts.clear();
        Boxes.Answers = {arNo, arNo};
        route.Run(*Window);
        ASSERT_TRUE(zvtest::WaitFor([] { return NetworkServiceGroup().Count() == 0; }));
        ASSERT_FALSE(Boxes.Texts.isEmpty());
        EXPECT_EQ(Boxes.Texts.first(), MessageTable[msgEnterpriseProjectCloseSyncQuery])
            << Boxes.Texts.join('|').toStdString();
        EXPECT_EQ(Boxes.Texts.count(MessageTable[msgEnterpriseProjectCloseSyncQuery]), 1);
        // Declined: the command went on.
        if (route.WindowCloses)
            EXPECT_FALSE(Window->isVisible());
        else
            EXPECT_TRUE(!Doc() || !QFileInfo(Window->ProjectManager()->FileName()).fileName().endsWith(QStringLiteral(".zvt")));
        Window->CloseProject(false);
        Window.reset();
        // Home is free again for the next round.
        ASSERT_EQ(Post(World->Owner, "/coprojectlock/freeall", {{"id", ID}}), 0);
    }

    // "Don't ask again" ticked, whatever the answer: the option keeps it and the next close
    // asks nothing (it goes on without a sync).
    ASSERT_NO_FATAL_FAILURE(reopen());
    placeWork();
    Save();
    Boxes.Texts.clear();
    Boxes.Answers = {arCancel};
    Boxes.PromptAgainFlags = {false};
    Window->Act_ProjectClose->trigger();
    EXPECT_EQ(Boxes.Texts, QStringList{MessageTable[msgEnterpriseProjectCloseSyncQuery]});
    EXPECT_NE(Doc(), nullptr);
    EXPECT_FALSE(GetAppOption()->IsPromptTeamProjectCloseSync);
    Boxes.Texts.clear();
    Window->Act_ProjectClose->trigger();
    ASSERT_TRUE(zvtest::WaitFor([] { return NetworkServiceGroup().Count() == 0; }));
    EXPECT_EQ(Boxes.Texts.count(MessageTable[msgEnterpriseProjectCloseSyncQuery]), 0);
    EXPECT_EQ(Doc(), nullptr);
    Window->CloseProject(false);
    Window.reset();
    ASSERT_EQ(Post(World->Owner, "/coprojectlock/freeall", {{"id", ID}}), 0);
    GetAppOption()->IsPromptTeamProjectCloseSync = true;

    // Accepted on Ctrl+O: the work is synced, then the other project opens.
    ASSERT_NO_FATAL_FAILURE(reopen());
    placeWork();
    const int revisions = int(Revisions(ID).size());
    TQuietSyncDialog quiet;
    Boxes.Texts.clear();
    Boxes.Answers = {arYes};
    Dialogs.OpenAnswers = {other};
    QTest::keyClick(Window.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(zvtest::WaitFor(
                    [&] {
                        return Window->ProjectManager() &&
                               QFileInfo(Window->ProjectManager()->FileName()) == QFileInfo(other);
                    },
                    20000))
        << Boxes.Texts.join('|').toStdString();
    EXPECT_EQ(Boxes.Texts.value(0), MessageTable[msgEnterpriseProjectCloseSyncQuery]);
    EXPECT_EQ(int(Revisions(ID).size()), revisions + 1);
    // Every round and the one not asked saved a button on Home into the team file, and this
    // one placed another: all of them went up.
    EXPECT_EQ(TStoredProject(Newest(ID)).Count(QStringLiteral("Home"), QStringLiteral("Button")),
              int(std::size(routes)) + 2);
}
