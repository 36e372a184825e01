// Whole editing sessions through the real main window: a project with folders,
// pages with sub-pages, a master and a popup is opened, and a seeded sequence of
// what a designer does (tree clicks and commands, components from the catalogue,
// selections, nudges and drags, typed values and texts, clipboard, undo, preview,
// saves, save as, close and reopen) is sent as mouse and keys to the real tree,
// canvas, catalogue and inspector. After every save a second, independent read of
// the file must hold what the window held; the modified flag must follow the edits.
//
// A failing seed prints its steps as a test that replays them.
// ZV_SESSION_SEEDS=N runs N seeds beyond the fixed ones (ZV_SESSION_FIRST_SEED
// picks where they start).
#include "MainWindowFixture.h"

#include "TestSupport.h"
#include "ZvLocalService.h"

#include <components/UZorvComArrow.h>
#include <components/UZorvComBase.h>
#include <components/UZorvComInterface.h>
#include <components/UZorvGroup.h>
#include <controls/UPromptWindows.h>
#include <controls/VaskListBox.h>
#include <controls/VaskSmallControls.h>
#include <document/UZorvComModels.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageInterface.h>
#include <document/ZipFileEx.h>
#include <editor/UTextInput.h>
#include <document/UZorvLinksData.h>
#include <editor/ULinkBarList.h>
#include <editor/ULinkDragButtons.h>
#include <components/UZorvGroupExts.h>
#include <foundation/UAppRuntimeOptions.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <kinds/ZvKindsRegistration.h>
#include <panels/UPropPanelContainer.h>
#include <panels/UZorvProjectTree.h>
#include <panels/UZorvPropertyControl.h>
#include <panels/UZorvPropertyPanel.h>
#include <shell/FrameProjectPanel.h>
#include <shell/UMainPlacing.h>
#include <shell/UMainPopupMenus.h>
#include <shell/UShellPreview.h>
#include <controls/URootUI.h>
#include <preview/UZorvPreviewController.h>
#include <preview/UZorvPreviewSession.h>

#include <pugixml.hpp>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QContextMenuEvent>
#include <QMap>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScreen>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QSet>
#include <QLineEdit>
#include <QWheelEvent>

#include <sstream>

namespace {

using zvtest::MainWindowFixture;

// ---------------------------------------------------------------------------
// Step kinds that only reach a fault known and being mended elsewhere. Each
// switch leaves its kind out of the sessions, or keeps it to the cases that
// do not reach the fault, until the mend is merged; then set it to false.

/** A page holding a master instance or a popup, read and written back unchanged, is
 *  not written as stored (the popup as 46 x 46, the master's children with new IDs),
 *  and an edit of a sub-page marks the pages above it, so they are written too: such
 *  pages (Home and Checkout of the fixture, their clones and every page under them)
 *  are not opened, moved, cloned or given children, and no page one of them links to
 *  is deleted. */
constexpr bool kAvoidPagesWrittenNotAsStored = false;
/** Making, cloning or deleting a page drops the unsaved edits of the page on
 *  screen: such commands run only while nothing is unsaved. */
constexpr bool kTreeCommandsOnlyWhenSaved = false;
/** The in-place text editor cannot be finished by Enter or by a click elsewhere:
 *  a typed text is only cancelled. */
constexpr bool kInPlaceTextOnlyCancelled = false;
/** Preview runs only while nothing is unsaved (a page undone back to its last save after a
 *  visit elsewhere kept the edits written when it was left, unmarked). */
constexpr bool kPreviewOnlyWhenSaved = false;
/** Found by the sessions, not mended: a folder's row counts its pages as "Folder (1)"
 *  where it holds two (a folder moved under a page, then given pages), and after
 *  reopening the same folder shows no count. Rows are compared without their counts. */
constexpr bool kTreeRowCountsLeftOut = false;
/** F5 and Escape mark the project modified though nothing was edited (and, in seed
 *  1012 of the further seeds, leave the page's components changed without a mark):
 *  the preview's page counts as edited, and the modified flag is not checked after it. */
constexpr bool kPreviewMarksModified = false;
/** A page the editor shows without the tree opening it (a preview ending on another
 *  page) is not stored as the last open page, so reopening shows the page opened
 *  before it. The page shown after reopening is not compared. */
constexpr bool kLinkOpenedPageNotRemembered = false;

// ---------------------------------------------------------------------------
// The steps.

enum class Do {
    ClickPage,
    NewPage,
    NewChildPage,
    NewFolder,
    ClonePage,
    DeletePage,
    MovePage,
    AddByDoubleClick,
    AddByDrag,
    ClickComponent,
    Marquee,
    SelectAll,
    Nudge,
    DragComponent,
    TypeX,
    TypeText,
    Copy,
    Paste,
    Duplicate,
    Group,
    Undo,
    Redo,
    Preview,
    Save,
    SaveAs,
    Reopen,
    TreeCtrlEnter,
    TreeF2,
    TreeCtrlA,
    WheelZoom,
    // Mixed into the seeds' sessions by WithWindowCommandSteps.
    TypeThenCommand,
    OpenDamaged,
};

const char *const kDoNames[] = {
    "ClickPage", "NewPage",  "NewChildPage", "NewFolder", "ClonePage", "DeletePage", "MovePage",
    "AddByDoubleClick", "AddByDrag", "ClickComponent", "Marquee", "SelectAll", "Nudge", "DragComponent",
    "TypeX", "TypeText", "Copy", "Paste", "Duplicate", "Group", "Undo", "Redo", "Preview", "Save",
    "SaveAs", "Reopen",
    "TreeCtrlEnter", "TreeF2", "TreeCtrlA", "WheelZoom",
    "TypeThenCommand", "OpenDamaged",
};

/** One step; A, B and C pick among what is there when the step runs. */
struct TStep
{
    Do Kind;
    int A = 0, B = 0, C = 0;
};

/** How often each kind comes up. */
const QList<QPair<Do, int>> kWeights = {
    {Do::ClickPage, 14},     {Do::NewPage, 3},         {Do::NewChildPage, 2}, {Do::NewFolder, 1},
    {Do::ClonePage, 2},      {Do::DeletePage, 2},      {Do::MovePage, 2},     {Do::AddByDoubleClick, 5},
    {Do::AddByDrag, 4},      {Do::ClickComponent, 12}, {Do::Marquee, 4},      {Do::SelectAll, 3},
    {Do::Nudge, 8},          {Do::DragComponent, 6},   {Do::TypeX, 5},        {Do::TypeText, 5},
    {Do::Copy, 3},           {Do::Paste, 3},           {Do::Duplicate, 3},    {Do::Group, 3},
    {Do::Undo, 5},           {Do::Redo, 3},            {Do::Preview, 2},      {Do::Save, 7},
    {Do::SaveAs, 1},         {Do::Reopen, 1},
    {Do::TreeCtrlEnter, 2},  {Do::TreeF2, 2},          {Do::TreeCtrlA, 2},    {Do::WheelZoom, 3},
};

QList<TStep> MakeSession(quint32 ASeed)
{
    QRandomGenerator rnd(ASeed);
    int total = 0;
    for (const auto &w : kWeights)
        total += w.second;
    QList<TStep> steps;
    const int count = 100 + int(rnd.bounded(201));
    for (int i = 0; i < count; ++i) {
        int pick = int(rnd.bounded(total));
        Do kind = kWeights.first().first;
        for (const auto &w : kWeights) {
            if (pick < w.second) {
                kind = w.first;
                break;
            }
            pick -= w.second;
        }
        steps << TStep{kind, int(rnd.bounded(1000)), int(rnd.bounded(1000)), int(rnd.bounded(1000))};
    }
    steps << TStep{Do::Save} << TStep{Do::Reopen};
    return steps;
}

/** The steps with window commands given while the in-place editor holds typed text, and
 *  opens of damaged files, mixed in from a generator of their own: the steps MakeSession
 *  draws stay as they were, in their order. */
QList<TStep> WithWindowCommandSteps(const QList<TStep> &ASteps, quint32 ASeed)
{
    QRandomGenerator rnd(ASeed ^ 0x5EC7A11Du);
    QList<TStep> out;
    for (const TStep &s : ASteps) {
        const int pick = int(rnd.bounded(1000));
        if (pick < 40)
            out << TStep{Do::TypeThenCommand, int(rnd.bounded(1000)), int(rnd.bounded(1000)), int(rnd.bounded(1000))};
        else if (pick < 55)
            out << TStep{Do::OpenDamaged, int(rnd.bounded(1000)), int(rnd.bounded(1000)), int(rnd.bounded(1000))};
        out << s;
    }
    return out;
}

QString StepText(const TStep &S)
{
    return QStringLiteral("{Do::%1, %2, %3, %4}").arg(QLatin1String(kDoNames[int(S.Kind)])).arg(S.A).arg(S.B).arg(S.C);
}

// ---------------------------------------------------------------------------
// What a saved file and the window hold.

/** Where two XML texts differ, node by node (whitespace-only text aside); empty when
 *  equal. With AStoredKept the actual text may add to the expected one (attributes,
 *  elements, the defaults a component writes once it is loaded) but must keep every
 *  element, attribute and text the expected one stores, in order. The page's measured
 *  size and control count, which loading and writing a page add, are left out. */
QString XmlDifference(const QByteArray &AActual, const QByteArray &AExpected, bool AStoredKept = false)
{
    pugi::xml_document a, b;
    if (!a.load_buffer(AActual.constData(), size_t(AActual.size())))
        return QStringLiteral("the first text is no XML");
    if (!b.load_buffer(AExpected.constData(), size_t(AExpected.size())))
        return QStringLiteral("the second text is no XML");
    const auto key = [](pugi::xml_node n) {
        return QString::fromUtf8(n.name()) + QLatin1Char('|') + QString::fromUtf8(n.attribute("controlID").value());
    };
    std::function<QString(pugi::xml_node, pugi::xml_node, const QString &)> walk =
        [&](pugi::xml_node x, pugi::xml_node y, const QString &APath) -> QString {
        const QString here = APath + QLatin1Char('/') + QString::fromUtf8(x.name()) +
                             (x.attribute("controlID") ? QStringLiteral("[%1]").arg(x.attribute("controlID").value())
                                                       : QString());
        if (x.type() != y.type() || qstrcmp(x.name(), y.name()) != 0)
            return QStringLiteral("%1: <%2> against <%3>").arg(here, QString::fromUtf8(x.name()), QString::fromUtf8(y.name()));
        if (qstrcmp(x.value(), y.value()) != 0)
            return QStringLiteral("%1: text \"%2\" against \"%3\"").arg(here, QString::fromUtf8(x.value()), QString::fromUtf8(y.value()));
        QMap<QString, QString> ax, ay;
        for (pugi::xml_attribute t : x.attributes())
            ax.insert(QString::fromUtf8(t.name()), QString::fromUtf8(t.value()));
        for (pugi::xml_attribute t : y.attributes())
            ay.insert(QString::fromUtf8(t.name()), QString::fromUtf8(t.value()));
        for (const char *derived : {"defaultW", "defaultH", "measureW", "measureH", "mobileScreenScale", "controlCount"}) {
            ax.remove(QString::fromLatin1(derived));
            ay.remove(QString::fromLatin1(derived));
        }
        QStringList d;
        for (auto it = ay.cbegin(); it != ay.cend(); ++it)
            if (ax.value(it.key(), QStringLiteral("(none)")) != it.value())
                d << QStringLiteral("%1=\"%2\" against \"%3\"").arg(it.key(), ax.value(it.key(), QStringLiteral("(none)")),
                                                                    it.value());
        if (!AStoredKept)
            for (auto it = ax.cbegin(); it != ax.cend(); ++it)
                if (!ay.contains(it.key()))
                    d << QStringLiteral("%1=\"%2\" against (none)").arg(it.key(), it.value());
        if (!d.isEmpty())
            return here + QStringLiteral(": ") + d.join(QStringLiteral(", "));
        pugi::xml_node cx = x.first_child();
        for (pugi::xml_node cy = y.first_child(); cy; cy = cy.next_sibling()) {
            if (AStoredKept)
                while (cx && key(cx) != key(cy))
                    cx = cx.next_sibling();
            if (!cx)
                return QStringLiteral("%1: <%2> is gone").arg(here, key(cy));
            const QString diff = walk(cx, cy, here);
            if (!diff.isEmpty())
                return diff;
            cx = cx.next_sibling();
        }
        if (cx && !AStoredKept)
            return QStringLiteral("%1: <%2> is new").arg(here, key(cx));
        return QString();
    };
    return walk(a.document_element(), b.document_element(), QString());
}

/** The pages and masters of a saved file, by ID, as the file holds them. */
QMap<QString, QByteArray> FileEntries(const QString &AFile)
{
    QMap<QString, QByteArray> out;
    TZipFileEx zip;
    zip.Open(AFile, zmRead);
    for (const QString &name : zip.FileNames()) {
        if (!name.endsWith(QLatin1String(".zbx")) ||
            !(name.startsWith(QLatin1String("ZBX/")) || name.startsWith(QLatin1String("Master/"))))
            continue;
        QByteArray bytes;
        zip.Read(name, bytes);
        out.insert(name.section(QLatin1Char('/'), -1).chopped(4), bytes);
    }
    zip.Close();
    return out;
}

/** The tree under a node: one line per node, indented by depth, with its kind and title. */
void TreeLines(TZorvAbstractNode *ANode, int ADepth, QStringList &AOut)
{
    for (TZorvAbstractNode *n : ANode->NodeItems()) {
        AOut << QStringLiteral("%1%2 %3 (%4)")
                    .arg(QString(ADepth * 2, QLatin1Char(' ')), n->IsFolder() ? QStringLiteral("folder") : QStringLiteral("page"),
                         n->Title(), n->ID());
        TreeLines(n, ADepth + 1, AOut);
    }
}

QStringList DocumentTree(TZorvAbstractDocument *ADoc)
{
    QStringList out;
    TreeLines(ADoc->MainModule(), 0, out);
    out << QStringLiteral("masters:");
    TreeLines(ADoc->MasterModule(), 1, out);
    return out;
}

/** The rows the tree widget shows, indented by depth. */
void WidgetLines(QTreeWidgetItem *AItem, int ADepth, QStringList &AOut)
{
    static const QRegularExpression count(QStringLiteral(" \\(\\d+\\)$"));
    for (int i = 0; i < AItem->childCount(); ++i) {
        QTreeWidgetItem *c = AItem->child(i);
        QString text = c->text(0);
        if (kTreeRowCountsLeftOut)
            text.remove(count);
        AOut << QString(ADepth * 2, QLatin1Char(' ')) + text;
        WidgetLines(c, ADepth + 1, AOut);
    }
}

/** A page's content as the document holds it now, without loading it. */
QByteArray HeldXml(TZorvAbstractDocument *ADoc, TZorvAbstractPage *APage)
{
    if (TZorvAbstractPageDocument *d = APage->LoadedPageDocument()) {
        QBuffer b;
        b.open(QIODevice::ReadWrite);
        d->SaveToStream(&b);
        return b.data();
    }
    return ADoc->GetDocumentDataStore()->ExtractBytes(APage->ID());
}

/** A double click as the system delivers it: press, release, press, double click, release. */
void DoubleClick(QWidget *AWidget, QPoint APoint)
{
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                           QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        const bool down = t != QEvent::MouseButtonRelease;
        QMouseEvent e(t, QPointF(APoint), AWidget->mapToGlobal(QPointF(APoint)), Qt::LeftButton,
                      down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(AWidget, &e);
    }
    QApplication::processEvents();
}

void Mouse(QWidget *AWidget, QEvent::Type AType, QPoint APos, Qt::MouseButton AButton, Qt::MouseButtons AButtons)
{
    QMouseEvent e(AType, QPointF(APos), AWidget->mapToGlobal(QPointF(APos)), AButton, AButtons, Qt::NoModifier);
    QApplication::sendEvent(AWidget, &e);
}

/** Press, a few moves, release: a drag as the hand makes it. */
void DragOn(QWidget *AWidget, QPoint AFrom, QPoint ATo)
{
    Mouse(AWidget, QEvent::MouseMove, AFrom, Qt::NoButton, Qt::NoButton);
    Mouse(AWidget, QEvent::MouseButtonPress, AFrom, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 3; ++i)
        Mouse(AWidget, QEvent::MouseMove, AFrom + (ATo - AFrom) * i / 3, Qt::NoButton, Qt::LeftButton);
    Mouse(AWidget, QEvent::MouseButtonRelease, ATo, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
}

const QStringList kTextKinds = {QStringLiteral("Button"), QStringLiteral("Label"), QStringLiteral("Link"),
                                QStringLiteral("CheckBox"), QStringLiteral("RadioButton")};
/** The basic list of the catalogue. */
const QStringList kCatalogueKinds = {QStringLiteral("Button"), QStringLiteral("Label"),     QStringLiteral("TextArea"),
                                     QStringLiteral("Shape"),  QStringLiteral("Circle"),    QStringLiteral("Line"),
                                     QStringLiteral("Image"),  QStringLiteral("TextInput")};

// ---------------------------------------------------------------------------

/** The window's clock of click times and toasts, moved on by each step alone: a click of one
 *  step never meets a click of an earlier one as a slow second click (a rename), however long
 *  the steps take on the machine, so a seed does the same on every machine and in a replay. */
class TStepClock : public IUiClock
{
public:
    qint64 NowMs() const override { return Now; }
    void Install() { FPrevious = SetUiClock(this); }
    void Remove() { SetUiClock(FPrevious); }
    /** Past a slow second click's six seconds and a toast's life. */
    void NextStep() { Now += 10000; }
    qint64 Now = 1000000;

private:
    IUiClock *FPrevious = nullptr;
};

class EditingSession : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Clock.Install();
        ZvRegisterKinds();
        Boxes.Fallback = arYes;
        // The sessions copy components: the clipboard is put back as it was found.
        if (const QMimeData *was = QGuiApplication::clipboard()->mimeData())
            for (const QString &format : was->formats())
                FClipboard->setData(format, was->data(format));
    }
    void TearDown() override
    {
        if (Window && Window->ProjectManager())
            Window->CloseProject(false);
        MainWindowFixture::TearDown();
        Clock.Remove();
        TAppRuntimeOptions::SetValues(FRunTimeOptions); // the preview sets some
        QGuiApplication::clipboard()->setMimeData(FClipboard.release());
    }
    TStepClock Clock;
    std::unique_ptr<QMimeData> FClipboard = std::make_unique<QMimeData>();
    QVariantMap FRunTimeOptions = TAppRuntimeOptions::Values();

