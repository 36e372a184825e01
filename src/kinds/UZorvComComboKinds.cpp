/*
 * Builds a combo box from three child parts, an input, a button and a list, and drives it closed
 * on the page, entered for editing its options, and run in the preview. The parts are found and
 * linked once the component is created, and from then on the box passes its colours, borders, text
 * settings and sizes down to them. In editing, the list unfolds inside the box, which grows by the
 * list's height; in the preview, the list is hung on the page root and put back under the box when
 * it closes. FBaseHeight keeps the closed height through all of this, and the changes of the
 * list's selection come back through OnListChange. What the preview changes in the list is
 * recorded on entry and restored on leaving.
 */
#include "UZorvComComboKinds.h"

#include "UZorvComInputKinds.h"
#include "UZorvComListKinds.h"
#include "UZorvComPanelKinds.h"
#include "UZorvComTextKinds.h"
#include "UZorvKindParts.h"
#include "UZorvKindRegistry.h"
#include "UZorvKindSupport.h"

#include <components/UZorvComInput.h>
#include <components/UZorvKeptXml.h>
#include <controls/URootUI.h>
#include <document/UZorvComModels.h>
#include <editor/UUndo.h>
#include <editor/UUndoCommands.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace {

// Serves both as the name the class is registered under and as the name handed to the XML value
// readers.
const char *const kCombo = "CompositeComboBox";
// Layout takes this width off the right of the box and makes the input one unit wider than the
// rest, so that the two borders overlap.
constexpr float kButtonWidth = 24;
/** Above every component of the page while the list hangs over it. */
constexpr qreal kOpenListZ = 1e6;

/** The line separator the text uses ("\r\n" as stored pages have it, else "\n"). */
QString LineBreakOf(const QString &AText)
{
    // One "\r\n" anywhere decides for the whole text, so a lone "\n" in such a text is no line
    // break for WithLine.
    return AText.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
}

/** The text with line AIndex replaced (other lines and their separators as they were). */
QString WithLine(const QString &AText, int AIndex, const QString &ALine)
{
    const QString br = LineBreakOf(AText);
    QStringList lines = AText.split(br);
    // An index outside the text leaves it unchanged, and no line is added.
    if (AIndex < 0 || AIndex >= lines.size())
        return AText;
    lines[AIndex] = ALine;
    return lines.join(br);
}

} // namespace

/**
 * While the box is edited, a press on its unfolded list chooses the row under it and then goes
 * on to the editor as any press does (the list is chosen, the frame follows). The canvas hands a
 * press to the component under it, or to the selection frame over a chosen one, so the box sees
 * those presses as one of the dispatcher's front overlays.
 */
class TCompositeComboBox::TListPress : public IZorvMouseTarget
{
public:
    TListPress(TCompositeComboBox *ABox, TZorvInputDispatcher *ADispatcher) : FBox(ABox), FDispatcher(ADispatcher)
    {
        // The dispatcher keeps a plain pointer to this object, so the destructor has to take it
        // out again.
        FDispatcher->FrontOverlays.append(this);
    }
    ~TListPress() override
    {
        // The dispatcher may be destroyed before the box; the guarded pointer is null then and
        // there is no list left to leave.
        if (FDispatcher)
            FDispatcher->FrontOverlays.removeAll(this);
    }
    TListPress(const TListPress &) = delete;
    TListPress &operator=(const TListPress &) = delete;

    bool TargetHitTest(const QPointF &AScenePos) const override
    {
        // While a press is being passed on, the watcher reports no hit. Otherwise the dispatcher
        // would hand the same press back to it and the passing would not end.
        return !FPassing && FBox->ListRowAt(AScenePos) >= 0;
    }
    void TargetMouseDown(TMouseButton AButton, TShiftState AShift, const QPointF &AScenePos) override
    {
        // Kept on the stack because the press passed on below may destroy this watcher together
        // with its members.
        const QPointer<TCompositeComboBox> box(FBox);
        const QPointer<TZorvInputDispatcher> dispatcher(FDispatcher.data());
        // The right button opens the context menu: it chooses no option.
        if (AButton == mbLeft)
            FBox->ChooseRowAt(AScenePos);
        if (!box || !dispatcher)
            return;
        // The editor takes the press as if the box were not watching.
        FPassing = true;
        dispatcher->Press(AScenePos, AButton, AShift);
        // The press may have ended the editing, and this watcher with it.
        if (box && box->FListPress.get() == this)
            FPassing = false;
    }
    // Moves and releases need nothing here, since the choice is complete with the press.
    void TargetMouseMove(TShiftState, const QPointF &) override {}
    void TargetMouseUp(TMouseButton, TShiftState, const QPointF &) override {}

private:
    // A plain pointer is enough: the box owns this watcher through FListPress and resets it in its
    // destructor.
    TCompositeComboBox *FBox;
    QPointer<TZorvInputDispatcher> FDispatcher;
    bool FPassing = false;
};

// ---------------------------------------------------------------------------
// construction and parts

TCompositeComboBox::TCompositeComboBox(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                       const QString &AComTypeID, TZorvComContext AContext)
    : TBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    // Type and alias of each part in turn; FindChildren asks for the parts by the same pairs.
    SetChildComMap({QStringLiteral("TextInput"), QStringLiteral("input"), QStringLiteral("Button"),
                    QStringLiteral("button"), QStringLiteral("List"), QStringLiteral("dropDown")});
    // The closed height is kept apart from Height(), because the latter includes the list while
    // the options are edited.
    FBaseHeight = GetDefaultInputHeight();
    FTextSize = int(GetDefaultTextSize());
    FTextColor = 0xFF000000;
    FTextFontFamily = ComModelManager().FontFamily();
    SetBackgroundVisible(false);
    SetSizeModes(TComSizeModes{SmHori, SmVert});
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
    SetChildrenCoordinateMode(cmRelative);
    SetSize(QSizeF(200, FBaseHeight));
    // The callback holds a bare pointer to the box, so the destructor removes it under the same
    // key.
    AddGroupEditChangedNotify(this, [this] { EditingChanged(); });
}

