// One account's project on two machines: two sync engines, each with a data folder and a
// project file of its own and signed in with a session of its own, against the real local
// service. Seeded sequences edit and save either side, sync it and take one of the choices
// its dialog offers, sometimes while the other side's dialog is open; a model of both files
// and of the cloud says which dialog each sync must show. Afterwards every edit made on
// either side is in the cloud's newest version and in both files, or in the backup a
// download made or a cloud revision an upload left, both made after the edit.
#include "CloudEngineFixture.h"

#include <cloud/personal/FormCloudProjectList.h>

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMap>
#include <QRandomGenerator>
#include <QToolButton>

#include <iostream>
#include <optional>

using namespace cloudtest;

namespace {

/** A project as the model keeps it: entry name to bytes. */
using TProject = QMap<QString, QByteArray>;

TProject ToProject(const TEntryList &AEntries)
{
    TProject p;
    for (const auto &e : AEntries)
        p.insert(e.first, e.second);
    return p;
}

/** The container of a project, its index entry first as the program writes it. */
QByteArray ToContainer(const TProject &AProject)
{
    TEntryList list;
    list.append({QStringLiteral("Main.zvk"), AProject.value(QStringLiteral("Main.zvk"))});
    for (auto it = AProject.cbegin(); it != AProject.cend(); ++it)
        if (it.key() != QLatin1String("Main.zvk"))
            list.append({it.key(), it.value()});
    return MakeContainer(list);
}

TProject ReadProject(const QString &AFile)
{
    return ToProject(ReadContainer(ReadFile(AFile)));
}

/** What the service compares: entry name to MD5. */
QMap<QString, QString> Digests(const TProject &AProject)
{
    QMap<QString, QString> d;
    for (auto it = AProject.cbegin(); it != AProject.cend(); ++it)
        d.insert(it.key(), QString::fromLatin1(
                               QCryptographicHash::hash(it.value(), QCryptographicHash::Md5).toHex().toUpper()));
    return d;
}

QMap<QString, QString> Digests(const QString &AIndex)
{
    QMap<QString, QString> d;
    for (const QJsonValue &v : QJsonDocument::fromJson(AIndex.toUtf8()).array())
        d.insert(v[QStringLiteral("name")].toString(), v[QStringLiteral("MD5")].toString());
    return d;
}

const TProject Home = ToProject({{"Main.zvk", "pages: home, two"},
                                 {"ZBX/home.xml", "Home; remark:"},
                                 {"ZBX/two.xml", "Two; remark:"}});

/** The editor of one machine: its project is its saved file. A synchronisation backup
 *  keeps the file as it is, as the program's backup of a saved project does. */
class TMachineEditor : public ICloudPageEditor
{
public:
    void EndEditAllGroup() override {}
    void SavePageComsData() override {}
    bool IsDemoProject() const override { return false; }
    TZorvPlatform Platform() const override { return MtWeb; }
    bool HasProject() const override { return true; }
    QString ProjectName() const override { return Name; }
    bool IsModified() const override { return false; }
    bool IsNeverSaved() const override { return false; }
    bool Save() override { return true; }
    bool ForceBackup() override
    {
        Backups.append({*Step, ReadFile(File)});
        return true;
    }
    QString Name;
    QString File;
    const int *Step = nullptr;
    /** Each backup with the step it was made at. */
    QList<QPair<int, QByteArray>> Backups;
};

enum class TChoice { None, Download, Upload, Cancel };

const char *ChoiceName(TChoice AChoice)
{
    switch (AChoice) {
    case TChoice::Download:
        return "Download";
    case TChoice::Upload:
        return "Upload";
    case TChoice::Cancel:
        return "Cancel";
    case TChoice::None:
        break;
    }
    return "none";
}

/** What one sync showed and what was chosen in it. */
struct TSyncOutcome {
    bool Shown = false;
    TSyncState State = SyNone;
    QString Message;
    TChoice Choice = TChoice::None;
    /** The chosen transfer completed (the dialog showed Finish). */
    bool Finished = false;
};

/** One machine: its data folder, its project file, its session and its engine, and what
 *  the model says it holds and was last in step with. */
struct TMachine {
    QString Label;
    QTemporaryDir Data;
    QString Token;
    TMachineEditor Editor;
    std::unique_ptr<TSyncManager> Engine;
    TProject Local;
    TProject Base;
    int Edits = 0;
};

/** An edit: the text it put into the project; Gone: a page it deleted. */
struct TEdit {
    QString Mark;
    QString Gone;
    int Step = 0;
    /** A later deletion of the page holding it, on the side that made it or that had it. */
    bool Superseded = false;
};

} // namespace

