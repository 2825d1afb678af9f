#include <gtest/gtest.h>

#include "import/filetypes.h"

namespace {

// Every test starts from the built-in type codes: a type table that a test reads (through an
// FTypeList or a LoadTypes) sets the program-wide code list, from which a later test's missing
// table would be made.
class FreshTypeCodes : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { dftList() = DFTList(); }
};

const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshTypeCodes);
    return true;
}();

} // namespace
