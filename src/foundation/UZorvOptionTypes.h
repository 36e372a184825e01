#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include "UZorvEnums.h"


struct TMapBean
{
    Q_GADGET
    Q_PROPERTY(QString Key MEMBER Key)
    Q_PROPERTY(QString Value MEMBER Value)
public:
    QString Key;
    QString Value;
    bool operator==(const TMapBean &o) const { return Key == o.Key && Value == o.Value; }
};

struct TMapBooleanBean
{
    Q_GADGET
    Q_PROPERTY(QString Key MEMBER Key)
    Q_PROPERTY(bool Value MEMBER Value)
public:
    QString Key;
    bool Value = false;
    bool operator==(const TMapBooleanBean &o) const { return Key == o.Key && Value == o.Value; }
};

/** Text values by key; keys compare case-sensitively. */
class TMapEntity : public QList<TMapBean>
{
public:
    /** The value of the first bean with the key, or empty text. */
    QString Get(const QString &key) const;
    /** Sets every bean with the key, or appends one when there is none. */
    void Push(const QString &key, const QString &value);
};

/** Boolean values by key; only values that differ from DefaultValue are kept. */
class TMapBoolean : public QList<TMapBooleanBean>
{
public:
    /** Not stored in the file. */
    bool DefaultValue = true;
    /** The value of the first bean with the key, or True when there is none. */
    bool Get(const QString &key) const;
    void Push(const QString &key, bool value);
};

Q_DECLARE_METATYPE(TMapEntity)
Q_DECLARE_METATYPE(TMapBoolean)

/** Makes the option list classes known to the serializer; called on first use. */
void ZvRegisterOptionTypes();
