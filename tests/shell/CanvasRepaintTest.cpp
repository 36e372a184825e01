// A value set in the property panel shows on the canvas by the component's own
// update: the window no longer repaints the whole view after every change, so
// what the view shows once the event loop is idle must equal a full repaint.
#include "MainWindowFixture.h"

#include "../editor/PageXmlHelpers.h"

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvTypes.h>
#include <editor/UUndo.h>
#include <editor/UZorvPageWorker.h>
#include <kinds/ZvKindsRegistration.h>
#include <panels/UPropPanelContainer.h>
#include <panels/UZorvPropertyBuilder.h>
#include <panels/UZorvPropertyPanel.h>

#include <QAction>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QScreen>
#include <QTest>

namespace {

/** A kind on the page and the properties of it that change how it looks. */
struct TRepaintCase
{
    const char *Kind;
    QStringList Props;
};

std::ostream &operator<<(std::ostream &AOut, const TRepaintCase &ACase)
{
    return AOut << ACase.Kind;
}

class CanvasRepaintTest : public zvtest::MainWindowFixture, public ::testing::WithParamInterface<TRepaintCase>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ZvRegisterKinds();
    }

    /** The window showing a page that holds one component "C" of AKind (a group holds a shape). */
    TFrm_Main &OpenWith(const QString &AKind)
    {
        const QString xml =
            AKind == QLatin1String("__group__")
                ? pagexml::SizedControl(QStringLiteral("C"), AKind, 0, 100, 100, 160, 80,
                                        pagexml::SizedControl(QStringLiteral("C1"), QStringLiteral("Shape"), 0, 0, 0,
                                                              160, 80))
                : pagexml::SizedControl(QStringLiteral("C"), AKind, 0, 100, 100, 160, 80);
        const QString file = MakeProject(QStringLiteral("repaint.zv"), {"Home"}, [xml](TZorvDocument *D) {
            pagexml::AppendControls(D->GetFirstPage()->PageDocument()->ControlsData(), xml);
        });
        TFrm_Main &w = ShowWindow();
        w.resize(1800, 1000);
        w.OpenProjectFromFile(file, true);
        Settle();
        return w;
    }

    /** Lets posted events, paints and short timers run out. */
    static void Settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(20);
        }
    }

    /** What the screen shows of the view's viewport: the window's painted surface, not a fresh render. */
    static QImage Shown(QWidget *AViewport)
    {
        QWidget *top = AViewport->window();
        const QPoint at = AViewport->mapTo(top, QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(top->winId(), at.x(), at.y(), AViewport->width(), AViewport->height())
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    }

    /** The whole viewport painted anew. */
    static QImage Repainted(QWidget *AViewport)
    {
        AViewport->update();
        Settle();
        return Shown(AViewport);
    }

    /** A value unlike the component's current one, of the property's own type. */
    static QVariant OtherValue(TZorvComponent *ACom, const QString &AProp)
    {
        const QVariant now = ACom->GetComponentPropValue(AProp);
        switch (now.userType()) {
        case QMetaType::UInt: // a colour
            return QVariant(now.toUInt() == 0xFFD02040u ? 0xFF2060D0u : 0xFFD02040u);
        case QMetaType::QString:
            return QVariant(now.toString() + QStringLiteral(" changed"));
        case QMetaType::Int:
            return QVariant(now.toInt() + 10);
        case QMetaType::Bool:
            return QVariant(!now.toBool());
        case QMetaType::Float:
        case QMetaType::Double:
            return QVariant(now.toDouble() + 60);
        default:
            return {};
        }
    }

    static std::string Names(TZorvComponent *ACom)
    {
        QStringList names;
        for (const TPublishedProp &p : PublishedProperties(ACom))
            names << p.Name();
        return names.join(QLatin1Char(' ')).toStdString();
    }

    /** Where the first differing pixel is, or "" when the pictures agree. */
    static std::string Difference(const QImage &AShown, const QImage &AFull)
    {
        if (AShown.size() != AFull.size())
            return "sizes differ";
        for (int y = 0; y < AShown.height(); ++y)
            for (int x = 0; x < AShown.width(); ++x)
                if (AShown.pixel(x, y) != AFull.pixel(x, y))
                    return QStringLiteral("first stale pixel at %1,%2").arg(x).arg(y).toStdString();
        return {};
    }
};