TCompositeComboBox::~TCompositeComboBox()
{
    // Whatever can call back into the box goes first: the edit notification, the press watcher,
    // the two hooks and the editor's signals. The list is dealt with last.
    RemoveGroupEditChangedNotify(this);
    FListPress.reset();
    UnHookRoot();
    UnHookWheel();
    if (FEdit) {
        // Its focus leaves as it goes: that must not end a typing the box no longer has.
        QObject::disconnect(FEdit.data(), nullptr, this, nullptr);
        delete FEdit.data();
    }
    // An open list hangs on the page root as a picture item: back under the box, so that it goes with it.
    if (FDropDown && FDropDown->parentItem() != this && FDropDown->ParentGroup() == this)
        FDropDown->setParentItem(this);
}

TZorvComponent *TCompositeComboBox::CreateNewCom(const QString &TypeID, QPointF Pos, bool IsAddUndo,
                                                 const QString &AAlias)
{
    // Finished, the box takes nothing more: its three parts are all it holds.
    if (!FCanCreate)
        return nullptr;
    // Reached until LinkChildren has found all three parts and cleared FCanCreate, which is what
    // lets the parts themselves be created.
    return TBase::CreateNewCom(TypeID, Pos, IsAddUndo, AAlias);
}

void TCompositeComboBox::doAfterNewComCreated()
{
    // The parts must be found before they are linked, as every later step works through the three
    // pointers. A box created while already in the preview takes its preview state here, because
    // its list was not known earlier.
    TBase::doAfterNewComCreated();
    FindChildren();
    LinkChildren();
    ApplyTextSettings();
    SetEditMode(emCreateDeleteChildDeny);
    if (IsPreview())
        EnterPreviewState();
}

void TCompositeComboBox::FindChildren()
{
    // All three are cleared before the first lookup, so none still points to an earlier part while
    // the lookups run.
    FInput = nullptr;
    FBtn = nullptr;
    FDropDown = nullptr;
    TZorvTextInput *input = zvkinds::PartAs<TZorvTextInput>(this, "input", "TextInput");
    TZorvButton *button = zvkinds::PartAs<TZorvButton>(this, "button", "Button");
    TZorvList *list = zvkinds::PartAs<TZorvList>(this, "dropDown", "List");
    FInput = input;
    FBtn = button;
    FDropDown = list;
}

void TCompositeComboBox::LinkChildren()
{
    // The input and the button are made passive: they take no mouse, cannot be moved or sized by
    // themselves and follow the box's borders. The press therefore reaches the box, which decides
    // between typing and opening the list.
    if (FInput) {
        TZorvTextInput *in = FInput;
        in->SetSizeModes(TComSizeModes{});
        in->SetCanMove(false);
        in->SetColor(GetColor());
        in->SetBorderColor(BorderColor());
        in->SetBorderVisible(BorderVisible());
        in->SetHitTest(false);
        in->SetTextFontStyles(FFontStyles);
        in->SetIsIgnorenalHitTestCheckInPreview(true);
        in->SetCanEdited(false);
        if (in->IsPreview() != IsPreview())
            in->SetIsPreview(IsPreview());
        in->SetIsSupportSetAsTarget(false);
        // The box is typed into through the combo box's own editor, never the input's.
        in->SetCanInput(false);
    }
    if (FBtn) {
        TZorvButton *b = FBtn;
        b->SetSizeModes(TComSizeModes{});
        b->SetCanMove(false);
        b->SetMultilineText(QString());
        b->SetHitTest(false);
        b->SetCanEdited(false);
        b->SetBorderColor(BorderColor());
        b->SetBorderVisible(BorderVisible());
        b->SetIsIgnorenalHitTestCheckInPreview(true);
        if (b->IsPreview() != IsPreview())
            b->SetIsPreview(IsPreview());
        b->SetIsSupportSetAsTarget(false);
        TRange r;
        // The range is copied from the button and only its value is changed, giving square corners
        // that meet the input.
        r.CopyFrom(b->Radius());
        r.SetValue(0);
        b->SetRadius(&r);
        // Made once, as a child of the button, so it moves with it. Outside preview and editing,
        // Layout gives it its final size and place.
        if (!FArrow) {
            FArrow = TBaseShape::CreateDownArrow(b);
            FArrow->SetColor(0xFF666666);
            FArrow->SetBorderVisible(false);
            FArrow->SetSize(QSizeF(7, 6));
            FArrow->setPos(std::trunc(b->Width() / 2 - 3.5), std::trunc(b->Height() / 2 - 3));
            FArrow->setVisible(b->IsShow());
        }
    }
    if (FDropDown) {
        TZorvList *l = FDropDown;
        l->SetHitTest(false);
        l->SetBorderVisible(BorderVisible());
        l->SetBorderColor(BorderColor());
        l->SetTextFontStyles(FFontStyles);
        // The closed box hides its list; EditingChanged and ShowDropDown are what bring it into
        // view.
        l->setVisible(false);
        l->SetSizeModes(TComSizeModes{});
        l->SetCanMove(false);
        l->SetInterlaceColor(0xFFFFFFFF);
        l->SetIsIgnorenalHitTestCheckInPreview(true);
        // Selection changes come back to the box here, whether a row was pressed or code set the
        // index, and OnListChange tells the situations apart.
        l->OnChange = [this](TZorvList *) { OnListChange(); };
        if (l->IsPreview() != IsPreview())
            l->SetIsPreview(IsPreview());
        l->SetIsInComboBoxChild(true);
        l->SetIsSupportSetAsTarget(false);
        // The rows are the options the designer links and gives interactions.
        l->SetIsSupportSetAsSource(true);
        l->SetCanEdited(true);
        // A chosen row runs its click from the box, a moment after the choice; the list's own
        // release would run it a second time.
        l->IsStopTriggerInteractionByMouseUp = true;
    }
    // The closed box shows the chosen option. With no selection, or an index beyond the lines, the
    // input is left empty.
    if (FInput && FDropDown) {
        const QStringList &lines = FDropDown->Items();
        const int sel = FDropDown->SelectedIndex();
        FInput->SetText(sel >= 0 && sel < lines.size() ? lines[sel] : QString());
    }
    // Creation is closed only when all three parts exist, so a box that still lacks one can take
    // it.
    if (FInput && FBtn && FDropDown)
        FCanCreate = false;
    Layout();
}

