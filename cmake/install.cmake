# cmake --install: the library with its SONAME, the public header, korvi-host with its figure script,
# a CMake package (korvi::korvi_models) and a pkg-config file. Every path is relative to the prefix,
# so the installed tree may be moved as a whole.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set_target_properties(korvi_models PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
install(TARGETS korvi_models EXPORT korvi_models_targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/korvi_models.h ${PROJECT_SOURCE_DIR}/include/korvi_models.hpp
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(korvi_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/korvi_models)
install(EXPORT korvi_models_targets NAMESPACE korvi:: FILE korvi_models_targets.cmake DESTINATION ${korvi_cmake_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/korvi_models_config.cmake.in
  ${PROJECT_BINARY_DIR}/korvi_modelsConfig.cmake INSTALL_DESTINATION ${korvi_cmake_dir})
# A host built for one interface version cannot use another major version.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/korvi_modelsConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/korvi_modelsConfig.cmake ${PROJECT_BINARY_DIR}/korvi_modelsConfigVersion.cmake
  DESTINATION ${korvi_cmake_dir})

# pkg-config finds the prefix from where the .pc file lies.
file(RELATIVE_PATH korvi_pc_to_prefix /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" korvi_pc_to_prefix ${korvi_pc_to_prefix})
configure_file(${CMAKE_CURRENT_LIST_DIR}/korvi_models.pc.in ${PROJECT_BINARY_DIR}/korvi_models.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/korvi_models.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

if(TARGET korvi-host)
  # korvi-host finds the library and the figure script from its own place in the prefix.
  install(TARGETS korvi-host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/host/plot_results.py ${PROJECT_SOURCE_DIR}/host/signal_report.py
              ${PROJECT_SOURCE_DIR}/host/signal_quality.py DESTINATION ${KORVI_HOST_DATA_DIR})
endif()
