/*
 * Builds three widgets around a previewed page: a sliding option panel with the page tree, a
 * draggable bar of navigation buttons, and a page remark that slides in from the right. User input
 * is written to the shared preview options, reported through callbacks, or both; an unset callback
 * is skipped. The option panel loads the stored values before it connects its signals, so building
 * it raises no events. Its rows must be laid out before the collapsed or expanded state is
 * applied, because the layout supplies the expanded height. Both sliding widgets report their
 * position as they move.
 */
#include "FramePreviewPanels.h"

#include "UPreviewSupport.h"

#include <controls/URootUI.h>
#include <controls/UZorvPercentCombo.h>
#include <controls/ZorvColorboxs.h>
#include <document/UZorvTypes.h>
#include <document/UDocumentParams.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UZorvDocument.h>
#include <document/UZorvProjectManager.h>
#include <foundation/UAppRuntimeOptions.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation/HalvikSystemUtils.h>
#include <panels/UZorvSimpleProject.h>
#include <panels/UZorvTreeView.h>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr int PanelWidth = 260;
constexpr int TitleAreaHeight = 80;
constexpr int RowMargin = 8;
constexpr int OptionsPadding = 10;
// Length of a full slide for the option panel and the page remark. The remark also uses it as the
// pause before it slides out.
constexpr int SlideMs = 200;
constexpr quint32 SwatchColors[6] = {0xFFFFFFFF, 0xFFE0E0E0, 0xFFC4C4C4, 0xFF808080, 0xFF606060, 0xFF000000};

