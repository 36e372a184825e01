// The demo project the build writes into the program's demo folder, from the start
// page: its "Open demo" entry, its picture and the link under it each open it, read-only
// as a demo opens; and its preview plays what it shows: links with their transitions, a
// popup, the title bar master on every page and a button's pressed look.
#include "MainWindowFixture.h"
#include "TestSupport.h"
#include "ZvLocalService.h"

#include <ZvLocalService.h>

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <components/UZorvMaster.h>
#include <components/UZorvPopupPanel.h>
#include <components/UZorvTextComponent.h>
#include <controls/URootUI.h>
#include <controls/VaskAction.h>
#include <controls/VaskControls.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPagesDesktop.h>
#include <document/UZorvProjectManager.h>
#include <editor/UPageWorkerRoutines.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UAppRuntimeOptions.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvServices.h>
#include <interactions/UPreview.h>
#include <interactions/UZorvInteractiveCmdParse.h>
#include <interactions/UZorvInteractiveWorker.h>
#include <kinds/ZvKindsRegistration.h>
#include <preview/FramePreviewPanels.h>
#include <preview/UZorvPreviewController.h>
#include <preview/UZorvPreviewSession.h>
#include <preview/UTextInputManager.h>
#include <shell/FrameStartup.h>
#include <shell/UHistoryProjectManager.h>
#include <shell/UShellPreview.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QToolButton>
#include <QApplication>
#include <QTest>

using namespace zvtest;

namespace {

constexpr quint32 Brand = 0xFF2F6FEB;
constexpr quint32 Pressed = 0xFF1B4FB8;

class DemoProjectTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ZvRegisterKinds(); // the program's kinds, as at its start
        // The program's project alerts, which say what a failed save met.
        ReleaseFactoryInstance();
        TProjectManagerFactory::RegisterFactoryClass<TProjectDesktopManagerFactory>();
        // The demo the build wrote for the program, in place of one beside this test program.
        SetDemoDir(QStringLiteral(ZV_BINARY_DIR "/app/demo"));
        FRunTimeOptions = TAppRuntimeOptions::Values();
        RegisterInteractiveCmdParsers();
        TZorvServices::RegisterService(&RunTime, 0);
        ASSERT_TRUE(QFileInfo(GetDemoProjectFileName()).isFile()) << GetDemoProjectFileName().toStdString();
        DemoBytes = ReadFile(GetDemoProjectFileName());
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        TZorvServices::UnRegisterService(&RunTime);
        RootUI().Manager()->SetIsStopHook(false);
        TAppRuntimeOptions::SetValues(FRunTimeOptions);
        // Nothing the tests did reached the shipped file.
        EXPECT_EQ(ReadFile(GetDemoProjectFileName()), DemoBytes);
        SetDemoDir(QString());
    }

    TZorvPageWorker *Worker() const { return Window->PageWorker(); }
    TZorvComponent *Com(const QString &AAlias) const
    {
        QList<TZorvComponent *> all;
        Worker()->RootGroup()->GetAllChildComs(all);
        for (TZorvComponent *c : all)
            if (c->Alias() == AAlias)
                return c;
        return nullptr;
    }
    QPoint CentreOf(const QString &AAlias) const
    {
        TZorvComponent *c = Com(AAlias);
        EXPECT_NE(c, nullptr) << AAlias.toStdString();
        if (!c)
            return {};
        return MapWorkPoint(Worker(), c->mapToScene(c->LocalRect().center()), TZorvCoordSpace::Scene,
                            TZorvCoordSpace::Viewport)
            .toPoint();
    }
    void Click(const QString &AAlias) { QTest::mouseClick(Worker()->viewport(), Qt::LeftButton, {}, CentreOf(AAlias)); }
    /** The master instance of the page the editor shows and the title of its master page. */
    QString ShownMasterTitle() const
    {
        for (TZorvComponent *c : Worker()->RootGroup()->Items())
            if (auto *m = qobject_cast<TZorvMaster *>(c); m && m->IsShow())
                if (TZorvMasterPage *page = Window->ProjectManager()->Document()->FindMasterByID(m->MasterID()))
                    return page->Title();
        return QString();
    }
    /** The title bar's text where the master puts it, shown. */
    bool TitleBarShown() const
    {
        auto *text = qobject_cast<TZorvTextComponent *>(Com(QStringLiteral("TitleBarText")));
        return text && text->IsShow() && text->Text() == QStringLiteral("Zorvane demo") &&
               text->mapToItem(Worker()->RootGroup(), QPointF(0, 0)).y() < 64;
    }
    /** The demo is open: its file, read-only, on its first page. */
    void ExpectDemoOpen(const char *AWay)
    {
        TProjectManager *pm = Window->ProjectManager();
        ASSERT_NE(Doc(), nullptr) << AWay;
        EXPECT_EQ(QFileInfo(pm->FileName()).canonicalFilePath(), QFileInfo(GetDemoProjectFileName()).canonicalFilePath())
            << AWay;
        EXPECT_TRUE(IsDemoProject(pm)) << AWay;
        ASSERT_NE(pm->Display(), nullptr);
        EXPECT_EQ(pm->Display()->GetProjectStatus(), TProjectStatus::psReadonly) << AWay;
        EXPECT_EQ(ShownPage(), QStringLiteral("Welcome")) << AWay;
        EXPECT_EQ(ShownMasterTitle(), QStringLiteral("Title bar")) << AWay;
        EXPECT_TRUE(Boxes.Texts.isEmpty()) << AWay << ": " << Boxes.Texts.join(QLatin1Char('|')).toStdString();
    }
    /** Waits for the run time's timers, far longer than any step takes. */
    static bool WaitUntil(const std::function<bool()> &ADone)
    {
        return zvtest::WaitFor(ADone);
    }

    QByteArray DemoBytes;
    TInteractiveManager RunTime;
    QVariantMap FRunTimeOptions;
};

} // namespace

