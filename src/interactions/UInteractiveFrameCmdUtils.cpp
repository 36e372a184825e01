/*
 * Builds the common parts of panels that edit an interactive command and keeps them tied to the
 * command being edited. TCmdParamFrameBase::SetCommandValue passes a command to its manager, which
 * hands it to the animation and delay frames and then hooks its change callbacks. The frames load
 * their controls from the command's named values and write edits back with SetValue; the manager
 * forwards the resulting notifications to the panel. FIsChangeAllow, held by the base and passed
 * down, gates those writes. Append the frames before setting a command, because a frame added
 * later is not given the current one.
 */
#include "UInteractiveFrameCmdUtils.h"

#include <controls/VaskControls.h>
#include <controls/VaskSmallControls.h>
#include <document/UZorvInteractiveTypes.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvStrArrays.h>

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QMetaEnum>

namespace {

constexpr int FramePadding = 10;

// Margins and spacing are zeroed because FitHeight and LayoutFrame add up heights by hand; style
// defaults would make their sums too small.
QVBoxLayout *Column(QWidget *AOwner)
{
    auto *l = new QVBoxLayout(AOwner);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return l;
}

QHBoxLayout *Row(QWidget *AOwner)
{
    auto *l = new QHBoxLayout(AOwner);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return l;
}


/** A spin box with its "ms" unit, over a small caption: the 38-pixel block of both frames. */
QWidget *SpinBlock(QWidget *AParent, int AWidth, TVaskSpinBox *&ASpin, QLabel *&AUnit, QLabel *&ACaption,
                   const QString &ACaptionText)
{
    auto *block = new QWidget(AParent);
    // The 38 pixels must hold the ParamRowHeight row, the 2-pixel gap and the 14-pixel caption.
    // TAniFrameControl and TDelayFrameControl repeat the number in their own heights.
    block->setFixedSize(AWidth, 38);
    QVBoxLayout *v = Column(block);
    auto *row = new QWidget(block);
    row->setFixedHeight(ParamRowHeight);
    QHBoxLayout *h = Row(row);
    ASpin = MakeParamSpinBox(row, 0, 1000000, 100);
    AUnit = new QLabel(QStringLiteral("ms"), row);
    // Fixed before the caption is made, since the label's width becomes the caption's right
    // margin.
    AUnit->setFixedWidth(20);
    AUnit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    h->addWidget(ASpin);
    h->addWidget(AUnit);
    v->addWidget(row);
    v->addSpacing(2);
    ACaption = MakeSmallCaption(block, ACaptionText);
    // Centred under the box, not under the unit.
    ACaption->setContentsMargins(0, 0, AUnit->width(), 0);
    v->addWidget(ACaption);
    return block;
}

} // namespace

QLabel *MakeSmallCaption(QWidget *AParent, const QString &AText)
{
    auto *l = new QLabel(AText, AParent);
    QFont f = l->font();
    f.setPixelSize(11);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    l->setFixedHeight(14);
    return l;
}

// Makes a whole-number box. AMin, AMax and AStep are in the unit of the value itself.
TVaskSpinBox *MakeParamSpinBox(QWidget *AParent, double AMin, double AMax, double AStep)
{
    auto *s = new TVaskSpinBox(AParent);
    s->setObjectName(QStringLiteral("spinbox1style"));
    s->setDecimals(0);
    s->setRange(AMin, AMax);
    s->setSingleStep(AStep);
    s->setFixedHeight(ParamRowHeight);
    // valueChanged fires while the user types, so entering 250 in an emptied box reports 2, 25 and
    // then 250, and the frames write each of them to the command.
    s->setKeyboardTracking(true);
    return s;
}

