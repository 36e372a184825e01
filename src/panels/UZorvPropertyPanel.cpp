/*
 * Builds and drives the rows of an inspector block: one row for each property map entry the
 * builder's lists let through, made once and afterwards only shown, hidden and filled. The lists
 * and the layout mode have to be set before Initia, as the small panels at the end do in their
 * constructors. A selection enters through LoadProperties, which keeps or rebuilds the builder's
 * property objects, matches them to cached editors by name and arranges the rows again only when
 * rows, buttons or the width changed. Language switches, expand states and state clicks work on
 * the same rows beside that path.
 */
#include "UZorvPropertyPanel.h"

#include "UZorvInteractiveStatePopupPanel.h"
#include "UZorvPropertyControl.h"

#include <components/UZorvComBase.h>
#include <controls/VaskNumbers.h>
#include <controls/VaskSmallControls.h>
#include <controls/ZorvColorboxs.h>
#include <document/UZorvCompositeComBase.h>
#include <document/UZorvPropConsts.h>
#include <foundation/HalvikLogger.h>
#include <QShowEvent>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvLanguage.h>
#include <foundation/UZorvaneOptions.h>
#include <controls/USysUtilsUi.h>
#include <foundation_ui/UZorvHints.h>

#include "UZorvControls.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QVarLengthArray>

#include <algorithm>

TZorvPropPanelBase::TZorvPropPanelBase(QWidget *AOwner)
    : TVaskAccordion(AOwner), FBuilder(std::make_unique<TPropertyValueBuidler>())
{
    FBuilder->MasterPanel = this;
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFFE5E5E5));
    setPalette(pal);
    OnExpandChange = [this](QObject *, bool, TVaskAccordionItem *AItem) { StoreExpandState(AItem); };
}

TZorvPropPanelBase::~TZorvPropPanelBase() = default;

// Makes the rows up front, hidden and without property objects. They follow the order of the
// property map, not that of the builder's lists. Call it once: the row lists are only appended to,
// so a second call would add a second set of rows.
void TZorvPropPanelBase::Initia()
{
    FPropEntryList.clear();
    for (const TPropMapEntry *e : TPropMap::GetItems())
        if (FBuilder->PassesLists(e->Name) && !e->Name.startsWith(QLatin1Char('_')))
            FPropEntryList.append(e);
    if (FIsUseGroup) {
        QStringList categories;
        for (const TPropMapEntry *e : std::as_const(FPropEntryList))
            if (!categories.contains(e->CategoryID))
                categories << e->CategoryID;
        for (const QString &c : std::as_const(categories)) {
            TVaskAccordionItem *item = AddAccordionItem(c, false);
            item->SetID(c);
            item->Content()->setContentsMargins(0, Items().size() > 1 ? 4 : 0, 6, 4);
        }
    }
    const QString firstCategory = TPropMap::GetFirstItem()->CategoryID;
    for (const TPropMapEntry *e : std::as_const(FPropEntryList)) {
        QWidget *parent = this;
        TVaskAccordionItem *section = nullptr;
        if (FIsUseGroup) {
            // An entry without a category goes to the section of the map's first entry. Sections
            // are found by title; when there is none, the row is logged and left out.
            const QString category = e->CategoryID.isEmpty() ? firstCategory : e->CategoryID;
            for (TVaskAccordionItem *item : Items())
                if (item->Title() == category)
                    section = item;
            if (!section) {
                WriteLog(QStringLiteral("Prop' AccordionItem can not found."));
                continue;
            }
            parent = section->Content();
        }
        auto *row = new TPropLayout(parent);
        row->setObjectName(e->Name);
        doSetPropLayoutAppearancee(row);
        auto *left = new QWidget(row);
        auto *caption = new QLabel(e->Title, left);
        caption->setWordWrap(false);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        auto *button = new TStateButton(left);
        button->resize(18, 18);
        button->SetBitmapSize(14);
        button->SetBitmap(LoadBitmapFromResourceKey(QStringLiteral("state_flag_grey")));
        GetHintManager()->SetHint(button, MessageTable[msgStateSetState]);
        connect(button, &TVaskSpeedButton::clicked, this, [this, button] { StateButtonClicked(button); });
        row->LeftLayout = left;
        row->StateButton = button;
        row->TextControl = caption;
        // The map entry is captured by pointer, so each call reads the title the entry holds at
        // that time. The entry has to outlive the row.
        row->ApplyTexts = [e](TPropLayout *ARow) {
            ARow->TextControl->setText(e->Title);
            GetHintManager()->SetHint(ARow->StateButton, MessageTable[msgStateSetState]);
        };
        QWidget *editor = FBuilder->CreatePropControl(row, e->Name);
        // LoadProperties finds the editor here by property name and reaches the row through the
        // editor's parent, so the editor has to stay a direct child of its row.
        FPropControlCacheList.push_back({editor, e->Name, button});
        FRows.append(row);
        FRowEntries.append(e);
        if (section && std::none_of(FSectionEntries.begin(), FSectionEntries.end(),
                                    [section](const auto &AItem) { return AItem.first == section; }))
            FSectionEntries.append({section, e});
        row->resize(FLayoutMode == SmVert ? std::max(width(), 200) : 100, 22);
        if (section)
            section->AddControl(row);
        row->hide();
    }
    ApplyExpandStates();
    if (FLayoutMode == SmHori)
        setFixedHeight(22);
    // Row captions, section titles and hints follow a language switch (the entries are rewritten in place).
    FLanguageSubscription = TMessageSubscription(TMessageManager::DefaultManager().Subscribe<TLanguageChangedMessage>(
        [this](const void *, TLanguageChangedMessage &) { RefreshTexts(); }));
}

