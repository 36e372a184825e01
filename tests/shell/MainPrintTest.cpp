// Ctrl+P and Ctrl+Shift+P on the real window: the print dialog with the first
// sheet's preview, "PDF file" chosen with the keyboard, the file named in the
// save dialog, and the PDF's sheets counted by pdftoppm.
#include "MainWindowFixture.h"
#include "ExportChoices.h"
#include "UprightMarks.h"
#include "ZvLocalService.h"

#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <export/pictures/FormExportSettingDlg.h>
#include <export/print/FormPrinter.h>
#include <export/snapshots/UZorvCache.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvaneOptions.h>
#include <panels/UZorvTreeView.h>
#include <shell/UProgramCommandServices.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <functional>

namespace {

class TScriptedPdfName : public IExportFileDialogs
{
public:
    QString ChooseFolder(QWidget *, const QString &, const QString &) override { return {}; }
    QString ChooseSaveFile(QWidget *, const QString &, const QString &, const QString &AFilter) override
    {
        Filters << AFilter;
        return Answer;
    }
    QString Answer;
    QStringList Filters;
};

class MainPrintTest : public zvtest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        RegisterProgramCommands();
        FOldDialogs = SetExportFileDialogs(&Names);
        const TPrintData &p = *GetAppOption()->Print();
        FSaved = {p.ZoomScale, p.ImgScale, p.Copies};
        FMargins = {p.MarginLeft, p.MarginTop, p.MarginRight, p.MarginBottom};
        FCentre = p.IsCenterLocation;
        ASSERT_TRUE(CreateZorvCacheManager(Dir.filePath(QStringLiteral("cache"))));
    }
    void TearDown() override
    {
        if (Window && Window->ProjectManager())
            Window->CloseProject(false);
        Window.reset();
        ReleaseZorvCacheManager();
        TPrintData &p = *GetAppOption()->Print();
        p.ZoomScale = FSaved[0];
        p.ImgScale = FSaved[1];
        p.Copies = FSaved[2];
        p.MarginLeft = FMargins[0];
        p.MarginTop = FMargins[1];
        p.MarginRight = FMargins[2];
        p.MarginBottom = FMargins[3];
        p.IsCenterLocation = FCentre;
        SetExportFileDialogs(FOldDialogs);
        UnregisterProgramCommands();
        MainWindowFixture::TearDown();
    }

    /** Presses the keys on the editor; the dialog, when it comes, prints to "PDF file". */
    void PrintWith(TFrm_Main &AWindow, Qt::KeyboardModifiers AKeys)
    {
        Seen = false;
        // The dialog pictures the page before it shows: the poll waits for it to be up.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [this, &poll] {
            auto *f = qobject_cast<TPrintForm *>(QApplication::activeModalWidget());
            if (!f)
                return;
            poll.stop();
            Seen = true;
            PreviewShown = f->Preview()->Bitmap() != nullptr;
            Count = f->Lbl_PageCount->text();
            f->cmb_Printer->setFocus();
            QTest::keyClick(f->cmb_Printer, Qt::Key_End); // "PDF file" is the last printer
            Printer = f->cmb_Printer->currentText();
            QTest::mouseClick(f->Btn_OK, Qt::LeftButton);
        });
        poll.start();
        // The export menu's entry of the shortcut, clicked as a user does.
        auto *menu = AWindow.findChild<QMenu *>(QStringLiteral("Mu_Export"));
        ASSERT_NE(menu, nullptr);
        QAction *act = AWindow.Action(AKeys & Qt::ShiftModifier ? QStringLiteral("Act_PrintAllPages")
                                                                : QStringLiteral("Act_PrintCurrentPage"));
        menu->popup(AWindow.mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, zvtest::WaitCeilingMs));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(act).center());
        QApplication::processEvents();
    }

    /**
     * Presses the keys on the editor as a user does; when the dialog is up, AStep acts on it, its
     * announced count is kept, "PDF file" is chosen with the keyboard and OK clicked.
     */
    void PrintByKeys(TFrm_Main &AWindow, Qt::KeyboardModifiers AKeys, const std::function<void(TPrintForm &)> &AStep)
    {
        Seen = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *f = qobject_cast<TPrintForm *>(QApplication::activeModalWidget());
            if (!f)
                return;
            poll.stop();
            Seen = true;
            // Keys go to the dialog the user sees, which takes the focus as it opens.
            QApplication::setActiveWindow(f);
            EXPECT_EQ(QApplication::activeWindow(), f);
            AStep(*f);
            Count = f->Lbl_PageCount->text();
            Centre = f->chk_Align->text();
            f->cmb_Printer->setFocus();
            QTest::keyClick(f->cmb_Printer, Qt::Key_End);
            Printer = f->cmb_Printer->currentText();
            QTest::mouseClick(f->Btn_OK, Qt::LeftButton);
        });
        poll.start();
        // The window is the active one again after the last dialog, as it is for a user.
        AWindow.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&AWindow, zvtest::WaitCeilingMs));
        AWindow.PageWorker()->setFocus();
        QTest::keyClick(AWindow.PageWorker(), Qt::Key_P, AKeys);
        QApplication::processEvents();
    }

    /** The PDF's sheets as pictures, read by pdftoppm at a low resolution. */
    QList<QImage> PdfPictures(const QString &APdf)
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        if (tool.isEmpty())
            return {};
        const QString folder = Dir.filePath(QStringLiteral("pictures/") + QFileInfo(APdf).baseName());
        QDir().mkpath(folder);
        QProcess p;
        p.start(tool, {QStringLiteral("-r"), QStringLiteral("10"), QStringLiteral("-png"), APdf,
                       QDir(folder).filePath(QStringLiteral("s"))});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return {};
        QList<QImage> out;
        for (const QString &f : QDir(folder).entryList({QStringLiteral("s*.png")}, QDir::Files, QDir::Name))
            out << QImage(QDir(folder).filePath(f));
        return out;
    }

    int PdfSheets(const QString &APdf)
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        if (tool.isEmpty())
            return -1;
        const QString prefix = Dir.filePath(QStringLiteral("sheets/") + QFileInfo(APdf).baseName());
        QDir().mkpath(Dir.filePath(QStringLiteral("sheets")));
        QProcess p;
        p.start(tool, {QStringLiteral("-r"), QStringLiteral("10"), QStringLiteral("-png"), APdf, prefix});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return -1;
        return int(QDir(Dir.filePath(QStringLiteral("sheets")))
                       .entryList({QFileInfo(APdf).baseName() + QStringLiteral("*.png")}, QDir::Files)
                       .size());
    }

    TScriptedPdfName Names;
    bool Seen = false, PreviewShown = false;
    QString Count, Printer, Centre;