TEST_F(DemoProjectTest, TheStartPagesEntryPictureAndLinkEachOpenTheDemoReadOnly)
{
    struct TWay
    {
        const char *Name;
        std::function<QWidget *(TFrameStartup &)> Target;
        QPoint At;
    };
    const TWay ways[] = {
        {"the recent list's entry", [](TFrameStartup &f) -> QWidget * { return f.HistoryEntries().value(0); }, QPoint(5, 5)},
        {"the picture", [](TFrameStartup &f) -> QWidget * { return f.Img_OpenDemo; }, QPoint(20, 20)},
        {"the link", [](TFrameStartup &f) -> QWidget * { return f.Lab_OpenDemo; }, QPoint(5, 5)},
    };
    for (const TWay &way : ways) {
        // The list offers "Open demo" only while it is empty: the demo opened before is in it now.
        HistoryProjectManager()->CleanAll();
        TFrm_Main &w = ShowWindow();
        TFrameStartup *frame = w.StartupFrame();
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(frame->isVisible());
        QWidget *target = way.Target(*frame);
        ASSERT_NE(target, nullptr) << way.Name;
        ASSERT_TRUE(target->isVisible()) << way.Name;
        QTest::mouseClick(target, Qt::LeftButton, {}, way.At);
        ExpectDemoOpen(way.Name);
        EXPECT_FALSE(frame->isVisible()) << way.Name;
        SaveShot(w.grab().toImage(), QStringLiteral("demo-opened.png"));
        w.Act_ProjectClose->trigger();
        EXPECT_EQ(Doc(), nullptr) << way.Name;
        Window.reset();
    }
}

