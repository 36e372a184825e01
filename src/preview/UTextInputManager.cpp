/*
 * Lets the viewer type into text components while a page plays, by laying a real Qt edit box over
 * the component in the page worker's viewport. A press enters through ExecMouseDown, is hit-tested
 * against the component tree, and DoStart decides whether typing opens at once, later or not at
 * all. BeginInput then shows and places the box, and EndInput writes its text back and takes it
 * off the viewport. One shared instance holds the current component, the worker and both boxes;
 * the boxes are reused from one component to the next until StopInput or FreeSelf deletes them.
 */
#include "UTextInputManager.h"

#include <controls/UEntryLimits.h>

#include <components/UZorvGroup.h>
#include <components/UZorvTextComponent.h>
#include <document/UZorvCompositeComBase.h>
#include <document/UZorvInteractiveData.h>
#include <document/UZorvLinksData.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/HalvikSystemUtils.h>

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTextCursor>

#include <memory>

namespace {

// Holds the instance for Instance, Exists and FreeSelf. After FreeSelf the pointer is empty again,
// so a later Instance call makes a new manager.
std::unique_ptr<TTextInputManager> &Single()
{
    static std::unique_ptr<TTextInputManager> s;
    return s;
}

const QString StateMouseOver = QStringLiteral("state_mouseOver");
const QString StateMouseDown = QStringLiteral("state_mouseDown");

// Several lines are recognised by the Qt property the class declares, not by a cast;
// indexOfProperty gives -1 when there is none.
bool HasMultilineText(const TZorvTextComponent *ACom)
{
    return ACom->metaObject()->indexOfProperty("MultilineText") >= 0;
}

// EndInput takes a closed box's parent away, so a box without a parent counts as closed. isVisible
// is also false while an ancestor is hidden.
bool IsOpen(const QWidget *W)
{
    return W && W->parentWidget() && W->isVisible();
}

} // namespace

TTextInputManager &TTextInputManager::Instance()
{
    if (!Single())
        Single().reset(new TTextInputManager());
    return *Single();
}

bool TTextInputManager::Exists()
{
    return Single() != nullptr;
}

void TTextInputManager::FreeSelf()
{
    Single().reset();
}

TTextInputManager::~TTextInputManager()
{
    // Cleared before the boxes go: a focus-out set off by deleting a focused box reaches
    // eventFilter, and EndInput then finds no component and returns. Reset keeps the same order.
    FCom = nullptr;
    delete FInput;
    delete FMemo;
}

void TTextInputManager::ExecMouseDown(TMouseButton Button, TShiftState Shift, TZorvPageWorker *AWorker,
                                      float ApplicationMouseX, float ApplicationMouseY)
{
    Instance().DoMouseDown(Button, Shift, AWorker, QPointF(ApplicationMouseX, ApplicationMouseY));
}

void TTextInputManager::StartInput(TZorvTextComponent *ACom, const QRectF &ATextRect)
{
    Instance().BeginInput(ACom, ATextRect);
}

void TTextInputManager::StopInput()
{
    // Checked first, so that ending does not create a manager just to close nothing.
    if (!Exists())
        return;
    TTextInputManager &m = Instance();
    try {
        m.EndInput(false);
    } catch (...) {
        // Ending must never keep the preview from moving on.
    }
    m.Reset();
}

bool TTextInputManager::GetIsFocusedInInput()
{
    // Tells whether the latest press fell inside the open box; DoMouseDown sets it anew at each
    // press.
    return Exists() && Instance().FIsFocusedInInput;
}

void TTextInputManager::Reset()
{
    FCom = nullptr;
    delete FInput;
    FInput = nullptr;
    delete FMemo;
    FMemo = nullptr;
}

QWidget *TTextInputManager::OpenOverlay() const
{
    if (IsOpen(FInput))
        return FInput;
    if (IsOpen(FMemo))
        return FMemo;
    return nullptr;
}

