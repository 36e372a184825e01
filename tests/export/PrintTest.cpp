// Printing: the sheets a job makes (order, rotation, placement, pages without a
// picture), the PDF printer read back with pdftoppm, and the print dialog
// driven as a user drives it.

#include "ExportTestSupport.h"
#include "ScriptedAlerts.h"
#include "TestSupport.h"

#include <export/pictures/FormExportSettingDlg.h>
#include <controls/UEntryLimits.h>
#include <export/print/FormPrinter.h>
#include <export/snapshots/UZorvCache.h>
#include <export/snapshots/UZorvCacheAdapter.h>
#include <export/print/UZorvPrinter.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

using exporttest::Shape;

namespace {

/** A printer that keeps what each sheet received. */
class TRecordingBackEnd : public IPrintBackEnd
{
public:
    // One record per sheet. A sheet begins with an empty bitmap and target, and DrawBitmap fills
    // them in, so an empty Bitmap marks a sheet that was started but never drawn on. Colour is a
    // single sample, which is enough because Fill makes a page one colour throughout.
    struct TSheet
    {
        QSize Bitmap;
        QRect Target;
        QRgb Colour = 0;
        TPrinterOrientation Orient = poPortrait; ///< the way the sheet stood when it began
    };

    QStringList PrinterNames() const override { return {QStringLiteral("Office"), QStringLiteral("Desk")}; }
    QString ActivePrinter() const override { return FActive; }
    // An unknown name is refused and leaves the printer chosen before in place; the two names from
    // PrinterNames are the only ones accepted.
    bool SetActivePrinter(const QString &AName) override
    {
        if (!PrinterNames().contains(AName))
            return false;
        FActive = AName;
        return true;
    }
    bool WritesFile() const override { return false; }
    void SetOutputFile(const QString &) override {}
    QString OutputFile() const override { return {}; }
    // The size alone decides PageSizePixels, while the name is appended on each call, so
    // PaperNames.last() is the paper set most recently and earlier choices stay readable.
    void SetPaper(const TPrintPaperSize &APaper) override
    {
        Paper = APaper.PageSize();
        PaperNames << APaper.FName;
    }
    TPrinterOrientation Orientation() const override { return Orient; }
    void SetOrientation(TPrinterOrientation AValue) override { Orient = AValue; }
    void SetResolution(int ADpi) override { Dpi = ADpi; }
    int Resolution() const override { return Dpi; }
    // Worked out afresh on each call from the paper, resolution and orientation held at that
    // moment. A caller that changes one of them after asking has to ask again. Landscape is the
    // same paper with width and height exchanged.
    QSize PageSizePixels() const override
    {
        QSize s = Paper.sizePixels(Dpi);
        return Orient == poLandscape ? s.transposed() : s;
    }
    bool BeginDoc() override
    {
        // The size is taken now, so BegunOn keeps what the job had set before starting, even if
        // paper or orientation change later. The sheet list is replaced, not extended, and already
        // holds the first sheet: a job of three sheets therefore calls NewPage twice.
        BegunOn = PageSizePixels();
        Sheets = {TSheet{{}, {}, 0, Orient}};
        Begun = true;
        return true;
    }
    // The orientation is copied when the sheet starts. A job has to call SetOrientation before
    // NewPage for it to count for that sheet; a later call shows only on the sheet after.
    void NewPage() override { Sheets << TSheet{{}, {}, 0, Orient}; }
    void DrawBitmap(const QImage &ABitmap, const QRect &ATarget) override
    {
        // Replaces the whole record of the current sheet, so the orientation noted at its start
        // has to be carried over by hand. The colour is read at the middle, pixel (150, 200) for a
        // 300 x 400 picture. There must be a sheet already, which BeginDoc provides.
        Sheets.last() = {ABitmap.size(), ATarget, ABitmap.pixel(ABitmap.width() / 2, ABitmap.height() / 2),
                         Sheets.last().Orient};
    }
    bool EndDoc() override
    {
        // EndDoc and Abort both close the document but count separately, which is how a test tells
        // a finished job from one that was given up.
        Begun = false;
        ++Ended;
        return true;
    }
    void Abort() override
    {
        Begun = false;
        ++Aborted;
    }
    bool InDoc() const override { return Begun; }

    QList<TSheet> Sheets;
    QPageSize Paper{QPageSize::A4};
    /** Every paper set, by its shown name, and the sheet's size when the document began. */
    QStringList PaperNames;
    QSize BegunOn;
    TPrinterOrientation Orient = poPortrait;
    // Deliberately unlike the 1200 a print job is expected to set, so a test reading 1200 here
    // knows that the job called SetResolution.
    int Dpi = 300;
    bool Begun = false;
    int Ended = 0, Aborted = 0;

private:
    QString FActive = QStringLiteral("Office");
};

/** The cache's renderer, refusing the pages named. */
class TRefusingAdapter : public TZorvCacheAdapter
{
public:
    using TZorvCacheAdapter::TZorvCacheAdapter;
    std::unique_ptr<TZorvPageCache> SnapPageBitmap(const TZorvPageCacheQueryParameter &AQuery) override
    {
        // Counted before anything is refused, so Snaps is the number of times a picture was asked
        // for, not the number delivered. Refused is looked at before Throwing: a page in both
        // lists gives null and does not throw.
        ++Snaps;
        if (Refused.contains(AQuery.FPageID))
            return nullptr;
        if (Throwing.contains(AQuery.FPageID))
            throw std::runtime_error("no picture");
        return TZorvCacheAdapter::SnapPageBitmap(AQuery);
    }
    QStringList Refused, Throwing;
    int Snaps = 0;
};

// Opaque colours, each with a different strongest channel. Red and Blue differ by 192 in the red
// channel, far beyond the tolerance of Near, so one page cannot pass for another.
constexpr quint32 Red = 0xFFE02020, Green = 0xFF20B020, Blue = 0xFF2040E0;

// Gives each test a desktop project with one page, "One", 300 x 400 and red, loaded in a page
// worker, and a cache in a temporary folder whose pictures come through TRefusingAdapter. Tests
// add pages, tell the adapter which to refuse or throw on, and print through Printer(). The
// application's print options are shared by the whole process, so they are saved, reset to
// defaults for the test and put back afterwards.
class PrintTest : public ProjectManagerFixture
{
protected:
    void SetUp() override
    {
        SetUpManager(nullptr);
        // The save comes before the reset, and both before the first ASSERT below: a failed ASSERT
        // leaves SetUp early, TearDown still runs, and it dereferences FSaved.
        FSaved.reset(new TPrintData);
        CopyPrintData(*GetAppOption()->Print(), *FSaved);
        CopyPrintData(TPrintData(), *GetAppOption()->Print());
        TZorvProjectParams params;
        params.ZorvPlatform = MtDesktop;
        params.FDefaultPageSize = QSize(300, 400);
        ASSERT_TRUE(PM->CreateNew(&Parent, &MasterParent, params));
        Doc = PM->Document();
        Doc->MainModule()->SetTitle(QStringLiteral("Proj"));
        Home = dynamic_cast<TZorvPage *>(Doc->MainModule()->NodeItems().value(0));
        ASSERT_NE(Home, nullptr);
        Home->SetTitle(QStringLiteral("One"));
        Fill(Home, QSize(300, 400), Red);
        Worker = std::make_unique<TZorvPageWorker>(Doc->ProjectParam().Params);
        Worker->resize(800, 600);
        Worker->SetDocument(Doc);
        ASSERT_TRUE(Worker->LoadPage(Home, false, false));
        Cache = std::make_unique<TZorvCacheManager>(Dir.filePath(QStringLiteral("cache")));
        // The test keeps its own reference beside the cache's, so it can name pages to refuse and
        // read Snaps while the cache is using the adapter.
        Adapter = std::make_shared<TRefusingAdapter>(Worker.get(), PM.get());
        Cache->SetCacheAdapter(Adapter);
    }
    void TearDown() override
    {
        // The cache goes before the worker because its adapter was given the worker's bare
        // pointer. The base fixture is torn down last, since the worker shows a document of its
        // project manager.
        Cache.reset();
        Worker.reset();
        CopyPrintData(*FSaved, *GetAppOption()->Print());
        ProjectManagerFixture::TearDown();
    }

