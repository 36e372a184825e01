// Guide lines made with the mouse in the program's work area belong to the
// page they were made on: they come back when the page is shown again, and a
// save (while the page is shown or after leaving it) writes them into the
// project file.

#include "EditorProjectFixture.h"
#include "ScriptedAlerts.h"

#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UZorvaneOptions.h>

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

/** The window's answer to the project's save events: the shown page is written first. */
class TWindowEvents : public TTestProjectEvents
{
public:
    // Only the before-save event does work here; other events pass through without effect. The
    // second argument tells the writer whether the save is part of closing the project.
    void DoProjectSaveEvent(TProjectSaveEvent AEvent, TProjectSaveStorageType AType) override
    {
        if (AEvent == evtBeforeSave)
            ZvWriteShownPageBeforeSave(Container, AType == sstCloseProject);
    }

    // Not owned. OpenWindow sets it and CloseWindow sets it back to null before the window is
    // destroyed, so a save event can't reach a deleted container.
    TZorvPageWorkContainer *Container = nullptr;
};

struct TLine {
    bool IsHori;
    float Value;
};

class GuideLinesKept : public ProjectManagerFixture
{
protected:
    void SetUp() override
    {
        // The options belong to the whole application, so their values are noted before OpenWindow
        // turns the ruler on, and TearDown can hand them back unchanged to the tests that follow.
        const TWorkerData &opt = *GetAppOption()->Worker();
        FOldShow = opt.IsShowGuideLines;
        FOldLastShow = opt.IsLastShowGuideLines;
        FOldRuler = opt.IsShowRuler;
        SetUpManager(&Events);
    }
    void TearDown() override
    {
        // The window goes first because its worker points to the project's document, which the
        // base class takes down next. The options come last, so nothing done while closing can
        // overwrite the restored values.
        CloseWindow();
        ProjectManagerFixture::TearDown();
        TWorkerData &opt = *GetAppOption()->Worker();
        opt.IsShowGuideLines = FOldShow;
        opt.IsLastShowGuideLines = FOldLastShow;
        opt.IsShowRuler = FOldRuler;
    }

    /** The work area as the program's window sets it up, showing APage. */
    void OpenWindow(TZorvPage *APage)
    {
        Window = std::make_unique<QMainWindow>();
        Window->resize(1000, 760);
        // Container and worker are handed to Qt parents, so resetting Window deletes the whole
        // tree and neither needs a delete of its own.
        Container = new TZorvPageWorkContainer(Window.get());
        auto *worker = new TZorvPageWorker(PM->Document()->ProjectParam().Params, Container);
        worker->SetDocument(PM->Document());
        Container->SetWorker(worker);
        // The keeping of guide lines is set up before the first page is shown, because the
        // reopening tests expect the saved lines right after this function, with no further page
        // switch.
        ZvKeepGuideLinesInPages(Container);
        Window->setCentralWidget(Container);
        Events.Container = Container;
        ASSERT_TRUE(ZvShowPageInWorkArea(Container, APage));
        // The drags start on the rulers, so these must be visible, and the pending show and layout
        // events must be processed, before a test sends mouse input.
        Container->SetIsShowRuler(true);
        Window->show();
        QApplication::processEvents();
    }
    void CloseWindow()
    {
        // Calling this with no window open does nothing, which lets TearDown call it after a test
        // has already closed its window.
        Events.Container = nullptr;
        Container = nullptr;
        Window.reset();
    }
    void Show(TZorvPage *APage) { ASSERT_TRUE(ZvShowPageInWorkArea(Container, APage)); }

    /** A new guide line dragged with the mouse from a ruler to the ruler position APos. */
    void DragFromRuler(bool AFromHoriRuler, int APos)
    {
        // The press lands 10 px inside the ruler and the release 80 px along the same axis, with
        // APos fixed on the other. DragFromRuler(true, 240) goes from (240, 10) to (240, 80) and
        // gives a line whose IsHori is true.
        TZorvRuler *ruler = AFromHoriRuler ? Container->HoriRuler() : Container->VertRuler();
        const QPoint from = AFromHoriRuler ? QPoint(APos, 10) : QPoint(10, APos);
        const QPoint to = AFromHoriRuler ? QPoint(APos, 80) : QPoint(80, APos);
        QTest::mousePress(ruler, Qt::LeftButton, {}, from);
        // A move has no button of its own, so the changed button is NoButton, while LeftButton
        // among the held buttons marks it as part of a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), ruler->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(ruler, &move);
        QTest::mouseRelease(ruler, Qt::LeftButton, {}, to);
    }
    /** The lines the work area shows now, in page pixels. */
    QList<TLine> Shown() const
    {
        // The values are copied out, so a list taken before a page switch stays as it was and can
        // be compared with what is shown later.
        QList<TLine> lines;
        for (const TGuideLineValue &v : Container->GuideLineValueList())
            lines << TLine{v.IsHori, v.Value};
        return lines;
    }
    static void ExpectSame(const QList<TLine> &AGot, const QList<TLine> &AWant, const char *AWhen)
    {
        // The sizes must agree before the loop, since AWant is indexed with AGot's range. The
        // order of the lines counts too.
        ASSERT_EQ(AGot.size(), AWant.size()) << AWhen;
        for (qsizetype i = 0; i < AGot.size(); ++i) {
            EXPECT_EQ(AGot[i].IsHori, AWant[i].IsHori) << AWhen << ", line " << i;
            EXPECT_FLOAT_EQ(AGot[i].Value, AWant[i].Value) << AWhen << ", line " << i;
        }
    }
    TZorvPage *PageByTitle(const QString &ATitle) const
    {
        // Gives the first match in page order, or null when no page has the title.
        for (TZorvPage *p : PM->Document()->GetAllPages())
            if (p->Title() == ATitle)
                return p;
        return nullptr;
    }
    /** Closes the window and the project, and opens the saved file again. */
    void Reopen(const QString &AFile)
    {
        // The window must close while its document still exists. Page pointers taken before this
        // call belong to the closed project, so callers look their pages up again by title or
        // position.
        CloseWindow();
        PM->CloseProject();
        ASSERT_TRUE(PM->OpenProject(&Parent, &MasterParent, AFile, false)) << Boxes.Texts.join("|").toStdString();
    }

