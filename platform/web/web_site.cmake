# The web build's product: build-web/site/ with index.html, its scripts,
# invite.js and invite.wasm, and nothing that refers outside the folder.
# Included by the top-level CMakeLists.txt when building with emscripten.
set(site_dir ${PROJECT_BINARY_DIR}/site)
set(web_dir ${PROJECT_SOURCE_DIR}/platform/web)

add_executable(invite show/web_main.cpp show/web_offline.cpp show/web_play.cpp)
target_link_libraries(invite PRIVATE invite_show)
set_target_properties(invite PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${site_dir})
# WebGL 2 only (the layer needs GLES 3); memory grows past the first 32 MiB
# as the textures and the song need it; no threads, so the site needs no
# special server headers; the page decides when main runs (not in its
# offline modes) and the runtime stays alive after it for the frame
# callback; the in-memory file system for the offline modes' files.
target_link_options(invite PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1
  "-sEXPORTED_RUNTIME_METHODS=[\"FS\",\"callMain\"]")

# The page: its HTML with the show's caption as its title, and its scripts.
file(STRINGS ${PROJECT_SOURCE_DIR}/data/show_texts.h caption_line REGEX "kCaption = \"")
string(REGEX REPLACE ".*kCaption = \"([^\"]*)\".*" "\\1" INVITE_CAPTION "${caption_line}")
configure_file(${web_dir}/index.html.in ${site_dir}/index.html @ONLY)
set(page_scripts page.js offline.js play.js audio-worklet.js)
foreach(script ${page_scripts})
  configure_file(${web_dir}/${script} ${site_dir}/${script} COPYONLY)
endforeach()