    // Copies field by field. A setting added to TPrintData has to be added here too, or a value
    // changed by one test would reach the next.
    static void CopyPrintData(const TPrintData &AFrom, TPrintData &ATo)
    {
        ATo.ZoomScale = AFrom.ZoomScale;
        ATo.IsCenterLocation = AFrom.IsCenterLocation;
        ATo.ImgScale = AFrom.ImgScale;
        ATo.MarginLeft = AFrom.MarginLeft;
        ATo.MarginTop = AFrom.MarginTop;
        ATo.MarginRight = AFrom.MarginRight;
        ATo.MarginBottom = AFrom.MarginBottom;
        ATo.Copies = AFrom.Copies;
    }

    /** The page in one colour, a shape of another colour-free size over all of it. */
    static void Fill(TZorvPage *APage, QSize ASize, quint32 AColour)
    {
        APage->PageDocument()->SetPageSize(ASize);
        APage->PageDocument()->SetBackgroundColor(AColour);
        // The old controls are cleared first, so filling a page a second time leaves one shape and
        // not two. The shape and the background share the colour, so any point of the page can be
        // sampled.
        pugi::xml_node controls = APage->PageDocument()->ControlsData();
        XmlClearNode(controls);
        pagexml::AppendControls(controls, Shape(QStringLiteral("s"), 0, 0, 0, ASize.width(), ASize.height(), AColour));
    }

    // Pages print in the order they are added, after the fixture's "One". Tests give each a width
    // of its own, because the width of the bitmap is then enough to recognise the page on a sheet.
    TZorvPage *AddPage(const QString &ATitle, QSize ASize, quint32 AColour)
    {
        TZorvPage *p = Doc->AddPage(Doc->MainModule(), ATitle);
        Fill(p, ASize, AColour);
        return p;
    }

    /** A job over the whole project on the back end given (the recorder when null). */
    std::unique_ptr<TZorvPrinter> Printer(std::unique_ptr<IPrintBackEnd> ABackEnd = nullptr)
    {
        // Recorder is a bare pointer into the printer returned, which owns the back end. It may be
        // read only while that printer lives, and each call without a back end points it at a new
        // recorder. With a back end given, Recorder is left as it was.
        if (!ABackEnd) {
            auto rec = std::make_unique<TRecordingBackEnd>();
            Recorder = rec.get();
            ABackEnd = std::move(rec);
        }
        auto p = std::make_unique<TZorvPrinter>(Worker.get(), std::move(ABackEnd), Cache.get());
        p->FContents << Doc->MainModule();
        return p;
    }

    // Each channel may be off by up to 23: a wanted red of 224 accepts 201 to 247. That leaves
    // room for the resampling when a PDF sheet is read back.
    static bool Near(QRgb AColour, quint32 AWanted)
    {
        return std::abs(qRed(AColour) - qRed(AWanted)) < 24 && std::abs(qGreen(AColour) - qGreen(AWanted)) < 24 &&
               std::abs(qBlue(AColour) - qBlue(AWanted)) < 24;
    }

