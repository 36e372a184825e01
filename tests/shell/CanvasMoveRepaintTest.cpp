// A component moved on the canvas leaves nothing of its old picture behind:
// what the window shows once the moves were handled equals a repaint of the
// whole view, where the component stood before (body, selection frame,
// caption, whatever it draws) and where it stands now. The pictures are read
// from the window's own surface, as painted step by step while the user drags.
#include "MainWindowFixture.h"

#include "../editor/KindSweepSupport.h"
#include "../editor/PageXmlHelpers.h"

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <components/UZorvGroupExts.h>
#include <controls/VaskSmallControls.h>
#include <panels/UPropPanelContainer.h>
#include <panels/UZorvPropertyControl.h>
#include <panels/UZorvPropertyPanel.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <editor/UUndo.h>
#include <editor/UZorvPageWorker.h>
#include <kinds/ZvKindsRegistration.h>
#include <shell/UMainPlacing.h>

#include <QApplication>
#include <QBackingStore>
#include <QTest>

namespace {

class CanvasMoveRepaintTest : public zvtest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ZvRegisterKinds();
    }

    /** A phone page (375 x 667) shown in a window wide enough for the device frame and the grey around it. */
    TFrm_Main &OpenPhonePage(const QString &AControls = QString())
    {
        const QString file = MakeProject(
            QStringLiteral("move.zv"), {"Home"},
            [AControls](TZorvDocument *D) {
                if (!AControls.isEmpty())
                    pagexml::AppendControls(D->GetFirstPage()->PageDocument()->ControlsData(), AControls);
            },
            MtMobile);
        TFrm_Main &w = ShowWindow();
        w.resize(1600, 1000);
        w.OpenProjectFromFile(file, true);
        Settle();
        return w;
    }

    /** Lets posted events and paints run out (paint requests are posted events here). */
    static void Settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }

    /** What the window's surface holds of the viewport: what the user sees, not a fresh render. */
    static QImage Shown(QWidget *AViewport)
    {
        QWidget *top = AViewport->window();
        QPaintDevice *device = top->backingStore() ? top->backingStore()->paintDevice() : nullptr;
        if (!device || device->devType() != QInternal::Image)
            return QImage();
        const QRect at(AViewport->mapTo(top, QPoint(0, 0)), AViewport->size());
        return static_cast<QImage *>(device)->copy(at).convertToFormat(QImage::Format_ARGB32);
    }

    /** The whole viewport painted anew. */
    static QImage Repainted(QWidget *AViewport)
    {
        AViewport->update();
        Settle();
        return Shown(AViewport);
    }

    /** The first pixel inside ARegion (viewport pixels) where the two pictures differ, or "". */
    static std::string Difference(const QImage &AShown, const QImage &AFull, const QRegion &ARegion)
    {
        if (AShown.isNull() || AShown.size() != AFull.size())
            return "no picture of the window";
        for (const QRect &r : ARegion)
            for (int y = std::max(r.top(), 0); y <= std::min(r.bottom(), AShown.height() - 1); ++y)
                for (int x = std::max(r.left(), 0); x <= std::min(r.right(), AShown.width() - 1); ++x)
                    if (AShown.pixel(x, y) != AFull.pixel(x, y))
                        return QStringLiteral("stale pixel at %1,%2").arg(x).arg(y).toStdString();
        return {};
    }

    /** Where the component is drawn, in viewport pixels, with the margin a repaint takes. */
    static QRect ViewRect(TZorvPageWorker *AWorker, TZorvComponent *ACom)
    {
        QRectF r = ACom->boundingRect();
        if (!ACom->childItems().isEmpty())
            r |= ACom->childrenBoundingRect();
        return AWorker->mapFromScene(ACom->mapRectToScene(r)).boundingRect().adjusted(-3, -3, 3, 3);
    }

    static void Mouse(QWidget *AWidget, QEvent::Type AType, QPointF APos, Qt::MouseButton AButton,
                      Qt::MouseButtons AButtons)
    {
        QMouseEvent e(AType, APos, AWidget->mapToGlobal(APos), AButton, AButtons, Qt::NoModifier);
        QApplication::sendEvent(AWidget, &e);
    }

    /** A hand's drag on the viewport: over, press, four moves and release, the window painting between them. */
    static void Drag(QWidget *AViewport, QPointF AFrom, QPointF ATo)
    {
        Mouse(AViewport, QEvent::MouseMove, AFrom, Qt::NoButton, Qt::NoButton);
        Settle();
        Mouse(AViewport, QEvent::MouseButtonPress, AFrom, Qt::LeftButton, Qt::LeftButton);
        Settle();
        for (int i = 1; i <= 4; ++i) {
            Mouse(AViewport, QEvent::MouseMove, AFrom + (ATo - AFrom) * (i / 4.0), Qt::NoButton, Qt::LeftButton);
            Settle();
        }
        Mouse(AViewport, QEvent::MouseButtonRelease, ATo, Qt::LeftButton, Qt::NoButton);
        Settle();
    }

    /** Where a press picks the component up: its middle, inside the page when it reaches into it. */
    static QPointF GripPoint(TZorvPageWorker *AWorker, TZorvComponent *ACom)
    {
        const QRectF page = AWorker->RootGroup()->mapRectToScene(AWorker->RootGroup()->LocalRect());
        QRectF r = ACom->mapRectToScene(ACom->LocalRect());
        const QRectF inPage = r & page;
        if (!inPage.isEmpty())
            r = inPage;
        // A line or a frame is picked up where it is drawn, not in its empty middle.
        const QPointF middle = r.center();
        QPointF best = middle;
        qreal bestDistance = -1;
        for (int i = 0; i <= 16; ++i)
            for (int j = 0; j <= 16; ++j) {
                const QPointF p(r.left() + r.width() * i / 16, r.top() + r.height() * j / 16);
                if (!ACom->contains(ACom->mapFromScene(p)))
                    continue;
                const qreal d = QLineF(p, middle).length();
                if (bestDistance < 0 || d < bestDistance) {
                    best = p;
                    bestDistance = d;
                }
            }
        return AWorker->mapFromScene(best);
    }

    /** The old picture is gone (checked outside the component's new place, where it is still drawn). */
    static std::string StaleAfterMove(TZorvPageWorker *AWorker, const QRect &AOld, TZorvComponent *ACom)
    {
        QWidget *vp = AWorker->viewport();
        const QImage shown = Shown(vp);
        const QRegion oldOnly = QRegion(AOld) - QRegion(ViewRect(AWorker, ACom).adjusted(-20, -20, 20, 20));
        return Difference(shown, Repainted(vp), oldOnly);
    }
};

