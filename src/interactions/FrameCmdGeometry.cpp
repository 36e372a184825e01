/*
 * These are the parameter editors for four geometry commands: move, resize, scale and rotate. A
 * constructor places its controls in Lay_Content, sets that panel's height, appends the animation
 * and delay editors, and connects the handlers last, so building the frame writes nothing.
 * LoadCommand then copies the stored parameters of Command() into the controls, and a user's edit
 * goes back through WriteValue under the same parameter names. The handlers ask CanWrite() first,
 * or in the scale frame FIsChangeAllow and FCommand. FCanChange and FBinding additionally hold
 * back changes that the code itself makes to the spin boxes.
 */
#include "FrameCmdGeometry.h"

#include <components/UZorvComBase.h>
#include <controls/VaskControls.h>
#include <controls/VaskSmallControls.h>
#include <document/UZorvInteractiveTypes.h>
#include <foundation/UMessageTable.h>
#include <foundation/ZvValueForms.h>

#include <QLabel>
#include <QLocale>
#include <QMetaEnum>

#include <cmath>

namespace {

constexpr int RowHeight = ParamRowHeight;
constexpr int TitleWidth = ParamTitleWidth;
// A second box starts SpinWidth + 26 = 92 pixels after the first. The box takes 66, the gap 2 and
// the unit label 20, which makes 88 and leaves 4 pixels between the columns. A wider box or unit
// means changing the 26 wherever it appears.
constexpr int SpinWidth = 66;

QLabel *Unit(QWidget *AParent, const QString &AText, int AX, int AY)
{
    auto *l = new QLabel(AText, AParent);
    l->setGeometry(AX, AY, 20, RowHeight);
    return l;
}

QLabel *Caption(QWidget *AParent, const QString &AText, int AX, int AY, int AWidth)
{
    QLabel *l = MakeSmallCaption(AParent, AText);
    l->setGeometry(AX, AY, AWidth, 14);
    return l;
}

/** A spin box with its unit and the caption under it, starting at AX. */
TVaskSpinBox *SpinWithCaption(QWidget *AParent, int AX, int AY, double AMin, double AMax, double AStep,
                              const QString &AUnit, const QString &ACaption)
{
    // The caption sits 2 pixels below the box, so the whole block is RowHeight + 16 pixels tall. A
    // parent of fixed height needs room for that.
    TVaskSpinBox *s = MakeParamSpinBox(AParent, AMin, AMax, AStep);
    s->setGeometry(AX, AY, SpinWidth, RowHeight);
    Unit(AParent, AUnit, AX + SpinWidth + 2, AY);
    Caption(AParent, ACaption, AX, AY + RowHeight + 2, SpinWidth);
    return s;
}

TVaskCheckBox *Check(QWidget *AParent, const QString &AText, int AX, int AY)
{
    auto *c = new TVaskCheckBox(AParent);
    c->setText(AText);
    c->setGeometry(AX, AY, 200, RowHeight);
    return c;
}

// Returns the panel itself and hands its holder back through ALayout. The caller keeps both, and
// the holder owns the panel as its Qt parent.
TPointPanel *PointPanelAt(QWidget *AParent, int AX, int AY, QWidget *&ALayout)
{
    ALayout = new QWidget(AParent);
    ALayout->setGeometry(AX, AY, 48 + 10, 48);
    auto *p = new TPointPanel(ALayout);
    p->setGeometry(0, 0, 48, 48);
    return p;
}

// Reads a number that may be stored as invariant text or as a numeric variant. The text is tried
// first, then the variant's own conversion. A failed conversion, an infinity or a NaN gives 0, so
// a spin box never receives a value it cannot show.
double InvariantNumber(const QVariant &AValue)
{
    // What no double holds ("1e400", "inf", "nan") shows as text that is no number: 0.
    if (const auto d = TryStrToDoubleInv(AValue.toString()))
        return *d;
    bool ok = false;
    const double d = AValue.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

} // namespace

// --- Move --------------------------------------------------------------------------

TFrame_CmdMove::TFrame_CmdMove(QWidget *AParent) : TCmdParamFrameBase(AParent)
{
    // The combo is filled before its handler is connected. Adding the first item selects it and
    // emits currentIndexChanged, which must not count as a user's choice.
    Lay_Mode = new QWidget(Lay_Content);
    Lay_Mode->setGeometry(0, 0, 400, RowHeight);
    Lab_MoveMode = AddTitle(Lay_Mode, MessageTable[msgInteractionMoveMode]);
    Cmb_MoveMode = new TVaskComboBox(Lay_Mode);
    Cmb_MoveMode->addItems(EnumDisplayTexts(QMetaEnum::fromType<TCommandMoveMode>()));
    Cmb_MoveMode->setGeometry(TitleWidth, 0, 120, RowHeight);

    Lay_Move = new QWidget(Lay_Content);
    // The coordinate block starts at 28 and is 40 high, so it ends at the 68 pixels that ShowMode
    // gives the content in these modes.
    Lay_Move->setGeometry(TitleWidth, 28, 200, 40);
    Spn_X = SpinWithCaption(Lay_Move, 0, 0, -100000, 100000, 10, QStringLiteral("px"), QStringLiteral("X"));
    Spn_Y = SpinWithCaption(Lay_Move, SpinWidth + 26, 0, -100000, 100000, 10, QStringLiteral("px"),
                            QStringLiteral("Y"));

    // The direction row fits under the mode row within the 40 pixels of this mode.
    constexpr int DirectionHeight = 18;
    Lay_direction = new QWidget(Lay_Content);
    Lay_direction->setGeometry(TitleWidth, RowHeight, 240, DirectionHeight);
    Lay_Direction_Hori = new QWidget(Lay_direction);
    Lay_Direction_Hori->setGeometry(0, 0, 240, DirectionHeight);
    Lay_Direction_vert = new QWidget(Lay_direction);
    Lay_Direction_vert->setGeometry(0, 0, 240, DirectionHeight);
    // The group name ties a pair of buttons together, so left and right exclude each other
    // independently of up and down. With a width of 110 and the second button at 112, the two stay
    // 2 pixels apart.
    auto radio = [](QWidget *AParent, const QString &AGroup, const QString &AText, int AX) {
        auto *r = new TVaskRadioButton(AParent);
        r->SetGroupName(AGroup);
        r->SetText(AText);
        r->setGeometry(AX, 0, 110, DirectionHeight);
        return r;
    };
    Rad_Left = radio(Lay_Direction_Hori, QStringLiteral("MoveHori"), MessageTable[msgInteractionMoveLeft], 0);
    Rad_Right = radio(Lay_Direction_Hori, QStringLiteral("MoveHori"), MessageTable[msgInteractionMoveRight], 112);
    Rad_Up = radio(Lay_Direction_vert, QStringLiteral("MoveVert"), MessageTable[msgInteractionMoveUp], 0);
    Rad_Down = radio(Lay_Direction_vert, QStringLiteral("MoveVert"), MessageTable[msgInteractionMoveDown], 112);

    Manager()->AppendAnimate(Lay_Ani);
    Manager()->AppendDelayFrame(Lay_Delay);
    // Besides picking the rows to show, this sets the content height and does the first
    // LayoutFrame, which is why the constructor makes no such call itself.
    ShowMode(0);

    // An index of -1 means that nothing is selected, and it is not stored. The handler also leaves
    // the rows alone while writing is barred, so LoadCommand has to call ShowMode itself.
    connect(Cmb_MoveMode, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!CanWrite() || i == -1)
            return;
        // The boxes keep their numbers across "By" and "To" until the user edits them.
        ShowMode(i);
        WriteValue(QStringLiteral("MoveMode"), i);
    });
    // The mode is looked up at the moment of the edit, so one connection serves both parameter
    // pairs. With index 0 the X box writes "ByX", otherwise "ToX". The names are captured by value
    // because the handler outlives this constructor.
    auto spin = [this](TVaskSpinBox *ABox, const QString &ABy, const QString &ATo) {
        connect(ABox, &QDoubleSpinBox::valueChanged, this, [this, ABox, ABy, ATo] {
            if (CanWrite())
                WriteValue(Cmb_MoveMode->currentIndex() == 0 ? ABy : ATo, SpinText(ABox));
        });
    };
    spin(Spn_X, QStringLiteral("ByX"), QStringLiteral("ToX"));
    spin(Spn_Y, QStringLiteral("ByY"), QStringLiteral("ToY"));
    // A switch of choice can report a change from the button being cleared as well as from the one
    // being checked. Testing the sender lets just the checked one write. The numbers run on across
    // both pairs: left 0, right 1, up 2, down 3.
    for (TVaskRadioButton *r : {Rad_Left, Rad_Right})
        r->OnChange = [this](QObject *s) {
            if (CanWrite() && static_cast<TVaskRadioButton *>(s)->IsChecked())
                WriteValue(QStringLiteral("MovePlaceHori"), Rad_Left->IsChecked() ? 0 : 1);
        };
    for (TVaskRadioButton *r : {Rad_Up, Rad_Down})
        r->OnChange = [this](QObject *s) {
            if (CanWrite() && static_cast<TVaskRadioButton *>(s)->IsChecked())
                WriteValue(QStringLiteral("MovePlaceVert"), Rad_Up->IsChecked() ? 2 : 3);
        };
}

