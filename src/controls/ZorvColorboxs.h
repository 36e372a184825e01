#pragma once

#include "UZorvColorsManager.h"
#include "VaskControls.h"
#include "ZorvColorRules.h"

#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TShownTextKeeper;

class QComboBox;
class QLabel;
class QMenu;
class QSlider;

/**
 * The colour controls of the inspector: the swatch (`TVaskColorBox`), the
 * drop-down colour editor (`TVaskComboColorBox`) and the pieces its drop-down
 * is built from (cells and selectors, hex, opacity and angle edits, gradient
 * editor, hue and saturation field, screen picker).
 *
 * Colours: ARGB ($AARRGGBB) leaves the controls; inside the cells and selectors
 * colours are RGB values with red in the low byte (`TRgbColor`) and an
 * opacity 0 to 1 passed beside them, -1 for none.
 */

/** The drop-down's icons, drawn by the program ("color_box_copy", "color_box_angle",
 *  "color_box_advColor", "color_box_nullColor", "color_box_up", "color_box_down",
 *  "color_box_picker", "color_box_plus"); a null pixmap for any other name. */
QPixmap ColorBoxIcon(const QString &AName, int ASize = 16);

/** The checkerboard of squares of 5 behind translucent colours. */
void FillCheckerboard(class QPainter &APainter, const QRectF &ARect);

/** Sender, colour (RGB), opacity (-1: none), whether the mouse caused it. */
using TColorChangeEvent = std::function<void(QObject *Sender, TRgbColor AColor, float AAlpha, bool IsCauseByMouse)>;
using TAlphaChangeEvent = std::function<void(QObject *Sender, float AlphaValue)>;
using TAngleChangeEvent = std::function<void(QObject *Sender, int AngleValue)>;
using TColorNotifyEvent = std::function<void(QObject *Sender)>;

class TColorSelectorBase;

/** One cell of a selector. Cells are drawn and hit-tested by their selector:
 *  the palette alone has 248, and a widget each would make opening slow. */
class TColorBlock
{
public:
    TColorBlock(TColorSelectorBase *AMaster, const QRectF &ARect, TRgbColor AColor, float AAlpha)
        : FMaster(AMaster), FRect(ARect), FColor(AColor), FAlpha(AAlpha) {}
    virtual ~TColorBlock() = default;

    TColorSelectorBase *ColorSelector() const { return FMaster; }
    QRectF Rect() const { return FRect; }
    TRgbColor Color() const { return FColor; }
    float Alpha() const { return FAlpha; }
    bool Selected() const { return FSelected; }
    void SetSelected(bool v) { Select(v, true, false); }
    bool Hovered() const { return FHovered; }
    /** Selecting deselects every other cell; with Notify the selector takes the
     *  colour and raises its OnChanged. */
    void Select(bool Value, bool Notify, bool IsCauseByMouse);
    void SetHovered(bool Value);
    void Paint(class QPainter &APainter) const;

private:
    friend class TColorSelectorBase;
    TColorSelectorBase *FMaster;
    QRectF FRect;
    TRgbColor FColor;
    float FAlpha;
    bool FSelected = false;
    bool FHovered = false;
};

/** A favourite's cell. */
class TFavColorBlock : public TColorBlock
{
public:
    using TColorBlock::TColorBlock;
};

/** A set of cells with one selected colour. */
class TColorSelectorBase : public QWidget
{
    Q_OBJECT
public:
    explicit TColorSelectorBase(QWidget *AParent);
    ~TColorSelectorBase() override;

    const std::vector<std::unique_ptr<TColorBlock>> &Items() const { return FItems; }
    TRgbColor Color() const { return FColor; }
    /** Selects the first cell of that colour, without notification; no such cell
     *  keeps the selection as it is. */
    void SetColor(TRgbColor Value);
    quint32 HoveredColor() const { return FHoveredColor; }
    virtual void SetHoveredColor(quint32 Value);
    /** The cell under a point, or null. */
    TColorBlock *BlockAt(const QPointF &APos) const;
    /** The index of the selected cell, -1 for none. */
    int SelectedIndex() const;