// Returns one text per key, in key order, and never skips one. TAniFrameControl relies on this
// when it uses the combo box index as the enum value, which also requires keys numbered 0, 1, 2
// and so on.
QStringList EnumDisplayTexts(const QMetaEnum &AEnum)
{
    QStringList r;
    for (int i = 0; i < AEnum.keyCount(); ++i) {
        QString text;
        // Before any language is loaded there are no texts (and asking would
        // make the manager): the value's own name still tells what it is.
        if (HasEnumStrManager()) {
            // A failed lookup leaves the text empty, so the key name is used below and the list
            // keeps its length.
            try {
                text = GetEnumNameStrOf(AEnum, AEnum.value(i));
            } catch (const std::exception &) {
            }
        }
        r << (text.isEmpty() ? QString::fromLatin1(AEnum.key(i)) : text);
    }
    return r;
}

// --- manager ---------------------------------------------------------------

TCommonCmdParamPanelManager::TCommonCmdParamPanelManager(IInteractiveCmdParamPanel *AOwner)
    : QObject(AOwner ? AOwner->PanelWidget() : nullptr), FPanel(AOwner)
{
}

TCommonCmdParamPanelManager::~TCommonCmdParamPanelManager()
{
    // The command may outlive the manager, so its callbacks are removed here.
    Unhook();
}

// Clears both callbacks on the current command, so that it stops reporting to this panel. Does
// nothing when no command is set.
void TCommonCmdParamPanelManager::Unhook()
{
    if (TInteractiveCommand *c = FCommand.get()) {
        c->OnValueChange = nullptr;
        c->OnValueChangeBefore = nullptr;
    }
}

// Makes the animation frame and, given a parent, shows that parent and fits it around the frame.
// Without a parent the caller has to place and own the result.
TAniFrameControl *TCommonCmdParamPanelManager::AppendAnimate(QWidget *AParent)
{
    FAnimateFrame = new TAniFrameControl(AParent);
    if (AParent) {
        AParent->setVisible(true);
        // The frame's constructor has already fixed its height through FitHeight, so it can be
        // copied before anything is laid out.
        AParent->setFixedHeight(FAnimateFrame->height());
        if (!AParent->layout())
            Column(AParent);
        AParent->layout()->addWidget(FAnimateFrame);
    }
    // Brings the new frame in line with a permission that may have been set before it existed.
    FAnimateFrame->SetIsChangeAllow(FIsChangeAllow);
    return FAnimateFrame;
}

TDelayFrameControl *TCommonCmdParamPanelManager::AppendDelayFrame(QWidget *AParent)
{
    FDelayFrame = new TDelayFrameControl(AParent);
    if (AParent) {
        AParent->setVisible(true);
        AParent->setFixedHeight(FDelayFrame->height());
        if (!AParent->layout())
            Column(AParent);
        AParent->layout()->addWidget(FDelayFrame);
    }
    FDelayFrame->SetIsChangeAllow(FIsChangeAllow);
    return FDelayFrame;
}

void TCommonCmdParamPanelManager::SetCommandValue(TInteractiveCommand *ACommand)
{
    // Comes first, while FCommand still names the old command. It also silences a command that is
    // set again, so loading the frames below announces nothing to the panel.
    Unhook();
    FCommand = ACommand;
    // Null is passed on as well, so the frames let go of the old command.
    if (FAnimateFrame)
        FAnimateFrame->SetCommand(ACommand);
    if (FDelayFrame)
        FDelayFrame->SetCommand(ACommand);
    if (!ACommand)
        return;
    // The callbacks live in the command and may be called after the manager is gone, so they hold
    // a guarded pointer instead of this.
    QPointer<TCommonCmdParamPanelManager> self(this);
    ACommand->OnValueChangeBefore = [self](TInteractiveCommand *) {
        if (!self || !self->FPanel)
            return;
        // The handler is fetched at each call, so one assigned later still takes effect. Unlike
        // the callback below, this one does not look at visibility.
        if (TParamNotifyEvent e = self->FPanel->GetOnCommandValueChangeBefore())
            e(self->FPanel->PanelWidget());
    };
    ACommand->OnValueChange = [self](const QString &, const QVariant &ANew, const QVariant &AOld) {
        if (!self || !self->FPanel)
            return;
        QWidget *w = self->FPanel->PanelWidget();
        // A change made while the frame is hidden is kept but not announced.
        if (!w || !w->isVisible() || ANew == AOld)
            return;
        if (TParamNotifyEvent e = self->FPanel->GetOnCommandValueChange())
            e(w);
    };
}