TEST_F(DemoProjectTest, TheDemoIsReadOnlyItsTreeMakesNoPageAndItsFileIsNeverWrittenOver)
{
    TFrm_Main &w = ShowWindow();
    QTest::mouseClick(w.StartupFrame()->Lab_OpenDemo, Qt::LeftButton, {}, QPoint(5, 5));
    ExpectDemoOpen("the link");
    TProjectManager *pm = w.ProjectManager();
    const int pages = Doc()->GetAllPages().size();
    EXPECT_EQ(pages, 3);

    // The tree's commands are off: Ctrl+Enter on it makes no page.
    QWidget *tree = qobject_cast<QWidget *>(pm->Display()->GetControl());
    ASSERT_NE(tree, nullptr);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Doc()->GetAllPages().size(), pages);

    // The canvas is the designer's to try: a nudge changes the page...
    QTest::mouseClick(Worker()->viewport(), Qt::LeftButton, {}, CentreOf(QStringLiteral("Heading")));
    ASSERT_EQ(Worker()->ActiveGroup()->SelItems().size(), 1);
    QTest::keyClick(Worker()->viewport(), Qt::Key_Right);
    ASSERT_TRUE(pm->CanSave());
    ASSERT_TRUE(WaitUntil([&] { return w.Act_ProjectSave->isEnabled(); }));
    // ...which Ctrl+S does not write over the demo: it says so and the file stays.
    w.activateWindow();
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Boxes.Texts, QStringList{MessageTable[msgProjectSaveErrorByPermission]});
    EXPECT_EQ(ReadFile(GetDemoProjectFileName()), DemoBytes);
    EXPECT_TRUE(pm->CanSave());
    Boxes.Texts.clear();

    // Save as keeps a copy of one's own, which is no demo.
    const QString copy = Dir.filePath(QStringLiteral("My demo.zv"));
    Dialogs.SaveAnswers << copy;
    w.Act_ProjectSaveAs->trigger();
    EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(pm->FileName(), copy);
    EXPECT_TRUE(QFileInfo(copy).isFile());
    EXPECT_FALSE(IsDemoProject(pm));
    EXPECT_EQ(ReadFile(GetDemoProjectFileName()), DemoBytes);
}

TEST_F(DemoProjectTest, ItsPreviewPlaysTheLinksTransitionsPopupMasterAndPressedLook)
{
    TFrm_Main &w = ShowWindow();
    PrepareMainWindowPreview(w);
    QTest::mouseClick(w.StartupFrame()->Lab_OpenDemo, Qt::LeftButton, {}, QPoint(5, 5));
    ExpectDemoOpen("the link");
    w.activateWindow();
    QTest::keyClick(&w, Qt::Key_F5);
    TZorvPreviewSession *s = MainWindowPreview(w);
    ASSERT_NE(s, nullptr);
    TZorvPreviewController *c = s->Controller();
    ASSERT_TRUE(WaitUntil([&] { return c->IsStarted() && !RunTime.IsRunning(); }));
    ASSERT_TRUE(Worker()->GetIsPreview());

    // The popup opens over the page and a tap beside it closes it.
    auto *popup = qobject_cast<TZorvPopupPanel *>(Com(QStringLiteral("AboutPanel")));
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->IsOpened());
    Click(QStringLiteral("WhatIsThis"));
    ASSERT_TRUE(WaitUntil([&] { return popup->IsOpened() && popup->IsClickHooked() && !RunTime.IsRunning(); }));
    SaveShot(w.grab().toImage(), QStringLiteral("demo-preview-popup.png"));
    QTest::mouseClick(Worker()->viewport(), Qt::LeftButton, {}, CentreOf(QStringLiteral("Heading")));
    ASSERT_TRUE(WaitUntil([&] { return !popup->IsOpened(); }));

    // A main button darkens while it is held and takes its colour back when let go.
    TZorvComponent *start = Com(QStringLiteral("GetStarted"));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->GetColor(), Brand);
    const QPoint at = CentreOf(QStringLiteral("GetStarted"));
    QTest::mousePress(Worker()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(start->GetColor(), Pressed);
    QTest::mouseRelease(Worker()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(start->GetColor(), Brand);

    // Each link plays its transition (the player shows both pages) and ends on its page,
    // which shows the title bar master as well.
    const auto follows = [&](const QString &AAlias, const QString &APage, bool AByLink) {
        if (AByLink)
            Click(AAlias);
        bool played = false;
        const bool arrived = WaitUntil([&] {
            played = played || (c->PageView() && c->PageView()->isVisible());
            return ShownPage() == APage && c->PageView() && !c->PageView()->isVisible() && !RunTime.IsRunning();
        });
        EXPECT_TRUE(arrived) << APage.toStdString() << " after " << AAlias.toStdString();
        EXPECT_TRUE(played) << APage.toStdString();
        EXPECT_TRUE(TitleBarShown()) << APage.toStdString();
    };
    follows(QStringLiteral("GetStarted"), QStringLiteral("Sign in"), false); // the release above tapped it
    SaveShot(w.grab().toImage(), QStringLiteral("demo-preview-sign-in.png"));
    follows(QStringLiteral("Back"), QStringLiteral("Welcome"), true);
    follows(QStringLiteral("GetStarted"), QStringLiteral("Sign in"), true);
    follows(QStringLiteral("SignIn"), QStringLiteral("Home"), true);
    follows(QStringLiteral("StartOver"), QStringLiteral("Welcome"), true);

    QTest::mouseClick(c->NavigateBar()->Btn_Exit, Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return MainWindowPreview(w) == nullptr; }));
    EXPECT_FALSE(w.ProjectManager()->CanSave()) << "a preview alone changes nothing";
}

