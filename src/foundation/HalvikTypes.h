#pragma once

#include <platform/ZvMessaging.h>

#include <QHashFunctions>

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

/**
 * Base of objects that implement interfaces but belong to whoever created
 * them. Interface pointers handed out from such an object never own it: its
 * creator frees it, after making sure nobody still uses those pointers.
 */
class TCommonInterfaced
{
public:
    TCommonInterfaced() = default;
    virtual ~TCommonInterfaced() = default;

    /** The object as interface I, or null when it does not implement I. */
    template <typename I>
    I *QueryInterface()
    {
        return dynamic_cast<I *>(this);
    }
};

/** True, with Intf set, when Obj implements interface I. */
template <typename I, typename T>
bool Supports(T *Obj, I *&Intf)
{
    Intf = Obj ? dynamic_cast<I *>(Obj) : nullptr;
    return Intf != nullptr;
}

class IObserver
{
public:
    virtual ~IObserver() = default;
    virtual void DoObserverNotify(TMessage *Msg) = 0;
};

/** An ordered list of observers that are all told of a message. Observers
 *  are not owned: an observer unregisters itself before it is destroyed. */
class IObservable
{
public:
    virtual ~IObservable() = default;
    virtual void RegObserver(IObserver *AObserver) = 0;
    virtual void UnRegObserver(IObserver *AObserver) = 0;
    virtual void NotifyObservers(TMessage *AMsg, bool ADispose) = 0;
    virtual int GetObserverCount() const = 0;
};

class THalvikObservable : public IObservable
{
public:
    /** Appends; nil and already registered observers are ignored. */
    void RegObserver(IObserver *AObserver) override;
    void UnRegObserver(IObserver *AObserver) override;
    /** Tells the observers registered when the call starts, in registration
     *  order. One that unregisters during the call (itself or another) is not
     *  told afterwards; one registered during the call is told next time.
     *  With ADispose the message is freed afterwards, also when an observer
     *  raised. */
    void NotifyObservers(TMessage *AMsg, bool ADispose) override;
    int GetObserverCount() const override { return static_cast<int>(FObservers.size()); }

private:
    std::vector<IObserver *> FObservers;
};

std::shared_ptr<IObservable> CreateObservable();

/** Observer that forwards to a function; handy for windows that observe a
 *  manager for their own lifetime. */
class TFuncObserver : public IObserver
{
public:
    explicit TFuncObserver(std::function<void(TMessage *)> f) : FFunc(std::move(f)) {}
    void DoObserverNotify(TMessage *Msg) override
    {
        if (FFunc)
            FFunc(Msg);
    }

private:
    std::function<void(TMessage *)> FFunc;
};

/**
 * A minimal set. Equality is the key type's own: strings compare exactly
 * (letter case matters), pointers by identity. Enumeration order is unspecified.
 */
struct THashSetDefaultHash
{
    template <typename T>
    size_t operator()(const T &v) const noexcept
    {
        return static_cast<size_t>(qHash(v));
    }
};

template <typename T, typename Hash = THashSetDefaultHash, typename KeyEqual = std::equal_to<T>>
class THashSet
{
public:
    THashSet() = default;
    explicit THashSet(KeyEqual eq) : FItems(16, Hash(), std::move(eq)) {}

    /** True when Item was new (it is added). */
    bool Add(const T &Item) { return FItems.insert(Item).second; }
    /** True when Item was in the set (it is removed). */
    bool Remove(const T &Item) { return FItems.erase(Item) > 0; }
    bool Contian(const T &Item) const { return FItems.find(Item) != FItems.end(); }
    void Clear() { FItems.clear(); }
    int Count() const { return static_cast<int>(FItems.size()); }

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::unordered_set<T, Hash, KeyEqual> FItems;
};
