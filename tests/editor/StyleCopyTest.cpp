/*
 * Runs CopyComStyle on small in-memory component trees and checks which properties reach the
 * targets, what the returned command records, and how its Execute and UnExecute take the copy back
 * and apply it again. The fixture supplies a root group tied to a context that counts selection
 * updates, and a resolver that finds components by group path and ID. A separate test holds
 * IsStyleCopyProperty against the flags of the property map.
 */
#include <components/UZorvComBase.h>
#include <editor/UStyleCopy.h>

#include "StyleCopyTestKinds.h"

#include <document/UZorvPropConsts.h>
#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

namespace {

class TStyleRoot : public TZorvGroupBase
{
public:
    // A root has no parent group to take a context from, so the context is handed to the base
    // directly.
    explicit TStyleRoot(IPageWorker *AContext) : TZorvGroupBase(nullptr, -1, nullptr, QStringLiteral("__group__"), AContext) {}
    bool IsRootGroup() const override { return true; }
};

class StyleCopyTest : public ::testing::Test
{
protected:
    struct TCountingContext : public TPageWorkerContext
    {
        int Updates = 0;
        void UpdateSelection(bool) override { ++Updates; }
    } Context;
    // Declared after Context, so it is destroyed before it: the components never outlive the
    // context whose address they were given.
    std::unique_ptr<TStyleRoot> Root = std::make_unique<TStyleRoot>(&Context);
    TComResolver Resolver = [this](const QString &p, const QString &id) { return FindComByGroupPath(Root.get(), p, id); };
};

TEST_F(StyleCopyTest, ButtonToLabelsCopiesTheLookAndOneUndoRevertsAll)
{
    auto *button = new TStyleButton(Root.get());
    button->FTextColor = 0xFFFF0000;
    button->FTextSize = 20;
    button->FIconColor = 0xFF00FF00;
    button->SetCaption("Buy");
    button->SetBorderVisible(false);
    auto *group = new TStyleGroup(Root.get());
    auto *label1 = new TStyleLabel(Root.get());
    auto *label2 = new TStyleLabel(group); // addressed through its group
    label2->FTextSize = 20;                // already equal: not recorded
    label1->SetCaption("First");

    // The null entry and the source itself must be skipped without spoiling the rest of the list.
    // The copy is already applied when the call returns, since the checks below run before any
    // Execute.
    auto cmd = CopyComStyle(button, {label1, nullptr, button, label2}, true, Resolver);
    ASSERT_TRUE(cmd);
    for (TStyleLabel *l : {label1, label2}) {
        EXPECT_EQ(l->FTextColor, 0xFFFF0000u);
        EXPECT_EQ(l->FTextSize, 20);
        EXPECT_EQ(l->FText, "Name") << "text is content, not style";
        EXPECT_FALSE(l->BorderVisible());
    }
    EXPECT_EQ(label1->Caption(), "First");
    EXPECT_EQ(button->Caption(), "Buy");
    EXPECT_EQ(Context.Updates, 2);
    // label1: BorderVisible, TextColor, TextSize; label2: BorderVisible, TextColor.
    EXPECT_EQ(cmd->GetContentCount(), 5);
    for (const auto &ch : cmd->Changes())
        EXPECT_NE(ch.ControlID, button->ID()) << "the source gets no entry";

    cmd->Execute(); // undo
    EXPECT_EQ(label1->FTextColor, 0xFF333333u);
    EXPECT_EQ(label1->FTextSize, 12);
    EXPECT_TRUE(label1->BorderVisible());
    EXPECT_EQ(label2->FTextColor, 0xFF333333u);
    // It was 20 before the copy and was not recorded, so undo must leave it at 20 and not fall
    // back to the class default of 12.
    EXPECT_EQ(label2->FTextSize, 20);
    cmd->UnExecute(); // redo
    EXPECT_EQ(label2->FTextColor, 0xFFFF0000u);
}

TEST_F(StyleCopyTest, NothingToDoGivesNoStep)
{
    auto *button = new TStyleButton(Root.get());
    auto *label = new TStyleLabel(Root.get());
    // No source, no targets, or only the source and null as targets: each gives a null result
    // instead of an empty command.
    EXPECT_EQ(CopyComStyle(nullptr, {label}, false, Resolver), nullptr);
    EXPECT_EQ(CopyComStyle(button, {}, false, Resolver), nullptr);
    EXPECT_EQ(CopyComStyle(button, {button, nullptr}, false, Resolver), nullptr);

    // A label lacking IconColor keeps what it has; the button gets it from a button.
    auto *other = new TStyleButton(Root.get());
    button->FIconColor = 0xFF0000FF;
    CopyComStyle(button, {label, other}, false, Resolver);
    EXPECT_EQ(other->FIconColor, 0xFF0000FFu);
}

TEST(StyleNames, ThePropertyMapDecidesInAnyCase)
{
    // Marked in the map but not pasted: they turn a device frame or move an action bar's links.
    const QStringList turnOrLink{QStringLiteral("ScreenDirection"), QStringLiteral("ShowBack"),
                                 QStringLiteral("ShowMenu")};
    int flagged = 0;
    for (const TPropMapEntry *e : TPropMap::GetItems()) {
        const bool kept = e->IsSupportStyleCopy && !turnOrLink.contains(e->Name);
        EXPECT_EQ(IsStyleCopyProperty(e->Name), kept) << e->Name.toStdString();
        flagged += IsStyleCopyProperty(e->Name);
    }
    // Pins the count at 128, so marking one more pasted property in the map fails here until the
    // number is updated.
    EXPECT_EQ(flagged, 131 - 3);
    for (const QString &name : turnOrLink)
        EXPECT_TRUE(TPropMap::GetIsSupportStyleCopy(name)) << name.toStdString();
    EXPECT_TRUE(IsStyleCopyProperty("textcolor"));
    EXPECT_TRUE(IsStyleCopyProperty("GAP"));
    // Text being refused here is what leaves "Name" on the labels in the first test.
    for (const char *notStyle : {"Caption", "Text", "X", "Width", "IsShow", "RemarkText", "LinkEvent", "NoSuch"})
        EXPECT_FALSE(IsStyleCopyProperty(QLatin1String(notStyle))) << notStyle;
}

} // namespace

