// The worker's own text editor over the canvas, driven by keys.

#include "PageWorkerFixture.h"

#include <components/UZorvTextComponent.h>
#include <editor/UTextInput.h>
#include <editor/UUndo.h>
#include <editor/UZorvSelectFrame.h>
#include <editor/UZorvTextInputer.h>
#include <editor/UZorvWorkArea.h>
#include <components/UZorvComInput.h>

#include "TestSupport.h"

#include <QTest>

namespace {

// Exposes its text as Text; the tests expect it to open in the single-line edit.
class TOneLineText : public TZorvTextComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ GetText WRITE SetText)
public:
    TOneLineText(TZorvGroupBase *AGroup, int AZ) : TZorvTextComponent(AGroup, AZ, nullptr, QStringLiteral("Label")) {}
};

// Exposes the same GetText and SetText pair under the name MultilineText; the tests expect it to
// open in the memo.
class TManyLineText : public TZorvTextComponent
{
    Q_OBJECT
    Q_PROPERTY(QString MultilineText READ GetText WRITE SetText)
public:
    TManyLineText(TZorvGroupBase *AGroup, int AZ) : TZorvTextComponent(AGroup, AZ, nullptr, QStringLiteral("TextArea")) {}
};

struct TVisibleLog
{
    // One pair per notice: the visible flag, then the result code, which is -1 on opening and
    // ticCommit after a committed close.
    QList<QPair<bool, int>> Calls;
};

class TextInputerTest : public PageWorkerFixture
{
protected:
    TextInputerTest() : PageWorkerFixture(QSize(800, 500)) {}
    void SetUp() override
    {
        PageWorkerFixture::SetUp();
        Form.resize(1000, 600);
        Worker->setParent(&Form);
        // The canvas sits at (100, 50) inside a larger window, so window and canvas coordinates
        // differ and a mix-up of the two shows in the position checks.
        Worker->setGeometry(100, 50, 800, 500);
        LoadWith(QString());
        One = new TOneLineText(Worker->RootGroup(), 0);
        One->SetText(QStringLiteral("Hello"));
        One->setPos(100, 50);
        One->SetSize(QSizeF(120, 30));
        Form.show();
    }
    void TearDown() override
    {
        // Form is the worker's Qt parent and would delete it on its own destruction, while the
        // fixture's pointer owns it too. Destroying the worker here, while Form still lives,
        // removes it from the parent and prevents a double delete.
        Worker.reset();
        PageWorkerFixture::TearDown();
    }
    TZorvTextInputer *In()
    {
        // The cast is unchecked: it holds only while the worker's text inputer really is a
        // TZorvTextInputer.
        return static_cast<TZorvTextInputer *>(WorkerTextInputer(*Worker));
    }
    void OpenByF2(TZorvComponent *ACom)
    {
        // The key goes straight to the selection frame and names no component, so the target has
        // to be selected first.
        Worker->RootGroup()->SelOneItem(ACom);
        Worker->SelectFrame()->KeyDown(Qt::Key_F2, QChar(), TShiftState());
    }
    int Steps() const { return Worker->UndoManager()->CurrentPage()->Count(); }
    void Retype(const QString &AText)
    {
        // Clears and types through key events, so the edit sees the same changes as from a user,
        // including a moment when it is empty.
        In()->Edit()->selectAll();
        QTest::keyClick(In()->Edit(), Qt::Key_Backspace);
        QTest::keyClicks(In()->Edit(), AText);
    }

    QWidget Form;
    TOneLineText *One = nullptr;
};

} // namespace

