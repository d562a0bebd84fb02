#pragma once
// Steps the render methods and deferred parts share.

#include <cstdint>

struct WMeshMaterial;

// WMaterial::Apply of the program-wide list's entry; an index outside the list is reported.
void RenderMethodApplyListMaterial(int32_t listIndex);
// While the default model effect has a pass running: OpenGL's model-view and projection stored
// for gModelViewProj, and a transposed copy of the effect's model matrix handed to gModelMatrix
// (the stored matrix stays as the graphic's transform set it).
void RenderMethodHandMatricesToEffect();
// The texture matrix moved by the material's scroll offsets; back to identity.
void RenderMethodScrollTexture(const WMeshMaterial& material);
void RenderMethodResetTexture();