class CloudTwoMachines : public AccountServiceTest
{
protected:
    void SetUp() override
    {
        AccountServiceTest::SetUp();
        ASSERT_TRUE(FLanguage.Loaded);
        TURLHelper::ApiBase = Service->ApiBase();
        FEmail = UniqueEmail("machines");
        SeedUser(FEmail, QStringLiteral("secret-pw"));
        FOptions.O->IsPromptySyncWithOpenProject = false;
        FOptions.O->IsPromptSyncWithUpload = false;
    }
    void TearDown() override
    {
        FA.reset();
        FB.reset();
        AccountServiceTest::TearDown();
    }

    TMachine &A() { return *FA; }
    TMachine &B() { return *FB; }

    /** Two new machines, and the model of a new cloud project. */
    void NewPair()
    {
        FA = std::make_unique<TMachine>();
        FB = std::make_unique<TMachine>();
        A().Label = QStringLiteral("A");
        B().Label = QStringLiteral("B");
        for (TMachine *m : {&A(), &B()}) {
            ASSERT_TRUE(m->Data.isValid());
            // Each machine signs in for itself: one account, two sessions.
            m->Token = zvtest::FetchJson(Service->Api(QStringLiteral("/user/login")),
                                         SignedForm({{"email", FEmail}, {"password", "secret-pw"}}))
                           .value(QStringLiteral("sid"))
                           .toString();
            ASSERT_FALSE(m->Token.isEmpty());
            m->Editor.Step = &FStep;
            m->Engine = std::make_unique<TSyncManager>(
                nullptr, QDir(m->Data.path()).filePath(QStringLiteral("sync/syncRecord.xml")));
            m->Engine->Prompts = TSyncPrompts{};
            m->Engine->Init(&m->Editor);
        }
        FStep = 0;
        Cloud.clear();
        Edits.clear();
        Trace.clear();
    }

    void Use(TMachine &M) { SetAccessToken(M.Token); }

