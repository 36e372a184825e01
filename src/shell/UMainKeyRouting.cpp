#include "UMainKeyRouting.h"

#include "FormMain.h"
#include "UMainEditorAnswers.h"
#include "UShellPreview.h"

#include <components/UZorvComInterface.h>
#include <components/UZorvGroup.h>
#include <document/UZorvTypes.h>
#include <controls/UAppCustomCursor.h>
#include <controls/UZorvColorsManager.h>
#include <controls/VaskAction.h>
#include <controls/ZvKeyCodes.h>
#include <editor/UCanvasEditing.h>
#include <editor/UCropFrame.h>
#include <editor/UCropTool.h>
#include <editor/UTextInput.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvSelectFrame.h>
#include <foundation/UAppRuntimeOptions.h>
#include <panels/UZorvInteractiveStatePopupPanel.h>
#include <foundation/UAppStatus.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>
#include <preview/UZorvPreviewSession.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

constexpr quint16 VkBack = 0x08;
constexpr quint16 VkEscape = 0x1B;
constexpr quint16 VkLeft = 0x25;
constexpr quint16 VkRight = 0x27;
constexpr quint16 VkW = 0x57;
constexpr quint16 VkEqualPlus = 0xBB;
constexpr quint16 VkMinus = 0xBD;

/** The program's shortcut value of a key event (virtual key and modifier bits). */
quint16 ShortCutOf(const QKeyEvent *E)
{
    quint16 v = QtKeyToVirtualKey(E->key(), E->modifiers() & Qt::KeypadModifier);
    if (v == 0)
        return 0;
    // Zoom's keys as people press them: "+" is Shift with "=" on most keyboards, and the
    // keypad's plus and minus are the same keys as the main ones.
    bool shift = E->modifiers() & Qt::ShiftModifier;
    if (E->key() == Qt::Key_Plus) {
        v = VkEqualPlus;
        shift = false;
    } else if (E->key() == Qt::Key_Minus) {
        v = VkMinus;
    }
    if (shift)
        v |= scShift;
    if (E->modifiers() & Qt::ControlModifier)
        v |= scCtrl;
    if (E->modifiers() & Qt::AltModifier)
        v |= scAlt;
    if (E->modifiers() & Qt::MetaModifier)
        v |= scCommand;
    return v;
}

QChar KeyCharOf(const QKeyEvent *E)
{
    return E->text().isEmpty() ? QChar() : E->text().at(0);
}

bool AppStatusIs(TZorvAppStatus AStatus)
{
    return HasZorvAppStatusManager() && ZorvAppStatusManager()->AppStatus() == AStatus;
}

} // namespace

bool IsTextInputControl(const QWidget *W)
{
    if (auto *combo = qobject_cast<const QComboBox *>(W))
        return combo->isEditable();
    return qobject_cast<const QLineEdit *>(W) || qobject_cast<const QTextEdit *>(W) ||
           qobject_cast<const QPlainTextEdit *>(W) || qobject_cast<const QAbstractSpinBox *>(W);
}

QString SingleLetterComType(QChar AChar)
{
    switch (AChar.toLower().unicode()) {
    case 'b': return QStringLiteral("Button");
    case 'a': return QStringLiteral("Label");
    case 't': return QStringLiteral("TextArea");
    case 's': return QStringLiteral("Shape");
    case 'c': return QStringLiteral("Icon");
    case 'e': return QStringLiteral("Image");
    case 'r': return QStringLiteral("TextInput");
    case 'x': return QStringLiteral("Line");
    default: return QString();
    }
}

TMainKeyRouter::TMainKeyRouter(TFrm_Main *AForm) : FForm(AForm), FLastScreenPos(QCursor::pos())
{
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *AOld, QWidget *ANow) {
        FForm->ShortCutsFocusChanged(AOld, ANow);
        FForm->RequestActionUpdate();
    });
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { FForm->RequestActionUpdate(); });
}

