// Checks the three built-in language tables as the program reads them: the
// compiled-in resources, their byte form, one row per message key in order, and
// texts whose placeholders and line breaks agree across the languages.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringConverter>
#include <QStringList>

namespace {

const QString kIgnoreMarker = QStringLiteral("__IgnoreDataValue__");

struct TableSpec
{
    const char *resource;
    bool utf16WithSignature; // otherwise UTF-8 without a signature
    int sourceColumn;        // column of messages.tsv it is generated from; -1: converted
};

const TableSpec kTables[] = {
    {":/language/LANGUAGE_ENGLISH", true, 1},
    {":/language/LANGUAGE_CHINESE", true, 2},
    {":/language/LANGUAGE_CHINESETRADITIONAL", false, -1},
};

struct ParsedTable
{
    QStringList keys;             // in order of first appearance
    QHash<QString, QString> values;
    int duplicates = 0;
};

QString TrimControls(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

// A reader of the table format kept deliberately small: signature, line ends,
// comments, the first "=" and trimming.
ParsedTable ParseTable(const QByteArray &bytes)
{
    QString text;
    if (bytes.startsWith("\xFF\xFE")) {
        auto decode = QStringDecoder(QStringConverter::Utf16LE);
        text = decode(bytes.mid(2));
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else {
        text = QString::fromUtf8(bytes);
    }
    ParsedTable t;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString &line : lines) {
        if (line.startsWith(u';') || TrimControls(line).isEmpty())
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = TrimControls(line.left(eq));
        if (key.isEmpty())
            continue;
        if (t.values.contains(key))
            ++t.duplicates;
        else
            t.keys.append(key);
        t.values.insert(key, TrimControls(line.mid(eq + 1)));
    }
    return t;
}

QByteArray ReadResource(const char *name)
{
    QFile f(QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The one edited source of the tables: key, English, Simplified Chinese.
struct SourceRows
{
    QStringList keys;
    QHash<QString, QStringList> columns;
};

SourceRows ReadSource()
{
    SourceRows s;
    QFile f(QStringLiteral(ZV_TEST_DATA_DIR "/../../../tools/language/messages.tsv"));
    if (!f.open(QIODevice::ReadOnly))
        return s;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList cols = lines.at(i).split(u'\t');
        s.keys.append(cols.value(0));
        s.columns.insert(cols.value(0), cols);
    }
    return s;
}

// Placeholders a caller fills and the line-break escapes, in order of appearance.
QStringList Placeholders(const QString &text)
{
    QStringList out;
    static const QRegularExpression re(QStringLiteral(R"(%[sd]|\\r\\n)"));
    for (auto it = re.globalMatch(text); it.hasNext();)
        out.append(it.next().captured());
    return out;
}

class BuiltInLanguageTable : public ::testing::TestWithParam<TableSpec>
{};

TEST_P(BuiltInLanguageTable, HasTheFormAndEveryKeyInOrder)
{
    const TableSpec spec = GetParam();
    const QByteArray bytes = ReadResource(spec.resource);
    ASSERT_FALSE(bytes.isEmpty()) << spec.resource << " is not compiled in";

    if (spec.utf16WithSignature) {
        ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
        ASSERT_EQ(bytes.size() % 2, 0);
    } else {
        ASSERT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
        ASSERT_FALSE(bytes.startsWith("\xFF\xFE"));
        auto decode = QStringDecoder(QStringConverter::Utf8);
        const QString s = decode(bytes);
        ASSERT_FALSE(decode.hasError()) << "not valid UTF-8";
        Q_UNUSED(s);
    }

    // Every line ends with CR LF: no lone CR or LF anywhere.
    QString text = spec.utf16WithSignature
                       ? QStringDecoder(QStringConverter::Utf16LE)(bytes.mid(2))
                       : QString::fromUtf8(bytes);
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Messages]\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    EXPECT_EQ(text.count(u'\r'), text.count(u'\n'));
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), text.count(u'\n'));

    const ParsedTable table = ParseTable(bytes);
    const SourceRows source = ReadSource();
    ASSERT_EQ(source.keys.size(), 1764);
    EXPECT_EQ(source.keys.first(), QStringLiteral("OK"));
    EXPECT_EQ(source.keys.last(), QStringLiteral("ProjectTypePersonal"));
    EXPECT_EQ(table.duplicates, 0);
    ASSERT_EQ(table.keys, source.keys);

