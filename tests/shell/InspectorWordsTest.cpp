// The words the inspector and the catalogue show, read off the real window for every
// kind a page can hold, in English and both Chinese interfaces: every value of an
// enumerated row is shown by its display text (never by its value name), the captions
// of the rows one panel shows tell them apart, and the catalogue names each kind once,
// without a version number.
#include "MainWindowFixture.h"

#include "../editor/KindSweepSupport.h"
#include "ScopedLanguage.h"

#include <components/UZorvGroup.h>
#include <controls/VaskControls.h>
#include <controls/VaskListBox.h>
#include <document/UZorvComModels.h>
#include <document/UZorvDocument.h>
#include <editor/UZorvPageWorker.h>
#include <kinds/ZvKindsRegistration.h>
#include <panels/UPropPanelContainer.h>
#include <panels/UZorvPropertyControl.h>
#include <panels/UZorvPropertyPanel.h>

#include <QApplication>
#include <QCheckBox>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QRegularExpression>

namespace {

using zvtest::MainWindowFixture;

class InspectorWordsTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ZvRegisterKinds();
    }
    void TearDown() override
    {
        if (Window && Window->ProjectManager())
            Window->CloseProject(false);
        MainWindowFixture::TearDown();
    }
    void OpenEmpty(TZorvPlatform APlatform)
    {
        if (Window && Window->ProjectManager())
            Window->CloseProject(false);
        const QString file = MakeProject(QStringLiteral("words-%1.zv").arg(int(APlatform)), {"Page"}, {}, APlatform);
        if (!Window || !Window->isVisible())
            ShowWindow();
        Window->OpenProjectFromFile(file, true);
        ASSERT_NE(Window->PageWorker(), nullptr);
        QCoreApplication::processEvents();
    }
    /** The kind placed on the page and selected, as a double click on the catalogue leaves it. */
    TZorvComponent *PlaceAndSelect(const QString &AKind)
    {
        TZorvRootGroup *root = Window->PageWorker()->RootGroup();
        root->SelNone(false);
        TZorvComponent *c = root->CreateNewCom(AKind, QPointF(40, 40), false, QString());
        if (!c)
            return nullptr;
        root->SelOneItem(c);
        QCoreApplication::processEvents();
        return c;
    }
    void Remove(TZorvComponent *ACom)
    {
        TZorvRootGroup *root = Window->PageWorker()->RootGroup();
        root->SelOneItem(ACom);
        root->DeleteSelComs(false);
        QCoreApplication::processEvents();
    }
    /** The rows the inspector's panels show for the selection, panel by panel. */
    QList<QList<TPropLayout *>> ShownRows() const
    {
        QList<QList<TPropLayout *>> panels;
        auto *box = Window->findChild<TZorvPropPanelContainer *>();
        if (!box)
            return panels;
        for (TZorvPropPanelBase *panel : box->findChildren<TZorvPropPanelBase *>()) {
            if (!panel->isVisibleTo(box))
                continue;
            QList<TPropLayout *> rows;
            for (TPropLayout *row : panel->findChildren<TPropLayout *>())
                if (row->PropObject && row->isVisibleTo(panel))
                    rows << row;
            panels << rows;
        }
        return panels;
    }
};

/** The enumeration the row's property holds on that component; invalid for any other row. */
QMetaEnum RowEnum(const TZorvComponent *ACom, const TPropLayout *ARow)
{
    const QMetaObject *meta = ACom->metaObject();
    const int i = meta->indexOfProperty(ARow->PropObject->PropName().toLatin1().constData());
    if (i < 0)
        return {};
    const QMetaProperty p = meta->property(i);
    return p.isEnumType() && p.metaType().id() != QMetaType::Bool ? p.enumerator() : QMetaEnum();
}

/** The value texts an enumerated row offers: its list's items, or its set's boxes. */
QStringList ValueTexts(TPropLayout *ARow)
{
    QStringList texts;
    QWidget *editor = ARow->Editor();
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
    else if (editor)
        for (QCheckBox *box : editor->findChildren<QCheckBox *>())
            texts << box->text();
    return texts;
}

