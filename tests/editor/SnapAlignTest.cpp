// Snap candidates, the grid, and grip sizing of the canvas.
#include "editor/USizeMoveControl.h"
#include "editor/USnapAlign.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{

constexpr double CW = 400, CH = 800;

TSnapGesture Page()
{
    TSnapGesture G;
    G.CW = G.PageW = CW;
    G.CH = G.PageH = CH;
    return G;
}

TSnapTarget Com(double X, double Y, double W, double H, bool Selected = false)
{
    TSnapTarget T;
    T.X = X, T.Y = Y, T.W = W, T.H = H, T.Selected = Selected;
    return T;
}

bool IsHoriAlign(TAlign A)
{
    return A == AlLeft || A == AlCenter || A == AlRight;
}

// The x the frame's left edge ends at after applying a move's records.
std::optional<double> MovedLeft(const TSnapGesture& G, QRectF R)
{
    TSnapAlignList L;
    CalcMoveSnapAligns(G, R, L);
    if (!HasHoriAlign(L))
        return std::nullopt;
    QPointF A = R.topLeft() + G.PosOffset;
    ApplyMoveSnapAligns(L, R.width(), R.height(), A);
    return A.x();
}

}  // namespace

TEST(SnapAlignTest, PageMarginsAndEdges)
{
    const TSnapGesture G = Page();
    struct Case
    {
        double Left;
        std::optional<double> Want;
    } Cases[] = {
        {12, 10},            // one margin
        {5, std::nullopt},   // 0 and 10 are both 5 away, tolerance 4
        {4, 0},              // bounds included
        {22, 20},            // two margins
        {CW - 100 - 7, CW - 10 - 100},  // right edge at CW - 7 snaps to CW - 10
        {CW - 100 - 3, CW - 100},       // right edge at CW - 3 snaps to CW
        {150, std::nullopt},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(MovedLeft(G, QRectF(C.Left, 300, 100, 50)), C.Want) << C.Left;
}

TEST(SnapAlignTest, CentresFollowTheReferenceArea)
{
    TSnapGesture G = Page();
    TSnapAlignList L;
    const QRectF Centred(CW / 2 - 50 + 1, CH / 2 - 25 + 1, 100, 50);
    CalcMoveSnapAligns(G, Centred, L);  // blank project: no centre
    EXPECT_TRUE(L.empty());
    G.HoriCentre = true;  // a web page: horizontal centre only
    CalcMoveSnapAligns(G, Centred, L);
    ASSERT_EQ(L.size(), 1u);
    EXPECT_EQ(L[0], (TSnapAlignRec{200, AlCenter, true}));
    QPointF A = Centred.topLeft();
    ApplyMoveSnapAligns(L, 101, 50, A);  // W / 2 rounds halves to even: 50.5 gives 50
    EXPECT_EQ(A.x(), 150);
}

TEST(SnapAlignTest, LaterCandidateWinsAndGuidesShowNoLine)
{
    TSnapGesture G = Page();
    G.Children = {Com(12, 500, 30, 30), Com(9, 0, 5, 5, /*Selected*/ true)};
    // The neighbour's edge (12) is added after the page margin (10) and wins.
    EXPECT_EQ(MovedLeft(G, QRectF(11, 300, 100, 50)), 12.0);

    G.HasGuideLines = true;
    G.Guides = {{true, 13.0}, {false, 302.0}};
    TSnapAlignList L;
    CalcMoveSnapAligns(G, QRectF(11, 300, 100, 50), L);
    const TSnapAlignList Want = {{10, AlLeft, true},
                                 {13, AlLeft, false},
                                 {302, AlTop, false},
                                 {12, AlLeft, true}};
    EXPECT_EQ(L, Want);

    // The group's offset is added back to every record.
    G.PosOffset = QPointF(100, 7);
    CalcMoveSnapAligns(G, QRectF(11, 300, 100, 50), L);
    EXPECT_EQ(L.front().Value, 110);
    EXPECT_EQ(L[2].Value, 309);
}

TEST(SnapAlignTest, NeighbourGapsAndInnerRect)
{
    TSnapGesture G = Page();
    TSnapTarget C = Com(200, 300, 50, 50);
    C.Inner = QRectF(QPointF(5, 6), QPointF(45, 44));
    G.Children = {C};
    // Left edge one margin right of a vertically overlapping neighbour.
    EXPECT_EQ(MovedLeft(G, QRectF(262, 320, 40, 20)), 260.0);
    // Without vertical overlap the gap is no candidate.
    EXPECT_EQ(MovedLeft(G, QRectF(262, 500, 40, 20)), std::nullopt);
    // Inner rectangle only when the component offers it.
    EXPECT_EQ(MovedLeft(G, QRectF(206, 500, 10, 20)), std::nullopt);
    G.Children[0].HasInnerRect = true;
    EXPECT_EQ(MovedLeft(G, QRectF(206, 500, 10, 20)), 205.0);
}

TEST(SnapAlignTest, AMovedFrameMeetsANeighbourAlikeOnBothAxes)
{
    // Each case runs along x and, with the geometry transposed, along y: the
    // neighbour spans 200..250 on the axis and 300..350 across it, its inner
    // rectangle 5 in from each side; the frame spans 320..340 across it
    // (overlapping) or 500..520 (not).
    struct TCase
    {
        const char* Name;
        double Lo, Size;
        bool Overlaps, HasInner;
        std::optional<double> WantX, WantY;
    } Cases[] = {
        {"near sides", 202, 40, false, false, 200, 200},
        {"against its far side", 252, 40, true, false, 250, 250},
        {"against its far side, not across", 252, 40, false, false, std::nullopt, std::nullopt},
        {"one margin past it", 262, 40, true, false, 260, 260},
        {"one margin past it, not across", 262, 40, false, false, std::nullopt, std::nullopt},
        {"far side against its near side", 158, 40, true, false, 160, 160},
        {"one margin before it", 148, 40, true, false, 150, 150},
        {"centres", 207, 40, false, false, 205, 205},
        {"its inner near side", 206, 10, true, true, 205, 205},
        // The inner top counts only for a neighbour across from the frame; the inner left always.
        {"its inner near side, not across", 206, 10, false, true, 205, std::nullopt},
        {"its inner far side, not across", 237, 10, false, true, 235, 235},
        {"its inner sides when it offers none", 206, 10, true, false, std::nullopt, std::nullopt},
    };
    for (const TCase& C : Cases)
    {
        for (const bool AlongY : {false, true})
        {
            SCOPED_TRACE(std::string(C.Name) + (AlongY ? " (y)" : " (x)"));
            TSnapGesture G = Page();
            TSnapTarget N = AlongY ? Com(300, 200, 50, 50) : Com(200, 300, 50, 50);
            N.HasInnerRect = C.HasInner;
            N.Inner = QRectF(QPointF(5, 5), QPointF(45, 45));
            G.Children = {N};
            const double Across = C.Overlaps ? 320 : 500;
            const QRectF R = AlongY ? QRectF(Across, C.Lo, 20, C.Size) : QRectF(C.Lo, Across, C.Size, 20);
            TSnapAlignList L;
            CalcMoveSnapAligns(G, R, L);
            std::optional<double> Got;
            QPointF A = R.topLeft();
            ApplyMoveSnapAligns(L, R.width(), R.height(), A);
            for (const TSnapAlignRec& Rec : L)
                if (IsHoriAlign(Rec.Align) != AlongY)
                    Got = AlongY ? A.y() : A.x();
            EXPECT_EQ(Got, AlongY ? C.WantY : C.WantX);
        }
    }
}

TEST(SnapAlignTest, SizeGapOnlyFromTheMatchingSide)
{
    TSnapGesture G = Page();
    G.Children = {Com(300, 100, 50, 50)};
    const QRectF Frame(150, 110, 138, 30);
    TSnapAlignList L;
    CalcSizeSnapAligns(G, Frame, 1, 289, 120, unsigned(TSnapSizeSide::Right), L);
    ASSERT_EQ(L.size(), 1u);
    EXPECT_EQ(L[0], (TSnapAlignRec{290, AlLeft, true}));
    CalcSizeSnapAligns(G, Frame, 1, 289, 120, unsigned(TSnapSizeSide::Left), L);
    EXPECT_TRUE(L.empty());
}

TEST(SnapAlignTest, SizePageRecordsBeatAllButTheLastChild)
{
    TSnapGesture G = Page();
    const TSnapTarget Near = Com(12, 500, 30, 30), Far = Com(300, 700, 10, 10);
    auto Winner = [&](std::vector<TSnapTarget> Children)
    {
        G.Children = std::move(Children);
        TSnapAlignList L;
        CalcSizeSnapAligns(G, QRectF(100, 100, 50, 50), 1, 11, 0, unsigned(TSnapSizeSide::Left), L);
        QPointF S(11, 0);
        ApplySizeSnapAligns(L, S);
        return L.empty() ? -1.0 : S.x();
    };
    EXPECT_EQ(Winner({Near, Far}), 10.0);  // the page margin repeated after the neighbour wins
    EXPECT_EQ(Winner({Far, Near}), 12.0);  // the last child beats it
    EXPECT_EQ(Winner({}), -1.0);           // no children: nothing to snap to
}

TEST(SnapAlignTest, GridMoveTable)
{
    const TSnapSettings GridOnly{false, true, 10};
    struct Case
    {
        QPointF P0, D, Want;
    } Cases[] = {
        {{13, 30}, {8, 0}, {20, 30}},  {{13, 30}, {-4, 0}, {10, 30}}, {{13, 30}, {5, 0}, {13, 30}},
        {{20, 30}, {14, 7}, {30, 30}}, {{20, 35}, {14, 7}, {20, 40}}, {{20, 30}, {-14, -7}, {10, 30}},
    };
    for (const Case& C : Cases)
    {
        TSnapAlignList L;
        EXPECT_EQ(CalcMovePosition(GridOnly, nullptr, C.P0, 50, 50, C.D.x(), C.D.y(), L), C.Want)
            << C.P0.x() << "," << C.P0.y() << " + " << C.D.x() << "," << C.D.y();
    }
}

TEST(SnapAlignTest, AlignAndGridTogether)
{
    TSnapGesture G = Page();
    G.Children = {Com(100, 600, 20, 20)};
    TSnapAlignList L;
    // Left edge lands at 102 and snaps to the neighbour's 100; y moves in whole cells.
    const QPointF P = CalcMovePosition({true, true, 10}, &G, QPointF(90, 203), 40, 40, 12, 17, L);
    EXPECT_EQ(P, QPointF(100, 213));
    // Alignment alone, rounded halves to even.
    EXPECT_EQ(CalcMovePosition({false, false, 10}, &G, QPointF(0.5, 0), 40, 40, 0, 2.5, L), QPointF(0, 2));
}

TEST(SnapAlignTest, GridSizePoint)
{
    const TSnapSettings GridOnly{false, true, 10};
    TSnapAlignList L;
    const QRectF Frame(100, 100, 40, 40);
    const unsigned RB = unsigned(TSnapSizeSide::Right) | unsigned(TSnapSizeSide::Bottom);
    EXPECT_EQ(CalcSizePoint(GridOnly, nullptr, Frame, 23, 17, 3, RB, L), QPointF(30, 20));
    EXPECT_EQ(CalcSizePoint(GridOnly, nullptr, Frame, 23, 17, 3, 0, L), QPointF(20, 10));
    // x already on the grid stays on a right grip while y snaps.
    EXPECT_EQ(CalcSizePoint(GridOnly, nullptr, Frame, 20, 17, 3, RB, L), QPointF(20, 20));
}

namespace
{

class TFakeSizer : public TSizeMoveControl
{
public:
    QPointF Pos;
    QSizeF Size;
    QSizeF Parent{500, 400};
    bool Proportional = false;

    QPointF ControlPosition() const override { return Pos; }
    QSizeF ControlSize() const override { return Size; }
    void SetControlPosition(QPointF P) override { Pos = P; }
    QSizeF ParentSize() const override { return Parent; }
    void SetControlSize(QPointF S) override { Size = QSizeF(S.x(), S.y()); }
    double GetGripSize2() const override { return 3; }
    bool HitSizeGrip() override { return false; }
    void UpdateHotGrip(QPointF) override {}
    bool IsProportionalSizing() const override { return Proportional; }

    void Grip(bool TSizeMoveControl::*Flag, QPointF Down = {})
    {
        ClearSizingGrips();
        this->*Flag = true;
        FMouseDownPos = Down;
        FRatio = Size.width() / Size.height();
    }
    static constexpr bool TSizeMoveControl::*L = &TFakeSizer::FCanSize_L;
    static constexpr bool TSizeMoveControl::*R = &TFakeSizer::FCanSize_R;
    static constexpr bool TSizeMoveControl::*LT = &TFakeSizer::FCanSize_LT;
    static constexpr bool TSizeMoveControl::*RB = &TFakeSizer::FCanSize_RB;
};

}  // namespace

TEST(SizeMoveControlTest, EdgesMinimumAndRestriction)
{
    TFakeSizer S;
    S.Pos = {20, 20};
    S.Size = {100, 50};
    S.Grip(TFakeSizer::L, {0, 10});
    S.DoSizing({300, 10}, true);  // past the right edge: minimum width, right edge fixed
    EXPECT_EQ(S.Size.width(), 4);
    EXPECT_EQ(S.Pos.x(), 116);
    EXPECT_TRUE(S.Sizing());

    S.Pos = {20, 20};
    S.Size = {100, 50};
    S.DoSizing({-50, 10}, true);  // to x = -30: stops at 0, widened by the old left
    EXPECT_EQ(S.Pos, QPointF(0, 20));
    EXPECT_EQ(S.Size.width(), 120);

    S.Grip(TFakeSizer::R);
    S.DoSizing({900, 10}, true);  // the mouse stops at the parent's right edge
    EXPECT_EQ(S.Size.width(), 500);
    S.DoSizing({900, 10}, false);  // a snapped point is applied unchanged
    EXPECT_EQ(S.Size.width(), 900);
    EXPECT_FALSE(S.ClearSizingGrips());
    EXPECT_FALSE(S.IsSizingByGrip());
}

TEST(SizeMoveControlTest, ProportionalCorners)
{
    TFakeSizer S;
    S.Proportional = true;
    S.Pos = {0, 0};
    S.Size = {100, 50};
    S.Grip(TFakeSizer::RB);
    S.DoSizing({150, 60}, false);
    EXPECT_EQ(S.Size, QSizeF(150, 75));
    S.Size = {100, 50};
    S.DoSizing({110, 80}, false);
    EXPECT_EQ(S.Size, QSizeF(160, 80));

    // Left-top keeps the right-bottom corner.
    S.Pos = {100, 100};
    S.Size = {100, 50};
    S.Grip(TFakeSizer::LT, {0, 0});
    S.DoSizing({-20, 10}, true);
    EXPECT_EQ(S.Pos + QPointF(S.Size.width(), S.Size.height()), QPointF(200, 150));
    EXPECT_EQ(S.Size, QSizeF(120, 60));
}

TEST(SizeMoveControlTest, GripHitMarginShrinksOnSmallControls)
{
    TFakeSizer S;
    S.Size = {10, 40};
    QRectF R(0, 0, 6, 6);
    S.InflateGripRect(R);
    EXPECT_EQ(R, QRectF(0, 0, 6, 6));
    S.Size = {100, 40};
    S.InflateGripRect(R);
    EXPECT_EQ(R, QRectF(-3, -3, 12, 12));
}
