// The account family ("/user", "/avatar"): registration, sign-in, the user's data and the
// password change. Passwords are kept only as salted PBKDF2 digests and sessions only as
// the SHA-256 of their token, so a copy of the database signs nobody in.
#include "ServiceCore.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QHttpServer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUrl>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <optional>

namespace {

// The rounds and the digest length are not stored with an account, so changing HashRounds or
// HashBytes makes the stored digests stop matching and locks existing accounts out. SaltBytes can
// change for new accounts, because each salt is kept in its row and its own size goes into the
// digest.
constexpr int SaltBytes = 16;
constexpr int HashRounds = 100000;
constexpr int HashBytes = 32;
constexpr int TokenBytes = 32;

// The buffer starts uninitialised, so when RAND_bytes fails an empty array goes back instead of
// its contents. Callers must test for empty before they use the result as a salt, digest or token.
QByteArray RandomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        return QByteArray();
    return bytes;
}

// The same password and salt give the same HashBytes bytes, which is how Login and ResetPassword
// check a password against the stored row. An empty result means the derivation failed, and code
// that stores a digest has to refuse it.
QByteArray PasswordHash(const QString &password, const QByteArray &salt)
{
    const QByteArray text = password.toUtf8();
    QByteArray out(HashBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(text.constData(), static_cast<int>(text.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), static_cast<int>(salt.size()),
                          HashRounds, EVP_sha256(), HashBytes, reinterpret_cast<unsigned char *>(out.data())) != 1)
        return QByteArray();
    return out;
}

bool ValidEmail(const QString &email)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._%+\\-]+@[A-Za-z0-9.\\-]+\\.[A-Za-z]{2,}$"));
    return email.size() <= MaxEmailLength && pattern.match(email).hasMatch();
}

// Length is counted in UTF-16 units, so a character outside the basic plane counts as two.
// Register and ResetPassword apply this rule; Login does not, and a password that breaks it simply
// fails to match there.
bool ValidPassword(const QString &password)
{
    return password.size() >= MinPasswordLength && password.size() <= MaxPasswordLength && !password.contains(QLatin1Char('('))
           && !password.contains(QLatin1Char(')'));
}

// One row of the users table in memory. FindUser fills it by position, so the order of the fields,
// of the SELECT columns and of the value() indexes must change together.
struct TUserRow {
    qint64 ID = 0;
    QString Email;
    QString Name;
    QByteArray Salt;
    QByteArray Hash;
    int Medal = 0;
    // Empty for an account in good standing; otherwise the text Login answers, with code 1003,
    // instead of opening a session.
    QString Abnormal;
};

// No row and a failed query both give nullopt, so a caller cannot tell them apart. A lookup by
// e-mail ignores ASCII case because the column is declared COLLATE NOCASE.
std::optional<TUserRow> FindUser(const TServiceContext &context, const QString &column, const QVariant &value)
{
    QSqlQuery select(context.Database());
    // The column name is one of two fixed names chosen by the caller, never input.
    select.prepare(QStringLiteral("SELECT id, email, name, salt, hash, medal, abnormal FROM users WHERE %1 = ?")
                       .arg(column == QLatin1String("id") ? QStringLiteral("id") : QStringLiteral("email")));
    select.addBindValue(value);
    if (!select.exec() || !select.next())
        return std::nullopt;
    return TUserRow{select.value(0).toLongLong(), select.value(1).toString(),  select.value(2).toString(),
                    select.value(3).toByteArray(), select.value(4).toByteArray(), select.value(5).toInt(),
                    select.value(6).toString()};
}

/** A new session for the user; its token (returned once, stored only as a digest). */
QString NewSession(const TServiceContext &context, qint64 userId)
{
    // The token is 32 random bytes written as 64 hex digits, and the digest is taken over that
    // text, the form in which the client gets it. An empty string means no session was stored, and
    // callers must not answer it as a token.
    const QByteArray raw = RandomBytes(TokenBytes);
    if (raw.isEmpty())
        return QString();
    const QString token = QString::fromLatin1(raw.toHex());
    QSqlQuery insert(context.Database());
    insert.prepare(QStringLiteral("INSERT INTO sessions (token_hash, user_id, ended) VALUES (?, ?, 0)"));
    insert.addBindValue(TokenDigest(token));
    insert.addBindValue(userId);
    if (!insert.exec())
        return QString();
    return token;
}

