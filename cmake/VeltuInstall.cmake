include_guard(GLOBAL)

# What a user installs: the server, its manual page, and, when they are part of the build, the
# sample app with its library and the setup check. Nothing here needs the tests.
foreach(program IN ITEMS veltu-mcp veltu-mcp-check veltu-sample-app)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
# The sample app looks for its library under share/veltu-mcp beside its bin directory.
if(TARGET veltu-sample-app AND VELTU_SAMPLE_LIBRARY)
  install(FILES ${VELTU_SAMPLE_LIBRARY} DESTINATION ${CMAKE_INSTALL_DATADIR}/veltu-mcp)
endif()

configure_file(${PROJECT_SOURCE_DIR}/man/veltu-mcp.1.in ${PROJECT_BINARY_DIR}/man/veltu-mcp.1 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/man/veltu-mcp.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# `cpack` makes a .tar.gz everywhere and a .deb where dpkg is present.
set(CPACK_PACKAGE_NAME veltu-mcp)
set(CPACK_PACKAGE_VENDOR "veltu-mcp maintainers")
set(CPACK_PACKAGE_CONTACT "veltu-mcp maintainers <maintainers@veltu-mcp.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR TGZ)
find_program(VELTU_DPKG_DEB dpkg-deb)
if(VELTU_DPKG_DEB)
  list(APPEND CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # The dependencies are read from the linked libraries: the C and C++ runtime only.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
