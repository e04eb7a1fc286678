// Opening web pages and mail on a desktop: the address goes to the system's opener as one argument.
#pragma once

#include <string>

#include "platform/services/UrlOpener.h"

namespace engine {

class DesktopUrlOpener : public UrlOpener {
  public:
    // `program` is looked up on the PATH and gets the address as its only argument, with no shell.
    explicit DesktopUrlOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
    // False for an address that is not http, https or mailto, and when the opener cannot be started.
    bool open(const std::string& url) override;
    // An http, https or mailto address with no control characters.
    static bool allowed(const std::string& url);

  private:
    std::string program_;
};

}  // namespace engine
