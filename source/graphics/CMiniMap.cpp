/*
 * Turns the current map into a small picture and draws live icons and the camera's view over it.
 * Setup stores the requested square; BuildImage then fills the pixels, sets the scale and centres
 * the drawn rectangle in that square, so it has to follow Setup. Scale and rectangle are shared
 * state: ScreenToMap and MoveCameraFromClick use them to go from pixels to the map, WorldToScreen
 * to go back, so a change to one direction needs the same change in the other. Icons hold no
 * position of their own; Draw reads it through the key. Update and UpdateViewOutline prepare what
 * the next Draw shows.
 */
#include "source/graphics/CMiniMap.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WCommander.h"
#include "corvalib/Graphics/WGfxEnvironment.h"
#include "corvalib/Graphics/WGraphic.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Terrain/WTerrainDisplay.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Graphics/WCamera.h"
#include "source/game/CVeskGame.h"
#include "source/graphics/CTerrainDisplay.h"
#include "source/sharedNetwork/CMap.h"

#include <GL/gl.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

CMiniMap* gMiniMap = nullptr;

namespace
{
constexpr int kImageRowBytes = kMiniMapImageSize * 3;
constexpr float kWaterShare = 0.33f;
constexpr int8_t kWaterHeight = -5;
constexpr uint8_t kDefaultWaterTint[3] = {22, 46, 157};

uint8_t Byte(uint32_t word, int shift)
{
    return static_cast<uint8_t>(word >> shift);
}

bool IsOdd(int32_t value)
{
    return (value & 1) != 0;
}
} // namespace

uint32_t MiniMapColour::Word() const
{
    return static_cast<uint32_t>(alpha) | static_cast<uint32_t>(red) << 8 | static_cast<uint32_t>(green) << 16 |
           static_cast<uint32_t>(blue) << 24;
}

// Not the inverse of Word: red and blue sit in swapped places in the two formats. 0xFF800040 reads
// as red 255, green 128, blue 0, alpha 64, and Word packs that same colour as 0x0080FF40.
MiniMapColour MiniMapColour::FromRgbaWord(uint32_t word)
{
    return {Byte(word, 0), Byte(word, 24), Byte(word, 16), Byte(word, 8)};
}

void DestroyMiniMap()
{
    if (gMiniMap)
        gMiniMap->ReleaseImage();
    delete gMiniMap;
    gMiniMap = nullptr;
}

CMiniMap::CMiniMap() = default;

// Defined here, where WPixmap is a complete type; the header only declares it, and unique_ptr
// cannot delete an incomplete type.
CMiniMap::~CMiniMap() = default;

// Stores the square and sets the flag without which Draw does nothing. The drawn rectangle and the
// scale still hold their old values until BuildImage runs again.
void CMiniMap::Setup(float x, float y, uint32_t size, float, WGraphic* owner)
{
    mOwner = owner;
    mFlags |= 1u;
    mSize = size;
    mRequested[0] = x;
    mRequested[1] = y;
    mRequested[2] = static_cast<float>(size);
    mRequested[3] = static_cast<float>(size);
}

int CMiniMap::Margin() const
{
    return mUseMargin && gMap ? gMap->GetMargin() : 0;
}

// Also records whether margins are cut, which Margin, ScreenToMap and MoveCameraFromClick read
// later. With a 160 pixel square, an 80 x 60 map and a margin of 8, the larger side keeps 80 - 16
// = 64 cells, so a cell is 2.5 pixels wide.
void CMiniMap::SetScale(bool useMargin)
{
    mUseMargin = useMargin ? 1 : 0;
    if (!gMap)
        return;
    const int cut = useMargin ? 2 * gMap->GetMargin() : 2;
    const int side = std::max<int>(gMap->GetSizeX(), gMap->GetSizeY());
    // Leaving here keeps the previous scale and avoids dividing by zero or getting a negative
    // scale.
    if (side - cut <= 0)
    {
        LogMessage("Mini-map: a map of %d cells has no room left inside its margins\n", side);
        return;
    }
    mPixelsPerCell = static_cast<float>(mSize) / static_cast<float>(side - cut);
    mCellsPerPixel = 1.0f / mPixelsPerCell;
}

