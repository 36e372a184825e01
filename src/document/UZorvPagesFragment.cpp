// Project fragments: export of selected pages with their masters, import
// under a page or folder of the open project.

#include "UZorvPages.h"

#include "UDocumentParams.h"
#include "UEnterpriseFileManager.h"
#include "UZorvDocument.h"
#include "UZorvPageDocument_new.h"
#include "UZorvProjectFile.h"

#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvLoggers.h>
#include <foundation/ZvFileErrorText.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>

namespace {

// Written as both the page version and the minimum allowed version of every exported fragment.
const char kFragmentPageFormat[] = "4.6";

// A function-local static is built on first use, so the text proc can be set or read from other
// static initialisers without depending on their order.
TPlatformTextProc &PlatformTextProc()
{
    static TPlatformTextProc proc;
    return proc;
}

// Phones and tablets count as one family: fragments may move between the two, and their pages are
// resized by the same rule.
bool IsMobile(TZorvPlatform APlatform)
{
    return APlatform == MtMobile || APlatform == MtPad;
}

// Accepts pages, folders and the main module. Masters are left out, so they can be neither
// exported by themselves nor chosen as an import target.
bool IsTreeNode(const TZorvAbstractNode *ANode)
{
    return ANode->NodeDataType() == ndtPageData || ANode->NodeDataType() == ndtModuleData
           || ANode->NodeDataType() == ndtMainModuleData;
}

/** Keeps a document's listener quiet for a scope. */
class TNotifySuspender
{
public:
    // ADoc is used unchecked and not owned; it must be non-null and outlive the scope.
    explicit TNotifySuspender(TZorvAbstractDocument *ADoc) : FDoc(ADoc) { FDoc->SuspendNotification(); }
    ~TNotifySuspender() { FDoc->RestartNotification(); }
    TNotifySuspender(const TNotifySuspender &) = delete;
    TNotifySuspender &operator=(const TNotifySuspender &) = delete;

private:
    TZorvAbstractDocument *FDoc;
};

/** The manager's working status for a scope, back to normal also on failure. */
class TWorkingScope
{
public:
    explicit TWorkingScope(IProjectPagesHost *AHost) : FHost(AHost) { FHost->SetPagesWorking(true); }
    // Destructors are noexcept by default, so an exception escaping here would end the program; it
    // is caught and dropped instead.
    ~TWorkingScope()
    {
        try {
            FHost->SetPagesWorking(false);
        } catch (...) {
            // Leaving the scope must not hide the error that ended it.
        }
    }
    TWorkingScope(const TWorkingScope &) = delete;
    TWorkingScope &operator=(const TWorkingScope &) = delete;

private:
    IProjectPagesHost *FHost;
};

/** A clone pass that is closed on every path; a failure while closing after
 *  an earlier failure is swallowed so the first error reaches the caller. */
class TClonePass
{
public:
    // If BeforeClone throws, the object was never built and its destructor does not run, so
    // AfterClone is not called for a pass that did not start.
    explicit TClonePass(TZorvCloneNodeHubs &AHubs) : FHubs(AHubs) { FHubs.BeforeClone(); }
    void Close()
    {
        // Set before AfterClone runs: if that call throws, the destructor must not call it a
        // second time during unwinding.
        FClosed = true;
        FHubs.AfterClone();
    }
    ~TClonePass()
    {
        // Reaching the next step means Close was not called, normally because copying threw. Code
        // that succeeds must call Close itself, or an error from AfterClone would be lost here.
        if (FClosed)
            return;
        try {
            FHubs.AfterClone();
        } catch (...) {
        }
    }
    TClonePass(const TClonePass &) = delete;
    TClonePass &operator=(const TClonePass &) = delete;

private:
    TZorvCloneNodeHubs &FHubs;
    bool FClosed = false;
};

/** A copy of ANode, or an error naming it: a copy fails only when a page's
 *  content cannot be read. */
TZorvAbstractNode *CloneOrRaise(TZorvAbstractNode *ANode, bool ADeep, bool IsChangeID)
{
    TZorvAbstractNode *copy = ANode->Clone(ADeep, IsChangeID);
    // Callers hand the result straight to AddNode, so a null copy has to become an error here.
    if (!copy)
        throw EZvException(QStringLiteral("\"%1\" (%2) cannot be copied.").arg(ANode->Title(), ANode->ID()));
    return copy;
}

/** Copies into AFragment each master APage uses that it does not hold yet,
 *  keeping the master's ID. */
void AddMastersOfPage(TZorvDocument &ASource, TZorvDocument &AFragment, TZorvPage *APage)
{
    for (const QString &id : APage->PageDocument()->GetAllRefMasterID()) {
        TZorvMasterPage *master = ASource.FindMasterByID(id);
        // Pages often share masters, so one already copied is skipped. An ID the source cannot
        // resolve is skipped as well; the import refuses such a page unless the receiving project
        // has that master.
        if (!master || AFragment.MasterModule()->FindNodeByID(id))
            continue;
        // The copy is shallow and keeps its ID because the pages refer to masters by ID; a new one
        // would break those references.
        AFragment.MasterModule()->AddNode(CloneOrRaise(master, false, false), false, true);
    }
}

QList<TZorvPage *> PagesBelow(TZorvAbstractNode *ANode, bool IsIncludeSelf)
{
    QList<TZorvPage *> pages;
    // The type filter drops folders but not the pages inside them. With IsIncludeSelf, ANode
    // itself is in the result when it is a page.
    for (TZorvAbstractNode *n : ANode->GetAllNodes(IsIncludeSelf, TNodeDataTypes{ndtPageData}))
        if (auto *page = dynamic_cast<TZorvPage *>(n))
            pages.append(page);
    return pages;
}

/** Every node of ANodes that has no ancestor in ANodes, once, in order. */
QList<TZorvAbstractNode *> OutermostNodes(const QList<TZorvAbstractNode *> &ANodes)
{
    // Needed because a deep copy already brings the descendants along. For a folder A holding page
    // B, the list [B, A, null, A] gives [A]: B has A above it, and the null and the repeat are
    // skipped.
    const QSet<TZorvAbstractNode *> chosen(ANodes.cbegin(), ANodes.cend());
    QList<TZorvAbstractNode *> result;
    for (TZorvAbstractNode *node : ANodes) {
        if (!node || result.contains(node))
            continue;
        bool below = false;
        // Walks up to the root and stops at the first chosen ancestor, however many levels lie
        // between.
        for (TZorvAbstractNode *p = node->ParentNode(); p && !below; p = p->ParentNode())
            below = chosen.contains(p);
        if (!below)
            result.append(node);
    }
    return result;
}

/** Page size of an imported mobile page in a project with default size
 *  ADefault and orientation AProject: the width follows the project, the
 *  height never shrinks below the project's. */
QSize FitMobilePageSize(QSize APage, TZorvScreenOrientation APageOrientation, QSize ADefault,
                        TZorvScreenOrientation AProject)
{
    // With a 375x667 default and the same orientation, a 320x900 page becomes 375x900 and a
    // 320x500 page becomes 375x667.
    if (APageOrientation == AProject)
        return QSize(ADefault.width(), std::max(APage.height(), ADefault.height()));
    // For the other orientation the default is turned first: with 375x667, a 568x320 page becomes
    // 667x375, and a 568x500 page becomes 667x500.
    return QSize(ADefault.height(), std::max(APage.height(), ADefault.width()));
}

/** Points a copied page's images at the project's own image entries (the
 *  fragment's entries go away with the fragment). */
void AdoptImages(TZorvDocument &AProject, TZorvAbstractPage *APage)
{
    TDocumentImageList &list = APage->ImageList();
    for (const QString &key : list.Keys()) {
        TImageCacheEntity *foreign = list.GetItems(key);
        // Keys that are not valid, or that have no entry behind them, are dropped from the copy
        // rather than carried into the project.
        if (!TZorvDocument::IsValidImageKey(key) || !foreign) {
            list.Remove(key);
            continue;
        }
        // An image the project already knows under this key is reused, so pages sharing a key
        // share one entry. Otherwise a new entry is made from the key and the fragment entry's
        // cache path.
        TImageCacheEntity *own = AProject.FindImageEntity(key);
        if (!own) {
            own = new TImageCacheEntity(key, foreign->CachePath);
            AProject.ImageList().Add(key, own);
        }
        list.Add(key, own);
    }
}

/** Records, for every link of APage to a page or master of AProject, which
 *  component links there, so the project's link sources include the copies. */
void AddLinkSources(TZorvDocument &AProject, TZorvAbstractPage *APage)
{
    APage->AbstractPageDocument()->TraversalAllLink([&](const QString &AComID, pugi::xml_node ALink) {
        const QString targetID = XmlGetAttrStr(ALink, "targetPageID");
        if (targetID.isEmpty() || AComID.isEmpty())
            return;
        // The target is looked up among the project's pages first, then its masters. A link whose
        // target is in neither is passed over, so copies must be in the project tree before this
        // runs.
        TZorvAbstractPage *target = AProject.FindPageByID(targetID);
        if (!target)
            target = AProject.FindMasterByID(targetID);
        if (!target)
            return;
        // The entry is stored at the target and identified by the linking page and component
        // together, since the target needs to know who points at it.
        TZorvComLinkSource *entry = target->LinkSources().GetComLinkSource({APage->ID(), AComID});
        entry->SetComID(AComID);
        entry->SetSourcePageID(APage->ID());
    });
}

/**
 * Everything in the fragment is read before the project is touched: every
 * page and master parses, kept master IDs can stand in entry names, and each
 * master a page shows comes with the fragment or exists in the project.
 */
void CheckFragmentContent(TZorvDocument &AFragment, TZorvDocument &AProject)
{
    QSet<QString> fragmentMasters;
    for (TZorvAbstractNode *node : AFragment.MasterModule()->NodeItems()) {
        auto *master = dynamic_cast<TZorvMasterPage *>(node);
        if (!master)
            continue;
        // Page copies get new IDs, but masters keep theirs, so a master's ID from the file goes
        // into the project unchanged and must be checked first.
        if (!IsSafeFileNamePart(master->ID()))
            throw EZvException(QStringLiteral("The fragment holds a master with an unusable ID."));
        // The result is not used; the call makes unreadable content raise now, while the project
        // is still unchanged.
        master->AbstractPageDocument();
        fragmentMasters.insert(master->ID());
    }
    for (TZorvPage *page : PagesBelow(AFragment.MainModule(), false)) {
        for (const QString &id : page->PageDocument()->GetMasterReference().keys()) {
            // The fragment's master counts only when the project has no node with that ID, because
            // the import skips masters the project already holds. In that case the project itself
            // must be able to find the master, which the next test checks.
            if (fragmentMasters.contains(id) && !AProject.MasterModule()->FindNodeByID(id))
                continue;
            if (AProject.FindMasterByID(id))
                continue;
            WriteLog(QStringLiteral("fragment page %1 shows master %2, which neither the fragment nor the project holds.")
                         .arg(page->ID(), id));
            throw EHalvikError(MessageTable[msgProjectMasterNotExist]);
        }
    }
}

/** Fits the fragment's pages to the project's page size. */
void FitPageSizes(TZorvDocument &AFragment, const TZorvProjectParams &AProject)
{
    // The rule follows the fragment's platform, not the project's. Pages of platforms other than
    // mobile, tablet and custom keep their own size and get just the new default.
    const TZorvPlatform platform = AFragment.ProjectParam().Params.ZorvPlatform;
    const QSize defaultSize = AProject.DefaultPageSize();
    for (TZorvPage *page : PagesBelow(AFragment.MainModule(), false)) {
        TZorvPageDocument *content = page->PageDocument();
        content->SetDefaultPageSize(defaultSize);
        if (IsMobile(platform)) {
            content->SetPageSize(FitMobilePageSize(content->PageSize(), content->ScreenOrientation(), defaultSize,
                                                   AProject.ScreenOrientation));
        } else if (platform == MtCustom) {
            // Custom pages take the project's size outright, even where that makes them smaller;
            // mobile pages never lose height below the project's.
            content->SetPageSize(defaultSize);
        }
    }
}

QString DefaultPlatformText(TZorvPlatform APlatform)
{
    switch (APlatform) {
    case MtMobile:
        return MessageTable[msgNewProjectMobile];
    case MtPad:
        return MessageTable[msgNewProjectTabletpc];
    case MtWeb:
        return MessageTable[msgNewProjectWeb];
    case MtDesktop:
        return MessageTable[msgNewProjectDesktop];
    case MtBlank:
        return MessageTable[msgNewProjectWhiteBoard];
    case MtCustom:
        return MessageTable[msgNewProjectCustom];
    }
    // Reached for values outside the cases above; the switch has no default branch.
    return EnumToName(APlatform);
}

} // namespace

