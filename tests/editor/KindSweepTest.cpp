// Every kind: a new component of each kind saves as it loads.

#include "KindSweepSupport.h"
#include "PageWorkerFixture.h"
#include "PageXmlHelpers.h"

#include <editor/UUndo.h>

#include <gtest/gtest.h>

#include <QPointF>

namespace {

using pagexml::NodeXml;

/** Where two saved pages part, with a little of each. */
QString Diff(const QString &AExpected, const QString &AActual)
{
    qsizetype i = 0;
    while (i < AExpected.size() && i < AActual.size() && AExpected[i] == AActual[i])
        ++i;
    const qsizetype from = std::max<qsizetype>(0, i - 40);
    return QStringLiteral("\n    was: ...%1\n    now: ...%2").arg(AExpected.mid(from, 120), AActual.mid(from, 120));
}

class KindSweep : public PageWorkerFixture
{
protected:
    KindSweep() : PageWorkerFixture(QSize(1000, 800)) {}

    kindsweep::TScopedFontCatalogue Fonts;

    /** The page's components as saved. */
    QString Saved()
    {
        EXPECT_TRUE(Worker->SavePageComsData(true));
        return NodeXml(Page->PageDocument()->ControlsData());
    }
    /** The controls of a page holding a new component of the kind only. */
    QString NewKindPage(const QString &AType)
    {
        LoadWith(QString());
        TZorvComponent *c = nullptr;
        try {
            c = Worker->RootGroup()->CreateNewCom(AType, QPointF(20, 20), false, QString());
        } catch (const std::exception &e) {
            ADD_FAILURE() << AType.toStdString() << " cannot be made: " << e.what();
        }
        if (!c)
            return QString();
        return Saved();
    }
    /** Loads the page from its controls element AControls and saves it. */
    QString LoadAndSave(const QString &AControls)
    {
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_string(AControls.toUtf8().constData()));
        QString inner;
        for (pugi::xml_node c = doc.first_child().first_child(); c; c = c.next_sibling())
            inner += NodeXml(c);
        LoadWith(inner);
        return Saved();
    }
    TZorvComponent *OnlyCom() const { return Worker->RootGroup()->Items().value(0); }
};

TEST_F(KindSweep, ANewComponentOfEveryKindSavesAsItLoads)
{
    QStringList faults;
    for (const QString &type : kindsweep::PageKinds()) {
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
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << "\n" << faults.join(u'\n').toStdString();
}

} // namespace
