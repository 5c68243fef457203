/*
 * Fetches the framebuffer entry points at run time and wraps them, so that callers need no version
 * checks of their own. Every public function goes through FramebuffersAvailable, whose first call
 * does the lookup and keeps the outcome in calls, good or bad. A GL context must therefore be
 * current by that first call. Where the entry points are missing, the wrappers return 0 or false,
 * or do nothing.
 */
#include "display/framebuffer.h"

#include <string>

#include "platform/gl.h"
#include "platform/platform.h"

namespace {

constexpr GLenum FramebufferTarget = 0x8D40;    // GL_FRAMEBUFFER(_EXT)
constexpr GLenum FramebufferBinding = 0x8CA6;   // GL_FRAMEBUFFER_BINDING(_EXT)
constexpr GLenum ColorAttachment0 = 0x8CE0;     // GL_COLOR_ATTACHMENT0(_EXT)
constexpr GLenum FramebufferComplete = 0x8CD5;  // GL_FRAMEBUFFER_COMPLETE(_EXT)

// The GL calling convention is the C one on Linux and on x86-64 Windows.
using GenFramebuffersFunction = void (*)(GLsizei, GLuint*);
using BindFramebufferFunction = void (*)(GLenum, GLuint);
using FramebufferTexture2DFunction = void (*)(GLenum, GLenum, GLenum, GLuint, GLint);
using CheckFramebufferStatusFunction = GLenum (*)(GLenum);

struct FramebufferCalls {
  bool lookedUp = false;
  bool available = false;
  GenFramebuffersFunction gen = nullptr;
  BindFramebufferFunction bind = nullptr;
  FramebufferTexture2DFunction attachTexture = nullptr;
  CheckFramebufferStatusFunction status = nullptr;
};
FramebufferCalls calls;

template <typename Function>
void LookUp(Function& function, const char* name, const char* suffix) {
  // With the suffix EXT, glGenFramebuffers becomes glGenFramebuffersEXT. The temporary string
  // lives until the end of this statement, so its pointer holds for the call.
  function = reinterpret_cast<Function>(PlatformGetProcAddress((std::string(name) + suffix).c_str()));
}

// Once, for the context of the process.
void LookUpCalls() {
  // Set before the early return below, so that a GL without framebuffers is asked only once too.
  calls.lookedUp = true;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  const char* suffix = nullptr;
  // The core version and the ARB extension share the plain names, so one test serves both; the EXT
  // names are the fallback.
  if (GlVersionAtLeast(version, 3, 0) || GlExtensionListed(extensions, "GL_ARB_framebuffer_object"))
    suffix = "";
  else if (GlExtensionListed(extensions, "GL_EXT_framebuffer_object"))
    suffix = "EXT";
  if (suffix == nullptr) return;
  LookUp(calls.gen, "glGenFramebuffers", suffix);
  LookUp(calls.bind, "glBindFramebuffer", suffix);
  LookUp(calls.attachTexture, "glFramebufferTexture2D", suffix);
  LookUp(calls.status, "glCheckFramebufferStatus", suffix);
  // All four or none: one missing pointer turns the feature off, which lets the wrappers call any
  // of them without a null check.
  calls.available = calls.gen != nullptr && calls.bind != nullptr && calls.attachTexture != nullptr &&
                    calls.status != nullptr;
}

}  // namespace

bool FramebuffersAvailable() {
  if (!calls.lookedUp) LookUpCalls();
  return calls.available;
}

unsigned CreateFramebuffer() {
  if (!FramebuffersAvailable()) return 0;
  GLuint framebuffer = 0;
  calls.gen(1, &framebuffer);
  return framebuffer;
}

unsigned CurrentFramebuffer() {
  if (!FramebuffersAvailable()) return 0;
  GLint bound = 0;
  glGetIntegerv(FramebufferBinding, &bound);
  return static_cast<unsigned>(bound);
}

void BindFramebuffer(unsigned framebuffer) {
  if (FramebuffersAvailable()) calls.bind(FramebufferTarget, framebuffer);
}

bool DrawIntoTexture(unsigned framebuffer, unsigned texture) {
  // Name 0 is the window's own framebuffer, which takes no texture attachment.
  if (!FramebuffersAvailable() || framebuffer == 0) return false;
  calls.bind(FramebufferTarget, framebuffer);
  calls.attachTexture(FramebufferTarget, ColorAttachment0, GL_TEXTURE_2D, texture, 0);
  return calls.status(FramebufferTarget) == FramebufferComplete;
}
