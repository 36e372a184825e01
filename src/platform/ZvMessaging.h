#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

/**
 * Process-wide publish-and-subscribe messages. A message is delivered to the
 * listeners of its exact class, in subscription order, on the calling thread
 * (the main thread in this program). Windows subscribe to learn that the
 * language changed, that a page got locked, or that a dialog saw a key press.
 */
class TMessage
{
public:
    TMessage() = default;
    TMessage(const TMessage &) = default;
    TMessage &operator=(const TMessage &) = default;
    virtual ~TMessage() = default;
};

/** A message that carries one value. */
template <typename T>
class TMessageValue : public TMessage
{
public:
    explicit TMessageValue(T value) : Value(std::move(value)) {}
    T Value;
};

class TMessageManager
{
public:
    /** Sender is the object that sent the message (may be null); it is only
     *  compared, never dereferenced by the manager. */
    using TListener = std::function<void(const void *Sender, TMessage *Msg)>;

    static TMessageManager &DefaultManager();

    /** Subscribes to messages of exactly the class MsgClass; returns an id for
     *  Unsubscribe (never 0). */
    int SubscribeToMessage(std::type_index MsgClass, TListener Listener);

    template <typename TMsg>
    int Subscribe(std::function<void(const void *Sender, TMsg &Msg)> Listener)
    {
        return SubscribeToMessage(typeid(TMsg), [l = std::move(Listener)](const void *s, TMessage *m) {
            l(s, *static_cast<TMsg *>(m));
        });
    }

    /** Safe to call from inside a listener; unknown ids are ignored. */
    void Unsubscribe(int Id);

    /** Delivers Msg; with ADispose the manager frees it afterwards, also when a
     *  listener raised. Listeners subscribed during delivery get the next one. */
    void SendMessage(const void *Sender, TMessage *Msg, bool ADispose = true);
    void SendMessage(const void *Sender, std::unique_ptr<TMessage> Msg) { SendMessage(Sender, Msg.release(), true); }

    int ListenerCount(std::type_index MsgClass) const;
    /** Every subscription's id, oldest first. */
    std::vector<int> ListenerIds() const;

private:
    struct TEntry
    {
        int Id;
        std::type_index Class;
        std::shared_ptr<TListener> Listener;
    };
    std::vector<TEntry> FEntries;
    int FNextId = 1;
};

/** RAII subscription for objects that listen for their own lifetime. */
class TMessageSubscription
{
public:
    TMessageSubscription() = default;
    explicit TMessageSubscription(int id) : FId(id) {}
    TMessageSubscription(TMessageSubscription &&o) noexcept : FId(o.FId) { o.FId = 0; }
    TMessageSubscription &operator=(TMessageSubscription &&o) noexcept
    {
        if (this != &o) {
            Reset();
            FId = o.FId;
            o.FId = 0;
        }
        return *this;
    }
    TMessageSubscription(const TMessageSubscription &) = delete;
    TMessageSubscription &operator=(const TMessageSubscription &) = delete;
    ~TMessageSubscription() { Reset(); }
    void Reset()
    {
        if (FId != 0)
            TMessageManager::DefaultManager().Unsubscribe(FId);
        FId = 0;
    }
    int Id() const { return FId; }

private:
    int FId = 0;
};
