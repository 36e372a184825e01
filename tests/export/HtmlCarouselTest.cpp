// An image carousel (and an image slider) exported with the real player template (dat/Html.zip)
// and played in headless chromium by player/test/carousel.test.cjs, for a table of the settings
// that change its indicators (shown or hidden, side, kind, colour, one picture, none, pictures
// with links): the player shows the carousel as the program's preview paints it with each picture
// shown, and the indicator follows the picture shown through automatic play, a press on an
// indicator and a swipe.

#include "ExportTestSupport.h"
#include "PlayerBrowserTest.h"
#include "TestSupport.h"

#include <export/html/UExportHtml.h>
#include <export/snapshots/UZorvCache.h>
#include <export/snapshots/UZorvPageworkerExportBitmapUtil.h>
#include <interactions/UZorvInteractiveCmdParse.h>
#include <kinds/UZorvComImageCarousel.h>
#include <kinds/UZorvComImageSlider.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <ostream>

namespace {

// An aggregate filled by position in the table at the end of the file, so a new setting belongs at
// the end with a default, or every row has to change.
struct TCarouselCase
{
    // Serves as the test's name suffix, the project title and the stem of the picture, project and
    // package paths. It must be unique in the table and use characters googletest accepts in a
    // test name.
    const char *Name;
    int Pictures;
    // Written to the XML for a carousel; for a slider it just tells the browser script what to
    // expect, as SliderXml has no such setting.
    bool ShowIndicator;
    const char *Direction;
    const char *Type;
    // Used by CarouselXml alone; the slider rows carry white to match what the slider paints.
    quint32 Colour;
    const char *AniType = "spaNone";
    /** Each picture goes back a page on a click (the program then paints them on their own). */
    bool Linked = false;
    /** "ImageCarousel" or "ImageSlider" (slides of a picture each; its indicator always shows, white). */
    const char *Kind = "ImageCarousel";
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TCarouselCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const TCarouselCase &ACase, std::ostream *AOut) { *AOut << ACase.Name; }

// Goes both into the exported component and to the browser script, so the two agree on the pace of
// automatic play.
constexpr int Interval = 1500;
// In page coordinates. It ends at x 300 and y 240, inside the 320 by 400 page, and starts below
// the 30 high shape at the top.
const QRect Box(20, 60, 280, 180);

class HtmlCarousel : public ProjectManagerFixture, public ::testing::WithParamInterface<TCarouselCase>
{
protected:
    // The display factory has to be in place before MakeProject calls CreateNew on the manager.
    void SetUp() override
    {
        SetUpManager(nullptr);
        PM->SetDisplayFactory(&Selecting);
        RegisterInteractiveCmdParsers();
        ASSERT_TRUE(Dir.isValid());
    }
    // The worker holds a pointer to the manager's document, so it is released before the base
    // fixture tears down.
    void TearDown() override
    {
        Cache.reset();
        Worker.reset();
        ProjectManagerFixture::TearDown();
    }

    /** Picture @p AIndex of a case, saved: one colour each with a stripe, so a shift shows too. */
    QString SavePicture(const TCarouselCase &C, int AIndex)
    {
        // Colours repeat from the fifth picture on, but the stripe keeps moving: picture 4 would
        // have the colour of picture 0 with its stripe at x 160 instead of 40.
        static const QColor colours[] = {QColor(74, 111, 165), QColor(214, 120, 65), QColor(90, 170, 90),
                                         QColor(160, 80, 160)};
        QImage img(Box.size(), QImage::Format_ARGB32);
        img.fill(colours[AIndex % 4]);
        // The painter is a temporary that ends with this statement, so painting has finished
        // before the image is saved below.
        QPainter(&img).fillRect(QRect(40 + 30 * AIndex, 0, 12, Box.height()), Qt::black);
        const QString file = Dir.filePath(QStringLiteral("%1-%2.png").arg(QLatin1String(C.Name)).arg(AIndex));
        // EXPECT rather than ASSERT, because ASSERT needs a function returning void.
        EXPECT_TRUE(img.save(file, "PNG"));
        return file;
    }