/** The navigation bar's glyphs: plain shapes, drawn once per button size. */
QIcon BarIcon(const QString &AKind, int ASize = 24)
{
    QPixmap pm(ASize, ASize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    // All coordinates are fractions of the side, so one drawing serves each size: at 24 the roof
    // of "home" peaks at (12, 4.8). An unknown kind leaves the pixmap transparent.
    const double s = ASize;
    if (AKind == QLatin1String("home")) {
        p.drawPolyline(QPolygonF({QPointF(s * .2, s * .5), QPointF(s * .5, s * .2), QPointF(s * .8, s * .5)}));
        p.drawRect(QRectF(s * .3, s * .5, s * .4, s * .3));
    } else if (AKind == QLatin1String("back") || AKind == QLatin1String("forward")) {
        const bool left = AKind == QLatin1String("back");
        // The two arrows mirror each other. At size 24 "back" has its tip at x 6 and its open end
        // at 15.6; "forward" has them at 18 and 8.4.
        const double tip = left ? s * .25 : s * .75, base = left ? s * .65 : s * .35;
        p.drawPolyline(QPolygonF({QPointF(base, s * .25), QPointF(tip, s * .5), QPointF(base, s * .75)}));
    } else if (AKind == QLatin1String("playback")) {
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The arc starts at 60 degrees and runs for 300, which leaves a gap from 0 to 60 degrees
        // where the short line stands.
        p.drawArc(QRectF(s * .25, s * .25, s * .5, s * .5), 60 * 16, 300 * 16);
        p.drawLine(QPointF(s * .62, s * .2), QPointF(s * .62, s * .34));
    } else if (AKind == QLatin1String("copysel")) {
        p.setPen(QPen(Qt::white, 1.5, Qt::DashLine));
        p.drawRect(QRectF(s * .2, s * .25, s * .6, s * .5));
    } else if (AKind == QLatin1String("copyall")) {
        p.drawRect(QRectF(s * .2, s * .2, s * .45, s * .45));
        p.drawRect(QRectF(s * .35, s * .35, s * .45, s * .45));
    } else if (AKind == QLatin1String("remark")) {
        for (double y : {.3, .5, .7})
            p.drawLine(QPointF(s * .25, s * y), QPointF(s * .75, s * y));
    } else if (AKind == QLatin1String("fullscreen")) {
        p.drawRect(QRectF(s * .2, s * .25, s * .6, s * .5));
    } else if (AKind == QLatin1String("exit")) {
        p.drawLine(QPointF(s * .28, s * .28), QPointF(s * .72, s * .72));
        p.drawLine(QPointF(s * .72, s * .28), QPointF(s * .28, s * .72));
    } else if (AKind == QLatin1String("panel")) {
        p.drawRect(QRectF(s * .2, s * .25, s * .6, s * .5));
        p.drawLine(QPointF(s * .4, s * .25), QPointF(s * .4, s * .75));
    } else if (AKind == QLatin1String("shrink") || AKind == QLatin1String("enlarge")) {
        p.setPen(QPen(Qt::white, 1.5));
        p.drawLine(QPointF(s * .2, s * .5), QPointF(s * .8, s * .5));
        // Both kinds share the horizontal stroke; the vertical one turns the minus into a plus.
        if (AKind == QLatin1String("enlarge"))
            p.drawLine(QPointF(s * .5, s * .2), QPointF(s * .5, s * .8));
    }
    return QIcon(pm);
}

QToolButton *MakeButton(QWidget *AParent, const char *AName, const QString &AIcon, int AWidth = 28, int AIconSize = 24)
{
    auto *b = new QToolButton(AParent);
    b->setObjectName(QLatin1String(AName));
    b->setAutoRaise(true);
    b->setIcon(BarIcon(AIcon, AIconSize));
    b->setIconSize(QSize(AIconSize, AIconSize));
    // The height follows the icon with 4 pixels above and below: the defaults give a button of 28
    // by 32.
    b->setFixedSize(AWidth, AIconSize + 8);
    // Without this a click would move the keyboard focus from the page to the button.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// ---- side panel ------------------------------------------------------------------------------

TFrame_PreviewControllerPanel::TFrame_PreviewControllerPanel(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("PreviewControllerPanel"));
    setAttribute(Qt::WA_StyledBackground, false);
    // The panel is still hidden, so Qt holds the resize event back until just before it is shown.
    // resizeEvent() relies on the children made below, which exist by then.
    resize(PanelWidth, AParent ? AParent->height() : 600);
    BuildHeader();
    FOptions = new QWidget(this);
    FOptions->setObjectName(QStringLiteral("OptionsArea"));
    BuildZoomRow();
    BuildOptionRows();
    BuildColorRow();
    FTreeArea = new QWidget(this);
    // The order of these last steps matters. Loading before connecting keeps the stored values
    // from looking like user changes, and LayoutRows() must record the expanded height before
    // ApplySwitchState() reads it.
    LoadStoredOptions();
    ConnectOptions();
    LayoutRows();
    ApplySwitchState();
}

void TFrame_PreviewControllerPanel::BuildHeader()
{
    FProjectName = new QLabel(this);
    QFont bold = FProjectName->font();
    bold.setBold(true);
    FProjectName->setFont(bold);
    FProjectName->setTextFormat(Qt::PlainText);
    FPageName = new QLabel(this);
    FPageName->setTextFormat(Qt::PlainText);
    Btn_Hide = new QToolButton(this);
    Btn_Hide->setObjectName(QStringLiteral("Btn_Hide"));
    Btn_Hide->setText(QStringLiteral("\u00AB"));
    Btn_Hide->setAutoRaise(true);
    Btn_Hide->setFixedSize(32, 32);
    connect(Btn_Hide, &QToolButton::clicked, this, [this] { SetControllerPanelVisible(false); });
}

void TFrame_PreviewControllerPanel::BuildZoomRow()
{
    Lay_Zoom = new QWidget(FOptions);
    Lay_Zoom->setFixedHeight(24);
    FZoomComboEdit = new TPercentComboEdit(Lay_Zoom);
    Btn_Fit = new QToolButton(Lay_Zoom);
    Btn_Fit->setObjectName(QStringLiteral("Btn_Fit"));
    Btn_Fit->setText(QStringLiteral("1:1"));
    Btn_Fit->setFixedSize(24, 24);
    Btn_Fit->setToolTip(MessageTable[msgPreviewZoomModeOriginalSize]);
    Btn_switch = new QToolButton(Lay_Zoom);
    Btn_switch->setObjectName(QStringLiteral("Btn_switch"));
    Btn_switch->setFixedSize(24, 24);
    Btn_switch->setIconSize(QSize(15, 15));
}

/** The link and comment boxes, then the phone's system and frame choices. */
void TFrame_PreviewControllerPanel::BuildOptionRows()
{
    auto check = [this](const char *AName, TZorvMessageID AText) {
        auto *c = new QCheckBox(MessageTable[AText], FOptions);
        c->setObjectName(QLatin1String(AName));
        return c;
    };
    Chk_ShowLinks = check("Chk_ShowLinks", msgPreviewAlwayDisplayLink);
    Chk_ShowLinksWhenHovered = check("Chk_ShowLinksWhenHovered", msgPreviewDisplayLinkWhenMouseOver);
    Chk_HintLinks = check("Chk_HintLinks", msgPreviewHintLinks);
    Chk_ShowRemark = check("Chk_ShowRemark", msgPreviewDisplayRemarkWhenMouseOver);
    Chk_ShowCommentComs = check("Chk_ShowCommentComs", msgPreviewDisplayMarkupCom);
    Chk_ScrollComments = check("Chk_ScrollComments", msgPreviewScrollComments);
    Lay_OS = new QWidget(FOptions);
    Lay_OS->setFixedHeight(22);
    Cmb_OS = new QComboBox(Lay_OS);
    Cmb_OS->setObjectName(QStringLiteral("Cmb_OS"));
    Cmb_OS->addItems({QStringLiteral("iOS"), QStringLiteral("Android")});
    Lay_DrawMode = new QWidget(FOptions);
    Lay_DrawMode->setFixedHeight(22);
    Cmb_ShellDrawMode = new QComboBox(Lay_DrawMode);
    Cmb_ShellDrawMode->setObjectName(QStringLiteral("Cmb_ShellDrawMode"));
    // The position in this list is what gets stored, cast to TShellDrawMode. Reordering the
    // entries would change the meaning of choices already saved.
    Cmb_ShellDrawMode->addItems({MessageTable[msgPreviewPhoneTypeSimulation], MessageTable[msgPreviewPhoneTypeWireframe],
                                 MessageTable[msgPropNone]});
}

/** The background swatches and the colour box that holds the chosen one. */
void TFrame_PreviewControllerPanel::BuildColorRow()
{
    Lay_colorList = new QWidget(FOptions);
    Lay_colorList->setFixedHeight(16);
    for (int i = 0; i < 6; ++i) {
        auto *sw = new QToolButton(Lay_colorList);
        sw->setObjectName(QStringLiteral("ColorSwatch%1").arg(i));
        sw->setFixedSize(16, 16);
        sw->setCursor(Qt::PointingHandCursor);
        sw->setStyleSheet(QStringLiteral("QToolButton{border:1px solid #b0b0b0;background:%1;}")
                              .arg(QColor::fromRgba(SwatchColors[i]).name()));
        // Swatches of 16 pixels stand 20 apart, so the sixth ends at x 116 and the colour box can
        // start at 120.
        sw->move(i * 20, 0);
        // Copied for the lambda, which runs long after the loop variable is gone.
        const quint32 color = SwatchColors[i];
        connect(sw, &QToolButton::clicked, this, [this, color] {
            // The box takes the colour and its change handler stores it and tells once.
            PreviewOptions()->PreviewBackgroundColor = color;
            // A new colour travels through the box's OnChanged to SetBackgroundColor(), which
            // raises the event. When the box already shows the colour there is no change to pass
            // on, so the event is raised directly.
            if (Cbx_Color->Color() != color)
                Cbx_Color->SetColor(color);
            else
                RunConfigChange();
        });
        ColorSwatches.append(sw);
    }
    Cbx_Color = new TVaskComboColorBox(Lay_colorList);
    Cbx_Color->setObjectName(QStringLiteral("Cbx_Color"));
    Cbx_Color->setGeometry(6 * 20, 0, 57, 16);
    Cbx_Color->SetIsUseGradient(false);
    Cbx_Color->SetIsUseAlpha(false);
    Cbx_Color->SetShowPicker(false);
    Cbx_Color->ShowRecentColors = false;
    Cbx_Color->ShowFavoriteolors = false;
}

/** Stored options, then the enable rules. */
void TFrame_PreviewControllerPanel::LoadStoredOptions()
{
    TPreviewData *o = PreviewOptions();
    Chk_ShowLinks->setChecked(o->IsPreviewDisplayLinkArea);
    Chk_ShowLinksWhenHovered->setChecked(o->IsPreviewLinkAreaWhenHover);
    Chk_ShowRemark->setChecked(o->IsPreviewDisplayRemark);
    Chk_ShowCommentComs->setChecked(o->IsPreviewDisplayCommentComs);
    Chk_HintLinks->setChecked(o->IsHintLinksWhenClick);
    Chk_ScrollComments->setChecked(o->IsScrollComments);
    // A grey stored by older versions is no longer offered: the lighter default replaces it.
    if (o->PreviewBackgroundColor == 0xFF707070)
        o->PreviewBackgroundColor = 0xFFC4C4C4;
    // Shown first, then wired: showing the stored colour is no change.
    Cbx_Color->SetColor(o->PreviewBackgroundColor);
    Cbx_Color->OnChanged = [this](QObject *) { SetBackgroundColor(Cbx_Color->Color()); };
    // Keeps an out-of-range stored mode within the three entries: a stored 7 shows the last one.
    // The combo is not connected yet, so the stored value itself stays as it was.
    Cmb_ShellDrawMode->setCurrentIndex(std::clamp(int(o->PreviewShellDrawMode), 0, 2));
    ApplyEnableStates();
}

void TFrame_PreviewControllerPanel::ConnectOptions()
{
    // The option is stored before the second box is ticked, because ticking it may run that box's
    // own handler at once. In that case OnRunConfigChange is called twice, and both calls see the
    // new value. Unticking this box leaves the other one ticked.
    connect(Chk_ShowLinks, &QCheckBox::toggled, this, [this](bool on) {
        PreviewOptions()->IsPreviewDisplayLinkArea = on;
        if (on)
            Chk_ShowLinksWhenHovered->setChecked(true);
        ApplyEnableStates();
        RunConfigChange();
    });
    connect(Chk_ShowLinksWhenHovered, &QCheckBox::toggled, this, [this](bool on) {
        PreviewOptions()->IsPreviewLinkAreaWhenHover = on;
        RunConfigChange();
    });
    connect(Chk_ShowRemark, &QCheckBox::toggled, this, [this](bool on) {
        PreviewOptions()->IsPreviewDisplayRemark = on;
        RunConfigChange();
    });
    connect(Chk_ScrollComments, &QCheckBox::toggled, this, [this](bool on) {
        PreviewOptions()->IsScrollComments = on;
        RunConfigChange();
    });
    connect(Chk_ShowCommentComs, &QCheckBox::toggled, this, [this](bool on) {
        PreviewOptions()->IsPreviewDisplayCommentComs = on;
        // The scroll box may only be used while comment components are shown, so its enabled state
        // has to follow this tick.
        ApplyEnableStates();
        RunConfigChange();
    });
    // The controller reads this one when the page is clicked: no event.
    connect(Chk_HintLinks, &QCheckBox::toggled, this, [](bool on) { PreviewOptions()->IsHintLinksWhenClick = on; });
    connect(Cmb_ShellDrawMode, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Qt reports index -1 when nothing is selected. That is no drawing mode, so it is not
        // stored, though the event is still raised.
        if (i >= 0)
            PreviewOptions()->PreviewShellDrawMode = TShellDrawMode(i);
        RunConfigChange();
    });
    // Set before OnChangeProc exists, so showing the stored scale is not taken for a zoom by the
    // user. A scale of 0.75 shows as 75.
    FZoomComboEdit->SetValue(int(std::lround(PreviewOptions()->PreviewScale * 100)));
    FZoomComboEdit->OnChangeProc = [this](int AValue) {
        const float z = float(AValue) / 100.0f;
        // Entering the percentage already in force does nothing. Otherwise OnZoomChange runs
        // before the option is written: inside it PreviewScale still holds the old scale, while
        // the new one is in the argument and in FZoomValue.
        if (!qFuzzyCompare(z, PreviewOptions()->PreviewScale)) {
            FZoomValue = z;
            if (OnZoomChange)
                OnZoomChange(FZoomComboEdit, z);
            PreviewOptions()->PreviewScale = z;
        }
    };
    connect(Btn_Fit, &QToolButton::clicked, this, [this] {
        // Changes are switched off around the write, so this button reports through
        // RunConfigChange() and not through OnZoomChange. A listener that then asks ZoomScale()
        // gets 1.0.
        FZoomComboEdit->SetAllowCauseChange(false);
        FZoomComboEdit->SetValue(100);
        FZoomComboEdit->SetAllowCauseChange(true);
        RunConfigChange();
    });
    connect(Btn_switch, &QToolButton::clicked, this, [this] {
        PreviewOptions()->IsPreviewSwitchPanel = !PreviewOptions()->IsPreviewSwitchPanel;
        ApplySwitchState();
    });
}

