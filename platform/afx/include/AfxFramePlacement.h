// Where a dialog's window goes, as Windows places a dialog: the rule its template gives, and
// the arithmetic that centres the whole frame, caption included, on a work area. The backend
// reports the geometry (work area, client size, frame widths, scale) and moves the window.
// Backends alone include this header.
#pragma once

#include <optional>

#include <AfxResources.h>

namespace tallyvane::afx {

// Where the template puts the dialog.
enum class DialogPosition {
    CentreOnWorkArea,  // an unowned dialog without a position of its own
    CentreOnOwner,     // an owned dialog, over its owner
    AtPointer,         // DS_CENTERMOUSE
    AtTemplate,        // the template's x and y (dialog units), DS_ABSALIGN or a non-zero x or y
};
DialogPosition PositionOf(const resources::DialogTemplate& dialogTemplate, bool owned);

// A rectangle in the toolkit's units.
struct ScreenArea {
    int x;
    int y;
    int width;
    int height;
};

struct ClientSize {
    int width;
    int height;
};

// The frame's widths around the client area, in device pixels.
struct FrameWidths {
    int left;
    int right;
    int top;
    int bottom;
};

// What a position names: the frame's top-left corner, or, when the frame is not known, the
// client area's place with the window manager centring the frame around it.
enum class FrameAnchor { Corner, Centre };

struct FramePlacement {
    FrameAnchor anchor;
    int x;
    int y;
};

// The placement that centres the frame of a window whose client area is `size` on `area`, both
// in the toolkit's units of `scale` device pixels each. `frame` holds the frame's widths as the
// window manager gives them, or nothing when they are not known before mapping. The caption
// stays on the work area when the frame is larger than it.
FramePlacement CentreFrameOn(const ScreenArea& area, const ClientSize& size,
                             const std::optional<FrameWidths>& frame, int scale);

}  // namespace tallyvane::afx
