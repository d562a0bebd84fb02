/*
 * Reads the building table into one memory image and answers lookups in it by index, id, record
 * address or faction. Load runs the steps in order: LoadBuildingFile checks the offsets and texts
 * it relies on and publishes mBuildings, MatchStats pairs types with stat records, and
 * LoadPointLists reads the point lists that variants name. mBuildings and the entries of
 * mTypeStats point into the image held by mFile, so they live only as long as it does. The
 * number-range predicates at the end are static and need no loaded data.
 */
#include "source/sharedNetwork/CBuildingManager.h"

#include "source/sharedNetwork/TableFileChecks.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WPointList.h"
#include "corvalib/Utils/WStringUtils.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

// Constructing a manager does not set this pointer; it has to be assigned separately before use.
CBuildingManager* gBuildingManager = nullptr;

namespace
{
constexpr const char* kBuildingFileName = "buildings/building_list.slb";
constexpr const char* kScriptFileName = "buildings/script_list.slb";

bool InRange(int32_t value, int32_t first, int32_t last)
{
    return value >= first && value <= last;
}
} // namespace

CBuildingManager::CBuildingManager() = default;

CBuildingManager::~CBuildingManager() = default;

void CBuildingManager::Load()
{
    if (mLoaded)
        return;
    // Set before any work is done, so a load that fails is not tried again by later calls.
    mLoaded = true;
    // Filled by LoadBuildingFile with, for each variant position, the indices of the types that
    // name a point file there. LoadPointLists then visits just those instead of every variant of
    // every type.
    PointListNamers namers;
    if (LoadBuildingFile(namers))
    {
        WASSERT_TEXT(mBuildings->buildingTypeInfoCount == mBuildings->buildingStatCount,
                     "mBuildings->buildingTypeInfoCount == mBuildings->buildingStatCount");
        WASSERT_TEXT(mBuildings->buildingStatCount > 0 && mBuildings->buildingStatCount <= kMaxBuildingTypes,
                     "mBuildings->buildingStatCount > 0 && mBuildings->buildingStatCount < 9999");
        WASSERT_TEXT(mBuildings->buildingTypeInfoCount > 0 && mBuildings->buildingTypeInfoCount <= kMaxBuildingTypes,
                     "mBuildings->buildingTypeInfoCount > 0 && mBuildings->buildingTypeInfoCount < 9999");
        MatchStats();
        LoadPointLists(namers);
    }
    // Runs whether or not the building file loaded, so scripts can be available while the building
    // lookups are not.
    mScripts.Load(kScriptFileName);
}

namespace
{
// A variant's model levels with their pieces, model names and bindings, inside the file.
bool HoldsDetailLevels(const WSlkImage& file, const BuildingVariant& variant)
{
    // With no levels the pointer is not looked at, so its value does not matter.
    if (variant.numDetailLevels == 0)
        return true;
    // The level array has to be proven inside the file before the loop reads a pieces pointer from
    // it.
    if (!file.HoldsRecords(variant.detailLevels.Get(), variant.numDetailLevels))
        return false;
    for (int32_t level = 0; level < variant.numDetailLevels; ++level)
    {
        const WPieceDescription* piece = variant.detailLevels[level].pieces.Get();
        // The order of the tests matters: the piece itself must lie inside the file before its
        // modelName, bindings and bindingCount are read. Only the first piece of a level is
        // checked.
        if (!file.HoldsRecords(piece, 1) || !TableHoldsText(file, piece->modelName) ||
            !file.HoldsRecords(piece->bindings.Get(), piece->bindingCount))
            return false;
        for (uint32_t binding = 0; binding < piece->bindingCount; ++binding)
            if (!TableHoldsText(file, piece->bindings[binding].name))
                return false;
    }
    return true;
}
} // namespace

