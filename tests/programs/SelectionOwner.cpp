// A scripted owner of the X11 CLIPBOARD selection for the clipboard tests,
// written with Xlib alone so that it answers exactly as told and tells of
// every request it receives:
//
//   korvid-selection-owner [--hold TARGET] [--any] [--hand-over-after TARGET]
//                          TARGET VALUE|@FILE [TARGET VALUE|@FILE ...]
//                          [--successor TARGET VALUE|@FILE ...]
//
// It offers the given targets (and TARGETS, TIMESTAMP), takes the clipboard,
// prints "ready" once the server has made it the owner, then for every
// request "request <target>" before it answers. Text values are given as
// they are; @FILE gives the file's bytes.
//   --hold TARGET  a request for TARGET is answered only after the line "go"
//                  comes on standard input (a slow owner); "released" is
//                  printed once the held answers have reached the server
//                  (like many owners, it ends with Xlib's error message when
//                  a requestor's window has gone)
//   --any          every other target is answered with the first value (an
//                  owner that answers whatever it is asked)
//   --hand-over-after TARGET
//                  right after answering the first request for TARGET, before
//                  reading anything more, a second window of this program
//                  takes the clipboard with the offers after --successor (the
//                  next owner, with no time for any other client in between);
//                  it prints "handed over", and "successor request <target>"
//                  for every request that reaches the second window
// It prints "lost" when another client takes the clipboard, and ends when
// standard input closes.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

void say(const std::string& line) { std::cout << line << std::endl; }

struct Offer {
    Atom target;
    std::string bytes;
};

std::string atomName(Display* display, Atom atom) {
    char* name = XGetAtomName(display, atom);
    std::string out = name ? name : "?";
    if (name) XFree(name);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::cerr << "no display\n";
        return 1;
    }
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom targets = XInternAtom(display, "TARGETS", False);
    const Atom timestamp = XInternAtom(display, "TIMESTAMP", False);
    Atom held = None;
    Atom handOverAfter = None;
    bool any = false;
    std::vector<Offer> offers;
    std::vector<Offer> successorOffers;
    std::vector<Offer>* adding = &offers;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--hold" && i + 1 < argc) {
            held = XInternAtom(display, argv[++i], False);
            continue;
        }
        if (argument == "--any") {
            any = true;
            continue;
        }
        if (argument == "--hand-over-after" && i + 1 < argc) {
            handOverAfter = XInternAtom(display, argv[++i], False);
            continue;
        }
        if (argument == "--successor") {
            adding = &successorOffers;
            continue;
        }
        if (i + 1 >= argc) {
            std::cerr << "usage: korvid-selection-owner [--hold TARGET] [--any] TARGET VALUE|@FILE ...\n";
            return 2;
        }
        std::string value = argv[++i];
        if (!value.empty() && value[0] == '@') {
            std::ifstream in(value.substr(1), std::ios::binary);
            value.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        adding->push_back({XInternAtom(display, argument.c_str(), False), std::move(value)});
    }

    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Window successor = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    if (XGetSelectionOwner(display, clipboard) != window) {
        say("failed to own the clipboard");
        return 1;
    }
    say("ready");

    std::vector<XSelectionRequestEvent> waiting;
    bool released = false;
    bool handedOver = false;
    const auto answer = [&](const XSelectionRequestEvent& request) {
        const std::vector<Offer>& offered = request.owner == successor ? successorOffers : offers;
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        const Atom property = request.property == None ? request.target : request.property;
        reply.property = property;
        const Offer* offer = nullptr;
        for (const auto& candidate : offered)
            if (candidate.target == request.target) offer = &candidate;
        if (request.target == targets) {
            std::vector<Atom> list{targets, timestamp};
            for (const auto& each : offered) list.push_back(each.target);
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
        } else if (request.target == timestamp) {
            const long stamp = 0;
            XChangeProperty(display, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&stamp), 1);
        } else if (offer || (any && !offered.empty())) {
            const std::string& bytes = offer ? offer->bytes : offered.front().bytes;
            XChangeProperty(display, request.requestor, property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
        } else {
            reply.property = None;
        }
        XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        // The claim goes out in the same write as the answer: the server
        // carries it out before the requestor can ask anything more.
        if (!handedOver && request.owner == window && request.target == handOverAfter) {
            handedOver = true;
            XSetSelectionOwner(display, clipboard, successor, CurrentTime);
            say("handed over");
        }
        XFlush(display);
    };

    std::string input;
    while (true) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionClear) {
                say("lost");
            } else if (event.type == SelectionRequest) {
                const XSelectionRequestEvent& request = event.xselectionrequest;
                say(std::string(request.owner == successor ? "successor " : "") + "request " +
                    atomName(display, request.target));
                if (request.target == held && !released)
                    waiting.push_back(request);
                else
                    answer(request);
            }
        }
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {0, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char chunk[256];
            const ssize_t n = ::read(0, chunk, sizeof chunk);
            if (n <= 0) break;
            input.append(chunk, static_cast<size_t>(n));
            for (auto end = input.find('\n'); end != std::string::npos; end = input.find('\n')) {
                if (input.substr(0, end) == "go") {
                    released = true;
                    for (const auto& request : waiting) answer(request);
                    waiting.clear();
                    // The answers have reached their requestors when this is printed.
                    XSync(display, False);
                    say("released");
                }
                input.erase(0, end + 1);
            }
        }
    }
    XCloseDisplay(display);
    return 0;
}