// The C locale gives a decimal point and no group separators whatever the user's settings are. A
// value of 12.5 in a box with two decimals becomes "12.50", and InvariantNumber reads it back on
// loading.
QString TFrame_CmdMove::SpinText(const TVaskSpinBox *ABox)
{
    return QLocale::c().toString(ABox->value(), 'f', ABox->decimals());
}

// Modes 0 and 1 show the coordinate boxes in 68 pixels, while the direction modes need 40.
// LayoutFrame comes last because it has to work with the new height.
void TFrame_CmdMove::ShowMode(int AMode)
{
    const bool byTo = AMode == 0 || AMode == 1;
    Lay_Move->setVisible(byTo);
    Lay_direction->setVisible(!byTo);
    Lay_Content->setFixedHeight(byTo ? 68 : 40);
    Lay_Direction_Hori->setVisible(AMode == 2);
    Lay_Direction_vert->setVisible(AMode != 2);
    LayoutFrame();
}

// Expects Command() to be set, since it is used without a test. Just the controls of the stored
// mode are filled, and those of the other modes keep what they had.
void TFrame_CmdMove::LoadCommand(TInteractiveTarget *)
{
    TInteractiveCommand *c = Command();
    const int mode = c->GetValue(QStringLiteral("MoveMode")).toInt();
    Cmb_MoveMode->setCurrentIndex(mode);
    // The switch uses the combo's index rather than the stored number. A number outside the list
    // leaves the combo at -1, which falls to the default branch and loads nothing.
    switch (Cmb_MoveMode->currentIndex()) {
    case 0:
    case 1: {
        const bool by = Cmb_MoveMode->currentIndex() == 0;
        Spn_X->SetValue(float(InvariantNumber(c->GetValue(by ? QStringLiteral("ByX") : QStringLiteral("ToX")))));
        Spn_Y->SetValue(float(InvariantNumber(c->GetValue(by ? QStringLiteral("ByY") : QStringLiteral("ToY")))));
        break;
    }
    case 2: {
        const bool left = c->GetValue(QStringLiteral("MovePlaceHori")).toInt() == 0;
        Rad_Left->SetIsChecked(left);
        Rad_Right->SetIsChecked(!left);
        break;
    }
    case 3: {
        // The vertical pair is stored as 2 and 3, so up is tested against 2, unlike the horizontal
        // pair, which starts at 0.
        const bool up = c->GetValue(QStringLiteral("MovePlaceVert")).toInt() == 2;
        Rad_Up->SetIsChecked(up);
        Rad_Down->SetIsChecked(!up);
        break;
    }
    default:
        break;
    }
    // Needed even though the combo was set above: it emits no signal when its index stays the
    // same, and its handler does nothing while writing is barred.
    ShowMode(Cmb_MoveMode->currentIndex());
}

