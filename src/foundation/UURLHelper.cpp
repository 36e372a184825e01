/*
 * Fills a static table of addresses by joining configured roots with fixed API paths and with the
 * page paths from WebPages(). Refill does the work: it picks one of two stored sets of roots,
 * writes the API addresses, then stores each page's address through the pointer PageField finds
 * for its name. SetSites and a language change both end in Refill, and a first Refill without
 * SetSites takes both sets from DefaultSites. Until then the addresses are empty. The strings are
 * shared static state without a lock, so readers must not overlap a refill.
 */
#include "UURLHelper.h"

#include "UWebPages.h"
#include "UZorvLanguage.h"

#include <platform/ZvMessaging.h>

#include <QHash>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

// A variable set to an empty text counts as unset, so a root cannot be blanked through the
// environment.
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

// Base must come without a trailing "/", since each path brings its own. Every field is
// overwritten, so Init can run again on each refill.
void TURLHelper::TUserURL::Init(const QString &Base)
{
    Refresh = Base + QStringLiteral("/user/userinfo");
    Login = Base + QStringLiteral("/user/login");
    RegisterNew = Base + QStringLiteral("/user/register");
    ResetPassword = Base + QStringLiteral("/user/resetpassword");
}

// The paths lie under different prefixes (/coprojectsync, /coproject, /upload, /project), so each
// is written out in full below Base.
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
    sites.WebSiteBase = Root(EnvOr("ZORVANE_WEB_BASE", local + LocalWebRootPath(TWebRoot::Site)));
    sites.DocBase = Root(EnvOr("ZORVANE_DOC_BASE", local + LocalWebRootPath(TWebRoot::Docs)));
    sites.PrototypeSite = Root(EnvOr("ZORVANE_PROTOTYPE_SITE", local + LocalWebRootPath(TWebRoot::Prototype)));
    sites.PromotionSite = Root(EnvOr("ZORVANE_PROMOTION_SITE", local + LocalWebRootPath(TWebRoot::Promotion)));
    // Not passed through Root, as nothing is joined to it.
    sites.SupportEmail = EnvOr("ZORVANE_SUPPORT_EMAIL", QStringLiteral("support@localhost"));
    return sites;
}

void TURLHelper::SetSites(const TServiceSites &Chinese, const TServiceSites &International)
{
    FChineseSites = Chinese;
    FInternationalSites = International;
    // Only the API bases are trimmed here, because ApiBase is copied into the table as it stands;
    // the site roots pass through Root wherever they are used.
    FChineseSites.ApiBase = Root(FChineseSites.ApiBase);
    FInternationalSites.ApiBase = Root(FInternationalSites.ApiBase);
    // Must be set before Refill, which would otherwise replace both sets with the defaults.
    FSitesSet = true;
    Refill(FChinese);
}

// Path has to start with "/", as ApiBase does not end in one. Any "%s" in it stays for the caller
// to fill.
QString TURLHelper::Api(const QString &Path)
{
    return ApiBase + Path;
}

bool TURLHelper::IsServiceURL(const QString &URL)
{
    // QString::contains is true for an empty text, so without the first test every address would
    // count as the service's before the table is filled.
    return !ApiBase.isEmpty() && URL.contains(ApiBase);
}

QString TURLHelper::ChatGroupNumber()
{
    // Trimmed first, so blanks around the number do no harm. 5 to 12 ASCII digits pass: "1234"
    // gives an empty result, "12345" is returned.
    const QString number = qEnvironmentVariable("ZORVANE_CHAT_GROUP").trimmed();
    static const QRegularExpression digits(QStringLiteral("^[0-9]{5,12}$"));
    return digits.match(number).hasMatch() ? number : QString();
}

