#pragma once

#include <QString>

/**
 * What the document needs of the signed-in account: who the current user is,
 * for lock information, authors and last editors of team-project nodes. The
 * accounts code registers its implementation at start-up; without one nobody
 * is signed in.
 */
struct TZorvAccountUser
{
    /** The account ID as text (decimal digits for a signed-in user). */
    QString ID;
    QString NickName;
    QString Email;

    /** The ID as a team member number; 0 when it is not a number. */
    qint32 IDAsInteger() const;
};

class IZorvAccountAccess
{
public:
    virtual ~IZorvAccountAccess() = default;
    /** The signed-in user; an empty ID when nobody is signed in. */
    virtual TZorvAccountUser CurrentUser() const = 0;
};

/** Installs the account access (not owned; null removes it). */
void RegisterAccountAccess(IZorvAccountAccess *AAccess);
/** The current user, or an empty one when no access is registered. */
TZorvAccountUser CurrentAccountUser();
