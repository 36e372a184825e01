// Pasting clipboard text onto the canvas: the bytes are what another program
// put on the clipboard, pasted by the page worker's paste (the editor's own
// entry) into a small fixed page, once into the page itself and once into a
// group being edited.
//
// What the program promises:
//  - a paste adds components, or is refused (an error raised, or nothing
//    made) and the page saves byte for byte as before;
//  - one undo of a paste gives back exactly the page before, redo the pasted
//    page again;
//  - every control ID on the page stays unique;
//  - the pasted page saves, loads again and saves the same text;
//  - the page as saved loads in preview, and leaving preview leaves the
//    page's stored text alone;
//  - no crash, sanitizer report or hang on the way.

#include "../FuzzSupport.h"
#include "../FuzzTargets.h"
#include "CanvasFuzzSupport.h"

#include <components/UZorvGroup.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPageWorkerCopyHelper.h>
#include <document/UZorvPages.h>
#include <editor/UUndo.h>
#include <editor/UZorvPageWorker.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <pugixml.hpp>

#include <algorithm>
#include <exception>
#include <memory>

using namespace zvfuzz;

namespace {

/** In the pasted text these stand for the project's master page and the
 *  page pasted into (both IDs are new in every project), so that inputs can
 *  reach master instances and the paste into the page copied from. */
constexpr const char *kPasteMasterPlaceholder = "@master";
constexpr const char *kPagePlaceholder = "@page";

/** The fixed page: two components and a group of two. */
const char *const kPageControls =
    R"(<control controlID="A" controlTypeID="Button" zOrder="0" x="10" y="10" w="80" h="30" caption="A"/>)"
    R"(<control controlID="L" controlTypeID="Label" zOrder="1" x="100" y="10" w="60" h="20" caption="L"/>)"
    R"(<control controlID="G" controlTypeID="__group__" zOrder="2" x="200" y="100" w="200" h="150">)"
    R"(<controlProperties><groupChildrenDescriptors>)"
    R"(<control controlID="G1" controlTypeID="Shape" zOrder="0" x="0" y="0" w="100" h="60"/>)"
    R"(<control controlID="G2" controlTypeID="Button" zOrder="1" x="20" y="70" w="80" h="30" caption="G2"/>)"
    R"(</groupChildrenDescriptors></controlProperties></control>)";

/** The clipboard's text for the length of one input, given back after. */
class TClipboardText
{
public:
    explicit TClipboardText(const QString &AText)
    {
        QClipboard *cb = QGuiApplication::clipboard();
        if (const QMimeData *old = cb->mimeData()) {
            FOld = std::make_unique<QMimeData>();
            for (const QString &format : old->formats())
                FOld->setData(format, old->data(format));
        }
        cb->setText(AText);
    }
    ~TClipboardText()
    {
        QClipboard *cb = QGuiApplication::clipboard();
        if (FOld && !FOld->formats().isEmpty())
            cb->setMimeData(FOld.release());
        else
            cb->clear();
    }
    TClipboardText(const TClipboardText &) = delete;
    TClipboardText &operator=(const TClipboardText &) = delete;

private:
    std::unique_ptr<QMimeData> FOld;
};

struct TPastePage : TCanvasProject
{
    TPastePage()
    {
        pugi::xml_document frag;
        Check(bool(frag.load_string(kPageControls)), "the fixed page is XML");
        pugi::xml_node controls = Page->PageDocument()->ControlsData();
        for (pugi::xml_node c = frag.first_child(); c; c = c.next_sibling())
            controls.append_copy(c);
        Check(Worker->LoadPage(Page, false, false), "the fixed page loads");
    }
    /** The page as the worker saves it; the group being edited stays entered. */
    QByteArray Saved()
    {
        Check(Worker->SavePageComsData(false), "the page saves");
        return Page->PageDocument()->WriteToBytes();
    }
    int Steps() const { return Worker->UndoManager()->CurrentPage()->Header(); }
};

/** One paste of AText, into the page or into its group entered for editing,
 *  with every check. */
void PasteOnce(const QString &AText, bool AIntoGroup)
{
    TPastePage canvas;
    if (AIntoGroup) {
        auto *group = qobject_cast<TZorvGroup *>(canvas.Worker->RootGroup()->GetComByID(QStringLiteral("G"), true));
        Check(group != nullptr, "the fixed page has its group");
        canvas.Worker->EditGroup(group, false);
        Check(canvas.Worker->ActiveGroup() == group, "the group is entered");
    }
    const QString text = QString(AText)
                             .replace(QLatin1String(kPasteMasterPlaceholder), canvas.Master->ID())
                             .replace(QLatin1String(kPagePlaceholder), canvas.Page->ID());
    const QByteArray before = canvas.Saved();
    const int steps = canvas.Steps();

    QList<TZorvComponent *> made;
    bool refused = false;
    {
        TClipboardText clipboard(text);
        CopyHelper().ResetCounter();
        try {
            // The editor's paste at the remembered place; into the group at a
            // chosen offset.
            canvas.Worker->PasteComFromClipboard(made, !AIntoGroup, AIntoGroup ? QPointF(13, 17) : QPointF());
        } catch (const std::exception &) {
            refused = true;
        }
        CopyHelper().ResetCounter();
    }
    if (refused || made.isEmpty()) {
        const QByteArray after = canvas.Saved();
        Check(after == before, QStringLiteral("a refused paste leaves the page as it was, %1")
                                   .arg(FirstDifference(QString::fromUtf8(before), QString::fromUtf8(after))));
        Check(canvas.Steps() == steps, "a refused paste records no step");
        return;
    }
    const QByteArray pasted = canvas.Saved();
    const QString repeated = RepeatedControlID(pasted, TIDScope::Page);
    Check(repeated.isEmpty(), QStringLiteral("every control ID on the pasted page is unique, %1 is not").arg(repeated));
    Check(canvas.Steps() == steps + 1, "a paste is one step");

    try {
        canvas.Worker->UndoManager()->Undo();
    } catch (const std::exception &e) {
        Check(false, QStringLiteral("undoing a paste raises: %1").arg(QString::fromUtf8(e.what())));
    }
    const QByteArray undone = canvas.Saved();
    Check(undone == before, QStringLiteral("undoing a paste gives back the page before, %1")
                                .arg(FirstDifference(QString::fromUtf8(before), QString::fromUtf8(undone))));
    try {
        canvas.Worker->UndoManager()->Redo();
    } catch (const std::exception &e) {
        Check(false, QStringLiteral("redoing a paste raises: %1").arg(QString::fromUtf8(e.what())));
    }
    const QString redone = RankGuids(canvas.Saved()), pastedRanked = RankGuids(pasted);
    Check(redone == pastedRanked,
          QStringLiteral("redoing a paste gives the pasted page, %1").arg(FirstDifference(pastedRanked, redone)));

    // The pasted page as the program keeps it: saved, loaded again, saved.
    Check(canvas.Worker->SavePageComsData(true), "the pasted page saves");
    const QByteArray first = canvas.Page->PageDocument()->WriteToBytes();
    Check(canvas.Worker->LoadPage(canvas.Page, false, false), "the pasted page loads again");
    Check(canvas.Worker->SavePageComsData(true), "the pasted page loaded again saves");
    const QByteArray second = canvas.Page->PageDocument()->WriteToBytes();
    const QString firstRanked = RankGuids(first), secondRanked = RankGuids(second);
    Check(secondRanked == firstRanked, QStringLiteral("a pasted page loads and saves to the same text, %1\nfirst save:\n%2")
                                           .arg(FirstDifference(firstRanked, secondRanked), firstRanked));

    // Preview builds from a copy: the stored page stays as it is.
    canvas.Worker->SetIsPreview(true);
    try {
        canvas.Worker->LoadPageInPreviewState(canvas.Page, nullptr, 0, false, false);
    } catch (const std::exception &e) {
        Check(false, QStringLiteral("a pasted page does not load in preview: %1").arg(QString::fromUtf8(e.what())));
    }
    canvas.Worker->Clear(false, true);
    canvas.Worker->SetIsPreview(false);
    Check(canvas.Page->PageDocument()->WriteToBytes() == second, "leaving preview leaves the stored page alone");
}

} // namespace

int ZvFuzz_canvas_paste(const uint8_t *data, size_t size)
{
    SetUpCanvas();
    const QString text = QString::fromUtf8(Bytes(data, size));
    PasteOnce(text, false);
    PasteOnce(text, true);
    return 0;
}