/** Where the service draws the user's picture: on the host and port the caller used. */
QString AvatarURL(const QString &base, qint64 userId)
{
    // User 42 gets an address ending in "42.png", the only shape of name that Avatar accepts.
    return base + ApiPath("/avatar/") + QString::number(userId) + QStringLiteral(".png");
}

// Sign-in, registration and UserInfo share this object, so a field added here reaches the client
// in all three. Salt, digest and the abnormal message stay out of it.
QJsonObject UserObject(const QString &base, const TUserRow &user)
{
    return QJsonObject{{QStringLiteral("id"), user.ID},
                       {QStringLiteral("email"), user.Email},
                       {QStringLiteral("name"), user.Name},
                       {QStringLiteral("avatar"), AvatarURL(base, user.ID)},
                       {QStringLiteral("medal"), user.Medal}};
}

/** The signed reply of a successful sign-in or registration. */
QHttpServerResponse SignedInReply(const TServiceContext &context, const QString &base, const TUserRow &user,
                                  const QString &token)
{
    // The object has to be complete before SignReply runs, since a field added or changed
    // afterwards would not match the signature.
    QJsonObject reply{{QStringLiteral("code"), 0},
                      {QStringLiteral("message"), QStringLiteral("ok")},
                      {QStringLiteral("sid"), token},
                      {QStringLiteral("user"), UserObject(base, user)}};
    return JsonReply(SignReply(reply, context.Secret));
}

/** Every answer of the family is signed, refusals too: the client checks the signature of
 *  each reply to a signed request before it reads the code. */
const TFamily &UserFamily()
{
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid.
    static const TFamily family{nullptr, QString(), QString(), QString(), true};
    return family;
}

/** With fixtures, the last sign-in's client facts (never its password) for the tests to read. */
QJsonObject &LastLoginFacts()
{
    static QJsonObject facts;
    return facts;
}

/** Stores a new account; the row, or none when the e-mail is taken or storing failed. */
std::optional<TUserRow> CreateUser(const TServiceContext &context, const QString &email, const QString &password,
                                   const QString &name, int medal, bool *taken)
{
    *taken = FindUser(context, QStringLiteral("email"), email).has_value();
    // Testing for a taken address first avoids the costly derivation for an account that cannot be
    // stored.
    if (*taken)
        return std::nullopt;
    const QByteArray salt = RandomBytes(SaltBytes);
    const QByteArray hash = PasswordHash(password, salt);
    if (salt.isEmpty() || hash.isEmpty())
        return std::nullopt;
    QSqlQuery insert(context.Database());
    insert.prepare(QStringLiteral("INSERT INTO users (email, name, salt, hash, medal, abnormal) VALUES (?, ?, ?, ?, ?, '')"));
    insert.addBindValue(email);
    insert.addBindValue(name);
    insert.addBindValue(salt);
    insert.addBindValue(hash);
    insert.addBindValue(medal);
    if (!insert.exec()) {
        *taken = true; // the unique index refused it: another request took the e-mail first
        return std::nullopt;
    }
    // Reading the row back supplies the id the database assigned, which the new session and the
    // avatar address need.
    return FindUser(context, QStringLiteral("email"), email);
}

// Each change draws a fresh salt, and one UPDATE writes salt and digest together so the pair never
// splits. An id without a row also returns true, because the statement still succeeds, so the
// caller must have found the user first. Sessions are left to the caller.
bool SetPassword(const TServiceContext &context, qint64 userId, const QString &password)
{
    const QByteArray salt = RandomBytes(SaltBytes);
    const QByteArray hash = PasswordHash(password, salt);
    if (salt.isEmpty() || hash.isEmpty())
        return false;
    QSqlQuery update(context.Database());
    update.prepare(QStringLiteral("UPDATE users SET salt = ?, hash = ? WHERE id = ?"));
    update.addBindValue(salt);
    update.addBindValue(hash);
    update.addBindValue(userId);
    return update.exec();
}

/** Ends every session of the user except the one whose digest is kept (none: all). */
void EndSessions(const TServiceContext &context, qint64 userId, const QByteArray &keepHash = QByteArray())
{
    QSqlQuery update(context.Database());
    update.prepare(QStringLiteral("UPDATE sessions SET ended = 1 WHERE user_id = ? AND token_hash <> ?"));
    update.addBindValue(userId);
    // A single zero byte stands in for "keep none": no 32-byte digest equals it, so each of the
    // user's sessions matches. An empty array could be bound as SQL NULL, and a comparison with
    // NULL is never true, which would leave them all running.
    update.addBindValue(keepHash.isEmpty() ? QByteArray(1, '\0') : keepHash);
    update.exec();
}

