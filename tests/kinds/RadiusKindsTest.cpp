// The corner radius of the rounded kinds: clamped on every change and resize,
// announced once per clamp, and in percent mode a share of the largest radius.

#include "KindsFixture.h"

#include <components/UZorvComImage.h>
#include <components/UZorvComShape.h>
#include <kinds/UZorvComNavKinds.h>
#include <kinds/UZorvComTextKinds.h>

#include <functional>

namespace {

struct TRoundedKind
{
    const char *Type;
    // The image kind exposes its radius through a method with another name than the other kinds,
    // so the table stores a callable for each row instead of one member pointer.
    std::function<float(TZorvComponent *)> UsedRadius;
};

// The casts are not checked. Each type name must create exactly the class its row casts to,
// otherwise qobject_cast gives null and the call goes through it.
const TRoundedKind RoundedKinds[] = {
    {"Button", [](TZorvComponent *c) { return qobject_cast<TZorvButton *>(c)->UsedRadius(); }},
    {"Shape", [](TZorvComponent *c) { return qobject_cast<TZorvShape *>(c)->UsedRadius(); }},
    {"ScopeBar", [](TZorvComponent *c) { return qobject_cast<TZorvScopeBar *>(c)->UsedRadius(); }},
    {"Image", [](TZorvComponent *c) { return qobject_cast<TZorvImage *>(c)->UsedRadiusValue(); }},
};

float RadiusValue(TZorvComponent *c) { return c->property("Radius").value<TRange *>()->Value(); }

void SetRadius(TZorvComponent *c, float AValue)
{
    // The property takes a range object, not a number, so the value is wrapped in a local range
    // that lives until setProperty has returned.
    TRangeField range{AValue, 0, 100000, 4};
    c->setProperty("Radius", QVariant::fromValue(range.Object()));
}

} // namespace

class RadiusKinds : public KindsFixture
{
};

TEST_F(RadiusKinds, RadiusIsClampedOnceAndDrawnAsAShareOfTheLargest)
{
    for (const TRoundedKind &kind : RoundedKinds) {
        SCOPED_TRACE(kind.Type);
        TZorvComponent *c = New(QString::fromLatin1(kind.Type));
        ASSERT_TRUE(c);
        int announced = 0;
        Worker->OnComPropChange = [&](QObject *ASender, const QStringList &ANames) {
            if (ASender == c && ANames.contains(QStringLiteral("Radius")))
                ++announced;
        };
        c->setProperty("RadiusIsPercent", false);
        c->SetSize(QSizeF(100, 40));
        // Resizing to 100 x 40 may itself clamp the radius the new component came with, so the
        // count restarts here and covers the next change alone.
        announced = 0;
        SetRadius(c, 30);
        EXPECT_EQ(RadiusValue(c), 20);
        EXPECT_EQ(announced, 1);
        c->SetSize(QSizeF(100, 200)); // not raised back
        EXPECT_EQ(RadiusValue(c), 20);
        EXPECT_EQ(kind.UsedRadius(c), 20);

        SetRadius(c, 30);
        c->setProperty("RadiusIsPercent", true); // now 30 percent
        EXPECT_EQ(RadiusValue(c), 30);
        SetRadius(c, 150);
        EXPECT_EQ(RadiusValue(c), 100);
        EXPECT_EQ(kind.UsedRadius(c), 50); // half of the shorter side, 100

        SetRadius(c, 50);
        c->SetSize(QSizeF(60, 41));
        // The largest radius is cut to a whole number before the share is taken: 41 / 2 = 20.5
        // becomes 20, and 50 percent of it is 10.
        EXPECT_EQ(kind.UsedRadius(c), 10); // half of 20
        c->SetSize(QSizeF(60, 43));
        EXPECT_FLOAT_EQ(kind.UsedRadius(c), 10.5f); // half of 21, not rounded again
        // The handler refers to this pass's locals, so it has to go before they do.
        Worker->OnComPropChange = nullptr;
    }
}
