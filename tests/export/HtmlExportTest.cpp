// The HTML package over a saved project and a small template of the three
// entries and two markers: the embedded documents, the renamed entries, the
// settings line, the target written whole or not at all, the page pictures.

#include "ExportTestSupport.h"
#include "TestSupport.h"
#include "ZvLocalService.h"

#include <document/ZipFileEx.h>
#include <document/UZorvPages.h>
#include <export/html/UExportHtml.h>
#include <export/html/UExportHtmlPictures.h>
#include <export/snapshots/UZorvCache.h>
#include <export/snapshots/UZorvCacheAdapter.h>
#include <export/snapshots/UZorvPageworkerExportBitmapUtil.h>
#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>
#include <interactions/UZorvInteractiveCmdParse.h>
#include <kinds/UZorvComStackPanel.h>

#include <QBuffer>
#include <QPainter>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include <unistd.h>

#include <functional>

namespace {

// The bytes come back by value, so one call can stand inside an expectation. Whatever Read reports
// is not looked at here; a caller judges the entry by its bytes, and asks IndexOf where presence
// itself is the question.
QByteArray Entry(TZipFileEx &AZip, const QString &AName)
{
    QByteArray b;
    AZip.Read(AName, b);
    return b;
}

// The defaults make a template the export accepts: an index with the data marker, a config with
// the settings marker and a logo. A test spoils one of these by passing a different argument. The
// file js/player.js has no marker and is there to show that other entries pass through unchanged.
// Calling this again on the same path replaces the template.
void WriteTemplate(const QString &APath, const QByteArray &AIndex = "<html><body><!-- DATA --></body></html>",
                   const QByteArray &AConfig = "<!-- CONFIG -->\n", bool ALogo = true)
{
    TZipFileEx zip;
    zip.Open(APath, zmWrite);
    zip.Add(AIndex, QStringLiteral("index.html"));
    zip.Add(AConfig, QStringLiteral("js/config.js"));
    zip.Add(QByteArray("player"), QStringLiteral("js/player.js"));
    if (ALogo)
        zip.Add(QByteArray("LOGO"), QStringLiteral("assets/logo.png"));
    zip.Close();
}

// Holds a new mobile project with two pages, A and B, and an export set up to write a zip. A test
// changes the document, calls Save, then Run, because the export works from the saved file and
// refuses a project that has none. Worker and Cache stay null unless a test wants pictures; it
// must then also put their raw pointers into Params.
class HtmlExport : public ProjectManagerFixture
{
protected:
    void SetUp() override
    {
        SetUpManager(nullptr);
        // The tests of a partial export choose their pages by setting Selecting.Selection, so the
        // manager has to get its displays from this object.
        PM->SetDisplayFactory(&Selecting);
        ASSERT_TRUE(Dir.isValid());
        TZorvProjectParams params;
        params.ZorvPlatform = MtMobile;
        // The shell test relies on this size: it expects the screen area to measure 40 * 2 by 30 *
        // 2 pixels.
        params.FDefaultPageSize = QSize(40, 30);
        ASSERT_TRUE(PM->CreateNew(&Parent, &MasterParent, params));
        Doc = PM->Document();
        // The package takes its name from this title, which is why the tests look for Proj.zip or
        // a folder Proj.
        Doc->ProjectParam().Title = QStringLiteral("Proj");
        A = dynamic_cast<TZorvPage *>(Doc->MainModule()->NodeItems().value(0));
        ASSERT_NE(A, nullptr);
        B = Doc->AddPage(Doc->MainModule(), QStringLiteral("b"));
        Template = Dir.filePath(QStringLiteral("Html.zip"));
        WriteTemplate(Template);
        Resource.SetTemplatePath(Template);
        // The folder is only named here, not created. The refusal test depends on that: if the
        // folder exists after a refused export, the export has written something.
        Params.HtmlOptions.TargetFloder = Dir.filePath(QStringLiteral("out"));
        Params.HtmlOptions.IsCompressZip = true;
    }
    void TearDown() override
    {
        // The worker was given the document of the manager, so both objects have to go before the
        // base class tears the manager down. Left to the destructors of the members, they would
        // outlive that step.
        Cache.reset();
        Worker.reset();
        ProjectManagerFixture::TearDown();
    }

    void Save() { PM->SaveProjectToFile(Dir.filePath(QStringLiteral("Proj.zv")), sstNormal); }

    /** Runs the export; the message of its error, empty when it worked. */
    QString Run()
    {
        // A fresh result for each run, so that left out documents, a kept target or skipped
        // commands of an earlier run in the same test cannot be taken for those of this one.
        Result = TExportHtmlResult();
        try {
            Resource.Resource().ExportSource(PM.get(), Params, Result);
        } catch (const EZvException &E) {
            // An empty string means success to the callers, so an error without a text is turned
            // into a question mark. Exceptions of other types are not caught and fail the test by
            // themselves.
            return E.Message().isEmpty() ? QStringLiteral("?") : E.Message();
        }
        return QString();
    }

    // Holds for a zip export under the title Proj that found its place free or replaceable. Where
    // something was kept, the package is Proj(1).zip instead, and Result.Target has to be asked.
    QString ZipPath() const { return QDir(Params.HtmlOptions.TargetFloder).filePath(QStringLiteral("Proj.zip")); }

    /** Replaces one entry of the saved project file. */
    void PatchProject(const QString &AEntry, const QByteArray &ABytes)
    {
        // Only the file on disk changes; the document in memory keeps what it had. Call it after
        // Save, since the path comes from the manager, and do not save again before Run, or the
        // patch is overwritten.
        TZipFileEx zip;
        zip.Open(PM->FileName(), zmReadWrite);
        zip.Delete(AEntry);
        zip.Add(ABytes, AEntry);
        zip.Close();
    }

    TSelectingDisplays Selecting;
    QTemporaryDir Dir;
    // Not owned: the document belongs to the manager, and A and B are pages of that document.
    TZorvDocument *Doc = nullptr;
    TZorvPage *A = nullptr, *B = nullptr;
    QString Template;
    TZorvExportHtmlResource Resource;
    TExportHtmlParams Params;
    TExportHtmlResult Result;
    std::unique_ptr<TZorvPageWorker> Worker;
    // Declared after Worker, so that it is also destroyed before it, in the same order as in
    // TearDown.
    std::unique_ptr<TZorvCacheManager> Cache;
};

} // namespace

// The expected lists are built from the names in the saved project rather than written out,
// because the order of the container is what the index has to follow. Pages and the project index
// get a script element; the entries under "app/" cover everything in the project.
TEST_F(HtmlExport, PagesAndTheIndexAreEmbeddedInContainerOrderAndTheEntriesRenamed)
{
    Save();
    ASSERT_EQ(Run(), QString());
    TZipFileEx project;
    project.Open(PM->FileName(), zmRead);
    QStringList expectedIDs, expectedApp;
    for (const QString &name : project.FileNames()) {
        // The base name drops the folder and the suffix: "ZBX/P1.zbx" gives "P1", which is the ID
        // the script element must carry. The project index has the fixed ID "main".
        if (name.endsWith(QLatin1String(".zbx")))
            expectedIDs << QFileInfo(name).completeBaseName();
        else if (name == QLatin1String("Main.zvk"))
            expectedIDs << QStringLiteral("main");
        QString app = name;
        // Only these two kinds of name change: "ZBX/P1.zbx" is expected as "app/ZBX/P1.xml" and
        // "Main.zvk" as "app/Main.xml". Any other entry keeps its name behind the "app/" prefix.
        app.replace(QLatin1String(".zbx"), QLatin1String(".xml")).replace(QLatin1String("Main.zvk"), QLatin1String("Main.xml"));
        expectedApp << QStringLiteral("app/") + app;
    }
    // Without this check two empty lists would compare equal further down and the test would prove
    // nothing.
    ASSERT_TRUE(expectedIDs.contains(A->ID()) && expectedIDs.contains(B->ID()) && expectedIDs.contains("main"));

    TZipFileEx out;
    out.Open(ZipPath(), zmRead);
    const QByteArray index = Entry(out, QStringLiteral("index.html"));
    // The first element follows the body tag directly, and the last one ends right before the
    // closing tag, so the marker itself is gone and nothing was put around the elements.
    EXPECT_TRUE(index.startsWith("<html><body><script id='"));
    EXPECT_TRUE(index.endsWith("</script></body></html>"));
    QStringList ids;
    // The matches come in the order of the text, so comparing the two lists checks the order of
    // the elements as well as their IDs.
    const QRegularExpression re(QStringLiteral("<script id='([^']*)' type='application/xml'>"));
    for (auto it = re.globalMatch(QString::fromUtf8(index)); it.hasNext();)
        ids << it.next().captured(1);
    EXPECT_EQ(ids, expectedIDs);
    // The element holds the document as stored.
    const QByteArray stored = Entry(project, QStringLiteral("ZBX/") + A->ID() + QStringLiteral(".zbx"));
    EXPECT_TRUE(index.contains("<script id='" + A->ID().toUtf8() + "' type='application/xml'>" + stored + "</script>"));

    for (const QString &name : expectedApp)
        EXPECT_GE(out.IndexOf(name), 0) << name.toStdString();
    EXPECT_EQ(Entry(out, QStringLiteral("app/ZBX/") + B->ID() + QStringLiteral(".xml")),
              Entry(project, QStringLiteral("ZBX/") + B->ID() + QStringLiteral(".zbx")));
    EXPECT_EQ(Entry(out, QStringLiteral("app/Main.xml")), Entry(project, QStringLiteral("Main.zvk")));
    EXPECT_EQ(Entry(out, QStringLiteral("js/player.js")), QByteArray("player"));
    EXPECT_EQ(Entry(out, QStringLiteral("assets/logo.png")), QByteArray("LOGO")); // no icon chosen
    EXPECT_TRUE(Result.LeftOutDocuments.isEmpty());
}

