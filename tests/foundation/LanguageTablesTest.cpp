// Checks the three built-in language tables as the program reads them: the
// compiled-in resources, their byte form, one row per message identifier in
// order, texts whose placeholders and line breaks agree across the languages,
// and a load through the language loader that reports no missing key.
#include "TestSupport.h"

#include <foundation/HalvikFileReader.h>
#include <foundation/UMessageID.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvMessageLoader.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QResource>
#include <QSet>
#include <QString>
#include <QStringConverter>
#include <QStringList>

namespace {

const QString kIgnoreMarker = QStringLiteral("__IgnoreDataValue__");

struct TableCase
{
    const char *languageKey;
    bool utf16WithSignature; // otherwise UTF-8 without a signature
    int sourceColumn;        // column of messages.tsv it is generated from; -1: converted
};

const TableCase kTables[] = {
    {"English", true, 1},
    {"Chinese", true, 2},
    {"ChineseTraditional", false, -1},
};

QString ResourceName(const char *languageKey)
{
    return QStringLiteral(":/language/LANGUAGE_") + QString::fromLatin1(languageKey).toUpper();
}

QByteArray ReadResource(const char *languageKey)
{
    QFile f(ResourceName(languageKey));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

TPropertyFileReader ReadTable(const char *languageKey)
{
    TPropertyFileReader reader;
    reader.LoadFromBytes(ReadResource(languageKey));
    return reader;
}

QStringList IdentifierKeys()
{
    QStringList keys;
    for (int i = 0; i < ZorvMessageCount; ++i)
        keys.append(GetMessageKey(static_cast<TZorvMessageID>(i)));
    return keys;
}

// The one edited source of the tables: key, English, Simplified Chinese.
QHash<QString, QStringList> ReadSource()
{
    QHash<QString, QStringList> rows;
    QFile f(QStringLiteral(ZV_TEST_DATA_DIR "/../../../tools/language/messages.tsv"));
    if (!f.open(QIODevice::ReadOnly))
        return rows;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList cols = lines.at(i).split(u'\t');
        rows.insert(cols.value(0), cols);
    }
    return rows;
}

/** The rows of messages.tsv below its header line. */
qsizetype SourceRowCount()
{
    QFile f(QStringLiteral(ZV_TEST_DATA_DIR "/../../../tools/language/messages.tsv"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts).size() - 1;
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

class BuiltInLanguageTable : public ::testing::TestWithParam<TableCase>
{};

TEST_P(BuiltInLanguageTable, HasTheFormAndEveryKeyInOrder)
{
    const TableCase tableCase = GetParam();
    const QByteArray bytes = ReadResource(tableCase.languageKey);
    ASSERT_FALSE(bytes.isEmpty()) << tableCase.languageKey << " is not compiled in";
    // Stored as they are, so that a switch reads them in place instead of inflating a copy.
    EXPECT_EQ(QResource(ResourceName(tableCase.languageKey)).compressionAlgorithm(), QResource::NoCompression);

    QString text;
    if (tableCase.utf16WithSignature) {
        ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
        ASSERT_EQ(bytes.size() % 2, 0);
        text = QStringDecoder(QStringConverter::Utf16LE)(bytes.mid(2));
    } else {
        ASSERT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
        ASSERT_FALSE(bytes.startsWith("\xFF\xFE"));
        auto decode = QStringDecoder(QStringConverter::Utf8);
        text = decode(bytes);
        ASSERT_FALSE(decode.hasError()) << "not valid UTF-8";
    }
    // Every line ends with CR LF: no lone CR or LF anywhere.
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Messages]\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), text.count(u'\n'));
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), text.count(u'\r'));
    // One row per line: a repeated key would hide behind the reader's merge.
    EXPECT_EQ(text.count(u'\n'), ZorvMessageCount + 1);

    const TPropertyFileReader table = ReadTable(tableCase.languageKey);
    // The count follows messages.tsv exactly (one identifier per row, no key twice), so adding
    // a message needs no edit here.
    ASSERT_GE(ZorvMessageCount, 1764);
    ASSERT_EQ(table.Count(), ZorvMessageCount);
    const QStringList keys = IdentifierKeys();
    const QHash<QString, QStringList> source = ReadSource();
    ASSERT_EQ(SourceRowCount(), ZorvMessageCount);
    ASSERT_EQ(source.size(), ZorvMessageCount);
    for (int i = 0; i < ZorvMessageCount; ++i) {
        ASSERT_EQ(table.Names(i), keys.at(i)) << "row " << i;
        const QString value = table.Values(keys.at(i));
        EXPECT_FALSE(value.isEmpty()) << keys.at(i).toStdString();
        // The tables are generated: a hand edit of the output or a stale run shows here.
        if (tableCase.sourceColumn >= 0) {
            EXPECT_EQ(value, source.value(keys.at(i)).value(tableCase.sourceColumn)) << keys.at(i).toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, BuiltInLanguageTable, ::testing::ValuesIn(kTables),
                         [](const ::testing::TestParamInfo<TableCase> &info) {
                             return std::string(info.param.languageKey);
                         });

TEST(BuiltInLanguageTables, PlaceholdersAndIgnoreMarkersAgree)
{
    const TPropertyFileReader en = ReadTable("English");
    const TPropertyFileReader zh = ReadTable("Chinese");
    const TPropertyFileReader tw = ReadTable("ChineseTraditional");
    ASSERT_EQ(en.Count(), ZorvMessageCount);

    QSet<QString> ignoredEn, ignoredZh, ignoredTw;
    for (const QString &key : IdentifierKeys()) {
        const QString e = en.Values(key), s = zh.Values(key), t = tw.Values(key);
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

class BuiltInOnly : public ILanguageDefaultLocale
{
public:
    bool IsDefaultLanguage(const QString &key) const override { return Keys().contains(key); }
    TZorvLanguageLocale GetLanguageLocale(const QString &key) const override
    {
        return key == QStringLiteral("English") ? mslEnglish : mslChinese;
    }
    QStringList GetDefaultLanguageListByLocale(TZorvLanguageLocale locale) const override
    {
        return locale == mslEnglish ? QStringList{QStringLiteral("English")}
                                    : QStringList{QStringLiteral("Chinese"), QStringLiteral("ChineseTraditional")};
    }

private:
    static QStringList Keys() { return {"English", "Chinese", "ChineseTraditional"}; }
};

class RecordErrors : public IMessageLoaderErrorCallback
{
public:
    void CallbackLoadErrorInfo(bool, const QString &info) override { Errors.append(info); }
    QStringList Errors;
};

TEST(BuiltInLanguageTables, LoadThroughTheLanguageLoaderWithNothingMissing)
{
    BuiltInOnly locale;
    RecordErrors errors;
    TLanguageMessageLoader loader(&locale, &errors);
    const QList<TZorvLanguageID> languages = BuiltInLanguages();
    ASSERT_EQ(languages.size(), 3);

    QHash<QString, TMessageStrings> loaded;
    for (const TZorvLanguageID &id : languages) {
        const TMessageStrings strings = loader.LoadLanguage(languages.at(1), id);
        EXPECT_EQ(strings.size(), ZorvMessageCount) << id.LangKey.toStdString();
        loaded.insert(id.LangKey, strings);
    }
    EXPECT_TRUE(errors.Errors.isEmpty()) << errors.Errors.join(u'\n').toStdString();

    const TMessageStrings &en = loaded.value(QStringLiteral("English"));
    const TMessageStrings &zh = loaded.value(QStringLiteral("Chinese"));
    const TMessageStrings &tw = loaded.value(QStringLiteral("ChineseTraditional"));
    ASSERT_EQ(en.size(), ZorvMessageCount);
    EXPECT_EQ(en.at(msgOK), QStringLiteral("OK"));
    EXPECT_EQ(en.at(msgCancel), QStringLiteral("Cancel"));
    EXPECT_EQ(en.at(msgFileIsBeingUsed), QStringLiteral("%s file is being occupied by other programs."));
    EXPECT_EQ(en.at(msgImportImageProgress), QStringLiteral("Importing the %dth image..."));
    EXPECT_EQ(en.at(msgProjectTypePersonal), QStringLiteral("Personal project"));
    EXPECT_EQ(en.at(msgTransToImageTips).count(QStringLiteral("\r\n")), 2);
    EXPECT_FALSE(en.at(msgTransToImageTips).contains(QStringLiteral("\\r\\n")));
    EXPECT_TRUE(en.at(msgActivityTips).isEmpty());
    EXPECT_TRUE(en.at(msgQQGroup).isEmpty());
    EXPECT_EQ(zh.at(msgQQGroup), QStringLiteral("QQ群"));
    EXPECT_EQ(zh.at(msgRootGroup), QStringLiteral("根"));
    EXPECT_EQ(tw.at(msgRootGroup), QStringLiteral("根"));
    // Conversion gives Traditional characters, not a copy of the Simplified table.
    EXPECT_EQ(zh.at(msgLanguage), QStringLiteral("语言"));
    EXPECT_EQ(tw.at(msgLanguage), QStringLiteral("語言"));
}

TEST(BuiltInLanguageTables, CommittedOutputMatchesTheGenerator)
{
    // The Traditional table and the identifier header come from a generator
    // run; this catches a source edit committed without regenerating.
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
