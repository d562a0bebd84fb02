/*
 * Edits the game's options on a private copy of the settings, so that a change reaches
 * gGameSettings when it is accepted and not before. The constructor fills mWorking and mStored
 * from gGameSettings, and OnScreenLoaded then finds the widgets and shows mWorking in them.
 * Commands and slider messages change mWorking, with volumes also sent to the audio at once as a
 * preview. Apply collects the moved sliders, compares mWorking with mStored, saves the result and
 * updates the running systems. One message id ties a slider together: kSliders gives its range,
 * SliderValueOf and StoreSliderValue convert its value, and ListenToMessage receives it.
 */
#include "source/frontend/COptionsScreen.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WFontManager2d.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Io/WAudio.h"
#include "corvalib/Io/WWindowLayer.h"
#include "platform/cg/CgRuntime.h"
#include "platform/win32/Win32Shell.h"
#include "source/frontend/CFrontEnd.h"
#include "source/game/CGameSettings.h"
#include "source/game/CHotkeys.h"
#include "source/game/CVeskGame.h"
#include "source/game/GameModeSeams.h"
#include "source/graphics/WShaderEffect.h"
#include "source/sharedNetwork/ClientSeams.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// The numeric order of these ids matters, because ListenToMessage tests them by range. Model
// quality lies below both of its ranges, so that slider reaches mWorking through Apply alone.
constexpr int32_t kMsgModelQuality = 2000;
constexpr int32_t kMsgLodBias = 2002;
constexpr int32_t kMsgTreeDensity = 2003;
constexpr int32_t kMsgTextureQuality = 2004;
constexpr int32_t kMsgGrassDistance = 2005;
constexpr int32_t kMsgGrassDensity = 2006;
constexpr int32_t kMsgBrightness = 2007;
constexpr int32_t kMsgMultiSampling = 2008;
constexpr int32_t kMsgAnisotropic = 2009;
constexpr int32_t kMsgMasterVolume = 2010;
constexpr int32_t kMsgEffectsVolume = 2011;
constexpr int32_t kMsgMusicVolume = 2012;
constexpr int32_t kMsgRotationSpeed = 2013;
constexpr int32_t kMsgCameraSpeed = 2014;
constexpr int32_t kMsgChatOpacity = 2015;
constexpr int32_t kMsgChatHoverOpacity = 2016;
constexpr int32_t kMsgChatHistory = 2017;

constexpr int32_t kFontParam = 'cfnt';
constexpr int32_t kResolutionParam = 'reso';
constexpr int32_t kUpParam = 'UAID';
constexpr int32_t kDownParam = 'DAID';
constexpr int32_t kBackgroundId = 'baki';
constexpr int32_t kPictureId = 'bpid';
constexpr int32_t kHotkeyHeaderId = 'htct';
constexpr int32_t kSolidRectId = 'sfil';
// Brightness is held at or above this even though its slider goes down to 0.
constexpr float kMinBrightness = 0.1f;
// This equals one step of a 0 to 1000 slider, so position 1 already counts as on and position 0 as
// off.
constexpr float kVegetationOn = 0.001f; // a density or distance below this switches it off

// The camera speeds are percents of the camera's base speeds; the settings keep them in this range.
constexpr int32_t kMinCameraSpeed = 25;
constexpr int32_t kMaxCameraSpeed = 200;

// These keys can be assigned, so their text is read from CHotkeys; each entry names its hotkey,
// which makes the order here free.
constexpr std::pair<BattleHotkey, int32_t> kBattleKeyTexts[] = {
    {BattleHotkey::AggressiveFormation, 'bk1d'}, {BattleHotkey::ChargeUnit, 'bk2d'},
    {BattleHotkey::HaltUnit, 'bk3d'},            {BattleHotkey::LooseFormation, 'bk4d'},
    {BattleHotkey::NormalFormation, 'bk5d'},     {BattleHotkey::SpecialAbility, 'bk6d'},
    {BattleHotkey::TightFormation, 'bk7d'}};
// The domain keys in table order, skipping the fifth (no field shows it).
constexpr int32_t kDomainKeyTexts[] = {'dk1d', 'dk2d', 'dk3d', 'dk4d', 0,      'dk6d', 'dk7d', 'dk8d', 'dk9d',
                                       'dk10', 'dk11', 'dk12', 'dk13', 'dk14', 'dk15'};
// Keys shown as fixed text, without asking CHotkeys.
constexpr std::pair<int32_t, const char*> kFixedKeyTexts[] = {
    {'bk8d', "ESC"},      {'bk9d', "F5"},       {'bk10', "Shift"}, {'bk11', "(0-9)"},
    {'bk12', "Ctrl+(0-9)"}, {'bk13', "Spacebar"}, {'bk14', "Del"},   {'gk1d', "Enter"},
    {'gk2d', "/"},        {'gk3d', "F10"},      {'gk4d', "Ctrl+Arrow Keys"}};

// Logs and returns, so execution goes on after a failed check and the caller still has to cope
// with the null pointer.
void Assert(const char* text)
{
    LogMessage("ASRT: '%s', %s line %d\n", text, "COptionsScreen", 0);
}

// Gives null when the group is null or no group, when the id is not found, or when the widget has
// another type. A failed lookup can therefore be passed straight in as the group of the next one.
template <typename T>
T* FindIn(WGraphic* group, int32_t id)
{
    auto* asGroup = dynamic_cast<WGraphicGroup*>(group);
    return asGroup ? dynamic_cast<T*>(asGroup->FindByID(id)) : nullptr;
}

