/*
 * Keeps one list of subscriptions in the order they were made and hands a message to those whose
 * class equals its run-time class. Subscribing returns the id that unsubscribing needs; sending
 * copies the matching listeners first, then calls them one by one.
 */
#include "ZvMessaging.h"

#include <algorithm>

TMessageManager &TMessageManager::DefaultManager()
{
    static TMessageManager manager;
    return manager;
}

int TMessageManager::SubscribeToMessage(std::type_index MsgClass, TListener Listener)
{
    const int id = FNextId++;
    FEntries.push_back({id, MsgClass, std::make_shared<TListener>(std::move(Listener))});
    return id;
}

void TMessageManager::Unsubscribe(int Id)
{
    FEntries.erase(std::remove_if(FEntries.begin(), FEntries.end(), [Id](const TEntry &e) { return e.Id == Id; }),
                   FEntries.end());
}

void TMessageManager::SendMessage(const void *Sender, TMessage *Msg, bool ADispose)
{
    // Takes ownership before the null check and the delivery, so the message is freed on return
    // and also when a listener throws.
    std::unique_ptr<TMessage> owned(ADispose ? Msg : nullptr);
    if (!Msg)
        return;
    const std::type_index cls(typeid(*Msg));
    // Work on a snapshot: listeners may subscribe or unsubscribe while we deliver.
    std::vector<std::pair<int, std::shared_ptr<TListener>>> targets;
    for (const TEntry &e : FEntries)
        if (e.Class == cls)
            targets.emplace_back(e.Id, e.Listener);
    for (const auto &[id, listener] : targets) {
        // An earlier listener may have unsubscribed this one, which must then not be called. The
        // snapshot's shared pointer keeps a listener alive that removes itself.
        const bool stillSubscribed =
            std::any_of(FEntries.begin(), FEntries.end(), [id = id](const TEntry &e) { return e.Id == id; });
        if (stillSubscribed)
            (*listener)(Sender, Msg);
    }
}

int TMessageManager::ListenerCount(std::type_index MsgClass) const
{
    return static_cast<int>(std::count_if(FEntries.begin(), FEntries.end(),
                                          [&](const TEntry &e) { return e.Class == MsgClass; }));
}

std::vector<int> TMessageManager::ListenerIds() const
{
    std::vector<int> ids;
    ids.reserve(FEntries.size());
    for (const TEntry &e : FEntries)
        ids.push_back(e.Id);
    return ids;
}