private:
    IExportFileDialogs *FOldDialogs = nullptr;
    std::array<int, 3> FSaved{};
    std::array<float, 4> FMargins{};
    bool FCentre = true;
};

} // namespace

TEST_F(MainPrintTest, CtrlPPrintsTheOpenPageAndCtrlShiftPTheProjectToAPdfFile)
{
    const QString file = MakeProject("print.zv", {"Home", "Second", "Third"});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(w.PageWorker(), nullptr);
    const QString out = Dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));

    Names.Answer = QDir(out).filePath(QStringLiteral("page")); // ".pdf" is added
    PrintWith(w, Qt::ControlModifier);
    ASSERT_TRUE(Seen) << w.Action(QStringLiteral("Act_PrintCurrentPage"))->isEnabled() << " "
                      << w.Action(QStringLiteral("Act_PrintCurrentPage"))->shortcut().toString().toStdString();
    EXPECT_TRUE(PreviewShown);
    EXPECT_EQ(Printer, MessageTable[msgPrintPdfFile]);
    EXPECT_EQ(Count, FormatMsg(msgPrintSinglePage, {QStringLiteral("1")}));
    EXPECT_EQ(Names.Filters, QStringList({MessageTable[msgPrintPdfFilter]}));
    EXPECT_EQ(PdfSheets(QDir(out).filePath(QStringLiteral("page.pdf"))), 1);

    Names.Answer = QDir(out).filePath(QStringLiteral("all.pdf"));
    PrintWith(w, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(Seen);
    EXPECT_EQ(Count, FormatMsg(msgPrintMultiPages, {QStringLiteral("3")}));
    EXPECT_EQ(PdfSheets(QDir(out).filePath(QStringLiteral("all.pdf"))), 3);
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 2); // no part file stays
    EXPECT_EQ(w.PageWorker()->CurrentPage()->Title(), QStringLiteral("Home"));
    EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
}

