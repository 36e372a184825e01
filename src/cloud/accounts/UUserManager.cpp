/*
 * Keeps the signed-in account, the list of accounts remembered on this machine, and the requests
 * that sign in, register, refresh or change a password. A service reply that carries an account is
 * read into a TUserInfo by ParseWebSource and then published by SetCurrentUser, which stores a
 * copy in the profile, tells the listeners, saves the file and sets the access token. At the start
 * the stored account is signed in offline first and then renewed online; a refusal ends the
 * session through a short timer. Replies may arrive after the account has changed, so late results
 * are either cancelled with their request or compared by e-mail before they are used.
 */
#include "UUserManager.h"

#include <foundation_ui/MvpFramework.h>

#include <foundation/HalvikHttpUtils.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikOptionBase.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/HalvikValidate.h>
#include <foundation/UHttpUtilsEx.h>
#include <foundation/UMessageTable.h>
#include <foundation/UPlatform.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvAlert.h>
#include <foundation/USysUtils.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvServices.h>
#include <foundation_ui/MvpFramework.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QTimer>

#include <limits>
#include <stdexcept>

namespace {

// Top-level keys of the profile's JSON, shared by Open and Save: renaming one makes accounts
// already stored on a machine unreachable.
constexpr char KeyUsers[] = "users";
constexpr char KeyLastUser[] = "lastUser";

// Turns a JSON value into text whether the service sends it quoted or as a number: "42" and 42
// both give "42". A fraction is cut off, so 12.7 gives "12". Null, a missing key, a boolean, an
// array or an object gives an empty text.
QString JsonText(const QJsonValue &AValue)
{
    if (AValue.isString())
        return AValue.toString();
    if (AValue.isDouble()) {
        // Ids come as whole numbers; a number no 64-bit integer holds (converting it
        // would be undefined) keeps its own text.
        const double number = AValue.toDouble();
        // The lower bound is included because -2^63 is itself a qint64; the upper one is excluded
        // because 2^63 is one more than the largest qint64.
        if (number >= -9223372036854775808.0 && number < 9223372036854775808.0)
            return QString::number(static_cast<qint64>(number));
        // Seventeen significant digits are enough to tell any two different doubles apart.
        return QString::number(number, 'g', 17);
    }
    return QString();
}

// The result may be null, and callers check for it: the process then counts as the one instance,
// and the sign-in flag is passed to nobody.
IMultiInstanceService *InstanceService()
{
    IMultiInstanceService *service = nullptr;
    TZorvServices::Support(service);
    return service;
}

/** The account requests whose refusal codes the service gives a meaning of their own. */
enum class TUserCall { Login, Register, ResetPassword, Other };

/** What the user reads for a refusal of the account service: the service words its refusals
 *  in English only, so the client says it in the interface's language from the code. The
 *  service's own words go to the log. */
QString UserReplyText(TUserCall ACall, int ACode, const QString &AServiceText)
{
    // The code is filled in before the service's text, so that a "%1" inside that text is not
    // taken for a place marker.
    WriteLog(QStringLiteral("account request refused (%1): %2").arg(ACode).arg(AServiceText));
    switch (ACode) {
    case 0: return MessageTable[msgUserParseNetworkDataError]; // a reply that is no answer
    case 1001:
        // The same code has two meanings: in a password change it is the old password that was
        // wrong, in the other calls the sign-in password.
        return MessageTable[ACall == TUserCall::ResetPassword ? msgUserOldPasswordWrong : msgUserLoginWrongPassword];
    case 1002: return MessageTable[msgUserEmailAlreadyRegistered];
    // The note the service keeps for this one account: there is no other text for it.
    case 1003: return AServiceText;
    case 1004: return MessageTable[msgUserPleaseInputCorrectEmail];
    case 1005: return MessageTable[msgUserLoginPasswordLengthError];
    case 401:
    case 403: return MessageTable[msgUserPleaseLoginAgain];
    // A code without a text of its own is shown as a number, so that the user can still report
    // which refusal it was.
    default: return FormatMsg(msgServiceRefusedRequest, {QString::number(ACode)});
    }
}

} // namespace

// Reduces a service code to the cases a sign-in's failure procedure can tell apart. Codes that
// have their own text in UserReplyText, such as 1004 or 401, still end as LhcOtherError here, so a
// caller that needs the difference has just the message.
TLoginHttpCode ToLoginHttpCode(int ACode)
{
    switch (ACode) {
    case 0: return LhcSuccess;
    case 1001: return LhcCode1001;
    case 1002: return LhcCode1002;
    case 1003: return LhcAbnormalAccount;
    case -1: return LhcNetworkError;
    default: return LhcOtherError;
    }
}

// ---------------------------------------------------------------- TUserInfo

TUserInfo::TUserInfo()
    : FAvatarBitmap(DefaultAvatar())
{
}

