// Fuzz target: raw bytes sent to the dictionary service on loopback as one client's request.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "dictionary/DictionaryService.h"

namespace {

// Started once in the initializer and shared by all inputs, so whatever state one request leaves
// behind is there for the next.
std::unique_ptr<backend::DictionaryService> service;

// Stands in for a real lookup, so no input leaves the machine. The exact word "gleam" takes the
// found path with one entry and one sense; any other word gets the default result.
backend::LookupResult answer(const std::string& word) {
    backend::LookupResult r;
    if (word != "gleam") return r;
    r.status = backend::LookupStatus::Found;
    r.word.word = word;
    backend::DictionaryEntry e;
    e.partOfSpeech = "noun";
    backend::DictionarySense s;
    s.definition = "a flash of light";
    e.senses.push_back(s);
    r.word.entries.push_back(e);
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    service = std::make_unique<backend::DictionaryService>(&answer);
    // A true result from start() means failure here, and without a listening service no input
    // could be tested.
    if (service->start()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Running out of descriptors says nothing about the service, so the input is skipped.
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(service->port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Two seconds without data end the read loop below, so a request left unanswered cannot hang
    // the run.
    timeval wait{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        std::abort();  // the service must still be there
    }
    ::send(fd, data, size, MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    char buf[4096];
    // The reply's content does not matter. Reading until the service closes gives it time to
    // handle the request before the next input arrives.
    while (::recv(fd, buf, sizeof buf, 0) > 0) {
    }
    ::close(fd);
    return 0;
}
