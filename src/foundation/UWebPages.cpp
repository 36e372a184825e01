/*
 * Holds the table of web pages and answers an address below a site's root with a small HTML page.
 * WebPageHtml looks the address up with FindWebPage, which rates the entries of that root through
 * MatchScore, then takes the texts from BuiltInLanguageText and lets SimpleWebPageHtml escape and
 * wrap them. An address that fits no entry still gets a page, one that names it. WebPageLanguage
 * turns a request's wishes into the language key the text and tag functions take. The page table
 * and the language tables are built at first use and kept, the latter behind a mutex.
 */
#include "UWebPages.h"

#include "HalvikFileReader.h"
#include "UHttpUtilsEx.h"
#include "UMessageTable.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QUrl>

namespace {

using enum TWebRoot;

// The two paths are the Chinese one, then the international one. Order matters: FindWebPage keeps
// the first of equally good entries, so "/?p=2450" leads to StartPageHelpUrl3 and not to
// TeamHelpUrl, which has the same paths. Each name also needs its field in PageField of the
// address helper. Use nullptr for a page a set lacks; "" means the root itself.
std::vector<TWebPage> MakeWebPages()
{
    // Where the two sets name the same page alike, both columns hold it.
    return {
        {"WebSiteUrl", Site, "", "", msgHomePage, {}},
        {"BlogUrl", Site, "/blog", "/blog", msgBlog, {}},
        {"SupportUrl", Site, "/support", "/support", msgSupport, {msgGetSupport}},
        {"SupportRedirectUrl", Site, "/redirect/s?sid=%s", "/redirect/s?sid=%s", msgAskQuestionsinCommunity, {}},
        {"ChatGroupUrl", Site, "/redirect/joinqqgroup", "/redirect/joinqqgroup", msgGetSupport, {}},
        {"ViewerAppDownloadUrl", Site, "/product/needDownloadApp", "/product/needDownloadApp", msgViewerAppPageTitle,
         {msgViewerAppPageWhat, msgViewerAppPageHow, msgMobilePreviewNoDownloadAppTips}},
        {"DownloadPageUrl", Site, "/download", "/download", msgDownload, {}},
        {"UserPolicyUrl", Site, "/user/policy", "/user/policy", msgUserRegisterAgremmentSencod, {}},
        {"PrivacyPolicyUrl", Site, "/user/privacy", "/user/privacy", msgUserRegisterAgremmentFourth, {}},
        {"ForgotPasswordUrl", Site, "/user/forgetPassword?platform=%s", "/user/forgetPassword?platform=%s",
         msgUserForgetPassword, {}},
        {"AccountPageUrl", Site, "/redirect/account?sid=%s", "/redirect/account?sid=%s", msgUserInfo, {}},
        {"PreviewFullScreenHelpUrl", Site, "/redirect/static?to=preview_full_screen",
         "/redirect/static?to=preview_full_screen", msgFullscreen, {}},
        {"SpriteHelpUrl", Site, "/skill/single/sdsqOp", "/support/question/31", msgExportHtml, {}},
        {"PreviewErrorHelpUrl", Site, "/skill/single/sET6Q6", "/support/question/30", msgWebServerPreviewError,
         {msgWebServerScanQRCode}},
        {"ProjectHistoryHelpUrl", Site, "/skill/single/s4sYdS", "/skill/single/s4HsKq", msgBackupCaption, {}},
        {"LinkHelpUrl", Site, "/skill/single/sA1tQn",
         "/skill/single/sSAxqC-interaction-4-use-link-point-to-create-interactive-prototypes", msgLinkSet, {}},
        {"ExportAppMacHelpUrl", Site, "/support/question/44", "/skill/single/sZPuwl-failed-to-open-demo-package-on-mac-os-x",
         msgExportAppDemoCannotRunOnMac, {}},
        {"SaveErrorHelpUrl", Site, "/support/question/25", "/support/question/28", msgSaveFileFail, {msgProjectSaveError}},
        {"CloudProjectHelpUrl", Site, "/support/question/48", "/support/question/33", msgCloudProject,
         {msgUserUpgradePublishTip}},
        {"DownloadAppHelpUrl", Site, "/support/question/49", "/support/question/34", msgMobilePreview,
         {msgMobilePreviewNoDownloadAppTips}},
        {"InteractionStateHelpUrl", Site, "/skill/single/sSKb3K",
         "/skill/single/sy4P0P-interaction-8-build-prototypes-with-simple-interaction-by-using-the-interaction-state",
         msgStateWhatIsState, {}},
        {"CheckAlertHelpUrl", Site, "/skill/single/s1uLkS", "/skill/single/s1uLkS", msgBackupWhatIsCleanBackup, {}},
        {"SystemHelpUrl", Site, "/support/system", "/support/system", msgGetSupport, {msgOSVersionInvalid}},

        {"DocSiteUrl", Docs, "", "", msgTutorials, {}},
        {"HelpSearchUrl", Docs, "/?s=%s", "/?s=%s", msgSearch, {msgSearchNothingFound}},
        {"FormatPainterHelpUrl", Docs, "/?p=2400", "/?p=1394", msgFormatPainter, {msgAboutFormatPainter}},
        {"DragMobilePageHelpUrl", Docs, "/?p=393", "/?p=154", msgStartupHelpScrollPage, {}},
        {"StartPageHelpUrl1", Docs, "/?p=387", "/?p=122", msgStartupHelpPopup, {}},
        {"StartPageHelpUrl2", Docs, "/?p=379", "/?p=111", msgStartupHelpContentPanel, {}},
        // The third help of the start page is the team collaboration page (TeamHelpUrl).
        {"StartPageHelpUrl3", Docs, "/?p=2450", "/?p=1406", msgStartupHelpTeam, {msgEnterpriseProjectHelperKnowMore}},
        {"DemoHelpUrl", Docs, "/?p=619", nullptr, msgStartupAboutDemo, {}},
        {"MoreDemoUrl", Docs, "/?cat=60", nullptr, msgStartupMoreDemo, {}},
        {"VideoTutorialUrl", Docs, "/?p=152", "/?p=433", msgStartupLiteVideoTutorial, {}},
        {"NewFeatureUrl", Docs, "/?cat=98", "/?cat=56", msgStartupNewFeature, {}},
        {"VersionUpgradeHelpUrl", Docs, "/?p=1815", "/?p=1173", msgCheckUpdate, {}},
        {"TeamHelpUrl", Docs, "/?p=2450", "/?p=1406", msgStartupHelpTeam, {msgEnterpriseProjectHelperKnowMore}},
        {"TeamInfoUrl", Docs, "/?cat=97", "/?cat=55", msgStartupTeamGetHelp, {}},
        {"CloudNamesHelpUrl", Docs, "/?p=1816", "/?p=1174", msgCloudNamesHelpTitle, {msgCloudBefore23ProjectInfo}},

        {"PromotionTeamUrl", Promotion, "/team", "/team", msgStartupTeamGetHelp, {}},
        {"PromotionNewYearUrl", Promotion, "/2017newyear", "/2017newyear", msgHomePage, {}},
        {"PromotionPartnerUrl", Promotion, "/partner", "/partner", msgHomePage, {}},
        {"PrototypeSiteUrl", Prototype, "", "", msgCloudRelease, {msgUserUpgradePublishTip}},
        {"PrototypeDemoUrl", Prototype, "/demo/index.html", "/demo/index.html", msgStartupAboutDemo, {}},
    };
}

/** The path of an address below its root, "" and "/" alike. */
QString NormalPath(const QString &APath)
{
    // Lets an address of the bare root and one with a query behind "/" meet the same entries. Only
    // the lone "/" is changed; "/blog/" stays different from "/blog".
    return APath == QLatin1String("/") ? QString() : APath;
}

/** A table path split into its path and its query. */
struct TSplitPath {
    // Already normalised, so "/?p=2400" leaves an empty Path and the Query p=2400.
    QString Path;
    QUrlQuery Query;
};

TSplitPath Split(const char *APath)
{
    const QString text = QString::fromUtf8(APath);
    const qsizetype q = text.indexOf(QLatin1Char('?'));
    // Without a "?" the query is empty, and the entry then asks for nothing but its path.
    return {NormalPath(q < 0 ? text : text.left(q)), QUrlQuery(q < 0 ? QString() : text.mid(q + 1))};
}

/** How well an address below the root fits a table path: -1 when its path differs or it lacks
 *  one of the path's fixed query values; else two for each of those and one for each value the
 *  program fills in ("%s") that it holds. */
int MatchScore(const char *ATablePath, const QString &APath, const QUrlQuery &AQuery)
{
    // A set that lacks the page can never match.
    if (!ATablePath)
        return -1;
    const TSplitPath want = Split(ATablePath);
    if (want.Path != NormalPath(APath))
        return -1;
    int score = 0;
    // Goes through the table's values only, so extra ones in the address, such as the "lang" that
    // ForBrowser adds, do not hinder a match.
    for (const auto &[name, value] : want.Query.queryItems(QUrl::FullyDecoded)) {
        // A missing placeholder value does not rule the entry out; it just earns no point.
        if (value == QLatin1String("%s")) {
            score += AQuery.hasQueryItem(name) ? 1 : 0;
            continue;
        }
        // A name the address lacks yields an empty value, which differs from the fixed one and so
        // fails as well.
        if (AQuery.queryItemValue(name, QUrl::FullyDecoded) != value)
            return -1;
        // Two points let a fixed value outweigh a placeholder: for "/?p=393&s=x"
        // DragMobilePageHelpUrl gets 2, HelpSearchUrl 1 and DocSiteUrl 0.
        score += 2;
    }
    return score;
}

} // namespace

