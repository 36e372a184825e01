// Every kind, every value the inspector writes: a new component of each kind
// saves as it loads, and a value put in through the inspector reads back the
// same after a reload, and undo and redo put back the page exactly as it was
// saved before and after the change.

#include "KindSweepSupport.h"
#include "PageWorkerFixture.h"
#include "PageXmlHelpers.h"
#include "KindDefaultTexts.h"
#include "ScopedMessageTexts.h"

#include <components/UZorvComFactory.h>
#include <components/UZorvComImage.h>
#include <components/UZorvGroup.h>
#include <components/UZorvPopupPanel.h>
#include <editor/UUndo.h>

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPointF>
#include <QSet>
#include <QTemporaryDir>

namespace {

using pagexml::NodeXml;

using kindsweep::ExceptionReason;

using kindsweep::Shown;
using kindsweep::Diff;

class KindSweep : public PageWorkerFixture
{
protected:
    KindSweep() : PageWorkerFixture(QSize(1000, 800)) {}

    kindsweep::TScopedFontCatalogue Fonts;
    // A tree's default text names its nodes: with it a new tree has several items, each with its entry.
    TScopedMessageTexts Texts{{msgComDefaultTextTree, QStringLiteral("[-]Folder\r\n.File1\r\n.File2")}};
    TScopedMessageTexts KindTexts = zvtest::ChoiceListKindTexts();

    /**
     * Delivers what the page's earlier states posted (updates, queued calls, objects freed
     * later), as the program's event loop does between two of the designer's actions. Left
     * queued over thousands of values, every object's end searches a longer queue.
     */
    static void Settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    /** The page's components as saved. */
    QString Saved()
    {
        EXPECT_TRUE(Worker->SavePageComsData(true));
        return NodeXml(Page->PageDocument()->ControlsData());
    }
    /** Makes the project one of that platform (the page worker with it). */
    void UsePlatform(TZorvPlatform APlatform)
    {
        Platform = APlatform;
        Doc->ProjectParam().Params.ZorvPlatform = APlatform;
        Worker->ResetProjectParams(Doc->ProjectParam().Params);
    }
    /** The controls of a page holding ACount new components of the kind only. */
    QString NewKindPage(const QString &AType, int ACount = 1)
    {
        Settle();
        LoadWith(QString());
        TZorvGroup *target = Worker->RootGroup();
        if (InPopup) {
            // In a popup panel's content, where the kind may be put at all.
            auto *popup = qobject_cast<TZorvPopupPanelBase *>(
                target->CreateNewCom(QStringLiteral("PopupPanel"), QPointF(600, 400), false, QString()));
            target = popup ? qobject_cast<TZorvGroup *>(popup->Content()) : nullptr;
            if (!target)
                return QString();
        }
        for (int i = 0; i < ACount; ++i) {
            TZorvComponent *c = nullptr;
            try {
                c = target->CreateNewCom(AType, QPointF(20 + 90 * i, 20), false, QString());
            } catch (const std::exception &e) {
                ADD_FAILURE() << AType.toStdString() << " cannot be made: " << e.what();
            }
            if (!c || (InPopup && IsPageRootOnlyCom(c)))
                return QString();
        }
        if (!MixWith.isEmpty()) {
            TZorvComponent *partner =
                Worker->RootGroup()->CreateNewCom(MixWith, QPointF(400, 300), false, QString());
            PartnerID = partner->ID();
        }
        if (InGroup) {
            // Grouped with a button, where the kind may be grouped at all.
            TZorvRootGroup *root = Worker->RootGroup();
            if (IsPageRootOnlyCom(root->Items().first()))
                return QString();
            TZorvComponent *partner = root->CreateNewCom(QStringLiteral("Button"), QPointF(400, 300), false, QString());
            PartnerID = partner->ID();
            root->SelNone(false);
            for (TZorvComponent *c : root->Items())
                root->AddComToSelItems(c);
            if (!Worker->Group(false))
                return QString();
        }
        return Saved();
    }
    /** Loads the page from its controls element AControls and saves it. */
    QString LoadAndSave(const QString &AControls)
    {
        // The page as saved, its count included: a page read and written back unedited stays as stored.
        Settle();
        SetControlsElement(AControls);
        EXPECT_TRUE(Worker->LoadPage(Page, false, false));
        return Saved();
    }
    TZorvComponent *OnlyCom() const { return Worker->RootGroup()->Items().value(0); }
    /** The components of the kind: the page's, or those in the group with the button. */
    QList<TZorvComponent *> Coms() const
    {
        QList<TZorvComponent *> coms = Worker->RootGroup()->Items();
        if (InPopup) {
            auto *popup = qobject_cast<TZorvPopupPanelBase *>(coms.value(0));
            auto *content = popup ? qobject_cast<TZorvGroup *>(popup->Content()) : nullptr;
            return content ? content->Items() : QList<TZorvComponent *>();
        }
        if (!InGroup) {
            coms.removeIf([this](TZorvComponent *c) { return c->ID() == PartnerID; });
            return coms;
        }
        auto *group = qobject_cast<TZorvGroup *>(coms.value(0));
        coms = group ? group->Items() : QList<TZorvComponent *>();
        coms.removeIf([this](TZorvComponent *c) { return c->ID() == PartnerID; });
        return coms;
    }

