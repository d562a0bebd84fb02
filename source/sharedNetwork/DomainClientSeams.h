#pragma once
// What the domain client calls in the screens and modes built above it: the domain mode, its HUD
// and the mail cache. The domain mode implements IDomainMode (the client finds it on gVeskGame
// when it is made); the HUD and the mail cache set their pointers while they exist. A null pointer
// means there is none (or it is not built yet), and the client skips that work. Main thread only.
#include <cstddef>
#include <cstdint>
#include <string>

class CBuilding;
class CNation;

// One mail the server marked as an alert, as the domain mode keeps it (arrival order).
struct DomainMail
{
    static constexpr size_t kSenderChars = 20;
    static constexpr size_t kSubjectChars = 63;
    static constexpr size_t kBodyChars = 1024;

    uint32_t mMailId = 0;
    uint32_t mValue = 0;      // carried unchanged
    uint32_t mFlags = 0;      // bit 0: an alert
    bool mRead = false;
    std::u16string mSender;   // at most kSenderChars characters
    std::u16string mSubject;  // at most kSubjectChars
    std::u16string mBody;     // at most kBodyChars
};

// The domain mode's operations that the server's messages drive.
class IDomainMode
{
public:
    virtual ~IDomainMode() = default;

    // The nation being played; null before it is bound.
    virtual CNation* GetNation() = 0;
    // Once per mode: the domain's event mapsets.
    virtual void LoadDomainEffects() = 0;
    // A territory's buildings arrived (changed: its map or its buildings differ from before).
    virtual void OnTerritoryReceived(int32_t territory, bool changed) = 0;
    // The "invalid nation" box, then back to the front end.
    virtual void ShowNationInfoFailed() = 0;
    // The building with that id in the current territory becomes the type.
    virtual void ReplaceBuildingType(int32_t buildingId, int32_t type) = 0;

    // Placement: whether a gift is being placed, its index, how many gifts the mode holds, and
    // choosing the type to place again after a build came back.
    virtual bool IsPlacingGift() const = 0;
    virtual int32_t GetGiftIndex() const = 0;
    virtual int32_t GetGiftCount() const = 0;
    virtual void SelectBuildType(int32_t type, bool fromGift, int32_t giftIndex) = 0;

    // The selected building (it refers into the nation's lists); null selects none.
    virtual CBuilding* GetSelectedBuilding() const = 0;
    virtual void SelectBuilding(CBuilding* building) = 0;
    // Starts or stops the building's damage effects to match its damage.
    virtual void ShowDamage(CBuilding& building) = 0;
    // Draws the building anew after its record changed.
    virtual void RedrawBuilding(CBuilding& building) = 0;

    // Appends a mail to the alert list the mode shows one at a time.
    virtual void AddAlertMail(const DomainMail& mail) = 0;
    // After the nation's buildings were cleared: its counts and the current territory.
    virtual void RefreshAfterClear() = 0;
    // Runs one whole frame (the loading sections draw their progress this way).
    virtual void DrawFrame() = 0;
};

// The domain HUD (gDomainHud while it exists).
class IDomainHud
{
public:
    virtual ~IDomainHud() = default;
    // Adds to the loading progress bar.
    virtual void AddProgress(float amount) = 0;
    // The mail button; newly shown it raises its event.
    virtual void ShowNewMailButton(bool show) = 0;
    // Open when the nation has a market.
    virtual void OpenTradeMarket() = 0;
    virtual void OpenItemShop() = 0;
    // Shows the nation's guild name again (widget 'gnme').
    virtual void RefreshGuildName() = 0;
};
extern IDomainHud* gDomainHud;

// The mail cache of the account and nation (gMailCache while it exists).
class IMailCache
{
public:
    virtual ~IMailCache() = default;
    // The received mail message as it came (its id first); skipped when the mail is cached.
    virtual void SaveMailFile(const uint8_t* body, int32_t length) = 0;
};
extern IMailCache* gMailCache;

// The battle server's client while a battle runs (the battle mode owns it).
class CBattleNetIOClient;
extern CBattleNetIOClient* gBattleNetIO;
