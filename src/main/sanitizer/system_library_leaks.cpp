// The leak checker of the sanitizer builds and the system libraries of the UI backend: Mesa's
// software rasteriser unloads itself at exit, leaving allocations of its compiled shaders that can
// no longer be attributed, and libdbus (loaded by SDL) keeps a per-process cache on purpose. The
// driver is kept loaded so its memory stays reachable, and those libraries' own allocations are
// not reported as ours, and the rasteriser runs without threads of its own.

#include <dlfcn.h>
#include <stdlib.h>

#include <initializer_list>

namespace {

struct KeepDriverLoaded {
    KeepDriverLoaded() {
        // The software rasteriser draws on the calling thread instead of a pool of its own: the
        // same pixels, and no driver threads for the leak checker's stop-the-world to trip over
        // (it crashed now and then on them, after every test had passed).
        ::setenv("LP_NUM_THREADS", "0", 0);
        for (const char* driver : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"}) {
            (void)dlopen(driver, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
        }
    }
};
const KeepDriverLoaded keep_driver_loaded;

}  // namespace

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:swrast_dri.so\nleak:libLLVM\nleak:libfontconfig.so\nleak:libX11.so\n";
}
