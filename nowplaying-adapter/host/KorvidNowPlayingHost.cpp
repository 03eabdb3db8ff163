// korvid-np-host: loads libKorvidNowPlaying by path and hands the process to
// its entry point, with the environment (KORVID_NP_MODE, KORVID_NP_ARG) as
// given. Usage: korvid-np-host [LIBRARY]; without an argument the library is
// taken from ../lib next to this program.

#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

constexpr int kLoadFailed = 127;

std::string defaultLibraryPath() {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "libKorvidNowPlaying.so";
    std::string path(self, static_cast<std::size_t>(n));
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    return folder + "/../lib/libKorvidNowPlaying.so";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s [path to libKorvidNowPlaying.so]\n", argv[0]);
        return kLoadFailed;
    }
    const std::string library = argc == 2 ? argv[1] : defaultLibraryPath();

    // A reader that goes away must not kill the adapter in the middle of a
    // line; the write fails instead and the adapter ends when its input ends.
    std::signal(SIGPIPE, SIG_IGN);

    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "korvid-np-host: cannot load %s: %s\n", library.c_str(), ::dlerror());
        return kLoadFailed;
    }
    using Entry = void (*)();
    auto entry = reinterpret_cast<Entry>(::dlsym(handle, "korvid_np_main"));
    if (!entry) {
        std::fprintf(stderr, "korvid-np-host: %s has no korvid_np_main\n", library.c_str());
        return kLoadFailed;
    }
    entry();  // never returns
    return 0;
}
