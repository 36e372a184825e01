// Every command of the command registry through the real interaction editor, at the window
// sizes designers use, with the panels shown: the command is added to a button's click with the
// target picker and the event dialog, each of its parameters is reached and set with the mouse
// (a text typed after a click), the click is played in the preview and its effect seen; after
// each step the property panel, the canvas and the project tree still take the mouse.
#include "InteractionDriving.h"
#include "SystemInput.h"
#include "ZvLocalService.h"
#include "../editor/KindSweepSupport.h"
#include "ZvLocalService.h"

#include <EnglishMessageTexts.h>

#include <components/UZorvComBase.h>
#include <components/UZorvComInterface.h>
#include <components/UZorvGroup.h>
#include <components/UZorvPopupPanel.h>
#include <controls/VaskControls.h>
#include <controls/VaskSmallControls.h>
#include <controls/ZorvColorRules.h>
#include <controls/ZorvColorboxs.h>
#include <document/UZorvInteractiveCommandFactory.h>
#include <document/UZorvInteractiveData.h>
#include <editor/FormInteractionSet.h>
#include <foundation/UMessageTable.h>
#include <editor/UZorvPageWorker.h>
#include <interactions/FrameCmdGeometry.h>
#include <interactions/FrameCmdParams.h>
#include <interactions/FrameInteractivePanel.h>
#include <interactions/FramePointPanel.h>
#include <interactions/UInteractiveFrameCmdUtils.h>
#include <interactions/UInteractiveTargetComTreeSelector.h>
#include <interactions/UZorvInteractiveWorker.h>
#include <kinds/UZorvComContentPanel.h>
#include <kinds/UZorvComStackPanel.h>
#include <panels/UPropPanelContainer.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTreeWidget>

using namespace zvtest;

namespace {

/** What a command changes on the page, read in the preview. */
struct TSeen
{
    TSeen() = default;
    TSeen(std::function<QString()> ARead) : Read(std::move(ARead)) {}
    std::function<QString()> Read;
    QString Before;
};

class InteractionCommandSweepTest : public InteractionDriving, public ::testing::WithParamInterface<QSize>
{
protected:
    TEnglishMessageTexts English;

    /** The source "S", the button "B" most commands aim at, a scroll view "V" whose content
     *  is taller than the view, a stack panel "K" of three panels and a popup panel "P". */
    TFrm_Main &OpenSweepPage()
    {
        return OpenSized(GetParam(), [](TZorvPageWorker &W) {
            ASSERT_NE(Make(W, QStringLiteral("Button"), QPointF(300, 300), QStringLiteral("S")), nullptr);
            ASSERT_NE(Make(W, QStringLiteral("Button"), QPointF(300, 420), QStringLiteral("B")), nullptr);
            TZorvComponent *v = Make(W, QStringLiteral("ScrollView"), QPointF(650, 300), QStringLiteral("V"));
            ASSERT_NE(v, nullptr);
            for (TZorvComponent *c : qobject_cast<TZorvGroup *>(v)->Items())
                c->SetSize(QSizeF(c->Width(), 900));
            auto *k = qobject_cast<TZorvStackPanel *>(Make(W, QStringLiteral("StackPanel"), QPointF(300, 540), QStringLiteral("K")));
            ASSERT_NE(k, nullptr);
            k->AppendItem();
            k->AppendItem();
            ASSERT_NE(Make(W, QStringLiteral("PopupPanel"), QPointF(700, 600), QStringLiteral("P")), nullptr);
        });
    }

    TFrame_InteractivePanel *Panel() const { return Window->FPropPanelContainer->InteractivePanel(); }
    TInteractiveCommand *Command() const
    {
        TInteractiveTarget *t = Panel()->CurrentTarget();
        return t && t->CommandItems.Count() == 1 ? t->CommandItems[0] : nullptr;
    }
    QVariant Param(const char *AName) const
    {
        return Command() ? Command()->GetValue(QString::fromLatin1(AName)) : QVariant();
    }

    // --- the mouse on the parameter frames ------------------------------------------------

