// Aligning, spacing, sizing and nudging the selection on a loaded page.
#include <editor/UPageArrange.h>
#include <editor/UUndo.h>
#include <editor/UZorvPageWorker.h>
#include <platform/ZvMessaging.h>

#include "PageWorkerFixture.h"

#include <components/UZorvComFactory.h>
#include <components/UZorvGroup.h>
#include <components/ZvComponentsRegistration.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPages.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvaneOptions.h>

#include <gtest/gtest.h>

namespace {

// Numbers are x, y, width and height in page coordinates, after the z-order.
QString Control(const QString &AID, int AZ, int AX, int AY, int AW, int AH)
{
    return QStringLiteral(R"(<control controlID="%1" controlTypeID="Button" zOrder="%2" x="%3" y="%4" w="%5" h="%6"/>)")
        .arg(AID).arg(AZ).arg(AX).arg(AY).arg(AW).arg(AH);
}

// Fixture for arranging commands. Tests load controls, select them by ID, run a command and
// compare positions with the number of undo steps, so a command that changes nothing must also
// record nothing.
class PageArrangeTest : public PageWorkerFixture
{
protected:
    PageArrangeTest() : PageWorkerFixture(QSize(1000, 800)) {}
    void SetUp() override
    {
        PageWorkerFixture::SetUp();
        OldGrid = GetAppOption()->Worker()->GridSize;
    }
    void TearDown() override
    {
        // Grid size is an application-wide option, so it is put back even though only one test
        // changes it.
        GetAppOption()->Worker()->GridSize = OldGrid;
        PageWorkerFixture::TearDown();
    }
    // Looks the component up anew on each call, so checks after an undo or a reload do not rely on
    // an old pointer.
    TZorvComponent *Com(const char *AID) { return Worker->RootGroup()->GetComByID(QString::fromLatin1(AID), false); }
    // Adds to the selection without clearing it. A test that selects twice on the same loaded page
    // has to call SelNone in between.
    void Select(std::initializer_list<const char *> AIDs)
    {
        for (const char *id : AIDs)
            Worker->RootGroup()->AddComToSelItems(Com(id));
    }
    int Steps() const { return Worker->UndoManager()->CurrentPage()->Count(); }

    int OldGrid = 10;
};

}  // namespace

TEST_F(PageArrangeTest, CentreRoundsHalvesToEvenAndUndoesInOneStep)
{
    LoadWith(Control("A", 0, 0, 0, 10, 20) + Control("B", 1, 100, 50, 11, 20));
    ChangeComsAlignment(*Worker, CaLeft);  // nothing selected: nothing recorded
    EXPECT_EQ(Steps(), 0);
    Select({"A", "B"});
    ChangeComsAlignment(*Worker, CaCenter);
    // The two span 0 to 111, with the middle at 55.5, which rounds to the even 56. A goes to 56 -
    // 5 = 51; B would be at 50.5 and rounds to the even 50.
    EXPECT_EQ(Com("A")->X(), 51.0f);
    EXPECT_EQ(Com("B")->X(), 50.0f);
    EXPECT_EQ(Steps(), 1);
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Com("A")->X(), 0.0f);
    EXPECT_EQ(Com("B")->X(), 100.0f);
}

TEST_F(PageArrangeTest, EqualSpacingMovesTheMiddleOne)
{
    LoadWith(Control("A", 0, 0, 0, 10, 10) + Control("B", 1, 50, 0, 20, 10) + Control("C", 2, 100, 0, 10, 10));
    // Selected out of order on purpose: the spacing has to follow the positions, not the order of
    // selection.
    Select({"C", "A", "B"});
    ChangeComsAlignment(*Worker, CaEqualSpaceHori);
    // The span is 110 wide and the components fill 40 of it, which leaves 70 for two gaps of 35. B
    // therefore starts at 10 + 35 = 45, while the outer two stay.
    EXPECT_EQ(Com("B")->X(), 45.0f);
    EXPECT_EQ(Com("A")->X(), 0.0f);
    EXPECT_EQ(Steps(), 1);
}

