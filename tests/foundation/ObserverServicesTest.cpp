/*
 * Checks three foundation pieces through their public calls: an observable that delivers messages
 * to observers, a registry that finds services by interface, and a hash set. Observers append
 * their names to a list the test owns, so both delivery and order can be compared, and a counter
 * of live messages shows who freed what. The registry is reached through static calls and shared
 * by the tests, so they compare against the count found at the start and take out what they put
 * in.
 */
#include <foundation/HalvikTypes.h>
#include <foundation/UZorvServices.h>

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Tests compare this with absolute values, so a counted message must be gone before the test that
// created it ends.
int GLiveMessages = 0;

// Its destructor overrides a virtual one, so deleting it through a TMessage pointer still lowers
// the counter.
class TCountedMessage : public TMessage
{
public:
    TCountedMessage() { ++GLiveMessages; }
    ~TCountedMessage() override { --GLiveMessages; }
};

// Logs the name before running the hook, so an observer that throws or changes the registrations
// is still recorded. The list is borrowed and has to outlive the notifications.
class TRecorder : public IObserver
{
public:
    TRecorder(QString name, QStringList *log) : Name(std::move(name)), Log(log) {}
    void DoObserverNotify(TMessage *) override
    {
        Log->append(Name);
        if (OnNotify)
            OnNotify();
    }
    QString Name;
    QStringList *Log;
    std::function<void()> OnNotify;
};

} // namespace

TEST(Observable, RegistrationAndOrder)
{
    auto obs = CreateObservable();
    QStringList log;
    TRecorder a(QStringLiteral("a"), &log), b(QStringLiteral("b"), &log);
    obs->RegObserver(&a);
    obs->RegObserver(&b);
    obs->RegObserver(&a);       // twice keeps one entry
    obs->RegObserver(nullptr);  // ignored
    EXPECT_EQ(obs->GetObserverCount(), 2);
    TMessage msg;
    // The message lives on the stack, so the dispose flag has to be false; true would hand it over
    // for deletion.
    obs->NotifyObservers(&msg, false);
    // The second registration of a does not move it to the end either: the order is a, b and not
    // b, a.
    EXPECT_EQ(log, QStringList({"a", "b"}));
    obs->UnRegObserver(&a);
    obs->UnRegObserver(&a);       // not registered: ignored
    obs->UnRegObserver(nullptr);  // ignored
    EXPECT_EQ(obs->GetObserverCount(), 1);
}

TEST(Observable, DisposeFreesMessageAlways)
{
    auto obs = CreateObservable();
    // With true the call owns the message, and must free it even though nobody receives it.
    obs->NotifyObservers(new TCountedMessage, true); // no observers
    EXPECT_EQ(GLiveMessages, 0);

    QStringList log;
    TRecorder thrower(QStringLiteral("t"), &log);
    thrower.OnNotify = [] { throw std::runtime_error("observer failed"); };
    obs->RegObserver(&thrower);
    // The exception has to reach the caller, and the message has to be freed on the way out.
    EXPECT_THROW(obs->NotifyObservers(new TCountedMessage, true), std::runtime_error);
    EXPECT_EQ(GLiveMessages, 0);

    TCountedMessage kept;
    // Without this the thrower would throw again out of the next call.
    obs->UnRegObserver(&thrower);
    obs->NotifyObservers(&kept, false);
    // The one live message is the local, which leaves scope after this check and brings the
    // counter back to 0.
    EXPECT_EQ(GLiveMessages, 1);
}

TEST(Observable, ChangesDuringNotification)
{
    auto obs = CreateObservable();
    QStringList log;
    TRecorder a(QStringLiteral("a"), &log), b(QStringLiteral("b"), &log), c(QStringLiteral("c"), &log),
        late(QStringLiteral("late"), &log);
    // a removes itself and b, and adds a newcomer; c must still be told, b and
    // the newcomer not in this round.
    a.OnNotify = [&] {
        obs->UnRegObserver(&a);
        obs->UnRegObserver(&b);
        obs->RegObserver(&late);
    };
    obs->RegObserver(&a);
    obs->RegObserver(&b);
    obs->RegObserver(&c);
    TMessage msg;
    obs->NotifyObservers(&msg, false);
    EXPECT_EQ(log, QStringList({"a", "c"}));
    log.clear();
    obs->NotifyObservers(&msg, false);
    // The newcomer was added behind c, so it comes second. The hook of a does not run again
    // because a is no longer registered.
    EXPECT_EQ(log, QStringList({"c", "late"}));
}

namespace {
class IAlpha
{
public:
    virtual ~IAlpha() = default;
    virtual QString Who() const = 0;
};
class IUnused
{
public:
    virtual ~IUnused() = default;
};
// IAlpha stands beside IServiceBase and not below it, so a lookup has to cross from one base to
// the other.
class TAlphaService : public TCommonInterfaced, public IServiceBase, public IAlpha
{
public:
    explicit TAlphaService(QString n) : N(std::move(n)) {}
    QString Who() const override { return N; }
    QString N;
};
// Has no IAlpha base, so a search for IAlpha has to pass over it although it is registered first.
class TPlainService : public IServiceBase
{
};
} // namespace

