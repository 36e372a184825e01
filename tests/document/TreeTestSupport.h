#pragma once

#include <document/UZorvAbstractDocument.h>
#include <document/UZorvAccountAccess.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageInterface.h>

#include <foundation/HalvikError.h>

#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <memory>
#include <ostream>

// Readable QString values in failure messages of these tests.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace treetest {

/** The store of serialised pages, in memory. */
class TMemoryDataStore : public IDocumentDataStore
{
public:
    bool IsExist(const QString &id) override { return Items.contains(id); }
    void ExtractStream(const QString &id, QIODevice *stream) override
    {
        if (!Items.contains(id))
            throw EHalvikError(QStringLiteral("ID not exist."));
        stream->seek(0);
        stream->write(Items.value(id));
        stream->seek(0);
    }
    void AddStream(const QString &id, QIODevice *stream) override
    {
        stream->seek(0);
        Items.insert(id, stream->readAll());
    }
    void RemoveStream(const QString &id) override { Items.remove(id); }

    QHash<QString, QByteArray> Items;
};

/** A project document with the two roots and an in-memory store. */
class TTestDocument : public TZorvAbstractDocument
{
public:
    TTestDocument()
    {
        FMain = std::make_unique<TZorvMainModule>(this);
        FMaster = std::make_unique<TZorvMainMasterModule>(this);
        FMain->SetTitle(QStringLiteral("Shop"));
    }
    ~TTestDocument() override
    {
        FMain.reset();
        FMaster.reset();
    }

    IDocumentDataStore *GetDocumentDataStore() const override { return const_cast<TMemoryDataStore *>(&Store); }
    TZorvMainModule *GetMainModule() const override { return FMain.get(); }
    TZorvMainMasterModule *GetMasterModule() const override { return FMaster.get(); }
    void DoAfterPageLoaded(TZorvAbstractPage *) override { ++AfterLoadedCount; }
    void SavePageToDataStore(TZorvAbstractPage *APage) override
    {
        if (SaveHandler)
            SaveHandler(APage);
    }

    /** Writes a loaded page to the store and unloads it, as the document does after an open. */
    void StoreAndRecycle(TZorvAbstractPage *APage)
    {
        QBuffer b;
        b.open(QIODevice::ReadWrite);
        APage->SaveToStream(&b);
        Store.AddStream(APage->ID(), &b);
        APage->RecyclePage();
    }

    TMemoryDataStore Store;
    int AfterLoadedCount = 0;
    std::function<void(TZorvAbstractPage *)> SaveHandler;

private:
    std::unique_ptr<TZorvMainModule> FMain;
    std::unique_ptr<TZorvMainMasterModule> FMaster;
};

/** Records every call of the document's listener as "Kind:Title". */
class TRecordingNotify : public IDocumentNotify
{
public:
    void NotfiyAddNode(TZorvAbstractNode *n) override { Calls << QStringLiteral("Add:") + n->Title(); }
    void NotifyRemoveNode(TZorvAbstractNode *n) override { Calls << QStringLiteral("Remove:") + n->Title(); }
    void NotifyModifiedChange(TZorvAbstractNode *n) override { Calls << QStringLiteral("Modified:") + n->Title(); }
    void NotifyTitleChange(TZorvAbstractNode *n) override { Calls << QStringLiteral("Title:") + n->Title(); }
    void NotifyNodeLockChange(TZorvAbstractNode *n) override { Calls << QStringLiteral("Lock:") + n->Title(); }
    QStringList Filter(const QString &kind) const
    {
        QStringList out;
        for (const QString &c : Calls)
            if (c.startsWith(kind + QLatin1Char(':')))
                out << c.mid(kind.size() + 1);
        return out;
    }
    QStringList Calls;
};

/** A signed-in user for the team-project rules. */
class TFixedAccount : public IZorvAccountAccess
{
public:
    explicit TFixedAccount(const QString &id) : FUser{id, QStringLiteral("Nick"), QStringLiteral("nick@example.org")} {}
    TZorvAccountUser CurrentUser() const override { return FUser; }

private:
    TZorvAccountUser FUser;
};

/** Switches the process to a team project (with a signed-in user) for one test. */
class TTeamScope
{
public:
    explicit TTeamScope(const QString &userId = QStringLiteral("42")) : FAccount(userId)
    {
        CurrentProjectType = ptTeamProject;
        RegisterAccountAccess(&FAccount);
    }
    ~TTeamScope()
    {
        CurrentProjectType = ptPersonalProject;
        RegisterAccountAccess(nullptr);
    }

private:
    TFixedAccount FAccount;
};

/** Reads a fixture of tests/document/data/tree. */
QByteArray Fixture(const QString &name);

/** Replaces a page's content by the given XML (its root ID is set to the page's). */
void SetPageXml(TZorvAbstractPage *page, const QByteArray &xml);

/** Titles of a node list, for compact assertions. */
QStringList Titles(const QList<TZorvAbstractNode *> &nodes);

} // namespace treetest