// Passing an empty function brings back the built-in names.
void SetPlatformTextProc(TPlatformTextProc AProc)
{
    PlatformTextProc() = std::move(AProc);
}

QString GetPlatformText(TZorvPlatform APlatform)
{
    // An installed proc has the last word: its answer is returned even when it is empty, whereas
    // an empty built-in text falls back to the enumeration name.
    if (PlatformTextProc())
        return PlatformTextProc()(APlatform);
    const QString text = DefaultPlatformText(APlatform);
    return text.isEmpty() ? EnumToName(APlatform) : text;
}

// ===========================================================================

TProjectFragment::TProjectFragment(IProjectPagesHost *AManager) : FManager(AManager)
{
    // FManager is used without further checks, so a null manager is refused here. It is not owned
    // and must outlive this object.
    CheckTrue(AManager != nullptr);
}

void TProjectFragment::ShowMessage(const QString &AText)
{
    if (IProjectAlert *alert = FManager->PagesAlert())
        alert->Alert(AText);
    else
        TAlert::Ok(AText);
}

// ---- export ---------------------------------------------------------------------

void TProjectFragment::ExportFragmentThrowError(const QString &AFileName, QHash<QString, QString> *ACopiedFrom)
{
    // Covers the tree refresh as well as the writing, and ends when an error passes through.
    TWorkingScope working(FManager);
    // Stays empty when there is no project tree; ExportNodes then raises.
    QList<TZorvAbstractNode *> selection;
    if (IProjectDisplay *display = FManager->PagesDisplay()) {
        display->UpdatePageItemIndex();
        display->RefreshSelectedPages();
        selection = display->GetSelectedPages();
    }
    ExportNodes(selection, AFileName, ACopiedFrom);
}

