# The library as a package: `cmake --install` puts the libraries, their public headers and a
# CMake package configuration under the prefix, so that another program can write
#   find_package(Sievora REQUIRED)
#   target_link_libraries(app PRIVATE Sievora::criteria)
# The same Sievora:: names work inside this build, where the browser links through them.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(SIEVORA_PACKAGE_LIBRARIES contracts engine ui criteria)
set(SIEVORA_PACKAGE_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/sievora)
set(SIEVORA_PACKAGE_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Sievora)

set(SIEVORA_PACKAGE_DEPENDENCIES "")
foreach(lib ${SIEVORA_PACKAGE_LIBRARIES})
  add_library(Sievora::${lib} ALIAS ${lib})
  # The folders name their own directory for headers; an installed copy finds them in one place.
  get_target_property(dirs ${lib} INTERFACE_INCLUDE_DIRECTORIES)
  set(wrapped "")
  foreach(dir ${dirs})
    list(APPEND wrapped "$<BUILD_INTERFACE:${dir}>")
  endforeach()
  list(APPEND wrapped "$<INSTALL_INTERFACE:${SIEVORA_PACKAGE_INCLUDEDIR}>")
  set_target_properties(${lib} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${wrapped}")
  # Every imported target the library links (publicly, or privately as static libraries need)
  # must be found again by the program that uses the package.
  get_target_property(links ${lib} LINK_LIBRARIES)
  foreach(link ${links})
    if(link MATCHES "^Qt6::(.+)$")
      list(APPEND SIEVORA_PACKAGE_DEPENDENCIES "Qt6 COMPONENTS ${CMAKE_MATCH_1}")
    elseif(link MATCHES "^SQLite::")
      list(APPEND SIEVORA_PACKAGE_DEPENDENCIES "SQLite3")
    elseif(link MATCHES "^ICU::(.+)$")
      list(APPEND SIEVORA_PACKAGE_DEPENDENCIES "ICU COMPONENTS ${CMAKE_MATCH_1}")
    elseif(link MATCHES "^PostgreSQL::")
      list(APPEND SIEVORA_PACKAGE_DEPENDENCIES "PostgreSQL")
    elseif(link MATCHES "::")
      message(FATAL_ERROR "The package configuration does not know how to find ${link} (${lib})")
    endif()
  endforeach()
  # A library's headers are those of its folder, or of the folders it names in SIEVORA_HEADER_DIRS.
  get_target_property(header_dirs ${lib} SIEVORA_HEADER_DIRS)
  if(NOT header_dirs)
    set(header_dirs ${CMAKE_SOURCE_DIR}/${lib})
  endif()
  foreach(dir ${header_dirs})
    file(GLOB headers ${dir}/*.h)
    install(FILES ${headers} DESTINATION ${SIEVORA_PACKAGE_INCLUDEDIR} COMPONENT Sievora_Development)
  endforeach()
endforeach()
list(REMOVE_DUPLICATES SIEVORA_PACKAGE_DEPENDENCIES)
set(SIEVORA_FIND_DEPENDENCIES "")
foreach(dep ${SIEVORA_PACKAGE_DEPENDENCIES})
  string(APPEND SIEVORA_FIND_DEPENDENCIES "find_dependency(${dep})\n")
endforeach()

install(TARGETS ${SIEVORA_PACKAGE_LIBRARIES} EXPORT SievoraTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Sievora_Development)
install(EXPORT SievoraTargets NAMESPACE Sievora:: DESTINATION ${SIEVORA_PACKAGE_CMAKEDIR}
  COMPONENT Sievora_Development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/SievoraConfig.cmake.in
  ${CMAKE_BINARY_DIR}/SievoraConfig.cmake INSTALL_DESTINATION ${SIEVORA_PACKAGE_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/SievoraConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/SievoraConfig.cmake ${CMAKE_BINARY_DIR}/SievoraConfigVersion.cmake
  DESTINATION ${SIEVORA_PACKAGE_CMAKEDIR} COMPONENT Sievora_Development)
