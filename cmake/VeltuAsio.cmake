include_guard(GLOBAL)
include(CheckCXXSourceCompiles)

# Sets `out` to the definitions that switch on standard coroutines in the Asio at `include_dir`
# when that Asio does not detect them by itself: Asio 1.22 recognises them on GCC only, later
# releases on clang too. The answer is kept per Asio version.
function(veltu_asio_coroutine_definitions include_dir definitions out)
  file(STRINGS ${include_dir}/asio/version.hpp version_line REGEX "^#define ASIO_VERSION ")
  string(REGEX MATCH "[0-9]+" version "${version_line}")
  set(CMAKE_REQUIRED_INCLUDES ${include_dir})
  list(TRANSFORM definitions PREPEND -D OUTPUT_VARIABLE CMAKE_REQUIRED_DEFINITIONS)
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles([[
#include <asio/detail/config.hpp>
#if !defined(ASIO_HAS_CO_AWAIT) || !defined(ASIO_HAS_STD_COROUTINE)
#error "no standard coroutines"
#endif
int main() {}
]] VELTU_ASIO_${version}_DETECTS_COROUTINES)
  if(VELTU_ASIO_${version}_DETECTS_COROUTINES)
    set(${out} "" PARENT_SCOPE)
  else()
    message(STATUS "Asio ${version} does not detect standard coroutines here: defining them")
    set(${out} ASIO_HAS_CO_AWAIT=1 ASIO_HAS_STD_COROUTINE=1 PARENT_SCOPE)
  endif()
endfunction()
