#pragma once
// The executable's manifest: it selects version 6 of the common controls and
// declares nothing else.

#include <string_view>

namespace veltanor {

inline constexpr std::string_view application_manifest =
    " <assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">"
    "  <dependency>"
    "  <dependentAssembly>"
    "  <assemblyIdentity"
    "  type=\"win32\""
    "  name=\"Microsoft.Windows.Common-Controls\""
    "  version=\"6.0.0.0\""
    "  processorArchitecture=\"*\""
    "  publicKeyToken=\"6595b64144ccf1df\""
    "  language=\"*\""
    "  />"
    "  </dependentAssembly>"
    "  </dependency>"
    "  </assembly> ";

}  // namespace veltanor
