// Ctrl+E on the real window: the image export dialog, OK, the files and the
// closing message; the snapshot cache follows the open project.
#include "MainWindowFixture.h"
#include "../editor/PageXmlHelpers.h"
#include "ExportChoices.h"

#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvProjectManager.h>
#include <export/pictures/FormExportSettingDlg.h>
#include <export/snapshots/UZorvCache.h>
#include <foundation/UAppRuntimeOptions.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>
#include <editor/UZorvPageWorker.h>
#include <shell/UProgramCommandServices.h>

#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace {

class TScriptedFolder : public IExportFileDialogs
{
public:
    QString ChooseFolder(QWidget *, const QString &, const QString &) override { return Answer; }
    QString ChooseSaveFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString Answer;
};

class MainExportImagesTest : public zvtest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        RegisterProgramCommands();
        FOldDialogs = SetExportFileDialogs(&Folder);
        FRuntime = TAppRuntimeOptions::Values();
        ASSERT_TRUE(CreateZorvCacheManager(Dir.filePath(QStringLiteral("cache"))));
    }
    void TearDown() override
    {
        if (Window && Window->ProjectManager())
            Window->CloseProject(false);
        Window.reset();
        ReleaseZorvCacheManager();
        TAppRuntimeOptions::SetValues(FRuntime);
        SetExportFileDialogs(FOldDialogs);
        UnregisterProgramCommands();
        MainWindowFixture::TearDown();
    }

    TScriptedFolder Folder;

private:
    IExportFileDialogs *FOldDialogs = nullptr;
    QVariantMap FRuntime;
};

} // namespace

TEST_F(MainExportImagesTest, CtrlEExportsThePagesChosenInTheDialog)
{
    const QString file = MakeProject("export.zv", {"Home", "Second"}, {}, MtMobile);
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(w.PageWorker(), nullptr);
    EXPECT_NE(ZorvCacheManager().CacheAdapter(), nullptr); // the cache renders this project's pages
    TExportData &h = *GetAppOption()->ExportData();
    h.IsPicAllProject = true;
    h.IsPicAfterOpenFolder = false;
    h.IsPicAddPageNumber = false;
    h.PicTargetDir.clear();
    const QString out = Dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    Folder.Answer = out;

    bool sawDialog = false;
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<TExportSettingDlg *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        sawDialog = true;
        QTest::mouseClick(dlg->btn_OpenFile, Qt::LeftButton);
        QTest::mouseClick(dlg->ButtonOK(), Qt::LeftButton);
    });
    QTest::keyClick(static_cast<QWidget *>(w.PageWorker()), Qt::Key_E, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_TRUE(sawDialog);
    const QString folder = QDir(out).filePath(w.ProjectManager()->Document()->MainModule()->Title());
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath("Home.png"))) << folder.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath("Second.png")));
    EXPECT_EQ(Boxes.Texts.value(Boxes.Texts.size() - 1), MessageTable[msgExportPictureDone]);
    EXPECT_EQ(w.PageWorker()->CurrentPage()->Title(), "Home");
    EXPECT_GE(ZorvCacheManager().Count(), 2);

    w.CloseProject(false);
    EXPECT_EQ(ZorvCacheManager().CacheAdapter(), nullptr);
}

