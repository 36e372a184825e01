// The export entry points and their dialogs, driven through the dialogs' widgets:
// the demo package and HTML dialogs, the download hint, the modal-form list, the
// failure table and the team project saved as a personal file.

#include "ScopedLanguage.h"
#include "ScriptedAlerts.h"
#include "TestSupport.h"
#include "../editor/EditorProjectFixture.h"
#include "ZvLocalService.h"

#include <cloud/publish/FrameHtmlOptions.h>
#include <document/UZorvProjectManager.h>
#include <document/ZipFileEx.h>
#include <export/phone/FormDownloadApp.h>
#include <export/packages/FormExportApp.h>
#include <export/html/FormExportHtml.h>
#include <export/pictures/FormExportSettingDlg.h>
#include <export/packages/UExportAppResource.h>
#include <export/UExportUtils.h>
#include <export/UFunctionModules.h>
#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvaneOptions.h>

#include <controls/VaskControls.h>

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <pugixml.hpp>

namespace {

// The function returns nothing because ASSERT_TRUE can be used only in a void function. An
// existing file is cut to nothing first, and the bytes are on disk when f is closed at the end, so
// the code under test can read them at once.
void WriteTextFile(const QString &AFile, const QByteArray &ABytes)
{
    QFile f(AFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ABytes);
}

// Installs itself as the file chooser when created and puts the former one back when destroyed, so
// a test needs no calls of its own. Asked counts the questions; Answer stays empty until a test
// sets it.
class TScriptedFolders : public IExportFileDialogs
{
public:
    TScriptedFolders() { FOld = SetExportFileDialogs(this); }
    ~TScriptedFolders() override { SetExportFileDialogs(FOld); }
    QString ChooseFolder(QWidget *, const QString &, const QString &) override
    {
        ++Asked;
        return Answer;
    }
    QString ChooseSaveFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString Answer;
    int Asked = 0;

private:
    IExportFileDialogs *FOld = nullptr;
};

/** Keeps every remembered export choice and the download hint's flag, and puts them back. */
class TKeptExportOptions
{
public:
    // The hint's flag belongs to the general options and not to ExportData, so the property loop
    // does not reach it and it is kept by itself.
    TKeptExportOptions() : FHint(GetAppOption()->IsShowDownloadAppForm)
    {
        const QObject &h = *GetAppOption()->ExportData();
        for (int i = h.metaObject()->propertyOffset(); i < h.metaObject()->propertyCount(); ++i)
            FKept << h.metaObject()->property(i).read(&h);
    }
    ~TKeptExportOptions()
    {
        QObject &h = *GetAppOption()->ExportData();
        // The loop has to walk the properties exactly as the constructor did, since the kept
        // values carry no names.
        for (int i = h.metaObject()->propertyOffset(), k = 0; i < h.metaObject()->propertyCount(); ++i, ++k)
            h.metaObject()->property(i).write(&h, FKept[k]);
        GetAppOption()->IsShowDownloadAppForm = FHint;
    }

private:
    QVariantList FKept;
    bool FHint;
};

/** The failure table reached the way an entry point reaches it. */
class TTableModules : public TFunctionModules
{
public:
    using TFunctionModules::Guarded;
};

// Each test starts with a new phone project. The options are captured when the fixture is
// constructed, before SetUp changes one of them, and put back when it is destroyed, after
// TearDown. Whatever a test or its dialogs remember is therefore undone.
class EntryPoints : public ProjectManagerFixture
{
protected:
    void SetUp() override
    {
        SetUpManager(nullptr);
        TZorvProjectParams params;
        params.ZorvPlatform = MtMobile;
        ASSERT_TRUE(PM->CreateNew(&Parent, &MasterParent, params));
        // A remembered "do not ask again" would silence the question about exporting just the
        // selected pages, so it is turned on for each test.
        GetAppOption()->ExportData()->IsAppScopeSelectedPromptAgain = true;
    }
    void TearDown() override { ProjectManagerFixture::TearDown(); }

    static void Click(QAbstractButton *AButton)
    {
        // The click lands near the left edge, on the box itself, because the centre of a wide
        // button can lie outside the part that reacts.
        QTest::mouseClick(AButton, Qt::LeftButton, {}, QPoint(8, AButton->height() / 2));
    }
    QString Folder(const QString &AName)
    {
        // Each folder lies in the temporary directory and goes with it. mkpath also succeeds when
        // the folder is already there, so a name may be used again.
        const QString f = Dir.filePath(AName);
        QDir().mkpath(f);
        return f;
    }