// Samples one pixel per cell, uploads the result, then works out scale and rectangle. The last
// part runs even when the upload fails, so icons and clicks still work without a picture.
void CMiniMap::BuildImage(bool useMargin)
{
    ReleaseImage();
    float lightDirection[3] = {0.0f, -1.0f, 0.0f};
    float lightColour[3] = {1.0f, 1.0f, 1.0f};
    uint8_t waterTint[3] = {kDefaultWaterTint[0], kDefaultWaterTint[1], kDefaultWaterTint[2]};
    // The light's colour replaces the default tint for water as well as the white used for
    // lighting. Its bytes are read from bit 8 up, because the low byte is not part of red, green
    // and blue.
    if (const WLight* light = mLightSource ? mLightSource->GetLight(0) : nullptr)
    {
        std::copy(light->position, light->position + 3, lightDirection);
        for (int c = 0; c < 3; ++c)
        {
            waterTint[c] = Byte(light->colour, 8 * (c + 1));
            lightColour[c] = static_cast<float>(waterTint[c]) / 255.0f;
        }
    }

    mPixels.assign(static_cast<size_t>(kImageRowBytes * kMiniMapImageSize), 0);
    const int margin = useMargin && gMap ? gMap->GetMargin() : 0;
    // Without a map both sizes are 0, the loops below do not run, and gMap needs no check inside
    // them.
    const int width = gMap ? std::min<int>(gMap->GetSizeX(), kMiniMapImageSize + 1) : 0;
    const int height = gMap ? std::min<int>(gMap->GetSizeY(), kMiniMapImageSize + 1) : 0;
    const int layers = gTerrainDisp ? gTerrainDisp->GetTextureCount() : 0;
    for (int y = margin; y < height - margin; ++y)
        for (int x = margin; x < width - margin; ++x)
        {
            // Only cells that fit the image are written: a 129th column would run into the next row.
            const int px = x - margin;
            const int py = y - margin;
            if (px >= kMiniMapImageSize || py >= kMiniMapImageSize)
                continue;
            float sum[3] = {};
            float total = 0.0f;
            // Goes from the highest layer down and gathers a weighted average. A layer of weight
            // 0.5 and red 200 over a full one of red 100 gives (100 + 100) / 1.5, about 133.
            for (int layer = layers - 1; layer >= 0; --layer)
            {
                const float w = static_cast<float>(gTerrainDisp->GetTextureWeight(x, y, layer)) / 255.0f;
                const TerrainInfo* info = gTerrainDisplay ? gTerrainDisplay->GetTerrainInfo(layer) : nullptr;
                if (w > 0.0001f && info)
                {
                    for (int c = 0; c < 3; ++c)
                        sum[c] += w * static_cast<float>(info->mMiniMapColour[c + 1]);
                    total += w;
                }
                // A layer of practically full weight hides those below it, so they must not tint
                // the average.
                if (w >= 0.999f)
                    break;
            }
            const MapCell* cell = gMap->GetCell(x, y);
            // Water joins the average as one more layer: over a single full texture it makes up
            // 0.33 / 1.33, about a quarter of the colour. A height of exactly -5 still counts as
            // dry.
            if (cell && cell->mHeight < kWaterHeight)
            {
                for (int c = 0; c < 3; ++c)
                    sum[c] += kWaterShare * static_cast<float>(waterTint[c]);
                total += kWaterShare;
            }
            // Starts as straight up, the normal of flat ground.
            float normal[3] = {0.0f, 0.0f, 1.0f};
            gMap->GetCellNormal(x, y, normal);
            // The 0.5 lifts the shade so that slopes facing away are not all black. It can still
            // be negative or above 1, which the clamp below takes care of.
            const float shade =
                normal[0] * lightDirection[0] + normal[1] * lightDirection[1] + normal[2] * lightDirection[2] + 0.5f;
            uint8_t* pixel = &mPixels[static_cast<size_t>(py * kImageRowBytes + px * 3)];
            for (int c = 0; c < 3; ++c)
            {
                // A cell with no usable texture and no water has a total of 0 and stays black
                // instead of dividing by zero.
                const float colour = total > 0.0f ? sum[c] / total / 255.0f : 0.0f;
                const float lit = colour * shade * 0.7f + colour * lightColour[c];
                // The clamp comes before the cast because a float outside 0 to 255 has no defined
                // uint8_t value. With shade 0.5 and white light, colour 0.5 becomes 0.175 + 0.5 =
                // 0.675 and is stored as 172.
                pixel[c] = static_cast<uint8_t>(std::clamp(lit, 0.0f, 1.0f) * 255.0f);
            }
        }

    mImage = std::make_unique<WPixmap>();
    if (!mImage->SetData(mPixels.data(), mPixels.size(), kMiniMapImageSize, kMiniMapImageSize, WPixmap::kPixelRGB,
                         true, 1))
        mImage.reset();
    else
    {
        mImage->SetWrap(WPixmap::kWrapClamp, WPixmap::kWrapClamp);
        // Each cell a solid square under its icons.
        mImage->SetFilter(WPixmap::kFilterNearest);
    }

    std::copy(mRequested, mRequested + 4, mDrawn);
    mOffset[0] = 0.0f;
    mOffset[1] = 0.0f;
    SetScale(useMargin);
    // Must match the cut in SetScale, which takes off 2 cells in all when margins are not used, so
    // 1 on each side here.
    const int cut = useMargin && gMap ? gMap->GetMargin() : 1;
    const int mapWidth = gMap ? gMap->GetSizeX() : 0;
    const int mapHeight = gMap ? gMap->GetSizeY() : 0;
    mDrawn[2] = mPixelsPerCell * static_cast<float>(mapWidth - 2 * cut);
    mDrawn[3] = mPixelsPerCell * static_cast<float>(mapHeight - 2 * cut);
    // Centres the shorter side. In the 160 pixel example the 60 cell side keeps 44 cells, 110
    // pixels high, so the rectangle starts 25 pixels below the requested top.
    mDrawn[0] = (static_cast<float>(mSize) - mDrawn[2]) * 0.5f + mRequested[0];
    mDrawn[1] = (static_cast<float>(mSize) - mDrawn[3]) * 0.5f + mRequested[1];
}