    /** Starts the project on A (uploaded as a new cloud project) and downloads it to B from
     *  "My cloud projects". */
    void Start(const QString &ATitle)
    {
        NewPair();
        FTitle = ATitle;
        for (TMachine *m : {&A(), &B()})
            m->Editor.Name = ATitle;
        A().Editor.File = QDir(A().Data.path()).filePath(QStringLiteral("projects/Shop.zv"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(A().Editor.File).absolutePath()));
        A().Local = Home;
        ASSERT_TRUE(WriteFile(A().Editor.File, ToContainer(A().Local)));
        const TSyncOutcome first = RunSync(A(), StNormal, [](TFrmSyncAlarmInfo &) { return TChoice::Upload; });
        ASSERT_TRUE(first.Shown);
        ASSERT_EQ(first.State, SyPush);
        ASSERT_TRUE(first.Finished);
        A().Base = A().Local;
        Cloud.append({FStep, A().Local});

        // B: "My cloud projects", download, open it now.
        Use(B());
        B().Editor.File = QDir(B().Data.path()).filePath(QStringLiteral("Downloads/Shop.zv"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(B().Editor.File).absolutePath()));
        B().Engine->AskSaveFileName = [this](QWidget *, const QString &) { return B().Editor.File; };
        QString opened;
        B().Engine->OnSyncProjectDownloadedProc = [&](const QString &AFile) { opened = AFile; };
        Boxes.Answers = {arYes};
        bool clicked = false;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
            TFrm_CloudList *list = B().Engine->CloudListForm();
            if (clicked || !list || !list->isVisible() || list->ProjectCount() == 0)
                return;
            for (int row = 0; row < list->ProjectCount(); ++row)
                if (list->Project(row).Name == FTitle) {
                    clicked = true;
                    QTest::mouseClick(list->DownloadButton(row), Qt::LeftButton);
                }
        });
        timer.start();
        B().Engine->ShowCloudProjectList();
        ASSERT_TRUE(clicked);
        ASSERT_EQ(opened, B().Editor.File);
        B().Local = Home;
        B().Base = Home;
        Check(QStringLiteral("start"));
    }

    /** One edit of the machine's project, saved: Home's remark, a page added, a page's
     *  remark, or a page deleted. */
    void Edit(TMachine &M, QRandomGenerator &ARandom)
    {
        const QString mark = QStringLiteral("<%1%2>").arg(M.Label).arg(++M.Edits);
        QStringList pages;
        for (const QString &name : M.Local.keys())
            if (name.startsWith(QLatin1String("ZBX/")) && name != QLatin1String("ZBX/home.xml"))
                pages << name;
        TEdit edit{mark, QString(), FStep};
        switch (ARandom.bounded(pages.isEmpty() ? 2 : 4)) {
        case 0:
            M.Local[QStringLiteral("ZBX/home.xml")] += (QLatin1Char(' ') + mark).toUtf8();
            break;
        case 1: {
            const QString page = QStringLiteral("ZBX/page-%1%2.xml").arg(M.Label).arg(M.Edits);
            M.Local.insert(page, (QStringLiteral("New page; remark: ") + mark).toUtf8());
            M.Local[QStringLiteral("Main.zvk")] += (QStringLiteral(", ") + page).toUtf8();
            break;
        }
        case 2:
            M.Local[pages.at(ARandom.bounded(int(pages.size())))] += (QLatin1Char(' ') + mark).toUtf8();
            break;
        default: {
            const QString page = pages.at(ARandom.bounded(int(pages.size())));
            // The user's deletion supersedes what the page held.
            for (TEdit &e : Edits)
                if (M.Local.value(page).contains(e.Mark.toUtf8()))
                    e.Superseded = true;
            M.Local.remove(page);
            M.Local[QStringLiteral("Main.zvk")] += (QStringLiteral(", -") + page).toUtf8();
            edit.Gone = page;
            // What the deletion leaves is the page list saying so.
            edit.Mark = QStringLiteral(", -") + page;
            break;
        }
        }
        ASSERT_TRUE(WriteFile(M.Editor.File, ToContainer(M.Local)));
        Edits.append(edit);
    }

    /** One machine's edit: Home's remark changed and a page added, saved. */
    void EditHomeAndAddPage(TMachine &M)
    {
        const QString mark = QStringLiteral("<%1%2>").arg(M.Label).arg(++M.Edits);
        M.Local[QStringLiteral("ZBX/home.xml")] += (QLatin1Char(' ') + mark).toUtf8();
        Edits.append({mark, QString(), FStep});
        const QString page = QStringLiteral("ZBX/page-%1%2.xml").arg(M.Label).arg(M.Edits);
        M.Local.insert(page, (QStringLiteral("New page; remark: ") + mark).toUtf8());
        M.Local[QStringLiteral("Main.zvk")] += (QStringLiteral(", ") + page).toUtf8();
        ASSERT_TRUE(WriteFile(M.Editor.File, ToContainer(M.Local)));
        Trace << QStringLiteral("%1 %2 edits Home's remark and adds a page").arg(FStep).arg(M.Label);
    }

    /** Runs one sync of the machine; AChoose picks the button when the dialog shows (it may
     *  run the other machine's steps meanwhile). Returns once the engine is idle. */
    TSyncOutcome RunSync(TMachine &M, TSyncType AType, const std::function<TChoice(TFrmSyncAlarmInfo &)> &AChoose)
    {
        Use(M);
        TSyncOutcome out;
        bool acted = false;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
            TFrmSyncAlarmInfo *form = M.Engine->SyncAlarmForm();
            if (acted || !form || !form->isVisible())
                return;
            acted = true;
            timer.stop();
            out.Shown = true;
            out.State = form->SyncState();
            out.Message = form->Txt_SyncMsg->text();
            out.Choice = AChoose(*form);
            Use(M);
            QPushButton *button = out.Choice == TChoice::Download ? form->Btn_Download
                                  : out.Choice == TChoice::Upload ? form->Btn_Upload
                                                                  : form->Btn_Cancel;
            EXPECT_TRUE(button->isVisible()) << ChoiceName(out.Choice);
            if (!button->isVisible()) {
                form->done(mrCancel);
                return;
            }
            QTest::mouseClick(button, Qt::LeftButton);
            if (out.Choice == TChoice::Cancel)
                return;
            // Completed (Finish) or failed (the dialog closed, a box says why).
            EXPECT_TRUE(zvtest::WaitFor(
                [&] { return !form->isVisible() || button->text() == MessageTable[msgFinish]; }, 20000));
            if (form->isVisible() && button->text() == MessageTable[msgFinish]) {
                out.Finished = true;
                QTest::mouseClick(button, Qt::LeftButton);
            }
        });
        timer.start();
        M.Engine->Init(&M.Editor);
        M.Engine->Execute(M.Editor.File, AType, true);
        EXPECT_TRUE(zvtest::WaitFor([&] { return !M.Engine->IsRunning() && !M.Engine->SyncAlarmForm(); }, 20000));
        return out;
    }

    /** The dialog the model expects for a sync of the machine: none when in step. */
    std::optional<TSyncState> Expected(const TMachine &M) const
    {
        const TProject &latest = Cloud.last().second;
        if (M.Local == latest)
            return std::nullopt;
        const bool local = M.Local != M.Base;
        const bool cloud = latest != M.Base;
        return local && cloud ? SyConflict : local ? SyPush : SyPull;
    }

    /** Checks one sync's outcome against the model and brings the model along. AStale: the
     *  other machine uploaded while this one's dialog was open. */
    void Follow(TMachine &M, TSyncType AType, const std::optional<TSyncState> &AExpected, const TSyncOutcome &AOut,
                bool AStale = false, bool APromptOnOpen = true)
    {
        const TProject latest = Cloud.last().second;
        // Opening pulls newer cloud data without asking unless told to ask.
        const bool autoPull = AType == StOpened && AExpected == SyPull && !APromptOnOpen;
        const bool quiet = AType == StOpened && AExpected == SyPush;
        if (!AExpected || quiet || autoPull) {
            EXPECT_FALSE(AOut.Shown) << "a dialog showed " << AOut.State;
        } else {
            // Both sides changed: always the conflict dialog, whatever the entries.
            EXPECT_TRUE(AOut.Shown);
            EXPECT_EQ(AOut.State, *AExpected);
            // It says where the side a choice replaces stays.
            if (AOut.State == SyConflict) {
                EXPECT_TRUE(AOut.Message.contains(MessageTable[msgCloudConflictDownloadKeeps]));
                EXPECT_TRUE(AOut.Message.contains(MessageTable[msgCloudConflictUploadKeeps]));
                ++Seen[SyConflict];
            } else if (AOut.State == SyPull) {
                EXPECT_TRUE(AOut.Message.contains(MessageTable[msgCloudDownloadKeepsLocal]));
            } else if (AOut.State == SyPush) {
                EXPECT_TRUE(AOut.Message.contains(MessageTable[msgCloudUploadKeepsCloud]));
            }
        }
        if (!AExpected) {
            M.Base = M.Local; // found in step
        } else if (autoPull || (AOut.Choice == TChoice::Download && !AStale)) {
            EXPECT_TRUE(autoPull || AOut.Finished);
            // The backup just made holds the local side as it was.
            EXPECT_FALSE(M.Editor.Backups.isEmpty());
            if (!M.Editor.Backups.isEmpty())
                EXPECT_EQ(ToProject(ReadContainer(M.Editor.Backups.last().second)), M.Local);
            M.Local = latest;
            M.Base = latest;
            if (AOut.State == SyConflict)
                ++Downloads;
        } else if (AOut.Choice == TChoice::Upload && !AStale) {
            EXPECT_TRUE(AOut.Finished);
            Cloud.append({FStep, M.Local});
            M.Base = M.Local;
            if (AOut.State == SyConflict)
                ++Uploads;
        } else if (AStale && AOut.Choice != TChoice::Cancel && AOut.Choice != TChoice::None) {
            // Decided before the other side's upload: refused, nothing changes, sync again.
            EXPECT_FALSE(AOut.Finished);
            EXPECT_EQ(Boxes.Texts.value(Boxes.Texts.size() - 1), QStringLiteral("The sync has expired. Please sync again."));
        }
    }

    /** The files, the bases the engines recorded and the cloud's newest version are the model's. */
    void Check(const QString &AWhat)
    {
        SCOPED_TRACE(AWhat.toStdString());
        for (TMachine *m : {&A(), &B()}) {
            EXPECT_EQ(ReadProject(m->Editor.File), m->Local) << m->Label.toStdString();
            EXPECT_EQ(Digests(m->Engine->Bases().Based(m->Editor.File, FTitle)), Digests(m->Base))
                << m->Label.toStdString() << ": the copy last in step";
        }
        // The cloud's newest version: a pre-sync of exactly it, told so, is in step.
        const QString probe = QDir(A().Data.path()).filePath(QStringLiteral("probe.zv"));
        ASSERT_TRUE(WriteFile(probe, ToContainer(Cloud.last().second)));
        const QString index = CloudSync::GetProjectIndex(probe, {});
        Use(A());
        bool done = false;
        CloudSync::TPreSyncReply reply;
        CloudRequests::PreSync(
            nullptr, FTitle, index, QDateTime::currentDateTime(),
            [&](const CloudSync::TPreSyncReply &r) {
                reply = r;
                done = true;
            },
            [&](const QString &) { done = true; }, index);
        ASSERT_TRUE(zvtest::WaitFor([&] { return done; }));
        EXPECT_FALSE(reply.HasPush || reply.HasPull) << "the cloud's newest version is not the model's";
        QFile::remove(probe);
    }

    /** A choice among the buttons the dialog shows. */
    static TChoice AnyChoice(TFrmSyncAlarmInfo &AForm, QRandomGenerator &ARandom)
    {
        QList<TChoice> offered{TChoice::Cancel};
        if (AForm.Btn_Download->isVisible())
            offered << TChoice::Download << TChoice::Download;
        if (AForm.Btn_Upload->isVisible())
            offered << TChoice::Upload << TChoice::Upload;
        return offered.at(ARandom.bounded(int(offered.size())));
    }

    void Note(const TMachine &M, TSyncType AType, const std::optional<TSyncState> &AExpected,
              const TSyncOutcome &AOut, bool AStale = false)
    {
        Trace << QStringLiteral("%1 %2 %3: dialog %4 (expected %5), %6%7")
                     .arg(QString::number(FStep), M.Label,
                          AType == StOpened ? QStringLiteral("opens") : QStringLiteral("syncs"),
                          AOut.Shown ? QString::number(AOut.State) : QStringLiteral("none"),
                          AExpected ? QString::number(*AExpected) : QStringLiteral("none"),
                          QString::fromLatin1(ChoiceName(AOut.Choice)),
                          AStale ? QStringLiteral(", the other side uploaded meanwhile") : QString());
    }

    /** Syncs one machine with a random choice; with AOther, the other machine edits and
     *  syncs while this one's dialog is open, before the choice. */
    void Sync(TMachine &M, TSyncType AType, QRandomGenerator &ARandom, TMachine *AOther = nullptr)
    {
        const std::optional<TSyncState> expected = Expected(M);
        const bool promptOnOpen = FOptions.O->IsPromptySyncWithOpenProject;
        bool stale = false;
        const TSyncOutcome out = RunSync(M, AType, [&](TFrmSyncAlarmInfo &AForm) {
            if (AOther) {
                Edit(*AOther, ARandom);
                Trace << QStringLiteral("%1 %2 edits: %3, then syncs: dialog shown")
                             .arg(QString::number(FStep), AOther->Label, Edits.last().Mark);
                const std::optional<TSyncState> other = Expected(*AOther);
                const int versions = int(Cloud.size());
                const TSyncOutcome inner =
                    RunSync(*AOther, StNormal, [&](TFrmSyncAlarmInfo &AInner) { return AnyChoice(AInner, ARandom); });
                Note(*AOther, StNormal, other, inner);
                Follow(*AOther, StNormal, other, inner);
                stale = Cloud.size() > versions;
            }
            return AnyChoice(AForm, ARandom);
        });
        Note(M, AType, expected, out, stale);
        Follow(M, AType, expected, out, stale, promptOnOpen);
        Check(Trace.last());
    }

    /** Both sides in step with the cloud: each syncs, uploading what is its own and
     *  downloading what is not, until neither has anything to do. */
    void Converge()
    {
        for (int round = 0; round < 6; ++round) {
            bool quiet = true;
            for (TMachine *m : {&A(), &B()}) {
                ++FStep;
                const std::optional<TSyncState> expected = Expected(*m);
                quiet = quiet && !expected;
                const TSyncOutcome out = RunSync(*m, StNormal, [](TFrmSyncAlarmInfo &AForm) {
                    return AForm.Btn_Upload->isVisible() ? TChoice::Upload : TChoice::Download;
                });
                Note(*m, StNormal, expected, out);
                Follow(*m, StNormal, expected, out);
                Check(QStringLiteral("converging"));
            }
            if (quiet)
                return;
        }
        ADD_FAILURE() << "the two machines never came in step";
    }

    /** Whether the container holds the edit's text. */
    static bool Holds(const TProject &AProject, const TEdit &AEdit)
    {
        for (const QByteArray &bytes : AProject)
            if (bytes.contains(AEdit.Mark.toUtf8()))
                return true;
        return false;
    }

    /** Every edit is in the cloud's newest version and both files, or in a backup made or a
     *  revision stored after it. */
    void CheckNothingLost()
    {
        const TProject latest = Cloud.last().second;
        ASSERT_EQ(A().Local, latest);
        ASSERT_EQ(B().Local, latest);
        // The cloud's revisions are the model's versions.
        Use(A());
        QJsonObject revisions;
        bool answered = false;
        CloudRequests::Revisions(nullptr, FTitle, [&](const QJsonObject &AReply) {
            revisions = AReply;
            answered = true;
        });
        ASSERT_TRUE(zvtest::WaitFor([&] { return answered; }));
        const QJsonArray list = revisions.value(QStringLiteral("revisions")).toArray();
        ASSERT_EQ(list.size(), Cloud.size());
        for (int i = 0; i < list.size(); ++i) {
            QByteArray bytes;
            bool fetched = false;
            CloudRequests::DownloadBytes(
                nullptr, list.at(i)[QStringLiteral("URL")].toString(), {},
                [&](const QByteArray &AData) {
                    bytes = AData;
                    fetched = true;
                },
                [&](const QString &) { fetched = true; });
            ASSERT_TRUE(zvtest::WaitFor([&] { return fetched; }));
            // Newest first.
            EXPECT_EQ(ToProject(ReadContainer(bytes)), Cloud.at(Cloud.size() - 1 - i).second) << "revision " << i;
        }
        for (const TEdit &edit : Edits) {
            if (edit.Superseded)
                continue;
            const bool everywhere = Holds(latest, edit) && Holds(ReadProject(A().Editor.File), edit) &&
                                    Holds(ReadProject(B().Editor.File), edit);
            bool kept = false;
            for (const auto &version : Cloud)
                kept = kept || (version.first >= edit.Step && Holds(version.second, edit));
            for (const TMachine *m : {&A(), &B()})
                for (const auto &backup : m->Editor.Backups)
                    kept = kept || (backup.first >= edit.Step && Holds(ToProject(ReadContainer(backup.second)), edit));
            EXPECT_TRUE(everywhere || kept) << edit.Mark.toStdString() << " of step " << edit.Step << " is lost";
        }
    }

    QString TraceText() const { return Trace.join(QLatin1Char('\n')); }

    TScopedLanguage FLanguage;
    TSavedOptions FOptions;
    std::unique_ptr<TMachine> FA, FB;
    QString FEmail;
    QString FTitle;
    int FStep = 0;
    /** The cloud's versions, oldest first, with the step each was stored at. */
    QList<QPair<int, TProject>> Cloud;
    QList<TEdit> Edits;
    QStringList Trace;
    QMap<int, int> Seen;
    int Downloads = 0, Uploads = 0;
};

