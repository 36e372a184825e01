#include "UZorvTextInputer.h"

#include "UCanvasEditing.h"
#include "UUndo.h"
#include "UZorvPageWorker.h"
#include "UZorvSelectFrame.h"
#include "UZorvWorkArea.h"

#include <components/UZorvComInterface.h>
#include <components/UZorvTextComponent.h>
#include <controls/UEntryLimits.h>
#include <foundation/HalvikError.h>

#include <QApplication>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

void TakeStyleFont(QWidget *AEditor)
{
    // Family and style follow the program's style; size is fixed for typing.
    QFont F = AEditor->font();
    F.setPixelSize(14);
    AEditor->setFont(F);
}

/** Where a worker keeps its editors: a child object, so that the worker's
 *  own editor goes with it even after it floated over the window. */
class TTextInputerSlot : public QObject
{
public:
    explicit TTextInputerSlot(QObject *AWorker) : QObject(AWorker) { setObjectName(QStringLiteral("TextInputerSlot")); }
    ~TTextInputerSlot() override { delete Own.data(); }
    QPointer<TZorvTextInputer> Own;
    ITextInputer *Handed = nullptr;
};

TTextInputerSlot *SlotOf(TZorvPageWorker &AWorker, bool ACreate)
{
    auto *S = AWorker.findChild<TTextInputerSlot *>(QStringLiteral("TextInputerSlot"), Qt::FindDirectChildrenOnly);
    if (!S && ACreate)
        S = new TTextInputerSlot(&AWorker);
    return S;
}

} // namespace

ITextInputer *WorkerTextInputer(TZorvPageWorker &AWorker)
{
    if (AWorker.Status() == WsDestroy)
        return nullptr;
    TTextInputerSlot *S = SlotOf(AWorker, true);
    if (S->Handed)
        return S->Handed;
    if (!S->Own)
        S->Own = new TZorvTextInputer(&AWorker);
    return S->Own.data();
}

void SetWorkerTextInputer(TZorvPageWorker &AWorker, ITextInputer *AInputer)
{
    SlotOf(AWorker, true)->Handed = AInputer;
}

void ReleaseWorkerTextInputer(TZorvPageWorker &AWorker)
{
    delete SlotOf(AWorker, false);
}

// ---- inner editors ----------------------------------------------------------------------------

TEditInputer::TEditInputer(QWidget *AParent) : QLineEdit(AParent)
{
    setObjectName(QStringLiteral("editStyle"));
    TakeStyleFont(this);
    // A one-line text takes what the inspector's text row takes, and says so.
    LimitTextLength(this, ComTextMaxLength);
}

void TEditInputer::keyPressEvent(QKeyEvent *e)
{
    if (OnKey && OnKey(e))
        return;
    QLineEdit::keyPressEvent(e);
}

TMemoInputer::TMemoInputer(QWidget *AParent) : QPlainTextEdit(AParent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    TakeStyleFont(this);
    LimitTextLength(this, MaxTypedLength);
}

void TMemoInputer::keyPressEvent(QKeyEvent *e)
{
    if (OnKey && OnKey(e))
        return;
    QPlainTextEdit::keyPressEvent(e);
}

void TMemoInputer::insertFromMimeData(const QMimeData *ASource)
{
    // Plain text only; what does not fit is left out by the limit, which says so.
    if (ASource && ASource->hasText())
        textCursor().insertText(ASource->text());
}

// ---- the inputer ------------------------------------------------------------------------------

TZorvTextInputer::TZorvTextInputer(TZorvPageWorker *AWorker) : QWidget(AWorker), FWorker(AWorker)
{
    Q_ASSERT(AWorker);
    setFocusPolicy(Qt::StrongFocus);
    FEdit = new TEditInputer(this);
    FMemo = new TMemoInputer(this);
    FEdit->OnKey = [this](QKeyEvent *e) { return KeyDown(e); };
    FMemo->OnKey = [this](QKeyEvent *e) { return KeyDown(e); };
    FEdit->resize(PreferredWidth, EditHeight);
    FMemo->hide();
    // A memo opened over its component grows with the lines typed.
    connect(FMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (isVisible() && FIsMemo && !FBox.isEmpty())
            Place(pos(), width(), FBox.height());
    });
    hide();
}

TZorvTextInputer::~TZorvTextInputer()
{
    // An editor going while open gives the worker its undo recording back
    // (the worker frees it first thing as it goes).
    if (isVisible() && FWorker->UndoManager())
        FWorker->UndoManager()->SetEnable(true);
}

