/*
 * Checks how a component's list of state-dependent property values merges, removes and refuses
 * entries, and how the small interaction types behave: link areas, easing choices, enum names and
 * an animation that can be ended early. The list tests build entries on the stack and pass their
 * addresses to a list created for a source object, so the list has to keep copies. The source is
 * judged when the list is used, not when it is constructed. Each test makes its own objects and
 * shares nothing with the others.
 */
#include <document/UZorvComStates.h>
#include <document/UZorvInteractiveTypes.h>

#include <foundation/HalvikError.h>
#include <foundation/ZvValueForms.h>


#include <gtest/gtest.h>

#include <QSet>
#include <QUuid>

#include <thread>

// Stands in for the component model's base class, which lives above this library.
class TZorvComponent : public QObject
{
    Q_OBJECT
};

// The lists get this subclass rather than TZorvComponent itself, so the source check has to accept
// descendants too.
class TZorvButtonLike : public TZorvComponent
{
    Q_OBJECT
};

namespace {

// Leaving out the value gives an invalid QVariant, which is enough for an entry meant only to
// remove its match.
TZorvComState State(const char *prop, const char *type, bool checked, const QVariant &v = QVariant())
{
    TZorvComState s(prop, type);
    s.IsChecked = checked;
    s.Value = v;
    return s;
}

} // namespace

TEST(ComStates, UpdateItemMergesByPropertyAndStateType)
{
    TZorvButtonLike com;
    TZorvComStateList list(&com);
    // Unchecked without a match changes nothing.
    auto off = State("Color", "state_mouseOver", false);
    list.UpdateItem(&off);
    EXPECT_TRUE(list.isEmpty());

    auto over = State("Color", "state_mouseOver", true, 1);
    auto down = State("Color", "state_mouseDown", true, 2);
    list.UpdateItem(&over);
    list.UpdateItem(&down);
    ASSERT_EQ(list.size(), 2);
    EXPECT_NE(list.FindItem("Color", "state_mouseOver"), &over); // a copy, the caller keeps its own

    auto over2 = State("Color", "state_mouseOver", true, 5);
    list.UpdateItem(&over2);
    EXPECT_EQ(list.size(), 2);
    EXPECT_EQ(list.FindItem("Color", "state_mouseOver")->Value.toInt(), 5);

    // The match ignores the value: this entry carries none, yet it removes the one holding 5. The
    // mouse-down entry stays, so the property still exists in the list.
    list.UpdateItem(&off); // unchecked removes the match only
    EXPECT_EQ(list.FindItem("Color", "state_mouseOver"), nullptr);
    EXPECT_TRUE(list.ExistItem("Color"));
    EXPECT_FALSE(list.ExistItem("color"));
    EXPECT_EQ(list.FindItem("Color", "STATE_MOUSEDOWN"), nullptr);
    list.DeleteItem("Color", "state_mouseDown");
    EXPECT_FALSE(list.ExistItem("Color"));
    list.DisposeAll();
}