TFrame_PreviewControllerPanel::~TFrame_PreviewControllerPanel() = default;

void TFrame_PreviewControllerPanel::ApplyEnableStates()
{
    // Boxes are greyed, never unticked, so a choice comes back when its condition holds again.
    // Showing links permanently makes the hover and hint boxes pointless; scrolling comments needs
    // both visible comment components and a phone or tablet project.
    const bool always = Chk_ShowLinks->isChecked();
    Chk_ShowLinksWhenHovered->setEnabled(!always);
    Chk_HintLinks->setEnabled(!always);
    Chk_ScrollComments->setEnabled(Chk_ShowCommentComs->isChecked() &&
                                   (FPlatform == MtMobile || FPlatform == MtPad));
}

void TFrame_PreviewControllerPanel::RunConfigChange()
{
    if (OnRunConfigChange)
        OnRunConfigChange(this);
}

void TFrame_PreviewControllerPanel::SetBackgroundColor(quint32 AColor)
{
    // Reached from the colour box's OnChanged, whether the colour was picked in the box or by a
    // swatch.
    PreviewOptions()->PreviewBackgroundColor = AColor;
    RunConfigChange();
}

void TFrame_PreviewControllerPanel::LayoutRows()
{
    // The rows are 260 - 2 * 10 = 240 wide. In the zoom row the edit takes 188, Btn_Fit runs from
    // 190 to 214, and Btn_switch from 216 to the edge at 240.
    const int w = PanelWidth - 2 * OptionsPadding;
    FZoomComboEdit->setGeometry(0, 0, w - 52, 24);
    Btn_Fit->move(w - 50, 0);
    Btn_switch->move(w - 24, 0);
    Cmb_OS->setGeometry(0, 0, w, 22);
    Cmb_ShellDrawMode->setGeometry(0, 0, w, 22);
    const bool mobile = FPlatform == MtMobile || FPlatform == MtPad;
    // This shows the platform's rows even while the options are collapsed, so a caller must run
    // ApplySwitchState() afterwards to hide them again.
    Lay_OS->setVisible(mobile);
    Lay_DrawMode->setVisible(mobile);
    Lay_colorList->setVisible(FPlatform != MtBlank);
    int y = OptionsPadding;
    // The list order is the order on screen, from top to bottom.
    const QList<QWidget *> rows = {Lay_Zoom,    Chk_ShowLinks,       Chk_ShowLinksWhenHovered, Chk_HintLinks,
                                   Chk_ShowRemark, Chk_ShowCommentComs, Chk_ScrollComments,     Lay_OS,
                                   Lay_DrawMode,   Lay_colorList};
    for (QWidget *r : rows) {
        // Only rows the platform rules out give up their place. Check boxes hidden by a collapsed
        // panel still count, or the expanded height would come out too small. isHidden() reads the
        // widget's own flag, so the test also works before the panel is shown.
        if (r->isHidden() && (r == Lay_OS || r == Lay_DrawMode || r == Lay_colorList))
            continue;
        // The container rows have a fixed height. Check boxes use their size hint, since their
        // present height means nothing before the first layout.
        const int h = r->height() > 0 && (r == Lay_Zoom || r == Lay_OS || r == Lay_DrawMode || r == Lay_colorList)
                          ? r->height()
                          : r->sizeHint().height();
        r->setGeometry(OptionsPadding, y, w, h);
        y += h + RowMargin;
    }
    // Swaps the last row's margin for the bottom padding and adds one pixel for the line that
    // paintEvent() draws. With the zoom row alone, y would be 10 + 24 + 8 = 42 and the height 45.
    // ApplySwitchState() reads the property back.
    FOptions->setProperty("expandedHeight", y - RowMargin + OptionsPadding + 1);
}

