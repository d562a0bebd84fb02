/*
 * Turns the sections of a text source into animation, skeleton and list files held in memory.
 * AnimationFiles loads the source and feeds its sections in order to a Builder, which keeps one
 * animation or skeleton open while the [channel] or [bone] sections after it add to it. The next
 * [animation], [skeleton] or [list] closes the open one and stores its bytes, and a last Finish
 * closes whatever the end of the source left open. The first bad section stops the run, and
 * nothing built before it is returned.
 */
#include "tools/sampledata/AnimationSamples.h"

#include "tools/sampledata/SampleSource.h"
#include "tools/writers/AnimListWriter.h"
#include "tools/writers/WamWriter.h"
#include "tools/writers/WheWriter.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>

namespace
{
using Files = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// `count` numbers from the text; false when there are fewer or something else follows.
bool ReadNumbers(const std::string& text, int count, float* out)
{
    std::istringstream in(text);
    for (int i = 0; i < count; ++i)
    {
        if (!(in >> out[i]))
            return false;
    }
    // Trailing spaces are fine, but one more word makes the text bad: "1 2 3 x" fails for a count
    // of 3.
    std::string rest;
    return !(in >> rest);
}

// "time : values"; a rotation has four values, anything else three.
bool ReadKey(const std::string& text, int16_t type, WamWriter::Key& outKey)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    // For a rotation, "0.5 : 0 0 0 1" gives time 0.5 and four values; the same text fails for
    // types 1 and 2, which take exactly three.
    return ReadNumbers(text.substr(0, colon), 1, &outKey.time) &&
           ReadNumbers(text.substr(colon + 1), type == 3 ? 4 : 3, outKey.value);
}

// Collects finished files in mFiles. At most one of mAnimation and mSkeleton is set at a time,
// because Finish clears both before a new one starts. Methods that return false have put the
// reason in mError through Error.
class Builder
{
public:
    explicit Builder(const std::string& sourceName) : mSourceName(sourceName) {}

    // Finish must run before the Start methods, since they overwrite mFile, the path under which
    // the open item is stored. It returns true in every case, so it can stand in front of &&.
    bool Section(const SampleSource::Section& section)
    {
        if (section.mName == "animation")
            return Finish() && StartAnimation(section);
        if (section.mName == "channel")
            return AddChannel(section);
        if (section.mName == "skeleton")
            return Finish() && StartSkeleton(section);
        if (section.mName == "bone")
            return AddBone(section);
        if (section.mName == "list")
            return Finish() && AddList(section);
        return Error("unknown section [" + section.mName + "]");
    }

    // Closes the animation or skeleton in progress.
    bool Finish()
    {
        // With nothing open this does nothing, so a second call in a row adds no file twice.
        if (mAnimation)
            mFiles.emplace_back(mFile, mAnimation->Build());
        if (mSkeleton)
            mFiles.emplace_back(mFile, mSkeleton->Build());
        mAnimation.reset();
        mSkeleton.reset();
        return true;
    }

    // Empties the builder's list, so call it once, after Finish.
    Files TakeFiles() { return std::move(mFiles); }
    const std::string& GetError() const { return mError; }

private:
    // Returns false so that a caller can record the message and fail in a single return statement.
    bool Error(const std::string& message)
    {
        mError = mSourceName + ": " + message;
        return false;
    }

    bool StartAnimation(const SampleSource::Section& section)
    {
        float length = 0.0f;
        mFile = section.Get("file");
        if (mFile.empty() || !ReadNumbers(section.Get("length"), 1, &length) || length <= 0.0f)
            return Error("an [animation] needs a file and a length above 0");
        mAnimation = std::make_unique<WamWriter>(length);
        return true;
    }

    bool AddChannel(const SampleSource::Section& section)
    {
        if (!mAnimation)
            return Error("a [channel] outside an [animation]");
        const std::string name = section.Get("name");
        // atoi gives 0 for text that is not a number, and a missing type defaults to 0; both are
        // then refused by the range check below.
        const int type = std::atoi(section.Get("type", "0").c_str());
        const int bone = std::atoi(section.Get("bone", "0").c_str());
        if (name.empty() || name.size() >= 32 || type < 1 || type > 3)
            return Error("channel '" + name + "' needs a name under 32 characters and a type 1 to 3");
        std::vector<WamWriter::Key> keys;
        for (const SampleSource::Line& line : section.mLines)
        {
            if (line.mKey != "key")
                continue;
            WamWriter::Key key;
            // Times may repeat but not go back: 0, 0.5, 0.5 is accepted and a following 0.4 is
            // refused. The empty test comes first because back() needs an element.
            if (!ReadKey(line.mValue, static_cast<int16_t>(type), key) || (!keys.empty() && key.time < keys.back().time))
                return Error("line " + std::to_string(line.mLineNumber) + ": a bad or out-of-order key");
            keys.push_back(key);
        }
        if (keys.empty())
            return Error("channel '" + name + "' has no keys");
        mAnimation->AddChannel(name, static_cast<int16_t>(type), static_cast<int16_t>(bone), keys);
        return true;
    }

