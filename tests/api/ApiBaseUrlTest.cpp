// The tool's own ApiBaseUrl (api/ApiBaseUrl.cpp): this program links no test seam, so the call
// reaches the definition that the tool has.
#include <gtest/gtest.h>

#include <string>

#include "ApiBaseUrl.h"

namespace {

TEST(ApiBaseUrl, IsTheBaseUrlTheBuildWasConfiguredWith) {
    const std::string url = tallyvane::api::ApiBaseUrl();
    EXPECT_EQ(url, TV_EXPECTED_API_BASE_URL);
    // What the client appends the function's name to.
    EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
    EXPECT_EQ(url.back(), '/') << url;
}

}  // namespace
