/*
 * Gives page commands something to run against in a test, with no real project manager, tree or
 * editor behind them. TFakeHost holds the document and hands out one display and one event
 * adapter, with itself as the alert sink, and these doubles append what the commands ask of them
 * to plain lists that a test reads afterwards. A test has to fill Doc, Tree.Selected and
 * Tree.Current first, because they start empty. Message texts live in a global table, so
 * TEnglishTexts replaces some of them for its own lifetime only. The free functions build projects
 * and page content, and turn links and tree shape back into string lists that compare easily.
 */
#pragma once

#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageInterface.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectEvents.h>
#include <document/UZorvProjectManager.h>

#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvAlert.h>

#include "ScriptedAlerts.h"
#include "TestProjectEvents.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <ostream>

// GoogleTest finds this by the argument's type, and QString is declared in the global namespace,
// so moving the function into pagestest would stop failure messages from showing strings as text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace pagestest {

/** The project tree as the commands see it: a scripted selection and open page. */
class TFakeDisplay : public TSimpleProjectDisplay
{
public:
    // Null until a test sets Current, which is how a test plays the case of no open page.
    TZorvPage *GetCurrentOpenPage() override { return Current; }
    TProjectStatus GetProjectStatus() override { return TProjectStatus::psNormal; }
    // The status is dropped and GetProjectStatus keeps answering psNormal, so a command never
    // reads back a status it has set here.
    void SetProjectStatus(TProjectStatus) override {}
    void UpdatePageItemIndex() override { Calls << QStringLiteral("UpdatePageItemIndex"); }
    void RefreshSelectedPages() override { Calls << QStringLiteral("RefreshSelectedPages"); }
    QList<TZorvAbstractNode *> GetSelectedPages() override { return Selected; }
    void BeforeImportFragment() override { Calls << QStringLiteral("BeforeImportFragment"); }
    void AfterImportFragment(TZorvAbstractNode *AParentItem, const QList<TZorvAbstractNode *> &ASourceList) override
    {
        Calls << QStringLiteral("AfterImportFragment");
        // Only the node pointers are kept, not the nodes, and a second import overwrites the
        // values of the first. Read them before the nodes are freed.
        ImportParent = AParentItem;
        ImportCopies = ASourceList;
    }

    QList<TZorvAbstractNode *> Selected;
    TZorvPage *Current = nullptr;
    // Holds the calls in the order they came. TRecordingEvents has a list of its own, so the order
    // between a display call and an editor event cannot be told from the two.
    QStringList Calls;
    TZorvAbstractNode *ImportParent = nullptr;
    QList<TZorvAbstractNode *> ImportCopies;
};

/** The editor: records page changes as "OnlySave:<title>" / "Reload:<title>". */
class TRecordingEvents : public TTestProjectEvents
{
public:
    void DoProjectPageChangeEvent(TZorvPage *APage, TPageChangeMode AMode) override
    {
        // An event without a page is recorded with "-" as its title, for example "Reload:-".
        const QString title = APage ? APage->Title() : QStringLiteral("-");
        // A mode other than the two expected ones still leaves an entry, so an unexpected call
        // makes a list comparison fail instead of passing unseen.
        Calls << (AMode == PmOnlySave ? QStringLiteral("OnlySave:") : AMode == PmReload ? QStringLiteral("Reload:")
                                                                                         : QStringLiteral("Other:"))
                     + title;
    }
    void DoProjectPageEvent(TZorvAbstractNode *ANode, TZorvPageEvent APageEvent) override
    {
        // Page events other than additions are ignored.
        if (APageEvent == evtAddPage) {
            AddedPages << ANode->Title();
            // The hook runs inside the event, after the title is recorded and while the command
            // that raised the event is still at work, so a test can step in at that moment.
            if (OnAddPage)
                OnAddPage(ANode);
        }
    }

    QStringList Calls;
    QStringList AddedPages;
    std::function<void(TZorvAbstractNode *)> OnAddPage;
};

/** A project manager as far as the page commands need one. */
class TFakeHost : public IProjectPagesHost, public IProjectEventHost, public IProjectAlert
{
public:
    // The adapter receives the host while the host is still being constructed. Doc, Tree and
    // Listener are declared before Events and so exist by then, but Alerts, Status and Backups do
    // not yet.
    TFakeHost() : Events(this) { Events.RegisterEvents(&Listener); }

    TZorvDocument *PagesDocument() override { return Doc.get(); }
    IProjectDisplay *PagesDisplay() override { return &Tree; }
    TProjectEventAdapter *PagesEvents() override { return &Events; }
    IProjectAlert *PagesAlert() override { return this; }
    void SetPagesWorking(bool AWorking) override { Status << (AWorking ? QStringLiteral("working") : QStringLiteral("normal")); }
    void ForcePagesBackup() override { ++Backups; }

    TZorvAbstractDocument *HostDocument() override { return Doc.get(); }
    IProjectDisplay *Display() override { return &Tree; }
    IMasterDisplay *Masters() override { return nullptr; }
    void SetPageItemModifiedChange(TZorvAbstractNode *) override {}

    bool IsOpenProjectShowPrompt(const QString &) override { return false; }
    void ShowOpenPropInfo(const QString &) override {}
    void ShowOpenProgressPropInfo(const QString &, int) override {}
    void HideOpenPropInfo() override {}
    void Alert(const QString &content) override { Alerts << content; }
    void ShowProjectConvertAlert(const QString &) override {}