QImage TUserInfo::DefaultAvatar()
{
    // Drawn once, on the first call; later calls return a QImage that shares the same pixels until
    // somebody changes its copy.
    static const QImage picture = [] {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0xB9, 0xB9, 0xB9));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xF2, 0xF2, 0xF2));
        painter.drawEllipse(QRectF(20, 10, 24, 24));
        // The shoulders: the ellipse runs from y = 38 to y = 78, and the 64-pixel canvas cuts off
        // its lower part.
        painter.drawEllipse(QRectF(10, 38, 44, 40));
        return image;
    }();
    return picture;
}

void TUserInfo::SetEmail(const QString &AValue)
{
    // An emptied e-mail has effects further on: SetLastUser ignores such an account, and
    // DoCheckLogin treats it as not signed in.
    FEmail = IsValidEmail(AValue) ? AValue : QString();
}

void TUserInfo::SetAvatarLocalPath(const QString &AValue)
{
    // The path is kept even when no file is there; SetCurrentUser checks for the file again and
    // starts a download if it is missing.
    FAvatarLocalPath = AValue;
    if (!AValue.isEmpty() && QFileInfo::exists(AValue)) {
        // Loaded into a local image first, because a failed load leaves a null image: this way the
        // picture shown so far survives an unreadable file.
        QImage image;
        if (image.load(AValue))
            FAvatarBitmap = image;
    }
}

void TUserInfo::Clear()
{
    FEmail.clear();
    FPassword.clear();
    FAvatarURL.clear();
    FID.clear();
    FSid.clear();
    FAvatarLocalPath.clear();
    FUserStatus = TUserLoginStatus::None;
    FAvatarBitmap = DefaultAvatar();
}

// Used by Logout: with the token gone HasStoredSession is false, so the next start does not sign
// in offline, while the e-mail remains in the list.
void TUserInfo::ClearKeepEmail()
{
    // Both values are copied out before Clear empties them. The picture is then loaded again from
    // its file, and the default one stays if that file is gone.
    const QString email = FEmail;
    const QString avatar = FAvatarLocalPath;
    Clear();
    FEmail = email;
    SetAvatarLocalPath(avatar);
}

bool TUserInfo::ParseWebSource(const QJsonObject &AJson, TUserInfo &AUser, QString *AError)
{
    const QJsonValue userValue = AJson.value(QStringLiteral("user"));
    // Checked before the first write to AUser, which is what keeps the account whole when the
    // reply has no usable "user".
    if (!userValue.isObject()) {
        if (AError)
            *AError = MessageTable[msgUserParseNetworkDataError];
        return false;
    }
    const QJsonObject user = userValue.toObject();
    // A reply without "sid" leaves the present token in place, so a refresh that sends no new one
    // does not end the session.
    if (AJson.contains(QStringLiteral("sid")))
        AUser.FSid = JsonText(AJson.value(QStringLiteral("sid")));
    AUser.SetEmail(JsonText(user.value(QStringLiteral("email"))));
    AUser.FID = JsonText(user.value(QStringLiteral("id")));
    AUser.FNickName = JsonText(user.value(QStringLiteral("name")));
    // The address is kept as sent: a picture fetched over "https://" stays verified.
    const QString avatar = JsonText(user.value(QStringLiteral("avatar")));
    // The emptied path is the signal for SetCurrentUser to call RefreshUserAvatar, which downloads
    // from the new address.
    if (avatar != AUser.FAvatarURL)
        AUser.FAvatarLocalPath.clear(); // the picture stays until the new one is downloaded
    AUser.FAvatarURL = avatar;
    // Reset first, so that a reply without "medal" does not leave the former value standing.
    AUser.FMedal = 0;
    if (user.contains(QStringLiteral("medal")))
        AUser.FMedal = quint32(JsonWholeNumber(user.value(QStringLiteral("medal")), 0, std::numeric_limits<quint32>::max(), 0));
    return true;
}

// ---------------------------------------------------------------- TUserProfile

TUserProfile::TUserProfile(const QString &AFileName)
    : FFileName(AFileName)
{
}

QString TUserProfile::GetFileName() const
{
    return FFileName.isEmpty() ? GetAppDataDir() + QStringLiteral("/Zorvane.dat") : FFileName;
}

QString TUserProfile::OpenError() const
{
    if (!FOpenFailed)
        return QString();
    const QString file = QDir::toNativeSeparators(GetFileName());
    return FormatMsg(msgUserProfileDamaged, {file, file});
}

QString TUserProfile::GetDefault() const
{
    // There is no "users" key in the default: Open reads the missing value as an empty array and
    // ends with no accounts.
    return QStringLiteral("{\"lastUser\":\"\"}");
}