TEST(ComStates, SourceMustBeAComponent)
{
    QObject notACom;
    TZorvComStateList bad(&notACom);
    auto s = State("Color", "state_mouseOver", true);
    struct Case { std::function<void()> call; const char *message; };
    TZorvButtonLike com;
    TZorvComStateList good(&com);
    TZorvComStateList none(nullptr);
    // The lambdas capture by reference, so the lists and the state must outlive the loop below.
    // The state is checked, so an update that got through would leave an entry and fail the
    // emptiness checks at the end.
    const Case cases[] = {
        {[&] { bad.UpdateItem(&s); }, "Acom must be a TZorvComponent type."},
        {[&] { none.UpdateItem(&s); }, "Acom must be a TZorvComponent type."},
        {[&] { good.UpdateItem(nullptr); }, "AState can not be nil."},
        {[&] { good.Load(&notACom); }, "Acom must be a TZorvComponent type."},
    };
    for (const Case &c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.message;
        } catch (const EZvException &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    EXPECT_NO_THROW(good.Load(&com));
    EXPECT_TRUE(bad.isEmpty());
    EXPECT_TRUE(good.isEmpty());
}

TEST(InteractiveTypes, LinkAreaAndEasing)
{
    TZorvLinkArea a, b;
    EXPECT_TRUE(a.ID.startsWith('{'));
    // 32 hex digits, 4 hyphens and 2 braces make 38 characters.
    EXPECT_EQ(a.ID.size(), 38);
    EXPECT_EQ(a.ID, a.ID.toUpper());
    EXPECT_NE(a.ID, b.ID);
    // A random GUID in the standard form, different on every thread too.
    const QUuid u = QUuid::fromString(a.ID);
    EXPECT_FALSE(u.isNull());
    EXPECT_EQ(u.toString(QUuid::WithBraces).toUpper(), a.ID);
    EXPECT_EQ(u.version(), QUuid::Random);
    EXPECT_EQ(u.variant(), QUuid::DCE);
    QSet<QString> seen{a.ID, b.ID};
    for (int i = 0; i < 1000; ++i)
        seen.insert(TZorvLinkArea().ID);
    QString other;
    // Joining before the read guarantees that the other thread has finished writing the ID.
    std::thread([&] { other = TZorvLinkArea().ID; }).join();
    seen.insert(other);
    // 2 starting IDs, 1000 from the loop and 1 from the thread; a single duplicate would make the
    // set smaller.
    EXPECT_EQ(seen.size(), 1003);
    EXPECT_EQ(a.Shape, StRectangle);
    a.Shape = StPath;
    a.Coords = QRectF(1, 2, 3, 4);
    a.Alt = "x";
    // Assigning copies the ID as well, so only newly constructed areas differ in it.
    b.Assign(a);
    EXPECT_EQ(b.ID, a.ID);
    EXPECT_EQ(b.Shape, StPath);
    EXPECT_EQ(b.Coords, a.Coords);
    EXPECT_EQ(b.Alt, "x");

    EXPECT_EQ(ToInterpolationType(aiNone), QEasingCurve::Linear);
    EXPECT_EQ(ToInterpolationType(aiLinear), QEasingCurve::Linear);
    EXPECT_EQ(ToInterpolationType(aiAccelerative), QEasingCurve::InCirc);
    EXPECT_EQ(ToInterpolationType(aiBounce), QEasingCurve::InBounce);
    EXPECT_EQ(ToInterpolationType(static_cast<TAniInterpolationType>(42)), QEasingCurve::Linear);
    // Stored by name in the interaction XML.
    EXPECT_EQ(EnumToName(aniExpandRight), "aniExpandRight");
    EXPECT_EQ(EnumFromName<TCommandScaleDirection>("SMCUSTOM"), smCustom);
    // An unknown name gives AtClick instead of an error, while the line above shows that case is
    // ignored.
    EXPECT_EQ(EnumFromName<TPageLinkEventType>("nonsense"), AtClick);
}

TEST(InteractiveTypes, TernimateReportsFinishedOnce)
{
    TZorvFloatAni idle;
    int idleCount = 0;
    QObject::connect(&idle, &QAbstractAnimation::finished, [&] { ++idleCount; });
    EXPECT_FALSE(idle.IsFinishByTernimate());
    // This animation was never started, so there is no running state to leave, yet listeners must
    // still hear that it finished.
    idle.Ternimate();
    EXPECT_TRUE(idle.IsFinishByTernimate());
    EXPECT_EQ(idleCount, 1);

    TZorvFloatAni running;
    running.setStartValue(0.0);
    running.setEndValue(1.0);
    // 100 seconds, so the animation cannot reach its end by itself during the test. Qt does not
    // report finished for a plain stop before the end, so the one signal counted comes from ending
    // it early.
    running.setDuration(100000);
    int count = 0;
    QObject::connect(&running, &QAbstractAnimation::finished, [&] { ++count; });
    running.start();
    ASSERT_EQ(running.state(), QAbstractAnimation::Running);
    running.Ternimate();
    EXPECT_EQ(running.state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(count, 1);
}

#include "ComStatesTest.moc"
