// The local web service with one signed-in account, for the benchmarks of the cloud.
#pragma once

#include <ZvLocalService.h>
#include <foundation/HalvikHttpUtils.h>
#include <foundation/UHttpUtilsEx.h>
#include <foundation/UURLHelper.h>

#include <QUrlQuery>

#include <memory>

namespace zvbench {

/** Starts the service signing with ASecret, points the client at it and signs a new
 *  account AEmail in; null when a step failed. */
inline std::unique_ptr<zvtest::TLocalService> StartSignedInService(const QByteArray &ASecret, const QString &AEmail)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("ZORVANE_SIGN_SECRET"), QString::fromLatin1(ASecret));
    auto service = std::make_unique<zvtest::TLocalService>(env);
    if (!service->Start())
        return nullptr;
    HttpRequestSetting().SetSigningSecret(ASecret);
    TURLHelper::UserURL.Init(service->ApiBase());
    TURLHelper::ApiBase = service->ApiBase();
    const QString password = QStringLiteral("bench-pw-1");
    QUrlQuery seed;
    seed.addQueryItem(QStringLiteral("email"), AEmail);
    seed.addQueryItem(QStringLiteral("password"), password);
    seed.addQueryItem(QStringLiteral("name"), QStringLiteral("bench"));
    zvtest::FetchJson(service->Api(QStringLiteral("/test/seed/user")), seed.toString(QUrl::FullyEncoded).toUtf8());
    const QString token =
        zvtest::FetchJson(service->Api(QStringLiteral("/user/login")),
                          zvtest::SignedForm({{QStringLiteral("email"), AEmail}, {QStringLiteral("password"), password}},
                                             ASecret))
            .value(QStringLiteral("sid"))
            .toString();
    if (token.isEmpty())
        return nullptr;
    SetAccessToken(token);
    return service;
}

} // namespace zvbench
