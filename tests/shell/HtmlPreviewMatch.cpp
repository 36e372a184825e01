/*
 * Drives a project through the window's preview and its HTML export, then hands both results to a
 * browser test that compares them. PreviewPictures has to run first: besides the title-to-file map
 * it returns, it writes each step's picture into Steps and the tall pages into ScreenHigh, and
 * ExpectPackageShowsThePreview reads both back. ExportHtml supplies the package folder that the
 * comparison opens. Clicks belong in Steps before the preview starts. Titles are the key shared by
 * these stages, so they must be unique within a project, while page IDs name the picture files and
 * identify pages to the browser.
 */
#include "HtmlPreviewMatch.h"
#include "PlayerBrowserTest.h"
#include "SystemInput.h"
#include "ZvLocalService.h"

#include <controls/URootUI.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectManager.h>
#include <document/ZipFileEx.h>
#include <editor/UZorvPageWorker.h>
#include <export/html/FormExportHtml.h>
#include <export/html/UExportHtml.h>
#include <export/snapshots/UZorvCache.h>
#include <foundation/UAppRuntimeOptions.h>
#include <foundation/UZorvServices.h>
#include <foundation/UZorvaneOptions.h>
#include <interactions/UZorvInteractiveCmdParse.h>
#include <panels/UZorvSimpleProject.h>
#include <panels/UZorvTreeView.h>
#include <preview/FramePreviewPanels.h>
#include <preview/UZorvPreviewController.h>
#include <preview/UZorvPreviewSession.h>
#include <shell/UProgramCommandServices.h>
#include <shell/UShellPreview.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cstdio>

namespace zvtest {

// The run-time options, the folder dialogs and the template path are shared by the whole process,
// so their former values are kept in members for TearDown to put back.
void HtmlPreviewMatchFixture::SetUp()
{
    MainWindowFixture::SetUp();
    FRunTimeOptions = TAppRuntimeOptions::Values();
    RegisterInteractiveCmdParsers();
    TZorvServices::RegisterService(&RunTime, 0);
    RegisterProgramCommands();
    FOldFolders = SetExportFileDialogs(&Folder);
    ASSERT_TRUE(CreateZorvCacheManager(Dir.filePath(QStringLiteral("cache"))));
    FOldTemplate = TZorvExportHtmlResource::SetDefaultTemplatePath(QStringLiteral(ZV_BINARY_DIR "/app/dat/Html.zip"));
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral(ZV_BINARY_DIR "/app/dat/Html.zip"))) << "build zv_html_player first";
    // A click on a spot without a link lets the link areas flash for 0.8 s: not what a first picture shows.
    GetAppOption()->Preview()->IsHintLinksWhenClick = false;
}

// The project and then the window go first, while the cache manager, dialogs, commands and
// services set up for them still exist. The run-time options are restored last, after the other
// steps here.
void HtmlPreviewMatchFixture::TearDown()
{
    // Window is still null when a test ends before showing it.
    if (Window && Window->ProjectManager())
        Window->CloseProject(false);
    Window.reset();
    TZorvExportHtmlResource::SetDefaultTemplatePath(FOldTemplate);
    ReleaseZorvCacheManager();
    SetExportFileDialogs(FOldFolders);
    UnregisterProgramCommands();
    MainWindowFixture::TearDown();
    TZorvServices::UnRegisterService(&RunTime);
    RootUI().Manager()->SetIsStopHook(false);
    TAppRuntimeOptions::SetValues(FRunTimeOptions);
}

// Selects a page by clicking its row in the preview's tree. Its assertions return from this method
// only, so the caller has to check HasFatalFailure before it uses the current page.
void HtmlPreviewMatchFixture::ShowFromList(TZorvPreviewController *AController, const QString &ATitle)
{
    TZorvPageWorker *w = Window->PageWorker();
    // The preview may already show the wanted page, the first one for instance; then no click is
    // made.
    if (w->CurrentPage() && w->CurrentPage()->Title() == ATitle)
        return;
    TZorvSimpleProjectTree *tree = AController->LeftPanel()->Tree();
    TZorvPage *page = nullptr;
    // The search does not stop at a match: of two pages with the same title the last would be
    // taken.
    for (TZorvPage *p : Doc()->GetAllPages())
        if (p->Title() == ATitle)
            page = p;
    ASSERT_NE(page, nullptr) << ATitle.toStdString();
    TZorvTreeViewItem *item = tree->FindTreeViewItem(page);
    ASSERT_NE(item, nullptr) << ATitle.toStdString();
    // A row outside the visible part of the tree cannot be hit, so it is scrolled in and pending
    // events are handled before its rectangle is read.
    tree->scrollToItem(item);
    QCoreApplication::processEvents();
    const QRect r = tree->visualItemRect(item);
    ASSERT_FALSE(r.isEmpty());
    // The click lands 30 pixels in from the row's left edge, at half its height.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 30, r.center().y()));
    Settle(*Live);
    ASSERT_EQ(w->CurrentPage() ? w->CurrentPage()->Title() : QString(), ATitle);
}

