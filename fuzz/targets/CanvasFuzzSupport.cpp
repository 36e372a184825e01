/*
 * Prepares the process for canvas tests and builds the small project each test runs on, with
 * helpers that make saved pages comparable as text. The fuzz entry points call SetUpCanvas before
 * they construct a TCanvasProject, since the project and IsUnbuiltKind work with what it
 * registers. A target then loads and saves pages through the project's worker, and passes the
 * saved bytes to RankGuids, FirstDifference and RepeatedControlID. Two function-local statics last
 * for the whole process: the set-up flag and the cache of probed kinds.
 */
#include "CanvasFuzzSupport.h"

#include "../FuzzSupport.h"

#include <components/UZorvComFactory.h>
#include <components/UZorvStoredChildren.h>
#include <components/ZvComponentsRegistration.h>
#include <kinds/ZvKindsRegistration.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPages.h>
#include <editor/UZorvPageWorker.h>

#include <pugixml.hpp>

#include <QApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace zvfuzz {

namespace {

// argc is taken by reference because QApplication keeps that reference: the caller's variable must
// live as long as the application.
QCoreApplication *MakeWidgetsApp(int &argc, char **argv)
{
    return new QApplication(argc, argv);
}

} // namespace

void SetUpCanvas()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    SetUp(&MakeWidgetsApp);
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    ZvRegisterComponents();
    ZvRegisterKinds();
    CurrentProjectType = ptPersonalProject;
}

// Matches ignore letter case: GUIDs X, Y and then X in lower case come out as #0, #1, #0.
QString RankGuids(const QByteArray &AText)
{
    static const QRegularExpression guid(QStringLiteral("[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}"));
    const QString text = QString::fromUtf8(AText);
    QString out;
    QHash<QString, int> rank;
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = guid.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(at, m.capturedStart() - at);
        const QString id = m.captured().toUpper();
        // The size is read before the insert, so a new GUID gets the next number from 0; a known
        // one is stored again with the same rank.
        const int r = rank.value(id, int(rank.size()));
        rank.insert(id, r);
        out += QStringLiteral("#%1").arg(r);
        at = m.capturedEnd();
    }
    out += QStringView(text).mid(at);
    return out;
}

// Past its end a text reads as empty lines, so "a" and "a" with a final line break give no
// difference. Callers compare the texts themselves and use this only for the message.
QString FirstDifference(const QString &A, const QString &B)
{
    const QStringList a = A.split(QLatin1Char('\n')), b = B.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString x = a.value(i), y = b.value(i);
        // Both lines go in with one arg call, so a "%3" inside the first is not taken for a
        // placeholder.
        if (x != y)
            return QStringLiteral("line %1:\n  %2\n  %3").arg(i + 1).arg(x, y);
    }
    return QString();
}

// Finds out by building one parentless component and testing its class; the answer is cached per
// type ID. A type whose creation throws a std::exception counts as not unbuilt, and that is cached
// too.
bool IsUnbuiltKind(const char *AType)
{
    static QHash<QByteArray, bool> known;
    const QByteArray type(AType);
    const auto it = known.constFind(type);
    if (it != known.constEnd())
        return *it;
    bool unbuilt = false;
    try {
        std::unique_ptr<TZorvComponent> c(GlobalFactory().CreateComponent(QString::fromUtf8(type), nullptr, -2));
        unbuilt = qobject_cast<TZorvGenericCom *>(c.get()) || qobject_cast<TZorvGenericGroup *>(c.get());
    } catch (const std::exception &) {
    }
    known.insert(type, unbuilt);
    return unbuilt;
}

QString RepeatedControlID(const QByteArray &APage, TIDScope AScope)
{
    pugi::xml_document doc;
    // This text is not empty, so a caller that checks for an empty result fails on unparsable
    // bytes as well.
    if (!doc.load_buffer(APage.constData(), size_t(APage.size())))
        return QStringLiteral("(the page is no XML)");
    const auto shown = [](const QString &AID) { return AID.isEmpty() ? QStringLiteral("(empty)") : AID; };
    QSet<QString> onPage;
    // Only the controls the program reads: the page's, and those stored in a
    // control whose kind reads them. Every other kind keeps such elements as
    // data, never built. Level by level without recursion: a fuzzed page may
    // nest deeper than a stack allows.
    QList<pugi::xml_node> levels{doc.document_element().child("controls")};
    while (!levels.isEmpty()) {
        const pugi::xml_node level = levels.takeLast();
        QSet<QString> siblings;
        // Page scope keeps one set over all levels, Siblings a fresh one per level: an "A" on the
        // page and another inside a group repeat only in Page scope.
        QSet<QString> &seen = AScope == TIDScope::Page ? onPage : siblings;
        for (pugi::xml_node c = level.child("control"); c; c = c.next_sibling("control")) {
            // A missing attribute reads as empty, so two controls without an ID are a repeat, one
            // alone is not.
            const QString id = QString::fromUtf8(c.attribute("controlID").value());
            if (seen.contains(id))
                return shown(id);
            seen.insert(id);
            if (KindReadsStoredChildren(QString::fromUtf8(c.attribute("controlTypeID").value())))
                if (const pugi::xml_node inner = c.child("controlProperties").child("groupChildrenDescriptors"))
                    levels.append(inner);
        }
    }
    return QString();
}

TCanvasProject::TCanvasProject()
{
    Doc = std::make_unique<TZorvDocument>();
    Doc->ProjectParam().Params.ZorvPlatform = MtWeb;
    Doc->ProjectParam().Params.FDefaultPageSize = QSize(800, 600);
    Master = Doc->AddMaster(QStringLiteral("M"));
    Master->MasterDocument()->LoadFromXml(QStringLiteral(
        R"(<control controlID="MC" controlTypeID="__group__" x="0" y="0" w="60" h="40"><controlProperties><groupChildrenDescriptors>)"
        R"(<control controlID="MC1" controlTypeID="Shape" zOrder="0" x="0" y="0" w="60" h="40"/>)"
        R"(<control controlID="MC2" controlTypeID="Label" zOrder="1" x="5" y="5" w="50" h="20" caption="M"/>)"
        R"(</groupChildrenDescriptors></controlProperties></control>)"));
    Page = Doc->AddPage(Doc->MainModule(), QStringLiteral("P"));
    Page->PageDocument()->SetPageSize(QSize(800, 600));
    Worker = std::make_unique<TZorvPageWorker>(Doc->ProjectParam().Params);
    Worker->resize(QSize(800, 600));
    // The worker gets a plain pointer; Doc stays the owner.
    Worker->SetDocument(Doc.get());
}

TCanvasProject::~TCanvasProject()
{
    // The worker shows components of the document's pages: it goes first.
    Worker.reset();
    Doc.reset();
}

} // namespace zvfuzz
