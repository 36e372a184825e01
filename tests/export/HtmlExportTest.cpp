// The HTML package over a saved project and a small template of the three
// entries and two markers: the embedded documents, the renamed entries, the
// settings line, the target written whole or not at all, the page pictures.

#include "ExportTestSupport.h"
#include "TestSupport.h"

#include <document/ZipFileEx.h>
#include <export/UExportHtml.h>
#include <export/UZorvCache.h>
#include <export/UZorvCacheAdapter.h>
#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include <unistd.h>

namespace {

QByteArray Entry(TZipFileEx &AZip, const QString &AName)
{
    QByteArray b;
    AZip.Read(AName, b);
    return b;
}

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

class HtmlExport : public ProjectManagerFixture
{
protected:
    void SetUp() override
    {
        SetUpManager(nullptr);
        ASSERT_TRUE(Dir.isValid());
        TZorvProjectParams params;
        params.ZorvPlatform = MtMobile;
        params.FDefaultPageSize = QSize(40, 30);
        ASSERT_TRUE(PM->CreateNew(&Parent, &MasterParent, params));
        Doc = PM->Document();
        Doc->ProjectParam().Title = QStringLiteral("Proj");
        A = dynamic_cast<TZorvPage *>(Doc->MainModule()->NodeItems().value(0));
        ASSERT_NE(A, nullptr);
        B = Doc->AddPage(Doc->MainModule(), QStringLiteral("b"));
        Template = Dir.filePath(QStringLiteral("Html.zip"));
        WriteTemplate(Template);
        Resource.SetTemplatePath(Template);
        Params.HtmlOptions.TargetFloder = Dir.filePath(QStringLiteral("out"));
        Params.HtmlOptions.IsCompressZip = true;
    }
    void TearDown() override
    {
        Cache.reset();
        Worker.reset();
        ProjectManagerFixture::TearDown();
    }

    void Save() { PM->SaveProjectToFile(Dir.filePath(QStringLiteral("Proj.zv")), sstNormal); }

    /** Runs the export; the message of its error, empty when it worked. */
    QString Run()
    {
        Result = TExportHtmlResult();
        try {
            Resource.Resource().ExportSource(PM.get(), Params, Result);
        } catch (const EZvException &E) {
            return E.Message().isEmpty() ? QStringLiteral("?") : E.Message();
        }
        return QString();
    }

    QString ZipPath() const { return QDir(Params.HtmlOptions.TargetFloder).filePath(QStringLiteral("Proj.zip")); }

    /** Replaces one entry of the saved project file. */
    void PatchProject(const QString &AEntry, const QByteArray &ABytes)
    {
        TZipFileEx zip;
        zip.Open(PM->FileName(), zmReadWrite);
        zip.Delete(AEntry);
        zip.Add(ABytes, AEntry);
        zip.Close();
    }

    QTemporaryDir Dir;
    TZorvDocument *Doc = nullptr;
    TZorvPage *A = nullptr, *B = nullptr;
    QString Template;
    TZorvExportHtmlResource Resource;
    TExportHtmlParams Params;
    TExportHtmlResult Result;
    std::unique_ptr<TZorvPageWorker> Worker;
    std::unique_ptr<TZorvCacheManager> Cache;
};

} // namespace