TEST_F(PageArrangeTest, SizingByValueZeroRecordsNothing)
{
    LoadWith(Control("A", 0, 0, 0, 30, 10) + Control("B", 1, 50, 0, 20, 40));
    Select({"A", "B"});
    ChangeComsSize(*Worker, CsByValueHori, 0);
    EXPECT_EQ(Steps(), 0);
    // Growing takes its size from the selection, so the 0 that made the previous call do nothing
    // has no effect here. A grows from 10 to B's height of 40.
    ChangeComsSize(*Worker, CsGrowToLargestVert, 0);
    EXPECT_EQ(Com("A")->Height(), 40.0f);
    EXPECT_EQ(Steps(), 1);
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Com("A")->Height(), 10.0f);
}

TEST_F(PageArrangeTest, NudgeAtTheEdgeRecordsNothingAndGridStepMovesAll)
{
    LoadWith(Control("A", 0, 0, 20, 30, 10) + Control("B", 1, 50, 0, 20, 40));
    Select({"A", "B"});
    // A already touches the left edge, which holds back the whole selection. B stays at 50 too, as
    // its later position of 60 after one grid step shows.
    MoveCom(*Worker, DtLeft, false);
    EXPECT_EQ(Steps(), 0);
    GetAppOption()->Worker()->GridSize = 10;
    MoveCom(*Worker, DtRight, true);
    EXPECT_EQ(Com("A")->X(), 10.0f);
    EXPECT_EQ(Com("B")->X(), 60.0f);
    EXPECT_EQ(Steps(), 1);
    // Without the grid flag a nudge is one pixel, so B goes from y 0 to 1 despite the grid size of
    // 10.
    MoveCom(*Worker, DtDown, false);
    EXPECT_EQ(Com("B")->Y(), 1.0f);
    EXPECT_EQ(Steps(), 2);
}

#include <components/UZorvTextComponent.h>
#include "TextInputerForTest.h"

namespace {

/** A text kind publishing its text, as the real kinds do. */
class TTextCom : public TZorvTextComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ GetText WRITE SetText)
public:
    // Q_OBJECT in a source file needs the generated PageArrangeTest.moc, which has to be included
    // after this class is defined.
    TTextCom(TZorvGroupBase *AGroup, int AZ) : TZorvTextComponent(AGroup, AZ, nullptr, QStringLiteral("Label")) {}
};

using TFakeInputer = TTextInputerForTest;

}  // namespace

TEST_F(PageArrangeTest, TextInputerCommitsOneStepAndDiscards)
{
    // A picture: a kind without text (a button is a text kind and takes typed text).
    LoadWith(QStringLiteral(R"(<control controlID="A" controlTypeID="Image" zOrder="0" x="10" y="10" w="30" h="10"/>)"));
    auto *T = new TTextCom(Worker->RootGroup(), 1);
    T->SetText(QStringLiteral("old"));
    T->setPos(100, 50);
    TFakeInputer In;
    Select({"A"});
    EXPECT_FALSE(ShowTextInputer(*Worker, In));  // a picture takes no typed text
    // SelOneItem replaces the selection, so the picture is no longer part of it when the inputer
    // opens.
    Worker->RootGroup()->SelOneItem(T);
    ASSERT_TRUE(ShowTextInputer(*Worker, In));
    EXPECT_EQ(In.Typed, QStringLiteral("old"));
    // Assigning Typed plays the user's keystrokes. The component must keep its own text until the
    // inputer is hidden with a commit.
    In.Typed = QStringLiteral("typed");
    HideTextInputer(*Worker, In, ticDiscard);
    EXPECT_EQ(T->GetText(), QStringLiteral("old"));
    EXPECT_EQ(Steps(), 0);
    // Hiding ended the first session, so the inputer has to be shown again before there is
    // anything to commit.
    ShowTextInputer(*Worker, In);
    In.Typed = QStringLiteral("typed");
    HideTextInputer(*Worker, In, ticCommit);
    EXPECT_EQ(T->GetText(), QStringLiteral("typed"));
    EXPECT_EQ(Steps(), 1);
    Worker->UndoManager()->Undo();
    EXPECT_EQ(T->GetText(), QStringLiteral("old"));
}

