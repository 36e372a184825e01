/*
 * Checks how requests are signed and replies are verified, first as bare rules and then against
 * the local service. Names are sorted and joined into a source text, "&key=" and the secret are
 * appended, and the MD5 of that in upper-case hex is the signature. smSignParameter signs only
 * what is sent; smSignParameterAndContent also demands a valid signature on the reply. The secret
 * comes from the shared HttpRequestSetting, so tests that change it rely on it being put back.
 */
#include "HttpTestSupport.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <foundation/HalvikError.h>

using zvtest::WaitFor;

namespace {

class HttpSignature : public ServiceTest
{
};

// Works out the expected signature apart from the code under test, so both must agree on the hash
// and on upper-case digits.
QString Md5Upper(const QByteArray &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex().toUpper());
}

} // namespace

TEST(HttpSignatureRules, SourcesAreSortedOrdinally)
{
    TParamHeaders list;
    list.Add("b", "2");
    list.Add("a", " 1 ");
    list.Add("B", "3");
    list.Add("nonceStr", "xyz");
    // Sorting goes by character code, so "B" (66) comes before "a" (97). The blanks around the
    // value of "a" are gone.
    EXPECT_EQ(TSortSignatureSource().SortUriSource(list), "B=3&a=1&b=2&nonceStr=xyz");
    EXPECT_EQ(TSortSignatureSource().SortUriSource(TParamHeaders()), "");

    struct Case {
        QString json;
        QString source;
        QString sign;
    };
    // Objects are sorted at each level and written without braces, and nested arrays are flattened
    // with commas: [3,[1,2],"s"] gives "3,1,2,s". The outer "sign" is taken out of the source and
    // returned apart, since a signature cannot cover itself; an inner "sign" is ordinary data and
    // stays.
    const QList<Case> cases = {
        {R"({"code":0,"data":{"b":1,"a":[1,2]}})", "code=0&data=a=1,2&b=1", ""},
        {R"({"sign":"ABC","code":0,"inner":{"sign":"x"}})", "code=0&inner=sign=x", "ABC"},
        {R"([3,[1,2],"s"])", "3,1,2,s", ""},
        {R"({"t":true,"f":false,"n":null,"d":1.5,"s":"a\"b"})", "d=1.5&f=false&n=null&s=a\"b&t=true", ""},
    };
    for (const Case &c : cases) {
        QString sign;
        EXPECT_EQ(TSortSignatureSource().SortJsonSource(c.json, &sign), c.source) << c.json.toStdString();
        EXPECT_EQ(sign, c.sign);
    }
    // "12" is refused as well: the outermost value must be an object or an array.
    for (const QString &bad : {QStringLiteral("not json"), QStringLiteral("12"), QString()}) {
        QString sign;
        EXPECT_THROW(TSortSignatureSource().SortJsonSource(bad, &sign), EZvException) << bad.toStdString();
    }
}

TEST(HttpSignatureRules, Md5SignatureAndValidation)
{
    const QByteArray secret("s3cr3t");
    EXPECT_EQ(TMD5Signature().Signature("a=1", secret), Md5Upper("a=1&key=s3cr3t"));
    // A blank source or an empty secret gives an empty signature, not the hash of half an input.
    EXPECT_EQ(TMD5Signature().Signature("  ", secret), "");
    EXPECT_EQ(TMD5Signature().Signature("a=1", QByteArray()), "");

    TSavedRequestSetting saved;
    HttpRequestSetting().SetSigningSecret(secret);
    const QString sign = Md5Upper("code=0&data=a=1,2&b=1&key=s3cr3t");
    const TSignature signature;
    // The members arrive in another order than the one that was signed; sorting makes the source
    // the same again.
    EXPECT_TRUE(signature.IsValidSignature(QStringLiteral(R"({"data":{"a":[1,2],"b":1},"sign":"%1","code":0})").arg(sign)));
    // The comparison is case-sensitive, so the right digits in lower case are refused.
    EXPECT_FALSE(signature.IsValidSignature(QStringLiteral(R"({"data":{"a":[1,2],"b":1},"sign":"%1","code":0})").arg(sign.toLower())));
    // An empty signature, a missing one and an array, which has no place for one, are all invalid.
    EXPECT_FALSE(signature.IsValidSignature(R"({"code":0,"sign":""})"));
    EXPECT_FALSE(signature.IsValidSignature(R"({"code":0})"));
    EXPECT_FALSE(signature.IsValidSignature(R"([1,2])"));
    const QString nonce = signature.BuildRandcode();
    EXPECT_EQ(nonce.size(), 10);
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9]{10}$").match(nonce).hasMatch());
    EXPECT_NE(nonce, signature.BuildRandcode());
}