void TUserProfile::Open()
{
    // FLastUser points into FUserList, so both are emptied together; the pointer would otherwise
    // refer to a freed account.
    FUserList.clear();
    FLastUser = nullptr;
    TSecurityOptionBase::Open();
    FOpenFailed = OpenFoundDamage();
    if (FOpenFailed)
        WriteLog(OpenError());
    const QString lastEmail = DecryptValue(FData.value(QLatin1String(KeyLastUser)).toString());
    const QJsonArray users = FData.value(QLatin1String(KeyUsers)).toArray();
    for (const QJsonValue &value : users) {
        if (!value.isObject())
            continue;
        const QJsonObject o = value.toObject();
        auto user = std::make_unique<TUserInfo>();
        const auto text = [&](const char *AKey) { return DecryptValue(o.value(QLatin1String(AKey)).toString()); };
        // An entry whose e-mail is not accepted stays in the list with an empty one. It can't
        // become the last user, since an empty e-mail is not searched for below.
        user->SetEmail(text("email"));
        user->FNickName = text("nickName");
        user->FID = text("id");
        // A password an older profile may hold is not taken over: none is kept.
        user->FAvatarURL = text("avatarUrl");
        user->FSid = text("sid");
        user->SetAvatarLocalPath(text("avatarLocalPath"));
        user->FRandCount = o.value(QStringLiteral("rand")).toInt();
        user->FMedal = quint32(JsonWholeNumber(o.value(QStringLiteral("medal")), 0, std::numeric_limits<quint32>::max(), 0));
        FUserList.push_back(std::move(user));
    }
    // The last user is stored by e-mail and found again by exact comparison; the first match wins.
    // Without a match FLastUser stays null and the start signs nobody in.
    if (!lastEmail.isEmpty())
        for (const auto &user : FUserList)
            if (user->Email() == lastEmail) {
                FLastUser = user.get();
                break;
            }
}

// Rebuilds "users" from the list in memory, in its order, so the most recent account is written
// first. The sign-in status and the registration fields (team, experience, profession) are not
// written and are empty or at their defaults after the next Open.
void TUserProfile::Save()
{
    FData.insert(QStringLiteral("version"), QStringLiteral("1.0"));
    FData.insert(QStringLiteral("Mac"), GetCustomPlatform().GetMacAddress());
    FData.insert(QStringLiteral("lastSaveDate"), QDate::currentDate().toString(QStringLiteral("yyyy-M-d")));
    QJsonArray users;
    for (const auto &user : FUserList) {
        QJsonObject o;
        o.insert(QStringLiteral("email"), EncryptValue(user->Email()));
        o.insert(QStringLiteral("nickName"), EncryptValue(user->FNickName));
        o.insert(QStringLiteral("id"), EncryptValue(user->FID));
        o.insert(QStringLiteral("password"), QString()); // never stored
        o.insert(QStringLiteral("avatarUrl"), EncryptValue(user->FAvatarURL));
        o.insert(QStringLiteral("sid"), EncryptValue(user->FSid));
        o.insert(QStringLiteral("avatarLocalPath"), EncryptValue(user->AvatarLocalPath()));
        o.insert(QStringLiteral("rand"), user->FRandCount);
        // QJsonValue has no unsigned form; qint64 covers the whole quint32 range, whereas int
        // would end at 2147483647.
        o.insert(QStringLiteral("medal"), static_cast<qint64>(user->FMedal));
        // Written with a fixed value; Open reads neither this flag nor "password" back.
        o.insert(QStringLiteral("remeberPassword"), true);
        users.append(o);
    }
    FData.remove(QLatin1String(KeyUsers));
    FData.insert(QLatin1String(KeyUsers), users);
    // Removed first because the key is written again only when there is a last user: otherwise the
    // former e-mail would stay in the file and be picked up by the next Open.
    FData.remove(QLatin1String(KeyLastUser));
    if (FLastUser)
        FData.insert(QLatin1String(KeyLastUser), EncryptValue(FLastUser->Email()));
    TSecurityOptionBase::Save();
}

// Changes the list in memory; the file follows with the next Save. With the list a, b, c and a
// changed copy of c passed in, the old c is erased and the copy put in front: c, a, b. An e-mail
// therefore isn't entered twice by this method.
void TUserProfile::SetLastUser(const TUserInfo *AUser)
{
    if (!AUser) {
        FLastUser = nullptr;
        return;
    }
    if (AUser->Email().isEmpty())
        return;
    for (auto it = FUserList.begin(); it != FUserList.end(); ++it)
        if ((*it)->Email() == AUser->Email()) {
            if (it->get() == AUser) // already the stored entry: move it to the front
            {
                // Here AUser is the object the list owns: erasing its entry directly would free it
                // while it is still needed. Ownership is moved out first, and the same object goes
                // back in at the front.
                auto self = std::move(*it);
                FUserList.erase(it);
                FUserList.insert(FUserList.begin(), std::move(self));
                FLastUser = FUserList.front().get();
                return;
            }
            // The erase invalidates the iterator, so the loop has to end here. FLastUser may point
            // to the freed entry until it is set again below.
            FUserList.erase(it);
            break;
        }
    auto copy = std::make_unique<TUserInfo>(*AUser);
    copy->FPassword.clear();
    FUserList.insert(FUserList.begin(), std::move(copy));
    FLastUser = FUserList.front().get();
}

// ---------------------------------------------------------------- TUserManager

namespace {
// Hands out a reference to the pointer itself, so that UserManager reads the same slot
// SetUserManager writes.
TUserManager *&ManagerSlot()
{
    static TUserManager *manager = nullptr;
    return manager;
}
} // namespace