// --- Resize ------------------------------------------------------------------------

TFrame_CmdResize::TFrame_CmdResize(QWidget *AParent) : TCmdParamFrameBase(AParent)
{
    // The rows start at 0, 44 and 72, and the 48 pixel point panel closes the content at 120.
    // Moving a row means adjusting the fixed height too.
    Lab_Mode = AddTitle(Lay_Content, MessageTable[msgInteractionResizeTo]);
    Spn_W = SpinWithCaption(Lay_Content, TitleWidth, 0, 0, 100000, 10, QStringLiteral("px"), MessageTable[msgWiden]);
    Spn_H = SpinWithCaption(Lay_Content, TitleWidth + SpinWidth + 26, 0, 0, 100000, 10, QStringLiteral("px"),
                            MessageTable[msgHeighten]);
    Chk_ValueMode = Check(Lay_Content, MessageTable[msgInteractionResizeMode], TitleWidth, 44);
    FPointPanel = PointPanelAt(Lay_Content, TitleWidth, 72, Lay_Dir);
    Lay_Content->setFixedHeight(72 + 48);
    Manager()->AppendAnimate(Lay_Ani);
    Manager()->AppendDelayFrame(Lay_Delay);
    LayoutFrame();

    // A checked box is stored as 0 and means a relative size, an unchecked one as 1 and means an
    // absolute size. The mode is written before ApplyValueMode resets the numbers, so they follow
    // the mode they belong to.
    connect(Chk_ValueMode, &QCheckBox::toggled, this, [this](bool checked) {
        if (!CanWrite())
            return;
        WriteValue(QStringLiteral("ValueMode"), checked ? 0 : 1);
        // The reset values go through the boxes' own handlers, so they are written too.
        FCanChange = true;
        ApplyValueMode();
    });
    connect(Spn_W, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (CanWrite() && FCanChange)
            WriteValue(QStringLiteral("ToWidth"), v);
    });
    connect(Spn_H, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (CanWrite() && FCanChange)
            WriteValue(QStringLiteral("ToHeight"), v);
    });
    FPointPanel->OnChange = [this](QObject *) {
        if (CanWrite())
            WriteValue(QStringLiteral("ResizeDirection"), ResizeAnchorOfPoint(FPointPanel->SelPointType()));
    };
}

