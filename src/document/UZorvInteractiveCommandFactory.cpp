/*
 * Keeps the catalogue of interaction commands: a constant table of names, message IDs and class
 * names is expanded into records that also carry translated titles and, once registered,
 * factories. Registrations are stored by class name apart from the records, and each one rebuilds
 * all the records, so factories given earlier are found again. A language change replaces only the
 * titles. The free functions work on one shared registry and return copies or plain values, with
 * an empty or false result for an unknown name.
 */
#include "UZorvInteractiveCommandFactory.h"

#include <foundation/UMessageTable.h>
#include <foundation/UZorvLanguage.h>

namespace {

struct TCommandRow
{
    const char *Name;
    TZorvMessageID Title;
    // An empty string means the command has no parameter frame; Rebuild then skips the factory
    // lookup and the record's FrameClass is null.
    const char *FrameClass;
    const char *ParserClass;
    bool IsFire;
};

// The order is part of the contract: lookups stop at the first match.
const TCommandRow CommandRows[] = {
    {"Change Visibility", msgVisibility, "TFrame_CmdVisibility", "TParser_CmdVisibility", false},
    {"Move", msgMove, "TFrame_CmdMove", "TParser_CmdMove", false},
    {"Resize", msgResize, "TFrame_CmdResize", "TParser_CmdResizeState", false},
    {"Scale", msgScale, "TFrame_CmdScale", "TParser_CmdScaleState", false},
    {"Rotate", msgRotation, "TFrame_CmdRotate", "TParser_CmdRotateState", false},
    {"Terminate", msgTerminate, "", "TParser_CmdTerminate", false},
    {"Popup State Change", msgPopupStateChange, "TFrame_CmdPopup", "TParser_CmdPopupState", true},
    // A hover request ends before the panel runs its own show or hide, as a popup's request
    // does: still running, it would keep the panel busy and the panel's run would be refused.
    {"Hover", msgHover, "TFrame_CmdHover", "TParser_CmdHover", true},
    {"Switch Stack Panel", msgSwitchContent, "TFrame_StackPanelSwitch", "TParser_CmdStackState", true},
    {"Scroll Position", msgScrollTo, "TFrame_CmdScroll", "TParser_CmdScroll", false},
    {"Set Color", msgSetColor, "TFrame_CmdColor", "TParser_CmdColor", false},
    {"Set Text Color", msgSetTextColor, "TFrame_CmdColor", "TParser_CmdTextColor", false},
    {"Set Text", msgSetText, "TFrame_CmdText", "TParser_CmdText", false},
};

template <typename F>
F FindFactory(const QVector<QPair<QString, F>> &list, const QString &name)
{
    for (const auto &p : list)
        if (p.first == name)
            return p.second;
    // A class not registered yet gets an empty std::function. Its record still tests true, because
    // that test looks at the class name, so Create has to be checked before it is called.
    return F();
}

template <typename F>
void PutFactory(QVector<QPair<QString, F>> &list, const QString &name, F factory)
{
    // A second registration under the same name replaces the first in place, so the list holds one
    // factory per class name.
    for (auto &p : list)
        if (p.first == name) {
            p.second = std::move(factory);
            return;
        }
    list.append({name, std::move(factory)});
}

} // namespace

TInteractiveCommandFactory::TInteractiveCommandFactory()
{
    Rebuild();
    // The callback captures this, so the subscription must not outlive the object; the destructor
    // ends it.
    FSubscription = TMessageManager::DefaultManager().Subscribe<TLanguageChangedMessage>(
        [this](const void *, TLanguageChangedMessage &) {
            // Only the titles follow the language: the entries (one per row, in the rows'
            // order) keep their names and factories.
            for (qsizetype i = 0; i < FItems.size(); ++i)
                FItems[i].Title = MessageTable[CommandRows[i].Title];
        });
}

TInteractiveCommandFactory::~TInteractiveCommandFactory()
{
    TMessageManager::DefaultManager().Unsubscribe(FSubscription);
    FItems.clear();
}

void TInteractiveCommandFactory::Rebuild()
{
    // The records are built in a local list and moved in at the end, so FItems never holds a
    // half-filled table. Both factory lists must survive a rebuild, as they are its only source of
    // factories.
    QVector<TInteractiveCommandMap> items;
    items.reserve(static_cast<int>(std::size(CommandRows)));
    for (const TCommandRow &row : CommandRows) {
        TInteractiveCommandMap m;
        m.Name = QString::fromLatin1(row.Name);
        m.Title = MessageTable[row.Title];
        m.FrameClass.ClassName = QString::fromLatin1(row.FrameClass);
        if (!m.FrameClass.IsNull())
            m.FrameClass.Create = FindFactory(FFrameFactories, m.FrameClass.ClassName);
        m.ParserClass.ClassName = QString::fromLatin1(row.ParserClass);
        m.ParserClass.Create = FindFactory(FParserFactories, m.ParserClass.ClassName);
        m.IsFire = row.IsFire;
        items.append(std::move(m));
    }
    FItems = std::move(items);
}

// The pointer leads into FItems and goes stale at the next Rebuild, which every registration
// triggers; copy what must last longer.
const TInteractiveCommandMap *TInteractiveCommandFactory::Find(const QString &AName) const
{
    for (const TInteractiveCommandMap &m : FItems)
        if (m.Name == AName)
            return &m;
    return nullptr;
}

void TInteractiveCommandFactory::RegisterFrameClass(const QString &AClassName, TInteractiveCmdFrameFactory AFactory)
{
    // One registration can serve several rows: TFrame_CmdColor fills both "Set Color" and "Set
    // Text Color". The rebuild is what carries the factory into the records.
    PutFactory(FFrameFactories, AClassName, std::move(AFactory));
    Rebuild();
}

void TInteractiveCommandFactory::RegisterParserClass(const QString &AClassName, TInteractiveCmdParserFactory AFactory)
{
    PutFactory(FParserFactories, AClassName, std::move(AFactory));
    Rebuild();
}

TInteractiveCommandFactory &InteractiveCommandFactory()
{
    static TInteractiveCommandFactory factory;
    return factory;
}

QString GetInteractiveCommandTitle(const QString &AName)
{
    const TInteractiveCommandMap *m = InteractiveCommandFactory().Find(AName);
    return m ? m->Title : QString();
}

bool IsFireInteractiveCommand(const QString &AName)
{
    const TInteractiveCommandMap *m = InteractiveCommandFactory().Find(AName);
    return m && m->IsFire;
}

TInteractiveCmdFrameClass GetInteractiveCommandFrameClass(const QString &AName)
{
    const TInteractiveCommandMap *m = InteractiveCommandFactory().Find(AName);
    // Returned by value, so the caller's copy stays usable after a later registration rebuilds the
    // records.
    return m ? m->FrameClass : TInteractiveCmdFrameClass();
}

TInteractiveCmdParserClass GetInteractiveCommandParserClass(const QString &AName)
{
    const TInteractiveCommandMap *m = InteractiveCommandFactory().Find(AName);
    return m ? m->ParserClass : TInteractiveCmdParserClass();
}

void RegisterInteractiveCmdFrameClass(const QString &AClassName, TInteractiveCmdFrameFactory AFactory)
{
    InteractiveCommandFactory().RegisterFrameClass(AClassName, std::move(AFactory));
}

void RegisterInteractiveCmdParserClass(const QString &AClassName, TInteractiveCmdParserFactory AFactory)
{
    InteractiveCommandFactory().RegisterParserClass(AClassName, std::move(AFactory));
}
