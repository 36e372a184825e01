// The program reaches a web service over HTTPS: verified against the platform's
// store, or a certificate it was told to trust, never without verification.
#include "CloudTestSupport.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <foundation/UTlsTrust.h>

#include <QFile>
#include <QProcess>
#include <QSslCertificate>

using namespace cloudtest;

namespace {

/** A throw-away self-signed certificate for 127.0.0.1, with its key, as PEM. */
struct TSelfSigned {
    QByteArray CertPem, KeyPem;
};

// The memory BIO keeps ownership of what BIO_get_mem_data points at. Building the QByteArray from
// pointer and size copies the bytes, so the result stays valid after the caller frees the BIO.
QByteArray ReadBio(BIO *ABio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(ABio, &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

// X509_add_ext stores its own copy, so the extension is freed here whether or not adding it
// worked. A value that cannot be parsed gives a null extension and false.
bool AddExtension(X509 *ACert, int ANid, const char *AValue)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Issuer and subject are the same certificate, because it signs itself.
    X509V3_set_ctx(&ctx, ACert, ACert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, ANid, AValue);
    if (!ext)
        return false;
    const bool ok = X509_add_ext(ACert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// Any failing step leaves both PEM fields empty, which is what SetUpTestSuite tests for.
TSelfSigned MakeSelfSigned()
{
    TSelfSigned result;
    EVP_PKEY *key = EVP_EC_gen("P-256");
    X509 *cert = X509_new();
    bool ok = key && cert;
    if (ok) {
        // The field counts from zero: 2 means X.509 version 3, the version that may carry
        // extensions.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // The validity starts a minute in the past, so a slightly late clock does not reject the
        // certificate, and ends an hour from now.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME *name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1,
                                   -1, 0);
        // The issuer name is copied at this call, so the CN entry has to be in the subject name
        // already.
        X509_set_issuer_name(cert, name);
        ok = AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE")
             && AddExtension(cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost")
             && X509_sign(cert, key, EVP_sha256()) > 0;
    }
    if (ok) {
        BIO *certBio = BIO_new(BIO_s_mem());
        BIO *keyBio = BIO_new(BIO_s_mem());
        // Both encodings must succeed before either is stored, so a certificate never comes back
        // without its key.
        if (PEM_write_bio_X509(certBio, cert) == 1
            && PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr) == 1) {
            result.CertPem = ReadBio(certBio);
            result.KeyPem = ReadBio(keyBio);
        }
        BIO_free(certBio);
        BIO_free(keyBio);
    }
    // Both free functions accept null, so the path where the key or the certificate was not
    // created ends here too.
    X509_free(cert);
    EVP_PKEY_free(key);
    return result;
}

/** The accounts' fixture over a service that answers over HTTPS only. */
class TlsSignInTest : public AccountServiceTest
{
public:
    // Runs once for the suite. The service takes file paths, so the pair is written to disk before
    // StartService.
    static void SetUpTestSuite()
    {
        Files = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(Files->isValid());
        Pair = MakeSelfSigned();
        ASSERT_FALSE(Pair.CertPem.isEmpty());
        const QString certFile = Files->filePath(QStringLiteral("cert.pem"));
        const QString keyFile = Files->filePath(QStringLiteral("key.pem"));
        // Each QFile closes at the end of its round, so both files are complete on disk when the
        // service reads them.
        for (const auto &[path, bytes] : {std::pair{certFile, Pair.CertPem}, std::pair{keyFile, Pair.KeyPem}}) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        StartService([&](zvtest::TLocalService &AService) { AService.UseTls(certFile, keyFile); });
    }
    static void TearDownTestSuite()
    {
        // The service goes before the directory that holds its certificate and key.
        Service.reset();
        Files.reset();
    }

protected:
    void SetUp() override
    {
        AccountServiceTest::SetUp();
        // The trusted list is shared by the whole process, so it is put back in TearDown for the
        // tests that follow.
        FSavedTrusted = TrustedCertificates();
    }
    void TearDown() override
    {
        AccountServiceTest::TearDown();
        SetTrustedCertificates(FSavedTrusted);
    }

    static inline std::unique_ptr<QTemporaryDir> Files;
    static inline TSelfSigned Pair;

private:
    QList<QSslCertificate> FSavedTrusted;
};

} // namespace

TEST_F(TlsSignInTest, AnUntrustedCertificateFailsAsANetworkFailureAndATrustedOneSignsIn)
{
    ASSERT_TRUE(Service->ApiBase().startsWith(QLatin1String("https://")));
    TUserManager &m = MakeManager();
    const QString email = UniqueEmail("tls");

    // Not told to trust it: the handshake fails, which the sign-in reports as the network.
    SetTrustedCertificates({});
    TUserInfo stranger;
    // The account does not exist yet, still the expected code is the network one: the connection
    // ends in the handshake, before the service can judge the e-mail or password.
    const TOutcome refused = SignIn(stranger, email, QStringLiteral("right-pw"));
    EXPECT_FALSE(refused.Success);
    EXPECT_EQ(refused.Code, LhcNetworkError);
    EXPECT_EQ(m.CurrentUser(), nullptr);

    // Told to trust exactly this certificate: registration and sign-in go through it.
    SetTrustedCertificates(QSslCertificate::fromData(Pair.CertPem, QSsl::Pem));
    TUserInfo newcomer;
    newcomer.SetEmail(email);
    newcomer.FPassword = QStringLiteral("right-pw");
    // Either callback ends the wait, so a refusal is seen at once instead of after the time limit.
    bool registered = false, failed = false;
    m.RegisterRequest(
        nullptr, &newcomer, [&](const QString &) { failed = true; },
        [&](const TUserInfo &) { registered = true; });
    ASSERT_TRUE(zvtest::WaitFor([&] { return registered || failed; }));
    ASSERT_TRUE(registered);
    ASSERT_NE(m.CurrentUser(), nullptr);
    EXPECT_EQ(m.CurrentUser()->Email(), email);
    EXPECT_FALSE(AccessToken().isEmpty());
}

TEST_F(TlsSignInTest, TheProgramTrustsTheCertificatesItsEnvironmentNames)
{
    const QString caFile = Files->filePath(QStringLiteral("cert.pem"));
    const QByteArray saved = qgetenv("ZORVANE_TLS_CA");
    // qgetenv gives an empty array both for an unset and for an empty variable; this flag keeps
    // the two apart when restoring.
    const bool wasSet = qEnvironmentVariableIsSet("ZORVANE_TLS_CA");
    qunsetenv("ZORVANE_TLS_CA");
    EXPECT_TRUE(TrustedCertificatesFromEnvironment().isEmpty());
    qputenv("ZORVANE_TLS_CA", caFile.toLocal8Bit());
    // The list is read before the variable is restored and compared only afterwards, so a failed
    // comparison cannot leave the environment changed.
    const QList<QSslCertificate> trusted = TrustedCertificatesFromEnvironment();
    if (wasSet)
        qputenv("ZORVANE_TLS_CA", saved);
    else
        qunsetenv("ZORVANE_TLS_CA");
    EXPECT_EQ(trusted, QSslCertificate::fromData(Pair.CertPem, QSsl::Pem));
}

TEST_F(TlsSignInTest, TheServiceRefusesHalfATlsSetUpAndAnUnreadableCertificate)
{
    const QString cert = Files->filePath(QStringLiteral("cert.pem"));
    const QString key = Files->filePath(QStringLiteral("key.pem"));
    const QString notPem = Files->filePath(QStringLiteral("not.pem"));
    {
        QFile f(notPem);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a certificate");
    }
    QTemporaryDir data;
    // Two cases give one half of the pair, two give both halves with one of them not being PEM.
    const QStringList cases[] = {
        {QStringLiteral("--tls-cert"), cert},
        {QStringLiteral("--tls-key"), key},
        {QStringLiteral("--tls-cert"), notPem, QStringLiteral("--tls-key"), key},
        {QStringLiteral("--tls-cert"), cert, QStringLiteral("--tls-key"), notPem},
    };
    for (const QStringList &tls : cases) {
        QProcess service;
        service.start(zvtest::TLocalService::ProgramPath(),
                      QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), data.path()}
                          + tls);
        // The wait is bounded, so a service that accepted its arguments and kept running fails the
        // test here instead of hanging it.
        ASSERT_TRUE(service.waitForFinished(10000)) << tls.join(' ').toStdString();
        EXPECT_EQ(service.exitCode(), 2) << tls.join(' ').toStdString();
        EXPECT_TRUE(service.readAllStandardOutput().isEmpty()); // no port: it never listened
    }
}
