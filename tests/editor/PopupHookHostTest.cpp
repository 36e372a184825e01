/*
 * Checks that TFormPopupHookHost puts its mouse hooks ahead of those already on the form, and that
 * it can turn a form point into a page point. The page worker sits at an offset inside a plain
 * form, so the two kinds of point differ. Clicks are fired by hand through the manager.
 */
#include "PageWorkerFixture.h"

#include <controls/URootUI.h>
#include <editor/UPopupHookHost.h>

#include <QApplication>

namespace {

class PopupHookHostTest : public PageWorkerFixture
{
protected:
    PopupHookHostTest() : PageWorkerFixture(QSize(900, 700)) {}
};

TEST_F(PopupHookHostTest, HooksRunFirstWithFormPointsMappedOntoThePage)
{
    LoadWith(QString());
    QWidget form;
    form.resize(1200, 900);
    Worker->setParent(&form);
    Worker->move(60, 30);
    form.show();
    QApplication::processEvents();

    TFormUIManager manager;
    manager.HookMouseDown(MakeHook<TMouseHookEvent>(&form, "main", [](QObject *, TMouseButton, TShiftState, float, float) {}));
    TFormPopupHookHost host(manager, *Worker, &form);
    // Just the address of key identifies the hook, for adding and for removing it.
    const int key = 0;
    QList<QPointF> clicks;
    host.HookMouseDown(&key, [&](TMouseButton, TShiftState, float X, float Y) { clicks << QPointF(X, Y); });
    ASSERT_EQ(manager.MouseDownKeys().size(), 2u);
    EXPECT_EQ(manager.MouseDownKeys().front().Object, &key) << "a priority hook";

    // The form point over page point (120, 80).
    const QPoint inView = Worker->mapFromScene(Worker->RootGroup()->mapToScene(QPointF(120, 80)));
    const QPoint atForm = form.mapFromGlobal(Worker->viewport()->mapToGlobal(inView));
    EXPECT_LT((host.FormToPage(atForm) - QPointF(120, 80)).manhattanLength(), 1.0);
    EXPECT_EQ(host.CurrentPageID(), Page->ID());

    manager.ExecHookMouseDown(mbLeft, {}, float(atForm.x()), float(atForm.y()));
    ASSERT_EQ(clicks.size(), 1);
    // The hook gets the form point unchanged; mapping it to the page is a separate call to
    // FormToPage.
    EXPECT_EQ(clicks[0], QPointF(atForm));
    host.UnHookMouseDown(&key);
    manager.ExecHookMouseDown(mbLeft, {}, 1, 1);
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_EQ(manager.MouseDownKeys().size(), 1u);
    // A QWidget deletes its children, so the fixture's worker must leave the form before the form
    // goes out of scope.
    Worker->setParent(nullptr);
}

} // namespace
