include_guard(GLOBAL)

# Options every target of this project is compiled with.
add_library(veltu_options INTERFACE)
target_compile_options(veltu_options INTERFACE -Wall -Wextra)
if(VELTU_WARNINGS_AS_ERRORS)
  target_compile_options(veltu_options INTERFACE -Werror)
endif()
if(VELTU_SANITIZE)
  target_compile_options(veltu_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                 -fno-sanitize-recover=undefined)
  target_link_options(veltu_options INTERFACE -fsanitize=address,undefined)
endif()
if(VELTU_SANITIZE_THREAD)
  target_compile_options(veltu_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(veltu_options INTERFACE -fsanitize=thread)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC warns that it cannot instrument the fences inside Asio; its locks order the same data.
    target_compile_options(veltu_options INTERFACE -Wno-tsan)
  endif()
endif()

# Options of the server's executable. On Linux with libstdc++ the C++ runtime is linked in:
# the process starts without the dynamic loader binding the runtime's symbols and keeps only
# the runtime's pages it uses (about 0.6 MB less resident). Elsewhere the system shares one.
option(VELTU_STATIC_CXX_RUNTIME "Link libstdc++ and libgcc into the server on Linux" ON)
add_library(veltu_server_executable_options INTERFACE)
if(VELTU_STATIC_CXX_RUNTIME
   AND CMAKE_SYSTEM_NAME STREQUAL "Linux"
   AND NOT CMAKE_CXX_FLAGS MATCHES "-stdlib=libc\\+\\+"
   AND NOT VELTU_SANITIZE
   AND NOT VELTU_SANITIZE_THREAD
   AND NOT VELTU_BUILD_FUZZERS)
  target_link_options(veltu_server_executable_options INTERFACE -static-libstdc++ -static-libgcc)
endif()

# The project version as a header, for the server's identity and the setup check.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.hpp.in
               ${PROJECT_BINARY_DIR}/generated/veltu_mcp_version.hpp @ONLY)
add_library(veltu_version INTERFACE)
target_include_directories(veltu_version INTERFACE ${PROJECT_BINARY_DIR}/generated)

# A library of every .cpp in the calling folder (one module), main.cpp aside.
function(veltu_module_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PRIVATE veltu_options)
endfunction()