    /** Enters the group or the popup the components sit in, as the designer edits them there. */
    void EnterHolder()
    {
        if (InGroup)
            Worker->EditGroup(qobject_cast<TZorvGroup *>(Worker->RootGroup()->Items().first()), false);
        if (InPopup) { // opened, its content entered
            auto *popup = qobject_cast<TZorvPopupPanelBase *>(Worker->RootGroup()->Items().first());
            Worker->EditGroup(popup, false);
            Worker->EditGroup(qobject_cast<TZorvGroup *>(popup->Content()), false);
        }
    }

    /** Gives the component a start from which the property can change, where a new component's is none. */
    bool PrepareFor(const QString &AProp, TZorvComponent *ACom)
    {
        // An image's values act on its picture (a turn swaps its sides): one that shows one.
        if (auto *image = qobject_cast<TZorvImage *>(ACom); image && AProp != QLatin1String("URL")) {
            if (Picture.isEmpty()) {
                Picture = PictureDir.filePath(QStringLiteral("picture.png"));
                QImage img(80, 50, QImage::Format_ARGB32);
                img.fill(QColor(Qt::darkCyan));
                EXPECT_TRUE(img.save(Picture, "PNG"));
            }
            image->SetURL(Picture);
            image->SetSize(QSizeF(120, 70)); // not square, near the page's top
            return true;
        }
        // A weight style is one of the family's: an installed family with several.
        if (AProp == QLatin1String("FontWeightStyle"))
            for (const QString &family : GetFontManager()->AvailableFamilies())
                if (TFontFamilyMember *m = GetFontManager()->FindFamilyMember(family); m && m->WeightStyles().size() > 1) {
                    ACom->SetComponentPropValue(QStringLiteral("TextFontFamily"), family);
                    return true;
                }
        return false;
    }

    /** Every page kind new on the page: saved, loaded and saved again, twice, gives the same text and ID. */
    QStringList NewKindFaults()
    {
        QStringList faults;
        for (const QString &type : kindsweep::PageKinds(Platform)) {
            try {
                const QString fresh = NewKindPage(type);
                if (fresh.isEmpty() || Worker->RootGroup()->ItemCount() != 1) {
                    faults << type + QStringLiteral(": not made");
                    continue;
                }
                const QString id = OnlyCom()->ID();
                for (int i = 0; i < 2; ++i) {
                    const QString again = LoadAndSave(fresh);
                    if (again != fresh)
                        faults << type + QStringLiteral(": load %1 saves differently").arg(i + 1) + Diff(fresh, again);
                    if (Worker->RootGroup()->ItemCount() != 1 || OnlyCom()->ID() != id)
                        faults << type + QStringLiteral(": load %1 has not the one component").arg(i + 1);
                }
            } catch (const std::exception &e) {
                faults << type + QStringLiteral(": raised ") + QString::fromUtf8(e.what());
            }
        }
        return faults;
    }

