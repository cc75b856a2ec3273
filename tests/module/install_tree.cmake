# `cmake --install` of the build tree into a scratch prefix gives the installed layout, and the
# installed host runs from there.
#   cmake -DBUILD_DIR=... -DPREFIX=... -P install_tree.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

file(GLOB_RECURSE installed RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
set(expected bin/extratos-host lib/extratos/libextratos.so share/applications/extratos-host.desktop
    share/doc/extratos/README.md share/doc/extratos/changelog.gz share/doc/extratos/copyright
    share/icons/hicolor/scalable/apps/extratos-host.svg share/man/man1/extratos-host.1.gz share/extratos/schema.sql
    share/extratos/upgrade.sql)
# The guide and its screenshots, as docs/ holds them.
file(GLOB guide RELATIVE "${SOURCE_DIR}/docs" "${SOURCE_DIR}/docs/*.md" "${SOURCE_DIR}/docs/*.png")
foreach(file IN LISTS guide)
  list(APPEND expected share/doc/extratos/${file})
endforeach()
list(SORT expected)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed: ${installed}\nexpected: ${expected}")
endif()

# No display: --version needs none.
execute_process(COMMAND env -u DISPLAY -u QT_QPA_PLATFORM "${PREFIX}/bin/extratos-host" --version
                RESULT_VARIABLE status OUTPUT_VARIABLE version)
if(NOT status EQUAL 0 OR NOT version MATCHES "^extratos-host ")
  message(FATAL_ERROR "installed host: ${status} ${version}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