    // PagesDocument and HostDocument both return this, so they give null until a test assigns a
    // document. The host owns it.
    std::unique_ptr<TZorvDocument> Doc;
    TFakeDisplay Tree;
    TRecordingEvents Listener;
    // Keep this declared after Listener and Tree: members are destroyed in reverse order, so the
    // adapter goes before the listener registered with it.
    TProjectEventAdapter Events;
    QStringList Alerts;
    QStringList Status;
    int Backups = 0;
};

using zvtest::TScriptedAlerts;

/** Puts the English texts the commands show into the message table for a test. */
class TEnglishTexts
{
public:
    // Saves the whole table and then replaces only the ids listed below, so other messages keep
    // the text they had.
    TEnglishTexts()
    {
        FSaved = MessageTable.Strings();
        QStringList texts = FSaved;
        // The lambda assigns by index and does not grow the list, so the table must already hold
        // an entry for each id used.
        auto set = [&](TZorvMessageID id, const char *text) { texts[id] = QString::fromUtf8(text); };
        set(msgFileNotFound, "File not found.");
        set(msgProjectFragmentPlatformNotCompatible,
            "Cannot import this page, because you are trying to import a \"%s\" page which is not compatible with the "
            "current project.");
        set(msgProjectFragmentPageSizeNotEqual,
            "The imported page and current page are different in size. Are you sure you want to import?");
        set(msgProjectFragmentExportSuccess, "Export completed.");
        set(msgProjectFragmentBeforePageChildAlert,
            "The data will be imported under the selected page \"%s\". Are you sure you want to continue?");
        set(msgProjectFragmentBeforeFloderChildAlert,
            "The data will be imported under the selected folder \"%s\". Are you sure you want to continue?");
        set(msgFragmentExportFailure, "Export error.");
        set(msgFragmentImportFailure, "Import error.");
        set(msgProjectMasterNotExist, "The master does not exist.");
        set(msgNewProjectMobile, "Mobile phone");
        set(msgNewProjectTabletpc, "Tablet");
        set(msgNewProjectDesktop, "Desktop");
        set(msgNewProjectWeb, "Web");
        set(msgNewProjectCustom, "Custom");
        MessageTable.Assign(texts);
    }
    // Puts back the complete list saved at construction. Nested instances must therefore end in
    // reverse order, or an older list would overwrite a newer one.
    ~TEnglishTexts() { MessageTable.Assign(FSaved); }

private:
    QStringList FSaved;
};

/** A new, empty project with the given screen settings. */
inline std::unique_ptr<TZorvDocument> NewProject(const QString &ATitle, TZorvPlatform APlatform, QSize ADefaultSize,
                                                 TZorvScreenOrientation AOrientation = MoPortrait)
{
    auto doc = std::make_unique<TZorvDocument>();
    doc->ProjectParam().Title = ATitle;
    // The project parameters and the root node each hold a title, so both are set to the same
    // text.
    doc->MainModule()->SetTitle(ATitle);
    // A reference into the document, so the assignments below change the project itself.
    TZorvProjectParams &p = doc->ProjectParam().Params;
    p.ZorvPlatform = APlatform;
    p.FDefaultPageSize = ADefaultSize;
    p.ScreenOrientation = AOrientation;
    p.FDefaultFontSize = 14;
    p.FDefaultFontFamily = QStringLiteral("Arial");
    p.FBackgroundColor = 0xFFFFFFFFu;
    return doc;
}

/** Adds a master instance of AMasterID to a page. */
inline void AddMasterInstance(TZorvPage *APage, const QString &AMasterID)
{
    pugi::xml_node c = APage->PageDocument()->GetControlsData().append_child("control");
    // ComsCoumt() is read after the new element has been appended, so the number in the id belongs
    // to the page with this control in it.
    XmlSetAttrStr(c, "controlID", QStringLiteral("M") + QString::number(APage->PageDocument()->ComsCoumt()));
    XmlSetAttrStr(c, "controlTypeID", QStringLiteral("Master"));
    XmlSetAttrStr(c, "masterID", AMasterID);
}

/** Adds a button on APage that links to ATargetID. */
inline void AddLink(TZorvPage *APage, const QString &AControlID, const QString &ATargetID)
{
    pugi::xml_node c = APage->PageDocument()->GetControlsData().append_child("control");
    XmlSetAttrStr(c, "controlID", AControlID);
    XmlSetAttrStr(c, "controlTypeID", QStringLiteral("Button"));
    // Builds controlProperties/links/link afresh under the new control, so each call adds one
    // button with exactly one link.
    pugi::xml_node link = c.append_child("controlProperties").append_child("links").append_child("link");
    XmlSetAttrStr(link, "targetPageID", ATargetID);
}

/** The link targets of a page, in order. */
inline QStringList LinkTargets(TZorvAbstractPage *APage)
{
    // Targets are collected as TraversalAllLink visits them and repeats are kept, so two links to
    // one page give two entries.
    QStringList out;
    APage->AbstractPageDocument()->TraversalAllLink(
        [&](const QString &, pugi::xml_node link) { out << XmlGetAttrStr(link, "targetPageID"); });
    return out;
}

/** "title(id)" of every node below ANode, depth first, with nesting shown by "/". */
inline QStringList TreeShape(TZorvAbstractNode *ANode, const QString &APrefix = QString())
{
    // ANode itself is not listed. A folder F with id 1 holding a page A with id 2 gives "F(1)" and
    // then "F/A(2)".
    QStringList out;
    for (TZorvAbstractNode *child : ANode->AllNodeItems()) {
        out << APrefix + child->Title() + QLatin1Char('(') + child->ID() + QLatin1Char(')');
        out << TreeShape(child, APrefix + child->Title() + QLatin1Char('/'));
    }
    return out;
}

} // namespace pagestest
