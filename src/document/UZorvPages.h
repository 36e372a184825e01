#pragma once

#include <document/UZorvProjectEvents.h>
#include <document/UZorvTypes.h>

#include <foundation/UZorvEnums.h>

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class IProjectAlert;
class TZorvAbstractNode;
class TZorvDocument;
class TZorvPage;

/**
 * What the page commands (fragments, page properties) need of the project
 * manager that owns them. The manager implements it and hands itself to the
 * commands when it creates them; tests use a small fake. Every getter may
 * return null (no project, no tree, no listener).
 */
class IProjectPagesHost
{
public:
    virtual ~IProjectPagesHost() = default;
    /** The open project. */
    virtual TZorvDocument *PagesDocument() = 0;
    /** The project tree (selection, open page, import notifications). */
    virtual IProjectDisplay *PagesDisplay() = 0;
    /** The project's event adapter (save / reload the open page, page added). */
    virtual TProjectEventAdapter *PagesEvents() = 0;
    /** Where messages for the user go; without one they go to TAlert::Ok. */
    virtual IProjectAlert *PagesAlert() = 0;
    /** Busy while a fragment is written or read: true for the manager's
     *  "working" status, false to return to normal (also after a failure). */
    virtual void SetPagesWorking(bool AWorking) = 0;
    /** A backup of the project before every page is changed at once. */
    virtual void ForcePagesBackup() = 0;
};

/** File dialogs of the fragment commands; the user-interface layer installs
 *  them. An empty answer means the user cancelled. */
class IFragmentFileDialogs
{
public:
    virtual ~IFragmentFileDialogs() = default;
    /** Save dialog for a ".zx" file, proposing AProposedName. */
    virtual QString AskExportFileName(const QString &AProposedName) = 0;
    /** Open dialog for a ".zx" or ".zv" file. */
    virtual QString AskImportFileName() = 0;
};

/** The display text of a platform in the current language (the shell installs
 *  its enumeration texts; by default the new-project dialog's names are used). */
using TPlatformTextProc = std::function<QString(TZorvPlatform)>;
void SetPlatformTextProc(TPlatformTextProc AProc);
QString GetPlatformText(TZorvPlatform APlatform);

/**
 * Project fragments: selected pages and folders, with the master pages they
 * use, written to a ".zx" file (a project container), and fragments or whole
 * project files read back under a page or folder of the open project.
 *
 * Nothing from a fragment reaches the open project before the whole file was
 * read and checked: a damaged file raises and leaves the project as it was.
 */
class TProjectFragment
{
public:
    explicit TProjectFragment(IProjectPagesHost *AManager);

    /** Writes the pages selected in the project tree to AFileName; raises on
     *  failure ("UnKnown Error." for an empty name or selection). The copies
     *  get IDs of their own: ACopiedFrom, when given, maps each copy's ID to
     *  the ID of the page it was copied from. */
    void ExportFragmentThrowError(const QString &AFileName, QHash<QString, QString> *ACopiedFrom = nullptr);
    /** Writes ANodes (pages and folders of the open project, with their
     *  sub-pages) and the masters they use to AFileName. A node below another
     *  listed node is written once, with its ancestor; the main module stands
     *  for the whole project. An existing file is replaced only by a complete,
     *  checked container. */
    void ExportNodes(const QList<TZorvAbstractNode *> &ANodes, const QString &AFileName,
                     QHash<QString, QString> *ACopiedFrom = nullptr);
    /** The user command: asks for a file name and exports, reporting its own
     *  errors. True when a file was written. */
    bool ExportFragment();

    /** The user command: asks for a file and imports it under the selected
     *  page or folder, reporting its own errors. True when pages were added. */
    bool ImportFragment();
    /** Confirms with the user and imports AFileName under the first selected
     *  node, reporting its own errors. True when pages were added. */
    bool ImportFragmentFile(const QString &AFileName);
    /** Imports AFileName under ATarget (a page or folder of the open project)
     *  and returns the top-level copies; empty when the user declined the
     *  page-size question. Raises EHalvikError for incompatible platforms and
     *  for damaged content; on any failure the open project is left unchanged. */
    QList<TZorvAbstractNode *> ImportIntoTarget(const QString &AFileName, TZorvAbstractNode *ATarget);

    void SetFileDialogs(IFragmentFileDialogs *ADialogs) { FDialogs = ADialogs; }

private:
    void ShowMessage(const QString &AText);

    IProjectPagesHost *FManager;
    IFragmentFileDialogs *FDialogs = nullptr;
};

/**
 * Applies the page properties chosen in the page-properties editor to the
 * open page or to every page, and updates the project's defaults.
 */
class TProjectPropertities
{
public:
    explicit TProjectPropertities(IProjectPagesHost *AManager);

    /** True when the properties were applied; false when they equal the
     *  project's defaults (then the open page is neither saved nor reloaded).
     *  The open page always receives every property; with IsApplyAllPages the
     *  other pages receive what ApplyRecToAll selects. In a team project a
     *  page that is deleted, or whose edit lock the signed-in user does not
     *  hold, is left as it is and listed in SkippedPages(). IsApplyDefault has
     *  no effect. */
    bool SetPagePropertites(const TPageProperties *APagePropertites, bool IsApplyAllPages, const TApplyRec &ApplyRecToAll,
                            bool IsApplyDefault);

    /** Pages the last call left unchanged because of the team-project rules. */
    const QList<QPointer<TZorvPage>> &SkippedPages() const { return FSkippedPages; }

private:
    IProjectPagesHost *FManager;
    QList<QPointer<TZorvPage>> FSkippedPages;
};
