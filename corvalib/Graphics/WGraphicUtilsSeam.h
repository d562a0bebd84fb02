#pragma once
// What the window set-up needs of the graphics utilities until they exist: the OpenGL version
// check. The graphics utilities take it over (WGraphicUtils::CheckOpenGLVersion).

// False for an OpenGL 1.0 driver (a version string "1.0." or "1.0 ..."), after a box that
// names the vendor, renderer and version; true otherwise. Needs a current context.
bool CheckOpenGLVersion();
