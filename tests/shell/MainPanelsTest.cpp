// The side panels of the main window: the left one comes back at its
// remembered width (at least 210), the expand button hides both while one
// shows, Ctrl+Tab and the tab bar step through the library panels, and the
// tab bar's button expands the resource area.
#include "MainWindowFixture.h"

#include "EnglishMessageTexts.h"
#include "TestSupport.h"

#include <editor/UZorvWorkArea.h>
#include <foundation/UZorvaneOptions.h>
#include <shell/FrameLibButtonBar.h>
#include <shell/FrameProjectPanel.h>
#include <shell/UMainPanelLayout.h>

#include <QLabel>
#include <QTest>

#include <QSplitter>
#include <QSplitterHandle>
#include <QStyle>
#include <QToolButton>

namespace {

using zvtest::MainWindowFixture;

/** The tabs of the bar that show their chosen picture. */
QList<TLibType> CheckedTabs(const TFrame_LibButtonBar &ABar)
{
    QList<TLibType> checked;
    for (TLibType type : {LtCom, LtIcon, LtUserLibs, LtMaster}) {
        QWidget *tab = ABar.Tab(type);
        int shown = 0;
        for (QLabel *img : tab->findChildren<QLabel *>())
            if (img->isVisibleTo(tab) && img->objectName().endsWith(QLatin1String("_Checked")))
                ++shown;
        if (shown)
            checked << type;
    }
    return checked;
}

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
    TFrame_LibButtonBar *bar = w.LibsButtonBar();
    for (TLibType next : {LtIcon, LtUserLibs, LtMaster, LtCom}) {
        QTest::keyClick(&w, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(w.CurrentLibType(), next);
        // The tab bar shows the panel shown.
        EXPECT_EQ(bar->LibType(), next);
        EXPECT_EQ(CheckedTabs(*bar), QList<TLibType>{next});
    }
}

TEST_F(MainPanelsTest, TheTabBarsTabsShowTheirPanelsAndItsButtonExpandsTheResourceArea)
{
    TFrm_Main &w = Open();
    TFrame_LibButtonBar *bar = w.LibsButtonBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    // Each tab clicked shows its panel alone.
    const std::pair<TLibType, QWidget *> panels[] = {
        {LtIcon, w.Pnl_Icons}, {LtUserLibs, w.Pnl_MyLibs}, {LtMaster, w.Pnl_Master}, {LtCom, w.Pnl_Coms}};
    for (const auto &[type, panel] : panels) {
        QTest::mouseClick(bar->Tab(type), Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(w.CurrentLibType(), type);
        EXPECT_EQ(CheckedTabs(*bar), QList<TLibType>{type});
        for (QWidget *other : {w.Pnl_Coms, w.Pnl_Icons, w.Pnl_MyLibs, w.Pnl_Master})
            EXPECT_EQ(other->isVisible(), other == panel) << other->objectName().toStdString();
    }
    zvtest::SaveShot(w.Rect_LeftPanel->grab(), QStringLiteral("left-panel-tabs.png"));
    // The button maximises the area and restores it; the project panel's switch and the
    // options follow, and the hint says what the next click does.
    auto hint = [bar] { return bar->Rect_Layout->property("ZvHint").toString(); };
    ASSERT_EQ(w.LibsExpandState(), esNormal);
    EXPECT_EQ(hint(), QStringLiteral("Expand"));
    QTest::mouseClick(bar->Rect_Layout, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(w.LibsExpandState(), esMax);
    EXPECT_EQ(GetAppOption()->MainView()->LibsPanelExpandState, esMax);
    EXPECT_EQ(w.ProjectPanel()->LibsExpandState(), esMax);
    EXPECT_EQ(hint(), QStringLiteral("Restore"));
    EXPECT_TRUE(bar->Img_Restore->isVisibleTo(bar));
    EXPECT_FALSE(bar->Img_Max->isVisibleTo(bar));
    QTest::mouseClick(bar->Rect_Layout, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(w.LibsExpandState(), esNormal);
    EXPECT_EQ(w.ProjectPanel()->LibsExpandState(), esNormal);
    EXPECT_EQ(hint(), QStringLiteral("Expand"));
    // Folded from the project panel, the bar follows; its button then maximises.
    w.ProjectPanel()->SetLibsExpandState(esMin);
    EXPECT_EQ(w.LibsExpandState(), esMin);
    EXPECT_EQ(bar->LibsExpandState(), esMin);
    QTest::mouseClick(bar->Rect_Layout, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(w.LibsExpandState(), esMax);
    EXPECT_EQ(w.ProjectPanel()->LibsExpandState(), esMax);
}

TEST(LibButtonBarTest, ATypeSetAgainIsReportedAgainAndAnExpandStateOnlyWhenItChanges)
{
    TEnglishMessageTexts english;
    TFrame_LibButtonBar bar;
    bar.show();
    QList<TLibType> types;
    QList<TLibsExpandState> states;
    bar.LibTypeChangedProc = [&types](TLibType AValue) { types << AValue; };
    bar.OnLibsExpandStateChageProc = [&states](TLibsExpandState AValue) { states << AValue; };
    bar.SetLibType(LtMaster);
    bar.SetLibType(LtMaster);
    EXPECT_EQ(types, (QList<TLibType>{LtMaster, LtMaster}));
    EXPECT_EQ(CheckedTabs(bar), QList<TLibType>{LtMaster});
    // The event of an owner goes first: the procedure is then not told.
    QList<TLibType> owner;
    bar.OnLibTypeChanged = [&owner](TLibType AValue) { owner << AValue; };
    QTest::mouseClick(bar.Tab(LtIcon), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(owner, QList<TLibType>{LtIcon});
    EXPECT_EQ(types.size(), 2);
    // The same state again: no report, but the pictures and the hint are set again.
    bar.Img_Max->setVisible(false);
    bar.SetLibsExpandState(esNormal);
    EXPECT_TRUE(states.isEmpty());
    EXPECT_TRUE(bar.Img_Max->isVisibleTo(&bar));
    EXPECT_EQ(bar.Rect_Layout->property("ZvHint").toString(), QStringLiteral("Expand"));
    // From a folded area the button maximises it.
    bar.SetLibsExpandState(esMin);
    QTest::mouseClick(bar.Rect_Layout, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(states, (QList<TLibsExpandState>{esMin, esMax}));
    EXPECT_EQ(bar.Rect_Layout->property("ZvHint").toString(), QStringLiteral("Restore"));
}

TEST_F(MainPanelsTest, TheSplittersHandlesAreFlatGreyAndThePanelsKeepThePlainStyle)
{
    TFrm_Main &w = Open();
    QSplitter *project = w.findChild<QSplitter *>(QStringLiteral("VaskSplitter_Project"));
    ASSERT_NE(project, nullptr);
    for (QSplitter *s : {w.MainSplitter(), project}) {
        for (int i = 1; i < s->count(); ++i) {
            QSplitterHandle *h = s->handle(i);
            if (!h->isVisible() || h->width() == 0 || h->height() == 0)
                continue;
            const QImage picture = h->grab().toImage();
            EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(0xEE, 0xEE, 0xEE))
                << s->objectName().toStdString() << " handle " << i;
        }
    }
    // A style sheet on a splitter would put everything below it under the style-sheet
    // style: slower to polish and to paint, the canvas included.
    for (QWidget *below : {static_cast<QWidget *>(w.Rect_LeftPanel), w.Lay_RightPanel,
                           static_cast<QWidget *>(w.WorkContainer())})
        if (below)
            EXPECT_STRNE(below->style()->metaObject()->className(), "QStyleSheetStyle") << below->objectName().toStdString();
}

TEST_F(MainPanelsTest, ASplitterDoubleClickTogglesItsPanelAndADragRemembersTheWidth)
{
    TFrm_Main &w = Open();
    QSplitterHandle *left = w.MainSplitter()->handle(1);
    QSplitterHandle *right = w.MainSplitter()->handle(2);
    QTest::mouseDClick(left, Qt::LeftButton, {}, QPoint(1, 50));
    EXPECT_FALSE(w.Rect_LeftPanel->isVisible());
    EXPECT_FALSE(GetAppOption()->IsLeftPanelVisible);
    // The layout after the double click is remembered.
    EXPECT_FALSE(PanelLayout(w).LeftVisible);
    EXPECT_TRUE(PanelLayout(w).RightVisible);
    QTest::mouseDClick(left, Qt::LeftButton, {}, QPoint(1, 50));
    EXPECT_TRUE(w.Rect_LeftPanel->isVisible());
    QTest::mouseDClick(right, Qt::LeftButton, {}, QPoint(1, 50));
    EXPECT_FALSE(w.Lay_RightPanel->isVisible());
    EXPECT_FALSE(GetAppOption()->IsRightPanelVisible);
    EXPECT_TRUE(PanelLayout(w).LeftVisible);
    EXPECT_FALSE(PanelLayout(w).RightVisible);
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
