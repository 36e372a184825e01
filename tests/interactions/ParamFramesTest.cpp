// The command parameter frames, the animation and delay frames and the point
// panel, driven through mouse and key events on the real controls.

#include "InteractionTestSupport.h"
#include "TestSupport.h"

#include <EnglishMessageTexts.h>
#include <ScopedLanguage.h>

#include <controls/VaskControls.h>
#include <controls/VaskSmallControls.h>
#include <document/UZorvInteractiveCommandFactory.h>
#include <foundation/HalvikError.h>
#include <interactions/FrameCmdGeometry.h>
#include <interactions/FrameCmdParams.h>
#include <interactions/FramePointPanel.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

using namespace itest;

namespace {

/** A component whose text has many lines. */
class TMemoBox : public TZorvComponent
{
    Q_OBJECT
    Q_PROPERTY(QString MultilineText READ Text WRITE SetText)
public:
    TMemoBox(TZorvGroupBase *AGroup, const QString &AID) : TZorvComponent(AGroup, -1, nullptr, QStringLiteral("TestMemo"))
    {
        _ResetID_(AID);
    }
    // The text is published as MultilineText instead of Text, which sets this component apart from
    // TTestBox: the text frame is expected to show its memo for this one and its line edit for the
    // other.
    QString Text() const { return FText; }
    void SetText(const QString &AValue) { FText = AValue; }

private:
    QString FText;
};

/** A content panel over real components, so that their aliases can be listed. */
class TAliasContent : public TZorvComponent, public IContentPanelCom
{
    Q_OBJECT
public:
    TAliasContent(TZorvGroupBase *AGroup, const QString &AID)
        : TZorvComponent(AGroup, -1, nullptr, QStringLiteral("TestContent"))
    {
        _ResetID_(AID);
    }
    // Filled by the test. The switch frame lists an alias for each item, so these have to be real
    // components, whereas TTestContent returns null entries.
    QList<TZorvComponent *> Items;
    QList<TZorvComponent *> GetPanelItems() const override { return Items; }
    int GetSelectedIndex() const override { return 0; }
    void SetSelectedIndex(int) override {}
    bool IsStackChildrenLinkable() const override { return false; }
    void SetLinktoChildren(const QString &) override {}
};

// Gives its three panels tags, which the switch frame shows as the combo box's captions; the base
// class returns no tags.
class TTaggedStack : public TTestStack
{
public:
    using TTestStack::TTestStack;
    QStringList GetChildTags() const override { return {"One", "Two", "Three"}; }
};

/** One parameter write as the host sees it: the value before (at the before
 *  event) and after (at the change event). */
struct TWrite
{
    QString Param;
    QVariant Value;
};

class ParamFramesTest : public InteractionFixture
{
protected:
    void SetUp() override
    {
        InteractionFixture::SetUp();
        RegisterInteractiveCmdFrames();
    }