QByteArray SimpleWebPageHtml(const QString &ATitle, const QStringList &AParagraphs, const QString &ALanguageTag)
{
    // Escaped once for both places it appears in, the title element and the heading.
    const QString title = ATitle.toHtmlEscaped();
    // The tag stands inside a quoted attribute; toHtmlEscaped also replaces double quotes, so it
    // cannot end the attribute early.
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"") + ALanguageTag.toHtmlEscaped() +
                   QStringLiteral("\">\n<head>\n<meta charset=\"utf-8\">\n"
                                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                                  "<title>") +
                   title +
                   QStringLiteral("</title>\n<style>body{font:16px/1.5 sans-serif;margin:24px;max-width:36em;color:#222}"
                                  "h1{font-size:20px}</style>\n</head>\n<body>\n<h1>") +
                   title + QStringLiteral("</h1>\n");
    for (const QString &p : AParagraphs) {
        // Drops the texts BuiltInLanguageText returns empty because the language table marks them
        // as ignored.
        if (p.trimmed().isEmpty())
            continue;
        QString text = p.toHtmlEscaped();
        // Has to follow the escaping, which would otherwise turn the inserted <br> into visible
        // text. Only "\r\n" is replaced, the form BuiltInLanguageText produces.
        text.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
        html += QStringLiteral("<p>") + text + QStringLiteral("</p>\n");
    }
    html += QStringLiteral("</body>\n</html>\n");
    // The encoding must agree with the charset the head declares.
    return html.toUtf8();
}

