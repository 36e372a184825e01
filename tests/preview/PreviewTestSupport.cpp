/*
 * Holds the parts of the fixture that change state shared by the whole process, and the helper
 * that writes an interaction into a page. The fixture's SetUp registers the typable text kinds and
 * saves the preview options; its TearDown calls the opposite steps, so a later test in the same
 * run starts from the same state.
 */
#include "PreviewTestSupport.h"

#include <QMetaProperty>

namespace ptest {

namespace {

// Both text kinds fall back to this creator when a test ends. It captures nothing, so it stays
// valid after the fixture is gone.
TZorvComCreator GenericCreator()
{
    return [](TZorvGroupBase *g, int z, TZorvComData *d, const QString &id, IPageWorker *c) -> TZorvComponent * {
        return new TZorvGenericCom(g, z, d, id, c);
    };
}

} // namespace

void PreviewFixture::RegisterTextKinds()
{
    GlobalFactory().RegisterCreator(QStringLiteral("TextInput"),
                                    [](TZorvGroupBase *g, int z, TZorvComData *d, const QString &id,
                                       IPageWorker *c) -> TZorvComponent * { return new TTypableText(g, z, d, id, c); });
    GlobalFactory().RegisterCreator(QStringLiteral("TextArea"),
                                    [](TZorvGroupBase *g, int z, TZorvComData *d, const QString &id,
                                       IPageWorker *c) -> TZorvComponent * { return new TTypableMemo(g, z, d, id, c); });
}

void PreviewFixture::UnregisterTextKinds()
{
    // Registers the generic creator under the same names instead of removing them, so the names
    // keep a creator between tests.
    GlobalFactory().RegisterCreator(QStringLiteral("TextInput"), GenericCreator());
    GlobalFactory().RegisterCreator(QStringLiteral("TextArea"), GenericCreator());
}

void PreviewFixture::SaveOptions()
{
    // The preview section as it was, restored member by member afterwards.
    TPreviewData *o = GetAppOption()->Preview();
    const TPreviewData defaults;
    FOptions.clear();
    // Starting at propertyOffset leaves out inherited properties such as objectName, so only those
    // the options class itself declares are saved and reset.
    for (int i = o->metaObject()->propertyOffset(); i < o->metaObject()->propertyCount(); ++i) {
        const QMetaProperty p = o->metaObject()->property(i);
        FOptions.insert(QString::fromLatin1(p.name()), p.read(o));
        // The current value must be in FOptions before this line overwrites it with the default.
        // From here on a test sees the options of a freshly constructed TPreviewData.
        p.write(o, p.read(&defaults));
    }
}

void PreviewFixture::RestoreOptions()
{
    TPreviewData *o = GetAppOption()->Preview();
    for (auto it = FOptions.cbegin(); it != FOptions.cend(); ++it)
        o->setProperty(it.key().toLatin1().constData(), it.value());
}

void PreviewFixture::AddInteraction(const QString &AComID, const QString &AEvent, const QString &ATargetID,
                                    const QString &ACommand, const QVariantMap &AValues)
{
    TZorvComponent *c = Com(AComID);
    ASSERT_NE(c, nullptr);
    // The first existing entry is reused, so several interactions on one component share it; a
    // whole-area entry is made only when there is none.
    TInteractiveEntry *entry = c->InteractiveEntries().Count() ? c->InteractiveEntries().Items(0) : c->AddWholeAreaEntry();
    TInteractiveRecord rec = entry->CreateNewTarget(AEvent, ATargetID, true);
    TInteractiveCommandList list;
    if (ACommand == QLatin1String("Change Visibility"))
        list.InitVisibilityCmd();
    else
        list.doCreateCommandInit(ACommand);
    for (auto it = AValues.cbegin(); it != AValues.cend(); ++it)
        list.AssignParam(ACommand, it.key(), it.value());
    std::shared_ptr<TInteractiveCommand> cmd = list.TakeCmd(ACommand);
    cmd->IsChecked = true;
    rec.Target->CommandItems.Add(cmd);
    // Saved last, once the command is in its target, so the saved data includes it.
    Worker->SavePageComsData(false);
}

} // namespace ptest
