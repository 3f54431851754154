# Finds the Qt for Windows that scripts/windows-sdk makes, and tells what it lacks.
#
# QUILLMAR_WINDOWS_SDK names the prefix; left empty, ../shared/windows-sdk beside the checkout is
# taken when it holds a Qt. Sets, for the caller:
#   QUILLMAR_WINDOWS_SDK_DIR      the prefix, or empty when there is none
#   QUILLMAR_WINDOWS_SDK_MISSING  the packages the client needs and the prefix lacks
set(QUILLMAR_WINDOWS_SDK "" CACHE PATH
  "Prefix of Qt for x86_64-w64-mingw32 (scripts/windows-sdk); empty: ../shared/windows-sdk when present")

# Every package the client bundle links, and every QML module it imports.
set(QUILLMAR_WINDOWS_SDK_PACKAGES
  Qt6Core Qt6Gui Qt6Network Qt6Sql Qt6Concurrent Qt6Qml Qt6Quick Qt6QuickControls2
  QCoro6Core QCoro6Network QCoro6Qml)
set(QUILLMAR_WINDOWS_SDK_QML_MODULES
  QtQuick QtQuick/Controls QtQuick/Controls/Material QtQuick/Layouts QtQuick/Shapes
  Qt5Compat/GraphicalEffects)

function(quillmar_find_windows_sdk root)
  set(dir "${QUILLMAR_WINDOWS_SDK}")
  if(NOT dir)
    get_filename_component(shared "${root}/../shared/windows-sdk" ABSOLUTE)
    if(EXISTS "${shared}/lib/cmake/Qt6/Qt6Config.cmake")
      set(dir "${shared}")
    endif()
  endif()
  set(missing "")
  if(dir)
    get_filename_component(dir "${dir}" ABSOLUTE)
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
