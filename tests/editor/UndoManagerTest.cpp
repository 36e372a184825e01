/*
 * Runs the undo history on fake commands and checks its bookkeeping from outside. Each row of the
 * case table holds a script of short steps; the Script test plays it on one manager, then compares
 * the page's stack, its modified mark and the counts of freed commands, undo events and alerts.
 * The fake commands hold references to the test's counter and page, so both have to outlive the
 * manager that owns the commands. The plain tests after the table cover a missing host or page, a
 * composite step that fails half way, and the splitting of a key.
 */
#include <editor/UUndo.h>

#include "ScriptedAlerts.h"

#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvPages.h>
#include <foundation/HalvikError.h>
#include <foundation/UZorvAlert.h>

#include "ScriptedAlerts.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct THost : IUndoHost
{
    TZorvAbstractNode *UndoPageNode() const override { return Page; }
    bool IsPageEditable() const override { return Editable; }
    TZorvAbstractNode *Page = nullptr;
    bool Editable = true;
};

/** A step that marks the page changed whenever it runs, as a real change does. */
struct TFakeCmd : TCommandBase
{
    enum TKind { ckNormal, ckEmpty, ckFailing, ckRecording };
    TFakeCmd(int AId, TKind AKind, int &AFreed, TZorvAbstractNode *APage, TUndoManager *AManager)
        : Id(AId), Kind(AKind), Freed(AFreed), Page(APage), Manager(AManager) {}
    // Counts each command destroyed, whether dropped from a stack, refused on adding or made while
    // another one ran.
    ~TFakeCmd() override { ++Freed; }
    int GetContentCount() const override { return Kind == ckEmpty ? 0 : 1; }
    void Execute() override { Run(); }
    void UnExecute() override { Run(); }
    void Run()
    {
        if (Kind == ckFailing)
            RaiseError(QStringLiteral("the group is gone"));
        // Adds to the manager from inside its own undo or redo. The script "A W U R" expects both
        // additions to be freed and the two recorded steps to stay: freed 2, count 2.
        if (Kind == ckRecording)
            Manager->AddCommand(std::make_unique<TFakeCmd>(-1, ckNormal, Freed, Page, Manager));
        // Set by undo and redo too, so a page that ends unmodified shows that the manager cleared
        // the mark on reaching the save point.
        Page->SetIsModified(true);
    }
    int Id;
    TKind Kind;
    int &Freed;
    TZorvAbstractNode *Page;
    TUndoManager *Manager;
};

// Rows are filled by position, so a field added or moved here shifts the whole table; new ones
// belong at the end with a default.
struct UndoCase
{
    const char *name;
    /** Space-separated: A add, N add without content, F add failing, W add one that
     *  records while it runs (each add marks the page modified, as editing does),
     *  U undo, R redo, S project saved, X page specially modified, E0/E1 recording
     *  off/on, P:<id> switch page ("P:" alone is the empty ID), L unload and reload,
     *  K page locked, C clear; "A*5" repeats. */
    const char *script;
    int count;
    // How many of the count steps are done and not undone: "A A L U" leaves count 2 and header 1.
    int header;
    bool canUndo;
    bool canRedo;
    bool modified;
    // Taken while the manager still lives, so commands left on a stack are not in it.
    int freed;
    int events;
    int alerts = 0;
    std::optional<int> firstId = std::nullopt;
};

// GoogleTest finds this overload by its name and prints the case's name instead of the raw bytes
// of the struct.
void PrintTo(const UndoCase &c, std::ostream *os)
{
    *os << c.name;
}

class UndoEdges : public ::testing::TestWithParam<UndoCase>
{
protected:
    void SetUp() override { TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>(); }
    void TearDown() override { ReleaseFactoryInstance(); }
};

