// Geometry buffers drawn under a window: layouts, index formats, draw ranges, the immediate-mode
// buffer's interleaving, and the state switches of the shader renderers.

#include "source/graphics/CIdvGeometryBuffer.h"

#include "source/graphics/CIdvImmediateModeBuffer.h"
#include "source/graphics/IdvGLState.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace
{
// Draws small vertex and index buffers into a 16 by 16 window and reads two pixels back to tell
// which half was covered. The fixture puts the fixed-function state into a known condition first;
// a drawing test then fills the buffer, binds it, draws and unbinds, in that order. Refused calls
// are checked by their return value, and some also by the text they leave in the log. Layout and
// size checks compare the buffer's getters, or GL's own answers, with sums worked by hand.
constexpr int kSide = 16;

class CIdvGeometryBufferTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and the test body is then not run, so the tests need no
        // window check of their own.
        if (!mWindow.IsReady())
            GTEST_SKIP() << "no OpenGL window";
        // The background must stay far from red, the colour that counts as drawn.
        mWindow.Clear(0x000000FFu);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit is one pixel with y running down, so vertex coordinates can be read as window
        // positions.
        glOrtho(0, kSide, kSide, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // State left on here could drop the triangles or change their red, and the pixel checks
        // would fail for reasons outside the buffer.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        // A buffer holding only positions takes the current colour, so its triangles come out red.
        glColor4f(1, 0, 0, 1);
    }

    // Two triangles: the left half, then the right half of the window (x, y, z each).
    static CIdvGeometryBuffer* HalvesBuffer(CIdvGeometryBuffer& buffer)
    {
        const float h = kSide / 2.0f;
        const float s = kSide;
        const float vertices[] = {0, 0, 0, h, 0, 0, 0, s, 0, h, s, 0,  // left
                                  h, 0, 0, s, 0, 0, h, s, 0, s, s, 0}; // right
        // The stride is three floats of 4 bytes, and the position starts each vertex.
        buffer.SetVertexSize(12);
        buffer.SetPosition(3, 0);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function with
        // a result cannot do.
        EXPECT_TRUE(buffer.UploadVertices(vertices, 8, 0));
        // Indices 0 to 5 make the left half and 6 to 11 the right, so a draw range can pick out
        // one half.
        const uint32_t indices[] = {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6};
        buffer.AddIndices(indices, 12);
        EXPECT_TRUE(buffer.FinishIndices(1));
        return &buffer;
    }

    // Both sample points lie on the middle row, well away from the edge the halves share at x = 8.
    bool LeftDrawn() const { return ColoursNearRgb(mWindow.ReadPixel(3, 8), PackColour(255, 0, 0, 255), 2); }
    bool RightDrawn() const { return ColoursNearRgb(mWindow.ReadPixel(12, 8), PackColour(255, 0, 0, 255), 2); }

    GlTestWindow mWindow{kSide, kSide};
};
} // namespace

TEST_F(CIdvGeometryBufferTest, DrawIndexedCountsAndRanges)
{
    CIdvGeometryBuffer buffer;
    HalvesBuffer(buffer);
    // The buffers stay bound for the whole series of draws below; only the window is cleared
    // between them.
    ASSERT_TRUE(buffer.BindVertexBuffer(true));
    ASSERT_TRUE(buffer.BindIndexBuffer());

    EXPECT_TRUE(buffer.DrawIndexed(6, 0, 0));
    EXPECT_FALSE(LeftDrawn() || RightDrawn()) << "count 0 draws nothing";
    EXPECT_TRUE(buffer.DrawIndexed(6, 6, 6));
    EXPECT_TRUE(RightDrawn());
    EXPECT_FALSE(LeftDrawn()) << "first index 6: the right half only";

    mWindow.Clear(0x000000FFu);
    EXPECT_TRUE(buffer.DrawIndexed(6, 0, -1));
    EXPECT_TRUE(LeftDrawn() && RightDrawn()) << "-1 draws every index";

    mWindow.Clear(0x000000FFu);
    // 6 + 7 = 13 is one more than the 12 finished indices. The log names the last index asked for,
    // 12, while the last valid one is 11.
    EXPECT_FALSE(buffer.DrawIndexed(6, 6, 7)) << "past the finished indices";
    EXPECT_FALSE(buffer.DrawIndexed(6, -1, 3));
    EXPECT_FALSE(LeftDrawn() || RightDrawn());
    EXPECT_NE(ReadLog().find("INTERNAL ERROR: CIdvGeometryBuffer::DrawIndexed, indices 6..12 past the 12 finished"),
              std::string::npos);

    // The draw still succeeds; only the log tells that the primitive was not known.
    EXPECT_TRUE(buffer.DrawIndexed(42, 0, 3)) << "an unknown primitive is drawn as a strip";
    EXPECT_NE(ReadLog().find("INTERNAL ERROR: Invalid primitive switch/case in CIdvGeometryBuffer::DrawIndexed()"),
              std::string::npos);
    EXPECT_TRUE(buffer.DrawArrays(6, 0, 0));
    buffer.UnbindIndexBuffer();
    buffer.UnbindVertexBuffer(true);

    CIdvGeometryBuffer empty;
    EXPECT_FALSE(empty.BindVertexBuffer(true));
    EXPECT_FALSE(empty.BindIndexBuffer());
    EXPECT_FALSE(empty.DrawIndexed(6, 0, -1)) << "no buffers";
}

