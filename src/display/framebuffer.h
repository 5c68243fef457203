// Framebuffer objects, where the GL offers them (GL 3.0, ARB_framebuffer_object,
// or EXT_framebuffer_object with the same calls under an EXT suffix): canvases
// off the screen, drawn into like the window and then read as textures. A
// plain GL 1.1 implementation has none; callers draw in the window then.
#pragma once

// Whether the calls exist in the current context (looked up once).
bool FramebuffersAvailable();
// A new framebuffer object; 0 when there are none.
unsigned CreateFramebuffer();
// The framebuffer drawn into now; 0 is the window's own.
unsigned CurrentFramebuffer();
void BindFramebuffer(unsigned framebuffer);
// Binds the framebuffer with level 0 of the texture as its colour buffer;
// false when the GL cannot draw into that texture (the framebuffer stays
// bound, so the caller binds back the one it came from).
bool DrawIntoTexture(unsigned framebuffer, unsigned texture);
