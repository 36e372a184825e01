#pragma once

#include <QRectF>
#include <QSizeF>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <foundation/UZorvEnums.h>

class QScrollBar;
class TScrollViewControllerButton;

/**
 * Scroll bars and "-" / "+" buttons laid just outside a scroll view whose content
 * is edited in place: the bars scroll the content, the buttons shorten or lengthen
 * it (held down: once at once, again after 300 ms, then every 5 ms). The controller
 * only reports; the page worker moves and sizes the content. It lies over the
 * viewport; only its bars and buttons take the mouse.
 */
class TScrollViewController : public QWidget
{
    Q_OBJECT
public:
    using TScrollEvent = std::function<void(TScrollViewController *Sender, float NewHValue, float NewVValue,
                                            float OldHValue, float OldVValue)>;

    explicit TScrollViewController(QWidget *AParent);
    ~TScrollViewController() override;

    QRectF BoundRect() const { return FBoundRect; }
    void SetBoundRect(const QRectF &AValue);
    QSizeF ContentSize() const { return FContentSize; }
    void SetContentSize(const QSizeF &AValue);
    float HScrollValue() const;
    void SetHScrollValue(float AValue);
    float VScrollValue() const;
    void SetVScrollValue(float AValue);
    bool IsShowHScrollBar() const { return FIsShowHScrollBar; }
    void SetIsShowHScrollBar(bool AValue);
    bool IsShowVScrollBar() const { return FIsShowVScrollBar; }
    void SetIsShowVScrollBar(bool AValue);
    void SetProjectPlatform(TZorvPlatform AValue) { FProjectPlatform = AValue; }
    double ScaleValue() const { return FScaleValue; }
    void SetScaleValue(double AValue);
    /** The size label: "w : <width>  h : <height>" in page units. */
    QString Info() const { return FInfo; }

    TScrollEvent OnScroll;
    TScrollEvent OnScrollBefore;
    std::function<void(TScrollViewController *Sender, QSizeF AValue)> OnChangeContentSize;

    QScrollBar *HScrollBar() const { return FHScrollBar; }
    QScrollBar *VScrollBar() const { return FVScrollBar; }
    /** 0 left ("-"), 1 right ("+"), 2 top ("-"), 3 bottom ("+"). */
    QWidget *Button(int AIndex) const;

    // The size buttons' handlers (the buttons call them; tests drive them directly).
    void DoBtnMouseDown(int AIndex, Qt::MouseButton AButton, Qt::KeyboardModifiers AModifiers);
    void DoBtnMouseUp();
    void DoBtnMouseLeave();
    void DoBtnKeyDown(Qt::KeyboardModifiers AModifiers);
    void DoBtnKeyUp(Qt::KeyboardModifiers AModifiers);
    /** The wheel over a bar: 0.3 of the delta, all of it with Ctrl; Shift the horizontal bar. */
    void DoScrollBarMouseWheel(Qt::KeyboardModifiers AModifiers, int AWheelDelta);
    bool IsPressed() const { return FPress; }
    int CurrentDelay() const { return FDelay; }

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void LayoutButtons();
    void UpdateInfo();
    void UpdateMask();
    void DoScroll();
    void DoChangeContent(bool AHorizontal);
    void StopAutoTimer();

    QScrollBar *FHScrollBar = nullptr;
    QScrollBar *FVScrollBar = nullptr;
    TScrollViewControllerButton *FButtons[4] = {};
    QRectF FBoundRect;
    QSizeF FContentSize;
    float FHScrollValue = 0, FVScrollValue = 0;
    float FOldHScrollValue = 0, FOldVScrollValue = 0;
    bool FIsShowHScrollBar = true, FIsShowVScrollBar = true;
    bool FPress = false;
    int FStep = 0;
    int FScrollDirection = 0;
    QString FInfo;
    TZorvPlatform FProjectPlatform = MtMobile;
    double FScaleValue = 1.0;
    QTimer FAutoTimer;
    int FDelay = 500;
    bool FAutoHorizontal = false;
};
