#include <foundation/HalvikError.h>
#include <foundation/HalvikStackTrace.h>

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

__attribute__((noinline)) void RaiseFromDeepInside(int ADepth)
{
    if (ADepth > 0) {
        RaiseFromDeepInside(ADepth - 1);
        asm volatile("");  // keeps the recursion a real call
        return;
    }
    throw EHalvikError(QStringLiteral("deep"));
}

} // namespace

TEST(StackTrace, AnExceptionKeepsWhereItWasMadeResolvedToFunctionAndOffset)
{
    QString trace;
    try {
        RaiseFromDeepInside(2);
    } catch (const std::exception &e) {
        // Resolved afterwards, far from where it was raised.
        trace = StackTraceOf(e);
    }
    const QStringList lines = trace.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3) << trace.toStdString();
    // The innermost frames are the raising function, once per call.
    const QRegularExpression frame(
        QStringLiteral("^\\(anonymous namespace\\)::RaiseFromDeepInside\\(int\\)( \\[clone [^]]+\\])? \\+ 0x[0-9a-f]+"));
    int inside = 0;
    for (const QString &line : lines)
        if (frame.match(line).hasMatch())
            ++inside;
    EXPECT_EQ(inside, 3) << trace.toStdString();
    // Nothing but the exception's own making lies above them.
    for (int i = 0; i < lines.size() && !frame.match(lines[i]).hasMatch(); ++i)
        EXPECT_TRUE(lines[i].startsWith(QStringLiteral("EZvException::")) || lines[i].startsWith(QStringLiteral("EHalvikError::")))
            << trace.toStdString();
    // No module names and no absolute addresses.
    EXPECT_FALSE(trace.contains(QRegularExpression(QStringLiteral("0x[0-9a-f]{9,}")))) << trace.toStdString();
    EXPECT_FALSE(trace.contains(QStringLiteral("test_foundation"))) << trace.toStdString();
}

TEST(StackTrace, OtherExceptionsGiveTheCurrentStack)
{
    const QString trace = StackTraceOf(std::runtime_error("plain"));
    EXPECT_TRUE(trace.contains(QStringLiteral("StackTrace_OtherExceptionsGiveTheCurrentStack"))) << trace.toStdString();
}
