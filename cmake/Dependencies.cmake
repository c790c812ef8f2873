# Every dependency comes from Debian's packages; nothing is downloaded or vendored.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base html adv)
# wxWidgets' use file changes global flags; keep its results in one imported target.
add_library(grandix_wx INTERFACE)
target_include_directories(grandix_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(grandix_wx INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(grandix_wx INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(grandix_wx INTERFACE ${wxWidgets_LIBRARIES})

# libcurl makes the update check's one HTTP request, with hard limits on its
# time and size (7.87 for CURLOPT_QUICK_EXIT).
pkg_check_modules(LIBCURL REQUIRED IMPORTED_TARGET libcurl>=7.87)
pkg_check_modules(LCMS2 REQUIRED IMPORTED_TARGET lcms2)
pkg_check_modules(EXIV2 REQUIRED IMPORTED_TARGET exiv2)
pkg_check_modules(LIBTIFF REQUIRED IMPORTED_TARGET libtiff-4)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(EXPAT REQUIRED)
find_package(ZLIB REQUIRED)
# oneTBB spreads the resampling engine's rows over the cores.
find_package(TBB REQUIRED)

if(GRANDIX_TESTS)
  find_package(GTest REQUIRED)
endif()
if(GRANDIX_BENCH)
  find_package(benchmark REQUIRED)
endif()
