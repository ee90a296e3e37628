# cmake -DLINK=<build folder>/reports -DTARGET=<source>/reports -P LinkReports.cmake
# A link from the program's folder in the build tree to the source layouts; a copy where the file
# system has no links.
if(IS_SYMLINK "${LINK}")
  file(READ_SYMLINK "${LINK}" current)
  if(current STREQUAL TARGET)
    return()
  endif()
  file(REMOVE "${LINK}")
elseif(EXISTS "${LINK}")
  file(REMOVE_RECURSE "${LINK}")
endif()
file(CREATE_LINK "${TARGET}" "${LINK}" SYMBOLIC COPY_ON_ERROR)
