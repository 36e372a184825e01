/*
 * Keeps one process-wide list of sample paragraphs: loading refills it, and random picks and the
 * accessor read that same list.
 */
#include "UZorvAutoFiller.h"

#include <foundation/UZorvDataDirs.h>

#include <QFile>
#include <QRandomGenerator>

namespace {

QStringList &List()
{
    static QStringList list;
    return list;
}

} // namespace

QString TZorvAutoFillTexter::MakeText()
{
    const QStringList &list = List();
    if (list.isEmpty())
        return QString();
    // The upper bound is exclusive, so 3 paragraphs give indexes 0 to 2.
    const int i = int(QRandomGenerator::global()->bounded(qint64(list.size())));
    return list.at(i) + QStringLiteral("\r\n");
}

void TZorvAutoFillTexter::LoadTexts(const QString &fileName)
{
    const QString path = fileName.isEmpty() ? GetDatDir() + QStringLiteral("/paraDemo.dat") : fileName;
    QStringList &list = List();
    // Cleared before the file is opened, so a reload never appends and both early returns leave no
    // paragraphs.
    list.clear();
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return;
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Splitting at LF leaves the CR of a CR LF ending; kept, it would make MakeText return CR
        // CR LF.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // A blank line would fill a text component with nothing.
        if (!line.trimmed().isEmpty())
            list << line;
    }
}

const QStringList &TZorvAutoFillTexter::Texts()
{
    return List();
}