TEST_F(CIdvGeometryBufferTest, IndexFormatsSetTheUploadedSize)
{
    std::vector<uint32_t> indices(100);
    std::iota(indices.begin(), indices.end(), 0u);
    // The formats store 1, 2 and 4 bytes an index, so 100 indices take 100, 200 and 400 bytes.
    const struct
    {
        int format;
        int64_t bytes;
    } cases[] = {{0, 100}, {1, 200}, {2, 400}};
    for (const auto& c : cases)
    {
        CIdvGeometryBuffer buffer;
        buffer.AddIndices(indices.data(), 100);
        ASSERT_TRUE(buffer.FinishIndices(c.format));
        EXPECT_EQ(buffer.GetIndexBytes(), c.bytes) << "format " << c.format;
        EXPECT_EQ(buffer.GetPendingIndexCount(), 0u);
        ASSERT_TRUE(buffer.BindIndexBuffer());
        GLint size = 0;
        // GL is asked for the size of the bound buffer, so the class's own count is checked
        // against what was really allocated.
        glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        EXPECT_EQ(size, c.bytes);
        buffer.UnbindIndexBuffer();
    }

    CIdvGeometryBuffer wide;
    // 255 is the largest 8-bit value: one index past it makes the whole call fail, although 1
    // would fit.
    const uint32_t tooWide[] = {1, 256};
    wide.AddIndices(tooWide, 2);
    EXPECT_FALSE(wide.FinishIndices(0)) << "256 does not fit 8 bits";
    EXPECT_FALSE(wide.FinishIndices(3));
    // Name 0 means that the refused calls left no GL buffer behind.
    EXPECT_EQ(wide.GetIndexBufferName(), 0u);
    EXPECT_EQ(wide.GetPendingIndexCount(), 2u) << "kept for a fitting format";
    EXPECT_TRUE(wide.FinishIndices(1));
    EXPECT_NE(ReadLog().find("INTERNAL ERROR: Invalid switch/case in CIdvGeometryBuffer::FinishIndices()"),
              std::string::npos);
}

TEST_F(CIdvGeometryBufferTest, UploadsReplaceOrUpdateInsideTheStore)
{
    CIdvGeometryBuffer buffer(true);
    // The store is sized as count times vertex size, here 4 * 12 = 48 bytes, so the size is set
    // before allocating.
    buffer.SetVertexSize(12);
    buffer.SetPosition(3, 0);
    ASSERT_TRUE(buffer.AllocateVertices(4));
    EXPECT_EQ(buffer.GetVertexCount(), 4);
    EXPECT_EQ(buffer.GetVertexStoreBytes(), 48);
    const float vertices[] = {0, 0, 0, 8, 0, 0, 0, 16, 0, 8, 16, 0};
    // The last argument is an offset in bytes: 12 + 4 * 12 = 60, past the 48 of the store.
    EXPECT_FALSE(buffer.UploadVertices(vertices, 4, 12)) << "four vertices from the second would end past the store";
    // 13 + 36 = 49, one byte too many; the next upload, from 12, ends exactly at 48 and is
    // accepted.
    EXPECT_FALSE(buffer.UploadVertices(vertices, 3, 13));
    EXPECT_TRUE(buffer.UploadVertices(vertices, 3, 12));
    // This rewrites all four vertices, so the draw below does not see the shifted copy.
    EXPECT_TRUE(buffer.UploadVertices(vertices, 4, 0));
    ASSERT_TRUE(buffer.BindVertexBuffer(true));
    EXPECT_TRUE(buffer.DrawArrays(4, 0, 4));
    buffer.UnbindVertexBuffer(true);
    EXPECT_TRUE(LeftDrawn());
    EXPECT_FALSE(RightDrawn());
}

