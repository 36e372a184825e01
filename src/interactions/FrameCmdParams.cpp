/*
 * These are the editors for commands with few parameters: text, colour, three-way choices, scroll
 * position and panel switching, plus one with no parameters at all. A frame builds its controls in
 * Lay_Content and connects its handlers; LoadCommand shows what Command() holds, and edits are
 * stored with WriteValue once CanWrite() agrees. The visibility and popup frames share one
 * three-button base and differ in captions and animation. RegisterInteractiveCmdFrames at the end
 * makes these frames, and those for move, resize, scale and rotate, available by class name.
 */
#include "FrameCmdParams.h"

#include "FrameCmdGeometry.h"

#include <components/UZorvComBase.h>
#include <components/UZorvComInterface.h>
#include <controls/UEntryLimits.h>
#include <controls/VaskControls.h>
#include <controls/ZorvColorboxs.h>
#include <document/UZorvInteractiveCommandFactory.h>
#include <document/UZorvInteractiveTypes.h>
#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPlainTextEdit>

namespace {


/** A parameter as the text controls show it: numbers in the invariant form. */
QString ParamText(const QVariant &AValue)
{
    // Floating-point values take the invariant conversion, so the text does not depend on how
    // QVariant would print them. Other types use their plain string form.
    const int type = AValue.typeId();
    if (type == QMetaType::Double || type == QMetaType::Float)
        return InteractiveValueToText(AValue);
    return AValue.toString();
}

} // namespace

// --- Set Text -----------------------------------------------------------------

TFrame_CmdText::TFrame_CmdText(QWidget *AParent) : TCmdParamFrameBase(AParent)
{
    // Lay_Text and Lay_Content are the same widget, so setting the height of one sets the content
    // height that the frame is laid out with.
    Lay_Text = Lay_Content;
    Lab_Title = AddTitle(Lay_Text, MessageTable[msgSetText]);
    Edit1 = new QLineEdit(Lay_Text);
    Memo1 = new QPlainTextEdit(Lay_Text);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setVisible(false);
    // The text the command sets takes what the component's own text takes, and says so.
    LimitTextLength(Edit1, ComTextMaxLength);
    LimitTextLength(Memo1, ComMultilineTextMaxLength);
    // The box fills the row beside its title, however wide the panel is made later.
    auto *row = new QHBoxLayout(Lay_Text);
    row->setContentsMargins(ParamTitleWidth, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(Edit1);
    row->addWidget(Memo1);
    Lay_Text->setFixedHeight(ParamRowHeight);
    Manager()->AppendDelayFrame(Lay_Delay);
    LayoutFrame();
    // Every keystroke is a change of its own, so each can be undone.
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (CanWrite() && Edit1->isVisibleTo(this))
            WriteValue(QStringLiteral("ToValue"), t);
    });
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        if (CanWrite() && Memo1->isVisibleTo(this))
            WriteValue(QStringLiteral("ToValue"), Memo1->toPlainText());
    });
}

// Picks the editor by the target: a component with a "MultilineText" property gets the 70 pixel
// memo, others and a missing target get the single line. Expects Command() to be set.
void TFrame_CmdText::LoadCommand(TInteractiveTarget *)
{
    QObject *target = Command()->TargetCom;
    const bool multi = target && target->metaObject()->indexOfProperty("MultilineText") >= 0;
    const QString text = ParamText(Command()->GetValue(QStringLiteral("ToValue")));
    const int h = multi ? 70 : ParamRowHeight;
    Lay_Text->setFixedHeight(h);
    Edit1->setVisible(!multi);
    Memo1->setVisible(multi);
    if (multi)
        Memo1->setPlainText(text);
    else
        Edit1->setText(text);
    // The height may have changed with the kind of target, so the frame is laid out again on each
    // load.
    LayoutFrame();
}

// --- Set Color -----------------------------------------------------------------

