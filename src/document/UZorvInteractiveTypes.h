#pragma once

#include <QEasingCurve>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QVariantAnimation>

#include <memory>

/** Enumerations of the interaction model; stored by value name in the interaction XML. */
namespace UZorvInteractiveTypes {
Q_NAMESPACE

enum TInteractiveExecuteMode { emSequence, emParallel };
Q_ENUM_NS(TInteractiveExecuteMode)
enum TPopupPanelAniType { dnNone, dnFade, dnZoomIn };
Q_ENUM_NS(TPopupPanelAniType)
enum TPopupPanelAniType_Mobile {
    aniNone, aniFade, aniZoomIn, aniMoveUp, aniMoveDown, aniMoveLeft, aniMoveRight, aniExpandDown, aniExpandRight
};
Q_ENUM_NS(TPopupPanelAniType_Mobile)
enum TAniInterpolationType { aiNone, aiLinear, aiAccelerative, aiBack, aiElastic, aiBounce };
Q_ENUM_NS(TAniInterpolationType)
enum TInteractiveWorkStateType { wsNone, wsRunning };
Q_ENUM_NS(TInteractiveWorkStateType)
enum TComandPopupPanelState { stPopup, stClose, stPopupClose };
Q_ENUM_NS(TComandPopupPanelState)
enum TCommandVisibility { vbShow, vbHide, vbToggle };
Q_ENUM_NS(TCommandVisibility)
enum TCommandMoveMode { mmMoveBy, mmMoveTo, mmMovePlaceHori, mmMovePlaceVert };
Q_ENUM_NS(TCommandMoveMode)
enum TCommandResizeDirection { rdTopLeft, rdTopRight, rdBottomLeft, rdBottomRight, rdCenter, rdLeft, rdRight, rdTop, rdBottom };
Q_ENUM_NS(TCommandResizeDirection)
enum TCommandScaleDirection {
    smCenter, smTopLeft, smTopRight, smBottomLeft, smBottomRight, smLeft, smRight, smTop, smBottom, smCustom
};
Q_ENUM_NS(TCommandScaleDirection)
enum TCommandRotateDirection { rmClockwise, rmCounterClockwise };
Q_ENUM_NS(TCommandRotateDirection)
enum TPageLinkEventType { AtClick, AtRightClick, AtDoubleClick };
Q_ENUM_NS(TPageLinkEventType)
enum TScrollPosition { spTop, spCenter, spBottom };
Q_ENUM_NS(TScrollPosition)
// Any stored number is kept and written back: the program only carries the shape.
enum TZorvLinkAreaShape : int { StRectangle, StPath };
Q_ENUM_NS(TZorvLinkAreaShape)
enum TEventCategory { ecBasic, ecExtand, ecSpecial };
Q_ENUM_NS(TEventCategory)
enum TZorvLinkDragType { soPageLink, soIncludePage, soInteraction, soComBrush };
Q_ENUM_NS(TZorvLinkDragType)

} // namespace UZorvInteractiveTypes

using namespace UZorvInteractiveTypes;

/**
 * Base of plain objects that TTrackedPtr may watch, as QPointer watches a
 * QObject: every component has a link and an entry, few of which are ever
 * watched (by a trigger record or a link bar), and a QObject each would cost
 * more than the rest of them. The token a watcher shares is made by the first one.
 */
class TTrackedObject
{
public:
    TTrackedObject() = default;
    TTrackedObject(const TTrackedObject &) = delete;
    TTrackedObject &operator=(const TTrackedObject &) = delete;

protected:
    ~TTrackedObject()
    {
        if (FAlive)
            *FAlive = false;
    }

private:
    template <typename T>
    friend class TTrackedPtr;
    const std::shared_ptr<bool> &AliveToken() const
    {
        if (!FAlive)
            FAlive = std::make_shared<bool>(true);
        return FAlive;
    }
    mutable std::shared_ptr<bool> FAlive;
};

/** A pointer to a TTrackedObject that reads as null once the object is gone
 *  (QPointer's use, for objects that are no QObject). */
template <typename T>
class TTrackedPtr
{
public:
    TTrackedPtr() = default;
    TTrackedPtr(std::nullptr_t) {}
    TTrackedPtr(T *AObject) { Watch(AObject); }
    TTrackedPtr &operator=(T *AObject)
    {
        Watch(AObject);
        return *this;
    }
    T *data() const { return FAlive && *FAlive ? FObject : nullptr; }
    operator T *() const { return data(); }
    T *operator->() const { return data(); }
    T &operator*() const { return *data(); }
    bool isNull() const { return data() == nullptr; }
    void clear() { Watch(nullptr); }

private:
    void Watch(T *AObject)
    {
        FObject = AObject;
        if (AObject)
            FAlive = static_cast<const TTrackedObject *>(AObject)->AliveToken();
        else
            FAlive.reset();
    }
    T *FObject = nullptr;
    std::shared_ptr<bool> FAlive;
};

/** Whether an area's rectangle is all zeros: an area not laid out yet. */
inline bool IsZeroRect(const QRectF &r)
{
    return r.left() == 0 && r.top() == 0 && r.right() == 0 && r.bottom() == 0;
}

/** A link area (hot spot) of a component. */
class TZorvLinkArea
{
public:
    /** A fresh braced GUID, a rectangle shape, no coordinates, no text. */
    TZorvLinkArea();
    /** The same without an ID, for readers that take the ID from a file:
     *  making a GUID costs more than reading the whole area. */
    struct TNoID
    {
    };
    explicit TZorvLinkArea(TNoID) {}
    void Assign(const TZorvLinkArea &linkArea);

    QString ID;
    TZorvLinkAreaShape Shape = StRectangle;
    QRectF Coords;
    QString Alt;
};

/** The item a read fills at AIndex: the one kept there, emptied, or a new
 *  one appended (its area without an ID: the element brings that). Links and
 *  interaction entries are read into the ones a component already has. */
template <typename T>
T *TakeItemForRead(QList<T *> &AItems, qsizetype AIndex)
{
    if (AIndex < AItems.size()) {
        AItems[AIndex]->ResetForRead();
        return AItems[AIndex];
    }
    AItems.append(new T(TZorvLinkArea::TNoID{}));
    return AItems.last();
}

/**
 * A float animation that remembers whether it ended by being cut short, so
 * that a chain of interaction commands can tell a finished step from an
 * interrupted one.
 */
class TZorvFloatAni : public QVariantAnimation
{
    Q_OBJECT
public:
    explicit TZorvFloatAni(QObject *owner = nullptr) : QVariantAnimation(owner) {}

    bool IsFinishByTernimate() const { return FIsFinishByTernimate; }
    /** Marks the animation as cut short and reports it finished: a running one
     *  is stopped; one that is not running reports at once. Either way the
     *  finished signal comes exactly once. */
    void Ternimate();

private:
    bool FIsFinishByTernimate = false;
};

/** The easing curve of an interaction's easing name; anything unknown is linear. */
QEasingCurve::Type ToInterpolationType(TAniInterpolationType type);