    TKeptExportOptions Kept;
    zvtest::TScriptedAlerts Boxes;
    TScriptedFolders Folders;
    QTemporaryDir Dir;
};

/** A team project container: the index given, one page file beside it. */
/** A container of the named entries, in order. */
QByteArray ContainerOf(const QList<QPair<QString, QByteArray>> &AEntries)
{
    // The archive is written through the buffer into this array, which therefore has to be
    // declared before both.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    TZipFileEx zip;
    zip.Open(&buffer, zmWrite);
    // Names are not compared here, so a list may hold Main.zvk and MAIN.ZVK together; one of the
    // tests below depends on that.
    for (const auto &[name, data] : AEntries)
        zip.Add(data, name);
    // A zip archive ends with its directory, so the bytes make a complete container only after
    // Close.
    zip.Close();
    return bytes;
}

// The page file is the same whatever pages the index lists, so a test of the index has to supply
// nothing but the index. The index is the first entry and the page the second.
QByteArray TeamContainer(const QByteArray &AIndex)
{
    return ContainerOf({{QStringLiteral("Main.zvk"), AIndex}, {QStringLiteral("ZBX/P1.zbx"), "<zizaze version=\"4.6\"/>"}});
}

// The cases lie in the flags. P1 says "False" and stays; P2 is flagged and takes P3 along, though
// P3 has no flag itself; P4 and P5 have none and stay. M1 is flagged in lower case and M2 not at
// all. What remains is P1, P4, P5 and M2.
const char *const kTeamIndex = R"(<project version="2.4">
  <params><projectParam projectType="ptTeamProject" title="Shop"/></params>
  <enterprise projectId="T1"><member name="x"/></enterprise>
  <pages>
    <page id="P1" title="Home" author="a" createdate="1" modifieddate="2" ismodified="True" syncversion="2" lasteditor="b" isdeleted="False">
      <page id="P2" title="Gone" isdeleted="True"><page id="P3" title="Under gone"/></page>
      <page id="P4" title="Kept"><page id="P5" title="Under kept"/></page>
    </page>
  </pages>
  <masters><master id="M1" isdeleted="true"/><master id="M2" author="c"/></masters>
</project>)";

} // namespace

TEST_F(EntryPoints, TheDemoPackageDialogNeedsAFolderAndAPackage)
{
    TFrmExportApp dlg;
    dlg.SetProjectManager(PM.get());
    dlg.show();
    // Without its template the Mac package cannot be chosen.
    EXPECT_FALSE(dlg.Chk_ExportMacApp->isEnabled());
    // The box is ticked from code so that the empty folder alone is what keeps OK disabled.
    dlg.Chk_ExportWinExe->setChecked(true);
    dlg.edt_FilePath->clear();
    EXPECT_FALSE(dlg.ButtonOK()->isEnabled());
    // The path is typed key by key, so OK has to follow the edits of the field.
    QTest::keyClicks(dlg.edt_FilePath, Folder(QStringLiteral("out")));
    EXPECT_TRUE(dlg.ButtonOK()->isEnabled());
    // Now the folder is there and the package is missing: either one alone is not enough for OK.
    Click(dlg.Chk_ExportWinExe);
    EXPECT_FALSE(dlg.Chk_ExportWinExe->isChecked());
    EXPECT_FALSE(dlg.ButtonOK()->isEnabled());
    // A click on the disabled button must leave the dialog open; the same click closes it once the
    // package is ticked again.
    QTest::mouseClick(dlg.ButtonOK(), Qt::LeftButton);
    EXPECT_TRUE(dlg.isVisible());
    Click(dlg.Chk_ExportWinExe);
    EXPECT_TRUE(dlg.ButtonOK()->isEnabled());
    QTest::mouseClick(dlg.ButtonOK(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), int(mrOk));
    const TExportAppOptions o = dlg.GetExportAppOptions();
    EXPECT_EQ(o.FilePath, Dir.filePath(QStringLiteral("out")));
    EXPECT_TRUE(o.IsExportWin);
    EXPECT_FALSE(o.IsExportMac);
    // The folder is remembered by now without a separate call to save it.
    EXPECT_EQ(GetAppOption()->ExportData()->AppTargetDir, o.FilePath);
}

