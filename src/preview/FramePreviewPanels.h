// The frames the preview puts around the played page: the side panel with the
// page list and display options, the floating navigation bar and the page remark.
#pragma once

#include "UPreviewType.h"

#include <document/UZorvAbstractDocument.h>
#include <foundation/UZorvEnums.h>

#include <QPointer>
#include <QWidget>

#include <functional>

// Only pointers to these types and a QPointer appear below, so forward declarations are enough; a
// source file that calls into one of them has to include its full header.
class TVaskComboColorBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class QVariantAnimation;
class TPercentComboEdit;
class TProjectManager;
class TZorvPage;
class TZorvSimpleProjectTree;

/** The preview's side panel (260 wide) at the left edge. */
class TFrame_PreviewControllerPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TFrame_PreviewControllerPanel(QWidget *AParent);
    ~TFrame_PreviewControllerPanel() override;

    void SelectPage(TZorvPage *APage);
    /** Slides in (true) or out (false). */
    void SetControllerPanelVisible(bool AValue);
    void SetPageName(const QString &AValue);
    void SetProjectName(const QString &AValue);
    void SetZorvPlatform(TZorvPlatform AValue);
    void SetProjectManager(TProjectManager *AManager);
    int ShellOS() const;
    void SetShellOS(int AIndex);
    int ShellDrawMode() const;
    void InitSelectShellOS();
    /** Ignores the list and shows the stored preview zoom. */
    void SetDefaultZoomList(const QStringList &AList);
    // Returns the cached factor without asking the zoom edit; it is 1 until something assigns
    // FZoomValue.
    float ZoomValue() const { return FZoomValue; }
    void SetZoomValue(float AValue);
    float ZoomScale() const;

    bool IsShowLinkHotArea() const;
    bool IsShowLinkHotAreaWihthHover() const;
    bool IsShowRemarkWithHover() const;
    bool IsShowCommentComs() const;

    /** Ends a running slide at its end (tests; the program lets it play). */
    void FinishSlide();
    bool IsSliding() const;

    // These widget pointers are public and start as null, so host code can use them only after
    // they have been assigned.
    QCheckBox *Chk_ShowLinks = nullptr;
    QCheckBox *Chk_ShowLinksWhenHovered = nullptr;
    QCheckBox *Chk_HintLinks = nullptr;
    QCheckBox *Chk_ShowRemark = nullptr;
    QCheckBox *Chk_ShowCommentComs = nullptr;
    QCheckBox *Chk_ScrollComments = nullptr;
    QComboBox *Cmb_OS = nullptr;
    QComboBox *Cmb_ShellDrawMode = nullptr;
    QToolButton *Btn_Fit = nullptr;
    QToolButton *Btn_switch = nullptr;
    QToolButton *Btn_Hide = nullptr;
    // The list holds plain pointers: clearing it or removing an entry deletes no button.
    QList<QToolButton *> ColorSwatches;
    /** Any other background colour (solid, opaque, no recent, favourite or picker rows). */
    TVaskComboColorBox *Cbx_Color = nullptr;
    TPercentComboEdit *ZoomComboEdit() const { return FZoomComboEdit; }
    TZorvSimpleProjectTree *Tree() const { return FTree; }
    QLabel *ProjectNameLabel() const { return FProjectName; }
    QLabel *PageNameLabel() const { return FPageName; }
    QWidget *OptionsArea() const { return FOptions; }

    // Each callback is a single slot: assigning a new function replaces the old one, and calling
    // an empty one throws std::bad_function_call, so test it first. Unlike a signal connection
    // with a context object, it is not dropped when something it captured is destroyed; the host
    // must reset it before that.
    std::function<void(QObject *Sender)> OnRunConfigChange;
    std::function<void(QObject *Sender)> OnProjectTreeLoaded;
    std::function<void(QObject *Sender, const QPointF &APos)> OnPositionChange;
    // A handler that keeps APage beyond the call needs its own guard, as FPage has here, because
    // the argument is a plain pointer.
    std::function<void(QObject *Sender, TZorvPage *APage)> OnOpenPageChange;
    std::function<void(QObject *Sender, float AZoom)> OnZoomChange;
    std::function<void(float AZoom)> OnRefreshZoomIndex;
    std::function<void(QObject *Sender, bool AShow)> OnSwitchShow;

protected:
    void resizeEvent(QResizeEvent *E) override;
    void paintEvent(QPaintEvent *E) override;

