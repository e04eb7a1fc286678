// The store's in-app review: request a review flow, then launch it with the token it gave.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace engine {

struct ReviewFlowToken {
    int id = 0;
};

class ReviewService {
  public:
    virtual ~ReviewService() = default;
    // Exactly one of error and token is set.
    virtual void requestReviewFlow(std::function<void(const std::optional<std::string>& error,
                                                      const std::optional<ReviewFlowToken>& token)>
                                       done) = 0;
    virtual void launchReviewFlow(const ReviewFlowToken& token, std::function<void()> done) = 0;
};

}  // namespace engine
