// Whole numbers a reply or a file from outside holds, read into a narrower type: each one is
// range-checked. A variant converts a number past 64 bits with undefined behaviour and cuts
// one past 32 bits to its low bits, so a reply's code of 2^32 read as a success.
#include <foundation/HalvikOptionBase.h>
#include <foundation/UHttpUtilsEx.h>

#include <QJsonValue>

#include <gtest/gtest.h>

#include <limits>

TEST(ReplyNumbers, WholeNumbersOutsideTheRangeReadAsOutside)
{
    constexpr qint64 Low = std::numeric_limits<int>::min(), High = std::numeric_limits<int>::max();
    const struct
    {
        const char *Name;
        QJsonValue Value;
        qint64 Read;
    } cases[] = {
        {"zero", QJsonValue(0), 0},
        {"2^31 - 1", QJsonValue(2147483647.0), 2147483647},
        {"2^31", QJsonValue(2147483648.0), -7},
        {"-2^31", QJsonValue(-2147483648.0), Low},
        {"-2^31 - 1", QJsonValue(-2147483649.0), -7},
        {"2^32, whose low bits are zero", QJsonValue(4294967296.0), -7},
        {"2^63", QJsonValue(9223372036854775808.0), -7},
        {"-2^63", QJsonValue(-9223372036854775808.0), -7},
        {"1e300", QJsonValue(1e300), -7},
        {"-1e300", QJsonValue(-1e300), -7},
        {"a half, away from zero", QJsonValue(2.5), 3},
        {"a negative half", QJsonValue(-2.5), -3},
        {"digits", QJsonValue(QStringLiteral(" 12 ")), 12},
        {"digits past 2^31", QJsonValue(QStringLiteral("2147483648")), -7},
        {"digits past 2^63", QJsonValue(QStringLiteral("99999999999999999999")), -7},
        {"NaN as text", QJsonValue(QStringLiteral("NaN")), 0},
        {"text", QJsonValue(QStringLiteral("ten")), 0},
        {"true", QJsonValue(true), 1},
        {"null", QJsonValue(), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JsonWholeNumber(c.Value, Low, High, -7), c.Read) << c.Name;
    // The full 64-bit range takes what a double holds below 2^63.
    EXPECT_EQ(JsonWholeNumber(QJsonValue(-9223372036854775808.0), std::numeric_limits<qint64>::min(),
                              std::numeric_limits<qint64>::max(), 0),
              std::numeric_limits<qint64>::min());
}

TEST(ReplyNumbers, ACodeNoIntHoldsIsNoSuccess)
{
    for (const char *code : {"4294967296", "-4294967296", "1e300", "9223372036854775808", "\"4294967296\""}) {
        const TApiReply reply = ReadApiReply(QStringLiteral("{\"code\":%1,\"message\":\"m\"}").arg(QLatin1String(code)));
        EXPECT_TRUE(reply.Readable) << code;
        EXPECT_FALSE(reply.Success) << code;
        EXPECT_NE(reply.Code, 0) << code;
    }
    EXPECT_TRUE(ReadApiReply(QStringLiteral("{\"code\":0}")).Success);
    EXPECT_TRUE(ReadApiReply(QStringLiteral("{\"code\":\"0\"}")).Success);
}
