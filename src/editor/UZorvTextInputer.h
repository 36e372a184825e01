// The canvas's own in-place text editor: a one-line edit or a word-wrapped
// memo floating over the window that holds the work area, at the text
// position of the single selected text component. The page worker owns one;
// Enter (one-line texts) commits and Escape discards through HideTextInputer,
// so typed text reaches the page as one undo step under the team-lock check.
#pragma once

#include "UTextInput.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include <functional>

class TZorvPageWorker;
class IComTextInputer;

/** The one-line inner editor. */
class TEditInputer : public QLineEdit
{
    Q_OBJECT
public:
    explicit TEditInputer(QWidget *AParent);
    std::function<bool(QKeyEvent *)> OnKey;

protected:
    void keyPressEvent(QKeyEvent *e) override;
};

/** The memo: typing or a paste past MaxTypedLength characters keeps what fits and says so,
 *  while a longer text given to it is shown and kept whole. */
class TMemoInputer : public QPlainTextEdit
{
    Q_OBJECT
public:
    static constexpr int MaxTypedLength = 5120;
    explicit TMemoInputer(QWidget *AParent);
    std::function<bool(QKeyEvent *)> OnKey;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void insertFromMimeData(const QMimeData *ASource) override;
};

class TZorvTextInputer : public QWidget, public ITextInputer
{
    Q_OBJECT
public:
    static constexpr int EditHeight = 22;
    static constexpr int PreferredWidth = 500;

    /** Owned by AWorker, which is its first parent. */
    explicit TZorvTextInputer(TZorvPageWorker *AWorker);
    ~TZorvTextInputer() override;

    // --- ITextInputer ---------------------------------------------------
    void Popup(TZorvComponent *AMaster, QPointF AScenePos, const QString &AText) override;
    bool IsVisible() const override { return isVisible(); }
    TZorvComponent *Master() const override { return FMaster; }
    QString Text() const override;
    void Hide() override;
    bool IsOpenOverCanvas() const override;
    bool ContainsFormPoint(const QPoint &APos) const override;
    void AfterCommit(int ACloseResult) override;

    /** Chooses the inner editor by the master's text; raises for a control
     *  that takes no typed text. */
    void SetMaster(TZorvComponent *AMaster);
    /** Opens at a point of the window that holds the work area, kept inside it. */
    void PopupAt(QPoint AFormPos);
    /** Opens over a box of that window: the box is as wide as given, at least one line
     *  high, and a memo grows downwards with the text typed (both kept inside the window). */
    void PopupOver(const QRect &AFormBox);
    /** The master's own rectangle in the window's coordinates, at the work area's zoom;
     *  empty without a master on the work area. */
    QRect MasterBox() const;
    /** Forgets the master without writing anything. */
    void Clear();
    void SetSelfFocus();

    TEditInputer *Edit() const { return FEdit; }
    TMemoInputer *Memo() const { return FMemo; }
    QWidget *CurrentEditor() const;
    bool IsMemo() const { return FIsMemo; }

    /** Visible true with -1 on opening; Visible false with the close result
     *  after a committed change only. */
    std::function<void(QObject *Sender, bool Visible, int CloseResult)> OnTextInputerVisibleChange;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void showEvent(QShowEvent *AEvent) override;
    void hideEvent(QHideEvent *AEvent) override;

private:
    bool KeyDown(QKeyEvent *e);
    void SetEditorText(const QString &AText);
    /** Places the editor at AFormPos with AWidth and the height the text needs, inside the window. */
    void Place(QPoint AFormPos, int AWidth, int AMinHeight);
    /** The height the memo needs for its text at AWidth, or one line of the edit. */
    int TextHeight(int AWidth) const;
    void Opened();

    TZorvPageWorker *FWorker;
    TEditInputer *FEdit;
    TMemoInputer *FMemo;
    QPointer<TZorvComponent> FMaster;
    IComTextInputer *FMasterText = nullptr;
    bool FIsMemo = false;
    QString FOldText;
    /** The box the editor opened over; empty when it opened at a point. */
    QRect FBox;
};
