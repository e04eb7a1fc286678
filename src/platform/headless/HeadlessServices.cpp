// Headless stand-ins for the outside services.
#include "platform/headless/HeadlessServices.h"

#include "platform/Services.h"

namespace engine {

std::string HeadlessAnalytics::Event::text(const std::string& param) const {
    for (const auto& p : params)
        if (p.name == param)
            if (const auto* s = std::get_if<std::string>(&p.value)) return *s;
    return "";
}

bool HeadlessAnalytics::completeCheck(int status) {
    if (!pendingCheck_) return false;
    auto done = std::move(pendingCheck_);
    pendingCheck_ = nullptr;
    done(status);
    return true;
}

std::vector<HeadlessAnalytics::Event> HeadlessAnalytics::eventsNamed(const std::string& name) const {
    std::vector<Event> out;
    for (const auto& e : events_)
        if (e.name == name) out.push_back(e);
    return out;
}

bool HeadlessBackend::succeed(size_t index, const std::string& replyJson) {
    if (index >= calls_.size() || calls_[index].answered) return false;
    calls_[index].answered = true;
    if (calls_[index].onSuccess) calls_[index].onSuccess(replyJson);
    return true;
}

bool HeadlessBackend::fail(size_t index, const BackendError& error) {
    if (index >= calls_.size() || calls_[index].answered) return false;
    calls_[index].answered = true;
    if (calls_[index].onFailure) calls_[index].onFailure(error);
    return true;
}

void Services::installHeadless() {
    setAnalytics(std::make_shared<HeadlessAnalytics>());
    setBackend(std::make_shared<HeadlessBackend>());
}

}  // namespace engine
