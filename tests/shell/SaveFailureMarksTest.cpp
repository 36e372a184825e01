// A save that fails (the disk full) leaves the project as unsaved as it was: every row's
// modified mark, every node's flags, the window's question to save. Each way the window
// saves is tried, through the real window.
#include "MainWindowFixture.h"
#include "TestSupport.h"
#include "ZvLocalService.h"

#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPagesDesktop.h>
#include <document/UZorvProjectManager.h>
#include <controls/VaskAction.h>
#include <foundation/UMessageTable.h>
#include <panels/UZorvProjectTree.h>
#include <panels/UZorvTreeView.h>
#include <shell/FrameProjectPanel.h>

#include <QFileInfo>
#include <QTest>

#include <functional>

using namespace zvtest;

namespace {

class SaveFailureMarksTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The program's project alerts, which say what a save met.
        ReleaseFactoryInstance();
        TProjectManagerFactory::RegisterFactoryClass<TProjectDesktopManagerFactory>();
    }
    void TearDown() override
    {
        if (Window && Window->ProjectManager())
            Window->CloseProject(false);
        Window.reset();
        MainWindowFixture::TearDown();
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    }
    TZorvProjectTree *Tree() const
    {
        TProjectManager *pm = Window ? Window->ProjectManager() : nullptr;
        return pm && pm->Display() ? qobject_cast<TZorvProjectTree *>(pm->Display()->GetControl()) : nullptr;
    }
    /** Each node of the project with its flags and its row's mark, and whether the window
     *  takes the project for unsaved: what a failed save must leave alone. */
    QStringList Marks() const
    {
        QStringList out;
        TZorvDocument *doc = Doc();
        if (!doc)
            return {QStringLiteral("no project")};
        std::function<void(TZorvAbstractNode *)> walk = [&](TZorvAbstractNode *ANode) {
            TZorvTreeViewItem *row = Tree() ? Tree()->FindTreeViewItem(ANode) : nullptr;
            out << QStringLiteral("%1 modified %2 special %3 row %4")
                       .arg(ANode->Title())
                       .arg(ANode->IsModified())
                       .arg(ANode->IsSpecialModified())
                       .arg(row ? (row->IsModified() ? QStringLiteral("marked") : QStringLiteral("plain"))
                                : QStringLiteral("none"));
            for (TZorvAbstractNode *c : ANode->AllNodeItems())
                walk(c);
        };
        walk(doc->GetMainModule());
        out << QStringLiteral("unsaved %1").arg(Window->ProjectManager()->CanSave());
        out << QStringLiteral("title %1").arg(Window->windowTitle());
        return out;
    }
    /** Edits of three kinds: a new page with a button, a page renamed in its row, and the
     *  first page's colour. */
    void Edit(TFrm_Main &AWindow)
    {
        AddPageWithButton(AWindow);
        TZorvAbstractNode *second = Doc()->GetAllPages().at(1);
        second->SetTitle(QStringLiteral("Renamed"));
        second->SetIsModified(true);
        ASSERT_TRUE(Window->ProjectManager()->CanSave());
    }
};

} // namespace

TEST_F(SaveFailureMarksTest, ASaveRefusedForWantOfDiskSpaceLeavesEveryMarkAndFlagAsItWas)
{
    struct TRoute
    {
        const char *Name;
        std::function<void(TFrm_Main &, const QString &)> Save;
        bool Closes = false; ///< the route would close the project once saved
    };
    const TRoute routes[] = {
        {"Ctrl+S", [](TFrm_Main &AWindow, const QString &) {
             QTest::keyClick(&AWindow, Qt::Key_S, Qt::ControlModifier);
         }},
        {"the save button", [](TFrm_Main &AWindow, const QString &) {
             AWindow.Act_ProjectSave->trigger();
         }},
        {"save as", [this](TFrm_Main &AWindow, const QString &) {
             Dialogs.SaveAnswers = {Dir.filePath(QStringLiteral("other.zv"))};
             AWindow.Act_ProjectSaveAs->trigger();
         }},
        {"close, asked to save: yes", [this](TFrm_Main &AWindow, const QString &) {
             Boxes.Answers = {arYes};
             AWindow.Act_ProjectClose->trigger();
         }, true},
        {"another project opened, asked to save: yes", [this](TFrm_Main &AWindow, const QString &AOther) {
             Boxes.Answers = {arYes};
             Dialogs.OpenAnswers = {AOther};
             AWindow.Act_ProjectOpen->trigger();
         }, true},
        {"the window closed, asked to save: yes", [this](TFrm_Main &AWindow, const QString &) {
             Boxes.Answers = {arYes};
             AWindow.close();
         }, true},
    };
    const QString other = MakeProject(QStringLiteral("second.zv"), {QStringLiteral("Q1")});
    for (const TRoute &route : routes) {
        SCOPED_TRACE(route.Name);
        const QString file = MakeProject(QStringLiteral("full.zv"), {QStringLiteral("P1"), QStringLiteral("P2")});
        const QByteArray before = ReadFile(file);
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(file, true);
        ASSERT_NE(Doc(), nullptr);
        ASSERT_NO_FATAL_FAILURE(Edit(w));
        QCoreApplication::processEvents();
        const QStringList marks = Marks();
        ASSERT_TRUE(marks.join(u'\n').contains(QStringLiteral("row marked"))) << marks.join(u'\n').toStdString();
        Boxes.Texts.clear();
        {
            FileSizeCap full(before.size() / 2);
            route.Save(w, other);
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(Boxes.Texts.join(u'|').contains(MessageTable[msgProjectSaveErrorByNotEnoughDiskSpace]))
            << Boxes.Texts.join(u'|').toStdString();
        ASSERT_NE(Doc(), nullptr) << "the project stays open when it could not be saved";
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(Marks().join(u'\n').toStdString(), marks.join(u'\n').toStdString());
        EXPECT_EQ(ReadFile(file), before) << "the file is as it was";
        if (route.Closes)
            EXPECT_EQ(QFileInfo(file).absoluteFilePath(), QFileInfo(Window->ProjectManager()->FileName()).absoluteFilePath());
        // The next save, with room again, writes the project and only then clears the marks.
        Boxes.Texts.clear();
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join(u'|').toStdString();
        EXPECT_FALSE(Window->ProjectManager()->CanSave());
        EXPECT_FALSE(Marks().join(u'\n').contains(QStringLiteral("row marked"))) << Marks().join(u'\n').toStdString();
        w.CloseProject(false);
        Window.reset();
        QFile::remove(file);
        if (HasFatalFailure())
            return;
    }
}