// Searches from the last child to the first, and the first shown component under the point decides
// alone. With items [text, image] both under the point, the image at index 1 is met first and the
// answer is null, though a text lies below. A group likewise answers through its own children,
// without falling back to its siblings. "Border" components are passed over. The test uses the
// bounding rectangle in the scene, so a rotated component is hit within its upright box.
TZorvTextComponent *TTextInputManager::FindInputComAt(TZorvGroup *AGroup, const QPointF &AScenePoint)
{
    if (!AGroup)
        return nullptr;
    const QList<TZorvComponent *> &items = AGroup->Items();
    for (int i = int(items.size()) - 1; i >= 0; --i) {
        TZorvComponent *c = items[i];
        if (!c->isVisible() || !c->IsShow() || c->TypeID() == QLatin1String("Border"))
            continue;
        if (!c->mapRectToScene(c->LocalRect()).contains(AScenePoint))
            continue;
        if (auto *g = qobject_cast<TZorvGroup *>(c))
            return FindInputComAt(g, AScenePoint);
        auto *t = qobject_cast<TZorvTextComponent *>(c);
        return t && t->CanInputTextWhenPreview() ? t : nullptr;
    }
    return nullptr;
}

void TTextInputManager::DoMouseDown(TMouseButton, TShiftState, TZorvPageWorker *AWorker, const QPointF &AWindowPoint)
{
    FWorker = AWorker;
    FIsFocusedInInput = false;
    QWidget *open = OpenOverlay();
    TZorvTextComponent *found = nullptr;
    QPointF scene;
    if (AWorker) {
        scene = MapWorkPoint(AWorker, AWindowPoint, TZorvCoordSpace::Window, TZorvCoordSpace::Scene);
        found = FindInputComAt(AWorker->RootGroup(), scene);
    }
    if (open) {
        // The press comes in window coordinates, so the box's rectangle is brought to its window
        // before the two are compared. A press inside the open box changes nothing else.
        const QRect r(open->mapTo(open->window(), QPoint(0, 0)), open->size());
        if (r.contains(AWindowPoint.toPoint())) {
            FIsFocusedInInput = true;
            return;
        }
        // Pressing the same component outside its box passes true, which spares the focus a detour
        // to the worker before DoStart opens the box again. FCom survives EndInput, so it can
        // still be compared and reused.
        EndInput(found && found == FCom);
        if (found)
            DoStart(found, scene);
        return;
    }
    if (found)
        DoStart(found, scene);
    else
        EndInput(false);
}

void TTextInputManager::DoStart(TZorvTextComponent *ACom, const QPointF &AScenePoint)
{
    TTriggerRecord rec;
    ACom->FillTrigger(rec, ACom->mapFromScene(AScenePoint));
    // A component that takes no hits opens straight away, whatever link or interaction the trigger
    // record holds.
    if (!ACom->HitTest()) {
        BeginInput(ACom, ACom->InputRect());
        return;
    }
    // A press on a link belongs to the link.
    if (rec.Link)
        return;
    if (rec.Entry && rec.Entry->IsValidEntry()) {
        // The interaction of the press runs first; typing opens after it.
        QPointer<TZorvTextComponent> com = ACom;
        // The interaction may remove the component before the call comes, hence the guarded
        // pointer, tested again inside.
        CallByTimeOut(1, [com] {
            if (com)
                Instance().BeginInput(com, com->InputRect());
        });
        return;
    }
    BeginInput(ACom, ACom->InputRect());
}

void TTextInputManager::BeginInput(TZorvTextComponent *ACom, const QRectF &ARect)
{
    if (!ACom)
        return;
    // The earlier component is ended while FCom still points at it; assigning FCom first would
    // write the old box's text into the new component.
    if (ACom != FCom) {
        EndInput(false);
        FCom = ACom;
    }
    FInputRect = ARect;
    ShowInputControl();
    RefreshInputAppearance();
    ACom->SetIsInputingWhenPreview(true);
}

