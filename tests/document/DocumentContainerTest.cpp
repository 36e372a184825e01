/*
 * Tests the storage layer under a project: a zip container kept in a stream, an in-memory store of
 * named byte blocks, and the factory that creates both. A container is used between BeforeSave,
 * which opens it on a stream, and AfterSave, which closes it; the tests reopen the same stream to
 * see what was really written. The store is checked for copying on the way in and on the way out.
 * The factory test walks through registration, failed creation and reuse of the single instance,
 * in that order, because each step relies on the state left by the one before.
 */
#include "ProjectTestSupport.h"
#include "ZipTestSupport.h"

#include <document/UZorvDocumentDefaultFactory.h>

#include <QBuffer>
#include <gtest/gtest.h>

using namespace ziptest;

namespace {

// Runs the callable and returns the message of the EZvException it throws. Other exception types
// are not caught here and fail the test.
template <typename F>
QString ErrorOf(F &&f)
{
    try {
        f();
    } catch (const EZvException &e) {
        return e.Message();
    }
    // A marker instead of an empty string, so that a missing exception cannot be mistaken for one
    // with an empty message.
    return QStringLiteral("<no error>");
}

// The order of the entries matters: the test on replacing resources expects the file list to
// follow it.
QByteArray ProjectArchive()
{
    return MakeArchive({{QStringLiteral("Main.zvk"), "<index/>", zcDeflate},
                        {QStringLiteral("Pages/p1.xml"), "<page id=\"1\"/>", zcDeflate},
                        {QStringLiteral("Config/Preview.xml"), "<preview/>", zcDeflate}});
}

} // namespace

TEST(DocumentStrategy, AddResourceReplacesAndMovesToTheEnd)
{
    QByteArray bytes = ProjectArchive();
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadWrite);
    stream.seek(stream.size()); // the strategy rewinds itself

    TProjectDefaultDocumentStrategy s;
    s.BeforeSave(&stream, omReadWrite);
    // Entry names match in any letter case, but a backslash is not taken for a forward slash.
    EXPECT_TRUE(s.IsExist(QStringLiteral("main.zvk")));
    EXPECT_FALSE(s.IsExist(QStringLiteral("Config\\Preview.xml")));
    // The old entry is dropped and the new one appended. Starting from Main, p1, Preview, this
    // gives p1, Preview, Main; removing p1 below leaves Preview, Main, which is the order read
    // back after reopening.
    s.AddResourceBytes(QStringLiteral("Main.zvk"), "<index v=\"2\"/>");
    s.RemoveResource(QStringLiteral("absent.xml")); // nothing happens
    s.RemoveResource(QStringLiteral("PAGES/P1.XML"));
    s.AfterSave();
    EXPECT_FALSE(s.IsOpen());

    // Reopened on the same stream, so the following checks see what AfterSave left there and not
    // state kept in the strategy.
    s.BeforeSave(&stream, omRead);
    EXPECT_EQ(s.GetFileNames(), QStringList({QStringLiteral("Config/Preview.xml"), QStringLiteral("Main.zvk")}));
    EXPECT_EQ(s.GetResourceBytes(QStringLiteral("Main.zvk")), QByteArray("<index v=\"2\"/>"));
    std::unique_ptr<QIODevice> r = s.GetResource(QStringLiteral("Config/Preview.xml"));
    EXPECT_EQ(r->readAll(), QByteArray("<preview/>"));

    QBuffer target;
    target.open(QIODevice::ReadWrite);
    target.write("junk that is longer than the entry");
    s.LoadResource(QStringLiteral("Main.zvk"), &target);
    EXPECT_EQ(target.pos(), 0);
    // The entry has 14 bytes and the old content 34, so only the beginning is compared; what
    // follows the entry is left open.
    EXPECT_TRUE(target.data().startsWith("<index v=\"2\"/>"));
    EXPECT_EQ(ErrorOf([&] { s.GetResource(QStringLiteral("Pages/p1.xml")); }),
              QStringLiteral("The specified file was not found"));
    s.AfterSave();
}

TEST(DocumentStrategy, OpenTwiceAndFailedOpenLeaveItClosed)
{
    QByteArray bytes = ProjectArchive();
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadWrite);
    TProjectDefaultDocumentStrategy s;
    s.BeforeSave(&stream, omRead);
    // A second open is refused while the container is in use. The first one stays open and still
    // has to be closed.
    EXPECT_EQ(ErrorOf([&] { s.BeforeSave(&stream, omRead); }), QStringLiteral("zip object is not freed."));
    s.AfterSave();
    s.AfterSave(); // closing a closed container does nothing

    QByteArray garbage = Bytes(300, false, 3);
    QBuffer bad(&garbage);
    bad.open(QIODevice::ReadOnly);
    // Opening fails on bytes that are no zip archive. The strategy must end up closed, since the
    // same object is opened again on another stream below.
    EXPECT_THROW(s.BeforeSave(&bad, omRead), EZipException);
    EXPECT_FALSE(s.IsOpen());
    // Even a plain query needs an open container; it throws instead of answering false.
    EXPECT_THROW(s.IsExist(QStringLiteral("Main.zvk")), EZvException);

    // An empty stream opened read-write becomes a new container.
    QBuffer fresh;
    fresh.open(QIODevice::ReadWrite);
    s.BeforeSave(&fresh, omReadWrite);
    s.AddResourceBytes(QStringLiteral("Main.zvk"), "x");
    s.AfterSave();
    s.BeforeSave(&fresh, omRead);
    EXPECT_EQ(s.GetFileNames(), QStringList{QStringLiteral("Main.zvk")});
    s.AfterSave();
}