void TCompositeComboBox::ApplyTextSettings()
{
    // Pushes the box's own text fields down to whichever parts exist. The default text size is
    // switched off before the size is set, so that the box's size is the one used.
    if (FInput) {
        FInput->SetTextFontFamily(FTextFontFamily);
        FInput->SetTextColor(FTextColor);
        FInput->SetUseDefaultTextSize(false);
        FInput->SetTextSize(FTextSize);
        FInput->SetTextFontStyles(FFontStyles);
    }
    if (FDropDown) {
        FDropDown->SetTextFontFamily(FTextFontFamily);
        FDropDown->SetUseDefaultTextSize(false);
        FDropDown->SetTextSize(FTextSize);
        FDropDown->SetTextFontStyles(FFontStyles);
        // The rows stay opaque black; FTextColor goes to the input and to the preview's editor.
        FDropDown->SetTextColor(0xFF000000);
    }
    Repaint();
}

// ---------------------------------------------------------------------------
// layout

float TCompositeComboBox::ListHeightOfLines() const
{
    if (!FDropDown)
        return 0;
    // Five options with a row height of 24 give 120; an empty list gives 0.
    return float(FDropDown->Items().size()) * FDropDown->ItemHeightValue();
}

void TCompositeComboBox::DoResized()
{
    TBase::DoResized();
    Layout();
}

void TCompositeComboBox::Layout()
{
    // A resize that reaches DoResized while the parts are being placed would start a second pass
    // inside the first; the flag drops it.
    if (FLayingOut)
        return;
    FLayingOut = true;
    // Clears the flag on every way out, including the early return for a box without a list. A
    // flag left set would stop all later layouts.
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{FLayingOut};

    // Only the closed box on the page defines the base height. While editing, Height() includes
    // the list, and taking it over here would make the closed box grow each time.
    if (!IsPreview() && !IsEditing()) {
        FBaseHeight = Height();
        if (FInput) {
            FInput->SetMinSize(QSizeF(0, 0));
            // With a box 200 wide the input gets 177, and the button stands at 176 and ends at
            // 200, sharing one unit with the input.
            FInput->SetSize(QSizeF(Width() - kButtonWidth + 1, FBaseHeight));
            FInput->SetPoisition(0, 0);
        }
        if (FBtn) {
            FBtn->SetMinSize(QSizeF(0, 0));
            FBtn->SetSize(QSizeF(kButtonWidth, FBaseHeight));
            FBtn->SetPoisition(FInput ? FInput->Width() - 1 : Width() - kButtonWidth, 0);
            if (FArrow) {
                FArrow->SetSize(QSizeF(8, 6));
                // Centred and cut to whole units: a button of 24 by 25 puts the 8 by 6 arrow at 8
                // across and at 9 down (9.5 cut).
                FArrow->setPos(std::trunc(FBtn->Width() / 2 - 4), std::trunc(FBtn->Height() / 2 - 3));
            }
        }
    }
    if (!FDropDown)
        return;
    // The list follows the box's width in every state, also while it hangs on the page root.
    FDropDown->SetMinSize(QSizeF(0, 0));
    FDropDown->SetWidth(Width());
    // A list hanging on the page root was placed by ShowDropDown in the root's coordinates, so its
    // position is left alone here.
    if (FDropDown->parentItem() == this) {
        float y = FInput ? FInput->Height() : FBaseHeight;
        // Unfolded upwards, the list takes the top of the box, and the input and button move below
        // it by the list's height.
        if (IsEditing() && FPopupDirection == pdUp) {
            y = 0;
            if (FInput)
                FInput->SetY(FDropDown->Height());
            if (FBtn)
                FBtn->SetY(FDropDown->Height());
        }
        FDropDown->SetPoisition(0, y);
        // Each option row is as high as the closed box, as the page stores that height (the row height
        // is no size the page scales).
        const float rowHeight = float(ScaledToXml(FBaseHeight, CurrentPageScale().y()));
        // Set only when it differs, so a layout that changes nothing leaves the list's row height
        // untouched.
        if (!IsEditing() && !IsPreview() && FDropDown->ItemHeightValue() != rowHeight) {
            TRange r;
            r.CopyFrom(FDropDown->ItemHeight());
            r.SetValue(rowHeight);
            FDropDown->SetItemHeight(&r);
        }
    }
}

// ---------------------------------------------------------------------------
// group editing

void TCompositeComboBox::EditingChanged()
{
    // Clipping is the group's own: entering switches it off up the chain, leaving puts it back.
    const bool editing = IsEditing();
    // A locked list still unfolds but takes no mouse. ListRowAt and the deferred selection below
    // both check the hit test, so they leave such a list alone too.
    if (FDropDown) {
        FDropDown->setVisible(editing);
        FDropDown->SetHitTest(editing && !FDropDown->Locked());
        FDropDown->SetIsChangePropPanel(editing);
    }
    for (TZorvComponent *part : {static_cast<TZorvComponent *>(FInput.data()), static_cast<TZorvComponent *>(FBtn.data())}) {
        if (!part)
            continue;
        // Locked while the options are edited: the editor gives the entered group's unlocked children
        // the mouse, and only the list is edited here.
        part->SetLocked(editing);
        part->SetHitTest(false);
        // While the options are edited the parts are shown even if the box is set to hidden, so
        // there is something to work on.
        part->setVisible(editing || IsShow());
    }
    if (FArrow)
        FArrow->setVisible(editing || IsShow());
    WatchListPresses(editing);
    // The order matters. PlaceForEditing measures where the input stands and picks the direction,
    // UpdateEditingHeight resizes the box, and Layout then moves the parts by that direction. With
    // Layout first, leaving an upward list would move the input before its place had been read,
    // and the box would not return to where it was.
    PlaceForEditing();
    UpdateEditingHeight();
    Layout();
    if (editing && FDropDown && FDropDown->HitTest()) {
        // Runs after the change of editing has finished. By then the box may be gone or left
        // again, so the guarded pointer and the state are checked once more.
        QPointer<TCompositeComboBox> self(this);
        Defer(1, [self] {
            // The property panel shows the options: the list is chosen inside the box.
            if (self && self->IsEditing() && self->FDropDown)
                self->SelOneItem(self->FDropDown);
        });
    }
}