TEST_F(HttpSignature, SignedPostAndGetAreAccepted)
{
    for (THttpMethod method : {HmPOST, HmGET}) {
        TRequestOutcome outcome;
        auto *request = new THttpRequest(Api("/test/signed"));
        request->Method = method;
        // In this mode a success also proves that the signature of the reply was accepted.
        request->SignatureMode = smSignParameterAndContent;
        if (method == HmPOST) {
            request->AddFormHeader("b", "2", FhText);
            // The padding must be gone from both the signed and the sent value, or the service
            // would compute another signature. The echoed "1" confirms it.
            request->AddFormHeader("a", "  1  ", FhText);
        } else {
            request->AddParameter("b", "2");
            request->AddParameter("a", "1");
        }
        Observe(request, &outcome);
        request->Start();
        ASSERT_TRUE(WaitFor([&] { return outcome.Done(); }));
        ASSERT_TRUE(outcome.Succeeded) << method;
        const QJsonObject reply = Json(outcome.Text);
        EXPECT_EQ(reply["code"].toInt(), 0) << outcome.Text.toStdString();
        EXPECT_EQ(reply["data"].toObject()["echo"].toString(), "1");
    }
}

TEST_F(HttpSignature, SignedPostCarriesNonceAndSignFields)
{
    TRequestOutcome outcome;
    auto *request = new THttpRequest(Api("/test/echo"));
    request->Method = HmPOST;
    request->SignatureMode = smSignParameter;
    request->AddFormHeader("b", "2", FhText);
    request->AddFormHeader("a", "1", FhText);
    Observe(request, &outcome);
    request->Start();
    ASSERT_TRUE(WaitFor([&] { return outcome.Done(); }));
    ASSERT_TRUE(outcome.Succeeded);
    const auto form = FormOf(Json(outcome.Text));
    // The keys of a QMap come out sorted, so this checks which fields were sent, not their order.
    EXPECT_EQ(form.keys(), (QStringList{"a", "b", "nonceStr", "sign"}));
    const QString nonce = form.value("nonceStr");
    // The nonce is part of the signed source, while "sign" itself is not.
    EXPECT_EQ(form.value("sign"), Md5Upper(("a=1&b=2&nonceStr=" + nonce).toUtf8() + "&key=" + TestSecret()));
}

TEST_F(HttpSignature, TamperedRequestsAndRepliesAreRefused)
{
    // The client signs with another secret: the service refuses the request.
    HttpRequestSetting().SetSigningSecret("not-the-shared-secret");
    TRequestOutcome refused;
    auto *request = new THttpRequest(Api("/test/signed"));
    request->SignatureMode = smSignParameter;
    request->AddParameter("a", "1");
    Observe(request, &refused);
    request->Start();
    ASSERT_TRUE(WaitFor([&] { return refused.Done(); }));
    // This mode does not check the reply, so the refusal arrives as a normal answer with code 1001
    // in its body.
    ASSERT_TRUE(refused.Succeeded);
    EXPECT_EQ(Json(refused.Text)["code"].toInt(), 1001);

    // A reply changed after signing fails the strict mode.
    HttpRequestSetting().SetSigningSecret(TestSecret());
    TRequestOutcome tampered;
    // The variable can be reused because the first request frees itself.
    request = new THttpRequest(Api("/test/signed?tamper=1"));
    request->SignatureMode = smSignParameterAndContent;
    request->AddParameter("a", "1");
    Observe(request, &tampered);
    request->Start();
    ASSERT_TRUE(WaitFor([&] { return tampered.Done(); }));
    EXPECT_TRUE(tampered.Failed);
    EXPECT_EQ(tampered.Error, hEUnKnown);

    // Unsigned replies and HEAD requests fail the strict mode too.
    for (auto [url, method] : {std::pair{Api("/test/reply?code=0"), HmGET}, std::pair{Api("/test/echo"), HmHeader}}) {
        TRequestOutcome outcome;
        request = new THttpRequest(url);
        request->Method = method;
        request->SignatureMode = smSignParameterAndContent;
        Observe(request, &outcome);
        request->Start();
        ASSERT_TRUE(WaitFor([&] { return outcome.Done(); }));
        // A HEAD reply has no body that could carry a signature, so it can never pass this mode.
        EXPECT_TRUE(outcome.Failed);
    }
}
