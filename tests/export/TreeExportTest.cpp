// The page-tree export: the five text files byte for byte, what other tools
// read from them, and the dialog driven through its widgets.

#include "ExportTestSupport.h"
#include "ScriptedAlerts.h"
#include "TestSupport.h"

#include <export/pictures/FormExportSettingDlg.h>
#include <controls/ZorvColorboxs.h>
#include <export/pagetree/FormExportTree.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QMetaProperty>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The UTF-8 byte order mark. The tests expect it at the start of a saved text file, even when the
// text itself is empty.
const QByteArray CBom("\xEF\xBB\xBF");

// A file that cannot be opened gives the same empty array as an empty file, so callers that need
// the content must check for that themselves.
QByteArray ReadAll(const QString &APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers the save dialog at once with Answer and notes what it was asked. A test sets Answer
// before it clicks Export and reads the notes afterwards.
class TScriptedSaveFile : public IExportFileDialogs
{
public:
    QString ChooseFolder(QWidget *, const QString &, const QString &) override { return {}; }
    QString ChooseSaveFile(QWidget *, const QString &, const QString &AStart, const QString &AFilter) override
    {
        Starts << AStart;
        Filters << AFilter;
        return Answer;
    }
    QString Answer;
    // Filled in step, one entry per save dialog. An empty Starts therefore proves that no file
    // name was asked for.
    QStringList Starts, Filters;
};

/** A project whose page tree the tests shape; the export options are put back afterwards. */
class TreeExport : public ProjectManagerFixture
{
protected:
    // Copies the export options and swaps the two global hooks before the project is made. What
    // was replaced is kept, because these globals outlive the fixture.
    void SetUp() override
    {
        // Starting at propertyOffset() leaves out the inherited properties, such as objectName,
        // and keeps those the options class declares itself.
        const QObject &h = *GetAppOption()->ExportData();
        for (int i = h.metaObject()->propertyOffset(); i < h.metaObject()->propertyCount(); ++i)
            FKept << h.metaObject()->property(i).read(&h);
        // Notes the path instead of starting a desktop program, and reports success. The handler
        // captures this, so it must be taken out before the fixture dies.
        FOldShell = SetShellOpenHandler([this](const QUrl &AUrl) {
            Opened << AUrl.toLocalFile();
            return true;
        });
        FOldDialogs = SetExportFileDialogs(&Files);
        SetUpManager(nullptr);
        PM->SetDisplayFactory(&Selecting);
        TZorvProjectParams params;
        params.ZorvPlatform = MtMobile;
        // A fatal failure here makes the test framework skip the test body, so no test runs with
        // Doc still null. TearDown runs even then.
        ASSERT_TRUE(PM->CreateNew(&Parent, &MasterParent, params));
        Doc = PM->Document();
        // The new project's own first page goes: each test builds the tree it needs.
        for (TZorvAbstractNode *n : QList<TZorvAbstractNode *>(Doc->MainModule()->AllNodeItems()))
            Doc->MainModule()->RemoveNode(n, true, false);
        // A fixed title lets the tests spell out the root's label, which is "[Demo]" in the text
        // export.
        Doc->MainModule()->SetTitle(QStringLiteral("Demo"));
    }
    // The dialog was given the project manager, so it goes before the base class tears down. The
    // options are written back last, which overwrites whatever the dialog or the test changed in
    // them.
    void TearDown() override
    {
        Dlg.reset();
        CurrentProjectType = FOldType;
        ProjectManagerFixture::TearDown();
        SetExportFileDialogs(FOldDialogs);
        SetShellOpenHandler(FOldShell);
        QObject &h = *GetAppOption()->ExportData();
        // i walks the same properties as in SetUp while k counts from 0: with an offset of 1,
        // property 1 gets FKept[0]. Both loops must keep the same range and order.
        for (int i = h.metaObject()->propertyOffset(), k = 0; i < h.metaObject()->propertyCount(); ++i, ++k)
            h.metaObject()->property(i).write(&h, FKept[k]);
    }

    // A null parent puts the page directly under the main module, at level 1.
    TZorvAbstractNode *Page(TZorvAbstractNode *AParent, const QString &ATitle)
    {
        return Doc->AddPage(AParent ? AParent : Doc->MainModule(), ATitle);
    }
    // Takes a null parent like Page does. A folder differs in the exports by its bracketed label,
    // such as "[Shop]".
    TZorvAbstractNode *Folder(TZorvAbstractNode *AParent, const QString &ATitle)
    {
        return Doc->AddModule(AParent ? AParent : Doc->MainModule(), ATitle);
    }
    /** Home (Détails), folder Shop (a,b; Say "hi"; Tom & <Jerry>), Help. */
    void MakeSample()
    {
        TZorvAbstractNode *home = Page(nullptr, QStringLiteral("Home"));
        Page(home, QStringLiteral("D\u00E9tails"));
        TZorvAbstractNode *shop = Folder(nullptr, QStringLiteral("Shop"));
        Page(shop, QStringLiteral("a,b"));
        Page(shop, QStringLiteral("Say \"hi\""));
        Page(shop, QStringLiteral("Tom & <Jerry>"));
        Page(nullptr, QStringLiteral("Help"));
    }
    // Builds the text from ARoot, or from the main module when it is null, and saves it in the
    // temporary folder. SaveText reports success as an empty string; a failure is recorded but the
    // path is still returned. A second call for the same kind writes to the same path.
    QString Saved(TExportKind AKind, TZorvAbstractNode *ARoot = nullptr)
    {
        const QString file = Dir.filePath(QStringLiteral("tree.") + ExportKindExtension(AKind));
        EXPECT_EQ(TTextDemo::SaveText(TTextDemo::BuildText(AKind, ARoot ? ARoot : Doc->MainModule()), file), QString());
        return file;
    }
    // Replaces the dialog of an earlier call, so widget and demo pointers taken from that one are
    // no longer valid. Pending events are handled before returning, so that the window is laid out
    // when the tests aim clicks at it.
    TFrm_ExportTree &OpenDialog()
    {
        Dlg = std::make_unique<TFrm_ExportTree>();
        Dlg->SetProjectManager(PM.get());
        Dlg->show();
        QApplication::processEvents();
        return *Dlg;
    }
    // Clicks near the left edge, at half height. A check box or radio button wider than its label
    // may not react to a click in its middle.
    static void Click(QAbstractButton *AButton)
    {
        QTest::mouseClick(AButton, Qt::LeftButton, {}, QPoint(8, AButton->height() / 2));
    }
    // Relies on the enum value of a kind being its row in the list. Item rectangles are relative
    // to the viewport, so the click goes there and not to the list itself. The assertion leaves
    // this helper only; the calling test goes on.
    void ChooseKind(TExportKind AKind)
    {
        QListWidget *l = Dlg->Lst_Type;
        const QRect r = l->visualItemRect(l->item(int(AKind)));
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
        ASSERT_EQ(l->currentRow(), int(AKind));
    }

    TSelectingDisplays Selecting;
    TZorvDocument *Doc = nullptr;
    QTemporaryDir Dir;
    zvtest::TScriptedAlerts Alerts;
    TScriptedSaveFile Files;
    QStringList Opened;
    std::unique_ptr<TFrm_ExportTree> Dlg;

private:
    // The option values in property order, without names; TearDown matches them by position.
    QVariantList FKept;
    TShellOpenHandler FOldShell;
    IExportFileDialogs *FOldDialogs = nullptr;
    // Read when the fixture is constructed, thus before a test can switch the global to a team
    // project.
    TZorvProjectType FOldType = CurrentProjectType;
};

} // namespace