TEST_F(EntryPoints, TheDemoPackageDialogTellsWhatThePackageNeedsAsTheReadmeDoes)
{
    // The README: the package's program runs where the program's Debian packages are installed.
    QFile readme(QStringLiteral(ZV_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    // simplified() turns line breaks and runs of spaces into single spaces, so the sentence is
    // found however the README wraps it.
    EXPECT_TRUE(QString::fromUtf8(readme.readAll()).simplified().contains(
        QStringLiteral("viewer mode on a machine where the program's Debian packages are installed")));
    const struct {
        const char *Language;
        const char *Shown;
    } cases[] = {
        {"English", "The exported demo package runs without installing Zorvane; the computer needs only the Debian "
                    "packages Zorvane uses (Qt 6 and its libraries)."},
        {"Chinese", "导出的演示包无需安装Zorvane即可运行，电脑上只需装有Zorvane所用的Debian软件包（Qt 6及其程序库）。"},
        {"ChineseTraditional", "匯出的展示包無需安裝Zorvane即可執行，電腦上只需裝有Zorvane所用的Debian套件（Qt 6及其函式庫）。"},
    };
    for (const auto &c : cases) {
        // The language is loaded before the dialog is created, so the tip is checked in a dialog
        // built under that language.
        TScopedLanguage language{QLatin1String(c.Language)};
        ASSERT_TRUE(language.Loaded) << c.Language;
        TFrmExportApp dlg;
        dlg.SetProjectManager(PM.get());
        dlg.show();
        // Waits until the window is really on screen, for at most WaitCeilingMs, because
        // isVisible() below also depends on the tip's parents being shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, zvtest::WaitCeilingMs));
        EXPECT_TRUE(dlg.Lab_Tip->isVisible()) << c.Language;
        EXPECT_EQ(dlg.Lab_Tip->text(), QString::fromUtf8(c.Shown)) << c.Language;
    }
}

TEST_F(EntryPoints, AnExistingPackageIsAskedAboutOnlyForItsKind)
{
    const QString out = Folder(QStringLiteral("out"));
    // The name is built from the same PackageName function as the program has. The package behind
    // Chk_ExportWinExe ends in -Linux.zip, so that is the file whose presence brings the question.
    const QString name = TZorvExportAppResource::PackageName(PM.get()) + QStringLiteral("-Linux.zip");
    WriteTextFile(QDir(out).filePath(name), "old");
    TFrmExportApp dlg;
    dlg.SetProjectManager(PM.get());
    dlg.edt_FilePath->setText(out);
    dlg.Chk_ExportWinExe->setChecked(true);
    // With the whole project chosen, the question about exporting selected pages cannot come in
    // between, and the single alert counted below is the one about the file.
    dlg.RadioButton_AllProject->setChecked(true);
    dlg.show();
    // One answer for each press of OK: No leaves the dialog open, and Yes at the second press
    // closes it.
    Boxes.Answers = {arNo, arYes};
    QTest::mouseClick(dlg.ButtonOK(), Qt::LeftButton);
    ASSERT_EQ(Boxes.Texts.size(), 1);
    // At OK the text has two parts with a blank line between them: which file exists, then whether
    // to overwrite it.
    EXPECT_EQ(Boxes.Texts[0], FormatMsg(msgExportHtmlFileExistToReplace, {name}) + QStringLiteral("\r\n\r\n") +
                                  MessageTable[msgExportHtmlFileExistToOverwrite]);
    EXPECT_TRUE(dlg.isVisible());
    QTest::mouseClick(dlg.ButtonOK(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), int(mrOk));
}

TEST_F(EntryPoints, TheDoNotAskBoxSilencesTheSelectionQuestionInBothDialogs)
{
    const QString out = Folder(QStringLiteral("out"));
    TFrmExportApp app;
    app.SetProjectManager(PM.get());
    app.edt_FilePath->setText(out);
    app.Chk_ExportWinExe->setChecked(true);
    app.show();
    Click(app.RadioButton_Selected);
    // No: the dialog stays and the question comes again.
    Boxes.Answers = {arNo};
    QTest::mouseClick(app.ButtonOK(), Qt::LeftButton);
    EXPECT_TRUE(app.isVisible());
    Boxes.Answers = {arYes};
    // The flag stands for the state of the box in the alert: false means the user does not want to
    // be asked again. It comes together with Yes, so this press both closes the dialog and changes
    // the option.
    Boxes.PromptAgainFlags = {false};
    QTest::mouseClick(app.ButtonOK(), Qt::LeftButton);
    EXPECT_EQ(app.result(), int(mrOk));
    // The question came twice, once for No and once for Yes, so a No does not silence it.
    EXPECT_EQ(Boxes.Texts, QStringList(2, MessageTable[msgExportAppOnlySelectedAlert]));
    EXPECT_FALSE(GetAppOption()->ExportData()->IsAppScopeSelectedPromptAgain);

    TFrm_ExportHtml html(nullptr, PM.get());
    html.show();
    html.Edt_ExportFolder->setText(out);
    Click(html.RadioButton_Selected);
    QTest::mouseClick(html.ButtonOK(), Qt::LeftButton);
    EXPECT_EQ(html.result(), int(mrOk));
    // The HTML dialog also exports just the selected pages, yet the count is still 2: both dialogs
    // go by the same remembered option.
    EXPECT_EQ(Boxes.Texts.size(), 2);
    EXPECT_TRUE(html.GetExportHtmlOptions().IsOnlyExportSelected);
}

TEST_F(EntryPoints, ConsentAtBrowseSkipsTheQuestionAtOk)
{
    const QString out = Folder(QStringLiteral("web"));
    const QString zip = SafeExportFileTitle(PM->Name()) + QStringLiteral(".zip");
    // The archive already in the folder is what gives the dialog something to ask about. Its name
    // is the project's name passed through SafeExportFileTitle.
    WriteTextFile(QDir(out).filePath(zip), "old");
    struct Case
    {
        const char *Name;
        bool ConsentAtBrowse;
        QStringList Asked;
    };
    // The question at Browse is this sentence alone; at OK the same sentence is followed by the
    // one about overwriting. The two texts show at which step the user was asked.
    const QString replace = FormatMsg(msgExportHtmlFileExistToReplace, {zip});
    for (const Case &c : {Case{"consent at browse", true, {replace}},
                          Case{"typed folder", false,
                               {replace + QStringLiteral("\r\n\r\n") + MessageTable[msgExportHtmlFileExistToOverwrite]}}}) {
        Boxes.Texts.clear();
        TFrm_ExportHtml dlg(nullptr, PM.get());
        dlg.show();
        dlg.RadioButton_AllProject->setChecked(true);
        if (c.ConsentAtBrowse) {
            // Browse finds the old archive in the chosen folder and asks at once. The Yes given
            // there also covers OK, so the list of questions has one entry.
            Folders.Answer = out;
            Boxes.Answers = {arYes};
            QTest::mouseClick(dlg.Btn_OpenFloder, Qt::LeftButton);
            EXPECT_EQ(QDir::fromNativeSeparators(dlg.Edt_ExportFolder->text()), out) << c.Name;
        } else {
            // Setting the field directly passes by Browse, so the first question comes at OK, in
            // its longer form.
            dlg.Edt_ExportFolder->setText(out);
            Boxes.Answers = {arYes};
        }
        QTest::mouseClick(dlg.ButtonOK(), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), int(mrOk)) << c.Name;
        EXPECT_EQ(Boxes.Texts, c.Asked) << c.Name;
        EXPECT_EQ(GetAppOption()->ExportData()->HtmlTargetDir, out) << c.Name;
        const TExportHtmlOptions o = dlg.GetExportHtmlOptions();
        EXPECT_TRUE(o.IsCompressZip);
        EXPECT_EQ(o.TargetFloder, out);
    }
    // A refusal at Browse keeps the old folder.
    TFrm_ExportHtml dlg(nullptr, PM.get());
    dlg.show();
    const QString before = dlg.Edt_ExportFolder->text();
    // Folders.Answer still holds the folder from the first case and the old archive is still in
    // it, so Browse asks again and this time gets No.
    Boxes.Answers = {arNo};
    QTest::mouseClick(dlg.Btn_OpenFloder, Qt::LeftButton);
    EXPECT_EQ(dlg.Edt_ExportFolder->text(), before);
    EXPECT_NE(dlg.Frame_HtmlOptions->parentWidget(), nullptr);
    EXPECT_FALSE(dlg.Frame_HtmlOptions->IsOnline());
}

TEST_F(EntryPoints, PublishNowEndsTheHintWithAbortAndPublishes)
{
    int published = 0;
    {
        // The hint does not publish by itself: it calls the function it was given, and the counter
        // shows how often.
        TForm_DownloadApp hint(nullptr, PM.get(), [&] { ++published; });
        hint.show();
        Click(hint.Chk_NoShow);
        EXPECT_FALSE(GetAppOption()->IsShowDownloadAppForm);
        QTest::mouseClick(hint.Btn_Publish, Qt::LeftButton);
        // The result is mrAbort although publishing was asked for, so a caller can tell this way
        // out from OK.
        EXPECT_EQ(hint.result(), TForm_DownloadApp::mrAbort);
        EXPECT_EQ(published, 1);
    }
    // The second hint opens with the box ticked because the first one stored the choice. Leaving
    // by OK must not publish, so the counter stays at 1.
    TForm_DownloadApp hint(nullptr, PM.get(), [&] { ++published; });
    hint.show();
    EXPECT_TRUE(hint.Chk_NoShow->isChecked());
    QTest::mouseClick(hint.Btn_OK, Qt::LeftButton);
    EXPECT_EQ(hint.result(), int(mrOk));
    EXPECT_EQ(published, 1);
}

TEST_F(EntryPoints, AFormListedTwiceStaysOnceAndLeavesWhenFreed)
{
    TFunctionModules modules;
    // The first form is on the heap because the test deletes it while the list still holds it; the
    // second lives until the test ends.
    auto *a = new QDialog;
    QDialog b;
    modules.AddModalForm(a);
    modules.AddModalForm(a);
    // A null form is left out, so the list compared below has two entries after four calls.
    modules.AddModalForm(nullptr);
    modules.AddModalForm(&b);
    EXPECT_EQ(modules.ModalForms(), (QList<QWidget *>{a, &b}));
    // Nobody tells the list about the deletion, yet the form must be gone from it, otherwise
    // closing the forms later would touch a freed one.
    delete a;
    EXPECT_EQ(modules.ModalForms(), QList<QWidget *>{&b});
    b.show();
    // Closing the forms empties the list as well.
    modules.CloseModalForms();
    EXPECT_FALSE(b.isVisible());
    EXPECT_TRUE(modules.ModalForms().isEmpty());
}

TEST_F(EntryPoints, EachFailureKindGivesTheTablesAlertAndLogTag)
{
    TTableModules modules;
    QStringList reports;
    // Tag and message are joined with a colon, so one string per report shows both.
    modules.Report = [&](const QString &ATag, const QString &AMessage) { reports << ATag + ":" + AMessage; };
    struct Case
    {
        const char *Name;
        std::function<void()> Raise;
        QString Alert;
        QStringList Reports;
    };
    // Information is shown with its own text and not reported. A framework error is shown and
    // reported with its own text. Any other exception shows the general text passed to Guarded,
    // while its own text, "disk", goes to the report alone.
    for (const Case &c : {Case{"info", [] { throw EIngoreInfoError(QStringLiteral("saved first")); },
                               QStringLiteral("saved first"), {}},
                          Case{"framework", [] { throw EHalvikError(QStringLiteral("no template")); },
                               QStringLiteral("no template"), {QStringLiteral("ExportTree:no template")}},
                          Case{"other", [] { throw std::runtime_error("disk"); }, MessageTable[msgExportFail],
                               {QStringLiteral("ExportTree:disk")}}}) {
        Boxes.Texts.clear();
        reports.clear();
        modules.Guarded(QStringLiteral("ExportTree"), MessageTable[msgExportFail], c.Raise);
        EXPECT_EQ(Boxes.Texts, QStringList{c.Alert}) << c.Name;
        EXPECT_EQ(reports, c.Reports) << c.Name;
    }
    // What is no exception is not the table's to swallow.
    EXPECT_THROW(modules.Guarded(QStringLiteral("ExportTree"), QString(), [] { throw 42; }), int);

    // The conversion's failure is the framework's kind, told and reported under its tag.
    reports.clear();
    Boxes.Texts.clear();
    const QString source = Dir.filePath(QStringLiteral("broken.zvt"));
    // The file exists but is no zip archive, so the conversion fails when it opens the container.
    WriteTextFile(source, "not a container");
    modules.ExportZVFile(nullptr, source, Dir.filePath(QStringLiteral("out.zv")));
    EXPECT_EQ(Boxes.Texts, QStringList{MessageTable[msgExportFail]});
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith(QStringLiteral("ImportZVFile:")));
    // A failed conversion must not leave a target file behind.
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral("out.zv"))));
    // A project never saved has no file to convert.
    Boxes.Texts.clear();
    modules.ExportZVFile(nullptr, QString(), Dir.filePath(QStringLiteral("out.zv")));
    EXPECT_EQ(Boxes.Texts, QStringList{MessageTable[msgCloudSyncIsNewProjectAlert]});
}

