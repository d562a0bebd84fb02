/*
 * Gathers the numbers and strings that the updater's dialogs and files are known by, so that the
 * code using them agrees; as constexpr constants they have internal linkage, and several source
 * files can include them without a clash.
 */
#pragma once
// Control ids and fixed texts of the updater's dialogs.

#include <cstdint>

// The log code passes kIdLogList, kIdProgress and kIdCounter to the dialog to pick a control, so
// the ids must stay distinct.
constexpr int32_t kIdLogList = 1001;
constexpr int32_t kIdProgress = 1002;
constexpr int32_t kIdCounter = 1003;
constexpr int32_t kIdLaunch = 1004;
constexpr int32_t kIdSpeed = 1005;
constexpr int32_t kIdBrowser = 1006;
constexpr int32_t kIdStatus = 1009;
constexpr int32_t kIdVersion = 1012;
constexpr int32_t kIdEulaBrowser = 1013;
constexpr int32_t kIdAutoLaunch = 1014;
constexpr int32_t kIdFullVerify = 1015;
constexpr int32_t kIdIssuesLink = 1016;
constexpr int32_t kIdSupportLink = 1017;
constexpr int32_t kIdDirectDownloadLink = 1018;
constexpr int32_t kIdCommunityLink = 1019;

constexpr int32_t kIdAboutIcon = 1020;
constexpr int32_t kIdAboutText = 1021;

// The system menu's About item (string 101) and its command.
constexpr uint32_t kIdmAboutBox = 16;
constexpr const char* kAboutMenuText = "&About relaydock...";

constexpr uint32_t kStateTimer = 1;
// Asks for up to 100 ticks a second, so work done on a tick must be short.
constexpr uint32_t kStateTimerMs = 10;

constexpr const char* kPatcherVersion = "2.0.5";
constexpr const char* kPatcherLogName = "patcherlog.txt";
constexpr const char* kServersIniName = "patchservers.ini";
constexpr const char* kSettingsIniName = "patchersettings.ini";
constexpr const char* kListFileName = "patch.ptc";
constexpr const char* kNewListFileName = "patch.ptc.new"; // a fetched list until it has parsed
constexpr const char* kTempDownloadName = "PatcherDLFile.temp.part";
