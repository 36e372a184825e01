// A new component of any kind, and an alert window played in preview, show
// the language's default texts, never the keys those texts are filed under.

#include "KindsPreview.h"
#include "ScopedLanguage.h"

#include <components/UZorvComFactory.h>
#include <components/UZorvTextComponent.h>

#include <QGraphicsScene>

namespace {

// A shown text that contains this is a message key that was never replaced by its text.
const QString DefaultTextPrefix = QStringLiteral("ComDefaultText");

/** Every text component on the scene whose text still holds a default-text key, as "type: text". */
QStringList TextsShowingKeys(QGraphicsScene *AScene)
{
    QStringList found;
    for (QGraphicsItem *item : AScene->items())
        if (auto *t = dynamic_cast<TZorvTextComponent *>(item); t && t->Text().contains(DefaultTextPrefix))
            found << t->TypeID() + QStringLiteral(": ") + t->Text();
    return found;
}

} // namespace

// The parameter is the name of a language, so each test below runs once in every language listed
// at the end.
class DefaultTextLanguage : public KindsPreviewFixture, public ::testing::WithParamInterface<const char *>
{};

TEST_P(DefaultTextLanguage, EveryDefaultTextHasItsEntry)
{
    TScopedLanguage language(QString::fromLatin1(GetParam()));
    ASSERT_TRUE(language.Loaded);
    int keys = 0;
    for (int i = 0; i < ZorvMessageCount; ++i) {
        const auto id = TZorvMessageID(i);
        if (!GetMessageKey(id).startsWith(DefaultTextPrefix))
            continue;
        ++keys;
        // Two separate checks: the language has an entry of its own, and that entry is not just
        // the key repeated.
        EXPECT_TRUE(MessageTable.HasText(id)) << GetMessageKey(id).toStdString();
        EXPECT_NE(MessageTable[id], GetMessageKey(id)) << GetMessageKey(id).toStdString();
    }
    // Without this the loop would pass unnoticed if no key began with the prefix.
    EXPECT_GT(keys, 40);
}

TEST_P(DefaultTextLanguage, NewComponentsOfEveryKindShowTextsNotKeys)
{
    TScopedLanguage language(QString::fromLatin1(GetParam()));
    ASSERT_TRUE(language.Loaded);
    QStringList made;
    for (TZorvComModel *model : ComModelManager().AllModels()) {
        const QString type = model->TypeID();
        // Several models may share a type, and one component of each type is enough.
        if (!GlobalFactory().IsKnownType(type) || made.contains(type))
            continue;
        // An empty page for each kind, so that any key found belongs to the kind named in the
        // message.
        LoadWith(QString());
        try {
            if (!Worker->RootGroup()->CreateNewCom(type, QPointF(20, 20), false, QString()))
                continue;
        } catch (const std::exception &) {
            continue; // a kind this platform has no place for
        }
        made << type;
        EXPECT_EQ(TextsShowingKeys(Worker->scene()), QStringList()) << type.toStdString();
    }
    // Kinds that cannot be created are skipped above, so these are named to make sure the loop did
    // not skip them too.
    for (const char *type : {"Alert", "AlertWindow", "Button", "TextArea", "Tree", "Accordion", "DataGrid"})
        EXPECT_TRUE(made.contains(QString::fromLatin1(type))) << type;
}

TEST_P(DefaultTextLanguage, AnAlertWindowInPreviewShowsTheAlertText)
{
    TScopedLanguage language(QString::fromLatin1(GetParam()));
    ASSERT_TRUE(language.Loaded);
    ASSERT_TRUE(New(QStringLiteral("AlertWindow")));
    ASSERT_TRUE(New(QStringLiteral("Button"), QPointF(300, 300)));
    EnterPreview();
    EXPECT_EQ(TextsShowingKeys(Worker->scene()), QStringList());
    QStringList alertTexts;
    for (QGraphicsItem *item : Worker->scene()->items())
        if (auto *t = dynamic_cast<TZorvTextComponent *>(item); t && t->TypeID() == QLatin1String("Alert"))
            alertTexts << t->Text();
    QString expected = MessageTable[msgComDefaultTextAlert];
    // The played alert shows its text without trailing blanks, so the expected text loses them as
    // well. Codes below 33 are the space and the control characters, line breaks among them.
    while (!expected.isEmpty() && expected.back().unicode() < 33)
        expected.chop(1);
    EXPECT_EQ(alertTexts, QStringList{expected});
    LeavePreview();
}

// The last argument names the runs after their language, English or Chinese, instead of numbering
// them.
INSTANTIATE_TEST_SUITE_P(Languages, DefaultTextLanguage, ::testing::Values("English", "Chinese"),
                         [](const auto &AInfo) { return std::string(AInfo.param); });