void TZorvPropPanelBase::showEvent(QShowEvent *AEvent)
{
    TVaskAccordion::showEvent(AEvent);
    if (FTextsStale)
        RefreshTexts();
}

void TZorvPropPanelBase::resizeEvent(QResizeEvent *AEvent)
{
    TVaskAccordion::resizeEvent(AEvent);
    // Stacked rows are as wide as the panel. A selection loaded while the panel was narrow
    // (laid out while hidden, or its place dragged small) would otherwise keep rows narrower
    // than their captions once the panel is wide again, and their editors out of sight.
    if (FLayoutMode != SmVert || AEvent->size().width() == AEvent->oldSize().width())
        return;
    // A section out of sight takes its new width only when shown: its rows are sized now.
    if (FIsUseGroup)
        for (TVaskAccordionItem *item : Items())
            item->Content()->resize(width(), item->Content()->height());
    // SizeRow reads the width of the row's parent, so the section contents have to be widened
    // before this loop.
    for (TPropLayout *row : std::as_const(FRows))
        if (!row->isHidden())
            SizeRow(row);
}

void TZorvPropPanelBase::RefreshTexts()
{
    // Most panels are out of sight at a switch (they show for some kinds only): each takes
    // the new texts when it is shown, so a switch pays only for what is on the screen.
    TPropMap::RefreshTexts();
    FTextsStale = !isVisible();
    if (FTextsStale)
        return;
    // A row's size depends only on whether it has a caption (the caption's width is the
    // map's): the rows are laid out again only when a caption shown came or went.
    bool relayout = false;
    for (TPropLayout *row : std::as_const(FRows)) {
        const bool hadCaption = !row->TextControl->text().isEmpty();
        row->RefreshTexts();
        // Equal sides mean the caption changed between filled and empty: it was there (true) and
        // is now empty (true), or it was missing (false) and is now filled (false).
        relayout = relayout || (row->isVisible() && row->TextControl->text().isEmpty() == hadCaption);
    }
    const QString firstCategory = TPropMap::GetFirstItem()->CategoryID;
    for (const auto &[section, entry] : std::as_const(FSectionEntries)) {
        const QString title = entry->CategoryID.isEmpty() ? firstCategory : entry->CategoryID;
        section->SetTitle(title);
        section->SetID(title);
    }
    if (relayout)
        ArrangeRows();
}

