/*
 * Checks the rules for parameter lists, URL encoding and splitting, proxy choice, progress
 * rounding and the hiding of secrets in URLs, without starting a request. Names turns a list into
 * one text, so a single comparison covers content and order. The proxy test changes the shared
 * HttpRequestSetting, so it holds a TSavedRequestSetting while it runs.
 */
#include "HttpTestSupport.h"

#include <foundation/HalvikHttpUtils.h>

#include <gtest/gtest.h>

namespace {

QString Names(const TParamHeaders &List)
{
    QStringList names;
    for (int i = 0; i < List.Count(); ++i)
        names << List.GetPairs(i)->Header + QLatin1Char('=') + List.GetPairs(i)->Value;
    return names.join(QLatin1Char(','));
}

// The empty overrides only make the base class constructible, so that its URL and parameter
// handling can be tested with no client behind it.
class ProbeRequest : public TBaseRequest
{
public:
    using TBaseRequest::TBaseRequest;

protected:
    void Execute() override {}
    void ReleaseClient() override {}
    void PrepareClient() override {}
};

} // namespace

// Adding a name again drops the old pair and appends the new one: k=1, x=2, k=3 leaves "x=2,k=3".
// Names differ by letter case, and both names and values lose blanks and control characters at
// their ends before they are compared.
TEST(HttpParams, AddKeepsOneNameLastValueAtEnd)
{
    struct Case {
        QList<QPair<QString, QString>> adds;
        QString expected;
    };
    const QList<Case> cases = {
        {{{"k", "1"}, {"x", "2"}, {"k", "3"}}, "x=2,k=3"},
        {{{" k ", " 1 "}, {"k", "2"}}, "k=2"},
        {{{"k", "1"}, {"K", "2"}}, "k=1,K=2"},
        {{{"\tk\n", "\x01v\x1f"}}, "k=v"},
    };
    for (const Case &c : cases) {
        TParamHeaders list;
        for (const auto &a : c.adds)
            list.Add(a.first, a.second);
        EXPECT_EQ(Names(list), c.expected);
    }
}

TEST(HttpParams, RemoveAssignAndValues)
{
    TParamHeaders list;
    list.Add("a", "1");
    list.AddFormHeader("f", "/tmp/x", FhFile);
    list.Add("b", "2");
    list.Remove("missing");
    list.Remove("a");
    EXPECT_EQ(Names(list), "f=/tmp/x,b=2");
    EXPECT_EQ(list.GetValue("b"), "2");
    // Lookup is case-sensitive, and a name that is not there gives an empty text, not an error.
    EXPECT_EQ(list.GetValue("B"), "");
    EXPECT_EQ(list.KindOf(0), FhFile);

    TParamHeaders copy;
    copy.Add("old", "x");
    // Assign replaces the content: the "old" pair must be gone afterwards.
    copy.Assign(list);
    EXPECT_EQ(Names(copy), "f=/tmp/x,b=2");
    // Copies are plain pairs: the kind of a form field is not copied.
    EXPECT_EQ(copy.KindOf(0), FhText);
}

