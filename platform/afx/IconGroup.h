// Which images of an icon group (the bytes of an .ico file) a window's icon is made of.
// Internal to the framework; the port decodes the images chosen.
#pragma once

#include <span>

#include <AfxPort.h>

namespace tallyvane::afx {

// Per square size up to 48 pixels, the image with the most colours, ascending: larger ones
// stay out, since X copies every picture into a window property and the desktop takes its
// large icons from the icon theme. The standard picture is the one of `standardSize`, or the
// nearest larger one (scaled down), or the largest (scaled up). No images when the directory
// is malformed or holds none that fits.
IconChoice ChooseIconImages(std::span<const unsigned char> ico, int standardSize);

}  // namespace tallyvane::afx