void TFrame_PreviewControllerPanel::ApplySwitchState()
{
    const bool collapsed = PreviewOptions()->IsPreviewSwitchPanel;
    // The collapsed height shows the zoom row alone: it starts at 10, is 24 high, and leaves 4
    // pixels below it.
    const int h = collapsed ? 38 : FOptions->property("expandedHeight").toInt();
    FOptions->setGeometry(0, TitleAreaHeight, PanelWidth, h);
    // Repeats the platform rules of LayoutRows(), because expanding would otherwise show the phone
    // rows in a project of another kind. Only direct children are touched; widgets inside a row
    // follow their row.
    for (QWidget *c : FOptions->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (c != Lay_Zoom)
            c->setVisible(!collapsed && !(c == Lay_OS && !(FPlatform == MtMobile || FPlatform == MtPad)) &&
                          !(c == Lay_DrawMode && !(FPlatform == MtMobile || FPlatform == MtPad)) &&
                          !(c == Lay_colorList && FPlatform == MtBlank));
    Btn_switch->setText(collapsed ? QStringLiteral("\u2304") : QStringLiteral("\u2303"));
    Btn_switch->setToolTip(collapsed ? MessageTable[msgPreviewSwitchMoreOption] : MessageTable[msgPreviewSwitchBaseOption]);
    // The tree gets what is left, with 5 pixels around it. For a panel 600 high and options of 38
    // it starts at 123 and is 472 high, ending at 595. A panel too short for that gives height 0
    // instead of a negative one.
    FTreeArea->setGeometry(5, TitleAreaHeight + h + 5, PanelWidth - 10, std::max(0, height() - TitleAreaHeight - h - 10));
    if (FTree)
        FTree->setGeometry(FTreeArea->rect());
}

void TFrame_PreviewControllerPanel::resizeEvent(QResizeEvent *E)
{
    QWidget::resizeEvent(E);
    FProjectName->setGeometry(10, 14, PanelWidth - 52, 22);
    FPageName->setGeometry(10, 42, PanelWidth - 20, 20);
    Btn_Hide->move(PanelWidth - 36, 4);
    // The tree area depends on the panel's height, so it has to be fitted again after each resize.
    ApplySwitchState();
}

void TFrame_PreviewControllerPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(0xFFF2F2F2));
    p.setPen(QColor::fromRgba(0xFFD0D0D0));
    p.drawLine(0, TitleAreaHeight - 1, width(), TitleAreaHeight - 1);
    // Follows the options area, so the line moves when the options collapse or expand.
    p.drawLine(0, FOptions->geometry().bottom(), width(), FOptions->geometry().bottom());
    p.setPen(Qt::gray);
    p.drawLine(width() - 1, 0, width() - 1, height());
}

