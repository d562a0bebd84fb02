/*
 * Judges the driver by its version string alone and, for OpenGL 1.0, shows an error box before
 * returning false; it keeps no state.
 */
#include "corvalib/Graphics/WGraphicUtilsSeam.h"

#include "corvalib/Io/WWindowLayer.h"
#include "platform/win32/Win32MessageBox.h"

#include <GL/gl.h>

#include <cstdio>

namespace
{
const char* GlText(GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}
} // namespace

bool CheckOpenGLVersion()
{
    const char* version = GlText(GL_VERSION);
    // The tests stop at the first mismatch, so an empty version text is accepted without reading
    // past its end. "1.0.3" is refused and "1.1.0" passes.
    const bool tooOld = version[0] == '1' && version[1] == '.' && version[2] == '0' &&
                        (version[3] == '.' || version[3] == ' ');
    if (!tooOld)
        return true;
    char text[1024];
    std::snprintf(text, sizeof(text),
                  "This game requires at least OpenGL 1.1\nPlease make sure you have the latest video drivers and a "
                  "video card that supports OpenGL 1.1\n\nVENDOR:   \t%s\nRENDERER: \t%s\nVERSION:  \t%s",
                  GlText(GL_VENDOR), GlText(GL_RENDERER), version);
    win32::MessageBox(GetMainWindow(), text, "OpenGL Required", win32::MB_OK | win32::MB_ICONERROR | win32::MB_TASKMODAL);
    return false;
}