void CMiniMap::ReleaseImage()
{
    mImage.reset();
}

// The highest set bit decides: mask 3 gives layer 1, mask 6 gives layer 2. The unsigned cast lets
// a negative mask count as bit 31, which is then held to the last layer.
int CMiniMap::LayerOfMask(int32_t layerMask) const
{
    const auto mask = static_cast<uint32_t>(layerMask);
    if (mask == 0)
        return -1;
    const int highest = std::bit_width(mask) - 1;
    return std::min(highest, kMiniMapLayers - 1);
}

// Does not look for an existing icon: adding a key twice makes two icons, and FindIcon, BlinkIcon
// and RemoveIcon reach only the first.
void CMiniMap::AddIcon(int32_t layerMask, const float* key, MiniMapColour colour)
{
    const int layer = LayerOfMask(layerMask);
    if (layer < 0 || !key)
    {
        LogMessage("Mini-map: an icon with layer mask %d and no key is refused\n", layerMask);
        return;
    }
    MiniMapIcon icon;
    icon.mKey = key;
    icon.mColour = colour;
    mLayers[static_cast<size_t>(layer)].push_back(icon);
}

void CMiniMap::RemoveIcon(const float* key)
{
    for (std::vector<MiniMapIcon>& layer : mLayers)
        for (MiniMapIcon& icon : layer)
            if (icon.mKey == key)
            {
                // Filling the gap with the last icon avoids shifting the rest but changes the
                // order within the layer. The return must follow at once, since pop_back makes the
                // loop's end iterator stale.
                icon = layer.back();
                layer.pop_back();
                return;
            }
}

void CMiniMap::ClearIcons()
{
    for (std::vector<MiniMapIcon>& layer : mLayers)
        layer.clear();
}

// Compares the key's address, not the coordinates behind it. The returned pointer holds only until
// an icon is added to or removed from that layer.
MiniMapIcon* CMiniMap::FindIcon(const float* key)
{
    for (std::vector<MiniMapIcon>& layer : mLayers)
        for (MiniMapIcon& icon : layer)
            if (icon.mKey == key)
                return &icon;
    return nullptr;
}

bool CMiniMap::BlinkIcon(const float* key, MiniMapColour colour, float seconds, float firstDelay)
{
    MiniMapIcon* icon = FindIcon(key);
    if (!icon)
        return false;
    // The colour shown now becomes the one to swap back to, so a caller that restarts a blink
    // midway has to reset mColour first, as Ping does.
    icon->mColourA = icon->mColour;
    icon->mColourB = colour;
    icon->mBlinking = 1;
    icon->mTimer = firstDelay;
    // StepBlinks spends two counts on each colour change, one to wait and one to swap. An odd
    // count swaps on the next step without waiting for firstDelay.
    icon->mToggles = static_cast<int32_t>(seconds * 2.0f);
    return true;
}

