// The image group: images from RGBA pixels, from encoded bytes or from a
// file, held as resources; a page reads back their pixels and size.
#include "src/shell/groups/command_group.hpp"
#include "src/shell/rules/image_checks.hpp"
#include "src/shell/rules/resource_table.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace veltanor {

namespace {

using json = nlohmann::json;

std::optional<std::vector<std::uint8_t>> bytes_argument(const json& arguments, const char* name) {
    const auto* list = argument(arguments, name);
    if (!list || !list->is_array()) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(list->size());
    for (const auto& item : *list) {
        if (!item.is_number_unsigned() || item.get<std::uint64_t>() > 255) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(item.get<std::uint64_t>()));
    }
    return bytes;
}

// The pixbuf's pixels as tight RGBA rows.
ImageResource from_pixbuf(GdkPixbuf* source) {
    GdkPixbuf* pixbuf = gdk_pixbuf_get_has_alpha(source) ? g_object_ref(source) : gdk_pixbuf_add_alpha(source, FALSE, 0, 0, 0);
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
    ImageResource image{{}, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    image.rgba.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        const guint8* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        image.rgba.insert(image.rgba.end(), row, row + static_cast<std::ptrdiff_t>(width) * 4);
    }
    g_object_unref(pixbuf);
    return image;
}

CommandResult decoded(GdkPixbuf* pixbuf, GError* error) {
    if (!pixbuf) {
        std::string text = error ? error->message : "the image could not be decoded";
        if (error) g_error_free(error);
        return CommandFailure{text};
    }
    const auto id = shell_resources().add(from_pixbuf(pixbuf));
    g_object_unref(pixbuf);
    return id;
}

std::uint32_t pixel_count(int side) { return side > 0 ? static_cast<std::uint32_t>(side) : 0; }

// The loader reports the size an image declares before it allocates or
// decodes any pixel; a size of zero then tells the format's loader to stop.
void refuse_when_too_large(GdkPixbufLoader* loader, int width, int height, gpointer problem) {
    auto& found = *static_cast<std::optional<std::string>*>(problem);
    found = image_size_problem(pixel_count(width), pixel_count(height));
    if (found) gdk_pixbuf_loader_set_size(loader, 0, 0);
}

CommandResult decoded_bytes(const std::vector<std::uint8_t>& bytes) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    std::optional<std::string> too_large;
    g_signal_connect(loader, "size-prepared", G_CALLBACK(refuse_when_too_large), &too_large);
    GError* error = nullptr;
    GdkPixbuf* pixbuf = nullptr;
    if (gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), &error) &&
        gdk_pixbuf_loader_close(loader, &error)) {
        pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
        if (pixbuf) g_object_ref(pixbuf);
    } else {
        gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
    if (too_large) {
        if (pixbuf) g_object_unref(pixbuf);
        if (error) g_error_free(error);
        return CommandFailure{*too_large};
    }
    return decoded(pixbuf, error);
}

CommandHandler about_image(std::function<json(const ImageResource&)> read) {
    return [read = std::move(read)](const CommandInvocation& call) -> CommandResult {
        const auto rid = number_argument(call.arguments, "rid");
        if (!rid) return CommandFailure{"the argument rid must be a resource number"};
        const ImageResource* image = shell_resources().image(*rid);
        if (!image) return CommandFailure{"resource id not found"};
        return read(*image);
    };
}

}  // namespace

CommandTable image_group() {
    return {
        {"new",
         [](const CommandInvocation& call) -> CommandResult {
             const auto& a = call.arguments;
             const auto rgba = bytes_argument(a, "rgba");
             const auto given_width = number_argument(a, "width");
             const auto given_height = number_argument(a, "height");
             if (!rgba || !given_width || !given_height || *given_width > UINT32_MAX || *given_height > UINT32_MAX)
                 return CommandFailure{"new needs rgba bytes and an unsigned width and height"};
             const auto width = static_cast<std::uint32_t>(*given_width);
             const auto height = static_cast<std::uint32_t>(*given_height);
             if (auto problem = icon_problem(rgba->size(), width, height)) return CommandFailure{*problem};
             return shell_resources().add({*rgba, width, height});
         }},
        {"from_bytes",
         [](const CommandInvocation& call) -> CommandResult {
             const auto bytes = bytes_argument(call.arguments, "bytes");
             if (!bytes) return CommandFailure{"the argument bytes must be a list of bytes"};
             return decoded_bytes(*bytes);
         }},
        {"from_path",
         [](const CommandInvocation& call) -> CommandResult {
             const auto* path = text_argument(call.arguments, "path");
             if (!path) return CommandFailure{"the argument path must be a text"};
             // Reads the header only; a file it cannot read fails below with its own error.
             int width = 0;
             int height = 0;
             if (gdk_pixbuf_get_file_info(path->c_str(), &width, &height))
                 if (auto problem = image_size_problem(pixel_count(width), pixel_count(height)))
                     return CommandFailure{*problem};
             GError* error = nullptr;
             GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path->c_str(), &error);
             return decoded(pixbuf, error);
         }},
        {"rgba", about_image([](const ImageResource& image) { return json(image.rgba); })},
        {"size",
         about_image([](const ImageResource& image) { return json{{"width", image.width}, {"height", image.height}}; })},
    };
}

}  // namespace veltanor
