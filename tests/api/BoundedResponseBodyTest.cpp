#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BoundedResponseBody.h"

namespace {

using tallyvane::api::BoundedResponseBody;

// Writes `sizes` one after another, as the library writes the pieces of a body; returns how
// many of them succeeded before the first failure.
std::size_t SuccessfulWrites(std::size_t capacity, const std::vector<std::size_t>& sizes) {
    Concurrency::streams::ostream body = BoundedResponseBody(capacity);
    std::size_t succeeded = 0;
    for (const std::size_t size : sizes) {
        const std::vector<std::uint8_t> bytes(size, 'x');
        try {
            if (body.streambuf().putn_nocopy(bytes.data(), bytes.size()).get() != size) break;
        } catch (const std::exception&) {
            break;
        }
        ++succeeded;
    }
    return succeeded;
}

TEST(BoundedResponseBody, TakesUpToItsCapacityAndRefusesEverythingAfterThat) {
    struct Case {
        std::size_t capacity;
        std::vector<std::size_t> sizes;
        std::size_t succeeded;
    };
    const Case cases[] = {
        {100, {100}, 1},
        {100, {101}, 0},
        {100, {60, 40}, 2},
        {100, {60, 41, 1}, 1},  // a refused write does not leave room for a smaller one
        {65536, {16384, 16384, 16384, 16384, 1}, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SuccessfulWrites(c.capacity, c.sizes), c.succeeded)
            << "capacity " << c.capacity << ", " << c.sizes.size() << " writes";
    }
}

}  // namespace
