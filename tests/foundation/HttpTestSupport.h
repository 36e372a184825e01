#pragma once

#include <TestSupport.h>
#include <ZvLocalService.h>
#include <foundation/HalvikHttpUtils.h>

#include <QCoreApplication>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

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

/** One local service for a whole suite, with the test secret. */
class ServiceTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("ZORVANE_SIGN_SECRET"), QString::fromLatin1(TestSecret()));
        Service = std::make_unique<zvtest::TLocalService>(env);
        ASSERT_TRUE(Service->Start()) << Service->Error().toStdString();
    }
    static void TearDownTestSuite() { Service.reset(); }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(Service && Service->IsRunning());
        HttpRequestSetting().SetSigningSecret(TestSecret());
        HttpRequestSetting().SetProxyParams(nullptr);
    }
    void TearDown() override
    {
        NetworkServiceGroup().RegisterCallback(nullptr);
        SetHttpLogSink(nullptr);
        // Let self-releasing requests of this test go before the next one starts.
        zvtest::WaitFor([] { return NetworkServiceGroup().Count() == 0; }, 5000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static QString Api(const QString &Path) { return Service->Api(Path); }

    static QJsonObject Json(const QString &Text) { return QJsonDocument::fromJson(Text.toUtf8()).object(); }

    /** The form of an echo reply as name -> value (or md5 for files). */
    static QMap<QString, QString> FormOf(const QJsonObject &Echo)
    {
        QMap<QString, QString> form;
        for (const auto &v : Echo.value(QStringLiteral("form")).toArray()) {
            const QJsonObject f = v.toObject();
            form.insert(f.value(QStringLiteral("name")).toString(),
                        f.contains(QStringLiteral("md5")) ? f.value(QStringLiteral("md5")).toString()
                                                          : f.value(QStringLiteral("value")).toString());
        }
        return form;
    }

    static inline std::unique_ptr<zvtest::TLocalService> Service;
    TSavedRequestSetting SavedSetting;
};

/** Runs a THttpRequest to its end and keeps what it reported. */
struct TRequestOutcome {
    bool Succeeded = false;
    bool Failed = false;
    QString Text;
    THttpError Error = hEUnKnown;
    bool Done() const { return Succeeded || Failed; }
};

inline void Observe(THttpRequest *Request, TRequestOutcome *Outcome)
{
    Request->SuccessProc = [Outcome](const QString &Text) {
        Outcome->Succeeded = true;
        Outcome->Text = Text;
    };
    Request->FailProc = [Outcome](THttpError Error) {
        Outcome->Failed = true;
        Outcome->Error = Error;
    };
}