    /**
     * Every writable property of every page kind, on ACount new components of
     * the kind selected together: two values put in one after the other as
     * the inspector puts them, each one undo step that the components take;
     * undone twice the page saves as before, redone twice as after the second;
     * reloaded, every component reads the value and the page saves the same.
     */
    QStringList ValueFaults(int ACount, int &ASwept)
    {
        QStringList faults;
        // Where the components sit or what is selected with them, one kind of each class is enough:
        // the kinds a class stands for differ in their defaults only, which the plain sweep covers.
        const bool onePerClass = InGroup || InPopup || !MixWith.isEmpty();
        QSet<QByteArray> classes;
        for (const QString &type : kindsweep::PageKinds(Platform)) {
            const QString fresh = NewKindPage(type, ACount);
            if (fresh.isEmpty())
                continue; // the sweep of new kinds tells; a kind that stays out of groups
            if (onePerClass && !Coms().isEmpty()) {
                const QByteArray cls = Coms().first()->metaObject()->className();
                if (classes.contains(cls))
                    continue;
                classes.insert(cls);
            }
            const QStringList props = kindsweep::WritableProps(Coms().first());
            for (const QString &prop : props) {
                if (!ExceptionReason(type, prop).isEmpty())
                    continue;
                // The size rows are off while a text kind is sized to its text (checked below instead).
                if (kindsweep::IsSizeProp(prop) && kindsweep::SizeFollowsText(Coms().first()))
                    continue;
                // The inspector shows a mixed selection the values every selected component has.
                if (!MixWith.isEmpty() && !kindsweep::FindProperty(Com(PartnerID), prop).isValid())
                    continue;
                const QString what = QStringLiteral("%1.%2").arg(type, prop);
                try {
                    ValueFaults(fresh, prop, what, faults, ASwept);
                } catch (const std::exception &e) {
                    faults << what + QStringLiteral(": raised ") + QString::fromUtf8(e.what());
                }
            }
        }
        return faults;
    }

    void ValueFaults(const QString &AFresh, const QString &AProp, const QString &AWhat, QStringList &AFaults,
                     int &ASwept)
    {
        QString before = LoadAndSave(AFresh);
        bool prepared = false;
        for (TZorvComponent *c : Coms())
            prepared = PrepareFor(AProp, c) || prepared;
        if (prepared)
            before = LoadAndSave(Saved());
        EnterHolder();
        Worker->UndoManager()->Clear();
        const QList<TZorvComponent *> coms = Coms();
        QStringList ids;
        for (TZorvComponent *c : coms)
            ids << c->ID();
        // Two values in turn: from the one the component has, and from the one it was given.
        QStringList pages{before};
        QStringList taken;
        for (int step = 0; step < 2; ++step) {
            const QVariant old = coms.first()->GetComponentPropValue(AProp);
            const QVariant value = kindsweep::OtherValue(coms.first(), AProp);
            if (!value.isValid()) {
                AFaults << AWhat + QStringLiteral(": no value to put in (now %1)").arg(Shown(old));
                return;
            }
            ++ASwept;
            const QString put = AWhat + QStringLiteral(" := %1: ").arg(Shown(value));
            const int steps = Worker->UndoManager()->CurrentPage()->Count();
            // With a partner of another kind, both are selected and take the value where they have it.
            kindsweep::AssignAsInspector(Worker.get(), MixWith.isEmpty() ? coms : Worker->RootGroup()->Items(), AProp,
                                         value);
            if (Worker->UndoManager()->CurrentPage()->Count() != steps + 1)
                AFaults << put + QStringLiteral("not one undo step (%1)").arg(Worker->UndoManager()->CurrentPage()->Count() - steps);
            taken << Shown(coms.first()->GetComponentPropValue(AProp));
            for (TZorvComponent *c : coms)
                if (const QString v = Shown(c->GetComponentPropValue(AProp)); v == Shown(old) || v != taken.last())
                    AFaults << put + QStringLiteral("not taken (reads %1)").arg(v);
            pages << Saved();
            if (pages.last() == pages[step])
                AFaults << put + QStringLiteral("not saved (reads %1)").arg(taken.last());
        }
        const QString put = AWhat + QStringLiteral(" := %1: ").arg(taken.join(QStringLiteral(", then ")));
        if (SwitchPages) {
            // Away to another page and back: the components are read anew, the steps stay.
            if (!Other)
                Other = Doc->AddPage(Doc->MainModule(), QStringLiteral("Q"));
            if (!Worker->LoadPage(Other, false, true) || !Worker->LoadPage(Page, false, true)) {
                AFaults << put + QStringLiteral("page switch failed");
                return;
            }
            if (const QString s = Saved(); s != pages.last())
                AFaults << put + QStringLiteral("back from another page, the page differs") + Diff(pages.last(), s);
        }
        for (int step = 1; step >= 0; --step) {
            Worker->UndoManager()->Undo();
            if (const QString s = Saved(); s != pages[step])
                AFaults << put + QStringLiteral("undone to %1: page differs").arg(step) + Diff(pages[step], s);
        }
        for (int step = 1; step <= 2; ++step) {
            Worker->UndoManager()->Redo();
            if (const QString s = Saved(); s != pages[step])
                AFaults << put + QStringLiteral("redone to %1: page differs").arg(step) + Diff(pages[step], s);
        }
        for (const QString &id : ids)
            if (const QString v = Com(id) ? Shown(Com(id)->GetComponentPropValue(AProp)) : QStringLiteral("-");
                v != taken.last())
                AFaults << put + QStringLiteral("redone: reads %1").arg(v);

        if (!Worker->LoadPage(Page, false, false)) {
            AFaults << put + QStringLiteral("reload failed");
            return;
        }
        for (const QString &id : ids)
            if (const QString v = Com(id) ? Shown(Com(id)->GetComponentPropValue(AProp)) : QStringLiteral("-");
                v != taken.last())
                AFaults << put + QStringLiteral("reloaded: reads %1").arg(v);
        for (const QString &id : ids)
            if (const QString m = kindsweep::SizeNotAsMeasured(Com(id)); !m.isEmpty())
                AFaults << put + QStringLiteral("reloaded: ") + m;
        if (const QString s = Saved(); s != pages.last())
            AFaults << put + QStringLiteral("saved after a reload differs") + Diff(pages.last(), s);
    }

