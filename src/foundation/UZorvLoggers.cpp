/*
 * Collects facts about the running program and posts them as a form to the report address. The
 * address and the optional context are kept for the whole program and should be set before the
 * first Submit; with an empty address nothing is sent, and without a context the language comes
 * from LanguageManager. Submit swallows every exception, so callers get no sign of success or
 * failure.
 */
#include "UZorvLoggers.h"

#include "HalvikHttpUtils.h"
#include "HalvikSystemUtils.h"
#include "UHttpUtilsEx.h"
#include "UZorvLanguage.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>

#include <boost/stacktrace.hpp>

namespace {

QString &ReportURL()
{
    static QString url;
    return url;
}

std::shared_ptr<IErrorReportContext> &ContextSlot()
{
    static std::shared_ptr<IErrorReportContext> context;
    return context;
}

} // namespace

void TZorvLogger::SetURL(const QString &URL)
{
    ReportURL() = URL;
}

QString TZorvLogger::URL()
{
    return ReportURL();
}

void TZorvLogger::SetContext(std::shared_ptr<IErrorReportContext> Value)
{
    ContextSlot() = std::move(Value);
}

std::shared_ptr<IErrorReportContext> TZorvLogger::Context()
{
    return ContextSlot();
}

QString TZorvLogger::StackTraceText()
{
    QStringList lines;
    const boost::stacktrace::stacktrace trace;
    // Pads each address to 16 hex digits: 0x4010 becomes 0x0000000000004010. No function names are
    // looked up.
    for (const auto &frame : trace)
        lines << QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(frame.address()), 16, 16, QLatin1Char('0'));
    return lines.join(QLatin1Char('\n'));
}

QString TZorvLogger::ScreenSizeText()
{
    // A default QSize is -1 by -1, and that is what gets reported when there is no GUI application
    // or no primary screen.
    QSize size;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        if (QScreen *screen = QGuiApplication::primaryScreen())
            size = screen->size();
    return SizeToStr(size.width(), size.height());
}

QString TZorvLogger::OSDescription()
{
    return QSysInfo::prettyProductName() + QLatin1Char(' ') + QSysInfo::kernelType() + QLatin1Char(' ') +
           QSysInfo::kernelVersion() + QLatin1Char(' ') + QSysInfo::currentCpuArchitecture();
}

void TZorvLogger::Submit(const QString &Module, const QString &DataSource)
{
    try {
        const QString trace = StackTraceText();
        if (ReportURL().isEmpty())
            return;
        const IErrorReportContext *context = ContextSlot().get();
        auto *request = new THttpRequest(ReportURL());
        request->Method = HmPOST;
        request->AddFormHeader(QStringLiteral("version"), ClientVersion(), FhText);
        request->AddFormHeader(QStringLiteral("module"), Module, FhText);
        request->AddFormHeader(QStringLiteral("dataSource"), DataSource, FhText);
        request->AddParameter(QStringLiteral("clientversion"), ClientVersion());
        // The address is added only for a signed-in user; otherwise the field is left out, not
        // sent empty.
        if (context && context->CheckLogin())
            request->AddFormHeader(QStringLiteral("Email"), context->UserEmail(), FhText);
        request->AddFormHeader(QStringLiteral("version-display"), ClientVersion(), FhText);
        request->AddFormHeader(QStringLiteral("screenSize"), ScreenSizeText(), FhText);
        // A registered context decides the language alone. Without one, a report sent before the
        // first language load says English, since the manager's locale starts as mslEnglish, and
        // one sent after it says Chinese. Only these two names are sent, so ChineseTraditional is
        // not told apart.
        const bool chinese = context ? context->IsChineseLocale() : LanguageManager().CurrentLocale() == mslChinese;
        request->AddFormHeader(QStringLiteral("language"), chinese ? QStringLiteral("Chinese") : QStringLiteral("English"),
                               FhText);
        request->AddFormHeader(QStringLiteral("error"), trace, FhText);
        request->AddFormHeader(QStringLiteral("system"), OSDescription(), FhText);
        request->AddFreeNotifySelf(context ? context->MainForm() : nullptr);
        request->Start();
    } catch (...) {
        // A report that cannot be sent is lost; the user is never bothered with it.
    }
}
