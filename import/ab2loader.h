#pragma once

#include "import/asciiloader.h"

// The loader of "AB2" files (type code 16): delimited numbers whose axes are named anywhere in the
// file by lines holding "X-Axis:" and "Y-Axis:". The first number line is not read.
class Ab2 : public AsciiLoader {
public:
    // Pairing "One X / Many Y", one point dropped.
    Ab2();
    // The delimited-text analysis, then the axis names: the text after the first ":" of the last
    // "X-Axis:" and "Y-Axis:" lines (blanks removed); no labels line, one point dropped.
    void analyse() override;
    static XYLoader* make() { return new Ab2(); }
};
