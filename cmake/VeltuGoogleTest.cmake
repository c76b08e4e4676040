include_guard(GLOBAL)

# GoogleTest as the targets GTest::gtest, GTest::gtest_main and GTest::gmock. A compiled
# GoogleTest works only with the standard library it was built with; for any other (libc++ on
# Debian, whose packaged GoogleTest is built with libstdc++) it is built here from its sources.
if(VELTU_GTEST_SOURCE_DIR)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${VELTU_GTEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)
