// The local service's user libraries reading what a client uploads: a library archive,
// a client's index at a sync, a patch of asked-for components (and a component file
// alone, sent in a patch). Driven in process, without a socket: the owner uploads, syncs
// and patches, then someone the library is shared with syncs and gets the stored
// components sent back.

#include "../FuzzSupport.h"
#include "../FuzzTargets.h"

#include <HandlersLib.h>
#include <ServiceCore.h>
#include <document/ZipFileEx.h>

#include <QBuffer>
#include <QHttpServer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace zvfuzz;

namespace {

const QStringList LibTables = {QStringLiteral("lib_libraries"), QStringLiteral("lib_entries"),
                               QStringLiteral("lib_shares"),    QStringLiteral("lib_subscriptions"),
                               QStringLiteral("lib_pending"),   QStringLiteral("lib_offers")};
const TAccount Owner{1, QStringLiteral("owner@fuzz.test"), QStringLiteral("owner"), QByteArray()};
const TAccount Friend{2, QStringLiteral("friend@fuzz.test"), QStringLiteral("friend"), QByteArray()};

/** The family's tables and two accounts in a database of this process's memory, made once;
 *  the entry files in a scratch folder. */
const TServiceContext &LibContext()
{
    static QHttpServer *routes = nullptr; // never listens: it only makes the account tables
    static const TServiceContext context = [] {
        TServiceContext c;
        c.ConnectionName = QStringLiteral("zv-fuzz-lib");
        c.DataDir = Scratch(QStringLiteral("service_lib"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), c.ConnectionName);
        db.setDatabaseName(QStringLiteral(":memory:"));
        Check(db.open() && CreateLibTables(c), "the library tables are made");
        return c;
    }();
    if (!routes) {
        routes = new QHttpServer;
        RegisterUserHandlers(*routes, const_cast<TServiceContext &>(context));
        Check(SeedAccountSession(context, Owner.UserID, Owner.Email, Owner.Name, QStringLiteral("owner-token"))
                  && SeedAccountSession(context, Friend.UserID, Friend.Email, Friend.Name, QStringLiteral("friend-token")),
              "the accounts are made");
    }
    return context;
}

QList<qint64> AllLibRows()
{
    QList<qint64> rows;
    for (const QString &t : LibTables) {
        QSqlQuery q(LibContext().Database());
        Check(q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + t) && q.next(), "a table is counted");
        rows << q.value(0).toLongLong();
    }
    return rows;
}

QByteArray Index(const QStringList &components)
{
    QByteArray text = "<lib id=\"AB-CD\" name=\"L\" description=\"d\" version=\"1\">";
    for (const QString &id : components)
        text += "<component id=\"" + id.toUtf8() + "\" name=\"n\" isdeleted=\"False\" createtime=\"2026-01-01 10:00:00 \"/>";
    return text + "</lib>";
}

/** A request of the account: the form parts and the library it names. */
QJsonObject Call(QHttpServerResponse (*route)(const TServiceContext &, const TCaller &), const TAccount &who,
                 const QString &lib, const QList<TFormPart> &form)
{
    TCaller caller;
    caller.Me = who;
    caller.Base = QStringLiteral("http://127.0.0.1:1");
    caller.SubjectID = lib;
    caller.Input.Form = form;
    if (!lib.isEmpty())
        caller.Input.Query = {{QStringLiteral("id"), lib}};
    return QJsonDocument::fromJson(route(LibContext(), caller).data()).object();
}

int Code(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("code")).toInt(-1);
}

TFormPart File(const QByteArray &data)
{
    return {QStringLiteral("file"), QStringLiteral("upload.zip"), data};
}

TFormPart Field(const char *name, const QByteArray &value)
{
    return {QString::fromLatin1(name), QString(), value};
}

} // namespace

