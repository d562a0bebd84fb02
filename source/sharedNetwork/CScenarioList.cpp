/*
 * Loads the scenario and campaign files, checks that their records lie inside the loaded images,
 * and answers lookups from them. Results point straight into those images, so an entry from
 * GetScenario is invalid after the next Load or Unload. Scenarios are found through an id index
 * built by Load, campaigns by a scan. Either file can be refused while the other stays usable.
 */
#include "source/sharedNetwork/CScenarioList.h"

#include "corvalib/Debug/WLog.h"

#include <algorithm>

CScenarioList* gScenarioList = nullptr;

namespace
{
constexpr const char* kScenarioFileName = "battle/scenario_list.slb";
constexpr const char* kCampaignFileName = "battle/campaign.slb";

bool HoldsOptionalText(const WSlkImage& image, const RelPtr<const char>& text)
{
    // Null passes, so code that uses such a text must test it first, as LoadScenarioFile does with
    // mDataFile.
    return text.IsNull() || image.HoldsText(text.Get());
}

bool CheckScenarioFile(const WSlkImage& image)
{
    const auto* root = static_cast<const ScenarioListFile*>(image.GetData());
    // The order matters: the root record must be known to lie in the image before its count and
    // entry pointer are read.
    if (!image.HoldsRecords(root, 1) || !image.HoldsRecords(root->mEntries.Get(), root->mCount))
    {
        LogMessage("CScenarioList: '%s' refused: its entries lie outside the file\n", kScenarioFileName);
        return false;
    }
    for (int i = 0; i < root->mCount; ++i)
    {
        const ScenarioEntry& entry = root->mEntries[i];
        if (!HoldsOptionalText(image, entry.mDataFile) || !HoldsOptionalText(image, entry.mTextNamespace) ||
            !HoldsOptionalText(image, entry.mTitle))
        {
            LogMessage("CScenarioList: '%s' refused: scenario %d has a text outside the file\n", kScenarioFileName, i);
            return false;
        }
    }
    return true;
}

bool CheckCampaignFile(const WSlkImage& image)
{
    const auto* root = static_cast<const CampaignFile*>(image.GetData());
    if (!image.HoldsRecords(root, 1) || !image.HoldsRecords(root->mEntries.Get(), root->mCount))
    {
        LogMessage("CScenarioList: '%s' refused: its entries lie outside the file\n", kCampaignFileName);
        return false;
    }
    return true;
}
} // namespace

CScenarioList::~CScenarioList()
{
    Unload();
}

void CScenarioList::Load()
{
    // Starting from empty lets Load be called again without stale index entries or progress.
    Unload();
    if (mListImage.Load(kScenarioFileName, true) && CheckScenarioFile(mListImage))
        mList = static_cast<ScenarioListFile*>(mListImage.GetData());
    else
        mListImage.Free();
    WASSERT_TEXT(mList != nullptr, "mList");
    if (mCampaignImage.Load(kCampaignFileName, true) && CheckCampaignFile(mCampaignImage))
        mCampaigns = static_cast<CampaignFile*>(mCampaignImage.GetData());
    else
        mCampaignImage.Free();
    WASSERT_TEXT(mCampaigns != nullptr, "mCampaigns");

    // Campaigns may be loaded even so; only the progress and the id index depend on the scenario
    // list.
    if (!mList)
        return;
    mProgress.assign(static_cast<size_t>(GetScenarioCount()), '0');
    mHasProgress = true;
    // When two entries share an id, the later one replaces the earlier in the index.
    for (int i = 0; i < GetScenarioCount(); ++i)
        mById[mList->mEntries[i].mId] = &mList->mEntries[i];
}

void CScenarioList::Unload()
{
    // The index and both pointers refer into the images, so they are reset before the memory is
    // freed.
    mById.clear();
    mList = nullptr;
    mCampaigns = nullptr;
    mListImage.Free();
    mCampaignImage.Free();
    mProgress.clear();
    mHasProgress = false;
}

int CScenarioList::GetScenarioCount() const
{
    return mList ? std::max(mList->mCount, 0) : 0;
}

int CScenarioList::GetCampaignCount() const
{
    return mCampaigns ? std::max(mCampaigns->mCount, 0) : 0;
}

const ScenarioEntry* CScenarioList::GetScenario(uint32_t id) const
{
    WASSERT_TEXT(mList != nullptr, "mList");
    const auto found = mById.find(id);
    return found == mById.end() ? nullptr : found->second;
}

WSlkImage CScenarioList::LoadScenarioFile(const ScenarioEntry* entry) const
{
    WSlkImage file;
    WASSERT_TEXT(entry != nullptr, "gameInfo");
    // A null entry or one without a data file yields an image on which nothing was loaded.
    if (entry && entry->mDataFile)
        file.Load(entry->mDataFile.Get(), true);
    return file;
}

WSlkImage CScenarioList::LoadScenarioFile(uint32_t id) const
{
    return LoadScenarioFile(GetScenario(id));
}

void CScenarioList::FreeScenarioFile(WSlkImage& file)
{
    file.Free();
}

int CScenarioList::FindCampaignIndex(uint32_t id) const
{
    const int count = GetCampaignCount();
    for (int i = 0; i < count; ++i)
        if (mCampaigns->mEntries[i].mId == id)
            return i;
    // Not found is reported as the count, not -1: with three campaigns the result is 3, and with
    // none loaded it is 0. Callers must compare with GetCampaignCount before indexing.
    return count;
}

void CScenarioList::SetProgress(const char* bytes, int length)
{
    if (!mHasProgress || !bytes || length <= 0)
        return;
    // Extra bytes are ignored and a short input leaves the tail as it was: "12" over "00000" gives
    // "12000".
    const size_t count = std::min(static_cast<size_t>(length), mProgress.size());
    std::copy(bytes, bytes + count, mProgress.begin());
}

int CScenarioList::GetProgressDigit(int position) const
{
    if (!mHasProgress || position < 0 || position >= static_cast<int>(mProgress.size()))
        return -1;
    // Turns the stored character into its number, so '3' gives 3.
    return mProgress[static_cast<size_t>(position)] - '0';
}

bool IsQuestScenarioId(uint32_t id)
{
    // The top byte of the id is read as a letter: 0x51000001 starts with 'Q' and passes.
    const auto high = static_cast<char>(id >> 24);
    return high == 'Q' || high == 'q';
}

bool IsPScenarioId(uint32_t id)
{
    // Only the capital letter counts here, unlike in the quest test.
    return static_cast<char>(id >> 24) == 'P';
}
