// The main window's view commands: full screen with F11 and Escape, the drawing
// style switch, the format painter's shortcuts, rulers and guide lines.
#include "MainWindowFixture.h"

#include <controls/UPromptWindows.h>
#include <controls/VaskAction.h>
#include <document/UZorvComModels.h>
#include <components/UZorvGroup.h>
#include <editor/UZorvLockLayers.h>
#include <foundation/UZorvaneOptions.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UMessageTable.h>
#include <shell/UMainViewModes.h>

#include <controls/VaskListBox.h>
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

namespace {

using zvtest::MainWindowFixture;
using MainViewModesTest = MainWindowFixture;

TEST_F(MainViewModesTest, RulersAndGuideLinesFollowEachOther)
{
    const QString file = MakeProject(QStringLiteral("rulers.zv"), {"Home"});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TZorvPageWorkContainer *c = w.WorkContainer();
    QAction *rulers = w.Action(QStringLiteral("Act_ShowRuler"));
    QAction *guides = w.Action(QStringLiteral("Act_ShowGuideLines"));
    // Start without either.
    if (c->IsShowGuideLines())
        guides->trigger();
    if (c->IsShowRuler())
        rulers->trigger();
    ASSERT_FALSE(c->IsShowRuler());
    ASSERT_FALSE(c->IsShowGuideLines());
    EXPECT_EQ(rulers->text(), MessageTable[msgMainDisplayRuler]);
    EXPECT_EQ(guides->text(), MessageTable[msgMainDisplayGuideLines]);

    // Guide lines bring the rulers along.
    guides->trigger();
    EXPECT_TRUE(c->IsShowGuideLines());
    EXPECT_TRUE(c->IsShowRuler());
    EXPECT_EQ(rulers->text(), MessageTable[msgMainHideRuler]);
    EXPECT_EQ(guides->text(), MessageTable[msgMainHideAllGuideLine]);
    // Hiding the rulers hides the guide lines; showing them again brings the lines back.
    rulers->trigger();
    EXPECT_FALSE(c->IsShowRuler());
    EXPECT_FALSE(c->IsShowGuideLines());
    rulers->trigger();
    EXPECT_TRUE(c->IsShowRuler());
    EXPECT_TRUE(c->IsShowGuideLines());
    EXPECT_TRUE(GetAppOption()->Worker()->IsShowRuler);
    // Lines hidden before the rulers went stay hidden when they return.
    guides->trigger();
    rulers->trigger();
    rulers->trigger();
    EXPECT_TRUE(c->IsShowRuler());
    EXPECT_FALSE(c->IsShowGuideLines());
}

TEST_F(MainViewModesTest, F11TogglesFullScreenAndEscapeLeavesIt)
{
    TFrm_Main &w = ShowWindow();
    TMainViewModes *modes = w.ViewModes();
    const Qt::WindowStates before = w.windowState();
    EXPECT_EQ(modes->FullScreenHint(), MessageTable[msgFullscreen] + QStringLiteral(" (F11)"));
    QTest::keyClick(&w, Qt::Key_F11);
    EXPECT_TRUE(modes->IsFullScreen());
    EXPECT_TRUE(w.windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(modes->FullScreenHint(), MessageTable[msgExitFullscreen] + QStringLiteral(" (F11)"));
    QTest::keyClick(&w, Qt::Key_F11);
    EXPECT_FALSE(modes->IsFullScreen());
    EXPECT_EQ(w.windowState(), before);
    EXPECT_EQ(modes->FullScreenHint(), MessageTable[msgFullscreen] + QStringLiteral(" (F11)"));

    // Escape does nothing outside full screen and leaves it inside.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(modes->IsFullScreen());
    QTest::mouseClick(modes->Btn_FullScreen, Qt::LeftButton);
    EXPECT_TRUE(modes->IsFullScreen());
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(modes->IsFullScreen());
    EXPECT_EQ(w.windowState(), before);
}

TEST_F(MainViewModesTest, TheStyleInUseShowsNoOverlay)
{
    const QString file = MakeProject(QStringLiteral("style.zv"), {"Home"});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TMainViewModes *modes = w.ViewModes();
    const TZorvComponentSkinType current = ComModelManager().ComponentSkinType();
    w.Action(QString::fromLatin1(current == McSketch ? "Act_Sketch" : "Act_Wireframe"))->trigger();
    EXPECT_EQ(modes->OverlayShownCount(), 0);
    EXPECT_EQ(ComModelManager().ComponentSkinType(), current);
    EXPECT_TRUE(w.findChildren<TFullScreenAlertWindow *>().isEmpty());
}

TEST_F(MainViewModesTest, TheOtherStyleShowsTheOverlayAndRemakesThePage)
{
    // The process's catalogue goes back to its style afterwards. The window goes first: its
    // page's components point at the models the restore frees, and a paint still pending
    // (likelier on a busy machine) would draw them from freed memory.
    struct TModelsGuard
    {
        std::unique_ptr<TFrm_Main> &Window;
        TZorvComponentSkinType Skin = ComModelManager().ComponentSkinType();
        bool Loaded = !ComModelManager().AllModels().isEmpty();
        TZorvPlatform Platforms = ComModelManager().Platforms();
        ~TModelsGuard()
        {
            Window.reset();
            ComModelManager().Init(Skin);
            if (Loaded)
                ComModelManager().Load();
            ComModelManager().SetPlatforms(Platforms);
        }
    } guard{Window};
    const QString file = MakeProject(QStringLiteral("style.zv"), {"Home"});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TMainViewModes *modes = w.ViewModes();
    TZorvGroup *root = w.PageWorker()->RootGroup();
    TZorvComponent *before = root->CreateNewCom(QStringLiteral("Button"), QPointF(40, 40), false, QString());
    ASSERT_NE(before, nullptr);
    const QString id = before->ID();
    const TZorvComponentSkinType other = ComModelManager().ComponentSkinType() == McSketch ? McWireframe : McSketch;
    w.Action(QString::fromLatin1(other == McSketch ? "Act_Sketch" : "Act_Wireframe"))->trigger();
    EXPECT_EQ(modes->OverlayShownCount(), 1);
    EXPECT_EQ(ComModelManager().ComponentSkinType(), other);
    EXPECT_EQ(GetAppOption()->ComponentSkinType, other);
    EXPECT_TRUE(w.Action(QString::fromLatin1(other == McSketch ? "Act_Sketch" : "Act_Wireframe"))->isChecked());
    // The page was made again: the component is there, as a new object of the new style.
    ASSERT_NE(w.PageWorker()->RootGroup()->GetComByID(id, false), nullptr);
    // The overlay went with the switch.
    EXPECT_TRUE(w.findChildren<TFullScreenAlertWindow *>().isEmpty());
    // The catalogue was made again from the new models: each item names one of them, and a
    // double click places its component.
    const QList<TZorvComModel *> models = ComModelManager().Models();
    QListWidgetItem *button = nullptr;
    int items = 0;
    for (TVaskListBox *list : w.CatalogueLists())
        for (int i = 0; i < list->count(); ++i, ++items) {
            QListWidgetItem *item = list->item(i);
            // The role the catalogue keeps its model under.
            auto *m = static_cast<TZorvComModel *>(item->data(Qt::UserRole + 43).value<void *>());
            EXPECT_TRUE(models.contains(m)) << i;
            if (list == w.CatalogueLists().first() && m && m->TypeID() == QLatin1String("Button"))
                button = item;
        }
    EXPECT_GT(items, 0);
    ASSERT_NE(button, nullptr);
    TVaskListBox *basic = w.CatalogueLists().first();
    const int count = w.PageWorker()->RootGroup()->GetComCount();
    // A double click as the system delivers it.
    const QPoint at = basic->visualItemRect(button).center();
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                           QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        const bool down = t != QEvent::MouseButtonRelease;
        QMouseEvent e(t, QPointF(at), basic->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(basic->viewport(), &e);
    }
    EXPECT_EQ(w.PageWorker()->RootGroup()->GetComCount(), count + 1);
}

TEST_F(MainViewModesTest, TheFormatPainterKeepsOnlyUndoAndRedoKeys)
{
    const QString file = MakeProject(QStringLiteral("painter.zv"), {"Home"});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TMainViewModes *modes = w.ViewModes();
    // The painter copies the style of the one selected component.
    TZorvGroup *root = w.PageWorker()->RootGroup();
    TZorvComponent *source = root->CreateNewCom(QStringLiteral("Image"), QPointF(40, 40), false, QString());
    ASSERT_NE(source, nullptr);
    root->SelNone(false);
    root->SelOneItem(source);
    QCoreApplication::processEvents();
    QHash<QString, bool> before;
    for (QAction *a : w.ActionList + w.ActionList_Enterprise)
        if (auto *across = qobject_cast<TAcrossAction *>(a))
            before.insert(a->objectName(), across->IsUseShortCut());
    Boxes.Answers = {arOk};
    w.Action(QStringLiteral("Act_FormatPainter"))->trigger();
    ASSERT_TRUE(modes->IsFormatPainting());
    EXPECT_EQ(Boxes.Texts.value(0), MessageTable[msgAboutFormatPainter]);
    for (QAction *a : w.ActionList + w.ActionList_Enterprise)
        if (auto *across = qobject_cast<TAcrossAction *>(a)) {
            const bool kept = a->objectName() == QLatin1String("Act_Undo") || a->objectName() == QLatin1String("Act_Redo");
            EXPECT_EQ(across->IsUseShortCut(), kept && before.value(a->objectName())) << a->objectName().toStdString();
        }
    // Ctrl+S saves nothing while painting.
    Dialogs.SaveAnswers.clear();
    EXPECT_TRUE(w.Act_ProjectSave->shortcut().isEmpty());
    EXPECT_TRUE(w.Action(QStringLiteral("Act_Undo"))->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_Z));
    // A right click ends painting and gives every key back.
    TFormatPainterLayer *layer = modes->FormatPainterLayer();
    QTest::mouseClick(layer, Qt::RightButton, {}, layer->rect().center());
    EXPECT_FALSE(modes->IsFormatPainting());
    for (QAction *a : w.ActionList + w.ActionList_Enterprise)
        if (auto *across = qobject_cast<TAcrossAction *>(a))
            EXPECT_EQ(across->IsUseShortCut(), before.value(a->objectName())) << a->objectName().toStdString();
    EXPECT_EQ(w.Act_ProjectSave->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
}

} // namespace
