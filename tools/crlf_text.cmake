# Copies the text file IN to OUT in Windows line endings (cmake -P), with
# @VERSION@ replaced. An empty IN (no such file yet) writes nothing.
if(NOT IN)
  return()
endif()
cmake_policy(SET CMP0053 NEW)
file(READ ${IN} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "@VERSION@" "${VERSION}" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