    /** A click on a check box's or radio button's own box (a wide one takes no click beside its text). */
    ::testing::AssertionResult Tick(QAbstractButton *AButton)
    {
        return ClickInSight(AButton, QPoint(8, AButton->height() / 2));
    }
    /** A press on the up arrow of a spin box, ATimes times. */
    void SpinUp(QAbstractSpinBox *ABox, int ATimes = 1)
    {
        for (int i = 0; i < ATimes; ++i)
            EXPECT_TRUE(ClickInSight(ABox, QPoint(ABox->width() - 5, ABox->height() / 4)));
    }
    /** The combo opened with a click, the pointer moved onto the row AIndex of its list and
     *  the row clicked. */
    void Choose(QComboBox *ABox, int AIndex)
    {
        // An opened list ignores a release sooner than a double click's time after the click
        // that opened it (a slow hand is not a test's): that time is none while the row is picked.
        const int doubleClick = QApplication::doubleClickInterval();
        QApplication::setDoubleClickInterval(0);
        struct TBack
        {
            int Interval;
            ~TBack() { QApplication::setDoubleClickInterval(Interval); }
        } back{doubleClick};
        ASSERT_TRUE(ClickInSight(ABox));
        QAbstractItemView *list = ABox->view();
        ASSERT_TRUE(zvtest::WaitFor([list] { return list->isVisible(); })) << "the list opened";
        QCoreApplication::processEvents();
        const QModelIndex index = list->model()->index(AIndex, 0);
        list->scrollTo(index);
        const QPoint row = list->visualRect(index).center();
        SystemMove(list->viewport(), row);
        SystemClick(list->viewport(), row);
        EXPECT_FALSE(list->isVisible()) << "the list closed";
        EXPECT_EQ(ABox->currentIndex(), AIndex);
    }
    /** The cell of the anchor grid at APoint. */
    void Anchor(TPointPanel *APanel, TPointType APoint)
    {
        const int cell = std::min(APanel->width(), APanel->height()) / 3 + 1;
        const int row = int(APoint) / 3, col = int(APoint) % 3;
        EXPECT_TRUE(ClickInSight(APanel, QPoint(col * (cell - 1) + cell / 2, row * (cell - 1) + cell / 2)));
        EXPECT_EQ(APanel->SelPointType(), APoint);
    }
    /** A colour picked from the drop-down's palette; the colour chosen. */
    quint32 PickColour(TVaskComboColorBox *ABox, quint32 ARgb)
    {
        EXPECT_TRUE(ClickInSight(ABox));
        EXPECT_TRUE(ABox->IsDroppedDown());
        const int cell = ZvColorRules::FirstPaletteCell(ARgb);
        EXPECT_GE(cell, 0);
        if (!ABox->IsDroppedDown() || cell < 0)
            return 0;
        SystemClick(ABox->ColorGrid(), ZvColorRules::PaletteCells()[size_t(cell)].Rect.center().toPoint());
        QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget() : ABox, Qt::Key_Escape);
        QCoreApplication::processEvents();
        return ABox->Color();
    }
    /** The embedded delay frame's delay raised by one step (100 ms). */
    void RaiseDelay(QWidget *)
    {
        auto *delay = Panel()->ParamPanel() ? Panel()->ParamPanel()->findChild<TDelayFrameControl *>() : nullptr;
        ASSERT_NE(delay, nullptr);
        SpinUp(delay->Spn_delay);
        EXPECT_EQ(Param("Delay").toDouble(), 100.0);
    }
    /** The embedded animation frame: linear, one step (100 ms) longer. */
    void Animate(QWidget *)
    {
        auto *ani = Panel()->ParamPanel() ? Panel()->ParamPanel()->findChild<TAniFrameControl *>() : nullptr;
        ASSERT_NE(ani, nullptr);
        const double duration = Param("AniDuration").toDouble();
        Choose(ani->Cmb_Ani, 1);
        EXPECT_EQ(Param("AniInterpolation").toInt(), 1);
        SpinUp(ani->Spn_AniDuration);
        EXPECT_EQ(Param("AniDuration").toDouble(), duration + 100);
    }

    /** Sets every parameter of the command just added with the mouse; what the preview shows
     *  of it once played. */
    TSeen SetParameters(const QString &ACmd);
};

