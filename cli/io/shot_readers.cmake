# The sources of the command line's shot readers (shot CSV, column maps, dialects, export text,
# units), for the targets that compile the readers without the rest of the command line: the
# fuzz targets and the page's WebAssembly module. They include "io/..." from cli/ and need
# nlohmann-json's headers.
set(VELDRA_SHOT_READER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/shot_csv.cpp ${CMAKE_CURRENT_LIST_DIR}/shot_csv_records.cpp
  ${CMAKE_CURRENT_LIST_DIR}/column_map.cpp ${CMAKE_CURRENT_LIST_DIR}/dialect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/export_text.cpp ${CMAKE_CURRENT_LIST_DIR}/text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/inputs.cpp ${CMAKE_CURRENT_LIST_DIR}/fields.cpp
  ${CMAKE_CURRENT_LIST_DIR}/units.cpp)
set(VELDRA_SHOT_READER_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/..)
