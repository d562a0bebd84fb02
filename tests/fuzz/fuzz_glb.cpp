// The model (.glb) reader: any bytes as a model file. What it accepts must hold together: every
// index names a vertex of its group and every group material is -1 or in the table.

#include "corvalib/Graphics/WGlbFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    setenv("VESK_HEADLESS", "1", 0);
    WGlbFile file;
    if (!file.Read(data, static_cast<int64_t>(size), "fuzz.glb"))
        return 0;
    const int materials = static_cast<int>(file.Materials().size());
    float sum = 0.0f;
    for (const WGlbFile::Group& group : file.Groups())
    {
        if (group.record.material < -1 || group.record.material >= materials)
            abort();
        if (group.indices.size() != static_cast<size_t>(group.record.triangleCount) * 3)
            abort();
        for (uint16_t index : group.indices)
        {
            if (index >= group.vertices.size())
                abort();
            sum += group.vertices[index].position[0];
        }
        WGlbFile::FieldText(group.record.name, sizeof(group.record.name));
    }
    volatile float keep = sum;
    (void)keep;
    return 0;
}