    TColorChangeEvent OnChanged;
    TColorChangeEvent OnHovered;

protected:
    friend class TColorBlock;
    void AddBlock(std::unique_ptr<TColorBlock> ABlock);
    void ClearItems();
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void SetHoveredBlock(TColorBlock *ABlock);

    std::vector<std::unique_ptr<TColorBlock>> FItems;
    TRgbColor FColor = 0;
    quint32 FHoveredColor = 0;
    TColorBlock *FHoveredBlock = nullptr;
};

/** The fixed palette: the web-safe cube, twelve basic colours, twenty greys. */
class TColorSelector : public TColorSelectorBase
{
    Q_OBJECT
public:
    explicit TColorSelector(QWidget *AParent = nullptr);
};

class TVaskComboColorBox;

/** A row of cells over a list of colour entries that belongs to someone else. */
class TUsefulColorSelector : public TColorSelectorBase
{
    Q_OBJECT
public:
    explicit TUsefulColorSelector(QWidget *AParent);

    TColorValueList *Colors() const { return FColors; }
    void SetColors(TColorValueList *AList);
    /** Appends an entry unless the rows are full (2 x cells per row). */
    void AddColor(std::unique_ptr<TColorValue> AEntry);
    /** Removes the entry of that cell from the list. */
    void RemoveBlock(TColorBlock *ABlock);
    virtual void ReloadBlocks() = 0;
    void ClearBlocks() { ClearItems(); }
    void SetSelectedIndex(int AIndex);
    void SetHoveredColor(quint32 Value) override;

    TVaskComboColorBox *ComboColorBox = nullptr;

protected:
    int FColorBlockSize = 20;
    int FColorsColMaxlCount = 12;
    TColorValueList *FColors = nullptr;
};

/** The recent colours, one row of at most twenty. */
class TRecentColorSelector : public TUsefulColorSelector
{
    Q_OBJECT
public:
    explicit TRecentColorSelector(QWidget *AParent = nullptr);
    void ReloadBlocks() override;
    /** Puts the colour first (opaque), once per RGB, at most 20 from a list of at most 20. */
    void AddRecentColor(quint32 Value);
};

/** Two rows of favourites with an add button and a "Remove" menu. */
class TFavColorSelector : public TUsefulColorSelector
{
    Q_OBJECT
public:
    explicit TFavColorSelector(QWidget *AParent = nullptr);
    void ReloadBlocks() override;
    TVaskSpeedButton *AddButton() const { return FAddButton; }
    QMenu *PopupMenu() const { return FPopupMenu; }
    TColorBlock *CurrentBlock = nullptr;
    /** What the add button does: appends the box's colour. */
    void AddCurrentColor();
    /** What the menu's "Remove" does. */
    void RemoveCurrentBlock();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void UpdateAddButton();
    TVaskSpeedButton *FAddButton;
    QMenu *FPopupMenu;
};

/** Six hex digits; Enter or leaving applies, other keys preview. Every typed key stays;
 *  the commit takes the entry, reads a short one (and says so), or refuses what is no
 *  colour (the field shows the colour as it was, and says so). */
class TColorEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TColorEdit(QWidget *AParent = nullptr);
    /** The colour the text means; while it means none, the colour shown before it was typed. */
    TRgbColor Color() const;
    /** Shows the six upper-case digits of an ARGB colour. */
    void SetColor(quint32 AArgb) { setText(ZvColorRules::HexDigits(AArgb)); }
    bool IsEditting() const { return FIsEditting; }

    TColorChangeEvent OnColorChanged;
    TColorChangeEvent OnTestColorChanged;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    /** Judges the entry; false when it was refused (the colour stays as it was). */
    bool Commit();
    bool FIsEditting = false;
    TShownTextKeeper *FKept;
};