void TFrame_PreviewControllerPanel::SelectPage(TZorvPage *APage)
{
    // A null page clears the name and leaves the tree's selection alone. The tree does not exist
    // before SetProjectManager() has been given a manager.
    FPage = APage;
    SetPageName(APage ? APage->Title() : QString());
    if (FTree && APage)
        FTree->OpenPage(APage);
}

// Slides the panel between x 0 and just beyond the left edge. The animation is made on first use
// and then reused, so its signals are connected once. OnSwitchShow is called as the slide starts,
// not when it ends.
void TFrame_PreviewControllerPanel::SetControllerPanelVisible(bool AValue)
{
    if (!FFloatAni) {
        FFloatAni = new QVariantAnimation(this);
        connect(FFloatAni, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            move(int(std::lround(v.toDouble())), y());
            if (OnPositionChange)
                OnPositionChange(this, pos());
        });
        connect(FFloatAni, &QVariantAnimation::finished, this, [this] {
            // Visibility is settled from where the panel came to rest: at 0 it is shown, at -260
            // it is hidden.
            setVisible(x() == 0);
            if (OnPositionChange)
                OnPositionChange(this, QPointF(x(), 0));
        });
    }
    // Stopping midway emits no finished signal, so a reversed slide does not settle visibility
    // early. The new slide starts from the present x, which avoids a jump.
    FFloatAni->stop();
    FSlideIn = AValue;
    FFloatAni->setDuration(SlideMs);
    FFloatAni->setStartValue(double(x()));
    FFloatAni->setEndValue(AValue ? 0.0 : double(-width()));
    FFloatAni->start();
    if (OnSwitchShow)
        OnSwitchShow(this, AValue);
}

// Jumps a running slide to its end. Qt then emits the last value and the finished signal within
// this call, so the panel is in place and its visibility settled on return.
void TFrame_PreviewControllerPanel::FinishSlide()
{
    if (FFloatAni && FFloatAni->state() == QAbstractAnimation::Running)
        FFloatAni->setCurrentTime(FFloatAni->duration());
}

bool TFrame_PreviewControllerPanel::IsSliding() const
{
    return FFloatAni && FFloatAni->state() == QAbstractAnimation::Running;
}

void TFrame_PreviewControllerPanel::SetPageName(const QString &AValue)
{
    FPageName->setText(AValue);
}

void TFrame_PreviewControllerPanel::SetProjectName(const QString &AValue)
{
    FProjectName->setText(AValue);
}

// LayoutRows() comes first because it changes the expanded height and shows platform rows.
// ApplySwitchState() comes last to apply that height and hide the rows again if the options are
// collapsed.
void TFrame_PreviewControllerPanel::SetZorvPlatform(TZorvPlatform AValue)
{
    FPlatform = AValue;
    LayoutRows();
    ApplyEnableStates();
    ApplySwitchState();
}

void TFrame_PreviewControllerPanel::SetProjectManager(TProjectManager *AManager)
{
    FProjectManager = AManager;
    if (!AManager)
        return;
    if (!FTree) {
        FTree = new TZorvSimpleProjectTree(FTreeArea, AManager);
        FTree->setGeometry(FTreeArea->rect());
        FTree->SetIsUserControlClick(true);
        // The preview loads the pages it shows: the editor's open page, its wait
        // notice (a whole-window paint) and the project's last-open page stay as they are.
        FTree->SetIsAssociationManagerStatus(false);
        FTree->OnItemClick = [this](TZorvTreeViewItem *AItem) {
            // Rows that stand for something other than a page fail the cast and are ignored.
            auto *page = AItem ? dynamic_cast<TZorvPage *>(AItem->DataSource()) : nullptr;
            if (page && OnOpenPageChange)
                OnOpenPageChange(this, page);
        };
        FTree->show();
    }
    // The panel may be destroyed before the queued work runs. The guarded pointer turns null then,
    // and the lambda returns without touching the tree.
    QPointer<TFrame_PreviewControllerPanel> self(this);
    CallBySyncThread([self] {
        if (!self || !self->FTree)
            return;
        self->FTree->LoadProject();
        // Folds the first two levels after loading, children before their parent.
        // OnProjectTreeLoaded follows, so its listener finds the tree already folded.
        for (int i = 0; i < self->FTree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *top = self->FTree->topLevelItem(i);
            for (int j = 0; j < top->childCount(); ++j)
                top->child(j)->setExpanded(false);
            top->setExpanded(false);
        }
        if (self->OnProjectTreeLoaded)
            self->OnProjectTreeLoaded(self->FTree);
    });
}

int TFrame_PreviewControllerPanel::ShellOS() const
{
    return Cmb_OS->currentIndex();
}

// Moves the combo only. The choice is stored and reported by the handler that InitSelectShellOS()
// connects, so before that call nothing else happens.
void TFrame_PreviewControllerPanel::SetShellOS(int AIndex)
{
    Cmb_OS->setCurrentIndex(AIndex);
}

int TFrame_PreviewControllerPanel::ShellDrawMode() const
{
    return Cmb_ShellDrawMode->currentIndex();
}

// Chooses the starting system: the document's own setting for a phone or tablet project with a
// document, otherwise the stored option. The selection is then made so that the handler runs and
// publishes it.
void TFrame_PreviewControllerPanel::InitSelectShellOS()
{
    if (!FProjectManager)
        return;
    int os = int(PreviewOptions()->PreviewShellOS);
    if ((FPlatform == MtMobile || FPlatform == MtPad) && FProjectManager->Document())
        os = int(FProjectManager->Document()->PreviewParam().ShellOS());
    // Drops the handler of an earlier call. Otherwise each call would add one, and a single choice
    // would be reported several times.
    disconnect(Cmb_OS, nullptr, this, nullptr);
    connect(Cmb_OS, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i < 0)
            return;
        PreviewOptions()->PreviewShellOS = TShellOS(i);
        TAppRuntimeOptions::SetProperties(QStringLiteral("previewAppOS"), i);
        RunConfigChange();
    });
    // Qt signals only a changed index. If the combo already shows the wanted entry, going through
    // -1, which the handler ignores, makes the next line signal it.
    if (Cmb_OS->currentIndex() == os)
        Cmb_OS->setCurrentIndex(-1);
    Cmb_OS->setCurrentIndex(std::clamp(os, 0, 1));
}

