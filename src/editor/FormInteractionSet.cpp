/*
 * Lets the user pair an event of one component with a command of another. SetCom comes first: it
 * stores both components and fills the event list, and FormShow then fills the command list and
 * preselects a row in each from the remembered choices. Row numbers tie the event list to FEvents,
 * while each command row carries a pointer to the target's own command object. The Sel methods
 * read the result through CurrentEvent and CurrentCommand, and done() stores the choice in the
 * options when the dialog is accepted.
 */
#include "FormInteractionSet.h"

#include <components/UZorvTextComponent.h>
#include <document/UZorvInteractiveCommandFactory.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvLanguage.h>
#include <foundation/UZorvaneOptions.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Key of the last choice made for any target; the same choice is also stored under the target's
// own TypeID.
const QString KDefaultKey = QStringLiteral("_Default_");

bool Publishes(const QObject *ACom, const char *AName)
{
    // Looks only at properties declared in the class, so one added at run time with setProperty
    // does not count.
    return ACom->metaObject()->indexOfProperty(AName) >= 0;
}

/** The icon name of a command in the dialog's picture set; empty for none. */
QString IconNameOf(const QString &ACmdName)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("Popup State Change"), QStringLiteral("Popup")},
        {QStringLiteral("Switch Stack Panel"), QStringLiteral("StackPanelSwitch")},
        {QStringLiteral("Hover"), QStringLiteral("Hover")},
        {QStringLiteral("Change Visibility"), QStringLiteral("Visible")},
        {QStringLiteral("Move"), QStringLiteral("Move")},
        {QStringLiteral("Rotate"), QStringLiteral("Rotate")},
        {QStringLiteral("Scale"), QStringLiteral("Scale")},
        {QStringLiteral("Resize"), QStringLiteral("Resize")},
        {QStringLiteral("Set Image"), QStringLiteral("Image")},
        {QStringLiteral("Set Text"), QStringLiteral("Text")},
        {QStringLiteral("Set Color"), QStringLiteral("Color")},
        {QStringLiteral("Set Text Color"), QStringLiteral("TextColor2")},
        {QStringLiteral("Terminate"), QStringLiteral("Terminate")},
        {QStringLiteral("Scroll Position"), QStringLiteral("Scroll")},
    };
    // A name missing from the table gives an empty string, which InteractionCommandIcon turns into
    // a null pixmap.
    return names.value(ACmdName);
}

/** Our own small pictures: a rounded tile with the icon name's capitals, tinted per name. */
QPixmap DrawIcon(const QString &AIconName)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The remainder keeps the hue within 0 to 359, the range fromHsv accepts. The name alone
    // decides the colour, so different icons can share a tint.
    const QColor tint = QColor::fromHsv(int(qHash(AIconName) % 360), 150, 200);
    p.setPen(QPen(tint.darker(130), 1));
    p.setBrush(tint.lighter(150));
    p.drawRoundedRect(QRectF(2.5, 2.5, 27, 27), 6, 6);
    QString letters;
    for (const QChar c : AIconName)
        if (c.isUpper() || c.isDigit())
            letters += c;
    QFont f = p.font();
    // "StackPanelSwitch" gives "SPS" and "TextColor2" gives "TC2", both in the small size so that
    // they fit the tile; "Hover" gives a single larger "H".
    f.setPixelSize(letters.size() > 1 ? 11 : 15);
    f.setBold(true);
    p.setFont(f);
    p.setPen(tint.darker(200));
    p.drawText(QRectF(2, 2, 28, 28), Qt::AlignCenter, letters.left(3));
    return pm;
}

// The order of the candidates is their priority. With candidates X, Y and values Y, Z the result
// is Y; with no match it is the first value, and it is empty only if there are no values or the
// value found is itself empty.
QString FindListText(const QStringList &ACandidates, const QStringList &AValues)
{
    for (const QString &c : ACandidates)
        if (AValues.contains(c))
            return c;
    return AValues.isEmpty() ? QString() : AValues.first();
}

} // namespace