// Rounds to the nearest step instead of cutting off: 0.6996 becomes 700, where a plain cast would
// give 699.
int32_t Thousandths(float value)
{
    return static_cast<int32_t>(std::lround(value * 1000.0f));
}

// How many times the byte halves before it is 1 or less.
int32_t HalvingsOf(uint8_t value)
{
    int32_t count = 0;
    // 16 goes 8, 4, 2, 1 and gives 4, while 0 and 1 give 0. This undoes the shift in
    // StoreSliderValue for powers of two; 12 gives 3, which would be stored back as 8.
    while (value > 1)
    {
        value >>= 1;
        ++count;
    }
    return count;
}

// Turns a font tag into its place in kChatFonts. ToSettings goes the other way through that array,
// so both must keep the same order. An unlisted tag becomes 0, the size labelled small.
int32_t ChatFontIndex(uint32_t font)
{
    switch (font)
    {
    case 'BIG2':
        return 3;
    case 'MAIN':
        return 2;
    case 'SMED':
        return 1;
    default:
        return 0;
    }
}
} // namespace

// Each row holds the container id, minimum, maximum and message. The limits are in slider units,
// not in those of the setting: 0 to 1000 stands for 0.0 to 1.0, brightness reaches 2.0,
// multisampling 0 to 4 means 0 to 8, and anisotropic 0 to 4 means 1 to 16. A new slider also needs
// a case in both conversion functions, and its message must fall in a range that ListenToMessage
// stores.
const std::array<COptionsScreen::SliderSpec, 17> COptionsScreen::kSliders = {{
    {'dsid', 0, 2, kMsgModelQuality},
    {'lods', 50, 200, kMsgLodBias},
    {'trDe', 0, 1000, kMsgTreeDensity},
    {'texQ', 0, 3, kMsgTextureQuality},
    {'grDi', 0, 1000, kMsgGrassDistance},
    {'grDe', 0, 1000, kMsgGrassDensity},
    {'lisl', 0, 2000, kMsgBrightness},
    {'AAsl', 0, 4, kMsgMultiSampling},
    {'texF', 0, 4, kMsgAnisotropic},
    {'rota', kMinCameraSpeed, kMaxCameraSpeed, kMsgRotationSpeed},
    {'move', kMinCameraSpeed, kMaxCameraSpeed, kMsgCameraSpeed},
    {'mstS', 0, 100, kMsgMasterVolume},
    {'eSli', 0, 100, kMsgEffectsVolume},
    {'mSli', 0, 100, kMsgMusicVolume},
    {'cosl', 0, 1000, kMsgChatOpacity},
    {'chsl', 0, 1000, kMsgChatHoverOpacity},
    {'chst', 20, 5000, kMsgChatHistory},
}};

// Takes a snapshot that shares nothing with the settings, so later edits leave them alone. A new
// option has to be added both here and in ToSettings, or it is lost in one direction.
OptionsValues OptionsValues::FromSettings(const CGameSettings& s)
{
    OptionsValues v;
    v.mModelQuality = s.mModelQuality;
    v.mAdjustLODbias = s.mAdjustLODbias;
    v.mTreeDensity = s.mTreeDensity;
    v.mShowTrees = s.mShowTrees;
    v.mTextureQuality = s.mTextureQuality;
    v.mGrassDistance = s.mGrassDistance;
    v.mGrassDensity = s.mGrassDensity;
    v.mShowGrass = s.mShowGrass;
    v.mBrightness = s.mBrightness;
    v.mMultiSampling = s.mMultiSampling;
    v.mAnisotropicFiltering = s.mAnisotropicFiltering;
    v.mUseDesktopRes = s.mUseDesktopRes;
    v.mFullScreen = s.mFullScreen;
    v.mAdjustLOD = s.mAdjustLOD;
    v.mUseShaders = s.mUseShaders;
    v.mTrilinearFiltering = s.mTrilinearFiltering;
    v.mXScreenRes = s.mXScreenRes;
    v.mYScreenRes = s.mYScreenRes;
    v.mRotationSpeed = s.mRotationSpeed;
    v.mCameraSpeed = s.mCameraSpeed;
    v.mInvertCameraX = s.mInvertCameraX;
    v.mInvertCameraY = s.mInvertCameraY;
    v.mMouseMovesCamera = s.mMouseMovesCamera;
    v.mRestrictMouseToScreen = s.mRestrictMouseToScreen;
    v.mShowBuildingParticles = s.mShowBuildingParticles;
    v.mShowLineOfSight = s.mShowLineOfSight;
    v.mHideFlags = s.mHideFlags;
    v.mMultithreaded = s.mMultithreaded;
    v.mMasterVolume = s.mMasterVolume;
    v.mEffectsVolume = s.mEffectsVolume;
    v.mMusicVolume = s.mMusicVolume;
    // Copied for display: it selects one of the two sound boxes, and ToSettings does not write it
    // back.
    v.mHardwareSound = s.mHardwareSound;
    v.mChatOpacity = s.mChatOpacity;
    v.mChatHoverOpacity = s.mChatHoverOpacity;
    v.mChatEntryHistory = s.mChatEntryHistory;
    v.mFilterLanguage = s.mFilterLanguage;
    v.mIgnoreTrialAccounts = s.mIgnoreTrialAccounts;
    // Kept as an index instead of a font tag, so that the arrow buttons can step through the
    // sizes.
    v.mChatFontSize = ChatFontIndex(s.mChatFontSize);
    return v;
}

