# The song builder: it turns data/song.score into the module and the module
# image source that data/ compiles into the show. It runs on the build
# machine, so a build for another machine (the web's) builds it in a stage of
# its own (tools/host/). INVITE_SOURCE_DIR is the project's top folder.
add_executable(song_build
  ${INVITE_SOURCE_DIR}/tools/song_build.cpp
  ${INVITE_SOURCE_DIR}/tools/score.cpp
  ${INVITE_SOURCE_DIR}/tools/sample_forge.cpp
  ${INVITE_SOURCE_DIR}/tools/xm_writer.cpp
  ${INVITE_SOURCE_DIR}/runtime/random.cpp
)
target_include_directories(song_build PRIVATE ${INVITE_SOURCE_DIR})
