// Icons from the application's icon groups (.ico data), decoded by gdk-pixbuf.

#include "Backend.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <AfxBackend.h>
#include <AfxResources.h>

HICON__::~HICON__() {
    for (GdkPixbuf* pixbuf : sizes) g_object_unref(pixbuf);
    if (standard) g_object_unref(standard);
}

namespace {

// Windows' standard sizes at 96 dpi; a GTK desktop has no such system metric.
constexpr int kIconSize = 32;
constexpr int kSmallIconSize = 16;
constexpr int kLargestWindowIcon = 48;

struct IconDirEntry {
    int width;
    int height;
    int bitCount;
    std::uint32_t size;
    std::uint32_t offset;
    std::size_t index;
};

std::uint16_t Read16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t Read32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) |
           (static_cast<std::uint32_t>(p[3]) << 24);
}

std::vector<IconDirEntry> ReadDirectory(std::span<const unsigned char> ico) {
    std::vector<IconDirEntry> entries;
    if (ico.size() < 6 || Read16(&ico[0]) != 0 || Read16(&ico[2]) != 1) return entries;
    const std::size_t count = Read16(&ico[4]);
    if (ico.size() < 6 + 16 * count) return entries;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* e = &ico[6 + 16 * i];
        IconDirEntry entry{e[0] ? e[0] : 256, e[1] ? e[1] : 256, Read16(e + 6),
                           Read32(e + 8),     Read32(e + 12),    i};
        if (entry.offset <= ico.size() && entry.size <= ico.size() - entry.offset) {
            entries.push_back(entry);
        }
    }
    return entries;
}

// A 32-bit DIB (BGRA rows, bottom-up, straight alpha), read directly: the common case needs
// no image loader module.
GdkPixbuf* DecodeDib32(const unsigned char* image, std::uint32_t size) {
    if (size < 40 || Read32(image) != 40 || Read16(image + 14) != 32 || Read32(image + 16) != 0)
        return nullptr;
    const int width = static_cast<int>(Read32(image + 4));
    const int height = static_cast<int>(Read32(image + 8)) / 2;  // colour rows, then the mask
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
GdkPixbuf* DecodeImage(std::span<const unsigned char> ico, const IconDirEntry& entry) {
    static constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G'};
    const unsigned char* image = ico.data() + entry.offset;
    if (entry.bitCount == 32) {
        if (GdkPixbuf* pixbuf = DecodeDib32(image, entry.size)) return pixbuf;
    }
    std::vector<unsigned char> data;
    const char* type = "png";
    if (entry.size < 4 || std::memcmp(image, kPngSignature, 4) != 0) {
        type = "ico";
        data.assign(ico.begin(), ico.begin() + 6 + 16);
        data[4] = 1;
        data[5] = 0;
        // This image's directory entry, pointing at the data right after it.
        std::memcpy(&data[6], &ico[6 + 16 * entry.index], 16);
        const std::uint32_t offset = 6 + 16;
        std::memcpy(&data[6 + 12], &offset, 4);  // the file format is little-endian, as is x86-64
    }
    data.insert(data.end(), image, image + entry.size);
    tallyvane::gtk::GObjectPtr<GdkPixbufLoader> loader(
        gdk_pixbuf_loader_new_with_type(type, nullptr));
    if (!loader) return nullptr;
    const bool written = gdk_pixbuf_loader_write(loader.get(), data.data(), data.size(), nullptr);
    const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
    if (!written || !closed) return nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    return pixbuf ? GDK_PIXBUF(g_object_ref(pixbuf)) : nullptr;
}

std::unique_ptr<HICON__> LoadIconGroup(const tallyvane::resources::IconGroup& group) {
    const std::vector<IconDirEntry> entries = ReadDirectory(group.ico);
    // Per size, the image with the most colours. Sizes above 48 stay out of the window's
    // icon list: X copies every picture into a window property, and the desktop takes its
    // large icons from the icon theme.
    std::map<int, const IconDirEntry*> best;
    for (const auto& entry : entries) {
        if (entry.width != entry.height || entry.width > kLargestWindowIcon) continue;
        auto& chosen = best[entry.width];
        if (!chosen || entry.bitCount > chosen->bitCount) chosen = &entry;
    }
    auto icon = std::make_unique<HICON__>();
    for (const auto& [size, entry] : best) {
        if (GdkPixbuf* pixbuf = DecodeImage(group.ico, *entry)) icon->sizes.push_back(pixbuf);
    }
    if (icon->sizes.empty()) return nullptr;
    // The standard size, or the nearest larger picture scaled down, or the largest scaled up.
    GdkPixbuf* source = icon->sizes.back();
    for (GdkPixbuf* pixbuf : icon->sizes) {
        if (gdk_pixbuf_get_width(pixbuf) >= kIconSize) {
            source = pixbuf;
            break;
        }
    }
    icon->standard = gdk_pixbuf_get_width(source) == kIconSize
                         ? GDK_PIXBUF(g_object_ref(source))
                         : gdk_pixbuf_scale_simple(source, kIconSize, kIconSize, GDK_INTERP_HYPER);
    return icon;
}

}  // namespace

HICON CWinApp::LoadIcon(UINT nIDResource) const {
    // Icons loaded by ID are shared: loaded once, owned here, never destroyed by the caller.
    static std::map<UINT, std::unique_ptr<HICON__>> loaded;
    if (auto found = loaded.find(nIDResource); found != loaded.end()) return found->second.get();
    const auto* group = tallyvane::resources::FindIconGroup(nIDResource);
    if (!group) return nullptr;
    auto icon = LoadIconGroup(*group);
    if (!icon) return nullptr;
    return loaded.emplace(nIDResource, std::move(icon)).first->second.get();
}

tallyvane::afx::SystemMetrics tallyvane::afx::BackendSystemMetrics() {
    return {kIconSize, kIconSize, kSmallIconSize, kSmallIconSize};
}