TEST_F(TreeExport, TheFiveTextFilesMatchTheirGoldenFiles)
{
    MakeSample();
    for (TExportKind k : {etText, etCsv, etHtml, etMarkDown, etXML}) {
        const QString ext = ExportKindExtension(k);
        const QByteArray got = ReadAll(Saved(k));
        const QByteArray want = ReadAll(QStringLiteral(ZV_SOURCE_DIR "/tests/export/data/tree/sample.") + ext);
        // Catches a golden file that is missing or unreadable, which ReadAll would hand over as
        // empty.
        ASSERT_FALSE(want.isEmpty()) << ext.toStdString();
        EXPECT_EQ(got, want) << ext.toStdString() << "\n" << got.toStdString();
        EXPECT_TRUE(got.startsWith(CBom)) << ext.toStdString();
        // BuildText ends without a line break, so the last CR LF is added by the saving.
        EXPECT_TRUE(got.endsWith("\r\n")) << ext.toStdString();
        // Every line break is CR LF.
        EXPECT_EQ(got.count("\n"), got.count("\r\n")) << ext.toStdString();
        // Together with the count before it this rules out both a lone LF and a lone CR.
        EXPECT_EQ(got.count("\r"), got.count("\r\n")) << ext.toStdString();
    }
}

TEST_F(TreeExport, OnlyHtmlTurnsNonAsciiIntoReferences)
{
    Page(nullptr, QStringLiteral("Caf\u00E9"));
    for (TExportKind k : {etText, etCsv, etHtml, etMarkDown, etXML}) {
        const QString text = TTextDemo::BuildText(k, Doc->MainModule());
        // U+00E9 is 233 in decimal, hence the reference &#233;. The other four kinds must hold the
        // character itself.
        EXPECT_EQ(text.contains(QStringLiteral("Caf&#233;")), k == etHtml) << int(k);
        EXPECT_EQ(text.contains(QStringLiteral("Caf\u00E9")), k != etHtml) << int(k);
    }
}

// The same 300 characters serve as root title and page title. HTML keeps them whole in the title
// element and the opening paragraph, and cuts the list item to 255.
TEST_F(TreeExport, LongTitlesAreCutInHtmlListItemsOnly)
{
    const QString longTitle = QString(300, QLatin1Char('x'));
    Page(nullptr, longTitle);
    Doc->MainModule()->SetTitle(longTitle);
    const QString html = TTextDemo::BuildText(etHtml, Doc->MainModule());
    EXPECT_TRUE(html.contains(QStringLiteral("<title>") + longTitle + QStringLiteral("</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<body><p>") + longTitle + QStringLiteral("\r\n")));
    EXPECT_TRUE(html.contains(QStringLiteral("\t<li>") + QString(255, QLatin1Char('x')) + QStringLiteral("</li>")));
    // The line above would also be satisfied by a longer run only if its start were cut off; this
    // one excludes a 256th character before the closing tag.
    EXPECT_FALSE(html.contains(QString(256, QLatin1Char('x')) + QStringLiteral("</li>")));
    for (TExportKind k : {etText, etCsv, etMarkDown, etXML})
        EXPECT_EQ(TTextDemo::BuildText(k, Doc->MainModule()).count(longTitle), 2) << int(k);
}

