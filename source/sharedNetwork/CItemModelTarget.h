#pragma once
// What the item catalogue needs of a unit model to dress it with an item
// (CItemManager::GetItemImage): the child models of a model group, each model's mesh parts by
// name with their texture and colour, and the graphic events a model takes. The 3D display's unit
// models implement it; the model viewer pane passes its model. Main thread only.

#include <cstdint>

class WImageSPA;

class CItemModelTarget
{
public:
    virtual ~CItemModelTarget() = default;

    // The models of a group; 0 for a model that is not a group.
    virtual int GetChildModelCount() const = 0;
    // Null outside 0 .. GetChildModelCount() − 1.
    virtual CItemModelTarget* GetChildModel(int index) = 0;

    virtual int GetMeshPartCount() const = 0;
    // The part's name (never null) for 0 .. GetMeshPartCount() − 1.
    virtual const char* GetMeshPartName(int part) const = 0;
    // The part shows the image from now on: the model takes its own reference
    // (WImageSPA::AddRef) and gives up the one it held.
    virtual void SetMeshPartTexture(int part, WImageSPA* texture) = 0;
    // The part's colour: red, green, blue, alpha.
    virtual void SetMeshPartColour(int part, const uint8_t (&rgba)[4]) = 0;

    // A graphic event with its three values (the event maps of the model's graphics react to it).
    virtual void SendGraphicEvent(int32_t event, uint32_t first, uint32_t second, uint32_t third) = 0;
};