    /** The carousel's XML: a picture per child. */
    QString CarouselXml(const TCarouselCase &C)
    {
        QString children;
        for (int i = 0; i < C.Pictures; ++i) {
            const QString file = SavePicture(C, i);
            // The raw string of the area needs its own delimiter x, since the coords value
            // contains a closing bracket followed by a quote, which would end a plain raw string.
            // With this box the area reads (0,0,280,180), the whole picture.
            const QString link =
                C.Linked ? QStringLiteral(R"(<links eventType="AtClick" animate="AmNone" animateAutoDelay="0" animateDuration="300">)"
                                          R"(<link targetPageID="command:back" linkType="ltPageLink" isApplyIncludePage="False" title="Back">)"
                                          R"x(<area shape="0" alt="" ID="{L%1}" coords="(0,0,%2,%3)"/></link></links>)x")
                               .arg(i)
                               .arg(Box.width())
                               .arg(Box.height())
                         : QString();
            // Markers are filled by number, not by place in the text: the link is %6 although it
            // stands before the URL, %5. The last arg call fills both in one pass, so neither text
            // is scanned for markers again. Picture 0 alone starts shown, in line with the
            // selectedIndex of 0 below.
            children += QStringLiteral(
                            R"(<control controlID="PIC%1" controlTypeID="ImageBackground" isShow="%2" x="0" y="0" w="%3" h="%4" zOrder="%1">)"
                            R"(<controlProperties><basic color="0" borderVisible="False" isAutoSize="False" status="MsEnabled" opacity="1" )"
                            R"(isCommentCom="False" canMove="False" alias="" rotation="0"/>%6<groupChildrenDescriptors/><URL>%5</URL>)"
                            R"(</controlProperties></control>)")
                            .arg(i)
                            .arg(i == 0 ? QStringLiteral("True") : QStringLiteral("False"))
                            .arg(Box.width())
                            .arg(Box.height())
                            .arg(file, link);
        }
        // The children go in as %5 while later markers are still open, so the following arg calls
        // scan their text too; picture paths must not contain a percent sign followed by a digit.
        return QStringLiteral(
                   R"(<control controlID="CAR" controlTypeID="ImageCarousel" x="%1" y="%2" w="%3" h="%4" zOrder="1"><controlProperties>)"
                   R"(<basic color="16777215" borderVisible="False" isAutoSize="False" status="MsEnabled" opacity="1" isCommentCom="False" )"
                   R"(canMove="True" alias="" rotation="0"/><groupChildrenDescriptors>%5</groupChildrenDescriptors>)"
                   R"(<selectedIndex>0</selectedIndex><aniType>%6</aniType><playInterval>%7</playInterval><isAutoPlay>True</isAutoPlay>)"
                   R"(<indicatorDirection>%8</indicatorDirection><indicatorType>%9</indicatorType><indicatorColor>%10</indicatorColor>)"
                   R"(<isShowIndicator>%11</isShowIndicator><fitMode>fmStretchFit</fitMode></controlProperties></control>)")
            .arg(Box.x())
            .arg(Box.y())
            .arg(Box.width())
            .arg(Box.height())
            .arg(children, QLatin1String(C.AniType))
            .arg(Interval)
            .arg(QLatin1String(C.Direction), QLatin1String(C.Type))
            .arg(C.Colour)
            .arg(C.ShowIndicator ? QStringLiteral("True") : QStringLiteral("False"));
    }