TPropLayout *TZorvPropPanelBase::RowOf(const QString &APropName) const
{
    for (TPropLayout *r : FRows)
        if (r->objectName().compare(APropName, Qt::CaseInsensitive) == 0)
            return r;
    return nullptr;
}

// Sizes the row, its caption area and its editor, but does not place the row. The entry comes from
// the property object, or from the map by the row's name while there is none; without an entry the
// row keeps its size.
void TZorvPropPanelBase::SizeRow(TPropLayout *ARow)
{
    const TPropMapEntry *e = ARow->PropObject ? ARow->PropObject->Entry : TPropMap::GetItem(ARow->objectName());
    if (!e)
        return;
    const float titleWidth = e->Title.isEmpty() ? 0 : (e->TitleWidth > 0 ? e->TitleWidth : 100);
    const float itemSize = e->PropItemSize > 0 ? e->PropItemSize : 100;
    const float buttonWidth = ARow->StateButton && !ARow->StateButton->isHidden() ? 18 : 0;
    float left;
    if (FLayoutMode == SmVert) {
        // With a title, a stacked row reserves the button's 18 even while the button is hidden, so
        // editors do not shift as flags come and go. A title width of 60 gives 60 + 18 + 2 = 80,
        // which leaves 160 in a parent 240 wide.
        left = e->Title.isEmpty() ? buttonWidth + 2 : titleWidth + 18 + 2;
        ARow->resize(ARow->parentWidget() ? ARow->parentWidget()->width() : width(),
                     e->Name == QLatin1String("ArrowPointShowModes") ? 44 : 22);
    } else {
        // Side by side, the button takes room only when shown. Title 60 and item size 100 give a
        // caption area of 62 and a row of 162 without the button, 80 and 180 with it.
        left = titleWidth + buttonWidth + (titleWidth > 0 ? 2 : 0);
        ARow->resize(int(left + itemSize), 22);
    }
    ARow->LeftLayout->resize(int(left), ARow->height());
    ARow->ArrangeChildren();
}

void TZorvPropPanelBase::ArrangeRows()
{
    if (FIsUseGroup) {
        for (TVaskAccordionItem *item : Items())
            item->Content()->ReCalcLayout();
        ReCalcLayout();
        return;
    }
    int pos = 0;
    for (TPropLayout *row : std::as_const(FRows)) {
        if (row->isHidden())
            continue;
        SizeRow(row);
        if (FLayoutMode == SmVert) {
            row->move(0, pos);
            // Three rows 22 high land at 0, 26 and 52 and leave pos at 78, which becomes the
            // panel's fixed height, the last gap included.
            pos = row->y() + row->height() + 4;
        } else {
            row->move(pos, 0);
            pos = row->x() + row->width() + 4;
        }
    }
    if (FLayoutMode == SmVert)
        setFixedHeight(std::max(0, pos));
}

// Selections of equal shape can share one set of property objects. Classes are listed once and
// sorted by address, so selecting A, B, A compares equal to B, A as long as the last components
// list the same hidden values.
TZorvPropPanelBase::TRowsShape TZorvPropPanelBase::ShapeOf(const QList<TZorvComponent *> &AComList)
{
    TRowsShape shape;
    for (TZorvComponent *c : AComList)
        if (!shape.Classes.contains(c->metaObject()))
            shape.Classes.append(c->metaObject());
    std::sort(shape.Classes.begin(), shape.Classes.end());
    shape.Several = AComList.size() > 1;
    if (!AComList.isEmpty())
        for (const THiddenEnumEntry &h : AComList.last()->HiddenEnumList())
            shape.HiddenEnums << h.PropName << h.Ids;
    return shape;
}

