// A popup panel's content edited on the canvas is a sheet above the page: the
// page's components (a data grid and a tab bar with their link flags, an
// unfolded combo box, every kind) neither show through it nor draw over what
// is put into it, and the property panel shows the component selected in it.
#include "MainWindowFixture.h"

#include "../editor/KindSweepSupport.h"

#include <components/ULibItems.h>
#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <components/UZorvGroupExts.h>
#include <controls/VaskListBox.h>
#include <controls/VaskSmallControls.h>
#include <document/UZorvDocument.h>
#include <document/UZorvLinksData.h>
#include <editor/UUndo.h>
#include <editor/UZorvPageWorker.h>
#include <kinds/ZvKindsRegistration.h>
#include <panels/UPropPanelContainer.h>
#include <panels/UZorvPropertyControl.h>
#include <panels/UZorvPropertyPanel.h>
#include <shell/UMainPlacing.h>

#include <QApplication>
#include <QBackingStore>
#include <QTest>

namespace {

class PopupContentEditingTest : public zvtest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ZvRegisterKinds();
    }

    static void Settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }

    /** What the window's surface holds of the viewport, painted anew. */
    static QImage Painted(QWidget *AViewport)
    {
        AViewport->update();
        Settle();
        QWidget *top = AViewport->window();
        QPaintDevice *device = top->backingStore() ? top->backingStore()->paintDevice() : nullptr;
        if (!device || device->devType() != QInternal::Image)
            return QImage();
        const QRect at(AViewport->mapTo(top, QPoint(0, 0)), AViewport->size());
        return static_cast<QImage *>(device)->copy(at).convertToFormat(QImage::Format_ARGB32);
    }

    static void Mouse(QWidget *AWidget, QEvent::Type AType, QPointF APos, Qt::MouseButtons AButtons)
    {
        QMouseEvent e(AType, APos, AWidget->mapToGlobal(APos), Qt::LeftButton, AButtons, Qt::NoModifier);
        QApplication::sendEvent(AWidget, &e);
    }

    static void Click(QWidget *AWidget, QPointF APos)
    {
        Mouse(AWidget, QEvent::MouseButtonPress, APos, Qt::LeftButton);
        Mouse(AWidget, QEvent::MouseButtonRelease, APos, Qt::NoButton);
        Settle();
    }

    static void DoubleClick(QWidget *AWidget, QPointF APos)
    {
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                               QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
            Mouse(AWidget, t, APos, t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton);
        Settle();
    }

    QListWidgetItem *CatalogueItem(const QString &ATypeID)
    {
        for (TVaskListBox *list : Window->CatalogueLists())
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->data(LibItemValueRole).toString() == ATypeID)
                    return list->item(i);
        return nullptr;
    }

    /** A phone page holding a popup panel placed from the catalogue, its placeholder out of the way. */
    TFrm_Main &OpenWithPopup()
    {
        const QString file = MakeProject(QStringLiteral("popup.zv"), {"Home", "Two"}, {}, MtMobile);
        TFrm_Main &w = ShowWindow();
        w.resize(1600, 1000);
        w.OpenProjectFromFile(file, true);
        Settle();
        FPopup = dynamic_cast<TZorvInvisualInteractiveCom *>(
            w.Placing().PlaceCatalogueCom(QStringLiteral("PopupPanel"), true, nullptr, 0, 0));
        if (FPopup)
            FPopup->SetPoisition(300, 600);
        Settle();
        return w;
    }

    /** Its content, where it lies while edited (page pixels). */
    TZorvGroup *Content() const
    {
        for (TZorvComponent *c : FPopup->Items())
            if (c->Alias() == QLatin1String("content"))
                return dynamic_cast<TZorvGroup *>(c);
        return nullptr;
    }

    /** Enters the popup as the user does: a double click on its placeholder. */
    bool EnterPopup(TZorvPageWorker *AWorker)
    {
        DoubleClick(AWorker->viewport(), AWorker->mapFromScene(FPopup->mapToScene(QPointF(23, 23))));
        return FPopup->IsOpened() && AWorker->ActiveGroup() == Content();
    }

    /** Leaves it as the user does: Escape. */
    void LeavePopup()
    {
        for (int i = 0; i < 2 && FPopup->IsOpened(); ++i) {
            QTest::keyClick(Window.get(), Qt::Key_Escape);
            Settle();
        }
    }

    /** Every link of the component leads to the page: the canvas flags each one. */
    static void LinkEverything(TZorvComponent *ACom, const QString &APageID)
    {
        for (int i = 0; i < ACom->Links().Count(); ++i)
            ACom->Links().Items(i)->SetTargetPageID(APageID);
        ACom->update();
    }

    /** The first pixel of the content's area where the two pictures differ, or "". */
    static std::string Difference(const QImage &A, const QImage &B, const QRect &ARect)
    {
        if (A.isNull() || A.size() != B.size())
            return "no picture of the window";
        for (int y = ARect.top(); y <= ARect.bottom(); ++y)
            for (int x = ARect.left(); x <= ARect.right(); ++x)
                if (A.pixel(x, y) != B.pixel(x, y))
                    return QStringLiteral("page shows at %1,%2").arg(x).arg(y).toStdString();
        return {};
    }

    /** The content's area on screen, a pixel inside its edges. */
    QRect ContentOnScreen(TZorvPageWorker *AWorker) const
    {
        TZorvGroup *content = Content();
        return AWorker->mapFromScene(content->mapRectToScene(content->LocalRect())).boundingRect().adjusted(2, 2, -2, -2);
    }

    TZorvInvisualInteractiveCom *FPopup = nullptr;
};