TEST(ZorvServices, RegisterOrderAndLookup)
{
    TAlphaService first(QStringLiteral("first")), second(QStringLiteral("second"));
    TPlainService plain;
    const int base = TZorvServices::Count();
    EXPECT_FALSE(TZorvServices::RegisterService(nullptr));
    EXPECT_TRUE(TZorvServices::RegisterService(&plain));
    EXPECT_TRUE(TZorvServices::RegisterService(&first));
    EXPECT_FALSE(TZorvServices::RegisterService(&first));
    EXPECT_EQ(TZorvServices::Count(), base + 2);

    IAlpha *found = nullptr;
    ASSERT_TRUE(TZorvServices::Support(found));
    EXPECT_EQ(found->Who(), QStringLiteral("first"));

    // Index 0 puts it first, so it wins over services registered earlier.
    EXPECT_TRUE(TZorvServices::RegisterService(&second, 0));
    // The pointer still holds the first service here, so a successful lookup has to overwrite it.
    ASSERT_TRUE(TZorvServices::Support(found));
    EXPECT_EQ(found->Who(), QStringLiteral("second"));

    // Starts out non-null and is never dereferenced, so the null checked below can only come from
    // the failed lookup.
    IUnused *none = reinterpret_cast<IUnused *>(&plain);
    EXPECT_FALSE(TZorvServices::Support(none));
    EXPECT_EQ(none, nullptr);

    EXPECT_TRUE(TZorvServices::UnRegisterService(&second));
    EXPECT_FALSE(TZorvServices::UnRegisterService(&second));
    EXPECT_EQ(TZorvServices::Get<IAlpha>()->Who(), QStringLiteral("first"));
    TZorvServices::UnRegisterService(&first);
    TZorvServices::UnRegisterService(&plain);
    // IAlpha is local to this file, so once both of its services are gone no other registered
    // service can answer.
    EXPECT_EQ(TZorvServices::Get<IAlpha>(), nullptr);
    EXPECT_EQ(TZorvServices::Count(), base);
}

TEST(ZorvServices, IndexAtCountOrNegativeAppends)
{
    TAlphaService a(QStringLiteral("a")), b(QStringLiteral("b")), c(QStringLiteral("c"));
    const int base = TZorvServices::Count();
    ASSERT_TRUE(TZorvServices::RegisterService(&a));
    ASSERT_TRUE(TZorvServices::RegisterService(&b, TZorvServices::Count())); // == count: appends
    ASSERT_TRUE(TZorvServices::RegisterService(&c, 1000));
    // Lookup gives the first match, so removing the front service each time reveals the whole
    // order: a, then b, then c.
    EXPECT_EQ(TZorvServices::Get<IAlpha>()->Who(), QStringLiteral("a"));
    TZorvServices::UnRegisterService(&a);
    EXPECT_EQ(TZorvServices::Get<IAlpha>()->Who(), QStringLiteral("b"));
    TZorvServices::UnRegisterService(&b);
    EXPECT_EQ(TZorvServices::Get<IAlpha>()->Who(), QStringLiteral("c"));
    TZorvServices::UnRegisterService(&c);
    EXPECT_EQ(TZorvServices::Count(), base);
}

TEST(HashSet, StringsAreCaseSensitive)
{
    THashSet<QString> set;
    EXPECT_TRUE(set.Add(QStringLiteral("abc")));
    EXPECT_FALSE(set.Add(QStringLiteral("abc")));
    EXPECT_TRUE(set.Add(QStringLiteral("Abc")));
    EXPECT_EQ(set.Count(), 2);
    EXPECT_TRUE(set.Contian(QStringLiteral("Abc")));
    EXPECT_FALSE(set.Contian(QStringLiteral("ABC")));
    EXPECT_TRUE(set.Remove(QStringLiteral("abc")));
    EXPECT_FALSE(set.Remove(QStringLiteral("abc")));
    // Counted because the comparison inside the loop would pass unnoticed if the loop never ran.
    int seen = 0;
    for (const QString &s : set) {
        EXPECT_EQ(s, QStringLiteral("Abc"));
        ++seen;
    }
    EXPECT_EQ(seen, 1);
    set.Clear();
    EXPECT_EQ(set.Count(), 0);
}

TEST(HashSet, ObjectsCompareByIdentity)
{
    // Equal text in both objects, so only their addresses can tell them apart.
    TAlphaService a(QStringLiteral("same")), b(QStringLiteral("same"));
    THashSet<TAlphaService *> set;
    EXPECT_TRUE(set.Add(&a));
    EXPECT_TRUE(set.Add(&b));
    EXPECT_FALSE(set.Add(&a));
}

TEST(HashSet, CustomEquality)
{
    // Strings that compare equal must hash equal. Both "abc" and "ABC" are hashed as "abc";
    // hashing the raw text could put them in different buckets, where CiEq would never compare
    // them.
    struct CiHash { size_t operator()(const QString &s) const { return qHash(s.toLower()); } };
    struct CiEq { bool operator()(const QString &a, const QString &b) const { return a.compare(b, Qt::CaseInsensitive) == 0; } };
    THashSet<QString, CiHash, CiEq> set;
    EXPECT_TRUE(set.Add(QStringLiteral("abc")));
    EXPECT_FALSE(set.Add(QStringLiteral("ABC")));
}