QByteArray AvatarPicture(const QString &name)
{
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5);
    QImage image(64, 64, QImage::Format_ARGB32);
    // Halving a digest byte and adding 64 keeps each channel between 64 (byte 0) and 191 (byte
    // 255), so the near-white figure stands out on any background.
    image.fill(QColor(uchar(digest[0]) / 2 + 64, uchar(digest[1]) / 2 + 64, uchar(digest[2]) / 2 + 64));
    {
        // The inner block ends the painter before the image is saved; painting must be finished by
        // then.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 200));
        painter.drawEllipse(QRectF(20, 10, 24, 24));
        // This ellipse reaches down to y = 78 in a 64-pixel image, so its lower part is cut off
        // and it reads as shoulders under the round head.
        painter.drawEllipse(QRectF(10, 38, 44, 40));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QHttpServerResponse Register(const TServiceContext &context, const TCaller &caller)
{
    const TServiceInput &input = caller.Input;
    const QString email = input.FieldValue(QStringLiteral("email")).trimmed();
    const QString password = input.FieldValue(QStringLiteral("password"));
    if (!ValidEmail(email))
        return Signed(context, 1004, QStringLiteral("Invalid email address"));
    if (!ValidPassword(password))
        return Signed(context, 1005, QStringLiteral("The password must be at least 6 characters"));
    bool taken = false;
    const std::optional<TUserRow> user =
        CreateUser(context, email, password, email.section(QLatin1Char('@'), 0, 0), 0, &taken);
    // This test comes before the one for a missing row, because a taken address also leaves the
    // row empty and would otherwise be answered as a storage error.
    if (taken)
        return Signed(context, 1002, QStringLiteral("The e-mail address is already registered."));
    if (!user)
        return Signed(context, 500, QStringLiteral("Cannot store the account"));
    // The account is already stored here. If only the session fails, it remains, and the user can
    // still get in through Login.
    const QString token = NewSession(context, user->ID);
    if (token.isEmpty())
        return Signed(context, 500, QStringLiteral("Cannot start the session"));
    return SignedInReply(context, caller.Base, *user, token);
}

QHttpServerResponse Login(const TServiceContext &context, const TCaller &caller)
{
    const TServiceInput &input = caller.Input;
    // Recorded before the password is checked, so a refused sign-in replaces the facts too.
    if (context.Fixtures)
        LastLoginFacts() = QJsonObject{{QStringLiteral("rand"), input.FieldValue(QStringLiteral("rand"))},
                                       {QStringLiteral("platform"), input.FieldValue(QStringLiteral("platform"))}};
    const QString email = input.FieldValue(QStringLiteral("email")).trimmed();
    const QString password = input.FieldValue(QStringLiteral("password"));
    const std::optional<TUserRow> user = FindUser(context, QStringLiteral("email"), email);
    // A missing account costs the same digest as a wrong password, so timing tells nothing.
    const QByteArray hash = PasswordHash(password, user ? user->Salt : QByteArray(SaltBytes, '\0'));
    // An unknown address and a wrong password share one answer, so the reply does not reveal which
    // addresses have accounts.
    if (!user || !SameBytes(hash, user->Hash))
        return Signed(context, 1001, QStringLiteral("Wrong e-mail or password."));
    // Checked only after the password matched, so the account's message reaches nobody who merely
    // knows the address.
    if (!user->Abnormal.isEmpty())
        return Signed(context, 1003, user->Abnormal);
    const QString token = NewSession(context, user->ID);
    if (token.isEmpty())
        return Signed(context, 500, QStringLiteral("Cannot start the session"));
    return SignedInReply(context, caller.Base, *user, token);
}

QHttpServerResponse UserInfo(const TServiceContext &context, const TCaller &caller)
{
    const std::optional<TUserRow> user = FindUser(context, QStringLiteral("id"), caller.Me.UserID);
    // The sessions table has no foreign key to users, so a session may name an id without a row;
    // that caller is treated as not signed in.
    if (!user)
        return Refuse(context, UserFamily(), TRefusal::NotSignedIn);
    QJsonObject reply{{QStringLiteral("code"), 0},
                      {QStringLiteral("message"), QStringLiteral("ok")},
                      {QStringLiteral("user"), UserObject(caller.Base, *user)}};
    return JsonReply(SignReply(reply, context.Secret));
}

QHttpServerResponse ResetPassword(const TServiceContext &context, const TCaller &caller)
{
    const TServiceInput &input = caller.Input;
    const TAccount *me = &caller.Me;
    const std::optional<TUserRow> user = FindUser(context, QStringLiteral("id"), me->UserID);
    const QString oldPassword = input.FieldValue(QStringLiteral("oldPassword"));
    const QString newPassword = input.FieldValue(QStringLiteral("newPassword"));
    // The missing row is tested first because the rest of the condition reads its salt and digest.
    if (!user || !SameBytes(PasswordHash(oldPassword, user->Salt), user->Hash))
        return Signed(context, 1001, QStringLiteral("The old password is wrong."));
    if (!ValidPassword(newPassword))
        return Signed(context, 1005, QStringLiteral("The new password mistake"));
    if (!SetPassword(context, user->ID, newPassword))
        return Signed(context, 500, QStringLiteral("Cannot store the password"));
    // Runs only once the new password is stored, so a failed change signs nobody out. Keeping the
    // caller's own digest leaves this session open while the user's others end.
    EndSessions(context, user->ID, me->TokenHash);
    return Signed(context, 0, QStringLiteral("ok"));
}

// The user's picture, drawn from the name; like a picture on a web site it needs no token.
QHttpServerResponse Avatar(const TServiceContext &, const TCaller &caller)
{
    const QString name = caller.Args.at(0);
    // Nineteen digits are as many as the largest 64-bit id has.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{1,19}\\.png$"));
    if (!pattern.match(name).hasMatch())
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    // The whole file name, such as "42.png", is what gets hashed. No account is looked up, so an
    // id nobody has still gets a picture, and renaming an account does not change its colour.
    return QHttpServerResponse(QByteArrayLiteral("image/png"), AvatarPicture(name));
}

// Goes straight to CreateUser without ValidEmail or ValidPassword, so a test can make accounts
// that Register would refuse. A medal that is missing or not a number becomes 0.
QHttpServerResponse SeedUser(const TServiceContext &context, const TCaller &caller)
{
    const TServiceInput &input = caller.Input;
    bool taken = false;
    const std::optional<TUserRow> user =
        CreateUser(context, input.Value(QStringLiteral("email")), input.Value(QStringLiteral("password")),
                   input.Value(QStringLiteral("name")), input.Value(QStringLiteral("medal")).toInt(), &taken);
    if (!user)
        return JsonReply(taken ? 1002 : 500, QStringLiteral("Cannot store the account"));
    return JsonReply(0, QStringLiteral("ok"), QJsonObject{{QStringLiteral("id"), user->ID}});
}

QHttpServerResponse Revoke(const TServiceContext &context, const TCaller &caller)
{
    const TServiceInput &input = caller.Input;
    const std::optional<TUserRow> user = FindUser(context, QStringLiteral("email"), input.Value(QStringLiteral("email")));
    if (!user)
        return JsonReply(404, QStringLiteral("No such account"));
    // With no digest to keep, every session of the account ends.
    EndSessions(context, user->ID);
    return JsonReply(0, QStringLiteral("ok"));
}

QHttpServerResponse SeedAbnormal(const TServiceContext &context, const TCaller &caller)
{
    const TServiceInput &input = caller.Input;
    QSqlQuery update(context.Database());
    update.prepare(QStringLiteral("UPDATE users SET abnormal = ? WHERE email = ?"));
    update.addBindValue(input.Value(QStringLiteral("message")));
    update.addBindValue(input.Value(QStringLiteral("email")));
    // An UPDATE that matches nothing still succeeds, so the row count is what reveals an unknown
    // address. The e-mail is unique, so one is the most it can be.
    if (!update.exec() || update.numRowsAffected() != 1)
        return JsonReply(404, QStringLiteral("No such account"));
    return JsonReply(0, QStringLiteral("ok"));
}

QHttpServerResponse LastLogin(const TServiceContext &, const TCaller &)
{
    return JsonReply(0, QStringLiteral("ok"), LastLoginFacts());
}

/** The fixtures of the client's tests: an account made directly, the last sign-in's
 *  facts, all of an account's sessions ended, and an account marked abnormal with the
 *  message the service then answers. */
QList<TRoute> UserRoutes()
{
    using enum TMethod;
    using enum TWho;
    // UserInfo and ResetPassword read caller.Me, so their routes must stay limited to Account.
    // Avatar reads Args.at(0) and needs the "<arg>" in its path.
    return {
        {.Path = "/user/register", .Method = Post, .Who = Anyone, .Handler = Register, .Signed = true},
        {.Path = "/user/login", .Method = Post, .Who = Anyone, .Handler = Login, .Signed = true},
        {.Path = "/user/userinfo", .Method = GetOrPost, .Who = Account, .Handler = UserInfo, .Signed = true},
        {.Path = "/user/resetpassword", .Method = Post, .Who = Account, .Handler = ResetPassword},
        {.Path = "/avatar/<arg>", .Method = Get, .Who = Anyone, .Handler = Avatar},
        {.Path = "/test/seed/user", .Method = Any, .Who = Anyone, .Handler = SeedUser, .Fixture = true},
        {.Path = "/test/seed/lastlogin", .Method = Any, .Who = Anyone, .Handler = LastLogin, .Fixture = true},
        {.Path = "/test/seed/revoke", .Method = Any, .Who = Anyone, .Handler = Revoke, .Fixture = true},
        {.Path = "/test/seed/abnormal", .Method = Any, .Who = Anyone, .Handler = SeedAbnormal, .Fixture = true},
    };
}

} // namespace

