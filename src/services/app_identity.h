#pragma once

// The names of the host's version block. They also name the per-user folder of the protected
// storage, so changing them loses every stored sign-in and the installation id.
namespace app_identity {

inline constexpr const char *kCompanyName = "Quillmar Labs";
inline constexpr const char *kProductName = "Quillmar";
inline constexpr const char *kVersion = "1.0.6+7";
inline constexpr const char *kInternalName = "quill_mar";

} // namespace app_identity