TEST_F(MainPrintTest, AfterPrintingTheProjectTheTreeMarksThePageTheEditorShows)
{
    const QString file = MakeProject("marks.zv", {"Home", "Second", "Third"});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(w.PageWorker(), nullptr);
    auto *tree = w.ProjectTreeHost()->findChild<TZorvTreeView *>();
    ASSERT_NE(tree, nullptr);
    // The last page opened with a click on its row: printing pictures the other two on the editor.
    QTreeWidgetItem *third = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (auto *item = static_cast<TZorvTreeViewItem *>(*it); item->DataSource() && item->DataSource()->Title() == "Third")
            third = item;
    ASSERT_NE(third, nullptr);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(third).center());
    QApplication::processEvents();
    ASSERT_EQ(w.PageWorker()->CurrentPage()->Title(), QStringLiteral("Third"));

    Names.Answer = Dir.filePath(QStringLiteral("marks.pdf"));
    PrintWith(w, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(Seen);
    ASSERT_EQ(PdfSheets(Names.Answer), 3);
    QApplication::processEvents();
    EXPECT_EQ(w.PageWorker()->CurrentPage()->Title(), QStringLiteral("Third"));
    // The tree's marks follow: a rename or Delete on the tree acts on the page in sight.
    ASSERT_TRUE(tree->Selected() && tree->Selected()->DataSource());
    EXPECT_EQ(tree->Selected()->DataSource()->Title(), QStringLiteral("Third"));
    ASSERT_TRUE(tree->OpenItem() && tree->OpenItem()->DataSource());
    EXPECT_EQ(tree->OpenItem()->DataSource()->Title(), QStringLiteral("Third"));
    auto *current = static_cast<TZorvTreeViewItem *>(tree->currentItem());
    ASSERT_TRUE(current && current->DataSource());
    EXPECT_EQ(current->DataSource()->Title(), QStringLiteral("Third"));
}

TEST_F(MainPrintTest, EveryScopeAndOrientationFromEitherCommandPrintsWhatTheDialogAnnounced)
{
    // Ten wide pages, Home open: a page below Home, a folder of three, five more beside them.
    const QString file = MakeProject("sweep.zv", {"Home", "B", "C", "D", "E", "F"}, [](TZorvDocument *D) {
        D->AddPage(D->GetFirstPage(), QStringLiteral("Below home"));
        TZorvModule *folder = D->AddModule(D->GetMainModule(), QStringLiteral("Folder"));
        for (int i = 1; i <= 3; ++i)
            D->AddPage(folder, QStringLiteral("In folder %1").arg(i));
        for (TZorvPage *page : D->GetAllPages())
            page->PageDocument()->SetBackgroundColor(0xFF2060C0);
    });
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(w.PageWorker(), nullptr);
    ASSERT_EQ(w.PageWorker()->CurrentPage()->Title(), QStringLiteral("Home"));
    ASSERT_EQ(Doc()->GetAllPageCount(), 10);

    enum TTurn { Auto, Portrait, Landscape };
    const struct {
        const char *Name;
        Qt::KeyboardModifiers Keys;
    } commands[] = {{"Ctrl+P", Qt::ControlModifier}, {"Ctrl+Shift+P", Qt::ControlModifier | Qt::ShiftModifier}};
    int n = 0;
    for (const auto &command : commands)
        for (bool whole : {true, false})
            for (TTurn turn : {Auto, Portrait, Landscape}) {
                const std::string name = std::string(command.Name) + (whole ? " whole" : " page") +
                                         (turn == Auto ? " auto" : turn == Portrait ? " portrait" : " landscape");
                Names.Answer = Dir.filePath(QStringLiteral("sweep%1.pdf").arg(++n));
                // The orientation first, then the scope: choosing the scope keeps the orientation.
                PrintByKeys(w, command.Keys, [&](TPrintForm &f) {
                    const auto click = [](QAbstractButton *b) {
                        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
                    };
                    if (turn != Auto) {
                        click(f.chb_AutoRotate);
                        click(turn == Portrait ? f.rb_portrait : f.rb_landscape);
                    }
                    click(whole ? f.Rad_Scope_Project : f.Rad_Scope_Page);
                    // Auto rotation shows the way the wide pages lie; a chosen orientation stays chosen.
                    EXPECT_EQ(f.rb_landscape->isChecked(), turn != Portrait) << name;
                });
                ASSERT_TRUE(Seen) << name;
                ASSERT_EQ(Printer, MessageTable[msgPrintPdfFile]);
                const int announced = whole ? 10 : 1;
                EXPECT_EQ(Count, whole ? FormatMsg(msgPrintMultiPages, {QStringLiteral("10")})
                                       : FormatMsg(msgPrintSinglePage, {QStringLiteral("1")}))
                    << name;
                EXPECT_EQ(Centre, MessageTable[msgCenter]) << name;
                const QList<QImage> sheets = PdfPictures(Names.Answer);
                ASSERT_EQ(sheets.size(), announced) << name;
                for (const QImage &sheet : sheets) {
                    // Landscape sheets when chosen, and with auto rotation for the wide pages; the
                    // picture stands upright on every sheet.
                    EXPECT_EQ(sheet.width() > sheet.height(), turn != Portrait) << name;
                    QRect ink;
                    for (int y = 0; y < sheet.height(); ++y)
                        for (int x = 0; x < sheet.width(); ++x)
                            if (qGray(sheet.pixel(x, y)) < 200)
                                ink |= QRect(x, y, 1, 1);
                    ASSERT_FALSE(ink.isEmpty()) << name;
                    EXPECT_GT(ink.width(), ink.height()) << name;
                }
            }
    EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w.PageWorker()->CurrentPage()->Title(), QStringLiteral("Home"));
}

