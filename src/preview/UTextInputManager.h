// Typing into text components while the page plays: a real edit (one line) or
// memo (several lines) laid over the component, written back when typing ends.
#pragma once

#include <components/UZorvTextComponent.h>
#include <editor/UZorvPageWorker.h>
#include <platform/ZvInput.h>

#include <QObject>
#include <QPointer>
#include <QRectF>

class QLineEdit;
class QPlainTextEdit;
class QWidget;
class TZorvGroup;
class TZorvPageWorker;
class TZorvTextComponent;

class TTextInputManager : public QObject
{
    Q_OBJECT
public:
    /** The one manager, made on first use. */
    static TTextInputManager &Instance();
    /** A press in the preview (window coordinates of AWorker's window). */
    static void ExecMouseDown(TMouseButton Button, TShiftState Shift, TZorvPageWorker *AWorker,
                              float ApplicationMouseX, float ApplicationMouseY);
    static void StartInput(TZorvTextComponent *ACom, const QRectF &ATextRect);
    /** Ends typing (focus moved away) and forgets the component and both overlays. */
    static void StopInput();
    static void FreeSelf();
    static bool GetIsFocusedInInput();
    /** Whether the manager exists (it is made on first use). */
    static bool Exists();

    ~TTextInputManager() override;

    TZorvTextComponent *Com() const { return FCom.data(); }
    QLineEdit *Input() const { return FInput; }
    QPlainTextEdit *Memo() const { return FMemo; }
    /** The overlay in use when it is open, else null. */
    QWidget *OpenOverlay() const;
    /** The component a press at a scene point would type into (null: none). */
    static TZorvTextComponent *FindInputComAt(TZorvGroup *AGroup, const QPointF &AScenePoint);

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    TTextInputManager() = default;
    void DoMouseDown(TMouseButton Button, TShiftState Shift, TZorvPageWorker *AWorker, const QPointF &AWindowPoint);
    void DoStart(TZorvTextComponent *ACom, const QPointF &AScenePoint);
    void BeginInput(TZorvTextComponent *ACom, const QRectF &ARect);
    void ShowInputControl();
    void RefreshInputAppearance();
    void EndInput(bool IsKeepFocus);
    void Reset();
    void ApplyComState(const QString &AStateType);
    void PlaceOverlay();

    QLineEdit *FInput = nullptr;
    QPlainTextEdit *FMemo = nullptr;
    QPointer<TZorvTextComponent> FCom;
    QPointer<TZorvPageWorker> FWorker;
    bool FIsFocusedInInput = false;
    QRectF FInputRect;
    bool FEnding = false;
};
