/*
 * Moves and resizes the selected components of the worker's active group and steps their text
 * size, with undo. Each operation first makes sure there is an active group that may be edited,
 * then takes the selection and works out target values, either through the Calc functions for the
 * whole selection or as a step from the present value. Values are written through the component's
 * setters and read back, so the undo command holds what the component ended up with and not what
 * was asked for. One property command collects the changes of all components and goes to the undo
 * manager at the end.
 */
#include "editor/UPageArrange.h"

#include "components/UZorvComFactory.h"
#include "components/UZorvGroup.h"
#include "components/UZorvTextComponent.h"
#include "editor/UCanvasKeys.h"
#include "editor/UUndo.h"
#include "editor/UUndoCommands.h"
#include "editor/UZorvPageWorker.h"
#include "foundation/UZorvaneOptions.h"

#include <algorithm>
#include <vector>

namespace
{

const QString kX = QStringLiteral("X"), kY = QStringLiteral("Y");
const QString kW = QStringLiteral("Width"), kH = QStringLiteral("Height");

std::vector<QRectF> Bounds(const QList<TZorvComponent*>& AComs)
{
    std::vector<QRectF> R;
    R.reserve(size_t(AComs.size()));
    for (TZorvComponent* C : AComs)
        R.emplace_back(C->X(), C->Y(), C->Width(), C->Height());
    return R;
}

// Takes ownership of the command. Without an undo manager the command is dropped and the change to
// the components stays, with no way to undo it.
void Record(TZorvPageWorker& AWorker, std::unique_ptr<TPropertyCmd> ACmd)
{
    if (TUndoManager* U = AWorker.UndoManager())
        U->AddCommand(std::move(ACmd));
}

// Sets X or Y of each component and records the value read back.
void ApplyPositions(TZorvPageWorker& AWorker, const QList<TZorvComponent*>& ASel, const std::vector<double>& APos,
                    bool AHori)
{
    // One command for the whole selection, so a single undo puts all the components back together.
    auto Cmd = std::make_unique<TPropertyCmd>();
    for (qsizetype I = 0; I < ASel.size(); ++I)
    {
        TZorvComponent* C = ASel[I];
        // Read before the setter runs, as the undo entry needs the position from before the
        // change.
        const float Old = AHori ? C->X() : C->Y();
        if (AHori)
            C->SetX(float(APos[size_t(I)]));
        else
            C->SetY(float(APos[size_t(I)]));
        Cmd->AddPropValue(C, AHori ? kX : kY, double(Old), double(AHori ? C->X() : C->Y()), false, false);
    }
    AWorker.UpdateSelection(true);
    Record(AWorker, std::move(Cmd));
    AWorker.ContentChanged(CcComProperyChanged);
}

// The group is tested first, so CheckCanEdit is not asked without one. After a true result the
// callers dereference ActiveGroup() without testing it again.
bool Editable(TZorvPageWorker& AWorker, const char* AOperation)
{
    return AWorker.ActiveGroup() && AWorker.CheckCanEdit(AOperation);
}

}  // namespace

void ChangeComsAlignment(TZorvPageWorker& AWorker, TComsAlignment AMode)
{
    if (!Editable(AWorker, "aligning components"))
        return;
    const QList<TZorvComponent*> Sel = AWorker.ActiveGroup()->SelItems();
    // Alignment needs a second component to line up with.
    if (Sel.size() < 2)
        return;
    // Equal spacing has its own calculation. It runs the edit check and fetches the selection
    // again, so nothing is passed on but the mode.
    if (AMode == CaEqualSpaceHori || AMode == CaEqualSpaceVert)
    {
        SetComsEqualSpace(AWorker, AMode);
        return;
    }
    ApplyPositions(AWorker, Sel, CalcComsAlignment(AMode, Bounds(Sel)), IsHoriAlignment(AMode));
}

void SetComsEqualSpace(TZorvPageWorker& AWorker, TComsAlignment AMode)
{
    if (!Editable(AWorker, "spacing components"))
        return;
    const QList<TZorvComponent*> Sel = AWorker.ActiveGroup()->SelItems();
    const std::vector<double> Pos = CalcComsEqualSpace(AMode, Bounds(Sel));  // raises on a wrong mode
    // No positions means there is nothing to space out: leave before the components are touched or
    // a command is recorded.
    if (Pos.empty())
        return;
    ApplyPositions(AWorker, Sel, Pos, AMode == CaEqualSpaceHori);
}

