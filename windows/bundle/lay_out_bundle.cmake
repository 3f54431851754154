# Completes the Windows bundle around what the build put there (quill_mar.exe, the engine, the
# plug-in libraries, data\app.so): the Qt plug-ins and QML modules the client loads, every DLL
# that anything in the bundle imports (Qt's, the compiler's runtime), and qt.conf. Run with
# cmake -P at every build, so that a removed or half-copied file comes back.
#   -DBUNDLE=folder -DSDK=prefix -DOBJDUMP=program -DSTRIP=program -DRUNTIME_DLLS=path;path
#   -DPLUGINS=platforms/qwindows.dll;... -DQML_MODULES=QtQuick/Layouts;...
cmake_minimum_required(VERSION 3.25)
foreach(variable BUNDLE SDK OBJDUMP STRIP RUNTIME_DLLS PLUGINS QML_MODULES)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "lay_out_bundle.cmake needs -D${variable}")
  endif()
endforeach()

foreach(plugin IN LISTS PLUGINS)
  get_filename_component(folder "${plugin}" DIRECTORY)
  file(COPY "${SDK}/plugins/${plugin}" DESTINATION "${BUNDLE}/plugins/${folder}")
endforeach()

# A module's folder holds its plug-in and qmldir, and the folders of its own submodules, which
# come only when named. Type descriptions are for the QML tools, not for running.
foreach(module IN LISTS QML_MODULES)
  file(GLOB files LIST_DIRECTORIES false "${SDK}/qml/${module}/*")
  list(FILTER files EXCLUDE REGEX "\\.qmltypes$")
  file(COPY ${files} DESTINATION "${BUNDLE}/qml/${module}")
endforeach()

file(WRITE "${BUNDLE}/qt.conf.new" "[Paths]\nPrefix = .\nPlugins = plugins\nQmlImports = qml\n")
file(COPY_FILE "${BUNDLE}/qt.conf.new" "${BUNDLE}/qt.conf" ONLY_IF_DIFFERENT)
file(REMOVE "${BUNDLE}/qt.conf.new")

# Where an imported DLL may come from: the SDK's DLLs and the compiler's runtime. Any other name is
# the system's own.
set(known "")
file(GLOB sdk_dlls "${SDK}/bin/*.dll")
foreach(path IN LISTS sdk_dlls RUNTIME_DLLS)
  get_filename_component(name "${path}" NAME)
  string(TOLOWER "${name}" key)
  set(source_${key} "${path}")
  list(APPEND known "${key}")
endforeach()

file(GLOB_RECURSE pending "${BUNDLE}/*.exe" "${BUNDLE}/*.dll" "${BUNDLE}/*.so")
set(seen "")
while(pending)
  list(POP_FRONT pending binary)
  execute_process(COMMAND "${OBJDUMP}" -p "${binary}" OUTPUT_VARIABLE dump RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${binary}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
  foreach(import IN LISTS imports)
    string(REGEX REPLACE "^DLL Name: " "" name "${import}")
    string(STRIP "${name}" name)
    string(TOLOWER "${name}" key)
    if(key IN_LIST seen OR NOT key IN_LIST known)
      continue()
    endif()
    list(APPEND seen "${key}")
    get_filename_component(file_name "${source_${key}}" NAME)
    set(target "${BUNDLE}/${file_name}")
    if(NOT EXISTS "${target}" OR "${source_${key}}" IS_NEWER_THAN "${target}")
      file(COPY "${source_${key}}" DESTINATION "${BUNDLE}")
      # The compiler's runtime comes with its debugging symbols: most of its size.
      execute_process(COMMAND "${STRIP}" --strip-unneeded "${target}")
      file(TOUCH_NOCREATE "${target}")
    endif()
    list(APPEND pending "${BUNDLE}/${file_name}")
  endforeach()
endwhile()
