#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QVariant>

class QComboBox;
class QLabel;
class QToolButton;
class QWidget;
class IUndoValue;
class TFrm_Main;
class TZorvComponent;
class TZorvGroup;
class TZorvLink;
class TZorvPage;
class TZorvPageWorker;
class TInteractiveEntry;
class TScrollClipManager;

/**
 * How the main window follows its page editor: the status bar (page status
 * line, edited-group chain, the selection's name, the zoom box), centring the
 * page and colouring the area around it, the rulers' and guide lines' captions,
 * the team page lock, link changes made by dragging and the page links' answers.
 *
 * The window makes one at start-up; Hook wires each new editor's events, each
 * handler running after what was hooked before (the property panel's).
 */
class TMainEditorAnswers : public QObject
{
    Q_OBJECT
public:
    explicit TMainEditorAnswers(TFrm_Main *AWindow);

    /** Wires the editor's events (null: nothing). */
    void Hook(TZorvPageWorker *AWorker);

    // ---- status bar ------------------------------------------------------------------
    /** Project name, page path and size; the saving notice only when the tree asks for it. */
    void UpdatePageStatusLine(bool ARepaint, bool ASaving);
    /** Nothing, one display name, or the count of a selection (with its name when all share it). */
    void UpdateSelectionName();
    /** "Root > Group > ..." for the edited groups; a blank while the root is active. */
    static QString GroupChainText(TZorvPageWorker *AWorker);
    void SetStatusBarVisible(bool AValue);
    /** The editor's selection changed: the link handles follow a single component, the name is shown. */
    void OnSelectionChange();

    // ---- the page in the work area ----------------------------------------------------
    /** Centres the page horizontally and moves a landscape phone page to the top. */
    /** AKeepScroll: a zoom, which keeps the horizontal scroll where the zoom left it. */
    void CenterPage(bool ARealign, bool AKeepScroll = false);
    void UpdateWorkAreaColors();
    /** The captions of the guide-line and ruler actions as the work area shows them. */
    void UpdateGuideCaptions();
    /** After a page was shown: status line, captions, and the page's lock to everybody. */
    void AfterPageShown(TZorvPage *APage);
    /** Tells everybody whether the page may be edited (team pages: when this user locked it). */
    void SendPageLockedMessage(TZorvPage *APage);
    /** Personal projects are never locked; locking a team page clears the selection. */
    void SetPageLocked(bool AValue);
    bool PageIsLocked() const { return FPageIsLocked; }
    void EndHandDrag();

    // ---- links ---------------------------------------------------------------------------
    /** A property of the components set with undo; typed texts and links refresh the selection. */
    void AssignComProperty(const QList<TZorvComponent *> &AComs, const QString &APropName, bool ARefresh,
                           IUndoValue *AUndoValue, const QVariant &AValue);
    /** The link panel's "back" link: asked first (when the option wants it), then one undo step. */
    void CreateGoBackLink(TZorvComponent *ACom, TZorvLink *ALink);
    /** The page link section chose a page for the selected component's link (null: the target goes). */
    void LinkTargetSelected(TZorvLink *ALink, TZorvPage *APage);
    /** Opens the link's page; a link whose page is missing is reported and removed. */
    void SkipToTargetPage(const QString &AComID, const QString &APageID);
    /** The selection's link drag has started or ended (the application waits meanwhile). */
    void LinkDragStarted();
    void LinkDragEnded();
    bool CurrentPageNodeEnsureInViewAllowed() const { return FCurrentPageNodeEnsureInViewAllowed; }

    // ---- relays (UMainEditorRelays.cpp) -------------------------------------------------------
    /** Content changes mark the open page modified unless the editor is frozen or previewing. */
    void ContentChanged(int AKind);
    /** A picked interaction target: one undo step, then the property panel shows that interaction. */
    bool InteractiveTargetSelected(TZorvComponent *ASource, TInteractiveEntry *AEntry, const QString &ATargetID,
                                   const QString &AParamName, const QVariant &AValue);
    /** A property announced by the editor reaches every component it names (the group: its selection). */
    void RelayComPropChange(QObject *ASender, const QStringList &ANames);
    /** The page's properties while the root group is active; otherwise the property panel hides. */
    void LoadPagePropertiesIfRoot();

    // ---- follows (UMainEditorFollows.cpp) -------------------------------------------------------
    /** The project tree opens the editor's page when it shows another one (next event-loop turn). */
    void OpenEditorPageInTree();
    /** A component shows or hides one of its rows: the property panel follows while it is selected. */
    void RelayComPropVisible(QObject *ASender, const QString &AProp, bool AVisible, bool AUpdateAtOnce);
    /** The page link section asks for the link's page as a thumbnail beside it (APos: its top-right
     *  corner on the screen), or puts the thumbnail away. */
    void ShowTargetPageThumb(TZorvLink *ALink, QPointF APos, bool AShow);
    /** A guide line was placed, moved or removed: the page keeps it, the lines are shown. */
    void GuideLineChanged();
    /** How long a thumbnail left by the pointer waits for it to come onto the thumbnail. */
    static constexpr int ThumbLeaveDelayMs = 300;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

public:

    /** The clip band of phone and tablet pages (its band exists only for those). */
    TScrollClipManager *ScrollClipManager() const { return FScrollClipMananger; }

    QWidget *Rect_StatusBar = nullptr;
    QLabel *Lab_GroupChain = nullptr;
    QLabel *Tx_SelComName = nullptr;
    QToolButton *Btn_ShowEditGroupBackground = nullptr;
    QComboBox *PercentComboEdit = nullptr;

private:
    TZorvPageWorker *Worker() const;
    void OnContentSizeChanged(float AOldW, float AOldH, float ANewW, float ANewH);
    void OnZoomChange(double AScale);
    void OnGroupChainChange();
    /** The property panel's, the text inputer's and the rotate button's events. */
    void HookRelays(TZorvPageWorker *AWorker);
    /** The visibility relay, the link thumbnail and the guide-line change. */
    void HookFollows(TZorvPageWorker *AWorker);

    TFrm_Main *FWindow;
    TScrollClipManager *FScrollClipMananger = nullptr;
    QPointer<TZorvPageWorker> FHooked;
    bool FPageIsLocked = false;
    bool FCurrentPageNodeEnsureInViewAllowed = true;
    bool FIsNeedResizeScrollChange = true;
    bool FGuideLinesHooked = false;
    bool FTreeOpenPending = false;
    bool FThumbHovered = false;
};