void ChangeComsSize(TZorvPageWorker& AWorker, TComsSizeMode AMode, float AValue)
{
    if (!Editable(AWorker, "sizing components"))
        return;
    const QList<TZorvComponent*> Sel = AWorker.ActiveGroup()->SelItems();
    // Runs parallel to Sel, like the rectangles from Bounds, so the calculation can match each
    // flag to its component by index.
    std::vector<bool> Prop;
    for (TZorvComponent* C : Sel)
        Prop.push_back(C->IsProportionAlways());
    const std::vector<QSizeF> Sizes =
        CalcComsSize(AMode, AValue, Bounds(Sel), Prop, AWorker.GetComsAvailablePositionArea());
    // An empty result leaves the selection as it is; past this point Sizes is indexed by the
    // component's place in Sel.
    if (Sizes.empty())
        return;
    auto Cmd = std::make_unique<TPropertyCmd>();
    for (qsizetype I = 0; I < Sel.size(); ++I)
    {
        TZorvComponent* C = Sel[I];
        // An instance or a popup's placeholder gets its size back whenever it is
        // read: it keeps its own (and still counts as a size to match).
        if (IsSizeFixedWhenRead(C))
            continue;
        const QSizeF Want = Sizes[size_t(I)];
        // Captured before either setter runs, because AddGeometryContent below needs the content
        // as it was before the resize.
        const QVariant OldGeometry = ComGeometryContent(C);
        // A side that already has the wanted length is neither set nor recorded, so a change in
        // width alone adds no height entry.
        if (Want.width() != C->Width())
        {
            const float Old = C->Width();
            C->SetWidth(float(Want.width()));
            Cmd->AddPropValue(C, kW, double(Old), double(C->Width()), false, false);
        }
        if (Want.height() != C->Height())
        {
            const float Old = C->Height();
            C->SetHeight(float(Want.height()));
            Cmd->AddPropValue(C, kH, double(Old), double(C->Height()), false, false);
        }
        AddGeometryContent(*Cmd, C, OldGeometry);
    }
    AWorker.UpdateSelection(true);
    Record(AWorker, std::move(Cmd));
    AWorker.ContentChanged(CcComProperyChanged);
}

// Moves the selection as one block: the frame around it is stepped and kept within the available
// area, and the same shift is then added to each component, so their distances to each other stay
// as they were. A single component that cannot move stops the whole move.
void MoveCom(TZorvPageWorker& AWorker, TPosDirection ADirection, bool IsSnapGridStep)
{
    if (!Editable(AWorker, "moving components"))
        return;
    TZorvGroup* G = AWorker.ActiveGroup();
    const QList<TZorvComponent*> Sel = G->SelItems();
    for (TZorvComponent* C : Sel)
        if (!C->CanMove())
            return;
    // At least 1, so a grid size of 0 still moves the selection.
    const double Step = IsSnapGridStep ? std::max(1, GetAppOption()->Worker()->GridSize) : 1;
    const QRectF A = AWorker.GetComsAvailablePositionArea();
    const QRectF F = G->GetAvailableComsRect(Sel);  // the frame around the selection
    const bool Hori = ADirection == DtLeft || ADirection == DtRight;
    const double Sign = (ADirection == DtLeft || ADirection == DtUp) ? -1 : 1;
    const double Old = Hori ? F.x() : F.y();
    // The upper limit is for the frame's left or top edge, hence the frame's own size is taken
    // off. In an area from 0 to 400, a frame 100 wide may start at 300 at most.
    const double New = Hori ? NudgeFramePos(Old, Sign * Step, A.left(), A.right() - F.width())
                            : NudgeFramePos(Old, Sign * Step, A.top(), A.bottom() - F.height());
    // The shift that is left after the limits. If the frame goes from 20 to 28, D is 8 and
    // components at 20 and 50 go to 28 and 58. At a limit D can be 0; the command then stays
    // empty.
    const double D = New - Old;
    auto Cmd = std::make_unique<TPropertyCmd>();
    if (D != 0)
        for (TZorvComponent* C : Sel)
        {
            const float O = Hori ? C->X() : C->Y();
            if (Hori)
                C->SetX(float(O + D));
            else
                C->SetY(float(O + D));
            Cmd->AddPropValue(C, Hori ? kX : kY, double(O), double(Hori ? C->X() : C->Y()), false, false);
        }
    Record(AWorker, std::move(Cmd));
    if (!Sel.isEmpty())
        AWorker.NotifyPropertiesChange(nullptr, {kX, kY}, false);
}