// The list passed in is not used; the combo simply goes back to the stored scale.
void TFrame_PreviewControllerPanel::SetDefaultZoomList(const QStringList &)
{
    SetZoomValue(PreviewOptions()->PreviewScale);
}

// For a zoom set by the program. It reports through OnRefreshZoomIndex with changes switched off,
// and does not write the stored scale. The edit holds whole percents: 1.254 shows as 125, so
// ZoomScale() returns 1.25 while FZoomValue keeps 1.254.
void TFrame_PreviewControllerPanel::SetZoomValue(float AValue)
{
    FZoomValue = AValue;
    FZoomComboEdit->SetAllowCauseChange(false);
    FZoomComboEdit->SetValue(int(std::lround(AValue * 100)));
    FZoomComboEdit->SetAllowCauseChange(true);
    if (OnRefreshZoomIndex)
        OnRefreshZoomIndex(AValue);
}

float TFrame_PreviewControllerPanel::ZoomScale() const
{
    return float(FZoomComboEdit->Value()) / 100.0f;
}

bool TFrame_PreviewControllerPanel::IsShowLinkHotArea() const { return Chk_ShowLinks->isChecked(); }
bool TFrame_PreviewControllerPanel::IsShowLinkHotAreaWihthHover() const { return Chk_ShowLinksWhenHovered->isChecked(); }
bool TFrame_PreviewControllerPanel::IsShowRemarkWithHover() const { return Chk_ShowRemark->isChecked(); }
bool TFrame_PreviewControllerPanel::IsShowCommentComs() const { return Chk_ShowCommentComs->isChecked(); }

// ---- navigation bar --------------------------------------------------------------------------

TFrame_navigateBar::TFrame_navigateBar(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("PreviewNavigateBar"));
    Btn_Sys = MakeButton(this, "Btn_Sys", QStringLiteral("shrink"), 14, 11);
    // MakeButton() made it 14 by 19, eight pixels higher than its icon; this cuts it to the icon's
    // height for its place at the top of the bar.
    Btn_Sys->setFixedSize(14, 11);
    Btn_TogglePanel = MakeButton(this, "Btn_TogglePanel", QStringLiteral("panel"));
    Btn_home = MakeButton(this, "Btn_home", QStringLiteral("home"));
    Btn_back = MakeButton(this, "Btn_back", QStringLiteral("back"));
    Btn_Forward = MakeButton(this, "Btn_Forward", QStringLiteral("forward"));
    Btn_Playback = MakeButton(this, "Btn_Playback", QStringLiteral("playback"));
    Btn_copySelText = MakeButton(this, "Btn_copySelText", QStringLiteral("copysel"));
    Btn_copyAllText = MakeButton(this, "Btn_copyAllText", QStringLiteral("copyall"));
    Btn_PageRemark = MakeButton(this, "Btn_PageRemark", QStringLiteral("remark"));
    Btn_FullScreen = MakeButton(this, "Btn_FullScreen", QStringLiteral("fullscreen"));
    Btn_Exit = MakeButton(this, "Btn_Exit", QStringLiteral("exit"));
    Btn_FullScreen->setVisible(IsPreviewApp);
    Btn_Exit->setVisible(!IsPreviewApp);

    Btn_home->setToolTip(MessageTable[msgHome] + QStringLiteral(" ( Home )"));
    Btn_Playback->setToolTip(MessageTable[msgPlayback] + QStringLiteral(" ( Return )"));
    Btn_back->setToolTip(MessageTable[msgBack] + QStringLiteral(" ( Left )"));
    Btn_Forward->setToolTip(MessageTable[msgForward] + QStringLiteral(" ( Right )"));
    Btn_copySelText->setToolTip(MessageTable[msgPreviewCopySelText]);
    Btn_copyAllText->setToolTip(MessageTable[msgPreviewCopyAllText] + QStringLiteral("( C )"));
    Btn_TogglePanel->setToolTip(MessageTable[msgPreviewControlPanel] + QStringLiteral("( W )"));
    Btn_Exit->setToolTip(MessageTable[msgExit] + QStringLiteral(" ( Esc )"));
    Btn_PageRemark->setToolTip(MessageTable[msgPreviewPageRemark] + QStringLiteral("( P )"));
    // Sets the starting state and the tool tip. OnFullScreenChange is called only from the
    // button's click handler, so this reports nothing.
    SetIsFullScreen(false);

    auto nav = [this](QToolButton *B, TNavigateType T) {
        connect(B, &QToolButton::clicked, this, [this, T] {
            if (OnNavigate)
                OnNavigate(this, T);
        });
    };
    nav(Btn_home, stHome);
    nav(Btn_back, stBack);
    nav(Btn_Forward, stForward);
    nav(Btn_Playback, stPlayback);
    connect(Btn_copySelText, &QToolButton::clicked, this, [this] {
        if (OnCopySelText)
            OnCopySelText(this);
    });
    connect(Btn_copyAllText, &QToolButton::clicked, this, [this] {
        if (OnCopyAllText)
            OnCopyAllText(this);
    });
    connect(Btn_TogglePanel, &QToolButton::clicked, this, [this] {
        if (OnShowControllerPanel)
            OnShowControllerPanel(nullptr);
    });
    connect(Btn_PageRemark, &QToolButton::clicked, this, [this] {
        if (OnDisplayPageRemark)
            OnDisplayPageRemark();
    });
    connect(Btn_FullScreen, &QToolButton::clicked, this, [this] {
        // The state flips before the callback, which therefore receives the new state.
        SetIsFullScreen(!FIsFullScreen);
        if (OnFullScreenChange)
            OnFullScreenChange(FIsFullScreen);
    });
    connect(Btn_Sys, &QToolButton::clicked, this, [this] { ToggleExpanded(); });
    // Exit acts on the press: the page under the bar must not see the release.
    Btn_Exit->installEventFilter(this);

    // Needs all the buttons to exist, since ApplyExpanded() shows, hides and places them.
    FIsExpanded = GetAppOption()->Preview()->IsControllerQuickToolbarExpanded;
    ApplyExpanded();
}