TFrame_CmdColor::TFrame_CmdColor(QWidget *AParent) : TCmdParamFrameBase(AParent)
{
    // The colour box is cut down to a plain choice: gradients, recent and favourite colours and
    // the picker are switched off, because the command stores one 32-bit colour number.
    Lay_Content->setFixedHeight(ParamRowHeight);
    Lbl_Title = AddTitle(Lay_Content, MessageTable[msgSetColor]);
    Color_Background = new TVaskComboColorBox(Lay_Content);
    Color_Background->SetIsUseGradient(false);
    Color_Background->ShowRecentColors = false;
    Color_Background->ShowFavoriteolors = false;
    Color_Background->SetShowPicker(false);
    Color_Background->SetExpandModes({});
    Color_Background->SetBoxStyle(isInner);
    Color_Background->SetShowArrow(true);
    Color_Background->setGeometry(ParamTitleWidth, 0, 60, ParamRowHeight);
    Color_Background->OnChanged = [this](QObject *) {
        if (CanWrite())
            WriteValue(QStringLiteral("ToValue"), QVariant::fromValue(quint32(Color_Background->Color())));
    };
    Manager()->AppendDelayFrame(Lay_Delay);
    LayoutFrame();
}

// Reading through a 64-bit integer keeps colours above 2147483647, such as 4278190080, which do
// not fit an int. A negative -16777216 wraps to that same colour in the cast.
void TFrame_CmdColor::LoadCommand(TInteractiveTarget *)
{
    Color_Background->SetColor(quint32(Command()->GetValue(QStringLiteral("ToValue")).toLongLong()));
}

// --- three-way choices ------------------------------------------------------------

TFrame_CmdThreeWay::TFrame_CmdThreeWay(QWidget *AParent, const QString &AParam, const QString &ATitle,
                                       const QStringList &ATexts)
    : TCmdParamFrameBase(AParent), FParam(AParam)
{
    // Builds the title and three buttons for one parameter. LayoutFrame is left to the derived
    // constructors, which may append further editors first.
    Lay_Content->setFixedHeight(ParamRowHeight);
    Lab_Title = AddTitle(Lay_Content, ATitle);
    TVaskRadioButton **buttons[] = {&Rad_1, &Rad_2, &Rad_3};
    for (int i = 0; i < 3; ++i) {
        auto *b = new TVaskRadioButton(Lay_Content);
        // The parameter name is part of the group name, so the three buttons form one exclusive
        // group for that parameter.
        b->SetGroupName(QStringLiteral("ThreeWay") + AParam);
        // value(i) gives an empty caption when fewer than three texts are passed, where indexing
        // would go out of range.
        b->SetText(ATexts.value(i));
        b->OnChange = [this](QObject *s) { RadioChanged(s); };
        *buttons[i] = b;
    }
    // The filter is installed after the loop because LayoutButtons uses all three buttons, and a
    // resize arriving earlier would find null pointers.
    Lay_Content->installEventFilter(this);
    LayoutButtons();
    Manager()->AppendDelayFrame(Lay_Delay);
}

// Follows the width of the row. The event is passed on rather than consumed, so the panel still
// handles its own resize.
bool TFrame_CmdThreeWay::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == Lay_Content && AEvent->type() == QEvent::Resize)
        LayoutButtons();
    return TCmdParamFrameBase::eventFilter(AWatched, AEvent);
}

// Suppose the size hints are 50, 80 and 60. The minimum of 68 makes them 68, 80 and 68, and with
// three gaps of 2 the row needs 222 pixels. If the room is only 150, each button gets 150 / 3 - 2
// = 48. With no room at all the widths stop at 0 instead of going negative.
void TFrame_CmdThreeWay::LayoutButtons()
{
    // The buttons share the row right of the caption: each gets what its caption needs
    // while the row has room, else an equal part, so none reaches past the panel's edge.
    const int gap = 2;
    const QList<TVaskRadioButton *> buttons{Rad_1, Rad_2, Rad_3};
    const int room = qMax(0, Lay_Content->width() - ParamTitleWidth);
    int needed = 0;
    for (TVaskRadioButton *b : buttons)
        needed += qMax(b->sizeHint().width(), 68) + gap;
    int x = ParamTitleWidth;
    for (TVaskRadioButton *b : buttons) {
        const int w = needed <= room ? qMax(b->sizeHint().width(), 68) : qMax(0, room / 3 - gap);
        b->setGeometry(x, 0, w, ParamRowHeight);
        x += w + gap;
    }
}

