# Finds the Qt for Windows that scripts/windows-sdk makes, and tells what it lacks.
#
# QUILLMAR_WINDOWS_SDK names the prefix, or the archive scripts/windows-sdk packs; left empty,
# ../shared/windows-sdk beside the checkout is taken when it holds either. An archive is unpacked
# once, into .deps/windows-sdk-<its checksum>/ of the checkout, so that a rerun, a fresh build
# folder or a new archive never unpacks over an older one. Sets, for the caller:
#   QUILLMAR_WINDOWS_SDK_DIR      the prefix, or empty when there is none
#   QUILLMAR_WINDOWS_SDK_MISSING  the packages the client needs and the prefix lacks
set(QUILLMAR_WINDOWS_SDK "" CACHE PATH
  "Prefix (or .tar.xz archive) of Qt for x86_64-w64-mingw32 (scripts/windows-sdk); empty: ../shared/windows-sdk when present")

set(QUILLMAR_WINDOWS_SDK_ARCHIVE_NAME "quillmar-windows-sdk.tar.xz")

# Every package the client bundle links, and every QML module it imports.
set(QUILLMAR_WINDOWS_SDK_PACKAGES
  Qt6Core Qt6Gui Qt6Network Qt6Sql Qt6Concurrent Qt6Qml Qt6Quick Qt6QuickControls2
  QCoro6Core QCoro6Network QCoro6Qml)
set(QUILLMAR_WINDOWS_SDK_QML_MODULES
  QtQuick QtQuick/Controls QtQuick/Controls/Material QtQuick/Layouts QtQuick/Shapes
  Qt5Compat/GraphicalEffects)

# Unpacks ARCHIVE once and puts the prefix's folder in the variable OUT. The archive is checked
# against the SHA256SUMS beside it when there is one: a damaged or half-copied archive stops the
# configuration instead of giving a Qt with holes.
function(quillmar_unpack_windows_sdk archive root out)
  file(SHA256 "${archive}" checksum)
  get_filename_component(archive_dir "${archive}" DIRECTORY)
  get_filename_component(archive_name "${archive}" NAME)
  if(EXISTS "${archive_dir}/SHA256SUMS")
    file(STRINGS "${archive_dir}/SHA256SUMS" sums REGEX "[ *]${archive_name}$")
    if(sums)
      string(REGEX MATCH "^[0-9a-f]+" expected "${sums}")
      if(NOT expected STREQUAL checksum)
        message(FATAL_ERROR "${archive} does not match its checksum in ${archive_dir}/SHA256SUMS")
      endif()
    endif()
  endif()
  string(SUBSTRING "${checksum}" 0 16 key)
  set(dir "${root}/.deps/windows-sdk-${key}")
  if(NOT EXISTS "${dir}/lib/cmake/Qt6/Qt6Config.cmake")
    message(STATUS "Windows SDK: unpacking ${archive} into ${dir}")
    # Unpacked beside and renamed at the end: an interrupted unpacking leaves no folder that
    # looks whole.
    set(partial "${dir}.partial")
    file(REMOVE_RECURSE "${partial}")
    file(MAKE_DIRECTORY "${partial}")
    execute_process(COMMAND tar -xJf "${archive}" -C "${partial}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      file(REMOVE_RECURSE "${partial}")
      message(FATAL_ERROR "Cannot unpack ${archive} (tar: ${status})")
    endif()
    file(REMOVE_RECURSE "${dir}")
    file(RENAME "${partial}" "${dir}")
  endif()
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

function(quillmar_find_windows_sdk root)
  set(dir "${QUILLMAR_WINDOWS_SDK}")
  if(NOT dir)
    get_filename_component(shared "${root}/../shared/windows-sdk" ABSOLUTE)
    if(EXISTS "${shared}/lib/cmake/Qt6/Qt6Config.cmake")
      set(dir "${shared}")
    elseif(EXISTS "${shared}/${QUILLMAR_WINDOWS_SDK_ARCHIVE_NAME}")
      set(dir "${shared}/${QUILLMAR_WINDOWS_SDK_ARCHIVE_NAME}")
    endif()
  endif()
  set(missing "")
  if(dir)
    get_filename_component(dir "${dir}" ABSOLUTE)
    if(NOT IS_DIRECTORY "${dir}" AND dir MATCHES "\\.tar\\.xz$")
      quillmar_unpack_windows_sdk("${dir}" "${root}" dir)
    endif()
    if(NOT EXISTS "${dir}/lib/cmake/Qt6/Qt6Config.cmake")
      message(FATAL_ERROR "QUILLMAR_WINDOWS_SDK=${dir} holds no Qt (no lib/cmake/Qt6/Qt6Config.cmake)")
    endif()
    foreach(package IN LISTS QUILLMAR_WINDOWS_SDK_PACKAGES)
      if(NOT EXISTS "${dir}/lib/cmake/${package}/${package}Config.cmake")
        list(APPEND missing "${package}")
      endif()
    endforeach()
    foreach(module IN LISTS QUILLMAR_WINDOWS_SDK_QML_MODULES)
      if(NOT EXISTS "${dir}/qml/${module}/qmldir")
        string(REPLACE "/" "." name "${module}")
        list(APPEND missing "QML ${name}")
      endif()
    endforeach()
  endif()
  set(QUILLMAR_WINDOWS_SDK_DIR "${dir}" PARENT_SCOPE)
  set(QUILLMAR_WINDOWS_SDK_MISSING "${missing}" PARENT_SCOPE)
endfunction()


# Lets find_package() reach the prefix's Qt through the mingw toolchain, with the host's Qt tools
# (moc, rcc...) of the same version.
macro(quillmar_use_windows_sdk dir)
  list(APPEND CMAKE_FIND_ROOT_PATH "${dir}")
  list(APPEND CMAKE_PREFIX_PATH "${dir}")
  set(QT_HOST_PATH "/usr" CACHE PATH "Host Qt of the cross build")
  # Debian keeps the host Qt's CMake packages under its multiarch folder.
  set(QT_HOST_PATH_CMAKE_DIR "/usr/lib/x86_64-linux-gnu/cmake" CACHE PATH "CMake packages of the host Qt")
endmacro()
