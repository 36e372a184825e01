/*
 * Drives TFrm_Dialog as a user would and checks its sizes, buttons, keys, closing, painting and
 * position. TSizedDialog repeats the creation order of real dialogs, and ExecWithKey presses one
 * key inside the modal loop. Since exec() blocks, actions on a running dialog are queued with a
 * zero timer beforehand and run once its event loop turns. The expected sizes assume compositing,
 * which adds a shadow margin around the box; one test switches it off and restores it, because the
 * setting is shared by all dialogs.
 */
#include "TestSupport.h"
#include "ZvLocalService.h"
#include <controls/UDialogForm.h>
#include <controls/VaskControls.h>

#include <foundation/UGlobalTypes.h>
#include <platform/ZvMessaging.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>

namespace {

/** A dialog as every concrete one is made: size its content, then configure. */
class TSizedDialog : public TFrm_Dialog
{
public:
    // The content size has to be set before DoCreateInitia, whose first call enlarges the current
    // size by margins and button bar. In the other order the margins would be overwritten.
    TSizedDialog(TDialogButtonTypes buttons, TDialogShortKeyTypes keys, bool centred, QSize content = QSize(500, 200))
    {
        resize(content);
        DoCreateInitia(buttons, keys, centred);
    }
};

/** Runs the dialog modally and sends the key once it is up; returns the modal result. */
int ExecWithKey(TFrm_Dialog &dlg, int key, QWidget *focus = nullptr)
{
    // The lambda may capture locals by reference because exec() keeps this function on the stack
    // until the dialog ends.
    QTimer::singleShot(0, &dlg, [&] {
        if (focus)
            focus->setFocus();
        // The key goes to the focused control first, and reaches the dialog only if that control
        // ignores it.
        QWidget *target = focus ? focus : static_cast<QWidget *>(&dlg);
        QTest::keyClick(target, Qt::Key(key));
        // A dialog ended by the key is already hidden. Otherwise 99 ends it, a result no button
        // gives, so the test cannot hang and callers can see that the key did nothing.
        if (dlg.isVisible())
            dlg.done(99); // the key did not end it
    });
    return dlg.exec();
}

} // namespace

TEST(DialogForm, FirstAdjustmentAddsTheBoxMargins)
{
    TSizedDialog none(TDialogButtonTypes{}, TDialogShortKeyTypes{StReturn, StEscape}, false);
    EXPECT_EQ(none.size(), QSize(500 + 72, 200 + 74));
    // isVisibleTo tells whether the bar would show along with its dialog, so nothing has to be put
    // on screen.
    EXPECT_FALSE(none.BottomBar()->isVisibleTo(&none));

    // With buttons 50 more; the alert box is 572 x 324.
    TSizedDialog withButtons(TDialogButtonTypes{BtYes, BtNo}, TDialogShortKeyTypes{StReturn}, false);
    EXPECT_EQ(withButtons.size(), QSize(572, 324));

    // A second configuration keeps the window size and resets the skin.
    withButtons.SetSkin(DsDark);
    withButtons.DoCreateInitia(TDialogButtonTypes{BtOk}, TDialogShortKeyTypes{StReturn}, false);
    EXPECT_EQ(withButtons.size(), QSize(572, 324));
    EXPECT_EQ(withButtons.Skin(), DsDefault);

    // Later sizes are content sizes through SetFormSize.
    withButtons.SetFormSize(520, 220);
    // 520 + 72 = 592 across, and 220 + 74 + 50 = 344 down with the button bar.
    EXPECT_EQ(withButtons.size(), QSize(592, 344));
}

