include_guard(GLOBAL)
include(VeltuAsio)

find_package(nlohmann_json 3.10 REQUIRED)
find_package(spdlog REQUIRED)
find_package(tl-expected REQUIRED)
find_package(Threads REQUIRED)
find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)

# Standalone Asio is header-only and ships no CMake package. asio_compat/ holds the spellings
# that differ between the releases we build with.
add_library(veltu_asio INTERFACE)
target_include_directories(veltu_asio SYSTEM INTERFACE ${ASIO_INCLUDE_DIR})
target_include_directories(veltu_asio INTERFACE ${PROJECT_SOURCE_DIR}/src)
# Asio picks aligned_alloc or operator new by whether a standard header came before its own,
# which differs between files; one choice everywhere keeps its allocation and release matched.
# A call in progress is a chain of a few coroutine frames and operations; each thread keeps
# that many freed blocks of each kind for the next call instead of Asio's default two.
set(veltu_asio_definitions ASIO_STANDALONE ASIO_NO_DEPRECATED ASIO_DISABLE_STD_ALIGNED_ALLOC
                           ASIO_RECYCLING_ALLOCATOR_CACHE_SIZE=8)
veltu_asio_coroutine_definitions(${ASIO_INCLUDE_DIR} "${veltu_asio_definitions}" coroutine_definitions)
target_compile_definitions(veltu_asio INTERFACE ${veltu_asio_definitions} ${coroutine_definitions})
target_link_libraries(veltu_asio INTERFACE Threads::Threads)

# spdlog and fmt compiled into the program, so that it needs only the C and C++ runtime and can be
# copied to another machine. Packaged spdlog builds use an external fmt, and their header-only
# target still links the shared fmt; this one takes fmt's header-only target instead.
get_target_property(spdlog_includes spdlog::spdlog_header_only INTERFACE_INCLUDE_DIRECTORIES)
get_target_property(spdlog_definitions spdlog::spdlog_header_only INTERFACE_COMPILE_DEFINITIONS)
add_library(veltu_spdlog INTERFACE)
target_include_directories(veltu_spdlog SYSTEM INTERFACE ${spdlog_includes})
target_link_libraries(veltu_spdlog INTERFACE Threads::Threads)
if(spdlog_definitions)
  target_compile_definitions(veltu_spdlog INTERFACE ${spdlog_definitions})
endif()
if("SPDLOG_FMT_EXTERNAL" IN_LIST spdlog_definitions)
  find_package(fmt REQUIRED)
  target_link_libraries(veltu_spdlog INTERFACE fmt::fmt-header-only)
endif()