void TCompositeComboBox::WatchListPresses(bool AWatch)
{
    // Without a scene or a dispatcher the watch ends, just as if AWatch were false. A watch
    // already running is kept, so repeated calls do not register twice.
    TZorvInputDispatcher *d = AWatch && scene() ? TZorvInputDispatcher::Find(scene()) : nullptr;
    if (!d)
        FListPress.reset();
    else if (!FListPress)
        FListPress = std::make_unique<TListPress>(this, d);
}

int TCompositeComboBox::ListRowAt(const QPointF &AScenePos) const
{
    // Rows can be hit only while the box is edited and its list is visible and unlocked; every
    // other case gives -1.
    if (!FDropDown || !IsEditing() || IsPreview() || !FDropDown->isVisible() || !FDropDown->HitTest())
        return -1;
    const QPointF p = FDropDown->mapFromScene(AScenePos);
    const int lines = int(FDropDown->Items().size());
    const float rowHeight = FDropDown->ItemHeightValue();
    if (lines == 0 || rowHeight <= 0 || !FDropDown->LocalRect().contains(p))
        return -1;
    // With rows of 24 and three lines, y = 50 gives row 2. The lower edge, y = 72, still counts as
    // inside the rectangle and would give 3, so it is cut to the last row.
    return std::min(TruncToInt(p.y() / rowHeight), lines - 1);
}

void TCompositeComboBox::ChooseRowAt(const QPointF &AScenePos)
{
    const int row = ListRowAt(AScenePos);
    // A press on the row already chosen changes nothing, so it adds no undo step.
    if (row < 0 || row == FDropDown->SelectedIndex() || !FInput)
        return;
    auto *worker = dynamic_cast<TZorvPageWorker *>(GetPageWorker());
    // Asked before anything is changed, so a refusal leaves both the list and the input as they
    // were. Without a page worker the row is still chosen, but nothing is recorded.
    if (worker && !worker->CheckCanEdit("choose an option"))
        return;
    // Both old values are read before the index is set, because OnListChange replaces the input's
    // text during that call.
    const int oldRow = FDropDown->SelectedIndex();
    const QString oldText = FInput->Text();
    FDropDown->SetSelectedIndex(row); // the box shows the row's line (OnListChange)
    if (!worker || !worker->UndoManager())
        return;
    // One step: the option chosen and the line the box shows with it.
    auto props = std::make_unique<TPropertyCmd>();
    props->AddPropValue(FDropDown, QStringLiteral("SelectedIndex"), oldRow, row, false, true);
    props->AddPropValue(FInput, QStringLiteral("Text"), oldText, FInput->Text(), false, true);
    worker->UndoManager()->AddCommand(std::move(props));
}

void TCompositeComboBox::PlaceForEditing()
{
    TZorvGroupBase *parent = ParentGroup();
    TZorvRootGroup *root = RootGroup();
    // Without an input, a parent or a page root there is nothing to measure against, and the box
    // stays where it is.
    if (!FInput || !parent || !root)
        return;
    const QRectF input = FInput->mapRectToScene(FInput->LocalRect()).adjusted(1, 1, -1, -1);
    // The place of the input, not of the box, in the parent's coordinates: after an upward
    // unfolding the input stands lower than the box's top, and the box has to come back to it.
    const QPointF p = parent->mapFromScene(FInput->mapToScene(QPointF(0, 0)));
    const QRectF page = root->mapRectToScene(root->LocalRect()).adjusted(1, 1, -1, -1);
    const double need = double(FDropDown ? FDropDown->Items().size() : 0) * FInput->Height();
    FPopupDirection = pdDown;
    // On a page 800 high, a box at 700 with height 30 and five options needs 150 more. That runs
    // past the page and the box lies in the lower half, so it moves to 550: the list fills 550 to
    // 700 and the input still appears at 700. In the upper half the box keeps its place and the
    // list runs down past the page's end.
    if (IsEditing() && input.bottom() + need > page.bottom()) {
        // In the lower half of the page the box moves up by the list and the list unfolds above it.
        if (input.bottom() - input.height() / 2 > page.height() / 2 + page.top()) {
            SetY(float(p.y() - need));
            FPopupDirection = pdUp;
        }
        return;
    }
    // Taken when the list fits below and also on leaving the editing, where it brings a box that
    // had moved up back to its closed place.
    SetPoisition(float(p.x()), float(p.y()));
}

void TCompositeComboBox::UpdateEditingHeight()
{
    // Five rows of 30 give a list of 150 and a box of 180; with the list hidden the box returns to
    // its base height.
    if (FDropDown && FDropDown->isVisible()) {
        FDropDown->SetMinSize(QSizeF(0, 0));
        FDropDown->SetHeight(ListHeightOfLines());
        SetHeight(FDropDown->Height() + FBaseHeight);
    } else {
        SetHeight(FBaseHeight);
    }
}