void CMiniMap::Ping(int32_t cellX, int32_t cellY, int32_t layerMask, int32_t seconds)
{
    // The point is the cell's corner in world units: cell (3, 5) gives (3000, 5000). The address
    // of mPing serves as the key, so an existing icon moves with this write alone and keeps its
    // layer, whatever layerMask says.
    mPing = {static_cast<float>(cellX) * 1000.0f, static_cast<float>(cellY) * 1000.0f, 0.0f};
    MiniMapIcon* icon = FindIcon(mPing.data());
    if (icon)
        icon->mColour = kPingColour; // a blink under way starts again from white
    else
        AddIcon(layerMask, mPing.data(), kPingColour);
    // Eight steps a second, the first at once.
    BlinkIcon(mPing.data(), kPingBlinkColour, static_cast<float>(seconds) * 4.0f, kMiniMapBlinkStep);
}

// The parity of mToggles is the state: even waits for the timer, odd and positive swaps colours,
// and odd and negative ends the blink. A count of 8 waits, drops to 7, swaps and drops to 6, and
// so on through four swaps; after a last wait at 0 it reaches -1 and stops.
void CMiniMap::StepBlinks(float frameTime)
{
    for (std::vector<MiniMapIcon>& layer : mLayers)
        for (size_t n = 0; n < layer.size();)
        {
            MiniMapIcon& icon = layer[n];
            icon.mTimer -= frameTime;
            if (icon.mBlinking)
            {
                if (IsOdd(icon.mToggles) && icon.mToggles > 0)
                {
                    const MiniMapColour oldA = icon.mColourA;
                    icon.mColour = icon.mColourB;
                    icon.mColourA = icon.mColourB;
                    icon.mColourB = oldA;
                    icon.mTimer = kMiniMapBlinkStep;
                    --icon.mToggles;
                }
                else if (IsOdd(icon.mToggles))
                {
                    icon.mBlinking = 0;
                    if (icon.mKey == mPing.data())
                    {
                        // The ping's icon goes when its blink ends. Its place is taken by the last
                        // icon, so n stays put and that icon still gets its step this frame.
                        icon = layer.back();
                        layer.pop_back();
                        continue;
                    }
                }
                else if (icon.mTimer <= 0.0f)
                    --icon.mToggles;
            }
            ++n;
        }
}

bool CMiniMap::ReadPointer(float* outPoint, bool* outLeftDown) const
{
    if (!gInputHandler)
        return false;
    outPoint[0] = gInputHandler->GetMouseX();
    outPoint[1] = gInputHandler->GetMouseY();
    *outLeftDown = gInputHandler->IsMouseButtonDown(0);
    return true;
}

bool CMiniMap::ScreenToMap(const float* point, int16_t* outCell) const
{
    const bool inside = point[0] >= mDrawn[0] && point[0] <= mDrawn[0] + mDrawn[2] && point[1] >= mDrawn[1] &&
                        point[1] <= mDrawn[1] + mDrawn[3];
    float mouse[2];
    bool leftDown = false;
    // The cell comes from the live pointer, not from the point argument, and is written even when
    // the point lies outside, so callers have to check the result.
    if (outCell && gMap && ReadPointer(mouse, &leftDown))
    {
        auto x = static_cast<int16_t>((mouse[0] - (mDrawn[0] + mOffset[0])) * mCellsPerPixel);
        // Screen y grows downwards and map y upwards, hence the subtraction from the map height.
        // With 0.4 cells per pixel, margin 8 and a rectangle at (0, 25), pointer (80, 80) gives x
        // = 32 + 8 = 40 and y = 60 - 22 - 8 = 30.
        auto y = static_cast<int16_t>(static_cast<float>(gMap->GetSizeY()) -
                                      (mouse[1] - (mOffset[1] + mDrawn[1])) * mCellsPerPixel);
        if (mUseMargin)
        {
            x = static_cast<int16_t>(x + gMap->GetMargin());
            y = static_cast<int16_t>(y - gMap->GetMargin());
        }
        outCell[0] = x;
        outCell[1] = y;
    }
    return inside;
}

void CMiniMap::WorldToScreen(float x, float y, float* outPoint) const
{
    const auto margin = static_cast<float>(Margin());
    const float cx = x / 1000.0f - margin;
    // The margin is added here, though it is taken off x, because y is measured down from the
    // map's top edge below. World (40000, 30000) in the same example lands on pixel (80, 80)
    // again.
    const float cy = y / 1000.0f + margin;
    const float mapHeight = gMap ? static_cast<float>(gMap->GetSizeY()) : 0.0f;
    outPoint[0] = mOffset[0] + mDrawn[0] + cx * mPixelsPerCell;
    outPoint[1] = mOffset[1] + mDrawn[1] + (mapHeight - cy) * mPixelsPerCell;
}

