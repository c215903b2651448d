# Writes OUTPUT, a C++ source that defines the character array NAME as the
# text of the file INPUT, so that a program carries a file it writes out.
# Usage: cmake -DINPUT=<file> -DNAME=<identifier> -DOUTPUT=<file.cpp> -P embed.cmake
file(READ "${INPUT}" text)
string(FIND "${text}" ")EMBEDDED\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the raw string's end marker")
endif()
get_filename_component(source "${INPUT}" NAME)
file(WRITE "${OUTPUT}.new" "// Generated from ${source} by cmake/embed.cmake.\nextern const char ${NAME}[];\nconst char ${NAME}[] = R\"EMBEDDED(${text})EMBEDDED\";\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
