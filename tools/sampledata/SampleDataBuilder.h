#pragma once
// Builds the sample data set: reads the plain-text sources under data/ and lays out, in an output
// folder, every file the game's set-up loads (block archives, language files, fonts and their
// list, sounds and their list, the soundtrack and its music, cursors, the interface's fallback
// image and layouts, the card tables, script lists and rule values).
//
// Files are first built in memory; those that data/blockfiles.txt names go into their block
// archive, the rest are written loose. Fonts, music and cursors are always loose: fonts are
// written by the font builder, music is streamed and cursors are read by the platform layer,
// none of which look inside archives.

#include "tools/sampledata/SampleSource.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class SampleDataBuilder
{
public:
    // `fontFolder` holds the TrueType fonts data/fonts/fonts.txt names.
    SampleDataBuilder(std::string sourceFolder, std::string outputFolder, std::string fontFolder);

    // Every step; false when any failed (each failure is in GetErrors). Steps after a failed one
    // still run, so one pass shows every mistake in the sources.
    bool Build();
    const std::vector<std::string>& GetErrors() const { return mErrors; }

    // The cursor resource ids in the order set-up loads them.
    static const std::vector<int>& CursorIds();

private:
    bool BuildLanguages();
    bool BuildFonts();
    bool BuildSounds();
    bool BuildSoundtrack();
    bool BuildCursors();
    bool BuildInterface();
    bool BuildTerrain();
    bool BuildTrees();
    bool BuildAnimations();
    // The sample models (data/models/models.txt) and their textures and skeleton.
    bool BuildModels();
    // data/viewer/viewer.ini as it stands, as "examples/viewer.ini": outside the root, so the
    // game still starts its front end there; with the effects it names (ViewerSamples.h).
    bool BuildViewerExample();
    bool BuildCards();
    bool BuildScriptLists();
    // The script file a script list names, copied as it is.
    bool PutScriptFile(const std::string& name);
    bool BuildDomainValues();
    bool BuildCameraSettings();
    bool BuildPriceList();
    bool BuildArchives();
    bool WriteLooseFiles();

    // Reads data/<name>; false (an error noted) when it cannot be read or parsed.
    bool LoadSource(const std::string& name, SampleSource& source);
    // Keeps a built file for the archive step or the loose write.
    bool Put(const std::string& path, std::vector<uint8_t> bytes);
    // Puts every file a step built; none means the step failed for `error`.
    bool PutAll(std::vector<std::pair<std::string, std::vector<uint8_t>>> files, const std::string& error);
    // Writes a file below the output folder at once, making its folders.
    bool WriteNow(const std::string& path, const std::vector<uint8_t>& bytes);
    std::string OutputPath(const std::string& path) const;
    bool Fail(const std::string& message);

    std::string mSourceFolder;
    std::string mOutputFolder;
    std::string mFontFolder;
    std::map<std::string, std::vector<uint8_t>> mFiles; // built, not yet written
    std::vector<std::string> mErrors;
};
