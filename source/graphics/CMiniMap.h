#pragma once
// The mini-map: the battle (or editor) map as a 128 x 128 image of its ground, coloured from the
// terrain textures and shaded by the scene's first light, with coloured points in three size
// layers for units, buildings, chests and pings, and the outline of what the camera sees. A left
// click or drag inside it sends the ground point under the pointer to the game mode (command
// 2250), which moves the camera. One at a time (gMiniMap); the HUD that shows it makes it, the
// game mode's tear-down deletes it. Main thread only.
//
// Icons are keyed by the position they follow (three floats, world units), usually a game
// object's position: the point moves with the object, and the position must outlive the icon.

#include "corvalib/Events/WBroadcaster.h"
#include "corvalib/Utils/WCycleUpdater.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class WCommander;
class WGfxEnvironment;
class WGraphic;
class WPixmap;

struct MiniMapColour
{
    uint8_t alpha = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    bool operator==(const MiniMapColour&) const = default;
    // The render state's colour word: alpha in the low byte, then red, green, blue.
    uint32_t Word() const;
    // From the game's red-green-blue-alpha word (red in the high byte).
    static MiniMapColour FromRgbaWord(uint32_t word);
};

struct MiniMapIcon
{
    const float* mKey = nullptr;
    MiniMapColour mColour;                   // alpha 0 hides the icon
    int32_t mBlinking = 0;
    MiniMapColour mColourA;                  // the current blink colour after each swap
    MiniMapColour mColourB;                  // the other one
    float mTimer = 0.0f;                     // seconds to the next blink step
    int32_t mToggles = 0;                    // blink steps left
};

constexpr int kMiniMapLayers = 3;
constexpr int kMiniMapImageSize = 128;
constexpr int kMiniMapMoveCameraCommand = 2250;
constexpr float kMiniMapBlinkStep = 0.25f;
constexpr MiniMapColour kPingColour{255, 255, 255, 255};
constexpr MiniMapColour kPingBlinkColour{255, 255, 128, 0};

class CMiniMap : public WCycleUpdater, public WBroadcaster
{
public:
    CMiniMap();
    ~CMiniMap() override;

    // Per frame: the click that moves the camera, then the blink steps (gFrameDeltaSeconds).
    void Update() override;
    // The requested square at (x, y), `size` pixels on a side; `owner`, when given, hides the
    // mini-map with itself. The scale argument is not used.
    virtual void Setup(float x, float y, uint32_t size, float scale, WGraphic* owner);
    // Pixels per cell from the larger map side less the margins (or less 2); a map no larger
    // than what is cut off builds no scale.
    virtual void SetScale(bool useMargin);
    // The ground image from the current map, terrain and light, then the drawn rectangle.
    virtual void BuildImage(bool useMargin);
    virtual void ReleaseImage();
    virtual void Draw();

    // Layer mask 1 -> layer 0, 2 -> layer 1, anything with a bit from 4 up -> layer 2; a mask
    // of 0 is refused (logged).
    void AddIcon(int32_t layerMask, const float* key, MiniMapColour colour);
    // The first icon with the key, in layer order; the layer's last icon takes its place.
    void RemoveIcon(const float* key);
    void ClearIcons();
    MiniMapIcon* FindIcon(const float* key);
    // Blinks the first icon with the key towards `colour`, seconds × 2 steps after `firstDelay`.
    // False when there is no such icon.
    bool BlinkIcon(const float* key, MiniMapColour colour, float seconds, float firstDelay);
    // A white icon at the cell that blinks for `seconds` and then goes. There is one ping point:
    // a new ping moves the icon there and starts its blink again.
    void Ping(int32_t cellX, int32_t cellY, int32_t layerMask, int32_t seconds);
    const float* GetPingPoint() const { return mPing.data(); }

    // Whether the point lies in the drawn rectangle (edges included); the cell under the mouse
    // goes to outCell when given.
    bool ScreenToMap(const float* point, int16_t* outCell) const;
    // The mini-map pixel of a world point.
    void WorldToScreen(float x, float y, float* outPoint) const;
    // Whether Draw shows the icon: not hidden by alpha, its key inside the map less its margin.
    bool IsIconDrawn(const MiniMapIcon& icon) const;
    // The camera's view outline from the four screen corners' ground points.
    void UpdateViewOutline();
    // Corners far left, far right, near right, near left: when the far side does not open out
    // from the near one within the field of view (half the angle beyond a right angle), the far
    // corners are put back along those side lines, as long as the left side (500 when it is
    // folded in).
    static void ShapeOutline(float (&corners)[4][3], float fovDegrees);

    const std::vector<MiniMapIcon>& GetLayer(int layer) const { return mLayers[static_cast<size_t>(layer)]; }
    const float* GetDrawnRect() const { return mDrawn; }
    float GetPixelsPerCell() const { return mPixelsPerCell; }
    const float* GetOutlineCorner(int corner) const { return mOutline[corner]; }
    const WPixmap* GetImage() const { return mImage.get(); }
    // The image's pixels as built: rows of 128 RGB pixels.
    const std::vector<uint8_t>& GetImagePixels() const { return mPixels; }
    // Where the click goes; null: the current game mode.
    void SetCommandTarget(WCommander* target) { mCommandTarget = target; }
    // The scene whose first light shades the image; null: a white light straight down.
    void SetLightSource(const WGfxEnvironment* environment) { mLightSource = environment; }

protected:
    // The pointer in 2D units and whether the left button is held; false without an input
    // handler. Tests give their own.
    virtual bool ReadPointer(float* outPoint, bool* outLeftDown) const;

private:
    int LayerOfMask(int32_t layerMask) const;
    int Margin() const;
    void StepBlinks(float frameTime);
    void MoveCameraFromClick();
    void ProjectCorner(uint32_t screenPoint, float* outCorner) const;

    WGraphic* mOwner = nullptr;
    float mRequested[4] = {};                // x, y, width, height
    float mDrawn[4] = {};
    float mOffset[2] = {};
    uint32_t mSize = 0;
    float mPixelsPerCell = 0.0f;
    float mCellsPerPixel = 0.0f;
    uint8_t mUseMargin = 1;
    float mOutline[4][3] = {};
    uint32_t mFlags = 0;                     // bit 0: set up
    std::array<std::vector<MiniMapIcon>, kMiniMapLayers> mLayers;
    std::unique_ptr<WPixmap> mImage;
    std::vector<uint8_t> mPixels;
    std::array<float, 3> mPing = {};
    WCommander* mCommandTarget = nullptr;
    const WGfxEnvironment* mLightSource = nullptr;
};

// The mini-map shown now; null when there is none.
extern CMiniMap* gMiniMap;

// Releases and deletes gMiniMap and clears it.
void DestroyMiniMap();
