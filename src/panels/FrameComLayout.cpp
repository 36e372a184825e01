/*
 * A panel of sixteen buttons in two rows that stack, resize, align and space the selected
 * components. The owner passes in the selection through Update, which decides what is enabled, and
 * the page worker through SetPageWorker, on which Clicked carries out the command. The actions
 * from SetActions serve only the shortcut text in the hints; a click does not go through them. The
 * selection is held in guarded pointers, so components deleted in the meantime drop out of it.
 */
#include "FrameComLayout.h"

#include <components/UZorvComArrange.h>
#include <components/UZorvGroup.h>
#include <components/UZorvGroupExts.h>
#include <controls/USysUtilsUi.h>
#include <controls/VaskAction.h>
#include <controls/VaskControls.h>
#include <editor/UPageArrange.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvLanguage.h>
#include <foundation_ui/UZorvHints.h>

TLayoutPanel::TLayoutPanel(QWidget *AOwner) : QFrame(AOwner)
{
    resize(379, 67);
    Lay_Com_ZOrder = new QWidget(this);
    Lay_Com_ZOrder->setGeometry(0, 0, width(), 22);
    Layout1 = new QWidget(this);
    Layout1->setGeometry(0, 26, width(), 22);
    // Four buttons 26 apart, a gap, then four 28 apart, in both rows.
    Spd_BringtoFront = MakeButton(Lay_Com_ZOrder, 0, QStringLiteral("tofront"));
    Spd_BringForward = MakeButton(Lay_Com_ZOrder, 26, QStringLiteral("layout_forward"));
    Spd_BackForward = MakeButton(Lay_Com_ZOrder, 52, QStringLiteral("layout_backward"));
    Spd_SendToBack = MakeButton(Lay_Com_ZOrder, 78, QStringLiteral("toback"));
    Spd_HoriShrink = MakeButton(Lay_Com_ZOrder, 146, QStringLiteral("layout_hori_shrink"));
    Spd_HoriGrow = MakeButton(Lay_Com_ZOrder, 174, QStringLiteral("layout_hori_grow"));
    Spd_VertShrink = MakeButton(Lay_Com_ZOrder, 202, QStringLiteral("layout_vert_shrink"));
    Spd_VertGrow = MakeButton(Lay_Com_ZOrder, 230, QStringLiteral("layout_vert_grow"));
    Spd_Left = MakeButton(Layout1, 0, QStringLiteral("layout_align_left"));
    Spd_Center = MakeButton(Layout1, 26, QStringLiteral("layout_align_center"));
    Spd_Right = MakeButton(Layout1, 52, QStringLiteral("layout_align_right"));
    Spd_EqualSpaceHori = MakeButton(Layout1, 78, QStringLiteral("layout_space_hori"));
    Spd_Top = MakeButton(Layout1, 146, QStringLiteral("layout_align_top"));
    Spd_Middle = MakeButton(Layout1, 174, QStringLiteral("layout_align_middle"));
    Spd_Bottom = MakeButton(Layout1, 202, QStringLiteral("layout_align_bottom"));
    Spd_EqualSpaceVert = MakeButton(Layout1, 230, QStringLiteral("layout_space_vert"));
    // Both calls use the button members, so they come after the last MakeButton. Update with null
    // starts the panel with everything disabled until a selection arrives.
    InitialHints();
    Update(nullptr);
    // The hints follow a language switch (they are built from the texts of the moment).
    FLanguageSubscription = TMessageSubscription(TMessageManager::DefaultManager().Subscribe<TLanguageChangedMessage>(
        [this](const void *, TLanguageChangedMessage &) { InitialHints(); }));
}

TLayoutPanel::~TLayoutPanel() = default;

