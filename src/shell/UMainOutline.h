#pragma once

// The outline panel at the bottom of the window's right panel: the outline tree
// under a splitter that it shares with the property panel. Its height follows
// its expand state (hidden to its header, the stored share of the panel, or
// the whole panel); the header toggles between hidden and normal. The tree
// shows the page the editor has just loaded and is emptied before another one
// loads and before the editor goes.

#include <foundation/UZorvEnums.h>

#include <QObject>
#include <QPointer>

class QLabel;
class QSplitter;
class QWidget;
class TFrm_Main;
class TOutlineTreeView;
class TZorvPageWorker;

class TMainOutline : public QObject
{
    Q_OBJECT
public:
    explicit TMainOutline(TFrm_Main &AWindow);
    ~TMainOutline() override;

    TOutlineTreeView *OutlineTree() const { return FOutlineTree; }
    QSplitter *Splitter_OutlineTree = nullptr;
    /** The header's click area and its two pictures (shown in the hidden and normal states). */
    QWidget *Rect_LayoutRight = nullptr;
    QLabel *Img_Max = nullptr;
    QLabel *Img_Restore = nullptr;

    /** Sizes the outline for the state and stores the state. */
    void SetOutlineExpandState(TLibsExpandState AValue);
    /** The splitter's limits for the right panel's height; the state applied again. */
    void Lay_RightPanelResize();
    /** The outline's height (its header included) for a state in a right panel that high. */
    static int OutlineHeightFor(TLibsExpandState AState, int APanelHeight, float ARatio, bool AUseDefault);

    /** Follows the editor's page loads (null: none). */
    void AttachEditor(TZorvPageWorker *AWorker);
    /** Empties the outline (the editor is about to go). */
    void Clear();

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void PlaceHeader();
    void ApplyHints(TLibsExpandState AValue);

    TFrm_Main &FWindow;
    TOutlineTreeView *FOutlineTree = nullptr;
    QPointer<TZorvPageWorker> FWorker;
    bool FApplying = false;
};
