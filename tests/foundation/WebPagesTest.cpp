// Every address the program opens in a browser, taken from its own address table, is a page
// our web service answers over HTTP: in the language asked for, with the table's title and
// texts; an address the table does not know gets a page that names it, never a 404.
#include "HttpTestSupport.h"
#include "ZvLocalService.h"

#include <foundation/UHttpUtilsEx.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation/UWebPages.h>
#include <foundation/UZorvLanguage.h>

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QUrlQuery>

namespace {

struct TPage {
    int Status = 0;
    QByteArray ContentType;
    QString Html;
};

/** A GET as a browser makes it, with its Accept-Language. */
TPage Get(const QString &AUrl, const QByteArray &AAcceptLanguage = QByteArray())
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request{QUrl(AUrl)};
    if (!AAcceptLanguage.isEmpty())
        request.setRawHeader("Accept-Language", AAcceptLanguage);
    QNetworkReply *reply = manager.get(request);
    EXPECT_TRUE(zvtest::WaitFor([reply] { return reply->isFinished(); }, 15000));
    TPage page;
    page.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    page.ContentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    page.Html = QString::fromUtf8(reply->readAll());
    delete reply;
    return page;
}

QString WithLanguage(const QString &AUrl, const QString &ALanguage)
{
    QUrl url(AUrl);
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("lang"), ALanguage);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

const TWebPage *PageNamed(const QString &AName)
{
    for (const TWebPage &p : WebPages())
        if (QLatin1String(p.Name) == AName)
            return &p;
    return nullptr;
}

class WebSitePages : public ServiceTest
{
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        FWasChinese = TURLHelper::IsChineseSet();
        const QString root = Service->Root();
        TServiceSites sites{Service->ApiBase(), root + LocalWebRootPath(TWebRoot::Site),
                            root + LocalWebRootPath(TWebRoot::Docs), root + LocalWebRootPath(TWebRoot::Prototype),
                            root + LocalWebRootPath(TWebRoot::Promotion), QStringLiteral("help@example.test")};
        TURLHelper::SetSites(sites, sites);
    }
    void TearDown() override
    {
        TURLHelper::SetSites(TURLHelper::DefaultSites(), TURLHelper::DefaultSites());
        TURLHelper::Refill(FWasChinese);
        ServiceTest::TearDown();
    }

private:
    bool FWasChinese = true;
};

} // namespace

