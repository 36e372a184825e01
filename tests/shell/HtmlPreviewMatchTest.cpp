// What the HTML export writes shows in chromium as the window's preview first draws it: the demo
// (a popup closed until its button is tapped), a page of each kind of the catalogue (one project
// of a page per kind, one browser for all of them), and a page picture no larger than the page
// when a popup's panel lies beyond it.
#include "HtmlPreviewMatch.h"
#include "../editor/KindSweepSupport.h"

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <components/UZorvPagePlacement.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPagesDesktop.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvProjectManager.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UZorvDataDirs.h>
#include <kinds/ZvKindsRegistration.h>
#include <controls/VaskControls.h>
#include <shell/FrameStartup.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cstdio>

using namespace zvtest;

namespace {

class HtmlPreviewMatchTest : public HtmlPreviewMatchFixture
{
protected:
    void SetUp() override
    {
        HtmlPreviewMatchFixture::SetUp();
        ZvRegisterKinds(); // the program's kinds, as at its start
    }

    /** The description the package holds of a page. */
    QJsonObject Render(const QString &APackage, const QString &APageID) const
    {
        QFile f(APackage + QStringLiteral("/render/") + APageID + QStringLiteral(".json"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }
};

} // namespace

TEST_F(HtmlPreviewMatchTest, TheDemoShowsInChromiumAsItsPreviewWithThePopupClosed)
{
    SetDemoDir(QStringLiteral(ZV_BINARY_DIR "/app/demo"));
    ReleaseFactoryInstance();
    TProjectManagerFactory::RegisterFactoryClass<TProjectDesktopManagerFactory>();
    TFrm_Main &w = ShowWindow();
    // Start page ▸ Open demo.
    QTest::mouseClick(w.StartupFrame()->Lab_OpenDemo, Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    ASSERT_NE(Doc(), nullptr);
    QStringList titles;
    for (TZorvPage *p : Doc()->GetAllPages())
        titles << p->Title();
    ASSERT_EQ(titles, (QStringList{"Welcome", "Sign in", "Home"}));
    const QHash<QString, QString> pictures = PreviewPictures(titles, Dir.filePath(QStringLiteral("preview")), 2);
    ASSERT_FALSE(HasFatalFailure());
    const QString package = ExportHtml(Dir.filePath(QStringLiteral("html")));
    ASSERT_FALSE(package.isEmpty());
    // The page pictures are the pages' size: the closed popup's panel adds nothing to them.
    for (TZorvPage *p : Doc()->GetAllPages()) {
        const QJsonObject r = Render(package, p->ID());
        const QImage picture(package + QLatin1Char('/') + r[QStringLiteral("picture")].toString());
        EXPECT_EQ(picture.size(), QSize(375 * 2, 667 * 2)) << p->Title().toStdString();
        EXPECT_EQ(r[QStringLiteral("offset")].toObject()[QStringLiteral("x")].toDouble(), 0) << p->Title().toStdString();
        EXPECT_EQ(r[QStringLiteral("offset")].toObject()[QStringLiteral("y")].toDouble(), 0) << p->Title().toStdString();
    }
    ExpectPackageShowsThePreview(package, 2, pictures);
    Window->CloseProject(false);
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    SetDemoDir(QString());
}

TEST_F(HtmlPreviewMatchTest, EveryKindsPageShowsInChromiumAsItsPreview)
{
    const QStringList kinds = kindsweep::PageKinds(MtMobile);
    ASSERT_GT(kinds.size(), 100);
    const QString file = MakeProject(
        QStringLiteral("kinds.zv"), kinds,
        [&](TZorvDocument *ADoc) {
            TZorvProjectParams params(MtMobile, QSizeF(375, 667));
            params.SetDefaultPageSize(QSize(375, 667));
            TZorvPageWorker w(params);
            w.SetDocument(ADoc);
            for (TZorvPage *page : ADoc->GetAllPages()) {
                // A page of its own colour, as a new project's pages are.
                page->PageDocument()->SetBackgroundColor(0xFFFFFFFF);
                ASSERT_TRUE(w.LoadPage(page, false, false));
                ASSERT_NE(w.RootGroup()->CreateNewCom(page->Title(), QPointF(40, 60), false, QStringLiteral("K")), nullptr)
                    << page->Title().toStdString();
                ASSERT_TRUE(w.SavePageComsData(true));
            }
        },
        MtMobile);
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(Doc(), nullptr);
    QElapsedTimer clock;
    clock.start();
    const QHash<QString, QString> pictures = PreviewPictures(kinds, Dir.filePath(QStringLiteral("preview")), 2);
    ASSERT_FALSE(HasFatalFailure());
    const qint64 previewed = clock.restart();
    const QString package = ExportHtml(Dir.filePath(QStringLiteral("html")));
    ASSERT_FALSE(package.isEmpty());
    const qint64 exported = clock.restart();
    ExpectPackageShowsThePreview(package, 2, pictures);
    std::printf("%lld kinds: preview pictures %lld ms, export %lld ms, chromium %lld ms\n",
                static_cast<long long>(kinds.size()), static_cast<long long>(previewed),
                static_cast<long long>(exported), static_cast<long long>(clock.elapsed()));
}