TEST_F(DemoProjectTest, InItsPreviewTheEmailFieldTakesWhatIsTypedAndThePasswordShowsNoneOfIt)
{
    TFrm_Main &w = ShowWindow();
    PrepareMainWindowPreview(w);
    QTest::mouseClick(w.StartupFrame()->Lab_OpenDemo, Qt::LeftButton, {}, QPoint(5, 5));
    ExpectDemoOpen("the link");
    w.activateWindow();
    QTest::keyClick(&w, Qt::Key_F5);
    TZorvPreviewSession *s = MainWindowPreview(w);
    ASSERT_NE(s, nullptr);
    TZorvPreviewController *c = s->Controller();
    // Input is taken once the "Loading..." notice is gone.
    ASSERT_TRUE(WaitUntil([&] { return c->IsStarted() && MainWindowPreviewOverlay(w) == nullptr && !RunTime.IsRunning(); }));
    Click(QStringLiteral("GetStarted"));
    ASSERT_TRUE(WaitUntil([&] {
        return ShownPage() == QStringLiteral("Sign in") && c->PageView() && !c->PageView()->isVisible() &&
               !RunTime.IsRunning();
    }));
    auto *email = qobject_cast<TZorvTextComponent *>(Com(QStringLiteral("Email")));
    auto *password = qobject_cast<TZorvTextComponent *>(Com(QStringLiteral("Password")));
    ASSERT_TRUE(email && password);
    const QString dots = password->Text();
    // No text of its own to type after: the field holds what is typed, its caption stays beside it.
    EXPECT_TRUE(email->Text().isEmpty()) << email->Text().toStdString();
    const auto type = [&](const QString &AAlias, const QString &AText, bool ATakesTyping) {
        Click(AAlias);
        QCoreApplication::processEvents();
        // Typed into the box the press opened over the field, when it opened one.
        EXPECT_EQ(TTextInputManager::Instance().OpenOverlay() != nullptr, ATakesTyping) << AAlias.toStdString();
        if (QWidget *edit = TTextInputManager::Instance().OpenOverlay())
            QTest::keyClicks(edit, AText);
        // A press elsewhere ends the typing.
        QTest::mouseClick(Worker()->viewport(), Qt::LeftButton, {}, CentreOf(QStringLiteral("Heading")));
        QCoreApplication::processEvents();
    };
    type(QStringLiteral("Email"), QStringLiteral("me@x.io"), true);
    EXPECT_EQ(email->Text(), QStringLiteral("me@x.io"));
    // The password shows dots, and takes no typing that would show in clear.
    type(QStringLiteral("Password"), QStringLiteral("secret"), false);
    EXPECT_EQ(password->Text(), dots);
    EXPECT_FALSE(dots.isEmpty());
    for (const QChar ch : dots)
        EXPECT_EQ(ch, QChar(0x2022)) << password->Text().toStdString();
    QTest::mouseClick(c->NavigateBar()->Btn_Exit, Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return MainWindowPreview(w) == nullptr; }));
}
