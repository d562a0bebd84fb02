/*
 * Brings the whole program up and takes it down again, in an order set by what each part uses.
 * SetUp goes from folders and archives through settings, languages and window to the screen
 * manager, then starts either the model viewer or the front end and loads the game data. ShutDown
 * ends the running mode first, then the screens and services, and the renderer, archives, settings
 * and network last. Several objects are owned by members here and reached elsewhere through global
 * pointers, which are cleared before their objects die.
 */
#include "source/game/CVeskApp.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WFontManager2d.h"
#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WRenderMethodManager.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Io/WAudio.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WGameIni.h"
#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Net/WNetNode.h"
#include "corvalib/Particles/WSpriteParticle.h"
#include "corvalib/Utils/WPolyDumper.h"
#include "platform/steam/SteamApi.h"
#include "platform/wgl/WglExtensions.h"
#include "platform/win32/Win32MessageBox.h"
#include "source/frontend/CCreditsScreen.h"
#include "source/frontend/CMsgDialogNetBox.h"
#include "source/gameiface/CChatBox.h"
#include "source/gameiface/MailCacheSeam.h"
#include "source/game/CGameSettings.h"
#include "source/game/CTutorialTips.h"
#include "source/game/CVeskTipHost.h"
#include "source/game/DamagedInstallation.h"
#include "platform/win32/Win32Shell.h"
#include "source/game/OldInstallMigration.h"
#include "source/game/PerUserFolder.h"
#include "source/game/TextFilters.h"
#include "source/graphics/CUnitDisplay.h"
#include "source/graphics/WModelEffect.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/LoadingLanguageException.h"
#include "source/sharedNetwork/TextDatabase.h"
#include "source/sharedNetwork/UserInfo.h"

#include <cstdlib>
#include <ctime>
#include <locale.h>

CFrontEnd* gFrontEnd = nullptr;
WPolyDumper* gPolyDumper = nullptr;

namespace
{
constexpr int kVersion[4] = {1, 51, 0, 0};
constexpr const char* kInitArchive = "blockfiles/init.blk";
constexpr const char* kCommonArchive = "blockfiles/common.blk";
constexpr int kInterfaceReferenceHeight = 768;
// Colours here carry alpha in the lowest byte, so 0xFF alone is black at full opacity.
constexpr uint32_t kOpaqueBlack = 0x000000FF;
constexpr uint32_t kBackdropColour = 128; // black, alpha 128
constexpr int kMaxFonts = 10;
// Sprite particles made ahead, so effects do not allocate while they play.
constexpr int kSpriteParticlePool = 1000;
} // namespace

CVeskApp::CVeskApp()
{
    // Made in the constructor and deleted in the destructor, so it exists throughout SetUp and
    // ShutDown, which writes its counts to a file.
    gPolyDumper = new WPolyDumper;
}

CVeskApp::~CVeskApp()
{
    delete gPolyDumper;
    gPolyDumper = nullptr;
}

