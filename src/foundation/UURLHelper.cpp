#include "UURLHelper.h"

#include "UZorvLanguage.h"

#include <platform/ZvMessaging.h>

#include <QRegularExpression>

namespace {

QString EnvOr(const char *Name, const QString &Default)
{
    const QString value = qEnvironmentVariable(Name);
    return value.isEmpty() ? Default : value;
}

/** Strips a trailing "/" so paths join with exactly one. */
QString Root(QString Text)
{
    while (Text.endsWith(QLatin1Char('/')))
        Text.chop(1);
    return Text;
}

} // namespace

void TURLHelper::TUserURL::Init(const QString &Base)
{
    Refresh = Base + QStringLiteral("/user/userinfo");
    Login = Base + QStringLiteral("/user/login");
    RegisterNew = Base + QStringLiteral("/user/register");
    ResetPassword = Base + QStringLiteral("/user/resetpassword");
}

void TURLHelper::TTeamURL::Init(const QString &Base)
{
    ProjectRevisions = Base + QStringLiteral("/coprojectsync/revisions");
    ProjectList = Base + QStringLiteral("/coproject/list");
    ProjectSetSharePassword = Base + QStringLiteral("/coprojectsync/setpassword");
    ProjectOnlineConfig = Base + QStringLiteral("/coprojectsync/config");
    ProjectDownloadByKey = Base + QStringLiteral("/coprojectsync/fetch");
    ProjectPublishe = Base + QStringLiteral("/coprojectsync/publish");
    ProjectUnPublishe = Base + QStringLiteral("/coprojectsync/unpublish");
    ProjectDownloadByID = Base + QStringLiteral("/coprojectsync/download");
    ProjectDelete = Base + QStringLiteral("/coprojectsync/remove");
    UploadHTMLIcon = Base + QStringLiteral("/upload/image");
    ReviewNotify = Base + QStringLiteral("/project/reviewnotify");
    AllProjectList = Base + QStringLiteral("/project/all");
}

TServiceSites TURLHelper::DefaultSites()
{
    // The local service until real hosts are configured; nothing here is secret.
    const QString local = QStringLiteral("http://127.0.0.1:18531");
    TServiceSites sites;
    sites.ApiBase = Root(EnvOr("ZORVANE_API_BASE", local + QStringLiteral("/v3")));
    sites.WebSiteBase = Root(EnvOr("ZORVANE_WEB_BASE", local + QStringLiteral("/site")));
    sites.DocBase = Root(EnvOr("ZORVANE_DOC_BASE", local + QStringLiteral("/docs")));
    sites.PrototypeSite = Root(EnvOr("ZORVANE_PROTOTYPE_SITE", local + QStringLiteral("/prototype")));
    sites.PromotionSite = Root(EnvOr("ZORVANE_PROMOTION_SITE", local + QStringLiteral("/promotion")));
    sites.SupportEmail = EnvOr("ZORVANE_SUPPORT_EMAIL", QStringLiteral("support@localhost"));
    return sites;
}

void TURLHelper::SetSites(const TServiceSites &Chinese, const TServiceSites &International)
{
    FChineseSites = Chinese;
    FInternationalSites = International;
    FChineseSites.ApiBase = Root(FChineseSites.ApiBase);
    FInternationalSites.ApiBase = Root(FInternationalSites.ApiBase);
    FSitesSet = true;
    Refill(FChinese);
}

QString TURLHelper::Api(const QString &Path)
{
    return ApiBase + Path;
}

bool TURLHelper::IsServiceURL(const QString &URL)
{
    return !ApiBase.isEmpty() && URL.contains(ApiBase);
}

QString TURLHelper::ChatGroupNumber()
{
    const QString number = qEnvironmentVariable("ZORVANE_CHAT_GROUP").trimmed();
    static const QRegularExpression digits(QStringLiteral("^[0-9]{5,12}$"));
    return digits.match(number).hasMatch() ? number : QString();
}