TUserManager *UserManager()
{
    return ManagerSlot();
}

// The previous manager is handed back and not deleted, so a caller can install its own for a while
// and then restore the former one.
TUserManager *SetUserManager(TUserManager *AManager)
{
    TUserManager *old = ManagerSlot();
    ManagerSlot() = AManager;
    return old;
}

TUserManager::TUserManager(TUserDisplayFactory ADisplay, const QString &AProfileFile, QObject *AParent)
    : QObject(AParent)
    , FObservable(CreateObservable())
{
    if (!ADisplay)
        throw std::logic_error("TUserManager needs the account screens");
    // The factory gets a manager that is not complete yet: the profile is created after this line,
    // so the factory may keep the reference but must not ask it for accounts.
    FUserDisplay = ADisplay(*this);
    FUserProfile = TAppOptionBase::Create<TUserProfile>(AProfileFile);
    FTimer = new QTimer(this);
    // The refused sign-in is ended from the event loop and not inside the request's error
    // procedure: the sign-out is followed by a modal dialog, which would otherwise open while that
    // procedure is still running.
    FTimer->setSingleShot(true);
    FTimer->setInterval(RefusedSignOutDelayMs);
    connect(FTimer, &QTimer::timeout, this, &TUserManager::OnlineLoginTimer);
    // A default that can be replaced from outside. Without the instance service it answers 1,
    // which lets OnlineLogin go ahead.
    ProcessCount = [] {
        IMultiInstanceService *service = InstanceService();
        return service ? service->GetProcessCount() : 1;
    };
}

TUserManager::~TUserManager()
{
    // Brings over what changed in the current account without passing through SetCurrentUser, such
    // as the failure counter raised by OnlineLogin.
    if (FCurrentUser)
        FUserProfile->SetLastUser(FCurrentUser.get());
    FUserProfile->Save();
}

void TUserManager::Start()
{
    // Told once, at the start: the user otherwise finds their accounts gone without a word.
    const QString damage = FUserProfile->OpenError();
    if (!damage.isEmpty())
        TAlert::Ok(damage);
    DoOfflineLogin();
    // Without a stored session nobody is signed in at this point, so neither a request nor a
    // dialog follows; asking the user is left to CheckLogin.
    if (FCurrentUser)
        OnlineLogin();
}

void TUserManager::DoOfflineLogin()
{
    if (FCurrentUser && FCurrentUser->FUserStatus != TUserLoginStatus::None)
        return;
    const TUserInfo *last = FUserProfile->LastUser();
    if (!last || !last->HasStoredSession())
        return;
    // A copy is needed: last points into the profile's list, and SetCurrentUser replaces that very
    // entry through SetLastUser.
    TUserInfo user(*last);
    user.FUserStatus = TUserLoginStatus::OfflineLogin;
    SetCurrentUser(&user);
    NotifyUserChanged(TNotifyKind::MtLogin, TLoginStatus::LsAlreadyLoggedIn);
}

void TUserManager::DropOnlineAttempt()
{
    delete FOnlineAttempt.data(); // its request goes with it and delivers nothing
    FOnlineAttempt = nullptr;
}

void TUserManager::OnlineLogin()
{
    // With a second instance running the account stays offline and its status unchanged, so
    // DoCheckLogin can try again later. An empty ProcessCount skips this check.
    if (!FCurrentUser || (ProcessCount && ProcessCount() > 1))
        return;
    DropOnlineAttempt();
    // Besides its meaning for the screens, this status stops DoCheckLogin from starting a second
    // attempt, since it starts one just for OfflineLogin.
    FCurrentUser->FUserStatus = TUserLoginStatus::OnlineLoging;
    // An otherwise empty object that owns the request, so that the whole attempt can be ended by
    // deleting one thing.
    auto *attempt = new QObject(this);
    FOnlineAttempt = attempt;
    // The token stored with the account renews the sign-in; no password is kept to resend.
    auto *http = new THTTP(attempt, EmptyHeaderParams(), TURLHelper::UserURL.Refresh);
    http->SignatureMode = smSignParameterAndContent;
    http->ShowIndicator = false;
    http->OnSuccess = [this, attempt](const QJsonObject &AJson) {
        // Forgotten before anything else runs: a listener that signs out would otherwise reach
        // DropOnlineAttempt and delete the request whose procedure is still running. For the same
        // reason the object is freed with deleteLater.
        FOnlineAttempt = nullptr;
        attempt->deleteLater();
        if (!FCurrentUser)
            return;
        if (!TUserInfo::ParseWebSource(AJson, *FCurrentUser)) {
            FCurrentUser->FUserStatus = TUserLoginStatus::OfflineLoginError;
            return;
        }
        FCurrentUser->FRandCount = 0;
        FCurrentUser->FUserStatus = TUserLoginStatus::OnlineLogin;
        // Passing the account's own pointer publishes the renewed data without a logout message:
        // the profile, the file and the access token take over the new values.
        SetCurrentUser(FCurrentUser.get());
    };
    http->OnErrorCode = [this, attempt](const QString &, int ACode) {
        FOnlineAttempt = nullptr;
        attempt->deleteLater();
        if (!FCurrentUser)
            return;
        // With this status DoCheckLogin still counts the user as signed in but starts no further
        // attempt. A code such as 401 starts the timer that signs out; 0 or a negative code just
        // raises the counter.
        FCurrentUser->FUserStatus = TUserLoginStatus::OfflineLoginError;
        // A network failure or an unreadable reply keeps the offline sign-in;
        // a refusal by the service ends it.
        if (ACode > 0)
            FTimer->start();
        else
            FCurrentUser->FRandCount++;
    };
    // The request reads the token when it starts: make sure it is this user's.
    SetAccessToken(FCurrentUser->FSid);
    http->Get();
}