// Rules out commands that make no sense for the pair; a name without a rule of its own is offered
// for any non-null target. FormShow relies on this test before it reads the target's properties.
bool IsInteractionCommandOffered(TZorvComponent *ASource, TZorvComponent *ATarget, const QString &ACmdName)
{
    if (!ATarget)
        return false;
    // These two need a second component, so a component linked to itself does not get them.
    if (ACmdName == QLatin1String("Popup State Change") || ACmdName == QLatin1String("Hover"))
        return ASource != ATarget;
    if (ACmdName == QLatin1String("Set Color"))
        return Publishes(ATarget, "Color");
    if (ACmdName == QLatin1String("Set Text Color"))
        return Publishes(ATarget, "TextColor");
    if (ACmdName == QLatin1String("Set Text")) {
        // The cast gives null for other component types, so Set Text is offered only for a text
        // component. FormShow's static_cast depends on that.
        auto *text = qobject_cast<TZorvTextComponent *>(ATarget);
        return text && (Publishes(text, "Text") || Publishes(text, "MultilineText")) && !text->IsParseText() &&
               text->TypeID() != QLatin1String("LabelTextInput");
    }
    return true;
}

QPixmap InteractionCommandIcon(const QString &ACmdName)
{
    // Each picture is drawn once and then kept for the life of the program. QPixmap needs a
    // running GUI application, so call this from the GUI thread only.
    static QHash<QString, QPixmap> cache;
    const QString name = IconNameOf(ACmdName);
    if (name.isEmpty())
        return {};
    auto it = cache.find(name);
    if (it == cache.end())
        it = cache.insert(name, DrawIcon(name));
    return *it;
}