void TCommonCmdParamPanelManager::SetIsChangeAllow(bool AValue)
{
    FIsChangeAllow = AValue;
    if (FAnimateFrame)
        FAnimateFrame->SetIsChangeAllow(AValue);
    if (FDelayFrame)
        FDelayFrame->SetIsChangeAllow(AValue);
}

// --- frame base --------------------------------------------------------------

TCmdParamFrameBase::TCmdParamFrameBase(QWidget *AParent) : QWidget(AParent)
{
    FManager = new TCommonCmdParamPanelManager(this);
    QVBoxLayout *v = Column(this);
    // The left side has no padding. LayoutFrame counts the top and bottom padding as 2 *
    // FramePadding.
    v->setContentsMargins(0, FramePadding, FramePadding, FramePadding);
    Lay_Content = new QWidget(this);
    Lay_Content->setObjectName(QStringLiteral("Lay_Content"));
    Lay_Ani = new QWidget(this);
    Lay_Ani->setObjectName(QStringLiteral("Lay_Ani"));
    // Hidden until AppendAnimate is given it as parent and shows it. The delay area below is kept
    // at height 0 instead, so that LayoutFrame can always add it.
    Lay_Ani->setVisible(false);
    Lay_Delay = new QWidget(this);
    Lay_Delay->setObjectName(QStringLiteral("Lay_Delay"));
    Lay_Delay->setFixedHeight(0);
    v->addWidget(Lay_Content);
    v->addWidget(Lay_Ani);
    v->addWidget(Lay_Delay);
    v->addStretch(1);
}

void TCmdParamFrameBase::SetIsChangeAllow(bool AValue)
{
    FIsChangeAllow = AValue;
    FManager->SetIsChangeAllow(AValue);
}

void TCmdParamFrameBase::SetCommandValue(TInteractiveTarget *Target, TInteractiveCommand *Command)
{
    FCommand = Command;
    FManager->SetCommandValue(Command);
    // Runs after the manager has loaded its frames and hooked the command. LoadCommand is not
    // called for a null command, so controls keep what they last showed.
    if (Command)
        LoadCommand(Target);
}

// Writes one named value for a derived frame. The value is dropped when no command is set or
// changes are not allowed.
void TCmdParamFrameBase::WriteValue(const QString &AParam, const QVariant &AValue)
{
    if (TInteractiveCommand *c = FCommand.get(); c && FIsChangeAllow)
        c->SetValue(AParam, AValue);
}

// Sums maximum heights, which equal the real ones only for parts with a fixed height, so
// Lay_Content must have one before this call. With content of 60, no animation and a 38-pixel
// delay frame, the result is 20 + 60 + 38 = 118.
void TCmdParamFrameBase::LayoutFrame()
{
    int h = 2 * FramePadding + Lay_Content->maximumHeight();
    // isHidden tells whether the part itself was hidden; isVisible would be false for everything
    // until the panel is on screen.
    if (!Lay_Ani->isHidden())
        h += Lay_Ani->maximumHeight();
    h += Lay_Delay->maximumHeight();
    setFixedHeight(h);
}