    /** The slider's XML: a slide per picture, each holding its picture. */
    QString SliderXml(const TCarouselCase &C)
    {
        // A template still holding two markers: each use fills the colour first and the alias
        // second. The copies are complete before they enter the slide's XML, so their markers
        // cannot mix with its own.
        const QString basic = QStringLiteral(R"(<basic color="%1" borderVisible="False" isAutoSize="False" status="MsEnabled" )"
                                             R"(opacity="1" isCommentCom="False" canMove="True" alias="%2" rotation="0"/>)");
        QString slides;
        for (int i = 0; i < C.Pictures; ++i) {
            const QString file = SavePicture(C, i);
            const QString size = QStringLiteral(R"(x="0" y="0" w="%1" h="%2")").arg(Box.width()).arg(Box.height());
            // Three levels per slide: a scroll view, its content panel and the image, all of the
            // same size. One arg call replaces every occurrence of a marker, so the index lands in
            // all three IDs at once: slide 2 gives PIC2, LAYER2 and IMG2.
            slides += QStringLiteral(R"(<control controlID="PIC%1" controlTypeID="ScrollView" %2 zOrder="%1"><controlProperties>%3)"
                                     R"(<groupChildrenDescriptors><control controlID="LAYER%1" controlTypeID="ScrollViewContentPanel" %2 )"
                                     R"(zOrder="0"><controlProperties>%4<groupChildrenDescriptors><control controlID="IMG%1" )"
                                     R"(controlTypeID="Image" %2 zOrder="0"><controlProperties>%5<URL>%6</URL></controlProperties>)"
                                     R"(</control></groupChildrenDescriptors></controlProperties></control></groupChildrenDescriptors>)"
                                     R"(</controlProperties></control>)")
                          .arg(i)
                          .arg(size, basic.arg(4294967295u).arg(QString()), basic.arg(0).arg(QStringLiteral("contentPanel")),
                               basic.arg(4294967295u).arg(QStringLiteral("backgroundImage")), file);
        }
        // The slider keeps its settings as attributes of controlProperties, where the carousel
        // uses child elements. The slides are inserted in the last arg call, so their text is not
        // scanned again.
        return QStringLiteral(R"(<control controlID="CAR" controlTypeID="ImageSlider" x="%1" y="%2" w="%3" h="%4" zOrder="1">)"
                              R"(<controlProperties playInterval="%5" indicatorType="%6" indicatorDirection="%7" animate="%8" )"
                              R"(isAutoPlay="True">%9<groupChildrenDescriptors>%10</groupChildrenDescriptors></controlProperties></control>)")
            .arg(Box.x())
            .arg(Box.y())
            .arg(Box.width())
            .arg(Box.height())
            .arg(Interval)
            .arg(QLatin1String(C.Type), QLatin1String(C.Direction), QLatin1String(C.AniType), basic.arg(4294967295u).arg(QString()),
                 slides);
    }

    /** A saved phone project whose one page holds the carousel over a plain shape. */
    TZorvPage *MakeProject(const TCarouselCase &C)
    {
        TZorvProjectParams params;
        params.ZorvPlatform = MtMobile;
        params.FDefaultPageSize = QSize(320, 400);
        if (!PM->CreateNew(&Parent, &MasterParent, params))
            return nullptr;
        TZorvDocument *doc = PM->Document();
        doc->ProjectParam().Title = QString::fromLatin1(C.Name);
        // value(0) yields null for an empty list, and dynamic_cast passes null through, so the one
        // check below covers both a missing node and one that is not a page.
        auto *page = dynamic_cast<TZorvPage *>(doc->MainModule()->NodeItems().value(0));
        if (!page)
            return nullptr;
        page->PageDocument()->SetPageSize(QSize(320, 400));
        page->PageDocument()->SetBackgroundColor(0xFFE0F0FF);
        pugi::xml_node controls = page->PageDocument()->ControlsData();
        XmlClearNode(controls);
        pagexml::AppendControls(controls, exporttest::Shape(QStringLiteral("UNDER"), 0, 0, 0, 320, 30, 0xFF804020) +
                                              (QLatin1String(C.Kind) == QLatin1String("ImageSlider") ? SliderXml(C)
                                                                                                        : CarouselXml(C)));
        Worker = std::make_unique<TZorvPageWorker>(doc->ProjectParam().Params);
        Worker->resize(800, 600);
        Worker->SetDocument(doc);
        if (!Worker->LoadPage(page, false, false))
            return nullptr;
        // The file takes the case's name, and the test later looks for the exported package in a
        // folder of that name.
        PM->SaveProjectToFile(Dir.filePath(QString::fromLatin1(C.Name) + QStringLiteral(".zv")), sstNormal);
        return page;
    }