/** The opacity in percent, 0 to 100. */
class TAlphaEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TAlphaEdit(QWidget *AParent = nullptr);
    /** The text's opacity 0 to 1; the text is corrected to what it means. */
    float Value() { return ParseAlpha(); }
    float ParseAlpha();
    TAlphaChangeEvent OnAlphaTextChanged;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    TShownTextKeeper *FKept;
};

/** Opacity edit and slider. */
class TAlphaWorker : public QWidget
{
    Q_OBJECT
public:
    explicit TAlphaWorker(QWidget *AParent = nullptr);
    float Value() const;
    void SetValue(float v);
    TAlphaEdit *AlphaEdit() const { return FAlphaEdit; }
    QSlider *TrackBar() const { return FTrackBar; }

    TAlphaChangeEvent OnChanged;
    TAlphaChangeEvent OnChanging;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void SliderMoved(int AValue, bool ACommitted);
    TAlphaEdit *FAlphaEdit;
    QSlider *FTrackBar;
};

/** Gradient angle, 0 to 360 degrees. */
class TAngleEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TAngleEdit(QWidget *AParent = nullptr);
    int Value() const;
    /** Commits the text: held to 0..360, or back to the last angle for a text that is no number. */
    void Normalize();
    TAngleChangeEvent OnAngleTextChanged;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void Apply();
    TShownTextKeeper *FKept = nullptr;
};

class TGradientTracker;

/** A gradient stop handle under the bar. */
class TControlPoint : public QWidget
{
    Q_OBJECT
public:
    TControlPoint(TGradientTracker *ATracker, bool AIsStartPoint);
    bool Selected() const { return FSelected; }
    void SetSelected(bool v);
    bool IsStartPoint() const { return FIsStartPoint; }
    QColor FillColor() const { return FFill; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    TGradientTracker *FTracker;
    bool FSelected = false;
    bool FIsStartPoint;
    QColor FFill;
};

class TVaskColorBox;

/** The gradient bar with its start and end stop handles. */
class TGradientTracker : public QWidget
{
    Q_OBJECT
public:
    explicit TGradientTracker(QWidget *AParent = nullptr);
    TControlPoint *StartPoint() const { return FStartPoint; }
    TControlPoint *StopPoint() const { return FStopPoint; }
    TVaskColorBox *ColorBox() const { return FColorBox; }
    void ArrangePoints();
    void PointSelected(TControlPoint *APoint);

    TColorNotifyEvent OnSelectChanged;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    TControlPoint *FStartPoint;
    TControlPoint *FStopPoint;
    TVaskColorBox *FColorBox;
};

/** The gradient editor: bar, stop handles and angle. */
class TGradientWorker : public QWidget
{
    Q_OBJECT
public:
    explicit TGradientWorker(QWidget *AParent = nullptr);
    bool IsStartPointSelected() const;
    void SetIsStartPointSelected(bool v);
    bool IsStopPointSelected() const;
    const TFillGradient &Gradient() const { return FGradient; }
    void SetGradient(const TFillGradient &AValue);
    quint32 GradientColor() const;
    void SetGradientColor(quint32 AValue);
    TGradientTracker *Tracker() const { return FGradientTracker; }
    TAngleEdit *AngleEdit() const { return FAnlgeEdit; }

    TColorNotifyEvent OnSelectChanged;
    TColorNotifyEvent OnAngleChanged;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *FAnlgeIcon;
    TAngleEdit *FAnlgeEdit;
    TGradientTracker *FGradientTracker;
    TFillGradient FGradient{0, 0, 0, 1, 0};
};

/** Saturation and luminance square plus a hue bar. */
class TAdvColorPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TAdvColorPanel(QWidget *AParent = nullptr);
    quint32 Color() const;
    /** Another colour moves the square and the bar and raises OnChanging. */
    void SetColor(quint32 AValue);
    QSlider *HueTrack() const { return FHueTrack; }
    QWidget *Quad() const { return FQuad; }