TEST_F(PopupContentEditingTest, TheEditedContentIsDrawnAboveThePageAndThePanelShowsWhatIsSelectedInIt)
{
    TFrm_Main &w = OpenWithPopup();
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker, nullptr);
    ASSERT_NE(FPopup, nullptr);
    TZorvGroup *root = worker->RootGroup();
    const QString two = Doc()->GetAllPages().at(1)->ID();
    // Under the content's place (38, 234, 300 x 200): a data grid and a vertical tab bar whose rows and
    // tabs lead to the other page, and an unfolded combo box.
    TZorvComponent *grid = w.Placing().CreateComAt(QStringLiteral("DataGrid"), QPointF(20, 250), true);
    TZorvComponent *tabs = w.Placing().CreateComAt(QStringLiteral("VerticalTabBar"), QPointF(60, 240), true);
    TZorvComponent *combo = w.Placing().CreateComAt(QStringLiteral("ComboBox"), QPointF(150, 300), true);
    ASSERT_TRUE(grid && tabs && combo);
    grid->SetSize(QSizeF(300, 180));
    LinkEverything(grid, two);
    LinkEverything(tabs, two);
    ASSERT_TRUE(combo->setProperty("IsUnfolded", true));
    root->SelNone(true);
    Settle();

    ASSERT_TRUE(EnterPopup(worker));
    QListWidgetItem *label = CatalogueItem(QStringLiteral("Label"));
    ASSERT_NE(label, nullptr);
    DoubleClick(label->listWidget()->viewport(), label->listWidget()->visualItemRect(label).center());
    TZorvGroup *content = Content();
    ASSERT_EQ(content->GetComCount(), 1) << "the label went into the content";
    TZorvComponent *placed = content->Items().first();
    ASSERT_TRUE(worker->mapToScene(worker->viewport()->rect()).boundingRect().contains(placed->sceneBoundingRect()));
    auto *box = w.findChild<TZorvPropPanelContainer *>();
    ASSERT_NE(box, nullptr);
    // Placed, it is selected and the panel shows it at once.
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->CurrentComs(), QList<TZorvComponent *>{placed});

    // The page does not show through the content nor draw over the label.
    QWidget *vp = worker->viewport();
    const QImage shown = Painted(vp);
    for (TZorvComponent *c : {grid, tabs, combo})
        c->setVisible(false);
    const QImage alone = Painted(vp);
    for (TZorvComponent *c : {grid, tabs, combo})
        c->setVisible(true);
    EXPECT_EQ(Difference(shown, alone, ContentOnScreen(worker)), "");

    // A click on the label, over the grid beneath it, selects it, and the panel shows it.
    root->SelNone(true);
    content->SelNone(true);
    Settle();
    Click(vp, worker->mapFromScene(placed->mapToScene(placed->LocalRect().center())));
    ASSERT_EQ(content->SelItems(), QList<TZorvComponent *>{placed});
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->CurrentComs(), QList<TZorvComponent *>{placed});
    TPropLayout *row = box->PositionPanel()->RowOf("X");
    ASSERT_NE(row, nullptr);
    auto *x = qobject_cast<TVaskSpinBox *>(row->Editor());
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(x->isVisible());
    // The rows of a component in a popup's content say where it lies over the page.
    EXPECT_EQ(x->value(), double(content->X() + placed->X()));

    // Left, the page is drawn as before: the popup's placeholder among the components, the marks back.
    LeavePopup();
    EXPECT_FALSE(FPopup->IsOpened());
    EXPECT_EQ(FPopup->zValue(), qreal(root->Items().indexOf(FPopup)));
}

TEST_F(PopupContentEditingTest, NoKindOfThePageShowsThroughOrOverTheEditedContent)
{
    TFrm_Main &w = OpenWithPopup();
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker, nullptr);
    ASSERT_NE(FPopup, nullptr);
    TZorvGroup *root = worker->RootGroup();
    const QString two = Doc()->GetAllPages().at(1)->ID();
    QWidget *vp = worker->viewport();
    int swept = 0;
    for (const QString &kind : kindsweep::PageKinds(MtMobile)) {
        if (TZorvFactory::IsInvisualInteractiveCom(kind))
            continue;
        SCOPED_TRACE(kind.toStdString());
        const int before = root->GetComCount();
        TZorvComponent *com = w.Placing().CreateComAt(kind, QPointF(50, 250), true);
        ASSERT_NE(com, nullptr);
        LinkEverything(com, two);
        root->SelNone(true);
        Settle();
        ASSERT_TRUE(EnterPopup(worker));
        const QImage shown = Painted(vp);
        com->setVisible(false);
        const QImage alone = Painted(vp);
        com->setVisible(true);
        EXPECT_EQ(Difference(shown, alone, ContentOnScreen(worker)), "") << kind.toStdString();
        LeavePopup();
        ASSERT_FALSE(FPopup->IsOpened());
        // A kind made of several steps (a group) takes more than one undo.
        for (int i = 0; i < 3 && root->GetComCount() > before; ++i) {
            worker->UndoManager()->Undo();
            Settle();
        }
        ASSERT_EQ(root->GetComCount(), before);
        ++swept;
    }
    EXPECT_GT(swept, 100);
}

} // namespace