// Changes the settings object in memory; writing it out is a separate step that Apply takes
// afterwards.
void OptionsValues::ToSettings(CGameSettings& s) const
{
    s.mModelQuality = mModelQuality;
    s.mAdjustLODbias = mAdjustLODbias;
    s.mTreeDensity = mTreeDensity;
    s.mShowTrees = mShowTrees;
    s.mTextureQuality = mTextureQuality;
    s.mGrassDistance = mGrassDistance;
    s.mGrassDensity = mGrassDensity;
    s.mShowGrass = mShowGrass;
    s.mBrightness = mBrightness;
    s.mMultiSampling = mMultiSampling;
    s.mAnisotropicFiltering = mAnisotropicFiltering;
    s.mUseDesktopRes = mUseDesktopRes;
    s.mFullScreen = mFullScreen;
    s.mAdjustLOD = mAdjustLOD;
    s.mUseShaders = mUseShaders;
    s.mTrilinearFiltering = mTrilinearFiltering;
    s.mXScreenRes = mXScreenRes;
    s.mYScreenRes = mYScreenRes;
    s.mRotationSpeed = mRotationSpeed;
    s.mCameraSpeed = mCameraSpeed;
    s.mInvertCameraX = mInvertCameraX;
    s.mInvertCameraY = mInvertCameraY;
    s.mMouseMovesCamera = mMouseMovesCamera;
    s.mRestrictMouseToScreen = mRestrictMouseToScreen;
    s.mShowBuildingParticles = mShowBuildingParticles;
    s.mShowLineOfSight = mShowLineOfSight;
    s.mHideFlags = mHideFlags;
    s.mMultithreaded = mMultithreaded;
    s.mMasterVolume = mMasterVolume;
    s.mEffectsVolume = mEffectsVolume;
    s.mMusicVolume = mMusicVolume;
    s.mChatOpacity = mChatOpacity;
    s.mChatHoverOpacity = mChatHoverOpacity;
    s.mChatEntryHistory = mChatEntryHistory;
    s.mFilterLanguage = mFilterLanguage;
    s.mIgnoreTrialAccounts = mIgnoreTrialAccounts;
    // The clamp keeps the index inside the four fonts before it is used on the array.
    s.mChatFontSize = COptionsScreen::kChatFonts[static_cast<size_t>(std::clamp(mChatFontSize, 0, 3))];
}

// Tells Apply whether the world has to be rebuilt. The floats are compared exactly, so even the
// smallest difference counts as a change.
bool OptionsValues::ChangesVegetation(const OptionsValues& other) const
{
    return mShowTrees != other.mShowTrees || mShowGrass != other.mShowGrass || mTreeDensity != other.mTreeDensity ||
           mGrassDistance != other.mGrassDistance || mGrassDensity != other.mGrassDensity;
}

// Converts a setting to slider units. The result may lie outside the slider's range, and
// InitSlider clamps it.
int32_t COptionsScreen::SliderValueOf(int32_t message, const OptionsValues& v)
{
    switch (message)
    {
    case kMsgModelQuality:
        return v.mModelQuality;
    case kMsgLodBias:
        return v.mAdjustLODbias;
    case kMsgTreeDensity:
        // Trees that are off show as 0 while their density stays in v, so the two can disagree
        // until the slider is moved.
        return v.mShowTrees ? Thousandths(v.mTreeDensity) : 0;
    case kMsgTextureQuality:
        return v.mTextureQuality;
    case kMsgGrassDistance:
        return v.mShowGrass ? Thousandths(v.mGrassDistance) : 0;
    case kMsgGrassDensity:
        return v.mShowGrass ? Thousandths(v.mGrassDensity) : 0;
    case kMsgBrightness:
        return Thousandths(v.mBrightness);
    case kMsgMultiSampling:
        // The setting counts samples in twos: 8 becomes position 4, and an odd 3 is cut down to 1.
        return v.mMultiSampling / 2;
    case kMsgAnisotropic:
        // Just the low byte is looked at, so 16 gives 4 while 256 would give 0.
        return HalvingsOf(static_cast<uint8_t>(v.mAnisotropicFiltering & 0xFF));
    case kMsgMasterVolume:
        return v.mMasterVolume;
    case kMsgEffectsVolume:
        return v.mEffectsVolume;
    case kMsgMusicVolume:
        return v.mMusicVolume;
    case kMsgRotationSpeed:
        return v.mRotationSpeed;
    case kMsgCameraSpeed:
        return v.mCameraSpeed;
    case kMsgChatOpacity:
        return Thousandths(v.mChatOpacity);
    case kMsgChatHoverOpacity:
        return Thousandths(v.mChatHoverOpacity);
    case kMsgChatHistory:
        return v.mChatEntryHistory;
    default:
        return 0;
    }
}