TEST_F(WebSitePages, EveryAddressOfTheTableIsAPageInTheLanguageAsked)
{
    // The address table belongs to the whole process: this runs in a process of its own.
    if (!zvtest::InOwnProcess())
        return;
    const struct {
        const char *Key;
        const char *Tag;
    } languages[] = {{"English", "en"}, {"Chinese", "zh-CN"}, {"ChineseTraditional", "zh-TW"}};
    int checked = 0;
    for (bool chinese : {true, false}) {
        TURLHelper::Refill(chinese);
        const QList<QPair<QString, QString>> pages = TURLHelper::BrowserPages();
        // Every page of the set is listed; a set lacks only pages it has no address for.
        EXPECT_GE(pages.size(), int(WebPages().size()) - 2);
        for (const auto &[name, address] : pages) {
            const TWebPage *entry = PageNamed(name);
            ASSERT_NE(entry, nullptr) << name.toStdString();
            const QString url = QString(address).replace(QStringLiteral("%s"), QStringLiteral("sample"));
            for (const auto &lang : languages) {
                SCOPED_TRACE(name.toStdString() + " " + lang.Key + " " + url.toStdString());
                const TPage page = Get(WithLanguage(url, QString::fromLatin1(lang.Key)));
                EXPECT_EQ(page.Status, 200);
                EXPECT_TRUE(page.ContentType.startsWith("text/html")) << page.ContentType.toStdString();
                EXPECT_TRUE(page.Html.contains(QStringLiteral("<html lang=\"%1\">").arg(QLatin1String(lang.Tag))));
                const QString title = BuiltInLanguageText(QString::fromLatin1(lang.Key), entry->Topic);
                EXPECT_FALSE(title.isEmpty());
                EXPECT_TRUE(page.Html.contains(QStringLiteral("<title>") + title.toHtmlEscaped() + QStringLiteral("</title>")))
                    << page.Html.left(400).toStdString();
                for (const TZorvMessageID text : entry->Texts) {
                    const QString said = ZvFormat(BuiltInLanguageText(QString::fromLatin1(lang.Key), text),
                                                  {name == QLatin1String("HelpSearchUrl") ? QStringLiteral("sample")
                                                                                         : ClientVersion()});
                    EXPECT_TRUE(page.Html.contains(said.toHtmlEscaped().replace(QStringLiteral("\r\n"), QStringLiteral("<br>"))))
                        << said.toStdString();
                }
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 100);
}

TEST_F(WebSitePages, AnAddressTheTableDoesNotKnowIsAPageThatNamesIt)
{
    for (const char *path : {"/site/skill/single/unheard", "/docs/?p=99999", "/promotion/2031", "/prototype/x/y.html"}) {
        SCOPED_TRACE(path);
        const TPage page = Get(Service->Root() + QLatin1String(path), "zh-TW,zh;q=0.8");
        EXPECT_EQ(page.Status, 200);
        EXPECT_TRUE(page.Html.contains(QStringLiteral("<html lang=\"zh-TW\">")));
        EXPECT_FALSE(page.Html.contains(QStringLiteral("<h1></h1>")));
    }
    // One the table does not know by its query alone is the site's root page; an unknown
    // path is named on its page.
    EXPECT_TRUE(Get(Service->Root() + QStringLiteral("/site/skill/single/unheard"), "en").Html.contains(
        QStringLiteral("/site/skill/single/unheard")));
    // The browser's language, when the address asks none: Traditional Chinese for zh-TW.
    EXPECT_EQ(WebPageLanguage(QString(), "zh-TW,en;q=0.5"), QStringLiteral("ChineseTraditional"));
    EXPECT_EQ(WebPageLanguage(QString(), "zh-Hant-HK"), QStringLiteral("ChineseTraditional"));
    EXPECT_EQ(WebPageLanguage(QString(), "zh"), QStringLiteral("Chinese"));
    EXPECT_EQ(WebPageLanguage(QString(), "de-DE,de"), QStringLiteral("English"));
    EXPECT_EQ(WebPageLanguage(QStringLiteral("Chinese"), "en"), QStringLiteral("Chinese"));
}

TEST_F(WebSitePages, TheProgramTellsItsOwnSitesTheInterfacesLanguage)
{
    // The language manager belongs to the whole process: this runs in a process of its own.
    if (!zvtest::InOwnProcess())
        return;
    ASSERT_TRUE(LanguageManager().LoadDefaultLanguage());
    ASSERT_TRUE(LanguageManager().SwitchLanguage(QStringLiteral("ChineseTraditional")));
    TURLHelper::Refill(true);
    const QString opened = TURLHelper::ForBrowser(TURLHelper::CloudProjectHelpUrl);
    EXPECT_EQ(QUrlQuery(QUrl(opened)).queryItemValue(QStringLiteral("lang")), QStringLiteral("ChineseTraditional"));
    const TPage page = Get(opened, "en");
    EXPECT_EQ(page.Status, 200);
    EXPECT_TRUE(page.Html.contains(QStringLiteral("<title>") + BuiltInLanguageText(QStringLiteral("ChineseTraditional"), msgCloudProject) +
                                   QStringLiteral("</title>")));
    // Another site's address goes to the browser as it is.
    EXPECT_EQ(TURLHelper::ForBrowser(QStringLiteral("https://example.test/a?b=c")), QStringLiteral("https://example.test/a?b=c"));
    EXPECT_EQ(TURLHelper::ForBrowser(Service->Api(QStringLiteral("/prototype/abc"))), Service->Api(QStringLiteral("/prototype/abc")));
    ASSERT_TRUE(LanguageManager().SwitchLanguage(QStringLiteral("Chinese")));
}
