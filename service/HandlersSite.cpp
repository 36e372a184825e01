// The web site's pages the program sends people to, under "/site" (the program's default
// web site root): the page a phone's browser lands on when it opens the phone preview's
// address without the viewer app.
#include "ServiceCore.h"

#include <foundation/UViewerAppPage.h>

#include <QHttpServer>

namespace {

/** What the viewer app is and how to open the prototype, in the language the browser asks for. */
QHttpServerResponse ViewerAppPage(const QHttpServerRequest &request)
{
    return QHttpServerResponse(QByteArrayLiteral("text/html; charset=utf-8"),
                               ViewerAppPageFor(request.value(QByteArrayLiteral("Accept-Language"))));
}

} // namespace

void RegisterSiteHandlers(QHttpServer &server, TServiceContext &)
{
    // Qt's router takes callables with a call operator, not plain functions.
    server.route(QStringLiteral("/site") + QLatin1String(ViewerAppPagePath),
                 [](const QHttpServerRequest &request) { return ViewerAppPage(request); });
}
