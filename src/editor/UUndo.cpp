#include "UUndo.h"

#include <document/UZorvAbstractDocument.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>

#include <exception>

namespace {

const char *const NotAPageWorker = "\"Worker\" not a TZorvPageWorker object.";

QString ExceptionText(const std::exception_ptr &AError)
{
    try {
        std::rethrow_exception(AError);
    } catch (const EZvException &e) {
        return e.Message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

/** Runs ARun on the parts in the given index order; on a failure runs AUndo on
 *  the parts already done, newest first, then lets the failure go on. */
void RunAll(const std::vector<std::unique_ptr<TCommandBase>> &AList, bool AForward,
            void (TCommandBase::*ARun)(), void (TCommandBase::*AUndo)())
{
    const int n = int(AList.size());
    QList<int> done;
    for (int k = 0; k < n; ++k) {
        const int i = AForward ? k : n - 1 - k;
        try {
            (AList[size_t(i)].get()->*ARun)();
        } catch (...) {
            for (qsizetype j = done.size() - 1; j >= 0; --j) {
                try {
                    (AList[size_t(done[j])].get()->*AUndo)();
                } catch (...) {
                    WriteLog(QStringLiteral("TCmdArray: taking back a part failed: %1")
                                 .arg(ExceptionText(std::current_exception())));
                }
            }
            throw;
        }
        done.append(i);
    }
}

} // namespace

void TCommandBase::SetPageWorker(IUndoHost *Worker)
{
    if (!Worker)
        throw EZvException(QString::fromUtf8(NotAPageWorker));
    FPageWorker = Worker;
}

QString TCommandBase::ToString() const
{
    return QStringLiteral("%1 (%2 entries)").arg(QString::fromUtf8(typeid(*this).name())).arg(GetContentCount());
}

void TCommandBase::ParseKey(const QString &AKey, QString &AGroupPath, QString &AControlID)
{
    const qsizetype bar = AKey.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        AGroupPath.clear();
        AControlID = QStringLiteral("-1");
        RaiseError(QStringLiteral("Invalid component key \"%1\".").arg(AKey));
    }
    AGroupPath = AKey.left(bar);
    AControlID = AKey.mid(bar + 1);
}

void TCmdArray::AddCommand(std::unique_ptr<TCommandBase> ACmd)
{
    if (ACmd)
        FList.push_back(std::move(ACmd));
}

void TCmdArray::SetPageWorker(IUndoHost *Worker)
{
    TCommandBase::SetPageWorker(Worker);
    for (auto &c : FList)
        c->SetPageWorker(Worker);
}

void TCmdArray::Execute()
{
    RunAll(FList, false, &TCommandBase::Execute, &TCommandBase::UnExecute);
}

void TCmdArray::UnExecute()
{
    RunAll(FList, true, &TCommandBase::UnExecute, &TCommandBase::Execute);
}

QString TCmdArray::ToString() const
{
    QStringList parts;
    for (const auto &c : FList)
        parts << c->ToString();
    return QStringLiteral("TCmdArray [%1]").arg(parts.join(QStringLiteral("; ")));
}

void TUndoPage::ForgetIfSavePoint(const TCommandBase *ACmd)
{
    if (ACmd == FLastCommand) {
        FLastCommand = nullptr;
        FLastCommandOverflow = true;
    }
}

void TUndoPage::AddCommand(std::unique_ptr<TCommandBase> ACmd)
{
    while (FHeader < Count()) {
        ForgetIfSavePoint(FCmdList.back().get());
        FCmdList.pop_back();
    }
    FCmdList.push_back(std::move(ACmd));
    ++FHeader;
    if (Count() > MaxCommands) {
        ForgetIfSavePoint(FCmdList.front().get());
        FCmdList.erase(FCmdList.begin());
        --FHeader;
    }
}

void TUndoPage::Undo()
{
    if (FHeader == 0)
        return;
    --FHeader;
    FCmdList[size_t(FHeader)]->Execute();
}

void TUndoPage::Redo()
{
    if (FHeader == Count())
        return;
    FCmdList[size_t(FHeader)]->UnExecute();
    ++FHeader;
}

void TUndoPage::Clear()
{
    // An empty stack stands for the saved state only when the page is in that
    // state now; otherwise a later undo back to "nothing applied" would call a
    // changed page unmodified and the next save would skip it.
    const bool lost = FLastCommand || !IsAtSavePoint();
    FCmdList.clear();
    FHeader = 0;
    FLastCommand = nullptr;
    FLastCommandOverflow = lost;
}

void TUndoPage::LoseSavePoint()
{
    FLastCommand = nullptr;
    FLastCommandOverflow = true;
}

bool TUndoPage::IsAtSavePoint() const
{
    const TCommandBase *top = FHeader > 0 ? FCmdList[size_t(FHeader - 1)].get() : nullptr;
    return top == FLastCommand && (FLastCommand || !FLastCommandOverflow);
}

void TUndoPage::TakeSavePoint()
{
    FLastCommand = nullptr;
    FLastCommandOverflow = false;
    if (!FCmdList.empty() && FHeader > 0)
        FLastCommand = FCmdList[size_t(FHeader - 1)].get();
}

TUndoManager::TUndoManager(IUndoHost *AWorker) : FPageWorker(AWorker)
{
    if (!AWorker)
        throw EZvException(QString::fromUtf8(NotAPageWorker));
    FDictionary.reserve(5);
}

TUndoManager::~TUndoManager()
{
    qDeleteAll(FDictionary);
}

TUndoPage *TUndoManager::FindPage(const QString &AID) const
{
    return FDictionary.value(AID, nullptr);
}

void TUndoManager::AddCommand(std::unique_ptr<TCommandBase> ACmd)
{
    if (!ACmd)
        RaiseError(QStringLiteral("TUndoManager.AddCommand: no command."));
    // A command that runs may make the editor record a step of its own (entering
    // a group to restore a selection); recording it would drop the running
    // command from the redo branch, so it is ignored.
    if (!FEnable || FIsRunning || !ACmd->HasContent())
        return;
    if (!FCurrentPage)
        RaiseError(QStringLiteral("The undo page is null."));
    // Nothing changes a page that may not be edited, so no step is recorded on it either: a step
    // of something that only looks (entering a group) would throw away the steps to redo.
    if (!FPageWorker->IsPageEditable())
        return;
    ACmd->SetPageWorker(FPageWorker);
    if (FCompoundDepth > 0 && FCompound) {
        FCompound->AddCommand(std::move(ACmd));
        return;
    }
    FCurrentPage->AddCommand(std::move(ACmd));
}

void TUndoManager::BeginCompound()
{
    if (FCompoundDepth++ == 0)
        FCompound = std::make_unique<TCmdArray>();
}

void TUndoManager::EndCompound(bool ARecord)
{
    if (FCompoundDepth == 0)
        return;
    if (--FCompoundDepth > 0)
        return;
    std::unique_ptr<TCmdArray> cmds = std::move(FCompound);
    if (!ARecord || !cmds || cmds->GetContentCount() == 0 || !FCurrentPage)
        return;
    cmds->SetPageWorker(FPageWorker);
    FCurrentPage->AddCommand(std::move(cmds));
}

void TUndoManager::Run(bool AIsUndo)
{
    if (!FCurrentPage || !FEnable)
        return;
    if (AIsUndo ? !FCurrentPage->CanUndo() : !FCurrentPage->CanRedo())
        return;
    if (!FPageWorker->IsPageEditable()) {
        WriteLog(QStringLiteral("TUndoManager: the page is locked; %1 refused.")
                     .arg(AIsUndo ? QStringLiteral("undo") : QStringLiteral("redo")));
        return;
    }
    FIsRunning = true;
    std::exception_ptr failure;
    try {
        if (AIsUndo)
            FCurrentPage->Undo();
        else
            FCurrentPage->Redo();
    } catch (...) {
        failure = std::current_exception();
    }
    FIsRunning = false;
    if (failure) {
        // The step cannot be replayed: keeping it would fail again on every try,
        // and the steps around it assume it ran.
        const QString reason = ExceptionText(failure);
        FCurrentPage->Clear();
        WriteLog(QStringLiteral("TUndoManager.%1: %2").arg(AIsUndo ? QStringLiteral("Undo") : QStringLiteral("Redo"), reason));
        TAlert::Ok(FormatMsg(msgUndoStepFailed, {reason}));
    }
    if (OnUndoHappened)
        OnUndoHappened(this);
    CheckSavePoint();
}

void TUndoManager::CheckSavePoint()
{
    TZorvAbstractNode *page = FPageWorker->UndoPageNode();
    if (!page || !FCurrentPage)
        return;
    if (FCurrentPage->IsAtSavePoint() && !page->IsSpecialModified())
        page->SetIsModified(false);
}

void TUndoManager::Undo()
{
    Run(true);
}

void TUndoManager::Redo()
{
    Run(false);
}

void TUndoManager::Clear()
{
    if (FCurrentPage && FEnable)
        FCurrentPage->Clear();
}

void TUndoManager::SetProjectSaveState()
{
    for (TUndoPage *p : std::as_const(FDictionary))
        p->TakeSavePoint();
}

void TUndoManager::LoseSavePoint(const QString &APageID)
{
    // A page with no history yet gets one without a save point when it is shown marked.
    if (TUndoPage *page = FDictionary.value(APageID, nullptr))
        page->LoseSavePoint();
}

void TUndoManager::SetPageID(const QString &AKey)
{
    if (AKey.isEmpty())
        return;
    TUndoPage *page = FDictionary.value(AKey, nullptr);
    if (!page) {
        page = new TUndoPage(AKey);
        // A page first shown with changes no save holds yet (made, cloned or pasted
        // since) has no saved state in its history: undoing every step on it must not
        // call it saved, or the next save leaves it out.
        const TZorvAbstractNode *node = FPageWorker->UndoPageNode();
        if (node && node->ID() == AKey && (node->IsModified() || node->IsSpecialModified()))
            page->LoseSavePoint();
        FDictionary.insert(AKey, page);
    }
    FCurrentPage = page;
    FEnable = true;
}

bool TUndoManager::CanUndo() const
{
    return FCurrentPage && FCurrentPage->CanUndo() && FEnable;
}

bool TUndoManager::CanRedo() const
{
    return FCurrentPage && FCurrentPage->CanRedo() && FEnable;
}
