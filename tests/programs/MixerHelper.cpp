// A stand-alone mixer for the end-to-end tests: the mixer service over the
// libpulse backend, driven by lines on standard input.
//
//   korvid-mixer-helper <server address> <journal file>
//   stdin:  "level <key> <level>"   sets an app's level, answers "running <key>" once it is applied
//           "quit"                  gives every change back, answers "bye" and exits
//   stdout: "ready" once the server's streams are listed

#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Linux/Modules/PulseAudioHardware.h"
#include "Services/Audio/MixerService.h"

#include <cstdio>
#include <iostream>
#include <poll.h>
#include <sstream>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: korvid-mixer-helper <server> <journal file>\n");
        return 2;
    }
    VirtualMainQueue queue;
    MainQueue::setShared(&queue);
    PulseAudioHardware hardware(queue, argv[1], 0.2);
    FakeUserDefaults defaults;  // no stored settings
    MixerService mixer({hardware, queue, defaults, argv[2], static_cast<int64_t>(::getpid()), {}});
    mixer.start();
    if (!queue.runUntil([&] { return mixer.available.value(); }, 20.0)) return 3;
    std::cout << "ready" << std::endl;

    std::string pending;
    for (;;) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0) {
            char buffer[256];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) break;
            pending.append(buffer, static_cast<size_t>(n));
        }
        queue.runUntil([] { return false; }, 0.01);
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::istringstream line(pending.substr(0, end));
            pending.erase(0, end + 1);
            std::string command, key;
            double level = 1;
            line >> command;
            if (command == "quit") {
                mixer.shutdown(5.0);
                std::cout << "bye" << std::endl;
                MainQueue::setShared(nullptr);
                return 0;
            }
            if (command == "level" && (line >> key >> level)) {
                mixer.setLevel(key, level);
                queue.runUntil(
                    [&] {
                        const auto it = mixer.states.value().find(key);
                        return it != mixer.states.value().end() && it->second.kind == MixerTapState::Kind::running;
                    },
                    10.0);
                std::cout << "running " << key << std::endl;
            }
        }
    }
    MainQueue::setShared(nullptr);
    return 0;
}