void TUserManager::OnlineLoginTimer()
{
    FTimer->stop();
    SetCurrentUser(nullptr);
    // Back to the default settings, so that the dialog opens on the sign-in panel even if
    // registration was asked for last. Closing it without signing in leads to OnQuit.
    ResetLoginModeSetting();
    Login(nullptr, [this] {
        if (OnQuit)
            OnQuit();
    });
}

void TUserManager::SetUserLogin(bool AValue)
{
    if (IMultiInstanceService *service = InstanceService())
        service->SetUserLogin(AValue);
}

// Handles three cases: another account replaces the current one, the current account's own pointer
// publishes changes made in place, and null signs out. The profile is saved and the token set in
// each of them.
void TUserManager::SetCurrentUser(const TUserInfo *AUser)
{
    if (AUser) {
        if (FCurrentUser && AUser != FCurrentUser.get()) {
            // The former account is stored and its logout announced before its fields are
            // overwritten, so listeners still find it in CurrentUser().
            FUserProfile->SetLastUser(FCurrentUser.get());
            DropOnlineAttempt();
            NotifyUserChanged(TNotifyKind::MtLogin, TLoginStatus::LsLogout);
        }
        if (!FCurrentUser)
            FCurrentUser = std::make_unique<TUserInfo>();
        if (AUser != FCurrentUser.get())
            *FCurrentUser = *AUser;
        // The password was needed to sign in; nothing keeps it afterwards.
        FCurrentUser->FPassword.clear();
        FUserProfile->SetLastUser(FCurrentUser.get());
        if (FCurrentUser->AvatarLocalPath().isEmpty() || !QFileInfo::exists(FCurrentUser->AvatarLocalPath()))
            RefreshUserAvatar();
        NotifyUserChanged(TNotifyKind::MtLogin, TLoginStatus::LsAlreadyLoggedIn);
        SetUserLogin(true);
    } else if (FCurrentUser) {
        // The order matters: the account is stored and the running attempt and timer are stopped
        // first, then listeners are told while CurrentUser() still answers, and the object is
        // freed last.
        FUserProfile->SetLastUser(FCurrentUser.get());
        DropOnlineAttempt();
        FTimer->stop();
        NotifyUserChanged(TNotifyKind::MtLogin, TLoginStatus::LsLogout);
        FCurrentUser.reset();
        SetUserLogin(false);
    }
    FUserProfile->Save();
    SetAccessToken(FCurrentUser ? FCurrentUser->FSid : QString());
}

void TUserManager::NotifyUserChanged(TNotifyKind AKind, TLoginStatus AStatus)
{
    if (AKind == TNotifyKind::MtLogin) {
        // An exception from a listener is logged and goes no further, so the sign-in or sign-out
        // that caused the message is completed. If the single event procedure throws, the
        // observers after it are not told.
        try {
            if (OnLoginStateChange)
                OnLoginStateChange(AStatus);
            FObservable->NotifyObservers(new TUserMessage(AStatus), true);
        } catch (const std::exception &) {
            WriteLog(QStringLiteral("UserManager.NotifyUserChanged.MtLogin error"));
        }
    } else {
        try {
            if (OnAvatarChange)
                OnAvatarChange();
            FObservable->NotifyObservers(new TMessage(), true);
        } catch (const std::exception &) {
            WriteLog(QStringLiteral("UserManager.NotifyUserChanged.MtUserInfo error"));
        }
    }
}

// When the welcome view was shown and closed without a sign-in, the first part is false and the
// login dialog is not opened on top of it. With AIsAlert false neither screen appears.
bool TUserManager::CheckLogin(bool AIsAlert)
{
    return CheckWelcome(AIsAlert) && DoCheckLogin(true, AIsAlert);
}

bool TUserManager::CheckWelcome(bool AIsAlert)
{
    if (!FUserProfile->LastUser() && AIsAlert) {
        FUserDisplay->ShowWelcome(TWelcomeType::WtWelcome, nullptr);
        return DoCheckLogin(false, false);
    }
    return FUserProfile->LastUser() != nullptr || FCurrentUser != nullptr;
}

