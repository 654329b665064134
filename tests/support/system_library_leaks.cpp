// The leak checker of the sanitizer builds and the system libraries of the UI backend: Mesa's
// software rasteriser unloads itself at exit, leaving allocations of its compiled shaders that can
// no longer be attributed, and libdbus (loaded by SDL) keeps a per-process cache on purpose. The
// driver is kept loaded so its memory stays reachable, and those libraries' own allocations are
// not reported as ours.

#include <dlfcn.h>

#include <initializer_list>

namespace {

struct KeepDriverLoaded {
    KeepDriverLoaded() {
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