// The reverse of SliderValueOf, writing into v alone. Values are stored as they come except where
// a case below limits them, so the range set on the slider is what bounds the rest.
void COptionsScreen::StoreSliderValue(int32_t message, int32_t value, OptionsValues& v)
{
    const float thousandths = static_cast<float>(value) / 1000.0f;
    switch (message)
    {
    case kMsgModelQuality:
        v.mModelQuality = value;
        break;
    case kMsgLodBias:
        v.mAdjustLODbias = value;
        break;
    case kMsgTreeDensity:
        v.mTreeDensity = thousandths;
        // The switch follows from the density: 0 turns trees off, and 1 gives 0.001 and turns them
        // on.
        v.mShowTrees = v.mTreeDensity >= kVegetationOn;
        break;
    case kMsgTextureQuality:
        v.mTextureQuality = value;
        break;
    case kMsgGrassDistance:
        v.mGrassDistance = thousandths;
        // Grass needs both a distance and a density. The other value is taken from v, not from its
        // slider, and the density case repeats the same test, so the two may arrive in either
        // order.
        v.mShowGrass = v.mGrassDistance >= kVegetationOn && v.mGrassDensity >= kVegetationOn;
        break;
    case kMsgGrassDensity:
        v.mGrassDensity = thousandths;
        v.mShowGrass = v.mGrassDistance >= kVegetationOn && v.mGrassDensity >= kVegetationOn;
        break;
    case kMsgBrightness:
        // Position 50 would be 0.05 and is raised to 0.1; from 100 upwards the value is kept.
        v.mBrightness = std::max(thousandths, kMinBrightness);
        break;
    case kMsgMultiSampling:
        v.mMultiSampling = value * 2;
        break;
    case kMsgAnisotropic:
        // Position 4 becomes 16. The clamp keeps the shift within what a 32-bit int can hold.
        v.mAnisotropicFiltering = 1 << std::clamp(value, 0, 30);
        break;
    case kMsgMasterVolume:
        v.mMasterVolume = value;
        break;
    case kMsgEffectsVolume:
        v.mEffectsVolume = value;
        break;
    case kMsgMusicVolume:
        v.mMusicVolume = value;
        break;
    case kMsgRotationSpeed:
        v.mRotationSpeed = value;
        break;
    case kMsgCameraSpeed:
        v.mCameraSpeed = value;
        break;
    case kMsgChatOpacity:
        v.mChatOpacity = thousandths;
        break;
    case kMsgChatHoverOpacity:
        v.mChatHoverOpacity = thousandths;
        break;
    case kMsgChatHistory:
        v.mChatEntryHistory = value;
        break;
    default:
        break;
    }
}

// Returns a pointer into v, so one table serves both for showing and for changing a box. The
// pointer is good for as long as v exists.
bool* COptionsScreen::CheckBoxValue(int32_t checkBoxId, OptionsValues& v)
{
    switch (checkBoxId)
    {
    case 'advl':
        return &v.mUseShaders;
    case 'bldP':
        return &v.mShowBuildingParticles;
    case 'cfbt':
        return &v.mFilterLanguage;
    case 'desk':
        return &v.mUseDesktopRes;
    case 'elci':
        return &v.mAdjustLOD;
    case 'full':
        return &v.mFullScreen;
    case 'hdfl':
        return &v.mHideFlags; // checked shows the flags: stored inverted
    case 'ignT':
        return &v.mIgnoreTrialAccounts;
    case 'invX':
        return &v.mInvertCameraX;
    case 'invY':
        return &v.mInvertCameraY;
    case 'lazr':
        return &v.mShowLineOfSight;
    case 'mltT':
        return &v.mMultithreaded;
    case 'mmvc':
        return &v.mMouseMovesCamera;
    case 'rm2c':
        return &v.mRestrictMouseToScreen;
    case 'triF':
        return &v.mTrilinearFiltering;
    default:
        // Null marks an id with no editable setting. The two sound boxes 'ssci' and 'hsci' end up
        // here, so a toggle command for them changes nothing.
        return nullptr;
    }
}

// Builds the list in the order the source reports its modes. outSelected receives the index of the
// current size within this filtered list, or -1 if that size is not in it.
std::vector<COptionsScreen::Resolution> COptionsScreen::BuildResolutionList(const ModeSource& modes,
                                                                          int32_t currentWidth,
                                                                          int32_t currentHeight,
                                                                          int32_t* outSelected)
{
    std::vector<Resolution> list;
    int32_t selected = -1;
    int width = 0;
    int height = 0;
    int bits = 0;
    // The source ends the loop by returning false. An empty source gives an empty list.
    for (int index = 0; modes && modes(index, &width, &height, &bits); ++index)
    {
        if (bits != 32 || width < kMinModeWidth || height < kMinModeHeight)
            continue;
        const Resolution mode{width, height};
        // A display can report one size several times, for example at different refresh rates; a
        // repeat would make an arrow press seem to do nothing.
        if (std::find(list.begin(), list.end(), mode) != list.end())
            continue;
        list.push_back(mode);
        if (width == currentWidth && height == currentHeight)
            selected = static_cast<int32_t>(list.size()) - 1;
    }
    if (outSelected)
        *outSelected = selected;
    return list;
}

