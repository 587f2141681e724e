// The image group: images from RGBA pixels, from encoded bytes or from a
// file, held as resources; a page reads back their pixels and size.
#include "src/shell/groups/command_group.hpp"
#include "src/shell/image_decoding.hpp"
#include "src/shell/image_file.hpp"
#include "src/shell/rules/image_checks.hpp"
#include "src/shell/rules/resource_table.hpp"
#include "src/shell/worker_pool.hpp"

#include <memory>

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

CommandAnswer kept(DecodedImage decoded) {
    if (auto* image = std::get_if<ImageResource>(&decoded)) return shell_resources().add(std::move(*image));
    if (const auto* too_large = std::get_if<ImageTooLarge>(&decoded)) return CommandFailure{too_large->problem};
    return CommandFailure{std::get<ImageUndecodable>(decoded).problem};
}

// Every path that gives no image gets one answer; an image too large to
// decode keeps its own, as it does from bytes.
DecodedImage decoded_file(const std::string& path) {
    const auto bytes = read_image_file(path);
    if (!bytes) return ImageUndecodable{std::string(unreadable_image_file)};
    auto decoded = decode_image(*bytes);
    if (std::holds_alternative<ImageUndecodable>(decoded)) return ImageUndecodable{std::string(unreadable_image_file)};
    return decoded;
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
             return answered_now(kept(decode_image(*bytes)));
         }},
        {"from_path",
         [](const CommandInvocation& call) -> CommandResult {
             const auto* path = text_argument(call.arguments, "path");
             if (!path) return CommandFailure{"the argument path must be a text"};
             // The file system may keep a read waiting for ever (a pipe, a
             // hung mount): the file is read and decoded on a worker, and the
             // resource kept on the main thread.
             return LaterAnswer{[path = *path](std::function<void(CommandAnswer)> answer) {
                 run_on_worker([path, answer = std::move(answer)] {
                     auto decoded = std::make_shared<DecodedImage>(decoded_file(path));
                     run_on_main_thread([decoded, answer] { answer(kept(std::move(*decoded))); });
                 });
             }};
         }},
        {"rgba", about_image([](const ImageResource& image) { return json(image.rgba); })},
        {"size",
         about_image([](const ImageResource& image) { return json{{"width", image.width}, {"height", image.height}}; })},
    };
}

}  // namespace veltanor
