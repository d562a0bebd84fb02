#pragma once
// One texture unit of a material: an image archive from the shared image cache (WImageSPA),
// which frame of it is bound, and whether the layer holds a reference to it. Copying a layer
// gives up the destination's own reference first and takes one more on a held image; a layer
// that holds its image gives it back when cleared, overwritten or destroyed. Main thread only.

#include <cstdint>

class WImageSPA;

class TextureLayer
{
public:
    enum : int32_t
    {
        kFlagHoldsImage = 0x1,   // the layer holds a reference to its image
        kFlagGradedAlpha = 0x4   // the image's alpha is graded, not a cut-out mask
    };
    // Header flags of an image archive that materials read.
    static constexpr int32_t kImageFlagAlphaMask = 0x08;  // alpha is an on/off mask
    static constexpr int32_t kImageFlagNeedsAlpha = 0x10; // drawing needs alpha

    TextureLayer() = default;
    TextureLayer(const TextureLayer& other);
    TextureLayer& operator=(const TextureLayer& other);
    ~TextureLayer();

    // Gives back the old image when held; then this image (kind 0), holding it when `holds`
    // (the caller's reference passes to the layer), graded unless its header flag 0x08 is set.
    void SetImage(WImageSPA* image, bool holds);
    // The image of the name (extension replaced by ".spa") from the shared cache, with the wrap
    // mode (1 repeat, 2 clamp) on every frame, held. When nothing loads ("image != NULL" is
    // logged) the layer is left empty.
    void SetTexture(const char* name, int wrap);
    // Gives back the image when held; every field 0.
    void Clear();
    // Every field 0 without giving the image back: for the program's end, when the image cache
    // may be gone already.
    void Abandon();

    // Kind, flags and image equal.
    bool operator==(const TextureLayer& other) const;

    int32_t GetKind() const { return mKind; }
    void SetKind(int32_t kind) { mKind = kind; }
    int32_t GetFlags() const { return mFlags; }
    WImageSPA* GetImage() const { return mImage; }
    int32_t GetFrame() const { return mFrame; }
    void SetFrame(int32_t frame) { mFrame = frame; }

private:
    void ReleaseHeld();

    int32_t mKind = 0;          // 0: the image is bound when the material is applied
    int32_t mFlags = 0;
    WImageSPA* mImage = nullptr;
    float mReservedFloat = 0.0f; // zeroed by every layer operation, read by nothing
    uint8_t mReservedByte = 0;
    int32_t mFrame = 0;         // frame of the image that is bound
};
