#pragma once

#include "UZorvComTextKinds.h"
#include "UZorvGridData.h"

#include <components/UZorvComInterface.h>

#include <QList>

#include <algorithm>

/** The mark size a new check or radio item takes on that kind of project. */
float DefaultChoiceMarkSize(bool AMobile);

/** One line of a choice group: its caption and status after the markup. */
struct TChoiceItem
{
    QString Caption;
    TZorvComStatus Status = MfEnabled;
};
/** The line's markup read as a check box group item (AChecks) or a radio group item. */
TChoiceItem ParseChoiceLine(const QString &ALine, bool AChecks);

/** Sets a flag for its scope: a kind reading its element runs no layout meanwhile. */
class TFlagScope
{
public:
    explicit TFlagScope(bool &AFlag) : FFlag(AFlag), FOld(AFlag) { FFlag = true; }
    ~TFlagScope() { FFlag = FOld; }
    TFlagScope(const TFlagScope &) = delete;
    TFlagScope &operator=(const TFlagScope &) = delete;

private:
    bool &FFlag;
    bool FOld;
};

/** What the check box and the radio button share: a status, a caption side and a mark size. */
class TZorvChoiceItem : public TZorvTextKind
{
    Q_OBJECT
public:
    /** AMarkMax: the mark size's maximum. */
    TZorvChoiceItem(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                    TZorvComContext AContext, float AMarkMax);

    TZorvComStatus CheckBoxStatus() const { return FStatus; }
    void SetCheckBoxStatus(TZorvComStatus AValue);
    TZorvTextDirection TextDirection() const { return FTextDirection; }
    void SetTextDirection(TZorvTextDirection AValue);
    TRange *MarkSize() const { return FSize.Object(); }
    float MarkSizeValue() const { return FSize.Value(); }
    void SetMarkSize(TRange *ARange);

    void XMLToProperty(pugi::xml_node ANode) override;

protected:
    void ApplyDefaultText() override;
    void ApplyEmptyText() override { AssignTextField(QString()); }
    /** "state", "textDirection", "size" under the properties element. */
    void WriteItemXml(pugi::xml_node AProps) const;
    /** Reads them (a missing or unknown state is `MfEnabled`); the stored size stays. */
    void ReadItemXml(pugi::xml_node AProps, const char *AKind);
    /** The kind's own elements beyond the shared ones, read while its layout is off. */
    virtual void ReadKindXml(pugi::xml_node) {}
    TZorvComStatus FStatus = MfSelected;
    TZorvTextDirection FTextDirection = tdRight;
    /** At least that size, grown from the size before the last growth (see the source). */
    void GrowTo(float AWidth, float AHeight);
    TRangeField FSize{13, 6, 64, 1};
    bool FReading = false;

private:
    QSizeF FSizeBeforeGrowing, FGrownSize;
};

/** The check box ("CheckBox"): a square mark with a one-line caption; a preview press toggles it. */
class TZorvCheckBox : public TZorvChoiceItem
{
    Q_OBJECT
    Q_PROPERTY(ZvTypes::TZorvComStatus CheckBoxStatus READ CheckBoxStatus WRITE SetCheckBoxStatus)
    Q_PROPERTY(ZvTypes::TZorvTextDirection TextDirection READ TextDirection WRITE SetTextDirection)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(TRange *Size READ MarkSize WRITE SetMarkSize)
    Q_PROPERTY(TRange *GAP READ Gap WRITE SetGap)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TZorvCheckBox(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                  TZorvComContext AContext = {});

    TRange *Gap() const { return FGap.Object(); }
    void SetGap(TRange *ARange);

    void PropertyToXML(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;
    void FillEventsSupported(QList<TEventReco> &AList) override;
    void FillEventsAllowedAsTarget(QList<TEventReco> &AList) override;

protected:
    void DrawContent(QPainter *APainter) override;
    void DoMeasureSize(QPainter &ACanvas) override;
    void DoPreviewCheck() override;
    void ReadKindXml(pugi::xml_node AProps) override;

private:
    TRangeField FGap{5, 1, 64, 1};
};

/** The radio button ("RadioButton"): a round mark with a one-line caption. */
class TZorvRadioButton : public TZorvChoiceItem
{
    Q_OBJECT
    Q_PROPERTY(ZvTypes::TZorvComStatus CheckBoxStatus READ CheckBoxStatus WRITE SetCheckBoxStatus)
    Q_PROPERTY(ZvTypes::TZorvTextDirection TextDirection READ TextDirection WRITE SetTextDirection)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(TRange *Size READ MarkSize WRITE SetMarkSize)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TZorvRadioButton(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                     TZorvComContext AContext = {});

