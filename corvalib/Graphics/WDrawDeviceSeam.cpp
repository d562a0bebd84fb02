/*
 * Clears and presents a frame; depth writes go on first because glClear obeys the mask.
 */
#include "corvalib/Graphics/WDrawDeviceSeam.h"

#include "corvalib/Io/WWindowLayer.h"

#include <GL/gl.h>

void BeginDrawDeviceFrame()
{
    glDisable(GL_DITHER);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void EndDrawDeviceFrame()
{
    glFinish();
    SwapGLBuffers();
}
