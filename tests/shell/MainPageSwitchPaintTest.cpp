// A page chosen in the project tree is drawn once: the canvas, the outline and the
// inspector follow it in the event loop's turns after the click, and nothing around
// the page (its device frame among them) has the whole canvas drawn a second time.
#include "MainWindowFixture.h"

#include "../editor/PageXmlHelpers.h"

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <editor/UZorvPageWorker.h>
#include <kinds/ZvKindsRegistration.h>
#include <panels/UOutlineTree.h>
#include <panels/UPropPanelContainer.h>
#include <panels/UZorvTreeView.h>
#include <shell/UMainOutline.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QTest>

namespace {

/** Counts the paints a widget receives. */
struct TPaintCounter : QObject
{
    int Paints = 0;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::Paint)
            ++Paints;
        return QObject::eventFilter(AWatched, AEvent);
    }
};

class MainPageSwitchPaintTest : public zvtest::MainWindowFixture, public ::testing::WithParamInterface<TZorvPlatform>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ZvRegisterKinds();
    }

    /** "Home" with the button "H1", "Second" with the buttons "S1" to "S3". */
    TFrm_Main &Open()
    {
        const QString file = MakeProject(
            QStringLiteral("paint.zv"), {"Home", "Second"},
            [this](TZorvDocument *D) {
                TZorvPage *home = D->GetAllPages().at(0), *second = D->GetAllPages().at(1);
                pagexml::AppendControls(home->PageDocument()->ControlsData(),
                                        pagexml::SizedControl(QStringLiteral("H1"), QStringLiteral("Button"), 0, 40,
                                                              40, 120, 30));
                QString controls;
                for (int i = 1; i <= 3; ++i)
                    controls += pagexml::SizedControl(QStringLiteral("S%1").arg(i), QStringLiteral("Button"), i - 1,
                                                      40, 40 * i, 120, 30);
                pagexml::AppendControls(second->PageDocument()->ControlsData(), controls);
                FHome = home->ID();
                FSecond = second->ID();
            },
            GetParam());
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(file, true);
        Settle();
        return w;
    }

    /** Posted events, paints and the short timers that follow a click, run out. */
    static void Settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(20);
        }
    }

    /** What the window's surface holds of the widget, as painted (not a fresh rendering). */
    static QImage OnScreen(QWidget *AWidget)
    {
        const QPoint at = AWidget->mapTo(AWidget->window(), QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(AWidget->window()->winId(), at.x(), at.y(), AWidget->width(), AWidget->height())
            .toImage();
    }

    void ClickRow(const QString &AID)
    {
        auto *tree = Window->ProjectTreeHost()->findChild<TZorvTreeView *>();
        ASSERT_NE(tree, nullptr);
        const QRectF row = tree->ItemRect(Doc()->FindNodeByID(AID));
        ASSERT_FALSE(row.isEmpty());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center().toPoint());
    }

    /** The components the outline lists, by ID. */
    QSet<QString> OutlineIDs() const
    {
        QSet<QString> ids;
        for (const TOutlineTreeItem *row : Window->Outline()->OutlineTree()->VisibleRows())
            if (row->ComData())
                ids.insert(row->ComData()->ID());
        return ids;
    }

    QString FHome, FSecond;
};

TEST_P(MainPageSwitchPaintTest, AClickOnAPageRowShowsThePageDrawnOnce)
{
    TFrm_Main &w = Open();
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker, nullptr);
    TPaintCounter canvas;
    worker->viewport()->installEventFilter(&canvas);
    struct TCase
    {
        QString Page;
        QSet<QString> Components;
    };
    for (const TCase &c : {TCase{FSecond, {"S1", "S2", "S3"}}, TCase{FHome, {"H1"}}, TCase{FSecond, {"S1", "S2", "S3"}}}) {
        SCOPED_TRACE(Doc()->FindPageByID(c.Page)->Title().toStdString());
        canvas.Paints = 0;
        ClickRow(c.Page);
        EXPECT_TRUE(QTest::qWaitFor([&] { return worker->CurrentPage() == Doc()->FindPageByID(c.Page) && canvas.Paints > 0; }, 10000));
        Settle(); // a second paint, were there one, has come too
        ASSERT_EQ(worker->CurrentPage(), Doc()->FindPageByID(c.Page));
        EXPECT_EQ(canvas.Paints, 1) << "the canvas is drawn once for the page shown";
        // And that once shows the page as it is: drawn again in full, nothing changes.
        const QImage once = OnScreen(worker->viewport());
        worker->viewport()->update();
        Settle();
        EXPECT_TRUE(OnScreen(worker->viewport()) == once) << "the canvas shows a stale page";
        EXPECT_EQ(OutlineIDs(), c.Components) << "the outline lists the page's components";
        TZorvPropPanelContainer *inspector = w.FPropPanelContainer;
        ASSERT_NE(inspector, nullptr);
        ASSERT_NE(inspector->PagePropertyPanel(), nullptr);
        EXPECT_TRUE(inspector->PagePropertyPanel()->isVisible()) << "the inspector shows the page's properties";
        EXPECT_EQ(inspector->PagePropertyPanel()->Page(), worker->CurrentPage());
    }
    worker->viewport()->removeEventFilter(&canvas);
}

INSTANTIATE_TEST_SUITE_P(Platforms, MainPageSwitchPaintTest, ::testing::Values(MtWeb, MtMobile),
                         [](const ::testing::TestParamInfo<TZorvPlatform> &AInfo) {
                             return AInfo.param == MtWeb ? std::string("Web") : std::string("Mobile");
                         });

} // namespace