// After a failure the map holds just the pages drawn so far, so callers check HasFatalFailure
// before using it.
QHash<QString, QString> HtmlPreviewMatchFixture::PreviewPictures(const QStringList &ATitles, const QString &APictures,
                                                                 int AScale)
{
    QHash<QString, QString> out;
    EXPECT_TRUE(QDir().mkpath(APictures));
    // The ASSERT macros return without a value, which a method returning a map cannot do. Inside
    // this void lambda a failure skips the remaining work and the map is still returned.
    [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return MainWindowCanStartPreview(*Window); }, 10000));
        Window->activateWindow();
        QCoreApplication::processEvents();
        QTest::keyClick(Window.get(), Qt::Key_F5);
        TZorvPreviewSession *s = MainWindowPreview(*Window);
        ASSERT_NE(s, nullptr);
        TZorvPreviewController *c = s->Controller();
        // Started is not enough: while the overlay is up it could take the clicks meant for the
        // page.
        ASSERT_TRUE(QTest::qWaitFor([&] { return c->IsStarted() && MainWindowPreviewOverlay(*Window) == nullptr; }, 10000));
        // The tree may be filled later than the start; finding the first page's item shows that
        // rows can be looked up.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return c->LeftPanel()->Tree() && c->LeftPanel()->Tree()->FindTreeViewItem(Doc()->GetFirstPage()); },
            10000));
        TZorvPageWorker *w = Window->PageWorker();
        // The page's rectangle as the preview draws it now, at AScale.
        const auto grab = [&](const QString &AFile) {
            const QRectF page = w->Content()->mapRectToScene(QRectF(QPointF(), w->Content()->Size()));
            // A 375 x 667 page at scale 2 gives a picture of 750 x 1334 pixels.
            QImage picture((page.size() * AScale).toSize(), QImage::Format_ARGB32_Premultiplied);
            // A new QImage has undefined pixels, and the page may leave some of them unpainted.
            picture.fill(Qt::white);
            {
                // The inner block ends the painter before the picture is saved.
                QPainter p(&picture);
                p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
                // toSize rounds a fractional page size, so the proportions can differ slightly;
                // ignoring them makes the page fill the picture without a margin.
                w->Scene()->render(&p, QRectF(QPointF(), QSizeF(picture.size())), page, Qt::IgnoreAspectRatio);
            }
            return picture.save(AFile, "PNG");
        };
        for (const QString &title : ATitles) {
            ShowFromList(c, title);
            if (::testing::Test::HasFatalFailure())
                return;
            const QString id = w->CurrentPage()->ID();
            if (w->Content()->Size().height() < w->CurrentPage()->PageDocument()->PageSize().height())
                ScreenHigh.insert(title);
            const QString file = QDir(APictures).filePath(id + QStringLiteral(".png"));
            ASSERT_TRUE(grab(file));
            out.insert(title, file);
            // A reference, since the pictures' paths must reach the member. For a title without
            // clicks, operator[] adds an empty list and the loop does nothing.
            QList<TPreviewStep> &steps = Steps[title];
            // The steps build on each other: a click meets the page as the previous click left it,
            // with no reset between.
            for (int n = 0; n < steps.size(); ++n) {
                // The point goes from page units to the scene and then to viewport pixels, so it
                // stays right when the canvas is scrolled or scaled.
                TPreviewStep &step = steps[n];
                // The click as the window system hands it to the canvas.
                const QPoint at = w->mapFromScene(w->Content()->mapToScene(step.At));
                // The pointer comes to the point, then presses, as a hand does.
                SystemMove(w->viewport(), at);
                // On the page, not under a panel of the preview.
                EXPECT_EQ(w->viewport()->window()->childAt(w->viewport()->mapTo(w->viewport()->window(), at)), w->viewport())
                    << title.toStdString() << ", step " << n + 1 << ": the point is covered";
                SystemClick(w->viewport(), at);
                // A step that leads to another page is judged by that page's title and gets no
                // picture. Later steps then click on the new page, though their files keep the ID
                // of the page the list started from.
                if (!step.ExpectTitle.isEmpty()) {
                    ASSERT_TRUE(QTest::qWaitFor(
                        [&] { return w->CurrentPage() && w->CurrentPage()->Title() == step.ExpectTitle; }, 10000))
                        << title.toStdString() << ", step " << n + 1 << ": "
                        << (w->CurrentPage() ? w->CurrentPage()->Title().toStdString() : std::string()) << " shown";
                    Settle(*Live);
                    continue;
                }
                // One turn of the event loop lets work queued by the click begin, so that the wait
                // below does not find the run-time idle too early.
                QTest::qWait(0);
                ASSERT_TRUE(zvtest::WaitFor([&] { return !RunTime.IsRunning(); }));
                Settle(*Live);
                // The second step of a page with ID P1 is written as "P1-step2.png".
                step.Picture = QDir(APictures).filePath(QStringLiteral("%1-step%2.png").arg(id).arg(n + 1));
                ASSERT_TRUE(grab(step.Picture));
                // With ZV_HTML_SHOTS set, a copy is kept under the page's title. QFile::copy does
                // not overwrite, so a picture from an earlier run stays.
                if (const QString shots = qEnvironmentVariable("ZV_HTML_SHOTS"); !shots.isEmpty() && QDir().mkpath(shots))
                    QFile::copy(step.Picture, QDir(shots).filePath(QStringLiteral("%1-step%2-preview.png").arg(title).arg(n + 1)));
            }
        }
        QTest::mouseClick(c->NavigateBar()->Btn_Exit, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return MainWindowPreview(*Window) == nullptr; }, 10000));
    }();
    return out;
}

