#include "UMainStartHooks.h"

#include "FormMain.h"
#include <cloud/accounts/UUserManager.h>
#include <foundation/UZorvServices.h>
#include "FrameStartup.h"
#include "UHistoryProjectManager.h"
#include "UBackupUtils.h"
#include "UMainSmallCommands.h"
#include "UMainWindowHooks.h"
#include "UUpdateManager.h"

#include <assets/UZorvUserLibManager.h>
#include <controls/UAlert.h>
#include <controls/UPromptWindows.h>
#include <controls/UZorvColorsManager.h>
#include <document/UEnterpriseFileManager.h>
#include <document/UZorvAccountAccess.h>
#include <document/UZorvProjectManager.h>
#include <document/UZorvTypes.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UAppStatus.h>
#include <foundation/UMultiInstanceService.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation/ZvFileIdentity.h>
#include <foundation_ui/UZorvHints.h>
#include <shell/UStartApplication.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

namespace {

/** Reports the local user as signed in until an account service is registered. */
class TLocalAccount : public IMainAccount
{
public:
    bool IsSignedIn() override { return true; }
    TMainUserInfo CurrentUser() override { return {}; }
    TMainUserInfo LastUser() override { return {}; }
    bool CheckLogin(QWidget *) override { return true; }
    void ShowUserInfo(QWidget *) override {}
    /** The libraries follow whichever account the document's access names. */
    void ClearUserLibraries() override { UserLibManager().Clear(); }
    // The address comes from CurrentAccountUser(), not from CurrentUser() above, which returns an
    // empty record here.
    bool LoadUserLibraries() override { return UserLibManager().Load(CurrentAccountUser().Email); }
};

// Returns a reference to the pointer, so SetMainAccount can write through it while MainAccount
// reads it. Null means that no service is registered.
IMainAccount *&AccountSlot()
{
    static IMainAccount *account = nullptr;
    return account;
}

/** The small grey avatar shown while nobody is signed in or the user has no picture. */
QImage DefaultAvatarGreySmall()
{
    // Drawn at 36 pixels, twice the button's icon size of 18.
    QImage img(36, 36, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x9A, 0x9A, 0x9A));
    p.drawEllipse(QRectF(11, 5, 14, 14));
    // Qt counts pie angles in sixteenths of a degree, so 180 * 16 = 2880 is a half turn from three
    // o'clock. Only the upper half of the rectangle is filled, from y = 21 to its middle at 34:
    // the shoulders under the head, inside the 36-pixel image.
    p.drawPie(QRectF(5, 21, 26, 26), 0, 180 * 16);
    return img;
}

// Gives an empty string when the window has no project manager.
QString OpenProjectFile(const TFrm_Main &AWindow)
{
    return AWindow.ProjectManager() ? QFileInfo(AWindow.ProjectManager()->FileName()).absoluteFilePath() : QString();
}

/** The open project by whatever path the recent list names it (a link, another spelling). */
bool SameProjectPath(const QString &A, const QString &B)
{
    return IsSameFile(A, B);
}

TUserAssetsCompatibleFactory &UpgraderSlot()
{
    static TUserAssetsCompatibleFactory factory;
    return factory;
}

// Takes the first TFrm_Main among the top-level widgets. It is looked up on each call instead of
// being kept, and callers must handle null, as there may be no window at that moment.
TFrm_Main *ProgramWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<TFrm_Main *>(w))
            return m;
    return nullptr;
}