void TTextInputManager::PlaceOverlay()
{
    QWidget *overlay = OpenOverlay();
    TZorvTextComponent *c = FCom.data();
    TZorvPageWorker *w = FWorker.data();
    if (!overlay || !c || !w)
        return;
    // A null input rectangle means the whole component. With a visible border one unit is left
    // free above and below, so a height of 30 becomes 28. The mapping to the viewport brings in
    // zoom and scrolling, and toAlignedRect rounds outward to whole pixels.
    QRectF r = FInputRect.isNull() ? c->LocalRect() : FInputRect;
    if (c->BorderVisible())
        r.adjust(0, 1, 0, -1);
    const QRectF viewport = MapWorkRect(w, c->mapRectToScene(r), TZorvCoordSpace::Scene, TZorvCoordSpace::Viewport);
    overlay->setGeometry(viewport.toAlignedRect());
}

void TTextInputManager::ShowInputControl()
{
    TZorvTextComponent *c = FCom.data();
    TZorvPageWorker *w = FWorker.data();
    // Without a worker from an earlier press, as StartInput may find it, the first view of the
    // component's scene is used if it is a page worker.
    if (!w && c)
        w = qobject_cast<TZorvPageWorker *>(c->scene() && !c->scene()->views().isEmpty() ? c->scene()->views().first()
                                                                                         : nullptr);
    FWorker = w;
    if (!c || !w)
        return;
    QWidget *host = w->viewport();
    const bool multi = HasMultilineText(c);
    QWidget *overlay = nullptr;
    if (multi) {
        if (!FMemo) {
            FMemo = new QPlainTextEdit();
            FMemo->setObjectName(QStringLiteral("priviewmemostyle"));
            // What the component's text takes in the editor, said at the box.
            LimitTextLength(FMemo, ComMultilineTextMaxLength);
            // Installed once, when the box is made; the box and its filter then serve later
            // components too.
            FMemo->installEventFilter(this);
        }
        FMemo->setParent(host);
        FMemo->setWordWrapMode(c->TextWordwrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        FMemo->setPlainText(c->Text());
        overlay = FMemo;
    } else {
        if (!FInput) {
            FInput = new QLineEdit();
            FInput->setObjectName(QStringLiteral("previeweditstyle"));
            LimitTextLength(FInput, ComTextMaxLength);
            FInput->setFrame(false);
            FInput->installEventFilter(this);
        }
        FInput->setParent(host);
        FInput->setText(c->Text());
        overlay = FInput;
    }
    // EndInput left a reused box with no focus policy, and setting a new parent hides a widget, so
    // both are put right here.
    overlay->setFocusPolicy(Qt::StrongFocus);
    overlay->show();
    // Placed after show(), because PlaceOverlay works on the box OpenOverlay reports, and that one
    // has to be visible.
    PlaceOverlay();
    overlay->setFocus();
    if (FInput == overlay)
        FInput->setCursorPosition(int(FInput->text().size()));
    else
        FMemo->moveCursor(QTextCursor::End);
    // The component's typography.
    QFont f = overlay->font();
    // Qt rejects pixel sizes of 0 or less, so 1 is the floor.
    f.setPixelSize(std::max(1, c->TextSize()));
    if (!c->TextFontFamily().isEmpty())
        f.setFamily(c->TextFontFamily());
    overlay->setFont(f);
    Qt::Alignment h = c->TextHAlign() == HaCenter ? Qt::AlignHCenter : c->TextHAlign() == HaRight ? Qt::AlignRight
                                                                                                     : Qt::AlignLeft;
    if (FInput == overlay)
        FInput->setAlignment(h | Qt::AlignVCenter);
}

// Reads the colours from the component at each call, so the box follows when a hover or press
// state has just been applied or taken back.
void TTextInputManager::RefreshInputAppearance()
{
    QWidget *overlay = OpenOverlay();
    TZorvTextComponent *c = FCom.data();
    if (!overlay || !c)
        return;
    QPalette pal = overlay->palette();
    pal.setColor(QPalette::Base, QColor::fromRgba(c->GetColor()));
    pal.setColor(QPalette::Text, QColor::fromRgba(c->TextColor()));
    overlay->setPalette(pal);
    overlay->setAutoFillBackground(true);
}

void TTextInputManager::EndInput(bool IsKeepFocus)
{
    TZorvTextComponent *c = FCom.data();
    if (!c || FEnding)
        return;
    // Moving the focus and hiding the box send a focus-out back into eventFilter; the flag keeps
    // that from ending the same input a second time.
    FEnding = true;
    c->SetIsInputingWhenPreview(false);
    bool written = false;
    auto close = [&](QWidget *AOverlay, const QString &AText) {
        if (!IsOpen(AOverlay))
            return;
        // Focus goes to the worker before the box is hidden; otherwise Qt would pick the next
        // widget in the focus chain.
        if (!IsKeepFocus && FWorker)
            FWorker->setFocus();
        AOverlay->hide();
        // While it has a parent the box belongs to the viewport. Detached, it no longer goes when
        // the viewport is destroyed, and the manager deletes it itself.
        AOverlay->setParent(nullptr);
        AOverlay->setFocusPolicy(Qt::NoFocus);
        // What the viewer typed is written, an emptied box included.
        c->SetMultilineText(AText);
        written = true;
    };
    if (FInput)
        close(FInput, FInput->text());
    if (FMemo)
        close(FMemo, FMemo->toPlainText());
    if (written) {
        // A state restored later keeps the typed text.
        const bool multi = HasMultilineText(c);
        // The value is read back from the component, so OldValue holds what the component kept of
        // the typed text. If a hover state had replaced "A" and the viewer typed "Ann", restoring
        // gives "Ann", not "A".
        for (TZorvComState *s : c->States()) {
            if (s->PropName() == QLatin1String("Text"))
                s->OldValue = c->Text();
            else if (multi && s->PropName() == QLatin1String("MultilineText"))
                s->OldValue = c->property("MultilineText");
        }
    }
    FEnding = false;
}

// Applies the checked states of one type in list order, so the later of two states for the same
// property wins. Composite components are left out.
void TTextInputManager::ApplyComState(const QString &AStateType)
{
    TZorvTextComponent *c = FCom.data();
    if (!c || dynamic_cast<ICompositeCom *>(static_cast<TZorvComponent *>(c)))
        return;
    for (TZorvComState *s : c->States())
        if (s->IsChecked && s->StateType() == AStateType)
            c->SetComponentPropValue(s->PropName(), s->Value);
}

// The box covers the component and receives the pointer in its place, so the single-line box plays
// the component's hover and press states by hand. False is returned throughout, so the box still
// handles its own events.
bool TTextInputManager::eventFilter(QObject *AObject, QEvent *AEvent)
{
    const bool isInput = AObject == FInput;
    const bool isMemo = AObject == FMemo;
    if (!isInput && !isMemo)
        return false;
    switch (AEvent->type()) {
    case QEvent::FocusOut:
        if (IsOpen(static_cast<QWidget *>(AObject)) && !FEnding) {
            EndInput(false);
        }
        break;
    case QEvent::Enter:
        if (isInput) {
            ApplyComState(StateMouseOver);
            RefreshInputAppearance();
        }
        break;
    case QEvent::Leave:
        if (isInput && FCom) {
            bool hasOver = false;
            for (TZorvComState *s : FCom->States())
                hasOver = hasOver || s->StateType() == StateMouseOver;
            TZorvTextComponent *c = FCom.data();
            // A component with a hover state stops typing when the pointer leaves. EndInput comes
            // before RestoreState, so the typed text is already in OldValue when the hover state
            // is taken back.
            if (hasOver)
                EndInput(false);
            c->DoMouseLeave();
            c->RestoreState(StateMouseOver);
        }
        break;
    case QEvent::MouseButtonPress:
        if (isInput && IsOpen(FInput)) {
            ApplyComState(StateMouseDown);
            RefreshInputAppearance();
        }
        break;
    case QEvent::MouseButtonRelease:
        if (isInput && IsOpen(FInput) && FCom) {
            FCom->RestoreState(StateMouseDown);
            RefreshInputAppearance();
        }
        break;
    default:
        break;
    }
    return false;
}