TEST_F(EntryPoints, TheTargetNameGetsItsExtensionAndTheSourceStaysAsItWas)
{
    const QString source = Dir.filePath(QStringLiteral("team.zvt"));
    const QByteArray bytes = TeamContainer(kTeamIndex);
    WriteTextFile(source, bytes);
    TFunctionModules modules;
    modules.Report = [](const QString &, const QString &) {};
    // The check for the extension minds case: "plain" becomes plain.zv, "ready.zv" stays as it is,
    // and "upper.ZV" does not count as having the extension and becomes upper.ZV.zv.
    for (const auto &[given, written] : {std::pair{"plain", "plain.zv"}, std::pair{"upper.ZV", "upper.ZV.zv"},
                                         std::pair{"ready.zv", "ready.zv"}}) {
        modules.ExportZVFile(nullptr, source, Dir.filePath(QLatin1String(given)));
        EXPECT_TRUE(QFileInfo(Dir.filePath(QLatin1String(written))).isFile()) << given;
    }
    // The file must exist under the completed name alone, not under the given one as well.
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral("upper.ZV"))));
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // After three conversions the source still has the same bytes, so it is read and not changed.
    EXPECT_EQ(f.readAll(), bytes);
}

namespace {

/** The entries of a container file by their stored names, in order. */
QList<QPair<QString, QByteArray>> EntriesOf(const QString &AFile)
{
    QFile f(AFile);
    // A file that cannot be opened gives an empty list, so callers check the size before they take
    // an entry.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TZipFileEx zip;
    zip.Open(&buffer, zmRead);
    QList<QPair<QString, QByteArray>> out;
    // Entries are read by position and not by name, so two whose names differ just in case each
    // come with their own data.
    for (int i = 0; i < zip.FileCount(); ++i) {
        QByteArray data;
        zip.Read(i, data);
        out.append({zip.GetFileName(i), data});
    }
    return out;
}

/** Whether an element below ARoot carries an attribute only a team project keeps. */
bool HoldsTeamTrace(pugi::xml_node ARoot)
{
    // The walk starts at the first child, so attributes of ARoot itself are not looked at. An
    // attribute counts even when its value is empty.
    for (pugi::xml_node n = ARoot.first_child(); n; n = XmlNextInTree(n, ARoot))
        for (const char *a : {"author", "createdate", "modifieddate", "isdeleted", "ismodified", "syncversion", "lasteditor"})
            if (n.attribute(a))
                return true;
    // Reached when the walk has run out of elements without a match.
    return false;
}

} // namespace