TEST_P(CanvasRepaintTest, AValueSetInThePropertyPanelShowsWithoutAFullRepaint)
{
    const TRepaintCase &c = GetParam();
    TFrm_Main &w = OpenWith(QString::fromLatin1(c.Kind));
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker, nullptr);
    TZorvComponent *com = worker->RootGroup()->GetComByID(QStringLiteral("C"), false);
    ASSERT_NE(com, nullptr) << c.Kind;
    // Nothing selected (as when a group's members take a value from the panel): no selection frame
    // repaints over the component, so what shows is the component's own update.
    QTest::mouseClick(worker->viewport(), Qt::LeftButton, {},
                      worker->mapFromScene(worker->Content()->mapToScene(QPointF(700, 600))));
    Settle();
    ASSERT_TRUE(worker->RootGroup()->SelItems().isEmpty());
    TPropertyValueBuidler *panel = w.FPropPanelContainer->CommonPropPanel()->Builder();
    ASSERT_TRUE(panel->OnPropertyValueChange);
    QWidget *view = worker->viewport();
    for (const QString &prop : c.Props) {
        SCOPED_TRACE(prop.toStdString());
        TPublishedProp published;
        ASSERT_TRUE(FindPublishedProp(com, prop, published)) << c.Kind << " shows no " << prop.toStdString() << ": " << Names(com);
        ASSERT_EQ(Repainted(view), Shown(view)) << "the view shows what it painted";
        const QVariant before = com->GetComponentPropValue(prop), value = OtherValue(com, prop);
        ASSERT_TRUE(value.isValid());
        // A colour editor hands the value from before its live edit, as the step to take back.
        TUndoValueImpl old;
        old.SetPropName(prop);
        old.AddValue(before);
        const bool colour = published.Meta.userType() == QMetaType::UInt;
        panel->OnPropertyValueChange({com}, prop, value, nullptr, colour ? &old : nullptr, true);
        Settle();
        ASSERT_NE(com->GetComponentPropValue(prop), before) << "the value was taken";
        QImage shown = Shown(view);
        EXPECT_EQ(Difference(shown, Repainted(view)), "") << c.Kind << "." << prop.toStdString() << " set: the view is stale";
        // Taken back and done again: the undo steps set the value without the inspector.
        for (const bool back : {true, false}) {
            TUndoManager *steps = worker->UndoManager();
            ASSERT_TRUE(back ? steps->CanUndo() : steps->CanRedo()) << (back ? "undo" : "redo");
            back ? steps->Undo() : steps->Redo();
            Settle();
            ASSERT_EQ(com->GetComponentPropValue(prop) == before, back) << (back ? "undone" : "redone");
            shown = Shown(view);
            EXPECT_EQ(Difference(shown, Repainted(view)), "")
                << c.Kind << "." << prop.toStdString() << (back ? " undone" : " redone") << ": the view is stale";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CanvasRepaintTest,
    ::testing::Values(TRepaintCase{"Button", {"Color", "BorderColor", "MultilineText", "TextSize", "TextColor", "Radius", "Thickness", "Width", "Height", "Visible"}},
                      TRepaintCase{"Label", {"TextColor", "Text", "TextSize", "Width", "Visible"}},
                      TRepaintCase{"Shape", {"Color", "BorderColor", "MultilineText", "TextSize", "Width", "Height", "Visible"}},
                      TRepaintCase{"Image", {"BorderVisible", "Width", "Height", "Visible"}},
                      TRepaintCase{"TextInput", {"Color", "BorderColor", "Text", "TextSize", "Width", "Visible"}},
                      TRepaintCase{"List", {"Color", "BorderColor", "MultilineText", "TextSize", "TextColor", "IsInterlace", "Width", "Height", "Visible"}},
                      TRepaintCase{"DataGrid", {"Color", "BorderColor", "MultilineText", "TextSize", "HeaderColor", "IsShowHead", "ShowVLine", "Width", "Height", "Visible"}},
                      TRepaintCase{"Switch", {"Color", "Width", "Visible"}},
                      TRepaintCase{"CheckBox", {"Text", "TextSize", "TextColor", "Width", "Visible"}},
                      TRepaintCase{"Slider", {"Color", "Width", "Visible"}},
                      TRepaintCase{"Icon", {"Color", "Width", "Height", "Visible"}},
                      TRepaintCase{"__group__", {"Width", "Height", "Visible"}}),
    [](const ::testing::TestParamInfo<TRepaintCase> &AInfo) {
        return std::string(AInfo.param.Kind) == "__group__" ? std::string("Group") : std::string(AInfo.param.Kind);
    });

} // namespace
