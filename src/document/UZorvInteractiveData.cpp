/*
 * Implements the tree that describes a component's interactions: entries with an area hold data,
 * and below it come events, behaviours, targets, commands and named parameters. Copying goes down
 * the tree level by level and makes new nodes, while removing a target also removes the behaviours
 * and events left empty above it. Edits of existing parameter values pass through
 * TInteractiveCommand::SetValue, which runs the change callbacks; building defaults goes through
 * SetOrAddParam, which does not. Component links are set separately after the tree is built or
 * copied, since copying leaves them out.
 */
#include "UZorvInteractiveData.h"

#include "UZorvInteractiveCommandFactory.h"
#include "UZorvInteractiveRevision.h"

#include <QHash>

#include <memory>
#include <vector>

#include <foundation/HalvikError.h>
#include <foundation/HalvikReader.h>

namespace {

const QString DelayParam = QStringLiteral("Delay");
const QString TerminateCmd = QStringLiteral("Terminate");

// Small defaults are stored with the type uchar, not int. The type matters, since SetValue and the
// template cache below both compare metatypes.
QVariant U8(int v) { return QVariant::fromValue(static_cast<uchar>(v)); }
QVariant Color(quint32 v) { return QVariant::fromValue(v); }

// Half-open test: left and top edges belong to the rectangle, right and bottom do not. With x from
// 0 to 10, x = 0 is inside and x = 10 is outside, so of two areas sharing an edge only one
// contains a point on it.
bool RectContains(const QRectF &r, const QPointF &p)
{
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

} // namespace

// ---- parameters -------------------------------------------------------------

void TInteractiveCommandParam::SetParamName(const QString &AName)
{
    FParamName = AName;
    TZvInteractiveRevision::Next();
}

void TInteractiveCommandParam::SetValue(const QVariant &AValue)
{
    FValue = AValue;
    // A newly set value takes the place of whatever Unreadable held; otherwise Assign would carry
    // the old content on beside the new value.
    Unreadable.reset();
    TZvInteractiveRevision::Next();
}

void TInteractiveCommandParam::Assign(const TInteractiveCommandParam &Source)
{
    FParamName = Source.FParamName;
    FValue = Source.FValue;
    Description = Source.Description;
    // Unlike SetValue, a copy takes Unreadable along, so the copied parameter keeps it together
    // with its value.
    Unreadable = Source.Unreadable;
    TZvInteractiveRevision::Next();
}

TInteractiveCommandParam *TInteractiveCmdParamList::Find(const QString &ParamName) const
{
    for (const auto &p : Raw())
        if (p->ParamName() == ParamName)
            return p.get();
    return nullptr;
}

// ---- commands ---------------------------------------------------------------

void TInteractiveCommand::Assign(const TInteractiveCommand &Source)
{
    // Without this check Params.Clear below would empty the source before its parameters were
    // read.
    if (&Source == this)
        return;
    // Only the stored description of the command is copied. Component links, callbacks and
    // recovery values stay as they are in this object.
    IsChecked = Source.IsChecked;
    CmdName = Source.CmdName;
    Descrition = Source.Descrition;
    Params.Clear();
    Params.Reserve(Source.Params.Count());
    for (const auto &p : Source.Params)
        Params.Add()->Assign(*p);
}

// Looked up on each call and not stored, so the title follows the current language; a name unknown
// to the registry gives an empty title.
QString TInteractiveCommand::GetTitle() const { return GetInteractiveCommandTitle(CmdName); }

QVariant TInteractiveCommand::GetValue(const QString &AParam) const
{
    if (TInteractiveCommandParam *p = Params.Find(AParam))
        return p->Value();
    // A command without a stored delay reads as a delay of 0. Other missing parameters give an
    // invalid QVariant, which callers can tell apart from a stored 0.
    if (AParam == DelayParam)
        return U8(0);
    return QVariant();
}

// Changes a parameter that already exists and does nothing for an unknown name; SetOrAddParam is
// the way to create one.
void TInteractiveCommand::SetValue(const QString &AParam, const QVariant &AValue)
{
    TInteractiveCommandParam *p = Params.Find(AParam);
    if (!p)
        return;
    const QVariant &now = p->Value();
    // Values of one type are compared directly, values of different types through
    // HalvikVariant::Equals. An equal value ends here: no callback runs, the revision does not
    // move on and the stored type stays as it was.
    if (now.metaType() == AValue.metaType() ? now == AValue : HalvikVariant::Equals(now, AValue))
        return;
    // The callbacks may change the tree; keep the parameter alive through them.
    const std::shared_ptr<TInteractiveCommandParam> keep = p->weak_from_this().lock();
    // Copied before the write, because now may refer to the parameter's own storage, and
    // OnValueChange needs the value from before.
    const QVariant oldValue = now;
    // This callback runs while the old value can still be read from the command; OnValueChange
    // below runs once the new one is stored.
    if (OnValueChangeBefore)
        OnValueChangeBefore(this);
    p->SetValue(AValue);
    if (OnValueChange)
        OnValueChange(AParam, AValue, oldValue);
}

// Creates the parameter if needed and writes it without comparing and without the command's
// callbacks, which suits filling in defaults.
void TInteractiveCommand::SetOrAddParam(const QString &AParam, QVariant AValue)
{
    // A float is widened to double before it is stored, so 1.5f is kept as the double 1.5 and no
    // parameter written here has the type float.
    if (AValue.metaType().id() == QMetaType::Float)
        AValue = QVariant(double(AValue.toFloat()));
    TInteractiveCommandParam *p = Params.Find(AParam);
    if (!p) {
        p = Params.Add();
        p->SetParamName(AParam);
    }
    p->SetValue(AValue);
}

// Each setting goes through SetValue, so parameters the command lacks are skipped, and callbacks
// run separately for each one that changes.
void TInteractiveCommand::SetAni(TAniInterpolationType AniType, qint32 Duration, bool AutoReverse, bool Loop)
{
    SetValue(QStringLiteral("AniInterpolation"), U8(AniType));
    // Passed as qint32, since a duration such as 300 does not fit the uchar used for the default
    // of 200; a changed value replaces the stored type too.
    SetValue(QStringLiteral("AniDuration"), QVariant::fromValue<qint32>(Duration));
    SetValue(QStringLiteral("AniAutoReverse"), AutoReverse);
    SetValue(QStringLiteral("AniLoop"), Loop);
}

void TInteractiveCommand::ValueFromCurrent(bool IsFromCurrent)
{
    SetValue(QStringLiteral("ValueFromCurrent"), IsFromCurrent);
}

QVariant TInteractiveCommand::GetRecoveryValue(const QString &Key) const
{
    // The first entry with the key wins; an invalid QVariant means that no recovery value was kept
    // under it.
    for (const TKeyValue &kv : RecoveryValueArray)
        if (kv.Key == Key)
            return kv.Value;
    return QVariant();
}

// ---- command lists ------------------------------------------------------------

TInteractiveCommand *TInteractiveCommandList::FindByName(const QString &ACmdName) const
{
    for (const auto &c : Raw())
        if (c->CmdName == ACmdName)
            return c.get();
    return nullptr;
}

// Finds or creates both the command and the parameter. The description is used only when the
// command is created here, so an existing command keeps its own.
void TInteractiveCommandList::AssignParam(const QString &ACmdName, const QString &AParamName, const QVariant &AValue,
                                          const QString &ACmdDescription)
{
    TInteractiveCommand *cmd = FindByName(ACmdName);
    if (!cmd) {
        cmd = Add();
        cmd->CmdName = ACmdName;
        cmd->Descrition = ACmdDescription;
    }
    // An empty parameter name stands for the command's own name: "Move" with "" writes a parameter
    // called "Move". SetCmdParamValue and GetCmdParamValue follow the same convention.
    cmd->SetOrAddParam(AParamName.isEmpty() ? ACmdName : AParamName, AValue);
}

// Writes to each command of that name, whereas GetCmdParamValue reads the first one only. Commands
// lacking the parameter are left unchanged.
void TInteractiveCommandList::SetCmdParamValue(const QString &ACmdName, const QString &AParamName,
                                               const QVariant &AValue)
{
    const QString &name = AParamName.isEmpty() ? ACmdName : AParamName;
    // A callback may edit the list: walk a snapshot.
    const TItems snapshot = Raw();
    for (const auto &c : snapshot)
        if (c->CmdName == ACmdName)
            c->SetValue(name, AValue);
}

QVariant TInteractiveCommandList::GetCmdParamValue(const QString &ACmdName, const QString &AParamName) const
{
    const TInteractiveCommand *cmd = FindByName(ACmdName);
    // With no such command even "Delay" gives an invalid QVariant; the default of 0 in GetValue
    // applies only to a command that exists.
    if (!cmd)
        return QVariant();
    return cmd->GetValue(AParamName.isEmpty() ? ACmdName : AParamName);
}

// Takes the first command of that name out of the list and hands it to the caller; later ones with
// the same name stay. Null means none was found.
std::shared_ptr<TInteractiveCommand> TInteractiveCommandList::TakeCmd(const QString &ACmdName)
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->CmdName == ACmdName)
            return Extract(i);
    return nullptr;
}