    /**
     * Every page kind given every value at once, one step after the other:
     * reloaded, each value reads as it was given and the page saves the same;
     * all steps undone, the page saves as the new component's; all redone, as
     * with every value.
     */
    /** ASwept: how many kinds were given their values and reloaded. */
    QStringList AllValuesFaults(int *ASwept = nullptr)
    {
        QStringList faults;
        for (const QString &type : kindsweep::PageKinds(Platform)) {
            try {
                QString fresh = NewKindPage(type);
                if (fresh.isEmpty())
                    continue;
                for (const QString &prop : kindsweep::WritableProps(Coms().first()))
                    if (PrepareFor(prop, Coms().first()))
                        break;
                fresh = LoadAndSave(Saved());
                EnterHolder();
                Worker->UndoManager()->Clear();
                TZorvComponent *com = Coms().first();
                const QString id = com->ID();
                QStringList given;
                QStringList values;
                {
                    const kindsweep::TSwitchedOffRows off(Worker.get());
                    com->SetPropInitiaToInspector();
                    for (const QString &prop : kindsweep::WritableProps(com)) {
                        if (!ExceptionReason(type, prop).isEmpty() || prop == QLatin1String("FontWeightStyle") ||
                            off.Contains(prop))
                            continue;
                        const QVariant value = kindsweep::OtherValue(com, prop);
                        if (!value.isValid())
                            continue;
                        kindsweep::AssignAsInspector(Worker.get(), com, prop, value);
                        given << prop;
                    }
                }
                for (const QString &prop : given)
                    values << Shown(com->GetComponentPropValue(prop));
                const QString after = Saved();
                const int steps = Worker->UndoManager()->CurrentPage()->Header();
                for (int i = 0; i < steps; ++i)
                    Worker->UndoManager()->Undo();
                if (const QString s = Saved(); s != fresh)
                    faults << type + QStringLiteral(": all undone, the page differs") + Diff(fresh, s);
                for (int i = 0; i < steps; ++i)
                    Worker->UndoManager()->Redo();
                if (const QString s = Saved(); s != after)
                    faults << type + QStringLiteral(": all redone, the page differs") + Diff(after, s);
                if (!Worker->LoadPage(Page, false, false) || !Com(id)) {
                    faults << type + QStringLiteral(": reload failed");
                    continue;
                }
                for (qsizetype i = 0; i < given.size(); ++i)
                    if (const QString v = Shown(Com(id)->GetComponentPropValue(given[i])); v != values[i])
                        faults << type + QStringLiteral(".%1 with every value, reloaded: reads %2, not %3")
                                             .arg(given[i], v, values[i]);
                if (const QString s = Saved(); s != after)
                    faults << type + QStringLiteral(": with every value, saved after a reload differs") + Diff(after, s);
                if (ASwept && !given.isEmpty())
                    ++*ASwept;
            } catch (const std::exception &e) {
                faults << type + QStringLiteral(": raised ") + QString::fromUtf8(e.what());
            }
        }
        return faults;
    }

