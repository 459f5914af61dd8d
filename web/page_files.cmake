# page_files.cmake -- the files the page is made of, named once for the build and the worker
#
# SNAKE40_PAGE_SHELL: our own page and its scripts, copied into each page's
# folder as they are. SNAKE40_SITE_FILES: everything the page needs to start
# and to be installed, as the deployed site holds it (the service worker
# stores exactly these, and `make web` puts exactly these in the site).
set(SNAKE40_PAGE_SHELL index.html wake_and_update.js recordings.js)
set(SNAKE40_SITE_FILES
  ${SNAKE40_PAGE_SHELL}
  snake40.js
  snake40.wasm
  manifest.webmanifest
  icons/icon-192.png
  icons/icon-512.png
  screenshots/playing.png
  screenshots/question.png
  NOTICES.txt
  GPL-2.0.txt)