    bool StartSkeleton(const SampleSource::Section& section)
    {
        mFile = section.Get("file");
        if (mFile.empty())
            return Error("a [skeleton] needs a file");
        mSkeleton = std::make_unique<WheWriter>();
        // Parent numbers count from the start of the current skeleton, so the count restarts with
        // it.
        mBoneCount = 0;
        return true;
    }

    bool AddBone(const SampleSource::Section& section)
    {
        if (!mSkeleton)
            return Error("a [bone] outside a [skeleton]");
        WheWriter::Bone bone;
        bone.name = section.Get("name");
        // -1 means no parent and is the default. A parent must already have been added: with three
        // bones in, -1 to 2 are valid, and the first bone can have only -1.
        const int parent = std::atoi(section.Get("parent", "-1").c_str());
        if (bone.name.empty() || bone.name.size() >= 32 || parent < -1 || parent >= mBoneCount ||
            !ReadNumbers(section.Get("offset", "0 0 0"), 3, bone.bindOffset))
            return Error("bone '" + bone.name + "' needs a name, an earlier parent and an offset");
        bone.parentNum = static_cast<int16_t>(parent);
        mSkeleton->AddBone(bone);
        ++mBoneCount;
        return true;
    }

    bool AddList(const SampleSource::Section& section)
    {
        const std::string file = section.Get("file");
        if (file.empty())
            return Error("a [list] needs a file");
        AnimListWriter list;
        // The loop ids are gathered in a pass of their own before the entries are read, so a loop
        // line may stand before or after the entry it marks.
        std::vector<int32_t> looping;
        for (const SampleSource::Line& line : section.mLines)
        {
            float id = 0.0f;
            if (line.mKey != "loop")
                continue;
            if (!ReadNumbers(line.mValue, 1, &id))
                return Error("line " + std::to_string(line.mLineNumber) + ": a loop line is \"id\"");
            looping.push_back(static_cast<int32_t>(id));
        }
        for (const SampleSource::Line& line : section.mLines)
        {
            if (line.mKey != "entry")
                continue;
            const size_t colon = line.mValue.find(':');
            float id = 0.0f;
            if (colon == std::string::npos || !ReadNumbers(line.mValue.substr(0, colon), 1, &id))
                return Error("line " + std::to_string(line.mLineNumber) + ": an entry is \"id : file\"");
            std::string name = line.mValue.substr(colon + 1);
            // Drops the spaces after the colon: "7 : walk.wam" leaves "walk.wam".
            name.erase(0, name.find_first_not_of(' '));
            const auto entryId = static_cast<int32_t>(id);
            const bool loops = std::find(looping.begin(), looping.end(), entryId) != looping.end();
            // The last argument is 1 when the entry's id was named by a loop line and 0 otherwise;
            // the -1 and 1.0 are the same for every record.
            list.AddRecord(entryId, name, -1, 1.0f, loops ? 1 : 0);
        }
        mFiles.emplace_back(file, list.Build());
        return true;
    }

    std::string mSourceName;
    std::string mError;
    std::string mFile; // of the animation or skeleton in progress
    std::unique_ptr<WamWriter> mAnimation;
    std::unique_ptr<WheWriter> mSkeleton;
    int mBoneCount = 0;
    Files mFiles;
};
} // namespace

Files AnimationFiles(const std::string& sourceFolder, std::string& outError)
{
    SampleSource source;
    const std::string path = (std::filesystem::path(sourceFolder) / "models" / "animations.txt").string();
    if (!source.Load(path))
    {
        outError = source.GetError();
        return {};
    }
    Builder builder(path);
    for (const SampleSource::Section& section : source.GetSections())
    {
        // A section without a name is passed over; the builder would refuse it as unknown.
        if (section.mName.empty())
            continue;
        if (!builder.Section(section))
        {
            outError = builder.GetError();
            return {};
        }
    }
    // No further section comes to close the last animation or skeleton, so without this call its
    // file would be lost.
    builder.Finish();
    return builder.TakeFiles();
}
