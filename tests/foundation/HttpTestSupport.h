/*
 * Gives the web-request suites a common fixture and a recorder for what a THttpRequest reports.
 * The fixture sets a known secret and no proxy before each test, and removes the hook and the log
 * sink after it. Observe links a request to a TRequestOutcome, which a test polls through Done.
 */
#pragma once

#include <ServiceTestSupport.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

/** The web-request suites' fixture: the request settings of each test put back. */
class ServiceTest : public LocalServiceSuite
{
protected:
    void SetUp() override
    {
        /* A failed assertion here makes the test framework skip the test body. */
        ASSERT_TRUE(Service && Service->IsRunning());
        HttpRequestSetting().SetSigningSecret(TestSecret());
        HttpRequestSetting().SetProxyParams(nullptr);
    }
    void TearDown() override
    {
        NetworkServiceGroup().RegisterCallback(nullptr);
        SetHttpLogSink(nullptr);
        SettleRequests();
    }

    static QString Api(const QString &Path) { return Service->Api(Path); }

    /* Text that is not a JSON object gives an empty object, so later lookups yield empty values. */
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

    /* As a member it is built before SetUp and destroyed after TearDown, so it encloses all
       changes to the settings. */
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

/* The callbacks keep the bare pointer, so Outcome must live until the request can no longer
   report. */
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