void TProjectFragment::ExportNodes(const QList<TZorvAbstractNode *> &ANodes, const QString &AFileName,
                                   QHash<QString, QString> *ACopiedFrom)
{
    TZorvDocument *doc = FManager->PagesDocument();
    // The selection may come straight from the user interface, so empty input raises instead of
    // writing an empty fragment.
    if (AFileName.isEmpty() || ANodes.isEmpty() || !doc)
        RaiseUnknownError();
    // Taken from the full list before it is reduced. The main module is never cloned itself: its
    // children are copied one by one into the fragment's own main module.
    const bool isWholeProject = ANodes.contains(doc->MainModule());
    const QList<TZorvAbstractNode *> roots = OutermostNodes(ANodes);
    for (TZorvAbstractNode *node : roots)
        CheckTrue(IsTreeNode(node) && node->Document() == doc);
    // ANodes was not empty, so this happens when it held nothing but null entries.
    if (roots.isEmpty())
        RaiseUnknownError();

    // The fragment is a complete document of its own, with the project's parameters copied in. The
    // import later compares platform and page size with these.
    auto fragment = std::make_unique<TZorvDocument>();
    fragment->SetDocumentType(dtFragment);
    fragment->PageParam().Version = QLatin1String(kFragmentPageFormat);
    fragment->PageParam().MinAllowVersion = QLatin1String(kFragmentPageFormat);
    fragment->ProjectParam().Assign(doc->ProjectParam());
    fragment->PreviewParam().Assign(doc->PreviewParam());
    fragment->MainModule()->SetTitle(fragment->ProjectParam().Title);

    {
        // Declared before the clone pass and therefore destroyed after it, so the document is
        // still quiet when the pass closes, also on an error.
        TNotifySuspender quiet(doc);
        TClonePass pass(doc->CloneHubs());
        TZorvMainModule *into = fragment->MainModule();
        if (isWholeProject) {
            for (TZorvAbstractNode *child : doc->MainModule()->NodeItems())
                into->AddNode(CloneOrRaise(child, true, true), true, true);
            for (TZorvPage *page : PagesBelow(doc->MainModule(), false))
                AddMastersOfPage(*doc, *fragment, page);
        } else {
            for (TZorvAbstractNode *node : roots) {
                into->AddNode(CloneOrRaise(node, true, true), true, true);
                for (TZorvPage *page : PagesBelow(node, true))
                    AddMastersOfPage(*doc, *fragment, page);
            }
        }
        // The hubs forget the new IDs when the pass closes.
        if (ACopiedFrom) {
            // Maps from copy to original, the reverse of what the hubs answer. Pages without a new
            // ID are left out, and earlier contents of the map are discarded.
            ACopiedFrom->clear();
            const QList<TZorvAbstractNode *> from = isWholeProject ? QList<TZorvAbstractNode *>{doc->MainModule()} : roots;
            for (TZorvAbstractNode *node : from)
                for (TZorvPage *page : PagesBelow(node, true)) {
                    const QString copy = doc->CloneHubs().FindNewID(page->ID());
                    if (!copy.isEmpty())
                        ACopiedFrom->insert(copy, page->ID());
                }
        }
        // Closed explicitly so that an error from AfterClone stops the export before anything is
        // written.
        pass.Close();
    }

    QBuffer container;
    container.open(QIODevice::ReadWrite);
    // The whole container is built in memory first; an error while writing it leaves the disk
    // untouched, and the target folder is created only afterwards.
    fragment->Write(&container, true, true);
    ForceFileDirectory(AFileName);
    // Checked in memory, then a temporary file renamed into place: a failure
    // leaves no partial file and an existing one as it was.
    WriteProjectFileSafely(AFileName, container.data());
}

