#include "TeamTestSupport.h"

#include <cloud/team/UTeamManager.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvProjectManager.h>
#include <foundation/HalvikError.h>

#include <QWidget>
#include <gtest/gtest.h>

using namespace cloudtest;

namespace {

/** Puts the manager's open project and dialogs back as a test found them. */
class TSavedTeamManager
{
public:
    // Each setter returns the callback it replaces, so passing an empty one both saves the old
    // dialog and leaves none registered for the test.
    TSavedTeamManager()
        : FID(TTeamManager::Instance().OpenProjectID), FFile(TTeamManager::Instance().OpenProjectFileName),
          FList(TTeamManager::Instance().SetListDialog({})),
          FContributors(TTeamManager::Instance().SetContributorsDialog({}))
    {
    }
    ~TSavedTeamManager()
    {
        TTeamManager &m = TTeamManager::Instance();
        m.OpenProjectID = FID;
        m.OpenProjectFileName = FFile;
        m.SetListDialog(FList);
        m.SetContributorsDialog(FContributors);
    }

private:
    QString FID, FFile;
    TTeamManager::TListDialogProc FList;
    TTeamManager::TContributorsDialogProc FContributors;
};

class TeamManager : public TeamServiceTest
{
public:
    // The accounts are made once and kept in static members, because suite set-up runs before a
    // fixture object exists.
    static void SetUpTestSuite()
    {
        TeamServiceTest::SetUpTestSuite();
        Owner = NewAccount("tmowner");
        Member = NewAccount("tmmember");
        Late = NewAccount("tmlate");
    }

protected:
    void TearDown() override
    {
        // The factory instance a project manager makes goes with the test.
        ReleaseFactoryInstance();
        TeamServiceTest::TearDown();
    }

    static inline TTeamAccount Owner, Member, Late;
    // As a fixture member it is built before SetUp and destroyed after TearDown, so the manager is
    // restored last.
    TSavedTeamManager Saved;
};

} // namespace

TEST(TeamManagerSingleton, ASecondConstructionRaisesAndInstanceStaysTheFirst)
{
    // Taking the instance first makes the construction below the second one, whichever tests ran
    // before.
    TTeamManager &first = TTeamManager::Instance();
    try {
        TTeamManager second;
        FAIL() << "a second manager was made";
    } catch (const EZvException &e) {
        EXPECT_EQ(e.Message(), "TTeamManager is singleton");
    }
    EXPECT_EQ(&TTeamManager::Instance(), &first);
}

TEST(TeamManagerList, ClosingTheListWithoutAProjectCallsNothing)
{
    TSavedTeamManager saved;
    TTeamManager &m = TTeamManager::Instance();
    QString chosen;
    int shown = 0;
    QStringList opened;
    m.SetListDialog([&](const std::function<void(const QString &)> &AOnOpen) {
        ++shown;
        if (!chosen.isEmpty())
            AOnOpen(chosen);
    });
    m.ShowTeamProjectList([&](const QString &AFile) { opened << AFile; });
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(opened.isEmpty());
    chosen = "/tmp/Shop_1_abc.zvt";
    m.ShowTeamProjectList([&](const QString &AFile) { opened << AFile; });
    EXPECT_EQ(opened, QStringList{chosen});
    // Without a receiver the choice goes nowhere, and nothing fails.
    m.ShowTeamProjectList({});
    EXPECT_EQ(shown, 3);
}

TEST_F(TeamManager, AMemberRefreshFillsTheOpenDocumentInReplyOrder)
{
    const QString id = SeedProject(Owner, "Members", {Member, Late});
    Use(Member);
    TProjectInfo record;
    record.ID = id;
    TProjectManager manager;
    // Without a document nothing is asked.
    TTeamManager::Instance().EnterpriseContributors(nullptr, &record, &manager, false);
    TTeamManager::Instance().EnterpriseContributors(nullptr, &record, nullptr, false);
    // Read straight after both calls: neither a manager without a document nor a null manager may
    // start a request.
    EXPECT_EQ(NetworkServiceGroup().Count(), 0);

    QObject parent;
    ASSERT_TRUE(manager.CreateNew(&parent, nullptr, TZorvProjectParams()));
    QList<TEnterpriseMemberInfo> &members = manager.Document()->EnterpriseParams().MemberList;
    // The stale entry shows that the reply replaces the list: appending three members to it would
    // give four, and the wait below would not end with three.
    TEnterpriseMemberInfo stale;
    stale.FEmail = "stale@example.test";
    members = {stale};
    TTeamManager::Instance().EnterpriseContributors(nullptr, &record, &manager, false);
    ASSERT_TRUE(zvtest::WaitFor([&] { return members.size() == 3; }));
    QStringList emails;
    for (const TEnterpriseMemberInfo &m : members) {
        emails << m.FEmail;
        EXPECT_GT(m.FID, 0);
        EXPECT_FALSE(m.FName.isEmpty());
        EXPECT_TRUE(m.FRole.isEmpty()); // the document keeps ID, e-mail and name
    }
    EXPECT_EQ(emails, (QStringList{Owner.Email, Member.Email, Late.Email}));
    EXPECT_EQ(members[1].FID, Member.ID);
}

TEST_F(TeamManager, TheContributorsDialogGoesThroughItsRegistration)
{
    TProjectInfo record;
    record.ID = "x";
    TProjectManager manager;
    QWidget owner;
    QList<std::tuple<QWidget *, TProjectInfo *, TProjectManager *>> shown;
    TTeamManager::Instance().SetContributorsDialog(
        [&](QWidget *AOwner, TProjectInfo *AProject, TProjectManager *AManager) { shown.append({AOwner, AProject, AManager}); });
    // The last argument picks the way: true opens the registered dialog with the three pointers
    // unchanged, false sends the refresh request.
    TTeamManager::Instance().EnterpriseContributors(&owner, &record, &manager, true);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], std::make_tuple(&owner, &record, &manager));
    EXPECT_EQ(NetworkServiceGroup().Count(), 0);
}
