// The command players, command by command: (parameters, start) -> (end, recovery values).

#include "InteractionTestSupport.h"

#include "ScopedMessageTexts.h"

#include <controls/UPromptWindows.h>
#include <document/UZorvInteractiveCommandFactory.h>
#include <controls/USysUtilsUi.h>
#include <components/UZorvPopupPanel.h>
#include <foundation/HalvikError.h>
#include <interactions/UZorvInteractiveAni.h>

#include <QPointer>

using namespace itest;

namespace {

/** What one parse handed back. */
struct TParsed
{
    // Filled by aggregate initialisation in Parse, so the order of these members is the order of
    // the values there: path, start, stop, start-from-current, duration.
    struct TAni
    {
        QString Path;
        float From, To;
        bool FromCurrent;
        double Seconds;
    };
    // In the order the player made them. The tests count on it: for a move, index 0 is the X plan
    // and index 1 the Y plan.
    QList<TAni> Anis;
    // True does not mean there are plans: an animated "Set Text" reports animation work with Anis
    // empty.
    bool Animated = false;
    // These note whether the player set its callbacks. The callbacks themselves stay in Parser,
    // and a test that wants to run one calls it there.
    bool HasDirect = false, HasBegin = false, HasEnd = false;
};

// Keeps the player and the plans of the last parse, so that a test can look at what was built
// before Apply plays it. There is one of each: a new Parse replaces the player and its callbacks,
// so a forward run must be applied before its recovery is parsed.
class CommandParserTest : public InteractionFixture
{
protected:
    // Owned here and not by Parse, because the callbacks are run after Parse has returned.
    std::unique_ptr<TZorvInteractiveCmdParser> Parser;
    TZvAniPlans Anis;

    // The plans point to their target and the player to its command and target, so both go before
    // the base class takes down its own state.
    void TearDown() override
    {
        Anis.clear();
        Parser.reset();
        InteractionFixture::TearDown();
    }

    /** Parses @p ACmd for @p ATarget with the registered player of the command. */
    TParsed Parse(TInteractiveCommand *ACmd, TZorvComponent *ATarget, bool IsRecovery = false)
    {
        // Emptied first, so that the plans copied below come from this parse alone.
        Anis.clear();
        // EXPECT and not ASSERT, since a fatal assertion of gtest needs a function that returns
        // void and this one returns a value.
        const TInteractiveCmdParserClass cls = GetInteractiveCommandParserClass(ACmd->CmdName);
        EXPECT_TRUE(bool(cls.Create)) << qPrintable(ACmd->CmdName);
        Parser = cls.Create();
        Parser->Command = ACmd;
        Parser->TargetCom = ATarget;
        // Must be set before ParseCommand, which then goes by the recovery values the forward
        // parse stored in the command instead of by its parameters.
        Parser->SetIsDoRecovery(IsRecovery);
        // Some players already change the target here: "Rotate" sets the normalised start angle,
        // "Scroll Position" scrolls, and showing a hidden box sets its opacity to 0. An error
        // raised here passes through Parse to the test.
        Parser->ParseCommand(Anis);
        TParsed r;
        r.Animated = Parser->IsNeedAniWork();
        r.HasDirect = bool(Parser->DirectProc);
        r.HasBegin = bool(Parser->AniBeginProc);
        r.HasEnd = bool(Parser->AniEndProc);
        for (const TZvAniPlan &a : std::as_const(Anis)) {
            // A plan for another component would make Apply write to the wrong object without a
            // trace in TParsed, which has no target.
            EXPECT_EQ(a.Target, ATarget);
            r.Anis.append({a.PropertyName(), a.StartFloat, a.StopFloat, a.StartFromCurrent, a.DurationSec});
        }
        return r;
    }
    /** Plays what the parse gave to its end at once: the animations' stop values, or the direct change. */
    void Apply()
    {
        // The same question that filled TParsed::Animated decides which way is played. If the
        // command is animated, DirectProc is not run even if it is set.
        if (Parser->IsNeedAniWork()) {
            if (Parser->AniBeginProc)
                Parser->AniBeginProc();
            // Writes the stop values alone, between the begin and the end callback as in a real
            // run. Start values and durations have no effect here, so tests check those on the
            // TParsed.
            for (const TZvAniPlan &a : std::as_const(Anis))
                WriteAniProp(a.Target, a.Property, a.StopFloat);
            if (Parser->AniEndProc)
                Parser->AniEndProc();
        } else if (Parser->DirectProc) {
            // With neither animation nor DirectProc, Apply changes nothing.
            Parser->DirectProc();
        }
    }
    // The recovery values as numbers by key. A key that is missing, or text that is no number,
    // reads as 0, so an expected 0 alone does not prove that the value was saved.
    static QMap<QString, double> Recovery(const TInteractiveCommand *ACmd)
    {
        QMap<QString, double> r;
        for (const TKeyValue &kv : ACmd->RecoveryValueArray)
            r.insert(kv.Key, kv.Value.toDouble());
        return r;
    }
};

} // namespace

