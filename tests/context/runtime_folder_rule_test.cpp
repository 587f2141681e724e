// The one packaging setting read at run time: a fixed runtime folder beside
// the executable.

#include <gtest/gtest.h>

#include "context/runtime_folder_rule.hpp"

namespace veltanor {
namespace {

TEST(FixedRuntimeFolder, OnlyTheFixedFormSetsAFolder) {
    using Path = std::optional<std::filesystem::path>;
    struct Case {
        RuntimeInstallMode mode;
        Path executable;
        Path expected;
    };
    const FixedRuntimeFolder runtime{"runtime"};
    const Case cases[] = {
        {runtime, Path("/app/trainer"), Path("/app/runtime")},
        {FixedRuntimeFolder{"lib/webview"}, Path("/opt/veltanor/bin/veltanor"), Path("/opt/veltanor/bin/lib/webview")},
        {runtime, Path("trainer"), std::nullopt},  // no parent folder
        {runtime, std::nullopt, std::nullopt},     // the executable's path is unknown
        // Every installer form, this program's among them, sets nothing.
        {RuntimeInstaller{RuntimeInstallerForm::download_bootstrapper, true}, Path("/app/trainer"), std::nullopt},
        {RuntimeInstaller{RuntimeInstallerForm::skip, std::nullopt}, Path("/app/trainer"), std::nullopt},
        {RuntimeInstaller{RuntimeInstallerForm::embed_bootstrapper, false}, Path("/app/trainer"), std::nullopt},
        {RuntimeInstaller{RuntimeInstallerForm::offline_installer, true}, Path("/app/trainer"), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fixed_runtime_folder_for(c.mode, c.executable), c.expected)
            << (c.executable ? c.executable->string() : "<unknown>");
    EXPECT_EQ(fixed_runtime_variable, "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER");
}

}  // namespace
}  // namespace veltanor
