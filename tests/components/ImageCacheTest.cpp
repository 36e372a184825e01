/*
 * Drives the picture cache through the pointers it hands out. The tests write PNG files to a
 * temporary folder, fetch them by name, and judge the result by address, entry count, reference
 * count and decode count. A successful fetch takes one reference, so it is paired with one
 * DecrementReference, and an entry disappears when its last reference is given back. GoogleTest
 * builds a new fixture for each test, so folder and cache start afresh.
 */
#include <components/UZorvImageCache.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <vector>

namespace {

// Uses EXPECT because ASSERT needs a function returning void; after a failed save the path still
// comes back. An existing file is overwritten, which AChangedFileIsReadAgain relies on.
QString WritePng(const QString &APath, const QSize &ASize, QColor AColor)
{
    QImage img(ASize, QImage::Format_ARGB32);
    img.fill(AColor);
    EXPECT_TRUE(img.save(APath, "PNG"));
    return APath;
}

class ImageCacheTest : public ::testing::Test
{
protected:
    // Declared before Cache, so the cache is destroyed first, while the folder still exists.
    QTemporaryDir Dir;
    TZorvImageCache Cache;
    QString Path(const QString &AName) const { return Dir.filePath(AName); }
};

TEST_F(ImageCacheTest, IdenticalBytesUnderTwoNamesShareOneEntry)
{
    const QString a = WritePng(Path("a.png"), {10, 5}, Qt::red);
    ASSERT_TRUE(QFile::copy(a, Path("copy of a.png")));

    const QImage *first = Cache.GetBitmap(a);
    const QImage *second = Cache.GetBitmap(Path("copy of a.png"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(Cache.Count(), 1);
    EXPECT_EQ(Cache.RefCountOf(first), 2);
    EXPECT_EQ(first->size(), QSize(10, 5));
    EXPECT_EQ(Cache.DecodeCount(), 1);

    // The key is the content digest: a lookup by it takes a third reference.
    EXPECT_EQ(Cache.GetBitmapByMD5(Cache.MD5Of(first)), first);
    EXPECT_EQ(Cache.RefCountOf(first), 3);
    Cache.DecrementReference(first);

    Cache.DecrementReference(first);
    EXPECT_EQ(Cache.Count(), 1) << "one holder is left";
    Cache.DecrementReference(second);
    EXPECT_EQ(Cache.Count(), 0);

    // The old pointers are dead here. A new picture could land at the same address, so the decode
    // count, not the address, shows the second read.
    const QImage *again = Cache.GetBitmap(a);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Cache.DecodeCount(), 2) << "a freed picture is decoded anew";
    Cache.DecrementReference(again);
}

TEST_F(ImageCacheTest, DifferentContentGetsItsOwnEntry)
{
    const QImage *red = Cache.GetBitmap(WritePng(Path("r.png"), {4, 4}, Qt::red));
    const QImage *blue = Cache.GetBitmap(WritePng(Path("b.png"), {4, 4}, Qt::blue));
    ASSERT_TRUE(red && blue);
    EXPECT_NE(red, blue);
    EXPECT_EQ(Cache.Count(), 2);
    Cache.DecrementReference(red);
    Cache.DecrementReference(blue);
}

TEST_F(ImageCacheTest, UnusableNamesYieldNilAndLeaveTheCacheAlone)
{
    QFile text(Path("not a picture.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain words");
    text.close();

    // An empty name, an absent file, text under a picture's extension, and a folder.
    for (const QString &name : {QString(), Path("missing.png"), Path("not a picture.png"), Dir.path()})
    {
        EXPECT_EQ(Cache.GetBitmap(name), nullptr) << name.toStdString();
        EXPECT_EQ(Cache.Count(), 0);
    }
    EXPECT_EQ(Cache.GetBitmapByMD5("0123456789ABCDEF0123456789ABCDEF"), nullptr);
    EXPECT_EQ(Cache.Count(), 0);
}

TEST_F(ImageCacheTest, ReleasingNilOrAForeignPictureChangesNothing)
{
    const QImage *held = Cache.GetBitmap(WritePng(Path("h.png"), {3, 3}, Qt::green));
    ASSERT_NE(held, nullptr);
    QImage foreign(3, 3, QImage::Format_ARGB32);
    Cache.DecrementReference(nullptr);
    Cache.DecrementReference(&foreign);
    EXPECT_EQ(Cache.RefCountOf(held), 1);
    Cache.DecrementReference(held);
}

TEST_F(ImageCacheTest, RelativeNamesAreNotLookedUpInTheWorkingFolder)
{
    // Seen from a/b, "../../x.png" does lead to this file, so the null results come from the name
    // being relative and not from a missing file.
    WritePng(Path("x.png"), {2, 2}, Qt::black);
    QDir(Dir.path()).mkpath("a/b");
    const QString oldCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Path("a/b")));
    const QImage *viaParent = Cache.GetBitmap("../../x.png");
    const QImage *plain = Cache.GetBitmap("../../x.png");
    // The working folder belongs to the whole process, so it is restored before the checks.
    QDir::setCurrent(oldCurrent);
    EXPECT_EQ(viaParent, nullptr);
    EXPECT_EQ(plain, nullptr);
    EXPECT_EQ(Cache.DecodeCount(), 0);
}

TEST_F(ImageCacheTest, AChangedFileIsReadAgain)
{
    const QString p = WritePng(Path("c.png"), {2, 2}, Qt::red);
    const QImage *before = Cache.GetBitmap(p);
    ASSERT_NE(before, nullptr);
    // The first picture is still held, so its address cannot be reused and comparing the two
    // pointers is meaningful.
    WritePng(p, {6, 3}, Qt::blue);
    const QImage *after = Cache.GetBitmap(p);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(before, after);
    EXPECT_EQ(after->size(), QSize(6, 3));
    Cache.DecrementReference(before);
    Cache.DecrementReference(after);
}

TEST_F(ImageCacheTest, ConcurrentRequestsShareOnePicture)
{
    const QString p = WritePng(Path("t.png"), {64, 64}, Qt::magenta);
    ASSERT_TRUE(QFile::copy(p, Path("t2.png")));
    constexpr int kThreads = 8;
    // Sized up front: each thread writes just its own slot, so the vector needs no lock.
    std::vector<const QImage *> got(kThreads, nullptr);
    std::vector<QThread *> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.push_back(QThread::create([&, i] { got[i] = Cache.GetBitmap(Path(i % 2 ? "t.png" : "t2.png")); }));
    for (QThread *t : threads)
        t->start();
    for (QThread *t : threads)
    {
        // A QThread must have finished before it is deleted, and the slots are read after these
        // waits.
        t->wait();
        delete t;
    }
    for (const QImage *g : got)
        EXPECT_EQ(g, got[0]);
    EXPECT_EQ(Cache.Count(), 1);
    EXPECT_EQ(Cache.RefCountOf(got[0]), kThreads);
    for (const QImage *g : got)
        Cache.DecrementReference(g);
    EXPECT_EQ(Cache.Count(), 0);
}

} // namespace
