// The catalogue's search box finds every kind by its English name in each interface
// language, and in a Chinese interface by its Simplified and Traditional Chinese names and
// its pinyin as well, as the icon search finds icons.
#include "MainWindowFixture.h"
#include "ZvLocalService.h"

#include <controls/VaskSearchEdit.h>
#include <document/UZorvComModels.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvLanguage.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QSet>
#include <QTest>

namespace {

using zvtest::MainWindowFixture;

/** Types AText as a user does: Latin characters key by key, every run of other characters
 *  as an input method commits it. */
void TypeText(QWidget *AWidget, const QString &AText)
{
    for (qsizetype i = 0; i < AText.size();) {
        if (AText.at(i).unicode() < 128) {
            QTest::keyClick(AWidget, AText.at(i).toLatin1());
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < AText.size() && AText.at(end).unicode() >= 128)
            ++end;
        QInputMethodEvent commit;
        commit.setCommitString(AText.mid(i, end - i));
        QApplication::sendEvent(AWidget, &commit);
        i = end;
    }
}

class CatalogueSearchTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        FSavedTable = MessageTable.Strings();
        auto languages = std::make_unique<TLanguageManager>(std::make_unique<TLanguageFactory>());
        ASSERT_TRUE(languages->LoadDefaultLanguage());
        ASSERT_TRUE(languages->SwitchLanguage(QStringLiteral("English")));
        SetLanguageManager(std::move(languages));
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        SetLanguageManager(nullptr);
        MessageTable.Assign(FSavedTable);
    }

    /** A language chosen from the window's language menu. */
    void ChooseLanguage(TFrm_Main &AWindow, const QString &AKey)
    {
        for (QAction *a : AWindow.Mu_Language->actions())
            if (a->data().toString() == AKey) {
                a->trigger();
                QCoreApplication::processEvents();
                break;
            }
        ASSERT_EQ(LanguageManager().CurrentLanguageID().LangKey, AKey);
    }

    /** The kinds the box lists for a text typed into it. */
    static QStringList Found(TVaskSearchEdit *AEdit, const QString &AText)
    {
        AEdit->clear();
        TypeText(AEdit, AText);
        EXPECT_TRUE(zvtest::WaitFor([&] { return !AEdit->SearchTimer()->isActive(); }));
        QStringList kinds;
        for (ISearchData *d : AEdit->SearchResults())
            kinds << d->GetKey();
        return kinds;
    }

    QStringList FSavedTable;
};

/** Every kind the box offers, with its names in the built-in languages and its pinyin. */
struct TKindNames
{
    QString Kind;
    QStringList Names; // English first, then the Chinese ones that differ from it
    QString Pinyin;
};

QList<TKindNames> OfferedKinds()
{
    QList<TKindNames> kinds;
    TZorvComModelManager &catalogue = ComModelManager();
    for (int i = 0; i < catalogue.GetCount(); ++i) {
        const TComModelSearchData *d = catalogue.GetItem(i);
        if (!d)
            continue;
        const auto id = MessageIDFromKey(d->Model->TitleMessageName().mid(3));
        EXPECT_TRUE(id.has_value()) << d->GetKey().toStdString();
        if (id)
            kinds.append({d->GetKey(), BuiltInMessageTexts(*id),
                          d->Model->Data().value(QLatin1String("searchText")).toString()});
    }
    return kinds;
}

} // namespace

TEST_F(CatalogueSearchTest, EveryKindIsFoundByItsNamesInEachInterfaceLanguage)
{
    TFrm_Main &w = ShowWindow();
    // The catalogue offers the kinds of the open project's platform: a phone project and a
    // web project between them offer every kind.
    const QString phone = MakeProject(QStringLiteral("phone.zv"), {"Home"}, {}, MtMobile);
    const QString web = MakeProject(QStringLiteral("web.zv"), {"Home"}, {}, MtWeb);
    int classified = 0;
    for (TZorvComModel *m : ComModelManager().AllModels())
        classified += ComModelManager().SearchData().contains(m) ? 1 : 0;
    for (const QString &language :
         {QStringLiteral("English"), QStringLiteral("Chinese"), QStringLiteral("ChineseTraditional")}) {
        // The language menu is offered while no project is open.
        if (language != QLatin1String("English"))
            ChooseLanguage(w, language);
        const bool chinese = language != QLatin1String("English");
        QSet<QString> swept;
        QStringList missing;
        for (const QString &project : {phone, web}) {
            w.OpenProjectFromFile(project, true);
            QCoreApplication::processEvents();
            TVaskSearchEdit *edit = w.Edt_SearchCom;
            ASSERT_NE(edit, nullptr);
            ASSERT_TRUE(edit->isVisible());
            edit->setFocus();
            for (const TKindNames &k : OfferedKinds()) {
                if (swept.contains(k.Kind))
                    continue;
                swept.insert(k.Kind);
                EXPECT_GE(k.Names.size(), 1) << k.Kind.toStdString();
                // English in every interface; a Chinese one adds both Chinese forms and the pinyin.
                const QStringList names = chinese ? k.Names + QStringList{k.Pinyin} : k.Names.mid(0, 1);
                for (const QString &name : names)
                    if (!name.isEmpty() && !Found(edit, name).contains(k.Kind))
                        missing << k.Kind + QStringLiteral(": ") + name;
            }
            edit->CloseDropDown();
            w.CloseProject(false);
            QCoreApplication::processEvents();
        }
        for (TZorvComModel *m : ComModelManager().AllModels())
            if (ComModelManager().SearchData().contains(m) && !swept.contains(m->TypeID()))
                missing << m->TypeID() + QStringLiteral(": offered in neither project");
        EXPECT_EQ(swept.size(), classified) << language.toStdString();
        EXPECT_TRUE(missing.isEmpty()) << language.toStdString() << ": "
                                       << missing.join(QStringLiteral("; ")).toStdString();
    }
}

TEST_F(CatalogueSearchTest, AChineseInterfaceFindsTheTextKindsByTheirEnglishNames)
{
    TFrm_Main &w = ShowWindow();
    ChooseLanguage(w, QStringLiteral("Chinese"));
    w.OpenProjectFromFile(MakeProject(QStringLiteral("web.zv"), {"Home"}), true);
    QCoreApplication::processEvents();
    TVaskSearchEdit *edit = w.Edt_SearchCom;
    ASSERT_TRUE(edit->isVisible());
    edit->setFocus();
    EXPECT_TRUE(Found(edit, QStringLiteral("text area")).contains(QStringLiteral("TextArea")));
    EXPECT_TRUE(Found(edit, QStringLiteral("Text input")).contains(QStringLiteral("TextInput")));
    // What a row shows stays the name in the interface's language.
    QStringList shown;
    for (ISearchData *d : edit->SearchResults())
        if (d->GetKey() == QLatin1String("TextInput"))
            shown << d->GetDisplayName();
    EXPECT_EQ(shown, QStringList{MessageTable[msgComTitleTextInput]});
    edit->CloseDropDown();
}
