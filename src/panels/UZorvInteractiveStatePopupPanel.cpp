/*
 * Shows a callout by a property row's state button, with a line per state that the last selected
 * component supports, and passes check changes on through the builder. Popup chooses between Open
 * and Close. Open drops the old panel and its objects, then Build makes the frame, the header and
 * the lines in that order. The source button and property name must be set before Build, because
 * the placing, the lines and the title read them. Close only hides the panel; the next Open or the
 * destructor deletes it.
 */
#include "UZorvInteractiveStatePopupPanel.h"

#include "UZorvPropertyControl.h"

#include <components/UZorvComBase.h>
#include <controls/UPopupDismiss.h>
#include <controls/URootUI.h>
#include <controls/USysUtilsUi.h>
#include <document/UZorvPropConsts.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation_ui/UZorvHints.h>

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QVBoxLayout>

namespace {

std::unique_ptr<TZorvPropStateManager> &Instance()
{
    // A local static is made on the first call, so it does not depend on the start-up order of
    // other source files.
    static std::unique_ptr<TZorvPropStateManager> m;
    return m;
}

constexpr int ArrowLength = 6;
constexpr int ArrowWidth = 10;

} // namespace

TZorvPropStateManager *ZorvPropStateManager()
{
    if (!Instance())
        Instance() = std::make_unique<TZorvPropStateManager>();
    return Instance().get();
}

void ReleaseZorvPropStateManager()
{
    // Runs the manager's destructor, which calls RootUI() while the hook is set, so this must come
    // before the root interface goes.
    Instance().reset();
}

TZorvPropStateManager::TZorvPropStateManager() : FBuilder(std::make_unique<TPropertyValueBuidler>()) {}

TZorvPropStateManager::~TZorvPropStateManager()
{
    if (FHooked)
        RootUI().Manager()->UnHookMouseDown(THookKey{this, QByteArray("StatePopupMouseDown")});
    // The guarded pointer is null if the window, as the panel's parent, has already deleted it.
    delete FMainPanel.data();
}

void TZorvPropStateManager::Popup(const QString &APropName, TStateButton *ASourceBtn, const QPoint &APos)
{
    // Build takes the last component of this list, so an empty list must stop here.
    if (FBuilder->ComList().isEmpty())
        return;
    // Close keeps the property name, so the name alone cannot tell an open popup from a closed
    // one. With "A" open, a call for "A" closes it and a call for "B" rebuilds it for "B".
    if (APropName != FPropertyName || !FIsPopup)
        Open(APropName, ASourceBtn, APos);
    else
        Close();
}

void TZorvPropStateManager::Open(const QString &APropName, TStateButton *ASourceBtn, const QPoint &APos)
{
    if (FBuilder->IsPropNotifyPageWorker)
        return;
    FIsPopup = true;
    FSourceButton = ASourceBtn;
    // An empty rectangle makes MouseDownHook ignore presses, so a call without a button does not
    // keep the last button's area.
    FStateButtonRect = QRect();
    if (ASourceBtn && ASourceBtn->window())
        FStateButtonRect = QRect(ASourceBtn->mapTo(ASourceBtn->window(), QPoint(0, 0)), ASourceBtn->size());
    FPropertyName = APropName;
    if (FMainPanel)
        FMainPanel->deleteLater();
    FMainPanel = nullptr;
    // The list holds plain pointers to boxes of the old panel, so it is emptied before that panel
    // is deleted from the event loop.
    FCheckBoxes.clear();
    FBuilder->ClearPropObjects();
    Build(APos);
    if (!FMainPanel)
        return;
    FMainPanel->show();
    FMainPanel->raise();
    FMainPanel->setCursor(Qt::ArrowCursor);
    // Escape, a press outside it, a modal window or the row's button hidden close it (the
    // mouse-down hook hears the window's presses only while a preview feeds it); a press on
    // the state button is the button's own, which closes it on a second press.
    new TPopupDismiss(FMainPanel, FSourceButton, [this](TPopupDismiss::TReason) { Close(); });
    // A popup reopened for another property without a Close still has its hook, and the flag keeps
    // it from being added twice.
    if (!FHooked) {
        RootUI().Manager()->HookMouseDown(MakeHook<TMouseHookEvent>(
            this, "StatePopupMouseDown",
            [this](QObject *S, TMouseButton B, TShiftState Sh, float X, float Y) { MouseDownHook(S, B, Sh, X, Y); }));
        FHooked = true;
    }
}