    QTemporaryDir Dir;
    TWindowEvents Events;
    zvtest::TScriptedAlerts Boxes;
    std::unique_ptr<QMainWindow> Window;
    TZorvPageWorkContainer *Container = nullptr;
    bool FOldShow = false, FOldLastShow = false, FOldRuler = false;
};

TEST_F(GuideLinesKept, DraggedLinesSurviveAPageSwitchASaveAndReopening)
{
    // Saved while the lines' page is shown, and saved after leaving it.
    for (const bool leaveFirst : {false, true}) {
        // Both passes share one fixture, so the trace tells which order of leaving and saving
        // failed.
        SCOPED_TRACE(leaveFirst ? "saved from the other page" : "saved on the page");
        TZorvProjectParams params;
        params.ZorvPlatform = MtWeb;
        ASSERT_TRUE(PM->CreateNew(&Parent, &MasterParent, params));
        TZorvPage *first = PM->Document()->GetFirstPage();
        first->SetTitle(QStringLiteral("First"));
        TZorvPage *second = PM->Document()->AddPage(PM->Document()->MainModule(), QStringLiteral("Second"));
        OpenWindow(first);

        DragFromRuler(true, 240);
        DragFromRuler(false, 170);
        const QList<TLine> made = Shown();
        ASSERT_EQ(made.size(), 2);
        EXPECT_TRUE(made[0].IsHori);
        EXPECT_FALSE(made[1].IsHori);

        Show(second);
        // Leaving a page has to clear its lines from the work area; otherwise they would be taken
        // for lines of the second page.
        EXPECT_TRUE(Shown().isEmpty()) << "the other page has no lines";
        DragFromRuler(true, 300);
        const QList<TLine> other = Shown();
        Show(first);
        ExpectSame(Shown(), made, "back on the first page");
        if (leaveFirst)
            Show(second);

        // A new project has no file yet, so the answer for the save is prepared first. Each pass
        // uses its own name and so doesn't meet the other's file.
        Shell.Answer = Dir.filePath(leaveFirst ? QStringLiteral("Left") : QStringLiteral("Shown"));
        ASSERT_TRUE(PM->Save()) << Boxes.Texts.join("|").toStdString();
        // Read back from the manager, before Reopen closes the project, so the test needn't know
        // how the final name is formed.
        const QString file = PM->FileName();
        Reopen(file);
        OpenWindow(PageByTitle(QStringLiteral("First")));
        ExpectSame(Shown(), made, "the first page reopened");
        Show(PageByTitle(QStringLiteral("Second")));
        ExpectSame(Shown(), other, "the second page reopened");
        CloseWindow();
        PM->CloseProject();
    }
}

TEST_F(GuideLinesKept, ALineDeletedOnItsRulerIsGoneAfterTheSave)
{
    ASSERT_TRUE(PM->CreateNew(&Parent, &MasterParent, TZorvProjectParams()));
    TZorvPage *page = PM->Document()->GetFirstPage();
    OpenWindow(page);
    DragFromRuler(false, 150);
    DragFromRuler(false, 260);
    ASSERT_EQ(Shown().size(), 2);
    Shell.Answer = Dir.filePath(QStringLiteral("Two"));
    ASSERT_TRUE(PM->Save());
    // The save has cleared the flag, so the modified state expected after the second drag can come
    // only from the deletion.
    EXPECT_FALSE(page->IsModified());

    // The second line dragged back onto its ruler: it goes after its release.
    const QList<TLine> kept{Shown()[0]};
    TZorvRuler *ruler = Container->VertRuler();
    // Shown gives page pixels while the mouse works in ruler pixels, so the line's position is
    // converted and rounded to hit it. The drag then ends at y = -40, beyond the ruler's top edge.
    const QPoint at(3, qRound(Container->PageToRuler(false, Shown()[1].Value)));
    QTest::mousePress(ruler, Qt::LeftButton, {}, at);
    QMouseEvent move(QEvent::MouseMove, QPointF(3, -40), ruler->mapToGlobal(QPointF(3, -40)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ruler, &move);
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(3, -40));
    ExpectSame(Shown(), kept, "after the drag");
    EXPECT_TRUE(page->IsModified());

    // The project has its file from the first save, so no new answer is set. Reopening then shows
    // that the deleted line has also left the file.
    ASSERT_TRUE(PM->Save());
    const QString file = PM->FileName();
    Reopen(file);
    OpenWindow(PM->Document()->GetFirstPage());
    ExpectSame(Shown(), kept, "reopened");
}

} // namespace
