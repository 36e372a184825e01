#include "editor/UTextInput.h"

#include "components/UZorvComInterface.h"
#include "components/UZorvGroup.h"
#include "editor/UUndo.h"
#include "editor/UUndoCommands.h"
#include "editor/UZorvPageWorker.h"

bool ShowTextInputer(TZorvPageWorker &AWorker, ITextInputer &AInputer)
{
    TZorvGroup *G = AWorker.ActiveGroup();
    if (!G || G->SelItems().size() != 1 || !AWorker.CheckCanEdit("typing text"))
        return false;
    TZorvComponent *C = G->SelItems().first();
    auto *T = dynamic_cast<IComTextInputer *>(C);
    if (!T)
        return false;
    // The input position is given relative to the component's frame.
    AInputer.Popup(C, C->mapToScene(T->GetTextInputPos()), T->GetText());
    return true;
}

void HideTextInputer(TZorvPageWorker &AWorker, ITextInputer &AInputer, int ACloseResult)
{
    if (!AInputer.IsVisible())
        return;
    TZorvComponent *C = AInputer.Master();
    const QString Typed = AInputer.Text();
    AInputer.Hide();
    auto *T = dynamic_cast<IComTextInputer *>(C);
    if (ACloseResult != ticCommit || !T || T->GetText() == Typed)
        return;
    // The page was locked while typing: the typed text cannot go in.
    if (!AWorker.CheckCanEdit("typing text"))
        return;
    const QString Old = T->GetText();
    T->SetText(Typed);
    // The text may have grown the component, whose first link's and entry's areas follow its
    // box only when it is next drawn: a command that commits the text first (a save) writes
    // before that, and must not write the old box.
    if (C->ParentGroup())
        C->UpdateDefaultLinkArea();
    auto Cmd = std::make_unique<TPropertyCmd>();
    Cmd->AddPropValue(C, T->GetTextPropName(), Old, T->GetText(), false, true);
    if (TUndoManager *U = AWorker.UndoManager())
        U->AddCommand(std::move(Cmd));
    AWorker.NotifyPropertiesChange(C, {T->GetTextPropName()}, false);
    AInputer.AfterCommit(ACloseResult);
}
