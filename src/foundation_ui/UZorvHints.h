#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <vector>

class QWidget;
class THintCallout;

/**
 * Where a hint callout goes, worked out from the control's rectangle in the
 * form's client coordinates, the form's client size and the text size.
 * The text is at most 600 pixels wide; the callout stays 5 pixels inside the
 * right edge and opens above the control when there is no room below.
 */
struct THintLayout
{
    QRect Callout;        ///< in form client coordinates
    int CalloutOffset = 12; ///< where the pointer sits, from the callout's left
    bool PointerAtBottom = false;
    QMargins TextMargins; ///< left, top, right, bottom
};
THintLayout LayoutHint(const QRect &AControlRect, const QSize &AClientSize, const QSize &ATextSize);

/**
 * The program's hover hints, in place of tool tips: a callout opens below a
 * registered control after the pointer rests on it for a delay (400 ms unless
 * the control has its own), stays for the show time (5,000 ms once any hint
 * is registered) and closes when the pointer leaves or presses the control.
 * The manager watches the control's events; it does not take the control's
 * own enter, leave and press handling away.
 */
class THintManager : public QObject
{
    Q_OBJECT
public:
    explicit THintManager(QObject *AOwner = nullptr);
    ~THintManager() override;

    /** Default delay and show time (each only when > 0), colours of a callout
     *  created afterwards, and whether the show time grows with the text. */
    void Init(int TimeBeforeShow, int TimeToShow, QColor AFontColor, QColor AStrokeColor, QColor AFillColor,
              bool DynamicShow);
    /** Registers (or re-registers) the control; Delay -1 means the default delay. */
    void SetHint(QWidget *AControl, const QString &Text, const QString &HelpContext = QString(), int Delay = -1);
    /** Nothing for a control that is not registered. */
    void CancelHint(QWidget *AControl);
    void ClearHint();
    bool IsRegistered(const QWidget *AControl) const;

    QImage HelpButtonBitmap() const { return FHelpUp; }
    QImage HelpButtonHoverBitmap() const { return FHelpHover; }
    QImage HelpButtonDownBitmap() const { return FHelpDown; }
    void SetHelpButtonBitmap(const QImage &v) { FHelpUp = v; }
    void SetHelpButtonHoverBitmap(const QImage &v) { FHelpHover = v; }
    void SetHelpButtonDownBitmap(const QImage &v) { FHelpDown = v; }

    int TimeShow() const { return FTimeShow; }
    int CommonTimeBefore() const { return FCommonTimeBefore; }
    /** The callout, once built (tests and styling). */
    QWidget *Callout() const;
    QTimer *Timer() { return &FTimer; }
    /** What a tick of the timer does (tests drive it without waiting). */
    void TimerTick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PointerEntered(QWidget *AControl);
    void HideCallout();
    void ControlDestroyed(QObject *AControl);

    /** A registered control's watch and the values last given to its properties. */
    struct TOldEvents
    {
        QPointer<QWidget> Control;
        QMetaObject::Connection Destroyed;
        QString Text;
        QString HelpContext;
        int Delay = 0;
    };
    // By control: every event of every registered control asks whether it is registered,
    // and a language switch sets hundreds of hints again.
    QHash<const QObject *, TOldEvents> FOldEvents;
    QPointer<THintCallout> FCallHint;
    QTimer FTimer;
    bool FDynamicTime = false;
    int FTimeShow = 2000;
    int FCommonTimeBefore = 400;
    QColor FFillColor = Qt::white;
    QColor FStrokeColor = Qt::black;
    QColor FFontColor = Qt::black;
    QImage FHelpUp, FHelpHover, FHelpDown;
};

/** The program's one hint manager, created on first use. */
THintManager *GetHintManager();
