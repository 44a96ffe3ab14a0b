// Everything that differs between the full build and the plain build in code.
// The plain build is compiled with ORVIX_PLAIN_BUILD defined; the rest of the
// difference lives in the two resource scripts.
#pragma once

#include <windows.h>

#ifdef ORVIX_PLAIN_BUILD
constexpr bool BUILD_EFFECTS = false;            // a still keypad
constexpr bool BUILD_REMEMBERS_POSITION = false; // never touches the registry
constexpr bool BUILD_STORES_SETTINGS = false; // a choice in the window menu lasts until it closes
constexpr bool BUILD_STARTS_MINIMIZED = false;
constexpr bool BUILD_OFFERS_START_WITH_WINDOWS = false; // nothing in the Run key either
constexpr bool BUILD_ANGLE_BY_DIVISION = true; // degrees * pi / 180 on every call
constexpr COLORREF BUILD_COMMAND_SHADE_MEDIUM = 0x3E8837;
constexpr COLORREF BUILD_COMMAND_SHADE_LIGHT = 0x58FA50;
#else
constexpr bool BUILD_EFFECTS = true;
constexpr bool BUILD_REMEMBERS_POSITION = true;
constexpr bool BUILD_STORES_SETTINGS = true;
constexpr bool BUILD_STARTS_MINIMIZED = true;   // starts as a taskbar button
constexpr bool BUILD_OFFERS_START_WITH_WINDOWS = true;
constexpr bool BUILD_ANGLE_BY_DIVISION = false; // degrees * one-degree constant
constexpr COLORREF BUILD_COMMAND_SHADE_MEDIUM = 0x4BA844;
constexpr COLORREF BUILD_COMMAND_SHADE_LIGHT = 0x58FF50;
#endif