std::u16string COptionsScreen::ResolutionText(const Resolution& resolution)
{
    // Two 32-bit numbers of up to ten digits, the x and the ending zero need 22 characters, so the
    // text cannot be cut short.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%ux%u", static_cast<unsigned>(resolution.mWidth),
                  static_cast<unsigned>(resolution.mHeight));
    std::u16string text(buffer, buffer + std::char_traits<char>::length(buffer));
    // The height is tested first because it is the divisor. A ratio exactly equal to kWideAspect
    // gets no suffix.
    if (resolution.mHeight > 0 &&
        static_cast<float>(resolution.mWidth) / static_cast<float>(resolution.mHeight) > kWideAspect)
    {
        std::u16string wide;
        gTextDatabase.Localize("$Gui.Common.Options.Graphics.wide", wide);
        text += u" " + wide;
    }
    return text;
}

COptionsScreen::COptionsScreen(WGraphicGroup* superGroup, ModeSource modes)
    : WMenuScreen(superGroup), mModes(std::move(modes))
{
    // The default source asks the renderer. It looks at gRenderState on each call, so with no
    // renderer the list just comes out empty.
    if (!mModes)
        mModes = [](int index, int* width, int* height, int* bits) {
            return gRenderState != nullptr && gRenderState->EnumDisplayMode(index, width, height, bits);
        };
    if (gGameSettings)
        mWorking = OptionsValues::FromSettings(*gGameSettings);
    else
        Assert("gGameSettings");
    // The state that Apply compares against to find what has changed.
    mStored = mWorking;
    // Owned by this screen and freed in the destructor. SetUpHotkeysPanel uses it without a check,
    // so it has to exist before the layout is loaded.
    mHotkeys = new CHotkeys();
}

COptionsScreen::~COptionsScreen()
{
    delete mHotkeys;
}

// Returns null, after logging, when the container or the slider is missing, and the caller then
// leaves that slider out. A missing label is logged but does not stop the setup.
WSlider* COptionsScreen::InitSlider(int32_t containerId, int32_t value, int32_t minimum, int32_t maximum,
                                    int32_t message)
{
    auto* container = FindIn<WGraphic2DGroup>(this, containerId);
    if (container == nullptr)
    {
        Assert("container != NULL");
        return nullptr;
    }
    auto* slider = FindIn<WSlider>(container, kSliderId);
    if (slider == nullptr)
    {
        Assert("slider != NULL");
        return nullptr;
    }
    if (auto* label = FindIn<WTextBox>(container, kSliderLabelId))
        label->SetTextA("");
    else
        Assert("label != NULL");
    slider->BindBorder(container);
    slider->SetSuperCommander(this);
    slider->SetRange(minimum, maximum);
    // A setting outside the range is shown at the nearest limit: a chat history of 10 appears as
    // 20.
    slider->SetValue(std::clamp(value, minimum, maximum));
    // The listener is added after the starting value is in place, so that setting the value cannot
    // reach this screen as a user's change. Message 0 leaves the slider without a listener.
    if (message != 0)
    {
        slider->SetValueMessage(message);
        slider->AddListener(this);
    }
    return slider;
}

void COptionsScreen::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    // The background is shown just when the front end exists.
    if (auto* background = FindIn<WGraphic2D>(this, kBackgroundId))
        background->SetVisible(gFrontEnd != nullptr);
    if (auto* picture = FindIn<WGraphic2D>(this, kPictureId); picture && gFrontEnd && gRenderState)
    {
        int width = 0;
        int height = 0;
        gRenderState->GetSize(&width, &height); // logical units, as the layout's
        float rect[4];
        picture->GetRect(rect);
        // Centres the picture, with elements 2 and 3 as its width and height: 1025 wide with a
        // picture of 800 gives 112.5, and floor makes it 112 so that it sits on a whole unit.
        rect[0] = std::floor((static_cast<float>(width) - rect[2]) * 0.5f);
        rect[1] = std::floor((static_cast<float>(height) - rect[3]) * 0.5f);
        picture->SetRect(rect);
    }

    mTestSound = WAudio::LoadSound(kTestSound, false, false, nullptr);
    if (mTestSound == nullptr)
        Assert("gTestSound != NULL");

    // Must come before RefreshResolutionText, which reads both the list and the selected index.
    mResolutions = BuildResolutionList(mModes, mWorking.mXScreenRes, mWorking.mYScreenRes, &mSelectedResolution);
    RefreshResolutionText();
    RefreshChatFontText();
    // Emptied first, so that loading the screen again does not keep pointers to the earlier
    // widgets.
    mSliders.clear();
    // The third value kept for each slider is read back from the widget, after clamping. Apply
    // compares with that, so a setting shown at its limit does not count as moved.
    for (const SliderSpec& spec : kSliders)
        if (WSlider* slider = InitSlider(spec.mContainerId, SliderValueOf(spec.mMessage, mWorking), spec.mMinimum,
                                         spec.mMaximum, spec.mMessage))
            mSliders.push_back({spec.mMessage, slider, slider->GetValue()});
    for (const int32_t id : kCheckBoxIds)
    {
        const bool* value = CheckBoxValue(id, mWorking);
        // The flag box shows the opposite of mHideFlags; HandleCommand inverts it again when the
        // box is toggled.
        if (auto* box = FindIn<WGraphic2D>(this, id); box && value)
            box->SetSelected(id == 'hdfl' ? !*value : *value);
    }
    if (auto* software = FindIn<WGraphic2D>(this, 'ssci'))
        software->SetSelected(!mWorking.mHardwareSound);
    if (auto* hardware = FindIn<WGraphic2D>(this, 'hsci'))
        hardware->SetSelected(mWorking.mHardwareSound);

    SetUpHotkeysPanel();

    if (auto* header = FindIn<WGraphic2D>(this, kHotkeyHeaderId))
        header->SetVisible(false);
    // Comes last because choosing a tab sets the range of mScrollSlider, which SetUpHotkeysPanel
    // has just found.
    SelectTab(0);
}