TEST_F(HtmlExport, TheSettingsLineCarriesEveryOptionAndTheColourWithoutAlpha)
{
    // A reference into Params: what is set here is used by the direct call of HtmlConfigLine and
    // later by the export, so both can be held against the same expected line.
    THtmlOptions &o = Params.HtmlOptions.RunCfg;
    // The top byte is the alpha. 0xFF336699 has to come out as '#336699', with the FF dropped.
    o.BackgroundColor = 0xFF336699;
    o.ShowControlPanel = true;
    o.ShellOS = QStringLiteral("iPhone");
    o.HintLinks = true;
    o.DisplayMarkupCom = true;
    const QString expected = QStringLiteral(
        "window.config = {'showControlPanel': true, 'iOSGuide': false, 'showQRCode': false, 'shell': 'iPhone', "
        "'background': '#336699', 'alwaysShowLinks': false, 'hoverShowLinks': false, 'hoverShowRemarks': false, "
        "'showComments': true, 'hintLinks': true, 'scrollRemarks': false};");
    EXPECT_EQ(HtmlConfigLine(o), expected);

    const QString icon = Dir.filePath(QStringLiteral("icon.png"));
    QFile f(icon);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ICON");
    // Closed before the export runs, so that the four bytes are in the file when it is read as the
    // icon.
    f.close();
    o.BrowserIcon = icon;
    // Two settings markers with text around them: both must be replaced, and the letters a and b
    // must survive, which gives a, the line, b, the line.
    WriteTemplate(Template, "<!-- DATA -->", "a<!-- CONFIG -->b<!-- CONFIG -->");
    Save();
    ASSERT_EQ(Run(), QString());
    TZipFileEx out;
    out.Open(ZipPath(), zmRead);
    EXPECT_EQ(QString::fromUtf8(Entry(out, QStringLiteral("js/config.js"))),
              QStringLiteral("a") + expected + QStringLiteral("b") + expected);
    // The chosen icon takes the place of the template's logo under the same entry name.
    EXPECT_EQ(Entry(out, QStringLiteral("assets/logo.png")), QByteArray("ICON"));
}

// The first run has a good template but no saved project, so the message must be the one about
// saving. After Save only the template is at fault. Each case removes or rewrites the whole
// template, so no case depends on the one before it.
TEST_F(HtmlExport, UnsavedProjectsAndBrokenTemplatesAreRefusedBeforeAnythingIsWritten)
{
    EXPECT_EQ(Run(), MessageTable[msgExportAppBeforeSave]);
    Save();
    struct Case {
        const char *name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"missing", [this] { QFile::remove(Template); }},
        {"no data marker", [this] { WriteTemplate(Template, "<html></html>"); }},
        {"no config marker", [this] { WriteTemplate(Template, "<!-- DATA -->", "x"); }},
        {"no logo", [this] { WriteTemplate(Template, "<!-- DATA -->", "<!-- CONFIG -->", false); }},
        {"not a zip", [this] {
             QFile f(Template);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("junk");
         }},
    };
    for (const Case &c : cases) {
        c.make();
        EXPECT_EQ(Run(), MessageTable[msgExportAppTemplateFileMissing]) << c.name;
        // SetUp never creates this folder, so its absence shows that the template was checked
        // before the first write.
        EXPECT_FALSE(QFileInfo::exists(Params.HtmlOptions.TargetFloder)) << c.name;
    }
}

