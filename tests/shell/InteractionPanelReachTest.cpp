// A command's parameters reached in the interaction editor of the real window: the target
// picker and the event dialog leave nothing over the panels that takes the mouse, and the
// parameter frame of a command just added is in sight at the window sizes designers use,
// set with the mouse and played in the preview.
#include "InteractionDriving.h"
#include "SystemInput.h"
#include "ZvLocalService.h"

#include <EnglishMessageTexts.h>
#include <TestSupport.h>

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <controls/VaskTabButtons.h>
#include <controls/ZorvColorRules.h>
#include <controls/ZorvColorboxs.h>
#include <document/UZorvInteractiveData.h>
#include <editor/UZorvLockLayers.h>
#include <editor/UZorvPageWorker.h>
#include <interactions/FrameCmdParams.h>
#include <interactions/FrameInteractivePanel.h>
#include <interactions/UInteractiveTargetComTreeSelector.h>
#include <panels/UPageLinkPanel.h>
#include <panels/UPropPanelContainer.h>
#include <panels/UZorvControls.h>
#include <panels/UZorvTreeView.h>

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace zvtest;

namespace {

class InteractionPanelReachTest : public InteractionDriving
{
protected:
    TEnglishMessageTexts English;

    /** Two buttons: "A", whose interactions are edited, and "T". */
    TFrm_Main &OpenButtons(QSize ASize)
    {
        return OpenSized(ASize, [](TZorvPageWorker &W) {
            ASSERT_NE(Make(W, QStringLiteral("Button"), QPointF(300, 300), QStringLiteral("A")), nullptr);
            ASSERT_NE(Make(W, QStringLiteral("Button"), QPointF(300, 400), QStringLiteral("T")), nullptr);
        });
    }
};

} // namespace

/** The picker's placement once asked for the picker's own window, which made the panel and every
 *  sibling on the way up to the window native: the unlocked lock layer over the property panel
 *  then took every press and wheel turn there from the window system, for good. */
TEST_F(InteractionPanelReachTest, AfterThePickerAndTheEventDialogThePanelTheCanvasAndTheTreeTakeTheMouse)
{
    TFrm_Main &w = OpenButtons(QSize(1600, 1000));
    ExpectTakesTheMouse("after opening the project");
    ClickOnCanvas(Com("A"));
    TFrame_InteractivePanel *panel = ShowInteractions();
    ASSERT_TRUE(panel->isVisible());
    ASSERT_TRUE(AddCommand(nullptr, QStringLiteral("Set Color")));
    ASSERT_EQ(panel->Lst_Commands->count(), 1);
    EXPECT_FALSE(w.FPropPanelContainer->LockLayer()->isVisible()) << "an unlocked layer lies hidden";
    ExpectTakesTheMouse("after the event dialog's OK");

    // The wheel over the lists scrolls them, and a press on the command row reaches it.
    QScrollBar *bar = panel->VertScrollBox1->verticalScrollBar();
    bar->setValue(bar->maximum());
    const int before = bar->value();
    QWidget *lists = panel->VertScrollBox1->viewport();
    SystemWheel(lists, lists->rect().center(), 3);
    EXPECT_LT(bar->value(), before) << "the wheel scrolled the interaction editor";
    EXPECT_EQ(ErrorsText(), std::string());
}

/** Opened with both sections in the interactions tab left open, the editor was laid out below a
 *  page-link section not yet stacked, so its lower part lay under the outline; and nothing
 *  brought the frame of a command just added into sight. */
TEST_F(InteractionPanelReachTest, ASetColorMadeAtEitherWindowSizeShowsItsColourBoxInSightAndPlaysIt)
{
    for (const QSize size : {QSize(1600, 1000), QSize(1366, 768)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        TFrm_Main &w = OpenButtons(size);
        TZorvPropPanelContainer *box = w.FPropPanelContainer;
        ClickOnCanvas(Com("A"));
        TFrame_InteractivePanel *panel = ShowInteractions();
        // The editor ends where the panel ends: none of it lies under the outline.
        const QRect editor(panel->mapTo(&w, QPoint(0, 0)), panel->size());
        EXPECT_LE(editor.bottom(), QRect(box->mapTo(&w, QPoint(0, 0)), box->size()).bottom());
        EXPECT_LT(editor.bottom(), w.Lay_Outline->mapTo(&w, QPoint(0, 0)).y());

        ASSERT_TRUE(AddCommand(nullptr, QStringLiteral("Set Color")));
        ASSERT_EQ(panel->Lst_Commands->count(), 1);
        auto *frame = qobject_cast<TFrame_CmdColor *>(panel->ParamPanel());
        ASSERT_NE(frame, nullptr) << "the colour frame is shown";
        EXPECT_TRUE(InSight(panel->Lst_Commands->viewport())) << "the command list stays in sight";
        TVaskComboColorBox *colour = frame->Color_Background;
        ASSERT_TRUE(ClickInSight(colour));
        ASSERT_TRUE(colour->IsDroppedDown());
        const int cell = ZvColorRules::FirstPaletteCell(0x0000FF);
        ASSERT_GE(cell, 0);
        SystemClick(colour->ColorGrid(), ZvColorRules::PaletteCells()[size_t(cell)].Rect.center().toPoint());
        QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget() : colour, Qt::Key_Escape);
        QCoreApplication::processEvents();
        const quint32 chosen = colour->Color();
        TInteractiveCommand *cmd = panel->CurrentTarget()->CommandItems[0];
        EXPECT_EQ(cmd->GetValue(QStringLiteral("ToValue")).toULongLong(), quint64(chosen));
        ASSERT_NE(chosen, Com("A")->GetColor()) << "a colour the button does not have";
        ExpectTakesTheMouse("after the colour was set");

        ASSERT_NE(StartPreview(), nullptr);
        ClickOnCanvas(Com("A"));
        EXPECT_TRUE(zvtest::WaitFor([&] { return Com("A") && Com("A")->GetColor() == chosen; }))
            << "the press played the colour";
        StopPreview();
        EXPECT_NE(Com("A")->GetColor(), chosen) << "leaving the preview gives the colour back";
        ExpectTakesTheMouse("after the preview");
        EXPECT_EQ(ErrorsText(), std::string());
        Window.reset();
        QCoreApplication::processEvents();
    }
}

