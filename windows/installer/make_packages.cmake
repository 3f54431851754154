# Packs the Windows bundle for a school: quillmar-windows-x64.zip (the bundle in a folder
# "Quillmar", to unpack anywhere) and quillmar-windows-x64-setup.exe (the per-user installer).
#   cmake -DBUNDLE=dir -DOUTPUT=dir -DMAKENSIS=program -DNSI=quillmar.nsi -DICON=file.ico
#         -DVERSION=1.0.6+7 -DCOMPANY=name -P make_packages.cmake
cmake_minimum_required(VERSION 3.25)
foreach(variable BUNDLE OUTPUT MAKENSIS NSI ICON VERSION COMPANY)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "make_packages.cmake needs -D${variable}")
  endif()
endforeach()

set(staging "${OUTPUT}/staging")
file(REMOVE_RECURSE "${staging}")
file(MAKE_DIRECTORY "${staging}")
file(COPY "${BUNDLE}/" DESTINATION "${staging}/Quillmar")
file(REMOVE "${OUTPUT}/quillmar-windows-x64.zip")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${OUTPUT}/quillmar-windows-x64.zip" --format=zip Quillmar
  WORKING_DIRECTORY "${staging}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Cannot make quillmar-windows-x64.zip")
endif()

# The uninstaller's list: every file, then every folder, deepest first.
file(GLOB_RECURSE files RELATIVE "${BUNDLE}" "${BUNDLE}/*")
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${BUNDLE}" "${BUNDLE}/*")
set(folders "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${BUNDLE}/${entry}")
    list(APPEND folders "${entry}")
  endif()
endforeach()
list(SORT folders)
list(REVERSE folders)
set(list_text "")
foreach(file IN LISTS files)
  string(REPLACE "/" "\\" file "${file}")
  string(APPEND list_text "  Delete \"$INSTDIR\\${file}\"\n")
endforeach()
foreach(folder IN LISTS folders)
  string(REPLACE "/" "\\" folder "${folder}")
  string(APPEND list_text "  RMDir \"$INSTDIR\\${folder}\"\n")
endforeach()
file(WRITE "${OUTPUT}/uninstall-list.nsh" "${list_text}")

string(REGEX REPLACE "[+]" "." version_quad "${VERSION}")
file(REMOVE "${OUTPUT}/quillmar-windows-x64-setup.exe")
execute_process(COMMAND "${MAKENSIS}" -V2 -NOCD
    "-DBUNDLE=${staging}/Quillmar" "-DFILES=${OUTPUT}/uninstall-list.nsh"
    "-DOUTFILE=${OUTPUT}/quillmar-windows-x64-setup.exe" "-DICON=${ICON}"
    "-DVERSION=${VERSION}" "-DVERSION_QUAD=${version_quad}" "-DCOMPANY=${COMPANY}" "${NSI}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "makensis could not make the installer")
endif()
file(REMOVE_RECURSE "${staging}")
file(SIZE "${OUTPUT}/quillmar-windows-x64.zip" zip_size)
math(EXPR zip_mib "${zip_size} / 1048576")
message(STATUS "Windows packages in ${OUTPUT}: quillmar-windows-x64.zip (${zip_mib} MiB, ${zip_size} bytes), quillmar-windows-x64-setup.exe")