namespace {

/** The address fields the page table fills, by the table's names. */
QString *PageField(const char *AName)
{
    // Built at the first call. The pointers lead to static members and so stay valid, and
    // QByteArray keys compare by content, not by pointer. A page added to MakeWebPages needs its
    // entry here too, or Refill asserts.
    static const QHash<QByteArray, QString *> fields{
        {"WebSiteUrl", &TURLHelper::WebSiteUrl},
        {"BlogUrl", &TURLHelper::BlogUrl},
        {"SupportUrl", &TURLHelper::SupportUrl},
        {"SupportRedirectUrl", &TURLHelper::SupportRedirectUrl},
        {"ChatGroupUrl", &TURLHelper::ChatGroupUrl},
        {"ViewerAppDownloadUrl", &TURLHelper::ViewerAppDownloadUrl},
        {"DownloadPageUrl", &TURLHelper::DownloadPageUrl},
        {"UserPolicyUrl", &TURLHelper::UserPolicyUrl},
        {"PrivacyPolicyUrl", &TURLHelper::PrivacyPolicyUrl},
        {"ForgotPasswordUrl", &TURLHelper::ForgotPasswordUrl},
        {"AccountPageUrl", &TURLHelper::AccountPageUrl},
        {"PreviewFullScreenHelpUrl", &TURLHelper::PreviewFullScreenHelpUrl},
        {"SpriteHelpUrl", &TURLHelper::SpriteHelpUrl},
        {"PreviewErrorHelpUrl", &TURLHelper::PreviewErrorHelpUrl},
        {"ProjectHistoryHelpUrl", &TURLHelper::ProjectHistoryHelpUrl},
        {"LinkHelpUrl", &TURLHelper::LinkHelpUrl},
        {"ExportAppMacHelpUrl", &TURLHelper::ExportAppMacHelpUrl},
        {"SaveErrorHelpUrl", &TURLHelper::SaveErrorHelpUrl},
        {"CloudProjectHelpUrl", &TURLHelper::CloudProjectHelpUrl},
        {"DownloadAppHelpUrl", &TURLHelper::DownloadAppHelpUrl},
        {"InteractionStateHelpUrl", &TURLHelper::InteractionStateHelpUrl},
        {"CheckAlertHelpUrl", &TURLHelper::CheckAlertHelpUrl},
        {"SystemHelpUrl", &TURLHelper::SystemHelpUrl},
        {"DocSiteUrl", &TURLHelper::DocSiteUrl},
        {"HelpSearchUrl", &TURLHelper::HelpSearchUrl},
        {"FormatPainterHelpUrl", &TURLHelper::FormatPainterHelpUrl},
        {"DragMobilePageHelpUrl", &TURLHelper::DragMobilePageHelpUrl},
        {"StartPageHelpUrl1", &TURLHelper::StartPageHelpUrl1},
        {"StartPageHelpUrl2", &TURLHelper::StartPageHelpUrl2},
        {"StartPageHelpUrl3", &TURLHelper::StartPageHelpUrl3},
        {"DemoHelpUrl", &TURLHelper::DemoHelpUrl},
        {"MoreDemoUrl", &TURLHelper::MoreDemoUrl},
        {"VideoTutorialUrl", &TURLHelper::VideoTutorialUrl},
        {"NewFeatureUrl", &TURLHelper::NewFeatureUrl},
        {"VersionUpgradeHelpUrl", &TURLHelper::VersionUpgradeHelpUrl},
        {"TeamHelpUrl", &TURLHelper::TeamHelpUrl},
        {"TeamInfoUrl", &TURLHelper::TeamInfoUrl},
        {"CloudNamesHelpUrl", &TURLHelper::CloudNamesHelpUrl},
        {"PromotionTeamUrl", &TURLHelper::PromotionTeamUrl},
        {"PromotionNewYearUrl", &TURLHelper::PromotionNewYearUrl},
        {"PromotionPartnerUrl", &TURLHelper::PromotionPartnerUrl},
        {"PrototypeSiteUrl", &TURLHelper::PrototypeSiteUrl},
        {"PrototypeDemoUrl", &TURLHelper::PrototypeDemoUrl},
    };
    // An unknown name gives a null pointer, the default value of the hash.
    return fields.value(QByteArray(AName));
}

// Returns the root as configured, perhaps with a trailing "/", so callers pass it through Root
// before joining.
QString RootOf(const TServiceSites &ASites, TWebRoot ARoot)
{
    switch (ARoot) {
    case TWebRoot::Site: return ASites.WebSiteBase;
    case TWebRoot::Docs: return ASites.DocBase;
    case TWebRoot::Promotion: return ASites.PromotionSite;
    case TWebRoot::Prototype: return ASites.PrototypeSite;
    }
    return QString();
}

} // namespace

