# The Debian package's documentation files, made at build time:
#   copyright  the machine-readable copyright file, its licence text LICENSE's
#   changelog.gz  the changelog, compressed as Debian wants it (gzip -9n)
# Run with -DSOURCE_DIR= -DOUT_DIR= -DVERSION=.
file(READ ${SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" licence "${licence}")
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REGEX REPLACE "\n([^\n])" "\n \\1" licence " ${licence}")
string(REGEX REPLACE "\n$" "" licence "${licence}")
file(WRITE ${OUT_DIR}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: invite
Upstream-Contact: The invite developers <invite@example.org>

Files: *
Copyright: 2026 The invite developers
License: Expat
${licence}
")
configure_file(${SOURCE_DIR}/tools/debian-changelog.in ${OUT_DIR}/changelog @ONLY)
execute_process(COMMAND gzip -9nf ${OUT_DIR}/changelog RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${OUT_DIR}/changelog")
endif()