TEST_F(InspectorWordsTest, EveryEnumeratedRowOfEveryKindShowsItsValuesInTheInterfacesLanguage)
{
    kindsweep::TScopedFontCatalogue fonts;
    int rowsRead = 0;
    for (const TZorvPlatform platform : {MtMobile, MtWeb}) {
        OpenEmpty(platform);
        if (HasFatalFailure())
            return;
        for (const char *language : {"English", "Chinese", "ChineseTraditional"}) {
            TScopedLanguage interface(QString::fromLatin1(language));
            ASSERT_TRUE(interface.Loaded) << language;
            for (const QString &kind : kindsweep::PageKinds(platform)) {
                SCOPED_TRACE((QString::fromLatin1(language) + QLatin1Char(' ') + kind).toStdString());
                TZorvComponent *c = PlaceAndSelect(kind);
                ASSERT_NE(c, nullptr);
                for (const QList<TPropLayout *> &rows : ShownRows()) {
                    QStringList captions;
                    for (TPropLayout *row : rows) {
                        const QString prop = row->PropObject->PropName();
                        // Captions: every one a panel shows tells its row apart from the others.
                        if (row->TextControl && !row->TextControl->text().isEmpty()) {
                            EXPECT_FALSE(captions.contains(row->TextControl->text()))
                                << "two rows captioned \"" << row->TextControl->text().toStdString() << "\" ("
                                << prop.toStdString() << ")";
                            captions << row->TextControl->text();
                        }
                        const QMetaEnum e = RowEnum(c, row);
                        if (!e.isValid())
                            continue;
                        ++rowsRead;
                        const QStringList texts = ValueTexts(row);
                        EXPECT_FALSE(texts.isEmpty()) << prop.toStdString() << ": no values";
                        for (const QString &text : texts) {
                            EXPECT_FALSE(text.trimmed().isEmpty()) << prop.toStdString() << ": a value without text";
                            EXPECT_LT(e.keyToValue(text.toLatin1().constData()), 0)
                                << prop.toStdString() << " shows the value name \"" << text.toStdString() << "\"";
                        }
                    }
                }
                Remove(c);
            }
        }
    }
    EXPECT_GT(rowsRead, 200) << "the sweep read the enumerated rows";
}

TEST_F(InspectorWordsTest, TheCatalogueNamesEachKindOnceWithoutAVersionNumber)
{
    // A name that ends in a number ("Icon button 2") tells the designer of an older kind
    // kept for older pages, not what the kind is.
    const QRegularExpression versioned(QStringLiteral("[0-9０-９]\\s*$"));
    for (const TZorvPlatform platform : {MtMobile, MtWeb}) {
        OpenEmpty(platform);
        if (HasFatalFailure())
            return;
        for (const char *language : {"English", "Chinese", "ChineseTraditional"}) {
            SCOPED_TRACE(language);
            TScopedLanguage interface(QString::fromLatin1(language));
            ASSERT_TRUE(interface.Loaded);
            QStringList names;
            for (TVaskListBox *list : Window->CatalogueLists())
                for (int i = 0; i < list->count(); ++i) {
                    const QListWidgetItem *item = list->item(i);
                    if (item->isHidden())
                        continue;
                    // The basic grid shows pictures, with the name as the tip.
                    const QString name = item->text().isEmpty() ? item->toolTip() : item->text();
                    EXPECT_FALSE(name.trimmed().isEmpty());
                    EXPECT_FALSE(names.contains(name)) << "two kinds named \"" << name.toStdString() << "\"";
                    EXPECT_FALSE(versioned.match(name).hasMatch()) << name.toStdString();
                    names << name;
                }
            EXPECT_GT(names.size(), 80);
            // The older kinds the catalogue no longer offers keep their names on older pages
            // (the outline shows them): no version numbers there either.
            for (TZorvComModel *m : ComModelManager().Models())
                EXPECT_FALSE(versioned.match(m->GetDisplayName()).hasMatch())
                    << m->TypeID().toStdString() << ": " << m->GetDisplayName().toStdString();
        }
    }
}

} // namespace