// The pointer taken out is dropped at once, so the command is destroyed here unless someone else
// still holds it.
bool TInteractiveCommandList::RemoveCmd(const QString &ACmdName) { return TakeCmd(ACmdName) != nullptr; }

// Fills in the parameters the Init methods have in common. The first call creates the command and
// the others find it again, so the parameters of a new command stand in the order of these calls.
// An Init method may overwrite one afterwards.
void TInteractiveCommandList::doCreateCommandInit(const QString &ACmdName)
{
    AssignParam(ACmdName, QStringLiteral("AniInterpolation"), U8(aiLinear));
    AssignParam(ACmdName, QStringLiteral("AniDuration"), U8(200));
    AssignParam(ACmdName, QStringLiteral("AniAutoReverse"), false);
    AssignParam(ACmdName, QStringLiteral("AniLoop"), false);
    AssignParam(ACmdName, QStringLiteral("AniInterpolationTypeOut"), false);
    AssignParam(ACmdName, DelayParam, U8(0));
}

namespace {

/** A command's defaults built once per thread (for the last value asked): every
 *  component's supported list starts with the same commands, and a copy costs
 *  no parameter searches. A list that already has the command gets the values
 *  assigned in place, as before. */
template <typename F>
void AddFromTemplate(TInteractiveCommandList &AList, const QString &AName, const QVariant &AKey, F ABuild)
{
    if (AList.FindByName(AName)) {
        ABuild(AList);
        return;
    }
    struct TTemplate
    {
        // The input value the template was built with; commands whose defaults depend on no input
        // use an invalid QVariant.
        QVariant Key;
        std::shared_ptr<TInteractiveCommandList> List;
    };
    // Each thread has its own templates, so no lock is needed. The reference t points into the
    // hash, so ABuild must not come back here with another name: an insertion could move the
    // entry.
    thread_local QHash<QString, TTemplate> templates;
    TTemplate &t = templates[AName];
    // One template is kept per command name. Asking for colour A, then B, then A again builds
    // three times, while repeating A builds once. The types are compared as well, because variants
    // of different numeric types can compare equal.
    if (!t.List || t.Key.metaType() != AKey.metaType() || t.Key != AKey) {
        auto list = std::make_shared<TInteractiveCommandList>();
        ABuild(*list);
        // Stored only after ABuild has finished, so an exception there leaves the previous list
        // and key paired.
        t.List = std::move(list);
        t.Key = AKey;
    }
    // ABuild writes to a single command name, so First is the whole template. Assign makes new
    // parameters, and later edits to this list's command do not reach the template.
    AList.Add()->Assign(*t.List->First());
}

} // namespace

