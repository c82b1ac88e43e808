# Creates the delivered Config.db from Config.sql unless a Config.db already exists. An existing one (it may
# hold the Estaciones of a run from the build folder) only gains the tables added since: every statement of
# Config.sql is CREATE TABLE IF NOT EXISTS.
find_program(SQLITE3 sqlite3 REQUIRED)
if(EXISTS "${DB}")
  execute_process(COMMAND ${SQLITE3} "${DB}" INPUT_FILE "${SCHEMA}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Could not bring ${DB} up to ${SCHEMA}")
  endif()
  return()
endif()
execute_process(COMMAND ${SQLITE3} "${DB}.new" INPUT_FILE "${SCHEMA}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE "${DB}.new")
  message(FATAL_ERROR "Could not create ${DB}")
endif()
file(RENAME "${DB}.new" "${DB}")