    /** The names of an enumeration-valued property (also one held by an icon enumeration); empty for another. */
    static QStringList EnumNames(TZorvComponent *ACom, const QString &AProp)
    {
        const QMetaProperty p = kindsweep::FindProperty(ACom, AProp);
        QMetaEnum e = kindsweep::EnumOf(p);
        if (!e.isValid() && p.metaType().flags().testFlag(QMetaType::PointerToQObject))
            if (QObject *obj = p.read(ACom).value<QObject *>(); qobject_cast<TIconEnum *>(obj))
                for (int i = TIconEnum::staticMetaObject.propertyOffset(); i < obj->metaObject()->propertyCount() && !e.isValid(); ++i)
                    e = kindsweep::EnumOf(obj->metaObject()->property(i));
        QStringList names;
        for (int i = 0; e.isValid() && i < e.keyCount(); ++i)
            names << QString::fromLatin1(e.key(i));
        return names;
    }

    /**
     * Every name of every enumeration-valued property of every page kind: put
     * in from the new component's value, one step; undone the page saves as
     * before, redone as after; reloaded the name reads the same.
     */
    QStringList EnumFaults(int &ASwept)
    {
        QStringList faults;
        for (const QString &type : kindsweep::PageKinds(Platform)) {
            const QString fresh = NewKindPage(type);
            if (fresh.isEmpty())
                continue;
            for (const QString &prop : kindsweep::WritableProps(OnlyCom())) {
                if (!ExceptionReason(type, prop).isEmpty())
                    continue;
                for (const QString &name : EnumNames(OnlyCom(), prop)) {
                    const QString what = QStringLiteral("%1.%2 := %3: ").arg(type, prop, name);
                    const QString before = LoadAndSave(fresh);
                    TZorvComponent *com = OnlyCom();
                    if (PrepareFor(prop, com))
                        continue; // an image's turns are swept from a picture above
                    if (Shown(com->GetComponentPropValue(prop)) == name)
                        continue;
                    ++ASwept;
                    Worker->UndoManager()->Clear();
                    kindsweep::AssignAsInspector(Worker.get(), com, prop, name);
                    const QString taken = Shown(com->GetComponentPropValue(prop));
                    if (taken != name) {
                        faults << what + QStringLiteral("reads %1").arg(taken);
                        continue;
                    }
                    const QString after = Saved();
                    Worker->UndoManager()->Undo();
                    if (const QString s = Saved(); s != before)
                        faults << what + QStringLiteral("undone: page differs") + Diff(before, s);
                    Worker->UndoManager()->Redo();
                    if (const QString s = Saved(); s != after)
                        faults << what + QStringLiteral("redone: page differs") + Diff(after, s);
                    if (const QString s = LoadAndSave(after); s != after)
                        faults << what + QStringLiteral("saved after a reload differs") + Diff(after, s);
                    if (const QString v = Shown(OnlyCom()->GetComponentPropValue(prop)); v != name)
                        faults << what + QStringLiteral("reloaded: reads %1").arg(v);
                }
            }
        }
        return faults;
    }