// Resets both boxes to the neutral value of the current mode: 0 for a relative change, the
// target's present size for an absolute one. Without a component as target, neither range nor
// values are touched.
void TFrame_CmdResize::ApplyValueMode()
{
    TInteractiveCommand *c = Command();
    auto *target = c ? qobject_cast<TZorvComponent *>(c->TargetCom.data()) : nullptr;
    if (!target)
        return;
    const bool relative = Chk_ValueMode->isChecked();
    const double w = relative ? 0 : target->Width(), h = relative ? 0 : target->Height();
    // The range is changed before the values are set, because a spin box clamps to its minimum. A
    // relative width of -50 would turn into 0 if the minimum were still 0.
    for (TVaskSpinBox *s : {Spn_W, Spn_H})
        s->setMinimum(relative ? -10000 : 0);
    Spn_W->SetValue(float(w));
    Spn_H->SetValue(float(h));
}

// The order matters here: the check box decides the range, ApplyValueMode sets that range, and the
// stored sizes go in last, replacing the reset values.
void TFrame_CmdResize::LoadCommand(TInteractiveTarget *)
{
    TInteractiveCommand *c = Command();
    Chk_ValueMode->setChecked(c->GetValue(QStringLiteral("ValueMode")).toInt() == 0);
    // While this is false the size handlers write nothing. The reset in ApplyValueMode therefore
    // cannot replace ToWidth and ToHeight, which are read further down.
    FCanChange = false;
    ApplyValueMode();
    FCanChange = true;
    FPointPanel->SetSelPointType(PointOfResizeAnchor(c->GetValue(QStringLiteral("ResizeDirection")).toInt()));
    double w = c->GetValue(QStringLiteral("ToWidth")).toDouble();
    double h = c->GetValue(QStringLiteral("ToHeight")).toDouble();
    // A shrink was once stored as a positive size with its own flag.
    if (Chk_ValueMode->isChecked() && c->GetValue(QStringLiteral("ResizeType")).toInt() == 1) {
        // With the flag set, a stored 40 is shown as -40. A size that is already negative is left
        // as it is, so it is not flipped back to a growth.
        if (w > 0)
            w = -w;
        if (h > 0)
            h = -h;
    }
    Spn_W->SetValue(float(w));
    Spn_H->SetValue(float(h));
}

// --- Scale -------------------------------------------------------------------------