void TZorvPropStateManager::Build(const QPoint &APos)
{
    TZorvComponent *com = FBuilder->ComList().last();
    TMainPanel *panel = BuildPanel(APos);
    auto *content = new QWidget(panel);
    auto *lay = new QVBoxLayout(content);
    const bool arrowTop = panel->CalloutPosition() == cpTop;
    // Leaves a 1 pixel border and the arrow's 6 pixels free. At 280 by 98 with the arrow on top,
    // the content is 278 by 90, starting at 1, 7.
    content->setGeometry(1, arrowTop ? ArrowLength + 1 : 1, panel->width() - 2, panel->height() - ArrowLength - 2);
    lay->setContentsMargins(0, 0, 0, 4);
    lay->setSpacing(4);
    lay->addWidget(BuildHeader(content));

    const QList<TZorvComStateReco> &states = com->StatesSupported();
    QList<QWidget *> lines;
    // CheckChanged returns at once while this is false, so filling the lines is not sent out as a
    // user's change.
    IsNeedCheckBoxChange = false;
    // Built from the last state to the first; prepending here and to FCheckBoxes brings both lists
    // back to the order of the states.
    for (qsizetype i = states.size() - 1; i >= 0; --i)
        lines.prepend(BuildStateLine(content, com, states[i]));
    IsNeedCheckBoxChange = true;
    for (QWidget *line : std::as_const(lines))
        lay->addWidget(line);
    lay->addStretch();
    // Header 20, gap 4, 26 a line, margin 4, arrow 6 and border 2. Three states give 114; two give
    // 88, which the minimum raises to 98.
    const int height = 20 + 4 + int(lines.size()) * (22 + 4) + 4 + ArrowLength + 2;
    panel->resize(280, std::max(98, height));
    // The final height may no longer fit below the button, so the side is chosen again, and the
    // content moves with the arrow after that.
    Place(APos);
    content->setGeometry(1, panel->CalloutPosition() == cpTop ? ArrowLength + 1 : 1, panel->width() - 2,
                         panel->height() - ArrowLength - 2);
    // With no lines built, the entry is looked up by name, and an unknown property shows its plain
    // name.
    const TPropMapEntry *entry = FBuilder->PropObjects().empty() ? TPropMap::GetItem(FPropertyName)
                                                                 : FBuilder->PropObjects().front()->Entry;
    FTitle->setText(MessageTable[msgState] + QStringLiteral(" - ") + (entry ? entry->Title : FPropertyName));
}

/** The callout frame with its shadow, placed by the source button. */
TMainPanel *TZorvPropStateManager::BuildPanel(const QPoint &APos)
{
    QWidget *form = FSourceButton ? FSourceButton->window() : nullptr;
    auto *panel = new TMainPanel(form);
    panel->hide();
    panel->resize(280, 98);
    panel->SetStrokeColor(0xFF393939);
    panel->SetFillColor(0xFF505050);
    panel->SetCalloutLength(ArrowLength);
    panel->SetCalloutWidth(ArrowWidth);
    panel->SetCalloutOffset(12);
    auto *shadow = new QGraphicsDropShadowEffect(panel);
    shadow->setOffset(0, 24 * 0.15);
    shadow->setColor(QColor(0, 0, 0, 38));
    shadow->setBlurRadius(1.2 * 8);
    panel->setGraphicsEffect(shadow);
    // Place works on FMainPanel, so it has to be set before that call.
    FMainPanel = panel;
    FBuilder->MasterPanel = panel;
    Place(APos);
    return panel;
}

/** The title, the help button and the close button. */
QWidget *TZorvPropStateManager::BuildHeader(QWidget *AContent)
{
    auto *header = new QWidget(AContent);
    header->setFixedHeight(20);
    auto *title = new QLabel(header);
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(pal);
    // With a content width of 278 the title ends at 232, where the help button starts; the close
    // button starts at 256.
    title->setGeometry(6, 0, AContent->width() - 6 - 22 - 24, 20);
    auto *help = new TVaskSpeedButton(header);
    help->setGeometry(AContent->width() - 22 - 2 - 22, 0, 22, 20);
    help->SetBitmapSize(12);
    help->SetHoverAlpha(0.5f);
    help->SetBitmap(LoadBitmapFromResourceKey(QStringLiteral("help")));
    GetHintManager()->SetHint(help, MessageTable[msgStateWhatIsState]);
    QObject::connect(help, &TVaskSpeedButton::clicked, help, [] {
        // Only a web address leaves the program.
        if (IsWebAddress(TURLHelper::InteractionStateHelpUrl))
            OpenURL(TURLHelper::InteractionStateHelpUrl);
    });
    auto *close = new TVaskSpeedButton(header);
    close->setGeometry(AContent->width() - 22, 0, 22, 20);
    close->SetBitmapSize(11);
    close->SetHoverAlpha(0.5f);
    close->SetBitmap(LoadBitmapFromResourceKey(QStringLiteral("winClose_b_small")));
    QObject::connect(close, &TVaskSpeedButton::clicked, this, [this] { Close(); });
    FCloseButton = close;
    FHelpButton = help;
    FTitle = title;
    return header;
}

