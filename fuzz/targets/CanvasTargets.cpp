// Building a page onto the canvas: the bytes are a page's "controls" element,
// loaded by a page worker as a page of a one-page web project is loaded.
//
// What the program promises:
//  - a load that fails leaves the page's stored XML byte for byte as it was;
//  - a good load changes nothing in the stored controls but their z-order
//    numbers, which become what RenumberReadZOrder gives (what a kind keeps
//    as data is left as stored);
//  - what a good load built, saved, loads again and saves to the same text;
//  - the saved controls of one group that the program reads hold distinct IDs
//    (undo finds a component by its group and ID);
//  - a kind whose class is not built yet writes back, unchanged and in their
//    order, the attributes and children its element stores beyond the
//    component base's;
//  - an edit after a load (every selectable component deleted, one step)
//    undoes to the page as loaded and redoes to the page without them;
//  - no crash, sanitizer report or hang on the way.
//
// Linked apart from the other targets: it needs the widgets, the components
// and the editor.

#include "../FuzzSupport.h"
#include "../FuzzTargets.h"
#include "CanvasFuzzSupport.h"

#include <document/UDocumentParams.h>
#include <document/UZorvComXmlHelpers.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPages.h>
#include <components/UZorvComFactory.h>
#include <components/UZorvGroup.h>
#include <components/UZorvStoredChildren.h>
#include <editor/UGroupSelection.h>
#include <editor/UUndo.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UXmlNodeHelper.h>

#include <QApplication>
#include <QHash>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>

using namespace zvfuzz;

namespace {

/** How the input is parsed: besides what a stored page keeps, comments and
 *  processing instructions stay (an upgraded page's text keeps them), so the
 *  readers meet every kind of node among a control's children. */
constexpr unsigned kInputParse = pugi::parse_default | pugi::parse_comments | pugi::parse_pi;

/** A master instance whose masterID is this text refers to the project's one
 *  master page (whose ID is new in every project). */
constexpr const char *kMasterPlaceholder = "@master";

void PointAtMaster(pugi::xml_node ANode, const QByteArray &AMasterID)
{
    for (pugi::xml_node n = ANode; n;) {
        if (n.type() == pugi::node_element)
            for (pugi::xml_attribute a : n.attributes())
                if (std::strcmp(a.name(), "masterID") == 0 && std::strcmp(a.value(), kMasterPlaceholder) == 0)
                    a.set_value(AMasterID.constData());
        // Iterative, document order: a deep input must not overflow the stack here.
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != ANode && !n.next_sibling())
            n = n.parent();
        if (!n || n == ANode)
            break;
        n = n.next_sibling();
    }
}

/** What a control element stores beyond the component base's part, as text in
 *  stored order: its attributes, those of "controlProperties" and "basic",
 *  and every other child (but comments and processing instructions) of the
 *  element, of its "controlProperties" and of "basic". */
QString BeyondTheBase(pugi::xml_node AControl)
{
    static const char *const controlAttrs[] = {"controlID", "controlTypeID", "isShow", "caption", "x", "y", "w", "h",
                                               "measuredW", "measuredH", "zOrder", "locked", "sizeLocked"};
    static const char *const basicAttrs[] = {"color", "borderVisible", "borderColor", "isAutoSize", "status",
                                             "opacity", "isCommentCom", "canMove", "alias", "rotation"};
    static const char *const propChildren[] = {"basic", "states", "externalURL", "remarkText", "verticalScrollbarShow",
                                               "verticalScrollbarProgress", "horizontalScrollbarShow",
                                               "horizontalScrollbarProgress", "links", "interactiveData"};
    auto among = [](const char *AName, const auto &AList) {
        return std::any_of(std::begin(AList), std::end(AList), [AName](const char *n) { return std::strcmp(n, AName) == 0; });
    };
    auto named = [](pugi::xml_node n) { return n.type() == pugi::node_element || n.type() == pugi::node_pi; };
    // Comments and processing instructions hold no value: they are not kept.
    auto valueless = [](pugi::xml_node n) { return n.type() == pugi::node_comment || n.type() == pugi::node_pi; };
    QString out;
    // The first of a name counts: a repeated attribute is written once.
    auto attrs = [&](pugi::xml_node AElement, const auto &AList) {
        QStringList seen;
        for (pugi::xml_attribute a : AElement.attributes()) {
            const QString name = QString::fromUtf8(a.name());
            if (among(a.name(), AList) || seen.contains(name))
                continue;
            seen << name;
            out += QStringLiteral("@%1=%2 ").arg(name, QString::fromUtf8(a.value()));
        }
        out += u'|';
    };
    static const char *const none[] = {""};
    const pugi::xml_node props = AControl.child("controlProperties");
    const bool propsIsElement = props.type() == pugi::node_element;
    attrs(AControl, controlAttrs);
    for (pugi::xml_node c : AControl.children())
        if (!(named(c) && std::strcmp(c.name(), "controlProperties") == 0) && !valueless(c))
            out += QString::fromUtf8(XmlNodeToBytes(c));
    // Missing parts hold nothing: the same text as empty ones.
    if (!propsIsElement)
        return out + QStringLiteral("||");
    attrs(props, none);
    const pugi::xml_node basic = props.child("basic");
    if (basic.type() == pugi::node_element)
        attrs(basic, basicAttrs);
    else
        out += u'|';
    for (pugi::xml_node c : props.children())
        if (!(named(c) && among(c.name(), propChildren)) && !valueless(c))
            out += QString::fromUtf8(XmlNodeToBytes(c));
    if (basic.type() == pugi::node_element)
        for (pugi::xml_node c : basic.children())
            if (!valueless(c))
                out += QString::fromUtf8(XmlNodeToBytes(c));
    return out;
}

