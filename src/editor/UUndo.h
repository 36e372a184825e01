#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TZorvAbstractNode;

/**
 * What the undo manager and its commands need of the page editor. The page
 * worker implements it; tests give a small stand-in so the history can be
 * driven without a canvas.
 */
class IUndoHost
{
public:
    virtual ~IUndoHost() = default;
    /** The project node of the page on the canvas; null when none is loaded. */
    virtual TZorvAbstractNode *UndoPageNode() const = 0;
    /** False while the team lock forbids editing the page on the canvas. */
    virtual bool IsPageEditable() const = 0;
};

/**
 * One step the designer can take back. Execute takes the change back (undo),
 * UnExecute applies it again (redo). Commands name components by group path
 * and control ID, never by pointer: the page may be unloaded in between.
 */
class TCommandBase
{
public:
    TCommandBase() = default;
    TCommandBase(const TCommandBase &) = delete;
    TCommandBase &operator=(const TCommandBase &) = delete;
    virtual ~TCommandBase() = default;

    virtual bool HasContent() const { return GetContentCount() != 0; }
    virtual int GetContentCount() const { return 0; }
    /** Raises '"Worker" not a TZorvPageWorker object.' for a host the command
     *  cannot act on (null here; component commands ask for the page worker). */
    virtual void SetPageWorker(IUndoHost *Worker);
    virtual void Execute() = 0;
    virtual void UnExecute() = 0;
    /** One-line trace for the diagnostic log. */
    virtual QString ToString() const;

    IUndoHost *Host() const { return FPageWorker; }

    /** Splits "GroupPath|ControlID". Without a "|" the path is empty, the ID "-1",
     *  and the error is raised. */
    static void ParseKey(const QString &AKey, QString &AGroupPath, QString &AControlID);
    static QString MakeKey(const QString &AGroupPath, const QString &AControlID)
    {
        return AGroupPath + QLatin1Char('|') + AControlID;
    }

protected:
    IUndoHost *FPageWorker = nullptr;
};

/**
 * A sequence recorded as one step: undo runs the parts last to first, redo
 * first to last. When a part fails, the parts already run in that direction
 * are taken back before the error goes on, so the page is never left half
 * way through the step.
 */
class TCmdArray : public TCommandBase
{
public:
    void AddCommand(std::unique_ptr<TCommandBase> ACmd);
    int GetContentCount() const override { return int(FList.size()); }
    void SetPageWorker(IUndoHost *Worker) override;
    void Execute() override;
    void UnExecute() override;
    QString ToString() const override;
    const std::vector<std::unique_ptr<TCommandBase>> &Items() const { return FList; }

private:
    std::vector<std::unique_ptr<TCommandBase>> FList;
};

/** The history of one page: applied commands below Header, undone ones above. */
class TUndoPage
{
public:
    explicit TUndoPage(QString AID = QString()) : FPageID(std::move(AID)) {}

    void AddCommand(std::unique_ptr<TCommandBase> ACmd);
    /** Raise what the command raised; the caller decides what becomes of the stack. */
    void Undo();
    void Redo();
    void Clear();
    bool IsAtSavePoint() const;
    void TakeSavePoint();
    /** No state this history reaches is the saved one, until the next save point. */
    void LoseSavePoint();

    bool CanUndo() const { return FHeader != 0; }
    bool CanRedo() const { return Count() != FHeader; }
    int Header() const { return FHeader; }
    int Count() const { return int(FCmdList.size()); }
    TCommandBase *Command(int AIndex) const { return FCmdList[size_t(AIndex)].get(); }
    const QString &ID() const { return FPageID; }
    void SetID(const QString &Value) { FPageID = Value; }
    bool IsSavePointLost() const { return FLastCommandOverflow; }

    /** A stack holds at most this many commands. */
    static constexpr int MaxCommands = 99;

private:
    void ForgetIfSavePoint(const TCommandBase *ACmd);

    QString FPageID;
    std::vector<std::unique_ptr<TCommandBase>> FCmdList;
    int FHeader = 0;
    const TCommandBase *FLastCommand = nullptr;
    bool FLastCommandOverflow = false;
};

/**
 * One undo and redo history per page of the open project; the page editor
 * owns one manager and switches its current page with every load.
 */
class TUndoManager
{
public:
    /** Raises '"Worker" not a TZorvPageWorker object.' for a null worker. */
    explicit TUndoManager(IUndoHost *AWorker);
    ~TUndoManager();
    TUndoManager(const TUndoManager &) = delete;
    TUndoManager &operator=(const TUndoManager &) = delete;

    /** Takes the command. Not recorded (and freed) when recording is off, when it
     *  has no content, or while another command runs. Raises "The undo page is
     *  null." before any page was assigned (the caller keeps the command then,
     *  which here means it is freed with the exception). */
    void AddCommand(std::unique_ptr<TCommandBase> ACmd);
    /** Until the matching EndCompound, added commands are collected into one
     *  step (nested calls join the outer one): one gesture that runs several
     *  recorded operations is undone at once. */
    void BeginCompound();
    /** Closes a compound: the outermost one records what it collected as one
     *  step when ARecord is true, else drops it. */
    void EndCompound(bool ARecord = true);
    void Undo();
    void Redo();
    void Clear();
    void ReleasePage(const QString &APageID) {}
    void SetProjectSaveState();
    /** The page of @p APageID changed outside its history (the document took
     *  something off it): no state its history reaches is the saved one. */
    void LoseSavePoint(const QString &APageID);

    QString PageID() const { return FCurrentPage ? FCurrentPage->ID() : QString(); }
    void SetPageID(const QString &AKey);
    bool Enable() const { return FEnable; }
    void SetEnable(bool Value) { FEnable = Value; }
    bool CanUndo() const;
    bool CanRedo() const;
    /** True while a command's Execute or UnExecute runs. */
    bool IsRunning() const { return FIsRunning; }

    TUndoPage *CurrentPage() const { return FCurrentPage; }
    TUndoPage *FindPage(const QString &AID) const;
    IUndoHost *Worker() const { return FPageWorker; }

    std::function<void(TUndoManager *)> OnUndoHappened;

private:
    void Run(bool AIsUndo);
    void CheckSavePoint();

    QHash<QString, TUndoPage *> FDictionary;
    TUndoPage *FCurrentPage = nullptr;
    IUndoHost *FPageWorker;
    bool FEnable = true;
    bool FIsRunning = false;
    int FCompoundDepth = 0;
    std::unique_ptr<TCmdArray> FCompound;
};