void TCompositeComboBox::OnListChange()
{
    if (!FDropDown || !FInput)
        return;
    const QStringList &lines = FDropDown->Items();
    const int sel = FDropDown->SelectedIndex();
    const QString line = sel >= 0 && sel < lines.size() ? lines[sel] : QString();
    // In the preview a change counts as a choice only while the list is open. EndTextInput relies
    // on this and clears FIsOpen while it rewrites a line.
    if (IsPreview() && FIsOpen) {
        FInput->SetText(line);
        SetDropDownOpen(false);
        // A cleared selection has no entry whose click could run.
        if (sel < 0)
            return;
        // The call runs later, when the list may be gone or have fewer entries, so it holds a
        // guarded pointer and checks the index again.
        QPointer<TZorvList> list(FDropDown.data());
        Defer(1, [list, sel] {
            if (!list || sel >= list->InteractiveEntries().Count())
                return;
            TTriggerRecord trigger;
            trigger.Entry = list->InteractiveEntries().Items(sel);
            // Links are matched to rows by index. One is passed on only if it is a page link with
            // a target page; otherwise the click runs without a link.
            if (sel < list->Links().Items().size()) {
                TZorvLink *link = list->Links().Items().at(sel);
                if (link->LinkType == ltPageLink && !link->TargetPageID().isEmpty())
                    trigger.Link = link;
            }
            list->TriggerInteraction(QStringLiteral("atClick"), trigger, false);
        });
        return;
    }
    // A change in the number of lines alters the list's height, so the box is measured and laid
    // out again with each change.
    if (IsEditing()) {
        FInput->SetText(line);
        UpdateEditingHeight();
        Layout();
    }
}

// ---------------------------------------------------------------------------
// the list over the page

void TCompositeComboBox::SetDropDownOpen(bool AOpen)
{
    if (!FDropDown)
        return;
    // The list hangs over the page only in the preview. Elsewhere a call, even one to open, puts
    // it back under the box.
    if (!IsPreview()) {
        HideDropDown();
        FIsOpen = false;
        return;
    }
    if (FIsOpen == AOpen)
        return;
    if (AOpen)
        ShowDropDown();
    else
        HideDropDown();
    FIsOpen = AOpen;
}

void TCompositeComboBox::ShowDropDown()
{
    TZorvRootGroup *root = RootGroup();
    if (!root || !FDropDown)
        return;
    // The lower left corner of the closed box in the root's coordinates, which is where a list
    // opening downwards begins.
    QPointF pos = mapToItem(root, QPointF(0, FBaseHeight));
    const float listHeight = FDropDown->Height();
    // On a page 800 high, with the box's lower edge at 700, a base height of 30 and a list of 150,
    // the list would end at 850. It opens upwards instead, from 700 - 150 - 30 = 520 to 670, the
    // upper edge of the box. Both conditions must hold, so a long list high on the page still
    // opens downwards.
    if (listHeight + pos.y() > root->Height() && FBaseHeight / 2 + pos.y() > root->Height() / 2)
        pos.setY(pos.y() - listHeight - FBaseHeight);
    // The picture item goes over the page root, above every component there; in the page's component
    // tree the list stays the box's part.
    FListZValue = FDropDown->zValue();
    // The parent is changed before the position is set, because the position is given in the
    // root's coordinates.
    FDropDown->setParentItem(root);
    FDropDown->setZValue(kOpenListZ);
    FDropDown->SetPoisition(float(pos.x()), float(pos.y()));
    FDropDown->setVisible(true);
    FDropDown->SetHitTest(true);
    // Under the page root the list no longer inherits the box's opacity, so it takes a copy.
    // HideDropDown sets it back to 1, or the opacity would apply twice under the box.
    FDropDown->setOpacity(opacity());
    FDropDown->update();
}

void TCompositeComboBox::HideDropDown()
{
    // With the list closing, presses elsewhere on the page need no more watching for it.
    if (FIsHooked)
        UnHookRoot();
    if (!FDropDown)
        return;
    // The kept z value is valid only for a list that was moved to the page root, so it is put back
    // only in that case.
    if (FDropDown->parentItem() != this) {
        FDropDown->setParentItem(this);
        FDropDown->setZValue(FListZValue);
    }
    FDropDown->setVisible(false);
    FDropDown->SetHitTest(false);
    FDropDown->SetPoisition(0, FBaseHeight);
    FDropDown->setOpacity(1);
}

// ---------------------------------------------------------------------------
// preview

void TCompositeComboBox::DoSetIsShow(bool AValue)
{
    TBase::DoSetIsShow(AValue);
    // Showing the box must not unfold its list; outside editing the list stays hidden whichever
    // value is set.
    if (FDropDown && !IsEditing())
        FDropDown->setVisible(false);
    if (FArrow)
        FArrow->setVisible(AValue);
    // In the preview a hidden box must not take presses. On the page the hit test is left as it
    // is.
    if (IsPreview())
        SetHitTest(AValue);
}

void TCompositeComboBox::DoSetIsPreview(bool AValue)
{
    // Typing and the page hook belong to the state being left, so they are dropped before the
    // parts switch over.
    FIsInput = false;
    if (FIsHooked)
        UnHookRoot();
    TBase::DoSetIsPreview(AValue);
    SetHitTest(true);
    FIsOpen = false;
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, !AValue);
    for (TZorvComponent *part : {static_cast<TZorvComponent *>(FInput.data()), static_cast<TZorvComponent *>(FBtn.data()),
                                 static_cast<TZorvComponent *>(FDropDown.data())})
        if (part && part->IsPreview() != AValue)
            part->SetIsPreview(AValue);
    if (AValue) {
        // The press watcher serves editing only; leaving the preview sets it again if the box is
        // still being edited.
        WatchListPresses(false);
        EnterPreviewState();
        HookWheel();
        return;
    }
    UnHookWheel();
    WatchListPresses(IsEditing());
    // Whatever was typed or chosen in the preview is undone.
    if (FDropDown && FPreviewStateTaken) {
        FPreviewStateTaken = false;
        // The text goes back before the index, because the index refers to the lines of the stored
        // text.
        FDropDown->SetMultilineText(FOriginalText);
        FDropDown->SetSelectedIndex(FOriginalSelIndex);
        // The height the list had as stored: the preview's open height is no part of the page.
        FDropDown->SetHeight(FOriginalListHeight);
        if (FInput) {
            const QStringList &lines = FDropDown->Items();
            const int sel = FDropDown->SelectedIndex();
            FInput->SetText(FOriginalSelIndex < 0 || sel < 0 || sel >= lines.size() ? QString() : lines[sel]);
        }
    }
    HideDropDown();
    SetHeight(FBaseHeight);
    if (FEdit) {
        // Disconnected before it is deleted: its closing signal would otherwise run EndTextInput
        // and write the typed text over the restored options.
        QObject::disconnect(FEdit.data(), nullptr, this, nullptr);
        delete FEdit.data();
    }
}