    /** Makes the command's frame as the editor does, shown, and counts its events. */
    template <typename F>
    F *Bind(TInteractiveCommand *ACmd, TZorvComponent *ATarget, TInteractiveTarget *ATargetNode = nullptr)
    {
        const TInteractiveCmdFrameClass cls = GetInteractiveCommandFrameClass(ACmd->CmdName);
        EXPECT_FALSE(cls.IsNull()) << ACmd->CmdName.toStdString();
        QWidget *w = cls.Create(nullptr);
        // Frame takes ownership and frees the frame of the previous Bind, so a pointer from an
        // earlier call must not be used after this.
        Frame.reset(w);
        auto *panel = dynamic_cast<IInteractiveCmdParamPanel *>(w);
        EXPECT_TRUE(panel);
        ACmd->TargetCom = ATarget;
        // Changes are held off while the command is loaded into the controls. The two handlers are
        // set only after that, so Befores and Changes count from the end of loading.
        panel->SetIsChangeAllow(false);
        panel->SetCommandValue(ATargetNode, ACmd);
        // The handlers keep the raw command pointer, so the caller's command has to outlive the
        // events the frame sends. The sender must be the frame itself, not the control inside it
        // that was used.
        panel->SetOnCommandValueChange([this, ACmd](QObject *s) {
            EXPECT_EQ(s, Frame.get());
            ++Changes;
            Log << Snapshot(ACmd);
        });
        panel->SetOnCommandValueChangeBefore([this, ACmd](QObject *s) {
            EXPECT_EQ(s, Frame.get());
            ++Befores;
            BeforeLog << Snapshot(ACmd);
        });
        panel->SetIsChangeAllow(true);
        w->resize(320, w->height());
        // A hidden frame does not report to its host, so the events would not be counted without
        // this.
        w->show();
        return dynamic_cast<F *>(w);
    }
    // Joins all parameters in list order, as in MoveMode=1;ToX=-2.5, so that two states can be
    // compared as one string.
    static QString Snapshot(TInteractiveCommand *ACmd)
    {
        QStringList parts;
        for (const auto &p : ACmd->Params)
            parts << p->ParamName() + QLatin1Char('=') + p->Value().toString();
        return parts.join(QLatin1Char(';'));
    }
    /** The change events' values of one parameter, in order. */
    QStringList Written(const QString &AParam) const
    {
        // Each log entry holds every parameter, so a change event adds one value here even when
        // another parameter was the one written. The equals sign in the match keeps Value from
        // also matching ValueMode=1. A value with a semicolon in it would be cut short.
        QStringList r;
        QString last;
        for (const QString &s : Log)
            for (const QString &part : s.split(QLatin1Char(';')))
                if (part.startsWith(AParam + QLatin1Char('=')))
                    r << part.mid(AParam.size() + 1);
        return r;
    }
    void ResetCounts()
    {
        Befores = Changes = 0;
        Log.clear();
        BeforeLog.clear();
    }
    static void Click(QWidget *W, QPoint At = QPoint())
    {
        // QPoint() stands for the middle of the widget. isNull is also true for an explicit (0,
        // 0), so the top left pixel cannot be asked for.
        QTest::mouseClick(W, Qt::LeftButton, Qt::NoModifier, At.isNull() ? W->rect().center() : At);
    }
    // Clicks 6 pixels from the left edge at half height, where the indicator sits. The middle of a
    // wide check box or radio button can lie beyond its caption, and Qt ignores a click there.
    static void ClickCheck(QAbstractButton *B) { QTest::mouseClick(B, Qt::LeftButton, Qt::NoModifier, QPoint(6, B->height() / 2)); }
    static void TypeInto(QAbstractSpinBox *S, const QString &AText)
    {
        S->setFocus();
        // Selects the old text first, so typing replaces it rather than adding to it.
        QTest::keyClick(S, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(S, AText);
    }

    TEnglishMessageTexts English;
    std::unique_ptr<QWidget> Frame;
    int Befores = 0, Changes = 0;
    QStringList Log, BeforeLog;
};

} // namespace

TEST_F(ParamFramesTest, EveryCommandButTerminateHasAFrameAndLoadingWritesAndFiresNothing)
{
    auto *box = Box(QStringLiteral("B"));
    auto *memo = new TMemoBox(Page.get(), QStringLiteral("M"));
    auto *stack = new TTaggedStack(Page.get(), QStringLiteral("K"), 3);
    EXPECT_TRUE(GetInteractiveCommandFrameClass(QStringLiteral("Terminate")).IsNull());
    // Some cases store what the controls cannot show as it is: Value 5 has no radio button,
    // SelecedIndex 7 lies past the three panels, and the colour needs more than 32 bits. A frame
    // that corrected such a value while loading would change the snapshot.
    struct Case
    {
        const char *Name;
        QVariantMap Values;
        TZorvComponent *Target;
    } cases[] = {
        {"Set Text", {{"ToValue", 2.5}}, box},
        {"Set Text", {{"ToValue", "two\nlines"}}, memo},
        {"Set Color", {{"ToValue", qlonglong(0x1FF00FF00)}}, box},
        {"Set Text Color", {}, box},
        {"Change Visibility", {{"Value", 5}, {"AniInterpolation", 0}}, box},
        {"Popup State Change", {{"Value", 1}}, box},
        {"Hover", {}, box},
        {"Scroll Position", {{"ScrollTo", 2}}, box},
        {"Switch Stack Panel", {{"SelecedIndex", 7}}, stack},
        {"Move", {{"MoveMode", 1}, {"ToX", "-2.5"}, {"ToY", "40"}}, box},
        {"Move", {{"MoveMode", 3}, {"MovePlaceVert", 2}}, box},
        {"Resize", {{"ValueMode", 0}, {"ResizeType", 1}, {"ToWidth", 30.0}, {"ToHeight", -10.0}}, box},
        {"Resize", {{"ValueMode", 1}, {"ToWidth", 30.0}}, box},
        {"Scale", {{"ToScaleX", 1.5}, {"ScaleDirection", 9}}, box},
        {"Rotate", {{"RotateDirection", 1}, {"ToAngle", 45.0}, {"CenterMode", 1}}, box},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        auto cmd = MakeCommand(QString::fromLatin1(c.Name), c.Values);
        const QString before = Snapshot(cmd.get());
        ResetCounts();
        Bind<QWidget>(cmd.get(), c.Target);
        // Compares the text of all parameters before and after binding, which would reveal a write
        // that no event reported.
        EXPECT_EQ(Snapshot(cmd.get()), before);
        EXPECT_EQ(Befores + Changes, 0);
        const QString file = QStringLiteral("param-frame-%1.png").arg(QString::fromLatin1(c.Name).remove(QLatin1Char(' ')));
        zvtest::SaveShot(Frame->grab(), file);
    }
}

TEST_F(ParamFramesTest, TextFrameShowsAMemoForManyLinesAndWritesEveryKeystroke)
{
    auto *memo = new TMemoBox(Page.get(), QStringLiteral("M"));
    struct Case
    {
        TZorvComponent *Target;
        int Height;
        bool Memo;
    } cases[] = {{memo, 70, true}, {Box(QStringLiteral("B")), 22, false}};
    // The command is the same for both targets, so the target alone decides the layout: 70 pixels
    // high with Memo1, or 22 with Edit1.
    for (const Case &c : cases) {
        auto cmd = MakeCommand(QStringLiteral("Set Text"), {{"ToValue", "x"}});
        ResetCounts();
        auto *f = Bind<TFrame_CmdText>(cmd.get(), c.Target);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->Lay_Text->height(), c.Height);
        EXPECT_EQ(f->Memo1->isVisible(), c.Memo);
        EXPECT_EQ(f->Edit1->isVisible(), !c.Memo);
        QWidget *editor = c.Memo ? static_cast<QWidget *>(f->Memo1) : f->Edit1;
        // The box fills its row beside the title, and follows the panel's width.
        for (const int width : {320, 420}) {
            f->resize(width, f->height());
            QCoreApplication::processEvents();
            EXPECT_EQ(editor->geometry(), QRect(ParamTitleWidth, 0, f->Lay_Text->width() - ParamTitleWidth, c.Height))
                << width;
            EXPECT_GT(editor->width(), width / 2) << width;
        }
        editor->setFocus();
        // The caret has to stand behind the x. In a memo plain End stops at the end of the line,
        // so Ctrl+End is used there.
        QTest::keyClick(editor, Qt::Key_End, c.Memo ? Qt::ControlModifier : Qt::NoModifier);
        QTest::keyClicks(editor, QStringLiteral("abc"));
        // Three keys give three events, and the value grows by one letter each time, so nothing is
        // held back until the editor loses focus.
        EXPECT_EQ(Changes, 3);
        EXPECT_EQ(Written(QStringLiteral("ToValue")), QStringList({"xa", "xab", "xabc"}));
    }
}