TEST_F(PageArrangeTest, TextSizeStepsStopAtTheLimitsAndSkipLockedText)
{
    LoadWith(QString());
    auto *Big = new TZorvTextComponent(Worker->RootGroup(), 0, nullptr, QStringLiteral("Label"));
    auto *Locked = new TZorvTextComponent(Worker->RootGroup(), 1, nullptr, QStringLiteral("Label"));
    // 72 and 8 are the ends of the range, and a step is one unit: growing leaves 72 alone,
    // shrinking gives 71, and shrinking from 8 stays at 8.
    Big->SetTextSize(72);
    Locked->SetTextSize(20);
    Locked->SetLocked(true);
    Worker->RootGroup()->AddComToSelItems(Big);
    Worker->RootGroup()->AddComToSelItems(Locked);
    ChangeSelTextSize(*Worker, true);
    EXPECT_EQ(Big->TextSize(), 72);
    EXPECT_EQ(Locked->TextSize(), 20);
    ChangeSelTextSize(*Worker, false);
    EXPECT_EQ(Big->TextSize(), 71);
    Big->SetTextSize(8);
    ChangeSelTextSize(*Worker, false);
    EXPECT_EQ(Big->TextSize(), 8);
}

TEST_F(PageArrangeTest, BringForwardJumpsPastTheNextOverlappingComponent)
{
    // Reads the order afresh on each call, from bottom to top.
    auto ids = [&] { return Worker->RootGroup()->ChildIDs(); };
    LoadWith(Control("A", 0, 0, 0, 10, 10) + Control("B", 1, 100, 0, 10, 10) + Control("C", 2, 200, 0, 10, 10) +
             Control("D", 3, 300, 0, 10, 10));
    Select({"A"});
    Worker->RootGroup()->ChangeComsZOrder(CzBringForward);  // nothing above overlaps: to the top
    EXPECT_EQ(ids(), QStringList({"B", "C", "D", "A"}));
    Worker->RootGroup()->ChangeComsZOrder(CzBringBackward);  // nothing below overlaps: to the bottom
    EXPECT_EQ(ids(), QStringList({"A", "B", "C", "D"}));

    // C now covers (5, 5) to (15, 15) and overlaps A, while B at x 100 does not. A passes both and
    // stops at index 2, below D, instead of going to the top.
    LoadWith(Control("A", 0, 0, 0, 10, 10) + Control("B", 1, 100, 0, 10, 10) + Control("C", 2, 5, 5, 10, 10) +
             Control("D", 3, 300, 0, 10, 10));
    Select({"A"});
    Worker->RootGroup()->ChangeComsZOrder(CzBringForward);  // just above the overlapping C
    EXPECT_EQ(ids(), QStringList({"B", "C", "A", "D"}));
    Worker->UndoManager()->Undo();
    EXPECT_EQ(ids(), QStringList({"A", "B", "C", "D"}));
}

TEST_F(PageArrangeTest, OnePixelSizingKeepsMinimumAndAutoSizedComponents)
{
    LoadWith(Control("A", 0, 0, 0, 30, 10) + Control("B", 1, 50, 0, 20, 40));
    // Both components may be resized in both directions, so B keeping its width below is down to
    // its automatic size and not to a lack of size modes.
    for (const char *id : {"A", "B"})
        Com(id)->SetSizeModes({SmHori, SmVert});
    Com("B")->SetIsAutoSize(true);  // a button sized to its text takes the measured size at once
    // The measured width depends on the text and font, so it is read here rather than written as a
    // number.
    const float autoWidth = Com("B")->Width();
    Select({"A", "B"});
    SizeComByOnePixel(*Worker, DtRight);
    EXPECT_EQ(Com("A")->Width(), 31.0f);
    EXPECT_EQ(Com("B")->Width(), autoWidth);  // auto-sized: keeps its size
    EXPECT_EQ(Steps(), 1);
    // SetWidth changes the component directly and records no undo step, so the count must still be
    // 1 after the refused shrink.
    Com("A")->SetWidth(float(Com("A")->GetMinSize().width()));
    SizeComByOnePixel(*Worker, DtLeft);  // at its minimum width: nothing changes
    EXPECT_EQ(Com("A")->Width(), float(Com("A")->GetMinSize().width()));
    EXPECT_EQ(Steps(), 1);
}