TEST_F(CommandParserTest, EveryCommandOfTheRegistryHasItsPlayer)
{
    // EXPECT keeps the loop going, so one run names each command without a player.
    for (const TInteractiveCommandMap &m : InteractiveCommandFactory().Items())
        EXPECT_TRUE(bool(m.ParserClass.Create)) << qPrintable(m.Name);
}

TEST_F(CommandParserTest, MoveGoesByToAndPlacesAndItsRecoveryLeadsBack)
{
    // The box starts at (10, 20) and is 100 x 50. Mode 0 adds: 10 + 200 = 210, and the text "-2.5"
    // counts as a number, 10 - 2.5 = 7.5. Mode 1 goes to the point given. Modes 2 and 3 shift by
    // the box's own size along one axis: 10 - 100 = -90 or 10 + 100 = 110 across, 20 - 50 = -30 or
    // 20 + 50 = 70 down.
    const struct
    {
        QVariantMap Params;
        QPointF End;
    } cases[] = {
        {{{"MoveMode", 0}, {"ByX", 200}, {"ByY", 0}}, {210, 20}},
        {{{"MoveMode", 0}, {"ByX", QStringLiteral("-2.5")}, {"ByY", QStringLiteral("7")}}, {7.5, 27}},
        {{{"MoveMode", 1}, {"ToX", 5}, {"ToY", 6}}, {5, 6}},
        {{{"MoveMode", 2}, {"MovePlaceHori", 0}}, {-90, 20}},
        {{{"MoveMode", 2}, {"MovePlaceHori", 1}}, {110, 20}},
        {{{"MoveMode", 3}, {"MovePlaceVert", 2}}, {10, -30}},
        {{{"MoveMode", 3}, {"MovePlaceVert", 3}}, {10, 70}},
    };
    for (const auto &c : cases) {
        // A new box for each case, deleted at its end, so that each starts from (10, 20).
        TTestBox *box = Box(QStringLiteral("B"), QRectF(10, 20, 100, 50));
        auto cmd = MakeCommand(QStringLiteral("Move"), c.Params);
        TParsed p = Parse(cmd.get(), box);
        ASSERT_TRUE(p.Animated);
        // An axis that stays where it is gets its plan too: the first case ends at Y = 20, where
        // it began, and still has two. The check is fatal because the lines below index both.
        ASSERT_EQ(p.Anis.size(), 2);
        EXPECT_EQ(p.Anis[0].Path, "Position.X");
        EXPECT_EQ(p.Anis[1].Path, "Position.Y");
        EXPECT_TRUE(p.Anis[0].FromCurrent);
        // No case gives a duration, so this is the one the command comes with.
        EXPECT_DOUBLE_EQ(p.Anis[0].Seconds, 0.2);
        EXPECT_FLOAT_EQ(p.Anis[0].To, c.End.x());
        EXPECT_FLOAT_EQ(p.Anis[1].To, c.End.y());
        // Recovery is the same move with its ends swapped. The first case runs from (10, 20) to
        // (210, 20) and so stores From (210, 20) and To (10, 20).
        const auto rec = Recovery(cmd.get());
        EXPECT_DOUBLE_EQ(rec["FromX"], c.End.x());
        EXPECT_DOUBLE_EQ(rec["FromY"], c.End.y());
        EXPECT_DOUBLE_EQ(rec["ToX"], 10);
        EXPECT_DOUBLE_EQ(rec["ToY"], 20);
        Apply();
        EXPECT_EQ(box->pos(), c.End);
        // The reverse run reads the recovery values and leaves them as they are.
        p = Parse(cmd.get(), box, true);
        // The stop is now the old position, whatever mode the forward run used.
        EXPECT_FLOAT_EQ(p.Anis[0].To, 10);
        EXPECT_FLOAT_EQ(p.Anis[1].To, 20);
        Apply();
        EXPECT_EQ(box->pos(), QPointF(10, 20));
        // Had the reverse parse saved its own start, this would be 210 in the first case, and a
        // second reverse run would lead to the wrong end.
        EXPECT_DOUBLE_EQ(Recovery(cmd.get())["ToX"], 10);
        delete box;
    }
}

