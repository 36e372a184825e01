#pragma once

#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class QWidget;
class TZorvInteractiveCmdParser;

/**
 * The one table of every interaction command: stored name, title in the
 * current language, the frame that edits its parameters and the parser that
 * plays it. The frames and parsers live in the interactions library above
 * this one, so the table names them and that library fills in how to make
 * them (RegisterInteractiveCmdFrameClass / RegisterInteractiveCmdParserClass)
 * from its registration call.
 */

/** Makes a command's parameter frame under the given parent. */
using TInteractiveCmdFrameFactory = std::function<QWidget *(QWidget *AParent)>;
/** Makes a parser for one run of a command. */
using TInteractiveCmdParserFactory = std::function<std::unique_ptr<TZorvInteractiveCmdParser>()>;

/** A frame class of the table: its name, and how to make one once registered. */
struct TInteractiveCmdFrameClass
{
    QString ClassName;
    TInteractiveCmdFrameFactory Create;
    bool IsNull() const { return ClassName.isEmpty(); }
    explicit operator bool() const { return !IsNull(); }
};

/** A parser class of the table: its name, and how to make one once registered. */
struct TInteractiveCmdParserClass
{
    QString ClassName;
    TInteractiveCmdParserFactory Create;
    bool IsNull() const { return ClassName.isEmpty(); }
    explicit operator bool() const { return !IsNull(); }
};

struct TInteractiveCommandMap
{
    QString Name;
    QString Title;
    TInteractiveCmdFrameClass FrameClass;
    TInteractiveCmdParserClass ParserClass;
    /** The run time reports the command finished before its direct change. */
    bool IsFire = false;
};

/** The registry; rebuilt on every language change. */
class TInteractiveCommandFactory
{
public:
    TInteractiveCommandFactory();
    ~TInteractiveCommandFactory();
    TInteractiveCommandFactory(const TInteractiveCommandFactory &) = delete;
    TInteractiveCommandFactory &operator=(const TInteractiveCommandFactory &) = delete;

    /** The 13 records in their fixed order. */
    const QVector<TInteractiveCommandMap> &Items() const { return FItems; }
    /** First record with exactly that name; null when none. */
    const TInteractiveCommandMap *Find(const QString &AName) const;
    /** Fills the 13 records anew with the current language's titles. */
    void Rebuild();

    void RegisterFrameClass(const QString &AClassName, TInteractiveCmdFrameFactory AFactory);
    void RegisterParserClass(const QString &AClassName, TInteractiveCmdParserFactory AFactory);

private:
    QVector<TInteractiveCommandMap> FItems;
    QVector<QPair<QString, TInteractiveCmdFrameFactory>> FFrameFactories;
    QVector<QPair<QString, TInteractiveCmdParserFactory>> FParserFactories;
    int FSubscription = 0;
};

/** The program's registry, made (and listening for language changes) on first use. */
TInteractiveCommandFactory &InteractiveCommandFactory();

/** Title of the command of that exact name; empty when there is none. */
QString GetInteractiveCommandTitle(const QString &AName);
bool IsFireInteractiveCommand(const QString &AName);
/** Null when no record matches and for "Terminate". */
TInteractiveCmdFrameClass GetInteractiveCommandFrameClass(const QString &AName);
TInteractiveCmdParserClass GetInteractiveCommandParserClass(const QString &AName);

/** Called by the interactions library's registration. */
void RegisterInteractiveCmdFrameClass(const QString &AClassName, TInteractiveCmdFrameFactory AFactory);
void RegisterInteractiveCmdParserClass(const QString &AClassName, TInteractiveCmdParserFactory AFactory);