/** The program's side of the first show. */
class TProgramStartServices : public IMainStartServices
{
public:
    bool IsSignedIn() override { return MainAccount().IsSignedIn(); }
    bool SignIn(QWidget *AParent) override { return MainAccount().CheckLogin(AParent); }
    /** Another instance's change of the signed-in user makes the manager reload its user. */
    void RegisterUserNotify() override
    {
        // Registered only when both the user manager and the multi-instance service exist;
        // otherwise the call does nothing.
        IMultiInstanceService *service = nullptr;
        if (TUserManager *m = UserManager(); m && TZorvServices::Support(service))
            service->RegisterUserNotification(m);
    }
    void UpgradeOldUserLibraries() override
    {
        // Must run before LoadUserLibraries, which reads FUpgraded. The :: picks the free
        // function; without it the name would find this method itself.
        TFrm_Main *w = ProgramWindow();
        FUpgraded = w && ::UpgradeOldUserLibraries(*w);
    }
    void LoadUserLibraries() override
    {
        // Libraries just upgraded that will not load are read again from scratch.
        if (!MainAccount().LoadUserLibraries() && FUpgraded) {
            MainAccount().ClearUserLibraries();
            MainAccount().LoadUserLibraries();
            UserLibManager().BuildLibrary(true, QString());
        }
        // The panel is created whether or not the libraries loaded.
        if (TFrm_Main *w = ProgramWindow())
            w->CreateUserLibPanel();
    }
    void StartBackupSizeCheck() override { TBackupUtils::CheckBackupDiskSizeAndClean(); }
    void CheckUpdateForDelay(int AMilliseconds) override
    {
        if (TFrm_Main *w = ProgramWindow())
            if (TUpdateManager *m = MainUpdateManager(*w))
                m->CheckUpdateForDelay(AMilliseconds);
    }

private:
    // True only if the last UpgradeOldUserLibraries call got as far as running an upgrader. It
    // allows the second load in LoadUserLibraries.
    bool FUpgraded = false;
};

} // namespace

TProgramStartServicesScope::TProgramStartServicesScope() : FServices(std::make_unique<TProgramStartServices>())
{
    // The services installed before are kept so that the destructor can put them back; nested
    // scopes must therefore end in reverse order.
    FOld = SetMainStartServices(FServices.get());
}

TProgramStartServicesScope::~TProgramStartServicesScope()
{
    // Runs before the member FServices is destroyed, so the registered pointer is replaced while
    // its object is still alive.
    SetMainStartServices(FOld);
}

// Hands the previous factory back so that a caller can restore it later. An empty factory means
// that no upgrade runs.
TUserAssetsCompatibleFactory SetUserAssetsCompatibleFactory(TUserAssetsCompatibleFactory AFactory)
{
    TUserAssetsCompatibleFactory old = std::move(UpgraderSlot());
    UpgraderSlot() = std::move(AFactory);
    return old;
}

// True means that an upgrader was run, even if it threw; false means that nothing was attempted.
// The caller uses this to decide whether a failed load deserves a second try.
bool UpgradeOldUserLibraries(TFrm_Main &AWindow)
{
    // Leaves before the options are touched, so the preview program does not use up the one
    // attempt.
    if (IsPreviewApp)
        return false;
    TAppOption *o = GetAppOption();
    // Either flag alone is enough to go on; both are cleared together below.
    if (!o->IsShowImportOldFavorites && !o->IsUserLibMakeOldLibsCompatible)
        return false;
    // Once: a failed or interrupted upgrade is not tried at every start.
    o->IsShowImportOldFavorites = false;
    o->IsUserLibMakeOldLibsCompatible = false;
    o->Save();
    // The slot may be empty and the factory may return null. Both cases end in false before any
    // notice is shown.
    std::unique_ptr<IUserAssetsCompatible> upgrader = UpgraderSlot() ? UpgraderSlot()(MainAccount().CurrentUser()) : nullptr;
    if (!upgrader || !upgrader->CanUpdateAsset())
        return false;
    TZorvAppStatusManager *S = ZorvAppStatusManager();
    // Paired with RestoreAppStatus below. The catch-all between them lets an exception from the
    // upgrade still reach the restore.
    S->SetAppStatus(TZorvAppStatus::asSuspend);
    auto *notice = new TFullScreenAlertWindow(&AWindow);
    notice->setObjectName(QStringLiteral("UserLibUpgradeNotice"));
    notice->SetPrompt(MessageTable[msgUserLibMakeDataCompatibleTitle], MessageTable[msgUserLibMakeDataCompatibleHint]);
    notice->show();
    notice->raise();
    // ExecUpdateAsset runs in this thread and holds up the event loop, so the notice has to be
    // painted now.
    QCoreApplication::processEvents();
    try {
        upgrader->ExecUpdateAsset();
    } catch (...) {
        // What could not be brought over stays where the older version left it.
    }
    notice->SetPrompt(MessageTable[msgUserLibMakeDataCompatibleTitle], MessageTable[msgUserLibMakeDateCompatibleCompleteHint]);
    // Lets the completion text appear before the start goes on.
    QCoreApplication::processEvents();
    S->RestoreAppStatus(TZorvAppStatus::asSuspend);
    // The notice stays a second so that its last words can be read; the window goes on meanwhile.
    auto *timer = new QTimer(notice);
    timer->setObjectName(QStringLiteral("UserLibUpgradeNoticeTimer"));
    timer->setSingleShot(true);
    timer->setInterval(1000);
    // The timer is a child of the notice, so deleting the notice removes both. If the window goes
    // first, it takes the notice and its timer along.
    QObject::connect(timer, &QTimer::timeout, notice, &QObject::deleteLater);
    timer->start();
    return true;
}