TEST_F(CommandParserTest, MoveWithoutAnimationChangesThePositionDirectly)
{
    // Without a rectangle the box stands at (10, 20), which the check after the parse relies on.
    TTestBox *box = Box(QStringLiteral("B"));
    auto cmd = MakeCommand(QStringLiteral("Move"), {{"AniInterpolation", 0}, {"MoveMode", 1}, {"ToX", 1}, {"ToY", 2}});
    TParsed p = Parse(cmd.get(), box);
    EXPECT_FALSE(p.Animated);
    EXPECT_TRUE(p.Anis.isEmpty());
    ASSERT_TRUE(p.HasDirect);
    EXPECT_EQ(box->pos(), QPointF(10, 20)) << "nothing changes while parsing";
    Parser->DirectProc();
    EXPECT_EQ(box->pos(), QPointF(1, 2));
}

TEST_F(CommandParserTest, VisibilityTogglesBothWaysAndShowsDirectly)
{
    TTestBox *box = Box(QStringLiteral("B"));
    // The design opacity, which is apart from the current one: a fade-in must end at 0.8 and not
    // at 1.
    box->SetAlphaValue(0.8f);
    // Shown: fades to 0, then is not shown.
    auto cmd = MakeCommand(QStringLiteral("Change Visibility"), {{"Value", 2}});
    // Value 2 toggles, so the same command hides now and shows further down, depending on the
    // state it finds.
    TParsed p = Parse(cmd.get(), box);
    ASSERT_EQ(p.Anis.size(), 1);
    EXPECT_EQ(p.Anis[0].Path, "Opacity");
    EXPECT_FLOAT_EQ(p.Anis[0].To, 0);
    EXPECT_TRUE(p.Anis[0].FromCurrent);
    // A toggle is undone by toggling once more, so its recovery stores the toggle and not a fixed
    // state.
    EXPECT_EQ(cmd->GetRecoveryValue(QStringLiteral("ToValue")).toInt(), int(vbToggle));
    Apply();
    EXPECT_FALSE(box->IsShow());
    // Hidden: opacity 0 first, made visible and shown, then fades to its design opacity.
    box->SetVisible(false);
    // The parse itself sets the opacity to 0, before the begin callback makes the box visible, so
    // it does not appear at full strength ahead of its fade.
    p = Parse(cmd.get(), box);
    EXPECT_FLOAT_EQ(float(box->opacity()), 0);
    EXPECT_FLOAT_EQ(p.Anis[0].To, 0.8f);
    ASSERT_TRUE(p.HasBegin);
    // Run by hand to see its effect alone. Apply runs it a second time below, so the callback has
    // to bear being repeated.
    Parser->AniBeginProc();
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->IsShow());
    Apply();
    EXPECT_TRUE(box->IsShow());
    EXPECT_FLOAT_EQ(float(box->opacity()), 0.8f);

    // Without animation a show request sets it shown with its design opacity at once.
    box->SetIsShow(false);
    // A value that is neither 0 nor 0.8, so the 0.8 expected below can only come from the command.
    box->setOpacity(0.1);
    auto show = MakeCommand(QStringLiteral("Change Visibility"), {{"Value", 0}, {"AniInterpolation", 0}});
    p = Parse(show.get(), box);
    EXPECT_FALSE(p.Animated);
    Apply();
    EXPECT_TRUE(box->IsShow());
    EXPECT_FLOAT_EQ(float(box->opacity()), 0.8f);
    // Unlike the toggle, a plain show of a hidden box stores the opposite state.
    EXPECT_EQ(show->GetRecoveryValue(QStringLiteral("ToValue")).toInt(), int(vbHide));
}