// Finds the scroll slider, which all scrolling tabs share, and fills in the key texts. The slider
// gets no range here, since SelectTab works that out for each tab.
void COptionsScreen::SetUpHotkeysPanel()
{
    auto* top = FindIn<WGraphic2DGroup>(this, kScrollGroupId);
    if (top == nullptr)
        Assert("topcontainer != NULL");
    auto* container = FindIn<WGraphic2DGroup>(top, kScrollContainerId);
    if (container == nullptr)
        Assert("container != NULL");
    mScrollSlider = FindIn<WSlider>(container, kSliderId);
    if (mScrollSlider == nullptr)
        Assert("mHotKeysSlider != NULL");
    if (auto* fill = FindIn<WGraphic2D>(container, kSolidRectId))
        fill->SetVisible(false);
    else
        Assert("solidRect != NULL");
    if (mScrollSlider)
    {
        mScrollSlider->BindBorder(container);
        mScrollSlider->SetSuperCommander(this);
        mScrollSlider->SetValueMessage(kScrollMessage);
        mScrollSlider->AddListener(this);
    }

    for (const auto& [key, id] : kBattleKeyTexts)
    {
        // Makes a one-character string from the key code; a code of 0 gives an empty text.
        const char text[2] = {static_cast<char>(mHotkeys->GetKey(key)), 0};
        SetKeyText(id, text);
    }
    // Stops at the shorter of the hotkey count and the table, so the two may differ in length.
    for (int i = 0; i < kDomainHotkeyCount && i < static_cast<int>(std::size(kDomainKeyTexts)); ++i)
    {
        // The zero entry keeps the later positions in step with the DomainHotkey values.
        if (kDomainKeyTexts[i] == 0)
            continue;
        const char text[2] = {static_cast<char>(mHotkeys->GetKey(static_cast<DomainHotkey>(i))), 0};
        SetKeyText(kDomainKeyTexts[i], text);
    }
    for (const auto& [id, text] : kFixedKeyTexts)
        SetKeyText(id, text);
}

// A missing text box is passed over without a log entry.
void COptionsScreen::SetKeyText(int32_t id, const char* text)
{
    if (auto* box = FindIn<WTextBox>(this, id))
        box->SetTextA(text);
}

// Null means that the tab does not scroll: its table entry is 0, its number is out of range, or
// its view is not in the layout.
WScrollView* COptionsScreen::TabScroller(int32_t tab)
{
    if (tab < 0 || tab >= kTabCount || kTabScrollers[static_cast<size_t>(tab)] == 0)
        return nullptr;
    return FindIn<WScrollView>(this, kTabScrollers[static_cast<size_t>(tab)]);
}

// Shows one panel, hides the others and returns the shared scroll slider to the top for the new
// tab.
void COptionsScreen::SelectTab(int32_t tab)
{
    tab = std::clamp(tab, 0, kTabCount - 1);
    for (int32_t i = 0; i < kTabCount; ++i)
    {
        if (auto* panel = FindIn<WGraphic2D>(this, kTabPanels[static_cast<size_t>(i)]))
            panel->SetVisible(i == tab);
        if (auto* button = FindIn<WGraphic2D>(this, kTabButtons[static_cast<size_t>(i)]))
            button->SetSelected(i == tab);
    }
    auto* sliderGroup = FindIn<WGraphic2D>(this, kScrollGroupId);
    if (sliderGroup == nullptr)
        Assert("sliderGroup");
    WScrollView* scroller = TabScroller(tab);
    if (scroller != nullptr)
    {
        float contentWidth = 0.0f;
        float contentHeight = 0.0f;
        scroller->GetContentSize(&contentWidth, &contentHeight);
        // The distance that can be scrolled: content of 900 in a view of 600 gives 300. Content
        // that fits gives 0, which hides the slider below.
        const int32_t range = std::max(0, static_cast<int32_t>(contentHeight - scroller->GetHeightf()));
        if (mScrollSlider)
        {
            mScrollSlider->SetRange(0, range);
            mScrollSlider->SetValue(0);
        }
        scroller->SetScrollOffset(0.0f, 0.0f);
        if (sliderGroup)
            sliderGroup->SetVisible(range >= 1);
    }
    else if (sliderGroup)
        sliderGroup->SetVisible(false);
    // ApplyScroll uses this to find the view that the slider moves.
    mTab = tab;
}

void COptionsScreen::ApplyScroll()
{
    WScrollView* scroller = TabScroller(mTab);
    // The offset runs against the slider: position 120 gives an offset of -120.
    if (scroller && mScrollSlider)
        scroller->SetScrollOffset(0.0f, -static_cast<float>(mScrollSlider->GetValue()));
}

void COptionsScreen::RefreshResolutionText()
{
    // With no selection (-1) the size already in mWorking is kept and shown, so an unlisted mode
    // survives until an arrow is pressed.
    if (mSelectedResolution >= 0 && mSelectedResolution < static_cast<int32_t>(mResolutions.size()))
    {
        mWorking.mXScreenRes = mResolutions[static_cast<size_t>(mSelectedResolution)].mWidth;
        mWorking.mYScreenRes = mResolutions[static_cast<size_t>(mSelectedResolution)].mHeight;
    }
    auto* text = FindIn<WTextBox>(this, kResolutionTextId);
    if (text == nullptr)
    {
        Assert("textbox != NULL");
        return;
    }
    text->SetTextW(ResolutionText({mWorking.mXScreenRes, mWorking.mYScreenRes}).c_str());
}