    /** The PDF's sheets as pictures, read by pdftoppm at a low resolution. */
    QList<QImage> PdfSheets(const QString &APdf)
    {
        // An empty list stands for a missing tool, a timeout or a failed run alike. Callers assert
        // the number of sheets before indexing, so these cases end in a failed test and not in a
        // read past the end.
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        if (tool.isEmpty())
            return {};
        const QString prefix = Dir.filePath(QStringLiteral("sheet"));
        QProcess p;
        // At 20 dots per inch an A4 sheet is only about 165 x 234 pixels, which keeps the pixel
        // loops short but makes positions good to a pixel or two at best.
        p.start(tool, {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"), APdf, prefix});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return {};
        QList<QImage> out;
        // Sorting by name gives the order of the sheets because pdftoppm pads its page numbers to
        // one width. The pattern also matches pictures left by an earlier call in the same folder,
        // so a test that reads two PDFs has to delete them in between.
        QStringList files = QDir(Dir.path()).entryList({QStringLiteral("sheet*.png")}, QDir::Files, QDir::Name);
        const QString keep = qEnvironmentVariable("ZV_PRINT_SHOTS"); // to look at the sheets by hand
        for (const QString &f : files) {
            out << QImage(Dir.filePath(f));
            if (!keep.isEmpty())
                QFile::copy(Dir.filePath(f), keep + QLatin1Char('/') + f);
        }
        return out;
    }

    /** Where the sheet is not white. */
    static QRect Inked(const QImage &ASheet)
    {
        // Grows from an empty rectangle to the bounds of everything darker than 235, and stays
        // empty for a blank sheet. The three page colours have grey values of about 98, 104 and
        // 78, well under the limit, while near-white blending at an edge is ignored.
        QRect r;
        for (int y = 0; y < ASheet.height(); ++y)
            for (int x = 0; x < ASheet.width(); ++x)
                if (qGray(ASheet.pixel(x, y)) < 235)
                    r |= QRect(x, y, 1, 1);
        return r;
    }

    QTemporaryDir Dir;
    TZorvDocument *Doc = nullptr;
    TZorvPage *Home = nullptr;
    std::unique_ptr<TZorvPageWorker> Worker;
    std::unique_ptr<TZorvCacheManager> Cache;
    std::shared_ptr<TRefusingAdapter> Adapter;
    TRecordingBackEnd *Recorder = nullptr;
    zvtest::TScriptedAlerts Alerts;

private:
    std::unique_ptr<TPrintData> FSaved;
};

} // namespace

TEST_F(PrintTest, TwoCopiesOfThreePagesPrintEachCopyInTreeOrder)
{
    AddPage(QStringLiteral("Two"), QSize(200, 400), Green);
    AddPage(QStringLiteral("Three"), QSize(100, 400), Blue);
    auto printer = Printer();
    printer->PrintOption().FCopies = 2;
    printer->DoPrint();
    QList<int> widths;
    // The widths spell out the order: 300, 200, 100 and then again from the start. Copies that
    // were not collated would give 300, 300, 200, 200, 100, 100.
    for (const auto &s : std::as_const(Recorder->Sheets))
        widths << s.Bitmap.width();
    EXPECT_EQ(widths, QList<int>({300, 200, 100, 300, 200, 100}));
    // Both numbers count sheets over all copies, here 2 x 3, and not the pages of the project.
    EXPECT_EQ(printer->TotalPageNumbers(), 6);
    EXPECT_EQ(printer->PageNumber(), 6);
    EXPECT_EQ(Recorder->Ended, 1);
    EXPECT_EQ(Recorder->Dpi, 1200);
    EXPECT_TRUE(Near(Recorder->Sheets[1].Colour, Green));
    EXPECT_EQ(Worker->CurrentPage(), Home); // the editor shows its page again
    EXPECT_FALSE(TZorvPrinter::IsPrinting());
}

TEST_F(PrintTest, ASecondPrintTakesEveryPictureFromTheCache)
{
    AddPage(QStringLiteral("Two"), QSize(200, 400), Green);
    AddPage(QStringLiteral("Three"), QSize(100, 400), Blue);
    Printer()->DoPrint();
    EXPECT_EQ(Adapter->Snaps, 3);
    // A new printer on a new recorder; the first was destroyed at the end of its statement. The
    // cache is all the two jobs share, so an unchanged Snaps shows that the pictures came from
    // there.
    auto again = Printer();
    again->DoPrint();
    EXPECT_EQ(Adapter->Snaps, 3);
    EXPECT_EQ(Recorder->Sheets.size(), 3);
    EXPECT_EQ(Recorder->Sheets[2].Bitmap.width(), 100);
}

TEST_F(PrintTest, AutoRotationTurnsTheSheetOfAWideLandscapePictureAndKeepsThePictureUpright)
{
    // Rows one and two show that auto rotation overrides the orientation chosen, in both
    // directions. Being wider than tall is not enough to turn the sheet: 1200 x 800 turns it, 900
    // x 500 does not. In the last two rows auto rotation is off and the chosen orientation stands
    // whatever the picture's shape.
    const struct {
        QSize Page;
        bool AutoRotate;
        TPrinterOrientation Chosen;
        TPrinterOrientation Sheet;
    } cases[] = {
        {QSize(1200, 800), true, poPortrait, poLandscape},
        {QSize(900, 500), true, poLandscape, poPortrait},
        {QSize(1200, 800), false, poPortrait, poPortrait},
        {QSize(600, 800), false, poLandscape, poLandscape},
    };
    int n = 0;
    for (const auto &c : cases) {
        TZorvPage *page = AddPage(QStringLiteral("Wide %1").arg(++n), c.Page, Red);
        // The job prints the current page, so the page is opened in the worker as well as put into
        // FContents; the two name the same page.
        ASSERT_TRUE(Worker->LoadPage(page, false, false));
        auto printer = Printer();
        printer->FContents = {page};
        printer->PrintOption().FPrintType = PtCurrentPage;
        printer->PrintOption().FAutoRotate = c.AutoRotate;
        printer->PrintOption().FOrientation = c.Chosen;
        printer->DoPrint();
        ASSERT_EQ(Recorder->Sheets.size(), 1);
        // The picture is never turned: the sheet is.
        EXPECT_EQ(Recorder->Sheets[0].Bitmap, c.Page) << c.Page.width() << " " << c.AutoRotate;
        EXPECT_EQ(Recorder->Sheets[0].Orient, c.Sheet) << c.Page.width() << " " << c.AutoRotate;
        // The sheet is measured at the resolution the job really set, and turned the way expected.
        // A target worked out for the other orientation could run over its edge.
        const QSize paper = QPageSize(QPageSize::A4).sizePixels(Recorder->Dpi);
        const QSize sheet = c.Sheet == poLandscape ? paper.transposed() : paper;
        EXPECT_TRUE(QRect(QPoint(), sheet).contains(Recorder->Sheets[0].Target)) << c.Page.width();
    }
}

TEST_F(PrintTest, WithAutoRotationEachSheetOfTheProjectStandsAsItsOwnPicture)
{
    // The fixture's pages stand upright; a wide one among them, and a tall one after it.
    TZorvPage *wide = AddPage(QStringLiteral("Wide"), QSize(1400, 700), Green);
    AddPage(QStringLiteral("Tall"), QSize(500, 900), Blue);
    // Auto rotation is not set here: the test relies on it being on by default. The tall page
    // after the wide one shows that the orientation is decided anew for each sheet and does not
    // stick.
    auto printer = Printer();
    printer->PrintOption().FPrintType = PtProject;
    printer->PrintOption().FCopies = 2;
    printer->DoPrint();
    QList<TPrinterOrientation> ways;
    for (const auto &sheet : Recorder->Sheets)
        ways << sheet.Orient;
    const int count = Doc->GetAllPageCount();
    ASSERT_EQ(Recorder->Sheets.size(), 2 * count);
    for (int i = 0; i < Recorder->Sheets.size(); ++i) {
        // With three pages and two copies, i % count maps sheets 0 to 5 onto pages 0, 1, 2, 0, 1,
        // 2, so the wide page is expected on sheets 1 and 4.
        const bool isWide = Doc->GetAllPages().at(i % count) == wide;
        EXPECT_EQ(ways[i], isWide ? poLandscape : poPortrait) << i;
        EXPECT_EQ(Recorder->Sheets[i].Target.width() > Recorder->Sheets[i].Target.height(), isWide) << i;
    }
}

TEST_F(PrintTest, ZoomHalvesTheFittedPictureCentredOrInTheTopLeftCorner)
{
    for (bool centred : {true, false}) {
        auto printer = Printer();
        printer->PrintOption().FZoomScale = 50;
        printer->PrintOption().FPositionCenter = centred;
        printer->DoPrint();
        // A4 at 1200 dpi with 1 cm margins: the printable area.
        const double c = 1200 / 2.54;
        const QSize page = QPageSize(QPageSize::A4).sizePixels(1200);
        // A QRect built from two points includes both corners, hence the -1 on the right and
        // bottom. One centimetre is 1200 / 2.54, about 472 pixels.
        const QRect area(QPoint(qRound(c), qRound(c)), QPoint(qRound(page.width() - c) - 1, qRound(page.height() - c) - 1));
        // The smaller ratio wins so that the whole picture fits. The area is 19 x 27.7 cm: 19 /
        // 300 is less than 27.7 / 400, so the width decides. The full picture is 19 cm wide, and
        // at 50 percent it is 9.5 cm.
        const double fit = std::min(area.width() / 300.0, area.height() / 400.0);
        // value(0) yields an empty record when nothing was printed, so the expectations below fail
        // in the ordinary way.
        const QRect t = Recorder->Sheets.value(0).Target;
        EXPECT_NEAR(t.width(), 300 * fit / 2, 1.5);
        EXPECT_NEAR(t.height(), 400 * fit / 2, 1.5);
        if (centred) {
            EXPECT_NEAR(t.center().x(), area.center().x(), 1.5);
            EXPECT_NEAR(t.center().y(), area.center().y(), 1.5);
        } else
            EXPECT_EQ(t.topLeft(), area.topLeft());
    }
}

TEST_F(PrintTest, APageWithoutAPictureIsLeftOutAndNamedOnceAfterTheJob)
{
    TZorvPage *two = AddPage(QStringLiteral("Two"), QSize(200, 400), Green);
    AddPage(QStringLiteral("Three"), QSize(100, 400), Blue);
    Adapter->Refused << two->ID();
    auto printer = Printer();
    // The dialog starts from the remembered count and quality.
    GetAppOption()->Print()->Copies = 2;
    // Quality 1 keeps a bitmap at the page's own size, which the width check below relies on.
    GetAppOption()->Print()->ImgScale = 1;
    // Through the dialog, as the user prints.
    QTimer::singleShot(0, [] {
        // ShowPrintForm does not return while its dialog is open, so the click is queued
        // beforehand and runs inside the dialog's event loop. If another modal window is active,
        // or none, nothing is clicked.
        if (auto *f = qobject_cast<TPrintForm *>(QApplication::activeModalWidget()))
            QTest::mouseClick(f->Btn_OK, Qt::LeftButton);
    });
    printer->ShowPrintForm();
    // Two copies of the two pages that have a picture. Sheet 1 is already page Three: the page
    // left out leaves no blank sheet behind. It is missing from both copies but named in a single
    // message.
    ASSERT_EQ(Recorder->Sheets.size(), 4);
    EXPECT_EQ(Recorder->Sheets[1].Bitmap.width(), 100);
    ASSERT_EQ(Alerts.Texts.size(), 1);
    EXPECT_EQ(Alerts.Texts[0], FormatMsg(msgPrintPagesLeftOut, {QStringLiteral("Two")}));
}

TEST_F(PrintTest, AFailingPageAbortsTheJobAndTellsTheUser)
{
    TZorvPage *two = AddPage(QStringLiteral("Two"), QSize(200, 400), Green);
    Adapter->Throwing << two->ID();
    auto printer = Printer();
    QTimer::singleShot(0, [] {
        if (auto *f = qobject_cast<TPrintForm *>(QApplication::activeModalWidget()))
            QTest::mouseClick(f->Btn_OK, Qt::LeftButton);
    });
    printer->ShowPrintForm();
    // Page One could be printed before page Two threw, yet the document is aborted and not ended,
    // and the page number goes back to 0. ShowPrintForm turns the exception into a message;
    // calling DoPrint directly lets it through.
    EXPECT_EQ(Recorder->Aborted, 1);
    EXPECT_EQ(Recorder->Ended, 0);
    EXPECT_EQ(printer->PageNumber(), 0);
    EXPECT_EQ(Alerts.Texts, QStringList({MessageTable[msgPrintError]}));
    EXPECT_FALSE(TZorvPrinter::IsPrinting());
}

TEST_F(PrintTest, ThePdfPrinterWritesEverySheetAndAFailedJobLeavesNoFile)
{
    AddPage(QStringLiteral("Two"), QSize(200, 400), Green);
    AddPage(QStringLiteral("Three"), QSize(100, 400), Blue);
    auto backEnd = CreatePlatformPrintBackEnd();
    ASSERT_TRUE(backEnd->PrinterNames().contains(MessageTable[msgPrintPdfFile]));
    ASSERT_TRUE(backEnd->SetActivePrinter(MessageTable[msgPrintPdfFile]));
    const QString pdf = Dir.filePath(QStringLiteral("out/print.pdf"));
    ASSERT_TRUE(QDir().mkpath(Dir.filePath(QStringLiteral("out"))));
    backEnd->SetOutputFile(pdf);
    auto printer = Printer(std::move(backEnd));
    printer->PrintOption().FCopies = 2;
    printer->DoPrint();
    ASSERT_TRUE(QFileInfo::exists(pdf));
    // The folder belongs to this one PDF, and hidden files are counted as well, so a working file
    // left beside the result would be noticed.
    EXPECT_EQ(QDir(Dir.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
    const QList<QImage> sheets = PdfSheets(pdf);
    ASSERT_EQ(sheets.size(), 6);
    const quint32 order[] = {Red, Green, Blue, Red, Green, Blue};
    const int widths[] = {300, 200, 100, 300, 200, 100};
    for (int i = 0; i < 6; ++i) {
        const QRect ink = Inked(sheets[i]);
        EXPECT_TRUE(Near(sheets[i].pixel(ink.center()), order[i])) << i;
        // Fitted into 19 x 27.7 cm of the 21 cm wide sheet, centred.
        const double cm = widths[i] * std::min(19.0 / widths[i], 27.7 / 400);
        EXPECT_NEAR(double(ink.width()) / sheets[i].width(), cm / 21, 0.03) << i;
        EXPECT_NEAR(ink.center().x(), sheets[i].width() / 2.0, 2) << i;
    }

    // A job that fails on its second page leaves neither the PDF nor its part.
    const QString failed = Dir.filePath(QStringLiteral("fail/print.pdf"));
    ASSERT_TRUE(QDir().mkpath(Dir.filePath(QStringLiteral("fail"))));
    Adapter->Throwing << Doc->MainModule()->NodeItems().value(1)->ID();
    // The job above stored every picture. Without clearing them, page Two would come from the
    // cache, the adapter would not be asked, and nothing would throw.
    Cache->Clear();
    auto again = CreatePlatformPrintBackEnd();
    again->SetActivePrinter(MessageTable[msgPrintPdfFile]);
    again->SetOutputFile(failed);
    auto p2 = Printer(std::move(again));
    EXPECT_THROW(p2->DoPrint(), std::runtime_error);
    // Checked while p2 and its back end are still alive, so the clean-up has to be part of the
    // failing job and not of the printer's destruction.
    EXPECT_TRUE(QDir(Dir.filePath(QStringLiteral("fail"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(PrintTest, APrintFromTheCacheMatchesTheFirstSheetForSheetInOrderWithCopies)
{
    // More pages than are read ahead, a page without a picture among them, and a wide one on a sheet turned.
    const struct {
        const char *Title;
        QSize Size;
        quint32 Colour;
    } pages[] = {{"Two", {200, 400}, Green}, {"Three", {100, 400}, Blue},   {"Four", {300, 200}, Green},
                 {"Five", {250, 400}, Red},  {"Wide", {1200, 800}, Blue},  {"Six", {150, 300}, Red}};
    // With the fixture's "One" there are seven pages. "Three" is refused, which leaves six sheets
    // a copy and twelve for the two copies.
    for (const auto &p : pages) {
        TZorvPage *page = AddPage(QString::fromLatin1(p.Title), p.Size, p.Colour);
        if (QByteArray(p.Title) == "Three")
            Adapter->Refused << page->ID();
    }
    // The colours of One, Two, Four, Five, Wide and Six, in that order; "Three" has no entry
    // because it gets no sheet.
    const quint32 order[] = {Red, Green, Green, Red, Blue, Red};
    auto print = [&](const QString &AName) {
        auto backEnd = CreatePlatformPrintBackEnd();
        backEnd->SetActivePrinter(MessageTable[msgPrintPdfFile]);
        backEnd->SetOutputFile(Dir.filePath(AName));
        auto printer = Printer(std::move(backEnd));
        printer->PrintOption().FCopies = 2;
        printer->DoPrint();
        EXPECT_EQ(printer->SkippedPages(), QStringList({QStringLiteral("Three")}));
        const QList<QImage> sheets = PdfSheets(Dir.filePath(AName));
        // PdfSheets collects every matching picture in the folder, so those of this run are
        // removed before the next PDF is read. Otherwise the second run could count pictures of
        // the first.
        for (const QString &f : QDir(Dir.path()).entryList({QStringLiteral("sheet*.png")}, QDir::Files))
            QFile::remove(Dir.filePath(f));
        return sheets;
    };
    const QList<QImage> first = print(QStringLiteral("first.pdf"));
    const int snaps = Adapter->Snaps;
    const QList<QImage> again = print(QStringLiteral("again.pdf"));
    EXPECT_EQ(Adapter->Snaps, snaps + 2); // only the page without a picture is asked for again, once a copy
    ASSERT_EQ(first.size(), 12);
    ASSERT_EQ(again.size(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(again[i], first[i]) << i;
        const QRect ink = Inked(again[i]);
        EXPECT_TRUE(Near(again[i].pixel(ink.center()), order[i % 6])) << i;
    }
    // The wide page lies on a sheet turned for it, upright; the others' sheets stand.
    for (int i = 0; i < 12; ++i) {
        // Index 4 within a copy is "Wide", on sheets 4 and 10. "Four", 300 x 200, is also wider
        // than tall, but its sheet is expected to stay upright.
        const bool wide = i % 6 == 4;
        EXPECT_EQ(again[i].width() > again[i].height(), wide) << i;
        if (wide)
            EXPECT_GT(Inked(again[i]).width(), Inked(again[i]).height()) << i;
    }
}

TEST_F(PrintTest, AStoredPictureThatDoesNotDecodeLeavesItsPageOutAndNamed)
{
    TZorvPage *two = AddPage(QStringLiteral("Two"), QSize(200, 400), Green);
    AddPage(QStringLiteral("Three"), QSize(100, 400), Blue);
    GetAppOption()->Print()->ImgScale = 1; // the dialog prints the pictures of quality 1
    Printer()->DoPrint();                  // every picture is stored
    // Page Two's stored picture damaged as the fuzzing found it: its header chunk twice.
    auto query = TZorvPageCacheQueryParameter::Create(two);
    // The query has to be prepared as the print job prepares it, and with the quality just
    // printed, to find the entry the job stored.
    TZorvPrinter::SetPrintQuery(*query, 1);
    const std::unique_ptr<TZorvPageCache> entry = Cache->FindPageCache(*query, false);
    ASSERT_NE(entry, nullptr);
    QFile damaged(QStringLiteral(ZV_SOURCE_DIR "/tests/fuzz-corpus/stored_png/repeated-ihdr.png"));
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    QFile stored(entry->PictureFile());
    // The file is overwritten in place and its entry left alone, so the next job still finds the
    // page in the cache and meets the damage only when it decodes the picture.
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly | QIODevice::Truncate));
    stored.write(damaged.readAll());
    // Closing writes out anything still buffered before the print job opens the file.
    stored.close();

    // Printed to a PDF file through the dialog, as the user prints.
    struct TPdfName : IExportFileDialogs
    {
        QString ChooseFolder(QWidget *, const QString &, const QString &) override { return {}; }
        QString ChooseSaveFile(QWidget *, const QString &, const QString &, const QString &) override { return Answer; }
        QString Answer;
    } names;
    names.Answer = Dir.filePath(QStringLiteral("damaged.pdf"));
    IExportFileDialogs *old = SetExportFileDialogs(&names);
    // The dialogs in use are now an object on this function's stack. The guard puts the old ones
    // back on every way out, including an ASSERT that returns early, and runs before names is
    // destroyed because it was declared after it.
    const auto restore = qScopeGuard([old] { SetExportFileDialogs(old); });
    auto backEnd = CreatePlatformPrintBackEnd();
    ASSERT_TRUE(backEnd->SetActivePrinter(MessageTable[msgPrintPdfFile]));
    auto printer = Printer(std::move(backEnd));
    QTimer::singleShot(0, [] {
        if (auto *f = qobject_cast<TPrintForm *>(QApplication::activeModalWidget()))
            QTest::mouseClick(f->Btn_OK, Qt::LeftButton);
    });
    printer->ShowPrintForm();
    // The whole list is compared, so the left-out page is the one and only message. No error
    // message may come with it: a picture that does not decode skips its page and does not abort
    // the job.
    EXPECT_EQ(Alerts.Texts, QStringList({FormatMsg(msgPrintPagesLeftOut, {QStringLiteral("Two")})}));
    const QList<QImage> sheets = PdfSheets(names.Answer);
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_TRUE(Near(sheets[0].pixel(Inked(sheets[0]).center()), Red));
    EXPECT_TRUE(Near(sheets[1].pixel(Inked(sheets[1]).center()), Blue));
}

TEST_F(PrintTest, TheJobPrintsOnThePaperChosenInItsDialogAfterTheDialogAndItsPapersAreGone)
{
    auto printer = Printer();
    // The job's paper, as the dialog confirmed it, and whether it was one of the dialog's own
    // papers: told by identity while both live, so no sanitizer is needed to see a job that
    // would print on a paper freed with the dialog.
    const TPrintPaperSize *chosen = nullptr;
    // Starts as true so that a dialog that never opened, or was never handled, cannot pass for a
    // job with a paper of its own.
    bool dialogsOwn = true;
    QTimer::singleShot(0, [&] {
        auto *f = qobject_cast<TPrintForm *>(QApplication::activeModalWidget());
        if (!f)
            return;
        f->cmb_PaperSize->setFocus();
        QTest::keyClick(f->cmb_PaperSize, Qt::Key_Home); // A3, the first paper offered
        // Read after the key has changed the selection and before OK closes the dialog: this is
        // the only time when the job's paper and the dialog's list can be compared by address.
        chosen = printer->PrintOption().FPrintPaperSize.get();
        dialogsOwn = std::any_of(f->PaperSizes().begin(), f->PaperSizes().end(),
                                 [&](const auto &APaper) { return APaper.get() == chosen; });
        QTest::mouseClick(f->Btn_OK, Qt::LeftButton);
    });
    printer->ShowPrintForm();
    ASSERT_NE(chosen, nullptr) << "the dialog chose no paper";
    EXPECT_FALSE(dialogsOwn) << "the job's paper is one of the dialog's, which go with it";
    EXPECT_EQ(printer->PrintOption().FPrintPaperSize.get(), chosen) << "the paper confirmed is the one the job keeps";
    EXPECT_TRUE(Alerts.Texts.isEmpty()) << Alerts.Texts.join(u'|').toStdString();
    ASSERT_EQ(Recorder->Ended, 1);
    ASSERT_FALSE(Recorder->PaperNames.isEmpty());
    // The job sets its paper itself, from its own copy: the dialog's list was freed before it began.
    EXPECT_EQ(Recorder->PaperNames.last(), QStringLiteral("A3")) << Recorder->PaperNames.join(u',').toStdString();
    // BegunOn was recorded at BeginDoc, so this shows that A3 was in force when the document
    // started, and not merely set at some point.
    EXPECT_EQ(Recorder->BegunOn, QPageSize(QPageSize::A3).sizePixels(Recorder->Dpi));
    EXPECT_EQ(printer->PrintOption().FPrintPaperSize->FName, QStringLiteral("A3"));

    // A second job without the dialog prints on the same paper, whatever the printer held meanwhile.
    Recorder->Paper = QPageSize(QPageSize::Letter);
    printer->DoPrint();
    EXPECT_EQ(Recorder->PaperNames.last(), QStringLiteral("A3"));
    // The size is the telling check here. Paper was overwritten directly, which adds nothing to
    // PaperNames, so only a SetPaper by the second job brings BegunOn back to A3.
    EXPECT_EQ(Recorder->BegunOn, QPageSize(QPageSize::A3).sizePixels(Recorder->Dpi));
}

// ---- the dialog ---------------------------------------------------------------------------

class PrintDialogTest : public PrintTest
{
protected:
    // Opens the dialog without a modal loop, so a test can drive it line by line. The dialog
    // points into Job's options and back end, and a second call replaces Job; an earlier dialog
    // therefore has to be destroyed before Open is called again.
    std::unique_ptr<TPrintForm> Open(TPrintType AType = PtProject)
    {
        Job = Printer();
        Job->PrintOption().FPrintType = AType;
        auto f = std::make_unique<TPrintForm>(nullptr, Worker.get(), &Job->PrintOption(), Job->BackEnd(), Cache.get());
        f->SetContents(Job->FContents);
        f->show();
        QApplication::setActiveWindow(f.get());
        return f;
    }
    /** Types into the edit as a user does and leaves it. */
    static void Type(QLineEdit *AEdit, const QString &AText)
    {
        // Tab at the end matters: leaving the field is what commits the entry. Delete comes first
        // so that an empty text really empties the field.
        AEdit->setFocus();
        AEdit->selectAll();
        QTest::keyClick(AEdit, Qt::Key_Delete);
        QTest::keyClicks(AEdit, AText);
        QTest::keyClick(AEdit, Qt::Key_Tab);
    }
    std::unique_ptr<TZorvPrinter> Job;
};

TEST_F(PrintDialogTest, OpensWithTheSavedSettingsAndTheFirstSheetsPreview)
{
    // A reference to the application's options, not a copy. The values set here are what the
    // dialog opens with, and the checks at the end read what OK wrote back.
    TPrintData &s = *GetAppOption()->Print();
    s.ZoomScale = 80;
    s.IsCenterLocation = false;
    s.ImgScale = 7; // more than offered: the finest
    s.MarginLeft = 2.5;
    s.Copies = 3;
    auto f = Open();
    EXPECT_EQ(f->SpinBox_Scale->value(), 80);
    EXPECT_FALSE(f->chk_Align->isChecked());
    EXPECT_TRUE(f->RadioBtn_ThreeScale->isChecked());
    EXPECT_EQ(Job->PrintOption().FImageScale, 3);
    EXPECT_EQ(f->edt_Left->text(), QStringLiteral("2.5"));
    EXPECT_EQ(f->edt_Copies->text(), QStringLiteral("3"));
    EXPECT_EQ(f->cmb_PaperSize->currentText(), QStringLiteral("A4"));
    EXPECT_EQ(f->cmb_PaperSize->count(), 12);
    EXPECT_EQ(f->Lbl_PageCount->text(), FormatMsg(msgPrintSinglePage, {QStringLiteral("1")}));
    ASSERT_NE(f->Preview()->Bitmap(), nullptr);
    // Page One is 300 x 400, and the remembered quality 7 was held to 3, so each side is three
    // times as long.
    EXPECT_EQ(f->Preview()->Bitmap()->size(), QSize(900, 1200)); // the open page at quality 3
    EXPECT_TRUE(f->Lay_ImageScale->isVisible());

    const QImage shot = f->grab().toImage();
    if (const QString keep = qEnvironmentVariable("ZV_PRINT_SHOTS"); !keep.isEmpty())
        shot.save(keep + QStringLiteral("/print-dialog.png"));
    const QRectF pic = f->Preview()->PictureRect();
    // The centre is found in the preview's coordinates and mapped to the dialog's. The grabbed
    // picture is in device pixels, so the point is multiplied by the pixel ratio before it is
    // read.
    const QPoint mid = f->Preview()->mapTo(f.get(), pic.center().toPoint());
    EXPECT_TRUE(Near(shot.pixel(mid * shot.devicePixelRatio()), Red));

    // OK keeps what the controls hold for the next time.
    Type(f->edt_Top, QStringLiteral("0.5"));
    QTest::mouseClick(f->RadioBtn_OneScale, Qt::LeftButton);
    QTest::mouseClick(f->Btn_OK, Qt::LeftButton);
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(s.MarginTop, 0.5f);
    EXPECT_EQ(s.ImgScale, 1);
    EXPECT_EQ(s.Copies, 3);
}

TEST_F(PrintDialogTest, ThePreviewKeepsThinBordersOfAPageSeenAtATenthOfItsSize)
{
    auto f = Open();
    // A page of one-pixel boxes, as a designer's wireframe is: white, a frame round the
    // page and one across the middle.
    QImage page(900, 1200, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        p.setPen(QColor(0x33, 0x33, 0x33));
        p.drawRect(page.rect().adjusted(0, 0, -1, -1));
        p.drawLine(0, 600, 899, 600);
    }
    f->Preview()->SetBitmap(&page);
    const QImage shot = f->Preview()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect pic = f->Preview()->PictureRect().toAlignedRect();
    // Makes sure that the preview really shrinks the page: from 900 pixels to under 200, a
    // one-pixel line is well below a pixel wide and would vanish in places if pixels were simply
    // skipped.
    ASSERT_LT(pic.width(), 200);
    // The darkest pixel near each line, across its whole length: every line stays in sight.
    const auto darkest = [&](QPoint AFrom, QPoint AStep, int ACount, QPoint AAcross) {
        int least = 255;
        for (int i = 0; i < ACount; ++i)
            for (int d = -2; d <= 2; ++d) {
                // Looks two pixels to either side, since rounding can shift a line. If no point
                // lies inside the picture the result stays 255, which fails the check.
                const QPoint at = (AFrom + AStep * i + AAcross * d) * shot.devicePixelRatio();
                if (shot.rect().contains(at))
                    least = std::min(least, qGray(shot.pixel(at)));
            }
        return least;
    };
    // The runs start two pixels in and are four shorter than the side, which keeps them off the
    // corners, where the crossing border could be taken for the line under test.
    const int w = pic.width() - 4, h = pic.height() - 4;
    struct TLine { const char *Name; QPoint From, Step, Across; int Count; };
    const TLine lines[] = {
        {"top", pic.topLeft() + QPoint(2, 0), {1, 0}, {0, 1}, w},
        {"bottom", pic.bottomLeft() + QPoint(2, 0), {1, 0}, {0, 1}, w},
        {"left", pic.topLeft() + QPoint(0, 2), {0, 1}, {1, 0}, h},
        {"right", pic.topRight() + QPoint(0, 2), {0, 1}, {1, 0}, h},
        {"middle", QPoint(pic.left() + 2, pic.center().y()), {1, 0}, {0, 1}, w},
    };
    // The limit of 245 allows for a line much paled by shrinking. One pixel of grey 51 averaged
    // with nine white ones gives (51 + 9 x 255) / 10, about 235, which passes; plain white at 255
    // does not.
    for (const TLine &l : lines) {
        // Each stretch of ten pixels of the line shows it, not a dot here and there.
        for (int from = 0; from + 10 <= l.Count; from += 10)
            EXPECT_LT(darkest(l.From + l.Step * from, l.Step, 10, l.Across), 245) << l.Name << " at " << from;
    }
}

TEST_F(PrintDialogTest, LandscapeTurnsThePaperAndKeepsThePositionsCaptionAndAScopeChoiceKeepsIt)
{
    auto f = Open();
    // Auto rotation chose the orientation: it shows, and cannot be changed.
    EXPECT_FALSE(f->rb_landscape->isEnabled());
    EXPECT_FALSE(f->rb_portrait->isEnabled());
    EXPECT_TRUE(f->rb_portrait->isChecked());
    EXPECT_FALSE(f->rb_landscape->isChecked());
    const QRectF portrait = f->Preview()->PageRect();
    // Switching auto rotation off keeps the orientation it had chosen and only hands the choice to
    // the buttons, so portrait is still checked.
    QTest::mouseClick(f->chb_AutoRotate, Qt::LeftButton);
    EXPECT_FALSE(Job->PrintOption().FAutoRotate);
    EXPECT_TRUE(f->rb_portrait->isChecked());
    // Clicked near the left edge, on the round mark. A radio button can be wider than the part
    // that answers to the mouse, so its centre may miss.
    QTest::mouseClick(f->rb_landscape, Qt::LeftButton, {}, QPoint(4, f->rb_landscape->height() / 2));
    EXPECT_EQ(Job->PrintOption().FOrientation, poLandscape);
    // The position box says what it does whichever way the paper lies.
    EXPECT_EQ(f->chk_Align->text(), MessageTable[msgCenter]);
    const QRectF landscape = f->Preview()->PageRect();
    EXPECT_GT(landscape.width() / landscape.height(), portrait.width() / portrait.height());
    // Either scope keeps the orientation chosen, on the buttons, the preview and the job.
    for (QRadioButton *scope : {f->Rad_Scope_Page, f->Rad_Scope_Project}) {
        QTest::mouseClick(scope, Qt::LeftButton, {}, QPoint(4, scope->height() / 2));
        EXPECT_EQ(Job->PrintOption().FOrientation, poLandscape);
        EXPECT_TRUE(f->rb_landscape->isChecked());
        EXPECT_EQ(f->Preview()->PageRect(), landscape);
    }
    // Auto rotation again takes the orientation from the picture and shows it on the buttons.
    QTest::mouseClick(f->chb_AutoRotate, Qt::LeftButton);
    // The open page is 300 x 400, so its picture calls for portrait, and the landscape chosen by
    // hand is given up.
    EXPECT_EQ(Job->PrintOption().FOrientation, poPortrait);
    EXPECT_TRUE(f->rb_portrait->isChecked());
    EXPECT_FALSE(f->rb_landscape->isChecked());
    EXPECT_FALSE(f->rb_portrait->isEnabled() || f->rb_landscape->isEnabled());
}

TEST_F(PrintDialogTest, AMarginOrCopiesEntryIsTakenHeldOrRefusedAndWhatIsNotTakenAsTypedIsSaid)
{
    auto f = Open();
    // Every key stays until the entry is committed; then the field shows what it took.
    const struct {
        QLineEdit *Edit;
        QString Typed;
        double Value;
        QString Shown;
        TNumberEntryVerdict Verdict;
    } cases[] = {
        {f->edt_Top, QStringLiteral("1.5"), 1.5, QStringLiteral("1.5"), TNumberEntryVerdict::AsTyped},
        {f->edt_Top, QStringLiteral("1..2"), 1.5, QStringLiteral("1.5"), TNumberEntryVerdict::NotNumber},
        {f->edt_Top, QStringLiteral("12"), 10, QStringLiteral("10.0"), TNumberEntryVerdict::OutOfRange},
        {f->edt_Top, QStringLiteral("1e9"), 10, QStringLiteral("10.0"), TNumberEntryVerdict::NotNumber},
        {f->edt_Top, QStringLiteral("2.25"), 2.2, QStringLiteral("2.2"), TNumberEntryVerdict::Rounded},
        {f->edt_Top, QString(), 2.2, QStringLiteral("2.2"), TNumberEntryVerdict::Empty},
        {f->edt_Left, QStringLiteral("-3"), 0, QStringLiteral("0.0"), TNumberEntryVerdict::OutOfRange},
        {f->edt_Copies, QStringLiteral("4"), 4, QStringLiteral("4"), TNumberEntryVerdict::AsTyped},
        {f->edt_Copies, QStringLiteral("0"), 1, QStringLiteral("1"), TNumberEntryVerdict::OutOfRange},
        {f->edt_Copies, QStringLiteral("99999999"), 999, QStringLiteral("999"), TNumberEntryVerdict::OutOfRange},
        {f->edt_Copies, QStringLiteral("x"), 999, QStringLiteral("999"), TNumberEntryVerdict::NotNumber},
    };
    // The rows depend on their order, because a refused entry falls back to the value left by the
    // row before. "1..2" keeps 1.5, the empty entry keeps the 2.2 that "2.25" was rounded to, and
    // "x" keeps the 999 that "99999999" was held to.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Edit->objectName().toStdString() + " " + c.Typed.toStdString());
        // There is one current note for all fields, so the last row's is hidden first; otherwise
        // it could be taken for an answer to this entry.
        TFieldNote::Hide();
        c.Edit->setFocus();
        c.Edit->selectAll();
        QTest::keyClick(c.Edit, Qt::Key_Delete);
        QTest::keyClicks(c.Edit, c.Typed);
        EXPECT_EQ(c.Edit->text(), c.Typed) << "every key stays";
        QTest::keyClick(c.Edit, Qt::Key_Tab);
        const TPrintOption &o = Job->PrintOption();
        EXPECT_FLOAT_EQ(c.Edit == f->edt_Top    ? o.FMarginTop
                        : c.Edit == f->edt_Left ? o.FMarginLeft
                                                : float(o.FCopies),
                        float(c.Value));
        EXPECT_EQ(c.Edit->text(), c.Shown);
        const bool copies = c.Edit == f->edt_Copies;
        // A note counts only when it belongs to the field just left. With no note, or one on
        // another field, the text is empty, which is what an entry taken as typed must give.
        const QString said = TFieldNote::Current() && TFieldNote::Current()->Field() == c.Edit ? TFieldNote::Current()->Text() : QString();
        EXPECT_EQ(said, c.Verdict == TNumberEntryVerdict::AsTyped
                            ? QString()
                            : NumberEntryMessage(c.Verdict, c.Typed, copies ? QStringLiteral("1") : QStringLiteral("0.0"),
                                                 copies ? QStringLiteral("999") : QStringLiteral("10.0"), c.Shown));
    }
    TFieldNote::Hide();
}

TEST_F(PrintDialogTest, OkOnAnEntryItHadToCorrectStaysOnTheCorrectionAndTheNextOkPrints)
{
    auto f = Open();
    // Return in the field commits it (held to 10) and is OK: the dialog stays on what it did.
    f->edt_Top->setFocus();
    f->edt_Top->selectAll();
    QTest::keyClicks(f->edt_Top, QStringLiteral("12"));
    // Return does two things here: it commits 12, which is held to 10, and it asks for OK. Because
    // the entry was changed, the dialog stays open and shows the note instead of accepting a
    // margin the user did not type.
    QTest::keyClick(f->edt_Top, Qt::Key_Return);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->edt_Top->text(), QStringLiteral("10.0"));
    ASSERT_NE(TFieldNote::Current(), nullptr);
    EXPECT_EQ(TFieldNote::Current()->Field(), f->edt_Top);
    // The next OK, a moment later, prints with the margin shown.
    QApplication::processEvents();
    // The correction has been shown and the field now holds a valid value, so the same button
    // accepts this time.
    QTest::mouseClick(f->Btn_OK, Qt::LeftButton);
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(GetAppOption()->Print()->MarginTop, 10.f);
    TFieldNote::Hide();
}

TEST_F(PrintDialogTest, ScopeCountsPagesAndBlankProjectsHideThePictureQuality)
{
    AddPage(QStringLiteral("Two"), QSize(200, 400), Green);
    auto f = Open();
    EXPECT_EQ(f->Lbl_PageCount->text(), FormatMsg(msgPrintMultiPages, {QStringLiteral("2")}));
    QTest::mouseClick(f->Rad_Scope_Page, Qt::LeftButton, {}, QPoint(4, f->Rad_Scope_Page->height() / 2));
    EXPECT_EQ(Job->PrintOption().FPrintType, PtCurrentPage);
    EXPECT_EQ(f->Lbl_PageCount->text(), FormatMsg(msgPrintSinglePage, {QStringLiteral("1")}));
    // The dialog goes before the loop replaces the worker, the adapter and Job, since it was built
    // with pointers to the worker and to Job's options.
    f.reset();

    for (TZorvPlatform p : {MtBlank, MtCustom, MtWeb}) {
        Doc->ProjectParam().Params.ZorvPlatform = p;
        Worker = std::make_unique<TZorvPageWorker>(Doc->ProjectParam().Params);
        Worker->resize(800, 600);
        Worker->SetDocument(Doc);
        ASSERT_TRUE(Worker->LoadPage(Home, false, false));
        // The old adapter was built with the pointer of the worker just replaced, so a new one is
        // made and handed to the cache before a dialog asks for a preview.
        Adapter = std::make_shared<TRefusingAdapter>(Worker.get(), PM.get());
        Cache->SetCacheAdapter(Adapter);
        auto g = Open();
        // Of these three kinds of project only MtWeb offers the choice of picture quality. The
        // dialog g ends with each pass, before the next one replaces the worker.
        EXPECT_EQ(g->Lay_ImageScale->isVisible(), p == MtWeb) << int(p);
    }
}

TEST_F(PrintDialogTest, OkWhilePrintingSaysSoAndStays)
{
    auto f = Open();
    {
        // Stands in for a print under way for as long as it is in scope, without a real job. The
        // click and the Return key each have to be turned down, which makes two messages.
        TZorvPrinter::TRunningJob busy;
        QTest::mouseClick(f->Btn_OK, Qt::LeftButton);
        QTest::keyClick(f.get(), Qt::Key_Return); // Return is OK, not a way around it
    }
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(Alerts.Texts, QStringList(2, MessageTable[msgPrintCurrentPrinting]));
    // And the command itself stops before its dialog.
    TZorvPrinter::TRunningJob busy;
    // No click is queued for this call. That it returns at all shows that no dialog was opened,
    // and the third message shows that the user was told why.
    Printer()->ShowPrintForm();
    EXPECT_EQ(Alerts.Texts.size(), 3);
    EXPECT_EQ(Recorder->Ended, 0);
}