TEST_F(CommandParserTest, ResizeKeepsItsAnchorAndStopsAtTheMinimumSize)
{
    // The box is 100 x 50 at (0, 0). In mode 0 the size given is added, and the anchor decides how
    // the position makes up for it: 20 x 10 more about the centre moves it by half, to (-10, -5);
    // from the bottom right it moves by the whole 20. 100 - 200 stops at the minimum of 4, which
    // puts the centred box at (100 - 4) / 2 = 48 and (50 - 4) / 2 = 23.
    const struct
    {
        int Direction, Mode;
        QSizeF By, EndSize;
        QPointF EndPos;
        QStringList Animated;
    } cases[] = {
        {rdCenter, 0, {20, 10}, {120, 60}, {-10, -5}, {"Position.X", "Position.Y", "Width", "Height"}},
        {rdTopLeft, 0, {20, 10}, {120, 60}, {0, 0}, {"Width", "Height"}},
        {rdBottomRight, 0, {20, 0}, {120, 50}, {-20, 0}, {"Position.X", "Width"}},
        {rdCenter, 0, {-200, -200}, {4, 4}, {48, 23}, {"Position.X", "Position.Y", "Width", "Height"}},
        {rdCenter, 1, {100, 50}, {100, 50}, {0, 0}, {}},
    };
    for (const auto &c : cases) {
        TTestBox *box = Box(QStringLiteral("B"), QRectF(0, 0, 100, 50));
        // ToWidth and ToHeight carry the amount to add in mode 0 and the final size in mode 1.
        auto cmd = MakeCommand(QStringLiteral("Resize"), {{"ResizeDirection", c.Direction},
                                                          {"ValueMode", c.Mode},
                                                          {"ToWidth", c.By.width()},
                                                          {"ToHeight", c.By.height()}});
        TParsed p = Parse(cmd.get(), box);
        QStringList paths;
        for (const auto &a : p.Anis)
            paths << a.Path;
        // Compares names and order. Values that do not change get no plan here, unlike in a move:
        // with the height left alone the bottom right case has just Position.X and Width, and a
        // resize to the present size has none.
        EXPECT_EQ(paths, c.Animated);
        Apply();
        EXPECT_EQ(QSizeF(box->Width(), box->Height()), c.EndSize);
        if (c.Direction != rdTopLeft)
            EXPECT_EQ(box->pos(), c.EndPos);
        // back to 100 x 50 at (0, 0)
        Parse(cmd.get(), box, true);
        // Brings back the position as well as the size, also where the minimum cut the change
        // short.
        Apply();
        EXPECT_EQ(QSizeF(box->Width(), box->Height()), QSizeF(100, 50));
        EXPECT_EQ(box->pos(), QPointF(0, 0));
        delete box;
    }
}

TEST_F(CommandParserTest, ScaleAboutItsAnchorAndRelativeScalesMultiply)
{
    TTestBox *box = Box(QStringLiteral("B"), QRectF(0, 0, 100, 50));
    // Mode 1 sets the scale itself. Twice 100 x 50 about the centre grows by 100 x 50, half of it
    // to each side, which gives the position (-50, -25).
    auto cmd = MakeCommand(QStringLiteral("Scale"), {{"ScaleDirection", int(smCenter)},
                                                     {"ValueMode", 1},
                                                     {"ToScaleX", 2},
                                                     {"ToScaleY", 2},
                                                     {"AniInterpolation", 0}});
    Parse(cmd.get(), box);
    Apply();
    EXPECT_EQ(box->pos(), QPointF(-50, -25));
    EXPECT_FLOAT_EQ(box->ScaleX(), 2);
    // The recovery also brings the scale back to 1, which the relative runs below start from.
    Parse(cmd.get(), box, true);
    Apply();
    EXPECT_EQ(box->pos(), QPointF(0, 0));
    EXPECT_FLOAT_EQ(box->ScaleY(), 1);

    // No ValueMode is given, so the command's own default holds, which multiplies: 1 * 2 = 2, then
    // 2 * 2 = 4. Setting the scale would give 2 both times.
    auto twice = MakeCommand(QStringLiteral("Scale"),
                             {{"ScaleDirection", int(smTopLeft)}, {"ToScaleX", 2}, {"AniInterpolation", 0}});
    QList<float> seen;
    for (int i = 0; i < 2; ++i) {
        Parse(twice.get(), box);
        Apply();
        seen << box->ScaleX();
    }
    EXPECT_EQ(seen, QList<float>({2, 4}));
}

