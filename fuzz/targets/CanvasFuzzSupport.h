#pragma once

// What the canvas targets share: the widgets application they need, the
// components registered once, and the comparison of saved page texts.

#include <QByteArray>
#include <QString>

#include <memory>

class TZorvDocument;
class TZorvMasterPage;
class TZorvPage;
class TZorvPageWorker;

namespace zvfuzz {

/** Once per process: the fuzz set-up with a QApplication, the project
 *  factory and every component kind registered. */
void SetUpCanvas();

/** The text with each GUID replaced by its rank of first appearance: an
 *  avatar's parts and a master instance's children get new IDs at every build
 *  by design, while which IDs are equal to which must stay. */
QString RankGuids(const QByteArray &AText);

/** The first line where two texts differ, with its number. */
QString FirstDifference(const QString &A, const QString &B);

/** Where control IDs must differ: among all the page's controls, or only
 *  among the controls of one group. */
enum class TIDScope { Page, Siblings };

/** The first control ID two controls the program reads of the page's text
 *  share within AScope ("(empty)" for a missing or empty one), else an empty
 *  text. Controls a kind keeps as data (KindReadsStoredChildren) are never
 *  built and not compared. */
QString RepeatedControlID(const QByteArray &APage, TIDScope AScope);
/** The factory makes a stand-in for the type ID, a kind whose class is not
 *  built yet: what its element holds beyond the base's part is data to it
 *  (controls inside it too, which are never built). */
bool IsUnbuiltKind(const char *AType);

/** A web project (pages of 800 x 600) with one master page, a group of a
 *  shape and a label, one empty page and a page worker on the project. */
struct TCanvasProject
{
    TCanvasProject();
    ~TCanvasProject();
    TCanvasProject(const TCanvasProject &) = delete;
    TCanvasProject &operator=(const TCanvasProject &) = delete;

    std::unique_ptr<TZorvDocument> Doc;
    TZorvMasterPage *Master = nullptr;
    TZorvPage *Page = nullptr;
    std::unique_ptr<TZorvPageWorker> Worker;
};

} // namespace zvfuzz
