/*
 * Declares five components that turn a text into selectable lines or titles: an unfolding combo
 * box, a list, a table, a drop-down menu and a menu bar. The base class TZorvTextKind holds the
 * text, selection and colours they share, and the classes plug into it by overriding its Do hooks,
 * drawing steps and default texts. A setting that a class adds itself sits in a private field
 * behind a getter, a setter and a property line, and PropertyToXML and XMLToProperty carry such
 * settings to and from a document. A new text reaches the class through DoSetText and shows when
 * DrawContent next runs.
 */
#pragma once

#include "UZorvComTextKinds.h"

#include <QImage>

#include <algorithm>
#include <functional>

/**
 * The combo box ("ComboBox"): closed, the selected line in a framed box with a
 * down arrow; unfolded, every line hangs below it. Its items are a copy of the
 * line selected at the last text change followed by all lines; link 0 is the
 * closed box. Link k (a row) answers with the entry of line k − 1 and the
 * closed box with the last entry, so a press on a row runs that row's
 * interaction.
 */
class TZorvComboBox : public TZorvTextKind
{
    Q_OBJECT
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(bool IsUnfolded READ IsUnfolded WRITE SetIsUnfolded)
    Q_PROPERTY(ZvTypes::TZorvComStatus2 Status READ Status WRITE SetStatus)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
public:
    TZorvComboBox(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                  TZorvComContext AContext = {});

    /* The property and the field have different names: IsUnfolded is kept in FDropDown, whose
       initialiser makes a combo box start closed. */
    bool IsUnfolded() const { return FDropDown; }
    void SetIsUnfolded(bool AValue);
    /* Kept in a field of its own, apart from the component's current size, and starting at 24. */
    float BaseHeight() const { return FBaseHeight; }
    /* This setter and SetBorderColor replace virtual setters of the base rather than Do hooks, so
       the base's own work runs only if the override calls it. */
    void SetStatus(TZorvComStatus2 AValue) override;
    void SetBorderColor(quint32 AValue) override;
    /** The entry that answers for link AIndex. */
    int EntryOfLink(int AIndex) const;

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    /* Gives the element names that go with XMLToProperty. The two belong together: an element
       newly read there needs its name added here as well. */
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void PrepareDraw(QPainter &ACanvas) override;
    void DrawContent(QPainter *APainter) override;
    void DrawLinkFlags(QPainter &ACanvas, int AIndex) override;
    void DoMeasureSize(QPainter &ACanvas) override;
    void DoSetText(const QString &AText) override;
    void DoSetSelectedIndex(int AIndex) override;
    void DoSetSizeLocked(bool AValue) override;
    void DoResized() override;
    void UpdateInspectorPropsEnabled() override;
    /* The default is a single space and not an empty string, so this route never leaves the text
       with zero characters. */
    void ApplyDefaultText() override { AssignTextField(QStringLiteral(" ")); }
    /* Clearing the text ends in the same single space as the default, so both routes leave the
       same state behind. */
    void ApplyEmptyText() override { ApplyDefaultText(); }

private:
    void UpdateLinksEnabled();
    void SyncEntriesWithLinks();
    bool FDropDown = false;
    bool FReading = false;
    float FBaseHeight = 24;
    /* Both start as null images, so isNull tells whether they have been filled yet. */
    QImage FRectBmp, FTriangleBmp;
};

/** The list box ("List"): one row per line, stripes, separators, the selection filled. */
class TZorvList : public TZorvTextKind
{
    Q_OBJECT
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
    Q_PROPERTY(TRange *ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool IsInterlace READ IsInterlace WRITE SetIsInterlace)
    Q_PROPERTY(quint32 InterlaceColor READ InterlaceColor WRITE SetInterlaceColor)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE SetShowSeparator)
    Q_PROPERTY(quint32 SeparatorColor READ SeparatorColor WRITE SetSeparatorColor)
    Q_PROPERTY(int TextPadding READ TextPadding WRITE SetTextPadding)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(TRange *VScrollProgress READ VScrollProgress WRITE SetVScrollProgressRange)