TEST_F(EntryPoints, EveryListIsCleanedWhereverAListFlaggedDeletedStands)
{
    const QString source = Dir.filePath(QStringLiteral("lists.zvt"));
    // Here the flag stands on the lists themselves, once as "true" and once as "1", and each
    // flagged list comes before one that stays. The cleaning must go on past a removed list, or
    // the attributes of alice and bob would survive in the second.
    WriteTextFile(source, TeamContainer(R"(<project version="2.4"><params><projectParam projectType="ptTeamProject"/></params>)"
                                        R"(<enterprise id="A"/><pages isdeleted="true"><page ID="x"/></pages>)"
                                        R"(<pages><page ID="a" author="alice" modifieddate="2026-01-01"/></pages>)"
                                        R"(<masters isdeleted="1"/><masters><master ID="m" lasteditor="bob"/></masters></project>)"));
    TFunctionModules modules;
    modules.Report = [](const QString &, const QString &) {};
    modules.ExportZVFile(nullptr, source, Dir.filePath(QStringLiteral("lists.zv")));
    const auto entries = EntriesOf(Dir.filePath(QStringLiteral("lists.zv")));
    ASSERT_FALSE(entries.isEmpty());
    pugi::xml_document doc;
    // The converted index is the last entry of the new container, after the entries that were
    // carried over.
    ASSERT_TRUE(doc.load_buffer(entries.last().second.constData(), size_t(entries.last().second.size())));
    const pugi::xml_node root = doc.document_element();
    EXPECT_FALSE(HoldsTeamTrace(root));
    // The lists flagged deleted went; the others stayed, without their team attributes.
    EXPECT_STREQ(root.child("pages").child("page").attribute("ID").value(), "a");
    // child() finds the first list of that name, so together with the page found in it this shows
    // that one list is left and that it is the right one.
    EXPECT_FALSE(root.child("pages").next_sibling("pages"));
    EXPECT_STREQ(root.child("masters").child("master").attribute("ID").value(), "m");
    EXPECT_FALSE(root.child("masters").next_sibling("masters"));
}