void TInteractiveCommandList::InitVisibilityCmd()
{
    const QString n = QStringLiteral("Change Visibility");
    // No default depends on an argument, so the key is an invalid QVariant and each thread builds
    // this template once.
    AddFromTemplate(*this, n, QVariant(), [&](TInteractiveCommandList &L) {
        L.doCreateCommandInit(n);
        L.AssignParam(n, QStringLiteral("ValueFromCurrent"), true);
        L.AssignParam(n, QStringLiteral("ForceFromInitValue"), false);
        L.AssignParam(n, QStringLiteral("ForceSetVisible"), false);
        L.AssignParam(n, QStringLiteral("Value"), U8(vbToggle));
        L.AssignParam(n, QStringLiteral("TerminateLoopByClick"), true);
    });
}

void TInteractiveCommandList::InitMoveCmd()
{
    const QString n = QStringLiteral("Move");
    AddFromTemplate(*this, n, QVariant(), [&](TInteractiveCommandList &L) {
        L.doCreateCommandInit(n);
        // Both sets of numbers are stored whatever the mode: the By values start at 200 and 0, the
        // From and To values at 0.
        L.AssignParam(n, QStringLiteral("MoveMode"), U8(mmMoveBy));
        L.AssignParam(n, QStringLiteral("ValueFromCurrent"), true);
        L.AssignParam(n, QStringLiteral("FromX"), U8(0));
        L.AssignParam(n, QStringLiteral("FromY"), U8(0));
        L.AssignParam(n, QStringLiteral("ToX"), U8(0));
        L.AssignParam(n, QStringLiteral("ToY"), U8(0));
        L.AssignParam(n, QStringLiteral("ByX"), U8(200));
        L.AssignParam(n, QStringLiteral("ByY"), U8(0));
        L.AssignParam(n, QStringLiteral("TerminateLoopByClick"), true);
        L.AssignParam(n, QStringLiteral("MovePlaceVert"), U8(3));
        L.AssignParam(n, QStringLiteral("MovePlaceHori"), U8(1));
    });
}

