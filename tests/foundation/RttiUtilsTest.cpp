/*
 * Exercises the run-time type helpers on the sample types of SerialTestTypes.h: walking and
 * filling collections held in variants, finding methods and properties by name, and creating
 * objects from their meta-object. Lookups that fail are pinned down as well, since some raise an
 * exception and others return an invalid or null result. The constructor registry is shared state,
 * so the test that adds to it also takes its entry back.
 */
#include "SerialTestTypes.h"

#include <foundation/HalvikRttiUtils.h>
#include <foundation/UZorvaneOptions.h>

#include <gtest/gtest.h>

TEST(RttiUtils, EnumeratesCollectionsInOrder)
{
    const QList<int> three{4, 5, 6};
    const QVariantList items = TEnumerableFactory::Items(QVariant::fromValue(three));
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].toInt(), 4);
    EXPECT_EQ(items[2].toInt(), 6);
    EXPECT_TRUE(TEnumerableFactory::Items(QVariant::fromValue(QList<int>())).isEmpty());
}

// An empty list gives no items, but a variant that holds no collection is an error. A caller can
// so tell "nothing in it" from "not a list".
TEST(RttiUtils, EnumeratingWhatIsNoCollectionRaises)
{
    EXPECT_THROW(TEnumerableFactory::Items(QVariant()), EEnumerableFactoryException);
    EXPECT_THROW(TEnumerableFactory::Items(QVariant(5)), EEnumerableFactoryException);
}

TEST(RttiUtils, AddsToListsAndListClasses)
{
    // The option types are registered before a TMapEntity is put into a variant and handled
    // through its meta-type.
    ZvRegisterOptionTypes();
    QVariant list = QVariant::fromValue(TMapEntity());
    auto adder = TElementAddFactory::CreateElementAdd(list);
    adder->Add(QVariant::fromValue(TMapBean{QStringLiteral("k"), QStringLiteral("v")}));
    adder->AddFinalize();
    // The filled list is taken from the adder after AddFinalize. The local variant is not looked
    // at again.
    const TMapEntity result = adder->List().value<TMapEntity>();
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(result.Get(QStringLiteral("k")), QStringLiteral("v"));

    EXPECT_EQ(TElementAddFactory::GetAddType(QMetaType::fromType<TMapEntity>()), QMetaType::fromType<TMapBean>());
    EXPECT_EQ(TElementAddFactory::GetAddType(QMetaType::fromType<QList<int>>()), QMetaType::fromType<int>());
    // Asking for the element type of a non-list gives an invalid type, while creating an adder for
    // one raises.
    EXPECT_FALSE(TElementAddFactory::GetAddType(QMetaType::fromType<int>()).isValid());
    EXPECT_THROW(TElementAddFactory::CreateElementAdd(QVariant()), EElementAddException);
    EXPECT_THROW(TElementAddFactory::CreateElementAdd(QVariant(3)), EElementAddException);
}

TEST(RttiUtils, BasicMethodPrefersTheParameterlessOverload)
{
    // The name is given in capitals to show that the lookup ignores case.
    const QMetaMethod clear = TSvRttiInfo::GetBasicMethod(QStringLiteral("CLEAR"), &TSerialMethods::staticMetaObject);
    ASSERT_TRUE(clear.isValid());
    EXPECT_EQ(clear.parameterCount(), 0);

    // Without a parameterless one the rule keeps the last overload whose count grew.
    const QMetaMethod add = TSvRttiInfo::GetBasicMethod(QStringLiteral("Add"), &TSerialMethods::staticMetaObject);
    ASSERT_TRUE(add.isValid());
    EXPECT_EQ(add.parameterCount(), 2);

    EXPECT_FALSE(TSvRttiInfo::GetBasicMethod(QStringLiteral("Missing"), &TSerialMethods::staticMetaObject).isValid());
}

TEST(RttiUtils, FindsPropertiesIgnoringCaseAndReadsThem)
{
    TSerialSample sample;
    const TRttiInstance instance = TRttiInstance::FromObject(&sample);
    EXPECT_EQ(TSvRttiInfo::GetPropertyValue(&TSerialSample::staticMetaObject, QStringLiteral("text"), instance).toString(),
              QStringLiteral("text"));
    // The value goes through the instance into the sample itself, so the field can be read
    // directly afterwards.
    TSvRttiInfo::SetPropertyValue(&TSerialSample::staticMetaObject, QStringLiteral("NUMBER"), instance, 12);
    EXPECT_EQ(sample.Number, 12);
    EXPECT_FALSE(TSvRttiInfo::GetPropertyByName(QStringLiteral("objectName"), &TSerialSample::staticMetaObject).isValid())
        << "QObject's own members are not part of a serialized type";
    EXPECT_THROW(TSvRttiInfo::GetPropertyValue(&TSerialSample::staticMetaObject, QStringLiteral("none"), instance),
                 ERttiMemberHelperException);

    TSerialGeo geo;
    geo.Size = QSize(3, 4);
    // A gadget has no QObject to carry its type, so the meta-object is passed along with the
    // address. The geo variable must outlive the instance.
    const TRttiInstance gadget = TRttiInstance::FromGadget(&TSerialGeo::staticMetaObject, &geo);
    EXPECT_EQ(TSvRttiInfo::GetPropertyValue(&TSerialGeo::staticMetaObject, QStringLiteral("size"), gadget).toSize(),
              QSize(3, 4));
}

TEST(RttiUtils, CreatesObjectsThroughRegisteredOrInvokableConstructors)
{
    // The created object has no parent, so the unique_ptr takes ownership.
    std::unique_ptr<QObject> made(TSvRttiInfo::CreateType(&TSerialChild::staticMetaObject));
    ASSERT_TRUE(qobject_cast<TSerialChild *>(made.get()));
    // Without an invokable or registered constructor the result is null, not an exception.
    EXPECT_EQ(TSvRttiInfo::CreateType(&TSerialNoCtor::staticMetaObject), nullptr);

    TSvRttiInfo::RegisterConstructor(&TSerialNoCtor::staticMetaObject, [] { return new TSerialNoCtor; });
    std::unique_ptr<QObject> registered(TSvRttiInfo::CreateType(&TSerialNoCtor::staticMetaObject));
    EXPECT_TRUE(qobject_cast<TSerialNoCtor *>(registered.get()));
    // The registry outlives this test. Replacing the entry with an empty constructor keeps the
    // lambda from serving later tests in the same process.
    TSvRttiInfo::RegisterConstructor(&TSerialNoCtor::staticMetaObject, nullptr);
}

TEST(RttiUtils, MembersListOwnBeforeInherited)
{
    // The first name must be one TProxyData declares itself, and QObject's objectName must not
    // turn up anywhere in the list.
    const QList<QMetaProperty> members = RttiMembers(&TProxyData::staticMetaObject);
    ASSERT_FALSE(members.isEmpty());
    EXPECT_STREQ(members.first().name(), "ProxyType");
    for (const QMetaProperty &p : members)
        EXPECT_STRNE(p.name(), "objectName");
}
