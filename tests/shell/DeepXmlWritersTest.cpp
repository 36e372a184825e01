// Every writer of XML that holds what came from outside (the library store and its group
// index, a component's rename, imports, the migration of old libraries, the merges of
// library downloads and patches, pages, their upgrade, the project index, a team project
// made personal, the page-tree export, component fragments, clipboard sheets, undo
// snapshots) writes a deeply nested input at a cost that grows with the input, not with the
// square of its depth: written with one more blank of indentation per level, a file nested
// thousands deep took minutes and gigabytes to write back. Nor does indentation multiply a
// file of many short elements just above the deepest level still indented: two thousand
// leaves there were written back thirty times larger.
#include "../assets/UserLibTestSupport.h"
#include "../editor/SheetHeaderStub.h"

#include <assets/UUserAssetsCompatible.h>
#include <assets/UUserLibStore.h>
#include <assets/UZorvUserLibGroup.h>
#include <document/UComDataUpdate.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentReader.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/ZipFileEx.h>
#include <export/UFunctionModules.h>
#include <export/pagetree/FormExportTree.h>
#include <foundation/UXmlNodeHelper.h>
#include <components/UZorvComFactory.h>
#include <components/ZvComponentsRegistration.h>
#include <editor/UUndoCommands.h>
#include <shell/UComFragment.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDirIterator>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include <cctype>
#include <ostream>
#include <functional>

using namespace userlibtest;

namespace {

/** Far deeper than any page, project or library a designer makes. */
constexpr int Depth = 5000;
/** Within the levels writers indent, with room for what each writer puts around it. */
constexpr int WideDepth = 56;
constexpr int WideLeaves = 2000;

QByteArray Nest(const char *AName = "g", int ADepth = Depth)
{
    const QByteArray name(AName);
    return ("<" + name + ">").repeated(ADepth) + ("</" + name + ">").repeated(ADepth);
}

QByteArray Zip(const QList<QPair<QString, QByteArray>> &AEntries)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TZipFileEx zip;
    zip.Open(&buffer, zmWrite);
    for (const auto &[name, data] : AEntries)
        zip.Add(data, name);
    zip.Close();
    return buffer.data();
}

QByteArray ZipEntry(const QByteArray &AArchive, const QString &AName)
{
    QByteArray archive = AArchive, bytes;
    QBuffer buffer(&archive);
    buffer.open(QIODevice::ReadOnly);
    TZipFileEx zip;
    zip.Open(&buffer, zmRead);
    zip.Read(AName, bytes);
    return bytes;
}

/** What one writer took in and what it wrote of it. */
struct TWritten
{
    QByteArray Input;
    QByteArray Output;
};

/** An account store of the test with one library of one component. */
struct TStore
{
    TStore()
    {
        Path = Root.filePath(QStringLiteral("store"));
        UserLibStore::EnsureAccountStore(Path);
        Group.SetTestPath(Path);
        Group.Load();
        Lib = Group.CreateLib(QStringLiteral("Deep"), QString());
        if (Lib)
            Com = Lib->AddCom({QStringLiteral("Card"), Sheet(), Thumb()});
    }
    /** The element @p AText put last into the root of the XML file @p AFile. */
    static QByteArray AppendToRoot(const QString &AFile, const QByteArray &AText)
    {
        QByteArray bytes = ReadAll(AFile);
        const qsizetype end = bytes.lastIndexOf("</");
        bytes.insert(end < 0 ? bytes.size() : end, AText);
        WriteAll(AFile, bytes);
        return bytes;
    }

    TScopedAccount Account{QStringLiteral("deep@example.test")};
    QTemporaryDir Root;
    QString Path;
    TZorvUserLibGroup Group{true};
    TZorvUserLibAsset *Lib = nullptr;
    TZorvUserLibComAsset *Com = nullptr;
};

/** Many short elements far down, yet within the depth writers indent: each level of
 *  indentation costs every one of them a blank or two more. */
QByteArray Wide()
{
    return QByteArray("<g>").repeated(WideDepth) + QByteArray("<a/>").repeated(WideLeaves) +
           QByteArray("</g>").repeated(WideDepth);
}

QByteArray DeepComponent(const QByteArray &AInner)
{
    return "<ComponentLib version=\"5\" minAllowVersion=\"4.3\" platform=\"web\" pageID=\"p\" "
           "projectID=\"q\"><control type=\"Rect\" caption=\"Box\"/>" +
           AInner + "</ComponentLib>";
}

