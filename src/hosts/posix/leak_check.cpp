#include "hosts/posix/leak_check.h"

#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMENVALE_LEAK_CHECK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define LUMENVALE_LEAK_CHECK 1
#endif
#if LUMENVALE_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace {

void CheckLeaksBeforeStaticsGo() {
#if LUMENVALE_LEAK_CHECK
  __lsan_do_leak_check();
#endif
}

}  // namespace

void CheckLeaksAtExit() {
  // Handlers registered now run before the destructors of the statics built
  // before main.
  static bool registered = false;
  if (!registered) std::atexit(CheckLeaksBeforeStaticsGo);
  registered = true;
}
