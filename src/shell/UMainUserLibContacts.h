#pragma once

#include <assets/UUserLibRecentContacts.h>

#include <QObject>

/** The recent contacts of the library share dialogs, taken from the team requests; the
 *  window's child, installed while it lives. */
class TMainUserLibContacts : public QObject, public IUserLibRecentContacts
{
    Q_OBJECT
public:
    explicit TMainUserLibContacts(QObject *AWindow);
    ~TMainUserLibContacts() override;
    void GetRecentContacts(QObject *AOwner, std::function<void(const QList<TUserLibRecentContact> &)> ASuccess,
                           std::function<void(const QString &AMessage)> AFail) override;

private:
    IUserLibRecentContacts *FOld = nullptr;
};
