/*
 * Batches the drawing of direct sub-objects by material. The add and remove hooks keep mEntries in
 * step with the sub list, one entry per model part, and Draw walks that map instead of calling the
 * sub-objects' Draw. Entries hold plain pointers, so an object must be unfiled before its model
 * changes or either one is deleted.
 */
#include "corvalib/Structure/WGameObjectGroup.h"

#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Graphics/WMaterial.h"

#include <GL/glew.h>

#include <algorithm>

WGameObjectGroup::~WGameObjectGroup()
{
    // In the base destructor the hook would reach WGameObject's version, and mEntries would
    // already be destroyed.
    DeleteSubObjects();
}

void WGameObjectGroup::OnSubObjectAdded(WGameObject* object)
{
    WGraphic3D* model = object->GetModel();
    if (!model)
        return;
    for (int mesh = 0; mesh < model->GetGroupCount(); ++mesh)
        for (int part = 0; part < model->GetGroupPartCount(mesh); ++part)
        {
            const WMaterial* material = model->GetGroupWMaterial(mesh, part);
            // Parts without a material share key -1.
            const int key = material ? material->GetIndex() : -1;
            mEntries[key].push_back({object, model, mesh, part});
        }
}

void WGameObjectGroup::OnSubObjectRemoved(WGameObject* object)
{
    for (auto it = mEntries.begin(); it != mEntries.end();)
    {
        std::vector<Entry>& entries = it->second;
        // Matches by object alone across all keys, since one model's parts may lie under several
        // materials.
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [object](const Entry& entry) { return entry.object == object; }),
                      entries.end());
        it = entries.empty() ? mEntries.erase(it) : std::next(it);
    }
}

const std::vector<WGameObjectGroup::Entry>& WGameObjectGroup::GetEntries(int materialKey) const
{
    static const std::vector<Entry> kNone;
    const auto found = mEntries.find(materialKey);
    return found == mEntries.end() ? kNone : found->second;
}

int WGameObjectGroup::GetEntryCount() const
{
    int count = 0;
    for (const auto& [key, entries] : mEntries)
        count += static_cast<int>(entries.size());
    return count;
}

void WGameObjectGroup::Draw()
{
    if (!IsVisible())
        return;
    glEnable(GL_COLOR_MATERIAL);
    mMaterialSwitches = 0;
    mPartsDrawn = 0;
    const WMaterial* bound = nullptr;
    for (const auto& [key, entries] : mEntries)
        for (const Entry& entry : entries)
        {
            // Placed anew for each entry, before IsInView is asked, so objects sharing one model
            // each draw at their own position.
            entry.object->PlaceModel();
            if (!entry.object->IsVisible() || !entry.model->IsGroupVisible(entry.mesh) || !entry.model->IsInView())
                continue;
            const WMaterial* material = entry.model->GetGroupWMaterial(entry.mesh, entry.part);
            // For example, parts with materials A, A, none, A make two switches and four draws.
            if (material && material != bound)
            {
                material->Apply();
                bound = material;
                ++mMaterialSwitches;
            }
            entry.model->DrawGroupAt(entry.mesh, entry.part);
            ++mPartsDrawn;
            // A part without a material binds its own: the next one with a material applies it.
            if (!material)
                bound = nullptr;
        }
    glDisable(GL_COLOR_MATERIAL);
}