// One machine edits Home's remark, adds a page, saves, syncs and
// uploads; the other, without syncing first, does the same. It is a conflict whichever side
// uploaded first, and after either choice nothing either side made is lost.
TEST_F(CloudTwoMachines, WorkOnBothMachinesIsAConflictFromEitherSideAndEitherChoiceLosesNothing)
{
    int run = 0;
    for (const bool aFirst : {false, true})
        for (const TChoice choice : {TChoice::Download, TChoice::Upload}) {
            SCOPED_TRACE(testing::Message() << (aFirst ? "A" : "B") << " uploads first; the other chooses "
                                            << ChoiceName(choice));
            Start(QStringLiteral("Issue %1").arg(++run));
            if (HasFatalFailure())
                return;
            TMachine &first = aFirst ? A() : B();
            TMachine &second = aFirst ? B() : A();
            for (TMachine *m : {&first, &second}) {
                ++FStep;
                EditHomeAndAddPage(*m);
                const std::optional<TSyncState> expected = Expected(*m);
                EXPECT_EQ(expected, m == &first ? SyPush : SyConflict);
                const TSyncOutcome out = RunSync(*m, StNormal, [&](TFrmSyncAlarmInfo &) {
                    return m == &first ? TChoice::Upload : choice;
                });
                EXPECT_TRUE(out.Shown);
                EXPECT_EQ(out.State, expected.value_or(SyNone));
                Follow(*m, StNormal, expected, out);
                Check(m->Label + QStringLiteral(" synced"));
            }
            // Whatever was chosen, the first side's next sync only brings it along: nothing of
            // its own is new.
            ++FStep;
            const std::optional<TSyncState> next = Expected(first);
            if (choice == TChoice::Upload)
                EXPECT_EQ(next, SyPull);
            else
                EXPECT_EQ(next, std::nullopt);
            Converge();
            CheckNothingLost();
            if (choice == TChoice::Download) {
                // The second side's work is in the backup its download made, and nowhere else.
                ASSERT_FALSE(second.Editor.Backups.isEmpty());
                const TProject kept = ToProject(ReadContainer(second.Editor.Backups.last().second));
                EXPECT_TRUE(kept.contains(QStringLiteral("ZBX/page-%1%2.xml").arg(second.Label).arg(second.Edits)));
            } else {
                // The first side's upload stays as a revision; the newest holds the second's work.
                EXPECT_TRUE(Cloud.last().second.contains(
                    QStringLiteral("ZBX/page-%1%2.xml").arg(second.Label).arg(second.Edits)));
                EXPECT_FALSE(Cloud.last().second.contains(
                    QStringLiteral("ZBX/page-%1%2.xml").arg(first.Label).arg(first.Edits)));
            }
            if (HasFailure())
                std::cout << TraceText().toStdString() << std::endl;
        }
}

