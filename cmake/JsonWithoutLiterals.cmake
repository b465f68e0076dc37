# nlohmann/json.hpp defines its string literals "..."_json and "..."_json_pointer inline, and the
# first one's body (json::parse over a character range) makes GCC instantiate the whole parser at
# the end of every file that includes the header, used or not: about 0.4 s of CPU a compile, some
# 5 % of a cold build. No source uses the literals (json::parse says the same), so every target
# finds, ahead of the system's, a copy of the header in the build folder in which both are deleted:
# a file that writes one fails to compile and names it. Everything else in the header is unchanged.
# Without the two definitions in the expected form the system's header is used as it is.
get_target_property(_quorvane_json_folders nlohmann_json::nlohmann_json INTERFACE_INCLUDE_DIRECTORIES)
if(NOT _quorvane_json_folders)
  set(_quorvane_json_folders "")
endif()
find_file(QUORVANE_JSON_HEADER nlohmann/json.hpp HINTS ${_quorvane_json_folders} NO_CACHE)
if(QUORVANE_JSON_HEADER)
  file(READ ${QUORVANE_JSON_HEADER} _quorvane_json_text)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUORVANE_JSON_HEADER})
  set(_quorvane_json_literal
    "(inline nlohmann::json(::json_pointer)? operator \"\" _json(_pointer)?\\(const char\\* s, std::size_t n\\))[ \t\r\n]*{[^{}]*}")
  string(REGEX REPLACE "${_quorvane_json_literal}" "\\1 = delete;" _quorvane_json_trimmed "${_quorvane_json_text}")
  string(FIND "${_quorvane_json_trimmed}" "_json(const char* s, std::size_t n) = delete;" _quorvane_json_value)
  string(FIND "${_quorvane_json_trimmed}" "_json_pointer(const char* s, std::size_t n) = delete;" _quorvane_json_pointer)
  if(_quorvane_json_value GREATER -1 AND _quorvane_json_pointer GREATER -1)
    set(QUORVANE_JSON_FOLDER ${CMAKE_BINARY_DIR}/json-without-literals)
    quorvane_write_if_changed(${QUORVANE_JSON_FOLDER}/nlohmann/json.hpp "${_quorvane_json_trimmed}")
    include_directories(BEFORE SYSTEM ${QUORVANE_JSON_FOLDER})
  else()
    message(STATUS "${QUORVANE_JSON_HEADER}: its literals are not in the expected form; using it as it is")
  endif()
endif()