TEST_F(CommandParserTest, RotateTurnsByDirectionAndModeFromANormalisedStart)
{
    // The start is brought into one turn first: -30.5 becomes 329.5 and 370.5 becomes 10.5. In
    // mode 1 the end may leave that range to keep the direction: clockwise from 350 to 30 ends at
    // 30 + 360 = 390, counter-clockwise from 10 to 350 at 350 - 360 = -10. Mode 0 turns by the
    // angle: 329.5 + 10 = 339.5.
    const struct
    {
        float Current;
        int Direction, Mode;
        double To;
        float Start, End;
    } cases[] = {
        {350, rmClockwise, 1, 30, 350, 390},
        {350, rmCounterClockwise, 1, 30, 350, 30},
        {10, rmCounterClockwise, 1, 350, 10, -10},
        {-30.5f, rmClockwise, 0, 10, 329.5f, 339.5f},
        {370.5f, rmCounterClockwise, 0, 10, 10.5f, 0.5f},
    };
    for (const auto &c : cases) {
        TTestBox *box = Box(QStringLiteral("B"));
        box->SetRotateAngle(c.Current);
        auto cmd = MakeCommand(QStringLiteral("Rotate"),
                               {{"RotateDirection", c.Direction}, {"ValueMode", c.Mode}, {"ToAngle", c.To}});
        TParsed p = Parse(cmd.get(), box);
        // Checked before any Apply, so the parse alone has written the angle.
        EXPECT_FLOAT_EQ(box->RotateAngle(), c.Start) << "set to the start at once";
        ASSERT_EQ(p.Anis.size(), 1);
        EXPECT_EQ(p.Anis[0].Path, "RotateAngle");
        EXPECT_FLOAT_EQ(p.Anis[0].From, c.Start);
        EXPECT_FLOAT_EQ(p.Anis[0].To, c.End);
        // Recovery leads to the normalised start, so a box that stood at -30.5 returns to 329.5,
        // the same direction under another number.
        EXPECT_DOUBLE_EQ(Recovery(cmd.get())["ToAngle"], double(c.Start));
        delete box;
    }
    TTestBox *box = Box(QStringLiteral("B"), QRectF(0, 0, 100, 40));
    // With this centre mode the centre is given in the box's own units and kept as a fraction of
    // its size: 25 / 100 = 0.25. It is set during the parse, so no Apply follows.
    auto custom = MakeCommand(QStringLiteral("Rotate"), {{"CenterMode", 9}, {"RotateCenterX", 25}, {"RotateCenterY", 0}});
    Parse(custom.get(), box);
    EXPECT_EQ(box->RotationCenter(), QPointF(0.25, 0));
}

TEST_F(CommandParserTest, ScrollToTheCentreRoundsHalvesToEven)
{
    // The content is 1000 high, and the centre is half of what does not fit: (1000 - 301) / 2 =
    // 349.5 goes up to 350, but (1000 - 303) / 2 = 348.5 goes down to 348, where rounding halves
    // up would give 349. The bottom is 1000 - 300 = 700.
    const struct
    {
        float Viewport;
        int ScrollTo;
        float End;
    } cases[] = {{301, spCenter, 350}, {303, spCenter, 348}, {300, spBottom, 700}, {300, spTop, 0}};
    for (const auto &c : cases) {
        auto *view = new TTestScroll(Page.get(), QStringLiteral("S"), 1000, c.Viewport);
        // A start that is none of the expected ends, so that both the scroll and its recovery
        // show.
        view->SetVertPosition(20);
        auto cmd = MakeCommand(QStringLiteral("Scroll Position"), {{"ScrollTo", c.ScrollTo}});
        TParsed p = Parse(cmd.get(), view);
        // No plans and no direct callback: for this command nothing is left for Apply to do.
        EXPECT_TRUE(p.Anis.isEmpty());
        EXPECT_FALSE(p.HasDirect);
        EXPECT_FLOAT_EQ(view->GetVertPosition(), c.End) << "scrolled while parsing";
        Parse(cmd.get(), view, true);
        EXPECT_FLOAT_EQ(view->GetVertPosition(), 20);
        delete view;
    }
}

TEST_F(CommandParserTest, StackIndexOutsideItsPanelsShowsTheToastAndChangesNothing)
{
    const TScopedMessageTexts texts{{msgInteractionTargetLayerNotExist, "The target layer does not exist."}};
    QWidget main;
    main.resize(400, 300);
    // The toast is looked for among the children of this window, so it has to be the main form
    // before the command runs.
    SetApplicationMainForm(&main);
    auto *stack = new TTestStack(Page.get(), QStringLiteral("K"), 3);
    // "SelecedIndex" is the spelling the players look up, and names must match exactly. The three
    // panels have the indexes 0 to 2, so 5 lies outside.
    auto cmd = MakeCommand(QStringLiteral("Switch Stack Panel"), {{"SelecedIndex", 5}, {"AniInterpolation", 0}});
    Parse(cmd.get(), stack);
    Parser->DirectProc();
    const QList<TToast *> toasts = main.findChildren<TToast *>();
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0]->Label()->text(), "The target layer does not exist.");
    EXPECT_EQ(stack->GetItemIndex(), 0);
    // Still invalid means that no switch was handed to the stack. This can be checked only before
    // the last step, which does hand one over.
    EXPECT_FALSE(stack->GetCurrentCmdParamValue().isValid());
    // An index that is shown already does nothing; another one switches.
    cmd->SetValue(QStringLiteral("SelecedIndex"), 0);
    Parse(cmd.get(), stack);
    Parser->DirectProc();
    EXPECT_FALSE(stack->GetCurrentCmdParamValue().isValid());
    // The same command object is changed and parsed anew, so the player must read the value as it
    // now is.
    cmd->SetValue(QStringLiteral("SelecedIndex"), 2);
    Parse(cmd.get(), stack);
    Parser->DirectProc();
    EXPECT_EQ(stack->GetItemIndex(), 2);
    // The window is a local of this test, so the application must let go of it before it is
    // destroyed.
    SetApplicationMainForm(nullptr);
}