bool CMiniMap::IsIconDrawn(const MiniMapIcon& icon) const
{
    if (icon.mColour.alpha == 0 || !icon.mKey || !gMap)
        return false;
    // The margin cells are never drawn, whether or not the image cuts them off.
    const float low = 1000.0f * static_cast<float>(gMap->GetMargin());
    const float highX = 1000.0f * static_cast<float>(gMap->GetSizeX() - gMap->GetMargin());
    const float highY = 1000.0f * static_cast<float>(gMap->GetSizeY() - gMap->GetMargin());
    return icon.mKey[0] >= low && icon.mKey[0] < highX && icon.mKey[1] >= low && icon.mKey[1] < highY;
}

// Runs every frame while the button is held, which is what makes dragging work. The conversion
// repeats ScreenToMap's without rounding to cells, so the camera can move smoothly.
void CMiniMap::MoveCameraFromClick()
{
    float mouse[2];
    bool leftDown = false;
    if (!CAMERA || !gMap || !ReadPointer(mouse, &leftDown) || !leftDown)
        return;
    if (!ScreenToMap(mouse, nullptr))
        return;
    float point[3] = {(mouse[0] - (mOffset[0] + mDrawn[0])) * mCellsPerPixel * 1000.0f,
                      (static_cast<float>(gMap->GetSizeY()) - (mouse[1] - (mOffset[1] + mDrawn[1])) * mCellsPerPixel) *
                          1000.0f,
                      0.0f};
    if (mUseMargin)
    {
        point[0] += 1000.0f * static_cast<float>(gMap->GetMargin());
        point[1] -= 1000.0f * static_cast<float>(gMap->GetMargin());
    }
    WCommander* target = mCommandTarget ? mCommandTarget : gVeskGame;
    // The point is a local array, so a handler that needs it after the call has to copy it.
    if (target)
        target->HandleCommand(kMiniMapMoveCameraCommand, point);
}

void CMiniMap::Update()
{
    MoveCameraFromClick();
    StepBlinks(gFrameDeltaSeconds);
}

void CMiniMap::ProjectCorner(uint32_t screenPoint, float* outCorner) const
{
    // Stays at the world origin when there is no map.
    float ground[3] = {};
    if (gMap)
        gMap->GetGroundPoint(screenPoint, ground);
    WorldToScreen(ground[0], ground[1], outCorner);
    outCorner[2] = 0.0f;
}

void CMiniMap::UpdateViewOutline()
{
    if (!gRenderState)
        return;
    // Packs x into the low and y into the high 16 bits. The uint16_t casts keep a negative x from
    // spreading its sign into y.
    const auto pack = [](int x, int y) {
        return static_cast<uint32_t>(static_cast<uint16_t>(x)) | static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16;
    };
    const int width = gRenderState->GetWidth();
    const int height = gRenderState->GetHeight();
    // Corners run top left, top right, bottom right, bottom left, each 4 pixels in from the screen
    // edge; ShapeOutline and the line loop in Draw rely on this order.
    ProjectCorner(pack(4, 4), mOutline[0]);
    ProjectCorner(pack(width - 5, 4), mOutline[1]);
    ProjectCorner(pack(width - 5, height - 5), mOutline[2]);
    ProjectCorner(pack(4, height - 5), mOutline[3]);

    ShapeOutline(mOutline, CAMERA ? CAMERA->GetFov() : 45.0f);
}