void CVeskApp::SetUp()
{
    LogMessage("CVeskApp Setup\n");
    LogMessage("Version %d.%d.%d.%d", kVersion[0], kVersion[1], kVersion[2], kVersion[3]);
    // Numbers in data and settings files are read the same way whatever the user's locale.
    setlocale(LC_ALL, "C");

    // Comes first because the migration on the next line is given the folder found here.
    SetUpPerUserFolder();
    MigrateOldInstallation(gPerUserFolder);

    // The search list starts empty and gets the program folder before the archives are opened.
    WFile::ClearSearchDirs();
    WFile::AddSearchDir("./", false);
    {
        // Silences reports of missing files for this block only, since either archive may be
        // absent.
        WQuietMissingFiles quiet;
        for (const char* archive : {kInitArchive, kCommonArchive})
        {
            // A missing archive leaves its files to the loose folders; a refused one would bring
            // a message for every file it holds and screens without text.
            if (LoadBlockFile(archive) != 0 && IsInstalledFilePresent(archive))
                QuitForDamagedFile(archive);
        }
    }

    // Settings come before the processor binding, interface scale, language and window, all of
    // which read them.
    gGameSettings = new CGameSettings;
    gGameSettings->Load();
    if (!gGameSettings->mMultithreaded)
        win32::BindToFirstProcessor();

    gRenderState->SetScaling(true);
    gRenderState->SetReferenceHeight(kInterfaceReferenceHeight);
    gRenderState->SetScaleFactor(gGameSettings->mGUIScale);

    LoadLanguages();
    // The folder is named after the language that was really selected, so this must follow
    // LoadLanguages. With no current language no folder is added.
    if (const TextLanguage* language = gTextDatabase.GetCurrentLanguage())
    {
        const std::string folder = "./Language/" + language->GetName() + "/";
        WFile::PushSearchDir(folder.c_str(), false);
    }
    // The seed has a resolution of one second, so two starts within the same second share it.
    RandomSeed(static_cast<uint32_t>(std::time(nullptr)));

    SetUpWindow();

    WNetStartUp();
    WApplication::SetUp();
    for (int frame = 0; frame < 2; ++frame)
    {
        gRenderState->SetClearColor(kOpaqueBlack);
        gRenderer->BeginFrame();
        gRenderer->EndFrame();
    }
    WImageSPA::SetFallbackName("gui/general/vesk.spa");

    WAudio::AddSoundList("audio/master_sounds.slb");
    WAudio::SetGroupScale(0, 0.25f);
    WEventMap::Init();
    // The result is not checked: if the list is refused, GetNames returns empty lists and start-up
    // goes on.
    mSoundtrack.Load("audio/soundtrack.slb");
    WFontManager2d* fonts = WFontManager2d::GetInstance();
    fonts->Init(kMaxFonts);
    // One list serves every language.
    fonts->LoadFontList("fonts/fontlist_russian.slb");
    // Registered before the first screen is started, so that layouts loaded later can create this
    // pane type.
    RegisterPaneFactory(CCreditsScreen::kPaneType, CreateCreditsPane);

    const WViewerSettings viewerSettings = ReadViewerSettings();

    // The tip host below is built on this manager, so it has to exist first.
    mScreenManager = new WScreenManager;
    mScreenManager->SetSuperCommander(this);
    mScreenManager->CreateBaseGroup();
    CreateMessageBoxManager();
    mTipHost = std::make_unique<CVeskTipHost>(mScreenManager);
    // The tips keep a plain pointer and do not own the host; ShutDown clears it before the host is
    // destroyed.
    gTutorialTips.SetScreenHost(mTipHost.get());
    mNetMessageBox = std::make_unique<CMsgDialogNetBox>();
    gNetMessageBox = mNetMessageBox.get();
    CreateCursors();
    mScreenManager->SetDimColour(kBackdropColour);
    CreateTooltip();

    // Only one of the two is started, chosen by the settings read above. Both begin before the
    // card list and unit display are loaded below.
    if (viewerSettings.mViewerMode != 0)
        StartModelViewer(viewerSettings);
    else
        StartFrontEnd();

    // A list that already exists is kept and only loaded.
    if (!gCardList)
        gCardList = new CCardList;
    gCardList->Load();
    // A missing graphics table leaves the unit display without units; the program goes on.
    gUnitDisplay->Setup();
    LoadDomainServerValues();
    WSpriteParticle::Preallocate(kSpriteParticlePool);
    ConfinePointerWhenAsked();
    mChatBox = std::make_unique<CChatBox>();
    gChatBox = mChatBox.get();
    mMailCache = std::make_unique<CMailCache>();
    LoadTextFilters();
}

void CVeskApp::LoadLanguages()
{
    // A failed load ends the process after the message box, so the rest of SetUp does not run
    // without texts.
    try
    {
        gTextDatabase.LoadLanguages("Language", "*");
        // A name that is not loaded leaves no current language: texts then show their keys.
        gTextDatabase.SetLanguage(gGameSettings->mLanguage);
    }
    catch (const LoadingLanguageException& exception)
    {
        win32::MessageBox(nullptr, exception.what(), "Error Loading Language", win32::MB_OK);
        std::exit(1);
    }
}

