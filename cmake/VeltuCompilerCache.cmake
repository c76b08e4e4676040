include_guard(GLOBAL)

# Header parsing dominates compile time here (nlohmann, Asio, GoogleTest), and several checkouts
# of the project share one ccache, so a rebuild after a switch of branch is mostly cache hits.
# A launcher given on the command line or in the environment wins.
if(VELTU_USE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(VELTU_CCACHE_PROGRAM ccache)
  if(VELTU_CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${VELTU_CCACHE_PROGRAM})
  endif()
endif()