void TCompositeComboBox::EnterPreviewState()
{
    if (FInput)
        FInput->SetHitTest(false);
    if (FBtn)
        FBtn->SetHitTest(false);
    // The state is recorded once per preview. A second call, such as one from creation followed by
    // one from the switch, would otherwise record the preview's open height as the stored one.
    if (FDropDown && !FPreviewStateTaken) {
        FPreviewStateTaken = true;
        FOriginalText = FDropDown->MultiLineText();
        FOriginalSelIndex = FDropDown->SelectedIndex();
        FOriginalListHeight = FDropDown->Height();
        FDropDown->SetMinSize(QSizeF(0, 0));
        FDropDown->SetHeight(ListHeightOfLines());
        FDropDown->SetHitTest(false);
    }
}

void TCompositeComboBox::MouseDown(TMouseButton AButton, TShiftState AShift, float X, float Y)
{
    TBase::MouseDown(AButton, AShift, X, Y);
    if (!IsPreview() || !IsShow())
        return;
    // Where typing is allowed, a press on the input starts it and closes an open list, while a
    // press elsewhere on the box ends it and toggles the list. Where it is not allowed, each press
    // toggles the list.
    bool typing = false;
    if (FCanInput && FInput) {
        if (FInput->GetValidBound().contains(QPointF(X, Y))) {
            BeginTextInput();
            typing = true;
        } else {
            EndTextInput();
        }
    }
    if (FIsOpen)
        SetDropDownOpen(false);
    else if (!typing)
        SetDropDownOpen(true);
}

void TCompositeComboBox::MouseUp(TMouseButton AButton, TShiftState AShift, float X, float Y)
{
    TBase::MouseUp(AButton, AShift, X, Y);
    if (!IsPreview() || !IsShow())
        return;
    // Set on the release, when the press that opened the list or began the typing is over, so the
    // hook watches the presses that follow it.
    if ((FIsOpen || FIsInput) && !FIsHooked)
        HookRoot();
}

void TCompositeComboBox::HookRoot()
{
    if (FIsHooked)
        return;
    // Registered under this object and the name "ComboRootDown"; UnHookRoot has to give the same
    // pair to remove it.
    RootUI().Manager()->HookMouseDown(MakeHook<TMouseHookEvent>(
        this, "ComboRootDown",
        [this](QObject *, TMouseButton, TShiftState, float X, float Y) { OnRootMouseDown(X, Y); }));
    FIsHooked = true;
}

void TCompositeComboBox::UnHookRoot()
{
    if (!FIsHooked)
        return;
    RootUI().Manager()->UnHookMouseDown(THookKey{this, QByteArray("ComboRootDown")});
    FIsHooked = false;
}

void TCompositeComboBox::HookWheel()
{
    if (FIsWheelHooked)
        return;
    // Stays for the whole preview, unlike the press hook. The editor is placed once in viewport
    // coordinates and would not follow a scrolled page, so a turn of the wheel ends the typing and
    // closes the list.
    RootUI().Manager()->HookMouseWheel(MakeHook<TMouseWheelHookEvent>(
        this, "ComboRootWheel", [this](QObject *, TShiftState, int, bool &) {
            EndTextInput();
            SetDropDownOpen(false);
        }));
    FIsWheelHooked = true;
}

void TCompositeComboBox::UnHookWheel()
{
    if (!FIsWheelHooked)
        return;
    RootUI().Manager()->UnHookMouseWheel(THookKey{this, QByteArray("ComboRootWheel")});
    FIsWheelHooked = false;
}

QPointF TCompositeComboBox::FormToScene(float X, float Y) const
{
    QGraphicsScene *s = scene();
    // Without a view there is nothing to map through, and the point comes back unchanged.
    if (!s || s->views().isEmpty())
        return QPointF(X, Y);
    return MapWorkPoint(s->views().first(), QPointF(X, Y), TZorvCoordSpace::Window, TZorvCoordSpace::Scene);
}

void TCompositeComboBox::OnRootMouseDown(float X, float Y)
{
    if (!IsPreview())
        return;
    const QPointF p = FormToScene(X, Y);
    // Everything is compared in scene coordinates, since an open list hangs on the page root and
    // not inside the box. Presses within the box or the list are left to them.
    QRectF inside = mapRectToScene(LocalRect()).adjusted(1, 1, -1, -1);
    if (FDropDown && FDropDown->isVisible())
        inside = inside.united(FDropDown->mapRectToScene(FDropDown->LocalRect()));
    if (inside.contains(p))
        return;
    // Ending the typing may close the list, which unhooks this very handler: the rest runs on values.
    SetDropDownOpen(false);
    EndTextInput();
    // Needed when there was typing but no open list: SetDropDownOpen then returns at once and
    // leaves the hook in place.
    UnHookRoot();
}

// ---------------------------------------------------------------------------
// typing in the preview

