#pragma once

#include "UZorvTextComponent.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <memory>

/**
 * The tree ("Tree"): a folder-and-file tree drawn from its multi-line text,
 * one node per line. Leading dots give the depth, "[-]" marks an open and
 * "[+]" a closed folder. In the editor every row shows; in the preview
 * folders open and close on a press of their glyph, and check boxes tick
 * with the parents following their children (all, none or some).
 *
 * Every line is also a text item with its own link and interaction entry,
 * whose area follows the row as drawn.
 */
class TZorvTreeEx : public TZorvTextComponent
{
    Q_OBJECT
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(TRange *VScrollProgress READ VScrollProgress WRITE SetVScrollProgress)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(QString MultilineText READ GetText WRITE SetText)
    Q_PROPERTY(TRange *IconSize READ IconSize WRITE SetIconSize)
    Q_PROPERTY(ZvTypes::TTreeIconStyle NodeIconStyle READ NodeIconStyle WRITE SetNodeIconStyle)
    Q_PROPERTY(quint32 IconColor READ IconColor WRITE SetIconColor)
    Q_PROPERTY(TRange *ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(bool IconVisible READ IconVisible WRITE SetIconVisible)
    Q_PROPERTY(bool CheckBoxVisible READ CheckBoxVisible WRITE SetCheckBoxVisible)
    Q_PROPERTY(bool TreeLineVisible READ TreeLineVisible WRITE SetTreeLineVisible)
    // The stored border-style flag: a border change sets it, and a new tree has it off
    // while its border shows, so a step that changes the border records it by name too.
    // Not a property panel row: the border row sets it.
    Q_PROPERTY(bool AutoDrawlSkin READ IsAutoDrawlSkin WRITE SetAutoDrawlSkin DESIGNABLE false)

public:
    enum TNodeType { NtExpansion, NtClose };
    enum TNodeIcon { NiFile, NiFolder };
    enum TCheckBoxCheckeState { Checked, NoChecked, HalfCheacked };

    /** One node: one line of the text. */
    class TNodeData
    {
    public:
        /** Parses one line: dots for the depth, a folder prefix, one leading "-" dropped. */
        explicit TNodeData(const QString &AText);
        const QList<int> &ChildIndexs() const { return FChildIndexs; }
        int ChildCount() const { return int(FChildIndexs.size()); }
        void AddChildNodeIndex(int AIndex) { FChildIndexs.append(AIndex); }

        TNodeType NodeType = NtClose;
        int Hierarchy = 0;
        TNodeIcon NodeIcon = NiFile;
        QString NodeText;
        QRectF NodeArea, IconArea, ItemArea, CheckBoxArea;
        TCheckBoxCheckeState CheckBoxCheckeState = NoChecked;
        bool IsLeaf = true;
        bool NodeVisiblestate = true;
        int ParentIndex = -1;

    private:
        QList<int> FChildIndexs;
    };

    TZorvTreeEx(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                TZorvComContext AContext = {});
    ~TZorvTreeEx() override;

    const QList<TNodeData *> &Nodes() const { return FNodeList; }
    TRange *IconSize() const { return FSize.Object(); }
    void SetIconSize(TRange *ARange);
    TRange *ItemHeight() const { return FItemHeight.Object(); }
    /** The row height; the icon size is clamped to the row height less 2. */
    void SetItemHeight(TRange *ARange);
    TTreeIconStyle NodeIconStyle() const { return FIconStyle; }
    void SetNodeIconStyle(TTreeIconStyle AValue);
    quint32 IconColor() const { return FIconColor; }
    void SetIconColor(quint32 AValue);
    bool IconVisible() const { return FIconVisible; }
    void SetIconVisible(bool AValue);
    bool CheckBoxVisible() const { return FCheckBoxVisible; }
    void SetCheckBoxVisible(bool AValue);
    bool TreeLineVisible() const { return FTreeLineVisible; }
    void SetTreeLineVisible(bool AValue);
    void SetAutoDrawlSkin(bool AValue);

    /** A preview press at @p ALocal: a folder glyph toggles, then a check box. */
    void PreviewMouseDown(const QPointF &ALocal);
    /** A preview double click at @p ALocal: a folder row (off glyph and box) toggles. */
    void PreviewDblClick(const QPointF &ALocal);
    /** Ticks or unticks node @p AIndex, its subtree and its parents' states. */
    void ToggleCheck(int AIndex);
    /** Opens or closes folder @p AIndex and shows or hides the rows below it. */
    void ToggleFolder(int AIndex);

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;

protected:
    void DoSetText(const QString &AValue) override;
    void ApplyDefaultText() override;
    void LoadModelDefaults() override;
    void DoSetBorderVisible(bool AValue) override;
    void DoSetIsPreview(bool AValue) override;
    void DrawContent(QPainter *APainter) override;
    void MouseDown(TMouseButton AButton, TShiftState AShift, float X, float Y) override;

private:
    void ClearNodes();
    void BuildNodes();
    void ApplyNodeStates();
    void ApplyNodeStatesBelow(int AIndex);
    void DrawGlyph(QPainter &ACanvas, const TNodeData &ANode, QRectF ARect);
    void DrawNodeCheckBox(QPainter &ACanvas, const TNodeData &ANode, const QRectF &ARect);
    void DrawNodeIcon(QPainter &ACanvas, const TNodeData &ANode, const QRectF &ARect);
    void DrawTreeLines(QPainter &ACanvas);

    /** A new tree's row height; also what an element without one reads as. */
    static constexpr int kNewItemHeight = 32;

    QList<TNodeData *> FNodeList;
    TRangeField FItemHeight{kNewItemHeight, 16, 180, 1};
    TRangeField FSize{13, 5, 32, 1};
    TTreeIconStyle FIconStyle = isSquare;
    quint32 FIconColor = 0xFF666666;
    bool FIconVisible = true;
    bool FCheckBoxVisible = false;
    bool FTreeLineVisible = true;
    bool FInDefaultFallback = false;
};

void ZvRegisterTreeKind();
