/*
 * Drives two layers that lie over an editor page with simulated mouse events: one copies the
 * selected component's style onto others, the other covers a page that can't be edited. The
 * painter layer sees the page only through IFormatPainterHost, so a fake host supplies
 * coordinates, hit tests and scroll bars and records each style copy requested of it. The tests
 * then read that record, the multi-select marks and the scroll values. The lock layer needs no
 * host: its panel, texts, colours and mouse transparency are checked directly.
 */
#include <components/UZorvComBase.h>
#include "ScopedMessageTexts.h"
#include <editor/UZorvLockLayers.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

// Gives the test components a parent that answers as the root group, without building a page
// worker.
class TPainterRoot : public TZorvGroupBase
{
public:
    explicit TPainterRoot(IPageWorker *AContext) : TZorvGroupBase(nullptr, -1, nullptr, QStringLiteral("__group__"), AContext) {}
    bool IsRootGroup() const override { return true; }
};

/** A page worker for the painter: content = layer coordinates less (100, 50), zoom 1. */
class TFakePainterHost : public IFormatPainterHost
{
public:
    TZorvGroupBase *Root = nullptr;
    TZorvComponent *Source = nullptr;
    // One entry per CopyComStyle call, source first and then its targets. Nothing is painted for
    // real, so the size of this list is the number of paint strokes the layer asked for.
    QList<std::pair<TZorvComponent *, QList<TZorvComponent *>>> Copies;
    QScrollBar *H = nullptr, *V = nullptr;
    QList<int> HScrolled;

    QRectF WorkAreaRect() const override { return QRectF(100, 50, 600, 400); }
    QPointF LayerToContent(const QPointF &p) const override { return p - QPointF(100, 50); }
    QPointF LayerToActiveGroup(const QPointF &p) const override { return p - QPointF(100, 50); }
    float Zoom() const override { return 1; }
    TZorvComponent *SelectedSource() const override { return Source; }
    TZorvComponent *TopMostComAt(const QPointF &p) const override
    {
        // Walks from the last item to the first, so where two overlap the later one wins. A miss
        // returns the root and not null, which the layer must tell apart from a real target.
        for (int i = Root->ItemCount() - 1; i >= 0; --i)
            if (Root->Items()[i]->GetValidBound().contains(p))
                return Root->Items()[i];
        return Root;
    }
    QList<TZorvComponent *> ActiveGroupItems() const override { return Root->Items(); }
    void CopyComStyle(TZorvComponent *s, const QList<TZorvComponent *> &t) override { Copies.append({s, t}); }
    QScrollBar *WorkHScrollBar() const override { return H; }
    QScrollBar *WorkVScrollBar() const override { return V; }
    void doHScrollChange(int v) override { HScrolled << v; }
    void doVScrollChange(int) override {}
};

class FormatPainterTest : public ::testing::Test
{
protected:
    TPageWorkerContext Context;
    // Declared after Context, so it is destroyed before the context it was built with.
    std::unique_ptr<TPainterRoot> Root = std::make_unique<TPainterRoot>(&Context);
    QWidget Window;
    TFakePainterHost Host;
    TFormatPainterLayer *Layer = nullptr;
    TZorvComponent *A = nullptr, *B = nullptr, *C = nullptr;
    bool OldIntersect = false;

    void SetUp() override
    {
        // The option is shared by the whole application, so the old value is kept for TearDown.
        // With it off, a plain band must enclose a component to take it, which the band test
        // relies on.
        OldIntersect = GetAppOption()->Worker()->IsSelectComIntersect;
        GetAppOption()->Worker()->IsSelectComIntersect = false;
        Window.resize(800, 500);
        Layer = new TFormatPainterLayer(&Window);
        Layer->resize(800, 500);
        // The host gets its root before the layer gets the host, and the layer is opened last,
        // because opening reads the host: the scroll bar test sees the layer take over the bar's
        // value then.
        Host.Root = Root.get();
        Layer->SetPageWorker(&Host);
        A = MakeAt(10, 10);
        B = MakeAt(100, 10);
        C = MakeAt(200, 10);
        Host.Source = A;
        Layer->SetIsOpen(true);
    }
    void TearDown() override { GetAppOption()->Worker()->IsSelectComIntersect = OldIntersect; }
    TZorvComponent *MakeAt(float x, float y)
    {
        auto *c = new TZorvComponent(Root.get(), -1, nullptr, QStringLiteral("Button"));
        c->SetPoisition(x, y);
        c->SetSize(QSizeF(50, 50));
        return c;
    }
    // Layer coordinates of a content point.
    static QPoint L(int x, int y) { return QPoint(x + 100, y + 50); }
};

TEST_F(FormatPainterTest, AClickPaintsOneComponentUnlessItIsTheSourceOrNoSourceIsSelected)
{
    // Content (120, 30) is layer point (220, 80). The host takes (100, 50) off again, and the
    // result lies in B, which spans x 100 to 150 and y 10 to 60.
    QTest::mouseClick(Layer, Qt::LeftButton, {}, L(120, 30));
    ASSERT_EQ(Host.Copies.size(), 1);
    EXPECT_EQ(Host.Copies[0].first, A);
    EXPECT_EQ(Host.Copies[0].second, QList<TZorvComponent *>{B});

    QTest::mouseClick(Layer, Qt::LeftButton, {}, L(20, 20)); // the source itself
    Host.Source = nullptr;                                    // several selected: no single source
    QTest::mouseClick(Layer, Qt::LeftButton, {}, L(120, 30));
    // Still the one copy from the first click: neither the source nor a click without a source
    // adds an entry, and neither closes the layer.
    EXPECT_EQ(Host.Copies.size(), 1);
    EXPECT_TRUE(Layer->GetIsOpen());
}