TEST(DocumentDataStore, StoresCopiesByExactId)
{
    TProjectDefaultDocumentDataStore store;
    store.AddBytes(QStringLiteral("Page1"), "first");
    store.AddBytes(QStringLiteral("Page1"), "second");
    // IDs differ by letter case here, unlike the entry names of the container, so this does not
    // overwrite "Page1".
    store.AddBytes(QStringLiteral("page1"), "other case");
    EXPECT_EQ(store.ExtractBytes(QStringLiteral("Page1")), QByteArray("second"));
    EXPECT_EQ(store.ExtractBytes(QStringLiteral("Page1")), QByteArray("second")); // the store keeps its copy
    EXPECT_EQ(store.ExtractBytes(QStringLiteral("page1")), QByteArray("other case"));

    // The source is copied whole, whatever its position, and later changes do not leak in.
    QByteArray src("abcdef");
    QBuffer in(&src);
    in.open(QIODevice::ReadWrite);
    in.seek(4);
    store.AddStream(QStringLiteral("P2"), &in);
    // The buffer works directly on src, so a store that kept the stream or shared its bytes would
    // now return "Xbcdef".
    src[0] = 'X';
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    out.write("0123456789");
    store.ExtractStream(QStringLiteral("P2"), &out);
    EXPECT_EQ(out.pos(), 0);
    EXPECT_EQ(out.data(), QByteArray("abcdef6789")); // written from 0, not truncated

    store.RemoveStream(QStringLiteral("P2"));
    // Removing an ID that was never stored is allowed, whereas extracting a missing one throws.
    store.RemoveStream(QStringLiteral("never"));
    EXPECT_FALSE(store.IsExist(QStringLiteral("P2")));
    EXPECT_EQ(ErrorOf([&] { store.ExtractBytes(QStringLiteral("P2")); }), QStringLiteral("ID not exist."));
    EXPECT_THROW(store.AddBytes(QString(), "x"), EAssertionFailed);
    EXPECT_THROW(store.AddStream(QStringLiteral("P3"), nullptr), EAssertionFailed);
}

namespace {

// Counts the constructions of CountingFactory; the test resets it before registering that class.
int g_made = 0;

class CountingFactory : public TProjectDefaultFactory
{
public:
    explicit CountingFactory(TCreateKey key) : TProjectDefaultFactory(key) { ++g_made; }
};

// Throws while it is being constructed, to show what a failed creation leaves behind.
class FailingFactory : public TProjectDefaultFactory
{
public:
    explicit FailingFactory(TCreateKey key) : TProjectDefaultFactory(key) { throw EZvException(QStringLiteral("boom")); }
};

} // namespace

TEST(ProjectManagerFactory, OneInstanceFromTheRegisteredClass)
{
    projecttest::TFactoryClassScope factoryScope;
    ReleaseFactoryInstance();
    // An empty class description can be registered without complaint; the error comes only when an
    // instance is asked for.
    TProjectManagerFactory::RegisterFactoryClass(TProjectManagerFactoryClass());
    EXPECT_EQ(ErrorOf([] { GetFactoryInstance(); }), QStringLiteral("Instantiation class is empty"));

    TProjectManagerFactory::RegisterFactoryClass<FailingFactory>();
    // The failure must not leave a half-made instance behind, or the CountingFactory registered
    // next would never be created.
    EXPECT_EQ(ErrorOf([] { GetFactoryInstance(); }), QStringLiteral("boom"));

    g_made = 0;
    TProjectManagerFactory::RegisterFactoryClass<CountingFactory>();
    TProjectManagerFactory *f = GetFactoryInstance();
    EXPECT_EQ(GetFactoryInstance(), f);
    EXPECT_EQ(g_made, 1);
    // A later registration does not replace the instance in use.
    TProjectManagerFactory::RegisterFactoryClass<FailingFactory>();
    EXPECT_EQ(GetFactoryInstance(), f);

    IDocumentStrategyPtr s1 = f->CreateDocumentStrategy(), s2 = f->CreateDocumentStrategy();
    // Strategies are made anew on each call, unlike the factory itself, so two documents do not
    // share one open container.
    EXPECT_NE(s1, s2);
    EXPECT_NE(dynamic_cast<TProjectDefaultDocumentStrategy *>(s1.get()), nullptr);
    EXPECT_NE(dynamic_cast<TProjectDefaultDocumentDataStore *>(f->CreateDocumentProxy(s1).get()), nullptr);
    IProjectAlertPtr alert = f->CreateProjectAlert();
    // The default factory's alert gives no prompt and takes messages silently, so code can call it
    // without any user interface.
    EXPECT_FALSE(alert->IsOpenProjectShowPrompt(QStringLiteral("a.zv")));
    alert->Alert(QStringLiteral("nothing shown"));
}