TEST_F(EntryPoints, AnIndexNamedAgainInAnotherCaseGoesWithTheConvertedOne)
{
    // Names are found without regard to case: the other index would be found in place of
    // the converted one, and the personal file would open the team index.
    const QByteArray alice = R"(<project version="2.4"><params><projectParam projectType="ptTeamProject"/></params>)"
                             R"(<enterprise id="A"/><pages><page ID="a" author="alice"/></pages></project>)";
    // The second index differs from the first in its enterprise and page, so the result tells
    // which of the two was converted.
    const QByteArray bob = R"(<project version="2.4"><params><projectParam projectType="ptTeamProject"/></params>)"
                           R"(<enterprise id="B"/><pages><page ID="b" author="bob" syncversion="3"/></pages></project>)";
    const QByteArray page = "<zizaze version=\"4.6\"/>";
    // Both orders are tried, because the position in the container and not the spelling decides
    // which index is found.
    for (const bool exactFirst : {true, false}) {
        SCOPED_TRACE(exactFirst ? "Main.zvk first" : "MAIN.ZVK first");
        QList<QPair<QString, QByteArray>> in{{QStringLiteral("Main.zvk"), alice}, {QStringLiteral("MAIN.ZVK"), bob}};
        if (!exactFirst)
            std::swap(in[0], in[1]);
        in.append({QStringLiteral("ZBX/P1.zbx"), page});
        // Both rounds use the same two names, so the second writes over the files of the first.
        const QString source = Dir.filePath(QStringLiteral("two.zvt")), target = Dir.filePath(QStringLiteral("two.zv"));
        WriteTextFile(source, ContainerOf(in));
        TFunctionModules modules;
        modules.Report = [](const QString &, const QString &) {};
        modules.ExportZVFile(nullptr, source, target);
        const auto entries = EntriesOf(target);
        // Three entries went in and two come out: the page file, unchanged, and one index. The
        // index not converted has been dropped.
        ASSERT_EQ(entries.size(), 2);
        EXPECT_EQ(entries[0], (QPair<QString, QByteArray>{QStringLiteral("ZBX/P1.zbx"), page}));
        // The new index is named Main.zvk even when it was made from the entry stored as MAIN.ZVK.
        EXPECT_EQ(entries[1].first, QStringLiteral("Main.zvk"));
        // The one the reader found first is the one converted.
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_buffer(entries[1].second.constData(), size_t(entries[1].second.size())));
        EXPECT_STREQ(doc.document_element().child("pages").child("page").attribute("ID").value(), exactFirst ? "a" : "b");
        EXPECT_FALSE(HoldsTeamTrace(doc.document_element()));
        EXPECT_FALSE(doc.document_element().child("enterprise"));
    }
}

