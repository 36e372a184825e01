// The main window keeps the program's icon libraries while it is open: the
// icon kinds find their pictures and glyphs through it.
#include "MainWindowFixture.h"

#include "../assets/IconLibTestSupport.h"

#include <assets/UIconManager.h>
#include <document/UIconLibraryService.h>
#include <foundation/UZorvDataDirs.h>

#include <QDir>
#include <QTemporaryDir>

class MainIconLibraryTest : public zvtest::MainWindowFixture
{
protected:
    void TearDown() override
    {
        zvtest::MainWindowFixture::TearDown();
        SetIconLibBaseDir(QString());
        QFile::remove(GetConfigDir() + QStringLiteral("/png_icon.xml"));
        QFile::remove(GetConfigDir() + QStringLiteral("/svg_icon.xml"));
    }
    /** The program's two library folders with one icon per required file. */
    void WriteLibraries()
    {
        using namespace icontest;
        SetIconLibBaseDir(Libs.path());
        const QString icons = GetIconsDir();
        QDir().mkpath(icons + QStringLiteral("/wireframe"));
        QDir().mkpath(icons + QStringLiteral("/svg"));
        WritePngLibrary(icons + QStringLiteral("/wireframe/free.zvi2"), QString(), {{QStringLiteral("Emoticon.png")}});
        WritePngLibrary(icons + QStringLiteral("/wireframe/charge.zvi2"), QString(), {{QStringLiteral("Bold.png")}});
        int code = 0xE900;
        for (const QString &name : TIconManager::VectorLibraryFiles())
            WriteSvgLibrary(icons + QStringLiteral("/svg/") + name + QStringLiteral(".zvi2"),
                            QStringLiteral("Name=\"%1\"").arg(name), {{QString::number(code++, 16).toUpper() + QStringLiteral(".svg")}});
    }
    QTemporaryDir Libs;
};

TEST_F(MainIconLibraryTest, TheOpenWindowLendsItsLibrariesToTheIconKinds)
{
    WriteLibraries();
    IIconManager *before = IconManager();
    ShowWindow();
    ASSERT_NE(IconManager(), nullptr);
    IZorvIconAsset *emoticon = IconManager()->FindPngAsset(QStringLiteral("Emoticon.png"));
    ASSERT_NE(emoticon, nullptr);
    EXPECT_FALSE(emoticon->GetBitmap().isNull());
    ASSERT_NE(IconManager()->FindSvgAsset(QStringLiteral("hkiconfontB_E907.svg")), nullptr);
    Window.reset();
    EXPECT_EQ(IconManager(), before);
}

TEST_F(MainIconLibraryTest, AWindowWithoutLibraryFolderStartsAndFindsNothing)
{
    SetIconLibBaseDir(Libs.filePath(QStringLiteral("none")));
    ShowWindow();
    ASSERT_NE(IconManager(), nullptr);
    EXPECT_EQ(IconManager()->FindPngAsset(QStringLiteral("Emoticon.png")), nullptr);
}
