/*
 * Tests copying and pasting of page components, from the XML sheet placed on the clipboard to the
 * items created from it. TCopyHelper reads the sheet, moves its controls, renews their IDs and
 * passes the XML to a page worker; FakeWorker plays that page and records what it receives. The
 * helper remembers earlier pastes, so the order of calls on one helper matters, and a new Copy
 * starts the count again. The clipboard belongs to the whole process, so each test sets what it
 * needs, and a QGuiApplication must be running.
 */
#include <document/UZorvPageWorkerCopyHelper.h>

#include <foundation/HalvikError.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QUrl>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <document/UZorvDocument.h>
#include <foundation/UZorvDataDirs.h>

#include <pugixml.hpp>

#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A page editor with a 2000 x 2000 workspace, the top-left 800 x 600 in view
// unless a test scrolls, and placement kept inside the workspace.
class FakeWorker : public ICopyHelperPageWorker
{
public:
    // Goes into a packed sheet as its source page. Giving another worker a different value turns
    // its paste into one on a foreign page.
    QString PageID = "PAGE-A";
    // Serves as both the visible content and the viewport, so moving this rectangle is how a test
    // scrolls.
    QRectF Visible{0, 0, 800, 600};
    QRectF Area{0, 0, 2000, 2000};
    bool SamePlace = false;
    // Holds the positions of the latest create call only, since each call clears it first.
    QList<QPointF> Created;
    // Counts stops less resumes, so zero after a paste means that each stop was undone.
    int NotifyDepth = 0;
    bool NotifyHeldDuringCreate = false;
    int SelCurrentCalls = 0;
    QList<QObject *> Selected;
    // Owns the created items. Paste results and Selected hold plain pointers to them, which stay
    // valid as long as the worker, even when the vector grows.
    std::vector<std::unique_ptr<QObject>> Objects;

    TZorvPlatform ProjectPlatform() const override { return MtWeb; }
    QString CurrentPageID() const override { return PageID; }
    QString CurrentProjectID() const override { return "PROJECT-1"; }
    QSizeF ContentSize() const override { return QSizeF(2000, 2000); }
    QRectF VisibleContentRect() const override { return Visible; }
    QRectF ViewportRect() const override { return Visible; }
    QRectF GetComsAvailablePositionArea() const override { return Area; }
    // Keeps a component inside Area. The order of the two limits differs by axis and matters for
    // oversized ones: at a width of 2500 the right edge wins and x becomes 2000 - 2500 = -500,
    // while at a height of 2500 the top wins and y becomes 0.
    QPointF VerifyComPos(float x, float y, float w, float h) const override
    {
        float px = std::max<float>(x, Area.left());
        px = std::min<float>(px, Area.right() - w);
        float py = std::min<float>(y, Area.bottom() - h);
        py = std::max<float>(py, Area.top());
        return QPointF(px, py);
    }
    void ClearInvalidInteractiveTarget(const QList<QObject *> &) override {}
    bool IsPasteComAtSamePlace() const override { return SamePlace; }
    void ActiveGroupSelNone() override { Selected.clear(); }
    int ChildCount = 0;
    QList<QPair<QString, int>> CreatedXml;
    QString LastXml;
    int ActiveGroupChildCount() const override { return ChildCount; }
    void SetActiveGroupStopZOrderChangedNotify(bool stop) override { NotifyDepth += stop ? 1 : -1; }
    QList<QObject *> ActiveGroupCreateComItemsByXMLStr(const QString &xml) override
    {
        // Taken at the moment of creation, because the count is back at zero by the time Paste
        // returns. True needs exactly one stop in force.
        NotifyHeldDuringCreate = NotifyDepth == 1;
        LastXml = xml;
        QList<QObject *> out;
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_string(xml.toUtf8().constData()));
        Created.clear();
        CreatedXml.clear();
        // Looks at the direct children of the root only. A missing or unreadable number comes back
        // from as_int as 0.
        for (pugi::xml_node c : doc.document_element().children("control")) {
            Created << QPointF(c.attribute("x").as_int(), c.attribute("y").as_int());
            CreatedXml << qMakePair(QString::fromUtf8(c.attribute("controlID").value()), c.attribute("zOrder").as_int());
            Objects.push_back(std::make_unique<QObject>());
            out << Objects.back().get();
        }
        return out;
    }
    void ActiveGroupNotificationComsAdd(const QList<QObject *> &) override {}
    void ActiveGroupAddComToSelItems(QObject *com) override { Selected << com; }
    void ActiveGroupSelCurrentItems() override { ++SelCurrentCalls; }
};