void TURLHelper::Refill(bool ChineseSet)
{
    if (!FSitesSet) {
        FChineseSites = FInternationalSites = DefaultSites();
        FSitesSet = true;
    }
    FChinese = ChineseSet;
    const TServiceSites &s = ChineseSet ? FChineseSites : FInternationalSites;
    auto pick = [ChineseSet](const char *Chinese, const char *International) {
        return QString::fromUtf8(ChineseSet ? Chinese : International);
    };
    const QString web = s.WebSiteBase;
    const QString doc = s.DocBase;

    ApiBase = s.ApiBase;
    UserURL.Init(ApiBase);
    TeamURL.Init(ApiBase);
    ErrorReportUrl = ApiBase + QStringLiteral("/feedback/error");
    ProxyTestUrl = ApiBase + QStringLiteral("/test/proxy");
    UpdateCheckUrl = ApiBase + QStringLiteral("/software/checkNewerVersionForZizazeV2");

    WebSiteUrl = web;
    BlogUrl = web + QStringLiteral("/blog");
    SupportUrl = web + QStringLiteral("/support");
    SupportRedirectUrl = web + QStringLiteral("/redirect/s?sid=%s");
    ChatGroupUrl = web + QStringLiteral("/redirect/joinqqgroup");
    ViewerAppDownloadUrl = web + QStringLiteral("/product/needDownloadApp");
    DownloadPageUrl = web + QStringLiteral("/download");
    UserPolicyUrl = web + QStringLiteral("/user/policy");
    PrivacyPolicyUrl = web + QStringLiteral("/user/privacy");
    ForgotPasswordUrl = web + QStringLiteral("/user/forgetPassword?platform=%s");
    AccountPageUrl = web + QStringLiteral("/redirect/account?sid=%s");
    PreviewFullScreenHelpUrl = web + QStringLiteral("/redirect/static?to=preview_full_screen");
    SpriteHelpUrl = web + pick("/skill/single/sdsqOp", "/support/question/31");
    PreviewErrorHelpUrl = web + pick("/skill/single/sET6Q6", "/support/question/30");
    ProjectHistoryHelpUrl = web + pick("/skill/single/s4sYdS", "/skill/single/s4HsKq");
    LinkHelpUrl = web + pick("/skill/single/sA1tQn",
                             "/skill/single/sSAxqC-interaction-4-use-link-point-to-create-interactive-prototypes");
    ExportAppMacHelpUrl =
        web + pick("/support/question/44", "/skill/single/sZPuwl-failed-to-open-demo-package-on-mac-os-x");
    SaveErrorHelpUrl = web + pick("/support/question/25", "/support/question/28");
    CloudProjectHelpUrl = web + pick("/support/question/48", "/support/question/33");
    DownloadAppHelpUrl = web + pick("/support/question/49", "/support/question/34");
    InteractionStateHelpUrl =
        web + pick("/skill/single/sSKb3K",
                   "/skill/single/sy4P0P-interaction-8-build-prototypes-with-simple-interaction-by-using-the-interaction-state");
    CheckAlertHelpUrl = web + QStringLiteral("/skill/single/s1uLkS");

    DocSiteUrl = doc;
    FormatPainterHelpUrl = doc + pick("/?p=2400", "/?p=1394");
    DragMobilePageHelpUrl = doc + pick("/?p=393", "/?p=154");
    StartPageHelpUrl1 = doc + pick("/?p=387", "/?p=122");
    StartPageHelpUrl2 = doc + pick("/?p=379", "/?p=111");
    StartPageHelpUrl3 = doc + pick("/?p=2450", "/?p=1406");
    DemoHelpUrl = ChineseSet ? doc + QStringLiteral("/?p=619") : QString();
    MoreDemoUrl = ChineseSet ? doc + QStringLiteral("/?cat=60") : QString();
    VideoTutorialUrl = doc + pick("/?p=152", "/?p=433");
    NewFeatureUrl = doc + pick("/?cat=98", "/?cat=56");
    VersionUpgradeHelpUrl = doc + pick("/?p=1815", "/?p=1173");
    TeamHelpUrl = doc + pick("/?p=2450", "/?p=1406");
    TeamInfoUrl = doc + pick("/?cat=97", "/?cat=55");

    PrototypeSiteUrl = s.PrototypeSite;
    PromotionSiteUrl = s.PromotionSite;
    SupportEmail = s.SupportEmail;
}

void TURLHelper::ListenToLanguageChanges()
{
    static int subscription = 0;
    if (subscription != 0)
        return;
    Refill(FChinese);
    // Requests already made keep their addresses; new ones take the new set.
    subscription = TMessageManager::DefaultManager().Subscribe<TLanguageChangedMessage>(
        [](const void *, TLanguageChangedMessage &) { Refill(LanguageManager().CurrentLocale() == mslChinese); });
}
