# cmake -DSOURCE=<source tree> -DDEST=<share/corvane> -P StageData.cmake
#
# Lays out the installation's read-only data as it is installed:
#   template/     a new workspace: the demo's schemas (DS), scripts and
#                 configuration with empty registers, no taxpayers or reports
#   demo/         the demo workspace, whole
#   manual/       the operator's manual (HTML)
#   screenshots/  the pictures the manual shows
# The folder is made anew each time, so nothing removed from the sources stays.
foreach(var SOURCE DEST)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "StageData.cmake needs -D${var}=...")
  endif()
endforeach()

set(demo "${SOURCE}/examples/demo-workspace")
file(REMOVE_RECURSE "${DEST}.new")
file(MAKE_DIRECTORY "${DEST}.new/template")

file(COPY "${demo}/DS" DESTINATION "${DEST}.new/template")
foreach(name Script.js Check.js Config.xml SchemaManager.xml RegOcx.sh)
  file(COPY "${demo}/${name}" DESTINATION "${DEST}.new/template")
endforeach()
file(GLOB registers "${SOURCE}/examples/template/*.xml")
file(COPY ${registers} DESTINATION "${DEST}.new/template")

file(COPY "${demo}/" DESTINATION "${DEST}.new/demo")
if(EXISTS "${SOURCE}/docs/manual")
  file(COPY "${SOURCE}/docs/manual/" DESTINATION "${DEST}.new/manual")
endif()
file(COPY "${SOURCE}/docs/screenshots/" DESTINATION "${DEST}.new/screenshots")

file(REMOVE_RECURSE "${DEST}")
file(RENAME "${DEST}.new" "${DEST}")