TEST_F(CIdvGeometryBufferTest, ImmediateModeInterleavesPositionColourAndLayers)
{
    CIdvImmediateModeBuffer buffer(4);
    const float h = kSide / 2.0f;
    const float corners[4][2] = {{0, 0}, {h, 0}, {0, kSide}, {h, kSide}};
    const float uv[2] = {0.25f, 0.75f};
    buffer.SetCurrentColor(0xFF0000FFu); // bytes red 255, green 0, blue 0, alpha 255
    // Colour and texture coordinates are set once and go into each vertex the loop adds; only the
    // position changes.
    buffer.SetCurrentTexCoords(0, 2, uv);
    for (const auto& corner : corners)
    {
        buffer.SetCurrentPosition(corner[0], corner[1], 0.0f);
        buffer.AddVertex(3);
    }
    EXPECT_EQ(buffer.GetVertexCount(), 4);
    buffer.FinishVertices();
    // Three position floats (12), four colour bytes (4) and two texture floats (8) make 24; the
    // offsets below follow the same order.
    EXPECT_EQ(buffer.GetVertexSize(), 24);
    EXPECT_EQ(buffer.GetPositionOffset(), 0);
    EXPECT_EQ(buffer.GetColorOffset(), 12);
    EXPECT_EQ(buffer.GetTextureOffset(0), 16);
    EXPECT_EQ(buffer.GetTextureComponents(0), 2);
    // -1 marks an attribute the vertices do not have.
    EXPECT_EQ(buffer.GetNormalOffset(), -1);
    EXPECT_EQ(buffer.GetVertexCount(), 4) << "the vertices uploaded";

    // Green as the current colour makes the left half fail the red check if the colour array is
    // not used.
    glColor4f(0, 1, 0, 1);
    ASSERT_TRUE(buffer.BindVertexBuffer(true));
    EXPECT_TRUE(buffer.DrawArrays(4, 0, 4));
    buffer.UnbindVertexBuffer(true);
    EXPECT_TRUE(LeftDrawn()) << "the vertex colours, not the current colour: " << DescribeColour(mWindow.ReadPixel(3, 8));

    // Starts at 1 so that a query that writes nothing cannot pass.
    GLint arrayOn = 1;
    glGetIntegerv(GL_COLOR_ARRAY, &arrayOn);
    EXPECT_EQ(arrayOn, 0) << "the client state was popped";
}

TEST_F(CIdvGeometryBufferTest, AnImmediateBufferWithoutPositionsHasNoVertices)
{
    CIdvImmediateModeBuffer buffer(0);
    const uint32_t colours[2] = {1, 2};
    buffer.AddColors(2, colours);
    // Vertices are counted by their positions, so two colours alone make none.
    EXPECT_EQ(buffer.GetVertexCount(), 0);
    buffer.FinishVertices();
    EXPECT_EQ(buffer.GetVertexCount(), 0);
    EXPECT_NE(ReadLog().find("WARNING: CIdvImmediateModeBuffer::FinishVertices, m_nMaxCoordSize < 1, cannot run "
                             "sanity test\n"),
              std::string::npos);

    // Colours for one vertex of two: the second is padded, never read past the array.
    CIdvImmediateModeBuffer shortColours(2);
    const float positions[6] = {0, 0, 0, 1, 1, 1};
    shortColours.AddPositions(2, 3, positions);
    shortColours.AddColors(1, colours);
    shortColours.FinishVertices();
    EXPECT_EQ(shortColours.GetVertexCount(), 2);
    // Three position floats and four colour bytes: 12 + 4.
    EXPECT_EQ(shortColours.GetVertexSize(), 16);
}

TEST_F(CIdvGeometryBufferTest, StateSwitches)
{
    const struct
    {
        int mode;
        bool culling;
        // The face given for mode 0 is not compared, as culling is off there.
        GLint face;
    } culls[] = {{2, true, GL_BACK}, {1, true, GL_FRONT}, {5, true, GL_FRONT}, {0, false, GL_FRONT}};
    for (const auto& c : culls)
    {
        SetCullMode(c.mode);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE) == GL_TRUE, c.culling) << c.mode;
        GLint face = 0;
        glGetIntegerv(GL_CULL_FACE_MODE, &face);
        if (c.culling)
        {
            EXPECT_EQ(face, c.face) << c.mode;
        }
    }

    SetAlphaTest(1, 128);
    GLint function = 0;
    GLfloat reference = 0;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &function);
    glGetFloatv(GL_ALPHA_TEST_REF, &reference);
    EXPECT_EQ(function, GL_GREATER);
    // The reference byte is scaled to 0..1: 128 / 255 = 0.502.
    EXPECT_NEAR(reference, 0.502f, 0.001f);
    SetAlphaTest(0, 255);
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &function);
    EXPECT_EQ(function, GL_LESS);
    EnableAlphaTest(true);
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EnableAlphaTest(false);

    SetPolygonMode(1);
    // GL may write two values here, for front and back faces, so a single int would be overrun.
    GLint modes[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_LINE);
    SetPolygonMode(0);
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);

    glActiveTexture(GL_TEXTURE1);
    // Switched on first, so that the check below proves the call turned it off.
    glEnable(GL_TEXTURE_2D);
    DisableTextureUnit(1);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
    // The call left unit 0 active, and glIsEnabled answers for the active unit, so unit 1 is
    // selected again.
    glActiveTexture(GL_TEXTURE1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glActiveTexture(GL_TEXTURE0);
}