    for (const QString &key : table.keys) {
        const QString value = table.values.value(key);
        EXPECT_FALSE(value.isEmpty()) << key.toStdString();
        // The tables are generated: a hand edit of the output or a stale run shows here.
        if (spec.sourceColumn >= 0) {
            EXPECT_EQ(value, source.columns.value(key).value(spec.sourceColumn)) << key.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, BuiltInLanguageTable, ::testing::ValuesIn(kTables),
                         [](const ::testing::TestParamInfo<TableSpec> &info) {
                             return std::string(QString::fromLatin1(info.param.resource)
                                                    .section(u'/', -1)
                                                    .toLatin1()
                                                    .constData());
                         });

TEST(BuiltInLanguageTables, PlaceholdersAndIgnoreMarkersAgree)
{
    const ParsedTable en = ParseTable(ReadResource(kTables[0].resource));
    const ParsedTable zh = ParseTable(ReadResource(kTables[1].resource));
    const ParsedTable tw = ParseTable(ReadResource(kTables[2].resource));
    ASSERT_EQ(en.keys.size(), 1764);

    QSet<QString> ignoredEn, ignoredZh, ignoredTw;
    for (const QString &key : en.keys) {
        const QString e = en.values.value(key), s = zh.values.value(key), t = tw.values.value(key);
        if (e == kIgnoreMarker)
            ignoredEn.insert(key);
        if (s == kIgnoreMarker)
            ignoredZh.insert(key);
        if (t == kIgnoreMarker)
            ignoredTw.insert(key);
        if (e == kIgnoreMarker || s == kIgnoreMarker)
            continue;
        if (key == QStringLiteral("InteractionInputDlgInfo")) {
            // English names the event and the command; the Chinese texts also name
            // the target, and their caller passes three values.
            EXPECT_EQ(Placeholders(e), QStringList({"%s", "%s"}));
            EXPECT_EQ(Placeholders(s), QStringList({"%s", "%s", "%s"}));
            EXPECT_EQ(Placeholders(t), QStringList({"%s", "%s", "%s"}));
            continue;
        }
        EXPECT_EQ(Placeholders(s), Placeholders(e)) << key.toStdString();
        EXPECT_EQ(Placeholders(t), Placeholders(e)) << key.toStdString();
    }
    // The loader reads the marker as a present, empty text. Only these keys carry
    // it; English also leaves the chat-group label and the team-management action
    // without a caption.
    const QSet<QString> common = {QStringLiteral("ActivityTips")};
    EXPECT_EQ(ignoredZh, common);
    EXPECT_EQ(ignoredTw, common);
    EXPECT_EQ(ignoredEn, common + QSet<QString>({QStringLiteral("QQGroup"),
                                                 QStringLiteral("EnterpriseActionTeamManager")}));
}

TEST(BuiltInLanguageTables, EnglishKeepsTheTextsOthersRelyOn)
{
    const ParsedTable en = ParseTable(ReadResource(kTables[0].resource));
    const struct
    {
        const char *key;
        const char *text;
    } rows[] = {
        {"OK", "OK"},
        {"Cancel", "Cancel"},
        {"FileIsBeingUsed", "%s file is being occupied by other programs."},
        {"ImportImageProgress", "Importing the %dth image..."},
        {"ProjectTypePersonal", "Personal project"},
        {"ProjectFileFormatInvalid", "Sorry. We find that the project file format invalid and you "
                                     "could restore the file to a previous one among the history "
                                     "projects."},
        {"RootGroup", "Root"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(en.values.value(QString::fromLatin1(row.key)), QString::fromUtf8(row.text)) << row.key;
    EXPECT_EQ(en.values.value(QStringLiteral("TransToImageTips")).count(QStringLiteral("\\r\\n")), 2);

    const ParsedTable zh = ParseTable(ReadResource(kTables[1].resource));
    const ParsedTable tw = ParseTable(ReadResource(kTables[2].resource));
    EXPECT_EQ(zh.values.value(QStringLiteral("RootGroup")), QStringLiteral("根"));
    EXPECT_EQ(tw.values.value(QStringLiteral("RootGroup")), QStringLiteral("根"));
    // Conversion gives Traditional characters, not a copy of the Simplified table.
    EXPECT_EQ(tw.values.value(QStringLiteral("Language")), QStringLiteral("語言"));
}

TEST(BuiltInLanguageTables, ReaderFollowsTheFormatRules)
{
    // The checks above are only as good as this reader, so it gets the format's
    // own edge cases: comments only at column one, the first "=", later values win.
    const QByteArray bytes = "[Messages]\r\n"
                             "  ;x=1\r\n"
                             ";comment=2\n"
                             "Key = a = b\r"
                             "OK=first\r\n"
                             "   \r\n"
                             "=novalue\r\n"
                             "noequals\r\n"
                             "OK= second \t\r\n";
    const ParsedTable t = ParseTable(bytes);
    EXPECT_EQ(t.keys, QStringList({";x", "Key", "OK"}));
    EXPECT_EQ(t.values.value(";x"), "1");
    EXPECT_EQ(t.values.value("Key"), "a = b");
    EXPECT_EQ(t.values.value("OK"), "second");
    EXPECT_EQ(t.duplicates, 1);
}

} // namespace

namespace {

TEST(BuiltInLanguageTables, CommittedTablesMatchTheirGenerator)
{
    // The Traditional table comes from a converter run; this catches a source
    // edit that was committed without regenerating the tables.
    if (!zvtest::HaveTool(QStringLiteral("python3")) || !zvtest::HaveTool(QStringLiteral("opencc")))
        GTEST_SKIP() << "python3 or opencc missing";
    QByteArray output;
    const int rc = zvtest::RunTool(QStringLiteral("python3"),
                                   {QStringLiteral(ZV_TEST_DATA_DIR "/../../../tools/language/gen_language_tables.py"),
                                    QStringLiteral("--check")},
                                   &output);
    EXPECT_EQ(rc, 0) << output.toStdString();
}

} // namespace