void TInteractiveCommandList::InitResizeCmd()
{
    const QString n = QStringLiteral("Resize");
    AddFromTemplate(*this, n, QVariant(), [&](TInteractiveCommandList &L) {
        // The shared parameters come first and the command's own follow. On a list that already
        // has "Resize", these calls set the listed values back to their defaults and leave other
        // parameters alone.
        L.doCreateCommandInit(n);
        L.AssignParam(n, QStringLiteral("ValueFromCurrent"), true);
        L.AssignParam(n, QStringLiteral("ResizeDirection"), U8(rdTopLeft));
        L.AssignParam(n, QStringLiteral("ValueMode"), U8(0));
        L.AssignParam(n, QStringLiteral("ResizeType"), U8(0));
        L.AssignParam(n, QStringLiteral("FromWidth"), U8(0));
        L.AssignParam(n, QStringLiteral("FromHeight"), U8(0));
        L.AssignParam(n, QStringLiteral("ToWidth"), U8(0));
        L.AssignParam(n, QStringLiteral("ToHeight"), U8(0));
        L.AssignParam(n, QStringLiteral("ToX"), U8(0));
        L.AssignParam(n, QStringLiteral("ToY"), U8(0));
        L.AssignParam(n, QStringLiteral("TerminateLoopByClick"), true);
    });
}

void TInteractiveCommandList::InitRotateCmd()
{
    const QString n = QStringLiteral("Rotate");
    AddFromTemplate(*this, n, QVariant(), [&](TInteractiveCommandList &L) {
        L.doCreateCommandInit(n);
        L.AssignParam(n, QStringLiteral("ValueFromCurrent"), true);
        L.AssignParam(n, QStringLiteral("RotateDirection"), U8(rmClockwise));
        L.AssignParam(n, QStringLiteral("ValueMode"), U8(0));
        L.AssignParam(n, QStringLiteral("CenterMode"), U8(rdCenter));
        // The default turn runs from 0 to 90, both held as uchar. A larger angle such as 270 has
        // to come in a wider type through SetValue, which stores the variant as given.
        L.AssignParam(n, QStringLiteral("FromAngle"), U8(0));
        L.AssignParam(n, QStringLiteral("ToAngle"), U8(90));
        L.AssignParam(n, QStringLiteral("RotateCenterX"), U8(0));
        L.AssignParam(n, QStringLiteral("RotateCenterY"), U8(0));
        L.AssignParam(n, QStringLiteral("TerminateLoopByClick"), true);
    });
}

void TInteractiveCommandList::InitScaleCmd()
{
    const QString n = QStringLiteral("Scale");
    AddFromTemplate(*this, n, QVariant(), [&](TInteractiveCommandList &L) {
        L.doCreateCommandInit(n);
        L.AssignParam(n, QStringLiteral("ValueFromCurrent"), true);
        L.AssignParam(n, QStringLiteral("ScaleDirection"), U8(smCenter));
        L.AssignParam(n, QStringLiteral("ValueMode"), U8(0));
        // All four factors start at 1, the neutral scale. A fraction such as 1.5 set later through
        // SetValue replaces the uchar with the caller's own type.
        L.AssignParam(n, QStringLiteral("FromScaleX"), U8(1));
        L.AssignParam(n, QStringLiteral("FromScaleY"), U8(1));
        L.AssignParam(n, QStringLiteral("ToScaleX"), U8(1));
        L.AssignParam(n, QStringLiteral("ToScaleY"), U8(1));
        L.AssignParam(n, QStringLiteral("ToX"), U8(0));
        L.AssignParam(n, QStringLiteral("ToY"), U8(0));
        L.AssignParam(n, QStringLiteral("TerminateLoopByClick"), true);
    });
}

