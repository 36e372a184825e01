/*
 * Records the call stack as bare addresses and turns such addresses into readable lines later, so
 * that capturing needs no symbol lookup. Resolving goes through libbacktrace, whose state is
 * created on first use and kept, under a mutex that lets one thread resolve at a time. An
 * EZvException brings its own addresses; for another exception the stack of the caller asking for
 * the text is used.
 */
#include "HalvikStackTrace.h"

#include "HalvikError.h"

#include <QMutex>
#include <QStringList>

#include <backtrace.h>
#include <boost/stacktrace/safe_dump_to.hpp>
#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr int MaxFrames = 64;

backtrace_state *State()
{
    // Reads the program's own debugging information once; null when there is none.
    static backtrace_state *state = backtrace_create_state(nullptr, 1, [](void *, const char *, int) {}, nullptr);
    return state;
}

QString Demangled(const char *AName)
{
    if (!AName)
        return QString();
    int status = 0;
    // The returned buffer comes from malloc, hence free below. A name that cannot be demangled,
    // such as "main", is used as it stands.
    char *plain = abi::__cxa_demangle(AName, nullptr, nullptr, &status);
    const QString text = QString::fromUtf8(status == 0 && plain ? plain : AName);
    std::free(plain);
    return text;
}

// Filled in by two lookups: the symbol lookup sets the function and offset, the debug information
// sets file and line and supplies the function only when the first found none.
struct TFrameText
{
    QString Function;
    quintptr Offset = 0;
    bool HasSymbol = false;
    QString File;
    int Line = 0;
};

} // namespace

std::shared_ptr<const std::vector<void *>> CaptureStackAddresses()
{
    // One slot goes to the closing zero frame, so fewer than MaxFrames real frames are kept.
    void *frames[MaxFrames];
    // Skips this function; the raw addresses are kept, resolving waits for a report.
    std::size_t count = boost::stacktrace::safe_dump_to(1, frames, sizeof(frames));
    while (count > 0 && !frames[count - 1])  // the dump ends with a zero frame
        --count;
    return std::make_shared<const std::vector<void *>>(frames, frames + count);
}

QString StackTraceText(const std::vector<void *> &AAddresses)
{
    static QMutex lock;
    const QMutexLocker hold(&lock);
    QStringList lines;
    backtrace_state *state = State();
    for (void *address : AAddresses) {
        // A return address points past its call: step back into the calling line.
        const auto pc = reinterpret_cast<std::uintptr_t>(address) - 1;
        TFrameText frame;
        if (state) {
            backtrace_syminfo(
                state, pc,
                [](void *AData, std::uintptr_t APc, const char *AName, std::uintptr_t AValue, std::uintptr_t) {
                    auto *f = static_cast<TFrameText *>(AData);
                    if (AName) {
                        f->Function = Demangled(AName);
                        // Adding 1 undoes the step back: for a function at 0x1000 and return
                        // address 0x1010, pc is 0x100F and the offset 0x10.
                        f->Offset = APc - AValue + 1;
                        f->HasSymbol = true;
                    }
                },
                [](void *, const char *, int) {}, &frame);
            backtrace_pcinfo(
                state, pc,
                [](void *AData, std::uintptr_t, const char *AFile, int ALine, const char *AFunction) -> int {
                    auto *f = static_cast<TFrameText *>(AData);
                    // Inlined calls make libbacktrace report one address several times, innermost
                    // first; the first file and line are kept.
                    if (AFile && f->File.isEmpty()) {
                        f->File = QString::fromUtf8(AFile);
                        f->Line = ALine;
                    }
                    if (AFunction && f->Function.isEmpty())
                        f->Function = Demangled(AFunction);
                    return 0;
                },
                [](void *, const char *, int) {}, &frame);
        }
        QString line = frame.Function.isEmpty() ? QStringLiteral("?") : frame.Function;
        if (frame.HasSymbol)
            line += QStringLiteral(" + 0x") + QString::number(frame.Offset, 16);
        if (!frame.File.isEmpty())
            line += QStringLiteral(" (%1:%2)").arg(frame.File).arg(frame.Line);
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

QString StackTraceOf(const std::exception &E)
{
    if (const auto *own = dynamic_cast<const EZvException *>(&E))
        return StackTraceText(own->StackAddresses());
    return CurrentStackTraceText();
}

QString CurrentStackTraceText()
{
    return StackTraceText(*CaptureStackAddresses());
}
