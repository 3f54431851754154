# The client itself for Windows: the application module, built against the Qt for Windows of
# scripts/windows-sdk. Included by the root project under the `windows` preset; the engine, the
# plug-ins, the host and the bundle's layout follow in windows/. Without a complete SDK only the
# Windows-only sources are built, and windows-sdk-status.txt says why.
include(QuillmarWindowsSdk)
quillmar_find_windows_sdk("${PROJECT_SOURCE_DIR}")

set(QUILLMAR_WINDOWS_CLIENT OFF)
if(NOT QUILLMAR_WINDOWS_SDK_DIR OR QUILLMAR_WINDOWS_SDK_MISSING)
  return()
endif()
set(QUILLMAR_WINDOWS_CLIENT ON)

quillmar_use_windows_sdk("${QUILLMAR_WINDOWS_SDK_DIR}")
include(QuillmarCompileOptions)

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Network Sql Concurrent Gui Qml Quick QuickControls2)
find_package(QCoro6 REQUIRED COMPONENTS Core Network Qml)

# nlohmann/json is header-only: the host's copy serves, through a folder that holds nothing else,
# so that no other host header can shadow a Windows one.
find_path(QUILLMAR_NLOHMANN_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT QUILLMAR_NLOHMANN_JSON_DIR)
  message(FATAL_ERROR "nlohmann/json.hpp not found (nlohmann-json3-dev)")
endif()
set(quillmar_json_headers "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${quillmar_json_headers}")
if(NOT EXISTS "${quillmar_json_headers}/nlohmann")
  file(CREATE_LINK "${QUILLMAR_NLOHMANN_JSON_DIR}/nlohmann" "${quillmar_json_headers}/nlohmann" SYMBOLIC)
endif()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${quillmar_json_headers}")

qt_standard_project_setup()
# Which on Windows also sends every program into the build's top folder; each target here says
# where its own goes (the Windows-only checks are looked for beside their sources' build folder).
unset(CMAKE_RUNTIME_OUTPUT_DIRECTORY)

set(QUILLMAR_BUNDLE_DIR "${CMAKE_BINARY_DIR}/bundle")
# The module at -O2: mingw takes minutes per source at -O3 on its coroutines, for no gain a view
# would show. Only the module's folder: the rest keeps the build type's flags.
set(quillmar_release_flags "${CMAKE_CXX_FLAGS_RELEASE}")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
add_subdirectory(src)
set(CMAKE_CXX_FLAGS_RELEASE "${quillmar_release_flags}")
# The module keeps the name the host's project gives it (data\app.so): Windows loads a library
# by the name it is given, whatever its suffix.
set_target_properties(app PROPERTIES SUFFIX ".so")