namespace {

/** While the page is panned by hand the hand picture stands for the cursor over the work
 *  area, and anywhere while a button is down; elsewhere the system cursor comes back. */
void FollowHandCursor(TFrm_Main *AForm, const QPoint &AScreenPos)
{
    TZorvPageWorker *w = AForm->PageWorker();
    const bool show = w && IsDragging(*w) &&
                      (AForm->IsMousePressed() || w->viewport()->rect().contains(w->viewport()->mapFromGlobal(AScreenPos)));
    if (show && !TCustomCursor::IsShown())
        TCustomCursor::Show(float(AScreenPos.x()), float(AScreenPos.y()));
    else if (!show && TCustomCursor::IsShown())
        TCustomCursor::Close();
}

} // namespace

TMainKeyRouter::~TMainKeyRouter()
{
    qApp->removeEventFilter(this);
}

bool TMainKeyRouter::CropMouse(QObject *AWatched, QMouseEvent *AEvent)
{
    // While the crop or break tool is open every press and release of the window goes
    // to it (the control of the tool under the point), and nothing under it sees them;
    // what the tool hands on to its own controls passes through.
    if (!IsCropActive())
        return false;
    TMouseButton button = mbLeft;
    if (AEvent->button() == Qt::RightButton)
        button = mbRight;
    else if (AEvent->button() == Qt::MiddleButton)
        button = mbMiddle;
    const QPointF at = FForm->mapFromGlobal(AEvent->globalPosition());
    const TShiftState shift = ShiftStateFromQt(AEvent->modifiers());
    if (AEvent->type() == QEvent::MouseButtonRelease)
        CropMouseUp(button, shift, float(at.x()), float(at.y()));
    else
        CropMouseDown(button, shift, float(at.x()), float(at.y()));
    return true;
}

bool TMainKeyRouter::IsCropControl(QObject *AObject)
{
    if (!IsCropActive())
        return false;
    for (QObject *o = AObject; o; o = o->parent())
        if (o == ActiveCropFrame() || (ActiveCropToolbar() && o == ActiveCropToolbar()))
            return true;
    return false;
}

bool TMainKeyRouter::IsOurs(QObject *AObject) const
{
    auto *w = qobject_cast<QWidget *>(AObject);
    return w && w->window() == FForm;
}

bool TMainKeyRouter::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (FAsking || (FDelivering && AEvent->type() != QEvent::ShortcutOverride))
        return false;
    // What the crop or break tool hands on to its own controls passes untouched (the tool
    // got it from this path already).
    if (AEvent->type() != QEvent::MouseMove && (AEvent->isInputEvent() || AEvent->type() == QEvent::ShortcutOverride) &&
        IsCropControl(AWatched))
        return false;
    switch (AEvent->type()) {
    case QEvent::ShortcutOverride: {
        if (!IsOurs(AWatched))
            return false;
        // A key one of the window's commands would take comes to the key path as a
        // key press: Qt's own shortcut map must not fire it first (nor while the key
        // path hands the key to the focused control, which Qt does not count as input).
        auto *e = static_cast<QKeyEvent *>(AEvent);
        const quint16 sc = ShortCutOf(e);
        if (sc == 0)
            return false;
        for (const QList<QAction *> *list : {&FForm->ActionList, &FForm->ActionList_Enterprise})
            for (QAction *a : *list)
                if (auto *across = qobject_cast<TAcrossAction *>(a); across && across->ShortCut() == sc) {
                    e->accept();
                    return true;
                }
        return false;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (!IsOurs(AWatched))
            return false;
        auto *e = static_cast<QKeyEvent *>(AEvent);
        if (AEvent->type() == QEvent::KeyPress)
            KeyDown(AWatched, e);
        else
            KeyUp(AWatched, e);
        FForm->RequestActionUpdate();
        // The key has been through the whole path: Qt must not hand it to the parents again.
        e->accept();
        return true;
    }
    case QEvent::MouseMove:
        if (IsOurs(AWatched)) {
            FLastScreenPos = static_cast<QMouseEvent *>(AEvent)->globalPosition().toPoint();
            FollowHandCursor(FForm, FLastScreenPos);
        }
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (IsOurs(AWatched)) {
            FLastScreenPos = static_cast<QMouseEvent *>(AEvent)->globalPosition().toPoint();
            if (CropMouse(AWatched, static_cast<QMouseEvent *>(AEvent)))
                return true;
            FForm->FMousePress = true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (IsOurs(AWatched)) {
            if (CropMouse(AWatched, static_cast<QMouseEvent *>(AEvent)))
                return true;
            FForm->FMousePress = false;
            // A release the selection frame does not see (it ended elsewhere in the
            // window) must not leave its snap lines drawn over the page.
            if (!HasZorvAppStatusManager() || AppStatusIs(TZorvAppStatus::asNormal))
                if (TZorvPageWorker *w = FForm->PageWorker())
                    if (TZorvSelectFrame *frame = w->SelectFrame())
                        frame->HideSnapLines();
            FForm->RequestActionUpdate();
        }
        return false;
    case QEvent::WindowActivate:
        // The window's lists and canvas keys follow its activation.
        if (AWatched == FForm && (!HasZorvAppStatusManager() || AppStatusIs(TZorvAppStatus::asNormal))) {
            FForm->SetActionListState(TFrm_Main::TActionListState::asNormal);
            FForm->ActiveComActionShortCuts();
            FForm->UpdateActionsNow();
        }
        return false;
    case QEvent::WindowDeactivate:
        if (AWatched == FForm) {
            FForm->FKeyPress = FForm->FMousePress = false;
            FForm->SetActionListState(TFrm_Main::TActionListState::asSuspended);
            FForm->DeactiveAllComActionShortCuts();
        }
        return false;
    default:
        return false;
    }
}