TEST_F(CanvasMoveRepaintTest, ComponentsDraggedFromBesideThePhoneIntoItLeaveNoPictureBehind)
{
    // A button and a popup panel placed at (408, 408), beside a 375-wide page.
    TFrm_Main &w = OpenPhonePage(pagexml::SizedControl(QStringLiteral("B"), QStringLiteral("Button"), 0, 408, 480, 120, 48) +
                                 pagexml::SizedControl(QStringLiteral("P"), QStringLiteral("PopupPanel"), 1, 408, 408, 46, 46));
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker, nullptr);
    QWidget *vp = worker->viewport();
    for (const QString &id : {QStringLiteral("P"), QStringLiteral("B")}) {
        SCOPED_TRACE(id.toStdString());
        TZorvComponent *com = worker->RootGroup()->GetComByID(id, false);
        ASSERT_NE(com, nullptr);
        Repainted(vp);
        const QPointF grip = GripPoint(worker, com);
        Mouse(vp, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
        Mouse(vp, QEvent::MouseButtonRelease, grip, Qt::LeftButton, Qt::NoButton);
        Settle();
        ASSERT_EQ(worker->RootGroup()->SelItems(), QList<TZorvComponent *>{com}) << "selected by a click";
        // Painted selected where it stands, caption and frame included.
        Repainted(vp);
        const QRect old = ViewRect(worker, com);
        const QPointF before = com->pos();
        Drag(vp, grip, grip - QPointF(300, 250));
        ASSERT_NE(com->pos(), before) << "moved by the drag";
        EXPECT_EQ(StaleAfterMove(worker, old, com), "") << "old picture left on the canvas";
    }
}