    /** The page as the program's preview paints it with picture AShown current. */
    QString PreviewPicture(TZorvPage *APage, int AShown)
    {
        // Loading the page anew for each picture makes every shot start from the stored state, not
        // from the index the previous shot selected. The component must be looked up after this,
        // as it is below.
        EXPECT_TRUE(Worker->LoadPage(APage, false, false));
        TZorvComponent *com = Worker->RootGroup()->GetComByID(QStringLiteral("CAR"), true);
        auto *carousel = qobject_cast<TZorvImageCarousel *>(com);
        auto *slider = qobject_cast<TZorvImageSlider *>(com);
        EXPECT_TRUE(carousel || slider);
        // A negative AShown means there is no picture to select, so the component stays as loaded.
        if (carousel && AShown >= 0)
            carousel->SetSelectedIndex(AShown);
        // The order differs by kind: a carousel gets its index before preview begins, a slider
        // after it, because entering preview would put the slider back on its first slide.
        Worker->SetIsPreview(true);
        // A slider starts on its first slide in preview; its indicator marks the slide shown.
        if (slider && AShown >= 0) {
            slider->SetItemIndex(AShown);
            if (slider->Indicator())
                slider->Indicator()->SetItemIndex(AShown);
        }
        // At scale 1 a page unit is one pixel, which is why the shot must measure exactly 320 by
        // 400.
        TExportOptions o;
        o.Scale = 1;
        o.SetIsTransparentBackground(false);
        o.IsIncludeBorderLine = false;
        const QImage shot = TExportBitmapUtil::SnapBitmapWithImg(*Worker, o);
        Worker->SetIsPreview(false);
        // The index keeps the shots of one case apart; the case without pictures saves a single
        // file, with -1 in its name.
        const QString file =
            Dir.filePath(QStringLiteral("%1-program-%2.png").arg(QLatin1String(GetParam().Name)).arg(AShown));
        EXPECT_EQ(shot.size(), QSize(320, 400));
        EXPECT_TRUE(shot.save(file, "PNG"));
        return file;
    }

    // The manager is given a raw pointer to this; as a member of the fixture it is still alive
    // during TearDown.
    TSelectingDisplays Selecting;
    // Holds everything a case writes, from source pictures to exported package, and deletes it
    // with the fixture, so the browser run has to happen within the test.
    QTemporaryDir Dir;
    std::unique_ptr<TZorvPageWorker> Worker;
    std::unique_ptr<TZorvCacheManager> Cache;
};

} // namespace

// Runs in three stages: export the project, collect the preview shots and indicator positions from
// the same worker, then hand both to the browser script for comparison with the player.
TEST_P(HtmlCarousel, TheIndicatorsShowAndFollowThePictureAsInThePreview)
{
    const TCarouselCase &c = GetParam();
    TZorvPage *page = MakeProject(c);
    ASSERT_NE(page, nullptr);

    TZorvExportHtmlResource resource;
    const QString templ = QStringLiteral(ZV_BINARY_DIR "/app/dat/Html.zip");
    // A missing template fails the test instead of skipping it; the message names the target that
    // builds it.
    ASSERT_TRUE(QFileInfo::exists(templ)) << "build zv_html_player first";
    resource.SetTemplatePath(templ);
    Cache = std::make_unique<TZorvCacheManager>(Dir.filePath(QStringLiteral("cache")));
    TExportHtmlParams params;
    params.HtmlOptions.TargetFloder = Dir.filePath(QStringLiteral("out"));
    // Left as a plain folder so index.html can be checked and opened directly.
    params.HtmlOptions.IsCompressZip = false;
    // The export borrows the worker and the cache through raw pointers, so both must outlive
    // ExportSource.
    params.PageWorker = Worker.get();
    params.Cache = Cache.get();
    // Matches the scale of 1 used for the preview shots, so exported pictures and shots have the
    // same pixel size.
    params.PictureScale = 1;
    TExportHtmlResult result;
    ASSERT_NO_THROW(resource.Resource().ExportSource(PM.get(), params, result));
    const QString package = QDir(params.HtmlOptions.TargetFloder).filePath(QString::fromLatin1(c.Name));
    ASSERT_TRUE(QFileInfo::exists(package + QStringLiteral("/index.html")));

    // The program's preview with each picture shown, and where its indicators lie on the page.
    QJsonArray pictures;
    // Runs at least once: three pictures give shots 0, 1 and 2, while none still gives one shot,
    // with -1, of the empty component.
    for (int k = 0; k < std::max(c.Pictures, 1); ++k)
        pictures.append(PreviewPicture(page, c.Pictures == 0 ? -1 : k));
    // The shots left their own selection behind, so the page is loaded again before the geometry
    // is read.
    ASSERT_TRUE(Worker->LoadPage(page, false, false));
    TZorvComponent *com = Worker->RootGroup()->GetComByID(QStringLiteral("CAR"), true);
    QList<QRectF> dotRects;
    QRectF next;
    // qobject_cast accepts null and returns null, so a component that was not found falls through
    // both branches to the assertion below.
    if (auto *carousel = qobject_cast<TZorvImageCarousel *>(com)) {
        const TCarouselIndicatorGeometry g = carousel->IndicatorGeometry();
        dotRects = g.Dots;
        next = g.Next;
    } else if (auto *slider = qobject_cast<TZorvImageSlider *>(com)) {
        // The slider is told how many slides to lay out, whereas the carousel works from its own
        // state.
        const TSliderIndicatorGeometry g = slider->IndicatorGeometry(c.Pictures);
        dotRects = g.Dots;
        next = g.Next;
    }
    ASSERT_NE(com, nullptr);
    // Geometry is relative to the component, while the browser works on the page, so the box's
    // origin is added: a dot at (130, 160) becomes (150, 220). Sizes stay as they are.
    const auto onPage = [](const QRectF &R) {
        return QJsonObject{{QStringLiteral("x"), R.x() + Box.x()}, {QStringLiteral("y"), R.y() + Box.y()},
                           {QStringLiteral("w"), R.width()}, {QStringLiteral("h"), R.height()}};
    };
    QJsonArray dots;
    for (const QRectF &d : std::as_const(dotRects))
        dots.append(onPage(d));
    // These keys are the contract with carousel.test.cjs; renaming one means changing the script
    // as well. An empty next rectangle is sent as JSON null, so the script can tell that there is
    // no such area.
    const QJsonObject look{{QStringLiteral("name"), QString::fromLatin1(c.Name)},
                           {QStringLiteral("dir"), package},
                           {QStringLiteral("pictures"), pictures},
                           {QStringLiteral("count"), c.Pictures},
                           {QStringLiteral("linked"), c.Linked},
                           {QStringLiteral("indicator"), c.ShowIndicator},
                           {QStringLiteral("interval"), Interval},
                           {QStringLiteral("box"), onPage(QRectF(QPointF(0, 0), QSizeF(Box.size())))},
                           {QStringLiteral("dots"), dots},
                           {QStringLiteral("next"), next.isEmpty() ? QJsonValue() : QJsonValue(onPage(next))}};
    zvtest::RunPlayerBrowserTest(
        QStringLiteral("carousel.test.cjs"),
        {{QStringLiteral("ZV_HTML_CAROUSEL"), QString::fromUtf8(QJsonDocument(look).toJson(QJsonDocument::Compact))}});
}

