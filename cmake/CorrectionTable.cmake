# The carry correction table as a CSV file: read strictly, normalised, hashed, and turned into
# the C++ source of the table built into the library.
#
# Format: a header row "speed_mph,0,1000,...,12000", then 23 rows for 0 to 220 mph in steps of
# 10, each with 13 factors. A factor is a plain decimal number (digits, an optional point and
# more digits; a sign is read only to be refused) in (0, 2]. Blank lines and lines starting with
# # are skipped; a UTF-8 byte-order mark is accepted. The command line reads tables by the same
# rules with the same messages (cli/table_file.cpp).
#
# The table's identity is "sha256:" and the first 16 hex digits of the SHA-256 of its
# normalised text: the header and rows as above, cells without a "+", leading zeros or
# trailing zeros after the point, lines ended by "\n".
#
# As a script, it checks a file:  cmake -DTABLE=file.csv -P cmake/CorrectionTable.cmake

# veldra_read_correction_table(<file> <cells var> <hash var> <error var>)
function(veldra_read_correction_table file cells_var hash_var error_var)
  set(${error_var} "" PARENT_SCOPE)
  if(NOT EXISTS "${file}")
    set(${error_var} "${file}: cannot read the file" PARENT_SCOPE)
    return()
  endif()
  # A UTF-8 byte-order mark, as spreadsheets write one, is skipped.
  file(READ "${file}" head LIMIT 3 HEX)
  if(head STREQUAL "efbbbf")
    file(READ "${file}" text OFFSET 3)
  else()
    file(READ "${file}" text)
  endif()
  if(text MATCHES ";")
    set(${error_var} "${file}: a ';' is not part of the table format (fields are separated by ',')" PARENT_SCOPE)
    return()
  endif()
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")

  set(header "speed_mph")
  foreach(c RANGE 0 12)
    math(EXPR spin "${c} * 1000")
    string(APPEND header ",${spin}")
  endforeach()
  set(canonical "${header}\n")
  set(cells)
  set(line_number 0)
  set(row -1)  # -1: the header is next
  foreach(line IN LISTS lines)
    math(EXPR line_number "${line_number} + 1")
    string(STRIP "${line}" stripped)
    if(stripped STREQUAL "" OR stripped MATCHES "^#")
      continue()
    endif()
    string(REPLACE "," ";" fields "${line}")
    set(stripped_fields)
    foreach(field IN LISTS fields)
      string(STRIP "${field}" field)
      list(APPEND stripped_fields "${field}")
    endforeach()
    # A line ending in "," leaves no empty element in a CMake list; count the commas instead.
    string(REGEX MATCHALL "," commas "${line}")
    list(LENGTH commas comma_count)
    math(EXPR field_count "${comma_count} + 1")
    if(row EQUAL -1)
      string(REPLACE ";" "," joined "${stripped_fields}")
      if(NOT joined STREQUAL header OR NOT field_count EQUAL 14)
        set(${error_var} "${file}:${line_number}: the header must be ${header}" PARENT_SCOPE)
        return()
      endif()
      set(row 0)
      continue()
    endif()
    if(row GREATER 22)
      set(${error_var} "${file}:${line_number}: a row after the 23 rows of 0 to 220 mph" PARENT_SCOPE)
      return()
    endif()
    math(EXPR speed "${row} * 10")
    if(NOT field_count EQUAL 14)
      set(${error_var} "${file}:${line_number}: ${field_count} cells, expected 14 (the speed and 13 factors)" PARENT_SCOPE)
      return()
    endif()
    list(GET stripped_fields 0 speed_text)
    if(NOT speed_text STREQUAL "${speed}")
      set(${error_var} "${file}:${line_number}: column 1 (speed_mph): '${speed_text}', expected ${speed} (rows run from 0 to 220 mph in steps of 10)" PARENT_SCOPE)
      return()
    endif()
    set(canonical_row "${speed}")
    foreach(c RANGE 1 13)
      list(GET stripped_fields ${c} cell)
      math(EXPR spin "(${c} - 1) * 1000")
      # Column 1 is the speed: factor c stands in column c + 1.
      math(EXPR column "${c} + 1")
      set(where "${file}:${line_number}: column ${column} (${spin} rpm)")
      if(NOT cell MATCHES "^[+-]?[0-9]+(\\.[0-9]+)?$")
        set(${error_var} "${where}: '${cell}' is not a decimal number" PARENT_SCOPE)
        return()
      endif()
      # Normalise: no sign, no leading zeros, no trailing zeros after the point.
      string(REGEX REPLACE "^[+-]" "" value "${cell}")
      string(REGEX REPLACE "^0+([0-9])" "\\1" value "${value}")
      if(value MATCHES "\\.")
        string(REGEX REPLACE "0+$" "" value "${value}")
        string(REGEX REPLACE "\\.$" "" value "${value}")
      endif()
      # (REGEX REPLACE would apply a "^" pattern again after its first match.)
      string(REGEX MATCH "^[0-9]+" whole "${value}")
      set(fraction "")
      if(value MATCHES "\\.([0-9]+)$")
        set(fraction "${CMAKE_MATCH_1}")
      endif()
      if(cell MATCHES "^-" OR value MATCHES "^0$" OR whole GREATER 2 OR
         (whole EQUAL 2 AND NOT fraction STREQUAL ""))
        set(${error_var} "${where}: ${cell} is outside (0, 2]" PARENT_SCOPE)
        return()
      endif()
      list(APPEND cells "${value}")
      string(APPEND canonical_row ",${value}")
    endforeach()
    string(APPEND canonical "${canonical_row}\n")
    math(EXPR row "${row} + 1")
  endforeach()
  if(row EQUAL -1)
    set(${error_var} "${file}: the file is empty" PARENT_SCOPE)
    return()
  endif()
  if(row LESS 23)
    math(EXPR speed "${row} * 10")
    set(${error_var} "${file}: ${row} rows, expected 23 (0 to 220 mph); the row for ${speed} mph is missing" PARENT_SCOPE)
    return()
  endif()
  string(SHA256 digest "${canonical}")
  string(SUBSTRING "${digest}" 0 16 digest)
  set(${cells_var} "${cells}" PARENT_SCOPE)
  set(${hash_var} "sha256:${digest}" PARENT_SCOPE)