int ZvFuzz_service_lib(const uint8_t *data, size_t size)
{
    SetUp();
    // The first byte says what the rest is: 0 a library archive to upload, 1 a patch, 2 the
    // owner's index at a sync, 3 a component file the patch carries as the asked-for "C-1".
    if (size < 1)
        return 0;
    const int mode = data[0] % 4;
    const QByteArray bytes = Bytes(data + 1, size - 1);
    for (const QString &t : LibTables)
        Check(QSqlQuery(LibContext().Database()).exec(QStringLiteral("DELETE FROM ") + t), "a table is emptied");

    if (mode == 0) {
        const QList<qint64> before = AllLibRows();
        const QJsonObject made = Call(LibUploadRoute, Owner, QString(), {File(bytes)});
        Check(Code(made) == 0 || Code(made) == 400, "an upload is stored or refused");
        if (Code(made) != 0) {
            Check(AllLibRows() == before, "a refused upload stores nothing");
            return 0;
        }
        const QString lib = made.value(QStringLiteral("id")).toString();
        // Written back, the index takes no more than a few times the room it was sent in
        // (escaped characters grow; an indented deep index would grow with its depth squared).
        QByteArray copy = bytes, sent;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        TZipFileEx zip;
        zip.Open(&buffer, zmRead);
        for (int i = 0; i < zip.FileCount(); ++i)
            if (zip.GetFileName(i).compare(QLatin1String("index.xml"), Qt::CaseInsensitive) == 0)
                zip.Read(i, sent);
        QSqlQuery stored(LibContext().Database());
        Check(stored.exec(QStringLiteral("SELECT LENGTH(index_xml) FROM lib_libraries")) && stored.next()
                  && stored.value(0).toLongLong() <= 6 * qint64(sent.size()) + 64,
              "a stored index takes no more than a few times what was sent");
        Check(Code(Call(LibSyncRoute, Owner, lib, {Field("version", "1"), File(Index({}))})) == 0,
              "the owner of an uploaded library syncs it");
        return 0;
    }

    const QByteArray base = ZipOf({{QStringLiteral("index.xml"), Index({QStringLiteral("K-1")})},
                                   {QStringLiteral("thumb.png"), QByteArrayLiteral("thumb")},
                                   {QStringLiteral("K-1.xml"), QByteArrayLiteral("<ComponentLib/>")}});
    const QJsonObject made = Call(LibUploadRoute, Owner, QString(), {File(base)});
    Check(Code(made) == 0, "the base library is stored");
    const QString lib = made.value(QStringLiteral("id")).toString();
    Check(QSqlQuery(LibContext().Database())
              .exec(QStringLiteral("INSERT INTO lib_shares (lib_id, user_id) VALUES ('%1', 2)").arg(lib)),
          "the library is shared");

    if (mode == 2) {
        const QJsonObject synced = Call(LibSyncRoute, Owner, lib, {Field("version", "1"), File(bytes)});
        Check(Code(synced) == 0 || Code(synced) == 400, "a sync answers or refuses the index");
    } else {
        const QJsonObject asked = Call(LibSyncRoute, Owner, lib,
                                       {Field("version", "1"), File(Index({QStringLiteral("K-1"), QStringLiteral("C-1")}))});
        Check(Code(asked) == 0 && asked.value(QStringLiteral("toUpload")).toArray() == QJsonArray{QStringLiteral("C-1")},
              "the new component is asked for");
        const QByteArray patch = mode == 1 ? bytes : ZipOf({{QStringLiteral("C-1.xml"), bytes}});
        const QJsonObject patched = Call(LibPatchRoute, Owner, lib, {File(patch)});
        Check(Code(patched) == 0 || Code(patched) == 400, "a patch is stored or refused");
    }
    // Whatever the owner stored is sent back to someone who lacks it, as often as he asks.
    for (int round = 0; round < 2; ++round)
        Check(Code(Call(LibSyncRoute, Friend, lib, {Field("version", "1"), File(Index({}))})) == 0,
              "a shared library syncs");
    return 0;
}
