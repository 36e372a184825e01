#pragma once

#include <foundation/UGlobalTypes.h>
#include <foundation/UZorvEnums.h>
#include <platform/ZvMessaging.h>

#include <QFont>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

/**
 * The vocabulary shared by the document, the editor, the components, the
 * inspector, the preview and the shell: records, event types, small value
 * classes, cross-subsystem messages and a few pure helpers. The enumerations
 * themselves are in foundation/UZorvEnums.h.
 */

/** Project-wide screen and page defaults stored in the project index. */
struct TZorvProjectParams
{
    QSize FDefaultPageSize;
    QString FDefaultFontFamily;
    qint32 FDefaultFontSize = 0;
    quint32 FBackgroundColor = 0;
    TZorvMobileType FMobileType = mmtNone;
    QString FProjectTitle;
    TZorvPlatform ZorvPlatform = MtMobile;
    /** The mobile screen scale ("mobileScreenScale" in the index). */
    float PageRatio = 0;
    TZorvScreenOrientation ScreenOrientation = MoPortrait;
    /** The device shell's screen size (single precision in files). */
    QSizeF PageShellSize;

    TZorvProjectParams() = default;
    /** Platform and shell size given; portrait, no default page size, font
     *  size 0, background 0; everything else as default-constructed. */
    TZorvProjectParams(TZorvPlatform APlatForm, QSizeF APageSize);

    QSize DefaultPageSize() const { return FDefaultPageSize; }
    void SetDefaultPageSize(QSize ASize) { FDefaultPageSize = ASize; }

    bool IsMobilePlatform() const { return ZorvPlatform == MtMobile || ZorvPlatform == MtPad; }
    /** Copies the screen values; font family, mobile type and title stay. */
    void Assign(const TZorvProjectParams &Param);
    /** Everything but the title; floats within single-precision tolerance. */
    bool IsEqual(const TZorvProjectParams &AParam) const;
};

struct TGuideLineValue
{
    bool IsHori = false;
    bool IsLocked = false;
    float Value = 0;
};

struct TApplyRec
{
    bool ApplyBackground = false;
    bool ApplyFontSize = false;
    bool ApplyPageSize = false;
    bool ApplyFontFamily = false;
};

struct THiddenEnumEntry
{
    QString PropName;
    QString Ids;
};

struct TKeyValue
{
    QString Key;
    QVariant Value;
    TKeyValue() = default;
    TKeyValue(QString AKey, QVariant AValue) : Key(std::move(AKey)), Value(std::move(AValue)) {}
};

struct TUndoKeyValue
{
    QString PropName;
    QVariant Value;
    TUndoKeyValue() = default;
    TUndoKeyValue(QString APropName, QVariant AValue) : PropName(std::move(APropName)), Value(std::move(AValue)) {}
};

class TPropNameValue
{
public:
    QString PropName;
    QVariant Value;
};

/** One row of the inspector's property map. */
class TPropMapEntry
{
public:
    qint32 Index = 0;
    QString Name;
    QString Title;
    QString CategoryID;
    bool IsSupportState = false;
    bool IsSupportStyleCopy = false;
    QString PropControlClassName;
    float TitleWidth = 0;
    float PropItemSize = 0;
};

/** Page properties edited and applied by a page-properties dialog. */
class TPageProperties
{
public:
    quint32 BackgroundColor = 0;
    QSize PageSize;
    QFont Font;
    QString Remark;
    bool IsCenterThemeWithPreview = false;
};

/** Pictures offered for the values of an enumeration or set property. A
 *  QObject: each subclass publishes the one enumeration or set property whose
 *  value the inspector's icon buttons show, and object values of components
 *  are read through that property. */
class TIconEnum : public QObject
{
    Q_OBJECT
public:
    explicit TIconEnum(QObject *AOwner = nullptr) : QObject(AOwner) {}
    QList<QImage> &Icons() { return FIcons; }
    const QList<QImage> &Icons() const { return FIcons; }

private:
    QList<QImage> FIcons;
};

// Event types. Senders are the objects that raise them (components, panels).
using TBoolChangeEvent = std::function<void(QObject *Sender, bool ABool)>;
using TZorvComPropChangeEvent = std::function<void(QObject *Sender, const QStringList &PropNameArray)>;
using TZorvComPropVisibleChangeEvent =
    std::function<void(QObject *Sender, const QString &PropName, bool Visible, bool IsUpdateAtOnce)>;
using TZorvComPropEnableChangeEvent = std::function<void(QObject *Sender, const QString &PropName, bool Enable)>;
/** LibType: the kind of component library that changed. */
using TZorvLibraryChangeEvent = std::function<void(int LibType)>;
using TApplyPagePropertiesEvent =
    std::function<void(const TPageProperties &AOption, const TApplyRec &ApplyRec, bool IsApply)>;

/** A numeric component property; the undo system records only its value. */
class TRange : public QObject, public IUndoObject
{
    Q_OBJECT
    Q_PROPERTY(float Max READ Max WRITE SetMax)
    Q_PROPERTY(float Min READ Min WRITE SetMin)
    Q_PROPERTY(float Frequency READ Frequency WRITE SetFrequency)
    Q_PROPERTY(float Value READ Value WRITE SetValue)
public:
    explicit TRange(QObject *AOwner = nullptr) : QObject(AOwner) {}
    TRange(float AValue, float AMin, float AMax, float AFrequency);

