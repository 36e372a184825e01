// The words and numbers the inspector and the catalogue show, read off the real window
// for every kind a page can hold, in English and both Chinese interfaces: every value
// of an enumerated row is shown by its display text (never by its value name), the
// captions of the rows one panel shows tell them apart, the catalogue names each kind
// once, without a version number, and a popup's content is placed where it is drawn.
#include "MainWindowFixture.h"

#include "../editor/KindSweepSupport.h"
#include "ScopedLanguage.h"
#include "TestSupport.h"

#include <components/UZorvGroup.h>
#include <components/UZorvPopupPanel.h>
#include <document/ZipFileEx.h>
#include <controls/VaskControls.h>
#include <controls/VaskListBox.h>
#include <controls/VaskSmallControls.h>
#include <document/UZorvComModels.h>
#include <document/UZorvDocument.h>
#include <foundation/UMessageID.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvMessageLoader.h>
#include <editor/UZorvPageWorker.h>
#include <kinds/ZvKindsRegistration.h>
#include <panels/UPropPanelContainer.h>
#include <panels/UZorvPropertyControl.h>
#include <panels/UZorvPropertyPanel.h>

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QSet>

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

/** The texts the table holds in the language loaded now: the words a name may be. */
QSet<QString> TableTexts()
{
    QSet<QString> names;
    for (int id = 0; id < ZorvMessageCount; ++id)
        names << MessageTable[TZorvMessageID(id)];
    return names;
}