// D lies at level 4 of the project. Exported from C, it still gets four tabs as text and three in
// Markdown, while C, as the starting node, gets no indent.
TEST_F(TreeExport, ASubtreeKeepsItsAbsoluteDepth)
{
    TZorvAbstractNode *a = Page(nullptr, QStringLiteral("A"));
    TZorvAbstractNode *b = Page(a, QStringLiteral("B"));
    TZorvAbstractNode *c = Page(b, QStringLiteral("C"));
    Page(c, QStringLiteral("D"));
    ASSERT_EQ(c->Level(), 3);
    EXPECT_EQ(TTextDemo::BuildText(etText, c), QStringLiteral("C\r\n\t\t\t\tD"));
    EXPECT_EQ(TTextDemo::BuildText(etMarkDown, c), QStringLiteral("## C\r\n\t\t\t- D"));
}

TEST_F(TreeExport, ADeletedTeamPageIsLeftOutWithItsSubtree)
{
    TZorvAbstractNode *kept = Page(nullptr, QStringLiteral("Kept"));
    TZorvAbstractNode *gone = Page(nullptr, QStringLiteral("Gone"));
    // This page is not marked deleted itself. It has to vanish because its parent does.
    Page(gone, QStringLiteral("Below"));
    // The project becomes a team project before the page is marked. TearDown puts the global back.
    CurrentProjectType = ptTeamProject;
    gone->SetIsDeleted(true);
    for (TExportKind k : {etText, etCsv, etHtml, etMarkDown, etXML}) {
        const QString text = TTextDemo::BuildText(k, Doc->MainModule());
        EXPECT_TRUE(text.contains(kept->Title())) << int(k);
        EXPECT_FALSE(text.contains(QStringLiteral("Gone"))) << int(k);
        EXPECT_FALSE(text.contains(QStringLiteral("Below"))) << int(k);
    }
}

// A node's depth is its column. A first child goes on in its parent's row, as in "[R],A,A1"; a
// later sibling starts a new row with empty cells in front, two for A2 at depth 2. Rows are filled
// up to the deepest column, so B at depth 1 is followed by one empty cell.
TEST_F(TreeExport, CsvColumnsStandForDepths)
{
    Doc->MainModule()->SetTitle(QStringLiteral("R"));
    TZorvAbstractNode *a = Page(nullptr, QStringLiteral("A"));
    Page(a, QStringLiteral("A1"));
    Page(a, QStringLiteral("A2"));
    Page(nullptr, QStringLiteral("B"));
    // The main module is a folder: its label carries brackets.
    EXPECT_EQ(TTextDemo::BuildText(etCsv, Doc->MainModule()), QStringLiteral("[R],A,A1\r\n,,A2\r\n,B,"));
}

TEST_F(TreeExport, ACellWithACommaReadsBackAsOneCell)
{
    TZorvAbstractNode *a = Page(nullptr, QStringLiteral("a,b"));
    Page(a, QStringLiteral("say \"hi\""));
    Page(nullptr, QStringLiteral("c"));
    const QString file = Saved(etCsv);
    QProcess py;
    // The encoding utf-8-sig drops the byte order mark, which would otherwise stick to the first
    // cell. The empty newline argument passes CR LF to the reader unchanged.
    py.start(QStringLiteral("python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import csv,json,sys\n"
                             "print(json.dumps(list(csv.reader(open(sys.argv[1],encoding='utf-8-sig',newline='')))))"),
              file});
    // Also false when python3 cannot be started, so the test needs it on the search path.
    ASSERT_TRUE(py.waitForFinished(20000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    // The comma and the quotes must come back inside single cells. The last row has three cells,
    // because the short row for "c" is padded.
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
              QStringLiteral(R"([["[Demo]", "a,b", "say \"hi\""], ["", "c", ""]])"));
}

