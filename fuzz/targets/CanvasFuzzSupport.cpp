#include "CanvasFuzzSupport.h"

#include "../FuzzSupport.h"

#include <components/ZvComponentsRegistration.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPages.h>
#include <editor/UZorvPageWorker.h>

#include <QApplication>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace zvfuzz {

namespace {

QCoreApplication *MakeWidgetsApp(int &argc, char **argv)
{
    return new QApplication(argc, argv);
}

} // namespace

void SetUpCanvas()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    SetUp(&MakeWidgetsApp);
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    ZvRegisterComponents();
    CurrentProjectType = ptPersonalProject;
}

QString RankGuids(const QByteArray &AText)
{
    static const QRegularExpression guid(QStringLiteral("[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}"));
    const QString text = QString::fromUtf8(AText);
    QString out;
    QHash<QString, int> rank;
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = guid.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(at, m.capturedStart() - at);
        const QString id = m.captured().toUpper();
        const int r = rank.value(id, int(rank.size()));
        rank.insert(id, r);
        out += QStringLiteral("#%1").arg(r);
        at = m.capturedEnd();
    }
    out += QStringView(text).mid(at);
    return out;
}

QString FirstDifference(const QString &A, const QString &B)
{
    const QStringList a = A.split(QLatin1Char('\n')), b = B.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString x = a.value(i), y = b.value(i);
        if (x != y)
            return QStringLiteral("line %1:\n  %2\n  %3").arg(i + 1).arg(x, y);
    }
    return QString();
}

TCanvasProject::TCanvasProject()
{
    Doc = std::make_unique<TZorvDocument>();
    Doc->ProjectParam().Params.ZorvPlatform = MtWeb;
    Doc->ProjectParam().Params.FDefaultPageSize = QSize(800, 600);
    Master = Doc->AddMaster(QStringLiteral("M"));
    Master->MasterDocument()->LoadFromXml(QStringLiteral(
        R"(<control controlID="MC" controlTypeID="__group__" x="0" y="0" w="60" h="40"><controlProperties><groupChildrenDescriptors>)"
        R"(<control controlID="MC1" controlTypeID="Shape" zOrder="0" x="0" y="0" w="60" h="40"/>)"
        R"(<control controlID="MC2" controlTypeID="Label" zOrder="1" x="5" y="5" w="50" h="20" caption="M"/>)"
        R"(</groupChildrenDescriptors></controlProperties></control>)"));
    Page = Doc->AddPage(Doc->MainModule(), QStringLiteral("P"));
    Page->PageDocument()->SetPageSize(QSize(800, 600));
    Worker = std::make_unique<TZorvPageWorker>(Doc->ProjectParam().Params);
    Worker->resize(QSize(800, 600));
    Worker->SetDocument(Doc.get());
}

TCanvasProject::~TCanvasProject()
{
    // The worker shows components of the document's pages: it goes first.
    Worker.reset();
    Doc.reset();
}

} // namespace zvfuzz