// Works in two halves: the property objects are kept or rebuilt, then each is matched to its
// editor and row. An empty selection drops the objects and returns before OnLoadFinished.
void TZorvPropPanelBase::LoadProperties(const QList<TZorvComponent *> &AComList)
{
    if (FBuilder->IsPropNotifyPageWorker)
        return;
    // A selection of the same classes as the last (an undo selecting its components again,
    // another component of the same kind) keeps the rows and only fills in its values.
    TRowsShape shape = ShapeOf(AComList);
    const bool sameRows = !AComList.isEmpty() && FRowsShape == shape && !FBuilder->PropObjects().empty();
    if (sameRows) {
        // A value chosen for one state belongs to the components it was chosen on.
        for (const auto &obj : FBuilder->PropObjects())
            obj->State.reset();
        FBuilder->SetCurrentComList(&AComList);
    } else {
        // The shape is forgotten first and stored only after the build, so a build that throws is
        // followed by a fresh one at the next load.
        FRowsShape.reset();
        FBuilder->ClearPropObjects();
        for (TPropLayout *row : std::as_const(FRows))
            row->PropObject = nullptr;
        if (AComList.isEmpty())
            return;
        FBuilder->SetCurrentComList(&AComList);
        FBuilder->BuildComPropjects();
        FRowsShape = std::move(shape);
    }
    ApplyExpandStates();
    bool stateAllowed = true;
    // One composite component, or one whose link item count is not exactly one, takes the state
    // buttons away from the whole selection.
    for (TZorvComponent *c : AComList)
        if (dynamic_cast<ICompositeCom *>(c) || c->Links().Items().size() != 1) {
            stateAllowed = false;
            break;
        }
    // A row shown before and after stays shown: hiding every row first would lay out
    // and repaint the panel twice for each selection.
    QVarLengthArray<TPropLayout *, 64> shown;
    // Rows that came, went or changed their size are laid out again; the same rows are not.
    bool relayout = FArrangedWidth != width();
    for (const auto &obj : FBuilder->PropObjects()) {
        const TPropControlCache *cache = nullptr;
        for (const TPropControlCache &c : FPropControlCacheList)
            if (c.Name.compare(obj->PropName(), Qt::CaseInsensitive) == 0)
                cache = &c;
        if (!cache || !cache->Control) {
            // A developer's gap: logged, and the row stays hidden while the others load.
            WriteLog(QStringLiteral("Inspector: no editor for %1 of %2 in %3")
                         .arg(obj->PropName(), QLatin1String(AComList.last()->metaObject()->className()),
                              QLatin1String(metaObject()->className())));
            continue;
        }
        // A row that fails here is not added to shown, so the loop further down hides it if the
        // last selection had left it visible.
        try {
            FBuilder->AssignValueToPropControl(cache->Control, obj.get());
        } catch (const std::exception &e) {
            WriteLog(QStringLiteral("Inspector: row %1 skipped: %2").arg(obj->PropName(), QString::fromUtf8(e.what())));
            continue;
        }
        auto *row = qobject_cast<TPropLayout *>(cache->Control->parentWidget());
        if (!row)
            continue;
        relayout = relayout || row->isHidden();
        row->show();
        shown.append(row);
        bool enabled = true;
        // A size can be edited only when every selected component allows it in that direction.
        // With two components, one of them lacking SmHori, the Width row is shown but disabled.
        if (obj->PropName() == QLatin1String("Width") || obj->PropName() == QLatin1String("Height")) {
            const TDirection need = obj->PropName() == QLatin1String("Width") ? SmHori : SmVert;
            for (TZorvComponent *c : AComList)
                enabled = enabled && c->SizeModes().Contains(need);
        }
        row->setEnabled(enabled);
        const bool showState = obj->Entry->IsSupportState && stateAllowed;
        // Equal values mean the button is about to change: hidden while it should show, or shown
        // while it should not. In a horizontal panel that changes the row's width by 18.
        relayout = relayout || row->StateButton->isHidden() == showState;
        row->StateButton->setVisible(showState);
        if (showState) {
            row->StateButton->SetPropObject(obj.get());
            row->StateButton->RefreshFlag(AComList.last());
        }
        // Stacked rows are sized here because ArrangeRows calls SizeRow only for a panel without
        // sections.
        if (FLayoutMode == SmVert)
            SizeRow(row);
    }
    for (TPropLayout *row : std::as_const(FRows))
        if (!row->isHidden() && !std::count(shown.begin(), shown.end(), row)) {
            row->hide();
            relayout = true;
        }
    if (relayout) {
        ArrangeRows();
        RefreshLayoutAfterLoadProperties();
        FArrangedWidth = width();
    }
    if (OnLoadFinished)
        OnLoadFinished(this);
}