// An account with an e-mail counts as signed in, offline too; the online attempt is started on the
// side and its result is not waited for.
bool TUserManager::DoCheckLogin(bool AAllowPrompt, bool AIsAlert)
{
    if (FCurrentUser && !FCurrentUser->Email().isEmpty()) {
        if (FCurrentUser->FUserStatus == TUserLoginStatus::OfflineLogin)
            OnlineLogin();
        return true;
    }
    if (AAllowPrompt && AIsAlert) {
        ResetLoginModeSetting();
        Login(nullptr, nullptr);
        // Asks again with prompting switched off, so one call opens at most one dialog. The second
        // answer is meaningful because ShowLogin is modal: true if the user signed in, false if
        // they closed it.
        return DoCheckLogin(false, true);
    }
    return false;
}

void TUserManager::Login(std::function<void()> ASuccessProc, std::function<void()> AFailProc)
{
    DoLogin(std::move(ASuccessProc), std::move(AFailProc));
}

// The panel does not depend on which of the two methods is called:
// LoginSetting().ShowRegisterPanel decides, so the caller sets it beforehand.
void TUserManager::RegisterUsers(std::function<void()> ASuccessProc, std::function<void()> AFailProc)
{
    DoLogin(std::move(ASuccessProc), std::move(AFailProc));
}

void TUserManager::DoLogin(std::function<void()> ASuccessProc, std::function<void()> AFailProc)
{
    const bool registerPanel = FLoginSetting.ShowRegisterPanel;
    // A copy, because the settings can be reset while the dialog is open; the back procedure goes
    // by those it was opened with.
    const TLoginSetting setting = FLoginSetting;
    FUserDisplay->ShowLogin(
        registerPanel ? TLoginCallFrom::CfRegistOneMinute : TLoginCallFrom::CfSingleRegist,
        registerPanel ? TLoginDialogType::stRegister : TLoginDialogType::stLogin,
        [this, ASuccessProc, AFailProc, setting](bool ANewUser) {
            // Success is judged by whether somebody is signed in now, not by what the dialog
            // reports.
            if (!DoCheckLogin(false, false)) {
                if (AFailProc)
                    AFailProc();
                return;
            }
            if (ASuccessProc)
                ASuccessProc();
            if (ANewUser && setting.RegisterCompleteAlert)
                FUserDisplay->ShowWelcome(TWelcomeType::WtStartUse, nullptr);
            if (OnNewRegisterUser && FCurrentUser)
                OnNewRegisterUser(*FCurrentUser);
        },
        setting.IsCloseBeforeAlert);
}

void TUserManager::Logout()
{
    // Also guarantees that FCurrentUser is set for the lines below.
    if (!DoCheckLogin(false, false))
        return;
    bool canLogout = true;
    if (OnBeforeLogout)
        OnBeforeLogout(canLogout);
    if (!canLogout)
        return;
    // Told while the account still has its token and id; the message SetCurrentUser sends comes
    // after they are emptied.
    if (OnLoginStateChange)
        OnLoginStateChange(TLoginStatus::LsLogout);
    // Must come before SetCurrentUser, which stores a copy of the account and saves the file: the
    // token would otherwise remain in the profile and sign the user in again at the next start.
    FCurrentUser->ClearKeepEmail();
    SetCurrentUser(nullptr);
    if (auto *presenter = qobject_cast<TMVPPresenter *>(FUserInfoPresenter.data()))
        presenter->CloseView();
    if (OnAfterLogout)
        OnAfterLogout();
}

void TUserManager::LoginRequest(QObject *AOwner, TUserInfo *AUser,
                                std::function<void(const QString &, TLoginHttpCode)> AFailProc,
                                std::function<void(const TUserInfo &)> ASuccessProc)
{
    auto *request = new THttpRequest(TURLHelper::UserURL.Login);
    request->Method = HmPOST;
    request->SignatureMode = smSignParameterAndContent;
    request->AddFormHeader(QStringLiteral("email"), AUser->Email(), FhText);
    request->AddFormHeader(QStringLiteral("password"), AUser->FPassword, FhText);
    request->AddFormHeader(QStringLiteral("mac"), GetCustomPlatform().GetMacAddress(), FhText);
    request->AddFormHeader(QStringLiteral("cpuid"), GetCustomPlatform().GetCPUID(), FhText);
    request->AddFormHeader(QStringLiteral("platform"), GetPlatformName(), FhText);
    // Integer division, so the number sent rises with every second failure: a counter of 0 or 1
    // sends 0, 2 or 3 sends 1, and 5 sends 2.
    request->AddFormHeader(QStringLiteral("rand"), QString::number(AUser->FRandCount / 2), FhText);
    request->AddParameter(QStringLiteral("clientversion"), ClientVersion());
    request->SuccessProc = [this, AUser, AFailProc, ASuccessProc](const QString &AText) {
        // An empty reply signs nobody in: it is reported as a network failure.
        const TApiReply reply = ReadApiReply(AText);
        if (AText.trimmed().isEmpty() || !reply.Readable) {
            AUser->FRandCount++;
            if (AFailProc)
                AFailProc(MessageTable[msgConnectionNetworkError], LhcNetworkError);
            return;
        }
        // A refusal leaves *AUser and its counter as they were; the counter rises for network
        // failures and unreadable replies.
        if (!reply.Success) {
            if (AFailProc)
                AFailProc(UserReplyText(TUserCall::Login, reply.Code, reply.Message), ToLoginHttpCode(reply.Code));
            return;
        }
        // Starts from what was typed, since the reply does not carry all fields, and replaces
        // *AUser after the reply has been accepted.
        TUserInfo parsed(*AUser);
        if (!TUserInfo::ParseWebSource(reply.Object, parsed)) {
            SetCurrentUser(nullptr);
            if (AFailProc)
                AFailProc(MessageTable[msgUserParseNetworkDataError], LhcNetworkError);
            return;
        }
        parsed.FRandCount = 0;
        parsed.FUserStatus = TUserLoginStatus::OnlineLogin;
        *AUser = parsed;
        SetCurrentUser(AUser);
        if (ASuccessProc)
            ASuccessProc(*AUser);
    };
    request->FailProc = [AUser, AFailProc](THttpError) {
        AUser->FRandCount++;
        if (AFailProc)
            AFailProc(MessageTable[msgConnectionNetworkError], LhcNetworkError);
    };
    // Without an owner the request is tied to the manager's own lifetime.
    request->AddFreeNotifySelf(AOwner ? AOwner : this);
    request->Start();
}

