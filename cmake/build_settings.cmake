# Build settings of the self-update and the usage report. The defaults name only hosts under the
# reserved `.example` domain, so no build contacts a host that someone else may own. The default
# release key is the public half of a key pair whose private half was destroyed when it was made:
# no release can be signed for it until a real key is configured.
set(TESK_RELEASE_PUBLIC_KEY "3c2afdf13cbdac9a73732b4d4bf0e301f0ef29967fde1a6a3a3e6caa79845956"
    CACHE STRING "Ed25519 public key that authorises releases (64 hexadecimal digits)")
set(TESK_UPDATE_BASE_URL "https://updates.tesk.example"
    CACHE STRING "HTTPS base URL of the update service (no path, no trailing slash)")
set(TESK_USAGE_URL "https://updates.tesk.example/v1/usage" CACHE STRING "HTTPS URL the usage report is posted to")
set(TESK_CHANGELOG_URL "https://tesk.example/changelog" CACHE STRING "Web page of the change log")
set(TESK_RELEASE_TRUST_MODE "ed25519-only" CACHE STRING "Release trust mode (empty when a publisher fingerprint is set)")
set(TESK_PUBLISHER_FINGERPRINT "" CACHE STRING "SHA-256 of the installer's Authenticode signer certificate (Windows only)")

if(NOT TESK_RELEASE_PUBLIC_KEY MATCHES "^[0-9A-Fa-f]+$")
  message(FATAL_ERROR "TESK_RELEASE_PUBLIC_KEY must be 64 hexadecimal digits")
endif()
string(LENGTH "${TESK_RELEASE_PUBLIC_KEY}" tesk_key_length)
if(NOT tesk_key_length EQUAL 64)
  message(FATAL_ERROR "TESK_RELEASE_PUBLIC_KEY must be 64 hexadecimal digits")
endif()
foreach(url TESK_UPDATE_BASE_URL TESK_USAGE_URL TESK_CHANGELOG_URL)
  if(NOT ${url} MATCHES "^https://")
    message(FATAL_ERROR "${url} must be an https URL")
  endif()
endforeach()
if(TESK_UPDATE_BASE_URL MATCHES "/$")
  message(FATAL_ERROR "TESK_UPDATE_BASE_URL must not end with a slash")
endif()
# The publisher check asks Windows to verify the installer's Authenticode signature; nothing here
# can do that, so a build that configures it would fail every update check.
if(NOT WIN32 AND NOT TESK_PUBLISHER_FINGERPRINT STREQUAL "")
  message(FATAL_ERROR "TESK_PUBLISHER_FINGERPRINT needs the Windows build: the Authenticode check exists only there")
endif()

if(TESK_PUBLISHER_FINGERPRINT STREQUAL "")
  set(TESK_PUBLISHER_FINGERPRINT_VALUE "std::nullopt")
else()
  set(TESK_PUBLISHER_FINGERPRINT_VALUE "std::string_view(\"${TESK_PUBLISHER_FINGERPRINT}\")")
endif()
if(TESK_RELEASE_TRUST_MODE STREQUAL "")
  set(TESK_RELEASE_TRUST_MODE_VALUE "std::nullopt")
else()
  set(TESK_RELEASE_TRUST_MODE_VALUE "std::string_view(\"${TESK_RELEASE_TRUST_MODE}\")")
endif()

configure_file(${CMAKE_SOURCE_DIR}/cmake/build_settings.hpp.in
               ${CMAKE_BINARY_DIR}/generated/domain/build_settings.hpp @ONLY)
