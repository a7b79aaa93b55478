#pragma once
// The check of a DOS call that must fail, the same for every test of the DOS layer.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/dos_error.h"

namespace kv::test {

// Runs `operation`, expecting a DosError with `code` that gives a reason.
inline void ExpectDosError(const std::function<void()>& operation, DosErrorCode code, const std::string& what) {
  try {
    operation();
    ADD_FAILURE() << what << ": no error";
  } catch (const DosError& error) {
    EXPECT_EQ(error.code(), code) << what << ": " << error.what();
    EXPECT_FALSE(error.reason().empty()) << what;
  }
}

// The same, whose text also names `dosPath`.
inline void ExpectDosError(const std::function<void()>& operation, DosErrorCode code, const std::string& dosPath,
                           const std::string& what) {
  try {
    operation();
    ADD_FAILURE() << what << ": no error";
  } catch (const DosError& error) {
    EXPECT_EQ(error.code(), code) << what << ": " << error.what();
    EXPECT_NE(std::string(error.what()).find(dosPath), std::string::npos) << what << ": " << error.what();
  }
}

}  // namespace kv::test
