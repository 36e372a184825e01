#pragma once

#include <foundation/UHttpUtilsEx.h>

#include "VaskControls.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

/** The clock the prompt windows' timings run on; tests install a manual one. */
class IUiClock
{
public:
    virtual ~IUiClock() = default;
    virtual qint64 NowMs() const = 0;
};
/** Not owned; null returns to the real clock. Returns the previous one. */
IUiClock *SetUiClock(IUiClock *AClock);
qint64 UiClockNow();

/** A short message in a dark rounded box in the middle of the active window
 *  that fades away by itself: shown for its duration, then a 1 s fade. */
class TToast : public QWidget
{
    Q_OBJECT
public:
    /** ADuration 0: 1,200 ms. Nothing without an active or main window; returns the toast. */
    static TToast *Show(const QString &AText, bool AIsTextHoriCenter = true, int ADuration = 0);
    /** Over AWindow whatever window is active (the outcome of work that window started,
     *  reported while another has the focus or none has); without one as Show. */
    static TToast *ShowOver(QWidget *AWindow, const QString &AText, bool AIsTextHoriCenter = true, int ADuration = 0);
    /** Re-reads the clock: starts or advances the fade, frees the toast at its end. */
    void Update();
    /** Opacity of the box now (the text stays opaque). */
    double BoxOpacity() const { return FBoxOpacity; }
    bool Fading() const { return FFadeStart >= 0; }
    QLabel *Label() const { return FLabel; }
    /** The window of the toasts: the active modal window, else the main window. */
    static QWidget *OwnerForm();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    TToast(QWidget *AOwner, const QString &AText, bool AIsTextHoriCenter, int ADuration);
    void StartFade();
    QLabel *FLabel;
    int FDuration;
    qint64 FShownAt;
    qint64 FFadeStart = -1;
    double FBoxOpacity = 1;
    QTimer *FTimer;
};

/** A callout bubble under a control, gone on the next press, Tab key or form release. */
class TPromptMessage : public TCalloutPanel
{
    Q_OBJECT
public:
    static void Show(QWidget *AOwner, const QString &AMsg, quint32 ABackground = 0xFFFACF4Eu,
                     quint32 ABorderColor = 0xFF725603u);
    static void Hide();
    /** The message shown now, if any. */
    static TPromptMessage *Current();
    QLabel *TextLabel() const { return FText; }

private:
    TPromptMessage(QWidget *AForm);
    ~TPromptMessage() override;
    QLabel *FText;
    int FKeySub = 0;
    int FMouseSub = 0;
};

/** A yellow panel centred on a form while the main thread works. */
class TPopInfo : public QWidget
{
    Q_OBJECT
public:
    static TPopInfo *Show(QWidget *AForm, const QString &AText, const QString &ADetailText = QString());
    static void ReleaseSelf();
    static TPopInfo *Current();
    QLabel *Lab1 = nullptr;
    QLabel *Lab2 = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    explicit TPopInfo(QWidget *AOwner);
};

/** An overlay over the whole main window: a dimmed picture of it and a centred
 *  message box, shown during long operations; the creator frees it. */
class TFullScreenAlertWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TFullScreenAlertWindow(QWidget *AOwner);
    void SetPrompt(const QString &APromptTitle, const QString &AInfo);
    void SetCanCancel(bool Value);
    std::function<void()> OnCancel;
    QLabel *InfoTitle() const { return FInfoTitle; }
    QLabel *PromptDetail() const { return FPromptDetail; }
    QPushButton *StopButton() const { return FStopBtn; }
    QWidget *MessageBox() const { return FBox; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *FPromptDetail;
    QLabel *FInfoTitle;
    QPushButton *FStopBtn;
    QWidget *FBox = nullptr;
    QImage FBackgroundBitmap;
    bool FCanCancel = false;
};

/** The busy indicator put on any control; the shared one backs the requests' IBusyIndicator. */
class TProgressIndicator : public IBusyIndicator
{
public:
    void Show(QWidget *AParent, Qt::Alignment AAlign = Qt::AlignCenter);
    void Hide();
    QWidget *Indicator() const { return FAniIndicator; }
    void ShowIndicator(QObject *Owner) override;
    void HideIndicator() override;

private:
    QPointer<QWidget> FAniIndicator;
    QPointer<QWidget> FParent;
    QMetaObject::Connection FWatch;
};
/** The shared indicator, made on first use. */
TProgressIndicator *ProgressIndicator();
