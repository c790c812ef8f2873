# Fails when README.md or a note in docs/ names a file, folder or test that
# no longer exists, so that the notes cannot quietly fall behind the code.
#
#   cmake -DROOT=<source tree> [-DDOCS=<file;file>] -P check_names.cmake
#
# What counts as a name:
#   - a path that starts in a folder of the tree (tests/vex/memory_test.cpp,
#     docs/output-files.md), in backticks, in a link or in a command;
#   - a backticked file name with a source or script extension
#     (`unsharpspanavx2.cpp`), found anywhere in those folders;
#   - a backticked GoogleTest name, `Suite.Test`, found as TEST*(Suite, Test).
# Placeholders (<name>), build trees (build/...) and commands with blanks are
# no names.
if(NOT DOCS)
  file(GLOB DOCS ${ROOT}/README.md ${ROOT}/docs/*.md)
endif()
set(folders libs common wizard tests bench tools docs cmake .ci)
list(JOIN folders "|" folder_pattern)
string(REPLACE "." "\\." folder_pattern "${folder_pattern}")

file(GLOB_RECURSE test_sources ${ROOT}/tests/*.cpp)
set(all_tests "")
foreach(source IN LISTS test_sources)
  file(READ ${source} text)
  string(APPEND all_tests "${text}")
endforeach()

set(missing "")
foreach(doc IN LISTS DOCS)
  file(READ ${doc} text)
  # Brackets and semicolons would cut the matches below as CMake lists.
  string(REGEX REPLACE "[][;]" " " text "${text}")
  get_filename_component(doc_name ${doc} NAME)
  set(paths "")
  # Paths, wherever they stand, but not inside a longer path (build/...).
  string(REGEX MATCHALL "(^|[^A-Za-z0-9_./<>-])(${folder_pattern})(/[A-Za-z0-9_.-]*[A-Za-z0-9_])*" found "${text}")
  foreach(match IN LISTS found)
    string(REGEX REPLACE "^[^A-Za-z0-9_.]" "" match "${match}")
    list(APPEND paths ${match})
  endforeach()
  string(REGEX MATCHALL "`[^` \n]+`" spans "${text}")
  foreach(span IN LISTS spans)
    string(REGEX REPLACE "^`(.*)`$" "\\1" name "${span}")
    if(name MATCHES "^\\./[A-Za-z0-9_.-]+$")
      list(APPEND paths ${name})
    elseif(name MATCHES "^[A-Za-z0-9_-]+\\.(cpp|h|sh|cmake|txt|md)$")
      set(anywhere "")
      foreach(folder IN LISTS folders)
        file(GLOB_RECURSE inside ${ROOT}/${folder}/${name})
        list(APPEND anywhere ${inside})
      endforeach()
      if(NOT anywhere AND NOT EXISTS ${ROOT}/${name})
        list(APPEND missing "${doc_name}: file ${name}")
      endif()
    elseif(name MATCHES "^([A-Z][A-Za-z0-9]*)\\.([A-Z][A-Za-z0-9]*)$")
      string(REGEX MATCH "TEST[_A-Z]*\\(${CMAKE_MATCH_1},[ \n]*${CMAKE_MATCH_2}\\)" defined "${all_tests}")
      if(NOT defined)
        list(APPEND missing "${doc_name}: test ${name}")
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES paths)
  foreach(path IN LISTS paths)
    if(NOT EXISTS ${ROOT}/${path})
      list(APPEND missing "${doc_name}: ${path}")
    endif()
  endforeach()
endforeach()

if(missing)
  list(JOIN missing "\n" lines)
  list(LENGTH missing count)
  message(NOTICE "${lines}")
  message(FATAL_ERROR "${count} names no longer exist")
endif()
list(LENGTH DOCS count)
message(STATUS "Every name in ${count} notes exists")
