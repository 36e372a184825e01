// The web sites the program sends people to, as the local service stands in for them: the
// product site ("/site"), the help site ("/docs"), the promotion pages ("/promotion") and
// the prototype site ("/prototype"), the program's default roots. Every address below them
// is answered with a small page in the reader's language: the table of pages the program
// opens (foundation/UWebPages.h) gives its title and texts, and an address the table does
// not know gets a page that names it. Also the page a phone's browser lands on when it opens
// the phone preview's address without the viewer app.
#include "ServiceCore.h"

#include <foundation/UViewerAppPage.h>
#include <foundation/UWebPages.h>

#include <QHttpServer>
#include <QUrlQuery>

namespace {

/** What the viewer app is and how to open the prototype: in the language the program's
 *  address names, else in the one the browser asks for. */
QHttpServerResponse ViewerAppPage(const TServiceContext &, const TCaller &caller)
{
    const QByteArray languages =
        caller.Request ? caller.Request->value(QByteArrayLiteral("Accept-Language")) : QByteArray();
    const QString lang =
        caller.Request ? QUrlQuery(caller.Request->url()).queryItemValue(QStringLiteral("lang"), QUrl::FullyDecoded)
                       : QString();
    if (lang.isEmpty())
        return QHttpServerResponse(QByteArrayLiteral("text/html; charset=utf-8"), ViewerAppPageFor(languages));
    const QString key = WebPageLanguage(lang, languages);
    return QHttpServerResponse(
        QByteArrayLiteral("text/html; charset=utf-8"),
        ViewerAppPageHtml([&key](TZorvMessageID AID) { return BuiltInLanguageText(key, AID); }, WebPageLanguageTag(key)));
}

QHttpServerResponse PageOf(TWebRoot root, const TCaller &caller)
{
    const QString rest = caller.Args.value(0);
    const QString path = rest.isEmpty() ? QString() : QLatin1Char('/') + rest;
    QUrlQuery query;
    QByteArray languages;
    if (caller.Request) {
        query = QUrlQuery(caller.Request->url());
        languages = caller.Request->value(QByteArrayLiteral("Accept-Language"));
    }
    const QString language = WebPageLanguage(query.queryItemValue(QStringLiteral("lang"), QUrl::FullyDecoded), languages);
    query.removeAllQueryItems(QStringLiteral("lang"));
    return QHttpServerResponse(QByteArrayLiteral("text/html; charset=utf-8"), WebPageHtml(root, path, query, language));
}

template <TWebRoot Root>
QHttpServerResponse RootPage(const TServiceContext &, const TCaller &caller)
{
    return PageOf(Root, caller);
}

QList<TRoute> SiteRoutes()
{
    using enum TMethod;
    using enum TWho;
    // The first route that matches wins: the viewer-app page before the site's other pages.
    QList<TRoute> routes{
        {.Path = QStringLiteral("/site") + QLatin1String(ViewerAppPagePath), .Method = Get, .Who = Anyone,
         .Handler = ViewerAppPage, .UnderApi = false},
    };
    const auto add = [&routes](TWebRoot root, THandler handler) {
        const QString base = LocalWebRootPath(root);
        routes << TRoute{.Path = base, .Method = Get, .Who = Anyone, .Handler = handler, .UnderApi = false}
               << TRoute{.Path = base + QStringLiteral("/<arg>"), .Method = Get, .Who = Anyone, .Handler = handler,
                         .UnderApi = false, .ArgIsRest = true};
    };
    add(TWebRoot::Site, RootPage<TWebRoot::Site>);
    add(TWebRoot::Docs, RootPage<TWebRoot::Docs>);
    add(TWebRoot::Promotion, RootPage<TWebRoot::Promotion>);
    add(TWebRoot::Prototype, RootPage<TWebRoot::Prototype>);
    return routes;
}

} // namespace

void RegisterSiteHandlers(QHttpServer &server, TServiceContext &context)
{
    AddRoutes(server, context, TFamily(), SiteRoutes());
}
