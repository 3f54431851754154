# Compiles through ccache when it is installed, with one cache for every checkout of the machine:
# a fresh clone in another folder, or CI right after a session that built the same commit, takes
# its objects from an earlier build instead of compiling them again.
#
# - base_dir is the checkout, so the absolute paths of its sources and of its build folders
#   (which lie inside it) are hashed relative to it;
# - hash_dir is off, so the folder a build runs in does not enter the hash: the debug information
#   of an object taken from the cache then names the folder that first compiled it, which only
#   matters to a debugger and is the price of sharing;
# - the sloppiness is what precompiled headers need: their .gch is hashed by content, and the
#   fresh modification times of a new clone must not keep its headers out of the cache.
# The cache folder is ccache's own default (or CCACHE_DIR when the developer sets it), so every
# checkout of one user shares it. QUILLMAR_CCACHE=OFF builds without it.
option(QUILLMAR_CCACHE "Compile through ccache when it is installed" ON)

if(QUILLMAR_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(QUILLMAR_CCACHE_PROGRAM ccache)
  find_program(QUILLMAR_ENV_PROGRAM env)
  if(QUILLMAR_CCACHE_PROGRAM AND QUILLMAR_ENV_PROGRAM)
    set(quillmar_ccache_launcher
      "${QUILLMAR_ENV_PROGRAM}"
      "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}"
      "CCACHE_NOHASHDIR=1"
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      "CCACHE_MAXSIZE=20G"
      "${QUILLMAR_CCACHE_PROGRAM}")
    set(CMAKE_C_COMPILER_LAUNCHER ${quillmar_ccache_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${quillmar_ccache_launcher})
    message(STATUS "Compiling through ${QUILLMAR_CCACHE_PROGRAM}")
  endif()
endif()
