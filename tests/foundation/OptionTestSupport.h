/*
 * Gives option tests a fixture with a private data folder. SetUp points ZORVANE_DATA_DIR at it
 * before dropping the options and resetting the keys, so what loads next comes from there.
 * TearDown drops both again before restoring the variable.
 */
#pragma once

#include <foundation/HalvikSecurityOption.h>
#include <foundation/UZorvaneOptions.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

/** Gives each test a data folder of its own and a fresh options singleton. */
class TOptionFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FOldData = qgetenv("ZORVANE_DATA_DIR");
        qputenv("ZORVANE_DATA_DIR", FDir.path().toUtf8());
        FreeAppOption();
        TSecurityKeys::Reset();
    }

    void TearDown() override
    {
        FreeAppOption();
        TSecurityKeys::Reset();
        qputenv("ZORVANE_DATA_DIR", FOldData);
    }

    QString Path(const QString &name) const { return FDir.path() + QLatin1Char('/') + name; }

    static void WriteFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    static QByteArray ReadFile(const QString &path)
    {
        QFile f(path);
        /* A file that cannot be opened reads the same as an empty one. */
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir FDir;
    QByteArray FOldData;
};
