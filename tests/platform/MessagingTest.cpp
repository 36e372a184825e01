/*
 * Exercises the process-wide message manager: delivery by exact class in the order of subscribing,
 * listeners that come and go during a delivery, and listeners that throw. Both tests use the same
 * default manager, so a subscription left over from one would disturb the counts of the other.
 * GAlive counts the messages alive, which shows whether a sent one was freed.
 */
#include <platform/ZvMessaging.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

int GAlive = 0;

class TPing : public TMessage
{
public:
    TPing() { ++GAlive; }
    ~TPing() override { --GAlive; }
};

class TPingChild : public TPing
{
};

} // namespace

TEST(Messaging, DeliveredByExactClassInOrder)
{
    auto &mm = TMessageManager::DefaultManager();
    std::vector<int> seen;
    const int sender = 0;
    TMessageSubscription a(mm.Subscribe<TPing>([&](const void *s, TPing &) {
        EXPECT_EQ(s, &sender);
        seen.push_back(1);
    }));
    TMessageSubscription b(mm.Subscribe<TPing>([&](const void *, TPing &) { seen.push_back(2); }));
    TMessageSubscription c(mm.Subscribe<TPingChild>([&](const void *, TPingChild &) { seen.push_back(3); }));
    // The raw pointer is handed over with the call; GAlive at 0 below shows that the manager freed
    // it.
    mm.SendMessage(&sender, new TPing);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    seen.clear();
    mm.SendMessage(nullptr, std::make_unique<TPingChild>());
    EXPECT_EQ(seen, (std::vector<int>{3}));
    EXPECT_EQ(GAlive, 0);
}

TEST(Messaging, ChangesDuringDeliveryAndFailures)
{
    auto &mm = TMessageManager::DefaultManager();
    std::vector<int> seen;
    TMessageSubscription second;
    TMessageSubscription late;
    TMessageSubscription first(mm.Subscribe<TPing>([&](const void *, TPing &) {
        seen.push_back(1);
        second.Reset(); // leaves before its turn: not called
        // Id 0 marks an empty subscription, so this happens on the first delivery only. The
        // newcomer misses that one, giving {1}, and joins the next, giving {1, 3}.
        if (late.Id() == 0)
            late = TMessageSubscription(mm.Subscribe<TPing>([&](const void *, TPing &) { seen.push_back(3); }));
    }));
    second = TMessageSubscription(mm.Subscribe<TPing>([&](const void *, TPing &) { seen.push_back(2); }));
    mm.SendMessage(nullptr, new TPing);
    EXPECT_EQ(seen, (std::vector<int>{1}));
    seen.clear();
    mm.SendMessage(nullptr, new TPing);
    EXPECT_EQ(seen, (std::vector<int>{1, 3}));
    first.Reset();
    late.Reset();
    EXPECT_EQ(mm.ListenerCount(typeid(TPing)), 0);

    TMessageSubscription thrower(mm.Subscribe<TPing>([](const void *, TPing &) { throw std::runtime_error("x"); }));
    EXPECT_THROW(mm.SendMessage(nullptr, new TPing), std::runtime_error);
    EXPECT_EQ(GAlive, 0); // freed although a listener raised
    TPing kept;
    // False leaves the message with the sender, so kept is the one still alive.
    EXPECT_THROW(mm.SendMessage(nullptr, &kept, false), std::runtime_error);
    EXPECT_EQ(GAlive, 1);
}
