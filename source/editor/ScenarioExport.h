#pragma once
// Writes a quest scenario as the SYLK spreadsheet the data pipeline turns back into a scenario
// data file: "rip/<scenario name>.slk", CR LF line ends, every cell a quoted text constant.
// Numbers are written the same in any process locale: integers in decimal, floats in general
// notation with six significant digits (1, 0.1, 1.23457e+06).

#include "source/editor/ScenarioDataModel.h"

#include <string>
#include <string_view>

// The sheet as text. A text that would end its record (it holds CR or LF) stops the build:
// false, with `outError` naming the list and the entry (1-based).
bool ScenarioExportBuild(const ScenarioDataModel& scenario, std::string& outSheet, std::string& outError);

// "rip/%s.slk" with the name.
std::string ScenarioExportPath(std::string_view scenarioName);

// Builds the sheet and writes it to ScenarioExportPath, replacing the file. A refused text or
// a failed write is logged and shown in the debug message box; false then.
bool ScenarioExportWrite(const ScenarioDataModel& scenario, std::string_view scenarioName);