TEST(DialogForm, ButtonLayouts)
{
    TSizedDialog ok(TDialogButtonTypes{BtOk}, TDialogShortKeyTypes{StReturn}, false);
    EXPECT_TRUE(ok.ButtonOK()->isVisibleTo(&ok));
    EXPECT_FALSE(ok.ButtonCancel()->isVisibleTo(&ok));
    EXPECT_FALSE(ok.ButtonYes()->isVisibleTo(&ok));
    EXPECT_EQ(ok.ButtonOK()->width(), 86);
    // No right margin: the button ends at the bar's right padding edge.
    EXPECT_EQ(ok.ButtonOK()->geometry().right() + 1, ok.BottomBar()->width());
    EXPECT_EQ(ok.ButtonOK()->height(), 30);

    TSizedDialog centred(TDialogButtonTypes{BtOk, BtCancel}, TDialogShortKeyTypes{StReturn}, true);
    const QRect row = centred.ButtonsLayout()->geometry();
    // Two buttons of 86 side by side make 172, with no gap between them.
    EXPECT_EQ(row.size(), QSize(172, 30));
    EXPECT_EQ(row.left() + row.width() / 2, centred.BottomBar()->width() / 2);
    EXPECT_EQ(centred.ButtonOK()->width(), 86);
    EXPECT_EQ(centred.ButtonCancel()->width(), 86);
    EXPECT_LT(centred.ButtonOK()->x(), centred.ButtonCancel()->x());

    TSizedDialog yesNo(TDialogButtonTypes{BtYes, BtNo}, TDialogShortKeyTypes{StReturn}, false);
    EXPECT_EQ(yesNo.ButtonYes()->width(), 66);
    EXPECT_EQ(yesNo.ButtonNo()->width(), 86);
    EXPECT_FALSE(yesNo.ButtonOK()->isVisibleTo(&yesNo));
}

TEST(DialogForm, EnterAndEscapeOnlyWithTheirShortcuts)
{
    // 99 marks the cases where the key must leave the dialog open. Key_Enter is the keypad key,
    // which Qt reports separately from Key_Return.
    const struct {
        TDialogShortKeyTypes keys;
        int key;
        int result;
    } cases[] = {
        {TDialogShortKeyTypes{StReturn, StEscape}, Qt::Key_Return, mrOk},
        {TDialogShortKeyTypes{StReturn, StEscape}, Qt::Key_Escape, mrCancel},
        {TDialogShortKeyTypes{StEscape}, Qt::Key_Return, 99},
        {TDialogShortKeyTypes{StReturn}, Qt::Key_Escape, 99},
        {TDialogShortKeyTypes{StNone}, Qt::Key_Enter, 99},
    };
    for (const auto &c : cases) {
        // Yes/No only: Enter still gives OK, which callers must not take for Yes.
        TSizedDialog dlg(TDialogButtonTypes{BtYes, BtNo}, c.keys, false);
        EXPECT_EQ(ExecWithKey(dlg, c.key), c.result) << c.key;
    }
}

TEST(DialogForm, AFocusedControlThatTakesEnterKeepsTheDialogOpen)
{
    TSizedDialog dlg(TDialogButtonTypes{BtOk}, TDialogShortKeyTypes{StReturn, StEscape}, false);
    auto *memo = new QPlainTextEdit(dlg.ContentArea());
    auto *edit = new QLineEdit(dlg.ContentArea());
    // Moved down so that it does not lie on the memo's top edge.
    edit->move(0, 60);
    // The memo uses the key for a line break, so the dialog never sees it and the helper has to
    // end the run. The same dialog is then run again with the edit focused.
    EXPECT_EQ(ExecWithKey(dlg, Qt::Key_Return, memo), 99);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("\n"));
    // A single-line edit does not take Enter.
    EXPECT_EQ(ExecWithKey(dlg, Qt::Key_Return, edit), mrOk);
}