TEST_F(HtmlExport, PagesAndTheIndexAreEmbeddedInContainerOrderAndTheEntriesRenamed)
{
    Save();
    ASSERT_EQ(Run(), QString());
    TZipFileEx project;
    project.Open(PM->FileName(), zmRead);
    QStringList expectedIDs, expectedApp;
    for (const QString &name : project.FileNames()) {
        if (name.endsWith(QLatin1String(".zbx")))
            expectedIDs << QFileInfo(name).completeBaseName();
        else if (name == QLatin1String("Main.zvk"))
            expectedIDs << QStringLiteral("main");
        QString app = name;
        app.replace(QLatin1String(".zbx"), QLatin1String(".xml")).replace(QLatin1String("Main.zvk"), QLatin1String("Main.xml"));
        expectedApp << QStringLiteral("app/") + app;
    }
    ASSERT_TRUE(expectedIDs.contains(A->ID()) && expectedIDs.contains(B->ID()) && expectedIDs.contains("main"));

    TZipFileEx out;
    out.Open(ZipPath(), zmRead);
    const QByteArray index = Entry(out, QStringLiteral("index.html"));
    EXPECT_TRUE(index.startsWith("<html><body><script id='"));
    EXPECT_TRUE(index.endsWith("</script></body></html>"));
    QStringList ids;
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
    THtmlOptions &o = Params.HtmlOptions.RunCfg;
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
    f.close();
    o.BrowserIcon = icon;
    WriteTemplate(Template, "<!-- DATA -->", "a<!-- CONFIG -->b<!-- CONFIG -->");
    Save();
    ASSERT_EQ(Run(), QString());
    TZipFileEx out;
    out.Open(ZipPath(), zmRead);
    EXPECT_EQ(QString::fromUtf8(Entry(out, QStringLiteral("js/config.js"))),
              QStringLiteral("a") + expected + QStringLiteral("b") + expected);
    EXPECT_EQ(Entry(out, QStringLiteral("assets/logo.png")), QByteArray("ICON"));
}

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
        EXPECT_FALSE(QFileInfo::exists(Params.HtmlOptions.TargetFloder)) << c.name;
    }
}

