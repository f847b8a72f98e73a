// Icons on GTK: the images the framework chose from an icon group, decoded by gdk-pixbuf.

#include "Backend.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <AfxLittleEndian.h>

HICON__::~HICON__() {
    for (GdkPixbuf* pixbuf : sizes) g_object_unref(pixbuf);
    if (standard) g_object_unref(standard);
}

namespace {

using tallyvane::afx::ReadLittleEndian16;
using tallyvane::afx::ReadLittleEndian32;

// A 32-bit DIB (BGRA rows, bottom-up, straight alpha), read directly: the common case needs
// no image loader module.
GdkPixbuf* DecodeDib32(const unsigned char* image, std::uint32_t size) {
    if (size < 40 || ReadLittleEndian32(image) != 40 || ReadLittleEndian16(image + 14) != 32 ||
        ReadLittleEndian32(image + 16) != 0)
        return nullptr;
    const int width = static_cast<int>(ReadLittleEndian32(image + 4));
    const int height =
        static_cast<int>(ReadLittleEndian32(image + 8)) / 2;  // colour rows, then the mask
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024 ||
        40 + 4ull * width * height > size) {
        return nullptr;
    }
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    if (!pixbuf) return nullptr;
    const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
    const auto rowBytes = 4 * static_cast<std::size_t>(width);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        const unsigned char* source = image + 40 + rowBytes * (height - 1 - y);
        guchar* target = pixels + y * stride;
        for (std::size_t x = 0; x < rowBytes; x += 4) {
            target[x] = source[x + 2];
            target[x + 1] = source[x + 1];
            target[x + 2] = source[x];
            target[x + 3] = source[x + 3];
        }
    }
    return pixbuf;
}

// One image of the group: a 32-bit DIB read directly; PNG data, or a palette DIB wrapped into
// a one-image .ico, through gdk-pixbuf's loaders.
GdkPixbuf* DecodeImage(const tallyvane::afx::IconImage& entry) {
    static constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G'};
    const unsigned char* image = entry.data.data();
    const auto size = static_cast<std::uint32_t>(entry.data.size());
    if (entry.bitCount == 32) {
        if (GdkPixbuf* pixbuf = DecodeDib32(image, size)) return pixbuf;
    }
    std::vector<unsigned char> data;
    const char* type = "png";
    if (size < 4 || std::memcmp(image, kPngSignature, 4) != 0) {
        type = "ico";
        // A one-image .ico: the header, this image's directory entry pointing at the data
        // right after it.
        data = {0, 0, 1, 0, 1, 0};
        data.insert(data.end(), entry.directoryEntry.begin(), entry.directoryEntry.end());
        tallyvane::afx::WriteLittleEndian32(&data[6 + 12], 6 + 16);
    }
    data.insert(data.end(), image, image + size);
    tallyvane::gtk::GObjectPtr<GdkPixbufLoader> loader(
        gdk_pixbuf_loader_new_with_type(type, nullptr));
    if (!loader) return nullptr;
    const bool written = gdk_pixbuf_loader_write(loader.get(), data.data(), data.size(), nullptr);
    const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
    if (!written || !closed) return nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    return pixbuf ? GDK_PIXBUF(g_object_ref(pixbuf)) : nullptr;
}

}  // namespace

namespace tallyvane::gtk {

HICON GtkPort::CreateIcon(const afx::IconChoice& choice) {
    auto icon = std::make_unique<HICON__>();
    GdkPixbuf* standard = nullptr;
    for (std::size_t i = 0; i < choice.images.size(); ++i) {
        GdkPixbuf* pixbuf = DecodeImage(choice.images[i]);
        if (!pixbuf) continue;
        icon->sizes.push_back(pixbuf);
        if (i == choice.standard) standard = pixbuf;
    }
    if (icon->sizes.empty()) return nullptr;
    // The standard picture at the standard size, scaled when the chosen image differs.
    if (standard) {
        const int size = choice.standardSize;
        icon->standard = gdk_pixbuf_get_width(standard) == size
                             ? GDK_PIXBUF(g_object_ref(standard))
                             : gdk_pixbuf_scale_simple(standard, size, size, GDK_INTERP_HYPER);
    }
    return icon.release();
}

}  // namespace tallyvane::gtk