bool CBuildingManager::LoadBuildingFile(PointListNamers& namers)
{
    // The checks work on a local image, and the members change only after all of them pass. On
    // failure the image goes away with this scope and mFile and mBuildings keep their previous
    // values.
    WSlkImage file;
    if (!file.Load(kBuildingFileName, true))
    {
        LogMessage("Building file %s could not be loaded\n", kBuildingFileName);
        return false;
    }
    // The header's counts and pointers may be read only once the file is known to be at least as
    // long as the header.
    if (file.GetLength() < static_cast<int32_t>(sizeof(BuildingListRoot)))
    {
        LogMessage("Building file %s: too short for its header\n", kBuildingFileName);
        return false;
    }
    const auto* root = static_cast<const BuildingListRoot*>(file.GetData());
    // The counts come from the file itself, so both record arrays are checked against its length
    // before anything indexes them.
    if (!file.HoldsRecords(root->buildingTypeInfo.Get(), root->buildingTypeInfoCount) ||
        !file.HoldsRecords(root->buildingStats.Get(), root->buildingStatCount))
    {
        LogMessage("Building file %s: %d types or %d stat records do not lie inside the file\n", kBuildingFileName,
                   root->buildingTypeInfoCount, root->buildingStatCount);
        return false;
    }
    for (int32_t i = 0; i < root->buildingTypeInfoCount; ++i)
    {
        const BuildingTypeInfo& info = root->buildingTypeInfo[i];
        // Once one text or level fails, the flag ends the variant loop and the whole file is
        // rejected, not just this type.
        bool textsInside = TableHoldsText(file, info.name);
        for (int v = 0; v < kNumBuildingVariants && textsInside; ++v)
        {
            const BuildingVariant& variant = info.variants[v];
            textsInside = TableHoldsText(file, variant.pointFile) && HoldsDetailLevels(file, variant);
            const char* pointFile = variant.pointFile.Get();
            // A null or empty name means the variant has no point list, so it is not queued. The
            // names that are queued can later be passed to strlen without a null check.
            if (textsInside && pointFile && pointFile[0] != '\0')
                namers[static_cast<size_t>(v)].push_back(i);
        }
        if (!textsInside)
        {
            LogMessage("Building file %s: type %d: a text or model level lies outside the file\n", kBuildingFileName, i);
            return false;
        }
    }
    // root points into the image's data, so moving the image must leave its buffer at the same
    // address for mBuildings to stay valid.
    mFile = std::move(file);
    mBuildings = root;
    return true;
}

