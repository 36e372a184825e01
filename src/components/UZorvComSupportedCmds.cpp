// The commands other components may apply to a component ("supported
// commands"), shared between components whose kinds name the same ones.
//
// Every component of a page carries this list, and nearly all of a kind's
// components name the same commands with the same default values. Building a
// list per component cost about a hundred small allocations on every page
// load (and as many frees when the page went). A kind names its commands
// through SupportCmd; that sequence (the recipe) picks one immutable list per
// thread, shared by every component with the same recipe. A component that is
// asked for its list to change (InteractiveCmdsSupported) gets its own copy
// first, so a change never reaches another component.

#include "UZorvComBase.h"

#include <QHash>
#include <QVarLengthArray>

#include <vector>

namespace {

struct TStep
{
    quint8 Cmd = 0;
    quint32 Color = 0;
    QString Text;
    bool operator==(const TStep &o) const { return Cmd == o.Cmd && Color == o.Color && Text == o.Text; }
};

using TSteps = QVarLengthArray<TStep, 8>;

size_t HashOf(const TSteps &ASteps)
{
    size_t h = 0;
    for (const TStep &s : ASteps)
        h = qHashMulti(h, s.Cmd, s.Color, s.Text);
    return h;
}

bool SameSteps(const TSteps &A, const TSteps &B)
{
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin());
}

} // namespace

struct TZorvComponent::TSupportedCmdRecipe
{
    TSteps Steps;
    /** The kind read or changed the list itself while naming its commands: the
     *  recipe does not describe the list, which is then built privately. */
    bool Spoiled = false;
};

namespace {

void ApplyStep(TInteractiveCommandList &AList, const TStep &AStep)
{
    using C = TZorvComponent::TSupportedCmd;
    switch (C(AStep.Cmd)) {
    case C::Visibility: AList.InitVisibilityCmd(); break;
    case C::Move: AList.InitMoveCmd(); break;
    case C::Scale: AList.InitScaleCmd(); break;
    case C::Resize: AList.InitResizeCmd(); break;
    case C::Rotate: AList.InitRotateCmd(); break;
    case C::SetColor: AList.InitSetColorCmd(AStep.Color); break;
    case C::SetTextColor: AList.InitSetTextColorCmd(AStep.Color); break;
    case C::SetText: AList.InitSetTextCmd(AStep.Text); break;
    default: break;
    }
}

std::shared_ptr<TInteractiveCommandList> CopyOf(const TInteractiveCommandList &AList)
{
    auto out = std::make_shared<TInteractiveCommandList>();
    out->Reserve(AList.Count());
    for (const auto &c : AList)
        out->Add()->Assign(*c);
    return out;
}

/** The one list of this thread built from these steps. */
std::shared_ptr<TInteractiveCommandList> SharedList(const TSteps &ASteps)
{
    struct TEntry
    {
        TSteps Steps;
        std::shared_ptr<TInteractiveCommandList> List;
    };
    thread_local QHash<size_t, std::vector<TEntry>> lists;
    thread_local int count = 0;
    // A page's components come mostly in runs of one kind: the list handed
    // out last is compared first, without hashing the steps.
    thread_local TEntry last;
    if (last.List && SameSteps(last.Steps, ASteps))
        return last.List;
    const size_t h = HashOf(ASteps);
    if (auto it = lists.find(h); it != lists.end()) {
        for (const TEntry &e : *it)
            if (SameSteps(e.Steps, ASteps)) {
                last = e;
                return e.List;
            }
    }
    // Texts named at construction could make the set grow without end: it
    // starts again past a bound (components keep the lists they hold).
    if (count >= 512) {
        lists.clear();
        count = 0;
    }
    auto list = std::make_shared<TInteractiveCommandList>();
    for (const TStep &s : ASteps)
        ApplyStep(*list, s);
    lists[h].push_back({ASteps, list});
    last = {ASteps, list};
    ++count;
    return list;
}

} // namespace

void TZorvComponent::BuildInteractiveCmdsSupported()
{
    FInteractiveCmdsBuilt = true;
    TSupportedCmdRecipe recipe;
    FInteractiveCmdsSupported.reset();
    FSupportedCmdRecipe = &recipe;
    struct TEnd
    {
        TZorvComponent *Com;
        ~TEnd() { Com->FSupportedCmdRecipe = nullptr; }
    } end{this};
    InitInteractiveCmdsSupported();
    FSupportedCmdRecipe = nullptr;
    if (!recipe.Spoiled) {
        FInteractiveCmdsSupported = SharedList(recipe.Steps);
        return;
    }
    // The kind works on the list itself: its own list, built as it says.
    FInteractiveCmdsSupported = std::make_shared<TInteractiveCommandList>();
    InitInteractiveCmdsSupported();
}

TInteractiveCommandList &TZorvComponent::InteractiveCmdsSupported() const
{
    auto *self = const_cast<TZorvComponent *>(this);
    if (!FInteractiveCmdsBuilt) {
        // First use before AfterConstruction (a kind's own constructor, or a
        // component built directly): the list the kind supports so far.
        self->BuildInteractiveCmdsSupported();
    }
    if (FSupportedCmdRecipe)
        FSupportedCmdRecipe->Spoiled = true;
    if (!FInteractiveCmdsSupported)
        self->FInteractiveCmdsSupported = std::make_shared<TInteractiveCommandList>();
    else if (FInteractiveCmdsSupported.use_count() > 1)
        self->FInteractiveCmdsSupported = CopyOf(*FInteractiveCmdsSupported);
    return *FInteractiveCmdsSupported;
}

const TInteractiveCommandList &TZorvComponent::InteractiveCmdsSupportedView() const
{
    if (!FInteractiveCmdsBuilt || FSupportedCmdRecipe || !FInteractiveCmdsSupported)
        return InteractiveCmdsSupported();
    return *FInteractiveCmdsSupported;
}

void TZorvComponent::SupportCmd(TSupportedCmd ACmd, const QVariant &AValue)
{
    TStep step;
    step.Cmd = quint8(ACmd);
    if (ACmd == TSupportedCmd::SetColor || ACmd == TSupportedCmd::SetTextColor)
        step.Color = AValue.toUInt();
    else if (ACmd == TSupportedCmd::SetText)
        step.Text = AValue.toString();
    if (FSupportedCmdRecipe && !FSupportedCmdRecipe->Spoiled) {
        FSupportedCmdRecipe->Steps.append(std::move(step));
        return;
    }
    ApplyStep(InteractiveCmdsSupported(), step);
}

void TZorvComponent::InitInteractiveCmdsSupported()
{
    SupportCmd(TSupportedCmd::Visibility);
    SupportCmd(TSupportedCmd::Move);
    SupportCmd(TSupportedCmd::Scale);
    SupportCmd(TSupportedCmd::Resize);
    SupportCmd(TSupportedCmd::Rotate);
    SupportCmd(TSupportedCmd::SetColor, GetColor());
}