TEST_F(MainPrintTest, EveryChoiceOfThePrintDialogWritesAnotherPdf)
{
    const QString file = MakeProject("choices.zv", {"Home", "Second"}, [](TZorvDocument *D) {
        for (TZorvPage *page : D->GetAllPages())
            page->PageDocument()->SetBackgroundColor(0xFF2060C0);
    });
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(w.PageWorker(), nullptr);
    int n = 0;
    // Ctrl+P on the same remembered settings each time, the choice taken, "PDF file", OK: the PDF's bytes.
    const auto printed = [&](const std::function<void(TPrintForm &)> &AChoice, QStringList *AOffered = nullptr) {
        TPrintData &saved = *GetAppOption()->Print();
        saved.ZoomScale = 100;
        saved.IsCenterLocation = true;
        saved.ImgScale = 1;
        saved.MarginLeft = saved.MarginTop = saved.MarginRight = saved.MarginBottom = 1;
        saved.Copies = 1;
        Names.Answer = Dir.filePath(QStringLiteral("choice%1.pdf").arg(++n));
        PrintByKeys(w, Qt::ControlModifier, [&](TPrintForm &f) {
            if (AOffered)
                *AOffered = zvtest::Offered(&f, {});
            if (AChoice)
                AChoice(f);
        });
        EXPECT_TRUE(Seen);
        QFile pdf(Names.Answer);
        return pdf.open(QIODevice::ReadOnly) ? pdf.readAll() : QByteArray();
    };
    QStringList offered;
    const QByteArray plain = printed({}, &offered);
    ASSERT_TRUE(plain.startsWith("%PDF-"));
    ASSERT_TRUE(printed({}) == plain) << "the same choices write the same";
    // The check boxes, the radio buttons and the zoom.
    ASSERT_TRUE(offered.contains(QStringLiteral("chb_AutoRotate")) && offered.contains(QStringLiteral("chk_Align")))
        << offered.join(u',').toStdString();
    for (const QString &choice : std::as_const(offered)) {
        QStringList then;
        const QByteArray chosen = printed([&](TPrintForm &f) {
            zvtest::Choose(&f, choice);
            then = zvtest::Offered(&f, {});
        });
        // Auto rotation let go keeps the orientation it had chosen, on the buttons and on the sheet:
        // only a button clicked then turns the sheet.
        if (choice == QLatin1String("chb_AutoRotate"))
            EXPECT_TRUE(chosen == plain) << "auto rotation let go turns the sheet by itself";
        else
            EXPECT_TRUE(chosen != plain) << choice.toStdString() << " writes what was written without it";
        for (const QString &next : std::as_const(then)) {
            if (!offered.contains(next)) {
                EXPECT_TRUE(printed([&](TPrintForm &f) {
                                zvtest::Choose(&f, choice);
                                zvtest::Choose(&f, next);
                            }) != chosen)
                    << next.toStdString() << " after " << choice.toStdString() << " writes what was written without it";
            }
        }
    }
    // Every paper, every margin and the copies.
    const QByteArray a4 = plain;
    QSet<QByteArray> papers{a4};
    for (int paper = 0; paper < 12; ++paper) {
        const QByteArray pdf = printed([&](TPrintForm &f) {
            f.cmb_PaperSize->setFocus();
            QTest::keyClick(f.cmb_PaperSize, Qt::Key_Home);
            for (int i = 0; i < paper; ++i)
                QTest::keyClick(f.cmb_PaperSize, Qt::Key_Down);
        });
        if (paper != 1) { // the second paper is A4, which the dialog opened on
            EXPECT_FALSE(papers.contains(pdf)) << "paper " << paper << " writes what another paper wrote";
        }
        papers << pdf;
    }
    for (const char *edit : {"edt_Top", "edt_Left", "edt_Bottom", "edt_Right", "edt_Copies"}) {
        const QByteArray pdf = printed([&](TPrintForm &f) {
            auto *e = f.findChild<QLineEdit *>(QLatin1String(edit));
            ASSERT_NE(e, nullptr) << edit;
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, QStringLiteral("2"));
            QTest::keyClick(e, Qt::Key_Tab);
        });
        EXPECT_TRUE(pdf != plain) << edit << " writes what was written without it";
    }
}