TSeen InteractionCommandSweepTest::SetParameters(const QString &ACmd)
{
    QWidget *frame = Panel()->ParamPanel();
    auto prop = [this](const char *AID, const char *AName) {
        return [this, AID, AName] {
            TZorvComponent *c = Com(QString::fromLatin1(AID));
            return c ? c->property(AName).toString() : QStringLiteral("(gone)");
        };
    };
    if (ACmd == QLatin1String("Change Visibility")) {
        auto *f = qobject_cast<TFrame_CmdVisibility *>(frame);
        EXPECT_TRUE(Tick(f->Rad_Hide()));
        EXPECT_EQ(Param("Value").toInt(), 1);
        Animate(frame);
        RaiseDelay(frame);
        return {prop("B", "IsShow")};
    }
    if (ACmd == QLatin1String("Move")) {
        auto *f = qobject_cast<TFrame_CmdMove *>(frame);
        Choose(f->Cmb_MoveMode, 1);
        EXPECT_EQ(Param("MoveMode").toInt(), 1);
        SpinUp(f->Spn_X, 2);
        SpinUp(f->Spn_Y, 1);
        EXPECT_EQ(Param("ToX").toDouble(), f->Spn_X->value());
        EXPECT_EQ(Param("ToY").toDouble(), f->Spn_Y->value());
        Animate(frame);
        RaiseDelay(frame);
        return {[this] {
            TZorvComponent *b = Com(QStringLiteral("B"));
            return b ? QStringLiteral("%1,%2").arg(b->X()).arg(b->Y()) : QString();
        }};
    }
    if (ACmd == QLatin1String("Resize")) {
        auto *f = qobject_cast<TFrame_CmdResize *>(frame);
        SpinUp(f->Spn_W, 2);
        SpinUp(f->Spn_H, 1);
        EXPECT_EQ(Param("ToWidth").toDouble(), 20.0);
        EXPECT_EQ(Param("ToHeight").toDouble(), 10.0);
        Anchor(f->FPointPanel, ptTopLeft);
        EXPECT_EQ(Param("ResizeDirection").toInt(), 0);
        Animate(frame);
        RaiseDelay(frame);
        return {[this] {
            TZorvComponent *b = Com(QStringLiteral("B"));
            return b ? QStringLiteral("%1x%2").arg(b->Width()).arg(b->Height()) : QString();
        }};
    }
    if (ACmd == QLatin1String("Scale")) {
        auto *f = qobject_cast<TFrame_CmdScale *>(frame);
        EXPECT_TRUE(Tick(f->Chk_Bind));
        SpinUp(f->Spn_ScaleX, 1);
        EXPECT_NEAR(Param("ToScaleX").toDouble(), 1.1, 1e-6);
        EXPECT_NEAR(Param("ToScaleY").toDouble(), 1.1, 1e-6);
        EXPECT_TRUE(Tick(f->Chk_ValueMode));
        EXPECT_EQ(Param("ValueMode").toInt(), 1);
        Animate(frame);
        RaiseDelay(frame);
        return {prop("B", "ScaleX")};
    }
    if (ACmd == QLatin1String("Rotate")) {
        auto *f = qobject_cast<TFrame_CmdRotate *>(frame);
        SpinUp(f->Spn_Angle, 1);
        EXPECT_EQ(Param("ToAngle").toDouble(), 95.0);
        EXPECT_TRUE(Tick(f->Chk_Clockwise));
        EXPECT_EQ(Param("RotateDirection").toInt(), 1);
        Anchor(f->FPointPanel, ptBottomRight);
        EXPECT_EQ(Param("CenterMode").toInt(), 3);
        Animate(frame);
        RaiseDelay(frame);
        return {prop("B", "RotateAngle")};
    }
    if (ACmd == QLatin1String("Set Color") || ACmd == QLatin1String("Set Text Color")) {
        auto *f = qobject_cast<TFrame_CmdColor *>(frame);
        const quint32 chosen = PickColour(f->Color_Background, 0x0000FF);
        EXPECT_EQ(Param("ToValue").toULongLong(), quint64(chosen));
        RaiseDelay(frame);
        return {ACmd == QLatin1String("Set Color") ? std::function<QString()>([this] {
                    TZorvComponent *b = Com(QStringLiteral("B"));
                    return b ? QString::number(b->GetColor()) : QString();
                })
                                                   : std::function<QString()>(prop("B", "TextColor"))};
    }
    if (ACmd == QLatin1String("Set Text")) {
        auto *f = qobject_cast<TFrame_CmdText *>(frame);
        // A one-line edit, or the memo for a text of several lines.
        QWidget *edit = f->Edit1->isVisible() ? static_cast<QWidget *>(f->Edit1) : static_cast<QWidget *>(f->Memo1);
        EXPECT_TRUE(ClickInSight(edit));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral("Played"));
        EXPECT_EQ(Param("ToValue").toString(), QStringLiteral("Played"));
        RaiseDelay(frame);
        return {[this] {
            TZorvComponent *b = Com(QStringLiteral("B"));
            if (!b)
                return QStringLiteral("(gone)");
            // The text property the command writes: a one-line text, else one of several lines.
            const QVariant text = b->GetComponentPropValue(QStringLiteral("Text"));
            return (text.isValid() ? text : b->GetComponentPropValue(QStringLiteral("MultilineText"))).toString();
        }};
    }
    if (ACmd == QLatin1String("Scroll Position")) {
        auto *f = qobject_cast<TFrame_CmdScroll *>(frame);
        Choose(f->Cmb_ScrollTo, 2);
        EXPECT_EQ(Param("ScrollTo").toInt(), 2);
        return {[this] {
            auto *v = dynamic_cast<IScrollViewCom *>(Com(QStringLiteral("V")));
            return v ? QString::number(v->GetVertPosition()) : QString();
        }};
    }
    if (ACmd == QLatin1String("Switch Stack Panel")) {
        auto *f = qobject_cast<TFrame_StackPanelSwitch *>(frame);
        auto *k = dynamic_cast<IStackPanelCom *>(Com(QStringLiteral("K")));
        const int other = k && k->GetItemIndex() == 0 ? 1 : 0;
        Choose(f->Cmb_TargetCom, other);
        EXPECT_EQ(Param("SelecedIndex").toInt(), other);
        RaiseDelay(frame);
        return {[this] {
            auto *s = dynamic_cast<IStackPanelCom *>(Com(QStringLiteral("K")));
            return s ? QString::number(s->GetItemIndex()) : QString();
        }};
    }
    auto popped = [this](const char *AID) {
        return [this, AID] {
            auto *p = qobject_cast<TZorvPopupPanelBase *>(Com(QString::fromLatin1(AID)));
            return p ? QString::number(p->IsPopupShowing()) : QStringLiteral("(gone)");
        };
    };
    if (ACmd == QLatin1String("Popup State Change")) {
        auto *f = qobject_cast<TFrame_CmdPopup *>(frame);
        EXPECT_TRUE(Tick(f->Rad_Close()));
        EXPECT_EQ(Param("Value").toInt(), 1);
        EXPECT_TRUE(Tick(f->Rad_Toggle()));
        EXPECT_EQ(Param("Value").toInt(), 2);
        RaiseDelay(frame);
        return {popped("P")};
    }
    ADD_FAILURE() << "no way to set " << ACmd.toStdString();
    return {};
}