void TInteractiveCommandList::InitSetColorCmd(quint32 AColor)
{
    const QString n = QStringLiteral("Set Color");
    // The colour is the template's key, because both FromValue and ToValue are made from it;
    // without it a later call could copy the colour of an earlier one.
    AddFromTemplate(*this, n, QVariant(AColor), [&](TInteractiveCommandList &L) {
        L.doCreateCommandInit(n);
        L.AssignParam(n, QStringLiteral("FromValue"), Color(AColor));
        L.AssignParam(n, QStringLiteral("ToValue"), Color(AColor));
        // Must come after doCreateCommandInit, which has just set aiLinear; the same parameter is
        // overwritten, not added twice.
        L.AssignParam(n, QStringLiteral("AniInterpolation"), U8(aiNone));
    });
}

void TInteractiveCommandList::InitSetTextColorCmd(quint32 AColor)
{
    const QString n = QStringLiteral("Set Text Color");
    // Templates are stored by command name, so this one stays separate from that of "Set Color"
    // even when both use the same colour.
    AddFromTemplate(*this, n, QVariant(AColor), [&](TInteractiveCommandList &L) {
        L.doCreateCommandInit(n);
        L.AssignParam(n, QStringLiteral("FromValue"), Color(AColor));
        L.AssignParam(n, QStringLiteral("ToValue"), Color(AColor));
        L.AssignParam(n, QStringLiteral("AniInterpolation"), U8(aiNone));
    });
}

void TInteractiveCommandList::InitSetTextCmd(const QString &Text)
{
    const QString n = QStringLiteral("Set Text");
    // The text is the key, so each thread keeps the template for the last text asked and rebuilds
    // it when another text comes.
    AddFromTemplate(*this, n, QVariant(Text), [&](TInteractiveCommandList &L) {
        L.doCreateCommandInit(n);
        L.AssignParam(n, QStringLiteral("FromValue"), Text);
        L.AssignParam(n, QStringLiteral("ToValue"), Text);
        L.AssignParam(n, QStringLiteral("AniInterpolation"), U8(aiNone));
    });
}

// ---- targets ----------------------------------------------------------------

namespace {

/** A guarded pointer that already holds the object is left alone (taking one
 *  anew costs two atomic counts, and every start links the same components). */
void Link(QPointer<QObject> &AGuard, QObject *AValue)
{
    if (AGuard.data() != AValue)
        AGuard = AValue;
}

} // namespace

// Hands the link on to the commands present at this moment. AssignParam does not link a command it
// creates, so the links have to be set again after adding one. Null unlinks both the target and
// its commands.
void TInteractiveTarget::SetTargetCom(QObject *Value)
{
    Link(FTargetCom, Value);
    for (const auto &c : CommandItems)
        Link(c->TargetCom, Value);
}

void TInteractiveTarget::SetSourceCom(QObject *Value)
{
    Link(FSourceCom, Value);
    for (const auto &c : CommandItems)
        Link(c->SourceCom, Value);
}

void TInteractiveTarget::SetRootSourceCom(QObject *Value)
{
    Link(FRootSourceCom, Value);
    for (const auto &c : CommandItems)
        Link(c->RootSourceCom, Value);
}

void TInteractiveTarget::SetLinks(QObject *ATargetCom, QObject *ASourceCom, QObject *ARootSourceCom)
{
    SetTargetCom(ATargetCom);
    SetSourceCom(ASourceCom);
    SetRootSourceCom(ARootSourceCom);
}

void TInteractiveTarget::AssignTo(std::shared_ptr<TInteractiveTarget> &Dest) const
{
    // An object already in Dest is refilled in place, so other holders of it see the new content;
    // only an empty pointer gets a new target.
    if (!Dest)
        Dest = std::make_shared<TInteractiveTarget>();
    AssignTo(*Dest);
}

void TInteractiveTarget::AssignTo(TInteractiveTarget &Dest) const
{
    if (&Dest == this)
        return;
    // The commands in Dest are replaced by new ones. Component links are not copied: Dest keeps
    // its own, and its new commands need SetLinks before use.
    Dest.CommandItems.Clear();
    Dest.TargetID = TargetID;
    Dest.IsChecked = IsChecked;
    Dest.ExecMode = ExecMode;
    Dest.IsAutoRecovery = IsAutoRecovery;
    // Undo restores entries through this copy: a lost loop flag would be a silent edit.
    Dest.IsLoop = IsLoop;
    Dest.CommandItems.Reserve(CommandItems.Count());
    for (const auto &c : CommandItems)
        Dest.CommandItems.Add()->Assign(*c);
}

