# The test programs of the Windows build, run under Wine. GoogleTest is built here from Debian's
# sources (package googletest) with the cross compiler; the host's libgtest is a Linux library.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# The fixtures that exist on Windows too (no git, no X display, no dlopen).
add_library(tesk_test_support STATIC
            ${CMAKE_CURRENT_SOURCE_DIR}/support/decimal_comma_locale.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/support/generated_history.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/support/https_peer.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/support/reference_graph.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/support/temp_dir.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/support/test_environment.cpp)
target_include_directories(tesk_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tesk_test_support PUBLIC tesk_domain fmt::fmt)
tesk_warnings(tesk_test_support)
# The pixel tests' comparison with the stored images; it draws on the UI backend's image files.
add_library(tesk_pixel_compare STATIC EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/support/pixel_compare.cpp)
target_link_libraries(tesk_pixel_compare PUBLIC tesk_test_support tesk_platform_ui)
target_compile_definitions(tesk_pixel_compare PRIVATE TESK_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
tesk_warnings(tesk_pixel_compare)

# Programs the tests start: a stand-in that shows what a started program receives.
add_executable(tesk-process-stand-in ${CMAKE_CURRENT_SOURCE_DIR}/support/programs/process_stand_in.cpp)
target_link_libraries(tesk-process-stand-in PRIVATE tesk_platform_os)
tesk_warnings(tesk-process-stand-in)

# The tests' HTTPS peer is a Linux program (tests/support/programs/https_peer.cpp) of the Linux
# build, which scripts/test names here; its CAs go into the Wine prefix's ROOT store through this
# setup program.
set(TESK_HTTPS_PEER_PROGRAM "" CACHE FILEPATH "The Linux build's tesk-https-peer, for the Windows tests that need it")
add_executable(tesk-trust-test-ca EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/support/programs/windows/trust_test_ca.cpp)
target_link_libraries(tesk-trust-test-ca PRIVATE crypt32)
tesk_warnings(tesk-trust-test-ca)

# tesk_windows_tests(<layer> DIRS <folders under tests/>... [EXCLUDE <regex>...] [LIBS <targets>...]
#                    [DEPENDS <targets the tests start>...] [HTTPS_PEER])
# adds the .cpp files of those folders to the layer's Windows test program, bin/tesk-tests-<layer>.exe
# (the Linux program's name), linked with LIBS. Several calls for one layer make one program, so a
# layer's tests can be brought to Windows folder by folder. Sources are filtered like the layers'
# own: *_posix.cpp and posix/ stay on Linux, *_windows.cpp and windows/ are built here only.
# HTTPS_PEER runs the program with the HTTPS peer (scripts/with-https-peer).
function(tesk_windows_tests layer)
  cmake_parse_arguments(T "HTTPS_PEER" "" "DIRS;EXCLUDE;LIBS;DEPENDS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS T_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(pattern IN LISTS T_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  tesk_platform_sources(sources)
  set_property(GLOBAL APPEND PROPERTY TESK_WINDOWS_TEST_LAYERS ${layer})
  set_property(GLOBAL APPEND PROPERTY TESK_WINDOWS_TEST_SOURCES_${layer} ${sources})
  set_property(GLOBAL APPEND PROPERTY TESK_WINDOWS_TEST_LIBS_${layer} ${T_LIBS})
  set_property(GLOBAL APPEND PROPERTY TESK_WINDOWS_TEST_DEPENDS_${layer} ${T_DEPENDS})
  if(T_HTTPS_PEER)
    set_property(GLOBAL APPEND PROPERTY TESK_WINDOWS_PEER_LAYERS ${layer})
  endif()
endfunction()

# Every test program of the Windows build. Tests that need a real git stay on the Linux build: a
# Windows program under Wine cannot start the host's git, and Debian has no Windows git.
tesk_windows_tests(domain DIRS domain LIBS tesk_domain)
tesk_windows_tests(platform DIRS platform/windows platform/random LIBS tesk_platform_os
                   DEPENDS tesk-process-stand-in)
tesk_windows_tests(ui DIRS ui support/ui EXCLUDE "/support/ui/offscreen_view\\.cpp$" LIBS tesk_ui)
# The Win32 backend: windows and their input, the snap subclass, desktop services, DirectWrite
# text and the WGL pixel test (the SDL, EGL and FreeType tests beside them stay on Linux; the
# reference scene is shared).
tesk_windows_tests(platform DIRS platform/ui_backend EXCLUDE "/ui_backend/[^/]*_test\\.cpp$"
                   LIBS tesk_platform_ui tesk_pixel_compare)
# Ed25519 on libgcrypt, SHA-256 and WinHTTP; the Wycheproof vectors through the release verifier,
# and the release client: the HTTPS tests talk to the Linux peer on localhost.
tesk_windows_tests(platform DIRS platform/crypto platform/http LIBS tesk_platform_os HTTPS_PEER)
tesk_windows_tests(infrastructure DIRS infrastructure/release_verifier infrastructure/release_client/windows
                   EXCLUDE "/release_verifier_test\\.cpp$" LIBS tesk_infrastructure HTTPS_PEER)
# The session and usage stores' own tests make Linux's special files (sockets, links, modes);
# their Windows side is in tests/infrastructure/windows.
tesk_windows_tests(infrastructure DIRS infrastructure/session_store infrastructure/usage_store
                   infrastructure/win32_restart infrastructure/windows
                   EXCLUDE "/session_store_test\\.cpp$" "/usage_store_test\\.cpp$" LIBS tesk_infrastructure
                   DEPENDS tesk-process-stand-in)

# The two programs side by side in bin/, built with everything else: tesk-startup-check.exe
# starts the tesk.exe beside it with --startup-check and exits 0 once that drew its first frame.
add_custom_target(tesk-windows-programs ALL DEPENDS tesk tesk-startup-check)
# Every test runs through scripts/wine-output, which hands CTest the output once the program has
# ended: Wine's own helper processes keep a pipe they inherited open long after.
set(TESK_WINE_OUTPUT bash ${CMAKE_SOURCE_DIR}/scripts/wine-output)
add_test(NAME tesk-startup-check COMMAND ${TESK_WINE_OUTPUT} ${CMAKE_CROSSCOMPILING_EMULATOR}
                                         $<TARGET_FILE:tesk-startup-check>)
set_tests_properties(tesk-startup-check PROPERTIES TIMEOUT 120)

# One program per layer, each one CTest test run through Wine (CMAKE_CROSSCOMPILING_EMULATOR):
# starting Wine once per test case would cost more than the tests themselves.
get_property(layers GLOBAL PROPERTY TESK_WINDOWS_TEST_LAYERS)
list(REMOVE_DUPLICATES layers)
foreach(layer IN LISTS layers)
  get_property(sources GLOBAL PROPERTY TESK_WINDOWS_TEST_SOURCES_${layer})
  get_property(libs GLOBAL PROPERTY TESK_WINDOWS_TEST_LIBS_${layer})
  get_property(depends GLOBAL PROPERTY TESK_WINDOWS_TEST_DEPENDS_${layer})
  set(target tesk-tests-${layer})
  add_executable(${target} ${sources} ${CMAKE_CURRENT_SOURCE_DIR}/support/test_main.cpp)
  target_link_libraries(${target} PRIVATE ${libs} tesk_test_support GTest::gtest GTest::gmock)
  tesk_warnings(${target})
  if(depends)
    add_dependencies(${target} ${depends})
  endif()
  get_property(peer_layers GLOBAL PROPERTY TESK_WINDOWS_PEER_LAYERS)
  if(layer IN_LIST peer_layers)
    if(NOT TESK_HTTPS_PEER_PROGRAM)
      message(WARNING "${target} needs TESK_HTTPS_PEER_PROGRAM (the Linux build's bin/tesk-https-peer); its HTTPS tests will fail")
    endif()
    add_dependencies(${target} tesk-trust-test-ca)
    add_test(NAME ${target}
             COMMAND ${TESK_WINE_OUTPUT} bash ${CMAKE_SOURCE_DIR}/scripts/with-https-peer "${TESK_HTTPS_PEER_PROGRAM}"
                     $<TARGET_FILE:tesk-trust-test-ca> ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${target}>)
  else()
    add_test(NAME ${target} COMMAND ${TESK_WINE_OUTPUT} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${target}>)
  endif()
  set_tests_properties(${target} PROPERTIES TIMEOUT 600)
endforeach()