void CVeskApp::SetUpWindow()
{
    CGameSettings& settings = *gGameSettings;
    // The desktop size applies to full screen only. It replaces the configured size in the
    // settings object, so later readers see the size really used.
    if (settings.mUseDesktopRes && settings.mFullScreen)
    {
        int top = 0;
        int left = 0;
        int width = 0;
        int height = 0;
        GetAdapterMonitorRect(settings.mAdapter, &top, &left, &width, &height);
        // No monitor answers an empty rectangle: keep the configured size then.
        if (width > 0 && height > 0)
        {
            settings.mXScreenRes = width;
            settings.mYScreenRes = height;
        }
    }
    {
        int top = 0;
        int left = 0;
        int monitorWidth = 0;
        int monitorHeight = 0;
        // Asked again because this check applies to windowed mode and configured sizes too, not
        // just to the case above. It has to come before SetupWindow, which takes the corrected
        // size.
        GetAdapterMonitorRect(settings.mAdapter, &top, &left, &monitorWidth, &monitorHeight);
        settings.KeepWindowSizeUsable(monitorWidth, monitorHeight);
    }
    SetupWindow(settings.mXScreenRes, settings.mYScreenRes, settings.mFrequency, this, u"VESK", settings.mFullScreen,
                settings.mMultiSampling, settings.mAdapter);

    WASSERT_TEXT(gRenderState != nullptr, "gRenderState != NULL");
    gRenderState->Setup();
    // The render state gets the same size as the window, after any correction made above.
    gRenderState->SetScreenSize(settings.mXScreenRes, settings.mYScreenRes);
    gRenderer->Init();

    // With vertical sync on, the driver's default stays.
    if (!settings.mVerticalSync && IsWGLExtensionSupported("WGL_EXT_swap_control"))
    {
        // wglGetProcAddress needs a current OpenGL context, so this cannot move ahead of the
        // window set-up.
        const auto swapInterval =
            reinterpret_cast<wgl::PFNWGLSWAPINTERVALEXTPROC>(wgl::wglGetProcAddress("wglSwapIntervalEXT"));
        // The lookup can still return null. An interval of 0 makes buffer swaps stop waiting for
        // the vertical retrace.
        if (swapInterval)
            swapInterval(0);
    }
}

void CVeskApp::ConfinePointerWhenAsked() const
{
    // A windowed program leaves the pointer free whatever the setting says. The null test covers a
    // call made while no settings exist.
    if (IsFullscreen() && gGameSettings && gGameSettings->mRestrictMouseToScreen)
        win32::ConfinePointerToWindow(true);
}

void CVeskApp::ShutDown()
{
    // The running mode goes first, while the screen manager, fonts and renderer it may use are
    // still there.
    KillFrontEnd(true);
    KillGameMode();
    KillModelViewer();

    // The global is cleared before its object is destroyed, so no code reached from the destructor
    // finds a half-destroyed box through it.
    gNetMessageBox = nullptr;
    mNetMessageBox.reset();
    // Deletes the chat client too, while the network still runs.
    gChatBox = nullptr;
    mChatBox.reset();
    mMailCache.reset();
    DestroyMessageBoxManager();
    // From here ShowTip finds no host and returns 0. The host was built on the screen manager, so
    // it is released before the manager is deleted.
    gTutorialTips.SetScreenHost(nullptr);
    mTipHost.reset();
    delete mScreenManager;
    mScreenManager = nullptr;

    DeleteUserInfo();
    // Past the login screen the login client is still alive; it goes before the network stops.
    DeleteLoginClient(PACKET_ID_EXITGAME);
    DestroyTooltip();
    // Only the Unload call needs the test, as deleting a null pointer does nothing.
    if (gCardList)
        gCardList->Unload();
    delete gCardList;
    gCardList = nullptr;
    gUnitDisplay->Shutdown();
    if (WFontManager2d* fonts = WFontManager2d::GetInstance())
    {
        // The list is freed through the manager, so this must come before the manager is deleted.
        fonts->FreeList();
        delete fonts;
    }
    FreeTextFilters();
    UnloadDomainServerValues();
    WEventMap::Shutdown();
    gModelEffect.Release();
    WRenderMethodManager::DeleteAll();
    // Renderer and render state are stopped in the reverse of the order in which SetUpWindow
    // starts them.
    gRenderer->Shutdown();
    gRenderState->Shutdown();
    DestroyCursors();
    gPolyDumper->Dump("polycounts.csv", "POLY COUNTS\n");
    // The archives stay open until the screens, fonts and renderer that read from them are gone.
    UnloadBlockFile(kInitArchive);
    UnloadBlockFile(kCommonArchive);
    WImageSPA::ClearFallbackName();
    // The audio system's playlist points into the list: let go of it first.
    StopSoundtrack();
    mSoundtrack.Free();
    WAudio::FreeSoundLists();
    SteamAPI_Shutdown();
    // gGameSettings is null while the two calls at the end run, so code reached from them must not
    // rely on it.
    delete gGameSettings;
    gGameSettings = nullptr;
    WApplication::ShutDown();
    // SetUp starts the network before WApplication, so it is stopped after it.
    WNetShutDown();
}

// Needs no viewer object: ReadSettings is static and works on a fresh record, so SetUp can learn
// the mode before deciding whether to start the viewer.
WViewerSettings ReadViewerSettings()
{
    WViewerSettings settings;
    WModelViewer::ReadSettings(settings);
    return settings;
}
