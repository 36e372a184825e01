#pragma once

#include <document/UZorvAccountAccess.h>

#include <QString>

namespace zvtest {

/** Signs an account in for the test's lifetime; nobody is signed in afterwards. */
class TScopedAccount : public IZorvAccountAccess
{
public:
    explicit TScopedAccount(const QString &AEmail, const QString &AID = QStringLiteral("42"),
                            const QString &ANick = QStringLiteral("Tester"))
    {
        FUser.Email = AEmail;
        FUser.ID = AID;
        FUser.NickName = ANick;
        RegisterAccountAccess(this);
    }
    ~TScopedAccount() override { RegisterAccountAccess(nullptr); }
    TZorvAccountUser CurrentUser() const override { return FUser; }
    void SetEmail(const QString &AEmail) { FUser.Email = AEmail; }

private:
    TZorvAccountUser FUser;
};

} // namespace zvtest