// Refills the named editors without rebuilding rows. The flag gets its earlier value back rather
// than false, so a call made during another update leaves that one's guard standing.
void TZorvPropPanelBase::UpdatePropControlValue(const QStringList &PropNameArr)
{
    TPropertyValueBuidler *b = FBuilder.get();
    const bool was = b->IsUpdateProperties;
    b->IsUpdateProperties = true;
    if (!b->ComList().isEmpty())
        for (const QString &name : PropNameArr) {
            TZorvPropObject *obj = b->FindPropObject(name);
            if (!obj || !obj->PropControl)
                continue;
            // Filling again reads the last component's value; the guard above keeps it silent.
            try {
                // The refill may overwrite the object's value; the earlier one is put back, so the
                // refresh reaches the editor only.
                const QVariant keep = obj->Value;
                b->AssignValueToPropControl(qobject_cast<QWidget *>(obj->PropControl), obj);
                obj->Value = keep;
            } catch (const std::exception &e) {
                WriteLog(QStringLiteral("Inspector: refresh of %1 failed: %2").arg(name, QString::fromUtf8(e.what())));
            }
        }
    b->IsUpdateProperties = was;
}

// Lasts until the next load, which sets the enabled state of each row it shows anew.
void TZorvPropPanelBase::SetPropEnable(const QString &PropName, bool Value)
{
    TZorvPropObject *obj = FBuilder->FindPropObject(PropName);
    if (!obj || !obj->PropControl)
        return;
    if (auto *row = qobject_cast<TPropLayout *>(qobject_cast<QWidget *>(obj->PropControl)->parentWidget())) {
        row->setEnabled(Value);
        row->update();
    }
}

// Returns false when the current selection has no such property or the property has no editor row.
// A hidden row comes back at the next load that fills it.
bool TZorvPropPanelBase::SetPropVisible(const QString &PropName, bool Value, bool IsUpdateAtOnce)
{
    TZorvPropObject *obj = FBuilder->FindPropObject(PropName);
    if (!obj || !obj->PropControl)
        return false;
    auto *row = qobject_cast<TPropLayout *>(qobject_cast<QWidget *>(obj->PropControl)->parentWidget());
    if (!row)
        return false;
    row->setVisible(Value);
    // To change several rows, pass true only with the last one, so a single pass arranges them
    // all. If no such call follows, the -1 makes the next load arrange them, since no panel width
    // equals it.
    if (IsUpdateAtOnce)
        ArrangeRows();
    else
        FArrangedWidth = -1;
    return true;
}

// Joins title and component type, so one section keeps a separate state for each type. A selection
// of mixed types gives an empty key: its sections open, and their changes are not stored.
QString TZorvPropPanelBase::ExpandKey(const QString &ATitle) const
{
    QString type;
    if (!FBuilder->IsSelSameTypeCom(type))
        return QString();
    return ATitle + QLatin1Char('_') + type;
}

