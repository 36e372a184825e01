/*
 * Fills a help page with a search box and links, and runs small promotional pop-ups over the main
 * window. The page turns typed text or a clicked link into an address and hands it to the main
 * command services. A pop-up goes from Popup through a timer and Tick to ShowAnimated, and a click
 * then either opens a page or clears the option flag behind it. Both widgets subscribe to language
 * changes in their constructors and must unsubscribe in their destructors. The look of a pop-up
 * comes from a table indexed by its kind, and its date check from a replaceable function.
 */
#include "FrameHelp.h"

#include "FormMain.h"
#include "UMainCommandServices.h"

#include <controls/UPromptWindows.h>
#include <controls/VaskControls.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvLanguage.h>
#include <document/UZorvTypes.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation_ui/ZvTextsWhenShown.h>
#include <platform/ZvMessaging.h>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

/** The white magnifier of the search button. */
QPixmap Magnifier()
{
    QPixmap pix(12, 12);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1.6));
    p.drawEllipse(QRectF(1, 1, 7, 7));
    p.drawLine(QPointF(7.2, 7.2), QPointF(11, 11));
    return pix;
}

// The label gets a fixed position and joins no layout, so the caller has to set the text and then
// call adjustSize, as InitTexts does.
TVasklabel *LinkLabel(QWidget *AParent, const char *AName, int AY)
{
    auto *l = new TVasklabel(AParent);
    l->setObjectName(QString::fromLatin1(AName));
    l->setTextFormat(Qt::PlainText);
    l->SetIsLink(true);
    l->SetLinkColor(0xFFEB6840u);
    l->SetFontNormalColor(0xFF000000u);
    l->setCursor(Qt::PointingHandCursor);
    l->move(6, AY);
    return l;
}

// The function lives in a static local, built on first use, so SetPromotionToday and
// PromotionToday share one slot whatever the start-up order.
std::function<QDate()> &TodaySlot()
{
    static std::function<QDate()> today;
    return today;
}

} // namespace

// ---- the help page ---------------------------------------------------------------------------

