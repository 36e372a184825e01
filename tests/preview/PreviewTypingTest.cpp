// Typing into text components of the played page, through presses and keys
// on the real view.

#include "PreviewTestSupport.h"

#include <QLineEdit>
#include <QPlainTextEdit>

using namespace ptest;

namespace {

class PreviewTypingTest : public PreviewFixture
{
protected:
    void ShapePages() override
    {
        // The base controls are needed as well: tests press B to leave a text, and I's interaction
        // targets C.
        PreviewFixture::ShapePages();
        // Clear of the navigation bar, which floats over the page's top right.
        AddControls(P1, pagexml::SizedControl("T", "TextInput", 3, 20, 300, 160, 30) +
                            pagexml::SizedControl("M", "TextArea", 4, 20, 340, 160, 80) +
                            pagexml::SizedControl("L", "TextInput", 5, 20, 440, 160, 30) +
                            pagexml::SizedControl("I", "TextInput", 6, 20, 480, 160, 30) +
                            pagexml::SizedControl("U", "TextInput", 7, 420, 300, 160, 30) +
                            pagexml::SizedControl("R", "Border", 8, 410, 290, 180, 50) +
                            pagexml::SizedControl("V", "TextInput", 9, 420, 400, 160, 30) +
                            pagexml::SizedControl("W", "Button", 10, 410, 390, 180, 50));
    }
    // The texts are set on live components, so this happens after the base SetUp has shown P1.
    void SetUp() override
    {
        PreviewFixture::SetUp();
        for (const char *id : {"T", "M", "L", "I", "U", "V"})
            static_cast<TZorvTextComponent *>(Com(QLatin1String(id)))->SetMultilineText(QStringLiteral("old"));
        AddLink(QStringLiteral("L"), P2->ID());
        AddInteraction(QStringLiteral("I"), QStringLiteral("atClick"), QStringLiteral("C"),
                       QStringLiteral("Change Visibility"), {{"Value", uchar(vbHide)}, {"AniDuration", 0}});
        // Saves the texts set above, then shows P1 again so each test starts from the page as
        // loaded from its saved data.
        Worker->SavePageComsData(false);
        ASSERT_TRUE(ZvShowPageInWorkArea(Container, P1));
    }
    // The cast is unchecked, so pass only the IDs of text components. It looks the component up on
    // each call, which keeps it right after a page change.
    TZorvTextComponent *Text(const char *AID) const { return static_cast<TZorvTextComponent *>(Com(QLatin1String(AID))); }
    // The manager is one shared instance; the base TearDown frees it so no overlay reaches the
    // next test.
    TTextInputManager &Input() const { return TTextInputManager::Instance(); }
};

} // namespace

TEST_F(PreviewTypingTest, APressOpensTheOverlayWithTheCaretAtTheEndAndAPressElsewhereCommits)
{
    StartPreview();
    ClickOn(QStringLiteral("T"));
    QLineEdit *edit = Input().Input();
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(Input().OpenOverlay(), edit);
    EXPECT_EQ(edit->text(), QStringLiteral("old"));
    // "old" has three characters, so position 3 is the end and the keys typed next give "old new".
    EXPECT_EQ(edit->cursorPosition(), 3);
    EXPECT_TRUE(Text("T")->IsInputingWhenPreview());
    QTest::keyClicks(edit, QStringLiteral(" new"));
    // A press inside the overlay is the overlay's.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(TTextInputManager::GetIsFocusedInInput());
    EXPECT_EQ(Input().OpenOverlay(), edit);
    // B lies outside the overlay, so this press closes it and writes its text back to T.
    ClickOn(QStringLiteral("B"));
    EXPECT_EQ(Input().OpenOverlay(), nullptr);
    EXPECT_EQ(Text("T")->Text(), QStringLiteral("old new"));
    EXPECT_FALSE(Text("T")->IsInputingWhenPreview());
}

TEST_F(PreviewTypingTest, ATextAreaGetsTheMemoWithItsWordWrap)
{
    // Wrapping is turned off so that NoWrap below can only come from the component, as a
    // QPlainTextEdit wraps by default.
    Text("M")->SetTextWordWrap(false);
    // Announced as the inspector's edit announces it: the preview starts from the
    // page's document, which takes only what the editor says it changed.
    Worker->NotifyPropertiesChange(Text("M"), {QStringLiteral("TextWordWrap")}, false);
    StartPreview();
    ClickOn(QStringLiteral("M"));
    QPlainTextEdit *memo = Input().Memo();
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(Input().OpenOverlay(), memo);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("old"));
    EXPECT_EQ(memo->wordWrapMode(), QTextOption::NoWrap);
}

