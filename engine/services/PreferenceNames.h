#pragma once

#include <string>

// The keys of the preference stores and the string defaults their readers pass. Numeric and bool
// defaults are literals at each reader; every reader of a key passes the same default:
//   hudSentence false, uiBackingAlpha 0.33, invertVerbHighlight true, retroVerbs false, retroFonts false,
//   controller false, controllerScollLockCursor true, talkiesShowText true, talkiesHearVoice true,
//   sayLineSpeed 0.5, sayLineBaseTime 1.5, sayLineCharTime 0.025, sayLineMinTime 0.2, toiletPaperOver true,
//   annoyingInJokes false, safeScale 1.0, windowFullscreen true, rightClickSkipsDialog false,
//   gameSpeedFactor 1.0; temporary: forceTalkieText 0, showHotspot false.

namespace bk::PreferenceNames {
inline const std::string HudSentence = "hudSentence";
inline const std::string UiBackingAlpha = "uiBackingAlpha";
inline const std::string InvertVerbHighlight = "invertVerbHighlight";
inline const std::string RetroVerbs = "retroVerbs";
inline const std::string RetroFonts = "retroFonts";
inline const std::string Language = "language";
inline const std::string ClassicSentence = "hudSentence";
inline const std::string Controller = "controller";
inline const std::string ScrollSyncCursor = "controllerScollLockCursor";
inline const std::string DisplayText = "talkiesShowText";
inline const std::string HearVoice = "talkiesHearVoice";
inline const std::string SayLineSpeed = "sayLineSpeed";
inline const std::string SayLineBaseTime = "sayLineBaseTime";
inline const std::string SayLineCharTime = "sayLineCharTime";
inline const std::string SayLineMinTime = "sayLineMinTime";
inline const std::string ToiletPaperOver = "toiletPaperOver";
inline const std::string AnnoyingInJokes = "annoyingInJokes";
inline const std::string SafeArea = "safeScale";
inline const std::string Fullscreen = "windowFullscreen";
inline const std::string RightClickSkipsDialog = "rightClickSkipsDialog";
inline const std::string KeySkipText = "keySkipText";
inline const std::string KeySelect1 = "keySelect1";
inline const std::string KeySelect2 = "keySelect2";
inline const std::string KeySelect3 = "keySelect3";
inline const std::string KeySelect4 = "keySelect4";
inline const std::string KeySelect5 = "keySelect5";
inline const std::string KeySelect6 = "keySelect6";
inline const std::string KeySelectPrev = "keySelectPrev";
inline const std::string KeySelectNext = "keySelectNext";
inline const std::string BrelkGameSpeedFactor = "gameSpeedFactor";
inline const std::string BrelkDevPath = "devPath";
} // namespace bk::PreferenceNames

namespace bk::TempPreferenceNames {
inline const std::string ForceTalkieText = "forceTalkieText";
inline const std::string ShowHotspot = "showHotspot";
} // namespace bk::TempPreferenceNames

namespace bk::PreferenceDefaultValues {
inline const std::string Language = "en";
inline const std::string KeySkipText = ".";
inline const std::string KeySelect1 = "1";
inline const std::string KeySelect2 = "2";
inline const std::string KeySelect3 = "3";
inline const std::string KeySelect4 = "4";
inline const std::string KeySelect5 = "5";
inline const std::string KeySelect6 = "6";
inline const std::string KeySelectPrev = "9";
inline const std::string KeySelectNext = "0";
inline const std::string BrelkDevPath = "";
} // namespace bk::PreferenceDefaultValues
