#pragma once

#include <document/UZorvInteractiveTypes.h>
#include <foundation/UZorvEnums.h>

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

/**
 * The rules of the popup containers that need no component tree: the toggle
 * state of show/hide requests, the show/hide script as a list of commands,
 * entry-animation geometry, placement, the close-by-click area and the
 * alert window's content size. The popup container classes apply them to
 * their backdrop and content children.
 */

/** The toggle state a popup carries between requests. */
class TPopupToggleState
{
public:
    /** Takes a request (vbShow, vbHide, vbToggle) and answers what the script
     *  is built with: vbShow or vbHide. A toggle shows when the popup is not
     *  toggled, then flips the state. */
    TCommandVisibility Apply(TCommandVisibility ARequest);
    bool IsToggled() const { return FIsToggled; }
    void SetIsToggled(bool AValue) { FIsToggled = AValue; }
    /** Showing: the last request was vbShow, or vbToggle while toggled. */
    bool IsPopupShowing() const;
    bool HasRequest() const { return FHasRequest; }
    TCommandVisibility LastRequest() const { return FLast; }

private:
    bool FIsToggled = false;
    bool FHasRequest = false;
    TCommandVisibility FLast = vbShow;
};

/** One command of a popup's show/hide script, aimed at the backdrop or the content. */
struct TPopupScriptCommand
{
    bool IsBackdrop = false;
    QString CommandName; // "Change Visibility", "Scale", "Move", "Resize"
    bool InSequence = false;
    QVariantMap Params;
};

/** What the content script needs to know about the popup. */
struct TPopupScriptInput
{
    TCommandVisibility Visibility = vbShow;
    bool IsMobile = true;
    TPopupPanelAniType_Mobile AniTypeMobile = aniFade;
    TPopupPanelAniType AniType = dnNone;
    bool IsBackgroundFade = false;
    float AniDuration = 200;
    float DelayBeforePopup = 0;
    QRectF Content;      // position and size of the content
    QSizeF ContentMinSize;
    QSizeF Root;         // size of the page root
    bool IsSlidingDrawer = false;
    TDrawerSlideDirecton DrawerDirection = sdLeft;
};

/** The backdrop command followed by the content commands, in order. */
QList<TPopupScriptCommand> BuildPopupScript(const TPopupScriptInput &AInput);

/** Start position and offset of a move-in entry (aniMoveLeft/Right/Up/Down). */
struct TPopupMoveIn
{
    QPointF Start;
    QPointF Offset;
};
TPopupMoveIn PopupMoveIn(TPopupPanelAniType_Mobile AKind, const QRectF &AContent, const QSizeF &ARoot);

/** What placement needs about the page and the source. */
struct TPopupPlacementInput
{
    TPopupPanelPositionPolicy Policy = ppFree;
    TPopupPositoinScreenMode ScreenMode = psCenter;
    TPopupPositoinComMode ComMode = pcBottom;
    float Margin = 0;
    QRectF Content;
    /** The project's default page size on mobile and pad, else the page's size. */
    QSizeF Screen;
    /** The source component's bounds in the root group's coordinates. */
    QRectF Source;
    // ppFree on mobile and pad: the clip-area scroll view.
    bool IsMobile = false;
    bool HasClipArea = false;
    bool ClipAreaHoldsSource = false;
    float ClipAreaScrollY = 0;
};
/** Where the content goes when the popup opens in preview. */
QPointF CalcPopupPosition(const TPopupPlacementInput &AInput);

/** The area whose clicks close a showing popup (form coordinates). */
QRectF PopupCloseArea(TPopupPanelCloseByClickMode AMode, const QRectF &APopupRect, const QRectF &AContentAbs,
                      const QRectF &AEditorContentAbs);
/** Whether a click at @p APoint closes the popup (no link or trigger under it). */
bool IsCloseByClick(TPopupPanelCloseByClickMode AMode, const QRectF &ACloseArea, const QPointF &APoint);

/** The alert window's content: 2/3 of the root's width (height when landscape), 0.65 of that high. */
QSizeF AlertWindowContentSize(const QSizeF &ARoot, bool AIsLandscape);
/** The sliding drawer's content: 4/5 of the root's width, its full height. */
QSizeF SlidingDrawerContentSize(const QSizeF &ARoot);
/** Top-left of a content of @p ASize centred on a root of @p ARoot (rounded). */
QPointF CentredContentPos(const QSizeF &ARoot, const QSizeF &ASize);