// ---- the account button ------------------------------------------------------------------------

TZorvReviewMessageIcon::TZorvReviewMessageIcon(QWidget *AParent) : QToolButton(AParent)
{
    // Also creates the timer, which Play and Stop use without a null check.
    SetInterval(600);
}

// Makes the timer on the first call and later only changes its interval, so the tick is connected
// once.
void TZorvReviewMessageIcon::SetInterval(int AValue)
{
    if (!Timer) {
        Timer = new QTimer(this);
        Timer->setObjectName(QStringLiteral("Timer"));
        connect(Timer, &QTimer::timeout, this, [this] { TimerTick(); });
    }
    Timer->setInterval(AValue);
}

// Shows the new picture at once, even in the dark half of a blink; a running timer carries on from
// there.
void TZorvReviewMessageIcon::SetIconBmp(const QImage &AValue)
{
    FIconBmp = AValue;
    ShowIcon();
    update();
}

// Each tick flips the icon, so with the default 600 ms a full blink takes 1.2 seconds. The play
// mode is not set here.
void TZorvReviewMessageIcon::Play()
{
    Timer->start();
    FIsPlay = true;
}

// Resets the play mode as well, so a caller that needs to know why the icon was blinking must read
// it first. The tick may have left the icon hidden, hence the final ShowIcon.
void TZorvReviewMessageIcon::Stop()
{
    FPlayMode = TPlayMode::PmNone;
    Timer->stop();
    FIsPlay = false;
    ShowIcon();
}

// The button's own icon serves as the blink state: an empty one means the dark half, so no
// separate flag can get out of step.
void TZorvReviewMessageIcon::TimerTick()
{
    if (icon().isNull())
        ShowIcon();
    else
        HideIcon();
    update();
}