void TZorvTextInputer::SetMaster(TZorvComponent *AMaster)
{
    auto *T = dynamic_cast<IComTextInputer *>(AMaster);
    if (AMaster && !T)
        RaiseError(QStringLiteral("This Control must be support INeedTextInputerCom interface."));
    if (FMaster)
        disconnect(FMaster, nullptr, this, nullptr);
    FMaster = AMaster;
    FMasterText = T;
    if (!T)
        return;
    // The master going while the editor is open hides it, writing nothing.
    connect(AMaster, &QObject::destroyed, this, [this] {
        FMaster = nullptr;
        FMasterText = nullptr;
        Hide();
    });
    FOldText = T->GetText();
    FIsMemo = T->IsMultilineText();
    FEdit->setVisible(!FIsMemo);
    FMemo->setVisible(FIsMemo);
    SetEditorText(FOldText);
}

void TZorvTextInputer::SetEditorText(const QString &AText)
{
    if (FIsMemo) {
        FMemo->setPlainText(AText);
    } else {
        FEdit->setText(AText);
        FEdit->selectAll();
    }
}

QWidget *TZorvTextInputer::CurrentEditor() const
{
    return FIsMemo ? static_cast<QWidget *>(FMemo) : FEdit;
}

QString TZorvTextInputer::Text() const
{
    return FIsMemo ? FMemo->toPlainText() : FEdit->text();
}

void TZorvTextInputer::Popup(TZorvComponent *AMaster, QPointF AScenePos, const QString &AText)
{
    Q_UNUSED(AText); // read from the master itself, as SetMaster does
    SetMaster(AMaster);
    // The editor takes the component's place on the page, so the text is typed where it shows.
    if (const QRect Box = MasterBox(); !Box.isEmpty()) {
        PopupOver(Box);
        return;
    }
    const QPointF P = MapWorkPoint(FWorker, AScenePos, TZorvCoordSpace::Scene, TZorvCoordSpace::Window);
    PopupAt(QPoint(int(P.x()), int(P.y())));
}

QRect TZorvTextInputer::MasterBox() const
{
    if (!FMaster || FMaster->scene() != FWorker->scene())
        return QRect();
    // From where the kind puts its text (a line's label sits inside it) to the component's far corner.
    QRectF Own(0, 0, FMaster->Width(), FMaster->Height());
    if (FMasterText && Own.contains(FMasterText->GetTextInputPos()))
        Own.setTopLeft(FMasterText->GetTextInputPos());
    const QPointF A = MapWorkPoint(FWorker, FMaster->mapToScene(Own.topLeft()), TZorvCoordSpace::Scene,
                                   TZorvCoordSpace::Window);
    const QPointF B = MapWorkPoint(FWorker, FMaster->mapToScene(Own.bottomRight()), TZorvCoordSpace::Scene,
                                   TZorvCoordSpace::Window);
    return QRectF(A, B).normalized().toAlignedRect();
}

int TZorvTextInputer::TextHeight(int AWidth) const
{
    if (!FIsMemo)
        return EditHeight;
    const QFontMetrics M(FMemo->font());
    const int Frame = 2 * FMemo->frameWidth() + 2 * int(std::ceil(FMemo->document()->documentMargin()));
    const int Room = std::max(1, AWidth - Frame);
    const QString Typed = FMemo->toPlainText();
    const int Flags = FMemo->lineWrapMode() == QPlainTextEdit::NoWrap ? 0 : int(Qt::TextWrapAnywhere);
    // An empty last line (a line just broken) takes its own line.
    const QString Measured = Typed.isEmpty() || Typed.endsWith(QLatin1Char('\n')) ? Typed + QLatin1Char('x') : Typed;
    const int Lines = M.boundingRect(QRect(0, 0, Room, 1 << 20), Flags, Measured).height();
    return std::max(Lines, M.lineSpacing()) + Frame;
}

void TZorvTextInputer::Place(QPoint AFormPos, int AWidth, int AMinHeight)
{
    QWidget *Form = parentWidget();
    const int ClientW = Form->width(), ClientH = Form->height();
    const int W = std::clamp(AWidth, 1, std::max(1, ClientW));
    const int H = std::min(std::max(AMinHeight, TextHeight(W)), ClientH);
    int X = qMax(0, AFormPos.x()), Y = qMax(0, AFormPos.y());
    if (X > ClientW - W)
        X = ClientW - W;
    if (Y > ClientH - H)
        Y = ClientH - H;
    CurrentEditor()->setGeometry(0, 0, W, H);
    setGeometry(X, Y, W, H);
}

