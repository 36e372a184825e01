// Ctrl+P and Ctrl+Shift+P on the real window: the print dialog with the first
// sheet's preview, "PDF file" chosen with the keyboard, the file named in the
// save dialog, and the PDF's sheets counted by pdftoppm.
#include "MainWindowFixture.h"

#include <export/pictures/FormExportSettingDlg.h>
#include <export/print/FormPrinter.h>
#include <export/snapshots/UZorvCache.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>
#include <panels/UZorvTreeView.h>
#include <shell/UProgramCommandServices.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItemIterator>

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
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(act).center());
        QApplication::processEvents();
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
    QString Count, Printer;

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
