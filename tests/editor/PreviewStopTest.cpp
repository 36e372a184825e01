// Stopping a preview waits for every component; the clip area of a tall page;
// command parameters that follow their target component.
#include "PageWorkerFixture.h"

#include <editor/UPreviewStop.h>

#include <components/UZorvGroup.h>
#include <document/UZorvInteractiveData.h>

namespace {

class PreviewStopTest : public PageWorkerFixture
{
protected:
    PreviewStopTest() : PageWorkerFixture(QSize(800, 600)) {}
    // Searches nested groups as well, so G1 or C1 is found from the root.
    TZorvComponent *Com(const char *AID) const { return Worker->RootGroup()->GetComByID(QString::fromLatin1(AID), true); }
};

// Builds the XML of one control, 50 x 50 at (0, 0), with its children nested under its properties.
// Values go in unescaped, so an ID or alias must not contain XML special characters.
QString Control(const QString &AID, const QString &AType, int AZ, const QString &AChildren = QString(),
                const QString &AAlias = QString())
{
    QString xml = QStringLiteral(R"(<control controlID="%1" controlTypeID="%2" zOrder="%3" x="0" y="0" w="50" h="50")")
                      .arg(AID, AType)
                      .arg(AZ);
    if (!AAlias.isEmpty())
        xml += QStringLiteral(R"( alias="%1")").arg(AAlias);
    xml += QLatin1Char('>');
    if (!AChildren.isEmpty())
        xml += QStringLiteral("<controlProperties><groupChildrenDescriptors>%1</groupChildrenDescriptors></controlProperties>")
                   .arg(AChildren);
    return xml + QStringLiteral("</control>");
}

TEST_F(PreviewStopTest, TheStopWaitsForEveryComponentOnce)
{
    LoadWith(QString());
    int Ready = 0;
    BeforeStopPreviewAction(*Worker, [&] { ++Ready; });
    EXPECT_EQ(Ready, 1);  // an empty page stops at once

    LoadWith(Control("A", "Image", 0) + Control("G", "__group__", 1, Control("G1", "Image", 0)));
    Ready = 0;
    // Every component of the base kind reports as soon as it is asked.
    BeforeStopPreviewAction(*Worker, [&] { ++Ready; });
    EXPECT_EQ(Ready, 1);
    // A second report of the same component does not count again.
    Com("A")->doBeforeStopPreviewAction();
    EXPECT_EQ(Ready, 1);
}

TEST_F(PreviewStopTest, ClipAreaHoldsItsDescendantsOnly)
{
    EXPECT_EQ(ClipAreaAlias().size(), 79);
    LoadWith(Control("A", "Image", 0) +
             Control("C", "__group__", 1, Control("C1", "Image", 0), ClipAreaAlias()));
    // Sets the alias by hand if loading did not keep it, so that the checks below do not depend on
    // how an alias is read.
    if (Com("C")->Alias() != ClipAreaAlias())
        Com("C")->SetAlias(ClipAreaAlias());
    // C1 lies inside the aliased group, while A stands beside it on the root; a null component
    // counts as outside.
    EXPECT_TRUE(ComInClipAreaInPreview(*Worker, Com("C1")));
    EXPECT_FALSE(ComInClipAreaInPreview(*Worker, Com("A")));
    EXPECT_FALSE(ComInClipAreaInPreview(*Worker, nullptr));
}

TEST_F(PreviewStopTest, CommandParametersFollowTheTarget)
{
    LoadWith(Control("A", "Image", 0) + Control("B", "Image", 1) + Control("C", "Image", 2));
    ASSERT_GT(Com("A")->InteractiveEntries().Count(), 0);
    TInteractiveEntry *E = Com("A")->InteractiveEntries().Items(0);
    // Both targets hang on the same event of A, and below both get the same command and value.
    // They differ in the target ID alone, so that is all the update can go by.
    E->CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("B"), false);
    E->CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("C"), false);
    TInteractiveTarget *ToB = E->FindTarget(QStringLiteral("atClick"), QStringLiteral("B"));
    TInteractiveTarget *ToC = E->FindTarget(QStringLiteral("atClick"), QStringLiteral("C"));
    ASSERT_TRUE(ToB && ToC);
    ToB->AssignParam(QStringLiteral("SetText"), QStringLiteral("Text"), QStringLiteral("old"));
    ToC->AssignParam(QStringLiteral("SetText"), QStringLiteral("Text"), QStringLiteral("old"));
    // Takes B as the target and looks through the page for commands aimed at it: A's command for B
    // changes to the new text, the one for C keeps the old.
    UpdateComInteractiveCmdParam(*Worker, Com("B"), QStringLiteral("SetText"), QStringLiteral("Text"),
                                 QStringLiteral("new"));
    EXPECT_EQ(ToB->CommandItems.GetCmdParamValue(QStringLiteral("SetText"), QStringLiteral("Text")).toString(),
              QStringLiteral("new"));
    EXPECT_EQ(ToC->CommandItems.GetCmdParamValue(QStringLiteral("SetText"), QStringLiteral("Text")).toString(),
              QStringLiteral("old"));
}

} // namespace
