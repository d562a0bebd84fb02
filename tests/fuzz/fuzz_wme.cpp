// The mesh (.wme) reader: any bytes as a mesh file, at scale 1 and 2. What it accepts must hold
// together: every part's vertex range, index range and index values lie within the mesh, and
// the vertex data covers every vertex.

#include "corvalib/Graphics/WWmeFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
void Check(const WWmeFile& file)
{
    const size_t vertexBytes = static_cast<size_t>(file.mVertexCount) * static_cast<size_t>(file.mVertexDesc.mVertexSize);
    if (file.mVertexStore.size() * sizeof(float) < vertexBytes)
        abort();
    for (const WWmeFile::Group& group : file.mGroups)
    {
        if (group.boneNameBlock.size() != group.boneNames.size() * 32)
            abort();
        for (const WMeshPart& part : group.parts)
        {
            if (part.materialIndex >= file.mMaterials.size() || part.lastVertex >= file.mVertexCount)
                abort();
            const size_t end = part.firstIndex + 3u * part.triangleCount;
            if (end > file.mIndices.size())
                abort();
            for (size_t i = part.firstIndex; i < end; ++i)
                if (file.mIndices[i] < part.firstVertex || file.mIndices[i] > part.lastVertex)
                    abort();
        }
    }
    for (const WWmeMaterialRecord& material : file.mMaterials)
        if (material.layerCount < 0 || material.layerCount > 4)
            abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    setenv("VESK_HEADLESS", "1", 0);
    for (float scale : {1.0f, 2.0f})
    {
        WWmeFile file;
        if (file.Read(data, static_cast<int64_t>(size), "fuzz.wme", scale))
            Check(file);
    }
    return 0;
}