// The parts a kind makes for itself (a scroll view's content and border, a stack panel's
// panels, a content panel's layers, ...) are named in the outline and the status bar as the
// designer knows them: by words of the interface's language (a name in Latin letters is one the
// table holds in that language), never by the program's own names ("Border", "contentPanel")
// nor as unknown.
TEST_F(InspectorWordsTest, EveryChildAKindMakesForItselfIsNamedInTheInterfacesLanguage)
{
    kindsweep::TScopedFontCatalogue fonts;
    OpenEmpty(MtWeb);
    if (HasFatalFailure())
        return;
    QStringList unknown;
    for (const QString &u : BuiltInMessageTexts(msgUnknown))
        unknown << u;
    int parts = 0;
    for (const char *language : {"English", "Chinese", "ChineseTraditional"}) {
        TScopedLanguage interface(QString::fromLatin1(language));
        ASSERT_TRUE(interface.Loaded) << language;
        const QSet<QString> names = TableTexts();
        QStringList problems;
        for (const QString &kind : kindsweep::PageKinds(MtWeb)) {
            TZorvComponent *c = PlaceAndSelect(kind);
            ASSERT_NE(c, nullptr) << kind.toStdString();
            QList<TZorvComponent *> all;
            std::function<void(TZorvComponent *)> walk = [&](TZorvComponent *AParent) {
                if (auto *g = qobject_cast<TZorvGroupBase *>(AParent))
                    for (TZorvComponent *child : g->Items()) {
                        all << child;
                        walk(child);
                    }
            };
            walk(c);
            for (TZorvComponent *part : all) {
                ++parts;
                // What the outline's row shows and what the status bar shows.
                const QString name = part->GetDisplayName();
                const QString row = part->Caption().isEmpty() || part->Caption() == name
                                        ? name
                                        : QStringLiteral("%1 (%2)").arg(part->Caption(), name);
                const bool ascii = std::all_of(name.cbegin(), name.cend(), [](QChar ch) { return ch.unicode() < 128; });
                const bool internal = name.isEmpty() || (ascii && !names.contains(name)) ||
                                      std::any_of(unknown.cbegin(), unknown.cend(), [&](const QString &u) { return row.contains(u); }) ||
                                      (!part->Alias().isEmpty() &&
                                       (name == part->Alias() || row.contains(QLatin1Char('(') + part->Alias() + QLatin1Char(')'))));
                if (internal)
                    problems << kind + QStringLiteral(": ") + part->TypeID() + QStringLiteral(" shows as \"") + row +
                                    QLatin1Char('"');
            }
            Remove(c);
        }
        problems.removeDuplicates();
        EXPECT_EQ(problems.join(u'\n').toStdString(), std::string()) << language;
    }
    EXPECT_GT(parts, 30) << "the sweep read the kinds' parts";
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

TEST_F(InspectorWordsTest, APopupsContentIsPlacedInTheInspectorWhereItIsDrawnOnThePage)
{
    // The older phone project: its alert window holds an alert the file puts at (63, 252), its
    // pop-up menu a list at (215, 0); reading the page wraps each in a content of its own.
    const QString file = Dir.filePath(QStringLiteral("older-phone.zv"));
    TZipFileEx::ZipDirectoryContents(file, zvtest::DataPath(QStringLiteral("projects/older-phone")));
    ShowWindow();
    Window->resize(1600, 1000);
    Window->OpenProjectFromFile(file, true);
    ASSERT_EQ(ShownPage(), QStringLiteral("Popups"));
    TZorvPageWorker *worker = Window->PageWorker();
    TZorvRootGroup *root = worker->RootGroup();
    auto spin = [this](const char *AProp) -> TVaskSpinBox * {
        auto *box = Window->findChild<TZorvPropPanelContainer *>();
        for (TZorvPropPanelBase *p : box->findChildren<TZorvPropPanelBase *>())
            if (TPropLayout *row = p->RowOf(QString::fromLatin1(AProp)); row && row->isVisibleTo(box))
                if (auto *s = qobject_cast<TVaskSpinBox *>(row->Editor()))
                    return s;
        return nullptr;
    };
    struct TCase
    {
        const char *Popup, *Inner;
        QPointF Stored;
    };
    for (const TCase &c : {TCase{"P_ALERT", "P_ALERT_IN", QPointF(63, 252)}, TCase{"P_MENU", "P_MENU_IN", QPointF(215, 0)}}) {
        SCOPED_TRACE(c.Popup);
        auto *popup = qobject_cast<TZorvPopupPanelBase *>(root->GetComByID(QString::fromLatin1(c.Popup), false));
        ASSERT_TRUE(popup && popup->Content());
        // The designer double-clicks the popup and clicks what it holds.
        const QPoint at = worker->mapFromScene(popup->mapToScene(popup->boundingRect().center()));
        QTest::mouseClick(worker->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(worker->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        TZorvComponent *inner = root->GetComByID(QString::fromLatin1(c.Inner), true);
        ASSERT_NE(inner, nullptr);
        const QPoint onInner = worker->mapFromScene(inner->mapToScene(QPointF(12, 12)));
        QTest::mouseClick(worker->viewport(), Qt::LeftButton, {}, onInner);
        QCoreApplication::processEvents();
        ASSERT_EQ(worker->ActiveGroup()->SelItems(), QList<TZorvComponent *>{inner});
        // Drawn over the page where the file puts it, and shown there.
        const QPointF drawn = inner->mapToItem(popup, QPointF(0, 0));
        EXPECT_EQ(drawn, c.Stored);
        TVaskSpinBox *x = spin("X"), *y = spin("Y");
        ASSERT_TRUE(x && y);
        EXPECT_EQ(QPointF(x->value(), y->value()), c.Stored);
        // A place typed into the row puts it there on the page, as one undo step.
        x->setFocus();
        x->selectAll();
        const double typed = c.Stored.x() + 10;
        QTest::keyClicks(x, QString::number(typed));
        QTest::keyClick(x, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(inner->mapToItem(popup, QPointF(0, 0)), QPointF(typed, c.Stored.y()));
        EXPECT_EQ(x->value(), typed);
        worker->setFocus();
        QTest::keyClick(static_cast<QWidget *>(worker), Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(inner->mapToItem(popup, QPointF(0, 0)), c.Stored);
        EXPECT_EQ(x->value(), c.Stored.x());
        QTest::keyClick(static_cast<QWidget *>(worker), Qt::Key_Escape);
        QTest::keyClick(static_cast<QWidget *>(worker), Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
}

} // namespace