TEST(DialogForm, ButtonsAndCloseGiveTheirResults)
{
    const struct {
        TDialogButtonType button;
        int result;
    } cases[] = {{BtOk, mrOk}, {BtYes, mrYes}, {BtNo, mrNo}, {BtCancel, mrCancel}};
    for (const auto &c : cases) {
        // All four buttons are present each time, so a button wired to a neighbour's result would
        // be noticed.
        TSizedDialog dlg(TDialogButtonTypes{BtOk, BtYes, BtNo, BtCancel}, TDialogShortKeyTypes{StReturn}, false);
        QPushButton *b = c.button == BtOk ? dlg.ButtonOK() : c.button == BtYes ? dlg.ButtonYes()
                         : c.button == BtNo ? dlg.ButtonNo() : dlg.ButtonCancel();
        // Queued before exec() and delivered by its loop, so the click meets a running dialog.
        QTimer::singleShot(0, b, &QPushButton::click);
        EXPECT_EQ(dlg.exec(), c.result);
    }
    TSizedDialog dlg(TDialogButtonTypes{BtOk}, TDialogShortKeyTypes{StReturn}, false);
    // Emitting the signal tests the connection itself, without depending on where the close button
    // lies.
    QTimer::singleShot(0, &dlg, [&] { emit dlg.BtnCloseWin()->clicked(); });
    EXPECT_EQ(dlg.exec(), mrCancel);
}

TEST(DialogForm, ACloseRequestIsRefusedWhileTheFormCannotClose)
{
    TSizedDialog dlg(TDialogButtonTypes{BtOk}, TDialogShortKeyTypes{StReturn}, false);
    QTimer::singleShot(0, &dlg, [&] {
        // The flag both disables the close button and makes close() return false. It has to be set
        // back before the end, or the modal loop would never finish.
        dlg.SetFormCanClose(false);
        EXPECT_FALSE(dlg.BtnCloseWin()->isEnabled());
        EXPECT_FALSE(dlg.close());
        EXPECT_TRUE(dlg.isVisible());
        dlg.SetFormCanClose(true);
        EXPECT_TRUE(dlg.close());
    });
    EXPECT_EQ(dlg.exec(), mrCancel);
}

TEST(DialogForm, KeysAndPressesAreBroadcastFirst)
{
    // Both subscriptions write into this local list, so their order is recorded too.
    QStringList seen;
    auto &mm = TMessageManager::DefaultManager();
    const int k = mm.Subscribe<TFormKeyDownMessage>(
        [&](const void *, TFormKeyDownMessage &m) { seen << QStringLiteral("key %1").arg(m.Key); });
    const int m = mm.Subscribe<TFormMouseDownMessage>([&](const void *, TFormMouseDownMessage &msg) {
        seen << QStringLiteral("mouse %1,%2").arg(msg.X).arg(msg.Y);
    });
    TSizedDialog dlg(TDialogButtonTypes{BtOk}, TDialogShortKeyTypes{StReturn, StEscape}, false);
    auto *edit = new QLineEdit(dlg.ContentArea());
    QTimer::singleShot(0, &dlg, [&] {
        edit->setFocus();
        // Tab normally just moves the focus on, yet it has to be reported, because the broadcast
        // comes before the key is used.
        QTest::keyClick(edit, Qt::Key_Tab);
        // The point lies away from the edit, which sits in the top left corner.
        QTest::mouseClick(dlg.ContentArea(), Qt::LeftButton, {}, QPoint(200, 100));
        // Last, because Escape ends the dialog and with it exec().
        QTest::keyClick(&dlg, Qt::Key_Escape);
    });
    dlg.exec();
    // The handlers refer to a local list, so they must be gone before the test returns, or a later
    // message would write to freed memory.
    mm.Unsubscribe(k);
    mm.Unsubscribe(m);
    // Mouse positions are broadcast in the dialog's coordinates, so the point clicked in the
    // content area is mapped. The keys are expected as 9 and 27, not as Qt's own key values.
    const QPoint p = dlg.ContentArea()->mapTo(&dlg, QPoint(200, 100));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("key 9"), QStringLiteral("mouse %1,%2").arg(p.x()).arg(p.y()),
                                 QStringLiteral("key 27")}));
}