/** One state's line: its check box, its name and the property's editor holding the state's value. */
QWidget *TZorvPropStateManager::BuildStateLine(QWidget *AContent, TZorvComponent *ACom, const TZorvComStateReco &AReco)
{
    // The lines borrow the title's palette, so the header must be built before them.
    QPalette pal = FTitle->palette();
    auto *line = new QWidget(AContent);
    line->setFixedHeight(22);
    auto *box = new TStateCheckBox(line);
    box->setGeometry(4, 0, 24, 22);
    auto *row = new TPropLayout(line);
    row->setGeometry(4 + 24 + 8, 0, AContent->width() - 4 - 24 - 16, 22);
    auto *left = new QWidget(row);
    left->resize(94, 22);
    auto *name = new QLabel(AReco.Caption, left);
    name->setPalette(pal);
    name->setGeometry(0, 0, 90, 22);
    row->LeftLayout = left;
    row->TextControl = name;
    box->PropLayout = row;
    const TZorvComState *stored = ACom->States().FindItem(FPropertyName, AReco.StateType);
    TZorvPropObject *obj = FBuilder->AddPropObject(ACom, FPropertyName);
    // A property without state support leaves State null; its box then starts unchecked and its
    // row disabled.
    if (obj->Entry->IsSupportState) {
        obj->State = std::make_unique<TZorvComState>(FPropertyName, AReco.StateType);
        if (stored) {
            obj->State->IsChecked = stored->IsChecked;
            obj->State->Value = stored->Value;
        }
    }
    QWidget *editor = FBuilder->CreatePropControl(row, obj->Entry->Name);
    // A value the editor cannot take is logged, and the line is still built, so the other states
    // stay usable.
    try {
        FBuilder->AssignValueToPropControl(editor, obj);
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("State popup: %1: %2").arg(FPropertyName, QString::fromUtf8(e.what())));
    }
    row->ArrangeChildren();
    if (obj->State && !stored) {
        obj->State->IsChecked = false;
        obj->State->Value = obj->Value;
    }
    box->Obj = obj;
    box->setChecked(obj->State && obj->State->IsChecked);
    row->setEnabled(box->isChecked());
    // Connected after setChecked, so the initial check does not arrive as a change; the row is
    // therefore enabled by hand above.
    QObject::connect(box, &QCheckBox::toggled, this, [this, box] { CheckChanged(box); });
    FCheckBoxes.prepend(box);
    return line;
}

// Places the panel in the form's coordinates and points the arrow at the button. In an 800 by 600
// form, a 280 by 114 panel for a 20 by 20 button at 700, 500 does not fit below, so it goes to
// 516, 366 with the arrow at the bottom. The distance is 184 and the arrow offset 5 + 184 = 189.
void TZorvPropStateManager::Place(const QPoint &APos)
{
    TMainPanel *panel = FMainPanel;
    QWidget *form = panel->parentWidget();
    const int cw = form ? form->width() : 0, ch = form ? form->height() : 0;
    int x = APos.x(), y = APos.y();
    const int buttonH = FSourceButton ? FSourceButton->height() : 0;
    const int buttonW = FSourceButton ? FSourceButton->width() : 0;
    if (panel->height() + y > ch - 2) {
        y = y - panel->height() - buttonH;
        panel->SetCalloutPosition(cpBottom);
    } else {
        panel->SetCalloutPosition(cpTop);
    }
    if (panel->width() + x > cw - 4)
        x = cw - panel->width() - 4;
    panel->move(x, y);
    int distance = APos.x() - x;
    // Without a shift to the left the arrow would sit near the panel's corner, so the panel moves
    // 12 pixels and the arrow offset grows by as much.
    if (distance == 0) {
        panel->move(x - 12, y);
        distance = 12;
    }
    panel->SetCalloutOffset(std::round((buttonW - ArrowWidth) / 2.0) + distance);
}

void TZorvPropStateManager::Close()
{
    // The hook goes before the FIsPopup test, so it is removed even when the popup already counts
    // as closed.
    if (FHooked) {
        RootUI().Manager()->UnHookMouseDown(THookKey{this, QByteArray("StatePopupMouseDown")});
        FHooked = false;
    }
    if (!FIsPopup)
        return;
    // RefreshFlag is given a component, so it is skipped when the selection has been emptied
    // meanwhile.
    if (FSourceButton && !FBuilder->ComList().isEmpty())
        FSourceButton->RefreshFlag(FBuilder->ComList().last());
    if (FMainPanel)
        FMainPanel->hide();
    FIsPopup = false;
}

void TZorvPropStateManager::MouseDownHook(QObject *, TMouseButton, TShiftState, float X, float Y)
{
    if (FStateButtonRect.isEmpty() || !FMainPanel)
        return;
    const QPoint p{int(X), int(Y)};
    if (FMainPanel->geometry().contains(p))
        return;
    if (!FStateButtonRect.contains(p))
        Close();
}

void TZorvPropStateManager::CheckChanged(TStateCheckBox *ABox)
{
    if (!IsNeedCheckBoxChange || !ABox->Obj)
        return;
    ABox->PropLayout->setEnabled(ABox->isChecked());
    // The state is updated before the dispatch, so whoever handles the change finds the new check
    // in the object.
    if (ABox->Obj->State)
        ABox->Obj->State->IsChecked = ABox->isChecked();
    FBuilder->DispatchPropStateChange(ABox->Obj);
}
