# cmake -DMAKEFILE=addon/makefile -DSOURCES_FILE=FILE -DINCLUDES_FILE=FILE
#       -DADDON_DIR=addon -P QmCheckMakefile.cmake
# Fails unless the platform's build file names exactly the sources CMake
# builds the add-on from (SRCS against the list in SOURCES_FILE, one a line)
# and the add-on's own include folders (LOCAL_INCLUDE_PATHS against
# INCLUDES_FILE), each list in any order, relative to ADDON_DIR.

# The value of a makefile variable, its continued lines (ending in a
# backslash) joined, as a CMake list.
function(qm_makefile_variable text name result)
  string(REGEX REPLACE "\\\\\n" " " joined "${text}")
  string(REGEX MATCH "(^|\n)${name}[ \t]*=([^\n]*)" line "${joined}")
  if(line STREQUAL "")
    message(FATAL_ERROR "${MAKEFILE}: no ${name} line")
  endif()
  string(STRIP "${CMAKE_MATCH_2}" value)
  separate_arguments(value UNIX_COMMAND "${value}")
  set(${result} "${value}" PARENT_SCOPE)
endfunction()

# The entries of a list file, relative to ADDON_DIR.
function(qm_relative_entries file result)
  file(STRINGS "${file}" entries)
  set(relative)
  foreach(entry IN LISTS entries)
    if(IS_ABSOLUTE "${entry}")
      file(RELATIVE_PATH entry "${ADDON_DIR}" "${entry}")
    endif()
    list(APPEND relative "${entry}")
  endforeach()
  set(${result} "${relative}" PARENT_SCOPE)
endfunction()

function(qm_compare what expected actual)
  set(missing ${expected})
  set(extra ${actual})
  if(actual)
    list(REMOVE_ITEM missing ${actual})
  endif()
  if(expected)
    list(REMOVE_ITEM extra ${expected})
  endif()
  set(unique ${actual})
  list(REMOVE_DUPLICATES unique)
  list(LENGTH actual count)
  list(LENGTH unique uniqueCount)
  if(missing OR extra OR NOT count EQUAL uniqueCount)
    message(FATAL_ERROR "${MAKEFILE}: ${what} differs from the CMake build.\n"
      "  missing from the makefile: ${missing}\n"
      "  only in the makefile: ${extra}\n"
      "  named in the makefile: ${actual}")
  endif()
endfunction()

file(READ "${MAKEFILE}" text)
qm_makefile_variable("${text}" SRCS sources)
qm_makefile_variable("${text}" LOCAL_INCLUDE_PATHS includes)
qm_relative_entries("${SOURCES_FILE}" expectedSources)
qm_relative_entries("${INCLUDES_FILE}" expectedIncludes)
qm_compare(SRCS "${expectedSources}" "${sources}")
qm_compare(LOCAL_INCLUDE_PATHS "${expectedIncludes}" "${includes}")
list(LENGTH sources count)
message(STATUS "${MAKEFILE}: the ${count} sources and the include folders of the CMake build")
