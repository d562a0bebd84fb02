// The item choice's packet handler on arbitrary bodies of the unit and item messages it follows,
// each applied by the domain client first as in the program: the grid is rebuilt from whatever
// lists arrive and a unit gone closes the dialog, but nothing may crash or read outside a body.
// The grid's ids are the empty slot followed by at most the nation's items.
#include "source/gameiface/CItemEquipDialog.h"
#include "tests/fuzz/FuzzItemDialogs.h"
#include "tests/fuzz/FuzzPacket.h"

#include <array>

namespace
{
constexpr std::array<uint32_t, 8> kIds = {4007, 4016, 4019, 4031, 4031, 4032, 4032, 9999};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzItemWorld* const world = FuzzItemWorldFor(size);
    if (world == nullptr)
        return 0;
    const bool weapon = (data[0] & 0x80) == 0;
    auto* const dialog = new CItemEquipDialog(nullptr, kFuzzUnitId,
                                              weapon ? CItemEquipDialog::kItemTypeWeapon : CItemEquipDialog::kItemTypeArmour);
    WMenuScreen::LoadScreen(CItemEquipDialog::kLayout, nullptr, dialog, false);
    FuzzItemWorld::FromDomain(*dialog, FuzzPacketBody(data, size, kIds));
    const NationInfo& record = *world->Nation().GetNation();
    const size_t owned = (weapon ? record.mWeapons : record.mArmour).size();
    if (dialog->IsGridBuilt() && (dialog->GetItemIds().empty() || dialog->GetItemIds().size() > owned + 1))
        __builtin_trap();
    delete dialog;
    return 0;
}
