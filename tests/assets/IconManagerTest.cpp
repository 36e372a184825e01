/*
 * Checks the manager that loads all icon libraries and finds icons by key. Every test runs on a
 * small libraries folder which SetUp() writes below a temporary base folder, one archive for each
 * file the manager expects. The tests then follow a manager's life: registering itself when built,
 * loading, reloading on a switch of language, failing on a bad folder and giving the registration
 * back when destroyed. A manager has no icons until LoadLibrary() has run.
 */
#include "IconLibTestSupport.h"

#include <assets/UIconManager.h>
#include <foundation/HalvikError.h>
#include <foundation/UZorvDataDirs.h>

#include <ScopedLanguage.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace icontest;

/** A libraries folder of the program's layout; the base folder is put back afterwards. */
class IconManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Language.Loaded);
        // The base folder has to be set before GetIconsDir() is asked, so that the archives are
        // written below the temporary folder.
        SetIconLibBaseDir(Dir.path());
        const QString icons = GetIconsDir();
        QDir().mkpath(icons + QStringLiteral("/wireframe"));
        QDir().mkpath(icons + QStringLiteral("/svg"));
        WritePngLibrary(icons + QStringLiteral("/wireframe/free.zvi2"), QStringLiteral("SortType=\"StMostTop\""),
                        {{QStringLiteral("Emoticon.png")}});
        WritePngLibrary(icons + QStringLiteral("/wireframe/charge.zvi2"), QStringLiteral("SortType=\"StTop\""),
                        {{QStringLiteral("Bold.png"), QStringLiteral("Edit")}});
        // Counts on across the libraries, so no two glyphs share a code. This matters for
        // zvLineMore, which is written under the name zvLine: with equal codes the two libraries
        // would produce the same ID.
        int code = 0xE900;
        for (const QString &name : TIconManager::VectorLibraryFiles())
            WriteSvgLibrary(icons + QStringLiteral("/svg/") + name + QStringLiteral(".zvi2"),
                            QStringLiteral("Name=\"%1\"").arg(name == QLatin1String("zvLineMore") ? QStringLiteral("zvLine") : name),
                            {{QString::number(code++, 16).toUpper() + QStringLiteral(".svg")}});
    }
    void TearDown() override
    {
        SetIconLibBaseDir(QString());
        // Removed so that neither is left for a later test. When one was never written, remove()
        // merely returns false.
        QFile::remove(GetConfigDir() + QStringLiteral("/png_icon.xml"));
        QFile::remove(GetConfigDir() + QStringLiteral("/svg_icon.xml"));
    }

    TScopedLanguage Language;
    QTemporaryDir Dir;
};

TEST_F(IconManagerTest, FindsIconsOnlyWhileItLivesAndByExactKey)
{
    // Whatever is registered beforehand, nothing included, is remembered and compared at the end,
    // so the test does not depend on being the first to run.
    IIconManager *before = IconManager();
    {
        TIconManager manager;
        EXPECT_EQ(IconManager(), &manager);
        EXPECT_EQ(GetIconManager(), &manager);
        EXPECT_EQ(manager.FindPngAsset(QStringLiteral("Emoticon.png")), nullptr); // nothing loaded yet
        manager.LoadLibrary();
        IZorvIconAsset *emoticon = manager.FindPngAsset(QStringLiteral("Emoticon.png"));
        ASSERT_NE(emoticon, nullptr);
        EXPECT_FALSE(emoticon->GetBitmap().isNull());
        // The code follows from the position of the library in VectorLibraryFiles(): E907 is the
        // eighth file. Changing that list's order changes the keys expected here and for zvLine
        // below.
        IZorvSvgAsset *glyph = manager.FindSvgAsset(QStringLiteral("hkiconfontB_E907.svg"));
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->GetSvgData(), Glyph(1));
        // Keys are matched by exact case, unlike entry names inside an archive.
        EXPECT_EQ(manager.FindSvgAsset(QStringLiteral("HKICONFONTB_E907.svg")), nullptr);
        EXPECT_EQ(manager.FindSvgAsset(QString()), nullptr);
        // Two libraries may share a name when their glyphs differ.
        EXPECT_NE(manager.FindSvgAsset(QStringLiteral("zvLine_E900.svg")), nullptr);
        EXPECT_NE(manager.FindSvgAsset(QStringLiteral("zvLine_E901.svg")), nullptr);
    }
    EXPECT_EQ(IconManager(), before);
}