TEST_F(EntryPoints, ATeamElementNestedAMillionDeepIsRemovedLeavesFirst)
{
    // pugixml frees what a removed element holds with one nested call per level.
    constexpr int Levels = 1000000;
    const QString source = Dir.filePath(QStringLiteral("deep.zvt")), target = Dir.filePath(QStringLiteral("deep.zv"));
    // The enterprise element holds a million elements, each inside the one before. Removing it
    // from the top would need about a million nested calls and overflow the stack, whereas
    // removing the innermost first keeps each step shallow.
    WriteTextFile(source, TeamContainer(R"(<project version="2.4"><params><projectParam projectType="ptTeamProject"/></params>)"
                                        R"(<enterprise id="E">)" + QByteArray("<e>").repeated(Levels) +
                                        QByteArray("</e>").repeated(Levels) +
                                        R"(</enterprise><pages><page ID="a" author="x"/></pages></project>)"));
    TFunctionModules modules;
    modules.Report = [](const QString &, const QString &) {};
    modules.ExportZVFile(nullptr, source, target);
    const auto entries = EntriesOf(target);
    ASSERT_EQ(entries.size(), 2);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(entries[1].second.constData(), size_t(entries[1].second.size())));
    // The whole nest is gone, and the page beside it is still there without its author.
    EXPECT_FALSE(doc.document_element().child("enterprise"));
    EXPECT_FALSE(HoldsTeamTrace(doc.document_element()));
    EXPECT_STREQ(doc.document_element().child("pages").child("page").attribute("ID").value(), "a");
}

