#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

/**
 * Enumerations and small records stored in the application options. They sit
 * in the foundation library because the options live there; higher layers
 * (document, editor, preview) use these same types rather than declaring their own.
 * Value names are the stored texts.
 */
namespace ZvTypes {
Q_NAMESPACE

enum TProxyType { PtNone, PtHttpProxy, PtSocksProxy };
Q_ENUM_NS(TProxyType)

enum TZorvComponentSkinType { McNone, McSketch, McWireframe };
Q_ENUM_NS(TZorvComponentSkinType)

enum TZorvPlatform { MtMobile, MtPad, MtWeb, MtDesktop, MtBlank, MtCustom };
Q_ENUM_NS(TZorvPlatform)

enum TProjectTreeScope { esSelNodes, esWhole };
Q_ENUM_NS(TProjectTreeScope)

enum TAssetSortType { stSortByName, stSortByDate };
Q_ENUM_NS(TAssetSortType)

enum TZorvLinkAnimateType {
    AmNone, AmPushLeft, AmPushRight, AmPushUp, AmPushDown,
    AmSlideLeft, AmSlideRight, AmSlideUp, AmSlideDown, AmFade, AmIris
};
Q_ENUM_NS(TZorvLinkAnimateType)

enum TShellOS { SoIOS, SoAndroid };
Q_ENUM_NS(TShellOS)

enum TShellDrawMode { SmNormal, SmWireframe, SmNone };
Q_ENUM_NS(TShellDrawMode)

enum TZorvRulerMode { rmPixel, rmPercent };
Q_ENUM_NS(TZorvRulerMode)

enum TFreezeState { FsInvisible, FsLightVisible, FsVisible };
Q_ENUM_NS(TFreezeState)

enum TMultiComAdjustBoundMode { csmPerCom, csmWhole };
Q_ENUM_NS(TMultiComAdjustBoundMode)

enum TPreviewZoomMode { PzNoScale, PzFit, PzMiddle, PzSmall };
Q_ENUM_NS(TPreviewZoomMode)

enum TLibsExpandState { esNormal, esMin, esMax };
Q_ENUM_NS(TLibsExpandState)

} // namespace ZvTypes

using ZvTypes::TProxyType;
using ZvTypes::TZorvComponentSkinType;
using ZvTypes::TZorvPlatform;
using ZvTypes::TProjectTreeScope;
using ZvTypes::TAssetSortType;
using ZvTypes::TZorvLinkAnimateType;
using ZvTypes::TShellOS;
using ZvTypes::TShellDrawMode;
using ZvTypes::TZorvRulerMode;
using ZvTypes::TFreezeState;
using ZvTypes::TMultiComAdjustBoundMode;
using ZvTypes::TPreviewZoomMode;
using ZvTypes::TLibsExpandState;
using enum ZvTypes::TProxyType;
using enum ZvTypes::TZorvComponentSkinType;
using enum ZvTypes::TZorvPlatform;
using enum ZvTypes::TProjectTreeScope;
using enum ZvTypes::TAssetSortType;
using enum ZvTypes::TZorvLinkAnimateType;
using enum ZvTypes::TShellOS;
using enum ZvTypes::TShellDrawMode;
using enum ZvTypes::TZorvRulerMode;
using enum ZvTypes::TFreezeState;
using enum ZvTypes::TMultiComAdjustBoundMode;
using enum ZvTypes::TPreviewZoomMode;
using enum ZvTypes::TLibsExpandState;

/** A 32-bit ARGB colour ($AARRGGBB). */
using TAlphaColor = quint32;

/** The page last open in a project. */
struct TProjectLastOpenPageBean
{
    Q_GADGET
    Q_PROPERTY(QString ProjectID MEMBER ProjectID)
    Q_PROPERTY(QString PageID MEMBER PageID)
public:
    QString ProjectID;
    QString PageID;
    bool operator==(const TProjectLastOpenPageBean &o) const { return ProjectID == o.ProjectID && PageID == o.PageID; }
};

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