bool TMainKeyRouter::Deliver(QObject *AReceiver, QEvent *AEvent)
{
    FDelivering = true;
    AEvent->accept();
    const bool res = QCoreApplication::sendEvent(AReceiver, AEvent);
    FDelivering = false;
    return res && AEvent->isAccepted();
}

bool TMainKeyRouter::EditorClaimsKey(QObject *AReceiver, const QKeyEvent *AEvent)
{
    auto *w = qobject_cast<QWidget *>(AReceiver);
    if (!w || !IsTextInputControl(w))
        return false;
    QKeyEvent ask(QEvent::ShortcutOverride, AEvent->key(), AEvent->modifiers(), AEvent->nativeScanCode(),
                  AEvent->nativeVirtualKey(), AEvent->nativeModifiers(), AEvent->text(), AEvent->isAutoRepeat(),
                  ushort(AEvent->count()));
    ask.ignore();
    FAsking = true;
    QCoreApplication::sendEvent(w, &ask);
    FAsking = false;
    return ask.isAccepted();
}

bool TMainKeyRouter::KeyDown(QObject *AReceiver, QKeyEvent *AEvent)
{
    const quint16 key = QtKeyToVirtualKey(AEvent->key(), AEvent->modifiers() & Qt::KeypadModifier);
    const QChar keyChar = KeyCharOf(AEvent);
    const Qt::KeyboardModifiers mods =
        AEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    TZorvPageWorker *worker = FForm->PageWorker();
    auto painterOpen = [this] { return FForm->FFormatPainterLayer && FForm->FFormatPainterLayer->isVisible(); };
    AEvent->accept();

    // The format painter closes on Escape, after the focused control saw the key.
    bool delivered = false;
    if (painterOpen() && key == VkEscape) {
        Deliver(AReceiver, AEvent);
        delivered = true;
        if (worker)
            FForm->CloseFormatPainter();
    }
    // Escape in the text inputer ends typing there; the selection frame takes the focus.
    if (key == VkEscape && worker) {
        ITextInputer *inputer = WorkerTextInputer(*worker);
        if (inputer && inputer->IsVisible()) {
            if (!delivered)
                Deliver(AReceiver, AEvent);
            if (inputer->IsVisible())
                HideTextInputer(*worker, *inputer, ticDiscard);
            if (worker->SelectFrame())
                worker->SelectFrame()->setFocus();
            return true;
        }
    }
    // Enter in the text inputer, with or without Ctrl, is the inputer's: it finishes
    // the typing there and starts none of the window's commands.
    if (worker && (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter)) {
        ITextInputer *inputer = WorkerTextInputer(*worker);
        auto *box = dynamic_cast<QWidget *>(inputer);
        auto *at = qobject_cast<QWidget *>(AReceiver);
        if (inputer && inputer->IsVisible() && box && at && (at == box || box->isAncestorOf(at))) {
            if (!delivered)
                Deliver(AReceiver, AEvent);
            return true;
        }
    }
    // The crop and break tools take every key; Ctrl+W closes them (and does nothing more:
    // the same key would otherwise close the project behind the tool).
    if (IsCropActive()) {
        if (key == VkW && mods == Qt::ControlModifier)
            CloseCrop();
        else
            CropKeyDown(AEvent->key(), keyChar, ShiftStateFromQt(AEvent->modifiers()));
        return true;
    }
    // Alt+Left and Alt+Right walk the pages through the project panel.
    if (mods == Qt::AltModifier && (key == VkLeft || key == VkRight) && FForm->ProjectManager() && FForm->FMainProjectPanel)
        QMetaObject::invokeMethod(FForm->FMainProjectPanel, key == VkLeft ? "PagePrevious" : "PageNext");

    // The window's shortcuts first, then the focused control; a focused edit keeps the keys
    // it edits with, so the window's commands yield to it.
    bool handled = false;
    if (!delivered) {
        if (!EditorClaimsKey(AReceiver, AEvent))
            handled = FForm->DispatchShortCut(ShortCutOf(AEvent));
        if (!handled)
            handled = Deliver(AReceiver, AEvent);
        if (!handled && AEvent->key() == Qt::Key_G && mods == Qt::ControlModifier)
            handled = ExplainRefusedGroup();
    }
    FForm->FKeyPress = true;
    if (AppStatusIs(TZorvAppStatus::asSuspend) || painterOpen() || handled)
        return true;

    if (keyChar == QLatin1Char('/')) {
        if (worker && !worker->GetIsPreview())
            FForm->FocusLibrarySearch();
    } else if (key == VkEscape) {
        EscapeChain();
    } else if (keyChar == QLatin1Char(' ')) {
        StartHandTool();
    } else if (key == VkBack) {
        auto *del = qobject_cast<TAcrossAction *>(FForm->Action(QStringLiteral("Act_DeleteCom")));
        if (FForm->ActionListState() == TFrm_Main::TActionListState::asNormal && del && del->isEnabled() &&
            del->IsUseShortCut())
            del->trigger();
    } else if (!keyChar.isNull() && mods.testFlag(Qt::ControlModifier) == false && mods.testFlag(Qt::AltModifier) == false) {
        SingleLetterKey(keyChar);
    }
    return true;
}