namespace {

/** A shape of one colour; a comment component when asked. */
QString Box(const QString &AID, int AX, int AY, int AW, int AH, quint32 AColour, bool AComment = false)
{
    return pagexml::ControlWith(
        AID, QStringLiteral("Shape"), 0, AX, AY, AW, AH,
        QStringLiteral(R"(<controlProperties><basic color="%1" borderVisible="False" isAutoSize="False" )"
                       R"(status="MsEnabled" opacity="1" isCommentCom="%2" canMove="True" alias="" rotation="0"/>)"
                       R"(<shapeBorderType>SbRectangle</shapeBorderType></controlProperties>)")
            .arg(AColour)
            .arg(AComment ? QStringLiteral("True") : QStringLiteral("False")));
}

class MainExportImagesSweep : public MainExportImagesTest, public ::testing::WithParamInterface<TZorvPlatform>
{
protected:
    /** Ctrl+E, the choices taken in order, OK; what was written. AOffered: the choices offered after them. */
    QMap<QString, QByteArray> ExportWith(TFrm_Main &AWindow, const QStringList &AChoices, QStringList *AOffered = nullptr)
    {
        // Every export starts from the same remembered choices.
        TExportData &h = *GetAppOption()->ExportData();
        h.PicTargetDir.clear();
        h.PicZoomScale = 1;
        h.IsPicTransparent = h.IsPicAfterOpenFolder = h.IsPicDisplayEquipment = h.IsPicAddPageNumber = false;
        h.IsPicAllProject = h.IsPicAddBorder = h.IsPicIncludeOutComs = h.IsPicIncludeCommentComs = false;
        h.PicPictureExtension = QStringLiteral(".png");
        h.PicPictureQuality = 80;
        h.IsPicIncludeChildPage = h.IsPicOverrideSavePicture = h.IsPicEffectiveArea = false;
        h.PicMarginLeft = h.PicMarginTop = h.PicMarginRight = h.PicMarginBottom = 0;
        const QString out = Dir.filePath(QStringLiteral("runs/%1").arg(++FRun));
        QDir().mkpath(out);
        {
            // A file where the open page's picture goes: only overwriting replaces it.
            QFile stale(QDir(out).filePath(QStringLiteral("Home.png")));
            stale.open(QIODevice::WriteOnly);
            stale.write("stale");
        }
        Folder.Answer = out;
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<TExportSettingDlg *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            seen = true;
            QTest::mouseClick(dlg->btn_OpenFile, Qt::LeftButton);
            for (const QString &c : AChoices)
                zvtest::Choose(dlg, c);
            if (AOffered)
                *AOffered = zvtest::Offered(dlg, {QStringLiteral("chk_OpenFolder")});
            QTest::mouseClick(dlg->ButtonOK(), Qt::LeftButton);
        });
        QTest::keyClick(static_cast<QWidget *>(AWindow.PageWorker()), Qt::Key_E, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_TRUE(seen);
        EXPECT_EQ(Boxes.Texts.value(Boxes.Texts.size() - 1), MessageTable[msgExportPictureDone]) << AChoices.join(u',').toStdString();
        return zvtest::Written(out);
    }

private:
    int FRun = 0;
};

} // namespace

TEST_P(MainExportImagesSweep, EveryChoiceTheDialogOffersWritesSomethingElse)
{
    // Home holds a shape, one half outside the page and a markup; a page below it and one beside it.
    const TZorvPlatform platform = GetParam();
    const QString file = MakeProject("sweep.zv", {"Home", "Beside"}, [](TZorvDocument *D) {
        TZorvPage *home = D->GetFirstPage();
        const int w = D->ProjectParam().Params.FDefaultPageSize.width();
        pagexml::AppendControls(home->PageDocument()->ControlsData(),
                                Box("A", 40, 40, 120, 80, 0xFF2060C0) + Box("Out", w - 40, 120, 120, 60, 0xFFC02020) +
                                    Box("Note", 60, 200, 100, 40, 0xFFE0C020, true));
        D->AddPage(home, QStringLiteral("Below"));
        // Pages of their own colour, as a new project's are white.
        for (TZorvPage *page : D->GetAllPages())
            page->PageDocument()->SetBackgroundColor(0xFFF4F0E0);
    }, platform);
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(w.PageWorker(), nullptr);

    QStringList offered;
    const QMap<QString, QByteArray> plain = ExportWith(w, {}, &offered);
    ASSERT_GT(plain.size(), 1); // a picture beside the file that was there
    ASSERT_FALSE(offered.isEmpty());
    ASSERT_TRUE(ExportWith(w, {}) == plain) << "the same choices write the same";
    for (const QString &choice : std::as_const(offered)) {
        QStringList then;
        const QMap<QString, QByteArray> chosen = ExportWith(w, {choice}, &then);
        EXPECT_TRUE(chosen != plain) << choice.toStdString() << " writes what the dialog wrote without it: "
                                     << QStringList(chosen.keys()).join(u',').toStdString();
        // The choices this one opens: each writes something else again.
        for (const QString &next : std::as_const(then)) {
            if (!offered.contains(next)) {
                EXPECT_TRUE(ExportWith(w, {choice, next}) != chosen)
                    << next.toStdString() << " after " << choice.toStdString() << " writes what was written without it";
            }
        }
    }
}

std::string PlatformName(const ::testing::TestParamInfo<TZorvPlatform> &AInfo)
{
    static const char *const names[] = {"Mobile", "Pad", "Web", "Desktop", "Blank", "Custom"};
    return names[int(AInfo.param)];
}

INSTANTIATE_TEST_SUITE_P(Platforms, MainExportImagesSweep,
                         ::testing::Values(MtMobile, MtDesktop, MtWeb, MtBlank, MtCustom), PlatformName);