void TURLHelper::Refill(bool ChineseSet)
{
    // Both sets get the same roots here, so by default the two languages differ only in the pages'
    // paths.
    if (!FSitesSet) {
        FChineseSites = FInternationalSites = DefaultSites();
        FSitesSet = true;
    }
    // Remembered because SetSites refills with the same choice and ForBrowser checks against the
    // same set's roots.
    FChinese = ChineseSet;
    const TServiceSites &s = ChineseSet ? FChineseSites : FInternationalSites;

    // Comes first, as the API addresses below are built from it.
    ApiBase = s.ApiBase;
    UserURL.Init(ApiBase);
    TeamURL.Init(ApiBase);
    ErrorReportUrl = ApiBase + QStringLiteral("/feedback/error");
    ProxyTestUrl = ApiBase + QStringLiteral("/test/proxy");
    UpdateCheckUrl = ApiBase + QStringLiteral("/software/checkNewerVersionForZizazeV2");

    for (const TWebPage &page : WebPages()) {
        QString *field = PageField(page.Name);
        Q_ASSERT(field);
        // Q_ASSERT is empty in release builds; there this test skips a name without a field
        // instead of writing through null.
        if (!field)
            continue;
        // A null path clears the field, so DemoHelpUrl does not keep its Chinese address after a
        // switch to the international set. An empty path is different: it yields the root itself.
        // With the default roots SaveErrorHelpUrl ends in "/site/support/question/25" or
        // "/site/support/question/28".
        const char *path = ChineseSet ? page.ChinesePath : page.InternationalPath;
        *field = path ? Root(RootOf(s, page.Root)) + QString::fromUtf8(path) : QString();
    }
    // Has no entry in the page table, so the loop above does not fill it.
    PromotionSiteUrl = Root(s.PromotionSite);
    SupportEmail = s.SupportEmail;
}

QList<QPair<QString, QString>> TURLHelper::BrowserPages()
{
    QList<QPair<QString, QString>> pages;
    // Goes through the table and not the hash behind PageField, whose order is arbitrary, so the
    // result keeps the table's order.
    for (const TWebPage &page : WebPages())
        if (const QString *field = PageField(page.Name); field && !field->isEmpty())
            pages.append({QString::fromLatin1(page.Name), *field});
    return pages;
}

QString TURLHelper::ForBrowser(const QString &AUrl)
{
    const TServiceSites &s = FChinese ? FChineseSites : FInternationalSites;
    QUrl url(AUrl.trimmed());
    const QString key = LanguageManager().CurrentLanguageID().LangKey;
    // In these cases the caller's text goes back untouched, not even trimmed: an address that
    // cannot be parsed, no language key to pass on, or a "lang" already present.
    if (!url.isValid() || key.isEmpty() || QUrlQuery(url).hasQueryItem(QStringLiteral("lang")))
        return AUrl;
    const QString text = url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
    bool ours = false;
    for (const TWebRoot root : {TWebRoot::Site, TWebRoot::Docs, TWebRoot::Promotion, TWebRoot::Prototype}) {
        const QString base = Root(RootOf(s, root));
        // The "/" after the base keeps a root ending in "/site" from claiming "/sitemap". An empty
        // root is skipped, as it would match any text that starts with "/".
        if (!base.isEmpty() && (text == base || text.startsWith(base + QLatin1Char('/'))))
            ours = true;
    }
    if (!ours)
        return AUrl;
    // Starts from the existing query, so its values stay and "lang" goes last, as in
    // "?p=387&lang=Chinese".
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("lang"), key);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

void TURLHelper::ListenToLanguageChanges()
{
    // Zero means not subscribed yet; a later call returns before it refills or subscribes a second
    // time.
    static int subscription = 0;
    if (subscription != 0)
        return;
    // Fills the table at once, since the handler below runs only when a language message arrives.
    // The handler takes the Chinese set for mslChinese and the international one for every other
    // locale.
    Refill(FChinese);
    // Requests already made keep their addresses; new ones take the new set.
    subscription = TMessageManager::DefaultManager().Subscribe<TLanguageChangedMessage>(
        [](const void *, TLanguageChangedMessage &) { Refill(LanguageManager().CurrentLocale() == mslChinese); });
}