// A value that is not a number, or lies outside 0 to 2, leaves all three buttons unchecked.
// Without the ok test, unreadable text would count as 0 and select the first.
void TFrame_CmdThreeWay::LoadCommand(TInteractiveTarget *)
{
    bool ok = false;
    const int v = Command()->GetValue(FParam).toInt(&ok);
    Rad_1->SetIsChecked(ok && v == 0);
    Rad_2->SetIsChecked(ok && v == 1);
    Rad_3->SetIsChecked(ok && v == 2);
}

void TFrame_CmdThreeWay::RadioChanged(QObject *ASender)
{
    // The group clears the other button before it checks this one: only the
    // checked button's change tells the new choice, written once.
    auto *b = qobject_cast<TVaskRadioButton *>(ASender);
    if (!CanWrite() || !b || !b->IsChecked())
        return;
    // The numbers follow the order of the captions and must match those LoadCommand tests. The
    // sender is known to be checked at this point, so the last case can only be the third button.
    WriteValue(FParam, Rad_1->IsChecked() ? 0 : Rad_2->IsChecked() ? 1 : 2);
}

TFrame_CmdVisibility::TFrame_CmdVisibility(QWidget *AParent)
    : TFrame_CmdThreeWay(AParent, QStringLiteral("Value"), MessageTable[msgInteractionVisibled],
                         {MessageTable[msgInteractionShow], MessageTable[msgInteractionHide],
                          MessageTable[msgInteractionToggle]})
{
    // The base constructor has already appended the delay editor, so the animation editor is added
    // after it, with its auto-reverse option turned off. LayoutFrame follows once both are in
    // place.
    Manager()->AppendAnimate(Lay_Ani)->SetIsUsedAutoReverse(false);
    LayoutFrame();
}

TFrame_CmdPopup::TFrame_CmdPopup(QWidget *AParent)
    : TFrame_CmdThreeWay(AParent, QStringLiteral("Value"), MessageTable[msgInteractionPopupState],
                         {MessageTable[msgInteractionPopup], MessageTable[msgInteractionClose],
                          MessageTable[msgInteractionToggle]})
{
    // Uses the same "Value" parameter and numbering as the visibility frame, but adds no animation
    // editor.
    LayoutFrame();
}

// --- Hover ------------------------------------------------------------------------

TFrame_CmdHover::TFrame_CmdHover(QWidget *AParent) : TCmdParamFrameBase(AParent)
{
    // There is nothing to edit, so the content takes no height and neither an animation nor a
    // delay editor is appended.
    Lay_Content->setFixedHeight(0);
    LayoutFrame();
}

// --- Scroll Position ----------------------------------------------------------------

TFrame_CmdScroll::TFrame_CmdScroll(QWidget *AParent) : TCmdParamFrameBase(AParent)
{
    // The command stores the position in the list, so the order of the entries is part of the
    // stored meaning. The list is filled before the handler is connected, which keeps the
    // automatic first selection from being written.
    Lay_Content->setFixedHeight(ParamRowHeight);
    Lbl_Title = AddTitle(Lay_Content, MessageTable[msgScrollTo]);
    Cmb_ScrollTo = new TVaskComboBox(Lay_Content);
    Cmb_ScrollTo->addItems(EnumDisplayTexts(QMetaEnum::fromType<TScrollPosition>()));
    Cmb_ScrollTo->setGeometry(ParamTitleWidth, 0, 120, ParamRowHeight);
    connect(Cmb_ScrollTo, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (CanWrite())
            WriteValue(QStringLiteral("ScrollTo"), i);
    });
    // The command scrolls before any delay could apply, so no delay editor.
    LayoutFrame();
}

// A number beyond the list leaves the combo with no selection.
void TFrame_CmdScroll::LoadCommand(TInteractiveTarget *)
{
    Cmb_ScrollTo->setCurrentIndex(Command()->GetValue(QStringLiteral("ScrollTo")).toInt());
}

// --- Switch Stack Panel ---------------------------------------------------------------