bool TProjectFragment::ExportFragment()
{
    IProjectDisplay *display = FManager->PagesDisplay();
    // Saves the page open in the editor first, since the export copies the document's pages and
    // not the editor's state. This happens even if the user then cancels.
    if (TProjectEventAdapter *events = FManager->PagesEvents())
        events->DoProjectPageChangeEvent(display ? display->GetCurrentOpenPage() : nullptr, PmOnlySave);
    QString proposed;
    if (display) {
        display->RefreshSelectedPages();
        const QList<TZorvAbstractNode *> selection = display->GetSelectedPages();
        if (!selection.isEmpty() && selection.first())
            proposed = selection.first()->Title();
    }
    if (!FDialogs)
        return false;
    QString fileName = FDialogs->AskExportFileName(proposed);
    if (fileName.isEmpty())
        return false;
    // "Login" becomes "Login.zx"; a name that already has an extension is kept as typed.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".zx");
    fileName = ExpandFileNameInDocuments(fileName);
    try {
        ExportFragmentThrowError(fileName);
        ShowMessage(MessageTable[msgProjectFragmentExportSuccess]);
        return true;
    } catch (const EHalvikError &e) {
        ShowMessage(e.Message());
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("TProjectFragment.ExportFragment ") + ExceptionMessage(e));
        TZorvLogger::Submit(QStringLiteral("TProjectFragment.ExportFragment"), ExceptionMessage(e));
        ShowMessage(MessageTable[msgFragmentExportFailure]);
    }
    return false;
}

