#include "CanvasFuzzSupport.h"

#include "../FuzzSupport.h"

#include <components/ZvComponentsRegistration.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvPageFactory.h>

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

} // namespace zvfuzz
