#pragma once

#include "TestSupport.h"
#include "ZipTestSupport.h"

#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvPageFactory.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace projecttest {

/** Puts the project manager factory's class back as it was found, without an
 *  instance, however the test ends: a test that registers another class
 *  leaves the next one the factory it expects. */
class TFactoryClassScope
{
public:
    TFactoryClassScope() : FClass(TProjectManagerFactory::RegisteredFactoryClass()) {}
    ~TFactoryClassScope()
    {
        ReleaseFactoryInstance();
        TProjectManagerFactory::RegisterFactoryClass(FClass);
    }
    TFactoryClassScope(const TFactoryClassScope &) = delete;
    TFactoryClassScope &operator=(const TFactoryClassScope &) = delete;

private:
    TProjectManagerFactoryClass FClass;
};

/** For tests that open and save whole projects: the default factory, a
 *  personal project and an empty image cache, so no test sees another's images. */
class TProjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        CurrentProjectType = ptPersonalProject;
        QDir(TZorvDocument::ImageCacheDir()).removeRecursively();
    }
    void TearDown() override { ReleaseFactoryInstance(); }
};

/** The names of a container's entries, in stored order. */
inline QStringList ZipEntryNames(const QByteArray &container)
{
    ziptest::OpenArchive archive(container, zmRead);
    return archive.zip.FileNames();
}

/** One entry of a container; raises when there is no such entry. */
inline QByteArray ZipEntry(const QByteArray &container, const QString &name)
{
    ziptest::OpenArchive archive(container, zmRead);
    QByteArray bytes;
    archive.zip.Read(name, bytes);
    return bytes;
}

/** Checks a container with Python's zipfile, an independent reader: every
 *  entry must expand with the right CRC. */
inline void ExpectPythonReadsZip(const QByteArray &container)
{
    QTemporaryDir tmp;
    QFile f(tmp.filePath(QStringLiteral("check.zv")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(container);
    f.close();
    QByteArray log;
    EXPECT_EQ(zvtest::RunTool(QStringLiteral("python3"),
                              {QStringLiteral("-c"),
                               QStringLiteral("import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                                              "sys.exit(0 if z.testzip() is None else 1)"),
                               f.fileName()},
                              &log),
              0)
        << log.toStdString();
}

} // namespace projecttest