void TZorvTextInputer::PopupOver(const QRect &AFormBox)
{
    if (!FMasterText)
        return;
    QWidget *Form = FWorker->window();
    if (parentWidget() != Form && Form != this)
        setParent(Form);
    raise();
    SetEditorText(FMasterText->GetText());
    if (FIsMemo) {
        auto *TC = qobject_cast<TZorvTextComponent *>(FMaster.data());
        FMemo->setLineWrapMode(TC && !TC->IsParseText() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    }
    FBox = AFormBox;
    Place(AFormBox.topLeft(), AFormBox.width(), AFormBox.height());
    Opened();
}

void TZorvTextInputer::PopupAt(QPoint AFormPos)
{
    if (!FMasterText)
        return;
    QWidget *Form = FWorker->window();
    // Over the whole window, above every other control there.
    if (parentWidget() != Form && Form != this)
        setParent(Form);
    raise();
    SetEditorText(FMasterText->GetText());
    int H;
    if (FIsMemo) {
        auto *TC = qobject_cast<TZorvTextComponent *>(FMaster.data());
        const bool Wrap = TC && !TC->IsParseText();
        FMemo->setLineWrapMode(Wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        H = Form->frameGeometry().height() / 3;
    } else {
        H = EditHeight;
    }
    const int ClientW = Form->width(), ClientH = Form->height();
    const int W = ClientW < PreferredWidth ? ClientW : PreferredWidth;
    int X = qMax(0, AFormPos.x()), Y = qMax(0, AFormPos.y());
    if (X > ClientW - W)
        X = ClientW - W;
    if (Y > ClientH - H)
        Y = ClientH - H;
    FBox = QRect();
    QWidget *Cur = CurrentEditor();
    Cur->setGeometry(0, 0, W, H);
    setGeometry(X, Y, W, H);
    Opened();
}

void TZorvTextInputer::Opened()
{
    show();
    SetSelfFocus();
    if (FIsMemo)
        FMemo->selectAll();
    else
        FEdit->selectAll();
    if (OnTextInputerVisibleChange)
        OnTextInputerVisibleChange(this, true, -1);
    // Nothing else on the page is recorded while the text is typed.
    if (TUndoManager *U = FWorker->UndoManager())
        U->SetEnable(false);
}

void TZorvTextInputer::Hide()
{
    if (TUndoManager *U = FWorker->UndoManager())
        U->SetEnable(true);
    if (!isVisible())
        return;
    hide();
    if (TZorvSelectFrame *F = FWorker->SelectFrame(); F && F->isVisible()) {
        FWorker->setFocus();
        F->setFocus();
    }
}

void TZorvTextInputer::AfterCommit(int ACloseResult)
{
    if (OnTextInputerVisibleChange)
        OnTextInputerVisibleChange(this, false, ACloseResult);
}

bool TZorvTextInputer::IsOpenOverCanvas() const
{
    return parentWidget() == FWorker->window();
}

bool TZorvTextInputer::ContainsFormPoint(const QPoint &APos) const
{
    return isVisible() && geometry().contains(APos);
}

void TZorvTextInputer::Clear()
{
    if (FMaster)
        disconnect(FMaster, nullptr, this, nullptr);
    FMaster = nullptr;
    FMasterText = nullptr;
}

void TZorvTextInputer::SetSelfFocus()
{
    CurrentEditor()->setFocus(Qt::OtherFocusReason);
}

void TZorvTextInputer::showEvent(QShowEvent *AEvent)
{
    QWidget::showEvent(AEvent);
    // A press anywhere else (the page, the grey area, another component, the tree)
    // finishes the typing, as leaving a field does.
    qApp->installEventFilter(this);
}

void TZorvTextInputer::hideEvent(QHideEvent *AEvent)
{
    qApp->removeEventFilter(this);
    QWidget::hideEvent(AEvent);
}

bool TZorvTextInputer::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AEvent->type() != QEvent::MouseButtonPress && AEvent->type() != QEvent::MouseButtonDblClick)
        return false;
    auto *at = qobject_cast<QWidget *>(AWatched);
    if (!at || !isVisible() || at == this || isAncestorOf(at))
        return false;
    // A press no widget took goes on up to the parents: it was judged where it landed.
    // (The double click that opened the editor reaches the page's parents afterwards.)
    if (at->isAncestorOf(this))
        return false;
    const auto *e = static_cast<QMouseEvent *>(AEvent);
    const QPoint formPos = parentWidget() ? parentWidget()->mapFromGlobal(e->globalPosition().toPoint())
                                          : e->globalPosition().toPoint();
    HideTextInputerWithPoint(*FWorker, this, formPos);
    return false;
}

bool TZorvTextInputer::KeyDown(QKeyEvent *e)
{
    const bool Enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // A memo takes Enter as a line break; Ctrl+Enter finishes it (and never reaches the window).
    if (Enter && (!FIsMemo || e->modifiers().testFlag(Qt::ControlModifier))) {
        HideTextInputer(*FWorker, *this, ticCommit);
        return true;
    }
    if (e->key() == Qt::Key_Escape) {
        HideTextInputer(*FWorker, *this, ticDiscard);
        return true;
    }
    return false;
}