// Without a picture the icon is cleared. Under the pointer a paler copy is shown if HoverOpacity
// is below 1: at 0.5, each pixel keeps half its alpha. FIconBmp itself is not altered, so leaving
// the button brings back the full picture.
void TZorvReviewMessageIcon::ShowIcon()
{
    if (FIconBmp.isNull()) {
        HideIcon();
        return;
    }
    if (!FHovered || HoverOpacity >= 1) {
        setIcon(QPixmap::fromImage(FIconBmp));
        return;
    }
    QImage faded(FIconBmp.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without the fill they would show through the
    // half-transparent drawing.
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(HoverOpacity);
    painter.drawImage(0, 0, FIconBmp);
    // The painter has to let go of the image before it is converted.
    painter.end();
    setIcon(QPixmap::fromImage(faded));
}

void TZorvReviewMessageIcon::enterEvent(QEnterEvent *AEvent)
{
    QToolButton::enterEvent(AEvent);
    FHovered = true;
    // In the dark half of a blink only the hover flag changes; drawing here would light the icon
    // before its tick. The next ShowIcon picks the flag up.
    if (IsIconShown())
        ShowIcon();
}

void TZorvReviewMessageIcon::leaveEvent(QEvent *AEvent)
{
    QToolButton::leaveEvent(AEvent);
    FHovered = false;
    if (IsIconShown())
        ShowIcon();
}

void TZorvReviewMessageIcon::HideIcon()
{
    setIcon(QIcon());
}

// Stores a bare pointer and takes no ownership: the account must stay alive until it is replaced.
// Null brings back the local user. The previous value is returned for restoring.
IMainAccount *SetMainAccount(IMainAccount *AAccount)
{
    IMainAccount *old = AccountSlot();
    AccountSlot() = AAccount;
    return old;
}

// The slot is read on each call, so a reference kept by a caller would not follow a later
// SetMainAccount.
IMainAccount &MainAccount()
{
    static TLocalAccount local;
    return AccountSlot() ? *AccountSlot() : local;
}

// An empty e-mail gives the sign-in prompt. Otherwise the e-mail comes first, with one line added
// per medal; the medals are bits tested separately, so a user with both gets three lines.
QString AvatarHintText(const TMainUserInfo &AUser)
{
    if (AUser.Email.isEmpty())
        return MessageTable[msgLogin];
    QString hint = AUser.Email;
    if (AUser.Medal & MedalSeniorUser)
        hint += QLatin1Char('\n') + MessageTable[msgMedalSeniorUser];
    if (AUser.Medal & MedalTestExpert)
        hint += QLatin1Char('\n') + MessageTable[msgMedalTestExperts];
    return hint;
}

// Goes by the ending of the name alone and does not open the file. Case counts: "plan.zvt"
// matches, "plan.ZVT" does not.
bool IsTeamProjectFile(const QString &APath)
{
    return APath.endsWith(QStringLiteral("zvt"), Qt::CaseSensitive);
}

// Numbers below 10 get two spaces and the others one, so that the names start at about the same
// column: "3  /a/b" and "12 /a/b". A team project shows its title in braces instead of its path,
// as in "3  { Plan }".
QString RecentMenuItemText(int ANumber, const QString &APath)
{
    const QString number = QString::number(ANumber) + (ANumber < 10 ? QStringLiteral("  ") : QStringLiteral(" "));
    if (IsTeamProjectFile(APath))
        return number + QStringLiteral("{ ") + TEnterpriseFileManager::GetFileTitleName(APath) + QStringLiteral(" }");
    return number + APath;
}

// ---- the window's keeper -----------------------------------------------------------------------

TMainStartHooks::TMainStartHooks(TFrm_Main &AWindow) : QObject(&AWindow), FWindow(AWindow)
{
    setObjectName(QStringLiteral("MainStartHooks"));
    // The history manager now holds a pointer to this object, so the destructor has to take it
    // back.
    HistoryProjectManager()->Observable()->RegObserver(this);
    FObserving = true;
    FDemoSub = TMessageSubscription(TMessageManager::DefaultManager().Subscribe<TOpenDemoProjectMessage>(
        [this](const void *, TOpenDemoProjectMessage &) { FWindow.OnUserOpenDemoEvent(); }));
}

TMainStartHooks::~TMainStartHooks()
{
    // Asks first whether the history manager exists, because HistoryProjectManager() is only for
    // use while there is one to unregister from.
    if (FObserving && HasHistoryProjectManager())
        HistoryProjectManager()->Observable()->UnRegObserver(this);
}

// Messages of other types are ignored.
void TMainStartHooks::DoObserverNotify(TMessage *AMsg)
{
    if (dynamic_cast<THistoryProjectChangeMessage *>(AMsg))
        FWindow.BuildRecentMenu();
}

// ---- start page ------------------------------------------------------------------------------------

TMainStartHooks &TFrm_Main::StartHooks()
{
    // The first call also starts the observing of the project history; the window owns the object
    // as its QObject parent.
    if (!FStartHooks)
        FStartHooks = new TMainStartHooks(*this);
    return *FStartHooks;
}

// Does not create the hooks, so it is null until a start page was made, and again once that page
// is destroyed.
TFrameStartup *TFrm_Main::StartupFrame() const
{
    return FStartHooks ? FStartHooks->StartupFrame.data() : nullptr;
}

// Does nothing if the option is off or a page exists. The new page is left hidden; ShowStartFrame
// fills its history and shows it.
void TFrm_Main::CreateStartFrame()
{
    if (!GetAppOption()->IsShowStartupForm || StartupFrame())
        return;
    auto *frame = new TFrameStartup(*this);
    StartHooks().StartupFrame = frame;
    frame->ResfreshDemoLayout();
    frame->raise();
    frame->hide();
}

void TFrm_Main::ShowStartFrame()
{
    if (!GetAppOption()->IsShowStartupForm || IsPreviewApp) {
        // A page made while the option was still on has to disappear now.
        HideStartFrame();
        return;
    }
    if (!StartupFrame())
        CreateStartFrame();
    TFrameStartup *frame = StartupFrame();
    if (!frame)
        return;
    // Refreshed on each show, since projects may have been opened since the last one.
    frame->RefreshHistoryProjectList2();
    frame->show();
    frame->raise();
}

void TFrm_Main::HideStartFrame()
{
    if (TFrameStartup *frame = StartupFrame())
        frame->hide();
}

// ---- recent projects --------------------------------------------------------------------------------

void TFrm_Main::BuildRecentMenu()
{
    // Called for its side effect: once the hooks exist, a change of the history rebuilds this
    // menu.
    StartHooks();
    if (!Mu_OpenRecent_Hot) {
        Mu_OpenRecent_Hot = new QMenu(Mnu_App);
        Mu_OpenRecent_Hot->setObjectName(QStringLiteral("Mu_OpenRecent_Hot"));
        Mu_OpenRecent_Hot->menuAction()->setObjectName(QStringLiteral("Mu_OpenRecent_Hot"));
        Mu_OpenRecent_Hot->setTitle(MessageTable[msgMainRecentProject]);
        // Below the open command of the application menu.
        const QList<QAction *> items = Mnu_App->actions();
        const qsizetype at = items.indexOf(Action(QStringLiteral("Act_ProjectOpen")));
        // With the open command at index 2 of 6, the submenu goes before item 3. If the command is
        // last or not found, this stays null and insertMenu appends at the end.
        QAction *before = at >= 0 && at + 1 < items.size() ? items.at(at + 1) : nullptr;
        Mnu_App->insertMenu(before, Mu_OpenRecent_Hot);
    }
    QAction *clearAll = Action(QStringLiteral("Act_CleanRecent"));
    // The submenu is made once and refilled on each call. clear() deletes the item actions owned
    // by the menu, so pointers to them must not be kept across a rebuild.
    Mu_OpenRecent_Hot->clear();
    try {
        const QStringList list = HistoryProjectManager()->HistoryList();
        const QString open = OpenProjectFile(*this);
        bool any = false;
        int number = 0;
        for (const QString &path : list) {
            if (SameProjectPath(path, open))
                continue;
            // Set before the file check on purpose of order: a list holding nothing but missing
            // files still leaves the menu enabled, so its clearing command can be reached.
            any = true;
            if (!QFileInfo(path).isFile())
                continue;
            // Counts only the entries that are shown, so skipping the open project or a missing
            // file leaves no gap in the numbers.
            ++number;
            QAction *item = Mu_OpenRecent_Hot->addAction(RecentMenuItemText(number, path));
            // The text carries a number and, for team projects, just a title, so the click handler
            // reads the path from here.
            item->setProperty("TagString", path);
            connect(item, &QAction::triggered, this, [this, item] { OnMenuItem_Recent_Click(item); });
        }
        Mu_OpenRecent_Hot->menuAction()->setEnabled(any);
        Mu_OpenRecent_Hot->setEnabled(any);
        Mu_OpenRecent_Hot->addSeparator();
    } catch (...) {
        // Drops a half-filled list; the clearing command is still added below.
        Mu_OpenRecent_Hot->clear();
    }
    if (clearAll)
        Mu_OpenRecent_Hot->addAction(clearAll);
}

void TFrm_Main::OnMenuItem_Recent_Click(QAction *AItem)
{
    // The path is copied out because the action itself may be deleted by a rebuild before the
    // posted call runs.
    const QString file = AItem ? AItem->property("TagString").toString() : QString();
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    // After the menu's own event: the open flow may show dialogs and rebuild this menu.
    QPointer<TFrm_Main> self(this);
    // Both the window and the file are checked again, as either may be gone by the time this runs.
    CallBySyncThread([self, file] {
        if (self && QFileInfo(file).isFile())
            self->DoOpenProjectFromFile(file);
    });
}

void TFrm_Main::OnUserOpenDemoEvent()
{
    // Modal forms first: the demo opens in the window, not behind a dialog.
    while (QWidget *modal = QApplication::activeModalWidget()) {
        modal->close();
        // A dialog that refuses to close is still the active one after close(); without this test
        // the loop would never end.
        if (QApplication::activeModalWidget() == modal)
            break;
    }
    QPointer<TFrm_Main> self(this);
    // The delay of 100 ms lets the closed dialogs unwind their own event loops before the project
    // is opened.
    CallByTimeOut(100, [self] {
        if (self)
            self->OpenProjectFromFile(GetDemoProjectFileName(), true);
    });
}

// ---- panels and the application menu --------------------------------------------------------------

void TFrm_Main::SavePanelWidths()
{
    // Puts the widths into the options in memory only; saving the options is left to the caller.
    TAppOption *o = GetAppOption();
    if (Rect_LeftPanel)
        o->LeftPanelExpandWidth = Rect_LeftPanel->width();
    if (Lay_RightPanel)
        o->RightPanelExpandWidth = Lay_RightPanel->width();
}

void TFrm_Main::PopupAppMenu()
{
    // The point (0, height) is the button's lower left corner, so the menu opens flush beneath it.
    if (Mnu_App && Btn_Zorvane)
        Mnu_App->popup(Btn_Zorvane->mapToGlobal(QPoint(0, Btn_Zorvane->height())));
}

// ---- avatar and account events -------------------------------------------------------------------

void TFrm_Main::CreateAvatarButton()
{
    // A second call, or one before the tool bar exists, does nothing.
    if (Btn_UserAvatar || !Rect_Toolbar)
        return;
    auto *avatar = new TZorvReviewMessageIcon(Rect_Toolbar);
    Btn_UserAvatar = avatar;
    Btn_UserAvatar->setObjectName(QStringLiteral("Btn_UserAvatar"));
    Btn_UserAvatar->setIconSize(QSize(18, 18));
    Btn_UserAvatar->setAutoRaise(true);
    if (auto *bar = qobject_cast<QHBoxLayout *>(Rect_Toolbar->layout()))
        bar->addWidget(Btn_UserAvatar);
    // Uses the last user, not the current one, so that a known picture can appear before anyone
    // has signed in.
    const TMainUserInfo last = MainAccount().LastUser();
    avatar->SetIconBmp(last.Avatar.isNull() ? DefaultAvatarGreySmall() : last.Avatar);
    UpdateAvatarHint(&last);
    connect(Btn_UserAvatar, &QToolButton::clicked, this, [this] { OnAvatarClick(); });
}

void TFrm_Main::UpdateAvatarHint(const TMainUserInfo *AUser)
{
    if (!Btn_UserAvatar)
        return;
    // A null user is replaced by a default-constructed record.
    GetHintManager()->SetHint(Btn_UserAvatar, AvatarHintText(AUser ? *AUser : TMainUserInfo()));
}

void TFrm_Main::UpdateAvatarImage(bool ASignedIn)
{
    if (!Btn_UserAvatar || !MainAccount().IsSignedIn())
        return;
    auto *icon = qobject_cast<TZorvReviewMessageIcon *>(Btn_UserAvatar);
    if (!icon)
        return;
    if (ASignedIn) {
        const QImage avatar = MainAccount().CurrentUser().Avatar;
        icon->SetIconBmp(avatar.isNull() ? DefaultAvatarGreySmall() : avatar);
    } else {
        GetHintManager()->SetHint(Btn_UserAvatar, MessageTable[msgLogin]);
        icon->SetIconBmp(DefaultAvatarGreySmall());
    }
}

void TFrm_Main::OnLoginStateChange(bool ASignedIn)
{
    if (!Btn_UserAvatar)
        return;
    QAction *login = Action(QStringLiteral("Act_Login"));
    // Taken once before the branches, so the user ID and the hint at the end come from the same
    // record.
    const TMainUserInfo user = MainAccount().CurrentUser();
    if (ASignedIn) {
        if (login)
            login->setVisible(false);
        UpdateAvatarImage(true);
        Btn_UserAvatar->setProperty("UserID", user.ID);
        // The user's own libraries appear in their panel once loaded.
        if (MainAccount().LoadUserLibraries()) {
            // Only after a successful load; if loading fails, the panel and the library index are
            // left as they are.
            CreateUserLibPanel();
            UserLibManager().BuildLibrary(true, QString());
        }
    } else {
        if (login)
            login->setVisible(true);
        UpdateAvatarImage(false);
        if (auto *icon = qobject_cast<TZorvReviewMessageIcon *>(Btn_UserAvatar))
            icon->Stop();
        Btn_UserAvatar->setProperty("UserID", QString());
        MainAccount().ClearUserLibraries();
    }
    UpdateAvatarHint(&user);
}

void TFrm_Main::OnAvatarChange()
{
    if (MainAccount().IsSignedIn())
        UpdateAvatarImage(true);
}

void TFrm_Main::OnAccountQuit()
{
    close();
}

// The answer decides whether the sign-out may go on: false holds it back.
bool TFrm_Main::OnBeforeLogout()
{
    TMultiInstanceManager *m = MultiInstanceManager();
    // The count includes this process, so 2 already means that another instance is running.
    if (m && m->GetProcessCount() >= 2) {
        TAlert::Ok(MessageTable[msgUserLogoutErrorByMultiProcess]);
        return false;
    }
    if (!FProjectManager)
        return true;
    // A sync the close starts asks for the sign-out again when it has ended.
    const bool closed = CloseProjectForCommand([] { MainAccount().Logout(); });
    // The start page takes the place of the project, and only if that was really closed.
    if (closed)
        ShowStartFrame();
    return closed;
}

void TFrm_Main::OnAvatarClick()
{
    // When signed out, the click first asks for a sign-in; if that fails, nothing else happens and
    // a blink goes on.
    if (!MainAccount().IsSignedIn() && !MainAccount().CheckLogin(this))
        return;
    auto *icon = qobject_cast<TZorvReviewMessageIcon *>(Btn_UserAvatar);
    // A blink for news to review only asks to be noticed: the click ends it.
    const bool review = icon && icon->IsPlay() && icon->PlayMode() == TPlayMode::PmReview;
    // Has to come after the review test above, since Stop resets both values it reads.
    if (icon)
        icon->Stop();
    if (!review)
        MainAccount().ShowUserInfo(this);
}

// ---- release -------------------------------------------------------------------------------------

void TFrm_Main::ReleaseServices()
{
    FActionEnableList.clear();
    if (auto *icon = qobject_cast<TZorvReviewMessageIcon *>(Btn_UserAvatar))
        icon->Stop();
    // Asks only for an existing manager, so that none is created just to be saved during the
    // release.
    if (TZorvColorsManager *colors = ColorsManagerIfExists())
        colors->Save();
    TMultiInstanceManager *m = MultiInstanceManager();
    // The clean-up is left to the instance for which the manager asks it.
    if (m && m->IsNeedCleanTemp()) {
        // Week-old leftovers of previews, exports and downloads; a file in use stays.
        DeleteOldFiles(GetAppTempDir(), 7);
        DeleteOldFiles(GetUpdateDir(), 7);
    }
    if (IsPreviewApp)
        RemoveRestoredViewerFolder(AppRestoreParams().PreviewDir, QDir::tempPath());
}

bool RemoveRestoredViewerFolder(const QString &AFolder, const QString &ATempBase)
{
    // Only a folder that really lies inside the temporary base is removed: the
    // path comes from the package appended to the program.
    const QString folder = QFileInfo(AFolder).canonicalFilePath();
    // Canonical paths have links and ".." resolved and are empty for a path that does not exist,
    // so the comparison below is between real locations.
    const QString base = QFileInfo(ATempBase).canonicalFilePath();
    // The added slash keeps a mere name prefix from matching: with base "/tmp", "/tmp/view" passes
    // but "/tmpview" does not. The base itself is refused too.
    if (folder.isEmpty() || base.isEmpty() || folder == base || !folder.startsWith(base + QLatin1Char('/')))
        return false;
    // The result is not looked at, so true tells that the folder was accepted for removal, not
    // that each file in it is gone.
    QDir(folder).removeRecursively();
    return true;
}