TEST_F(CommandParserTest, ContentPanelSwitchesAndItsRecoveryGoesBack)
{
    auto *content = new TTestContent(Page.get(), QStringLiteral("C"), 3);
    auto cmd = MakeCommand(QStringLiteral("Switch Stack Panel"), {{"SelecedIndex", 2}, {"AniInterpolation", 0}});
    Parse(cmd.get(), content);
    Parser->DirectProc();
    EXPECT_EQ(content->GetSelectedIndex(), 2);
    // The content panel began at index 0, which the forward parse stored.
    Parse(cmd.get(), content, true);
    Parser->DirectProc();
    EXPECT_EQ(content->GetSelectedIndex(), 0);
}

TEST_F(CommandParserTest, TextAndColoursChangeDirectlyAndRecoverTheirOldValues)
{
    TTestBox *box = Box(QStringLiteral("B"));
    box->SetText(QStringLiteral("old"));
    box->SetColor(0xFF112233u);
    box->SetTextColor(0xFF000000u);
    // Read is a function because the value is wanted after each step, not when the table is built.
    // The box is shared, so each case counts on the one before having restored the old value: both
    // text cases expect "old". A number becomes its text, 2.5 to "2.5", and a colour keeps its low
    // 32 bits, 0x1FF445566 to 0xFF445566.
    const struct
    {
        const char *Name;
        QVariant To;
        std::function<QVariant()> Read;
        QVariant Expected, Before;
    } cases[] = {
        {"Set Text", QStringLiteral("new"), [&] { return QVariant(box->Text()); }, QStringLiteral("new"),
         QStringLiteral("old")},
        {"Set Text", 2.5, [&] { return QVariant(box->Text()); }, QStringLiteral("2.5"), QStringLiteral("old")},
        {"Set Color", QVariant(qint64(0x1FF445566LL)), [&] { return QVariant(box->GetColor()); }, QVariant(0xFF445566u),
         QVariant(0xFF112233u)},
        {"Set Text Color", QVariant(0xFFABCDEFu), [&] { return QVariant(box->TextColor()); }, QVariant(0xFFABCDEFu),
         QVariant(0xFF000000u)},
    };
    for (const auto &c : cases) {
        auto cmd = MakeCommand(QLatin1String(c.Name), {{"ToValue", c.To}});
        Parse(cmd.get(), box);
        Apply();
        EXPECT_EQ(c.Read(), c.Expected) << c.Name;
        Parse(cmd.get(), box, true);
        Apply();
        EXPECT_EQ(c.Read(), c.Before) << c.Name;
    }
    // Animated, a text command builds nothing and so has no effect.
    auto animated = MakeCommand(QStringLiteral("Set Text"), {{"ToValue", QStringLiteral("x")}, {"AniInterpolation", 1}});
    TParsed p = Parse(animated.get(), box);
    EXPECT_TRUE(p.Animated);
    EXPECT_TRUE(p.Anis.isEmpty());
}

TEST_F(CommandParserTest, EarlierValuesAreSavedOnceUntilThePreviewStartsAgain)
{
    TTestBox *box = Box(QStringLiteral("B"), QRectF(10, 20, 100, 50));
    // From here on the box notes the earlier value of what commands change.
    box->SetInteractionHasExecuted(true);
    // Without other parameters the command moves by 200 to the right, so two runs give 10 + 200 +
    // 200 = 410.
    auto cmd = MakeCommand(QStringLiteral("Move"), {{"AniInterpolation", 0}});
    Parse(cmd.get(), box);
    Apply();
    Parse(cmd.get(), box);
    Apply();
    EXPECT_EQ(box->pos(), QPointF(410, 20));
    const auto saved = box->InteractivePropDictionary();
    // Two entries after two runs, not four, and X holds 10 and not the 210 that the second run
    // started from.
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0].PropName, "X");
    EXPECT_DOUBLE_EQ(saved[0].Value.toDouble(), 10);
    box->RestorePropsForInteraction();
    EXPECT_EQ(box->pos(), QPointF(10, 20));
    // Entering the preview again starts the list afresh.
    box->SetPoisition(1, 2);
    box->SetInteractionHasExecuted(true);
    // The list now starts from X = 1. Had the old entry been kept, it would still say 10.
    Parse(cmd.get(), box);
    EXPECT_DOUBLE_EQ(box->InteractivePropDictionary()[0].Value.toDouble(), 1);
}

