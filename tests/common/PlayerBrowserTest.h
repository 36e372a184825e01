#pragma once

// One of the HTML player's browser tests (player/test/*.test.cjs) run in node against
// chromium, the way the test programs that export a package check it in a browser. The
// program that includes this defines ZV_NODE_EXE, ZV_PLAYER_NODE_PATH, ZV_CHROMIUM_EXE and
// ZV_SOURCE_DIR (tests/CMakeLists.txt).

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace zvtest {

/** Runs player/test/@p AScript with @p AVariables in its environment. It passes when node ends
 *  well and its test was not skipped (a script skips when its variable is missing). What node
 *  printed goes to @p AOutput when given. Call it inside ASSERT_NO_FATAL_FAILURE where the
 *  test goes on after it. */
inline void RunPlayerBrowserTest(const QString &AScript, const QList<QPair<QString, QString>> &AVariables,
                                 int ATimeoutMs = 180000, QByteArray *AOutput = nullptr)
{
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NODE_PATH"), QStringLiteral(ZV_PLAYER_NODE_PATH));
    env.insert(QStringLiteral("ZV_CHROMIUM"), QStringLiteral(ZV_CHROMIUM_EXE));
    for (const auto &[name, value] : AVariables)
        env.insert(name, value);
    node.setProcessEnvironment(env);
    node.setProcessChannelMode(QProcess::MergedChannels);
    node.start(QStringLiteral(ZV_NODE_EXE),
               {QStringLiteral("--test"), QStringLiteral(ZV_SOURCE_DIR "/player/test/") + AScript});
    ASSERT_TRUE(node.waitForStarted());
    ASSERT_TRUE(node.waitForFinished(ATimeoutMs));
    const QByteArray out = node.readAll();
    if (AOutput)
        *AOutput = out;
    EXPECT_EQ(node.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(node.exitCode(), 0) << out.toStdString();
    EXPECT_FALSE(out.contains("# skipped 1")) << out.toStdString();
}

} // namespace zvtest