TEST_F(CloudTwoMachines, SeededSequencesOfEditSaveAndSyncOnBothSides)
{
    const int seeds =
        qEnvironmentVariableIsSet("ZV_SYNC_SESSION_SEEDS") ? qEnvironmentVariableIntValue("ZV_SYNC_SESSION_SEEDS") : 8;
    const int first = qEnvironmentVariableIntValue("ZV_SYNC_SESSION_FIRST_SEED");
    for (int seed = first; seed < first + seeds; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Start(QStringLiteral("Seed %1").arg(seed));
        if (HasFatalFailure())
            return;
        QRandomGenerator random{quint32(seed)};
        for (int i = 0; i < 24; ++i) {
            ++FStep;
            TMachine &m = random.bounded(2) ? A() : B();
            TMachine &other = &m == &A() ? B() : A();
            const int action = int(random.bounded(10));
            if (action < 4) {
                Edit(m, random);
                Trace << QStringLiteral("%1 %2 edits: %3").arg(QString::number(FStep), m.Label, Edits.last().Mark);
            } else if (action < 8) {
                Sync(m, StNormal, random);
            } else if (action < 9) {
                Sync(m, StOpened, random);
            } else {
                // The other side edits and syncs while this side's dialog is open.
                Sync(m, StNormal, random, &other);
            }
            if (HasFatalFailure())
                break;
        }
        Converge();
        CheckNothingLost();
        if (HasFailure()) {
            std::cout << TraceText().toStdString() << std::endl;
            return;
        }
    }
    // The sequences met the conflict and took both of its choices.
    EXPECT_GT(Seen.value(SyConflict), 0);
    EXPECT_GT(Downloads, 0);
    EXPECT_GT(Uploads, 0);
}