TEST(DialogForm, DrawsTheBoxTitleAndButtons)
{
    TSizedDialog dlg(TDialogButtonTypes{BtOk, BtCancel}, TDialogShortKeyTypes{StReturn}, false, QSize(300, 120));
    dlg.SetTitle(QStringLiteral("Title"));
    dlg.show();
    QApplication::processEvents();
    // Pixel positions below equal widget positions only at a device pixel ratio of 1.
    const QImage img = dlg.grab().toImage();
    zvtest::SaveShot(img, QStringLiteral("zv-dialog.png"));
    // Inside the box it is white; the shadow margin stays clear at the top corners.
    EXPECT_EQ(img.pixelColor(36 + 150, 10 + 80), QColor(Qt::white));
    // The box starts 36 from the left and 10 from the top, and its first pixel belongs to the grey
    // frame.
    EXPECT_EQ(img.pixelColor(36, 10), QColor(0x90, 0x90, 0x90));
    EXPECT_EQ(qAlpha(img.pixel(5, 5)), 0);
    EXPECT_EQ(dlg.TitleLabel()->text(), QStringLiteral("Title"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Title"));
}

TEST(DialogForm, AClickedControlRepaintsAloneOverTheShadowedBox)
{
    struct TPaints : QObject {
        QObject *Watched = nullptr;
        int Count = 0;
        // Only counts and returns false, so events still reach their targets although the filter
        // sits on the whole application.
        bool eventFilter(QObject *AObject, QEvent *AEvent) override
        {
            if (AObject == Watched && AEvent->type() == QEvent::Paint)
                ++Count;
            return false;
        }
    };
    TSizedDialog dlg(TDialogButtonTypes{BtOk}, TDialogShortKeyTypes{StReturn}, false, QSize(300, 160));
    auto *layout = new QVBoxLayout(dlg.ContentArea());
    auto *label = new QLabel(QStringLiteral("Stays as it is"), dlg.ContentArea());
    auto *check = new QCheckBox(QStringLiteral("Changes"), dlg.ContentArea());
    layout->addWidget(label);
    layout->addWidget(check);
    dlg.show();
    // The first painting has to be over before counting starts, or it would be taken for a repaint
    // caused by the click.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, zvtest::WaitCeilingMs));
    QApplication::processEvents();
    if (TFrm_Dialog::Compositing()) {
        // The shadow falls below the box.
        const QImage img = dlg.grab().toImage();
        EXPECT_GT(qAlpha(img.pixel(dlg.width() / 2, dlg.RectBack()->geometry().bottom() + 12)), 0);
    }

    TPaints paints;
    paints.Watched = label;
    qApp->installEventFilter(&paints);
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2)); // on its box
    // Repaints are posted, not done at once, so several rounds give a late one time to arrive
    // before the count is read.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(5);
    }
    qApp->removeEventFilter(&paints);
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(paints.Count, 0) << "a control elsewhere in the box was painted again";
}

TEST(DialogForm, WithoutCompositingTheBoxFillsTheWindow)
{
    // The inner block destroys the dialog before the old value returns, so it lives under one
    // setting throughout. The checks inside are EXPECTs, which do not leave the test, so the
    // restore is reached even if they fail.
    const bool before = TFrm_Dialog::Compositing();
    TFrm_Dialog::SetCompositing(false);
    {
        TSizedDialog dlg(TDialogButtonTypes{BtOk}, TDialogShortKeyTypes{StReturn}, false);
        // Only the button bar's 50 is added, since there is no shadow to leave room for.
        EXPECT_EQ(dlg.size(), QSize(500, 200 + 50));
        EXPECT_EQ(dlg.RectBack()->geometry(), dlg.rect());
        EXPECT_FALSE(dlg.testAttribute(Qt::WA_TranslucentBackground));
    }
    TFrm_Dialog::SetCompositing(before);
}