void CBuildingManager::MatchStats()
{
    const int32_t numStats = mBuildings->buildingStatCount;
    const int32_t numTypes = mBuildings->buildingTypeInfoCount;
    const BuildingStats* const stats = mBuildings->buildingStats.Get();
    const BuildingTypeInfo* const types = mBuildings->buildingTypeInfo.Get();
    // One slot per type, null until a stat record with the type's id is found. GetTypeStats relies
    // on this size when it indexes with a valid type index.
    mTypeStats.assign(static_cast<size_t>(numTypes), nullptr);

    // Stat records in rising id order (as data sets list them) have unique ids and can be
    // searched in place, with no sorted copy.
    bool rising = true;
    // The comparison is strict, so a repeated id also counts as not rising and leads to the
    // sorted-copy path below.
    for (int32_t s = 1; s < numStats && rising; ++s)
        rising = stats[s - 1].id < stats[s].id;
    if (rising)
    {
        const auto byId = [](const BuildingStats& record, uint32_t id) { return record.id < id; };
        for (int32_t gIndex = 0; gIndex < numTypes; ++gIndex)
        {
            const uint32_t typeId = types[gIndex].typeId;
            // Types and stats mostly pair up by position.
            const BuildingStats* match = gIndex < numStats && stats[gIndex].id == typeId
                                             ? &stats[gIndex]
                                             : std::lower_bound(stats, stats + numStats, typeId, byId);
            // lower_bound returns the first id that is not smaller, which may be the end or a
            // different id, so both are tested. With stat ids 10, 20, 30 and type ids 10, 30, type
            // 0 matches by position, while type 1 sees 20 at its own position and the search finds
            // record 2.
            if (match != stats + numStats && match->id == typeId)
                mTypeStats[static_cast<size_t>(gIndex)] = match;
            WASSERT_TEXT(mTypeStats[static_cast<size_t>(gIndex)] != nullptr,
                         "mBuildings->buildingTypeInfo[gIndex].stats != NULL");
        }
        return;
    }

    // Stat records by id, the first of an id first: each type takes the first record of its id.
    std::vector<std::pair<uint32_t, int32_t>> byId;
    byId.reserve(static_cast<size_t>(numStats));
    for (int32_t s = 0; s < numStats; ++s)
        byId.emplace_back(mBuildings->buildingStats[s].id, s);
    // Pairs sort by id and then by record index. Ids 7, 3, 7 become (3,1), (7,0), (7,2), and
    // searching for (7,0) lands on record 0, the earliest with that id.
    std::sort(byId.begin(), byId.end());
    for (int32_t gIndex = 0; gIndex < numTypes; ++gIndex)
    {
        const uint32_t typeId = mBuildings->buildingTypeInfo[gIndex].typeId;
        const auto match = std::lower_bound(byId.begin(), byId.end(), std::make_pair(typeId, int32_t{0}));
        if (match != byId.end() && match->first == typeId)
            mTypeStats[static_cast<size_t>(gIndex)] = &mBuildings->buildingStats[match->second];
        WASSERT_TEXT(mTypeStats[static_cast<size_t>(gIndex)] != nullptr,
                     "mBuildings->buildingTypeInfo[gIndex].stats != NULL");
    }
}

void CBuildingManager::LoadPointLists(const PointListNamers& namers)
{
    const int32_t numTypes = mBuildings->buildingTypeInfoCount;
    const BuildingTypeInfo* const types = mBuildings->buildingTypeInfo.Get();
    // Sized when the first list loads: a data set without point lists costs no slot per variant.
    mPoints.clear();
    char scratch[WSTRING_LENGTH]; // the longest name the string helpers format
    for (int variant = 0; variant < kNumBuildingVariants; ++variant)
    {
        for (const int32_t type : namers[static_cast<size_t>(variant)])
        {
            const char* pointFile = types[type].variants[variant].pointFile.Get();
            // Safe to measure because LoadBuildingFile queued only names that are non-null and
            // passed TableHoldsText.
            const size_t length = std::strlen(pointFile);
            if (length >= sizeof(scratch))
            {
                LogMessage("Building type %d: point-list name of %zu characters is too long\n", type, length);
                continue;
            }
            // Copies the terminator too. The name is changed in a scratch copy because the
            // original text belongs to the read-only file image.
            std::memcpy(scratch, pointFile, length + 1);
            // A variant whose .wpo file does not exist is passed over without a message, and its
            // slot stays null.
            if (!ReplaceExtension(scratch, ".wpo") || !WFile::FileExists(scratch))
                continue;
            std::unique_ptr<WPointList> points = WPointList::LoadFromFile(scratch);
            if (!points)
                continue;
            if (mPoints.empty())
                mPoints.resize(static_cast<size_t>(numTypes) * kNumBuildingVariants);
            // Slots run type by type, so with 5 variants per type, type 2 variant 1 would be slot
            // 11. GetVariantPoints computes the same index and must change together with this
            // line.
            mPoints[static_cast<size_t>(type) * kNumBuildingVariants + static_cast<size_t>(variant)] = std::move(points);
        }
    }
}

