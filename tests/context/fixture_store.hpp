/*
 * Builds an EmbeddedAssetStore for tests, with one asset row keyed "/index.html", one displacement
 * pair, one script hash and an empty page-hash table. The data are function-local statics, built
 * once and shared by every call.
 */
#pragma once
// A one-file store for tests: "/index.html" holding "<h1>fixture</h1>" as Brotli.

#include <array>
#include <cstdint>
#include <string_view>

#include "store/embedded_asset_store.hpp"

namespace veltanor::testing {

inline constexpr std::string_view fixture_page = "<h1>fixture</h1>";

inline EmbeddedAssetStore fixture_store() {
    static constexpr std::array<std::uint8_t, 20> blob = {0x8b, 0x07, 0x80, 0x3c, 0x68, 0x31, 0x3e, 0x66, 0x69, 0x78,
                                                          0x74, 0x75, 0x72, 0x65, 0x3c, 0x2f, 0x68, 0x31, 0x3e, 0x03};
    static const std::array<AssetEntry, 1> rows = {AssetEntry{"/index.html", blob}};
    // The table's single row has a single displacement pair, both values zero.
    static constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 1> displacements = {{{0, 0}}};
    static const std::array<ScriptHash, 1> hashes = {
        ScriptHash{ScriptHashKind::script, "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='"}};
    return EmbeddedAssetStore(PerfectHashTable<AssetEntry>{rows, displacements, 7}, hashes,
                              PerfectHashTable<PageScriptHashes>{{}, {}, 7});
}

}  // namespace veltanor::testing