TEST_F(IconManagerTest, ASwitchOfLanguageReloadsWithItsWords)
{
    TIconManager manager;
    manager.LoadLibrary();
    TZorvIconAsset *bold = manager.FindPngIcon(QStringLiteral("Bold.png"));
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(bold->ShowTags(), QStringLiteral("Edit"));
    manager.LoadLibrary(); // same language: the same icons
    // The same pointer shows that a second load in the same language keeps the assets, so pointers
    // handed out earlier stay valid.
    EXPECT_EQ(manager.FindPngIcon(QStringLiteral("Bold.png")), bold);

    // The switch alone makes the manager reload; LoadLibrary() is not called again.
    ASSERT_TRUE(Language.Switch(QStringLiteral("Chinese")));
    EXPECT_EQ(manager.LoadedLanguage(), QStringLiteral("Chinese"));
    // Looked up again, since the reload may have replaced the asset that bold points to.
    TZorvIconAsset *reloaded = manager.FindPngIcon(QStringLiteral("Bold.png"));
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->ShowTags(), QStringLiteral("编辑"));
    EXPECT_EQ(reloaded->SearchKeys(), QStringLiteral("词,word,ci"));
    EXPECT_EQ(manager.IconLibrary()->GetIconTags()->GetAll()->Title, QStringLiteral("全部"));
}

TEST_F(IconManagerTest, ALostFileOrAGlyphThatDoesNotDrawStopsTheLoad)
{
    const QString svg = GetIconsDir() + QStringLiteral("/svg/");
    {
        QFile::remove(svg + QStringLiteral("zvFill.zvi2"));
        TIconManager manager;
        try {
            manager.LoadLibrary();
            // Reached only when LoadLibrary() does not throw; without it a load that succeeds
            // would pass unnoticed.
            ADD_FAILURE() << "loaded without zvFill";
        } catch (const EHalvikError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Icon resource directory lost."));
        }
    }
    // The archive, its index and the entry's name are all in order and only the drawing is cut
    // off, so the load has to try the glyph itself to notice.
    WriteArchive(svg + QStringLiteral("zvFill.zvi2"),
                 {{QStringLiteral("E900.svg"), QByteArray("<svg")},
                  {QStringLiteral("index.xml"), Index(QStringLiteral("Name=\"zvFill\""), {{QStringLiteral("E900.svg")}})}});
    TIconManager manager;
    try {
        manager.LoadLibrary();
        ADD_FAILURE() << "loaded a glyph that does not draw";
    } catch (const EHalvikError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Required files are missing. Please reinstall Zorvane to fix the problem."));
    }
    // A failed load leaves no icons behind, not even those of libraries that are intact.
    EXPECT_EQ(manager.FindSvgAsset(QStringLiteral("zvLine_E900.svg")), nullptr);
}

// Managers that go in the order they came (a window replacing its manager, two windows) never
// leave a gone one registered.
TEST_F(IconManagerTest, WhicheverManagerGoesFirstTheRegistrationStaysValid)
{
    IIconManager *before = IconManager();
    auto first = std::make_unique<TIconManager>();
    auto second = std::make_unique<TIconManager>();
    EXPECT_EQ(IconManager(), second.get());
    // The older manager goes while the newer one is registered, which must change nothing.
    first.reset();
    EXPECT_EQ(IconManager(), second.get());
    second.reset();
    // The second manager came after the first, but the first is gone by now, so the registration
    // falls back past it to the earlier one.
    EXPECT_EQ(IconManager(), before);

    first = std::make_unique<TIconManager>();
    second = std::make_unique<TIconManager>();
    // The other order: when the newest goes, the one before it is still alive and takes over
    // again.
    second.reset();
    EXPECT_EQ(IconManager(), first.get());
    first.reset();
    EXPECT_EQ(IconManager(), before);
}