TEST_F(PageArrangeTest, BringToFrontOfTheTopRunDoesNothingButAGappedSelectionStillMoves)
{
    auto ids = [&] { return Worker->RootGroup()->ChildIDs(); };
    LoadWith(Control("A", 0, 0, 0, 10, 10) + Control("B", 1, 100, 0, 10, 10) + Control("C", 2, 200, 0, 10, 10) +
             Control("D", 3, 300, 0, 10, 10));
    // Selected from top to bottom, to show that the order of selection does not count as a change
    // of z-order.
    Select({"D", "C"});  // already the top two, in one run
    Worker->RootGroup()->ChangeComsZOrder(CzBringToFront);
    EXPECT_EQ(ids(), QStringList({"A", "B", "C", "D"}));
    EXPECT_EQ(Steps(), 0);
    // Select only adds, so C would stay selected without this.
    Worker->RootGroup()->SelNone(false);
    Select({"B", "D"});  // holds the top child, with a gap below it
    Worker->RootGroup()->ChangeComsZOrder(CzBringToFront);
    // B moves up past C to close the gap, and B and D keep their order relative to each other.
    EXPECT_EQ(ids(), QStringList({"A", "C", "B", "D"}));
    EXPECT_EQ(Steps(), 1);
}

TEST_F(PageArrangeTest, GrowingAProportionalComponentsWidthSetsItsHeightAndUndoRestoresBoth)
{
    LoadWith(Control("A", 0, 0, 0, 50, 20) + Control("I", 1, 100, 0, 20, 20));
    Com("I")->SetIsProportionAlways(true);  // as an icon keeps its square
    Select({"A", "I"});
    ChangeComsSize(*Worker, CsGrowToLargestHori, 0);
    EXPECT_EQ(Com("I")->Width(), 50.0f);
    EXPECT_EQ(Com("I")->Height(), 50.0f);
    EXPECT_EQ(Com("A")->Height(), 20.0f);
    EXPECT_EQ(Steps(), 1);
    // Width and height belong to one step, so a single undo has to restore both.
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Com("I")->Width(), 20.0f);
    EXPECT_EQ(Com("I")->Height(), 20.0f);
}

TEST_F(PageArrangeTest, NudgeMovesNothingWhenOneSelectedComponentIsPinned)
{
    LoadWith(Control("A", 0, 20, 20, 30, 10) + Control("B", 1, 100, 20, 20, 40));
    // Pinning B must hold back A as well, otherwise a nudge would change the distance between
    // them.
    Com("B")->SetCanMove(false);
    Select({"A", "B"});
    MoveCom(*Worker, DtRight, false);
    // The second nudge uses the other axis and the grid step, so both step sizes are covered.
    MoveCom(*Worker, DtDown, true);
    EXPECT_EQ(Com("A")->X(), 20.0f);
    EXPECT_EQ(Com("A")->Y(), 20.0f);
    EXPECT_EQ(Com("B")->X(), 100.0f);
    EXPECT_EQ(Steps(), 0);
}

#include "PageArrangeTest.moc"

TEST_F(PageArrangeTest, LockedPageOpensNoTextInputerAndDropsTextTypedBeforeTheLock)
{
    LoadWith(Control("A", 0, 10, 10, 30, 10));
    auto *T = new TTextCom(Worker->RootGroup(), 1);
    T->SetText(QStringLiteral("old"));
    TFakeInputer In;
    Worker->RootGroup()->SelOneItem(T);
    // The inputer has to be open before the lock, because the case of interest is text typed
    // earlier and committed too late.
    ASSERT_TRUE(ShowTextInputer(*Worker, In));
    In.Typed = QStringLiteral("typed");
    // Here false announces the locked state. The commit that follows must drop the text and record
    // no step.
    TMessageManager::DefaultManager().SendMessage(nullptr, new TZorvPageLockedMessage(false));
    HideTextInputer(*Worker, In, ticCommit);
    EXPECT_EQ(T->GetText(), QStringLiteral("old"));
    EXPECT_EQ(Steps(), 0);
    EXPECT_FALSE(ShowTextInputer(*Worker, In));
    // Announces the unlocked state again through the shared message manager. The checks since the
    // lock are non-fatal, so this line is reached even when one of them fails.
    TMessageManager::DefaultManager().SendMessage(nullptr, new TZorvPageLockedMessage(true));
}
