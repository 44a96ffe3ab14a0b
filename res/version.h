// The program's version, written once: the full build's version resource,
// CMake and the release packages (tools/make_dist.py) all read it from here.
#pragma once

#define ORVIX_VERSION_MAJOR 1
#define ORVIX_VERSION_MINOR 4
#define ORVIX_VERSION_PATCH 0
#define ORVIX_VERSION_BUILD 1

// The version resource's strings: "1, 4, 0, 1".
#define ORVIX_VERSION_TEXT_(a, b, c, d) #a ", " #b ", " #c ", " #d
#define ORVIX_VERSION_TEXT_OF(a, b, c, d) ORVIX_VERSION_TEXT_(a, b, c, d)
#define ORVIX_VERSION_TEXT                                                                        \
    ORVIX_VERSION_TEXT_OF(ORVIX_VERSION_MAJOR, ORVIX_VERSION_MINOR, ORVIX_VERSION_PATCH,          \
                          ORVIX_VERSION_BUILD)