/** Which command the sweep aims at which component of its page. */
const QList<std::pair<QString, QString>> &SweptCommands()
{
    static const QList<std::pair<QString, QString>> list = {
        {"Change Visibility", "B"}, {"Move", "B"},     {"Resize", "B"},          {"Scale", "B"},
        {"Rotate", "B"},            {"Set Color", "B"}, {"Set Text Color", "B"}, {"Set Text", "B"},
        {"Scroll Position", "V"},   {"Switch Stack Panel", "K"}, {"Popup State Change", "P"}};
    return list;
}

class InteractionCommandSweepCover : public InteractionDriving
{
};

} // namespace

TEST_P(InteractionCommandSweepTest, EveryCommandIsAddedSetWithTheMouseAndPlayedInThePreview)
{
    for (const auto &[cmd, target] : SweptCommands()) {
        SCOPED_TRACE(cmd.toStdString());
        OpenSweepPage();
        ClickOnCanvas(Com(QStringLiteral("S")));
        TFrame_InteractivePanel *panel = ShowInteractions();
        ASSERT_TRUE(panel->isVisible());
        ExpectTakesTheMouse("before the target picker");
        ASSERT_TRUE(AddCommand(Com(target), cmd));
        ExpectTakesTheMouse("after the event dialog");
        ASSERT_NE(Command(), nullptr);
        ASSERT_EQ(Command()->CmdName, cmd);
        ASSERT_NE(panel->ParamPanel(), nullptr);
        EXPECT_TRUE(InSight(panel->ParamPanel()) ||
                    panel->ParamPanel()->height() > panel->VertScrollBox1->viewport()->height())
            << "the parameters of the command added are in sight";
        TSeen seen = SetParameters(cmd);
        if (HasFatalFailure() || !seen.Read)
            return;
        ExpectTakesTheMouse("after the parameters were set");
        seen.Before = seen.Read();

        ASSERT_NE(StartPreview(), nullptr);
        ASSERT_EQ(seen.Read(), seen.Before) << "the preview starts from the page as edited";
        ClickOnCanvas(Com(QStringLiteral("S")));
        EXPECT_TRUE(zvtest::WaitFor([&] { return seen.Read() != seen.Before; }))
            << "the click played the command: still " << seen.Read().toStdString();
        StopPreview();
        EXPECT_FALSE(RunTime()->IsRunning()) << "leaving the preview ended the run";
        EXPECT_EQ(seen.Read(), seen.Before) << "leaving the preview puts the page back";
        ExpectTakesTheMouse("after the preview");
        EXPECT_EQ(ErrorsText(), std::string());
        Window.reset();
        QCoreApplication::processEvents();
    }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, InteractionCommandSweepTest, ::testing::Values(QSize(1366, 768), QSize(1600, 1000)),
                         [](const ::testing::TestParamInfo<QSize> &AInfo) {
                             return std::to_string(AInfo.param.width()) + "x" + std::to_string(AInfo.param.height());
                         });