TFrm_InteractionSet::TFrm_InteractionSet(QWidget *parent) : TFrm_Dialog(parent)
{
    setObjectName(QStringLiteral("TFrm_InteractionSet"));
    const QString rectStyle = QStringLiteral("QWidget#%1 { border: 1px solid #999999; background: #FAFAFA; }");
    const QString listStyle = QStringLiteral(
        "QListWidget { border: none; background: transparent; outline: none; }"
        "QListWidget::item:selected { background: #3D7EDB; color: white; }"
        "QListWidget::item:hover:!selected { background: #E6E6E6; }");
    auto *lay = new QVBoxLayout(ContentArea());
    lay->setContentsMargins(20, 10, 20, 0);
    lay->setSpacing(6);
    auto *band = new QHBoxLayout();
    band->setSpacing(10);
    // Builds one titled, framed list. The members are passed by reference because the lambda
    // creates the widgets and assigns them.
    auto makeColumn = [&](QLabel *&ALabel, QWidget *&ARect, QListWidget *&AList, const QString &ARectName) {
        auto *col = new QVBoxLayout();
        col->setSpacing(4);
        ALabel = new QLabel(ContentArea());
        ARect = new QWidget(ContentArea());
        ARect->setObjectName(ARectName);
        ARect->setAttribute(Qt::WA_StyledBackground);
        // The style selects by object name, so the border stays on this frame and does not spread
        // to the list inside it.
        ARect->setStyleSheet(rectStyle.arg(ARectName));
        auto *inner = new QVBoxLayout(ARect);
        inner->setContentsMargins(4, 4, 4, 4);
        AList = new QListWidget(ARect);
        AList->setStyleSheet(listStyle);
        AList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        inner->addWidget(AList);
        col->addWidget(ALabel);
        col->addWidget(ARect, 1);
        band->addLayout(col, 1);
    };
    makeColumn(Label1, Rect_Event, lst_Event, QStringLiteral("Rect_Event"));
    makeColumn(Label2, Rect_Command, Lst_Command, QStringLiteral("Rect_Command"));
    // Overrides the equal stretch makeColumn gave the command column: it now gets two shares of
    // the width to the event column's one.
    band->setStretch(1, 2);
    lst_Event->setObjectName(QStringLiteral("lst_Event"));
    Lst_Command->setObjectName(QStringLiteral("Lst_Command"));
    // Three commands to a row, each a 32 px picture over its title.
    Lst_Command->setViewMode(QListView::IconMode);
    // Icon mode lets the user drag items about by default; static movement keeps them in their
    // cells.
    Lst_Command->setMovement(QListView::Static);
    Lst_Command->setResizeMode(QListView::Adjust);
    Lst_Command->setWrapping(true);
    Lst_Command->setSpacing(0);
    Lst_Command->setWordWrap(true);
    Lst_Command->setIconSize(QSize(32, 32));
    Lab_Info = new QLabel(ContentArea());
    Lab_Info->setObjectName(QStringLiteral("Lab_Info"));
    Lab_Info->setTextFormat(Qt::PlainText);
    Lab_Info->setWordWrap(false);
    lay->addLayout(band, 1);
    lay->addWidget(Lab_Info);
    connect(lst_Event, &QListWidget::currentRowChanged, this, [this] { UpdateInfoText(); });
    connect(Lst_Command, &QListWidget::currentRowChanged, this, [this] { UpdateInfoText(); });
    // The cell width depends on the viewport's width, so its resize events are watched in
    // eventFilter.
    Lst_Command->viewport()->installEventFilter(this);
    // Takes the same way out as OK: accept() leads to done(), which remembers the choice.
    connect(Lst_Command, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    SetFormSize(490, 335);
    DoCreateInitia(TDialogButtonTypes{BtOk}, TDialogShortKeyTypes{StReturn, StEscape}, false);
    InitStringResource();
}

void TFrm_InteractionSet::InitStringResource()
{
    SetTitle(MessageTable[msgSelect]);
    if (Label1)
        Label1->setText(MessageTable[msgInteractionHowToTrigger]);
    if (Label2)
        Label2->setText(MessageTable[msgInteractionWantToDo]);
}

// Must run before FormShow, which returns early without a target and picks the event from FEvents.
// It leaves the command list untouched, so after a change of components on a visible dialog
// FormShow has to be called again.
void TFrm_InteractionSet::SetCom(TZorvComponent *ASourceCom, TZorvComponent *ATargetCom)
{
    FSourceCom = ASourceCom;
    FTargetCom = ATargetCom;
    FEvents = ASourceCom ? ASourceCom->QueryInteractiveEventsSupported(ATargetCom) : QList<TEventReco>();
    // Clearing the list can change the current row; blocked signals keep UpdateInfoText from
    // running while the rows and FEvents do not match.
    QSignalBlocker block(lst_Event);
    lst_Event->clear();
    for (const TEventReco &e : FEvents) {
        auto *item = new QListWidgetItem(e.EventCaption, lst_Event);
        item->setSizeHint(QSize(0, 30));
    }
}

void TFrm_InteractionSet::FormShow()
{
    if (!FTargetCom)
        return;
    QSignalBlocker block(Lst_Command);
    Lst_Command->clear();
    // The flow is set up before the items arrive, so they are laid out in the right cells from the
    // start.
    LayoutCommandCells();
    TZorvComponent *target = FTargetCom;
    QStringList names;
    for (int i = 0; i < target->InteractiveCmdsSupported().Count(); ++i) {
        TInteractiveCommand *cmd = target->InteractiveCmdsSupported()[i];
        if (!IsInteractionCommandOffered(FSourceCom, target, cmd->CmdName))
            continue;
        // The value is written on the target's own command, so the copy the
        // entry gets starts from what the target shows now.
        if (cmd->CmdName == QLatin1String("Set Color"))
            cmd->SetValue(QStringLiteral("ToValue"), QVariant::fromValue(target->GetColor()));
        else if (cmd->CmdName == QLatin1String("Set Text Color"))
            cmd->SetValue(QStringLiteral("ToValue"), target->property("TextColor"));
        else if (cmd->CmdName == QLatin1String("Set Text"))
            cmd->SetValue(QStringLiteral("ToValue"), static_cast<TZorvTextComponent *>(target)->Text());
        auto *item = new QListWidgetItem(GetInteractiveCommandTitle(cmd->CmdName), Lst_Command);
        // The row only borrows the command from the target, so the pointer is good only while that
        // command exists. CurrentCommand casts it back from void *, so the type stored here and
        // the type read there must agree.
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void *>(cmd)));
        item->setIcon(QIcon(InteractionCommandIcon(cmd->CmdName)));
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        // Grows in step with the rows, so an index in names is also a row number; skipped commands
        // are in neither.
        names << cmd->CmdName;
    }
    TWorkerData *opts = GetAppOption()->Worker();
    const QString typeID = target->TypeID();
    QStringList eventTypes;
    for (const TEventReco &e : FEvents)
        eventTypes << e.EventType;
    // The last choice for any target wins over the last one for this type, as long as it is
    // available now. If the general entry is not in eventTypes, the type's entry is tried, and
    // then the first event is taken.
    const QString ev = FindListText(
        {opts->InteractiveEventType().Get(KDefaultKey), opts->InteractiveEventType().Get(typeID)}, eventTypes);
    const QString cmd =
        FindListText({opts->InteractiveCmdName().Get(KDefaultKey), opts->InteractiveCmdName().Get(typeID)}, names);
    {
        QSignalBlocker blockEvents(lst_Event);
        // An empty event list makes indexOf return -1, which leaves no row selected.
        lst_Event->setCurrentRow(int(eventTypes.indexOf(ev)));
    }
    Lst_Command->setCurrentRow(int(names.indexOf(cmd)));
    // Both lists were blocked while their rows were set, so the text has to be refreshed by hand.
    UpdateInfoText();
}

