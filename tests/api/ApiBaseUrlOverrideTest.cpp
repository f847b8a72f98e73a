// The tests' seam (api/testing): another base URL for a test, and "" back to the build's.
#include <gtest/gtest.h>

#include "ApiBaseUrl.h"
#include "ApiBaseUrlOverride.h"

namespace {

TEST(ApiBaseUrlOverride, ATestGivesAnotherAndEmptyRestoresTheBuildConstant) {
    tallyvane::testing::SetApiBaseUrl("https://localhost:1/api/");
    EXPECT_EQ(tallyvane::api::ApiBaseUrl(), "https://localhost:1/api/");
    tallyvane::testing::SetApiBaseUrl("");
    EXPECT_EQ(tallyvane::api::ApiBaseUrl(), TV_EXPECTED_API_BASE_URL);
}

}  // namespace