/** Every command a kind offers as a target's command is swept but the hover panel's "Hover": a
 *  hover panel allows only the hover event as a trigger, which no kind offers as a source's event,
 *  so the event dialog offers no event for it. The only command of the registry no kind offers
 *  is the stopping one, which lives in stored pages only. Were a kind to offer another, the
 *  sweep would have to add it. */
TEST_F(InteractionCommandSweepCover, EveryCommandAKindOffersIsSweptAndTheOthersAreOfferedByNone)
{
    OpenSized(QSize(1366, 768), [](TZorvPageWorker &) {});
    auto text = [](QSet<QString> ASet) {
        QStringList l(ASet.begin(), ASet.end());
        l.sort();
        return l.join(QStringLiteral(", ")).toStdString();
    };
    QSet<QString> offered;
    QStringList byKind;
    QList<TZorvComponent *> made;
    for (const QString &kind : kindsweep::PageKinds(MtWeb)) {
        TZorvComponent *c = Worker()->RootGroup()->CreateNewCom(kind, QPointF(10, 10), false, QString());
        if (!c)
            continue;
        made << c;
        const TInteractiveCommandList &cmds = c->InteractiveCmdsSupportedView();
        for (int i = 0; i < cmds.Count(); ++i) {
            offered << cmds[i]->CmdName;
            byKind << kind + QLatin1Char(':') + cmds[i]->CmdName;
        }
    }
    QSet<QString> swept;
    for (const auto &[cmd, target] : SweptCommands())
        swept << cmd;
    EXPECT_EQ(text(offered - swept), "Hover") << byKind.join(u' ').toStdString();
    EXPECT_EQ(text(swept - offered), "");
    QSet<QString> registry;
    for (const TInteractiveCommandMap &m : InteractiveCommandFactory().Items())
        registry << m.Name;
    EXPECT_EQ(text(registry - offered), "Terminate");
    // No kind's source events meet the hover panel's one allowed event.
    TZorvComponent *hover = Worker()->RootGroup()->CreateNewCom(QStringLiteral("HoverPanel"), QPointF(10, 10), false,
                                                                QString());
    ASSERT_NE(hover, nullptr);
    for (TZorvComponent *c : made)
        if (c->IsSupportSetAsSource())
            for (const TEventReco &e : c->QueryInteractiveEventsSupported(hover))
                EXPECT_NE(e.EventType, QStringLiteral("atMouseHovered")) << c->TypeID().toStdString();
}

