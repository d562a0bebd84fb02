// Effects without an OpenGL context (the runtime's null backend): loading, the shared context's
// references, techniques and passes, constants and the default model effect's binding.

#include "platform/cg/CgRuntime.h"
#include "source/graphics/CIdvEffect.h"
#include "source/graphics/WModelEffect.h"
#include "tests/graphics/EffectTestFiles.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace
{
// Two techniques of two fixed-function passes each, and a few parameters.
const char* const kTwoTechniques = R"(
parameter vec4 gColour;
parameter vec4 gList[3];
parameter mat4 gMatrix;
technique First { pass { } pass { } }
technique Second { pass { } pass { } }
)";

class CIdvEffectTest : public testing::Test
{
protected:
    // Runs after the test body's locals are destroyed, so an effect that lived in the body has
    // already given back what it held.
    void TearDown() override { ExpectNoEffectLeft(); }
};

// A shader effect whose only technique is "First".
class FirstOnlyEffect final : public WShaderEffect
{
public:
    // Members rather than locals because the effect keeps a pointer to its current technique:
    // GetCurrentTechnique returns the address of one of these.
    CIdvTechnique mFirst;
    CIdvTechnique mSecond;

protected:
    // Reached through Load. It fetches both techniques by name and makes "First" current, so a
    // loaded effect has a technique before a test chooses one.
    void BindConstants() override
    {
        mFirst = GetEffect().GetTechnique("First");
        mSecond = GetEffect().GetTechnique("Second");
        SetCurrentTechnique(&mFirst);
    }
};
} // namespace

TEST_F(CIdvEffectTest, AMissingFileIsReportedAndTakesNoContextReference)
{
    ASSERT_TRUE(WriteWholeFile("fx/a.fx", kTwoTechniques));
    CIdvEffect loaded;
    // Load returns the error text; an empty string means success.
    ASSERT_EQ(loaded.Load("fx/a.fx", {}), "");
    EXPECT_EQ(CIdvEffect::GetContextRefCount(), 1);
    {
        CIdvEffect missing;
        EXPECT_EQ(missing.Load("fx/none.fx", {}), "Shader file [fx/none.fx] does not exist");
        // The missing file is found out before a context reference is taken, so there is nothing
        // for Release or the destructor to give back.
        EXPECT_FALSE(missing.HoldsContext());
        EXPECT_EQ(CIdvEffect::GetContextRefCount(), 1);
        // Releasing what was never loaded must not lower the count, or `loaded` would lose the
        // context it still uses.
        missing.Release();
        EXPECT_EQ(CIdvEffect::GetContextRefCount(), 1);
    }
    EXPECT_EQ(CIdvEffect::GetContextRefCount(), 1) << "the other effect's context survives";
    EXPECT_EQ(cg::cgGetLiveContextCount(), 1);
    loaded.Release();
    // The last reference destroys the shared context itself. `loaded` is still in scope, so its
    // destructor has to cope with being released already.
    EXPECT_EQ(cg::cgGetLiveContextCount(), 0);
}

TEST_F(CIdvEffectTest, ReleaseThenDestructionGivesBackOneReference)
{
    ASSERT_TRUE(WriteWholeFile("a.fx", kTwoTechniques));
    // Keeps a reference of its own, so one given back too often below shows as 0 instead of 1.
    CIdvEffect other;
    ASSERT_EQ(other.Load("a.fx", {}), "");
    {
        FirstOnlyEffect effect;
        ASSERT_TRUE(effect.Load("a.fx", {}));
        EXPECT_EQ(CIdvEffect::GetContextRefCount(), 2);
        // Gives back the reference and unloads the effect at once, without waiting for the
        // destructor.
        effect.Release();
        EXPECT_FALSE(effect.IsLoaded());
        EXPECT_FALSE(effect.IsEnabled());
        EXPECT_EQ(CIdvEffect::GetContextRefCount(), 1);
    }
    // The destructor has run after Release and must not count down again; a second step would take
    // the context from `other`.
    EXPECT_EQ(CIdvEffect::GetContextRefCount(), 1);
    EXPECT_EQ(cg::cgGetLiveEffectCount(), 1);
}

