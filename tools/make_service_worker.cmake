# Build-time maker of the page's service worker: the template with the list of the page's files and a
# build name that is the SHA-256 of their contents, so that any change to any of them names a new cache.
#   cmake -DPAGE_DIR=build-web/page -DTEMPLATE=service_worker.js.in "-DFILES=index.html;page.js;..." -P
set(contents "")
set(names "\"./\"")
foreach(file IN LISTS FILES)
    file(SHA256 ${PAGE_DIR}/${file} hash)
    string(APPEND contents "${file} ${hash}\n")
    string(APPEND names ", \"${file}\"")
endforeach()
string(SHA256 build "${contents}")
string(SUBSTRING ${build} 0 16 VM_PAGE_BUILD)
set(VM_PAGE_FILES ${names})
configure_file(${TEMPLATE} ${PAGE_DIR}/service_worker.js @ONLY)