private:
    void ApplyEnableStates();
    void ApplySwitchState();
    void RunConfigChange();
    void SetBackgroundColor(quint32 AColor);
    void LayoutRows();
    void BuildHeader();
    void BuildZoomRow();
    void BuildOptionRows();
    void BuildColorRow();
    void LoadStoredOptions();
    void ConnectOptions();
    QLabel *FProjectName = nullptr;
    QLabel *FPageName = nullptr;
    QWidget *FOptions = nullptr;
    QWidget *FTreeArea = nullptr;
    QWidget *Lay_Zoom = nullptr;
    QWidget *Lay_OS = nullptr;
    QWidget *Lay_DrawMode = nullptr;
    QWidget *Lay_colorList = nullptr;
    TPercentComboEdit *FZoomComboEdit = nullptr;
    TZorvSimpleProjectTree *FTree = nullptr;
    // QPointer turns null by itself when the page is destroyed, so the page may go before the
    // panel does; check it before every use.
    QPointer<TZorvPage> FPage;
    float FZoomValue = 1;
    TZorvPlatform FPlatform = MtWeb;
    // A plain pointer, unlike FPage: it keeps its old value if the manager is destroyed, so the
    // manager must outlive its use here or be replaced through SetProjectManager first.
    TProjectManager *FProjectManager = nullptr;
    QVariantAnimation *FFloatAni = nullptr;
    // Starts as true, so code that compares a requested state with this flag sees a new panel as
    // already slid in.
    bool FSlideIn = true;
};

/** The floating navigation bar: drag it by its title strip. */
class TFrame_navigateBar : public QWidget
{
    Q_OBJECT
public:
    explicit TFrame_navigateBar(QWidget *AParent);
    bool IsFullScreen() const { return FIsFullScreen; }
    void SetIsFullScreen(bool AValue);
    bool IsExpanded() const { return FIsExpanded; }
    void ToggleExpanded();
    void EndCopySelText() {}
    /** The bar moved to APos, kept inside its parent (form) area. */
    void PlaceClamped(QPoint APos);

    QToolButton *Btn_Sys = nullptr;
    QToolButton *Btn_TogglePanel = nullptr;
    QToolButton *Btn_home = nullptr;
    QToolButton *Btn_back = nullptr;
    QToolButton *Btn_Forward = nullptr;
    QToolButton *Btn_Playback = nullptr;
    QToolButton *Btn_copySelText = nullptr;
    QToolButton *Btn_copyAllText = nullptr;
    QToolButton *Btn_PageRemark = nullptr;
    QToolButton *Btn_FullScreen = nullptr;
    QToolButton *Btn_Exit = nullptr;

    static constexpr int TitleHeight = 13;
    // The two widths differ by 300, so a bar that goes from one to the other keeps 44 of its 344
    // pixels.
    static constexpr int ExpandedWidth = 344;
    static constexpr int CollapsedWidth = 44;

    // These follow the same rule as the panel's callbacks: one handler each, empty until assigned.
    // The last two pass no sender, so a handler shared by several bars cannot tell from the
    // arguments which one called.
    std::function<void(QObject *Sender, TNavigateType AType)> OnNavigate;
    std::function<void(QObject *Sender)> OnClose;
    std::function<void(QObject *Sender)> OnCopySelText;
    std::function<void(QObject *Sender)> OnCopyAllText;
    std::function<void(QObject *Sender)> OnExitPreview;
    std::function<void(QObject *Sender)> OnShowControllerPanel;
    std::function<void(bool)> OnFullScreenChange;
    std::function<void()> OnDisplayPageRemark;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *E) override;
    void mouseMoveEvent(QMouseEvent *E) override;
    void mouseReleaseEvent(QMouseEvent *E) override;
    // Qt delivers a double click as press, release, double click, release, so the press and
    // release handlers have already run once when this one is called, and the release handler runs
    // again after it.
    void mouseDoubleClickEvent(QMouseEvent *E) override;
    // Sees events only of objects on which installEventFilter was called with this bar. Returning
    // true stops the event there; returning false lets the watched object handle it.
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void ApplyExpanded();
    void LayoutButtons();
    void StorePosition();
    bool FIsDrag = false;
    QPointF FDragPos;
    bool FIsFullScreen = false;
    bool FIsExpanded = true;
};

/** The current page's remark, sliding in at the right edge (280 wide). */
class TFrm_PageRemark : public QWidget
{
    Q_OBJECT
public:
    explicit TFrm_PageRemark(QWidget *AParent);
    // Reports the panel's own flag, which is separate from QWidget::isVisible().
    bool IsShow() const { return FIsShow; }
    // The reference follows later SetText calls and dies with the widget; copy the string to keep
    // it.
    const QString &Text() const { return FText; }
    void SetText(const QString &AValue);
    // Show and Hide differ from QWidget::show() and hide() only by their capital letter. The
    // inherited pair stays callable and bypasses these methods, so callers must watch the
    // spelling.
    void Show(bool UseAnimation);
    void Hide();
    void InitBounds();
    /** Ends a running slide at its end (tests). */
    void FinishSlide();
    /** How many slides started. */
    int SlideCount() const { return FSlideCount; }
    QToolButton *CloseButton() const { return FClose; }
    QPlainTextEdit *Memo() const { return FMemo; }
    std::function<void(QObject *Sender)> OnPositionChanged;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void Slide(int AFrom, int ATo, int ADelay);
    bool FIsShow = false;
    QString FText;
    QPlainTextEdit *FMemo = nullptr;
    QToolButton *FClose = nullptr;
    QLabel *FTitle = nullptr;
    QVariantAnimation *FAni = nullptr;
    int FSlideCount = 0;
};
