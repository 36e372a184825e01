/*
 * Checks how project events and document notifications travel between a document, its listeners
 * and the display. Events enter through an adapter, which passes them to the registered listener,
 * while a notify object turns changes on nodes into display updates, listener calls and messages.
 * The fakes log what reaches them as short strings such as "Page:Home:0", and the tests compare
 * those logs. A fake host ties the document, displays, adapter and notify object together, and
 * each test builds its own. The lock test also changes the global project type and account access,
 * and resets both before it ends.
 */
#include "TreeTestSupport.h"

#include <document/UZorvProjectEvents.h>
#include <document/UZorvProjectManager.h>
#include <document/UZorvTypes.h>

#include <platform/ZvMessaging.h>

#include <gtest/gtest.h>

using namespace treetest;

namespace {

// Logs node updates as a tag plus the node title. Open is the page reported as currently open;
// tests set it to steer null-page and lock handling.
class FakeDisplay : public TSimpleProjectDisplay
{
public:
    TZorvPage *Open = nullptr;
    QStringList Calls;
    TZorvPage *GetCurrentOpenPage() override { return Open; }
    TProjectStatus GetProjectStatus() override { return TProjectStatus::psNormal; }
    void SetProjectStatus(TProjectStatus) override {}
    void UpdatePageModified(TZorvAbstractNode *N) override { Calls << QStringLiteral("Modified:") + N->Title(); }
    void UpdatePageItemTitle(TZorvAbstractNode *N) override { Calls << QStringLiteral("Title:") + N->Title(); }
    void UpdateItemLockInfo(TZorvAbstractNode *N) override { Calls << QStringLiteral("Lock:") + N->Title(); }
};

class FakeMasters : public IMasterDisplay
{
public:
    int Refreshes = 0;
    void RefreshMasters() override { ++Refreshes; }
    void ReleaseDisplay() override {}
    void SetSearchFocus() override {}
    QObject *GetParent() override { return nullptr; }
};

// Takes page changes only, so it shows which events an adapter drops when its listener lacks the
// full interface. A null page is logged as "nil", which keeps it apart from a real title.
class SimpleListener : public IProjectSimpleEvents
{
public:
    QStringList Calls;
    void DoProjectPageChangeEvent(TZorvPage *P, TPageChangeMode M) override
    {
        Calls << QStringLiteral("Change:%1:%2").arg(P ? P->Title() : QStringLiteral("nil")).arg(int(M));
    }
};

class FullListener : public IProjectEvents
{
public:
    QStringList Calls;
    // Returned from the before-save-as call. True differs from the false expected without a full
    // listener, so the result proves that this listener was asked.
    bool Answer = true;
    void DoProjectPageChangeEvent(TZorvPage *, TPageChangeMode) override { Calls << QStringLiteral("Change"); }
    bool DoProjectBeforeSaveAs(const QString &F) override { Calls << QStringLiteral("BeforeSaveAs:") + F; return Answer; }
    void DoProjectAfterSaveAs(const QString &F) override { Calls << QStringLiteral("AfterSaveAs:") + F; }
    void DoProjectMasterMouseEvent(QObject *, TMasterMouseEvent) override { Calls << QStringLiteral("Mouse"); }
    void DoProjectCreateMasterEvent(TZorvMasterPage *) override { Calls << QStringLiteral("CreateMaster"); }
    // N is used without a null check, so the adapter has to drop null nodes before they get here.
    void DoProjectPageEvent(TZorvAbstractNode *N, TZorvPageEvent E) override
    {
        Calls << QStringLiteral("Page:%1:%2").arg(N->Title()).arg(int(E));
    }
    void DoProjectSaveEvent(TProjectSaveEvent E, TProjectSaveStorageType) override
    {
        Calls << QStringLiteral("Save:%1").arg(int(E));
    }
    void DoProjectBuildPageThumbEvent() override { Calls << QStringLiteral("Thumb"); }
    void DoProjectModifiedChangeEvent() override { Calls << QStringLiteral("ModifiedChange"); }
    void DoProjectCloseEvent() override { Calls << QStringLiteral("Close"); }
    void DoProjectReloadEvent() override { Calls << QStringLiteral("Reload"); }
    void DoProjectClearCurrentPageEvent() override { Calls << QStringLiteral("Clear"); }
    void DoProjectCreateImagePageEvent(TZorvPage *, const QString &) override { Calls << QStringLiteral("Image"); }
};

/** A stand-in for the project manager over a test document. */
class FakeHost : public IProjectEventHost
{
public:
    TTestDocument Doc;
    FakeDisplay DisplayObj;
    FakeMasters MastersObj;
    // Members are built in declaration order: the document and displays exist before the adapter
    // receives the host, and the adapter exists before Notify takes its address.
    TProjectEventAdapter Events{this};
    TDocumentNotify Notify{this, &Events};
    bool Receiving = true;
    int NeedSync = 0;
    TZorvAbstractDocument *HostDocument() override { return &Doc; }
    IProjectDisplay *Display() override { return &DisplayObj; }
    IMasterDisplay *Masters() override { return &MastersObj; }
    void SetPageItemModifiedChange(TZorvAbstractNode *PageItem) override
    {
        HandlePageItemModifiedChange(PageItem, this, &Events, Receiving, [this] { ++NeedSync; });
    }
};

// Resets the flag on a node and then, recursively, on everything below it.
void ClearAll(TZorvAbstractNode *N)
{
    N->SetIsModified(false);
    for (TZorvAbstractNode *C : N->AllNodeItems())
        ClearAll(C);
}

} // namespace