int32_t CBuildingManager::GetNumBuildingTypes() const
{
    if (!mBuildings)
    {
        LogAssertFailure("mBuildings", __FILE__, __LINE__);
        return 0;
    }
    WASSERT_TEXT(mBuildings->buildingStatCount == mBuildings->buildingTypeInfoCount,
                 "mBuildings->buildingStatCount == mBuildings->buildingTypeInfoCount");
    // The stat count stands for the number of types only while the two counts are equal, which the
    // assertion above checks.
    return mBuildings->buildingStatCount;
}

// The int8_t parameter can reach only indices 0 to 127. Negative or too large values, or no loaded
// table, give null.
const BuildingTypeInfo* CBuildingManager::GetTypeInfo(int8_t type) const
{
    if (!mBuildings || type < 0 || type >= mBuildings->buildingTypeInfoCount)
        return nullptr;
    return &mBuildings->buildingTypeInfo[type];
}

uint32_t CBuildingManager::GetTypeId(int8_t type) const
{
    WASSERT(mBuildings);
    const BuildingTypeInfo* info = GetTypeInfo(type);
    // An index outside the table yields 0 rather than an error.
    return info ? info->typeId : 0;
}

// Scans from the front, so the first type wins if an id occurs twice. A miss, including a call
// with no table loaded, is logged and returns kNoBuildingType.
int32_t CBuildingManager::FindTypeIndex(uint32_t typeCode) const
{
    if (mBuildings)
    {
        for (int32_t i = 0; i < mBuildings->buildingTypeInfoCount; ++i)
        {
            if (mBuildings->buildingTypeInfo[i].typeId == typeCode)
                return i;
        }
    }
    // Four characters and the terminator.
    char code[5];
    LogMessage("ERROR: '%s' (building) not available\n", FourCCToString(typeCode, code));
    return kNoBuildingType;
}

// Takes a position in the stat array, which need not equal a type's index; GetTypeStats gives the
// record matched by id.
const BuildingStats* CBuildingManager::GetStat(int32_t index) const
{
    if (!mBuildings || index < 0 || index >= mBuildings->buildingStatCount)
    {
        LogAssertFailure("index >= 0 && index < mBuildings->buildingStatCount", __FILE__, __LINE__);
        return nullptr;
    }
    return &mBuildings->buildingStats[index];
}

// Recovers the index from the record's address, so info must point into the loaded table; a copy
// of a record gives -1.
int32_t CBuildingManager::IndexOf(const BuildingTypeInfo* info) const
{
    if (!mBuildings || !info)
        return -1;
    const BuildingTypeInfo* first = mBuildings->buildingTypeInfo.Get();
    // Compared as integers because ordering pointers that may not belong to the same array is not
    // well defined.
    const auto at = reinterpret_cast<uintptr_t>(info);
    const auto begin = reinterpret_cast<uintptr_t>(first);
    const uintptr_t end = begin + static_cast<uintptr_t>(mBuildings->buildingTypeInfoCount) * sizeof(BuildingTypeInfo);
    // The remainder test rejects addresses in the middle of a record.
    if (at < begin || at >= end || (at - begin) % sizeof(BuildingTypeInfo) != 0)
        return -1;
    return static_cast<int32_t>((at - begin) / sizeof(BuildingTypeInfo));
}

const BuildingStats* CBuildingManager::GetTypeStats(const BuildingTypeInfo* info) const
{
    const int32_t index = IndexOf(info);
    return index < 0 ? nullptr : mTypeStats[static_cast<size_t>(index)];
}

// Returns the first variant of that faction. The result points into info itself, so
// GetVariantPoints accepts it only if info is a record of the loaded table, not a copy.
const BuildingVariant* CBuildingManager::FindFactionVariant(const BuildingTypeInfo* info, uint8_t faction)
{
    if (!info)
        return nullptr;
    for (const BuildingVariant& variant : info->variants)
    {
        if (variant.faction == faction)
            return &variant;
    }
    return nullptr;
}

