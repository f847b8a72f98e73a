#include <algorithm>

#include <AfxFramePlacement.h>

namespace tallyvane::afx {

namespace {

// The start of a span of `length` centred on one of `available` from `start`; the start itself
// when the span does not fit.
int CentredStart(int start, int available, int length) {
    return start + std::max(0, (available - length) / 2);
}

}  // namespace

DialogPosition PositionOf(const resources::DialogTemplate& dialogTemplate, bool owned) {
    const DWORD style = dialogTemplate.style;
    const bool absolute = (style & DS_ABSALIGN) || dialogTemplate.x || dialogTemplate.y;
    // DS_CENTER and DS_CENTERMOUSE win over a position of the template's own.
    if (absolute && !(style & (DS_CENTER | DS_CENTERMOUSE))) return DialogPosition::AtTemplate;
    if (style & DS_CENTERMOUSE) return DialogPosition::AtPointer;
    return owned ? DialogPosition::CentreOnOwner : DialogPosition::CentreOnWorkArea;
}

FramePlacement CentreFrameOn(const ScreenArea& area, const ClientSize& size,
                             const std::optional<FrameWidths>& frame, int scale) {
    if (frame) {
        // The frame's widths are device pixels and the rest is in scaled units: the sum is taken
        // in device pixels. The window manager puts the frame's corner at the position.
        const int frameWidth = size.width * scale + frame->left + frame->right;
        const int frameHeight = size.height * scale + frame->top + frame->bottom;
        return {FrameAnchor::Corner,
                CentredStart(area.x * scale, area.width * scale, frameWidth) / scale,
                CentredStart(area.y * scale, area.height * scale, frameHeight) / scale};
    }
    // Anchored at the centre, the window manager puts the frame's centre on the client area's
    // centre, wherever the frame turns out to be: a centred client area gives a centred frame.
    // A client area that does not fit keeps its corner, and so the caption, on the work area.
    const bool fits = size.width < area.width && size.height < area.height;
    return {fits ? FrameAnchor::Centre : FrameAnchor::Corner,
            CentredStart(area.x, area.width, size.width),
            CentredStart(area.y, area.height, size.height)};
}

}  // namespace tallyvane::afx