bool TFrame_navigateBar::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == Btn_Exit && AEvent->type() == QEvent::MouseButtonPress) {
        RootUI().Manager()->SetIsStopHook(true);
        if (OnExitPreview)
            OnExitPreview(this);
        // Swallowing the press means the button never sees it and so never emits clicked, which is
        // why Btn_Exit has no click handler. Any mouse button counts.
        return true;
    }
    return QWidget::eventFilter(AObject, AEvent);
}

// Records the state and updates the tool tip without calling OnFullScreenChange, so an owner can
// report its window state back without starting a loop.
void TFrame_navigateBar::SetIsFullScreen(bool AValue)
{
    FIsFullScreen = AValue;
    Btn_FullScreen->setToolTip((AValue ? MessageTable[msgExitFullscreen] : MessageTable[msgFullscreen]) +
                               QStringLiteral(" (F11)"));
}

// Visibility and width are set before LayoutButtons(), which skips hidden buttons and places
// Btn_Sys from the right edge. Btn_TogglePanel is left out, so it stays in the collapsed bar.
void TFrame_navigateBar::ApplyExpanded()
{
    Btn_Sys->setIcon(BarIcon(FIsExpanded ? QStringLiteral("shrink") : QStringLiteral("enlarge"), 11));
    for (QToolButton *b : {Btn_home, Btn_back, Btn_Forward, Btn_Playback, Btn_copySelText, Btn_copyAllText,
                           Btn_PageRemark})
        b->setVisible(FIsExpanded);
    Btn_Exit->setVisible(FIsExpanded && !IsPreviewApp);
    Btn_FullScreen->setVisible(FIsExpanded && IsPreviewApp);
    resize(FIsExpanded ? ExpandedWidth : CollapsedWidth, 48);
    LayoutButtons();
    update();
}

void TFrame_navigateBar::LayoutButtons()
{
    Btn_Sys->move(width() - 16, 1);
    int x = 8;
    const int y = TitleHeight + 2;
    auto place = [&](QToolButton *B, bool ASeparatorAfter) {
        // isVisibleTo() asks whether the button would show once the bar does; isVisible() would be
        // false for all of them while the bar itself is hidden.
        if (!B->isVisibleTo(this) && B != Btn_TogglePanel)
            return;
        B->move(x, y);
        // A separator adds a gap of 9. Btn_TogglePanel stands at 8 and is 28 wide, so Btn_home
        // comes at 45 and Btn_back, with no gap, at 73.
        x += B->width() + (ASeparatorAfter ? 9 : 0);
    };
    place(Btn_TogglePanel, true);
    place(Btn_home, false);
    place(Btn_back, false);
    place(Btn_Forward, false);
    place(Btn_Playback, true);
    place(Btn_copySelText, false);
    place(Btn_copyAllText, true);
    place(Btn_PageRemark, true);
    place(Btn_FullScreen, false);
    place(Btn_Exit, false);
}

void TFrame_navigateBar::ToggleExpanded()
{
    // Read before ApplyExpanded() resizes the bar, because the shift is the difference in width. A
    // bar at x 150 that grows by 200 would land at -50 and is put at 0; one that shrinks by 200
    // moves to 350.
    const int oldWidth = width();
    FIsExpanded = !FIsExpanded;
    ApplyExpanded();
    // The right edge stays where it was (never past the left edge).
    move(std::max(0, x() - (width() - oldWidth)), y());
    GetAppOption()->Preview()->IsControllerQuickToolbarExpanded = FIsExpanded;
    StorePosition();
}

// Keeps the whole bar inside its parent: with a parent 800 wide and a bar of 300, x ends between 0
// and 500. If the parent is smaller than the bar, the inner maximum makes the limit 0, so the left
// and top edges stay in view.
void TFrame_navigateBar::PlaceClamped(QPoint APos)
{
    QWidget *form = parentWidget();
    int x = std::max(0, APos.x());
    int y = std::max(0, APos.y());
    if (form) {
        x = std::min(x, std::max(0, form->width() - width()));
        y = std::min(y, std::max(0, form->height() - height()));
    }
    move(x, y);
}

void TFrame_navigateBar::StorePosition()
{
    GetAppOption()->Preview()->ControllerQuickToolBarPos = pos();
}

void TFrame_navigateBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel pen on pixel centres, so the smoothed border stays
    // sharp and inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor::fromRgba(0x80FFFFFF), 1));
    p.setBrush(QColor::fromRgba(0xB0303030));
    p.drawRect(r);
    p.fillRect(QRectF(1, 1, width() - 2, TitleHeight - 1), QColor::fromRgba(0x80000000));
    p.setPen(QPen(QColor(255, 255, 255, 77), 1));
    // Separators after the groups of buttons.
    for (QToolButton *b : {Btn_TogglePanel, Btn_Playback, Btn_copyAllText, Btn_PageRemark}) {
        if (!b->isVisibleTo(this))
            continue;
        // Lands in the middle of the gap LayoutButtons() left: Btn_TogglePanel ends at pixel 35,
        // the gap runs from 36 to 44, and the line stands at 40.
        const double sx = b->geometry().right() + 5;
        if (sx < width() - 8)
            p.drawLine(QPointF(sx, TitleHeight + 8), QPointF(sx, height() - 8));
    }
}

void TFrame_navigateBar::mousePressEvent(QMouseEvent *E)
{
    // Only the title strip starts a drag. The grab keeps move events coming when the pointer
    // leaves the bar, and must be released when the drag ends.
    if (E->button() == Qt::LeftButton && E->position().y() < TitleHeight) {
        FIsDrag = true;
        FDragPos = E->position();
        grabMouse();
    }
}