namespace {

/** Every kind as a target: the sweep's kinds, each with the platform it stands on. */
QList<std::pair<QString, TZorvPlatform>> TargetKinds()
{
    QList<std::pair<QString, TZorvPlatform>> kinds;
    for (const QString &k : kindsweep::PageKinds(MtWeb))
        kinds.append({k, MtWeb});
    for (const QString &k : kindsweep::PageKinds(MtMobile))
        if (!kindsweep::PageKinds(MtWeb).contains(k))
            kinds.append({k, MtMobile});
    return kinds;
}

constexpr int KindsPerSlice = 12;

/** What a command the sweep adds is set to play (from what the dialog leaves, with no time
 *  taken: a command's own parameters are set with the mouse by the sweep above), and what the
 *  preview shows of it. */
std::function<QString()> PreparePlay(TInteractiveCommand *ACmd, TZorvComponent *ATarget, const QString &AID,
                                     const std::function<TZorvComponent *(const QString &)> &ACom)
{
    const QString name = ACmd->CmdName;
    auto set = [ACmd](const char *AParam, const QVariant &AValue) {
        if (ACmd->GetValue(QString::fromLatin1(AParam)).isValid())
            ACmd->SetValue(QString::fromLatin1(AParam), AValue);
    };
    set("AniDuration", 0);
    set("Delay", 0);
    auto prop = [ACom, AID](const char *AProp) {
        return [ACom, AID, AProp] {
            TZorvComponent *c = ACom(AID);
            return c ? c->property(AProp).toString() : QStringLiteral("(gone)");
        };
    };
    if (name == QLatin1String("Move")) {
        set("MoveMode", 0);
        set("ByX", 30);
        set("ByY", 20);
        return [ACom, AID] {
            TZorvComponent *c = ACom(AID);
            return c ? QStringLiteral("%1,%2").arg(c->X()).arg(c->Y()) : QStringLiteral("(gone)");
        };
    }
    if (name == QLatin1String("Resize")) {
        set("ValueMode", 0);
        set("ToWidth", 20.0);
        set("ToHeight", 10.0);
        return [ACom, AID] {
            TZorvComponent *c = ACom(AID);
            return c ? QStringLiteral("%1x%2").arg(c->Width()).arg(c->Height()) : QStringLiteral("(gone)");
        };
    }
    if (name == QLatin1String("Scale")) {
        set("ValueMode", 1);
        set("ToScaleX", 1.5);
        set("ToScaleY", 1.5);
        return prop("ScaleX");
    }
    if (name == QLatin1String("Rotate"))
        return prop("RotateAngle");
    if (name == QLatin1String("Set Color")) {
        set("ToValue", QVariant::fromValue(quint32(ATarget->GetColor() == 0xFF12AB34u ? 0xFF34AB12u : 0xFF12AB34u)));
        return [ACom, AID] {
            TZorvComponent *c = ACom(AID);
            return c ? QString::number(c->GetColor()) : QStringLiteral("(gone)");
        };
    }
    if (name == QLatin1String("Set Text Color")) {
        const quint32 now = ATarget->property("TextColor").value<quint32>();
        set("ToValue", QVariant::fromValue(quint32(now == 0xFF12AB34u ? 0xFF34AB12u : 0xFF12AB34u)));
        return prop("TextColor");
    }
    if (name == QLatin1String("Set Text")) {
        set("ToValue", QStringLiteral("Played"));
        return [ACom, AID] {
            TZorvComponent *c = ACom(AID);
            if (!c)
                return QStringLiteral("(gone)");
            const QVariant text = c->GetComponentPropValue(QStringLiteral("Text"));
            return (text.isValid() ? text : c->GetComponentPropValue(QStringLiteral("MultilineText"))).toString();
        };
    }
    if (name == QLatin1String("Change Visibility")) {
        set("Value", QVariant::fromValue(uchar(vbHide)));
        return prop("IsShow");
    }
    if (name == QLatin1String("Switch Stack Panel")) {
        auto *k = dynamic_cast<IStackPanelCom *>(ATarget);
        const int current = k ? k->GetItemIndex() : ATarget->property("SelectedIndex").toInt();
        set("SelecedIndex", current == 0 ? 1 : 0);
        return [ACom, AID] {
            TZorvComponent *c = ACom(AID);
            if (auto *s = dynamic_cast<IStackPanelCom *>(c))
                return QString::number(s->GetItemIndex());
            return c ? c->property("SelectedIndex").toString() : QStringLiteral("(gone)");
        };
    }
    if (name == QLatin1String("Scroll Position")) {
        set("ScrollTo", 2);
        return [ACom, AID] {
            auto *v = dynamic_cast<IScrollViewCom *>(ACom(AID));
            return v ? QString::number(v->GetVertPosition()) : QStringLiteral("(gone)");
        };
    }
    if (name == QLatin1String("Popup State Change")) {
        set("Value", int(stPopup));
        return [ACom, AID] {
            auto *p = qobject_cast<TZorvPopupPanelBase *>(ACom(AID));
            return p ? QString::number(p->IsPopupShowing()) : QStringLiteral("(gone)");
        };
    }
    return {};
}

class InteractionKindTargetSweep : public InteractionDriving, public ::testing::WithParamInterface<int>
{
};

} // namespace