TEST_F(ParamFramesTest, RadioFramesShowStoredChoicesAndWriteTheClickedOneOnce)
{
    auto cmd = MakeCommand(QStringLiteral("Change Visibility"), {{"Value", 5}});
    auto *f = Bind<TFrame_CmdVisibility>(cmd.get(), Box(QStringLiteral("B")));
    ASSERT_TRUE(f);
    // The stored 5 matches none of the three buttons, so the frame starts with no choice rather
    // than a made-up one.
    EXPECT_FALSE(f->Rad_Show()->IsChecked() || f->Rad_Hide()->IsChecked() || f->Rad_Toggle()->IsChecked());
    ClickCheck(f->Rad_Hide());
    EXPECT_EQ(cmd->GetValue(QStringLiteral("Value")).toInt(), 1);
    // The event before the change sees 5 and the one after it sees 1, so a host can still record
    // the old state.
    ASSERT_EQ(Befores, 1);
    ASSERT_EQ(Changes, 1);
    EXPECT_TRUE(BeforeLog[0].contains(QStringLiteral("Value=5"))) << "announced before the value is stored";
    EXPECT_TRUE(Log[0].contains(QStringLiteral("Value=1")));
    // The same choice again changes nothing and announces nothing.
    ClickCheck(f->Rad_Hide());
    EXPECT_EQ(Befores + Changes, 2);
    // The visibility frame's animation has no auto reverse: 49 high.
    ASSERT_TRUE(f->Manager()->AnimateFrame());
    EXPECT_EQ(f->Manager()->AnimateFrame()->height(), 49);
    EXPECT_TRUE(f->Manager()->AnimateFrame()->Lay_AutoRevers->isHidden());

    auto popup = MakeCommand(QStringLiteral("Popup State Change"), {{"Value", 0}});
    // This frees the visibility frame, so f must not be used from here on.
    auto *p = Bind<TFrame_CmdPopup>(popup.get(), Box(QStringLiteral("C")));
    EXPECT_TRUE(p->Rad_Popup()->IsChecked());
    EXPECT_FALSE(p->Manager()->AnimateFrame());
    ClickCheck(p->Rad_Toggle());
    EXPECT_EQ(popup->GetValue(QStringLiteral("Value")).toInt(), 2);
}

