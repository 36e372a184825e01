/*
 * Checks a splitter that resizes the panel beside it, using plain child widgets with fixed
 * geometry in a 400 by 200 form. Simulated drags run through press, move and release, and the
 * panel's width is read afterwards. The grip is tested apart from this: its triangle's direction,
 * and a click on it that must leave the panel alone.
 */
#include <controls/VaskSplitter.h>

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drags sideways by dx pixels. The move event is built by hand so that it carries the left button
// as held down.
void Drag(TVaskSplitter *s, int dx)
{
    const QPoint start(2, 10);
    QTest::mousePress(s, Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(dx, 0)), s->mapToGlobal(QPointF(start + QPoint(dx, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s, &move);
    QTest::mouseRelease(s, Qt::LeftButton, {}, start + QPoint(dx, 0));
}

} // namespace

TEST(Splitter, DragResizesTheLeftPanelWithinTheRoom)
{
    QWidget form;
    form.resize(400, 200);
    auto *panel = new QWidget(&form);
    panel->setGeometry(0, 0, 100, 200);
    auto *splitter = new TVaskSplitter(&form);
    splitter->setGeometry(100, 0, 5, 200);
    // The panel ends at x 100, just where the splitter starts, which makes it the one to resize.
    EXPECT_EQ(splitter->FindTarget(), panel);
    int changes = 0;
    splitter->OnChange = [&](QObject *) { ++changes; };
    Drag(splitter, 50);
    EXPECT_EQ(panel->width(), 150);
    EXPECT_EQ(changes, 1);
    // Room: 400 - 20 - (150 + 5) + 150 = 375; the panel may not grow past it.
    Drag(splitter, 500);
    EXPECT_EQ(splitter->MaxSize(), 375);
    // The drag asks for 150 + 500 = 650 and gets the limit.
    EXPECT_EQ(panel->width(), 375);
    // Below MinSize it stops at MinSize.
    Drag(splitter, -1000);
    EXPECT_EQ(panel->width(), 20);
}

TEST(Splitter, GripTrianglePointsWhereAClickMovesThePanel)
{
    QWidget form;
    form.resize(400, 200);
    auto *splitter = new TVaskSplitter(&form);
    splitter->setGeometry(0, 0, 6, 200);
    QPolygonF tri = splitter->GripTriangle();
    ASSERT_EQ(tri.size(), 3);
    EXPECT_GT(tri[1].x(), tri[0].x()); // right-pointing at x 0
    splitter->move(100, 0);
    tri = splitter->GripTriangle();
    EXPECT_LT(tri[0].x(), tri[1].x());
    EXPECT_EQ(tri[1].x(), tri[2].x()); // left-pointing: apex at the left

    auto *bottom = new TVaskSplitter(&form);
    // 194 + 6 = 200 puts the splitter flush with the form's bottom edge, the case in which the
    // triangle points up.
    bottom->setGeometry(0, 194, 400, 6);
    bottom->SetAlign(saBottom);
    tri = bottom->GripTriangle();
    ASSERT_EQ(tri.size(), 3);
    EXPECT_LT(tri[0].y(), tri[1].y()); // up-pointing when touching the bottom
}

TEST(Splitter, ClickingTheGripReportsADoubleClickAndDoesNotDrag)
{
    QWidget form;
    form.resize(400, 200);
    auto *panel = new QWidget(&form);
    panel->setGeometry(0, 0, 100, 200);
    auto *splitter = new TVaskSplitter(&form);
    splitter->setGeometry(100, 0, 5, 200);
    int dbl = 0;
    splitter->OnDblClick = [&](QObject *) { ++dbl; };
    // The grip is a widget of its own, so the click goes to it and not to the splitter. One single
    // click is enough to raise OnDblClick.
    QTest::mouseClick(splitter->Grip(), Qt::LeftButton, {}, QPoint(2, 20));
    EXPECT_EQ(dbl, 1);
    EXPECT_EQ(panel->width(), 100);
    EXPECT_EQ(splitter->CursorShape(), Qt::SplitHCursor);
    splitter->SetDragAvailable(false);
    EXPECT_EQ(splitter->CursorShape(), Qt::ArrowCursor);
}