TEST_F(HtmlExport, AnUnwritableTargetGivesThePermissionMessageAndStaysAsItWas)
{
    Save();
    // Root writes through any mode bits: the system's own folder refuses it all the same.
    const bool root = ::geteuid() == 0;
    const QString out = root ? QStringLiteral("/sys") : Params.HtmlOptions.TargetFloder;
    if (!root) {
        ASSERT_TRUE(QDir().mkpath(out));
        QFile old(ZipPath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        ASSERT_TRUE(old.setPermissions(QFileDevice::ReadOwner));
        EXPECT_EQ(Run(), MessageTable[msgExportHtmlFailByByPermission]);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("old"));
        old.close();
        old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ASSERT_TRUE(QFile::remove(ZipPath()));
        QFile(out).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    const QStringList before = QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &target : {out, QDir(out).filePath(QStringLiteral("sub"))})
        for (bool zip : {true, false}) {
            Params.HtmlOptions.TargetFloder = target;
            Params.HtmlOptions.IsCompressZip = zip;
            EXPECT_EQ(Run(), MessageTable[msgExportHtmlFailByByPermission]) << target.toStdString() << zip;
        }
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    if (!root)
        QFile(out).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(HtmlExport, AFullDiskLeavesNoZip)
{
    Save();
    ASSERT_TRUE(QDir().mkpath(Params.HtmlOptions.TargetFloder));
    QString error;
    {
        zvtest::FileSizeCap cap(64);
        error = Run();
    }
    EXPECT_EQ(error, MessageTable[msgExportFail]);
    EXPECT_TRUE(QDir(Params.HtmlOptions.TargetFloder)
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
}

TEST_F(HtmlExport, AFolderPackageReplacesTheOldFolderWholeAndAFailedOneLeavesIt)
{
    Save();
    Params.HtmlOptions.IsCompressZip = false;
    const QString folder = QDir(Params.HtmlOptions.TargetFloder).filePath(QStringLiteral("Proj"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile stale(QDir(folder).filePath(QStringLiteral("stale.txt")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    ASSERT_EQ(Run(), QString());
    EXPECT_EQ(Result.Target, folder);
    EXPECT_TRUE(QFileInfo(QDir(folder).filePath(QStringLiteral("index.html"))).isFile());
    EXPECT_TRUE(QFileInfo(QDir(folder).filePath(QStringLiteral("app/Main.xml"))).isFile());
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("stale.txt"))));

    // Full disk halfway through the extraction: the package of the first run stays whole.
    {
        zvtest::FileSizeCap cap(64);
        EXPECT_EQ(Run(), MessageTable[msgExportFail]);
    }
    EXPECT_TRUE(QFileInfo(QDir(folder).filePath(QStringLiteral("index.html"))).isFile());
    EXPECT_EQ(QDir(Params.HtmlOptions.TargetFloder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("Proj")});
}

TEST_F(HtmlExport, ProjectNamesBecomeSafeFileNames)
{
    Save();
    Doc->ProjectParam().Title = QStringLiteral("../x/y");
    ASSERT_EQ(Run(), QString());
    EXPECT_EQ(QFileInfo(Result.Target).absolutePath(), QFileInfo(Params.HtmlOptions.TargetFloder).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(Result.Target).isFile());
}

TEST(HtmlEmbedding, CdataIsSplitCommentsDroppedAndWhatCannotBeMadeSafeRefused)
{
    struct Case {
        QByteArray in;
        QByteArray out; // empty: refused
    };
    const Case cases[] = {
        {"<a>x</a>", "<a>x</a>"},
        {"<a><![CDATA[</script><script>alert(1)</script>]]></a>",
         "<a><![CDATA[<]]><![CDATA[/script><script>alert(1)<]]><![CDATA[/script>]]></a>"},
        {"<a><![CDATA[</SCRIPT x <!-- y]]></a>", "<a><![CDATA[<]]><![CDATA[/SCRIPT x <]]><![CDATA[!-- y]]></a>"},
        {"<a><!-- c </script> -->b<!---->c</a>", "<a>bc</a>"},
        {"<a t='<!--'>x</a>", ""},             // inside a tag: left alone, so refused
        {"<?pi </script ?><a/>", ""},           // inside a processing instruction
        {"<a></script></a>", ""},               // an element of that name
        {"<a><!-- never ends", ""},
        {"<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>", "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>"},
        {"<a>1 < 2 <![CDATA[ ]]> > 0</a>", "<a>1 < 2 <![CDATA[ ]]> > 0</a>"},
    };
    for (const Case &c : cases) {
        bool ok = false;
        const QByteArray got = EmbeddableDocument(c.in, &ok);
        EXPECT_EQ(got, c.out) << c.in.constData();
        EXPECT_EQ(ok, !c.out.isEmpty()) << c.in.constData();
    }
    EXPECT_EQ(HtmlScriptElement(QStringLiteral("a'<b"), "<x/>"),
              QByteArray("<script id='a&#39;&lt;b' type='application/xml'><x/></script>"));
}

TEST_F(HtmlExport, ADocumentThatCannotBeEmbeddedIsLeftOutAndNamed)
{
    Save();
    const QString a = QStringLiteral("ZBX/") + A->ID() + QStringLiteral(".zbx");
    const QString b = QStringLiteral("ZBX/") + B->ID() + QStringLiteral(".zbx");
    TZipFileEx read;
    read.Open(PM->FileName(), zmRead);
    QByteArray docA = Entry(read, a);
    read.Close();
    // A title with a closing script tag, stored in CDATA; and a damaged page.
    const qsizetype close = docA.lastIndexOf("</");
    ASSERT_GT(close, 0);
    docA.insert(close, "<x><![CDATA[</script><script>alert(1)</script>]]></x>");
    PatchProject(a, docA);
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
    const QByteArray embedded = index.mid(body, index.indexOf("</script>", body) - body);
    pugi::xml_document original, again;
    ASSERT_TRUE(original.load_buffer(docA.constData(), docA.size()));
    ASSERT_TRUE(again.load_buffer(embedded.constData(), embedded.size()));
    // The same elements, and the split CDATA reads as the one text it was.
    QString text;
    for (pugi::xml_node n : again.first_child().child("x").children())
        text += QString::fromUtf8(n.value());
    EXPECT_EQ(text, QStringLiteral("</script><script>alert(1)</script>"));
    EXPECT_EQ(std::distance(again.first_child().children().begin(), again.first_child().children().end()),
              std::distance(original.first_child().children().begin(), original.first_child().children().end()));
    // The bytes under "app/" are the stored ones.
    EXPECT_EQ(Entry(out, QStringLiteral("app/ZBX/") + B->ID() + QStringLiteral(".xml")),
              QByteArray("<page><?x </script ?></page>"));
}