void TCompositeComboBox::BeginTextInput()
{
    if (!FCanInput || !FInput)
        return;
    QGraphicsScene *s = scene();
    if (!s || s->views().isEmpty())
        return;
    QGraphicsView *view = s->views().first();
    // The editor is made on first use and then hidden and shown again. Return gives up the focus,
    // and the editor's finished signal leads to EndTextInput.
    if (!FEdit) {
        auto *edit = new QLineEdit(view->viewport());
        edit->setObjectName(QStringLiteral("previeweditstyle"));
        edit->setFrame(false);
        edit->setTextMargins(3, 2, 2, 2);
        edit->hide();
        QObject::connect(edit, &QLineEdit::returnPressed, edit, [edit] { edit->clearFocus(); });
        QObject::connect(edit, &QLineEdit::editingFinished, this, [this] { EndTextInput(); });
        FEdit = edit;
    }
    // A press during the typing must not start it anew, as the input has been emptied and would
    // overwrite the text typed so far.
    if (FEdit->isVisible())
        return;
    // Over the input through the canvas's one mapping, at every zoom and scroll position.
    const QRectF r = MapWorkRect(view, FInput->mapRectToScene(FInput->LocalRect()), TZorvCoordSpace::Scene,
                                 TZorvCoordSpace::Viewport);
    FEdit->setGeometry(r.toAlignedRect().adjusted(1, 1, -1, -1));
    FIsInput = true;
    // The text moves into the editor and the input is emptied so that it does not show underneath;
    // EndTextInput puts the result back.
    FEdit->setText(FInput->Text());
    FInput->SetText(QString());
    QFont font(FTextFontFamily);
    // The editor is a widget and is not scaled by the view, so the zoom goes into the font: size
    // 12 at a zoom of 1.5 gives 18 pixels. The lower bound of 1 keeps the size valid for Qt at a
    // very small zoom.
    font.setPixelSize(std::max(1, int(std::lround(FTextSize * view->transform().m22()))));
    font.setBold(FFontStyles.contains(TFontStyle::fsBold));
    font.setItalic(FFontStyles.contains(TFontStyle::fsItalic));
    font.setUnderline(FFontStyles.contains(TFontStyle::fsUnderline));
    font.setStrikeOut(FFontStyles.contains(TFontStyle::fsStrikeOut));
    FEdit->setFont(font);
    QPalette pal = FEdit->palette();
    pal.setColor(QPalette::Text, QColor::fromRgba(FTextColor));
    FEdit->setPalette(pal);
    FEdit->show();
    FEdit->setFocus();
    FEdit->setCursorPosition(int(FEdit->text().size()));
}

void TCompositeComboBox::EndTextInput()
{
    // A hidden editor means no typing is going on, which makes repeated calls harmless.
    if (!FEdit || !FEdit->isVisible())
        return;
    // Hidden first: losing the focus finishes the editing, which ends the typing once more.
    const QString typed = FEdit->text();
    FIsInput = false;
    FEdit->hide();
    if (FInput)
        FInput->SetText(typed);
    // The typed text replaces the line of the chosen option in the list, until leaving the preview
    // restores the stored options. With no option chosen, only the input takes it.
    if (FDropDown) {
        const int sel = FDropDown->SelectedIndex();
        if (sel >= 0) {
            const QString text = WithLine(FDropDown->MultiLineText(), sel, typed);
            // The list's change must not close or fill anything while its line is rewritten.
            const bool open = FIsOpen;
            FIsOpen = false;
            FDropDown->SetMultilineText(text);
            // The index is set again after the text, so the same row is chosen whatever the new
            // text did to the selection.
            FDropDown->SetSelectedIndex(sel);
            FIsOpen = open;
        }
    }
    FEdit->clearFocus();
}

void TCompositeComboBox::Defer(int AMs, std::function<void()> AProc)
{
    // FDeferredCall, when set, takes the place of the timer. In both cases the call may run after
    // the box is gone, so callers pass guarded pointers.
    if (FDeferredCall)
        FDeferredCall(AMs, std::move(AProc));
    else
        CallByTimeOut(AMs, std::move(AProc));
}

// ---------------------------------------------------------------------------
// rows

void TCompositeComboBox::SetColor(quint32 AValue)
{
    TBase::SetColor(AValue);
    // The input alone follows the fill colour; the button and the list keep their own.
    if (FInput)
        FInput->SetColor(AValue);
}

void TCompositeComboBox::SetBorderColor(quint32 AValue)
{
    TBase::SetBorderColor(AValue);
    if (FInput)
        FInput->SetBorderColor(AValue);
    if (FBtn)
        FBtn->SetBorderColor(AValue);
    if (FDropDown)
        FDropDown->SetBorderColor(AValue);
}

void TCompositeComboBox::DoSetBorderVisible(bool AValue)
{
    TBase::DoSetBorderVisible(AValue);
    if (FInput)
        FInput->SetBorderVisible(AValue);
    if (FBtn)
        FBtn->SetBorderVisible(AValue);
    if (FDropDown)
        FDropDown->SetBorderVisible(AValue);
}

void TCompositeComboBox::SetTextColor(quint32 AValue)
{
    FTextColor = AValue;
    ApplyTextSettings();
}

void TCompositeComboBox::SetTextSize(int AValue)
{
    FTextSize = AValue;
    ApplyTextSettings();
}

void TCompositeComboBox::SetTextFontFamily(const QString &AValue)
{
    FTextFontFamily = AValue;
    ApplyTextSettings();
}

TFontStylesEnum *TCompositeComboBox::StylesEnum() const
{
    // With an input, its own object is returned. Without one, the box makes a single object on
    // demand, keeps owning it and refreshes it from FFontStyles at each call.
    if (FInput)
        return FInput->StylesEnum();
    auto *self = const_cast<TCompositeComboBox *>(this);
    if (!self->FFontStylesEnum)
        self->FFontStylesEnum = std::make_unique<TFontStylesEnum>();
    self->FFontStylesEnum->SetFontStyles(FFontStyles);
    return self->FFontStylesEnum.get();
}

void TCompositeComboBox::SetStylesEnum(TFontStylesEnum *AValue)
{
    if (!AValue)
        return;
    // The styles are copied out, so the box keeps no pointer to the caller's object.
    FFontStyles = AValue->FontStyles();
    ApplyTextSettings();
}