TEST_F(CIdvEffectTest, MacrosBecomeDefinesInOrderThenIdvOpenGl)
{
    // IDV_OPENGL given as 0 is replaced by the "-DIDV_OPENGL" that comes last.
    ASSERT_TRUE(WriteWholeFile("m.fx", "#if USE_FOG == 1 && IDV_OPENGL == 1\ntechnique Ok { pass { } }\n#endif\n"));
    CIdvEffect effect;
    // The list is flat, name then value: USE_FOG=1, IDV_OPENGL=0. A define without a value counts
    // as 1, so the one added last makes the #if true and "Ok" exists.
    ASSERT_EQ(effect.Load("m.fx", {"USE_FOG", "1", "IDV_OPENGL", "0"}), "");
    EXPECT_TRUE(effect.GetTechnique("Ok").IsValid());
    // With USE_FOG 0 the #if drops the technique. The load still succeeds, as a file without
    // techniques is no error, and the lookup no longer finds the earlier load's "Ok".
    ASSERT_EQ(effect.Load("m.fx", {"USE_FOG", "0"}), "");
    EXPECT_FALSE(effect.GetTechnique("Ok").IsValid());
    EXPECT_EQ(CIdvEffect::GetContextRefCount(), 1) << "a second load keeps the one reference";
}

TEST_F(CIdvEffectTest, CompilesFromTheEffectsFolderAndRestoresTheCurrentOne)
{
    const fs::path start = fs::current_path();
    // The text stops inside a vertex block, so the failure comes from compiling, after the file
    // has been found.
    ASSERT_TRUE(WriteWholeFile("fx/deep/bad.fx", "technique Broken { pass { vertex { "));
    CIdvEffect bad;
    const std::string error = bad.Load("fx/deep/bad.fx", {});
    EXPECT_NE(error.find("program block not closed"), std::string::npos) << error;
    EXPECT_FALSE(bad.IsLoaded());
    // The folder is restored on the error path too; otherwise later relative paths would start
    // from fx/deep.
    EXPECT_EQ(fs::current_path(), start);

    // The runtime opens the bare file name: only from the effect's own folder does it load.
    ASSERT_TRUE(WriteWholeFile("fx/deep/good.fx", kTwoTechniques));
    CIdvEffect good;
    EXPECT_EQ(good.Load("fx/deep/good.fx", {}), "");
    EXPECT_TRUE(good.IsLoaded());
    EXPECT_EQ(fs::current_path(), start);
}

TEST_F(CIdvEffectTest, BeginPassTwoOfTwoFailsWithBothErrorLines)
{
    ASSERT_TRUE(WriteWholeFile("a.fx", kTwoTechniques));
    CIdvEffect effect;
    ASSERT_EQ(effect.Load("a.fx", {}), "");
    CIdvTechnique technique = effect.GetTechnique("First");
    // Passes count from 0, so 1 is the last of the two and 2 is one past the end.
    EXPECT_TRUE(technique.Begin(1));
    EXPECT_EQ(cg::cgGetPassIndex(cg::cgGetCurrentPass()), 1);
    EXPECT_FALSE(technique.Begin(2));
    // One search for both lines pins their order: the pass first, then the technique by name.
    EXPECT_NE(ReadLog().find("\nERROR: CIdvTechnique::Begin, pass 2 failure\n\nERROR: CIdvTechnique::Begin() failed "
                             "for [First]\n"),
              std::string::npos)
        << ReadLog();

    // An invalid technique remembers the name asked for, which is how the log can still say
    // [Third].
    CIdvTechnique missing = effect.GetTechnique("Third");
    EXPECT_FALSE(missing.IsValid());
    EXPECT_FALSE(missing.Begin(0));
    // With no pass begun, End returns false and logs its own line.
    EXPECT_FALSE(missing.End());
    const std::string log = ReadLog();
    EXPECT_NE(log.find("Begin() failed for [Third]"), std::string::npos);
    EXPECT_EQ(log.find("pass 0 failure"), std::string::npos) << "a missing technique logs only the second line";
    EXPECT_NE(log.find("\nERROR: CIdvTechnique::End() failed\n"), std::string::npos);
}