const std::vector<TWebPage> &WebPages()
{
    // C++ initialises a local static once even when threads race for it. The vector is not changed
    // afterwards, so the pointers FindWebPage returns stay valid.
    static const std::vector<TWebPage> pages = MakeWebPages();
    return pages;
}

// DefaultSites appends these to the local service's address, so a change here moves the program's
// default addresses as well.
QString LocalWebRootPath(TWebRoot ARoot)
{
    switch (ARoot) {
    case Site: return QStringLiteral("/site");
    case Docs: return QStringLiteral("/docs");
    case Promotion: return QStringLiteral("/promotion");
    case Prototype: return QStringLiteral("/prototype");
    }
    return QString();
}

const TWebPage *FindWebPage(TWebRoot ARoot, const QString &APath, const QUrlQuery &AQuery)
{
    const TWebPage *best = nullptr;
    // Equal to MatchScore's "no match", so an entry that does not fit can never become the best
    // and the result stays null.
    int bestScore = -1;
    for (const TWebPage &page : WebPages()) {
        if (page.Root != ARoot)
            continue;
        // Both columns are tried whatever the reader's language: "/?p=1394" finds
        // FormatPainterHelpUrl through its international path.
        const int score = std::max(MatchScore(page.ChinesePath, APath, AQuery),
                                   MatchScore(page.InternationalPath, APath, AQuery));
        // Strictly greater, so the earlier entry wins a tie. A score of 0 is enough: "/?p=999"
        // below the help site fits no fixed value, but DocSiteUrl matches by its path alone and is
        // returned instead of null.
        if (score > bestScore) {
            best = &page;
            bestScore = score;
        }
    }
    return best;
}

QString WebPageLanguageTag(const QString &ALanguageKey)
{
    if (ALanguageKey == QLatin1String("Chinese"))
        return QStringLiteral("zh-CN");
    if (ALanguageKey == QLatin1String("ChineseTraditional"))
        return QStringLiteral("zh-TW");
    // Any other key is tagged English, in step with BuiltInLanguageText, which reads the English
    // table for it.
    return QStringLiteral("en");
}