TFrame_Help::TFrame_Help(QWidget *AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("Frame_Help"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFixedHeight(40);
    Label1->setContentsMargins(6, 0, 0, 0);
    Label1->setStyleSheet(QStringLiteral("color: #707070; font-size: 14px;"));
    lay->addWidget(Label1);
    Lay_SearchHelp = new QWidget(this);
    Lay_SearchHelp->setObjectName(QStringLiteral("Lay_SearchHelp"));
    // The 34 pixels are the 22 of the edit plus the 12 of the row's bottom margin.
    Lay_SearchHelp->setFixedHeight(34);
    auto *row = new QHBoxLayout(Lay_SearchHelp);
    row->setContentsMargins(6, 0, 12, 12);
    row->setSpacing(0);
    Edt_Input = new QLineEdit(Lay_SearchHelp);
    Edt_Input->setObjectName(QStringLiteral("Edt_Input"));
    Edt_Input->setFixedHeight(22);
    // The filter lets the page follow the edit's focus and size, which the prompt label lying on
    // top of it depends on.
    Edt_Input->installEventFilter(this);
    Lab = new QLabel(Edt_Input);
    Lab->setObjectName(QStringLiteral("Lab"));
    Lab->setStyleSheet(QStringLiteral("color: silver;"));
    // The prompt covers part of the edit, so it passes clicks through; otherwise a click on the
    // prompt would not reach the edit.
    Lab->setAttribute(Qt::WA_TransparentForMouseEvents);
    Lab->setWordWrap(false);
    row->addWidget(Edt_Input, 1);
    Layout1 = new QWidget(Lay_SearchHelp);
    Layout1->setObjectName(QStringLiteral("Layout1"));
    Layout1->setFixedSize(22, 22);
    Btn_Search = new QPushButton(Layout1);
    Btn_Search->setObjectName(QStringLiteral("Btn_Search"));
    Btn_Search->setGeometry(0, 0, 22, 22);
    Btn_Search->setProperty("zvStyle", QStringLiteral("ButtonRedstyle"));
    Btn_Search->setStyleSheet(QStringLiteral("QPushButton { background: #E5484D; border: none; }"
                                             "QPushButton:hover { background: #EF5F63; }"));
    Image1 = new QLabel(Layout1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(Magnifier());
    Image1->setGeometry(5, 5, 12, 12);
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The button overlaps the edit by one pixel.
    row->addSpacing(-1);
    row->addWidget(Layout1);
    lay->addWidget(Lay_SearchHelp);
    lay->addStretch(1);
    // The links are placed by hand below the title (40) and the search row (34), which end at 74.
    // The stretch above keeps the layout from using that space.
    Lab_GetSupport = LinkLabel(this, "Lab_GetSupport", 96);
    Lab_Tutorial = LinkLabel(this, "Lab_Tutorial", 120);
    Lab_homepage = LinkLabel(this, "Lab_homepage", 144);
    Lab_homepage->hide();
    connect(Btn_Search, &QPushButton::clicked, this, [this] { SearchHelp(); });
    connect(Edt_Input, &QLineEdit::returnPressed, this, [this] { SearchHelp(); });
    connect(Edt_Input, &QLineEdit::textChanged, this, [this] { UpdatePrompt(); });
    // The session identifier stays out of the address: it would remain in the
    // browser's history and the site's logs.
    connect(Lab_GetSupport, &TVasklabel::clicked, this,
            [] { MainCommandServices().OpenUrl(QString(TURLHelper::SupportRedirectUrl).section(QLatin1Char('?'), 0, 0)); });
    connect(Lab_Tutorial, &TVasklabel::clicked, this, [] { MainCommandServices().OpenUrl(TURLHelper::DocSiteUrl); });
    connect(Lab_homepage, &TVasklabel::clicked, this, [] { MainCommandServices().OpenUrl(TURLHelper::WebSiteUrl); });
    Label1->setText(MessageTable[msgHelp]);
    // The page is out of sight most of the time: a switch gives it its texts when shown.
    FTexts = new TTextsWhenShown(this, [this] { InitTexts(); });
    FMessageId = TMessageManager::DefaultManager().Subscribe<TLanguageChangedMessage>(
        [this](const void *, TLanguageChangedMessage &) { FTexts->Refresh(); });
    // The first texts are set directly; later changes come through FTexts.
    InitTexts();
}

TFrame_Help::~TFrame_Help()
{
    // The subscribed callback holds this page's pointer, so it has to be gone before the page is.
    TMessageManager::DefaultManager().Unsubscribe(FMessageId);
}

// Sets the texts that follow the language. The labels stand outside the layouts, so each is
// resized to its new text, and the prompt is then centred again because its height may have
// changed. With an edit 22 high and a prompt 16 high it lands at y = 3.
void TFrame_Help::InitTexts()
{
    Lab_GetSupport->setText(MessageTable[msgAskQuestionsinCommunity]);
    Lab->setText(MessageTable[msgSearch]);
    Lab_Tutorial->setText(MessageTable[msgTutorials]);
    Lab_homepage->setText(MessageTable[msgHomePage]);
    for (QLabel *l : {static_cast<QLabel *>(Lab_GetSupport), static_cast<QLabel *>(Lab_Tutorial),
                      static_cast<QLabel *>(Lab_homepage), Lab})
        l->adjustSize();
    Lab->move(6, (Edt_Input->height() - Lab->height()) / 2);
}

void TFrame_Help::UpdatePrompt()
{
    Lab->setVisible(Edt_Input->text().isEmpty());
}

// Only watches the edit: each event still goes on to it. Focus on an empty edit leaves the prompt
// in place until something is typed, when textChanged hides it. A resize centres the prompt again.
bool TFrame_Help::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == Edt_Input) {
        if (AEvent->type() == QEvent::FocusIn && !Edt_Input->text().isEmpty())
            Lab->hide();
        else if (AEvent->type() == QEvent::FocusOut)
            UpdatePrompt();
        else if (AEvent->type() == QEvent::Resize)
            Lab->move(6, (Edt_Input->height() - Lab->height()) / 2);
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

// Percent-encoding leaves only ASCII, so the Latin-1 conversion loses nothing. "C# & C++" goes
// into the address as "C%23%20%26%20C%2B%2B". An empty box still opens the search, with an empty
// value.
void TFrame_Help::SearchHelp()
{
    // The typed text is one query value: blanks, "&", "#" and "+" cannot
    // change the address.
    const QUrl url(QString(TURLHelper::HelpSearchUrl)
                       .replace(QStringLiteral("%s"), QString::fromLatin1(QUrl::toPercentEncoding(Edt_Input->text()))));
    // FullyEncoded keeps the escapes made above in the string that is passed on.
    MainCommandServices().OpenUrl(url.toString(QUrl::FullyEncoded));
}

// ---- promotions ------------------------------------------------------------------------------

namespace {

// What differs in the look of each promotion: object name, size, ARGB background and whether a
// frame line is drawn.
struct TPromotionRow
{
    const char *Name;
    QSize Size;
    QRgb Background;
    bool Border;
};

// Indexed directly by TPromotionKind, so the rows must stay in the order of the enum, and a new
// kind needs its row at the same place.
const TPromotionRow PromotionRows[] = {
    {"Frame_Team2AD", QSize(350, 200), 0xFFFACF4E, false},
    {"Frame_TeamAD", QSize(352, 272), 0xFFFFFFFF, true},
    {"Frame_HostingAD", QSize(350, 175), 0xFFFACF4E, false},
    {"Frame_2017NewYearAD", QSize(350, 200), 0xFFFFFFFF, true},
    {"Frame_PartnerAD", QSize(350, 200), 0xFFFFFFFF, true},
};

// A label drawn as a button. It has no clicked signal, so the frame catches its mouse release in
// eventFilter.
QLabel *Pill(QWidget *AParent, const char *AName, const QString &AStyle, int AX, int AY)
{
    auto *l = new QLabel(AParent);
    l->setObjectName(QString::fromLatin1(AName));
    l->setAlignment(Qt::AlignCenter);
    l->setGeometry(AX, AY, 115, 23);
    l->setCursor(Qt::PointingHandCursor);
    l->setStyleSheet(AStyle);
    return l;
}

} // namespace

QDate TeamPromotionEndDate()
{
    return QDate(2017, 6, 29);
}

// Swaps the function and hands back the earlier one, so a caller can restore it by passing it in
// again.
std::function<QDate()> SetPromotionToday(std::function<QDate()> AToday)
{
    std::function<QDate()> old = std::move(TodaySlot());
    TodaySlot() = std::move(AToday);
    return old;
}

QDate PromotionToday()
{
    return TodaySlot() ? TodaySlot()() : QDate::currentDate();
}

TPromotionFrame::TPromotionFrame(QWidget *AOwner, TPromotionKind AKind) : QWidget(AOwner), FKind(AKind)
{
    const TPromotionRow &row = PromotionRows[AKind];
    setObjectName(QString::fromLatin1(row.Name));
    setAttribute(Qt::WA_StyledBackground, false);
    resize(row.Size);
    // An explicit hide keeps the frame out of sight even when its owner is shown later; only
    // ShowAnimated brings it up.
    hide();
    Lab_NoAgain = new TVasklabel(this);
    Lab_NoAgain->setObjectName(QStringLiteral("Lab_NoAgain"));
    Lab_NoAgain->setTextFormat(Qt::PlainText);
    Lab_NoAgain->SetIsLink(true);
    Lab_NoAgain->setCursor(Qt::PointingHandCursor);
    connect(Lab_NoAgain, &TVasklabel::clicked, this, [this] { NoAgain(); });
    // Each case places its own parts and decides what takes the click. pkTeamAD leaves ClickTarget
    // null, so a click on its background opens nothing and only its two pills do.
    switch (AKind) {
    case pkTeam2AD:
        Lab_NoAgain->SetIsUnderLineAlways(true);
        Lab_NoAgain->SetFontNormalColor(0xFFAF7A0Cu);
        Lab_NoAgain->SetLinkColor(0xFF795509u);
        Lab_NoAgain->move(288, 7);
        ClickTarget = this;
        break;
    case pkTeamAD:
        Rect_Trial = Pill(this, "Rect_Trial", QStringLiteral("background: #D73300; color: white; border-radius: 11px;"), 50, 230);
        Rect_View = Pill(this, "Rect_View",
                         QStringLiteral("background: white; color: #D73300; border: 1px solid #D73300; border-radius: 11px;"),
                         187, 230);
        Rect_Trial->installEventFilter(this);
        Rect_View->installEventFilter(this);
        Lab_NoAgain->move(290, 8);
        break;
    case pkHostingAD:
        Lab_NoAgain->move(288, 7);
        ClickTarget = this;
        break;
    case pk2017NewYearAD:
    case pkPartnerAD:
        Lab_Title = new QLabel(this);
        Lab_Title->setObjectName(QStringLiteral("Lab_Title"));
        Lab_Title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #333333;"));
        Lab_Title->setGeometry(20, 90, 310, 28);
        Lab_Info = new QLabel(this);
        Lab_Info->setObjectName(QStringLiteral("Lab_Info"));
        Lab_Info->setWordWrap(true);
        Lab_Info->setStyleSheet(QStringLiteral("color: #555555;"));
        Lab_Info->setGeometry(20, 122, 310, 48);
        for (QLabel *l : {Lab_Title, Lab_Info}) {
            // Both texts let the mouse through, so a click on them counts as a click on the frame.
            l->setTextFormat(Qt::PlainText);
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        Lab_NoAgain->move(288, 7);
        ClickTarget = this;
        break;
    }
    if (ClickTarget)
        setCursor(Qt::PointingHandCursor);
    FTimer = new QTimer(this);
    // One shot for each wait: Tick starts the timer again when it still has to wait.
    FTimer->setSingleShot(true);
    connect(FTimer, &QTimer::timeout, this, [this] { Tick(); });
    FMessageId = TMessageManager::DefaultManager().Subscribe<TLanguageChangedMessage>(
        [this](const void *, TLanguageChangedMessage &) { InitTexts(); });
    InitTexts();
}

TPromotionFrame::~TPromotionFrame()
{
    TMessageManager::DefaultManager().Unsubscribe(FMessageId);
    FTimer->stop();
}

// Rect_Trial and Lab_Title are null except in the kinds that create them, so these tests select
// the texts. Rect_View is made together with Rect_Trial, and Lab_Info with Lab_Title.
void TPromotionFrame::InitTexts()
{
    Lab_NoAgain->setText(MessageTable[msgADNoAgain]);
    Lab_NoAgain->adjustSize();
    if (Rect_Trial) {
        Rect_Trial->setText(MessageTable[msgADTrial]);
        Rect_View->setText(MessageTable[msgADClickToView]);
    }
    if (Lab_Title) {
        const bool newYear = FKind == pk2017NewYearAD;
        Lab_Title->setText(MessageTable[newYear ? msgADNewYearTitle : msgADPartnerTitle]);
        Lab_Info->setText(MessageTable[newYear ? msgADNewYearInfo : msgADPartnerInfo]);
    }
}

// Returns a reference into the options, so that NoAgain can write through it. The partner case
// leaves the switch for the last return, which gives every path a result.
bool &TPromotionFrame::ShowFlag(TAppOption *AOptions) const
{
    switch (FKind) {
    case pkTeam2AD:
        return AOptions->IsShowTeam2AD;
    case pkTeamAD:
        return AOptions->IsShowTeamAD;
    case pkHostingAD:
        return AOptions->IsShowHostingAD;
    case pk2017NewYearAD:
        return AOptions->IsShowAD;
    case pkPartnerAD:
        break;
    }
    return AOptions->IsShowVelmorAD;
}

QString TPromotionFrame::PageAddress() const
{
    switch (FKind) {
    case pkTeam2AD:
        return TURLHelper::PromotionTeamUrl;
    case pkTeamAD:
        return TURLHelper::TeamInfoUrl;
    case pkHostingAD:
        return TURLHelper::PrototypeSiteUrl;
    case pk2017NewYearAD:
        return TURLHelper::PromotionNewYearUrl;
    case pkPartnerAD:
        break;
    }
    return TURLHelper::PromotionPartnerUrl;
}

// A second call during the wait starts the 5 seconds over, because both the due time and the timer
// are replaced.
void TPromotionFrame::Popup()
{
    FDueAt = UiClockNow() + 5000;
    ScheduleTimer(5000);
}

// At least 1 ms, so a zero or negative delay still comes back through the event loop.
void TPromotionFrame::ScheduleTimer(qint64 ADelayMs)
{
    FTimer->start(int(std::max<qint64>(1, ADelayMs)));
}

// The due time on the UI clock decides, not the timer, so this may be called at any moment. With a
// due time of 6000 and a clock at 5800 it waits another 200 ms. A negative due time means that
// nothing is pending.
void TPromotionFrame::Tick()
{
    if (FDueAt < 0)
        return;
    const qint64 now = UiClockNow();
    if (now < FDueAt) {
        ScheduleTimer(FDueAt - now);
        return;
    }
    // A modal window (the sign-in dialog, say) is up: look again in half a second.
    if (QApplication::activeModalWidget()) {
        FDueAt = now + 500;
        ScheduleTimer(500);
        return;
    }
    // Cleared before the frame is shown, so IsWaiting is already false and another Tick does
    // nothing.
    FDueAt = -1;
    FTimer->stop();
    ShowAnimated();
}

// Starts below the owner's bottom edge and slides up. For a 350 x 200 frame in a 1200 x 800
// window, x is 1200 - 350 - 40 = 810, and y runs from 1000 to 800 - 200 - 80 = 520. The owner's
// size is read once, at the start of the slide.
void TPromotionFrame::ShowAnimated()
{
    QWidget *owner = parentWidget();
    if (!owner)
        return;
    const int x = int(owner->width() - width() - FPosDisX);
    move(x, owner->height() + height());
    show();
    raise();
    // Made on the first showing and reused afterwards; as a child of the frame it is destroyed
    // with it.
    if (!FAnimation) {
        FAnimation = new QPropertyAnimation(this, "pos", this);
        FAnimation->setDuration(600);
    }
    // A slide still running is stopped before its end points are replaced.
    FAnimation->stop();
    FAnimation->setStartValue(pos());
    FAnimation->setEndValue(QPoint(x, int(owner->height() - height() - FPosDisY)));
    FAnimation->start();
}

// Hides the frame but leaves the option flag alone, so the promotion may come again.
void TPromotionFrame::Open(const QString &AAddress)
{
    OpenURL(AAddress, true);
    hide();
}

// Clears the flag of this kind only. Popup itself does not look at the flag; PopupTeamPromotion
// checks it before it makes or starts a frame.
void TPromotionFrame::NoAgain()
{
    ShowFlag(GetAppOption()) = false;
    hide();
}

// Handles the two pills of the team promotion. A left release is consumed here; other events pass
// on unchanged.
bool TPromotionFrame::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AEvent->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(AEvent)->button() == Qt::LeftButton) {
        if (AWatched == Rect_Trial) {
            Open(TURLHelper::TeamHelpUrl);
            return true;
        }
        if (AWatched == Rect_View) {
            Open(TURLHelper::TeamInfoUrl);
            return true;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TPromotionFrame::paintEvent(QPaintEvent *)
{
    const TPromotionRow &row = PromotionRows[FKind];
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(row.Background));
    if (row.Border) {
        p.setPen(QColor::fromRgba(0xFF404040));
        // One pixel less each way, since drawRect with a one-pixel pen would otherwise put the
        // right and bottom lines outside the widget. Antialiasing is switched on only after this,
        // for the text.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    // The picture: the program's name over the promotion's colours.
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(FKind == pkTeamAD ? 26 : 30);
    p.setFont(f);
    p.setPen(FKind == pkTeam2AD || FKind == pkHostingAD ? QColor(0x5A, 0x3D, 0x06) : QColor(0xD7, 0x33, 0x00));
    // The name is centred in the upper part, clear of what lies below: the pills at y = 230 in the
    // team frame, the title at y = 90 in the New Year and partner frames.
    const QRect band = FKind == pkTeamAD ? QRect(0, 40, width(), 120) : QRect(0, 20, width(), 70);
    p.drawText(band, Qt::AlignCenter, QStringLiteral("Zorvane"));
}

// The release goes to the widget that was pressed even if the pointer has left it, so the position
// is checked: dragging off the frame cancels the click.
void TPromotionFrame::mouseReleaseEvent(QMouseEvent *AEvent)
{
    // The "No again" link answers its own click.
    if (ClickTarget == this && AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint()) &&
        childAt(AEvent->position().toPoint()) != Lab_NoAgain) {
        Open(PageAddress());
        return;
    }
    QWidget::mouseReleaseEvent(AEvent);
}

TPromotionFrame *PopupTeamPromotion(TFrm_Main &AWindow)
{
    // The end date itself is excluded: June 28, 2017 still passes, June 29 does not.
    if (!GetAppOption()->IsShowTeam2AD || IsPreviewApp || PromotionToday() >= TeamPromotionEndDate())
        return nullptr;
    // Found by the object name from the first row of PromotionRows, so repeated calls reuse one
    // frame and just start its wait again. The two names must stay equal.
    auto *frame = AWindow.findChild<TPromotionFrame *>(QStringLiteral("Frame_Team2AD"), Qt::FindDirectChildrenOnly);
    if (!frame)
        frame = new TPromotionFrame(&AWindow, pkTeam2AD);
    frame->raise();
    frame->Popup();
    return frame;
}
