#pragma once

// The people the user recently added to team projects, offered by the library's
// recent-share dialog. Declared here, below the cloud library that answers it; the
// window installs the implementation over the team requests.

#include <QList>
#include <QString>

#include <functional>

class QObject;

/** One recent contact: the account id (decimal text) and its e-mail. */
struct TUserLibRecentContact
{
    QString UserID;
    QString Email;
};

class IUserLibRecentContacts
{
public:
    virtual ~IUserLibRecentContacts() = default;
    /** Asks for the recent contacts; exactly one of the procedures runs later on the main
     *  thread, none when @p AOwner is freed first. */
    virtual void GetRecentContacts(QObject *AOwner, std::function<void(const QList<TUserLibRecentContact> &)> ASuccess,
                                   std::function<void(const QString &AMessage)> AFail) = 0;
};

/** Installs the source (not owned; null: none); returns the previous one. */
IUserLibRecentContacts *SetUserLibRecentContacts(IUserLibRecentContacts *AContacts);
IUserLibRecentContacts *UserLibRecentContacts();