void CMiniMap::ShapeOutline(float (&corners)[4][3], float fovDegrees)
{
    float u[2] = {corners[0][0] - corners[3][0], corners[0][1] - corners[3][1]};
    float v[2] = {corners[2][0] - corners[3][0], corners[2][1] - corners[3][1]};
    const float lengthU = std::hypot(u[0], u[1]);
    const float lengthV = std::hypot(v[0], v[1]);
    // A corner pair on one point gives no direction: the outline stays as projected.
    if (lengthU <= 0.0f || lengthV <= 0.0f)
        return;
    for (int i = 0; i < 2; ++i)
    {
        u[i] /= lengthU;
        v[i] /= lengthV;
    }
    // The cosine of the angle between the left side and the near side. At a field of view of 45
    // degrees the limit a is 112.5 degrees, so an angle from 90 to 112.5 keeps the projected
    // corners.
    const float d = u[0] * v[0] + u[1] * v[1];
    const float a = (fovDegrees * 0.5f + 90.0f) * std::numbers::pi_v<float> / 180.0f;
    if (d <= 0.0f && std::cos(a) <= d)
        return;
    const float length = std::cos(a) > d ? lengthU : 500.0f;
    const auto turn = [](const float* vector, float angle, float* out) {
        out[0] = vector[0] * std::cos(angle) - vector[1] * std::sin(angle);
        out[1] = vector[0] * std::sin(angle) + vector[1] * std::cos(angle);
    };
    float side[2];
    // With screen y downwards and the near side pointing right, turning by -a points up and to the
    // left. The right side mirrors this from the reversed near side, so both far corners end up at
    // the same distance.
    turn(v, -a, side);
    corners[0][0] = corners[3][0] + length * side[0];
    corners[0][1] = corners[3][1] + length * side[1];
    const float back[2] = {-v[0], -v[1]};
    turn(back, a, side);
    corners[1][0] = corners[2][0] + length * side[0];
    corners[1][1] = corners[2][1] + length * side[1];
}

void CMiniMap::Draw()
{
    if ((mOwner && !mOwner->IsVisible()) || !(mFlags & 1u) || !gRenderState)
        return;
    gRenderState->Begin2D();
    gRenderState->EnableScissor();
    // Clips to the requested square: the image quad spans all 128 pixels and, at 2.5 pixels a
    // cell, would be 320 pixels wide in a 160 pixel square.
    gRenderState->SetScissor(mRequested[0], mRequested[1], mRequested[2], mRequested[3]);
    // The struct lists alpha first, so this is opaque black, the background where the map does not
    // fill the square.
    gRenderState->SetColor(MiniMapColour{255, 0, 0, 0}.Word());
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glVertex2f(mRequested[0], mRequested[1]);
    glVertex2f(mRequested[0] + mRequested[2], mRequested[1]);
    glVertex2f(mRequested[0] + mRequested[2], mRequested[1] + mRequested[3]);
    glVertex2f(mRequested[0], mRequested[1] + mRequested[3]);
    glEnd();

    if (mImage)
    {
        // Pixel (0, 0) is the first inner cell, at the drawn square's lower left corner; rows go
        // up the screen as the map's y does, so each cell lies under its icons.
        const float left = mOffset[0] + mDrawn[0];
        const float bottom = mOffset[1] + mDrawn[1] + mDrawn[3];
        const float side = static_cast<float>(kMiniMapImageSize) * mPixelsPerCell;
        const float lowerLeft[3] = {left, bottom, 0.0f};
        const float upperLeft[3] = {left, bottom - side, 0.0f};
        const float upperRight[3] = {left + side, bottom - side, 0.0f};
        const float lowerRight[3] = {left + side, bottom, 0.0f};
        gRenderState->SetColor(MiniMapColour{255, 255, 255, 255}.Word());
        mImage->BeginDraw(true);
        mImage->DrawQuad(lowerLeft, upperLeft, upperRight, lowerRight);
    }

    glDisable(GL_TEXTURE_2D);
    // Larger points go first so that smaller ones stay visible on top. A point is 1, 2 or 4 cells
    // wide for layers 0, 1 and 2, and its size has to be set before glBegin.
    for (int layer = kMiniMapLayers - 1; layer >= 0; --layer)
    {
        glPointSize(static_cast<float>(1 << layer) * mPixelsPerCell);
        glBegin(GL_POINTS);
        for (const MiniMapIcon& icon : mLayers[static_cast<size_t>(layer)])
        {
            if (!IsIconDrawn(icon))
                continue;
            float at[2];
            WorldToScreen(icon.mKey[0], icon.mKey[1], at);
            glColor4ub(icon.mColour.red, icon.mColour.green, icon.mColour.blue, icon.mColour.alpha);
            glVertex2f(at[0], at[1]);
        }
        glEnd();
    }

    glEnable(GL_LINE_SMOOTH);
    // Smoothed lines need blending for their soft edges to show.
    glEnable(GL_BLEND);
    glLineWidth(1.0f);
    glColor4ub(255, 255, 255, 255);
    glBegin(GL_LINE_LOOP);
    for (const float* corner : mOutline)
        glVertex2f(corner[0], corner[1]);
    glEnd();
    glDisable(GL_LINE_SMOOTH);
    gRenderState->SetColor(MiniMapColour{255, 255, 255, 255}.Word());
    gRenderState->DisableScissor();
}