    /** Runs the steps on a fresh copy of the fixture project; returns false (and
     *  has failed the test, naming the step) at the first broken expectation. */
    bool Run(const QList<TStep> &ASteps)
    {
        File = Dir.filePath(QStringLiteral("session.zv"));
        TZipFileEx::ZipDirectoryContents(File, zvtest::DataPath(QStringLiteral("projects/session")));
        ShowWindow();
        QApplication::setActiveWindow(Window.get());
        Window->OpenProjectFromFile(File, true);
        if (!Window->PageWorker()) {
            ADD_FAILURE() << "the fixture project did not open: " << Boxes.Texts.join(QLatin1Char('|')).toStdString();
            return false;
        }
        QApplication::processEvents();
        Saved = FileEntries(File);
        SavedTree = DocumentTree(Doc());
        Touched.clear();
        if (Window->ProjectManager()->CanSave()) {
            ADD_FAILURE() << "a project just opened counts as changed";
            return false;
        }
        for (int i = 0; i < ASteps.size(); ++i) {
            Now = ASteps[i];
            Index = i;
            Problem.clear();
            RunStep(ASteps[i]);
            if (qEnvironmentVariableIsSet("ZV_SESSION_TRACE") && Window->ProjectManager()) {
                QStringList marked;
                for (TZorvPage *p : Doc()->GetAllPages())
                    if (p->IsModified())
                        marked << p->Title();
                std::fprintf(stderr, "%d %s shown \"%s\", modified: %s\n", i, qPrintable(StepText(ASteps[i])),
                             qPrintable(Shown() ? Shown()->Title() : QString()), qPrintable(marked.join(QLatin1Char(','))));
                if (qEnvironmentVariableIntValue("ZV_SESSION_TRACE") > 1)
                    std::fprintf(stderr, "%s\n", qPrintable(DocumentTree(Doc()).join(QLatin1Char('\n'))));
            }
            if (!Problem.isEmpty()) {
                ADD_FAILURE() << "step " << i << " " << StepText(ASteps[i]).toStdString() << ": "
                              << Problem.toStdString() << "\nReplay as a test:\n"
                              << ReplayText(ASteps.mid(0, i + 1)).toStdString();
                return false;
            }
        }
        return true;
    }

    static QString ReplayText(const QList<TStep> &ASteps)
    {
        QStringList lines;
        for (const TStep &s : ASteps)
            lines << QStringLiteral("        ") + StepText(s) + QLatin1Char(',');
        return QStringLiteral("TEST_F(EditingSession, Replay)\n{\n    Run({\n%1\n    });\n}\n").arg(lines.join(QLatin1Char('\n')));
    }

    // ---- the window's parts -------------------------------------------------

    TZorvPageWorker *Worker() const { return Window->PageWorker(); }
    TZorvProjectTree *Tree() const
    {
        return Window->ProjectManager() ? dynamic_cast<TZorvProjectTree *>(Window->ProjectManager()->Display()) : nullptr;
    }
    bool IsModified() const { return Window->ProjectManager() && Window->ProjectManager()->CanSave(); }
    TZorvPage *Shown() const { return Worker() ? Worker()->CurrentPage() : nullptr; }

    void Key(Qt::Key AKey, Qt::KeyboardModifiers AMods = Qt::NoModifier)
    {
        QWidget *to = Worker() ? static_cast<QWidget *>(Worker()) : static_cast<QWidget *>(Window.get());
        QTest::keyClick(to, AKey, AMods);
        QApplication::processEvents();
    }