// ---- import ---------------------------------------------------------------------

bool TProjectFragment::ImportFragment()
{
    if (!FDialogs)
        return false;
    const QString fileName = FDialogs->AskImportFileName();
    if (fileName.isEmpty())
        return false;
    return ImportFragmentFile(fileName);
}

bool TProjectFragment::ImportFragmentFile(const QString &AFileName)
{
    try {
        // Checked before the user is asked anything, so a missing file gets its own message
        // instead of a read error after the confirmation.
        if (!QFileInfo(AFileName).isFile()) {
            ShowMessage(MessageTable[msgFileNotFound]);
            return false;
        }
        IProjectDisplay *display = FManager->PagesDisplay();
        if (!display)
            RaiseUnknownError();
        display->RefreshSelectedPages();
        const QList<TZorvAbstractNode *> selection = display->GetSelectedPages();
        if (selection.isEmpty())
            RaiseUnknownError();
        // Only the first selected node receives the import; further selected nodes are ignored.
        TZorvAbstractNode *target = selection.first();
        if (!target || !IsTreeNode(target))
            RaiseUnknownError();

        const bool isPage = target->NodeDataType() == ndtPageData;
        TAlert::YesNo(FormatMsg(isPage ? msgProjectFragmentBeforePageChildAlert : msgProjectFragmentBeforeFloderChildAlert,
                                {target->Title()}));
        if (TAlert::LastResult() != arYes)
            return false;

        TWorkingScope working(FManager);
        // Each BeforeImportFragment is matched by one AfterImportFragment: with a null target
        // after an error, or with the real target otherwise. A declined page-size question counts
        // as the latter and passes an empty list.
        display->BeforeImportFragment();
        QList<TZorvAbstractNode *> copies;
        try {
            copies = ImportIntoTarget(AFileName, target);
        } catch (...) {
            display->AfterImportFragment(nullptr, {});
            throw;
        }
        display->AfterImportFragment(target, copies);
        return !copies.isEmpty();
    } catch (const EHalvikError &e) {
        ShowMessage(e.Message());
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("TProjectFragment.ImprotFragment ") + ExceptionMessage(e));
        TZorvLogger::Submit(QStringLiteral("TProjectFragment.ImprotFragment"), ExceptionMessage(e));
        ShowMessage(MessageTable[msgFragmentImportFailure]);
    }
    return false;
}