// The label is placed by coordinates, so ATop must match the row it belongs to; no layout moves
// it.
QLabel *TCmdParamFrameBase::AddTitle(QWidget *AParent, const QString &AText, int ATop)
{
    auto *l = new QLabel(AText, AParent);
    l->setGeometry(0, ATop, ParamTitleWidth, ParamRowHeight);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

// --- animation frame -----------------------------------------------------------

TAniFrameControl::TAniFrameControl(QWidget *AParent) : QWidget(AParent)
{
    QVBoxLayout *v = Column(this);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("Splite_Top"));
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:#B9B9B9;border:none;"));
    v->addWidget(line);
    v->addSpacing(10);

    Lay_Content = new QWidget(this);
    QHBoxLayout *content = Row(Lay_Content);
    auto *title = new QWidget(Lay_Content);
    title->setFixedWidth(ParamTitleWidth);
    Lab_Title = new QLabel(MessageTable[msgAni], title);
    Lab_Title->setGeometry(0, 0, ParamTitleWidth, ParamRowHeight);
    content->addWidget(title, 0, Qt::AlignTop);
    auto *param = new QWidget(Lay_Content);
    QVBoxLayout *rows = Column(param);
    content->addWidget(param, 1);

    auto *first = new QWidget(param);
    first->setFixedHeight(38);
    QHBoxLayout *firstRow = Row(first);
    auto *ani = new QWidget(first);
    ani->setFixedSize(85, 38);
    QVBoxLayout *aniCol = Column(ani);
    Cmb_Ani = new TVaskComboBox(ani);
    Cmb_Ani->setFixedHeight(ParamRowHeight);
    Cmb_Ani->setMaxVisibleItems(20);
    Cmb_Ani->addItems(EnumDisplayTexts(QMetaEnum::fromType<TAniInterpolationType>()));
    aniCol->addWidget(Cmb_Ani);
    aniCol->addSpacing(2);
    Lab_Interpolation = MakeSmallCaption(ani, MessageTable[msgInterpolation]);
    aniCol->addWidget(Lab_Interpolation);
    firstRow->addWidget(ani);
    firstRow->addSpacing(6);
    firstRow->addWidget(SpinBlock(first, 90, Spn_AniDuration, Lab_ms, Lab_AniDuartion,
                                  MessageTable[msgInteractionAniDuartion]));
    firstRow->addStretch(1);
    rows->addWidget(first);

    // The 6-pixel gap lies inside the row above the box, so hiding a row removes its gap too.
    auto addCheckRow = [&](QWidget *&ARow, TVaskCheckBox *&ABox, const QString &AText, int ALeft) {
        ARow = new QWidget(param);
        ARow->setFixedHeight(ParamRowHeight + 6);
        ABox = new TVaskCheckBox(ARow);
        ABox->setText(AText);
        ABox->setGeometry(ALeft, 6, 200, ParamRowHeight);
        rows->addWidget(ARow);
    };
    addCheckRow(Lay_AutoRevers, Chk_AutoReverse, MessageTable[msgInteractionAutoReverse], 0);
    addCheckRow(Lay_loop, Chk_Loop, MessageTable[msgInteractionLoop], 0);
    addCheckRow(Lay_Close, Chk_ClickToClose, MessageTable[msgInteractionClickToClose], 0);
    addCheckRow(Lay_out, Chk_Out, MessageTable[msgInteractionInverse], 10);
    // Loop, click-to-close and inverse are kept in the model but not offered.
    Lay_loop->setVisible(false);
    Lay_Close->setVisible(false);
    Lay_out->setVisible(false);
    rows->addStretch(1);
    v->addWidget(Lay_Content);
    v->addStretch(1);

    // Connected only after the list is filled and the other controls exist. Filling changes the
    // index, and InterpolationChanged uses the spin box and the auto-reverse box.
    connect(Cmb_Ani, &QComboBox::currentIndexChanged, this, [this](int i) { InterpolationChanged(i); });
    connect(Spn_AniDuration, &QDoubleSpinBox::valueChanged, this, [this](double d) {
        // The value passes through float, the precision SetCommand reads it back with.
        if (FIsChangeAllow && FCommand)
            FCommand->SetValue(QStringLiteral("AniDuration"), double(float(d)));
    });
    connect(Chk_AutoReverse, &QCheckBox::toggled, this, [this](bool b) {
        if (FIsChangeAllow && FCommand)
            FCommand->SetValue(QStringLiteral("AniAutoReverse"), b);
    });
    FitHeight();
}

int TAniFrameControl::TypeIndex() const
{
    return Cmb_Ani->currentIndex();
}

float TAniFrameControl::Duration() const
{
    return Spn_AniDuration->Value();
}

bool TAniFrameControl::AutoReverse() const
{
    return Chk_AutoReverse->isChecked();
}

bool TAniFrameControl::InterpolationTypeOut() const
{
    return Chk_Out->isChecked();
}