    /** The tree's nodes a step may pick: pages, or pages and folders. */
    QList<TZorvAbstractNode *> TreeNodes(bool AWithFolders) const
    {
        QList<TZorvAbstractNode *> out;
        for (TZorvAbstractNode *n : Doc()->MainModule()->GetAllVisibleNodes(false))
            if (AWithFolders || !n->IsFolder())
                out << n;
        return out;
    }
    /** Clicks the node's row as a user does (scrolling it into view first). */
    bool ClickRow(TZorvAbstractNode *ANode, Qt::MouseButton AButton = Qt::LeftButton)
    {
        TZorvProjectTree *tree = Tree();
        TZorvTreeViewItem *item = tree ? tree->FindTreeViewItem(ANode) : nullptr;
        if (!item) {
            Problem = QStringLiteral("the tree shows no row for \"%1\"").arg(ANode->Title());
            return false;
        }
        for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
            p->setExpanded(true);
        tree->scrollToItem(item);
        QApplication::processEvents();
        const QRect r = tree->visualItemRect(item);
        const QPoint at(r.left() + 30, r.center().y());
        if (AButton == Qt::LeftButton) {
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        } else {
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
            QContextMenuEvent e(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
            QApplication::sendEvent(tree->viewport(), &e);
        }
        QApplication::processEvents();
        return true;
    }
    /** The tree's menu on the node, and the entry clicked. */
    bool TreeMenu(TZorvAbstractNode *ANode, const char *AEntry)
    {
        if (!ClickRow(ANode, Qt::RightButton))
            return false;
        QMenu *menu = Window->PopupMenus()->Pop_Projects;
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 10000)) {
            Problem = QStringLiteral("the tree's menu did not open");
            return false;
        }
        const bool ran = zvtest::ClickMenuPath(menu, {QString::fromLatin1(AEntry)});
        menu->close();
        QApplication::processEvents();
        if (!ran)
            Problem = QStringLiteral("the tree's menu has no enabled %1").arg(QLatin1String(AEntry));
        return ran;
    }

    int AllComponentCount() const
    {
        int n = 0;
        std::function<void(TZorvGroupBase *)> walk = [&](TZorvGroupBase *G) {
            for (TZorvComponent *c : G->Items()) {
                ++n;
                if (auto *g = dynamic_cast<TZorvGroupBase *>(c))
                    walk(g);
            }
        };
        if (Worker())
            walk(Worker()->RootGroup());
        return n;
    }
    QList<TZorvComponent *> Components() const
    {
        return Worker() ? Worker()->ActiveGroup()->Items() : QList<TZorvComponent *>();
    }
    QPoint ViewPointOf(QPointF AGroupPoint) const
    {
        return Worker()->mapFromScene(Worker()->ActiveGroup()->mapToScene(AGroupPoint));
    }
    /** The component's middle on the view, scrolled into view first. */
    QPoint ViewPointOf(TZorvComponent *ACom)
    {
        const QPointer<TZorvComponent> com(ACom);
        Worker()->ensureVisible(ACom, 20, 20);
        QApplication::processEvents();
        if (!com) {
            Problem = QStringLiteral("a component went while the view scrolled to it");
            return QPoint();
        }
        return Worker()->mapFromScene(com->mapToScene(com->LocalRect().center()));
    }
    /** A point of the page off every component, or none. */
    std::optional<QPointF> FreePoint(int ASeed) const
    {
        // A press inside the selection's frame moves the selection, so its box counts too.
        QRectF selection;
        for (TZorvComponent *c : Worker()->ActiveGroup()->SelItems())
            selection = selection.united(c->mapRectToParent(c->LocalRect()));
        for (int i = 0; i < 40; ++i) {
            const QPointF p(20 + (ASeed * 7 + i * 53) % 700, 20 + (ASeed * 3 + i * 31) % 500);
            bool free = !selection.adjusted(-8, -8, 8, 8).contains(p);
            for (TZorvComponent *c : Components())
                free = free && !c->mapRectToParent(c->LocalRect()).adjusted(-8, -8, 8, 8).contains(p);
            if (free)
                return p;
        }
        return std::nullopt;
    }
    void ClickOnView(QPoint AAt)
    {
        QTest::mouseClick(Worker()->viewport(), Qt::LeftButton, {}, AAt);
        QApplication::processEvents();
    }

    // ---- what is checked -------------------------------------------------------

    /** A content fingerprint of the tree and the page on screen. A component's bounds
     *  are those its write gives: a popup panel open for editing is drawn over the
     *  whole page, which is a view of it, not its place on the page. */
    QString Fingerprint() const
    {
        QStringList parts = DocumentTree(Doc());
        if (Worker() && Shown()) {
            parts << Shown()->ID();
            std::function<void(TZorvGroupBase *, int)> walk = [&](TZorvGroupBase *G, int D) {
                for (TZorvComponent *c : G->Items()) {
                    pugi::xml_document written;
                    pugi::xml_node element = written.append_child("control");
                    c->SaveToXmlNode(element);
                    parts << QStringLiteral("%1%2 %3 %4,%5 %6x%7 %8")
                                 .arg(QString(D, QLatin1Char(' ')), c->TypeID(), c->ID())
                                 .arg(QLatin1String(element.attribute("x").value()))
                                 .arg(QLatin1String(element.attribute("y").value()))
                                 .arg(QLatin1String(element.attribute("w").value()))
                                 .arg(QLatin1String(element.attribute("h").value()))
                                 .arg(kTextKinds.contains(c->TypeID())
                                          ? c->GetComponentPropValue(QStringLiteral("Text")).toString()
                                          : QString());
                    if (auto *g = dynamic_cast<TZorvGroupBase *>(c))
                        walk(g, D + 1);
                }
            };
            walk(Worker()->RootGroup(), 0);
        }
        return parts.join(QLatin1Char('\n'));
    }

    /** After a save to AFile: the file, read on its own, holds what the window holds,
     *  and what no step touched is as the last save left it. */
    void CheckSaved(const QString &AFile)
    {
        if (IsModified()) {
            Problem = QStringLiteral("still marked modified after the save");
            return;
        }
        const QMap<QString, QByteArray> disk = FileEntries(AFile);
        QSet<QString> held;
        QList<TZorvAbstractPage *> pages;
        for (TZorvPage *p : Doc()->GetAllPages())
            pages << p;
        for (TZorvAbstractNode *m : Doc()->MasterModule()->GetAllVisibleNodes(false))
            if (auto *mp = dynamic_cast<TZorvAbstractPage *>(m))
                pages << mp;
        for (TZorvAbstractPage *p : pages) {
            held << p->ID();
            if (!disk.contains(p->ID())) {
                Problem = QStringLiteral("\"%1\" is missing from the file").arg(p->Title());
                return;
            }
            // A page no step edited may hold in memory what loading it added
            // (its measured size); the file must keep it as it was, below.
            if (Saved.contains(p->ID()) && !Touched.contains(p->ID()))
                continue;
            const QString d = XmlDifference(disk[p->ID()], HeldXml(Doc(), p));
            if (!d.isEmpty()) {
                Problem = QStringLiteral("the file's \"%1\" differs from the window's: %2").arg(p->Title(), d);
                return;
            }
        }
        for (auto it = disk.cbegin(); it != disk.cend(); ++it) {
            if (!held.contains(it.key())) {
                Problem = QStringLiteral("the file holds page %1, which the window does not").arg(it.key());
                return;
            }
            if (Saved.contains(it.key()) && !Touched.contains(it.key())) {
                const QString d = XmlDifference(it.value(), Saved[it.key()], true);
                if (!d.isEmpty()) {
                    Problem = QStringLiteral("page %1 changed though no step edited it: %2").arg(it.key(), d);
                    return;
                }
            }
        }
        // An independent open of the file has the window's tree. It reads it as the viewer
        // does: the window holds the file for editing, and a second editor is refused.
        TProjectManager check;
        check.SetIsReadOnly(true);
        if (!check.OpenProject(nullptr, nullptr, AFile, false)) {
            Problem = QStringLiteral("the saved file does not open");
            return;
        }
        const QStringList fileTree = DocumentTree(check.Document());
        check.CloseProject();
        if (fileTree != DocumentTree(Doc())) {
            Problem = QStringLiteral("the file's tree:\n%1\nthe window's:\n%2")
                          .arg(fileTree.join(QLatin1Char('\n')), DocumentTree(Doc()).join(QLatin1Char('\n')));
            return;
        }
        Saved = disk;
        SavedTree = fileTree;
        Touched.clear();
    }

    /** A page that holds a master instance or a popup, or is under one (an edit of a
     *  sub-page marks the pages above it, which are then written too). */
    bool NotAsStored(TZorvAbstractNode *ANode) const
    {
        for (TZorvAbstractNode *n = ANode; n; n = n->ParentNode()) {
            auto *p = dynamic_cast<TZorvAbstractPage *>(n);
            if (!p)
                continue;
            const QByteArray xml = HeldXml(Doc(), p);
            if (xml.contains("controlTypeID=\"Master\"") || xml.contains("controlTypeID=\"PopupPanel\""))
                return true;
        }
        return false;
    }

    /** The shown page (and what a step made) will be compared as edited. */
    void TouchShown()
    {
        if (Shown())
            Touched.insert(Shown()->ID());
    }

    // ---- the steps --------------------------------------------------------

    void RunStep(const TStep &S)
    {
        Clock.NextStep();
        // What the last step left for the event loop is done before this one picks its targets.
        QApplication::processEvents();
        const bool wasModified = IsModified();
        const QString pageBefore = Shown() ? Shown()->ID() : QString();
        const QString before = Fingerprint();
        bool neutral = false; // the step changes nothing a save would write
        switch (S.Kind) {
        case Do::ClickPage: {
            QList<TZorvAbstractNode *> pages = TreeNodes(false);
            if (kAvoidPagesWrittenNotAsStored)
                pages.erase(std::remove_if(pages.begin(), pages.end(), [this](TZorvAbstractNode *n) { return NotAsStored(n); }),
                            pages.end());
            if (pages.isEmpty())
                break;
            TZorvAbstractNode *target = pages[S.A % pages.size()];
            if (!ClickRow(target))
                return;
            if (!Shown() || Shown() != target) {
                Problem = QStringLiteral("a click on \"%1\" shows \"%2\"").arg(target->Title(), Shown() ? Shown()->Title() : QString());
                return;
            }
            neutral = true;
            break;
        }
        case Do::NewPage:
        case Do::NewFolder: {
            if (kTreeCommandsOnlyWhenSaved && wasModified)
                break;
            const int count = int(Doc()->MainModule()->GetAllVisibleNodes(false).size());
            QWidget *button = S.Kind == Do::NewPage ? static_cast<QWidget *>(Window->ProjectPanel()->Btn_NewPage)
                                                     : static_cast<QWidget *>(Window->ProjectPanel()->BtnNewFolder);
            QTest::mouseClick(button, Qt::LeftButton);
            QApplication::processEvents();
            if (int(Doc()->MainModule()->GetAllVisibleNodes(false).size()) != count + 1) {
                Problem = QStringLiteral("the button made no node");
                return;
            }
            TouchShown();
            break;
        }
        case Do::NewChildPage:
        case Do::ClonePage:
        case Do::DeletePage: {
            if (kTreeCommandsOnlyWhenSaved && wasModified)
                break;
            QList<TZorvAbstractNode *> nodes = TreeNodes(S.Kind != Do::ClonePage);
            if (kAvoidPagesWrittenNotAsStored)
                nodes.erase(std::remove_if(nodes.begin(), nodes.end(), [this](TZorvAbstractNode *n) { return NotAsStored(n); }),
                            nodes.end());
            if (S.Kind == Do::DeletePage) {
                // The project keeps some pages to work on.
                nodes.erase(std::remove_if(nodes.begin(), nodes.end(),
                                           [](TZorvAbstractNode *n) { return !n->NodeItems().isEmpty(); }),
                            nodes.end());
                if (TreeNodes(false).size() <= 4)
                    break;
                // Deleting a page takes the links to it off other pages, which may have sub-pages.
                if (kAvoidPagesWrittenNotAsStored)
                    nodes.erase(std::remove_if(nodes.begin(), nodes.end(),
                                               [this](TZorvAbstractNode *n) {
                                                   for (TZorvPage *p : Doc()->GetAllPages())
                                                       if (p != n && NotAsStored(p) && HeldXml(Doc(), p).contains(n->ID().toUtf8()))
                                                           return true;
                                                   return false;
                                               }),
                                nodes.end());
            }
            if (nodes.isEmpty())
                break;
            TZorvAbstractNode *target = nodes[S.A % nodes.size()];
            const QString targetID = target->ID(), targetTitle = target->Title();
            const int count = int(Doc()->MainModule()->GetAllVisibleNodes(false).size());
            const char *entry = S.Kind == Do::NewChildPage ? "Mu_ProjectNewChildPage"
                                : S.Kind == Do::ClonePage  ? "Mu_ProjectClone"
                                                           : "Mu_ProjectDelete";
            if (!TreeMenu(target, entry))
                return;
            const int now = int(Doc()->MainModule()->GetAllVisibleNodes(false).size());
            if (S.Kind == Do::DeletePage ? now >= count : now <= count) {
                Problem = QStringLiteral("%1 on \"%2\" left %3 nodes of %4").arg(QLatin1String(entry), targetTitle).arg(now).arg(count);
                return;
            }
            TouchShown();
            if (S.Kind == Do::DeletePage)
                for (auto it = Saved.cbegin(); it != Saved.cend(); ++it)
                    if (it.value().contains(targetID.toUtf8()))
                        Touched.insert(it.key()); // its links to the deleted page go
            break;
        }
        case Do::MovePage: {
            QList<TZorvAbstractNode *> nodes = TreeNodes(true);
            if (kAvoidPagesWrittenNotAsStored)
                nodes.erase(std::remove_if(nodes.begin(), nodes.end(), [this](TZorvAbstractNode *n) { return NotAsStored(n); }),
                            nodes.end());
            if (nodes.isEmpty())
                break;
            TZorvAbstractNode *moved = nodes[S.A % nodes.size()];
            if (!ClickRow(moved))
                return;
            Touched.insert(moved->ID());
            TouchShown();
            QTest::mouseClick(S.B % 2 ? Window->ProjectPanel()->Btn_ProjectMoveUp : Window->ProjectPanel()->Btn_ProjectMoveDown,
                              Qt::LeftButton);
            QApplication::processEvents();
            break;
        }
        case Do::AddByDoubleClick:
        case Do::AddByDrag: {
            TVaskListBox *basic = Window->CatalogueLists().first();
            QListWidgetItem *item = nullptr;
            const QString kind = kCatalogueKinds[S.A % kCatalogueKinds.size()];
            for (int i = 0; i < basic->count() && !item; ++i)
                if (basic->item(i)->data(LibItemValueRole).toString() == kind)
                    item = basic->item(i);
            if (!item) {
                Problem = QStringLiteral("the catalogue has no %1").arg(kind);
                return;
            }
            basic->scrollToItem(item);
            const int count = AllComponentCount();
            const QPoint p = basic->visualItemRect(item).center();
            if (S.Kind == Do::AddByDoubleClick) {
                DoubleClick(basic->viewport(), p);
            } else {
                QWidget *lv = basic->viewport();
                QTest::mousePress(lv, Qt::LeftButton, {}, p);
                Mouse(lv, QEvent::MouseMove, p + QPoint(10, 0), Qt::NoButton, Qt::LeftButton);
                if (!Window->IsDragDrop()) {
                    Problem = QStringLiteral("dragging %1 from the catalogue started no drag").arg(kind);
                    return;
                }
                QWidget *vp = Worker()->viewport();
                // Somewhere on the part of the page the view shows.
                // A drop finds its target by the screen point: it must be on the screen.
                const QRect onScreen = QRect(vp->mapFromGlobal(vp->screen()->geometry().topLeft()),
                                             vp->screen()->geometry().size())
                                           .intersected(vp->rect().adjusted(30, 30, -30, -30));
                const QRectF seen = Worker()->ActiveGroup()->mapRectFromScene(Worker()->mapToScene(onScreen).boundingRect());
                const QRectF target = seen.intersected(QRectF(0, 0, 1100, 700));
                if (target.width() < 10 || target.height() < 10) {
                    Problem = QStringLiteral("the view shows no part of the page");
                    return;
                }
                const QPoint at = ViewPointOf(target.topLeft() + QPointF(S.B % int(target.width()), S.C % int(target.height())));
                Mouse(vp, QEvent::MouseMove, at - QPoint(3, 3), Qt::NoButton, Qt::LeftButton);
                Mouse(vp, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
                Mouse(vp, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
                QApplication::processEvents();
                Problem = QStringLiteral(" (dropped at %1,%2 of the view)").arg(at.x()).arg(at.y());
            }
            const QString where = Problem;
            Problem.clear();
            if (AllComponentCount() <= count) {
                Problem = QStringLiteral("%1 from the catalogue: %2 components, were %3").arg(kind).arg(AllComponentCount()).arg(count) + where;
                return;
            }
            TouchShown();
            break;
        }
        case Do::ClickComponent: {
            const QList<TZorvComponent *> coms = Components();
            if (coms.isEmpty())
                break;
            ClickOnView(ViewPointOf(coms[S.A % coms.size()]));
            neutral = true;
            break;
        }
        case Do::Marquee: {
            const std::optional<QPointF> from = FreePoint(S.A);
            if (!from)
                break;
            DragOn(Worker()->viewport(), ViewPointOf(*from), ViewPointOf(*from + QPointF(60 + S.B % 300, 40 + S.C % 200)));
            neutral = true;
            break;
        }
        case Do::SelectAll:
            Key(Qt::Key_A, Qt::ControlModifier);
            neutral = true;
            break;
        case Do::Nudge: {
            const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
            Key(keys[S.A % 4], S.B % 3 == 0 ? Qt::ShiftModifier : Qt::NoModifier);
            TouchShown();
            break;
        }
        case Do::DragComponent: {
            const QList<TZorvComponent *> coms = Components();
            if (coms.isEmpty())
                break;
            const QPoint from = ViewPointOf(coms[S.A % coms.size()]);
            DragOn(Worker()->viewport(), from, from + QPoint(S.B % 81 - 40, S.C % 61 - 30));
            TouchShown();
            break;
        }
        case Do::TypeX: {
            auto *box = Window->findChild<TZorvPropPanelContainer *>();
            TPropLayout *row = box && box->PositionPanel() ? box->PositionPanel()->RowOf(QStringLiteral("X")) : nullptr;
            auto *x = row ? qobject_cast<TVaskSpinBox *>(row->Editor()) : nullptr;
            if (!x || !x->isVisible() || !x->isEnabled() || Worker()->ActiveGroup()->SelItems().isEmpty())
                break;
            QTest::mouseClick(x, Qt::LeftButton);
            x->selectAll();
            QTest::keyClicks(x, QString::number(S.A % 600));
            QTest::keyClick(x, Qt::Key_Return);
            QApplication::processEvents();
            TouchShown();
            break;
        }
        case Do::TypeText: {
            QList<TZorvComponent *> texts;
            for (TZorvComponent *c : Components())
                if (kTextKinds.contains(c->TypeID()))
                    texts << c;
            if (texts.isEmpty())
                break;
            TZorvComponent *c = texts[S.A % texts.size()];
            const QPoint at = ViewPointOf(c);
            ClickOnView(at);
            DoubleClick(Worker()->viewport(), at);
            ITextInputer *inputer = WorkerTextInputer(*Worker());
            if (!inputer->IsVisible())
                break; // the click landed on another component over it
            QWidget *edit = QApplication::focusWidget();
            const QString typed = QStringLiteral("Typed %1").arg(S.B);
            QTest::keyClicks(edit, typed);
            const int how = kInPlaceTextOnlyCancelled ? 2 : S.C % 3;
            if (how == 0) {
                // A memo takes Enter as a line break: Ctrl+Enter finishes it.
                QTest::keyClick(edit, Qt::Key_Return, qobject_cast<QPlainTextEdit *>(edit) ? Qt::ControlModifier : Qt::NoModifier);
            } else if (how == 1) {
                if (const std::optional<QPointF> free = FreePoint(S.B))
                    ClickOnView(ViewPointOf(*free));
            } else {
                QTest::keyClick(edit, Qt::Key_Escape);
                neutral = true;
            }
            QApplication::processEvents();
            if (inputer->IsVisible()) {
                Problem = QStringLiteral("the text editor is still open");
                return;
            }
            if (how != 2)
                TouchShown();
            break;
        }
        case Do::Copy:
            Key(Qt::Key_C, Qt::ControlModifier);
            neutral = true;
            break;
        case Do::Paste:
            Key(Qt::Key_V, Qt::ControlModifier);
            TouchShown();
            break;
        case Do::Duplicate:
            Key(Qt::Key_D, Qt::ControlModifier);
            TouchShown();
            break;
        case Do::Group:
            Key(Qt::Key_G, Qt::ControlModifier);
            TouchShown();
            break;
        case Do::Undo:
            Key(Qt::Key_Z, Qt::ControlModifier);
            TouchShown();
            break;
        case Do::Redo:
            Key(Qt::Key_Y, Qt::ControlModifier);
            TouchShown();
            break;
        case Do::Preview: {
            if (kPreviewOnlyWhenSaved && wasModified)
                break;
            AwaitPreviewAllowed();
            QTest::keyClick(Window.get(), Qt::Key_F5);
            if (!zvtest::WaitFor([this] { return Worker()->GetIsPreview(); })) {
                Problem = QStringLiteral("F5 did not start the preview");
                return;
            }
            QTest::keyClick(Window.get(), Qt::Key_Escape);
            if (!QTest::qWaitFor([this] { return Worker() && !Worker()->GetIsPreview(); }, 10000)) {
                Problem = QStringLiteral("Escape did not end the preview");
                return;
            }
            neutral = !kPreviewMarksModified;
            if (kPreviewMarksModified)
                TouchShown();
            break;
        }
        case Do::Save:
            Key(Qt::Key_S, Qt::ControlModifier);
            CheckSaved(File);
            return;
        case Do::SaveAs: {
            const QString other = Dir.filePath(QStringLiteral("session-%1.zv").arg(Index));
            Dialogs.SaveAnswers = {other};
            Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
            if (!QFile::exists(other)) {
                Problem = QStringLiteral("save as wrote no file");
                return;
            }
            File = other;
            // Save as writes every page: what was saved before is the reference.
            CheckSaved(File);
            return;
        }
        case Do::Reopen: {
            Key(Qt::Key_S, Qt::ControlModifier);
            CheckSaved(File);
            if (!Problem.isEmpty())
                return;
            const QStringList tree = DocumentTree(Doc());
            QStringList rows;
            WidgetLines(Tree()->invisibleRootItem(), 0, rows);
            const QString shown = Shown() ? Shown()->ID() : QString();
            Key(Qt::Key_W, Qt::ControlModifier);
            if (Window->ProjectManager()) {
                Problem = QStringLiteral("Ctrl+W left the project open");
                return;
            }
            Dialogs.OpenAnswers = {File};
            Key(Qt::Key_O, Qt::ControlModifier);
            if (!Window->ProjectManager() || !Worker()) {
                Problem = QStringLiteral("Ctrl+O did not open the project again");
                return;
            }
            QApplication::processEvents();
            QStringList rowsAgain;
            WidgetLines(Tree()->invisibleRootItem(), 0, rowsAgain);
            if (DocumentTree(Doc()) != tree || rowsAgain != rows) {
                Problem = QStringLiteral("reopened, the tree shows\n%1\nwas\n%2").arg(rowsAgain.join(QLatin1Char('\n')), rows.join(QLatin1Char('\n')));
                return;
            }
            if (!Shown() || (!kLinkOpenedPageNotRemembered && Shown()->ID() != shown)) {
                Problem = QStringLiteral("reopened, \"%1\" is shown, not %2").arg(Shown() ? Shown()->Title() : QString(), shown);
                return;
            }
            if (IsModified()) {
                Problem = QStringLiteral("reopened, the project counts as changed");
                return;
            }
            for (TZorvPage *p : Doc()->GetAllPages()) {
                const QString d = XmlDifference(HeldXml(Doc(), p), Saved.value(p->ID()));
                if (!d.isEmpty()) {
                    Problem = QStringLiteral("reopened, \"%1\" is not as saved: %2").arg(p->Title(), d);
                    return;
                }
            }
            return;
        }
        case Do::TreeCtrlEnter:
        case Do::TreeF2:
        case Do::TreeCtrlA:
            TreeKeyStep(S, neutral);
            break;
        case Do::WheelZoom:
            WheelZoomStep(S);
            neutral = true;
            break;
        case Do::TypeThenCommand:
            TypeThenCommand(S);
            return;
        case Do::OpenDamaged:
            OpenDamaged(S);
            return;
        }
        if (!Problem.isEmpty())
            return;
        const bool samePage = (Shown() ? Shown()->ID() : QString()) == pageBefore;
        const bool unchecked = S.Kind == Do::Preview && kPreviewMarksModified;
        if (samePage && !unchecked && Fingerprint() != before && !IsModified()) {
            // Named by the first line that differs, so a replay starts where it matters.
            const QStringList was = before.split(QLatin1Char('\n')), now = Fingerprint().split(QLatin1Char('\n'));
            int i = 0;
            while (i < was.size() && i < now.size() && was[i] == now[i])
                ++i;
            Problem = QStringLiteral("the project changed but is not marked modified: \"%1\" is now \"%2\"")
                          .arg(was.value(i), now.value(i));
            return;
        }
        if (neutral && !wasModified && IsModified()) {
            Problem = QStringLiteral("marked modified though nothing was edited");
            return;
        }
    }

    // ---- steps of the tree's keys and the wheel --------------------------------

    /** The window takes F5 again only a while after the last preview ended: waited for, so
     *  that F5 plays the page on every machine, not only where the steps between took long. */
    void AwaitPreviewAllowed()
    {
        if (!zvtest::WaitFor([this] { return MainWindowCanStartPreview(*Window); }))
            Problem = QStringLiteral("the window never took F5 again after the last preview");
    }
    /** The rows selected in the tree, by title. */
    QStringList SelectedRows() const
    {
        QStringList rows;
        for (TZorvTreeViewItem *i : Tree()->MultiSelected())
            rows << (i->DataSource() ? i->DataSource()->Title() : QString());
        if (Tree()->selectedItems().size() != Tree()->MultiSelected().size())
            rows << QStringLiteral("(%1 rows drawn selected)").arg(Tree()->selectedItems().size());
        return rows;
    }
    /** The rename box is open on the node's row alone: what is typed and Enter name it. */
    void TypeTitleIntoRow(TZorvAbstractNode *ANode, const QString &ATitle)
    {
        TZorvTreeViewItem *row = Tree()->FindTreeViewItem(ANode);
        if (SelectedRows() != QStringList{ANode->Title()}) {
            Problem = QStringLiteral("\"%1\" made or renamed, the tree selects %2").arg(ANode->Title(), SelectedRows().join(QLatin1Char(',')));
            return;
        }
        if (!Tree()->RenameEditor()->isVisible() || Tree()->EditItem() != row ||
            QApplication::focusWidget() != Tree()->RenameEditor()) {
            Problem = QStringLiteral("no rename box with the focus on \"%1\"").arg(ANode->Title());
            return;
        }
        QTest::keyClicks(Tree()->RenameEditor(), ATitle);
        QTest::keyClick(Tree()->RenameEditor(), Qt::Key_Return);
        QApplication::processEvents();
        if (ANode->Title() != ATitle)
            Problem = QStringLiteral("typed \"%1\", the row's node is \"%2\"").arg(ATitle, ANode->Title());
    }
    /** Ctrl+Enter on a row clicked in the tree, F2 on it, or Ctrl+A there and a click on a
     *  selected row, as the hand does it. */
    void TreeKeyStep(const TStep &S, bool &ANeutral)
    {
        if (kTreeCommandsOnlyWhenSaved && S.Kind == Do::TreeCtrlEnter && IsModified())
            return;
        QList<TZorvAbstractNode *> nodes = TreeNodes(S.Kind == Do::TreeF2);
        if (kAvoidPagesWrittenNotAsStored)
            nodes.erase(std::remove_if(nodes.begin(), nodes.end(), [this](TZorvAbstractNode *n) { return NotAsStored(n); }),
                        nodes.end());
        if (nodes.isEmpty())
            return;
        TZorvAbstractNode *target = nodes[S.A % nodes.size()];
        if (!ClickRow(target))
            return;
        QTreeWidget *tree = Tree();
        if (QApplication::focusWidget() != tree) {
            Problem = QStringLiteral("a click on \"%1\" left the focus on %2").arg(target->Title(),
                          QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
            return;
        }
        switch (S.Kind) {
        case Do::TreeCtrlEnter: {
            const int count = int(Doc()->MainModule()->GetAllVisibleNodes(false).size());
            TouchShown();
            QTest::keyClick(tree, Qt::Key_Return, Qt::ControlModifier);
            QApplication::processEvents();
            const QList<TZorvAbstractNode *> now = Doc()->MainModule()->GetAllVisibleNodes(false);
            if (int(now.size()) != count + 1) {
                Problem = QStringLiteral("Ctrl+Enter on \"%1\" made %2 nodes").arg(target->Title()).arg(int(now.size()) - count);
                return;
            }
            TouchShown();
            if (Shown())
                TypeTitleIntoRow(Shown(), QStringLiteral("Keyed %1").arg(S.B));
            break;
        }
        case Do::TreeF2: {
            Touched.insert(target->ID());
            TouchShown();
            QTest::keyClick(tree, Qt::Key_F2);
            QApplication::processEvents();
            TypeTitleIntoRow(target, QStringLiteral("Renamed %1").arg(S.B));
            break;
        }
        default: {
            ANeutral = true;
            QTest::keyClick(tree, Qt::Key_A, Qt::ControlModifier);
            QApplication::processEvents();
            QList<TZorvAbstractNode *> others;
            for (TZorvTreeViewItem *i : Tree()->MultiSelected())
                if (i->DataSource() != target && i->DataSource() && !i->DataSource()->IsFolder())
                    others << i->DataSource();
            if (others.isEmpty())
                break;
            TZorvAbstractNode *clicked = others[S.B % others.size()];
            if (!ClickRow(clicked))
                return;
            if (SelectedRows() != QStringList{clicked->Title()} || Shown() != clicked)
                Problem = QStringLiteral("after Ctrl+A a click on \"%1\" selects %2 and shows \"%3\"")
                              .arg(clicked->Title(), SelectedRows().join(QLatin1Char(',')), Shown() ? Shown()->Title() : QString());
            break;
        }
        }
    }
    /** Ctrl and a wheel notch at a point of the view, then one back: the page point under it
     *  stays each time, and the session goes on at the zoom it had. */
    void WheelZoomStep(const TStep &S)
    {
        TZorvPageWorker *w = Worker();
        QWidget *vp = w->viewport();
        const QPoint at(vp->width() * (5 + S.A % 90) / 100, vp->height() * (5 + S.B % 90) / 100);
        const auto pagePoint = [&] { return w->RootGroup()->mapFromScene(w->mapToScene(at)); };
        const QPointF before = pagePoint();
        const int notch = S.C % 2 ? 120 : -120;
        for (int turn : {notch, -notch}) {
            const double zoom = w->ScaleValue();
            QWheelEvent wheel(QPointF(at), QPointF(vp->mapToGlobal(at)), QPoint(), QPoint(0, turn), Qt::NoButton,
                              Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(vp, &wheel);
            QApplication::processEvents();
            const QPointF now = pagePoint();
            const double pixel = 1.0 / w->ScaleValue() + 0.01;
            if (std::abs(now.x() - before.x()) > pixel || std::abs(now.y() - before.y()) > pixel) {
                Problem = QStringLiteral("zoomed from %1 to %2 at %3,%4 of the view: the page point %5,%6 moved to %7,%8")
                              .arg(zoom).arg(w->ScaleValue()).arg(at.x()).arg(at.y())
                              .arg(before.x()).arg(before.y()).arg(now.x()).arg(now.y());
                return;
            }
        }
    }

    // ---- a window command while the in-place editor holds typed text -------------

    /** A double click on the component opens the in-place editor, and the text is typed
     *  there; false (with no problem) when the editor opened over another component. */
    bool TypeInPlace(TZorvComponent *ACom, const QString &AText)
    {
        const QPoint at = ViewPointOf(ACom);
        if (!Problem.isEmpty())
            return false;
        ClickOnView(at);
        DoubleClick(Worker()->viewport(), at);
        ITextInputer *inputer = WorkerTextInputer(*Worker());
        if (!inputer->IsVisible() || inputer->Master() != ACom)
            return false;
        QTest::keyClicks(QApplication::focusWidget(), AText);
        return true;
    }
    /** A key typed where the focus is (the in-place editor while it is open). */
    void KeyAtFocus(Qt::Key AKey, Qt::KeyboardModifiers AMods = Qt::NoModifier)
    {
        QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget *>(Window.get());
        QTest::keyClick(to, AKey, AMods);
        QApplication::processEvents();
    }
    /** The text a component of a page holds as the document holds the page now. */
    QString HeldText(TZorvAbstractPage *APage, const QString &AComID)
    {
        if (Shown() == APage)
            if (auto *c = dynamic_cast<IComTextInputer *>(TZorvComponent::FindComponentByID(Worker()->RootGroup(), AComID)))
                return c->GetText();
        const QByteArray xml = HeldXml(Doc(), APage);
        return xml.contains(AComID.toUtf8()) ? QString::fromUtf8(xml) : QString();
    }

    /** Text typed into a component, then a command of the window while the editor is open:
     *  the command finds the text committed into the component, in one undo step. */
    void TypeThenCommand(const TStep &S)
    {
        QList<TZorvComponent *> texts;
        for (TZorvComponent *c : Components())
            if (kTextKinds.contains(c->TypeID()))
                texts << c;
        if (texts.isEmpty())
            return;
        TZorvComponent *com = texts[S.A % texts.size()];
        const QString comID = com->ID();
        TZorvPage *page = Shown();
        const QString pageID = page->ID(); // the page goes with a close
        const QString typed = QStringLiteral("Typed%1at%2").arg(S.B).arg(Index);
        if (S.C % 4 == 1)
            AwaitPreviewAllowed(); // before the text is typed: F5 comes right after it
        if (!TypeInPlace(com, typed))
            return;
        TouchShown();
        ITextInputer *inputer = WorkerTextInputer(*Worker());
        const auto committed = [&](const char *ACommand) {
            if (Worker() && WorkerTextInputer(*Worker())->IsVisible()) {
                Problem = QStringLiteral("%1 left the in-place editor open").arg(QLatin1String(ACommand));
                return false;
            }
            return true;
        };
        switch (S.C % 4) {
        case 0: { // Ctrl+S
            KeyAtFocus(Qt::Key_S, Qt::ControlModifier);
            if (!committed("Ctrl+S"))
                return;
            CheckSaved(File);
            if (Problem.isEmpty() && !FileEntries(File).value(page->ID()).contains(typed.toUtf8()))
                Problem = QStringLiteral("Ctrl+S saved \"%1\" without the text typed").arg(page->Title());
            return;
        }
        case 1: { // F5, then Escape
            KeyAtFocus(Qt::Key_F5);
            if (!committed("F5"))
                return;
            if (!zvtest::WaitFor([this] { return Worker()->GetIsPreview(); })) {
                Problem = QStringLiteral("F5 did not start the preview");
                return;
            }
            QTest::keyClick(Window.get(), Qt::Key_Escape);
            if (!QTest::qWaitFor([this] { return Worker() && !Worker()->GetIsPreview(); }, 10000)) {
                Problem = QStringLiteral("Escape did not end the preview");
                return;
            }
            break;
        }
        case 2: { // another page's row in the tree
            QList<TZorvAbstractNode *> pages = TreeNodes(false);
            pages.removeAll(page);
            if (pages.isEmpty()) {
                KeyAtFocus(Qt::Key_Return, qobject_cast<QPlainTextEdit *>(QApplication::focusWidget()) ? Qt::ControlModifier
                                                                                                       : Qt::NoModifier);
                break;
            }
            if (!ClickRow(pages[S.B % pages.size()]))
                return;
            if (!committed("a click on another page"))
                return;
            break;
        }
        default: { // Ctrl+W, the question to save answered yes, and the project opened again
            Q_UNUSED(inputer);
            KeyAtFocus(Qt::Key_W, Qt::ControlModifier);
            if (Window->ProjectManager()) {
                Problem = QStringLiteral("Ctrl+W with typed text left the project open");
                return;
            }
            const QMap<QString, QByteArray> disk = FileEntries(File);
            if (!disk.value(pageID).contains(typed.toUtf8())) {
                Problem = QStringLiteral("closed and saved, the file's page has not the text typed into %1").arg(comID);
                return;
            }
            Dialogs.OpenAnswers = {File};
            KeyAtFocus(Qt::Key_O, Qt::ControlModifier);
            if (!Window->ProjectManager() || !Worker()) {
                Problem = QStringLiteral("Ctrl+O did not open the project again");
                return;
            }
            QApplication::processEvents();
            Saved = disk;
            SavedTree = DocumentTree(Doc());
            Touched.clear();
            return;
        }
        }
        if (!page || !Doc()->FindPageByID(page->ID())) {
            Problem = QStringLiteral("the page typed on went");
            return;
        }
        if (!HeldText(page, comID).contains(typed)) {
            Problem = QStringLiteral("the text typed is not in \"%1\" after the command").arg(page->Title());
            return;
        }
        if (!IsModified())
            Problem = QStringLiteral("the text typed went in, but the project is not marked modified");
    }

    // ---- a failed open in the middle of a session -----------------------------------

    /** Bytes no project opens from: a truncated copy of the project, random bytes, the
     *  project with its index declared larger than any project's, or nothing. */
    QByteArray DamagedProject(int AKind, int ASeed) const
    {
        const QByteArray whole = zvtest::ReadAll(File);
        switch (AKind % 4) {
        case 0:
            return whole.left(qMax(1, int(whole.size() * (10 + ASeed % 85) / 100)));
        case 1: {
            QRandomGenerator rnd(quint32(ASeed) + 1);
            QByteArray bytes(512 + ASeed * 7, Qt::Uninitialized);
            for (char &c : bytes)
                c = char(rnd.bounded(256));
            if (ASeed % 2)
                bytes.replace(0, 4, QByteArray("PK\x03\x04", 4)); // an archive's first bytes
            return bytes;
        }
        case 2: {
            // Every record of the index declares 4 GB less one byte uncompressed.
            QByteArray bytes = whole;
            const QByteArray name("Main.zvk");
            for (int at = 0; (at = bytes.indexOf(name, at)) >= 0; at += name.size()) {
                const auto patch = [&bytes](int AOffset) {
                    if (AOffset >= 0)
                        bytes.replace(AOffset, 4, QByteArray("\xFF\xFF\xFF\xFF", 4));
                };
                if (at >= 46 && bytes.mid(at - 46, 4) == QByteArray("PK\x01\x02", 4))
                    patch(at - 46 + 24);
                else if (at >= 30 && bytes.mid(at - 30, 4) == QByteArray("PK\x03\x04", 4))
                    patch(at - 30 + 22);
            }
            return bytes;
        }
        default:
            return QByteArray();
        }
    }

    /** Ctrl+O of a damaged file: the user is told, and the project open before stays open
     *  as it was (the window, its marks and its file). */
    void OpenDamaged(const TStep &S)
    {
        const QString damaged = Dir.filePath(QStringLiteral("damaged-%1.zv").arg(Index));
        {
            QFile f(damaged);
            if (!f.open(QIODevice::WriteOnly)) {
                Problem = QStringLiteral("the damaged file cannot be written");
                return;
            }
            f.write(DamagedProject(S.A, S.B));
        }
        const auto remove = qScopeGuard([&damaged] { QFile::remove(damaged); });
        const bool wasModified = IsModified();
        const QStringList marked = MarkedTitles();
        const QString before = Fingerprint();
        const QString file = Window->ProjectManager()->FileName();
        const QByteArray onDisk = zvtest::ReadAll(File);
        const int told = int(Boxes.Texts.size());
        Dialogs.OpenAnswers = {damaged};
        Key(Qt::Key_O, Qt::ControlModifier);
        if (!Window->ProjectManager() || !Worker()) {
            Problem = QStringLiteral("a failed open of a damaged file (kind %1) closed the project").arg(S.A % 4);
            return;
        }
        // (What the user is told goes through the project's alert, silent in the tests' factory.)
        Q_UNUSED(told);
        if (Window->ProjectManager()->FileName() != file)
            Problem = QStringLiteral("after a failed open the project is %1").arg(Window->ProjectManager()->FileName());
        else if (IsModified() != wasModified || MarkedTitles() != marked)
            Problem = QStringLiteral("a failed open changed the marks: %1, were %2")
                          .arg(MarkedTitles().join(QLatin1Char(',')), marked.join(QLatin1Char(',')));
        else if (Fingerprint() != before)
            Problem = QStringLiteral("a failed open changed what the window shows");
        else if (zvtest::ReadAll(File) != onDisk)
            Problem = QStringLiteral("a failed open changed the open project's file");
    }
    QStringList MarkedTitles() const
    {
        QStringList out;
        for (TZorvPage *p : Doc()->GetAllPages())
            if (p->IsModified())
                out << p->Title();
        return out;
    }

    /** The selected component's link handle dragged onto ANode's row of the project tree, as
     *  a mouse does; the run-time options the drop changes are put back. */
    void DragLinkHandleOntoRowOf(TZorvAbstractNode *ANode)
    {
        TZorvLinkDragButtonBar *bar = LinkBarList(*Worker()).Bars().value(0);
        ASSERT_TRUE(bar && bar->isVisible());
        TZorvLinkDragButton *handle = bar->DragBtn();
        TZorvTreeViewItem *row = Tree()->FindTreeViewItem(ANode);
        ASSERT_NE(row, nullptr);
        Tree()->scrollToItem(row);
        const QPoint overRow = Tree()->viewport()->mapTo(Window.get(), Tree()->visualItemRect(row).center());
        const auto send = [&](QEvent::Type AType, QPointF APos, Qt::MouseButtons AButtons) {
            QMouseEvent e(AType, APos, handle->mapToGlobal(APos), Qt::LeftButton, AButtons, Qt::NoModifier);
            QApplication::sendEvent(handle, &e);
        };
        const QVariantMap options = TAppRuntimeOptions::Values();
        send(QEvent::MouseButtonPress, QPointF(6, 6), Qt::LeftButton);
        const QPointF over = QPointF(handle->mapFrom(Window.get(), overRow));
        send(QEvent::MouseMove, over, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, over, Qt::NoButton);
        QApplication::processEvents();
        TAppRuntimeOptions::SetValues(options);
    }

    QString File;
    QMap<QString, QByteArray> Saved;
    QStringList SavedTree;
    QSet<QString> Touched;
    TStep Now{Do::Save};
    int Index = 0;
    QString Problem;
};

TEST_F(EditingSession, TheFixtureHoldsFoldersSubPagesAMasterAPopupAndADozenKinds)
{
    ASSERT_TRUE(Run({}));
    QStringList tree = DocumentTree(Doc());
    for (QString &line : tree)
        line = line.section(QStringLiteral(" ("), 0, 0);
    EXPECT_EQ(tree, QStringList({"folder Screens", "  page Home", "    page Details", "      page Specs", "  page Cart",
                                 "folder Flows", "  page Checkout", "    page Payment", "page About", "masters:",
                                 "  page Header"}));
    QSet<QString> kinds;
    for (TZorvPage *p : Doc()->GetAllPages()) {
        const QByteArray xml = HeldXml(Doc(), p);
        pugi::xml_document d;
        ASSERT_TRUE(d.load_buffer(xml.constData(), size_t(xml.size())));
        for (const pugi::xpath_node &c : d.select_nodes("//control"))
            kinds << QString::fromUtf8(c.node().attribute("controlTypeID").value());
    }
    for (const char *kind : {"Master", "Button", "Label", "Image", "TextInput", "TextArea", "CheckBox", "RadioButton",
                             "Shape", "Switch", "Slider", "__group__", "Panel", "HotSpot", "PopupPanel", "Icon", "Link",
                             "ProgressBar"})
        EXPECT_TRUE(kinds.contains(QString::fromLatin1(kind))) << kind;
}

// Found by seed 1010: after saves, new child pages and page moves, a preview ends on
// another page than it began on; the project reopened must show the page the editor
// showed when it was closed.
TEST_F(EditingSession, APreviewEndingOnAnotherPageIsThePageShownAfterReopening)
{
    Run(MakeSession(1010u).mid(0, 98));
}

// Found by seeds 1133 and 1176: a page deleted from the tree's menu after a save marks the
// project with no input reaching the window, so the Ctrl+S typed next found Save still
// disabled and the project stayed marked.
TEST_F(EditingSession, CtrlSRightAfterAConfirmedPageDeleteSavesTheProject)
{
    // Its steps up to a page deleted after a save, then saved with the project reopened.
    EXPECT_TRUE(Run(MakeSession(1133u).mid(0, 29)));
}

// Found by seed 1168: the sub-pages of a clone are made unsaved but were first shown with
// a history that called its empty state saved, so an edit undone there unmarked a page the
// file had never held, and Ctrl+S left it out.
TEST_F(EditingSession, ASubPageOfACloneIsWrittenAfterItsEditIsUndone)
{
    ASSERT_TRUE(Run({}));
    TZorvAbstractNode *cart = Doc()->FindPageByID(QStringLiteral("B7500000-0000-4000-8000-000000000004"));
    ASSERT_TRUE(cart);
    ASSERT_TRUE(TreeMenu(cart, "Mu_ProjectNewChildPage")) << Problem.toStdString();
    RunStep({Do::Save});
    ASSERT_EQ(Problem.toStdString(), "");
    ASSERT_TRUE(TreeMenu(cart, "Mu_ProjectClone")) << Problem.toStdString();
    TZorvAbstractNode *clone = Shown();
    ASSERT_TRUE(clone && clone != cart && clone->NodeItems().size() == 1);
    TZorvAbstractNode *child = clone->NodeItems().first();
    ASSERT_TRUE(ClickRow(child)) << Problem.toStdString();
    ASSERT_EQ(Shown(), child);
    for (const TStep &step : {TStep{Do::AddByDoubleClick}, TStep{Do::Undo}, TStep{Do::Save}}) {
        RunStep(step);
        ASSERT_EQ(Problem.toStdString(), "") << kDoNames[int(step.Kind)];
    }
    EXPECT_TRUE(FileEntries(File).contains(child->ID()));
}

// Found by seed 1071: deleting a page takes the links to it off the pages that hold
// them, outside their histories. Undoing an edit made on such a page before or after
// the delete must leave it marked, so the next save writes the link as taken off.
TEST_F(EditingSession, ALinkTakenOffByAPageDeleteIsSavedAfterTheEditsOnItsPageAreUndone)
{
    const QString homeID = QStringLiteral("B7500000-0000-4000-8000-000000000001");
    const QString cartID = QStringLiteral("B7500000-0000-4000-8000-000000000004");
    for (const bool editedBefore : {false, true}) {
        SCOPED_TRACE(editedBefore ? "edited before the delete" : "edited after the delete");
        ASSERT_TRUE(Run({}));
        TZorvAbstractNode *home = Doc()->FindPageByID(homeID);
        TZorvAbstractNode *cart = Doc()->FindPageByID(cartID);
        ASSERT_TRUE(home && cart);
        const auto nudgeOnHome = [&] {
            if (Shown() != home)
                ASSERT_TRUE(ClickRow(home)) << Problem.toStdString();
            TZorvComponent *button = TZorvComponent::FindComponentByID(Worker()->RootGroup(), QStringLiteral("H_BTN"));
            ASSERT_NE(button, nullptr);
            ClickOnView(ViewPointOf(button));
            Key(Qt::Key_Right);
        };
        // Home's history is there before the delete, standing at its save point or not.
        ASSERT_TRUE(ClickRow(home)) << Problem.toStdString();
        if (editedBefore)
            nudgeOnHome();
        ASSERT_TRUE(TreeMenu(cart, "Mu_ProjectDelete")) << Problem.toStdString();
        if (!editedBefore)
            nudgeOnHome();
        else if (Shown() != home)
            ASSERT_TRUE(ClickRow(home)) << Problem.toStdString();
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(home->IsModified());
        Touched.insert(homeID);
        RunStep({Do::Save});
        EXPECT_EQ(Problem.toStdString(), "");
        EXPECT_FALSE(FileEntries(File).value(homeID).contains(cartID.toUtf8()));
        Window->CloseProject(false);
        Window.reset();
    }
}

/** The pages of the project marked modified, by title. */
QStringList MarkedPages(TZorvAbstractDocument *ADoc)
{
    QStringList out;
    for (TZorvPage *p : ADoc->GetAllPages())
        if (p->IsModified())
            out << p->Title();
    return out;
}

// A preview only plays what is there: F5 and Escape on any page of a project just
// opened (pages with a master instance and a popup among them) leave the project and
// every page unmodified.
TEST_F(EditingSession, F5AndEscapeOnEveryPageLeaveTheProjectAndItsPagesUnmodified)
{
    File = Dir.filePath(QStringLiteral("session.zv"));
    TZipFileEx::ZipDirectoryContents(File, zvtest::DataPath(QStringLiteral("projects/session")));
    ShowWindow();
    QApplication::setActiveWindow(Window.get());
    Window->OpenProjectFromFile(File, true);
    ASSERT_NE(Worker(), nullptr);
    const QList<TZorvPage *> pages = Doc()->GetAllPages();
    ASSERT_GE(pages.size(), 4);
    for (TZorvPage *page : pages) {
        SCOPED_TRACE(page->Title().toStdString());
        if (Shown() != page)
            ASSERT_TRUE(ClickRow(page)) << Problem.toStdString();
        ASSERT_EQ(Shown(), page);
        ASSERT_FALSE(IsModified()) << "a click on the page marked " << MarkedPages(Doc()).join(QLatin1Char(',')).toStdString();
        // A preview just ended keeps the next one away for a moment.
        ASSERT_TRUE(zvtest::WaitFor([this] { return MainWindowCanStartPreview(*Window); }));
        QTest::keyClick(Window.get(), Qt::Key_F5);
        ASSERT_TRUE(QTest::qWaitFor([this] { return Worker()->GetIsPreview(); }, 10000));
        QTest::keyClick(Window.get(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Worker()->GetIsPreview(); }, 10000));
        EXPECT_EQ(Shown(), page);
        EXPECT_FALSE(IsModified());
        EXPECT_EQ(MarkedPages(Doc()), QStringList());
    }
}

// The tree's thumbnails are made when the pointer comes over it: making them from a
// page nobody edited leaves the project as opened (pages with a master instance and a
// popup among them, which a component does not write as stored).
TEST_F(EditingSession, ThePointerOverTheTreeMakesThumbnailsWithoutMarkingAnUneditedPage)
{
    File = Dir.filePath(QStringLiteral("session.zv"));
    TZipFileEx::ZipDirectoryContents(File, zvtest::DataPath(QStringLiteral("projects/session")));
    ShowWindow();
    QApplication::setActiveWindow(Window.get());
    Window->OpenProjectFromFile(File, true);
    ASSERT_NE(Worker(), nullptr);
    for (TZorvPage *page : Doc()->GetAllPages()) {
        SCOPED_TRACE(page->Title().toStdString());
        if (Shown() != page)
            ASSERT_TRUE(ClickRow(page)) << Problem.toStdString();
        ASSERT_FALSE(IsModified());
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(Tree(), &enter);
        QApplication::processEvents();
        EXPECT_FALSE(page->IsNeedMakeThumb()) << "no thumbnail made";
        EXPECT_FALSE(IsModified());
        EXPECT_EQ(MarkedPages(Doc()), QStringList());
    }
}

// "zorvane --preview FILE", then Escape: the window shows the project as opened.
TEST_F(EditingSession, ThePreviewOptionEndedByEscapeLeavesTheProjectUnmodified)
{
    File = Dir.filePath(QStringLiteral("session.zv"));
    TZipFileEx::ZipDirectoryContents(File, zvtest::DataPath(QStringLiteral("projects/session")));
    const QMap<QString, QByteArray> before = FileEntries(File);
    Window = std::make_unique<TFrm_Main>();
    const int hooksBefore = RootUI().Manager()->HookCount();
    PrepareMainWindowPreview(*Window, File);
    Window->resize(1200, 800);
    Window->show();
    ASSERT_TRUE(zvtest::WaitFor(
        [&] {
            TZorvPreviewSession *s = MainWindowPreview(*Window);
            return s && s->Controller()->IsStarted() && RootUI().Manager()->HookCount() > hooksBefore;
        }));
    QTest::keyClick(Window.get(), Qt::Key_Escape);
    ASSERT_TRUE(zvtest::WaitFor([&] { return MainWindowPreview(*Window) == nullptr; }));
    ASSERT_FALSE(Worker()->GetIsPreview());
    EXPECT_FALSE(IsModified());
    EXPECT_EQ(MarkedPages(Doc()), QStringList());
    EXPECT_EQ(FileEntries(File), before);
}

// Found by seeds 1049 and 1053: a press in the band around a line, where a second line's box
// (but not the line itself) lies, was handed from one line to the other and back until the
// stack ran out.
TEST_F(EditingSession, APressBesideTwoCrossingLinesGoesToNeitherAndEndsTheSelection)
{
    ASSERT_TRUE(Run({}));
    auto *root = Worker()->RootGroup();
    const QPointF at(760, 520);
    QList<TZorvComponent *> arrows;
    for (int i = 0; i < 2; ++i)
        arrows << root->CreateNewCom(QStringLiteral("Arrow"), at, false, QString());
    ASSERT_TRUE(arrows[0] && arrows[1]);
    Worker()->ensureVisible(arrows[1], 20, 20);
    QApplication::processEvents();
    // Near the box's lower left corner: in both boxes, far from both curves (they bow up and right).
    const QPointF local(0.1 * arrows[1]->Width(), 0.9 * arrows[1]->Height());
    const QPoint press = ViewPointOf(arrows[1]->mapToParent(local));
    root->SelOneItem(arrows[0]);
    QTest::mouseClick(Worker()->viewport(), Qt::LeftButton, {}, press);
    QApplication::processEvents();
    EXPECT_TRUE(root->SelItems().isEmpty());
    // A press on a curve still takes its arrow.
    auto *arrow = qobject_cast<TZorvArrowBase *>(arrows[1]);
    ASSERT_NE(arrow, nullptr);
    ClickOnView(Worker()->mapFromScene(arrow->mapToScene(arrow->CurvePoints().at(150))));
    EXPECT_EQ(root->GetSelOneItem(), arrow);
}

// ---- a popup panel's editing --------------------------------------------------------

const QString kCheckoutID = QStringLiteral("B7500000-0000-4000-8000-000000000005");

/** The attributes x, y, w, h of the element of @p AID in a page's text. */
QString BoundsIn(const QByteArray &APageXml, const char *AID)
{
    pugi::xml_document d;
    d.load_buffer(APageXml.constData(), size_t(APageXml.size()));
    const pugi::xml_node c = d.find_node([AID](pugi::xml_node n) {
        return qstrcmp(n.name(), "control") == 0 && qstrcmp(n.attribute("controlID").value(), AID) == 0;
    });
    return QStringLiteral("%1,%2 %3x%4")
        .arg(QLatin1String(c.attribute("x").value()), QLatin1String(c.attribute("y").value()),
             QLatin1String(c.attribute("w").value()), QLatin1String(c.attribute("h").value()));
}

class PopupPanelEditing : public EditingSession
{
protected:
    /** The fixture opened on the page with the popup panel, the panel not yet open. */
    TZorvInvisualInteractiveCom *OpenCheckout()
    {
        if (!Run({}))
            return nullptr;
        TZorvAbstractNode *checkout = Doc()->FindPageByID(kCheckoutID);
        if (!checkout || !ClickRow(checkout))
            return nullptr;
        return qobject_cast<TZorvInvisualInteractiveCom *>(Com("K_POP"));
    }
    TZorvComponent *Com(const char *AID) const
    {
        return TZorvComponent::FindComponentByID(Worker()->RootGroup(), QString::fromLatin1(AID));
    }
    /** A double click on the panel's placeholder opens it as a designer does. */
    void OpenPanel(TZorvInvisualInteractiveCom *APanel)
    {
        DoubleClick(Worker()->viewport(), ViewPointOf(APanel));
    }
    /** The page on screen written into the document, then its text. */
    QByteArray WrittenCheckout()
    {
        TZorvAbstractNode *about = Doc()->FindPageByID(QStringLiteral("B7500000-0000-4000-8000-000000000007"));
        TZorvAbstractNode *checkout = Doc()->FindPageByID(kCheckoutID);
        if (!ClickRow(about) || !ClickRow(checkout))
            return QByteArray();
        return HeldXml(Doc(), Shown());
    }
};

// Opening a popup panel by a double click and ending its editing is a view change: the
// page neither changes nor is marked, and its content is written back as stored
// (unfitted to its child), however the editing ends.
TEST_F(PopupPanelEditing, OpenedAndLeftWithoutAnEditItIsAViewChangeOnly)
{
    for (const char *how : {"Escape", "a click on another page"}) {
        SCOPED_TRACE(how);
        TZorvInvisualInteractiveCom *panel = OpenCheckout();
        ASSERT_NE(panel, nullptr) << Problem.toStdString();
        const QString before = Fingerprint();
        OpenPanel(panel);
        ASSERT_TRUE(panel->IsOpened());
        EXPECT_FALSE(IsModified());
        EXPECT_EQ(Fingerprint(), before) << "the panel's bounds are its own while it is open";
        if (QLatin1String(how) == QLatin1String("Escape")) {
            for (int i = 0; i < 3 && panel->IsOpened(); ++i)
                Key(Qt::Key_Escape);
        } else {
            ASSERT_TRUE(ClickRow(Doc()->FindPageByID(QStringLiteral("B7500000-0000-4000-8000-000000000007"))));
            ASSERT_TRUE(ClickRow(Doc()->FindPageByID(kCheckoutID)));
            panel = qobject_cast<TZorvInvisualInteractiveCom *>(Com("K_POP"));
            ASSERT_NE(panel, nullptr);
        }
        ASSERT_FALSE(panel->IsOpened());
        EXPECT_FALSE(IsModified()) << MarkedPages(Doc()).join(QLatin1Char(',')).toStdString();
        EXPECT_FALSE(Shown()->IsModified());
        EXPECT_EQ(Fingerprint(), before);
        const QByteArray xml = WrittenCheckout();
        EXPECT_EQ(BoundsIn(xml, "K_PC"), QStringLiteral("0,0 200x150"));
        EXPECT_EQ(BoundsIn(xml, "K_PL"), QStringLiteral("10,10 160x24"));
        EXPECT_FALSE(IsModified());
        Window->CloseProject(false);
        Window.reset();
    }
}

// An edit inside an open panel marks the page; leaving the panel then fits its content
// to what it holds, in one step undo takes back with the panel opened again.
TEST_F(PopupPanelEditing, AnEditInsideMarksThePageAndLeavingFitsTheContentInOneStep)
{
    TZorvInvisualInteractiveCom *panel = OpenCheckout();
    ASSERT_NE(panel, nullptr) << Problem.toStdString();
    OpenPanel(panel);
    ASSERT_TRUE(panel->IsOpened());
    ClickOnView(ViewPointOf(Com("K_PL")));
    ASSERT_TRUE(Com("K_PL")->IsSelected());
    Key(Qt::Key_Right);
    EXPECT_TRUE(IsModified());
    for (int i = 0; i < 3 && panel->IsOpened(); ++i)
        Key(Qt::Key_Escape);
    ASSERT_FALSE(panel->IsOpened());
    EXPECT_TRUE(IsModified());
    TZorvComponent *content = Com("K_PC");
    EXPECT_EQ(QRectF(content->X(), content->Y(), content->Width(), content->Height()), QRectF(11, 10, 160, 24));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(panel->IsOpened()) << "undoing the leave opens the panel again";
    EXPECT_EQ(QRectF(content->X(), content->Y(), content->Width(), content->Height()), QRectF(0, 0, 200, 150));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Com("K_PL")->X(), 10);
    Key(Qt::Key_Z, Qt::ControlModifier); // the entry, which closes it
    EXPECT_FALSE(Shown()->IsModified()) << "back as saved";
    for (int i = 0; i < 3 && panel->IsOpened(); ++i)
        Key(Qt::Key_Escape);
    ASSERT_FALSE(panel->IsOpened());
    EXPECT_FALSE(Shown()->IsModified());
    EXPECT_EQ(QRectF(content->X(), content->Y(), content->Width(), content->Height()), QRectF(0, 0, 200, 150));
}

// Ctrl+S while a panel is open for editing writes the panel at its own bounds, the
// areas of its links and entries included, not at the editing view's (the save ends
// the editing first: the content is written as the window then holds it).
TEST_F(PopupPanelEditing, CtrlSWhileItIsOpenWritesThePanelAtItsOwnBounds)
{
    TZorvInvisualInteractiveCom *panel = OpenCheckout();
    ASSERT_NE(panel, nullptr) << Problem.toStdString();
    const QString placeholder = QStringLiteral("300,100 %1x%2").arg(panel->Width()).arg(panel->Height());
    OpenPanel(panel);
    ASSERT_TRUE(panel->IsOpened());
    ClickOnView(ViewPointOf(Com("K_PL")));
    Key(Qt::Key_Right);
    ASSERT_TRUE(IsModified());
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(IsModified());
    const QByteArray xml = FileEntries(File).value(kCheckoutID);
    EXPECT_EQ(BoundsIn(xml, "K_POP"), placeholder);
    for (const char *id : {"K_PC", "K_PL"}) {
        TZorvComponent *c = Com(id);
        EXPECT_EQ(BoundsIn(xml, id), QStringLiteral("%1,%2 %3x%4").arg(c->X()).arg(c->Y()).arg(c->Width()).arg(c->Height()))
            << id;
    }
    pugi::xml_document d;
    ASSERT_TRUE(d.load_buffer(xml.constData(), size_t(xml.size())));
    const pugi::xml_node pop = d.find_node([](pugi::xml_node n) { return qstrcmp(n.attribute("controlID").value(), "K_POP") == 0; });
    ASSERT_TRUE(pop);
    const pugi::xml_node props = pop.child("controlProperties");
    int areas = 0;
    for (const char *list : {"links", "interactiveData"})
        for (pugi::xml_node item : props.child(list).children())
            if (pugi::xml_attribute coords = item.child("area").attribute("coords")) {
                ++areas;
                EXPECT_EQ(QString::fromUtf8(coords.value()),
                          QStringLiteral("(0,0,%1,%2)").arg(panel->OldBound().width()).arg(panel->OldBound().height()))
                    << list;
            }
    EXPECT_GT(areas, 0);
}

// A reload brings a tree of its own: a link handle dragged onto a row of it links to that row's page.
TEST_F(EditingSession, ALinkHandleDraggedOntoARowOfTheTreeAReloadBroughtLinksToItsPage)
{
    const QString homeID = QStringLiteral("B7500000-0000-4000-8000-000000000001");
    const QString aboutID = QStringLiteral("B7500000-0000-4000-8000-000000000007");
    ASSERT_TRUE(Run({}));
    const QPointer<TZorvProjectTree> oldTree = Tree();
    Window->OpenOrReloadProject(File);
    QApplication::processEvents();
    ASSERT_TRUE(Tree() && Tree() != oldTree.data());
    TZorvAbstractNode *home = Doc()->FindPageByID(homeID);
    TZorvAbstractNode *about = Doc()->FindPageByID(aboutID);
    ASSERT_TRUE(home && about);
    ASSERT_TRUE(ClickRow(home)) << Problem.toStdString();
    TZorvComponent *button = TZorvComponent::FindComponentByID(Worker()->RootGroup(), QStringLiteral("H_BTN"));
    ASSERT_NE(button, nullptr);
    const auto linksToAbout = [&] {
        int n = 0;
        for (TZorvLink *l : button->Links().Items())
            n += l->TargetPageID() == aboutID;
        return n;
    };
    ASSERT_EQ(linksToAbout(), 0);
    ClickOnView(ViewPointOf(button));
    DragLinkHandleOntoRowOf(about);
    ASSERT_FALSE(HasFatalFailure());
    button = TZorvComponent::FindComponentByID(Worker()->RootGroup(), QStringLiteral("H_BTN"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(linksToAbout(), 1);
}

// The header master of Home edited in place in the window: its label dragged below the
// header is picked up and moved again there, and a double click on the page beside it ends the edit.
TEST_F(EditingSession, ContentDraggedOutOfAnEditedMasterInstanceStaysInReachAndADoubleClickBesideEndsTheEdit)
{
    ASSERT_TRUE(Run({}));
    TZorvAbstractNode *home = Doc()->FindPageByID(QStringLiteral("B7500000-0000-4000-8000-000000000001"));
    ASSERT_TRUE(home && ClickRow(home)) << Problem.toStdString();
    auto *inst = qobject_cast<TZorvGroup *>(TZorvComponent::FindComponentByID(Worker()->RootGroup(), QStringLiteral("HDR")));
    ASSERT_NE(inst, nullptr);
    ASSERT_GT(inst->ItemCount(), 0);
    TZorvComponent *label = inst->Items()[0];
    const auto at = [&](TZorvComponent *ACom) { return Worker()->mapFromScene(ACom->mapToScene(ACom->LocalRect().center())); };
    QTest::mouseClick(Worker()->viewport(), Qt::LeftButton, {}, at(label));
    QTest::mouseDClick(Worker()->viewport(), Qt::LeftButton, {}, at(label));
    QApplication::processEvents();
    ASSERT_EQ(Worker()->ActiveGroup(), inst);
    ClickOnView(at(label));
    ASSERT_EQ(inst->SelItems(), QList<TZorvComponent *>{label});
    DragOn(Worker()->viewport(), at(label), at(label) + QPoint(0, 300));
    const QPointF moved = label->scenePos();
    ASSERT_GT(moved.y(), inst->mapRectToScene(inst->LocalRect()).bottom());
    const QPoint beside = Worker()->mapFromScene(Worker()->RootGroup()->mapToScene(QPointF(900, 500)));
    ClickOnView(beside);
    EXPECT_EQ(Worker()->ActiveGroup(), inst);
    EXPECT_TRUE(inst->SelItems().isEmpty());
    ClickOnView(at(label));
    EXPECT_EQ(inst->SelItems(), QList<TZorvComponent *>{label}) << "a click on the moved label selects it";
    DragOn(Worker()->viewport(), at(label), at(label) + QPoint(100, 0));
    EXPECT_NEAR(label->scenePos().x() - moved.x(), 100 / Worker()->transform().m11(), 1.5) << "a drag moves it";
    QTest::mouseClick(Worker()->viewport(), Qt::LeftButton, {}, beside);
    QTest::mouseDClick(Worker()->viewport(), Qt::LeftButton, {}, beside);
    QApplication::processEvents();
    EXPECT_EQ(Worker()->ActiveGroup(), Worker()->RootGroup());
    EXPECT_FALSE(Worker()->ActiveGroupIsInEdit());
}

// ---- links to a removed page in a page's history -------------------------------------

// A step recorded on a page before a page it links to is removed still holds the link:
// undone or redone, it must not bring back a link to a page the project no longer has.
TEST_F(EditingSession, AStepUndoneOrRedoneAfterItsLinkedPageIsDeletedBringsBackNoLinkToIt)
{
    const QString homeID = QStringLiteral("B7500000-0000-4000-8000-000000000001");
    const QString aboutID = QStringLiteral("B7500000-0000-4000-8000-000000000007");
    ASSERT_TRUE(Run({}));
    TZorvAbstractNode *home = Doc()->FindPageByID(homeID);
    TZorvAbstractNode *about = Doc()->FindPageByID(aboutID);
    ASSERT_TRUE(home && about);
    ASSERT_TRUE(ClickRow(home)) << Problem.toStdString();
    TZorvComponent *button = TZorvComponent::FindComponentByID(Worker()->RootGroup(), QStringLiteral("H_BTN"));
    ASSERT_NE(button, nullptr);
    ClickOnView(ViewPointOf(button));
    // Its link handle dragged onto About's row of the tree.
    DragLinkHandleOntoRowOf(about);
    ASSERT_FALSE(HasFatalFailure());
    button = TZorvComponent::FindComponentByID(Worker()->RootGroup(), QStringLiteral("H_BTN"));
    ASSERT_GT(button->Links().Count(), 0);
    ASSERT_EQ(button->Links().Items(0)->TargetPageID(), aboutID);
    // Another edit on Home, then About deleted from the tree's menu.
    ClickOnView(ViewPointOf(button));
    Key(Qt::Key_Right);
    ASSERT_TRUE(TreeMenu(about, "Mu_ProjectDelete")) << Problem.toStdString();
    ASSERT_EQ(Doc()->FindPageByID(aboutID), nullptr);
    if (Shown() != home) {
        ASSERT_TRUE(ClickRow(home)) << Problem.toStdString();
    }
    const auto linksToAbout = [&] {
        int n = 0;
        std::function<void(TZorvGroupBase *)> walk = [&](TZorvGroupBase *G) {
            for (TZorvComponent *c : G->Items()) {
                for (TZorvLink *l : c->Links().Items())
                    n += l->TargetPageID() == aboutID;
                if (auto *g = dynamic_cast<TZorvGroupBase *>(c))
                    walk(g);
            }
        };
        walk(Worker()->RootGroup());
        return n;
    };
    ASSERT_EQ(linksToAbout(), 0) << "the delete took the link off";
    int steps = 0;
    for (; Worker()->UndoManager()->CanUndo() && steps < 10; ++steps) {
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(linksToAbout(), 0) << "undo " << steps + 1;
    }
    ASSERT_GE(steps, 2);
    for (int i = 0; i < steps; ++i) {
        Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(linksToAbout(), 0) << "redo " << i + 1;
    }
    for (auto it = Saved.cbegin(); it != Saved.cend(); ++it)
        if (it.value().contains(aboutID.toUtf8()))
            Touched.insert(it.key()); // the delete took their links off
    Touched.insert(homeID);
    RunStep({Do::Save});
    EXPECT_EQ(Problem.toStdString(), "");
    EXPECT_FALSE(FileEntries(File).value(homeID).contains(aboutID.toUtf8()));
}

// ---- window commands while the in-place editor holds typed text ----------------------

// Found by hand: Ctrl+S while the in-place editor was open saved the page without the text
// typed and showed the project as saved. Every command of the window commits the text first,
// as a click elsewhere does: one undo step, in the save that command makes.
TEST_F(EditingSession, AWindowCommandWhileTextIsTypedInPlaceCommitsTheTextFirst)
{
    const QString homeID = QStringLiteral("B7500000-0000-4000-8000-000000000001");
    const char *const commands[] = {"Ctrl+S", "the Save button", "Ctrl+Shift+S", "Ctrl+W", "F5", "a click on another page"};
    for (const char *command : commands) {
        SCOPED_TRACE(command);
        const QLatin1String how(command);
        ASSERT_TRUE(Run({}));
        TZorvAbstractNode *home = Doc()->FindPageByID(homeID);
        ASSERT_TRUE(home && ClickRow(home)) << Problem.toStdString();
        TZorvComponent *button = TZorvComponent::FindComponentByID(Worker()->RootGroup(), QStringLiteral("H_BTN"));
        ASSERT_NE(button, nullptr);
        const QString was = dynamic_cast<IComTextInputer *>(button)->GetText();
        ASSERT_TRUE(TypeInPlace(button, QStringLiteral("Committed"))) << Problem.toStdString();
        ASSERT_FALSE(IsModified()) << "typing alone changes nothing yet";
        const QString other = Dir.filePath(QStringLiteral("other.zv"));
        if (how == QLatin1String("Ctrl+S")) {
            KeyAtFocus(Qt::Key_S, Qt::ControlModifier);
        } else if (how == QLatin1String("the Save button")) {
            ASSERT_TRUE(Window->Btn_Save->isEnabled()) << "Save is not greyed while text waits to go in";
            QTest::mouseClick(Window->Btn_Save, Qt::LeftButton);
            QApplication::processEvents();
        } else if (how == QLatin1String("Ctrl+Shift+S")) {
            Dialogs.SaveAnswers = {other};
            KeyAtFocus(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        } else if (how == QLatin1String("Ctrl+W")) {
            KeyAtFocus(Qt::Key_W, Qt::ControlModifier); // the question to save is answered yes
        } else if (how == QLatin1String("F5")) {
            KeyAtFocus(Qt::Key_F5);
            ASSERT_TRUE(QTest::qWaitFor([this] { return Worker()->GetIsPreview(); }, 10000));
            QTest::keyClick(Window.get(), Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([this] { return !Worker()->GetIsPreview(); }, 10000));
            // The page comes back on the canvas once the preview has let it go.
            EXPECT_TRUE(zvtest::WaitFor(
                [this] { return TZorvComponent::FindComponentByID(Worker()->RootGroup(), QStringLiteral("H_BTN")); }))
                << "the page did not come back on the canvas";
        } else {
            ASSERT_TRUE(ClickRow(Doc()->FindPageByID(QStringLiteral("B7500000-0000-4000-8000-000000000007"))));
        }
        if (Worker()) {
            EXPECT_FALSE(WorkerTextInputer(*Worker())->IsVisible());
        }
        if (how == QLatin1String("Ctrl+S") || how == QLatin1String("the Save button") ||
            how == QLatin1String("Ctrl+Shift+S")) {
            const QString saved = how == QLatin1String("Ctrl+Shift+S") ? other : File;
            EXPECT_TRUE(FileEntries(saved).value(homeID).contains("Committed"));
            EXPECT_FALSE(IsModified()) << "saved with the text";
            // The text went in as one step.
            Key(Qt::Key_Z, Qt::ControlModifier);
            button = TZorvComponent::FindComponentByID(Worker()->RootGroup(), QStringLiteral("H_BTN"));
            EXPECT_EQ(dynamic_cast<IComTextInputer *>(button)->GetText(), was);
            EXPECT_TRUE(IsModified());
        } else if (how == QLatin1String("Ctrl+W")) {
            EXPECT_EQ(Window->ProjectManager(), nullptr);
            EXPECT_TRUE(FileEntries(File).value(homeID).contains("Committed"));
        } else {
            EXPECT_TRUE(IsModified());
            EXPECT_TRUE(HeldText(Doc()->FindPageByID(homeID), QStringLiteral("H_BTN")).contains(QStringLiteral("Committed")))
                << Fingerprint().toStdString();
            if (how == QLatin1String("a click on another page")) {
                EXPECT_NE(Shown(), home);
            }
        }
        if (Window && Window->ProjectManager())
            Window->CloseProject(false);
        Window.reset();
    }
}

// A session step: each of the four commands, while typed text waits in the editor.
TEST_F(EditingSession, TheTypedThenCommandStepCommitsBeforeEachCommand)
{
    for (int command = 0; command < 4; ++command) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(Run({{Do::ClickPage, 1}, {Do::TypeThenCommand, 0, 7, command}, {Do::Save}}));
        Window->CloseProject(false);
        Window.reset();
    }
}

// Found by hand: Ctrl+O of a file that is no readable project closed the project that was
// open. Each kind of damage, with unsaved edits on the project: it stays open as it was.
TEST_F(EditingSession, AFailedOpenOfADamagedFileLeavesTheOpenProjectOpenAndUnchanged)
{
    ASSERT_TRUE(Run({{Do::ClickPage, 1}, {Do::ClickComponent, 0}, {Do::Nudge, 1}}));
    ASSERT_TRUE(IsModified());
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        RunStep({Do::OpenDamaged, kind, 40 + kind});
        ASSERT_EQ(Problem.toStdString(), "");
    }
    RunStep({Do::Save});
    EXPECT_EQ(Problem.toStdString(), "");
}

// Found by seed 5109 of the further seeds (the steps it made before the tree's keys and
// the wheel joined the sessions): a Line dropped from the catalogue at (127, 45) of a
// narrow view added nothing, and nobody was told why. The point lay on the assist tool
// bar floating over the page, which takes no drop.
TEST_F(EditingSession, ALineDroppedNearTheViewsCornerIsAdded)
{
    EXPECT_TRUE(Run({
        {Do::AddByDoubleClick, 542, 491, 883}, {Do::TypeX, 454, 317, 84}, {Do::Nudge, 47, 39, 889},
        {Do::Undo, 629, 727, 463}, {Do::AddByDrag, 688, 120, 362}, {Do::ClickPage, 341, 477, 787},
        {Do::NewPage, 895, 294, 955}, {Do::Marquee, 224, 758, 211}, {Do::Nudge, 670, 367, 296},
        {Do::ClickPage, 468, 962, 312}, {Do::Nudge, 963, 727, 91}, {Do::ClickPage, 249, 490, 665},
        {Do::ClickPage, 1, 344, 563}, {Do::ClickPage, 386, 730, 806}, {Do::ClickComponent, 715, 105, 423},
        {Do::Save, 875, 826, 223}, {Do::Redo, 379, 7, 490}, {Do::Group, 580, 870, 592},
        {Do::Redo, 80, 149, 827}, {Do::Group, 642, 968, 881}, {Do::ClickComponent, 254, 151, 342},
        {Do::TypeText, 506, 222, 416}, {Do::ClickComponent, 462, 856, 142}, {Do::Undo, 467, 213, 651},
        {Do::ClickPage, 347, 907, 168}, {Do::Save, 749, 183, 869}, {Do::ClickComponent, 467, 225, 882},
        {Do::DragComponent, 497, 155, 586}, {Do::NewChildPage, 846, 887, 694},
        {Do::NewFolder, 73, 894, 313}, {Do::DragComponent, 691, 567, 62}, {Do::Copy, 26, 333, 351},
        {Do::Reopen, 848, 191, 71}, {Do::Save, 750, 857, 111}, {Do::SelectAll, 328, 139, 799},
        {Do::ClickPage, 590, 652, 593}, {Do::AddByDoubleClick, 300, 294, 416}, {Do::Undo, 777, 602, 21},
        {Do::ClickPage, 878, 214, 147}, {Do::ClickPage, 306, 543, 141}, {Do::Paste, 627, 316, 403},
        {Do::Copy, 134, 996, 100}, {Do::Undo, 128, 58, 748}, {Do::ClickPage, 301, 275, 765},
        {Do::ClickPage, 760, 376, 397}, {Do::ClickPage, 356, 605, 891}, {Do::AddByDrag, 557, 799, 675},
        {Do::AddByDoubleClick, 96, 217, 580}, {Do::Preview, 198, 72, 607}, {Do::Save, 556, 771, 592},
        {Do::ClickPage, 588, 449, 298}, {Do::ClickComponent, 61, 863, 421}, {Do::MovePage, 378, 298, 673},
        {Do::ClickComponent, 382, 350, 64}, {Do::ClickComponent, 621, 359, 392},
        {Do::ClickPage, 951, 617, 520}, {Do::ClickComponent, 354, 506, 919},
        {Do::ClickPage, 935, 245, 717}, {Do::Nudge, 593, 610, 710}, {Do::Nudge, 197, 443, 727},
        {Do::AddByDoubleClick, 964, 572, 682}, {Do::ClickComponent, 836, 718, 171},
        {Do::AddByDrag, 229, 261, 15},
    }));
}

// Found by seed 5139 of the further seeds: a save wrote a page of a clone without the
// attributes the window held for its hot spot. The clone kept a link to the About page
// deleted later, as cloning left the clone's links out of the records of who links to a
// page, so the delete did not take it off; an undo on the clone then swept the link off the
// canvas without marking the page, so the save left its entry as stored while the window's
// page had the hot spot without the link.
// The steps are those seed 5139 made before the tree's keys and the wheel joined the sessions.
TEST_F(EditingSession, ASavedCloneHoldsWhatTheWindowHeld)
{
    EXPECT_TRUE(Run({
        {Do::TypeX, 315, 47, 435}, {Do::NewFolder, 212, 119, 999}, {Do::Save, 882, 779, 200},
        {Do::Copy, 967, 748, 186}, {Do::AddByDrag, 285, 540, 816}, {Do::Paste, 662, 679, 763},
        {Do::Duplicate, 50, 797, 237}, {Do::ClickComponent, 704, 826, 529},
        {Do::ClickComponent, 536, 0, 596}, {Do::ClickPage, 478, 275, 592}, {Do::AddByDrag, 869, 709, 259},
        {Do::Nudge, 271, 258, 583}, {Do::AddByDrag, 319, 953, 216}, {Do::ClickPage, 749, 182, 720},
        {Do::DragComponent, 856, 227, 776}, {Do::MovePage, 701, 465, 908}, {Do::Undo, 123, 343, 56},
        {Do::ClonePage, 962, 983, 643}, {Do::ClickComponent, 166, 624, 14}, {Do::NewPage, 447, 168, 699},
        {Do::Undo, 347, 679, 860}, {Do::ClickComponent, 437, 652, 310}, {Do::ClickPage, 873, 467, 652},
        {Do::SelectAll, 666, 461, 119}, {Do::Nudge, 824, 995, 116}, {Do::TypeX, 62, 994, 477},
        {Do::ClickPage, 296, 831, 459}, {Do::NewChildPage, 983, 488, 937},
        {Do::ClickComponent, 919, 431, 486}, {Do::Save, 140, 723, 325}, {Do::ClickPage, 636, 800, 411},
        {Do::SelectAll, 140, 446, 309}, {Do::Copy, 227, 57, 510}, {Do::DragComponent, 454, 598, 912},
        {Do::Marquee, 771, 392, 97}, {Do::Reopen, 485, 749, 71}, {Do::Undo, 400, 791, 851},
        {Do::Group, 662, 280, 834}, {Do::Undo, 752, 150, 122}, {Do::Save, 592, 212, 94},
        {Do::ClickPage, 275, 347, 357}, {Do::NewFolder, 927, 746, 745}, {Do::Undo, 659, 124, 707},
        {Do::NewPage, 308, 263, 327}, {Do::ClickPage, 518, 957, 896}, {Do::NewChildPage, 692, 386, 380},
        {Do::Copy, 26, 287, 951}, {Do::DeletePage, 18, 229, 152}, {Do::NewPage, 342, 160, 919},
        {Do::Save, 430, 645, 169}, {Do::DragComponent, 329, 550, 587}, {Do::AddByDrag, 896, 445, 217},
        {Do::Duplicate, 229, 62, 414}, {Do::ClickComponent, 751, 646, 881}, {Do::ClickPage, 353, 146, 484},
        {Do::Preview, 709, 392, 654}, {Do::ClickPage, 998, 244, 985}, {Do::NewPage, 314, 545, 934},
        {Do::Save, 432, 720, 821}, {Do::Paste, 36, 759, 293}, {Do::DragComponent, 458, 543, 203},
        {Do::Save, 585, 283, 543}, {Do::ClickPage, 530, 80, 9}, {Do::Marquee, 971, 964, 896},
        {Do::DragComponent, 355, 682, 714}, {Do::TypeX, 446, 959, 894}, {Do::ClickPage, 431, 130, 447},
        {Do::Group, 439, 536, 347}, {Do::SelectAll, 350, 385, 206}, {Do::DragComponent, 587, 651, 618},
        {Do::ClickPage, 629, 868, 584}, {Do::Undo, 295, 620, 106}, {Do::Save, 260, 989, 133},
        {Do::ClickPage, 876, 107, 54}, {Do::Duplicate, 701, 757, 132},
        {Do::AddByDoubleClick, 645, 892, 780}, {Do::ClickPage, 154, 766, 388}, {Do::Copy, 413, 169, 656},
        {Do::NewPage, 60, 436, 400}, {Do::ClickComponent, 457, 433, 883}, {Do::Undo, 789, 387, 945},
        {Do::DragComponent, 181, 278, 123}, {Do::Redo, 144, 410, 684}, {Do::SelectAll, 738, 513, 298},
        {Do::ClickPage, 459, 679, 876}, {Do::ClickComponent, 7, 312, 144}, {Do::DeletePage, 899, 4, 181},
        {Do::Group, 160, 178, 425}, {Do::Save, 770, 238, 770}, {Do::TypeX, 448, 49, 132},
        {Do::ClickComponent, 569, 762, 205}, {Do::ClickComponent, 798, 877, 620},
        {Do::ClickComponent, 144, 872, 849}, {Do::ClickPage, 870, 996, 280}, {Do::Nudge, 706, 349, 528},
        {Do::Undo, 978, 491, 807}, {Do::AddByDoubleClick, 861, 593, 165}, {Do::TypeText, 683, 380, 574},
        {Do::ClickPage, 220, 760, 116}, {Do::NewPage, 882, 878, 861}, {Do::Save, 614, 872, 628},
        {Do::TypeText, 336, 860, 112}, {Do::Nudge, 984, 357, 813}, {Do::Save, 297, 964, 980},
        {Do::Redo, 464, 304, 885}, {Do::TypeText, 522, 549, 464}, {Do::AddByDoubleClick, 390, 512, 403},
        {Do::ClickPage, 137, 835, 143}, {Do::AddByDoubleClick, 495, 669, 528}, {Do::TypeX, 33, 832, 487},
        {Do::ClickComponent, 369, 639, 732}, {Do::Undo, 557, 849, 200}, {Do::Save, 625, 35, 225},
        {Do::ClickPage, 879, 204, 495}, {Do::TypeText, 634, 62, 27}, {Do::Preview, 785, 554, 747},
        {Do::Copy, 556, 313, 631}, {Do::ClickComponent, 63, 748, 367}, {Do::ClickPage, 427, 862, 220},
        {Do::AddByDrag, 120, 478, 93}, {Do::ClickComponent, 606, 192, 125}, {Do::TypeX, 514, 390, 953},
        {Do::DragComponent, 145, 342, 654}, {Do::ClickPage, 98, 306, 815}, {Do::TypeText, 156, 941, 56},
        {Do::ClickComponent, 946, 899, 444}, {Do::Save, 383, 809, 554}, {Do::DeletePage, 445, 355, 882},
        {Do::Duplicate, 868, 100, 347}, {Do::Duplicate, 82, 273, 640}, {Do::ClickPage, 698, 873, 529},
        {Do::ClonePage, 226, 108, 167}, {Do::ClickPage, 39, 525, 382}, {Do::Copy, 762, 194, 265},
        {Do::Undo, 203, 603, 453}, {Do::AddByDrag, 125, 971, 390}, {Do::ClickPage, 297, 666, 766},
        {Do::ClickPage, 219, 119, 352}, {Do::SelectAll, 239, 985, 837}, {Do::DragComponent, 51, 356, 457},
        {Do::DragComponent, 79, 856, 576}, {Do::ClickPage, 118, 559, 720}, {Do::Copy, 828, 242, 645},
        {Do::TypeX, 782, 16, 20}, {Do::Save, 681, 912, 343}, {Do::Marquee, 184, 655, 868},
        {Do::MovePage, 471, 111, 390}, {Do::Group, 651, 441, 492}, {Do::Redo, 336, 56, 665},
        {Do::TypeX, 709, 839, 172}, {Do::ClonePage, 480, 810, 614}, {Do::ClickPage, 879, 673, 90},
        {Do::Marquee, 638, 801, 292}, {Do::Paste, 442, 788, 631}, {Do::Group, 65, 875, 422},
        {Do::Undo, 407, 712, 849}, {Do::Marquee, 989, 441, 981}, {Do::AddByDrag, 832, 809, 216},
        {Do::ClickPage, 510, 358, 16}, {Do::ClickPage, 746, 349, 674}, {Do::ClickPage, 56, 459, 410},
        {Do::Group, 993, 251, 541}, {Do::Copy, 141, 290, 825}, {Do::Undo, 784, 603, 990},
        {Do::DragComponent, 934, 614, 106}, {Do::Save, 576, 868, 34}, {Do::NewFolder, 755, 389, 155},
        {Do::Save, 58, 594, 296}, {Do::SelectAll, 743, 187, 808}, {Do::ClickPage, 132, 144, 832},
        {Do::AddByDoubleClick, 111, 666, 109}, {Do::ClickPage, 694, 178, 675},
        {Do::DeletePage, 900, 472, 446}, {Do::ClickPage, 511, 771, 216}, {Do::Save, 505, 459, 256},
        {Do::Marquee, 168, 977, 140}, {Do::Redo, 919, 234, 699}, {Do::SelectAll, 136, 502, 699},
        {Do::Nudge, 399, 200, 283}, {Do::AddByDoubleClick, 908, 181, 806}, {Do::Undo, 918, 732, 88},
        {Do::NewPage, 712, 85, 15}, {Do::Save, 279, 626, 954},
    }));
}

// Found by seed 5205 of the further seeds (the steps it made before the tree's keys and the
// wheel joined the sessions): text typed into an auto-sized label and saved by Ctrl+S while the
// editor was open wrote the label at its new width with its link area at the old one (the area
// followed the box only when the label was next drawn). Drawn, the label held the new area, and
// leaving its page wrote it into the window's page, which the last save had left unmarked: the
// next save left the page out, with the old area.
TEST_F(EditingSession, ALabelGrownByTextSavedByTheSameKeyIsSavedWithItsLinkArea)
{
    EXPECT_TRUE(Run({
        {Do::Duplicate, 433, 634, 741}, {Do::Redo, 437, 629, 650}, {Do::TypeThenCommand, 377, 570, 223},
        {Do::Preview, 232, 383, 599}, {Do::TypeText, 134, 844, 694}, {Do::TypeText, 340, 159, 272},
        {Do::SelectAll, 102, 531, 125}, {Do::TypeText, 718, 491, 320}, {Do::ClickComponent, 895, 10, 726},
        {Do::DragComponent, 155, 211, 846}, {Do::SaveAs, 624, 378, 671}, {Do::AddByDoubleClick, 388, 423, 331},
        {Do::AddByDoubleClick, 965, 931, 974}, {Do::AddByDrag, 228, 810, 970}, {Do::TypeThenCommand, 395, 42, 967},
        {Do::AddByDrag, 185, 804, 543}, {Do::ClickComponent, 6, 354, 480}, {Do::OpenDamaged, 762, 387, 883},
        {Do::Marquee, 6, 241, 125}, {Do::Marquee, 282, 90, 286}, {Do::ClickComponent, 949, 986, 236},
        {Do::Marquee, 73, 747, 373}, {Do::TypeText, 578, 606, 338}, {Do::ClickPage, 355, 202, 241},
        {Do::TypeText, 27, 557, 255}, {Do::ClickComponent, 662, 691, 584}, {Do::DragComponent, 415, 636, 346},
        {Do::DragComponent, 113, 697, 845}, {Do::TypeX, 15, 184, 67}, {Do::ClonePage, 650, 931, 182},
        {Do::ClickComponent, 911, 541, 222}, {Do::TypeThenCommand, 473, 104, 339}, {Do::AddByDrag, 815, 505, 212},
        {Do::Save, 198, 95, 415}, {Do::TypeText, 407, 836, 734}, {Do::TypeText, 524, 986, 324},
        {Do::Redo, 545, 683, 170}, {Do::Undo, 519, 180, 949}, {Do::Nudge, 914, 509, 990},
        {Do::MovePage, 889, 687, 323}, {Do::ClickComponent, 5, 101, 873}, {Do::Undo, 389, 866, 338},
        {Do::Save, 915, 834, 148}, {Do::DeletePage, 808, 230, 309}, {Do::SelectAll, 180, 577, 912},
        {Do::Undo, 255, 862, 666}, {Do::SaveAs, 612, 472, 223}, {Do::DragComponent, 929, 472, 315},
        {Do::ClickPage, 955, 535, 733}, {Do::ClickPage, 954, 334, 765}, {Do::ClickPage, 143, 622, 574},
        {Do::SelectAll, 924, 603, 363}, {Do::ClickComponent, 468, 519, 908}, {Do::NewChildPage, 81, 287, 88},
        {Do::TypeThenCommand, 392, 839, 470}, {Do::Save, 19, 609, 511}, {Do::NewChildPage, 812, 247, 73},
        {Do::TypeText, 253, 211, 131}, {Do::Undo, 907, 739, 513}, {Do::AddByDrag, 0, 666, 710},
        {Do::DeletePage, 910, 650, 971}, {Do::ClickComponent, 563, 757, 388}, {Do::ClickComponent, 843, 806, 500},
        {Do::TypeText, 124, 226, 205}, {Do::Copy, 888, 427, 124}, {Do::DragComponent, 182, 865, 981},
        {Do::Save, 156, 47, 301}, {Do::ClickComponent, 966, 695, 215}, {Do::Save, 424, 291, 230},
        {Do::TypeText, 989, 828, 794}, {Do::DragComponent, 935, 713, 704}, {Do::Group, 786, 799, 260},
        {Do::ClickComponent, 674, 176, 186}, {Do::AddByDoubleClick, 481, 940, 189}, {Do::AddByDrag, 566, 185, 700},
        {Do::Redo, 740, 997, 580}, {Do::ClickPage, 772, 416, 63}, {Do::DragComponent, 528, 255, 12},
        {Do::ClickPage, 195, 255, 438}, {Do::ClickComponent, 712, 976, 422}, {Do::NewPage, 505, 82, 817},
        {Do::Nudge, 554, 653, 874}, {Do::Copy, 581, 120, 842}, {Do::Save, 295, 725, 769},
        {Do::DragComponent, 484, 212, 905}, {Do::ClickComponent, 651, 387, 479}, {Do::DragComponent, 706, 390, 569},
        {Do::OpenDamaged, 28, 468, 170}, {Do::ClickPage, 688, 476, 243}, {Do::DragComponent, 523, 843, 169},
        {Do::AddByDrag, 249, 613, 969}, {Do::DragComponent, 156, 240, 554}, {Do::ClickPage, 533, 342, 312},
        {Do::TypeText, 311, 519, 840}, {Do::Undo, 863, 737, 838}, {Do::ClickPage, 715, 452, 515},
        {Do::TypeX, 449, 218, 186}, {Do::TypeThenCommand, 688, 522, 938}, {Do::ClickComponent, 303, 834, 66},
        {Do::ClonePage, 745, 626, 300}, {Do::ClonePage, 692, 507, 700}, {Do::AddByDoubleClick, 23, 963, 917},
        {Do::NewChildPage, 613, 342, 200}, {Do::TypeX, 452, 794, 270}, {Do::Save, 702, 296, 216},
        {Do::ClickPage, 756, 608, 537}, {Do::ClickComponent, 487, 570, 76}, {Do::ClickPage, 637, 97, 538},
        {Do::NewPage, 457, 801, 595}, {Do::Paste, 956, 519, 916}, {Do::ClickPage, 399, 510, 83},
        {Do::ClickComponent, 43, 978, 168}, {Do::NewFolder, 362, 199, 424}, {Do::NewChildPage, 875, 964, 415},
        {Do::Nudge, 475, 378, 449}, {Do::Nudge, 887, 149, 307}, {Do::DeletePage, 806, 422, 2},
        {Do::Undo, 126, 469, 636}, {Do::TypeX, 248, 558, 342}, {Do::Preview, 729, 52, 632},
        {Do::Preview, 174, 76, 459}, {Do::Nudge, 690, 556, 459}, {Do::SelectAll, 904, 996, 794},
        {Do::TypeThenCommand, 3, 485, 504}, {Do::Copy, 40, 283, 692}, {Do::TypeX, 57, 794, 343},
        {Do::Duplicate, 513, 136, 383}, {Do::Undo, 842, 700, 917}, {Do::ClickPage, 564, 669, 328},
        {Do::Preview, 189, 53, 146}, {Do::Group, 94, 138, 389}, {Do::ClickPage, 632, 305, 101},
        {Do::AddByDoubleClick, 166, 178, 217}, {Do::DragComponent, 286, 459, 673}, {Do::MovePage, 285, 463, 956},
        {Do::Preview, 950, 218, 567}, {Do::ClickComponent, 523, 624, 939}, {Do::Redo, 770, 64, 727},
        {Do::DragComponent, 470, 875, 651}, {Do::ClickPage, 116, 511, 515}, {Do::Marquee, 78, 336, 129},
        {Do::ClickComponent, 779, 936, 763}, {Do::ClickComponent, 645, 442, 40}, {Do::Duplicate, 372, 204, 614},
        {Do::Save, 14, 578, 468},
    }));
}

// Found by seed 5318 of the further seeds (the steps it made before the tree's keys and the
// wheel joined the sessions): a double click meant for a label entered the master instance
// under it, and the click on another page's row left the instance. Though nothing in it was
// edited, its master page was written back from it (fitted to its children, under the
// instance's ID instead of M_ROOT), and the pages using it were marked.
TEST_F(EditingSession, AMasterInstanceEnteredAndLeftWithoutAnEditLeavesItsMasterAsStored)
{
    EXPECT_TRUE(Run({
        {Do::Paste, 292, 145, 433}, {Do::ClickPage, 541, 139, 127}, {Do::Nudge, 663, 508, 105},
        {Do::Preview, 327, 414, 177}, {Do::ClickPage, 240, 889, 27}, {Do::Duplicate, 600, 422, 163},
        {Do::Marquee, 223, 542, 441}, {Do::NewChildPage, 239, 546, 977}, {Do::DragComponent, 121, 685, 362},
        {Do::Duplicate, 130, 6, 123}, {Do::NewChildPage, 842, 135, 538}, {Do::Paste, 988, 152, 841},
        {Do::Save, 171, 890, 101}, {Do::DragComponent, 755, 612, 109}, {Do::Undo, 577, 24, 355},
        {Do::Nudge, 326, 646, 257}, {Do::Group, 148, 138, 440}, {Do::Nudge, 869, 754, 258},
        {Do::Paste, 451, 343, 468}, {Do::Save, 796, 797, 944}, {Do::AddByDoubleClick, 628, 367, 252},
        {Do::TypeText, 6, 786, 868}, {Do::TypeThenCommand, 790, 241, 148}, {Do::NewPage, 779, 148, 339},
        {Do::DeletePage, 370, 703, 784}, {Do::TypeText, 646, 885, 786}, {Do::Undo, 274, 809, 354},
        {Do::Paste, 21, 350, 718}, {Do::TypeX, 364, 930, 435}, {Do::ClickComponent, 904, 776, 629},
        {Do::AddByDoubleClick, 5, 19, 369}, {Do::DragComponent, 449, 188, 108}, {Do::DragComponent, 280, 758, 376},
        {Do::Save, 84, 322, 880}, {Do::Group, 193, 723, 771}, {Do::Nudge, 542, 36, 703}, {Do::Save, 518, 499, 78},
        {Do::Copy, 321, 422, 771}, {Do::TypeX, 250, 20, 488}, {Do::Undo, 676, 890, 157},
        {Do::SelectAll, 822, 951, 699}, {Do::ClickPage, 570, 486, 221}, {Do::SelectAll, 226, 535, 396},
        {Do::AddByDrag, 84, 273, 561}, {Do::Paste, 5, 298, 630}, {Do::DragComponent, 157, 517, 831},
        {Do::ClonePage, 212, 16, 627}, {Do::AddByDoubleClick, 206, 908, 247}, {Do::ClickPage, 288, 925, 338},
        {Do::TypeX, 109, 944, 462}, {Do::Paste, 769, 412, 306}, {Do::Save, 113, 963, 879}, {Do::Group, 999, 705, 64},
        {Do::Redo, 717, 393, 810}, {Do::DeletePage, 273, 915, 775}, {Do::ClickPage, 141, 350, 93},
        {Do::ClickComponent, 663, 220, 695}, {Do::Redo, 643, 65, 494}, {Do::DeletePage, 139, 941, 881},
        {Do::ClickComponent, 509, 578, 393}, {Do::SelectAll, 961, 373, 795}, {Do::Nudge, 711, 753, 119},
        {Do::AddByDoubleClick, 273, 979, 583}, {Do::DeletePage, 848, 569, 234}, {Do::DragComponent, 82, 924, 971},
        {Do::TypeText, 108, 514, 510}, {Do::AddByDoubleClick, 518, 805, 603}, {Do::ClickPage, 243, 354, 648},
        {Do::TypeThenCommand, 650, 242, 309}, {Do::ClickComponent, 844, 186, 865}, {Do::ClickPage, 37, 359, 267},
        {Do::Nudge, 401, 885, 394}, {Do::Marquee, 687, 70, 559}, {Do::NewFolder, 33, 603, 223},
        {Do::AddByDoubleClick, 232, 152, 24}, {Do::Undo, 12, 548, 544}, {Do::Marquee, 44, 410, 896},
        {Do::ClonePage, 331, 242, 155}, {Do::Preview, 631, 625, 584}, {Do::DragComponent, 811, 38, 716},
        {Do::Undo, 166, 981, 236}, {Do::TypeText, 523, 189, 1}, {Do::SelectAll, 382, 131, 771},
        {Do::SaveAs, 580, 650, 236}, {Do::Reopen, 128, 435, 696}, {Do::Nudge, 163, 902, 592},
        {Do::ClickComponent, 263, 259, 900}, {Do::Group, 943, 791, 352}, {Do::Save, 478, 240, 660},
        {Do::Duplicate, 671, 443, 215}, {Do::Reopen, 606, 953, 720}, {Do::Undo, 838, 193, 607},
        {Do::Preview, 566, 496, 459}, {Do::Undo, 257, 80, 415}, {Do::Paste, 606, 837, 697},
        {Do::ClickPage, 91, 354, 737}, {Do::ClickPage, 896, 112, 366}, {Do::ClickComponent, 837, 947, 22},
        {Do::DragComponent, 827, 397, 475}, {Do::Marquee, 398, 221, 979}, {Do::NewPage, 150, 105, 396},
        {Do::AddByDoubleClick, 52, 341, 581}, {Do::MovePage, 269, 546, 489}, {Do::OpenDamaged, 617, 342, 705},
        {Do::DeletePage, 574, 221, 519}, {Do::DragComponent, 173, 513, 443}, {Do::ClickPage, 582, 82, 286},
        {Do::ClickPage, 806, 654, 536}, {Do::Nudge, 418, 108, 882}, {Do::Nudge, 699, 629, 264},
        {Do::Paste, 826, 351, 903}, {Do::Nudge, 123, 486, 137}, {Do::Marquee, 764, 168, 20},
        {Do::ClickPage, 875, 25, 417}, {Do::ClonePage, 964, 858, 302}, {Do::Nudge, 177, 729, 484},
        {Do::Save, 715, 475, 859}, {Do::Undo, 124, 922, 522}, {Do::ClickComponent, 861, 1, 910},
        {Do::Preview, 885, 709, 575}, {Do::DragComponent, 839, 637, 770}, {Do::TypeText, 85, 255, 155},
        {Do::Nudge, 824, 110, 391}, {Do::TypeThenCommand, 654, 86, 870}, {Do::DragComponent, 273, 384, 551},
        {Do::DragComponent, 984, 492, 905}, {Do::ClickPage, 561, 160, 352}, {Do::AddByDrag, 150, 564, 461},
        {Do::TypeX, 796, 232, 583}, {Do::Nudge, 141, 359, 597}, {Do::Duplicate, 76, 488, 582},
        {Do::ClickComponent, 727, 78, 619}, {Do::AddByDoubleClick, 734, 841, 884}, {Do::NewFolder, 505, 243, 576},
        {Do::Group, 846, 243, 443}, {Do::Duplicate, 772, 624, 153}, {Do::Paste, 658, 927, 185},
        {Do::Group, 172, 585, 488}, {Do::TypeText, 483, 281, 699}, {Do::Undo, 387, 213, 580},
        {Do::TypeX, 702, 20, 971}, {Do::TypeX, 595, 583, 892}, {Do::DragComponent, 107, 307, 89},
        {Do::TypeThenCommand, 437, 910, 63}, {Do::ClickPage, 760, 472, 273}, {Do::Paste, 186, 211, 75},
        {Do::Copy, 698, 39, 242}, {Do::AddByDrag, 215, 310, 776}, {Do::NewChildPage, 506, 359, 771},
        {Do::NewPage, 184, 144, 192}, {Do::ClickComponent, 111, 904, 519}, {Do::SelectAll, 269, 565, 923},
        {Do::AddByDoubleClick, 589, 880, 760}, {Do::Paste, 869, 799, 948}, {Do::TypeThenCommand, 464, 480, 869},
        {Do::DragComponent, 426, 762, 165}, {Do::Save, 825, 481, 8},
    }));
}

// Entering a master instance by a double click and leaving it by a click on another page: left
// as it was entered, the master stays as stored and nothing is marked; a child nudged inside
// it is written back into the master, and the pages using it are marked.
TEST_F(EditingSession, LeavingAMasterInstanceWritesItsMasterBackOnlyAfterAnEdit)
{
    const QString masterID = QStringLiteral("B7500000-0000-4000-8000-0000000000A1");
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "a child nudged inside" : "only entered");
        ASSERT_TRUE(Run({}));
        ASSERT_TRUE(ClickRow(Doc()->FindPageByID(QStringLiteral("B7500000-0000-4000-8000-000000000001"))));
        auto *instance = dynamic_cast<TZorvGroup *>(TZorvComponent::FindComponentByID(Worker()->RootGroup(), QStringLiteral("HDR")));
        ASSERT_TRUE(instance && !instance->Items().isEmpty());
        TZorvComponent *child = instance->Items().first();
        DoubleClick(Worker()->viewport(), ViewPointOf(child));
        ASSERT_EQ(Worker()->ActiveGroup(), instance) << "the double click did not enter the instance";
        if (edited) {
            ClickOnView(ViewPointOf(child));
            ASSERT_TRUE(child->IsSelected());
            Key(Qt::Key_Right);
        }
        ASSERT_TRUE(ClickRow(Doc()->FindPageByID(QStringLiteral("B7500000-0000-4000-8000-000000000007"))));
        TZorvAbstractPage *master = nullptr;
        for (TZorvAbstractNode *m : Doc()->MasterModule()->GetAllVisibleNodes(false))
            if (m->ID() == masterID)
                master = dynamic_cast<TZorvAbstractPage *>(m);
        ASSERT_NE(master, nullptr);
        const QByteArray held = HeldXml(Doc(), master);
        if (edited) {
            EXPECT_TRUE(IsModified());
            EXPECT_TRUE(master->IsModified());
            EXPECT_NE(XmlDifference(held, Saved.value(masterID), true), QString());
        } else {
            EXPECT_FALSE(IsModified()) << MarkedPages(Doc()).join(QLatin1Char(',')).toStdString();
            EXPECT_FALSE(master->IsModified());
            EXPECT_EQ(XmlDifference(held, Saved.value(masterID), true), QString());
        }
        Window->CloseProject(false);
        Window.reset();
    }
}

