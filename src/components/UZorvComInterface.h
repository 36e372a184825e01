#pragma once

#include <foundation/UZorvEnums.h>

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QStringList>
#include <QString>
#include <QVariant>

#include <functional>

class TZorvComponent;

/**
 * Optional abilities of component kinds. The editor, the factory and the
 * preview ask a component for one with dynamic_cast; a kind that does not
 * implement an interface simply lacks the ability. (ICompositeCom lives in
 * document/UZorvCompositeComBase.h.)
 */

/** The component is an annotation rather than page content. */
class ICommentCom
{
public:
    virtual ~ICommentCom() = default;
    virtual bool IsComment() const = 0;
};

/** Text that the editor's text inputer or the preview can type in place. */
class IComTextInputer
{
public:
    virtual ~IComTextInputer() = default;
    virtual bool IsMultilineText() const = 0;
    virtual QPointF GetTextInputPos() const = 0;
    virtual QString GetText() const = 0;
    virtual void SetText(const QString &AText) = 0;
    virtual QString GetTextPropName() const = 0;
    virtual bool IsIgnoreTextInput() const = 0;
    virtual bool CanInputTextAt(float X, float Y) const = 0;
};

/** Actions offered on the quick-action toolbar. */
class IAssistToolbarCom
{
public:
    virtual ~IAssistToolbarCom() = default;
    virtual TZorvComAssistActionKinds GetKinds() const = 0;
    virtual QVariant GetValue(TZorvComAssistActionKind AKind) const = 0;
    virtual void SetValue(TZorvComAssistActionKind AKind, const QVariant &AValue) = 0;
};

/** A container showing one of several stacked child panels. */
class IStackCom
{
public:
    virtual ~IStackCom() = default;
    virtual int GetSelectedIndex() const = 0;
    virtual bool IsStackChildrenLinkable() const = 0;
    virtual void SetSelectedIndex(int AIndex) = 0;
    virtual void SetLinktoChildren(const QString &ATargetPageID) = 0;
};

/**
 * A container that can show another page; it does not follow plain page links
 * itself. Every such container is a stack as well, reached through
 * IncludeStack: the interface does not derive from IStackCom, so that a kind
 * answering IStackCom through another interface too (the content panel) still
 * has exactly one IStackCom for the editor's casts.
 */
class IIncludePage
{
public:
    virtual ~IIncludePage() = default;
    virtual IStackCom &IncludeStack() = 0;
    /** Called once after the component was built from page data; answers the component showing the page. */
    virtual TZorvComponent *GetIncludePageHost() = 0;
};

/** Told when the component leaves the page, before it is released. */
class IComponentDelayReleaseNotify
{
public:
    virtual ~IComponentDelayReleaseNotify() = default;
    virtual void DoComponentRemovedUINotification() = 0;
};

/** Link-drag handles must not be placed over the component's right edge. */
class IInvalidDragButtonOverRightRule
{
public:
    virtual ~IInvalidDragButtonOverRightRule() = default;
    virtual bool IsInvalidDragButtonOverRight() const = 0;
};

/** Link-drag handles must not be placed over the component's top edge. */
class IInvalidDragButtonOverTopRule
{
public:
    virtual ~IInvalidDragButtonOverTopRule() = default;
    virtual bool IsInvalidDragButtonOverTop() const = 0;
};

/** Stacked child panels of which one is shown; the "Switch Stack Panel"
 *  command switches them through the panel's own "atFire" interaction. */
class IStackPanelCom
{
public:
    virtual ~IStackPanelCom() = default;
    /** The child panels, in panel order. */
    virtual QList<TZorvComponent *> GetPanelItems() const = 0;
    /** The index of the child panel shown. */
    virtual int GetItemIndex() const = 0;
    virtual QVariant GetCurrentCmdParamValue() const = 0;
    /** Stores the value; an index of one of the panels switches to it with the panel's transition. */
    virtual void SetCurrentCmdParamValue(const QVariant &AValue) = 0;
    /** The caption of each child panel, in panel order. */
    virtual QStringList GetChildTags() const = 0;
};

/** Content panels: child panels brought to the front one at a time; the
 *  selected index is IStackCom's (values outside the items are ignored). */
class IContentPanelCom : public IStackCom
{
public:
    /** The child panels, in panel order. */
    virtual QList<TZorvComponent *> GetPanelItems() const = 0;
};

/** A scroll view as the "Scroll Position" command drives it and as the preview follows it. */
class IScrollViewCom
{
public:
    /** The view, and its content's new scroll values (horizontal, vertical; positive as the content moves up). */
    using TScrollChangeEvent = std::function<void(IScrollViewCom *Sender, const QPointF &AScrollValue)>;
    virtual ~IScrollViewCom() = default;
    virtual bool CanVertScroll() const = 0;
    /** Width and height of the scrolled content. */
    virtual QSizeF GetMaxValue() const = 0;
    /** The view's own width and height. */
    virtual QSizeF GetViewPortSize() const = 0;
    virtual float GetVertPosition() const = 0;
    /** Stores the position and, in preview, scrolls there keeping the horizontal position. */
    virtual void SetVertPosition(float AValue) = 0;
    /** Raised by the view each time its content scrolled, whoever scrolled it (a drag, the
     *  wheel, a command). One listener: whoever sets it keeps and calls the one it replaced. */
    TScrollChangeEvent OnScrollChange;
};