endfunction()

# veldra_generate_correction_table(<csv file> <output .cpp> <source label>): the library's
# built-in table; sets VELDRA_TABLE_HASH in the caller. Configuring stops on a malformed file.
function(veldra_generate_correction_table file output label)
  veldra_read_correction_table("${file}" cells hash error)
  if(error)
    message(FATAL_ERROR "correction table: ${error}")
  endif()
  set(body "")
  set(index 0)
  foreach(value IN LISTS cells)
    if(NOT value MATCHES "\\.")
      set(value "${value}.0")
    endif()
    math(EXPR column "${index} % 13")
    if(column EQUAL 0)
      string(APPEND body "\n   ")
    endif()
    string(APPEND body " ${value},")
    math(EXPR index "${index} + 1")
  endforeach()
  file(CONFIGURE OUTPUT "${output}" CONTENT "// Generated by cmake/CorrectionTable.cmake from ${label}: do not edit.
#include \"output/correction_table.h\"

namespace veldra {

// Rows: ball speed 0, 10, ... 220 mph. Columns: spin 0, 1000, ... 12000 rpm.
const CorrectionTable CarryCorrectionTable = {{${body}
}};

const char CarryCorrectionTableHash[] = \"${hash}\";
const char CarryCorrectionTableSource[] = \"${label}\";

}  // namespace veldra
" @ONLY)
  set(VELDRA_TABLE_HASH "${hash}" PARENT_SCOPE)
endfunction()

# As a script with OUTPUT, it writes the generated source (the web build uses it):
#   cmake -DTABLE=file.csv -DOUTPUT=correction_table.cpp -P cmake/CorrectionTable.cmake
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED TABLE AND DEFINED OUTPUT)
  veldra_generate_correction_table("${TABLE}" "${OUTPUT}" built-in)
  message(STATUS "${OUTPUT}: ${VELDRA_TABLE_HASH}")
elseif(CMAKE_SCRIPT_MODE_FILE AND DEFINED TABLE)
  veldra_read_correction_table("${TABLE}" cells hash error)
  if(error)
    message(FATAL_ERROR "${error}")
  endif()
  message(STATUS "${TABLE}: a valid correction table, ${hash}")
endif()