TFrame_StackPanelSwitch::TFrame_StackPanelSwitch(QWidget *AParent) : TCmdParamFrameBase(AParent)
{
    // The list stays empty here because its entries come from the target's panels, which are known
    // only in LoadCommand.
    Lay_Content->setFixedHeight(ParamRowHeight);
    Label1 = AddTitle(Lay_Content, MessageTable[msgInteractionSwitchTo]);
    Cmb_TargetCom = new TVaskComboBox(Lay_Content);
    Cmb_TargetCom->setGeometry(ParamTitleWidth, 0, 140, ParamRowHeight);
    // The key "SelecedIndex" is spelled the same way in LoadCommand. Changing the spelling in one
    // place would separate what is written from what is read.
    connect(Cmb_TargetCom, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (CanWrite())
            WriteValue(QStringLiteral("SelecedIndex"), i);
    });
    Manager()->AppendDelayFrame(Lay_Delay);
    LayoutFrame();
}

// Rebuilds the list from the panels of the target. Without a target the previous list stays, and a
// target that is neither kind of panel raises EZvException before the list is touched. A target
// offering both interfaces is treated as a stack.
void TFrame_StackPanelSwitch::LoadCommand(TInteractiveTarget *Target)
{
    QObject *target = Target ? Target->TargetCom() : nullptr;
    if (!target)
        return;
    auto *stack = dynamic_cast<IStackPanelCom *>(target);
    auto *content = dynamic_cast<IContentPanelCom *>(target);
    if (!stack && !content)
        throw EZvException(QStringLiteral("A TZorvStackPanel or TZorvContentPanel excepted."));
    // Clearing and refilling move the combo's index, to -1 and then to the first entry, and emit
    // its signal. CanWrite() must be false during loading, or these passing values would replace
    // the stored index.
    Cmb_TargetCom->clear();
    int count = 0;
    if (stack) {
        const QStringList tags = stack->GetChildTags();
        Cmb_TargetCom->addItems(tags);
        // The limit is the number of panels, not of tags, since the stored index refers to a
        // panel.
        count = int(stack->GetPanelItems().size());
    } else {
        const QList<TZorvComponent *> items = content->GetPanelItems();
        // A null panel still gets an entry, with empty text, so that list positions and panel
        // indexes stay equal.
        for (TZorvComponent *c : items)
            Cmb_TargetCom->addItem(c ? c->Alias() : QString());
        count = int(items.size());
    }
    int index = Command()->GetValue(QStringLiteral("SelecedIndex")).toInt();
    // A stored index may point past the panels that exist now. With three panels the valid range
    // is 0 to 2, and a 3 is shown as no selection.
    if (index < 0 || index >= count)
        index = -1;
    Cmb_TargetCom->setCurrentIndex(index);
}

// --- registration -------------------------------------------------------------------

void RegisterInteractiveCmdFrames()
{
    // Wraps a maker into a factory that builds a new frame under the parent it is given. The maker
    // is copied into the factory, which is called after this function has returned. The declared
    // return type turns the different frame pointers into QWidget pointers.
    auto reg = [](const char *AName, auto AMake) {
        RegisterInteractiveCmdFrameClass(QString::fromLatin1(AName), [AMake](QWidget *AParent) -> QWidget * {
            return AMake(AParent);
        });
    };
    // The names are plain strings that the compiler cannot check against the classes, so a renamed
    // class needs its entry changed by hand. A new frame needs a line here before it can be
    // created by name.
    reg("TFrame_CmdText", [](QWidget *p) { return new TFrame_CmdText(p); });
    reg("TFrame_CmdColor", [](QWidget *p) { return new TFrame_CmdColor(p); });
    reg("TFrame_CmdVisibility", [](QWidget *p) { return new TFrame_CmdVisibility(p); });
    reg("TFrame_CmdPopup", [](QWidget *p) { return new TFrame_CmdPopup(p); });
    reg("TFrame_CmdHover", [](QWidget *p) { return new TFrame_CmdHover(p); });
    reg("TFrame_CmdScroll", [](QWidget *p) { return new TFrame_CmdScroll(p); });
    reg("TFrame_StackPanelSwitch", [](QWidget *p) { return new TFrame_StackPanelSwitch(p); });
    reg("TFrame_CmdMove", [](QWidget *p) { return new TFrame_CmdMove(p); });
    reg("TFrame_CmdResize", [](QWidget *p) { return new TFrame_CmdResize(p); });
    reg("TFrame_CmdScale", [](QWidget *p) { return new TFrame_CmdScale(p); });
    reg("TFrame_CmdRotate", [](QWidget *p) { return new TFrame_CmdRotate(p); });
}
