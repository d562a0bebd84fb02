#pragma once
// Camera matrices for the forest tests and the cull benchmark, column-major as OpenGL keeps
// them: a view from `eye` toward `target` with z up, and a perspective projection (field of view
// in degrees).

void LookAtMatrix(const float* eye, const float* target, float* outModelview16);
void PerspectiveMatrix(float fieldOfView, float aspect, float nearDistance, float farDistance, float* outProjection16);