// Each arg call fills the lowest marker left, so the calls must keep this order. The zOrder is
// fixed at 0, so another value in the created XML was set by the paste.
QString Control(int x, int y, int w, int h, const char *id = "C1")
{
    return QStringLiteral("<control controlID=\"%1\" x=\"%2\" y=\"%3\" w=\"%4\" h=\"%5\" zOrder=\"0\"/>")
        .arg(QLatin1String(id)).arg(x).arg(y).arg(w).arg(h);
}

// Pastes by the sheet's own positions, so the point passed in is just a filler. Returns the place
// of the first item, or (-1, -1) when nothing was created.
QPointF PasteOnce(TCopyHelper &helper, FakeWorker &w)
{
    QList<QObject *> result;
    helper.Paste(w, result, true, QPointF());
    EXPECT_EQ(result.size(), w.Created.size());
    return w.Created.isEmpty() ? QPointF(-1, -1) : w.Created.first();
}

} // namespace

TEST(ClipboardSheet, PackerWritesTheSheetFormat)
{
    FakeWorker w;
    const QString sheet = ComSheetPacker().PackCopyData(w, {"<control a=\"1\"/>", "<control a=\"2\"/>"});
    // The whole text is compared, including the CRLF after the opening tag and the lack of a break
    // between controls.
    EXPECT_EQ(sheet, "<zorvanette_coms_sheet_EF393D76-9776-46DC-8480-5D1348813801 version=\"4.6\" "
                     "minAllowVersion=\"4.6\" platform=\"MtWeb\" pageID=\"PAGE-A\" projectID=\"PROJECT-1\">\r\n"
                     "<control a=\"1\"/><control a=\"2\"/></zorvanette_coms_sheet_EF393D76-9776-46DC-8480-5D1348813801>");
    EXPECT_TRUE(TCopyHelper::IsCopySheet(sheet));
    EXPECT_TRUE(ComSheetPacker().PackLibraryData(w, {"<control/>"}).startsWith("<ComponentLib version=\"4.6\""));
    // With no components the result is empty text and not a sheet without content.
    EXPECT_TRUE(ComSheetPacker().PackCopyData(w, {}).isEmpty());

    const TSheetHeader h = TCopyHelper::ReadSheetHeader(sheet);
    EXPECT_EQ(h.PageID, "PAGE-A");
    EXPECT_EQ(h.Platform, MtWeb);
    // An unknown platform name falls back to MtMobile, whereas XML that cannot be parsed throws.
    EXPECT_EQ(TCopyHelper::ReadSheetHeader("<r platform='Nowhere'/>").Platform, MtMobile);
    EXPECT_THROW(TCopyHelper::ReadSheetHeader("<r"), EZvException);
}

TEST(ClipboardSheet, RepeatedPastesIntoTheSourcePageStepBySix)
{
    FakeWorker w;
    TCopyHelper helper;
    helper.Copy(ComSheetPacker().PackCopyData(w, {Control(100, 50, 40, 20)}), QRectF(100, 50, 40, 20));
    EXPECT_EQ(helper.Paste_SourceSelComsRect(), QRectF(100, 50, 40, 20));
    // The sheet names this same page, so even the first paste moves off the original: 100 + 6 =
    // 106 and 50 + 6 = 56, then 6 more each time.
    EXPECT_EQ(PasteOnce(helper, w), QPointF(106, 56));
    EXPECT_EQ(PasteOnce(helper, w), QPointF(112, 62));
    EXPECT_EQ(PasteOnce(helper, w), QPointF(118, 68));
    EXPECT_TRUE(w.NotifyHeldDuringCreate);
    EXPECT_EQ(w.NotifyDepth, 0);
    // The selection is cleared before each paste, so three pastes leave one selected item, while
    // the calls to select the current items add up to 3.
    EXPECT_EQ(w.Selected.size(), 1);
    EXPECT_EQ(w.SelCurrentCalls, 3);
    // A new copy starts over.
    helper.Copy(ComSheetPacker().PackCopyData(w, {Control(100, 50, 40, 20)}), QRectF(100, 50, 40, 20));
    EXPECT_EQ(PasteOnce(helper, w), QPointF(106, 56));
}