void TFrm_InteractionSet::LayoutCommandCells()
{
    // Three cells to a row whatever the list's width.
    // The flow leaves room for a scroll bar before it wraps.
    const int room = Lst_Command->viewport()->width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 1;
    // With a viewport of 300 and a scroll bar of 16, room is 283 and a cell is 94 wide, so three
    // take 282 and still fit. Below 120 the minimum of 40 applies and fewer cells may fit in a
    // row.
    const int cellW = qMax(40, room / 3);
    // Setting the grid size lays the list out again, so an unchanged size is skipped.
    if (Lst_Command->gridSize() != QSize(cellW, 72))
        Lst_Command->setGridSize(QSize(cellW, 72));
}

bool TFrm_InteractionSet::eventFilter(QObject *watched, QEvent *e)
{
    // Only watches the event; it still goes on to the base class and the viewport handles its
    // resize as usual.
    if (Lst_Command && watched == Lst_Command->viewport() && e->type() == QEvent::Resize)
        LayoutCommandCells();
    return TFrm_Dialog::eventFilter(watched, e);
}

void TFrm_InteractionSet::showEvent(QShowEvent *e)
{
    TFrm_Dialog::showEvent(e);
    // Fills the dialog on the first show only, so hiding and showing it again keeps the user's
    // selection.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

// Falls back to the first event when no row is current, so it returns null only for an empty list.
// The pointer leads into FEvents and is stale after the next SetCom.
const TEventReco *TFrm_InteractionSet::CurrentEvent() const
{
    if (FEvents.isEmpty())
        return nullptr;
    const int row = lst_Event->currentRow();
    return &FEvents[row >= 0 && row < FEvents.size() ? row : 0];
}

TInteractiveCommand *TFrm_InteractionSet::CurrentCommand() const
{
    if (Lst_Command->count() == 0)
        return nullptr;
    // Same fallback as CurrentEvent: without a current item the first command counts.
    QListWidgetItem *item = Lst_Command->currentItem() ? Lst_Command->currentItem() : Lst_Command->item(0);
    return static_cast<TInteractiveCommand *>(item->data(Qt::UserRole).value<void *>());
}

QString TFrm_InteractionSet::SelEventType() const
{
    const TEventReco *e = CurrentEvent();
    return e ? e->EventType : QString();
}

QString TFrm_InteractionSet::SelCommandName() const
{
    const TInteractiveCommand *c = CurrentCommand();
    return c ? QString(c->CmdName) : QString();
}

void TFrm_InteractionSet::UpdateInfoText()
{
    // The row is tested here because CurrentEvent and CurrentCommand would otherwise supply the
    // first entry, and the text would describe a choice nobody made.
    const TEventReco *e = lst_Event->currentRow() >= 0 ? CurrentEvent() : nullptr;
    TInteractiveCommand *c = Lst_Command->currentRow() >= 0 ? CurrentCommand() : nullptr;
    if (!FTargetCom || !e || !c) {
        Lab_Info->clear();
        return;
    }
    const QString title = GetInteractiveCommandTitle(c->CmdName);
    // The English text names no target; the other languages' texts do.
    if (LanguageManager().CurrentLanguageID().LangKey == QLatin1String("English") ||
        LanguageManager().CurrentLanguageID().LangKey.isEmpty())
        Lab_Info->setText(FormatMsg(msgInteractionInputDlgInfo, {e->EventCaption, title}));
    else
        Lab_Info->setText(FormatMsg(msgInteractionInputDlgInfo, {e->EventCaption, FTargetCom->Caption(), title}));
}

void TFrm_InteractionSet::done(int r)
{
    // FTargetCom turns null by itself if the component is deleted while the dialog is open, and
    // nothing is remembered then. Cancelling also stores nothing.
    if (r == QDialog::Accepted && FTargetCom) {
        TWorkerData *opts = GetAppOption()->Worker();
        const QString typeID = FTargetCom->TypeID();
        // The row test keeps the first-entry fallback from being remembered as if the user had
        // picked it.
        if (lst_Event->currentRow() >= 0 && CurrentEvent()) {
            opts->InteractiveEventType().Push(KDefaultKey, CurrentEvent()->EventType);
            opts->InteractiveEventType().Push(typeID, CurrentEvent()->EventType);
        }
        if (Lst_Command->currentRow() >= 0 && CurrentCommand()) {
            opts->InteractiveCmdName().Push(KDefaultKey, CurrentCommand()->CmdName);
            opts->InteractiveCmdName().Push(typeID, CurrentCommand()->CmdName);
        }
    }
    TFrm_Dialog::done(r);
}
