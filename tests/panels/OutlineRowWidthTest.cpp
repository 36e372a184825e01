// The outline's width follows the rows the user sees: a page of many components is
// listed at once, and a long name further down can still be scrolled to its end
// once the rows bring it into view, whichever way they get there.

#include "../editor/PageWorkerFixture.h"

#include <panels/UOutlineTree.h>

#include <components/UZorvGroup.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <functional>

using namespace pagexml;

namespace {

class OutlineRowWidthTest : public PageWorkerFixture
{
protected:
    OutlineRowWidthTest() : PageWorkerFixture(QSize(800, 600)) {}
    void SetUp() override
    {
        PageWorkerFixture::SetUp();
        Outline = std::make_unique<TOutlineTreeView>();
        Outline->resize(300, 400);
        Outline->SetPageWorker(Worker.get());
        Outline->show();
    }
    void TearDown() override
    {
        Outline.reset();
        PageWorkerFixture::TearDown();
    }
    /** 60 images, C0 (the bottom row) named at length. */
    void LoadMany()
    {
        QString many;
        for (int i = 0; i < 60; ++i)
            many += Control(QStringLiteral("C%1").arg(i), "Image", i);
        LoadWith(many);
        Worker->RootGroup()->GetComByID(QStringLiteral("C0"), false)->SetCaption(QString(120, QLatin1Char('W')));
        Outline->Load(Worker->RootGroup());
        QCoreApplication::processEvents();
    }
public:
    QScrollBar *Horizontal() const { return Outline->ScrollArea()->horizontalScrollBar(); }
    QScrollBar *Vertical() const { return Outline->ScrollArea()->verticalScrollBar(); }
    /** How far the long name's row reaches beyond the view, once the rows show it. */
    int Overhang() const
    {
        const TOutlineTreeItem *row = Outline->VisibleRows().constLast();
        return row->NaturalWidth() - Outline->ScrollArea()->viewport()->width();
    }

    std::unique_ptr<TOutlineTreeView> Outline;
};

} // namespace

TEST_F(OutlineRowWidthTest, ALongNameScrolledIntoViewCanBeScrolledToItsEnd)
{
    struct TWay
    {
        const char *Name;
        std::function<void(OutlineRowWidthTest &)> Reach;
    };
    const TWay ways[] = {
        {"the wheel",
         [](OutlineRowWidthTest &T) {
             QWidget *view = T.Outline->ScrollArea()->viewport();
             for (int i = 0; i < 40 && T.Vertical()->value() < T.Vertical()->maximum(); ++i) {
                 const QPointF at(60, 60);
                 QWheelEvent turn(at, view->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                 QApplication::sendEvent(view, &turn);
             }
         }},
        {"a taller panel",
         [](OutlineRowWidthTest &T) {
             T.Outline->resize(300, 60 * T.Outline->ItemHeight() + 200);
             QCoreApplication::processEvents();
         }},
    };
    for (const TWay &way : ways) {
        SCOPED_TRACE(way.Name);
        Outline->resize(300, 400);
        LoadMany();
        ASSERT_GT(Vertical()->maximum(), 0) << "the rows do not fit the panel";
        ASSERT_GT(Overhang(), 0) << "the long name is wider than the panel";
        way.Reach(*this);
        EXPECT_GE(Horizontal()->maximum(), Overhang()) << "the end of the long name is out of reach";
    }
}
