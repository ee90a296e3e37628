#pragma once
// The cases of the numbers in use of a branch, for the embedded engine's test and the server's: the
// book of "OT" stands at 100 and the orders of branch 0001 and letter X from 1 to 99 are stored.

namespace numerosenuso {

struct Caso {
    const char* claves; // stored besides the lower ones, blank-separated
    const char* propuesta;
    // A letter in another case: the embedded engine compares it as the server does; the test peer
    // compares text by case.
    bool soloEmbebido = false;
};

inline constexpr Caso kCasos[] = {
    {"", "00000100"},
    {"000100000100X", "00000101"},
    {"000100000100X 000100000102X", "00000101"},
    {"000100000100x 000100000101X", "00000102", true}, // the letter as the server compares it
    {"000100000100A 000100000100", "00000100"}, // another letter, none
    {"000200000100X 000000000100X 999900000100X", "00000100"}, // other branches
    {"00010000010X 0001000001000", "00000100"}, // keys that are not branch, number and letter
    {"000100099999X 000100000100X", "00000101"},
};

} // namespace numerosenuso