void COptionsScreen::RefreshChatFontText()
{
    static constexpr const char* kKeys[] = {"$Common.Options.Chat.Small", "$Common.Options.Chat.Medium",
                                            "$Common.Options.Chat.Large", "$Common.Options.Chat.Extra Large"};
    auto* text = FindIn<WTextBox>(this, kChatFontTextId);
    if (text == nullptr)
    {
        Assert("textbox != NULL");
        return;
    }
    const auto size = static_cast<size_t>(std::clamp(mWorking.mChatFontSize, 0, 3));
    // The label is drawn in the chosen font as a sample. If the font cannot be had, the text still
    // changes and the old font stays.
    if (WFontManager2d* fonts = WFontManager2d::GetInstance())
        if (WFont2d* font = fonts->GetFont(kChatFonts[size]))
            text->SetFont(font);
    text->SetTextByKey(kKeys[size]);
}

// Flips the widget and returns its new state; the caller has to store it. A missing box returns
// false.
bool COptionsScreen::Toggle(int32_t checkBoxId)
{
    auto* box = FindIn<WGraphic2D>(this, checkBoxId);
    if (box == nullptr)
        return false;
    box->SetSelected(!box->IsSelected());
    return box->IsSelected();
}

void COptionsScreen::ApplyVolumes() const
{
    // The master volume scales the others as a percentage: effects 80 with master 50 gives 40.
    // Multiplying before dividing keeps the integer result from dropping to 0.
    const int32_t effects = mWorking.mEffectsVolume * mWorking.mMasterVolume / 100;
    WAudio::SetGroupVolume(0, effects);
    WAudio::SetGroupVolume(2, effects);
    WAudio::SetGroupVolume(1, mWorking.mMusicVolume * mWorking.mMasterVolume / 100);
}

// Only asks for a click; Update plays it, so that a dragged slider does not start a sound for each
// message.
void COptionsScreen::StartPreview()
{
    mPreviewTimer.Start(kClickSeconds, false);
}

// Returns kResultChanged when trees or grass differ from the stored state, otherwise kCmdAccept.
// The caller reports this code and uses it to decide on a rebuild.
int32_t COptionsScreen::Apply()
{
    // A slider left where it started keeps its setting as it was: trees that are off start at
    // 0 and keep their density, and no value comes back rounded to the slider's steps.
    for (const BoundSlider& bound : mSliders)
        if (bound.mSlider->GetValue() != bound.mStartValue)
            StoreSliderValue(bound.mMessage, bound.mSlider->GetValue(), mWorking);
    ApplyVolumes();
    if (mWorking.mMusicVolume == 0)
        WAudio::FadeOutMusic(0.0f);

    // Both comparisons need the old mStored, which is overwritten at the end.
    const bool vegetationChanged = mWorking.ChangesVegetation(mStored);
    const bool fontChanged = mWorking.mChatFontSize != mStored.mChatFontSize;
    if (gGameSettings)
    {
        // The order matters: the reload reads back what was saved, so it has to follow the copy
        // and the write.
        mWorking.ToSettings(*gGameSettings);
        gGameSettings->WriteUserSettings();
        // Also the level of detail and the derived engine values.
        gGameSettings->ReloadUserSettings();
    }
    if (gCameraSpeeds)
    {
        // The settings as read back, within their bounds.
        gCameraSpeeds->SetSpeedPercents(gGameSettings ? gGameSettings->mCameraSpeed : mWorking.mCameraSpeed,
                                        gGameSettings ? gGameSettings->mRotationSpeed : mWorking.mRotationSpeed);
    }
    if (fontChanged && gChatBox)
        gChatBox->Reattach(kChatFonts[static_cast<size_t>(std::clamp(mWorking.mChatFontSize, 0, 3))]);
    // Full screen, the window covers the monitor: keeping the pointer in it keeps it on the screen.
    win32::ConfinePointerToWindow(IsFullscreen() && mWorking.mRestrictMouseToScreen);

    if (gVeskGame && gTerrainEffect)
    {
        if (mWorking.mUseShaders)
        {
            // Loaded on demand, so accepting again with shaders still on does not load the effect
            // a second time.
            if (!gTerrainEffect->IsLoaded())
                gTerrainEffect->Load(kTerrainEffect, {"USE_FOG", "1"});
            gTerrainShaderOn = true;
        }
        else
        {
            if (gTerrainEffect->IsLoaded())
                gTerrainEffect->Release();
            gTerrainShaderOn = false;
            cg::cgGLDisablePrograms();
        }
    }
    // A later Apply now compares with what has just been put into effect.
    mStored = mWorking;
    return vegetationChanged ? kResultChanged : kCmdAccept;
}