bool TMainKeyRouter::ExplainRefusedGroup()
{
    // The group command is switched off while a master instance is selected: the key then
    // did nothing and said nothing, and the designer could not tell why.
    TZorvPageWorker *worker = FForm->PageWorker();
    TZorvGroup *group = worker && !worker->GetIsPreview() ? worker->ActiveGroup() : nullptr;
    auto *action = qobject_cast<TAcrossAction *>(FForm->Action(QStringLiteral("Act_Group")));
    if (!group || group->SelItems().size() < 2 || !action || !action->IsUseShortCut())
        return false;
    for (TZorvComponent *c : group->SelItems())
        if (c->TypeID() == QLatin1String("Master")) {
            // Said where the selection is described; the next selection describes itself again.
            if (FForm->FEditorAnswers && FForm->FEditorAnswers->Tx_SelComName)
                FForm->FEditorAnswers->Tx_SelComName->setText(MessageTable[msgGroupRefusedForMaster]);
            return true;
        }
    return false;
}

bool TMainKeyRouter::KeyUp(QObject *AReceiver, QKeyEvent *AEvent)
{
    if (IsCropActive()) {
        CropKeyUp(AEvent->key(), KeyCharOf(AEvent), ShiftStateFromQt(AEvent->modifiers()));
        return true;
    }
    Deliver(AReceiver, AEvent);
    FForm->FKeyPress = false;
    if (AEvent->key() == Qt::Key_Space && !AEvent->isAutoRepeat())
        if (TZorvPageWorker *w = FForm->PageWorker(); w && IsDragging(*w))
            SetIsDragging(*w, false);
    return true;
}