QByteArray DeepTemplate(const QByteArray &AInner)
{
    return "<Template name=\"Tpl\" createDate=\"\"><zizaze version=\"5\" platform=\"web\"><controls>"
           "<control type=\"Rect\"/><control type=\"Group\">" +
           AInner + "</control></controls></zizaze></Template>";
}

/** A clipboard sheet of one component holding AInner among its properties. */
QByteArray Sheet(const QByteArray &AInner, const QByteArray &APicture = "images/a.png")
{
    return "<zorvanette_coms_sheet_EF393D76-9776-46DC-8480-5D1348813801 version=\"4.6\" platform=\"MtWeb\" "
           "pageID=\"P\" projectID=\"Q\"><control controlID=\"C\" controlTypeID=\"Image\" x=\"10\" y=\"10\" "
           "w=\"50\" h=\"40\" zOrder=\"0\"><controlProperties><URL>" + APicture + "</URL>" + AInner +
           "</controlProperties></control></zorvanette_coms_sheet_EF393D76-9776-46DC-8480-5D1348813801>";
}

struct TWriterCase
{
    const char *Name;
    std::function<TWritten(const QByteArray &AInner)> Write;
};

const TWriterCase WriterCases[] = {
    {"a library component's file renamed",
     [](const QByteArray &AInner) {
         TStore s;
         EXPECT_NE(s.Com, nullptr);
         WriteAll(s.Com->GetFileName(), DeepComponent(AInner));
         EXPECT_TRUE(s.Lib->Rename(s.Com, QStringLiteral("Renamed")));
         return TWritten{DeepComponent(AInner), ReadAll(s.Lib->AssetList().first()->GetFileName())};
     }},
    {"a library's index on a rename",
     [](const QByteArray &AInner) {
         TStore s;
         const QByteArray input = TStore::AppendToRoot(s.Lib->GetIndexPath(), AInner);
         s.Lib->ReLoad();
         EXPECT_TRUE(s.Lib->Rename(s.Lib->AssetList().first(), QStringLiteral("Renamed")));
         return TWritten{input, ReadAll(s.Lib->GetIndexPath())};
     }},
    {"the account's group index",
     [](const QByteArray &AInner) {
         TStore s;
         const QByteArray input = TStore::AppendToRoot(s.Group.GetIndexPath(), AInner);
         EXPECT_NE(s.Group.CreateLib(QStringLiteral("Another"), QString()), nullptr);
         return TWritten{input, ReadAll(s.Group.GetIndexPath())};
     }},
    {"an old template library imported",
     [](const QByteArray &AInner) {
         TStore s;
         const QString file = s.Root.filePath(QStringLiteral("old.zvb"));
         WriteAll(file, Zip({{QStringLiteral("zizaze.property"), "LibType=LtTemplete\r\n"},
                             {QStringLiteral("index.xml"), "<lib id=\"old\" name=\"old\" description=\"\" version=\"1\"/>"},
                             {QStringLiteral("T1.xml"), DeepTemplate(AInner)}}));
         TZorvUserLibAsset *lib = s.Group.ImportLibFile(file);
         EXPECT_NE(lib, nullptr);
         return TWritten{DeepTemplate(AInner), lib ? ReadAll(lib->GetPath() + QStringLiteral("/T1.xml")) : QByteArray()};
     }},
    {"old libraries migrated",
     [](const QByteArray &AInner) {
         QTemporaryDir root;
         const QString old = root.filePath(QStringLiteral("libs"));
         WriteAll(old + QStringLiteral("/templates/Tpl/T1.xml"), DeepTemplate(AInner));
         TUserAssetsCompatible compatible(root.filePath(QStringLiteral("user_libs")), old,
                                          root.filePath(QStringLiteral("oldest")));
         compatible.UserEmail = QStringLiteral("deep@example.test");
         compatible.UserID = QStringLiteral("1");
         compatible.UserName = QStringLiteral("Deep");
         compatible.ExecUpdateAsset();
         QByteArray output;
         QDirIterator it(root.filePath(QStringLiteral("user_libs")), {QStringLiteral("T1.xml")}, QDir::Files,
                         QDirIterator::Subdirectories);
         if (it.hasNext())
             output = ReadAll(it.next());
         return TWritten{DeepTemplate(AInner), output};
     }},
    {"a library downloaded over local components",
     [](const QByteArray &AInner) {
         TStore s;
         const QByteArray index = "<lib id=\"AB-CD\" name=\"Deep\" description=\"\" version=\"2\">" + AInner + "</lib>";
         EXPECT_TRUE(s.Group.AfterDownloadUserLibComplete(
             s.Lib->Info().ID, Zip({{QStringLiteral("index.xml"), index}, {QStringLiteral("thumb.png"), ReadAll(s.Lib->GetThumbFile())}})));
         return TWritten{index, ReadAll(s.Lib->GetIndexPath())};
     }},
    {"a library's download patch merged",
     [](const QByteArray &AInner) {
         TStore s;
         const QByteArray input = TStore::AppendToRoot(s.Lib->GetIndexPath(), AInner);
         const QByteArray patch = Zip({{QStringLiteral("index.xml"),
                                        "<lib id=\"x\"><component id=\"C-2\" name=\"n\" isdeleted=\"False\" "
                                        "createtime=\"\"/></lib>"},
                                       {QStringLiteral("C-2.xml"), "<ComponentLib/>"}});
         EXPECT_TRUE(s.Lib->AfterDownloadUserLibPatch(patch));
         return TWritten{input, ReadAll(s.Lib->GetIndexPath())};
     }},
    {"a library's upload patch",
     [](const QByteArray &AInner) {
         TStore s;
         const QByteArray input = TStore::AppendToRoot(s.Lib->GetIndexPath(), AInner);
         s.Lib->BuildUploadPatch({s.Com->Info().ID});
         return TWritten{input, ZipEntry(ReadAll(s.Lib->GetUploadPatchPath()), QStringLiteral("index.xml"))};
     }},
    {"a page",
     [](const QByteArray &AInner) {
         const QByteArray input = "<zizaze version=\"4.6\" minAllowVersion=\"4.6\"><controls><control controlTypeID=\"Rect\">"
                                  "<controlProperties>" + AInner + "</controlProperties></control></controls></zizaze>";
         TZorvPageDocument page;
         page.LoadFromBytes(input);
         return TWritten{input, page.WriteToBytes()};
     }},
    {"an old page upgraded",
     [](const QByteArray &AInner) {
         const QByteArray input = "<zizaze version=\"3.1\"><controls><control controlTypeID=\"Label\"><controlProperties>" +
                                  AInner + "</controlProperties></control></controls></zizaze>";
         bool changed = false;
         return TWritten{input, UpgradePageStream(input, changed)};
     }},
    {"a project index",
     [](const QByteArray &AInner) {
         const QByteArray input = "<project version=\"2.4\" name=\"Deep\"><params/><pages/>" + AInner + "</project>";
         pugi::xml_document doc;
         LoadProjectXml(doc, input, QStringLiteral("Main.zvk"));
         return TWritten{input, SaveProjectXml(doc)};
     }},
    {"a team project made personal",
     [](const QByteArray &AInner) {
         const QByteArray input = "<project><params><projectParam projectType=\"ptTeamProject\"/></params><pages>" +
                                  AInner + "</pages></project>";
         return TWritten{input, ConvertTeamProjectIndex(input)};
     }},
    {"a component fragment",
     [](const QByteArray &AInner) {
         const QByteArray input = "<ComponentLib version=\"4.6\"><control controlTypeID=\"Rect\"><controlProperties>" +
                                  AInner + "</controlProperties></control></ComponentLib>";
         return TWritten{input, ZipEntry(TComFragment::BuildArchive(QString::fromUtf8(input), QImage()),
                                         QStringLiteral("index.xml"))};
     }},
    {"a pasted sheet whose picture is left out",
     [](const QByteArray &AInner) {
         const QByteArray input = Sheet(AInner, "/etc/passwd");
         QString sheet = QString::fromUtf8(input);
         EXPECT_EQ(TCopyHelper::DropDisallowedImageSources(sheet), 1);
         return TWritten{input, sheet.toUtf8()};
     }},
    {"a pasted sheet placed in the workspace",
     [](const QByteArray &AInner) {
         const QByteArray input = Sheet(AInner);
         TSheetHeaderStub workspace(MtWeb, QSizeF(2000, 2000));
         TCopyHelper helper;
         return TWritten{input, helper.DoAdjustComsXMLDataToWorkSpace(QString::fromUtf8(input), workspace, false,
                                                                       QPointF(30, 30))
                                    .toUtf8()};
     }},
    {"an undo step's snapshot of a component",
     [](const QByteArray &AInner) {
         const QByteArray input = "<control controlID=\"C\" controlTypeID=\"Shape\" zOrder=\"0\"><controlProperties>" +
                                  AInner + "</controlProperties></control>";
         ZvRegisterComponents();
         const std::unique_ptr<TZorvComponent> shape(GlobalFactory().CreateComponent(QStringLiteral("Shape"), nullptr, -1));
         TAddCmd step;
         step.AddComponentXml(shape.get(), input);
         EXPECT_EQ(step.Entries().size(), 1);
         return TWritten{input, step.Entries().isEmpty() ? QByteArray() : DecompressUndoSnapshot(step.Entries()[0].Source)};
     }},
};

