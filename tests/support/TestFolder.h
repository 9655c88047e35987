// The scratch folder of the running test, in the temporary folder: named by a
// prefix, the process and the test, with a parameterised test's "/" made "-"
// so that it is one folder, which the fixture's teardown removes whole.

#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

inline std::filesystem::path TestScratchFolder(const std::string& prefix)
{
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '-');
    return std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-" + test);
}
