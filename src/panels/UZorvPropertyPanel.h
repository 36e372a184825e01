#pragma once

#include "UZorvPropertyBuilder.h"

#include <controls/VaskAccordion.h>
#include <foundation/UZorvEnums.h>
#include <platform/ZvMessaging.h>

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>
#include <memory>
#include <vector>

class TPropLayout;
class TZorvComponent;

/**
 * One block of the inspector: a row (caption, per-state button, editor) for
 * every map entry its builder's lists allow, made once by Initia; every load
 * of a selection shows and fills the rows the selected components have.
 * With sections, rows sit in one accordion section per category, whose
 * open/closed state is kept per component type in the options.
 */
class TZorvPropPanelBase : public TVaskAccordion
{
    Q_OBJECT
public:
    explicit TZorvPropPanelBase(QWidget *AOwner = nullptr);
    ~TZorvPropPanelBase() override;

    TPropertyValueBuidler *Builder() const { return FBuilder.get(); }
    TDirection LayoutMode() const { return FLayoutMode; }
    void SetLayoutMode(TDirection AValue) { FLayoutMode = AValue; }
    bool IsUseGroup() const { return FIsUseGroup; }
    const QList<const TPropMapEntry *> &PropList() const { return FPropEntryList; }
    const std::vector<TPropControlCache> &PropControlCacheList() const { return FPropControlCacheList; }
    quint32 PropLayoutColor = 0xFFFAFAFA;

    void Initia();
    virtual void LoadProperties(const QList<TZorvComponent *> &AComList);
    void UpdatePropControlValue(const QStringList &PropNameArr);
    void SetPropEnable(const QString &PropName, bool Value);
    bool SetPropVisible(const QString &PropName, bool Value, bool IsUpdateAtOnce);
    /** The row layout of a property (any letter case); nil when the panel has none. */
    TPropLayout *RowOf(const QString &APropName) const;
    /** Lays the visible rows out again. */
    void ArrangeRows();
    std::function<void(QObject *Sender)> OnLoadFinished;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;
    virtual void RefreshLayoutAfterLoadProperties() {}
    virtual void doSetPropLayoutAppearancee(TPropLayout *) {}
    bool FIsUseGroup = false;

private:
    void SizeRow(TPropLayout *ARow);
    void ApplyExpandStates();
    void StoreExpandState(TVaskAccordionItem *AItem);
    QString ExpandKey(const QString &ATitle) const;
    void StateButtonClicked(class TStateButton *AButton);

    /** What decides which rows a selection shows: its classes, one or several, and the
     *  enumeration values the last component hides. */
    struct TRowsShape
    {
        QList<const QMetaObject *> Classes;
        bool Several = false;
        QStringList HiddenEnums;
        bool operator==(const TRowsShape &) const = default;
    };
    static TRowsShape ShapeOf(const QList<TZorvComponent *> &AComList);
    /** The shape the builder's rows were made for; nothing before the first load. */
    std::optional<TRowsShape> FRowsShape;
    /** The rows shown were laid out for this width (-1: to be laid out at the next load). */
    int FArrangedWidth = -1;

    QList<const TPropMapEntry *> FPropEntryList;
    TDirection FLayoutMode = SmVert;
    std::unique_ptr<TPropertyValueBuidler> FBuilder;
    std::vector<TPropControlCache> FPropControlCacheList;
    QList<TPropLayout *> FRows;
    bool FApplyingExpand = false;
    /** The entry of each row, in the order of FRows; a section with the first entry placed in it. */
    QList<const TPropMapEntry *> FRowEntries;
    QList<std::pair<TVaskAccordionItem *, const TPropMapEntry *>> FSectionEntries;
    TMessageSubscription FLanguageSubscription;
    /** A language switch came while the panel was out of sight: its texts follow at the next show. */
    bool FTextsStale = false;
    void RefreshTexts();
};

class TCommonPropertyPanel : public TZorvPropPanelBase
{
    Q_OBJECT
public:
    explicit TCommonPropertyPanel(QWidget *AOwner = nullptr);

protected:
    void RefreshLayoutAfterLoadProperties() override { ReCalcLayout(); }
};

class TPositionPropertyPanel : public TZorvPropPanelBase
{
    Q_OBJECT
public:
    explicit TPositionPropertyPanel(QWidget *AOwner = nullptr);
};

class TSizePropertyPanel : public TZorvPropPanelBase
{
    Q_OBJECT
public:
    explicit TSizePropertyPanel(QWidget *AOwner = nullptr);
};

class TLinkPropertyPanel : public TZorvPropPanelBase
{
    Q_OBJECT
public:
    explicit TLinkPropertyPanel(QWidget *AOwner = nullptr);
};

class TTextPropertyPanel : public TZorvPropPanelBase
{
    Q_OBJECT
public:
    explicit TTextPropertyPanel(QWidget *AOwner = nullptr);
};

class TTextPropertyPanel2 : public TZorvPropPanelBase
{
    Q_OBJECT
public:
    explicit TTextPropertyPanel2(QWidget *AOwner = nullptr);
};