    void PropertyToXML(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DrawContent(QPainter *APainter) override;
    void DoMeasureSize(QPainter &ACanvas) override;
};

/**
 * What the radio button group and the check box group share: one item per
 * line laid out in a grid of ColumnCount columns, each item with its own link
 * and entry.
 */
class TZorvChoiceGroup : public TZorvTextKind,
                         public IInvalidDragButtonOverRightRule,
                         public IInvalidDragButtonOverTopRule
{
    Q_OBJECT
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
    Q_PROPERTY(TRange *Size READ MarkSize WRITE SetMarkSize)
    Q_PROPERTY(TRange *ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(TRange *ColumnCount READ ColumnCount WRITE SetColumnCount)
    Q_PROPERTY(TRange *RowGap READ RowGap WRITE SetRowGap)
    Q_PROPERTY(TRange *ColumnGap READ ColumnGap WRITE SetColumnGap)
    Q_PROPERTY(ZvTypes::TZorvTextDirection TextDirection READ TextDirection WRITE SetTextDirection)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
public:
    TZorvChoiceGroup(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                     TZorvComContext AContext, bool AChecks);

    TRange *MarkSize() const { return FSize.Object(); }
    void SetMarkSize(TRange *ARange);
    TRange *ItemHeight() const { return FItemHeight.Object(); }
    float ItemHeightValue() const { return FItemHeight.Value(); }
    void SetItemHeight(TRange *ARange);
    /** The height rows are laid out with: ItemHeight, at least a line of text and the mark. */
    float RowHeight() const { return std::max(FItemHeight.Value(), FLineHeight); }
    TRange *ColumnCount() const { return FColumnCount.Object(); }
    void SetColumnCount(TRange *ARange);
    TRange *RowGap() const { return FRowGap.Object(); }
    void SetRowGap(TRange *ARange);
    TRange *ColumnGap() const { return FColumnGap.Object(); }
    void SetColumnGap(TRange *ARange);
    TZorvTextDirection TextDirection() const { return FTextDirection; }
    void SetTextDirection(TZorvTextDirection AValue);
    /** The items as the markup reads them. */
    const QList<TChoiceItem> &ChoiceItems() const { return FItems; }
    /** The cell of each item as last laid out (local coordinates). */
    QRectF ItemCell(int AIndex) const;

    bool IsInvalidDragButtonOverRight() const override;
    bool IsInvalidDragButtonOverTop() const override;

protected:
    void DrawContent(QPainter *APainter) override;
    void DoMeasureSize(QPainter &ACanvas) override;
    void DoSetText(const QString &AText) override;
    /** Whether item i is drawn checked. */
    virtual bool IsItemChecked(int AIndex) const = 0;
    /** The own elements in the kind's order; the text base's part where it belongs. */
    void WriteGroupXml(pugi::xml_node AProps, const QList<const char *> &AOrder);
    void ReadGroupRanges(pugi::xml_node AProps, const char *AKind);
    void Layout(QPainter &ACanvas);
    bool FReading = false;
    bool FKeepSize = false;
    QList<TChoiceItem> FItems;

private:
    bool FChecks;
    TRangeField FSize{13, 6, 1000, 1};
    TRangeField FItemHeight{16, 10, 1000, 1};
    TRangeField FColumnCount{1, 1, 1000, 1};
    TRangeField FRowGap{10, 1, 1000, 2};
    TRangeField FColumnGap{10, 1, 1000, 5};
    TZorvTextDirection FTextDirection = tdRight;
    float FLineHeight = 0;
    TGridData FGridData;
    QList<float> FColumnWidths;
};

/** The radio button group ("RadioButtonGroup"): the selected item is SelectedIndex alone. */
class TZorvRadioButtonGroup : public TZorvChoiceGroup
{
    Q_OBJECT
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
public:
    TZorvRadioButtonGroup(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                          const QString &AComTypeID, TZorvComContext AContext = {});

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void ApplyDefaultText() override;
    void ApplyEmptyText() override { ApplyDefaultText(); }
    bool IsItemChecked(int AIndex) const override { return AIndex == SelectedIndex(); }
};

/** The check box group ("CheckBoxGroup"): any number of checked items, toggled by preview presses. */
class TZorvCheckBoxGroup : public TZorvChoiceGroup
{
    Q_OBJECT
public:
    TZorvCheckBoxGroup(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                       TZorvComContext AContext = {});

    bool IsChecked(int AIndex) const { return AIndex >= 0 && AIndex < FChecked.size() && FChecked[AIndex]; }

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;
    void FillEventsSupported(QList<TEventReco> &AList) override;
    void FillEventsAllowedAsTarget(QList<TEventReco> &AList) override;
    void DoPreviewSelectItem(int AIndex) override;

protected:
    void ApplyDefaultText() override;
    void ApplyEmptyText() override { ApplyDefaultText(); }
    void DoSetText(const QString &AText) override;
    bool IsItemChecked(int AIndex) const override { return IsChecked(AIndex); }

private:
    QList<bool> FChecked;
};

void ZvRegisterChoiceKinds();
