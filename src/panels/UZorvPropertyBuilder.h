#pragma once

#include <document/UZorvComStates.h>
#include <document/UZorvPropertyTypes.h>
#include <document/UZorvTypes.h>

#include <QHash>
#include <QList>
#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TPropLayout;
class TStateButton;
class TVaskComboColorBox;
class TVaskSpinBox;
class TZorvComponent;
class TZorvPageWorker;

/** How the inspector treats a published property. */
enum class TPropKind { Enumeration, Set, Object, Other };

/** A component's published property as the inspector sees it: the kind and
 *  the type name ("Boolean", "Single", "Integer", "TAlphaColor", "string",
 *  "TRange", the enumeration's or the object's class name...). */
struct TPublishedProp
{
    QMetaProperty Meta;
    TPropKind Kind = TPropKind::Other;
    QString TypeName;
    QString Name() const { return QString::fromLatin1(Meta.name()); }
};

/** The one mapping from a property's meta data to the inspector's kinds and type names. */
TPublishedProp PublishedPropOf(const QMetaProperty &AMeta);
/** The component's published properties: its own Q_PROPERTYs from the component
 *  base down, not those marked DESIGNABLE false, sorted by name. */
QList<TPublishedProp> PublishedProperties(const QObject *ACom);
/** The published property named @p AName in any letter case; false when there is none. */
bool FindPublishedProp(const QObject *ACom, const QString &AName, TPublishedProp &AOut);

/** Sender (the selection), property, value, state (nil: the property itself),
 *  undo value (nil: the page editor reads old values itself), whether the
 *  selection's frame follows. */
using TZorvPropertyChangeEvent =
    std::function<void(const QList<TZorvComponent *> &Sender, const QString &PropName, const QVariant &Value,
                       TZorvComState *State, IUndoValue *UndoValue, bool IsUpdateSelection)>;

/** One row's editor, its property and its state button, as a panel made them. */
struct TPropControlCache
{
    QWidget *Control = nullptr;
    QString Name;
    TStateButton *StateButton = nullptr;
};

/**
 * Decides which rows the selection shows, makes their editors, fills them and
 * turns each user edit into one change event. Editors filled by code never
 * announce, whatever signals they raise meanwhile.
 */
class TPropertyValueBuidler : public QObject
{
    Q_OBJECT
public:
    TPropertyValueBuidler();
    ~TPropertyValueBuidler() override;

    bool IsUpdateProperties = false;
    QStringList IncludeOnlyPropsList;
    QStringList ExcludePropsList;
    const QStringList &ExcludeDefaultPropsList() const { return FExcludeDefaultPropsList; }
    TZorvPropertyChangeEvent OnPropertyValueChange;
    std::function<void(QObject *Sender)> OnDeactiveShortCut;
    bool IsPropNotifyPageWorker = false;
    QPointer<QWidget> MasterPanel;
    /** Where geometry limits and the covering rectangle of several components
     *  come from; nil: the last component's own page worker. */
    QPointer<TZorvPageWorker> PageWorker;
    /** Several components: 0 shows each component's numbers, 1 the selection as one block. */
    int MultiComAdjustBoundMode = 0;

    /** The components shown, less those deleted since. */
    const QList<TZorvComponent *> &ComList() const;
    const std::vector<std::unique_ptr<TZorvPropObject>> &PropObjects() const { return FPropObjects; }
    void ClearPropObjects() { FPropObjects.clear(); }

    void SetCurrentComList(const QList<TZorvComponent *> *AComList);
    /** Raises "Com list count is zero." for an empty selection. */
    void BuildComPropjects();
    /** Raises when the property map has no entry for the name. */
    TZorvPropObject *AddPropObject(TZorvComponent *ACom, const QString &APropName);
    TZorvPropObject *FindPropObject(const QString &APropName) const;
    TZorvPropObject *GetPropObjectFromControl(QObject *AControl) const;
    bool IsSelSameTypeCom(QString &ASameTypeID) const;
    /** The editor the property map names for @p APropName, in the row; nil for an unknown class. */
    QWidget *CreatePropControl(TPropLayout *APropLayout, const QString &APropName);
    /** Fills the editor from the row's value and binds its changes to the row.
     *  Raises when the editor does not suit the property. */
    void AssignValueToPropControl(QWidget *APropControl, TZorvPropObject *APropObject);
    void ValidateBoundValue(TVaskSpinBox *ASpnBox, const QString &APropName, const QVariant &APropValue);
    /** What the row of X or Y adds to the components' own coordinate: a component of a
     *  popup's content is shown where it is drawn over the page (the alert of an alert
     *  window lies at (0, 0) of a content placed where the window shows it), and a value
     *  typed there is taken back to the content's frame. 0 for every other row. */
    double PositionShift(const QString &APropName) const;
    /** The range of a place or size row: the page editor's own for one component. */
    void SetGeometryRange(TVaskSpinBox *ASpin, const QString &APropName);
    /** Announces a state checked or unchecked (no undo value, no selection update). */
    void DispatchPropStateChange(TZorvPropObject *AObj);
    /** Whether the name passes the fixed, include-only and exclude lists (any letter case). */
    bool PassesLists(const QString &AName) const;

    /** The number an editor shows for several components, or nothing (an empty box). */
    std::optional<double> CommonNumber(const QString &APropName) const;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    /** Hands the colour box the open project's favourites and the user's own
     *  favourite and recent colours and open sections. */
    void ApplyColourLists(TVaskComboColorBox *ABox);
    void Announce(TZorvPropObject *AObj, IUndoValue *AUndo);
    void Changed(QObject *AControl, const QVariant &AValue, IUndoValue *AUndo = nullptr);
    TZorvPageWorker *Worker() const;
    void FillEnum(QWidget *AControl, TZorvPropObject *AObj, const TPublishedProp &AProp, const QVariant &AValue);
    void FillObject(QWidget *AControl, TZorvPropObject *AObj, const TPublishedProp &AProp);
    void FillNumber(QWidget *AControl, TZorvPropObject *AObj, const TPublishedProp &AProp, const QVariant &AValue);
    void FillText(QWidget *AControl, TZorvPropObject *AObj, const TPublishedProp &AProp, const QVariant &AValue);
    [[noreturn]] void Mismatch(QWidget *AControl, const QString &APropName) const;

    QStringList FExcludeDefaultPropsList;
    mutable QList<TZorvComponent *> FComList;
    mutable QList<QPointer<TZorvComponent>> FComGuards;
    std::vector<std::unique_ptr<TZorvPropObject>> FPropObjects;
    bool FIsAssginValueDoing = false;
    /** The editors' connections to this builder, replaced at every fill (editors are reused). */
    QHash<QObject *, QList<QMetaObject::Connection>> FBindings;
};

/** Raised when an editor does not suit its property (the load of the panel stops there). */
QString PropControlMismatchText(const QString &AComClass, const QString &APropName, const QString &AControlClass);
