// The side panels of the main window: the left one comes back at its
// remembered width (at least 210), the expand button hides both while one
// shows, and Ctrl+Tab steps through the library panels.
#include "MainWindowFixture.h"

#include "EnglishMessageTexts.h"

#include <QSplitter>
#include <QToolButton>

namespace {

using zvtest::MainWindowFixture;

class MainPanelsTest : public MainWindowFixture
{
protected:
    TFrm_Main &Open()
    {
        const QString file = MakeProject(QStringLiteral("panels.zv"), {"Home"});
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(file, true);
        QCoreApplication::processEvents();
        return w;
    }
    TEnglishMessageTexts English;
};

TEST_F(MainPanelsTest, TheLeftPanelComesBackAtItsWidthAndNeverBelow210)
{
    TFrm_Main &w = Open();
    struct Case { int Stored; int Shown; };
    for (const Case c : {Case{209, 210}, Case{300, 300}}) {
        w.SetLeftPanelHidden(true);
        EXPECT_FALSE(w.Rect_LeftPanel->isVisible());
        EXPECT_FALSE(GetAppOption()->IsLeftPanelVisible);
        GetAppOption()->LeftPanelExpandWidth = c.Stored;
        w.SetLeftPanelHidden(false);
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.Rect_LeftPanel->isVisible());
        EXPECT_EQ(w.Rect_LeftPanel->width(), c.Shown) << c.Stored;
    }
    // Hiding remembers the width it had.
    w.SetLeftPanelHidden(true);
    EXPECT_EQ(GetAppOption()->LeftPanelExpandWidth, 300);
}

TEST_F(MainPanelsTest, TheExpandButtonHidesBothWhileOneShowsAndThenShowsBoth)
{
    TFrm_Main &w = Open();
    QToolButton *button = w.LayExpandButton();
    ASSERT_TRUE(button->isVisible());
    w.SetLeftPanelHidden(true);
    ASSERT_TRUE(w.Lay_RightPanel->isVisible());
    EXPECT_EQ(button->property("Tag").toInt(), 1);
    EXPECT_EQ(button->property("ZvHint").toString(), QStringLiteral("Hide sidebar"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(w.Lay_RightPanel->isVisible());
    EXPECT_FALSE(w.Rect_LeftPanel->isVisible());
    EXPECT_FALSE(GetAppOption()->IsRightPanelVisible);
    EXPECT_EQ(button->property("Tag").toInt(), 0);
    EXPECT_EQ(button->property("ZvHint").toString(), QStringLiteral("Show sidebar"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(w.Lay_RightPanel->isVisible());
    EXPECT_TRUE(w.Rect_LeftPanel->isVisible());
    EXPECT_TRUE(GetAppOption()->IsLeftPanelVisible);
    EXPECT_EQ(button->property("Tag").toInt(), 1);
}

TEST_F(MainPanelsTest, CtrlTabStepsThroughTheLibraryPanels)
{
    TFrm_Main &w = Open();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    ASSERT_EQ(w.CurrentLibType(), LtCom);
    for (TLibType next : {LtIcon, LtUserLibs, LtMaster, LtCom}) {
        QTest::keyClick(&w, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(w.CurrentLibType(), next);
    }
}

TEST_F(MainPanelsTest, ASplitterDoubleClickTogglesItsPanelAndADragRemembersTheWidth)
{
    TFrm_Main &w = Open();
    QSplitterHandle *left = w.MainSplitter()->handle(1);
    QSplitterHandle *right = w.MainSplitter()->handle(2);
    QTest::mouseDClick(left, Qt::LeftButton, {}, QPoint(1, 50));
    EXPECT_FALSE(w.Rect_LeftPanel->isVisible());
    EXPECT_FALSE(GetAppOption()->IsLeftPanelVisible);
    QTest::mouseDClick(left, Qt::LeftButton, {}, QPoint(1, 50));
    EXPECT_TRUE(w.Rect_LeftPanel->isVisible());
    QTest::mouseDClick(right, Qt::LeftButton, {}, QPoint(1, 50));
    EXPECT_FALSE(w.Lay_RightPanel->isVisible());
    EXPECT_FALSE(GetAppOption()->IsRightPanelVisible);
    QTest::mouseDClick(right, Qt::LeftButton, {}, QPoint(1, 50));
    EXPECT_TRUE(w.Lay_RightPanel->isVisible());

    // Dragging the left splitter 40 pixels to the right: the wider panel is remembered.
    QCoreApplication::processEvents();
    const int before = w.Rect_LeftPanel->width();
    const QPoint start = left->mapToGlobal(QPoint(1, 50));
    auto send = [left](QEvent::Type AType, QPoint AGlobal, Qt::MouseButton AButton, Qt::MouseButtons AButtons) {
        QMouseEvent e(AType, QPointF(left->mapFromGlobal(AGlobal)), QPointF(AGlobal), AButton, AButtons, Qt::NoModifier);
        QApplication::sendEvent(left, &e);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + QPoint(40, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(w.Rect_LeftPanel->width(), before + 40);
    EXPECT_EQ(GetAppOption()->LeftPanelExpandWidth, before + 40);
}

} // namespace
