#include <gtest/gtest.h>

#include <optional>

#include <AfxFramePlacement.h>

namespace {

// A dialog of 480 x 325 with a caption 37 device pixels high and no other border, as metacity
// frames it.
constexpr tallyvane::afx::ClientSize kDialog{480, 325};
constexpr tallyvane::afx::FrameWidths kCaptionOnly{0, 0, 37, 0};
constexpr auto kCorner = tallyvane::afx::FrameAnchor::Corner;
constexpr auto kCentre = tallyvane::afx::FrameAnchor::Centre;

TEST(FramePlacement, CentresTheWholeFrameOnTheWorkArea) {
    const struct {
        const char* name;
        tallyvane::afx::ScreenArea area;  // in scaled units
        tallyvane::afx::ClientSize size;
        std::optional<tallyvane::afx::FrameWidths> frame;  // in device pixels
        int scale;
        tallyvane::afx::FrameAnchor anchor;
        int x;
        int y;
    } cases[] = {
        // (1024 - 325 - 37) / 2 = 331: the caption is part of what is centred.
        {"known frame", {0, 0, 1280, 1024}, kDialog, kCaptionOnly, 1, kCorner, 400, 331},
        {"work area below a panel",
         {0, 32, 1280, 992},
         kDialog,
         kCaptionOnly,
         1,
         kCorner,
         400,
         347},
        {"second monitor, borders on all sides",
         {1280, 0, 1920, 1080},
         kDialog,
         tallyvane::afx::FrameWidths{2, 2, 30, 2},
         1,
         kCorner,
         1998,
         361},
        // Device pixels: (1024 - 650 - 37) / 2 = 168, that is 84 units; the caption counted as
        // 37 units would give 75.
        {"scale 2, the frame in device pixels",
         {0, 0, 640, 512},
         kDialog,
         kCaptionOnly,
         2,
         kCorner,
         80,
         84},
        {"scale 2 below a panel", {0, 24, 640, 488}, kDialog, kCaptionOnly, 2, kCorner, 80, 96},
        // The caption stays on the work area: the frame's corner at the area's.
        {"frame larger than the area",
         {10, 20, 800, 600},
         {800, 590},
         kCaptionOnly,
         1,
         kCorner,
         10,
         20},
        // Frame not known before mapping: the client area is centred and the window manager,
        // anchored at the centre, centres the frame around it.
        {"unknown frame", {0, 0, 1280, 1024}, kDialog, std::nullopt, 1, kCentre, 400, 349},
        {"unknown frame, scale 2", {0, 0, 640, 512}, kDialog, std::nullopt, 2, kCentre, 80, 93},
        // Anchored at the centre the caption would go above the area; the corner stays on it.
        {"unknown frame, client as tall as the area",
         {0, 0, 1280, 325},
         kDialog,
         std::nullopt,
         1,
         kCorner,
         400,
         0},
    };
    for (const auto& c : cases) {
        const tallyvane::afx::FramePlacement placement =
            tallyvane::afx::CentreFrameOn(c.area, c.size, c.frame, c.scale);
        EXPECT_EQ(placement.anchor, c.anchor) << c.name;
        EXPECT_EQ(placement.x, c.x) << c.name;
        EXPECT_EQ(placement.y, c.y) << c.name;
    }
}

}  // namespace