TEST_F(ParamFramesTest, StackSwitchListsThePanelsAndRefusesOtherTargets)
{
    auto *stack = new TTaggedStack(Page.get(), QStringLiteral("K"), 3);
    auto target = std::make_shared<TInteractiveTarget>();
    // When a target node is given, the frame reads the panels from it, so the node needs its
    // component before Bind.
    target->SetTargetCom(stack);
    auto cmd = MakeCommand(QStringLiteral("Switch Stack Panel"), {{"SelecedIndex", 3}});
    auto *f = Bind<TFrame_StackPanelSwitch>(cmd.get(), stack, target.get());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Cmb_TargetCom->count(), 3);
    EXPECT_EQ(f->Cmb_TargetCom->itemText(1), QStringLiteral("Two"));
    // Index 3 is one past the last of the three panels (0 to 2), so nothing is selected.
    EXPECT_EQ(f->Cmb_TargetCom->currentIndex(), -1);
    f->Cmb_TargetCom->setFocus();
    // The first Down goes from no selection to panel 0, the second to panel 1.
    QTest::keyClick(f->Cmb_TargetCom, Qt::Key_Down);
    QTest::keyClick(f->Cmb_TargetCom, Qt::Key_Down);
    EXPECT_EQ(cmd->GetValue(QStringLiteral("SelecedIndex")).toInt(), 1);

    // A content panel lists its items' aliases.
    auto *content = new TAliasContent(Page.get(), QStringLiteral("C"));
    for (const char *alias : {"first", "second"}) {
        TTestBox *b = Box(QString::fromLatin1(alias));
        b->SetAlias(QString::fromLatin1(alias));
        content->Items << b;
    }
    target->SetTargetCom(content);
    auto cmd2 = MakeCommand(QStringLiteral("Switch Stack Panel"), {{"SelecedIndex", 1}});
    auto *g = Bind<TFrame_StackPanelSwitch>(cmd2.get(), content, target.get());
    EXPECT_EQ(g->Cmb_TargetCom->itemText(0), QStringLiteral("first"));
    EXPECT_EQ(g->Cmb_TargetCom->currentIndex(), 1);

    // Any other target raises, and the command stays as it was.
    target->SetTargetCom(Box(QStringLiteral("B")));
    // The frame stands alone, without Bind, because the exception from SetCommandValue is what is
    // tested. cmd2 still has content as its TargetCom, so it is the node's component that gets
    // refused.
    TFrame_StackPanelSwitch other;
    try {
        other.SetCommandValue(target.get(), cmd2.get());
        ADD_FAILURE() << "no error";
    } catch (const EZvException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("A TZorvStackPanel or TZorvContentPanel excepted."));
    }
    EXPECT_EQ(cmd2->GetValue(QStringLiteral("SelecedIndex")).toInt(), 1);
}

TEST_F(ParamFramesTest, ScrollFrameSelectsTheStoredPositionAndHasNoDelay)
{
    auto cmd = MakeCommand(QStringLiteral("Scroll Position"), {{"ScrollTo", 1}});
    auto *f = Bind<TFrame_CmdScroll>(cmd.get(), Box(QStringLiteral("B")));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Cmb_ScrollTo->count(), 3);
    EXPECT_EQ(f->Cmb_ScrollTo->currentIndex(), 1);
    EXPECT_FALSE(f->Manager()->DelayFrame());
    f->Cmb_ScrollTo->setFocus();
    QTest::keyClick(f->Cmb_ScrollTo, Qt::Key_Down);
    EXPECT_EQ(cmd->GetValue(QStringLiteral("ScrollTo")).toInt(), 2);
}