TEST_F(MainPrintTest, EveryPageOrientationAndOrientationSettingPrintsAsTheDialogsPreviewShows)
{
    // A page standing, a wide one (wider than 1000: auto rotation turns its sheet) and a landscape
    // one too narrow to be turned, each with a bar along its top edge.
    const struct {
        const char *Title;
        QSize Size;
    } pages[] = {{"Standing", {600, 900}}, {"Wide", {1400, 800}}, {"Small landscape", {800, 500}}};
    const QString file = MakeProject(
        "orientations.zv", {"Standing", "Wide", "Small landscape"},
        [&](TZorvDocument *D) {
            for (const auto &p : pages)
                for (TZorvPage *page : D->GetAllPages())
                    if (page->Title() == QLatin1String(p.Title)) {
                        page->PageDocument()->SetPageSize(p.Size);
                        page->PageDocument()->SetBackgroundColor(0xFFFFFFFF);
                        pugi::xml_node controls = page->PageDocument()->ControlsData();
                        XmlClearNode(controls);
                        pagexml::AppendControls(controls, zvtest::UprightMarkedPage(p.Size));
                    }
        },
        MtDesktop);
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(w.PageWorker(), nullptr);
    auto *tree = w.ProjectTreeHost()->findChild<TZorvTreeView *>();
    ASSERT_NE(tree, nullptr);

    enum TTurn { Auto, Portrait, Landscape };
    int n = 0;
    for (const auto &page : pages) {
        // The page opened with a click on its row.
        QTreeWidgetItem *row = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (auto *item = static_cast<TZorvTreeViewItem *>(*it);
                item->DataSource() && item->DataSource()->Title() == QLatin1String(page.Title))
                row = item;
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
        QApplication::processEvents();
        ASSERT_EQ(w.PageWorker()->CurrentPage()->Title(), QLatin1String(page.Title));
        for (TTurn turn : {Auto, Portrait, Landscape}) {
            const std::string name = std::string(page.Title) +
                                     (turn == Auto ? " auto" : turn == Portrait ? " portrait" : " landscape");
            Names.Answer = Dir.filePath(QStringLiteral("turned%1.pdf").arg(++n));
            QRectF sheetShown, pictureShown;
            QSizeF pictureBox;
            PrintByKeys(w, Qt::ControlModifier, [&](TPrintForm &f) {
                if (turn != Auto) {
                    const auto click = [](QAbstractButton *b) {
                        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
                    };
                    click(f.chb_AutoRotate);
                    click(turn == Portrait ? f.rb_portrait : f.rb_landscape);
                }
                sheetShown = f.Preview()->PageRect();
                pictureShown = f.Preview()->PictureRect();
                pictureBox = f.Preview()->size();
            });
            ASSERT_TRUE(Seen) << name;
            ASSERT_FALSE(pictureShown.isEmpty()) << name;
            const QList<QImage> sheets = PdfPictures(Names.Answer);
            ASSERT_EQ(sheets.size(), 1) << name;
            const QImage &sheet = sheets.first();
            // The sheet lies as the preview's, of the same proportions (the preview stretches its square
            // space over its own box, each way on its own).
            const QSizeF box = pictureBox;
            const double shownRatio = sheetShown.width() / sheetShown.height() * box.height() / box.width();
            EXPECT_EQ(sheet.width() > sheet.height(), shownRatio > 1) << name;
            EXPECT_NEAR(double(sheet.width()) / sheet.height(), shownRatio, 0.03) << name;
            // The picture on it stands upright, where and as large as the preview shows it.
            const QRect ink = zvtest::Inked(sheet);
            ASSERT_FALSE(ink.isEmpty()) << name;
            EXPECT_TRUE(zvtest::StandsUpright(sheet)) << name;
            EXPECT_NEAR(double(ink.width()) / sheet.width(), pictureShown.width() / sheetShown.width(), 0.03) << name;
            EXPECT_NEAR(double(ink.height()) / sheet.height(), pictureShown.height() / sheetShown.height(), 0.03) << name;
            EXPECT_NEAR((ink.center().x() + 0.5) / sheet.width(),
                        (pictureShown.center().x() - sheetShown.left()) / sheetShown.width(), 0.03)
                << name;
            // Auto rotation turns only the wide page's sheet; a chosen orientation is the sheet's.
            const bool landscape = turn == Landscape || (turn == Auto && page.Size.width() > 1000);
            EXPECT_EQ(sheet.width() > sheet.height(), landscape) << name;
        }
    }
    EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
}