TEST(ClipboardSheet, FirstPasteIntoAnotherPageLandsInPlaceOrInView)
{
    FakeWorker source;
    const QString sheet = ComSheetPacker().PackCopyData(source, {Control(100, 50, 40, 20)});
    TCopyHelper helper;
    helper.Copy(sheet, QRectF(100, 50, 40, 20));

    FakeWorker other;
    other.PageID = "PAGE-B";
    // On another page nothing lies under the copied position, and it is in view, so the first
    // paste keeps it. Stepping begins with the second.
    EXPECT_EQ(PasteOnce(helper, other), QPointF(100, 50));
    EXPECT_EQ(PasteOnce(helper, other), QPointF(106, 56));

    // Scrolled away from the copied area: the top-left goes to the viewport's top-left.
    TCopyHelper helper2;
    helper2.Copy(sheet, QRectF(100, 50, 40, 20));
    FakeWorker scrolled;
    scrolled.PageID = "PAGE-C";
    scrolled.Visible = QRectF(1000, 900, 800, 600);
    EXPECT_EQ(PasteOnce(helper2, scrolled), QPointF(1000, 900));
    // The step is added to the viewport's corner where the last paste landed, not to the position
    // in the sheet.
    EXPECT_EQ(PasteOnce(helper2, scrolled), QPointF(1006, 906));
}

TEST(ClipboardSheet, PasteAtTheSamePlaceOption)
{
    FakeWorker w;
    w.SamePlace = true;
    TCopyHelper helper;
    // The source rectangle is left empty, so the position (100, 50) has to come from the controls
    // in the sheet.
    helper.Copy(ComSheetPacker().PackCopyData(w, {Control(100, 50, 40, 20)}), QRectF());
    EXPECT_EQ(PasteOnce(helper, w), QPointF(100, 50));
    EXPECT_EQ(PasteOnce(helper, w), QPointF(100, 50));
    w.Visible = QRectF(500, 400, 800, 600); // the copied area is out of view
    EXPECT_EQ(PasteOnce(helper, w), QPointF(500, 400));
}

TEST(ClipboardSheet, OversizedSheetIsPlacedComponentByComponent)
{
    FakeWorker w;
    w.Area = QRectF(0, 0, 2000, 2000);
    TCopyHelper helper;
    // Together the two controls span 300 to 1800 across and 300 to 2500 down. That is 2200 high,
    // more than the area's 2000, so the sheet cannot be kept inside as one block.
    const QString sheet = ComSheetPacker().PackCopyData(
        w, {Control(300, 300, 1500, 100, "A") + Control(900, 2400, 200, 100, "B")});
    const QString adjusted = helper.DoAdjustComsXMLDataToWorkSpace(sheet, w, false, QPointF());
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(adjusted.toUtf8().constData()));
    QList<QPointF> pos;
    for (pugi::xml_node c : doc.document_element().children("control"))
        pos << QPointF(c.attribute("x").as_int(), c.attribute("y").as_int());
    // Moved to the workspace origin, then each one kept inside the area.
    ASSERT_EQ(pos.size(), 2);
    EXPECT_EQ(pos[0], QPointF(0, 0));
    // Moving by -300 in both directions puts this control at (600, 2100). With a height of 100 its
    // y may be 2000 - 100 = 1900 at most, while x already fits.
    EXPECT_EQ(pos[1], QPointF(600, 1900));
    EXPECT_STREQ(doc.document_element().attribute("pageID").value(), "PAGE-A"); // the rest untouched
}

TEST(ClipboardSheet, PlacementFromAnOffsetIgnoresTheSheetsPositions)
{
    FakeWorker w;
    TCopyHelper helper;
    QList<QObject *> result;
    helper.Copy(ComSheetPacker().PackCopyData(w, {Control(700, 700, 40, 20) + Control(760, 720, 10, 10, "C2")}),
                QRectF());
    // The top-left of the whole selection, (700, 700), goes to (30, 40). The second control keeps
    // its distance of 60 and 20 and so lands at (90, 60).
    helper.Paste(w, result, false, QPointF(30, 40));
    ASSERT_EQ(w.Created.size(), 2);
    EXPECT_EQ(w.Created[0], QPointF(30, 40));
    EXPECT_EQ(w.Created[1], QPointF(90, 60));
}

TEST(ClipboardSheet, WhatIsNotASheetIsIgnored)
{
    FakeWorker w;
    TCopyHelper helper;
    // Plain text without the sheet's root name counts as an empty clipboard, so even the mode that
    // throws on broken XML returns quietly.
    QGuiApplication::clipboard()->setText("just some text");
    EXPECT_TRUE(helper.GetClipboartValidXML().isEmpty());
    QList<QObject *> result;
    helper.Paste(w, result, true, QPointF());
    EXPECT_TRUE(result.isEmpty());
    EXPECT_TRUE(w.Created.isEmpty());
    // Holds the name but is not XML: the other paste modes do nothing.
    QGuiApplication::clipboard()->setText(CopySheetRootName + "<broken");
    helper.Paste(w, result, false, QPointF(1, 1));
    EXPECT_TRUE(w.Created.isEmpty());
    // The same broken text that the offset mode ignored throws when pasting by the sheet's
    // positions, so callers of this mode must expect the exception.
    EXPECT_THROW(helper.Paste(w, result, true, QPointF()), EZvException);
    EXPECT_TRUE(helper.DoAdjustComsXMLDataToWorkSpace("", w, false, QPointF()).isEmpty());
    // Well-formed XML without any control has nothing to place, and the result is empty text, not
    // the input.
    EXPECT_TRUE(helper.DoAdjustComsXMLDataToWorkSpace("<r/>", w, false, QPointF()).isEmpty());
}