void PrintTo(const TWriterCase &ACase, std::ostream *AOut)
{
    *AOut << ACase.Name;
}

class DeepXmlWriters : public ::testing::TestWithParam<TWriterCase>
{
};

} // namespace

TEST_P(DeepXmlWriters, WriteADeepInputAtTheCostOfItsSize)
{
    const TWritten w = GetParam().Write(Nest());
    ASSERT_FALSE(w.Output.isEmpty());
    // Indented by depth, the input would be written at about Depth² bytes (25 MB here).
    EXPECT_LT(w.Output.size(), 2 * w.Input.size() + 64 * 1024) << w.Input.size();
    // And it is still the document it was: what was nested is nested as deep.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(w.Output.constData(), size_t(w.Output.size())));
    EXPECT_FALSE(XmlNestsWithin(doc, Depth));
}

TEST_P(DeepXmlWriters, WriteManyShortElementsFarDownAtTheCostOfTheirSize)
{
    const TWritten w = GetParam().Write(Wide());
    ASSERT_FALSE(w.Output.isEmpty());
    // Indented, each leaf would take some hundred bytes instead of four (272 KB for 8 KB).
    EXPECT_LT(w.Output.size(), 2 * w.Input.size() + 16 * 1024) << w.Input.size();
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(w.Output.constData(), size_t(w.Output.size())));
    EXPECT_EQ(XmlFindDescendants(doc, "a").size(), size_t(WideLeaves));
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, DeepXmlWriters, ::testing::ValuesIn(WriterCases),
                         [](const ::testing::TestParamInfo<TWriterCase> &AInfo) {
                             std::string name;
                             for (const char *c = AInfo.param.Name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

TEST(DeepPageTreeExport, TheDeepestTreeTheProgramOpensIsWrittenAtTheCostOfItsIndex)
{
    // A project's page tree nests at most 200 folders deep (a deeper one is refused on
    // opening), and the page-tree XML export indents each line by its depth.
    QByteArray index = "<project version=\"2.4\" name=\"Deep\" ID=\"A1000000-0000-4000-8000-0000000000AA\"><params>"
                       "<pageParam version=\"4.6\" minAllowVersion=\"4.6\"/><projectParam version=\"2.4\" "
                       "minAllowVersion=\"2.4\" platform=\"MtWeb\" projectType=\"ptPersonalProject\"/></params><pages>";
    const int depth = 200;
    for (int i = 0; i < depth; ++i)
        index += QStringLiteral("<page name=\"f\" ID=\"A1000000-0000-4000-8000-%1\" isfolder=\"True\">")
                     .arg(i, 12, 10, QLatin1Char('0'))
                     .toUtf8();
    index += QByteArray("</page>").repeated(depth) + "</pages><masters/></project>";
    QByteArray project = Zip({{QStringLiteral("Main.zvk"), index}});
    QBuffer buffer(&project);
    buffer.open(QIODevice::ReadOnly);
    // Opening makes the project manager factory's instance; it goes when the test ends.
    struct TFactoryRelease
    {
        ~TFactoryRelease() { ReleaseFactoryInstance(); }
    } release;
    TZorvDocument doc;
    doc.Open(&buffer, omRead, QStringLiteral("deep"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tree.xml"));
    ASSERT_EQ(TTextDemo::SaveText(TTextDemo::BuildText(etXML, doc.GetMainModule()), file), QString());
    const QByteArray written = ReadAll(file);
    EXPECT_TRUE(written.contains("<Folder Title=\"[f]\"/>"));
    EXPECT_LT(written.size(), 2 * index.size() + 64 * 1024);
}