QList<TZorvAbstractNode *> TProjectFragment::ImportIntoTarget(const QString &AFileName, TZorvAbstractNode *ATarget)
{
    TZorvDocument *doc = FManager->PagesDocument();
    CheckTrue(doc != nullptr && ATarget != nullptr);
    CheckTrue(IsTreeNode(ATarget) && ATarget->Document() == doc);

    // QBuffer works directly on this array instead of a copy, so the array must live as long as
    // the buffer. Both are declared before the fragment and outlive it.
    QByteArray bytes;
    {
        QFile file(AFileName);
        // Cleared so that the reason reported below cannot come from an earlier, unrelated
        // failure.
        errno = 0;
        if (!file.open(QIODevice::ReadOnly))
            throw EIngoreInfoError(MessageTable[msgProjectReadFileError] + QStringLiteral("\r\n") + FileReadErrorReason(file, errno));
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw EIngoreInfoError(MessageTable[msgProjectReadFileError] + QStringLiteral("\r\n") + FileReadErrorReason(file, errno));
    }
    QBuffer source(&bytes);
    // Opened for writing to match the mode given to Open; anything written lands in the array, not
    // in the user's file.
    source.open(QIODevice::ReadWrite);
    auto fragment = std::make_unique<TZorvDocument>();
    fragment->SetDocumentType(dtFragment);
    {
        TNotifySuspender quiet(fragment.get());
        fragment->Open(&source, omReadWrite, QString());
    }

    const TZorvProjectParams &project = doc->ProjectParam().Params;
    const TZorvProjectParams &file = fragment->ProjectParam().Params;
    // Platforms must be equal, or both belong to the mobile family: a tablet fragment fits a phone
    // project, a web fragment does not.
    if (project.ZorvPlatform != file.ZorvPlatform && !(IsMobile(project.ZorvPlatform) && IsMobile(file.ZorvPlatform)))
        throw EHalvikError(FormatMsg(msgProjectFragmentPlatformNotCompatible,
                                     {GetPlatformText(file.ZorvPlatform), GetPlatformText(project.ZorvPlatform)}));
    // Runs before the page-size question, so the user is not asked about a fragment that cannot be
    // imported.
    CheckFragmentContent(*fragment, *doc);

    if (!IsCompatiblePageSize(project, file)) {
        TAlert::YesNo(MessageTable[msgProjectFragmentPageSizeNotEqual]);
        if (TAlert::LastResult() != arYes && TAlert::LastResult() != arOk)
            return {};
    }
    // Changes the fragment's pages, not the project's, and comes before cloning so the copies
    // already have the right size.
    FitPageSizes(*fragment, project);

    // Both lists record what has been added, so the catch block can take exactly that out again.
    QList<TZorvAbstractNode *> addedMasters;
    QList<TZorvAbstractNode *> copies;
    TProjectEventAdapter *events = FManager->PagesEvents();
    try {
        TClonePass pass(fragment->CloneHubs());
        for (TZorvAbstractNode *node : fragment->MasterModule()->NodeItems()) {
            // A master the project already has is not replaced: imported pages then show the
            // project's version, even if the fragment's differs.
            if (node->NodeDataType() != ndtMasterPageData || doc->MasterModule()->FindNodeByID(node->ID()))
                continue;
            TZorvAbstractNode *copy = CloneOrRaise(node, false, false);
            doc->MasterModule()->AddNode(copy, true, true);
            addedMasters.append(copy);
            // The cast relies on the ndtMasterPageData test above.
            AdoptImages(*doc, static_cast<TZorvAbstractPage *>(copy));
        }
        for (TZorvAbstractNode *node : fragment->MainModule()->NodeItems()) {
            // New IDs keep the copies apart from existing pages, so the same fragment can be
            // imported repeatedly.
            TZorvAbstractNode *copy = CloneOrRaise(node, true, true);
            ATarget->AddNode(copy, true, true);
            copies.append(copy);
            for (TZorvPage *page : PagesBelow(copy, true))
                AdoptImages(*doc, page);
        }
        // Must stay inside the try block: an error from AfterClone then undoes the import, whereas
        // the destructor would swallow it.
        pass.Close();
        // A separate loop after all copies are in the tree, because links between imported pages
        // find their targets only then.
        for (TZorvAbstractNode *copy : std::as_const(copies)) {
            for (TZorvPage *page : PagesBelow(copy, true)) {
                AddLinkSources(*doc, page);
                if (events)
                    events->DoProjectPageEvent(page, evtAddPage);
                else
                    doc->RefreshMasterReferenceInPage(page);
            }
        }
        // Masters can hold links too, and these may point at the pages imported with them, so they
        // are handled after the pages are added.
        for (TZorvAbstractNode *master : std::as_const(addedMasters))
            AddLinkSources(*doc, static_cast<TZorvAbstractPage *>(master));
    } catch (...) {
        // Nothing of a failed import stays: the copies and the masters that
        // came with them are taken out again.
        for (auto it = copies.crbegin(); it != copies.crend(); ++it) {
            // The page IDs are collected while the copy is still in the tree, so this has to come
            // before RemoveNode.
            for (TZorvPage *page : PagesBelow(*it, true))
                doc->RemoveMasterReferenceByRemovePageID(page->ID());
            ATarget->RemoveNode(*it, true, true);
        }
        for (auto it = addedMasters.crbegin(); it != addedMasters.crend(); ++it)
            doc->MasterModule()->RemoveNode(*it, true, false);
        // Run for every master of the project, since existing masters may have been referenced by
        // the copies just removed.
        for (TZorvMasterPage *master : doc->MasterModule()->ToArray())
            master->CleanupPageReferences();
        throw;
    }
    for (TZorvMasterPage *master : doc->MasterModule()->ToArray())
        master->CleanupPageReferences();
    return copies;
}
