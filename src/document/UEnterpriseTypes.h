#pragma once

#include <QJsonObject>
#include <QString>

/** One contributor of a team project. */
struct TEnterpriseMemberInfo
{
    QString FEmail;
    QString FName;
    qint64 FID = 0;
    QString FRole;

    /** Takes "id", "email", "name" and "role" from a service reply, each only
     *  when present; the other fields keep their values. */
    void CreateFrom(const QJsonObject &AObject)
    {
        if (AObject.contains(QLatin1String("id")))
            FID = AObject.value(QLatin1String("id")).toInteger();
        if (AObject.contains(QLatin1String("email")))
            FEmail = AObject.value(QLatin1String("email")).toString();
        if (AObject.contains(QLatin1String("name")))
            FName = AObject.value(QLatin1String("name")).toString();
        if (AObject.contains(QLatin1String("role")))
            FRole = AObject.value(QLatin1String("role")).toString();
    }
};