/** Every kind as a command's target: each command the event dialog offers for it is added with the
 *  target picker and the dialog (no message, no command left out), and all of them played in the
 *  preview show their effect on it. */
TEST_P(InteractionKindTargetSweep, EveryCommandTheDialogOffersForAKindIsAddedAndPlayed)
{
    const QList<std::pair<QString, TZorvPlatform>> all = TargetKinds();
    const QList<std::pair<QString, TZorvPlatform>> kinds = all.mid(GetParam() * KindsPerSlice, KindsPerSlice);
    ASSERT_FALSE(kinds.isEmpty());
    QStringList problems;
    for (const auto &[kind, platform] : kinds) {
        SCOPED_TRACE(kind.toStdString());
        OpenSized(QSize(1366, 768), [&, kind = kind](TZorvPageWorker &W) {
            ASSERT_NE(Make(W, QStringLiteral("Button"), QPointF(20, 20), QStringLiteral("S")), nullptr);
            TZorvComponent *t = Make(W, kind, QPointF(160, 120), QStringLiteral("T"));
            ASSERT_NE(t, nullptr);
            // Room to scroll and a panel to switch to.
            if (dynamic_cast<IScrollViewCom *>(t))
                for (TZorvComponent *c : qobject_cast<TZorvGroup *>(t)->Items())
                    c->SetSize(QSizeF(c->Width(), std::max(900.0, double(c->Height()))));
            if (auto *k = qobject_cast<TZorvStackPanel *>(t); k && k->GetPanelItems().size() < 2)
                k->AppendItem();
            if (auto *c = qobject_cast<TZorvContentPanel *>(t); c && c->GetPanelItems().size() < 2)
                c->AddItem();
        }, platform);
        TZorvComponent *target = Com(QStringLiteral("T"));
        ASSERT_NE(target, nullptr);
        if (!target->IsSupportSetAsTarget()) {
            Window.reset();
            continue;
        }
        ClickOnCanvas(Com(QStringLiteral("S")));
        TFrame_InteractivePanel *panel = ShowInteractions();
        ASSERT_TRUE(panel->isVisible());
        if (Com(QStringLiteral("S"))->QueryInteractiveEventsSupported(target).isEmpty()) {
            // None of the button's events can drive it (a hover panel): the pick is refused aloud
            // and nothing is added.
            const int boxes = int(Boxes.Texts.size());
            ASSERT_TRUE(ClickInSight(panel->Btn_Add_Target));
            QPointer<TInteractiveComSelector> picker = panel->TargetComSelector();
            ASSERT_TRUE(picker && picker->PopupWidget() && picker->PopupWidget()->isVisible());
            QTreeWidgetItem *row = picker->Tree()->FindItem(target);
            ASSERT_NE(row, nullptr);
            SystemDoubleClick(picker->Tree()->viewport(), picker->Tree()->visualItemRect(row).center());
            if (!WaitFor([&] { return Boxes.Texts.size() > boxes; }) ||
                Boxes.Texts.mid(boxes) != QStringList{MessageTable[msgInteractionNotSuportAsTarget]})
                problems << kind + QStringLiteral(": a pick none of the source's events can drive was not refused aloud");
            TInteractiveEntry *e = Com(QStringLiteral("S"))->InteractiveEntries().Items(0);
            if (e && e->Data() && e->Data()->EventItems.Count() > 0)
                problems << kind + QStringLiteral(": the refused pick left an event");
            Window.reset();
            QCoreApplication::processEvents();
            continue;
        }
        QStringList offered;
        for (int i = 0; i < target->InteractiveCmdsSupported().Count(); ++i) {
            const QString cmd = target->InteractiveCmdsSupported()[i]->CmdName;
            if (IsInteractionCommandOffered(Com(QStringLiteral("S")), target, cmd))
                offered << cmd;
        }
        // Hidden last: a hidden component is not animated.
        if (offered.removeAll(QStringLiteral("Change Visibility")))
            offered << QStringLiteral("Change Visibility");
        for (const QString &cmd : offered) {
            const int boxes = int(Boxes.Texts.size());
            // Each pick starts from the lists' top, where the target button is, as the designer
            // scrolls back to it after the last command's parameters.
            panel->VertScrollBox1->verticalScrollBar()->setValue(0);
            QCoreApplication::processEvents();
            if (!AddCommand(target, cmd))
                problems << kind + QStringLiteral(": ") + cmd + QStringLiteral(" could not be picked (the target button ") +
                                (InSight(panel->Btn_Add_Target) ? QStringLiteral("in sight)") : QStringLiteral("out of sight)"));
            else if (Boxes.Texts.size() != boxes)
                problems << kind + QStringLiteral(": ") + cmd + QStringLiteral(" said: ") + Boxes.Texts.mid(boxes).join(u'|');
        }
        TInteractiveEntry *entry = Com(QStringLiteral("S"))->InteractiveEntries().Items(0);
        TInteractiveTarget *t = entry ? entry->FindTarget(QStringLiteral("atClick"), QStringLiteral("T")) : nullptr;
        QList<std::pair<QString, TSeen>> seen;
        for (int i = 0; t && i < t->CommandItems.Count(); ++i) {
            TInteractiveCommand *cmd = t->CommandItems[i];
            TSeen s(PreparePlay(cmd, target, QStringLiteral("T"), [this](const QString &AID) { return Com(AID); }));
            if (!s.Read) {
                problems << kind + QStringLiteral(": no way to see ") + cmd->CmdName;
                continue;
            }
            s.Before = s.Read();
            seen.append({cmd->CmdName, s});
        }
        QStringList added;
        for (int i = 0; t && i < t->CommandItems.Count(); ++i)
            added << t->CommandItems[i]->CmdName;
        if (added != offered)
            problems << kind + QStringLiteral(": added ") + added.join(u',') + QStringLiteral(" of ") + offered.join(u',');

        ASSERT_NE(StartPreview(), nullptr);
        ClickOnCanvas(Com(QStringLiteral("S")));
        for (auto &[cmd, s] : seen)
            if (!WaitFor([&] { return s.Read() != s.Before; }))
                problems << kind + QStringLiteral(": ") + cmd + QStringLiteral(" played nothing (still ") + s.Read() +
                                QLatin1Char(')');
        StopPreview();
        for (auto &[cmd, s] : seen)
            if (s.Read() != s.Before)
                problems << kind + QStringLiteral(": leaving the preview did not put back ") + cmd;
        const std::string errors = ErrorsText();
        if (!errors.empty())
            problems << kind + QStringLiteral(": ") + QString::fromStdString(errors);
        Window.reset();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(problems.join(u'\n').toStdString(), std::string());
}

INSTANTIATE_TEST_SUITE_P(KindSlices, InteractionKindTargetSweep,
                         ::testing::Range(0, int((TargetKinds().size() + KindsPerSlice - 1) / KindsPerSlice)));
