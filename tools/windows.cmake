# The Windows build's own parts (included from the top CMakeLists.txt when
# cross-building with tools/mingw-w64-x86_64.cmake): invite.exe as a GUI
# program with its icon and version information, and the zip a Windows user
# downloads.

# A GUI program: Explorer opens no console for it (host_process_win32.cpp
# joins the console it is started from).
set_target_properties(invite PROPERTIES WIN32_EXECUTABLE ON)

# The icon: the same procedural picture as the Linux icons, in the sizes
# Explorer picks from, packed into one .ico.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(windows_dir ${PROJECT_BINARY_DIR}/windows)
set(icon_pngs)
foreach(size 16 32 48 256)
  list(APPEND icon_pngs ${windows_dir}/icon-${size}.png)
  add_custom_command(OUTPUT ${windows_dir}/icon-${size}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${windows_dir}
    COMMAND ship_build icon ${size} ${windows_dir}/icon-${size}.png
    DEPENDS ship_build
    COMMENT "Making the ${size}x${size} Windows icon" VERBATIM)
endforeach()
set(INVITE_ICO ${windows_dir}/invite.ico)
add_custom_command(OUTPUT ${INVITE_ICO}
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/make_ico.py ${INVITE_ICO} ${icon_pngs}
  DEPENDS ${icon_pngs} ${PROJECT_SOURCE_DIR}/tools/make_ico.py
  COMMENT "Packing the Windows icon" VERBATIM)
configure_file(${PROJECT_SOURCE_DIR}/tools/invite.rc.in ${windows_dir}/invite.rc @ONLY)
set_source_files_properties(${windows_dir}/invite.rc PROPERTIES OBJECT_DEPENDS ${INVITE_ICO})
target_sources(invite PRIVATE ${windows_dir}/invite.rc)

# The zip: invite.exe, the README for Windows users and the licence, both
# in Windows line endings.
set(zip_name invite-${PROJECT_VERSION}-windows-x86_64)
set(zip_dir ${windows_dir}/${zip_name})
file(GLOB licence_files ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/LICENSE.* ${PROJECT_SOURCE_DIR}/COPYING)
set(licence)  # none yet: the zip has no LICENSE.txt
if(licence_files)
  list(GET licence_files 0 licence)
endif()
set(zip_texts ${PROJECT_SOURCE_DIR}/tools/README-windows.txt ${licence})
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/${zip_name}.zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${zip_dir}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${zip_dir}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:invite> ${zip_dir}/invite.exe
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/tools/README-windows.txt -DOUT=${zip_dir}/README.txt
          -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/tools/crlf_text.cmake
  COMMAND ${CMAKE_COMMAND} -DIN=${licence} -DOUT=${zip_dir}/LICENSE.txt -P ${PROJECT_SOURCE_DIR}/tools/crlf_text.cmake
  COMMAND ${CMAKE_COMMAND} -E chdir ${windows_dir} ${CMAKE_COMMAND} -E tar cf ${PROJECT_BINARY_DIR}/${zip_name}.zip
          --format=zip ${zip_name}
  DEPENDS invite ${zip_texts} ${PROJECT_SOURCE_DIR}/tools/crlf_text.cmake
  COMMENT "Packing ${zip_name}.zip" VERBATIM)
add_custom_target(invite_windows_zip ALL DEPENDS ${PROJECT_BINARY_DIR}/${zip_name}.zip)

# Every DLL that invite.exe imports must be one that every Windows has.
add_test(NAME windows_dll_imports
  COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:invite> -DOBJDUMP=${CMAKE_OBJDUMP}
          -P ${PROJECT_SOURCE_DIR}/tools/check_dll_imports.cmake)