QString WebPageLanguage(const QString &ALang, const QByteArray &AAcceptLanguage)
{
    // Returns an empty text only for an empty tag, which tells the caller to ask the next source.
    const auto fromTag = [](QString ATag) -> QString {
        ATag = ATag.trimmed();
        // The keys are tried before the tags, since "Chinese" does not begin with "zh-" and would
        // otherwise end up as English.
        for (const char *key : {"English", "Chinese", "ChineseTraditional"})
            if (ATag.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
                return QString::fromLatin1(key);
        // Brings "zh_TW" and "zh-TW" to the same form, "zh-tw", for the tests below.
        ATag = ATag.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
        if (ATag == QLatin1String("zh") || ATag.startsWith(QLatin1String("zh-"))) {
            // "zh-Hant" and "zh-HK" give Traditional; "zh", "zh-CN" and "zh-Hans" give Simplified.
            const bool traditional = ATag.contains(QLatin1String("hant")) || ATag.endsWith(QLatin1String("-tw")) ||
                                     ATag.endsWith(QLatin1String("-hk")) || ATag.endsWith(QLatin1String("-mo"));
            return traditional ? QStringLiteral("ChineseTraditional") : QStringLiteral("Chinese");
        }
        // A language without a built-in table counts as a wish for English. So a "lang" of "fr"
        // settles the matter, and Accept-Language is not consulted.
        return ATag.isEmpty() ? QString() : QStringLiteral("English");
    };
    if (const QString key = fromTag(ALang); !key.isEmpty())
        return key;
    // The first tag decides; browsers list the preferred one first.
    const QString first = QString::fromLatin1(AAcceptLanguage.split(',').value(0).split(';').value(0));
    // From "zh-TW,en;q=0.8" this sees "zh-TW" and gives "ChineseTraditional"; without a header it
    // stays empty and English is used.
    const QString key = fromTag(first);
    return key.isEmpty() ? QStringLiteral("English") : key;
}

QString BuiltInLanguageText(const QString &ALanguageKey, TZorvMessageID AID)
{
    // Guards the tables below, which the first request for a language fills while other threads
    // may be reading.
    static QMutex mutex;
    static QHash<QString, TPropertyFileReader> tables;
    // Unknown keys are mapped to English before the lookup, so the cache holds at most three
    // tables.
    const QString key = ALanguageKey == QLatin1String("Chinese") || ALanguageKey == QLatin1String("ChineseTraditional")
                            ? ALanguageKey
                            : QStringLiteral("English");
    QString text;
    {
        // Held over lookup, loading and reading, so a table is loaded once and no insertion moves
        // it while it is read. The clean-up of the text needs no lock, as it works on a local
        // string.
        QMutexLocker lock(&mutex);
        auto it = tables.find(key);
        if (it == tables.end()) {
            TPropertyFileReader reader;
            QFile file(QStringLiteral(":/language/LANGUAGE_") + key.toUpper());
            // When the resource cannot be opened, the empty reader is stored all the same, so the
            // file is not tried again at each text.
            if (file.open(QIODevice::ReadOnly))
                reader.LoadFromBytes(file.readAll());
            it = tables.insert(key, reader);
        }
        text = it->Values(GetMessageKey(AID));
    }
    // A text the table lacks shows up as its key, while an ignored one, tested next, becomes empty
    // and leaves no paragraph.
    if (text.isEmpty())
        return GetMessageKey(AID);
    if (text == QLatin1String("__IgnoreDataValue__"))
        return QString();
    // The table holds the break as four characters, backslash r backslash n; here it becomes a
    // real CR LF, which SimpleWebPageHtml turns into <br>.
    return text.replace(QLatin1String("\\r\\n"), QLatin1String("\r\n"));
}

QByteArray WebPageHtml(TWebRoot ARoot, const QString &APath, const QUrlQuery &AQuery, const QString &ALanguageKey)
{
    const auto text = [&ALanguageKey](TZorvMessageID AID) { return BuiltInLanguageText(ALanguageKey, AID); };
    const TWebPage *page = FindWebPage(ARoot, APath, AQuery);
    QStringList paragraphs;
    QString title;
    if (page) {
        // The value the program put where the table's path has "%s" (the words of a search).
        QString argument = ClientVersion();
        // Looks at both paths because FindWebPage may have matched either one. For "/?s=button"
        // below the help site the argument becomes "button"; without such a value it stays the
        // program's version.
        for (const char *path : {page->ChinesePath, page->InternationalPath}) {
            if (!path)
                continue;
            // queryItems returns a list of its own, which the loop keeps alive after the temporary
            // result of Split is gone.
            for (const auto &[name, value] : Split(path).Query.queryItems(QUrl::FullyDecoded))
                if (value == QLatin1String("%s") && AQuery.hasQueryItem(name))
                    argument = AQuery.queryItemValue(name, QUrl::FullyDecoded);
        }
        title = text(page->Topic);
        for (const TZorvMessageID id : page->Texts)
            paragraphs << ZvFormat(text(id), {argument});
    } else {
        // Reached when no entry of that site has the path, such as "/abc" below the help site,
        // which the page then names as "/docs/abc".
        title = text(msgHelp);
        QString address = LocalWebRootPath(ARoot) + APath;
        if (!AQuery.isEmpty())
            address += QLatin1Char('?') + AQuery.toString(QUrl::FullyDecoded);
        // The address comes from the request and is put in decoded and unescaped;
        // SimpleWebPageHtml escapes it with the rest of the paragraph.
        paragraphs << ZvFormat(text(msgWebPageUnknown), {address});
    }
    // Added after either branch, so known and unknown pages end with the same paragraph.
    paragraphs << text(msgWebPageLocalSite);
    return SimpleWebPageHtml(title, paragraphs, WebPageLanguageTag(ALanguageKey));
}