    TColorNotifyEvent OnChanging;
    std::function<void(QObject *Sender, bool IsCauseMouse)> OnChanged;

private:
    friend class TColorQuad;
    QWidget *FQuad;
    QSlider *FHueTrack;
    float FHue = 0, FSat = 0, FLum = 0, FAlpha = 1;
    std::optional<quint32> FExact;
};

/** Where the swatch sits inside the box. */
enum TVaskColorBoxInnerStyle { isNone, isInner };
/** A live, uncommitted change or a committed one. */
enum TNotifyChangeMode { cmChanging, cmChanged };

/** A swatch: a solid colour or a gradient, over a checkerboard when translucent. */
class TVaskColorBox : public QWidget
{
    Q_OBJECT
public:
    explicit TVaskColorBox(QWidget *AParent = nullptr);

    quint32 Color() const { return FColor; }
    /** Another colour: DoSetColor; the same colour does nothing. */
    void SetColor(quint32 Value);
    TColorFillKind FillKind() const { return FFillKind; }
    void SetFillKind(TColorFillKind v);
    const TFillGradient &Gradient() const { return FGradient; }
    void SetGradient(const TFillGradient &Value) { DoSetGradient(Value); }
    TVaskColorBoxInnerStyle BoxStyle() const { return FStyle; }
    void SetBoxStyle(TVaskColorBoxInnerStyle v) { FStyle = v; }
    bool ShowArrow() const { return FShowArrow; }
    void SetShowArrow(bool v) { FShowArrow = v; }
    /** Where the swatch is painted. */
    QRectF SwatchRect() const;

protected:
    virtual void DoSetColor(quint32 Value);
    virtual void DoSetGradient(const TFillGradient &Value);
    void paintEvent(QPaintEvent *event) override;

    quint32 FColor = 0;
    TColorFillKind FFillKind = FtSolid;
    TFillGradient FGradient;
    TVaskColorBoxInnerStyle FStyle = isNone;
    bool FShowArrow = false;
};

class TPicker;
class TRectPopup;

/**
 * A swatch that opens a colour editor under itself. Every change made inside
 * the drop-down reaches the box through UpdateColor; committed changes raise
 * OnChanged, live ones OnChanging. The drop-down is built when it first opens.
 */
class TVaskComboColorBox : public TVaskColorBox
{
    Q_OBJECT
public:
    explicit TVaskComboColorBox(QWidget *AParent = nullptr);
    ~TVaskComboColorBox() override;

    bool IsUseGradient() const { return FIsUseGradient; }
    void SetIsUseGradient(bool v);
    bool IsUseAlpha() const { return FIsUseAlpha; }
    void SetIsUseAlpha(bool v);
    TVaskColorBoxExpandModes ExpandModes() const { return FExpandModes; }
    void SetExpandModes(TVaskColorBoxExpandModes v);
    bool ShowPicker() const { return FShowPicker; }
    void SetShowPicker(bool v);
    /** Plain fields: they take effect at the next layout. */
    bool ShowRecentColors = false;
    bool ShowFavoriteolors = false;

    TColorValueList &PrevColors() { return FPrevColors; }
    /** Copies the given entries. */
    void SetPrevColors(const TColorValueList *AList);
    TColorFillKind ColorFillType() const { return FFillKind; }
    quint32 PrevColor = 0;
    TColorValueList *ProjectFavoriteColors() const { return FProjectFavoriteColors; }
    void SetProjectFavoriteColors(TColorValueList *AList);
    TColorValueList *LocalFavoriteColors() const { return FLocalFavoriteColors; }
    void SetLocalFavoriteColors(TColorValueList *AList);
    TColorValueList *LocalRecentColors() const { return FLocalRecentColors; }
    void SetLocalRecentColors(TColorValueList *AList);

