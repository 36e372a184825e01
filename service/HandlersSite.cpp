// The web site's pages the program sends people to, under "/site" (the program's default
// web site root): the page a phone's browser lands on when it opens the phone preview's
// address without the viewer app.
#include "ServiceCore.h"

#include <foundation/UViewerAppPage.h>

#include <QHttpServer>

namespace {

/** What the viewer app is and how to open the prototype, in the language the browser asks for. */
QHttpServerResponse ViewerAppPage(const TServiceContext &, const TCaller &caller)
{
    const QByteArray languages =
        caller.Request ? caller.Request->value(QByteArrayLiteral("Accept-Language")) : QByteArray();
    return QHttpServerResponse(QByteArrayLiteral("text/html; charset=utf-8"), ViewerAppPageFor(languages));
}

QList<TRoute> SiteRoutes()
{
    using enum TMethod;
    using enum TWho;
    return {
        {.Path = QStringLiteral("/site") + QLatin1String(ViewerAppPagePath), .Method = Get, .Who = Anyone,
         .Handler = ViewerAppPage, .UnderApi = false},
    };
}

} // namespace

void RegisterSiteHandlers(QHttpServer &server, TServiceContext &context)
{
    AddRoutes(server, context, TFamily(), SiteRoutes());
}
