/*
 * Drives the commands that turn selected components into a popup panel, an image or a repeater, on
 * pages loaded from short XML fragments. Each command works on the worker's current selection, so
 * the tests select by ID first and then judge the outcome by the returned component, the root's
 * child IDs, the undo position and the collected alerts. A refusal shows as a null result.
 */
#include "PageWorkerFixture.h"

#include <ScriptedAlerts.h>
#include <components/UZorvComImage.h>
#include <components/UZorvGroup.h>
#include <components/UZorvPopupPanel.h>
#include <document/UZorvTypes.h>
#include <editor/UTransformCommands.h>
#include <foundation/UMessageTable.h>
#include <platform/ZvMessaging.h>

namespace {

QString Control(const QString &AID, const QString &AType, int AZ, int AX, int AY)
{
    // Each single arg call fills the lowest placeholder left, so AZ, AX, AY must stay in the order
    // of %3, %4, %5. The ID and type are inserted unescaped and must not contain characters
    // special to XML.
    return QStringLiteral(R"(<control controlID="%1" controlTypeID="%2" zOrder="%3" x="%4" y="%5" w="40" h="30"/>)")
        .arg(AID, AType)
        .arg(AZ)
        .arg(AX)
        .arg(AY);
}

class TransformCommandsTest : public PageWorkerFixture
{
protected:
    TransformCommandsTest() : PageWorkerFixture(QSize(1000, 800)) {}

    int Steps() const { return Worker->UndoManager()->CurrentPage()->Header(); }
    zvtest::TScriptedAlerts Alerts;
};

TEST_F(TransformCommandsTest, APopupIsRefusedWithAWarningWhenOneSelectedComponentMayNotMove)
{
    LoadWith(Control("A", "Button", 0, 100, 50) + Control("B", "Button", 1, 200, 120));
    Com("B")->SetIsCanTransToOtherCom(false);
    Select({"A", "B"});
    const int before = Steps();
    // B alone blocks the whole command: A is not moved either, and no undo step is added.
    EXPECT_EQ(ExecTransToPopupPanel(Worker.get()), nullptr);
    EXPECT_EQ(Alerts.Texts, QStringList{MessageTable[msgComTranstoPopupPanelWarning]});
    EXPECT_EQ(Worker->RootGroup()->ChildIDs(), QStringList({"A", "B"}));
    EXPECT_EQ(Steps(), before);

    Select({"A"});
    TZorvPopupPanel *panel = ExecTransToPopupPanel(Worker.get());
    ASSERT_NE(panel, nullptr);
    // Still the one alert from the refusal above, so the successful call raised none.
    EXPECT_EQ(Alerts.Texts.size(), 1);
    EXPECT_EQ(Com("A"), nullptr);
}

TEST_F(TransformCommandsTest, ThePopupCheckRefusesPopupsAndComponentsInsideThem)
{
    // An empty list passes, so a true result does not mean there is anything to transform.
    EXPECT_TRUE(CanTransComsToPopup({}));
    LoadWith(Control("A", "Button", 0, 100, 50));
    auto *panel = qobject_cast<TZorvPopupPanelBase *>(
        Worker->RootGroup()->CreateNewCom(QStringLiteral("PopupPanel"), QPointF(10, 10), false, QString()));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->HasPopupParts());
    auto *content = qobject_cast<TZorvGroup *>(panel->Content());
    TZorvComponent *inside = content->CreateNewCom(QStringLiteral("Button"), QPointF(5, 5), false, QString());
    ASSERT_NE(inside, nullptr);
    EXPECT_TRUE(CanTransComsToPopup({Com("A")}));
    EXPECT_FALSE(CanTransComsToPopup({Com("A"), inside}));
    EXPECT_FALSE(CanTransComsToPopup({panel}));
}

TEST_F(TransformCommandsTest, RepeaterAndImageCommandsActOnTheSelectionAndRespectTheLock)
{
    LoadWith(Control("A", "Button", 0, 100, 50) + Control("B", "Button", 1, 200, 120));
    Select({});
    EXPECT_EQ(ExecTransToImage(Worker.get()), nullptr);
    EXPECT_EQ(ExecTransToRepeater(Worker.get()), nullptr);
    EXPECT_EQ(ExecTransToImage(nullptr), nullptr);

    // The value false locks the page and true unlocks it. The lock must be lifted again below, or
    // the conversions that follow would return null too.
    TMessageManager::DefaultManager().SendMessage(nullptr, new TZorvPageLockedMessage(false));
    Select({"A"});
    EXPECT_EQ(ExecTransToImage(Worker.get()), nullptr);
    EXPECT_EQ(ExecTransToRepeater(Worker.get()), nullptr);
    EXPECT_EQ(ExecTransToPopupPanel(Worker.get()), nullptr);
    EXPECT_EQ(Worker->RootGroup()->ChildIDs(), QStringList({"A", "B"}));
    TMessageManager::DefaultManager().SendMessage(nullptr, new TZorvPageLockedMessage(true));

    Select({"B", "A"}); // the first selected is the one turned into an image
    TZorvComponent *img = ExecTransToImage(Worker.get());
    ASSERT_NE(img, nullptr);
    EXPECT_NE(qobject_cast<TZorvImage *>(img), nullptr);
    // The image takes over the ID of the component it replaces.
    EXPECT_EQ(img->ID(), "B");
    EXPECT_TRUE(Alerts.Texts.isEmpty()) << "a button is converted without a question";

    // A was selected too but not converted, so it is still there to become a repeater.
    Select({"A"});
    EXPECT_NE(ExecTransToRepeater(Worker.get()), nullptr);
}

} // namespace