TEST_P(UndoEdges, Script)
{
    const UndoCase &c = GetParam();
    zvtest::TScriptedAlerts alerts;
    TZorvDocument doc;
    auto *page = new TZorvPage(doc.MainModule(), NewGuidString());
    doc.MainModule()->AddNode(page, false, false);
    THost host;
    host.Page = page;
    // Declared outside the block: the manager dies at the block's end, and its remaining commands
    // still add to freed then.
    int freed = 0, events = 0, nextId = 1;
    {
        TUndoManager undo(&host);
        undo.OnUndoHappened = [&](TUndoManager *) { ++events; };
        undo.SetPageID(page->ID());
        page->SetIsModified(false);
        // Marks the page before recording, as an edit would. IDs count up from 1 for each added
        // command, recorded or not, which is what firstId refers to.
        auto add = [&](TFakeCmd::TKind kind) {
            page->SetIsModified(true);
            undo.AddCommand(std::make_unique<TFakeCmd>(nextId++, kind, freed, page, &undo));
        };
        for (const QString &tok : QString::fromUtf8(c.script).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            QString op = tok;
            int times = 1;
            if (const qsizetype star = tok.indexOf(QLatin1Char('*')); star > 0) {
                op = tok.left(star);
                times = tok.mid(star + 1).toInt();
            }
            for (int i = 0; i < times; ++i) {
                if (op == "A")
                    add(TFakeCmd::ckNormal);
                else if (op == "N")
                    add(TFakeCmd::ckEmpty);
                else if (op == "F")
                    add(TFakeCmd::ckFailing);
                else if (op == "W")
                    add(TFakeCmd::ckRecording);
                else if (op == "U")
                    undo.Undo();
                else if (op == "R")
                    undo.Redo();
                else if (op == "S") {
                    undo.SetProjectSaveState();
                    page->SetIsModified(false);
                } else if (op == "X")
                    page->SetIsSpecialModified(true);
                else if (op == "E0" || op == "E1")
                    undo.SetEnable(op == "E1");
                else if (op.startsWith("P:"))
                    undo.SetPageID(op == "P:page" ? page->ID() : op.mid(2));
                else if (op == "L") {
                    undo.ReleasePage(page->ID());
                    undo.SetPageID(page->ID());
                } else if (op == "K")
                    host.Editable = false;
                else if (op == "C")
                    undo.Clear();
                else
                    FAIL() << "unknown step " << op.toStdString();
            }
        }
        // Looked up by ID, so the test page's stack is the one compared even when the script ends
        // on another page ID, as "A E0 P:" does.
        TUndoPage *stack = undo.FindPage(page->ID());
        ASSERT_NE(stack, nullptr);
        EXPECT_EQ(stack->Count(), c.count);
        EXPECT_EQ(stack->Header(), c.header);
        EXPECT_EQ(undo.CanUndo(), c.canUndo);
        EXPECT_EQ(undo.CanRedo(), c.canRedo);
        EXPECT_EQ(page->IsModified(), c.modified);
        EXPECT_EQ(freed, c.freed);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(alerts.Texts.size(), c.alerts);
        if (c.firstId) {
            EXPECT_EQ(static_cast<TFakeCmd *>(stack->Command(0))->Id, *c.firstId);
        }
    }
}