const WPointList* CBuildingManager::GetVariantPoints(const BuildingVariant* variant) const
{
    if (!mBuildings || !variant)
        return nullptr;
    const auto at = reinterpret_cast<uintptr_t>(variant);
    const auto begin = reinterpret_cast<uintptr_t>(mBuildings->buildingTypeInfo.Get());
    const uintptr_t end = begin + static_cast<uintptr_t>(mBuildings->buildingTypeInfoCount) * sizeof(BuildingTypeInfo);
    if (at < begin || at >= end)
        return nullptr;
    // Splits the address into a type index and an offset inside that record. If a record had 200
    // bytes with 5 variants of 32 bytes starting at 40, byte 472 would give type 2 and offset 72,
    // hence variant (72 - 40) / 32 = 1.
    const uintptr_t type = (at - begin) / sizeof(BuildingTypeInfo);
    const uintptr_t inRecord = (at - begin) % sizeof(BuildingTypeInfo);
    const uintptr_t variantsStart = offsetof(BuildingTypeInfo, variants);
    // The first test must come first: the values are unsigned, so subtracting variantsStart from a
    // smaller offset would wrap. The last test rejects fields that follow the variants array.
    if (inRecord < variantsStart || (inRecord - variantsStart) % sizeof(BuildingVariant) != 0 ||
        (inRecord - variantsStart) / sizeof(BuildingVariant) >= kNumBuildingVariants)
        return nullptr;
    const size_t slot = type * kNumBuildingVariants + (inRecord - variantsStart) / sizeof(BuildingVariant);
    // mPoints stays empty when no list was loaded, so the size check covers that case as well.
    return slot < mPoints.size() ? mPoints[slot].get() : nullptr;
}

// Drops the whole building table, not only the point lists. Pointers handed out earlier to types,
// variants, stats or point lists must not be used afterwards; mScripts is left alone.
void CBuildingManager::FreePointLists()
{
    mPoints.clear();
    mTypeStats.clear();
    mBuildings = nullptr;
    mFile.Free();
}

const ScriptListEntry* CBuildingManager::GetScript(int32_t scriptID) const
{
    return mScripts.GetScript(scriptID);
}

// These ranges cover exactly the numbers listed in kGroups of IsSameTypeGroup, so the two must be
// kept in step.
bool CBuildingManager::IsGroupedType(int32_t type)
{
    return InRange(type, 17, 27) || InRange(type, 35, 38);
}

bool CBuildingManager::IsType28To31(int32_t type)
{
    return InRange(type, 28, 31);
}

// Exactly the members of the last two rows of kGroups, {26, 35, 36} and {27, 37, 38}.
bool CBuildingManager::IsGroupEndType(int32_t type)
{
    return type == 26 || type == 27 || InRange(type, 35, 38);
}

// Both numbers must be in the same row: 26 and 36 match, 26 and 27 do not. A type in no row does
// not match even itself, so 5 and 5 give false.
bool CBuildingManager::IsSameTypeGroup(int32_t first, int32_t second)
{
    static constexpr int32_t kGroups[][3] = {{17, 18, 19}, {20, 21, 22}, {23, 24, 25}, {26, 35, 36}, {27, 37, 38}};
    for (const auto& group : kGroups)
    {
        const auto holds = [&group](int32_t type) { return type == group[0] || type == group[1] || type == group[2]; };
        if (holds(first) && holds(second))
            return true;
    }
    return false;
}

bool CBuildingManager::IsType5Or6Or12(int32_t type)
{
    return type == 5 || type == 6 || type == 12;
}

// Overlaps IsType5Or6Or12 only in type 5; types 6 and 12 are not included.
bool CBuildingManager::IsPermanentBuildingType(int32_t type)
{
    return type == 4 || type == 5 || type == 11 || type == 13 || type == 14;
}

// Forwards to the static member, so the list of numbers is kept in one place.
bool IsType5Or6Or12(int32_t type)
{
    return CBuildingManager::IsType5Or6Or12(type);
}