void TFrame_navigateBar::mouseMoveEvent(QMouseEvent *E)
{
    if (!FIsDrag)
        return;
    // The event position is relative to the bar, which itself moves, so pos() is added to get
    // parent coordinates. A bar at (100, 50) gripped at (20, 5) with the pointer now at (30, 5)
    // goes to (110, 50).
    const QPointF target = E->position() - FDragPos + QPointF(pos());
    PlaceClamped(target.toPoint());
}

void TFrame_navigateBar::mouseReleaseEvent(QMouseEvent *)
{
    if (!FIsDrag)
        return;
    FIsDrag = false;
    releaseMouse();
    // Stored once when the drag ends, not on each move.
    StorePosition();
}

// Qt sends the second press of a double click here. The base class would pass it to
// mousePressEvent() and start a drag; this override does not call it.
void TFrame_navigateBar::mouseDoubleClickEvent(QMouseEvent *E)
{
    if (E->position().y() < TitleHeight)
        ToggleExpanded();
}

// ---- page remark -----------------------------------------------------------------------------

TFrm_PageRemark::TFrm_PageRemark(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("PageRemark"));
    FTitle = new QLabel(MessageTable[msgPreviewPageRemark], this);
    QFont bold = FTitle->font();
    bold.setBold(true);
    FTitle->setFont(bold);
    FClose = new QToolButton(this);
    FClose->setObjectName(QStringLiteral("Btn_Close"));
    FClose->setText(QStringLiteral("\u00D7"));
    FClose->setAutoRaise(true);
    FClose->setFixedSize(20, 20);
    FMemo = new QPlainTextEdit(this);
    FMemo->setReadOnly(true);
    FMemo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    FMemo->setFrameShape(QFrame::NoFrame);
    FMemo->setStyleSheet(QStringLiteral("QPlainTextEdit{background:transparent;}"));
    // Only the close button clears the stored option. A plain Hide() from elsewhere leaves the
    // user's choice as it was.
    connect(FClose, &QToolButton::clicked, this, [this] {
        Hide();
        GetAppOption()->Preview()->IsPreviewDisplayPageRemark = false;
    });
    resize(280, AParent ? AParent->height() : 400);
    hide();
}

void TFrm_PageRemark::resizeEvent(QResizeEvent *)
{
    FTitle->setGeometry(12, 45, width() - 50, 30);
    FClose->move(width() - 12 - 20, 80 - 5 - 20);
    // Starts 12 pixels below the 80-pixel heading and ends 12 above the lower edge. A very low
    // window gives height 0.
    FMemo->setGeometry(12, 80 + 12, width() - 24, std::max(0, height() - 80 - 24));
}

void TFrm_PageRemark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(0xFFF2F2F2));
    p.setPen(QColor::fromRgba(0xFFD0D0D0));
    p.drawLine(0, 79, width(), 79);
    p.setPen(Qt::gray);
    p.drawLine(0, 0, 0, height());
}

void TFrm_PageRemark::SetText(const QString &AValue)
{
    // Setting the same text again would reset the memo's scroll position and selection.
    if (AValue == FText)
        return;
    FText = AValue;
    FMemo->setPlainText(AValue);
}

void TFrm_PageRemark::InitBounds()
{
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    // Parks the remark just outside the parent's right edge, where Show() can slide it in from.
    setGeometry(parent->width(), 0, 280, parent->height());
}

void TFrm_PageRemark::Slide(int AFrom, int ATo, int ADelay)
{
    if (!FAni) {
        FAni = new QVariantAnimation(this);
        connect(FAni, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            move(int(std::lround(v.toDouble())), y());
            if (OnPositionChanged)
                OnPositionChanged(this);
        });
        // The flag is read when the slide ends, so the widget is hidden only if the remark is
        // still meant to be closed.
        connect(FAni, &QVariantAnimation::finished, this, [this] {
            if (!FIsShow)
                hide();
            if (OnPositionChanged)
                OnPositionChanged(this);
        });
    }
    FAni->stop();
    ++FSlideCount;
    // The delay is the animation's first part, standing still.
    const int total = SlideMs + ADelay;
    FAni->setDuration(total);
    FAni->setStartValue(double(AFrom));
    // Hide() passes a delay of 200, so the total is 400 and this key sits at 0.5: the first half
    // stands still and the second half moves. With a delay of 0 the key coincides with the start
    // value.
    FAni->setKeyValueAt(double(ADelay) / total, double(AFrom));
    FAni->setEndValue(double(ATo));
    FAni->start();
}

void TFrm_PageRemark::Show(bool UseAnimation)
{
    if (FIsShow)
        return;
    FIsShow = true;
    // Ends a closing slide that may be under way, so the remark turns back from where it is.
    if (FAni)
        FAni->stop();
    QWidget *parent = parentWidget();
    const int target = parent ? parent->width() - width() : 0;
    show();
    raise();
    if (!UseAnimation) {
        move(target, y());
        if (OnPositionChanged)
            OnPositionChanged(this);
        return;
    }
    // During the pause of a closing slide the remark has not moved yet. Stopping that slide is
    // then enough, and no new one is started.
    if (x() != target)
        Slide(x(), target, 0);
}

void TFrm_PageRemark::Hide()
{
    if (!FIsShow)
        return;
    // The logical state changes at once, so Show() can reverse the closing at any moment; the
    // widget itself stays visible until the slide ends.
    FIsShow = false;
    if (FAni)
        FAni->stop();
    QWidget *parent = parentWidget();
    Slide(x(), parent ? parent->width() : x() + width(), SlideMs);
}

void TFrm_PageRemark::FinishSlide()
{
    // Skips the rest of the slide, including a pause. The finished handler runs within this call
    // and hides a closing remark.
    if (FAni && FAni->state() == QAbstractAnimation::Running)
        FAni->setCurrentTime(FAni->duration());
}
