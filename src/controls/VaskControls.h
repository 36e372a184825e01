#pragma once

#include <foundation/UZorvEnums.h>

#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>


/**
 * The program's flat picture button: the picture drawn at a fixed width in
 * the middle, a translucent highlight of the background colour when hovered,
 * pressed or checked, an optional frame and drop-down triangle, and
 * checkable behaviour with exclusive groups by group index among the
 * buttons of one parent.
 */
class TVaskSpeedButton : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(quint32 ArrowColor READ ArrowColor WRITE SetArrowColor)
    Q_PROPERTY(quint32 BackgroundColor READ BackgroundColor WRITE SetBackgroundColor)
    Q_PROPERTY(quint32 CheckedColor READ CheckedColor WRITE SetCheckedColor)
    Q_PROPERTY(bool ArrowVisible READ ArrowVisible WRITE SetArrowVisible)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(bool CheckedBorderVisible READ CheckedBorderVisible WRITE SetCheckedBorderVisible)
    Q_PROPERTY(int BitmapSize READ BitmapSize WRITE SetBitmapSize)
    Q_PROPERTY(bool CanChecked READ CanChecked WRITE SetCanChecked)
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(bool IsChecked READ IsChecked WRITE SetIsChecked)
    Q_PROPERTY(float HoverAlpha READ HoverAlpha WRITE SetHoverAlpha)
public:
    explicit TVaskSpeedButton(QWidget *parent = nullptr);

    const QImage &Bitmap() const { return FBitmap; }
    void SetBitmap(const QImage &Value);
    const QImage &CheckBitmap() const { return FCheckBitmap; }
    void SetCheckBitmap(const QImage &Value);
    quint32 ArrowColor() const { return FArrowColor; }
    void SetArrowColor(quint32 Value);
    quint32 BackgroundColor() const { return FBackgroundColor; }
    /** Shows from the next state change on. */
    void SetBackgroundColor(quint32 Value);
    quint32 CheckedColor() const { return FCheckedColor; }
    void SetCheckedColor(quint32 Value);
    bool ArrowVisible() const { return FArrowVisible; }
    void SetArrowVisible(bool Value);
    bool BorderVisible() const { return FBorderVisible; }
    void SetBorderVisible(bool Value);
    bool CheckedBorderVisible() const { return FCheckedBorderVisible; }
    void SetCheckedBorderVisible(bool Value);
    int BitmapSize() const { return FBitmapSize; }
    void SetBitmapSize(int Value);
    bool CanChecked() const { return FCanChecked; }
    /** Also clears IsChecked directly (no event, no repaint). */
    void SetCanChecked(bool Value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value) { FGroupIndex = Value; }
    bool IsChecked() const { return FIsChecked; }
    /** Ignored while CanChecked is false; see the group rules in the source. */
    void SetIsChecked(bool Value);
    float HoverAlpha() const { return FHoverAlpha; }
    void SetHoverAlpha(float Value);
    bool ForceFalseChecked() const { return FForceFalseChecked; }
    void SetForceFalseChecked(bool Value) { FForceFalseChecked = Value; }
    QMenu *DropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(QMenu *Value);
    QWidget *DropDownPopup() const { return FDropDownPopup; }
    void SetDropDownPopup(QWidget *Value) { FDropDownPopup = Value; }

    /** The colour painted right now (0 at rest when unchecked). */
    quint32 DrawBackgroundColor() const { return FDrawBackgroundColor; }
    /** Where the picture is drawn for the current size and settings (empty without a picture). */
    QRect BitmapDestRect() const;

    QSize sizeHint() const override { return QSize(24, 24); }

    std::function<void(QObject *)> OnCheckChanged;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void ApplyChecked(bool Value);
    void SetHighlight(double Opacity);
    void SetRestingColor();

    quint32 FBackgroundColor = 0xFF000000u;
    quint32 FCheckedColor = 0xFFE0E0E0u;
    quint32 FDrawBackgroundColor = 0;
    float FHoverAlpha = 0.1f;
    quint32 FBorderColor = 0xFF909090u;
    QPointer<QMenu> FDropDownMenu;
    QPointer<QWidget> FDropDownPopup;
    QImage FBitmap;
    QImage FCheckBitmap;
    int FBitmapSize = 16;
    quint32 FArrowColor = 0xFF41C7D6u;
    bool FArrowVisible = false;
    bool FBorderVisible = false;
    bool FCheckedBorderVisible = true;
    bool FIsChecked = false;
    bool FCanChecked = false;
    int FGroupIndex = -1;
    bool FForceFalseChecked = false;
    bool FPressedLeft = false;
};
