#include "HalvikTypes.h"

#include <algorithm>

void THalvikObservable::RegObserver(IObserver *AObserver)
{
    if (!AObserver || std::find(FObservers.begin(), FObservers.end(), AObserver) != FObservers.end())
        return;
    FObservers.push_back(AObserver);
}

void THalvikObservable::UnRegObserver(IObserver *AObserver)
{
    auto it = std::find(FObservers.begin(), FObservers.end(), AObserver);
    if (it != FObservers.end())
        FObservers.erase(it);
}

void THalvikObservable::NotifyObservers(TMessage *AMsg, bool ADispose)
{
    std::unique_ptr<TMessage> owned(ADispose ? AMsg : nullptr);
    // A snapshot, re-checked before each call: an observer that leaves while
    // we notify may already be destroyed, and must neither be called nor make
    // us skip its neighbours.
    const std::vector<IObserver *> snapshot = FObservers;
    for (IObserver *observer : snapshot) {
        if (std::find(FObservers.begin(), FObservers.end(), observer) != FObservers.end())
            observer->DoObserverNotify(AMsg);
    }
}

std::shared_ptr<IObservable> CreateObservable()
{
    return std::make_shared<THalvikObservable>();
}
