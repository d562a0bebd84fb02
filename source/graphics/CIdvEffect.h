#pragma once
// One effect file loaded into the program's shared effect context. The context is made by the
// first effect that loads and destroyed when the last effect holding a reference lets go; an
// effect holds at most one reference, from its load until Release (the destructor releases).
// Also keeps the shared matrices that CIdvConstant::SetModelviewMatrix reads. Main thread only.

#include "platform/cg/CgRuntime.h"
#include "source/graphics/CIdvConstant.h"
#include "source/graphics/CIdvTechnique.h"

#include <string>
#include <vector>

class CIdvEffect
{
public:
    CIdvEffect() = default;
    ~CIdvEffect();
    CIdvEffect(const CIdvEffect&) = delete;
    CIdvEffect& operator=(const CIdvEffect&) = delete;

    // Compiles the file with the macros (name, value, name, value, ...: each pair "-D%s=%s",
    // then "-DIDV_OPENGL"), from the file's own folder as the current folder (put back
    // afterwards, also on failure). Returns the error text, empty on success:
    // "Shader file [%s] does not exist" (no context reference taken), the compiler's listing, or
    // "Unknown error". A load replaces an effect loaded before.
    std::string Load(const std::string& path, const std::vector<std::string>& macros);
    // Destroys the effect and gives back its context reference.
    void Release();

    // The technique (handle null when missing or not loaded); "Technique [%s] validation
    // failed" is logged for one that exists but does not validate.
    CIdvTechnique GetTechnique(const char* name) const;
    // The parameter; "Failed to find FX constant [%s]\n" (", invalid effect" when not loaded) is
    // logged as a warning when there is none, and the constant's setters then only warn.
    CIdvConstant GetConstant(const char* name) const;

    bool IsLoaded() const { return mEffect != nullptr; }
    bool HoldsContext() const { return mHoldsContext; }
    const std::string& GetPath() const { return mPath; }

    // Both 4 x 4, column-major: keeps the model-view and the product projection x model-view.
    static void StoreModelviewProjection(const float* projection, const float* modelview);
    static const float* GetStoredModelview();
    static const float* GetStoredModelviewProjection();
    // The shared context's references (0 when there is no context).
    static int GetContextRefCount();

private:
    // False when the context cannot be made (the reference is then not kept).
    bool AcquireContext();

    std::string mPath;
    cg::CGeffect mEffect = nullptr;
    bool mHoldsContext = false;
};
