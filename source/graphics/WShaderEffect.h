#pragma once
// The engine's effect base: an effect file, its current technique and the pass running. A
// subclass binds its techniques and constants once the file has loaded (BindConstants).
// States: unloaded (loaded 0, enabled 1, pass -1) -> Load -> BeginPass ... EndPass -> Release
// (loaded 0, enabled 0). Main thread only.

#include "source/graphics/CIdvEffect.h"

#include <string>
#include <vector>

class WShaderEffect
{
public:
    WShaderEffect();
    virtual ~WShaderEffect();
    WShaderEffect(const WShaderEffect&) = delete;
    WShaderEffect& operator=(const WShaderEffect&) = delete;

    // CIdvEffect::Load; keeps its error text; on success marks the effect loaded and runs
    // BindConstants (which may clear the mark). Returns the loaded mark.
    virtual bool Load(const std::string& path, const std::vector<std::string>& macros);
    // CIdvEffect::Release; loaded and enabled cleared.
    virtual void Release();

    // Begins the current technique at the pass, which becomes the current pass. False without a
    // current technique (nothing changes) or when the technique has no such pass.
    bool BeginPass(int pass);
    // Ends the current technique; the current pass becomes -1.
    bool EndPass();
    // Nothing when it is current already; with a pass running the old technique is ended and
    // the new one begun at the same pass number.
    void SetTechnique(CIdvTechnique* technique);

    bool IsLoaded() const { return mLoaded; }
    bool IsEnabled() const { return mEnabled; }
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    // -1 when no pass runs.
    int GetCurrentPass() const { return mCurrentPass; }
    bool IsPassRunning() const { return mCurrentPass != -1; }
    CIdvTechnique* GetCurrentTechnique() const { return mCurrentTechnique; }
    const std::string& GetLoadError() const { return mLoadError; }
    const CIdvEffect& GetEffect() const { return mEffect; }

    // The model matrix: 16 floats row by row (the engine's order), identity at construction;
    // written by the 3D graphics while a pass runs.
    float* GetModelMatrix() { return mModelMatrix; }
    const float* GetModelMatrix() const { return mModelMatrix; }

protected:
    // OpenGL's current model-view and projection to CIdvEffect::StoreModelviewProjection, for
    // a model-view-projection constant set while a pass runs.
    static void StoreCurrentMatrices();
    // Looks the subclass's techniques and constants up in the loaded effect.
    virtual void BindConstants() = 0;
    void SetLoaded(bool loaded) { mLoaded = loaded; }
    void SetCurrentTechnique(CIdvTechnique* technique) { mCurrentTechnique = technique; }
    CIdvEffect& Effect() { return mEffect; }

private:
    float mModelMatrix[16];
    CIdvEffect mEffect;
    CIdvTechnique* mCurrentTechnique = nullptr;  // one of the subclass's techniques
    std::string mLoadError;
    bool mLoaded = false;
    bool mEnabled = true;
    int mCurrentPass = -1;
};