TEST_F(CIdvEffectTest, SetTechniqueWhileAPassRunsBeginsTheNewOneAtThatPass)
{
    ASSERT_TRUE(WriteWholeFile("a.fx", kTwoTechniques));
    FirstOnlyEffect effect;
    ASSERT_TRUE(effect.Load("a.fx", {}));
    // Loading has already made mFirst current, so this call changes nothing.
    effect.SetTechnique(&effect.mFirst);
    EXPECT_EQ(cg::cgGetCurrentPass(), nullptr) << "the technique already current: nothing begun";

    ASSERT_TRUE(effect.BeginPass(1));
    // Ends the running pass of mFirst, then begins mSecond at the same index, 1, so a draw in
    // progress carries on with the new technique.
    effect.SetTechnique(&effect.mSecond);
    EXPECT_EQ(effect.GetCurrentTechnique(), &effect.mSecond);
    EXPECT_EQ(effect.mFirst.GetPass(), nullptr) << "the old technique was ended";
    const cg::CGpass pass = cg::cgGetCurrentPass();
    // Asks the runtime rather than the wrapper, to show that the switch reached it.
    EXPECT_STREQ(cg::cgGetTechniqueName(cg::cgGetPassTechnique(pass)), "Second");
    EXPECT_EQ(cg::cgGetPassIndex(pass), 1);
    EXPECT_EQ(effect.GetCurrentPass(), 1);

    EXPECT_TRUE(effect.EndPass());
    // -1 means no pass is running, which makes the next SetTechnique a mere change of choice.
    EXPECT_EQ(effect.GetCurrentPass(), -1);
    effect.SetTechnique(&effect.mFirst);
    EXPECT_EQ(effect.mFirst.GetPass(), nullptr) << "without a pass only the choice changes";
}

TEST_F(CIdvEffectTest, MissingConstantsWarnWithTheirDisplayName)
{
    ASSERT_TRUE(WriteWholeFile("fx/a.fx", kTwoTechniques));
    CIdvEffect effect;
    ASSERT_EQ(effect.Load("fx/a.fx", {}), "");
    // A failed lookup still returns a constant that can be used: its setters return false and
    // warn. The display name drops the folder, so fx/a.fx gives "a.fx::gMissing".
    const CIdvConstant missing = effect.GetConstant("gMissing");
    EXPECT_FALSE(missing.IsValid());
    EXPECT_EQ(missing.GetDisplayName(), "a.fx::gMissing");
    EXPECT_FALSE(missing.Set4f(1, 2, 3, 4));
    EXPECT_FALSE(missing.SetModelviewMatrix());

    // On an effect that was never loaded the lookup warns in other words, ending in "invalid
    // effect", which tells the two causes apart in the log.
    CIdvEffect unloaded;
    EXPECT_FALSE(unloaded.GetConstant("gColour").IsValid());
    const std::string log = ReadLog();
    EXPECT_NE(log.find("WARNING: Failed to find FX constant [gMissing]\n"), std::string::npos) << log;
    EXPECT_NE(log.find("WARNING: Set4f() failure for [a.fx::gMissing]\n"), std::string::npos);
    EXPECT_NE(log.find("WARNING: SetModelviewMatrix() failure for [a.fx::gMissing]\n"), std::string::npos);
    EXPECT_NE(log.find("WARNING: Failed to find FX constant [gColour], invalid effect\n"), std::string::npos);
}

