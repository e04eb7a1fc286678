// Opening an address with the system: web pages, store pages, and "mailto:" and "sms:" composers.
#pragma once

#include <string>

namespace engine {

class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    // False when the system could not open it.
    virtual bool open(const std::string& url) = 0;
};

}  // namespace engine
