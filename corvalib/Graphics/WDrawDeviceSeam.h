#pragma once
// What the application's draw needs of the draw device until the device exists: the frame
// bracket. The device takes it over (its BeginFrame and EndFrame).

// Clears the colour and depth buffers (the render state clears colour every frame by default).
void BeginDrawDeviceFrame();
// Waits for OpenGL to finish and swaps the window's buffers (SwapGLBuffers).
void EndDrawDeviceFrame();
