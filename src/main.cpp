// The program's entry point.
#include <cstdio>
#include <string>

#include "platform/Log.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--help") {
            std::printf("usage: vantoril [--headless]\n");
            return 0;
        }
    }
    engine::Log::info("Vantoril engine demo: nothing to show yet.");
    return 0;
}
