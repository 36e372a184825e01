#pragma once

#include <foundation/HalvikLogger.h>

#include <QFile>
#include <QFileInfo>
#include <QString>

/** What the program logs from the moment it is made. */
class TLogTail
{
public:
    TLogTail() : FStart(QFileInfo(CurrentLogFileName()).size()) {}
    QString Text() const
    {
        QFile f(CurrentLogFileName());
        if (!f.open(QIODevice::ReadOnly) || !f.seek(FStart))
            return QString();
        return QString::fromUtf8(f.readAll());
    }

private:
    qint64 FStart;
};
