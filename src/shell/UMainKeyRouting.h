// The main window's own key and mouse path. Qt delivers keys to the focused
// widget and fires shortcuts from its own map; the window wants one fixed order
// instead: the crop tool, the window's shortcuts (its action table) unless a
// focused edit claims the key for its text, the focused control, and then the keys of its own (Escape, space, Backspace, "/", the
// single-letter creation keys). The router sees every key of the window's
// widgets first, through an event filter on the application that passes every
// other window's events untouched.
#pragma once

#include <QObject>
#include <QPoint>

class QKeyEvent;
class QMouseEvent;
class QWidget;
class TFrm_Main;

class TMainKeyRouter : public QObject
{
public:
    explicit TMainKeyRouter(TFrm_Main *AForm);
    ~TMainKeyRouter() override;

    /** The last mouse position over the window, in screen coordinates. */
    QPoint LastScreenPos() const { return FLastScreenPos; }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    bool IsOurs(QObject *AObject) const;
    /** The open crop or break tool's overlay or toolbar, or a control of them. */
    static bool IsCropControl(QObject *AObject);
    /** A press or release while the crop or break tool is open: handed to the tool; true when taken. */
    bool CropMouse(QObject *AWatched, QMouseEvent *AEvent);
    /** Hands the event to the focused control and its parents; true when one took it. */
    bool Deliver(QObject *AReceiver, QEvent *AEvent);
    /** A focused text or number edit claims the key for its own editing (select all, copy,
     *  paste, undo, delete, the caret keys): asked as Qt asks before its shortcuts. */
    bool EditorClaimsKey(QObject *AReceiver, const QKeyEvent *AEvent);
    bool KeyDown(QObject *AReceiver, QKeyEvent *AEvent);
    bool KeyUp(QObject *AReceiver, QKeyEvent *AEvent);
    /** Ctrl+G over a selection the group command refuses: says why; false when it is not that. */
    bool ExplainRefusedGroup();
    void EscapeChain();
    void StartHandTool();
    void SingleLetterKey(QChar AChar);
    /** The mouse over the editor's view (its viewport rectangle)? */
    bool MouseOverEditor() const;

    TFrm_Main *FForm;
    bool FDelivering = false;
    bool FAsking = false; ///< an edit is being asked whether it claims a key
    QPoint FLastScreenPos;
};

/** An edit, memo, number box or editable combo box: keys typed there are text. */
bool IsTextInputControl(const QWidget *W);
/** The component type a single-letter key creates ("b" a button, ...); empty for none. */
QString SingleLetterComType(QChar AChar);