public:
    TZorvList(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
              TZorvComContext AContext = {});

    /* One field is offered in two forms: the range object that the property exchanges, and through
       ItemHeightValue the plain number for layout arithmetic. */
    TRange *ItemHeight() const { return FItemHeight.Object(); }
    float ItemHeightValue() const { return FItemHeight.Value(); }
    void SetItemHeight(TRange *ARange);
    bool IsInterlace() const { return FIsInterlace; }
    void SetIsInterlace(bool AValue);
    quint32 InterlaceColor() const { return FInterlaceColor; }
    void SetInterlaceColor(quint32 AValue);
    bool ShowSeparator() const { return FShowSeparator; }
    void SetShowSeparator(bool AValue);
    quint32 SeparatorColor() const { return FSeparatorColor; }
    void SetSeparatorColor(quint32 AValue);
    void SetBorderColor(quint32 AValue) override;
    /* Gives the VScrollProgress property a writer that takes the range object. It adds nothing of
       its own and passes the pointer straight on to SetVScrollProgress. */
    void SetVScrollProgressRange(TRange *ARange) { SetVScrollProgress(ARange); }
    /** The list belongs to a composite combo box and restricts its property panel rows. */
    bool IsInComboBoxChild() const { return FIsInComboBoxChild; }
    void SetIsInComboBoxChild(bool AValue);
    bool IsChangePropPanel() const { return FIsChangePropPanel; }
    void SetIsChangePropPanel(bool AValue);
    /** Raised when the text, the selected index or the row height change. */
    std::function<void(TZorvList *)> OnChange;

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DrawContent(QPainter *APainter) override;
    void DoSetText(const QString &AText) override;
    void DoSetSelectedIndex(int AIndex) override;
    void DoSetBorderVisible(bool AValue) override;
    void UpdateInspectorPropsEnabled() override;
    void ApplyDefaultText() override;
    /* A list whose text is emptied gets its default text back, so it does not stay without rows by
       this route. */
    void ApplyEmptyText() override { ApplyDefaultText(); }

private:
    /* OnChange is a single std::function: assigning a handler replaces the former one, and there
       is no list of listeners. Calling it while it is empty throws std::bad_function_call, so it
       has to be tested before the call. */
    void Changed();
    void ApplyComboBoxRestrictions();
    TRangeField FItemHeight{25, 16, 200, 1};
    bool FIsInterlace = false;
    /* Colours are packed as alpha, red, green and blue from the highest byte down. The leading FF
       makes this light grey fully opaque; a value written without it would be fully transparent. */
    quint32 FInterlaceColor = 0xFFEEEEEE;
    bool FShowSeparator = false;
    quint32 FSeparatorColor = 0xFF666666;
    bool FIsInComboBoxChild = false;
    bool FIsChangePropPanel = false;
};

/** The table view ("TableView"): rows that may end with an accessory picture. */
class TZorvTableView : public TZorvTextKind
{
    Q_OBJECT
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
    Q_PROPERTY(TRange *ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(TRange *IconSize READ IconSize WRITE SetIconSize)
    Q_PROPERTY(quint32 IconColor READ IconColor WRITE SetIconColor)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE SetShowSeparator)
    Q_PROPERTY(quint32 SeparatorColor READ SeparatorColor WRITE SetSeparatorColor)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
public:
    TZorvTableView(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                   TZorvComContext AContext = {});

    /** The accessory of a row: the picture's place in the catalogue (-1 none) and the row text. */
    static int SplitAccessory(const QString &ALine, QString &AText);