void TZorvPropPanelBase::ApplyExpandStates()
{
    if (!FIsUseGroup)
        return;
    // While this is set, StoreExpandState ignores the changes made by the loop; otherwise merely
    // selecting components could write states back to the options.
    FApplyingExpand = true;
    for (TVaskAccordionItem *item : Items()) {
        const QString key = ExpandKey(item->Title());
        item->SetIsExpand(key.isEmpty() ? true : GetAppOption()->Worker()->PropPanelCategoryExpandState().Get(key));
    }
    FApplyingExpand = false;
    ReCalcLayout();
}

void TZorvPropPanelBase::StoreExpandState(TVaskAccordionItem *AItem)
{
    if (FApplyingExpand || !AItem)
        return;
    const QString key = ExpandKey(AItem->Title());
    if (!key.isEmpty())
        GetAppOption()->Worker()->PropPanelCategoryExpandState().Push(key, AItem->IsExpand());
}

// The popup's manager has a builder of its own, which needs this panel's selection before the
// popup opens. The point passed on is the button's lower left corner in window coordinates.
void TZorvPropPanelBase::StateButtonClicked(TStateButton *AButton)
{
    if (!AButton->PropObject())
        return;
    TZorvPropStateManager *m = ZorvPropStateManager();
    m->Builder()->SetCurrentComList(&FBuilder->ComList());
    QWidget *form = window();
    const QPoint pos = AButton->mapTo(form, QPoint(0, AButton->height()));
    m->Popup(AButton->PropObject()->PropName(), AButton, pos);
    setCursor(Qt::ArrowCursor);
}

// ---------------------------------------------------------------------------

TCommonPropertyPanel::TCommonPropertyPanel(QWidget *AOwner) : TZorvPropPanelBase(AOwner)
{
    FIsUseGroup = true;
    ItemContentGap = 4;
    // These are the names the smaller panels below take, plus Animate. A property moved between
    // panels has to change in both lists, or it would show twice or not at all.
    Builder()->ExcludePropsList =
        QStringLiteral("X,Y,Width,Height,LinkEvent,Animate,LinkAniAutoDelay,LinkAniDuration,TextFontFamily,TextSize,"
                       "TextColor,StylesEnum,TextHAlignEnum,TextVAlignEnum,FontWeightStyle")
            .split(QLatin1Char(','));
}

TPositionPropertyPanel::TPositionPropertyPanel(QWidget *AOwner) : TZorvPropPanelBase(AOwner)
{
    Builder()->IncludeOnlyPropsList = QStringList{"X", "Y"};
}

TSizePropertyPanel::TSizePropertyPanel(QWidget *AOwner) : TZorvPropPanelBase(AOwner)
{
    Builder()->IncludeOnlyPropsList = QStringList{"Width", "Height"};
}

TLinkPropertyPanel::TLinkPropertyPanel(QWidget *AOwner) : TZorvPropPanelBase(AOwner)
{
    Builder()->IncludeOnlyPropsList = QStringList{"LinkEvent", "LinkAniAutoDelay", "LinkAniDuration"};
}

TTextPropertyPanel::TTextPropertyPanel(QWidget *AOwner) : TZorvPropPanelBase(AOwner)
{
    // Initia reads the mode to fix the panel's height at one line and to choose the starting width
    // of its rows, so it has to be set by then.
    SetLayoutMode(SmHori);
    Builder()->IncludeOnlyPropsList = QStringList{"TextFontFamily", "TextSize", "FontWeightStyle"};
}

TTextPropertyPanel2::TTextPropertyPanel2(QWidget *AOwner) : TZorvPropPanelBase(AOwner)
{
    SetLayoutMode(SmHori);
    Builder()->IncludeOnlyPropsList = QStringList{"TextColor", "StylesEnum", "TextHAlignEnum", "TextVAlignEnum"};
}
