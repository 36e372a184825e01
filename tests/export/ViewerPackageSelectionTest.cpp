// The demo package of the pages selected in a team project's tree: it restores
// as a team project ("zvt") holding only those pages.
#include "../editor/EditorProjectFixture.h"

#include <document/UZorvDocument.h>
#include <document/UZorvPages.h>
#include <document/ZipFileEx.h>
#include <export/packages/UExportAppResource.h>
#include <foundation/UZorvDataDirs.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

/** The project tree with the pages the test selected. */
class TSelectingDisplay : public TSimpleProjectDisplay
{
public:
    // Both getters read the same list, so the count can't disagree with the pages. The test fills
    // the list directly; nothing else changes it.
    QList<TZorvAbstractNode *> GetSelectedPages() override { return Selected; }
    int GetSelectedPageCount() override { return int(Selected.size()); }
    QList<TZorvAbstractNode *> Selected;
};

// Builds the display the project manager asks for and keeps a shared pointer to it, so the test
// can reach the live display and change its selection afterwards. A second call would replace
// Display, leaving only the newest one within reach.
class TSelectingDisplays : public IProjectDisplayFactory
{
public:
    std::shared_ptr<IProjectDisplay> CreateProjectDisplay(QObject *, TProjectManager *) override
    {
        Display = std::make_shared<TSelectingDisplay>();
        return Display;
    }
    std::shared_ptr<IMasterDisplay> CreateMasterDisplay(QObject *, TProjectManager *) override { return nullptr; }
    std::shared_ptr<TSelectingDisplay> Display;
};

class ViewerPackageSelectionTest : public EditorProjectFixture
{
protected:
    void SetUp() override
    {
        EditorProjectFixture::SetUp();
        // A small icon library folder of our own stands in for the built ones.
        FOldIconBase = QFileInfo(GetIconsDir()).absolutePath();
        // The base dir is the folder above "icons". That is why the old value is kept as the
        // parent of GetIconsDir(), and why "iconbase" rather than "iconbase/icons" is passed on
        // below.
        const QString icons = Dir.filePath(QStringLiteral("iconbase/icons"));
        QDir().mkpath(icons);
        Write(icons + QStringLiteral("/a.zvi2"), "icons-a");
        SetIconLibBaseDir(Dir.filePath(QStringLiteral("iconbase")));
        Program = Dir.filePath(QStringLiteral("program"));
        // The literal is split after the escape because a hex escape takes as many hex digits as
        // follow. Unsplit, the E of ELF would become part of the number.
        Write(Program, "\x7f" "ELF-stand-in");
    }
    void TearDown() override
    {
        // The icon base is global to the process, so it goes back before the base class tears
        // down; later tests would otherwise look in a deleted temporary folder.
        SetIconLibBaseDir(FOldIconBase);
        QDir(GetPreviewDir()).removeRecursively();
        EditorProjectFixture::TearDown();
    }
    // Returns void because ASSERT_TRUE needs it. A failed open leaves this helper only, so the
    // calling test runs on with the failure recorded.
    static void Write(const QString &APath, const QByteArray &AData)
    {
        QFile f(APath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AData);
    }
    // A file that can't be opened reads as empty, so a comparison with expected text fails instead
    // of stopping the test.
    static QByteArray ReadFile(const QString &APath)
    {
        QFile f(APath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir Dir;
    QString Program, FOldIconBase;
};

} // namespace

TEST_F(ViewerPackageSelectionTest, TheSelectedPagesOfATeamProjectRestoreAsATeamProject)
{
    CurrentProjectType = ptTeamProject; // the fixture puts it back
    TSelectingDisplays displays;
    TTestProjectShell shell;
    // Declared after the display factory and the shell it points to, so it is destroyed before
    // them.
    TProjectManager pm;
    pm.SetShell(&shell);
    pm.SetDisplayFactory(&displays);
    TZorvProjectParams params(MtMobile, QSizeF(375, 667));
    params.FProjectTitle = QStringLiteral("Crew");
    ASSERT_TRUE(pm.CreateNew(nullptr, nullptr, params));
    TZorvDocument *doc = pm.Document();
    TZorvPage *chosen = doc->AddPage(doc->GetMainModule(), QStringLiteral("Chosen"));
    doc->AddPage(doc->GetMainModule(), QStringLiteral("Left out"));
    ASSERT_TRUE(pm.Save());
    const QString saved = pm.FileName();
    // Set as soon as the name is known, because each ASSERT below may leave the test early and the
    // saved project lies outside the temporary folder's control.
    auto removeSaved = qScopeGuard([&] { QFile::remove(saved); });
    ASSERT_TRUE(saved.endsWith(QStringLiteral(".zvt"))) << saved.toStdString();
    ASSERT_TRUE(displays.Display);
    // The selection can only be set now: the display exists once the manager has asked the factory
    // for it during CreateNew.
    displays.Display->Selected = {chosen};

    const QString out = Dir.filePath(QStringLiteral("out"));
    // Packing reads the open project, so CloseProject has to wait until after it. The title gives
    // the names: "Crew" becomes Crew-Linux.zip, the entry Crew and, once restored, Crew.zvt.
    const QString package = TZorvExportAppResource(Program).Linux().PackSource(&pm, {out, true});
    pm.CloseProject();
    EXPECT_EQ(package, QDir(out).filePath(QStringLiteral("Crew-Linux.zip")));

    // The package's one entry is the program that carries the selection.
    const QString carrier = Dir.filePath(QStringLiteral("Crew"));
    {
        // Entry 0 is read only after the list is known to hold exactly one name. The bytes are
        // compared by their start, since the project data makes the carrier more than the bare
        // program.
        TZipFileEx zip;
        zip.Open(package, zmRead);
        ASSERT_EQ(zip.FileNames(), QStringList{QStringLiteral("Crew")});
        QByteArray bytes;
        zip.Read(0, bytes);
        EXPECT_TRUE(bytes.startsWith("\x7f" "ELF-stand-in"));
        Write(carrier, bytes);
    }
    TAppRestoreParams restored;
    // The exporter is built on the carrier this time, not on Program, because the restore reads
    // the project out of the program it is given.
    TZorvExportAppResource(carrier).Linux().ResotreSource(restored);
    ASSERT_FALSE(restored.PreviewDir.isEmpty());
    EXPECT_EQ(restored.ProjectPath, QDir(restored.PreviewDir).filePath(QStringLiteral("Crew.zvt")));
    EXPECT_EQ(ReadFile(restored.PreviewDir + QStringLiteral("/icons/a.zvi2")), "icons-a");

    // It opens with the chosen page only.
    TProjectManager viewer;
    TTestProjectShell viewerShell;
    viewer.SetShell(&viewerShell);
    // A second manager opens the restored file, so the titles come from the package and not from
    // anything the first one still holds.
    ASSERT_TRUE(viewer.OpenProject(nullptr, nullptr, restored.ProjectPath, false));
    QStringList titles;
    for (TZorvPage *page : viewer.Document()->GetAllPages())
        titles << page->Title();
    EXPECT_EQ(titles, QStringList{QStringLiteral("Chosen")});
    viewer.CloseProject();
}
