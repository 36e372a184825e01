/*
 * Supplies small types whose meta-object data drives the tests of the icon-button row and the set
 * panel. Two holders size their icon list from a constructor argument, so a test can make icons
 * and enumeration values disagree. The last type only declares a flag set.
 */
#pragma once

// Value holders for the icon-button row's tests.

#include <document/UZorvTypes.h>

#include <QObject>

class TThreeFlagsHolder : public TIconEnum
{
    Q_OBJECT
    Q_CLASSINFO("Flags", "TFlag")
    Q_PROPERTY(QString Flags READ Flags WRITE SetFlags)
public:
    enum TFlag { FlagA, FlagB, FlagC };
    Q_ENUM(TFlag)
    explicit TThreeFlagsHolder(int AIcons) { Icons().resize(AIcons); }
    QString Flags() const { return FFlags; }
    void SetFlags(const QString &AValue) { FFlags = AValue; }

private:
    QString FFlags = QStringLiteral("[FlagA,FlagC]");
};

class TFourValuesHolder : public TIconEnum
{
    Q_OBJECT
    Q_PROPERTY(bool Switch READ Switch WRITE SetSwitch)
    Q_PROPERTY(TWay Way READ Way WRITE SetWay)
public:
    enum TWay { WayN, WayE, WayS, WayW };
    Q_ENUM(TWay)
    explicit TFourValuesHolder(int AIcons) { Icons().resize(AIcons); }
    bool Switch() const { return false; }
    // The value is dropped: Switch only has to stand before Way in the property order.
    void SetSwitch(bool) {}
    TWay Way() const { return FWay; }
    void SetWay(TWay AValue) { FWay = AValue; }

private:
    TWay FWay = WayS;
};

class TSetOwner : public QObject
{
    Q_OBJECT
public:
    enum TMember { MemberOne = 1, MemberTwo = 2, MemberThree = 4 };
    Q_DECLARE_FLAGS(TMembers, TMember)
    Q_FLAG(TMembers)
};
