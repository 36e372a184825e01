/*
 * Applies an already made choice of event, command and optional parameter straight to components
 * from the factory, with no page, dialog or undo involved. The tests differ in what becomes of the
 * parameter: a value that cannot be taken undoes the whole choice, a parameter the command does
 * not have is dropped, and a repeated choice updates the command already there. Each outcome is
 * read from the source's first entry, the returned record and the collected alert texts.
 */
#include <ScopedLanguage.h>
#include <ScriptedAlerts.h>
#include <components/UZorvComFactory.h>
#include <document/UZorvInteractiveCommandFactory.h>
#include <editor/UInteractiveTargetPick.h>
#include <foundation/UZorvAlert.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The caller owns the component, which is created without a parent. The ID is set by hand because
// CommandCount finds a target by its ID.
std::unique_ptr<TZorvComponent> NewCom(const char *type, const char *id)
{
    std::unique_ptr<TZorvComponent> c(GlobalFactory().CreateComponent(QString::fromLatin1(type), nullptr, -1));
    c->_ResetID_(QString::fromLatin1(id));
    return c;
}

int CommandCount(TInteractiveEntry *entry, const QString &targetID)
{
    TInteractiveTarget *t = entry->FindTarget(QStringLiteral("atClick"), targetID);
    return t ? t->CommandItems.Count() : 0;
}

} // namespace

TEST(InteractiveTargetPick, AValueTheCommandCannotTakeAddsNothingAndTellsTheUser)
{
    // The expected title is looked up while this language is active, so it matches the language of
    // the message. Without the loaded texts the check on wording would prove little, hence the
    // ASSERT.
    TScopedLanguage chinese(QStringLiteral("Chinese"));
    ASSERT_TRUE(chinese.Loaded);
    zvtest::TScriptedAlerts boxes;
    auto source = NewCom("Button", "S"), target = NewCom("Button", "T");
    TInteractiveEntry *entry = source->InteractiveEntries().Items(0);
    TInteractiveRecord rec;
    const bool ok = ApplyInteractiveTargetChoice(source.get(), entry, target.get(), QStringLiteral("atClick"),
                                                 QStringLiteral("Move"), QStringLiteral("ByX"), QVariant(), rec);
    EXPECT_FALSE(ok);
    EXPECT_EQ(CommandCount(entry, QStringLiteral("T")), 0);
    ASSERT_EQ(boxes.Texts.size(), 1);
    // Named as the designer knows it, not by the program's own names.
    EXPECT_TRUE(boxes.Texts[0].contains(GetInteractiveCommandTitle(QStringLiteral("Move")))) << boxes.Texts[0].toStdString();
    EXPECT_FALSE(boxes.Texts[0].contains(QStringLiteral("ByX"))) << boxes.Texts[0].toStdString();

    // A parameter the command has is set on the added command.
    ASSERT_TRUE(ApplyInteractiveTargetChoice(source.get(), entry, target.get(), QStringLiteral("atClick"),
                                             QStringLiteral("Move"), QStringLiteral("ByX"), 40, rec));
    // A count of 1, not 2, also shows that the failed call before left no command behind.
    EXPECT_EQ(CommandCount(entry, QStringLiteral("T")), 1);
    ASSERT_TRUE(rec.Command);
    EXPECT_EQ(rec.Command->GetValue(QStringLiteral("ByX")).toInt(), 40);
}

TEST(InteractiveTargetPick, APanelIndexGoesOnlyToTheCommandsThatTakeIt)
{
    // A panel is picked with the index of its panel shown: a move or a colour of the whole
    // panel is added without it, the switch takes it.
    zvtest::TScriptedAlerts boxes;
    // Unlike ByX in the test above, SelecedIndex is not a parameter of Move, so the call succeeds
    // without it instead of failing.
    auto source = NewCom("Button", "S"), carousel = NewCom("ImageCarousel", "C");
    TInteractiveEntry *entry = source->InteractiveEntries().Items(0);
    TInteractiveRecord rec;
    ASSERT_TRUE(ApplyInteractiveTargetChoice(source.get(), entry, carousel.get(), QStringLiteral("atClick"),
                                             QStringLiteral("Move"), QStringLiteral("SelecedIndex"),
                                             QVariant::fromValue(uchar(0)), rec));
    ASSERT_TRUE(rec.Command);
    EXPECT_EQ(rec.Command->CmdName, QStringLiteral("Move"));
    // Tests for validity, not for a value: a stored index 0 would still be a valid QVariant, so
    // only an invalid one shows that nothing was set.
    EXPECT_FALSE(rec.Command->GetValue(QStringLiteral("SelecedIndex")).isValid());
    EXPECT_EQ(CommandCount(entry, QStringLiteral("C")), 1);
    EXPECT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join(u'|').toStdString();
}

TEST(InteractiveTargetPick, SecondDropOnAContentPanelReusesTheCommandAndSetsTheSlot)
{
    zvtest::TScriptedAlerts boxes;
    auto source = NewCom("Button", "S"), panel = NewCom("ContentPanel", "P");
    // The panel offers a command that shows one of its slots.
    const QString cmd = QStringLiteral("Switch Panel"), param = QStringLiteral("SelecedIndex");
    panel->InteractiveCmdsSupported().AssignParam(cmd, param, 0);
    TInteractiveEntry *entry = source->InteractiveEntries().Items(0);
    // Two records, so that the commands returned by the two calls can be compared by pointer.
    TInteractiveRecord first, second;
    ASSERT_TRUE(ApplyInteractiveTargetChoice(source.get(), entry, panel.get(), QStringLiteral("atClick"), cmd, param,
                                             1, first));
    ASSERT_TRUE(ApplyInteractiveTargetChoice(source.get(), entry, panel.get(), QStringLiteral("atClick"), cmd, param,
                                             2, second));
    // The second call finds the command already stored for atClick on P and overwrites its
    // parameter, 1 becoming 2, instead of adding another. Both records therefore point to one
    // command, and the first one reads 2 as well.
    EXPECT_EQ(CommandCount(entry, QStringLiteral("P")), 1);
    EXPECT_EQ(second.Command.get(), first.Command.get());
    EXPECT_EQ(second.Command->GetValue(param).toInt(), 2);
    EXPECT_TRUE(boxes.Texts.isEmpty());
}