    /** The one path of a user change inside the drop-down. Deferred updates
     *  (IsAsync) run once the current event is handled; while one is pending a
     *  newer one replaces its arguments, so the latest colour wins. */
    void UpdateColor(QObject *Sender, quint32 Value, TNotifyChangeMode ChangeMode, bool IsAsync);
    void SyncColor(QObject *Sender, quint32 Value, bool IsApply);
    void ShowColor(quint32 Value) { SyncColor(nullptr, Value, false); }
    void DoNotify(TNotifyChangeMode ChangeMode);
    /** The opacity editor's value, 0 to 1. */
    float GetAlpha() const;

    void DropDown(bool IsDispatchEvent);
    void Close(bool IsDispatchEvent);
    bool IsDroppedDown() const;
    void UpdateLayout();
    void UpdatePopupPosition();

    TColorNotifyEvent OnChanging;
    TColorNotifyEvent OnChanged;
    TColorNotifyEvent OnExpandModeChange;
    TColorNotifyEvent OnFocusChange;
    TColorNotifyEvent OnPopupBox;
    TColorNotifyEvent OnCloseBox;

    // The drop-down's parts (null until it first opens).
    QWidget *Popup() const;
    TColorSelector *ColorGrid() const { return FColorGrid; }
    TRecentColorSelector *RecentColorSelector() const { return FRecentColorSelector; }
    TFavColorSelector *ProjectFavColorSelector() const { return FProjectFavColorSelector; }
    TFavColorSelector *LocalFavColorSelector() const { return FLocalFavColorSelector; }
    TColorEdit *ColorEdit() const { return FColorEdit; }
    TAlphaWorker *AlphaWorker() const { return FAlphaWorker; }
    TGradientWorker *GradientWorker() const { return FGradientWorker; }
    TAdvColorPanel *AdvPanel() const { return FAdvPanel; }
    QComboBox *FillKindCombobox() const { return FFillKindCombobox; }
    QLabel *FillKindText() const { return FFillKindText; }
    TVaskColorBox *CurrentColorSwatch() const { return FCurrentSwatch; }
    TVaskSpeedButton *CopyButton() const { return FCopyButton; }
    TVaskSpeedButton *NullColorButton() const { return FNullColorButton; }
    TVaskSpeedButton *MoreButton() const { return FMoreButton; }
    TPicker *Picker() const { return FPicker; }
    /** Whether a deferred update is waiting. */
    bool SyncPending() const { return FPendingUpdate.has_value(); }

protected:
    void DoSetColor(quint32 Value) override;
    void DoSetGradient(const TFillGradient &Value) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TPendingUpdate
    {
        QPointer<QObject> Sender;
        quint32 Value;
        TNotifyChangeMode Mode;
    };
    void EnsurePopup();
    void CreatePicker();
    void ArrangeButtons();
    void RunUpdate(QObject *Sender, quint32 Value, TNotifyChangeMode ChangeMode);
    void FillKindChanged(int AIndex);
    void CellHovered(TColorSelectorBase *ASelector, TRgbColor AColor, float AAlpha);
    void CellApplied(QObject *ASender, TRgbColor AColor, float AAlpha);
    void ApplyTexts();
    void DoFormMouseDown(const QPointF &AFormPos);
    void PickColor(quint32 AColor);

    bool FIsUseGradient = true;
    bool FIsUseAlpha = true;
    bool FShowPicker = false;
    TVaskColorBoxExpandModes FExpandModes;
    TColorValueList FPrevColors;
    TColorValueList *FProjectFavoriteColors = nullptr;
    TColorValueList *FLocalFavoriteColors = nullptr;
    TColorValueList *FLocalRecentColors = nullptr;
    std::optional<TPendingUpdate> FPendingUpdate;
    QPointer<QWidget> FCurrentActiveForm;
    QRectF FStateButtonRect;