// It returns a string, so failures are recorded with ADD_FAILURE and an empty path tells the
// caller to stop.
QString HtmlPreviewMatchFixture::ExportHtml(const QString &AFolder)
{
    EXPECT_TRUE(QDir().mkpath(AFolder));
    TExportData &h = *GetAppOption()->ExportData();
    h.IsHtmlAfterOpenFolder = false;
    h.IsHtmlScopeAll = true;
    // The dialog's folder button gets this answer instead of opening a system dialog.
    Folder.Answer = AFolder;
    auto *menu = Window->findChild<QMenu *>(QStringLiteral("Mu_Export"));
    QAction *act = Window->Action(QStringLiteral("Act_ExportHtml"));
    if (!menu || !act) {
        ADD_FAILURE() << "no Export menu";
        return QString();
    }
    // Prepared before the menu click, because a modal dialog holds that click until it is closed.
    TModalAnswer<TFrm_ExportHtml> answer([](TFrm_ExportHtml &ADialog) {
        QTest::mouseClick(ADialog.Btn_OpenFloder, Qt::LeftButton);
        QTest::mouseClick(ADialog.ButtonOK(), Qt::LeftButton);
    });
    menu->popup(Window->mapToGlobal(QPoint(10, 10)));
    if (!QTest::qWaitForWindowExposed(menu, zvtest::WaitCeilingMs)) {
        ADD_FAILURE() << "the Export menu did not show";
        return QString();
    }
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(act).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(answer.Shown, 1);
    const QString title = SafeExportFileTitle(Window->ProjectManager()->Name());
    const QString zip = QDir(AFolder).filePath(title + QStringLiteral(".zip"));
    const QString package = QDir(AFolder).filePath(title);
    // An export that left a zip is unpacked into a folder of the same title; otherwise that folder
    // itself is expected, and index.html decides in both cases.
    if (QFileInfo::exists(zip))
        TZipFileEx::ExtractZipFile(zip, package);
    if (!QFileInfo::exists(package + QStringLiteral("/index.html"))) {
        ADD_FAILURE() << "no package in " << AFolder.toStdString();
        return QString();
    }
    return package;
}

void HtmlPreviewMatchFixture::ExpectPackageShowsThePreview(const QString &APackage, int AScale,
                                                           const QHash<QString, QString> &APictures)
{
    QJsonArray pages;
    for (TZorvPage *p : Doc()->GetAllPages())
        if (APictures.contains(p->Title()))
        {
            QJsonArray steps;
            for (const TPreviewStep &step : Steps.value(p->Title())) {
                QJsonObject s{{QStringLiteral("click"),
                               QJsonObject{{QStringLiteral("x"), step.At.x()}, {QStringLiteral("y"), step.At.y()}}}};
                // The browser is told the target by ID. A title no page has leaves "page" out of
                // the step.
                for (TZorvPage *q : Doc()->GetAllPages())
                    if (!step.ExpectTitle.isEmpty() && q->Title() == step.ExpectTitle)
                        s.insert(QStringLiteral("page"), q->ID());
                if (!step.Picture.isEmpty())
                    s.insert(QStringLiteral("picture"), step.Picture);
                steps.append(s);
            }
            pages.append(QJsonObject{{QStringLiteral("name"), p->Title()},
                                     {QStringLiteral("id"), p->ID()},
                                     {QStringLiteral("picture"), APictures.value(p->Title())},
                                     {QStringLiteral("top"), ScreenHigh.contains(p->Title())},
                                     {QStringLiteral("steps"), steps}});
        }
    // Catches a picture whose title no longer matches a page, and shared titles: two pages with
    // one title give two entries against one picture.
    ASSERT_EQ(pages.size(), APictures.size());
    const QJsonObject match{{QStringLiteral("dir"), APackage}, {QStringLiteral("scale"), AScale},
                            {QStringLiteral("pages"), pages}};
    QByteArray out;
    ASSERT_NO_FATAL_FAILURE(zvtest::RunPlayerBrowserTest(
        QStringLiteral("match.test.cjs"),
        {{QStringLiteral("ZV_HTML_MATCH"), QString::fromUtf8(QJsonDocument(match).toJson(QJsonDocument::Compact))}}, 600000,
        &out));
    // The browser's share of the time, for the record of how long the sweep takes.
    for (const QByteArray &line : out.split('\n'))
        if (line.contains("pages: shown in"))
            std::printf("%s\n", line.constData());
}

} // namespace zvtest
