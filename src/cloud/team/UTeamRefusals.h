#pragma once

#include <QJsonObject>
#include <QString>

/**
 * What the user reads for a refusal of the team service (ACode, with the service's
 * English text and its whole reply) to a request on ARoute ("/coprojectlock/lock"): a
 * message of the interface's language chosen by route and code, since a code means
 * different things on different routes (a 409 is a page another member edits, an account
 * already in the project, or a project changed meanwhile). The service's text goes to the
 * log.
 */
QString TeamRefusalText(const QString &ARoute, int ACode, const QString &AServiceText,
                        const QJsonObject &AReply = QJsonObject());

/** Whether that refusal says the account is not a member of the project: the admission's
 *  404, or a 404 on a route that gives the code no meaning of its own. */
bool TeamRefusalMeansNotMember(const QString &ARoute, int ACode, const QJsonObject &AReply = QJsonObject());
