# stamp_worker.cmake -- writes the page's service worker, its cache named by the page's content
#
#   cmake -DPAGE_DIR=build-web/page [-DSITE_DIR=build-web/site] -P web/stamp_worker.cmake
#
# Reads the files the page is made of in PAGE_DIR and writes sw.js from
# sw.js.in beside this script: the files to store with the SHA-256 of each
# (index.html stored as the page's own address, ./), and a cache name taken
# from a SHA-256 of all of them. With SITE_DIR, puts exactly the page's files
# and its worker there, as they are deployed, and PAGE_DIR is only read;
# without it, the worker goes beside the files in PAGE_DIR.
if(NOT PAGE_DIR)
  message(FATAL_ERROR "stamp_worker.cmake wants -DPAGE_DIR=the page's directory")
endif()
# The site is made afresh: it must not be the folder it is made from.
if(SITE_DIR)
  get_filename_component(page_real "${PAGE_DIR}" REALPATH)
  get_filename_component(site_real "${SITE_DIR}" REALPATH)
  if(page_real STREQUAL site_real)
    message(FATAL_ERROR "stamp_worker.cmake: SITE_DIR must be another folder than PAGE_DIR")
  endif()
endif()

include("${CMAKE_CURRENT_LIST_DIR}/page_files.cmake")

set(hashes "")
set(SNAKE40_PAGE_FILES "")
foreach(file IN LISTS SNAKE40_SITE_FILES)
  if(NOT EXISTS "${PAGE_DIR}/${file}")
    message(FATAL_ERROR "stamp_worker.cmake: ${PAGE_DIR}/${file} is missing")
  endif()
  file(SHA256 "${PAGE_DIR}/${file}" hash)
  string(APPEND hashes "${file} ${hash}\n")
  set(address "${file}")
  if(file STREQUAL "index.html")
    set(address "./")
  endif()
  if(NOT SNAKE40_PAGE_FILES STREQUAL "")
    string(APPEND SNAKE40_PAGE_FILES ",\n               ")
  endif()
  string(APPEND SNAKE40_PAGE_FILES "['${address}', '${hash}']")
endforeach()
string(SHA256 SNAKE40_PAGE_HASH "${hashes}")
string(SUBSTRING "${SNAKE40_PAGE_HASH}" 0 16 SNAKE40_PAGE_HASH)

if(SITE_DIR)
  file(REMOVE_RECURSE "${SITE_DIR}")
  foreach(file IN LISTS SNAKE40_SITE_FILES)
    get_filename_component(folder "${SITE_DIR}/${file}" DIRECTORY)
    file(COPY "${PAGE_DIR}/${file}" DESTINATION "${folder}")
  endforeach()
  set(worker_dir "${SITE_DIR}")
else()
  set(worker_dir "${PAGE_DIR}")
endif()
configure_file("${CMAKE_CURRENT_LIST_DIR}/sw.js.in" "${worker_dir}/sw.js" @ONLY)
message(STATUS "The page's service worker: cache snake40-${SNAKE40_PAGE_HASH}")
