// The settings file "kv2.ini" in the user's folder (Settings::userFilesDir,
// the program folder unless it is read-only): every option, the score
// counters, the player's name and the last called address, as a fixed run of
// little-endian integers and bytes followed by two length-prefixed texts (no
// header, no version, no checksum). It is only the disk image of the Settings
// fields of the same names; the program reads it once and rewrites it whole.
//
// Layout (offset: field): 0 slideStep u16, 2 colourSet, 3 homeRight,
// 4 optBarDots, 5 optBarNumbers, 6 optCube, 7 optCrawford, 8 optJacoby,
// 9 optMatch, 10 matchLength, 11 matchScoreWhite u16, 13 matchScoreBlack u16,
// 15 matchesWonWhite u16, 17 matchesWonBlack u16, 19 gamePointsBlack u32,
// 23 gamePointsWhite u32, 27 gamesWonBlack u16, 29 gamesWonWhite u16,
// 31 optAlternate, 32 optSkinModern, 33 colourSet again, 34 optNetNormal,
// 35 optShowBorneOff, 36 optShowPips, 37 optSound, 38 optHumanOpponent,
// 39 optLocal, 40 optListen, 41 optAutoDice, 42 optLocalTime,
// 43 optGameDuration, 44 optChatLines, 45 optAutoHideChat, 46 optAttack s8,
// 47 optRisk s8, 48 optStrategy s8, 49 optLevel, 50 optAlwaysAccept,
// 51 optNoBackgammon, 52 optSlowThinking, 53 N, 54 playerName (N bytes),
// 54+N M, 55+N peerAddress (M bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/game_state.h"

namespace kv2 {

inline constexpr const char* kSettingsFileName = "kv2.ini";
// Fixed part of the layout: everything before the two texts plus their length bytes.
inline constexpr std::size_t kSettingsFixedSize = 55;

// Gives every setting (options, score counters, name, address) the value it
// has when no settings file exists.
void applySettingsDefaults(Settings& s);

// The file image of the current settings. Texts longer than a length byte
// can say are cut at 255 characters so the image stays readable.
std::vector<uint8_t> encodeSettings(const Settings& s);

// Fills every setting from a file image. A damaged image never yields a value
// the program cannot live with: fields missing from a short image, and values
// outside their range, take their defaults (a slideStep of 0 included); any
// non-zero boolean byte reads as true. colourSet is read at offset 2 and again
// at offset 33; the second copy wins when it is there.
void decodeSettings(const uint8_t* data, std::size_t size, Settings& s);

// loadSettings: the settings with programDir and userDir (a trailing
// separator is added when missing; an empty userDir means the program's
// folder) and every setting from "kv2.ini" in the user's folder, or the
// defaults when that file does not exist, with the second file
// (more_settings.h) applied when both are there. Nothing is reported; the
// program hands the result to Game::setSettings.
Settings loadSettings(const std::string& programDir, const std::string& userDir = {});

// saveopt: writes the settings file in the user's folder, and the second
// file beside it (kv2.ini stores level 4 as 3). The program first gives the
// game the settings dialog's name and call fields (SettingsDialog::
// applyFieldTexts). The old file is replaced only by a complete new one.
// Returns false when either file could not be written (with its errno value
// in *error when error is given); the program carries on either way.
bool saveopt(const Settings& s, int* error = nullptr);

}  // namespace kv2