// The copied IDs may still be in use on the page, so pasted items need new ones that also differ
// from each other.
TEST(ClipboardSheet, PastedComponentsGetFreshIdsAboveTheGroup)
{
    FakeWorker w;
    w.ChildCount = 3;
    TCopyHelper helper;
    helper.Copy(ComSheetPacker().PackCopyData(w, {Control(10, 10, 5, 5, "C1") + Control(20, 20, 5, 5, "C2")}), QRectF());
    PasteOnce(helper, w);
    ASSERT_EQ(w.CreatedXml.size(), 2);
    QSet<QString> ids;
    // Structured bindings unpack the recorded pair of ID and zOrder; only the ID is checked in the
    // loop.
    for (const auto &[id, z] : w.CreatedXml) {
        EXPECT_NE(id, "C1");
        EXPECT_NE(id, "C2");
        EXPECT_FALSE(id.isEmpty());
        ids << id;
    }
    EXPECT_EQ(ids.size(), 2);
    EXPECT_EQ(w.CreatedXml[0].second, 3); // stacked above the three existing children
    EXPECT_EQ(w.CreatedXml[1].second, 4);
}

TEST(ClipboardSheet, FileListKeepsLongNames)
{
    const QString longName = "/tmp/" + QString(300, QLatin1Char('n')) + ".png";
    auto *mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile("/tmp/a b.png"), QUrl("https://example.invalid/x.png"),
                   QUrl::fromLocalFile(longName)});
    // The clipboard takes ownership of the mime data, so the test must not delete it.
    QGuiApplication::clipboard()->setMimeData(mime);
    const QStringList files = GetClipboardFiles();
    // Three URLs go in and two paths come out, as the web address is not a local file.
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0], "/tmp/a b.png");
    EXPECT_EQ(files[1], longName); // never cut at 260 characters
    QGuiApplication::clipboard()->clear();
    EXPECT_TRUE(GetClipboardFiles().isEmpty());
}

TEST(ClipboardSheet, PicturesOutsideTheProgramsFoldersAreLeftOut)
{
    QTemporaryDir privateDir;
    const QString secret = privateDir.filePath(QStringLiteral("secret.png"));
    const QString picked = privateDir.filePath(QStringLiteral("picked.png"));
    QDir().mkpath(GetAppTempDir());
    const QString own = GetAppTempDir() + QStringLiteral("/own-picture.png");
    for (const QString &p : {secret, picked, own}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("png");
    }
    // This file lies in the same private folder as the refused one, so the explicit permission is
    // all that tells them apart.
    TZorvDocument::AllowImageSource(picked);

    // Puts the picture's path where a control keeps its image source, escaped so that special
    // characters cannot break the XML.
    auto withUrl = [](const char *id, const QString &url) {
        return QStringLiteral("<control controlID=\"%1\" x=\"1\" y=\"1\" w=\"5\" h=\"5\" zOrder=\"0\">"
                              "<controlProperties><URL>%2</URL></controlProperties></control>")
            .arg(QLatin1String(id), url.toHtmlEscaped());
    };
    FakeWorker w;
    TCopyHelper helper;
    helper.Copy(ComSheetPacker().PackCopyData(w, {withUrl("C1", secret) + withUrl("C2", own) + withUrl("C3", picked) +
                                                  withUrl("C4", QStringLiteral("../../x.png"))}),
                QRectF());
    QList<QObject *> result;
    helper.Paste(w, result, true, QPointF());
    // All four controls are still created: a disallowed source costs a control its picture path,
    // not its place in the paste.
    ASSERT_EQ(result.size(), 4);
    EXPECT_FALSE(w.LastXml.contains(secret));
    EXPECT_FALSE(w.LastXml.contains(QStringLiteral("../../x.png")));
    EXPECT_TRUE(w.LastXml.contains(own));
    EXPECT_TRUE(w.LastXml.contains(picked));
    // The other two files vanish with the QTemporaryDir, but this one lies in the application's
    // own temp folder and has to be removed by hand.
    QFile::remove(own);

    QString notXml = QStringLiteral("<URL>");
    // Text that does not parse as XML is left as it was, and the count of dropped sources is 0.
    EXPECT_EQ(TCopyHelper::DropDisallowedImageSources(notXml), 0);
    EXPECT_EQ(notXml, QStringLiteral("<URL>"));
}