TEST_F(TreeExport, XmlWithMarkupInTitlesIsWellFormed)
{
    TZorvAbstractNode *f = Folder(nullptr, QStringLiteral("R&D <new>"));
    Page(f, QStringLiteral("\"Q&A\" <1>"));
    Doc->MainModule()->SetTitle(QStringLiteral("Tom & Jerry"));
    const QString file = Saved(etXML);
    QProcess lint;
    // With --noout the parsed document is not printed, and a document that is not well formed
    // gives a nonzero exit code.
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    ASSERT_TRUE(lint.waitForFinished(20000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    // Being well formed is not enough: the folder's title must also keep its text, with the markup
    // escaped and the brackets added.
    EXPECT_TRUE(ReadAll(file).contains("<Folder Title=\"[R&amp;D &lt;new&gt;]\">"));
}

TEST_F(TreeExport, NothingSelectedWritesOnlyTheSignature)
{
    MakeSample();
    Selecting.Selection.clear();
    OpenDialog();
    Click(Dlg->Rad_Sel);
    ChooseKind(etMarkDown);
    auto *demo = qobject_cast<TTextDemo *>(Dlg->CurrentDemo());
    ASSERT_NE(demo, nullptr);
    EXPECT_TRUE(demo->Text().isEmpty());
    // Given without an extension; the dialog is expected to add ".md" itself.
    Files.Answer = Dir.filePath(QStringLiteral("empty"));
    Dlg->Chk_OpenFolder->setChecked(false);
    Dlg->Chk_OpenFile->setChecked(false);
    QTest::mouseClick(Dlg->Btn_Export, Qt::LeftButton);
    // An empty text gets no closing CR LF either, so the file is three bytes long. The export
    // still counts as completed.
    EXPECT_EQ(ReadAll(Files.Answer + QStringLiteral(".md")), CBom);
    EXPECT_EQ(Alerts.Texts.value(0), MessageTable[msgExportCompleted]);
}

TEST_F(TreeExport, TheDialogShowsTheChosenKindForTheScope)
{
    MakeSample();
    // Children keep the order in which MakeSample adds them: Home, Shop, Help.
    TZorvAbstractNode *shop = Doc->MainModule()->NodeItems().at(1);
    Selecting.Selection = {shop};
    // Set before the dialog is made, which takes its check boxes from the options. The last check
    // depends on it: the file is opened, the folder is not.
    GetAppOption()->ExportData()->IsTreeAfterOpenFolder = false;
    GetAppOption()->ExportData()->IsTreeAfterOpenFile = true;
    OpenDialog();
    // Two pictures and five text kinds. Row 0 is the tree view picture, so the diagram options are
    // visible at first.
    EXPECT_EQ(Dlg->Lst_Type->count(), 7);
    EXPECT_EQ(Dlg->Lst_Type->currentRow(), 0);
    EXPECT_FALSE(Dlg->Lay_Options_Diagram->isHidden());
    // Only the start is compared, because what follows in the brackets depends on the picture.
    EXPECT_TRUE(Dlg->Lab_DemoInfo->text().startsWith(MessageTable[msgExportTreeKind_TreeView] + QStringLiteral(" (")));
    ChooseKind(etCsv);
    EXPECT_TRUE(Dlg->Lay_Options_Diagram->isHidden());
    EXPECT_EQ(Dlg->Lab_DemoInfo->text(), MessageTable[msgExportTreeKind_Csv] + QStringLiteral(" (") +
                                             MessageTable[msgExportTreeCsvCanUseExcelOpen] + QStringLiteral(")"));
    ChooseKind(etText);
    auto *text = qobject_cast<TTextDemo *>(Dlg->CurrentDemo());
    EXPECT_TRUE(text->Text().startsWith(QStringLiteral("[Demo]\r\n")));
    Click(Dlg->Rad_Sel);
    EXPECT_EQ(Dlg->Scope(), 0);
    // Changing the scope refills the demo that is already shown. Shop, now the starting node, has
    // no indent, and its pages keep the two tabs of level 2.
    EXPECT_EQ(text->Text(), QStringLiteral("[Shop]\r\n\t\ta,b\r\n\t\tSay \"hi\"\r\n\t\tTom & <Jerry>"));
    EXPECT_FALSE(text->isHidden());

    Files.Answer = Dir.filePath(QStringLiteral("out.txt"));
    QTest::mouseClick(Dlg->Btn_Export, Qt::LeftButton);
    EXPECT_EQ(Files.Filters.value(0), QStringLiteral("TXT ") + MessageTable[msgFile] + QStringLiteral(" (*.txt)"));
    // The file holds exactly the text on show, between the byte order mark and a final CR LF. The
    // answer already ends in ".txt" and is used as it is.
    EXPECT_EQ(ReadAll(Files.Answer), CBom + text->Text().toUtf8() + "\r\n");
    // Opened as the remembered options say (file only, by default).
    EXPECT_EQ(Opened, QStringList{Files.Answer});
}

TEST_F(TreeExport, ATooLargeMindMapTurnsTheCaptionRedAndIsRefused)
{
    // A chain of long titles grows the map to the right beyond 6000 pixels.
    TZorvAbstractNode *n = nullptr;
    // Null on the first turn, so page 0 goes under the main module and each later page under the
    // one before it.
    for (int i = 0; i < 10; ++i)
        n = Page(n, QStringLiteral("%1 ").arg(i) + QString(60, QLatin1Char('W')));
    OpenDialog();
    ChooseKind(etMindMapImage);
    auto *demo = qobject_cast<TDiagramDemo *>(Dlg->CurrentDemo());
    ASSERT_NE(demo, nullptr);
    // The width comes from the font in use, so this makes sure that the limit is really passed
    // before the refusal is tested.
    EXPECT_GT(demo->Content()->width(), 6000);
    // Colours are compared as alpha, red, green, blue: this is an opaque red.
    EXPECT_EQ(Dlg->Lab_DemoInfo->property("CaptionColor").toUInt(), 0xFFD73300u);
    // The caption ends in the size, in the form "(width * height)", and the first number must be
    // the real width of the content.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral(R"(\((\d+) \* (\d+)\)$)")).match(Dlg->Lab_DemoInfo->text());
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(m.captured(1).toInt(), demo->Content()->width());
    Files.Answer = Dir.filePath(QStringLiteral("big.png"));
    // The answer is ready, so a missing file shows that the export was refused and not that the
    // dialog gave no name.
    QTest::mouseClick(Dlg->Btn_Export, Qt::LeftButton);
    EXPECT_TRUE(Files.Starts.isEmpty()); // no file was asked for
    EXPECT_FALSE(QFileInfo::exists(Files.Answer));
    EXPECT_EQ(Alerts.Texts.value(0), MessageTable[msgExportTreeCannotExportWholeProjectToImage]);
    // The tree view of the same project fits.
    ChooseKind(etTreeViewImage);
    // Back to the near-black colour, so the warning does not linger after a change of kind.
    EXPECT_EQ(Dlg->Lab_DemoInfo->property("CaptionColor").toUInt(), 0xFF1A1A1Au);
}

TEST_F(TreeExport, NoBackgroundGivesATransparentPicture)
{
    MakeSample();
    GetAppOption()->ExportData()->IsTreeAfterOpenFile = false;
    OpenDialog();
    ChooseKind(etMindMapImage);
    // The background is on by default, so one click turns it off; the assertion after it makes
    // sure of that.
    Click(Dlg->Chk_ShowBackground);
    ASSERT_FALSE(Dlg->Chk_ShowBackground->isChecked());
    EXPECT_FALSE(Dlg->Color_background->isEnabled());
    Files.Answer = Dir.filePath(QStringLiteral("map"));
    QTest::mouseClick(Dlg->Btn_Export, Qt::LeftButton);
    const QImage img(Files.Answer + QStringLiteral(".png"));
    ASSERT_FALSE(img.isNull());
    auto *demo = qobject_cast<TDiagramDemo *>(Dlg->CurrentDemo());
    // The picture is saved at the size of the content, one pixel for one, which lets layout
    // coordinates be used on it below.
    EXPECT_EQ(img.size(), demo->Content()->size());
    // Two opposite corners, both in the margin around the map, where nothing but a background
    // could be painted.
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(img.pixel(img.width() - 1, img.height() - 1)), 0);
    // The root box is drawn.
    const QPoint inRoot = demo->Worker()->RootNode()->Bounds().toRect().topLeft() + QPoint(3, 10);
    // The probe is 3 pixels right and 10 down from the box's corner, past the rounding, so it
    // meets the fill.
    EXPECT_EQ(qAlpha(img.pixel(inRoot)), 255);
    // With the background the corners take the colour.
    Click(Dlg->Chk_ShowBackground);
    // Exports to the same name again, so the picture read next has replaced the transparent one.
    QTest::mouseClick(Dlg->Btn_Export, Qt::LeftButton);
    EXPECT_EQ(QImage(Files.Answer + QStringLiteral(".png")).pixel(0, 0), 0xFFFFFFFFu);
}

TEST_F(TreeExport, ReopeningKeepsTheOptionsAndSelectsTheFirstKind)
{
    MakeSample();
    OpenDialog();
    ChooseKind(etXML);
    Click(Dlg->Rad_Sel);
    // Turns the gradient off, as the check after reopening shows.
    Click(Dlg->Chk_Gradient);
    Click(Dlg->Chk_OpenFolder);
    Dlg->Cmb_Theme->setFocus();
    // End picks the last theme by keyboard, without opening the drop-down list.
    QTest::keyClick(Dlg->Cmb_Theme, Qt::Key_End);
    ASSERT_EQ(Dlg->Cmb_Theme->currentIndex(), int(wtBlack));
    QTest::mouseClick(Dlg->Btn_Close, Qt::LeftButton);
    EXPECT_FALSE(Dlg->isVisible());

    // Closing only hides the dialog, so the box can still be read here; OpenDialog then destroys
    // it. The click merely toggled it, so the state is compared instead of being fixed to true or
    // false.
    const bool folder = Dlg->Chk_OpenFolder->isChecked();
    OpenDialog();
    // The kind is not remembered, although XML was chosen before closing.
    EXPECT_EQ(Dlg->Lst_Type->currentRow(), 0);
    EXPECT_TRUE(Dlg->Rad_Sel->isChecked());
    EXPECT_EQ(Dlg->Scope(), 0);
    EXPECT_FALSE(Dlg->Chk_Gradient->isChecked());
    EXPECT_EQ(Dlg->Chk_OpenFolder->isChecked(), folder);
    EXPECT_EQ(Dlg->Cmb_Theme->currentIndex(), int(wtBlack));
    // The tree view shows the remembered look.
    auto *demo = qobject_cast<TDiagramDemo *>(Dlg->CurrentDemo());
    Selecting.Selection.clear();
    // This dialog has not drawn a diagram yet. One that had would keep its old root when the
    // selection is empty.
    EXPECT_EQ(demo->Worker()->RootNode(), nullptr); // nothing selected: nothing to draw
    Click(Dlg->Rad_Whole);
    ASSERT_NE(demo->Worker()->RootNode(), nullptr);
    EXPECT_EQ(demo->Worker()->RootNode()->Style().Theme(), wtBlack);
    EXPECT_FALSE(demo->Worker()->RootNode()->Style().IsGradient);
}

namespace {

/** A diagram of the test project, shown so that keys and the mouse reach it. */
class TreeDiagram : public TreeExport
{
protected:
    // The diagram was built from the project's pages, so it goes before the project does.
    void TearDown() override
    {
        Worker.reset();
        TreeExport::TearDown();
    }
    // Padding, mode and entry page are set before BuildFromProject, which lays the nodes out from
    // them. A null entry means the main module. Every call destroys the previous diagram, and with
    // it the nodes that earlier TNode pointers refer to.
    TDiagramWorker &Show(TDiagramMode AMode, TZorvAbstractNode *AEntry = nullptr, double APadding = 4)
    {
        Worker = std::make_unique<TDiagramWorker>();
        Worker->resize(900, 700);
        Worker->SetInnerPadding(APadding);
        Worker->SetMode(AMode);
        Worker->SetEntryPage(AEntry ? AEntry : Doc->MainModule());
        Worker->BuildFromProject();
        Worker->show();
        QApplication::processEvents();
        return *Worker;
    }
    // The pointer is borrowed from the parent's list, which owns the node. An index past the end
    // throws.
    TNode *Child(TNode *ANode, int AIndex) const { return ANode->Items().at(size_t(AIndex)).get(); }
    // Counts the root too, so a tree of one page gives 1.
    int NodeCount()
    {
        int n = 0;
        Worker->EnumItems(Worker->RootNode(), [&n](TNode *) { ++n; });
        return n;
    }
    // Node bounds are in the coordinates of the content widget, so the click is sent there and not
    // to the worker.
    void ClickNode(TNode *ANode)
    {
        QTest::mouseClick(Worker->Content(), Qt::LeftButton, {}, ANode->Bounds().center().toPoint());
    }
    void Key(int AKey, Qt::KeyboardModifiers AMods = {}) { QTest::keyClick(Worker->Content(), Qt::Key(AKey), AMods); }

    std::unique_ptr<TDiagramWorker> Worker;
};

} // namespace

TEST_F(TreeDiagram, ASinglePageIsItsBoxPlusTwiceTheMargin)
{
    TZorvAbstractNode *only = Page(nullptr, QStringLiteral("Only"));
    for (TDiagramMode mode : {dmTreeView, dmMindMap})
        for (double padding : {4.0, 2000.0}) {
            // The large padding shows that the margin is not capped: a tree view box of height 30
            // gives 38 with 4 and 4030 with 2000.
            TDiagramWorker &w = Show(mode, only, padding);
            const QRectF box = w.RootNode()->Bounds();
            EXPECT_EQ(box.topLeft(), QPointF(padding, padding)) << mode;
            // The page is at level 1 in the project, yet as entry page it gets the height of a
            // root.
            EXPECT_EQ(box.height(), mode == dmTreeView ? 30 : 40);
            EXPECT_EQ(w.Content()->size(), QSize(int(box.width() + 2 * padding), int(box.height() + 2 * padding)))
                << mode << " " << padding;
        }
}

TEST_F(TreeDiagram, ThePageCountSetsTheVerticalGap)
{
    struct Case
    {
        int Pages;
        double Tree, Mind;
    };
    int made = 1; // the main module counts
    // Page counts must rise, since pages are only added: the first case adds 49 to the main
    // module, the second just one. Counts on both sides of 50 and 100 pin down where the gap
    // shrinks.
    for (const Case &c : {Case{50, 8, 12}, Case{51, 6, 10}, Case{100, 6, 10}, Case{101, 4, 8}, Case{201, 2, 6}}) {
        for (; made < c.Pages; ++made)
            Page(nullptr, QStringLiteral("p%1").arg(made));
        TDiagramWorker &tree = Show(dmTreeView);
        EXPECT_EQ(tree.AllPageCount(), c.Pages);
        TNode *a = Child(tree.RootNode(), 0), *b = Child(tree.RootNode(), 1);
        EXPECT_EQ(b->Bounds().top() - a->Bounds().bottom(), c.Tree) << c.Pages;
        TDiagramWorker &mind = Show(dmMindMap);
        // The tree view diagram is gone after the second Show, so both nodes are fetched anew.
        a = Child(mind.RootNode(), 0);
        b = Child(mind.RootNode(), 1);
        EXPECT_EQ(b->Bounds().top() - a->Bounds().bottom(), c.Mind) << c.Pages;
    }
}

TEST_F(TreeDiagram, AMindMapKeepsASingleChildOnItsParentsLine)
{
    // Levels 0 to 4 in a chain, then a level-1 page with two leaves.
    TZorvAbstractNode *n = nullptr;
    for (int i = 1; i <= 4; ++i)
        n = Page(n, QStringLiteral("L%1").arg(i));
    TZorvAbstractNode *two = Page(nullptr, QStringLiteral("Two"));
    Page(two, QStringLiteral("x"));
    Page(two, QStringLiteral("y"));
    TDiagramWorker &w = Show(dmMindMap);
    TNode *l1 = Child(w.RootNode(), 0), *l2 = Child(l1, 0), *l3 = Child(l2, 0), *l4 = Child(l3, 0);
    EXPECT_EQ(l2->Bounds().center().y(), l1->Bounds().center().y());
    EXPECT_EQ(l3->ShapeKind(), skBottomLine);
    EXPECT_EQ(l3->Bounds().bottom(), l2->Bounds().center().y()); // a bottom line sits on its parent's middle
    EXPECT_EQ(l4->Bounds().bottom(), l3->Bounds().bottom());    // bottom lines aligned
    // Between two boxes lie two joint gaps, but between two bottom lines only one.
    EXPECT_EQ(l2->Bounds().left(), l1->Bounds().right() + 2 * w.NodeJointGap());
    EXPECT_EQ(l4->Bounds().left(), l3->Bounds().right() + w.NodeJointGap());
    // Two leaves: each in the middle of its band, the parent in the middle of both.
    TNode *t = Child(w.RootNode(), 1), *x = Child(t, 0), *y = Child(t, 1);
    EXPECT_EQ(y->Bounds().top() - x->Bounds().bottom(), 12);
    // The scope is the height of the band that the subtree takes up. For two level-2 boxes of 20
    // with a gap of 12 that is 52, more than the 28 of the parent.
    EXPECT_EQ(t->Scope(), x->Bounds().height() + 12 + y->Bounds().height());
    EXPECT_NEAR(t->Bounds().center().y(), (x->Bounds().top() + y->Bounds().bottom()) / 2, 0.5);
    // Connectors' ends lie on the painted picture: the content is as large as the layout.
    EXPECT_EQ(w.Content()->width(), int(l4->Bounds().right() + 4));
}

TEST_F(TreeDiagram, LevelsSetHeightAndShape)
{
    TZorvAbstractNode *n = nullptr;
    for (int i = 1; i <= 4; ++i)
        n = Page(n, QStringLiteral("L%1").arg(i));
    struct Case
    {
        TDiagramMode Mode;
        double Heights[5];
        TNodeShapeKind Shapes[5];
    };
    const TNodeShapeKind R = skRoundRectangle, B = skBottomLine;
    for (const Case &c : {Case{dmMindMap, {40, 28, 20, 16, 16}, {R, R, R, B, B}},
                          Case{dmTreeView, {30, 18, 18, 18, 18}, {R, R, R, R, R}}}) {
        TDiagramWorker &w = Show(c.Mode);
        TNode *node = w.RootNode();
        // Steps down the chain, and to null after its last node. The assertion inside stops a
        // chain that is too short before null is used.
        for (int level = 0; level < 5; node = node->Items().empty() ? nullptr : Child(node, 0), ++level) {
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->Level(), level);
            EXPECT_EQ(node->Bounds().height(), c.Heights[level]) << c.Mode << " " << level;
            EXPECT_EQ(node->ShapeKind(), c.Shapes[level]) << c.Mode << " " << level;
        }
    }
    // A bottom-line node has no fill: inside it the background shows.
    TDiagramWorker &w = Show(dmMindMap);
    TNode *l3 = Child(Child(Child(w.RootNode(), 0), 0), 0);
    // Starting from a transparent picture, a white pixel can only come from the painted
    // background.
    QImage img(w.Content()->size(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    w.Content()->PaintTo(p, QRectF());
    // The painter must be finished before pixels are read from the picture.
    p.end();
    EXPECT_EQ(img.pixel(l3->Bounds().topLeft().toPoint() + QPoint(2, 2)), 0xFFFFFFFFu);
    EXPECT_NE(img.pixel(l3->Bounds().bottomLeft().toPoint() + QPoint(5, -1)), 0xFFFFFFFFu); // its line
}

TEST_F(TreeDiagram, KeysAndTheMouseEditOnlyWhenNotReadOnly)
{
    TZorvAbstractNode *a = Page(nullptr, QStringLiteral("A"));
    Page(a, QStringLiteral("A1"));
    Page(nullptr, QStringLiteral("B"));
    TDiagramWorker &w = Show(dmMindMap);
    TNode *root = w.RootNode(), *na = Child(root, 0), *nb = Child(root, 1);

    ClickNode(na);
    EXPECT_EQ(w.GetSelNode(), na);
    EXPECT_TRUE(w.Content()->hasFocus());
    Key(Qt::Key_Right);
    EXPECT_EQ(w.GetSelNode(), Child(na, 0));
    // Left goes back to the parent A, so that Down then moves on to its sibling B.
    Key(Qt::Key_Left);
    Key(Qt::Key_Down);
    EXPECT_EQ(w.GetSelNode(), nb);
    Key(Qt::Key_Home);
    EXPECT_EQ(w.GetSelNode(), na);
    Key(Qt::Key_End);
    EXPECT_EQ(w.GetSelNode(), nb);
    Key(Qt::Key_Up);
    EXPECT_EQ(w.GetSelNode(), na);
    // Insert adds a child to the selected node and selects the new one, which the next key then
    // acts on.
    Key(Qt::Key_Insert);
    ASSERT_EQ(na->Items().size(), 2u);
    EXPECT_EQ(w.GetSelNode(), Child(na, 1));
    EXPECT_EQ(w.GetSelNode()->Title(), QStringLiteral("New Node"));
    Key(Qt::Key_Return);
    EXPECT_EQ(na->Items().size(), 3u);
    // Plain Return added a sibling, now the third child of A. With Ctrl the new node goes below
    // that one.
    Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Child(na, 2)->Items().size(), 1u);
    // Four nodes at first, namely the root, A, A1 and B, plus the three made by keys.
    EXPECT_EQ(NodeCount(), 7);
    // The project is not touched.
    EXPECT_EQ(a->NodeItems().size(), 1);

    // Dragging B onto A moves it under A.
    const QPoint from = nb->Bounds().center().toPoint(), to = na->Bounds().center().toPoint();
    QTest::mousePress(w.Content(), Qt::LeftButton, {}, from);
    QTest::mouseMove(w.Content(), to);
    // The target is marked while the button is still down, and the mark is cleared on release.
    EXPECT_EQ(w.DropTargetNode(), na);
    EXPECT_TRUE(na->IsTarget());
    QTest::mouseRelease(w.Content(), Qt::LeftButton, {}, to);
    EXPECT_EQ(nb->ParentNode(), na);
    EXPECT_EQ(nb->Level(), 2);
    EXPECT_FALSE(na->IsTarget());
    EXPECT_EQ(root->Items().size(), 1u);
    // A node never goes under its own subtree.
    QTest::mousePress(w.Content(), Qt::LeftButton, {}, na->Bounds().center().toPoint());
    QTest::mouseMove(w.Content(), nb->Bounds().center().toPoint());
    QTest::mouseRelease(w.Content(), Qt::LeftButton, {}, nb->Bounds().center().toPoint());
    EXPECT_EQ(na->ParentNode(), root);
    // A click on the background selects nothing.
    QTest::mouseClick(w.Content(), Qt::LeftButton, {}, QPoint(1, 1));
    // The point (1, 1) lies in the 4 pixel margin, where no node can be hit.
    EXPECT_TRUE(w.SelNodeItems().isEmpty());

    // Read-only: keys and the mouse change nothing.
    ClickNode(na);
    // The selection is made first, because the mouse no longer changes it afterwards. With A
    // selected, the checks show that it neither moved nor was cleared.
    w.SetReadonly(true);
    const int before = NodeCount();
    for (int k : {int(Qt::Key_Insert), int(Qt::Key_Return), int(Qt::Key_Left), int(Qt::Key_Right), int(Qt::Key_Up),
                  int(Qt::Key_Down), int(Qt::Key_Home), int(Qt::Key_End)})
        Key(k);
    Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(NodeCount(), before);
    EXPECT_EQ(w.GetSelNode(), na);
    ClickNode(root);
    EXPECT_EQ(w.GetSelNode(), na);
}

TEST_F(TreeDiagram, TheBlackThemeShowsWhiteTitlesOnDarkBoxes)
{
    MakeSample();
    // Adds a level-3 page, since the sample stops at level 2 and a mind map draws bottom lines
    // from level 3 on.
    Page(Doc->MainModule()->NodeItems().at(0)->NodeItems().at(0), QStringLiteral("Deep"));
    TDiagramWorker &w = Show(dmMindMap);
    w.SetTheme(wtBlack);
    TNode *home = Child(w.RootNode(), 0);
    EXPECT_EQ(home->Style().FontColor, 0xFFFFFFFFu);
    QImage img(w.Content()->size(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    w.Content()->PaintTo(p, QRectF());
    p.end();
    // Left inside the box, clear of the title: the grey of the gradient.
    const QRgb fill = img.pixel(home->Bounds().toRect().left() + 4, int(home->Bounds().center().y()));
    // Equal channels mean grey. The range that follows allows for the place in the gradient where
    // the probe lands.
    EXPECT_EQ(qRed(fill), qGreen(fill));
    EXPECT_EQ(qGreen(fill), qBlue(fill));
    EXPECT_GE(qRed(fill), 0x44);
    EXPECT_LE(qRed(fill), 0x99);
    // The title's pixels are white, the outline and the connectors black.
    int white = 0;
    // Two pixels in from each side keep the outline out of the count.
    const QRect box = home->Bounds().toRect().adjusted(2, 2, -2, -2);
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            white += qRed(img.pixel(x, y)) > 0xE0 && qBlue(img.pixel(x, y)) > 0xE0;
    EXPECT_GT(white, 10);
    // Six pixels along the top edge is past the rounded corner, on the straight outline.
    EXPECT_LT(qRed(img.pixel(home->Bounds().toRect().left() + 6, home->Bounds().toRect().top())), 0x40);
    // The connector leaves the middle of the box, half a pixel up: one row of black.
    const QRgb link = img.pixel(int(home->Bounds().right()) + 10, int(std::floor(home->Bounds().center().y() - 0.5)));
    EXPECT_EQ(qRed(link), qGreen(link));
    EXPECT_LT(qRed(link), 0x40);
    // A bottom-line node has no box: its title is drawn dark on the white background.
    TNode *deep = Child(Child(home, 0), 0);
    ASSERT_EQ(deep->ShapeKind(), skBottomLine);
    int dark = 0;
    // Leaves out the lowest rows, where the line itself is drawn, so the dark pixels counted must
    // belong to the title.
    const QRect line = deep->Bounds().toRect().adjusted(2, 1, -2, -3);
    for (int y = line.top(); y <= line.bottom(); ++y)
        for (int x = line.left(); x <= line.right(); ++x)
            dark += qRed(img.pixel(x, y)) < 0x60;
    EXPECT_GT(dark, 10);
}

TEST_F(TreeExport, AnEmptySelectionKeepsThePreviousDiagramAndEmptiesTheText)
{
    MakeSample();
    Selecting.Selection.clear();
    // Starts with the whole project, so that there is a diagram to keep when the scope changes.
    GetAppOption()->ExportData()->TreeExportScope = esWhole;
    OpenDialog();
    auto *demo = qobject_cast<TDiagramDemo *>(Dlg->CurrentDemo());
    ASSERT_NE(demo, nullptr);
    TNode *root = demo->Worker()->RootNode();
    ASSERT_NE(root, nullptr);
    const QSize size = demo->Content()->size();
    Click(Dlg->Rad_Sel);
    EXPECT_EQ(Dlg->Scope(), 0);
    // The same pointer, not just an equal tree: the diagram was not rebuilt.
    EXPECT_EQ(demo->Worker()->RootNode(), root);
    EXPECT_EQ(demo->Content()->size(), size);
    ChooseKind(etXML);
    EXPECT_TRUE(qobject_cast<TTextDemo *>(Dlg->CurrentDemo())->Text().isEmpty());
}