void TAniFrameControl::SetCommand(TInteractiveCommand *ACommand)
{
    // Set before the controls are loaded, because their signals may write at once; the writes then
    // go to the new command and not to the old one.
    FCommand = ACommand;
    if (!ACommand)
        return;
    const int index = ACommand->GetValue(QStringLiteral("AniInterpolation")).toInt();
    // setCurrentIndex sends no signal for an unchanged index, so the handler is called directly to
    // refresh the enabled states.
    if (Cmb_Ani->currentIndex() == index)
        InterpolationChanged(index);
    else
        Cmb_Ani->setCurrentIndex(index);
    Spn_AniDuration->SetValue(ACommand->GetValue(QStringLiteral("AniDuration")).toFloat());
    // The box is hidden and has no handler here; it just carries the stored value for
    // InterpolationTypeOut.
    Chk_Out->setChecked(ACommand->GetValue(QStringLiteral("AniInterpolationTypeOut")).toBool());
    Chk_AutoReverse->setChecked(ACommand->GetValue(QStringLiteral("AniAutoReverse")).toBool());
}

// Index 0 disables duration and auto-reverse but leaves their values alone. An index of -1,
// meaning no selection, is not written.
void TAniFrameControl::InterpolationChanged(int AIndex)
{
    Spn_AniDuration->setEnabled(AIndex != 0);
    Lab_AniDuartion->setEnabled(AIndex != 0);
    Chk_AutoReverse->setEnabled(AIndex != 0 && FIsUsedAutoReverse);
    if (FIsChangeAllow && FCommand && AIndex >= 0)
        FCommand->SetValue(QStringLiteral("AniInterpolation"), QVariant::fromValue(quint32(AIndex)));
}

void TAniFrameControl::SetIsUsedAutoReverse(bool AValue)
{
    FIsUsedAutoReverse = AValue;
    Lay_AutoRevers->setVisible(AValue);
    Chk_AutoReverse->setEnabled(AValue && Cmb_Ani->currentIndex() != 0);
    FitHeight();
    // AppendAnimate fixed the parent to the old height, so it must follow. An enclosing
    // TCmdParamFrameBase is not resized here; its LayoutFrame has to run again afterwards.
    if (QWidget *p = parentWidget())
        p->setFixedHeight(height());
}

void TAniFrameControl::FitHeight()
{
    // Starts with the 38-pixel first row and adds the check rows that are not hidden. The final 1
    // + 10 is the separator and the space below it, so with no check row the frame is 49 pixels
    // high.
    int sum = 38;
    for (QWidget *row : {Lay_AutoRevers, Lay_loop, Lay_Close, Lay_out})
        if (!row->isHidden())
            sum += row->maximumHeight();
    Lay_Content->setFixedHeight(sum);
    setFixedHeight(sum + 1 + 10);
}

// --- delay frame -------------------------------------------------------------

TDelayFrameControl::TDelayFrameControl(QWidget *AParent) : QWidget(AParent)
{
    QHBoxLayout *h = Row(this);
    // Leaves the title column empty, so the box lines up with the parameters of the animation
    // frame.
    h->addSpacing(ParamTitleWidth);
    // 112 pixels for the box plus the 20 of the unit label.
    QWidget *block = SpinBlock(this, 112 + 20, Spn_delay, Lab_ms, Lab_Delay, MessageTable[msgAniDelayTitle]);
    h->addWidget(block, 0, Qt::AlignTop);
    h->addStretch(1);
    Spn_delay->SetValue(0);
    setFixedHeight(38);
    connect(Spn_delay, &QDoubleSpinBox::valueChanged, this, [this](double d) {
        if (FIsChangeAllow && FCommand)
            FCommand->SetValue(QStringLiteral("Delay"), double(float(d)));
    });
}

void TDelayFrameControl::SetCommand(TInteractiveCommand *ACommand)
{
    FCommand = ACommand;
    // Without a command the box keeps its last number, but the handler then writes nothing.
    if (ACommand)
        Spn_delay->SetValue(ACommand->GetValue(QStringLiteral("Delay")).toFloat());
}

float TDelayFrameControl::Delay() const
{
    return Spn_delay->Value();
}