TEST_F(TextInputerTest, ThePopupIsKeptInsideTheWindow)
{
    struct Case
    {
        QSize Window;
        QPoint At;
        QRect Expected;
    };
    // The editor wants 500 by 22. At (-20, 700) in a 1000 by 600 window, x is raised to 0 and y is
    // lowered to 600 - 22 = 578; at (900, -5), x drops to 1000 - 500 = 500 and y rises to 0. A
    // window only 300 wide shrinks the editor to 300 and forces x to 0.
    const Case Cases[] = {
        {{1000, 600}, {-20, 700}, {0, 578, 500, 22}},
        {{1000, 600}, {900, -5}, {500, 0, 500, 22}},
        {{1000, 600}, {40, 30}, {40, 30, 500, 22}},
        {{300, 200}, {50, 60}, {0, 60, 300, 22}},
    };
    Worker->RootGroup()->SelOneItem(One);
    for (const Case &c : Cases) {
        Form.resize(c.Window);
        In()->SetMaster(One);
        In()->PopupAt(c.At);
        EXPECT_EQ(In()->geometry(), c.Expected) << c.At.x() << "," << c.At.y();
        EXPECT_EQ(In()->parentWidget(), &Form);
        // Discarding closes the editor without writing, so each case starts from a hidden editor
        // and an unchanged text.
        HideTextInputer(*Worker, *In(), ticDiscard);
    }
    // A text of several lines is typed in a memo a third of the window high.
    auto *Many = new TManyLineText(Worker->RootGroup(), 1);
    Many->SetText(QStringLiteral("a\nb"));
    Form.resize(1000, 600);
    In()->SetMaster(Many);
    In()->PopupAt(QPoint(10, 10));
    EXPECT_TRUE(In()->IsMemo());
    EXPECT_TRUE(In()->Memo()->isVisible());
    EXPECT_FALSE(In()->Edit()->isVisible());
    // Measured on the window's frame, so a title bar counts; without one, 600 / 3 gives 200.
    EXPECT_EQ(In()->height(), Form.frameGeometry().height() / 3);
    EXPECT_EQ(In()->Memo()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    zvtest::SaveShot(Form.grab(), QStringLiteral("text-inputer-memo.png"));
    HideTextInputer(*Worker, *In(), ticDiscard);
}

TEST_F(TextInputerTest, F2OpensOverTheComponentWithEverythingSelected)
{
    OpenByF2(One);
    ASSERT_TRUE(In()->isVisible());
    EXPECT_EQ(In()->Master(), One);
    EXPECT_EQ(In()->Edit()->text(), QStringLiteral("Hello"));
    EXPECT_EQ(In()->Edit()->selectedText(), QStringLiteral("Hello"));
    // Goes from the component's own coordinates to the scene and then to the window, because the
    // editor is a child of the window and not of the canvas.
    const QPointF Expected = MapWorkPoint(Worker.get(), One->mapToScene(One->GetTextInputPos()), TZorvCoordSpace::Scene,
                                          TZorvCoordSpace::Window);
    EXPECT_EQ(In()->pos(), Expected.toPoint());
    EXPECT_FALSE(Worker->UndoManager()->Enable()); // nothing else is recorded while typing
    zvtest::SaveShot(Form.grab(), QStringLiteral("text-inputer-edit.png"));
    QTest::keyClick(In()->Edit(), Qt::Key_Escape);
    EXPECT_FALSE(In()->isVisible());
    EXPECT_TRUE(Worker->UndoManager()->Enable());
}

TEST_F(TextInputerTest, EnterCommitsOneStepEscapeAndUnchangedTextWriteNothing)
{
    TVisibleLog Log;
    In()->OnTextInputerVisibleChange = [&](QObject *, bool V, int R) { Log.Calls << qMakePair(V, R); };

    OpenByF2(One);
    Retype(QStringLiteral("Bye"));
    QTest::keyClick(In()->Edit(), Qt::Key_Escape);
    EXPECT_EQ(One->GetText(), QStringLiteral("Hello"));
    EXPECT_EQ(Steps(), 0);

    // Typed and typed back: no change, no notice.
    OpenByF2(One);
    Retype(QStringLiteral("Hello"));
    QTest::keyClick(In()->Edit(), Qt::Key_Return);
    EXPECT_EQ(Steps(), 0);

    OpenByF2(One);
    Retype(QStringLiteral("hello")); // only the case differs
    QTest::keyClick(In()->Edit(), Qt::Key_Return);
    EXPECT_FALSE(In()->isVisible());
    EXPECT_EQ(One->GetText(), QStringLiteral("hello"));
    EXPECT_EQ(Steps(), 1);
    // Three openings give three (true, -1) pairs, but only the last close is reported: Escape and
    // the unchanged text close silently.
    const QList<QPair<bool, int>> Expected{{true, -1}, {true, -1}, {true, -1}, {false, ticCommit}};
    EXPECT_EQ(Log.Calls, Expected);
    EXPECT_TRUE(Page->IsModified());
    Worker->UndoManager()->Undo();
    EXPECT_EQ(One->GetText(), QStringLiteral("Hello"));
}

TEST_F(TextInputerTest, EnterInAMemoIsANewLineAndTypingStopsAtTheLimit)
{
    auto *Many = new TManyLineText(Worker->RootGroup(), 1);
    Many->SetText(QStringLiteral("one"));
    OpenByF2(Many);
    ASSERT_TRUE(In()->isVisible());
    // Ctrl+End drops any selection and puts the caret at the end, so the keys that follow add to
    // "one" and do not replace it.
    QTest::keyClick(In()->Memo(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(In()->Memo(), Qt::Key_Return);
    QTest::keyClicks(In()->Memo(), QStringLiteral("two"));
    EXPECT_TRUE(In()->isVisible());
    EXPECT_EQ(In()->Text(), QStringLiteral("one\ntwo"));
    // A click elsewhere on the canvas commits.
    HideTextInputer(*Worker, *In(), ticCommit);
    EXPECT_EQ(Many->GetText(), QStringLiteral("one\ntwo"));

    // A longer text than typing allows is shown whole and kept whole.
    const QString Long(TMemoInputer::MaxTypedLength + 80, QLatin1Char('x'));
    Many->SetText(Long);
    OpenByF2(Many);
    QTest::keyClick(In()->Memo(), Qt::Key_End, Qt::ControlModifier);
    // The text is already 80 characters over the typing limit, so both keys are refused, yet
    // nothing already there is cut off.
    QTest::keyClicks(In()->Memo(), QStringLiteral("yz"));
    EXPECT_EQ(In()->Text(), Long);
    QTest::keyClick(In()->Memo(), Qt::Key_Backspace);
    QTest::keyClick(In()->Memo(), Qt::Key_Backspace);
    // Two deletions leave the text 78 characters over the limit, so typing is still refused
    // although deleting works.
    QTest::keyClicks(In()->Memo(), QStringLiteral("y"));
    EXPECT_EQ(In()->Text(), Long.left(Long.size() - 2));
    HideTextInputer(*Worker, *In(), ticCommit);
    EXPECT_EQ(Many->GetText(), Long.left(Long.size() - 2));
}

TEST_F(TextInputerTest, ADoubleClickOpensItWithNoServiceAndAGoneMasterHidesIt)
{
    Worker->RootGroup()->SelOneItem(One);
    TZorvInputDispatcher *D = TZorvInputDispatcher::Find(Worker->Scene());
    // One starts at (100, 50) and measures 120 by 30, so (110, 60) lies 10 units inside its
    // corner.
    const QPointF P = Worker->Content()->mapToScene(QPointF(110, 60));
    // A double click arrives as a full plain click followed by a second press carrying ssDouble;
    // the dispatcher is fed the same order.
    D->Press(P, mbLeft, ssLeft);
    D->Release(P, mbLeft, TShiftState());
    D->Press(P, mbLeft, TShiftState(ssLeft) | ssDouble);
    D->Release(P, mbLeft, TShiftState());
    ASSERT_TRUE(In()->isVisible());
    EXPECT_EQ(In()->Master(), One);
    // Deleting the master while the editor is open must make the editor let go of it and hide.
    // Recording has to come back on as well, or later edits would not be undoable.
    delete One;
    One = nullptr;
    EXPECT_FALSE(In()->isVisible());
    EXPECT_EQ(In()->Master(), nullptr);
    EXPECT_TRUE(Worker->UndoManager()->Enable());
    EXPECT_EQ(Steps(), 0);
}

TEST_F(TextInputerTest, AControlWithoutTextIsRefusedAsMaster)
{
    auto *G = new TZorvComponent(Worker->RootGroup(), 2, nullptr, QStringLiteral("Image"));
    // An unsuitable master is reported by an exception and not by a return value, so a caller has
    // to pick a component with text or catch it.
    EXPECT_THROW(In()->SetMaster(G), EZvException);
}

#include "TextInputerTest.moc"