TEST_F(CanvasMoveRepaintTest, EveryKindMovedFromAcrossThePagesEdgeLeavesNoPictureBehind)
{
    TFrm_Main &w = OpenPhonePage();
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker, nullptr);
    QWidget *vp = worker->viewport();
    TZorvGroup *root = worker->RootGroup();
    int swept = 0;
    for (const QString &kind : kindsweep::PageKinds(MtMobile)) {
        SCOPED_TRACE(kind.toStdString());
        TZorvComponent *com = w.Placing().CreateComAt(kind, QPointF(0, 300), true);
        ASSERT_NE(com, nullptr);
        // Half of it beyond the page's right edge, under the device frame and beside it.
        com->SetPoisition(float(375 - std::min<qreal>(com->Width() / 2, 60)), 300);
        Repainted(vp);
        const QPointF grip = GripPoint(worker, com);
        Mouse(vp, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
        Mouse(vp, QEvent::MouseButtonRelease, grip, Qt::LeftButton, Qt::NoButton);
        Settle();
        // A line or a frame standing across the page's edge is picked up where its stroke is drawn
        // beside the middle; the user selects it with Ctrl+A and moves it with the keys instead.
        const bool byKeys = root->SelItems() != QList<TZorvComponent *>{com};
        if (byKeys) {
            vp->setFocus();
            QTest::keyClick(vp, Qt::Key_A, Qt::ControlModifier);
            Settle();
        }
        if (root->SelItems() != QList<TZorvComponent *>{com}) {
            ADD_FAILURE() << kind.toStdString() << " is not selected by a click on it nor by Ctrl+A";
            worker->UndoManager()->Undo();
            continue;
        }
        Repainted(vp);
        const QRect old = ViewRect(worker, com);
        const QPointF before = com->pos();
        if (byKeys) {
            for (int i = 0; i < 20; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::ShiftModifier);
            Settle();
        } else {
            Drag(vp, grip, grip - QPointF(std::max<qreal>(com->Width(), 120) + 40, 0) + QPointF(0, 40));
        }
        if (com->pos() == before) {
            ADD_FAILURE() << kind.toStdString() << " is not moved by a drag";
        } else {
            EXPECT_EQ(StaleAfterMove(worker, old, com), "") << kind.toStdString() << ": old picture left";
            ++swept;
            worker->UndoManager()->Undo(); // the move
        }
        // The component (and the steps of a move by the keys).
        for (int i = 0; i < 25 && root->GetComCount() > 0; ++i)
            worker->UndoManager()->Undo();
        Settle();
        if (root->GetComCount() > 0) {
            vp->setFocus();
            QTest::keyClick(vp, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
            Settle();
        }
        ASSERT_EQ(root->GetComCount(), 0);
    }
    EXPECT_GT(swept, 100);
}

TEST_F(CanvasMoveRepaintTest, KeysThePropertyPanelAndUndoMoveWithoutLeavingAPicture)
{
    TFrm_Main &w = OpenPhonePage(pagexml::SizedControl(QStringLiteral("B"), QStringLiteral("Button"), 0, 315, 300, 120, 48));
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker, nullptr);
    QWidget *vp = worker->viewport();
    TZorvComponent *com = worker->RootGroup()->GetComByID(QStringLiteral("B"), false);
    ASSERT_NE(com, nullptr);
    const QPointF grip = GripPoint(worker, com);
    Mouse(vp, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    Mouse(vp, QEvent::MouseButtonRelease, grip, Qt::LeftButton, Qt::NoButton);
    Settle();
    ASSERT_EQ(worker->RootGroup()->SelItems(), QList<TZorvComponent *>{com});
    const std::vector<std::pair<const char *, std::function<void()>>> moves = {
        {"Shift+Left ten times", [&] {
             for (int i = 0; i < 10; ++i)
                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::ShiftModifier);
         }},
        {"X typed in the property panel", [&] {
             auto *box = w.findChild<TZorvPropPanelContainer *>();
             TPropLayout *row = box ? box->PositionPanel()->RowOf("X") : nullptr;
             auto *x = row ? qobject_cast<TVaskSpinBox *>(row->Editor()) : nullptr;
             ASSERT_NE(x, nullptr);
             x->setFocus();
             x->selectAll();
             QTest::keyClicks(x, "330");
             QTest::keyClick(x, Qt::Key_Return);
         }},
        {"undo", [&] { worker->UndoManager()->Undo(); }},
        {"redo", [&] { worker->UndoManager()->Redo(); }},
    };
    for (const auto &[name, move] : moves) {
        SCOPED_TRACE(name);
        Repainted(vp);
        const QRect old = ViewRect(worker, com);
        const QPointF before = com->pos();
        move();
        Settle();
        ASSERT_NE(com->pos(), before);
        EXPECT_EQ(StaleAfterMove(worker, old, com), "");
    }
}

} // namespace