// Rows rely on field order, so a row that sets a late field must spell out the ones before it:
// LinkedPictures repeats "spaNone" to reach Linked, and the sliders give Linked as false to reach
// Kind. The four pictures of TopSquaresRed use each colour of SavePicture once. The lambda names
// each test after its case instead of its index.
INSTANTIATE_TEST_SUITE_P(
    Settings, HtmlCarousel,
    ::testing::Values(TCarouselCase{"BottomCircles", 3, true, "sidBottom", "SiCircle", 0xFFFFFFFF},
                      TCarouselCase{"LinkedPictures", 3, true, "sidBottom", "SiCircle", 0xFFFFFFFF, "spaNone", true},
                      TCarouselCase{"TopSquaresRed", 4, true, "sidTop", "SiRectangle", 0xFFE02020},
                      TCarouselCase{"LeftNumbers", 3, true, "sidLeft", "SiNumber", 0xFF20A0E0},
                      TCarouselCase{"RightDark", 2, true, "sidRight", "SiCircle", 0xFF303030},
                      TCarouselCase{"PushedBottom", 3, true, "sidBottom", "SiCircle", 0xFFFFFF00, "spaPush"},
                      TCarouselCase{"Hidden", 3, false, "sidBottom", "SiCircle", 0xFFFFFFFF},
                      TCarouselCase{"OnePicture", 1, true, "sidBottom", "SiCircle", 0xFFFFFFFF},
                      TCarouselCase{"NoPictures", 0, true, "sidBottom", "SiCircle", 0xFFFFFFFF},
                      TCarouselCase{"SliderBottom", 3, true, "sidBottom", "SiCircle", 0xFFFFFFFF, "spaNone", false, "ImageSlider"},
                      TCarouselCase{"SliderLeftNumbers", 3, true, "sidLeft", "SiNumber", 0xFFFFFFFF, "spaPush", false,
                                    "ImageSlider"}),
    [](const ::testing::TestParamInfo<TCarouselCase> &AInfo) { return std::string(AInfo.param.Name); });
