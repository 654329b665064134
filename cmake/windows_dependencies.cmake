# Libraries of the Windows build. Debian has no mingw build of fmt or nlohmann-json, but both work
# header-only: their headers are reached through a folder of links made here, so that the cross
# compiler never sees the rest of the host's /usr/include (glibc's headers would shadow mingw's).
set(TESK_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${TESK_HOST_HEADERS})
foreach(header_dir fmt nlohmann)
  if(NOT EXISTS /usr/include/${header_dir})
    message(FATAL_ERROR "/usr/include/${header_dir} is missing: run scripts/setup")
  endif()
  file(CREATE_LINK /usr/include/${header_dir} ${TESK_HOST_HEADERS}/${header_dir} SYMBOLIC)
endforeach()

add_library(fmt::fmt INTERFACE IMPORTED)
target_include_directories(fmt::fmt SYSTEM INTERFACE ${TESK_HOST_HEADERS})
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY=1)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${TESK_HOST_HEADERS})

# What the OS layer calls: CNG (SHA-256, random bytes), the trust and certificate functions of the
# publisher check, the shell's known folders, the registry, WinHTTP for the release client, and the
# Windows Runtime's start (RoInitialize) for the packaged paths. Ed25519 comes from libgcrypt
# (Debian's libgcrypt-mingw-w64-dev, linked statically with its libgpg-error, which needs Winsock).
set(TESK_OS_LIBS bcrypt wintrust crypt32 shell32 ole32 uuid advapi32 winhttp runtimeobject gcrypt gpg-error ws2_32)