    TZorvPlatform Platform = MtWeb;
    /** The value sweep's components sit in a group with a button, entered for the values. */
    bool InGroup = false;
    /** The value sweep goes to another page and back before undoing and redoing. */
    bool SwitchPages = false;
    TZorvPage *Other = nullptr;
    /** The value sweep's components sit in a popup panel's content, opened and entered for the values. */
    bool InPopup = false;
    /** The value sweep's components are selected with one of this kind. */
    QString MixWith;
    QString PartnerID;
    QTemporaryDir PictureDir;
    QString Picture;
};

std::string Report(const QStringList &AFaults)
{
    return QStringLiteral("%1 faults\n%2").arg(AFaults.size()).arg(AFaults.join(u'\n')).toStdString();
}

TEST_F(KindSweep, ANewComponentOfEveryKindSavesAsItLoads)
{
    const QStringList faults = NewKindFaults();
    EXPECT_TRUE(faults.isEmpty()) << Report(faults);
}

TEST_F(KindSweep, ANewComponentOfEveryKindSavesAsItLoadsInAMobileProject)
{
    UsePlatform(MtMobile);
    const QStringList faults = NewKindFaults();
    EXPECT_TRUE(faults.isEmpty()) << Report(faults);
}

TEST_F(KindSweep, EveryValueTheInspectorWritesSurvivesReloadUndoAndRedo)
{
    int swept = 0;
    const QStringList faults = ValueFaults(1, swept);
    EXPECT_GT(swept, 2000);
    EXPECT_TRUE(faults.isEmpty()) << Report(faults);
}

TEST_F(KindSweep, EveryKindWithEveryValueGivenSurvivesReloadAndUndoesToNew)
{
    const QStringList faults = AllValuesFaults();
    EXPECT_TRUE(faults.isEmpty()) << Report(faults);
}

TEST_F(KindSweep, EveryKindWithEveryValueGivenInAMobileProject)
{
    UsePlatform(MtMobile);
    const QStringList faults = AllValuesFaults();
    EXPECT_TRUE(faults.isEmpty()) << Report(faults);
}

TEST_F(KindSweep, EveryKindWithEveryValueGivenInsideAGroupAndAPopup)
{
    for (const bool popup : {false, true}) {
        SCOPED_TRACE(popup ? "popup" : "group");
        InGroup = !popup;
        InPopup = popup;
        int swept = 0;
        const QStringList faults = AllValuesFaults(&swept);
        // 140 of 144 kinds may be grouped or put in a popup's content.
        EXPECT_GT(swept, 130);
        EXPECT_TRUE(faults.isEmpty()) << Report(faults);
    }
}

TEST_F(KindSweep, EveryValueUndoneAndRedoneAfterAVisitToAnotherPage)
{
    SwitchPages = true;
    int swept = 0;
    const QStringList faults = ValueFaults(1, swept);
    EXPECT_GT(swept, 2000);
    EXPECT_TRUE(faults.isEmpty()) << Report(faults);
}

TEST_F(KindSweep, EveryValueGivenToTwoComponentsAtOnceIsOneStepForBoth)
{
    int swept = 0;
    const QStringList faults = ValueFaults(2, swept);
    EXPECT_GT(swept, 2000);
    EXPECT_TRUE(faults.isEmpty()) << Report(faults);
}

TEST_F(KindSweep, EveryValueGivenInsideAnEnteredGroupSurvivesReloadUndoAndRedo)
{
    InGroup = true;
    int swept = 0;
    const QStringList faults = ValueFaults(1, swept);
    EXPECT_GT(swept, 200);
    EXPECT_TRUE(faults.isEmpty()) << Report(faults);
}

TEST_F(KindSweep, EveryValueGivenInsideAnOpenPopupSurvivesReloadUndoAndRedo)
{
    InPopup = true;
    int swept = 0;
    const QStringList faults = ValueFaults(1, swept);
    EXPECT_GT(swept, 200);
    EXPECT_TRUE(faults.isEmpty()) << Report(faults);
}

TEST_F(KindSweep, EveryValueGivenWithAComponentOfAnotherKindSelected)
{
    for (const char *other : {"Arrow", "Image", "Tree"}) {
        SCOPED_TRACE(other);
        MixWith = QString::fromLatin1(other);
        int swept = 0;
        const QStringList faults = ValueFaults(1, swept);
        EXPECT_GT(swept, 100);
        EXPECT_TRUE(faults.isEmpty()) << Report(faults);
    }
}

TEST_F(KindSweep, EveryNameOfEveryEnumerationSurvivesReloadUndoAndRedo)
{
    for (const TZorvPlatform platform : {MtWeb, MtMobile}) {
        SCOPED_TRACE(platform == MtWeb ? "web" : "mobile");
        UsePlatform(platform);
        int swept = 0;
        const QStringList faults = EnumFaults(swept);
        EXPECT_GT(swept, 300);
        EXPECT_TRUE(faults.isEmpty()) << Report(faults);
    }
}

TEST_F(KindSweep, EveryValueSurvivesReloadUndoAndRedoInAMobileProject)
{
    UsePlatform(MtMobile);
    int swept = 0;
    const QStringList faults = ValueFaults(1, swept);
    EXPECT_GT(swept, 2000);
    EXPECT_TRUE(faults.isEmpty()) << Report(faults);
}

} // namespace
