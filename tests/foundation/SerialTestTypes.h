/*
 * Gives the meta-object system a spread of things to read, write, construct and call. The sample
 * object offers scalars, an enum, flags, lists, a gadget and a child object as properties, and its
 * members start from fixed values, so a changed value can be told from an untouched one. Two more
 * classes differ in what may be invoked: one has overloads and two method names that differ only
 * by case, the other has no invokable constructor.
 */
#pragma once

#include <foundation/UZorvOptionTypes.h>

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>

/** A record of the six geometry values. */
struct TSerialGeo
{
    Q_GADGET
    Q_PROPERTY(QSize Size MEMBER Size)
    Q_PROPERTY(QSizeF SizeF MEMBER SizeF)
    Q_PROPERTY(QPoint Point MEMBER Point)
    Q_PROPERTY(QPointF PointF MEMBER PointF)
    Q_PROPERTY(QRect Rect MEMBER Rect)
    Q_PROPERTY(QRectF RectF MEMBER RectF)
public:
    /* A default QSize or QSizeF is -1 by -1, so the zeros are written out; the points and
       rectangles are zero by default. */
    QSize Size{0, 0};
    QSizeF SizeF{0, 0};
    QPoint Point;
    QPointF PointF;
    QRect Rect;
    QRectF RectF;
    /* Qt compares the floating-point kinds with a tolerance, so a tiny rounding difference still
       counts as equal. */
    bool operator==(const TSerialGeo &o) const
    {
        return Size == o.Size && SizeF == o.SizeF && Point == o.Point && PointF == o.PointF && Rect == o.Rect &&
               RectF == o.RectF;
    }
};

class TSerialChild : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(int Count MEMBER Count)
public:
    Q_INVOKABLE explicit TSerialChild(QObject *parent = nullptr) : QObject(parent) {}
    QString Name = QStringLiteral("child");
    int Count = 3;
};

class TSerialSample : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("hkRoot", "sample")
public:
    /* Powers of two, so that styles combine as bits: bold with underline is 5. */
    enum TStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4 };
    Q_DECLARE_FLAGS(TStyles, TStyle)
    Q_FLAG(TStyles)

private:
    /* Computed and child have no WRITE or MEMBER and can only be read through the meta-object;
       Secret can be set but is marked as not stored. */
    Q_PROPERTY(QString Text MEMBER Text)
    Q_PROPERTY(bool Flag MEMBER Flag)
    Q_PROPERTY(int Number MEMBER Number)
    Q_PROPERTY(qint64 Big MEMBER Big)
    Q_PROPERTY(quint32 Color MEMBER Color)
    Q_PROPERTY(float Ratio MEMBER Ratio)
    Q_PROPERTY(double Exact MEMBER Exact)
    Q_PROPERTY(TShellDrawMode Mode MEMBER Mode)
    Q_PROPERTY(TStyles Styles READ GetStyles WRITE SetStyles)
    Q_PROPERTY(QSize Size MEMBER Size)
    Q_PROPERTY(QPointF Point MEMBER Point)
    Q_PROPERTY(QString Secret MEMBER Secret STORED false)
    Q_PROPERTY(QString Computed READ Computed)
    Q_PROPERTY(QList<TMapBean> Beans MEMBER Beans)
    Q_PROPERTY(QList<int> Numbers MEMBER Numbers)
    Q_PROPERTY(TSerialChild *child READ Child)
    Q_PROPERTY(TSerialGeo Geo MEMBER Geo)

public:
    /* Each list starts with one item, so a reader that appends instead of replacing leaves one
       item too many. */
    Q_INVOKABLE explicit TSerialSample(QObject *parent = nullptr) : QObject(parent), FChild(new TSerialChild(this))
    {
        Beans.append(TMapBean{QStringLiteral("def"), QStringLiteral("1")});
        Numbers.append(7);
    }
    QString Computed() const { return QStringLiteral("computed"); }
    TSerialChild *Child() const { return FChild; }
    TStyles GetStyles() const { return Styles; }
    void SetStyles(TStyles value) { Styles = value; }

    QString Text = QStringLiteral("text");
    bool Flag = false;
    int Number = 1;
    qint64 Big = 0;
    quint32 Color = 0;
    float Ratio = 0;
    double Exact = 0;
    TShellDrawMode Mode = SmWireframe;
    TStyles Styles;
    QSize Size{5, 6};
    QPointF Point{1, 2};
    QString Secret = QStringLiteral("hidden");
    QList<TMapBean> Beans;
    QList<int> Numbers;
    TSerialGeo Geo;

private:
    /* Parented to this object in the constructor, so QObject deletes it and no destructor is
       needed. */
    TSerialChild *FChild;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(TSerialSample::TStyles)

/** A collection-like class for the method lookup rules. */
class TSerialMethods : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE TSerialMethods() = default;
    /* Last shows which call ran: Clear(2, 3) leaves 5, Clear(2) leaves 2 and clear() leaves -1. */
    Q_INVOKABLE void Clear(int a, int b) { Last = a + b; }
    Q_INVOKABLE void Clear(int a) { Last = a; }
    Q_INVOKABLE void clear() { Last = -1; }
    Q_INVOKABLE void Add(int a) { Last = a; }
    Q_INVOKABLE void Add(int a, int b) { Last = a + b; }
    int Last = 0;
};

/** A class without an invokable constructor cannot be made by name. */
class TSerialNoCtor : public QObject
{
    Q_OBJECT
};