TEST_F(CIdvEffectTest, SettersReachTheParameterInItsLayout)
{
    ASSERT_TRUE(WriteWholeFile("a.fx", kTwoTechniques));
    CIdvEffect effect;
    ASSERT_EQ(effect.Load("a.fx", {}), "");
    const CIdvConstant colour = effect.GetConstant("gColour");
    const CIdvConstant list = effect.GetConstant("gList");
    const CIdvConstant matrix = effect.GetConstant("gMatrix");
    float out[16] = {};

    EXPECT_TRUE(colour.Set4f(1, 2, 3, 4));
    // Writes x and y only; z and w keep the 3 and 4 set just before.
    EXPECT_TRUE(colour.Set2f(5, 6));
    cg::cgGetParameterValuefc(colour.GetHandle(), 4, out);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{5, 6, 3, 4})) << "the rest is kept";

    const float vectors[8] = {1, 1, 1, 1, 2, 2, 2, 2};
    // Two vectors starting at element 1, so they land in floats 4..11 and element 0 keeps its
    // zeros.
    EXPECT_TRUE(list.Set4fvArray(vectors, 2, 1));
    float all[12] = {};
    cg::cgGetParameterValuefc(list.GetHandle(), 12, all);
    EXPECT_EQ(std::vector<float>(all, all + 12), (std::vector<float>{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}));

    // Row by row in, column by column kept.
    const float rows[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The read below is by column: index 1 is row 1 of column 0, which is 5 in `rows`, and index 4
    // is row 0 of column 1, which is 2.
    EXPECT_TRUE(matrix.SetMatrix(rows));
    cg::cgGetParameterValuefc(matrix.GetHandle(), 16, out);
    EXPECT_EQ(out[1], 5.0f);
    EXPECT_EQ(out[4], 2.0f);

    // Projection scales x by 2, model-view moves by (1, 0, 0): the product maps x to 2x + 2.
    const float projection[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
    // Both matrices are by column as OpenGL keeps them, with the move in element 12. The
    // model-view applies first: 2 * (x + 1). Multiplied the other way round the result would be 2x
    // + 1, and out[12] would be 1.
    CIdvEffect::StoreModelviewProjection(projection, modelview);
    EXPECT_TRUE(matrix.SetModelviewMatrix());
    cg::cgGetParameterValuefc(matrix.GetHandle(), 16, out);
    EXPECT_EQ(out[0], 2.0f);
    EXPECT_EQ(out[12], 2.0f) << "translation in column 3";
    // The model-view is also kept by itself, not only as part of the product.
    EXPECT_EQ(CIdvEffect::GetStoredModelview()[12], 1.0f);
}

TEST_F(CIdvEffectTest, TheModelEffectNeedsItsThreeTechniquesBeforeBinding)
{
    ASSERT_TRUE(WriteWholeFile("terrain/nospecular.fx", ModelEffectText(false)));
    // Load can fail in two ways: the file does not load, which leaves an error text, or the
    // binding refuses what it finds, which leaves the text empty.
    EXPECT_FALSE(gModelEffect.Load("terrain/nospecular.fx", {"USE_FOG", "1"}));
    EXPECT_EQ(gModelEffect.GetLoadError(), "") << "the file loaded; the binding refused it";
    // The binding stops before it fetches constants, so they keep their default state and name.
    EXPECT_FALSE(gModelEffect.GetConstant(WModelEffect::Constant::LightDir).IsValid());
    EXPECT_EQ(gModelEffect.GetConstant(WModelEffect::Constant::LightDir).GetDisplayName(), "Uninitialized");

    ASSERT_TRUE(WriteWholeFile("terrain/default.fx", ModelEffectText(true)));
    // The same object loads again after the refusal. The leading "./" does not show in the display
    // names checked below.
    ASSERT_TRUE(gModelEffect.Load("./terrain/default.fx", {"USE_FOG", "1"}));
    for (size_t i = 0; i < WModelEffect::kConstantNames.size(); ++i)
    {
        // The index serves as both enum value and place in kConstantNames, so the two must keep
        // the same order; the display name shows a mismatch.
        const CIdvConstant& constant = gModelEffect.GetConstant(static_cast<WModelEffect::Constant>(i));
        EXPECT_TRUE(constant.IsValid()) << WModelEffect::kConstantNames[i];
        EXPECT_EQ(constant.GetDisplayName(), std::string("default.fx::") + WModelEffect::kConstantNames[i]);
    }
    EXPECT_EQ(gModelEffect.GetCurrentTechnique(), gModelEffect.GetTechnique(WModelEffect::Technique::Prelit));
}

TEST_F(CIdvEffectTest, HandlesOfAReleasedEffectAreRefusedNotRead)
{
    ASSERT_TRUE(WriteWholeFile("a.fx", kTwoTechniques));
    // Held by pointer so the effect can be destroyed while the technique and constant taken from
    // it live on.
    auto effect = std::make_unique<CIdvEffect>();
    ASSERT_EQ(effect->Load("a.fx", {}), "");
    CIdvTechnique technique = effect->GetTechnique("First");
    const CIdvConstant colour = effect->GetConstant("gColour");
    effect.reset();
    // The technique still has its handle, but the runtime no longer knows it, so nothing is begun.
    EXPECT_FALSE(technique.Begin(0));
    EXPECT_TRUE(colour.Set4f(1, 2, 3, 4)) << "handed to the runtime, which ignores the stale handle";
    float out[4] = {};
    // Zero values copied: the handle no longer leads to a parameter, so the true from Set4f above
    // does not mean that a value was stored.
    EXPECT_EQ(cg::cgGetParameterValuefc(colour.GetHandle(), 4, out), 0);
}
