#pragma once

// The channel on which the engine itself tells the module about the system.
namespace quillmar::engine {

inline constexpr const char *kSystemChannel = "quillmar.system";
// No arguments: the set of installed fonts changed.
inline constexpr const char *kSystemFontsChanged = "fontsChanged";

} // namespace quillmar::engine
