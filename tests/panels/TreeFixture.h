#pragma once

// A project made through the document, saved, and opened again by the real
// project manager with the panels' display factory, so the tree under test is
// the one the program makes. Titles name the nodes in the tests.

#include "../editor/ProjectShellStubs.h"
#include "ScriptedAlerts.h"

#include <panels/UZorvSimpleProject.h>

#include <controls/USysUtilsUi.h>
#include <document/UDocumentParams.h>
#include <document/UZorvAccountAccess.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvProjectManager.h>
#include <foundation/UZorvaneOptions.h>

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace zvtest {

/** Page events as the main window would get them. */
class TPageEvents : public IProjectSimpleEvents
{
public:
    void DoProjectPageChangeEvent(TZorvPage *APage, TPageChangeMode AMode) override
    {
        if (AMode == PmNone)
            Opened << (APage ? APage->Title() : QString());
        if (OnEvent)
            OnEvent(APage, AMode);
    }
    QStringList Opened;
    std::function<void(TZorvPage *, TPageChangeMode)> OnEvent;
};

/** The projects of the tree tests: main: P1 (the default page), A{a1, a2, B{b1}},
 *  P2, C{c1} (collapsed), E (empty); A and B expanded. */
inline void StandardProject(TZorvDocument *D)
{
    TZorvMainModule *main = D->GetMainModule();
    TZorvModule *a = D->AddModule(main, QStringLiteral("A"));
    D->AddPage(a, QStringLiteral("a1"));
    D->AddPage(a, QStringLiteral("a2"));
    TZorvModule *b = D->AddModule(a, QStringLiteral("B"));
    D->AddPage(b, QStringLiteral("b1"));
    D->AddPage(main, QStringLiteral("P2"));
    TZorvModule *c = D->AddModule(main, QStringLiteral("C"));
    D->AddPage(c, QStringLiteral("c1"));
    D->AddModule(main, QStringLiteral("E"));
    a->SetIsExpanded(true);
    b->SetIsExpanded(true);
}

/** A signed-in team member for lock rules. */
class TTestAccount : public IZorvAccountAccess
{
public:
    TZorvAccountUser CurrentUser() const override { return {QStringLiteral("7"), QStringLiteral("Me"), QString()}; }
};

class TreeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        FOldType = CurrentProjectType;
        CurrentProjectType = ptPersonalProject;
        FOldLastOpen = GetAppOption()->Project()->LastOpenPages;
        Host.resize(320, 480);
        PM = std::make_unique<TProjectManager>();
        PM->SetDisplayFactory(ZvProjectTreeFactory());
        PM->SetShell(&Shell);
        PM->Events().RegisterEvents(&Events);
    }
    void TearDown() override
    {
        PM.reset();
        ReleaseFactoryInstance();
        CurrentProjectType = FOldType;
        GetAppOption()->Project()->LastOpenPages = FOldLastOpen;
        RegisterAccountAccess(nullptr);
    }

    TZorvDocument *Doc() const { return PM->Document(); }
    TZorvSimpleProjectTree *Tree() const { return dynamic_cast<TZorvSimpleProjectTree *>(PM->Display()); }

    /** The node of that title (pages and modules of the main tree). */
    TZorvAbstractNode *Node(const QString &ATitle) const
    {
        TZorvAbstractNode *found = nullptr;
        std::function<void(TZorvAbstractNode *)> walk = [&](TZorvAbstractNode *n) {
            if (!found && n->Title() == ATitle)
                found = n;
            for (TZorvAbstractNode *c : n->AllNodeItems())
                walk(c);
        };
        walk(Doc()->GetMainModule());
        return found;
    }
    TZorvPage *Page(const QString &ATitle) const { return dynamic_cast<TZorvPage *>(Node(ATitle)); }
    TZorvTreeViewItem *Item(const QString &ATitle) const { return Tree()->FindTreeViewItem(Node(ATitle)); }

    /**
     * Makes a project: the default "Home" page is renamed "P1"; AShape adds the
     * rest through the document. Saved into the test's folder and opened again.
     */
    void Open(const std::function<void(TZorvDocument *)> &AShape, bool AKeepHome = true)
    {
        ASSERT_TRUE(PM->CreateNew(nullptr, nullptr, TZorvProjectParams()));
        TZorvDocument *doc = PM->Document();
        TZorvPage *home = doc->GetFirstPage();
        if (AKeepHome && home)
            home->SetTitle(QStringLiteral("P1"));
        else if (home)
            doc->GetMainModule()->RemoveNode(home, true, false);
        if (AShape)
            AShape(doc);
        doc->GetMainModule()->SetIsExpanded(true);
        Shell.Answer = Dir.filePath(QStringLiteral("Fixture%1").arg(++FFileNo));
        ASSERT_TRUE(PM->Save());
        const QString file = PM->FileName();
        PM->CloseProject();
        Events.Opened.clear();
        ASSERT_TRUE(PM->OpenProject(&Host, nullptr, file, false)) << Boxes.Texts.join("|").toStdString();
        ASSERT_NE(Tree(), nullptr);
        Show();
    }
    void Show()
    {
        Tree()->setGeometry(0, 0, Host.width(), Host.height());
        Host.show();
        QCoreApplication::processEvents();
    }
    /** Centre of an item's row, in the viewport's coordinates. */
    QPoint RowPoint(TZorvTreeViewItem *AItem, int ADx = 0, int ADy = 0) const
    {
        const QRect r = Tree()->visualItemRect(AItem);
        return QPoint(r.left() + 30 + ADx, r.center().y() + ADy);
    }
    void Click(TZorvTreeViewItem *AItem, Qt::KeyboardModifiers AMods = Qt::NoModifier)
    {
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, AMods, RowPoint(AItem));
    }
    /** Opens the title editor with F2 and types ATitle, then Enter. */
    void TypeTitle(const QString &ATitle)
    {
        QTest::keyClick(Tree(), Qt::Key_F2);
        QLineEdit *e = Tree()->RenameEditor();
        ASSERT_TRUE(e->isVisible());
        e->clear();
        QTest::keyClicks(e, ATitle);
        QTest::keyClick(e, Qt::Key_Return);
    }
    /** The titles of a node's children, in order. */
    static QStringList Children(TZorvAbstractNode *ANode)
    {
        QStringList r;
        for (TZorvAbstractNode *c : ANode->AllNodeItems())
            r << c->Title();
        return r;
    }
    /** The titles under an item, in order. */
    static QStringList ItemChildren(TZorvTreeViewItem *AItem)
    {
        QStringList r;
        for (int i = 0; i < AItem->childCount(); ++i)
            r << AItem->ChildItem(i)->DataSource()->Title();
        return r;
    }

    QTemporaryDir Dir;
    QWidget Host;
    TTestProjectShell Shell;
    TPageEvents Events;
    TScriptedAlerts Boxes;
    std::unique_ptr<TProjectManager> PM;

private:
    TZorvProjectType FOldType = ptPersonalProject;
    QList<TProjectLastOpenPageBean> FOldLastOpen;
    int FFileNo = 0;
};

} // namespace zvtest