TEST(HttpParams, UrlEncoding)
{
    // An escape that is already there, such as %2F, is kept and does not become %252F. A "%"
    // without two hex digits after it is plain text and turns into %25. Other characters are
    // encoded byte by byte from UTF-8, so "é" gives two escapes.
    const QList<QPair<QString, QString>> cases = {
        {"a b&c", "a%20b%26c"},
        {"x%2Fy", "x%2Fy"},
        {"100%", "100%25"},
        {"%zz", "%25zz"},
        {"-._~AZaz09", "-._~AZaz09"},
        {"+=/?#", "%2B%3D%2F%3F%23"},
        {QString::fromUtf8("é"), "%C3%A9"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(THttpService::URLEncode(c.first), c.second) << c.first.toStdString();
}

TEST(HttpParams, ToUrlEncodesValuesOnly)
{
    TParamHeaders list;
    EXPECT_EQ(list.ToURL(), "");
    list.Add("q", "a b&c");
    list.Add("n", "1");
    EXPECT_EQ(list.ToURL(), "q=a%20b%26c&n=1");
}

TEST(HttpParams, UrlSplitsAndRebuilds)
{
    struct Case {
        QString set;
        QString base;
        QString read;
    };
    // Empty pieces between "&" signs are dropped, but "y=" stays as a name with an empty value. A
    // piece is split at its first "=", so "w=a=b" holds the value "a=b", which reads back as
    // "a%3Db".
    const QList<Case> cases = {
        {"a/b?x=1&y=2", "a/b", "a/b?x=1&y=2"},
        {"a/b?", "a/b", "a/b"},
        {"a/b", "a/b", "a/b"},
        {"a/b?x=1&&y=", "a/b", "a/b?x=1&y="},
        {"a/b?v=%2F&w=a=b", "a/b", "a/b?v=%2F&w=a%3Db"},
    };
    for (const Case &c : cases) {
        ProbeRequest request(c.set);
        EXPECT_EQ(request.URL(), c.read) << c.set.toStdString();
    }
    ProbeRequest request("a/b?");
    request.AddParameter("k", "v");
    EXPECT_EQ(request.URL(), "a/b?k=v");
    // A piece without "=" gives an empty name.
    ProbeRequest bare("a/b?flag");
    ASSERT_EQ(bare.Parameter().Count(), 1);
    EXPECT_EQ(bare.Parameter().GetPairs(0)->Header, "");
    EXPECT_EQ(bare.Parameter().GetPairs(0)->Value, "flag");
}

TEST(HttpParams, ProxySettingsKeepACopyOrNothing)
{
    TSavedRequestSetting saved;
    TProxyParams none;
    none.ProxyType = PtNone;
    none.IpAddress = "h";
    HttpRequestSetting().SetProxyParams(&none);
    // Settings of type PtNone are stored as no proxy at all, even with an address filled in.
    EXPECT_EQ(HttpRequestSetting().ProxyParams(), nullptr);

    TProxyParams socks{PtSocksProxy, "127.0.0.1", 1080, "u", "p"};
    HttpRequestSetting().SetProxyParams(&socks);
    ASSERT_NE(HttpRequestSetting().ProxyParams(), nullptr);
    // The pointers must differ because the settings keep their own copy, which leaves the caller
    // free to drop its struct.
    EXPECT_NE(HttpRequestSetting().ProxyParams(), &socks);
    EXPECT_EQ(HttpRequestSetting().ProxyParams()->Port, 1080);

    std::unique_ptr<TAbstractClientRequest> viaSocks(CreateClientRequest(wmRead, smNone, HttpRequestSetting().ProxyParams()));
    // A SOCKS proxy selects TIdHttpRequest; an HTTP proxy or none selects THttpClientRequest. The
    // caller owns the returned client.
    EXPECT_NE(dynamic_cast<TIdHttpRequest *>(viaSocks.get()), nullptr);
    TProxyParams http{PtHttpProxy, "127.0.0.1", 3128, "", ""};
    std::unique_ptr<TAbstractClientRequest> viaHttp(CreateClientRequest(wmRead, smNone, &http));
    EXPECT_NE(dynamic_cast<THttpClientRequest *>(viaHttp.get()), nullptr);
    std::unique_ptr<TAbstractClientRequest> direct(CreateClientRequest(wmRead, smNone, nullptr));
    EXPECT_NE(dynamic_cast<THttpClientRequest *>(direct.get()), nullptr);
    HttpRequestSetting().SetProxyParams(nullptr);
    EXPECT_EQ(HttpRequestSetting().ProxyParams(), nullptr);
    EXPECT_TRUE(THttpService::IsNetworkConnected());
}

TEST(HttpParams, ProgressPercent)
{
    // A total of zero or below gives 0, which avoids a division by zero. Other results are rounded
    // to the nearest whole number: 2 of 3 is 67, 1 of 3 is 33.
    EXPECT_EQ(TAbstractClientRequest::Percent(5, 0), 0);
    EXPECT_EQ(TAbstractClientRequest::Percent(10, 10), 100);
    EXPECT_EQ(TAbstractClientRequest::Percent(1, 3), 33);
    EXPECT_EQ(TAbstractClientRequest::Percent(2, 3), 67);
    EXPECT_EQ(TAbstractClientRequest::Percent(5, -1), 0);
}

TEST(HttpParams, RedactedUrlsHideSecrets)
{
    // Parameter names match in any letter case, and an empty value is left as it is. The user and
    // password before the host are removed, not masked.
    const QList<QPair<QString, QString>> cases = {
        {"http://h/x?a=1&Token=abc123&clientversion=3.1.2", "http://h/x?a=1&Token=***&clientversion=3.1.2"},
        {"http://h/x?token=t&sign=ABCDEF&nonceStr=n", "http://h/x?token=***&sign=***&nonceStr=n"},
        {"http://user:pw@h:80/x?password=p", "http://h:80/x?password=***"},
        {"http://h/x", "http://h/x"},
        {"http://h/x?Token=", "http://h/x?Token="},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RedactURL(c.first), c.second) << c.first.toStdString();
}