/** The sweep over what the property panel opens: the page-link section's page tree, the target
 *  picker, the event dialog, the colour drop-downs of a command and of a property row, and a
 *  shape's border-sides pop-up. Each opened and closed as the designer does it leaves the panel,
 *  the canvas and the project tree taking the mouse, with no widget given a window of its own. */
TEST_F(InteractionPanelReachTest, EveryPopupThePropertyPanelOpensLeavesTheWindowTakingTheMouse)
{
    TFrm_Main &w = OpenSized(QSize(1600, 1000), [](TZorvPageWorker &W) {
        ASSERT_NE(Make(W, QStringLiteral("Button"), QPointF(300, 300), QStringLiteral("A")), nullptr);
        ASSERT_NE(Make(W, QStringLiteral("Shape"), QPointF(300, 450), QStringLiteral("R")), nullptr);
    });
    TZorvPropPanelContainer *box = w.FPropPanelContainer;
    auto closeWithEscape = [](QWidget *APopup) {
        if (APopup && APopup->isVisible())
            QTest::keyClick(APopup, Qt::Key_Escape);
        QCoreApplication::processEvents();
    };
    ClickOnCanvas(Com("A"));
    TFrame_InteractivePanel *panel = ShowInteractions();

    // The page-link section's page tree.
    TPageLinkPanel *links = box->PageLinkPanel();
    SystemClick(links->LinkSetBar()->Label(), links->LinkSetBar()->Label()->rect().center());
    ASSERT_TRUE(links->TargetPageSelector()->isVisible()) << "the target line opens the page tree";
    closeWithEscape(links->TargetPageSelector());
    ExpectTakesTheMouse("after the page tree of the link");

    // The target picker, closed without a pick.
    ASSERT_TRUE(ClickInSight(panel->Btn_Add_Target));
    ASSERT_NE(panel->TargetComSelector(), nullptr);
    closeWithEscape(panel->TargetComSelector()->PopupWidget());
    ExpectTakesTheMouse("after the target picker");

    // The event dialog, and the colour drop-down of the command it made.
    ASSERT_TRUE(AddCommand(nullptr, QStringLiteral("Set Color")));
    ExpectTakesTheMouse("after the event dialog");
    auto *frame = qobject_cast<TFrame_CmdColor *>(panel->ParamPanel());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(ClickInSight(frame->Color_Background));
    ASSERT_TRUE(frame->Color_Background->IsDroppedDown());
    closeWithEscape(QApplication::activePopupWidget());
    ExpectTakesTheMouse("after the command's colour drop-down");

    // The properties tab: a property row's colour drop-down.
    QWidget *tab = box->SwitchBar()->Items()[0];
    SystemClick(tab, tab->rect().center());
    TVaskComboColorBox *colour = nullptr;
    for (TVaskComboColorBox *c : box->LayoutProp()->findChildren<TVaskComboColorBox *>())
        if (c->isVisible() && !colour)
            colour = c;
    ASSERT_NE(colour, nullptr);
    SystemClick(colour, QPoint(5, 5));
    ASSERT_TRUE(colour->IsDroppedDown());
    closeWithEscape(QApplication::activePopupWidget());
    ExpectTakesTheMouse("after a property row's colour drop-down");

    // A shape's border sides.
    ClickOnCanvas(Com("R"));
    TRectangleBorderModeSelector *sides = nullptr;
    for (TRectangleBorderModeSelector *c : box->findChildren<TRectangleBorderModeSelector *>())
        if (c->isVisible())
            sides = c;
    ASSERT_NE(sides, nullptr);
    SystemClick(sides->ButtonCtrl(), QPoint(5, 5));
    ASSERT_TRUE(sides->Popup()->isVisible());
    closeWithEscape(sides->Popup());
    ExpectTakesTheMouse("after the border sides");
    EXPECT_EQ(ErrorsText(), std::string());
}

/** A lock layer that has a window of its own gets the presses over it from the window system
 *  before any widget is asked, transparent to the mouse or not: unlocked, it is out of the way. */
TEST(LockLayerWithAWindowOfItsOwn, UnlockedItLeavesThePressToWhatLiesBelowLockedItTakesIt)
{
    QWidget window;
    window.resize(400, 300);
    auto *below = new QPushButton(QStringLiteral("below"), &window);
    below->setGeometry(window.rect());
    auto *layer = new TZorvLockLayer(&window);
    layer->setGeometry(window.rect());
    window.show();
    QCoreApplication::processEvents();
    (void)layer->winId();
    const QPoint middle = window.rect().center();

    layer->SetIsLocked(false);
    EXPECT_EQ(SystemPressReceiver(&window, middle), below);
    layer->SetIsLocked(true);
    EXPECT_EQ(SystemPressReceiver(&window, middle), layer);
    // What its owner asked is kept: hidden by its owner, a lock does not show it.
    layer->hide();
    layer->SetIsLocked(false);
    layer->SetIsLocked(true);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(SystemPressReceiver(&window, middle), below);
}