QString TCompositeComboBox::Text() const
{
    // During typing in the preview this is empty, because the input's text has moved to the
    // editor.
    return FInput ? FInput->Text() : FText;
}

void TCompositeComboBox::SetRowCount(TRange *ARange)
{
    if (!ARange)
        return;
    FRowCount.CopyFrom(ARange);
    // The list's height follows its lines, not the given count: five lines of 24 give 122.
    if (FDropDown) {
        FDropDown->SetMinSize(QSizeF(0, 0));
        FDropDown->SetHeight(ListHeightOfLines() + 2);
    }
}

QString TCompositeComboBox::GetText() const
{
    // All options as one text, unlike Text(), which gives the line shown in the input.
    return FDropDown ? FDropDown->MultiLineText() : QString();
}

void TCompositeComboBox::InitInteractiveCmdsSupported()
{
    SupportCmd(TSupportedCmd::Visibility);
    SupportCmd(TSupportedCmd::Move);
    SupportCmd(TSupportedCmd::Scale);
    SupportCmd(TSupportedCmd::Resize);
    SupportCmd(TSupportedCmd::SetColor, QVariant(GetColor()));
    SupportCmd(TSupportedCmd::SetTextColor, QVariant(FTextColor));
}

void TCompositeComboBox::UpdateInspectorPropsEnabled()
{
    TBase::UpdateInspectorPropsEnabled();
    if (IsPreview())
        return;
    SetPropEnableOnInspector(QStringLiteral("Text"), false);
    SetPropVisibleOnInspector(QStringLiteral("Text"), false, false);
}

// ---------------------------------------------------------------------------
// XML

void TCompositeComboBox::PropertyToXML(pugi::xml_node ANode)
{
    TBase::PropertyToXML(ANode);
    pugi::xml_node props = zvkinds::PropertiesOf(ANode);
    XmlSetChildStr(props, "rowCount", QString::number(TruncToInt(FRowCount.Value())));
    XmlSetChildBool(props, "canInput", FCanInput);
    // As the page stores sizes: a page shown at a scale reads it back as it was.
    XmlSetChildInt(props, "baseHeight", ScaledToXml(FBaseHeight, CurrentPageScale().y()));
    pugi::xml_node textSet = props.child("textSet");
    // An existing node is used again, so writing twice into the same node adds no second textSet
    // or font.
    if (!textSet)
        textSet = props.append_child("textSet");
    pugi::xml_node font = textSet.child("font");
    if (!font)
        font = textSet.append_child("font");
    XmlSetAttrStr(font, "family", URLEncodeSafe(FTextFontFamily));
    // Written as a decimal number with the alpha in the top byte: opaque black, 0xFF000000,
    // becomes 4278190080.
    XmlSetAttrStr(textSet, "textColor", QString::number(quint64(FTextColor)));
    XmlSetAttrStr(textSet, "textSize", QString::number(FTextSize));
    XmlSetAttrStr(textSet, "textStyles", FontStylesToString(FFontStyles));
}

void TCompositeComboBox::XMLToProperty(pugi::xml_node ANode)
{
    TBase::XMLToProperty(ANode);
    const pugi::xml_node props = ANode.child("controlProperties");
    bool ok = false;
    // A missing or unreadable count is taken as 0 and then brought into the range of FRowCount.
    const int rows = QString::fromUtf8(props.child("rowCount").text().get()).trimmed().toInt(&ok);
    // Stored as written, within the range the row takes.
    FRowCount.SetValue(float(std::clamp(ok ? rows : 0, int(FRowCount.Min()), int(FRowCount.Max()))));
    FCanInput = zvkinds::ReadBool(props.child("canInput"), false, kCombo);
    const float scaleY = float(CurrentPageScale().y());
    // The reverse of the scaling on writing: a stored 30 on a page shown at scale 2 becomes 60. If
    // the value is missing, the division and the multiplication cancel and the current height is
    // used. A scale of 0 counts as 1, which avoids dividing by zero.
    FBaseHeight = zvkinds::ReadFloat(props.child("baseHeight"), Height() / (scaleY == 0 ? 1 : scaleY), kCombo) *
                  (scaleY == 0 ? 1 : scaleY);
    const pugi::xml_node textSet = props.child("textSet");
    FTextFontFamily = URLDecodeSafe(QString::fromUtf8(textSet.child("font").attribute("family").value()));
    const pugi::xml_attribute color = textSet.attribute("textColor");
    FTextColor = color ? quint32(QString::fromUtf8(color.value()).toULongLong()) : 0xFF000000;
    // An attribute that is present but blank counts as missing and also gives opaque black.
    if (!color || QString::fromUtf8(color.value()).trimmed().isEmpty())
        FTextColor = 0xFF000000;
    const pugi::xml_attribute size = textSet.attribute("textSize");
    const int textSize = QString::fromUtf8(size.value()).trimmed().toInt(&ok);
    FTextSize = ok ? textSize : 12;
    const pugi::xml_attribute styles = textSet.attribute("textStyles");
    FFontStyles = FontStylesFromString(styles ? QString::fromUtf8(styles.value()) : QStringLiteral("[]"));
    // Reaches parts that already exist; for a box whose parts come later, doAfterNewComCreated
    // applies the same fields again.
    ApplyTextSettings();
}

const TZorvXmlReadNames *TCompositeComboBox::XmlReadNames() const
{
    // Built once and shared by all boxes, on top of the base names. A child added to the
    // properties written and read above belongs in this list as well.
    static const TZorvXmlReadNames names(
        &BaseXmlReadNames(),
        {.PropertiesChildren = {"groupChildrenDescriptors", "rowCount", "canInput", "baseHeight", "textSet"}});
    return &names;
}

void ZvRegisterComboKinds()
{
    RegisterKindClass<TCompositeComboBox>(kCombo);
}
