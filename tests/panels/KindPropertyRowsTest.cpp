// Every kind of the factory's table, made new and read from a page of an older
// format, selected in the right-hand panel: each property it publishes has a
// row in the property map, and each row the panels list is filled and has its
// editor.
#include "PropertyPanelsTestSupport.h"

#include "../editor/KindSweepSupport.h"
#include "TestSupport.h"

#include <document/UComDataUpdate.h>
#include <document/UZorvPropConsts.h>
#include <foundation/HalvikLogger.h>
#include <kinds/ZvKindsRegistration.h>
#include <panels/UPropPanelContainer.h>
#include <panels/UZorvPropertyBuilder.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

using pagexml::SizedControl;

/** The log goes to a file of its own while it lives; the lines written since are read back. */
class TScopedLog
{
public:
    TScopedLog() : FOld(CurrentLogFileName()) { InitLogFile(FDir.filePath(QStringLiteral("log.txt"))); }
    ~TScopedLog() { InitLogFile(FOld); }
    QStringList Lines() const
    {
        QFile f(FDir.filePath(QStringLiteral("log.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir FDir;
    QString FOld;
};

class InspectorRowsEveryKind : public PropertyPanelFixture
{
protected:
    void SetUp() override
    {
        PropertyPanelFixture::SetUp();
        // The fixture's plain button and text input give way to the real kinds.
        ZvRegisterKinds();
        Box = new TZorvPropPanelContainer(&Form);
        Box->SetPageWorker(Worker.get());
        Box->SetOnPropertyValueChangeEvents(Wire());
        Box->setGeometry(0, 0, 270, 700);
        Box->show();
    }
    void TearDown() override
    {
        delete Box;
        PropertyPanelFixture::TearDown();
    }

    /** What is wrong with the rows the panels show for the component; empty when nothing. */
    QStringList RowFaults(TZorvComponent *ACom)
    {
        QStringList faults;
        static const QStringList fixedOut = QStringLiteral(
                                                "Name,StyleName,Tag,Touch,Position,Items,RotateAngle,RotationCenter,"
                                                "ScaleX,ScaleY,Hint,IconAsset,PointListContent,CoordinateContent,"
                                                "LinkContent,URL,HiddenEnumList,Visible,SvgData,IconData")
                                                .split(QLatin1Char(','));
        for (const TPublishedProp &p : PublishedProperties(ACom))
            if (!fixedOut.contains(p.Name(), Qt::CaseInsensitive) && !p.Name().startsWith(QLatin1Char('_')) &&
                !TPropMap::GetItem(p.Name()))
                faults << QStringLiteral("%1 is published but the property map has no row for it").arg(p.Name());
        Box->LoadComProperties(Page, {ACom});
        for (TZorvPropPanelBase *panel : Box->findChildren<TZorvPropPanelBase *>()) {
            if (!panel->Builder()->ComList().contains(ACom))
                continue;
            for (const auto &o : panel->Builder()->PropObjects()) {
                TPropLayout *row = panel->RowOf(o->PropName());
                if (!row || !row->Editor())
                    faults << QStringLiteral("%1: no editor").arg(o->PropName());
                else if (row->PropObject != o.get() || row->Editor()->isHidden())
                    faults << QStringLiteral("%1: its editor was not filled").arg(o->PropName());
            }
        }
        return faults;
    }

    TZorvPropPanelContainer *Box = nullptr;
};

TEST_F(InspectorRowsEveryKind, NewAndReadFromAnOlderPageEachRowHasItsFilledEditor)
{
    TScopedLanguage english;
    kindsweep::TScopedFontCatalogue fonts;
    TScopedLog log;
    const QStringList kinds = kindsweep::PageKinds();
    ASSERT_GT(kinds.size(), 100);
    for (const QString &kind : kinds) {
        SCOPED_TRACE(kind.toStdString());
        // New, as a double-click on the catalogue makes it.
        LoadWith(QString());
        TZorvComponent *made = Worker->RootGroup()->CreateNewCom(kind, QPointF(20, 20), false, QString());
        ASSERT_TRUE(made);
        EXPECT_EQ(RowFaults(made).join(QLatin1Char('\n')).toStdString(), "") << "new";

        // Read from a page of the oldest format the reader takes, upgraded on the way in.
        SetControls(SizedControl(QStringLiteral("K"), kind, 0, 20, 20, 120, 80));
        pugi::xml_node root = Page->PageDocument()->ControlsData().parent();
        UpgradePageXml(QStringLiteral("2.0"), root, int(MtWeb));
        ASSERT_TRUE(Worker->LoadPage(Page, false, false));
        if (TZorvComponent *read = Com(QStringLiteral("K")))
            EXPECT_EQ(RowFaults(read).join(QLatin1Char('\n')).toStdString(), "") << "read";
    }
    QStringList inspectorLines;
    for (const QString &line : log.Lines())
        if (line.contains(QLatin1String("Inspector:")))
            inspectorLines << line;
    EXPECT_EQ(inspectorLines.join(QLatin1Char('\n')).toStdString(), "");
}

} // namespace