void TUserManager::RegisterRequest(QObject *AOwner, TUserInfo *AUser, std::function<void(const QString &)> AFailProc,
                                   std::function<void(const TUserInfo &)> ASuccessProc)
{
    auto *request = new THttpRequest(TURLHelper::UserURL.RegisterNew);
    request->Method = HmPOST;
    request->SignatureMode = smSignParameterAndContent;
    request->AddFormHeader(QStringLiteral("email"), AUser->Email(), FhText);
    request->AddFormHeader(QStringLiteral("password"), AUser->FPassword, FhText);
    request->AddFormHeader(QStringLiteral("team"), AUser->FTeamName, FhText);
    request->AddFormHeader(QStringLiteral("experience"), AUser->FWorkExperience, FhText);
    request->AddFormHeader(QStringLiteral("profession"), AUser->FWorkJobs, FhText);
    request->AddFormHeader(QStringLiteral("mac"), GetCustomPlatform().GetMacAddress(), FhText);
    request->AddFormHeader(QStringLiteral("platform"), GetPlatformName(), FhText);
    request->AddParameter(QStringLiteral("clientversion"), ClientVersion());
    request->SuccessProc = [this, AUser, AFailProc, ASuccessProc](const QString &AText) {
        const TApiReply reply = ReadApiReply(AText);
        if (!reply.Success) {
            // A reply that can't be read has no code to translate, so it gets the general failure
            // text.
            if (AFailProc)
                AFailProc(reply.Readable ? UserReplyText(TUserCall::Register, reply.Code, reply.Message)
                                         : MessageTable[msgUserLoginFailed]);
            return;
        }
        TUserInfo parsed(*AUser);
        if (!TUserInfo::ParseWebSource(reply.Object, parsed)) {
            if (AFailProc)
                AFailProc(MessageTable[msgUserLoginFailed]);
            return;
        }
        // A new account is signed in straight from the registration reply, with no second request.
        // Unlike in LoginRequest, a reply without a user leaves the present account signed in.
        parsed.FUserStatus = TUserLoginStatus::OnlineLogin;
        *AUser = parsed;
        SetCurrentUser(AUser);
        if (ASuccessProc)
            ASuccessProc(*AUser);
    };
    request->FailProc = [AFailProc](THttpError) {
        if (AFailProc)
            AFailProc(MessageTable[msgUserNetworkError]);
    };
    request->AddFreeNotifySelf(AOwner ? AOwner : this);
    request->Start();
}

// Asks the same address as OnlineLogin, but a refusal is just reported: it does not sign the user
// out or change the status.
void TUserManager::RefreshUserInfo(std::function<void()> ASuccessProc, std::function<void(const QString &)> AFailProc)
{
    if (!FCurrentUser) {
        if (AFailProc)
            AFailProc(MessageTable[msgUserRefreshUserInfoError]);
        return;
    }
    // Remembered to recognise the account when the reply comes. If it has changed by then, neither
    // procedure is called, so a caller must not wait for one.
    const QString email = FCurrentUser->Email();
    auto *http = new THTTP(this, EmptyHeaderParams(), TURLHelper::UserURL.Refresh);
    http->SignatureMode = smSignParameterAndContent;
    http->OnSuccess = [this, email, ASuccessProc, AFailProc](const QJsonObject &AJson) {
        // A reply for a user who is no longer signed in is dropped.
        if (!FCurrentUser || FCurrentUser->Email() != email)
            return;
        QString error;
        if (!TUserInfo::ParseWebSource(AJson, *FCurrentUser, &error)) {
            if (AFailProc)
                AFailProc(error);
            return;
        }
        FCurrentUser->FUserStatus = TUserLoginStatus::OnlineLogin;
        SetCurrentUser(FCurrentUser.get());
        if (ASuccessProc)
            ASuccessProc();
    };
    http->OnErrorCode = [AFailProc](const QString &AMessage, int ACode) {
        // Codes from 0 up are turned into the interface's text, for example 401 into the request
        // to sign in again; a negative code passes its message on unchanged.
        if (AFailProc)
            AFailProc(ACode >= 0 ? UserReplyText(TUserCall::Other, ACode, AMessage) : AMessage);
    };
    http->Get();
}