void TInteractiveTarget::AssignParam(const QString &ACmdName, const QString &AParamName, const QVariant &AValue,
                                     const QString &ACmdDescription)
{
    CommandItems.AssignParam(ACmdName, AParamName, AValue, ACmdDescription);
}

// ---- behaviours ---------------------------------------------------------------

void TInteractiveBehaviour::AssignTo(std::shared_ptr<TInteractiveBehaviour> &Dest) const
{
    if (!Dest)
        Dest = std::make_shared<TInteractiveBehaviour>();
    AssignTo(*Dest);
}

void TInteractiveBehaviour::AssignTo(TInteractiveBehaviour &Dest) const
{
    if (&Dest == this)
        return;
    Dest.TargetItems.Clear();
    Dest.Title = Title;
    Dest.IsChecked = IsChecked;
    Dest.IsWait = IsWait;
    Dest.ExecMode = ExecMode;
    Dest.IsLoop = IsLoop;
    Dest.TargetItems.Reserve(TargetItems.Count());
    for (const auto &t : TargetItems) {
        // Starts empty on every pass so that AssignTo makes a new target; the copied behaviour
        // then shares no target with the source.
        std::shared_ptr<TInteractiveTarget> copy;
        t->AssignTo(copy);
        Dest.TargetItems.Add(std::move(copy));
    }
}

void TInteractiveBehaviour::RemoveTargetByID(const QString &TargetID)
{
    // Runs backwards because Delete moves later items down. With matches at 1 and 2, a forward
    // loop would delete 1 and then step over the other match, now at 1.
    for (int i = TargetItems.Count() - 1; i >= 0; --i)
        if (TargetItems[i]->TargetID == TargetID)
            TargetItems.Delete(i);
}

bool TInteractiveBehaviour::ReplaceTarget(const QString &AOldTargetID, const QString &ANewTargetID)
{
    // Renames every matching target in this behaviour. Component links already set are not touched
    // and must be set again for the new ID.
    for (const auto &t : TargetItems)
        if (t->TargetID == AOldTargetID)
            t->TargetID = ANewTargetID;
    return true;
}

// ---- events -----------------------------------------------------------------

TInteractiveEvent::TInteractiveEvent() { BehaviourItems.Add(); }

void TInteractiveEvent::AssignTo(std::shared_ptr<TInteractiveEvent> &Dest) const
{
    if (!Dest)
        Dest = std::make_shared<TInteractiveEvent>();
    AssignTo(*Dest);
}

void TInteractiveEvent::AssignTo(TInteractiveEvent &Dest) const
{
    if (&Dest == this)
        return;
    // A new event already holds one behaviour from its constructor. Without this Clear, copying an
    // event with two behaviours would give three.
    Dest.BehaviourItems.Clear();
    Dest.EventType = EventType;
    Dest.IsChecked = IsChecked;
    Dest.BehaviourItems.Reserve(BehaviourItems.Count());
    for (const auto &b : BehaviourItems) {
        std::shared_ptr<TInteractiveBehaviour> copy;
        b->AssignTo(copy);
        Dest.BehaviourItems.Add(std::move(copy));
    }
}

void TInteractiveEvent::RemoveTargetByID(const QString &TargetID)
{
    for (int i = BehaviourItems.Count() - 1; i >= 0; --i) {
        TInteractiveBehaviour *b = BehaviourItems[i];
        b->RemoveTargetByID(TargetID);
        // The test also catches a behaviour that had no targets before the call, so such a
        // behaviour goes even when the ID matches nothing.
        if (b->TargetItems.IsEmpty())
            BehaviourItems.Delete(i);
    }
}

// Stops at the first event of that type, while FindTarget and ExistTargetCmdName look through all
// events of the type.
TInteractiveEvent *TInteractiveEventList::Find(const QString &AEventType) const
{
    for (const auto &e : Raw())
        if (e->EventType == AEventType)
            return e.get();
    return nullptr;
}

TInteractiveTarget *TInteractiveEventList::FindTarget(const QString &AEventType, const QString &ATargetID) const
{
    TInteractiveTarget *found = nullptr;
    for (const auto &e : Raw()) {
        if (e->EventType != AEventType)
            continue;
        for (const auto &b : e->BehaviourItems)
            for (const auto &t : b->TargetItems)
                if (t->TargetID == ATargetID) {
                    found = t.get();
                    // Leaves only the loop over this behaviour's targets; the search goes on with
                    // later behaviours and events. If behaviours 0 and 2 both hold the ID, the
                    // result is the target in behaviour 2.
                    break;
                }
    }
    return found;
}

