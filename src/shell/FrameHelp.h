// The help page of the right-hand panel, and the promotional pop-ups that
// slide in at the bottom right of the main window.
#pragma once

#include <QDate>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QPropertyAnimation;
class QTimer;
class TVasklabel;
class TAppOption;
class TTextsWhenShown;

/**
 * A title, a search box that opens the documentation site's search in the
 * browser, and links to the community support page, the tutorials and the
 * home page (hidden). The texts follow the interface language.
 */
class TFrame_Help : public QWidget
{
    Q_OBJECT
public:
    explicit TFrame_Help(QWidget *AOwner);
    ~TFrame_Help() override;

    void InitTexts();
    /** Opens the documentation site's search for the typed text (the search button, Return). */
    void SearchHelp();

    QLabel *Label1 = nullptr;
    QWidget *Lay_SearchHelp = nullptr;
    QLineEdit *Edt_Input = nullptr;
    /** The prompt inside the edit, shown while it is empty. */
    QLabel *Lab = nullptr;
    QWidget *Layout1 = nullptr;
    QPushButton *Btn_Search = nullptr;
    QLabel *Image1 = nullptr;
    TVasklabel *Lab_GetSupport = nullptr;
    TVasklabel *Lab_Tutorial = nullptr;
    TVasklabel *Lab_homepage = nullptr;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void UpdatePrompt();
    int FMessageId = 0;
    TTextsWhenShown *FTexts = nullptr;
};

/** The five promotions; one frame class is set up by the row of each. */
enum TPromotionKind { pkTeam2AD, pkTeamAD, pkHostingAD, pk2017NewYearAD, pkPartnerAD };

/**
 * A promotional pop-up: hidden until Popup, then after 5 s (0.5 s at a time
 * while a modal window is open) it slides in at 40 from the right and 80 from
 * the bottom of its window. A click on it opens its page and hides it; "No
 * again" clears its option flag for good and hides it. The waits run on the
 * prompt windows' clock (UiClockNow), so tests advance them by hand.
 */
class TPromotionFrame : public QWidget
{
    Q_OBJECT
public:
    TPromotionFrame(QWidget *AOwner, TPromotionKind AKind);
    ~TPromotionFrame() override;

    TPromotionKind Kind() const { return FKind; }
    /** The option that keeps this promotion coming. */
    bool &ShowFlag(TAppOption *AOptions) const;
    /** The page a click opens (for TFrame_TeamAD: the view button's). */
    QString PageAddress() const;

    /** Starts the wait; it slides in 5 s later. */
    void Popup();
    /** Re-reads the clock: slides in when the wait is over and no modal window is open. */
    void Tick();
    void ShowAnimated();
    bool IsWaiting() const { return FDueAt >= 0; }
    qreal PosDisX() const { return FPosDisX; }
    qreal PosDisY() const { return FPosDisY; }
    QPropertyAnimation *Animation() const { return FAnimation; }

    TVasklabel *Lab_NoAgain = nullptr;
    /** The part that takes the click (the whole frame; the team frame's two buttons). */
    QWidget *ClickTarget = nullptr;
    QLabel *Rect_Trial = nullptr;
    QLabel *Rect_View = nullptr;
    QLabel *Lab_Title = nullptr;
    QLabel *Lab_Info = nullptr;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;

private:
    void InitTexts();
    void Open(const QString &AAddress);
    void NoAgain();
    void ScheduleTimer(qint64 ADelayMs);

    TPromotionKind FKind;
    QTimer *FTimer = nullptr;
    QPropertyAnimation *FAnimation = nullptr;
    qint64 FDueAt = -1;
    qreal FPosDisX = 40;
    qreal FPosDisY = 80;
    int FMessageId = 0;
};

/** The day the team promotion ended: it shows only on earlier days. */
QDate TeamPromotionEndDate();
/** Where the promotions read today's date (tests; empty: the system's); returns the previous one. */
std::function<QDate()> SetPromotionToday(std::function<QDate()> AToday);
QDate PromotionToday();

class TFrm_Main;
/**
 * The window's team promotion after sign-in: made as the window's child and
 * popped up while its option is on, outside the viewer and before the end
 * date; returns it (null when it does not show).
 */
TPromotionFrame *PopupTeamPromotion(TFrm_Main &AWindow);
