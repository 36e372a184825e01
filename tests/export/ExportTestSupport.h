/*
 * Builds a document in memory from control XML and loads its single page into a worker, optionally
 * with a shell on top. A test calls Make first, then reads components through Com or waits with
 * Settle after changing something the shell draws. The display factory is separate: it lets a test
 * decide which tree nodes count as selected by filling a list that its displays read live.
 */
#pragma once

// A one-page project of a chosen platform and a page worker showing its page,
// for the export library's tests.

#include "../editor/EditorProjectFixture.h"
#include "../editor/PageXmlHelpers.h"
#include "ZvLocalService.h"

#include <components/UZorvGroup.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectManager.h>
#include <editor/UZorvPageShell.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvShellFrame.h>
#include <foundation/UXmlNodeHelper.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <memory>

namespace exporttest {

/** A shape of one colour without a border; AComment makes it a comment component. */
inline QString Shape(const QString &AID, int AZ, int AX, int AY, int AW, int AH, quint32 AColor, bool AComment = false,
                     const QString &AType = QStringLiteral("Shape"))
{
    // The colour goes in as a decimal number, since arg prints a quint32 in base ten: 0xFF804020
    // becomes 4286595104.
    return pagexml::ControlWith(
        AID, AType, AZ, AX, AY, AW, AH,
        QStringLiteral(R"(<controlProperties><basic color="%1" borderVisible="False" borderColor="4281545523" )"
                       R"(isAutoSize="False" status="MsEnabled" opacity="1" isCommentCom="%2" canMove="True" alias="" )"
                       R"(rotation="0"/><shapeBorderType>SbRectangle</shapeBorderType></controlProperties>)")
            .arg(AColor)
            .arg(AComment ? QStringLiteral("True") : QStringLiteral("False")));
}

} // namespace exporttest

/** The project tree's selection as the test sets it. */
class TSelectingDisplays : public IProjectDisplayFactory
{
public:
    // Holds a reference to the factory's list, not a copy, so a test may change Selection after
    // the display exists. The factory must therefore outlive its displays.
    class TDisplay : public TSimpleProjectDisplay
    {
    public:
        TDisplay(QObject *AParent, QList<TZorvAbstractNode *> &ASelection)
            : TSimpleProjectDisplay(AParent), FSelection(ASelection)
        {
        }
        QList<TZorvAbstractNode *> GetSelectedPages() override { return FSelection; }
        int GetSelectedPageCount() override { return int(FSelection.size()); }

    private:
        QList<TZorvAbstractNode *> &FSelection;
    };
    std::shared_ptr<IProjectDisplay> CreateProjectDisplay(QObject *AParent, TProjectManager *) override
    {
        return std::make_shared<TDisplay>(AParent, Selection);
    }
    std::shared_ptr<IMasterDisplay> CreateMasterDisplay(QObject *, TProjectManager *) override { return nullptr; }
    QList<TZorvAbstractNode *> Selection;
};

/** A project of one platform whose first page the worker shows. */
class ExportPageFixture : public EditorProjectFixture
{
protected:
    // Releases in reverse order of building: the shell was made over the worker, and the worker
    // was given a raw pointer to the document.
    void TearDown() override
    {
        Shell.reset();
        Worker.reset();
        Doc.reset();
        EditorProjectFixture::TearDown();
    }

    /** A project of the platform; its page APageSize in AColor with the controls. */
    void Make(TZorvPlatform APlatform, QSize APageSize, const QString &AControls, quint32 AColor = 0xFF3366CC,
              bool AWithShell = false)
    {
        // Platform and default size are set before AddPage, so the page is created with them
        // already in place.
        Doc = std::make_unique<TZorvDocument>();
        Doc->ProjectParam().Params.ZorvPlatform = APlatform;
        Doc->ProjectParam().Params.FDefaultPageSize = APageSize;
        Page = Doc->AddPage(Doc->MainModule(), QStringLiteral("P"));
        Page->PageDocument()->SetPageSize(APageSize);
        Page->PageDocument()->SetBackgroundColor(AColor);
        // Whatever controls the new page came with are removed, so the page holds AControls and
        // nothing else.
        pugi::xml_node controls = Page->PageDocument()->ControlsData();
        XmlClearNode(controls);
        pagexml::AppendControls(controls, AControls);
        Worker = std::make_unique<TZorvPageWorker>(Doc->ProjectParam().Params);
        Worker->resize(1200, 900);
        Worker->SetDocument(Doc.get());
        if (AWithShell)
            Shell = std::make_unique<TZorvPageShell>(Worker.get());
        // A failed ASSERT returns from Make alone; the calling test carries on unless it checks
        // for a fatal failure itself.
        ASSERT_TRUE(Worker->LoadPage(Page, false, false));
        if (Shell)
            Settle();
    }

    // Needs a Make call with AWithShell set, because Shell is null otherwise and is dereferenced
    // here.
    void Settle()
    {
        ASSERT_TRUE(zvtest::WaitFor([this] { return !Shell->Frame()->IsChangePending(); }))
            << "the frame's picture step never ran";
    }

    TZorvComponent *Com(const QString &AID) const { return Worker->RootGroup()->GetComByID(AID, true); }

    std::unique_ptr<TZorvDocument> Doc;
    // Not owned here; the node belongs to the project in Doc.
    TZorvPage *Page = nullptr;
    std::unique_ptr<TZorvPageWorker> Worker;
    std::unique_ptr<TZorvPageShell> Shell;
};
