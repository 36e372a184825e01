#pragma once

// The strip of tabs above the resource area of the left column: four tabs
// choose what the area shows (component catalogue, icons, the user's libraries,
// masters) and a button at the right end switches the area between its normal
// and its maximised height. The bar only keeps and shows the two states and
// reports their changes; the window switches the panels and keeps the options.

#include <components/UZorvComEditorHooks.h>
#include <foundation/UZorvEnums.h>

#include <QWidget>

#include <functional>

class QLabel;

class TFrame_LibButtonBar : public QWidget
{
    Q_OBJECT
public:
    explicit TFrame_LibButtonBar(QWidget *AParent = nullptr);

    /** Stores the type and redraws the tabs, which reports it (also when unchanged). */
    void SetLibType(TLibType AValue);
    TLibType LibType() const { return FLibType; }
    /** Stores a changed state and reports it; the button's pictures and hint follow in any case. */
    void SetLibsExpandState(TLibsExpandState AValue);
    TLibsExpandState LibsExpandState() const { return FLibsExpandState; }
    /** The tabs' and the button's hints again (after a language change). */
    void ResetString();
    /** True while the tabs are redrawn and the type is reported. */
    bool IsBlocked() const { return FIsBlocked; }

    /** Told the type after every redraw of the tabs; OnLibTypeChanged first when set. */
    std::function<void(TLibType)> OnLibTypeChanged;
    std::function<void(TLibType)> LibTypeChangedProc;
    /** Told a changed expand state. */
    std::function<void(TLibsExpandState)> OnLibsExpandStateChageProc;

    /** The tab of a type (its Tag property holds the type). */
    QWidget *Tab(TLibType AType) const;
    QWidget *Rect_Title = nullptr;
    QWidget *Rect_Components = nullptr;
    QWidget *Rect_Icons = nullptr;
    QWidget *Rect_Libs = nullptr;
    QWidget *Rect_Masters = nullptr;
    QWidget *Rect_Layout = nullptr;
    QLabel *Img_Max = nullptr;
    QLabel *Img_Restore = nullptr;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void UpdateTabs();
    void TabHints();
    void TabClick(QWidget *ATab);

    TLibType FLibType = LtCom;
    TLibsExpandState FLibsExpandState = esNormal;
    bool FIsBlocked = false;
};
