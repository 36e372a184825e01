// Export jobs: walk project-tree nodes and write one output per page under a
// full-screen prompt the user can stop. Everything runs on the main thread;
// Start returns when the job has ended.
#pragma once

#include <foundation/UZorvEnums.h>

#include <QList>
#include <QMarginsF>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class TFullScreenAlertWindow;
class TZorvAbstractNode;
class TZorvCacheManager;
class TZorvPage;
class TZorvPageWorker;
class QWidget;


/** Progress of the base step: pages in the job, pages handled, the node at hand. */
using TExportProgress = std::function<void(int ATotal, int AIndex, TZorvAbstractNode *ANode)>;

/**
 * A page or module title made fit to be one file or folder name: separators,
 * control and refused characters and ".." become "_", at most 120 characters;
 * an empty result is "_".
 */
QString SafeExportFileTitle(const QString &ATitle);

class TExportBase
{
public:
    /** Raises "Parameter is null." without a page worker. The nodes are not owned. */
    TExportBase(TZorvPageWorker *APageWorker, const QList<TZorvAbstractNode *> &AList);
    virtual ~TExportBase();
    TExportBase(const TExportBase &) = delete;
    TExportBase &operator=(const TExportBase &) = delete;

    /** Nothing for an empty list; otherwise the run. */
    virtual void Start();
    /** Stops the walk at the next node; ACancelProc (may be empty) runs when the job ends. */
    void Cancel(std::function<void()> ACancelProc);

    bool IsRunning() const { return FIsRuning; }
    bool IsCancelled() const { return FIsCancel; }
    int PageTotalCount() const { return FPageTotalCount; }
    int CurrentExportIndex() const { return FCurrentExportIndex; }
    /** The cache whose index is saved after a run (the process's when none is set). */
    void SetCacheManager(TZorvCacheManager *ACache) { FCache = ACache; }

    bool FAutoRelease = false;
    std::function<void()> FSuccessProc;
    std::function<void(const QString &AText)> FFailProc;
    TExportProgress FExportProgress;
    std::function<void()> FBeforeProc, FAfterProc;

protected:
    virtual void DoStart();
    virtual void DoBeforeExport();
    virtual void DoAfterExport();
    virtual void DoExport() = 0;
    virtual void CalcPageTotalCount();
    virtual void DoProgress(TZorvAbstractNode *ANode);
    TZorvCacheManager &Cache() const;
    /** Lets queued events run (the prompt repaints, its Stop button is served). */
    static void ProcessMessages();

    QPointer<TZorvPageWorker> FPageWorker;
    QList<TZorvAbstractNode *> FList;
    bool FIsRuning = false;
    bool FIsCancel = false;
    QPointer<TZorvPage> FCurrentPage;
    std::function<void()> FCancelProc;
    int FPageTotalCount = 0;
    int FCurrentExportIndex = 0;
    TZorvCacheManager *FCache = nullptr;
};

/** A job under the full-screen progress prompt with its Stop button. */
class TExportAlertBase : public TExportBase
{
public:
    using TExportBase::TExportBase;
    ~TExportAlertBase() override;
    bool FShowPrompt = false;
    /** The window the prompt covers (the main window when none is set). */
    QWidget *FPromptOwner = nullptr;
    TFullScreenAlertWindow *PromptAlert() const { return FPromptAlert; }

protected:
    void DoBeforeExport() override;
    void DoAfterExport() override;
    virtual void DoShowPrompt();
    virtual void ClosePrompt();
    virtual void UpdatePrompt(const QString &ATitle, const QString &AInfo);

    TFullScreenAlertWindow *FPromptAlert = nullptr;
    double FPageScale = 1;
};

/** What the image export dialog chose. */
struct TExportPictureSetting
{
    TProjectTreeScope Scope = esSelNodes;
    QString FilePath;
    double Scale = 1;
    bool Transprant = false;
    bool CompleteOpenFolder = false;
    bool ShowFacade = false;
    bool AutoAddSerialNumber = false;
    bool AddBorder = false;
    bool IncludOutComs = false;
    bool IncludeCommentComs = false;
    bool IncludeOutCommentComs = false;
    int TotalPages = 0;
    QString FileExtension = QStringLiteral(".png");
    int Quality = -1;
    bool IncludeChildPage = false;
    bool OverrideSave = false;
    bool IsEffectiveArea = false;
    QMarginsF Margin;
    TShellOS ShellOS = SoAndroid;
    TShellDrawMode ShellDrawMode = SmNormal;
};

/** One picture file per page, from the page snapshot cache. */
class TExportPicture : public TExportAlertBase
{
public:
    TExportPicture(TZorvPageWorker *APageWorker, const QList<TZorvAbstractNode *> &AList,
                   const TExportPictureSetting &ASetting);
    void Start() override;
    const TExportPictureSetting &Setting() const { return FSetting; }
    /** The file name of a page: folder, optional serial, title, "(n)" when taken: by a file this
     *  job wrote (always), or by one already there (unless overwriting). */
    QString GetExportFileName(const QString &AFolder, const QString &ATitle, int AIndex) const;
    /** Pages whose name another page of this job had taken: each page's path in the tree and the
     *  file it went to, relative to the chosen folder. */
    const QList<QPair<QString, QString>> &NumberedPages() const { return FNumbered; }

protected:
    void DoExport() override;
    void DoProgress(TZorvAbstractNode *ANode) override;
    void ExportNodes(const QList<TZorvAbstractNode *> &AList, const QString &AFolder);
    void ExportPage(TZorvPage *APage, const QString &AFolder, int AIndex);
    /** The scale lowered so that the picture stays within 6000 pixels (phone and pad projects). */
    void AdjustScale(TZorvPage *APage, bool AWithShell, bool AWithOverBoundsComs);

    TExportPictureSetting FSetting;
    int FDigits = 0;

private:
    /** The name the page's title gives, without the extension and before any "(n)". */
    QString BaseFileName(const QString &AFolder, const QString &ATitle, int AIndex) const;
    bool WrittenByThisJob(const QString &AFile) const;

    /** The files this job wrote, folded to one case: a file system that ignores case takes
     *  "Dup.png" and "dup.png" as one file. */
    QSet<QString> FWritten;
    QList<QPair<QString, QString>> FNumbered;
};