bool TInteractiveEventList::ExistTargetCmdName(const QString &AEventType, const QString &ACmdName) const
{
    for (const auto &e : Raw()) {
        if (e->EventType != AEventType)
            continue;
        for (const auto &b : e->BehaviourItems)
            for (const auto &t : b->TargetItems)
                if (t->CommandItems.FindByName(ACmdName))
                    return true;
    }
    return false;
}

// ---- data -------------------------------------------------------------------

void TInteractiveData::AssignTo(std::shared_ptr<TInteractiveData> &Dest) const
{
    if (!Dest)
        Dest = std::make_shared<TInteractiveData>();
    AssignTo(*Dest);
}

void TInteractiveData::AssignTo(TInteractiveData &Dest) const
{
    if (&Dest == this)
        return;
    // The old events of Dest are dropped first, so raw pointers into its tree must not be used
    // after the copy.
    Dest.EventItems.Clear();
    Dest.Title = Title;
    Dest.EventItems.Reserve(EventItems.Count());
    for (const auto &e : EventItems) {
        std::shared_ptr<TInteractiveEvent> copy;
        e->AssignTo(copy);
        Dest.EventItems.Add(std::move(copy));
    }
}

// ---- entries ----------------------------------------------------------------

TInteractiveEntry::TInteractiveEntry() = default;

TInteractiveEntry::TInteractiveEntry(TZorvLinkArea::TNoID)
    : FArea(TZorvLinkArea::TNoID{})
{
}

TInteractiveEntry::~TInteractiveEntry() = default;

void TInteractiveEntry::ResetForRead()
{
    Title.clear();
    FArea = TZorvLinkArea(TZorvLinkArea::TNoID{});
    // A count of 1 means that only this entry holds the data, so it can be emptied and reused.
    // With other holders the entry lets go of it instead, and their content stays intact.
    if (FData.use_count() == 1) {
        FData->EventItems.Clear();
        FData->Title.clear();
    } else {
        FData.reset(); // made again when asked for
    }
}

// An entry counts only when it has at least one event and a non-zero area; GetEntryByMousePoint
// and HasAvailableEntry pass over the rest.
bool TInteractiveEntry::IsValidEntry() const
{
    return FData && !FData->EventItems.IsEmpty() && !IsZeroRect(FArea.Coords);
}

bool TInteractiveEntry::ContainsPoint(const QPointF &P) const { return RectContains(FArea.Coords, P); }

TInteractiveRecord TInteractiveEntry::CreateNewTarget(const QString &AEventType, const QString &ATargetID,
                                                      bool IsSetChecked)
{
    // Checked before anything is created, so a refused call adds no event or behaviour.
    if (ATargetID.isEmpty())
        RaiseError(QStringLiteral("TargetID can not be a null string."));
    TInteractiveData *data = EnsureData();
    TInteractiveEvent *event = data->EventItems.Find(AEventType);
    if (!event) {
        event = data->EventItems.Add();
        event->EventType = AEventType;
    }
    // An event found in the tree may have no behaviours, and First below needs one.
    if (event->BehaviourItems.IsEmpty())
        event->BehaviourItems.Add();
    TInteractiveBehaviour *behaviour = event->BehaviourItems.First();
    // The flag only switches on: false leaves existing check marks on the event and behaviour as
    // they are.
    if (IsSetChecked) {
        event->IsChecked = true;
        behaviour->IsChecked = true;
    }
    // The search covers all behaviours of the event type, so an existing target may sit in a later
    // behaviour than the first one, which the record returns. Such a target also keeps its own
    // IsChecked.
    TInteractiveTarget *target = data->FindTarget(AEventType, ATargetID);
    if (!target) {
        target = behaviour->TargetItems.Add();
        target->TargetID = ATargetID;
        target->IsChecked = IsSetChecked;
    }
    TInteractiveRecord rec;
    rec.Event = event;
    rec.Behaviour = behaviour;
    rec.Target = target;
    return rec;
}

TInteractiveTarget *TInteractiveEntry::FindTarget(const QString &AEventType, const QString &ATargetID) const
{
    // Searching does not create data; an entry without any gives null.
    return FData ? FData->FindTarget(AEventType, ATargetID) : nullptr;
}

bool TInteractiveEntry::ExistTargetCmdName(const QString &AEventType, const QString &ACmdName) const
{
    return FData && FData->ExistTargetCmdName(AEventType, ACmdName);
}