TEST(ProjectEvents, ListenerKindsDecideWhatIsPassedOn)
{
    FakeHost H;
    TZorvPage *Home = H.Doc.AddPage(H.Doc.MainModule(), QStringLiteral("Home"));
    EXPECT_FALSE(H.Events.DoProjectBeforeSaveAs(QStringLiteral("x.zv"))); // no listener
    H.Events.DoProjectCloseEvent();
    // With no listener and no open page there is nothing to report; the call just has to return.
    H.Events.DoProjectPageChangeEvent(nullptr, PmOnlySave);

    SimpleListener S;
    H.Events.RegisterEvents(&S);
    H.DisplayObj.Open = Home;
    // The adapter swaps the null page for the open one, so the log reads "Change:Home:4", where 4
    // is the value of PmReload.
    H.Events.DoProjectPageChangeEvent(nullptr, PmReload); // nil: the open page
    H.Events.DoProjectCloseEvent();
    EXPECT_FALSE(H.Events.DoProjectBeforeSaveAs(QStringLiteral("x.zv")));
    EXPECT_EQ(S.Calls, QStringList{QStringLiteral("Change:Home:4")});

    FullListener F;
    H.Events.RegisterEvents(&F);
    EXPECT_TRUE(H.Events.DoProjectBeforeSaveAs(QStringLiteral("x.zv")));
    // Of the next five calls only the save event gets through, as "Save:1". The null master, the
    // missing image file, the null image page and the null node leave no entry.
    H.Events.DoProjectCreateMasterEvent(nullptr);
    H.Events.DoProjectCreateImagePageEvent(Home, QStringLiteral("/no/such/file.png"));
    H.Events.DoProjectCreateImagePageEvent(nullptr, QString());
    H.Events.DoProjectSaveEvent(evtAfterSave, sstNormal);
    H.Events.DoProjectPageEvent(nullptr, evtAddPage);
    EXPECT_EQ(F.Calls, (QStringList{QStringLiteral("BeforeSaveAs:x.zv"), QStringLiteral("Save:1")}));
    // Registering null detaches the listener, so the reload below leaves its log at two entries.
    H.Events.RegisterEvents(nullptr);
    H.Events.DoProjectReloadEvent();
    EXPECT_EQ(F.Calls.size(), 2);
}

TEST(ProjectEvents, PageEventsKeepReferencesAndRejectUnknownKinds)
{
    FakeHost H;
    FullListener F;
    H.Events.RegisterEvents(&F);
    TZorvPage *Home = H.Doc.AddPage(H.Doc.MainModule(), QStringLiteral("Home"));
    TZorvMasterPage *Master = H.Doc.AddMaster(QStringLiteral("M"));
    H.Events.DoProjectPageEvent(Home, evtAddPage);
    H.Events.DoProjectPageEvent(Home, evtRemovePage);
    H.Events.DoProjectPageEvent(Master, evtAddPage);
    // Three events produce a single refresh, which fits the one event that concerns a master page.
    EXPECT_EQ(H.MastersObj.Refreshes, 1);
    EXPECT_EQ(F.Calls, (QStringList{QStringLiteral("Page:Home:0"), QStringLiteral("Page:Home:1"),
                                    QStringLiteral("Page:M:0")}));
    F.Calls.clear();
    // 7 is not a known event kind. The throw must come before the listener is called, hence the
    // log cleared above stays empty.
    EXPECT_THROW(H.Events.DoProjectPageEvent(Home, static_cast<TZorvPageEvent>(7)), EZvException);
    EXPECT_TRUE(F.Calls.isEmpty());
}