TEST_F(FormatPainterTest, ABandPaintsWhatItEnclosesOrWithAltWhatItTouches)
{
    B->SetLocked(false);
    C->SetLocked(true); // never painted
    // From empty area (5, 70) to (190, 5): encloses B, touches A's and C's edges only.
    QTest::mousePress(Layer, Qt::LeftButton, {}, L(70, 70));
    EXPECT_TRUE(Layer->IsSelecting());
    // In content coordinates the band now spans x 70 to 160 and y 5 to 70, which encloses B. The
    // marks follow the move, before the button is released.
    QTest::mouseMove(Layer, L(160, 5));
    EXPECT_TRUE(B->IsInMultiSelectScope());
    EXPECT_FALSE(A->IsInMultiSelectScope());
    QTest::mouseRelease(Layer, Qt::LeftButton, {}, L(160, 5));
    ASSERT_EQ(Host.Copies.size(), 1);
    EXPECT_EQ(Host.Copies[0].second, QList<TZorvComponent *>{B});
    // The release clears the mark as well as painting; a mark left behind would show B as still
    // being picked.
    EXPECT_FALSE(B->IsInMultiSelectScope());

    // Alt: touching is enough, but the locked one and the source stay out.
    Host.Source = B;
    // This band spans x 40 to 220, so it cuts A (10 to 60) and C (200 to 250) and encloses B. C is
    // locked and B is now the source, which leaves A.
    QTest::mousePress(Layer, Qt::LeftButton, Qt::AltModifier, L(40, 70));
    QTest::mouseRelease(Layer, Qt::LeftButton, Qt::AltModifier, L(220, 5));
    ASSERT_EQ(Host.Copies.size(), 2);
    EXPECT_EQ(Host.Copies[1].second, QList<TZorvComponent *>{A});
}

TEST_F(FormatPainterTest, ARightClickClosesAndTheWorkAreaKeepsTheScroll)
{
    QScrollBar work(Qt::Horizontal, &Window);
    work.setRange(0, 1000);
    work.setValue(100);
    Host.H = &work;
    // Opened a second time because Host.H was still null in SetUp; the layer takes over the bar's
    // value of 100 on this call.
    Layer->SetIsOpen(true);
    EXPECT_EQ(Layer->HScrollBar()->value(), 100);
    Layer->HScrollBar()->setValue(300);
    EXPECT_EQ(Host.HScrolled, QList<int>{300});
    bool closed = false;
    Layer->OnClose = [&](TFormatPainterLayer *) { closed = true; };
    QTest::mouseClick(Layer, Qt::RightButton, {}, L(120, 30));
    EXPECT_TRUE(closed);
    EXPECT_FALSE(Layer->GetIsOpen());
    EXPECT_EQ(work.value(), 300);
    // The bar is local to this test, while the host lives on until the fixture is destroyed, so
    // the pointer is cleared first.
    Host.H = nullptr;
}

TEST(PageLockLayer, PanelShowsOnClickAndHidesOnCloseOrANewLockState)
{
    const TScopedMessageTexts texts{{msgEnterpriseProjectCanNotEdit, "The current page can't be edited."},
                                    {msgEnterpriseProjectClickToLockEdit, "Click here to edit."}};
    QWidget window;
    window.resize(600, 400);
    auto *layer = new TZorvPageWorkerLockLayer(&window);
    layer->resize(600, 400);
    window.show();
    EXPECT_TRUE(layer->IsLocked());
    EXPECT_FALSE(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(layer->IsPanelVisible());

    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(layer->IsPanelVisible());
    // Centred in the 600 by 400 layer: (600 - 240) / 2 = 180 and (400 - 150) / 2 = 125.
    EXPECT_EQ(layer->Panel()->geometry(), QRect(180, 125, 240, 150));
    EXPECT_EQ(layer->Text()->text(), "The current page can't be edited.");
    EXPECT_EQ(layer->LockText()->text(), "Click here to edit.");

    int asked = 0;
    layer->OnChangeLock = [&](TZorvPageWorkerLockLayer *) { ++asked; };
    QTest::mouseClick(layer->LockText(), Qt::LeftButton);
    EXPECT_EQ(asked, 1);

    QTest::mouseClick(layer->CloseIcon(), Qt::LeftButton);
    EXPECT_FALSE(layer->IsPanelVisible());

    // Shown again first, so that the hiding below comes from the new lock state and not from the
    // close icon.
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(20, 20));
    layer->SetIsLocked(false);
    EXPECT_FALSE(layer->IsPanelVisible());
    EXPECT_TRUE(layer->testAttribute(Qt::WA_TransparentForMouseEvents));

    EXPECT_EQ(layer->IconColor(), QColor::fromRgba(0xFF444444));
    layer->SetIsCanUnLock(false);
    EXPECT_EQ(layer->IconColor(), QColor::fromRgba(0xFFFD5402));

    layer->SetIsLocked(true);
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(20, 20));
    const QImage shot = window.grab().toImage();
    // The picture is written only when the variable names a directory; the pixel check below runs
    // either way.
    if (!qEnvironmentVariable("ZV_SHOT_DIR").isEmpty())
        shot.save(qEnvironmentVariable("ZV_SHOT_DIR") + "/page-lock-panel.png");
    // The no-entry icon's ring in the warning colour, at the top of the panel.
    const QPoint ringTop(300, 125 + 30 + 3);
    // The warning colour 0xFFFD5402 has red 0xFD, while the normal icon colour has 0x44, so the
    // red channel alone tells them apart.
    EXPECT_EQ(QColor(shot.pixel(ringTop)).red(), 0xFD);
}

} // namespace