TEST_F(PreviewTypingTest, ALinkUnderThePressOpensNothingAValidEntryOpensAMillisecondLater)
{
    StartPreview();
    // Press and release are sent apart to show that the press alone opens nothing; the link is
    // followed after the release.
    QTest::mousePress(Worker->viewport(), Qt::LeftButton, {}, CentreOf(QStringLiteral("L")));
    EXPECT_EQ(Input().OpenOverlay(), nullptr);
    QTest::mouseRelease(Worker->viewport(), Qt::LeftButton, {}, CentreOf(QStringLiteral("L")));
    ASSERT_TRUE(WaitUntil([&] { return Shown() == "Two"; }));
    EXPECT_EQ(Input().OpenOverlay(), nullptr);
    Session->Controller()->DoNavigate(stBack);
    ASSERT_EQ(Shown(), "One");

    QTest::mousePress(Worker->viewport(), Qt::LeftButton, {}, CentreOf(QStringLiteral("I")));
    EXPECT_EQ(Input().OpenOverlay(), nullptr) << "not at once";
    // The overlay opens from a deferred call, so events have to run before it can appear.
    ASSERT_TRUE(WaitUntil([&] { return Input().OpenOverlay() != nullptr; }));
    EXPECT_EQ(Input().Com(), Text("I"));
    // The overlay now lies under the pointer, so the release goes to it, and the point is in its
    // own coordinates.
    QTest::mouseRelease(Input().OpenOverlay(), Qt::LeftButton, {}, QPoint(3, 3));
}

TEST_F(PreviewTypingTest, ABorderOnTopIsLookedThroughAnotherKindOnTopHidesTheText)
{
    StartPreview();
    // U spans 420 to 580 across and 300 to 330 down; border R encloses it, and both have their
    // centre at (500, 315), so the click really hits the border first.
    ClickOn(QStringLiteral("U"));
    ASSERT_NE(Input().OpenOverlay(), nullptr);
    EXPECT_EQ(Input().Com(), Text("U"));
    // Closes U's overlay first, so the null check after the press on V cannot be confused with a
    // leftover.
    ClickOn(QStringLiteral("B"));
    ASSERT_EQ(Input().OpenOverlay(), nullptr);
    // Button W is stacked above V, 10 against 9, and covers its centre at (500, 415).
    QTest::mouseClick(Worker->viewport(), Qt::LeftButton, {}, CentreOf(QStringLiteral("V")));
    EXPECT_EQ(Input().OpenOverlay(), nullptr);
}

TEST_F(PreviewTypingTest, AClearedBoxWritesTheEmptyTextAndHoverKeepsWhatWasTyped)
{
    StartPreview();
    ClickOn(QStringLiteral("T"));
    QLineEdit *edit = Input().Input();
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QStringLiteral("zz"));
    // The pointer over the box, a press and release on it: the typed text stays.
    QEvent enter(QEvent::Enter);
    // Sent directly to the box because no real pointer moves over it in a test.
    QApplication::sendEvent(edit, &enter);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(edit->text(), QStringLiteral("oldzz"));
    edit->selectAll();
    // With everything selected, one Backspace empties the box, so the commit below has an empty
    // text to write.
    QTest::keyClick(edit, Qt::Key_Backspace);
    ClickOn(QStringLiteral("B"));
    // Written, not skipped: the kind's text for an empty one, not the old text.
    EXPECT_NE(Text("T")->Text(), QStringLiteral("old"));
    EXPECT_EQ(Text("T")->Text(), QStringLiteral("TextInput"));
}

TEST_F(PreviewTypingTest, NavigatingCommitsTheTypedText)
{
    StartPreview();
    ClickOn(QStringLiteral("T"));
    ASSERT_NE(Input().Input(), nullptr);
    QTest::keyClicks(Input().Input(), QStringLiteral("!"));
    QString atLeave;
    auto old = Worker->OnBeforePageLoad;
    // The hook reads T while P1's components still exist; after the page change Com would not find
    // it. If T were already gone, atLeave would stay empty and the comparison below would fail.
    Worker->OnBeforePageLoad = [&](TZorvPageWorker *S, TZorvPage *P) {
        if (TZorvComponent *t = Com(QStringLiteral("T")))
            atLeave = static_cast<TZorvTextComponent *>(t)->Text();
        // The handler that was there before is still called, so the page change runs as it does
        // without the test.
        if (old)
            old(S, P);
    };
    Session->Controller()->SkipPage(P2);
    EXPECT_EQ(Shown(), "Two");
    EXPECT_EQ(atLeave, QStringLiteral("old!"));
    EXPECT_EQ(Input().Input(), nullptr) << "the typing manager forgot the page's component";
    // The lambda refers to locals of this test, so it must be taken off before they go out of
    // scope; TearDown runs later than that.
    Worker->OnBeforePageLoad = old;
}