TEST_F(EntryPoints, ADeletedPageGoesWithItsSubtreeAndTheTeamTracesGo)
{
    // The conversion is called on the bytes of the index alone, so no container or file takes
    // part.
    const QByteArray out = ConvertTeamProjectIndex(kTeamIndex);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(out.constData(), size_t(out.size())));
    const pugi::xml_node root = doc.document_element();
    EXPECT_STREQ(root.child("params").child("projectParam").attribute("projectType").value(), "ptPersonalProject");
    EXPECT_FALSE(root.child("enterprise"));
    QStringList ids;
    // Visits the elements below a list in document order, collecting ids and checking each for
    // team attributes. Unlike HoldsTeamTrace, a failure here names the attribute found. The
    // recursion goes no deeper than the few levels of kTeamIndex.
    const std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node n) {
        for (pugi::xml_node c : n.children()) {
            if (c.attribute("id"))
                ids << QString::fromUtf8(c.attribute("id").value());
            for (const char *a : {"author", "createdate", "modifieddate", "isdeleted", "ismodified", "syncversion",
                                  "lasteditor"})
                EXPECT_FALSE(c.attribute(a)) << a;
            walk(c);
        }
    };
    walk(root.child("pages"));
    walk(root.child("masters"));
    EXPECT_EQ(ids, (QStringList{"P1", "P4", "P5", "M2"}));
    // Ordinary attributes such as the title come through the conversion.
    EXPECT_STREQ(root.child("pages").child("page").attribute("title").value(), "Home");
    // An index cut off in the middle of a tag is refused with an exception, not turned into a
    // partial result.
    EXPECT_THROW(ConvertTeamProjectIndex("<project><pages"), EHalvikError);
}

TEST_F(EntryPoints, ATeamProjectSavedAsAPersonalFileNeverReplacesAnOpenProjectAndKeepsTheFileItReplaces)
{
    const QString source = Dir.filePath(QStringLiteral("team.zvt"));
    WriteTextFile(source, TeamContainer(kTeamIndex));
    TFunctionModules modules;
    QStringList reports;
    modules.Report = [&](const QString &AModule, const QString &) { reports << AModule; };
    // The backup folder is emptied first, because the test later expects exactly one backup in it.
    QDir(GetBackupDir()).removeRecursively();

    // The file of a project open for editing stays as it is.
    const QString held = Dir.filePath(QStringLiteral("held.zv"));
    // Saving makes held.zv the file of the project open in the manager, which is what the
    // conversion has to recognise.
    PM->SaveProjectToFile(held, sstNormal);
    const QByteArray heldBytes = zvtest::ReadAll(held);
    modules.ExportZVFile(nullptr, source, held);
    // The refusal names the file without its folder.
    EXPECT_EQ(Boxes.Texts, QStringList{FormatMsg(msgProjectFileOpenNotReplaced, {QStringLiteral("held.zv")})});
    EXPECT_EQ(zvtest::ReadAll(held), heldBytes);

    // Another project's file is replaced, and kept among that project's backups first.
    const QString other = Dir.filePath(QStringLiteral("other.zv"));
    // The ID and name given here turn up in the name of the backup, which shows that it is filed
    // under the project being replaced and not under the one replacing it.
    const QByteArray otherBytes =
        TeamContainer(R"(<project version="2.4" name="Other" ID="O1"><params><projectParam projectType="ptPersonalProject"/></params></project>)");
    WriteTextFile(other, otherBytes);
    Boxes.Texts.clear();
    modules.ExportZVFile(nullptr, source, other);
    EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
    // The bytes have changed, so the conversion really took place and did not just pass over the
    // existing file in silence.
    EXPECT_NE(zvtest::ReadAll(other), otherBytes);
    const QStringList kept = QDir(GetBackupDir()).entryList({QStringLiteral("*.zbxbak")}, QDir::Files);
    // One backup, although there were two attempts: the refused one replaced nothing and so kept
    // nothing.
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(kept[0].startsWith(QStringLiteral("{O1}-Other-"))) << kept[0].toStdString();
    // Neither attempt was reported. Refusing to replace an open project's file is told to the user
    // but is not logged as a failure.
    EXPECT_TRUE(reports.isEmpty());
    QDir(GetBackupDir()).removeRecursively();
}
