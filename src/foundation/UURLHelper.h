#pragma once

#include <QList>
#include <QPair>
#include <QString>

/** The roots of the web service and the sites; settings, never compiled-in hosts. */
struct TServiceSites {
    QString ApiBase;       // ends in "/v3"
    QString WebSiteBase;
    QString DocBase;
    QString PrototypeSite;
    QString PromotionSite;
    QString SupportEmail;
};

/** Every address the program uses, in the set of the current language. */
class TURLHelper
{
public:
    class TURLModule
    {
    public:
        virtual ~TURLModule() = default;
        virtual void Init(const QString &ApiBase) = 0;
    };

    class TUserURL : public TURLModule
    {
    public:
        void Init(const QString &ApiBase) override;
        QString Refresh, Login, RegisterNew, ResetPassword;
    };

    class TTeamURL : public TURLModule
    {
    public:
        void Init(const QString &ApiBase) override;
        QString ProjectRevisions, ProjectList, ProjectSetSharePassword, ProjectOnlineConfig, ProjectDownloadByKey,
            ProjectPublishe, ProjectUnPublishe, ProjectDownloadByID, ProjectDelete, UploadHTMLIcon, ReviewNotify,
            AllProjectList;
    };

    /** The settings: the environment (ZORVANE_API_BASE, ZORVANE_WEB_BASE, ZORVANE_DOC_BASE,
     *  ZORVANE_PROTOTYPE_SITE, ZORVANE_PROMOTION_SITE, ZORVANE_SUPPORT_EMAIL) over the local
     *  service's defaults. */
    static TServiceSites DefaultSites();
    /** Sets the roots of both sets and refills the table with the set in use. */
    static void SetSites(const TServiceSites &Chinese, const TServiceSites &International);
    /** Refills every entry; the language layer calls it when the language changes. */
    static void Refill(bool ChineseSet);
    static bool IsChineseSet() { return FChinese; }
    /** Fills the table now and refills it on every language change. Safe to call twice. */
    static void ListenToLanguageChanges();

    /** Every page the program opens in a browser, as the table holds it for the set in use:
     *  its name ("SaveErrorHelpUrl") and address ("%s" where the program fills a value in);
     *  the pages the set lacks are left out. */
    static QList<QPair<QString, QString>> BrowserPages();
    /** The address to hand the browser: one of our sites' pages tells the site the interface's
     *  language ("lang", unless the address says already), any other goes as it is. */
    static QString ForBrowser(const QString &AUrl);

    /** The API base followed by Path ("/sync/list?Token=%s"). */
    static QString Api(const QString &Path);
    /** True when URL goes to the web service (it holds the API base). */
    static bool IsServiceURL(const QString &URL);
    /** The users' chat group the program invites to: the number ZORVANE_CHAT_GROUP gives, or
     *  empty (no group: every invitation to it is left out) when that is unset or no number. */
    static QString ChatGroupNumber();

    static inline TUserURL UserURL;
    static inline TTeamURL TeamURL;
    static inline QString ApiBase, ErrorReportUrl, ProxyTestUrl, UpdateCheckUrl;

    static inline QString WebSiteUrl, BlogUrl, SupportUrl, SupportRedirectUrl, ChatGroupUrl, ViewerAppDownloadUrl,
        DownloadPageUrl, UserPolicyUrl, PrivacyPolicyUrl, ForgotPasswordUrl, AccountPageUrl, PreviewFullScreenHelpUrl,
        SpriteHelpUrl, PreviewErrorHelpUrl, ProjectHistoryHelpUrl, LinkHelpUrl, ExportAppMacHelpUrl, SaveErrorHelpUrl,
        CloudProjectHelpUrl, DownloadAppHelpUrl, InteractionStateHelpUrl, CheckAlertHelpUrl, SystemHelpUrl;
    static inline QString DocSiteUrl, FormatPainterHelpUrl, DragMobilePageHelpUrl, StartPageHelpUrl1,
        StartPageHelpUrl2, StartPageHelpUrl3, DemoHelpUrl, MoreDemoUrl, VideoTutorialUrl, NewFeatureUrl,
        VersionUpgradeHelpUrl, TeamHelpUrl, TeamInfoUrl, HelpSearchUrl, CloudNamesHelpUrl;
    static inline QString PromotionTeamUrl, PromotionNewYearUrl, PromotionPartnerUrl, PrototypeDemoUrl;
    static inline QString PrototypeSiteUrl, PromotionSiteUrl, SupportEmail;

private:
    static inline bool FChinese = true;
    static inline bool FSitesSet = false;
    static inline TServiceSites FChineseSites, FInternationalSites;
};