// Opens a session under a token the caller chooses, first creating the account under the given id
// if it is absent. An existing account keeps its e-mail, name and password. False means a
// non-positive id, an empty or overlong token, or a failed write; an account created before the
// session failed stays.
bool SeedAccountSession(const TServiceContext &context, qint64 userId, const QString &email, const QString &name,
                        const QString &token)
{
    if (userId <= 0 || token.isEmpty() || token.size() > MaxTokenLength)
        return false;
    if (!FindUser(context, QStringLiteral("id"), userId)) {
        // Random salt and hash: nobody can sign in with a password to this account.
        const QByteArray salt = RandomBytes(SaltBytes);
        const QByteArray hash = RandomBytes(HashBytes);
        if (salt.isEmpty() || hash.isEmpty())
            return false;
        QSqlQuery insert(context.Database());
        insert.prepare(QStringLiteral("INSERT INTO users (id, email, name, salt, hash, medal, abnormal) "
                                      "VALUES (?, ?, ?, ?, ?, 0, '')"));
        insert.addBindValue(userId);
        // The e-mail column is unique, so the substitute address carries the id: id 7 gives
        // "member7" before the "@", and two seeded accounts do not collide.
        insert.addBindValue(email.isEmpty() ? QStringLiteral("member%1@team.invalid").arg(userId) : email);
        insert.addBindValue(name);
        insert.addBindValue(salt);
        insert.addBindValue(hash);
        if (!insert.exec())
            return false;
    }
    QSqlQuery session(context.Database());
    // The token digest is the primary key, so seeding the same token again moves it to this user
    // and reopens it if it had ended.
    session.prepare(QStringLiteral("INSERT OR REPLACE INTO sessions (token_hash, user_id, ended) VALUES (?, ?, 0)"));
    session.addBindValue(TokenDigest(token));
    session.addBindValue(userId);
    return session.exec();
}

void RegisterUserHandlers(QHttpServer &server, TServiceContext &context)
{
    // NOCASE on the unique e-mail makes addresses that differ only in ASCII case one account.
    // AUTOINCREMENT never hands out a deleted account's id again, so an old session cannot come to
    // belong to a new user. IF NOT EXISTS leaves an existing table as it is, so a column changed
    // here does not reach a database already created.
    CreateTables(context, {QStringLiteral("CREATE TABLE IF NOT EXISTS users (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                          "email TEXT NOT NULL UNIQUE COLLATE NOCASE, name TEXT NOT NULL, "
                                          "salt BLOB NOT NULL, hash BLOB NOT NULL, medal INTEGER NOT NULL DEFAULT 0, "
                                          "abnormal TEXT NOT NULL DEFAULT '')"),
                           QStringLiteral("CREATE TABLE IF NOT EXISTS sessions (token_hash BLOB PRIMARY KEY, "
                                          "user_id INTEGER NOT NULL, ended INTEGER NOT NULL DEFAULT 0)")});
    AddRoutes(server, context, UserFamily(), UserRoutes());
}
