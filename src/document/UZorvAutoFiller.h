#pragma once

#include <QString>
#include <QStringList>

/** Text components that can fill themselves with sample text
 *  ({56C0858C-8498-482C-A729-72F8A1169E34}). */
class ITextAutoFill
{
public:
    virtual ~ITextAutoFill() = default;
    virtual void AutoFill() = 0;
    virtual void ClearFill() = 0;
};

/**
 * Sample paragraphs for the fill-with-sample-text command: one paragraph per
 * line of "paraDemo.dat" in the program's "dat" folder, read once at start-up.
 */
class TZorvAutoFillTexter
{
public:
    /** One paragraph chosen uniformly at random, followed by CR LF; empty
     *  when there are no paragraphs. */
    static QString MakeText();

    /** Reads the paragraphs (the program's file when @p fileName is empty).
     *  A missing file leaves the list empty; a failed read empties it. Empty
     *  lines are not paragraphs. */
    static void LoadTexts(const QString &fileName = QString());
    static const QStringList &Texts();
};