// Left and up shrink by one, right and down grow by one. Only the width or height is set, never X
// or Y.
void SizeComByOnePixel(TZorvPageWorker& AWorker, TPosDirection ADirection)
{
    if (!Editable(AWorker, "sizing components"))
        return;
    const QList<TZorvComponent*> Sel = AWorker.ActiveGroup()->SelItems();
    if (Sel.isEmpty())
        return;
    const bool Hori = ADirection == DtLeft || ADirection == DtRight;
    const TDirection Mode = Hori ? SmHori : SmVert;
    // Leaves before a command is built when no selected component can be sized along this axis.
    const bool Any = std::any_of(Sel.begin(), Sel.end(), [&](TZorvComponent* C)
                                 { return C->SizeModes().Contains(Mode) && !C->IsAutoSize() && !C->Locked(); });
    if (!Any)
        return;
    const QRectF A = AWorker.GetComsAvailablePositionArea();
    auto Cmd = std::make_unique<TPropertyCmd>();
    bool Changed = false;
    for (TZorvComponent* C : Sel)
    {
        const float OW = C->Width(), OH = C->Height();
        const QVariant OldGeometry = ComGeometryContent(C);
        if (!C->SizeLocked() && !C->IsAutoSize() && C->SizeModes().Contains(Mode))
        {
            const QSizeF Min = C->GetMinSize();
            switch (ADirection)
            {
            case DtLeft:
                // The minimum itself may be reached: with a minimum of 10, a width of 11 becomes
                // 10 and a width of 10 stays.
                if (OW - 1 >= Min.width())
                    C->SetWidth(OW - 1);
                break;
            case DtRight:
                // The right edge may touch the area's edge but not pass it. With the area ending
                // at 100 and X at 90, a width of 9 grows to 10 and then stops.
                if (C->X() + OW + 1 <= A.right())
                    C->SetWidth(OW + 1);
                break;
            case DtUp:
                if (OH - 1 >= Min.height())
                    C->SetHeight(OH - 1);
                break;
            case DtDown:
                if (C->Y() + OH + 1 <= A.bottom())
                    C->SetHeight(OH + 1);
                break;
            }
            // Compares the sizes read back, so a step refused by a limit above, or one the setter
            // did not take, does not count as a change.
            if (C->Width() != OW || C->Height() != OH)
            {
                Changed = true;
                AWorker.NotifyPropertiesChange(nullptr, {Hori ? kW : kH}, false);
            }
        }
        // Both sides are recorded for each component, also for one skipped above, whose old and
        // new values are then equal.
        Cmd->AddPropValue(C, kW, double(OW), double(C->Width()), false, false);
        Cmd->AddPropValue(C, kH, double(OH), double(C->Height()), false, false);
        AddGeometryContent(*Cmd, C, OldGeometry);
    }
    Record(AWorker, std::move(Cmd));
    if (Changed)
        AWorker.UpdateSelection(false);
}

void ChangeSelTextSize(TZorvPageWorker& AWorker, bool AIncrease)
{
    if (!Editable(AWorker, "changing the text size"))
        return;
    // Other kinds of component and locked texts are passed over, so a mixed selection still has
    // its unlocked texts stepped.
    QList<TZorvTextComponent*> Texts;
    for (TZorvComponent* C : AWorker.ActiveGroup()->SelItems())
        if (auto* T = qobject_cast<TZorvTextComponent*>(C); T && !T->Locked())
            Texts << T;
    if (Texts.isEmpty())
        return;
    auto Cmd = std::make_unique<TPropertyCmd>();
    bool Changed = false;
    for (TZorvTextComponent* T : Texts)
    {
        const int Old = T->TextSize();
        // Each text steps from its own size, so texts of different sizes are not brought to a
        // common one. If the same size comes back, the setter is not called.
        const int New = NextTextSize(Old, AIncrease);
        if (New != Old)
        {
            T->SetTextSize(New);
            Changed = true;
        }
        Cmd->AddPropValue(T, QStringLiteral("TextSize"), Old, T->TextSize(), false, false);
    }
    Record(AWorker, std::move(Cmd));
    if (Changed)
        AWorker.UpdateSelection(true);
}