// In "A*5 U U A" two undos leave header 3; the new step frees the two undone ones and becomes the
// fourth, so count and header are 4 and freed is 2. In "A S A*99 U*99" the hundredth step pushes
// out the first, and the save point goes with it, so the page stays modified even at header 0.
// Case names become test names and must be unique, of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Manager, UndoEdges,
    ::testing::Values(
        UndoCase{"HundredthCommandDropsTheOldest", "A*100", 99, 99, true, false, true, 1, 0, 0, 2},
        UndoCase{"NewCommandDropsTheRedoBranch", "A*5 U U A", 4, 4, true, false, true, 2, 2},
        UndoCase{"SavedEmptyThenUndoneIsClean", "S A U", 1, 0, false, true, false, 0, 1},
        UndoCase{"SavedThenUndoneToSavePointIsClean", "A S A U", 2, 1, true, true, false, 0, 1},
        UndoCase{"SavePointDroppedByNewBranchStaysModified", "A S U A U", 1, 0, false, true, true, 1, 2},
        UndoCase{"SavePointDroppedByCapStaysModified", "A S A*99 U*99", 99, 0, false, true, true, 1, 99},
        UndoCase{"SpecialModifiedNeverCleared", "A S A X U", 2, 1, true, true, true, 0, 1},
        UndoCase{"NoContentIsFreedNotRecorded", "A N", 1, 1, true, false, true, 1, 0},
        UndoCase{"DisabledHidesStackAndFreesNewCommands", "A E0 A U", 1, 1, false, false, true, 1, 0},
        UndoCase{"EmptyPageIdKeepsRecordingOff", "A E0 P:", 1, 1, false, false, true, 0, 0},
        UndoCase{"PageIdSwitchesRecordingOn", "A E0 P:page", 1, 1, true, false, true, 0, 0},
        UndoCase{"OtherPageHasItsOwnStack", "A P:other A A P:page", 1, 1, true, false, true, 0, 0},
        UndoCase{"StepsKeptAcrossUnloadAndReload", "A A L U", 2, 1, true, true, true, 0, 1},
        UndoCase{"FailingUndoEmptiesStackAndAlerts", "A F U", 0, 0, false, false, true, 2, 1, 1},
        UndoCase{"NothingToUndoRaisesNoEvent", "U R", 0, 0, false, false, false, 0, 0},
        UndoCase{"LockedPageRefusesUndo", "A K U", 1, 1, true, false, true, 0, 0},
        UndoCase{"RecordingWhileACommandRunsIsIgnored", "A W U R", 2, 2, true, false, true, 2, 2},
        UndoCase{"ClearForgetsSavePoint", "A S C A U", 1, 0, false, true, true, 1, 1},
        UndoCase{"ClearAwayFromUnsavedStartForgetsIt", "S A C A U", 1, 0, false, true, true, 1, 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(UndoManager, NeedsAWorkerAndAPage)
{
    EXPECT_THROW(TUndoManager(nullptr), EZvException);
    THost host;
    TUndoManager undo(&host);
    int freed = 0;
    try {
        undo.AddCommand(std::make_unique<TFakeCmd>(1, TFakeCmd::ckNormal, freed, nullptr, &undo));
        FAIL() << "no page assigned";
    } catch (const EZvException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The undo page is null."));
    }
    // The command is owned by the argument, so it is freed although the manager refused it.
    EXPECT_EQ(freed, 1);
}

/** Parts that fail half way are taken back, so a composite step is all or nothing. */
TEST(UndoManager, CompositeTakesBackPartsBeforeFailing)
{
    QStringList log;
    struct TPart : TCommandBase
    {
        TPart(QString AName, bool AFails, QStringList &ALog) : Name(std::move(AName)), Fails(AFails), Log(ALog) {}
        int GetContentCount() const override { return 1; }
        // Execute() is the undo side here and UnExecute() the redo side, as the logged words say.
        void Execute() override
        {
            if (Fails)
                RaiseError(QStringLiteral("broken"));
            Log << "undo " + Name;
        }
        void UnExecute() override
        {
            if (Fails)
                RaiseError(QStringLiteral("broken"));
            Log << "redo " + Name;
        }
        QString Name;
        bool Fails;
        QStringList &Log;
    };
    TCmdArray ok;
    for (const char *n : {"A", "B", "C"})
        ok.AddCommand(std::make_unique<TPart>(QString::fromUtf8(n), false, log));
    // Undo runs the parts last to first and redo first to last, so each part meets the state it
    // was recorded in.
    ok.Execute();
    ok.UnExecute();
    EXPECT_EQ(log, QStringList({"undo C", "undo B", "undo A", "redo A", "redo B", "redo C"}));

    log.clear();
    TCmdArray broken;
    // A was added first and so is undone last: C and B are already undone when it raises. They are
    // redone in the opposite order, B then C, and A leaves no log entry because it raises before
    // writing one.
    broken.AddCommand(std::make_unique<TPart>("A", true, log));
    broken.AddCommand(std::make_unique<TPart>("B", false, log));
    broken.AddCommand(std::make_unique<TPart>("C", false, log));
    EXPECT_THROW(broken.Execute(), EZvException);
    EXPECT_EQ(log, QStringList({"undo C", "undo B", "redo B", "redo C"}));
}

TEST(UndoManager, ParseKey)
{
    QString path, id;
    TCommandBase::ParseKey(QStringLiteral("|X"), path, id);
    EXPECT_EQ(path, QString());
    EXPECT_EQ(id, QStringLiteral("X"));
    TCommandBase::ParseKey(QStringLiteral("G1,G2|X"), path, id);
    EXPECT_EQ(path, QStringLiteral("G1,G2"));
    // A key without a bar raises, yet id does not keep its former "X": it is set to -1 before the
    // exception leaves.
    EXPECT_THROW(TCommandBase::ParseKey(QStringLiteral("nobar"), path, id), EZvException);
    EXPECT_EQ(id, QStringLiteral("-1"));
}

} // namespace