/** Each top-level control of an unbuilt kind whose ID is stored once in AControls
 *  is written back by ASaved (the saved controls) with all it stores beyond the base. */
void CheckUnbuiltKindsKeepTheirValues(pugi::xml_node AControls, pugi::xml_node ASaved)
{
    QHash<QByteArray, int> seen;
    for (pugi::xml_node c = AControls.child("control"); c; c = c.next_sibling("control"))
        ++seen[QByteArray(c.attribute("controlID").value())];
    for (pugi::xml_node c = AControls.child("control"); c; c = c.next_sibling("control")) {
        const QByteArray id(c.attribute("controlID").value());
        if (id.isEmpty() || seen.value(id) != 1 || !IsUnbuiltKind(c.attribute("controlTypeID").value()))
            continue;
        const pugi::xml_node saved = ASaved.find_child_by_attribute("control", "controlID", id.constData());
        if (!saved)
            continue; // a control the group cannot hold is dropped whole
        const QString was = BeyondTheBase(c), is = BeyondTheBase(saved);
        Check(was == is, QStringLiteral("an unbuilt kind keeps what it stores beyond the base, %1")
                             .arg(FirstDifference(was, is)));
    }
}

/** The project with the page's stored text at hand. */
struct TCanvasPage : TCanvasProject
{
    QByteArray Stored() const { return Page->PageDocument()->WriteToBytes(); }
};

} // namespace

int ZvFuzz_canvas_page(const uint8_t *data, size_t size)
{
    SetUpCanvas();
    pugi::xml_document input;
    if (!input.load_buffer(data, size, kInputParse) || !input.document_element())
        return 0;
    TCanvasPage canvas;
    pugi::xml_node controls = canvas.Page->PageDocument()->ControlsData();
    Check(bool(controls), "a new page has a controls element");
    XmlCopyNode(controls, input.document_element());
    PointAtMaster(controls, canvas.Master->ID().toUtf8());

    const QByteArray before = canvas.Stored();
    pugi::xml_document numbered;
    RenumberReadZOrder(numbered.append_copy(controls));
    const QByteArray expected = XmlNodeToBytes(numbered.first_child());
    if (!canvas.Worker->LoadPage(canvas.Page, false, false)) {
        Check(canvas.Stored() == before, "a failed load leaves the stored page as it was");
        return 0;
    }
    Check(XmlNodeToBytes(controls) == expected,
          QStringLiteral("a good load only numbers the stored controls, %1")
              .arg(FirstDifference(QString::fromUtf8(XmlNodeToBytes(numbered.first_child(), true)),
                                   QString::fromUtf8(XmlNodeToBytes(controls, true)))));
    Check(canvas.Worker->SavePageComsData(true), "a loaded page saves");
    CheckUnbuiltKindsKeepTheirValues(numbered.first_child(), controls);
    const QString repeated = RepeatedControlID(canvas.Stored(), TIDScope::Siblings);
    Check(repeated.isEmpty(), QStringLiteral("the controls of a group hold distinct IDs, %1 is not").arg(repeated));
    const QString first = RankGuids(canvas.Stored());
    Check(canvas.Worker->LoadPage(canvas.Page, false, false), "a saved page loads again");
    Check(canvas.Worker->SavePageComsData(true), "a page loaded again saves");
    const QString second = RankGuids(canvas.Stored());
    Check(second == first, QStringLiteral("a saved page loads and saves to the same text, %1\nfirst save:\n%2")
                               .arg(FirstDifference(first, second), first));

    // An edit after the load, undone and redone: the delete of everything the
    // user may select (select all, Delete).
    TZorvGroup *root = canvas.Worker->RootGroup();
    SelAll(root);
    if (root->SelItems().isEmpty())
        return 0;
    TUndoManager *undo = canvas.Worker->UndoManager();
    const int steps = undo->CurrentPage()->Header();
    DeleteSelComs(*canvas.Worker, true);
    Check(undo->CurrentPage()->Header() == steps + 1, "deleting the selection is one step");
    Check(canvas.Worker->SavePageComsData(true), "a page with its selection deleted saves");
    const QString deleted = RankGuids(canvas.Stored());
    const auto step = [&](bool AUndo) {
        try {
            AUndo ? undo->Undo() : undo->Redo();
        } catch (const std::exception &e) {
            Check(false, QStringLiteral("%1 a delete raises: %2")
                             .arg(AUndo ? QStringLiteral("undoing") : QStringLiteral("redoing"), QString::fromUtf8(e.what())));
        }
        Check(canvas.Worker->SavePageComsData(true), "a page saves after undo or redo");
        return RankGuids(canvas.Stored());
    };
    const QString undone = step(true);
    Check(undone == second, QStringLiteral("undoing a delete after a load gives the page as loaded, %1")
                                .arg(FirstDifference(second, undone)));
    const QString redone = step(false);
    Check(redone == deleted, QStringLiteral("redoing a delete after a load gives the page without the selection, %1")
                                 .arg(FirstDifference(deleted, redone)));
    return 0;
}