TFrame_CmdScale::TFrame_CmdScale(QWidget *AParent) : TCmdParamFrameBase(AParent)
{
    // The boxes show per cent while the command holds factors, so values are divided by 100 on
    // writing and multiplied by 100 on loading: 150 % is stored as 1.5.
    Lab_Title = AddTitle(Lay_Content, MessageTable[msgInteractionScaleTo]);
    Spn_ScaleX = SpinWithCaption(Lay_Content, TitleWidth, 0, 0, 1000, 10, QStringLiteral("%"), MessageTable[msgWidth]);
    Spn_ScaleY = SpinWithCaption(Lay_Content, TitleWidth + SpinWidth + 26, 0, 0, 1000, 10, QStringLiteral("%"),
                                 MessageTable[msgHeight]);
    Chk_Bind = Check(Lay_Content, MessageTable[msgInteractionScaleBind], TitleWidth, 44);
    Chk_ValueMode = Check(Lay_Content, MessageTable[msgInteractionScaleMode], TitleWidth, 72);
    FPointPanel = PointPanelAt(Lay_Content, TitleWidth, 100, Lay_CenterMode);
    Lay_Content->setFixedHeight(100 + 48);
    Manager()->AppendAnimate(Lay_Ani);
    Manager()->AppendDelayFrame(Lay_Delay);
    LayoutFrame();

    connect(Spn_ScaleX, &QDoubleSpinBox::valueChanged, this, [this] {
        SpinChanged(Spn_ScaleX, Spn_ScaleY, QStringLiteral("ToScaleX"), QStringLiteral("ToScaleY"));
    });
    connect(Spn_ScaleY, &QDoubleSpinBox::valueChanged, this, [this] {
        SpinChanged(Spn_ScaleY, Spn_ScaleX, QStringLiteral("ToScaleY"), QStringLiteral("ToScaleX"));
    });
    connect(Chk_Bind, &QCheckBox::toggled, this, [this] {
        if (!FIsChangeAllow)
            return;
        // FBinding makes SpinChanged return at once when the copied value fires the signal of the
        // Y box. Both parameters are then written here, one time each.
        FBinding = true;
        Spn_ScaleY->SetValue(Spn_ScaleX->Value());
        FBinding = false;
        if (!FCommand)
            return;
        WriteValue(QStringLiteral("ToScaleX"), Spn_ScaleX->value() / 100);
        WriteValue(QStringLiteral("ToScaleY"), Spn_ScaleY->value() / 100);
        ApplyStep(Spn_ScaleX);
        ApplyStep(Spn_ScaleY);
    });
    connect(Chk_ValueMode, &QCheckBox::toggled, this, [this](bool checked) {
        if (CanWrite())
            WriteValue(QStringLiteral("ValueMode"), checked ? 0 : 1);
    });
    FPointPanel->OnChange = [this](QObject *) {
        if (CanWrite())
            WriteValue(QStringLiteral("ScaleDirection"), ScaleAnchorOfPoint(FPointPanel->SelPointType()));
    };
}

// Handles an edit of either box, with AOther and AOtherParam naming its partner. When the boxes
// are bound, the value is copied even without a command, and just the writing needs one.
void TFrame_CmdScale::SpinChanged(TVaskSpinBox *ABox, TVaskSpinBox *AOther, const QString &AParam,
                                  const QString &AOtherParam)
{
    if (!FIsChangeAllow || FBinding)
        return;
    const bool bind = Chk_Bind->isChecked();
    if (bind) {
        // Setting the partner fires its own valueChanged, which would come back here and copy in
        // the other direction. The flag stops that, so the partner's parameter has to be written
        // explicitly below.
        FBinding = true;
        AOther->SetValue(ABox->Value());
        FBinding = false;
    }
    if (!FCommand)
        return;
    WriteValue(AParam, ABox->value() / 100);
    ApplyStep(ABox);
    if (bind) {
        WriteValue(AOtherParam, AOther->value() / 100);
        ApplyStep(AOther);
    }
}

