// Leak detection for programs built with LeakSanitizer, on the POSIX hosts.
#pragma once

// Has leaks looked for at exit before the static containers are destroyed:
// the saver's lifetime objects (never released, the process reclaims them)
// are still held by them then, so only real leaks are reported. The
// sanitizer's own check comes after those destructors and would report the
// whole city. Call once, after main has started; does nothing in a build
// without LeakSanitizer.
void CheckLeaksAtExit();
