# Run by CPack on the staged installation before it is packed: the Debian
# package keeps the game's folder /opt/kv2 but hands the desktop files to
# /usr/share, where menus and software centres look, and puts the launcher on
# the PATH. files.txt and the uninstaller stay out: dpkg removes what it
# installed, and an uninstaller deleting files dpkg owns would confuse it.
set(_root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
set(_game "${_root}/opt/kv2")
if(NOT EXISTS "${_game}/kvl2")
  message(FATAL_ERROR "kv2: no game in the staged package at ${_game}")
endif()
file(MAKE_DIRECTORY "${_root}/usr")
file(RENAME "${_game}/share" "${_root}/usr/share")
file(REMOVE "${_game}/files.txt" "${_game}/uninstall")
file(MAKE_DIRECTORY "${_root}/usr/bin")
file(CREATE_LINK /opt/kv2/kvl2 "${_root}/usr/bin/kvl2" SYMBOLIC)
file(MAKE_DIRECTORY "${_root}/usr/share/doc/kv2")
file(COPY_FILE "${CPACK_RESOURCE_FILE_LICENSE}" "${_root}/usr/share/doc/kv2/copyright")
