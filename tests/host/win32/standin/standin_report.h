#pragma once

#include <string>

// Appends lines to the file named by VELANTIS_STANDIN_REPORT (UTF-8), so that a test in another
// process can read what the stand-in engine saw. Without the variable nothing is written.
class StandInReport final {
public:
    static void append(const std::string& line);
    static std::string utf8(const wchar_t* text);
};