// Places a 22 by 22 button at the given left edge of its row and routes its click to Clicked,
// which tells the buttons apart by pointer. The row owns the button as its parent.
TVaskSpeedButton *TLayoutPanel::MakeButton(QWidget *ARow, int ALeft, const QString &APicture)
{
    auto *b = new TVaskSpeedButton(ARow);
    b->setGeometry(ALeft, 0, 22, 22);
    b->SetBitmapSize(16);
    b->SetHoverAlpha(0.1f);
    b->SetCanChecked(false);
    b->SetBorderVisible(false);
    b->SetArrowVisible(false);
    b->SetBitmap(LoadBitmapFromResourceKey(APicture));
    connect(b, &TVaskSpeedButton::clicked, this, [this, b] { Clicked(b); });
    return b;
}

// The full set, by which Update enables and disables. A new button has to be entered here too, or
// its state would never follow the selection.
QList<TVaskSpeedButton *> TLayoutPanel::Buttons() const
{
    return {Spd_BringtoFront, Spd_BringForward, Spd_BackForward, Spd_SendToBack, Spd_HoriShrink, Spd_HoriGrow,
            Spd_VertShrink,   Spd_VertGrow,     Spd_Left,        Spd_Center,     Spd_Right,      Spd_EqualSpaceHori,
            Spd_Top,          Spd_Middle,       Spd_Bottom,      Spd_EqualSpaceVert};
}

// May be null; Clicked then does nothing, although the buttons can still look enabled.
void TLayoutPanel::SetPageWorker(TZorvPageWorker *AWorker)
{
    FPageWorker = AWorker;
}

// The hints carry the shortcuts of these actions, so they are built again at once.
void TLayoutPanel::SetActions(const TLayoutBarActions &AActions)
{
    FActions = AActions;
    InitialHints();
}

// Builds each hint from the translated text and the shortcut suffix of its action. It runs at the
// start, after SetActions and on a language switch. The four resize buttons have no action here
// and pass null.
void TLayoutPanel::InitialHints()
{
    struct THint
    {
        TVaskSpeedButton *Button;
        TZorvMessageID Text;
        TAcrossAction *Action;
    };
    const THint hints[] = {
        {Spd_BringtoFront, msgBringToFront, FActions.BringToFront},
        {Spd_SendToBack, msgSendToBack, FActions.SendToBack},
        {Spd_BringForward, msgBringUp, FActions.MoveUpLayer},
        {Spd_BackForward, msgSendBack, FActions.MoveDownLayer},
        {Spd_Left, msgAlignLeft, FActions.ComLeftAlign},
        {Spd_Top, msgAlignTop, FActions.ComTopAlign},
        {Spd_Right, msgAlignRight, FActions.ComRightAlign},
        {Spd_Bottom, msgAlignBottom, FActions.ComBottomAlign},
        {Spd_Center, msgAlignCenter, FActions.ComHoriCenterAlign},
        {Spd_Middle, msgAlignMiddle, FActions.ComVertCenterAlign},
        {Spd_EqualSpaceHori, msgDistributeHori, FActions.ComSpaceHori},
        {Spd_EqualSpaceVert, msgDistributeVert, FActions.ComSpaceVert},
        {Spd_HoriGrow, msgHoriMaxWidth, nullptr},
        {Spd_HoriShrink, msgHoriMinWidth, nullptr},
        {Spd_VertGrow, msgVertMaxHeight, nullptr},
        {Spd_VertShrink, msgVertMinHeight, nullptr},
    };
    for (const THint &h : hints) {
        const QString text = MessageTable[h.Text] + GetShortCutHintSuffix(h.Action);
        FHints.insert(h.Button, text);
        GetHintManager()->SetHint(h.Button, text);
    }
}