    TRange *ItemHeight() const { return FItemHeight.Object(); }
    float ItemHeightValue() const { return FItemHeight.Value(); }
    void SetItemHeight(TRange *ARange);
    /* This is the size as set, which can be larger than what is drawn. With IconSize 24 and a row
       height of 16, IconSizeValue gives 16 while this range keeps 24, so the icons grow back once
       the rows are made taller. */
    TRange *IconSize() const { return FIconSize.Object(); }
    /** The size the icons are drawn at: IconSize, no larger than a row. */
    float IconSizeValue() const { return std::min(FIconSize.Value(), FItemHeight.Value()); }
    void SetIconSize(TRange *ARange);
    quint32 IconColor() const { return FIconColor; }
    void SetIconColor(quint32 AValue);
    bool ShowSeparator() const { return FShowSeparator; }
    void SetShowSeparator(bool AValue);
    quint32 SeparatorColor() const { return FSeparatorColor; }
    void SetSeparatorColor(quint32 AValue);

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void PrepareDraw(QPainter &ACanvas) override;
    void DrawContent(QPainter *APainter) override;
    void DoSetText(const QString &AText) override;
    void DoSetBorderVisible(bool AValue) override;
    void ApplyDefaultText() override;
    void ApplyEmptyText() override { ApplyDefaultText(); }

private:
    TRangeField FItemHeight{36, 16, 180, 1};
    TRangeField FIconSize{24, 1, 36, 4};
    quint32 FIconColor = 0xFF666666;
    /* Separators are on from the start here, whereas TZorvList starts with them off. */
    bool FShowSeparator = true;
    quint32 FSeparatorColor = 0xFF666666;
    /* Empty until it is filled. QImage shares its pixels between copies, so keeping pictures here
       does not duplicate them unless one of the copies is changed. */
    QList<QImage> FPictures;
};

/** One menu line as its markup reads. */
struct TMenuLine
{
    /* With all members at their defaults the struct stands for an ordinary enabled line: no
       separator, no mark, no submenu and empty texts. Parsing therefore needs to set only what the
       markup asks for. */
    bool Separator = false;
    bool Disabled = false;
    /* One value holds the mark, so a line can be a radio item or a check item but not both at
       once. */
    enum TMark { None, Radio, Check } Mark = None;
    bool Submenu = false;
    /* The two texts are kept apart so that the item can place them independently of each other. */
    QString Caption, Shortcut;
};

/** The drop-down menu ("Menu"): one item per line with separators, marks, submenu arrows and shortcuts. */
class TZorvMenu : public TZorvTextKind
{
    Q_OBJECT
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
    Q_PROPERTY(TRange *ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(quint32 SeparatorColor READ SeparatorColor WRITE SetSeparatorColor)
public:
    TZorvMenu(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
              TZorvComContext AContext = {});

    /* Static, so a line can be tested from its text alone, without a menu and without parsing it
       first. */
    static bool IsSeparator(const QString &ALine);
    /* Returns a fresh value and, being static, cannot touch the state of a menu. The same line can
       be parsed again at any time, for measuring as well as for drawing. */
    static TMenuLine ParseLine(const QString &ALine);

    TRange *ItemHeight() const { return FItemHeight.Object(); }
    float ItemHeightValue() const { return FItemHeight.Value(); }
    void SetItemHeight(TRange *ARange);
    quint32 SeparatorColor() const { return FSeparatorColor; }
    void SetSeparatorColor(quint32 AValue);

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DrawContent(QPainter *APainter) override;
    void DoMeasureSize(QPainter &ACanvas) override;
    void DoSetText(const QString &AText) override;
    void ApplyDefaultText() override;
    void ApplyEmptyText() override { ApplyDefaultText(); }

private:
    /* Takes the line already parsed, which keeps knowledge of the markup in ParseLine and out of
       the painting code. */
    void DrawItem(QPainter &ACanvas, const QRectF &ARect, const TMenuLine &ALine);
    TRangeField FItemHeight{25, 16, 100, 1};
    quint32 FSeparatorColor = 0xFF666666;
    float FBorderWeigh = 1;
    bool FReading = false;
};

/** The menu bar ("MenuBar"): one title per comma-separated item. */
class TZorvMenuBar : public TZorvTextKind
{
    Q_OBJECT
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
public:
    /* Unlike the other four kinds, the menu bar has no fields and no XML overrides of its own; its
       properties rest on what TZorvTextKind provides. A new field here would need its own
       PropertyToXML, XMLToProperty and XmlReadNames to be saved and read back. */
    TZorvMenuBar(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                 TZorvComContext AContext = {});

protected:
    void DrawContent(QPainter *APainter) override;
    void DoMeasureSize(QPainter &ACanvas) override;
    void DoSetText(const QString &AText) override;
    void DoSetIsAutoSize(bool AValue) override;
    void ApplyDefaultText() override;
    void ApplyEmptyText() override { ApplyDefaultText(); }
};

/* Including this header registers nothing by itself; the function has to be called. */
void ZvRegisterListKinds();
