#pragma once
// The application's identity: the constants the configuration, the package
// metadata and the executable's version resource are built from.

#include <string_view>

namespace veltanor::app_identity {

inline constexpr std::string_view product_name = "Vel Tanor's Zuzadad Zevaziv";
inline constexpr std::string_view version_text = "1.0.0";
inline constexpr std::string_view identifier = "com.veltanor.zoviruvivizedi";
inline constexpr std::string_view authors = "Vel Tanor";
inline constexpr std::string_view description = product_name;
inline constexpr std::string_view package_name = "veltanor";
inline constexpr std::string_view company_name = "veltanor";
inline constexpr std::string_view main_window_label = "main";
inline constexpr std::string_view start_page = "index.html";
inline constexpr std::string_view frontend_folder = "../www";

}  // namespace veltanor::app_identity