// PreValue holds the value from the previous call and tells the direction. Rising from 190 to 200
// gives a step of 100, so the next step up is 300. Falling from 300 to 200 gives a step of 10, so
// the next step down is 190. PreValue is updated last, after the comparison.
void TFrame_CmdScale::ApplyStep(TVaskSpinBox *ABox)
{
    const double v = ABox->value();
    const bool rose = v >= ABox->PreValue();
    ABox->setSingleStep(rose ? (v >= 200 ? 100 : 10) : (v > 200 ? 100 : 10));
    ABox->SetPreValue(float(v));
}

// Chk_Bind belongs to the editor and not to the command: no parameter holds it, and it keeps its
// state here.
void TFrame_CmdScale::LoadCommand(TInteractiveTarget *)
{
    TInteractiveCommand *c = Command();
    Spn_ScaleX->SetValue(float(c->GetValue(QStringLiteral("ToScaleX")).toDouble() * 100));
    Spn_ScaleY->SetValue(float(c->GetValue(QStringLiteral("ToScaleY")).toDouble() * 100));
    FPointPanel->SetSelPointType(PointOfScaleAnchor(c->GetValue(QStringLiteral("ScaleDirection")).toInt()));
    Chk_ValueMode->setChecked(c->GetValue(QStringLiteral("ValueMode")).toInt() == 0);
}

// --- Rotate ------------------------------------------------------------------------

TFrame_CmdRotate::TFrame_CmdRotate(QWidget *AParent) : TCmdParamFrameBase(AParent)
{
    // Clockwise is checked before its handler is connected, so this starting state is not written
    // to a command.
    Lab_Title = AddTitle(Lay_Content, MessageTable[msgInteractionRotateTo]);
    Spn_Angle = MakeParamSpinBox(Lay_Content, 0, 360, 5);
    Spn_Angle->setGeometry(TitleWidth, 0, SpinWidth, RowHeight);
    Unit(Lay_Content, QStringLiteral("\u00B0"), TitleWidth + SpinWidth + 2, 0);
    Chk_Clockwise = Check(Lay_Content, MessageTable[msgInteractionRotateClockwize], TitleWidth, 28);
    Chk_Clockwise->setChecked(true);
    Chk_RotateMode = Check(Lay_Content, MessageTable[msgInteractionRotateMode], TitleWidth, 56);
    FPointPanel = PointPanelAt(Lay_Content, TitleWidth, 84, Lay_CenterMode);
    FPointPanel->SetButtonsMode(pbRotate);
    Lay_Content->setFixedHeight(84 + 48);
    Manager()->AppendAnimate(Lay_Ani);
    Manager()->AppendDelayFrame(Lay_Delay);
    LayoutFrame();

    connect(Chk_Clockwise, &QCheckBox::toggled, this, [this](bool checked) {
        if (CanWrite())
            WriteValue(QStringLiteral("RotateDirection"), checked ? 0 : 1);
    });
    connect(Chk_RotateMode, &QCheckBox::toggled, this, [this](bool checked) {
        if (CanWrite())
            WriteValue(QStringLiteral("ValueMode"), checked ? 0 : 1);
    });
    connect(Spn_Angle, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (CanWrite())
            WriteValue(QStringLiteral("ToAngle"), v);
    });
    // The rotation centre uses the resize mapping between points and numbers, not the scale one.
    // LoadCommand must use the matching PointOfResizeAnchor, or the panel would show a different
    // point from the one stored.
    FPointPanel->OnChange = [this](QObject *) {
        if (CanWrite())
            WriteValue(QStringLiteral("CenterMode"), ResizeAnchorOfPoint(FPointPanel->SelPointType()));
    };
}

// Both check boxes are stored inverted, with 0 for checked, so a parameter that reads as 0 shows a
// checked box. The angle goes through InvariantNumber and may therefore be stored as text or as a
// number.
void TFrame_CmdRotate::LoadCommand(TInteractiveTarget *)
{
    TInteractiveCommand *c = Command();
    Chk_Clockwise->setChecked(c->GetValue(QStringLiteral("RotateDirection")).toInt() == 0);
    Spn_Angle->SetValue(float(InvariantNumber(c->GetValue(QStringLiteral("ToAngle")))));
    FPointPanel->SetSelPointType(PointOfResizeAnchor(c->GetValue(QStringLiteral("CenterMode")).toInt()));
    Chk_RotateMode->setChecked(c->GetValue(QStringLiteral("ValueMode")).toInt() == 0);
}
