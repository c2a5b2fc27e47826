# The installed program. `cmake --install` lays out a prefix as Linux programs are laid out:
#   bin/quilvane                            the program
#   lib/quilvane/libquilvane_desktop.so     the desktop module, found from bin/ (../lib/quilvane)
#   lib/quilvane/libquilvane_print.so       printing, loaded by the desktop module when it prints
#   share/quilvane/help.txt                 the help text, found from bin/ (../share/quilvane)
#   share/applications/quilvane.desktop     the desktop entry
#   share/icons/hicolor/*/apps/quilvane.*   the icon, made from the QUILVAN resource
#   share/man/man1/quilvane.1.gz            the manual page
#   share/doc/quilvane/                     README, the automation document, the welcome text
# Every place is relative, so a prefix moved whole keeps working. `cpack -G DEB` packages the
# same files under /usr.
include(GNUInstallDirs)

# Folders an install makes are 0755 whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(QV_DATA_DIR ${CMAKE_INSTALL_DATADIR}/quilvane)
set(QV_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quilvane)
set(QV_INSTALL_MODULE_DIR lib/quilvane)

# The help text beside the built program (build/quilvane-help.txt), as the help looks for it.
configure_file(${PROJECT_SOURCE_DIR}/resources/help.txt ${CMAKE_BINARY_DIR}/quilvane-help.txt
               COPYONLY)

install(TARGETS quilvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(QV_BUILD_QT)
  install(TARGETS quilvane_desktop quilvane_print LIBRARY DESTINATION ${QV_INSTALL_MODULE_DIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/resources/help.txt DESTINATION ${QV_DATA_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/quilvane.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/automation.md
              ${PROJECT_SOURCE_DIR}/docs/copyright ${PROJECT_SOURCE_DIR}/samples/welcome.txt
        DESTINATION ${QV_DOC_DIR})

# Compressed as Debian keeps them: -n leaves out the name and time, so builds are the same.
function(qv_gzip source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${source} ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()

# The manual page and the changelog, with this build's version.
set(VERSION ${PROJECT_VERSION})
configure_file(${PROJECT_SOURCE_DIR}/docs/quilvane.1 ${CMAKE_BINARY_DIR}/man/quilvane.1 @ONLY)
qv_gzip(${CMAKE_BINARY_DIR}/man/quilvane.1 ${CMAKE_BINARY_DIR}/man/quilvane.1.gz)
configure_file(${PROJECT_SOURCE_DIR}/docs/changelog ${CMAKE_BINARY_DIR}/man/changelog @ONLY)
qv_gzip(${CMAKE_BINARY_DIR}/man/changelog ${CMAKE_BINARY_DIR}/man/changelog.gz)
add_custom_target(qv_manual ALL DEPENDS ${CMAKE_BINARY_DIR}/man/quilvane.1.gz
                                        ${CMAKE_BINARY_DIR}/man/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/man/quilvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/man/changelog.gz DESTINATION ${QV_DOC_DIR})

# The icon at the theme's usual sizes from the resource's 32 x 32 pixels: whole multiples keep
# the pixels sharp, the other sizes are filtered; the SVG is the same pixels as squares.
add_executable(qv_icon_export ${PROJECT_SOURCE_DIR}/tools/icon_export.cpp)
target_link_libraries(qv_icon_export PRIVATE qv_resources qv_warnings)
set(icon_dir ${CMAKE_BINARY_DIR}/icons)
add_custom_command(
  OUTPUT ${icon_dir}/quilvane.pam ${icon_dir}/quilvane.svg
  COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
  COMMAND qv_icon_export pam ${icon_dir}/quilvane.pam
  COMMAND qv_icon_export svg ${icon_dir}/quilvane.svg
  DEPENDS qv_icon_export
  VERBATIM)
set(icon_files ${icon_dir}/quilvane.svg)
install(FILES ${icon_dir}/quilvane.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
find_program(QV_CONVERT NAMES convert)
if(QV_CONVERT)
  foreach(size 16 22 24 32 48 64 128 256)
    math(EXPR whole "${size} % 32")
    if(size GREATER_EQUAL 32 AND whole EQUAL 0)
      set(filter Point)
    else()
      set(filter Lanczos)
    endif()
    set(png ${icon_dir}/${size}x${size}/quilvane.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}/${size}x${size}
      COMMAND ${QV_CONVERT} ${icon_dir}/quilvane.pam -filter ${filter} -resize ${size}x${size}
              -strip -define png:exclude-chunks=date,time PNG32:${png}
      DEPENDS ${icon_dir}/quilvane.pam
      VERBATIM)
    list(APPEND icon_files ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
else()
  message(WARNING "ImageMagick's convert was not found: only the scalable icon is installed")
endif()
add_custom_target(qv_icons ALL DEPENDS ${icon_files})

# The Debian package: its dependencies are the shared libraries the program and the module
# link (dpkg-shlibdeps finds their packages), and the font the desktop draws with.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quilvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quilvane developers <developers@quilvane.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "read-only file browser, as text lines or as a hex dump")
# The long description; CPack puts the summary above it as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quilvane shows one file at a time, either as text lines or as a hex dump of
16-byte rows with offsets and a character column, and never changes it.
Files of any size open at once. It finds text forward or backward, marks
and copies blocks of lines, prints, reloads or follows a growing file, and
runs on the desktop (Qt), in a terminal, or headless for automation.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quilvane.example.org/")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_STRIP_FILES TRUE)
# The package's lintian overrides go into the package only, not into a plain install.
configure_file(${PROJECT_SOURCE_DIR}/docs/lintian-overrides
               ${CMAKE_BINARY_DIR}/package-only/usr/share/lintian/overrides/quilvane COPYONLY)
set(CPACK_INSTALLED_DIRECTORIES "${CMAKE_BINARY_DIR}/package-only;.")
include(CPack)
