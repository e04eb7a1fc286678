// The game's static multicast events: subscribe, unsubscribe, raise over a snapshot.
//
//     static inline engine::Event<int, bool> GMWordPackLoaded;   // on GameModel
//     auto token = GameModel::GMWordPackLoaded.subscribe([](int pack, bool ok) { ... });
//     GameModel::GMWordPackLoaded.subscribe(this, [this](int pack, bool ok) { ... });  // tied
//     GameModel::GMWordPackLoaded.raise(3, true);
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Component.h"

namespace engine {

// Names one subscription; 0 names none.
using EventToken = uint64_t;

template <class... Args>
class Event {
  public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Subscribing and unsubscribing are safe from any thread and during a raise. Listeners are
    // called in subscription order.
    EventToken subscribe(Listener fn) { return add(std::move(fn), nullptr); }
    // A subscription tied to its component: it ends when the component is disabled or destroyed,
    // so a controller that subscribes when enabled needs no unsubscribe of its own.
    EventToken subscribe(Component* owner, Listener fn) {
        const EventToken token = add(std::move(fn), owner);
        if (owner) {
            std::weak_ptr<Core> core = core_;
            owner->releaseOnDisable([core, token] {
                if (auto c = core.lock()) remove(*c, [token](const Slot& s) { return s.token == token; });
            });
        }
        return token;
    }

    // False when the token names no current subscription.
    bool unsubscribe(EventToken token) {
        return remove(*core_, [token](const Slot& s) { return s.token == token; }) > 0;
    }
    // Ends every subscription made with `owner`; returns how many.
    size_t unsubscribeAll(const void* owner) {
        if (!owner) return 0;
        return remove(*core_, [owner](const Slot& s) { return s.owner == owner; });
    }
    void clear() {
        remove(*core_, [](const Slot&) { return true; });
    }

    // Calls the listeners subscribed when the raise starts. One unsubscribed meanwhile (by an
    // earlier listener) is not called; one subscribed meanwhile waits for the next raise.
    void raise(Args... args) const {
        std::shared_ptr<const List> list;
        {
            std::lock_guard lock(core_->mutex);
            list = core_->list;
        }
        if (!list) return;
        for (const auto& slot : *list)
            if (slot->live.load(std::memory_order_acquire)) slot->fn(args...);
    }

    size_t listenerCount() const {
        std::lock_guard lock(core_->mutex);
        return core_->list ? core_->list->size() : 0;
    }

  private:
    struct Slot {
        EventToken token;
        const void* owner;
        Listener fn;
        std::atomic<bool> live{true};
    };
    using List = std::vector<std::shared_ptr<Slot>>;
    struct Core {
        mutable std::mutex mutex;
        // Replaced whole on every change, so a raise keeps the list it started with.
        std::shared_ptr<const List> list;
        EventToken next = 0;
    };

    EventToken add(Listener fn, const void* owner) {
        if (!fn) return 0;
        std::lock_guard lock(core_->mutex);
        auto slot = std::make_shared<Slot>();
        slot->token = ++core_->next;
        slot->owner = owner;
        slot->fn = std::move(fn);
        auto list = core_->list ? std::make_shared<List>(*core_->list) : std::make_shared<List>();
        list->push_back(slot);
        core_->list = std::move(list);
        return slot->token;
    }

    template <class Pred>
    static size_t remove(Core& core, Pred pred) {
        std::lock_guard lock(core.mutex);
        if (!core.list) return 0;
        auto list = std::make_shared<List>();
        size_t removed = 0;
        for (const auto& s : *core.list) {
            if (pred(*s)) {
                s->live.store(false, std::memory_order_release);
                ++removed;
            } else {
                list->push_back(s);
            }
        }
        if (removed) core.list = std::move(list);
        return removed;
    }

    std::shared_ptr<Core> core_ = std::make_shared<Core>();
};

}  // namespace engine