// Two refusals with different messages: an existing package that may not be replaced, and a folder
// in which nothing may be created. The first part needs mode bits that bind the user, so it runs
// only for an ordinary user.
TEST_F(HtmlExport, AnUnwritableTargetGivesThePermissionMessageAndStaysAsItWas)
{
    Save();
    // Root writes through any mode bits: the system's own folder refuses it all the same.
    const bool root = ::geteuid() == 0;
    const QString out = root ? QStringLiteral("/sys") : Params.HtmlOptions.TargetFloder;
    if (!root) {
        // A package of ours made read-only: the export would replace it, and may not.
        ASSERT_EQ(Run(), QString());
        QFile old(ZipPath());
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        // The old bytes are kept to show that the refused export changed nothing in the file it
        // could not replace.
        const QByteArray bytes = old.readAll();
        old.close();
        ASSERT_TRUE(old.setPermissions(QFileDevice::ReadOwner));
        EXPECT_EQ(Run(), MessageTable[msgExportHtmlFailByByPermission]);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), bytes);
        old.close();
        // The package is made writable again and removed, because the second part wants a folder
        // with nothing to overwrite; otherwise the message about the file could come instead of
        // the one about the folder.
        old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ASSERT_TRUE(QFile::remove(ZipPath()));
        // With read and execute but no write permission the folder can still be listed for the
        // comparison, while no entry can be created in it. It exists already, as the export above
        // made it.
        QFile(out).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    // Hidden entries are included so that a leftover working file with a leading dot would be
    // noticed too.
    const QStringList before = QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // Four runs in all: the locked folder itself and a subfolder that would have to be created in
    // it, each as a zip and as a folder package. The message must be the same for all four.
    for (const QString &target : {out, QDir(out).filePath(QStringLiteral("sub"))})
        for (bool zip : {true, false}) {
            Params.HtmlOptions.TargetFloder = target;
            Params.HtmlOptions.IsCompressZip = zip;
            // Nothing is there to overwrite: the message speaks of the folder.
            EXPECT_EQ(Run(), MessageTable[msgExportHtmlFailByFolderPermission]) << target.toStdString() << zip;
        }
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    // The write permission is given back so that the temporary directory can remove its contents
    // at the end.
    if (!root)
        QFile(out).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(HtmlExport, AFullDiskLeavesNoZip)
{
    Save();
    // Made beforehand, so that whatever the listing at the end finds can only come from the failed
    // export.
    ASSERT_TRUE(QDir().mkpath(Params.HtmlOptions.TargetFloder));
    QString error;
    {
        // The cap lasts only for this block. The message is carried out in a variable and compared
        // afterwards, when the test and its own output can write without a limit again.
        zvtest::FileSizeCap cap(64);
        error = Run();
    }
    EXPECT_EQ(error, MessageTable[msgExportFail]);
    EXPECT_TRUE(QDir(Params.HtmlOptions.TargetFloder)
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
}

// Three runs over the same folder. The second finds its own package with a file gone and must
// still replace it under the same name; the third fails while writing and must leave the second
// one's result in place.
TEST_F(HtmlExport, AFolderPackageReplacesItsOwnOldPackageWholeAndAFailedOneLeavesIt)
{
    Save();
    Params.HtmlOptions.IsCompressZip = false;
    const QString folder = QDir(Params.HtmlOptions.TargetFloder).filePath(QStringLiteral("Proj"));
    ASSERT_EQ(Run(), QString());
    // The later checks look into this folder, so there is no use going on if the package went
    // elsewhere.
    ASSERT_EQ(Result.Target, folder);
    EXPECT_TRUE(Result.KeptTarget.isEmpty());
    // A file of the package it wrote, gone since: the next package writes it again.
    ASSERT_TRUE(QFile::remove(QDir(folder).filePath(QStringLiteral("index.html"))));
    ASSERT_EQ(Run(), QString());
    EXPECT_EQ(Result.Target, folder);
    EXPECT_TRUE(QFileInfo(QDir(folder).filePath(QStringLiteral("index.html"))).isFile());
    EXPECT_TRUE(QFileInfo(QDir(folder).filePath(QStringLiteral("app/Main.xml"))).isFile());

    // Full disk halfway through the extraction: the package of the first run stays whole.
    {
        zvtest::FileSizeCap cap(64);
        EXPECT_EQ(Run(), MessageTable[msgExportFail]);
    }
    EXPECT_TRUE(QFileInfo(QDir(folder).filePath(QStringLiteral("index.html"))).isFile());
    // Exactly one entry may remain, hidden ones included: the old package, with no partly
    // extracted folder beside it.
    EXPECT_EQ(QDir(Params.HtmlOptions.TargetFloder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("Proj")});
}

// Each case puts something where the package would go and then exports. If it is free to be
// replaced, the package takes the place; if not, it is written beside it with "(1)" in the name,
// and the old content must not change.
TEST_F(HtmlExport, WhatIsInThePackagesPlaceAndNotAPackageAsItWroteItIsKept)
{
    Save();
    const QString root = Params.HtmlOptions.TargetFloder;
    // Creates the parent folders as needed and truncates an existing file, so it serves both to
    // add a file to a package and to overwrite one that is there.
    const auto put = [](const QString &APath, const QByteArray &ABytes) {
        QDir().mkpath(QFileInfo(APath).absolutePath());
        QFile f(APath);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << APath.toStdString();
        f.write(ABytes);
    };
    struct TCase {
        const char *Name;
        // The form of the export under test. It also decides which place is watched: Proj.zip when
        // true, the folder Proj when false.
        bool Zip;
        std::function<void()> Make; // what is in the package's place before the export
        bool Replaced;
    };
    const QString folder = QDir(root).filePath(QStringLiteral("Proj"));
    const QString zipFile = QDir(root).filePath(QStringLiteral("Proj.zip"));
    const TCase cases[] = {
        {"the user's folder of that name", false, [&] { put(QDir(folder).filePath(QStringLiteral("notes.txt")), "mine"); },
         false},
        {"an empty folder", false, [&] { QDir().mkpath(folder); }, true},
        {"our package with the user's file added", false,
         [&] {
             // Set here because the case before may have left the other value, and the package
             // made by this run has to be of the form the case is about.
             Params.HtmlOptions.IsCompressZip = false;
             ASSERT_EQ(Run(), QString());
             put(QDir(folder).filePath(QStringLiteral("app/notes.txt")), "mine");
         },
         false},
        {"our package with a file changed", false,
         [&] {
             Params.HtmlOptions.IsCompressZip = false;
             ASSERT_EQ(Run(), QString());
             // The list of files stays the same and only the content of one differs, so the names
             // alone cannot tell this folder from an untouched package.
             put(QDir(folder).filePath(QStringLiteral("index.html")), "edited by hand");
         },
         false},
        {"our package as it wrote it", false,
         [&] {
             Params.HtmlOptions.IsCompressZip = false;
             ASSERT_EQ(Run(), QString());
         },
         true},
        {"the user's zip of that name", true, [&] { put(zipFile, "PK not ours"); }, false},
        {"our zip with an entry added", true,
         [&] {
             Params.HtmlOptions.IsCompressZip = true;
             ASSERT_EQ(Run(), QString());
             TZipFileEx zip;
             // The entry is added through the zip class, so the file remains a readable archive.
             // It differs from the exported one only by having one entry more.
             zip.Open(zipFile, zmReadWrite);
             zip.Add(QByteArray("mine"), QStringLiteral("notes.txt"));
             zip.Close();
         },
         false},
        {"our zip as it wrote it", true,
         [&] {
             Params.HtmlOptions.IsCompressZip = true;
             ASSERT_EQ(Run(), QString());
         },
         true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Starting from an empty root keeps a Proj(1) of the previous case from changing which
        // name is free.
        QDir(root).removeRecursively();
        QDir().mkpath(root);
        c.Make();
        // An ASSERT inside Make only leaves the lambda. This check ends the test itself when the
        // preparation did not work.
        if (HasFailure())
            return;
        const QString place = c.Zip ? zipFile : folder;
        // Describes the watched place as sorted lines of path, "=" and the first 32 bytes in hex,
        // so "mine" shows as 6d696e65. Sorting is needed because the iterator promises no order.
        const auto snapshot = [&] {
            QStringList files;
            QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString f = it.next();
                // The slash keeps the neighbour out: "Proj/" is no prefix of a path in "Proj(1)",
                // whereas "Proj" would be. The second comparison is for the zip, which is a file
                // itself.
                if (f.startsWith(place + QLatin1Char('/')) || f == place)
                    files << f + QLatin1Char('=') + QString::fromLatin1(zvtest::ReadAll(f).toHex().left(64));
            }
            files.sort();
            return files;
        };
        const QStringList before = snapshot();
        // Make may have run an export of its own, so the form is set again for the run that
        // counts.
        Params.HtmlOptions.IsCompressZip = c.Zip;
        ASSERT_EQ(Run(), QString());
        if (c.Replaced) {
            EXPECT_EQ(Result.Target, place);
            EXPECT_TRUE(Result.KeptTarget.isEmpty());
        } else {
            EXPECT_EQ(Result.KeptTarget, place);
            EXPECT_EQ(Result.Target, QDir(root).filePath(c.Zip ? QStringLiteral("Proj(1).zip") : QStringLiteral("Proj(1)")));
            EXPECT_EQ(snapshot(), before) << "what was there stays as it was";
            // Exporting again replaces the package written beside, not the kept one.
            ASSERT_EQ(Run(), QString());
            // The name must still be the one with "(1)". The package beside counts as the export's
            // own and is replaced, so repeated exports do not pile up numbered copies.
            EXPECT_EQ(Result.Target, QDir(root).filePath(c.Zip ? QStringLiteral("Proj(1).zip") : QStringLiteral("Proj(1)")));
            EXPECT_EQ(snapshot(), before);
        }
    }
}

TEST_F(HtmlExport, ProjectNamesBecomeSafeFileNames)
{
    Save();
    // Taken as a path, this title would climb out of the target folder and then go down into x.
    // The package has to end up as a file directly in the target folder.
    Doc->ProjectParam().Title = QStringLiteral("../x/y");
    ASSERT_EQ(Run(), QString());
    EXPECT_EQ(QFileInfo(Result.Target).absolutePath(), QFileInfo(Params.HtmlOptions.TargetFloder).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(Result.Target).isFile());
}

// EmbeddableDocument must return XML that an HTML parser cannot leave early and that an XML parser
// reads as the same content. Input for which it has no such form is refused as a whole: an empty
// result and false.
TEST(HtmlEmbedding, CdataIsSplitCommentsDroppedAndWhatCannotBeMadeSafeRefused)
{
    struct Case {
        QByteArray in;
        QByteArray out; // empty: refused
    };
    // Inside CDATA the section is closed after a "<" and a new one opened, so "</script>" becomes
    // "<" and "/script>" in two sections and an XML parser still joins the text. A comment within
    // the root becomes an empty section rather than nothing: in "&amp<!---->;" plain removal would
    // join the two sides into an entity that was not there. Comments outside the root are dropped,
    // since CDATA is not allowed there.
    const Case cases[] = {
        {"<a>x</a>", "<a>x</a>"},
        {"<a><![CDATA[</script><script>alert(1)</script>]]></a>",
         "<a><![CDATA[<]]><![CDATA[/script><script>alert(1)<]]><![CDATA[/script>]]></a>"},
        {"<a><![CDATA[</SCRIPT x <!-- y]]></a>", "<a><![CDATA[<]]><![CDATA[/SCRIPT x <]]><![CDATA[!-- y]]></a>"},
        {"<a><!-- c </script> -->b<!---->c</a>", "<a><![CDATA[]]>b<![CDATA[]]>c</a>"},
        {"<!-- top --><a>&amp<!---->;</a><!-- end -->", "<a>&amp<![CDATA[]]>;</a>"},
        {"<a t='<!--'>x</a>", ""},             // inside a tag: left alone, so refused
        {"<?pi </script ?><a/>", ""},           // inside a processing instruction
        {"<a></script></a>", ""},               // an element of that name
        {"<a><!-- never ends", ""},
        {"<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>", "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>"},
        {"<a>1 < 2 <![CDATA[ ]]> > 0</a>", "<a>1 < 2 <![CDATA[ ]]> > 0</a>"},
    };
    for (const Case &c : cases) {
        bool ok = false;
        // A refusal has to show in both ways, so the bytes and the flag are compared separately.
        const QByteArray got = EmbeddableDocument(c.in, &ok);
        EXPECT_EQ(got, c.out) << c.in.constData();
        EXPECT_EQ(ok, !c.out.isEmpty()) << c.in.constData();
    }
    // The ID stands in a single quoted attribute, hence the escaped quote and "<". The document
    // itself is passed on as it is, so it must have gone through EmbeddableDocument before.
    EXPECT_EQ(HtmlScriptElement(QStringLiteral("a'<b"), "<x/>"),
              QByteArray("<script id='a&#39;&lt;b' type='application/xml'><x/></script>"));
}

TEST_F(HtmlExport, APageWhoseMasterInstancesWouldCopyPastTheLimitIsLeftOutAndNamed)
{
    // A master of a thousand components: three instances are copied whole, three hundred
    // would copy past the one limit a build of a page has.
    TZorvMasterPage *m = Doc->AddMaster(QStringLiteral("Header"));
    QByteArray master = "<master><controls><control controlID=\"m\" controlTypeID=\"Master\"><controlProperties>"
                        "<groupChildrenDescriptors>";
    for (int i = 0; i < 1000; ++i)
        master += "<control controlID=\"c" + QByteArray::number(i) + "\" controlTypeID=\"Label\"/>";
    // Replaces the whole content of the new master by one holding 1000 labels, c0 to c999.
    m->AbstractPageDocument()->LoadFromBytes(master + "</groupChildrenDescriptors></controlProperties></control></controls></master>");
    // The text just loaded names no ID, so the master's own is put on the document again; the
    // instances below refer to it by that ID.
    m->AbstractPageDocument()->SetID(m->ID());
    // Builds a page of nothing but instances i0, i1 and so on, each naming the same master. The
    // text grows by one short element per instance, while the page as read grows by a thousand.
    auto instances = [&](int AHowMany) {
        QByteArray page = "<zizaze platform=\"MtMobile\"><controls>";
        for (int i = 0; i < AHowMany; ++i)
            page += "<control controlID=\"i" + QByteArray::number(i) + "\" controlTypeID=\"Master\" masterID=\"" +
                    m->ID().toUtf8() + "\"/>";
        return page + "</controls></zizaze>";
    };
    pugi::xml_document few;
    const QByteArray read = PageAsRead(Doc, instances(3));
    ASSERT_TRUE(few.load_buffer(read.constData(), size_t(read.size())));
    // 3 instances of 1000 labels give 3000. This shows that the master really expands, so the
    // refusal of 300 instances below comes from the amount and not from a master that cannot be
    // resolved.
    EXPECT_EQ(few.select_nodes("//control[@controlTypeID='Label']").size(), size_t(3000));

    Save();
    const QString a = QStringLiteral("ZBX/") + A->ID() + QStringLiteral(".zbx");
    // Goes straight into the saved file, where the export reads it. With 300 instances the page
    // would need 300000 copied labels.
    PatchProject(a, instances(300));
    ASSERT_EQ(Run(), QString());
    // Left out documents are reported by their entry name in the project, not by page ID or title.
    EXPECT_EQ(Result.LeftOutDocuments, QStringList{a});
    TZipFileEx out;
    out.Open(ZipPath(), zmRead);
    const QByteArray index = Entry(out, QStringLiteral("index.html"));
    EXPECT_FALSE(index.contains(("<script id='" + A->ID()).toUtf8()));
    EXPECT_TRUE(index.contains(("<script id='" + B->ID()).toUtf8())) << "the other pages are kept";
}

// Page a gets content that can be embedded after rewriting, page b content that cannot. The export
// still succeeds, and only b is named as left out.
TEST_F(HtmlExport, ADocumentThatCannotBeEmbeddedIsLeftOutAndNamed)
{
    Save();
    const QString a = QStringLiteral("ZBX/") + A->ID() + QStringLiteral(".zbx");
    const QString b = QStringLiteral("ZBX/") + B->ID() + QStringLiteral(".zbx");
    TZipFileEx read;
    read.Open(PM->FileName(), zmRead);
    QByteArray docA = Entry(read, a);
    // Closed before PatchProject opens the same file for writing.
    read.Close();
    // A title with a closing script tag, stored in CDATA; and a damaged page.
    const qsizetype close = docA.lastIndexOf("</");
    // The last closing tag is that of the root, so the insertion makes x its last child. Zero or
    // less would mean that no closing tag was found.
    ASSERT_GT(close, 0);
    docA.insert(close, "<x><![CDATA[</script><script>alert(1)</script>]]></x>");
    PatchProject(a, docA);
    // A processing instruction cannot be split the way CDATA can, so this page is refused.
    PatchProject(b, "<page><?x </script ?></page>");
    ASSERT_EQ(Run(), QString());
    EXPECT_EQ(Result.LeftOutDocuments, QStringList{b});
    TZipFileEx out;
    out.Open(ZipPath(), zmRead);
    const QByteArray index = Entry(out, QStringLiteral("index.html"));
    EXPECT_FALSE(index.contains(("<script id='" + B->ID()).toUtf8()));
    const qsizetype start = index.indexOf(("<script id='" + A->ID() + "' type='application/xml'>").toUtf8());
    ASSERT_GE(start, 0);
    const qsizetype body = index.indexOf('>', start) + 1;
    // The slice ends at the first closing script tag, just as a browser would end it. Had the
    // embedding left one inside the document, the slice would be cut short and fail to load as XML
    // below.
    const QByteArray embedded = index.mid(body, index.indexOf("</script>", body) - body);
    pugi::xml_document original, again;
    ASSERT_TRUE(original.load_buffer(docA.constData(), docA.size()));
    ASSERT_TRUE(again.load_buffer(embedded.constData(), embedded.size()));
    // The same elements, and the split CDATA reads as the one text it was.
    QString text;
    // The text comes back in pieces, one node for each CDATA section, and only their values joined
    // in order give the stored text.
    for (pugi::xml_node n : again.first_child().child("x").children())
        text += QString::fromUtf8(n.value());
    EXPECT_EQ(text, QStringLiteral("</script><script>alert(1)</script>"));
    // The root must have as many children as before, so the rewriting neither added nor lost an
    // element at that level.
    EXPECT_EQ(std::distance(again.first_child().children().begin(), again.first_child().children().end()),
              std::distance(original.first_child().children().begin(), original.first_child().children().end()));
    // The bytes under "app/" are the stored ones.
    EXPECT_EQ(Entry(out, QStringLiteral("app/ZBX/") + B->ID() + QStringLiteral(".xml")),
              QByteArray("<page><?x </script ?></page>"));
}

TEST_F(HtmlExport, TheStartScriptNamesTheFirstPageOfTheTreeThatThePackageHolds)
{
    // The player shows that page's pictures before it has read any document.
    Save();
    ASSERT_EQ(Run(), QString());
    {
        // The block closes the zip before the next export replaces it.
        TZipFileEx out;
        out.Open(ZipPath(), zmRead);
        EXPECT_EQ(Entry(out, QStringLiteral("render/start.js")),
                  "window.zvStart = \"" + A->ID().toUtf8() + "\";\n");
    }
    // Page a's document cannot be embedded: the player opens on b.
    PatchProject(QStringLiteral("ZBX/") + A->ID() + QStringLiteral(".zbx"), "<page><?x </script ?></page>");
    // Page a is still first in the project's tree, but the package has no document for it, so the
    // start page must move on to the next one that was embedded.
    ASSERT_EQ(Run(), QString());
    {
        TZipFileEx out;
        out.Open(ZipPath(), zmRead);
        EXPECT_EQ(Entry(out, QStringLiteral("render/start.js")),
                  "window.zvStart = \"" + B->ID().toUtf8() + "\";\n");
    }
    EXPECT_EQ(StartRenderScript(QString()), "window.zvStart = null;\n");
    // The "<" is written as an escape within the string, so an ID cannot close the script element,
    // and the value stays the same to the script. Without an ID the name is null, and a second
    // argument is appended after the first line.
    EXPECT_EQ(StartRenderScript(QStringLiteral("</script>")), "window.zvStart = \"\\u003c/script>\";\n");
    EXPECT_EQ(StartRenderScript(QStringLiteral("p"), "x = 1;\n"), "window.zvStart = \"p\";\nx = 1;\n");
}

// A recursive walk of the tree would need one stack frame for each of the 100000 levels. The
// export has to find the first page without that, and in the order of the document.
TEST_F(HtmlExport, AnIndexNestedDeeperThanAnyStackStillGivesTheFirstPage)
{
    // The index is read as stored, and nothing bounds how deep its folders nest.
    Save();
    QByteArray index;
    {
        TZipFileEx zip;
        zip.Open(PM->FileName(), zmRead);
        index = Entry(zip, QStringLiteral("Main.zvk"));
    }
    const qsizetype from = index.indexOf("<pages>");
    // The 8 is the length of "</pages>", so the range covers both tags. If the closing tag were
    // not found, this would be 7, and one of the checks below would stop the test.
    const qsizetype to = index.indexOf("</pages>") + 8;
    ASSERT_GT(from, 0);
    ASSERT_GT(to, from);
    const int depth = 100000;
    // The folders are pages by element name and carry an ID too, but they are marked as folders
    // and must not be taken for the start page.
    const QByteArray folders = QByteArray("<page name=\"f\" ID=\"F\" isfolder=\"True\">").repeated(depth);
    const QByteArray ends = QByteArray("</page>").repeated(depth);
    const QByteArray a = "<page name=\"a\" ID=\"" + A->ID().toUtf8() + "\"/>";
    const QByteArray b = "<page name=\"b\" ID=\"" + B->ID().toUtf8() + "\"/>";
    // In the first case b sits in the innermost folder and comes before a, so b is first. In the
    // second the folders are empty and a follows them, so a is first. A walk that stops at some
    // depth fails the first case.
    const struct
    {
        const char *Name;
        QByteArray Pages;
        QString First;
    } cases[] = {
        {"at the bottom", folders + b + ends + a, B->ID()},
        {"after it", folders + ends + a + b, A->ID()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // A copy, because replace changes the array in place, and the two offsets are only right
        // for the index as it was read.
        QByteArray patched = index;
        PatchProject(QStringLiteral("Main.zvk"), patched.replace(from, to - from, "<pages>" + c.Pages + "</pages>"));
        ASSERT_EQ(Run(), QString());
        TZipFileEx out;
        out.Open(ZipPath(), zmRead);
        EXPECT_EQ(Entry(out, QStringLiteral("render/start.js")), "window.zvStart = \"" + c.First.toUtf8() + "\";\n");
    }
}

namespace {

// Opaque colours in the layout 0xAARRGGBB, the form QImage::pixel returns, so they compare
// directly with painted pixels.
constexpr quint32 Red = 0xFFFF0000, Green = 0xFF00FF00, Blue = 0xFF0000FF, White = 0xFFFFFFFF;

// Returns an empty object when the ID is not there. Its fields then read as empty text or zero, so
// a test that needs the entry should check for that.
QJsonObject ByID(const QJsonArray &AEntries, const QString &AID)
{
    for (const QJsonValue &v : AEntries)
        if (v.toObject().value("id").toString() == AID)
            return v.toObject();
    return QJsonObject();
}

// A picture that is absent or no PNG gives a null image, which the callers test for. The
// conversion to plain ARGB makes pixels comparable whatever format the PNG was stored in.
QImage Picture(TZipFileEx &AZip, const QString &AName)
{
    QImage img;
    img.loadFromData(Entry(AZip, AName), "PNG");
    return img.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Page a: a red link source L, a group G (a command target) holding a green link source C, a
// blue shape X nobody moves, and a shape P whose click shows G.
TEST_F(HtmlExport, EveryPageGetsItsPictureWithoutTheEntriesAndTheEntriesTheirOwn)
{
    A->PageDocument()->SetPageSize(QSize(40, 30));
    A->PageDocument()->SetBackgroundColor(White);
    pugi::xml_node controls = A->PageDocument()->ControlsData();
    // The page starts empty, so the list of entries can be compared with exactly the shapes added
    // here.
    XmlClearNode(controls);
    // C is placed relative to its group: G stands at (12, 2) and C at (4, 4) in it, so on the page
    // C is at (16, 6), which is what its entry must say.
    pagexml::AppendControls(controls, exporttest::Shape("L", 0, 1, 1, 6, 6, Red)
                                          + pagexml::SizedControl(QStringLiteral("G"), QStringLiteral("__group__"), 1,
                                                                  12, 2, 20, 20,
                                                                  exporttest::Shape("C", 0, 4, 4, 8, 8, Green))
                                          + exporttest::Shape("X", 2, 1, 20, 6, 6, Blue)
                                          + exporttest::Shape("P", 3, 30, 24, 4, 4, Blue));
    Worker = std::make_unique<TZorvPageWorker>(Doc->ProjectParam().Params);
    Worker->resize(400, 300);
    Worker->SetDocument(Doc);
    ASSERT_TRUE(Worker->LoadPage(A, false, false));
    auto com = [this](const char *AID) { return Worker->RootGroup()->GetComByID(QString::fromLatin1(AID), true); };
    for (const char *id : {"L", "C"}) {
        TZorvLink *link = com(id)->Links().Add();
        link->SetTargetPageID(B->ID());
        link->Area().Coords = QRectF(0, 0, 6, 6);
    }
    // This makes two entries at once: P because it can be clicked, and G because a command aims at
    // it. X has neither a link nor a command and stays part of the page's picture.
    com("P")->InteractiveEntries().Items(0)->CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("G"), true);
    // Links and targets were added to the worker's components. They have to be written back to the
    // page document first, because Save stores the document.
    Worker->SavePageComsData(true);
    Save();
    Cache = std::make_unique<TZorvCacheManager>(Dir.filePath(QStringLiteral("cache")));
    Params.PageWorker = Worker.get();
    Params.Cache = Cache.get();
    Params.PictureScale = 2;
    ASSERT_EQ(Run(), QString());
    EXPECT_EQ(Cache->CacheAdapter(), nullptr); // lent for the export only

    TZipFileEx out;
    out.Open(ZipPath(), zmRead);
    const QString base = QStringLiteral("render/") + A->ID();
    const QJsonObject json = QJsonDocument::fromJson(Entry(out, base + ".json")).object();
    EXPECT_EQ(json.value("version").toInt(), 1);
    EXPECT_EQ(json.value("page").toString(), A->ID());
    EXPECT_EQ(json.value("width").toDouble(), 40);
    EXPECT_EQ(json.value("height").toDouble(), 30);
    EXPECT_EQ(json.value("scale").toInt(), 2);
    EXPECT_EQ(json.value("picture").toString(), base + ".png");
    const QJsonArray entries = json.value("entries").toArray();
    QStringList ids;
    for (const QJsonValue &v : entries)
        ids << v.toObject().value("id").toString();
    ids.sort();
    // Sorted first, so this compares which entries exist and not their order, which the z values
    // below cover.
    EXPECT_EQ(ids, (QStringList{"C", "G", "L", "P"}));

    const QJsonObject c = ByID(entries, "C"), g = ByID(entries, "G"), l = ByID(entries, "L");
    EXPECT_EQ(c.value("parent").toString(), "G");
    EXPECT_EQ(l.value("parent").toString(), "");
    // Bounds in page units relative to the page, whatever margin the picture has.
    EXPECT_EQ(QRectF(c["x"].toDouble(), c["y"].toDouble(), c["w"].toDouble(), c["h"].toDouble()), QRectF(16, 6, 8, 8));
    EXPECT_EQ(QRectF(l["x"].toDouble(), l["y"].toDouble(), l["w"].toDouble(), l["h"].toDouble()), QRectF(1, 1, 6, 6));
    // In the source C has order 0 in its group, yet its z is above that of G. The value therefore
    // counts over the whole page: L, then G, then C within it.
    EXPECT_LT(g["z"].toInt(), c["z"].toInt());
    EXPECT_LT(l["z"].toInt(), g["z"].toInt());
    EXPECT_TRUE(c["visible"].toBool());
    EXPECT_EQ(c["picture"].toString(), base + "/C.png");

    // The page's picture has X but not L or C; each entry's picture has its own colour, G's not C's.
    const QImage page = Picture(out, base + ".png");
    ASSERT_FALSE(page.isNull());
    const QPointF origin(json["offset"].toObject()["x"].toDouble(), json["offset"].toObject()["y"].toDouble());
    // Turns page units into pixels: the offset of the page in the picture plus two pixels per
    // unit. The centre of X at (4, 23) is thus looked up 8 pixels right and 46 down from that
    // offset.
    auto at = [&](double AX, double AY) { return page.pixel(QPoint(int(origin.x() + AX * 2), int(origin.y() + AY * 2))); };
    EXPECT_EQ(at(4, 23), Blue);
    EXPECT_NE(at(4, 4), Red);
    EXPECT_NE(at(20, 10), Green);
    const QImage lPicture = Picture(out, l["picture"].toString());
    ASSERT_FALSE(lPicture.isNull());
    // The middle is used because it lies in the shape whatever margin the picture has around it.
    EXPECT_EQ(lPicture.pixel(lPicture.width() / 2, lPicture.height() / 2), Red);
    EXPECT_EQ(Picture(out, c["picture"].toString()).pixel(8, 8), Green);
    const QImage gPicture = Picture(out, g["picture"].toString());
    if (!gPicture.isNull()) {
        // C covers 4 to 12 units in G, that is pixels 8 to 24 at scale 2, so this point would be
        // green if the group had been painted with its child. A group without a picture is
        // accepted too.
        EXPECT_NE(gPicture.pixel(20, 20), Green);
    }
    // The script form the player loads from file:// carries the same description.
    const QByteArray script = Entry(out, base + ".js");
    const QByteArray head = "(window.zvRender = window.zvRender || {})[\"" + A->ID().toUtf8() + "\"] = ";
    ASSERT_TRUE(script.startsWith(head)) << script.left(120).toStdString();
    ASSERT_TRUE(script.endsWith(";\n"));
    // Without the assignment in front and the semicolon and line break at the end, the rest must
    // be plain JSON equal to the file beside it.
    EXPECT_EQ(QJsonDocument::fromJson(script.mid(head.size()).chopped(2)).object(), json);
    // Page b has no components: a picture and no entries.
    const QJsonObject jb = QJsonDocument::fromJson(Entry(out, QStringLiteral("render/") + B->ID() + ".json")).object();
    EXPECT_TRUE(jb.value("entries").toArray().isEmpty());
    EXPECT_GE(out.IndexOf(QStringLiteral("render/") + B->ID() + ".png"), 0);
}

// The JSON is placed in scripts, where some of its characters would have a meaning of their own.
// They must be escaped so that none of the sequences remains, while parsing gives back the same
// value.
TEST(HtmlRenderScript, JsonTextCannotEndItsScriptAndMeansTheSame)
{
    const QString id = QStringLiteral("p</script>");
    // A closing script tag, an HTML comment opener, the two Unicode line separators that older
    // JavaScript does not allow within a string, and ordinary text with other letters and a tag.
    const QString tricky[] = {QStringLiteral("</script><script>alert(1)</script>"), QStringLiteral("<!-- x -->"),
                              QStringLiteral("a\u2028b\u2029c"), QStringLiteral("plain \u4e2d\u6587 <b>")};
    for (const QString &text : tricky) {
        const QJsonObject json{{QStringLiteral("id"), text}};
        const QByteArray raw = QJsonDocument(json).toJson(QJsonDocument::Compact);
        for (const QByteArray &script : {PageRenderScript(id, raw), ShellRenderScript(raw)}) {
            EXPECT_FALSE(script.toLower().contains("</")) << script.toStdString();
            EXPECT_FALSE(script.contains("<!--")) << script.toStdString();
            // These are the UTF-8 bytes of U+2028 and U+2029; they may only appear as escapes.
            EXPECT_FALSE(script.contains("\xE2\x80\xA8") || script.contains("\xE2\x80\xA9")) << script.toStdString();
        }
        EXPECT_EQ(QJsonDocument::fromJson(ScriptSafeJson(raw)).object(), json) << text.toStdString();
    }
    const QByteArray page = PageRenderScript(id, "{}");
    // Only the "<" of the ID is escaped; the ">" can stay, as it ends nothing without it.
    EXPECT_EQ(page, "(window.zvRender = window.zvRender || {})[\"p\\u003c/script>\"] = {};\n");
}

TEST_F(HtmlExport, AShellNamedInTheSettingsIsPaintedWithWhereThePageShowsAndTheEditorKeepsItsOwn)
{
    Save();
    Worker = std::make_unique<TZorvPageWorker>(Doc->ProjectParam().Params);
    Worker->resize(400, 300);
    Worker->SetDocument(Doc);
    // The shell is attached before the page is loaded. As a local of the test it is gone before
    // TearDown destroys the worker it refers to.
    TZorvPageShell shell(Worker.get());
    ASSERT_TRUE(Worker->LoadPage(A, false, false));
    auto *frame = dynamic_cast<TZorvShellFrame *>(Worker->ShellFrame());
    ASSERT_NE(frame, nullptr);
    // The export uses the same worker as the editor and sets a device of its own on it. These
    // three values are compared after all the runs to show that the editor's settings came back.
    const TShellOS os = frame->ShellOS();
    const TShellDrawMode mode = frame->ShellDrawModel();
    const QSizeF content = frame->ContentSize();
    Cache = std::make_unique<TZorvCacheManager>(Dir.filePath(QStringLiteral("cache")));
    Params.PageWorker = Worker.get();
    Params.Cache = Cache.get();
    // Every name the export dialog offers a phone or a tablet; one naming no device, and none.
    for (const QString &name : {QStringLiteral("iPhone"), QStringLiteral("Android"), QStringLiteral("iPad"),
                                QStringLiteral("Tablet"), QStringLiteral("web"), QString()}) {
        Params.HtmlOptions.RunCfg.ShellOS = name;
        ASSERT_EQ(Run(), QString());
        // Opened anew in each round and closed at its end, since the next export replaces this
        // same zip.
        TZipFileEx out;
        out.Open(ZipPath(), zmRead);
        if (name.isEmpty() || name == QLatin1String("web")) {
            EXPECT_LT(out.IndexOf(QStringLiteral("render/shell.json")), 0);
            // The player asks for the shell whenever the settings name one: it learns there is none.
            EXPECT_EQ(Entry(out, QStringLiteral("render/shell.js")), "window.zvShell = null;\n");
            continue;
        }
        const QJsonObject json = QJsonDocument::fromJson(Entry(out, QStringLiteral("render/shell.json"))).object();
        EXPECT_EQ(json["picture"].toString(), "render/shell.png") << name.toStdString();
        const QByteArray script = Entry(out, QStringLiteral("render/shell.js"));
        ASSERT_TRUE(script.startsWith("window.zvShell = ")) << name.toStdString();
        // The 17 skips "window.zvShell = ", and the last two characters are the semicolon and the
        // line break.
        EXPECT_EQ(QJsonDocument::fromJson(script.mid(17).chopped(2)).object(), json);
        const QJsonObject s = json["screen"].toObject();
        const QImage picture = Picture(out, QStringLiteral("render/shell.png"));
        ASSERT_FALSE(picture.isNull()) << name.toStdString();
        // The page's default size at the picture scale, inside the picture.
        EXPECT_NEAR(s["w"].toDouble(), 40 * 2, 1) << name.toStdString();
        EXPECT_NEAR(s["h"].toDouble(), 30 * 2, 1) << name.toStdString();
        // The screen area is given in pixels of the shell picture. It must start right of the
        // picture's edge and end within it, so that the page can be laid over the frame.
        EXPECT_GT(s["x"].toDouble(), 0);
        EXPECT_LE(s["x"].toDouble() + s["w"].toDouble(), picture.width());
        EXPECT_LE(s["y"].toDouble() + s["h"].toDouble(), picture.height());
    }
    EXPECT_EQ(frame->ShellOS(), os);
    EXPECT_EQ(frame->ShellDrawModel(), mode);
    EXPECT_EQ(frame->ContentSize(), content);
    EXPECT_FALSE(frame->IsPreview());
}

namespace {

/** The frame as the editor paints it, once its deferred picture step has run. */
QImage PaintedFrame(TZorvShellFrame &AFrame)
{
    // Painting before the pending step is done could give an older or unfinished look, and two
    // such images could not be compared.
    EXPECT_TRUE(zvtest::WaitFor([&AFrame] { return !AFrame.IsChangePending(); })) << "the picture step never ran";
    QImage img(AFrame.Size().toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels. Where the frame paints nothing, two images would
    // otherwise differ by chance.
    img.fill(Qt::transparent);
    QPainter p(&img);
    AFrame.PaintShell(&p, 1.0);
    return img;
}

} // namespace

TEST_F(HtmlExport, TheEditorsFrameLooksAsBeforeAfterEveryShotOfTheExports)
{
    Save();
    Worker = std::make_unique<TZorvPageWorker>(Doc->ProjectParam().Params);
    Worker->resize(400, 300);
    Worker->SetDocument(Doc);
    TZorvPageShell shell(Worker.get());
    ASSERT_TRUE(Worker->LoadPage(A, false, false));
    auto *frame = dynamic_cast<TZorvShellFrame *>(Worker->ShellFrame());
    ASSERT_NE(frame, nullptr);
    const QImage before = PaintedFrame(*frame);
    ASSERT_FALSE(before.isNull());
    // Compared on its own as well, so a changed padding is named directly and not only as a
    // difference between two images.
    const TShellPadding padding = frame->FramePadding();
    Cache = std::make_unique<TZorvCacheManager>(Dir.filePath(QStringLiteral("cache")));
    Params.PageWorker = Worker.get();
    Params.Cache = Cache.get();
    // Takes a picture of the page with a device frame through the same worker, as the picture
    // export does, so that the effect of that path on the editor's frame is covered too.
    const auto shot = [this](TShellOS AOS, TShellDrawMode AMode) {
        TExportOptions o;
        o.IsIncludeDeviceShell = true;
        o.ShellOS = AOS;
        o.ShellDrawMode = AMode;
        return TExportBitmapUtil::SnapBitmapWithImg(*Worker, o);
    };
    // The cases run one after another on the same frame without a reset between them, so state
    // left behind by one shows up in it or in a later one. The last repeats an HTML export after
    // the pictures.
    const struct {
        const char *Name;
        std::function<void()> Run;
    } cases[] = {
        {"HTML with the iPhone frame", [&] { Params.HtmlOptions.RunCfg.ShellOS = QStringLiteral("iPhone"); ASSERT_EQ(Run(), QString()); }},
        {"HTML with the Android frame", [&] { Params.HtmlOptions.RunCfg.ShellOS = QStringLiteral("Android"); ASSERT_EQ(Run(), QString()); }},
        {"HTML without a frame", [&] { Params.HtmlOptions.RunCfg.ShellOS.clear(); ASSERT_EQ(Run(), QString()); }},
        {"picture with the iPhone frame", [&] { EXPECT_FALSE(shot(SoIOS, SmNormal).isNull()); }},
        {"picture with the wireframe", [&] { EXPECT_FALSE(shot(SoAndroid, SmWireframe).isNull()); }},
        {"HTML after a picture", [&] { Params.HtmlOptions.RunCfg.ShellOS = QStringLiteral("iPhone"); ASSERT_EQ(Run(), QString()); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        c.Run();
        EXPECT_FALSE(frame->IsPreview());
        EXPECT_EQ(frame->FramePadding(), padding);
        const QImage after = PaintedFrame(*frame);
        EXPECT_EQ(after, before);
        // Keeps the image for looking at; the name of the case goes into the file name with
        // hyphens for spaces, as in html-export-frame-after-HTML-without-a-frame.png.
        zvtest::SaveShot(after, QStringLiteral("html-export-frame-after-%1.png").arg(QString::fromLatin1(c.Name).replace(u' ', u'-')));
    }
}

TEST_F(HtmlExport, ThePanelsOfAStackedPanelAreEntriesOnlyTheCurrentOneVisible)
{
    pugi::xml_node controls = A->PageDocument()->ControlsData();
    XmlClearNode(controls);
    pagexml::AppendControls(controls, QStringLiteral(R"(<control controlID="s" controlTypeID="StackPanel" zOrder="0" )"
                                                     R"(x="2" y="2" w="30" h="20"/>)"));
    Worker = std::make_unique<TZorvPageWorker>(Doc->ProjectParam().Params);
    Worker->resize(400, 300);
    Worker->SetDocument(Doc);
    ASSERT_TRUE(Worker->LoadPage(A, false, false));
    auto *stack = qobject_cast<TZorvStackPanel *>(Worker->RootGroup()->GetComByID(QStringLiteral("s"), true));
    ASSERT_NE(stack, nullptr);
    // The stored control names no panels, so they are added until there are at least two; with a
    // single one the check for exactly one visible panel would say little.
    while (stack->ItemCount() < 2)
        stack->AppendItem();
    QStringList panels;
    for (TZorvComponent *p : stack->GetPanelItems())
        panels << p->ID();
    // The added panels exist only in the worker until they are written to the page document, and
    // Save stores that document.
    Worker->SavePageComsData(true);
    Save();
    Cache = std::make_unique<TZorvCacheManager>(Dir.filePath(QStringLiteral("cache")));
    Params.PageWorker = Worker.get();
    Params.Cache = Cache.get();
    ASSERT_EQ(Run(), QString());
    TZipFileEx out;
    out.Open(ZipPath(), zmRead);
    const QJsonArray entries =
        QJsonDocument::fromJson(Entry(out, QStringLiteral("render/") + A->ID() + ".json")).object()["entries"].toArray();
    int visible = 0;
    for (const QString &id : panels) {
        const QJsonObject e = ByID(entries, id);
        ASSERT_FALSE(e.isEmpty()) << id.toStdString();
        visible += e["visible"].toBool() ? 1 : 0;
        // Panels that are not shown need their picture too, since the player can switch to them
        // without painting anything itself.
        EXPECT_FALSE(Picture(out, e["picture"].toString()).isNull()) << id.toStdString();
    }
    EXPECT_EQ(visible, 1);
}

TEST_F(HtmlExport, OnlyTheSelectedPagesGoIntoThePackageWhenAsked)
{
    Save();
    Selecting.Selection = {B};
    Params.HtmlOptions.IsOnlyExportSelected = true;
    ASSERT_EQ(Run(), QString());
    TZipFileEx out;
    out.Open(ZipPath(), zmRead);
    // The fragment gives its pages IDs of their own: one page, b, and the index.
    const QByteArray index = Entry(out, QStringLiteral("index.html"));
    // One element for the copy of b and one for the project index.
    EXPECT_EQ(index.count("<script id='"), 2);
    EXPECT_TRUE(index.contains("<script id='main'"));
    EXPECT_FALSE(index.contains(("<script id='" + A->ID() + "'").toUtf8()));
    QStringList pages;
    for (const QString &name : out.FileNames())
        if (name.startsWith(QLatin1String("app/ZBX/")))
            pages << name;
    ASSERT_EQ(pages.size(), 1);
    // The titles are looked for with their quotes, as attribute values, because a short title such
    // as b would otherwise be found in almost any text.
    EXPECT_TRUE(Entry(out, QStringLiteral("app/Main.xml")).contains(("\"" + B->Title() + "\"").toUtf8()));
    EXPECT_FALSE(Entry(out, QStringLiteral("app/Main.xml")).contains(("\"" + A->Title() + "\"").toUtf8()));
    // The fragment was written to a temporary folder, not beside the project.
    EXPECT_EQ(QDir(Dir.path()).entryList(QStringList{QStringLiteral("*.zx")}, QDir::Files), QStringList());
}

TEST_F(HtmlExport, TheSelectedPagesGetTheirPicturesUnderTheIDsOfTheirCopies)
{
    // a and b link to each other; a selection of both keeps the links, now aimed at the copies.
    TZorvPage *C = Doc->AddPage(Doc->MainModule(), QStringLiteral("c"));
    // Three pages with different backgrounds. The colour found in a picture later tells which page
    // it was painted from; c is not selected, so blue would mean the wrong page.
    const QList<std::pair<TZorvPage *, quint32>> pages{{A, Red}, {B, Green}, {C, Blue}};
    for (auto [page, colour] : pages) {
        page->PageDocument()->SetPageSize(QSize(40, 30));
        page->PageDocument()->SetBackgroundColor(colour);
        pugi::xml_node controls = page->PageDocument()->ControlsData();
        XmlClearNode(controls);
        pagexml::AppendControls(controls, exporttest::Shape(QStringLiteral("L"), 0, 2, 2, 10, 10, White));
    }
    Worker = std::make_unique<TZorvPageWorker>(Doc->ProjectParam().Params);
    Worker->resize(400, 300);
    Worker->SetDocument(Doc);
    for (auto [from, to] : {std::pair{A, B}, std::pair{B, A}}) {
        ASSERT_TRUE(Worker->LoadPage(from, false, false));
        TZorvLink *link = Worker->RootGroup()->GetComByID(QStringLiteral("L"), true)->Links().Add();
        link->SetTargetPageID(to->ID());
        link->Area().Coords = QRectF(0, 0, 10, 10);
        // Written back within the loop, because the worker holds one page at a time and the next
        // LoadPage replaces its components.
        Worker->SavePageComsData(true);
    }
    Save();
    Cache = std::make_unique<TZorvCacheManager>(Dir.filePath(QStringLiteral("cache")));
    Params.PageWorker = Worker.get();
    Params.Cache = Cache.get();
    // At this scale a page unit is one pixel, so the lookup below needs only the offset.
    Params.PictureScale = 1;
    Selecting.Selection = {A, B};
    Params.HtmlOptions.IsOnlyExportSelected = true;
    ASSERT_EQ(Run(), QString());

    TZipFileEx out;
    out.Open(ZipPath(), zmRead);
    const QByteArray index = Entry(out, QStringLiteral("index.html"));
    QStringList ids;
    for (const QRegularExpressionMatch &m :
         QRegularExpression(QStringLiteral("<script id='([^']+)'")).globalMatch(QString::fromUtf8(index)))
        if (m.captured(1) != QLatin1String("main"))
            ids << m.captured(1);
    ASSERT_EQ(ids.size(), 2);
    QHash<QString, quint32> colourOf;
    QString copyOfA;
    for (const QString &id : ids) {
        // The copies must have new IDs. If one equalled the ID of an original, the checks further
        // down could not tell a copy's picture from the original's.
        EXPECT_FALSE(id == A->ID() || id == B->ID() || id == C->ID());
        const QJsonObject json = QJsonDocument::fromJson(Entry(out, "render/" + id + ".json")).object();
        ASSERT_EQ(json["page"].toString(), id);
        ASSERT_EQ(json["entries"].toArray().size(), 1) << id.toStdString();
        EXPECT_FALSE(Picture(out, json["entries"].toArray()[0].toObject()["picture"].toString()).isNull());
        EXPECT_GE(out.IndexOf("render/" + id + ".js"), 0);
        const QImage page = Picture(out, json["picture"].toString());
        ASSERT_FALSE(page.isNull()) << id.toStdString();
        const QPointF o(json["offset"].toObject()["x"].toDouble(), json["offset"].toObject()["y"].toDouble());
        // The point (30, 20) lies outside the white shape, which covers 2 to 12 in both
        // directions, so it shows the background of the page.
        colourOf.insert(id, page.pixel((o + QPointF(30, 20)).toPoint()));
        if (colourOf.value(id) == Red)
            copyOfA = id;
    }
    // Each copy is painted from its own page: a and b, not c.
    EXPECT_EQ(QSet<quint32>(colourOf.cbegin(), colourOf.cend()), (QSet<quint32>{Red, Green}));
    ASSERT_FALSE(copyOfA.isEmpty());
    const QString copyOfB = ids.at(ids.at(0) == copyOfA ? 1 : 0);
    // The link from b must aim at the new ID of a; with the old one it would lead to a page that
    // is not in the package.
    EXPECT_TRUE(Entry(out, "app/ZBX/" + copyOfB + ".xml").contains(("targetPageID=\"" + copyOfA + "\"").toUtf8()));
    for (const TZorvPage *p : {A, B, C})
        EXPECT_LT(out.IndexOf("render/" + p->ID() + ".json"), 0);
    // The first page's description rides in the start script: its pictures need no further file.
    const QByteArray firstScript = Entry(out, "render/" + copyOfA + ".js");
    EXPECT_TRUE(firstScript.startsWith("(window.zvRender"));
    EXPECT_EQ(Entry(out, QStringLiteral("render/start.js")), "window.zvStart = \"" + copyOfA.toUtf8() + "\";\n" + firstScript);
}

TEST_F(HtmlExport, ColourCommandsGetTheirEndLookAndCommandsThatCannotBePaintedAreNamed)
{
    // The parsers have to be known before the page with the two commands is loaded and exported.
    RegisterInteractiveCmdParsers();
    auto command = [](const char *AName, const QString &AParams) {
        return QStringLiteral(R"(<command name="%1" isChecked="True" descrition="">%2</command>)")
            .arg(QLatin1String(AName), AParams);
    };
    auto param = [](const char *AName, const QString &AValue, int AType) {
        return QStringLiteral(R"(<param name="%1" value="%2" varType="%3" description=""/>)")
            .arg(QLatin1String(AName), AValue)
            .arg(AType);
    };
    // Set Color at once, then an animated Set Text, which the run time plays as nothing.
    const QString commands =
        command("Set Color", param("AniInterpolation", "0", 3) + param("ToValue", QString::number(Green), 20))
        + command("Set Text", param("AniInterpolation", "1", 3) + param("AniDuration", "200", 3)
                                  + param("ToValue", "x", 1));
    // One entry with one event, one behaviour and one target, and two commands in it. Commands are
    // later named by paths that differ only in the last number, the position: 0 for Set Color and
    // 1 for Set Text.
    const QString interaction =
        QStringLiteral(R"x(<interactiveData><entry title="Tap"><area shape="0" alt="" ID="{E1}" coords="(0,0,6,6)"/>)x"
                       R"(<events title=""><event eventType="atClick" isChecked="True"><behaviour title="" )"
                       R"(isChecked="True" isWait="False" isLoop="False" execMode="emParallel"><target targetID="S" )"
                       R"(isChecked="True" isAutoRecovery="False" isLoop="False" execMode="emSequence">%1</target>)"
                       R"(</behaviour></event></events></entry></interactiveData>)")
            .arg(commands);
    QString source = exporttest::Shape("SRC", 1, 1, 1, 6, 6, Blue);
    // The interaction goes in as the last child of the shape's properties. It is written as text
    // here instead of through the worker, so Save can follow without writing components back.
    source.replace(QStringLiteral("</controlProperties>"), interaction + QStringLiteral("</controlProperties>"));
    A->PageDocument()->SetPageSize(QSize(40, 30));
    pugi::xml_node controls = A->PageDocument()->ControlsData();
    XmlClearNode(controls);
    pagexml::AppendControls(controls, source + exporttest::Shape("S", 2, 20, 10, 8, 6, Red));
    Worker = std::make_unique<TZorvPageWorker>(Doc->ProjectParam().Params);
    Worker->resize(400, 300);
    Worker->SetDocument(Doc);
    ASSERT_TRUE(Worker->LoadPage(A, false, false));
    Save();
    Cache = std::make_unique<TZorvCacheManager>(Dir.filePath(QStringLiteral("cache")));
    Params.PageWorker = Worker.get();
    Params.Cache = Cache.get();
    Params.PictureScale = 2;
    ASSERT_EQ(Run(), QString());
    // Only the animated Set Text is named. Set Color has an end look that can be painted, so it
    // must not be in this list.
    EXPECT_EQ(Result.SkippedCommands, QStringList{QStringLiteral("Set Text (SRC/0/0/0/1)")});

    TZipFileEx out;
    out.Open(ZipPath(), zmRead);
    const QJsonObject s =
        ByID(QJsonDocument::fromJson(Entry(out, QStringLiteral("render/") + A->ID() + ".json")).object()["entries"].toArray(),
             QStringLiteral("S"));
    const QJsonArray looks = s["looks"].toArray();
    // Two commands aim at S but only one could be painted, so there is a single look, and the
    // skipped one leaves no empty place.
    ASSERT_EQ(looks.size(), 1);
    const QJsonObject look = looks[0].toObject();
    EXPECT_EQ(look["command"].toString(), QStringLiteral("SRC/0/0/0/0"));
    // A change of colour does not move or resize the shape, so the look has the bounds of the
    // entry itself.
    EXPECT_EQ(QRectF(look["x"].toDouble(), look["y"].toDouble(), look["w"].toDouble(), look["h"].toDouble()),
              QRectF(s["x"].toDouble(), s["y"].toDouble(), s["w"].toDouble(), s["h"].toDouble()));
    const QImage picture = Picture(out, look["picture"].toString());
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.pixel(picture.width() / 2, picture.height() / 2), Green);
    // The entry's own picture and the editor's page keep the colour the page was saved with.
    const QImage own = Picture(out, s["picture"].toString());
    EXPECT_EQ(own.pixel(own.width() / 2, own.height() / 2), Red);
    TZorvComponent *target = Worker->RootGroup()->GetComByID(QStringLiteral("S"), true);
    ASSERT_NE(target, nullptr);
    // The look was painted with the worker's own component, so its colour must have been put back
    // once the picture was taken.
    EXPECT_EQ(target->GetColor(), Red);
}
