// The one place between the main window and everything that carries a project out
// of the editor: the exports, the team-to-personal conversion, the phone preview and
// printing. The window calls one method per command and never reaches the export
// classes itself; it learns nothing back but alerts and files.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace pugi {
class xml_node;
}

class QByteArray;
class QWidget;
class TLocalWebServerPresenter;
class TProjectManager;
class TZorvPageWorker;

/** What the entry points need of the open project; the window registers one after a
 *  project opened or was created and removes it when the project closes. */
class IFunctionAdapter
{
public:
    virtual ~IFunctionAdapter() = default;
    virtual TZorvPageWorker *GetPageWorker() = 0;
    virtual TProjectManager *GetProjectManager() = 0;
    /** Publishes the open project the way the window's own publish command does (the
     *  personal cloud or the team service, by the kind of project). */
    virtual void PublishProject() = 0;
};

/** The window's adapter over references it keeps and does not give away. */
class TFunctionAdapter : public IFunctionAdapter
{
public:
    /** AProjectManager is required; the others may be null. */
    TFunctionAdapter(TProjectManager *AProjectManager, std::function<void()> APublish, TZorvPageWorker *APageWorker);
    TZorvPageWorker *GetPageWorker() override { return FPageWorker; }
    TProjectManager *GetProjectManager() override { return FProjectManager; }
    void PublishProject() override;

private:
    TProjectManager *FProjectManager;
    std::function<void()> FPublish;
    TZorvPageWorker *FPageWorker;
};

class TFunctionModules : public QObject
{
    Q_OBJECT
public:
    explicit TFunctionModules(QObject *AOwner = nullptr);
    ~TFunctionModules() override;

    /** Keeps the adapter; null behaves as RemoveAdapter. */
    void RegisterAdapter(std::shared_ptr<IFunctionAdapter> AAdapter);
    /** Stops the phone preview, then forgets the adapter. */
    void RemoveAdapter();
    IFunctionAdapter *Adapter() const { return FFuncAdapter.get(); }

    /** Lists a dialog of an entry point until it is freed; each at most once, null ignored. */
    void AddModalForm(QWidget *AForm);
    /** Asks every listed dialog, first to last, to close; the list is then empty. */
    void CloseModalForms();
    QList<QWidget *> ModalForms() const;

    /** The demo package, the HTML package, the page tree (its dialog's export steps too)
     *  and the personal copy of a team project turn their failures into alerts (Guarded). */
    void ExportApp(QWidget *AParent);
    void ExportHtml(QWidget *AParent);
    void ExportTree(QWidget *AParent);
    /** The pictures and the two prints have no failure handling here: their dialogs tell
     *  what they expect to fail, and anything else reaches the program's error report. */
    void ExportPictures(QWidget *AParent);
    void PrintCurrentPage(QWidget *AParent);
    void PrintAllPages(QWidget *AParent);
    /** Writes the team project file ASourceFileName as a personal project file. */
    void ExportZVFile(QWidget *AParent, const QString &ASourceFileName, const QString &ASaveFileName);

    void StartMobilePreview(QWidget *AParent);
    /** Frees the phone preview, which stops its server. */
    void StopMobilePreview();
    /** The project was replaced by a downloaded revision: copies it to the phone again. */
    void UpdateMobilePreviewWebServerStatus();
    /** The modified state changed: the phone preview offers to copy the project again. */
    void RefreshMobilePreview();
    TLocalWebServerPresenter *MobilePreviewPresenter() const;

    /** Where failures are reported (module tag, message); the error reporter by default. */
    std::function<void(const QString &ATag, const QString &AMessage)> Report;

protected:
    /** The failure table of the exports: an info error is only shown, a framework error
     *  shown and reported, anything else reported and replaced by AFailureText. */
    void Guarded(const QString &ATag, const QString &AFailureText, const std::function<void()> &ABody);

private:
    void DoExportApp(QWidget *AParent);
    void DoExportHtml(QWidget *AParent);
    void DoExportZVFile(QWidget *AParent, const QString &ASourceFileName, const QString &ASaveFileName);
    void DoShowLocalWebPresenter(QWidget *AParent);
    TProjectManager *ProjectManager() const;

    std::shared_ptr<IFunctionAdapter> FFuncAdapter;
    QPointer<TLocalWebServerPresenter> FLocalWebPresenter;
    QList<QPointer<QWidget>> FModalFormList;
};

/** The process's entry points (made at start-up, freed at its end; made on first use
 *  where start-up did not run). */
TFunctionModules &FunctionModules();
/** Frees the process's entry points: their preview and their dialog list go with them. */
void ReleaseFunctionModules();

/** Writes the team project file ASource as a personal project file ATarget through the
 *  safe writer: a failure raises and leaves no target; the source is never changed. */
void ConvertTeamProjectFile(const QString &ASource, const QString &ATarget);
/** The project index of a team project as that of a personal one; raises on XML that
 *  does not read. */
QByteArray ConvertTeamProjectIndex(const QByteArray &AIndex);
/** Drops a deleted node with its subtree, else the team attributes, then its children. */
void CleanTeamNode(pugi::xml_node ANode);