TEST(ProjectEvents, ModifiedFlagsRiseToTheMainModuleAndNeverFall)
{
    FakeHost H;
    FullListener F;
    H.Events.RegisterEvents(&F);
    TZorvModule *Folder = H.Doc.AddModule(H.Doc.MainModule(), QStringLiteral("Folder"));
    TZorvPage *Page = H.Doc.AddPage(Folder, QStringLiteral("Deep"));
    // Start from clean flags, so that any flag found set later comes from the page change. Notify
    // is registered afterwards, which keeps this reset out of its sight.
    ClearAll(H.Doc.MainModule());
    H.Doc.RegisterDocumentNotify(&H.Notify);
    F.Calls.clear();

    // One change on the deepest page marks Folder and then the main module, and the display hears
    // of both Deep and Folder.
    Page->SetIsModified(true);
    EXPECT_TRUE(Folder->IsModified());
    EXPECT_TRUE(H.Doc.MainModule()->IsModified());
    EXPECT_TRUE(F.Calls.contains(QStringLiteral("ModifiedChange")));
    EXPECT_TRUE(H.DisplayObj.Calls.contains(QStringLiteral("Modified:Deep")));
    EXPECT_TRUE(H.DisplayObj.Calls.contains(QStringLiteral("Modified:Folder")));
    EXPECT_TRUE(H.Receiving);

    // Clearing the page does not clear its parents.
    Page->SetIsModified(false);
    EXPECT_TRUE(Folder->IsModified());
    EXPECT_TRUE(H.Doc.MainModule()->IsModified());
    // Notify is destroyed before Doc, being declared later, so the document must let go of it
    // first.
    H.Doc.RegisterDocumentNotify(nullptr);
}

TEST(ProjectEvents, LockChangesInTeamProjects)
{
    FakeHost H;
    TZorvPage *Open = H.Doc.AddPage(H.Doc.MainModule(), QStringLiteral("Open"));
    TZorvPage *Other = H.Doc.AddPage(H.Doc.MainModule(), QStringLiteral("Other"));
    H.DisplayObj.Open = Open;
    QList<bool> Messages;
    // The callback writes to Messages by reference; Messages is declared first so that it outlives
    // the subscription.
    TMessageSubscription Sub(TMessageManager::DefaultManager().Subscribe<TZorvPageLockedMessage>(
        [&](const void *, TZorvPageLockedMessage &M) { Messages << M.IsCanEdit(); }));

    // The project type is global, so it is saved here and restored at the end. The EXPECT checks
    // do not stop the test on failure, so the restore is still reached.
    const TZorvProjectType Saved = CurrentProjectType;
    CurrentProjectType = ptPersonalProject;
    H.Notify.NotifyNodeLockChange(Open);
    EXPECT_TRUE(H.DisplayObj.Calls.isEmpty());

    CurrentProjectType = ptTeamProject;
    // Other is not the open page: the display is updated, but no message is sent.
    H.Notify.NotifyNodeLockChange(Other);
    EXPECT_EQ(H.DisplayObj.Calls, QStringList{QStringLiteral("Lock:Other")});
    EXPECT_TRUE(Messages.isEmpty());
    TEnterprisePageLockInfo Lock;
    Lock.PageID = Open->ID();
    // User 5 holds the lock on the open page. Account "6" therefore yields false for editing and
    // account "5" yields true, giving the messages {false, true}.
    Lock.UserID = 5;
    Open->SetLockEidtorInfo(Lock);
    TFixedAccount Five(QStringLiteral("5")), Six(QStringLiteral("6"));
    RegisterAccountAccess(&Six);
    H.Notify.NotifyNodeLockChange(Open);
    RegisterAccountAccess(&Five);
    H.Notify.NotifyNodeLockChange(Open);
    // Both accounts are locals, so the global registration is dropped before they go out of scope.
    RegisterAccountAccess(nullptr);
    EXPECT_EQ(Messages, (QList<bool>{false, true}));
    H.Notify.NotifyTitleChange(Other);
    EXPECT_EQ(H.DisplayObj.Calls.last(), QStringLiteral("Title:Other"));
    CurrentProjectType = Saved;
}