TEST_F(ParamFramesTest, AnimationAndDelayFramesWriteTheirParametersAndFollowTheInterpolation)
{
    // With AniInterpolation 0 the duration and auto reverse start out disabled, yet the stored 300
    // is still shown.
    auto cmd = MakeCommand(QStringLiteral("Move"), {{"AniInterpolation", 0}, {"AniDuration", 300.0}});
    auto *f = Bind<TFrame_CmdMove>(cmd.get(), Box(QStringLiteral("B")));
    TAniFrameControl *ani = f->Manager()->AnimateFrame();
    TDelayFrameControl *delay = f->Manager()->DelayFrame();
    ASSERT_TRUE(ani && delay);
    EXPECT_EQ(ani->height(), 77);
    EXPECT_EQ(delay->height(), 38);
    EXPECT_EQ(f->Lay_Ani->height(), 77);
    EXPECT_TRUE(ani->Lay_loop->isHidden() && ani->Lay_Close->isHidden() && ani->Lay_out->isHidden());
    EXPECT_FALSE(ani->Spn_AniDuration->isEnabled());
    EXPECT_FALSE(ani->Chk_AutoReverse->isEnabled());
    EXPECT_EQ(ani->Duration(), 300);

    ani->Cmb_Ani->setFocus();
    QTest::keyClick(ani->Cmb_Ani, Qt::Key_Down);
    EXPECT_EQ(cmd->GetValue(QStringLiteral("AniInterpolation")).toInt(), 1);
    // The type is checked as well, because toInt would also accept a signed value or text.
    EXPECT_EQ(cmd->GetValue(QStringLiteral("AniInterpolation")).typeId(), QMetaType::UInt);
    EXPECT_TRUE(ani->Spn_AniDuration->isEnabled());
    EXPECT_TRUE(ani->Chk_AutoReverse->isEnabled());
    ClickCheck(ani->Chk_AutoReverse);
    EXPECT_TRUE(cmd->GetValue(QStringLiteral("AniAutoReverse")).toBool());
    // One step is 100, so 300 becomes 400.
    QTest::keyClick(ani->Spn_AniDuration, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(cmd->GetValue(QStringLiteral("AniDuration")).toDouble(), 400);
    TypeInto(delay->Spn_delay, QStringLiteral("250"));
    EXPECT_DOUBLE_EQ(cmd->GetValue(QStringLiteral("Delay")).toDouble(), 250);
    EXPECT_EQ(Befores, Changes);

    // Hidden, the frame keeps what is changed but tells the host nothing.
    const int changes = Changes;
    f->hide();
    cmd->SetValue(QStringLiteral("Delay"), 100.0);
    EXPECT_EQ(Changes, changes);
    // Bound again elsewhere, the first command has no listener left.
    auto second = MakeCommand(QStringLiteral("Move"));
    f->Manager()->SetCommandValue(second.get());
    EXPECT_FALSE(cmd->OnValueChange);
    EXPECT_FALSE(cmd->OnValueChangeBefore);
    EXPECT_TRUE(second->OnValueChange);
    // The second command is still alive here, so its listener can be checked after the frame is
    // gone.
    Frame.reset();
    EXPECT_FALSE(second->OnValueChange) << "a freed frame leaves no listener behind";
}

TEST_F(ParamFramesTest, MoveFrameShowsItsModeAndWritesTheBoxesAsText)
{
    auto cmd = MakeCommand(QStringLiteral("Move"), {{"MoveMode", 2}, {"MovePlaceHori", 0}});
    auto *f = Bind<TFrame_CmdMove>(cmd.get(), Box(QStringLiteral("B")));
    // Mode 2 places the box by a horizontal choice, so that row shows and the vertical one and the
    // number boxes do not. MovePlaceHori 0 is the left button and 1 the right.
    EXPECT_EQ(f->Cmb_MoveMode->currentIndex(), 2);
    EXPECT_TRUE(f->Lay_Direction_Hori->isVisible());
    EXPECT_FALSE(f->Lay_Direction_vert->isVisible());
    EXPECT_FALSE(f->Lay_Move->isVisible());
    EXPECT_TRUE(f->Rad_Left->IsChecked());
    EXPECT_EQ(f->Lay_Content->height(), 40);
    EXPECT_LE(f->Lay_direction->geometry().bottom() + 1, 40) << "the choice stays inside its row";
    ClickCheck(f->Rad_Right);
    EXPECT_EQ(cmd->GetValue(QStringLiteral("MovePlaceHori")).toInt(), 1);
    EXPECT_EQ(Changes, 1);

    auto by = MakeCommand(QStringLiteral("Move"), {{"MoveMode", 0}, {"ByX", "200"}, {"ByY", "-30"}});
    ResetCounts();
    auto *g = Bind<TFrame_CmdMove>(by.get(), Box(QStringLiteral("C")));
    EXPECT_EQ(g->Spn_X->value(), 200);
    EXPECT_EQ(g->Spn_Y->value(), -30);
    EXPECT_EQ(g->Lay_Content->height(), 68);
    EXPECT_LE(g->Lay_Move->geometry().bottom() + 1, 68);
    EXPECT_EQ(Changes, 0);
    // Kept to show that in mode 0 the X box writes ByX and leaves ToX alone, although one box
    // serves both.
    const QVariant toX = by->GetValue(QStringLiteral("ToX"));
    TypeInto(g->Spn_X, QStringLiteral("150"));
    EXPECT_EQ(by->GetValue(QStringLiteral("ByX")), QVariant(QStringLiteral("150")));
    EXPECT_EQ(by->GetValue(QStringLiteral("ToX")), toX);
    // Switching to "To" writes the mode only; the boxes keep their numbers.
    g->Cmb_MoveMode->setFocus();
    QTest::keyClick(g->Cmb_MoveMode, Qt::Key_Down);
    EXPECT_EQ(by->GetValue(QStringLiteral("MoveMode")).toInt(), 1);
    EXPECT_EQ(g->Spn_X->value(), 150);
}

TEST_F(ParamFramesTest, AChoiceMadeInAFrameIsPlayedAtTheNextRun)
{
    // The run time keeps the command's numbers between runs; the frame's write must reach the next one.
    TTestBox *source = Box(QStringLiteral("S"));
    TTestBox *target = Box(QStringLiteral("T"));
    TInteractiveTarget *t = AddTarget(Behaviour(source), target, emSequence);
    // Mode 0 moves by ByX, so the first run takes X from Box's default 10 to 15. In mode 1 the
    // second run goes to ToX, 40. Had the old mode been kept, it would end at 20.
    TInteractiveCommand *cmd = AddCommand(
        t, QStringLiteral("Move"), {{"MoveMode", 0}, {"ByX", 5}, {"ToX", 40}, {"ToY", 20}, {"AniInterpolation", 0}});
    Fire(source);
    // What the manager defers runs only as the clock moves; with interpolation 0, 20 ms are enough
    // to finish.
    Clock->Advance(20);
    ASSERT_FLOAT_EQ(target->X(), 15);
    auto *f = Bind<TFrame_CmdMove>(cmd, target, t);
    f->Cmb_MoveMode->setFocus();
    QTest::keyClick(f->Cmb_MoveMode, Qt::Key_Down);
    ASSERT_EQ(cmd->GetValue(QStringLiteral("MoveMode")).toInt(), 1);
    Fire(source);
    Clock->Advance(20);
    EXPECT_FLOAT_EQ(target->X(), 40);
    EXPECT_FALSE(Manager->IsRunning());
}

TEST_F(ParamFramesTest, ResizeFrameAnchorsNegatesStoredShrinksAndResetsOnModeChange)
{
    TTestBox *box = Box(QStringLiteral("B"), QRectF(0, 0, 120, 45));
    auto cmd = MakeCommand(QStringLiteral("Resize"), {{"ResizeDirection", 6}});
    auto *f = Bind<TFrame_CmdResize>(cmd.get(), box);
    // The test pins the stored numbers: 6 is the right point, 0 the top left and 4 the centre.
    EXPECT_EQ(f->FPointPanel->SelPointType(), ptRight);
    Click(f->FPointPanel->Button(ptTopLeft));
    EXPECT_EQ(cmd->GetValue(QStringLiteral("ResizeDirection")).toInt(), 0);
    Click(f->FPointPanel->Button(ptCenter));
    EXPECT_EQ(cmd->GetValue(QStringLiteral("ResizeDirection")).toInt(), 4);

    // With ResizeType 1 the stored sizes are shrinks and appear negative: 30 shows as -30, while
    // -10 is negative already and stays. This concerns the display alone, since loading writes
    // nothing.
    auto shrink = MakeCommand(QStringLiteral("Resize"),
                              {{"ValueMode", 0}, {"ResizeType", 1}, {"ToWidth", 30.0}, {"ToHeight", -10.0}});
    ResetCounts();
    auto *g = Bind<TFrame_CmdResize>(shrink.get(), box);
    EXPECT_EQ(g->Spn_W->value(), -30);
    EXPECT_EQ(g->Spn_H->value(), -10);
    EXPECT_EQ(Changes, 0);
    // The old numbers have no meaning in the new mode, so width and height are replaced by the
    // box's own 120 and 45.
    ClickCheck(g->Chk_ValueMode);
    EXPECT_EQ(shrink->GetValue(QStringLiteral("ValueMode")).toInt(), 1);
    EXPECT_EQ(shrink->GetValue(QStringLiteral("ToWidth")).toDouble(), 120);
    EXPECT_EQ(shrink->GetValue(QStringLiteral("ToHeight")).toDouble(), 45);
    EXPECT_EQ(shrink->GetValue(QStringLiteral("ResizeType")).toInt(), 1) << "never written";
    // The first change event already carries mode 1, so a host that reacts to the sizes written
    // after it reads them in the new mode.
    EXPECT_EQ(Written(QStringLiteral("ValueMode")).first(), QStringLiteral("1")) << "the mode comes first";
}

TEST_F(ParamFramesTest, ScaleFrameBindsBothBoxesAndStepsByTensBelowTwoHundred)
{
    auto cmd = MakeCommand(QStringLiteral("Scale"), {{"ToScaleX", 1.5}, {"ScaleDirection", 9}});
    auto *f = Bind<TFrame_CmdScale>(cmd.get(), Box(QStringLiteral("B")));
    // The command stores a factor and the box shows percent, so 1.5 becomes 150.
    EXPECT_EQ(f->Spn_ScaleX->value(), 150);
    EXPECT_EQ(f->FPointPanel->SelPointType(), ptCenter);
    ClickCheck(f->Chk_Bind);
    ASSERT_TRUE(f->Chk_Bind->isChecked());
    EXPECT_EQ(f->Spn_ScaleY->value(), 150);
    ResetCounts();
    f->Spn_ScaleX->setFocus();
    f->Spn_ScaleX->selectAll();
    // Gives the key press below a known start. The reset that follows drops this write from the
    // counts.
    f->Spn_ScaleX->SetValue(110);
    ResetCounts();
    QTest::keyClick(f->Spn_ScaleX, Qt::Key_Up); // 110 -> 120
    EXPECT_EQ(f->Spn_ScaleY->value(), 120);
    EXPECT_DOUBLE_EQ(cmd->GetValue(QStringLiteral("ToScaleX")).toDouble(), 1.2);
    EXPECT_DOUBLE_EQ(cmd->GetValue(QStringLiteral("ToScaleY")).toDouble(), 1.2);
    EXPECT_EQ(Changes, 2) << "1.2 is written twice, once per parameter";

    // Steps: 190 -> 200 -> 300 -> 200 -> 190.
    ClickCheck(f->Chk_Bind);
    // Going up, 190 gains 10 but 200 gains 100. Going down, 300 loses 100 but 200 loses only 10,
    // so at 200 the step depends on the direction.
    f->Spn_ScaleX->SetValue(190);
    f->Spn_ScaleX->setSingleStep(10);
    QList<double> seen;
    for (Qt::Key k : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down}) {
        QTest::keyClick(f->Spn_ScaleX, k);
        seen << f->Spn_ScaleX->value();
    }
    EXPECT_EQ(seen, QList<double>({200, 300, 200, 190}));
    EXPECT_DOUBLE_EQ(cmd->GetValue(QStringLiteral("ToScaleX")).toDouble(), 1.9);
}

