// The names the viewer keeps its settings under in its profile: one section, one key per
// setting. Start-up reads them all; closing and the colours dialog write them.
#pragma once

inline constexpr const char* kProfileSection = "Quilvane";
// The folder under the user's configuration folder that holds the profile of an installed
// program.
inline constexpr const char* kProfileFolder = "quilvane";

inline constexpr const char* kKeyXOrigin = "XORG";
inline constexpr const char* kKeyYOrigin = "YORG";
inline constexpr const char* kKeyXSize = "XSIZE";
inline constexpr const char* kKeyYSize = "YSIZE";
inline constexpr const char* kKeyTextExtensions = "TEXEXT";
inline constexpr const char* kKeyHexExtensions = "HEXEXT";
inline constexpr const char* kKeyBackgroundColor = "BkGndColor";
inline constexpr const char* kKeyTextColor = "TextColor";
inline constexpr const char* kKeyFollowEnd = "FollowEnd";
inline constexpr const char* kKeyWrapLines = "WrapLines";
inline constexpr const char* kKeyFontStep = "FontStep";  // the zoom, steps from the normal size
// The recent files, the newest first: File1 ... File4.
inline constexpr const char* kKeyRecentFilePrefix = "File";