// Stores the selection and sets the buttons by how many of its components are alive: none disables
// all, two or more enable all, and a single one gets the closer look below. Null counts as an
// empty selection.
void TLayoutPanel::Update(const QList<TZorvComponent *> *ASelComs)
{
    FSelComs.clear();
    if (ASelComs)
        for (TZorvComponent *c : *ASelComs)
            FSelComs.append(c);
    QList<TZorvComponent *> alive;
    for (const QPointer<TZorvComponent> &c : std::as_const(FSelComs))
        if (c)
            alive.append(c);
    const QList<TVaskSpeedButton *> all = Buttons();
    // A selection freed meanwhile counts as what is left of it.
    for (TVaskSpeedButton *b : all)
        b->setEnabled(!alive.isEmpty());
    if (alive.size() != 1)
        return;
    TZorvComponent *com = alive.first();
    // A lone component of this kind cannot even be restacked from here, so the whole panel goes
    // dark.
    if (dynamic_cast<TZorvInvisualInteractiveCom *>(com)) {
        for (TVaskSpeedButton *b : all)
            b->setEnabled(false);
        return;
    }
    // One component: only stacking, and only towards an end it has not reached.
    for (TVaskSpeedButton *b : all)
        b->setEnabled(b == Spd_BringtoFront || b == Spd_BringForward || b == Spd_BackForward || b == Spd_SendToBack);
    // Order 0 is the back of the stack, so nothing is left to move backward.
    if (com->ZOrder() == 0) {
        Spd_SendToBack->setEnabled(false);
        Spd_BackForward->setEnabled(false);
    }
    // The front is the last index of the parent: with five items that is 4. An only child is at 0
    // and at the last index at once, so all four stacking buttons end up disabled. Without a
    // parent, just the test for the back applies.
    TZorvGroupBase *parent = com->ParentGroup();
    if (parent && com->ZOrder() == parent->ItemCount() - 1) {
        Spd_BringForward->setEnabled(false);
        Spd_BringtoFront->setEnabled(false);
    }
}

// Maps the button to its command. Alignment, spacing and resizing act on the page worker and leave
// the button states alone; the four stacking commands go through zOrder, which refreshes them.
void TLayoutPanel::Clicked(TVaskSpeedButton *AButton)
{
    TZorvPageWorker *w = FPageWorker;
    if (!w)
        return;
    // Restacks within the active group, if there is one, then runs Update again. The living
    // components are first copied to a list of their own, because Update clears FSelComs before it
    // reads its argument.
    auto zOrder = [&](TComsZOrderMode AMode) {
        if (TZorvGroup *g = w->ActiveGroup())
            g->ChangeComsZOrder(AMode);
        // The one selected component may have reached an end of the stack.
        QList<TZorvComponent *> sel;
        for (const QPointer<TZorvComponent> &c : std::as_const(FSelComs))
            if (c)
                sel.append(c);
        Update(&sel);
    };
    if (AButton == Spd_Left)
        ChangeComsAlignment(*w, CaLeft);
    else if (AButton == Spd_Center)
        ChangeComsAlignment(*w, CaCenter);
    else if (AButton == Spd_Right)
        ChangeComsAlignment(*w, CaRight);
    else if (AButton == Spd_EqualSpaceHori)
        ChangeComsAlignment(*w, CaEqualSpaceHori);
    else if (AButton == Spd_Top)
        ChangeComsAlignment(*w, CaTop);
    else if (AButton == Spd_Middle)
        ChangeComsAlignment(*w, CaMiddle);
    else if (AButton == Spd_Bottom)
        ChangeComsAlignment(*w, CaBottom);
    else if (AButton == Spd_EqualSpaceVert)
        ChangeComsAlignment(*w, CaEqualSpaceVert);
    else if (AButton == Spd_HoriShrink)
        ChangeComsSize(*w, CsShrikToSmallestHori, -1);
    else if (AButton == Spd_HoriGrow)
        ChangeComsSize(*w, CsGrowToLargestHori, -1);
    else if (AButton == Spd_VertShrink)
        ChangeComsSize(*w, CsShrikToSmallestVert, -1);
    else if (AButton == Spd_VertGrow)
        ChangeComsSize(*w, CsGrowToLargestVert, -1);
    else if (AButton == Spd_BringtoFront)
        zOrder(CzBringToFront);
    else if (AButton == Spd_BringForward)
        zOrder(CzBringForward);
    else if (AButton == Spd_BackForward)
        zOrder(CzBringBackward);
    else if (AButton == Spd_SendToBack)
        zOrder(CzSendToBack);
}
