/*
 * Loads Cg effect files and hands out their techniques and constants. All effects share one Cg
 * context, created by the first load that needs it and destroyed when the last holder releases it.
 * Load compiles the file from inside its own folder; GetTechnique and GetConstant then look names
 * up in the result. The latest model-view matrix and its product with the projection are kept here
 * for constants to read.
 */
#include "source/graphics/CIdvEffect.h"

#include "corvalib/Utils/WMatrixMath.h"
#include "source/graphics/IdvAllocator.h"
#include "source/graphics/IdvReport.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace
{
cg::CGcontext sContext = nullptr;
// Counts the effects holding the context, not the loads.
int sContextRefs = 0;
float sModelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
float sModelviewProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Enters a folder for the life of the object and always goes back.
class FolderScope
{
public:
    explicit FolderScope(const std::string& folder)
    {
        // The error_code overloads report failure without throwing. An empty folder means the file
        // is already in the current one, so nothing is entered.
        std::error_code error;
        mPrevious = std::filesystem::current_path(error);
        if (error || folder.empty())
            return;
        std::filesystem::current_path(folder, error);
        mEntered = !error;
        mFailed = static_cast<bool>(error);
    }
    ~FolderScope()
    {
        // Goes back only if the folder was really changed; the change affects the whole process,
        // so it must not outlast the load.
        if (mEntered)
        {
            std::error_code ignored;
            std::filesystem::current_path(mPrevious, ignored);
        }
    }
    FolderScope(const FolderScope&) = delete;
    FolderScope& operator=(const FolderScope&) = delete;
    bool Failed() const { return mFailed; }

private:
    std::filesystem::path mPrevious;
    bool mEntered = false;
    bool mFailed = false;
};
} // namespace

CIdvEffect::~CIdvEffect()
{
    Release();
}

bool CIdvEffect::AcquireContext()
{
    // An effect takes one reference however often it loads, matching the single one Release gives
    // back.
    if (mHoldsContext)
        return true;
    if (!sContext)
        sContext = cg::cgCreateContext();
    if (!sContext)
    {
        ReportError("Failed to create Cg context - cannot load shader files");
        return false;
    }
    ++sContextRefs;
    mHoldsContext = true;
    return true;
}

// Returns an empty string on success, otherwise the error text. A missing file or context returns
// before the old effect is destroyed; a later failure leaves no effect at all.
std::string CIdvEffect::Load(const std::string& path, const std::vector<std::string>& macros)
{
    mPath = path;
    if (FILE* file = std::fopen(path.c_str(), "r"))
        std::fclose(file);
    else
        return FormatString("Shader file [%s] does not exist", path.c_str());

    if (!AcquireContext())
        return "Failed to create Cg context - cannot load shader files";
    // Techniques and constants taken from the old effect become invalid here.
    if (mEffect)
    {
        cg::cgDestroyEffect(mEffect);
        mEffect = nullptr;
    }

    // "-D%s=%s" per pair, "-DIDV_OPENGL", and the null that ends the list; an unpaired last
    // name has no value and is left out.
    const size_t pairs = macros.size() / 2;
    std::vector<std::string> texts;
    texts.reserve(pairs + 1);
    for (size_t i = 0; i < pairs; ++i)
        texts.push_back("-D" + macros[2 * i] + "=" + macros[2 * i + 1]);
    texts.push_back("-DIDV_OPENGL");
    const char** arguments = IdvAllocArray<const char*>(texts.size() + 1, "CIdvEffect::Load, pShaderMacros");
    // The arguments point into the strings of texts, which must stay alive and unchanged until the
    // effect is created.
    for (size_t i = 0; i < texts.size(); ++i)
        arguments[i] = texts[i].c_str();

    std::string error;
    {
        // For "fx/ground.fx" this enters "fx" and opens "ground.fx". The block ends the scope, and
        // so restores the folder, before the error handling below.
        FolderScope folder(ExtractDirectory(path));
        if (folder.Failed())
            error = FormatString("Cannot enter the folder of shader file [%s]", path.c_str());
        else
            mEffect = cg::cgCreateEffectFromFile(sContext, StripDirectory(path).c_str(), arguments);
    }
    // A folder failure keeps its own message; otherwise the compiler's listing is used, which can
    // be null.
    if (!mEffect && error.empty())
    {
        const char* listing = cg::cgGetLastListing(sContext);
        error = listing ? listing : "Unknown error";
    }
    IdvFreeArray(arguments);
    return error;
}

void CIdvEffect::Release()
{
    // The effect goes before the context, because destroying a Cg context also destroys the
    // effects in it. With two holders the first release leaves a count of 1 and the context alive.
    if (mEffect)
    {
        cg::cgDestroyEffect(mEffect);
        mEffect = nullptr;
    }
    if (!mHoldsContext)
        return;
    mHoldsContext = false;
    if (--sContextRefs == 0)
    {
        cg::cgDestroyContext(sContext);
        sContext = nullptr;
    }
}

CIdvTechnique CIdvEffect::GetTechnique(const char* name) const
{
    const cg::CGtechnique handle = mEffect ? cg::cgGetNamedTechnique(mEffect, name) : nullptr;
    // A technique that fails validation is logged but still returned with its handle.
    if (handle && !cg::cgValidateTechnique(handle))
        ReportError("Technique [%s] validation failed", name);
    return CIdvTechnique(name, handle);
}

CIdvConstant CIdvEffect::GetConstant(const char* name) const
{
    // Path "fx/ground.fx" and name "g_vFogColor" give "ground.fx::g_vFogColor". The constant is
    // returned even when unbound, so its setters can name it in their warnings.
    const std::string displayName = StripDirectory(mPath) + "::" + name;
    cg::CGparameter handle = nullptr;
    if (!mEffect)
        ReportWarning("Failed to find FX constant [%s], invalid effect\n", name);
    else if (!(handle = cg::cgGetNamedEffectParameter(mEffect, name)))
        ReportWarning("Failed to find FX constant [%s]\n", name);
    return CIdvConstant(handle, displayName);
}

void CIdvEffect::StoreModelviewProjection(const float* projection, const float* modelview)
{
    // Read row by row, column-major arrays are the transposed matrices, and
    // (projection x model-view) transposed is model-view' x projection': the engine's product
    // with the model-view first.
    float product[16];
    // The product is finished in a local array before the stored matrices change, so a caller may
    // pass in the stored ones.
    MatrixConcat(projection, modelview, product);
    for (int i = 0; i < 16; ++i)
    {
        sModelview[i] = modelview[i];
        sModelviewProjection[i] = product[i];
    }
}

// Points at the live storage, so the next store changes what the caller sees.
const float* CIdvEffect::GetStoredModelview()
{
    return sModelview;
}

const float* CIdvEffect::GetStoredModelviewProjection()
{
    return sModelviewProjection;
}

int CIdvEffect::GetContextRefCount()
{
    return sContextRefs;
}