TEST(DialogForm, ResizeCursorOnlyInTheCornerOfAResizableDialog)
{
    for (bool resizable : {false, true}) {
        TSizedDialog dlg(TDialogButtonTypes{BtOk}, TDialogShortKeyTypes{StReturn}, false);
        dlg.SetFormResizable(resizable);
        dlg.show();
        QApplication::processEvents();
        // This is the corner of the window, not of the visible box, which ends further in when
        // there is a shadow margin.
        const QPoint corner(dlg.width() - 5, dlg.height() - 5);
        QTest::mouseMove(&dlg, corner);
        // No button is held, so this is plain hovering, and sendEvent delivers it before the
        // checks below run.
        QMouseEvent move(QEvent::MouseMove, QPointF(corner), dlg.mapToGlobal(QPointF(corner)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&dlg, &move);
        EXPECT_EQ(dlg.IsResizeCursorShown(), resizable);
        // Both the dialog's own flag and the real cursor are compared, as one could change without
        // the other.
        EXPECT_EQ(dlg.cursor().shape() == Qt::SizeFDiagCursor, resizable);
        const QPoint inside(50, 50);
        QMouseEvent back(QEvent::MouseMove, QPointF(inside), dlg.mapToGlobal(QPointF(inside)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&dlg, &back);
        EXPECT_FALSE(dlg.IsResizeCursorShown());
        EXPECT_NE(dlg.cursor().shape(), Qt::SizeFDiagCursor);
    }
}

namespace {

/** What a window went through while shown: where it was when shown, and any move after. */
class TShowWatch : public QObject
{
public:
    // Empty until the first show, which also tells the filter whether a move came before or after
    // it.
    std::optional<QPoint> AtShow;
    int MovesAfterShow = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        // A filter runs before the watched object handles the event, so a dialog that centred
        // itself only in its show handler would be recorded at the wrong place. The cast needs the
        // watched widget as parent.
        if (e->type() == QEvent::Show && !AtShow)
            AtShow = static_cast<QWidget *>(parent())->pos();
        else if (e->type() == QEvent::Move && AtShow)
            ++MovesAfterShow;
        return false;
    }
};

} // namespace

TEST(DialogForm, ADialogIsCentredBeforeItsWindowShowsAndNotMovedAfter)
{
    // Moved once mapped, a window can stay where the window manager put it while Qt
    // believes the move, and the dialog's drop-down lists then open away from their boxes.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first show" : "shown again");
        TSizedDialog dlg(TDialogButtonTypes{BtOk, BtCancel}, TDialogShortKeyTypes{StReturn, StEscape}, false,
                         QSize(420 + 60 * round, 260));
        // The second round shows and hides the dialog, then widens it by 40. The old position is
        // now 20 off centre, so keeping it would fail.
        if (round == 1) {
            dlg.show();
            dlg.hide();
            dlg.resize(dlg.width() + 40, dlg.height());
        }
        // Declared after the dialog, so it is destroyed first and detaches itself. Otherwise the
        // parent would delete an object on the stack.
        TShowWatch watch;
        watch.setParent(&dlg);
        // Installed only now, so the earlier show of the second round is not the one recorded.
        dlg.installEventFilter(&watch);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, zvtest::WaitCeilingMs));
        QCoreApplication::processEvents();
        // The available area leaves out panels and docks. The halves use integer division and must
        // be rounded the same way as in the dialog.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint centred(area.left() + (area.width() - dlg.width()) / 2,
                             area.top() + (area.height() - dlg.height()) / 2);
        // Reading an empty optional is undefined, so the test stops here if no show was seen.
        ASSERT_TRUE(watch.AtShow.has_value());
        EXPECT_EQ(*watch.AtShow, centred);
        EXPECT_EQ(dlg.pos(), centred);
        EXPECT_EQ(watch.MovesAfterShow, 0);
        dlg.removeEventFilter(&watch);
        dlg.hide();
    }
}