void TMainKeyRouter::EscapeChain()
{
    bool handled = false;
    if (TZorvPageWorker *worker = FForm->PageWorker()) {
        // Escape while a page link is dragged belongs to the drag.
        if (TAppRuntimeOptions::IsTrue(QStringLiteral("isLinkDraging")))
            return;
        // The property panel's state pop-up closes first and takes the key.
        if (TZorvPropStateManager *states = ZorvPropStateManager(); states->IsPopup()) {
            states->Close();
            return;
        }
        if (worker->GetIsPreview()) {
            // The stand-alone viewer's preview ends with its window, never on Escape.
            if (TZorvPreviewSession *s = MainWindowPreview(*FForm); s && s->IsRunning() && !IsPreviewApp)
                s->Stop();
            return;
        }
        TZorvGroup *group = worker->ActiveGroup();
        if (group && !group->SelItems().isEmpty()) {
            if (ColorsManager()->IsPopup())
                ColorsManager()->Close();
            group->SelNone(true);
            handled = true;
        } else if (group && group->IsEditing() && group->ParentGroup()) {
            worker->EndEditGroup(group, true, nullptr);
            handled = true;
        }
    }
    if (FForm->FIsFullScreen && !handled)
        if (QAction *full = FForm->Action(QStringLiteral("Act_FullScreen")))
            full->trigger();
}

bool TMainKeyRouter::MouseOverEditor() const
{
    TZorvPageWorker *w = FForm->PageWorker();
    if (!w || !w->viewport())
        return false;
    return w->viewport()->rect().contains(w->viewport()->mapFromGlobal(FLastScreenPos));
}

void TMainKeyRouter::StartHandTool()
{
    TZorvPageWorker *w = FForm->PageWorker();
    if (!w)
        return;
    bool start = true;
    // Space over the one selected text component starts typing into it.
    if (TZorvGroup *g = w->ActiveGroup(); g && g->SelItems().size() == 1) {
        TZorvComponent *c = g->SelItems().first();
        if (dynamic_cast<IComTextInputer *>(c)) {
            const QRect onView = w->mapFromScene(c->mapToScene(c->boundingRect())).boundingRect();
            if (onView.contains(w->viewport()->mapFromGlobal(FLastScreenPos))) {
                start = false;
                if (ITextInputer *inputer = WorkerTextInputer(*w))
                    ShowTextInputer(*w, *inputer);
            }
        }
    }
    if (start && !MouseOverEditor())
        start = false;
    if (start && !IsDragging(*w) && !w->GetIsPreview() &&
        !(FForm->FFormatPainterLayer && FForm->FFormatPainterLayer->isVisible()))
        SetIsDragging(*w, true);
}

void TMainKeyRouter::SingleLetterKey(QChar AChar)
{
    const QString type = SingleLetterComType(AChar);
    TZorvPageWorker *w = FForm->PageWorker();
    if (type.isEmpty() || !w || w->GetIsPreview() || !GetAppOption()->IsUseSingleLetterShortcut)
        return;
    if (IsTextInputControl(QApplication::focusWidget()) || !MouseOverEditor())
        return;
    if (FForm->IsOpenPageLockedForMe())
        return;
    TZorvGroup *g = w->ActiveGroup();
    if (!g)
        return;
    const QPointF scene = w->mapToScene(w->viewport()->mapFromGlobal(FLastScreenPos));
    const QPointF at = g->mapFromScene(scene);
    if (TZorvComponent *c = g->CreateNewCom(type, QPointF(qRound(at.x()), qRound(at.y())), true, QString()))
        g->SelOneItem(c);
}
