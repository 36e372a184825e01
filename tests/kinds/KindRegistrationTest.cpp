#include "KindsFixture.h"

// The generic component stays the factory's stand-in for a type ID nothing has
// registered; once the kinds register, none of the catalogue's IDs is left to it.
TEST_F(KindsFixture, EveryCatalogueTypeHasAClassOfItsOwn)
{
    QStringList generic;
    for (const TZorvComTypeEntry &e : TZorvFactory::TypeTable()) {
        const std::unique_ptr<TZorvComponent> com(
            GlobalFactory().CreateComponent(QString::fromLatin1(e.TypeID), nullptr, -2));
        if (qobject_cast<TZorvGenericCom *>(com.get()) || qobject_cast<TZorvGenericGroup *>(com.get()))
            generic << QString::fromLatin1(e.TypeID);
    }
    EXPECT_EQ(TZorvFactory::TypeTable().size(), 146);
    EXPECT_TRUE(generic.isEmpty()) << generic.join(u' ').toStdString();
}
