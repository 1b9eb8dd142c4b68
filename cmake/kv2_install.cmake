# Installation: the game, the uninstaller and the data files go into one
# folder, and files.txt beside them lists every file installed there, which is
# what the uninstaller deletes. Included last from the top-level CMakeLists so
# the list is written after every other install rule has run.

# The program keeps its settings and chat log in its own folder, so it gets a
# folder of its own rather than the shared /usr/local.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX "/opt/kv2" CACHE PATH "Installation folder of the game" FORCE)
endif()

if(KV2_DATA)
  install(FILES ${KV2_DATA} DESTINATION .)
endif()

install(CODE [[
  set(_kv2_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  get_filename_component(_kv2_root "${_kv2_root}" ABSOLUTE)
  set(_kv2_entries "")
  foreach(_kv2_file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    get_filename_component(_kv2_file "${_kv2_file}" ABSOLUTE)
    # The manifest may name files with or without the staging DESTDIR.
    if(NOT _kv2_file MATCHES "^${_kv2_root}/" AND NOT "$ENV{DESTDIR}" STREQUAL "")
      set(_kv2_file "$ENV{DESTDIR}${_kv2_file}")
    endif()
    file(RELATIVE_PATH _kv2_entry "${_kv2_root}" "${_kv2_file}")
    if(_kv2_entry MATCHES "^\\.\\./" OR IS_ABSOLUTE "${_kv2_entry}" OR _kv2_entry STREQUAL "files.txt")
      continue()
    endif()
    list(APPEND _kv2_entries "${_kv2_entry}")
  endforeach()
  list(REMOVE_DUPLICATES _kv2_entries)
  string(REPLACE ";" "\n" _kv2_content "${_kv2_entries}")
  message(STATUS "Writing: ${_kv2_root}/files.txt")
  file(WRITE "${_kv2_root}/files.txt" "${_kv2_content}\n")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_kv2_root}/files.txt")
]])
