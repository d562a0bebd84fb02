#pragma once
// The card information pane the domain's card dialogs share (card management, create unit,
// graveyard): the card's name and kind, its statistics in the troop pane 'Tsci' or the spell pane
// 'Ssci', its rarity with the frame 'cdbr', its faction's background 'cdbg', optionally the
// copies the nation holds in each state, and its model in the dialog's 3D view.

#include <cstdint>

class CVeskViewerPane;
class CardArmy;
class WGraphic;
class WGraphicGroup;
struct CARDDEF;

namespace cardinfo
{
// A text box of `container` set to "%d"; a missing one is skipped.
void SetIntText(int32_t id, int32_t value, WGraphic* container);
// "%.1f" (rounded, unlike SetTextboxFloat's cut) without a ".0" (2.0 shows 2, 2.5 shows 2.5); a
// missing text box is skipped.
void SetFloatText(int32_t id, float value, WGraphic* container);

// The rarity's text key and frame image (null: none). A rare card whose tier code is 53 shows as
// ultra-rare.
struct RarityLook
{
    const char* key;
    const char* frame;
};
RarityLook RarityOf(int32_t rarity, int32_t tierCode);
// The background of the first faction bit set; the neutral one with all seven low bits; null
// without a bit.
const char* FactionBackground(uint32_t factions);
// Non-zero attack slots × 0.25.
float AttackRate(const CARDDEF& card);

// The rarity frame 'cdbr' and, when asked, the faction background 'cdbg' of the card; missing
// sprites are skipped.
void ShowCardLook(WGraphic* dialog, const CARDDEF& card, bool withBackground = true);

struct Pane
{
    WGraphic* dialog = nullptr;      // holds 'nmtx', 'spdt', the holdings and the two panes
    WGraphic* troopPane = nullptr;   // 'Tsci'
    WGraphic* spellPane = nullptr;   // 'Ssci'
    CVeskViewerPane* viewer = nullptr;
};
// Fills the pane for the card. The background is reloaded only when `previousFactions` (-1: no
// card shown before) differs from the card's; the holdings are written when given.
void ShowCard(const Pane& pane, const CARDDEF& card, int64_t previousFactions, const CardArmy* holdings);
} // namespace cardinfo