    QPointer<TRectPopup> FPopup;
    QWidget *FPanel = nullptr;
    QLabel *FFillKindText = nullptr;
    QComboBox *FFillKindCombobox = nullptr;
    TGradientWorker *FGradientWorker = nullptr;
    QWidget *FBaseLayout = nullptr;
    TVaskColorBox *FCurrentSwatch = nullptr;
    TColorEdit *FColorEdit = nullptr;
    TAlphaWorker *FAlphaWorker = nullptr;
    TVaskSpeedButton *FMoreButton = nullptr;
    TVaskSpeedButton *FCopyButton = nullptr;
    TVaskSpeedButton *FNullColorButton = nullptr;
    TPicker *FPicker = nullptr;
    TColorSelector *FColorGrid = nullptr;
    TRecentColorSelector *FRecentColorSelector = nullptr;
    TAdvColorPanel *FAdvPanel = nullptr;
    TFavColorSelector *FProjectFavColorSelector = nullptr;
    TFavColorSelector *FLocalFavColorSelector = nullptr;
    QWidget *FFavPanelSplitLine = nullptr;
    QLabel *FProjectFavPanelSwithButton = nullptr;
    QLabel *FLocalFavPanelSwithButton = nullptr;
    QLabel *FProjectFavPanelSwithLabel = nullptr;
    QLabel *FLocalFavPanelSwithLabel = nullptr;
    bool FHooked = false;
    QPointer<QObject> FHostHooksObject;
};

class TPickPanel;

/** The screen colour picker: a button that freezes the window and takes a
 *  colour from it with a left click (other buttons and Escape cancel). */
class TPicker : public TVaskSpeedButton
{
    Q_OBJECT
public:
    explicit TPicker(QWidget *AParent = nullptr);
    ~TPicker() override;

    quint32 Color() const { return FColor; }
    /** Starts picking on a window (the picker's own window when null); nothing
     *  while a pick runs. Holds the application status asSuspend until Finish. */
    void Start(QWidget *AWindow = nullptr);
    void Finish();
    bool IsPicking() const { return FPickPanel != nullptr; }
    TPickPanel *PickPanel() const { return FPickPanel; }

    /** The pointer moved to (X, Y) on the pick panel. */
    void Track(float X, float Y);
    void Sample(float X, float Y);
    void Pick(float X, float Y);

    std::function<void(TPicker *Sender, quint32 AColor)> OnPickColorChanged;

private:
    quint32 FColor = 0;
    TPickPanel *FPickPanel = nullptr;
    QImage FBmpData;
    qreal FRatio = 1;
    bool FMapBmdSuccess = false;
    bool FHoldsStatus = false;
};

/** Paints 20 x 20 pixels around the pointer ten times enlarged. */
class TMagnifier : public QWidget
{
    Q_OBJECT
public:
    explicit TMagnifier(QWidget *AParent = nullptr);
    void SetBmpData(const QImage *AData, qreal ARatio) { FBmpData = AData; FRatio = ARatio; }
    QPoint MousePos() const { return FMousePos; }
    void SetMousePos(QPoint v);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QImage *FBmpData = nullptr;
    qreal FRatio = 1;
    QPoint FMousePos;
};

/** The frozen window with the info box. */
class TPickPanel : public QWidget
{
    Q_OBJECT
public:
    TPickPanel(TPicker *APicker, QWidget *AHost, const QImage &ASnapshot);
    QWidget *InfoBox() const { return FInfoBox; }
    TMagnifier *Magnifier() const { return FMagnifier; }
    QWidget *ColorBlock() const { return FColorBlock; }
    QLabel *ColorValueLabel() const { return FLab_ColorValue; }
    QLabel *CursorPosLabel() const { return FLab_CursorPos; }
    void MoveInfoBox();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TPicker *FPicker;
    QImage FSnapshot;
    QWidget *FInfoBox;
    TMagnifier *FMagnifier;
    QWidget *FColorBlock;
    QLabel *FLab_ColorValue;
    QLabel *FLab_CursorPos;
};
