// Where the window's file dialogs start: in the folder last chosen for the same purpose,
// else in the user's Documents folder (home where there is none), never in the process's
// working folder. The commands run through the real window with the platform's dialogs,
// whose last step (the dialog itself) the test answers.
#include "MainWindowFixture.h"

#include <controls/UFileDialogs.h>
#include <document/UZorvProjectManager.h>
#include <foundation/HalvikSystemUtils.h>
#include <shell/UMainPopupMenus.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTreeWidget>
#include <QTest>

namespace {

class FileDialogStartTest : public zvtest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        FOldShellDialogs = SetShellFileDialogs(nullptr);
        ForgetFileDialogFolders();
        FOldRunner = SetFileDialogRunner([this](QWidget *, const TFileDialogRequest &ARequest) {
            Requests << ARequest;
            return Answers.isEmpty() ? QStringList() : QStringList{Answers.takeFirst()};
        });
        // A working folder of the test's own, so that a dialog starting there is seen.
        FOldCurrent = QDir::currentPath();
        ASSERT_TRUE(QDir().mkpath(Dir.filePath(QStringLiteral("working"))));
        ASSERT_TRUE(QDir::setCurrent(Dir.filePath(QStringLiteral("working"))));
    }
    void TearDown() override
    {
        QDir::setCurrent(FOldCurrent);
        SetFileDialogRunner(std::move(FOldRunner));
        ForgetFileDialogFolders();
        SetShellFileDialogs(FOldShellDialogs);
        MainWindowFixture::TearDown();
    }

    /** The folder a request starts in (a save dialog's proposed file lies in it). */
    static QString StartFolder(const TFileDialogRequest &ARequest)
    {
        return ARequest.Kind == TFileDialogRequest::fdSave ? QFileInfo(ARequest.Start).absolutePath()
                                                           : QFileInfo(ARequest.Start).absoluteFilePath();
    }

    QList<TFileDialogRequest> Requests;
    QStringList Answers;

private:
    IShellFileDialogs *FOldShellDialogs = nullptr;
    TFileDialogRunner FOldRunner;
    QString FOldCurrent;
};

/** A click on the project tree's first page, then the project menu's entry. */
void FromProjectMenu(TFrm_Main &AWindow, const char *AEntry)
{
    auto *tree = qobject_cast<QTreeWidget *>(AWindow.ProjectManager()->Display()->GetControl());
    ASSERT_TRUE(tree && tree->topLevelItem(0) && tree->topLevelItem(0)->childCount() > 0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->topLevelItem(0)->child(0)).center());
    TMainPopupMenus *menus = AWindow.PopupMenus();
    menus->UpdateProjectMenu();
    menus->Pop_Projects->popup(AWindow.mapToGlobal(QPoint(20, 60)));
    ASSERT_TRUE(zvtest::ClickMenuPath(menus->Pop_Projects, {QString::fromLatin1(AEntry)}));
}

} // namespace

TEST_F(FileDialogStartTest, EveryFileDialogStartsInItsLastFolderOrInDocuments)
{
    const QString project = MakeProject(QStringLiteral("Meadow.zv"), {QStringLiteral("Home"), QStringLiteral("Flowers")});
    struct TCase {
        const char *Name;
        std::function<void(TFrm_Main &)> Run;
        QString Purpose;
        TFileDialogRequest::TKind Kind;
        QString Answer; // a file in a folder of the row's own, relative to the test's folder
    };
    const auto action = [](const char *AName) {
        return [AName](TFrm_Main &AWindow) { AWindow.Action(QString::fromLatin1(AName))->trigger(); };
    };
    const auto menu = [](const char *AEntry) { return [AEntry](TFrm_Main &AWindow) { FromProjectMenu(AWindow, AEntry); }; };
    // Rows of one purpose follow each other: the later starts where the earlier chose.
    const QList<TCase> cases = {
        {"open project", action("Act_ProjectOpen"), FdpProject, TFileDialogRequest::fdOpen, "opened/Meadow.zv"},
        {"save as", action("Act_ProjectSaveAs"), FdpProject, TFileDialogRequest::fdSave, "saved/Copy.zv"},
        {"export page fragment", menu("Mu_ExportFragment"), FdpFragment, TFileDialogRequest::fdSave, "fragments/Home.zx"},
        {"import page fragment", menu("Mu_ImportFragment"), FdpFragment, TFileDialogRequest::fdOpen, "more/Missing.zx"},
        {"import component fragment", action("Act_ImportControlFragment"), FdpComFragment, TFileDialogRequest::fdOpen,
         "parts/Missing.cx"},
    };
    ASSERT_TRUE(QDir().mkpath(Dir.filePath(QStringLiteral("opened"))));
    ASSERT_TRUE(QFile::copy(project, Dir.filePath(QStringLiteral("opened/Meadow.zv"))));
    TFrm_Main &window = ShowWindow();
    const QString documents = QFileInfo(GetDocumentsDir()).isDir() ? GetDocumentsDir() : QDir::homePath();
    QHash<QString, QString> last;
    Boxes.Fallback = arOk;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString answer = Dir.filePath(c.Answer);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(answer).absolutePath()));
        // Twice: the first answers a file, the second is cancelled.
        for (int round = 0; round < 2; ++round) {
            Requests.clear();
            Answers = round == 0 ? QStringList{answer} : QStringList();
            c.Run(window);
            ASSERT_EQ(Requests.size(), 1);
            const TFileDialogRequest &r = Requests.first();
            EXPECT_EQ(r.Purpose, c.Purpose);
            EXPECT_EQ(r.Kind, c.Kind);
            EXPECT_EQ(StartFolder(r), last.value(c.Purpose, documents)) << "round " << round;
            EXPECT_NE(StartFolder(r), QDir::currentPath());
            if (round == 0)
                last.insert(c.Purpose, QFileInfo(answer).absolutePath());
        }
        ASSERT_NE(window.ProjectManager(), nullptr);
    }
    // The commands did what was answered.
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath(QStringLiteral("saved/Copy.zv"))));
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath(QStringLiteral("fragments/Home.zx"))));
}