// Found by seed 6166 of the further seeds (and 5141, 5309, 6077, 6106, 6114 and 6153, all on a
// narrow view): Ctrl and the wheel at the view's lower part, zooming to 75 %, took the page
// point a pixel and a quarter off the pointer. The zoomed view had nothing to scroll upright and
// dropped the fraction of its corner, and the room moved to make up for that pixel gave the view
// a pixel to scroll and scrolled it the other way.
TEST_F(EditingSession, AWheelNotchOnANarrowViewKeepsThePagePointWithinAPixel)
{
    EXPECT_TRUE(Run({
        {Do::Save, 858, 979, 796}, {Do::Copy, 737, 4, 650}, {Do::Undo, 990, 673, 93}, {Do::TypeX, 785, 737, 972},
        {Do::TreeCtrlEnter, 336, 308, 677}, {Do::Paste, 126, 275, 3}, {Do::Save, 448, 59, 887},
        {Do::AddByDoubleClick, 59, 675, 647}, {Do::ClickPage, 270, 657, 186}, {Do::Paste, 441, 816, 231},
        {Do::TreeF2, 89, 322, 303}, {Do::ClickComponent, 651, 143, 877}, {Do::Marquee, 786, 589, 573},
        {Do::Nudge, 491, 950, 231}, {Do::ClickComponent, 349, 72, 6}, {Do::Nudge, 348, 719, 806},
        {Do::Paste, 163, 252, 509}, {Do::WheelZoom, 486, 331, 96}, {Do::ClickComponent, 800, 866, 683},
        {Do::WheelZoom, 137, 692, 396},
    }));
}

class EditingSessionSeed : public EditingSession, public ::testing::WithParamInterface<quint32>
{
};

TEST_P(EditingSessionSeed, SavedFilesHoldWhatTheWindowHeld)
{
    Run(WithWindowCommandSteps(MakeSession(GetParam()), GetParam()));
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, EditingSessionSeed, ::testing::Values(11u, 2024u, 31337u, 75075u, 900001u));

TEST_F(EditingSession, FurtherSeedsFromTheEnvironment)
{
    const int count = qEnvironmentVariableIntValue("ZV_SESSION_SEEDS");
    if (count <= 0)
        GTEST_SKIP() << "set ZV_SESSION_SEEDS=N to run N more seeds";
    bool ok = false;
    quint32 first = quint32(qEnvironmentVariableIntValue("ZV_SESSION_FIRST_SEED", &ok));
    if (!ok)
        first = 1000;
    for (int i = 0; i < count; ++i) {
        const quint32 seed = first + quint32(i);
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const bool passed = Run(WithWindowCommandSteps(MakeSession(seed), seed));
        if (Window && Window->ProjectManager())
            Window->CloseProject(false);
        Window.reset();
        if (!passed)
            return;
    }
}

} // namespace