TEST_F(CommandParserTest, APlayerKeptForItsCommandReadsNumbersOfEveryKindAsTheyAreNow)
{
    // A kept player takes its command's numbers once; each parse must still
    // give what the value's conversion gives, also after the kind changed.
    TTestBox *box = Box(QStringLiteral("B"));
    auto cmd = MakeCommand(QStringLiteral("Move"), {{"ValueFromCurrent", true},
                                                    {"MoveMode", 1},
                                                    {"ByX", 3},
                                                    {"ByY", 0},
                                                    {"ToX", 0},
                                                    {"ToY", 20},
                                                    {"AniInterpolation", 0}});
    // MoveMode picks which number counts: 1 takes ToX, 0 adds ByX. So 1.4 rounds to 1 and ends at
    // 7.5, while 0.5 rounds to 0 and ends at 10 + 3 = 13, leaving ToX = 7 unused.
    const struct
    {
        const char *Name;
        QVariant ToX, Mode;
        float X;
    } cases[] = {
        {"int", 7, 1, 7},
        {"uint and uchar", QVariant::fromValue<uint>(8), QVariant::fromValue<uchar>(1), 8},
        {"qlonglong", QVariant::fromValue<qlonglong>(-7), QVariant::fromValue<qlonglong>(1), -7},
        {"double, mode 1.4 rounds to moving to", 7.5, 1.4, 7.5},
        {"float", QVariant::fromValue<float>(7.25f), QVariant::fromValue<float>(1.0f), 7.25f},
        {"bool", true, true, 1},
        {"text", QStringLiteral("6.5"), QStringLiteral("1"), 6.5f},
        {"mode 0.5 rounds to moving by (halves to even)", 7, 0.5, 13},
        {"int again", 9, 1, 9},
    };
    // Made by hand because Parse creates a new player each time, and here one player has to live
    // through many changes of its command.
    const TInteractiveCmdParserClass cls = GetInteractiveCommandParserClass(cmd->CmdName);
    std::unique_ptr<TZorvInteractiveCmdParser> player = cls.Create();
    player->Command = cmd.get();
    player->TargetCom = box;
    // Written as they are (SetValue would keep an old value equal across kinds).
    const auto put = [&](const char *AName, const QVariant &AValue) {
        TInteractiveCommandParam from;
        from.SetParamName(QLatin1String(AName));
        from.SetValue(AValue);
        cmd->Params.Find(from.ParamName())->Assign(from);
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        put("ToX", c.ToX);
        put("MoveMode", c.Mode);
        // The first round meets the changed value, the second the numbers already kept. The box is
        // put back each time, or the relative case would reach 16 in the second round.
        for (int round = 0; round < 2; ++round) {
            box->SetPoisition(10, 20);
            TZvAniPlans anis;
            player->ParseCommand(anis);
            ASSERT_TRUE(player->DirectProc);
            player->DirectProc();
            EXPECT_FLOAT_EQ(box->X(), c.X) << "parse " << round + 1;
        }
    }
    // A number too large for a whole number raises as the conversion does, also from the kept values.
    put("MoveMode", 1e19);
    for (int round = 0; round < 2; ++round) {
        TZvAniPlans anis;
        // Caught by hand because the message is checked too, which EXPECT_THROW cannot do.
        try {
            player->ParseCommand(anis);
            ADD_FAILURE() << "no error";
        } catch (const EZvConvertError &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Could not convert variant of type (double) into type (Int64)"));
        }
    }
}