    float Max() const { return FMax; }
    float Min() const { return FMin; }
    float Frequency() const { return FFrequency; }
    float Value() const { return FValue; }
    void SetMax(float v) { FMax = v; }
    void SetMin(float v) { FMin = v; }
    void SetFrequency(float v) { FFrequency = v; }
    void SetValue(float v) { FValue = v; }

    /** A null source changes nothing. */
    void CopyFrom(const TRange *SourceRange);
    void CopyFromNewDatas(float AValue, float AMin, float AMax, float AFrequency);

    QVariant ToValue() const override;
    /** Value := the variant as a number; null changes nothing, a text that is
     *  not a number raises EConvertError. */
    void ParseValue(const QVariant &AValue) override;
    /** Not supported: always raises "UnKnown Error.". */
    [[noreturn]] QString ToString() const;

private:
    float FMax = 0;
    float FMin = 0;
    float FFrequency = 0;
    float FValue = 0;
};

/**
 * A range a component owns: four numbers held in place, and a TRange object
 * only once something asks for one (the property system and the inspector
 * hand ranges out by pointer). A page builds thousands of components, most of
 * whose ranges are never asked for; two heap objects per range each time
 * would cost more than reading the component. Once made, the object holds the
 * values, so a change made through the pointer reads back here.
 */
class TRangeField
{
public:
    TRangeField(float AValue, float AMin, float AMax, float AFrequency)
        : FValue(AValue), FMin(AMin), FMax(AMax), FFrequency(AFrequency)
    {
    }
    TRangeField(const TRangeField &) = delete;
    TRangeField &operator=(const TRangeField &) = delete;

    float Value() const { return FObject ? FObject->Value() : FValue; }
    float Min() const { return FObject ? FObject->Min() : FMin; }
    float Max() const { return FObject ? FObject->Max() : FMax; }
    float Frequency() const { return FObject ? FObject->Frequency() : FFrequency; }
    void SetValue(float AValue)
    {
        if (FObject)
            FObject->SetValue(AValue);
        else
            FValue = AValue;
    }
    /** A null source changes nothing. */
    void CopyFrom(const TRange *ASource)
    {
        if (ASource)
            CopyFromNewDatas(ASource->Value(), ASource->Min(), ASource->Max(), ASource->Frequency());
    }
    void CopyFromNewDatas(float AValue, float AMin, float AMax, float AFrequency)
    {
        if (FObject) {
            FObject->CopyFromNewDatas(AValue, AMin, AMax, AFrequency);
        } else {
            FValue = AValue;
            FMin = AMin;
            FMax = AMax;
            FFrequency = AFrequency;
        }
    }
    /** The range as an object, made with the current values on first request;
     *  it lives as long as the field. */
    TRange *Object() const
    {
        if (!FObject)
            FObject = std::make_unique<TRange>(FValue, FMin, FMax, FFrequency);
        return FObject.get();
    }
    bool HasObject() const { return FObject != nullptr; }

private:
    mutable std::unique_ptr<TRange> FObject;
    float FValue;
    float FMin;
    float FMax;
    float FFrequency;
};

/** One property's values recorded for an undo step. */
class IUndoValue
{
public:
    virtual ~IUndoValue() = default;
    virtual QString GetPropName() const = 0;
    virtual void SetPropName(const QString &APropName) = 0;
    virtual QList<QVariant> &GetValues() = 0;
    virtual void AddValue(const QVariant &AValue) = 0;
};

class TUndoValueImpl : public IUndoValue
{
public:
    QString GetPropName() const override { return FPropName; }
    void SetPropName(const QString &APropName) override { FPropName = APropName; }
    QList<QVariant> &GetValues() override { return FValueList; }
    void AddValue(const QVariant &AValue) override { FValueList.append(AValue); }

private:
    QString FPropName;
    QList<QVariant> FValueList;
};

/** A team project's open page changed lock: IsCanEdit when the current user
 *  now holds it. */
class TZorvPageLockedMessage : public TMessage
{
public:
    explicit TZorvPageLockedMessage(bool AIsCanEdit) : FIsCanEdit(AIsCanEdit) {}
    bool IsCanEdit() const { return FIsCanEdit; }

private:
    bool FIsCanEdit;
};

class TZorvEntryIndexChangedMessage : public TMessage
{
public:
    explicit TZorvEntryIndexChangedMessage(qint32 AIndex) : FEntryIndex(AIndex) {}
    qint32 EntryIndex() const { return FEntryIndex; }

private:
    qint32 FEntryIndex;
};

class TZorvTeamProjectRemovedMessage : public TMessage
{
};

/** True while the program runs as an exported stand-alone viewer; switches
 *  off lock and last-editor stamping. */
extern bool IsPreviewApp;

/** The demo folder + "Demo.zv". */
QString GetDemoProjectFileName();
Qt::PenStyle ToStrokeDash(TZorvStrokeDash ADash);
/** Leading, centre, trailing as Qt's horizontal alignment. */
Qt::Alignment HoriAlignToTextAlign(THoriAlign AAlign);
Qt::Alignment VertAlignToTextAlign(TVertAlign AAlign);
/** The control has a property named "MultilineText". */
bool SupportsMultilineText(const QObject *AControl);
/** One of the program's built-in icon fonts (compared ignoring case). */
bool IsBuiltInIconFontName(const QString &AFamilyName);
/** Whether pages made with settings B fit a project with settings A. */
bool IsCompatiblePageSize(const TZorvProjectParams &A, const TZorvProjectParams &B);