void TInteractiveEntry::RemoveTargetByID(const QString &TargetID)
{
    if (!FData)
        return;
    TInteractiveEventList &events = FData->EventItems;
    // Completes the clean-up upwards: once its behaviours are gone the event goes too, and the
    // backward order keeps the remaining indexes valid.
    for (int i = events.Count() - 1; i >= 0; --i) {
        TInteractiveEvent *e = events[i];
        e->RemoveTargetByID(TargetID);
        if (e->BehaviourItems.IsEmpty())
            events.Delete(i);
    }
}

// False means that the target or the command was not found. The target stays in the tree even when
// its last command is removed.
bool TInteractiveEntry::RemoveInteractiveCmd(const QString &AEventType, const QString &ATargetComID,
                                             const QString &ACmdName)
{
    TInteractiveTarget *t = FindTarget(AEventType, ATargetComID);
    return t && t->CommandItems.RemoveCmd(ACmdName);
}

void TInteractiveEntry::EditInteractiveCmdParam(const QString &AEventType, const QString &ATargetComID,
                                                const QString &ACmdName, const QString &AParamName,
                                                const QVariant &AValue)
{
    TInteractiveTarget *t = FindTarget(AEventType, ATargetComID);
    if (!t)
        return;
    // The change callbacks run through SetValue, and a missing parameter is not created. An empty
    // parameter name is not replaced by the command name here, unlike in the list's
    // SetCmdParamValue.
    if (TInteractiveCommand *c = t->CommandItems.FindByName(ACmdName))
        c->SetValue(AParamName, AValue);
}

void TInteractiveEntry::Clear()
{
    // Keeps the area, the titles and the data object itself. Where the data is shared, its other
    // holders see the events disappear too, which ResetForRead avoids.
    if (FData)
        FData->EventItems.Clear();
}

TInteractiveEntries::TInteractiveEntries() = default;

// The list owns its entries through raw pointers, so they have to be deleted here.
TInteractiveEntries::~TInteractiveEntries() { Clear(); }

TInteractiveEntry *TInteractiveEntries::Add()
{
    FItems.append(new TInteractiveEntry);
    return FItems.last();
}

TInteractiveEntry *TInteractiveEntries::Add(TZorvLinkArea::TNoID)
{
    FItems.append(new TInteractiveEntry(TZorvLinkArea::TNoID{}));
    return FItems.last();
}

// The index must be valid. The entry leaves the list before it is destroyed, so the list never
// holds a dangling pointer.
void TInteractiveEntries::Delete(int index) { delete FItems.takeAt(index); }

void TInteractiveEntries::Clear()
{
    // The list is emptied before the entries are deleted, so code reached from their destructors
    // finds no half-deleted items in it.
    const QList<TInteractiveEntry *> items = std::exchange(FItems, {});
    qDeleteAll(items);
}

int TInteractiveEntries::GetIndexByItem(const TInteractiveEntry *AEntry) const
{
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems[i] == AEntry)
            return i;
    return -1;
}

// Where valid areas overlap, the entry earlier in the list wins; null means that no valid entry
// lies under the point.
TInteractiveEntry *TInteractiveEntries::GetEntryByMousePoint(const QPointF &MousePos) const
{
    for (TInteractiveEntry *e : FItems)
        if (e->IsValidEntry() && e->ContainsPoint(MousePos))
            return e;
    return nullptr;
}

bool TInteractiveEntries::HasAvailableEntry() const
{
    for (const TInteractiveEntry *e : FItems)
        if (e->IsValidEntry())
            return true;
    return false;
}

bool TInteractiveEntries::HasTerminateCmd(const QObject *ATargetCom) const
{
    for (const TInteractiveEntry *entry : FItems)
        for (const auto &e : entry->Data()->EventItems)
            for (const auto &b : e->BehaviourItems)
                for (const auto &t : b->TargetItems)
                    if (t->TargetCom() == ATargetCom && t->CommandItems.FindByName(TerminateCmd))
                        return true;
    return false;
}

// Asks each entry without checking its area, so a target counts even in an entry that IsValidEntry
// rejects for a zero rectangle.
bool TInteractiveEntries::FindTargetID(const QString &AEventType, const QString &ATargetID) const
{
    for (const TInteractiveEntry *entry : FItems)
        if (entry->FindTarget(AEventType, ATargetID))
            return true;
    return false;
}