// Changes nothing in the local account: the token and the status stay as they are after a success.
void TUserManager::ResetPassword(const QString &AOldPassword, const QString &ANewPassword,
                                 std::function<void()> ASuccessProc, std::function<void(const QString &)> AFailProc)
{
    THeaderParams params{MakeHeaderParam(QStringLiteral("oldPassword"), AOldPassword),
                         MakeHeaderParam(QStringLiteral("newPassword"), ANewPassword)};
    auto *http = new THTTP(this, params, TURLHelper::UserURL.ResetPassword);
    http->OnSuccess = [ASuccessProc](const QJsonObject &) {
        if (ASuccessProc)
            ASuccessProc();
    };
    http->OnErrorCode = [AFailProc](const QString &AMessage, int ACode) {
        if (AFailProc)
            AFailProc(ACode >= 0 ? UserReplyText(TUserCall::ResetPassword, ACode, AMessage) : AMessage);
    };
    http->Post();
}

void TUserManager::ReloadUserInfo()
{
    RefreshUserInfo(nullptr, nullptr);
}

void TUserManager::ShowUserInfo()
{
    // The presenter is remembered while the view is open, so that Logout can close it.
    FUserDisplay->ShowUserInfo([this](QObject *APresenter) { FUserInfoPresenter = APresenter; },
                               [this] {
                                   FUserInfoPresenter = nullptr;
                                   // Still signed in means an ordinary close. After a logout the
                                   // user is asked to sign in again, and declining ends in OnQuit.
                                   if (FCurrentUser)
                                       return;
                                   if (!CheckLogin(true) && OnQuit)
                                       OnQuit();
                               });
}

void TUserManager::RefreshUserAvatar()
{
    // One download at a time: a call made while another runs is ignored, not queued.
    if (!FCurrentUser || FCurrentUser->FAvatarURL.isEmpty() || FDownloader)
        return;
    const QString email = FCurrentUser->Email();
    // The hash gives a file name free of characters a file system may refuse, and the same one for
    // an account each time, so a new picture takes the place of the old.
    const QString name = GetStringMD5(email);
    QDir().mkpath(GetAppTempDir());
    const QString target = GetAppTempDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    auto *download = new TFileDownload(this);
    FDownloader = download;
    // Run first in both outcomes, so that a listener told of the new picture can already start
    // another download.
    const auto done = [this] { FDownloader = nullptr; }; // the download frees itself
    download->Download(
        FCurrentUser->FAvatarURL, target, nullptr, [done](const QString &) { done(); },
        [this, done, email, name](const QString &AFileName) {
            done();
            // The user may have signed out or switched accounts during the download; the picture
            // must not end up with someone else.
            if (!FCurrentUser || FCurrentUser->Email() != email || !QFileInfo::exists(AFileName))
                return;
            const QString copy = GetUserDir() + QLatin1Char('/') + name + QLatin1Char('.') + QFileInfo(AFileName).suffix();
            try {
                CopyFileForce(AFileName, copy);
                FCurrentUser->SetAvatarLocalPath(copy);
            } catch (const std::exception &) {
                // With an empty path the next SetCurrentUser tries the download again; the picture
                // in memory stays meanwhile.
                FCurrentUser->SetAvatarLocalPath(QString());
            }
            // Updates the list in memory; the new path reaches the file with the next Save, at the
            // latest in the destructor.
            FUserProfile->SetLastUser(FCurrentUser.get());
            NotifyUserChanged(TNotifyKind::MtUserInfo);
        });
}

void TUserManager::OpenForgotPasswordUrl()
{
    OpenURL(QString(TURLHelper::ForgotPasswordUrl).replace(QStringLiteral("%s"), GetPlatformName()));
}

void TUserManager::OpenPersonInfoUrl()
{
    // Browser addresses stay in histories and logs: the token is not put into one.
    QString url = TURLHelper::AccountPageUrl;
    // Removes exactly this text, placeholder included; an address without it is opened as it is.
    url.remove(QStringLiteral("?sid=%s"));
    OpenURL(url);
}

void TUserManager::OpenRegisterProtocolUrl()
{
    OpenURL(TURLHelper::UserPolicyUrl);
}

void TUserManager::OpenPrivacyPolicyUrl()
{
    OpenURL(TURLHelper::PrivacyPolicyUrl);
}

void TUserManager::OpenQQGroupUrl()
{
    OpenURL(TURLHelper::ChatGroupUrl);
}
