/*
 * Keeps effects, their techniques, passes and parameters alive behind opaque handles, and mirrors
 * parameter values into the bound GLSL program. Creating an effect parses the text, builds the
 * object tree, registers a handle for each object and compiles the passes when OpenGL is
 * available. Setters store into the parameter first and upload at once only if a pass of the same
 * effect is bound; otherwise the value waits until cgSetPassState, which sends all parameters. The
 * registries, the current pass and the program switch are globals without locking, so calls must
 * not overlap between threads.
 */
#include "platform/cg/CgRuntime.h"

#include "platform/cg/CgEffectFile.h"
#include "platform/cg/CgProgramsGlsl.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace cg
{
// Handles given out are ids, never reused, so that a handle kept past its object's end is
// recognised and refused instead of read.
struct Context
{
    uintptr_t id = 0;
    std::string listing;
    // Owning pointers, though raw: an effect listed here is deleted through Destroy, either by
    // cgDestroyEffect or together with the context.
    std::vector<Effect*> effects;
};

struct Parameter
{
    uintptr_t id = 0;
    Effect* effect = nullptr;
    Parameter* parent = nullptr;  // for an array element
    int element = 0;              // index within the parent
    int slot = 0;                 // index among the effect's parameters
    CgEffectSource::Parameter declaration;
    int components = 0;           // floats per element
    // Filled only on a root parameter. An array element leaves it empty and works on a slice of
    // its parent's values.
    std::vector<float> values;    // every element's floats
    uint32_t texture = 0;
    int unit = -1;                // sampler unit
    std::vector<std::unique_ptr<Parameter>> elements;
};

// The technique pointer leads back to the effect, which is how the global pass pointers are
// matched to an effect being changed or destroyed.
struct Pass
{
    uintptr_t id = 0;
    Technique* technique = nullptr;
    int index = 0;
    CgPassProgram program;
};

struct Technique
{
    uintptr_t id = 0;
    Effect* effect = nullptr;
    std::string name;
    std::vector<std::unique_ptr<Pass>> passes;
};

struct Effect
{
    uintptr_t id = 0;
    Context* context = nullptr;
    bool glsl = false;
    // Held by unique_ptr so that the addresses kept in registries and parent pointers survive
    // growth of the vector.
    std::vector<std::unique_ptr<Parameter>> parameters;
    std::vector<std::unique_ptr<Technique>> techniques;
};

namespace
{
// Shared by all the registries, so no two objects of any kind get the same id. The first one given
// out is 0x1010.
uintptr_t sNextId = 0x1000;

template <typename T>
class Registry
{
public:
    // The returned pointer is the id in disguise, not an address. It must never be dereferenced,
    // only passed back to Find.
    T* Handle(T* object)
    {
        object->id = (sNextId += 0x10);
        mLive[object->id] = object;
        return reinterpret_cast<T*>(object->id);
    }
    // Compares the handle as a number without reading through it, so null and handles of destroyed
    // objects simply give null.
    T* Find(const T* handle) const
    {
        const auto found = mLive.find(reinterpret_cast<uintptr_t>(handle));
        return found == mLive.end() ? nullptr : found->second;
    }
    T* HandleOf(const T* object) const { return object ? reinterpret_cast<T*>(object->id) : nullptr; }
    void Forget(const T* object) { mLive.erase(object->id); }
    int Count() const { return static_cast<int>(mLive.size()); }

private:
    std::unordered_map<uintptr_t, T*> mLive;
};

Registry<Context> sContexts;
Registry<Effect> sEffects;
Registry<Technique> sTechniques;
Registry<Pass> sPasses;
Registry<Parameter> sParameters;

Pass* sCurrentPass = nullptr; // set and not reset
Pass* sLastPass = nullptr;    // set last, for the program switch
bool sProgramsOn = false;

// One step is enough, because elements are created without elements of their own.
Parameter* Root(Parameter* parameter)
{
    return parameter->parent ? parameter->parent : parameter;
}

// The pass whose program is bound now and reads this parameter's effect.
bool IsBoundFor(const Effect* effect)
{
    return sCurrentPass && sProgramsOn && sCurrentPass->technique->effect == effect && effect->glsl &&
           sCurrentPass->program.program != 0;
}

// Works on roots only, since slot, unit and the full value array live there. Changing one element
// therefore resends the whole array.
void Upload(const Pass& pass, const Parameter& root)
{
    CgGlslUpload(pass.program, root.slot, root.declaration, root.values, root.unit, root.texture);
}

// When the effect's pass is not bound, nothing is lost: the value is stored already and goes out
// with the next cgSetPassState.
void Changed(Parameter& parameter)
{
    Parameter& root = *Root(&parameter);
    if (IsBoundFor(root.effect))
        Upload(*sCurrentPass, root);
}

// Writes `count` floats at `offset` of the parameter's element; false for a sampler or when they
// do not fit its type.
bool Write(CGparameter handle, const float* values, int count, int offset = 0)
{
    Parameter* parameter = sParameters.Find(handle);
    // Fewer floats than the type holds are accepted and leave the rest as they were; more are
    // refused, so a write cannot spill into the next array element.
    if (!parameter || !values || parameter->components == 0 || offset + count > parameter->components)
        return false;
    // A plain parameter's own values, an element's slice of its array's, or (the array itself)
    // its first element.
    Parameter& root = *Root(parameter);
    // Element 2 of a vec4 array starts at 2 * 4 = 8 and covers floats 8 to 11. A root has element
    // 0 and so starts at 0.
    const size_t base = static_cast<size_t>(parameter->element) * static_cast<size_t>(root.components);
    std::copy(values, values + count, root.values.begin() + static_cast<std::ptrdiff_t>(base + offset));
    Changed(root);
    return true;
}

std::unique_ptr<Parameter> MakeParameter(Effect& effect, const CgEffectSource::Parameter& declaration, int& nextUnit)
{
    auto parameter = std::make_unique<Parameter>();
    parameter->effect = &effect;
    parameter->declaration = declaration;
    parameter->components = CgTypeComponents(declaration.type);
    // A plain parameter has arraySize 0 but still needs room for one value. A vec4 gets 4 floats,
    // a vec4[8] gets 32, all zero at first.
    const int elements = std::max(1, declaration.arraySize);
    parameter->values.assign(static_cast<size_t>(parameter->components) * static_cast<size_t>(elements), 0.0f);
    if (declaration.type == CgEffectSource::Type::Sampler2D)
        parameter->unit = nextUnit++;
    sParameters.Handle(parameter.get());
    for (int i = 0; i < declaration.arraySize; ++i)
    {
        auto element = std::make_unique<Parameter>();
        element->effect = &effect;
        element->parent = parameter.get();
        element->element = i;
        element->declaration = declaration;
        element->declaration.arraySize = 0;
        element->components = parameter->components;
        sParameters.Handle(element.get());
        parameter->elements.push_back(std::move(element));
    }
    return parameter;
}

// Deletes the effect and retires its handles, but leaves the context's list alone: cgDestroyEffect
// removes the entry beforehand, while cgDestroyContext is iterating over that list and relies on
// it not changing.
void Destroy(Effect* effect)
{
    // The global pass pointers are checked first because the test reads through the pass and its
    // technique, which are freed further down.
    if (sCurrentPass && sCurrentPass->technique->effect == effect)
    {
        if (effect->glsl)
            CgGlslUnbind();
        sCurrentPass = nullptr;
    }
    if (sLastPass && sLastPass->technique->effect == effect)
        sLastPass = nullptr;
    for (const std::unique_ptr<Technique>& technique : effect->techniques)
    {
        for (const std::unique_ptr<Pass>& pass : technique->passes)
        {
            CgGlslDestroy(pass->program);
            sPasses.Forget(pass.get());
        }
        sTechniques.Forget(technique.get());
    }
    for (const std::unique_ptr<Parameter>& parameter : effect->parameters)
    {
        for (const std::unique_ptr<Parameter>& element : parameter->elements)
            sParameters.Forget(element.get());
        sParameters.Forget(parameter.get());
    }
    sEffects.Forget(effect);
    delete effect;
}

// The array ends at a null pointer; a null array counts as no arguments.
std::vector<std::string> ArgumentList(const char* const* arguments)
{
    std::vector<std::string> list;
    for (; arguments && *arguments; ++arguments)
        list.emplace_back(*arguments);
    return list;
}
} // namespace

CGcontext cgCreateContext()
{
    return sContexts.Handle(new Context);
}

void cgDestroyContext(CGcontext handle)
{
    Context* context = sContexts.Find(handle);
    if (!context)
        return;
    for (Effect* effect : context->effects)
        Destroy(effect);
    sContexts.Forget(context);
    delete context;
}

// Null when there is nothing to report. The text belongs to the context, so copy it before
// creating another effect there or destroying the context.
const char* cgGetLastListing(CGcontext handle)
{
    const Context* context = sContexts.Find(handle);
    return context && !context->listing.empty() ? context->listing.c_str() : nullptr;
}

CGeffect cgCreateEffectFromText(CGcontext handle, const char* text, const char* const* arguments)
{
    Context* context = sContexts.Find(handle);
    if (!context || !text)
        return nullptr;
    context->listing.clear();
    CgEffectSource source;
    if (!CgParseEffect(text, ArgumentList(arguments), source, context->listing))
        return nullptr;

    auto effect = std::make_unique<Effect>();
    effect->context = context;
    // Decided once, at creation. Without GLSL the effect is still built and its parameters can be
    // set and read, but its passes keep program 0 and nothing is uploaded.
    effect->glsl = CgGlslAvailable();
    int nextUnit = 0;
    for (const CgEffectSource::Parameter& declaration : source.parameters)
    {
        effect->parameters.push_back(MakeParameter(*effect, declaration, nextUnit));
        // The slot has to equal the position in this vector, because the declaration list below
        // follows the same order and the uniform locations are indexed by it.
        effect->parameters.back()->slot = static_cast<int>(effect->parameters.size()) - 1;
    }
    std::vector<const CgEffectSource::Parameter*> declarations;
    for (const std::unique_ptr<Parameter>& parameter : effect->parameters)
        declarations.push_back(&parameter->declaration);

    bool compiled = true;
    for (const CgEffectSource::Technique& techniqueSource : source.techniques)
    {
        auto technique = std::make_unique<Technique>();
        technique->effect = effect.get();
        technique->name = techniqueSource.name;
        sTechniques.Handle(technique.get());
        for (const CgEffectSource::Pass& passSource : techniqueSource.passes)
        {
            auto pass = std::make_unique<Pass>();
            pass->technique = technique.get();
            pass->index = static_cast<int>(technique->passes.size());
            sPasses.Handle(pass.get());
            if (effect->glsl)
            {
                const std::string where = "technique " + technique->name + " pass " + std::to_string(pass->index);
                // The call comes before "&& compiled" so that later passes are compiled after a
                // failure too, and the listing covers them all.
                compiled = CgGlslCompile(passSource, declarations, source.library, where, pass->program, context->listing) &&
                           compiled;
            }
            technique->passes.push_back(std::move(pass));
        }
        effect->techniques.push_back(std::move(technique));
    }
    // Ownership moves to Destroy's delete here. Letting the unique_ptr free a failed effect would
    // leave its handles in the registries pointing at freed memory.
    Effect* made = effect.release();
    sEffects.Handle(made);
    if (!compiled)
    {
        Destroy(made);
        return nullptr;
    }
    // Only a fully compiled effect joins the list, which is why the failure path has no entry to
    // remove.
    context->effects.push_back(made);
    return sEffects.HandleOf(made);
}

CGeffect cgCreateEffectFromFile(CGcontext handle, const char* fileName, const char* const* arguments)
{
    Context* context = sContexts.Find(handle);
    if (!context || !fileName)
        return nullptr;
    std::ifstream file(fileName, std::ios::binary);
    if (!file)
    {
        context->listing = std::string("cannot open effect file ") + fileName + "\n";
        return nullptr;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The text is handed on as a C string, so an embedded null would silently cut the effect short
    // at that point.
    if (text.find('\0') != std::string::npos)
    {
        context->listing = std::string("effect file ") + fileName + " is not text\n";
        return nullptr;
    }
    return cgCreateEffectFromText(handle, text.c_str(), arguments);
}

void cgDestroyEffect(CGeffect handle)
{
    Effect* effect = sEffects.Find(handle);
    if (!effect)
        return;
    std::vector<Effect*>& list = effect->context->effects;
    // The entry must go before the effect does, or destroying the context later would destroy it a
    // second time.
    list.erase(std::remove(list.begin(), list.end(), effect), list.end());
    Destroy(effect);
}

CGtechnique cgGetNamedTechnique(CGeffect handle, const char* name)
{
    const Effect* effect = sEffects.Find(handle);
    if (!effect || !name)
        return nullptr;
    for (const std::unique_ptr<Technique>& technique : effect->techniques)
        if (technique->name == name)
            return sTechniques.HandleOf(technique.get());
    return nullptr;
}

bool cgValidateTechnique(CGtechnique handle)
{
    const Technique* technique = sTechniques.Find(handle);
    return technique && !technique->passes.empty();
}

CGpass cgGetFirstPass(CGtechnique handle)
{
    const Technique* technique = sTechniques.Find(handle);
    if (!technique || technique->passes.empty())
        return nullptr;
    return sPasses.HandleOf(technique->passes.front().get());
}

CGpass cgGetNextPass(CGpass handle)
{
    const Pass* pass = sPasses.Find(handle);
    if (!pass)
        return nullptr;
    const auto& passes = pass->technique->passes;
    // With two passes, index 1 gives next = 2, which is past the end, so the walk finishes with
    // null.
    const size_t next = static_cast<size_t>(pass->index) + 1;
    return next < passes.size() ? sPasses.HandleOf(passes[next].get()) : nullptr;
}

// Makes the pass current and turns programs back on, even after cgGLDisablePrograms. A
// fixed-function pass binds program 0, which also switches off the program of the pass before it.
void cgSetPassState(CGpass handle)
{
    Pass* pass = sPasses.Find(handle);
    if (!pass)
        return;
    sCurrentPass = pass;
    sLastPass = pass;
    sProgramsOn = true;
    if (!pass->technique->effect->glsl)
        return;
    CgGlslBind(pass->program);
    // All parameters are sent, not just changed ones: each program object keeps its own uniform
    // values, and writes made while it was unbound were only stored.
    if (pass->program.program != 0)
        for (const std::unique_ptr<Parameter>& parameter : pass->technique->effect->parameters)
            Upload(*pass, *parameter);
}

void cgResetPassState(CGpass handle)
{
    Pass* pass = sPasses.Find(handle);
    // Resetting a pass that is no longer current must not unbind the one that replaced it.
    if (!pass || pass != sCurrentPass)
        return;
    if (pass->technique->effect->glsl)
        CgGlslUnbind();
    // sLastPass is kept on purpose of the program switch: cgGLDisablePrograms followed by
    // cgGLEnablePrograms sets that pass again.
    sCurrentPass = nullptr;
}

void cgGLEnablePrograms()
{
    if (sProgramsOn || !sLastPass)
        return;
    cgSetPassState(sPasses.HandleOf(sLastPass));
}

// The current pass stays current. With the switch off, IsBoundFor refuses uploads, so setters only
// store until a pass is set again.
void cgGLDisablePrograms()
{
    sProgramsOn = false;
    if (CgGlslAvailable())
        CgGlslUnbind();
}

CGparameter cgGetNamedEffectParameter(CGeffect handle, const char* name)
{
    const Effect* effect = sEffects.Find(handle);
    if (!effect || !name)
        return nullptr;
    // Finds whole parameters only. Array elements are not in this list and are reached from their
    // array through cgGetArrayParameter.
    for (const std::unique_ptr<Parameter>& parameter : effect->parameters)
        if (parameter->declaration.name == name)
            return sParameters.HandleOf(parameter.get());
    return nullptr;
}

CGparameter cgGetArrayParameter(CGparameter handle, int index)
{
    const Parameter* parameter = sParameters.Find(handle);
    // A parameter that is not an array has no elements, so every index is refused, 0 included.
    if (!parameter || index < 0 || index >= static_cast<int>(parameter->elements.size()))
        return nullptr;
    return sParameters.HandleOf(parameter->elements[static_cast<size_t>(index)].get());
}

void cgGLSetParameter1f(CGparameter parameter, float x)
{
    Write(parameter, &x, 1);
}

void cgGLSetParameter2f(CGparameter parameter, float x, float y)
{
    const float values[2] = {x, y};
    Write(parameter, values, 2);
}

void cgGLSetParameter3f(CGparameter parameter, float x, float y, float z)
{
    const float values[3] = {x, y, z};
    Write(parameter, values, 3);
}

void cgGLSetParameter3fv(CGparameter parameter, const float* values)
{
    Write(parameter, values, 3);
}

void cgGLSetParameter4f(CGparameter parameter, float x, float y, float z, float w)
{
    const float values[4] = {x, y, z, w};
    Write(parameter, values, 4);
}

void cgGLSetParameter4fv(CGparameter parameter, const float* values)
{
    Write(parameter, values, 4);
}

// The 16 floats are stored column by column, the order in which the upload passes them on
// untransposed. Given an array, this sets its first element.
void cgGLSetMatrixParameterfc(CGparameter handle, const float* values)
{
    const Parameter* parameter = sParameters.Find(handle);
    if (parameter && parameter->declaration.type == CgEffectSource::Type::Mat4)
        Write(handle, values, 16);
}

void cgGLSetMatrixParameterfr(CGparameter handle, const float* values)
{
    const Parameter* parameter = sParameters.Find(handle);
    if (!parameter || !values || parameter->declaration.type != CgEffectSource::Type::Mat4)
        return;
    float columns[16];
    // Rows become columns: values[1], row 0 column 1, lands in columns[4], and values[4] in
    // columns[1].
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            columns[c * 4 + r] = values[r * 4 + c];
    Write(handle, columns, 16);
}

void cgGLSetupSampler(CGparameter handle, uint32_t texture)
{
    Parameter* parameter = sParameters.Find(handle);
    if (!parameter || parameter->declaration.type != CgEffectSource::Type::Sampler2D)
        return;
    parameter->texture = texture;
    Changed(*parameter);
}

// Returns how many floats were copied, at most count. For a vec4[8] and a count of 100, the array
// gives 32 floats and its element 3 gives 4, starting at float 12. A sampler gives 0.
int cgGetParameterValuefc(CGparameter handle, int count, float* outValues)
{
    const Parameter* parameter = sParameters.Find(handle);
    if (!parameter || !outValues || count <= 0)
        return 0;
    const Parameter& root = *(parameter->parent ? parameter->parent : parameter);
    const size_t base = static_cast<size_t>(parameter->element) * static_cast<size_t>(root.components);
    const size_t available = parameter->parent ? static_cast<size_t>(root.components) : root.values.size();
    const size_t n = std::min(available, static_cast<size_t>(count));
    std::copy_n(root.values.begin() + static_cast<std::ptrdiff_t>(base), n, outValues);
    return static_cast<int>(n);
}

uint32_t cgGLGetTextureParameter(CGparameter handle)
{
    const Parameter* parameter = sParameters.Find(handle);
    return parameter ? parameter->texture : 0;
}

// Null after a reset or before any pass was set; a pass stays reported while programs are merely
// disabled.
CGpass cgGetCurrentPass()
{
    return sPasses.HandleOf(sCurrentPass);
}

CGtechnique cgGetPassTechnique(CGpass handle)
{
    const Pass* pass = sPasses.Find(handle);
    return pass ? sTechniques.HandleOf(pass->technique) : nullptr;
}

const char* cgGetTechniqueName(CGtechnique handle)
{
    const Technique* technique = sTechniques.Find(handle);
    return technique ? technique->name.c_str() : nullptr;
}

int cgGetPassIndex(CGpass handle)
{
    const Pass* pass = sPasses.Find(handle);
    return pass ? pass->index : -1;
}

uint32_t cgGLGetPassProgram(CGpass handle)
{
    const Pass* pass = sPasses.Find(handle);
    return pass ? pass->program.program : 0;
}

int cgGetLiveContextCount()
{
    return sContexts.Count();
}

int cgGetLiveEffectCount()
{
    return sEffects.Count();
}
} // namespace cg