int COptionsScreen::HandleCommand(int command, void* ioParam)
{
    // The parameter is read as a 32-bit id, and a null pointer counts as 0.
    const int32_t param = ioParam ? *static_cast<const int32_t*>(ioParam) : 0;
    switch (command)
    {
    case kCmdTab:
        switch (param)
        {
        case 'AOPT':
            SelectTab(2);
            break;
        case 'CHAT':
            SelectTab(3);
            break;
        case 'COPT':
            SelectTab(1);
            break;
        case 'HKEY':
            SelectTab(4);
            break;
        default:
            SelectTab(0);
            break;
        }
        return 1; // a tab, never a screen code for the front end
    case kCmdPrevious:
    case kCmdNext:
    {
        const int32_t step = command == kCmdPrevious ? -1 : 1;
        if (param == kFontParam)
        {
            // Stops at the smallest and largest size instead of wrapping round.
            mWorking.mChatFontSize = std::clamp(mWorking.mChatFontSize + step, 0, 3);
            RefreshChatFontText();
        }
        else if (param == kResolutionParam && !mResolutions.empty())
        {
            // From no selection (-1) either arrow lands on the first entry: -1 + 1 is 0, and -2 is
            // clamped to 0.
            mSelectedResolution = std::clamp(mSelectedResolution + step, 0, static_cast<int32_t>(mResolutions.size()) - 1);
            RefreshResolutionText();
            // A new resolution does not take effect straight away, so the note appears as soon as
            // an arrow is used.
            if (auto* note = FindIn<WGraphic2D>(this, kRestartNoteId))
                note->SetVisible(true);
        }
        return 1;
    }
    case kCmdScrollUp:
    case kCmdScrollDown:
        if (ioParam == nullptr)
            Assert("ioParam != NULL");
        else if (mScrollSlider && ((command == kCmdScrollUp && param == kUpParam) ||
                                   (command == kCmdScrollDown && param == kDownParam)))
        {
            // Clamped, so a step past either end stops there. These commands then go on to the
            // base class as well.
            mScrollSlider->SetClampedValue(mScrollSlider->GetValue() +
                                           (command == kCmdScrollUp ? -kScrollStep : kScrollStep));
            ApplyScroll();
        }
        break;
    case kCmdToggle:
        // Asking for the setting first means that an id without one leaves its box unflipped.
        if (bool* value = CheckBoxValue(param, mWorking))
        {
            const bool checked = Toggle(param);
            *value = param == 'hdfl' ? !checked : checked;
        }
        return 1;
    case kCmdCancel:
        // The edits are in mWorking, so without an Apply there are none in the settings to undo.
        // The command continues to the base class.
        if (gGameSettings)
            gGameSettings->ReloadUserSettings();
        break;
    case kCmdAccept:
    {
        const int32_t result = Apply();
        // The result is reported before the world is rebuilt. What follows reads the local result
        // and globals, not members of this screen.
        ReportToSuper(result);
        if (result == kResultChanged && gVeskGame && gDomainWorld)
            gDomainWorld->RebuildWorld();
        return 1;
    }
    default:
        break;
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}

void COptionsScreen::ListenToMessage(int message, void* ioParam)
{
    // Messages outside the screen's own range are dropped before ioParam is read.
    if (message < kFirstMessage || message > kLastMessage)
        return;
    const int32_t value = ioParam ? *static_cast<const int32_t*>(ioParam) : 0;
    switch (message)
    {
    case kMsgMasterVolume:
    case kMsgEffectsVolume:
    case kMsgMusicVolume:
        // Kept in the copy, so that each slider previews with the others' current positions.
        StoreSliderValue(message, value, mWorking);
        ApplyVolumes();
        // The test sound is an effect, so it says nothing about the music volume and is skipped
        // for that slider.
        if (message != kMsgMusicVolume)
            StartPreview();
        break;
    case kScrollMessage:
        ApplyScroll();
        break;
    default:
        // The two ranges leave out the volumes, handled above, and model quality, which Apply
        // picks up.
        if ((message >= kMsgLodBias && message <= kMsgAnisotropic) ||
            (message >= kMsgRotationSpeed && message <= kMsgChatHistory))
            StoreSliderValue(message, value, mWorking);
        break;
    }
}

int COptionsScreen::HandleInputEvent(int type, WInputEventData data)
{
    if (type == kInputWheel)
    {
        if (FindIn<WGraphic2D>(this, kScrollGroupId) == nullptr)
            Assert("sliderGroup");
        if (mScrollSlider == nullptr)
        {
            Assert("slider");
            return 1;
        }
        // A positive wheel code lowers the value and so moves towards the top. The scroll is
        // applied here directly, without waiting for a slider message.
        mScrollSlider->SetClampedValue(mScrollSlider->GetValue() - kWheelStep * data.mCode);
        ApplyScroll();
        return 1;
    }
    return WMenuScreen::HandleInputEvent(type, data);
}

void COptionsScreen::Update()
{
    // Plays a requested click once the previous one has cooled down. Both timers are started with
    // kClickSeconds, so a request made during the cool-down runs out later than it does and is
    // still heard.
    if (!mPreviewTimer.IsDone() && mCoolDownTimer.IsDone())
    {
        mCoolDownTimer.Start(kClickSeconds, false);
        ++mClickCount;
        if (mTestSound)
            WAudio::PlaySound(mTestSound, 0, mWorking.mEffectsVolume, 255, false, 1.0f, nullptr, 100.0f, 1000000.0f);
        // A zero duration ends the request, so one request gives one click.
        mPreviewTimer.Start(0.0f, false);
    }
    WMenuScreen::Update();
}
