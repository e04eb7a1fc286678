// A static multicast event of the game: subscribe, unsubscribe and raise over a snapshot.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

// Subscribing and unsubscribing may happen on any thread; a raise calls the subscribers of the
// moment it started, in subscription order, so a handler may unsubscribe itself or others safely.
template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;

    // Returns the token that unsubscribes this handler.
    int subscribe(Handler fn) {
        std::lock_guard lock(mutex_);
        auto next = std::make_shared<List>(*list_);
        int token = ++lastToken_;
        next->push_back({token, std::make_shared<Handler>(std::move(fn))});
        list_ = std::move(next);
        return token;
    }

    // An unknown token leaves the list as it is.
    void unsubscribe(int token) {
        std::lock_guard lock(mutex_);
        auto next = std::make_shared<List>();
        next->reserve(list_->size());
        for (const auto& e : *list_)
            if (e.token != token) next->push_back(e);
        if (next->size() != list_->size()) list_ = std::move(next);
    }

    void raise(Args... args) const {
        std::shared_ptr<const List> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = list_;
        }
        for (const auto& e : *snapshot)
            if (*e.fn) (*e.fn)(args...);
    }

    size_t subscriberCount() const {
        std::lock_guard lock(mutex_);
        return list_->size();
    }

    // Drops every subscriber (used when the game's static state is reset for a test).
    void clear() {
        std::lock_guard lock(mutex_);
        list_ = std::make_shared<List>();
    }

  private:
    struct Entry {
        int token;
        std::shared_ptr<Handler> fn;
    };
    using List = std::vector<Entry>;

    mutable std::mutex mutex_;
    std::shared_ptr<const List> list_ = std::make_shared<List>();
    int lastToken_ = 0;
};

}  // namespace engine
