#pragma once

// What the suites that talk to our local web service share: the test secret, one
// service per suite, the request settings put back, and the requests let go.

#include <TestSupport.h>
#include <ZvLocalService.h>
#include <foundation/HalvikHttpUtils.h>

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include "ZvLocalService.h"

/** The secret both sides share in these tests; a test value, not a real one. */
inline QByteArray TestSecret()
{
    return QByteArrayLiteral("0123456789abcdefghijklmnopqrstuvwxyzabcd");
}

/** Puts the program's signing secret and proxy back as they were found. */
class TSavedRequestSetting
{
public:
    TSavedRequestSetting() : FSecret(HttpRequestSetting().SigningSecret())
    {
        if (const TProxyParams *proxy = HttpRequestSetting().ProxyParams())
            FProxy = *proxy;
    }
    ~TSavedRequestSetting()
    {
        HttpRequestSetting().SetSigningSecret(FSecret);
        HttpRequestSetting().SetProxyParams(FProxy ? &*FProxy : nullptr);
    }
    TSavedRequestSetting(const TSavedRequestSetting &) = delete;
    TSavedRequestSetting &operator=(const TSavedRequestSetting &) = delete;

private:
    QByteArray FSecret;
    std::optional<TProxyParams> FProxy;
};

/** One local service for a whole suite, signing with the test secret. */
class LocalServiceSuite : public ::testing::Test
{
public:
    static void SetUpTestSuite() { StartService(); }
    static void TearDownTestSuite() { Service.reset(); }

protected:
    /** APrepare sets the service up before it starts (TLS, for one). */
    static void StartService(const std::function<void(zvtest::TLocalService &)> &APrepare = {})
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("ZORVANE_SIGN_SECRET"), QString::fromLatin1(TestSecret()));
        Service = std::make_unique<zvtest::TLocalService>(env);
        if (APrepare)
            APrepare(*Service);
        ASSERT_TRUE(Service->Start()) << Service->Error().toStdString();
    }

    /** Lets the self-releasing requests of a test go before the next one starts. */
    static void SettleRequests()
    {
        EXPECT_TRUE(zvtest::WaitFor([] { return NetworkServiceGroup().Count() == 0; }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static inline std::unique_ptr<zvtest::TLocalService> Service;
};