TEST_F(CommandParserTest, WrongTargetsAndBadParametersRaiseWhileParsing)
{
    TTestBox *box = Box(QStringLiteral("B"));
    // The plain box is none of the component types that the first three commands ask for. "Move"
    // accepts it and fails on the number instead. The doubled quotes are part of the message and
    // are compared as they stand.
    const struct
    {
        const char *Name;
        QVariantMap Params;
        const char *Message;
    } cases[] = {
        {"Popup State Change", {}, "This command''s target component must be a TZorvPopupPanelBase type."},
        {"Hover", {}, "This command''s target component must be a TZorvHoverPanel type."},
        {"Scroll Position", {}, "This command''s target component must be a TZorvScrollView type."},
        {"Move", {{"ByX", QStringLiteral("abc")}}, "Could not convert variant of type (QString) into type (Double)"},
    };
    for (const auto &c : cases) {
        auto cmd = MakeCommand(QLatin1String(c.Name), c.Params);
        try {
            Parse(cmd.get(), box);
            ADD_FAILURE() << c.Name << " parsed";
        } catch (const std::exception &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QLatin1String(c.Message));
        }
    }
    auto missing = MakeCommand(QStringLiteral("Move"));
    // A parameter that is not there raises the same kind of error as one that cannot be converted;
    // it is not taken as 0.
    missing->Params.Delete(missing->Params.IndexOf(missing->Params.Find(QStringLiteral("ByX"))));
    EXPECT_THROW(Parse(missing.get(), box), EZvConvertError);
}

// A command's parameters are found by their exact names, each name the players
// read and no other: not in another letter case, not longer or shorter, not in
// other letters; the first of a name counts.
TEST(PreparedParams, EachNameFindsItsOwnParameterAndNoOtherNameFindsOne)
{
    // Must stand in the order of TZvParam, because the index of a name is used as its enumerator
    // below.
    const char *const names[] = {
        "AniInterpolation", "AniDuration", "AniInterpolationTypeOut", "AniAutoReverse", "AniLoop",
        "ValueFromCurrent", "ValueMode", "Value", "ToValue", "FromX", "FromY", "ToX", "ToY", "ByX", "ByY",
        "MoveMode", "MovePlaceHori", "MovePlaceVert", "SelecedIndex", "ForceSetVisible", "ForceFromInitValue",
        "FromWidth", "FromHeight", "ToWidth", "ToHeight", "FromScaleX", "FromScaleY", "ToScaleX", "ToScaleY",
        "FromAngle", "ToAngle", "ScrollTo", "ResizeDirection", "ScaleDirection", "RotateDirection",
        "RotateCenterX", "RotateCenterY", "CenterMode", "Delay"};
    // A parameter added to the enumeration but not to this list stops the test here, before names
    // and enumerators are compared out of step.
    ASSERT_EQ(std::size(names), size_t(TZvParam::Count));
    TInteractiveCmdParamList params;
    // The value marks the entry: -1 for a decoy, the index for a real name. A wrong match
    // therefore shows in the number found.
    const auto add = [&](const QString &AName, int AValue) {
        TInteractiveCommandParam *p = params.Add();
        p->SetParamName(AName);
        p->SetValue(AValue);
    };
    // Names that are none of the players': each could be mistaken for one.
    for (const QString &decoy : {QStringLiteral("tox"), QStringLiteral("TOX"), QStringLiteral("ToXX"),
                                 QStringLiteral("To"), QString(), QStringLiteral("Delay "), QStringLiteral("Dela\u00ffy"),
                                 QStringLiteral("D\u4e00lay"), QStringLiteral("AniInterpolationTypeIn"),
                                 // the same length and first, middle and last letters as a name
                                 QStringLiteral("Dolay"), QStringLiteral("FramWidth"), QStringLiteral("AniLoap")})
        add(decoy, -1);
    for (int i = 0; i < int(std::size(names)); ++i)
        add(QLatin1String(names[i]), i);
    // The entry 3 is "AniAutoReverse". Its lookup must give 3; 1000 would mean that the later
    // duplicate won.
    add(QLatin1String(names[3]), 1000); // a second of a name is not the one read
    TZvPreparedParams prepared;
    prepared.Prepare(params);
    for (int i = 0; i < int(std::size(names)); ++i) {
        SCOPED_TRACE(names[i]);
        const TInteractiveCommandParam *found = prepared.Find(TZvParam(i));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->ParamName(), QLatin1String(names[i]));
        EXPECT_EQ(found->Value().toInt(), i);
        // The number taken over by Prepare must come from the same entry as the parameter found.
        EXPECT_EQ(prepared.Value(TZvParam(i)).WholeValue, i);
    }
    // Only decoys: nothing is found.
    TInteractiveCmdParamList decoys;
    for (const QString &decoy : {QStringLiteral("toX"), QStringLiteral("Delay1"), QStringLiteral("elay")}) {
        TInteractiveCommandParam *p = decoys.Add();
        p->SetParamName(decoy);
        p->SetValue(5);
    }
    // The same object is prepared again, so what it found in the first list must be forgotten, not
    // just left unmatched.
    prepared.Prepare(decoys);
    for (int i = 0; i < int(TZvParam::Count); ++i)
        EXPECT_EQ(prepared.Find(TZvParam(i)), nullptr) << names[i];
}