TEST_F(ParamFramesTest, RotateFrameShowsDirectionAndCentre)
{
    auto cmd = MakeCommand(QStringLiteral("Rotate"), {{"RotateDirection", 1}, {"CenterMode", 1}});
    auto *f = Bind<TFrame_CmdRotate>(cmd.get(), Box(QStringLiteral("B")));
    // Direction 1 is counterclockwise, so the box is unchecked; ticking it stores 0.
    EXPECT_FALSE(f->Chk_Clockwise->isChecked());
    EXPECT_EQ(f->FPointPanel->SelPointType(), ptTopRight);
    EXPECT_EQ(f->FPointPanel->ButtonsMode(), pbRotate);
    // No angle was given above, so this is the default. One Up adds 5 and makes it 95.
    EXPECT_EQ(f->Spn_Angle->value(), 90);
    ClickCheck(f->Chk_Clockwise);
    EXPECT_EQ(cmd->GetValue(QStringLiteral("RotateDirection")).toInt(), 0);
    Click(f->FPointPanel->Button(ptBottom));
    EXPECT_EQ(cmd->GetValue(QStringLiteral("CenterMode")).toInt(), 8);
    QTest::keyClick(f->Spn_Angle, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(cmd->GetValue(QStringLiteral("ToAngle")).toDouble(), 95);
}

TEST_F(ParamFramesTest, PointPanelKeepsItselfSquareAndPointsArrowsAwayFromTheSelection)
{
    QWidget host;
    auto *panel = new TPointPanel(&host);
    host.resize(200, 200);
    host.show();
    panel->resize(70, 50);
    // The panel turns 70 by 50 into a square of three 16 pixel cells each way. The buttons are 17
    // pixels wide and high, so neighbours overlap by one pixel.
    EXPECT_EQ(panel->size(), QSize(48, 48));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(panel->Button(TPointType(i))->geometry(), QRect((i % 3) * 16, (i / 3) * 16, 17, 17)) << i;

    panel->SetSelPointType(ptTopLeft);
    // Listed by TPointType value, three to a row. With the top left point selected, only its
    // direct neighbours get arrows, each pointing away from it: right, down and down right.
    const TPointArrowDir all[9] = {adNone, adRight, adNone, adDown, adDownRight, adNone, adNone, adNone, adNone};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(panel->Button(TPointType(i))->ArrowDirection(), all[i]) << i;
    // In the corner layout ptTop is hidden, and the arrows sit on the next corners to the right
    // and below.
    panel->SetButtonsLayoutMode(plCorner);
    EXPECT_EQ(panel->Button(ptTopRight)->ArrowDirection(), adRight);
    EXPECT_EQ(panel->Button(ptBottomLeft)->ArrowDirection(), adDown);
    EXPECT_FALSE(panel->Button(ptTop)->isVisibleTo(panel));
    // A hidden point cannot be selected: the call throws and the former selection stays.
    EXPECT_THROW(panel->SetSelPointType(ptTop), EZvException);
    EXPECT_EQ(panel->SelPointType(), ptTopLeft);
    panel->SetButtonsLayoutMode(plAll);
    panel->SetButtonsMode(pbRotate);
    EXPECT_EQ(panel->Button(ptTop)->ArrowDirection(), adNone);
    panel->SetButtonsMode(pbArrow);

    int changes = 0;
    // Set after the selections made above, so only what follows is counted.
    panel->OnChange = [&](QObject *s) {
        EXPECT_EQ(s, panel);
        ++changes;
    };
    host.show();
    // A widget can have keyboard focus only in the active window, and hasFocus is checked below.
    QApplication::setActiveWindow(&host);
    QTest::mouseClick(panel->Button(ptTopLeft), Qt::LeftButton);
    EXPECT_EQ(changes, 0) << "the selected point again is no change";
    EXPECT_TRUE(panel->hasFocus());
    QTest::mouseClick(panel->Button(ptBottomRight), Qt::LeftButton);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(panel->SelPointType(), ptBottomRight);
    panel->SetSelPointType(ptCenter);
    panel->resize(96, 96);
    zvtest::SaveShot(panel->grab(), QStringLiteral("point-panel.png"));
}

#include "ParamFramesTest.moc"

namespace {

/** Where a child reaches past its parent, or a radio button is narrower than its caption
 *  needs though the row had room for every caption. */
QStringList OutsideOrCut(QWidget *ARow, int ARoom)
{
    QStringList faults;
    int needed = 0;
    const QList<QRadioButton *> buttons = ARow->findChildren<QRadioButton *>();
    for (QRadioButton *b : buttons)
        needed += b->sizeHint().width();
    // A widget's geometry is in its parent's coordinates, so each child is compared with its
    // direct parent and not with ARow. Children hidden within the row are left out.
    for (QWidget *c : ARow->findChildren<QWidget *>())
        if (c->isVisibleTo(ARow) && !c->parentWidget()->rect().contains(c->geometry()))
            faults << QStringLiteral("%1 outside its parent").arg(c->metaObject()->className());
    // If the captions together need more than ARoom, something has to shrink, so a narrow button
    // is no fault then; reaching outside the parent still is.
    if (needed <= ARoom)
        for (QRadioButton *b : buttons)
            if (b->width() < b->sizeHint().width())
                faults << b->text() + QStringLiteral(" cut");
    return faults;
}

TEST_F(ParamFramesTest, TheThreeChoicesFitTheRowAtEveryWidthAndScale)
{
    TScopedLanguage chinese(QStringLiteral("Chinese"));
    // Without the Chinese texts the widths measured would belong to other captions, so the test
    // ends here.
    ASSERT_TRUE(chinese.Loaded);
    auto cmd = MakeCommand(QStringLiteral("Change Visibility"), {{"Value", 2}});
    auto *f = Bind<TFrame_CmdVisibility>(cmd.get(), Box(QStringLiteral("B")));
    ASSERT_TRUE(f);
    for (int width : {200, 236, 260, 400}) {
        SCOPED_TRACE(width);
        f->resize(width, f->height());
        QCoreApplication::processEvents();
        EXPECT_EQ(OutsideOrCut(f->Lay_Content, f->Lay_Content->width() - ParamTitleWidth), QStringList());
        EXPECT_LE(f->Rad_Toggle()->geometry().right(), f->Lay_Content->width() - 1);
        for (qreal scale : {1.0, 2.0}) {
            // At scale 2 the image has twice the pixels each way, and the device pixel ratio keeps
            // the drawing in the widget's own coordinates, so both shots show the same layout. A
            // new QImage is uninitialised, so it is filled before drawing.
            QImage shot(f->size() * scale, QImage::Format_ARGB32);
            shot.setDevicePixelRatio(scale);
            shot.fill(Qt::white);
            f->render(&shot);
            zvtest::SaveShot(shot, QStringLiteral("three-way-%1-%2x.png").arg(width).arg(scale));
        }
    }
}

} // namespace
